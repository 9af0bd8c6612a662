#pragma once

#include "ErrorBD.h"

#include <QString>

class Conexion;

// What the program does with the version the database asks for.
enum class DecisionVersion {
    Arrancar, // same version, or the database names none, or it does not say what to do
    ArrancarRecomendandoActualizar, // different, and arrancar_si_version_distinta = "S"
    NoArrancar, // different, and arrancar_si_version_distinta = "N"
};

// The decision for the program's version `versionPrograma` against the parameter "version"
// (`versionBD`, "" when it has no row) and "arrancar_si_version_distinta" (`arrancar`). The
// versions are compared as texts, exactly: a blank more is a different version.
[[nodiscard]] DecisionVersion decidirVersion(const QString &versionPrograma,
                                             const QString &versionBD, const QString &arrancar);

// The version the database asks for and what the program does about it.
struct ComprobacionVersion
{
    DecisionVersion decision = DecisionVersion::Arrancar;
    QString versionBD;
};

// Reads both parameters on `conexion` and decides; the server's error when either could not be
// read ("arrancar_si_version_distinta" is read only once "version" was).
[[nodiscard]] ResultadoBD<ComprobacionVersion> comprobarVersion(Conexion &conexion,
                                                                const QString &versionPrograma);

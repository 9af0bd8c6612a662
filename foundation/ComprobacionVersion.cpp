/*
 * Decides whether the program may start when its version differs from the one the database asks
 * for. comprobarVersion reads the two parameters, and decidirVersion holds the rule.
 */
#include "ComprobacionVersion.h"

#include "UnidadProcedimientos.h"

using namespace Qt::StringLiterals;

DecisionVersion decidirVersion(const QString &versionPrograma, const QString &versionBD,
                               const QString &arrancar)
{
    // A database that names no version accepts any.
    if (versionBD.isEmpty() || versionBD == versionPrograma)
        return DecisionVersion::Arrancar;
    // Only an exact "N" or "S" counts: "n", "s", an empty value or any other text falls through to
    // Arrancar, so a mismatch then starts without warning.
    if (arrancar == u"N")
        return DecisionVersion::NoArrancar;
    if (arrancar == u"S")
        return DecisionVersion::ArrancarRecomendandoActualizar;
    return DecisionVersion::Arrancar;
}

ResultadoBD<ComprobacionVersion> comprobarVersion(Conexion &conexion,
                                                  const QString &versionPrograma)
{
    ResultadoBD<ComprobacionVersion> r;
    const ResultadoBD<QString> version = obtenerParametro(conexion, u"version"_s);
    if (!version) {
        // On failure r.valor is left as constructed, so the decision is read only once the error
        // is checked.
        r.error = version.error;
        return r;
    }
    const ResultadoBD<QString> arrancar
            = obtenerParametro(conexion, u"arrancar_si_version_distinta"_s);
    if (!arrancar) {
        r.error = arrancar.error;
        return r;
    }
    r.valor.versionBD = version.valor;
    r.valor.decision = decidirVersion(versionPrograma, version.valor, arrancar.valor);
    return r;
}

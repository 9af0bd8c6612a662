#pragma once

#include "ErrorBD.h"

#include <QString>

class Conexion;

// What the check of a nick and password found, and who the user is when accepted.
struct Autenticacion
{
    enum class Resultado { Aceptado, UsuarioDesconocido, ContrasenaIncorrecta };

    Resultado resultado = Resultado::UsuarioDesconocido;
    qint64 codigoUsuario = 0;
    QString nombreUsuario;
    bool esAdministrador = false; // administrador = "S"
    bool puedeModificar = false; // modificacion = "S"
    QString contrasenaUsuario; // the stored digest, as stored
};

// Checks `nick` (without regard to case) and `contrasena` against the table `usuario` on
// `conexion`: the stored value is the password's salted hash, or, in rows from before, the MD5
// of its Windows-1252 bytes in either case (ClaveUsuario.h). The user's data is filled only when
// accepted. Writes nothing; the error is the server's when the user could not be read.
[[nodiscard]] ResultadoBD<Autenticacion> autenticarUsuario(Conexion &conexion, const QString &nick,
                                                           const QString &contrasena);

// After a login accepted with the old MD5 digest `anterior`, stores the salted hash of
// `contrasena` for user `codigoUsuario` instead, unless the row changed meanwhile. The value
// stored now (`anterior` when nothing was changed), or the server's error.
[[nodiscard]] ResultadoBD<QString> renovarResumen(Conexion &conexion, qint64 codigoUsuario,
                                                  const QString &contrasena,
                                                  const QString &anterior);

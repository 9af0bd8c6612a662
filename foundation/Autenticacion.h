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
// `conexion`: the stored digest, in either case, must be the MD5 of the password's
// Windows-1252 bytes. The user's data is filled only when accepted. Writes nothing; the error
// is the server's when the user could not be read.
[[nodiscard]] ResultadoBD<Autenticacion> autenticarUsuario(Conexion &conexion, const QString &nick,
                                                           const QString &contrasena);

#pragma once

#include "ErrorBD.h"

#include <QDateTime>

class Conexion;

// The two moments of a session that the table `sesion` records.
enum class EstadoSesion { Inicio, Cierre };

// Writes the row of `sesion` for the user `codigoUsuario`: the date and the time (to the second)
// of `momento` and the state "Inicio" or "Cierre". The login writes "Inicio" once the user is
// accepted, the main window "Cierre" when it closes. The server's error when it was not written.
[[nodiscard]] ErrorBD anotarSesion(Conexion &conexion, qint64 codigoUsuario, EstadoSesion estado,
                                   const QDateTime &momento = QDateTime::currentDateTime());

#include "RegistroSesion.h"

#include "Conexion.h"

using namespace Qt::StringLiterals;

ErrorBD anotarSesion(Conexion &conexion, qint64 codigoUsuario, EstadoSesion estado,
                     const QDateTime &momento)
{
    const QTime hora = momento.time();
    // The row is often written after hours without a statement: a connection the server
    // dropped meanwhile is opened again by this read, never by repeating the write.
    TablaResultado viva;
    (void)conexion.consultar(u"SELECT 1"_s, viva);
    if (!conexion.ejecutar(
                u"INSERT INTO sesion (codigousuario, fecha, hora, estado) VALUES "
                u"(:pIDUsuario, :pFecha, :pHora, :pEstado)"_s,
                {{u"pIDUsuario"_s, codigoUsuario},
                 {u"pFecha"_s, momento.date()},
                 {u"pHora"_s, QTime(hora.hour(), hora.minute(), hora.second())},
                 {u"pEstado"_s, estado == EstadoSesion::Inicio ? u"Inicio"_s : u"Cierre"_s}}))
        return conexion.ultimoError();
    return {};
}

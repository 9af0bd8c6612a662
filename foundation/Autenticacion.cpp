/*
 * Reads a user's row by nick, checks the typed password against the stored digest through
 * contrasenaCoincide, and reports who the user is. renovarResumen is for after an accepted login:
 * it replaces an old MD5 digest with a salted hash through a guarded UPDATE. Both return the
 * connection's last error when their statement fails.
 */
#include "Autenticacion.h"

#include "ClaveUsuario.h"
#include "Conexion.h"
#include "UnidadProcedimientos.h"

using namespace Qt::StringLiterals;

ResultadoBD<Autenticacion> autenticarUsuario(Conexion &conexion, const QString &nick,
                                             const QString &contrasena)
{
    ResultadoBD<Autenticacion> r;
    TablaResultado usuario;
    // Both sides are upper-cased, so the match ignores case; when several rows match, row 0 is
    // used.
    if (!conexion.consultar(u"SELECT codigo, contrasena, nombre, \n"
                            u"modificacion, administrador, codigocliente\n"
                            u"FROM usuario\n"
                            u"WHERE upper(nick) = :pNick"_s,
                            {{u"pNick"_s, nick.toUpper()}}, usuario)) {
        r.error = conexion.ultimoError();
        return r;
    }
    Autenticacion &a = r.valor;
    if (usuario.vacia()) {
        a.resultado = Autenticacion::Resultado::UsuarioDesconocido;
        return r;
    }
    const QString digest = usuario.texto(0, u"contrasena");
    if (!contrasenaCoincide(contrasena, digest)) {
        a.resultado = Autenticacion::Resultado::ContrasenaIncorrecta;
        return r;
    }
    a.resultado = Autenticacion::Resultado::Aceptado;
    a.codigoUsuario = usuario.entero(0, u"codigo");
    a.nombreUsuario = usuario.texto(0, u"nombre");
    a.esAdministrador = usuario.texto(0, u"administrador") == u"S";
    a.puedeModificar = usuario.texto(0, u"modificacion") == u"S";
    // The digest is returned as stored, so renovarResumen can tell whether it is old and can
    // require it unchanged in its UPDATE.
    a.contrasenaUsuario = digest;
    return r;
}

ResultadoBD<QString> renovarResumen(Conexion &conexion, qint64 codigoUsuario,
                                    const QString &contrasena, const QString &anterior)
{
    ResultadoBD<QString> r;
    r.valor = anterior;
    if (!resumenAntiguo(anterior))
        return r;
    const QString nuevo = resumirContrasena(contrasena);
    // A failed hash leaves the old digest in place and reports no error.
    if (nuevo.isEmpty())
        return r;
    // Only while the row still holds what was checked: a change made meanwhile is kept.
    ResultadoEjecucion hecho;
    if (!conexion.ejecutar(
                u"UPDATE usuario SET contrasena = :pNueva "
                u"WHERE codigo = :pCodigo AND contrasena = :pAnterior"_s,
                {{u"pNueva"_s, nuevo}, {u"pCodigo"_s, codigoUsuario}, {u"pAnterior"_s, anterior}},
                &hecho)) {
        r.error = conexion.ultimoError();
        return r;
    }
    // Zero affected rows means the row no longer held anterior, and anterior is then returned.
    if (hecho.filasAfectadas > 0)
        r.valor = nuevo;
    return r;
}

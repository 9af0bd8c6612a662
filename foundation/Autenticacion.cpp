#include "Autenticacion.h"

#include "Conexion.h"
#include "UnidadProcedimientos.h"

using namespace Qt::StringLiterals;

ResultadoBD<Autenticacion> autenticarUsuario(Conexion &conexion, const QString &nick,
                                             const QString &contrasena)
{
    ResultadoBD<Autenticacion> r;
    TablaResultado usuario;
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
    if (digest.toUpper() != calcularMD5(contrasena)) {
        a.resultado = Autenticacion::Resultado::ContrasenaIncorrecta;
        return r;
    }
    a.resultado = Autenticacion::Resultado::Aceptado;
    a.codigoUsuario = usuario.entero(0, u"codigo");
    a.nombreUsuario = usuario.texto(0, u"nombre");
    a.esAdministrador = usuario.texto(0, u"administrador") == u"S";
    a.puedeModificar = usuario.texto(0, u"modificacion") == u"S";
    a.contrasenaUsuario = digest;
    return r;
}

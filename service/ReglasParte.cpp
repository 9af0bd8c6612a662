/*
 * Work-order rules that need no window. It totals hours from two times, tests whether a work-order
 * number is empty, and fills task and material lines from the accion and material tables. The two
 * line rules read through a Conexion into a TablaResultado and write into the Registro being
 * edited. Both leave browse-state lines alone, and a false return means only that the query
 * failed.
 */
#include "ReglasParte.h"

#include "Conexion.h"
#include "Registro.h"
#include "TablaResultado.h"

#include <cmath>

using namespace Qt::StringLiterals;

std::optional<double> calcularTotalHoras(const QTime &entrada, const QTime &salida)
{
    if (!entrada.isValid() || !salida.isValid())
        return std::nullopt;
    // std::abs means the order of the two times does not matter: entry 10:30 and exit 08:00 give
    // |−9000| / 3600 = 2.5.
    return std::abs(entrada.secsTo(salida)) / 3600.0;
}

bool numeroParteVacio(const QVariant &numero)
{
    if (!numero.isValid() || numero.isNull())
        return true;
    const QString texto = numero.toString().trimmed();
    // Comparing with "0" also catches a numeric 0, because toString renders it as "0".
    return texto.isEmpty() || texto == u"0"_s;
}

bool autocompletarTarea(Conexion &conexion, Registro &linea)
{
    if (linea.estado() == Registro::Estado::Navegar || !linea.texto(u"descripcion").isEmpty()
        || linea.esNulo(u"codigotarea"))
        return true;
    TablaResultado t;
    if (!conexion.consultar(u"select nombre from accion where codigo = :pCodigo"_s,
                            {{u"pCodigo"_s, linea.entero(u"codigotarea")}}, t))
        return false;
    if (t.filas() > 0)
        linea.asignar(u"descripcion", t.valor(0, u"nombre"));
    return true;
}

bool autocompletarMaterial(Conexion &conexion, Registro &linea)
{
    if (linea.estado() == Registro::Estado::Navegar)
        return true;
    if (linea.texto(u"observacion").isEmpty() && !linea.esNulo(u"codigomaterial")) {
        TablaResultado t;
        if (!conexion.consultar(u"select nombre, precioventa from material where codigo = "
                                ":pCodigo"_s,
                                {{u"pCodigo"_s, linea.entero(u"codigomaterial")}}, t))
            return false;
        if (t.filas() > 0) {
            linea.asignar(u"observacion", t.valor(0, u"nombre"));
            // Only a price of 0 is replaced; a price already typed on the line is kept.
            if (linea.real(u"precio") == 0)
                linea.asignar(u"precio", t.valor(0, u"precioventa"));
        }
    }
    // On every non-browse call with a price set, the amount is recomputed, so a change of units
    // updates it. With price 0 the amount is left as it was: 3 units × 12.5 gives 37.5.
    if (linea.real(u"precio") != 0)
        linea.asignar(u"importe", linea.real(u"unidades") * linea.real(u"precio"));
    return true;
}

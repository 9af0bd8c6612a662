/*
 * Implements the article window's price formulas and the check that refuses to delete an article
 * still named by a document line. The two price functions are plain arithmetic on parsed numbers,
 * and the check runs one count query per table.
 */
#include "ReglasArticulo.h"

#include "Formatos.h"
#include "Mensajes.h"
#include "TablaResultado.h"
#include "UnidadModuloDatos.h"

using namespace Qt::StringLiterals;

QString textoPrecioConIva(double precioVenta, double porcentajeIva)
{
    return formatearNumero(precioVenta * (100 + porcentajeIva) / 100,
                           u"###,###,###,##0.00;-###,###,###,##0.00;0");
}

double precioCosteCalculadora(QStringView precio, QStringView descuento)
{
    const double p = analizarNumero(precio).value_or(0);
    const double d = analizarNumero(descuento).value_or(0);
    // For example, "50" with a discount of "10" gives 90 × 50 / 100 = 45.00.
    return redondear2((100 - d) * p / 100);
}

bool comprobarBorradoArticulo(qint64 codigo, const QString &nombre)
{
    struct Uso
    {
        QStringView tabla;
        QStringView donde;
    };
    // The order of this table sets the order of the warnings. The table names are pasted into the
    // statement, while the code is bound as :pCodigo.
    static constexpr Uso usos[] = {
            {u"facturadetalle", u"facturas"},
            {u"facturaproveedordetalle", u"facturas de proveedores"},
            {u"partetrabajomaterial", u"albaranes de clientes"},
            {u"albaranproveedordetalle", u"albaranes de proveedores"},
    };
    bool libre = true;
    // The loop does not stop at the first table in use, so every table that names the article
    // raises its own warning.
    for (const Uso &u : usos) {
        TablaResultado cuenta;
        if (!md().bd.consultar(u"SELECT count(Codigo) NumeroT FROM "_s + u.tabla
                                       + u" WHERE codigomaterial = :pCodigo"_s,
                               {{u"pCodigo"_s, codigo}}, cuenta)) {
            mensajes().error(md().bd.ultimoError().texto);
            // A failed query refuses at once, and any warnings already shown stay shown.
            return false;
        }
        // An empty result, or a count below 1, leaves the article free for this table.
        if (!cuenta.vacia() && cuenta.columna(0).comoReal(0) >= 1) {
            mensajes().aviso(u"El Artículo ["_s + nombre + u"] no se puede "_s
                             + u"eliminar ya que existe en "_s + u.donde + u'.');
            libre = false;
        }
    }
    return libre;
}

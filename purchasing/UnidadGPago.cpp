/*
 * Builds the supplier payment window as a simple form over the payment table. It has a supplier
 * code with its lookup, a date, an amount and an observation. A new payment gets today's date,
 * attached files go under the "Pagos" document module, and the supplier is checked on acceptance.
 */
#include "UnidadGPago.h"

#include "Registro.h"
#include "UnidadModuloDatos.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

const TformGSimple::Definicion &definicion()
{
    static const TformGSimple::Definicion d {
            .titulos = {"Añadir Pago...", "Modificación de Pago...", "Visualización de Pago..."},
            .primerCampo = "fecha",
            .campoFallo = "fecha",
            .campos
            = {{.columna = "codigoproveedor",
                .etiqueta = "Proveedor",
                .abarca = true,
                .ayuda = "Muestra la lista para seleccionar",
                .sufijo = "SelProveedor"},
               {.columna = "fecha", .etiqueta = "Fecha", .editor = TformGBase::Editor::Fecha},
               {.columna = "importe", .etiqueta = "Importe"},
               {.columna = "descripcion", .etiqueta = "Observación", .abarca = true}},
            .valoresIniciales
            = [](Registro &r) { r.asignar(u"fecha", QDate::currentDate().startOfDay()); },
            .moduloDocumentos = "Pagos",
            .aceptaFicheros = true,
    };
    return d;
}

} // namespace

TformGPago::TformGPago(QWidget *parent)
    : TformGSimple(md().tPago, definicion(), parent)
{ }

bool TformGPago::validar()
{
    // Acceptance goes on only when exigirNombre returns true for the supplier code; otherwise it
    // carries the message for a supplier that does not exist.
    return exigirNombre(u"codigoproveedor"_s, u"El proveedor seleccionado no existe."_s);
}

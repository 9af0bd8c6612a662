/*
 * Action edit view: a TformGSimple on the action table, laid out by a static definition with name,
 * price (labelled Importe), registration date and description.
 */
#include "UnidadGAccion.h"

#include "Registro.h"
#include "UnidadModuloDatos.h"

#include <QDateTime>

namespace {

const TformGSimple::Definicion &definicion()
{
    static const TformGSimple::Definicion d {
            .titulos
            = {"Añadir Acción...", "Modificación de Acción...", "Visualización de Acción..."},
            .primerCampo = "nombre",
            .campos
            = {{.columna = "nombre"},
               {.columna = "precio", .etiqueta = "Importe", .puntoDecimal = false},
               {.columna = "fechaalta", .etiqueta = "Fecha", .editor = TformGBase::Editor::Fecha},
               {.columna = "descripcion"}},
            .valoresIniciales =
                    [](Registro &r) {
                        // A new action is dated today at midnight, so its time part is always
                        // 00:00.
                        r.asignar(u"fechaalta", QDateTime(QDate::currentDate(), QTime(0, 0)));
                    },
    };
    return d;
}

} // namespace

TformGAccion::TformGAccion(QWidget *parent)
    : TformGSimple(md().tAccion, definicion(), parent)
{ }

/*
 * Builds the fiscal-year edit view by giving the generic simple edit form the fiscal-year table
 * and one static definition: a single name field, no audit, and a start value for new rows.
 */
#include "UnidadGEjercicio.h"

#include "Registro.h"
#include "UnidadModuloDatos.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

const TformGSimple::Definicion &definicion()
{
    static const TformGSimple::Definicion d {
            .titulos = {"Alta/Modificación ejercicio", "Alta/Modificación ejercicio",
                        "Alta/Modificación ejercicio"},
            .auditoria = false,
            .primerCampo = "nombreejercicio",
            .campoFallo = "nombreejercicio",
            .campos = {{.columna = "nombreejercicio",
                        .etiqueta = "Nombre ejercicio",
                        .zoomDesactivado = true}},
            .valoresIniciales =
                    [](Registro &r) {
                        // A new year's start date is today at midnight, so its time part is always
                        // zero.
                        r.asignar(u"fechaalta", QDateTime(QDate::currentDate(), QTime(0, 0)));
                    },
    };
    return d;
}

} // namespace

TformGEjercicio::TformGEjercicio(QWidget *parent)
    : TformGSimple(md().tEjercicio, definicion(), parent)
{ }

/*
 * Edit window for a technician, built as a simple form over the technician table. One definition
 * sets the three window titles, the first field to focus, and the fields in order, with the labels
 * and editors that differ from the defaults. On a new record the start date is preset to today at
 * midnight.
 */
#include "UnidadGTecnico.h"

#include "Registro.h"
#include "UnidadModuloDatos.h"

#include <QDateTime>

namespace {

const TformGSimple::Definicion &definicion()
{
    // Function-local static: built on the first call and shared by every technician window after
    // it.
    static const TformGSimple::Definicion d {
            .titulos
            = {"Añadir Técnico...", "Modificación de Técnico...", "Visualización de Técnico..."},
            .primerCampo = "fechaalta",
            .campos = {{.columna = "fechaalta",
                        .etiqueta = "Fecha Alta",
                        .editor = TformGBase::Editor::Fecha},
                       {.columna = "nombre"},
                       {.columna = "importesueldo", .etiqueta = "Sueldo"},
                       {.columna = "preciohora"},
                       {.columna = "preciohoraextra"},
                       {.columna = "telefono"},
                       {.columna = "email1"},
                       {.columna = "email2"},
                       {.columna = "observacion", .editor = TformGBase::Editor::Multilinea}},
            .valoresIniciales =
                    [](Registro &r) {
                        // Time fixed at midnight, so a new start date carries only the day.
                        r.asignar(u"fechaalta", QDateTime(QDate::currentDate(), QTime(0, 0)));
                    },
    };
    return d;
}

} // namespace

TformGTecnico::TformGTecnico(QWidget *parent)
    : TformGSimple(md().tTecnico, definicion(), parent)
{ }

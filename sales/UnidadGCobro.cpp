/*
 * The collection edit view: a TformGSimple over md().tCobro, built from a definition that lists
 * four fields, a date editor and the initial values for a new collection.
 */
#include "UnidadGCobro.h"

#include "Registro.h"
#include "UnidadModuloDatos.h"

#include <QDateTime>

namespace {

// Built once on first call and kept for the program's life, so every collection view shares the
// same definition.
const TformGSimple::Definicion &definicion()
{
    static const TformGSimple::Definicion d {
            .titulos = {"Añadir Cobro...", "Modificación de Cobro...", "Visualización de Cobro..."},
            .primerCampo = "fecha",
            .campoFallo = "fecha",
            .campos = {{.columna = "codigocliente",
                        .etiqueta = "Cliente",
                        .ayuda = "Muestra la lista para seleccionar"},
                       {.columna = "fecha", .editor = TformGBase::Editor::Fecha},
                       {.columna = "importe"},
                       {.columna = "descripcion", .etiqueta = "Observación"}},
            .valoresIniciales =
                    [](Registro &r) {
                        // Today at midnight, so a new collection carries a date with no time of
                        // day.
                        r.asignar(u"fecha", QDateTime(QDate::currentDate(), QTime(0, 0)));
                    },
            .moduloDocumentos = "Cobros",
            .aceptaFicheros = true,
    };
    return d;
}

} // namespace

TformGCobro::TformGCobro(QWidget *parent)
    : TformGSimple(md().tCobro, definicion(), parent)
{ }

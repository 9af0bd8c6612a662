/*
 * Builds the family edit window as a simple form over the family table: a name field that takes
 * the first focus and an observation field, three mode titles, and auditing off.
 */
#include "UnidadGFamilia.h"

#include "UnidadModuloDatos.h"

namespace {

const TformGSimple::Definicion &definicion()
{
    static const TformGSimple::Definicion d {
            .titulos
            = {"Añadir Familia...", "Modificación de Familia...", "Visualización de Familia..."},
            .auditoria = false,
            .primerCampo = "nombre",
            .campos = {{.columna = "nombre"}, {.columna = "observacion"}},
    };
    return d;
}

} // namespace

TformGFamilia::TformGFamilia(QWidget *parent)
    : TformGSimple(md().tFamilia, definicion(), parent)
{ }

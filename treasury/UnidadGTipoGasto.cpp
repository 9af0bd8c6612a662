/*
 * Edits one expense type, a name and an amount, through the generic simple form; the field
 * definition is built once and shared by every window.
 */
#include "UnidadGTipoGasto.h"

#include "UnidadModuloDatos.h"

namespace {

const TformGSimple::Definicion &definicion()
{
    static const TformGSimple::Definicion d {
            .titulos = {"Añadir Tipo de gasto...", "Modificación de Tipo de gasto...",
                        "Visualización de Tipo de gasto..."},
            .primerCampo = "nombre",
            .campos = {{.columna = "nombre"}, {.columna = "importe"}},
    };
    return d;
}

} // namespace

TformGTipoGasto::TformGTipoGasto(QWidget *parent)
    : TformGSimple(md().tTipoGasto, definicion(), parent)
{ }

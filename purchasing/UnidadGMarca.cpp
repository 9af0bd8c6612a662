/*
 * Builds the brand edit window as a simple form over the brand table: a name field that takes the
 * first focus, an observation field, three mode titles, and auditing on.
 */
#include "UnidadGMarca.h"

#include "UnidadModuloDatos.h"

namespace {

const TformGSimple::Definicion &definicion()
{
    static const TformGSimple::Definicion d {
            .titulos = {"Añadir Marca...", "Modificación de Marca...", "Visualización de Marca..."},
            .auditoria = true,
            .primerCampo = "nombre",
            .campos = {{.columna = "nombre"}, {.columna = "observacion"}},
    };
    return d;
}

} // namespace

TformGMarca::TformGMarca(QWidget *parent)
    : TformGSimple(md().tMarca, definicion(), parent)
{ }

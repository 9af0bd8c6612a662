/*
 * Builds the model edit window as a simple form over the model table: a name field that takes the
 * first focus, an observation field, three mode titles, and auditing on.
 */
#include "UnidadGModelo.h"

#include "UnidadModuloDatos.h"

namespace {

const TformGSimple::Definicion &definicion()
{
    static const TformGSimple::Definicion d {
            .titulos
            = {"Añadir Modelo...", "Modificación de Modelo...", "Visualización de Modelo..."},
            .auditoria = true,
            .primerCampo = "nombre",
            .campos = {{.columna = "nombre"}, {.columna = "observacion"}},
    };
    return d;
}

} // namespace

TformGModelo::TformGModelo(QWidget *parent)
    : TformGSimple(md().tModelo, definicion(), parent)
{ }

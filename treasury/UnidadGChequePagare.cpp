/*
 * Edits one cheque or promissory note through the generic simple form, using the field definition
 * below. The form handles loading, showing and saving. Documents can be attached under the
 * "Cheques/Pagarés" module. The only rule of its own is the check in validar that the third party
 * named by its code can be found.
 */
#include "UnidadGChequePagare.h"

#include "Registro.h"
#include "UnidadModuloDatos.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

using Editor = TformGBase::Editor;

const TformGSimple::Definicion &definicion()
{
    // "tipo" is given no starting value, so a new entry opens with an empty type; the test
    // chequeSinTipo shows such an entry is refused on accept.
    static const TformGSimple::Definicion d {
            .titulos = {"Añadir Cheque/Pagaré...", "Modificación de Cheque/Pagaré...",
                        "Visualización de Cheque/Pagaré..."},
            .primerCampo = "fechaalta",
            .campoFallo = "fechaalta",
            .campos = {{.columna = "codigotercero",
                        .etiqueta = "Cliente",
                        .abarca = true,
                        .ayuda = "Muestra la lista para seleccionar",
                        .sufijo = "Seleccionar"},
                       {.columna = "tipo",
                        .etiqueta = "Tipo",
                        .editor = Editor::ListaFija,
                        .valores = {u"Cheque"_s, u"Otro"_s, u"Pagaré"_s}},
                       {.columna = "fechaalta", .etiqueta = "Fecha alta", .editor = Editor::Fecha},
                       {.columna = "fechavencimiento",
                        .etiqueta = "Fecha vencimiento",
                        .editor = Editor::Fecha,
                        .derecha = true},
                       {.columna = "importe", .etiqueta = "Importe"},
                       {.columna = "banco", .etiqueta = "Banco", .abarca = true},
                       {.columna = "ccc", .etiqueta = "CCC"},
                       {.columna = "iban", .etiqueta = "IBAN", .derecha = true},
                       {.columna = "serie", .etiqueta = "Serie"},
                       {.columna = "numero", .etiqueta = "Nº"},
                       {.columna = "numero2", .etiqueta = "Nº 2", .derecha = true},
                       {.columna = "observacion", .etiqueta = "Observación", .abarca = true}},
            .valoresIniciales
            = [](Registro &r) { r.asignar(u"fechaalta", QDate::currentDate().startOfDay()); },
            .moduloDocumentos = "Cheques/Pagarés",
            .aceptaFicheros = true,
    };
    return d;
}

} // namespace

// Binds the form to the cheque table of the shared data module and to the static definition.
TformGChequePagare::TformGChequePagare(QWidget *parent)
    : TformGSimple(md().tChequePagare, definicion(), parent)
{ }

bool TformGChequePagare::validar()
{
    // Only the third party's code is checked, whatever its kind: the tests accept both customer 20
    // and supplier 10. The message shown on failure mentions a customer either way.
    return exigirNombre(u"codigotercero"_s, u"El cliente seleccionado no existe."_s);
}

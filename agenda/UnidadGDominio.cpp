/*
 * Builds the domain edit window from one shared field definition over the domain table and adds
 * its own check on accept. The definition lists the fields, their editors and formats, the
 * registration moment a new row starts with, and the document module; the constructor hands it
 * with the table to TformGSimple. validar refuses a blank domain name before the customer and
 * supplier codes are checked, in that order.
 */
#include "UnidadGDominio.h"

#include "Mensajes.h"
#include "Registro.h"
#include "UnidadModuloDatos.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

using Editor = TformGBase::Editor;

// Built on the first call and kept for the program's life, so every domain window shares one
// definition; primerCampo and campoFallo both name the registration date.
const TformGSimple::Definicion &definicion()
{
    static const TformGSimple::Definicion d {
            .titulos
            = {"Añadir Dominio...", "Modificación de Dominio...", "Visualización de Dominio..."},
            .primerCampo = "fechaalta",
            .campoFallo = "fechaalta",
            .campos = {{.columna = "codigocliente",
                        .etiqueta = "Cliente",
                        .abarca = true,
                        .sufijo = "Cliente"},
                       {.columna = "codigoproveedor",
                        .etiqueta = "Proveedor",
                        .abarca = true,
                        .sufijo = "Proveedor"},
                       {.columna = "nombre", .etiqueta = "Dominio", .abarca = true},
                       {.columna = "fechaalta", .etiqueta = "Fecha alta", .editor = Editor::Fecha},
                       {.columna = "fechacobro",
                        .etiqueta = "Fecha cobro",
                        .editor = Editor::Fecha,
                        .derecha = true},
                       {.columna = "fechavencimiento",
                        .etiqueta = "Fecha vencimiento",
                        .editor = Editor::Fecha},
                       // Amounts of money, with their two decimals.
                       {.columna = "importecoste", .etiqueta = "Importe coste", .formato = ",0.00"},
                       {.columna = "importeventa",
                        .etiqueta = "Importe venta",
                        .derecha = true,
                        .formato = ",0.00"},
                       {.columna = "ip", .etiqueta = "IP"},
                       {.columna = "observacion", .etiqueta = "Observación", .abarca = true},
                       {.columna = "fisico",
                        .etiqueta = "Alojamiento físico",
                        .editor = Editor::Casilla,
                        .abarca = true}},
            // The moment of the registration, although the field shows the day alone.
            .valoresIniciales
            = [](Registro &r) { r.asignar(u"fechaalta", QDateTime::currentDateTime()); },
            .moduloDocumentos = "Dominios",
    };
    // A reference to the static object is returned, so the constructor's base class receives the
    // same definition each time rather than a fresh one per window.
    return d;
}

} // namespace

TformGDominio::TformGDominio(QWidget *parent)
    : TformGSimple(md().tDominio, definicion(), parent)
{
    setWindowTitle(u"Alta/Modificación de dominios"_s);
}

// The name is trimmed first, so a name made only of spaces counts as empty. The && stops at the
// first failing check, so at most one message is shown and the focus goes to one field.
bool TformGDominio::validar()
{
    if (registro().texto(u"nombre").trimmed().isEmpty()) {
        mensajes().aviso(u"El nombre del dominio debe tener un valor."_s);
        enfocar(campo(u"nombre"_s)->editor);
        return false;
    }
    // The names are read again from the codes the fields hold now: one typed and accepted
    // without leaving its field is not judged by the name shown before.
    return exigirNombre(u"codigocliente"_s, u"El cliente seleccionado no existe."_s)
            && exigirNombre(u"codigoproveedor"_s, u"El proveedor seleccionado no existe."_s);
}

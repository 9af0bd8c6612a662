/*
 * Sets up the series edit window as a generic simple form over the series table, driven by one
 * static field definition. The name is upper-cased, the document table is picked from a fixed list
 * of four table names, and a checkbox says whether the series is shown in document numbers.
 */
#include "UnidadGSerie.h"

#include "UnidadModuloDatos.h"

namespace {

// Built on first use and kept for the program's life, so every series window shares this one
// definition.
const TformGSimple::Definicion &definicion()
{
    static const TformGSimple::Definicion d {
            .titulos = {"Añadir Serie...", "Modificación de Serie...", "Visualización de Serie..."},
            .primerCampo = "nombre",
            .campos = {{.columna = "nombre", .etiqueta = "Serie", .mayusculas = true},
                       {.columna = "tabla",
                        .editor = TformGBase::Editor::ListaFija,
                        .valores = TformGSerie::tablasDocumento()},
                       {.columna = "mostrarennumero",
                        .etiqueta = "Mostrar serie en número",
                        .editor = TformGBase::Editor::Casilla}},
    };
    return d;
}

} // namespace

TformGSerie::TformGSerie(QWidget *parent)
    : TformGSimple(md().tSerie, definicion(), parent)
{ }

// The same list feeds the table field's fixed choices in the definition above.
QStringList TformGSerie::tablasDocumento()
{
    return {QStringLiteral("albaranproveedor"), QStringLiteral("factura"),
            QStringLiteral("facturaproveedor"), QStringLiteral("partetrabajo")};
}

/*
 * Defines the header and line windows of a supplier delivery note and the document settings they
 * share. definicionDocumento builds its value anew on every call. The note window takes all of it,
 * while the line window takes only its servicio part, so both store lines through the same table,
 * parent column and stock direction. The two field definitions are function-local statics, built
 * on first use and shared by every window opened afterwards.
 */
#include "UnidadGAlbaranProveedor.h"

#include "Configuracion.h"
#include "Registro.h"
#include "UnidadModuloDatos.h"
#include "VistaPreviaInforme.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

using Editor = TformGBase::Editor;

// Leaving the supplier field runs txtTerceroExit, which checks the code with the document's
// message "El proveedor seleccionado no existe.".
const TformGSimple::Definicion &cabecera()
{
    static const TformGSimple::Definicion d {
            .titulos = {"Añadir Albarán proveedor...", "Modificación de Albarán proveedor...",
                        "Visualización de Albarán proveedor..."},
            .primerCampo = "codigoproveedor",
            .campoFallo = "codigoproveedor",
            .campos
            = {{.columna = "codigo"},
               {.columna = "codigoproveedor",
                .etiqueta = "&Proveedor",
                .abarca = true,
                .ayuda = "Muestra la lista para seleccionar",
                .sufijo = "Proveedor",
                .alSalir = regla<&TformGDocumento::txtTerceroExit>()},
               {.columna = "numero", .etiqueta = "Nº"},
               {.columna = "fecha", .etiqueta = "Fecha", .editor = Editor::Fecha, .derecha = true},
               {.columna = "observacion",
                .etiqueta = "Observación",
                .editor = Editor::Multilinea,
                .abarca = true,
                .lineas = 3},
               {.columna = "facturado",
                .etiqueta = "Facturado",
                .editor = Editor::Casilla,
                .zoomDesactivado = true}},
            .valoresIniciales =
                    [](Registro &r) {
                        // New notes take the current date with its time of day, and start as not
                        // invoiced ("N").
                        r.asignar(u"fecha", QDateTime::currentDateTime());
                        r.asignar(u"facturado", u"N"_s);
                    },
            .moduloDocumentos = "Albaranes de proveedores",
            .aceptaFicheros = true,
    };
    return d;
}

const TformGSimple::Definicion &definicionLinea()
{
    // Leaving any of the four numeric fields recomputes the line through calcularImporte. The
    // article code has both an exit rule and a "+" action for choosing from the list.
    static const TformGSimple::Definicion d {
            .titulos = {"Nueva Línea de Albarán...", "Modificación de Línea de Albarán...",
                        "Visualizar de Línea de Albarán..."},
            .primerCampo = "codigomaterial",
            .campoFallo = "codigomaterial",
            .campos = {{.columna = "codigomaterial",
                        .etiqueta = "Código",
                        .grupo = "Artículo ",
                        .abarca = true,
                        .sufijo = "Material",
                        .alSalir = regla<&TformGLineaArticulo::txtCodigoMaterialExit>(),
                        .alPulsarMas = regla<&TformGLineaArticulo::bSeleccionarMaterialClick>()},
                       {.columna = "codigo"},
                       {.columna = "cantidad",
                        .etiqueta = "Cantidad",
                        .alSalir = regla<&TformGLineaArticulo::calcularImporte>()},
                       {.columna = "precio",
                        .etiqueta = "Precio",
                        .derecha = true,
                        .alSalir = regla<&TformGLineaArticulo::calcularImporte>()},
                       {.columna = "importe",
                        .etiqueta = "Importe",
                        .alSalir = regla<&TformGLineaArticulo::calcularImporte>()},
                       {.columna = "porcentajedto",
                        .etiqueta = "% dto.",
                        .derecha = true,
                        .alSalir = regla<&TformGLineaArticulo::calcularImporte>()}},
            .valoresIniciales = [](Registro &r) { r.asignar(u"facturado", u"N"_s); },
    };
    return d;
}

} // namespace

// The lines query joins material so the grid can show the article name in the "Articulo" column.
// The summary counts the lines by article and adds up quantity and amount. The default supplier is
// read from the configuration on every call.
DefinicionDocumento TformGAlbaranProveedor::definicionDocumento()
{
    return {
            .nombre = u"Albarán proveedor"_s,
            .columnaTercero = u"codigoproveedor"_s,
            .mensajeTercero = u"El proveedor seleccionado no existe."_s,
            // The question names the line's article as the grid shows it.
            .columnaConcepto = u"Articulo"_s,
            .campoValidar = u"facturado"_s,
            .lineas
            = {.sql = u"select a.*, m.nombre Articulo "
                      "from albaranproveedordetalle a, material m "
                      "where a.codigomaterial=m.codigo and  a.codigoalbaran = :pCodigo "
                      "order by a.codigo"_s,
               .tablaEsquema = u"albaranproveedordetalle"_s,
               .claveGrid = u"Albaran proveedor\\Líneas"_s,
               .columnas = {{u"Articulo"_s, u"Artículo"_s, 330},
                            {u"cantidad"_s},
                            {u"precio"_s},
                            {u"importe"_s}},
               .nombreExportacion = u"Albaranes de proveedores"_s,
               .sumario
               = {{u"Articulo"_s, SumarioLista::Tipo::Cuenta}, {u"cantidad"_s}, {u"importe"_s}}},
            .servicio = {.tablaLineas = u"albaranproveedordetalle"_s,
                         .columnaPadre = u"codigoalbaran"_s,
                         .tablaCabecera = u"albaranproveedor"_s,
                         .stock = SentidoStock::Sumar,
                         .totalesEnCabecera = false,
                         .exigirArticulo = true},
            .datasetLineas = &md().tAlbaranProveedorDetalle,
            .vistaLinea = u"TformGAlbaranProveedorLinea"_s,
            .totales = false,
            .mensajeSinNumero = u"El código del albarán actual no ha podido generarse "
                                "automáticamente. Los cambios no serán guardados."_s,
            .terceroDefecto = datosConfiguracion().codigoProveedorDefectoFacturas,
            .ventana = u"formAlbaranProveedor"_s,
            .impresora = true,
    };
}

// The base class builds the document from the header table, the field definition and the settings,
// and then the print bar is extended here.
TformGAlbaranProveedor::TformGAlbaranProveedor(QWidget *parent)
    : TformGDocumento(md().tAlbaranProveedor, cabecera(), definicionDocumento(), parent)
{
    // A delivery note has no printed form of its own.
    bPrevisualizar = new QPushButton(u"&Previsualizar"_s, this);
    bPrevisualizar->setObjectName(u"bPrevisualizar"_s);
    bPrevisualizar->setAutoDefault(false);
    // The button starts disabled and is reached through botonPrevisualizar.
    bPrevisualizar->setEnabled(false);
    barraImpresion()->addWidget(bPrevisualizar);
    // The label beside the button shows the default printer text.
    etiquetaImpresora()->setText(textoImpresoraPorDefecto());
}

// The line window reuses the note's servicio, so a line stored here adds to stock
// (SentidoStock::Sumar) and requires an article. The price column is the article's preciocompra,
// and the box that copies the price to the article's cost starts ticked.
TformGAlbaranProveedorLinea::TformGAlbaranProveedorLinea(QWidget *parent)
    : TformGLineaArticulo(
            md().tAlbaranProveedorDetalle, definicionLinea(),
            TformGAlbaranProveedor::definicionDocumento().servicio,
            {.columnaPrecio = u"preciocompra"_s,
             .datosLinea = false,
             .ausente = DefinicionArticuloLinea::Ausente::Etiquetas,
             .beneficio = true,
             .casillaPrecio = u"Actualizar &precio de coste del material"_s,
             .ayudaCasilla = u"Actualiza el precio de coste del material con el del albarán"_s,
             .casillaMarcada = true,
             .dosBotonesModificar = true,
             .aplicarTrasModificar = true},
            parent)
{
    setWindowTitle(u"Alta / Modificación línea de albarán"_s);
}

// The only validation is that the line names an article.
bool TformGAlbaranProveedorLinea::validar()
{
    return exigirArticulo();
}

/*
 * Defines the supplier invoice view and its line view. The header definition, the line definition
 * and definicionDocumento tie them together: the lines query and grid, the line and header tables,
 * the parent column, stock added (SentidoStock::Sumar) and the name of the line view. The
 * constructor adds a Pago button beside the paid amount, an "Albaranes" action on the line panel
 * and two print buttons, one for preview and one for direct printing. Printing validates the
 * header, reads the stored invoice and its lines, lays out the invoice report, emits it and then
 * marks the invoice printed. The line view reuses the document's service settings, so its lines
 * follow the same stock and article rules.
 */
#include "UnidadGFacturaProveedor.h"

#include "Configuracion.h"
#include "Formatos.h"
#include "ImpresionDocumento.h"
#include "InformeFactura.h"
#include "MaquetadorInforme.h"
#include "Numeracion.h"
#include "PanelLineas.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "TablaResultado.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"
#include "UnidadSeleccionMultiple.h"
#include "VentanaOcupada.h"
#include "VistaPreviaInforme.h"

#include <QAction>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

using Editor = TformGBase::Editor;

// Leaving the supplier field runs TformGDocumento::txtTerceroExit; "codigoproveedor" is given as
// both primerCampo and campoFallo.
const TformGSimple::Definicion &cabecera()
{
    static const TformGSimple::Definicion d {
            .titulos = {"Añadir Factura de proveedor...", "Modificación de Factura de proveedor...",
                        "Visualización de Factura de proveedor..."},
            .primerCampo = "codigoproveedor",
            .campoFallo = "codigoproveedor",
            .campos = {{.columna = "codigo"},
                       {.columna = "codigoproveedor",
                        .etiqueta = "&Proveedor",
                        .abarca = true,
                        .ayuda = "Muestra la lista para seleccionar",
                        .sufijo = "Proveedor",
                        .alSalir = regla<&TformGDocumento::txtTerceroExit>()},
                       {.columna = "numero", .etiqueta = "Nº"},
                       {.columna = "importecobrado", .etiqueta = "Imp. pagado", .derecha = true},
                       {.columna = "cobrado",
                        .etiqueta = "Pagada",
                        .editor = Editor::Casilla,
                        .zoomDesactivado = true},
                       {.columna = "contabiliza",
                        .etiqueta = "Contabiliza",
                        .editor = Editor::Casilla,
                        .derecha = true,
                        .zoomDesactivado = true},
                       {.columna = "fecha", .etiqueta = "Fecha", .editor = Editor::Fecha},
                       {.columna = "fechavencimiento",
                        .etiqueta = "Fecha vto.",
                        .editor = Editor::Fecha,
                        .derecha = true},
                       {.columna = "observacion", .etiqueta = "Observación", .abarca = true},
                       {.columna = "piefactura",
                        .etiqueta = "Pie factura",
                        .editor = Editor::Multilinea,
                        .abarca = true,
                        .lineas = 2}},
            .valoresIniciales =
                    [](Registro &r) {
                        // Defaults for a new invoice: the current date and time (not midnight),
                        // the configured VAT percentage, and text flags "S"/"N" set so that it
                        // starts unpaid, counted in the accounts, not printed and not sent.
                        const DatosConfiguracion &cfg = datosConfiguracion();
                        r.asignar(u"fecha", QDateTime::currentDateTime());
                        r.asignar(u"porcentajeiva", double(cfg.porcentajeIvaFacturas));
                        r.asignar(u"cobrado", u"N"_s);
                        r.asignar(u"contabiliza", u"S"_s);
                        r.asignar(u"imprimida", u"N"_s);
                        r.asignar(u"enviada", u"N"_s);
                    },
            .moduloDocumentos = "Facturas de proveedores",
            .aceptaFicheros = true,
    };
    return d;
}

// Cantidad, precio and porcentajedto each run calcularImporte when left, so the amount is worked
// out again after a change to any of the three.
const TformGSimple::Definicion &definicionLinea()
{
    static const TformGSimple::Definicion d {
            .titulos = {"Nueva Línea de Factura - Proveedor...",
                        "Modificación de Línea de Factura - Proveedor...",
                        "Visualizar de Línea de Factura - Proveedor..."},
            .primerCampo = "codigomaterial",
            .campoFallo = "codigomaterial",
            .campos = {{.columna = "codigomaterial",
                        .etiqueta = "Artículo",
                        .grupo = "Artículo ",
                        .abarca = true,
                        .sufijo = "Material",
                        .alSalir = regla<&TformGLineaArticulo::txtCodigoMaterialExit>(),
                        .alPulsarMas = regla<&TformGLineaArticulo::bSeleccionarMaterialClick>()},
                       {.columna = "codigo"},
                       {.columna = "concepto", .etiqueta = "Concepto", .abarca = true},
                       {.columna = "cantidad",
                        .etiqueta = "Cantidad",
                        .alSalir = regla<&TformGLineaArticulo::calcularImporte>()},
                       {.columna = "precio",
                        .etiqueta = "Precio",
                        .derecha = true,
                        .alSalir = regla<&TformGLineaArticulo::calcularImporte>()},
                       // The article's discount the line takes, which its amount depends on.
                       {.columna = "porcentajedto",
                        .etiqueta = "% Dto.",
                        .alSalir = regla<&TformGLineaArticulo::calcularImporte>()},
                       {.columna = "importe", .etiqueta = "Importe", .derecha = true}},
    };
    return d;
}

} // namespace

DefinicionDocumento TformGFacturaProveedor::definicionDocumento()
{
    const DatosConfiguracion &cfg = datosConfiguracion();
    // Built afresh on every call, so terceroDefecto and creacionAutomatica follow the
    // configuration as it is at that moment. The lines query joins material in its WHERE clause,
    // so a line whose codigomaterial has no material row does not appear in the grid.
    return {
            .nombre = u"Factura de proveedor"_s,
            .columnaTercero = u"codigoproveedor"_s,
            .mensajeTercero = u"El proveedor seleccionado no existe."_s,
            .campoValidar = u"observacion"_s,
            .lineas = {.sql = u"select fd.*, a.nombre Articulo "
                              "from facturaproveedordetalle fd, material a "
                              "where  fd.codigofactura = :pCodigo and fd.codigomaterial=a.codigo "
                              "order by fd.codigo"_s,
                       .tablaEsquema = u"facturaproveedordetalle"_s,
                       .claveGrid = u"Factura proveedor\\Líneas"_s,
                       .columnas = {{u"Articulo"_s, u"Artículo"_s, 170},
                                    {u"concepto"_s, u"Concepto"_s, 190},
                                    {u"cantidad"_s},
                                    {u"precio"_s},
                                    {u"porcentajedto"_s},
                                    {u"importe"_s}},
                       .nombreExportacion = u"Facturas de proveedores"_s},
            .servicio = {.tablaLineas = u"facturaproveedordetalle"_s,
                         .columnaPadre = u"codigofactura"_s,
                         .tablaCabecera = u"facturaproveedor"_s,
                         .stock = SentidoStock::Sumar,
                         .exigirArticulo = true},
            .datasetLineas = &md().tFacturaDetalleProveedor,
            .vistaLinea = u"TformGFacturaLineaProveedor"_s,
            .mensajeSinNumero = u"El código de la factura actual no ha podido generarse "
                                "automáticamente. Los cambios no serán guardados."_s,
            .datosTercero = true,
            .casillaPagada = u"cobrado"_s,
            .terceroDefecto = cfg.codigoProveedorDefectoFacturas,
            .creacionAutomatica = cfg.crearFacturaAutomaticamente,
            .ventana = u"formFacturaProveedor"_s,
            .impresora = true,
    };
}

TformGFacturaProveedor::TformGFacturaProveedor(QWidget *parent)
    : TformGDocumento(md().tFacturaProveedor, cabecera(), definicionDocumento(), parent)
{
    // Placed in the row of "importecobrado", so it sits next to the paid amount it passes on.
    bPago = new QPushButton(u"Pago"_s, this);
    bPago->setObjectName(u"bPago"_s);
    bPago->setToolTip(u"Añade un pago con los datos de la factura actual"_s);
    bPago->setAutoDefault(false);
    filaCampo(u"importecobrado"_s)->addWidget(bPago);
    connect(bPago, &QPushButton::clicked, this, &TformGFacturaProveedor::bPagoClick);

    // This action is enabled only in Modificar mode (see registroMostrado).
    actAlbaranes = panelLineas()->anadirAccion(
            u"ActAlbaranes"_s, u"Albaranes"_s,
            u"Muestra los albaranes del proveedor que no se han facturado"_s);
    connect(actAlbaranes, &QAction::triggered, this, &TformGFacturaProveedor::bAlbaranesClick);

    etiquetaImpresora()->setText(textoImpresoraPorDefecto());
    struct BotonImpresion
    {
        const char16_t *nombre;
        const char16_t *ayuda;
        bool directo;
    };
    // The two buttons differ only in object name, tooltip and the directo flag handed to imprimir.
    const BotonImpresion botones[] = {
            {u"bVistaPreviaFactura", u"Muestra una vista previa de la factura a imprimir", false},
            {u"bImprimirFactura", u"Imprime la factura directamente en la impresora por defecto",
             true},
    };
    for (const BotonImpresion &d : botones) {
        auto *b = new QPushButton(u"F"_s, this);
        b->setObjectName(QString::fromUtf16(d.nombre));
        b->setToolTip(QString::fromUtf16(d.ayuda));
        b->setAutoDefault(false);
        // Width is capped at the width of "Pro.." plus 24 pixels.
        b->setMaximumWidth(b->fontMetrics().horizontalAdvance(u"Pro.."_s) + 24);
        barraImpresion()->addWidget(b);
        // Each button captures its own copy of directo; the result of imprimir is discarded.
        connect(b, &QPushButton::clicked, this,
                [this, directo = d.directo] { (void)imprimir(directo); });
    }
}

void TformGFacturaProveedor::registroMostrado()
{
    TformGDocumento::registroMostrado();
    // Runs after the base handler; bAlbaranesClick checks the mode again, so a direct call is
    // refused outside Modificar as well.
    actAlbaranes->setEnabled(modo() == Modo::Modificar);
}

bool TformGFacturaProveedor::prepararCabecera()
{
    // A number already typed is kept; only one that is blank after trimming gets generated.
    if (!registro().texto(u"numero").trimmed().isEmpty())
        return true;
    // The counter is told about its own failures and still gives a number.
    ponerEnCampo(u"numero"_s, generarNumeroFactura());
    // Writes the fields, the generated number included, into the record; if that fails, the header
    // is not accepted.
    if (!volcarCampos())
        return false;
    // Refuses the header if the number is still blank after being written.
    return !registro().texto(u"numero").trimmed().isEmpty();
}

void TformGFacturaProveedor::bPagoClick()
{
    const VentanaOcupada ocupada(this);
    // Takes the values shown on screen, not the stored ones. A supplier code that does not read as
    // a number becomes 0, and a paid amount that does not read becomes 0. The concept is "Factura
    // " plus the shown number, and the date is today.
    const std::optional<double> proveedor
            = analizarNumero(mostrado(u"codigoproveedor"_s).toString());
    const std::optional<double> pagado = analizarNumero(mostrado(u"importecobrado"_s).toString());
    const AperturaVista apertura {
            ModoVista::Nuevo, 0,
            valoresPagoPrevio(proveedor ? static_cast<qint64>(*proveedor) : 0, pagado.value_or(0),
                              u"Factura "_s + mostrado(u"numero"_s).toString(),
                              QDate::currentDate())};
    (void)abrirVistaEdicion(u"TformGPago"_s, apertura, this);
}

bool TformGFacturaProveedor::imprimir(bool directo)
{
    const VentanaOcupada ocupada(this);
    // Checked first: if puedeImprimirse refuses, nothing is validated or read.
    if (!puedeImprimirse(directo))
        return false;
    // What is printed is what is stored: the header goes through its validation first.
    if (modo() != Modo::Zoom && !validarCabecera())
        return false;
    TablaResultado cabecera;
    TablaResultado lineas;
    // Reads the stored header and lines by the record's code, so unsaved edits in zoom mode are
    // not printed.
    if (!leerDocumentoImpresion(md().tcFacturaProveedorI, md().tcFacturaProveedorDetalleI,
                                registro().codigo(), cabecera, lineas))
        return false;
    // Lays out the invoice report with the title "DATOS DEL PROVEEDOR:" over the supplier block.
    const ModeloPaginas modelo = maquetarInforme(
            informeFactura(TipoDocumentoFactura::Factura, cabecera, lineas, datosConfiguracion(),
                           {.tituloTercero = u"DATOS DEL PROVEEDOR:"_s}));
    if (!emitirInforme(modelo, directo, this))
        return false;
    // Marked as printed only after emitirInforme reports success.
    marcarImprimida();
    return true;
}

void TformGFacturaProveedor::bAlbaranesClick()
{
    if (modo() != Modo::Modificar)
        return;
    const std::optional<double> proveedor
            = analizarNumero(mostrado(u"codigoproveedor"_s).toString());
    // The supplier code falls back to 0 when the shown value does not read as a number; the
    // dialog's result is ignored.
    TFormSeleccionMultiple seleccion(TFormSeleccionMultiple::entidadAlbaranes,
                                     proveedor ? static_cast<qint64>(*proveedor) : 0, this);
    // What the notes received is already in stock: copying their lines would count it twice.
    (void)seleccion.exec();
}

// Prices are taken from the article's preciocompra column, and Ausente::Vaciar is chosen for the
// case the line definition calls absent.
TformGFacturaLineaProveedor::TformGFacturaLineaProveedor(QWidget *parent)
    : TformGLineaArticulo(md().tFacturaDetalleProveedor, definicionLinea(),
                          TformGFacturaProveedor::definicionDocumento().servicio,
                          {.columnaPrecio = u"preciocompra"_s,
                           .ausente = DefinicionArticuloLinea::Ausente::Vaciar,
                           .etiquetaBarras = u"Cód. barras"_s,
                           .casillaPrecio = u"Actualizar precio de artículo"_s},
                          parent)
{
    setWindowTitle(u"Alta / Modificación de artículo"_s);
}

bool TformGFacturaLineaProveedor::validar()
{
    // Validation of a line consists only of requiring an article.
    return exigirArticulo();
}

/*
 * The customer invoice edit view and its tax-agency registration. A TformGDocumento combines the
 * header definition with a detail-line grid over facturadetalle, which subtracts stock. Extra
 * buttons generate the number, add a series, open a prefilled collection, print and register.
 * Printing an invoice validates and reads the stored header, then registers it through
 * asegurarAlta and prints its QR. Edits to a registered invoice go through confirmarSubsanacion:
 * prepararCabecera asks for header changes and confirmarCambioLineas for line changes. trasCambio
 * then calls subsanarSiCambia after a change is stored.
 */
#include "UnidadGFactura.h"

#include "Configuracion.h"
#include "DatosSesion.h"
#include "EditorCampo.h"
#include "EstadoNavegacion.h"
#include "Formatos.h"
#include "ImpresionDocumento.h"
#include "MaquetadorInforme.h"
#include "Mensajes.h"
#include "Numeracion.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "RegistroFacturacion.h"
#include "TablaResultado.h"
#include "UnidadGCobro.h"
#include "UnidadGSerie.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"
#include "VentanaOcupada.h"
#include "VistaPreviaInforme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

using Editor = TformGBase::Editor;
using Lado = TformGSimple::Lado;

// Header fields are split over the tabs "Factura" and "Otros datos". regla<> turns member
// functions into field hooks: leaving the customer runs txtTerceroExit, and the plus key on series
// or number runs the same slots as the buttons added in the constructor.
const TformGSimple::Definicion &cabecera()
{
    static const TformGSimple::Definicion d {
            .titulos
            = {"Añadir Factura...", "Modificación de Factura...", "Visualización de Factura..."},
            .primerCampo = "codigocliente",
            .campoFallo = "codigocliente",
            .campos = {{.columna = "codigo", .pestana = "Factura"},
                       {.columna = "codigocliente",
                        .etiqueta = "Cli&ente",
                        .pestana = "Factura",
                        .abarca = true,
                        .ayuda = "Muestra la lista para seleccionar",
                        .sufijo = "Cliente",
                        .alSalir = regla<&TformGDocumento::txtTerceroExit>()},
                       {.columna = "serie",
                        .etiqueta = "Serie",
                        .editor = Editor::ListaFija,
                        .pestana = "Factura",
                        .alPulsarMas = regla<&TformGFactura::bNuevaSerieClick>()},
                       {.columna = "numero",
                        .etiqueta = "Nº",
                        .pestana = "Factura",
                        .derecha = true,
                        .alPulsarMas = regla<&TformGFactura::bGenerarNumeroClick>()},
                       {.columna = "fecha",
                        .etiqueta = "Fecha",
                        .editor = Editor::Fecha,
                        .pestana = "Factura"},
                       {.columna = "fechavencimiento",
                        .etiqueta = "Fecha vto.",
                        .editor = Editor::Fecha,
                        .pestana = "Factura",
                        .derecha = true},
                       {.columna = "cobrado",
                        .etiqueta = "Cobrada",
                        .editor = Editor::Casilla,
                        .pestana = "Factura",
                        .zoomDesactivado = true},
                       {.columna = "importecobrado",
                        .etiqueta = "Imp. cobrado",
                        .pestana = "Factura",
                        .derecha = true},
                       {.columna = "observacion",
                        .etiqueta = "Observación",
                        .pestana = "Factura",
                        .abarca = true},
                       {.columna = "imprimida",
                        .etiqueta = "Imprimida",
                        .editor = Editor::Casilla,
                        .pestana = "Otros datos",
                        .zoomDesactivado = true},
                       {.columna = "enviada",
                        .etiqueta = "Enviada",
                        .editor = Editor::Casilla,
                        .pestana = "Otros datos",
                        .zoomDesactivado = true},
                       {.columna = "fechaenvio",
                        .etiqueta = "Fecha envío",
                        .editor = Editor::Fecha,
                        .pestana = "Otros datos",
                        .derecha = true},
                       {.columna = "contabiliza",
                        .etiqueta = "Válida para Hacienda",
                        .editor = Editor::Casilla,
                        .pestana = "Otros datos",
                        .zoomDesactivado = true},
                       {.columna = "piefactura",
                        .etiqueta = "Pie factura",
                        .pestana = "Otros datos",
                        .abarca = true,
                        .encima = "Pie factura",
                        .lineas = 4}},
            .valoresIniciales =
                    [](Registro &r) {
                        // The configuration is read each time a new invoice starts, so
                        // configuration changes apply to the next new invoice.
                        const DatosConfiguracion &cfg = datosConfiguracion();
                        r.asignar(u"fecha", QDateTime::currentDateTime());
                        r.asignar(u"porcentajeiva", double(cfg.porcentajeIvaFacturas));
                        r.asignar(u"cobrado", u"N"_s);
                        // A new invoice is valid for the tax agency only when validaParaHacienda
                        // is set. That flag later decides whether printing or the register button
                        // writes any record.
                        r.asignar(u"contabiliza", cfg.validaParaHacienda ? u"S"_s : u"N"_s);
                        r.asignar(u"imprimida", u"N"_s);
                        r.asignar(u"enviada", u"N"_s);
                        r.asignar(u"serie", cfg.seriePorDefecto);
                    },
            .moduloDocumentos = "Facturas a clientes",
            .aceptaFicheros = true,
    };
    return d;
}

} // namespace

// contabiliza is read from the database rather than from the form, so the stored state decides.
// The result is true only when a new registration was written now. A missing row, an invoice not
// marked "S", a failure or an existing registration all return false, each with its own message.
bool registrarFacturaParaHacienda(qint64 codigo)
{
    TablaResultado f;
    if (!md().bd.consultar(u"SELECT contabiliza FROM factura WHERE codigo = :pCodigo"_s,
                           {{u"pCodigo"_s, codigo}}, f)) {
        mensajes().error(md().bd.ultimoError().texto);
        return false;
    }
    if (f.filas() == 0) {
        mensajes().aviso(u"El registro seleccionado ya no existe."_s);
        return false;
    }
    if (f.valor(0, u"contabiliza").toString() != u"S"_s) {
        mensajes().informacion(
                u"La factura no está marcada como válida para Hacienda: no se registra."_s);
        return false;
    }
    bool hecha = false;
    // asegurarAlta sets hecha to tell whether it wrote the registration in this call or found it
    // already there.
    const ResultadoBD<RegistroFacturacion> alta
            = asegurarAlta(md().bd, datosConfiguracion().verifactu, codigo, &hecha);
    if (!alta) {
        mensajes().error(u"No se ha podido registrar la factura para Hacienda:\n\n"_s
                         + alta.error.texto);
        return false;
    }
    if (!hecha) {
        mensajes().informacion(u"La factura ya está registrada para Hacienda."_s);
        return false;
    }
    mensajes().informacion(u"Factura registrada para Hacienda."_s);
    return true;
}

// Called from the constructor's initializer, so the default customer and automatic creation come
// from the configuration at the moment the view is built. Lines are read in code order.
DefinicionDocumento TformGFactura::definicionDocumento()
{
    return {
            .nombre = u"Factura"_s,
            .columnaTercero = u"codigocliente"_s,
            .mensajeTercero = u"El cliente seleccionado no existe."_s,
            .campoValidar = u"observacion"_s,
            .lineas = {.sql = u"SELECT * FROM facturadetalle WHERE codigofactura = :pCodigo "
                              "ORDER BY codigo"_s,
                       .tablaEsquema = u"facturadetalle"_s,
                       .claveGrid = u"Facturas\\Línea\\grid"_s,
                       .columnas = {{u"codigo"_s},
                                    {u"numeroparte"_s},
                                    {u"concepto"_s, u"Concepto"_s, 330},
                                    {u"cantidad"_s},
                                    {u"precio"_s},
                                    {u"porcentajedto"_s},
                                    {u"importe"_s}},
                       .nombreExportacion = u"Facturas a clientes"_s},
            .servicio = {.tablaLineas = u"facturadetalle"_s,
                         .columnaPadre = u"codigofactura"_s,
                         .tablaCabecera = u"factura"_s,
                         .stock = SentidoStock::Restar,
                         // A registered invoice that now states something else is corrected.
                         .trasCambio =
                                 [](Conexion &conexion, qint64 codigo) {
                                     // The hook runs on the connection that stored the change.
                                     // subsanarSiCambia receives the invoice code and the tax
                                     // configuration.
                                     return subsanarSiCambia(
                                             conexion, datosConfiguracion().verifactu, codigo);
                                 }},
            .datasetLineas = &md().tFacturaDetalle,
            .vistaLinea = u"TformGFacturaLinea"_s,
            .mensajeSinNumero = u"El código de la factura actual no ha podido generarse "
                                "automáticamente. Los cambios no serán guardados."_s,
            .datosTercero = true,
            .casillaPagada = u"cobrado"_s,
            .terceroDefecto = datosConfiguracion().codigoClienteDefectoFacturas,
            .creacionAutomatica = datosConfiguracion().crearFacturaAutomaticamente,
            .ventana = u"formFactura"_s,
            .impresora = true,
    };
}

TformGFactura::TformGFactura(QWidget *parent)
    : TformGDocumento(md().tFactura, cabecera(), definicionDocumento(), parent)
{
    // The series list is filled before any record is shown, so registroMostrado can find the
    // stored series in it.
    cargarSeries();

    bNuevaSerie = new QToolButton(this);
    bNuevaSerie->setObjectName(u"bNuevaSerie"_s);
    bNuevaSerie->setText(u"+"_s);
    bNuevaSerie->setToolTip(u"Añade una nueva serie"_s);
    bNuevaSerie->setFocusPolicy(Qt::NoFocus);
    // Each tool button is added to the row of the field it acts on.
    filaCampo(u"serie"_s)->addWidget(bNuevaSerie);
    connect(bNuevaSerie, &QToolButton::clicked, this, &TformGFactura::bNuevaSerieClick);

    bGenerarNumero = new QToolButton(this);
    bGenerarNumero->setObjectName(u"bGenerarNumero"_s);
    bGenerarNumero->setText(u"..."_s);
    bGenerarNumero->setToolTip(u"Genera el código automáticamente"_s);
    bGenerarNumero->setFocusPolicy(Qt::NoFocus);
    filaCampo(u"numero"_s)->addWidget(bGenerarNumero);
    connect(bGenerarNumero, &QToolButton::clicked, this, &TformGFactura::bGenerarNumeroClick);

    bCobro = new QPushButton(u"Cobro"_s, this);
    bCobro->setObjectName(u"bCobro"_s);
    bCobro->setToolTip(u"Añade un cobro con los datos de la factura actual"_s);
    bCobro->setAutoDefault(false);
    filaCampo(u"observacion"_s)->addWidget(bCobro);
    connect(bCobro, &QPushButton::clicked, this, &TformGFactura::bCobroClick);

    // The bottom bar: the printing buttons after the default printer.
    struct BotonImpresion
    {
        // The pointers hold char16_t literals, which have static storage, so the array entries
        // stay valid while the loop reads them.
        const char16_t *nombre;
        const char16_t *texto;
        const char16_t *ayuda;
        TipoDocumentoFactura tipo;
        bool directo;
    };
    const BotonImpresion botones[] = {
            {u"bVistaPreviaFactura", u"F", u"Muestra una vista previa de la factura a imprimir",
             TipoDocumentoFactura::Factura, false},
            {u"bImprimirFactura", u"F",
             u"Imprime la factura directamente en la impresora por defecto",
             TipoDocumentoFactura::Factura, true},
            {u"bVistaPreviaAlbaran", u"Alb.", u"Muestra una vista previa del albarán a imprimir",
             TipoDocumentoFactura::Albaran, false},
            {u"bVistaPreviaPresupuesto", u"Pre.",
             u"Muestra una vista previa del presupuesto a imprimir",
             TipoDocumentoFactura::Presupuesto, false},
            {u"bVistaPreviaProforma", u"Pro.",
             u"Muestra una vista previa de la factura proforma a imprimir",
             TipoDocumentoFactura::Proforma, false},
    };
    for (const BotonImpresion &d : botones) {
        auto *b = new QPushButton(QString::fromUtf16(d.texto), this);
        b->setObjectName(QString::fromUtf16(d.nombre));
        b->setToolTip(QString::fromUtf16(d.ayuda));
        b->setAutoDefault(false);
        // Every button gets the width of "Pro.." plus 24 pixels at most, so the short labels stay
        // compact in the bar.
        b->setMaximumWidth(b->fontMetrics().horizontalAdvance(u"Pro.."_s) + 24);
        barraImpresion()->addWidget(b);
        connect(b, &QPushButton::clicked, this,
                [this, tipo = d.tipo, directo = d.directo] { (void)imprimir(tipo, directo); });
    }
    mostrarImpresora();

    // Only while invoice records for the tax agency are kept.
    bRegistrarHacienda = new QPushButton(u"Registrar para Hacienda"_s, this);
    bRegistrarHacienda->setObjectName(u"bRegistrarHacienda"_s);
    bRegistrarHacienda->setToolTip(u"Registra la factura para Hacienda (VERI*FACTU)"_s);
    bRegistrarHacienda->setAutoDefault(false);
    // Visibility is decided once, at construction. Turning the tax records on or off only shows in
    // views opened afterwards.
    bRegistrarHacienda->setVisible(datosConfiguracion().verifactu.activo);
    barraImpresion()->addWidget(bRegistrarHacienda);
    connect(bRegistrarHacienda, &QPushButton::clicked, this,
            &TformGFactura::bRegistrarHaciendaClick);
}

// campo() is not const, hence the const_cast. The static_cast relies on the ListaFija editor being
// a QComboBox.
QComboBox *TformGFactura::listaSeries() const
{
    return static_cast<QComboBox *>(const_cast<TformGFactura *>(this)->campo(u"serie"_s)->editor);
}

// Only series defined for invoices are loaded. A current text missing from them is appended, so a
// series "B" that was deleted still shows as "B" at the end of the list.
void TformGFactura::cargarSeries()
{
    QComboBox *lista = listaSeries();
    const QString actual = lista->currentText();
    lista->clear();
    lista->addItems(obtenerSeries(u"factura"_s));
    if (!actual.isEmpty()) {
        if (lista->findText(actual) < 0)
            lista->addItem(actual);
        lista->setCurrentText(actual);
    }
}

// The base registroMostrado runs last, after the series list and the button states are set.
void TformGFactura::registroMostrado()
{
    // A series the list does not offer (no longer defined) still shows.
    const QString serie = registro().texto(u"serie");
    QComboBox *lista = listaSeries();
    if (!serie.isEmpty() && lista->findText(serie) < 0) {
        lista->addItem(serie);
        lista->setCurrentText(serie);
        // After the missing series is added, the field's mostrado value is set to an empty
        // QString.
        campo(u"serie"_s)->mostrado = QString();
    }
    // In Zoom mode number generation is hidden and new series disabled. Both slots also return
    // early in that mode.
    const bool zoom = modo() == Modo::Zoom;
    bGenerarNumero->setVisible(!zoom);
    bNuevaSerie->setEnabled(!zoom);
    TformGDocumento::registroMostrado();
}

void TformGFactura::bGenerarNumeroClick()
{
    if (modo() == Modo::Zoom)
        return;
    const VentanaOcupada ocupada(this);
    const QString serie = listaSeries()->currentText();
    // A number is generated within a series, so a blank series stops here with focus sent to the
    // list.
    if (serie.trimmed().isEmpty()) {
        mensajes().aviso(u"La serie de la factura debe tener un valor."_s);
        enfocar(listaSeries());
        return;
    }
    // An empty result leaves the number field as it was.
    const QString numero = numeroFacturaCliente(serie);
    if (!numero.isEmpty())
        ponerEnCampo(u"numero"_s, numero);
}

void TformGFactura::bNuevaSerieClick()
{
    if (modo() == Modo::Zoom)
        return;
    const VentanaOcupada ocupada(this);
    (void)ejecutarVistaEdicion(&fabricar<TformGSerie>, {}, this);
    cargarSeries();
}

// Values are taken from the displayed fields, not the stored record, so unsaved edits carry over.
// A customer code "12" parses to 12 and is passed as qint64. Text that does not parse omits the
// customer, and an unparseable amount is passed as a null QVariant. The date is today at midnight,
// as in a new collection.
void TformGFactura::bCobroClick()
{
    const VentanaOcupada ocupada(this);
    const std::optional<double> cliente = analizarNumero(mostrado(u"codigocliente"_s).toString());
    const std::optional<double> cobrado = analizarNumero(mostrado(u"importecobrado"_s).toString());
    AperturaVista apertura {ModoVista::Nuevo, 0, {}};
    if (cliente)
        apertura.valores.emplace_back(u"codigocliente"_s, static_cast<qint64>(*cliente));
    apertura.valores.emplace_back(u"importe"_s, cobrado ? QVariant(*cobrado) : QVariant());
    apertura.valores.emplace_back(u"descripcion"_s,
                                  u"Factura "_s + mostrado(u"numero"_s).toString());
    apertura.valores.emplace_back(u"fecha"_s, QDateTime(QDate::currentDate(), QTime(0, 0)));
    (void)ejecutarVistaEdicion(&fabricar<TformGCobro>, apertura, this);
}

void TformGFactura::mostrarImpresora()
{
    etiquetaImpresora()->setText(textoImpresoraPorDefecto());
}

bool TformGFactura::imprimir(TipoDocumentoFactura tipo, bool directo)
{
    // The order matters. The printer check, header validation (which may number the invoice),
    // reading of stored data and the CIF question all come before registration, so a cancelled job
    // writes nothing.
    const VentanaOcupada ocupada(this);
    // Nothing is stored, registered or marked for a job that cannot go out.
    if (!puedeImprimirse(directo))
        return false;
    // What is printed is what is stored: the header goes through its validation first (and is
    // numbered when it has no number yet).
    if (modo() != Modo::Zoom && !validarCabecera())
        return false;
    TablaResultado cabecera;
    TablaResultado lineas;
    if (!leerDocumentoImpresion(md().tcFacturaI, md().tcFacturaDetalleI, registro().codigo(),
                                cabecera, lineas))
        return false;
    // The CIF question is asked only for the invoice type. Delivery notes, quotes and pro formas
    // print without it.
    if (tipo == TipoDocumentoFactura::Factura && cabecera.texto(0, u"CLCIF").trimmed().isEmpty()
        && !mensajes().preguntaSiNo(u"El cliente actual no tiene CIF ¿desea continuar con la "
                                    "impresión de la factura?"_s))
        return false;
    // Issued as an invoice: registered for the tax agency first, and its code printed.
    OpcionesInformeFactura opciones;
    if (tipo == TipoDocumentoFactura::Factura) {
        const std::optional<RegistroFacturacion> alta = registrarParaHacienda(cabecera);
        // nullopt means registration failed. The error was already shown, so printing stops.
        if (!alta)
            return false;
        // Code 0 means nothing was registered (records off or invoice not marked valid), so the
        // print gets no QR block.
        if (alta->codigo != 0) {
            const ConfiguracionVerifactu &vf = datosConfiguracion().verifactu;
            opciones.qr = BloqueQrFactura {
                    .leyenda = u"QR tributario:"_s,
                    .texto = urlQrFactura(alta->huella.nifEmisor, alta->huella.numSerie,
                                          alta->huella.fechaExpedicion, alta->huella.importeTotal),
                    .pie = vf.modalidadVerifactu ? u"VERI*FACTU"_s : QString()};
        }
    }
    const ModeloPaginas modelo = maquetarInforme(
            informeFactura(tipo, cabecera, lineas, datosConfiguracion(), opciones));
    // The invoice is marked as printed only after the report went out, whether shown as a preview
    // or printed directly.
    if (!emitirInforme(modelo, directo, this))
        return false;
    marcarImprimida();
    return true;
}

// The code and contabiliza flag come from the header just read for printing, i.e. the stored data.
// When registration does not apply, an empty RegistroFacturacion (code 0) is returned, distinct
// from nullopt on failure.
std::optional<RegistroFacturacion>
TformGFactura::registrarParaHacienda(const TablaResultado &cabecera)
{
    const ConfiguracionVerifactu &vf = datosConfiguracion().verifactu;
    if (!vf.activo || cabecera.texto(0, u"contabiliza") != u"S"_s)
        return RegistroFacturacion {};
    const ResultadoBD<RegistroFacturacion> alta
            = asegurarAlta(md().bd, vf, cabecera.valor(0, u"codigo").toLongLong());
    if (!alta) {
        mensajes().error(u"No se ha podido registrar la factura para Hacienda:\n\n"_s
                         + alta.error.texto);
        return std::nullopt;
    }
    return alta.valor;
}

void TformGFactura::bRegistrarHaciendaClick()
{
    // Outside Zoom the header is validated first, so the registration describes what is stored.
    // The function's result is not used here.
    const VentanaOcupada ocupada(this);
    if (modo() != Modo::Zoom && !validarCabecera())
        return;
    (void)registrarFacturaParaHacienda(registro().codigo());
}

// A blank or all-space series is refused before storing, with focus moved to the series list.
bool TformGFactura::comprobarCabecera()
{
    if (listaSeries()->currentText().trimmed().isEmpty()) {
        mensajes().aviso(u"El campo Serie debe tener un valor."_s);
        enfocar(listaSeries());
        return false;
    }
    return true;
}

bool TformGFactura::registradaParaHacienda()
{
    // Off when the tax records are inactive or no row is current. A failed lookup also counts as
    // not registered.
    if (!datosConfiguracion().verifactu.activo || !registro().hayFila())
        return false;
    const ResultadoBD<RegistroFacturacion> alta = altaVigente(md().bd, registro().codigo());
    return alta && alta.valor.codigo != 0;
}

bool TformGFactura::confirmarSubsanacion()
{
    return mensajes().preguntaSiNo(u"La factura ya está registrada para Hacienda. El cambio "
                                   "generará un registro de subsanación. ¿Desea continuar?"_s);
}

// Line changes need confirmation only for a registered invoice.
bool TformGFactura::confirmarCambioLineas()
{
    return !registradaParaHacienda() || confirmarSubsanacion();
}

bool TformGFactura::prepararCabecera()
{
    // What the invoice's record states may change: asked before it is stored.
    const Registro &r = registro();
    // These are the header fields that change what the invoice's record states, so only changes to
    // them trigger the question.
    const bool registrados = r.modificado(u"numero") || r.modificado(u"fecha")
            || r.modificado(u"codigocliente") || r.modificado(u"porcentajeiva")
            || r.modificado(u"porcentajedescuento");
    // The question applies to editing an existing invoice. New invoices cannot be registered yet.
    if (registrados && r.estado() == Registro::Estado::Editar && registradaParaHacienda()
        && !confirmarSubsanacion())
        return false;
    if (!registro().texto(u"numero").trimmed().isEmpty())
        return true;
    // With no number, one is generated and the fields are copied into the record with
    // volcarCampos. Storing goes on only if a number now exists, so a failed generation stops it.
    bGenerarNumeroClick();
    if (!volcarCampos())
        return false;
    return !registro().texto(u"numero").trimmed().isEmpty();
}

// The customer shown in the header is passed to the line view through navegacion. A non-numeric or
// empty code becomes 0.
void TformGFactura::antesDeAbrirLinea()
{
    const std::optional<double> cliente = analizarNumero(mostrado(u"codigocliente"_s).toString());
    navegacion().codigoTerceroLinea = cliente ? static_cast<qint64>(*cliente) : 0;
}

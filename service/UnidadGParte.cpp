/*
 * Builds the work-order edit window from a header definition that is built once, plus a document
 * definition with two tabs of lines, tasks and material, whose grids are edited in place.
 * "Aplicar" validates the header, and an empty number is then drawn from the "partetrabajo"
 * counter. The flag numeroSorteado_ records that draw so that a refused validation or save can
 * blank the number again. Printing saves the header and lines first, unnumbered, and then lays out
 * the report from the database. The flag recalcular_ decides whether leaving the exit time
 * recomputes the total hours, and typing in the time or hour fields sets or clears it.
 */
#include "UnidadGParte.h"

#include "Configuracion.h"
#include "EdicionLineas.h"
#include "EditorCampo.h"
#include "ListasServicio.h"
#include "MaquetadorInforme.h"
#include "Mensajes.h"
#include "Numeracion.h"
#include "PanelLineas.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "ReglasParte.h"
#include "RejillaDatos.h"
#include "UnidadModuloDatos.h"
#include "VentanaOcupada.h"
#include "VistaPreviaInforme.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

using Editor = TformGBase::Editor;

// The six technician column names, in order. campoTecnico, the initial values and
// comprobarCabecera all index or walk this same array, so its order sets which configuration
// default goes to which column.
constexpr const char *tecnicos[]
        = {"tecnico1", "tecnico2", "tecnico3", "tecnico4", "tecnico5", "tecnico6"};

// Takes i from 0 to 5 only, because all three arrays hold six entries. Each technician field spans
// its row on the "Datos" tab and gets its own suffix, "t1" to "t6".
TformGSimple::CampoVista campoTecnico(int i)
{
    static const char *const etiquetas[]
            = {"Técnico 1", "Técnico 2", "Técnico 3", "Técnico 4", "Técnico 5", "Técnico 6"};
    static const char *const sufijos[] = {"t1", "t2", "t3", "t4", "t5", "t6"};
    return {.columna = tecnicos[i],
            .etiqueta = etiquetas[i],
            .pestana = "Datos",
            .abarca = true,
            .ayuda = "Muestra la lista para seleccionar",
            .sufijo = sufijos[i]};
}

// The function-local static is built once, on the first call, and every later window gets a
// reference to that same definition.
const TformGSimple::Definicion &cabecera()
{
    static const TformGSimple::Definicion d = [] {
        TformGSimple::Definicion c {
                // Replaced at opening by the titles with the configured name.
                .titulos = {"Añadir Parte de trabajo...", "Modificación de Parte de trabajo...",
                            "Visualización de Parte de trabajo"},
                .primerCampo = "numero",
                .campoFallo = "fecha",
                .campos = {{.columna = "numero",
                            .etiqueta = "Nº",
                            .editor = Editor::Entero,
                            .pestana = "Datos"},
                           {.columna = "fecha",
                            .etiqueta = "Fecha",
                            .editor = Editor::Fecha,
                            .pestana = "Datos",
                            .derecha = true},
                           {.columna = "codigo", .pestana = "Datos"},
                           {.columna = "desplazamiento",
                            .etiqueta = "Desplazamiento",
                            .editor = Editor::Casilla,
                            .pestana = "Datos",
                            .ayuda = "Importe cero en la factura",
                            .zoomDesactivado = true},
                           {.columna = "descontado",
                            .etiqueta = "Descontado (importe cero en factura)",
                            .editor = Editor::Casilla,
                            .pestana = "Datos",
                            .derecha = true,
                            .ayuda = "Importe cero en la factura",
                            .zoomDesactivado = true},
                           {.columna = "facturado",
                            .etiqueta = "Facturado en",
                            .editor = Editor::Casilla,
                            .pestana = "Datos",
                            .zoomDesactivado = true},
                           {.columna = "numfactura",
                            .etiqueta = "Nº factura",
                            .pestana = "Datos",
                            .derecha = true},
                           {.columna = "horaentrada",
                            .etiqueta = "Hora entrada",
                            .editor = Editor::Hora,
                            .pestana = "Datos"},
                           {.columna = "horasalida",
                            .etiqueta = "Hora salida",
                            .editor = Editor::Hora,
                            .pestana = "Datos",
                            .derecha = true,
                            .alSalir = regla<&TformGParte::txtHoraSalidaExit>()},
                           {.columna = "totalhoras",
                            .etiqueta = "Total horas",
                            .pestana = "Datos",
                            .formato = ",0.0"},
                           {.columna = "horasextra",
                            .etiqueta = "Horas extra",
                            .pestana = "Datos",
                            .derecha = true},
                           {.columna = "ubicacion",
                            .etiqueta = "Ubicación",
                            .pestana = "Datos",
                            .abarca = true},
                           {.columna = "codigocliente",
                            .etiqueta = "Cliente",
                            .pestana = "Datos",
                            .abarca = true,
                            .ayuda = "Muestra la lista para seleccionar",
                            .sufijo = "Seleccionar"}}};
        // Appends the six technician fields right after the customer field, so the form shows them
        // in that position, before the customer's requests.
        for (int i = 0; i < 6; ++i)
            c.campos.push_back(campoTecnico(i));
        c.campos.push_back({.columna = "peticionescliente",
                            .etiqueta = "Pet. cliente",
                            .editor = Editor::Multilinea,
                            .pestana = "Datos",
                            .abarca = true,
                            .lineas = 3});
        // Leaving the observation field hands focus to the validate button only while that button
        // is visible.
        c.campos.push_back({.columna = "observacion",
                            .etiqueta = "Observación",
                            .pestana = "Datos",
                            .abarca = true,
                            .alSalir = [](TformGBase &vista) {
                                // While the work order is being created, on to "Aplicar".
                                auto &parte = static_cast<TformGParte &>(vista);
                                if (parte.botonAplicar()->isVisible())
                                    parte.botonAplicar()->setFocus();
                            }});
        // Runs for a new record: the date is today at midnight, and each of the three flags starts
        // as "N".
        c.valoresIniciales = [](Registro &r) {
            const DatosConfiguracion &cfg = datosConfiguracion();
            r.asignar(u"fecha", QDateTime(QDate::currentDate(), QTime(0, 0)));
            for (const auto columna : {u"facturado", u"descontado", u"desplazamiento"})
                r.asignar(columna, u"N"_s);
            // Filled in the same order as tecnicos, so cfg.tecnico1 goes to "tecnico1", and so on
            // through the sixth.
            const qint64 porDefecto[] = {cfg.tecnico1, cfg.tecnico2, cfg.tecnico3,
                                         cfg.tecnico4, cfg.tecnico5, cfg.tecnico6};
            for (int i = 0; i < 6; ++i)
                r.asignar(QString::fromLatin1(tecnicos[i]), porDefecto[i]);
        };
        c.moduloDocumentos = "Partes de trabajo (Albaranes)";
        c.aceptaFicheros = true;
        return c;
    }();
    return d;
}

// Both line tables hang off the header through "codigopartetrabajo", move no stock and keep no
// totals in the header.
DefinicionLineas servicioLineas(const QString &tabla)
{
    return {.tablaLineas = tabla,
            .columnaPadre = u"codigopartetrabajo"_s,
            .tablaCabecera = u"partetrabajo"_s,
            .stock = SentidoStock::Ninguno,
            .totalesEnCabecera = false};
}

} // namespace

// The header's customer must exist, and the date is not checked. Lines live only in the two tabs,
// each loaded by the record's code and ordered by line code, and each tab is edited directly in
// its grid with its own dataset and lookup buttons. Only new records are validated, and validating
// does not accept the window.
DefinicionDocumento TformGParte::definicionDocumento()
{
    using Tipo = SumarioLista::Tipo;
    return {
            .nombre = nombreParte(),
            .columnaTercero = u"codigocliente"_s,
            .mensajeTercero = u"El cliente seleccionado no existe."_s,
            // A work order's date is not checked.
            .columnaFecha = QString(),
            .campoValidar = u"observacion"_s,
            .lineas = {},
            .servicio = servicioLineas(u"partetrabajodetalle"_s),
            // No line window: the lines are typed in their grids.
            .vistaLinea = {},
            .totales = false,
            .lineasEnPestanas
            = {{u"Tareas realizadas"_s,
                {.sql = u"SELECT * FROM partetrabajodetalle WHERE codigopartetrabajo = :pCodigo "
                        "ORDER BY codigo"_s,
                 .tablaEsquema = u"partetrabajodetalle"_s,
                 .claveGrid = u"Parte Tarea\\Grid"_s,
                 .columnas = {{u"codigoequipo"_s},
                              {u"codigotarea"_s},
                              {u"descripcion"_s, {}, 330},
                              {u"horas"_s}},
                 .nombreExportacion = nombreParte(),
                 .sumario = {{u"codigoequipo"_s, Tipo::Filas, u",0"_s}, {u"horas"_s}},
                 .enLinea
                 = DefinicionEdicionLineas {.dataset = &md().tParteDetalle,
                                            .servicio = servicioLineas(u"partetrabajodetalle"_s),
                                            .botones
                                            = {{u"codigotarea"_s, EntidadSeleccion::Accion}}}}},
               {u"Material empleado"_s,
                {.sql = u"SELECT * FROM partetrabajomaterial WHERE codigopartetrabajo = :pCodigo "
                        "ORDER BY codigo"_s,
                 .tablaEsquema = u"partetrabajomaterial"_s,
                 .claveGrid = u"Parte Material\\Grid"_s,
                 .columnas = {{u"codigomaterial"_s},
                              {u"numalbaran"_s},
                              {u"observacion"_s, {}, 250},
                              {u"codigoproveedor"_s},
                              {u"unidades"_s},
                              {u"precio"_s},
                              {u"importe"_s}},
                 .nombreExportacion = nombreParte(),
                 .sumario = {{u"importe"_s}},
                 .enLinea
                 = DefinicionEdicionLineas {.dataset = &md().tParteMaterial,
                                            .servicio = servicioLineas(u"partetrabajomaterial"_s),
                                            .botones
                                            = {{u"codigomaterial"_s, EntidadSeleccion::Articulo},
                                               {u"codigoproveedor"_s, EntidadSeleccion::Proveedor,
                                                false}}}}}},
            .validarSoloNuevo = true,
            .aceptarTrasValidar = false,
            .campoFallo = u"fecha"_s,
    };
}

TformGParte::TformGParte(QWidget *parent)
    : TformGDocumento(md().tParte, cabecera(), definicionDocumento(), parent)
{
    // The three titles are rebuilt around the configured document name, so a name such as
    // "Albarán" gives "Añadir Albarán...".
    const QString nombre = nombreParte();
    establecerTitulos(u"Añadir "_s + nombre + u"..."_s, u"Modificación de "_s + nombre + u"..."_s,
                      u"Visualización de "_s + nombre);
    botonValidar()->setText(u"Aplicar"_s);
    // Drops this window's existing handlers on the validate button, so a click runs only
    // bAplicarClick. Its result is thrown away here.
    disconnect(botonValidar(), &QPushButton::clicked, this, nullptr);
    connect(botonValidar(), &QPushButton::clicked, this, [this] { (void)bAplicarClick(); });

    // Caps the typed number at eight characters. This applies only when the editor is a line edit.
    if (Campo *n = campo(u"numero"_s)) {
        if (auto *linea = qobject_cast<QLineEdit *>(n->editor))
            linea->setMaxLength(8);
    }

    // The invoice number: read-only until double-clicked, with the invoice's button.
    if (Campo *f = campo(u"numfactura"_s)) {
        // The field starts read-only. The event filter catches its double-click, and typing in it
        // clears the hours marker just as the hours fields do.
        if (auto *linea = qobject_cast<QLineEdit *>(f->editor)) {
            linea->setReadOnly(true);
            linea->installEventFilter(this);
            connect(linea, &QLineEdit::textEdited, this, &TformGParte::txtHorasChange);
        }
    }
    // The invoice button goes into the invoice number's row only if that row exists.
    bFactura = new QToolButton(this);
    bFactura->setObjectName(u"bFactura"_s);
    bFactura->setText(u"..."_s);
    bFactura->setToolTip(u"Muestra la factura del parte actual"_s);
    connect(bFactura, &QToolButton::clicked, this, &TformGParte::bFacturaClick);
    if (QHBoxLayout *fila = filaCampo(u"numfactura"_s))
        fila->addWidget(bFactura);

    // Each print button is one table row: object name, one-letter caption, tooltip and the member
    // it runs.
    struct BotonImpresion
    {
        const char16_t *nombre;
        const char16_t *texto;
        const char16_t *ayuda;
        void (TformGParte::*hacer)();
    };
    const BotonImpresion botones[] = {
            {u"bVistaPrevia", u"P", u"Muestra una vista previa del parte a imprimir",
             &TformGParte::bVistaPreviaClick},
            {u"bImprimir", u"P",
             u"Imprime el parte actual directamente en la impresora por defecto",
             &TformGParte::bImprimirClick},
            {u"bVistaPreviaAlbaran", u"A", u"Muestra una vista previa del albarán a imprimir",
             &TformGParte::bVistaPreviaAlbaranClick},
            {u"bImprimirAlbaran", u"A",
             u"Imprime el albarán actual directamente en la impresora por defecto",
             &TformGParte::bImprimirAlbaranClick},
    };
    // With autoDefault off, Return in a field does not press a print button. The width cap of the
    // "PP" advance plus 24 pixels keeps each button narrow.
    for (const BotonImpresion &d : botones) {
        auto *b = new QPushButton(QString::fromUtf16(d.texto), this);
        b->setObjectName(QString::fromUtf16(d.nombre));
        b->setToolTip(QString::fromUtf16(d.ayuda));
        b->setAutoDefault(false);
        b->setMaximumWidth(b->fontMetrics().horizontalAdvance(u"PP"_s) + 24);
        barraImpresion()->addWidget(b);
        connect(b, &QPushButton::clicked, this, d.hacer);
    }

    // Placed top-aligned because the requests field spans three lines.
    bIncidencia = new QToolButton(this);
    bIncidencia->setObjectName(u"bIncidencia"_s);
    bIncidencia->setText(u"..."_s);
    bIncidencia->setToolTip(u"Añade una incidencia a partir de la petición del cliente"_s);
    connect(bIncidencia, &QToolButton::clicked, this, &TformGParte::bIncidenciaClick);
    if (QHBoxLayout *fila = filaCampo(u"peticionescliente"_s))
        fila->addWidget(bIncidencia, 0, Qt::AlignTop);

    // The hours' marker: set by the times, cleared by the hours typed by hand.
    const auto alEditar = [this](const QString &columna, void (TformGParte::*hacer)()) {
        if (Campo *c = campo(columna)) {
            if (auto *linea = qobject_cast<QLineEdit *>(c->editor))
                connect(linea, &QLineEdit::textEdited, this, hacer);
        }
    };
    alEditar(u"horaentrada"_s, &TformGParte::txtHoraEntradaChange);
    alEditar(u"horasalida"_s, &TformGParte::txtHoraSalidaChange);
    alEditar(u"totalhoras"_s, &TformGParte::txtHorasChange);
    alEditar(u"horasextra"_s, &TformGParte::txtHorasChange);

    // Each grid's column change runs that grid's auto-completion, but only when the panel has
    // in-place editing.
    if (EdicionLineas *e = tablaTarea()->edicion())
        connect(e, &EdicionLineas::columnaCambiada, this, &TformGParte::TablaTareaChangeColumn);
    if (EdicionLineas *e = tablaMaterial()->edicion())
        connect(e, &EdicionLineas::columnaCambiada, this, &TformGParte::tablaMaterialChangeColumn);
}

// The panel at position 0 is the tasks grid and the one at 1 is the material grid, taken by index
// with at().
PanelLineas *TformGParte::tablaTarea() const
{
    return panelesEnPestanas().at(0);
}

PanelLineas *TformGParte::tablaMaterial() const
{
    return panelesEnPestanas().at(1);
}

// Both flags belong to a single record, so they are cleared for each record shown. The view goes
// back to the first tab, and the incident button is re-evaluated.
void TformGParte::registroMostrado()
{
    TformGDocumento::registroMostrado();
    recalcular_ = false;
    numeroSorteado_ = false;
    if (pestanas())
        pestanas()->setCurrentIndex(0);
    actualizarIncidencia();
}

// Enabled only outside Zoom, when an incident edit view is available and none is open beneath this
// window.
void TformGParte::actualizarIncidencia()
{
    // Never a second incident window over one already open beneath this one.
    bIncidencia->setEnabled(modo() != Modo::Zoom && hayVistaEdicion(u"TformGIncidencia"_s)
                            && !hayVistaAbierta(u"TformGIncidencia", this));
}

// Checks the six technician columns in order through exigirNombre and stops at the first one that
// fails.
bool TformGParte::comprobarCabecera()
{
    for (const char *t : tecnicos) {
        if (!exigirNombre(QString::fromLatin1(t), u"El técnico seleccionado no existe."_s))
            return false;
    }
    return true;
}

// The customer is checked first. The && short-circuits, so the technicians are checked only once
// the customer passes.
bool TformGParte::comprobarDatos()
{
    return exigirNombre(u"codigocliente"_s, u"El cliente seleccionado no existe."_s)
            && comprobarCabecera();
}

bool TformGParte::validar()
{
    return comprobarDatos();
}

// A number that is already there is kept. When it is empty, the next counter value goes into both
// the record and its field, and the draw is flagged for olvidarNumeroSorteado.
bool TformGParte::prepararCabecera()
{
    if (!numeroParteVacio(registro().valor(u"numero"))) {
        // 0 is no number: stored empty, not as a second 0.
        return true;
    }
    const qint64 numero = obtenerContador(u"partetrabajo"_s);
    registro().asignar(u"numero", numero);
    ponerEnCampo(u"numero"_s, numero);
    numeroSorteado_ = true;
    return true;
}

// Does nothing unless this attempt drew the number. The record is written only while it is being
// edited or inserted, but the field is always blanked.
void TformGParte::olvidarNumeroSorteado()
{
    if (!numeroSorteado_)
        return;
    numeroSorteado_ = false;
    // The next try draws afresh: the refused number stays consumed.
    if (registro().estado() != Registro::Estado::Navegar)
        registro().asignar(u"numero", QVariant());
    ponerEnCampo(u"numero"_s, QVariant());
}

// The flag is cleared first, so only a draw made during this validation counts. A stored row
// without a number is put into edit mode so that validation can number it.
bool TformGParte::bAplicarClick()
{
    numeroSorteado_ = false;
    // Stored unnumbered by a print before "Aplicar": it gets its number now.
    if (registro().hayFila() && registro().estado() == Registro::Estado::Navegar
        && numeroParteVacio(registro().valor(u"numero")))
        (void)registro().edit();
    if (validarCabecera())
        return true;
    // Validation was refused, so a number drawn just now is blanked again.
    olvidarNumeroSorteado();
    return false;
}

// After a successful validation, the tasks tab comes to the front and its grid gets the focus,
// ready for lines.
void TformGParte::trasValidar()
{
    numeroSorteado_ = false;
    if (pestanas())
        pestanas()->setCurrentWidget(tablaTarea()->parentWidget());
    tablaTarea()->rejilla()->vista()->setFocus();
}

bool TformGParte::guardarRegistro()
{
    return guardarTodo();
}

// The flag is cleared before the save and again after it succeeds. On failure it is left as the
// save set it, so guardadoRechazado can still blank a number drawn during that save.
bool TformGParte::guardarTodo(bool numerar)
{
    numeroSorteado_ = false;
    if (!guardarConLineas(numerar))
        return false;
    numeroSorteado_ = false;
    return true;
}

void TformGParte::guardadoRechazado()
{
    olvidarNumeroSorteado();
}

// Outside Zoom, the fields are written to the record and everything is saved unnumbered before the
// report is read. Any failure, no stored row or a read error stops the print and returns false.
bool TformGParte::imprimir(TipoInformeParte tipo, bool directo)
{
    const VentanaOcupada ocupada(this);
    if (modo() != Modo::Zoom && (!volcarCampos() || !guardarTodo(false)))
        return false;
    if (!registro().hayFila())
        return false;
    DatosInformeParte datos;
    if (const ErrorBD e = leerDatosInformeParte(md().bd, registro().codigo(), datos); e.hay()) {
        mensajes().error(e.texto);
        return false;
    }
    // The layout is built the same way for both ways out. directo sends it straight to printing,
    // and otherwise it opens a preview owned by this window.
    const ModeloPaginas modelo = maquetarInforme(informeParte(tipo, datos, datosConfiguracion()));
    if (directo)
        return imprimirDirecto(modelo);
    mostrarVistaPrevia(modelo, this);
    return true;
}

// A typed entry or exit time marks the total hours for recalculation.
void TformGParte::txtHoraEntradaChange()
{
    recalcular_ = true;
}

void TformGParte::txtHoraSalidaChange()
{
    recalcular_ = true;
}

// Typed total hours, extra hours or invoice number clear the mark, so leaving the exit time will
// not overwrite them.
void TformGParte::txtHorasChange()
{
    recalcular_ = false;
}

// Acts only while the mark is set. When calcularTotalHoras gives no value, both the field and the
// mark stay as they were.
void TformGParte::txtHoraSalidaExit()
{
    if (!recalcular_)
        return;
    const QTime entrada = valorCampo(u"horaentrada"_s).toTime();
    const QTime salida = valorCampo(u"horasalida"_s).toTime();
    const std::optional<double> total = calcularTotalHoras(entrada, salida);
    if (!total)
        return;
    ponerEnCampo(u"totalhoras"_s, *total);
    recalcular_ = false;
    // The total is already in its field when this notice shows. For example, entry 18:00 and exit
    // 09:00 still store the computed total and then warn.
    if (entrada >= salida)
        mensajes().informacion(
                u"La hora de entrada no debe ser igual o superior a la hora de salida."_s);
}

// Re-checks availability at the moment of the click, because an incident window may have opened
// since the record was shown.
void TformGParte::bIncidenciaClick()
{
    actualizarIncidencia();
    if (!bIncidencia->isEnabled())
        return;
    const VentanaOcupada ocupada(this);
    // The factory hands the values over and puts the navigation state back afterwards.
    (void)abrirVistaEdicion(u"TformGIncidencia"_s,
                            {ModoVista::Nuevo,
                             0,
                             {{u"codigocliente"_s, valorCampo(u"codigocliente"_s)},
                              {u"incidencia"_s, valorCampo(u"peticionescliente"_s)},
                              {u"codigotecnico"_s, valorCampo(u"tecnico1"_s)}}},
                            this);
}

// Reads codigofactura, which no field on this form shows, and treats 0 as having no invoice.
void TformGParte::bFacturaClick()
{
    const VentanaOcupada ocupada(this);
    const qint64 factura = registro().entero(u"codigofactura");
    if (factura == 0) {
        mensajes().informacion(u"El Parte actual no tiene asociada una factura."_s);
        return;
    }
    (void)abrirVistaEdicion(u"TformGFactura"_s, {ModoVista::Zoom, factura, {}}, this);
}

// Unlocks the invoice number for editing, except in Zoom. Only the constructor locks it.
void TformGParte::txtFacturaDblClick()
{
    if (modo() == Modo::Zoom)
        return;
    if (Campo *f = campo(u"numfactura"_s)) {
        if (auto *linea = qobject_cast<QLineEdit *>(f->editor))
            linea->setReadOnly(false);
    }
}

// Returns false after handling the double-click, so the editor still gets the event itself.
bool TformGParte::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::MouseButtonDblClick) {
        if (Campo *f = campo(u"numfactura"_s); f && objeto == f->editor) {
            txtFacturaDblClick();
            return false;
        }
    }
    return TformGDocumento::eventFilter(objeto, evento);
}

// A changed task column fills the current line's other columns from the database. On failure the
// database's last error is shown, and the line is repainted either way.
void TformGParte::TablaTareaChangeColumn()
{
    EdicionLineas *e = tablaTarea()->edicion();
    if (!autocompletarTarea(md().bd, e->registro()))
        mensajes().error(md().bd.ultimoError().texto);
    e->repintar();
}

// Same as the task grid, for material lines: auto-completion, an error message on failure and a
// repaint in both cases.
void TformGParte::tablaMaterialChangeColumn()
{
    EdicionLineas *e = tablaMaterial()->edicion();
    if (!autocompletarMaterial(md().bd, e->registro()))
        mensajes().error(md().bd.ultimoError().texto);
    e->repintar();
}

/*
 * Edits a document header (third party, date, amounts) together with its detail lines, on top of
 * TformGSimple. The constructor builds a validate button, an optional main lines panel whose add,
 * modify, delete and refresh signals run the line commands, further line panels in tabs or
 * side-by-side group boxes, a totals panel and a print bar. The header must be validated, which
 * stores it through guardarCabecera, before lines may change: validada_ is what habilitarLineas
 * reads to enable them. Totals are read back after each line change by mostrarTotales and written
 * field by field through ponerImporte, while calcularFormulas recomputes them from the base when a
 * typed percentage is left. Headers with panels edited in place are stored with their lines in one
 * transaction, restoring snapshots when any step fails; TformGLinea stores a single line through
 * its line service.
 */
#include "TformGDocumento.h"

#include "DatasetTabla.h"
#include "DatosSesion.h"
#include "EditorCampo.h"
#include "Formatos.h"
#include "Mensajes.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "RejillaDatos.h"
#include "TablaResultado.h"
#include "TotalesDocumento.h"
#include "TransaccionBD.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"
#include "VentanaOcupada.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The totals panel: column, caption, and whether the user types it.
struct CampoTotal
{
    const char *columna;
    const char *etiqueta;
    // True for the two percentages: they keep focus, join the tab chain and recompute the amounts
    // when left. False fields are formatted read-only amounts the code fills.
    bool tecleado;
};

// Laid out three per row by the constructor: entry i goes to row i / 3 with its label in column (i
// % 3) * 2, so "% IVA" (i = 3) lands in row 1, columns 0 and 1.
constexpr CampoTotal camposTotales[] = {
        {"porcentajedescuento", "% Dto.", true},    {"importedescuento", "Imp. Dto.", false},
        {"baseimponible", "Base imponible", false}, {"porcentajeiva", "% IVA", true},
        {"importeiva", "Importe IVA", false},       {"importetotal", "Importe total", false},
};

} // namespace

TformGDocumento::TformGDocumento(const DatasetTabla &dataset,
                                 const TformGSimple::Definicion &cabecera,
                                 DefinicionDocumento documento, QWidget *parent)
    : TformGSimple(dataset, cabecera, parent)
    , documento_(std::move(documento))
    , servicio_(md().bd, documento_.servicio)
{
    // The record on the lines dataset is used only to locate the current line before modifying or
    // deleting it; without a lines dataset it stays empty, and both commands report the line as
    // not found.
    if (documento_.datasetLineas)
        linea_ = documento_.datasetLineas->crearRegistro();

    bValidar = new QPushButton(QStringLiteral("Validar"), this);
    bValidar->setObjectName(u"bValidar"_s);
    bValidar->setToolTip(u"Valida las modiciaciones"_s);
    bValidar->setAutoDefault(false);
    // The button sits at the end of the row of the named field when the window has that row, else
    // right-aligned below the contents.
    if (QHBoxLayout *fila = filaCampo(documento_.campoValidar))
        fila->addWidget(bValidar);
    else
        contenido()->addWidget(bValidar, 0, Qt::AlignRight);
    // The result is dropped: the button only runs the validation, whose messages and enabling
    // speak for it.
    connect(bValidar, &QPushButton::clicked, this, [this] { (void)validarCabecera(); });

    // The main panel exists only when a line edit view is named, since its four commands open or
    // change lines through that view.
    if (!documento_.vistaLinea.isEmpty()) {
        panel_ = new PanelLineas(documento_.lineas, md().bd, this);
        panel_->setObjectName(u"panelLineas"_s);
        panel_->setMinimumSize(720, 220);
        contenido()->addWidget(panel_, 1);
        connect(panel_, &PanelLineas::anadir, this, &TformGDocumento::anadirLinea);
        connect(panel_, &PanelLineas::modificar, this, &TformGDocumento::modificarLinea);
        connect(panel_, &PanelLineas::eliminar, this, &TformGDocumento::eliminarLinea);
        connect(panel_, &PanelLineas::refrescar, this, &TformGDocumento::refrescarLineas);
    }
    QHBoxLayout *grupos = nullptr;
    // With lineasEnGrupos every extra panel shares one horizontal layout inside its own group box;
    // otherwise each gets a page, as a tab when the window has tabs or stacked into the contents.
    if (documento_.lineasEnGrupos) {
        grupos = new QHBoxLayout;
        contenido()->addLayout(grupos, 1);
    }
    for (const LineasEnPestana &l : documento_.lineasEnPestanas) {
        if (grupos) {
            auto *grupo = new QGroupBox(l.pestana, this);
            // Numbered from 1 by the panels added so far: the second panel gets "grupoLineas2" and
            // "panelLineas2".
            grupo->setObjectName(u"grupoLineas"_s + QString::number(paneles_.size() + 1));
            auto *capas = new QVBoxLayout(grupo);
            auto *panel = new PanelLineas(l.lineas, md().bd, grupo);
            panel->setObjectName(u"panelLineas"_s + QString::number(paneles_.size() + 1));
            panel->setMinimumSize(520, 220);
            capas->addWidget(panel);
            grupos->addWidget(grupo, 1);
            paneles_.push_back(panel);
            continue;
        }
        auto *pagina = new QWidget(this);
        pagina->setObjectName(u"pagina_"_s + l.lineas.tablaEsquema);
        auto *capas = new QVBoxLayout(pagina);
        auto *panel = new PanelLineas(l.lineas, md().bd, pagina);
        panel->setObjectName(u"panel_"_s + l.lineas.tablaEsquema);
        panel->setMinimumSize(720, 220);
        capas->addWidget(panel);
        if (pestanas())
            pestanas()->addTab(pagina, l.pestana);
        else
            contenido()->addWidget(pagina, 1);
        paneles_.push_back(panel);
    }

    std::vector<QWidget *> orden;
    // Typed percentages are collected in orden, in table order (% Dto. then % IVA), for the tab
    // chain built at the end.
    if (documento_.totales) {
        auto *grupo = new QGroupBox(this);
        grupo->setObjectName(u"pnlTotales"_s);
        auto *rejilla = new QGridLayout(grupo);
        int i = 0;
        for (const CampoTotal &t : camposTotales) {
            Campo &c = crearCampo(QString::fromUtf8(t.columna), Editor::Numero);
            c.etiqueta = QString::fromUtf8(t.etiqueta);
            c.editor->setMinimumWidth(anchoCaracteres(c.editor, 12));
            if (t.tecleado) {
                // Leaving a percentage recomputes IVA, discount and total from the stored base,
                // without rereading the lines.
                c.alSalir = [this] {
                    calcularFormulas();
                };
                orden.push_back(c.editor);
            } else {
                c.control->establecerFormato(u",0.00 €;-,0.00 €"_s);
                c.control->soloLectura();
                // Computed amounts stay enabled but out of the focus chain and, when the editor is
                // a line edit, read-only, so they cannot be typed into.
                c.editor->setEnabled(true);
                c.editor->setFocusPolicy(Qt::NoFocus);
                if (auto *linea = qobject_cast<QLineEdit *>(c.editor))
                    linea->setReadOnly(true);
            }
            auto *etiqueta = new QLabel(c.etiqueta, grupo);
            etiqueta->setBuddy(c.editor);
            const int fila = i / 3;
            const int col = (i % 3) * 2;
            rejilla->addWidget(etiqueta, fila, col, Qt::AlignRight);
            rejilla->addWidget(c.editor, fila, col + 1);
            ++i;
        }
        contenido()->addWidget(grupo);
    }

    // The print bar always goes first in the button row; the printer caption and label are added
    // only when the document names a printer.
    barraImpresion_ = new QHBoxLayout;
    filaBotones()->insertLayout(0, barraImpresion_);
    if (documento_.impresora) {
        barraImpresion_->addWidget(new QLabel(u"Impresora por defecto:"_s, this));
        lblImpresora = new QLabel(this);
        lblImpresora->setObjectName(u"lblImpresora"_s);
        barraImpresion_->addWidget(lblImpresora);
        barraImpresion_->addSpacing(12);
    }
    // The paid handler is connected only when that field's editor is a check box.
    if (!documento_.casillaPagada.isEmpty()) {
        if (auto *pagada = qobject_cast<QCheckBox *>(campo(documento_.casillaPagada)->editor))
            connect(pagada, &QCheckBox::clicked, this, &TformGDocumento::chkPagadaClick);
    }

    // After the header: the lines, the two percentages, then the buttons.
    std::vector<QWidget *> cadena;
    if (panel_)
        cadena.push_back(panel_->rejilla());
    cadena.insert(cadena.end(), orden.begin(), orden.end());
    cadena.push_back(botonAceptar());
    cadena.push_back(botonCancelar());
    // Each widget is chained to the next: with a main panel the five entries (grid, % Dto., % IVA,
    // Aceptar, Cancelar) give four links.
    for (size_t i = 1; i < cadena.size(); ++i)
        setTabOrder(cadena[i - 1], cadena[i]);
}

TformGDocumento::~TformGDocumento() = default;

// A null or invalid value gives no number, so an empty percentage reaches the totals as absent
// rather than as 0.
std::optional<double> TformGDocumento::numeroDe(const QString &columna)
{
    const QVariant v = valorCampo(columna);
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return v.toDouble();
}

// Children recompute their hints before the layout is activated, so its minimum size reflects
// them; the window then only grows to its size hint, never shrinks.
void TformGDocumento::ajustarVentana()
{
    for (QWidget *w : findChildren<QWidget *>())
        w->updateGeometry();
    layout()->activate();
    setMinimumSize(layout()->minimumSize());
    resize(size().expandedTo(sizeHint()));
}

void TformGDocumento::registroMostrado()
{
    const bool zoom = modo() == Modo::Zoom;
    // Hidden in Zoom, and when validation is for new documents only, also for any mode but Nuevo.
    bValidar->setVisible(documento_.botonValidar && !zoom
                         && (!documento_.validarSoloNuevo || modo() == Modo::Nuevo));
    if (Campo *t = campo(documento_.columnaTercero); t && t->nombre)
        t->nombre->setEnabled(!zoom);
    // A new document starts with empty panels, the main one fully disabled, and Aceptar possibly
    // held back until the header is validated.
    if (modo() == Modo::Nuevo) {
        if (panel_) {
            panel_->vaciar();
            panel_->habilitar(false, false, false, false);
        }
        for (PanelLineas *p : paneles_)
            p->vaciar();
        habilitarLineas();
        if (documento_.aceptarTrasValidar)
            botonAceptar()->setEnabled(false);
        // A default third party shows as if it had been typed.
        if (!mostrado(documento_.columnaTercero).toString().trimmed().isEmpty())
            txtTerceroExit();
        // Set here and consumed by showEvent, so automatic creation waits until the window is on
        // screen.
        automaticaPendiente_ = documento_.creacionAutomatica && documento_.terceroDefecto != 0;
        return;
    }
    // An existing record shown outside Zoom counts as validated, so its lines may change at once;
    // in Zoom lines can only be looked at.
    validada_ = !zoom;
    calcularTotales();
    cargarLineasEnPestanas();
    habilitarLineas();
}

void TformGDocumento::valoresIniciales()
{
    TformGSimple::valoresIniciales();
    Registro &r = registro();
    if (documento_.terceroDefecto != 0)
        r.asignar(documento_.columnaTercero, documento_.terceroDefecto);
    // A header stored before it has lines holds a total of 0, not none.
    if (documento_.totales) {
        // The four computed amounts start at 0.0 so a header stored before any line holds zero
        // totals, not nulls.
        for (const auto c : {u"baseimponible", u"importeiva", u"importedescuento", u"importetotal"})
            r.asignar(c, 0.0);
    }
}

QVariant TformGDocumento::mostrado(const QString &columna)
{
    Campo *c = campo(columna);
    return c ? c->control->mostrado() : QVariant();
}

// Refreshes the third party's name, then, outside Zoom and when the document takes third-party
// data, fills an empty invoice footer from the third party and an empty due date from the payment
// terms.
void TformGDocumento::txtTerceroExit()
{
    Campo *tercero = campo(documento_.columnaTercero);
    if (!tercero)
        return;
    (void)refrescarNombre(*tercero);
    if (modo() == Modo::Zoom || !documento_.datosTercero)
        return;
    const std::optional<double> codigo
            = analizarNumero(mostrado(documento_.columnaTercero).toString());
    // The typed code must parse to a positive number; it is truncated to an integer, so "12" looks
    // up third party 12.
    if (!codigo || *codigo <= 0)
        return;
    const auto t = static_cast<qint64>(*codigo);
    if (mostrado(u"piefactura"_s).toString().isEmpty()) {
        const ResultadoBD<QString> pie = obtenerCampo(t, u"tercero"_s, u"piefactura"_s);
        if (!pie.valor.isEmpty())
            ponerEnCampo(u"piefactura"_s, pie.valor);
    }
    const ResultadoBD<qint64> dias = obtenerDiasFormaPago(t);
    const QVariant fecha = mostrado(u"fecha"_s);
    const QVariant vencimiento = mostrado(u"fechavencimiento"_s);
    // The due date is the document date plus the payment days, e.g. a date plus 30; zero days, a
    // typed due date or no date leave it alone.
    if (dias.valor > 0 && vencimiento.isNull() && !fecha.isNull())
        ponerEnCampo(u"fechavencimiento"_s, fecha.toDateTime().addDays(dias.valor));
}

// Only ticking it outside Zoom copies the header total into the amount collected, and only when
// that amount is empty, unparsable or 0, so a typed amount stays.
void TformGDocumento::chkPagadaClick(bool marcada)
{
    if (!marcada || modo() == Modo::Zoom)
        return;
    const std::optional<double> pagado = analizarNumero(mostrado(u"importecobrado"_s).toString());
    if (pagado && *pagado != 0)
        return;
    ponerEnCampo(u"importecobrado"_s, registro().real(u"importetotal"));
}

void TformGDocumento::showEvent(QShowEvent *evento)
{
    TformGSimple::showEvent(evento);
    if (automaticaPendiente_) {
        // Cleared before scheduling so a second show does not create twice; the zero-delay timer
        // runs the creation from the event loop after the show completes.
        automaticaPendiente_ = false;
        QTimer::singleShot(0, this, &TformGDocumento::crearAutomaticamente);
    }
}

void TformGDocumento::crearAutomaticamente()
{
    automaticaPendiente_ = false;
    // Checked again because the mode or validation may have changed before the timer fired.
    if (modo() != Modo::Nuevo || validada_)
        return;
    const VentanaOcupada ocupada(this);
    // A line only goes to a header that was stored.
    if (validarCabecera())
        anadirLinea();
}

// A missing number, when the document requires one, cancels the edit and blocks the save; an
// unchanged stored header with in-place panels still stores their pending rows.
bool TformGDocumento::antesDeGuardar()
{
    if (!documento_.mensajeSinNumero.isEmpty() && registro().texto(u"numero").trimmed().isEmpty()) {
        mensajes().error(documento_.mensajeSinNumero);
        BCancelarClick();
        return false;
    }
    // A stored header with nothing changed: "&Aceptar" still stores the pending rows.
    if (registro().estado() == Registro::Estado::Navegar && !paneles_.empty())
        return guardarConLineas();
    return true;
}

// Windows without in-place panels use the plain save; the others store header and lines together.
bool TformGDocumento::guardarRegistro()
{
    return paneles_.empty() ? TformGSimple::guardarRegistro() : guardarConLineas();
}

// Every in-place edit must commit its open cell before anything is written; one refusal aborts
// with nothing stored.
bool TformGDocumento::guardarConLineas(bool preparar)
{
    std::vector<EdicionLineas *> ediciones;
    for (PanelLineas *p : paneles_) {
        if (EdicionLineas *e = p->edicion()) {
            if (!e->confirmarCelda())
                return false;
            ediciones.push_back(e);
        }
    }
    const bool cabecera = registro().estado() != Registro::Estado::Navegar;
    // A number drawn from a counter stays outside: a draw inside would keep its row locked.
    if (cabecera && preparar && !prepararCabecera())
        return false;
    // Snapshots of the header and of every line set are taken before the transaction so a failure
    // can put all of them back.
    const Registro::Copia antesCabecera = registro().copia();
    std::vector<Registro::Copia> antesLineas;
    for (EdicionLineas *e : ediciones)
        antesLineas.push_back(e->registro().copia());
    TransaccionBD transaccion(md().bd);
    bool guardado = transaccion.abierta();
    if (!guardado)
        mensajes().error(transaccion.error().texto);
    // The && chain stops at the first failure, so no later line set is written and the header is
    // not posted; an unchanged header is not posted at all.
    for (EdicionLineas *e : ediciones)
        guardado = guardado && e->guardarEnTransaccion();
    guardado = guardado && (!cabecera || registro().post());
    if (guardado && !transaccion.confirmar()) {
        mensajes().error(transaccion.error().texto);
        guardado = false;
    }
    if (guardado)
        return true;
    // On any failure the transaction is rolled back, every snapshot restored, the base told of the
    // rejection and focus moved to the failure field, else the date, else the third party.
    transaccion.deshacer();
    registro().restaurar(antesCabecera);
    for (size_t i = 0; i < ediciones.size(); ++i)
        ediciones[i]->restaurar(std::move(antesLineas[i]));
    guardadoRechazado();
    const QString foco = !documento_.campoFallo.isEmpty() ? documento_.campoFallo
            : !documento_.columnaFecha.isEmpty()          ? documento_.columnaFecha
                                                          : documento_.columnaTercero;
    if (Campo *f = campo(foco))
        enfocar(f->editor);
    return false;
}

void TformGDocumento::marcarImprimida()
{
    // A user who may only look prints what he sees; the mark is a change he may not make.
    if (!registro().hayFila() || !tienePermisoModificar(documento_.ventana, false))
        return;
    // The mark alone: whatever else the window holds is stored, or not, by the user.
    if (!md().bd.ejecutar(u"UPDATE "_s + documento_.servicio.tablaCabecera
                                  + u" SET imprimida = 'S' WHERE codigo = :pCodigo"_s,
                          {{u"pCodigo"_s, registro().codigo()}})) {
        mensajes().error(md().bd.ultimoError().texto);
        return;
    }
    // Recorded as the stored value and shown, with the field's remembered shown value refreshed so
    // the field matches the record.
    registro().tomarGuardado(u"imprimida"_s, u"S"_s);
    if (Campo *c = campo(u"imprimida"_s)) {
        c->control->poner(u"S"_s);
        c->mostrado = c->control->mostrado();
    }
}

void TformGDocumento::habilitarLineas()
{
    const bool zoom = modo() == Modo::Zoom;
    // Validated outside Zoom: lines may be added, modified and deleted; in Zoom only the fourth
    // permission and the pages stay on; not yet validated outside Zoom: all off.
    const bool cambiar = validada_ && !zoom;
    if (panel_)
        panel_->habilitar(cambiar, cambiar, cambiar, validada_ || zoom);
    for (PanelLineas *p : paneles_) {
        if (documento_.lineasEnGrupos)
            p->parentWidget()->setEnabled(validada_ || zoom);
        else if (pestanas()) {
            if (const int i = pestanas()->indexOf(p->parentWidget()); i >= 0)
                pestanas()->setTabEnabled(i, validada_ || zoom);
        }
        if (EdicionLineas *e = p->edicion())
            e->establecerSoloLectura(!cambiar);
    }
}

// Loads every extra panel with the lines of the current header, or empties it when there is no row
// yet.
void TformGDocumento::cargarLineasEnPestanas()
{
    if (paneles_.empty())
        return;
    const VentanaOcupada ocupada(this);
    for (PanelLineas *p : paneles_) {
        if (registro().hayFila())
            (void)p->cargar(registro().codigo());
        else
            p->vaciar();
    }
}

bool TformGDocumento::comprobarTercero()
{
    return exigirNombre(documento_.columnaTercero, documento_.mensajeTercero);
}

// A window without a date field never reports an empty date; a value that is only spaces counts as
// empty.
bool TformGDocumento::fechaVacia()
{
    Campo *f = campo(documento_.columnaFecha);
    if (!f)
        return false;
    const QVariant v = f->control->mostrado();
    return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty();
}

// Checks run only for a header being edited or inserted; an unchanged stored one passes.
bool TformGDocumento::validar()
{
    if (registro().estado() == Registro::Estado::Navegar)
        return true;
    if (!comprobarTercero())
        return false;
    if (fechaVacia()) {
        mensajes().aviso(u"El campo Fecha debe tener un valor."_s);
        enfocar(campo(documento_.columnaFecha)->editor);
        return false;
    }
    return true;
}

// Validation checks third party, date and the subclass's own rules, stores the header, then opens
// the lines and enables Aceptar.
bool TformGDocumento::validarCabecera()
{
    if (modo() == Modo::Zoom)
        return false;
    const VentanaOcupada ocupada(this);
    if (!comprobarTercero())
        return false;
    if (fechaVacia()) {
        mensajes().informacion(u"Debe introducir la fecha de la "_s + documento_.nombre);
        enfocar(campo(documento_.columnaFecha)->editor);
        return false;
    }
    if (!comprobarCabecera())
        return false;
    if (!guardarCabecera())
        return false;
    botonAceptar()->setEnabled(true);
    // Extra panels are loaded only on the first validation; the main panel's lines and totals are
    // read only when not loaded yet.
    const bool yaValidada = validada_;
    validada_ = true;
    if (panel_ && !panel_->cargado())
        mostrarTotales(false);
    if (!yaValidada)
        cargarLineasEnPestanas();
    habilitarLineas();
    if (documento_.validarSoloNuevo)
        bValidar->hide();
    trasValidar();
    return true;
}

// Fields are moved into the record first; a header with nothing to store, or in Zoom, counts as
// stored.
bool TformGDocumento::guardarCabecera()
{
    if (modo() == Modo::Zoom)
        return true;
    const VentanaOcupada ocupada(this);
    if (!volcarCampos())
        return false;
    if (registro().estado() == Registro::Estado::Navegar)
        return true;
    if (!prepararCabecera())
        return false;
    // Focuses the failure field or the third party and returns false, so "post() || fallo()" is
    // false whenever posting fails.
    const auto fallo = [this] {
        if (Campo *t = campo(documento_.campoFallo.isEmpty() ? documento_.columnaTercero
                                                             : documento_.campoFallo))
            enfocar(t->editor);
        return false;
    };
    // Without a follow-up hook, or for a header with no row yet, the post stands alone.
    if (!documento_.servicio.trasCambio || !registro().hayFila())
        return registro().post() || fallo();
    // The header and what its change brings with it (a registered invoice's correcting
    // record), together or not at all.
    const Registro::Copia antes = registro().copia();
    TransaccionBD transaccion(md().bd);
    if (!transaccion.abierta()) {
        mensajes().error(transaccion.error().texto);
        return fallo();
    }
    if (!registro().post()) {
        transaccion.deshacer();
        registro().restaurar(antes);
        return fallo();
    }
    ErrorBD e = documento_.servicio.trasCambio(md().bd, registro().codigo());
    // An error comes either from the hook or from the commit; both undo the post and restore the
    // snapshot.
    if (!e.hay() && !transaccion.confirmar())
        e = transaccion.error();
    if (e.hay()) {
        transaccion.deshacer();
        registro().restaurar(antes);
        mensajes().error(e.texto);
        return fallo();
    }
    return true;
}

// A line action first needs a date, then a stored header with a row whose code the line can point
// at.
bool TformGDocumento::prepararAccionLinea(const QString &mensajeFecha)
{
    if (fechaVacia()) {
        mensajes().informacion(mensajeFecha);
        enfocar(campo(documento_.columnaFecha)->editor);
        return false;
    }
    // A line never goes to a header that is not stored.
    return guardarCabecera() && registro().hayFila();
}

void TformGDocumento::abrirLinea(ModoVista modo, qint64 codigoLinea)
{
    // A new line gets the header's code in the parent column; the dialog's acceptance tells
    // mostrarTotales to take the reread amounts as stored.
    AperturaVista apertura {modo, codigoLinea, {}};
    if (modo == ModoVista::Nuevo)
        apertura.valores.emplace_back(documento_.servicio.columnaPadre, registro().codigo());
    const int resultado = abrirVistaEdicion(documento_.vistaLinea, apertura, this);
    mostrarTotales(resultado == QDialog::Accepted);
}

void TformGDocumento::anadirLinea()
{
    const VentanaOcupada ocupada(this);
    antesDeAbrirLinea();
    // Here antesDeAbrirLinea runs before the header is prepared, while modificarLinea runs it only
    // after its checks pass.
    if (!prepararAccionLinea(u"Debe introducir la fecha de la "_s + documento_.nombre)
        || !confirmarCambioLineas())
        return;
    abrirLinea(ModoVista::Nuevo, 0);
}

void TformGDocumento::modificarLinea()
{
    if (!panel_ || !panel_->cargado())
        return;
    const VentanaOcupada ocupada(this);
    if (!prepararAccionLinea(u"Debe introducir la fecha de la "_s + documento_.nombre))
        return;
    if (panel_->lineas().filas() == 0) {
        mensajes().informacion(u"No hay datos."_s);
        return;
    }
    if (!confirmarCambioLineas())
        return;
    antesDeAbrirLinea();
    const qint64 codigo = panel_->codigoActual();
    // The line must still exist on the lines dataset; otherwise its code is reported and no view
    // opens.
    if (!linea_ || !linea_->locate(codigo)) {
        mensajes().aviso(
                u"Ha habido algún tipo de problema. No se ha encontrado la línea de detalle: "_s
                + QString::number(codigo));
        return;
    }
    abrirLinea(ModoVista::Modificar, codigo);
}

void TformGDocumento::eliminarLinea()
{
    const VentanaOcupada ocupada(this);
    if (!prepararAccionLinea(u"Debe introducir la fecha del "_s + documento_.nombre))
        return;
    if (!panel_ || !panel_->cargado() || panel_->lineas().filas() == 0) {
        mensajes().informacion(u"No hay datos."_s);
        return;
    }
    const QString noEncontrada
            = u"No se ha encontrado la línea, refresque la ventana saliendo y volviendo a entrar."_s;
    const qint64 codigo = panel_->codigoActual();
    if (!linea_ || !linea_->locate(codigo)) {
        mensajes().informacion(noEncontrada);
        return;
    }
    // As the grid shows it: what the question names may be a column of the grid alone (the
    // article's name).
    const QString concepto = panel_->valorActual(documento_.columnaConcepto).toString();
    if (!mensajes().preguntaSiNo(u"¿Está seguro que desea eliminar el concepto ["_s + concepto
                                 + u"] de la "_s + documento_.nombre + u'?'))
        return;
    if (!confirmarCambioLineas())
        return;
    // A false result with no service error means the line was already gone; a failure carrying an
    // error gets no second message here.
    const bool borrada = servicio_.borrar(registro().codigo(), codigo);
    if (!borrada && !servicio_.error().hay())
        mensajes().informacion(noEncontrada);
    // Totals are reread either way; a deletion counts their new amounts as stored.
    mostrarTotales(borrada);
}

void TformGDocumento::refrescarLineas()
{
    const VentanaOcupada ocupada(this);
    // Outside Zoom the header is stored first, so the reread works on a stored row.
    if (modo() != Modo::Zoom
        && !prepararAccionLinea(u"Debe introducir la fecha del "_s + documento_.nombre))
        return;
    calcularTotales();
}

// In Zoom an amount is only displayed; saved values of an existing row become stored values;
// otherwise a differing or missing value is assigned, after putting a browsing header into edit.
void TformGDocumento::ponerImporte(const QString &columna, double valor, bool guardado)
{
    Campo *c = campo(columna);
    if (!c)
        return;
    Registro &r = registro();
    if (modo() != Modo::Zoom) {
        if (guardado && r.hayFila() && r.estado() != Registro::Estado::Insertar) {
            r.tomarGuardado(columna, valor);
        } else if (r.esNulo(columna) || r.real(columna) != valor) {
            // The header goes into edit state to take the new amount.
            if (r.estado() != Registro::Estado::Navegar || r.edit())
                r.asignar(columna, valor);
        }
    }
    c->control->poner(valor);
    c->mostrado = c->control->mostrado();
}

void TformGDocumento::calcularTotales()
{
    mostrarTotales(false);
}

void TformGDocumento::mostrarTotales(bool guardados)
{
    const VentanaOcupada ocupada(this);
    // Lines are reread from the store whenever there is a main panel and a header row, even when
    // the document has no totals panel.
    const bool hayLineas = panel_ && registro().hayFila() && panel_->cargar(registro().codigo());
    if (!documento_.totales)
        return;
    // Lines that could not be read (told) say nothing of the amounts: those shown stay, and no
    // total of 0 goes into the header to be stored with it.
    if (panel_ && registro().hayFila() && !hayLineas)
        return;
    // The lines were read as they are stored now, maybe changed by another workstation: so
    // are the header's amounts, which follow them. Taken as read, they are no change of
    // another workstation to ask about when the header is stored.
    if (!guardados && registro().hayFila() && modo() != Modo::Zoom) {
        TablaResultado actuales;
        if (md().bd.consultar(u"SELECT baseimponible, importeiva, importedescuento, importetotal "
                              "FROM "_s
                                      + documento_.servicio.tablaCabecera
                                      + u" WHERE codigo = :pCodigo"_s,
                              {{u"pCodigo"_s, registro().codigo()}}, actuales)
            && actuales.filas() > 0) {
            // The four columns read are matched by name and taken as stored values of the header.
            for (int i = 0; i < actuales.columnas(); ++i)
                registro().tomarGuardado(actuales.columna(i).nombre(),
                                         actuales.columna(i).valor(0));
        }
    }
    // Summed as the line service sums what it stores: every stored line, also one the grid
    // leaves out.
    TablaResultado importes;
    // With no lines read, importes stays empty and the totals come from the percentages alone.
    if (hayLineas && !servicio_.leerImportes(registro().codigo(), importes)) {
        mensajes().error(md().bd.ultimoError().texto);
        return;
    }
    const TotalesDocumento t
            = ::calcularTotales(importes, documento_.servicio.columnaImporte,
                                numeroDe(u"porcentajeiva"_s), numeroDe(u"porcentajedescuento"_s));
    ponerImporte(u"baseimponible"_s, t.baseImponible, guardados);
    ponerImporte(u"importeiva"_s, t.importeIva, guardados);
    ponerImporte(u"importedescuento"_s, t.importeDescuento, guardados);
    ponerImporte(u"importetotal"_s, t.importeTotal, guardados);
}

// Recomputes from the base the record already holds; the base itself is not rewritten, so typed
// percentages never need the lines.
void TformGDocumento::calcularFormulas()
{
    if (modo() == Modo::Zoom || !documento_.totales)
        return;
    const TotalesDocumento t
            = ::calcularTotales(registro().real(u"baseimponible"), numeroDe(u"porcentajeiva"_s),
                                numeroDe(u"porcentajedescuento"_s));
    ponerImporte(u"importeiva"_s, t.importeIva, false);
    ponerImporte(u"importedescuento"_s, t.importeDescuento, false);
    ponerImporte(u"importetotal"_s, t.importeTotal, false);
}

TformGLinea::TformGLinea(const DatasetTabla &dataset, const TformGSimple::Definicion &definicion,
                         DefinicionLineas lineas, QWidget *parent)
    : TformGSimple(dataset, definicion, parent)
    , servicio_(md().bd, std::move(lineas))
{ }

bool TformGLinea::guardarRegistro()
{
    // The line is stored by the service, which calls efectos with the service and the line for
    // whatever storing it brings with it.
    return servicio_.guardar(registro(), [this](ServicioLineas &s, const Registro &linea) {
        return efectos(s, linea);
    });
}

ErrorBD TformGLinea::efectos(ServicioLineas &, const Registro &)
{
    // An empty error: storing a line here brings nothing else with it.
    return {};
}

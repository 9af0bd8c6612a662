/*
 * Implements the lookup dialog: a grid of one record kind's rows, radio buttons choosing a search
 * option, and a search box that filters or jumps as the user types. Showing the dialog resets
 * navegacion().codigoSeleccionado and loads the kind's base statement through md().tcSeleccion
 * into the model. Each keystroke restarts a half-second timer, and when it fires the chosen option
 * either reruns the statement with the typed value or moves to a matching row. Choosing a row
 * writes its code (and, for contacts and third parties, name and detail) to navegacion() before
 * accepting. Closing goes through the VentanaOcupada closer, so a close asked for mid-handler
 * waits.
 */
#include "UnidadSeleccion.h"

#include "DatosSesion.h"
#include "EstadoNavegacion.h"
#include "Mensajes.h"
#include "ModeloSeleccion.h"
#include "RegistroEdicion.h"
#include "UnidadModuloDatos.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Columns the kind does not present get this many characters.
constexpr int anchoPorDefecto = 30;
// Room around a header caption (margins and the frame between sections), in pixels.
constexpr int margenTitulo = 16;

// The wait cursor while a statement runs, restored on every way out.
class CursorEspera
{
public:
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera &) = delete;
    CursorEspera &operator=(const CursorEspera &) = delete;
};

// Only Ctrl with no other modifier counts, so Ctrl+Shift+A is left to the focused control; P, A, R
// and S are the shortcuts of Seleccionar, Nuevo, Refrescar and Salir.
bool esAtajoPropio(const QKeyEvent *tecla)
{
    if (tecla->modifiers() != Qt::ControlModifier)
        return false;
    switch (tecla->key()) {
    case Qt::Key_P:
    case Qt::Key_A:
    case Qt::Key_R:
    case Qt::Key_S:
        return true;
    default:
        return false;
    }
}

// Capitalises only the first letter: "nombre" becomes "Nombre"; an empty name stays empty.
QString tituloPorDefecto(const QString &columna)
{
    return columna.isEmpty() ? columna : columna.left(1).toUpper() + columna.mid(1);
}

} // namespace

TformSeleccion::TformSeleccion(EntidadSeleccion entidad, QWidget *parent)
    : QDialog(parent)
    , entidad_(entidad)
    , definicion_(definicionSeleccion(entidad))
{
    setWindowTitle(QStringLiteral("Selección de clave..."));
    // The closer is created before the controls so that any handler started later can defer a
    // close; when a deferred close is finally due it runs reject().
    cierre_ = new VentanaOcupada::Cierre(this, [this] { reject(); });
    crearControles();

    timer1_.setSingleShot(true);
    timer1_.setInterval(500);
    connect(&timer1_, &QTimer::timeout, this, &TformSeleccion::Timer1Timer);
    connect(txtBuscar_, &QLineEdit::textChanged, this, &TformSeleccion::TxtBuscarChange);
    connect(grupoOpciones_, &QButtonGroup::idClicked, this, [this](int) { ActRefrescarExecute(); });
    connect(tabla_, &QTableView::doubleClicked, this,
            [this](const QModelIndex &) { seleccionar(); });
    connect(actSeleccionar_, &QAction::triggered, this, &TformSeleccion::ActSeleccionarExecute);
    connect(actNuevo_, &QAction::triggered, this, &TformSeleccion::ActNuevoExecute);
    connect(actRefrescar_, &QAction::triggered, this, &TformSeleccion::ActRefrescarExecute);
    connect(actCerrar_, &QAction::triggered, this, &TformSeleccion::ActCerrarExecute);

    txtBuscar_->installEventFilter(this);
    tabla_->installEventFilter(this);
    // Called last because it reads actNuevo_, which crearControles() has just built; callers may
    // narrow it afterwards.
    establecerNuevoPermitido(true);
}

TformSeleccion::~TformSeleccion() = default;

void TformSeleccion::crearControles()
{
    barra_ = new QToolBar(this);
    barra_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto accion = [this](const QString &texto, const QKeySequence &atajo, const QString &pista) {
        auto *a = new QAction(texto, this);
        a->setShortcut(atajo);
        a->setToolTip(pista);
        a->setStatusTip(pista);
        return a;
    };
    actSeleccionar_ = accion(QStringLiteral("Seleccionar"), QKeySequence(Qt::CTRL | Qt::Key_P),
                             QStringLiteral("Selecciona el elemento actual"));
    actNuevo_ = accion(QStringLiteral("Nuevo"), QKeySequence(Qt::CTRL | Qt::Key_A),
                       QStringLiteral("Nuevo"));
    actRefrescar_ = accion(QStringLiteral("Refrescar"), QKeySequence(Qt::CTRL | Qt::Key_R),
                           QStringLiteral("Refrescar datos"));
    actCerrar_ = accion(QStringLiteral("Salir"), QKeySequence(Qt::CTRL | Qt::Key_S),
                        QStringLiteral("Salir"));
    auto *separador = new QAction(this);
    separador->setSeparator(true);
    const QList<QAction *> acciones {actSeleccionar_, actNuevo_, actRefrescar_, separador,
                                     actCerrar_};
    // The same list feeds both the toolbar and the grid's context menu, so the separator and order
    // are identical in both.
    barra_->addActions(acciones);

    modelo_ = new ModeloSeleccion(this);
    tabla_ = new QTableView(this);
    tabla_->setModel(modelo_);
    tabla_->setToolTip(QStringLiteral("Pulse las teclas de cursor (arriba o abajo) manteniendo "
                                      "pulsada la tecla de mayúsculas"));
    tabla_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabla_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabla_->setSelectionMode(QAbstractItemView::SingleSelection);
    tabla_->setAlternatingRowColors(true);
    tabla_->setWordWrap(false);
    tabla_->setContextMenuPolicy(Qt::ActionsContextMenu);
    tabla_->addActions(acciones);
    tabla_->verticalHeader()->hide();
    tabla_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabla_->verticalHeader()->setDefaultSectionSize(tabla_->fontMetrics().height() + 6);
    tabla_->horizontalHeader()->setStretchLastSection(true);
    tabla_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto *panel = new QHBoxLayout;
    grupoOpciones_ = new QButtonGroup(this);
    // All four buttons are made hidden; ActRefrescarExecute shows and captions only the first
    // numOpciones of them.
    for (int i = 0; i < static_cast<int>(opciones_.size()); ++i) {
        auto *boton = new QRadioButton(this);
        boton->hide();
        grupoOpciones_->addButton(boton, i);
        panel->addWidget(boton);
        opciones_[static_cast<size_t>(i)] = boton;
    }
    // With no options nothing is checked, checkedId() is -1 and opcion() reports 0.
    if (definicion_ && definicion_->numOpciones > 0)
        opciones_[0]->setChecked(true);
    panel->addSpacing(12);
    lblBuscar_ = new QLabel(QStringLiteral("&Buscar por nombre"), this);
    txtBuscar_ = new QLineEdit(this);
    lblBuscar_->setBuddy(txtBuscar_);
    panel->addWidget(lblBuscar_);
    panel->addWidget(txtBuscar_, 1);

    auto *capas = new QVBoxLayout(this);
    capas->setContentsMargins(4, 4, 4, 4);
    capas->addWidget(barra_);
    capas->addWidget(tabla_, 1);
    capas->addLayout(panel);
    resize(640, 460);
}

void TformSeleccion::establecerNuevoPermitido(bool permitido)
{
    // A user who may not change data creates nothing from here either.
    actNuevo_->setEnabled(permitido && hayVistaEdicion(entidad_)
                          && tienePermisoModificar(QString(), false));
}

bool TformSeleccion::nuevoPermitido() const
{
    return actNuevo_->isEnabled();
}

int TformSeleccion::opcion() const
{
    // QButtonGroup returns -1 when no button is checked; that is reported as option 0.
    return std::max(0, grupoOpciones_->checkedId());
}

void TformSeleccion::elegirOpcion(int opcion)
{
    // Out-of-range numbers are ignored. setChecked does not emit idClicked, so the refresh a click
    // would trigger is run here directly.
    if (opcion < 0 || opcion >= static_cast<int>(opciones_.size()))
        return;
    opciones_[static_cast<size_t>(opcion)]->setChecked(true);
    ActRefrescarExecute();
}

int TformSeleccion::anchoColumna(int caracteres) const
{
    // Each character as wide as the widest digit or capital letter: a date or a code in
    // capitals of that many characters shows whole, which the average character does not
    // promise. Then the cell's text margins and its grid line.
    const QFontMetrics medidas = tabla_->fontMetrics();
    // The literal's terminating zero is also iterated, hence the test that skips it. Worked
    // example: widest glyph 8 px and a focus-frame margin of 1 give margen 2, so 10 characters are
    // 10*8 + 4 + 1 = 85 px.
    int unidad = 0;
    for (const char16_t c : u"0123456789ABCDEFGHIJKLMNÑOPQRSTUVWXYZ")
        if (c != 0)
            unidad = std::max(unidad, medidas.horizontalAdvance(QChar(c)));
    const int margen
            = tabla_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tabla_) + 1;
    return caracteres * unidad + 2 * margen + 1;
}

void TformSeleccion::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows the program asks for run the setup; a spontaneous show, such as the window system
    // restoring a minimised dialog, keeps the current rows and search.
    if (!event->spontaneous())
        FormShow();
}

void TformSeleccion::FormShow()
{
    const VentanaOcupada ocupada(this);
    // Closing the query and zeroing the outcome first means a dialog left without choosing returns
    // 0, not the previous lookup's code.
    md().tcSeleccion.cerrar();
    navegacion().codigoSeleccionado = 0;
    ActRefrescarExecute();
    // Drops any search a keystroke had scheduled before the fresh load.
    timer1_.stop();

    // Wide enough for the presented columns, within the screen.
    int ancho = 0;
    for (int i = 0; i < modelo_->columnCount(); ++i)
        ancho += tabla_->columnWidth(i);
    ancho += 2 * tabla_->frameWidth() + tabla_->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
            + 16;
    int maximo = 1200;
    if (const QScreen *pantalla = screen())
        maximo = pantalla->availableGeometry().width() - 40;
    // Sums the column widths set by arreglarCampos plus frame and scroll bar. Example: 400 px of
    // columns on a screen 1920 px wide is raised to 560; the upper bound is 1880. On a screen
    // narrower than 600 px the lower bound falls to the upper one.
    resize(std::clamp(ancho, std::min(560, maximo), maximo), height());
    txtBuscar_->setFocus();
}

bool TformSeleccion::abrirConsulta(const QString &sql, const Parametros &extra)
{
    Consulta &consulta = md().tcSeleccion;
    consulta.establecerSql(sql);
    // The extra parameters replace the previous ones wholesale; the kind's own parameters,
    // including navegacion().codigoTerceroLinea, are added on top.
    consulta.parametros() = extra;
    if (definicion_)
        ponerParametrosSeleccion(*definicion_, navegacion().codigoTerceroLinea,
                                 consulta.parametros());
    // Holds the wait cursor for the load only; its destructor restores it on return.
    CursorEspera espera;
    const bool ok = cargarSeleccion(consulta, *modelo_);
    if (ok)
        irAFila(modelo_->rowCount() > 0 ? 0 : -1);
    return ok;
}

void TformSeleccion::ActRefrescarExecute()
{
    const VentanaOcupada ocupada(this);
    {
        // Blocking signals keeps the mask change from counting as typing, which would start the
        // search timer.
        const QSignalBlocker bloqueo(txtBuscar_);
        txtBuscar_->setInputMask(QString());
    }
    // Clearing the statement first means nothing stale is left in the shared query if the kind has
    // no definition.
    md().tcSeleccion.establecerSql(QString());
    if (!definicion_) {
        modelo_->limpiar();
        return;
    }

    setWindowTitle(definicion_->titulo.toString());
    for (int i = 0; i < static_cast<int>(opciones_.size()); ++i) {
        QRadioButton *boton = opciones_[static_cast<size_t>(i)];
        const bool usada = i < definicion_->numOpciones;
        if (usada)
            boton->setText(definicion_->opciones[static_cast<size_t>(i)].titulo.toString());
        boton->setVisible(usada);
    }
    // A checked option beyond the kind's count falls back to its last one: with option 3 checked
    // and two options, option 1 is used.
    const int elegida = std::min(opcion(), definicion_->numOpciones - 1);
    const OpcionSeleccion &o = definicion_->opciones[static_cast<size_t>(elegida)];
    lblBuscar_->setText(o.etiqueta.toString());
    // Date searches get the date input mask, again without firing textChanged.
    if (o.busqueda == BusquedaSeleccion::Fecha) {
        const QSignalBlocker bloqueo(txtBuscar_);
        txtBuscar_->setInputMask(mascaraFechaSeleccion.toString());
    }

    // A failed load empties the grid and shows the query's error text; columns are still laid out
    // afterwards.
    if (!abrirConsulta(sentenciaBaseSeleccion(*definicion_, elegida), {})) {
        modelo_->limpiar();
        mensajes().error(md().tcSeleccion.error().texto);
    }
    arreglarCampos();
    txtBuscar_->setFocus();
}

void TformSeleccion::TxtBuscarChange()
{
    // Debounce: each keystroke pushes the search back 500 ms, so typing "abc" with short pauses
    // runs one search, half a second after the "c".
    timer1_.stop();
    timer1_.setInterval(500);
    timer1_.start();
}

void TformSeleccion::Timer1Timer()
{
    timer1_.stop();
    if (!definicion_)
        return;
    const VentanaOcupada ocupada(this);
    const int elegida = opcion();
    // A checked option the kind does not offer does nothing.
    if (elegida >= definicion_->numOpciones)
        return;
    const OpcionSeleccion &o = definicion_->opciones[static_cast<size_t>(elegida)];
    const QString texto = txtBuscar_->text();
    switch (o.busqueda) {
    case BusquedaSeleccion::Nombre:
    case BusquedaSeleccion::Fecha: {
        Parametros valor;
        valor.poner(QStringLiteral("pValor"), valorBusquedaSeleccion(o.busqueda, texto));
        // A failed search leaves the rows shown as they were.
        (void)abrirConsulta(sentenciaBusquedaSeleccion(*definicion_, elegida), valor);
        break;
    }
    case BusquedaSeleccion::Codigo: {
        // A code search runs no statement: it moves to the first loaded row whose code starts with
        // the text, and stays put when none does.
        const int fila = modelo_->filaCodigoEmpiezaPor(texto);
        if (fila >= 0)
            irAFila(fila);
        break;
    }
    case BusquedaSeleccion::Ninguna:
        break;
    }
    arreglarCampos();
}

void TformSeleccion::irAFila(int fila)
{
    // -1 leaves the grid with no current row.
    if (fila < 0) {
        tabla_->setCurrentIndex({});
        return;
    }
    const QModelIndex indice = modelo_->index(fila, 0);
    tabla_->setCurrentIndex(indice);
    // The found row is scrolled to the top so the rows after it show too.
    tabla_->scrollTo(indice, QAbstractItemView::PositionAtTop);
}

void TformSeleccion::arreglarCampos()
{
    QHeaderView *cabecera = tabla_->horizontalHeader();
    const QFontMetrics letra = cabecera->fontMetrics();
    const TablaResultado &filas = modelo_->filas();
    // Each result column gets the capitalised field name and 30 characters by default. A
    // definition column matching the name case-insensitively supplies the width and, if non-empty,
    // the caption; the loop does not stop at a match, so a later match wins.
    for (int i = 0; i < filas.columnas(); ++i) {
        QString titulo = tituloPorDefecto(filas.columna(i).nombre());
        int caracteres = anchoPorDefecto;
        if (definicion_) {
            for (int c = 0; c < definicion_->numColumnas; ++c) {
                const ColumnaSeleccion &col = definicion_->columnas[static_cast<size_t>(c)];
                if (col.nombre.compare(filas.columna(i).nombre(), Qt::CaseInsensitive) != 0)
                    continue;
                if (!col.titulo.isEmpty())
                    titulo = col.titulo.toString();
                caracteres = col.ancho;
            }
        }
        modelo_->ponerTitulo(filas.columna(i).nombre(), titulo);
        // The caption always fits: the width is the larger of the character width and the
        // caption's text plus 16 px.
        tabla_->setColumnWidth(
                i,
                std::max(anchoColumna(caracteres), letra.horizontalAdvance(titulo) + margenTitulo));
    }
}

void TformSeleccion::seleccionar()
{
    const QModelIndex actual = tabla_->currentIndex();
    const int fila = actual.isValid() ? actual.row() : -1;
    // The code is asked for even with no current row (-1); only a valid row with a non-zero code
    // is recorded.
    const qint64 codigo = modelo_->codigo(fila);
    if (fila >= 0 && codigo != 0 && definicion_) {
        EstadoNavegacion &estado = navegacion();
        estado.codigoSeleccionado = codigo;
        if (entidad_ == EntidadSeleccion::Contacto) {
            estado.nombreSeleccionado = modelo_->texto(fila, u"nombre");
            // The detail reads "Email: <emailempresa1> - Móvil: <movilempresa1>" from the chosen
            // row's fields.
            estado.detalleSeleccionado = QStringLiteral("Email: ")
                    + modelo_->texto(fila, u"emailempresa1") + QStringLiteral(" - Móvil: ")
                    + modelo_->texto(fila, u"movilempresa1");
        } else if (entidad_ == EntidadSeleccion::Tercero) {
            estado.nombreSeleccionado = modelo_->texto(fila, u"nombre");
        }
    }
    // Accepts even when nothing was recorded; callers then read the 0 FormShow left.
    accept();
}

void TformSeleccion::ActNuevoExecute()
{
    // Checked here because the handler is public and callable while the action is disabled.
    if (!actNuevo_->isEnabled())
        return;
    const VentanaOcupada ocupada(this);
    (void)abrirVistaEdicion(entidad_, {}, this);
    ActRefrescarExecute();
}

void TformSeleccion::ActCerrarExecute()
{
    reject();
}

void TformSeleccion::FormClose()
{
    // Stops a pending search so no statement runs into the shared query after it is closed.
    timer1_.stop();
    md().tcSeleccion.cerrar();
}

void TformSeleccion::reject()
{
    // While a handler runs the close waits for it: the handler goes on filling the grid, and a
    // dialog hidden while exec() is still showing it would never leave exec().
    if (cierre_->aplazar())
        return;
    QDialog::reject();
}

void TformSeleccion::done(int resultado)
{
    // The closer is told first, so a deferred close does not run again, then the timer and query
    // are shut.
    cierre_->cerrada();
    FormClose();
    QDialog::done(resultado);
}

bool TformSeleccion::TxtBuscarKeyDown(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Enter and the down arrow hand over to the grid and are consumed there.
    case Qt::Key_Down:
        tabla_->setFocus();
        return true;
    default:
        return FormKeyPress(event);
    }
}

bool TformSeleccion::TablaKeyPress(QKeyEvent *event)
{
    // Plain C, keypad C or Shift+C choose the row, like Enter.
    const bool sinModificador = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
            || event->modifiers() == Qt::ShiftModifier;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || (sinModificador && event->key() == Qt::Key_C)) {
        seleccionar();
        return true;
    }
    return FormKeyPress(event);
}

bool TformSeleccion::FormKeyPress(QKeyEvent *event)
{
    // Escape closes through reject(), so it too waits for a running handler.
    if (event->key() == Qt::Key_Escape) {
        ActCerrarExecute();
        return true;
    }
    return false;
}

void TformSeleccion::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyPress(event))
        QDialog::keyPressEvent(event);
}

bool TformSeleccion::eventFilter(QObject *objeto, QEvent *event)
{
    if (objeto == txtBuscar_ || objeto == tabla_) {
        // Ignoring the override lets the key reach the dialog's action instead of the control;
        // returning true stops the control seeing it.
        if (event->type() == QEvent::ShortcutOverride
            && esAtajoPropio(static_cast<QKeyEvent *>(event))) {
            // The dialog's own shortcuts win over the controls' (Ctrl+A selects all there).
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto *tecla = static_cast<QKeyEvent *>(event);
            // Keys go to the handler of whichever control has them; unused keys continue to normal
            // processing.
            if (objeto == txtBuscar_ ? TxtBuscarKeyDown(tecla) : TablaKeyPress(tecla))
                return true;
        }
    }
    return QDialog::eventFilter(objeto, event);
}

qint64 abrirSeleccion(EntidadSeleccion entidad, QWidget *padre, bool permitirNuevo)
{
    // A stack dialog run modally: it is gone when the function returns, but its outcome stays in
    // navegacion().
    TformSeleccion dialogo(entidad, padre);
    dialogo.establecerNuevoPermitido(permitirNuevo);
    dialogo.exec();
    return navegacion().codigoSeleccionado;
}

/*
 * TformGBase is a modal editing window over one row of a table, held in registro_. A subclass
 * binds editors to columns with enlazar or crearFila, sets titles and the document module, and
 * then preparar (or exec) runs FormCreate once. FormCreate appends or locates the row for the
 * mode, fills the audit columns and shows the values; showEvent then fixes the size, centres the
 * window and places the focus. Aceptar runs volcarCampos, validar, comprobarRequeridos,
 * comprobarCodigos and the save hooks, stopping at the first failure. Cancel, Escape and deferred
 * closes all pass through BCancelarClick, which waits through VentanaOcupada::Cierre while a
 * handler runs.
 */
#include "VistaEdicion.h"

#include "DatasetTabla.h"
#include "DatosSesion.h"
#include "DescriptorTabla.h"
#include "Formatos.h"
#include "Mensajes.h"
#include "Registro.h"
#include "TablaResultado.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// Hooks set elsewhere; while one is empty its feature is off. The selection hook returns the
// chosen code (above zero) or nothing; without it no "..." button is made and "+" opens no list.
std::function<qint64(EntidadSeleccion entidad, QWidget *padre)> abrirSeleccionCodigo;
// Module, record code, file path (empty from the button) and parent; while empty, Adjuntar stays
// hidden and dropped files are refused.
std::function<void(const QString &, qint64, const QString &, QWidget *)> adjuntarDocumentoRegistro;
// Module, record code, whether the documents may be changed (false in Zoom) and parent.
std::function<void(const QString &, qint64, bool, QWidget *)> verDocumentosRegistro;

namespace {

// Views alive now, for hayVistaAbierta().
std::vector<TformGBase *> &vistasAbiertas()
{
    // Each constructor adds its view and each destructor removes it, so the list holds only live
    // views.
    static std::vector<TformGBase *> vistas;
    return vistas;
}

QString deUtf8(const char *texto)
{
    // A null text in a descriptor becomes an empty string.
    return QString::fromUtf8(texto ? texto : "");
}

// A caption as it stands inside a sentence that ends with its own full stop ("C.P." gives
// "C.P").
QString sinPuntoFinal(QString texto)
{
    while (texto.endsWith(u'.'))
        texto.chop(1);
    return texto;
}

bool vacio(const QVariant &v)
{
    // Invalid, null and empty text count as empty; a number 0 does not, because its text is "0".
    return v.isNull() || !v.isValid() || v.toString().isEmpty();
}

} // namespace

QColor colorFocoCampo()
{
    // Painted as both the Base and Button colour of the field that has the focus.
    return QColor(192, 220, 192);
}

bool focoSaleAOtroCampo(const QEvent *evento)
{
    // The event must be a focus event; nothing else is checked before the cast.
    const Qt::FocusReason razon = static_cast<const QFocusEvent *>(evento)->reason();
    // Losing the focus to another window becoming active or to a popup, such as a drop-down list
    // opening, does not count as leaving the field, so its leave rules do not run then.
    return razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason;
}

AperturaVista AperturaVista::desdeTexto(const QString &modo, qint64 codigo)
{
    AperturaVista a;
    // Only these two texts change the mode; any other text keeps the default.
    if (modo == QLatin1String("modificar"))
        a.modo = ModoVista::Modificar;
    else if (modo == QLatin1String("zoom"))
        a.modo = ModoVista::Zoom;
    // A code travels only with Modificar and Zoom, so a new row never starts with one.
    if (a.modo != ModoVista::Nuevo)
        a.codigo = codigo;
    return a;
}

QString AperturaVista::textoModo() const
{
    // The inverse of desdeTexto; the return after the switch also covers a value outside the three
    // cases.
    switch (modo) {
    case ModoVista::Modificar:
        return QStringLiteral("modificar");
    case ModoVista::Zoom:
        return QStringLiteral("zoom");
    case ModoVista::Nuevo:
        break;
    }
    return QStringLiteral("nuevo");
}

// The custom hint with only the title hint turns off the default title-bar buttons.
TformGBase::TformGBase(const DatasetTabla &dataset, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , registro_(dataset.crearRegistro())
{
    vistasAbiertas().push_back(this);
    setModal(true);
    // A close that had to wait later runs the same path as the Cancelar button.
    cierre_ = new VentanaOcupada::Cierre(this, [this] { BCancelarClick(); });

    auto *principal = new QVBoxLayout(this);
    // Sits above the separator and the button row in the main layout.
    contenido_ = new QVBoxLayout;
    principal->addLayout(contenido_);

    lblCodigo = new QLabel(QStringLiteral("Código"), this);
    txtCodigo = new QLineEdit(this);
    txtCodigo->setObjectName(QStringLiteral("txtCodigo"));
    txtCodigo->setReadOnly(true);
    txtCodigo->setEnabled(false);
    txtCodigo->setFocusPolicy(Qt::NoFocus);
    // Wide enough for twelve zero digits plus 12 pixels of margin.
    txtCodigo->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12 + 12);
    lblCodigo->setBuddy(txtCodigo);

    auto *linea = new QFrame(this);
    linea->setFrameShape(QFrame::HLine);
    linea->setFrameShadow(QFrame::Sunken);
    principal->addWidget(linea);

    auto *botones = new QHBoxLayout;
    botones_ = botones;
    bAdjuntar = new QPushButton(QStringLiteral("Adjuntar..."), this);
    bAdjuntar->setObjectName(QStringLiteral("bAdjuntar"));
    bAdjuntar->setToolTip(QStringLiteral("Añade un documento/fichero al registro actual"));
    bAdjuntar->setAutoDefault(false);
    // Both document buttons start hidden; FormCreate shows them once the module and the hooks are
    // known.
    bAdjuntar->hide();
    bVisualizarDocumentos = new QPushButton(QStringLiteral("Documentos..."), this);
    bVisualizarDocumentos->setObjectName(QStringLiteral("bVisualizarDocumentos"));
    bVisualizarDocumentos->setToolTip(QStringLiteral("Visualiza los documentos asociados"));
    bVisualizarDocumentos->setAutoDefault(false);
    bVisualizarDocumentos->hide();
    bAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    bAceptar->setObjectName(QStringLiteral("bAceptar"));
    bAceptar->setToolTip(QStringLiteral("Valida las modiciaciones"));
    bCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    bCancelar->setObjectName(QStringLiteral("bCancelar"));
    bCancelar->setToolTip(QStringLiteral("Cancela la modificación"));
    botones->addWidget(bAdjuntar);
    botones->addWidget(bVisualizarDocumentos);
    botones->addStretch();
    botones->addWidget(bAceptar);
    botones->addWidget(bCancelar);
    principal->addLayout(botones);

    // The button ignores BAceptarClick's result.
    connect(bAceptar, &QPushButton::clicked, this, [this] { BAceptarClick(); });
    connect(bCancelar, &QPushButton::clicked, this, &TformGBase::BCancelarClick);
    connect(bAdjuntar, &QPushButton::clicked, this, &TformGBase::bAdjuntarClick);
    connect(bVisualizarDocumentos, &QPushButton::clicked, this,
            &TformGBase::bVisualizarDocumentosClick);
}

TformGBase::~TformGBase()
{
    auto &v = vistasAbiertas();
    // Removed first, so hayVistaAbierta never sees a view being destroyed.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // A row still being inserted or edited is discarded with the buffer.
    registro_->cancel();
}

bool TformGBase::hayVistaAbierta(const QMetaObject &tipo, const TformGBase *excepto)
{
    // Compares the exact class: a view of a subclass of tipo does not count. excepto lets a view
    // ask about other views of its own class.
    return std::any_of(vistasAbiertas().begin(), vistasAbiertas().end(), [&](const TformGBase *v) {
        return v != excepto && v->metaObject() == &tipo;
    });
}

bool TformGBase::hayVistaAbierta(QStringView clase, const TformGBase *excepto)
{
    return std::any_of(vistasAbiertas().begin(), vistasAbiertas().end(), [&](const TformGBase *v) {
        // Matches the class name exactly, for callers that cannot name the type.
        return v != excepto && QLatin1StringView(v->metaObject()->className()) == clase;
    });
}

// Passes when the column has no field or no name label. Otherwise the name is read again; an empty
// name means the code is missing, zero or unknown, and the user gets the database error if there
// was one, or the given message, and the field gets the focus.
bool TformGBase::exigirNombre(const QString &columna, const QString &mensaje)
{
    Campo *c = campo(columna);
    if (!c || !c->nombre)
        return true;
    const ErrorBD fallo = refrescarNombre(*c);
    if (!c->nombre->text().isEmpty())
        return true;
    if (fallo.hay())
        mensajes().error(fallo.texto);
    else
        mensajes().aviso(mensaje);
    enfocar(c->editor);
    return false;
}

void TformGBase::establecerTitulos(const QString &nuevo, const QString &modificar,
                                   const QString &zoom)
{
    // Index 0 is Nuevo, 1 Modificar and 2 Zoom, as FormCreate reads them.
    titulos_[0] = nuevo;
    titulos_[1] = modificar;
    titulos_[2] = zoom;
}

void TformGBase::establecerDocumentos(const QString &modulo, bool ficheros)
{
    // An empty module keeps both document buttons hidden; ficheros turns on dropping files.
    moduloDocumentos_ = modulo;
    ficheros_ = ficheros;
}

TformGBase::Campo *TformGBase::campo(const QString &columna)
{
    // Linear search; if two fields share a column, the first one bound wins.
    for (auto &c : campos_) {
        if (c->columna == columna)
            return c.get();
    }
    return nullptr;
}

TformGBase::Campo *TformGBase::campoDeEditor(QObject *objeto)
{
    // Matches the editor widget itself, not the line edit inside it.
    for (auto &c : campos_) {
        if (c->editor == objeto)
            return c.get();
    }
    return nullptr;
}

TformGBase::Campo &TformGBase::enlazar(QWidget *editor, const QString &columna, Editor tipo)
{
    auto c = std::make_unique<Campo>();
    c->columna = columna;
    // An unknown column only warns: the field is still bound, with no descriptor, its column as
    // caption, no selection list and no required check.
    c->descriptor = esquema::buscarColumna(registro_->dataset().tabla(), columna.toStdString());
    if (!c->descriptor)
        qWarning() << "columna desconocida" << columna << "en"
                   << registro_->dataset().nombreTabla();
    // Wraps the widget the subclass already made.
    c->control = EditorCampo::envolver(editor, tipo, c->descriptor);
    c->editor = editor;
    c->etiqueta = c->descriptor ? deUtf8(c->descriptor->etiqueta) : columna;
    if (c->etiqueta.isEmpty())
        c->etiqueta = columna;
    // Only a column with a name table gets a selection list and a name label.
    if (c->descriptor && c->descriptor->tablaNombre) {
        c->entidad = c->descriptor->seleccion;
        c->tablaNombre = deUtf8(c->descriptor->tablaNombre);
    }
    // Kept so colorear can restore the editor's own colours when the focus leaves.
    c->paleta = editor->palette();
    if (editor->objectName().isEmpty())
        editor->setObjectName(columna);
    // The inner line edit, such as an editable combo's, is filtered too, so its keys reach
    // teclaCampo.
    editor->installEventFilter(this);
    if (QLineEdit *linea = c->control->linea(); linea && linea != editor)
        linea->installEventFilter(this);
    campos_.push_back(std::move(c));
    // The Campo lives in a unique_ptr, so this reference stays valid as more fields are bound.
    return *campos_.back();
}

TformGBase::Campo &TformGBase::crearCampo(const QString &columna, Editor tipo,
                                          const QStringList &valores)
{
    // The descriptor may be null for an unknown column; enlazar warns about it.
    const esquema::Columna *d
            = esquema::buscarColumna(registro_->dataset().tabla(), columna.toStdString());
    std::unique_ptr<EditorCampo> control = EditorCampo::crear(tipo, d, valores, this);
    return enlazar(control->widget(), columna, control->tipo());
}

QHBoxLayout *TformGBase::crearFila(Campo &c, const QString &sufijo)
{
    auto *fila = new QHBoxLayout;
    fila->addWidget(c.editor);
    // A field without a selection list is its editor alone.
    if (c.entidad == EntidadSeleccion::Ninguna) {
        // An editor narrower than its column keeps to the left of it.
        if (c.editor->maximumWidth() < QWIDGETSIZE_MAX)
            fila->addStretch();
        return fila;
    }
    // A code is as wide as ten digits; its name takes the rest of the row.
    c.editor->setMaximumWidth(anchoCaracteres(c.editor, 10) + 12);
    if (abrirSeleccionCodigo) {
        c.boton = new QToolButton(this);
        // A suffix such as "Cliente" names the button "bCliente" and the label "lblCliente".
        c.boton->setObjectName(QStringLiteral("b") + sufijo);
        c.boton->setText(QStringLiteral("..."));
        c.boton->setToolTip(QStringLiteral("Muestra la lista para seleccionar"));
        c.boton->setFocusPolicy(Qt::NoFocus);
        const QString columna = c.columna;
        // The click looks the field up again by its column rather than holding the Campo.
        connect(c.boton, &QToolButton::clicked, this, [this, columna] {
            if (Campo *elegido = campo(columna))
                seleccionarCodigo(*elegido);
        });
        fila->addWidget(c.boton);
    }
    if (!c.tablaNombre.isEmpty()) {
        c.nombre = new QLabel(this);
        c.nombre->setObjectName(QStringLiteral("lbl") + sufijo);
        // At least thirty 'x' wide, and stretch 1 gives the name the rest of the row.
        c.nombre->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 30);
        fila->addWidget(c.nombre, 1);
    }
    return fila;
}

void TformGBase::preparar(const AperturaVista &apertura)
{
    // Runs only once: a later preparar, or exec after preparar, does not rebuild the view.
    if (creada_)
        return;
    modo_ = apertura.modo;
    codigoRegistro_ = apertura.codigo;
    // In Nuevo these handed-over values are assigned after valoresIniciales, so they override the
    // defaults.
    entregados_ = apertura.valores;
    FormCreate();
}

void TformGBase::FormCreate()
{
    creada_ = true;
    apertura_ = QDateTime::currentDateTime();
    // Drops the milliseconds: 10:15:30.742 is stored as 10:15:30.
    apertura_.setTime(
            QTime(apertura_.time().hour(), apertura_.time().minute(), apertura_.time().second()));
    const esquema::Tabla &tabla = registro_->dataset().tabla();
    const auto tiene = [&](const char *columna) {
        return esquema::buscarColumna(tabla, columna) != nullptr;
    };
    const qint64 usuario = datosSesion().codigoUsuario;
    // Values handed over by the window that opened this one are meant for this view only.
    const auto entregados = std::exchange(entregados_, {});
    // Run here, after the subclass has made all its buttons.
    sinBotonPorDefecto();

    switch (modo_) {
    case Modo::Nuevo:
        setWindowTitle(titulos_[0]);
        lblCodigo->hide();
        txtCodigo->hide();
        // The audit columns are filled only when auditoria_ is set and the table has them.
        registro_->append();
        if (auditoria_ && tiene("codusuarioa")) {
            registro_->asignar(u"codusuarioa", usuario);
            registro_->asignar(u"fechaa", apertura_);
        }
        valoresIniciales();
        for (const auto &[columna, valor] : entregados)
            registro_->asignar(columna, valor);
        break;
    case Modo::Modificar:
    case Modo::Zoom:
        setWindowTitle(titulos_[modo_ == Modo::Modificar ? 1 : 2]);
        // A failed read leaves the view invalid; exec then returns Rejected without showing it. A
        // real error shows its number and text; otherwise the row is reported gone.
        if (!registro_->locate(codigoRegistro_)) {
            valido_ = false;
            if (registro_->error().numero != 0 || !registro_->error().texto.isEmpty())
                mensajes().error(QStringLiteral("Se ha producido un error al leer el registro:\n")
                                 + QString::number(registro_->error().numero) + QStringLiteral(" ")
                                 + registro_->error().texto);
            else
                mensajes().aviso(QStringLiteral("El registro seleccionado ya no existe."));
            break;
        }
        if (modo_ == Modo::Modificar) {
            // Only Modificar puts the row in edit state; Zoom never edits and has no Aceptar.
            editarConAuditoria(apertura_);
        } else {
            bAceptar->hide();
        }
        break;
    }

    // Fields are filled only from a row that was loaded or appended.
    if (valido_) {
        mostrarRegistro();
        if (modo_ == Modo::Zoom) {
            for (auto &c : campos_) {
                // A field marked zoomDesactivado is disabled; the others stay enabled but
                // read-only. Selection buttons are disabled in both cases.
                if (c->zoomDesactivado)
                    c->editor->setEnabled(false);
                else
                    c->control->soloLectura();
                if (c->boton)
                    c->boton->setEnabled(false);
            }
        }
    }

    const bool hayModulo = !moduloDocumentos_.isEmpty();
    // Adjuntar needs a stored row in edit, so it is enabled only in Modificar; Documentos works in
    // Modificar and Zoom.
    bAdjuntar->setVisible(hayModulo && bool(adjuntarDocumentoRegistro));
    bAdjuntar->setEnabled(modo_ == Modo::Modificar);
    bVisualizarDocumentos->setVisible(hayModulo && bool(verDocumentosRegistro));
    bVisualizarDocumentos->setEnabled(modo_ != Modo::Nuevo);
    setAcceptDrops(aceptaFicheros());
    ajustarVentana();
}

void TformGBase::ajustarVentana()
{
    // Widgets added after the view was built keep stale size hints until asked again.
    for (QWidget *w : findChildren<QWidget *>())
        w->updateGeometry();
    layout()->activate();
    // A fixed size: the window cannot be resized by hand.
    setFixedSize(sizeHint());
}

void TformGBase::mostrarRegistro()
{
    // The code box shows a value only for a stored row.
    if (modo_ != Modo::Nuevo)
        txtCodigo->setText(QString::number(registro_->codigo()));
    for (auto &c : campos_) {
        c->control->poner(registro_->valor(c->columna));
        // mostrado is the baseline volcarCampos compares against to find which fields changed.
        c->mostrado = c->control->mostrado();
        if (c->nombre)
            refrescarNombre(*c);
    }
    // Subclass hook, called once every field shows its value.
    registroMostrado();
}

bool TformGBase::volcarCampos()
{
    for (auto &c : campos_) {
        // Only a field whose shown text differs from its baseline is read and assigned; an
        // untouched field keeps the stored value.
        const QVariant actual = c->control->mostrado();
        // A new row stores what every field shows: an unticked box is "N", not NULL.
        const bool nuevoSinValor = modo_ == Modo::Nuevo && c->control->tipo() == Editor::Casilla
                && registro_->esNulo(c->columna);
        if (actual == c->mostrado && !nuevoSinValor)
            continue;
        QVariant valor;
        QString error;
        // An unreadable value stops here with, for example, "'abc' no es un valor válido para el
        // campo C.P"; fields assigned before it stay assigned.
        if (!c->control->leer(valor, error)) {
            mensajes().aviso(QStringLiteral("'") + error
                             + QStringLiteral("' no es un valor válido para el campo ")
                             + sinPuntoFinal(c->etiqueta) + QStringLiteral("."));
            enfocar(c->editor);
            return false;
        }
        // A stored row that is only being shown (a document once its header is stored) is
        // put in edit state before anything typed reaches it.
        if (registro_->estado() == Registro::Estado::Navegar)
            registro_->edit();
        registro_->asignar(c->columna, valor);
        // The new baseline keeps a second Aceptar from assigning the same value again.
        c->mostrado = actual;
    }
    return true;
}

ErrorBD TformGBase::refrescarNombre(Campo &c)
{
    // Nothing to look up: no error and the label is left as it is.
    if (!c.nombre || c.tablaNombre.isEmpty())
        return {};
    // Busy while the server is read, so a close waits.
    const VentanaOcupada ocupada(this);
    // Text that is not a number, or is 0, just empties the label.
    const std::optional<double> n = analizarNumero(c.control->mostrado().toString());
    if (!n || *n == 0) {
        c.nombre->clear();
        return {};
    }
    // The cast drops any fraction: 12.7 looks up code 12.
    const ResultadoBD<QString> nombre = obtenerNombre(static_cast<qint64>(*n), c.tablaNombre);
    c.nombre->setText(nombre.valor);
    // Returned for exigirNombre, which shows it.
    return nombre.error;
}

void TformGBase::FormShow()
{
    // Zoom starts on Cancelar, the only action it has.
    if (modo_ == Modo::Zoom) {
        bCancelar->setFocus();
        return;
    }
    // A field the subclass named wins; otherwise the first enabled, focusable editor in binding
    // order.
    QWidget *primero = primerCampo_;
    if (!primero) {
        for (auto &c : campos_) {
            if (c->editor->isEnabled() && c->editor->focusPolicy() != Qt::NoFocus) {
                primero = c->editor;
                break;
            }
        }
    }
    if (primero)
        primero->setFocus();
}

bool TformGBase::comprobarRequeridos()
{
    // The fields in the order of the window first, then what the table requires and the
    // window does not show.
    std::vector<std::pair<const esquema::Columna *, Campo *>> orden;
    for (auto &c : campos_) {
        // A field without a descriptor is never checked.
        if (c->descriptor && c->descriptor->requerido)
            orden.emplace_back(c->descriptor, c.get());
    }
    for (const esquema::Columna &d : registro_->dataset().tabla().columnas) {
        if (d.requerido && !campo(QString::fromUtf8(d.nombre)))
            orden.emplace_back(&d, nullptr);
    }
    for (const auto &[d, c] : orden) {
        const QString columna = QString::fromUtf8(d->nombre);
        // Checks the buffer, not the editors, so volcarCampos must run first. codigo never counts
        // as missing here; BAceptarClick checks the code box itself.
        if (columna == QLatin1String("codigo") || !vacio(registro_->valor(columna)))
            continue;
        QString caption = c ? c->etiqueta : deUtf8(d->etiqueta);
        if (caption.isEmpty())
            caption = columna;
        // A descriptor's own message replaces the generic one.
        mensajes().aviso(d->mensajeRequerido ? deUtf8(d->mensajeRequerido)
                                             : QStringLiteral("El campo '") + caption
                                         + QStringLiteral("' debe tener un valor."));
        // A required column with no field on the window gets the warning but no focus.
        if (c)
            enfocar(c->editor);
        // Stops at the first missing value.
        return false;
    }
    return true;
}

bool TformGBase::comprobarCodigos()
{
    for (auto &c : campos_) {
        // Only codes with a name table are checked, and an empty code passes.
        if (c->tablaNombre.isEmpty() || registro_->esNulo(c->columna))
            continue;
        TablaResultado fila;
        // The table's name comes from the descriptors, never from what was typed.
        if (!md().bd.consultar(QStringLiteral("SELECT codigo FROM ") + c->tablaNombre
                                       + QStringLiteral(" WHERE codigo = :pCodigo"),
                               {{QStringLiteral("pCodigo"), registro_->entero(c->columna)}},
                               fila)) {
            mensajes().error(md().bd.ultimoError().texto);
            enfocar(c->editor);
            return false;
        }
        // Any row found means the code exists.
        if (fila.filas() > 0)
            continue;
        // The entity's own message wins over the generic one.
        const std::string_view propio = mensajeSeleccionInexistente(c->entidad);
        mensajes().aviso(!propio.empty()
                                 ? QString::fromUtf8(propio.data(), qsizetype(propio.size()))
                                 : QStringLiteral("El campo '") + c->etiqueta
                                         + QStringLiteral("' contiene un código que no existe."));
        enfocar(c->editor);
        return false;
    }
    return true;
}

bool TformGBase::BAceptarClick()
{
    // Nothing to store in Zoom or after a failed load.
    if (modo_ == Modo::Zoom || !valido_)
        return false;
    // Busy across the whole save, so a close that arrives meanwhile waits until it ends.
    const VentanaOcupada ocupada(this);
    // Only when comprobarCodigo_ is set and the code box is shown, which it is not in Nuevo.
    if (comprobarCodigo_ && txtCodigo->isVisibleTo(this) && txtCodigo->text().isEmpty()) {
        mensajes().aviso(QStringLiteral("El campo Código debe tener un valor."));
        enfocar(txtCodigo);
        return false;
    }
    // Copying the fields comes first so the checks see the buffer values; each check reports and
    // places the focus itself, and the first failure ends the save.
    if (!volcarCampos() || !validar() || !comprobarRequeridos() || !comprobarCodigos())
        return false;
    if (!antesDeGuardar())
        return false;
    // A buffer left in Navegar has nothing to post. After a failed post the focus goes to
    // campoFallo_, or else to the "nombre" field.
    if (registro_->estado() != Registro::Estado::Navegar && !guardarRegistro()) {
        QWidget *foco = campoFallo_;
        if (!foco) {
            if (Campo *c = campo(QStringLiteral("nombre")))
                foco = c->editor;
        }
        if (foco)
            enfocar(foco);
        return false;
    }
    // A false result keeps the window open even though the row is stored.
    if (!trasGuardar())
        return false;
    // Goes through done, which clears any waiting close.
    accept();
    return true;
}

void TformGBase::empezarNuevo()
{
    // Calls FormCreate directly, past preparar's once-only guard; the handed-over values were
    // already used, so none are applied again.
    modo_ = Modo::Nuevo;
    codigoRegistro_ = 0;
    FormCreate();
    FormShow();
}

QVariant TformGBase::valorCampo(const QString &columna)
{
    Campo *c = campo(columna);
    QVariant v;
    QString error;
    // Reads the editor, not the buffer; an unknown column or unreadable text gives a null
    // QVariant.
    return c && c->control->leer(v, error) ? v : QVariant();
}

void TformGBase::ponerEnCampo(const QString &columna, const QVariant &valor)
{
    if (Campo *c = campo(columna)) {
        c->control->poner(valor);
        // Runs the editor's own leave step as if the user had left the field; the Campo's alSalir
        // hook is not called.
        c->control->alSalir();
    }
}

void TformGBase::editarConAuditoria(const QDateTime &momento)
{
    // The row must be in edit state before the audit columns are assigned.
    registro_->edit();
    if (auditoria_ && esquema::buscarColumna(registro_->dataset().tabla(), "codusuariom")) {
        registro_->asignar(u"codusuariom", datosSesion().codigoUsuario);
        registro_->asignar(u"fecham", momento);
    }
}

bool TformGBase::guardarRegistro()
{
    return registro_->post();
}

void TformGBase::BCancelarClick()
{
    // The handler that is running may still be storing this buffer.
    if (cierre_->aplazar())
        return;
    // Discards the buffer's pending insert or edit before closing.
    registro_->cancel();
    QDialog::reject();
}

void TformGBase::reject()
{
    // Escape and the window's close request both end up here.
    BCancelarClick();
}

void TformGBase::done(int resultado)
{
    // Any close still waiting is dropped, so a queued one finds nothing to do.
    cierre_->cerrada();
    QDialog::done(resultado);
}

int TformGBase::exec()
{
    // exec without preparar opens with a default AperturaVista.
    if (!creada_)
        preparar({});
    // A view whose row could not be read is never shown.
    if (!valido_)
        return QDialog::Rejected;
    return QDialog::exec();
}

void TformGBase::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Only on the first show: showing again neither recentres nor moves the focus.
    if (!centrada_) {
        centrada_ = true;
        // Shown, the fields have their style and font: the size they ask for is final now.
        ajustarVentana();
        const QScreen *pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
        if (pantalla) {
            // The frame includes the title bar, so the whole window is centred on the screen's
            // free area.
            QRect r = frameGeometry();
            r.moveCenter(pantalla->availableGeometry().center());
            move(r.topLeft());
        }
        FormShow();
    }
}

void TformGBase::sinBotonPorDefecto()
{
    // Enter never presses a button: only a click, Space or the button's Alt shortcut does.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

void TformGBase::keyPressEvent(QKeyEvent *evento)
{
    // Enter on a button, or anywhere a field did not take it, moves to the next control.
    if ((evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter)
        && !(evento->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
        focusNextPrevChild(true);
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

bool TformGBase::eventFilter(QObject *objeto, QEvent *evento)
{
    // Finds the field of an editor or of the line edit inside it.
    Campo *c = campoDeEditor(objeto);
    if (!c) {
        // The line edit inside an editable drop-down list answers for the list.
        if (auto *e = qobject_cast<QLineEdit *>(objeto))
            c = campoDeEditor(e->parentWidget());
        // For an inner line edit only key presses are handled; its focus events are left to the
        // editor. Objects with no field pass straight on.
        if (!c || evento->type() != QEvent::KeyPress)
            return QDialog::eventFilter(objeto, evento);
    }
    switch (evento->type()) {
    case QEvent::KeyPress: {
        // A key rule may open a list or read the server, so the window is busy meanwhile.
        const VentanaOcupada ocupada(this);
        // A key that teclaCampo takes is eaten and never reaches the editor.
        if (teclaCampo(*c, static_cast<QKeyEvent *>(evento)))
            return true;
        break;
    }
    case QEvent::FocusIn:
        // The focus colour applies on every focus in, including a return from another window.
        colorear(*c, true);
        if (c->alEntrar)
            c->alEntrar();
        break;
    case QEvent::FocusOut: {
        // The field's rules may ask, warn or read the server.
        const VentanaOcupada ocupada(this);
        colorear(*c, false);
        if (focoSaleAOtroCampo(evento)) {
            c->control->alSalir();
            if (c->alSalir)
                c->alSalir();
        }
        // The name is refreshed on every focus out, even to a popup.
        if (c->nombre)
            refrescarNombre(*c);
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(objeto, evento);
}

bool TformGBase::teclaCampo(Campo &c, QKeyEvent *tecla)
{
    switch (tecla->key()) {
    // Inside a field Enter moves on even with Alt or Ctrl, unlike keyPressEvent.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextPrevChild(true);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Alt or Ctrl with an arrow is left to the editor.
        if (tecla->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
            return false;
        // Editors that use the arrows themselves keep them.
        if (c.control->usaFlechas())
            return false;
        // Up moves to the previous control, Down to the next.
        focusNextPrevChild(tecla->key() == Qt::Key_Down);
        return true;
    default:
        break;
    }
    // Outside Zoom, "+" opens the list instead of being typed whenever the field has a hook or a
    // selection list.
    if (tecla->text() == QLatin1String("+") && modo_ != Modo::Zoom
        && (c.alPulsarMas || (c.entidad != EntidadSeleccion::Ninguna && abrirSeleccionCodigo))) {
        seleccionarCodigo(c);
        return true;
    }
    // In a decimal field the "." key types ",": the keys 1 2 . 5 give "12,5".
    if (tecla->text() == QLatin1String(".") && c.control->puntoDecimal() && c.control->linea()) {
        c.control->linea()->insert(QStringLiteral(","));
        return true;
    }
    return false;
}

void TformGBase::escribirEnMayusculas(Campo &c)
{
    // A combo without an editable line gives no line edit, and the field is left as it is.
    QLineEdit *e = qobject_cast<QLineEdit *>(c.editor);
    if (auto *combo = qobject_cast<QComboBox *>(c.editor))
        e = combo->lineEdit();
    if (!e)
        return;
    // textEdited fires only for user typing, so the setText below does not trigger it again; the
    // cursor is put back where it was.
    connect(e, &QLineEdit::textEdited, e, [e](const QString &texto) {
        const QString mayusculas = texto.toUpper();
        if (mayusculas != texto) {
            const int cursor = e->cursorPosition();
            e->setText(mayusculas);
            e->setCursorPosition(cursor);
        }
    });
}

void TformGBase::enfocar(QWidget *editor)
{
    // For every ancestor that is a page of a tab widget, that page is selected, so a field on a
    // hidden tab becomes visible before it takes the focus.
    for (QWidget *w = editor; w && w != this; w = w->parentWidget()) {
        auto *pila = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (auto *pestanas = pila ? qobject_cast<QTabWidget *>(pila->parentWidget()) : nullptr)
            pestanas->setCurrentWidget(w);
    }
    editor->setFocus();
}

void TformGBase::seleccionarCodigo(Campo &c)
{
    if (modo_ == Modo::Zoom)
        return;
    const VentanaOcupada ocupada(this);
    // A field's own hook replaces the selection list.
    if (c.alPulsarMas) {
        c.alPulsarMas();
        return;
    }
    if (c.entidad == EntidadSeleccion::Ninguna || !abrirSeleccionCodigo)
        return;
    c.editor->setFocus();
    const qint64 elegido = abrirSeleccionCodigo(c.entidad, this);
    // Zero or less means nothing was chosen, and the field is left as it is.
    if (elegido > 0) {
        c.control->poner(elegido);
        refrescarNombre(c);
    }
}

void TformGBase::colorear(Campo &c, bool foco)
{
    // Focus out restores the palette saved in enlazar.
    if (!foco) {
        c.editor->setPalette(c.paleta);
        return;
    }
    QPalette p = c.paleta;
    // Base colours line edits; Button colours combo boxes and other button-like editors.
    p.setColor(QPalette::Base, colorFocoCampo());
    p.setColor(QPalette::Button, colorFocoCampo());
    c.editor->setPalette(p);
}

bool TformGBase::aceptaFicheros() const
{
    // Files are taken only when dropping is allowed, the row is stored and in Modificar, there is
    // a module and the attach hook is set.
    return ficheros_ && modo_ == Modo::Modificar && !moduloDocumentos_.isEmpty()
            && adjuntarDocumentoRegistro;
}

void TformGBase::bAdjuntarClick()
{
    const VentanaOcupada ocupada(this);
    // Needs a stored row's code, hence only Modificar.
    if (modo_ == Modo::Modificar && adjuntarDocumentoRegistro)
        adjuntarDocumentoRegistro(moduloDocumentos_, registro_->codigo(), QString(), this);
}

void TformGBase::bVisualizarDocumentosClick()
{
    const VentanaOcupada ocupada(this);
    // The last argument lets the document list be changed outside Zoom.
    if (modo_ != Modo::Nuevo && verDocumentosRegistro)
        verDocumentosRegistro(moduloDocumentos_, registro_->codigo(), modo_ != Modo::Zoom, this);
}

bool TformGBase::SoltarFichero(const QStringList &rutas)
{
    // Refused when files are not taken or no local path came.
    if (!aceptaFicheros() || rutas.isEmpty())
        return false;
    const VentanaOcupada ocupada(this);
    // The path goes whole: today's file systems take paths far longer than 260 characters.
    adjuntarDocumentoRegistro(moduloDocumentos_, registro_->codigo(), rutas.first(), this);
    return true;
}

void TformGBase::dragEnterEvent(QDragEnterEvent *evento)
{
    // Any URL is accepted here; dropEvent keeps only the local files.
    if (aceptaFicheros() && evento->mimeData()->hasUrls())
        evento->acceptProposedAction();
}

void TformGBase::dropEvent(QDropEvent *evento)
{
    QStringList rutas;
    // Non-local URLs are left out; with none left, SoltarFichero refuses the drop.
    for (const QUrl &u : evento->mimeData()->urls()) {
        if (u.isLocalFile())
            rutas << u.toLocalFile();
    }
    if (SoltarFichero(rutas))
        evento->acceptProposedAction();
}

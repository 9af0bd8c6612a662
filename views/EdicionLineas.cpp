/*
 * Provides in-place editing of a document's lines grid shown by a PanelLineas. One Registro holds
 * the single line being edited or appended; the grid's model is pointed at this object and calls
 * editable, valorEditado and escribir, while DelegadoEdicionLineas builds EditorCampo cell editors
 * and refuses values that do not read. Moving the current cell off the edited row schedules
 * salirDeFila, which saves through `servicio_` and reloads the panel, or goes back to the row when
 * saving fails; `moviendo_` makes filaCambiada ignore the moves this code makes itself. A toolbar
 * and eventoTecla map buttons and keys onto the same navigate, insert, delete, save, cancel and
 * refresh operations, and lineasCargadas must give a document code above 0 before anything can
 * change.
 */
#include "EdicionLineas.h"

#include "DatasetTabla.h"
#include "DelegadoRejilla.h"
#include "DescriptorTabla.h"
#include "EditorCampo.h"
#include "Mensajes.h"
#include "PanelLineas.h"
#include "Registro.h"
#include "RejillaDatos.h"
#include "UnidadProcedimientos.h"
#include "VentanaOcupada.h"
#include "VistaEdicion.h"
#include "VistaRejilla.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// These columns are never editable in the grid; editable() also refuses the parent column of the
// service.
const QStringList columnasSinEdicion {u"codigo"_s, u"codusuarioa"_s, u"codusuariom"_s, u"fechaa"_s,
                                      u"fecham"_s};

} // namespace

// The cell editors of an in-place line grid: the edit views' own kinds of editor over the
// column, so a number reads as in any field ("12a" refused, "." typed as ","). A value that
// does not read is told and the editor stays open.
class DelegadoEdicionLineas : public DelegadoRejilla
{
public:
    DelegadoEdicionLineas(EdicionLineas &edicion, FilaRaton filaRaton, QObject *parent)
        : DelegadoRejilla(std::move(filaRaton), parent)
        , edicion_(&edicion)
    { }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &opcion,
                          const QModelIndex &index) const override
    {
        // Without the EdicionLineas there is no column information, so the base class's editor is
        // used.
        if (!edicion_)
            return DelegadoRejilla::createEditor(parent, opcion, index);
        const QString columna = edicion_->nombreColumna(index.column());
        const esquema::Columna *d = descriptor(columna);
        // A cell holds one line of text, whatever the column's length, unless the grid types
        // its long texts on several lines.
        TipoEditor tipo = TipoEditor::Automatico;
        // Only long texts choose their editor here: several lines when the definition asks for it,
        // otherwise a single-line text; every other type lets EditorCampo pick.
        if (d && d->tipo == esquema::Tipo::TextoLargo)
            tipo = edicion_->definicion().textosEnVariasLineas ? TipoEditor::Multilinea
                                                               : TipoEditor::Texto;
        // The EditorCampo is kept in `editores_`, keyed by its widget, which is what the view
        // receives.
        std::unique_ptr<EditorCampo> editor = EditorCampo::crear(tipo, d, {}, parent);
        // Real columns get the decimal-point behaviour, used by eventFilter to turn a typed "."
        // into ",".
        if (d && d->tipo == esquema::Tipo::Real)
            editor->establecerPuntoDecimal(true);
        QWidget *w = editor->widget();
        // The object name "editor_" plus the column is how legible() later recovers the column
        // name.
        w->setObjectName(u"editor_"_s + columna);
        if (const BotonColumnaLinea *b = edicion_->boton(columna); b && editor->linea()) {
            QAction *a = editor->linea()->addAction(
                    QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView),
                    QLineEdit::TrailingPosition);
            a->setObjectName(u"bSeleccion_"_s + columna);
            a->setToolTip(u"Muestra la lista para seleccionar"_s);
            // createEditor is const, but emitting closeEditor needs the non-const delegate.
            auto *yo = const_cast<DelegadoEdicionLineas *>(this);
            // The editor is closed first and the lookup opens on the next event-loop pass, so no
            // cell editor is open while the lookup runs and the chosen code goes straight into the
            // row.
            QObject::connect(a, &QAction::triggered, w, [yo, w, columna] {
                // The lookup writes the chosen code into the row itself.
                Q_EMIT yo->closeEditor(w, QAbstractItemDelegate::NoHint);
                QTimer::singleShot(0, yo->edicion_.data(), [yo, columna] {
                    if (yo->edicion_)
                        yo->edicion_->abrirSeleccion(columna);
                });
            });
        }
        // When the widget is destroyed its entry, and with it the EditorCampo, leaves `editores_`,
        // so `de()` never finds a dead widget.
        QObject::connect(w, &QObject::destroyed, w,
                         [this, w] { editores_.erase(static_cast<const QObject *>(w)); });
        editores_[w] = std::move(editor);
        return w;
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &opcion,
                              const QModelIndex &index) const override
    {
        DelegadoRejilla::updateEditorGeometry(editor, opcion, index);
        // A text typed on several lines gets room for a few of them, over the rows below.
        if (EditorCampo *e = de(editor); e && e->tipo() == TipoEditor::Multilinea) {
            QRect r = editor->geometry();
            // Room for four lines plus 8 pixels; with a line spacing of 16 that is 72 pixels,
            // unless the cell is already taller.
            r.setHeight(std::max(r.height(), editor->fontMetrics().lineSpacing() * 4 + 8));
            editor->setGeometry(r);
        }
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // Widgets not created by this delegate are left alone.
        if (EditorCampo *e = de(editor))
            e->poner(index.data(Qt::EditRole));
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        EditorCampo *e = de(editor);
        if (!e)
            return;
        QVariant valor;
        QString error;
        // A value that does not read is not written to the model.
        if (!e->leer(valor, error))
            return;
        // Only what changed puts the row into edit.
        const QVariant antes = index.data(Qt::EditRole);
        // Example: null before and null now, or two equal non-null values, write nothing; null
        // before and 5 now, or 5 before and null now, write the new value.
        if (antes.isNull() == valor.isNull() && (valor.isNull() || antes == valor))
            return;
        model->setData(index, valor, Qt::EditRole);
    }

    // Whether what `editor` holds reads as a value of its column; told when not.
    bool legible(QWidget *editor) const
    {
        EditorCampo *e = de(editor);
        // An editor this delegate did not create counts as readable.
        return !e || legible(editor, e);
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        auto *w = qobject_cast<QWidget *>(objeto);
        // Only editors created here, while the EdicionLineas still exists, get the checks below.
        EditorCampo *e = w && edicion_ ? de(w) : nullptr;
        if (!e)
            return DelegadoRejilla::eventFilter(objeto, evento);
        if (evento->type() == QEvent::KeyPress) {
            auto *tecla = static_cast<QKeyEvent *>(evento);
            // Returning true swallows the "." key after inserting "," in its place.
            if (e->puntoDecimal() && tecla->text() == u"."_s && e->linea()) {
                e->linea()->insert(u","_s);
                return true;
            }
            switch (tecla->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Tab, Backtab, Return or Enter with an unreadable value are swallowed, so the
                // editor neither moves nor closes.
                if (!legible(w, e))
                    return true;
                break;
            default:
                break;
            }
        } else if (evento->type() == QEvent::FocusOut && !avisando_) {
            // A value that does not read keeps the editor, and the focus, where it is.
            if (!legible(w, e)) {
                // Returning true keeps the delegate from committing and closing on this focus
                // loss; the focus is taken back after the current event ends.
                QTimer::singleShot(0, w, [w] { w->setFocus(); });
                return true;
            }
        }
        return DelegadoRejilla::eventFilter(objeto, evento);
    }

private:
    EditorCampo *de(const QWidget *w) const
    {
        const auto i = editores_.find(static_cast<const QObject *>(w));
        return i == editores_.end() ? nullptr : i->second.get();
    }

    const esquema::Columna *descriptor(const QString &columna) const
    {
        return edicion_ ? edicion_->descriptor(columna) : nullptr;
    }

    // Whether what the editor holds reads as a value of its column; told when not.
    bool legible(QWidget *w, EditorCampo *e) const
    {
        QVariant valor;
        QString error;
        if (e->leer(valor, error))
            return true;
        // mid(7) strips the seven characters of "editor_" set in createEditor.
        const QString columna = w->objectName().mid(7);
        const esquema::Columna *d = descriptor(columna);
        // The column's label is used when it has one, else the column name; a trailing full stop
        // is dropped because the message adds its own, so "Precio." shows as "Precio".
        QString etiqueta = d && *d->etiqueta ? QString::fromUtf8(d->etiqueta) : columna;
        if (etiqueta.endsWith(u'.'))
            etiqueta.chop(1);
        avisando_ = true;
        mensajes().aviso(u"'"_s + error + u"' no es un valor válido para el campo "_s + etiqueta
                         + u"."_s);
        avisando_ = false;
        return false;
    }

    // Gone before the grid while a window closes with a cell editor open.
    QPointer<EdicionLineas> edicion_;
    // Mutable because editors are created in the const createEditor.
    mutable std::map<const QObject *, std::unique_ptr<EditorCampo>> editores_;
    mutable bool avisando_ = false;
};

// `tabla_` is looked up by the line table's name; when it is not found, descriptor() returns null
// for every column and no column is editable.
EdicionLineas::EdicionLineas(PanelLineas &panel, DefinicionEdicionLineas definicion,
                             Conexion &conexion)
    : QObject(&panel)
    , panel_(panel)
    , definicion_(std::move(definicion))
    , servicio_(conexion, definicion_.servicio)
    , registro_(std::make_unique<Registro>(*definicion_.dataset))
    , tabla_(esquema::buscarTabla(definicion_.servicio.tablaLineas.toStdString()))
{
    RejillaDatos *rejilla = panel_.rejilla();
    auto *vista = static_cast<VistaRejilla *>(rejilla->vista());
    // From here the model asks this object about editability and edited values; the destructor
    // undoes it.
    rejilla->modelo().establecerEdicion(this);
    delegado_ = new DelegadoEdicionLineas(
            *this, [vista] { return vista->filaBajoRaton(); }, vista);
    vista->setItemDelegate(delegado_);
    // Typed keys reach the editor through eventoTecla(), which sees them first.
    vista->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    vista->setTabKeyNavigation(true);
    // The current cell shows, not just its row.
    vista->setSelectionBehavior(QAbstractItemView::SelectItems);
    rejilla->establecerTeclas([this](QKeyEvent *tecla) { return eventoTecla(tecla); });
    // Changes of the current cell drive the save-on-leave logic of filaCambiada.
    connect(vista->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &EdicionLineas::filaCambiada);

    navegador_ = new QToolBar(&panel_);
    navegador_->setObjectName(u"navegador"_s);
    navegador_->setIconSize(QSize(16, 16));
    navegador_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const auto nueva = [this](const QString &nombre, QStyle::StandardPixmap icono,
                              const QString &ayuda, std::function<void()> hacer) {
        auto *a = new QAction(QApplication::style()->standardIcon(icono), ayuda, navegador_);
        a->setObjectName(nombre);
        a->setToolTip(ayuda);
        connect(a, &QAction::triggered, this, [this, hacer] {
            // A VentanaOcupada on the panel is held for as long as each action runs.
            const VentanaOcupada ocupada(&panel_);
            hacer();
        });
        navegador_->addAction(a);
    };
    nueva(u"actPrimero"_s, QStyle::SP_MediaSkipBackward, u"Primero"_s, [this] { primero(); });
    nueva(u"actAnterior"_s, QStyle::SP_MediaSeekBackward, u"Anterior"_s, [this] { anterior(); });
    nueva(u"actSiguiente"_s, QStyle::SP_MediaSeekForward, u"Siguiente"_s, [this] { siguiente(); });
    nueva(u"actUltimo"_s, QStyle::SP_MediaSkipForward, u"Último"_s, [this] { ultimo(); });
    nueva(u"actInsertar"_s, QStyle::SP_FileDialogNewFolder, u"Insertar"_s, [this] { insertar(); });
    nueva(u"actEliminar"_s, QStyle::SP_TrashIcon, u"Eliminar"_s, [this] { eliminar(); });
    nueva(u"actEditar"_s, QStyle::SP_FileDialogDetailedView, u"Editar"_s, [this] { editar(); });
    // The result is dropped: a failed save leaves the row as it was, in edit.
    nueva(u"actGuardar"_s, QStyle::SP_DialogApplyButton, u"Guardar"_s, [this] { (void)guardar(); });
    nueva(u"actCancelar"_s, QStyle::SP_DialogCancelButton, u"Cancelar"_s, [this] { cancelar(); });
    nueva(u"actRefrescar"_s, QStyle::SP_BrowserReload, u"Refrescar"_s, [this] { refrescar(); });
    navegador_->addSeparator();
    bDefecto_ = new QToolButton(navegador_);
    bDefecto_->setObjectName(u"bValoresDefecto"_s);
    bDefecto_->setText(u"D"_s);
    bDefecto_->setToolTip(u"Reestablece los valores por defecto del grid (tabla) actual"_s);
    bDefecto_->setAutoRaise(true);
    connect(bDefecto_, &QToolButton::clicked, this, &EdicionLineas::valoresDefecto);
    navegador_->addWidget(bDefecto_);
    // Sets the initial enabled states; with no document loaded, only the navigation buttons can be
    // enabled, and only when there are rows.
    actualizarAcciones();
}

EdicionLineas::~EdicionLineas()
{
    // Detaches the model so it no longer calls into this object.
    panel_.rejilla()->modelo().establecerEdicion(nullptr);
}

QAction *EdicionLineas::accion(const QString &nombre) const
{
    // Looks up by the object names given in the constructor; an unknown name gives nullptr.
    return navegador_->findChild<QAction *>(nombre);
}

void EdicionLineas::establecerSoloLectura(bool soloLectura)
{
    // Switching to read-only discards an unsaved row without saving it.
    if (soloLectura && registro_->estado() != Registro::Estado::Navegar)
        cancelar();
    soloLectura_ = soloLectura;
    actualizarAcciones();
}

bool EdicionLineas::pendiente() const
{
    // Example: a row in Editar counts as pending even if unchanged; an appended row counts only
    // once a value was written into it (tocada_).
    return registro_->estado() != Registro::Estado::Navegar
            && (registro_->estado() == Registro::Estado::Editar || tocada_);
}

void EdicionLineas::lineasCargadas(qint64 codigoDocumento)
{
    // Loading another document's lines discards an unsaved row without saving it.
    if (registro_->estado() != Registro::Estado::Navegar)
        registro_->cancel();
    codigoDocumento_ = codigoDocumento;
    registro_->establecerCodigoPadre(codigoDocumento);
    filaEditada_ = -1;
    tocada_ = false;
    panel_.rejilla()->modelo().mostrarFilaNueva(false);
    actualizarAcciones();
}

QString EdicionLineas::nombreColumna(int columna) const
{
    const TablaResultado &lineas = panel_.lineas();
    // A column out of range gives an empty name, which editable() refuses.
    return columna >= 0 && columna < lineas.columnas() ? lineas.columna(columna).nombre()
                                                       : QString();
}

const BotonColumnaLinea *EdicionLineas::boton(const QString &columna) const
{
    for (const BotonColumnaLinea &b : definicion_.botones) {
        // The first button whose column matches, case ignored, is returned.
        if (b.columna.compare(columna, Qt::CaseInsensitive) == 0)
            return &b;
    }
    return nullptr;
}

qsizetype EdicionLineas::filaEditada() const
{
    return registro_->estado() == Registro::Estado::Editar ? filaEditada_ : -1;
}

const esquema::Columna *EdicionLineas::descriptor(const QString &columna) const
{
    return tabla_ ? esquema::buscarColumna(*tabla_, columna.toStdString()) : nullptr;
}

QVariant EdicionLineas::valorEditado(int columna) const
{
    const QString nombre = nombreColumna(columna);
    // Only columns the table descriptor knows have a value in the record; others give an invalid
    // QVariant.
    return descriptor(nombre) ? registro_->valor(nombre) : QVariant();
}

bool EdicionLineas::editable(int columna) const
{
    if (soloLectura_ || codigoDocumento_ <= 0)
        return false;
    const QString nombre = nombreColumna(columna);
    if (nombre.isEmpty() || columnasSinEdicion.contains(nombre, Qt::CaseInsensitive)
        || nombre.compare(definicion_.servicio.columnaPadre, Qt::CaseInsensitive) == 0)
        return false;
    return descriptor(nombre) != nullptr;
}

bool EdicionLineas::escribir(int fila, int columna, const QVariant &valor)
{
    // The value is written only when the column is editable and the row could be put into edit, or
    // is the appended row while inserting.
    if (!editable(columna) || !comenzarEdicion(fila))
        return false;
    registro_->asignar(nombreColumna(columna), valor);
    // `tocada_` records that the appended row got a value; guardar drops an appended row that
    // never did.
    tocada_ = true;
    actualizarAcciones();
    return true;
}

int EdicionLineas::filaEditadaEnRejilla() const
{
    const ModeloLista &m = panel_.rejilla()->modelo();
    switch (registro_->estado()) {
    case Registro::Estado::Insertar:
        return m.filaNueva();
    case Registro::Estado::Editar:
        // `filaEditada_` is a data row; filaDe turns it into the grid row it shows in.
        return const_cast<ModeloLista &>(m).filaDe(filaEditada_);
    case Registro::Estado::Navegar:
        break;
    }
    return -1;
}

bool EdicionLineas::comenzarEdicion(int fila)
{
    if (soloLectura_ || codigoDocumento_ <= 0)
        return false;
    ModeloLista &m = panel_.rejilla()->modelo();
    // The appended row takes values only while inserting.
    if (fila >= 0 && fila == m.filaNueva())
        return registro_->estado() == Registro::Estado::Insertar;
    const qsizetype f = m.filaDatos(fila);
    // A grid row that maps to no data row cannot be edited.
    if (f < 0)
        return false;
    // The row already in edit needs no new locate.
    if (registro_->estado() == Registro::Estado::Editar && filaEditada_ == f)
        return true;
    // Another row in edit, or a pending insert, blocks this one until that row is saved or
    // cancelled.
    if (registro_->estado() != Registro::Estado::Navegar)
        return false;
    const qint64 codigo = panel_.lineas().valor(f, u"codigo").toLongLong();
    // The row is found again by its "codigo" value; when that fails the user is warned with the
    // record's own error, or told the line no longer exists.
    if (!registro_->locate(codigo)) {
        mensajes().aviso(registro_->error().hay() ? registro_->error().texto
                                                  : u"El registro seleccionado ya no existe."_s);
        return false;
    }
    registro_->edit();
    filaEditada_ = f;
    actualizarAcciones();
    return true;
}

QString EdicionLineas::columnaActual() const
{
    return nombreColumna(panel_.rejilla()->vista()->currentIndex().column());
}

int EdicionLineas::primeraColumnaEditable() const
{
    QHeaderView *cabecera = panel_.rejilla()->cabecera();
    // Sections are walked in visual order, so the result is the first visible editable column as
    // the user sees it; 0 when none is.
    for (int v = 0; v < cabecera->count(); ++v) {
        const int c = cabecera->logicalIndex(v);
        if (!cabecera->isSectionHidden(c) && editable(c))
            return c;
    }
    return 0;
}

void EdicionLineas::filaCambiada(const QModelIndex &actual, const QModelIndex &anterior)
{
    // Moves made by this code, and any move while nothing is in edit, are ignored.
    if (moviendo_ || registro_->estado() == Registro::Estado::Navegar)
        return;
    // Moving within the same row only reports the column change.
    if (anterior.isValid() && actual.isValid() && actual.row() == anterior.row()) {
        if (actual.column() != anterior.column())
            Q_EMIT columnaCambiada(nombreColumna(anterior.column()),
                                   nombreColumna(actual.column()));
        return;
    }
    // Only leaving the edited row triggers a save.
    if (!anterior.isValid() || anterior.row() != filaEditadaEnRejilla())
        return;
    // Leaving the edited row stores it, once this move is over.
    const ModeloLista &m = panel_.rejilla()->modelo();
    const qsizetype f = m.filaDatos(actual.row());
    // The target is kept by code, not by row number, because the reload after saving can change
    // row positions; a row without data gives 0, and then no move follows.
    const qint64 destino = f >= 0 ? panel_.lineas().valor(f, u"codigo").toLongLong() : 0;
    const int columna = actual.column();
    // Deferred so the save and the model reload do not run inside the selection model's own
    // notification.
    QTimer::singleShot(0, this, [this, destino, columna] { salirDeFila(destino, columna); });
}

void EdicionLineas::salirDeFila(qint64 codigoDestino, int columna)
{
    // The row may have been saved or cancelled before the deferred call ran.
    if (registro_->estado() == Registro::Estado::Navegar)
        return;
    if (guardar())
        irACodigo(codigoDestino, columna);
    else
        volverAFilaEditada();
}

void EdicionLineas::volverAFilaEditada()
{
    const int fila = filaEditadaEnRejilla();
    if (fila < 0)
        return;
    QTableView *vista = panel_.rejilla()->vista();
    moviendo_ = true;
    // The cursor goes back to the edited row, keeping its current column (0 when none).
    vista->setCurrentIndex(
            vista->model()->index(fila, std::max(0, vista->currentIndex().column())));
    moviendo_ = false;
}

void EdicionLineas::irACodigo(qint64 codigo, int columna)
{
    ModeloLista &m = panel_.rejilla()->modelo();
    // A code of 0 or an empty grid leaves the cursor where the reload put it.
    if (codigo <= 0 || m.rowCount() == 0)
        return;
    const qsizetype f = m.filaDatosDeCodigo(codigo);
    const int fila = f >= 0 ? m.filaDe(f) : -1;
    if (fila < 0)
        return;
    QTableView *vista = panel_.rejilla()->vista();
    moviendo_ = true;
    vista->setCurrentIndex(m.index(fila, std::max(0, columna)));
    moviendo_ = false;
}

void EdicionLineas::recargar(qint64 codigoActual, int columna)
{
    // The appended row is hidden before reloading.
    panel_.rejilla()->modelo().mostrarFilaNueva(false);
    // Cursor moves caused by the panel's reload are ignored; the reload's result is dropped.
    moviendo_ = true;
    (void)panel_.cargar(codigoDocumento_);
    moviendo_ = false;
    irACodigo(codigoActual, columna);
}

void EdicionLineas::actualizarAcciones()
{
    const bool navegando = registro_->estado() == Registro::Estado::Navegar;
    const bool abierto = codigoDocumento_ > 0;
    // Changes need an open document and no read-only state.
    const bool cambia = abierto && !soloLectura_;
    const bool hayFilas = panel_.rejilla()->modelo().rowCount() > 0;
    accion(u"actPrimero"_s)->setEnabled(hayFilas);
    accion(u"actAnterior"_s)->setEnabled(hayFilas);
    accion(u"actSiguiente"_s)->setEnabled(hayFilas);
    accion(u"actUltimo"_s)->setEnabled(hayFilas);
    accion(u"actInsertar"_s)->setEnabled(cambia);
    accion(u"actEliminar"_s)->setEnabled(cambia && hayFilas);
    accion(u"actEditar"_s)->setEnabled(cambia && navegando && hayFilas);
    accion(u"actGuardar"_s)->setEnabled(cambia && !navegando);
    accion(u"actCancelar"_s)->setEnabled(cambia && !navegando);
    accion(u"actRefrescar"_s)->setEnabled(abierto);
}

void EdicionLineas::repintar()
{
    panel_.rejilla()->modelo().edicionCambiada();
    actualizarAcciones();
}

void EdicionLineas::primero()
{
    panel_.rejilla()->irAFila(0);
}

void EdicionLineas::anterior()
{
    panel_.rejilla()->irAFila(std::max(0, panel_.rejilla()->filaActual() - 1));
}

void EdicionLineas::siguiente()
{
    panel_.rejilla()->irAFila(panel_.rejilla()->filaActual() + 1);
}

void EdicionLineas::ultimo()
{
    panel_.rejilla()->irAFila(panel_.rejilla()->modelo().rowCount() - 1);
}

void EdicionLineas::insertar()
{
    // Any pending row is saved first; when that save fails, no row is appended.
    if (soloLectura_ || codigoDocumento_ <= 0 || !guardar())
        return;
    registro_->append();
    tocada_ = false;
    filaEditada_ = -1;
    ModeloLista &m = panel_.rejilla()->modelo();
    m.mostrarFilaNueva(true);
    QTableView *vista = panel_.rejilla()->vista();
    moviendo_ = true;
    // The cursor lands on the appended row, at the first editable column; `moviendo_` keeps
    // filaCambiada from treating this as leaving a row.
    vista->setCurrentIndex(m.index(m.filaNueva(), primeraColumnaEditable()));
    moviendo_ = false;
    vista->setFocus();
    actualizarAcciones();
}

void EdicionLineas::eliminar()
{
    if (soloLectura_ || codigoDocumento_ <= 0)
        return;
    // Deleting the unsaved appended row only cancels it, with no question asked.
    if (registro_->estado() == Registro::Estado::Insertar) {
        cancelar();
        return;
    }
    const qint64 codigo = panel_.codigoActual();
    if (codigo <= 0)
        return;
    if (!mensajes().preguntaSiNo(u"¿Desea eliminar la línea actual?"_s))
        return;
    // An edit in progress is discarded before the line is deleted.
    if (registro_->estado() == Registro::Estado::Editar)
        registro_->cancel();
    filaEditada_ = -1;
    tocada_ = false;
    // A failure that reports an error stops here; a false result without an error still reloads.
    if (!servicio_.borrar(codigoDocumento_, codigo) && servicio_.error().hay())
        return;
    const int fila = panel_.rejilla()->filaActual();
    // Reloads without moving the cursor, then goes to the former row position, clamped at 0.
    recargar(0, 0);
    panel_.rejilla()->irAFila(std::max(0, fila));
    actualizarAcciones();
}

void EdicionLineas::editar()
{
    comenzarEdicion(panel_.rejilla()->filaActual());
    // Repaints even when the row could not be put into edit.
    repintar();
}

bool EdicionLineas::guardar()
{
    if (registro_->estado() == Registro::Estado::Navegar)
        return true;
    QTableView *vista = panel_.rejilla()->vista();
    // A value still in a cell editor is checked and committed first; one that does not read stops
    // the save.
    if (!confirmarCelda())
        return false;
    if (registro_->estado() == Registro::Estado::Insertar && !tocada_) {
        // An appended row the user never touched is no line.
        cancelar();
        return true;
    }
    // The current column is kept for placing the cursor after the reload.
    const int columna = vista->currentIndex().column();
    if (!servicio_.guardar(*registro_)) {
        // Values, edit state and cursor stay as they were.
        repintar();
        return false;
    }
    // Read before the reload; after an insert this is the new line's code, so the cursor lands on
    // it.
    const qint64 codigo = registro_->codigo();
    filaEditada_ = -1;
    tocada_ = false;
    recargar(codigo, columna);
    actualizarAcciones();
    return true;
}

bool EdicionLineas::confirmarCelda()
{
    auto *vista = static_cast<VistaRejilla *>(panel_.rejilla()->vista());
    // A value still in a cell editor goes into the row first; one that does not read stops.
    if (QWidget *editor = vista->indexWidget(vista->currentIndex())) {
        if (!delegado_->legible(editor))
            return false;
        vista->confirmarEditor(editor);
    }
    return true;
}

bool EdicionLineas::guardarEnTransaccion()
{
    // Unlike guardar, this neither reloads the panel nor clears `filaEditada_` and `tocada_`; it
    // repaints whether or not the save worked.
    if (!confirmarCelda())
        return false;
    if (registro_->estado() == Registro::Estado::Navegar)
        return true;
    if (registro_->estado() == Registro::Estado::Insertar && !tocada_) {
        cancelar();
        return true;
    }
    const bool ok = servicio_.guardar(*registro_);
    repintar();
    return ok;
}

void EdicionLineas::restaurar(Registro::Copia copia)
{
    // The record is set back to the given copy and the grid repainted to show it.
    registro_->restaurar(std::move(copia));
    repintar();
}

void EdicionLineas::cancelar()
{
    if (registro_->estado() == Registro::Estado::Navegar)
        return;
    // Whether it was an insert is read before cancel() changes the state.
    const bool nueva = registro_->estado() == Registro::Estado::Insertar;
    registro_->cancel();
    filaEditada_ = -1;
    tocada_ = false;
    ModeloLista &m = panel_.rejilla()->modelo();
    if (nueva) {
        moviendo_ = true;
        m.mostrarFilaNueva(false);
        // The appended row disappears and the cursor goes to the last row; `moviendo_` keeps
        // filaCambiada from reacting to these moves.
        panel_.rejilla()->irAFila(m.rowCount() - 1);
        moviendo_ = false;
    }
    repintar();
}

void EdicionLineas::refrescar()
{
    // Refreshing saves first; when the save fails, nothing is reloaded and the edit stays.
    if (!guardar())
        return;
    recargar(panel_.codigoActual(), panel_.rejilla()->vista()->currentIndex().column());
    actualizarAcciones();
}

void EdicionLineas::valoresDefecto()
{
    if (!mensajes().preguntaSiNo(
                u"¿Desea reestablecer los valores por defecto para el grid actual?"_s))
        return;
    RejillaDatos *rejilla = panel_.rejilla();
    (void)borrarConfiguracionGrid(rejilla->claveDiseno());
    rejilla->aplicarDisenoBase();
}

bool EdicionLineas::asignarEnFilaActual(const QString &columna, const QVariant &valor)
{
    ModeloLista &m = panel_.rejilla()->modelo();
    const int c = m.indiceColumna(columna);
    const int fila = panel_.rejilla()->vista()->currentIndex().row();
    // Fails when the model has no such column, there is no current row, or escribir refuses the
    // write.
    if (c < 0 || fila < 0 || !escribir(fila, c, valor))
        return false;
    repintar();
    return true;
}

void EdicionLineas::abrirSeleccion(const QString &columna)
{
    const BotonColumnaLinea *b = boton(columna);
    // Needs a button for the column, a writable open document and the lookup callback
    // `abrirSeleccionCodigo`.
    if (!b || soloLectura_ || codigoDocumento_ <= 0 || !abrirSeleccionCodigo)
        return;
    if (panel_.rejilla()->vista()->currentIndex().row() < 0)
        return;
    const qint64 codigo = abrirSeleccionCodigo(b->entidad, panel_.window());
    // A code of 0 or less means nothing was chosen; the cell stays as it was.
    if (codigo > 0)
        (void)asignarEnFilaActual(columna, codigo);
    // Back in the grid, on the same cell, once the lookup has given the focus back.
    QTableView *vista = panel_.rejilla()->vista();
    vista->setFocus();
    // The focus is set again after the current event ends, with the window activated, since
    // closing the lookup can hand the focus elsewhere.
    QTimer::singleShot(0, vista, [vista] {
        vista->window()->activateWindow();
        vista->setFocus();
    });
}

bool EdicionLineas::eventoTecla(QKeyEvent *tecla)
{
    auto *vista = static_cast<VistaRejilla *>(panel_.rejilla()->vista());
    const QModelIndex actual = vista->currentIndex();
    // The keypad modifier is ignored, so Ctrl+Delete counts the same from either key block.
    const Qt::KeyboardModifiers mods = tecla->modifiers() & ~Qt::KeypadModifier;
    switch (tecla->key()) {
    case Qt::Key_Escape:
        // Escape with nothing in edit is left to others.
        if (registro_->estado() == Registro::Estado::Navegar)
            return false;
        cancelar();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter works the grid, never the window; the cell editor's own Enter (passed on by
        // the editor) has already handed its value over.
        if (vista->indexWidget(actual))
            return true;
        // Enter on an editable cell opens its editor; otherwise it saves the row.
        if (actual.isValid() && editable(actual.column()))
            vista->edit(actual);
        else
            (void)guardar();
        return true;
    case Qt::Key_Insert:
        insertar();
        return true;
    case Qt::Key_Delete:
        // Only Ctrl+Delete deletes; plain Delete is passed on.
        if (mods == Qt::ControlModifier) {
            eliminar();
            return true;
        }
        return false;
    default:
        break;
    }
    // "+" on a column whose button has `conMas` opens the lookup instead of typing the character.
    if (tecla->text() == u"+"_s && actual.isValid()) {
        if (const BotonColumnaLinea *b = boton(nombreColumna(actual.column())); b && b->conMas) {
            abrirSeleccion(b->columna);
            return true;
        }
    }
    const QString texto = tecla->text();
    // Printable text typed without Ctrl, Alt or Meta is consumed even on a cell that is not
    // editable, so it never reaches anything else.
    if (!texto.isEmpty() && texto.at(0).isPrint()
        && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // Typing in a cell starts its editor with what was typed.
        if (actual.isValid() && editable(actual.column()))
            vista->editarConTecla(tecla);
        return true;
    }
    return false;
}

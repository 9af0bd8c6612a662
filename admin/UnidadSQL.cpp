/*
 * Modal dialog for browsing and editing saved SQL queries one row at a time behind a navigator
 * toolbar. cargar reads the ordered list of codes into codigos_, and irA locates the row at a
 * position into registro_. mostrar copies the row into the editors, and volcar copies the editors
 * back, putting the row into edit on the first change. Each move, insert or refresh first posts a
 * pending edit through guardar, and a failed post keeps the user on that row. Seleccionar saves
 * the row and closes, leaving its SQL in seleccionada_.
 */
#include "UnidadSQL.h"

#include "DatasetTabla.h"
#include "Formatos.h"
#include "Mensajes.h"
#include "Registro.h"
#include "TablaResultado.h"
#include "UnidadModuloDatos.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TformSQL::TformSQL(QWidget *parent, const QString *sqlNueva)
    : QDialog(parent)
    , registro_(md().tSQL.crearRegistro())
{
    setObjectName(u"formSQL"_s);
    setWindowTitle(u"Mantenimiento de consultas SQL"_s);
    setModal(true);

    auto *navegador = new QToolBar(this);
    navegador->setObjectName(u"navegador"_s);
    // Each button is described by its object name, tooltip, icon and the member it calls. A null
    // member marks Save, because guardar returns bool and does not fit the void member type, so it
    // gets a lambda instead.
    struct Boton
    {
        const char *nombre;
        const char *ayuda;
        QStyle::StandardPixmap icono;
        void (TformSQL::*accion)();
    };
    const Boton botones[] = {
            {"actPrimero", "Primero", QStyle::SP_MediaSkipBackward, &TformSQL::primero},
            {"actAnterior", "Anterior", QStyle::SP_MediaSeekBackward, &TformSQL::anterior},
            {"actSiguiente", "Siguiente", QStyle::SP_MediaSeekForward, &TformSQL::siguiente},
            {"actUltimo", "Último", QStyle::SP_MediaSkipForward, &TformSQL::ultimo},
            {"actInsertar", "Insertar", QStyle::SP_FileDialogNewFolder, &TformSQL::insertar},
            {"actEliminar", "Eliminar", QStyle::SP_TrashIcon, &TformSQL::eliminar},
            {"actEditar", "Editar", QStyle::SP_FileDialogDetailedView, &TformSQL::editar},
            {"actGuardar", "Guardar", QStyle::SP_DialogApplyButton, nullptr},
            {"actCancelar", "Cancelar", QStyle::SP_DialogCancelButton, &TformSQL::cancelar},
            {"actRefrescar", "Refrescar", QStyle::SP_BrowserReload, &TformSQL::refrescar},
    };
    for (const Boton &b : botones) {
        QAction *a
                = navegador->addAction(style()->standardIcon(b.icono), QString::fromUtf8(b.ayuda));
        // accion() later finds the actions by these object names.
        a->setObjectName(QString::fromLatin1(b.nombre));
        a->setToolTip(QString::fromUtf8(b.ayuda));
        if (b.accion)
            connect(a, &QAction::triggered, this, b.accion);
        else
            connect(a, &QAction::triggered, this, [this] { (void)guardar(); });
    }

    txtNombre = new QLineEdit(this);
    txtNombre->setObjectName(u"nombre"_s);
    txtNombre->setMaxLength(100);
    txtDescripcion = new QLineEdit(this);
    txtDescripcion->setObjectName(u"descripcion"_s);
    txtDescripcion->setMaxLength(255);
    memSQL = new QPlainTextEdit(this);
    memSQL->setObjectName(u"sql"_s);
    // Tab moves the focus instead of typing a tab into the SQL.
    memSQL->setTabChangesFocus(true);
    txtFecha = new QLineEdit(this);
    txtFecha->setObjectName(u"fecha"_s);
    txtFecha->setEnabled(false);
    chkModificacion = new QCheckBox(u"Consulta de modificación"_s, this);
    chkModificacion->setObjectName(u"modificacion"_s);
    auto *campos = new QFormLayout;
    campos->addRow(u"Nombre"_s, txtNombre);
    campos->addRow(u"Descripción"_s, txtDescripcion);
    campos->addRow(u"SQL"_s, memSQL);
    campos->addRow(u"Fecha"_s, txtFecha);
    campos->addRow(QString(), chkModificacion);
    // Typing into a shown row puts it into edit, as a data-aware field does.
    for (QLineEdit *e : {txtNombre, txtDescripcion})
        connect(e, &QLineEdit::textEdited, this, &TformSQL::volcar);
    // textChanged also fires on setPlainText from mostrar, which is why volcar ignores calls while
    // mostrando_ is set.
    connect(memSQL, &QPlainTextEdit::textChanged, this, &TformSQL::volcar);
    // clicked fires only for user clicks, not for setChecked from mostrar.
    connect(chkModificacion, &QCheckBox::clicked, this, &TformSQL::volcar);

    auto *bSeleccionar = new QPushButton(u"&Seleccionar"_s, this);
    bSeleccionar->setObjectName(u"bSeleccionar"_s);
    bSeleccionar->setToolTip(u"Selecciona este SQL para ejecutar"_s);
    bSeleccionar->setAutoDefault(false);
    connect(bSeleccionar, &QPushButton::clicked, this, [this] { (void)bSeleccionarClick(); });
    auto *bCerrar = new QPushButton(u"&Cerrar"_s, this);
    bCerrar->setObjectName(u"bCerrar"_s);
    bCerrar->setAutoDefault(false);
    connect(bCerrar, &QPushButton::clicked, this, &TformSQL::bCerrarClick);
    auto *filaBotones = new QHBoxLayout;
    filaBotones->addStretch(1);
    filaBotones->addWidget(bSeleccionar);
    filaBotones->addWidget(bCerrar);

    auto *capa = new QVBoxLayout(this);
    capa->addWidget(navegador);
    capa->addLayout(campos, 1);
    capa->addLayout(filaBotones);
    resize(620, 420);

    // Asks for code 0. Unless a query has that code, the first one is shown.
    cargar(0);
    // When opened with a text to save, a new row is started and holds that text.
    if (sqlNueva) {
        insertar();
        memSQL->setPlainText(*sqlNueva);
        volcar();
    }
}

TformSQL::~TformSQL() = default;

QAction *TformSQL::accion(const QString &nombre) const
{
    // Searches all children by object name and gives null for an unknown name.
    return findChild<QAction *>(nombre);
}

void TformSQL::cargar(qint64 codigo)
{
    TablaResultado r;
    codigos_.clear();
    // A failed query is told to the user, and the dialog goes on with whatever r holds.
    if (!md().bd.consultar(u"SELECT codigo FROM consultasql ORDER BY codigo"_s, r))
        mensajes().error(md().bd.ultimoError().texto);
    for (qsizetype i = 0; i < r.filas(); ++i)
        codigos_.push_back(r.columna(0).entero(i));
    // Gives the position of the wanted code, else 0, or -1 when there are no codes. For example,
    // with codes 3, 5 and 9, code 5 gives 1 and code 4 gives 0.
    int posicion = codigos_.empty() ? -1 : 0;
    for (size_t i = 0; i < codigos_.size(); ++i) {
        if (codigos_[i] == codigo)
            posicion = static_cast<int>(i);
    }
    // Reset so that irA cannot mistake the new position for the one already shown and skip
    // locating it.
    posicion_ = -1;
    irA(posicion);
}

void TformSQL::irA(int posicion)
{
    // A pending edit or insert is posted first, and if that fails the move is dropped so nothing
    // typed is lost.
    if (registro_->estado() != Registro::Estado::Navegar && !guardar())
        return;
    if (codigos_.empty()) {
        posicion_ = -1;
        mostrar();
        return;
    }
    // Positions past either end are clamped. With three codes, 5 becomes 2 and -1 becomes 0.
    posicion = std::clamp(posicion, 0, static_cast<int>(codigos_.size()) - 1);
    // The same position with its row loaded is only redisplayed, not read again.
    if (posicion == posicion_ && registro_->hayFila()) {
        mostrar();
        return;
    }
    posicion_ = posicion;
    // The row may have been deleted since the codes were read. The user is warned and shown
    // whatever the record then holds.
    if (!registro_->locate(codigos_[static_cast<size_t>(posicion_)]))
        mensajes().aviso(u"El registro seleccionado ya no existe."_s);
    mostrar();
}

void TformSQL::mostrar()
{
    // While set, volcar treats these changes as display rather than typing and does not put the
    // row into edit.
    mostrando_ = true;
    // A new row has no stored row yet, but its fields are shown and editable.
    const bool fila = registro_->hayFila() || registro_->estado() == Registro::Estado::Insertar;
    txtNombre->setText(fila ? registro_->texto(u"nombre") : QString());
    txtDescripcion->setText(fila ? registro_->texto(u"descripcion") : QString());
    memSQL->setPlainText(fila ? registro_->texto(u"sql") : QString());
    const QVariant fecha = registro_->valor(u"fecha");
    txtFecha->setText(fila && !fecha.isNull() ? formatearFechaHora(fecha.toDateTime()) : QString());
    // The flag is stored as "S" or "N", and any other value shows unticked.
    chkModificacion->setChecked(fila && registro_->texto(u"modificacion") == u"S"_s);
    for (QWidget *w :
         std::initializer_list<QWidget *> {txtNombre, txtDescripcion, memSQL, chkModificacion})
        w->setEnabled(fila);
    mostrando_ = false;
    actualizarAcciones();
}

void TformSQL::volcar()
{
    // Skips changes made by mostrar and changes with no row to write to.
    if (mostrando_ || (!registro_->hayFila() && registro_->estado() == Registro::Estado::Navegar))
        return;
    // The first change on a shown row switches it to edit. If edit fails, nothing is copied.
    if (registro_->estado() == Registro::Estado::Navegar && !registro_->edit())
        return;
    registro_->asignar(u"nombre", txtNombre->text());
    registro_->asignar(u"descripcion", txtDescripcion->text());
    registro_->asignar(u"sql", memSQL->toPlainText());
    // All four fields are copied each time, not only the one that changed.
    registro_->asignar(u"modificacion", chkModificacion->isChecked() ? u"S"_s : u"N"_s);
    actualizarAcciones();
}

void TformSQL::actualizarAcciones()
{
    const bool navegando = registro_->estado() == Registro::Estado::Navegar;
    const bool hay = !codigos_.empty();
    for (const auto nombre : {u"actPrimero", u"actAnterior", u"actSiguiente", u"actUltimo"})
        accion(QString::fromUtf16(nombre))->setEnabled(hay);
    accion(u"actInsertar"_s)->setEnabled(true);
    accion(u"actEliminar"_s)->setEnabled(hay && registro_->hayFila());
    accion(u"actEditar"_s)->setEnabled(navegando && registro_->hayFila());
    accion(u"actGuardar"_s)->setEnabled(!navegando);
    accion(u"actCancelar"_s)->setEnabled(!navegando);
    accion(u"actRefrescar"_s)->setEnabled(true);
}

void TformSQL::insertar()
{
    if (registro_->estado() != Registro::Estado::Navegar && !guardar())
        return;
    // The data module starts the row: fecha now, modificacion "N".
    registro_->append();
    mostrar();
    txtNombre->setFocus();
}

void TformSQL::eliminar()
{
    // Deleting a new row that was never stored just discards it.
    if (registro_->estado() == Registro::Estado::Insertar) {
        cancelar();
        return;
    }
    if (!registro_->hayFila())
        return;
    // A "No" keeps what was being typed into the row.
    if (!mensajes().preguntaSiNo(u"¿Desea eliminar el registro?"_s))
        return;
    // Any pending edit is dropped before the stored row is removed.
    registro_->cancel();
    if (!registro_->remove()) {
        mensajes().error(registro_->error().texto);
        return;
    }
    // Shows the next query in order, or after the last one asks for code 0, which gives the first.
    // For example, with codes 3, 5 and 9, deleting 5 moves to 9.
    cargar(posicion_ + 1 < static_cast<int>(codigos_.size())
                   ? codigos_[static_cast<size_t>(posicion_ + 1)]
                   : 0);
}

void TformSQL::editar()
{
    // edit's result is ignored, and the buttons are updated either way.
    if (registro_->hayFila() && registro_->estado() == Registro::Estado::Navegar)
        (void)registro_->edit();
    actualizarAcciones();
}

bool TformSQL::guardar()
{
    if (registro_->estado() == Registro::Estado::Navegar)
        return true;
    // Copies the editors once more so the row holds exactly what is on screen when posted.
    volcar();
    // On a failed post the row stays being edited, and callers stop what they were doing.
    if (!registro_->post())
        return false;
    // Reloads the codes so a new row takes its place in the ordered list and stays shown.
    cargar(registro_->codigo());
    return true;
}

void TformSQL::cancelar()
{
    registro_->cancel();
    mostrar();
}

void TformSQL::refrescar()
{
    if (registro_->estado() != Registro::Estado::Navegar && !guardar())
        return;
    // Reads the code list again and stays on the current query when there is one.
    cargar(registro_->hayFila() ? registro_->codigo() : 0);
}

bool TformSQL::bSeleccionarClick()
{
    // Only a stored row or a new one can be selected.
    const bool fila = registro_->hayFila() || registro_->estado() == Registro::Estado::Insertar;
    if (!fila)
        return false;
    // Taken before guardar, because guardar reloads and redisplays the row.
    const QString sql = memSQL->toPlainText();
    if (!guardar())
        return false;
    seleccionada_ = sql;
    accept();
    return true;
}

void TformSQL::reject()
{
    // A row not stored is dropped.
    registro_->cancel();
    QDialog::reject();
}

#include "UnidadSeleccionMultiple.h"

#include "DescriptorTabla.h"
#include "Mensajes.h"
#include "RejillaDatos.h"
#include "UnidadModuloDatos.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The uninvoiced delivery notes; the supplier's condition goes unless all are asked for.
const QString albaranes
        = u"select a.codigo, a.numero, a.fecha, t.nombre Proveedor, a.observacion from "
          u"albaranproveedor a, tercero t where t.codigo = a.codigoproveedor and "
          u"a.facturado = 'N'"_s;
// Appended only while the list is limited to one supplier; its parameter pCodigo is set just
// before opening.
const QString delProveedor = u" and a.codigoproveedor = :pCodigo"_s;

} // namespace

TFormSeleccionMultiple::TFormSeleccionMultiple(int entidad, qint64 codigoProveedor, QWidget *parent)
    : QDialog(parent)
    , entidad_(entidad)
    , codigoProveedor_(codigoProveedor)
{
    setObjectName(u"FormSeleccionMultiple"_s);
    setWindowTitle(u"Selección de albaranes para la factura actual..."_s);
    rejilla_ = new RejillaDatos(this);
    rejilla_->setObjectName(u"Grid"_s);
    QTableView *vista = rejilla_->vista();
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vista->setToolTip(
            u"Pulse las teclas de cursor (arriba o abajo) manteniendo pulsada la tecla de "
            u"mayúsculas"_s);
    vista->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto *barra = new QToolBar(this);
    barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    struct Definicion
    {
        const char *nombre;
        const char *titulo;
        const char *ayuda;
        QKeySequence atajo;
        void (TFormSeleccionMultiple::*accion)();
    };
    // Each entry becomes one action on both the toolbar and the grid's context menu; the shortcuts
    // work anywhere in the window.
    const Definicion acciones[] = {
            {"actInsertarRegistros", "Insertar registros seleccionados",
             "Añade los registros seleccionados", QKeySequence(u"Ctrl+A"_s),
             &TFormSeleccionMultiple::actInsertarRegistrosExecute},
            {"ActMostrarTodos", "Mostrar todos", "Muestra todos los registros",
             QKeySequence(u"Ctrl+M"_s), &TFormSeleccionMultiple::ActMostrarTodosExecute},
            {"ActSeleccionarTodos", "Seleccionar todos",
             "Selecciona todos los albaranes de la lista", QKeySequence(u"Ctrl+T"_s),
             &TFormSeleccionMultiple::ActSeleccionarTodosExecute},
            {"ActQuitar", "Quitar selección", "Quita la selección actual",
             QKeySequence(u"Ctrl+Q"_s), &TFormSeleccionMultiple::ActQuitarExecute},
            {"ActCerrar", "Cerrar ventana", "Cierra esta ventana", QKeySequence(Qt::Key_F12),
             &TFormSeleccionMultiple::ActCerrarExecute},
            {"actRefrescar", "Refrescar",
             "Refresca la visualización actual, se perderá la selección", QKeySequence(),
             &TFormSeleccionMultiple::actRefrescarExecute},
    };
    for (const Definicion &d : acciones) {
        auto *a = new QAction(QString::fromUtf8(d.titulo), this);
        a->setObjectName(QString::fromLatin1(d.nombre));
        a->setToolTip(QString::fromUtf8(d.ayuda));
        a->setStatusTip(a->toolTip());
        a->setShortcut(d.atajo);
        a->setShortcutContext(Qt::WindowShortcut);
        // Actions are found again by object name through accion().
        connect(a, &QAction::triggered, this, d.accion);
        barra->addAction(a);
        vista->addAction(a);
    }
    // What "Mostrar todos" brings, said where the user points at it.
    accion(u"ActMostrarTodos")
            ->setStatusTip(u"Muestra todos los albaranes (de todos los distribuidores) excepto "
                           u"los facturados"_s);

    auto *capa = new QVBoxLayout(this);
    capa->addWidget(barra);
    capa->addWidget(rejilla_, 1);
    resize(720, 420);
    // The first load happens here, so the dialog already shows rows when construction ends.
    actRefrescarExecute();
    QApplication::restoreOverrideCursor();
}

TFormSeleccionMultiple::~TFormSeleccionMultiple()
{
    rejilla_->soltarDatos();
}

// Searches the dialog's children by object name; nullptr when no action has that name.
QAction *TFormSeleccionMultiple::accion(QStringView nombre) const
{
    return findChild<QAction *>(nombre.toString());
}

void TFormSeleccionMultiple::actRefrescarExecute()
{
    // The grid releases the rows before filas_ is cleared and refilled, so it never shows rows
    // that are changing.
    rejilla_->soltarDatos();
    filas_.limpiar();
    if (entidad_ == entidadAlbaranes) {
        Consulta &q = md().tSeleccionMultiple;
        q.establecerSql(todos_ ? albaranes : albaranes + delProveedor);
        if (!todos_)
            q.parametros().poner(u"pCodigo"_s, codigoProveedor_);
        // On success the rows are moved out of the query into filas_; on failure filas_ stays
        // empty and the error text is shown. Either way the query is closed.
        if (q.abrir())
            filas_ = std::move(q.filas());
        else
            mensajes().error(q.error().texto);
        q.cerrar();
    }
    // Columns are laid out from the albaranproveedor schema with numero captioned "Nº"; without
    // that table in the schema the grid gets no columns.
    const esquema::Tabla *tabla = esquema::buscarTabla("albaranproveedor");
    rejilla_->establecerDatos(&filas_,
                              tabla ? columnasRejilla(filas_, *tabla,
                                                      {{u"codigo"_s},
                                                       {u"numero"_s, u"Nº"_s},
                                                       {u"fecha"_s},
                                                       {u"Proveedor"_s},
                                                       {u"observacion"_s}})
                                    : std::vector<ModeloLista::Columna> {});
    // A refresh starts with nothing selected, as the action's hint warns.
    rejilla_->vista()->clearSelection();
}

void TFormSeleccionMultiple::ActMostrarTodosExecute()
{
    // Once set, the supplier condition is left out of every later refresh too.
    todos_ = true;
    actRefrescarExecute();
}

void TFormSeleccionMultiple::ActSeleccionarTodosExecute()
{
    rejilla_->vista()->selectAll();
}

void TFormSeleccionMultiple::ActQuitarExecute()
{
    rejilla_->vista()->clearSelection();
}

QList<qint64> TFormSeleccionMultiple::marcados() const
{
    QList<qint64> codigos;
    // Without a codigo column no codes are returned.
    const int columna = filas_.indice(u"codigo");
    if (columna < 0)
        return codigos;
    QModelIndexList filas = rejilla_->vista()->selectionModel()->selectedRows();
    // Sorted by view row so codes come out in display order: rows 5 and 2 selected give row 2's
    // code first.
    std::sort(filas.begin(), filas.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &i : filas) {
        const qsizetype dato = rejilla_->modelo().filaDatos(i.row());
        // Rows of the view with no data row behind them are skipped.
        if (dato >= 0)
            codigos << filas_.columna(columna).entero(dato);
    }
    return codigos;
}

void TFormSeleccionMultiple::actInsertarRegistrosExecute()
{
    const QList<qint64> codigos = marcados();
    if (codigos.isEmpty()) {
        mensajes().aviso(u"Debe seleccionar, al menos, un albarán."_s);
        return;
    }
    // The count asked about is the number of codes found, not of rows selected.
    if (!mensajes().preguntaAceptarCancelar(
                u"Se van a añadir ["_s + QString::number(codigos.size())
                + u"] partes a la factura actual.\n\n  · Pulse Aceptar para continuar.\n  · "
                  u"Pulse Cancelar para anular el proceso."_s))
        return;
    // Codes are kept only once the user confirms; Cancel leaves the dialog open and seleccionados_
    // as it was.
    seleccionados_ = codigos;
    accept();
}

void TFormSeleccionMultiple::ActCerrarExecute()
{
    reject();
}

void TFormSeleccionMultiple::done(int resultado)
{
    QApplication::restoreOverrideCursor();
    QDialog::done(resultado);
}

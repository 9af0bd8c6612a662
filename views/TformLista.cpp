/*
 * A list window shows the rows of a query in a data grid under a toolbar, and each action works on
 * the current row. The constructor builds the actions and the toolbar, then FormCreate applies the
 * grid layout, fills the grid and enables each action by permission and by whether an edit view
 * exists. Nuevo and Modificar open the edit view and then refill the grid at the same row number,
 * Eliminar deletes in one transaction after its checks, and the export actions go through
 * ExportadorLista. filas_ owns the rows the grid reads through a pointer, so the grid lets go of
 * them before they are replaced. FormClose runs once, from closeEvent or the destructor, and
 * stores the row number and the grid layout.
 */
#include "TformLista.h"

#include "Configuracion.h"
#include "DatosSesion.h"
#include "EstadoNavegacion.h"
#include "ExportacionLista.h"
#include "Mensajes.h"
#include "RegistroEdicion.h"
#include "RejillaDatos.h"
#include "TransaccionBD.h"
#include "UnidadProcedimientos.h"
#include "UnidadSeleccion.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Settings section holding the row number each list was on when it closed, keyed by clavePosicion;
// FormCreate reads it and FormClose writes it.
const QString seccionPosicion = u"Posición final"_s;

// Deletes the record `codigo` of `tabla` with what goes before it (`antes`, the stock when
// `devolucion` is given, then the statements of `borradosPrevios`), all or nothing. The failure, if
// any, is returned after the rollback, so no lock is held while it is shown.
ErrorBD borrarEnTransaccion(Conexion &bd, const QString &tabla, qint64 codigo,
                            const DevolucionStock *devolucion, const QStringList &borradosPrevios,
                            const std::function<ErrorBD(Conexion &, qint64)> &antes)
{
    // One parameter serves every statement in the transaction: each borradosPrevios statement and
    // the final DELETE bind the record's code as :pCodigo.
    const Parametros parametro {{u"pCodigo"_s, codigo}};
    // Every early return below leaves this scope without confirmar(), so nothing before the
    // failing step is kept.
    TransaccionBD transaccion(bd);
    if (!transaccion.abierta())
        return transaccion.error();
    if (antes) {
        if (const ErrorBD e = antes(bd, codigo); e.hay())
            return e;
    }
    if (devolucion) {
        // Only success matters here; the count devolverStock returns is not used.
        const ResultadoBD<qsizetype> devuelto = devolverStock(bd, *devolucion, codigo);
        if (!devuelto.ok())
            return devuelto.error;
    }
    for (const QString &sql : borradosPrevios) {
        if (!bd.ejecutar(sql, parametro))
            return bd.ultimoError();
    }
    // The table name is pasted into the statement, while the code is bound as a parameter. The
    // record goes last, after everything that depends on it.
    if (!bd.ejecutar(u"DELETE FROM "_s + tabla + u" WHERE codigo = :pCodigo"_s, parametro))
        return bd.ultimoError();
    // A failed commit is also returned; ActEliminarExecute treats an error whose sentencia is
    // COMMIT and whose number is a connection error as an uncertain outcome.
    if (!transaccion.confirmar())
        return transaccion.error();
    return {};
}

// Uses the icon of the desktop theme when it has `tema`, otherwise the standard pixmap of the
// widget's style.
QIcon icono(QWidget *w, const char *tema, QStyle::StandardPixmap alternativo)
{
    return QIcon::fromTheme(QString::fromLatin1(tema), w->style()->standardIcon(alternativo));
}

struct IconoAccion
{
    const char *nombre;
    const char *tema;
    QStyle::StandardPixmap alternativo;
};

// Maps an action's icon name to a theme icon and a fallback pixmap. crearAccion searches it by
// name, and an action whose name is absent or passed as nullptr gets no icon.
constexpr IconoAccion iconos[] = {
        {"ActNuevo", "document-new", QStyle::SP_FileDialogNewFolder},
        {"ActModificar", "document-edit", QStyle::SP_FileDialogDetailedView},
        {"ActEliminar", "edit-delete", QStyle::SP_TrashIcon},
        {"ActVisualizar", "document-preview", QStyle::SP_FileDialogContentsView},
        {"ActRefrescar", "view-refresh", QStyle::SP_BrowserReload},
        {"ActCerrar", "window-close", QStyle::SP_DialogCloseButton},
        {"actReestablecerDefecto", "edit-undo", QStyle::SP_DialogResetButton},
        {"actBuscar", "edit-find", QStyle::SP_FileDialogContentsView},
        {"actEnviarExcel", "x-office-spreadsheet", QStyle::SP_DialogSaveButton},
        {"actMostrarOcultarPanelAgrupacion", "view-list-tree", QStyle::SP_FileDialogListView},
};

} // namespace

TformLista::TformLista(DefinicionLista definicion, QWidget *parent)
    : QWidget(parent)
    , definicion_(std::move(definicion))
    , conexion_((md().*definicion_.consulta).conexion())
    , tabla_(md().*definicion_.tabla)
{
    // The window's object name is `ventana` when the definition sets it, otherwise the class name.
    setObjectName(definicion_.ventana.isEmpty() ? definicion_.clase : definicion_.ventana);
    // closeEvent asks this object whether to postpone a close; the lambda is what it calls to
    // close the window.
    cierre_ = new VentanaOcupada::Cierre(this, [this] { ActCerrarExecute(); });
    // Default search dialog used by actBuscarExecute. Because it is a member, a kind can replace
    // it.
    seleccionar = [](EntidadSeleccion entidad, QWidget *padre) {
        return abrirSeleccion(entidad, padre, true);
    };

    barra_ = new QToolBar(this);
    barra_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    barra_->setMovable(false);
    rejilla_ = new RejillaDatos(this);
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    capa->addWidget(barra_);
    // Stretch 1 gives the grid all the height the toolbar leaves.
    capa->addWidget(rejilla_, 1);

    // Each action is looked up later by its object name, so these names must match the strings
    // passed to accion().
    QAction *nuevo
            = crearAccion(u"ActNuevo"_s, u"Añadir"_s, u"Ctrl+N"_s, u"Añade un nuevo registro"_s,
                          "ActNuevo", &TformLista::ActNuevoExecute);
    QAction *modificar = crearAccion(u"ActModificar"_s, u"Modificar"_s, u"Ctrl+M"_s,
                                     u"Modificar el registro actual"_s, "ActModificar",
                                     &TformLista::ActModificarExecute);
    QAction *eliminar = crearAccion(u"ActEliminar"_s, u"Eliminar"_s, u"Ctrl+E"_s,
                                    u"Elimina el registro actual"_s, "ActEliminar",
                                    &TformLista::ActEliminarExecute);
    QAction *visualizar = crearAccion(u"ActVisualizar"_s, u"Visualizar"_s, u"Ctrl+Z"_s,
                                      u"Visualiza el registro seleccionado"_s, "ActVisualizar",
                                      &TformLista::ActVisualizarExecute);
    QAction *refrescar = crearAccion(u"ActRefrescar"_s, u"Refrescar"_s, u"Ctrl+R"_s,
                                     u"Actualiza los datos actuales"_s, "ActRefrescar",
                                     &TformLista::ActRefrescarExecute);
    QAction *cerrar = crearAccion(u"ActCerrar"_s, u"Cerrar"_s, u"Ctrl+S"_s, QString(), "ActCerrar",
                                  &TformLista::ActCerrarExecute);
    QAction *defecto
            = crearAccion(u"actReestablecerDefecto"_s, u"Defecto"_s, QString(),
                          u"Reestablecer valores por defecto del grid (tabla)"_s,
                          "actReestablecerDefecto", &TformLista::actReestablecerDefectoExecute);
    QAction *agrupar = crearAccion(u"actMostrarOcultarPanelAgrupacion"_s, u"Agrupar"_s, QString(),
                                   u"Muestra/Oculta el panel para agrupar por campos"_s,
                                   "actMostrarOcultarPanelAgrupacion",
                                   &TformLista::actMostrarOcultarPanelAgrupacionExecute);
    QAction *autofiltros = crearAccion(u"actMostrarOcultarAutofiltros"_s, u"Autofiltros"_s,
                                       QString(), u"Muestra/Oculta los botones para autofiltros"_s,
                                       nullptr, &TformLista::actMostrarOcultarAutofiltrosExecute);
    QAction *sumario = crearAccion(u"actMostrarOcultarSumario"_s, u"Sumario"_s, QString(),
                                   u"Muestra/Oculta el panel de sumario"_s, nullptr,
                                   &TformLista::actMostrarOcultarSumarioExecute);
    // These three mirror panels of the grid, and actualizarMarcas keeps their ticks in step with
    // it.
    for (QAction *a : {agrupar, autofiltros, sumario})
        a->setCheckable(true);
    // In the drop-down the tick shows, not the icon.
    agrupar->setIconVisibleInMenu(false);
    QAction *excel = crearAccion(u"actEnviarExcel"_s, u"Excel"_s, QString(),
                                 u"Envía todos los registros a Excel"_s, "actEnviarExcel",
                                 &TformLista::actEnviarExcelExecute);
    QAction *texto = crearAccion(u"actEnviarTodosTexto"_s, u"Enviar todos a Texto"_s, QString(),
                                 u"Envía todos los registros a Texto sin formato"_s, nullptr,
                                 &TformLista::actEnviarTodosTextoExecute);
    QAction *html = crearAccion(u"actEnviarHTML"_s, u"Enviar todos a HTML"_s, QString(),
                                u"Envía todos los registros a HTML"_s, nullptr,
                                &TformLista::actEnviarHTMLExecute);
    QAction *xml = crearAccion(u"actEnviarTodosXML"_s, u"Enviar todos a XML"_s, QString(),
                               u"Envía todos los registros a XML"_s, nullptr,
                               &TformLista::actEnviarTodosXMLExecute);
    QAction *portapapeles
            = crearAccion(u"actEnviarPortaPapeles"_s, u"Copiar al portapapeles"_s, QString(),
                          u"Copia todos los registros al portapapeles de Windows"_s, nullptr,
                          &TformLista::actEnviarPortaPapelesExecute);

    // Actions added later through anadirAccion (Buscar, Imprimir) are inserted before
    // antesDeDefecto_, so they sit after the grid button and before Defecto.
    barra_->addAction(nuevo);
    barra_->addAction(modificar);
    barra_->addAction(eliminar);
    barra_->addSeparator();
    barra_->addAction(visualizar);
    barra_->addAction(refrescar);
    barra_->addSeparator();

    auto *menuExportar = new QMenu(this);
    menuExportar->addAction(excel);
    menuExportar->addAction(texto);
    menuExportar->addAction(html);
    menuExportar->addAction(xml);
    menuExportar->addSeparator();
    menuExportar->addAction(portapapeles);
    // Clicking the button runs Excel, its default action; the arrow opens the menu with the other
    // formats.
    auto *botonExportar = new QToolButton(barra_);
    botonExportar->setObjectName(u"bExportar"_s);
    botonExportar->setDefaultAction(excel);
    botonExportar->setMenu(menuExportar);
    botonExportar->setPopupMode(QToolButton::MenuButtonPopup);
    botonExportar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    barra_->addWidget(botonExportar);

    auto *menuRejilla = new QMenu(this);
    menuRejilla->addAction(agrupar);
    menuRejilla->addAction(autofiltros);
    menuRejilla->addAction(sumario);
    // Same arrangement for the grid panels: a click toggles grouping, and the arrow offers
    // autofilters and summary.
    auto *botonRejilla = new QToolButton(barra_);
    botonRejilla->setObjectName(u"bAgrupar"_s);
    botonRejilla->setDefaultAction(agrupar);
    botonRejilla->setMenu(menuRejilla);
    botonRejilla->setPopupMode(QToolButton::MenuButtonPopup);
    botonRejilla->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    barra_->addWidget(botonRejilla);
    antesDeDefecto_ = barra_->addSeparator();
    barra_->addAction(defecto);
    barra_->addSeparator();
    barra_->addAction(cerrar);

    // Buscar exists only when the definition names an entity to search; otherwise no actBuscar
    // action is created.
    if (definicion_.entidadBuscar != EntidadSeleccion::Ninguna) {
        QAction *buscar = crearAccion(u"actBuscar"_s, u"Buscar"_s, QString(), u"Buscar"_s,
                                      "actBuscar", &TformLista::actBuscarExecute);
        anadirAccion(buscar);
    }
    // The lists have no printed report of their own: the print action is there, disabled.
    auto *imprimir
            = new QAction(icono(this, "document-print", QStyle::SP_FileIcon), u"Imprimir"_s, this);
    imprimir->setObjectName(u"ActImprimir"_s);
    imprimir->setEnabled(false);
    anadirAccion(imprimir);

    // Escape closes the window wherever the focus is inside it.
    auto *escape = new QAction(this);
    escape->setObjectName(u"actEscape"_s);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(escape);
    connect(escape, &QAction::triggered, this, &TformLista::ActCerrarExecute);

    // Activating a row acts only through Modificar, so a row activation does nothing when
    // modification is disabled.
    connect(rejilla_, &RejillaDatos::filaActivada, this, [this] {
        QAction *m = accion(u"ActModificar"_s);
        if (m && m->isEnabled())
            ActModificarExecute();
    });
    // The grid can change its panels by itself; this keeps the ticks of the three checkable
    // actions right.
    connect(rejilla_, &RejillaDatos::panelesCambiados, this, &TformLista::actualizarMarcas);

    ExportadorLista::Parametros parametros;
    // For example, a list with no nombreExportacion callback exports under its window title.
    parametros.nombre
            = definicion_.nombreExportacion ? definicion_.nombreExportacion() : definicion_.titulo;
    parametros.compruebaVacio = definicion_.exportarCompruebaVacio;
    parametros.silencioso = definicion_.exportarSilencioso;
    exportador_ = std::make_unique<ExportadorLista>(this, rejilla_->modelo(), parametros);

    // The kind's hook runs before FormCreate, so FormCreate overwrites any enabled state it sets
    // on Nuevo, Modificar, Eliminar or Visualizar.
    if (definicion_.alCrear)
        definicion_.alCrear(*this);
    FormCreate();
}

TformLista::~TformLista()
{
    // FormClose checks cerrada_, so after a closeEvent has already run it this does nothing.
    FormClose();
}

// An action with a shortcut is also added to the widget with WidgetWithChildrenShortcut, so the
// key works wherever the focus is inside the window. An action with an empty shortcut is not added
// to the widget. The tooltip and the status tip both take `ayuda`.
QAction *TformLista::crearAccion(const QString &nombre, const QString &texto, const QString &atajo,
                                 const QString &ayuda, const char *nombreIcono,
                                 void (TformLista::*manejador)())
{
    auto *a = new QAction(texto, this);
    a->setObjectName(nombre);
    if (!atajo.isEmpty()) {
        a->setShortcut(QKeySequence(atajo));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    a->setToolTip(ayuda);
    a->setStatusTip(ayuda);
    if (nombreIcono) {
        for (const IconoAccion &i : iconos) {
            if (qstrcmp(i.nombre, nombreIcono) == 0)
                a->setIcon(icono(this, i.tema, i.alternativo));
        }
    }
    connect(a, &QAction::triggered, this, manejador);
    return a;
}

// The insertion point is the separator before Defecto, so actions keep the order in which they are
// added.
void TformLista::anadirAccion(QAction *accion)
{
    barra_->insertAction(antesDeDefecto_, accion);
}

QAction *TformLista::accion(const QString &nombre) const
{
    // findChild searches all descendants by object name and returns nullptr when none matches. The
    // callers in this file use the result without a check, relying on the names created in the
    // constructor.
    return findChild<QAction *>(nombre);
}

void TformLista::FormCreate()
{
    // The guard removes one level of override cursor whichever way the method ends.
    const auto cursor = qScopeGuard([] {
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    });
    // The base layout, its settings key and the totals are set before the data, and the stored
    // layout is loaded only after the rows are in.
    rejilla_->establecerDisenoBase(definicion_.columnas);
    rejilla_->establecerClaveDiseno(definicion_.claveGrid);
    rejilla_->modelo().establecerSumario(definicion_.sumario);
    // Without a stored layout the footer shows when the list has totals.
    rejilla_->mostrarSumario(!definicion_.sumario.empty());

    accion(u"ActCerrar"_s)->setToolTip(u"Cerrar "_s + definicion_.titulo);
    accion(u"ActCerrar"_s)->setStatusTip(u"Cerrar "_s + definicion_.titulo);
    setWindowTitle(definicion_.titulo);

    // A missing entry reads as 0, which leads to the first row: max(1, 0) - 1 = 0. A stored 5
    // leads to index 4.
    const int numero
            = static_cast<int>(leerIniEntero(seccionPosicion, definicion_.clavePosicion, 0));
    if (llenarGrid(numero)) {
        // After the stored layout is applied, the row is set again from the same number.
        if (rejilla_->cargarDiseno())
            rejilla_->irAFila(std::max(1, numero) - 1);
    }

    // For example, a user with permission on a list that has no edit view gets Eliminar (when
    // permiteBorrar) but not Nuevo, Modificar or Visualizar.
    const bool hayVista
            = !definicion_.vistaEdicion.isEmpty() && hayVistaEdicion(definicion_.vistaEdicion);
    // This check passes false; the actions check again with true, but only when borrarPideDerecho
    // is set.
    const bool puede = tienePermisoModificar(definicion_.clase, false);
    accion(u"ActNuevo"_s)->setEnabled(puede && hayVista);
    accion(u"ActModificar"_s)->setEnabled(puede && hayVista);
    accion(u"ActEliminar"_s)->setEnabled(puede && definicion_.permiteBorrar);
    accion(u"ActVisualizar"_s)->setEnabled(hayVista);
    actualizarMarcas();
}

// Returns whether the query opened. On a failure the grid still gets empty rows with the same
// columns, and no row is chosen.
bool TformLista::llenarGrid(int numero)
{
    const VentanaOcupada ocupada(this);
    // Read into rows of their own: while the server answers, the grid goes on showing (and
    // painting) the rows it has, which nothing touches meanwhile.
    TablaResultado nuevas;
    bool abierta = false;
    ErrorBD fallo;
    // A missing connection is reported like a failed query, with its own text.
    if (!conexion_) {
        fallo.texto = u"La consulta no tiene conexión."_s;
    } else {
        abierta = conexion_->consultar(sentenciaLista(definicion_), nuevas);
        if (!abierta) {
            // Drops whatever a failed query left behind, so the grid shows no partial result.
            nuevas.limpiar();
            fallo = conexion_->ultimoError();
        }
    }
    if (abierta)
        anadirColumnasCalculadas(definicion_.calculadas, nuevas);
    // The grid holds a pointer to filas_, so it must let go before filas_ is overwritten, and only
    // afterwards is the error shown.
    rejilla_->soltarDatos();
    filas_ = std::move(nuevas);
    if (fallo.hay())
        mensajes().error(fallo.texto);

    const TablaResultado &filas = filas_;
    // The column types come from the schema named by tablaEsquema; when no name is given or no
    // table by that name is found, the list's own table is used.
    const esquema::Tabla *esquemaTabla = nullptr;
    if (!definicion_.tablaEsquema.isEmpty())
        esquemaTabla = esquema::buscarTabla(definicion_.tablaEsquema.toStdString());
    if (!esquemaTabla)
        esquemaTabla = &tabla_.tabla();
    std::vector<ModeloLista::Columna> columnas
            = columnasRejilla(filas, *esquemaTabla, definicion_.columnas);
    rejilla_->establecerDatos(&filas, std::move(columnas));
    if (abierta)
        rejilla_->irAFila(std::max(1, numero) - 1);
    return abierta;
}

// 1-based, the form stored in settings. Callers turn it back with max(1, n) - 1, so 0 or less
// lands on the first row.
int TformLista::numeroFila() const
{
    return rejilla_->filaActual() + 1;
}

// A negative index means the current grid row maps to no data row.
bool TformLista::filaDeDatos() const
{
    return rejilla_->filaDatosActual() >= 0;
}

// 0 stands for "no code": there is no data row, no codigo column, or the value is null. The value
// is read as a real and truncated, so 42.0 gives 42.
qint64 TformLista::codigoActual() const
{
    const qsizetype fila = rejilla_->filaDatosActual();
    const int columna = filas().indice(u"codigo");
    if (fila < 0 || columna < 0 || filas().columna(columna).esNulo(fila))
        return 0;
    return static_cast<qint64>(filas().columna(columna).comoReal(fila));
}

QString TformLista::etiquetaActual() const
{
    const qsizetype fila = rejilla_->filaDatosActual();
    // The record's label is taken from columnaEtiqueta, or from codigo when that is empty.
    const int columna = filas().indice(
            definicion_.columnaEtiqueta.isEmpty() ? u"codigo"_s : definicion_.columnaEtiqueta);
    if (fila < 0 || columna < 0)
        return {};
    return filas().columna(columna).comoTexto(fila);
}

// Goes from the code to a data row and then to a grid row; either step can fail, and then the
// current row stays where it was.
bool TformLista::localizar(qint64 codigo)
{
    const qsizetype datos = rejilla_->modelo().filaDatosDeCodigo(codigo);
    if (datos < 0)
        return false;
    const int fila = rejilla_->modelo().filaDe(datos);
    if (fila < 0)
        return false;
    rejilla_->irAFila(fila);
    return true;
}

bool TformLista::comprobarRegistroActual()
{
    const VentanaOcupada ocupada(this);
    if (filaDeDatos())
        return true;
    // On an empty grid this returns false without a message, because the callers have already
    // reported that there is no data.
    if (rejilla_->modelo().rowCount() > 0)
        mensajes().informacion(u"Seleccione un registro."_s);
    return false;
}

// Nuevo always passes code 0, whatever `codigo` is, and the result of the view is not used.
void TformLista::ejecutarVista(ModoVista modo, qint64 codigo)
{
    (void)abrirVistaEdicion(definicion_.vistaEdicion, {modo, modo == ModoVista::Nuevo ? 0 : codigo},
                            this);
}

void TformLista::ActNuevoExecute()
{
    const VentanaOcupada ocupada(this);
    if (definicion_.borrarPideDerecho && !tienePermisoModificar(definicion_.clase, true))
        return;
    // The position is kept by row number, not by code: after the refill the row with the same
    // number is current, whatever record it holds.
    const int numero = numeroFila();
    ejecutarVista(ModoVista::Nuevo, 0);
    llenarGrid(numero);
}

void TformLista::ActModificarExecute()
{
    const VentanaOcupada ocupada(this);
    if (definicion_.borrarPideDerecho && !tienePermisoModificar(definicion_.clase, true))
        return;
    if (filas_.vacia() || rejilla_->modelo().rowCount() == 0) {
        mensajes().informacion(u"No hay datos para modificar."_s);
        return;
    }
    if (!comprobarRegistroActual())
        return;
    const qint64 codigo = codigoActual();
    // With code 0, the error text comes from textoErrorSinCodigo or errorSinCodigo. If that text
    // is empty, the view still opens, with code 0.
    if (codigo == 0) {
        const QString error = definicion_.textoErrorSinCodigo ? definicion_.textoErrorSinCodigo()
                                                              : definicion_.errorSinCodigo;
        if (!error.isEmpty()) {
            mensajes().error(error);
            return;
        }
    }
    const int numero = numeroFila();
    ejecutarVista(ModoVista::Modificar, codigo);
    llenarGrid(numero);
}

// Viewing has no permission check and no code check, and it leaves the grid as it is, since zoom
// mode does not store anything.
void TformLista::ActVisualizarExecute()
{
    const VentanaOcupada ocupada(this);
    if (filas_.vacia() || rejilla_->modelo().rowCount() == 0) {
        mensajes().informacion(u"No hay datos para mostrar."_s);
        return;
    }
    if (!comprobarRegistroActual())
        return;
    ejecutarVista(ModoVista::Zoom, codigoActual());
}

// Order: permission, data, current row, existence on the server, each dependency check, the kind's
// own check, confirmation, the stock question, then the transaction.
void TformLista::ActEliminarExecute()
{
    const VentanaOcupada ocupada(this);
    if (!definicion_.permiteBorrar)
        return;
    if (definicion_.borrarPideDerecho && !tienePermisoModificar(definicion_.clase, true))
        return;
    if (filas_.vacia() || rejilla_->modelo().rowCount() == 0) {
        mensajes().aviso(u"No hay datos para eliminar."_s);
        return;
    }
    if (!comprobarRegistroActual())
        return;
    const qint64 codigo = codigoActual();
    const QString etiqueta = etiquetaActual();
    Conexion &bd = *tabla_.conexion();
    const QString nombreTabla = tabla_.nombreTabla();
    const Parametros parametro {{u"pCodigo"_s, codigo}};

    // Another workstation may have deleted it meanwhile: then there is nothing to do.
    TablaResultado localizado;
    if (!bd.consultar(u"SELECT codigo FROM "_s + nombreTabla + u" WHERE codigo = :pCodigo"_s,
                      parametro, localizado)) {
        mensajes().error(bd.ultimoError().texto);
        return;
    }
    if (localizado.vacia())
        return;

    // Each check is a count in the first column of its first row; a count of 1 or more stops the
    // deletion at that check with prefijo + label + sufijo. For example, a count of 3 shows the
    // warning, and the later checks do not run.
    for (const ComprobacionBorrado &c : definicion_.comprobaciones) {
        TablaResultado cuenta;
        if (!bd.consultar(c.sql, parametro, cuenta)) {
            mensajes().error(bd.ultimoError().texto);
            return;
        }
        if (!cuenta.vacia() && cuenta.columnas() > 0 && cuenta.columna(0).comoReal(0) >= 1) {
            mensajes().aviso(c.prefijo + etiqueta + c.sufijo);
            return;
        }
    }
    // The kind's own check can refuse the deletion and is expected to tell the user itself.
    if (definicion_.comprobarBorrado && !definicion_.comprobarBorrado(*this, codigo, etiqueta))
        return;

    // Without a callback, for example, preguntaBorrado "¿Eliminar " and label "7" give "¿Eliminar
    // 7?".
    const QString pregunta = definicion_.textoPregunta
            ? definicion_.textoPregunta(etiqueta)
            : definicion_.preguntaBorrado + etiqueta + u'?';
    if (!mensajes().preguntaSiNo(pregunta))
        return;
    // The lines go with the record whatever the answer; the stock moves only on Yes, or
    // always when there is nothing to ask.
    const bool devolver = definicion_.devolucionStock
            && (definicion_.devolucionStock->pregunta.isEmpty()
                || mensajes().preguntaSiNo(definicion_.devolucionStock->pregunta));

    // `&*` turns the optional's content into the pointer borrarEnTransaccion expects; nullptr
    // means no stock movement.
    const ErrorBD fallo = borrarEnTransaccion(
            bd, nombreTabla, codigo, devolver ? &*definicion_.devolucionStock : nullptr,
            definicion_.borradosPrevios, definicion_.antesDeBorrar);
    if (fallo.hay()) {
        // The deletion is one transaction: unless the commit itself was cut off, it left
        // everything as it was.
        const bool dudoso = fallo.sentencia == u"COMMIT"_s && esErrorDeConexion(fallo.numero);
        mensajes().error(fallo.texto + u"\n\n"_s
                         + (dudoso ? u"Puede que el registro se haya eliminado; refresque la "
                                     u"lista para comprobarlo."_s
                                   : u"No se ha eliminado nada."_s));
        return;
    }
    // Refilling keeps the row number, so the row after the deleted one usually becomes current.
    ActRefrescarExecute();
}

void TformLista::ActRefrescarExecute()
{
    llenarGrid(numeroFila());
}

void TformLista::ActCerrarExecute()
{
    // Inside an MDI area, the window is closed through its subwindow so that the frame goes too.
    if (auto *hija = qobject_cast<QMdiSubWindow *>(parentWidget()))
        hija->close();
    else
        close();
}

void TformLista::closeEvent(QCloseEvent *evento)
{
    // While the window is busy, the close is refused here and left to cierre_.
    if (cierre_->aplazar()) {
        evento->ignore();
        return;
    }
    {
        // FormClose runs as busy, and only then is cierre_ told that the window has closed.
        const VentanaOcupada ocupada(this);
        FormClose();
    }
    cierre_->cerrada();
    QWidget::closeEvent(evento);
}

void TformLista::FormClose()
{
    // Guarded so that closeEvent and the destructor store the position and the layout only once.
    if (cerrada_)
        return;
    cerrada_ = true;
    const auto cursor = qScopeGuard([] {
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    });
    // A failure to write the settings is reported but does not stop the rest of the close.
    if (!escribirIniEntero(seccionPosicion, definicion_.clavePosicion, numeroFila()))
        mensajes().error(mensajeErrorEscrituraIni());
    rejilla_->guardarDiseno();
    rejilla_->soltarDatos();
    filas_.limpiar();
}

// seleccionar returns the chosen code; 0 or less means the dialog was cancelled.
void TformLista::actBuscarExecute()
{
    const VentanaOcupada ocupada(this);
    if (definicion_.entidadBuscar == EntidadSeleccion::Ninguna || !seleccionar)
        return;
    const qint64 codigo = seleccionar(definicion_.entidadBuscar, this);
    if (codigo <= 0)
        return;
    // Refreshing first lets a record that is newer than the grid be found among the rows.
    if (definicion_.buscarRefrescaAntes)
        ActRefrescarExecute();
    // A record found in the grid opens for modification when that is enabled, otherwise for
    // viewing. If both are disabled, only the row moves.
    if (localizar(codigo)) {
        QAction *modificar = accion(u"ActModificar"_s);
        if (modificar->isEnabled())
            ActModificarExecute();
        else if (accion(u"ActVisualizar"_s)->isEnabled())
            ActVisualizarExecute();
        return;
    }
    // The list's joins may hide a record that exists: it is opened by its own code, never
    // the current row in its place.
    if (definicion_.vistaEdicion.isEmpty() || !hayVistaEdicion(definicion_.vistaEdicion))
        return;
    // Only the modification can change data, so only it refills the grid.
    const int numero = numeroFila();
    if (accion(u"ActModificar"_s)->isEnabled()) {
        ejecutarVista(ModoVista::Modificar, codigo);
        llenarGrid(numero);
    } else {
        ejecutarVista(ModoVista::Zoom, codigo);
    }
}

// Reads the real state of each panel from the grid and sets the ticks to match it.
void TformLista::actualizarMarcas()
{
    accion(u"actMostrarOcultarPanelAgrupacion"_s)->setChecked(rejilla_->panelGruposVisible());
    accion(u"actMostrarOcultarAutofiltros"_s)->setChecked(rejilla_->autofiltrosVisibles());
    accion(u"actMostrarOcultarSumario"_s)->setChecked(rejilla_->sumarioVisible());
}

void TformLista::actMostrarOcultarPanelAgrupacionExecute()
{
    // Each toggle inverts what the grid reports, not the tick, and then syncs the ticks.
    rejilla_->mostrarPanelGrupos(!rejilla_->panelGruposVisible());
    actualizarMarcas();
}

void TformLista::actMostrarOcultarAutofiltrosExecute()
{
    rejilla_->mostrarAutofiltros(!rejilla_->autofiltrosVisibles());
    actualizarMarcas();
}

void TformLista::actMostrarOcultarSumarioExecute()
{
    rejilla_->mostrarSumario(!rejilla_->sumarioVisible());
    actualizarMarcas();
}

void TformLista::actReestablecerDefectoExecute()
{
    const VentanaOcupada ocupada(this);
    if (!mensajes().preguntaSiNo(
                u"¿Desea reestablecer los valores por defecto para el grid actual?"_s))
        return;
    (void)borrarConfiguracionGrid(definicion_.claveGrid);
    rejilla_->aplicarDisenoPorDefecto();
    rejilla_->guardarDiseno();
    if (mensajes().preguntaSiNo(
                u"¿Desea cerrar la ventana para que los cambios en la configuración del grid se apliquen?"_s))
        ActCerrarExecute();
}

void TformLista::actEnviarExcelExecute()
{
    const VentanaOcupada ocupada(this);
    // Each export first has the grid prepare itself, and the exporter then writes every row of the
    // model it was given in the constructor.
    rejilla_->prepararExportacion();
    (void)exportador_->actEnviarExcel();
}

void TformLista::actEnviarHTMLExecute()
{
    const VentanaOcupada ocupada(this);
    rejilla_->prepararExportacion();
    (void)exportador_->actEnviarHTML();
}

void TformLista::actEnviarTodosXMLExecute()
{
    const VentanaOcupada ocupada(this);
    rejilla_->prepararExportacion();
    (void)exportador_->actEnviarTodosXML();
}

void TformLista::actEnviarTodosTextoExecute()
{
    const VentanaOcupada ocupada(this);
    rejilla_->prepararExportacion();
    (void)exportador_->actEnviarTodosTexto();
}

void TformLista::actEnviarPortaPapelesExecute()
{
    const VentanaOcupada ocupada(this);
    rejilla_->prepararExportacion();
    (void)exportador_->actEnviarPortaPapeles();
}

#pragma once

#include "DefinicionLista.h"
#include "VentanaOcupada.h"
#include "VistaEdicion.h"

#include <QWidget>

#include <functional>
#include <memory>

class ExportadorLista;
class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class RejillaDatos;

// The list window every record kind is browsed in: the rows of the list's query in the data
// grid, with the toolbar to add, change, view, delete and refresh records, export the rows,
// switch the grid's panels and reset its layout. What differs per kind comes from its
// DefinicionLista. It lives as a child window of the main window and is destroyed on close; a
// close asked for while one of its handlers runs (a message or an edit view is up, the server
// is being waited for) is done once that handler has returned.
class TformLista : public QWidget
{
    Q_OBJECT

public:
    // Opens the list (the window is ready when the constructor returns).
    explicit TformLista(DefinicionLista definicion, QWidget *parent = nullptr);
    ~TformLista() override;

    const DefinicionLista &definicion() const { return definicion_; }
    RejillaDatos *rejilla() const { return rejilla_; }
    QToolBar *barra() const { return barra_; }
    // Adds an action of the list's own to the toolbar, before "Defecto".
    void anadirAccion(QAction *accion);
    // The action of that object name ("ActNuevo", "actBuscar", ...), or nullptr.
    QAction *accion(const QString &nombre) const;

    // The lookup "Buscar" opens; by default the lookup dialog. Returns the chosen code, 0
    // for none.
    std::function<qint64(EntidadSeleccion entidad, QWidget *padre)> seleccionar;

    // Handlers, callable without their buttons.
    void FormCreate();
    // Reloads the list query and makes row `numero` (1-based, at least 1, at most the last)
    // current. False when the statement failed (said to the user; the grid is empty).
    bool llenarGrid(int numero);
    void ActNuevoExecute();
    void ActModificarExecute();
    void ActVisualizarExecute();
    void ActEliminarExecute();
    void ActRefrescarExecute();
    void ActCerrarExecute();
    void actBuscarExecute();
    void actMostrarOcultarPanelAgrupacionExecute();
    void actMostrarOcultarAutofiltrosExecute();
    void actMostrarOcultarSumarioExecute();
    void actReestablecerDefectoExecute();
    void actEnviarExcelExecute();
    void actEnviarHTMLExecute();
    void actEnviarTodosXMLExecute();
    void actEnviarTodosTextoExecute();
    void actEnviarPortaPapelesExecute();

    // Current row number, 1-based; 0 when the list is empty.
    int numeroFila() const;
    // The rows the list shows, as its statement returned them on the last load. The window
    // owns them; they stay unchanged until the next load.
    const TablaResultado &filas() const { return filas_; }
    // codigo of the current record; 0 when there is none (or it is NULL).
    qint64 codigoActual() const;
    // Makes the row of `codigo` current; false when the list does not show it.
    bool localizar(qint64 codigo);
    // Whether a record's row is current, for an action on the current record. With rows shown
    // but a group row (or none) current, says "Seleccione un registro." first; an empty list
    // says nothing.
    bool comprobarRegistroActual();

protected:
    void closeEvent(QCloseEvent *evento) override;

private:
    QAction *crearAccion(const QString &nombre, const QString &texto, const QString &atajo,
                         const QString &ayuda, const char *icono, void (TformLista::*manejador)());
    void ejecutarVista(ModoVista modo, qint64 codigo);
    bool filaDeDatos() const;
    QString etiquetaActual() const;
    void actualizarMarcas();
    void FormClose();

    DefinicionLista definicion_;
    Conexion *conexion_;
    DatasetTabla &tabla_;
    TablaResultado filas_;
    RejillaDatos *rejilla_ = nullptr;
    QToolBar *barra_ = nullptr;
    QAction *antesDeDefecto_ = nullptr;
    std::unique_ptr<ExportadorLista> exportador_;
    VentanaOcupada::Cierre *cierre_ = nullptr;
    bool cerrada_ = false;
};

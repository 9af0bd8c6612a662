#pragma once

#include "EntidadSeleccion.h"
#include "ModeloLista.h"
#include "Registro.h"
#include "ServicioLineas.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QString>

#include <memory>
#include <vector>

class DatasetTabla;
namespace esquema {
struct Columna;
struct Tabla;
} // namespace esquema
class DelegadoEdicionLineas;
class PanelLineas;
class QAction;
class QToolBar;
class QToolButton;

// A line column whose cell opens a lookup: by its "..." button and, with `conMas`, by "+".
struct BotonColumnaLinea
{
    QString columna;
    EntidadSeleccion entidad = EntidadSeleccion::Ninguna;
    bool conMas = true;
};

// The lines of a document edited in the grid itself (work orders, projects).
struct DefinicionEdicionLineas
{
    const DatasetTabla *dataset = nullptr; // the lines' table dataset: the edited row's buffer
    DefinicionLineas servicio; // each stored or deleted line is one change of the line service
    std::vector<BotonColumnaLinea> botones;
    // Long texts (memos) typed on several lines in their cell, Enter starting a new line;
    // otherwise a cell holds one line.
    bool textosEnVariasLineas = false;
};

// The in-place editing of a line grid (PanelLineas): a record buffer over the row being edited
// that the grid shows instead of the stored values, cell editors of the edit views' kinds, the
// navigator (first, previous, next, last, insert, delete, edit, store, cancel, refresh) and the
// "D" button. A row is stored through the line service when the user leaves it or stores it;
// a row appended and left untouched is dropped; a refused row keeps its values, its edit state
// and the cursor. Enter and the arrows work the grid; Escape cancels the cell, then the row,
// before the window sees it.
class EdicionLineas
    : public QObject
    , public EdicionEnLinea
{
    Q_OBJECT

public:
    EdicionLineas(PanelLineas &panel, DefinicionEdicionLineas definicion, Conexion &conexion);
    ~EdicionLineas() override;

    Registro &registro() { return *registro_; }
    const DefinicionEdicionLineas &definicion() const { return definicion_; }
    QToolBar *navegador() const { return navegador_; }
    QToolButton *botonDefecto() const { return bDefecto_; }
    // The navigator's actions: actPrimero, actAnterior, actSiguiente, actUltimo, actInsertar,
    // actEliminar, actEditar, actGuardar, actCancelar, actRefrescar.
    QAction *accion(const QString &nombre) const;

    // Lines that only show (a document opened to look at it).
    void establecerSoloLectura(bool soloLectura);
    bool soloLectura() const { return soloLectura_; }
    // Whether the row being edited or appended holds anything not stored.
    bool pendiente() const;

    // The panel read the lines of `codigoDocumento`: nothing is being edited any more.
    void lineasCargadas(qint64 codigoDocumento);

    // The navigator. guardar() is true when nothing was pending or it was stored.
    void primero();
    void anterior();
    void siguiente();
    void ultimo();
    void insertar();
    void eliminar();
    void editar();
    bool guardar();
    void cancelar();
    void refrescar();
    // "D": the grid's layout back to the built-in one, the stored one forgotten.
    void valoresDefecto();

    // Writes `valor` into `columna` of the current row, putting it into edit first (a code
    // returned by a lookup). False when the grid is read-only or there is no row.
    bool asignarEnFilaActual(const QString &columna, const QVariant &valor);
    // The lookup of a button column on the current row.
    void abrirSeleccion(const QString &columna);
    // The buffer changed outside the cell editors (an auto-fill): show it.
    void repintar();
    // Takes what an open cell editor holds into the row; false (told) when it does not read.
    bool confirmarCelda();
    // Stores the pending row inside the transaction the caller has open, without reading the
    // lines again (the caller commits, or rolls back and puts the buffer back with
    // restaurar()). True when nothing was pending or it was stored.
    bool guardarEnTransaccion();
    // Puts the buffer back as copied before a transaction that was rolled back.
    void restaurar(Registro::Copia copia);
    // The column name of the current cell; empty when there is none.
    QString columnaActual() const;

    // EdicionEnLinea
    qsizetype filaEditada() const override;
    QVariant valorEditado(int columna) const override;
    bool editable(int columna) const override;
    bool escribir(int fila, int columna, const QVariant &valor) override;

Q_SIGNALS:
    // The cursor moved to another column of the same row (the window's auto-fill).
    void columnaCambiada(const QString &anterior, const QString &actual);

private:
    bool eventoTecla(class QKeyEvent *tecla);
    void filaCambiada(const QModelIndex &actual, const QModelIndex &anterior);
    // Puts grid row `fila` into edit (a stored row) unless it already is.
    bool comenzarEdicion(int fila);
    // Stores the pending row after the cursor left it for the row of `codigoDestino`.
    void salirDeFila(qint64 codigoDestino, int columna);
    void volverAFilaEditada();
    void irACodigo(qint64 codigo, int columna);
    void recargar(qint64 codigoActual, int columna);
    void actualizarAcciones();
    int filaEditadaEnRejilla() const;
    QString nombreColumna(int columna) const;
    int primeraColumnaEditable() const;
    const BotonColumnaLinea *boton(const QString &columna) const;
    // The descriptor of a column of the lines' table; nullptr when it has no such column.
    const esquema::Columna *descriptor(const QString &columna) const;

    PanelLineas &panel_;
    DefinicionEdicionLineas definicion_;
    ServicioLineas servicio_;
    std::unique_ptr<Registro> registro_;
    const esquema::Tabla *tabla_ = nullptr; // the lines' table descriptor
    qsizetype filaEditada_ = -1;
    qint64 codigoDocumento_ = 0;
    bool soloLectura_ = false;
    bool moviendo_ = false; // the cursor is being moved by this object
    bool tocada_ = false; // a value was written into the appended or edited row
    DelegadoEdicionLineas *delegado_ = nullptr;
    QToolBar *navegador_ = nullptr;
    QToolButton *bDefecto_ = nullptr;

    friend class DelegadoEdicionLineas;
};

#pragma once

#include "DefinicionLista.h"
#include "DisenoRejilla.h"
#include "ModeloLista.h"

#include <QByteArray>
#include <QWidget>

#include <functional>
#include <vector>

namespace esquema {
struct Tabla;
}
class CabeceraRejilla;
class PanelGruposRejilla;
class PieRejilla;
class QHeaderView;
class QKeyEvent;
class QLabel;
class QTableView;
class VistaRejilla;

// The data grid of the list windows: the rows of a ModeloLista with multi-column sort
// (header click, Shift+click adds a column), incremental search as the user types, a group
// panel that takes headers dragged into it, per-column filter drop-downs, a summary footer,
// the row indicator, hot-tracking and the context menu of column commands. Its layout
// (column order, widths, visibility, sort, grouping, filters, panels, row height, grid lines)
// is kept per user in QSettings under a key such as "Marcas\Grid".
class RejillaDatos : public QWidget
{
    Q_OBJECT

public:
    explicit RejillaDatos(QWidget *parent = nullptr);
    ~RejillaDatos() override;

    ModeloLista &modelo() { return modelo_; }
    const ModeloLista &modelo() const { return modelo_; }
    QTableView *vista() const;
    QHeaderView *cabecera() const;
    PieRejilla *pie() const { return pie_; }

    // Shows the store `datos` (not owned; see ModeloLista) with the captions and formats of
    // `columnas` (one per result column). The first call lays the columns out with the
    // built-in layout; later calls keep the layout the user has.
    void establecerDatos(const TablaResultado *datos, std::vector<ModeloLista::Columna> columnas);
    // Lets go of the store before its owner refills it (see ModeloLista::soltarDatos).
    void soltarDatos();

    // The built-in layout: visible columns in order with their widths; the rest hidden.
    // Empty: every column visible in query order.
    void establecerDisenoBase(std::vector<ColumnaLista> columnas);
    void aplicarDisenoBase();
    // One visible column per result column in query order, default widths, no sort, no
    // grouping, no filters.
    void aplicarDisenoPorDefecto();

    // Layout store. The key is relative ("Marcas\Grid").
    void establecerClaveDiseno(const QString &clave);
    const QString &claveDiseno() const { return claveDiseno_; }
    // Reads the stored layout; false (nothing changes) when none is stored.
    bool cargarDiseno();
    void guardarDiseno() const;
    // The layout as it stands, and a layout laid over the current result (names it lacks are
    // skipped).
    DisenoRejilla diseno() const;
    void aplicarDiseno(const DisenoRejilla &diseno);

    bool panelGruposVisible() const;
    bool autofiltrosVisibles() const { return autofiltros_; }
    bool sumarioVisible() const;
    void mostrarPanelGrupos(bool visible);
    void mostrarAutofiltros(bool visible);
    void mostrarSumario(bool visible);

    // Current grid row (0-based), -1 when there is none.
    int filaActual() const;
    // Makes row `fila` current (clamped; nothing when the grid is empty) and shows it.
    void irAFila(int fila);
    // Data row of the store behind the current row; -1 for none or a group row.
    qsizetype filaDatosActual() const;

    // Columns the header shows, in their order: what exports write.
    std::vector<int> columnasVisibles() const;
    // Hands the visible columns to the model before an export.
    void prepararExportacion();

    // Column commands of the context menu, callable without a menu.
    void agruparPor(int columna, int posicion = -1);
    void quitarAgrupacion(int columna);
    void ordenarPorColumna(int columna, bool anadir);
    void ajustarAncho(int columna);
    void abrirSelectorColumnas();
    // The filter drop-down of a column at `posicionGlobal`.
    void abrirMenuFiltro(int columna, const QPoint &posicionGlobal);
    // Keys a grid edited in place works before the grid's own (true: taken).
    void establecerTeclas(std::function<bool(QKeyEvent *)> teclas) { teclas_ = std::move(teclas); }

    // The text typed so far by the incremental search.
    const QString &textoBusqueda() const { return busqueda_; }

Q_SIGNALS:
    // Enter or double-click on a data row.
    void filaActivada();
    // A panel was shown or hidden from the grid itself (the list's tick marks follow).
    void panelesCambiados();

private:
    void mostrarMenuContextual(const QPoint &posicionGlobal, int columna);
    void actualizarPaneles();
    void actualizarPie();
    void actualizarBarraFiltro();
    int anchoPorDefecto(int columna) const;
    void buscarTecla(const QString &texto);
    void reiniciarBusqueda();
    void alternarGrupo(int fila);
    // Runs a change of sort, grouping or filters and keeps the current record current and in
    // view (the first row when it is gone or there was none).
    void conservarRegistroActual(const std::function<void()> &cambio);

    ModeloLista modelo_;
    VistaRejilla *vista_ = nullptr;
    CabeceraRejilla *cabecera_ = nullptr;
    PanelGruposRejilla *panelGrupos_ = nullptr;
    PieRejilla *pie_ = nullptr;
    QWidget *barraFiltro_ = nullptr;
    QLabel *textoFiltro_ = nullptr;

    QString claveDiseno_;
    std::vector<ColumnaLista> disenoBase_;
    bool columnasPreparadas_ = false;
    bool autofiltros_ = false;
    QByteArray estadoCabecera_;
    QStringList camposAntes_;

    std::function<bool(QKeyEvent *)> teclas_;
    QString busqueda_;
    int inicioBusqueda_ = 0;
    bool moviendoPorBusqueda_ = false;

    friend class VistaRejilla;
};

// The grid's columns for the result `filas`: each column's caption and number format from the
// window's own `columnas` when it names them, else from the table descriptor `tabla`, else the
// field name; the tick boxes from `columnas`.
[[nodiscard]] std::vector<ModeloLista::Columna>
columnasRejilla(const TablaResultado &filas, const esquema::Tabla &tabla,
                const std::vector<ColumnaLista> &columnas);

#pragma once

#include "DefinicionLista.h"
#include "FuenteExportacion.h"
#include "TablaResultado.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A row edited in place (the line grids of the documents): what it shows comes from the
// editor's buffer, not from the store, until it is stored and the store read again.
class EdicionEnLinea
{
public:
    virtual ~EdicionEnLinea() = default;
    // Data row being edited; -1 for none (a new row is shown apart, see ModeloLista).
    virtual qsizetype filaEditada() const = 0;
    // The buffer's value of result column `columna` (typed as the column).
    virtual QVariant valorEditado(int columna) const = 0;
    // Whether the cell of result column `columna` takes input.
    virtual bool editable(int columna) const = 0;
    // Writes a value the cell editor read into the buffer for the row of grid row `fila`
    // (starting its edit); false when it was not taken.
    virtual bool escribir(int fila, int columna, const QVariant &valor) = 0;
};

// The rows of a list query as the grid shows them: one model column per result column
// (visibility and order belong to the header), the rows in their filter, sort and grouping.
// Group rows stand in the row list with the data rows; collapsed groups hide their rows.
// Sorting, filtering and grouping work on row permutations over the column store, which is
// not copied: it belongs to the list query and must stay alive and unchanged until the next
// establecerDatos() or recargar().
class ModeloLista
    : public QAbstractTableModel
    , public FuenteExportacion
{
    Q_OBJECT

public:
    // How a result column shows.
    struct Columna
    {
        QString titulo;
        QString formato; // numbers: display format; empty: the general form
        bool casilla = false; // a yes/no column ("S"/"N"), shown as a tick box
    };

    struct ClaveOrden
    {
        int columna;
        Qt::SortOrder orden = Qt::AscendingOrder;
        bool operator==(const ClaveOrden &) const = default;
    };

    // A column filter: a value picked from the column's values, or a condition.
    struct Filtro
    {
        enum class Operador {
            Igual,
            Distinto,
            Menor,
            MenorIgual,
            Mayor,
            MayorIgual,
            EmpiezaPor,
            Contiene,
            NoContiene,
            TerminaEn,
            Vacio,
            NoVacio
        };
        Operador operador = Operador::Igual;
        QString valor; // compared with the text as shown; numbers and dates by value
        bool operator==(const Filtro &) const = default;
    };

    explicit ModeloLista(QObject *parent = nullptr);
    ~ModeloLista() override;

    // Shows `datos` (not owned; nullptr for none) with one Columna per result column (missing
    // ones: the field name, no format). Sort, filters and grouping are kept by column name.
    void establecerDatos(const TablaResultado *datos, std::vector<Columna> columnas);
    // Lets go of the store before its owner refills it; the next establecerDatos() shows the
    // new rows with the same sort, filters and grouping (by column name).
    void soltarDatos();
    const TablaResultado *datos() const { return datos_; }
    const Columna &columnaModelo(int columna) const
    {
        return columnas_[static_cast<size_t>(columna)];
    }
    // Result column of that name (case ignored), or -1.
    int indiceColumna(QStringView campo) const;

    // Sorting by several columns, the first deciding. Group columns always sort first.
    void ordenar(std::vector<ClaveOrden> claves);
    const std::vector<ClaveOrden> &claves() const { return claves_; }
    void sort(int column, Qt::SortOrder order) override;

    // Grouping by columns, outermost first; empty: no grouping.
    void agrupar(std::vector<int> columnas);
    const std::vector<int> &columnasGrupo() const { return grupos_; }
    // Direction of a group column (kept in the sort keys); toggled by the group panel.
    Qt::SortOrder ordenGrupo(int columna) const;
    void establecerOrdenGrupo(int columna, Qt::SortOrder orden);

    void filtrar(int columna, std::optional<Filtro> filtro);
    void quitarFiltros();
    const std::optional<Filtro> &filtro(int columna) const;
    bool hayFiltros() const;
    // Distinct texts of a column among the rows the other filters let through, in order;
    // at most `maximo` (the last marked as cut by `cortado`).
    QStringList valoresDistintos(int columna, int maximo, bool *cortado = nullptr) const;

    // Footer aggregates.
    void establecerSumario(std::vector<SumarioLista> sumario);
    bool tieneSumario() const { return !sumario_.empty(); }
    // The aggregate under a column: text as shown ("" when none) and value.
    QString textoSumario(int columna) const;
    QVariant valorSumario(int columna) const;

    // Rows.
    bool esGrupo(int fila) const;
    // Data row of the store behind a grid row; -1 for group rows and out of range.
    qsizetype filaDatos(int fila) const;
    // The grid row showing data row `filaDatos`, expanding its groups when needed; -1 when the
    // filters hide it.
    int filaDe(qsizetype filaDatos);
    // The first data row whose codigo column holds `codigo`; -1 when none.
    qsizetype filaDatosDeCodigo(qint64 codigo) const;
    int nivelGrupo(int fila) const;
    QString textoGrupo(int fila) const;
    bool grupoExpandido(int fila) const;
    void expandirGrupo(int fila, bool expandir);
    void expandirTodo(bool expandir);
    // Number of data rows the filters let through.
    qsizetype filasFiltradas() const { return static_cast<qsizetype>(orden_.size()); }

    // Incremental search: the first grid row at or after `desde` whose text in `columna`
    // starts with `prefijo` (case and accents ignored); -1 when none.
    int buscarPrefijo(int columna, QStringView prefijo, int desde) const;

    // The text of a data row's cell as shown (line breaks as blanks).
    QString textoCelda(qsizetype filaDatos, int columna) const;
    // A value of result column `columna` as its cells show it.
    QString textoValor(const QVariant &valor, int columna) const;

    // Editing in place (not owned; nullptr: read-only). The grid row past the last one is
    // the new row while there is one.
    void establecerEdicion(EdicionEnLinea *edicion) { edicion_ = edicion; }
    EdicionEnLinea *edicion() const { return edicion_; }
    void mostrarFilaNueva(bool mostrar);
    bool hayFilaNueva() const { return filaNueva_; }
    // The grid row of the new row; -1 when there is none.
    int filaNueva() const { return filaNueva_ ? static_cast<int>(vista_.size()) : -1; }
    // The edited row's values changed in the buffer: repaint them.
    void edicionCambiada();

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Columns an export writes, in order (the grid sets them from its header); by default
    // every column.
    void establecerColumnasExportacion(std::vector<int> columnas);

    // FuenteExportacion
    int columnasExportacion() const override;
    QString tituloExportacion(int columna) const override;
    TipoDato tipoExportacion(int columna) const override;
    QString formatoExportacion(int columna) const override;
    qsizetype filasExportacion() const override;
    bool esGrupoExportacion(qsizetype fila) const override;
    QString textoGrupoExportacion(qsizetype fila) const override;
    int nivelGrupoExportacion(qsizetype fila) const override;
    QString textoExportacion(qsizetype fila, int columna) const override;
    QVariant valorExportacion(qsizetype fila, int columna) const override;
    QString textoSumarioExportacion(int columna) const override;
    // The total rounded to the decimals its footer shows.
    QVariant valorSumarioExportacion(int columna) const override;
    QString formatoSumarioExportacion(int columna) const override;

Q_SIGNALS:
    // Sort, filters or grouping changed (the grid repaints its header and footer).
    void estadoCambiado();

private:
    struct Grupo
    {
        int nivel;
        qsizetype inicio; // range in orden_
        qsizetype fin;
        std::vector<int> hijos; // subgroups (indices in grupos_), empty at the last level
        // The expansion key: a hash of the values shown for the enclosing groups and this one.
        // The values themselves are read from the group's first row when shown.
        size_t clave;
    };
    // Collation keys of a text column, back to back.
    struct Claves
    {
        std::string bytes;
        std::vector<uint32_t> fin;
        std::string_view clave(qsizetype fila) const;
    };

    const Claves &claves(int columna) const;
    void reconstruir();
    void filtrarFilas();
    void ordenarFilas();
    void construirGrupos();
    void construirVista();
    void anadirGrupoAVista(int grupo, std::vector<qint64> &vista, bool todo) const;
    void calcularSumario();
    bool cumpleFiltro(int columna, const Filtro &filtro, qsizetype fila) const;
    int comparar(int columna, qsizetype a, qsizetype b) const;
    std::vector<ClaveOrden> clavesEfectivas() const;
    void recordarPorNombre();
    void restaurarPorNombre();
    QString textoGrupoDe(const Grupo &g) const;

    // The value a cell of `fila` shows for `role` from the edited buffer; nullopt when the row
    // is not the edited one.
    std::optional<QVariant> datoEditado(int fila, int columna, int role) const;
    QVariant alineacion(int columna) const;

    const TablaResultado *datos_ = nullptr;
    std::vector<Columna> columnas_;
    EdicionEnLinea *edicion_ = nullptr;
    bool filaNueva_ = false;
    mutable std::vector<std::unique_ptr<Claves>> claves_cache_;

    std::vector<ClaveOrden> claves_;
    std::vector<int> grupos_;
    std::vector<Qt::SortOrder> direccionGrupos_;
    std::vector<std::optional<Filtro>> filtros_;
    std::vector<SumarioLista> sumario_;
    std::vector<QVariant> valoresSumario_; // per column
    std::vector<QString> textosSumario_;
    std::vector<QString> formatosSumario_; // per column: the format its total is shown in

    // Kept by name across establecerDatos() (the statement may change its columns).
    std::vector<std::pair<QString, Qt::SortOrder>> clavesPorNombre_;
    std::vector<std::pair<QString, Qt::SortOrder>> gruposPorNombre_;
    std::vector<std::pair<QString, Filtro>> filtrosPorNombre_;

    std::vector<uint32_t> orden_; // data rows through the filters, sorted
    std::vector<Grupo> arbol_; // groups; the top level are those with nivel 0
    std::vector<int> raices_;
    std::vector<qint64> vista_; // >= 0 data row; < 0: group -(i + 1)
    mutable std::vector<qint64> vistaCompleta_; // exports: every group expanded (on demand)
    mutable bool vistaCompletaValida_ = false;
    QSet<size_t> expandidos_; // keys of the expanded groups, kept across rebuilds
    std::vector<int> columnasExportacion_;
    bool exportacionPorDefecto_ = true;

    const std::vector<qint64> &filasParaExportar() const;
};

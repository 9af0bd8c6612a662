#pragma once

#include "EntidadSeleccion.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TformLista;

// How one column of a list shows in its built-in layout.
struct ColumnaLista
{
    QString campo; // column of the list query, as the statement names it ("codigo", "Cliente")
    QString titulo = {}; // caption; empty: the table descriptor's label, else the field name
    int ancho = 0; // width in pixels; 0: from the caption and the column's type
    QString formato = {}; // display format of a number; empty: the table descriptor's
    bool casilla = false; // a yes/no column ("S"/"N") shown as a tick box
};

// One aggregate of the summary footer.
struct SumarioLista
{
    // Cuenta: the rows with a value in the column; Filas: every row, whatever the column holds.
    enum class Tipo { Cuenta, Suma, Filas };
    QString campo;
    Tipo tipo = Tipo::Suma;
    QString formato = {}; // display format of the total; empty: the column's own format
};

// A refusal to delete while other rows use the record: the statement counts them with the
// parameter pCodigo (the record's codigo) and returns one number; 1 or more refuses with the
// warning prefijo + label value + sufijo.
struct ComprobacionBorrado
{
    QString sql;
    QString prefijo;
    QString sufijo;
};

// A column the program works out over the rows a list has loaded, added to them after every
// load: it sorts, filters, totals and exports like the statement's own columns, and is never
// stored. `calcular` fills `salida` (empty, of type `tipo`) with one value per row of `filas`.
struct ColumnaCalculada
{
    QString campo;
    TipoDato tipo = TipoDato::Real;
    std::function<void(const TablaResultado &filas, ColumnaResultado &salida)> calcular;
};

// Adds the computed columns of `calculadas` to `filas`, in their order.
inline void anadirColumnasCalculadas(const std::vector<ColumnaCalculada> &calculadas,
                                     TablaResultado &filas)
{
    for (const ColumnaCalculada &c : calculadas) {
        const qsizetype n = filas.filas();
        ColumnaResultado &salida = filas.anadirColumna(c.campo, c.tipo);
        salida.reservar(n);
        c.calcular(filas, salida);
        Q_ASSERT(salida.filas() == n);
    }
}

// The stock question of an invoice whose lines, in `tablaLineas`, point at their invoice by
// CodigoFactura: customer invoices give the stock back (`sumar`), supplier invoices take it off.
inline DevolucionStock devolucionStockFactura(const QString &tablaLineas, bool sumar)
{
    return {QStringLiteral("¿Desea desestocar los materiales de la factura (si los tiene)?"),
            QStringLiteral("SELECT cantidad, codigomaterial FROM ") + tablaLineas
                    + QStringLiteral(" WHERE CodigoFactura = :pCodigo AND codigomaterial is "
                                     "not null"),
            sumar};
}

// Everything that makes one list window different from the others: a row of data for the
// generic list view. Texts are the system's own and are shown as they stand.
struct DefinicionLista
{
    QString clase = {}; // "TformMarca"
    QString ventana = {}; // component name the main window opens it by ("formMarca")
    QString titulo = {}; // "Marcas"
    QString clavePosicion = {}; // key under "Posición final" ("Marca")
    QString claveGrid = {}; // layout key ("Marcas\\Grid")
    QString vistaEdicion = {}; // class of the edit view ("TformGMarca"); empty: none
    // List query of md(): its connection, and its statement unless `sql` gives one. The list
    // runs the statement into rows of its own; the query itself keeps no rows for it.
    Consulta Tmd::*consulta = nullptr;
    DatasetTabla Tmd::*tabla = nullptr; // table dataset of md(): what is located and deleted
    // The statement's lines, joined by blanks on every load; empty: the list query's
    // statement (registrarLista() then fills it in from there).
    QStringList sql = {};
    // Captions and formats of columns that come straight from a table are taken from the
    // descriptor of this table (besides the dataset's); joined columns use ColumnaLista.
    QString tablaEsquema = {};

    // Visible columns in their order; every other column of the query is present but hidden.
    // Empty: every column of the query, visible, in query order.
    std::vector<ColumnaLista> columnas = {};
    std::vector<SumarioLista> sumario = {};
    // Columns worked out over the loaded rows, after the statement's (name them in `columnas`
    // to show them).
    std::vector<ColumnaCalculada> calculadas = {};

    // Deletion.
    QString columnaEtiqueta = {}; // column of the row named in the question; empty: codigo
    QString preguntaBorrado = {}; // question prefix; the question is prefix + label + "?"
    QString errorSinCodigo = {}; // Modificar on a row without code; empty: no check
    bool permiteBorrar = true; // false: Eliminar has nothing to run and stays disabled
    bool borrarPideDerecho
            = false; // Añadir, Modificar and Eliminar check the right with its message
    std::vector<ComprobacionBorrado> comprobaciones = {};
    // Statements with pCodigo run before the record itself is deleted, in this order, all in
    // one transaction with the deletion.
    QStringList borradosPrevios = {};
    std::optional<DevolucionStock> devolucionStock = {};
    // Run first inside the deletion's transaction (a record of the deletion kept elsewhere);
    // an error rolls the deletion back.
    std::function<ErrorBD(Conexion &conexion, qint64 codigo)> antesDeBorrar = {};

    // Per-list hooks (empty: the generic behaviour).
    // Texts built at the moment they are shown (work orders take their name from the settings).
    std::function<QString(const QString &etiqueta)> textoPregunta = {};
    std::function<QString()> textoErrorSinCodigo = {};
    // Checks of its own before the question; false refuses (having said why). Runs after the
    // dependency checks above.
    std::function<bool(TformLista &lista, qint64 codigo, const QString &etiqueta)> comprobarBorrado
            = {};

    // "Buscar": lookup entity (0: no such action); whether the list refreshes before locating
    // and opens only a code found in the list.
    EntidadSeleccion entidadBuscar = EntidadSeleccion::Ninguna;
    bool buscarRefrescaAntes = false;

    // Exports.
    std::function<QString()> nombreExportacion = {}; // empty: the window title
    bool exportarCompruebaVacio = false;
    bool exportarSilencioso = false; // no success message, "|" without asking

    // Extra toolbar actions, added by the list's own unit when it is created.
    std::function<void(TformLista &lista)> alCrear = {};
};

// The statement a list runs: its own lines joined by blanks or, when it gives none, the
// statement of its list query in md().
inline QString sentenciaLista(const DefinicionLista &d)
{
    if (d.sql.isEmpty() && d.consulta)
        return (md().*d.consulta).sql();
    return d.sql.join(u' ');
}

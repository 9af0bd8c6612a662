/*
 * Times what the invoice list grid does over a loaded result table: sorting, prefix search,
 * filtering, grouping, the footer and the Excel and text exports, each repeated and reported as
 * its median. medir finds the columns it needs, takes the customer of the middle row and counts
 * that customer's rows, then builds a fresh ModeloLista for each measure, so the first use of a
 * text column there pays for its collation keys. It checks each result, the full sort orders only
 * on the first repetition. It finally appends the medians, the sizes of the exported files and an
 * estimate of the model's memory to `cifras`. columnasFacturas, sumarioFacturas and abrirModelo
 * give every model the same titles, formats and footer, and usarRejilla builds a shown grid in a
 * given state before running a caller's measure.
 */
#include "MedicionRejilla.h"

#include "Colacion.h"
#include "DescriptorTabla.h"
#include "ExportacionLista.h"
#include "Medicion.h"
#include "RejillaDatos.h"
#include "TablaResultado.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <limits>
#include <string>

namespace MedicionRejilla {

namespace {

// Divisor from bytes to MiB: 1,572,864 bytes are reported as 1.5.
constexpr double bytesPorMb = 1024.0 * 1024.0;

// The columns the invoice list shows, in their order; the others are there but hidden.
constexpr QStringView columnasVisibles[]
        = {u"codigo",         u"numero",           u"serie",      u"fecha",
           u"Cliente",        u"baseimponible",    u"importeiva", u"importetotal",
           u"importecobrado", u"ImportePendiente", u"cobrado"};

// A customer no generated name starts with: the search runs through every row.
constexpr QStringView prefijoAusente = u"Zapatería";

// Runs the action once and returns the milliseconds it took on Medicion::Reloj; results leave the
// action through variables captured by reference.
template<class Accion>
double cronometrar(Accion &&accion)
{
    const auto inicio = Medicion::Reloj::now();
    accion();
    return Medicion::milisegundosDesde(inicio);
}

// Everything the measures need to know of the list, found once.
struct Lista
{
    // Held by reference, so a Lista must not outlive the table it describes.
    const TablaResultado &datos;
    // Column indices stay -1 until medir finds them; medir stops before any measure if one is
    // still negative.
    int total = -1;
    int fecha = -1;
    int cliente = -1;
    int numero = -1;
    QString clienteMedio = {}; // the customer of the middle row, in the statement's order
    // Rows whose customer text is byte for byte the middle customer's in UTF-8; the equality
    // filter on that customer must leave exactly this many.
    qsizetype filasClienteMedio = 0;
};

// Stores the message and returns false, so a caller can fail with a single `return fallo(...)`.
bool fallo(QString &error, const QString &texto)
{
    error = texto;
    return false;
}

// Whether the model shows the rows by customer (Spanish order), then by date.
bool ordenadaPorClienteYFecha(const ModeloLista &modelo, const Lista &lista)
{
    // Walks the rows in display order, mapping each to its data row with filaDatos, and compares
    // collation keys as byte strings.
    const ColumnaResultado &cliente = lista.datos.columna(lista.cliente);
    const ColumnaResultado &fecha = lista.datos.columna(lista.fecha);
    std::string anterior;
    qint64 fechaAnterior = 0;
    for (int i = 0; i < modelo.rowCount(); ++i) {
        const qsizetype f = modelo.filaDatos(i);
        std::string clave = claveColacion(cliente.textoUtf8(f));
        // A null date counts as the lowest value, so within one customer rows with no date must
        // come first.
        const qint64 dia = fecha.esNulo(f) ? std::numeric_limits<qint64>::min() : fecha.entero(f);
        if (i > 0 && (clave < anterior || (clave == anterior && dia < fechaAnterior)))
            return false;
        anterior = std::move(clave);
        fechaAnterior = dia;
    }
    return true;
}

// Checks importetotal ascending in display order; ties pass and null totals count as minus
// infinity, so they must come first. Example: 10, 10, 12 passes; 12, 10 fails.
bool ordenadaPorImporte(const ModeloLista &modelo, const Lista &lista)
{
    const ColumnaResultado &total = lista.datos.columna(lista.total);
    double anterior = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < modelo.rowCount(); ++i) {
        const qsizetype f = modelo.filaDatos(i);
        const double v = total.esNulo(f) ? -std::numeric_limits<double>::infinity() : total.real(f);
        if (v < anterior)
            return false;
        anterior = v;
    }
    return true;
}

// Whether the model shows the rows by invoice number (Spanish order), the highest first.
bool ordenadaPorNumero(const ModeloLista &modelo, const Lista &lista)
{
    // Descending check: no row's key may exceed the previous row's key.
    const ColumnaResultado &numero = lista.datos.columna(lista.numero);
    std::string anterior;
    for (int i = 0; i < modelo.rowCount(); ++i) {
        const qsizetype f = modelo.filaDatos(i);
        // A null number gets an empty key and never fails itself, but any later non-empty key is
        // greater than that empty key and fails, so null numbers may only come last.
        std::string clave = numero.esNulo(f) ? std::string() : claveColacion(numero.textoUtf8(f));
        if (i > 0 && (numero.esNulo(f) ? false : clave > anterior))
            return false;
        anterior = std::move(clave);
    }
    return true;
}

// Maps the display row to its data row and compares that cell's text, ignoring case.
bool empiezaPor(const ModeloLista &modelo, int fila, int columna, const QString &prefijo)
{
    return modelo.textoCelda(modelo.filaDatos(fila), columna)
            .startsWith(prefijo, Qt::CaseInsensitive);
}

// What the grid keeps besides the store once the user has sorted or searched on the customer:
// the permutation of the rows, the rows on screen and the customer's collation keys.
double bytesModelo(const Lista &lista)
{
    // Builds every row's customer key in one reused buffer and adds up the key lengths.
    const ColumnaResultado &cliente = lista.datos.columna(lista.cliente);
    const qsizetype filas = lista.datos.filas();
    size_t claves = 0;
    std::string clave;
    for (qsizetype f = 0; f < filas; ++f) {
        clave.clear();
        anadirClaveColacion(cliente.textoUtf8(f), clave);
        claves += clave.size();
    }
    // 16 bytes per row. Example: 100,000 rows with 20-byte keys give 2,000,000 + 1,600,000 =
    // 3,600,000 bytes, about 3.43 MiB.
    const size_t porFila = sizeof(uint32_t) /* permutation */ + sizeof(qint64) /* view */
            + sizeof(uint32_t) /* end of the key */;
    return static_cast<double>(claves + porFila * static_cast<size_t>(filas));
}

} // namespace

// One Columna per result column, in order. ImportePendiente, matched ignoring case, gets a fixed
// title and the currency format. Other names are looked up as they are in the schema's `factura`
// table for label and format. When nothing is found the title falls back to the field name and the
// format stays default.
std::vector<ModeloLista::Columna> columnasFacturas(const TablaResultado &lista)
{
    const esquema::Tabla *factura = esquema::buscarTabla("factura");
    std::vector<ModeloLista::Columna> columnas;
    for (int i = 0; i < lista.columnas(); ++i) {
        const QString &campo = lista.columna(i).nombre();
        ModeloLista::Columna c;
        if (campo.compare(u"ImportePendiente", Qt::CaseInsensitive) == 0) {
            c.titulo = QStringLiteral("Importe pendiente");
            c.formato = QString::fromUtf8(esquema::formatoMoneda);
        } else if (factura) {
            if (const esquema::Columna *d = esquema::buscarColumna(*factura, campo.toStdString())) {
                c.titulo = QString::fromUtf8(d->etiqueta);
                c.formato = QString::fromUtf8(d->formato);
            }
        }
        if (c.titulo.isEmpty())
            c.titulo = campo;
        columnas.push_back(std::move(c));
    }
    return columnas;
}

// Footer: the count of `codigo` formatted ",0" and the sums of the three amounts in the currency
// format.
std::vector<SumarioLista> sumarioFacturas()
{
    const QString importe = QString::fromUtf8(esquema::formatoMoneda);
    return {{QStringLiteral("codigo"), SumarioLista::Tipo::Cuenta, QStringLiteral(",0")},
            {QStringLiteral("importetotal"), SumarioLista::Tipo::Suma, importe},
            {QStringLiteral("baseimponible"), SumarioLista::Tipo::Suma, importe},
            {QStringLiteral("importeiva"), SumarioLista::Tipo::Suma, importe}};
}

// The footer is set before the data, in the same order usarRejilla uses on the grid's own model.
void abrirModelo(ModeloLista &modelo, const TablaResultado &lista)
{
    modelo.establecerSumario(sumarioFacturas());
    modelo.establecerDatos(&lista, columnasFacturas(lista));
}

// Builds a 1200×800 grid with the invoice footer, grouped by customer, shows it and exports it to
// Excel in a temporary folder before calling `medir`. It fails, without calling `medir`, if
// Cliente is missing, the folder cannot be made or the export fails; the folder and file are
// removed when the function returns.
bool usarRejilla(const TablaResultado &lista, const std::function<void()> &medir, QString &error)
{
    const int cliente = lista.indice(u"Cliente");
    if (cliente < 0)
        return fallo(error, QStringLiteral("La lista no tiene la columna Cliente"));
    QTemporaryDir carpeta;
    if (!carpeta.isValid())
        return fallo(error, QStringLiteral("No se ha podido crear una carpeta temporal"));
    RejillaDatos rejilla;
    rejilla.resize(1200, 800);
    rejilla.modelo().establecerSumario(sumarioFacturas());
    rejilla.mostrarSumario(true);
    rejilla.establecerDatos(&lista, columnasFacturas(lista));
    rejilla.show();
    rejilla.agruparPor(cliente);
    // Lets the shown widget handle its pending events before the export is prepared; the second
    // call does the same before the measure.
    QCoreApplication::processEvents();
    rejilla.prepararExportacion();
    QString fallida;
    if (!exportarXlsx(rejilla.modelo(), carpeta.filePath(QStringLiteral("facturas.xlsx")),
                      QStringLiteral("Facturas"), &fallida))
        return fallo(error, QStringLiteral("La exportación a Excel ha fallado: ") + fallida);
    QCoreApplication::processEvents();
    medir();
    return true;
}

// Appends one figure per measure plus three sizes to `cifras`; on any failure it returns false
// with `error` set and appends nothing.
bool medir(const TablaResultado &datos, qint64 clientes, int repeticiones,
           std::vector<Cifra> &cifras, QString &error)
{
    Lista lista {datos};
    lista.total = datos.indice(u"importetotal");
    lista.fecha = datos.indice(u"fecha");
    lista.cliente = datos.indice(u"Cliente");
    lista.numero = datos.indice(u"numero");
    if (lista.total < 0 || lista.fecha < 0 || lista.cliente < 0 || lista.numero < 0)
        return fallo(error,
                     QStringLiteral("La lista no tiene importetotal, fecha, Cliente o numero"));
    const qsizetype filas = datos.filas();
    // With fewer than two rows there is no meaningful middle customer to search, filter or count.
    if (filas < 2)
        return fallo(error, QStringLiteral("La lista tiene menos de dos filas"));
    const ColumnaResultado &cliente = datos.columna(lista.cliente);
    // The middle row is filas / 2 in the statement's order: with 10,001 rows, row 5,000.
    lista.clienteMedio = cliente.texto(filas / 2);
    const std::string_view clienteMedioUtf8 = cliente.textoUtf8(filas / 2);
    for (qsizetype f = 0; f < filas; ++f)
        lista.filasClienteMedio += cliente.textoUtf8(f) == clienteMedioUtf8 ? 1 : 0;
    // The incremental search types the middle customer's name: its first three letters, then
    // one more.
    const QString prefijo = lista.clienteMedio.left(3);
    // A name shorter than four letters yields the whole name, and the step then searches the same
    // text again.
    const QString prefijoPaso = lista.clienteMedio.left(4);

    std::vector<int> visibles;
    // The eleven visible columns, as indices in columnasVisibles order; exports write only these,
    // and a missing one stops the run.
    for (QStringView campo : columnasVisibles) {
        const int c = datos.indice(campo);
        if (c < 0)
            return fallo(error, QStringLiteral("La lista no tiene la columna ") + campo.toString());
        visibles.push_back(c);
    }
    QTemporaryDir carpeta;
    if (!carpeta.isValid())
        return fallo(error,
                     QStringLiteral("No se ha podido crear la carpeta temporal: ")
                             + carpeta.errorString());
    // Both files are overwritten on each repetition, so the reported sizes are those of the last
    // export.
    const QString rutaXlsx = carpeta.filePath(QStringLiteral("Facturas.xlsx"));
    const QString rutaTexto = carpeta.filePath(QStringLiteral("Facturas.txt"));

    enum Medida {
        Ordenar,
        OrdenarNumero,
        OrdenarVarias,
        OrdenarVariasCaliente,
        Buscar,
        BuscarCaliente,
        BuscarPaso,
        BuscarRecorrido,
        BuscarRecorridoFrio,
        Filtrar,
        FiltrarQuitar,
        FiltrarCaliente,
        Agrupar,
        AgruparCaliente,
        Sumario,
        ExportarXlsx,
        ExportarTexto,
        NumMedidas
    };
    // "_caliente": the same operation once the text column's collation keys exist. The others
    // run on a fresh model, so their first use of a text column builds its keys, as the first
    // sort, search, filter or grouping on that column does in the program. The search steps:
    // the first one from the top (buscar), the next letter from its row (buscar_paso), and a
    // prefix no row has, which looks at every row, with the keys built and before
    // (buscar_recorrido, buscar_recorrido_frio); buscar_caliente repeats the first one with
    // the keys built.
    const char *nombres[NumMedidas] = {"ordenar_ms",
                                       "ordenar_numero_ms",
                                       "ordenar_varias_ms",
                                       "ordenar_varias_caliente_ms",
                                       "buscar_ms",
                                       "buscar_caliente_ms",
                                       "buscar_paso_ms",
                                       "buscar_recorrido_ms",
                                       "buscar_recorrido_frio_ms",
                                       "filtrar_ms",
                                       "filtrar_quitar_ms",
                                       "filtrar_caliente_ms",
                                       "agrupar_ms",
                                       "agrupar_caliente_ms",
                                       "sumario_ms",
                                       "exportar_xlsx_ms",
                                       "exportar_texto_ms"};
    // One vector per measure, one time per repetition, reduced to a median at the end.
    std::vector<double> tiempos[NumMedidas];

    // The model the footer and the exports work on: the list as it opens, unsorted.
    ModeloLista abierto;
    // Kept across repetitions and never sorted, filtered or grouped, so the footer and both
    // exports always see every row in the statement's order.
    abrirModelo(abierto, datos);
    abierto.establecerColumnasExportacion(visibles);

    for (int r = 0; r < repeticiones; ++r) {
        // Only the two sort-order walks depend on this; the search, filter, grouping, footer and
        // export checks run on every repetition.
        const bool comprobar = r == 0; // the full order checks once
        {
            // A new model per block: nothing built by an earlier block or repetition can speed up
            // the first timed call.
            ModeloLista modelo;
            abrirModelo(modelo, datos);
            tiempos[Ordenar].push_back(cronometrar([&] {
                modelo.ordenar({{lista.total, Qt::AscendingOrder}});
            }));
            if (comprobar && !ordenadaPorImporte(modelo, lista))
                return fallo(error, QStringLiteral("La ordenación por importe no ordena"));
        }
        {
            // The invoice number, newest first: a text column whose every key is distinct.
            ModeloLista modelo;
            abrirModelo(modelo, datos);
            tiempos[OrdenarNumero].push_back(cronometrar([&] {
                modelo.ordenar({{lista.numero, Qt::DescendingOrder}});
            }));
            if (comprobar && !ordenadaPorNumero(modelo, lista))
                return fallo(error, QStringLiteral("La ordenación por número no ordena"));
        }
        {
            ModeloLista modelo;
            abrirModelo(modelo, datos);
            const std::vector<ModeloLista::ClaveOrden> claves
                    = {{lista.cliente, Qt::AscendingOrder}, {lista.fecha, Qt::AscendingOrder}};
            tiempos[OrdenarVarias].push_back(cronometrar([&] { modelo.ordenar(claves); }));
            if (comprobar && !ordenadaPorClienteYFecha(modelo, lista))
                return fallo(error, QStringLiteral("La ordenación por cliente y fecha no ordena"));
            modelo.ordenar({}); // back to the statement's order, the keys kept
            tiempos[OrdenarVariasCaliente].push_back(cronometrar([&] { modelo.ordenar(claves); }));
        }
        {
            ModeloLista modelo;
            abrirModelo(modelo, datos);
            int fila = -1;
            tiempos[Buscar].push_back(
                    cronometrar([&] { fila = modelo.buscarPrefijo(lista.cliente, prefijo, 0); }));
            // The middle customer itself starts with the prefix, so the first match from the top
            // can be no lower than the middle row.
            if (fila < 0 || fila > filas / 2 || !empiezaPor(modelo, fila, lista.cliente, prefijo))
                return fallo(error,
                             QStringLiteral("La búsqueda de «") + prefijo
                                     + QStringLiteral("» ha dado la fila ")
                                     + QString::number(fila));
            int siguiente = -1;
            // The search starts at the row just found, since any row with the four-letter prefix
            // also has the three-letter one; the match must lie between that row and the middle
            // row.
            tiempos[BuscarPaso].push_back(cronometrar(
                    [&] { siguiente = modelo.buscarPrefijo(lista.cliente, prefijoPaso, fila); }));
            if (siguiente < fila || siguiente > filas / 2
                || !empiezaPor(modelo, siguiente, lista.cliente, prefijoPaso))
                return fallo(error,
                             QStringLiteral("La búsqueda de «") + prefijoPaso
                                     + QStringLiteral("» ha dado la fila ")
                                     + QString::number(siguiente));
            // Searches that find their row near the top leave the column without keys; the
            // first one through every row builds them.
            int ninguna = modelo.buscarPrefijo(lista.cliente, prefijoAusente, 0);
            // Timed after the untimed call just above, so this full pass runs with the keys
            // already built.
            tiempos[BuscarRecorrido].push_back(cronometrar(
                    [&] { ninguna = modelo.buscarPrefijo(lista.cliente, prefijoAusente, 0); }));
            if (ninguna != -1)
                return fallo(error,
                             QStringLiteral("La búsqueda de un cliente inexistente ha "
                                            "dado la fila ")
                                     + QString::number(ninguna));
            int otra = -1;
            tiempos[BuscarCaliente].push_back(
                    cronometrar([&] { otra = modelo.buscarPrefijo(lista.cliente, prefijo, 0); }));
            // With the keys built, the first search must still land on the row it found without
            // them.
            if (otra != fila)
                return fallo(error, QStringLiteral("La misma búsqueda ha dado otra fila"));
        }
        {
            // The longest first step: nothing found, and the column without its keys yet.
            ModeloLista modelo;
            abrirModelo(modelo, datos);
            int ninguna = 0;
            // A fresh model, so this full pass also pays for building the column's keys.
            tiempos[BuscarRecorridoFrio].push_back(cronometrar(
                    [&] { ninguna = modelo.buscarPrefijo(lista.cliente, prefijoAusente, 0); }));
            if (ninguna != -1)
                return fallo(error,
                             QStringLiteral("La búsqueda sin claves de un cliente "
                                            "inexistente ha dado la fila ")
                                     + QString::number(ninguna));
        }
        {
            ModeloLista modelo;
            abrirModelo(modelo, datos);
            // Equality with the middle customer's text, whose expected row count was taken in
            // medir.
            const ModeloLista::Filtro filtro {ModeloLista::Filtro::Operador::Igual,
                                              lista.clienteMedio};
            tiempos[Filtrar].push_back(cronometrar([&] { modelo.filtrar(lista.cliente, filtro); }));
            if (modelo.filasFiltradas() != lista.filasClienteMedio)
                return fallo(error,
                             QStringLiteral("El filtro por cliente deja ")
                                     + QString::number(modelo.filasFiltradas())
                                     + QStringLiteral(" filas en lugar de ")
                                     + QString::number(lista.filasClienteMedio));
            // Without a filter every row must come back.
            tiempos[FiltrarQuitar].push_back(
                    cronometrar([&] { modelo.filtrar(lista.cliente, std::nullopt); }));
            if (modelo.filasFiltradas() != filas)
                return fallo(error, QStringLiteral("Sin el filtro no están todas las filas"));
            // The same filter again, reusing the keys the first filter built.
            tiempos[FiltrarCaliente].push_back(
                    cronometrar([&] { modelo.filtrar(lista.cliente, filtro); }));
        }
        {
            ModeloLista modelo;
            abrirModelo(modelo, datos);
            tiempos[Agrupar].push_back(cronometrar([&] { modelo.agrupar({lista.cliente}); }));
            // Collapsed: one row per customer.
            if (modelo.rowCount() != clientes || !modelo.esGrupo(0))
                return fallo(error,
                             QStringLiteral("La agrupación por cliente tiene ")
                                     + QString::number(modelo.rowCount())
                                     + QStringLiteral(" filas en lugar de ")
                                     + QString::number(clientes) + QStringLiteral(" grupos"));
            // Ungrouping keeps the model and its keys, so the regrouping below is the warm
            // measure.
            modelo.agrupar({});
            tiempos[AgruparCaliente].push_back(
                    cronometrar([&] { modelo.agrupar({lista.cliente}); }));
        }
        // Recomputes the footer over the unfiltered model; its count of `codigo` must equal the
        // number of rows.
        tiempos[Sumario].push_back(
                cronometrar([&] { abierto.establecerSumario(sumarioFacturas()); }));
        if (abierto.valorSumario(datos.indice(u"codigo")).toLongLong() != filas)
            return fallo(error, QStringLiteral("La cuenta del sumario no es la de las filas"));

        QString fallida;
        bool exportada = false;
        // `fallida` receives the export's message, which is added to `error` when the export
        // reports failure.
        tiempos[ExportarXlsx].push_back(cronometrar([&] {
            exportada = exportarXlsx(abierto, rutaXlsx, QStringLiteral("Facturas"), &fallida);
        }));
        if (!exportada)
            return fallo(error, QStringLiteral("La exportación a Excel ha fallado: ") + fallida);
        tiempos[ExportarTexto].push_back(cronometrar([&] {
            exportada = exportarTexto(abierto, rutaTexto, QStringLiteral("#"), &fallida);
        }));
        if (!exportada)
            return fallo(error, QStringLiteral("La exportación a texto ha fallado: ") + fallida);
    }

    // Medians are appended in the enum's order, which `nombres` follows one for one.
    for (int m = 0; m < NumMedidas; ++m)
        cifras.push_back({nombres[m], Medicion::mediana(tiempos[m]), 1});
    // File sizes in MiB, taken from the last repetition's exports.
    cifras.push_back(
            {"exportar_xlsx_mb", static_cast<double>(QFileInfo(rutaXlsx).size()) / bytesPorMb, 1});
    cifras.push_back({"exportar_texto_mb",
                      static_cast<double>(QFileInfo(rutaTexto).size()) / bytesPorMb, 1});
    // The grid's own memory per bytesModelo, independent of any timing.
    cifras.push_back({"memoria_modelo_mb", bytesModelo(lista) / bytesPorMb, 1});
    return true;
}

} // namespace MedicionRejilla

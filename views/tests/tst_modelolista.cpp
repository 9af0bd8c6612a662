/*
 * Tests ModeloLista, a list model over a TablaResultado column store, together with the
 * claveColacion sort keys it uses. Each test fills its own table with llenar and attaches it with
 * establecerDatos, passing a title and optional format for each column. It then applies sorting,
 * filters, grouping or footer totals, and checks the displayed text and the view-row-to-data-row
 * mapping from filaDatos. The table stays alive in the same scope as the model for as long as the
 * model is used. The last test shows that sort and filter settings are reapplied after soltarDatos
 * and a fresh establecerDatos.
 */
#include "Colacion.h"
#include "ModeloLista.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One input row for llenar: a null nombre or an invalid fecha becomes a NULL cell instead of a
// value.
struct Fila
{
    qint64 codigo;
    const char *nombre; // nullptr: NULL
    double importe;
    QDate fecha;
};

// codigo, nombre, importe, fecha.
void llenar(TablaResultado &t, std::initializer_list<Fila> filas)
{
    // limpiar comes first so the same table can be refilled, as estadoSobreviveRecarga does. The
    // column order 0..3 must match the indexes used below and the titles from columnas().
    t.limpiar();
    t.anadirColumna(u"codigo"_s, TipoDato::Entero);
    t.anadirColumna(u"nombre"_s, TipoDato::Texto);
    t.anadirColumna(u"importe"_s, TipoDato::Real);
    t.anadirColumna(u"fecha"_s, TipoDato::Fecha);
    for (const Fila &f : filas) {
        // Every row appends exactly one value to each column, with NULLs appended explicitly, so
        // all four columns stay the same length.
        t.columna(0).anadirEntero(f.codigo);
        // The length passed is strlen, a byte count, so a multi-byte letter such as ñ counts as
        // more than one.
        if (f.nombre)
            t.columna(1).anadirTexto(f.nombre, strlen(f.nombre));
        else
            t.columna(1).anadirNulo();
        t.columna(2).anadirReal(f.importe);
        if (f.fecha.isValid())
            t.columna(3).anadirFecha(f.fecha);
        else
            t.columna(3).anadirNulo();
    }
}

// Only Importe has a format pattern, which makes its cells read like "10,00 €". The part after the
// semicolon formats negatives, as in "-0,50 €".
std::vector<ModeloLista::Columna> columnas()
{
    return {{u"Código"_s, {}},
            {u"Nombre"_s, {}},
            {u"Importe"_s, u",0.00 €;-,0.00 €"_s},
            {u"Fecha"_s, {}}};
}

// Collects the DisplayRole text of one column for each view row in order, so it reflects sorting,
// filters and grouping.
QStringList columnaMostrada(const ModeloLista &m, int columna)
{
    QStringList salida;
    for (int f = 0; f < m.rowCount(); ++f)
        salida.push_back(m.data(m.index(f, columna)).toString());
    return salida;
}

} // namespace

class TstModeloLista : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colacion_data();
    void colacion();
    void momentos_data();
    void momentos();
    void casillas();
    void ordenPorTipo_data();
    void ordenPorTipo();
    void ordenVariasColumnas();
    void filtros_data();
    void filtros();
    void valoresDistintos();
    void grupos();
    void filaDeExpandeGrupo();
    void sumario();
    void busquedaIncremental();
    void exportacionSigueLaVista();
    void estadoSobreviveRecarga();
};

// Each row gives a pair whose first key must sort strictly before the second: ñ falls between n
// and o, while accents and case are ignored.
void TstModeloLista::colacion_data()
{
    QTest::addColumn<QString>("menor");
    QTest::addColumn<QString>("mayor");
    QTest::newRow("ñ después de n") << u"nz"_s << u"ña"_s;
    QTest::newRow("ñ antes de o") << u"ñz"_s << u"oa"_s;
    QTest::newRow("Ñ mayúscula") << u"Nunez"_s << u"Ñu"_s;
    QTest::newRow("acento ignorado") << u"Alvarez"_s << u"Ángel"_s;
    QTest::newRow("mayúsculas ignoradas") << u"abad"_s << u"ABEJA"_s;
    QTest::newRow("z antes que llaves") << u"z"_s << u"{"_s;
    QTest::newRow("prefijo primero") << u"Pér"_s << u"perez"_s;
    QTest::newRow("cifras antes que letras") << u"9"_s << u"a"_s;
}

void TstModeloLista::colacion()
{
    QFETCH(QString, menor);
    QFETCH(QString, mayor);
    // Accents and case give equal keys (Á and a, ú and u), but ñ stays a letter of its own, so
    // Núñez and Nunez differ.
    QVERIFY(claveColacion(menor) < claveColacion(mayor));
    QCOMPARE(claveColacion(u"Álvarez Núñez"_s), claveColacion(u"alvarez nuñez"_s));
    QVERIFY(claveColacion(u"Núñez"_s) != claveColacion(u"Nunez"_s));
}

// A date-time cell at exactly midnight shows only the day, and one second later it shows the full
// time. Years are padded to four digits.
void TstModeloLista::momentos_data()
{
    QTest::addColumn<QDate>("dia");
    QTest::addColumn<QTime>("hora");
    QTest::addColumn<QString>("texto");
    QTest::newRow("con hora") << QDate(2026, 3, 9) << QTime(17, 5, 3) << u"09/03/2026 17:05:03"_s;
    QTest::newRow("medianoche: sólo el día")
            << QDate(2026, 9, 13) << QTime(0, 0) << u"13/09/2026"_s;
    QTest::newRow("un segundo después")
            << QDate(2026, 9, 13) << QTime(0, 0, 1) << u"13/09/2026 00:00:01"_s;
    QTest::newRow("año de tres cifras") << QDate(987, 1, 2) << QTime(0, 0) << u"02/01/0987"_s;
}

void TstModeloLista::momentos()
{
    QFETCH(QDate, dia);
    QFETCH(QTime, hora);
    QFETCH(QString, texto);
    TablaResultado t;
    t.anadirColumna(u"fechaa"_s, TipoDato::FechaHora);
    // The cell is stored as a Julian day plus milliseconds since midnight.
    t.columna(0).anadirFechaHora(dia.toJulianDay(), hora.msecsSinceStartOfDay());
    ModeloLista m;
    m.establecerDatos(&t, {{u"Creado"_s, {}}});
    QCOMPARE(m.data(m.index(0, 0)).toString(), texto);
}

void TstModeloLista::casillas()
{
    // A yes/no column shows a tick box and no text; its value stays "S"/"N" for everything
    // else (exports, search, filters).
    TablaResultado t;
    t.anadirColumna(u"cobrado"_s, TipoDato::Texto);
    t.anadirColumna(u"enviada"_s, TipoDato::Texto);
    // The lowercase "s" shows as checked, the same as "S". The trailing NULL shows as unchecked.
    for (const char *v : {"S", "N", "s"}) {
        t.columna(0).anadirTexto(v, 1);
        t.columna(1).anadirTexto(v, 1);
    }
    t.columna(0).anadirNulo();
    t.columna(1).anadirNulo();
    ModeloLista m;
    // The third field, true, turns Cobrado into a tick-box column, while Enviada without it keeps
    // plain text.
    m.establecerDatos(&t, {{u"Cobrado"_s, {}, true}, {u"Enviada"_s, {}}});
    const QList<QVariant> marcas {Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::Unchecked};
    for (int f = 0; f < m.rowCount(); ++f) {
        QCOMPARE(m.data(m.index(f, 0), Qt::CheckStateRole).value<Qt::CheckState>(),
                 marcas[f].value<Qt::CheckState>());
        QVERIFY(m.data(m.index(f, 0), Qt::DisplayRole).isNull());
        QVERIFY(!m.data(m.index(f, 1), Qt::CheckStateRole).isValid());
        // The box is not user-checkable, so a view cannot toggle it.
        QVERIFY(!(m.flags(m.index(f, 0)) & Qt::ItemIsUserCheckable));
    }
    QCOMPARE(m.textoCelda(0, 0), u"S"_s);
    QCOMPARE(m.data(m.index(1, 1)).toString(), u"N"_s);
}

// Expected codigo order for each column. NULL sorts first. Núñez (2) and Nuñez (3) stay 2 then 3
// in both directions, so keys that compare equal keep their loading order.
void TstModeloLista::ordenPorTipo_data()
{
    QTest::addColumn<int>("columna");
    QTest::addColumn<int>("orden");
    QTest::addColumn<QList<qint64>>("codigos");
    QTest::newRow("texto español") << 1 << int(Qt::AscendingOrder) << QList<qint64> {5, 2, 3, 4, 1};
    QTest::newRow("texto descendente")
            << 1 << int(Qt::DescendingOrder) << QList<qint64> {1, 4, 2, 3, 5};
    // 10 before 9 as texts, 9 before 10 as numbers.
    QTest::newRow("importe como número")
            << 2 << int(Qt::AscendingOrder) << QList<qint64> {4, 1, 3, 5, 2};
    // Dates sort chronologically: NULL (3), 31/12/2025 (2), 05/01/2026 (1), 20/01/2026 (5),
    // 01/02/2026 (4).
    QTest::newRow("fecha como fecha, NULL primero")
            << 3 << int(Qt::AscendingOrder) << QList<qint64> {3, 2, 1, 5, 4};
}

void TstModeloLista::ordenPorTipo()
{
    QFETCH(int, columna);
    QFETCH(int, orden);
    QFETCH(QList<qint64>, codigos);
    TablaResultado t;
    llenar(t,
           {{1, "Zapata", 9, {2026, 1, 5}},
            {2, "Núñez", 100, {2025, 12, 31}},
            {3, "Nuñez", 10, {}},
            {4, "ortega", -3, {2026, 2, 1}},
            {5, nullptr, 50, {2026, 1, 20}}});
    ModeloLista m;
    m.establecerDatos(&t, columnas());
    m.ordenar({{columna, Qt::SortOrder(orden)}});
    QList<qint64> obtenidos;
    for (int f = 0; f < m.rowCount(); ++f)
        obtenidos.push_back(t.columna(0).entero(m.filaDatos(f)));
    QCOMPARE(obtenidos, codigos);
}

void TstModeloLista::ordenVariasColumnas()
{
    TablaResultado t;
    llenar(t,
           {{1, "Pérez", 10, {2026, 3, 1}},
            {2, "Abad", 10, {2026, 1, 1}},
            {3, "perez", 5, {2026, 1, 1}},
            {4, "Abad", 20, {2025, 1, 1}}});
    ModeloLista m;
    m.establecerDatos(&t, columnas());
    // Name ascending, then date descending: Abad gives 2 (2026) before 4 (2025). Pérez and perez
    // tie on name, so date puts 1 (March) before 3 (January).
    m.ordenar({{1, Qt::AscendingOrder}, {3, Qt::DescendingOrder}});
    QCOMPARE(columnaMostrada(m, 0), (QStringList {u"2"_s, u"4"_s, u"1"_s, u"3"_s}));
    // A new ordenar replaces the earlier keys. Importe descending puts 20 (4) first, then the two
    // 10s break by codigo (1, 2), then 5 (3).
    m.ordenar({{2, Qt::DescendingOrder}, {0, Qt::AscendingOrder}});
    QCOMPARE(columnaMostrada(m, 0), (QStringList {u"4"_s, u"1"_s, u"2"_s, u"3"_s}));
}

void TstModeloLista::filtros_data()
{
    using Op = ModeloLista::Filtro::Operador;
    QTest::addColumn<int>("columna");
    QTest::addColumn<int>("operador");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QStringList>("codigos");
    QTest::newRow("valor elegido, sin acentos ni mayúsculas")
            << 1 << int(Op::Igual) << u"PEREZ"_s << QStringList {u"1"_s, u"3"_s};
    QTest::newRow("empieza por") << 1 << int(Op::EmpiezaPor) << u"ab"_s << QStringList {u"2"_s};
    QTest::newRow("contiene") << 1 << int(Op::Contiene) << u"re"_s << QStringList {u"1"_s, u"3"_s};
    QTest::newRow("importe mayor, como número")
            << 2 << int(Op::Mayor) << u"9,5"_s << QStringList {u"1"_s, u"2"_s};
    QTest::newRow("fecha menor o igual")
            << 3 << int(Op::MenorIgual) << u"01/01/2026"_s << QStringList {u"2"_s, u"3"_s};
    QTest::newRow("vacío incluye NULL") << 1 << int(Op::Vacio) << QString() << QStringList {u"4"_s};
    QTest::newRow("no vacío") << 1 << int(Op::NoVacio) << QString()
                              << QStringList {u"1"_s, u"2"_s, u"3"_s};
}

void TstModeloLista::filtros()
{
    QFETCH(int, columna);
    QFETCH(int, operador);
    QFETCH(QString, valor);
    QFETCH(QStringList, codigos);
    TablaResultado t;
    llenar(t,
           {{1, "Pérez", 10, {2026, 3, 1}},
            {2, "Abad", 10, {2026, 1, 1}},
            {3, "perez", 5, {2025, 1, 1}},
            {4, nullptr, 2, {}}});
    ModeloLista m;
    m.establecerDatos(&t, columnas());
    // The Importe total is set before filtering so the check below sees it follow the filter.
    m.establecerSumario({{u"importe"_s, SumarioLista::Tipo::Suma}});
    m.filtrar(columna, ModeloLista::Filtro {ModeloLista::Filtro::Operador(operador), valor});
    QCOMPARE(columnaMostrada(m, 0), codigos);
    QVERIFY(m.hayFiltros());
    // The footer totals what the filter lets through.
    double suma = 0;
    for (int f = 0; f < m.rowCount(); ++f)
        suma += t.columna(2).real(m.filaDatos(f));
    QCOMPARE(m.valorSumario(2).toDouble(), suma);
    // Removing the filters brings back all four rows.
    m.quitarFiltros();
    QCOMPARE(m.rowCount(), 4);
}

void TstModeloLista::valoresDistintos()
{
    TablaResultado t;
    llenar(t,
           {{1, "Pérez", 10, {}}, {2, "Abad", 10, {}}, {3, "perez", 5, {}}, {4, nullptr, 2, {}}});
    ModeloLista m;
    m.establecerDatos(&t, columnas());
    // Pérez and perez collapse into one entry shown as "Pérez", and the NULL name is not offered.
    // Importe values come sorted as numbers (2, 5, 10) and formatted.
    QCOMPARE(m.valoresDistintos(1, 100), (QStringList {u"Abad"_s, u"Pérez"_s}));
    QCOMPARE(m.valoresDistintos(2, 100), (QStringList {u"2,00 €"_s, u"5,00 €"_s, u"10,00 €"_s}));
    bool cortado = false;
    // A limit of 2 cuts the list of three values and sets cortado.
    QCOMPARE(m.valoresDistintos(2, 2, &cortado).size(), 2);
    QVERIFY(cortado);
    // The other columns' filters narrow the values offered.
    m.filtrar(1, ModeloLista::Filtro {ModeloLista::Filtro::Operador::Igual, u"abad"_s});
    QCOMPARE(m.valoresDistintos(2, 100), QStringList {u"10,00 €"_s});
}

void TstModeloLista::grupos()
{
    TablaResultado t;
    llenar(t,
           {{1, "Pérez", 10, {2026, 1, 1}},
            {2, "Abad", 20, {2026, 1, 1}},
            {3, "Pérez", 5, {2026, 2, 1}},
            {4, "Abad", 1, {2026, 2, 1}},
            {5, "Cano", 7, {2026, 1, 1}}});
    ModeloLista m;
    m.establecerDatos(&t, columnas());
    // Grouping by Nombre leaves only collapsed header rows, one for each distinct name, sorted
    // ascending, with the text "Title: value (count)".
    m.agrupar({1});
    QCOMPARE(m.rowCount(), 3);
    QVERIFY(m.esGrupo(0));
    QCOMPARE(m.textoGrupo(0), u"Nombre: Abad (2)"_s);
    QCOMPARE(m.textoGrupo(2), u"Nombre: Pérez (2)"_s);
    m.expandirGrupo(0, true);
    QCOMPARE(m.rowCount(), 5);
    // Row 1 is Abad's first member, codigo 2, which is table row 1.
    QCOMPARE(m.filaDatos(1), qsizetype(1));
    m.establecerOrdenGrupo(1, Qt::DescendingOrder);
    QCOMPARE(m.textoGrupo(0), u"Nombre: Pérez (2)"_s);
    // Expanded groups stay expanded across a re-sort.
    QVERIFY(m.grupoExpandido(m.rowCount() - 3));
    m.expandirGrupo(m.rowCount() - 3, false);
    QCOMPARE(m.rowCount(), 3);

    // Two levels; the rows inside sort by the sort keys.
    m.establecerOrdenGrupo(1, Qt::AscendingOrder);
    // A second grouping level on Fecha; its headers have level 1 and show the date alone.
    m.agrupar({1, 3});
    m.ordenar({{2, Qt::DescendingOrder}});
    m.expandirTodo(true);
    QStringList filas;
    for (int f = 0; f < m.rowCount(); ++f)
        filas.push_back(m.esGrupo(f) ? m.textoGrupo(f) : m.data(m.index(f, 0)).toString());
    QCOMPARE(
            filas,
            (QStringList {u"Nombre: Abad (2)"_s, u"Fecha: 01/01/2026 (1)"_s, u"2"_s,
                          u"Fecha: 01/02/2026 (1)"_s, u"4"_s, u"Nombre: Cano (1)"_s,
                          u"Fecha: 01/01/2026 (1)"_s, u"5"_s, u"Nombre: Pérez (2)"_s,
                          u"Fecha: 01/01/2026 (1)"_s, u"1"_s, u"Fecha: 01/02/2026 (1)"_s, u"3"_s}));
    QCOMPARE(m.nivelGrupo(1), 1);
}

void TstModeloLista::filaDeExpandeGrupo()
{
    TablaResultado t;
    llenar(t, {{1, "Pérez", 10, {}}, {2, "Abad", 20, {}}, {3, "Pérez", 5, {}}});
    ModeloLista m;
    m.establecerDatos(&t, columnas());
    m.agrupar({1});
    QCOMPARE(m.rowCount(), 2);
    // codigo 3 lives in table row 2.
    const qsizetype datos = m.filaDatosDeCodigo(3);
    QCOMPARE(datos, qsizetype(2));
    // filaDe expands the collapsed Pérez group (header row 1) so the data row gets a real view
    // row.
    const int fila = m.filaDe(datos);
    QVERIFY(fila > 0);
    QCOMPARE(m.filaDatos(fila), datos);
    QVERIFY(m.grupoExpandido(1));
    m.filtrar(1, ModeloLista::Filtro {ModeloLista::Filtro::Operador::Igual, u"Abad"_s});
    // Once the filter hides the row, filaDe returns -1.
    QCOMPARE(m.filaDe(datos), -1);
}

void TstModeloLista::sumario()
{
    TablaResultado t;
    llenar(t, {{1, "a", 1234.5, {}}, {2, "b", -0.5, {}}, {3, "c", 0.004, {}}});
    ModeloLista m;
    m.establecerDatos(&t, columnas());
    // Cuenta counts rows and Suma adds 1234.5 - 0.5 + 0.004 = 1234.004, which shows as "1.234,00
    // €". A column without a sumario gives an empty string.
    m.establecerSumario({{u"codigo"_s, SumarioLista::Tipo::Cuenta},
                         {u"importe"_s, SumarioLista::Tipo::Suma, u",0.00 €;-,0.00 €"_s}});
    QCOMPARE(m.textoSumario(0), u"3"_s);
    QCOMPARE(m.textoSumario(2), u"1.234,00 €"_s);
    QCOMPARE(m.textoSumario(1), QString());
    // Keeping codigo > 1 leaves -0.5 + 0.004 = -0.496, which uses the negative pattern and shows
    // as "-0,50 €".
    m.filtrar(0, ModeloLista::Filtro {ModeloLista::Filtro::Operador::Mayor, u"1"_s});
    QCOMPARE(m.textoSumario(0), u"2"_s);
    QCOMPARE(m.textoSumario(2), u"-0,50 €"_s);
}

void TstModeloLista::busquedaIncremental()
{
    TablaResultado t;
    llenar(t,
           {{1, "Zapata", 1, {}}, {2, "Núñez", 2, {}}, {3, "nunca", 3, {}}, {4, "Ñandú", 4, {}}});
    ModeloLista m;
    m.establecerDatos(&t, columnas());
    // Matching ignores accents and case but not ñ: "nu" matches Núñez (row 1), while "NUN" skips
    // it because of the ñ and finds nunca (row 2). The search includes the start row, and -1 means
    // no match.
    QCOMPARE(m.buscarPrefijo(1, u"nu", 0), 1);
    QCOMPARE(m.buscarPrefijo(1, u"NUN", 0), 2);
    QCOMPARE(m.buscarPrefijo(1, u"nú", 2), 2);
    QCOMPARE(m.buscarPrefijo(1, u"ña", 0), 3);
    QCOMPARE(m.buscarPrefijo(1, u"x", 0), -1);
    QCOMPARE(m.buscarPrefijo(0, u"3", 0), 2);
}

void TstModeloLista::exportacionSigueLaVista()
{
    TablaResultado t;
    llenar(t, {{1, "Pérez", 10, {}}, {2, "Abad", 20, {}}, {3, "Pérez", 5, {}}});
    ModeloLista m;
    m.establecerDatos(&t, columnas());
    // The export shows Importe first, then Código.
    m.establecerColumnasExportacion({2, 0});
    m.agrupar({1});
    // Collapsed on screen, expanded in the export.
    QCOMPARE(m.rowCount(), 2);
    QCOMPARE(m.columnasExportacion(), 2);
    QCOMPARE(m.tituloExportacion(0), u"Importe"_s);
    // The export expands every group whatever is shown on screen: 2 headers plus 3 data rows gives
    // 5.
    QCOMPARE(m.filasExportacion(), qsizetype(5));
    QVERIFY(m.esGrupoExportacion(0));
    QCOMPARE(m.textoGrupoExportacion(0), u"Nombre: Abad (1)"_s);
    QCOMPARE(m.textoExportacion(1, 0), u"20,00 €"_s);
    // valorExportacion gives the raw value rather than the text, so the codigo reads back as the
    // number 2.
    QCOMPARE(m.valorExportacion(1, 1).toLongLong(), 2);
    QCOMPARE(m.textoExportacion(4, 1), u"3"_s);
}

void TstModeloLista::estadoSobreviveRecarga()
{
    TablaResultado t;
    llenar(t, {{1, "b", 1, {}}, {2, "a", 2, {}}});
    ModeloLista m;
    m.establecerDatos(&t, columnas());
    m.ordenar({{1, Qt::AscendingOrder}});
    m.filtrar(2, ModeloLista::Filtro {ModeloLista::Filtro::Operador::Menor, u"3"_s});
    // Dropping the data before llenar rewrites the table leaves the model empty until the next
    // establecerDatos.
    m.soltarDatos();
    QCOMPARE(m.rowCount(), 0);
    llenar(t, {{1, "b", 1, {}}, {2, "a", 2, {}}, {3, "c", 0, {}}, {4, "d", 9, {}}});
    m.establecerDatos(&t, columnas());
    // The kept filter Importe < 3 drops codigo 4 (9), and the kept name sort orders a(2), b(1),
    // c(3).
    QCOMPARE(columnaMostrada(m, 0), (QStringList {u"2"_s, u"1"_s, u"3"_s}));
}

// The test runs without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstModeloLista)
#include "tst_modelolista.moc"

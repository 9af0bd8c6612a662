/*
 * Checks that DisenoRejilla stores a layout and reads it back whole, copes with damaged stored
 * values, and lays saved columns over the fields a result has now. init gives every test function
 * and data row a fresh INI-format QSettings file in a new temporary folder, and cleanup drops
 * both. Round trips write with guardar and read with leer through a second QSettings on the same
 * file. Damaged-store rows write raw keys with escribir. disponer rows build columns from short
 * strings and compare each Posicion field.
 */
#include "DisenoRejilla.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(DisenoRejilla)
Q_DECLARE_METATYPE(std::vector<DisenoRejilla::Posicion>)

namespace {

using Op = ModeloLista::Filtro::Operador;
const QString grupo = u"Facturas/Grid"_s;

// Every part is set away from the default, so a lost field shows in the round trip: a hidden
// column, a zero width, a mixed-case name, two sort keys, a filter value holding the '|' that
// stored entries use as separator, and a filter with no value.
DisenoRejilla completo()
{
    DisenoRejilla d;
    d.columnas = {{u"codigo"_s, 70, false},
                  {u"Cliente"_s, 222, false},
                  {u"observacion"_s, 120, true},
                  {u"importetotal"_s, 0, false}};
    d.orden = {{u"fecha"_s, Qt::DescendingOrder}, {u"codigo"_s, Qt::AscendingOrder}};
    d.grupos = {{u"Cliente"_s, Qt::DescendingOrder}};
    d.filtros = {{u"serie"_s, {Op::Igual, u"A"_s}},
                 {u"observacion"_s, {Op::Contiene, u"a|b|c"_s}},
                 {u"numero"_s, {Op::NoVacio, {}}}};
    d.panelGrupos = true;
    d.autofiltros = true;
    d.sumario = true;
    d.altoFila = 23;
    d.lineas = false;
    return d;
}

// Raw values as an older or damaged store may hold them.
void escribir(QSettings &ajustes, const QVariantMap &valores)
{
    // Removing the group first leaves exactly the given keys under it, so each row is judged on
    // its own raw values.
    ajustes.remove(grupo);
    ajustes.beginGroup(grupo);
    for (auto i = valores.begin(); i != valores.end(); ++i)
        ajustes.setValue(i.key(), i.value());
    ajustes.endGroup();
}

} // namespace

// The grid's layout as a value: what the store writes is what it reads back, what it cannot
// read is skipped, and a layout is laid over the columns a result has now.
class TstDisenoRejilla : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void idaYVuelta_data();
    void idaYVuelta();
    void nadaGuardado();
    void valoresEstropeados_data();
    void valoresEstropeados();
    void disponer_data();
    void disponer();

private:
    std::unique_ptr<QTemporaryDir> carpeta_;
    std::unique_ptr<QSettings> ajustes_;
};

void TstDisenoRejilla::init()
{
    carpeta_ = std::make_unique<QTemporaryDir>();
    QVERIFY(carpeta_->isValid());
    ajustes_ = std::make_unique<QSettings>(carpeta_->filePath(u"ajustes.ini"_s),
                                           QSettings::IniFormat);
}

void TstDisenoRejilla::cleanup()
{
    // The settings object goes before the folder, so anything it writes on destruction lands while
    // the folder still exists.
    ajustes_.reset();
    carpeta_.reset();
}

void TstDisenoRejilla::idaYVuelta_data()
{
    QTest::addColumn<DisenoRejilla>("diseno");
    QTest::newRow("completo") << completo();
    QTest::newRow("por defecto") << DisenoRejilla();
    DisenoRejilla soloColumnas;
    soloColumnas.columnas = {{u"nombre"_s, 1, true}};
    QTest::newRow("una columna oculta") << soloColumnas;
    DisenoRejilla vacios;
    vacios.columnas = {{u"nombre"_s, 80, false}};
    // Two filters on the same column, both without a value, must both come back, in this order.
    vacios.filtros = {{u"nombre"_s, {Op::Igual, QString()}}, {u"nombre"_s, {Op::Vacio, {}}}};
    QTest::newRow("filtros sin valor") << vacios;
}

void TstDisenoRejilla::idaYVuelta()
{
    QFETCH(DisenoRejilla, diseno);
    DisenoRejilla::guardar(*ajustes_, grupo, diseno);
    // sync writes the file, so reading through a second QSettings checks what the file holds, not
    // what the first object keeps in memory.
    ajustes_->sync();
    QSettings otra(ajustes_->fileName(), QSettings::IniFormat);
    const std::optional<DisenoRejilla> leido = DisenoRejilla::leer(otra, grupo);
    QVERIFY(leido);
    // Each part is compared on its own first, so a failure names it; == then also covers the flags
    // and the row height.
    QCOMPARE(leido->columnas, diseno.columnas);
    QCOMPARE(leido->orden, diseno.orden);
    QCOMPARE(leido->grupos, diseno.grupos);
    QCOMPARE(leido->filtros, diseno.filtros);
    QVERIFY(*leido == diseno);

    // Storing again replaces the whole layout: nothing of the first one is left.
    DisenoRejilla::guardar(*ajustes_, grupo, DisenoRejilla());
    QVERIFY(*DisenoRejilla::leer(*ajustes_, grupo) == DisenoRejilla());
}

void TstDisenoRejilla::nadaGuardado()
{
    // With nothing stored under the group yet, leer gives an empty optional rather than a default
    // layout.
    QVERIFY(!DisenoRejilla::leer(*ajustes_, grupo));
    // Another list's layout is not this one's.
    DisenoRejilla::guardar(*ajustes_, u"Marcas/Grid"_s, completo());
    QVERIFY(!DisenoRejilla::leer(*ajustes_, grupo));
    // An empty group would be the whole store.
    QVERIFY(!DisenoRejilla::leer(*ajustes_, QString()));
    // Storing with an empty group must not clear the store: the other list's layout is still read
    // afterwards.
    DisenoRejilla::guardar(*ajustes_, QString(), completo());
    QVERIFY(DisenoRejilla::leer(*ajustes_, u"Marcas/Grid"_s));
}

void TstDisenoRejilla::valoresEstropeados_data()
{
    QTest::addColumn<QVariantMap>("guardado");
    QTest::addColumn<DisenoRejilla>("esperado");

    const QStringList dos = {u"codigo"_s, u"nombre"_s};
    DisenoRejilla anchosPorDefecto;
    // Widths that are not numbers, are negative or are missing become 0, while the columns keep
    // their names and stay visible.
    anchosPorDefecto.columnas = {{u"codigo"_s, 0, false}, {u"nombre"_s, 0, false}};
    QTest::newRow("anchos que no son números")
            << QVariantMap {{u"Columnas"_s, dos}, {u"Anchos"_s, QStringList {u"x"_s, u"-40"_s}}}
            << anchosPorDefecto;
    QTest::newRow("menos anchos que columnas")
            << QVariantMap {{u"Columnas"_s, dos}, {u"Anchos"_s, QStringList()}} << anchosPorDefecto;

    DisenoRejilla ocultaSinCaso;
    ocultaSinCaso.columnas = {{u"codigo"_s, 50, false}, {u"nombre"_s, 60, true}};
    // Hidden names match columns without regard to case, and the column keeps its stored spelling;
    // "ausente" matches no column and is dropped.
    QTest::newRow("oculta con otras mayúsculas")
            << QVariantMap {{u"Columnas"_s, dos},
                            {u"Anchos"_s, QStringList {u"50"_s, u"60"_s}},
                            {u"Ocultas"_s, QStringList {u"NOMBRE"_s, u"ausente"_s}}}
            << ocultaSinCaso;

    DisenoRejilla ordenes;
    // Traced: "nombre" has no direction and sorts ascending; "codigo|Z" has an unknown one and
    // also sorts ascending; "|D" has no name and is dropped; "a|b|D" splits at its last '|', so
    // "a|b" sorts descending.
    ordenes.orden = {{u"nombre"_s, Qt::AscendingOrder},
                     {u"codigo"_s, Qt::AscendingOrder},
                     {u"a|b"_s, Qt::DescendingOrder}};
    QTest::newRow("órdenes sin dirección o con otra")
            << QVariantMap {{u"Orden"_s,
                             QStringList {u"nombre"_s, u"codigo|Z"_s, u"|D"_s, u"a|b|D"_s}}}
            << ordenes;

    DisenoRejilla filtros;
    // Of the six entries only the first is expected back; the two-part one, the non-numeric, too
    // large and negative operators, and the empty name are dropped.
    filtros.filtros = {{u"nombre"_s, {Op::TerminaEn, u"z"_s}}};
    QTest::newRow("filtros incompletos o con operador desconocido")
            << QVariantMap {{u"Filtros"_s,
                             QStringList {u"nombre|9|z"_s, u"nombre|3"_s, u"nombre|x|z"_s,
                                          u"nombre|99|z"_s, u"nombre|-1|z"_s, u"|0|z"_s}}}
            << filtros;

    DisenoRejilla alto;
    // Both row heights are ignored, and LineasGrid stored as the text "true" must read like the
    // default, since the whole result is compared with a default DisenoRejilla.
    QTest::newRow("alto de fila negativo o no numérico")
            << QVariantMap {{u"AltoFila"_s, u"-5"_s}, {u"LineasGrid"_s, u"true"_s}} << alto;
    QTest::newRow("alto de fila de texto") << QVariantMap {{u"AltoFila"_s, u"alto"_s}} << alto;
}

void TstDisenoRejilla::valoresEstropeados()
{
    QFETCH(QVariantMap, guardado);
    QFETCH(DisenoRejilla, esperado);
    escribir(*ajustes_, guardado);
    const std::optional<DisenoRejilla> leido = DisenoRejilla::leer(*ajustes_, grupo);
    QVERIFY(leido);
    QCOMPARE(leido->columnas, esperado.columnas);
    QCOMPARE(leido->orden, esperado.orden);
    QCOMPARE(leido->filtros, esperado.filtros);
    QVERIFY(*leido == esperado);
}

void TstDisenoRejilla::disponer_data()
{
    using Posiciones = std::vector<DisenoRejilla::Posicion>;
    QTest::addColumn<QStringList>("guardadas"); // "nombre:ancho" or "-nombre" for hidden
    QTest::addColumn<QStringList>("campos");
    QTest::addColumn<Posiciones>("esperado");

    const QStringList campos = {u"codigo"_s, u"nombre"_s, u"importe"_s};
    // Traced: the saved order wins, so importe (index 2 in campos, width 90) comes first, then
    // codigo (0, 40), then nombre (1), hidden but keeping its 70.
    QTest::newRow("el orden guardado")
            << QStringList {u"importe:90"_s, u"codigo:40"_s, u"-nombre:70"_s} << campos
            << Posiciones {{2, 90, false, false}, {0, 40, false, false}, {1, 70, true, false}};
    QTest::newRow("una columna que ya no existe")
            << QStringList {u"nombre:70"_s, u"borrada:50"_s, u"codigo:40"_s, u"importe:90"_s}
            << campos
            << Posiciones {{1, 70, false, false}, {0, 40, false, false}, {2, 90, false, false}};
    // importe was not saved, so it is appended after the saved ones with width 0, hidden and
    // marked new.
    QTest::newRow("una columna nueva, al final y oculta")
            << QStringList {u"nombre:70"_s, u"codigo:40"_s} << campos
            << Posiciones {{1, 70, false, false}, {0, 40, false, false}, {2, 0, true, true}};
    // "NOMBRE:70" matches nombre; the later "Nombre:10" is a repeat and ignored, so the width
    // stays 70, and codigo's saved 0 stays 0.
    QTest::newRow("nombres sin distinguir mayúsculas, repetidos una vez")
            << QStringList {u"NOMBRE:70"_s, u"Nombre:10"_s, u"codigo:0"_s, u"importe:90"_s}
            << campos
            << Posiciones {{1, 70, false, false}, {0, 0, false, false}, {2, 90, false, false}};
    // With nothing saved, the result is empty rather than every field marked new.
    QTest::newRow("ninguna guardada: nada que disponer") << QStringList() << campos << Posiciones();
    // Saved columns exist but none of them match, so every field comes back in campos order,
    // hidden and new.
    QTest::newRow("ninguna de las guardadas existe")
            << QStringList {u"viejo:10"_s} << campos
            << Posiciones {{0, 0, true, true}, {1, 0, true, true}, {2, 0, true, true}};
}

void TstDisenoRejilla::disponer()
{
    using Posiciones = std::vector<DisenoRejilla::Posicion>;
    QFETCH(QStringList, guardadas);
    QFETCH(QStringList, campos);
    QFETCH(Posiciones, esperado);
    DisenoRejilla d;
    for (const QString &g : guardadas) {
        const bool oculta = g.startsWith(u'-');
        const QStringList partes = g.mid(oculta ? 1 : 0).split(u':');
        // Every data string holds a ':', so partes[1] exists; a leading '-' marks the column
        // hidden and is cut off before splitting.
        d.columnas.push_back({partes[0], partes[1].toInt(), oculta});
    }
    const Posiciones obtenido = d.disponer(campos);
    QCOMPARE(obtenido.size(), esperado.size());
    for (size_t i = 0; i < esperado.size(); ++i) {
        QCOMPARE(obtenido[i].logico, esperado[i].logico);
        QCOMPARE(obtenido[i].ancho, esperado[i].ancho);
        QCOMPARE(obtenido[i].oculta, esperado[i].oculta);
        QCOMPARE(obtenido[i].nueva, esperado[i].nueva);
    }
}

// No widgets are shown, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TstDisenoRejilla)
#include "tst_disenorejilla.moc"

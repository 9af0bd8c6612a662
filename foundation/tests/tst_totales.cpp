/*
 * Checks the pure amount functions calcularTotales and importeLinea with data-driven rows and
 * QTest's double comparisons. Importes and std::optional<double> are declared as metatypes so they
 * can serve as test data columns, where an empty optional stands for a NULL amount or percentage.
 * ivaSobreBaseDescontada sets datosConfiguracion().verifactu.activo around a single call and sets
 * it back to false straight after, so the setting does not carry over to later slots.
 */
#include "Configuracion.h"
#include "TotalesDocumento.h"

#include <QTest>

#include <vector>

using Importes = std::vector<std::optional<double>>;
Q_DECLARE_METATYPE(Importes)
Q_DECLARE_METATYPE(std::optional<double>)

// The amounts of a document: no rounding, NULL as 0, VAT on the base before the discount.
class TstTotales : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void totales_data();
    void totales();
    void importeLinea_data();
    void importeLinea();
    void ivaSobreBaseDescontada_data();
    void ivaSobreBaseDescontada();
};

// Worked: 27 at 16 % gives 4.32 of VAT; a 10 % discount is 2.7, and the total is 27 + 4.32 − 2.7 =
// 28.62.
void TstTotales::totales_data()
{
    QTest::addColumn<Importes>("importes");
    QTest::addColumn<std::optional<double>>("iva");
    QTest::addColumn<std::optional<double>>("descuento");
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("importeIva");
    QTest::addColumn<double>("importeDescuento");
    QTest::addColumn<double>("total");
    QTest::newRow("sin líneas") << Importes {} << std::optional<double>(16)
                                << std::optional<double>(10) << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("IVA sobre la base sin descontar")
            << Importes {100.0} << std::optional<double>(16) << std::optional<double>(10) << 100.0
            << 16.0 << 10.0 << 106.0;
    QTest::newRow("27 al 16 %") << Importes {27.0} << std::optional<double>(16)
                                << std::optional<double>() << 27.0 << 4.32 << 0.0 << 31.32;
    QTest::newRow("27 al 16 % con 10 % de descuento")
            << Importes {27.0} << std::optional<double>(16) << std::optional<double>(10) << 27.0
            << 4.32 << 2.7 << 28.62;
    QTest::newRow("importes nulos cuentan 0")
            << Importes {std::nullopt, 10.0, std::nullopt, 2.5} << std::optional<double>()
            << std::optional<double>() << 12.5 << 0.0 << 0.0 << 12.5;
    // 0.999 + 0.001 makes a base of 1.0, VAT 0.21 and total 1.21, with nothing rounded in between.
    QTest::newRow("sin redondear") << Importes {0.999, 0.001} << std::optional<double>(21)
                                   << std::optional<double>() << 1.0 << 0.21 << 0.0 << 1.21;
}

void TstTotales::totales()
{
    QFETCH(Importes, importes);
    QFETCH(std::optional<double>, iva);
    QFETCH(std::optional<double>, descuento);
    const TotalesDocumento t = calcularTotales(importes, iva, descuento);
    QTEST(t.baseImponible, "base");
    QTEST(t.importeIva, "importeIva");
    QTEST(t.importeDescuento, "importeDescuento");
    QTEST(t.importeTotal, "total");
}

void TstTotales::ivaSobreBaseDescontada_data()
{
    QTest::addColumn<bool>("registros");
    QTest::addColumn<double>("importeIva");
    QTest::addColumn<double>("total");
    // 100 at 16 % with 10 % off: the program's own rule, and the one the tax agency checks.
    QTest::newRow("sin registros para Hacienda") << false << 16.0 << 106.0;
    QTest::newRow("con registros para Hacienda") << true << 14.4 << 104.4;
}

// The same input each time (100, 16 %, 10 %). With the records off, VAT is taken on the gross base
// (16); with them on, it is taken on 90 (14.4), and the total is 90 + 14.4 = 104.4.
void TstTotales::ivaSobreBaseDescontada()
{
    QFETCH(bool, registros);
    datosConfiguracion().verifactu.activo = registros;
    const Importes importes {100.0};
    const TotalesDocumento t = calcularTotales(importes, 16.0, 10.0);
    // Reset before any check, so a failing comparison cannot leave the setting on for later slots.
    datosConfiguracion().verifactu.activo = false;
    QCOMPARE(t.baseImponible, 100.0);
    QCOMPARE(t.importeDescuento, 10.0);
    QTEST(t.importeIva, "importeIva");
    QTEST(t.importeTotal, "total");
    // The rule can also be asked for whatever the setting.
    QCOMPARE(calcularTotales(100.0, 16.0, 10.0, BaseIva::Descontada).importeIva, 14.4);
    QCOMPARE(calcularTotales(100.0, 16.0, 10.0, BaseIva::Bruta).importeIva, 16.0);
}

// Quantity times price less the percentage discount: 3 × 10 = 30, less 10 % gives 27. A missing
// quantity gives 0, and a missing discount counts as none.
void TstTotales::importeLinea_data()
{
    QTest::addColumn<std::optional<double>>("cantidad");
    QTest::addColumn<std::optional<double>>("precio");
    QTest::addColumn<std::optional<double>>("descuento");
    QTest::addColumn<double>("importe");
    QTest::newRow("3 × 10 − 10 %") << std::optional<double>(3) << std::optional<double>(10)
                                   << std::optional<double>(10) << 27.0;
    QTest::newRow("sin redondear") << std::optional<double>(3) << std::optional<double>(0.333)
                                   << std::optional<double>() << 0.999;
    QTest::newRow("sin cantidad") << std::optional<double>() << std::optional<double>(10)
                                  << std::optional<double>(0) << 0.0;
}

void TstTotales::importeLinea()
{
    QFETCH(std::optional<double>, cantidad);
    QFETCH(std::optional<double>, precio);
    QFETCH(std::optional<double>, descuento);
    QTEST(::importeLinea(cantidad, precio, descuento), "importe");
}

QTEST_GUILESS_MAIN(TstTotales)
#include "tst_totales.moc"

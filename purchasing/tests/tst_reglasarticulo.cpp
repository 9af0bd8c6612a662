/*
 * Table-driven tests, run without widgets, of three free price functions. precioVentaDesdeCoste
 * turns cost and margin into an optional sale price. textoPrecioConIva formats a sale price plus
 * VAT as text. precioCosteCalculadora turns a typed price and discount into a cost. Each *_data
 * slot builds named rows, and the matching slot fetches them with QFETCH and compares one call
 * against them.
 */
#include "ReglasArticulo.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

// The article's price rules without a window: sale price from cost and margin, the
// VAT-inclusive text and the cost calculator.
class TstReglasArticulo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void precioVenta_data();
    void precioVenta();
    void precioConIva_data();
    void precioConIva();
    void calculadora_data();
    void calculadora();
};

void TstReglasArticulo::precioVenta_data()
{
    QTest::addColumn<double>("coste");
    QTest::addColumn<double>("margen");
    QTest::addColumn<bool>("hay");
    QTest::addColumn<double>("venta");

    // The margin is taken on the sale price, so the expected sale is coste / (1 - margen/100): 60
    // / 0.6 = 100, 10 / 0.7 = 14.2857 rounded to 14.29, 60 / 1.2 = 50 for a margin of -20, and 1 /
    // 0.005 = 200 for 99,5.
    QTest::newRow("margen sobre venta: 60 y 40 dan 100") << 60.0 << 40.0 << true << 100.0;
    QTest::newRow("margen 0") << 10.0 << 0.0 << true << 10.0;
    QTest::newRow("margen 25") << 75.0 << 25.0 << true << 100.0;
    QTest::newRow("redondeo a céntimos") << 10.0 << 30.0 << true << 14.29;
    QTest::newRow("coste 0") << 0.0 << 50.0 << true << 0.0;
    QTest::newRow("margen negativo") << 60.0 << -20.0 << true << 50.0;
    QTest::newRow("margen 99,5") << 1.0 << 99.5 << true << 200.0;
    // At a margin of 100 or more the divisor is zero or negative, so no value is expected; the
    // trailing 0.0 is never compared.
    QTest::newRow("margen 100: sin precio") << 60.0 << 100.0 << false << 0.0;
    QTest::newRow("margen 150: sin precio") << 60.0 << 150.0 << false << 0.0;
    // Half a cent goes to the even cent (12,5 and 37,5 cents are exact in binary).
    QTest::newRow("medio céntimo al par, hacia abajo") << 0.125 << 0.0 << true << 0.12;
    QTest::newRow("medio céntimo al par, hacia arriba") << 0.375 << 0.0 << true << 0.38;
    // 0.0625 / 0.5 = 0.125, an exact half cent, which goes down to the even 0.12.
    QTest::newRow("medio céntimo tras el margen") << 0.0625 << 50.0 << true << 0.12;
}

void TstReglasArticulo::precioVenta()
{
    QFETCH(double, coste);
    QFETCH(double, margen);
    QFETCH(bool, hay);
    QFETCH(double, venta);
    const std::optional<double> r = precioVentaDesdeCoste(coste, margen);
    QCOMPARE(r.has_value(), hay);
    // The value is compared only when the function returned one.
    if (r) {
        QCOMPARE(*r, venta);
        QVERIFY(std::isfinite(*r));
    }
}

void TstReglasArticulo::precioConIva_data()
{
    QTest::addColumn<double>("venta");
    QTest::addColumn<double>("iva");
    QTest::addColumn<QString>("texto");

    QTest::newRow("100 con 16 %") << 100.0 << 16.0 << u"116,00"_s;
    // 1020.25 × 1.21 = 1234.5025: thousands are grouped with '.', the decimal mark is ',' and two
    // decimals are kept.
    QTest::newRow("miles agrupados") << 1020.25 << 21.0 << u"1.234,50"_s;
    QTest::newRow("sin IVA") << 12.5 << 0.0 << u"12,50"_s;
    // Zero is written as a bare "0", without decimals.
    QTest::newRow("cero") << 0.0 << 21.0 << u"0"_s;
    QTest::newRow("negativo") << -10.0 << 21.0 << u"-12,10"_s;
    QTest::newRow("millones") << 1000000.0 << 4.0 << u"1.040.000,00"_s;
}

void TstReglasArticulo::precioConIva()
{
    QFETCH(double, venta);
    QFETCH(double, iva);
    QFETCH(QString, texto);
    QCOMPARE(textoPrecioConIva(venta, iva), texto);
}

void TstReglasArticulo::calculadora_data()
{
    QTest::addColumn<QString>("precio");
    QTest::addColumn<QString>("descuento");
    QTest::addColumn<double>("coste");

    // Cost is price × (1 - discount/100): 200 × 0.85 = 170, and 99,99 × 0.875 = 87.49125, which
    // gives 87.49.
    QTest::newRow("200 con 15 % dan 170") << u"200"_s << u"15"_s << 170.0;
    QTest::newRow("decimales con coma") << u"99,99"_s << u"12,5"_s << 87.49;
    QTest::newRow("sin descuento") << u"45,5"_s << QString() << 45.5;
    // A discount that is empty or not a number counts as no discount, while a price that is not a
    // number gives 0.
    QTest::newRow("descuento que no es número") << u"80"_s << u"diez"_s << 80.0;
    QTest::newRow("precio que no es número") << u"abc"_s << u"10"_s << 0.0;
    QTest::newRow("descuento 100") << u"80"_s << u"100"_s << 0.0;
    // '.' is read only as a thousands separator, so "1.200" is 1200 and 1200 × 0.75 = 900, while
    // "12.5" is rejected and gives 0.
    QTest::newRow("precio con miles") << u"1.200"_s << u"25"_s << 900.0;
    QTest::newRow("punto decimal no vale") << u"12.5"_s << u"0"_s << 0.0;
}

void TstReglasArticulo::calculadora()
{
    QFETCH(QString, precio);
    QFETCH(QString, descuento);
    QFETCH(double, coste);
    QCOMPARE(precioCosteCalculadora(precio, descuento), coste);
}

QTEST_GUILESS_MAIN(TstReglasArticulo)
#include "tst_reglasarticulo.moc"

#include "CodigoEan.h"
#include "DibujoCodigoBarras.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The barcode picture of the article window: its size, where the bars, the guard bars and the
// digits sit, and that a reader decodes what was drawn.
class TstDibujoCodigoBarras : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void barrasDondeDice_data();
    void barrasDondeDice();
    void sinCodigoQuedaEnBlanco_data();
    void sinCodigoQuedaEnBlanco();
    void lectorDecodifica_data();
    void lectorDecodifica();
};

namespace {

bool negro(const QImage &imagen, int x, int y)
{
    return imagen.pixelColor(x, y) != QColor(Qt::white);
}

// Whether a pixel of the rectangle [x0, x1) × [y0, y1) is not white.
bool algoEn(const QImage &imagen, int x0, int x1, int y0, int y1)
{
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (negro(imagen, x, y))
                return true;
        }
    }
    return false;
}

void codigosDePrueba()
{
    QTest::addColumn<QString>("codigo");
    QTest::newRow("EAN-13 5901234123457") << u"5901234123457"_s;
    QTest::newRow("EAN-13 4006381333931") << u"4006381333931"_s;
    QTest::newRow("EAN-13 primer dígito 0") << u"0012345678905"_s;
    QTest::newRow("EAN-8 96385074") << u"96385074"_s;
    QTest::newRow("EAN-8 12345670") << u"12345670"_s;
}

} // namespace

void TstDibujoCodigoBarras::barrasDondeDice_data()
{
    codigosDePrueba();
}

void TstDibujoCodigoBarras::barrasDondeDice()
{
    QFETCH(QString, codigo);
    const QImage imagen = dibujarCodigoBarras(codigo);
    QCOMPARE(imagen.size(), QSize(121, 67));
    const QString patron = patronModulosEan(codigo);
    QVERIFY(!patron.isEmpty());

    // Nothing above the bars, nor left of the first module where no digit is written.
    QVERIFY(!algoEn(imagen, 0, 121, 0, 10));
    QVERIFY(!algoEn(imagen, 0, 11, 0, 50));
    QVERIFY(!algoEn(imagen, 10, 11, 0, 67));
    // Every module: bars from row 10 to row 49, guard bars on to row 54.
    for (int i = 0; i < patron.size(); ++i) {
        const int x = 11 + i;
        const QChar m = patron[i];
        for (int y = 10; y < 50; ++y)
            QVERIFY2(negro(imagen, x, y) == (m != u'0'),
                     qPrintable(u"módulo %1 fila %2"_s.arg(i).arg(y)));
        if (m == u'x') {
            for (int y = 50; y < 55; ++y)
                QVERIFY2(negro(imagen, x, y), qPrintable(u"guarda %1 fila %2"_s.arg(i).arg(y)));
            QVERIFY2(!negro(imagen, x, 55), qPrintable(u"guarda %1 fila 55"_s.arg(i)));
        }
    }
    // Right of the last module only white.
    QVERIFY(!algoEn(imagen, 11 + int(patron.size()), 121, 0, 67));

    // The digits below the bars, from row 50, in their groups and clear of the guard bars.
    struct Grupo
    {
        int x0;
        int x1;
    };
    const QList<Grupo> grupos = codigo.size() == 13 ? QList<Grupo> {{3, 10}, {17, 56}, {63, 102}}
                                                    : QList<Grupo> {{16, 42}, {48, 74}};
    for (const Grupo &g : grupos) {
        QVERIFY2(algoEn(imagen, g.x0, g.x0 + 4, 50, 67), qPrintable(u"x %1"_s.arg(g.x0)));
        QVERIFY2(!algoEn(imagen, g.x0 - 2, g.x0, 56, 67), qPrintable(u"x %1"_s.arg(g.x0)));
    }
    // No digit touches the spaces between guard bars.
    for (int i = 1; i + 1 < patron.size(); ++i) {
        if (patron[i] == u'0' && (patron[i - 1] == u'x' || patron[i + 1] == u'x'))
            QVERIFY2(!algoEn(imagen, 11 + i, 12 + i, 50, 55), qPrintable(u"módulo %1"_s.arg(i)));
    }
}

void TstDibujoCodigoBarras::sinCodigoQuedaEnBlanco_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::newRow("vacío") << QString();
    QTest::newRow("10 dígitos") << u"1234567890"_s;
    QTest::newRow("13 con letra") << u"590123412345A"_s;
}

void TstDibujoCodigoBarras::sinCodigoQuedaEnBlanco()
{
    QFETCH(QString, codigo);
    const QImage imagen = dibujarCodigoBarras(codigo);
    QCOMPARE(imagen.size(), QSize(121, 67));
    QVERIFY(!algoEn(imagen, 0, 121, 0, 67));
}

void TstDibujoCodigoBarras::lectorDecodifica_data()
{
    codigosDePrueba();
}

void TstDibujoCodigoBarras::lectorDecodifica()
{
    QFETCH(QString, codigo);
    const QString zbarimg = QStandardPaths::findExecutable(u"zbarimg"_s);
    if (zbarimg.isEmpty())
        QSKIP("zbarimg (zbar-tools) no está instalado");
    QTemporaryDir carpeta;
    QVERIFY(carpeta.isValid());
    // Four times the size, pixel for pixel, as a reader would see it printed.
    const QImage imagen = dibujarCodigoBarras(codigo);
    const QString fichero = carpeta.filePath(u"codigo.png"_s);
    QVERIFY(imagen.scaled(imagen.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .save(fichero));
    QProcess lector;
    lector.start(zbarimg, {u"--quiet"_s, u"--raw"_s, fichero});
    QVERIFY(lector.waitForFinished(20000));
    QCOMPARE(lector.exitCode(), 0);
    QCOMPARE(QString::fromLatin1(lector.readAllStandardOutput()).trimmed(), codigo);
}

QTEST_MAIN(TstDibujoCodigoBarras)
#include "tst_dibujocodigobarras.moc"

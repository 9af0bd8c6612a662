/*
 * Tests the label-sheet report built by informeCodigosBarras, from cell geometry through layout to
 * the painted and printed result. Cell origins are compared with fixed millimetre positions. The
 * layout must hold one barcode element per non-empty, encodable code, named celdaN after the
 * code's place in the input. dibujosEnteros paints the sheet at 300 dpi and scans boxes of pixels
 * for dark ones. lectorDecodificaLaHoja writes a PDF, rasterises it with pdftoppm, decodes it with
 * zbarimg and compares the set of codes read with the set written.
 */
#include "Herramientas.h"
#include "InformeCodigosBarras.h"
#include "MaquetadorInforme.h"
#include "PintorInforme.h"

#include "CodigoEan.h"

#include <QApplication>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The 72-label sheet: where the cells are, which code lands in which cell, that drawings are
// neither cut at the cell's edge nor reach the next cell, and that a reader decodes every
// label of the printed sheet.
class TstCodigosBarras : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void celdas_data();
    void celdas();
    void codigosEnSusCeldas();
    void celdasVaciasYSobrantes();
    void dibujosEnteros_data();
    void dibujosEnteros();
    void lectorDecodificaLaHoja_data();
    void lectorDecodificaLaHoja();
};

namespace {

// 72 different valid codes of the length asked for.
QStringList codigosDePrueba(bool ean13)
{
    QStringList codigos;
    for (int i = 0; i < celdasHojaEtiquetas; ++i) {
        // Tails step by 137 from 10000, so i from 0 to 71 gives distinct five-digit tails up to
        // 19727. That makes 12 data digits for EAN-13 and 7 for EAN-8, which completarEan turns
        // into full codes.
        const QString datos = ean13 ? u"8412345"_s + QString::number(10000 + i * 137)
                                    : u"84"_s + QString::number(10000 + i * 137);
        codigos << completarEan(datos);
    }
    return codigos;
}

// Whether any pixel of the box (mm on the paper) is darker than mid-grey.
bool algoOscuro(const QImage &imagen, const QRectF &mm, double dpi)
{
    // Only pixels lying wholly inside the box are scanned: edges are rounded inwards, minus one at
    // the right and bottom. At 300 dpi, a box from 1.0 to 2.0 mm covers pixels 12 to 22.
    const double k = dpi / 25.4;
    const QRect r(QPoint(qCeil(mm.left() * k), qCeil(mm.top() * k)),
                  QPoint(qFloor(mm.right() * k) - 1, qFloor(mm.bottom() * k) - 1));
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            // A grey value below 128 counts as dark, so edge pixels lighter than mid-grey do not
            // count.
            if (qGray(imagen.pixel(x, y)) < 128)
                return true;
        }
    }
    return false;
}

} // namespace

void TstCodigosBarras::celdas_data()
{
    QTest::addColumn<int>("numero");
    QTest::addColumn<QPointF>("origen");
    // Margins 15 mm left and 10 mm top plus the cell's offsets.
    QTest::newRow("1") << 1 << QPointF(15.8, 11.6);
    QTest::newRow("2") << 2 << QPointF(47.8, 11.6);
    QTest::newRow("5") << 5 << QPointF(143.9, 11.6);
    QTest::newRow("6") << 6 << QPointF(175.9, 11.6);
    // Cell 7 starts the second row, so a row has six cells. Columns step 32 mm and rows about 20.9
    // mm.
    QTest::newRow("7") << 7 << QPointF(15.8, 32.5);
    QTest::newRow("37") << 37 << QPointF(15.8, 135.4);
    QTest::newRow("62") << 62 << QPointF(47.8, 216.6);
    QTest::newRow("72") << 72 << QPointF(175.9, 237.0);
}

void TstCodigosBarras::celdas()
{
    QFETCH(int, numero);
    QFETCH(QPointF, origen);
    QCOMPARE(origenCeldaEtiqueta(numero), origen);
    // Every cell is 26.5 × 19.3 mm from its origin.
    QCOMPARE(celdaEtiqueta(numero), QRectF(origen, QSizeF(26.5, 19.3)));
}

void TstCodigosBarras::codigosEnSusCeldas()
{
    const QStringList codigos = codigosDePrueba(true);
    const Informe informe = informeCodigosBarras(codigos);
    // The margins are 15 mm left, 10 mm top, 5 mm right and 1 mm bottom, on portrait A4 paper of
    // 210 × 297 mm.
    QCOMPARE(informe.margenes, QMarginsF(15, 10, 5, 1));
    QCOMPARE(informe.orientacion, QPageLayout::Portrait);
    const ModeloPaginas modelo = maquetarInforme(informe);
    QCOMPARE(modelo.numeroPaginas(), 1);
    QCOMPARE(modelo.papel(), QSizeF(210, 297));
    const PaginaInforme &hoja = modelo.paginas[0];
    // The 72 codes fill a single sheet, one element per cell and nothing else.
    QCOMPARE(hoja.elementos.size(), size_t(celdasHojaEtiquetas));
    for (int numero = 1; numero <= celdasHojaEtiquetas; ++numero) {
        const ElementoPagina *e = hoja.buscar(QString(u"celda"_s + QString::number(numero)));
        QVERIFY(e);
        QCOMPARE(e->tipo, TipoElemento::CodigoBarras);
        QCOMPARE(e->texto, codigos[numero - 1]);
        QCOMPARE(e->caja.topLeft(), origenCeldaEtiqueta(numero));
        // One screen pixel a module: the natural size, not stretched to the cell.
        QCOMPARE(e->anchoModulo, px(1));
    }
}

void TstCodigosBarras::celdasVaciasYSobrantes()
{
    QStringList codigos = codigosDePrueba(true);
    // An empty code and a five-digit one each leave their cell empty but keep their place, so
    // celda72 still holds codes[71].
    codigos[1].clear();
    codigos[2] = u"84123"_s; // cannot be encoded
    // Five codes beyond the 72 cells are appended; none of them is laid out, so there is no
    // celda73.
    codigos << codigosDePrueba(false).mid(0, 5);
    const ModeloPaginas modelo = maquetarInforme(informeCodigosBarras(codigos));
    const PaginaInforme &hoja = modelo.paginas[0];
    QCOMPARE(hoja.elementos.size(), size_t(celdasHojaEtiquetas - 2));
    QVERIFY(hoja.buscar(u"celda1"));
    QVERIFY(!hoja.buscar(u"celda2"));
    QVERIFY(!hoja.buscar(u"celda3"));
    QVERIFY(!hoja.buscar(u"celda73"));
    QCOMPARE(hoja.buscar(u"celda72")->texto, codigos[71]);

    // No codes at all still gives one page, with no elements on it.
    const ModeloPaginas vacia = maquetarInforme(informeCodigosBarras({}));
    QCOMPARE(vacia.numeroPaginas(), 1);
    QVERIFY(vacia.paginas[0].elementos.empty());
}

void TstCodigosBarras::dibujosEnteros_data()
{
    QTest::addColumn<bool>("ean13");
    QTest::newRow("EAN-13") << true;
    QTest::newRow("EAN-8") << false;
}

void TstCodigosBarras::dibujosEnteros()
{
    QFETCH(bool, ean13);
    const QStringList codigos = codigosDePrueba(ean13);
    const ModeloPaginas modelo = maquetarInforme(informeCodigosBarras(codigos));
    constexpr double dpi = 300;
    const QImage hoja = imagenPagina(modelo, 0, dpi);
    // An EAN-13 has 95 modules and an EAN-8 has 67. The drawing ends 11 plus that many modules
    // from the cell's left edge.
    const int modulos = ean13 ? 95 : 67;
    for (int numero = 1; numero <= celdasHojaEtiquetas; ++numero) {
        const QRectF celda = celdaEtiqueta(numero);
        const QPointF o = celda.topLeft();
        // The last module of the right guard bar is drawn, even where it passes the cell.
        const QRectF guarda(o.x() + px(11 + modulos - 1) + 0.05, o.y() + px(20), px(1) - 0.1,
                            px(20));
        QVERIFY2(algoOscuro(hoja, guarda, dpi), qPrintable(u"celda %1"_s.arg(numero)));
        // Right of the drawing up to the next cell, and under the cell down to the next row,
        // there is nothing.
        const double finDibujo = o.x() + px(11 + modulos);
        const double siguienteColumna
                = numero % columnasHojaEtiquetas == 0 ? 210.0 : origenCeldaEtiqueta(numero + 1).x();
        QVERIFY(finDibujo < siguienteColumna);
        QVERIFY2(!algoOscuro(hoja,
                             QRectF(finDibujo + 0.05, o.y(), siguienteColumna - finDibujo - 0.1,
                                    celda.height()),
                             dpi),
                 qPrintable(u"celda %1 invade la siguiente"_s.arg(numero)));
        // From px(67) below the cell's top down to its bottom, across the drawing's width,
        // everything must be blank.
        QVERIFY2(!algoOscuro(hoja,
                             QRectF(o.x(), o.y() + px(67), finDibujo - o.x(),
                                    celda.bottom() - o.y() - px(67)),
                             dpi),
                 qPrintable(u"celda %1 pasa de su alto"_s.arg(numero)));
    }
}

void TstCodigosBarras::lectorDecodificaLaHoja_data()
{
    QTest::addColumn<bool>("ean13");
    QTest::newRow("EAN-13") << true;
    QTest::newRow("EAN-8") << false;
}

void TstCodigosBarras::lectorDecodificaLaHoja()
{
    QFETCH(bool, ean13);
    QUENVALIA_HERRAMIENTA(pdftoppm, "pdftoppm");
    QUENVALIA_HERRAMIENTA(zbarimg, "zbarimg");
    QTemporaryDir carpeta;
    QVERIFY(carpeta.isValid());
    const QStringList codigos = codigosDePrueba(ean13);
    const QString pdf = carpeta.filePath(u"hoja.pdf"_s);
    QVERIFY(guardarPdf(maquetarInforme(informeCodigosBarras(codigos)), pdf));

    QByteArray salida;
    const QString raiz = carpeta.filePath(u"hoja"_s);
    // pdftoppm renders the single page at 300 dpi to raiz.png. zbarimg -q then prints one line per
    // symbol it finds, starting with the symbol's type.
    QVERIFY(ejecutarHerramienta(
            pdftoppm, {u"-r"_s, u"300"_s, u"-png"_s, u"-singlefile"_s, pdf, raiz}, salida));
    QVERIFY(ejecutarHerramienta(zbarimg, {u"-q"_s, raiz + u".png"_s}, salida));
    QSet<QString> leidos;
    const QString tipo = ean13 ? u"EAN-13:"_s : u"EAN-8:"_s;
    for (const QString &linea : QString::fromLatin1(salida).split(u'\n', Qt::SkipEmptyParts)) {
        QVERIFY2(linea.startsWith(tipo), qPrintable(linea));
        leidos << linea.mid(tipo.size()).trimmed();
    }
    // Comparing sets checks that every code was read and no other code was, whatever order the
    // reader reports them in.
    QCOMPARE(leidos, QSet<QString>(codigos.cbegin(), codigos.cend()));
}

QTEST_MAIN(TstCodigosBarras)
#include "tst_codigosbarras.moc"

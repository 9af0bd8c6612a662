/*
 * Tests that lay out a report model and paint it to PDF, images, the preview window and a printer.
 * The helpers build a 100-row invoice table and a three-page report over it, or a page with one
 * barcode. Each test lays these out with maquetarInforme, then checks the PDF text read back
 * through pdftotext, the pixel colours of rendered pages, the preview's widgets, or the messages
 * recorded by MensajesGrabados. Tests swap the file chooser, the preview presentation and the
 * default printer through hooks. The hooks capture test locals by reference, so cleanup clears
 * them after every test.
 */
#include "AjustesPrueba.h"
#include "Herramientas.h"
#include "Informe.h"
#include "MaquetadorInforme.h"
#include "MensajesGrabados.h"
#include "PintorInforme.h"
#include "TablaResultado.h"
#include "VistaPreviaInforme.h"

#include "CodigoEan.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using namespace Qt::StringLiterals;

// Painting the page model: a PDF read back as text, fonts asked for by family name, barcodes
// painted sharp, the preview window with "Guardar PDF", and direct printing with and without
// a default printer.
class TstPintor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs init before and cleanup after every test function, and once for each data row,
    // so each row gets a fresh message recorder and temporary folder.
    void init();
    void cleanup();

    void pdfDeTresPaginas();
    void fuentes_data();
    void fuentes();
    void barrasNitidas_data();
    void barrasNitidas();
    void vistaPrevia();
    void guardarPdfDesdeVistaPrevia_data();
    void guardarPdfDesdeVistaPrevia();
    void nombrePropuestoSinSeparadores();
    void mostrarVistaPreviaUsaLaPresentacion();
    void impresionDirecta_data();
    void impresionDirecta();

private:
    // Records the messages raised during a test, so the tests can compare them with the exact list
    // they expect.
    std::unique_ptr<MensajesGrabados> mensajes_;
    // Temporary folder for the test's files and settings; guardarPdfDesdeVistaPrevia expects its
    // Exportados subfolder there.
    std::unique_ptr<QTemporaryDir> carpeta_;
};

namespace {

// Builds a two-column table of n rows: a UTF-8 text "Reparación número i" and a real i * 10.5. For
// example, row 100 holds 1050.0.
TablaResultado lineasFactura(int n)
{
    TablaResultado t;
    t.anadirColumna(u"concepto"_s, TipoDato::Texto);
    t.anadirColumna(u"importe"_s, TipoDato::Real);
    for (int i = 1; i <= n; ++i) {
        // The text column takes raw UTF-8 bytes and a byte length, so the accented text is
        // converted first and measured in bytes, not characters.
        const QByteArray concepto = (u"Reparación número "_s + QString::number(i)).toUtf8();
        t.columna(0).anadirTexto(concepto.constData(), static_cast<size_t>(concepto.size()));
        t.columna(1).anadirReal(i * 10.5);
    }
    return t;
}

// A report of three pages for 100 rows (45 a page): a header with "n/N", a line per row and the
// totals at the foot.
Informe informeTresPaginas(const TablaResultado &lineas)
{
    // The name is the window title, the printer document name and the base of the proposed PDF
    // file name in the tests below.
    Informe informe;
    informe.nombre = u"Factura F-0012"_s;
    informe.margenes = QMarginsF(12.7, 12.7, 12.7, 12.7);
    Banda cabecera;
    cabecera.tipo = TipoBanda::CabeceraPagina;
    cabecera.alto = px(170);
    // With anchoAlTexto set, the element's width follows its text rather than the given 90-pixel
    // rectangle.
    cabecera.anadir(elementoTexto(rectPx(596, 9, 90, 25), u"ALBARÁN"_s,
                                  {.familia = u"Arial"_s, .puntos = 14, .negrita = true},
                                  Qt::AlignRight))
            .anchoAlTexto
            = true;
    cabecera.anadir(elementoTexto(rectPx(7, 5, 400, 31), u"Quenvalia Informática"_s,
                                  {.familia = u"Book Antiqua"_s, .puntos = 16, .negrita = true}));
    cabecera.anadir(elementoLinea(rectPx(1, 38, 696, 2), px(2)));
    // Page number and total are two elements side by side. valorPagina gives "n", and the lambda
    // beside it gives "/N" from the context's page count, so the PDF shows "1/3", "2/3" and "3/3".
    cabecera.anadir(elementoCalculado(rectPx(600, 156, 48, 10), valorPagina(),
                                      {.familia = u"Arial"_s, .puntos = 6}, Qt::AlignRight));
    cabecera.anadir(elementoCalculado(
            rectPx(648, 156, 30, 10),
            [](const ContextoInforme &c) -> QString { return u"/"_s + QString::number(c.paginas); },
            {.familia = u"Arial"_s, .puntos = 6}));
    informe.cabeceraPagina = cabecera;

    SeccionDatos seccion;
    // The section keeps only the table's address, so the table passed in must still exist when the
    // report is laid out; each caller keeps it in a local for that reason.
    seccion.datos = &lineas;
    seccion.cabeceraColumnas = Banda {.tipo = TipoBanda::CabeceraColumnas, .alto = px(23)};
    seccion.cabeceraColumnas->anadir(elementoRectangulo(rectPx(0, 0, 698, 23), 0, Qt::lightGray));
    seccion.cabeceraColumnas->anadir(
            elementoTexto(rectPx(77, 4, 200, 16), u"CONCEPTO"_s,
                          {.familia = u"Arial"_s, .puntos = 10, .negrita = true}));
    seccion.detalle = Banda {.tipo = TipoBanda::Detalle, .alto = px(18)};
    seccion.detalle.anadir(elementoCampo(rectPx(80, 2, 329, 14), u"concepto"_s,
                                         {.familia = u"Arial"_s, .puntos = 8}));
    seccion.detalle.anadir(elementoCampo(rectPx(616, 2, 73, 14), u"importe"_s,
                                         {.familia = u"Arial"_s, .puntos = 8}, Qt::AlignRight,
                                         u"###,###,##0.00"_s));
    informe.secciones.push_back(seccion);

    informe.resumen = Banda {.tipo = TipoBanda::Resumen, .alto = px(73)};
    ElementoInforme &total = informe.resumen->anadir(
            elementoTexto(rectPx(542, 34, 150, 33), u"Importe total"_s,
                          {.familia = u"Arial"_s, .puntos = 11, .negrita = true}, Qt::AlignRight));
    total.marco = Bordes::todos();
    // The summary is placed at the foot of the last page, so "Importe total" appears only on page
    // 3.
    informe.resumenAlPie = true;
    informe.piePagina = Banda {.tipo = TipoBanda::PiePagina, .alto = px(17)};
    informe.piePagina->anadir(
            elementoTexto(rectPx(2, 1, 689, 13), u"Inscrita en el Registro Mercantil de Madrid"_s,
                          {.familia = u"Times New Roman"_s, .puntos = 7}, Qt::AlignRight));
    return informe;
}

// A code at a position that falls on whole pixels at 96 dpi.
ModeloPaginas modeloCodigo(const QString &codigo)
{
    // A bare report: one title band 40 high holding only the barcode, with no data section.
    Informe informe;
    Banda hoja;
    hoja.tipo = TipoBanda::Titulo;
    hoja.alto = 40;
    // The code is placed at px(96), px(48). barrasNitidas reads pixels from x 96 and y 48 at 96
    // dpi and scales those positions for 300 dpi.
    hoja.anadir(elementoCodigoBarras(QPointF(px(96), px(48)), codigo));
    informe.titulo = hoja;
    return maquetarInforme(informe);
}

} // namespace

void TstPintor::init()
{
    mensajes_ = std::make_unique<MensajesGrabados>();
    carpeta_ = std::make_unique<QTemporaryDir>();
    QVERIFY(carpeta_->isValid());
    // Settings are tied to the temporary folder, so paths derived from them, such as the export
    // folder, land inside it.
    aislarAjustes(*carpeta_);
}

void TstPintor::cleanup()
{
    // The hooks are cleared before the recorder and folder are destroyed, because the lambdas
    // installed by the tests hold references to locals that no longer exist.
    presentacionVistaPrevia() = nullptr;
    elegirFicheroPdf() = nullptr;
    impresoraPorDefecto() = nullptr;
    mensajes_.reset();
    carpeta_.reset();
}

void TstPintor::pdfDeTresPaginas()
{
    // Needs the external pdftotext program; the macro's behaviour when the program is missing is
    // defined in Herramientas.h.
    QUENVALIA_HERRAMIENTA(pdftotext, "pdftotext");
    const TablaResultado lineas = lineasFactura(100);
    const ModeloPaginas modelo = maquetarInforme(informeTresPaginas(lineas));
    // 100 rows at 45 a page need ceil(100 / 45) = 3 pages.
    QCOMPARE(modelo.numeroPaginas(), 3);
    const QString pdf = carpeta_->filePath(u"factura.pdf"_s);
    QVERIFY(guardarPdf(modelo, pdf));

    QStringList paginas;
    QVERIFY(textoPdf(pdftotext, pdf, paginas));
    QCOMPARE(paginas.size(), 3);
    int filas = 0;
    // Every page repeats the page header, the column header and the page footer; only the running
    // "n/3" changes.
    for (int p = 0; p < 3; ++p) {
        const QString &texto = paginas[p];
        const QString numero = QString::number(p + 1) + u"/3"_s;
        QVERIFY2(texto.contains(numero), qPrintable(texto));
        QVERIFY2(texto.contains(u"ALBARÁN"_s), qPrintable(texto));
        QVERIFY(texto.contains(u"Quenvalia Informática"_s));
        QVERIFY(texto.contains(u"CONCEPTO"_s));
        QVERIFY(texto.contains(u"Inscrita en el Registro Mercantil de Madrid"_s));
        QCOMPARE(texto.contains(u"Importe total"_s), p == 2);
        // Rows counted across all pages must add up to the 100 in the table, so no row is lost or
        // repeated at a page break.
        filas += static_cast<int>(texto.count(u"Reparación número"_s));
    }
    QCOMPARE(filas, 100);
    QVERIFY(paginas[2].contains(u"Reparación número 100"_s));
    QVERIFY(paginas[2].contains(u"1.050,00"_s));
}

void TstPintor::fuentes_data()
{
    QTest::addColumn<QString>("familia");
    // An accepted name only has to begin the resolved family, so a name such as "Liberation Sans"
    // also matches longer family names that start with it.
    QTest::addColumn<QStringList>("aceptadas"); // empty: any face
    QTest::newRow("Arial") << u"Arial"_s
                           << QStringList {u"Arial"_s, u"Liberation Sans"_s, u"Arimo"_s};
    QTest::newRow("Times New Roman")
            << u"Times New Roman"_s
            << QStringList {u"Times New Roman"_s, u"Liberation Serif"_s, u"Tinos"_s};
    QTest::newRow("Book Antiqua") << u"Book Antiqua"_s << QStringList {u"Book Antiqua"_s,
                                                                       u"Palatino Linotype"_s,
                                                                       u"P052"_s,
                                                                       u"URW Palladio L"_s,
                                                                       u"TeX Gyre Pagella"_s,
                                                                       u"Palatino"_s,
                                                                       u"Liberation Serif"_s};
    // A family that no system has: any fallback face passes, as long as the resolved family is not
    // empty.
    QTest::newRow("inexistente") << u"Fuente Que No Existe"_s << QStringList();
}

void TstPintor::fuentes()
{
    QFETCH(QString, familia);
    QFETCH(QStringList, aceptadas);
    const FuenteInforme fuente {.familia = familia, .puntos = 10};
    // QFontInfo reports the family the font system actually chose, which can differ from the one
    // asked for.
    const QFontInfo info(fuente.qfont());
    QVERIFY(!info.family().isEmpty());
    if (!aceptadas.isEmpty())
        QVERIFY2(std::any_of(aceptadas.cbegin(), aceptadas.cend(),
                             [&](const QString &a) { return info.family().startsWith(a); }),
                 qPrintable(info.family()));
    QVERIFY(MaquetadorInforme::anchoTexto(u"Quenvalia"_s, fuente) > 0);
    // Measuring must give a usable width and line height even when the face is a fallback.
    QVERIFY(MaquetadorInforme::altoLinea(fuente) > 3);
}

void TstPintor::barrasNitidas_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::newRow("EAN-13") << u"5901234123457"_s;
    QTest::newRow("EAN-8") << u"96385074"_s;
}

void TstPintor::barrasNitidas()
{
    QFETCH(QString, codigo);
    const ModeloPaginas modelo = modeloCodigo(codigo);
    const QString patron = patronModulosEan(codigo);

    // At 96 dpi a module is one pixel: the columns are exactly the pattern.
    const QImage pantalla = imagenPagina(modelo, 0, 96);
    // The pattern's first module is expected 11 pixels right of the code's position and its bars
    // 10 pixels below it.
    const int x0 = 96 + 11;
    const int y0 = 48 + 10;
    for (int i = 0; i < patron.size(); ++i) {
        // Checks the top and bottom rows of an ordinary bar, 39 pixels apart. In the pattern, '0'
        // is a white module and any other character is black.
        for (int y : {y0, y0 + 39}) {
            const QColor color = pantalla.pixelColor(x0 + i, y);
            QCOMPARE(color, patron[i] == u'0' ? QColor(Qt::white) : QColor(Qt::black));
        }
        // Guard bars reach five pixels further down, and no further.
        if (patron[i] == u'x') {
            QCOMPARE(pantalla.pixelColor(x0 + i, y0 + 44), QColor(Qt::black));
            QCOMPARE(pantalla.pixelColor(x0 + i, y0 + 45), QColor(Qt::white));
        }
    }
    // The pixel just before the pattern and the one just after it must be white, so nothing is
    // painted outside the modules.
    QCOMPARE(pantalla.pixelColor(x0 - 1, y0 + 20), QColor(Qt::white));
    QCOMPARE(pantalla.pixelColor(x0 + static_cast<int>(patron.size()), y0 + 20), QColor(Qt::white));

    // At 300 dpi the bars are not smoothed: only black and white, 3 or 4 pixels a module.
    const QImage impresa = imagenPagina(modelo, 0, 300);
    // 300 / 96 = 3.125 device pixels a module, which rounds to bars of 3 or 4 pixels. The scanned
    // row is qRound(78 * 3.125) = 244.
    const double escala = 300.0 / 96.0;
    const int fila = qRound((48 + 30) * escala);
    int ancho = 0;
    QList<int> anchos;
    // The scan starts and ends two pixels outside the pattern. A bar's width is only stored when a
    // white pixel follows it, so the white margin at the end closes the last bar.
    for (int x = qRound(x0 * escala) - 2; x < qRound((x0 + patron.size()) * escala) + 2; ++x) {
        const QColor c = impresa.pixelColor(x, fila);
        QVERIFY2(c == QColor(Qt::black) || c == QColor(Qt::white),
                 qPrintable(u"gris en x = %1"_s.arg(x)));
        if (c == QColor(Qt::black)) {
            ++ancho;
        } else if (ancho > 0) {
            anchos << ancho;
            ancho = 0;
        }
    }
    // A bar is one to four modules wide.
    for (int a : std::as_const(anchos))
        QVERIFY2(a >= 3 && a <= qRound(4 * escala) + 1, qPrintable(QString::number(a)));
    // Two bars a digit and six guard bars.
    QCOMPARE(anchos.size(), codigo.size() == 13 ? 30 : 22);
}

void TstPintor::vistaPrevia()
{
    const TablaResultado lineas = lineasFactura(100);
    const ModeloPaginas modelo = maquetarInforme(informeTresPaginas(lineas));
    VistaPreviaInforme vista(modelo);
    QCOMPARE(vista.windowTitle(), u"Vista previa - Factura F-0012"_s);
    QAction *guardar = vista.accionGuardarPdf();
    QVERIFY(guardar);
    QCOMPARE(guardar->text(), u"Guardar PDF"_s);
    QToolBar *barra = vista.findChild<QToolBar *>();
    QVERIFY(barra && barra->actions().contains(guardar));
    // The preview's printer is set from the model: A4, portrait, and the report name as the
    // document name.
    QCOMPARE(vista.printer()->pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(vista.printer()->pageLayout().orientation(), QPageLayout::Portrait);
    QCOMPARE(vista.printer()->docName(), u"Factura F-0012"_s);

    // Shown, the preview asks for the pages and gets the three of the model.
    vista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&vista));
    QPrintPreviewWidget *previa = vista.findChild<QPrintPreviewWidget *>();
    QVERIFY(previa);
    // The preview builds its pages after it is shown, so the count is polled until it reaches 3.
    QTRY_COMPARE(previa->pageCount(), 3);

    // The preview's own "landscape" button turns the printer; the report is still painted on
    // its portrait A4, not cut on the turned page.
    previa->setLandscapeOrientation();
    QCOMPARE(vista.printer()->pageLayout().orientation(), QPageLayout::Portrait);
    QCOMPARE(vista.printer()->pageLayout().pageSize().id(), QPageSize::A4);
    QTRY_COMPARE(previa->pageCount(), 3);
    vista.close();
}

void TstPintor::guardarPdfDesdeVistaPrevia_data()
{
    // An empty string is returned as a cancelled chooser, and paths that start with "/" are used
    // as they are.
    QTest::addColumn<QString>("fichero"); // in the test's folder; "" cancelled; "/" unwritable
    QTest::addColumn<bool>("escrito");
    QTest::newRow("elegido") << u"copia.pdf"_s << true;
    QTest::newRow("cancelado") << QString() << false;
    QTest::newRow("carpeta inexistente") << u"/no/existe/copia.pdf"_s << false;
}

void TstPintor::guardarPdfDesdeVistaPrevia()
{
    QFETCH(QString, fichero);
    QFETCH(bool, escrito);
    const QString ruta
            = fichero.startsWith(u'/') || fichero.isEmpty() ? fichero : carpeta_->filePath(fichero);
    QString propuesta;
    elegirFicheroPdf() = [&](QWidget *, const QString &nombre) {
        propuesta = nombre;
        return ruta;
    };
    const TablaResultado lineas = lineasFactura(5);
    VistaPreviaInforme vista(maquetarInforme(informeTresPaginas(lineas)));
    vista.accionGuardarPdf()->trigger();

    // Proposed in the export folder beside the program, made when missing.
    QCOMPARE(propuesta, carpeta_->filePath(u"Exportados/Factura F-0012.pdf"_s));
    QVERIFY(QFileInfo(carpeta_->filePath(u"Exportados"_s)).isDir());
    // A file exists only for the chosen row. A cancelled chooser writes nothing, and an unwritable
    // path fails.
    QCOMPARE(!ruta.isEmpty() && QFile::exists(ruta), escrito);
    QList<MensajesGrabados::Registro> esperados;
    // Only a path that was chosen but could not be written gives an error message; cancelling
    // gives none.
    if (!ruta.isEmpty() && !escrito)
        esperados.append({Mensajes::Tipo::Error, u"No se ha podido guardar el fichero: "_s + ruta});
    QCOMPARE(mensajes_->registros(), esperados);
    if (escrito) {
        QUENVALIA_HERRAMIENTA(pdftotext, "pdftotext");
        QStringList paginas;
        QVERIFY(textoPdf(pdftotext, ruta, paginas));
        // Five rows fit on a single page.
        QCOMPARE(paginas.size(), 1);
        QVERIFY(paginas[0].contains(u"Reparación número 5"_s));
    }
}

void TstPintor::nombrePropuestoSinSeparadores()
{
    QString propuesta;
    elegirFicheroPdf() = [&](QWidget *, const QString &nombre) {
        propuesta = nombre;
        return QString();
    };
    const TablaResultado lineas = lineasFactura(1);
    Informe informe = informeTresPaginas(lineas);
    // An invoice number holds a "/": the proposal is one file, not a folder.
    informe.nombre = u"Factura 0007A/2026: copia*"_s;
    VistaPreviaInforme vista(maquetarInforme(informe));
    vista.accionGuardarPdf()->trigger();
    QCOMPARE(propuesta, carpeta_->filePath(u"Exportados/Factura 0007A-2026- copia-.pdf"_s));
}

void TstPintor::mostrarVistaPreviaUsaLaPresentacion()
{
    QWidget padre;
    int veces = 0;
    // When set, this hook receives the model and parent in place of the real preview; the test
    // checks it runs exactly once.
    presentacionVistaPrevia() = [&](const ModeloPaginas &modelo, QWidget *p) {
        ++veces;
        QCOMPARE(p, &padre);
        QCOMPARE(modelo.nombre, u"Factura F-0012"_s);
    };
    const TablaResultado lineas = lineasFactura(2);
    mostrarVistaPrevia(maquetarInforme(informeTresPaginas(lineas)), &padre);
    QCOMPARE(veces, 1);
}

void TstPintor::impresionDirecta_data()
{
    QTest::addColumn<bool>("hayImpresora");
    QTest::newRow("sin impresora por defecto") << false;
    QTest::newRow("con impresora") << true;
}

void TstPintor::impresionDirecta()
{
    QFETCH(bool, hayImpresora);
    const QString salida = carpeta_->filePath(u"impresora.pdf"_s);
    // With no default printer the hook returns null. Otherwise it gives a high-resolution printer
    // that writes a PDF into the temporary folder, so the printed pages can be read back as text.
    impresoraPorDefecto() = [&]() -> std::unique_ptr<QPrinter> {
        if (!hayImpresora)
            return nullptr;
        auto impresora = std::make_unique<QPrinter>(QPrinter::HighResolution);
        impresora->setOutputFormat(QPrinter::PdfFormat);
        impresora->setOutputFileName(salida);
        return impresora;
    };
    // hayImpresoraPorDefecto and imprimirDirecto both go through this hook. A print with no
    // printer returns false, writes no file and raises the warning checked below.
    QCOMPARE(hayImpresoraPorDefecto(), hayImpresora);
    const TablaResultado lineas = lineasFactura(100);
    QCOMPARE(imprimirDirecto(maquetarInforme(informeTresPaginas(lineas))), hayImpresora);
    QCOMPARE(QFile::exists(salida), hayImpresora);
    QList<MensajesGrabados::Registro> esperados;
    if (!hayImpresora)
        esperados.append({Mensajes::Tipo::Aviso, u"No hay impresora por defecto"_s});
    QCOMPARE(mensajes_->registros(), esperados);
    if (hayImpresora) {
        QUENVALIA_HERRAMIENTA(pdftotext, "pdftotext");
        QStringList paginas;
        QVERIFY(textoPdf(pdftotext, salida, paginas));
        QCOMPARE(paginas.size(), 3);
        // The second printed page must carry "2/3", so the page total is known while each page is
        // painted.
        QVERIFY(paginas[1].contains(u"2/3"_s));
    }
}

// Creates the application object needed by the widget tests and runs every private slot of
// TstPintor.
QTEST_MAIN(TstPintor)
#include "tst_pintor.moc"

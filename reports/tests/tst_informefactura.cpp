/*
 * Checks the invoice report for every document type by building the header and line tables in
 * memory, passing them with company settings, and for the QR tests OpcionesInformeFactura, to
 * informeFactura, laying them out with maquetarInforme and inspecting named elements and bands
 * page by page. initTestCase must run first: it writes the two logo images into carpeta_, and
 * configuracion hands their paths to the report. The folder lives as long as the test object, so
 * every test can use it. sinSolapes is the shared band check that closes most tests. The PDF tests
 * save with guardarPdf and read the pages back with pdftotext, pdftoppm and zbarimg.
 */
#include "Configuracion.h"
#include "Herramientas.h"
#include "InformeFactura.h"
#include "MaquetadorInforme.h"
#include "PintorInforme.h"
#include "TablaResultado.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The printed invoice read through the page model (which elements, where, with which text) and
// printed to PDF and read back, without a database.
class TstInformeFactura : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void tipos_data();
    void tipos();
    void pies_data();
    void pies();
    void formatos_data();
    void formatos();
    void variasPaginas();
    void paginaJusta();
    void conceptoLargoPasaEntero();
    void descripcionYLogoGrandes();
    void bloqueQr();
    void codigoQrSeLee();
    void pdfPorTipo_data();
    void pdfPorTipo();

private:
    // Company settings whose logo paths come from initTestCase when logos is true, or point at a
    // file that is never created otherwise.
    DatosConfiguracion configuracion(bool logos) const;

    // Kept for the whole run, so images and PDFs written here are reachable from every test
    // function.
    QTemporaryDir carpeta_;
    // Path of the 200x80 logo written by initTestCase.
    QString logo_;
    // Path of the 400x30 name image written by initTestCase.
    QString nombre_;
};

namespace {

using Tipo = TipoDocumentoFactura;

// Appends v to c according to the column's declared type, not the QVariant's, so 28001 given as an
// int lands as Entero and 1.0 lands as Real; a null or invalid QVariant gives a NULL cell.
void poner(ColumnaResultado &c, const QVariant &v)
{
    if (v.isNull() || !v.isValid()) {
        c.anadirNulo();
        return;
    }
    switch (c.tipo()) {
    case TipoDato::Entero:
        c.anadirEntero(v.toLongLong());
        break;
    case TipoDato::Real:
        c.anadirReal(v.toDouble());
        break;
    case TipoDato::FechaHora: {
        const QDateTime m = v.toDateTime();
        // Date-times are stored as a Julian day plus milliseconds since midnight; 17:45 gives
        // 63,900,000 ms.
        c.anadirFechaHora(m.date().toJulianDay(), m.time().msecsSinceStartOfDay());
        break;
    }
    // Every other type, text included, is stored as UTF-8 bytes with their byte count.
    default: {
        const QByteArray utf8 = v.toString().toUtf8();
        c.anadirTexto(utf8.constData(), static_cast<size_t>(utf8.size()));
        break;
    }
    }
}

// The header row as the invoice's statement gives it.
TablaResultado cabecera(const QString &cif = u"B12345678"_s, const QVariant &cp = 28001)
{
    TablaResultado t;
    // One value per column makes a single-row table, and the amounts agree: 1234.5 × 21% = 259.245
    // tax, 1234.5 × 12.5% = 154.3125 discount, and 1234.5 + 259.245 − 154.3125 = 1339.4325 total.
    const QList<std::tuple<QString, TipoDato, QVariant>> columnas {
            {u"codigo"_s, TipoDato::Entero, 7},
            {u"numero"_s, TipoDato::Texto, u"0007A/2026"_s},
            {u"fecha"_s, TipoDato::FechaHora, QDateTime(QDate(2026, 3, 1), QTime(17, 45))},
            {u"baseimponible"_s, TipoDato::Real, 1234.5},
            {u"porcentajeiva"_s, TipoDato::Real, 21.0},
            {u"importeiva"_s, TipoDato::Real, 259.245},
            {u"porcentajedescuento"_s, TipoDato::Real, 12.5},
            {u"importedescuento"_s, TipoDato::Real, 154.3125},
            {u"importetotal"_s, TipoDato::Real, 1339.4325},
            {u"piefactura"_s, TipoDato::Texto, u"Pago por transferencia a 30 días"_s},
            {u"Cliente"_s, TipoDato::Texto, u"Talleres Núñez, S.L."_s},
            {u"CLCIF"_s, TipoDato::Texto, cif},
            {u"CLDIRECCION"_s, TipoDato::Texto, u"C/ Mayor, 12"_s},
            {u"CLPOBLACION"_s, TipoDato::Texto, u"Alcalá de Henares"_s},
            {u"CLPROVINCIA"_s, TipoDato::Texto, u"Madrid"_s},
            {u"CLCP"_s, TipoDato::Entero, cp},
    };
    // Each column is added and filled at once, so t.columnas() - 1 is the column just added.
    for (const auto &[nombre, tipo, valor] : columnas) {
        t.anadirColumna(nombre, tipo);
        poner(t.columna(t.columnas() - 1), valor);
    }
    return t;
}

// One invoice line; the QVariant fields allow a NULL cell where a test leaves them empty, while
// concepto is always text.
struct Linea
{
    QVariant numeroparte;
    QString concepto;
    QVariant cantidad;
    QVariant precio;
    QVariant porcentajedto;
    QVariant importe;
};

// The column order here fixes indices 0 to 5, which the loop uses to append one cell per column
// for each row.
TablaResultado lineas(const QList<Linea> &filas)
{
    TablaResultado t;
    t.anadirColumna(u"numeroparte"_s, TipoDato::Entero);
    t.anadirColumna(u"concepto"_s, TipoDato::Texto);
    t.anadirColumna(u"cantidad"_s, TipoDato::Real);
    t.anadirColumna(u"precio"_s, TipoDato::Real);
    t.anadirColumna(u"porcentajedto"_s, TipoDato::Real);
    t.anadirColumna(u"importe"_s, TipoDato::Real);
    for (const Linea &l : filas) {
        poner(t.columna(0), l.numeroparte);
        poner(t.columna(1), l.concepto);
        poner(t.columna(2), l.cantidad);
        poner(t.columna(3), l.precio);
        poner(t.columna(4), l.porcentajedto);
        poner(t.columna(5), l.importe);
    }
    return t;
}

// n rows, "Artículo 1" to "Artículo n", each 1 × 10.00 with no part number and no discount.
TablaResultado lineasSencillas(int n)
{
    QList<Linea> filas;
    for (int i = 1; i <= n; ++i)
        filas.append({QVariant(), u"Artículo %1"_s.arg(i), 1.0, 10.0, 0.0, 10.0});
    return lineas(filas);
}

// Looks an element up by name on one page, page 0 by default; the tests treat a null result as
// absent.
const ElementoPagina *buscar(const ModeloPaginas &m, QStringView nombre, int pagina = 0)
{
    return m.paginas.at(static_cast<size_t>(pagina)).buscar(nombre);
}

// No band of a page overlaps another, and all lie inside the printable area.
bool sinSolapes(const ModeloPaginas &m, QString &fallo)
{
    // Bottom limit of an A4 portrait page less a 12.7 mm margin, plus 0.01 of tolerance: 297 −
    // 12.7 + 0.01 = 284.31.
    const double abajo = 297 - 12.7 + 0.01;
    for (size_t p = 0; p < m.paginas.size(); ++p) {
        // Sorting a copy by top edge lets each band be compared only with the band just above it.
        std::vector<BandaPagina> bandas = m.paginas[p].bandas;
        std::sort(bandas.begin(), bandas.end(), [](const BandaPagina &a, const BandaPagina &b) {
            return a.caja.top() < b.caja.top();
        });
        for (size_t i = 0; i < bandas.size(); ++i) {
            // A band with either edge outside the margins fails under its name; the first failure
            // is written to fallo and ends the check.
            if (bandas[i].caja.bottom() > abajo || bandas[i].caja.top() < 12.7 - 0.01) {
                fallo = u"página %1: la banda %2 se sale del papel"_s.arg(p + 1).arg(
                        bandas[i].nombre);
                return false;
            }
            // The overlap test allows 0.01 of rounding, so bands that only touch pass.
            if (i > 0 && bandas[i].caja.top() < bandas[i - 1].caja.bottom() - 0.01) {
                fallo = u"página %1: %2 pisa %3"_s.arg(p + 1).arg(bandas[i].nombre,
                                                                  bandas[i - 1].nombre);
                return false;
            }
        }
    }
    return true;
}

} // namespace

void TstInformeFactura::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    logo_ = carpeta_.filePath(u"logo.png"_s);
    nombre_ = carpeta_.filePath(u"nombre.png"_s);
    // Two plain images of fixed pixel size: a 200x80 logo and a 400x30 name image.
    QImage logo(200, 80, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QVERIFY(logo.save(logo_));
    QImage nombre(400, 30, QImage::Format_RGB32);
    nombre.fill(Qt::darkRed);
    QVERIFY(nombre.save(nombre_));
}

DatosConfiguracion TstInformeFactura::configuracion(bool logos) const
{
    DatosConfiguracion c;
    c.empresaNombre = u"Trevanox Servicios Informáticos"_s;
    c.empresaNombrePersona = u"Begoña Ibáñez"_s;
    c.empresaCif = u"B87654321"_s;
    c.empresaDireccion = u"Avda. de la Constitución, 5"_s;
    c.empresaCp = u"28801"_s;
    c.empresaPoblacion = u"Alcalá de Henares"_s;
    c.empresaProvincia = u"Madrid"_s;
    c.empresaTelefono = u"918 765 432"_s;
    c.empresaInscripcion = u"Inscrita en el Registro Mercantil de Madrid, tomo 1.234"_s;
    c.empresaObservacion = u"Gracias por su confianza"_s;
    c.descripcionFactura = {u"Reparación y mantenimiento de equipos"_s};
    // Without logos the tests expect no imgLogo or imgNombre, and the company name printed as text
    // instead.
    c.empresaLogotipo = logos ? logo_ : carpeta_.filePath(u"no-existe.png"_s);
    c.empresaLogotipoNombre = logos ? nombre_ : QString();
    return c;
}

void TstInformeFactura::tipos_data()
{
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<bool>("logos");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<bool>("imagenes");
    QTest::addColumn<QString>("nombreEmpresa");
    QTest::addColumn<double>("xEmpresa");
    QTest::addColumn<bool>("impuestos");

    const QString empresa = u"Trevanox Servicios Informáticos"_s;
    // With images the name label is empty and the company block starts at column 236; without them
    // the name is printed and the block starts at 18. The delivery note shows no images even with
    // logos set, and it leaves the tax out.
    QTest::newRow("factura con logos")
            << Tipo::Factura << true << u"FACTURA"_s << true << QString() << 236.0 << true;
    QTest::newRow("factura sin logos")
            << Tipo::Factura << false << u"FACTURA"_s << false << empresa << 18.0 << true;
    QTest::newRow("presupuesto") << Tipo::Presupuesto << true << u"PRESUPUESTO"_s << true
                                 << QString() << 236.0 << true;
    QTest::newRow("proforma") << Tipo::Proforma << false << u"FACTURA PROFORMA"_s << false
                              << empresa << 18.0 << true;
    QTest::newRow("albarán") << Tipo::Albaran << true << u"ALBARÁN"_s << false << empresa << 18.0
                             << false;
}

void TstInformeFactura::tipos()
{
    QFETCH(Tipo, tipo);
    QFETCH(bool, logos);
    QFETCH(QString, titulo);
    QFETCH(bool, imagenes);
    QFETCH(QString, nombreEmpresa);
    QFETCH(double, xEmpresa);
    QFETCH(bool, impuestos);
    const TablaResultado c = cabecera();
    const TablaResultado l = lineasSencillas(3);
    const DatosConfiguracion cfg = configuracion(logos);
    // Three short lines fit on one page for every type.
    const ModeloPaginas m = maquetarInforme(informeFactura(tipo, c, l, cfg));
    QCOMPARE(m.numeroPaginas(), 1);
    QCOMPARE(m.nombre, nombreDocumentoFactura(tipo, u"0007A/2026"_s));
    QCOMPARE(buscar(m, u"lblTitulo")->texto, titulo);
    QCOMPARE(buscar(m, u"imgLogo") != nullptr, imagenes);
    QCOMPARE(buscar(m, u"imgNombre") != nullptr, imagenes);
    QCOMPARE(buscar(m, u"lblNombreEmpresa")->texto, nombreEmpresa);
    const bool albaran = tipo == Tipo::Albaran;
    const ElementoPagina *persona = buscar(m, u"lblPersona");
    QCOMPARE(persona->texto, albaran ? QString() : u"Begoña Ibáñez"_s);
    // Postcode, town and province are joined by single spaces; the delivery note prints neither
    // the contact person nor this town line.
    QCOMPARE(buscar(m, u"lblPoblacion")->texto,
             albaran ? QString() : u"28801 Alcalá de Henares Madrid"_s);
    // Left edges are compared as the 12.7 mm margin plus px of the expected column, within 0.01.
    QVERIFY(qAbs(persona->caja.left() - 12.7 - px(xEmpresa)) < 0.01);
    const ElementoPagina *inscripcion = buscar(m, u"lblInscripcion");
    QCOMPARE(inscripcion->texto, albaran ? QString() : cfg.empresaInscripcion);
    QVERIFY(qAbs(inscripcion->caja.left() - 12.7 - px(xEmpresa)) < 0.01);
    QCOMPARE(buscar(m, u"lblDescripcion") != nullptr, !albaran);
    // The delivery note leaves the tax out; discount and total stay.
    for (const char16_t *columna : {u"baseimponible", u"porcentajeiva", u"importeiva"}) {
        QCOMPARE(buscar(m, columna) != nullptr, impuestos);
        // Each tax column also has a caption element named "cap" followed by the column name.
        QCOMPARE(buscar(m, QString(u"cap"_s + QString::fromUtf16(columna))) != nullptr, impuestos);
    }
    // The discount carries the euro sign and the total does not: 154.3125 gives "154,31 €" and
    // 1339.4325 gives "1.339,43".
    QCOMPARE(buscar(m, u"importedescuento")->texto, u"154,31 €"_s);
    QCOMPARE(buscar(m, u"importetotal")->texto, u"1.339,43"_s);
    QCOMPARE(buscar(m, u"precio")->texto, u"10,00 €"_s);
    QCOMPARE(buscar(m, u"lblFecha")->texto, u"01/03/2026"_s);
    QCOMPARE(buscar(m, u"lblNumero")->texto, u"0007A/2026"_s);
    QCOMPARE(buscar(m, u"lblPagina")->texto, u"1/1"_s);
    QString fallo;
    QVERIFY2(sinSolapes(m, fallo), qPrintable(fallo));
}

void TstInformeFactura::pies_data()
{
    QTest::addColumn<bool>("ocultarPie");
    QTest::addColumn<bool>("ocultarObservacion");
    QTest::addColumn<double>("alto");
    QTest::addColumn<double>("arribaPie");
    // alto is the summary band height and arribaPie the footer box offset from the band's top,
    // both passed through px; -1 marks rows where the footer box is absent. Hiding the observation
    // moves the footer box up from 118 to 74.
    QTest::newRow("ninguno") << false << false << 165.0 << 118.0;
    QTest::newRow("sin observación") << false << true << 154.0 << 74.0;
    QTest::newRow("sin pie") << true << false << 116.0 << -1.0;
    QTest::newRow("los dos") << true << true << 73.0 << -1.0;
}

void TstInformeFactura::pies()
{
    QFETCH(bool, ocultarPie);
    QFETCH(bool, ocultarObservacion);
    QFETCH(double, alto);
    QFETCH(double, arribaPie);
    DatosConfiguracion cfg = configuracion(false);
    cfg.ocultarPieFactura = ocultarPie;
    cfg.ocultarPieObservacion = ocultarObservacion;
    const TablaResultado c = cabecera();
    const TablaResultado l = lineasSencillas(2);
    const ModeloPaginas m = maquetarInforme(informeFactura(Tipo::Factura, c, l, cfg));
    // Two lines keep the summary on the first page, so exactly one summary band is expected there.
    const std::vector<BandaPagina> resumen = m.paginas[0].bandasDe(TipoBanda::Resumen);
    QCOMPARE(resumen.size(), size_t(1));
    QVERIFY(qAbs(resumen[0].caja.height() - px(alto)) < 0.01);
    // At the foot of the page, over the page footer.
    const BandaPagina pie = m.paginas[0].bandasDe(TipoBanda::PiePagina).at(0);
    QVERIFY(qAbs(resumen[0].caja.bottom() - pie.caja.top()) < 0.01);
    QCOMPARE(buscar(m, u"rectObservacionEmpresa") != nullptr, !ocultarObservacion);
    QCOMPARE(buscar(m, u"lblObservacionEmpresa") != nullptr, !ocultarObservacion);
    const ElementoPagina *rectPie = buscar(m, u"rectPieFactura");
    // arribaPie ≥ 0 selects the rows where the footer box and its label must exist.
    QCOMPARE(rectPie != nullptr, arribaPie >= 0);
    QCOMPARE(buscar(m, u"lblPieFactura") != nullptr, arribaPie >= 0);
    if (rectPie) {
        QVERIFY(qAbs(rectPie->caja.top() - resumen[0].caja.top() - px(arribaPie)) < 0.01);
        QCOMPARE(buscar(m, u"lblPieFactura")->texto, u"Pago por transferencia a 30 días"_s);
    }
    // The totals row is always there.
    QCOMPARE(buscar(m, u"importetotal")->texto, u"1.339,43"_s);
    QString fallo;
    QVERIFY2(sinSolapes(m, fallo), qPrintable(fallo));
}

void TstInformeFactura::formatos_data()
{
    QTest::addColumn<QVariant>("numeroparte");
    QTest::addColumn<QVariant>("cantidad");
    QTest::addColumn<QVariant>("precio");
    QTest::addColumn<QVariant>("dto");
    QTest::addColumn<QVariant>("importe");
    QTest::addColumn<QStringList>("textos"); // parte, cantidad, precio, dto, importe

    // Spanish formats: dots group thousands and commas mark decimals; quantities show two
    // decimals, prices and amounts add " €", and the discount keeps only the decimals it needs
    // (12.5 gives "12,5", 16 gives "16").
    QTest::newRow("miles") << QVariant(501) << QVariant(1234.5) << QVariant(1234.5)
                           << QVariant(12.5) << QVariant(1523939.0625)
                           << QStringList {u"501"_s, u"1.234,50"_s, u"1.234,50 €"_s, u"12,5"_s,
                                           u"1.523.939,06 €"_s};
    // A null part number prints nothing, and negative values keep their sign.
    QTest::newRow("negativo") << QVariant() << QVariant(-1.0) << QVariant(27.0) << QVariant(0.0)
                              << QVariant(-27.0)
                              << QStringList {QString(), u"-1,00"_s, u"27,00 €"_s, u"0"_s,
                                              u"-27,00 €"_s};
    // A part number of 0 also prints nothing, and a zero quantity prints as "0" rather than
    // "0,00".
    QTest::newRow("cero") << QVariant(0) << QVariant(0.0) << QVariant(0.0) << QVariant(16.0)
                          << QVariant(0.0)
                          << QStringList {QString(), u"0"_s, u"0,00 €"_s, u"16"_s, u"0,00 €"_s};
    // With only a part number, the numeric cells stay empty rather than showing zero.
    QTest::newRow("tarea sin importes")
            << QVariant(501) << QVariant() << QVariant() << QVariant() << QVariant()
            << QStringList {u"501"_s, QString(), QString(), QString(), QString()};
}

void TstInformeFactura::formatos()
{
    QFETCH(QVariant, numeroparte);
    QFETCH(QVariant, cantidad);
    QFETCH(QVariant, precio);
    QFETCH(QVariant, dto);
    QFETCH(QVariant, importe);
    QFETCH(QStringList, textos);
    // Postcode 8001 would gain a thousands separator if it were formatted like the amounts.
    const TablaResultado c = cabecera(u"B12345678"_s, 8001);
    const TablaResultado l = lineas({{numeroparte, u"Concepto"_s, cantidad, precio, dto, importe}});
    const ModeloPaginas m
            = maquetarInforme(informeFactura(Tipo::Factura, c, l, configuracion(false)));
    const char16_t *columnas[]
            = {u"numeroparte", u"cantidad", u"precio", u"porcentajedto", u"importe"};
    // columnas and textos share their order, so textos[i] is the expected text of columnas[i].
    for (int i = 0; i < 5; ++i) {
        const ElementoPagina *e = buscar(m, columnas[i]);
        QVERIFY(e);
        QCOMPARE(e->texto, textos[i]);
    }
    // The postcode as a whole number, without a thousands separator.
    const ElementoPagina *cp = m.paginas[0].buscarTexto(u"8001");
    QVERIFY(cp);
    QVERIFY(!m.paginas[0].buscarTexto(u"8.001"));
}

void TstInformeFactura::variasPaginas()
{
    const TablaResultado c = cabecera();
    // 110 lines need exactly three pages with the logos shown.
    const TablaResultado l = lineasSencillas(110);
    const ModeloPaginas m
            = maquetarInforme(informeFactura(Tipo::Factura, c, l, configuracion(true)));
    QCOMPARE(m.numeroPaginas(), 3);
    for (int p = 0; p < 3; ++p) {
        const PaginaInforme &pagina = m.paginas[static_cast<size_t>(p)];
        QCOMPARE(pagina.buscar(u"lblPagina")->texto, u"%1/3"_s.arg(p + 1));
        QCOMPARE(pagina.buscar(u"lblTitulo")->texto, u"FACTURA"_s);
        QCOMPARE(pagina.bandasDe(TipoBanda::CabeceraColumnas).size(), size_t(1));
        // The summary band appears only on the last page, index 2.
        QCOMPARE(pagina.bandasDe(TipoBanda::Resumen).size(), size_t(p == 2 ? 1 : 0));
        QCOMPARE(pagina.buscar(u"reglaIzquierda") != nullptr, true);
        QCOMPARE(pagina.buscar(u"reglaDerecha") != nullptr, true);
        // The customer only on the first page.
        QCOMPARE(pagina.buscarTexto(u"DATOS DEL CLIENTE:") != nullptr, p == 0);
    }
    const PaginaInforme &ultima = m.paginas[2];
    const BandaPagina resumen = ultima.bandasDe(TipoBanda::Resumen).at(0);
    QVERIFY(qAbs(resumen.caja.bottom() - ultima.bandasDe(TipoBanda::PiePagina).at(0).caja.top())
            < 0.01);
    // Every line once, in order.
    qsizetype siguiente = 0;
    // Detail bands named "linea" across all pages must carry rows 0, 1, 2 and onward in order, so
    // no line is skipped or repeated at a page break.
    for (const PaginaInforme &p : m.paginas) {
        for (const BandaPagina &b : p.bandas) {
            if (b.tipo == TipoBanda::Detalle && b.nombre == u"linea"_s)
                QCOMPARE(b.fila, siguiente++);
        }
    }
    QCOMPARE(siguiente, 110);
    QString fallo;
    QVERIFY2(sinSolapes(m, fallo), qPrintable(fallo));
}

void TstInformeFactura::paginaJusta()
{
    // The most lines that still leave room for the totals on page 1, and one more.
    const TablaResultado c = cabecera();
    const DatosConfiguracion cfg = configuracion(false);
    int n = 1;
    // Adds one line at a time from 1 until the layout first needs two pages; 80 is a bound the
    // test requires not to be reached.
    for (; n < 80; ++n) {
        const TablaResultado l = lineasSencillas(n);
        if (maquetarInforme(informeFactura(Tipo::Factura, c, l, cfg)).numeroPaginas() > 1)
            break;
    }
    QVERIFY(n < 80);
    const TablaResultado l = lineasSencillas(n);
    const ModeloPaginas m = maquetarInforme(informeFactura(Tipo::Factura, c, l, cfg));
    // n is the first count that spills, so with n lines all lines still fit on page 1 and only the
    // totals move.
    QCOMPARE(m.numeroPaginas(), 2);
    // The lines fill page 1; the totals go alone to page 2, at its foot.
    int lineasPagina1 = 0;
    for (const BandaPagina &b : m.paginas[0].bandas)
        lineasPagina1 += b.nombre == u"linea"_s;
    QCOMPARE(lineasPagina1, n);
    QCOMPARE(m.paginas[0].bandasDe(TipoBanda::Resumen).size(), size_t(0));
    QCOMPARE(m.paginas[1].bandasDe(TipoBanda::Resumen).size(), size_t(1));
    QCOMPARE(m.paginas[1].buscar(u"lblPagina")->texto, u"2/2"_s);
    QString fallo;
    QVERIFY2(sinSolapes(m, fallo), qPrintable(fallo));
}

void TstInformeFactura::conceptoLargoPasaEntero()
{
    const TablaResultado c = cabecera();
    const DatosConfiguracion cfg = configuracion(false);
    const QString largo = u"Mantenimiento del servidor\nRevisión de copias\nSustitución de "
                          "discos del sistema de almacenamiento en red con su configuración\n"
                          "Pruebas"_s;
    // Some layout puts the long concept where it no longer fits at the end of page 1.
    bool pasada = false;
    // Tries 20 to 59 preceding lines; rows are numbered from 0, so the long concept is row antes.
    for (int antes = 20; antes < 60 && !pasada; ++antes) {
        QList<Linea> filas;
        for (int i = 0; i < antes; ++i)
            filas.append({QVariant(), u"Línea %1"_s.arg(i), 1.0, 1.0, 0.0, 1.0});
        filas.append({QVariant(), largo, 1.0, 1.0, 0.0, 1.0});
        filas.append({QVariant(), u"Última"_s, 1.0, 1.0, 0.0, 1.0});
        const TablaResultado l = lineas(filas);
        const ModeloPaginas m = maquetarInforme(informeFactura(Tipo::Factura, c, l, cfg));
        QString fallo;
        QVERIFY2(sinSolapes(m, fallo), qPrintable(fallo));
        for (size_t p = 0; p < m.paginas.size(); ++p) {
            for (const BandaPagina &b : m.paginas[p].bandas) {
                if (b.nombre != u"linea"_s || b.fila != antes)
                    continue;
                // Its band grew to hold its five lines.
                QVERIFY(b.caja.height() > px(18) * 3);
                const auto &elementos = m.paginas[p].elementos;
                const auto concepto = std::find_if(
                        elementos.begin(), elementos.end(), [&](const ElementoPagina &e) {
                            return e.nombre == u"concepto"_s && e.fila == antes;
                        });
                QVERIFY(concepto != elementos.end());
                // Four explicit lines, one long enough to wrap, give at least five.
                QVERIFY(concepto->lineas.size() >= 5);
                QVERIFY(concepto->caja.bottom() <= b.caja.bottom() + 0.01);
                // It counts as moved whole when it lands on the second page and that page starts
                // with its header band.
                if (p == 1 && m.paginas[1].bandas.front().tipo == TipoBanda::CabeceraPagina) {
                    // Moved whole: page 1 ends with the line before it.
                    pasada = true;
                }
            }
        }
    }
    QVERIFY(pasada);
}

void TstInformeFactura::descripcionYLogoGrandes()
{
    const QString grande = carpeta_.filePath(u"grande.png"_s);
    // A 1000x800 image, larger than the logo box.
    QImage imagen(1000, 800, QImage::Format_RGB32);
    imagen.fill(Qt::darkGreen);
    QVERIFY(imagen.save(grande));
    DatosConfiguracion cfg = configuracion(true);
    cfg.empresaLogotipo = grande;
    cfg.descripcionFactura = {u"Primera línea"_s, u"Segunda"_s, u"Tercera"_s,
                              u"Cuarta"_s,        u"Quinta"_s,  u"Sexta"_s};
    const TablaResultado c = cabecera();
    const TablaResultado l = lineasSencillas(100);
    const ModeloPaginas m = maquetarInforme(informeFactura(Tipo::Factura, c, l, cfg));
    QVERIFY(m.numeroPaginas() >= 2);
    for (const PaginaInforme &p : m.paginas) {
        const BandaPagina cabeceraBanda = p.bandasDe(TipoBanda::CabeceraPagina).at(0);
        // The six description lines make the page header taller than px(170) on every page, not
        // only the first.
        QVERIFY(cabeceraBanda.caja.height() > px(170));
        QCOMPARE(p.buscar(u"lblDescripcion")->lineas.size(), 6);
    }
    // Scaled down into its box, keeping its proportions.
    const ElementoPagina *logo = buscar(m, u"imgLogo");
    QCOMPARE(logo->modoImagen, ModoImagen::Ajustada);
    QVERIFY(qAbs(logo->caja.width() - px(216)) < 0.01);
    QVERIFY(qAbs(logo->caja.height() - px(87)) < 0.01);
    // The small one keeps its own size.
    const ModeloPaginas pequeno
            = maquetarInforme(informeFactura(Tipo::Factura, c, l, configuracion(true)));
    // The 200x80 logo from initTestCase is drawn at its own size.
    QCOMPARE(buscar(pequeno, u"imgLogo")->modoImagen, ModoImagen::Natural);
    QString fallo;
    QVERIFY2(sinSolapes(m, fallo), qPrintable(fallo));
}

void TstInformeFactura::bloqueQr()
{
    const TablaResultado c = cabecera();
    const TablaResultado l = lineasSencillas(110);
    const DatosConfiguracion cfg = configuracion(true);
    // The same data is laid out without and with a QR block, so page counts can be compared.
    const ModeloPaginas sin = maquetarInforme(informeFactura(Tipo::Factura, c, l, cfg));
    OpcionesInformeFactura opciones;
    // A legend alone, with empty text and footer, is enough to add the QR band.
    opciones.qr = BloqueQrFactura {.leyenda = u"QR tributario:"_s, .texto = {}, .pie = {}};
    const ModeloPaginas con = maquetarInforme(informeFactura(Tipo::Factura, c, l, cfg, opciones));
    QCOMPARE(sin.paginas[0].bandasDe(TipoBanda::Titulo).size(), size_t(0));
    // On page 1 only, between the page header and the customer.
    for (size_t p = 0; p < con.paginas.size(); ++p)
        QCOMPARE(con.paginas[p].bandasDe(TipoBanda::Titulo).size(), size_t(p == 0 ? 1 : 0));
    const BandaPagina qr = con.paginas[0].bandasDe(TipoBanda::Titulo).at(0);
    QCOMPARE(qr.nombre, u"bandaQr"_s);
    const BandaPagina cabeceraBanda = con.paginas[0].bandasDe(TipoBanda::CabeceraPagina).at(0);
    // The QR band starts exactly at the bottom of the page header.
    QVERIFY(qAbs(qr.caja.top() - cabeceraBanda.caja.bottom()) < 0.01);
    const ElementoPagina *cuadro = buscar(con, u"imgQr");
    QVERIFY(cuadro);
    // The code's side is between 30 and 40, with at least 2 of space above and below it inside the
    // band.
    QVERIFY(cuadro->caja.width() >= 30 && cuadro->caja.width() <= 40);
    QVERIFY(cuadro->caja.top() - qr.caja.top() >= 2);
    QVERIFY(qr.caja.bottom() - cuadro->caja.bottom() >= 2 - 0.01);
    const ElementoPagina *cliente = con.paginas[0].buscarTexto(u"DATOS DEL CLIENTE:");
    QVERIFY(cliente->caja.top() > qr.caja.bottom());
    // The lines move down; pages, "n/N" and the totals stay right.
    const qsizetype paginas = con.numeroPaginas();
    QVERIFY(paginas >= sin.numeroPaginas());
    QCOMPARE(con.paginas.back().buscar(u"lblPagina")->texto, u"%1/%1"_s.arg(paginas));
    QCOMPARE(con.paginas.back().bandasDe(TipoBanda::Resumen).size(), size_t(1));
    QString fallo;
    QVERIFY2(sinSolapes(con, fallo), qPrintable(fallo));
}

void TstInformeFactura::codigoQrSeLee()
{
    QUENVALIA_HERRAMIENTA(zbarimg, "zbarimg");
    QUENVALIA_HERRAMIENTA(pdftoppm, "pdftoppm");
    // The text the printed code must decode back to exactly.
    const QString url = u"https://www2.agenciatributaria.gob.es/wlpl/TIKE-CONT/ValidarQR?nif="
                        "89890001K&numserie=0007A%2F2026&fecha=01-03-2026&importe=1339.43"_s;
    OpcionesInformeFactura opciones;
    opciones.qr = BloqueQrFactura {
            .leyenda = u"QR tributario:"_s, .texto = url, .pie = u"VERI*FACTU"_s};
    const TablaResultado c = cabecera();
    const TablaResultado l = lineasSencillas(3);
    const ModeloPaginas m
            = maquetarInforme(informeFactura(Tipo::Factura, c, l, configuracion(true), opciones));
    const ElementoPagina *qr = buscar(m, u"imgQr");
    QVERIFY(qr);
    QCOMPARE(qr->tipo, TipoElemento::CodigoQr);
    QVERIFY(qr->caja.width() >= 30 && qr->caja.width() <= 40);
    // The code's box must be square.
    QCOMPARE(qr->caja.width(), qr->caja.height());
    QCOMPARE(buscar(m, u"lblLeyendaQr")->texto, u"QR tributario:"_s);
    const ElementoPagina *pie = buscar(m, u"lblPieQr");
    QCOMPARE(pie->texto, u"VERI*FACTU"_s);
    QVERIFY(pie->caja.top() > qr->caja.bottom());
    // Printed, then read back from the page as a phone would.
    const QString pdf = carpeta_.filePath(u"qr.pdf"_s);
    QVERIFY(guardarPdf(m, pdf));
    QByteArray salida;
    // Renders only page 1 at 300 dpi as PNG under the prefix "qr"; the next call reads the file
    // qr-1.png.
    QVERIFY(ejecutarHerramienta(pdftoppm,
                                {u"-r"_s, u"300"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-png"_s,
                                 pdf, carpeta_.filePath(u"qr"_s)},
                                salida));
    // --raw prints only the decoded data and -q suppresses the summary, so the trimmed output is
    // compared with the URL.
    QVERIFY(ejecutarHerramienta(zbarimg, {u"--raw"_s, u"-q"_s, carpeta_.filePath(u"qr-1.png"_s)},
                                salida));
    QCOMPARE(QString::fromUtf8(salida).trimmed(), url);
    QString fallo;
    QVERIFY2(sinSolapes(m, fallo), qPrintable(fallo));
}

void TstInformeFactura::pdfPorTipo_data()
{
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QStringList>("presentes");
    QTest::addColumn<QStringList>("ausentes");
    // Strings expected for every type: number, date, customer, caption, discount, total and a late
    // line.
    const QStringList comunes {u"0007A/2026"_s,         u"01/03/2026"_s, u"Talleres Núñez, S.L."_s,
                               u"DATOS DEL CLIENTE:"_s, u"154,31 €"_s,   u"1.339,43"_s,
                               u"Artículo 60"_s};
    // Only the invoice also lists the contact person and both page numbers; the delivery note must
    // show neither base nor tax figures, their captions, nor the contact person.
    QTest::newRow("factura") << Tipo::Factura
                             << comunes + QStringList {u"FACTURA"_s,  u"1.234,50 €"_s,
                                                       u"259,25 €"_s, u"Begoña Ibáñez"_s,
                                                       u"1/2"_s,      u"2/2"_s}
                             << QStringList {};
    QTest::newRow("presupuesto") << Tipo::Presupuesto
                                 << comunes + QStringList {u"PRESUPUESTO"_s, u"1.234,50 €"_s}
                                 << QStringList {};
    QTest::newRow("proforma") << Tipo::Proforma << comunes + QStringList {u"FACTURA PROFORMA"_s}
                              << QStringList {};
    QTest::newRow("albarán") << Tipo::Albaran << comunes + QStringList {u"ALBARÁN"_s}
                             << QStringList {u"1.234,50"_s, u"259,25"_s, u"Base imponible"_s,
                                             u"I.V.A."_s, u"Begoña"_s};
}

void TstInformeFactura::pdfPorTipo()
{
    QFETCH(Tipo, tipo);
    QFETCH(QStringList, presentes);
    QFETCH(QStringList, ausentes);
    QUENVALIA_HERRAMIENTA(pdftotext, "pdftotext");
    const TablaResultado c = cabecera();
    // 60 lines give exactly two pages for every type, which the checks below require.
    const TablaResultado l = lineasSencillas(60);
    const ModeloPaginas m = maquetarInforme(informeFactura(tipo, c, l, configuracion(true)));
    QCOMPARE(m.numeroPaginas(), 2);
    // Each type writes its own file, named by claveTipoDocumento.
    const QString pdf = carpeta_.filePath(claveTipoDocumento(tipo) + u".pdf"_s);
    QVERIFY(guardarPdf(m, pdf));
    QStringList paginas;
    QVERIFY(textoPdf(pdftotext, pdf, paginas));
    QCOMPARE(paginas.size(), 2);
    // Searching the joined text checks presence anywhere in the document and absence from both
    // pages.
    const QString todo = paginas.join(u'\n');
    for (const QString &t : presentes)
        QVERIFY2(todo.contains(t), qPrintable(t));
    for (const QString &t : ausentes)
        QVERIFY2(!todo.contains(t), qPrintable(t));
}

QTEST_MAIN(TstInformeFactura)
#include "tst_informefactura.moc"

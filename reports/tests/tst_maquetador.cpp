/*
 * Exercises maquetarInforme directly on reports built in code, with no database involved. Each
 * test builds an Informe, usually from informeBase over a TablaResultado made by tabla or
 * filasNumeradas, then changes bands or elements and lays it out. It checks the ModeloPaginas:
 * page count and numbering, band positions through comprobarPaginas, and the row of each detail
 * band through filasDetalle. Text measurement and wrapping are checked with the static
 * MaquetadorInforme helpers. Sections and reports keep only a pointer to their table, so every
 * table is a local that outlives the layout call using it.
 */
#include "Informe.h"
#include "MaquetadorInforme.h"
#include "ModeloPaginas.h"
#include "TablaResultado.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The two-pass layout read through the page model: page numbering, page breaks that never
// split a band, growing details, repeated column headers, groups, the summary at the foot,
// and the elements that are left out (missing pictures, codes that cannot be encoded).
class TstMaquetador : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numeracionPaginas_data();
    void numeracionPaginas();
    void bandasEnteras_data();
    void bandasEnteras();
    void detalleCrece();
    void lineasTexto_data();
    void lineasTexto();
    void anchoAlTexto_data();
    void anchoAlTexto();
    void cabeceraColumnas_data();
    void cabeceraColumnas();
    void cabeceraJuntoAPrimeraFila();
    void seccionSinFilas();
    void grupos();
    void resumen_data();
    void resumen();
    void tituloYCabeceras_data();
    void tituloYCabeceras();
    void imagenes();
    void codigosBarras_data();
    void codigosBarras();
    void coordenadasEnPixeles();
};

namespace {

// Tolerance in millimetres for computed positions and sizes, which are compared with qAbs instead
// of exact equality.
constexpr double eps = 1e-6;

// A result with one text column per name, filled row by row.
TablaResultado tabla(const QStringList &columnas, const QList<QStringList> &filas)
{
    TablaResultado t;
    for (const QString &c : columnas)
        t.anadirColumna(c, TipoDato::Texto);
    for (const QStringList &fila : filas) {
        for (int i = 0; i < columnas.size(); ++i) {
            // QList::value returns an empty string past the end of the row, so a short row is
            // padded with empty cells. Each cell is appended as UTF-8 bytes with an explicit
            // length.
            const QByteArray utf8 = fila.value(i).toUtf8();
            t.columna(i).anadirTexto(utf8.constData(), static_cast<size_t>(utf8.size()));
        }
    }
    return t;
}

// Rows "Fila 1" to "Fila n" in a single column named texto; n = 0 gives the column with no rows.
TablaResultado filasNumeradas(int n)
{
    QList<QStringList> filas;
    for (int i = 1; i <= n; ++i)
        filas << QStringList {u"Fila "_s + QString::number(i)};
    return tabla({u"texto"_s}, filas);
}

// A band with no elements; the height is in millimetres.
Banda banda(TipoBanda tipo, double alto, const QString &nombre = {})
{
    Banda b;
    b.tipo = tipo;
    b.alto = alto;
    b.nombre = nombre;
    return b;
}

// A4 portrait, margins 10 mm (277 mm of height), page header 20 mm with "n/N", page footer
// 10 mm with "Página n de N", detail 10 mm: 24 detail rows a page.
Informe informeBase(const TablaResultado &filas)
{
    Informe informe;
    informe.nombre = u"Prueba"_s;
    informe.margenes = QMarginsF(10, 10, 10, 10);
    Banda cabecera = banda(TipoBanda::CabeceraPagina, 20, u"cabecera"_s);
    // The header text "n/N" needs the total page count, which is known only after every page has
    // been filled.
    cabecera.anadir(elementoCalculado(rectMm(150, 2, 40, 5), valorPaginaDeTotal(), {},
                                      Qt::AlignRight))
            .nombre
            = u"numero"_s;
    informe.cabeceraPagina = cabecera;
    Banda pie = banda(TipoBanda::PiePagina, 10, u"pie"_s);
    // Reads the page number and total from the context at the moment the footer is laid out on
    // each page.
    pie.anadir(elementoCalculado(rectMm(0, 2, 100, 5),
                                 [](const ContextoInforme &c) -> QString {
                                     return u"Página "_s + QString::number(c.pagina) + u" de "_s
                                             + QString::number(c.paginas);
                                 }))
            .nombre
            = u"pagina"_s;
    informe.piePagina = pie;
    SeccionDatos seccion;
    seccion.nombre = u"lineas"_s;
    // Only the table's address is stored, so the caller's table must outlive the returned Informe
    // and every layout made from it.
    seccion.datos = &filas;
    seccion.detalle = banda(TipoBanda::Detalle, 10, u"detalle"_s);
    // The element gets the name "texto" so tests can find each row's printed value.
    seccion.detalle.anadir(elementoCampo(rectMm(0, 1, 100, 5), u"texto"_s)).nombre = u"texto"_s;
    informe.secciones.push_back(seccion);
    return informe;
}

// Body bands flow down the page; the page header, page footer and background sit at fixed places
// and are skipped by the flow checks.
bool esCuerpo(TipoBanda t)
{
    return t != TipoBanda::CabeceraPagina && t != TipoBanda::PiePagina && t != TipoBanda::Fondo;
}

// Every page: the header at the top of the printable area, the footer at its bottom, the other
// bands between them one under the other, and every element inside its band's height.
void comprobarPaginas(const ModeloPaginas &modelo, const Informe &informe)
{
    const QRectF area = informe.areaImprimible();
    for (size_t p = 0; p < modelo.paginas.size(); ++p) {
        const PaginaInforme &pagina = modelo.paginas[p];
        double arriba = area.top();
        double abajo = area.bottom();
        for (const BandaPagina &b : pagina.bandas) {
            if (b.tipo == TipoBanda::CabeceraPagina) {
                // The header top is compared exactly, while the footer's bottom edge is computed
                // from its height and so gets a tolerance.
                QCOMPARE(b.caja.top(), area.top());
                arriba = b.caja.bottom();
            } else if (b.tipo == TipoBanda::PiePagina) {
                QVERIFY(qAbs(b.caja.bottom() - area.bottom()) < eps);
                abajo = b.caja.top();
            }
        }
        // Body bands are checked in stored order, so this also requires them to be stored top to
        // bottom. Each must start no higher than the previous one ends and must end above the
        // footer.
        double y = arriba;
        for (const BandaPagina &b : pagina.bandas) {
            if (!esCuerpo(b.tipo))
                continue;
            QVERIFY2(b.caja.top() >= y - eps,
                     qPrintable(u"página %1: banda %2 encima de la anterior"_s.arg(p + 1).arg(
                             b.nombre)));
            QVERIFY2(b.caja.bottom() <= abajo + eps,
                     qPrintable(u"página %1: banda %2 pasa del pie"_s.arg(p + 1).arg(b.nombre)));
            y = b.caja.bottom();
        }
    }
}

// The rows of the detail bands, in the order of the pages.
QList<qsizetype> filasDetalle(const ModeloPaginas &modelo)
{
    // A correct layout yields 0 to n-1 exactly once each, in order, which callers compare against
    // secuencia.
    QList<qsizetype> filas;
    for (const PaginaInforme &p : modelo.paginas) {
        for (const BandaPagina &b : p.bandasDe(TipoBanda::Detalle))
            filas << b.fila;
    }
    return filas;
}

int cuantas(const PaginaInforme &pagina, TipoBanda tipo)
{
    return static_cast<int>(pagina.bandasDe(tipo).size());
}

// The indices 0 to n-1, the expected detail rows when every row prints once.
QList<qsizetype> secuencia(qsizetype n)
{
    QList<qsizetype> lista;
    for (qsizetype i = 0; i < n; ++i)
        lista << i;
    return lista;
}

} // namespace

void TstMaquetador::numeracionPaginas_data()
{
    QTest::addColumn<int>("filas");
    QTest::addColumn<int>("paginas");
    // With 24 rows a page: 0 rows still give one page, 24 fill it exactly, 25 spill onto a second,
    // 72 = 3 × 24 fill three, and 73 need a fourth.
    QTest::newRow("sin filas") << 0 << 1;
    QTest::newRow("una fila") << 1 << 1;
    QTest::newRow("página justa") << 24 << 1;
    QTest::newRow("una más") << 25 << 2;
    QTest::newRow("tres páginas") << 60 << 3;
    QTest::newRow("tres páginas llenas") << 72 << 3;
    QTest::newRow("cuatro") << 73 << 4;
}

void TstMaquetador::numeracionPaginas()
{
    QFETCH(int, filas);
    QFETCH(int, paginas);
    const TablaResultado datos = filasNumeradas(filas);
    const Informe informe = informeBase(datos);
    const ModeloPaginas modelo = maquetarInforme(informe);
    QCOMPARE(int(modelo.numeroPaginas()), paginas);
    for (int p = 0; p < paginas; ++p) {
        const PaginaInforme &pagina = modelo.paginas[static_cast<size_t>(p)];
        const QString n = QString::number(p + 1);
        const QString total = QString::number(paginas);
        // Both counters must show the final total on every page, including page 1, which was
        // filled before the total was known.
        QCOMPARE(pagina.buscar(u"numero")->texto, n + u'/' + total);
        QCOMPARE(pagina.buscar(u"pagina")->texto, u"Página "_s + n + u" de "_s + total);
        QCOMPARE(cuantas(pagina, TipoBanda::CabeceraPagina), 1);
        QCOMPARE(cuantas(pagina, TipoBanda::PiePagina), 1);
    }
    QCOMPARE(filasDetalle(modelo), secuencia(filas));
    comprobarPaginas(modelo, informe);
    if (filas > 0) {
        // The last row's text is on the last page, where the layout put it.
        const PaginaInforme &ultima = modelo.paginas.back();
        // Confirms the last row lands on the last page rather than being lost at a break.
        QVERIFY(ultima.buscarTexto(QString(u"Fila "_s + QString::number(filas))));
    }
}

void TstMaquetador::bandasEnteras_data()
{
    QTest::addColumn<QStringList>("textos");
    // The mixed rows use a prefix of 40 + 17·i characters on every third row (row 0 takes 40, row
    // 3 takes 91, row 39 takes 703) and one word elsewhere. This varies the row heights so breaks
    // fall at different places.
    const QString largo
            = u"Revisión del equipo, limpieza interior, cambio de la fuente de "
              "alimentación y pruebas de arranque con el cliente presente. "_s.repeated(4);
    QStringList cortos;
    QStringList mezclados;
    QStringList largos;
    for (int i = 0; i < 40; ++i) {
        cortos << u"Tarea "_s + QString::number(i + 1);
        mezclados << (i % 3 == 0 ? largo.left(40 + 17 * i) : u"Tarea"_s);
        largos << largo;
    }
    QTest::newRow("cortos") << cortos;
    QTest::newRow("mezclados") << mezclados;
    QTest::newRow("todos largos") << largos;
}

void TstMaquetador::bandasEnteras()
{
    QFETCH(QStringList, textos);
    QList<QStringList> filas;
    for (const QString &t : std::as_const(textos))
        filas << QStringList {t};
    const TablaResultado datos = tabla({u"texto"_s}, filas);
    Informe informe = informeBase(datos);
    ElementoInforme &texto = informe.secciones[0].detalle.elementos[0];
    // Wrapping plus growing lets each detail row take as many lines as its text needs.
    texto.ajusteLinea = true;
    texto.crece = true;
    const ModeloPaginas modelo = maquetarInforme(informe);

    comprobarPaginas(modelo, informe);
    QCOMPARE(filasDetalle(modelo), secuencia(textos.size()));
    // A band that had to move did so because it did not fit in what was left of its page.
    for (size_t p = 0; p + 1 < modelo.paginas.size(); ++p) {
        const std::vector<BandaPagina> aqui = modelo.paginas[p].bandasDe(TipoBanda::Detalle);
        const std::vector<BandaPagina> siguiente
                = modelo.paginas[p + 1].bandasDe(TipoBanda::Detalle);
        QVERIFY(!aqui.empty() && !siguiente.empty());
        // The free space is the gap between the page's last detail band and its footer. The next
        // page's first row must be taller than that gap, or it should have stayed.
        const double libre = modelo.paginas[p].bandasDe(TipoBanda::PiePagina)[0].caja.top()
                - aqui.back().caja.bottom();
        QVERIFY2(siguiente.front().caja.height() > libre,
                 qPrintable(u"la página %1 tenía sitio para la fila %2"_s.arg(p + 1).arg(
                         siguiente.front().fila + 1)));
    }
}

void TstMaquetador::detalleCrece()
{
    const QString texto = u"Sustitución del disco duro por uno de estado sólido, instalación "
                          "del sistema operativo y copia de los datos del cliente desde la "
                          "unidad antigua."_s;
    const TablaResultado datos = tabla({u"texto"_s}, {{texto}, {u"Corta"_s}});
    Informe informe = informeBase(datos);
    Banda &detalle = informe.secciones[0].detalle;
    detalle.alto = 8;
    ElementoInforme &descripcion = detalle.elementos[0];
    // The box sits from 1 to 6 mm in the 8 mm band, leaving 8 − 1 − 5 = 2 mm under it.
    descripcion.caja = rectMm(20, 1, 50, 5);
    descripcion.ajusteLinea = true;
    descripcion.crece = true;
    descripcion.fuente.puntos = 9;
    // A full-band frame with estirar set, so it follows the band's height when the text grows it.
    ElementoInforme &marco = detalle.anadir(elementoRectangulo(rectMm(0, 0, 190, 8), px(1)));
    marco.nombre = u"marco"_s;
    marco.estirar = true;
    // A fixed amount with no growth: it keeps its 5 mm box while the band grows.
    detalle.anadir(elementoTexto(rectMm(150, 1, 30, 5), u"1,50"_s, {}, Qt::AlignRight)).nombre
            = u"horas"_s;
    // The band's own bottom rule; the layout emits it as a separate element named "detalleMarco",
    // collected below.
    detalle.marco = Bordes {.abajo = true};
    const ModeloPaginas modelo = maquetarInforme(informe);

    const PaginaInforme &pagina = modelo.paginas[0];
    const std::vector<BandaPagina> bandas = pagina.bandasDe(TipoBanda::Detalle);
    QCOMPARE(bandas.size(), size_t(2));
    const ElementoPagina *larga = nullptr;
    const ElementoPagina *corta = nullptr;
    QList<const ElementoPagina *> marcos;
    QList<const ElementoPagina *> reglas;
    for (const ElementoPagina &e : pagina.elementos) {
        if (e.nombre == u"texto")
            (e.fila == 0 ? larga : corta) = &e;
        if (e.nombre == u"marco")
            marcos << &e;
        if (e.nombre == u"detalleMarco")
            reglas << &e;
    }
    QVERIFY(larga && corta);
    QVERIFY(larga->lineas.size() >= 3);
    // Rejoining the lines with single spaces gives back the text, so breaks happen only at spaces
    // and no word is lost.
    QCOMPARE(larga->lineas.join(u' '), texto);
    for (const QString &linea : larga->lineas)
        QVERIFY(MaquetadorInforme::anchoTexto(linea, larga->fuente) <= 50 + eps);
    const double alto = MaquetadorInforme::altoLinea(larga->fuente);
    // The grown text box is exactly one line height per line.
    QVERIFY(qAbs(larga->caja.height() - alto * larga->lineas.size()) < eps);
    // The band keeps the 2 mm under the text; the frame follows it, the amount does not.
    QVERIFY(qAbs(bandas[0].caja.height() - (1 + larga->caja.height() + 2)) < eps);
    QCOMPARE(marcos.size(), 2);
    QVERIFY(qAbs(marcos[0]->caja.height() - bandas[0].caja.height()) < eps);
    // The frame on the short row keeps the designed 8 mm.
    QCOMPARE(marcos[1]->caja.height(), 8.0);
    // The short row keeps the designed height and starts where the long one ends.
    QCOMPARE(corta->lineas, QStringList {u"Corta"_s});
    QCOMPARE(bandas[1].caja.height(), 8.0);
    QVERIFY(qAbs(bandas[1].caja.top() - bandas[0].caja.bottom()) < eps);
    // The band's own rule is drawn at its final height.
    QCOMPARE(reglas.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(reglas[i]->tipo, TipoElemento::Rectangulo);
        QCOMPARE(reglas[i]->caja, bandas[static_cast<size_t>(i)].caja);
        QCOMPARE(reglas[i]->marco, (Bordes {.abajo = true}));
    }
}

void TstMaquetador::lineasTexto_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("ancho");
    QTest::addColumn<QStringList>("lineas");
    // Empty text gives one empty line, not none. A width of 0 turns wrapping off, so only line
    // breaks split the text.
    QTest::newRow("vacío") << QString() << 50.0 << QStringList {QString()};
    QTest::newRow("sin ajuste") << u"Una línea muy larga que no se parte nunca"_s << 0.0
                                << QStringList {u"Una línea muy larga que no se parte nunca"_s};
    // "\r\n", a lone "\r" and "\n" each end a line, and the pair counts as one break.
    QTest::newRow("saltos") << u"Mayor 1\r\n28001 Madrid\rEspaña\nFin"_s << 0.0
                            << QStringList {u"Mayor 1"_s, u"28001 Madrid"_s, u"España"_s, u"Fin"_s};
    QTest::newRow("línea vacía en medio")
            << u"Uno\n\nDos"_s << 80.0 << QStringList {u"Uno"_s, QString(), u"Dos"_s};
    // At 22 mm "alfa beta" fits, but adding "gamma" does not, so the break falls after "beta".
    QTest::newRow("por palabras") << u"alfa beta gamma delta"_s << 22.0
                                  << QStringList {u"alfa beta"_s, u"gamma delta"_s};
    // A word wider than the box is cut by characters: per the widths above, ten digits (19.6 mm)
    // fit in 20 mm and eleven do not, giving four lines of ten.
    QTest::newRow("palabra más larga que la caja")
            << u"0123456789"_s.repeated(4) << 20.0 << QStringList(4, u"0123456789"_s);
}

void TstMaquetador::lineasTexto()
{
    QFETCH(QString, texto);
    QFETCH(double, ancho);
    QFETCH(QStringList, lineas);
    const FuenteInforme arial {.familia = u"Arial"_s, .puntos = 10};
    // Arial's metrics (or a metric-compatible face's) decide the breaks: ten digits take
    // 19.6 mm at 10 points, eleven 21.6 mm.
    QCOMPARE(MaquetadorInforme::lineasTexto(texto, arial, ancho), lineas);
}

void TstMaquetador::anchoAlTexto_data()
{
    QTest::addColumn<int>("alineacion");
    QTest::addColumn<double>("bordeFijo"); // 0 left, 1 right, 0.5 centre
    QTest::addColumn<bool>("enmarcado");
    QTest::newRow("izquierda") << int(Qt::AlignLeft) << 0.0 << false;
    QTest::newRow("derecha") << int(Qt::AlignRight) << 1.0 << false;
    QTest::newRow("centro") << int(Qt::AlignHCenter) << 0.5 << false;
    QTest::newRow("derecha enmarcado") << int(Qt::AlignRight) << 1.0 << true;
}

void TstMaquetador::anchoAlTexto()
{
    QFETCH(int, alineacion);
    QFETCH(double, bordeFijo);
    QFETCH(bool, enmarcado);
    Informe informe;
    informe.margenes = QMarginsF(10, 10, 10, 10);
    Banda titulo = banda(TipoBanda::Titulo, 20);
    const QRectF caja = rectMm(100, 5, 80, 8);
    FuenteInforme fuente {.familia = u"Arial"_s, .puntos = 14, .negrita = true};
    // With anchoAlTexto the box shrinks to the text's width while keeping the edge that its
    // alignment fixes.
    ElementoInforme &e
            = titulo.anadir(elementoTexto(caja, u"ALBARÁN"_s, fuente, Qt::Alignment(alineacion)));
    e.anchoAlTexto = true;
    if (enmarcado) {
        e.marco = Bordes::todos();
        e.grosor = px(2);
    }
    informe.titulo = titulo;
    const ModeloPaginas modelo = maquetarInforme(informe);
    const ElementoPagina &puesto = modelo.paginas[0].elementos[0];
    // A framed text keeps one pixel plus the pen away from each framed side.
    const double ancho = MaquetadorInforme::anchoTexto(u"ALBARÁN"_s, fuente)
            + (enmarcado ? 2 * (px(2) + px(1)) : 0);
    // The text must be narrower than the 80 mm box, or shrinking would not be tested.
    QVERIFY(ancho > 10 && ancho < 80);
    QVERIFY(qAbs(puesto.caja.width() - ancho) < eps);
    // Design coordinates start at the printable area, so the 10 mm left margin is added. For
    // example, right alignment keeps 10 + 100 + 80 = 190 mm.
    const double fijoAntes = 10 + caja.left() + bordeFijo * caja.width();
    const double fijoAhora = puesto.caja.left() + bordeFijo * puesto.caja.width();
    QVERIFY(qAbs(fijoAhora - fijoAntes) < eps);
}

void TstMaquetador::cabeceraColumnas_data()
{
    QTest::addColumn<bool>("repetir");
    QTest::newRow("se repite") << true;
    QTest::newRow("solo la primera vez") << false;
}

void TstMaquetador::cabeceraColumnas()
{
    QFETCH(bool, repetir);
    // Sixty rows plus a 6 mm column header and a 16 mm closing band need at least three pages.
    const TablaResultado datos = filasNumeradas(60);
    Informe informe = informeBase(datos);
    SeccionDatos &seccion = informe.secciones[0];
    Banda titulos = banda(TipoBanda::CabeceraColumnas, 6, u"titulos"_s);
    titulos.anadir(elementoRectangulo(rectMm(0, 0, 190, 6), 0, Qt::lightGray));
    titulos.anadir(elementoTexto(rectMm(2, 1, 40, 5), u"CONCEPTO"_s,
                                 {.familia = u"Arial"_s, .puntos = 10, .negrita = true}));
    seccion.cabeceraColumnas = titulos;
    seccion.repetirCabecera = repetir;
    Banda pie = banda(TipoBanda::PieDetalle, 16, u"cierre"_s);
    seccion.pie = pie;
    const ModeloPaginas modelo = maquetarInforme(informe);

    comprobarPaginas(modelo, informe);
    QCOMPARE(filasDetalle(modelo), secuencia(60));
    QVERIFY(modelo.numeroPaginas() >= 3);
    for (size_t p = 0; p < modelo.paginas.size(); ++p) {
        const PaginaInforme &pagina = modelo.paginas[p];
        const std::vector<BandaPagina> cabeceras = pagina.bandasDe(TipoBanda::CabeceraColumnas);
        // Page 1 always has the column header. Later pages get it only when it repeats and the
        // page has rows, so a page holding only the closing band gets none.
        const bool esperada = p == 0 || (repetir && !pagina.bandasDe(TipoBanda::Detalle).empty());
        QCOMPARE(cabeceras.size(), size_t(esperada ? 1 : 0));
        if (esperada) {
            // Right under the page header, before the page's first row.
            QCOMPARE(cabeceras[0].caja.top(),
                     pagina.bandasDe(TipoBanda::CabeceraPagina)[0].caja.bottom());
            QVERIFY(pagina.buscarTexto(u"CONCEPTO"));
        }
    }
    // The closing band prints once, after the last row.
    QCOMPARE(cuantas(modelo.paginas.back(), TipoBanda::PieDetalle), 1);
}

void TstMaquetador::cabeceraJuntoAPrimeraFila()
{
    // The title leaves room for the column header but not for the header and the first row:
    // both move to page 2.
    const TablaResultado datos = filasNumeradas(3);
    Informe informe = informeBase(datos);
    // The title takes 277 − 20 − 10 − 12 = 235 mm of the 247 mm body, leaving 12 mm. That fits the
    // 6 mm header but not the header plus a 10 mm row (16 mm).
    informe.titulo = banda(TipoBanda::Titulo, 277 - 20 - 10 - 12, u"titulo"_s);
    informe.secciones[0].cabeceraColumnas = banda(TipoBanda::CabeceraColumnas, 6, u"titulos"_s);
    const ModeloPaginas modelo = maquetarInforme(informe);
    QCOMPARE(int(modelo.numeroPaginas()), 2);
    QVERIFY(modelo.paginas[0].bandasDe(TipoBanda::CabeceraColumnas).empty());
    QCOMPARE(cuantas(modelo.paginas[1], TipoBanda::CabeceraColumnas), 1);
    QCOMPARE(cuantas(modelo.paginas[1], TipoBanda::Detalle), 3);
    comprobarPaginas(modelo, informe);
}

void TstMaquetador::seccionSinFilas()
{
    // A work order without materials: the heading is printed, no rows, and the closing band
    // sees no row.
    const TablaResultado tareas = filasNumeradas(2);
    // Two columns and no rows: the materials section has nothing to repeat.
    const TablaResultado materiales = tabla({u"texto"_s, u"importe"_s}, {});
    Informe informe = informeBase(tareas);
    SeccionDatos seccion;
    seccion.nombre = u"materiales"_s;
    seccion.datos = &materiales;
    seccion.cabeceraColumnas = banda(TipoBanda::CabeceraColumnas, 6, u"tituloMateriales"_s);
    seccion.cabeceraColumnas->anadir(elementoTexto(rectMm(0, 0, 60, 5), u"MATERIAL EMPLEADO"_s));
    seccion.detalle = banda(TipoBanda::Detalle, 6, u"material"_s);
    seccion.pie = banda(TipoBanda::PieDetalle, 8, u"totalMateriales"_s);
    // Over zero rows the sum stays 0, and with no current row the context's fila is −1, giving
    // "Importe total 0 fila -1".
    seccion.pie->anadir(elementoCalculado(rectMm(100, 1, 50, 5),
                                          [&materiales](const ContextoInforme &c) -> QString {
                                              double suma = 0;
                                              for (qsizetype f = 0; f < materiales.filas(); ++f)
                                                  suma += materiales.real(f, u"importe");
                                              return u"Importe total "_s + QString::number(suma)
                                                      + u" fila "_s + QString::number(c.fila);
                                          }));
    informe.secciones.push_back(seccion);
    const ModeloPaginas modelo = maquetarInforme(informe);
    const PaginaInforme &pagina = modelo.paginas[0];
    QVERIFY(pagina.buscarTexto(u"MATERIAL EMPLEADO"));
    QVERIFY(pagina.buscarTexto(u"Importe total 0 fila -1"));
    QCOMPARE(cuantas(pagina, TipoBanda::Detalle), 2);
    std::vector<QString> orden;
    for (const BandaPagina &b : pagina.bandas) {
        if (esCuerpo(b.tipo))
            orden.push_back(b.nombre);
    }
    // Body order on the page: the two task rows, then the materials heading and total, with no
    // material row between them.
    QCOMPARE(orden,
             (std::vector<QString> {u"detalle"_s, u"detalle"_s, u"tituloMateriales"_s,
                                    u"totalMateriales"_s}));
}

void TstMaquetador::grupos()
{
    // familia breaks after row 2 (A to B). marca breaks after row 1 (x to y), and rows 2 and 3
    // share "y" but lie in different families.
    const TablaResultado datos = tabla({u"familia"_s, u"marca"_s, u"texto"_s},
                                       {{u"A"_s, u"x"_s, u"1"_s},
                                        {u"A"_s, u"x"_s, u"2"_s},
                                        {u"A"_s, u"y"_s, u"3"_s},
                                        {u"B"_s, u"y"_s, u"4"_s}});
    Informe informe = informeBase(datos);
    SeccionDatos &seccion = informe.secciones[0];
    const auto grupo = [](const QString &columna) {
        GrupoInforme g;
        // The key is read from the current row; a group closes and reopens when its key changes.
        g.clave = [columna](const ContextoInforme &c) {
            return c.campo(columna);
        };
        g.cabecera = banda(TipoBanda::CabeceraGrupo, 6, u"cab-"_s + columna);
        g.cabecera->anadir(elementoCampo(rectMm(0, 0, 50, 5), columna));
        g.pie = banda(TipoBanda::PieGrupo, 6, u"pie-"_s + columna);
        g.pie->anadir(elementoCampo(rectMm(0, 0, 50, 5), u"texto"_s));
        return g;
    };
    seccion.grupos = {grupo(u"familia"_s), grupo(u"marca"_s)};
    const ModeloPaginas modelo = maquetarInforme(informe);

    QStringList orden;
    for (const BandaPagina &b : modelo.paginas[0].bandas) {
        if (esCuerpo(b.tipo))
            orden << b.nombre + u':' + QString::number(b.fila);
    }
    // Inner footers print before outer ones, and footers carry the group's last row (pie-marca:1).
    // A change of familia at row 3 also closes and reopens marca, although marca stays "y".
    QCOMPARE(orden,
             (QStringList {u"cab-familia:0"_s, u"cab-marca:0"_s, u"detalle:0"_s, u"detalle:1"_s,
                           u"pie-marca:1"_s, u"cab-marca:2"_s, u"detalle:2"_s, u"pie-marca:2"_s,
                           u"pie-familia:2"_s, u"cab-familia:3"_s, u"cab-marca:3"_s, u"detalle:3"_s,
                           u"pie-marca:3"_s, u"pie-familia:3"_s}));
}

void TstMaquetador::resumen_data()
{
    QTest::addColumn<int>("filas");
    QTest::addColumn<bool>("alPie");
    QTest::addColumn<int>("paginas");
    // 24 rows fill a page; the summary takes 50 mm (5 rows).
    QTest::newRow("detrás de la última fila") << 10 << false << 1;
    QTest::newRow("al pie de la única página") << 10 << true << 1;
    // 55 rows fill two pages of 24 and leave 7 on page 3 (70 mm), where the 50 mm summary still
    // fits.
    QTest::newRow("al pie tras tres páginas") << 55 << true << 3;
    QTest::newRow("no cabe: página nueva") << 22 << true << 2;
    QTest::newRow("no cabe detrás: página nueva") << 22 << false << 2;
}

void TstMaquetador::resumen()
{
    QFETCH(int, filas);
    QFETCH(bool, alPie);
    QFETCH(int, paginas);
    const TablaResultado datos = filasNumeradas(filas);
    Informe informe = informeBase(datos);
    informe.resumen = banda(TipoBanda::Resumen, 50, u"totales"_s);
    informe.resumen->anadir(elementoTexto(rectMm(100, 10, 50, 8), u"Importe total"_s));
    // At the foot, the summary's bottom edge meets the page footer's top instead of following the
    // last row.
    informe.resumenAlPie = alPie;
    const ModeloPaginas modelo = maquetarInforme(informe);

    QCOMPARE(int(modelo.numeroPaginas()), paginas);
    comprobarPaginas(modelo, informe);
    for (size_t p = 0; p + 1 < modelo.paginas.size(); ++p)
        QVERIFY(modelo.paginas[p].bandasDe(TipoBanda::Resumen).empty());
    const PaginaInforme &ultima = modelo.paginas.back();
    const std::vector<BandaPagina> resumen = ultima.bandasDe(TipoBanda::Resumen);
    QCOMPARE(resumen.size(), size_t(1));
    const double piePagina = ultima.bandasDe(TipoBanda::PiePagina)[0].caja.top();
    const std::vector<BandaPagina> detalles = ultima.bandasDe(TipoBanda::Detalle);
    if (alPie) {
        QVERIFY(qAbs(resumen[0].caja.bottom() - piePagina) < eps);
    } else if (!detalles.empty()) {
        QVERIFY(qAbs(resumen[0].caja.top() - detalles.back().caja.bottom()) < eps);
    }
    // The element keeps its 10 mm offset from the summary band's top wherever the band lands.
    QCOMPARE(ultima.buscarTexto(u"Importe total")->caja.top(), resumen[0].caja.top() + 10);
}

void TstMaquetador::tituloYCabeceras_data()
{
    QTest::addColumn<bool>("cabeceraEnPrimera");
    QTest::newRow("cabecera en todas") << true;
    QTest::newRow("sin cabecera en la primera") << false;
}

void TstMaquetador::tituloYCabeceras()
{
    QFETCH(bool, cabeceraEnPrimera);
    // A one-row table for report-level fields, read by the page header and the title.
    const TablaResultado cabecera
            = tabla({u"numero"_s, u"Cliente"_s}, {{u"F-0012/2024"_s, u"Talleres Sur"_s}});
    const TablaResultado datos = filasNumeradas(40);
    Informe informe = informeBase(datos);
    informe.datos = &cabecera;
    informe.cabeceraEnPrimeraPagina = cabeceraEnPrimera;
    informe.cabeceraPagina->anadir(elementoCampo(rectMm(0, 2, 60, 5), u"numero"_s));
    informe.titulo = banda(TipoBanda::Titulo, 30, u"cliente"_s);
    informe.titulo->anadir(elementoCampo(rectMm(0, 5, 100, 5), u"Cliente"_s));
    // A background line, 2 px wide and 277 mm tall, placed at the design origin on every page.
    informe.fondo.push_back(elementoLinea(rectMm(0, 0, px(2), 277), px(2)));
    const ModeloPaginas modelo = maquetarInforme(informe);

    QCOMPARE(int(modelo.numeroPaginas()), 2);
    for (size_t p = 0; p < modelo.paginas.size(); ++p) {
        const PaginaInforme &pagina = modelo.paginas[p];
        const bool conCabecera = p > 0 || cabeceraEnPrimera;
        QCOMPARE(cuantas(pagina, TipoBanda::CabeceraPagina), conCabecera ? 1 : 0);
        QCOMPARE(pagina.buscarTexto(u"F-0012/2024") != nullptr, conCabecera);
        QCOMPARE(cuantas(pagina, TipoBanda::Titulo), p == 0 ? 1 : 0);
        QCOMPARE(pagina.buscarTexto(u"Talleres Sur") != nullptr, p == 0);
        // The page's own elements come first, from the printable area's corner.
        QCOMPARE(pagina.elementos.front().banda, TipoBanda::Fondo);
        QCOMPARE(pagina.elementos.front().caja, QRectF(10, 10, px(2), 277));
    }
    const BandaPagina titulo = modelo.paginas[0].bandasDe(TipoBanda::Titulo)[0];
    // Without the page header on page 1, the title starts at the 10 mm top margin; otherwise it
    // starts under the 20 mm header, at 30 mm.
    QCOMPARE(titulo.caja.top(), cabeceraEnPrimera ? 30.0 : 10.0);
    comprobarPaginas(modelo, informe);
}

void TstMaquetador::imagenes()
{
    QTemporaryDir carpeta;
    QVERIFY(carpeta.isValid());
    const QString logotipo = carpeta.filePath(u"logotipo.png"_s);
    QImage imagen(216, 87, QImage::Format_RGB32);
    imagen.fill(Qt::darkBlue);
    QVERIFY(imagen.save(logotipo));

    Informe informe;
    informe.margenes = QMarginsF(12.7, 12.7, 12.7, 12.7);
    Banda cabecera = banda(TipoBanda::CabeceraPagina, px(170));
    // In the default mode the 10 × 10 px box takes the image's own 216 × 87 px size, while
    // Ajustada keeps its box.
    cabecera.anadir(elementoImagen(rectPx(7, 43, 10, 10), logotipo)).nombre = u"natural"_s;
    cabecera.anadir(elementoImagen(rectPx(300, 43, 100, 100), logotipo, ModoImagen::Ajustada))
            .nombre
            = u"ajustada"_s;
    cabecera.anadir(elementoImagen(rectPx(7, 5, 582, 31), carpeta.filePath(u"no.png"_s))).nombre
            = u"inexistente"_s;
    cabecera.anadir(elementoImagen(rectPx(7, 5, 582, 31), QString())).nombre = u"vacia"_s;
    informe.cabeceraPagina = cabecera;
    const ModeloPaginas modelo = maquetarInforme(informe);

    const PaginaInforme &pagina = modelo.paginas[0];
    // The picture with a missing file and the one with an empty path are both left out, leaving
    // only the two real images.
    QCOMPARE(pagina.elementos.size(), size_t(2));
    QVERIFY(!pagina.buscar(u"inexistente"));
    QVERIFY(!pagina.buscar(u"vacia"));
    const QPointF esquina(12.7, 12.7);
    // Positions are designed from the printable area, so the 12.7 mm margins shift each box.
    QCOMPARE(pagina.buscar(u"natural")->caja, rectPx(7, 43, 216, 87).translated(esquina));
    QCOMPARE(pagina.buscar(u"ajustada")->caja, rectPx(300, 43, 100, 100).translated(esquina));
}

void TstMaquetador::codigosBarras_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<int>("modulos"); // 0: left out
    // A valid EAN-13 gives 95 modules and a valid EAN-8 gives 67. Empty text, twelve digits and
    // letters cannot be encoded, so the element is left out.
    QTest::newRow("EAN-13") << u"5901234123457"_s << 95;
    QTest::newRow("EAN-8") << u"96385074"_s << 67;
    QTest::newRow("vacío") << QString() << 0;
    QTest::newRow("doce cifras") << u"590123412345"_s << 0;
    QTest::newRow("con letras") << u"59012341234AB"_s << 0;
}

void TstMaquetador::codigosBarras()
{
    QFETCH(QString, codigo);
    QFETCH(int, modulos);
    Informe informe;
    Banda hoja = banda(TipoBanda::Titulo, 50);
    // Only a position is given; the size comes from the encoded code.
    hoja.anadir(elementoCodigoBarras(QPointF(20, 10), codigo)).nombre = u"codigo"_s;
    informe.titulo = hoja;
    const ModeloPaginas modelo = maquetarInforme(informe);
    const ElementoPagina *e = modelo.paginas[0].buscar(u"codigo");
    QCOMPARE(e != nullptr, modulos > 0);
    if (!e)
        return;
    QCOMPARE(e->texto, codigo);
    // A new Informe's margins add no offset here, so the box starts at its designed point.
    QCOMPARE(e->caja.topLeft(), QPointF(20, 10));
    // The width is modules plus 22 pixels, for example px(117) for EAN-13, and the height is
    // px(67) for every code.
    QVERIFY(qAbs(e->caja.width() - px(modulos + 22)) < eps);
    QVERIFY(qAbs(e->caja.height() - px(67)) < eps);
}

void TstMaquetador::coordenadasEnPixeles()
{
    // A box designed in screen pixels lands where 96 dpi puts it, measured from the margins.
    Informe informe;
    informe.margenes = QMarginsF(12.7, 12.7, 12.7, 12.7);
    Banda cabecera = banda(TipoBanda::CabeceraPagina, px(170));
    cabecera.anadir(elementoTexto(rectPx(236, 48, 350, 14), u"Ana Pérez"_s,
                                  {.familia = u"Arial"_s, .puntos = 8}))
            .nombre
            = u"persona"_s;
    informe.cabeceraPagina = cabecera;
    const ModeloPaginas modelo = maquetarInforme(informe);
    const QRectF caja = modelo.paginas[0].buscar(u"persona")->caja;
    // At 96 dpi, 236 px × 25.4 / 96 ≈ 62.44 mm, plus the 12.7 mm margin ≈ 75.14 mm. Likewise, 48
    // px is exactly 12.7 mm, giving a top of 25.4 mm.
    QVERIFY(qAbs(caja.left() - (12.7 + 236 * 25.4 / 96)) < eps);
    QVERIFY(qAbs(caja.top() - (12.7 + 48 * 25.4 / 96)) < eps);
    QVERIFY(qAbs(caja.width() - 350 * 25.4 / 96) < eps);
    // Without a paper setting the page is 210 × 297 mm, A4 portrait.
    QCOMPARE(modelo.papel(), QSizeF(210, 297));
}

QTEST_MAIN(TstMaquetador)
#include "tst_maquetador.moc"

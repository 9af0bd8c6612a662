/*
 * Checks the envelope label report by building a one-row result table in memory, passing it with
 * company settings to informeEtiquetaSobre, laying the result out with maquetarInforme and reading
 * the named elements of the first page. The tercero and empresa helpers supply the recipient row
 * and the sender settings. Each test lays out its own model, so no state passes between tests.
 * Layout checks compare places, widths and fonts in millimetres and points. The pdf test saves the
 * model with guardarPdf and reads its text back through pdftotext with textoPdf.
 */
#include "Configuracion.h"
#include "Herramientas.h"
#include "InformeEtiquetaSobre.h"
#include "MaquetadorInforme.h"
#include "PintorInforme.h"
#include "TablaResultado.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The envelope label read through the page model (texts, places, sizes), its question, and the
// label printed to PDF and read back.
class TstEtiquetaSobre : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Data-driven: each row of lineas_data names one label line with its expected text, offset and
    // font size, and lineas checks that line.
    void lineas_data();
    void lineas();
    void columnasNulas();
    void lineasLargasYSaltos();
    void unaPaginaApaisadaSinSolapes();
    void pregunta();
    void pdf();
};

namespace {

// Appends one text cell by handing ColumnaResultado the UTF-8 bytes and their byte count, so
// accented text such as "Núñez" is counted in bytes, not characters.
void texto(ColumnaResultado &c, const QString &valor)
{
    const QByteArray utf8 = valor.toUtf8();
    c.anadirTexto(utf8.constData(), static_cast<size_t>(utf8.size()));
}

// The columns the label reads, in one row; a null QVariant is stored as NULL.
TablaResultado tercero(const QVariant &nombre, const QVariant &direccion, const QVariant &cp,
                       const QVariant &poblacion, const QVariant &provincia, const QVariant &pais)
{
    TablaResultado t;
    const QList<std::pair<QString, QVariant>> valores {
            {u"nombre"_s, nombre},       {u"direccion"_s, direccion}, {u"cp"_s, cp},
            {u"poblacion"_s, poblacion}, {u"provincia"_s, provincia}, {u"pais"_s, pais}};
    // All columns are declared before any cell is filled, so index i in the next loop is the
    // column of valores[i]; only cp is an integer column.
    for (const auto &[columna, valor] : valores)
        t.anadirColumna(columna, columna == u"cp" ? TipoDato::Entero : TipoDato::Texto);
    for (int i = 0; i < valores.size(); ++i) {
        ColumnaResultado &c = t.columna(i);
        const QVariant &v = valores[i].second;
        // Null values become NULL cells, which the label then prints as empty text (see
        // columnasNulas).
        if (v.isNull())
            c.anadirNulo();
        else if (c.tipo() == TipoDato::Entero)
            c.anadirEntero(v.toLongLong());
        else
            texto(c, v.toString());
    }
    return t;
}

TablaResultado terceroCompleto()
{
    // The complete recipient: every field set, with the postcode 28001 stored as an integer.
    return tercero(u"Talleres Núñez S.L."_s, u"Calle Mayor, 12"_s, 28001, u"Madrid"_s, u"Madrid"_s,
                   u"España"_s);
}

DatosConfiguracion empresa()
{
    // Sender settings: name, contact, address, town and province feed the four sender lines.
    DatosConfiguracion c;
    c.empresaNombre = u"Quenvalia Informática"_s;
    c.empresaNombrePersona = u"Ana Pérez"_s;
    c.empresaDireccion = u"Avenida de la Paz, 3"_s;
    c.empresaPoblacion = u"Alcalá de Henares"_s;
    c.empresaProvincia = u"Madrid"_s;
    c.empresaCp = u"28801"_s; // not on the label
    return c;
}

} // namespace

void TstEtiquetaSobre::lineas_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("izquierda"); // mm inside the margins
    QTest::addColumn<double>("arriba");
    QTest::addColumn<double>("puntos");
    // Sender lines are 9 pt at 10.8 mm in, stepping down about 4.2 mm; recipient lines are 14 pt
    // at 36.2 mm, stepping 6.6 mm, e.g. 151.9 + 6.6 = 158.5.
    QTest::newRow("remitente 1") << u"lblRemitente1"_s << u"Quenvalia Informática"_s << 10.8 << 92.6
                                 << 9.0;
    QTest::newRow("remitente 2") << u"lblRemitente2"_s << u"Ana Pérez"_s << 10.8 << 96.8 << 9.0;
    QTest::newRow("remitente 3") << u"lblRemitente3"_s << u"Avenida de la Paz, 3"_s << 10.8 << 101.1
                                 << 9.0;
    QTest::newRow("remitente 4") << u"lblRemitente4"_s << u"Alcalá de Henares - Madrid"_s << 10.8
                                 << 105.3 << 9.0;
    QTest::newRow("destinatario 1")
            << u"lblDestinatario1"_s << u"Talleres Núñez S.L."_s << 36.2 << 151.9 << 14.0;
    QTest::newRow("destinatario 2")
            << u"lblDestinatario2"_s << u"Calle Mayor, 12"_s << 36.2 << 158.5 << 14.0;
    // Postcode and town are joined by two spaces; province and the bracketed country by three.
    QTest::newRow("destinatario 3")
            << u"lblDestinatario3"_s << u"28001  Madrid"_s << 36.2 << 165.1 << 14.0;
    QTest::newRow("destinatario 4")
            << u"lblDestinatario4"_s << u"Madrid   (España)"_s << 36.2 << 171.7 << 14.0;
}

void TstEtiquetaSobre::lineas()
{
    QFETCH(QString, nombre);
    QFETCH(QString, texto);
    QFETCH(double, izquierda);
    QFETCH(double, arriba);
    QFETCH(double, puntos);
    const TablaResultado datos = terceroCompleto();
    const ModeloPaginas modelo = maquetarInforme(informeEtiquetaSobre(datos, 0, empresa()));
    const ElementoPagina *e = modelo.paginas[0].buscar(nombre);
    QVERIFY(e);
    QCOMPARE(e->texto, texto);
    // Each line must stay a single unwrapped line holding the whole value.
    QCOMPARE(e->lineas, QStringList {texto});
    // The margins are 10 mm.
    QCOMPARE(e->caja.topLeft(), QPointF(10 + izquierda, 10 + arriba));
    // All eight lines share the same 152.1 mm width, sender and recipient alike.
    QCOMPARE(e->caja.width(), 152.1);
    QCOMPARE(e->fuente, (FuenteInforme {.familia = u"Arial"_s, .puntos = puntos}));
    QVERIFY((e->alineacion & Qt::AlignHorizontal_Mask) == Qt::AlignLeft);
    QVERIFY(!e->ajusteLinea);
}

void TstEtiquetaSobre::columnasNulas()
{
    // A third party with no postcode, province or country still gets its separators.
    const TablaResultado datos
            = tercero(u"Ana"_s, QVariant(), QVariant(), u"Getafe"_s, QVariant(), QVariant());
    // Default settings with no company fields give an empty first sender line and only " - " on
    // the fourth.
    DatosConfiguracion sinEmpresa;
    const ModeloPaginas modelo = maquetarInforme(informeEtiquetaSobre(datos, 0, sinEmpresa));
    const PaginaInforme &p = modelo.paginas[0];
    QCOMPARE(p.buscar(u"lblDestinatario1")->texto, u"Ana"_s);
    QCOMPARE(p.buscar(u"lblDestinatario2")->texto, QString());
    QCOMPARE(p.buscar(u"lblDestinatario3")->texto, u"  Getafe"_s);
    QCOMPARE(p.buscar(u"lblDestinatario4")->texto, u"   ()"_s);
    QCOMPARE(p.buscar(u"lblRemitente1")->texto, QString());
    QCOMPARE(p.buscar(u"lblRemitente4")->texto, u" - "_s);
}

void TstEtiquetaSobre::lineasLargasYSaltos()
{
    // A name as long as the column allows would run off the envelope, and an address typed on
    // two lines would cover the line below: each stays one line inside its width.
    const QString largo = u"Sociedad Cooperativa de Instalaciones Eléctricas y Fontanería del "
                          "Valle del Henares S.C.L. Ñ"_s;
    // The CR LF inside the address must collapse to one space: "Calle Mayor, 12 Bajo B".
    const TablaResultado datos = tercero(largo, u"Calle Mayor, 12\r\nBajo B"_s, 28001, u"Madrid"_s,
                                         u"Madrid"_s, u"España"_s);
    const ModeloPaginas modelo = maquetarInforme(informeEtiquetaSobre(datos, 0, empresa()));
    const PaginaInforme &p = modelo.paginas[0];

    const ElementoPagina *nombre = p.buscar(u"lblDestinatario1");
    QVERIFY(nombre);
    QCOMPARE(nombre->lineas.size(), 1);
    const QString cortado = nombre->lineas[0];
    // The cut must keep more than 20 characters and drop at least one; with the next two checks it
    // proves the kept prefix is the longest one that fits the box width.
    QVERIFY2(cortado.size() > 20 && cortado.size() < largo.size(), qPrintable(cortado));
    QVERIFY(largo.startsWith(cortado));
    QVERIFY(MaquetadorInforme::anchoTexto(cortado, nombre->fuente) <= nombre->caja.width());
    // One more character would not fit.
    QVERIFY(MaquetadorInforme::anchoTexto(largo.left(cortado.size() + 1), nombre->fuente)
            > nombre->caja.width());

    const ElementoPagina *direccion = p.buscar(u"lblDestinatario2");
    QVERIFY(direccion);
    QCOMPARE(direccion->lineas, QStringList {u"Calle Mayor, 12 Bajo B"_s});
}

void TstEtiquetaSobre::unaPaginaApaisadaSinSolapes()
{
    const TablaResultado datos = terceroCompleto();
    const ModeloPaginas modelo = maquetarInforme(informeEtiquetaSobre(datos, 0, empresa()));
    QCOMPARE(modelo.numeroPaginas(), 1);
    // A4 in landscape, in millimetres: 297 by 210.
    QCOMPARE(modelo.papel(), QSizeF(297, 210));
    QCOMPARE(modelo.disposicion.orientation(), QPageLayout::Landscape);
    const PaginaInforme &p = modelo.paginas[0];
    QCOMPARE(p.elementos.size(), size_t(8));
    // Printable area: 10 mm margins on each side leave 277 by 190.
    const QRectF area(10, 10, 277, 190);
    for (size_t i = 0; i < p.elementos.size(); ++i) {
        const ElementoPagina &e = p.elementos[i];
        QVERIFY2(area.contains(e.caja), qPrintable(e.nombre));
        // Each line is drawn within its own box: the text is narrower than the line and the
        // next line starts below it.
        QVERIFY(MaquetadorInforme::anchoTexto(e.texto, e.fuente) < e.caja.width());
        const double alto = MaquetadorInforme::altoLinea(e.fuente);
        QVERIFY2(alto <= e.caja.height(), qPrintable(e.nombre));
        // Assumes elements are stored top to bottom, so each is compared with the next one in
        // storage order.
        if (i + 1 < p.elementos.size())
            QVERIFY(e.caja.top() + alto <= p.elementos[i + 1].caja.top());
    }
}

void TstEtiquetaSobre::pregunta()
{
    // The confirmation text must match character for character, including the blank lines around
    // the name and the two-space bullet.
    QCOMPARE(preguntaEtiquetaSobre(u"Talleres Núñez S.L."_s),
             u"Se va a imprimir la dirección del Tercero: \n\nTalleres Núñez S.L.\n\n  · Inserte "
             "un sobre en la impresora y pulse Aceptar."_s);
}

void TstEtiquetaSobre::pdf()
{
    QUENVALIA_HERRAMIENTA(pdftotext, "pdftotext");
    // The folder and the PDF written into it are removed when carpeta goes out of scope.
    QTemporaryDir carpeta;
    QVERIFY(carpeta.isValid());
    const QString ruta = carpeta.filePath(u"etiqueta.pdf"_s);
    const TablaResultado datos = terceroCompleto();
    QVERIFY(guardarPdf(maquetarInforme(informeEtiquetaSobre(datos, 0, empresa())), ruta));
    QStringList paginas;
    QVERIFY(textoPdf(pdftotext, ruta, paginas));
    QCOMPARE(paginas.size(), 1);
    // The sender comes before the recipient, and every line reads as laid out (the text
    // tool measures the blanks between words from their places).
    const QString t = paginas[0].simplified();
    for (const QString &linea :
         {u"Quenvalia Informática"_s, u"Ana Pérez"_s, u"Avenida de la Paz, 3"_s,
          u"Alcalá de Henares - Madrid"_s, u"Talleres Núñez S.L."_s, u"Calle Mayor, 12"_s,
          u"28001 Madrid"_s, u"Madrid (España)"_s})
        QVERIFY2(t.contains(linea), qPrintable(linea + u"\n"_s + t));
    QVERIFY(t.indexOf(u"Ana Pérez"_s) < t.indexOf(u"Talleres Núñez"_s));
}

QTEST_MAIN(TstEtiquetaSobre)
#include "tst_etiquetasobre.moc"

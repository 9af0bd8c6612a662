/*
 * Checks the printed work order (TipoInformeParte::Parte) and the delivery note (Albaran) as laid
 * out pages. For each case, init refills a scratch database with two orders. maquetar then reads
 * one order with leerDatosInformeParte, builds the report with informeParte and a fixed company
 * configuration, and lays it out with maquetarInforme. The tests look up named elements and bands
 * in the resulting ModeloPaginas. initTestCase writes two plain images into a temporary folder,
 * and configuracion points the logo fields at them only when logos are asked for. The pdf test
 * prints the model to a file and reads its text back through the pdftotext tool.
 */
#include "BaseDatosPrueba.h"
#include "Configuracion.h"
#include "Herramientas.h"
#include "InformeParte.h"
#include "MaquetadorInforme.h"
#include "ModeloPaginas.h"
#include "PintorInforme.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The printed work order and delivery note read through the page model, with their data read
// from a real server.
class TstInformeParte : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void datos_data();
    void datos();
    void tresPaginas();
    void imagenes_data();
    void imagenes();
    void faltanClienteYArticulo();
    void pdf_data();
    void pdf();

private:
    DatosConfiguracion configuracion(bool logos) const;
    ModeloPaginas maquetar(TipoInformeParte tipo, qint64 codigo, bool logos = false);
    void ejecutar(const QString &sql);

    // Emptied and refilled by init before every test function, so rows that one test deletes or
    // inserts never reach the next.
    BaseDatosPrueba bd_;
    // Holds the two images from initTestCase and the PDFs written by pdf for the whole run.
    QTemporaryDir carpeta_;
    // Overwritten by every maquetar call, after being reset there.
    DatosInformeParte datos_;
};

namespace {

// Looks up a named element on one page; the page index defaults to the first page.
const ElementoPagina *buscar(const ModeloPaginas &m, QStringView nombre, int pagina = 0)
{
    // at() throws when the page index is past the last page, so a missing page fails the test
    // instead of reading out of range.
    return m.paginas.at(static_cast<size_t>(pagina)).buscar(nombre);
}

QString texto(const ModeloPaginas &m, QStringView nombre, int pagina = 0)
{
    const ElementoPagina *e = buscar(m, nombre, pagina);
    // The "(no está)" text lets the data rows expect an element's absence as an ordinary string
    // comparison.
    return e ? e->texto : u"(no está)"_s;
}

} // namespace

void TstInformeParte::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    // configuracion(true) points the logo and name-picture fields at these two images; their
    // colours are never checked.
    QImage logo(200, 80, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QVERIFY(logo.save(carpeta_.filePath(u"logo.png"_s)));
    QImage nombre(400, 30, QImage::Format_RGB32);
    nombre.fill(Qt::darkRed);
    QVERIFY(nombre.save(carpeta_.filePath(u"nombre.png"_s)));
    QUENVALIA_CREAR_BD(bd_);
}

void TstInformeParte::init()
{
    // Every test function starts from the same rows, whatever the previous one deleted or added.
    QVERIFY(bd_.vaciar());
    ejecutar(
            u"INSERT INTO tercero (codigo, nombre, tipo) VALUES (2, 'Talleres Ruiz', 'Cliente')"_s);
    // Articles 7 and 8 are named by order 1's two material lines; faltanClienteYArticulo deletes
    // article 7.
    ejecutar(u"INSERT INTO material (codigo, nombre) VALUES (7, 'Cable'), (8, 'Toma')"_s);
    // Technicians 3 and 4 and four indeterminate places; 2.5 hours.
    ejecutar(u"INSERT INTO partetrabajo (codigo, numero, fecha, codigocliente, ubicacion, "
             u"horaentrada, horasalida, totalhoras, tecnico1, tecnico2, tecnico3, tecnico4, "
             u"tecnico5, tecnico6, peticionescliente) VALUES (1, 42, '2026-12-01', 2, 'Taller', "
             u"'09:00', '11:30', 2.5, 3, 4, 1, 1, 1, 1, 'No arranca'), (2, 43, '2026-12-02', 2, "
             u"'Oficina', NULL, NULL, 1, 3, NULL, 1, 1, 1, 1, NULL)"_s);
    // Only order 1 gets a task, and order 2 gets neither tasks nor materials, which the "albarán
    // sin material" row relies on.
    ejecutar(u"INSERT INTO partetrabajodetalle (codigopartetrabajo, codigoequipo, descripcion, "
             u"horas) VALUES (1, 'EQ1', 'Revisión', 2.5)"_s);
    // Two lines of 1234.5 each: each line prints "1.234,50" and the delivery note's total is
    // 1234.5 + 1234.5 = "2.469,00".
    ejecutar(u"INSERT INTO partetrabajomaterial (codigopartetrabajo, codigomaterial, numalbaran, "
             u"unidades, precio, importe) VALUES (1, 7, 'A-1', 1, 1234.5, 1234.5), (1, 8, 'A-2', "
             u"1, 1234.5, 1234.5)"_s);
}

void TstInformeParte::ejecutar(const QString &sql)
{
    VERIFICAR_BD(bd_.conexion().ejecutar(sql), bd_.conexion());
}

DatosConfiguracion TstInformeParte::configuracion(bool logos) const
{
    DatosConfiguracion c;
    c.empresaNombre = u"Trevanox Servicios Informáticos"_s;
    c.empresaNombrePersona = u"Begoña Ibáñez"_s;
    c.empresaDireccion = u"Avda. de la Constitución, 5"_s;
    c.empresaCp = u"28801"_s;
    c.empresaPoblacion = u"Alcalá de Henares"_s;
    c.empresaProvincia = u"Madrid"_s;
    c.empresaTelefono = u"918 765 432"_s;
    // Technician code 1 matches the code init puts in the unused places. So order 1 (3, 4, then
    // four 1s) counts "2", and order 2 (3, NULL, then 1s) counts "1".
    c.tecnicoIndeterminado = 1;
    if (logos) {
        c.empresaLogotipo = carpeta_.filePath(u"logo.png"_s);
        c.empresaLogotipoNombre = carpeta_.filePath(u"nombre.png"_s);
    } else {
        // The logo path names a file that is never created, and the name picture is left unset.
        // The layout then drops the pictures and prints the company name as text, as imagenes
        // expects.
        c.empresaLogotipo = carpeta_.filePath(u"no-existe.png"_s);
    }
    return c;
}

ModeloPaginas TstInformeParte::maquetar(TipoInformeParte tipo, qint64 codigo, bool logos)
{
    // Cleared first so nothing from the previous call survives if the read fails partway.
    datos_ = {};
    const ErrorBD e = leerDatosInformeParte(bd_.conexion(), codigo, datos_);
    // A read error is only logged: the layout still runs, and the comparisons that follow report
    // what is missing.
    if (e.hay())
        qWarning() << e.texto;
    return maquetarInforme(informeParte(tipo, datos_, configuracion(logos)));
}

void TstInformeParte::datos_data()
{
    QTest::addColumn<TipoInformeParte>("tipo");
    QTest::addColumn<qint64>("parte");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("tecnicos");
    QTest::addColumn<QString>("horas");
    QTest::addColumn<QString>("importeTotal"); // "(no está)" on the sheet

    // Absent elements come back from texto as this same text.
    const QString no = u"(no está)"_s;
    // Order 1: two technicians, 2.5 hours printed with a decimal comma as "2,50", and no total
    // amount on the work order.
    QTest::newRow("parte") << TipoInformeParte::Parte << qint64(1) << u"PARTE DE TRABAJO"_s
                           << u"2"_s << u"2,50"_s << no;
    QTest::newRow("albarán") << TipoInformeParte::Albaran << qint64(1) << u"ALBARÁN"_s << u"2"_s
                             << u"2,50"_s << u"2.469,00"_s;
    // An empty technician place names nobody; no material: the heading and a total of 0.
    QTest::newRow("albarán sin material") << TipoInformeParte::Albaran << qint64(2) << u"ALBARÁN"_s
                                          << u"1"_s << u"1,00"_s << u"0"_s;
}

void TstInformeParte::datos()
{
    QFETCH(TipoInformeParte, tipo);
    QFETCH(qint64, parte);
    QFETCH(QString, titulo);
    QFETCH(QString, tecnicos);
    QFETCH(QString, horas);
    QFETCH(QString, importeTotal);
    const ModeloPaginas m = maquetar(tipo, parte);
    QCOMPARE(m.numeroPaginas(), 1);
    QCOMPARE(texto(m, u"lblTitulo"), titulo);
    QCOMPARE(texto(m, u"lblTecnicos"), tecnicos);
    QCOMPARE(texto(m, u"lblTotalHoras"), horas);
    QCOMPARE(texto(m, u"lblImporteTotal"), importeTotal);
    QCOMPARE(texto(m, u"lblFecha"), parte == 1 ? u"01/12/2026"_s : u"02/12/2026"_s);
    // Orders 1 and 2 carry the numbers 42 and 43, so 41 + code is the expected number.
    QCOMPARE(texto(m, u"lblNumero"), QString::number(41 + parte));
    QCOMPARE(texto(m, u"lblPagina"), u"1/1"_s);
    QCOMPARE(m.nombre,
             (tipo == TipoInformeParte::Parte ? u"Parte de trabajo "_s : u"Albarán "_s)
                     + QString::number(41 + parte));
    const PaginaInforme &p = m.paginas.front();
    QVERIFY(p.buscarTexto(u"MATERIAL EMPLEADO"));
    QVERIFY(p.buscarTexto(u"DESCRIPCIÓN DEL TRABAJO"));
    const bool albaran = tipo == TipoInformeParte::Albaran;
    // The sheet: quantities only, the signature box, the hours in large type at the foot.
    QCOMPARE(p.buscarTexto(u"CANTIDAD") != nullptr, !albaran);
    QCOMPARE(p.buscarTexto(u"IMPORTE") != nullptr, albaran);
    QCOMPARE(p.buscarTexto(u"Fdo.:") != nullptr, !albaran);
    // The total hours move with the type: at the foot (lblTotalHorasFinal) on the work order,
    // beside the tasks (lblTotalHorasTareas) on the delivery note.
    QCOMPARE(texto(m, u"lblTotalHorasFinal"), albaran ? u"(no está)"_s : horas);
    QCOMPARE(texto(m, u"lblTotalHorasTareas"), albaran ? horas : u"(no está)"_s);
    if (parte == 1) {
        QCOMPARE(texto(m, u"lblEntrada"), u"09:00"_s);
        QCOMPARE(texto(m, u"lblSalida"), u"11:30"_s);
        QCOMPARE(texto(m, u"lblCliente"), u"Talleres Ruiz"_s);
        // Only the delivery note prints each material line's amount.
        QCOMPARE(texto(m, u"importe"), albaran ? u"1.234,50"_s : u"(no está)"_s);
    }
}

void TstInformeParte::tresPaginas()
{
    // As long as the column takes.
    const QString larga = QString(u"Descripción muy larga del trabajo. "_s).repeated(7);
    // Adds 95 one-hour tasks named from the MariaDB sequence table. Together with init's task and
    // the long one below, they push the delivery note onto three pages.
    ejecutar(u"INSERT INTO partetrabajodetalle (codigopartetrabajo, descripcion, horas) SELECT 1, "
             u"CONCAT('Tarea ', seq), 1 FROM seq_1_to_95"_s);
    // Bound as a parameter so the long text reaches the column unchanged.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"INSERT INTO partetrabajodetalle (codigopartetrabajo, "
                                         u"descripcion, horas) VALUES (1, :pTexto, 1)"_s,
                                         {{u"pTexto"_s, larga}}),
                 bd_.conexion());
    const ModeloPaginas m = maquetar(TipoInformeParte::Albaran, 1);
    QCOMPARE(m.numeroPaginas(), 3);
    for (int p = 0; p < 3; ++p) {
        QCOMPARE(texto(m, u"lblPagina", p), u"%1/3"_s.arg(p + 1));
        QCOMPARE(texto(m, u"lblTitulo", p), u"ALBARÁN"_s);
    }
    // The task heading on each page the tasks run to.
    for (int p = 0; p < 2; ++p)
        QVERIFY2(m.paginas[static_cast<size_t>(p)].buscarTexto(u"DESCRIPCIÓN DEL TRABAJO"),
                 qPrintable(QString::number(p + 1)));
    // The long description grows its row: every word of it is printed.
    int lineas = 0;
    // Finds the element printed from the long description and keeps how many lines it was wrapped
    // into.
    for (const PaginaInforme &p : m.paginas) {
        for (const ElementoPagina &e : p.elementos) {
            if (e.nombre == u"descripcion" && e.texto == larga)
                lineas = static_cast<int>(e.lineas.size());
        }
    }
    // Three or more lines shows the text was wrapped, not cut to the first line.
    QVERIFY2(lineas >= 3, qPrintable(QString::number(lineas)));
    // No band runs into another or off the paper.
    for (const PaginaInforme &p : m.paginas) {
        // Copied because the page is const and the sort needs to reorder the bands by their top
        // edge.
        std::vector<BandaPagina> bandas = p.bandas;
        std::sort(bandas.begin(), bandas.end(), [](const BandaPagina &a, const BandaPagina &b) {
            return a.caja.top() < b.caja.top();
        });
        for (size_t i = 0; i < bandas.size(); ++i) {
            // The paper's 297 mm less the 12.7 mm bottom margin, with 0.01 mm of slack for
            // rounding.
            QVERIFY(bandas[i].caja.bottom() <= 297 - 12.7 + 0.01);
            if (i > 0)
                QVERIFY2(bandas[i].caja.top() >= bandas[i - 1].caja.bottom() - 0.01,
                         qPrintable(bandas[i].nombre));
        }
    }
}

void TstInformeParte::imagenes_data()
{
    QTest::addColumn<bool>("logos");
    QTest::newRow("sin imágenes") << false;
    QTest::newRow("con imágenes") << true;
}

void TstInformeParte::imagenes()
{
    QFETCH(bool, logos);
    const ModeloPaginas m = maquetar(TipoInformeParte::Parte, 1, logos);
    // Counts as visible only if the element exists and its visible flag is set.
    const auto visible = [&](QStringView nombre) {
        const ElementoPagina *e = buscar(m, nombre);
        return e && e->visible;
    };
    QCOMPARE(visible(u"imgLogo"), logos);
    QCOMPARE(visible(u"imgNombre"), logos);
    // With the pictures shown, the company name label is laid out empty.
    QCOMPARE(texto(m, u"lblNombreEmpresa"),
             logos ? QString() : u"Trevanox Servicios Informáticos"_s);
    // The address beside the logo, or from the left margin.
    const double izquierda = buscar(m, u"lblDireccion")->caja.left();
    // The expected left edge without logos is the 12.7 mm margin plus px(18). With logos the
    // address must start more than 40 mm further right, past the logo.
    const double margen = 12.7 + px(18);
    QVERIFY2(logos ? izquierda > margen + 40 : qAbs(izquierda - margen) < 0.5,
             qPrintable(QString::number(izquierda)));
    // Postal code, town and province share one line, separated by spaces.
    QCOMPARE(texto(m, u"lblPoblacion"), u"28801 Alcalá de Henares Madrid"_s);
}

void TstInformeParte::faltanClienteYArticulo()
{
    // Removes the customer of order 1 and the article of its first material line, leaving dangling
    // codes in the order's rows.
    ejecutar(u"DELETE FROM tercero WHERE codigo = 2"_s);
    ejecutar(u"DELETE FROM material WHERE codigo = 7"_s);
    const ModeloPaginas m = maquetar(TipoInformeParte::Albaran, 1);
    // The header still prints; only the customer is empty.
    QCOMPARE(texto(m, u"lblCliente"), QString());
    QCOMPARE(texto(m, u"lblFecha"), u"01/12/2026"_s);
    QCOMPARE(texto(m, u"lblLugar"), u"Taller"_s);
    QCOMPARE(texto(m, u"lblTotalHoras"), u"2,50"_s);
    // The material whose article is gone prints without a name.
    QStringList nombres;
    for (const ElementoPagina &e : m.paginas.front().elementos) {
        if (e.nombre == u"Material")
            nombres << e.texto;
    }
    // The material lines print in their row order: the first has an empty name, and the second
    // keeps its article's name.
    QCOMPARE(nombres, (QStringList {QString(), u"Toma"_s}));
}

void TstInformeParte::pdf_data()
{
    QTest::addColumn<TipoInformeParte>("tipo");
    QTest::addColumn<QStringList>("enOrden"); // on the first page, in reading order
    QTest::addColumn<QString>("ausente");
    // Each row also names one text that must not appear anywhere: the total amount on the work
    // order, the signature on the delivery note.
    QTest::newRow("parte") << TipoInformeParte::Parte << QStringList {u"PARTE DE TRABAJO"_s,
                                                                      u"FECHA:"_s,
                                                                      u"Nº:"_s,
                                                                      u"DESCRIPCIÓN DEL TRABAJO"_s,
                                                                      u"MATERIAL EMPLEADO"_s,
                                                                      u"CANTIDAD"_s,
                                                                      u"Total horas:"_s,
                                                                      u"Fdo.:"_s}
                           << u"Importe total"_s;
    QTest::newRow("albarán") << TipoInformeParte::Albaran
                             << QStringList {u"ALBARÁN"_s,
                                             u"FECHA:"_s,
                                             u"Nº:"_s,
                                             u"DESCRIPCIÓN DEL TRABAJO"_s,
                                             u"MATERIAL EMPLEADO"_s,
                                             u"IMPORTE"_s,
                                             u"Importe total"_s,
                                             u"2.469,00"_s}
                             << u"Fdo.:"_s;
}

// Printed to PDF and read back: the texts in reading order, the page numbers on every page.
void TstInformeParte::pdf()
{
    QFETCH(TipoInformeParte, tipo);
    QFETCH(QStringList, enOrden);
    QFETCH(QString, ausente);
    QUENVALIA_HERRAMIENTA(pdftotext, "pdftotext");
    // Sixty extra one-hour tasks make exactly two pages, so page numbers "1/2" and "2/2" can be
    // checked.
    ejecutar(u"INSERT INTO partetrabajodetalle (codigopartetrabajo, descripcion, horas) SELECT 1, "
             u"CONCAT('Tarea ', seq), 1 FROM seq_1_to_60"_s);
    const ModeloPaginas m = maquetar(tipo, 1, true);
    QCOMPARE(m.numeroPaginas(), 2);
    // The file name comes from claveInformeParte, so the two data rows write separate files.
    const QString fichero = carpeta_.filePath(claveInformeParte(tipo) + u".pdf"_s);
    QVERIFY(guardarPdf(m, fichero));
    QStringList paginas;
    QVERIFY(textoPdf(pdftotext, fichero, paginas));
    QCOMPARE(paginas.size(), 2);
    // The pages are joined so the ordered search can cross from page 1 to page 2.
    const QString todo = paginas.join(u'\n');
    qsizetype desde = 0;
    for (const QString &t : enOrden) {
        // Each search starts just after the previous match. For example, "Nº:" only counts if it
        // comes after the "FECHA:" already found.
        const qsizetype en = todo.indexOf(t, desde);
        QVERIFY2(en >= 0, qPrintable(t));
        desde = en + t.size();
    }
    QVERIFY2(!todo.contains(ausente), qPrintable(ausente));
    QVERIFY(paginas.at(0).contains(u"1/2"_s));
    QVERIFY(paginas.at(1).contains(u"2/2"_s));
}

QTEST_MAIN(TstInformeParte)
#include "tst_informeparte.moc"

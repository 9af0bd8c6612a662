/*
 * Tests the spreadsheet reader. leerCsv splits a text into a header and rows, each with the line
 * where it starts, and textoFicheroCsv decodes file bytes. leerHojaCalculo picks the CSV or xlsx
 * reader by extension, leerXlsx reads the first sheet of a workbook, and columnaReferencia turns a
 * cell reference into a column index. Workbooks come from the list exporter or are built entry by
 * entry with libzip, and every result is compared through resumen.
 */
#include "ExportacionLista.h"
#include "FuenteExportacion.h"
#include "LectorHojaCalculo.h"
#include "Windows1252.h"

#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

// Rows as "line: cell|cell|…", so a table row states a whole sheet in one text.
QStringList resumen(const HojaCalculo &hoja)
{
    // The header goes first with lineaCabecera, so the line where the header was found is checked
    // too.
    QStringList lineas {QString::number(hoja.lineaCabecera) + u": "_s + hoja.cabecera.join(u'|')};
    for (const FilaHoja &fila : hoja.filas)
        lineas.append(QString::number(fila.linea) + u": "_s + fila.celdas.join(u'|'));
    return lineas;
}

// A grid of texts and numbers for the list exporter.
class FuenteSimple : public FuenteExportacion
{
public:
    QStringList titulos;
    // Given per column, so a text column holding digits such as "001" and an integer column can be
    // told apart.
    QList<TipoDato> tipos;
    QList<QVariantList> filas;

    int columnasExportacion() const override { return int(titulos.size()); }
    QString tituloExportacion(int c) const override { return titulos[c]; }
    TipoDato tipoExportacion(int c) const override { return tipos[c]; }
    QString formatoExportacion(int) const override { return {}; }
    qsizetype filasExportacion() const override { return filas.size(); }
    bool esGrupoExportacion(qsizetype) const override { return false; }
    QString textoGrupoExportacion(qsizetype) const override { return {}; }
    int nivelGrupoExportacion(qsizetype) const override { return 0; }
    QString textoExportacion(qsizetype f, int c) const override { return filas[f][c].toString(); }
    QVariant valorExportacion(qsizetype f, int c) const override { return filas[f][c]; }
    QString textoSumarioExportacion(int) const override { return {}; }
    QVariant valorSumarioExportacion(int) const override { return {}; }
};

using EntradasZip = QList<std::pair<QString, QByteArray>>;

// Writes a zip archive of the given entries.
bool escribirZip(const QString &ruta, const EntradasZip &entradas)
{
    int codigoError = 0;
    // ZIP_TRUNCATE makes a fresh archive even when the file already exists.
    zip_t *zip = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE,
                          &codigoError);
    if (!zip)
        return false;
    for (const auto &[nombre, contenido] : entradas) {
        // The archive reads the buffers when it is closed; `entradas` outlives that.
        zip_source_t *fuente
                = zip_source_buffer(zip, contenido.constData(), zip_uint64_t(contenido.size()), 0);
        if (!fuente
            || zip_file_add(zip, nombre.toUtf8().constData(), fuente, ZIP_FL_ENC_UTF_8) < 0) {
            // zip_file_add leaves a refused source to the caller, hence the free; zip_discard
            // drops the archive without writing anything.
            zip_source_free(fuente);
            zip_discard(zip);
            return false;
        }
    }
    // The file is written at close, so success depends on it.
    return zip_close(zip) == 0;
}

// The first sheet listed, 'Datos', points to rId7, not rId1.
const QByteArray libroHoja2
        = "<?xml version='1.0' encoding='UTF-8'?>"
          "<workbook xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'"
          " xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'>"
          "<sheets><sheet name='Datos' sheetId='1' r:id='rId7'/><sheet name='Otra' sheetId='2' "
          "r:id='rId1'/></sheets>"
          "</workbook>";

// rId7 gives an absolute target while rId1 is relative to xl/. The expected rows in
// xlsxEscritoAMano come from sheet2.xml, so the reader follows the first sheet's relationship and
// resolves the absolute path.
const QByteArray relacionesHoja2
        = "<?xml version='1.0' encoding='UTF-8'?>"
          "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
          "<Relationship Id='rId1' Type='worksheet' Target='worksheets/sheet1.xml'/>"
          "<Relationship Id='rId7' Type='worksheet' Target='/xl/worksheets/sheet2.xml'/>"
          "</Relationships>";

} // namespace

// Reading of CSV texts and .xlsx workbooks into header and rows with their line numbers.
class TstLectorHojaCalculo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void csv_data();
    void csv();
    void csvComillasSinCerrar();
    void codificacion_data();
    void codificacion();
    void xlsxDelExportador();
    void xlsxEscritoAMano();
    void xlsxDanado_data();
    void xlsxDanado();
    void extensionDesconocida();
    void columnaReferencia_data();
    void columnaReferencia();
};

void TstLectorHojaCalculo::csv_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("esperado");

    QTest::newRow("punto y coma") << u"Nombre;CIF\nAna;B1\n"_s
                                  << QStringList {u"1: Nombre|CIF"_s, u"2: Ana|B1"_s};
    QTest::newRow("coma por la cabecera")
            << u"Nombre,Precio\n\"Tornillo\",\"1.234,56\"\n"_s
            << QStringList {u"1: Nombre|Precio"_s, u"2: Tornillo|1.234,56"_s};
    QTest::newRow("punto y coma gana aunque los datos lleven comas")
            << u"Nombre;Precio;Stock\nTuerca;1,5;2,25\n"_s
            << QStringList {u"1: Nombre|Precio|Stock"_s, u"2: Tuerca|1,5|2,25"_s};
    QTest::newRow("separador entre comillas en la cabecera")
            << u"\"a;b\",c,d\n1,2,3\n"_s << QStringList {u"1: a;b|c|d"_s, u"2: 1|2|3"_s};
    QTest::newRow("comillas dobladas y separador citado")
            << u"Nombre;Obs\n\"Pérez; \"\"el Rubio\"\"\";x\n"_s
            << QStringList {u"1: Nombre|Obs"_s, u"2: Pérez; \"el Rubio\"|x"_s};
    QTest::newRow("salto de línea entre comillas cuenta líneas")
            << u"A;B\r\n\"uno\r\ndos\ntres\";b\r\nc;d\r\n"_s
            << QStringList {u"1: A|B"_s, u"2: uno\r\ndos\ntres|b"_s, u"5: c|d"_s};
    QTest::newRow("líneas vacías y de separadores se saltan")
            << u"\n\nA;B\n\n;\n1;2"_s << QStringList {u"3: A|B"_s, u"6: 1|2"_s};
    QTest::newRow("campos vacíos y final con separador")
            << u"A;B;C\n;;\nx;;\n"_s << QStringList {u"1: A|B|C"_s, u"3: x||"_s};
    QTest::newRow("comillas dentro de un campo sin comillas")
            << u"A;B\n12\" pulgadas;x\n"_s << QStringList {u"1: A|B"_s, u"2: 12\" pulgadas|x"_s};
    QTest::newRow("fin de línea de Mac antiguo")
            << u"A;B\r1;2\r"_s << QStringList {u"1: A|B"_s, u"2: 1|2"_s};
    QTest::newRow("campo citado vacío")
            << u"A;B\n\"\";2\n"_s << QStringList {u"1: A|B"_s, u"2: |2"_s};
}

void TstLectorHojaCalculo::csv()
{
    QFETCH(QString, texto);
    QFETCH(QStringList, esperado);
    HojaCalculo hoja;
    QString error;
    QVERIFY2(leerCsv(texto, hoja, &error), qPrintable(error));
    QCOMPARE(resumen(hoja), esperado);
}

void TstLectorHojaCalculo::csvComillasSinCerrar()
{
    HojaCalculo hoja;
    QString error;
    QVERIFY(!leerCsv(u"A;B\n1;2\n\"abierta;3\n4;5\n"_s, hoja, &error));
    QCOMPARE(error, u"Las comillas abiertas en la línea 3 no se cierran."_s);
    QVERIFY(hoja.cabecera.isEmpty());
    QVERIFY(hoja.filas.empty());
}

void TstLectorHojaCalculo::codificacion_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("texto");

    const QString muestra = u"Nombre;Población\nMuñoz;Córdoba €\n"_s;
    QTest::newRow("utf-8") << muestra.toUtf8() << muestra;
    QTest::newRow("utf-8 con BOM") << QByteArray("\xEF\xBB\xBF" + muestra.toUtf8()) << muestra;
    QTest::newRow("windows-1252") << aWindows1252(muestra) << muestra;
    // A single accented byte makes the whole file Windows-1252, not just the bad line.
    QTest::newRow("utf-8 roto por una línea en windows-1252")
            << QByteArray(u"Nombre\nÑu\n"_s.toUtf8() + aWindows1252(u"Peña\n"))
            << u"Nombre\nÃ‘u\nPeña\n"_s;
}

// Decoding is checked alone, then through a file whose extension is upper case. Reading that file
// must give the same sheet as parsing the decoded text.
void TstLectorHojaCalculo::codificacion()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, texto);
    QCOMPARE(textoFicheroCsv(bytes), texto);

    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(u"datos.CSV"_s);
    QFile fichero(ruta);
    QVERIFY(fichero.open(QIODevice::WriteOnly));
    fichero.write(bytes);
    fichero.close();
    HojaCalculo hoja;
    HojaCalculo esperada;
    QString error;
    QVERIFY2(leerHojaCalculo(ruta, hoja, &error), qPrintable(error));
    QVERIFY(leerCsv(texto, esperada));
    QCOMPARE(resumen(hoja), resumen(esperada));
}

// Round trip through the xlsx exporter. Numbers come back as text with a decimal comma and no
// exponent (0,000125, 1000000000000000). Empty cells at the end of a row are dropped, while those
// before a value stay empty. The text "001" keeps its zeros, and line breaks, € and emoji survive.
void TstLectorHojaCalculo::xlsxDelExportador()
{
    FuenteSimple fuente;
    fuente.titulos = {u"Nombre"_s, u"Precio venta"_s, u"Stock"_s, u"Código barras"_s};
    fuente.tipos = {TipoDato::Texto, TipoDato::Real, TipoDato::Entero, TipoDato::Texto};
    fuente.filas = {
            {u"Tornillo «M6» €"_s, 1234.56, qint64(12), u"8412345678905"_s},
            {u"Arandela"_s, QVariant(), qint64(-3), QVariant()},
            {QVariant(), 0.000125, QVariant(), u"001"_s},
            {u"Línea\ncon salto 😀"_s, 1e15, qint64(0), u"x"_s},
    };
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(u"articulos.xlsx"_s);
    QString error;
    QVERIFY2(exportarXlsx(fuente, ruta, u"Artículos"_s, &error), qPrintable(error));

    HojaCalculo hoja;
    QVERIFY2(leerHojaCalculo(ruta, hoja, &error), qPrintable(error));
    QCOMPARE(resumen(hoja),
             (QStringList {u"1: Nombre|Precio venta|Stock|Código barras"_s,
                           u"2: Tornillo «M6» €|1234,56|12|8412345678905"_s, u"3: Arandela||-3"_s,
                           u"4: |0,000125||001"_s,
                           u"5: Línea\ncon salto 😀|1000000000000000|0|x"_s}));
}

void TstLectorHojaCalculo::xlsxEscritoAMano()
{
    // The first sheet of the workbook is sheet2.xml; cells are skipped, strings come shared
    // (with a rich-text run and a phonetic run that is not text), inline and as formula results.
    const QByteArray hoja2
            = "<?xml version='1.0' encoding='UTF-8'?>"
              "<worksheet "
              "xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'><sheetData>"
              "<row r='2'><c r='A2' t='s'><v>0</v></c><c r='C2' "
              "t='inlineStr'><is><t>Precio</t></is></c></row>"
              "<row r='3'><c r='A3' t='s'><v>1</v></c><c r='B3' "
              "t='str'><f>A3&amp;'!'</f><v>calc!</v></c><c r='C3'><v>1.5E-2</v></c></row>"
              "<row r='4'><c r='A4'/><c r='B4' t='s'><v>0</v></c></row>"
              "<row r='6'><c r='D6' t='b'><v>1</v></c></row>"
              "</sheetData></worksheet>";
    const QByteArray cadenas
            = "<?xml version='1.0' encoding='UTF-8'?>"
              "<sst xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main' count='2' "
              "uniqueCount='2'>"
              "<si><t>Nombre</t></si>"
              "<si><r><t>Peña </t></r><r><rPr><b/></rPr><t xml:space='preserve'>y cía</t></r><rPh "
              "sb='0' eb='1'><t>ペ</t></rPh></si>"
              "</sst>";
    // Holds the other sheet; its text must not appear in the result.
    const QByteArray hoja1 = "<worksheet><sheetData><row r='1'><c r='A1' t='inlineStr'><is><t>otra "
                             "hoja</t></is></c></row></sheetData></worksheet>";
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(u"mano.xlsx"_s);
    QVERIFY(escribirZip(ruta,
                        {{u"xl/workbook.xml"_s, libroHoja2},
                         {u"xl/_rels/workbook.xml.rels"_s, relacionesHoja2},
                         {u"xl/worksheets/sheet1.xml"_s, hoja1},
                         {u"xl/worksheets/sheet2.xml"_s, hoja2},
                         {u"xl/sharedStrings.xml"_s, cadenas}}));
    HojaCalculo hoja;
    QString error;
    QVERIFY2(leerXlsx(ruta, hoja, &error), qPrintable(error));
    QCOMPARE(resumen(hoja),
             (QStringList {u"2: Nombre||Precio"_s, u"3: Peña y cía|calc!|0,015"_s, u"4: |Nombre"_s,
                           u"6: |||1"_s}));
}

// "%1" in the expected message stands for the path of the workbook. Each case fails the read: a
// workbook without sheet files, a shared-string index with no shared strings, and a sheet cut
// mid-element. The last one fails with the XML parser's own message.
void TstLectorHojaCalculo::xlsxDanado_data()
{
    QTest::addColumn<EntradasZip>("entradas");
    QTest::addColumn<QString>("error");

    QTest::newRow("sin hoja") << EntradasZip {{u"xl/workbook.xml"_s, libroHoja2}}
                              << u"El libro «%1» no tiene ninguna hoja."_s;
    QTest::newRow("texto compartido que no existe")
            << QList<std::pair<QString,
                               QByteArray>> {{u"xl/worksheets/sheet1.xml"_s,
                                              "<worksheet><sheetData><row r='1'><c r='B1' "
                                              "t='s'><v>3</v></c></row></sheetData></worksheet>"}}
            << u"La celda B1 nombra un texto que el libro no tiene."_s;
    QTest::newRow("hoja cortada")
            << QList<std::pair<QString, QByteArray>> {{u"xl/worksheets/sheet1.xml"_s,
                                                       "<worksheet><sheetData><row r='1'><c "
                                                       "r='A1'><v>1</v></c>"}}
            << u"La hoja del libro «%1» está dañada: Premature end of document."_s;
}

// A failed read leaves no rows behind.
void TstLectorHojaCalculo::xlsxDanado()
{
    QFETCH(EntradasZip, entradas);
    QFETCH(QString, error);
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(u"roto.xlsx"_s);
    QVERIFY(escribirZip(ruta, entradas));
    HojaCalculo hoja;
    QString obtenido;
    QVERIFY(!leerHojaCalculo(ruta, hoja, &obtenido));
    QCOMPARE(obtenido, error.contains(u"%1"_s) ? error.arg(ruta) : error);
    QVERIFY(hoja.filas.empty());
}

// The extension alone decides, so datos.ods is refused without being created. A .xlsx name that
// holds no zip archive fails when the workbook is opened.
void TstLectorHojaCalculo::extensionDesconocida()
{
    QTemporaryDir carpeta;
    HojaCalculo hoja;
    QString error;
    QVERIFY(!leerHojaCalculo(carpeta.filePath(u"datos.ods"_s), hoja, &error));
    QCOMPARE(error, u"Solo se pueden importar ficheros .csv o .xlsx."_s);
    // A CSV that is no zip archive, named .xlsx.
    const QString ruta = carpeta.filePath(u"falso.xlsx"_s);
    QFile fichero(ruta);
    QVERIFY(fichero.open(QIODevice::WriteOnly));
    fichero.write("A;B\n1;2\n");
    fichero.close();
    QVERIFY(!leerHojaCalculo(ruta, hoja, &error));
    QCOMPARE(error,
             u"No se puede abrir el libro «%1»: no existe o no es un fichero .xlsx."_s.arg(ruta));
}

// Letters are read in base 26 with A = 1, then 1 is subtracted. For example, AB is 1 × 26 + 2 − 1
// = 27, and XFD is 24 × 676 + 6 × 26 + 4 − 1 = 16383. Lowercase letters count, and a reference
// with no letters gives -1.
void TstLectorHojaCalculo::columnaReferencia_data()
{
    QTest::addColumn<QString>("referencia");
    QTest::addColumn<int>("columna");
    QTest::newRow("A1") << u"A1"_s << 0;
    QTest::newRow("Z7") << u"Z7"_s << 25;
    QTest::newRow("AA1") << u"AA1"_s << 26;
    QTest::newRow("AB12") << u"AB12"_s << 27;
    QTest::newRow("XFD1") << u"XFD1"_s << 16383;
    QTest::newRow("minúsculas") << u"b3"_s << 1;
    QTest::newRow("sin letras") << u"12"_s << -1;
    QTest::newRow("vacía") << QString() << -1;
}

void TstLectorHojaCalculo::columnaReferencia()
{
    QFETCH(QString, referencia);
    QFETCH(int, columna);
    QCOMPARE(::columnaReferencia(referencia), columna);
}

QTEST_MAIN(TstLectorHojaCalculo)
#include "tst_lectorhojacalculo.moc"

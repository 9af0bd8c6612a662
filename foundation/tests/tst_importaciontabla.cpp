/*
 * Tests the import of spreadsheets into the third party and article tables. A file is read into a
 * HojaCalculo by leerHojaCalculo or leerCsv. validarImportacion then maps its headers to columns
 * and either refuses the whole file with a message or splits its rows into accepted ones and
 * rejections that carry the line and every reason. importarFilas writes the accepted rows under a
 * user code and reports progress to an optional callback. Every test runs on the shared database
 * bd_, which is created once and emptied before each test, so no test sees rows that another left
 * behind.
 */
#include "BaseDatosPrueba.h"
#include "CodigoEan.h"
#include "ExportacionLista.h"
#include "FuenteExportacion.h"
#include "ImportacionTabla.h"
#include "Windows1252.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Values for the article columns a file may leave out. The keys are column names, not headers.
// Without these values an article file lacking 'Cód. marca' is refused as a whole, as
// ficheroInaceptable shows.
const QHash<QString, QVariant> defectoArticulos {{u"codigotercero"_s, qint64(1)},
                                                 {u"codigomarca"_s, qint64(1)},
                                                 {u"codigofamilia"_s, qint64(1)},
                                                 {u"codigomodelo"_s, qint64(1)}};

// Turns each rejection into "line: reason / reason", so one comparison checks the lines, their
// order and every message.
QStringList resumen(const ValidacionImportacion &v)
{
    QStringList lineas;
    for (const RechazoImportacion &r : v.rechazadas)
        lineas.append(QString::number(r.linea) + u": "_s + r.motivos.join(u" / "_s));
    return lineas;
}

// A grid of texts for the list exporter.
class FuenteTextos : public FuenteExportacion
{
public:
    QStringList titulos;
    QList<QVariantList> filas;

    int columnasExportacion() const override { return int(titulos.size()); }
    QString tituloExportacion(int c) const override { return titulos[c]; }
    // Judges a column by its first row: a text value makes it Texto and anything else makes it
    // Real. So "Precio hora" and "Saldo" are exported as numbers and the telephone as text; with
    // no rows every column is text.
    TipoDato tipoExportacion(int c) const override
    {
        return filas.isEmpty() || filas[0][c].typeId() == QMetaType::QString ? TipoDato::Texto
                                                                             : TipoDato::Real;
    }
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

} // namespace

// Import of third parties and articles: headers mapped to columns, every row checked against
// the file and the stored rows before anything is written, the accepted rows stored at once.
class TstImportacionTabla : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cabeceras_data();
    void cabeceras();
    void milArticulosYDiezMalos();
    void filaDeTercero_data();
    void filaDeTercero();
    void ficheroInaceptable_data();
    void ficheroInaceptable();
    void terceroDesdeXlsxDelExportador();
    void importacionDetenidaNoDejaNada();

private:
    // Shared by every test. The emptied state still holds one third party, as the filter codigo >
    // 1 and the count of 1 in importacionDetenidaNoDejaNada show.
    BaseDatosPrueba bd_;
};

void TstImportacionTabla::initTestCase()
{
    QUENVALIA_CREAR_BD(bd_);
}

// Emptying before each test keeps counts such as COUNT(*), and the duplicate checks, free of rows
// left by earlier tests.
void TstImportacionTabla::init()
{
    QVERIFY(bd_.vaciar());
}

// Each row gives the destination as an int, a header, and the column it must map to (empty when it
// maps to none). Matching ignores case, accents, dots and repeated or edge blanks, and "%" becomes
// "porcentaje". The key column and the audit column fechaa are never offered, even when named
// exactly.
void TstImportacionTabla::cabeceras_data()
{
    QTest::addColumn<int>("destino");
    QTest::addColumn<QString>("cabecera");
    QTest::addColumn<QString>("columna");

    const int t = int(DestinoImportacion::Terceros);
    const int a = int(DestinoImportacion::Articulos);
    QTest::newRow("rótulo con punto y acento") << a << u"Cód. tercero"_s << u"codigotercero"_s;
    QTest::newRow("nombre de columna en mayúsculas") << a << u"CODIGOBARRAS"_s << u"codigobarras"_s;
    QTest::newRow("rótulo sin acento y con espacios")
            << a << u" codigo  barras "_s << u"codigobarras"_s;
    QTest::newRow("porcentaje") << a << u"% IVA"_s << u"porcentajeiva"_s;
    QTest::newRow("población") << t << u"POBLACIÓN"_s << u"poblacion"_s;
    QTest::newRow("nombre 2 por su rótulo") << t << u"Nombre - 2"_s << u"nombre2"_s;
    QTest::newRow("la clave no se importa") << t << u"Código"_s << QString();
    QTest::newRow("auditoría no se importa") << t << u"fechaa"_s << QString();
    QTest::newRow("desconocida") << t << u"Saldo"_s << QString();
    QTest::newRow("solo signos") << t << u"%."_s << QString();
}

void TstImportacionTabla::cabeceras()
{
    QFETCH(int, destino);
    QFETCH(QString, cabecera);
    QFETCH(QString, columna);
    // A null result means the header maps to no column; it is compared as an empty name.
    const esquema::Columna *c
            = columnaDeCabecera(tablaImportacion(DestinoImportacion(destino)), cabecera);
    QCOMPARE(c ? QString::fromUtf8(c->nombre) : QString(), columna);
}

void TstImportacionTabla::milArticulosYDiezMalos()
{
    Conexion &con = bd_.conexion();
    // A stored article with a barcode gives the checks against stored rows something to hit, so
    // the rows "Guardado" and "EAN guardado" must be rejected. Family 7 must exist for the odd
    // good rows that name it.
    VERIFICAR_BD(con.ejecutar(u"INSERT INTO material (nombre, codigotercero, codigomarca, "
                              "codigofamilia, codigomodelo, codigobarras) VALUES "
                              "('Guardado', 1, 1, 1, 1, '8412345678905')"_s),
                 con);
    VERIFICAR_BD(con.ejecutar(u"INSERT INTO familia (codigo, nombre) VALUES (7, 'Tornillería')"_s),
                 con);
    // 1,000 good rows (line n+1 holds article n), then the bad ones, in Windows-1252 with
    // quoted separators and line breaks.
    QString csv
            = u"Nombre;Precio venta;Código barras;Cód. familia;Referencia;Stock;Observación\r\n"_s;
    for (int n = 1; n <= 1000; ++n) {
        csv += u"\"Artículo %1; ñ\";1.234,%2;%3;%4;R-%1;%5;\"línea 1\r\nlínea \"\"2\"\"\"\r\n"_s
                       .arg(n)
                       .arg(n % 100, 2, 10, QChar(u'0'))
                       .arg(n % 3 == 0 ? completarEan(u"841000%1"_s.arg(n, 6, 10, QChar(u'0')))
                                       : QString())
                       .arg(n % 2 ? u"7"_s : QString())
                       .arg(n % 5 ? QString() : u"2,5"_s);
    }
    // Every article takes two lines: the bad rows start on line 2002.
    csv += u"Malo EAN;1;8412345678906;;;;\r\n"_s
           u"\"Artículo 5; Ñ \";1;;;;;\r\n"_s // same name as line 10 (case and blanks ignored)
           u"Precio roto;12,3,4;;;;;\r\n"_s
           u";3;;;;;\r\n"_s
           u"Familia inexistente;1;;99;;;\r\n"_s
           u"Guardado;1;;;;;\r\n"_s
            + u"EAN repetido;1;"_s + completarEan(u"841000000030")
            + u";;;;\r\n"_s
              u"EAN guardado;1;8412345678905;;;;\r\n"_s
              u"EAN corto;1;84123;;;;\r\n"_s
              u"Dos fallos;1,;;1,5;;x;\r\n"_s;
    // Written as a file so that leerHojaCalculo chooses the CSV reader by extension and has to
    // decode Windows-1252 itself.
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(u"articulos.csv"_s);
    QFile fichero(ruta);
    QVERIFY(fichero.open(QIODevice::WriteOnly));
    fichero.write(aWindows1252(csv));
    fichero.close();

    HojaCalculo hoja;
    QString error;
    QVERIFY2(leerHojaCalculo(ruta, hoja, &error), qPrintable(error));
    ValidacionImportacion v;
    QVERIFY2(validarImportacion(con, DestinoImportacion::Articulos, hoja, defectoArticulos, v,
                                &error),
             qPrintable(error));
    // "Artículo 5; Ñ" differs from "Artículo 5; ñ" only in case: a repetition.
    QCOMPARE(
            resumen(v),
            (QStringList {
                    u"2002: El código de barras «8412345678906» no es un EAN-13 ni un EAN-8 válido."_s,
                    u"2003: Repite el nombre, proveedor, marca y modelo de la línea 10."_s,
                    u"2004: El campo 'Precio venta' no admite «12,3,4»: no es un número."_s,
                    u"2005: El campo Nombre debe tener un valor."_s,
                    u"2006: El campo 'Cód. familia' nombra el código 99, que no existe."_s,
                    u"2007: Ya existe un artículo con este nombre, proveedor, marca y modelo."_s,
                    u"2008: Repite el código de barras de la línea 60."_s,
                    u"2009: Ya existe un artículo con este código de barras."_s,
                    u"2010: El código de barras «84123» no es un EAN-13 ni un EAN-8 válido."_s,
                    u"2011: El campo 'Precio venta' no admite «1,»: no es un número. / El campo "
                    u"'Stock' "
                    "no admite «x»: no es un número. / El campo 'Cód. familia' no admite «1,5»: "
                    "no es un número entero."_s}));
    // Only the ten bad rows are rejected, and every header found a column.
    QCOMPARE(v.aceptadas.size(), size_t(1000));
    QVERIFY(v.cabecerasSinUso.isEmpty());

    QElapsedTimer reloj;
    reloj.start();
    qsizetype importadas = 0;
    ErrorBD errorBD;
    // User code 3 is stored in codusuarioa of every imported row, as the query below checks; no
    // progress callback is given.
    QVERIFY2(importarFilas(con, v, 3, {}, &importadas, &errorBD), qPrintable(errorBD.texto));
    qInfo("1000 filas importadas en %lld ms", qlonglong(reloj.elapsed()));
    QCOMPARE(importadas, qsizetype(1000));

    TablaResultado r;
    // 'Guardado' is left out so the figures count only imported rows: 200 multiples of 5 with
    // stock 2,5, 500 odd rows with family 7, and 333 multiples of 3 with a barcode.
    VERIFICAR_BD(con.consultar(u"SELECT COUNT(*), COUNT(DISTINCT nombre), SUM(stock), "
                               "SUM(codigofamilia = 7), COUNT(codigobarras), SUM(codusuarioa = 3), "
                               "SUM(precioventa) FROM material WHERE nombre <> 'Guardado'"_s,
                               r),
                 con);
    QCOMPARE(r.columna(0).comoReal(0), 1000.0);
    QCOMPARE(r.columna(1).comoReal(0), 1000.0);
    QCOMPARE(r.columna(2).comoReal(0), 200 * 2.5);
    QCOMPARE(r.columna(3).comoReal(0), 500.0);
    QCOMPARE(r.columna(4).comoReal(0), 333.0);
    QCOMPARE(r.columna(5).comoReal(0), 1000.0);
    // 1,234.00 to 1,234.99, ten times each hundredth.
    QCOMPARE(qRound64(r.columna(6).comoReal(0) * 100), qint64(1000 * 123400 + 10 * 4950));
    // Article 999 is odd and a multiple of 3, so it must carry family 7, a barcode and price
    // 1234,99. It also takes the brand from defectoArticulos, and its observation keeps the line
    // break with the doubled quotes undone.
    VERIFICAR_BD(con.consultar(u"SELECT nombre, precioventa, codigobarras, observacion, "
                               "codigofamilia, codigomarca, referencia FROM material "
                               "WHERE nombre = :n"_s,
                               {{u"n"_s, u"Artículo 999; ñ"_s}}, r),
                 con);
    QCOMPARE(r.filas(), qsizetype(1));
    QCOMPARE(r.texto(0, u"nombre"), u"Artículo 999; ñ"_s);
    QCOMPARE(r.real(0, u"precioventa"), 1234.99);
    QCOMPARE(r.texto(0, u"codigobarras"), completarEan(u"841000000999"));
    QCOMPARE(r.texto(0, u"observacion"), u"línea 1\r\nlínea \"2\""_s);
    QCOMPARE(r.entero(0, u"codigofamilia"), qint64(7));
    QCOMPARE(r.entero(0, u"codigomarca"), qint64(1));
    QCOMPARE(r.texto(0, u"referencia"), u"R-999"_s);
}

// Each row is one data line under the header Nombre;CIF;Tipo;C.P.;Riesgo máximo, with the expected
// rejection or empty if the row must import. The stored Ana with empty CIF and type Cliente is
// repeated by "ANA;;Cliente", since case is ignored and an empty CIF matches, while
// "Ana;;Proveedor" differs by type. Lengths count characters, so 100 'ñ' fit in a 100-character
// field. "1.500,5" reads as 1500.5 with the dot as thousands separator, yet "1.50" is refused.
void TstImportacionTabla::filaDeTercero_data()
{
    QTest::addColumn<QString>("fila");
    QTest::addColumn<QString>("rechazo");

    QTest::newRow("correcta") << u"Pérez;B123;cliente;28001;1.500,5"_s << QString();
    QTest::newRow("mismo nombre con otro tipo") << u"Ana;;Proveedor;;"_s << QString();
    QTest::newRow("repite uno guardado, sin CIF")
            << u"ANA;;Cliente;;"_s << u"Ya existe un tercero con este nombre, cif y tipo."_s;
    QTest::newRow("tipo desconocido")
            << u"Luis;;Socio;;"_s << u"El tipo «Socio» no es Cliente, Proveedor ni Otro."_s;
    QTest::newRow("código postal con decimales")
            << u"Luis;;;28001,5;"_s
            << u"El campo 'C.P.' no admite «28001,5»: no es un número entero."_s;
    QTest::newRow("CIF demasiado largo") << u"Luis;1234567890123456;;;"_s
                                         << u"El campo 'CIF' admite como mucho 15 caracteres."_s;
    QTest::newRow("nombre de 100 letras con eñes") << QString(100, u'ñ') + u";;;;"_s << QString();
    QTest::newRow("nombre de 101 letras") << QString(101, u'a')
                    + u";;;;"_s << u"El campo 'Nombre' admite como mucho 100 caracteres."_s;
    QTest::newRow("nombre de blancos")
            << u"   ;B1;;;"_s << u"El campo Nombre debe tener un valor."_s;
    QTest::newRow("riesgo con puntos mal puestos")
            << u"Luis;;;;1.50"_s
            << u"El campo 'Riesgo máximo' no admite «1.50»: no es un número."_s;
}

void TstImportacionTabla::filaDeTercero()
{
    QFETCH(QString, fila);
    QFETCH(QString, rechazo);
    Conexion &con = bd_.conexion();
    // Inserted in each data row because init empties the database before every row.
    VERIFICAR_BD(
            con.ejecutar(
                    u"INSERT INTO tercero (nombre, cif, tipo) VALUES ('Ana', '', 'Cliente')"_s),
            con);
    HojaCalculo hoja;
    QVERIFY(leerCsv(QString(u"Nombre;CIF;Tipo;C.P.;Riesgo máximo\n"_s + fila), hoja));
    ValidacionImportacion v;
    QString error;
    QVERIFY2(validarImportacion(con, DestinoImportacion::Terceros, hoja, {}, v, &error),
             qPrintable(error));
    QCOMPARE(resumen(v), rechazo.isEmpty() ? QStringList() : QStringList {u"2: "_s + rechazo});
    // A rejected row is not imported, so there is nothing to read back.
    if (!rechazo.isEmpty())
        return;
    ErrorBD errorBD;
    // User code 0 leaves codusuarioa null, as checked below.
    QVERIFY2(importarFilas(con, v, 0, {}, nullptr, &errorBD), qPrintable(errorBD.texto));
    TablaResultado r;
    VERIFICAR_BD(con.consultar(u"SELECT nombre, cif, tipo, cp, riesgomaximo, fechaalta, "
                               "codusuarioa FROM tercero ORDER BY codigo DESC LIMIT 1"_s,
                               r),
                 con);
    QCOMPARE(r.texto(0, u"nombre"), hoja.filas[0].celdas[0]);
    // The CIF column is stored non-null even when the file cell is empty, and fechaalta is filled
    // by the import.
    QVERIFY(!r.columna(r.indice(u"cif")).esNulo(0));
    QVERIFY(!r.columna(r.indice(u"fechaalta")).esNulo(0));
    QVERIFY(r.columna(r.indice(u"codusuarioa")).esNulo(0));
    // Only the complete row has values to check; its lowercase "cliente" is stored as "Cliente".
    if (qstrcmp(QTest::currentDataTag(), "correcta") == 0) {
        QCOMPARE(r.texto(0, u"tipo"), u"Cliente"_s);
        QCOMPARE(r.entero(0, u"cp"), qint64(28001));
        QCOMPARE(r.real(0, u"riesgomaximo"), 1500.5);
    }
}

// Whole-file faults make validarImportacion return false, give the message and leave both lists
// empty. A required column needs a header or a default value, and two headers that map to one
// field are refused, naming both.
void TstImportacionTabla::ficheroInaceptable_data()
{
    QTest::addColumn<int>("destino");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("error");

    const int t = int(DestinoImportacion::Terceros);
    QTest::newRow("vacío") << t << QString() << u"El fichero no tiene ninguna fila."_s;
    QTest::newRow("sin la columna requerida")
            << t << u"CIF;Tipo\nB1;Otro\n"_s
            << u"El fichero no tiene la columna 'Nombre', que debe tener un valor."_s;
    QTest::newRow("dos cabeceras para un campo")
            << t << u"Nombre;Población;POBLACION\nA;B;C\n"_s
            << u"Las columnas «Población» y «POBLACION» del fichero son las dos el campo "
               "'Población'."_s;
    QTest::newRow("artículo sin familia ni valor por defecto")
            << int(DestinoImportacion::Articulos) << u"Nombre;Cód. tercero\nA;1\n"_s
            << u"El fichero no tiene la columna 'Cód. marca', que debe tener un valor."_s;
}

void TstImportacionTabla::ficheroInaceptable()
{
    QFETCH(int, destino);
    QFETCH(QString, csv);
    QFETCH(QString, error);
    HojaCalculo hoja;
    QVERIFY(leerCsv(csv, hoja));
    ValidacionImportacion v;
    QString obtenido;
    QVERIFY(!validarImportacion(bd_.conexion(), DestinoImportacion(destino), hoja, {}, v,
                                &obtenido));
    QCOMPARE(obtenido, error);
    QVERIFY(v.aceptadas.empty() && v.rechazadas.empty());
}

void TstImportacionTabla::terceroDesdeXlsxDelExportador()
{
    FuenteTextos fuente;
    fuente.titulos = {u"Nombre"_s, u"Tipo"_s, u"Precio hora"_s, u"Saldo"_s, u"Teléfono"_s};
    fuente.filas = {{u"Muñoz € 😀"_s, u"Proveedor"_s, 35.25, 1.0, u"600 000 000"_s},
                    {u"Muñoz € 😀"_s, u"Proveedor"_s, 1.0, 2.0, u""_s},
                    {u"Sin precio"_s, u"Otro"_s, 1234567.5, 3.0, u"912"_s}};
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(u"terceros.xlsx"_s);
    QString error;
    QVERIFY2(exportarXlsx(fuente, ruta, u"Terceros"_s, &error), qPrintable(error));
    HojaCalculo hoja;
    QVERIFY2(leerHojaCalculo(ruta, hoja, &error), qPrintable(error));
    ValidacionImportacion v;
    QVERIFY2(validarImportacion(bd_.conexion(), DestinoImportacion::Terceros, hoja, {}, v, &error),
             qPrintable(error));
    QCOMPARE(v.cabecerasSinUso, QStringList {u"Saldo"_s});
    QCOMPARE(resumen(v), QStringList {u"3: Repite el nombre, CIF y tipo de la línea 2."_s});
    QVERIFY(importarFilas(bd_.conexion(), v, 0));
    TablaResultado r;
    // codigo > 1 leaves out the third party present before the import.
    VERIFICAR_BD(bd_.conexion().consultar(u"SELECT nombre, preciohora, telefono FROM tercero "
                                          "WHERE codigo > 1 ORDER BY codigo"_s,
                                          r),
                 bd_.conexion());
    QCOMPARE(r.filas(), qsizetype(2));
    QCOMPARE(r.texto(0, u"nombre"), u"Muñoz € 😀"_s);
    QCOMPARE(r.real(0, u"preciohora"), 35.25);
    QCOMPARE(r.texto(0, u"telefono"), u"600 000 000"_s);
    QCOMPARE(r.real(1, u"preciohora"), 1234567.5);
}

// With 250 rows the callback is called after 100 and after 200 rows. It answers true at 100 and
// false at 200, which stops the import. Nothing of a stopped import stays: the count is 0, no
// database error is reported, and the table holds only the row it had before.
void TstImportacionTabla::importacionDetenidaNoDejaNada()
{
    QString csv = u"Nombre\n"_s;
    for (int n = 0; n < 250; ++n)
        csv += u"Tercero %1\n"_s.arg(n);
    HojaCalculo hoja;
    QVERIFY(leerCsv(csv, hoja));
    ValidacionImportacion v;
    QVERIFY(validarImportacion(bd_.conexion(), DestinoImportacion::Terceros, hoja, {}, v));
    QList<qsizetype> avisos;
    // Starts at -1 so that the comparison with 0 proves importarFilas set it.
    qsizetype importadas = -1;
    ErrorBD error;
    QVERIFY(!importarFilas(
            bd_.conexion(), v, 0,
            [&](qsizetype hechas, qsizetype total) {
                avisos.append(hechas);
                return total == 250 && hechas < 200;
            },
            &importadas, &error));
    QCOMPARE(avisos, (QList<qsizetype> {100, 200}));
    QCOMPARE(importadas, qsizetype(0));
    QVERIFY(!error.hay());
    TablaResultado r;
    VERIFICAR_BD(bd_.conexion().consultar(u"SELECT COUNT(*) FROM tercero"_s, r), bd_.conexion());
    QCOMPARE(r.columna(0).comoReal(0), 1.0);
}

QTEST_MAIN(TstImportacionTabla)
#include "tst_importaciontabla.moc"

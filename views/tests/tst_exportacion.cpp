/*
 * Drives the list exporters (tab-separated text, clipboard, xlsx, HTML and XML) over fixed
 * in-memory grids and checks, byte by byte or by reading the result back, what they write and
 * which messages they show. A FuenteFija built by fuente() serves columns, group rows, data rows
 * and an optional footer through the FuenteExportacion interface. Tests either call a free export
 * function directly or go through an ExportadorLista action chosen by accion(). init() replaces
 * the static file-chooser hook with a lambda that logs each request and answers rutaElegida_, and
 * cleanup() puts the real dialog back and fails if a queued prompt answer was never used.
 * Workbooks are read back by unzipping their XML parts; HTML and XML output is parsed with
 * QXmlStreamReader.
 */
#include "Configuracion.h"
#include "ExportacionLista.h"
#include "Formatos.h"
#include "FuenteExportacion.h"
#include "MensajesGrabados.h"
#include "ModeloLista.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QXmlStreamReader>

#include <algorithm>
#include <clocale>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// One column of the fixed grid; its type picks, in mostrar(), how a value becomes the displayed
// text.
struct ColumnaFija
{
    QString titulo;
    TipoDato tipo;
    // Used only for Entero and Real columns, where it is handed to formatearNumero unchanged.
    QString formato;
};

// A row is a group row exactly when nivel >= 0. Data rows must hold one value per column, because
// the accessors index valores by column with no bounds check.
struct FilaFija
{
    QVariantList valores; // data row
    QString grupo; // group row when nivel >= 0
    // -1 marks a data row; 0 is an outer group and 1 a group nested inside it.
    int nivel = -1;
};

// A grid as the exporters see it, with the texts shown the way the list windows show them.
class FuenteFija : public FuenteExportacion
{
public:
    // The position in this list is the column index c that every accessor takes.
    QList<ColumnaFija> columnas;
    QList<FilaFija> filas;
    // When not empty it needs one entry per column; a null entry leaves that footer cell blank.
    QVariantList sumario; // empty: no footer

    // The cast is needed because the interface returns int while the list size is qsizetype.
    int columnasExportacion() const override { return static_cast<int>(columnas.size()); }
    QString tituloExportacion(int c) const override { return columnas[c].titulo; }
    TipoDato tipoExportacion(int c) const override { return columnas[c].tipo; }
    QString formatoExportacion(int c) const override { return columnas[c].formato; }
    qsizetype filasExportacion() const override { return filas.size(); }
    bool esGrupoExportacion(qsizetype f) const override { return filas[f].nivel >= 0; }
    QString textoGrupoExportacion(qsizetype f) const override { return filas[f].grupo; }
    int nivelGrupoExportacion(qsizetype f) const override { return filas[f].nivel; }
    // The text goes through mostrar(), so exporters get exactly what the list windows display,
    // while valorExportacion() hands over the raw QVariant for formats that keep typed values.
    QString textoExportacion(qsizetype f, int c) const override
    {
        return mostrar(filas[f].valores[c], columnas[c]);
    }
    QVariant valorExportacion(qsizetype f, int c) const override { return filas[f].valores[c]; }
    // An empty sumario means there is no footer. Both footer accessors then give a null result for
    // every column.
    QString textoSumarioExportacion(int c) const override
    {
        return sumario.isEmpty() ? QString() : mostrar(sumario[c], columnas[c]);
    }
    QVariant valorSumarioExportacion(int c) const override
    {
        return sumario.isEmpty() ? QVariant() : sumario[c];
    }

private:
    // Gives the displayed text of one value. A null value becomes empty text whatever the column
    // type, which is why a NULL date shows up as "##" between enclosing characters in the text
    // export. Numbers use the column format: with formatoImporte, 1234.5 is shown as "1.234,50 €".
    static QString mostrar(const QVariant &valor, const ColumnaFija &columna)
    {
        if (valor.isNull())
            return {};
        switch (columna.tipo) {
        case TipoDato::Entero:
        case TipoDato::Real:
            return formatearNumero(valor.toDouble(), columna.formato);
        case TipoDato::Fecha:
            return formatearFecha(valor.toDate());
        case TipoDato::FechaHora:
            return formatearFechaHora(valor.toDateTime());
        case TipoDato::Hora:
            return formatearHora(valor.toTime());
        case TipoDato::Texto:
        case TipoDato::Binario:
            // Text and binary columns leave the switch and fall back to QVariant::toString below.
            break;
        }
        return valor.toString();
    }
};

// Builds a data row; nivel keeps its default of -1.
FilaFija fila(const QVariantList &valores)
{
    FilaFija f;
    f.valores = valores;
    return f;
}

// Builds a group row with no values; the exporters only ask it for its caption and level.
FilaFija grupo(const QString &texto, int nivel)
{
    FilaFija f;
    f.grupo = texto;
    f.nivel = nivel;
    return f;
}

// Two sections, for positive and then negative numbers. The leading comma asks for thousands
// grouping, so -20 is displayed as "-20,00 €".
const QString formatoImporte = u",0.00 €;-,0.00 €"_s;

// marcas: the brand list; vacia: the same without rows; facturas: grouped by customer (and by
// series inside the second one) with a NULL date, money and a footer total; tiempos: a moment
// and a time; muchas: 600 brands; nombres: captions that are no XML names and a control
// character in a value.
FuenteFija fuente(const QString &nombre)
{
    FuenteFija f;
    // These three grids share the same two columns and differ only in their rows, so vacia still
    // has a header but no rows.
    if (nombre == u"marcas" || nombre == u"vacia" || nombre == u"muchas") {
        f.columnas = {{u"Código"_s, TipoDato::Entero, {}}, {u"Nombre"_s, TipoDato::Texto, {}}};
        if (nombre == u"marcas")
            f.filas = {fila({1, u"Sony"_s}), fila({2, u"Philips"_s})};
        if (nombre == u"muchas") {
            // 600 rows are enough for progress to be reported several times before the end, which
            // progresoCancelado needs.
            for (int i = 1; i <= 600; ++i)
                f.filas.append(fila({i, QString(u"Marca "_s + QString::number(i))}));
        }
    } else if (nombre == u"facturas") {
        f.columnas = {{u"Número"_s, TipoDato::Entero, {}},
                      {u"Fecha"_s, TipoDato::Fecha, {}},
                      {u"Cliente"_s, TipoDato::Texto, {}},
                      {u"Total"_s, TipoDato::Real, formatoImporte}};
        // Mixes level-0 and level-1 group rows with data rows. The second invoice has a null date,
        // and the captions contain &, <, > and double quotes so each exporter's escaping gets
        // exercised.
        f.filas = {
                grupo(u"Cliente: Pérez (2)"_s, 0),
                fila({101, QDate(2026, 3, 15), u"Pérez"_s, 1234.5}),
                fila({102, QVariant(), u"Pérez"_s, -20.0}),
                grupo(u"Cliente: Ruiz & Hijos <S.L.> (1)"_s, 0),
                grupo(u"Serie: \"A\""_s, 1),
                fila({103, QDate(2026, 3, 16), u"Ruiz & Hijos <S.L.>"_s, 0.0}),
        };
        // Only the Total column has a footer value: 1234.5 - 20 + 0 = 1214.5.
        f.sumario = {QVariant(), QVariant(), QVariant(), 1214.5};
    } else if (nombre == u"tiempos") {
        f.columnas = {{u"Alta"_s, TipoDato::FechaHora, {}},
                      {u"Hora"_s, TipoDato::Hora, {}},
                      {u"Porcentaje"_s, TipoDato::Real, u"0.0 %"_s}};
        // The moment falls at 10:30, which is 10.5/24 = 0.4375 of a day, and the time is noon
        // (0.5). The percentage format has a literal "%", so 21.0 is shown without being scaled.
        f.filas = {fila({QDateTime(QDate(2026, 3, 15), QTime(10, 30)), QTime(12, 0), 21.0})};
    } else if (nombre == u"nombres") {
        // These captions are not usable as XML names as they are: one starts with a digit and
        // contains º and a space, two are the same, and one is empty.
        f.columnas = {{u"Código"_s, TipoDato::Entero, {}},
                      {u"1º plazo"_s, TipoDato::Texto, {}},
                      {u"Nombre"_s, TipoDato::Texto, {}},
                      {u"Nombre"_s, TipoDato::Texto, {}},
                      {QString(), TipoDato::Texto, {}}};
        // U+0001 is not allowed in XML 1.0 text; the XML test expects it to be dropped, leaving
        // "ab".
        const QString conControl = u"a"_s + QChar(1) + u"b"_s;
        f.filas = {fila({7, conControl, u"x"_s, u"y"_s, u"z"_s})};
    }
    return f;
}

using Accion = bool (ExportadorLista::*)();

// Maps a data-row name to an action. Any other name, "portapapeles" included, gives the clipboard
// action.
Accion accion(const QString &nombre)
{
    if (nombre == u"excel")
        return &ExportadorLista::actEnviarExcel;
    if (nombre == u"html")
        return &ExportadorLista::actEnviarHTML;
    if (nombre == u"xml")
        return &ExportadorLista::actEnviarTodosXML;
    if (nombre == u"texto")
        return &ExportadorLista::actEnviarTodosTexto;
    return &ExportadorLista::actEnviarPortaPapeles;
}

// An empty result means either an empty file or one that could not be opened. Callers that expect
// emptiness cannot tell these apart.
QByteArray leer(const QString &ruta)
{
    QFile fichero(ruta);
    return fichero.open(QIODevice::ReadOnly) ? fichero.readAll() : QByteArray();
}

// WriteOnly truncates an existing file. The call succeeds only when every byte was written.
bool escribir(const QString &ruta, const QByteArray &datos)
{
    QFile fichero(ruta);
    return fichero.open(QIODevice::WriteOnly) && fichero.write(datos) == datos.size();
}

// Runs the external unzip tool with -p, which writes the member to standard output. A timeout
// after 30 seconds, an abnormal exit or a non-zero exit code all give an empty array, and callers
// read that as "member absent".
QByteArray descomprimir(const QString &zip, const QString &miembro)
{
    QProcess unzip;
    unzip.start(u"unzip"_s, {u"-p"_s, zip, miembro});
    if (!unzip.waitForFinished(30000) || unzip.exitStatus() != QProcess::NormalExit
        || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

// One cell of a workbook read back, with what its style says.
struct CeldaLeida
{
    bool texto = false; // a string, shared or written in the cell; a number otherwise
    QString valor; // the string, or the number as written
    QString formato; // number format code; "" for General
    // Taken from the bold flag of the font that the cell's style refers to.
    bool negrita = false;
    // The indent level from the style's alignment; 0 when none is set.
    int sangria = 0;
};

struct LibroLeido
{
    QString hoja; // the first sheet's name
    // True when the sheet's pane is frozen with ySplit 1, so the header row stays in view.
    bool primeraFilaFija = false;
    QMap<QString, CeldaLeida> celdas; // by reference, "A1"
};

// Reads sheet1 of an .xlsx through unzip and the shared strings and styles it refers to; a
// string may also stand in its cell ("inlineStr").
std::optional<LibroLeido> leerLibro(const QString &ruta)
{
    // The shared strings part may be missing, because inline strings need none. Only the sheet,
    // the styles and the workbook are required.
    const QByteArray hojaXml = descomprimir(ruta, u"xl/worksheets/sheet1.xml"_s);
    const QByteArray cadenasXml = descomprimir(ruta, u"xl/sharedStrings.xml"_s);
    const QByteArray estilosXml = descomprimir(ruta, u"xl/styles.xml"_s);
    const QByteArray libroXml = descomprimir(ruta, u"xl/workbook.xml"_s);
    if (hojaXml.isEmpty() || estilosXml.isEmpty() || libroXml.isEmpty())
        return std::nullopt;

    // Each <si> opens a new entry and each <t> inside it is appended, so a string split into
    // several runs reads as one. The position in cadenas is the index that t="s" cells hold.
    QStringList cadenas;
    QXmlStreamReader r(cadenasXml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"si")
            cadenas.append(QString());
        else if (r.isStartElement() && r.name() == u"t" && !cadenas.isEmpty())
            cadenas.last() += r.readElementText();
    }

    // Custom number formats by id. Built-in ids have no numFmt entry here, which is why cells
    // using them are reported as "interno <id>".
    QMap<int, QString> formatos;
    // One entry per <font>, in order, so the position is the fontId. A <b> marks the most recent
    // font bold.
    QList<bool> fuentesNegritas;
    // One entry of cellXfs. Its position is the s attribute of the cells that use it.
    struct Estilo
    {
        int formato = 0;
        int fuente = 0;
        int sangria = 0;
    };
    QList<Estilo> estilos;
    // xf elements also appear under cellStyleXfs. Only those inside cellXfs are what cells refer
    // to, so this flag frames them.
    bool enCellXfs = false;
    // clear() drops the previous document and its error state, so the same reader can parse the
    // next part.
    r.clear();
    r.addData(estilosXml);
    while (!r.atEnd()) {
        r.readNext();
        // Checked before the start-element filter below, since the end of cellXfs is not a start
        // element.
        if (r.isEndElement() && r.name() == u"cellXfs")
            enCellXfs = false;
        if (!r.isStartElement())
            continue;
        const auto a = r.attributes();
        if (r.name() == u"numFmt")
            formatos[a.value("numFmtId"_L1).toInt()] = a.value("formatCode"_L1).toString();
        else if (r.name() == u"font")
            fuentesNegritas.append(false);
        else if (r.name() == u"b" && !fuentesNegritas.isEmpty())
            fuentesNegritas.last() = true;
        else if (r.name() == u"cellXfs")
            enCellXfs = true;
        else if (enCellXfs && r.name() == u"xf")
            estilos.append(
                    Estilo {a.value("numFmtId"_L1).toInt(), a.value("fontId"_L1).toInt(), 0});
        else if (enCellXfs && r.name() == u"alignment" && !estilos.isEmpty())
            estilos.last().sangria = a.value("indent"_L1).toInt();
    }

    LibroLeido libro;
    r.clear();
    r.addData(libroXml);
    // Stops at the first <sheet>, the first sheet in workbook order.
    while (!r.atEnd() && libro.hoja.isEmpty()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"sheet")
            libro.hoja = r.attributes().value("name"_L1).toString();
    }

    r.clear();
    r.addData(hojaXml);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const auto a = r.attributes();
        if (r.name() == u"pane") {
            libro.primeraFilaFija
                    = a.value("ySplit"_L1) == u"1" && a.value("state"_L1) == u"frozen";
        } else if (r.name() == u"c") {
            // A missing s attribute turns into 0 and so into style 0. An index past the list gives
            // a default Estilo with every field 0.
            CeldaLeida celda;
            const QString referencia = a.value("r"_L1).toString();
            const bool compartida = a.value("t"_L1) == u"s";
            celda.texto = compartida || a.value("t"_L1) == u"inlineStr";
            const Estilo estilo = estilos.value(a.value("s"_L1).toInt());
            // Id 0 is General and reads as an empty string. A custom id gives its code. Any other
            // id is built in and reads "interno <id>", so it can never equal an expected custom
            // code.
            celda.formato = estilo.formato == 0 ? QString()
                    : formatos.contains(estilo.formato)
                    ? formatos[estilo.formato]
                    : u"interno "_s + QString::number(estilo.formato);
            // An unknown font index reads as not bold.
            celda.negrita = fuentesNegritas.value(estilo.fuente);
            celda.sangria = estilo.sangria;
            // Walks the children of <c> up to its end tag. <v> holds either the number or a
            // shared-string index, and <is> holds inline text that may be split over several <t>.
            // Anything else, a formula for instance, is skipped so the reader stays in step.
            while (r.readNextStartElement()) {
                if (r.name() == u"v") {
                    celda.valor = r.readElementText();
                } else if (r.name() == u"is") {
                    while (r.readNextStartElement()) {
                        if (r.name() == u"t")
                            celda.valor += r.readElementText();
                        else
                            r.skipCurrentElement();
                    }
                } else {
                    r.skipCurrentElement();
                }
            }
            // For shared strings the <v> text is an index; it is replaced by that string, or by an
            // empty one if the index is out of range.
            if (compartida)
                celda.valor = cadenas.value(celda.valor.toInt());
            // Only cells that are present in the XML get into the map, which lets tests check that
            // a cell was not written.
            libro.celdas.insert(referencia, celda);
        }
    }
    // Only errors in the sheet are seen here, because each clear() reset the error state left by
    // the earlier parts.
    if (r.hasError())
        return std::nullopt;
    return libro;
}

// The element names and texts of an XML document, one line per element under the root.
QStringList leerXml(const QByteArray &datos, QString *raiz)
{
    QStringList lineas;
    QXmlStreamReader r(datos);
    // Without a root element the result is empty and *raiz is left untouched.
    if (!r.readNextStartElement())
        return {};
    *raiz = r.name() + u' ' + r.attributes().value("ExportVersion"_L1);
    while (r.readNextStartElement()) {
        QString linea = r.name().toString();
        if (r.name() == u"GROUP") {
            const QString nivel = r.attributes().value("level"_L1).toString();
            linea += u' ' + nivel + u' ' + r.readElementText();
        } else {
            while (r.readNextStartElement()) {
                const QString nombre = r.name().toString();
                linea += u' ' + nombre + u'=' + r.readElementText();
            }
        }
        lineas.append(linea);
    }
    if (r.hasError())
        return {u"error: "_s + r.errorString()};
    return lineas;
}

} // namespace

// QtTest runs each private slot as a test, with init() before it and cleanup() after it. Each
// *_data slot supplies the rows for the test of the same name.
class TestExportacion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void texto_data();
    void texto();
    void portapapeles_data();
    void portapapeles();
    void separador_data();
    void separador();
    void silencioso_data();
    void silencioso();
    void vacioComprobado_data();
    void vacioComprobado();
    void listaVacia_data();
    void listaVacia();
    void carpetaExportados();
    void peticionDialogo_data();
    void peticionDialogo();
    void dialogoGuardar();
    void falloEscritura_data();
    void falloEscritura();
    void progresoCancelado_data();
    void progresoCancelado();
    void xlsxCeldas_data();
    void xlsxCeldas();
    void xlsxHoja_data();
    void xlsxHoja();
    void xlsxFilasSinGuardarEnMemoria();
    void xlsxComoLaRejilla_data();
    void xlsxComoLaRejilla();
    void formatoExcel_data();
    void formatoExcel();
    void html();
    void xml();
    void nombresXml_data();
    void nombresXml();

private:
    // A path inside this test's temporary directory, which is new for every test function.
    QString ruta(const QString &nombre) const { return dir_->filePath(nombre); }
    QStringList textos(Mensajes::Tipo tipo) const { return mensajes_->textos(tipo); }

    std::unique_ptr<MensajesGrabados> mensajes_;
    std::unique_ptr<QTemporaryDir> dir_;
    // Each request handed to the file-chooser hook, in order; tests check how many there were and
    // what they held.
    QList<PeticionFichero> peticiones_;
    QString rutaElegida_; // what the save dialog answers; "" cancels
};

// Message texts that the recorded messages must match exactly.
const QString exportadoBien = u"Los datos han sido exportados correctamente."_s;
const QString sinDatos = u"No hay datos para exportar."_s;
const QString unCaracter = u"Sólo debe seleccionar un carácter. Se anulará el proceso."_s;
const QString cajaSeparador
        = u"Separador para campos...\nIntroduzca un carácter que será el separador de campos:"_s;

// Runs once before all tests; a missing locale fails the whole run, since the number-formatting
// expectations depend on it.
void TestExportacion::initTestCase()
{
    // As in the program, the C library speaks Spanish: its printf writes "0,3".
    QVERIFY2(std::setlocale(LC_ALL, "es_ES.UTF-8"),
             "Falta la configuración regional es_ES.UTF-8 (la genera "
             "scripts/instalar-dependencias.sh)");
}

// A fresh message recorder and a fresh temporary directory for each test, so no files or records
// carry over between rows. By default the file chooser answers "salida" in that directory.
void TestExportacion::init()
{
    mensajes_ = std::make_unique<MensajesGrabados>();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    peticiones_.clear();
    rutaElegida_ = ruta(u"salida"_s);
    // The hook is static and outlives this call, so the lambda captures this; cleanup() must put
    // the real dialog back before the object goes away.
    ExportadorLista::elegirFichero = [this](const PeticionFichero &peticion) {
        peticiones_.append(peticion);
        return rutaElegida_;
    };
}

// Fails the test if an answer prepared with responderTexto or cancelarTexto was never consumed,
// which catches an action that skipped its prompt. Resetting dir_ deletes the temporary files.
void TestExportacion::cleanup()
{
    ExportadorLista::elegirFichero = &ExportadorLista::dialogoGuardar;
    QCOMPARE(mensajes_->respuestasPendientes(), 0);
    mensajes_.reset();
    dir_.reset();
}

// The text file has the header, a blank line, and then the rows joined by tabs with CRLF endings.
// Each data field is enclosed in the character, while group captions appear bare. An empty
// character means nothing is enclosed. "ñ" checks that a multi-byte UTF-8 character encloses
// correctly.
void TestExportacion::texto_data()
{
    QTest::addColumn<QString>("datos");
    QTest::addColumn<QString>("caracter");
    QTest::addColumn<QByteArray>("esperado");

    QTest::newRow("marcas con #") << u"marcas"_s << u"#"_s
                                  << QByteArray("Código\tNombre\r\n\r\n#1#\t#Sony#\r\n"
                                                "#2#\t#Philips#\r\n");
    QTest::newRow("sin caracter") << u"marcas"_s << QString()
                                  << QByteArray("Código\tNombre\r\n\r\n1\tSony\r\n2\tPhilips\r\n");
    QTest::newRow("no ASCII") << u"marcas"_s << u"ñ"_s
                              << QByteArray("Código\tNombre\r\n\r\nñ1ñ\tñSonyñ\r\n"
                                            "ñ2ñ\tñPhilipsñ\r\n");
    QTest::newRow("grupos y NULL")
            << u"facturas"_s << u"#"_s
            << QByteArray("Número\tFecha\tCliente\tTotal\r\n\r\n"
                          "Cliente: Pérez (2)\r\n"
                          "#101#\t#15/03/2026#\t#Pérez#\t#1.234,50 €#\r\n"
                          "#102#\t##\t#Pérez#\t#-20,00 €#\r\n"
                          "Cliente: Ruiz & Hijos <S.L.> (1)\r\n"
                          "Serie: \"A\"\r\n"
                          "#103#\t#16/03/2026#\t#Ruiz & Hijos <S.L.>#\t#0,00 €#\r\n");
    QTest::newRow("sin filas") << u"vacia"_s << u"#"_s << QByteArray("Código\tNombre\r\n\r\n");
}

void TestExportacion::texto()
{
    QFETCH(QString, datos);
    QFETCH(QString, caracter);
    QFETCH(QByteArray, esperado);

    // A longer earlier file must not leave its tail behind.
    const QString destino = ruta(u"marcas.txt"_s);
    // 4096 'x' bytes are more than any expected output, so a writer that did not truncate would
    // leave x's behind and the comparison would fail.
    QVERIFY(escribir(destino, QByteArray(4096, 'x')));
    QString error;
    // The free function is called directly, so there is no dialog and no prompt.
    QVERIFY(exportarTexto(fuente(datos), destino, caracter, &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(leer(destino), esperado);
}

void TestExportacion::portapapeles_data()
{
    QTest::addColumn<QString>("datos");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("marcas") << u"marcas"_s << u"Código\tNombre\r\n1\tSony\r\n2\tPhilips\r\n"_s;
    QTest::newRow("grupos") << u"facturas"_s
                            << u"Número\tFecha\tCliente\tTotal\r\n"
                               "Cliente: Pérez (2)\r\n"
                               "101\t15/03/2026\tPérez\t1.234,50 €\r\n"
                               "102\t\tPérez\t-20,00 €\r\n"
                               "Cliente: Ruiz & Hijos <S.L.> (1)\r\n"
                               "Serie: \"A\"\r\n"
                               "103\t16/03/2026\tRuiz & Hijos <S.L.>\t0,00 €\r\n"_s;
    QTest::newRow("sin filas") << u"vacia"_s << u"Código\tNombre\r\n"_s;
}

// The clipboard gets neither the blank line after the header nor any enclosing character. It is
// set to "antes" first so that an export that did nothing is detected. Exactly one message, the
// success note, must be recorded.
void TestExportacion::portapapeles()
{
    QFETCH(QString, datos);
    QFETCH(QString, esperado);

    FuenteFija f = fuente(datos);
    QGuiApplication::clipboard()->setText(u"antes"_s);
    // As these tests use the options, the second flag enables the empty-list check
    // (vacioComprobado) and the third the silent mode (silencioso).
    ExportadorLista exportador(nullptr, f, {u"Marcas"_s, false, false});
    QVERIFY(exportador.actEnviarPortaPapeles());
    QCOMPARE(QGuiApplication::clipboard()->text(), esperado);
    QCOMPARE(textos(Mensajes::Tipo::Informacion), QStringList {exportadoBien});
    QCOMPARE(mensajes_->registros().size(), 1);
}

// A cancelled prompt falls back to "#" and gives the same bytes as an accepted "#". An empty
// answer means no enclosing. An emoji outside the BMP is two UTF-16 units but counts as one
// character. "##", "ab" and two blanks are rejected; an empty esperado marks those rows.
void TestExportacion::separador_data()
{
    QTest::addColumn<bool>("cancela");
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<QByteArray>("esperado"); // empty: nothing written

    const QByteArray conAlmohadilla("Código\tNombre\r\n\r\n#1#\t#Sony#\r\n#2#\t#Philips#\r\n");
    QTest::newRow("# aceptado") << false << u"#"_s << conAlmohadilla;
    QTest::newRow("comilla") << false << u"\""_s
                             << QByteArray("Código\tNombre\r\n\r\n\"1\"\t\"Sony\"\r\n"
                                           "\"2\"\t\"Philips\"\r\n");
    QTest::newRow("vacío: sin encerrar")
            << false << QString() << QByteArray("Código\tNombre\r\n\r\n1\tSony\r\n2\tPhilips\r\n");
    QTest::newRow("un carácter fuera del BMP")
            << false << u"😀"_s
            << QByteArray("Código\tNombre\r\n\r\n😀1😀\t😀Sony😀\r\n😀2😀\t😀Philips😀\r\n");
    QTest::newRow("caja cancelada: #") << true << QString() << conAlmohadilla;
    QTest::newRow("##") << false << u"##"_s << QByteArray();
    QTest::newRow("dos distintos") << false << u"ab"_s << QByteArray();
    QTest::newRow("dos blancos") << false << u"  "_s << QByteArray();
}

void TestExportacion::separador()
{
    QFETCH(bool, cancela);
    QFETCH(QString, respuesta);
    QFETCH(QByteArray, esperado);

    FuenteFija f = fuente(u"marcas"_s);
    ExportadorLista exportador(nullptr, f, {u"Marcas"_s, false, false});
    // The answer is queued before the action runs, because the prompt is answered from the
    // recorder rather than by a user.
    if (cancela)
        mensajes_->cancelarTexto();
    else
        mensajes_->responderTexto(respuesta);

    // The action reports success exactly when the row expects output.
    QCOMPARE(exportador.actEnviarTodosTexto(), !esperado.isEmpty());
    // The file request is made in every row, rejected answers included, yet a rejected answer
    // leaves nothing at that path.
    QCOMPARE(peticiones_.size(), 1);
    QCOMPARE(textos(Mensajes::Tipo::PedirTexto), QStringList {cajaSeparador});
    if (esperado.isEmpty()) {
        QCOMPARE(textos(Mensajes::Tipo::Aviso), QStringList {unCaracter});
        QVERIFY(textos(Mensajes::Tipo::Informacion).isEmpty());
        QVERIFY(!QFile::exists(rutaElegida_));
    } else {
        QVERIFY(textos(Mensajes::Tipo::Aviso).isEmpty());
        QCOMPARE(textos(Mensajes::Tipo::Informacion), QStringList {exportadoBien});
        QCOMPARE(leer(rutaElegida_), esperado);
    }
}

// One row per action; vacioComprobado and listaVacia reuse it.
void TestExportacion::silencioso_data()
{
    QTest::addColumn<QString>("nombre");
    for (const char *a : {"excel", "html", "xml", "texto", "portapapeles"})
        QTest::newRow(a) << QString::fromLatin1(a);
}

// The counter list: nothing is asked and nothing is shown; the text export encloses in "|".
void TestExportacion::silencioso()
{
    QFETCH(QString, nombre);

    FuenteFija f = fuente(u"marcas"_s);
    // The third flag set turns on silent mode for the "Contadores" list.
    ExportadorLista exportador(nullptr, f, {u"Contadores"_s, false, true});
    // Calls the chosen member function on this exporter through the pointer returned by accion().
    QVERIFY((exportador.*accion(nombre))());
    // Silent mode records no messages at all, not even the success note.
    QVERIFY(mensajes_->registros().isEmpty());
    if (nombre == u"portapapeles") {
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 u"Código\tNombre\r\n1\tSony\r\n2\tPhilips\r\n"_s);
        return;
    }
    QCOMPARE(peticiones_.size(), 1);
    const QByteArray escrito = leer(rutaElegida_);
    QVERIFY(!escrito.isEmpty());
    // Only the text export is compared byte by byte; the other files only have to be non-empty.
    if (nombre == u"texto")
        QCOMPARE(escrito, QByteArray("Código\tNombre\r\n\r\n|1|\t|Sony|\r\n|2|\t|Philips|\r\n"));
}

void TestExportacion::vacioComprobado_data()
{
    silencioso_data();
}

// With the empty check on and no rows, every action fails before asking for a file, records only
// the "no data" warning, and leaves the clipboard as it was.
void TestExportacion::vacioComprobado()
{
    QFETCH(QString, nombre);

    FuenteFija f = fuente(u"vacia"_s);
    QGuiApplication::clipboard()->setText(u"antes"_s);
    ExportadorLista exportador(nullptr, f, {u"Facturas a clientes"_s, true, false});
    QVERIFY(!(exportador.*accion(nombre))());
    QCOMPARE(mensajes_->registros(),
             (QList<MensajesGrabados::Registro> {{Mensajes::Tipo::Aviso, sinDatos}}));
    QVERIFY(peticiones_.isEmpty());
    QVERIFY(!QFile::exists(rutaElegida_));
    QCOMPARE(QGuiApplication::clipboard()->text(), u"antes"_s);
}

void TestExportacion::listaVacia_data()
{
    silencioso_data();
}

// Without the empty-check a grid without rows exports like any other.
void TestExportacion::listaVacia()
{
    QFETCH(QString, nombre);

    FuenteFija f = fuente(u"vacia"_s);
    ExportadorLista exportador(nullptr, f, {u"Marcas"_s, false, false});
    // Only the text action prompts for an enclosing character, so only it gets a queued answer.
    if (nombre == u"texto")
        mensajes_->responderTexto(u"#"_s);
    QVERIFY((exportador.*accion(nombre))());
    QCOMPARE(textos(Mensajes::Tipo::Informacion), QStringList {exportadoBien});
    QVERIFY(textos(Mensajes::Tipo::Aviso).isEmpty());
    // The clipboard action writes no file, so no file is checked for it.
    if (nombre == u"texto")
        QCOMPARE(leer(rutaElegida_), QByteArray("Código\tNombre\r\n\r\n"));
    else if (nombre != u"portapapeles")
        QVERIFY(!leer(rutaElegida_).isEmpty());
}

// Deletes the "Exportados" folder under carpetaPrograma() first. Cancelling the file request
// (empty rutaElegida_) must still leave the folder created and named in the request, with no
// message.
void TestExportacion::carpetaExportados()
{
    const QString carpeta = QDir(carpetaPrograma()).filePath(u"Exportados"_s);
    QVERIFY(QDir(carpeta).removeRecursively());
    QVERIFY(!QFileInfo::exists(carpeta));

    FuenteFija f = fuente(u"marcas"_s);
    ExportadorLista exportador(nullptr, f, {u"Marcas"_s, false, false});
    rutaElegida_.clear();
    QVERIFY(!exportador.actEnviarExcel());
    QVERIFY(QFileInfo(carpeta).isDir());
    QCOMPARE(peticiones_.size(), 1);
    QCOMPARE(peticiones_[0].carpeta, carpeta);
    QVERIFY(mensajes_->registros().isEmpty());

    // An existing folder is used as it is.
    QVERIFY(escribir(QDir(carpeta).filePath(u"anterior.txt"_s), "x"));
    // The leading :: reaches the free function, since this slot has the same name and would hide
    // it.
    QCOMPARE(::carpetaExportados(), carpeta);
    QVERIFY(QFile::exists(QDir(carpeta).filePath(u"anterior.txt"_s)));
}

// The title follows "Exportar <list title> a <format>", and each filter list ends with "all
// files". The clipboard has no dialog, so it has no row here.
void TestExportacion::peticionDialogo_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QString>("extension");

    QTest::newRow("excel") << u"excel"_s << u"Exportar Marcas a Excel"_s
                           << u"Ficheros Excel (*.xlsx);;Todos los ficheros (*.*)"_s << u"xlsx"_s;
    QTest::newRow("html") << u"html"_s << u"Exportar Marcas a HTML"_s
                          << u"Ficheros HTML (*.html);;Ficheros HTML (*.htm);;"
                             "Todos los ficheros (*.*)"_s
                          << u"html"_s;
    QTest::newRow("xml") << u"xml"_s << u"Exportar Marcas a XML"_s
                         << u"Ficheros XML (*.xml);;Todos los ficheros (*.*)"_s << u"xml"_s;
    QTest::newRow("texto") << u"texto"_s << u"Exportar Marcas a texto sin formato"_s
                           << u"Ficheros de texto (*.txt);;Ficheros Word (*.doc);;"
                              "Todos los ficheros (*.*)"_s
                           << u"txt"_s;
}

// What the save dialog is asked for; cancelling it stops the export before anything else.
void TestExportacion::peticionDialogo()
{
    QFETCH(QString, nombre);
    QFETCH(QString, titulo);
    QFETCH(QString, filtro);
    QFETCH(QString, extension);

    // The parent window passed to the exporter must reach the request as padre.
    QWidget ventana;
    FuenteFija f = fuente(u"marcas"_s);
    ExportadorLista exportador(&ventana, f, {u"Marcas"_s, false, false});
    // An empty answer cancels, so each action must return false right after the single request.
    rutaElegida_.clear();
    QVERIFY(!(exportador.*accion(nombre))());
    QCOMPARE(peticiones_.size(), 1);
    const PeticionFichero &p = peticiones_[0];
    QCOMPARE(p.titulo, titulo);
    QCOMPARE(p.filtro, filtro);
    QCOMPARE(p.extension, extension);
    QCOMPARE(p.nombre, u"Marcas"_s);
    QCOMPARE(p.carpeta, QDir(carpetaPrograma()).filePath(u"Exportados"_s));
    QCOMPARE(p.padre, &ventana);
    QVERIFY(mensajes_->registros().isEmpty());
}

// The save dialog proper, answered while it runs: its settings, and a name typed without
// extension coming back with the default one.
void TestExportacion::dialogoGuardar()
{
    PeticionFichero peticion;
    peticion.titulo = u"Exportar Marcas a Excel"_s;
    peticion.filtro = u"Ficheros Excel (*.xlsx);;Todos los ficheros (*.*)"_s;
    peticion.extension = u"xlsx"_s;
    peticion.carpeta = dir_->path();
    peticion.nombre = u"Marcas"_s;

    QString titulo;
    QString sufijo;
    QString propuesto;
    QStringList filtros;
    QString carpeta;
    bool guardar = false;
    bool soloLectura = true;
    bool preguntaSobrescribir = false;
    // Each default is the opposite of the expected value, so a poll that never saw the dialog
    // fails every check.
    bool redimensionable = false;
    // As the user would: typed into the name box. selectFile() leaves the box alone while it
    // has the focus, which it gets at a moment of its own.
    const auto escribirNombre = [](QFileDialog &dialogo) {
        if (auto *nombre = dialogo.findChild<QLineEdit *>(u"fileNameEdit"_s))
            nombre->setText(u"otro"_s);
        else
            dialogo.selectFile(u"otro"_s);
    };
    // False until the first tick that finds the dialog. That tick records the settings and types
    // the name; later ticks only wait for the name to stick.
    bool visto = false;
    // dialogoGuardar runs the dialog modally and blocks, so a timer firing every 10 ms inside the
    // dialog's event loop is the only way to act on it.
    QTimer sondeo;
    sondeo.setInterval(10);
    connect(&sondeo, &QTimer::timeout, this, [&] {
        // Until the dialog is shown there is no modal widget, and those ticks do nothing.
        auto *dialogo = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialogo)
            return;
        if (visto) {
            // The dialog reads its folder in the background and may rewrite the name when it
            // is done: accept once the name chosen is the one it shows.
            if (QFileInfo(dialogo->selectedFiles().value(0)).completeBaseName() != u"otro"_s) {
                escribirNombre(*dialogo);
                return;
            }
            sondeo.stop();
            // QFileDialog's accept() override is protected. Calling it through a QDialog pointer
            // compiles and still reaches the override by virtual dispatch.
            static_cast<QDialog *>(dialogo)->accept();
            return;
        }
        visto = true;
        titulo = dialogo->windowTitle();
        sufijo = dialogo->defaultSuffix();
        propuesto = dialogo->selectedFiles().value(0);
        filtros = dialogo->nameFilters();
        carpeta = dialogo->directory().absolutePath();
        guardar = dialogo->acceptMode() == QFileDialog::AcceptSave;
        soloLectura = dialogo->testOption(QFileDialog::ReadOnly);
        preguntaSobrescribir = !dialogo->testOption(QFileDialog::DontConfirmOverwrite);
        redimensionable = dialogo->isSizeGripEnabled();
        // With the "all files" filter, the typed name has no extension from the filter; the
        // expected "otro.xlsx" shows the default suffix is still added.
        dialogo->selectNameFilter(u"Todos los ficheros (*.*)"_s);
        escribirNombre(*dialogo);
    });
    sondeo.start();
    // Blocks until the polling lambda accepts the dialog.
    const QString elegido = ExportadorLista::dialogoGuardar(peticion);
    sondeo.stop();

    QCOMPARE(titulo, peticion.titulo);
    QCOMPARE(sufijo, u"xlsx"_s);
    // The proposed file is the request's folder plus its name plus its extension.
    QCOMPARE(propuesto, QDir(dir_->path()).filePath(u"Marcas.xlsx"_s));
    QCOMPARE(filtros, (QStringList {u"Ficheros Excel (*.xlsx)"_s, u"Todos los ficheros (*.*)"_s}));
    QCOMPARE(carpeta, QDir(dir_->path()).absolutePath());
    QVERIFY(guardar);
    QVERIFY(!soloLectura);
    QVERIFY(preguntaSobrescribir);
    QVERIFY(redimensionable);
    QCOMPARE(elegido, QDir(dir_->path()).filePath(u"otro.xlsx"_s));
}

// The clipboard writes no file and cannot fail this way, so it is left out.
void TestExportacion::falloEscritura_data()
{
    QTest::addColumn<QString>("nombre");
    for (const char *a : {"excel", "html", "xml", "texto"})
        QTest::newRow(a) << QString::fromLatin1(a);
}

// A path under a plain file cannot be created, whoever runs the test.
void TestExportacion::falloEscritura()
{
    QFETCH(QString, nombre);

    // "fichero" is a plain file, so no path under it can be created.
    QVERIFY(escribir(ruta(u"fichero"_s), "x"));
    rutaElegida_ = ruta(u"fichero/Marcas.dat"_s);
    FuenteFija f = fuente(u"marcas"_s);
    ExportadorLista exportador(nullptr, f, {u"Marcas"_s, false, false});
    if (nombre == u"texto")
        mensajes_->responderTexto(u"#"_s);
    QVERIFY(!(exportador.*accion(nombre))());

    const QStringList errores = textos(Mensajes::Tipo::Error);
    QCOMPARE(errores.size(), 1);
    const QString inicio
            = u"No se han podido exportar los datos a \""_s + rutaElegida_ + u"\":\n"_s;
    QVERIFY2(errores[0].startsWith(inicio), qPrintable(errores[0]));
    // More than three characters must follow the prefix, so an empty or nearly empty reason fails.
    QVERIFY2(errores[0].size() > inicio.size() + 3, qPrintable(errores[0]));
    QVERIFY(textos(Mensajes::Tipo::Informacion).isEmpty());
    // The plain file must be untouched.
    QCOMPARE(leer(ruta(u"fichero"_s)), QByteArray("x"));
}

// Four formats times three cancel points give twelve rows. Cancelling at 600 means refusing only
// the call that reports all rows done.
void TestExportacion::progresoCancelado_data()
{
    QTest::addColumn<QString>("formato");
    QTest::addColumn<qsizetype>("cancelaEn"); // the first call with at least these rows done

    for (const char *formato : {"texto", "xlsx", "html", "xml"}) {
        for (qsizetype en : {0, 300, 600})
            QTest::addRow("%s en %d", formato, int(en)) << QString::fromLatin1(formato) << en;
    }
}

// Cancelling at any point leaves the earlier file as it was and reports no error.
void TestExportacion::progresoCancelado()
{
    QFETCH(QString, formato);
    QFETCH(qsizetype, cancelaEn);

    const FuenteFija f = fuente(u"muchas"_s);
    const QString destino = ruta(u"anterior"_s);
    QVERIFY(escribir(destino, "anterior"));
    QList<qsizetype> llamadas;
    // Returning true lets the export go on. A report with any other total cancels it and is not
    // logged, so the checks on llamadas catch it.
    const ProgresoExportacion progreso = [&](qsizetype hechas, qsizetype total) {
        if (total != 600)
            return false;
        llamadas.append(hechas);
        // With cancelaEn 0 the first call, with 0 rows done, already cancels. With 300, the export
        // goes on while fewer than 300 rows are done.
        return hechas < cancelaEn;
    };
    // Preset to non-empty so the check below shows the exporter cleared it on cancel.
    QString error = u"sin tocar"_s;
    bool escrito = true;
    if (formato == u"texto")
        escrito = exportarTexto(f, destino, u"#"_s, &error, progreso);
    else if (formato == u"xlsx")
        escrito = exportarXlsx(f, destino, u"Marcas"_s, &error, progreso);
    else if (formato == u"html")
        escrito = exportarHtml(f, destino, u"Marcas"_s, &error, progreso);
    else
        escrito = exportarXml(f, destino, &error, progreso);

    QVERIFY(!escrito);
    QVERIFY(error.isEmpty());
    QCOMPARE(leer(destino), QByteArray("anterior"));
    QVERIFY(!llamadas.isEmpty());
    QCOMPARE(llamadas.first(), 0);
    // The last call reported at least cancelaEn rows done, and the calls never go backwards.
    QVERIFY(llamadas.last() >= cancelaEn);
    QVERIFY(std::is_sorted(llamadas.begin(), llamadas.end()));
    // Every few rows, not just at both ends.
    if (cancelaEn == 600)
        QVERIFY(llamadas.size() >= 3);
}

// Row 1 holds the headers and the grid's rows follow in order: group at 2, invoices at 3 and 4,
// outer and nested groups at 5 and 6, the third invoice at 7 and the footer at 8. Group captions
// appear only in column A, in bold, with the nested one indented 1. Dates are day serials (46096
// for 15/03/2026); 10:30 adds 0.4375 and noon alone is 0.5. Null values write no cell at all.
void TestExportacion::xlsxCeldas_data()
{
    QTest::addColumn<QString>("datos");
    QTest::addColumn<QString>("celda");
    QTest::addColumn<QVariant>("valor"); // QString: a string; double: a number; none: no cell
    QTest::addColumn<QString>("formato");
    QTest::addColumn<bool>("negrita");
    QTest::addColumn<int>("sangria");

    // The Excel form of formatoImporte, the same as the "importe" row of formatoExcel.
    const QString importe = u"#,##0.00\" €\";\"-\"#,##0.00\" €\""_s;
    const QString dia = u"dd/mm/yyyy"_s;
    QTest::newRow("título") << u"facturas"_s << u"A1"_s << QVariant(u"Número"_s) << QString()
                            << true << 0;
    QTest::newRow("título de importe")
            << u"facturas"_s << u"D1"_s << QVariant(u"Total"_s) << QString() << true << 0;
    QTest::newRow("grupo") << u"facturas"_s << u"A2"_s << QVariant(u"Cliente: Pérez (2)"_s)
                           << QString() << true << 0;
    QTest::newRow("nada junto al grupo")
            << u"facturas"_s << u"B2"_s << QVariant() << QString() << false << 0;
    QTest::newRow("entero") << u"facturas"_s << u"A3"_s << QVariant(101.0) << QString() << false
                            << 0;
    QTest::newRow("fecha") << u"facturas"_s << u"B3"_s << QVariant(46096.0) << dia << false << 0;
    QTest::newRow("texto") << u"facturas"_s << u"C3"_s << QVariant(u"Pérez"_s) << QString() << false
                           << 0;
    QTest::newRow("importe") << u"facturas"_s << u"D3"_s << QVariant(1234.5) << importe << false
                             << 0;
    QTest::newRow("fecha NULL") << u"facturas"_s << u"B4"_s << QVariant() << QString() << false
                                << 0;
    QTest::newRow("negativo") << u"facturas"_s << u"D4"_s << QVariant(-20.0) << importe << false
                              << 0;
    QTest::newRow("texto escapado")
            << u"facturas"_s << u"A5"_s << QVariant(u"Cliente: Ruiz & Hijos <S.L.> (1)"_s)
            << QString() << true << 0;
    QTest::newRow("grupo interior")
            << u"facturas"_s << u"A6"_s << QVariant(u"Serie: \"A\""_s) << QString() << true << 1;
    QTest::newRow("cero") << u"facturas"_s << u"D7"_s << QVariant(0.0) << importe << false << 0;
    QTest::newRow("pie") << u"facturas"_s << u"D8"_s << QVariant(1214.5) << importe << true << 0;
    QTest::newRow("pie sin agregado")
            << u"facturas"_s << u"A8"_s << QVariant() << QString() << false << 0;
    QTest::newRow("nada bajo el pie")
            << u"facturas"_s << u"D9"_s << QVariant() << QString() << false << 0;
    QTest::newRow("sin pie") << u"marcas"_s << u"A4"_s << QVariant() << QString() << false << 0;
    QTest::newRow("fecha y hora") << u"tiempos"_s << u"A2"_s << QVariant(46096.4375)
                                  << u"dd/mm/yyyy hh:mm:ss"_s << false << 0;
    QTest::newRow("hora") << u"tiempos"_s << u"B2"_s << QVariant(0.5) << u"hh:mm:ss"_s << false
                          << 0;
    QTest::newRow("porcentaje sin escalar")
            << u"tiempos"_s << u"C2"_s << QVariant(21.0) << u"0.0\" %\""_s << false << 0;
}

void TestExportacion::xlsxCeldas()
{
    QFETCH(QString, datos);
    QFETCH(QString, celda);
    QFETCH(QVariant, valor);
    QFETCH(QString, formato);
    QFETCH(bool, negrita);
    QFETCH(int, sangria);

    const QString destino = ruta(u"libro.xlsx"_s);
    QString error;
    QVERIFY2(exportarXlsx(fuente(datos), destino, u"Facturas"_s, &error), qPrintable(error));
    const std::optional<LibroLeido> libro = leerLibro(destino);
    QVERIFY(libro);

    // An invalid QVariant means the cell must be absent; if it exists, its value is printed.
    if (!valor.isValid()) {
        QVERIFY2(!libro->celdas.contains(celda), qPrintable(libro->celdas.value(celda).valor));
        return;
    }
    QVERIFY(libro->celdas.contains(celda));
    const CeldaLeida leida = libro->celdas.value(celda);
    // Strings must be text cells. Numbers must be numeric cells whose written text parses back to
    // the expected double.
    if (valor.typeId() == QMetaType::QString) {
        QVERIFY(leida.texto);
        QCOMPARE(leida.valor, valor.toString());
    } else {
        QVERIFY(!leida.texto);
        bool ok = false;
        QCOMPARE(leida.valor.toDouble(&ok), valor.toDouble());
        QVERIFY(ok);
    }
    QCOMPARE(leida.formato, formato);
    QCOMPARE(leida.negrita, negrita);
    QCOMPARE(leida.sangria, sangria);
}

void TestExportacion::xlsxHoja_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("hoja");

    QTest::newRow("marcas") << u"Marcas"_s << u"Marcas"_s;
    QTest::newRow("prohibidos") << u"Pedidos [2026]: a/b*c?\\d"_s << u"Pedidos _2026__ a_b_c__d"_s;
    QTest::newRow("largo") << u"Albaranes de proveedores pendientes de 2026"_s
                           << u"Albaranes de proveedores pendie"_s;
    QTest::newRow("apóstrofos") << u"'Citas'"_s << u"_Citas_"_s;
    QTest::newRow("vacío") << QString() << u"Hoja1"_s;
}

// The sheet is renamed as above, the header row is frozen, and B3, the second brand, reads back as
// a string.
void TestExportacion::xlsxHoja()
{
    QFETCH(QString, nombre);
    QFETCH(QString, hoja);

    const QString destino = ruta(u"libro.xlsx"_s);
    QString error;
    QVERIFY2(exportarXlsx(fuente(u"marcas"_s), destino, nombre, &error), qPrintable(error));
    const std::optional<LibroLeido> libro = leerLibro(destino);
    QVERIFY(libro);
    QCOMPARE(libro->hoja, hoja);
    QVERIFY(libro->primeraFilaFija);
    QCOMPARE(libro->celdas.value(u"B3"_s).valor, u"Philips"_s);
}

void TestExportacion::xlsxFilasSinGuardarEnMemoria()
{
    // The library keeps rows in memory until the workbook closes unless it writes each row
    // out as the next one starts; then the texts stand in their cells, with no table of
    // shared strings, and a long list no longer costs memory cell by cell.
    const QString destino = ruta(u"libro.xlsx"_s);
    QString error;
    QVERIFY2(exportarXlsx(fuente(u"marcas"_s), destino, u"Marcas"_s, &error), qPrintable(error));
    // Empty here means no shared strings part, since unzip fails for a missing member.
    QVERIFY(descomprimir(destino, u"xl/sharedStrings.xml"_s).isEmpty());
    const QByteArray hoja = descomprimir(destino, u"xl/worksheets/sheet1.xml"_s);
    QVERIFY(hoja.contains("t=\"inlineStr\""));
    QVERIFY(!hoja.contains("t=\"s\""));
}

// Uses a real ModeloLista with a footer. An empty valor means only the format is checked. The
// header sits at row 1, the three data rows at 2 to 4 and the footer at 5.
void TestExportacion::xlsxComoLaRejilla_data()
{
    QTest::addColumn<QString>("celda");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("formato");

    const QString euros = u"#,##0.00\" €\";\"-\"#,##0.00\" €\""_s;
    QTest::newRow("momento a medianoche: su día") << u"A2"_s << QString() << u"dd/mm/yyyy"_s;
    QTest::newRow("momento con hora") << u"A3"_s << QString() << u"dd/mm/yyyy hh:mm:ss"_s;
    QTest::newRow("importe, con su formato") << u"B2"_s << u"0.2"_s << u"0.000"_s;
    // The footer's sum as its footer shows it: rounded, in the footer's own format.
    QTest::newRow("suma del sumario") << u"B5"_s << u"38467135.78"_s << euros;
    QTest::newRow("cuenta del sumario") << u"A5"_s << u"3"_s << u"#,##0"_s;
}

void TestExportacion::xlsxComoLaRejilla()
{
    QFETCH(QString, celda);
    QFETCH(QString, valor);
    QFETCH(QString, formato);

    TablaResultado t;
    t.anadirColumna(u"fecha"_s, TipoDato::FechaHora);
    t.anadirColumna(u"importe"_s, TipoDato::Real);
    // Moments are given as a Julian day plus milliseconds: 10:30 is (10*3600 + 30*60)*1000 =
    // 37,800,000 ms. The third moment is midnight of the next day.
    const qint64 dia = QDate(2026, 4, 1).toJulianDay();
    t.columna(0).anadirFechaHora(dia, 0);
    t.columna(0).anadirFechaHora(dia, (10 * 3600 + 30 * 60) * 1000);
    t.columna(0).anadirFechaHora(dia + 1, 0);
    // Three amounts whose binary sum is 38467135.78000001.
    t.columna(1).anadirReal(0.2);
    t.columna(1).anadirReal(38467135.38);
    t.columna(1).anadirReal(0.2);
    ModeloLista modelo;
    modelo.establecerSumario({{u"fecha"_s, SumarioLista::Tipo::Cuenta, {}},
                              {u"importe"_s, SumarioLista::Tipo::Suma, u",0.00 €;-,0.00 €"_s}});
    modelo.establecerDatos(&t, {{u"Fecha"_s, {}}, {u"Importe"_s, u"0.000"_s}});
    // Shows that the model's raw sum is not exactly 38467135.78, so the expected cell value can
    // only come from rounding to the footer's displayed text.
    QVERIFY(modelo.valorSumario(1).toDouble() != 38467135.78);
    QCOMPARE(modelo.textoSumario(1), u"38.467.135,78 €"_s);

    const QString destino = ruta(u"libro.xlsx"_s);
    QString error;
    QVERIFY2(exportarXlsx(modelo, destino, u"Lista"_s, &error), qPrintable(error));
    const std::optional<LibroLeido> libro = leerLibro(destino);
    QVERIFY(libro);
    QVERIFY2(libro->celdas.contains(celda), qPrintable(celda));
    const CeldaLeida leida = libro->celdas.value(celda);
    QCOMPARE(leida.formato, formato);
    if (!valor.isEmpty())
        QCOMPARE(leida.valor, valor);
}

// Rules the rows show: a leading comma gives #,##0-style grouping, and literal text is put in
// double quotes. A single-quoted literal becomes double-quoted, and a literal double quote becomes
// \". An empty negative section reuses the positive one with a quoted "-", while an empty zero
// section reuses the positive pattern. Only the first '.' is a decimal point, so "0.0.0" becomes
// "0.00".
void TestExportacion::formatoExcel_data()
{
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QString>("excel");

    QTest::newRow("general") << QString() << QString();
    QTest::newRow("entero") << u"0"_s << u"0"_s;
    QTest::newRow("decimales") << u"0.00"_s << u"0.00"_s;
    QTest::newRow("decimales opcionales") << u"#.##"_s << u"#.##"_s;
    QTest::newRow("miles") << u",0"_s << u"#,##0"_s;
    QTest::newRow("miles con ceros") << u",00000"_s << u"00,000"_s;
    QTest::newRow("miles sin enteros") << u",.00"_s << u"#,###.00"_s;
    QTest::newRow("importe") << u",0.00 €;-,0.00 €"_s << u"#,##0.00\" €\";\"-\"#,##0.00\" €\""_s;
    QTest::newRow("porcentaje literal") << u"0.0 %"_s << u"0.0\" %\""_s;
    QTest::newRow("negativo entre paréntesis") << u"0;(0)"_s << u"0;\"(\"0\")\""_s;
    QTest::newRow("secciones vacías") << u"0.00;;'cero'"_s << u"0.00;\"-\"0.00;\"cero\""_s;
    QTest::newRow("cero vacío") << u"0;-0;"_s << u"0;\"-\"0;0"_s;
    QTest::newRow("texto entre comillas") << u"'Nº '000"_s << u"\"Nº \"000"_s;
    QTest::newRow("comilla doble literal") << u"'\"'0"_s << u"\\\"0"_s;
    QTest::newRow("punto y coma citado") << u"0' ; '"_s << u"0\" ; \""_s;
    QTest::newRow("sólo el primer punto") << u"0.0.0"_s << u"0.00"_s;
}

void TestExportacion::formatoExcel()
{
    QFETCH(QString, formato);
    QFETCH(QString, excel);
    QCOMPARE(formatoNumeroExcel(formato), excel);
}

// The title and the data are HTML-escaped. The page must also be well-formed XML, with the meta
// tag self-closed, so that it can be read back below.
void TestExportacion::html()
{
    const QString destino = ruta(u"facturas.html"_s);
    QString error;
    QVERIFY2(exportarHtml(fuente(u"facturas"_s), destino, u"Facturas & <abonos>"_s, &error),
             qPrintable(error));
    const QByteArray datos = leer(destino);
    QVERIFY(datos.startsWith("<!DOCTYPE html>"));
    QVERIFY(datos.contains("<meta charset=\"utf-8\"/>"));
    QVERIFY(datos.contains("<title>Facturas &amp; &lt;abonos&gt;</title>"));
    QVERIFY(datos.contains("Ruiz &amp; Hijos &lt;S.L.&gt;"));
    QVERIFY(datos.contains("Serie: &quot;A&quot;"));

    // Read back as XML: sections, rows and cells with their spans.
    QString titulo;
    // Each tr is flattened to "section:cell|cell|", with a colspan shown as [n]. Group rows span
    // all four columns, and null footer entries give empty cells.
    QStringList filas;
    QString seccion;
    QXmlStreamReader r(datos);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == u"title") {
            titulo = r.readElementText();
        } else if (r.name() == u"thead" || r.name() == u"tbody" || r.name() == u"tfoot") {
            seccion = r.name().toString();
        } else if (r.name() == u"tr") {
            QString fila = seccion + u':';
            while (r.readNextStartElement()) {
                const QStringView span = r.attributes().value("colspan"_L1);
                if (!span.isEmpty())
                    fila += u'[' + span + u']';
                fila += r.readElementText() + u'|';
            }
            filas.append(fila);
        }
    }
    QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    QCOMPARE(titulo, u"Facturas & <abonos>"_s);
    const QStringList esperadas = {
            u"thead:Número|Fecha|Cliente|Total|"_s,
            u"tbody:[4]Cliente: Pérez (2)|"_s,
            u"tbody:101|15/03/2026|Pérez|1.234,50 €|"_s,
            u"tbody:102||Pérez|-20,00 €|"_s,
            u"tbody:[4]Cliente: Ruiz & Hijos <S.L.> (1)|"_s,
            u"tbody:[4]Serie: \"A\"|"_s,
            u"tbody:103|16/03/2026|Ruiz & Hijos <S.L.>|0,00 €|"_s,
            u"tfoot:|||1.214,50 €|"_s,
    };
    QCOMPARE(filas, esperadas);
}

void TestExportacion::xml()
{
    const QString destino = ruta(u"facturas.xml"_s);
    QString error;
    // The XML export starts with a UTF-8 declaration and a GRID root with ExportVersion 1.0.
    // Element names come from the captions, and values are the displayed texts.
    QVERIFY2(exportarXml(fuente(u"facturas"_s), destino, &error), qPrintable(error));
    const QByteArray datos = leer(destino);
    QVERIFY(datos.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QVERIFY(datos.contains("Ruiz &amp; Hijos &lt;S.L.&gt;"));

    QString raiz;
    const QStringList elementos = leerXml(datos, &raiz);
    QCOMPARE(raiz, u"GRID 1.0"_s);
    const QStringList esperados = {
            u"GROUP 0 Cliente: Pérez (2)"_s,
            u"ROW Número=101 Fecha=15/03/2026 Cliente=Pérez Total=1.234,50 €"_s,
            u"ROW Número=102 Fecha= Cliente=Pérez Total=-20,00 €"_s,
            u"GROUP 0 Cliente: Ruiz & Hijos <S.L.> (1)"_s,
            u"GROUP 1 Serie: \"A\""_s,
            u"ROW Número=103 Fecha=16/03/2026 Cliente=Ruiz & Hijos <S.L.> Total=0,00 €"_s,
            u"FOOTER Número= Fecha= Cliente= Total=1.214,50 €"_s,
    };
    QCOMPARE(elementos, esperados);

    // Captions that are no XML names, repeated or empty, and a control character in a value.
    QVERIFY2(exportarXml(fuente(u"nombres"_s), destino, &error), qPrintable(error));
    // "1º plazo" becomes "_1__plazo": the leading digit gets a '_' prefix, and º and the space
    // each become '_'. The second "Nombre" becomes "Nombre_2", the empty caption becomes
    // "Columna5" after its 1-based column, and the control character is dropped.
    QCOMPARE(leerXml(leer(destino), &raiz),
             QStringList {u"ROW Código=7 _1__plazo=ab Nombre=x Nombre_2=y Columna5=z"_s});
}

// The second argument of nombreElementoXml is the column number used for an empty caption, which
// gives "Columna3". Digits, '-' and '.' at the start get a '_' prefix, while a character not
// allowed anywhere in a name, such as '%', is replaced. An emoji of two UTF-16 units becomes one
// '_', and the combining tilde is kept.
void TestExportacion::nombresXml_data()
{
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("nombre");

    QTest::newRow("letras") << u"Nombre"_s << u"Nombre"_s;
    QTest::newRow("acentos") << u"Código"_s << u"Código"_s;
    QTest::newRow("blancos y signos") << u"Total (€)"_s << u"Total____"_s;
    QTest::newRow("dos puntos") << u"a:b"_s << u"a_b"_s;
    QTest::newRow("empieza por cifra") << u"2026"_s << u"_2026"_s;
    QTest::newRow("empieza por guion") << u"-x"_s << u"_-x"_s;
    QTest::newRow("empieza por punto") << u".x"_s << u"_.x"_s;
    QTest::newRow("empieza por signo") << u"%IVA"_s << u"_IVA"_s;
    QTest::newRow("fuera del plano básico") << u"a😀b"_s << u"a_b"_s;
    QTest::newRow("ordinal") << u"Nº"_s << u"N_"_s;
    QTest::newRow("marca combinada") << u"nu\u0303"_s << u"nu\u0303"_s;
    QTest::newRow("vacío") << QString() << u"Columna3"_s;
}

void TestExportacion::nombresXml()
{
    QFETCH(QString, titulo);
    QFETCH(QString, nombre);
    QCOMPARE(nombreElementoXml(titulo, 3), nombre);

    // The name is one an XML reader accepts.
    QXmlStreamReader r(u"<"_s + nombre + u"/>"_s);
    QVERIFY(r.readNextStartElement());
    QCOMPARE(r.name(), nombre);
}

// Creates the application object that the clipboard and the file dialog need, then runs every test
// slot.
QTEST_MAIN(TestExportacion)
#include "tst_exportacion.moc"

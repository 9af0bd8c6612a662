/*
 * Turns a .csv file or the first sheet of an .xlsx archive into a HojaCalculo of text rows.
 * leerHojaCalculo picks the path by extension. The CSV path decodes the bytes, picks the separator
 * from the first line and runs a character-by-character state machine. The xlsx path opens the zip
 * with libzip, finds the first sheet through workbook.xml and its relations, loads the shared
 * strings and then walks the sheet's row and cell elements. Both paths pass each row through
 * anadirFila, and every entry point clears the output first, so a false return leaves it empty.
 */
#include "LectorHojaCalculo.h"

#include "Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <limits>

#include <zip.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

void ponerError(QString *error, const QString &texto)
{
    if (error)
        *error = texto;
}

bool filaVacia(const QStringList &celdas)
{
    // A row with no cells at all also counts as empty, since all_of holds on an empty range.
    return std::all_of(celdas.cbegin(), celdas.cend(),
                       [](const QString &c) { return c.trimmed().isEmpty(); });
}

// Adds a row read from the file: the first one that is not empty becomes the header.
void anadirFila(HojaCalculo &hoja, bool &hayCabecera, int linea, QStringList celdas)
{
    if (filaVacia(celdas))
        return;
    // Rows keep whatever line number the caller passes: the record's first line for CSV, the sheet
    // row number for xlsx.
    if (!hayCabecera) {
        hoja.cabecera = std::move(celdas);
        hoja.lineaCabecera = linea;
        hayCabecera = true;
        return;
    }
    hoja.filas.push_back({linea, std::move(celdas)});
}

// A number as the workbook stores it ("1234.5", "1E-3") in the Spanish form without grouping.
QString numeroEspanol(const QString &valor)
{
    bool ok = false;
    // Text that does not parse as a double, such as "abc", comes back unchanged.
    const double numero = valor.toDouble(&ok);
    if (!ok)
        return valor;
    // The C locale writes no grouping, so swapping the single point is enough: "1234.5" gives
    // "1234,5" and "1E-3" gives "0.001", then "0,001".
    QString texto = QLocale::c().toString(numero, 'f', QLocale::FloatingPointShortest);
    texto.replace(u'.', u',');
    return texto;
}

// The whole text of an element holding <t> runs (a shared string or an inline string), the
// phonetic runs left out. The reader stands on the element's start and ends on its end.
QString textoRuns(QXmlStreamReader &xml)
{
    QString texto;
    // This is the nesting depth of rPh elements; <t> runs read while it is above zero are phonetic
    // and left out.
    int fonetico = 0;
    // The name is kept so that the loop stops at this element's own end tag.
    const auto nivel = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == "rPh"_L1)
                ++fonetico;
            else if (xml.name() == "t"_L1 && fonetico == 0)
                texto += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == "rPh"_L1)
                --fonetico;
            else if (xml.name() == nivel)
                break;
        }
    }
    return texto;
}

struct CierraZip
{
    // zip_discard closes the archive without writing anything back, which fits an archive opened
    // read-only.
    void operator()(zip_t *zip) const { zip_discard(zip); }
};
using Zip = std::unique_ptr<zip_t, CierraZip>;

struct CierraEntrada
{
    void operator()(zip_file_t *entrada) const { zip_fclose(entrada); }
};

// The whole of an entry of the archive (names compared without regard to case); false when it
// is missing or cannot be read.
bool leerEntrada(zip_t *zip, const QString &nombre, QByteArray &salida)
{
    const QByteArray nombreUtf8 = nombre.toUtf8();
    zip_stat_t datos;
    zip_stat_init(&datos);
    // The size must be known and fit in an int, because the buffer is resized to it in one step.
    if (zip_stat(zip, nombreUtf8.constData(), ZIP_FL_NOCASE, &datos) != 0
        || !(datos.valid & ZIP_STAT_SIZE) || datos.size > quint64(std::numeric_limits<int>::max()))
        return false;
    std::unique_ptr<zip_file_t, CierraEntrada> entrada(
            zip_fopen(zip, nombreUtf8.constData(), ZIP_FL_NOCASE));
    if (!entrada)
        return false;
    salida.resize(qsizetype(datos.size));
    // A short read gives false, although the buffer keeps the size it was given.
    return zip_fread(entrada.get(), salida.data(), datos.size) == zip_int64_t(datos.size);
}

// The path inside the archive of the workbook's first sheet, or "" when workbook.xml or its
// relations do not say.
QString rutaPrimeraHoja(zip_t *zip)
{
    QByteArray libro;
    QByteArray relaciones;
    if (!leerEntrada(zip, u"xl/workbook.xml"_s, libro)
        || !leerEntrada(zip, u"xl/_rels/workbook.xml.rels"_s, relaciones))
        return {};
    QString id;
    QXmlStreamReader xml(libro);
    // Matching "workbook" and "sheets" continues into their children, and every other element is
    // skipped whole. The loop stops at the first sheet that carries an id.
    while (id.isEmpty() && xml.readNextStartElement()) {
        if (xml.name() == "workbook"_L1 || xml.name() == "sheets"_L1)
            continue;
        if (xml.name() == "sheet"_L1) {
            for (const auto &atributo : xml.attributes()) {
                // The attribute is matched by its local name, so the prefixed r:id is found. If a
                // sheet has several such attributes, the last one wins.
                if (atributo.name() == "id"_L1)
                    id = atributo.value().toString();
            }
        }
        xml.skipCurrentElement();
    }
    if (id.isEmpty())
        return {};
    QXmlStreamReader rels(relaciones);
    while (rels.readNextStartElement()) {
        if (rels.name() == "Relationships"_L1)
            continue;
        if (rels.name() == "Relationship"_L1 && rels.attributes().value("Id"_L1) == id) {
            const QString destino = rels.attributes().value("Target"_L1).toString();
            // An absolute target such as "/xl/worksheets/sheet1.xml" loses its slash. A relative
            // one such as "worksheets/sheet1.xml" is resolved against xl/.
            if (destino.startsWith(u'/'))
                return destino.mid(1);
            return u"xl/"_s + destino;
        }
        rels.skipCurrentElement();
    }
    return {};
}

bool leerCadenasCompartidas(zip_t *zip, QStringList &cadenas, QString *error)
{
    QByteArray bytes;
    // A workbook without texts has no shared strings at all.
    if (!leerEntrada(zip, u"xl/sharedStrings.xml"_s, bytes))
        return true;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        // Strings are appended in document order, so a cell's index selects its <si>.
        if (xml.isStartElement() && xml.name() == "si"_L1)
            cadenas.append(textoRuns(xml));
    }
    // The list may hold some strings already when the XML breaks off.
    if (xml.hasError()) {
        ponerError(error, u"El fichero de textos del libro está dañado: "_s + xml.errorString());
        return false;
    }
    return true;
}

} // namespace

QString textoFicheroCsv(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // Being stateless, the decoder reports a multibyte sequence cut off at the end as an error, so
    // that case also falls back to Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    if (!utf8.hasError())
        return texto;
    return desdeWindows1252(bytes);
}

QChar separadorCsv(QStringView texto)
{
    qsizetype puntoYComa = 0;
    qsizetype comas = 0;
    bool entreComillas = false;
    for (const QChar c : texto) {
        // A quote toggles the state wherever it appears, and counting ends at the first line break
        // outside quotes. For example, "a;b,c,d" counts 1 semicolon against 2 commas and yields
        // ','.
        if (c == u'"')
            entreComillas = !entreComillas;
        else if (!entreComillas && (c == u'\n' || c == u'\r'))
            break;
        else if (!entreComillas && c == u';')
            ++puntoYComa;
        else if (!entreComillas && c == u',')
            ++comas;
    }
    return comas > puntoYComa ? u',' : u';';
}

bool leerCsv(QStringView texto, HojaCalculo &salida, QString *error)
{
    salida = {};
    const QChar separador = separadorCsv(texto);
    bool hayCabecera = false;
    // linea counts physical lines, including those inside quoted fields. lineaRegistro is the line
    // on which the current record began.
    int linea = 1;
    int lineaRegistro = 1;
    int lineaComillas = 0;
    QStringList celdas;
    QString celda;
    bool entreComillas = false;
    bool citada = false; // the field began with a quote
    bool hayAlgo = false; // the record has a character or separator so far
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto[i];
        if (entreComillas) {
            if (c == u'"') {
                if (i + 1 < n && texto[i + 1] == u'"') {
                    celda += u'"';
                    ++i;
                } else {
                    entreComillas = false;
                }
            } else {
                // Inside a quoted field, a "\r" followed by "\n" is counted only at the "\n", so
                // "\r\n" adds one line, not two.
                if (c == u'\n' || (c == u'\r' && !(i + 1 < n && texto[i + 1] == u'\n')))
                    ++linea;
                celda += c;
            }
            continue;
        }
        // A quote opens a quoted field only at the start of a field. Once the closing quote is
        // seen, citada stays set, so "ab"c reads as abc and x"y stays x"y.
        if (c == u'"' && celda.isEmpty() && !citada) {
            entreComillas = true;
            citada = true;
            hayAlgo = true;
            lineaComillas = linea;
        } else if (c == separador) {
            // std::exchange hands over the cell and leaves it empty for the next field.
            celdas.append(std::exchange(celda, {}));
            citada = false;
            hayAlgo = true;
        } else if (c == u'\r' || c == u'\n') {
            // "\r\n" is consumed as a single break.
            if (c == u'\r' && i + 1 < n && texto[i + 1] == u'\n')
                ++i;
            // A blank line produces no record. A line holding only separators or "" produces empty
            // cells, which anadirFila then drops.
            if (hayAlgo || !celda.isEmpty()) {
                celdas.append(std::exchange(celda, {}));
                anadirFila(salida, hayCabecera, lineaRegistro, std::exchange(celdas, {}));
            }
            citada = false;
            hayAlgo = false;
            ++linea;
            // The next record begins on the line after the break just counted.
            lineaRegistro = linea;
        } else {
            celda += c;
            hayAlgo = true;
        }
    }
    // The message names the line where the quote opened, not the last line of the text.
    if (entreComillas) {
        ponerError(error,
                   u"Las comillas abiertas en la línea %1 no se cierran."_s.arg(lineaComillas));
        salida = {};
        return false;
    }
    // This handles a last record that has no line break after it.
    if (hayAlgo || !celda.isEmpty()) {
        celdas.append(celda);
        anadirFila(salida, hayCabecera, lineaRegistro, std::move(celdas));
    }
    return true;
}

bool leerXlsx(const QString &ruta, HojaCalculo &salida, QString *error)
{
    salida = {};
    int codigoError = 0;
    // encodeName converts the path to the file system's 8-bit encoding that zip_open expects.
    const Zip zip(zip_open(QFile::encodeName(ruta).constData(), ZIP_RDONLY, &codigoError));
    if (!zip) {
        ponerError(error,
                   u"No se puede abrir el libro «%1»: no existe o no es un fichero .xlsx."_s.arg(
                           ruta));
        return false;
    }
    QString rutaHoja = rutaPrimeraHoja(zip.get());
    QByteArray hoja;
    // If the relations name no sheet, or name one that cannot be read, the reader falls back to
    // xl/worksheets/sheet1.xml.
    if ((rutaHoja.isEmpty() || !leerEntrada(zip.get(), rutaHoja, hoja))
        && !leerEntrada(zip.get(), u"xl/worksheets/sheet1.xml"_s, hoja)) {
        ponerError(error, u"El libro «%1» no tiene ninguna hoja."_s.arg(ruta));
        return false;
    }
    QStringList cadenas;
    // Shared strings are loaded before the sheet is walked, because "s" cells refer to them by
    // index.
    if (!leerCadenasCompartidas(zip.get(), cadenas, error))
        return false;

    bool hayCabecera = false;
    int siguienteFila = 1;
    QXmlStreamReader xml(hoja);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != "row"_L1)
            continue;
        bool ok = false;
        int numero = xml.attributes().value("r"_L1).toInt(&ok);
        // A missing or invalid row number continues from the previous row. For example, r="3"
        // followed by a row without r gives 4.
        if (!ok || numero < 1)
            numero = siguienteFila;
        siguienteFila = numero + 1;
        QStringList celdas;
        // This iterates over the row's child elements and returns false at the row's end tag.
        while (xml.readNextStartElement()) {
            if (xml.name() != "c"_L1) {
                xml.skipCurrentElement();
                continue;
            }
            const auto atributos = xml.attributes();
            const QString tipo = atributos.value("t"_L1).toString();
            int columna = columnaReferencia(atributos.value("r"_L1));
            if (columna < 0)
                columna = int(celdas.size());
            QString valor;
            bool hayValor = false;
            // Children other than <v> and <is>, such as the formula <f>, are skipped, so a formula
            // cell yields its stored result.
            while (xml.readNextStartElement()) {
                if (xml.name() == "v"_L1) {
                    valor = xml.readElementText();
                    hayValor = true;
                } else if (xml.name() == "is"_L1) {
                    valor = textoRuns(xml);
                    hayValor = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            // For "s" cells the value is an index into the shared strings, and a bad index fails
            // the whole read.
            if (hayValor && tipo == "s"_L1) {
                const int indice = valor.toInt(&ok);
                if (!ok || indice < 0 || indice >= cadenas.size()) {
                    ponerError(error,
                               u"La celda %1 nombra un texto que el libro no tiene."_s.arg(
                                       atributos.value("r"_L1).toString()));
                    salida = {};
                    return false;
                }
                valor = cadenas.at(indice);
            } else if (hayValor && (tipo.isEmpty() || tipo == "n"_L1)) {
                valor = numeroEspanol(valor);
            }
            // Gaps are padded with empty texts, so cells at A and C give ["a", "", "c"]. A column
            // already filled, as with a repeated reference, is overwritten.
            while (celdas.size() < columna)
                celdas.append(QString());
            if (celdas.size() == columna)
                celdas.append(valor);
            else
                celdas[columna] = valor;
        }
        anadirFila(salida, hayCabecera, numero, std::move(celdas));
    }
    // A malformed sheet is detected only after the loop ends, so any rows collected before the
    // error are discarded here.
    if (xml.hasError()) {
        ponerError(error, u"La hoja del libro «%1» está dañada: %2"_s.arg(ruta, xml.errorString()));
        salida = {};
        return false;
    }
    return true;
}

bool leerHojaCalculo(const QString &ruta, HojaCalculo &salida, QString *error)
{
    salida = {};
    // The suffix is lower-cased, so ".CSV" and ".Xlsx" are accepted too.
    const QString extension = QFileInfo(ruta).suffix().toLower();
    if (extension == "xlsx"_L1)
        return leerXlsx(ruta, salida, error);
    if (extension != "csv"_L1) {
        ponerError(error, u"Solo se pueden importar ficheros .csv o .xlsx."_s);
        return false;
    }
    QFile fichero(ruta);
    if (!fichero.open(QIODevice::ReadOnly)) {
        ponerError(error,
                   u"No se puede abrir el fichero «%1»: %2"_s.arg(ruta, fichero.errorString()));
        return false;
    }
    const QByteArray bytes = fichero.readAll();
    // A read error is caught after readAll, because readAll itself gives no failure signal.
    if (fichero.error() != QFileDevice::NoError) {
        ponerError(error,
                   u"No se puede leer el fichero «%1»: %2"_s.arg(ruta, fichero.errorString()));
        return false;
    }
    return leerCsv(textoFicheroCsv(bytes), salida, error);
}

int columnaReferencia(QStringView referencia)
{
    int columna = 0;
    qsizetype i = 0;
    for (; i < referencia.size(); ++i) {
        // Letters are upper-cased, so "ab12" reads like "AB12".
        const char16_t c = referencia[i].toUpper().unicode();
        if (c < u'A' || c > u'Z')
            break;
        // This cap stops the value before it can overflow on a long run of letters. Once the value
        // passes 100000, the next letter gives -1.
        if (columna > 100000)
            return -1;
        // The letters work as base-26 digits from 1 to 26. For "AB", A gives 1 and B gives
        // 1*26+2=28, and the function returns 27.
        columna = columna * 26 + (c - u'A' + 1);
    }
    return i == 0 ? -1 : columna - 1;
}

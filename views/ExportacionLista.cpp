/*
 * Writes the rows of a FuenteExportacion to an Excel workbook, an HTML page, an XML document or
 * tab-separated text, or puts them on the clipboard, and ExportadorLista runs these exports from a
 * list view. Each file export opens a Destino, a QSaveFile that replaces the target only on
 * commit. It reports to a progress callback through Avance, which can stop it. It ends in cerrar,
 * in cancelar (false with an empty error) or in fallo (false with a non-empty reason). The
 * workbook is built by libxlsxwriter in a temporary folder under the C locale, then copied through
 * the same Destino.
 */
#include "ExportacionLista.h"

#include "Configuracion.h"
#include "Formatos.h"
#include "FuenteExportacion.h"
#include "Mensajes.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <locale.h>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Rows written between two calls of the progress callback.
constexpr qsizetype pasoProgreso = 256;
// Longest text Excel keeps in a cell.
constexpr qsizetype maximoTextoExcel = 32767;
// Column widths of the workbook, in characters.
constexpr int anchoMinimoExcel = 6;
constexpr int anchoMaximoExcel = 60;
// Rows whose texts are measured for the column widths.
constexpr qsizetype filasMedidas = 2000;

// Returns false with a reason that is never empty, because callers take an empty error to mean
// that the user cancelled; a failure with no text from the system becomes "Error desconocido.".
bool fallo(QString *error, const QString &razon)
{
    if (error)
        *error = razon.isEmpty() ? u"Error desconocido."_s : razon;
    return false;
}

// The other half of the error protocol: false with the error cleared, so exportarFichero shows no
// message for a stop asked for from the progress dialog.
bool cancelado(QString *error)
{
    if (error)
        error->clear();
    return false;
}

// Calls the progress callback at the start, every pasoProgreso rows and after the last one.
class Avance
{
public:
    // Holds the callback by reference, so the callback must outlive this object; each exporter
    // keeps both within its own call.
    Avance(const ProgresoExportacion &progreso, qsizetype total)
        : progreso_(progreso)
        , total_(total)
    { }

    bool empezar() { return informar(0); }
    // `fila` is zero-based. With 600 rows it reports 0 (from empezar), then 256, 512 and 600, and
    // the last row is reported even when it is not a multiple of the step. False as soon as the
    // callback asks to stop.
    bool filaHecha(qsizetype fila)
    {
        const qsizetype hechas = fila + 1;
        if (hechas % pasoProgreso != 0 && hechas != total_)
            return true;
        return informar(hechas);
    }

private:
    // No callback means the export is never stopped.
    bool informar(qsizetype hechas) const { return !progreso_ || progreso_(hechas, total_); }

    const ProgresoExportacion &progreso_;
    qsizetype total_;
};

// The file being written: replaced only on cerrar(), discarded otherwise.
class Destino
{
public:
    explicit Destino(const QString &ruta)
        : fichero_(ruta)
    { }

    // Opening only creates QSaveFile's temporary file; the destination stays untouched until
    // cerrar commits.
    bool abrir(QString *error)
    {
        return fichero_.open(QIODevice::WriteOnly) || fallo(error, fichero_.errorString());
    }
    bool escribir(const QByteArray &datos, QString *error)
    {
        // A short write counts as a failure. The reason is read before cancelWriting, and the
        // cancel makes sure nothing is committed later.
        if (fichero_.write(datos) == datos.size())
            return true;
        const QString razon = fichero_.errorString();
        fichero_.cancelWriting();
        return fallo(error, razon);
    }
    bool cerrar(QString *error)
    {
        // commit renames the temporary file over the destination; if it fails, the old file is
        // left as it was.
        return fichero_.commit() || fallo(error, fichero_.errorString());
    }
    // A Destino dropped without cerrar is discarded too, since QSaveFile throws away uncommitted
    // data when it is destroyed; this call also clears the error so the caller reports a cancel.
    bool cancelar(QString *error)
    {
        fichero_.cancelWriting();
        return cancelado(error);
    }
    // Lets QXmlStreamWriter write straight into the save file.
    QSaveFile &fichero() { return fichero_; }

private:
    QSaveFile fichero_;
};

bool esNumerico(TipoDato tipo)
{
    return tipo == TipoDato::Entero || tipo == TipoDato::Real;
}

// A footer is written when any column has a summary text or a non-null summary value; with no
// columns there is none.
bool tieneSumario(const FuenteExportacion &fuente)
{
    for (int c = 0; c < fuente.columnasExportacion(); ++c) {
        if (!fuente.textoSumarioExportacion(c).isEmpty()
            || !fuente.valorSumarioExportacion(c).isNull())
            return true;
    }
    return false;
}

// Titles joined by tabs, with no enclosing characters, ending in CRLF.
QString lineaTitulos(const FuenteExportacion &fuente)
{
    QString linea;
    for (int c = 0; c < fuente.columnasExportacion(); ++c) {
        if (c > 0)
            linea += u'\t';
        linea += fuente.tituloExportacion(c);
    }
    return linea + u"\r\n"_s;
}

// A data row's displayed values joined by tabs, each between two caracter.
QString lineaFila(const FuenteExportacion &fuente, qsizetype fila, const QString &caracter)
{
    // A group row is its text alone, without tabs or enclosing characters.
    if (fuente.esGrupoExportacion(fila))
        return fuente.textoGrupoExportacion(fila) + u"\r\n"_s;
    QString linea;
    for (int c = 0; c < fuente.columnasExportacion(); ++c) {
        if (c > 0)
            linea += u'\t';
        // With caracter "#", the values A and B give "#A#\t#B#"; an empty caracter (the clipboard)
        // leaves the values bare.
        linea += caracter + fuente.textoExportacion(fila, c) + caracter;
    }
    return linea + u"\r\n"_s;
}

// Characters XML 1.0 does not allow anywhere (most controls, lone surrogates) are dropped.
QString textoXmlValido(const QString &texto)
{
    // Only tab, LF and CR are kept below 0x20; the noncharacters U+FFFE and U+FFFF are dropped.
    auto valido = [](char16_t c) {
        return (c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') && c != 0xFFFE && c != 0xFFFF;
    };
    const qsizetype n = texto.size();
    qsizetype i = 0;
    // Fast path: scans up to the first character that needs work and returns the input as it is
    // when there is none.
    while (i < n && valido(texto[i].unicode()) && !texto[i].isSurrogate())
        ++i;
    if (i == n)
        return texto;
    QString limpio = texto.first(i);
    for (; i < n; ++i) {
        const QChar c = texto[i];
        if (c.isHighSurrogate() && i + 1 < n && texto[i + 1].isLowSurrogate()) {
            limpio += c;
            limpio += texto[++i];
        } else if (!c.isSurrogate() && valido(c.unicode())) {
            limpio += c;
        }
    }
    return limpio;
}

QString html(const QString &texto)
{
    // Cleaned of invalid characters, HTML-escaped, and line breaks turned into <br/> so that
    // multi-line cells keep their lines.
    return textoXmlValido(texto).toHtmlEscaped().replace(u'\n', u"<br/>"_s);
}

// One section of a grid format as an Excel section; "General" for an empty one.
QString seccionExcel(QStringView seccion)
{
    if (seccion.isEmpty())
        return u"General"_s;

    // First pass: counts the integer placeholders before the decimal point, notes where the first
    // '0' among them sits, and whether a ',' asks for grouping. Quoted text is skipped whole; an
    // unclosed quote runs to the end.
    int enteros = 0;
    int primerCero = -1;
    bool miles = false;
    bool trasPunto = false;
    for (qsizetype i = 0; i < seccion.size(); ++i) {
        const QChar c = seccion[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype cierre = seccion.indexOf(c, i + 1);
            i = cierre < 0 ? seccion.size() : cierre;
        } else if ((c == u'0' || c == u'#') && !trasPunto) {
            if (c == u'0' && primerCero < 0)
                primerCero = enteros;
            ++enteros;
        } else if (c == u'.') {
            trasPunto = true;
        } else if (c == u',') {
            miles = true;
        }
    }
    // Digits that must always show are those from the first integer '0' on. With grouping there
    // are at least four positions, so that the ',' goes after one placeholder. For "#,##0.00":
    // enteros 4, primerCero 3, minimo 1, largo 4, so "###0" becomes "#,##0".
    const int minimo = primerCero < 0 ? 0 : enteros - primerCero;
    const int largo = miles ? std::max(enteros, 4) : enteros;
    QString codigoEnteros = QString(largo - minimo, u'#') + QString(minimo, u'0');
    if (miles)
        codigoEnteros.insert(largo - 3, u',');

    QString salida;
    QString literal;
    // Pending literal text goes out between double quotes as one run; a double quote inside the
    // text goes out escaped as \" because it cannot be quoted.
    auto volcar = [&] {
        if (!literal.isEmpty())
            salida += u'"' + literal + u'"';
        literal.clear();
    };
    auto ponerLiteral = [&](QChar c) {
        if (c == u'"') {
            volcar();
            salida += u"\\\""_s;
        } else {
            literal += c;
        }
    };
    bool enterosPuestos = false;
    trasPunto = false;
    // Second pass: the integer code replaces the first integer placeholder and any later ones are
    // dropped, while decimal placeholders are copied. Every ',' is dropped because the grouping is
    // already in the code. "0 'kg'" gives 0" kg".
    for (qsizetype i = 0; i < seccion.size(); ++i) {
        const QChar c = seccion[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype cierre = seccion.indexOf(c, i + 1);
            const qsizetype fin = cierre < 0 ? seccion.size() : cierre;
            for (QChar q : seccion.sliced(i + 1, fin - i - 1))
                ponerLiteral(q);
            i = fin;
        } else if (c == u'0' || c == u'#') {
            volcar();
            if (trasPunto) {
                salida += c;
            } else if (!enterosPuestos) {
                salida += codigoEnteros;
                enterosPuestos = true;
            }
        } else if (c == u'.') {
            if (!trasPunto) {
                trasPunto = true;
                volcar();
                // A format such as ",.00" with no integer placeholder still gets its grouped
                // integer code before the point; without grouping, ".00" stays ".00".
                if (!enterosPuestos && miles) {
                    salida += codigoEnteros;
                    enterosPuestos = true;
                }
                salida += u'.';
            }
        } else if (c != u',') {
            ponerLiteral(c);
        }
    }
    volcar();
    return salida;
}

// Characters of XML names, as both XML 1.0 editions read them: within the fifth edition's
// ranges (without ":") and of the Unicode classes the fourth edition's tables are made of;
// nothing outside the basic plane.
bool enRangosNombre(char32_t c)
{
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U'_'
            || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
            || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF)
            || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
            || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
            || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD);
}

// ASCII letters and '_' start a name (':' never does); any other code point must be an upper,
// lower, title-case or other letter and also lie in enRangosNombre.
bool esInicioNombre(char32_t c)
{
    if (c < 0x80)
        return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U'_';
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Other:
        return enRangosNombre(c);
    default:
        return false;
    }
}

// Besides the start characters, ASCII '-', '.' and digits are allowed, as are U+00B7 and combining
// marks or decimal digits, which count when they lie in enRangosNombre or in U+0300 to U+036F, a
// block outside those ranges.
bool esParteNombre(char32_t c)
{
    if (c < 0x80)
        return esInicioNombre(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9');
    if (c == 0xB7 || esInicioNombre(c))
        return true;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
        return enRangosNombre(c) || (c >= 0x300 && c <= 0x36F);
    default:
        return false;
    }
}

// Element names for the columns, made unique with "_2", "_3"...
QStringList nombresElementos(const FuenteExportacion &fuente)
{
    // Two columns titled "Importe" give "Importe" and "Importe_2"; when "Importe_2" is already
    // taken by a title, the counter goes on to "_3".
    QStringList nombres;
    QSet<QString> usados;
    for (int c = 0; c < fuente.columnasExportacion(); ++c) {
        const QString base = nombreElementoXml(fuente.tituloExportacion(c), c + 1);
        QString nombre = base;
        for (int n = 2; usados.contains(nombre); ++n)
            nombre = base + u'_' + QString::number(n);
        usados.insert(nombre);
        nombres.append(nombre);
    }
    return nombres;
}

// How the workbook writes one column.
struct ColumnaExcel
{
    enum class Clase { Numero, Fecha, FechaHora, Hora, Texto };
    Clase clase = Clase::Texto;
    // nullptr means the cell uses no format and shows as General.
    lxw_format *dato = nullptr;
    lxw_format *dia = nullptr; // a moment at midnight sharp: its day alone, as the grid shows it
    lxw_format *sumario = nullptr;
    // Starts at the title's length plus one; it grows with the texts of the first filasMedidas
    // data rows.
    int ancho = 0; // characters
};

// Binary and text columns, and any value the switch leaves out, are written as text.
ColumnaExcel::Clase claseExcel(TipoDato tipo)
{
    switch (tipo) {
    case TipoDato::Entero:
    case TipoDato::Real:
        return ColumnaExcel::Clase::Numero;
    case TipoDato::Fecha:
        return ColumnaExcel::Clase::Fecha;
    case TipoDato::FechaHora:
        return ColumnaExcel::Clase::FechaHora;
    case TipoDato::Hora:
        return ColumnaExcel::Clase::Hora;
    case TipoDato::Texto:
    case TipoDato::Binario:
        break;
    }
    return ColumnaExcel::Clase::Texto;
}

lxw_error escribirTextoExcel(lxw_worksheet *hoja, lxw_row_t fila, lxw_col_t columna,
                             const QString &texto, lxw_format *formato)
{
    // An empty text leaves the cell blank rather than writing an empty string.
    if (texto.isEmpty())
        return LXW_NO_ERROR;
    // Cut to Excel's cell limit in UTF-16 units; a high surrogate left at the cut is dropped so
    // the UTF-8 conversion gets no half character.
    QString corto = texto.first(std::min(texto.size(), maximoTextoExcel));
    if (!corto.isEmpty() && corto.back().isHighSurrogate())
        corto.chop(1);
    return worksheet_write_string(hoja, fila, columna, corto.toUtf8().constData(), formato);
}

// A typed cell; a value that does not fit the column's kind is written as its text.
lxw_error escribirCeldaExcel(lxw_worksheet *hoja, lxw_row_t fila, lxw_col_t columna,
                             ColumnaExcel::Clase clase, const QVariant &valor, const QString &texto,
                             lxw_format *formato)
{
    // A null value falls back to the displayed text, which may be empty and then leaves the cell
    // blank.
    if (valor.isNull())
        return escribirTextoExcel(hoja, fila, columna, texto, formato);
    switch (clase) {
    case ColumnaExcel::Clase::Numero: {
        bool ok = false;
        const double numero = valor.toDouble(&ok);
        // NaN and infinities are not written as numbers; they go out as the grid's text.
        if (ok && std::isfinite(numero))
            return worksheet_write_number(hoja, fila, columna, numero, formato);
        break;
    }
    case ColumnaExcel::Clase::Fecha:
    case ColumnaExcel::Clase::FechaHora: {
        // A plain date becomes midnight of that day. Dates outside the years 1900 to 9999, or
        // invalid ones, go out as text instead of a date serial.
        const QDateTime momento = valor.typeId() == QMetaType::QDate ? valor.toDate().startOfDay()
                                                                     : valor.toDateTime();
        const QDate d = momento.date();
        const QTime t = momento.time();
        if (d.isValid() && d.year() >= 1900 && d.year() <= 9999) {
            lxw_datetime dt {d.year(), d.month(),  d.day(),
                             t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
            return worksheet_write_datetime(hoja, fila, columna, &dt, formato);
        }
        break;
    }
    case ColumnaExcel::Clase::Hora: {
        const QTime t = valor.toTime();
        // A time is stored as a fraction of a day: 06:00 is 21,600,000 ms, and 21,600,000 /
        // 86,400,000 gives 0.25.
        if (t.isValid())
            return worksheet_write_number(hoja, fila, columna,
                                          t.msecsSinceStartOfDay() / 86400000.0, formato);
        break;
    }
    case ColumnaExcel::Clase::Texto:
        break;
    }
    return escribirTextoExcel(hoja, fila, columna, texto, formato);
}

using LibroExcel = std::unique_ptr<lxw_workbook, decltype(&lxw_workbook_free)>;

bool falloExcel(QString *error, lxw_error codigo)
{
    // libxlsxwriter's own message for the code becomes the reported reason.
    return fallo(error, QString::fromUtf8(lxw_strerror(codigo)));
}

// The dialog glue's description of each file format.
struct DatosFormato
{
    // The dialog's title suffix, the "description|pattern" pairs for filtroDialogo, and the
    // default extension.
    QStringView accion;
    QStringView filtro;
    QStringView extension;
};

// Shows the export's progress after a second and lets the user cancel it.
class DialogoProgreso
{
public:
    // The range runs from 0 to escala, so progress is shown in thousandths whatever the row count.
    DialogoProgreso(QWidget *padre, const QString &nombre)
        : dialogo_(u"Exportando "_s + nombre + u"..."_s, u"Cancelar"_s, 0, escala, padre)
    {
        dialogo_.setWindowTitle(u"Exportación"_s);
        // The grid must not change while it is read.
        dialogo_.setWindowModality(Qt::ApplicationModal);
        // The dialog appears only if the export still runs after a second.
        dialogo_.setMinimumDuration(1000);
        // Reaching the maximum neither hides nor resets the dialog, so a cancel pressed near the
        // end is still seen by wasCanceled.
        dialogo_.setAutoClose(false);
        dialogo_.setAutoReset(false);
    }

    ProgresoExportacion funcion()
    {
        // The lambda captures this, so it is valid only while the DialogoProgreso lives. 256 rows
        // done of 600 gives 426; an empty list shows the full bar.
        return [this](qsizetype hechas, qsizetype total) {
            dialogo_.setValue(total > 0 ? static_cast<int>(hechas * escala / total) : escala);
            return !dialogo_.wasCanceled();
        };
    }

private:
    static constexpr int escala = 1000;
    QProgressDialog dialogo_;
};

} // namespace

bool exportarTexto(const FuenteExportacion &fuente, const QString &ruta, const QString &caracter,
                   QString *error, const ProgresoExportacion &progreso)
{
    Destino destino(ruta);
    if (!destino.abrir(error))
        return false;
    const qsizetype filas = fuente.filasExportacion();
    Avance avance(progreso, filas);
    if (!avance.empezar())
        return destino.cancelar(error);
    if (!destino.escribir((lineaTitulos(fuente) + u"\r\n"_s).toUtf8(), error))
        return false;
    for (qsizetype f = 0; f < filas; ++f) {
        if (!destino.escribir(lineaFila(fuente, f, caracter).toUtf8(), error))
            return false;
        if (!avance.filaHecha(f))
            return destino.cancelar(error);
    }
    return destino.cerrar(error);
}

QString textoPortapapeles(const FuenteExportacion &fuente)
{
    QString texto = lineaTitulos(fuente);
    for (qsizetype f = 0; f < fuente.filasExportacion(); ++f)
        texto += lineaFila(fuente, f, QString());
    return texto;
}

// The C library's numbers in the "C" locale on this thread while it lives. The workbook
// library writes its numbers (values, dates, margins) with printf, which follows the process's
// Spanish locale: "981,31" in the XML, read by a spreadsheet as 981 or not at all.
class NumerosEnLocaleC
{
public:
    // If newlocale fails, c_ is null and nothing is switched or restored. uselocale affects this
    // thread only, and the previous locale is put back on destruction.
    NumerosEnLocaleC()
        : c_(newlocale(LC_ALL_MASK, "C", locale_t(nullptr)))
        , anterior_(c_ ? uselocale(c_) : locale_t(nullptr))
    { }
    ~NumerosEnLocaleC()
    {
        if (!c_)
            return;
        uselocale(anterior_);
        freelocale(c_);
    }
    NumerosEnLocaleC(const NumerosEnLocaleC &) = delete;
    NumerosEnLocaleC &operator=(const NumerosEnLocaleC &) = delete;

private:
    locale_t c_;
    locale_t anterior_;
};

bool exportarXlsx(const FuenteExportacion &fuente, const QString &ruta, const QString &nombreHoja,
                  QString *error, const ProgresoExportacion &progreso)
{
    const int columnas = fuente.columnasExportacion();
    const qsizetype filas = fuente.filasExportacion();
    // Works out the sheet's size before anything is opened, so a list that cannot fit fails with
    // no file created.
    const bool conSumario = tieneSumario(fuente);
    if (columnas > LXW_COL_MAX)
        return fallo(error, u"Excel admite como mucho 16.384 columnas en una hoja."_s);
    // One row for the titles, one per data or group row, and one more for the footer when there is
    // one.
    if (1 + filas + (conSumario ? 1 : 0) > LXW_ROW_MAX)
        return fallo(error, u"Excel admite como mucho 1.048.576 filas en una hoja."_s);

    Destino destino(ruta);
    // The destination is opened first, so an unwritable path fails before any work is done.
    if (!destino.abrir(error))
        return false;
    // The library writes the workbook to a path of its own; it is copied over once complete,
    // so that a failure is reported with the system's reason for the destination.
    QTemporaryDir temporal;
    if (!temporal.isValid())
        return fallo(error, temporal.errorString());
    // Not const because libxlsxwriter takes the folder as a char pointer; it must outlive the
    // workbook, which uses it until workbook_close.
    QByteArray carpetaTemporal = QFile::encodeName(temporal.path());
    const QString rutaLibro = temporal.filePath(u"libro.xlsx"_s);
    // Declared before the workbook and kept to the end of the function, so the locale also covers
    // workbook_close, where the sheet's XML is finished.
    const NumerosEnLocaleC numeros;
    lxw_workbook_options opciones {};
    opciones.tmpdir = carpetaTemporal.data();
    // Rows go to the temporary folder as they are written (they are written in order): kept
    // in memory, every cell of a long list would stay allocated until the workbook closes.
    opciones.constant_memory = LXW_TRUE;
    LibroExcel libro(workbook_new_opt(QFile::encodeName(rutaLibro).constData(), &opciones),
                     &lxw_workbook_free);
    if (!libro)
        return fallo(error, u"No hay memoria suficiente para crear el libro."_s);
    lxw_worksheet *hoja
            = workbook_add_worksheet(libro.get(), nombreHojaExcel(nombreHoja).toUtf8().constData());
    if (!hoja)
        return fallo(error, u"No se ha podido crear la hoja del libro."_s);

    lxw_format *negrita = workbook_add_format(libro.get());
    format_set_bold(negrita);
    std::vector<ColumnaExcel> formatos(static_cast<size_t>(columnas));
    // Builds every column's formats before any cell is written; dates, date-times and times get
    // fixed day/month/year codes, and numbers get the grid's format translated.
    for (int c = 0; c < columnas; ++c) {
        ColumnaExcel &col = formatos[static_cast<size_t>(c)];
        col.clase = claseExcel(fuente.tipoExportacion(c));
        QString codigo;
        switch (col.clase) {
        case ColumnaExcel::Clase::Numero:
            codigo = formatoNumeroExcel(fuente.formatoExportacion(c));
            break;
        case ColumnaExcel::Clase::Fecha:
            codigo = u"dd/mm/yyyy"_s;
            break;
        case ColumnaExcel::Clase::FechaHora:
            codigo = u"dd/mm/yyyy hh:mm:ss"_s;
            break;
        case ColumnaExcel::Clase::Hora:
            codigo = u"hh:mm:ss"_s;
            break;
        case ColumnaExcel::Clase::Texto:
            break;
        }
        // A code longer than the library keeps would be cut into nonsense: General instead.
        auto formatoNumero = [&](const QString &codigoFormato, bool conNegrita) -> lxw_format * {
            const QByteArray codigoUtf8 = codigoFormato.toUtf8();
            // An empty code gives General (nullptr), or plain bold for the footer.
            if (codigoUtf8.isEmpty() || codigoUtf8.size() >= LXW_FORMAT_FIELD_LEN)
                return conNegrita ? negrita : nullptr;
            lxw_format *formato = workbook_add_format(libro.get());
            format_set_num_format(formato, codigoUtf8.constData());
            if (conNegrita)
                format_set_bold(formato);
            return formato;
        };
        col.dato = formatoNumero(codigo, false);
        // The footer's total in the format the footer shows it in.
        col.sumario = formatoNumero(formatoNumeroExcel(fuente.formatoSumarioExportacion(c)), true);
        // Only date-time columns get the extra day-only format.
        if (col.clase == ColumnaExcel::Clase::FechaHora)
            col.dia = formatoNumero(u"dd/mm/yyyy"_s, false);
    }
    std::map<int, lxw_format *> formatosGrupo;
    // One bold format per group level, created the first time that level appears; the level is
    // clamped to 0 to 15 and used as the indent, so level 20 shares the format of 15.
    auto formatoGrupo = [&](int nivel) {
        nivel = std::clamp(nivel, 0, 15);
        lxw_format *&formato = formatosGrupo[nivel];
        if (!formato) {
            formato = workbook_add_format(libro.get());
            format_set_bold(formato);
            if (nivel > 0)
                format_set_indent(formato, static_cast<uint8_t>(nivel));
        }
        return formato;
    };

    lxw_error resultado = LXW_NO_ERROR;
    for (int c = 0; c < columnas && resultado == LXW_NO_ERROR; ++c) {
        const QString titulo = fuente.tituloExportacion(c);
        ColumnaExcel &col = formatos[static_cast<size_t>(c)];
        // The title sets the first width: "Importe" (7 characters) starts at 8.
        col.ancho = static_cast<int>(titulo.size()) + 1;
        resultado = escribirTextoExcel(hoja, 0, static_cast<lxw_col_t>(c), titulo, negrita);
    }
    if (resultado != LXW_NO_ERROR)
        return falloExcel(error, resultado);

    Avance avance(progreso, filas);
    if (!avance.empezar())
        return destino.cancelar(error);
    for (qsizetype f = 0; f < filas; ++f) {
        // Row 0 holds the titles, so data row f goes to sheet row f + 1.
        const auto fila = static_cast<lxw_row_t>(f + 1);
        if (fuente.esGrupoExportacion(f)) {
            // A group row has only its text, in the first column, with the bold format of its
            // level.
            resultado = escribirTextoExcel(hoja, fila, 0, fuente.textoGrupoExportacion(f),
                                           formatoGrupo(fuente.nivelGrupoExportacion(f)));
        } else {
            for (int c = 0; c < columnas && resultado == LXW_NO_ERROR; ++c) {
                ColumnaExcel &col = formatos[static_cast<size_t>(c)];
                const QString texto = fuente.textoExportacion(f, c);
                // Only the first filasMedidas rows are measured, which bounds the work on long
                // lists.
                if (f < filasMedidas)
                    col.ancho = std::max(col.ancho, static_cast<int>(texto.size()));
                const QVariant valor = fuente.valorExportacion(f, c);
                lxw_format *formato = col.dato;
                // A date-time at exactly 00:00 shows only its day, as the grid shows it; other
                // times keep the full format.
                if (col.dia && valor.typeId() == QMetaType::QDateTime
                    && valor.toDateTime().time() == QTime(0, 0))
                    formato = col.dia;
                resultado = escribirCeldaExcel(hoja, fila, static_cast<lxw_col_t>(c), col.clase,
                                               valor, texto, formato);
            }
        }
        if (resultado != LXW_NO_ERROR)
            return falloExcel(error, resultado);
        if (!avance.filaHecha(f))
            return destino.cancelar(error);
    }
    if (conSumario) {
        // The footer takes the row after the last data row.
        const auto fila = static_cast<lxw_row_t>(filas + 1);
        for (int c = 0; c < columnas && resultado == LXW_NO_ERROR; ++c) {
            const ColumnaExcel &col = formatos[static_cast<size_t>(c)];
            const QVariant valor = fuente.valorSumarioExportacion(c);
            const QString texto = fuente.textoSumarioExportacion(c);
            const bool tipado = !valor.isNull();
            // A count or a sum is a number whatever the column holds.
            resultado = escribirCeldaExcel(hoja, fila, static_cast<lxw_col_t>(c),
                                           tipado ? ColumnaExcel::Clase::Numero
                                                  : ColumnaExcel::Clase::Texto,
                                           valor, texto, tipado ? col.sumario : negrita);
        }
        if (resultado != LXW_NO_ERROR)
            return falloExcel(error, resultado);
    }
    for (int c = 0; c < columnas; ++c) {
        // Two characters of margin, then kept between 6 and 60: a longest text of 12 characters
        // gives 14.
        const int ancho = std::clamp(formatos[static_cast<size_t>(c)].ancho + 2, anchoMinimoExcel,
                                     anchoMaximoExcel);
        worksheet_set_column(hoja, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), ancho,
                             nullptr);
    }
    // Freezes the title row so it stays visible while scrolling.
    worksheet_freeze_panes(hoja, 1, 0);

    // workbook_close frees the workbook as well, so the unique_ptr gives it up first. The finished
    // file exists only after this call.
    resultado = workbook_close(libro.release());
    if (resultado != LXW_NO_ERROR)
        return falloExcel(error, resultado);

    QFile hecho(rutaLibro);
    if (!hecho.open(QIODevice::ReadOnly))
        return fallo(error, hecho.errorString());
    // Copied in 1 MiB pieces. An empty read before the end counts as a read error; a write error
    // leaves the destination untouched.
    while (!hecho.atEnd()) {
        const QByteArray trozo = hecho.read(1 << 20);
        if (trozo.isEmpty())
            return fallo(error, hecho.errorString());
        if (!destino.escribir(trozo, error))
            return false;
    }
    return destino.cerrar(error);
}

bool exportarHtml(const FuenteExportacion &fuente, const QString &ruta, const QString &titulo,
                  QString *error, const ProgresoExportacion &progreso)
{
    Destino destino(ruta);
    if (!destino.abrir(error))
        return false;
    const int columnas = fuente.columnasExportacion();
    const qsizetype filas = fuente.filasExportacion();
    Avance avance(progreso, filas);
    if (!avance.empezar())
        return destino.cancelar(error);

    // Builds one table row from a column-to-text callable, shared by data rows and the footer;
    // numeric columns get class "n", which the style sheet right-aligns.
    auto celdas = [&](auto texto) -> QString {
        QString linea = u"<tr>"_s;
        for (int c = 0; c < columnas; ++c) {
            linea += esNumerico(fuente.tipoExportacion(c)) ? u"<td class=\"n\">"_s : u"<td>"_s;
            linea += html(texto(c)) + u"</td>"_s;
        }
        return linea + u"</tr>\n"_s;
    };

    QString cabecera = u"<!DOCTYPE html>\n"
                       "<html lang=\"es\">\n"
                       "<head>\n"
                       "<meta charset=\"utf-8\"/>\n"
                       "<title>"_s
            + html(titulo)
            + u"</title>\n"
              "<style>\n"
              "table { border-collapse: collapse; }\n"
              "th, td { border: 1px solid #999; padding: 2px 6px; }\n"
              "th { background: #eee; }\n"
              "td.n { text-align: right; }\n"
              "tr.grupo td, tfoot td { font-weight: bold; }\n"
              "</style>\n"
              "</head>\n"
              "<body>\n"
              "<table>\n"
              "<thead>\n"
              "<tr>"_s;
    for (int c = 0; c < columnas; ++c)
        cabecera += u"<th>"_s + html(fuente.tituloExportacion(c)) + u"</th>"_s;
    cabecera += u"</tr>\n</thead>\n<tbody>\n"_s;
    if (!destino.escribir(cabecera.toUtf8(), error))
        return false;

    for (qsizetype f = 0; f < filas; ++f) {
        QString linea;
        if (fuente.esGrupoExportacion(f)) {
            const int nivel = fuente.nivelGrupoExportacion(f);
            // A group row spans all columns (at least 1, so the colspan stays valid with no
            // columns) and is indented 2em per level: level 3 gives 6em.
            linea = u"<tr class=\"grupo\"><td colspan=\""_s + QString::number(std::max(columnas, 1))
                    + u'"'
                    + (nivel > 0 ? u" style=\"padding-left: "_s + QString::number(nivel * 2)
                                       + u"em\""_s
                                 : QString())
                    + u'>' + html(fuente.textoGrupoExportacion(f)) + u"</td></tr>\n"_s;
        } else {
            linea = celdas([&](int c) { return fuente.textoExportacion(f, c); });
        }
        if (!destino.escribir(linea.toUtf8(), error))
            return false;
        if (!avance.filaHecha(f))
            return destino.cancelar(error);
    }

    QString pie = u"</tbody>\n"_s;
    // The footer row shows the summary texts, not their typed values.
    if (tieneSumario(fuente))
        pie += u"<tfoot>\n"_s + celdas([&](int c) { return fuente.textoSumarioExportacion(c); })
                + u"</tfoot>\n"_s;
    pie += u"</table>\n</body>\n</html>\n"_s;
    if (!destino.escribir(pie.toUtf8(), error))
        return false;
    return destino.cerrar(error);
}

bool exportarXml(const FuenteExportacion &fuente, const QString &ruta, QString *error,
                 const ProgresoExportacion &progreso)
{
    Destino destino(ruta);
    if (!destino.abrir(error))
        return false;
    const int columnas = fuente.columnasExportacion();
    const qsizetype filas = fuente.filasExportacion();
    // Element names are worked out once for all rows, so the same column has the same element in
    // every ROW and in FOOTER.
    const QStringList nombres = nombresElementos(fuente);
    Avance avance(progreso, filas);
    if (!avance.empezar())
        return destino.cancelar(error);

    // The writer writes straight into the save file; its errors come from the device and are
    // checked after each row.
    QXmlStreamWriter xml(&destino.fichero());
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(u"GRID"_s);
    xml.writeAttribute(u"ExportVersion"_s, u"1.0"_s);
    for (qsizetype f = 0; f < filas; ++f) {
        if (fuente.esGrupoExportacion(f)) {
            xml.writeStartElement(u"GROUP"_s);
            xml.writeAttribute(u"level"_s, QString::number(fuente.nivelGrupoExportacion(f)));
            xml.writeCharacters(textoXmlValido(fuente.textoGrupoExportacion(f)));
            xml.writeEndElement();
        } else {
            xml.writeStartElement(u"ROW"_s);
            for (int c = 0; c < columnas; ++c)
                xml.writeTextElement(nombres[c], textoXmlValido(fuente.textoExportacion(f, c)));
            xml.writeEndElement();
        }
        if (xml.hasError()) {
            // The reason is read before cancelar, which clears the error, and fallo then sets it;
            // in the other order the failure would look like a cancel.
            const QString razon = destino.fichero().errorString();
            destino.cancelar(error);
            return fallo(error, razon);
        }
        if (!avance.filaHecha(f))
            return destino.cancelar(error);
    }
    if (tieneSumario(fuente)) {
        xml.writeStartElement(u"FOOTER"_s);
        for (int c = 0; c < columnas; ++c)
            xml.writeTextElement(nombres[c], textoXmlValido(fuente.textoSumarioExportacion(c)));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError()) {
        const QString razon = destino.fichero().errorString();
        destino.cancelar(error);
        return fallo(error, razon);
    }
    return destino.cerrar(error);
}

QString formatoNumeroExcel(QStringView formato)
{
    // An empty format, seen as one empty section, gives an empty code, and the workbook then uses
    // General.
    const QList<QStringView> lista = seccionesFormato(formato);
    if (lista.size() == 1 && lista[0].isEmpty())
        return {};
    const QString positivo = seccionExcel(lista[0]);
    QString codigo = positivo;
    if (lista.size() >= 2)
        codigo += u';' + (lista[1].isEmpty() ? u"\"-\""_s + positivo : seccionExcel(lista[1]));
    if (lista.size() >= 3)
        codigo += u';' + (lista[2].isEmpty() ? positivo : seccionExcel(lista[2]));
    return codigo;
}

QString nombreHojaExcel(QStringView nombre)
{
    QString hoja = nombre.toString();
    for (QChar &c : hoja) {
        // Characters Excel refuses in sheet names become '_': "Ventas 1/2" becomes "Ventas 1_2".
        if (QStringView(u"[]:*?/\\").contains(c))
            c = u'_';
    }
    // Excel's 31-character limit; a high surrogate left at the cut is dropped.
    if (hoja.size() > 31) {
        hoja.truncate(31);
        if (hoja.back().isHighSurrogate())
            hoja.chop(1);
    }
    if (hoja.startsWith(u'\''))
        hoja[0] = u'_';
    if (hoja.endsWith(u'\''))
        hoja[hoja.size() - 1] = u'_';
    // A name that is blank or only spaces becomes "Hoja1".
    return hoja.trimmed().isEmpty() ? u"Hoja1"_s : hoja;
}

QString nombreElementoXml(QStringView titulo, int numero)
{
    // An empty title is named by its 1-based position: "Columna3".
    if (titulo.isEmpty())
        return u"Columna"_s + QString::number(numero);
    QString nombre;
    const QList<uint> puntos = titulo.toUcs4();
    for (uint punto : puntos) {
        const auto c = static_cast<char32_t>(punto);
        // Each code point that cannot appear in a name becomes '_', and one that can is copied.
        nombre += esParteNombre(c) ? QString::fromUcs4(&c, 1) : u"_"_s;
    }
    // A name that cannot start with its first code point gets a leading '_': "3 meses" becomes
    // "3_meses" and then "_3_meses".
    if (!esInicioNombre(static_cast<char32_t>(puntos.front())) && nombre.front() != u'_')
        nombre.prepend(u'_');
    return nombre;
}

// Replaceable hook for choosing the path; it starts as the real save dialog, and an empty function
// makes every export end as if the dialog had been cancelled.
std::function<QString(const PeticionFichero &)> ExportadorLista::elegirFichero
        = &ExportadorLista::dialogoGuardar;

ExportadorLista::ExportadorLista(QWidget *padre, FuenteExportacion &fuente, Parametros parametros)
    : padre_(padre)
    , fuente_(fuente)
    , parametros_(std::move(parametros))
{ }

bool ExportadorLista::actEnviarExcel()
{
    return exportarFichero(Formato::Excel);
}

bool ExportadorLista::actEnviarHTML()
{
    return exportarFichero(Formato::Html);
}

bool ExportadorLista::actEnviarTodosXML()
{
    return exportarFichero(Formato::Xml);
}

bool ExportadorLista::actEnviarTodosTexto()
{
    return exportarFichero(Formato::Texto);
}

bool ExportadorLista::actEnviarPortaPapeles()
{
    // The clipboard gets the same tab layout as the text file, with no enclosing characters and no
    // blank line after the titles.
    if (vacioRechazado())
        return false;
    QGuiApplication::clipboard()->setText(textoPortapapeles(fuente_));
    exportado();
    return true;
}

QString ExportadorLista::filtroDialogo(QStringView pares)
{
    const QList<QStringView> partes = pares.split(u'|');
    QStringList filtros;
    for (qsizetype i = 0; i < partes.size(); i += 2) {
        QString filtro = partes[i].toString();
        if (i + 1 < partes.size()) {
            const QString patron = partes[i + 1].toString();
            if (!filtro.endsWith(u'(' + patron + u')'))
                filtro += u" ("_s + patron + u')';
        }
        filtros.append(filtro);
    }
    return filtros.join(u";;"_s);
}

QString ExportadorLista::dialogoGuardar(const PeticionFichero &peticion)
{
    QFileDialog dialogo(peticion.padre, peticion.titulo, peticion.carpeta, peticion.filtro);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setSizeGripEnabled(true);
    dialogo.setDefaultSuffix(peticion.extension);
    QString nombre = peticion.nombre;
    // Slashes in the proposed name would be read as folders, so they become '_'.
    nombre.replace(u'/', u'_').replace(u'\\', u'_');
    if (!nombre.isEmpty())
        dialogo.selectFile(peticion.extension.isEmpty() ? nombre
                                                        : nombre + u'.' + peticion.extension);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return {};
    QString ruta = dialogo.selectedFiles().constFirst();
    // A path typed without an extension gets the format's own one.
    if (!peticion.extension.isEmpty() && QFileInfo(ruta).suffix().isEmpty())
        ruta += u'.' + peticion.extension;
    return ruta;
}

bool ExportadorLista::exportarFichero(Formato formato)
{
    static constexpr DatosFormato datos[] = {
            {u" a Excel", u"Ficheros Excel (*.xlsx)|*.xlsx|Todos los ficheros|*.*", u"xlsx"},
            {u" a HTML",
             u"Ficheros HTML (*.html)|*.html|Ficheros HTML (*.htm)|*.htm|Todos los ficheros|*.*",
             u"html"},
            {u" a XML", u"Ficheros XML (*.xml)|*.xml|Todos los ficheros|*.*", u"xml"},
            {u" a texto sin formato",
             u"Ficheros de texto (*.txt)|*.txt|Ficheros Word (*.doc)|*.doc|Todos los ficheros|*.*",
             u"txt"},
    };
    if (vacioRechazado())
        return false;

    // Indexed by the Formato value, so each row of datos must sit at its value's position.
    const DatosFormato &dato = datos[static_cast<int>(formato)];
    PeticionFichero peticion;
    peticion.padre = padre_;
    peticion.titulo = u"Exportar "_s + parametros_.nombre + dato.accion;
    peticion.filtro = filtroDialogo(dato.filtro);
    peticion.extension = dato.extension.toString();
    peticion.carpeta = carpetaExportados();
    peticion.nombre = parametros_.nombre;
    // An empty path, from a cancelled dialog or an empty hook, ends the export with no message.
    const QString ruta = elegirFichero ? elegirFichero(peticion) : QString();
    if (ruta.isEmpty())
        return false;

    QString caracter;
    // Only the text export asks for an enclosing character; a refused answer ends it here.
    if (formato == Formato::Texto && !pedirCaracter(caracter))
        return false;

    QString error;
    bool escrito = false;
    {
        // The block closes the progress dialog before any message is shown.
        DialogoProgreso progreso(padre_, parametros_.nombre);
        switch (formato) {
        case Formato::Excel:
            escrito = exportarXlsx(fuente_, ruta, parametros_.nombre, &error, progreso.funcion());
            break;
        case Formato::Html:
            escrito = exportarHtml(fuente_, ruta, parametros_.nombre, &error, progreso.funcion());
            break;
        case Formato::Xml:
            escrito = exportarXml(fuente_, ruta, &error, progreso.funcion());
            break;
        case Formato::Texto:
            escrito = exportarTexto(fuente_, ruta, caracter, &error, progreso.funcion());
            break;
        }
    }
    if (!escrito) {
        // An empty reason means the user stopped it from the progress dialog.
        if (!error.isEmpty())
            mensajes().error(u"No se han podido exportar los datos a \""_s + ruta + u"\":\n"_s
                             + error);
        return false;
    }
    exportado();
    return true;
}

bool ExportadorLista::vacioRechazado() const
{
    // Empty lists are turned away only when compruebaVacio asks for it; otherwise an empty export
    // still writes the titles.
    if (!parametros_.compruebaVacio || fuente_.filasExportacion() > 0)
        return false;
    mensajes().aviso(u"No hay datos para exportar."_s);
    return true;
}

// The enclosing character of the text export: "|" in quiet mode, otherwise asked with "#"
// proposed (kept when the box is cancelled). False, after the warning, for a longer answer.
bool ExportadorLista::pedirCaracter(QString &caracter) const
{
    // In quiet mode no box is shown and "|" is used.
    caracter = parametros_.silencioso ? u"|"_s : u"#"_s;
    if (parametros_.silencioso)
        return true;
    QString respuesta = caracter;
    if (mensajes().pedirTexto(u"Separador para campos..."_s,
                              u"Introduzca un carácter que será el separador de campos:"_s,
                              respuesta))
        caracter = respuesta;
    // Counted in code points, so a character outside the basic plane counts as one. An empty
    // answer passes, and values then go out without enclosing characters.
    if (caracter.toUcs4().size() >= 2) {
        mensajes().aviso(u"Sólo debe seleccionar un carácter. Se anulará el proceso."_s);
        return false;
    }
    return true;
}

void ExportadorLista::exportado() const
{
    // Quiet mode also skips the success message.
    if (!parametros_.silencioso)
        mensajes().informacion(u"Los datos han sido exportados correctamente."_s);
}

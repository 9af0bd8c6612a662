#pragma once

#include <QString>
#include <QStringView>

#include <functional>

class FuenteExportacion;
class QWidget;

// Called every few rows while an export writes, with the rows written and the rows in all;
// returning false cancels the export.
using ProgresoExportacion = std::function<bool(qsizetype hechas, qsizetype total)>;

// The writers. Each writes every row of the source, as the grid shows it, to ruta and replaces
// the file only once it is complete, so a failed or cancelled export leaves an earlier file as
// it was. On failure they return false and put the operating system's reason in *error (when
// error is not null); a cancel through progreso returns false and leaves *error empty.

// Plain text, UTF-8 without byte order mark, every line ended by "\r\n": the captions joined by
// tabs, an empty line, then one line per row with each displayed value between two caracter
// (empty: no enclosing) and the values joined by tabs; a group row is its text alone.
[[nodiscard]] bool exportarTexto(const FuenteExportacion &fuente, const QString &ruta,
                                 const QString &caracter, QString *error = nullptr,
                                 const ProgresoExportacion &progreso = {});

// The text the clipboard receives: the captions joined by tabs, then one line per row with the
// displayed values joined by tabs (a group row is its text alone), every line ended by "\r\n".
[[nodiscard]] QString textoPortapapeles(const FuenteExportacion &fuente);

// An .xlsx workbook of one sheet named after nombreHoja (see nombreHojaExcel): the captions as a
// bold, frozen first row; numbers, dates and times as typed cells with formats following the
// grid's; texts as strings; NULL as an empty cell; group rows as bold text in the first column,
// indented by depth; the footer aggregates, when the grid has any, in a row under the data.
[[nodiscard]] bool exportarXlsx(const FuenteExportacion &fuente, const QString &ruta,
                                const QString &nombreHoja, QString *error = nullptr,
                                const ProgresoExportacion &progreso = {});

// A UTF-8 HTML page titled titulo holding one table: the captions as header cells, one row per
// grid row with the displayed values (a group row is one cell across all columns), the footer
// as the table's foot. Every text is escaped; the page is also well-formed XML.
[[nodiscard]] bool exportarHtml(const FuenteExportacion &fuente, const QString &ruta,
                                const QString &titulo, QString *error = nullptr,
                                const ProgresoExportacion &progreso = {});

// A UTF-8 XML document with root <GRID ExportVersion="1.0">: one <ROW> per data row with one
// child per visible column (named by nombreElementoXml from its caption, holding the displayed
// value), <GROUP level="n">text</GROUP> for a group row, and a <FOOTER> like a row when the
// grid has footer aggregates.
[[nodiscard]] bool exportarXml(const FuenteExportacion &fuente, const QString &ruta,
                               QString *error = nullptr, const ProgresoExportacion &progreso = {});

// The Excel number format for a grid display format ("pos;neg;zero", see formatearNumero): the
// same placeholders, grouping and decimals, the literal text quoted (so "%" does not scale);
// an empty negative section becomes the positive one with "-", an empty zero section the
// positive one. An empty format gives "" (Excel's General).
[[nodiscard]] QString formatoNumeroExcel(QStringView formato);

// A sheet name Excel accepts: the characters []:*?/\ replaced by "_", an apostrophe at either
// end too, cut to 31 characters; "Hoja1" when nothing is left.
[[nodiscard]] QString nombreHojaExcel(QStringView nombre);

// A valid XML element name for a caption: invalid characters replaced by "_", a "_" in front
// when it would start with a digit, "-" or "."; "Columna" + numero for an empty caption.
[[nodiscard]] QString nombreElementoXml(QStringView titulo, int numero);

// What the save dialog is asked for.
struct PeticionFichero
{
    QWidget *padre = nullptr;
    QString titulo; // "Exportar Marcas a Excel"
    QString filtro; // in QFileDialog's form: "Ficheros Excel (*.xlsx);;Todos los ficheros (*.*)"
    QString extension; // default extension, without the dot: "xlsx"
    QString carpeta; // initial folder
    QString nombre; // proposed file name without extension: the export noun; "": none
};

// The export commands of a grid (the "Excel" button and its menu): asks for the file and, for
// plain text, the enclosing character, writes with a progress dialog and tells the user how it
// went. The source must outlive the exporter.
class ExportadorLista
{
public:
    struct Parametros
    {
        QString nombre; // the export noun: "Marcas"
        bool compruebaVacio = false; // refuse to export a grid without rows
        bool silencioso = false; // no success message; text export with "|", not asked
    };

    ExportadorLista(QWidget *padre, FuenteExportacion &fuente, Parametros parametros);
    ExportadorLista(const ExportadorLista &) = delete;
    ExportadorLista &operator=(const ExportadorLista &) = delete;

    const Parametros &parametros() const { return parametros_; }

    // The actions; each returns true when the data went out (file written, clipboard set).
    bool actEnviarExcel();
    bool actEnviarHTML();
    bool actEnviarTodosXML();
    bool actEnviarTodosTexto();
    bool actEnviarPortaPapeles();

    // "desc|pattern|desc|pattern" pairs in QFileDialog's form "desc (pattern);;...", the
    // pattern added only when the description does not already end with it.
    static QString filtroDialogo(QStringView pares);

    // Chooses the file to write: its path, or "" when the user cancels. Tests replace it; it
    // starts as dialogoGuardar.
    static std::function<QString(const PeticionFichero &)> elegirFichero;
    // The save dialog: asks before overwriting, resizable, no read-only option; a name typed
    // without extension gets the default one.
    static QString dialogoGuardar(const PeticionFichero &peticion);

private:
    enum class Formato { Excel, Html, Xml, Texto };

    bool exportarFichero(Formato formato);
    bool vacioRechazado() const;
    bool pedirCaracter(QString &caracter) const;
    void exportado() const;

    QWidget *padre_;
    FuenteExportacion &fuente_;
    Parametros parametros_;
};

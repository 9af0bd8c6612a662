#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// Reading of the spreadsheets an import takes: .csv files (RFC 4180) and the first sheet of
// .xlsx workbooks, as rows of texts.

// One row of data: its line in the file (CSV: the line where the record starts; xlsx: the row
// number of the sheet, both counted from 1) and its cells from the first column on.
struct FilaHoja
{
    int linea = 0;
    QStringList celdas;
};

// A sheet: the first row that is not empty is the header; the rows below it that are not
// empty are the data (a row of empty cells is left out). Rows may have fewer or more cells than
// the header.
struct HojaCalculo
{
    QStringList cabecera;
    int lineaCabecera = 0;
    std::vector<FilaHoja> filas;
};

// The text of a CSV file's bytes: UTF-8 (a leading BOM skipped) when they are valid UTF-8,
// else Windows-1252.
[[nodiscard]] QString textoFicheroCsv(QByteArrayView bytes);

// The separator of a CSV text: ";" or ",", whichever appears more often outside quotes in its
// first line (";" on a tie, so a one-column file reads as one column).
[[nodiscard]] QChar separadorCsv(QStringView texto);

// Reads a CSV text with the separator of its first line: fields in double quotes may hold the
// separator, line breaks and doubled quotes (""); a quote inside an unquoted field is taken as
// it is. Lines end with "\r\n", "\n" or "\r". False, with *error (when not null) set to a
// Spanish message naming the line, when a quoted field is still open at the end of the text.
[[nodiscard]] bool leerCsv(QStringView texto, HojaCalculo &salida, QString *error = nullptr);

// Reads the first sheet of an .xlsx workbook (the first in workbook.xml, else
// xl/worksheets/sheet1.xml): shared strings, inline strings, formula results and numbers.
// Numbers are given in the Spanish form analizarNumero reads, without grouping ("1234,5");
// dates stay the serial numbers the workbook stores. Missing cells between others are empty
// texts, placed by their column letters. False, with *error set to a Spanish message, when the
// file cannot be opened, is not a zip archive or its sheet is missing or malformed.
[[nodiscard]] bool leerXlsx(const QString &ruta, HojaCalculo &salida, QString *error = nullptr);

// Reads a spreadsheet by its extension (".csv" or ".xlsx", any case). False, with *error set to
// a Spanish message, when the file cannot be read or its extension is neither.
[[nodiscard]] bool leerHojaCalculo(const QString &ruta, HojaCalculo &salida,
                                   QString *error = nullptr);

// The index (from 0) of the column of a cell reference ("A1" 0, "Z7" 25, "AB12" 27); -1 when
// it does not start with a letter.
[[nodiscard]] int columnaReferencia(QStringView referencia);

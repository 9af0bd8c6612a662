#pragma once

#include "DescriptorTabla.h"
#include "ErrorBD.h"
#include "LectorHojaCalculo.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class Conexion;
struct DatosConfiguracion;

// Import of third parties and articles from a spreadsheet: the header mapped to the table's
// columns, every row checked before anything is written, the accepted rows stored in one
// transaction.

enum class DestinoImportacion { Terceros, Articulos };

// A row refused, with its line in the file and every reason, in the order of the columns.
struct RechazoImportacion
{
    int linea = 0;
    QStringList motivos;
};

// The outcome of checking a sheet: the table, the columns every accepted row fills (in the
// order of its values) and the rows.
struct ValidacionImportacion
{
    const esquema::Tabla *tabla = nullptr;
    std::vector<const esquema::Columna *> columnas;
    // The header texts that name no column of the table; their cells are not imported.
    QStringList cabecerasSinUso;
    struct Fila
    {
        int linea = 0;
        QVariantList valores; // one per entry of `columnas`; a null QVariant stores NULL
    };
    std::vector<Fila> aceptadas;
    std::vector<RechazoImportacion> rechazadas;
};

// Called every few rows while rows are stored, with the rows stored and the rows in all;
// returning false stops the import, which is then rolled back.
using ProgresoImportacion = std::function<bool(qsizetype hechas, qsizetype total)>;

// The table an import fills: "tercero" or "material".
[[nodiscard]] const esquema::Tabla &tablaImportacion(DestinoImportacion destino);

// The column of `tabla` a header names, by its column name or its caption, with case, accents,
// blanks and punctuation ignored ("Cód. tercero", "CODIGO TERCERO" and "codigotercero" name
// the same column); nullptr when none, and for the key and the audit columns, which an import
// never fills.
[[nodiscard]] const esquema::Columna *columnaDeCabecera(const esquema::Tabla &tabla,
                                                        QStringView cabecera);

// The values an empty required column of `destino` takes: for an article, the family, model,
// brand and supplier codes of the settings (as for a new article in the program); none for a
// third party.
[[nodiscard]] QHash<QString, QVariant> valoresDefectoImportacion(DestinoImportacion destino,
                                                                 const DatosConfiguracion &cfg);

// Checks every row of `hoja` for the table of `destino` without writing anything: texts no
// longer than their column, whole numbers and numbers in the Spanish form (analizarNumero),
// dates as "dd/mm/aaaa [hh:mm[:ss]]" or "aaaa-mm-dd [hh:mm[:ss]]", required columns filled,
// codes of other tables that exist, a third party's type one of "Cliente", "Proveedor" and
// "Otro", an article's barcode a valid EAN-13 or EAN-8, and no row repeating the unique key of
// the table (or, for articles, a barcode) of a stored row or of an earlier row of the file.
// A required column left empty takes its value from `valoresDefecto` (by column name) when it
// is there. Columns left empty take what a new row takes in the program: a third party's empty
// CIF and type are stored as "", its registration date and an article's date are now, an
// article's stock is 0. False, with *error set to a Spanish message (and nothing in `salida`),
// when the file cannot be taken at all: no header, two headers for one column, a required
// column with no header and no default, or a database error while reading the stored keys.
[[nodiscard]] bool validarImportacion(Conexion &conexion, DestinoImportacion destino,
                                      const HojaCalculo &hoja,
                                      const QHash<QString, QVariant> &valoresDefecto,
                                      ValidacionImportacion &salida, QString *error = nullptr);

// Stores the accepted rows of `validacion` in one transaction, one prepared INSERT per row,
// with `codigoUsuario` (0: none) and now as who and when created them. False, with nothing
// stored and *error set (when not null), when the server refuses a row or the transaction, or
// when `progreso` stops it; a stop leaves *error empty. *importadas gets the rows stored.
[[nodiscard]] bool importarFilas(Conexion &conexion, const ValidacionImportacion &validacion,
                                 qint64 codigoUsuario, const ProgresoImportacion &progreso = {},
                                 qsizetype *importadas = nullptr, ErrorBD *error = nullptr);

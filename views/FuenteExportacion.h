#pragma once

#include "TablaResultado.h"

#include <QString>
#include <QVariant>

// What an export reads from a grid, as the grid shows it: the visible columns in their order,
// every row in its sort, filter and grouping (groups always expanded, collapsed or not on
// screen), and the summary footer.
class FuenteExportacion
{
public:
    virtual ~FuenteExportacion() = default;

    // Visible columns, in their order on screen.
    virtual int columnasExportacion() const = 0;
    virtual QString tituloExportacion(int columna) const = 0;
    virtual TipoDato tipoExportacion(int columna) const = 0;
    // Display format of a numeric column ("pos;neg;zero" style); empty for the default.
    virtual QString formatoExportacion(int columna) const = 0;

    // Rows, group rows included.
    virtual qsizetype filasExportacion() const = 0;
    // Group rows carry only their text ("Cliente: Pérez (12)") and their depth (0 = outermost).
    virtual bool esGrupoExportacion(qsizetype fila) const = 0;
    virtual QString textoGrupoExportacion(qsizetype fila) const = 0;
    virtual int nivelGrupoExportacion(qsizetype fila) const = 0;
    // A data row's cell: the text as shown, and the typed value (a null QVariant for NULL).
    virtual QString textoExportacion(qsizetype fila, int columna) const = 0;
    virtual QVariant valorExportacion(qsizetype fila, int columna) const = 0;

    // Footer aggregate under a column: the text as shown and the value; both empty when the
    // column has none or the footer is not defined for the list.
    virtual QString textoSumarioExportacion(int columna) const = 0;
    virtual QVariant valorSumarioExportacion(int columna) const = 0;
    // Display format of the footer aggregate under a column; by default the column's.
    virtual QString formatoSumarioExportacion(int columna) const
    {
        return formatoExportacion(columna);
    }
};

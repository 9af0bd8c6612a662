#pragma once

#include "ModeloLista.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QSettings;

// The layout of a data grid as the user left it, by column name: column order, widths and
// visibility, sort, grouping, filters, panels, row height and grid lines. Stored per user in
// QSettings under the group of the list's layout key ("Marcas\Grid" is "Marcas/Grid").
struct DisenoRejilla
{
    struct Columna
    {
        QString campo;
        int ancho = 0; // pixels; 0: the column's default width
        bool oculta = false;
        bool operator==(const Columna &) const = default;
    };
    struct Clave
    {
        QString campo;
        Qt::SortOrder orden = Qt::AscendingOrder;
        bool operator==(const Clave &) const = default;
    };
    struct Filtro
    {
        QString campo;
        ModeloLista::Filtro filtro;
        bool operator==(const Filtro &) const = default;
    };
    // Where a column of the current result goes when the layout is applied.
    struct Posicion
    {
        int logico; // index in the result
        int ancho; // 0: the default width
        bool oculta;
        bool nueva; // not in the layout: the statement gained it since (kept hidden, at the end)
        bool operator==(const Posicion &) const = default;
    };

    std::vector<Columna> columnas; // in their visual order
    std::vector<Clave> orden;
    std::vector<Clave> grupos; // outermost first
    std::vector<Filtro> filtros;
    bool panelGrupos = false;
    bool autofiltros = false;
    bool sumario = false;
    int altoFila = 0; // 0: the grid's default
    bool lineas = true;

    bool operator==(const DisenoRejilla &) const = default;

    // The columns of a result named `campos` in the layout's visual order: those the layout
    // names (case ignored, first mention only), then the others, hidden. Names the result no
    // longer has are skipped. Empty when the layout names no column.
    std::vector<Posicion> disponer(const QStringList &campos) const;

    // Reads the layout stored under `grupo` of `ajustes`; nullopt when nothing is stored there.
    // Garbled entries are skipped (a filter without operator, an unknown operator) or read as
    // their default (a width that is not a number).
    static std::optional<DisenoRejilla> leer(QSettings &ajustes, const QString &grupo);
    // Replaces whatever is stored under `grupo` by `diseno`.
    static void guardar(QSettings &ajustes, const QString &grupo, const DisenoRejilla &diseno);

    // The same on the user's store, under the group of a layout key ("Marcas\Grid"); an empty
    // key reads nothing and stores nothing.
    static std::optional<DisenoRejilla> leer(const QString &clave);
    static void guardar(const QString &clave, const DisenoRejilla &diseno);
};

#pragma once

#include "Informe.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <vector>

// A laid-out report: its pages with every element in its final place and with its final text,
// ready to be painted or read by a test without painting.

// An element on a page. The box is in mm from the paper's top-left corner; `texto` is final
// (`valor` is empty) and `lineas` holds the lines a text is drawn in, broken as laid out.
struct ElementoPagina : ElementoInforme
{
    QStringList lineas = {};
    TipoBanda banda = TipoBanda::Detalle;
    qsizetype fila = -1; // data row the band was laid out for
};

// Where a band landed: its box on the paper and the row it shows.
struct BandaPagina
{
    TipoBanda tipo = TipoBanda::Detalle;
    QString nombre = {};
    QRectF caja = {};
    qsizetype fila = -1;
};

struct PaginaInforme
{
    std::vector<BandaPagina> bandas = {}; // in the order they were laid out
    std::vector<ElementoPagina> elementos = {}; // in painting order

    // Texts of the text and barcode elements in painting order.
    [[nodiscard]] QStringList textos() const;
    // The first element of that name, or nullptr.
    [[nodiscard]] const ElementoPagina *buscar(QStringView nombre) const;
    // The first text element showing exactly `texto`, or nullptr.
    [[nodiscard]] const ElementoPagina *buscarTexto(QStringView texto) const;
    // The bands of one kind.
    [[nodiscard]] std::vector<BandaPagina> bandasDe(TipoBanda tipo) const;
};

struct ModeloPaginas
{
    QString nombre = {};
    // Paper size and orientation; the margins are the report's (the elements already sit
    // inside them, and painting starts at the paper's corner).
    QPageLayout disposicion = {};
    std::vector<PaginaInforme> paginas = {};

    [[nodiscard]] qsizetype numeroPaginas() const { return static_cast<qsizetype>(paginas.size()); }
    // Paper size in mm in the report's orientation.
    [[nodiscard]] QSizeF papel() const;
};

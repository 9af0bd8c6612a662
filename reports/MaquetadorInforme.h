#pragma once

#include "Informe.h"
#include "ModeloPaginas.h"

#include <QStringList>

// Lays out a report definition into pages. Each pass places the bands from the top of each page
// down, starting a new page when a band does not fit in what is left above the page footer;
// a band is never split (one taller than a whole page is put alone on a page and overflows).
// The first pass learns the number of pages, the second writes it into the texts that show
// it ("1/3"); should that change the count, the layout is repeated until it settles.
//
// Texts are measured once here, at 1200 dpi with unhinted outlines, and broken into the lines
// the page model keeps; painting draws those lines and never wraps again, so the model is what
// any device shows. Requires a QGuiApplication (fonts).
class MaquetadorInforme
{
public:
    // `informe` and the rows it points to must outlive the call to maquetar().
    explicit MaquetadorInforme(const Informe &informe);

    [[nodiscard]] ModeloPaginas maquetar() const;

    // The lines `texto` is drawn in: one per "\n" ("\r\n" and "\r" count as "\n"), each broken
    // at word boundaries (or anywhere inside a word longer than the width) to fit `ancho` mm;
    // `ancho` 0 or less: no wrapping. Trailing blanks of a broken line are dropped.
    [[nodiscard]] static QStringList lineasTexto(const QString &texto, const FuenteInforme &fuente,
                                                 double ancho);
    // `texto` as one line no wider than `ancho` mm: line breaks become blanks, and the
    // characters past the last one that fits are left out.
    [[nodiscard]] static QString lineaCortada(const QString &texto, const FuenteInforme &fuente,
                                              double ancho);
    // Distance between the tops of two lines, mm.
    [[nodiscard]] static double altoLinea(const FuenteInforme &fuente);
    // Advance width of one line, mm.
    [[nodiscard]] static double anchoTexto(const QString &linea, const FuenteInforme &fuente);

private:
    const Informe &informe_;
};

// MaquetadorInforme(informe).maquetar().
[[nodiscard]] ModeloPaginas maquetarInforme(const Informe &informe);

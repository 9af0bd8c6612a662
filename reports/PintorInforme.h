#pragma once

#include "ModeloPaginas.h"

#include <QImage>
#include <QString>

class QPainter;
class QPrinter;

// Paints the pages of a laid-out report with a QPainter on any device: printers (high
// resolution), PDF writers, the preview and images. Coordinates are the model's millimetres
// from the paper's top-left corner, turned into device pixels; texts are drawn in the lines
// the model holds, barcodes as one filled rectangle per run of bars (never a scaled picture).
class PintorInforme
{
public:
    // `pintor` is active on a device of `puntosPorPulgada` dots per inch whose origin is the
    // paper's top-left corner.
    PintorInforme(QPainter &pintor, double puntosPorPulgada);

    void pintarPagina(const PaginaInforme &pagina);
    void pintarElemento(const ElementoPagina &elemento);

private:
    [[nodiscard]] double x(double mm) const { return mm * escala_; }
    [[nodiscard]] QRectF rect(const QRectF &mm) const;
    // The sides of `caja` (device pixels) with a pen kept inside it.
    void pintarLados(const QRectF &caja, const Bordes &lados, const QColor &color, double grosor);
    void pintarTexto(const ElementoPagina &e);
    void pintarCodigoBarras(const ElementoPagina &e);
    void pintarCodigoQr(const ElementoPagina &e);

    QPainter &pintor_;
    double escala_; // device pixels per mm
};

// Sets the printer's paper, orientation and document name to the model's, with the whole
// paper as the painting area.
void configurarImpresora(QPrinter &impresora, const ModeloPaginas &modelo);

// Paints every page on a printer prepared by configurarImpresora (or by the preview). False
// when the printer could not be started.
bool pintarEnImpresora(QPrinter &impresora, const ModeloPaginas &modelo);

// Writes the model to a PDF file at 1200 dpi, with its fonts embedded. False when the file
// cannot be written.
[[nodiscard]] bool guardarPdf(const ModeloPaginas &modelo, const QString &ruta);

// Page `indice` (0-based) painted on a white image of `puntosPorPulgada` dpi; a null image for
// a page that does not exist.
[[nodiscard]] QImage imagenPagina(const ModeloPaginas &modelo, qsizetype indice,
                                  double puntosPorPulgada);

/*
 * Lays out the label sheet. Fixed column and row offsets locate each numbered cell, and the whole
 * sheet is one title band as tall as the printable area. That band holds one barcode element per
 * non-empty code, for at most 72 codes.
 */
#include "InformeCodigosBarras.h"

using namespace Qt::StringLiterals;

namespace {

const QMarginsF margenes(15, 10, 5, 1);
constexpr double ancho = 26.5;
constexpr double alto = 19.3;
// From the margins, mm.
constexpr double columnas[columnasHojaEtiquetas] = {0.8, 32.8, 64.8, 96.8, 128.9, 160.9};
constexpr double filas[celdasHojaEtiquetas / columnasHojaEtiquetas]
        = {1.6, 22.5, 43.1, 64.0, 84.4, 104.8, 125.4, 145.8, 166.2, 186.3, 206.6, 227.0};

// The cell's corner from the margins' corner.
QPointF origenEnBanda(int numero)
{
    // Cells count from 1, row by row: cell 8 gives i = 7, column 7 % 6 = 1 (32.8 mm) and row 7 / 6
    // = 1 (22.5 mm).
    const int i = numero - 1;
    return QPointF(columnas[i % columnasHojaEtiquetas], filas[i / columnasHojaEtiquetas]);
}

} // namespace

QPointF origenCeldaEtiqueta(int numero)
{
    return origenEnBanda(numero) + QPointF(margenes.left(), margenes.top());
}

QRectF celdaEtiqueta(int numero)
{
    return QRectF(origenCeldaEtiqueta(numero), QSizeF(ancho, alto));
}

Informe informeCodigosBarras(const QStringList &codigos)
{
    Informe informe;
    informe.nombre = u"Códigos de barras"_s;
    informe.margenes = margenes;

    Banda hoja;
    hoja.tipo = TipoBanda::Titulo;
    hoja.nombre = u"bandaEtiquetas"_s;
    hoja.alto = informe.areaImprimible().height();
    const qsizetype n = std::min<qsizetype>(codigos.size(), celdasHojaEtiquetas);
    for (qsizetype k = 0; k < n; ++k) {
        if (codigos[k].isEmpty())
            continue;
        // The cell number follows the code's index, not the count of codes placed, so an empty
        // text leaves its cell blank instead of shifting later codes.
        const int numero = static_cast<int>(k) + 1;
        ElementoInforme &e = hoja.anadir(elementoCodigoBarras(origenEnBanda(numero), codigos[k]));
        e.nombre = u"celda"_s + QString::number(numero);
    }
    informe.titulo = std::move(hoja);
    return informe;
}

#pragma once

#include "Informe.h"

#include <QPointF>
#include <QRectF>
#include <QStringList>

// The barcode label sheet: A4 portrait, margins top 10 mm, left 15 mm, right 5 mm, bottom 1 mm,
// with 72 self-adhesive label cells of 26.5 × 19.3 mm in 6 columns and 12 rows, numbered left
// to right and top to bottom. Each cell holds one code drawn at its natural size (one 96-dpi
// pixel per module) from the cell's top-left corner; an EAN-13 drawing is wider than its cell
// and is not cut.

inline constexpr int celdasHojaEtiquetas = 72;
inline constexpr int columnasHojaEtiquetas = 6;

// Top-left corner of cell `numero` (1..72), mm from the paper's corner.
[[nodiscard]] QPointF origenCeldaEtiqueta(int numero);
// The label cell `numero` (1..72), mm from the paper's corner.
[[nodiscard]] QRectF celdaEtiqueta(int numero);

// The sheet with codigos[k] in cell k + 1, named "celda" + (k + 1). An empty text, or one that
// cannot be encoded, leaves its cell empty; codes beyond the 72nd are not printed.
[[nodiscard]] Informe informeCodigosBarras(const QStringList &codigos);

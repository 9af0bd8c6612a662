#pragma once

#include <QImage>
#include <QStringView>

// The barcode picture of the article window, 121 × 67 pixels on a white background. Module i of
// the code's pattern (patronModulosEan) is a black line one pixel wide at x = 11 + i, from row
// 10 down to row 49 for a bar and to row 54 for a guard bar; the digits are written with their
// tops at row 50: EAN-13 digit 1 at x = 3, digits 2 to 7 at x = 17 and 8 to 13 at x = 63;
// EAN-8 digits 1 to 4 at x = 16 and 5 to 8 at x = 48. A code that is not thirteen or eight
// digits gives the white picture alone. The code is drawn as given; the caller normalises it.
[[nodiscard]] QImage dibujarCodigoBarras(QStringView codigo);

/*
 * Turns a cost price and a margin on sale into a rounded sale price.
 */
#include "ReglasPrecio.h"

#include "Formatos.h"

std::optional<double> precioVentaDesdeCoste(double precioCoste, double margen)
{
    if (margen >= 100)
        return std::nullopt;
    return redondear2(precioCoste / (100 - margen) * 100);
}

/*
 * Computes a document's four amounts from a base and two optional percentages, and derives that
 * base from a list of optional amounts or from a column of result rows. Each overload that takes
 * lines reduces to the one on a known base; baseIvaVigente reads the configuration to choose
 * whether VAT is taken before or after the discount.
 */
#include "TotalesDocumento.h"

#include "Configuracion.h"
#include "TablaResultado.h"

#include <vector>

BaseIva baseIvaVigente()
{
    return datosConfiguracion().verifactu.activo ? BaseIva::Descontada : BaseIva::Bruta;
}

TotalesDocumento calcularTotales(double baseImponible, std::optional<double> porcentajeIva,
                                 std::optional<double> porcentajeDescuento, BaseIva baseIva)
{
    TotalesDocumento t;
    t.baseImponible = baseImponible;
    // Base 200, discount 10% and VAT 21% give a discount of 20; with Bruta VAT 42 and total 222,
    // with Descontada VAT 37.8 and total 217.8.
    t.importeDescuento = baseImponible * porcentajeDescuento.value_or(0) / 100;
    const double sujeta
            = baseIva == BaseIva::Descontada ? baseImponible - t.importeDescuento : baseImponible;
    t.importeIva = sujeta * porcentajeIva.value_or(0) / 100;
    t.importeTotal = (baseImponible - t.importeDescuento) + t.importeIva;
    return t;
}

TotalesDocumento calcularTotales(std::span<const std::optional<double>> importes,
                                 std::optional<double> porcentajeIva,
                                 std::optional<double> porcentajeDescuento, BaseIva baseIva)
{
    double base = 0;
    for (const std::optional<double> &importe : importes)
        base += importe.value_or(0);
    return calcularTotales(base, porcentajeIva, porcentajeDescuento, baseIva);
}

double importeLinea(std::optional<double> cantidad, std::optional<double> precio,
                    std::optional<double> porcentajeDescuento)
{
    // A null quantity or price gives 0; a null discount leaves the product whole: 2 × 10 at 15%
    // gives 17.
    return cantidad.value_or(0) * precio.value_or(0) * (1 - porcentajeDescuento.value_or(0) / 100);
}

TotalesDocumento calcularTotales(const TablaResultado &lineas, QStringView columnaImporte,
                                 std::optional<double> porcentajeIva,
                                 std::optional<double> porcentajeDescuento, BaseIva baseIva)
{
    std::vector<std::optional<double>> importes;
    const int c = lineas.indice(columnaImporte);
    // A missing column leaves the list empty, so the base is 0; a null cell is kept as nullopt and
    // adds 0.
    if (c >= 0) {
        importes.reserve(static_cast<size_t>(lineas.filas()));
        const ColumnaResultado &columna = lineas.columna(c);
        for (qsizetype i = 0; i < lineas.filas(); ++i)
            importes.push_back(columna.esNulo(i) ? std::nullopt
                                                 : std::optional(columna.comoReal(i)));
    }
    return calcularTotales(importes, porcentajeIva, porcentajeDescuento, baseIva);
}

#pragma once

#include <QStringView>

#include <optional>
#include <span>

class TablaResultado;

// The amounts of a document with lines (customer and supplier invoices, delivery notes, work
// orders): the base is the sum of the lines' amounts, the VAT is taken on the base before the
// document's discount, and nothing is rounded at any step. A NULL amount or percentage counts
// as 0.
struct TotalesDocumento
{
    double baseImponible = 0;
    double importeIva = 0;
    double importeDescuento = 0;
    double importeTotal = 0;

    friend bool operator==(const TotalesDocumento &, const TotalesDocumento &) = default;
};

// The header formulas on a known base: VAT = base × % VAT / 100, discount = base × % discount /
// 100, total = (base − discount) + VAT.
[[nodiscard]] TotalesDocumento calcularTotales(double baseImponible,
                                               std::optional<double> porcentajeIva,
                                               std::optional<double> porcentajeDescuento);
// The same with the base summed from the lines' amounts.
[[nodiscard]] TotalesDocumento calcularTotales(std::span<const std::optional<double>> importes,
                                               std::optional<double> porcentajeIva,
                                               std::optional<double> porcentajeDescuento);

// The same over the lines as read, summing the column `columnaImporte` (a missing column
// gives a base of 0).
[[nodiscard]] TotalesDocumento calcularTotales(const TablaResultado &lineas,
                                               QStringView columnaImporte,
                                               std::optional<double> porcentajeIva,
                                               std::optional<double> porcentajeDescuento);

// A line's amount: quantity × price × (1 − discount / 100), not rounded.
[[nodiscard]] double importeLinea(std::optional<double> cantidad, std::optional<double> precio,
                                  std::optional<double> porcentajeDescuento);

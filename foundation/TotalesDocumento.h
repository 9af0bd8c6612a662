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

// What the VAT is taken on: the base before the document's discount (the program's own
// rule), or after it, as Spanish VAT law has it for a discount granted at the time of supply
// and as the tax agency checks the invoice records.
enum class BaseIva { Bruta, Descontada };
// The rule in force: after the discount while invoice records for the tax agency are kept
// (the "VERI*FACTU" setting), before it otherwise.
[[nodiscard]] BaseIva baseIvaVigente();

// The header formulas on a known base: discount = base × % discount / 100, VAT = (the base, or
// with BaseIva::Descontada the base − discount) × % VAT / 100, total = (base − discount) + VAT.
[[nodiscard]] TotalesDocumento calcularTotales(double baseImponible,
                                               std::optional<double> porcentajeIva,
                                               std::optional<double> porcentajeDescuento,
                                               BaseIva baseIva = baseIvaVigente());
// The same with the base summed from the lines' amounts.
[[nodiscard]] TotalesDocumento calcularTotales(std::span<const std::optional<double>> importes,
                                               std::optional<double> porcentajeIva,
                                               std::optional<double> porcentajeDescuento,
                                               BaseIva baseIva = baseIvaVigente());

// The same over the lines as read, summing the column `columnaImporte` (a missing column
// gives a base of 0).
[[nodiscard]] TotalesDocumento calcularTotales(const TablaResultado &lineas,
                                               QStringView columnaImporte,
                                               std::optional<double> porcentajeIva,
                                               std::optional<double> porcentajeDescuento,
                                               BaseIva baseIva = baseIvaVigente());

// A line's amount: quantity × price × (1 − discount / 100), not rounded.
[[nodiscard]] double importeLinea(std::optional<double> cantidad, std::optional<double> precio,
                                  std::optional<double> porcentajeDescuento);

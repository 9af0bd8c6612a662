#pragma once

#include <optional>

// The price rules that the article window and whatever else writes articles share.

// Sale price without VAT from the cost price and the margin on the sale price (percent):
// cost ÷ (100 − margin) × 100, rounded to cents (cost 60 and margin 40 give 100). nullopt for a
// margin of 100 or more, which has no sale price: the caller keeps the one it had.
[[nodiscard]] std::optional<double> precioVentaDesdeCoste(double precioCoste, double margen);

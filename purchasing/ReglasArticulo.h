#pragma once

#include "ReglasPrecio.h"

#include <QString>
#include <QStringView>

#include <optional>

// The price rules of the article window, as plain functions (the sale price from cost and
// margin is shared with the demonstration data, in ReglasPrecio.h).

// The sale price with VAT as the article window shows it: price × (100 + VAT %) ÷ 100 in the
// format "###,###,###,##0.00;-###,###,###,##0.00;0" ("116,00", "1.234,50", "0").
[[nodiscard]] QString textoPrecioConIva(double precioVenta, double porcentajeIva);

// The cost price the calculator gives for a purchase price and a discount (percent), both as
// typed: (100 − discount) × price ÷ 100 rounded to cents; a text that is not a number (an empty
// one too) counts as 0.
[[nodiscard]] double precioCosteCalculadora(QStringView precio, QStringView descuento);

// Whether the article `codigo` may be deleted: no customer invoice line, supplier invoice line,
// work-order material or supplier delivery-note line may name it. Each kind of line that does
// gets its own warning naming the article (`nombre`), in that order, and all four are looked
// for. A failing statement is shown as an error and refuses.
[[nodiscard]] bool comprobarBorradoArticulo(qint64 codigo, const QString &nombre);

#pragma once

#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>

class Conexion;
class Registro;

// The rules of a work order that need no window.

// Hours between entry and exit, whichever comes first, in fractional hours (2 h 30 min gives
// 2.5); none unless both times are given.
[[nodiscard]] std::optional<double> calcularTotalHoras(const QTime &entrada, const QTime &salida);

// Whether a work-order number is empty: NULL, blank or 0 (a number is then drawn).
[[nodiscard]] bool numeroParteVacio(const QVariant &numero);

// Task line being edited: an empty description takes the name of its action. Nothing when the
// description is typed, no action is given or the action is unknown. False when the read
// failed (error on `conexion`).
[[nodiscard]] bool autocompletarTarea(Conexion &conexion, Registro &linea);

// Material line being edited: an empty remark takes the article's name and, with price 0, its
// sale price; then, with a price, the amount is units × price. Unknown articles leave the
// texts alone. False when the read failed (error on `conexion`).
[[nodiscard]] bool autocompletarMaterial(Conexion &conexion, Registro &linea);

#pragma once

#include <QString>

class ColumnaResultado;
class TablaResultado;

// Rules of the treasury windows that need no window.

// The description of a payment started from an expense: its type and, when it has one, its
// invoice number (" Nº Factura: F-12" after an empty type, leading blank included).
[[nodiscard]] QString descripcionPagoGasto(const QString &tipo, const QString &numFactura);

// A cash entry's amount as stored: never negative; a negative one is money out.
struct ImporteCaja
{
    double importe;
    QString tipo;
};
[[nodiscard]] ImporteCaja normalizarImporteCaja(double importe, const QString &tipo);

// The balance value of a new cash entry: the row's starting value (0 when empty) plus the
// amount for "Ingreso", minus it for anything else.
[[nodiscard]] double saldoAsientoNuevo(double inicial, double importe, const QString &tipo);

// The running balance of every cash entry of `filas` (columns codigotecnico, fecha, codigo and
// saldo): the sum of `saldo` over its technician's entries up to it in (fecha, codigo) order,
// an empty balance counting as 0. One value per row, in the rows' own order, into `salida`.
void calcularSaldoAcumulado(const TablaResultado &filas, ColumnaResultado &salida);

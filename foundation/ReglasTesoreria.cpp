/*
 * Treasury rules that need no window: a payment's description, a cash amount's sign and type, a
 * new entry's balance, and the running balance per technician. The running balance reads four
 * columns of a result table into plain arrays, sorts row positions by technician, date and code,
 * sums each technician's balances in that order, and writes the sums back in the rows' own order.
 */
#include "ReglasTesoreria.h"

#include "TablaResultado.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

QString descripcionPagoGasto(const QString &tipo, const QString &numFactura)
{
    return numFactura.isEmpty() ? tipo : tipo + u" Nº Factura: "_s + numFactura;
}

ImporteCaja normalizarImporteCaja(double importe, const QString &tipo)
{
    // A negative amount becomes its absolute value typed "Gasto", whatever type was given: -25
    // with "Ingreso" gives 25, "Gasto".
    if (importe < 0)
        return {-importe, u"Gasto"_s};
    return {importe, tipo};
}

double saldoAsientoNuevo(double inicial, double importe, const QString &tipo)
{
    return inicial + (tipo == u"Ingreso" ? importe : -importe);
}

void calcularSaldoAcumulado(const TablaResultado &filas, ColumnaResultado &salida)
{
    const qsizetype n = filas.filas();
    const int cTecnico = filas.indice(u"codigotecnico");
    const int cFecha = filas.indice(u"fecha");
    const int cCodigo = filas.indice(u"codigo");
    const int cSaldo = filas.indice(u"saldo");
    // A missing column still gives one null per row, so the output keeps the rows' count.
    if (cTecnico < 0 || cFecha < 0 || cCodigo < 0 || cSaldo < 0) {
        for (qsizetype i = 0; i < n; ++i)
            salida.anadirNulo();
        return;
    }
    const ColumnaResultado &tecnico = filas.columna(cTecnico);
    const ColumnaResultado &fecha = filas.columna(cFecha);
    const ColumnaResultado &codigo = filas.columna(cCodigo);
    const ColumnaResultado &saldo = filas.columna(cSaldo);
    // Read once: a moment as its stored count orders as the moment does, an empty one first.
    const bool momento = fecha.tipo() == TipoDato::FechaHora || fecha.tipo() == TipoDato::Fecha;
    std::vector<double> t(static_cast<size_t>(n));
    std::vector<double> f(static_cast<size_t>(n));
    std::vector<double> c(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        t[k] = tecnico.comoReal(i);
        f[k] = fecha.esNulo(i)
                ? -1
                : (momento ? static_cast<double>(fecha.entero(i)) : fecha.comoReal(i));
        c[k] = codigo.comoReal(i);
    }
    std::vector<qsizetype> orden(static_cast<size_t>(n));
    std::iota(orden.begin(), orden.end(), qsizetype(0));
    // Positions are sorted rather than rows, so each result can be put back at its row's own
    // place; ties on technician and date fall to the code.
    std::sort(orden.begin(), orden.end(), [&](qsizetype a, qsizetype b) {
        const auto x = static_cast<size_t>(a);
        const auto y = static_cast<size_t>(b);
        if (t[x] != t[y])
            return t[x] < t[y];
        if (f[x] != f[y])
            return f[x] < f[y];
        return c[x] < c[y];
    });
    std::vector<double> acumulado(static_cast<size_t>(n));
    double suma = 0;
    for (size_t i = 0; i < orden.size(); ++i) {
        const auto k = static_cast<size_t>(orden[i]);
        // The sum restarts at each new technician in sorted order: technician 1 with balances 10
        // then 5 gives 10 and 15, and technician 2 starts again from its own first balance.
        if (i == 0 || t[k] != t[static_cast<size_t>(orden[i - 1])])
            suma = 0;
        suma += saldo.esNulo(orden[i]) ? 0 : saldo.comoReal(orden[i]);
        // Sums of amounts with two decimals stay on the cent.
        acumulado[k] = std::round(suma * 100) / 100;
    }
    // Written by original row position, so value i of salida belongs to row i of filas.
    for (qsizetype i = 0; i < n; ++i)
        salida.anadirReal(acumulado[static_cast<size_t>(i)]);
}

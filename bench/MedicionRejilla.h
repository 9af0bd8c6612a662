#pragma once

#include "ModeloLista.h"

#include <QString>

#include <functional>

#include <vector>

class TablaResultado;

// The invoice list as its window shows it: the grid's model over the list's store, and the
// grid's own work on it (sorting, searching, filtering, grouping, footer, exports).
namespace MedicionRejilla {

// One figure of the report.
struct Cifra
{
    const char *nombre;
    double valor;
    int decimales;
};

// Captions and formats of the invoice list's columns: those of the invoice table's
// descriptor, the joined ones (pending amount, customer) their own.
std::vector<ModeloLista::Columna> columnasFacturas(const TablaResultado &lista);

// The invoice list's footer: the count of invoices and the sums of the amounts.
std::vector<SumarioLista> sumarioFacturas();

// Makes the model ready for the grid over `lista`: columns, footer and rows.
void abrirModelo(ModeloLista &modelo, const TablaResultado &lista);

// Opens the list window's grid over `lista` as a user leaves it: the invoice columns and
// footer, grouped by customer, shown, its rows sent once to an Excel file in a temporary
// folder. Runs `medir` while the grid is still open. False with `error` set when the export
// fails.
bool usarRejilla(const TablaResultado &lista, const std::function<void()> &medir, QString &error);

// Measures the grid's operations over `lista` (the invoice list of `clientes` customers),
// each `repeticiones` times, on fresh models where the first use of a text column matters.
// Writes the medians to `cifras`; false with `error` set when an operation gives an
// unexpected result or an export fails.
bool medir(const TablaResultado &lista, qint64 clientes, int repeticiones,
           std::vector<Cifra> &cifras, QString &error);

} // namespace MedicionRejilla

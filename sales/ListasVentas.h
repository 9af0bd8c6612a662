#pragma once

// The list windows and edit views of sales: customer invoices, collections, counters, payment
// methods and numbering series. Called once at start, before the main window opens any list.
void registrarVentanasVentas();

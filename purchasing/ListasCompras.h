#pragma once

// The list windows and edit views of purchasing: third parties, articles with their brands, models
// and families, supplier delivery notes, supplier invoices and payments. Called once at start,
// before the main window opens any list.
void registrarVentanasCompras();

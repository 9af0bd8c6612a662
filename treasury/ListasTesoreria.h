#pragma once

// The list windows and edit views of treasury: expenses, the cash book, cheques and promissory
// notes, and expense types. Called once at start, before the main window opens any list.
void registrarVentanasTesoreria();

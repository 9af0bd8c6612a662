#pragma once

#include "DefinicionLista.h"

#include <QString>

#include <vector>

// The list windows the program knows, each a row of data for the generic list view. Every
// domain unit registers its lists at start; the main window opens them by component name.

// Registers (or replaces, by class) one list. A list without statement lines of its own gets
// its list query's statement as its one line.
void registrarLista(DefinicionLista definicion);
// The list of class `clase` ("TformMarca"), or nullptr.
const DefinicionLista *buscarLista(QStringView clase);
// Every registered list, in registration order.
const std::vector<DefinicionLista> &listasRegistradas();

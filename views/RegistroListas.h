#pragma once

#include "DefinicionLista.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QWidget;

// The list windows the program knows, each a row of data for the generic list view. Every
// domain unit registers its lists at start; the main window opens them by component name.

// Registers (or replaces, by class) one list. A list without statement lines of its own gets
// its list query's statement as its one line.
void registrarLista(DefinicionLista definicion);
// The list of class `clase` ("TformMarca"), or nullptr.
const DefinicionLista *buscarLista(QStringView clase);
// Every registered list, in registration order.
const std::vector<DefinicionLista> &listasRegistradas();

// A list window of a kind of its own rather than the generic list view (the SQL console),
// opened by the main window by its component name like the others.
using FabricaVentanaPropia = std::function<QWidget *(QWidget *padre)>;
// Registers (or replaces, by component name) one such window.
void registrarVentanaPropia(const QString &ventana, FabricaVentanaPropia fabrica);
// Every such window, in registration order: component name and factory.
const std::vector<std::pair<QString, FabricaVentanaPropia>> &ventanasPropiasRegistradas();

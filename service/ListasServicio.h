#pragma once

#include <QString>

// The list windows and edit views of the technical service: work orders, technicians, actions,
// incidents and equipment entries and exits. Called once at start, before the main window opens any
// list.
void registrarVentanasServicio();

// The configured name of a work order ("Título ventanas", "Partes de trabajo"), read now.
QString nombreParte();

#pragma once

// The list windows and edit views of administration: users and fiscal years. Called once at start,
// before the main window opens any list.
void registrarVentanasAdministracion();

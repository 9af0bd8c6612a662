#pragma once

// The list windows, edit views and dialogs of administration: users, fiscal years and the
// database utilities. Called once at start, before the main window opens any list.
void registrarVentanasAdministracion();

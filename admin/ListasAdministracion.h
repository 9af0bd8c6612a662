#pragma once

// The list windows of administration: users and fiscal years. Called once at start, before
// the main window opens any list.
void registrarListasAdministracion();

#pragma once

class TformMenuPrincipal;

// Plugs the program's list windows, edit views, dialogs and lookup dialog into the main window,
// as each library registers them.
void registrarVentanasPrograma(TformMenuPrincipal &ventana);

// The lists, edit views and dialogs of every library, registered by each library itself.
void registrarVentanasBibliotecas();

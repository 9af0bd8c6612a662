#pragma once

// The list windows and edit views of the agenda: contacts, resources, notes, domains and projects.
// Called once at start, before the main window opens any list.
void registrarVentanasAgenda();

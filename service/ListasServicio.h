#pragma once

// The list windows of the technical service: work orders, technicians, actions, incidents and
// equipment entries and exits. Called once at start, before the main window opens any list.
void registrarListasServicio();

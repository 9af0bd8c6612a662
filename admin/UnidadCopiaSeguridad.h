#pragma once

#include <QDateTime>
#include <QString>

class QWidget;

// Backups of the business database taken from the program, for administrators: the folder and
// the number kept come from the settings file (as for quenvalia-admin copia), by default the
// folder "copias" of the program's data folder.

// The folder the copies go to.
QString carpetaCopiasSeguridad();
// When the newest copy in that folder was taken; invalid when there is none.
QDateTime momentoUltimaCopia();
// The line the status bar's tooltip gives about the copies.
QString textoUltimaCopia();
// Whether a newest copy taken at `ultima` (invalid: none) is older than `dias` days.
bool copiaAntigua(const QDateTime &ultima, int dias = 7);

// Takes a copy with a progress window that names the tables as they are written and can be
// cancelled; the result is told. True when a copy was written.
bool hacerCopiaSeguridad(QWidget *padre);

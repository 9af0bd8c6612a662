#pragma once

class QTemporaryDir;

// Points the settings file (QUENVALIA_INI) and the per-user settings store at files inside
// `carpeta`, so that a test never reads or writes the user's own.
void aislarAjustes(const QTemporaryDir &carpeta);

#pragma once

class QApplication;

// Spanish start-up of the program: Spanish (Spain) as the default locale and Qt's own texts
// (standard dialogs, context menus) in Spanish.
//
// Call once, right after creating the application. The translator is owned by the
// application. When Qt's Spanish translation cannot be found the program goes on with Qt's
// English texts and a warning is logged.
void configurarEspanol(QApplication &aplicacion);

// Makes the process's own locale Spanish (Spain) as well, so that what Qt and the C library
// take from the system locale (the file dialogs' dates and sizes) speaks Spanish whatever the
// session says. Call before creating the application.
void prepararLocaleProceso();

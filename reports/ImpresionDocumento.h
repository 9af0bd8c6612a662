#pragma once

#include <QtGlobal>

class Consulta;
class TablaResultado;

// Whether a print job can go out: a direct job needs a default printer (without one the
// warning "No hay impresora por defecto" is shown and false given); a preview always can.
[[nodiscard]] bool puedeImprimirse(bool directo);

// Reads the header and the lines of the document `codigo` to print them (both statements with
// the parameter pCodigo). False when a statement failed (the server's error shown) or the
// document, or its third party, is gone ("El registro seleccionado ya no existe.").
[[nodiscard]] bool leerDocumentoImpresion(const Consulta &sqlCabecera, const Consulta &sqlLineas,
                                          qint64 codigo, TablaResultado &cabecera,
                                          TablaResultado &lineas);

/*
 * Checks that run before a document is printed: a direct job needs a default printer, and the
 * header and the lines are read through md().bd with the same pCodigo parameter. Each failure
 * warns the user and returns false.
 */
#include "ImpresionDocumento.h"

#include "Consulta.h"
#include "Mensajes.h"
#include "TablaResultado.h"
#include "UnidadModuloDatos.h"
#include "VistaPreviaInforme.h"

using namespace Qt::StringLiterals;

bool puedeImprimirse(bool directo)
{
    if (directo && !hayImpresoraPorDefecto()) {
        mensajes().aviso(u"No hay impresora por defecto"_s);
        return false;
    }
    return true;
}

bool leerDocumentoImpresion(const Consulta &sqlCabecera, const Consulta &sqlLineas, qint64 codigo,
                            TablaResultado &cabecera, TablaResultado &lineas)
{
    const Parametros parametros {{u"pCodigo"_s, codigo}};
    // The lines are read only when the header came back with a row; if either query fails, the
    // connection's last error is shown.
    if (!md().bd.consultar(sqlCabecera.sql(), parametros, cabecera)
        || (cabecera.filas() > 0 && !md().bd.consultar(sqlLineas.sql(), parametros, lineas))) {
        mensajes().error(md().bd.ultimoError().texto);
        return false;
    }
    if (cabecera.filas() == 0) {
        mensajes().aviso(u"El registro seleccionado ya no existe."_s);
        return false;
    }
    return true;
}

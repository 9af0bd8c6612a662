/*
 * Registers the administration windows with the program's registries: edit views, dialogs and the
 * SQL console first, then the user and fiscal-year list windows. Each list names its edit view by
 * the same class string used here. Each list descriptor ties a window to its query, table, schema
 * table, grid columns and the messages it shows.
 */
#include "ListasAdministracion.h"

#include "RegistroEdicion.h"
#include "RegistroListas.h"
#include "UnidadConfiguracion.h"
#include "UnidadEjecucionConsultas.h"
#include "UnidadGEjercicio.h"
#include "UnidadGUsuario.h"
#include "UnidadImportarDatos.h"
#include "UnidadUtilidadesBD.h"

using namespace Qt::StringLiterals;

void registrarVentanasAdministracion()
{
    // The lists below refer to these views through vistaEdicion by exactly these class strings, so
    // renaming a class means changing both places.
    registrarVistaEdicion(u"TformGUsuario"_s, &fabricar<TformGUsuario>);
    registrarDialogo(u"TformConfiguracion"_s, &fabricar<TformConfiguracion>);
    registrarConsolaSQL();
    registrarVistaEdicion(u"TformGEjercicio"_s, &fabricar<TformGEjercicio>);
    registrarDialogo(u"TformUtilidadesBD"_s, &fabricar<TformUtilidadesBD>);
    registrarDialogo(u"TformImportarDatos"_s, &fabricar<TformImportarDatos>);

    // columnaEtiqueta picks the column that identifies a user row. preguntaBorrado is the question
    // asked before deleting, and errorSinCodigo is the message for a row whose code is empty.
    registrarLista({
            .clase = u"TformUsuario"_s,
            .ventana = u"formUsuario"_s,
            .titulo = u"Usuarios"_s,
            .clavePosicion = u"Usuario"_s,
            .claveGrid = u"Usuarios\\Grid"_s,
            .vistaEdicion = u"TformGUsuario"_s,
            .consulta = &Tmd::tcUsuario,
            .tabla = &Tmd::tUsuario,
            .tablaEsquema = u"usuario"_s,
            .columnas = {{u"codigo"_s},
                         {u"nick"_s},
                         {u"nombre"_s},
                         {u"codigotecnico"_s},
                         {u"modificacion"_s},
                         {u"administrador"_s}},
            .columnaEtiqueta = u"codigo"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar el Usuario: "_s,
            .errorSinCodigo
            = u"Atención, el Usuario actual no tiene código, elimínelo antes de continuar."_s,
    });

    // Fiscal years live on their own connection (tcEjercicio and tEjercicio are on
    // bdEjercicio) and are never deleted from the list.
    registrarLista({
            .clase = u"TformEjercicio"_s,
            .ventana = u"formEjercicio"_s,
            .titulo = u"Ejercicios"_s,
            .clavePosicion = u"Ejercicio"_s,
            .claveGrid = u"Ejercicios\\Grid"_s,
            .vistaEdicion = u"TformGEjercicio"_s,
            .consulta = &Tmd::tcEjercicio,
            .tabla = &Tmd::tEjercicio,
            .tablaEsquema = u"ejercicio"_s,
            .columnas = {{u"codigo"_s},
                         {u"nombreejercicio"_s},
                         {u"fechainicio"_s},
                         {u"empresanombrecomercial"_s},
                         {u"empresacif"_s},
                         {u"empresanombre"_s}},
            .errorSinCodigo
            = u"Atención, el Ejercicio actual no tiene código, elimínelo antes de continuar."_s,
            .permiteBorrar = false,
    });
}

/*
 * Registers the service area's windows. Five edit views are registered by class name with their
 * factories and selectable entities, and five lists with their queries, columns, labels, delete
 * texts and pre-delete checks. The lists name their edit views through vistaEdicion, and those
 * views are registered first. The work-order names are read from the settings on every call, so
 * the delete texts and the export name follow the user's current wording.
 */
#include "ListasServicio.h"

#include "Configuracion.h"
#include "RegistroEdicion.h"
#include "RegistroListas.h"
#include "UnidadGAccion.h"
#include "UnidadGEntradaSalida.h"
#include "UnidadGIncidencia.h"
#include "UnidadGParte.h"
#include "UnidadGTecnico.h"

using namespace Qt::StringLiterals;

namespace {

using Tipo = SumarioLista::Tipo;

// The user's name for work orders in the plural, as the settings give it now.
QString nombrePartes()
{
    // Read on each call rather than kept, so a change in the settings shows up the next time it is
    // used.
    return leerIniCadena(u"Título ventanas", u"Partes de trabajo - Plural", u"Partes de trabajo"_s);
}

} // namespace

// Singular name read on each call; the work-order delete question and the no-code error are built
// from it.
QString nombreParte()
{
    return leerIniCadena(u"Título ventanas", u"Partes de trabajo", u"Parte de trabajo"_s);
}

void registrarVentanasServicio()
{
    // Each edit view is known by its class name, with fabricar<T> as its factory. Three of them
    // also list the EntidadSeleccion they serve; the incident and equipment-register views list
    // none.
    registrarVistaEdicion(u"TformGAccion"_s, &fabricar<TformGAccion>, {EntidadSeleccion::Accion});
    registrarVistaEdicion(u"TformGTecnico"_s, &fabricar<TformGTecnico>,
                          {EntidadSeleccion::Tecnico});
    registrarVistaEdicion(u"TformGParte"_s, &fabricar<TformGParte>, {EntidadSeleccion::Parte});
    registrarVistaEdicion(u"TformGEntradaSalida"_s, &fabricar<TformGEntradaSalida>);
    registrarVistaEdicion(u"TformGIncidencia"_s, &fabricar<TformGIncidencia>);

    // Every work order names six technicians; places nobody fills hold the indeterminate one,
    // so the inner joins list them all.
    registrarLista({
            .clase = u"TformParte"_s,
            .ventana = u"formParte"_s,
            .titulo = u"Partes"_s,
            .clavePosicion = u"Parte"_s,
            .claveGrid = u"Partes\\Grid"_s,
            .vistaEdicion = u"TformGParte"_s,
            .consulta = &Tmd::tcParte,
            .tabla = &Tmd::tParte,
            .tablaEsquema = u"partetrabajo"_s,
            .columnas = {{u"codigo"_s},
                         {u"numero"_s},
                         {u"fecha"_s},
                         {u"Cliente"_s},
                         {u"Tecnico_1"_s, u"Técnico 1"_s},
                         {u"Tecnico_2"_s, u"Técnico 2"_s},
                         {u"horaentrada"_s},
                         {u"horasalida"_s},
                         {u"totalhoras"_s},
                         {u"horasextra"_s},
                         {u"desplazamiento"_s},
                         {u"descontado"_s},
                         {u"facturado"_s},
                         {u"numfactura"_s},
                         {u"observacion"_s}},
            .sumario = {{u"codigo"_s, Tipo::Cuenta}, {u"totalhoras"_s}},
            .columnaEtiqueta = u"numero"_s,
            .borradosPrevios
            = {u"DELETE FROM partetrabajodetalle WHERE CodigoParteTrabajo = :pCodigo"_s,
               u"DELETE FROM partetrabajomaterial WHERE CodigoParteTrabajo = :pCodigo"_s},
            .textoPregunta = [](const QString &etiqueta) -> QString {
                // Built when asked, from the current configured name and the row's etiqueta (its
                // numero). For etiqueta "123" the question reads "¿Está seguro que desea eliminar
                // el <name>: 123?" and then warns about the materials and tasks that the two
                // borradosPrevios statements remove.
                const QString nombre = nombreParte();
                return u"¿Está seguro que desea eliminar el "_s + nombre + u": "_s + etiqueta
                        + u"?\n\n · Recuerde que serán eliminados "_s
                        + u"todos los materiales y tareas de este "_s + nombre + u'.';
            },
            .textoErrorSinCodigo = []() -> QString {
                // A function rather than the fixed errorSinCodigo text used by the other lists, so
                // that it follows the configured name.
                return u"Atención, el "_s + nombreParte()
                        + u" actual no tiene código, elimínelo antes de continuar."_s;
            },
            .nombreExportacion = &nombrePartes,
    });

    // A technician or an action still named elsewhere stays: the lists that join it would
    // lose those rows.
    const QString tecnicoPrefijo = u"El Técnico ["_s;
    // Each check pairs a count query taking :pCodigo with a prefix and a suffix, which put the
    // technician between the brackets. The four checks cover the six technician fields of
    // partetrabajo, incidents, the cash box, and both technicians of the equipment register.
    const QString tecnicoSufijo = u"] no se puede eliminar ya que existe en "_s;
    registrarLista({
            .clase = u"TformTecnico"_s,
            .ventana = u"formTecnico"_s,
            .titulo = u"Técnicos"_s,
            .clavePosicion = u"Técnico"_s,
            .claveGrid = u"Técnicos\\Grid"_s,
            .vistaEdicion = u"TformGTecnico"_s,
            .consulta = &Tmd::tcTecnico,
            .tabla = &Tmd::tTecnico,
            .tablaEsquema = u"tecnico"_s,
            .columnas = {{u"codigo"_s},
                         {u"nombre"_s},
                         {u"telefono"_s},
                         {u"email1"_s},
                         {u"preciohora"_s},
                         {u"preciohoraextra"_s},
                         {u"fechaalta"_s}},
            .columnaEtiqueta = u"nombre"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar el Técnico: "_s,
            .errorSinCodigo
            = u"Atención, el Técnico actual no tiene código, elimínelo antes de continuar."_s,
            .comprobaciones
            = {{u"SELECT count(codigo) NumeroT FROM partetrabajo WHERE Tecnico1 = :pCodigo "
                "OR Tecnico2 = :pCodigo OR Tecnico3 = :pCodigo OR Tecnico4 = :pCodigo "
                "OR Tecnico5 = :pCodigo OR Tecnico6 = :pCodigo"_s,
                tecnicoPrefijo, tecnicoSufijo + u"partes de trabajo."_s},
               {u"SELECT count(CodigoTecnico) NumeroT FROM incidencia "
                "WHERE CodigoTecnico = :pCodigo"_s,
                tecnicoPrefijo, tecnicoSufijo + u"incidencias."_s},
               {u"SELECT count(CodigoTecnico) NumeroT FROM caja WHERE CodigoTecnico = :pCodigo"_s,
                tecnicoPrefijo, tecnicoSufijo + u"caja."_s},
               {u"SELECT count(codigo) NumeroT FROM entradasalida "
                "WHERE CodigoTecnicoEntrada = :pCodigo OR CodigoTecnicoSalida = :pCodigo"_s,
                tecnicoPrefijo, tecnicoSufijo + u"entradas/salidas."_s}},
    });

    // Actions have a single check: a count over the work-order detail rows whose CodigoTarea is
    // the action being deleted.
    registrarLista({
            .clase = u"TformAccion"_s,
            .ventana = u"formAccion"_s,
            .titulo = u"Acciones"_s,
            .clavePosicion = u"Accion"_s,
            .claveGrid = u"Acciones\\Grid"_s,
            .vistaEdicion = u"TformGAccion"_s,
            .consulta = &Tmd::tcAccion,
            .tabla = &Tmd::tAccion,
            .tablaEsquema = u"accion"_s,
            .columnas = {{u"codigo"_s}, {u"nombre"_s}, {u"precio"_s}, {u"fechaalta"_s}},
            .columnaEtiqueta = u"nombre"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar la Accion: "_s,
            .errorSinCodigo
            = u"Atención, la Accion actual no tiene código, elimínelo antes de continuar."_s,
            .comprobaciones
            = {{u"SELECT count(CodigoTarea) NumeroT FROM partetrabajodetalle "
                "WHERE CodigoTarea = :pCodigo"_s,
                u"La Acción ["_s, u"] no se puede eliminar ya que existe en partes de trabajo."_s}},
    });

    // Incidents are labelled by their code and have no pre-delete checks. They also set
    // entidadBuscar and buscarRefrescaAntes, which no other list here sets.
    registrarLista({
            .clase = u"TformIncidencia"_s,
            .ventana = u"formIncidencia"_s,
            .titulo = u"Incidencias"_s,
            .clavePosicion = u"Incidencia"_s,
            .claveGrid = u"Incidencias\\Grid"_s,
            .vistaEdicion = u"TformGIncidencia"_s,
            .consulta = &Tmd::tcIncidencia,
            .tabla = &Tmd::tIncidencia,
            .tablaEsquema = u"incidencia"_s,
            .columnas = {{u"codigo"_s},
                         {u"fecha"_s},
                         {u"Cliente"_s},
                         {u"contacto"_s},
                         {u"asunto"_s},
                         {u"prioridad"_s},
                         {u"estado"_s},
                         {u"tipo"_s},
                         {u"Tecnico"_s, u"Técnico"_s},
                         {u"completado"_s},
                         {u"fechavencimiento"_s},
                         {u"fecharesolucion"_s}},
            .columnaEtiqueta = u"codigo"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar el Incidencia: "_s,
            .errorSinCodigo
            = u"Atención, la Incidencia actual no tiene código, elimínela antes de continuar."_s,
            .entidadBuscar = EntidadSeleccion::Incidencia,
            .buscarRefrescaAntes = true,
    });

    // The equipment register has neither checks nor prior deletes; its rows are labelled by code.
    registrarLista({
            .clase = u"TformEntradaSalida"_s,
            .ventana = u"formEntradaSalida"_s,
            .titulo = u"Entrada/Salida"_s,
            .clavePosicion = u"Entrada/Salida"_s,
            .claveGrid = u"Entrada/Salida\\Grid"_s,
            .vistaEdicion = u"TformGEntradaSalida"_s,
            .consulta = &Tmd::tcEntradaSalida,
            .tabla = &Tmd::tEntradaSalida,
            .tablaEsquema = u"entradasalida"_s,
            .columnas = {{u"codigo"_s},
                         {u"fechaentrada"_s},
                         {u"Tercero_Entrada"_s, u"Tercero"_s},
                         {u"equipo"_s},
                         {u"Tecnico_Entrada"_s, u"Técnico entrada"_s},
                         {u"fechasalida"_s},
                         {u"Tecnico_Salida"_s, u"Técnico salida"_s}},
            .columnaEtiqueta = u"codigo"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar la Entrada/Salida: "_s,
            .errorSinCodigo = u"Atención, el Entrada/Salida actual no tiene código, elimínelo "
                              "antes de continuar."_s,
    });
}

/*
 * Maps a lookup kind to the warning refusing a code that names no row; Cliente and Tercero share
 * the customer text, and every unlisted kind yields an empty view.
 */
#include "EntidadSeleccion.h"

std::string_view mensajeSeleccionInexistente(EntidadSeleccion entidad)
{
    switch (entidad) {
    case EntidadSeleccion::Cliente:
    case EntidadSeleccion::Tercero:
        return "El cliente seleccionado no existe.";
    case EntidadSeleccion::Proveedor:
        return "El proveedor seleccionado no existe.";
    case EntidadSeleccion::Tecnico:
        return "El técnico seleccionado no existe.";
    case EntidadSeleccion::Recurso:
        return "El recurso seleccionado no existe.";
    default:
        return {};
    }
}

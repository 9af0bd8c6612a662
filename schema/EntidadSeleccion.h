#pragma once

#include <string_view>

// The kinds of record the lookup dialog offers, by the number the windows pass to it.
enum class EntidadSeleccion : int {
    Ninguna = 0,
    TipoGasto = 1,
    Proveedor = 10,
    FormaPago = 15,
    Cliente = 20,
    Departamento = 21,
    Articulo = 30,
    Marca = 50,
    Modelo = 80,
    Familia = 90,
    Parte = 160, // uninvoiced work orders of one customer (invoice lines)
    ParteTodos = 161, // every work order (the main window's quick find)
    Accion = 170,
    Tecnico = 180,
    Incidencia = 190,
    Contacto = 200,
    Tercero = 210,
    Recurso = 220,
    Nota = 230,
    Serie = 291,
};

// The warning that refuses a code of this kind naming no row ("El cliente seleccionado no
// existe."); empty for the kinds whose windows use the general one.
std::string_view mensajeSeleccionInexistente(EntidadSeleccion entidad);

#pragma once

#include "DefinicionLista.h"
#include "UnidadModuloDatos.h"

// The brands' list as the tests declare it: a small table with a name, no edit view.
inline DefinicionLista listaMarcasPrueba()
{
    using namespace Qt::StringLiterals;
    return DefinicionLista {
            .clase = u"TformMarca"_s,
            .ventana = u"formMarca"_s,
            .titulo = u"Marcas"_s,
            .clavePosicion = u"Marca"_s,
            .claveGrid = u"Marcas\\Grid"_s,
            .consulta = &Tmd::tcMarca,
            .tabla = &Tmd::tMarca,
            .sql = {u"SELECT * FROM marca"_s},
            .tablaEsquema = u"marca"_s,
            .columnaEtiqueta = u"nombre"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar el Marca: "_s,
    };
}

/*
 * Registers the treasury module's windows by class name: four edit views built by fabricar, then
 * four list windows. Each list names its query and table in Tmd, its schema table, its columns,
 * footer sums, delete prompt and missing-code error. Each list links to its edit view through
 * vistaEdicion, using the same string given to registrarVistaEdicion above, so a renamed view must
 * change in both places.
 */
#include "ListasTesoreria.h"

#include "DescriptorTabla.h"
#include "RegistroEdicion.h"
#include "RegistroListas.h"
#include "ReglasTesoreria.h"
#include "UnidadGCaja.h"
#include "UnidadGChequePagare.h"
#include "UnidadGGasto.h"
#include "UnidadGTipoGasto.h"

using namespace Qt::StringLiterals;

void registrarVentanasTesoreria()
{
    // The type-of-expense view is tied to EntidadSeleccion::TipoGasto, the same entity the
    // TformTipoGasto list below uses for entidadBuscar.
    registrarVistaEdicion(u"TformGTipoGasto"_s, &fabricar<TformGTipoGasto>,
                          {EntidadSeleccion::TipoGasto});
    // These three views are registered without a selection entity.
    registrarVistaEdicion(u"TformGGasto"_s, &fabricar<TformGGasto>);
    registrarVistaEdicion(u"TformGCaja"_s, &fabricar<TformGCaja>);
    registrarVistaEdicion(u"TformGChequePagare"_s, &fabricar<TformGChequePagare>);

    // The expense list puts importe and importe2 in its footer and opens TformGGasto for editing.
    registrarLista({
            .clase = u"TformGasto"_s,
            .ventana = u"formGasto"_s,
            .titulo = u"Gastos"_s,
            .clavePosicion = u"Gasto"_s,
            .claveGrid = u"Gastos\\Grid"_s,
            .vistaEdicion = u"TformGGasto"_s,
            .consulta = &Tmd::tcGasto,
            .tabla = &Tmd::tGasto,
            .tablaEsquema = u"gasto"_s,
            .columnas = {{u"codigo"_s},
                         {u"fecha"_s},
                         {u"tipo"_s},
                         {u"Proveedor"_s},
                         {u"importe"_s},
                         {u"pagado"_s},
                         {u"contabiliza"_s},
                         {u"asesor"_s},
                         {u"fechavencimiento"_s},
                         {u"numexpediente"_s}},
            .sumario = {{u"importe"_s}, {u"importe2"_s}},
            .columnaEtiqueta = u"codigo"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar el Gasto: "_s,
            .errorSinCodigo
            = u"Atención, el Gasto actual no tiene código, elimínelo antes de continuar."_s,
    });

    // Changing the cash book asks for the right again on every Modificar and Eliminar, with
    // its message, besides the disabled actions.
    registrarLista({
            .clase = u"TformCaja"_s,
            .ventana = u"formCaja"_s,
            .titulo = u"Cajas"_s,
            .clavePosicion = u"Caja"_s,
            .claveGrid = u"Cajas\\Grid"_s,
            .vistaEdicion = u"TformGCaja"_s,
            .consulta = &Tmd::tcCaja,
            .tabla = &Tmd::tCaja,
            .tablaEsquema = u"caja"_s,
            .columnas = {{u"codigo"_s},
                         {u"fecha"_s},
                         {u"Tecnico"_s, u"Técnico"_s},
                         {u"tipo"_s},
                         {u"importe"_s},
                         {u"saldo"_s},
                         {u"SaldoAcumulado"_s, u"Saldo acumulado"_s, 0,
                          QString::fromUtf8(esquema::formatoMoneda)},
                         {u"concepto"_s}},
            // With the "Técnico" filter, the footer is that technician's cash.
            .sumario = {{u"saldo"_s}},
            // Each entry's technician's cash up to it; worked out after every load, never
            // stored, so it is right after any change, deletion or entry dated in the past.
            .calculadas = {{u"SaldoAcumulado"_s, TipoDato::Real, &calcularSaldoAcumulado}},
            .columnaEtiqueta = u"concepto"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar el asiento Caja: "_s,
            .errorSinCodigo
            = u"Atención, el Caja actual no tiene código, elimínelo antes de continuar."_s,
            .borrarPideDerecho = true,
    });

    // Cheques and promissory notes; the footer adds up importe, and TformGChequePagare edits an
    // entry.
    registrarLista({
            .clase = u"TformChequePagare"_s,
            .ventana = u"formChequePagare"_s,
            .titulo = u"Cheques/Pagarés"_s,
            .clavePosicion = u"Cheque/Pagaré"_s,
            .claveGrid = u"Cheques/Pagarés\\Grid"_s,
            .vistaEdicion = u"TformGChequePagare"_s,
            .consulta = &Tmd::tcChequePagare,
            .tabla = &Tmd::tChequePagare,
            .tablaEsquema = u"chequepagare"_s,
            .columnas
            = {{u"codigo"_s}, {u"Tercero"_s}, {u"tipo"_s}, {u"fechavencimiento"_s}, {u"importe"_s}},
            .sumario = {{u"importe"_s}},
            .columnaEtiqueta = u"codigo"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar el Cheque/Pagaré: "_s,
            .errorSinCodigo = u"Atención, el Cheque/Pagaré actual no tiene código, elimínelo "
                              "antes de continuar."_s,
    });

    // This is the only list here that sets entidadBuscar and buscarRefrescaAntes, matching the
    // selection entity given to its edit view above.
    registrarLista({
            .clase = u"TformTipoGasto"_s,
            .ventana = u"formTipoGasto"_s,
            .titulo = u"Tipos de gasto"_s,
            .clavePosicion = u"Tipo de gasto"_s,
            .claveGrid = u"Tipos de gasto\\Grid"_s,
            .vistaEdicion = u"TformGTipoGasto"_s,
            .consulta = &Tmd::tcTipoGasto,
            .tabla = &Tmd::tTipoGasto,
            .tablaEsquema = u"tipogasto"_s,
            .columnas = {{u"codigo"_s}, {u"nombre"_s}, {u"importe"_s}},
            .columnaEtiqueta = u"codigo"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar la Tipo de gasto: "_s,
            .errorSinCodigo = u"Atención, el Tipo de gasto actual no tiene código, elimínelo "
                              "antes de continuar."_s,
            .entidadBuscar = EntidadSeleccion::TipoGasto,
            .buscarRefrescaAntes = true,
    });
}

/*
 * Registers the sales edit views and list windows with the shared registries: each edit view name
 * is bound to a factory, and each list gets a declarative description of its query, table, grid
 * columns, totals row, delete prompts and hooks. Lists name their edit view by the same string
 * given to registrarVistaEdicion, so a renamed view must change in both places. The invoice list
 * ties deletion to the tax-agency records. comprobarBorrado asks the user before a registered
 * invoice is removed. antesDeBorrar writes the cancellation record on the deletion's own
 * connection. The alCrear hooks add toolbar actions to a list window as it is built, and only
 * while the matching configuration is on at that moment.
 */
#include "ListasVentas.h"

#include "Configuracion.h"
#include "DatosSesion.h"
#include "EnvioRegistros.h"
#include "Mensajes.h"
#include "RegistroEdicion.h"
#include "RegistroFacturacion.h"
#include "RegistroListas.h"
#include "TformLista.h"
#include "UnidadGCobro.h"
#include "UnidadGContador.h"
#include "UnidadGFactura.h"
#include "UnidadGFacturaLinea.h"
#include "UnidadGFormaPago.h"
#include "UnidadGSerie.h"
#include "VentanaOcupada.h"

#include <QAction>

using namespace Qt::StringLiterals;

namespace {

using Tipo = SumarioLista::Tipo;

// Shared by the invoice list's pending-amount column and every money total in its summary row, so
// amounts and their sums display alike.
const QString formatoImporte = u",0.00 €;-,0.00 €"_s;

} // namespace

void registrarVentanasVentas()
{
    registrarVistaEdicion(u"TformContadorG"_s, &fabricar<TformContadorG>);
    registrarVistaEdicion(u"TformGCobro"_s, &fabricar<TformGCobro>);
    registrarVistaEdicion(u"TformGFactura"_s, &fabricar<TformGFactura>);
    registrarVistaEdicion(u"TformGFacturaLinea"_s, &fabricar<TformGFacturaLinea>);
    // Payment methods and series also carry an EntidadSeleccion, the same entity their lists give
    // as entidadBuscar, tying the edit view and the list search to one entity.
    registrarVistaEdicion(u"TformGFormaPago"_s, &fabricar<TformGFormaPago>,
                          {EntidadSeleccion::FormaPago});
    registrarVistaEdicion(u"TformGSerie"_s, &fabricar<TformGSerie>, {EntidadSeleccion::Serie});

    // The four S/N flag columns (cobrado, contabiliza, imprimida, enviada) set the fifth column
    // field to true. The summary counts codes and adds five amounts, three of which (base,
    // discount, VAT) have no grid column. On deletion, the detail lines are removed first by
    // borradosPrevios, and their stock is handed back through devolucionStockFactura.
    registrarLista({
            .clase = u"TformFactura"_s,
            .ventana = u"formFactura"_s,
            .titulo = u"Facturas"_s,
            .clavePosicion = u"Factura"_s,
            .claveGrid = u"Facturas\\Grid"_s,
            .vistaEdicion = u"TformGFactura"_s,
            .consulta = &Tmd::tcFactura,
            .tabla = &Tmd::tFactura,
            .tablaEsquema = u"factura"_s,
            .columnas = {{u"codigo"_s},
                         {u"numero"_s},
                         {u"fecha"_s},
                         {u"Cliente"_s},
                         {u"importetotal"_s},
                         {u"cobrado"_s, {}, 0, {}, true},
                         {u"importecobrado"_s},
                         {u"ImportePendiente"_s, u"Importe pendiente"_s, 0, formatoImporte},
                         {u"contabiliza"_s, {}, 0, {}, true},
                         {u"imprimida"_s, {}, 0, {}, true},
                         {u"enviada"_s, {}, 0, {}, true},
                         {u"fechaenvio"_s},
                         {u"fechavencimiento"_s},
                         {u"serie"_s}},
            .sumario = {{u"codigo"_s, Tipo::Cuenta, u",0"_s},
                        {u"importetotal"_s, Tipo::Suma, formatoImporte},
                        {u"baseimponible"_s, Tipo::Suma, formatoImporte},
                        {u"importecobrado"_s, Tipo::Suma, formatoImporte},
                        {u"importedescuento"_s, Tipo::Suma, formatoImporte},
                        {u"importeiva"_s, Tipo::Suma, formatoImporte}},
            .columnaEtiqueta = u"numero"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar la Factura: "_s,
            .errorSinCodigo
            = u"Atención, la Factura actual no tiene código, elimínelo antes de continuar."_s,
            .borradosPrevios = {u"DELETE FROM facturadetalle WHERE CodigoFactura = :pCodigo"_s},
            .devolucionStock = devolucionStockFactura(u"facturadetalle"_s, true),
            // A registered invoice withdrawn: its cancellation record goes with the deletion.
            .antesDeBorrar = [](Conexion &conexion, qint64 codigo) -> ErrorBD {
                // With the tax records off, an empty ErrorBD is returned, so the deletion goes
                // ahead with nothing written.
                const ConfiguracionVerifactu &vf = datosConfiguracion().verifactu;
                if (!vf.activo)
                    return {};
                // altaVigente looks for the invoice's current registration. A code of 0 means none
                // exists. In both that case and a failed lookup, the lookup's own error is passed
                // back, so only a registered invoice reaches the cancellation below.
                const ResultadoBD<RegistroFacturacion> alta = altaVigente(conexion, codigo);
                if (!alta || alta.valor.codigo == 0)
                    return alta.error;
                // The cancellation record is written on the same Conexion as the deletion. Its
                // error, if any, is what this hook reports.
                return registrarFactura(conexion, vf, codigo, TipoRegistroFacturacion::Anulacion)
                        .error;
            },
            .comprobarBorrado =
                    [](TformLista &, qint64 codigo, const QString &) {
                        // This is the interactive side of the same check, run against md().bd.
                        // Here failures and questions reach the user instead of being returned as
                        // errors.
                        if (!datosConfiguracion().verifactu.activo)
                            return true;
                        const ResultadoBD<RegistroFacturacion> alta = altaVigente(md().bd, codigo);
                        // A failed lookup is shown and the deletion refused, rather than deleting
                        // an invoice whose registration state is unknown.
                        if (!alta) {
                            mensajes().error(alta.error.texto);
                            return false;
                        }
                        // Unregistered invoices delete without an extra question. Registered ones
                        // need the user to accept that a cancellation record will be generated.
                        return alta.valor.codigo == 0
                                || mensajes().preguntaSiNo(
                                        u"La factura ya está registrada para Hacienda. Al "
                                        u"eliminarla se "
                                        "generará un registro de anulación. ¿Desea continuar?"_s);
                    },
            .exportarCompruebaVacio = true,
            .alCrear =
                    [](TformLista &lista) {
                        // Only while invoice records for the tax agency are kept.
                        if (!datosConfiguracion().verifactu.activo)
                            return;
                        // The list window is the action's parent, so the action is destroyed with
                        // it.
                        auto *accion = new QAction(u"Hacienda"_s, &lista);
                        accion->setObjectName(u"actRegistrarHacienda"_s);
                        accion->setToolTip(u"Registrar para Hacienda"_s);
                        accion->setStatusTip(
                                u"Registra la factura actual para Hacienda (VERI*FACTU)"_s);
                        // lista is captured by reference. Using &lista as the connection context
                        // drops the connection when the window goes, so the reference is never
                        // used after that.
                        QObject::connect(accion, &QAction::triggered, &lista, [&lista] {
                            // The grid is refreshed only when a current record exists and
                            // registrarFacturaParaHacienda reports that a new registration was
                            // written. A no-op or a refusal leaves the grid as it is.
                            const VentanaOcupada ocupada(&lista);
                            if (lista.comprobarRegistroActual()
                                && registrarFacturaParaHacienda(lista.codigoActual()))
                                lista.ActRefrescarExecute();
                        });
                        // The action is only created, not enabled per row. The checks happen at
                        // click time, in the slot above.
                        lista.anadirAccion(accion);
                    },
    });

    // No delete hooks or reference checks are set, so deleting a collection only asks
    // preguntaBorrado. The single summary entry relies on the entry's defaults for type and
    // format.
    registrarLista({
            .clase = u"TformCobro"_s,
            .ventana = u"formCobro"_s,
            .titulo = u"Cobros"_s,
            .clavePosicion = u"Cobro"_s,
            .claveGrid = u"Cobros\\Grid"_s,
            .vistaEdicion = u"TformGCobro"_s,
            .consulta = &Tmd::tcCobro,
            .tabla = &Tmd::tCobro,
            .tablaEsquema = u"cobro"_s,
            .columnas
            = {{u"codigo"_s}, {u"fecha"_s}, {u"Cliente"_s}, {u"importe"_s}, {u"descripcion"_s}},
            .sumario = {{u"importe"_s}},
            .columnaEtiqueta = u"codigo"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar el Cobro: "_s,
            .errorSinCodigo
            = u"Atención, el Cobro actual no tiene código, elimínelo antes de continuar."_s,
    });

    // The invoice records for the tax agency: only looked at, never changed or deleted.
    registrarLista({
            .clase = u"TformRegistroFacturacion"_s,
            .ventana = u"formRegistroFacturacion"_s,
            .titulo = u"Registros de facturación"_s,
            .clavePosicion = u"Registro de facturación"_s,
            .claveGrid = u"Registros de facturación\\Grid"_s,
            .consulta = &Tmd::tcRegistroFacturacion,
            .tabla = &Tmd::tRegistroFacturacion,
            .tablaEsquema = u"registrofacturacion"_s,
            .columnas = {{u"codigo"_s},
                         {u"tipo"_s},
                         {u"numserie"_s},
                         {u"fechaexpedicion"_s},
                         {u"importetotal"_s},
                         {u"momento"_s},
                         {u"huella"_s, {}, 200},
                         {u"estado"_s},
                         {u"descripcionrespuesta"_s, {}, 250},
                         {u"Pendientes"_s},
                         {u"Aceptados"_s},
                         {u"AceptadosConErrores"_s, u"Aceptados con errores"_s},
                         {u"Rechazados"_s}},
            .sumario = {{u"codigo"_s, Tipo::Cuenta, u",0"_s},
                        {u"Pendientes"_s, Tipo::Suma, u",0"_s},
                        {u"Aceptados"_s, Tipo::Suma, u",0"_s},
                        {u"AceptadosConErrores"_s, Tipo::Suma, u",0"_s},
                        {u"Rechazados"_s, Tipo::Suma, u",0"_s}},
            .columnaEtiqueta = u"numserie"_s,
            .permiteBorrar = false,
            .alCrear =
                    [](TformLista &lista) {
                        // Only while the records are sent to the agency.
                        const ConfiguracionVerifactu &vf = datosConfiguracion().verifactu;
                        // Both conditions must hold. Keeping records without sending them
                        // (modalidadVerifactu off) gives the list no send action.
                        if (!vf.activo || !vf.modalidadVerifactu)
                            return;
                        auto *accion = new QAction(u"Enviar registros pendientes"_s, &lista);
                        accion->setObjectName(u"actEnviarRegistros"_s);
                        accion->setIconText(u"Enviar"_s);
                        accion->setStatusTip(u"Envía ahora a la Agencia Tributaria los registros "
                                             "de facturación pendientes"_s);
                        // Permission is checked on every click against the window's object name,
                        // not once when the action is created.
                        QObject::connect(accion, &QAction::triggered, &lista, [&lista] {
                            if (tienePermisoModificar(lista.objectName(), true))
                                enviadorRegistros().solicitar(true);
                        });
                        // After a sending the user asked for, the states it left.
                        QObject::connect(&enviadorRegistros(), &EnviadorRegistros::terminado,
                                         &lista, [&lista](const QString &, bool, bool informar) {
                                             // The connection is to the global sender with lista
                                             // as context. Only runs that report informar refresh
                                             // the grid, so other sending runs leave it alone.
                                             if (informar)
                                                 lista.ActRefrescarExecute();
                                         });
                        lista.anadirAccion(accion);
                    },
    });

    // Counters have no missing-code check: their edit view locates by table name.
    registrarLista({
            .clase = u"TformContador"_s,
            .ventana = u"formContador"_s,
            .titulo = u"Contadores"_s,
            .clavePosicion = u"Contador"_s,
            .claveGrid = u"Contadores\\Grid"_s,
            .vistaEdicion = u"TformContadorG"_s,
            .consulta = &Tmd::tcContador,
            .tabla = &Tmd::tContador,
            .tablaEsquema = u"contador"_s,
            .columnas = {{u"codigo"_s}, {u"tabla"_s}, {u"contador"_s}, {u"serie"_s}},
            .columnaEtiqueta = u"tabla"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar el Contador: "_s,
            .exportarSilencioso = true,
    });

    // The check query counts the terceros that still use this method. A non-zero count blocks the
    // deletion with a message made of the two texts around the method's name. Searching refreshes
    // the list first (buscarRefrescaAntes).
    registrarLista({
            .clase = u"TformFormaPago"_s,
            .ventana = u"formFormaPago"_s,
            .titulo = u"Formas de Pago"_s,
            .clavePosicion = u"Forma de pago"_s,
            .claveGrid = u"Formas de Pago\\Grid"_s,
            .vistaEdicion = u"TformGFormaPago"_s,
            .consulta = &Tmd::tcFormaPago,
            .tabla = &Tmd::tFormaPago,
            .tablaEsquema = u"formapago"_s,
            .columnas = {{u"codigo"_s}, {u"nombre"_s}, {u"dias"_s}, {u"descripcion"_s}},
            .columnaEtiqueta = u"nombre"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar la Forma de pago: "_s,
            .errorSinCodigo = u"Atención, el Forma de pago actual no tiene código, elimínelo "
                              "antes de continuar."_s,
            .comprobaciones
            = {{u"SELECT count(CodigoFormaPago) NumeroT FROM tercero WHERE "
                "CodigoFormaPago = :pCodigo"_s,
                u"La Forma de pago ["_s, u"] no se puede eliminar ya que existe en Terceros."_s}},
            .entidadBuscar = EntidadSeleccion::FormaPago,
            .buscarRefrescaAntes = true,
    });

    // Same search setup as payment methods, but with no reference checks and no delete hooks, and
    // the code serves as the row label in prompts.
    registrarLista({
            .clase = u"TformSerie"_s,
            .ventana = u"formSerie"_s,
            .titulo = u"Series"_s,
            .clavePosicion = u"Serie"_s,
            .claveGrid = u"Series\\Grid"_s,
            .vistaEdicion = u"TformGSerie"_s,
            .consulta = &Tmd::tcSerie,
            .tabla = &Tmd::tSerie,
            .tablaEsquema = u"serie"_s,
            .columnas = {{u"codigo"_s}, {u"nombre"_s}, {u"tabla"_s}, {u"mostrarennumero"_s}},
            .columnaEtiqueta = u"codigo"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar la Serie: "_s,
            .errorSinCodigo
            = u"Atención, el Serie actual no tiene código, elimínelo antes de continuar."_s,
            .entidadBuscar = EntidadSeleccion::Serie,
            .buscarRefrescaAntes = true,
    });
}

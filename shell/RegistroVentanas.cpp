#include "RegistroVentanas.h"

#include "ListasAdministracion.h"
#include "ListasAgenda.h"
#include "ListasCompras.h"
#include "ListasServicio.h"
#include "ListasTesoreria.h"
#include "ListasVentas.h"
#include "RegistroEdicion.h"
#include "RegistroListas.h"
#include "TformLista.h"
#include "UnidadGAccion.h"
#include "UnidadGArticulo.h"
#include "UnidadGCliente.h"
#include "UnidadGContador.h"
#include "UnidadGFamilia.h"
#include "UnidadGFormaPago.h"
#include "UnidadGMarca.h"
#include "UnidadGModelo.h"
#include "UnidadGNota.h"
#include "UnidadGRecurso.h"
#include "UnidadGSerie.h"
#include "UnidadGTecnico.h"
#include "UnidadGTipoGasto.h"
#include "UnidadGUsuario.h"
#include "UnidadGenerarCodigos.h"
#include "UnidadMenuPrincipal.h"
#include "UnidadSeleccion.h"
#include "VistaEdicion.h"

namespace {

template<class Vista>
std::unique_ptr<QDialog> crear(QWidget *padre)
{
    return std::make_unique<Vista>(padre);
}

} // namespace

void registrarVentanasPrograma(TformMenuPrincipal &ventana)
{
    // The remaining dialogs are registered here as their units arrive, with
    // ventana.registrarDialogo().
    ventana.registrarDialogo(QStringLiteral("TformGNota"), &crear<TformGNota>);
    ventana.registrarDialogo(QStringLiteral("TformGenerarCodigos"), &crear<TformGenerarCodigos>);

    // Edit views the list windows open, by class.
    registrarVistaEdicion(QStringLiteral("TformGAccion"), &crear<TformGAccion>);
    registrarVistaEdicion(QStringLiteral("TformGArticulo"), &crear<TformGArticulo>);
    registrarVistaEdicion(QStringLiteral("TformGCliente"), &crear<TformGCliente>);
    registrarVistaEdicion(QStringLiteral("TformContadorG"), &crear<TformContadorG>);
    registrarVistaEdicion(QStringLiteral("TformGFamilia"), &crear<TformGFamilia>);
    registrarVistaEdicion(QStringLiteral("TformGFormaPago"), &crear<TformGFormaPago>);
    registrarVistaEdicion(QStringLiteral("TformGMarca"), &crear<TformGMarca>);
    registrarVistaEdicion(QStringLiteral("TformGModelo"), &crear<TformGModelo>);
    registrarVistaEdicion(QStringLiteral("TformGNota"), &crear<TformGNota>);
    registrarVistaEdicion(QStringLiteral("TformGRecurso"), &crear<TformGRecurso>);
    registrarVistaEdicion(QStringLiteral("TformGSerie"), &crear<TformGSerie>);
    registrarVistaEdicion(QStringLiteral("TformGTecnico"), &crear<TformGTecnico>);
    registrarVistaEdicion(QStringLiteral("TformGTipoGasto"), &crear<TformGTipoGasto>);
    registrarVistaEdicion(QStringLiteral("TformGUsuario"), &crear<TformGUsuario>);

    // The list windows, each a row of data for the generic list.
    registrarListasCompras();
    registrarListasVentas();
    registrarListasServicio();
    registrarListasTesoreria();
    registrarListasAgenda();
    registrarListasAdministracion();
    for (const DefinicionLista &definicion : listasRegistradas()) {
        ventana.registrarVentanaLista(definicion.ventana, [definicion](QWidget *padre) {
            return new TformLista(definicion, padre);
        });
    }

    // Edit views the lookup dialog's "Nuevo" opens, by lookup entity.
    registrarVistaEdicion(1, &crear<TformGTipoGasto>);
    registrarVistaEdicion(10, &crear<TformGCliente>);
    registrarVistaEdicion(15, &crear<TformGFormaPago>);
    registrarVistaEdicion(20, &crear<TformGCliente>);
    registrarVistaEdicion(30, &crear<TformGArticulo>);
    registrarVistaEdicion(50, &crear<TformGMarca>);
    registrarVistaEdicion(80, &crear<TformGModelo>);
    registrarVistaEdicion(90, &crear<TformGFamilia>);
    registrarVistaEdicion(170, &crear<TformGAccion>);
    registrarVistaEdicion(180, &crear<TformGTecnico>);
    registrarVistaEdicion(210, &crear<TformGCliente>);
    registrarVistaEdicion(220, &crear<TformGRecurso>);
    registrarVistaEdicion(291, &crear<TformGSerie>);

    // The lookup dialog, for the main window's quick find and the edit views' code fields.
    ventana.registrarSeleccion(
            [](int tipo, QWidget *padre) { (void)abrirSeleccion(tipo, padre, false); });
    abrirSeleccionCodigo = [](int entidad, QWidget *padre) {
        return abrirSeleccion(entidad, padre);
    };
}

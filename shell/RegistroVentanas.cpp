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
#include "UnidadGestionDocumental.h"
#include "UnidadMenuPrincipal.h"
#include "UnidadSeleccion.h"
#include "VistaEdicion.h"

void registrarVentanasBibliotecas()
{
    registrarVentanasCompras();
    registrarVentanasVentas();
    registrarVentanasServicio();
    registrarVentanasTesoreria();
    registrarVentanasAgenda();
    registrarVentanasAdministracion();
}

void registrarVentanasPrograma(TformMenuPrincipal &ventana)
{
    registrarVentanasBibliotecas();
    // The edit views' document buttons and dropped files.
    instalarGestionDocumental();

    for (const DefinicionLista &definicion : listasRegistradas()) {
        ventana.registrarVentanaLista(definicion.ventana, [definicion](QWidget *padre) {
            return new TformLista(definicion, padre);
        });
    }
    for (const auto &[nombre, fabrica] : ventanasPropiasRegistradas())
        ventana.registrarVentanaLista(nombre, fabrica);
    // The main window opens the edit views of its quick actions and its dialogs by class; a
    // class none of its actions opens is simply not taken.
    for (const QString &clase : vistasEdicionRegistradas())
        ventana.registrarDialogo(clase, buscarVistaEdicion(clase));
    for (const QString &clase : dialogosRegistrados())
        ventana.registrarDialogo(clase, buscarDialogo(clase));

    // The lookup dialog, for the main window's quick find and the edit views' code fields.
    ventana.registrarSeleccion([](EntidadSeleccion tipo, QWidget *padre) {
        (void)abrirSeleccion(tipo, padre, false);
    });
    abrirSeleccionCodigo = [](EntidadSeleccion entidad, QWidget *padre) {
        return abrirSeleccion(entidad, padre);
    };
}

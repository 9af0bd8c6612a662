/*
 * Registers the agenda's edit views by class name, then describes each of its five list windows as
 * a single record handed to registrarLista. Each list names its edit view by the same string its
 * view was registered under, along with its query and table members on Tmd, schema table, grid
 * columns, label column and delete messages. Options differ per list: a search entity, extra
 * checks or prior deletes before removing a row, and an empty check before export. The contacts
 * list also gets an import action through its alCrear hook, which builds one action per list
 * window it is called for.
 */
#include "ListasAgenda.h"

#include "RegistroEdicion.h"
#include "RegistroListas.h"
#include "TformLista.h"
#include "UnidadGContacto.h"
#include "UnidadGDominio.h"
#include "UnidadGNota.h"
#include "UnidadGProyecto.h"
#include "UnidadGRecurso.h"
#include "UnidadImportarContactos.h"

#include <QAction>
#include <QIcon>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// "Outlook": the contacts of an address book, read from its vCard files into text lines.
void anadirImportarContactos(TformLista &lista)
{
    // Without the desktop's icon the button would show only its caption among the others.
    const QIcon icono = QIcon::fromTheme(u"x-office-address-book"_s,
                                         lista.style()->standardIcon(QStyle::SP_DialogOpenButton));
    // The list window parents the action, so Qt deletes it along with that window.
    auto *accion = new QAction(icono, u"Outlook"_s, &lista);
    // A fixed object name lets the action be found among the window's children with findChild.
    accion->setObjectName(u"actImportarOutlook"_s);
    accion->setToolTip(u"Importar contactos de Microsoft Outlook"_s);
    // The status bar shows the same text as the tooltip.
    accion->setStatusTip(accion->toolTip());
    // The list is the connection's context, so Qt drops the connection when the list is destroyed
    // and the captured reference is not used after that.
    QObject::connect(accion, &QAction::triggered, &lista, [&lista] {
        // The import dialog is parented to the list and lives on the stack; exec blocks until it
        // closes, and its result is ignored.
        TformImportarContactos importar(&lista);
        (void)importar.exec();
    });
    // Hands the action to the list window, which adds it beside its other actions.
    lista.anadirAccion(accion);
}

} // namespace

void registrarVentanasAgenda()
{
    // Every view is registered under its class name with the matching fabricar<T> factory; the
    // list records below refer to these strings through vistaEdicion.
    registrarVistaEdicion(u"TformGNota"_s, &fabricar<TformGNota>);
    // Only the contact and resource views pass a selection entity; the note, project and domain
    // views pass none.
    registrarVistaEdicion(u"TformGContacto"_s, &fabricar<TformGContacto>,
                          {EntidadSeleccion::Contacto});
    registrarVistaEdicion(u"TformGRecurso"_s, &fabricar<TformGRecurso>,
                          {EntidadSeleccion::Recurso});
    registrarVistaEdicion(u"TformGProyecto"_s, &fabricar<TformGProyecto>);
    registrarVistaEdicion(u"TformGDominio"_s, &fabricar<TformGDominio>);

    // Contacts carry a search by the Contacto entity that refreshes before searching, and alCrear
    // adds the import action to each contacts window built.
    registrarLista({
            .clase = u"TformContacto"_s,
            .ventana = u"formContacto"_s,
            .titulo = u"Contactos"_s,
            .clavePosicion = u"Contacto"_s,
            .claveGrid = u"Contactos\\Grid"_s,
            .vistaEdicion = u"TformGContacto"_s,
            .consulta = &Tmd::tcContacto,
            .tabla = &Tmd::tContacto,
            .tablaEsquema = u"contacto"_s,
            .columnas = {{u"codigo"_s},
                         {u"nombre"_s},
                         {u"telefonoparticular1"_s},
                         {u"movilempresa1"_s},
                         {u"emailparticular1"_s},
                         {u"empresa"_s},
                         {u"fechaalta"_s},
                         {u"telefonoempresa1"_s},
                         {u"movilparticular1"_s},
                         {u"movilparticular3"_s},
                         {u"tipo"_s},
                         {u"cargo"_s}},
            .columnaEtiqueta = u"codigo"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar el Contacto: "_s,
            .errorSinCodigo
            = u"Atención, la Contacto actual no tiene código, elimínela antes de continuar."_s,
            .entidadBuscar = EntidadSeleccion::Contacto,
            .buscarRefrescaAntes = true,
            .alCrear = &anadirImportarContactos,
    });

    // Resources are the only list labelled by nombre instead of codigo. Their one check counts the
    // resource's incidencias through :pCodigo, and the two strings are the parts of the refusal
    // shown around the resource.
    registrarLista({
            .clase = u"TformRecurso"_s,
            .ventana = u"formRecurso"_s,
            .titulo = u"Recursos"_s,
            .clavePosicion = u"Recurso"_s,
            .claveGrid = u"Recursos\\Grid"_s,
            .vistaEdicion = u"TformGRecurso"_s,
            .consulta = &Tmd::tcRecurso,
            .tabla = &Tmd::tRecurso,
            .tablaEsquema = u"recurso"_s,
            .columnas = {{u"codigo"_s},
                         {u"nombre"_s},
                         {u"tipo"_s},
                         {u"fechaalta"_s},
                         {u"fase"_s},
                         {u"tiempodesarrollo"_s},
                         {u"fechaplazoentrega"_s},
                         {u"fechacompra"_s},
                         {u"fechafingarantia"_s},
                         {u"numerofactura"_s},
                         {u"codigoinventario"_s},
                         {u"codigotercero"_s}},
            .columnaEtiqueta = u"nombre"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar el Recurso: "_s,
            .errorSinCodigo
            = u"Atención, el Recurso actual no tiene código, elimínelo antes de continuar."_s,
            .comprobaciones
            = {{u"SELECT count(CodigoRecurso) NumeroT FROM incidencia "
                "WHERE CodigoRecurso = :pCodigo"_s,
                u"El Recurso ["_s, u"] no se puede eliminar ya que existe en incidencias."_s}},
    });

    // Notes search by the Nota entity and refresh first, like contacts, but have no extra action.
    registrarLista({
            .clase = u"TformNota"_s,
            .ventana = u"formNota"_s,
            .titulo = u"Notas"_s,
            .clavePosicion = u"Nota"_s,
            .claveGrid = u"Notas\\Grid"_s,
            .vistaEdicion = u"TformGNota"_s,
            .consulta = &Tmd::tcNota,
            .tabla = &Tmd::tNota,
            .tablaEsquema = u"nota"_s,
            .columnas = {{u"codigo"_s}, {u"fechaalta"_s}, {u"asunto"_s}, {u"nombre"_s}},
            .columnaEtiqueta = u"codigo"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar la Nota: "_s,
            .errorSinCodigo
            = u"Atención, el Nota actual no tiene código, elimínelo antes de continuar."_s,
            .entidadBuscar = EntidadSeleccion::Nota,
            .buscarRefrescaAntes = true,
    });

    // Domains set only the common fields, with no search entity, checks or prior deletes.
    registrarLista({
            .clase = u"TformDominio"_s,
            .ventana = u"formDominio"_s,
            .titulo = u"Dominios"_s,
            .clavePosicion = u"Dominio"_s,
            .claveGrid = u"Dominios\\Grid"_s,
            .vistaEdicion = u"TformGDominio"_s,
            .consulta = &Tmd::tcDominio,
            .tabla = &Tmd::tDominio,
            .tablaEsquema = u"dominio"_s,
            .columnas = {{u"codigo"_s},
                         {u"nombre"_s},
                         {u"Cliente"_s},
                         {u"Proveedor"_s},
                         {u"fechaalta"_s},
                         {u"fechacobro"_s},
                         {u"importecoste"_s},
                         {u"importeventa"_s},
                         {u"fisico"_s},
                         {u"ip"_s},
                         {u"fechavencimiento"_s}},
            .columnaEtiqueta = u"codigo"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar el Dominio: "_s,
            .errorSinCodigo
            = u"Atención, el Dominio actual no tiene código, elimínelo antes de continuar."_s,
    });

    // Projects list a statement that deletes the project's rows in proyectodetalle by :pCodigo,
    // and they check for an empty list before exporting.
    registrarLista({
            .clase = u"TformProyecto"_s,
            .ventana = u"formProyecto"_s,
            .titulo = u"Proyectos"_s,
            .clavePosicion = u"Proyecto"_s,
            .claveGrid = u"Proyectos\\Grid"_s,
            .vistaEdicion = u"TformGProyecto"_s,
            .consulta = &Tmd::tcProyecto,
            .tabla = &Tmd::tProyecto,
            .tablaEsquema = u"proyecto"_s,
            .columnas = {{u"codigo"_s},
                         {u"fecha"_s},
                         {u"codigocliente"_s},
                         {u"Cliente"_s},
                         {u"observacion"_s}},
            .columnaEtiqueta = u"codigo"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar el Proyecto: "_s,
            .errorSinCodigo
            = u"Atención, el Proyecto actual no tiene código, elimínelo antes de continuar."_s,
            .borradosPrevios = {u"DELETE FROM proyectodetalle WHERE codigoproyecto = :pCodigo"_s},
            .exportarCompruebaVacio = true,
    });
}

/*
 * Builds and runs the program's main window: a multiple-document area whose actions, menus and
 * tool bar all come from the static table definiciones, while the list windows, edit views,
 * dialogs and lookup it opens are handed in later through registrarVentanaLista, registrarDialogo
 * and registrarSeleccion. The Efecto of each table entry decides both what triggering the action
 * does (conectarAcciones) and whether it is enabled (actualizarDisponibles), and the latter is
 * rerun on every registration, so an action stays disabled until its target has a factory. iniciar
 * hides the window, runs the login callback and shows the window only when a user signed in; every
 * non-spontaneous show then reloads configuration, fills the status bar panels and starts the
 * invoice records. A close request goes through cierre_, which may postpone it, and then
 * FormClose, which closes the children, records the session end and disconnects the databases at
 * most once.
 */
#include "UnidadMenuPrincipal.h"

#include "UnidadAcercaDe.h"
#include "UnidadLogin.h"

#include "Configuracion.h"
#include "DatosSesion.h"
#include "EnvioRegistros.h"
#include "EstadoNavegacion.h"
#include "Formatos.h"
#include "Mensajes.h"
#include "RegistroEdicion.h"
#include "RegistroFacturacion.h"
#include "RegistroSesion.h"
#include "UnidadCopiaSeguridad.h"
#include "UnidadModuloDatos.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// Address given to the user for downloading the updater.
constexpr QStringView webFabricante = u"www.trevanox.es";

// What an action does when triggered.
enum class Efecto {
    Lista, // opens the list window named by destino
    Dialogo, // runs the modal window of class destino
    Insertar, // quick insert into the edit view of class destino
    Buscar, // quick find with lookup kind tipoSeleccion, then the edit view of class destino
    // Propio actions are wired through the manejadores table below, not by conectarAcciones.
    Propio, // a handler of its own; destino, when given, must be registered to enable it
    // A Nunca entry keeps its destino, but actualizarDisponibles ignores it and disables the
    // action regardless.
    Nunca, // never enabled
};

// One action of the main window as its design gives it.
struct DefinicionAccion
{
    // Object name of the QAction and its key in acciones_; the manejadores table and the menu and
    // tool bar lists in crearMenus and crearBarraHerramientas look actions up by this same text.
    const char16_t *nombre;
    const char16_t *texto;
    // Used both as the status tip, which event() routes to panel 1, and as the tooltip.
    const char16_t *sugerencia;
    Efecto efecto;
    // A list window name (checked with the prefix "form") or an edit view or dialog class (prefix
    // "Tform"), matched by buscarDefinicion; nullptr when the action has no target.
    const char16_t *destino;
    // Read only for Efecto::Buscar entries; the other entries carry E::Ninguna.
    EntidadSeleccion tipoSeleccion;
    const char *icono; // name in the icon theme, nullptr: no icon
    // Consulted only when icono is not null, so the SP_CustomBase given to entries without an icon
    // is never used.
    QStyle::StandardPixmap reserva; // shown when the theme has no such icon
};

using SP = QStyle::StandardPixmap;
using E = EntidadSeleccion;

// clang-format off
const DefinicionAccion definiciones[] = {
    {u"actConfiguracion", u"Configuración", u"Opciones de configuración de la aplicación",
     Efecto::Propio, u"TformConfiguracion", E::Ninguna, "preferences-system", SP::SP_FileDialogDetailedView},
    {u"actTecero", u"Terceros", u"Terceros: clientes y proveedores",
     Efecto::Lista, u"formCliente", E::Ninguna, "system-users", SP::SP_DirHomeIcon},
    {u"actSalir", u"Salir", u"Cierra esta aplicación",
     Efecto::Propio, nullptr, E::Ninguna, "application-exit", SP::SP_BrowserStop},
    {u"actAcercaDe", u"Acerca de...", u"Información de la aplicación",
     Efecto::Propio, nullptr, E::Ninguna, "help-about", SP::SP_MessageBoxInformation},
    {u"actArticulo", u"Artículos", u"Mantenimiento de artículos",
     Efecto::Lista, u"formMaterial", E::Ninguna, "package-x-generic", SP::SP_DialogOpenButton},
    {u"actMarca", u"Marcas", u"Marcas de artículos",
     Efecto::Lista, u"formMarca", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actModelo", u"Modelos", u"Modelos de artículos",
     Efecto::Lista, u"formModelo", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actFamilia", u"Familias", u"Familias de artículos",
     Efecto::Lista, u"formFamilia", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actFactura", u"Facturas clientes", u"Facturas realizadas a clientes",
     Efecto::Lista, u"formFactura", E::Ninguna, "x-office-spreadsheet", SP::SP_FileDialogDetailedView},
    {u"actGenerarCodigosBarras", u"Generar códigos de barras",
     u"Impresión de códigos de barras EAN8 y EAN14",
     Efecto::Dialogo, u"TformGenerarCodigos", E::Ninguna, "printer", SP::SP_FileDialogListView},
    {u"actGasto", u"Gastos", u"Gastos",
     Efecto::Lista, u"formGasto", E::Ninguna, "go-down", SP::SP_ArrowDown},
    {u"actCobros", u"Cobros", u"Cobros de clientes",
     Efecto::Lista, u"formCobro", E::Ninguna, "go-previous", SP::SP_ArrowLeft},
    {u"actPagos", u"Pagos", u"Pagos a proveedores",
     Efecto::Lista, u"formPago", E::Ninguna, "go-next", SP::SP_ArrowRight},
    {u"actFacturasProveedores", u"Facturas proveedores", u"Facturas de proveedores",
     Efecto::Lista, u"formFacturaProveedor", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actAlbaranProveedor", u"Albarán de proveedor", u"Albaranes de material de proveedores",
     Efecto::Lista, u"formAlbaranProveedor", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actEjecutarSQL", u"Ejecución SQL", u"Ejecutar consultas SQL manuales",
     Efecto::Lista, u"formEjecucionConsultas", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actNuevaConsutalSQL", u"Añadir consulta SQL",
     u"Añade una consulta SQL para su posterior ejecución",
     Efecto::Nunca, u"TformNuevaSQL", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actContadores", u"Contadores", u"Contadores de la aplicación",
     Efecto::Lista, u"formContador", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actSerie", u"Series", u"Series de facturas",
     Efecto::Lista, u"formSerie", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actParte", u"Partes de trabajo", u"Partes de trabajo",
     Efecto::Lista, u"formParte", E::Ninguna, "x-office-document", SP::SP_FileDialogContentsView},
    {u"actTecnico", u"Técnicos", u"Técnicos",
     Efecto::Lista, u"formTecnico", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actAccion", u"Acciones", u"Acciones para partes de trabajo",
     Efecto::Lista, u"formAccion", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actIncidencia", u"Incidencias", u"Incidencias",
     Efecto::Lista, u"formIncidencia", E::Ninguna, "dialog-warning", SP::SP_MessageBoxWarning},
    {u"actEntradaSalida", u"Entrada/Salida", u"Entradas y salidas de equipos",
     Efecto::Lista, u"formEntradaSalida", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actContacto", u"Contactos", u"Contactos de la agenda",
     Efecto::Lista, u"formContacto", E::Ninguna, "x-office-address-book", SP::SP_FileDialogInfoView},
    {u"actNotas", u"Notas", u"Anotacines",
     Efecto::Lista, u"formNota", E::Ninguna, "text-x-generic", SP::SP_FileIcon},
    {u"actRecurso", u"Recurso", u"Recurso software, web, etc",
     Efecto::Lista, u"formRecurso", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actDominio", u"Dominio", u"Gestión de dominios y alojamientos web",
     Efecto::Lista, u"formDominio", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actProyecto", u"Proyectos", u"Gestión de proyectos",
     Efecto::Lista, u"formProyecto", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actCaja", u"Caja", u"Caja (control dinero en efectivo)",
     Efecto::Lista, u"formCaja", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actChequePagare", u"Cheques/Pagarés", u"Gestión de cheques y pagarés",
     Efecto::Lista, u"formChequePagare", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actTipoGasto", u"Tipo de gasto", u"Tipo de gasto",
     Efecto::Lista, u"formTipoGasto", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actFormaPago", u"Forma de pago", u"Formas de pago",
     Efecto::Lista, u"formFormaPago", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actRegistrosFacturacion", u"Registros de facturación",
     u"Registros de facturación para Hacienda (VERI*FACTU)",
     Efecto::Lista, u"formRegistroFacturacion", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actEjercicio", u"Ejercicios", u"Ejercicios",
     Efecto::Nunca, u"formEjercicio", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actUsuarios", u"Usuarios", u"Usuarios para inicio de sesión",
     Efecto::Propio, u"formUsuario", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actUtilidadesBD", u"Utilidades BD",
     u"Utilidades de la base de datos (optimización, script, etc)",
     Efecto::Propio, u"TformUtilidadesBD", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actNuevaIncidencia", u"Incidencia", u"Nueva incidencia",
     Efecto::Insertar, u"TformGIncidencia", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actInsertarParte", u"Parte", u"Nuevo parte de trabajo",
     Efecto::Insertar, u"TformGParte", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actInsertarContacto", u"Contacto", u"Insertar contacto",
     Efecto::Insertar, u"TformGContacto", E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actBuscarIncidencia", u"Incidencia", u"Buscar incidencia",
     Efecto::Buscar, u"TformGIncidencia", E::Incidencia, nullptr, SP::SP_CustomBase},
    {u"actBuscarParte", u"Parte", u"Buscar parte",
     Efecto::Buscar, u"TformGParte", E::ParteTodos, nullptr, SP::SP_CustomBase},
    {u"actBuscarContacto", u"Contacto", u"Buscar contacto",
     Efecto::Buscar, u"TformGContacto", E::Contacto, nullptr, SP::SP_CustomBase},
    {u"actBuscarNota", u"Nota", u"Busca una nota",
     Efecto::Buscar, u"TformGNota", E::Nota, nullptr, SP::SP_CustomBase},
    {u"actVentanaMosaicoHorizontal", u"Mosaico horizontal",
     u"Muestra las ventanas abiertas en forma de mosaico horizontal",
     Efecto::Propio, nullptr, E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actVentanaMosaicoVertical", u"Mosaico vertical",
     u"Muestra las ventanas abiertas en forma de mosaico vertical",
     Efecto::Propio, nullptr, E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actVentanaCascada", u"Cascada", u"Muestra las ventanas abiertas en forma de cascada",
     Efecto::Propio, nullptr, E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actVentanaOrganizarIconos", u"Organizar iconos", u"Organiza las ventanas abiertas",
     Efecto::Propio, nullptr, E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actVentanaMostrarTodas", u"Mostrar todas", u"Muestra todas las ventanas abiertas",
     Efecto::Propio, nullptr, E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actVentanaMinimizarTodas", u"Minimizar todas", u"Minimiza todas las ventanas abiertas",
     Efecto::Propio, nullptr, E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actVentanaCerrarTodas", u"Cerrar todas", u"Cierra todas las ventanas abiertas",
     Efecto::Propio, nullptr, E::Ninguna, nullptr, SP::SP_CustomBase},
    {u"actActualizarPrograma", u"Actualizar programa", u"Actualiza el programa vía web",
     Efecto::Propio, nullptr, E::Ninguna, "system-software-update", SP::SP_BrowserReload},
    {u"actCopiaSeguridad", u"Copia de seguridad", u"Copia de seguridad de la base de datos",
     Efecto::Propio, nullptr, E::Ninguna, "document-save", SP::SP_DriveHDIcon},
    {u"actImportarDatos", u"Importar terceros y artículos",
     u"Importa terceros o artículos de una hoja de cálculo (.csv, .xlsx)",
     Efecto::Dialogo, u"TformImportarDatos", E::Ninguna, "document-import", SP::SP_DialogOpenButton},
};
// clang-format on

QString texto(const char16_t *t)
{
    // A null pointer gives a null QString, so an entry without destino yields an empty target,
    // which actualizarDisponibles treats as always available for Propio actions.
    return t ? QString::fromUtf16(t) : QString();
}

// Returns the first table entry whose destino equals the given text, but only when the text starts
// with prefijo, so one table serves both list names ("form") and dialog classes ("Tform"). For
// example "TformGParte" with prefix "form" fails at the prefix check, while "formParte" with
// "form" finds the actParte entry.
const DefinicionAccion *buscarDefinicion(QStringView destino, QStringView prefijo)
{
    if (!destino.startsWith(prefijo))
        return nullptr;
    // Entries without destino are skipped. When two entries share a destino (TformGIncidencia
    // serves both an Insertar and a Buscar entry), the first one is returned, which here only
    // matters for telling that the name is known.
    for (const DefinicionAccion &d : definiciones) {
        if (d.destino && destino == QStringView(d.destino))
            return &d;
    }
    return nullptr;
}

// Handlers of the actions with behaviour of their own.
struct Manejador
{
    // Object name of an action listed in definiciones.
    const char16_t *accion;
    // Member slot connected to that action's triggered signal.
    void (TformMenuPrincipal::*funcion)();
};

// Each name here must match an entry of definiciones, because accion() returns null for an unknown
// name and the connection in conectarAcciones would then not be made.
const Manejador manejadores[] = {
        {u"actSalir", &TformMenuPrincipal::ActSalirExecute},
        {u"actAcercaDe", &TformMenuPrincipal::ActAcercaDeExecute},
        {u"actConfiguracion", &TformMenuPrincipal::ActConfiguracionExecute},
        {u"actUsuarios", &TformMenuPrincipal::ActUsuariosExecute},
        {u"actUtilidadesBD", &TformMenuPrincipal::ActUtilidadesBDExecute},
        {u"actCopiaSeguridad", &TformMenuPrincipal::ActCopiaSeguridadExecute},
        {u"actActualizarPrograma", &TformMenuPrincipal::ActActualizarProgramaExecute},
        {u"actVentanaMosaicoHorizontal", &TformMenuPrincipal::ActVentanaMosaicoHorizontalExecute},
        {u"actVentanaMosaicoVertical", &TformMenuPrincipal::ActVentanaMosaicoVerticalExecute},
        {u"actVentanaCascada", &TformMenuPrincipal::ActVentanaCascadaExecute},
        {u"actVentanaOrganizarIconos", &TformMenuPrincipal::ActVentanaOrganizarIconosExecute},
        {u"actVentanaMostrarTodas", &TformMenuPrincipal::ActVentanaMostrarTodasExecute},
        {u"actVentanaMinimizarTodas", &TformMenuPrincipal::ActVentanaMinimizarTodasExecute},
        {u"actVentanaCerrarTodas", &TformMenuPrincipal::ActVentanaCerrarTodasExecute},
};

// The theme's icon of the action, or the style's when the theme has none; null without icon.
QIcon icono(const DefinicionAccion &d)
{
    // An entry without a theme name gets a null icon, so its menu entries and tool buttons show
    // text only.
    if (!d.icono)
        return {};
    // The style's standard pixmap named by reserva is the fallback when the current icon theme
    // lacks that name.
    return QIcon::fromTheme(QString::fromLatin1(d.icono),
                            QApplication::style()->standardIcon(d.reserva));
}

// The icon of the action that opens the list window, or a blank one: a child window without
// an icon of its own would show the toolkit's logo.
QIcon iconoVentana(const QString &nombreVentana)
{
    // Only list window names are looked up, with the "form" prefix; a list window whose action has
    // no icon falls through to the blank one.
    const DefinicionAccion *d = buscarDefinicion(nombreVentana, u"form");
    if (d && d->icono)
        return icono(*d);
    // A fully transparent 16 by 16 pixmap, so the child's title bar shows an empty space instead
    // of the default icon.
    QPixmap vacio(16, 16);
    vacio.fill(Qt::transparent);
    return QIcon(vacio);
}

// Default launcher: starts the program detached, so it keeps running after this process exits,
// with no arguments and with carpeta as its working directory.
bool lanzarConSistema(const QString &programa, const QString &carpeta)
{
    return QProcess::startDetached(programa, {}, carpeta);
}

} // namespace

// The creation steps run in a fixed order: menus and the tool bar look actions up by name, so
// crearAcciones comes first; FormResize in crearBarraEstado needs the panels; conectarAcciones
// needs mnuVentana_ from crearMenus.
TformMenuPrincipal::TformMenuPrincipal(InicioSesion iniciarSesion, QWidget *parent)
    : QMainWindow(parent)
    , iniciarSesion_(std::move(iniciarSesion))
    , lanzador_(lanzarConSistema)
{
    setObjectName(u"formMenuPrincipal"_s);
    // cierre_ is given a callback that closes this window; closeEvent asks it through aplazar()
    // whether to postpone, and tells it through cerrada() once the window has closed.
    cierre_ = new VentanaOcupada::Cierre(
            this, [this] { close(); }, VentanaOcupada::Cierre::Alcance::Programa);
    setWindowTitle(tituloAplicacion());
    setContextMenuPolicy(Qt::NoContextMenu);
    // Size used only until iniciar shows the window maximised.
    resize(1024, 700);

    // Every list window opened by abrirVentanaLista becomes a child of this area.
    areaVentanas_ = new QMdiArea(this);
    areaVentanas_->setObjectName(u"areaVentanas"_s);
    areaVentanas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    areaVentanas_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(areaVentanas_);

    crearAcciones();
    crearMenus();
    crearBarraHerramientas();
    crearBarraEstado();
    conectarAcciones();
    // No factory is registered yet, so at this point only Propio actions without a destino are
    // enabled; each later registration reruns this.
    actualizarDisponibles();
}

// The actions, menus, panels and area are children of the window and are destroyed with it.
TformMenuPrincipal::~TformMenuPrincipal() = default;

// One QAction per table entry, parented to the window and stored under its object name; a
// duplicated name would leave only the last action reachable through accion().
void TformMenuPrincipal::crearAcciones()
{
    for (const DefinicionAccion &d : definiciones) {
        auto *accion = new QAction(texto(d.texto), this);
        const QString nombre = texto(d.nombre);
        accion->setObjectName(nombre);
        accion->setStatusTip(texto(d.sugerencia));
        accion->setToolTip(texto(d.sugerencia));
        accion->setIcon(icono(d));
        acciones_.insert(nombre, accion);
    }
    // Not part of definiciones, so accion() never finds it; it is added to the Ayuda menu directly
    // and is never enabled or connected.
    accionContenido_ = new QAction(u"Contenido"_s, this);
    accionContenido_->setEnabled(false);
}

void TformMenuPrincipal::crearMenus()
{
    // With no parent menu the menu goes on the menu bar, otherwise it becomes a submenu; each menu
    // is stored in menus_ under its object name so that menu() finds it, as aplicarTitulosPartes
    // does for mnuPartes.
    const auto nuevoMenu = [this](QMenu *padre, const QString &nombre, const QString &titulo) {
        QMenu *m = padre ? padre->addMenu(titulo) : menuBar()->addMenu(titulo);
        m->setObjectName(nombre);
        menus_.insert(nombre, m);
        return m;
    };
    // The text "-" stands for a separator; any other text names an action. One QAction may be
    // placed in several menus (actTecero, actTecnico, actFormaPago), so its enabled state and
    // caption change everywhere at once.
    const auto poner = [this](QMenu *m, std::initializer_list<const char16_t *> elementos) {
        for (const char16_t *e : elementos) {
            if (QStringView(e) == u"-")
                m->addSeparator();
            else
                m->addAction(accion(texto(e)));
        }
    };

    poner(nuevoMenu(nullptr, u"mnuGlobal"_s, u" Global "_s),
          {u"actProyecto", u"-", u"actEjercicio", u"-", u"actSalir"});
    poner(nuevoMenu(nullptr, u"mnuInsertar"_s, u" Insertar "_s),
          {u"actNuevaIncidencia", u"actInsertarParte", u"actInsertarContacto"});
    poner(nuevoMenu(nullptr, u"mnuBuscar"_s, u" Buscar "_s),
          {u"actBuscarIncidencia", u"actBuscarParte", u"actBuscarContacto", u"actBuscarNota"});
    poner(nuevoMenu(nullptr, u"mnuIncidencias"_s, u" Incidencias "_s),
          {u"actIncidencia", u"actEntradaSalida", u"-", u"actTecnico", u"actTecero"});
    poner(nuevoMenu(nullptr, u"mnuPartes"_s, u" Partes "_s),
          {u"actParte", u"-", u"actAccion", u"actTecnico", u"actTecero", u"-", u"actFormaPago"});
    poner(nuevoMenu(nullptr, u"mnuFacturacion"_s, u" Facturación "_s),
          {u"actFactura", u"-", u"actAlbaranProveedor", u"actFacturasProveedores", u"-",
           u"actTecero"});
    poner(nuevoMenu(nullptr, u"mnuArticulos"_s, u" Artículos "_s),
          {u"actArticulo", u"-", u"actModelo", u"actMarca", u"actFamilia"});

    // Gestión is filled in three calls so that the Agenda submenu sits between the cash entries
    // and the resource entries.
    QMenu *gestion = nuevoMenu(nullptr, u"mnuGestion"_s, u" Gestión "_s);
    poner(gestion,
          {u"actTipoGasto", u"actGasto", u"-", u"actPagos", u"actCobros", u"-", u"actChequePagare",
           u"actCaja", u"-"});
    poner(nuevoMenu(gestion, u"mnuAgenda"_s, u" Agenda "_s), {u"actContacto", u"actNotas"});
    poner(gestion,
          {u"-", u"actRecurso", u"actDominio", u"-", u"actFormaPago", u"-",
           u"actRegistrosFacturacion"});

    QMenu *herramientas = nuevoMenu(nullptr, u"mnuHerramientas"_s, u" Herramientas "_s);
    poner(herramientas,
          {u"actConfiguracion", u"actGenerarCodigosBarras", u"actUsuarios", u"actUtilidadesBD",
           u"actCopiaSeguridad", u"actImportarDatos", u"-", u"actContadores", u"actSerie", u"-"});
    poner(nuevoMenu(herramientas, u"mnuInformes"_s, u" Informes "_s),
          {u"actEjecutarSQL", u"actNuevaConsutalSQL"});

    // Kept in a member because actualizarListaVentanas appends the open windows after these fixed
    // entries each time the menu opens.
    mnuVentana_ = nuevoMenu(nullptr, u"mnuVentana"_s, u" Ventana "_s);
    poner(mnuVentana_,
          {u"actVentanaMosaicoHorizontal", u"actVentanaMosaicoVertical", u"actVentanaCascada",
           u"actVentanaOrganizarIconos", u"-", u"actVentanaMostrarTodas",
           u"actVentanaMinimizarTodas", u"actVentanaCerrarTodas"});

    // accionContenido_ is added directly since it is not in acciones_.
    QMenu *ayuda = nuevoMenu(nullptr, u"mnuAyuda"_s, u" Ayuda "_s);
    ayuda->addAction(accionContenido_);
    poner(ayuda, {u"-", u"actActualizarPrograma", u"-", u"actAcercaDe"});
}

void TformMenuPrincipal::crearBarraHerramientas()
{
    barraHerramientas_ = addToolBar(u"Barra de herramientas"_s);
    barraHerramientas_->setObjectName(u"barraHerramientas"_s);
    barraHerramientas_->setMovable(false);
    barraHerramientas_->setFloatable(false);
    // Large icons with the caption under them; an action without an icon shows only its caption
    // here.
    barraHerramientas_->setIconSize(QSize(32, 32));
    barraHerramientas_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    // The buttons of the work orders and the invoices have captions of their own.
    accion(u"actParte"_s)->setIconText(u"Partes"_s);
    accion(u"actFactura"_s)->setIconText(u"Facturación"_s);

    // Here "|" marks a separator, unlike the "-" of the menu lists.
    for (const char16_t *e : {u"actIncidencia", u"actParte", u"actFactura", u"|", u"actArticulo",
                              u"actTecero", u"|", u"actGasto", u"actCobros", u"actPagos", u"|",
                              u"actContacto", u"actNotas", u"|", u"actSalir"}) {
        if (QStringView(e) == u"|")
            barraHerramientas_->addSeparator();
        else
            barraHerramientas_->addAction(accion(texto(e)));
    }
}

void TformMenuPrincipal::crearBarraEstado()
{
    QStatusBar *barra = statusBar();
    // Each panel is a sunken QLabel added as a permanent part of the bar's layout with stretch
    // factor peso.
    const auto nuevoPanel = [barra](const QString &nombre, Qt::Alignment alineacion, int peso) {
        auto *panel = new QLabel(barra);
        panel->setObjectName(nombre);
        panel->setAlignment(alineacion | Qt::AlignVCenter);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setIndent(4);
        // The panels share the bar by weight; none may widen the window.
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        barra->addWidget(panel, peso);
        return panel;
    };
    // Panel 1 takes up to its width (set on resize); 2 and 3 share the rest, the longer
    // connection text getting the larger share.
    panelSugerencia_ = nuevoPanel(u"panelSugerencia"_s, Qt::AlignLeft, 100);
    panelUsuario_ = nuevoPanel(u"panelUsuario"_s, Qt::AlignHCenter, 1);
    panelConexion_ = nuevoPanel(u"panelConexion"_s, Qt::AlignHCenter, 2);
    // The fourth panel, for the invoice records, stays hidden until iniciarRegistrosFacturacion
    // shows it, and panelEstado does not return it.
    panelRegistros_ = nuevoPanel(u"panelRegistros"_s, Qt::AlignLeft, 3);
    panelRegistros_->hide();
    // Sets panel 1's maximum width for the window's current size before the first resize event.
    FormResize();
}

void TformMenuPrincipal::conectarAcciones()
{
    // The target text is captured by value into each lambda, so the handler keeps its own copy of
    // the class or list name.
    for (const DefinicionAccion &d : definiciones) {
        QAction *a = accion(texto(d.nombre));
        const QString destino = texto(d.destino);
        switch (d.efecto) {
        case Efecto::Lista:
            connect(a, &QAction::triggered, this, [this, destino] { abrirVentanaLista(destino); });
            break;
        case Efecto::Dialogo:
            connect(a, &QAction::triggered, this, [this, destino] { abrirDialogo(destino); });
            break;
        case Efecto::Insertar:
            connect(a, &QAction::triggered, this, [this, destino] { insertarRapido(destino); });
            break;
        // Buscar also passes the lookup kind of the entry, which buscarRapido hands to the lookup
        // callback.
        case Efecto::Buscar: {
            const EntidadSeleccion tipo = d.tipoSeleccion;
            connect(a, &QAction::triggered, this,
                    [this, tipo, destino] { buscarRapido(tipo, destino); });
            break;
        }
        // Propio actions are connected by the manejadores loop below; Nunca actions are left
        // unconnected.
        case Efecto::Propio:
        case Efecto::Nunca:
            break;
        }
    }
    for (const Manejador &m : manejadores)
        connect(accion(texto(m.accion)), &QAction::triggered, this, m.funcion);
    // The list of open windows in the Ventana menu is rebuilt just before the menu appears.
    connect(mnuVentana_, &QMenu::aboutToShow, this, &TformMenuPrincipal::actualizarListaVentanas);
}

// Recomputes every action's enabled state from the registered factories. For example actSalir
// (Propio, no destino) is always enabled, actUsuarios (Propio, destino formUsuario) only once that
// list window is registered, and actBuscarParte only once both TformGParte and the lookup callback
// are registered.
void TformMenuPrincipal::actualizarDisponibles()
{
    for (const DefinicionAccion &d : definiciones) {
        const QString destino = texto(d.destino);
        bool disponible = true;
        switch (d.efecto) {
        case Efecto::Lista:
            // List targets are looked up in ventanasLista_, dialog, insert and find targets in
            // dialogos_.
            disponible = ventanasLista_.contains(destino);
            break;
        case Efecto::Dialogo:
        case Efecto::Insertar:
            disponible = dialogos_.contains(destino);
            break;
        case Efecto::Buscar:
            disponible = dialogos_.contains(destino) && bool(seleccion_);
            break;
        case Efecto::Propio:
            disponible = destino.isEmpty() || ventanasLista_.contains(destino)
                    || dialogos_.contains(destino);
            break;
        case Efecto::Nunca:
            disponible = false;
            break;
        }
        accion(texto(d.nombre))->setEnabled(disponible);
    }
}

// Returns whether a user is signed in; on false the window stays hidden and the caller decides
// what to do.
bool TformMenuPrincipal::iniciar()
{
    // Hidden so the window does not appear while the login runs; an empty iniciarSesion_ skips the
    // login, and the result then depends only on the session data already present.
    hide();
    if (iniciarSesion_)
        iniciarSesion_(this);
    md().tc.cerrar();
    // An empty user nick means no login succeeded.
    if (datosSesion().nickUsuario.isEmpty())
        return false;
    // Showing triggers a non-spontaneous showEvent, which runs FormShow.
    showMaximized();
    return true;
}

// Accepts only a name that some table entry gives as destino and that starts with "form", and only
// a non-empty factory; anything else returns false and is not stored. Registering the same name
// again replaces its factory.
bool TformMenuPrincipal::registrarVentanaLista(const QString &nombreVentana, FabricaVentana fabrica)
{
    if (!buscarDefinicion(nombreVentana, u"form") || !fabrica)
        return false;
    ventanasLista_.insert(nombreVentana, std::move(fabrica));
    actualizarDisponibles();
    return true;
}

// The same rule as registrarVentanaLista with the "Tform" prefix; rejected classes leave dialogos_
// unchanged.
bool TformMenuPrincipal::registrarDialogo(const QString &clase, FabricaDialogo fabrica)
{
    if (!buscarDefinicion(clase, u"Tform") || !fabrica)
        return false;
    dialogos_.insert(clase, std::move(fabrica));
    actualizarDisponibles();
    return true;
}

// An empty callback is stored as well, and it keeps every Buscar action disabled.
void TformMenuPrincipal::registrarSeleccion(Seleccion seleccion)
{
    seleccion_ = std::move(seleccion);
    actualizarDisponibles();
}

// An empty folder brings back the default given by carpetaActualizacion().
void TformMenuPrincipal::establecerCarpetaActualizacion(const QString &carpeta)
{
    carpetaActualizacion_ = carpeta;
}

QString TformMenuPrincipal::carpetaActualizacion() const
{
    // Without a folder set, the updater and its configuration file are looked for next to the
    // program's executable.
    return carpetaActualizacion_.isEmpty() ? QCoreApplication::applicationDirPath()
                                           : carpetaActualizacion_;
}

// An empty Lanzador puts back lanzarConSistema, so lanzador_ is never empty when
// ActActualizarProgramaExecute calls it.
void TformMenuPrincipal::establecerLanzador(Lanzador lanzador)
{
    lanzador_ = lanzador ? std::move(lanzador) : Lanzador(lanzarConSistema);
}

// Panels are numbered 1 to 3 from the left; any other number, including the invoice records'
// panel, gives nullptr.
QLabel *TformMenuPrincipal::panelEstado(int numero) const
{
    switch (numero) {
    case 1:
        return panelSugerencia_;
    case 2:
        return panelUsuario_;
    case 3:
        return panelConexion_;
    default:
        return nullptr;
    }
}

// Returns nullptr for a name not created by crearAcciones.
QAction *TformMenuPrincipal::accion(const QString &nombre) const
{
    return acciones_.value(nombre);
}

// Returns nullptr for a name not created by crearMenus.
QMenu *TformMenuPrincipal::menu(const QString &nombre) const
{
    return menus_.value(nombre);
}

bool TformMenuPrincipal::event(QEvent *evento)
{
    // Hints go to panel 1, which stays in place, instead of covering the panels.
    if (evento->type() == QEvent::StatusTip) {
        panelSugerencia_->setText(static_cast<QStatusTipEvent *>(evento)->tip());
        return true;
    }
    return QMainWindow::event(evento);
}

void TformMenuPrincipal::showEvent(QShowEvent *evento)
{
    QMainWindow::showEvent(evento);
    // A window restored from the task bar is not shown anew.
    if (!evento->spontaneous())
        FormShow();
}

void TformMenuPrincipal::closeEvent(QCloseEvent *evento)
{
    // When cierre_ postpones the close, the event is ignored and the window stays open.
    if (cierre_->aplazar()) {
        evento->ignore();
        return;
    }
    {
        // The VentanaOcupada lives only while FormClose runs and is destroyed before cierre_ is
        // told the window has closed.
        const VentanaOcupada ocupada(this);
        FormClose();
    }
    cierre_->cerrada();
    evento->accept();
}

void TformMenuPrincipal::resizeEvent(QResizeEvent *evento)
{
    QMainWindow::resizeEvent(evento);
    // Keeps panel 1's maximum width in proportion to the new window width.
    FormResize();
}

// Runs on every non-spontaneous show and again after the configuration dialog is accepted, so
// titles and panels follow changed settings; the invoice records and the backup warning keep their
// own flags and act only once.
void TformMenuPrincipal::FormShow()
{
    cargarConfiguracion();
    aplicarTitulosPartes();
    mostrarDatosConexion();
    iniciarRegistrosFacturacion();
    // Once the window is on screen, not over an empty desktop.
    QTimer::singleShot(0, this, &TformMenuPrincipal::avisarCopiaAntigua);
}

void TformMenuPrincipal::iniciarRegistrosFacturacion()
{
    // The configuration and the session must both allow it, the database must be connected, and
    // registrosIniciados_ makes later calls return at once.
    const ConfiguracionVerifactu &vf = datosConfiguracion().verifactu;
    // Only a session that may issue invoices makes records, sends them or starts the system.
    if (registrosIniciados_ || !vf.activo || !md().bd.conectada() || !datosSesion().puedeModificar)
        return;
    // Set before any work, so a failure below is not retried on a later FormShow, and
    // terminarRegistrosFacturacion knows the start was attempted.
    registrosIniciados_ = true;
    // Outside the sending mode, the start is recorded as an event in the database, and a failure
    // is shown as an error.
    if (!vf.modalidadVerifactu) {
        const ErrorBD e = registrarEvento(md().bd, vf, TipoEventoFacturacion::Inicio,
                                          u"Inicio del programa (usuario "_s
                                                  + datosSesion().nickUsuario + u")"_s);
        if (e.hay())
            mensajes().error(u"No se ha podido anotar el inicio del sistema de facturación: "_s
                             + e.texto);
        return;
    }
    // In the sending mode, the sender's results are routed to panel 4; the flag above guarantees
    // this connection is made only once.
    EnviadorRegistros &enviador = enviadorRegistros();
    connect(&enviador, &EnviadorRegistros::terminado, this,
            &TformMenuPrincipal::mostrarEnvioRegistros);
    panelRegistros_->setText(u"VERI*FACTU: enviando…"_s);
    panelRegistros_->show();
    // Panel 4 is now visible, so panel 1 must give up its share of the width.
    FormResize();
    // Automatic sending is turned on and one send is requested right away.
    enviador.activarAutomatico(true);
    enviador.solicitar();
}

// Shows the short text in panel 4 and the full text as its tooltip, in red when there is a
// problem; a message box appears only when informar is true, as a warning for a problem and as
// information otherwise.
void TformMenuPrincipal::mostrarEnvioRegistros(const QString &texto, bool problema, bool informar,
                                               const QString &breve)
{
    panelRegistros_->setText(u"VERI*FACTU: "_s + breve);
    panelRegistros_->setToolTip(texto);
    panelRegistros_->setStyleSheet(problema ? u"color: #b00000;"_s : QString());
    if (!informar)
        return;
    if (problema)
        mensajes().aviso(texto);
    else
        mensajes().informacion(texto);
}

// Does nothing unless iniciarRegistrosFacturacion got past its checks.
void TformMenuPrincipal::terminarRegistrosFacturacion()
{
    if (!registrosIniciados_)
        return;
    const ConfiguracionVerifactu &vf = datosConfiguracion().verifactu;
    // In the sending mode the sender is stopped instead of an end event being recorded.
    if (vf.modalidadVerifactu) {
        enviadorRegistros().detener();
        return;
    }
    // The program ends anyway; the event is lost only with the connection.
    (void)registrarEvento(md().bd, vf, TipoEventoFacturacion::Fin,
                          u"Fin del programa (usuario "_s + datosSesion().nickUsuario + u")"_s);
}

// The work order captions come from the configuration; setIconText here overrides the "Partes" set
// in crearBarraHerramientas.
void TformMenuPrincipal::aplicarTitulosPartes()
{
    const DatosConfiguracion &c = datosConfiguracion();
    QAction *parte = accion(u"actParte"_s);
    parte->setText(c.tituloPartesTrabajoPlural);
    parte->setIconText(c.tituloPartesTrabajoBoton);
    menu(u"mnuPartes"_s)->setTitle(c.tituloPartesTrabajoMenu);
}

// Title with the program version, panel 2 with the user nick, and panel 3 with server, database
// and database user joined by "@", for example "srv@gest@app"; administrators also see the last
// backup in the tooltip.
void TformMenuPrincipal::mostrarDatosConexion()
{
    const DatosSesion &sesion = datosSesion();
    const DatosConfiguracion &c = datosConfiguracion();
    setWindowTitle(tituloAplicacion() % u" v. " % sesion.versionPrograma);
    panelUsuario_->setText(sesion.nickUsuario);
    panelConexion_->setText(c.bdServidor % u'@' % c.bdNombre % u'@' % sesion.usuarioBD);
    panelConexion_->setToolTip(
            panelConexion_->text()
            + (sesion.esAdministrador ? u"\n"_s + textoUltimaCopia() : QString()));
}

void TformMenuPrincipal::avisarCopiaAntigua()
{
    // Once a session, to those who can take a copy.
    if (copiaAvisada_ || !datosSesion().esAdministrador || !md().bd.conectada())
        return;
    // Set before the age check, so the warning is considered at most once per session even when
    // the copy is recent.
    copiaAvisada_ = true;
    const QDateTime ultima = momentoUltimaCopia();
    if (!copiaAntigua(ultima))
        return;
    // An invalid date means no backup was found, and the message then names the backup folder
    // instead.
    mensajes().aviso((ultima.isValid()
                              ? u"La última copia de seguridad de la base de datos es del "_s
                                      + formatearFechaHora(ultima) + u"."_s
                              : u"No hay ninguna copia de seguridad de la base de datos en «"_s
                                      + carpetaCopiasSeguridad() + u"»."_s)
                     + u" Haga una desde Herramientas, Copia de seguridad."_s);
}

// Panel 1 may take two thirds of the window width, less a further sixth while panel 4 is shown.
// For a width of 1200 this gives 1200 - 400 = 800, or 800 - 200 = 600 with panel 4 visible.
void TformMenuPrincipal::FormResize()
{
    // The invoice records' panel, when shown, takes its room from the hints.
    const bool registros = panelRegistros_ && !panelRegistros_->isHidden();
    panelSugerencia_->setMaximumWidth(width() - width() / 3 - (registros ? width() / 6 : 0));
}

// cerrada_ makes the closing steps run at most once, and terminadaSinCierre_, set when the updater
// was launched, skips them altogether.
void TformMenuPrincipal::FormClose()
{
    if (cerrada_ || terminadaSinCierre_)
        return;
    cerrada_ = true;
    // Children are closed first, while the database connections are still open.
    areaVentanas_->closeAllSubWindows();

    Conexion &bd = md().bd;
    // Without a connection there is nothing to record or disconnect.
    if (!bd.conectada())
        return;
    // The invoice end event goes before the session is recorded as closed and before md().bd is
    // disconnected, since it is written through md().bd.
    terminarRegistrosFacturacion();
    // The program ends whatever the server says.
    (void)anotarSesion(md().conexionPropia(), datosSesion().codigoUsuario, EstadoSesion::Cierre);
    // The main, session and accounting-period connections are all closed.
    bd.desconectar();
    md().bdSesion.desconectar();
    md().bdEjercicio.desconectar();
}

// Returns the child window showing the list, or nullptr when the name has no factory or the
// factory makes no widget.
QMdiSubWindow *TformMenuPrincipal::abrirVentanaLista(const QString &nombreVentana)
{
    const auto registrada = ventanasLista_.constFind(nombreVentana);
    if (registrada == ventanasLista_.cend())
        return nullptr;
    const FabricaVentana fabrica = *registrada;

    const VentanaOcupada ocupada(this);
    // A wait cursor and suspended repaints for the duration; the scope guard restores both on
    // every return, including when an already open window is reused.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setUpdatesEnabled(false);
    const auto reanudar = qScopeGuard([this] {
        setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
    });

    // At most one window per list name: an open child whose widget carries this object name is
    // brought to front instead of creating another.
    for (QMdiSubWindow *abierta : areaVentanas_->subWindowList()) {
        if (abierta->widget() && abierta->widget()->objectName() == nombreVentana) {
            abierta->showMaximized();
            areaVentanas_->setActiveSubWindow(abierta);
            abierta->raise();
            return abierta;
        }
    }

    QWidget *ventana = fabrica(areaVentanas_);
    if (!ventana)
        return nullptr;
    // The object name set here is what the loop above finds on later calls.
    ventana->setObjectName(nombreVentana);
    QMdiSubWindow *hija = areaVentanas_->addSubWindow(ventana);
    // Closing the child deletes it, so the next call builds a new window.
    hija->setAttribute(Qt::WA_DeleteOnClose);
    // A widget that set its own icon keeps it; otherwise the icon of its action, or a blank one,
    // is used.
    if (!ventana->testAttribute(Qt::WA_SetWindowIcon))
        hija->setWindowIcon(iconoVentana(nombreVentana));
    hija->showMaximized();
    areaVentanas_->setActiveSubWindow(hija);
    return hija;
}

// Returns false when the class has no factory; otherwise true when ejecutarVistaEdicion returns
// zero or more.
bool TformMenuPrincipal::abrirDialogo(const QString &clase, const AperturaVista &apertura)
{
    const auto registrado = dialogos_.constFind(clase);
    if (registrado == dialogos_.cend())
        return false;
    const VentanaOcupada ocupada(this);
    return ejecutarVistaEdicion(*registrado, apertura, this) >= 0;
}

void TformMenuPrincipal::insertarRapido(const QString &claseVista)
{
    // The main window is shown before the modal view opens over it.
    show();
    abrirDialogo(claseVista);
}

void TformMenuPrincipal::buscarRapido(EntidadSeleccion tipoSeleccion, const QString &claseVista)
{
    // Without a lookup callback nothing happens; the action is then disabled anyway.
    if (!seleccion_)
        return;
    const VentanaOcupada ocupada(this);
    show();
    // A lookup closed without a choice must not reopen an earlier one.
    navegacion().codigoSeleccionado = 0;
    // The lookup leaves its choice in navegacion().codigoSeleccionado.
    seleccion_(tipoSeleccion, this);
    const qint64 codigo = navegacion().codigoSeleccionado;
    // Zero, left from the reset above, or a negative value means nothing was chosen.
    if (codigo <= 0)
        return;
    // The edit view finds the record by its code itself; a user who may not change data only
    // looks at it.
    abrirDialogo(claseVista,
                 {tienePermisoModificar(claseVista, false) ? ModoVista::Modificar : ModoVista::Zoom,
                  codigo});
}

// Asks for confirmation; close() then goes through closeEvent and FormClose.
void TformMenuPrincipal::ActSalirExecute()
{
    if (mensajes().preguntaSiNo(u"¿Está seguro que desea cerrar la aplicación?"_s))
        close();
}

void TformMenuPrincipal::ActAcercaDeExecute()
{
    // Modal dialog owned by this stack frame, destroyed when exec() returns.
    TformAcercaDe acercaDe(this);
    acercaDe.exec();
}

void TformMenuPrincipal::ActConfiguracionExecute()
{
    const VentanaOcupada ocupada(this);
    // Only an accepted configuration dialog reruns FormShow to apply the new settings.
    if (abrirDialogo(u"TformConfiguracion"_s))
        FormShow();
}

void TformMenuPrincipal::ActUsuariosExecute()
{
    const VentanaOcupada ocupada(this);
    // Opens the users' list only when tienePermisoMenu allows the "Usuarios" menu.
    if (tienePermisoMenu(u"Usuarios"_s, true))
        abrirVentanaLista(u"formUsuario"_s);
}

void TformMenuPrincipal::ActUtilidadesBDExecute()
{
    const VentanaOcupada ocupada(this);
    // Opens the database utilities only when tienePermisoMenu allows the "UtilidadesBD" menu.
    if (tienePermisoMenu(u"UtilidadesBD"_s, true))
        abrirDialogo(u"TformUtilidadesBD"_s);
}

void TformMenuPrincipal::ActCopiaSeguridadExecute()
{
    const VentanaOcupada ocupada(this);
    if (!tienePermisoMenu(u"CopiaSeguridad"_s, true))
        return;
    (void)hacerCopiaSeguridad(this);
    mostrarDatosConexion();
}

void TformMenuPrincipal::ActActualizarProgramaExecute()
{
    const VentanaOcupada ocupada(this);
    if (!mensajes().preguntaAceptarCancelar(
                u"Para realizar la actualización es necesario cerrar la aplicacion. La "
                "actualziación se realizará mediante conexión a Internet. Recuerde que es "
                "conveniente realizar una copia de seguridad antes de actualizar."_s))
        return;

    // The folder comes from carpetaActualizacion(): the one set by establecerCarpetaActualizacion
    // or the executable's folder.
    const QDir carpeta(carpetaActualizacion());
    QString programa;
    // "actualizar" is checked before "actualizar.exe", and the first existing regular file wins.
    for (const QString &nombre : {u"actualizar"_s, u"actualizar.exe"_s}) {
        if (QFileInfo(carpeta.filePath(nombre)).isFile()) {
            programa = carpeta.filePath(nombre);
            break;
        }
    }
    // The updater runs only when its executable and configuracion.ini are both in the folder;
    // otherwise the user is told where to put them.
    if (!programa.isEmpty() && QFileInfo(carpeta.filePath(u"configuracion.ini"_s)).isFile()) {
        // When the launch fails, an error is shown and the program keeps running.
        if (!lanzador_(programa, carpeta.path())) {
            mensajes().error(u"No se ha podido iniciar el programa de actualización: "_s
                             % QDir::toNativeSeparators(programa));
            return;
        }
        // The updater replaces the program's files: end now, without the closing steps.
        terminadaSinCierre_ = true;
        // Leaves the event loop with code 0; FormClose then returns at once because of
        // terminadaSinCierre_.
        QCoreApplication::exit(0);
        return;
    }

    mensajes().aviso(u"Para realizar este proceso es necesario descargar los ficheros de "
                     "actualización. Para ello acceda al sitio Web de Internet: "_s
                     % webFabricante
                     % u", inicie la sesión con el código de usuario y la contraseña de "
                       "cliente, y descargue el ejecutable y el fichero de configuración de "
                       "la aplicación en la carpeta "
                     % QDir::toNativeSeparators(carpeta.path())
                     % u". Una vez realizado este proceso podrá realizar la actualización.");
}

// Tiles the normal, visible children across the area's viewport in child list order, one above the
// other for Qt::Horizontal and side by side otherwise.
void TformMenuPrincipal::mosaico(Qt::Orientation orientacion)
{
    QList<QMdiSubWindow *> ventanas;
    for (QMdiSubWindow *hija : areaVentanas_->subWindowList()) {
        if (hija->isMaximized())
            hija->showNormal(); // a maximised child keeps the others maximised
        // Minimised and hidden children are left out of the tiling.
        if (!hija->isMinimized() && !hija->isHidden())
            ventanas.append(hija);
    }
    // With no child to tile nothing moves.
    if (ventanas.isEmpty())
        return;
    const QRect area = areaVentanas_->viewport()->rect();
    const int cuantas = int(ventanas.size());
    for (int i = 0; i < cuantas; ++i) {
        if (orientacion == Qt::Horizontal) {
            // One above the other, the last one taking what the division leaves.
            const int alto = area.height() / cuantas;
            // For a height of 700 and three children: alto is 233, y is 0, 233 and 466, and the
            // last one gets 700 - 466 = 234.
            const int y = i * alto;
            ventanas[i]->setGeometry(0, y, area.width(),
                                     i == cuantas - 1 ? area.height() - y : alto);
        } else {
            // For a width of 1000 and three children: ancho is 333, x is 0, 333 and 666, and the
            // last one gets 1000 - 666 = 334.
            const int ancho = area.width() / cuantas;
            const int x = i * ancho;
            ventanas[i]->setGeometry(x, 0, i == cuantas - 1 ? area.width() - x : ancho,
                                     area.height());
        }
    }
}

void TformMenuPrincipal::ActVentanaMosaicoHorizontalExecute()
{
    mosaico(Qt::Horizontal);
}

void TformMenuPrincipal::ActVentanaMosaicoVerticalExecute()
{
    mosaico(Qt::Vertical);
}

void TformMenuPrincipal::ActVentanaCascadaExecute()
{
    // Uses the area's own cascade arrangement.
    areaVentanas_->cascadeSubWindows();
}

void TformMenuPrincipal::ActVentanaOrganizarIconosExecute()
{
    // The minimised children in a row along the bottom edge, wrapping upwards.
    const QRect area = areaVentanas_->viewport()->rect();
    int x = 0;
    int y = area.height();
    for (QMdiSubWindow *hija : areaVentanas_->subWindowList()) {
        if (!hija->isMinimized())
            continue;
        const QSize tamano = hija->size();
        // A row wraps upwards when the next child would pass the right edge; x > 0 keeps at least
        // one child per row. With an area 800 wide and children 300 wide, the third child (600 +
        // 300 > 800) starts a new row.
        if (x > 0 && x + tamano.width() > area.width()) {
            x = 0;
            y -= tamano.height();
        }
        // The child is placed with its bottom edge on the current row line y.
        hija->move(x, y - tamano.height());
        x += tamano.width();
    }
}

void TformMenuPrincipal::ActVentanaMostrarTodasExecute()
{
    // Restores every child to its normal size, whether it was minimised or maximised.
    for (QMdiSubWindow *hija : areaVentanas_->subWindowList())
        hija->showNormal();
}

void TformMenuPrincipal::ActVentanaMinimizarTodasExecute()
{
    for (QMdiSubWindow *hija : areaVentanas_->subWindowList()) {
        hija->showMinimized();
        if (QMdiSubWindow *activa = areaVentanas_->activeSubWindow())
            activa->showMinimized();
    }
}

void TformMenuPrincipal::ActVentanaCerrarTodasExecute()
{
    // As every child was created with WA_DeleteOnClose, closing them also deletes them.
    areaVentanas_->closeAllSubWindows();
}

void TformMenuPrincipal::actualizarListaVentanas()
{
    // Deleting the previous entries removes them from the menu, so the fixed Ventana entries never
    // repeat.
    qDeleteAll(accionesVentanasAbiertas_);
    accionesVentanasAbiertas_.clear();
    const QList<QMdiSubWindow *> hijas = areaVentanas_->subWindowList();
    // With no open child, no separator or entries are added.
    if (hijas.isEmpty())
        return;
    // The separator is tracked with the entries so it is removed on the next rebuild too.
    accionesVentanasAbiertas_.append(mnuVentana_->addSeparator());
    QMdiSubWindow *actual = areaVentanas_->currentSubWindow();
    for (qsizetype i = 0; i < hijas.size(); ++i) {
        // A QPointer, so an entry chosen after its child has been closed and deleted does nothing.
        QPointer<QMdiSubWindow> hija = hijas[i];
        // Entries are numbered from 1 with an ampersand mnemonic, for example "&2 " followed by
        // the second child's title.
        QAction *a = mnuVentana_->addAction(u'&' % QString::number(i + 1) % u' '
                                            % hija->windowTitle());
        a->setCheckable(true);
        // Only the area's current child is checked.
        a->setChecked(hija == actual);
        connect(a, &QAction::triggered, this, [this, hija] {
            if (!hija)
                return;
            // A minimised child is restored before it is activated.
            if (hija->isMinimized())
                hija->showNormal();
            areaVentanas_->setActiveSubWindow(hija);
        });
        accionesVentanasAbiertas_.append(a);
    }
}

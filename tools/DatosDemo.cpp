/*
 * Fills a database with a fixed set of demonstration data described by the constant tables below:
 * payment methods, third parties, articles, technicians, invoices, work orders, supplier
 * documents, contacts, domains, projects and more. cargar() runs cargarTodo() inside one
 * transaction. Every row goes through asegurar(), which looks the row up by its identifying
 * columns and inserts it only when it is missing, so a second load adds nothing already there.
 * Rows refer to one another through the codes each loop collects in table order, so the loops must
 * keep their order. recuento_ counts, per table, the rows added and those found already.
 */
#include "DatosDemo.h"

#include "CodigoEan.h"
#include "DatasetTabla.h"
#include "DescriptorTabla.h"
#include "Formatos.h"
#include "Numeracion.h"
#include "Registro.h"
#include "ReglasPrecio.h"
#include "ReglasTesoreria.h"
#include "ServicioLineas.h"
#include "TotalesDocumento.h"
#include "TransaccionBD.h"
#include "UnidadProcedimientos.h"

#include <QDate>
#include <QDateTime>
#include <QStringView>

#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A payment method; dias is the term that gives a supplier invoice its due date, and 0 gives it
// none.
struct FormaPago
{
    QStringView nombre;
    QStringView descripcion;
    int dias;
};

// Referred to by position from Tercero::formaPago; for example, 1 is the 30-day transfer.
constexpr FormaPago formasPago[] = {
        {u"Contado", u"Pago al contado en el momento de la entrega.", 0},
        {u"Transferencia 30 días", u"Transferencia bancaria a 30 días de la fecha de factura.", 30},
        {u"Recibo domiciliado 60 días", u"Recibo domiciliado en la cuenta del cliente a 60 días.",
         60},
        {u"Pagaré 90 días", u"Pagaré con vencimiento a 90 días de la fecha de factura.", 90},
};

// The first of these, found or added, becomes every technician's department.
constexpr QStringView departamentos[] = {u"Servicio técnico", u"Administración", u"Comercial"};

// A company's tax code is its form letter, seven digits (the first two those of the province)
// and a check digit; a person's is eight digits and a check letter.
struct Tercero
{
    QStringView nombre;
    // Completed with its check character by completarIdentificacion() before it is stored;
    // together with nombre and tipo it identifies the row.
    QStringView identificacion; // letter and seven digits, or eight digits
    // "Cliente" or "Proveedor"; only "Cliente" rows get the hourly, travel and discount prices.
    QStringView tipo;
    QStringView direccion;
    QStringView poblacion;
    QStringView provincia;
    int cp;
    QStringView telefono;
    QStringView personaContacto;
    QStringView email;
    int formaPago; // index into formasPago
    double precioHora; // customers: price of an hour of work, travel and discount
    double precioDesplazamiento;
    double porcentajeDto;
};

// The first six are customers and the last four suppliers. Other tables refer to them by position;
// for example, proveedor 6 in articulos is the first supplier.
constexpr Tercero terceros[] = {
        {u"Talleres Hermanos Ruiz, S.L.", u"B2845671", u"Cliente", u"Calle Mayor, 14",
         u"Alcalá de Henares", u"Madrid", 28801, u"918 812 345", u"Antonio Ruiz Castillo",
         u"administracion@talleresruiz.example", 1, 38, 15, 0},
        {u"Clínica Dental Sonrisa Castellana, S.L.", u"B4712390", u"Cliente",
         u"Paseo de Zorrilla, 101, 2.º B", u"Valladolid", u"Valladolid", 47007, u"983 334 210",
         u"Marta Herrero Pascual", u"recepcion@sonrisacastellana.example", 2, 38, 12, 5},
        {u"Gestoría Martínez y Asociados, S.L.", u"B3058214", u"Cliente",
         u"Gran Vía Escultor Salzillo, 7", u"Murcia", u"Murcia", 30004, u"968 217 450",
         u"José Antonio Martínez Nicolás", u"gestoria@martinezasociados.example", 1, 35, 10, 0},
        {u"Hotel Mirador de la Alhambra, S.A.", u"A1806637", u"Cliente", u"Cuesta de Gomérez, 22",
         u"Granada", u"Granada", 18009, u"958 226 731", u"Elena Morales Jiménez",
         u"direccion@miradoralhambra.example", 2, 40, 18, 8},
        {u"Carmen López García", u"25481736", u"Cliente", u"Calle del Coso, 56, 1.º izda.",
         u"Zaragoza", u"Zaragoza", 50001, u"976 398 112", u"Carmen López García",
         u"carmen.lopez@correo.example", 0, 32, 10, 0},
        {u"Asesoría Jurídica Ortega Vidal, S.L.P.", u"B2630945", u"Cliente", u"Calle Portales, 33",
         u"Logroño", u"La Rioja", 26001, u"941 245 678", u"Álvaro Ortega Vidal",
         u"despacho@ortegavidal.example", 3, 36, 12, 3},
        {u"Distribuciones Informáticas del Sur, S.A.", u"A4177302", u"Proveedor",
         u"Avenida de la Innovación, 15, nave 4", u"Sevilla", u"Sevilla", 41020, u"954 468 900",
         u"Rafael Domínguez Vega", u"pedidos@disur.example", 1, 0, 0, 0},
        {u"Suministros Electrónicos Levante, S.L.", u"B4629518", u"Proveedor",
         u"Calle Ciudad de Barcelona, 37", u"Paterna", u"Valencia", 46988, u"961 342 775",
         u"Vicente Soler Ferrer", u"comercial@selevante.example", 3, 0, 0, 0},
        {u"Papelería y Consumibles Bilbaína, S.L.", u"B4860127", u"Proveedor", u"Calle Ercilla, 18",
         u"Bilbao", u"Bizkaia", 48009, u"944 236 518", u"Iñaki Etxeberria Goikoetxea",
         u"ventas@pcbilbaina.example", 2, 0, 0, 0},
        {u"Alojamientos Web del Norte, S.L.", u"B3311846", u"Proveedor", u"Calle Uría, 48, 3.º",
         u"Oviedo", u"Asturias", 33003, u"985 214 360", u"Covadonga Álvarez Menéndez",
         u"soporte@alojanorte.example", 1, 0, 0, 0},
};

// Referred to by position from Articulo::familia.
constexpr QStringView familias[]
        = {u"Ordenadores de sobremesa", u"Portátiles",     u"Impresoras", u"Consumibles",
           u"Redes y comunicaciones",   u"Almacenamiento", u"Periféricos"};

// Referred to by position from Articulo::marca.
constexpr QStringView marcas[] = {u"Albor", u"Nimbo", u"Cierzo", u"Tramontana", u"Ponent"};

struct Articulo
{
    QStringView nombre;
    QStringView referencia;
    int familia; // indexes into familias, marcas and terceros
    int marca;
    // Stored as a model row looked up by its name, so articles with the same model text share one
    // row; "LX-200" serves both a printer and its toner.
    QStringView modelo;
    int proveedor;
    double precioCompra;
    double porcentajeBeneficio; // margin on the sale price, as the article window works it
    double stock;
    double stockMinimo;
    QStringView codigoBarras; // twelve (EAN-13) or seven (EAN-8) digits; the check digit is added
};

// Referred to by position from invoice lines, work order materials and supplier lines; this order
// is also the order of codigosArticulo and preciosArticulo.
constexpr Articulo articulos[] = {
        {u"Ordenador de sobremesa Albor Office 5 (i5, 16 GB, SSD 512 GB)", u"AO5-16-512", 0, 0,
         u"Office 5", 6, 489.00, 25, 6, 2, u"843700100015"},
        {u"Portátil Nimbo Pro 14 (i7, 16 GB, SSD 1 TB)", u"NP14-16-1T", 1, 1, u"Pro 14", 6, 742.00,
         22, 4, 1, u"843700200014"},
        {u"Portátil Nimbo Air 13 (i5, 8 GB, SSD 256 GB)", u"NA13-8-256", 1, 1, u"Air 13", 6, 455.00,
         25, 3, 1, u"843700200021"},
        {u"Impresora láser Cierzo LX-200 monocromo", u"CLX200", 2, 2, u"LX-200", 7, 118.00, 30, 5,
         2, u"843700300017"},
        {u"Impresora multifunción Cierzo MF-450 color", u"CMF450", 2, 2, u"MF-450", 7, 236.50, 28,
         2, 1, u"843700300024"},
        {u"Tóner negro Cierzo LX-200 (3.000 páginas)", u"T-LX200-N", 3, 2, u"LX-200", 7, 34.20, 40,
         18, 5, u"843700300031"},
        {u"Papel A4 80 g, paquete de 500 hojas", u"PAP-A4-80", 3, 4, u"Estándar A4", 8, 3.20, 45,
         120, 40, u"843700500019"},
        {u"Conmutador Tramontana 24 puertos gigabit", u"TS-24G", 4, 3, u"TS-24G", 7, 96.00, 35, 3,
         1, u"843700400012"},
        {u"Punto de acceso Wi-Fi Tramontana AX1800", u"TAP-AX18", 4, 3, u"AX1800", 7, 54.00, 35, 7,
         2, u"843700400029"},
        {u"Disco SSD Albor 1 TB SATA", u"ASSD-1T", 5, 0, u"S1000", 6, 52.00, 30, 10, 3,
         u"843700100022"},
        {u"Disco externo Nimbo 2 TB USB-C", u"NEXT-2T", 5, 1, u"E2000", 6, 61.00, 30, 1, 2,
         u"843700200038"},
        {u"Memoria USB Nimbo 64 GB USB 3.2", u"NUSB-64", 5, 1, u"U64", 6, 6.50, 60, 40, 10,
         u"843700200045"},
        {u"Teclado inalámbrico Ponent K300 (distribución española)", u"PK300-ES", 6, 4, u"K300", 6,
         14.00, 40, 12, 4, u"843700500026"},
        {u"Ratón óptico inalámbrico Ponent M220", u"PM220", 6, 4, u"M220", 8, 9.00, 45, 15, 5,
         u"843700500033"},
        {u"Latiguillo de red RJ45 categoría 6, 2 m", u"TL-C6-2M", 4, 3, u"Cat 6", 7, 2.40, 50, 60,
         20, u"8437012"},
        {u"Cartucho de tinta negra Cierzo MF-450", u"T-MF450-N", 3, 2, u"MF-450", 8, 18.00, 40, 25,
         6, u"8437013"},
};

// A technician's contact data, hourly rates and salary, stored as given.
struct Tecnico
{
    QStringView nombre;
    QStringView telefono;
    QStringView email;
    double precioHora;
    double precioHoraExtra;
    double sueldo;
};

// Referred to by position from work orders, workshop entries, incidents and cash entries.
constexpr Tecnico tecnicos[] = {
        {u"Javier Moreno Sánchez", u"654 321 987", u"javier.moreno@trevanox.example", 32, 45, 1850},
        {u"Lucía Fernández Gil", u"678 452 310", u"lucia.fernandez@trevanox.example", 32, 45, 1850},
        {u"Pablo Navarro Ruiz", u"699 874 125", u"pablo.navarro@trevanox.example", 28, 40, 1620},
};

// An action of the catalogue with its price, which work order tasks can name.
struct Accion
{
    QStringView nombre;
    double precio;
    QStringView descripcion;
};

// Referred to by position from TareaDemo::accion.
constexpr Accion acciones[] = {
        {u"Instalación y configuración de equipo", 45,
         u"Montaje, instalación del sistema y de los programas del cliente y puesta en marcha."},
        {u"Revisión preventiva", 35,
         u"Limpieza, comprobación de discos y copias, actualizaciones."},
        {u"Reparación en taller", 38, u"Diagnóstico y reparación en nuestras instalaciones."},
        {u"Desplazamiento", 15, u"Visita al domicilio del cliente."},
        {u"Copia de seguridad y restauración", 40,
         u"Copia de los datos del cliente y su restauración en el equipo nuevo o reparado."},
};

// A line of a demonstration invoice: an article (index into articulos) or a free line.
struct LineaDemo
{
    int articulo; // -1: a line without article
    double cantidad;
    double precio; // 0 for an article: its sale price
    double porcentajeDto;
    QStringView concepto; // empty for an article: its name
};

struct FacturaDemo
{
    int cliente; // index into terceros (a customer)
    // Days before today of the invoice date. The invoice falls due 30 days after that date and,
    // when collected, is collected 10 days after it.
    int diasAtras;
    // A collected invoice gets importecobrado set to its total and a cobro row.
    bool cobrada;
    std::array<LineaDemo, 3> lineas; // a line of quantity 0 is left out
};

// Each invoice is found again by the observation "Factura de demostración N", N being its position
// plus one. In the second invoice the third line has quantity 0 and is left out.
constexpr FacturaDemo facturas[] = {
        {0,
         40,
         true,
         {{{0, 1, 0, 0, {}},
           {5, 2, 0, 0, {}},
           {-1, 1, 45, 0, u"Instalación y configuración del equipo en el puesto del cliente."}}}},
        {1, 20, false, {{{3, 1, 0, 5, {}}, {6, 4, 0, 5, {}}, {-1, 0, 0, 0, {}}}}},
        {2,
         5,
         false,
         {{{-1, 2, 38, 0, u"Revisión de la red del despacho\ny ajuste del punto de acceso."},
           {8, 1, 0, 0, {}},
           {14, 3, 0, 0, {}}}}},
};

// A task of a demonstration work order: an action (index into acciones) or a typed one.
struct TareaDemo
{
    int accion; // -1: no action; with an empty description, no task at all
    double horas;
    QStringView descripcion; // empty: the action's name
    // Stored as the task's codigoequipo when it is not empty.
    QStringView equipo;
};

// A material of a demonstration work order.
struct MaterialDemo
{
    int articulo; // index into articulos; -1: none
    double unidades;
    // A delivery note number, stored as numalbaran when it is not empty.
    QStringView albaran;
};

// A work order: its customer, when, who (up to three technicians; the other slots hold the
// indeterminate technician, code 1), what was asked and done, and the invoice that took it.
struct ParteDemo
{
    int cliente;
    int diasAtras;
    // Total hours of the work order header, stored apart from each task's own hours.
    double horas;
    std::array<int, 3> tecnicos; // indexes into tecnicos; -1: none
    std::array<TareaDemo, 2> tareas;
    std::array<MaterialDemo, 2> materiales;
    QStringView peticion = {}; // the customer's request; identifies the work order when given
    QStringView ubicacion = {};
    // Used together with salida: both times are stored only when entrada is not -1.
    int entrada = -1; // minutes after midnight; -1: no times
    int salida = -1;
    int factura = -1; // index into facturas: the invoice that took it; -1: not invoiced
};

// The six technician columns of partetrabajo, filled by slot position. The first three come from
// ParteDemo::tecnicos and the last three always take code 1.
constexpr const char *tecnicosParte[]
        = {"tecnico1", "tecnico2", "tecnico3", "tecnico4", "tecnico5", "tecnico6"};

// The first two have no request, so each is found again by the description of its first task. The
// sixth and seventh are taken by the second and third invoices (factura 1 and 2).
constexpr ParteDemo partes[] = {
        {0,
         3,
         2.5,
         {0, 1, -1},
         {{{-1, 2.5, u"Sustitución del disco y copia de los datos.", {}}, {-1, 0, {}, {}}}},
         {{{9, 1, {}}, {-1, 0, {}}}}},
        {2,
         1,
         1.5,
         {2, 0, -1},
         {{{-1, 1.5, u"Cambio del tóner y limpieza de la impresora.", {}}, {-1, 0, {}, {}}}},
         {{{5, 1, {}}, {-1, 0, {}}}}},
        {1,
         12,
         3,
         {0, 2, -1},
         {{{2, 2, {}, u"REC-01"}, {3, 1, {}, {}}}},
         {{{3, 1, u"A-2211"}, {-1, 0, {}}}},
         u"El ordenador de recepción no arranca desde esta mañana.",
         u"Recepción",
         9 * 60,
         12 * 60},
        {3,
         9,
         4.5,
         {1, 2, 0},
         {{{0, 3.5, u"Instalación de los dos puestos nuevos de conserjería.", u"CON-01"},
           {4, 1, {}, u"CON-02"}}},
         {{{0, 2, u"A-2230"}, {8, 1, {}}}},
         u"Montar los dos equipos nuevos de conserjería y pasar los datos de los antiguos.",
         u"Conserjería, planta baja",
         8 * 60 + 30,
         13 * 60},
        {4,
         7,
         1,
         {1, -1, -1},
         {{{1, 1, {}, u"PORT-CL"}, {-1, 0, {}, {}}}},
         {{{-1, 0, {}}, {-1, 0, {}}}},
         u"El portátil va muy lento y hace ruido.",
         u"Domicilio de la clienta",
         17 * 60,
         18 * 60},
        {5,
         6,
         2,
         {2, 0, -1},
         {{{1, 1.5, {}, u"SRV-01"}, {3, 0.5, {}, {}}}},
         {{{6, 2, {}}, {-1, 0, {}}}},
         u"Revisión trimestral del servidor y de las copias.",
         u"Sala del servidor",
         10 * 60,
         12 * 60,
         1},
        {2,
         5,
         2,
         {0, -1, -1},
         {{{-1, 2, u"Revisión de la red del despacho y ajuste del punto de acceso.", u"RED"},
           {-1, 0, {}, {}}}},
         {{{8, 1, {}}, {14, 3, {}}}},
         u"La wifi se corta en los despachos del fondo.",
         u"Despachos",
         16 * 60,
         18 * 60,
         2},
        {0,
         2,
         1.5,
         {1, 2, -1},
         {{{4, 1.5, {}, u"TALLER-03"}, {-1, 0, {}, {}}}},
         {{{-1, 0, {}}, {-1, 0, {}}}},
         u"Recuperar los presupuestos borrados del equipo del taller.",
         u"Taller",
         11 * 60,
         12 * 60 + 30},
};

// An equipment entry in the workshop: whose it is, what came in, who took it in and, once
// returned, who handed it back and what was done.
struct EntradaDemo
{
    int cliente; // index into terceros
    int tecnicoEntrada; // index into tecnicos
    // The entry is dated 9:30 on the day that many days before today.
    int diasAtras;
    QStringView equipo;
    QStringView incidencia; // identifies the entry
    QStringView tarea;
    int diasEnTaller = -1; // -1: still in the workshop
    int tecnicoSalida = -1;
    // Stored, with the exit date and technician, only for returned equipment.
    QStringView resolucion = {};
};

// The first three have been returned; the last two have no diasEnTaller and are still in the
// workshop.
constexpr EntradaDemo entradas[] = {
        {1, 0, 21, u"Portátil Nimbo Air 13, n.º de serie NA13-77120",
         u"No carga la batería y se apaga al desenchufarlo.",
         u"Comprobar el cargador y la batería; presupuesto si hay que cambiarla.", 4, 0,
         u"Batería sustituida; ciclo de carga completo comprobado."},
        {3, 1, 15, u"Impresora multifunción Cierzo MF-450 de recepción",
         u"Atasca el papel en la bandeja 2 y deja marcas en las copias.",
         u"Limpiar rodillos y revisar la unidad de fusión.", 2, 2,
         u"Rodillos de arrastre limpios y fusor ajustado; cien copias de prueba sin atascos."},
        {4, 2, 8, u"Ordenador de sobremesa Albor Office 5",
         u"Muy lento al arrancar y mensajes de disco en mal estado.",
         u"Copia de los datos, cambio de disco por SSD y restauración.", 3, 1,
         u"Disco cambiado por un SSD de 1 TB y datos restaurados."},
        {0, 0, 3, u"Portátil del encargado del taller",
         u"Pantalla en negro tras una actualización del sistema.",
         u"Recuperar el arranque sin perder los presupuestos guardados."},
        {5, 1, 1, u"Disco externo Nimbo 2 TB USB-C",
         u"El disco de las copias no se reconoce en el servidor.",
         u"Probar el disco en el taller e intentar recuperar la última copia."},
};

// A resource: the customers' equipment the incidents name, and developments of the company
// with their phase, hours and amounts.
struct RecursoDemo
{
    QStringView nombre; // identifies it
    QStringView tipo;
    QStringView ubicacion;
    // The entry date, that many days before today; for a development it is also the start date.
    int diasAlta;
    QStringView fase = {}; // a development: started when entered, due diasEntrega from today
    QStringView version = {};
    double horas = 0;
    double importeCoste = 0;
    double importeVenta = 0;
    // Days from today to the due date; negative when the date is past.
    int diasEntrega = 0;
};

// The first three are customers' equipment and the last two developments. The last one is
// completed, with a due date 20 days ago that also becomes its end date.
constexpr RecursoDemo recursos[] = {
        {u"Servidor de la oficina", u"Hardware", u"Oficina del cliente", 365},
        {u"Impresora multifunción de recepción", u"Hardware", u"Oficina del cliente", 365},
        {u"Centralita telefónica", u"Hardware", u"Oficina del cliente", 365},
        {u"Web de la Clínica Dental Sonrisa Castellana", u"Web", u"Servidor de alojamiento", 60,
         u"Desarrollo", u"2.0", 40, 900, 1800, 30},
        {u"Aplicación de partes de trabajo para tableta", u"Software", u"Repositorio interno", 150,
         u"Completado", u"1.3", 85, 2100, 0, -20},
};

// A support request of a customer: its state and, once resolved, how.
struct IncidenciaDemo
{
    int cliente; // index into terceros
    int recurso; // index into recursos
    int tecnico; // index into tecnicos
    int diasAtras;
    QStringView asunto; // identifies the incident
    QStringView descripcion;
    QStringView prioridad;
    QStringView tipo;
    QStringView estado;
    // Percentage done, stored as given.
    int completado;
    QStringView contacto = {};
    QStringView resolucion = {}; // a resolved one: what was done
    // Stored only when above 0.
    double importeCliente = 0;
};

// Only the first has estado exactly "Resuelto", so only it is stored as accepted; the second is
// resolved too but awaits confirmation.
constexpr IncidenciaDemo incidencias[] = {
        {3, 0, 0, 9, u"Las copias de seguridad nocturnas fallan",
         u"Desde el lunes la copia de las 2:00 termina con error de espacio en el disco de copias.",
         u"Alta", u"Asistencia técnica", u"Resuelto", 100, u"Elena Morales Jiménez",
         u"Se amplió el disco de copias y se ajustó la retención a 14 días.", 76},
        {1, 1, 1, 6, u"Atascos en la bandeja 2",
         u"La impresora de recepción atasca el papel en la bandeja 2 varias veces al día.",
         u"Media", u"Garantía", u"Resuelto pendiente confirmación", 100, u"Marta Herrero Pascual",
         u"Rodillos de arrastre sustituidos en garantía."},
        {2, 2, 2, 4, u"No entran llamadas en la extensión 21",
         u"La extensión del despacho 21 no recibe llamadas externas; las internas sí.", u"Alta",
         u"Asistencia técnica", u"En curso", 40, u"José Antonio Martínez Nicolás"},
        {5, 0, 0, 2, u"Actualizar el programa de contabilidad",
         u"Instalar la versión nueva del programa de contabilidad en el servidor y en los tres "
         u"puestos.",
         u"Baja", u"Mantenimiento", u"Pendiente tarea técnica", 0, u"Álvaro Ortega Vidal"},
        {0, 1, 1, 1, u"Presupuesto de impresora para el taller",
         u"Piden precio de una impresora láser para el taller que imprima en A3.", u"Baja",
         u"Sugerencia de mejora", u"Pendiente valoración", 0, u"Antonio Ruiz Castillo"},
};

// Both the tipogasto rows and the type name each expense stores, looked up by GastoDemo::tipo.
constexpr QStringView tiposGasto[] = {u"Agua", u"Luz", u"Teléfono", u"Alquiler", u"Asesoría"};

// An expense of the business, with the payment made for it when it is paid.
struct GastoDemo
{
    int proveedor; // index into terceros (a supplier)
    int tipo; // index into tiposGasto
    int diasAtras;
    // A paid expense's payment is of this same amount.
    double importe;
    QStringView numFactura; // identifies the expense
    bool pagado;
};

// Only the first two are paid.
constexpr GastoDemo gastos[] = {
        {6, 4, 40, 180.00, u"AS-2026-118", true}, {7, 1, 25, 212.37, u"LZ-884512", true},
        {8, 3, 12, 950.00, u"ALQ-12", false},     {7, 2, 6, 64.90, u"TF-55120", false},
        {6, 0, 3, 38.15, u"AG-20931", false},
};

// A cash-book entry of a technician: money in or out, with its balance value.
struct AsientoDemo
{
    int tecnico; // index into tecnicos
    int diasAtras;
    QStringView concepto; // identifies the entry
    // Always positive; ingreso gives the direction.
    double importe;
    bool ingreso;
};

// Entries of the first two technicians. Each balance is worked out alone from 0, not from the
// entries before it.
constexpr AsientoDemo asientos[] = {
        {0, 20, u"Fondo de caja del taller", 300, true},
        {0, 15, u"Compra de tornillería y bridas", 23.40, false},
        {0, 8, u"Cobro en mano de una reparación", 85, true},
        {0, 2, u"Gasolina de la furgoneta", 60, false},
        {1, 18, u"Fondo de caja de la furgoneta", 150, true},
        {1, 9, u"Aparcamiento en visitas", 12.50, false},
        {1, 4, u"Cable y conectores para una instalación", 31.75, false},
};

// A cheque or promissory note received from a customer, maturing around today.
struct EfectoDemo
{
    int cliente; // index into terceros
    QStringView tipo;
    QStringView numero; // identifies it
    double importe;
    int diasVencimiento; // from today; negative: already due
    QStringView banco;
};

// The second is already due, three days ago.
constexpr EfectoDemo efectos[] = {
        {3, u"Pagaré", u"PG-4471203", 2340.50, 12, u"Banco Mediterráneo"},
        {1, u"Cheque", u"CH-0088123", 415.00, -3, u"Caja Rural del Duero"},
        {5, u"Pagaré", u"PG-1199340", 1280.00, 28, u"Banco del Ebro"},
        {0, u"Otro", u"RC-2026-07", 560.25, 5, u"Banco Mediterráneo"},
};

// A line of a supplier document: an article bought in at the cost price the line window
// brings for it, with the discount the supplier gave.
struct LineaCompra
{
    int articulo; // index into articulos; -1: no line
    double cantidad;
    // Percentage off the line's amount.
    double porcentajeDto = 0;
};

// A supplier's delivery note or invoice, found again by its supplier and the supplier's own
// number.
struct CompraDemo
{
    int proveedor; // index into terceros (a supplier)
    // The supplier's own number; together with the supplier it identifies the document.
    QStringView numero;
    int diasAtras;
    std::array<LineaCompra, 3> lineas;
    QStringView observacion = {};
    bool pagada = false; // an invoice already paid, with its payment
};

// Goods received and not invoiced yet.
constexpr CompraDemo albaranesProveedor[] = {
        {6,
         u"ALB-DS-0417",
         16,
         {{{0, 2}, {9, 5}, {12, 6}}},
         u"Reposición de sobremesas y discos para los montajes del mes."},
        {7, u"SEL-AL-1188", 9, {{{5, 10}, {7, 2}, {14, 50}}}},
        {8, u"PB-2231", 2, {{{6, 60}, {13, 10}, {-1, 0}}}},
};

// Only the first is paid. In the second the 3 % discount applies to the two printer lines only.
// The third has just two lines.
constexpr CompraDemo facturasProveedor[] = {
        {6, u"DS-F-0981", 35, {{{1, 2}, {2, 2}, {10, 4}}}, {}, true},
        {7,
         u"SEL-FV-2207",
         20,
         {{{3, 2, 3}, {4, 2, 3}, {8, 4}}},
         u"Descuento del 3 % en impresoras por volumen."},
        {8, u"PB-F-0556", 10, {{{15, 12}, {6, 40}, {-1, 0}}}},
};

// A contact of the address book. One of a third party (index into terceros) takes the company,
// its telephone, e-mail and address from it, as the contact window does when the third party
// is chosen, and its name is composed "Name (Company)"; the others carry their own.
struct ContactoDemo
{
    QStringView persona;
    int tercero; // -1: not a third party's
    QStringView empresa; // without third party; empty for a private one
    QStringView tipo; // "Externo", "Interno" or "Otro"
    QStringView cargo;
    QStringView movilEmpresa;
    QStringView telefonoEmpresa; // without third party
    QStringView extension;
    QStringView emailEmpresa; // without third party
    QStringView webEmpresa;
    QStringView movilParticular;
    QStringView emailParticular;
    QStringView direccionParticular;
    // Days before today of the contact's date of entry.
    int diasAtras;
    QStringView observacion;
};

// The first four belong to third parties, the fifth is internal, the sixth belongs to another
// company and the last is a private person without company.
constexpr ContactoDemo contactos[] = {
        {u"Antonio Ruiz Castillo",
         0,
         {},
         u"Externo",
         u"Gerente",
         u"629 118 407",
         {},
         {},
         {},
         {},
         u"655 902 114",
         u"antonio.ruiz@correo.example",
         {},
         400,
         u"Prefiere que se le llame por la mañana, antes de las once."},
        {u"Marta Herrero Pascual",
         1,
         {},
         u"Externo",
         u"Responsable de administración",
         u"636 450 221",
         {},
         u"12",
         {},
         {},
         {},
         {},
         {},
         310,
         {}},
        {u"Rafael Domínguez Vega",
         6,
         {},
         u"Externo",
         u"Comercial de zona",
         u"607 331 589",
         {},
         u"204",
         {},
         {},
         {},
         {},
         {},
         540,
         u"Atiende los pedidos urgentes hasta las 14:00."},
        {u"Amparo Castelló Ribera",
         7,
         {},
         u"Externo",
         u"Administración",
         {},
         {},
         u"31",
         u"amparo.castello@selevante.example",
         {},
         {},
         {},
         {},
         220,
         {}},
        {u"Sara Gómez Ibáñez",
         -1,
         u"Trevanox",
         u"Interno",
         u"Responsable de oficina",
         u"644 210 378",
         u"91 555 21 40",
         u"21",
         u"sara.gomez@trevanox.example",
         u"https://www.trevanox.example",
         {},
         {},
         {},
         700,
         {}},
        {u"Ignacio Pérez Albéniz",
         -1,
         u"Notaría Pérez Albéniz",
         u"Otro",
         u"Notario",
         {},
         u"91 431 76 20",
         {},
         u"notaria@perezalbeniz.example",
         u"https://www.perezalbeniz.example",
         {},
         {},
         {},
         150,
         u"Escrituras y poderes de la sociedad."},
        {u"Beatriz Soto Lara",
         -1,
         {},
         u"Otro",
         {},
         {},
         {},
         {},
         {},
         {},
         u"671 298 045",
         u"beatriz.soto@correo.example",
         u"Calle de Alfonso I, 12, 3.º A, 50003 Zaragoza",
         45,
         u"Asesora de seguros de la empresa."},
};

// A note of the agenda, found again by its subject.
struct NotaDemo
{
    QStringView asunto;
    // Stored in the note's "nombre" column.
    QStringView texto;
    int diasAtras;
    int minuto; // minutes after midnight
};

// The minute gives the time on the day; for example, 9 * 60 + 15 is 555 minutes, 09:15.
constexpr NotaDemo notas[] = {
        {u"Renovación del mantenimiento del hotel",
         u"Revisar en marzo las horas consumidas del contrato.\nProponer ampliarlo a 40 horas "
         u"anuales e incluir la revisión de la centralita.",
         12, 9 * 60 + 15},
        {u"Pedido incompleto de Suministros Levante",
         u"El albarán SEL-AL-1188 llegó sin uno de los conmutadores.\nLlamar a Vicente Soler "
         u"para que lo envíen con el próximo pedido.",
         8, 12 * 60 + 40},
        {u"Horario de agosto",
         u"Del 1 al 31 de agosto el taller abre de 8:00 a 15:00. Avisar a los clientes con partes "
         u"pendientes.",
         30, 17 * 60 + 5},
};

// A domain resold to a customer (index into terceros) and bought from a supplier.
struct DominioDemo
{
    QStringView nombre; // identifies it
    int cliente;
    // A supplier: index into terceros.
    int proveedor;
    int diasAlta;
    int diasCobro; // -1: not collected yet
    int diasVencimiento; // from today
    double importeCoste;
    double importeVenta;
    // Stored as "S" or "N"; ip is stored only when it is not empty.
    bool fisico;
    QStringView ip;
    QStringView observacion;
};

// All three are bought from the same supplier (index 9); only the third has not been collected.
constexpr DominioDemo dominios[] = {
        {u"talleresruiz.example",
         0,
         9,
         400,
         395,
         330,
         12.50,
         35,
         false,
         {},
         u"Dominio y correo de la empresa."},
        {u"sonrisacastellana.example", 1, 9, 700, 690, 25, 60, 180, true, u"185.42.113.20",
         u"La web nueva se aloja en el servidor propio."},
        {u"miradoralhambra.example",
         3,
         9,
         200,
         -1,
         165,
         15,
         45,
         false,
         {},
         u"Pendiente de cobro la última renovación."},
};

// A task of a demonstration project: done (with the day it was solved) or still to do.
struct TareaProyectoDemo
{
    QStringView tarea; // empty: no task
    bool realizada;
    // Days before today of the task's entry; diasResolucion counts the same way for its solution.
    int diasAlta;
    int diasResolucion = -1; // a done one
    QStringView observacion = {};
};

// A customer's project with up to five tasks; empty slots are skipped.
struct ProyectoDemo
{
    QStringView nombre; // identifies it
    int cliente; // index into terceros (a customer)
    int diasAtras;
    QStringView observacion;
    std::array<TareaProyectoDemo, 5> tareas;
};

// The second project uses three of its five task slots.
constexpr ProyectoDemo proyectos[] = {
        {u"Renovación de los puestos de conserjería",
         3,
         30,
         u"Dos puestos nuevos y el traspaso de los datos de los antiguos.",
         {{{u"Pedir los dos equipos al proveedor", true, 30, 25, u"Albarán A-2230."},
           {u"Montar los equipos e instalar el sistema", true, 28, 9},
           {u"Traspasar los datos de los puestos antiguos:\n- correo y contactos\n- documentos "
            u"de recepción\n- impresoras",
            true, 28, 9},
           {u"Enseñar el programa de reservas al personal de conserjería", false, 9, -1,
            u"Dos turnos: mañana y tarde."},
           {u"Retirar y reciclar los equipos antiguos", false, 9}}}},
        {u"Web nueva de la clínica",
         1,
         60,
         u"Web con cita previa en línea, alojada en el dominio de la clínica.",
         {{{u"Reunión inicial y propuesta de diseño", true, 60, 55},
           {u"Formulario de cita previa", false, 40, -1,
            u"A la espera de los horarios de los doctores."},
           {u"Publicar la web y redirigir el dominio", false, 40},
           {},
           {}}}},
};

// Plural names of the tables for the summary, in loading order.
struct Tabla
{
    // Must be the same table name that asegurar() and recuentoDe() receive, or the count lands in
    // an extra entry.
    const char *nombre;
    QStringView descripcion;
};

// cargar() creates one count per entry in this order, so the summary lists the tables in loading
// order, even those that add nothing.
constexpr Tabla tablasCargadas[] = {
        {"formapago", u"formas de pago"},
        {"departamento", u"departamentos"},
        {"tercero", u"terceros"},
        {"familia", u"familias"},
        {"marca", u"marcas"},
        {"modelo", u"modelos"},
        {"material", u"artículos"},
        {"tecnico", u"técnicos"},
        {"accion", u"acciones"},
        {"serie", u"series"},
        {"factura", u"facturas"},
        {"facturadetalle", u"líneas de factura"},
        {"cobro", u"cobros"},
        {"partetrabajo", u"partes de trabajo"},
        {"partetrabajodetalle", u"tareas de parte"},
        {"partetrabajomaterial", u"materiales de parte"},
        {"entradasalida", u"entradas de equipos"},
        {"recurso", u"recursos"},
        {"incidencia", u"incidencias"},
        {"tipogasto", u"tipos de gasto"},
        {"gasto", u"gastos"},
        {"pago", u"pagos"},
        {"caja", u"asientos de caja"},
        {"chequepagare", u"cheques y pagarés"},
        {"albaranproveedor", u"albaranes de proveedores"},
        {"albaranproveedordetalle", u"líneas de albarán de proveedor"},
        {"facturaproveedor", u"facturas de proveedores"},
        {"facturaproveedordetalle", u"líneas de factura de proveedor"},
        {"contacto", u"contactos"},
        {"nota", u"notas"},
        {"dominio", u"dominios"},
        {"proyecto", u"proyectos"},
        {"proyectodetalle", u"tareas de proyecto"},
};

// The tax code with its check character: for a company the digit of the sum of the digits in
// even places and the digit sums of the doubled digits in odd places; for a person the letter
// of the number modulo 23.
QString completarIdentificacion(QStringView base)
{
    // Eight characters starting with a digit make a person's number; anything else is taken as a
    // company's letter and digits.
    if (base.size() == 8 && base[0].isDigit()) {
        static constexpr QStringView letras = u"TRWAGMYFPDXBNJZSQVHLCKE";
        // For example, "25481736": 25481736 % 23 is 13, and the letter at position 13 is "J",
        // giving "25481736J".
        return base.toString() + letras[base.toInt() % 23];
    }
    int suma = 0;
    // Starts at 1 to skip the form letter, so i is the digit's place counted from 1.
    for (qsizetype i = 1; i < base.size(); ++i) {
        const int d = base[i].digitValue();
        if (i % 2 == 0) {
            suma += d;
        } else {
            const int doble = 2 * d;
            // A doubled digit adds the sum of its own digits; for example, 6 doubled is 12, which
            // adds 1 + 2 = 3.
            suma += doble / 10 + doble % 10;
        }
    }
    // For example, "B2845671": the odd places 2, 4, 6, 1 add 4 + 8 + 3 + 2 = 17 and the even
    // places 8, 5, 7 add 20. The sum 37 gives (10 - 7) % 10 = 3, so "B28456713". A sum ending in 0
    // gives 0, not 10.
    return base.toString() + QChar(u'0' + (10 - suma % 10) % 10);
}

} // namespace

// Sums the rows added over all tables; rows found already are not counted.
int DatosDemo::totalAnadidas() const
{
    int total = 0;
    for (const Recuento &r : recuento_)
        total += r.anadidas;
    return total;
}

// Clears the previous run's error, counts and set of added rows first, so the same object can load
// again.
bool DatosDemo::cargar()
{
    error_.limpiar();
    recuento_.clear();
    anadidas_.clear();
    // One entry per table of the summary, in loading order, with both counts at zero.
    for (const Tabla &t : tablasCargadas)
        recuento_.append({QString::fromLatin1(t.nombre), t.descripcion.toString(), 0, 0});
    TransaccionBD transaccion(conexion_);
    // Nothing is tried when the transaction could not be opened.
    if (!transaccion.abierta()) {
        error_ = transaccion.error();
        return false;
    }
    // The transaction commits only when every step succeeded; a failed commit is treated like a
    // failed step.
    if (cargarTodo() && transaccion.confirmar())
        return true;
    // A failed step set error_ itself; when it is empty, the failure was the commit's.
    if (!error_.hay())
        error_ = transaccion.error();
    // Rolled back: nothing of it was added.
    transaccion.deshacer();
    // Only the added counts are reset; existentes still tells what was found before the failure.
    for (Recuento &r : recuento_)
        r.anadidas = 0;
    return false;
}

// Loads table by table in dependency order. Each loop whose rows others refer to keeps their codes
// in a list in the order of its constant table. Stops at the first failure with error_ set,
// leaving the rollback to cargar().
bool DatosDemo::cargarTodo()
{
    const QDate hoy = QDate::currentDate();
    // Output of asegurar() for rows whose code is not needed later.
    qint64 codigo = 0;

    QList<qint64> codigosFormaPago;
    for (const FormaPago &f : formasPago) {
        if (!asegurar("formapago", {{"nombre", f.nombre.toString()}},
                      {{"descripcion", f.descripcion.toString()}, {"dias", f.dias}}, codigo))
            return false;
        codigosFormaPago.append(codigo);
    }

    qint64 departamentoTecnico = 0;
    for (const QStringView d : departamentos) {
        if (!asegurar("departamento", {{"nombre", d.toString()}}, {}, codigo))
            return false;
        // Only the first department asegurar() returns, found or added, becomes the technicians'.
        if (departamentoTecnico == 0)
            departamentoTecnico = codigo;
    }

    QList<qint64> codigosTercero;
    for (const Tercero &t : terceros) {
        std::vector<Campo> resto = {
                {"direccion", t.direccion.toString()},
                {"poblacion", t.poblacion.toString()},
                {"provincia", t.provincia.toString()},
                {"cp", t.cp},
                {"pais", u"España"_s},
                {"telefono", t.telefono.toString()},
                {"personacontacto", t.personaContacto.toString()},
                {"email", t.email.toString()},
                {"codigoformapago", codigosFormaPago.at(t.formaPago)},
                {"fechaalta", hoy.addYears(-2).startOfDay()},
        };
        // Prices only for customers; the suppliers' price columns stay unset.
        if (t.tipo == u"Cliente") {
            resto.push_back({"preciohora", t.precioHora});
            resto.push_back({"preciodesplazamiento", t.precioDesplazamiento});
            resto.push_back({"porcentajedto", t.porcentajeDto});
        }
        // A third party is found again by name, completed tax code and type, so changing any of
        // them in the table adds a new row.
        if (!asegurar("tercero",
                      {{"nombre", t.nombre.toString()},
                       {"cif", completarIdentificacion(t.identificacion)},
                       {"tipo", t.tipo.toString()}},
                      resto, codigo))
            return false;
        codigosTercero.append(codigo);
    }

    QList<qint64> codigosFamilia;
    for (const QStringView f : familias) {
        if (!asegurar("familia", {{"nombre", f.toString()}}, {}, codigo))
            return false;
        codigosFamilia.append(codigo);
    }
    QList<qint64> codigosMarca;
    for (const QStringView m : marcas) {
        if (!asegurar("marca", {{"nombre", m.toString()}}, {}, codigo))
            return false;
        codigosMarca.append(codigo);
    }

    QList<qint64> codigosArticulo;
    QList<double> preciosArticulo;
    for (const Articulo &a : articulos) {
        qint64 modelo = 0;
        // Looked up by name alone, so a model already added for an earlier article is reused, and
        // asegurar() does not count it as existing.
        if (!asegurar("modelo", {{"nombre", a.modelo.toString()}}, {}, modelo))
            return false;
        // Every margin of the table is below 100, so each article has a sale price.
        const double precioVenta = *precioVentaDesdeCoste(a.precioCompra, a.porcentajeBeneficio);
        // An article is found again by its name together with its supplier, brand and model codes.
        if (!asegurar("material",
                      {{"nombre", a.nombre.toString()},
                       {"codigotercero", codigosTercero.at(a.proveedor)},
                       {"codigomarca", codigosMarca.at(a.marca)},
                       {"codigomodelo", modelo}},
                      {{"referencia", a.referencia.toString()},
                       {"codigofamilia", codigosFamilia.at(a.familia)},
                       {"fecha", hoy.addMonths(-3).startOfDay()},
                       {"preciocompra", a.precioCompra},
                       {"porcentajebeneficio", a.porcentajeBeneficio},
                       {"precioventa", precioVenta},
                       {"porcentajeiva", 21.0},
                       {"porcentajedto", 0.0},
                       {"stock", a.stock},
                       {"stockminimo", a.stockMinimo},
                       {"avisostockminimo", u"S"_s},
                       {"codigobarras", completarEan(a.codigoBarras)},
                       {"fechamodprecio", hoy.addMonths(-3).startOfDay()}},
                      codigo))
            return false;
        codigosArticulo.append(codigo);
        // Kept next to the code so that invoice lines and work order materials can price an
        // article without reading it back.
        preciosArticulo.append(precioVenta);
    }

    QList<qint64> codigosTecnico;
    for (const Tecnico &t : tecnicos) {
        if (!asegurar("tecnico", {{"nombre", t.nombre.toString()}},
                      {{"telefono", t.telefono.toString()},
                       {"email1", t.email.toString()},
                       {"preciohora", t.precioHora},
                       {"preciohoraextra", t.precioHoraExtra},
                       {"importesueldo", t.sueldo},
                       {"codigodepartamento", departamentoTecnico},
                       {"fechaalta", hoy.addYears(-1).startOfDay()}},
                      codigo))
            return false;
        codigosTecnico.append(codigo);
    }

    QList<qint64> codigosAccion;
    for (const Accion &a : acciones) {
        if (!asegurar("accion", {{"nombre", a.nombre.toString()}},
                      {{"precio", a.precio},
                       {"descripcion", a.descripcion.toString()},
                       {"fechaalta", hoy.addYears(-1).startOfDay()}},
                      codigo))
            return false;
        codigosAccion.append(codigo);
    }

    // Series "A" for invoices, created once; its counter numbers the demonstration invoices.
    if (!asegurar("serie", {{"nombre", u"A"_s}, {"tabla", u"factura"_s}},
                  {{"mostrarennumero", u"S"_s}}, codigo))
        return false;

    // Invoices of series "A", numbered through its counter so that the user's first one
    // follows them, with their stock taken and their amounts stored as the invoice window does.
    ServicioLineas lineas(conexion_,
                          DefinicionLineas {.tablaLineas = u"facturadetalle"_s,
                                            .columnaPadre = u"codigofactura"_s,
                                            .tablaCabecera = u"factura"_s,
                                            .stock = SentidoStock::Restar});
    QList<qint64> codigosFactura;
    QStringList numerosFactura;
    // An indexed loop, because an invoice's position gives its marker text and work orders refer
    // to invoices by position.
    for (qsizetype i = 0; i < qsizetype(std::size(facturas)); ++i) {
        const FacturaDemo &f = facturas[i];
        const QString marca = u"Factura de demostración "_s + QString::number(i + 1);
        TablaResultado existente;
        if (!conexion_.consultar(
                    u"SELECT codigo, numero FROM factura WHERE observacion = :pMarca"_s,
                    {{u"pMarca"_s, marca}}, existente))
            return fallo();
        // Already loaded: its code and number are still collected for the work orders it took,
        // while its lines, totals and collection are left untouched.
        if (!existente.vacia()) {
            ++recuentoDe("factura").existentes;
            codigosFactura.append(existente.entero(0, u"codigo"));
            numerosFactura.append(existente.texto(0, u"numero"));
            continue;
        }
        const QDate fecha = hoy.addDays(-f.diasAtras);
        // Read for each new invoice, so each one gets the series' next number; the year in the
        // number is the invoice date's.
        const qint64 contador = obtenerContadorSerie(conexion_, u"A"_s, u"factura"_s);
        const QString numero = componerNumeroFactura(
                contador, u"A"_s, u"/"_s + QString::number(fecha.year()), 4, {1, 2, 3});
        qint64 factura = 0;
        // Keyed by the marker, so the number, date and other columns are used only when the row is
        // inserted.
        if (!asegurar("factura", {{"observacion", marca}},
                      {{"numero", numero},
                       {"serie", u"A"_s},
                       {"codigocliente", codigosTercero.at(f.cliente)},
                       {"fecha", fecha.startOfDay()},
                       {"fechavencimiento", fecha.addDays(30).startOfDay()},
                       {"porcentajeiva", 21.0},
                       {"porcentajedescuento", 0.0},
                       {"cobrado", f.cobrada ? u"S"_s : u"N"_s},
                       {"contabiliza", u"S"_s},
                       {"imprimida", u"N"_s},
                       {"enviada", u"N"_s}},
                      factura))
            return false;
        codigosFactura.append(factura);
        numerosFactura.append(numero);
        for (const LineaDemo &l : f.lineas) {
            // A quantity of 0 marks an unused slot.
            if (l.cantidad == 0)
                continue;
            const bool conArticulo = l.articulo >= 0;
            // An article line with price 0 takes the article's sale price; a free line always
            // keeps its own, such as 45 for the first invoice's installation line.
            const double precio
                    = conArticulo && l.precio == 0 ? preciosArticulo.at(l.articulo) : l.precio;
            // A free line keeps its own text, "\n" included.
            const QString concepto = l.concepto.isEmpty() && conArticulo
                    ? articulos[l.articulo].nombre.toString()
                    : l.concepto.toString();
            // Goes through the line service, which takes the article's stock out as the
            // definition's Restar asks.
            const ErrorBD e = lineas.insertarGenerada(
                    {{u"codigofactura"_s, factura},
                     {u"codigomaterial"_s,
                      conArticulo ? QVariant(codigosArticulo.at(l.articulo)) : QVariant()},
                     {u"concepto"_s, concepto},
                     {u"cantidad"_s, l.cantidad},
                     {u"precio"_s, precio},
                     {u"porcentajedto"_s, l.porcentajeDto},
                     {u"importe"_s, importeLinea(l.cantidad, precio, l.porcentajeDto)},
                     {u"parte"_s, u"N"_s},
                     {u"material"_s, conArticulo ? u"S"_s : u"N"_s},
                     {u"presupuesto"_s, u"N"_s},
                     {u"mantenimiento"_s, u"N"_s},
                     {u"fechaa"_s, QDateTime::currentDateTime()}});
            if (e.hay()) {
                error_ = e;
                return false;
            }
            // Counted here because these lines do not go through asegurar().
            ++recuentoDe("facturadetalle").anadidas;
        }
        // Works out the invoice's totals from its saved lines and stores them in the header; the
        // total returned is used for the collection below.
        const ResultadoBD<TotalesDocumento> totales = lineas.guardarTotales(factura);
        if (!totales) {
            error_ = totales.error;
            return false;
        }
        if (f.cobrada) {
            // Marked as collected in full: the collected amount becomes the stored total.
            if (!conexion_.ejecutar(u"UPDATE factura SET importecobrado = importetotal "
                                    u"WHERE codigo = :pCodigo"_s,
                                    {{u"pCodigo"_s, factura}}))
                return fallo();
            // Its collection, as the invoice's shortcut records it.
            if (!asegurar("cobro", {{"descripcion", QString(u"Factura "_s + numero)}},
                          {{"codigocliente", codigosTercero.at(f.cliente)},
                           {"importe", totales.valor.importeTotal},
                           {"fecha", fecha.addDays(10).startOfDay()}},
                          codigo))
                return false;
        }
    }

    // Work orders: each fills its six technician slots (the unused ones with the
    // indeterminate technician, code 1), so that the invoice line finds them; some were taken
    // by an invoice already.
    for (const ParteDemo &p : partes) {
        // Used as the key only for work orders without a request.
        const TareaDemo &primera = p.tareas[0];
        const QString primeraDescripcion = primera.descripcion.isEmpty() && primera.accion >= 0
                ? acciones[primera.accion].nombre.toString()
                : primera.descripcion.toString();
        TablaResultado existente;
        const bool porPeticion = !p.peticion.isEmpty();
        // Without a request, a work order counts as present when any work order has a task with
        // that description.
        if (!conexion_.consultar(
                    porPeticion ? u"SELECT codigo FROM partetrabajo WHERE peticionescliente = "
                                  u":pClave"_s
                                : u"SELECT p.codigo FROM partetrabajo p JOIN partetrabajodetalle "
                                  u"d ON d.codigopartetrabajo = p.codigo WHERE d.descripcion = "
                                  u":pClave"_s,
                    {{u"pClave"_s, porPeticion ? p.peticion.toString() : primeraDescripcion}},
                    existente))
            return fallo();
        // Already there: nothing of it is added, neither tasks nor materials.
        if (!existente.vacia()) {
            ++recuentoDe("partetrabajo").existentes;
            continue;
        }
        // Whether the work order is new was decided by the lookup above; its number, read from the
        // counter, is the key handed to asegurar().
        const qint64 numero = obtenerContador(conexion_, u"partetrabajo"_s);
        // The work order is stored as invoiced ("S") only when an invoice took it.
        std::vector<Campo> campos {{"fecha", hoy.addDays(-p.diasAtras).startOfDay()},
                                   {"codigocliente", codigosTercero.at(p.cliente)},
                                   {"totalhoras", p.horas},
                                   {"facturado", p.factura >= 0 ? u"S"_s : u"N"_s},
                                   {"descontado", u"N"_s},
                                   {"desplazamiento", u"S"_s}};
        // For example, tecnicos {0, 1, -1}: tecnico1 and tecnico2 get the first two technicians'
        // codes, and tecnico3 to tecnico6 get 1.
        for (int i = 0; i < 6; ++i) {
            const int t = i < 3 ? p.tecnicos[static_cast<size_t>(i)] : -1;
            campos.push_back({tecnicosParte[i], t >= 0 ? codigosTecnico.at(t) : qint64(1)});
        }
        // The request and the place are stored only when a request is given.
        if (porPeticion) {
            campos.push_back({"peticionescliente", p.peticion.toString()});
            campos.push_back({"ubicacion", p.ubicacion.toString()});
        }
        if (p.entrada >= 0) {
            // For example, entrada 9 * 60 = 540 minutes gives 09:00.
            campos.push_back({"horaentrada", QTime(0, 0).addSecs(p.entrada * 60)});
            campos.push_back({"horasalida", QTime(0, 0).addSecs(p.salida * 60)});
        }
        // Linked to the invoice by both its code and its number, taken from the lists, which also
        // hold invoices found already.
        if (p.factura >= 0) {
            campos.push_back({"codigofactura", codigosFactura.at(p.factura)});
            campos.push_back({"numfactura", numerosFactura.at(p.factura)});
        }
        qint64 parte = 0;
        if (!asegurar("partetrabajo", {{"numero", numero}}, campos, parte))
            return false;
        for (const TareaDemo &t : p.tareas) {
            // A slot with neither an action nor a description is unused.
            if (t.accion < 0 && t.descripcion.isEmpty())
                continue;
            // An empty description here means the task has an action (see the check above), and
            // the action's name is used.
            const QString descripcion = t.descripcion.isEmpty()
                    ? acciones[t.accion].nombre.toString()
                    : t.descripcion.toString();
            std::vector<Campo> resto {{"horas", t.horas}};
            if (t.accion >= 0)
                resto.push_back({"codigotarea", codigosAccion.at(t.accion)});
            if (!t.equipo.isEmpty())
                resto.push_back({"codigoequipo", t.equipo.toString()});
            // A task is found again by its work order and its description.
            if (!asegurar("partetrabajodetalle",
                          {{"codigopartetrabajo", parte}, {"descripcion", descripcion}}, resto,
                          codigo))
                return false;
        }
        for (const MaterialDemo &m : p.materiales) {
            if (m.articulo < 0)
                continue;
            // Priced at the sale price without discount, so the amount is price times units.
            const double precio = preciosArticulo.at(m.articulo);
            std::vector<Campo> resto {{"unidades", m.unidades},
                                      {"precio", precio},
                                      {"importe", precio * m.unidades},
                                      {"observacion", articulos[m.articulo].nombre.toString()}};
            if (!m.albaran.isEmpty())
                resto.push_back({"numalbaran", m.albaran.toString()});
            // A material is found again by its work order and article.
            if (!asegurar("partetrabajomaterial",
                          {{"codigopartetrabajo", parte},
                           {"codigomaterial", codigosArticulo.at(m.articulo)}},
                          resto, codigo))
                return false;
        }
    }

    // Equipment taken into the workshop: the ones returned carry their exit date, technician
    // and resolution; the others are still there, as the entry list shows them.
    for (const EntradaDemo &e : entradas) {
        // 9:30 on the entry day, 9 * 3600 + 30 * 60 seconds after midnight.
        const QDateTime entrada
                = hoy.addDays(-e.diasAtras).startOfDay().addSecs(9 * 3600 + 30 * 60);
        std::vector<Campo> resto {{"codigoterceroentrada", codigosTercero.at(e.cliente)},
                                  {"codigotecnicoentrada", codigosTecnico.at(e.tecnicoEntrada)},
                                  {"fechaentrada", entrada},
                                  {"equipo", e.equipo.toString()},
                                  {"tarea", e.tarea.toString()}};
        if (e.diasEnTaller >= 0) {
            // Returned diasEnTaller days later at 17:30, 8 hours after the 9:30 entry. For
            // example, the first entry comes in 21 days ago and leaves 17 days ago.
            resto.push_back({"fechasalida", entrada.addDays(e.diasEnTaller).addSecs(8 * 3600)});
            resto.push_back({"codigotecnicosalida", codigosTecnico.at(e.tecnicoSalida)});
            resto.push_back({"resolucion", e.resolucion.toString()});
        }
        // Found again by its incident text.
        if (!asegurar("entradasalida", {{"incidencia", e.incidencia.toString()}}, resto, codigo))
            return false;
    }

    QList<qint64> codigosRecurso;
    for (const RecursoDemo &r : recursos) {
        const QDateTime alta = hoy.addDays(-r.diasAlta).startOfDay();
        std::vector<Campo> resto {{"tipo", r.tipo.toString()},
                                  {"fechaalta", alta},
                                  {"ubicacion", r.ubicacion.toString()}};
        if (!r.fase.isEmpty()) {
            // Counted forward from today, so a negative diasEntrega gives a past due date.
            const QDateTime entrega = hoy.addDays(r.diasEntrega).startOfDay();
            resto.insert(resto.end(),
                         {{"fase", r.fase.toString()},
                          {"version", r.version.toString()},
                          {"fechainicio", alta},
                          {"fechaplazoentrega", entrega},
                          {"tiempodesarrollo", r.horas},
                          {"importecoste", r.importeCoste},
                          {"importeventa", r.importeVenta}});
            // A completed development ends on its due date.
            if (r.fase == u"Completado")
                resto.push_back({"fechafin", entrega});
        }
        if (!asegurar("recurso", {{"nombre", r.nombre.toString()}}, resto, codigo))
            return false;
        // Kept for the incidents, which name a resource by its position.
        codigosRecurso.append(codigo);
    }

    // Incidents in several states; the resolved ones carry their resolution, date and
    // acceptance as the incident window sets them.
    for (const IncidenciaDemo &i : incidencias) {
        // 10:00 on the incident's day; it falls due 7 days later.
        const QDateTime fecha = hoy.addDays(-i.diasAtras).startOfDay().addSecs(10 * 3600);
        // Accepted ("S") only when estado is exactly "Resuelto".
        std::vector<Campo> resto {{"fecha", fecha},
                                  {"codigocliente", codigosTercero.at(i.cliente)},
                                  {"codigorecurso", codigosRecurso.at(i.recurso)},
                                  {"codigotecnico", codigosTecnico.at(i.tecnico)},
                                  {"incidencia", i.descripcion.toString()},
                                  {"prioridad", i.prioridad.toString()},
                                  {"tipo", i.tipo.toString()},
                                  {"estado", i.estado.toString()},
                                  {"completado", i.completado},
                                  {"contacto", i.contacto.toString()},
                                  {"fechavencimiento", fecha.addDays(7)},
                                  {"aceptada", i.estado == u"Resuelto" ? u"S"_s : u"N"_s}};
        if (!i.resolucion.isEmpty()) {
            resto.push_back({"incidenciaresolucion", i.resolucion.toString()});
            // Resolved two days after it was raised.
            resto.push_back({"fecharesolucion", fecha.addDays(2)});
        }
        if (i.importeCliente > 0)
            resto.push_back({"importecliente", i.importeCliente});
        // Found again by its subject.
        if (!asegurar("incidencia", {{"asunto", i.asunto.toString()}}, resto, codigo))
            return false;
    }

    for (const QStringView t : tiposGasto) {
        if (!asegurar("tipogasto", {{"nombre", t.toString()}}, {}, codigo))
            return false;
    }
    // Expenses; the paid ones with their payment, described as the expense window does it.
    for (const GastoDemo &g : gastos) {
        const QDateTime fecha = hoy.addDays(-g.diasAtras).startOfDay();
        // The expense stores its type by name, the same name the tipogasto rows carry.
        const QString tipo = tiposGasto[g.tipo].toString();
        std::vector<Campo> resto {{"fecha", fecha},
                                  {"codigoproveedor", codigosTercero.at(g.proveedor)},
                                  {"tipo", tipo},
                                  {"importe", g.importe},
                                  {"fechavencimiento", fecha.addDays(30)},
                                  {"pagado", g.pagado ? u"S"_s : u"N"_s},
                                  {"contabiliza", u"S"_s},
                                  {"asesor", u"S"_s}};
        // Paid 10 days after the expense date, the same day as its payment row.
        if (g.pagado)
            resto.push_back({"fechapago", fecha.addDays(10)});
        if (!asegurar("gasto", {{"numfactura", g.numFactura.toString()}}, resto, codigo))
            return false;
        // The payment is found again by the description descripcionPagoGasto builds from the type
        // and the supplier's invoice number.
        if (g.pagado
            && !asegurar("pago",
                         {{"descripcion", descripcionPagoGasto(tipo, g.numFactura.toString())}},
                         {{"codigoproveedor", codigosTercero.at(g.proveedor)},
                          {"fecha", fecha.addDays(10)},
                          {"importe", g.importe}},
                         codigo))
            return false;
    }
    // Cash entries of two technicians, each with the balance value the cash window gives.
    for (const AsientoDemo &a : asientos) {
        const QString tipo = a.ingreso ? u"Ingreso"_s : u"Gasto"_s;
        // 11:00 on the entry's day; the entry is found again by its concept.
        if (!asegurar("caja", {{"concepto", a.concepto.toString()}},
                      {{"fecha", hoy.addDays(-a.diasAtras).startOfDay().addSecs(11 * 3600)},
                       {"importe", a.importe},
                       {"tipo", tipo},
                       {"saldo", saldoAsientoNuevo(0, a.importe, tipo)},
                       {"codigotecnico", codigosTecnico.at(a.tecnico)}},
                      codigo))
            return false;
    }
    for (const EfectoDemo &e : efectos) {
        // Entered 20 days ago; the due date counts from today, so -3 gives three days ago.
        if (!asegurar("chequepagare", {{"numero", e.numero.toString()}},
                      {{"tipo", e.tipo.toString()},
                       {"codigotercero", codigosTercero.at(e.cliente)},
                       {"importe", e.importe},
                       {"fechaalta", hoy.addDays(-20).startOfDay()},
                       {"fechavencimiento", hoy.addDays(e.diasVencimiento).startOfDay()},
                       {"banco", e.banco.toString()}},
                      codigo))
            return false;
    }

    // Supplier delivery notes and invoices. Their lines go through the line service as the
    // line windows store them, inside this load's transaction: the goods come into stock and
    // the invoice keeps its amounts. The line buffers work on this connection; the data
    // module's datasets of these tables, bound to the program's own, add nothing else.
    const DatasetTabla lineasAlbaran(&conexion_, "albaranproveedordetalle",
                                     DatasetTabla::AvisoErrores::SinTratar);
    const DatasetTabla lineasFactura(&conexion_, "facturaproveedordetalle",
                                     DatasetTabla::AvisoErrores::SinTratar);
    // Delivery note lines add stock; with totalesEnCabecera false the header gets no totals.
    ServicioLineas servicioAlbaran(conexion_,
                                   DefinicionLineas {.tablaLineas = u"albaranproveedordetalle"_s,
                                                     .columnaPadre = u"codigoalbaran"_s,
                                                     .tablaCabecera = u"albaranproveedor"_s,
                                                     .stock = SentidoStock::Sumar,
                                                     .totalesEnCabecera = false,
                                                     .exigirArticulo = true});
    // Invoice lines add stock too; totals are not turned off for invoices.
    ServicioLineas servicioFactura(conexion_,
                                   DefinicionLineas {.tablaLineas = u"facturaproveedordetalle"_s,
                                                     .columnaPadre = u"codigofactura"_s,
                                                     .tablaCabecera = u"facturaproveedor"_s,
                                                     .stock = SentidoStock::Sumar,
                                                     .exigirArticulo = true});
    // Adds the document `c` to `tabla` with the header columns `resto` and its lines, unless
    // the supplier's number is there already (then `documento` is 0: nothing of it is added
    // again, neither lines nor stock). `factura`: an invoice's lines, which carry a concept.
    const auto anadirCompra = [&](const char *tabla, const CompraDemo &c,
                                  const std::vector<Campo> &resto, ServicioLineas &servicio,
                                  const DatasetTabla &detalle, bool factura, qint64 &documento) {
        // Stays 0 unless this call inserts the header, so the caller sees 0 for a document that
        // already existed.
        documento = 0;
        const qint64 proveedor = codigosTercero.at(c.proveedor);
        TablaResultado existente;
        // Looked up here, not through asegurar(), so that an existing document skips its lines as
        // well.
        if (!conexion_.consultar(
                    u"SELECT codigo FROM "_s + QLatin1StringView(tabla)
                            + u" WHERE codigoproveedor = :pProveedor AND numero = "
                              u":pNumero"_s,
                    {{u"pProveedor"_s, proveedor}, {u"pNumero"_s, c.numero.toString()}}, existente))
            return fallo();
        if (!existente.vacia()) {
            ++recuentoDe(tabla).existentes;
            return true;
        }
        if (!asegurar(tabla, {{"codigoproveedor", proveedor}, {"numero", c.numero.toString()}},
                      resto, documento))
            return false;
        // One record buffer serves all the lines of the document; append() starts a new row on it
        // for each line.
        const std::unique_ptr<Registro> linea = detalle.crearRegistro();
        for (const LineaCompra &l : c.lineas) {
            if (l.articulo < 0)
                continue;
            // What the line window brings for the article: its cost as the price (so the box
            // that updates the cost from the line would change nothing) and, on an invoice, its
            // name as the concept.
            const qint64 articulo = codigosArticulo.at(l.articulo);
            TablaResultado datos;
            if (!conexion_.consultar(
                        u"SELECT nombre, preciocompra FROM material WHERE codigo = :pCodigo"_s,
                        {{u"pCodigo"_s, articulo}}, datos))
                return fallo();
            // An article that is not found gives price 0.
            const double precio = datos.vacia() ? 0.0 : datos.real(0, u"preciocompra");
            linea->append();
            // The parent column comes from the service's definition, so the same code serves
            // delivery notes and invoices.
            linea->asignar(servicio.definicion().columnaPadre, documento);
            linea->asignar(u"codigomaterial", articulo);
            // An invoice line takes the article's name as its concept; a delivery note line is
            // marked as not invoiced.
            if (factura)
                linea->asignar(u"concepto", datos.vacia() ? QString() : datos.texto(0, u"nombre"));
            else
                linea->asignar(u"facturado", u"N"_s);
            linea->asignar(u"cantidad", l.cantidad);
            linea->asignar(u"precio", precio);
            linea->asignar(u"porcentajedto", l.porcentajeDto);
            linea->asignar(u"importe", importeLinea(l.cantidad, precio, l.porcentajeDto));
            linea->asignar(u"fechaa", QDateTime::currentDateTime());
            // Saved through the service, which handles stock and totals. The error kept is the
            // service's when it has one, otherwise the record's.
            if (!servicio.guardar(*linea)) {
                error_ = servicio.error().hay() ? servicio.error() : linea->error();
                return false;
            }
            // Counted under the line table's own name.
            ++recuentoDe(detalle.tabla().nombre).anadidas;
        }
        return true;
    };

    for (const CompraDemo &c : albaranesProveedor) {
        // facturado "N": these delivery notes are not invoiced yet.
        std::vector<Campo> resto {{"fecha", hoy.addDays(-c.diasAtras).startOfDay()},
                                  {"facturado", u"N"_s}};
        if (!c.observacion.isEmpty())
            resto.push_back({"observacion", c.observacion.toString()});
        if (!anadirCompra("albaranproveedor", c, resto, servicioAlbaran, lineasAlbaran, false,
                          codigo))
            return false;
    }
    // Invoices fall due after the days of their supplier's payment method; the paid one has
    // the payment its "Pago" button makes, of its whole total.
    for (const CompraDemo &c : facturasProveedor) {
        const QDate fecha = hoy.addDays(-c.diasAtras);
        // For example, the first invoice's supplier has the 30-day method, so an invoice dated 35
        // days ago fell due 5 days ago. A cash method (0 days) stores no due date.
        const int dias = formasPago[terceros[c.proveedor].formaPago].dias;
        // The amount columns start at 0; the paid invoice reads its total back after its lines are
        // saved.
        std::vector<Campo> resto {{"fecha", fecha.startOfDay()},
                                  {"porcentajeiva", 21.0},
                                  {"porcentajedescuento", 0.0},
                                  {"baseimponible", 0.0},
                                  {"importeiva", 0.0},
                                  {"importedescuento", 0.0},
                                  {"importetotal", 0.0},
                                  {"cobrado", c.pagada ? u"S"_s : u"N"_s},
                                  {"contabiliza", u"S"_s},
                                  {"imprimida", u"N"_s},
                                  {"enviada", u"N"_s}};
        if (dias > 0)
            resto.push_back({"fechavencimiento", fecha.addDays(dias).startOfDay()});
        if (!c.observacion.isEmpty())
            resto.push_back({"observacion", c.observacion.toString()});
        qint64 factura = 0;
        if (!anadirCompra("facturaproveedor", c, resto, servicioFactura, lineasFactura, true,
                          factura))
            return false;
        // Nothing more for an invoice found already (factura is 0) or an unpaid one, so a second
        // load never pays twice.
        if (factura == 0 || !c.pagada)
            continue;
        TablaResultado total;
        // Marked as fully paid, then the total is read back to give the payment its amount.
        if (!conexion_.ejecutar(u"UPDATE facturaproveedor SET importecobrado = importetotal "
                                u"WHERE codigo = :pCodigo"_s,
                                {{u"pCodigo"_s, factura}})
            || !conexion_.consultar(
                    u"SELECT importetotal FROM facturaproveedor WHERE codigo = :pCodigo"_s,
                    {{u"pCodigo"_s, factura}}, total))
            return fallo();
        // Paid 10 days after the invoice date; the payment is found again by "Factura " followed
        // by the supplier's number.
        if (!asegurar("pago", {{"descripcion", QString(u"Factura "_s + c.numero.toString())}},
                      {{"codigoproveedor", codigosTercero.at(c.proveedor)},
                       {"importe", total.real(0, u"importetotal")},
                       {"fecha", fecha.addDays(10).startOfDay()}},
                      codigo))
            return false;
    }

    // Contacts of the address book, found again by their name; those of a third party carry
    // its code and its company data as the contact window takes them.
    for (const ContactoDemo &c : contactos) {
        std::vector<Campo> resto = {
                {"tipo", c.tipo.toString()},
                {"fechaalta", hoy.addDays(-c.diasAtras).startOfDay()},
        };
        // Adds a column only when its value is not empty, leaving the others unset.
        const auto poner = [&resto](const char *columna, QStringView valor) {
            if (!valor.isEmpty())
                resto.push_back({columna, valor.toString()});
        };
        QString empresa = c.empresa.toString();
        // A third party's contact takes company, telephone, e-mail and address from it, so the
        // table's own company telephone is not used.
        if (c.tercero >= 0) {
            const Tercero &t = terceros[c.tercero];
            empresa = t.nombre.toString();
            resto.push_back({"codigotercero", codigosTercero.at(c.tercero)});
            resto.push_back({"telefonoempresa1", t.telefono.toString()});
            resto.push_back({"emailempresa1", t.email.toString()});
            // The address is composed from the third party's street, postal code, town and
            // province.
            resto.push_back(
                    {"direccionempresa",
                     componerDireccionEmpresa(t.direccion.toString(),
                                              textoCodigoPostal(QString::number(t.cp)),
                                              t.poblacion.toString(), t.provincia.toString())});
            // A second company address of its own, besides the third party's.
            poner("emailempresa2", c.emailEmpresa);
        } else {
            poner("telefonoempresa1", c.telefonoEmpresa);
            poner("emailempresa1", c.emailEmpresa);
        }
        // A contact without company, like the private one, gets no empresa column.
        if (!empresa.isEmpty())
            resto.push_back({"empresa", empresa});
        poner("cargo", c.cargo);
        poner("movilempresa1", c.movilEmpresa);
        poner("extension1", c.extension);
        poner("webempresa", c.webEmpresa);
        poner("movilparticular1", c.movilParticular);
        poner("emailparticular1", c.emailParticular);
        poner("direccionparticular", c.direccionParticular);
        poner("observacion", c.observacion);
        // The key: "person (company)" when there is a company, otherwise the person alone. A
        // contact is therefore identified together with its company's name.
        const QString nombre = empresa.isEmpty() ? c.persona.toString()
                                                 : c.persona.toString() + u" ("_s + empresa + u')';
        if (!asegurar("contacto", {{"nombre", nombre}}, resto, codigo))
            return false;
    }

    for (const NotaDemo &n : notas) {
        // Found again by subject. The text goes into "nombre", and the time is the note's minute;
        // 17 * 60 + 5 gives 17:05.
        if (!asegurar(
                    "nota", {{"asunto", n.asunto.toString()}},
                    {{"nombre", n.texto.toString()},
                     {"fechaalta", hoy.addDays(-n.diasAtras).startOfDay().addSecs(n.minuto * 60)}},
                    codigo))
            return false;
    }

    for (const DominioDemo &d : dominios) {
        const QDateTime alta = hoy.addDays(-d.diasAlta).startOfDay();
        std::vector<Campo> resto {{"codigocliente", codigosTercero.at(d.cliente)},
                                  {"codigoproveedor", codigosTercero.at(d.proveedor)},
                                  {"fechaalta", alta},
                                  {"fechavencimiento", hoy.addDays(d.diasVencimiento).startOfDay()},
                                  {"importecoste", d.importeCoste},
                                  {"importeventa", d.importeVenta},
                                  {"fisico", d.fisico ? u"S"_s : u"N"_s},
                                  {"observacion", d.observacion.toString()}};
        // -1 means not collected, so no collection date is stored.
        if (d.diasCobro >= 0)
            resto.push_back({"fechacobro", hoy.addDays(-d.diasCobro).startOfDay()});
        // Only a domain with an address gets the ip column.
        if (!d.ip.isEmpty())
            resto.push_back({"ip", d.ip.toString()});
        // Found again by the domain name.
        if (!asegurar("dominio", {{"nombre", d.nombre.toString()}}, resto, codigo))
            return false;
    }

    // Projects with their tasks, those done with the day they were solved.
    for (const ProyectoDemo &p : proyectos) {
        qint64 proyecto = 0;
        // Found again by name; its tasks are then found by project code and task text.
        if (!asegurar("proyecto", {{"nombre", p.nombre.toString()}},
                      {{"codigocliente", codigosTercero.at(p.cliente)},
                       {"fecha", hoy.addDays(-p.diasAtras).startOfDay()},
                       {"observacion", p.observacion.toString()}},
                      proyecto))
            return false;
        for (const TareaProyectoDemo &t : p.tareas) {
            // Empty slots are skipped.
            if (t.tarea.isEmpty())
                continue;
            // Filed as the project window files them: those to do under "Tareas a realizar "
            // (letter "S"), those done under "Tareas realizadas" ("N").
            std::vector<Campo> resto {{"realizada", t.realizada ? u"N"_s : u"S"_s},
                                      {"fechaalta", hoy.addDays(-t.diasAlta).startOfDay()}};
            // Only done tasks have a day of solution.
            if (t.diasResolucion >= 0)
                resto.push_back({"fecharesolucion", hoy.addDays(-t.diasResolucion).startOfDay()});
            if (!t.observacion.isEmpty())
                resto.push_back({"observacion", t.observacion.toString()});
            if (!asegurar("proyectodetalle",
                          {{"codigoproyecto", proyecto}, {"tarea", t.tarea.toString()}}, resto,
                          codigo))
                return false;
        }
    }
    return true;
}

// Looks the row up by the key columns and returns its code. When there is none, it inserts the key
// and the other columns and returns the new code. Both paths update the table's count, and each
// row inserted is remembered in anadidas_.
bool DatosDemo::asegurar(const char *tabla, const std::vector<Campo> &clave,
                         const std::vector<Campo> &resto, qint64 &codigo)
{
    const QString nombreTabla = QString::fromLatin1(tabla);
    Parametros parametros;
    QString condicion;
    // Column names go into the SQL text as given, and values only as parameters named "p" plus the
    // column; for example, nombre = :pnombre.
    for (const Campo &c : clave) {
        const QString columna = QString::fromLatin1(c.columna);
        if (!condicion.isEmpty())
            condicion += u" AND "_s;
        condicion += columna + u" = :p"_s + columna;
        parametros.poner(u"p"_s + columna, c.valor);
    }
    TablaResultado fila;
    // LIMIT 1: when several rows match, any one of them is returned.
    if (!conexion_.consultar(u"SELECT codigo FROM "_s + nombreTabla + u" WHERE "_s + condicion
                                     + u" LIMIT 1"_s,
                             parametros, fila))
        return fallo();
    Recuento &recuento = recuentoDe(tabla);
    // Found: the other columns are neither compared nor updated.
    if (!fila.vacia()) {
        codigo = fila.entero(0, u"codigo");
        // A row this load added earlier (a model shared by two articles) was not there before.
        if (!anadidas_.contains({nombreTabla, codigo}))
            ++recuento.existentes;
        return true;
    }

    QString columnas;
    QString valores;
    // Reuses the lookup's parameters; a key column sets its parameter again with the same value.
    auto anadir = [&](const QString &columna, const QVariant &valor) {
        if (!columnas.isEmpty()) {
            columnas += u", "_s;
            valores += u", "_s;
        }
        columnas += columna;
        valores += u":p"_s + columna;
        parametros.poner(u"p"_s + columna, valor);
    };
    for (const Campo &c : clave)
        anadir(QString::fromLatin1(c.columna), c.valor);
    for (const Campo &c : resto)
        anadir(QString::fromLatin1(c.columna), c.valor);
    // Tables whose schema has a fechaa column get the current time in it.
    const esquema::Tabla *descriptor = esquema::buscarTabla(tabla);
    if (descriptor && esquema::buscarColumna(*descriptor, "fechaa"))
        anadir(u"fechaa"_s, QDateTime::currentDateTime());

    ResultadoEjecucion resultado;
    if (!conexion_.ejecutar(u"INSERT INTO "_s + nombreTabla + u" ("_s + columnas + u") VALUES ("_s
                                    + valores + u')',
                            parametros, &resultado))
        return fallo();
    // The code the server gave the inserted row.
    codigo = static_cast<qint64>(resultado.nuevoCodigo);
    // Remembered so that a later lookup in this load that finds this row does not count it as
    // already there.
    anadidas_.insert({nombreTabla, codigo});
    ++recuento.anadidas;
    return true;
}

// Linear search by name. An unknown name gets a new entry with the name as its description, so it
// is still counted.
DatosDemo::Recuento &DatosDemo::recuentoDe(const char *tabla)
{
    for (Recuento &r : recuento_) {
        if (r.tabla == QLatin1StringView(tabla))
            return r;
    }
    recuento_.append({QString::fromLatin1(tabla), QString::fromLatin1(tabla), 0, 0});
    return recuento_.last();
}

// Takes the connection's last error as the load's error and always returns false, so callers can
// return its result directly.
bool DatosDemo::fallo()
{
    error_ = conexion_.ultimoError();
    return false;
}

/*
 * Holds one lookup definition per selection kind and builds that kind's statements and values.
 * Each definition gives a base statement, its search options (tab caption, ORDER BY clause, search
 * caption, search kind, condition appended to the base), how many options and presented columns
 * are in use, the columns (field, caption, width), and whether work-order customer parameters
 * apply. definicionSeleccion finds a definition. sentenciaBaseSeleccion adds an option's order.
 * sentenciaBusquedaSeleccion adds its search condition. valorBusquedaSeleccion makes the :pValor
 * value for that condition, ponerParametrosSeleccion adds the work-order parameters, and
 * cargarSeleccion runs a query into the selection model.
 */
#include "DefinicionSeleccion.h"

#include "Consulta.h"
#include "ModeloSeleccion.h"

#include <QVariant>

namespace {

using B = BusquedaSeleccion;

// Conditions begin with a blank because they are appended directly to the base statement.
// porNombre starts with WHERE for statements that have none; porNombreTercero starts with "and"
// because the third-party statements already filter by tipo.
constexpr OpcionSeleccion porNombre {u"&Nombre", u"Order by nombre", u"&Buscar por nombre",
                                     B::Nombre, u" WHERE nombre like :pValor"};
constexpr OpcionSeleccion porNombreTercero {u"&Nombre", u"Order by nombre", u"&Buscar por nombre",
                                            B::Nombre, u" and nombre like :pValor"};
// Code options have an empty condition and kind Codigo, so sentenciaBusquedaSeleccion returns
// nothing for them; only their ordering is used.
constexpr OpcionSeleccion porCodigo {
        u"Códig&o", u"Order by codigo", u"&Buscar por Código", B::Codigo, {}};
// Kind Ninguna: sorting by cif only, no typed search.
constexpr OpcionSeleccion porCif {
        u"Cif/Nif", u"Order by cif", u"&Buscar por Cif/Nif", B::Ninguna, {}};

using E = EntidadSeleccion;

// Field, caption and width of a presented column; the three differ only in width.
constexpr ColumnaSeleccion codigo6 {u"Codigo", u"Código", 6};
constexpr ColumnaSeleccion codigo7 {u"Codigo", u"Código", 7};
constexpr ColumnaSeleccion codigo5 {u"Codigo", u"Código", 5};

// A kind with the two standard options and only the code column presented.
constexpr DefinicionSeleccion simple(EntidadSeleccion entidad, QStringView titulo,
                                     QStringView consulta)
{
    // Two options, the code column only, and no work-order parameters.
    return {entidad, titulo, consulta, {porNombre, porCodigo}, 2, {codigo6}, 1, false};
}

// Third parties: name, code and tax number options.
constexpr DefinicionSeleccion tercero(EntidadSeleccion entidad, QStringView titulo,
                                      QStringView consulta, const OpcionSeleccion &nombre)
{
    // The general third-party lookup gets the 6-wide code column; suppliers and customers get the
    // 7-wide one.
    return {entidad,  titulo,
            consulta, {nombre, porCodigo, porCif},
            3,        {entidad == E::Tercero ? codigo6 : codigo7},
            1,        false};
}

// Work orders: by number, by code, by date (the whole day typed, so that a time of day stored
// with the order does not hide it), and their number and date columns.
constexpr OpcionSeleccion parteNumero {u"&Número", u"Order by numero", u"&Buscar por número",
                                       BusquedaSeleccion::Nombre, u" and p.numero like :pValor"};
// Work-order options append "and" conditions, as both work-order statements end with their own
// WHERE.
constexpr OpcionSeleccion parteCodigo {
        u"Códig&o", u"Order by codigo", u"&Buscar por Código", BusquedaSeleccion::Codigo, {}};
// Both bounds use the same :pValor, which valorBusquedaSeleccion passes only when exactly 10
// characters long.
constexpr OpcionSeleccion parteFecha {
        u"Fecha", u"Order by fecha", u"&Buscar por fecha", BusquedaSeleccion::Fecha,
        u" and p.fecha >= STR_TO_DATE(:pValor, '%d/%c/%Y %H:%i:%s')"
        u" and p.fecha < STR_TO_DATE(:pValor, '%d/%c/%Y %H:%i:%s') + INTERVAL 1 DAY"};
// Field names here must match the column names of the work-order statements.
constexpr ColumnaSeleccion parteNumeroColumna {u"numero", u"Nº", 5};
constexpr ColumnaSeleccion parteFechaColumna {u"fecha", u"Fecha", 12};

// Each kind appears once. Conditions of the joined statements (articles, work orders, incidents)
// start with "and"; those of notes start with WHERE, as that statement has none. The counts after
// the option and column lists equal their entries, e.g. 4 options and 6 columns for articles. Only
// the customer work-order lookup sets the last flag, giving it :pCodigoCliente and :pFacturado.
const DefinicionSeleccion definiciones[] = {
        simple(E::TipoGasto, u"Selección de Tipo de Gasto...",
               u"SELECT codigo, nombre FROM tipogasto"),
        tercero(E::Proveedor, u"Selección de proveedor...",
                u"SELECT Codigo, Nombre, cif FROM tercero WHERE (tipo = 'Proveedor' OR tipo = "
                u"'Otro')",
                porNombreTercero),
        simple(E::FormaPago, u"Selección de forma de pago...",
               u"SELECT codigo, nombre FROM formapago"),
        tercero(E::Cliente, u"Selección de cliente...",
                u"SELECT Codigo, Nombre, cif FROM tercero WHERE (tipo = 'Cliente' OR tipo = "
                u"'Otro')",
                porNombreTercero),
        simple(E::Departamento, u"Selección de forma de departamento...",
               u"SELECT codigo, nombre FROM departamento"),
        {E::Articulo,
         u"Selección de artículo...",
         u"SELECT a.Codigo, a.Nombre, f.Nombre Familia, m.Nombre Marca, md.Nombre Modelo, "
         u"a.precioventa FROM material a, familia f, marca m, modelo md "
         u"WHERE a.codigofamilia=f.codigo AND a.codigomarca=m.codigo AND a.codigomodelo=md.codigo",
         {{{u"&Nombre", u"Order by a.nombre", u"&Buscar por nombre", B::Nombre,
            u" and a.nombre like :pValor"},
           {u"Códig&o", u"Order by a.codigo", u"&Buscar por Código", B::Codigo, {}},
           {u"Familia", u"Order by f.nombre", u"&Buscar por Familia", B::Nombre,
            u" and f.nombre like :pValor"},
           {u"Marca", u"Order by m.nombre", u"&Buscar por marca", B::Nombre,
            u" and m.nombre like :pValor"}}},
         4,
         {{{u"Codigo", u"Cód.", 3},
           {u"nombre", u"Artículo", 45},
           {u"Familia", u"Familia", 10},
           {u"Marca", u"Marca", 10},
           {u"Modelo", u"Mod.", 5},
           {u"precioventa", u"PVP", 5}}},
         6,
         false},
        simple(E::Marca, u"Selección de Marca...", u"SELECT Codigo, Nombre FROM marca"),
        simple(E::Modelo, u"Selección de Modelo...", u"SELECT Codigo, Nombre FROM modelo"),
        simple(E::Familia, u"Selección de Familia...", u"SELECT Codigo, Nombre FROM familia"),
        {E::Parte,
         u"Selección de parte de trabajo...",
         u"SELECT p.codigo, p.numero, p.fecha, p.totalhoras, t.Nombre Tecnico1, t2.Nombre Tecnico2 "
         u"FROM partetrabajo p, tecnico t, tecnico t2 "
         u"WHERE p.tecnico1 = t.codigo and p.tecnico2 = t2.codigo "
         u"and p.codigocliente = :pCodigoCliente and p.facturado <> :pFacturado",
         {{parteNumero,
           parteCodigo,
           {u"Técnico 1", u"Order by t.Nombre", u"&Buscar por Técnico 1", B::Nombre,
            u" and t.nombre like :pValor"},
           parteFecha}},
         4,
         {{codigo5,
           parteNumeroColumna,
           parteFechaColumna,
           {u"totalhoras", u"T.Horas", 5},
           {u"tecnico1", u"Técnico 1", 20},
           {u"tecnico2", u"Técnico 2", 20}}},
         6,
         true},
        // Every work order, invoiced or not, of any customer.
        {E::ParteTodos,
         u"Selección de parte de trabajo...",
         u"SELECT p.codigo, p.numero, p.fecha, c.nombre Cliente, p.totalhoras, "
         u"t.Nombre Tecnico1, p.facturado "
         u"FROM partetrabajo p LEFT JOIN tercero c ON p.codigocliente = c.codigo "
         u"LEFT JOIN tecnico t ON p.tecnico1 = t.codigo WHERE p.codigo IS NOT NULL",
         {{parteNumero,
           parteCodigo,
           {u"Cliente", u"Order by c.nombre", u"&Buscar por cliente", B::Nombre,
            u" and c.nombre like :pValor"},
           parteFecha}},
         4,
         {{codigo5,
           parteNumeroColumna,
           parteFechaColumna,
           {u"Cliente", u"Cliente", 25},
           {u"totalhoras", u"T.Horas", 5},
           {u"Tecnico1", u"Técnico 1", 20},
           {u"facturado", u"Fact.", 3}}},
         7,
         false},
        simple(E::Accion, u"Selección de Acción...", u"SELECT codigo, nombre FROM accion"),
        simple(E::Tecnico, u"Selección de Técnico...", u"SELECT Codigo, Nombre FROM tecnico"),
        {E::Incidencia,
         u"Búsqueda de incidencia...",
         u"SELECT i.codigo, i.fecha, i.asunto, t.nombre Cliente, tn.nombre Tecnico "
         u"FROM incidencia i, tercero t, tecnico tn "
         u"WHERE i.codigocliente = t.codigo and i.codigotecnico = tn.codigo",
         {{{u"&Incidencia", u"Order by i.incidencia", u"&Buscar por Incidencia", B::Nombre,
            u" and i.incidencia like :pValor"},
           {u"&Resolución", u"Order by i.incidenciaresolucion", u"&Buscar por Resolución",
            B::Nombre, u" and i.incidenciaresolucion like :pValor"},
           {u"Contacto", u"Order by i.contacto", u"&Buscar por Contacto", B::Nombre,
            u" and i.contacto like :pValor"},
           {u"Asunto", u"Order by i.asunto", u"&Buscar por Asunto", B::Nombre,
            u" and i.asunto like :pValor"}}},
         4,
         {{codigo5,
           {u"asunto", u"Asunto", 30},
           {u"tecnico", u"Técnico", 15},
           {u"cliente", u"Cliente", 15},
           {u"fecha", u"Fecha", 10}}},
         5,
         false},
        {E::Contacto,
         u"Selección de Contacto...",
         u"SELECT codigo, nombre, movilempresa1, emailempresa1 FROM contacto",
         {porNombre, porCodigo},
         2,
         {{codigo7,
           {u"emailempresa1", u"Email empresa", 15},
           {u"movilempresa1", u"Móvil empresa", 15}}},
         3,
         false},
        tercero(E::Tercero, u"Selección de tercero...", u"SELECT Codigo, Nombre, cif FROM tercero",
                porNombre),
        simple(E::Recurso, u"Selección de Recurso...", u"SELECT Codigo, Nombre FROM recurso"),
        {E::Nota,
         u"Selección de Nota...",
         u"SELECT codigo, asunto, fechaalta FROM nota",
         {{{u"&Contenido", u"Order by nombre", u"&Buscar por contenido", B::Nombre,
            u" WHERE nombre like :pValor"},
           {u"&Asunto", u"Order by asunto", u"&Buscar por asunto", B::Nombre,
            u" WHERE asunto like :pValor"},
           porCodigo}},
         3,
         {{codigo5, {u"asunto", u"Asunto", 50}, {u"fechaalta", u"Fecha", 10}}},
         3,
         false},
        // Series, for the series list's "Buscar".
        {E::Serie,
         u"Selección de Serie...",
         u"SELECT codigo, nombre, tabla FROM serie",
         {porNombre, porCodigo},
         2,
         {{codigo6, {u"nombre", u"Serie", 8}, {u"tabla", u"Tabla", 25}}},
         3,
         false},
};

} // namespace

// Linear scan; a kind with no entry, such as Ninguna, gives nullptr.
const DefinicionSeleccion *definicionSeleccion(EntidadSeleccion entidad)
{
    for (const DefinicionSeleccion &d : definiciones) {
        if (d.entidad == entidad)
            return &d;
    }
    return nullptr;
}

// An out-of-range option leaves the bare base statement. For the expense-type lookup, option 1
// gives "SELECT codigo, nombre FROM tipogasto Order by codigo".
QString sentenciaBaseSeleccion(const DefinicionSeleccion &definicion, int opcion)
{
    QString sql = definicion.consultaBase.toString();
    if (opcion >= 0 && opcion < definicion.numOpciones) {
        const QStringView orden = definicion.opciones[static_cast<size_t>(opcion)].orden;
        if (!orden.isEmpty())
            sql += u' ' + orden;
    }
    return sql;
}

// Yields only the filtering statement, without ORDER BY, and only for name and date searches; code
// and Ninguna options and out-of-range indexes give an empty string.
QString sentenciaBusquedaSeleccion(const DefinicionSeleccion &definicion, int opcion)
{
    if (opcion < 0 || opcion >= definicion.numOpciones)
        return {};
    const OpcionSeleccion &o = definicion.opciones[static_cast<size_t>(opcion)];
    if (o.busqueda != BusquedaSeleccion::Nombre && o.busqueda != BusquedaSeleccion::Fecha)
        return {};
    // E.g. supplier option 0 gives the base statement followed by " and nombre like :pValor".
    return definicion.consultaBase + o.condicion;
}

QVariant valorBusquedaSeleccion(BusquedaSeleccion busqueda, const QString &texto)
{
    switch (busqueda) {
    case BusquedaSeleccion::Nombre:
        // Turns the text into a contains pattern for LIKE: "garc" becomes "%garc%".
        return QVariant(u'%' + texto + u'%');
    case BusquedaSeleccion::Fecha:
        // Anything but 10 characters, such as "5/3/2024", gives a null value.
        return texto.size() == 10 ? QVariant(texto) : QVariant();
    case BusquedaSeleccion::Codigo:
    case BusquedaSeleccion::Ninguna:
        break;
    }
    return {};
}

void ponerParametrosSeleccion(const DefinicionSeleccion &definicion, qint64 codigoTercero,
                              Parametros &parametros)
{
    // Other kinds keep their parameters untouched.
    if (!definicion.partesCliente)
        return;
    // With "S", the statement's "facturado <> :pFacturado" leaves out work orders already marked
    // as invoiced.
    parametros.poner(QStringLiteral("pFacturado"), QStringLiteral("S"));
    parametros.poner(QStringLiteral("pCodigoCliente"), codigoTercero);
}

bool cargarSeleccion(Consulta &consulta, ModeloSeleccion &modelo)
{
    // On failure the model keeps its previous rows.
    if (!consulta.abrir())
        return false;
    // The rows are handed to the model before the query is closed.
    modelo.tomarFilas(consulta.filas());
    consulta.cerrar();
    return true;
}

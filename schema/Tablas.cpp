// The columns of every table, in the order of crear_tablas.sql. Labels and formats are the
// ones the lists and edit views show; tst_descriptores checks this file against the script.

#include "DescriptorTabla.h"

namespace esquema {
namespace {

using enum Tipo;

// Display formats of numbers: thousands separators and a fixed number of decimals.
constexpr const char *sinDecimales = ",0";
// One fixed decimal, used for discount and VAT percentages and for hours (totalhoras, horas); a
// column that should show whole numbers takes sinDecimales instead, and "" leaves the grid's
// default format.
constexpr const char *unDecimal = ",0.0";
// Two decimals without the currency sign, used for stock levels and invoice line quantities, where
// the amount is not money but needs cents-like precision.
constexpr const char *dosDecimales = ",0.00";
// Four decimals, used only by the purchase and sale prices of material, so unit prices keep more
// precision than the two-decimal formatoMoneda used for invoice amounts.
constexpr const char *cuatroDecimales = ",0.0000";

// A code column filled through the lookup of `entidad`, showing the `nombre` of `tabla`.
constexpr Columna codigoDe(Columna c, EntidadSeleccion entidad, const char *tabla)
{
    // The argument is taken by value, so the shared constant or brace list passed in is never
    // changed. These two fields are always set together, so a column with a lookup also names the
    // table whose nombre is shown.
    c.seleccion = entidad;
    c.tablaNombre = tabla;
    // Every other field, requerido included, passes through unchanged. Since codigoDe and exigida
    // write disjoint fields, cobro's exigida(codigoDe(...)) and material's codigoDe(exigida(...))
    // give the same result whichever wraps the other.
    return c;
}

// A required column with its own warning.
constexpr Columna conMensaje(Columna c, const char *mensaje)
{
    // Only the warning is attached; requerido is not touched, so the brace list must already say
    // true, as every call in this file does. A column keeps requerido false unless the list or
    // exigida sets it.
    c.mensajeRequerido = mensaje;
    // Returned by value inside constexpr array initializers, so the helpers run at compile time
    // and each array holds finished Columna values with no startup work.
    return c;
}

// A column the program requires although the table admits NULL.
constexpr Columna exigida(Columna c, const char *mensaje = nullptr)
{
    // Overrides the false that every brace list passed to exigida carries, e.g. material's
    // codigomarca goes from false to true here, so the column list alone shows the table's own
    // nullability.
    c.requerido = true;
    // Marks the requirement as the program's alone, so a column may have requerido true while the
    // creation script still lets it be NULL, and rows stored by other means may lack it.
    c.soloPrograma = true;
    // Always written, even with the default nullptr: wrapping a conMensaje column inside exigida
    // would drop its text, so the message must be passed here. With nullptr, material's
    // codigomarca gets "El campo 'Cód. marca' debe tener un valor."
    c.mensajeRequerido = mensaje;
    return c;
}

// A column whose editor is `caracteres` wide.
constexpr Columna anchura(Columna c, int caracteres)
{
    // The only caller is tercero's ccc: a 20-character varchar given an editor 22 characters wide.
    // Every other column keeps 0, so its width comes from its type and size.
    c.ancho = caracteres;
    // Returned by value like the other helpers, so anchura can be nested with codigoDe, conMensaje
    // or exigida; it writes only ancho and disturbs none of their fields.
    return c;
}

// Shared warning for required nombre columns. It reads "El campo Nombre ...", without the quotes
// the generic text puts around the caption, so columns passing it differ from those left on the
// generic message.
constexpr const char *nombreObligatorio = "El campo Nombre debe tener un valor.";

// The key column (with no label in a few tables), and the audit columns shared by almost
// every table (a few tables keep the user codes in 32-bit columns).
constexpr Columna clave {"codigo", Entero64, 0, false, "Código", ""};
// Same key as clave but with an empty caption, used by consultasql, sesion, departamento,
// presupuesto and contrasena. Like clave it has requerido false, so an empty key never raises the
// required warning.
constexpr Columna claveSinEtiqueta {"codigo", Entero64, 0, false, "", ""};
// Audit columns carry no caption and are never required. codusuarioa is 64-bit here; the 32-bit
// copies below serve the tables whose script keeps 32-bit user codes.
constexpr Columna codusuarioa {"codusuarioa", Entero64, 0, false, "", ""};
// Paired with codusuarioa in almost every table; documento and registrofacturacion list only the
// creation pair, codusuarioa and fechaa, and no modification pair.
constexpr Columna codusuariom {"codusuariom", Entero64, 0, false, "", ""};
// Entero32 variant used only by serie and tipogasto; choosing the wrong one of the pair would make
// the descriptor disagree with the script on the column type.
constexpr Columna codusuarioa32 {"codusuarioa", Entero32, 0, false, "", ""};
// 32-bit counterpart of codusuariom, used by the same two tables as codusuarioa32 so both user
// columns of a table always share one width.
constexpr Columna codusuariom32 {"codusuariom", Entero32, 0, false, "", ""};
// eventofacturacion does not reuse this constant: it declares its own fechaa with the caption
// "Fecha alta", since the shared one is uncaptioned.
constexpr Columna fechaa {"fechaa", FechaHora, 0, false, "", ""};
// Modification timestamp, FechaHora and uncaptioned like fechaa; tables that are written once,
// such as the invoice records, omit it.
constexpr Columna fecham {"fecham", FechaHora, 0, false, "", ""};

// Administration.

constexpr Columna columnasUsuario[] = {
        clave,
        conMensaje({"nick", Texto, 20, true, "Nick", ""}, "El campo Nick debe tener un valor."),
        {"codigocliente", Entero64, 0, false, "Código cliente", ""},
        {"codigotecnico", Entero64, 0, false, "Código técnico", ""},
        {"administrador", Texto, 1, false, "Administrador", ""},
        {"modificacion", Texto, 1, false, "Modificación", ""},
        exigida({"nombre", Texto, 100, false, "Nombre", ""}, nombreObligatorio),
        {"fecha", FechaHora, 0, false, "", ""},
        {"accesoweb", Texto, 1, false, "Acceso vía web", ""},
        codigoDe({"codigodepartamento", Entero64, 0, false, "Cód. dpto.", ""},
                 EntidadSeleccion::Departamento, "departamento"),
        {"email", Texto, 200, false, "Email", ""},
        {"contrasena", Texto, 100, false, "Contraseña", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// The key comes fifth here, not first, because each array follows the column order of the creation
// script; moving clave to the front would break that match. The duplicate warning in todas names
// tabla and serie.
constexpr Columna columnasContador[] = {
        conMensaje({"tabla", Texto, 100, true, "Tabla", ""}, "El campo Tabla debe tener un valor"),
        {"contador", Entero64, 0, false, "Contador", sinDecimales},
        {"ano", Entero64, 0, false, "Año", ""},
        {"serie", Texto, 2, false, "Serie", ""},
        clave,
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// nombre holds at most 2 characters, the same size as the serie columns of factura,
// facturaproveedor and chequepagare. Its warning names the field Serie although the column is
// nombre, and the duplicate warning covers nombre with tabla.
constexpr Columna columnasSerie[] = {
        clave,
        conMensaje({"nombre", Texto, 2, true, "Nombre", ""}, "El campo Serie debe tener un valor."),
        conMensaje({"tabla", Texto, 50, true, "Tabla", ""}, "El campo Tabla debe tener un valor."),
        {"mostrarennumero", Texto, 1, false, "Mostrar en factura", ""},
        codusuarioa32,
        codusuariom32,
        fechaa,
        fecham,
};

// No audit columns and an empty duplicate message, so duplicates fall back to the generic warning.
// Only nombreejercicio is required; the many uncaptioned empresa columns stay out of lists, and
// empresacp is a 64-bit number with its own format.
constexpr Columna columnasEjercicio[] = {
        clave,
        conMensaje({"nombreejercicio", Texto, 100, true, "Ejercicio", ""},
                   "El campo Nombre debe tener un valor."),
        {"fechainicio", FechaHora, 0, false, "Fecha inicio", ""},
        {"empresanombrecomercial", Texto, 100, false, "Nombre comercial", ""},
        {"empresacif", Texto, 20, false, "CIF", ""},
        {"empresadomicilio", Texto, 150, false, "Empresa - Domicilio", ""},
        {"empresapoblacion", Texto, 100, false, "", ""},
        {"empresaprovincia", Texto, 60, false, "", ""},
        {"empresacp", Entero64, 0, false, "", "00000"},
        {"empresatelefono", Texto, 100, false, "", ""},
        {"empresafax", Texto, 100, false, "", ""},
        {"empresaemail", Texto, 255, false, "", ""},
        {"empresalogo", Texto, 45, false, "", ""},
        {"empresanombre", Texto, 100, false, "Empresa - Nombre", ""},
        {"empresainscripcion", Texto, 255, false, "", ""},
        {"empresarutalogotiponombre", Texto, 255, false, "", ""},
        {"empresarutalogotipo", Texto, 255, false, "", ""},
        {"empresaobservacion", TextoLargo, 0, false, "", ""},
        {"fechafin", FechaHora, 0, false, "Fecha fin", ""},
        {"fechaalta", FechaHora, 0, false, "Fecha alta", ""},
};

// Nothing here is required, so a saved query may lack even its text. The key sits sixth and
// uncaptioned, and administrador and actualizacion carry no caption either.
constexpr Columna columnasConsultaSql[] = {
        {"sql", TextoLargo, 0, false, "SQL", ""},
        {"fecha", FechaHora, 0, false, "Fecha", ""},
        {"nombre", Texto, 100, false, "Nombre", ""},
        {"descripcion", Texto, 255, false, "Descripción", ""},
        {"modificacion", Texto, 1, false, "Modificación", ""},
        claveSinEtiqueta,
        {"administrador", Texto, 1, false, "", ""},
        {"actualizacion", Texto, 1, false, "", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// documento is a Binario column holding the file when it is kept in the database. codigoregistro
// and ventana are uncaptioned, and the audit is creation-only.
constexpr Columna columnasDocumento[] = {
        clave,
        {"nombre", Texto, 150, false, "Nombre", ""},
        {"version", Texto, 40, false, "Versión", ""},
        {"fechaalta", FechaHora, 0, false, "Fecha", ""},
        {"ruta", Texto, 255, false, "Ruta", ""},
        {"guardarbd", Texto, 1, false, "Guardar BD", ""},
        {"caracteristicas", TextoLargo, 0, false, "Características", ""},
        {"documento", Binario, 0, false, "", ""},
        {"codigoregistro", Entero64, 0, false, "", ""},
        {"ventana", Texto, 50, false, "", ""},
        codusuarioa,
        fechaa,
};

// Master tables.

constexpr Columna columnasTercero[] = {
        conMensaje({"nombre", Texto, 100, true, "Nombre", ""}, nombreObligatorio),
        {"cif", Texto, 15, false, "CIF", ""},
        {"fechaalta", FechaHora, 0, false, "Fecha Alta", ""},
        {"direccion", Texto, 100, false, "Dirección", ""},
        {"telefono", Texto, 50, false, "Teléfono", ""},
        {"poblacion", Texto, 100, false, "Población", ""},
        {"provincia", Texto, 50, false, "Provincia", ""},
        {"cp", Entero32, 0, false, "C.P.", "00000"},
        {"personacontacto", Texto, 100, false, "Contacto", ""},
        {"web", Texto, 200, false, "Web", ""},
        {"email", Texto, 200, false, "E-Mail", ""},
        {"fax", Texto, 50, false, "FAX", ""},
        {"pais", Texto, 45, false, "País", ""},
        {"tipo", Texto, 10, false, "Tipo", ""},
        {"observacion", Texto, 255, false, "Observación", ""},
        anchura({"ccc", Texto, 20, false, "CCC", ""}, 22),
        {"deudaalcanzada", Real, 0, false, "Deuda alcanzada", formatoMoneda},
        clave,
        codigoDe({"codigoformapago", Entero64, 0, false, "Código forma pago", ""},
                 EntidadSeleccion::FormaPago, "formapago"),
        {"preciohora", Real, 0, false, "Precio hora", formatoMoneda},
        {"preciomensual", Real, 0, false, "Importe mensual", formatoMoneda},
        {"precioanual", Real, 0, false, "Importe anual", formatoMoneda},
        {"preciodesplazamiento", Real, 0, false, "Precio Km", formatoMoneda},
        {"porcentajedto", Real, 0, false, "% dto.", unDecimal},
        {"riesgomaximo", Real, 0, false, "Riesgo máximo", formatoMoneda},
        {"piefactura", TextoLargo, 0, false, "Pie factura", ""},
        {"nombre2", Texto, 100, false, "Nombre - 2", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// No column is required here, not even nombre, unlike the other master tables; dias has no display
// format, so the grid's default applies.
constexpr Columna columnasFormaPago[] = {
        clave,
        {"descripcion", Texto, 250, false, "Descripción", ""},
        {"nombre", Texto, 100, false, "Nombre", ""},
        {"dias", Entero64, 0, false, "Días vto.", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// The four code columns are both program-required and looked up: the supplier through the
// Proveedor lookup of tercero, the others through their own tables. An empty one gets the generic
// warning, e.g. "El campo 'Cód. familia' debe tener un valor." The duplicate warning in todas
// covers nombre with supplier, brand and model.
constexpr Columna columnasMaterial[] = {
        {"fecha", FechaHora, 0, false, "Fecha", ""},
        {"preciocompra", Real, 0, false, "Precio compra", cuatroDecimales},
        {"precioventa", Real, 0, false, "Precio venta", cuatroDecimales},
        {"stock", Real, 0, false, "Stock", dosDecimales},
        {"stockminimo", Real, 0, false, "Stock mínimo", dosDecimales},
        {"observacion", Texto, 255, false, "Observación", ""},
        {"codigobarras", Texto, 30, false, "Código barras", ""},
        exigida({"nombre", Texto, 200, false, "Nombre", ""}, nombreObligatorio),
        {"caracteristicas", TextoLargo, 0, false, "Características", ""},
        {"porcentajebeneficio", Real, 0, false, "% beneficio", ""},
        {"porcentajeiva", Real, 0, false, "% IVA", unDecimal},
        clave,
        codigoDe(exigida({"codigotercero", Entero64, 0, false, "Cód. tercero", ""}),
                 EntidadSeleccion::Proveedor, "tercero"),
        codigoDe(exigida({"codigomarca", Entero64, 0, false, "Cód. marca", ""}),
                 EntidadSeleccion::Marca, "marca"),
        codigoDe(exigida({"codigofamilia", Entero64, 0, false, "Cód. familia", ""}),
                 EntidadSeleccion::Familia, "familia"),
        codigoDe(exigida({"codigomodelo", Entero64, 0, false, "Cód. modelo", ""}),
                 EntidadSeleccion::Modelo, "modelo"),
        {"avisostockminimo", Texto, 1, false, "Aviso stock mínimo", ""},
        {"porcentajedto", Real, 0, false, "% dto.", unDecimal},
        {"referencia", Texto, 50, false, "Referencia", ""},
        {"codigosubfamilia", Entero64, 0, false, "Cód. subfamilia", ""},
        {"codigogrupo", Entero64, 0, false, "Cód. grupo", ""},
        {"fechamodprecio", FechaHora, 0, false, "Fecha Mod. Precio", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// familia, marca and modelo share one layout: a required nombre with nombreObligatorio, an
// optional observacion, the key third, then the four audit columns.
constexpr Columna columnasFamilia[] = {
        conMensaje({"nombre", Texto, 100, true, "Nombre", ""}, nombreObligatorio),
        {"observacion", Texto, 255, false, "Observación", ""},
        clave,
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// Same layout as familia; the duplicate warning in todas names this table, so the arrays stay
// separate even with identical contents.
constexpr Columna columnasMarca[] = {
        conMensaje({"nombre", Texto, 100, true, "Nombre", ""}, nombreObligatorio),
        {"observacion", Texto, 255, false, "Observación", ""},
        clave,
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// Same layout as familia and marca, with its own duplicate warning in todas; its code is what
// material's codigomodelo looks up through the Modelo kind.
constexpr Columna columnasModelo[] = {
        conMensaje({"nombre", Texto, 100, true, "Nombre", ""}, nombreObligatorio),
        {"observacion", Texto, 255, false, "Observación", ""},
        clave,
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// codigodepartamento is a plain code here, with no lookup, unlike usuario's, which goes through
// the Departamento lookup. The three emails are separate 255-character columns, none required.
constexpr Columna columnasTecnico[] = {
        clave,
        conMensaje({"nombre", Texto, 100, true, "Nombre", ""}, nombreObligatorio),
        {"telefono", Texto, 20, false, "Teléfono", ""},
        {"importesueldo", Real, 0, false, "Importe sueldo", formatoMoneda},
        {"fechaalta", FechaHora, 0, false, "Fecha alta", ""},
        {"observacion", Texto, 255, false, "Observación", ""},
        {"preciohora", Real, 0, false, "Precio hora", formatoMoneda},
        {"email1", Texto, 255, false, "Email 1", ""},
        {"email2", Texto, 255, false, "Email 2", ""},
        {"email3", Texto, 255, false, "Email 3", ""},
        {"codigodepartamento", Entero64, 0, false, "Cód. departamento", ""},
        {"preciohoraextra", Real, 0, false, "Precio hora extra", formatoMoneda},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// nombre holds at most 75 characters, fewer than the 100 of the other masters; precio uses the
// currency format.
constexpr Columna columnasAccion[] = {
        clave,
        conMensaje({"nombre", Texto, 75, true, "Nombre", ""}, nombreObligatorio),
        {"fechaalta", FechaHora, 0, false, "Fecha alta", ""},
        {"precio", Real, 0, false, "Precio", formatoMoneda},
        {"descripcion", TextoLargo, 0, false, "Descripción", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// One of the two tables with 32-bit user columns; its duplicate message is empty, so a repeated
// nombre gets the generic warning.
constexpr Columna columnasTipoGasto[] = {
        clave,
        conMensaje({"nombre", Texto, 100, true, "Nombre", ""}, nombreObligatorio),
        {"importe", Real, 0, false, "Importe", formatoMoneda},
        codusuarioa32,
        codusuariom32,
        fechaa,
        fecham,
};

// Two table-required columns: nombre with nombreObligatorio and ubicacion with the generic text,
// "El campo 'Ubicación' debe tener un valor." The amounts have no display format, and
// codigotercero is a plain code without a lookup.
constexpr Columna columnasRecurso[] = {
        clave,
        conMensaje({"nombre", Texto, 150, true, "Nombre", ""}, nombreObligatorio),
        {"tipo", Texto, 40, false, "Tipo", ""},
        {"fechaalta", FechaHora, 0, false, "Fecha alta", ""},
        {"version", Texto, 40, false, "Versión", ""},
        {"observacion", TextoLargo, 0, false, "Observación", ""},
        {"fase", Texto, 20, false, "Fase", ""},
        {"url", Texto, 255, false, "URL", ""},
        {"desarrolladopor", Texto, 255, false, "Desarrollado por", ""},
        {"descripciontecnica", TextoLargo, 0, false, "Descripción técnica", ""},
        {"importecoste", Real, 0, false, "Importe coste", ""},
        {"tiempodesarrollo", Real, 0, false, "Tiempo desarrollo", ""},
        {"fechaplazoentrega", FechaHora, 0, false, "Fecha plazo entrega", ""},
        {"fechainicio", FechaHora, 0, false, "Fecha inicio", ""},
        {"fechafin", FechaHora, 0, false, "Fecha fin", ""},
        {"importeventa", Real, 0, false, "Importe venta", ""},
        {"ubicacion", Texto, 255, true, "Ubicación", ""},
        {"fechacompra", FechaHora, 0, false, "Fecha compra", ""},
        {"fechafingarantia", FechaHora, 0, false, "Fecha fin garantía", ""},
        {"numerofactura", Texto, 15, false, "Nº factura", ""},
        {"codigoinventario", Texto, 90, false, "Código inventario", ""},
        {"codigotercero", Entero64, 0, false, "Código tercero", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// Both code columns point at tercero but through different lookups: codigocliente through Cliente
// and codigoproveedor through Proveedor, so the lookup kind, not the table, picks which third
// parties are offered.
constexpr Columna columnasDominio[] = {
        clave,
        {"nombre", Texto, 45, false, "Nombre", ""},
        codigoDe({"codigocliente", Entero64, 0, false, "Cód. Cliente", ""},
                 EntidadSeleccion::Cliente, "tercero"),
        {"fechaalta", FechaHora, 0, false, "Fecha alta", ""},
        {"fechacobro", FechaHora, 0, false, "Fecha cobro", ""},
        {"importecoste", Real, 0, false, "Importe coste", formatoMoneda},
        {"importeventa", Real, 0, false, "Importe venta", formatoMoneda},
        {"observacion", Texto, 255, false, "Observación", ""},
        {"fisico", Texto, 1, false, "Físico", ""},
        {"ip", Texto, 25, false, "IP", ""},
        {"fechavencimiento", FechaHora, 0, false, "Fecha vencimiento", ""},
        codigoDe({"codigoproveedor", Entero64, 0, false, "Cód. proveedor", ""},
                 EntidadSeleccion::Proveedor, "tercero"),
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// Session log, parameters and the tables that are only counted or listed.

constexpr Columna columnasSesion[] = {
        claveSinEtiqueta,
        {"codigousuario", Entero64, 0, false, "", ""},
        {"fecha", Fecha, 0, false, "", ""},
        {"hora", Hora, 0, false, "", ""},
        {"estado", Texto, 10, false, "", ""},
};

// The only table here with no key column: buscarColumna for "codigo" on it returns nullptr, so
// code that assumes every table has codigo must check. Both columns are uncaptioned.
constexpr Columna columnasParametro[] = {
        {"nombre", Texto, 100, false, "", ""},
        {"valor", Texto, 255, false, "", ""},
};

// Only the key and nombre are listed. Its nombre is what usuario's codigodepartamento shows beside
// the code.
constexpr Columna columnasDepartamento[] = {
        claveSinEtiqueta,
        {"nombre", Texto, 100, false, "", ""},
};

// Listed only by key and customer code; neither has a caption, lookup or requirement.
constexpr Columna columnasPresupuesto[] = {
        claveSinEtiqueta,
        {"codigocliente", Entero64, 0, false, "", ""},
};

// Like presupuesto: an uncaptioned key and one third-party code, nothing required.
constexpr Columna columnasContrasena[] = {
        claveSinEtiqueta,
        {"codigotercero", Entero64, 0, false, "", ""},
};

// Business documents.

constexpr Columna columnasFactura[] = {
        {"numero", Texto, 15, false, "Número", ""},
        {"importetotal", Real, 0, false, "Importe total", formatoMoneda},
        {"baseimponible", Real, 0, false, "Base imponible", formatoMoneda},
        {"porcentajeiva", Real, 0, false, "% IVA", ""},
        {"importeiva", Real, 0, false, "Importe IVA", formatoMoneda},
        {"porcentajedescuento", Real, 0, false, "% dto.", unDecimal},
        {"importedescuento", Real, 0, false, "Importe dto.", formatoMoneda},
        {"fecha", FechaHora, 0, false, "Fecha", ""},
        {"cobrado", Texto, 1, false, "Cobrado", ""},
        {"observacion", Texto, 255, false, "Observación", ""},
        {"importecobrado", Real, 0, false, "Importe cobrado", formatoMoneda},
        clave,
        codigoDe({"codigocliente", Entero64, 0, true, "Cód. cliente", ""},
                 EntidadSeleccion::Cliente, "tercero"),
        {"contabiliza", Texto, 1, false, "Contabiliza", ""},
        {"imprimida", Texto, 1, false, "Imprimida", ""},
        {"enviada", Texto, 1, false, "Enviada", ""},
        {"fechaenvio", FechaHora, 0, false, "Fecha envío", ""},
        {"piefactura", TextoLargo, 0, false, "Pie factura", ""},
        {"fechavencimiento", FechaHora, 0, false, "Fecha vto.", ""},
        {"serie", Texto, 2, true, "Serie", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// codigomaterial is looked up through Articulo and shows material's nombre. The four one-character
// flags and concepto are uncaptioned; concepto is long text here, unlike the 150-character
// concepto of the supplier lines.
constexpr Columna columnasFacturaDetalle[] = {
        clave,
        {"codigofactura", Entero64, 0, false, "Cód. factura", ""},
        codigoDe({"codigomaterial", Entero64, 0, false, "Cód. material", ""},
                 EntidadSeleccion::Articulo, "material"),
        {"cantidad", Real, 0, false, "Cantidad", dosDecimales},
        {"importe", Real, 0, false, "Importe", formatoMoneda},
        {"precio", Real, 0, false, "Precio", formatoMoneda},
        {"porcentajedto", Real, 0, false, "% dto.", unDecimal},
        {"codigoparte", Entero64, 0, false, "Cód. Parte", ""},
        {"codigopartedetalle", Entero64, 0, false, "Cód. Parte detalle", ""},
        {"numeroparte", Entero64, 0, false, "Nº parte", ""},
        {"parte", Texto, 1, false, "", ""},
        {"presupuesto", Texto, 1, false, "", ""},
        {"material", Texto, 1, false, "", ""},
        {"mantenimiento", Texto, 1, false, "", ""},
        {"concepto", TextoLargo, 0, false, "", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// The customer code is looked up and program-required, and its warning is the same text
// mensajeSeleccionInexistente returns for Cliente, so an empty code and an unknown code read alike
// to the user.
constexpr Columna columnasCobro[] = {
        {"fecha", FechaHora, 0, false, "Fecha", ""},
        {"importe", Real, 0, false, "Importe", formatoMoneda},
        {"descripcion", Texto, 255, false, "Descripción", ""},
        clave,
        // A collection is always some customer's.
        exigida(codigoDe({"codigocliente", Entero64, 0, false, "Cód. cliente", ""},
                         EntidadSeleccion::Cliente, "tercero"),
                "El cliente seleccionado no existe."),
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// The supplier code is required by the table itself (requerido true, soloPrograma false). Unlike
// factura, serie is optional here, cobrado is captioned "Pagada", and the duplicate message is
// empty.
constexpr Columna columnasFacturaProveedor[] = {
        clave,
        {"numero", Texto, 20, false, "Nº", ""},
        {"importetotal", Real, 0, false, "Importe total", formatoMoneda},
        {"baseimponible", Real, 0, false, "Base imponible", formatoMoneda},
        {"porcentajeiva", Real, 0, false, "% IVA", ""},
        {"importeiva", Real, 0, false, "Importe IVA", formatoMoneda},
        {"porcentajedescuento", Real, 0, false, "% dto.", ""},
        {"importedescuento", Real, 0, false, "Importe dto.", formatoMoneda},
        codigoDe({"codigoproveedor", Entero64, 0, true, "Cód. proveedor", ""},
                 EntidadSeleccion::Proveedor, "tercero"),
        {"fecha", FechaHora, 0, false, "Fecha", ""},
        {"cobrado", Texto, 1, false, "Pagada", ""},
        {"observacion", Texto, 255, false, "Observación", ""},
        {"importepagado", Real, 0, false, "Importe pagado", formatoMoneda},
        {"fechavencimiento", FechaHora, 0, false, "Fecha vto", ""},
        {"contabiliza", Texto, 1, false, "Contabiliza", ""},
        {"importecobrado", Real, 0, false, "Importe pagado", formatoMoneda},
        {"imprimida", Texto, 1, false, "Imprimida", ""},
        {"enviada", Texto, 1, false, "Enviada", ""},
        {"fechaenvio", FechaHora, 0, false, "Fecha envío", ""},
        {"piefactura", TextoLargo, 0, false, "Pie factura", ""},
        {"serie", Texto, 2, false, "Serie", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// Same line layout as the customer invoice lines but shorter: concepto is a 150-character text,
// and the quantity and discount have no display format.
constexpr Columna columnasFacturaProveedorDetalle[] = {
        clave,
        {"codigofactura", Entero64, 0, false, "Cód. factura", ""},
        codigoDe({"codigomaterial", Entero64, 0, false, "Cód. material", ""},
                 EntidadSeleccion::Articulo, "material"),
        {"concepto", Texto, 150, false, "Concepto", ""},
        {"cantidad", Real, 0, false, "Cantidad", ""},
        {"importe", Real, 0, false, "Importe", formatoMoneda},
        {"precio", Real, 0, false, "Precio", formatoMoneda},
        {"porcentajedto", Real, 0, false, "% dto.", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// fecha is date-only, unlike the FechaHora of most dated tables; codigoproveedor has no caption
// yet still uses the Proveedor lookup, and the payment method is stored as text rather than as a
// formapago code.
constexpr Columna columnasPago[] = {
        {"importe", Real, 0, false, "Importe", formatoMoneda},
        {"descripcion", Texto, 255, false, "Descripción", ""},
        clave,
        codigoDe({"codigoproveedor", Entero64, 0, false, "", ""}, EntidadSeleccion::Proveedor,
                 "tercero"),
        {"fecha", Fecha, 0, false, "Fecha", ""},
        {"formapago", Texto, 100, false, "", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// The supplier code is required by the table and looked up through Proveedor; facturado is a
// one-character flag.
constexpr Columna columnasAlbaranProveedor[] = {
        clave,
        {"numero", Texto, 15, false, "Número", ""},
        codigoDe({"codigoproveedor", Entero64, 0, true, "Código proveedor", ""},
                 EntidadSeleccion::Proveedor, "tercero"),
        {"fecha", FechaHora, 0, false, "Fecha", ""},
        {"facturado", Texto, 1, false, "Facturado", ""},
        {"observacion", Texto, 255, false, "Observación", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// facturado and codigofactura link each delivery line to the supplier invoice that took it;
// neither is required, so uninvoiced lines leave both empty.
constexpr Columna columnasAlbaranProveedorDetalle[] = {
        clave,
        {"codigoalbaran", Entero64, 0, false, "Código albarán", ""},
        codigoDe({"codigomaterial", Entero64, 0, false, "Código material", ""},
                 EntidadSeleccion::Articulo, "material"),
        {"concepto", Texto, 150, false, "Concepto", ""},
        {"cantidad", Real, 0, false, "Cantidad", ""},
        {"importe", Real, 0, false, "Importe", formatoMoneda},
        {"precio", Real, 0, false, "Precio", formatoMoneda},
        {"porcentajedto", Real, 0, false, "% dto.", ""},
        {"facturado", Texto, 1, false, "Facturado", ""},
        {"codigofactura", Entero64, 0, false, "Código factura", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// The amount column importe is captioned "Importe coste" and importe2 "Importe Otro"; fecha is
// date-only and sits near the end, after the key, following the script order.
constexpr Columna columnasGasto[] = {
        {"importe", Real, 0, false, "Importe coste", formatoMoneda},
        {"observacion", Texto, 255, false, "Observación", ""},
        {"pagado", Texto, 1, false, "Pagado", ""},
        {"fechapago", FechaHora, 0, false, "Fecha pago", ""},
        clave,
        codigoDe({"codigoproveedor", Entero64, 0, false, "Cód. Proveedor", ""},
                 EntidadSeleccion::Proveedor, "tercero"),
        {"importe2", Real, 0, false, "Importe Otro", formatoMoneda},
        {"numfactura", Texto, 40, false, "Nº Factura", ""},
        {"contabiliza", Texto, 1, false, "Contabiliza", ""},
        {"tipo", Texto, 40, false, "Tipo", ""},
        {"numalbaran", Texto, 40, false, "Nº albarán", ""},
        {"asesor", Texto, 1, false, "Asesor", ""},
        {"fechavencimiento", FechaHora, 0, false, "Fecha vto.", ""},
        {"numexpediente", Texto, 15, false, "Nº expediente", ""},
        {"fecha", Fecha, 0, false, "Fecha", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// Four columns are table-required with the generic warning, e.g. an empty saldo gives "El campo
// 'Saldo' debe tener un valor."; the technician code is optional and looked up through Tecnico.
constexpr Columna columnasCaja[] = {
        clave,
        {"fecha", FechaHora, 0, true, "Fecha", ""},
        {"saldo", Real, 0, true, "Saldo", formatoMoneda},
        {"concepto", Texto, 200, true, "Concepto", ""},
        codigoDe({"codigotecnico", Entero64, 0, false, "Código técnico", ""},
                 EntidadSeleccion::Tecnico, "tecnico"),
        {"importe", Real, 0, true, "Importe", formatoMoneda},
        {"tipo", Texto, 10, false, "Tipo", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// The audit columns come in the order fechaa, fecham, codusuarioa, codusuariom, unlike other
// tables, because the array follows the script. Both codigotercero and tipo are table-required.
constexpr Columna columnasChequePagare[] = {
        clave,
        {"fechavencimiento", FechaHora, 0, false, "Fecha vencimiento", ""},
        // Looked up among customers; a supplier's code typed by hand is accepted as well.
        codigoDe({"codigotercero", Entero64, 0, true, "Código tercero", ""},
                 EntidadSeleccion::Cliente, "tercero"),
        {"importe", Real, 0, false, "Importe", formatoMoneda},
        {"banco", Texto, 100, false, "Banco", ""},
        {"tipo", Texto, 10, true, "Tipo", ""},
        {"iban", Texto, 30, false, "IBAN", ""},
        {"ccc", Texto, 20, false, "CCC", ""},
        {"serie", Texto, 2, false, "Serie", ""},
        {"numero", Texto, 15, false, "Número", ""},
        {"numero2", Texto, 15, false, "Número 2", ""},
        {"fechaalta", FechaHora, 0, false, "Fecha alta", ""},
        {"observacion", Texto, 255, false, "Observacion", ""},
        fechaa,
        fecham,
        codusuarioa,
        codusuariom,
};

// Six technician columns, each looked up through Tecnico and shown with tecnico's nombre. numero
// is a 64-bit number, and the duplicate warning in todas is raised on it; entry and exit times are
// Hora columns.
constexpr Columna columnasParteTrabajo[] = {
        {"fecha", FechaHora, 0, false, "Fecha", ""},
        {"totalhoras", Real, 0, false, "Total horas", unDecimal},
        {"peticionescliente", TextoLargo, 0, false, "Peticiones cliente", ""},
        {"observacion", Texto, 255, false, "Observación", ""},
        {"facturado", Texto, 1, false, "Facturado", ""},
        clave,
        codigoDe({"codigocliente", Entero64, 0, false, "Cód. cliente", ""},
                 EntidadSeleccion::Cliente, "tercero"),
        codigoDe({"tecnico1", Entero64, 0, false, "Técnico 1", ""}, EntidadSeleccion::Tecnico,
                 "tecnico"),
        codigoDe({"tecnico2", Entero64, 0, false, "Técnico 2", ""}, EntidadSeleccion::Tecnico,
                 "tecnico"),
        codigoDe({"tecnico3", Entero64, 0, false, "Técnico 3", ""}, EntidadSeleccion::Tecnico,
                 "tecnico"),
        codigoDe({"tecnico4", Entero64, 0, false, "Técnico 4", ""}, EntidadSeleccion::Tecnico,
                 "tecnico"),
        codigoDe({"tecnico5", Entero64, 0, false, "Técnico 5", ""}, EntidadSeleccion::Tecnico,
                 "tecnico"),
        codigoDe({"tecnico6", Entero64, 0, false, "Técnico 6", ""}, EntidadSeleccion::Tecnico,
                 "tecnico"),
        {"numero", Entero64, 0, false, "Nº", ""},
        {"descontado", Texto, 1, false, "Descontado", ""},
        {"horaentrada", Hora, 0, false, "Hora entrada", ""},
        {"horasalida", Hora, 0, false, "Hora salida", ""},
        {"desplazamiento", Texto, 1, false, "Desplazamiento", ""},
        {"horasextra", Real, 0, false, "Horas extra", ""},
        {"ubicacion", Texto, 100, false, "Ubicación", ""},
        {"codigofactura", Entero64, 0, false, "Cód. factura", ""},
        {"numfactura", Texto, 15, false, "Nº factura", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// codigoequipo is a 30-character text, not a numeric code, so it has no lookup; nothing here is
// required.
constexpr Columna columnasParteTrabajoDetalle[] = {
        clave,
        {"codigopartetrabajo", Entero64, 0, false, "Cód. parte trabajo", ""},
        {"descripcion", Texto, 255, false, "Descripción", ""},
        {"horas", Real, 0, false, "Horas", unDecimal},
        {"codigotarea", Entero64, 0, false, "Cód. tarea", ""},
        {"codigoequipo", Texto, 30, false, "Cód. Equipo", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// Both the work order and the material codes are table-required; only the material code has a
// lookup, through Articulo.
constexpr Columna columnasParteTrabajoMaterial[] = {
        clave,
        {"codigopartetrabajo", Entero64, 0, true, "Cód. parte trabajo", ""},
        codigoDe({"codigomaterial", Entero64, 0, true, "Cód. material", ""},
                 EntidadSeleccion::Articulo, "material"),
        {"numalbaran", Texto, 10, false, "Nº albarán", ""},
        {"observacion", Texto, 255, false, "Observación", ""},
        {"codigoproveedor", Entero64, 0, false, "Cód. Proveedor", ""},
        {"unidades", Real, 0, false, "Unidades", ""},
        {"precio", Real, 0, false, "Precio", formatoMoneda},
        {"importe", Real, 0, false, "Importe", formatoMoneda},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// codigocliente uses the Tercero lookup, so any third party may be chosen;
// mensajeSeleccionInexistente still gives the customer warning for Tercero. completado is an
// integer percentage without a format, and aceptada is uncaptioned.
constexpr Columna columnasIncidencia[] = {
        clave,
        {"fecha", FechaHora, 0, false, "Fecha", ""},
        // Any third party may report an incident, not only customers.
        codigoDe({"codigocliente", Entero64, 0, false, "Cód. cliente", ""},
                 EntidadSeleccion::Tercero, "tercero"),
        {"importecoste", Real, 0, false, "Importe coste", ""},
        {"importecliente", Real, 0, false, "Importe cliente", ""},
        {"asunto", Texto, 255, false, "Asunto", ""},
        {"incidencia", TextoLargo, 0, false, "Incidencia", ""},
        {"incidenciaresolucion", TextoLargo, 0, false, "Incidencia resolución", ""},
        {"fecharesolucion", FechaHora, 0, false, "Fecha resolución", ""},
        {"estado", Texto, 40, false, "Estado", ""},
        {"tipo", Texto, 30, false, "Tipo", ""},
        codigoDe({"codigotecnico", Entero64, 0, false, "Cód. técnico", ""},
                 EntidadSeleccion::Tecnico, "tecnico"),
        {"prioridad", Texto, 10, false, "Prioridad", ""},
        {"contacto", Texto, 100, false, "Contacto", ""},
        {"completado", Entero64, 0, false, "% Completado", ""},
        {"fechavencimiento", FechaHora, 0, false, "Fecha vto.", ""},
        codigoDe({"codigorecurso", Entero64, 0, false, "Cód. Recurso", ""},
                 EntidadSeleccion::Recurso, "recurso"),
        codigoDe({"codigocontacto", Entero64, 0, false, "Cód. contacto", ""},
                 EntidadSeleccion::Contacto, "contacto"),
        {"aceptada", Texto, 1, false, "", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// Entry and exit each keep their own technician code, both looked up through Tecnico; the incident
// and work order codes are plain numbers.
constexpr Columna columnasEntradaSalida[] = {
        clave,
        codigoDe({"codigoterceroentrada", Entero64, 0, false, "Cód. tercero entrada", ""},
                 EntidadSeleccion::Cliente, "tercero"),
        {"incidencia", TextoLargo, 0, false, "Incidencia", ""},
        {"fechaentrada", FechaHora, 0, false, "Fecha entrada", ""},
        {"fechasalida", FechaHora, 0, false, "Fecha salida", ""},
        codigoDe({"codigotecnicoentrada", Entero64, 0, false, "Cód. técnico entrada", ""},
                 EntidadSeleccion::Tecnico, "tecnico"),
        codigoDe({"codigotecnicosalida", Entero64, 0, false, "Cód. técnico salida", ""},
                 EntidadSeleccion::Tecnico, "tecnico"),
        {"codigoincidencia", Entero64, 0, false, "Cód. incidencia", ""},
        {"codigoparte", Entero64, 0, false, "Cód. parte", ""},
        {"resolucion", TextoLargo, 0, false, "Resolución", ""},
        codigoDe({"codigorecurso", Entero64, 0, false, "Cód. recurso", ""},
                 EntidadSeleccion::Recurso, "recurso"),
        {"tarea", TextoLargo, 0, false, "Tarea", ""},
        {"equipo", Texto, 150, false, "Equipo", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// nombre is table-required with the generic warning, "El campo 'Nombre' debe tener un valor.", not
// nombreObligatorio. Numbered phones and emails appear out of sequence because the array keeps the
// script's order.
constexpr Columna columnasContacto[] = {
        clave,
        {"nombre", Texto, 100, true, "Nombre", ""},
        {"telefonoparticular1", Texto, 20, false, "Tlfno. part. 1", ""},
        {"telefonoparticular2", Texto, 20, false, "Tlfno. part. 2", ""},
        {"telefonoparticular3", Texto, 20, false, "Tlfno. part. 3", ""},
        {"telefonoparticular4", Texto, 20, false, "Tlfno. part. 4", ""},
        {"movilempresa1", Texto, 20, false, "Móvil emp. 1", ""},
        {"movilempresa2", Texto, 20, false, "Móvil emp. 2", ""},
        {"movilempresa3", Texto, 20, false, "Móvil emp. 3", ""},
        {"movilempresa4", Texto, 20, false, "Móvil emp. 4", ""},
        {"emailparticular1", Texto, 150, false, "Email part. 1", ""},
        {"emailempresa1", Texto, 150, false, "Email emp. 1", ""},
        {"emailparticular2", Texto, 150, false, "Email part. 2", ""},
        {"emailparticular3", Texto, 150, false, "Email part. 3", ""},
        {"emailparticular4", Texto, 150, false, "Email part. 4", ""},
        {"direccionparticular", Texto, 250, false, "Dirección particular", ""},
        {"direccionempresa", Texto, 250, false, "Dirección empresa", ""},
        {"horariotrabajo", Texto, 150, false, "Horario trabajo", ""},
        {"empresa", Texto, 100, false, "Empresa", ""},
        {"webparticular", Texto, 250, false, "Web particular", ""},
        {"webempresa", Texto, 250, false, "Web empresa", ""},
        {"fechaalta", FechaHora, 0, false, "Fecha alta", ""},
        {"ubicacion", Texto, 40, false, "Ubicación", ""},
        {"extension1", Texto, 20, false, "Extensión 1", ""},
        {"extension2", Texto, 20, false, "Extensión 2", ""},
        {"telefonoempresa1", Texto, 20, false, "Tlfno. emp. 1", ""},
        {"telefonoempresa2", Texto, 20, false, "Tlfno. emp. 2", ""},
        {"telefonoempresa3", Texto, 20, false, "Tlfno. emp. 3", ""},
        {"telefonoempresa4", Texto, 20, false, "Tlfno. emp. 4", ""},
        {"movilparticular1", Texto, 20, false, "Móvil part. 1", ""},
        {"movilparticular2", Texto, 20, false, "Móvil part. 2", ""},
        {"movilparticular3", Texto, 20, false, "Móvil part. 3", ""},
        {"movilparticular4", Texto, 20, false, "Móvil part. 4", ""},
        {"fax1", Texto, 20, false, "FAX 1", ""},
        {"fax2", Texto, 20, false, "FAX 2", ""},
        {"emailempresa2", Texto, 150, false, "Email emp. 2", ""},
        {"emailempresa3", Texto, 150, false, "Email emp. 3", ""},
        {"emailempresa4", Texto, 150, false, "Email emp. 4", ""},
        {"codigotercero", Entero64, 0, false, "Cód. Tercero", ""},
        {"observacion", TextoLargo, 0, false, "Observación", ""},
        {"tipo", Texto, 20, false, "Tipo", ""},
        {"cargo", Texto, 100, false, "Cargo", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// nombre is long text captioned "Contenido" and required with the generic warning, "El campo
// 'Contenido' debe tener un valor."; asunto is required with its own warning.
constexpr Columna columnasNota[] = {
        clave,
        {"nombre", TextoLargo, 0, true, "Contenido", ""},
        {"fechaalta", FechaHora, 0, false, "Fecha alta", ""},
        conMensaje({"asunto", Texto, 255, true, "Asunto", ""},
                   "El campo Asunto debe tener un valor."),
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// nombre is table-required but has an empty caption, so it does not appear in lists and edit
// views; the customer code is looked up through Cliente.
constexpr Columna columnasProyecto[] = {
        clave,
        codigoDe({"codigocliente", Entero64, 0, false, "Cód. cliente", ""},
                 EntidadSeleccion::Cliente, "tercero"),
        {"fecha", FechaHora, 0, false, "Fecha", ""},
        {"observacion", TextoLargo, 0, false, "Observación", ""},
        {"nombre", Texto, 150, true, "", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// color is a 64-bit number; the task's technician is looked up through Tecnico, and codigoproyecto
// links each line to its project without a lookup.
constexpr Columna columnasProyectoDetalle[] = {
        clave,
        {"fechaalta", FechaHora, 0, false, "Fecha alta", ""},
        {"tarea", TextoLargo, 0, false, "Tarea", ""},
        {"realizada", Texto, 1, false, "Realizada", ""},
        codigoDe({"codigotecnico", Entero64, 0, false, "Cód. técnico", ""},
                 EntidadSeleccion::Tecnico, "tecnico"),
        {"color", Entero64, 0, false, "Color", ""},
        {"fecharesolucion", FechaHora, 0, false, "Fecha resolución", ""},
        {"accesocomercial", Texto, 1, false, "Acceso comercial", ""},
        {"observacion", TextoLargo, 0, false, "Observación", ""},
        {"codigoproyecto", Entero64, 0, false, "Cód. proyecto", ""},
        codusuarioa,
        codusuariom,
        fechaa,
        fecham,
};

// Invoice records for the tax agency: written once by the program, never changed.
constexpr Columna columnasRegistroFacturacion[] = {
        clave,
        {"tipo", Texto, 10, true, "Tipo", ""},
        {"codigofactura", Entero64, 0, false, "Cód. factura", ""},
        {"nifemisor", Texto, 9, true, "NIF emisor", ""},
        {"numserie", Texto, 60, true, "Nº factura", ""},
        {"fechaexpedicion", Fecha, 0, true, "Fecha expedición", ""},
        {"tipofactura", Texto, 2, false, "Tipo factura", ""},
        {"subsanacion", Texto, 1, false, "Subsanación", ""},
        {"tipoimpositivo", Real, 0, false, "% IVA", ""},
        {"baseimponible", Real, 0, false, "Base imponible", formatoMoneda},
        {"cuotarepercutida", Real, 0, false, "Cuota repercutida", formatoMoneda},
        {"cuotatotal", Real, 0, false, "Cuota total", formatoMoneda},
        {"importetotal", Real, 0, false, "Importe total", formatoMoneda},
        {"huellaanterior", Texto, 64, false, "Huella anterior", ""},
        {"momento", Texto, 25, true, "Momento", ""},
        {"huella", Texto, 64, true, "Huella", ""},
        {"xml", TextoLargo, 0, true, "XML", ""},
        {"estado", Texto, 25, true, "Estado", ""},
        {"codigorespuesta", Texto, 10, false, "Cód. respuesta", ""},
        {"descripcionrespuesta", TextoLargo, 0, false, "Respuesta", ""},
        {"csv", Texto, 64, false, "CSV", ""},
        {"fechaenvio", FechaHora, 0, false, "Fecha envío", ""},
        codusuarioa,
        fechaa,
};

// The last record of each issuer's chain.
constexpr Columna columnasCadenaFacturacion[] = {
        {"nifemisor", Texto, 9, true, "NIF emisor", ""},
        {"codigoregistro", Entero64, 0, false, "Cód. registro", ""},
        {"numserie", Texto, 60, false, "Nº factura", ""},
        {"fechaexpedicion", Fecha, 0, false, "Fecha expedición", ""},
        {"huella", Texto, 64, false, "Huella", ""},
        {"momento", Texto, 25, false, "Momento", ""},
        {"huellaevento", Texto, 64, false, "Huella evento", ""},
        {"momentoevento", Texto, 25, false, "Momento evento", ""},
        {"proximoenvio", FechaHora, 0, false, "Próximo envío", ""},
};

// The event log kept when the records are not sent, chained like them.
constexpr Columna columnasEventoFacturacion[] = {
        {"codigo", Entero64, 0, true, "Código", ""},
        {"nifemisor", Texto, 9, true, "NIF emisor", ""},
        {"tipoevento", Texto, 2, true, "Tipo", ""},
        {"descripcion", Texto, 255, false, "Descripción", ""},
        {"nifproductor", Texto, 9, false, "NIF productor", ""},
        {"idsistema", Texto, 2, false, "Id. sistema", ""},
        {"version", Texto, 50, false, "Versión", ""},
        {"numeroinstalacion", Texto, 100, false, "Nº instalación", ""},
        {"huellaanterior", Texto, 64, false, "Huella anterior", ""},
        {"momento", Texto, 25, true, "Momento", ""},
        {"huella", Texto, 64, true, "Huella", ""},
        {"codusuario", Entero64, 0, false, "Usuario", ""},
        {"fechaa", FechaHora, 0, false, "Fecha alta", ""},
};

// Every table, in the order of the script. Only the tables with a unique key carry a
// message of their own.
constexpr Tabla todas[] = {
        {"usuario", columnasUsuario, "Ya existe un usuario con este nick."},
        {"contador", columnasContador, "Ya existe un contador con esta tabla y serie."},
        {"serie", columnasSerie, "Ya existe una serie con este nombre y tabla."},
        {"ejercicio", columnasEjercicio, ""},
        {"consultasql", columnasConsultaSql, ""},
        {"documento", columnasDocumento, ""},
        {"tercero", columnasTercero, "Ya existe un tercero con este nombre, cif y tipo."},
        {"formapago", columnasFormaPago, ""},
        {"material", columnasMaterial,
         "Ya existe un artículo con este nombre, proveedor, marca y modelo."},
        {"familia", columnasFamilia, "Ya existe una familia con este nombre."},
        {"marca", columnasMarca, "Ya existe una marca con este nombre."},
        {"modelo", columnasModelo, "Ya existe un modelo con este nombre."},
        {"tecnico", columnasTecnico, ""},
        {"accion", columnasAccion, "Ya existe una acción con este nombre."},
        {"tipogasto", columnasTipoGasto, ""},
        {"recurso", columnasRecurso, ""},
        {"dominio", columnasDominio, ""},
        {"sesion", columnasSesion, ""},
        {"parametro", columnasParametro, ""},
        {"departamento", columnasDepartamento, ""},
        {"presupuesto", columnasPresupuesto, ""},
        {"contrasena", columnasContrasena, ""},
        {"factura", columnasFactura, "Ya existe una factura con este número."},
        {"facturadetalle", columnasFacturaDetalle, ""},
        {"cobro", columnasCobro, ""},
        {"facturaproveedor", columnasFacturaProveedor, ""},
        {"facturaproveedordetalle", columnasFacturaProveedorDetalle, ""},
        {"pago", columnasPago, ""},
        {"albaranproveedor", columnasAlbaranProveedor, ""},
        {"albaranproveedordetalle", columnasAlbaranProveedorDetalle, ""},
        {"gasto", columnasGasto, ""},
        {"caja", columnasCaja, ""},
        {"chequepagare", columnasChequePagare, ""},
        {"partetrabajo", columnasParteTrabajo, "Ya existe un parte/albarán con este número."},
        {"partetrabajodetalle", columnasParteTrabajoDetalle, ""},
        {"partetrabajomaterial", columnasParteTrabajoMaterial, ""},
        {"incidencia", columnasIncidencia, ""},
        {"entradasalida", columnasEntradaSalida, ""},
        {"contacto", columnasContacto, ""},
        {"nota", columnasNota, ""},
        {"proyecto", columnasProyecto, ""},
        {"proyectodetalle", columnasProyectoDetalle, ""},
        {"registrofacturacion", columnasRegistroFacturacion,
         "Ya existe un registro de facturación con esta huella."},
        {"cadenafacturacion", columnasCadenaFacturacion, ""},
        {"eventofacturacion", columnasEventoFacturacion,
         "Ya existe un evento de facturación con esta huella."},
};

} // namespace

// The span views todas, an array with static storage, so it stays valid for the whole run and its
// order is the script's order, which tst_descriptores checks.
std::span<const Tabla> tablas()
{
    // The array converts to the span with its size deduced, just as each Tabla's columnas span is
    // built from its column array in todas; adding a table means adding its array and one entry
    // there.
    return todas;
}

} // namespace esquema

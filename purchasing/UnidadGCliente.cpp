/*
 * Checks whether a third party may be deleted, and builds the third-party edit view over
 * md().tCliente. dependenciasTercero runs one count query per entry of the dependency table and
 * collects a warning line for each table that still names the code. mensajeTerceroEnUso joins
 * those lines into the refusal text, and comprobarBorradoTercero chains the two and shows either
 * the database error or the warning. The view is built from a static field definition and adds a
 * "Nuevo contacto" button. Each shown record enables or disables that button. A click copies the
 * fields into the record and opens the contact view with values taken from it.
 */
#include "UnidadGCliente.h"

#include "Configuracion.h"
#include "Mensajes.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "TablaResultado.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"
#include "VentanaOcupada.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// A table whose rows name a third party, the column that does, and the warning's line.
struct Dependencia
{
    // tabla and columna are pasted into the SQL text as they stand, so they must be bare
    // identifiers; only the code itself is bound as a parameter.
    QStringView tabla;
    QStringView columna;
    // Appended to the warning unchanged, the leading " · " included.
    QStringView linea;
};

// The order of this table is the order of the warning's lines, and each entry costs one query per
// check. Column names are used verbatim, which is why their case differs from table to table.
constexpr Dependencia dependencias[] = {
        {u"factura", u"CodigoCliente", u" · Facturas a clientes"},
        {u"cobro", u"CodigoCliente", u" · Cobros"},
        {u"material", u"CodigoTercero", u" · Material"},
        {u"chequepagare", u"CodigoTercero", u" · Cheques/Pagarés"},
        {u"contrasena", u"CodigoTercero", u" · Datos Seguros"},
        {u"dominio", u"codigocliente", u" · Dominios"},
        {u"incidencia", u"codigocliente", u" · Incidencias"},
        {u"partetrabajo", u"codigocliente", u" · Partes de trabajo/Albaranes"},
        {u"presupuesto", u"codigocliente", u" · Presupuestos"},
        {u"usuario", u"codigocliente", u" · Usuarios"},
        {u"albaranproveedor", u"codigoproveedor", u" · Albaranes de proveedores"},
        {u"facturaproveedor", u"codigoproveedor", u" · Facturas de proveedores"},
        {u"gasto", u"codigoproveedor", u" · Gastos"},
        {u"pago", u"codigoproveedor", u" · Pagos"},
        {u"partetrabajomaterial", u"codigoproveedor", u" · Partes de trabajo - Material"},
};

// Class name used both by the enable check in registroMostrado and by the click guard, so the two
// always agree.
const QString vistaContacto = u"TformGContacto"_s;

} // namespace

ResultadoBD<QStringList> dependenciasTercero(qint64 codigo)
{
    ResultadoBD<QStringList> r;
    Conexion &bd = md().bd;
    // One parameter set serves every query, since each one binds the same :pCodigo.
    const Parametros parametro {{u"pCodigo"_s, codigo}};
    for (const Dependencia &d : dependencias) {
        const QString columna = d.columna.toString();
        // Example: for {"cobro", "CodigoCliente"} this builds "SELECT count(CodigoCliente) NumeroT
        // FROM cobro WHERE CodigoCliente = :pCodigo".
        const QString sql = u"SELECT count("_s + columna + u") NumeroT FROM "_s + d.tabla.toString()
                + u" WHERE "_s + columna + u" = :pCodigo"_s;
        TablaResultado cuenta;
        // The first failing query ends the loop; tables after it are not counted.
        if (!bd.consultar(sql, parametro, cuenta)) {
            r.error = bd.ultimoError();
            // Lines gathered before the failure are dropped, so the caller gets the error with an
            // empty list and never a partial one.
            r.valor.clear();
            return r;
        }
        // Reads NumeroT from row 0 of the count; a table adds one line however many of its rows
        // match.
        if (cuenta.entero(0, u"NumeroT") > 0)
            r.valor.append(d.linea.toString());
    }
    return r;
}

QString mensajeTerceroEnUso(const QString &nombre, const QStringList &lineas)
{
    // Lines are separated by "\r" and the blocks by "\r\r". With {" · Cobros", " · Pagos"} the
    // middle reads "existe en:\r\r · Cobros\r · Pagos\r\rDeberá...".
    return u"El Tercero ["_s + nombre + u"] no se puede "_s + u"eliminar ya que existe en:"_s
            + u"\r\r"_s + lineas.join(u'\r') + u"\r\r"_s + u"Deberá eliminar previamente los "_s
            + u"registros asociados a este cliente en las ventanas anteriores."_s;
}

bool comprobarBorradoTercero(qint64 codigo, const QString &nombre)
{
    const ResultadoBD<QStringList> lineas = dependenciasTercero(codigo);
    // A failed count is handled first: its error text is shown and deletion is refused, before any
    // check of the lines.
    if (!lineas) {
        mensajes().error(lineas.error.texto);
        return false;
    }
    // Any single line, meaning any table with a matching row, is enough to refuse.
    if (!lineas.valor.isEmpty()) {
        mensajes().aviso(mensajeTerceroEnUso(nombre, lineas.valor));
        return false;
    }
    return true;
}

namespace {

// Built once, on the first call, as a function-local static; every client view then shares this
// one definition.
const TformGSimple::Definicion &definicion()
{
    using E = TformGBase::Editor;
    static const TformGSimple::Definicion d {
            .titulos = {"Añadir Cliente...", "Modificación de Cliente...",
                        "Visualización de Cliente..."},
            .campos = {
                    {.columna = "nombre",
                     .etiqueta = "Nombre factura",
                     .pestana = "General",
                     .abarca = true},
                    {.columna = "cif", .etiqueta = "DNI/CIF", .pestana = "General"},
                    {.columna = "codigo", .pestana = "General", .derecha = true},
                    {.columna = "tipo",
                     .etiqueta = "Tipo",
                     .editor = E::ListaFija,
                     .valores = {QStringLiteral("Cliente"), QStringLiteral("Proveedor"),
                                 QStringLiteral("Otro")},
                     .pestana = "General"},
                    {.columna = "fechaalta",
                     .etiqueta = "Fecha alta",
                     .editor = E::Fecha,
                     .pestana = "General",
                     .derecha = true},
                    {.columna = "preciohora", .etiqueta = "Precio hora", .pestana = "General"},
                    {.columna = "preciodesplazamiento",
                     .etiqueta = "Precio km",
                     .pestana = "General",
                     .derecha = true},
                    {.columna = "porcentajedto",
                     .etiqueta = "% descuento",
                     .pestana = "General",
                     .formato = "0.0"},
                    {.columna = "riesgomaximo",
                     .etiqueta = "Riesgo máximo",
                     .pestana = "General",
                     .derecha = true},
                    {.columna = "deudaalcanzada",
                     .etiqueta = "Deuda alcanzada",
                     .pestana = "General"},
                    {.columna = "ccc", .etiqueta = "C.C.C.", .pestana = "General", .derecha = true},
                    {.columna = "nombre2",
                     .etiqueta = "Nombre consulta",
                     .pestana = "General",
                     .abarca = true},
                    {.columna = "codigoformapago",
                     .etiqueta = "Forma de pago",
                     .pestana = "General",
                     .abarca = true,
                     .sufijo = "FormaPago"},
                    {.columna = "telefono", .etiqueta = "Teléfono", .pestana = "Contacto"},
                    {.columna = "fax", .etiqueta = "Fax", .pestana = "Contacto"},
                    {.columna = "web", .etiqueta = "Web", .pestana = "Contacto"},
                    {.columna = "email", .etiqueta = "E-Mail", .pestana = "Contacto"},
                    {.columna = "personacontacto",
                     .etiqueta = "Persona Contacto",
                     .pestana = "Contacto"},
                    {.columna = "direccion",
                     .etiqueta = "Calle",
                     .grupo = "Dirección  postal ",
                     .pestana = "Contacto"},
                    {.columna = "poblacion",
                     .etiqueta = "Población",
                     .grupo = "Dirección  postal ",
                     .pestana = "Contacto"},
                    {.columna = "provincia",
                     .etiqueta = "Provincia",
                     .grupo = "Dirección  postal ",
                     .pestana = "Contacto"},
                    {.columna = "pais",
                     .etiqueta = "País",
                     .grupo = "Dirección  postal ",
                     .pestana = "Contacto"},
                    {.columna = "cp",
                     .etiqueta = "C.P.",
                     .grupo = "Dirección  postal ",
                     .pestana = "Contacto"},
                    {.columna = "piefactura",
                     .etiqueta = "Pie de factura",
                     .editor = E::Multilinea,
                     .pestana = "Pie de factura",
                     .encima = "Texto que aparecerá en el pie de las facturas de este cliente",
                     .lineas = 6,
                     .expandir = true},
                    {.columna = "observacion",
                     .etiqueta = "Observación",
                     .editor = E::Multilinea,
                     .pestana = "Observación",
                     .lineas = 6,
                     .expandir = true},
            },
            .valoresIniciales =
                    [](Registro &r) {
                        // The registration date is today at midnight, without the current time of
                        // day.
                        r.asignar(u"fechaalta", QDateTime(QDate::currentDate(), QTime(0, 0)));
                        // The default type comes from the configuration when the record is
                        // initialised.
                        r.asignar(u"tipo", datosConfiguracion().tipoTercero);
                    },
    };
    // Returns a reference to the static, so it stays valid for the life of the program.
    return d;
}

} // namespace

// The view edits md().tCliente with the definition above; the contact button is added after the
// base class has built the fields and the button row.
TformGCliente::TformGCliente(QWidget *parent)
    : TformGSimple(md().tCliente, definicion(), parent)
{
    setObjectName(u"formGCliente"_s);
    // Parented to the view, so it is destroyed with it.
    bContacto = new QPushButton(u"Nuevo contacto"_s, this);
    bContacto->setObjectName(u"bContacto"_s);
    bContacto->setToolTip(u"Añade un nuevo contacto con los datos del cliente"_s);
    // Index 0 puts the button first in the row of buttons.
    filaBotones()->insertWidget(0, bContacto);
    connect(bContacto, &QPushButton::clicked, this, &TformGCliente::bContactoClick);
    // Enter reaches the button after the last field, before "&Aceptar".
    setTabOrder(campo(u"observacion"_s)->editor, bContacto);
    // Continues the chain from the contact button to the accept button.
    setTabOrder(bContacto, botonAceptar());
}

void TformGCliente::registroMostrado()
{
    // Evaluated again for every shown record: disabled in zoom mode, and when no view named
    // vistaContacto is registered.
    bContacto->setEnabled(modo() != Modo::Zoom && hayVistaEdicion(vistaContacto));
    // Every shown record starts on the first tab, "General".
    pestanas()->setCurrentIndex(0);
}

void TformGCliente::bContactoClick()
{
    // Repeats the enable conditions, so a direct call (not only a click on an enabled button)
    // respects them too.
    if (modo() == Modo::Zoom || !hayVistaEdicion(vistaContacto))
        return;
    // Held until the method returns, so it covers both the copy of the fields and the opening of
    // the contact view.
    const VentanaOcupada ocupada(this);
    // The contact takes what the view shows, stored or not.
    if (!volcarCampos())
        return;
    AperturaVista contacto;
    // Built from the record after volcarCampos has written the visible values into it.
    contacto.valores = valoresContactoDeTercero(registro());
    (void)abrirVistaEdicion(vistaContacto, contacto, this);
}

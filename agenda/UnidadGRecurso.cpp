/*
 * Builds the resource edit window from a shared definition: general data, a "Proyecto " group and
 * a "Hardware " group on the "Datos" tab, and a technical description on its own tab. New rows get
 * their registration and start moments and a default location through valoresIniciales; rows
 * opened for modification get the same location through registroMostrado when theirs is empty. The
 * location column has no field in this window, so in this file those two places are the only ones
 * that fill it.
 */
#include "UnidadGRecurso.h"

#include "Registro.h"
#include "UnidadModuloDatos.h"

#include <QDateTime>

namespace {

using Lado = TformGSimple::Lado;

// Location of the resources entered in this window, which does not ask for one.
QVariant ubicacionPorDefecto()
{
    // Returned by both places that fill the location, so new and modified rows get the same text.
    return QStringLiteral("Sin ubicación");
}

const TformGSimple::Definicion &definicion()
{
    // Built on the first call and shared by every resource window. The list of "fase" begins with
    // an empty QString, so a blank phase is one of the values it offers.
    static const TformGSimple::Definicion d {
            .titulos = {"Añadir Recurso...", "Modificación de Recurso...",
                        "Visualización de Recurso..."},
            .comprobarCodigo = false,
            .campos = {
                    {.columna = "nombre", .grupo = "", .pestana = "Datos"},
                    {.columna = "tipo",
                     .editor = TformGBase::Editor::ListaAbierta,
                     .valores = {QStringLiteral("Documentación"), QStringLiteral("Web"),
                                 QStringLiteral("Software"), QStringLiteral("Hardware"),
                                 QStringLiteral("Otro")},
                     .grupo = "",
                     .pestana = "Datos"},
                    {.columna = "version", .grupo = "", .pestana = "Datos"},
                    {.columna = "fechaalta", .etiqueta = "Fecha", .grupo = "", .pestana = "Datos"},
                    {.columna = "fechainicio",
                     .grupo = "Proyecto ",
                     .pestana = "Datos",
                     .lado = Lado::Izquierda},
                    {.columna = "fechafin", .grupo = "Proyecto ", .pestana = "Datos"},
                    {.columna = "fechaplazoentrega",
                     .etiqueta = "Fecha entrega",
                     .grupo = "Proyecto ",
                     .pestana = "Datos",
                     .ayuda = "Fecha de vencimiento"},
                    {.columna = "tiempodesarrollo",
                     .etiqueta = "Horas desarrollo",
                     .grupo = "Proyecto ",
                     .pestana = "Datos"},
                    {.columna = "importecoste", .grupo = "Proyecto ", .pestana = "Datos"},
                    {.columna = "importeventa", .grupo = "Proyecto ", .pestana = "Datos"},
                    {.columna = "fase",
                     .editor = TformGBase::Editor::ListaAbierta,
                     .valores = {QString(), QStringLiteral("Iniciado"),
                                 QStringLiteral("Desarrollo"),
                                 QStringLiteral("Entregado y en depuración"),
                                 QStringLiteral("Completado")},
                     .grupo = "Proyecto ",
                     .pestana = "Datos"},
                    {.columna = "fechacompra",
                     .etiqueta = "F. compra",
                     .grupo = "Hardware ",
                     .pestana = "Datos",
                     .lado = Lado::Derecha},
                    {.columna = "fechafingarantia",
                     .etiqueta = "F. fin garantía",
                     .grupo = "Hardware ",
                     .pestana = "Datos"},
                    {.columna = "numerofactura", .grupo = "Hardware ", .pestana = "Datos"},
                    {.columna = "codigoinventario",
                     .etiqueta = "Cód. Inventario",
                     .grupo = "Hardware ",
                     .pestana = "Datos"},
                    {.columna = "codigotercero",
                     .etiqueta = "Cód. Tercero",
                     .grupo = "Hardware ",
                     .pestana = "Datos"},
                    {.columna = "observacion", .grupo = "Observación ", .pestana = "Datos"},
                    {.columna = "descripciontecnica", .pestana = "Descripción técnica"},
            },
            .valoresIniciales =
                    [](Registro &r) {
                        // Read once, so the registration and start values of a new resource hold
                        // the very same moment rather than two readings a few milliseconds apart.
                        const QDateTime ahora = QDateTime::currentDateTime();
                        r.asignar(u"fechaalta", ahora);
                        r.asignar(u"fechainicio", ahora);
                        // Filled here because no field of the window edits the location, so a new
                        // row would otherwise be stored without one.
                        r.asignar(u"ubicacion", ubicacionPorDefecto());
                    },
            .moduloDocumentos = "Recursos",
    };
    return d;
}

} // namespace

TformGRecurso::TformGRecurso(QWidget *parent)
    : TformGSimple(md().tRecurso, definicion(), parent)
{ }

// New rows already get the location from valoresIniciales, so only Modificar is handled here, and
// only when the location's text reads empty.
void TformGRecurso::registroMostrado()
{
    // The table requires a location the window has no field for: a row without one gets the
    // default, or it could never be stored.
    if (modo() == Modo::Modificar && registro().texto(u"ubicacion").isEmpty())
        registro().asignar(u"ubicacion", ubicacionPorDefecto());
}

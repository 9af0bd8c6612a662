/*
 * Edits one cash-book entry through the generic simple form, which is driven by the field
 * definition built below. The definition gives the fields, their editors and the starting values
 * of a new entry. registroMostrado disables amount and type in "modificar" and keeps the row's
 * stored balance in saldoInicial_. txtImporteExit applies the sign rule as the user leaves
 * "Importe", and validar applies it again on accept. For a new entry, validar then writes the
 * balance worked out from the saldoInicial_ that registroMostrado set.
 */
#include "UnidadGCaja.h"

#include "Registro.h"
#include "ReglasTesoreria.h"
#include "UnidadModuloDatos.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

using Editor = TformGBase::Editor;

// Built on the first call only, as a function-local static, so every cash-book window shares this
// one definition.
const TformGSimple::Definicion &definicion()
{
    static const TformGSimple::Definicion d {
            .titulos = {"Añadir Caja...", "Modificación de Caja...", "Visualización de Caja..."},
            .auditoria = false,
            .primerCampo = "fecha",
            .campoFallo = "concepto",
            .campos = {{.columna = "fecha", .etiqueta = "Fecha", .editor = Editor::FechaHora},
                       {.columna = "concepto",
                        .etiqueta = "Concepto",
                        .abarca = true,
                        .zoomDesactivado = true},
                       {.columna = "importe",
                        .etiqueta = "Importe",
                        .alSalir = regla<&TformGCaja::txtImporteExit>()},
                       {.columna = "tipo",
                        .etiqueta = "Tipo",
                        .editor = Editor::ListaFija,
                        .valores = {u"Gasto"_s, u"Ingreso"_s}},
                       {.columna = "codigotecnico",
                        .etiqueta = "Técnico",
                        .abarca = true,
                        .ayuda = "Muestra la lista para seleccionar",
                        .sufijo = "SelTecnico"}},
            .valoresIniciales =
                    [](Registro &r) {
                        // The time is rebuilt from hour, minute and second, so the fraction is
                        // dropped: 10:15:42.731 is stored as 10:15:42.
                        const QDateTime ahora = QDateTime::currentDateTime();
                        r.asignar(u"fecha",
                                  QDateTime(ahora.date(),
                                            QTime(ahora.time().hour(), ahora.time().minute(),
                                                  ahora.time().second())));
                        // A new entry starts as money in; the test asientoNuevo checks that the
                        // list shows "Ingreso" on opening.
                        r.asignar(u"tipo", u"Ingreso"_s);
                    },
    };
    return d;
}

} // namespace

TformGCaja::TformGCaja(QWidget *parent)
    : TformGSimple(md().tCaja, definicion(), parent)
{ }

void TformGCaja::registroMostrado()
{
    // An entry's amount and type are what its balance was worked out from.
    for (const auto columna : {u"importe", u"tipo"}) {
        // A column with no field in the form is skipped rather than dereferenced.
        if (Campo *c = campo(QString::fromUtf16(columna)))
            c->editor->setEnabled(modo() != Modo::Modificar);
    }
    // The value a new row starts its balance from (the column declares no default: 0).
    saldoInicial_ = registro().esNulo(u"saldo") ? 0 : registro().real(u"saldo");
}

void TformGCaja::txtImporteExit()
{
    // Zoom only shows the entry, so nothing is rewritten there.
    if (modo() == Modo::Zoom)
        return;
    const QVariant importe = valorCampo(u"importe"_s);
    // An empty amount is left for validar to handle.
    if (importe.isNull())
        return;
    const ImporteCaja n
            = normalizarImporteCaja(importe.toDouble(), valorCampo(u"tipo"_s).toString());
    // The type is only touched when the amount really changed, so a positive amount keeps whatever
    // type the user picked; as the test rows show, -30 typed as "Ingreso" ends up as 30, "Gasto".
    if (n.importe == importe.toDouble())
        return;
    ponerEnCampo(u"importe"_s, n.importe);
    ponerEnCampo(u"tipo"_s, n.tipo);
}

bool TformGCaja::validar()
{
    // The technician is checked first; on failure nothing is normalized or balanced.
    if (!exigirNombre(u"codigotecnico"_s, u"El campo Técnico debe tener un valor."_s))
        return false;
    // Accepted without leaving "Importe": the same rule, before the balance.
    Registro &r = registro();
    // With no amount there is nothing to normalize; the record is written directly so the saved
    // row matches even when the field was never left.
    if (!r.esNulo(u"importe")) {
        const ImporteCaja n = normalizarImporteCaja(r.real(u"importe"), r.texto(u"tipo"));
        r.asignar(u"importe", n.importe);
        r.asignar(u"tipo", n.tipo);
    }
    // In "modificar" the stored balance stays untouched. Worked from the tests: start 0, 20 as
    // "Gasto" gives -20; start 0, 50 as "Ingreso" accepted twice still gives 50, not 100.
    if (modo() == Modo::Nuevo) {
        // From the row's starting value, however many times Aceptar is pressed.
        r.asignar(u"saldo", saldoAsientoNuevo(saldoInicial_, r.real(u"importe"), r.texto(u"tipo")));
    }
    return true;
}

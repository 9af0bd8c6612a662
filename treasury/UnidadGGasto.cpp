/*
 * Edits one expense through the generic simple form and the field definition below. The
 * constructor fills the "Tipo" list once from the expense types and puts a payment button at the
 * front of the button row. Leaving "Proveedor" fills the due date, and leaving "Pagado" ticked
 * fills the payment date. validar repeats the payment-date rule for an accept done without leaving
 * the box. bPagoClick opens a new payment prefilled from the fields on screen. Both the exit rules
 * and the button do nothing in Zoom.
 */
#include "UnidadGGasto.h"

#include "Registro.h"
#include "RegistroEdicion.h"
#include "ReglasTesoreria.h"
#include "TablaResultado.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"
#include "VentanaOcupada.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

using Editor = TformGBase::Editor;

const TformGSimple::Definicion &definicion()
{
    // "tipo" lists no fixed values here; its items are added by the constructor from the tipogasto
    // table.
    static const TformGSimple::Definicion d {
            .titulos = {"Añadir Gasto...", "Modificación de Gasto...", "Visualización de Gasto..."},
            .primerCampo = "numexpediente",
            .campoFallo = "fecha",
            .campos
            = {{.columna = "codigoproveedor",
                .etiqueta = "Proveedor",
                .abarca = true,
                .ayuda = "Muestra la lista para seleccionar",
                .sufijo = "SelProveedor",
                .alSalir = regla<&TformGGasto::txtCodigoProveedorExit>()},
               {.columna = "fecha", .etiqueta = "Fecha", .editor = Editor::Fecha},
               {.columna = "fechavencimiento",
                .etiqueta = "Fecha vto.",
                .editor = Editor::Fecha,
                .derecha = true},
               {.columna = "tipo", .etiqueta = "Tipo", .editor = Editor::ListaFija},
               {.columna = "fechapago",
                .etiqueta = "Fecha pago",
                .editor = Editor::Fecha,
                .derecha = true},
               {.columna = "importe", .etiqueta = "Importe coste"},
               {.columna = "importe2", .etiqueta = "Otro Importe", .derecha = true},
               {.columna = "numfactura", .etiqueta = "Nº factura"},
               {.columna = "numalbaran", .etiqueta = "Nº albarán", .derecha = true},
               {.columna = "numexpediente", .etiqueta = "Nº expediente"},
               {.columna = "observacion", .etiqueta = "Observación", .abarca = true},
               {.columna = "pagado",
                .etiqueta = "Pagado",
                .editor = Editor::Casilla,
                .alSalir = regla<&TformGGasto::chkPagadoExit>()},
               {.columna = "contabiliza", .etiqueta = "Contabiliza", .editor = Editor::Casilla},
               {.columna = "asesor", .etiqueta = "Asesor", .editor = Editor::Casilla}},
            .valoresIniciales =
                    [](Registro &r) {
                        // Today at midnight, so the stored expense date has no time part.
                        r.asignar(u"fecha", QDate::currentDate().startOfDay());
                        // The three flags are stored as "S"/"N" text; a new expense starts unpaid,
                        // counted in the accounts and passed to the advisor.
                        r.asignar(u"pagado", u"N"_s);
                        r.asignar(u"contabiliza", u"S"_s);
                        r.asignar(u"asesor", u"S"_s);
                    },
            .moduloDocumentos = "Gastos",
            .aceptaFicheros = true,
    };
    return d;
}

} // namespace

TformGGasto::TformGGasto(QWidget *parent)
    : TformGSimple(md().tGasto, definicion(), parent)
{
    // The types as they are when the window opens, in name order.
    if (Campo *c = campo(u"tipo"_s)) {
        // The types are only loaded when the editor really is a combo box.
        if (auto *lista = qobject_cast<QComboBox *>(c->editor)) {
            TablaResultado tipos;
            // If the query fails, the list stays empty and the window still opens. Rows come back
            // ordered by name, so "Agua" is listed before "Luz".
            if (md().bd.consultar(u"select nombre from tipogasto order by nombre"_s, {}, tipos)) {
                for (qsizetype i = 0; i < tipos.filas(); ++i)
                    lista->addItem(tipos.texto(i, u"nombre"));
            }
        }
    }
    // Icon-only button; parented to the form, so Qt deletes it with the window.
    bPago = new QPushButton(QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton),
                            QString(), this);
    bPago->setObjectName(u"bPago"_s);
    bPago->setToolTip(u"Añade un pago con los datos del gasto"_s);
    // It never becomes the default button when it has focus, so Enter keeps going to the dialog's
    // usual default.
    bPago->setAutoDefault(false);
    // Index 0 puts it before the buttons already in the row.
    filaBotones()->insertWidget(0, bPago);
    connect(bPago, &QPushButton::clicked, this, &TformGGasto::bPagoClick);
}

void TformGGasto::registroMostrado()
{
    // Greyed out in Zoom; bPagoClick repeats the check for a call made in code.
    bPago->setEnabled(modo() != Modo::Zoom);
}

void TformGGasto::txtCodigoProveedorExit()
{
    if (modo() == Modo::Zoom)
        return;
    // toLongLong gives 0 both for an empty field and for text that is not a number, so either one
    // ends the rule here.
    const qint64 proveedor = valorCampo(u"codigoproveedor"_s).toLongLong();
    if (proveedor == 0)
        return;
    // The supplier's payment days. A failed lookup converts to false, and zero or negative days
    // are ignored as well.
    const ResultadoBD<qint64> dias = obtenerDiasFormaPago(proveedor);
    // Worked from the tests: date 2026-03-01 with supplier 10's 30 days gives a due date of
    // 2026-03-31. A due date typed earlier (2026-04-15) is kept, as is an empty expense date.
    const QVariant fecha = valorCampo(u"fecha"_s);
    // A due date already there is the user's.
    if (dias && dias.valor > 0 && valorCampo(u"fechavencimiento"_s).isNull() && !fecha.isNull())
        ponerEnCampo(u"fechavencimiento"_s, fecha.toDateTime().addDays(dias.valor));
}

void TformGGasto::chkPagadoExit()
{
    if (modo() == Modo::Zoom)
        return;
    // Only the ticked case acts: unticking leaves the payment date in place, which the test
    // pagadoAlAceptar checks.
    if (valorCampo(u"pagado"_s).toString() == u"S" && valorCampo(u"fechapago"_s).isNull())
        ponerEnCampo(u"fechapago"_s, QDate::currentDate().startOfDay());
}

bool TformGGasto::validar()
{
    if (!exigirNombre(u"codigoproveedor"_s, u"El proveedor seleccionado no existe."_s))
        return false;
    // Accepted with "Pagado" just ticked: the payment is dated all the same.
    if (registro().texto(u"pagado") == u"S" && registro().esNulo(u"fechapago")) {
        // Written both to the record being saved and to the field on screen, so the two agree if
        // the accept fails later or the form stays open.
        const QDateTime hoy = QDate::currentDate().startOfDay();
        registro().asignar(u"fechapago", hoy);
        ponerEnCampo(u"fechapago"_s, hoy);
    }
    return true;
}

void TformGGasto::bPagoClick()
{
    if (modo() == Modo::Zoom)
        return;
    // Held for the whole call, including the time the payment window is open. The values come from
    // the fields on screen, not from the saved row; the expense itself is neither saved nor
    // changed. The description is built from type and invoice: "Luz" and "F-12" give "Luz Nº
    // Factura: F-12", and "Luz" with no invoice gives "Luz". The result of the view is ignored.
    const VentanaOcupada ocupada(this);
    // The factory hands the values over and puts the navigation state back afterwards.
    (void)abrirVistaEdicion(
            u"TformGPago"_s,
            {ModoVista::Nuevo, 0,
             valoresPagoPrevio(valorCampo(u"codigoproveedor"_s).toLongLong(),
                               valorCampo(u"importe"_s).toDouble(),
                               descripcionPagoGasto(valorCampo(u"tipo"_s).toString(),
                                                    valorCampo(u"numfactura"_s).toString()),
                               valorCampo(u"fecha"_s).toDate())},
            this);
}

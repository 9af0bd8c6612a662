/*
 * Equipment entry-and-exit edit view: a TformGSimple on the entry-exit table, built from a static
 * definition. It holds the dates, the customer, the entry and exit technicians, the resource, the
 * equipment, and three multi-line tabs. The constructor colours the looked-up names and adds a
 * work-order button before Cancelar. validar requires a customer and an entry technician.
 * bParteClick hands the entry's customer, technician and fault to a new work-order view.
 */
#include "UnidadGEntradaSalida.h"

#include "Mensajes.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "UnidadModuloDatos.h"
#include "VentanaOcupada.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

using Editor = TformGBase::Editor;

const TformGSimple::Definicion &definicion()
{
    // Built once, on the first call, and shared by every window of this kind; the base class
    // constructor receives a reference to it.
    static const TformGSimple::Definicion d {
            .titulos = {"Añadir Entrada/Salida...", "Modificación de Entrada/Salida...",
                        "Visualización de Entrada/Salida..."},
            .auditoria = false,
            .primerCampo = "fechaentrada",
            .campoFallo = "fechaentrada",
            .campos
            = {{.columna = "codigo"},
               {.columna = "fechaentrada", .etiqueta = "Fecha entrada", .editor = Editor::Fecha},
               {.columna = "fechasalida",
                .etiqueta = "Fecha salida",
                .editor = Editor::Fecha,
                .derecha = true},
               {.columna = "codigoterceroentrada",
                .etiqueta = "Cliente",
                .abarca = true,
                .ayuda = "Muestra la lista para seleccionar",
                .sufijo = "Seleccionar"},
               {.columna = "codigotecnicoentrada",
                .etiqueta = "Técnico entrada",
                .abarca = true,
                .ayuda = "Muestra la lista para seleccionar",
                .sufijo = "SeleccionarTE"},
               {.columna = "codigotecnicosalida",
                .etiqueta = "Técnico salida",
                .abarca = true,
                .ayuda = "Muestra la lista para seleccionar",
                .sufijo = "SeleccionarTS"},
               {.columna = "codigorecurso",
                .etiqueta = "Recurso",
                .abarca = true,
                .ayuda = "Muestra la lista para seleccionar",
                .sufijo = "SelRecurso"},
               // "+" here opens the resource's lookup; leaving it shows its name.
               {.columna = "equipo",
                .etiqueta = "Equipo",
                .abarca = true,
                .alSalir =
                        [](TformGBase &v) {
                            // The equipment field has no lookup of its own, so leaving it
                            // refreshes the resource's displayed name. The null check skips this
                            // when the view has no resource field.
                            if (TformGBase::Campo *r = v.campo(u"codigorecurso"_s))
                                v.refrescarNombre(*r);
                        },
                .alPulsarMas =
                        [](TformGBase &v) {
                            // Opens the selection for the resource field, not for equipo, so the
                            // chosen code goes to codigorecurso.
                            if (TformGBase::Campo *r = v.campo(u"codigorecurso"_s))
                                v.seleccionarCodigo(*r);
                        }},
               {.columna = "incidencia",
                .etiqueta = "Incidencia",
                .editor = Editor::Multilinea,
                .pestana = "Incidencia",
                .abarca = true,
                .lineas = 8},
               {.columna = "tarea",
                .etiqueta = "Tareas a realizar",
                .editor = Editor::Multilinea,
                .pestana = "Tareas a realizar",
                .abarca = true,
                .lineas = 8},
               {.columna = "resolucion",
                .etiqueta = "Resolución - Tareas realizadas",
                .editor = Editor::Multilinea,
                .pestana = "Resolución - Tareas realizadas",
                .abarca = true,
                .lineas = 8}},
    };
    return d;
}

} // namespace

TformGEntradaSalida::TformGEntradaSalida(QWidget *parent)
    : TformGSimple(md().tEntradaSalida, definicion(), parent)
{
    // The names in maroon, beside their codes.
    for (const auto columna : {u"codigoterceroentrada", u"codigotecnicoentrada",
                               u"codigotecnicosalida", u"codigorecurso"}) {
        // Fields without a name label are skipped.
        if (Campo *c = campo(QString::fromUtf16(columna)); c && c->nombre)
            c->nombre->setStyleSheet(u"color: maroon;"_s);
    }
    // Inserting at Cancelar's index places the work-order button just before it and shifts
    // Cancelar one place right.
    bParte = new QPushButton(QApplication::style()->standardIcon(QStyle::SP_FileDialogNewFolder),
                             QString(), this);
    bParte->setObjectName(u"bParte"_s);
    bParte->setToolTip(u"Añade un parte de trabajo con los datos de la incidencia"_s);
    // Auto-default is off so that Enter does not press this button.
    bParte->setAutoDefault(false);
    filaBotones()->insertWidget(filaBotones()->indexOf(botonCancelar()), bParte);
    connect(bParte, &QPushButton::clicked, this, &TformGEntradaSalida::bParteClick);
}

bool TformGEntradaSalida::validar()
{
    // The checks short-circuit: the technician is checked only once the customer passes, so at
    // most one message appears per attempt.
    return exigirNombre(u"codigoterceroentrada"_s, u"Debe seleccionar un cliente."_s)
            && exigirNombre(u"codigotecnicoentrada"_s, u"Debe seleccionar un técnico."_s);
}

void TformGEntradaSalida::bParteClick()
{
    const VentanaOcupada ocupada(this);
    std::vector<std::pair<QString, QVariant>> valores;
    // Only non-null, non-empty values are handed over, so a blank field sends nothing. The entry's
    // columns are renamed to the work order's: codigoterceroentrada becomes codigocliente,
    // codigotecnicoentrada becomes tecnico1, and incidencia becomes observacion.
    const auto entregar = [&](const QString &columna, const QString &destino) {
        const QVariant v = valorCampo(columna);
        if (!v.isNull() && !v.toString().isEmpty())
            valores.emplace_back(destino, v);
    };
    entregar(u"codigoterceroentrada"_s, u"codigocliente"_s);
    // The entry technician: the exit one is usually not known yet.
    entregar(u"codigotecnicoentrada"_s, u"tecnico1"_s);
    entregar(u"incidencia"_s, u"observacion"_s);
    (void)abrirVistaEdicion(u"TformGParte"_s, {ModoVista::Nuevo, 0, std::move(valores)}, this);
}

#include "UnidadGProyecto.h"

#include "EdicionLineas.h"
#include "Mensajes.h"
#include "PanelLineas.h"
#include "Registro.h"
#include "UnidadModuloDatos.h"
#include "VentanaOcupada.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

const TformGSimple::Definicion &cabecera()
{
    using Editor = TformGBase::Editor;
    static const TformGSimple::Definicion d {
            .titulos
            = {"Añadir Proyecto...", "Modificación de Proyecto...", "Visualización de Proyecto..."},
            .primerCampo = "fecha",
            .campoFallo = "fecha",
            .campos = {{.columna = "fecha", .etiqueta = "Fecha", .editor = Editor::Fecha},
                       {.columna = "codigocliente",
                        .etiqueta = "Cli&ente",
                        .ayuda = "Muestra la lista para seleccionar",
                        .alSalir = regla<&TformGProyecto::txtClienteExit>()},
                       {.columna = "codigo"},
                       {.columna = "nombre",
                        .etiqueta = "Proyecto",
                        .alSalir = regla<&TformGProyecto::txtClienteExit>(),
                        .alPulsarMas = regla<&TformGProyecto::txtNombreMas>()},
                       {.columna = "observacion",
                        .etiqueta = "Observación",
                        .editor = Editor::Multilinea,
                        .lineas = 3}},
            .valoresIniciales =
                    [](Registro &r) {
                        r.asignar(u"fecha", QDateTime(QDate::currentDate(), QTime(0, 0)));
                    },
    };
    return d;
}

DefinicionLineas servicioTareas()
{
    return {.tablaLineas = u"proyectodetalle"_s,
            .columnaPadre = u"codigoproyecto"_s,
            .tablaCabecera = u"proyecto"_s,
            .stock = SentidoStock::Ninguno,
            .totalesEnCabecera = false};
}

// One of the two task grids: the rows of the project whose `realizada` is `realizada`, stored
// through `dataset`, whose rule writes that same letter and the project's code into every row
// it stores, so that a task never moves from one grid to the other.
LineasEnPestana tareas(const QString &titulo, const QString &realizada, const QString &claveGrid,
                       std::vector<ColumnaLista> columnas, const DatasetTabla &dataset)
{
    return {titulo,
            {.sql = u"SELECT * FROM proyectodetalle WHERE codigoproyecto = :pCodigo AND "
                    "realizada = :pRealizada ORDER BY codigo"_s,
             .tablaEsquema = u"proyectodetalle"_s,
             .claveGrid = claveGrid,
             .columnas = std::move(columnas),
             .nombreExportacion = u"Proyecto"_s,
             .enLinea = DefinicionEdicionLineas {.dataset = &dataset,
                                                 .servicio = servicioTareas(),
                                                 .botones = {},
                                                 .textosEnVariasLineas = true},
             .parametros = {{u"pRealizada"_s, realizada}}}};
}

} // namespace

DefinicionDocumento TformGProyecto::definicionDocumento()
{
    return {
            .nombre = u"Proyecto"_s,
            .columnaTercero = u"codigocliente"_s,
            // Without a customer the project would vanish from the list, which joins it with
            // its customer: it could no longer be opened or deleted.
            .mensajeTercero = u"El cliente seleccionado no existe."_s,
            // The window does not check the date.
            .columnaFecha = QString(),
            .campoValidar = {},
            .lineas = {},
            .servicio = servicioTareas(),
            .vistaLinea = {},
            .totales = false,
            // The captions read the other way round from the letter each grid holds and
            // writes: for the rows entered here "S" means "to do". Rows stored before follow
            // the captions, so both stay as they are.
            .lineasEnPestanas
            = {tareas(u"Tareas a realizar "_s, u"S"_s, u"Proyecto\\No realizadas"_s,
                      {{u"fechaalta"_s, {}, 80},
                       {u"tarea"_s, {}, 180},
                       {u"observacion"_s, {}, 120},
                       {u"fecharesolucion"_s, {}, 110}},
                      md().tProyectoDetalleR),
               tareas(u"Tareas realizadas"_s, u"N"_s, u"Proyecto\\Realizadas"_s,
                      {{u"fechaalta"_s, {}, 80},
                       {u"tarea"_s, {}, 180},
                       {u"fecharesolucion"_s, {}, 110},
                       {u"observacion"_s, {}, 120}},
                      md().tProyectoDetalleN)},
            .aceptarTrasValidar = false,
            .campoFallo = u"fecha"_s,
            .botonValidar = false,
            .lineasEnGrupos = true,
    };
}

TformGProyecto::TformGProyecto(QWidget *parent)
    : TformGDocumento(md().tProyecto, cabecera(), definicionDocumento(), parent)
{
    etiquetaCodigo()->setText(u"Cód."_s);
    // The window checks none of its fields: a project without a name is refused in the words
    // of its table, which names the column.
    campo(u"nombre"_s)->etiqueta.clear();

    // "&Guardar", "&Cancelar" and "C&errar" in place of "&Aceptar" and "&Cancelar".
    QHBoxLayout *fila = filaBotones();
    bGuardar = new QPushButton(u"&Guardar"_s, this);
    bGuardar->setObjectName(u"bGuardar"_s);
    bGuardar->setToolTip(u"Guarda los cambios realizados sin cerrar la ventana"_s);
    bGuardar->setAutoDefault(false);
    connect(bGuardar, &QPushButton::clicked, this, [this] { (void)bGuardarClick(); });
    botonCancelar()->setToolTip(u"Cancela los cambios realizados y cierra la ventana"_s);
    botonAceptar()->setText(u"C&errar"_s);
    botonAceptar()->setToolTip(u"Guarda los cambios y cierra esta ventana"_s);
    fila->removeWidget(botonAceptar());
    fila->insertWidget(fila->indexOf(botonCancelar()), bGuardar);
    fila->insertWidget(fila->indexOf(botonCancelar()) + 1, botonAceptar());
    setTabOrder(bGuardar, botonCancelar());
    setTabOrder(botonCancelar(), botonAceptar());
}

PanelLineas *TformGProyecto::tareasPorHacer() const
{
    return panelesEnPestanas().at(0);
}

PanelLineas *TformGProyecto::tareasRealizadas() const
{
    return panelesEnPestanas().at(1);
}

void TformGProyecto::registroMostrado()
{
    TformGDocumento::registroMostrado();
    bGuardar->setVisible(modo() != Modo::Zoom);
    // In "zoom" the grids only show, like the rest of the window (TformGDocumento makes them
    // read-only there): a user without the right to change projects reaches them only this
    // way, and changes to the tasks would be stored all the same.
}

void TformGProyecto::txtNombreMas()
{
    if (Campo *c = campo(u"codigocliente"_s)) {
        seleccionarCodigo(*c);
        txtTerceroExit();
    }
}

bool TformGProyecto::bGuardarClick()
{
    if (modo() == Modo::Zoom || !registroValido())
        return false;
    const VentanaOcupada ocupada(this);
    if (!volcarCampos() || !validar())
        return false;
    if (!guardarConLineas())
        return false;
    if (registro().hayFila()) {
        // Stored: back into edit, as a field would put it on the next key, so that what is
        // typed now is not lost when the window is closed with "C&errar".
        QDateTime ahora = QDateTime::currentDateTime();
        ahora.setTime(QTime(ahora.time().hour(), ahora.time().minute(), ahora.time().second()));
        editarConAuditoria(ahora);
        campoCodigo()->setText(QString::number(registro().codigo()));
    }
    // The grids of a project opened stored show the rows just stored as they are now.
    if (cabeceraValidada()) {
        for (PanelLineas *p : panelesEnPestanas())
            (void)p->cargar(registro().codigo());
    }
    return true;
}

/*
 * Incident edit view: a TformGSimple on the incident table, laid out by a static definition in
 * three groups (incident, responsible, resolution) with configured defaults. The constructor adds
 * a contact lookup, a 0–100 percentage field, mail and work-order buttons, and hooks four fields
 * through vigilar, so that changing completion, state, resolution date or subject updates related
 * fields. After a save, trasGuardar may mail the technician and start another incident. Mails are
 * built from the current field values by correoActual and sent through TformEnvioEmail.
 */
#include "UnidadGIncidencia.h"

#include "Configuracion.h"
#include "DatosSesion.h"
#include "DescriptorTabla.h"
#include "EstadoNavegacion.h"
#include "Formatos.h"
#include "Mensajes.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "UnidadEnvioEmail.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"
#include "VentanaOcupada.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

using Editor = TformGBase::Editor;
using Lado = TformGSimple::Lado;

// Each group title is shared by all the fields of its group, so their .grupo strings match
// exactly.
constexpr const char *grupoIncidencia = "Incidencia ";
constexpr const char *grupoResponsable = "Responsable ejecución ";
constexpr const char *grupoResolucion = "Resolución ";

// This value is also an entry of the estado list, so what the rules write is a value the list
// offers.
const QString resuelto = u"Resuelto"_s;

const TformGSimple::Definicion &definicion()
{
    // A lambda that runs once builds the definition. This lets the fields, the initial values and
    // the document settings be set after the designated-initializer part.
    static const TformGSimple::Definicion d = [] {
        TformGSimple::Definicion c {
                .titulos = {"Añadir Incidencia...", "Modificación de Incidencia...",
                            "Visualización de Incidencia..."},
                .primerCampo = "fecha",
                .campoFallo = "fecha",
        };
        c.campos = {
                {.columna = "fecha",
                 .etiqueta = "Fecha",
                 .editor = Editor::FechaHora,
                 .grupo = grupoIncidencia,
                 .lado = Lado::Izquierda},
                {.columna = "contacto", .etiqueta = "Contacto", .grupo = grupoIncidencia},
                {.columna = "codigo", .grupo = grupoIncidencia},
                {.columna = "codigocliente",
                 .etiqueta = "Tercero",
                 .grupo = grupoIncidencia,
                 .abarca = true,
                 .ayuda = "Muestra la lista para seleccionar",
                 .sufijo = "Seleccionar"},
                {.columna = "codigorecurso",
                 .etiqueta = "Recurso",
                 .grupo = grupoIncidencia,
                 .abarca = true,
                 .ayuda = "Muestra la lista para seleccionar",
                 .sufijo = "SelRecurso"},
                {.columna = "asunto",
                 .etiqueta = "Asunto",
                 .grupo = grupoIncidencia,
                 .abarca = true},
                {.columna = "prioridad",
                 .etiqueta = "Prioridad",
                 .editor = Editor::ListaFija,
                 .valores = {u"Baja"_s, u"Media"_s, u"Alta"_s},
                 .grupo = grupoIncidencia},
                {.columna = "estado",
                 .etiqueta = "Estado",
                 .editor = Editor::ListaFija,
                 .valores = {u"En curso"_s, resuelto, u"Resuelto pendiente confirmación"_s,
                             u"Resuelto pendiente envío"_s, u"Pendiente más información"_s,
                             u"Pendiente valoración"_s, u"Pendiente tarea técnica"_s,
                             u"Desestimada"_s, u"Otro"_s},
                 .grupo = grupoIncidencia},
                {.columna = "tipo",
                 .etiqueta = "Tipo",
                 .editor = Editor::ListaFija,
                 .valores = {u"Asistencia técnica"_s, u"Mantenimiento"_s, u"Garantía"_s,
                             u"Sugerencia de mejora"_s, u"Otro"_s},
                 .grupo = grupoIncidencia},
                {.columna = "incidencia",
                 .etiqueta = "Descripción",
                 .editor = Editor::Multilinea,
                 .grupo = grupoIncidencia,
                 .abarca = true,
                 .lineas = 6},
                {.columna = "codigotecnico",
                 .etiqueta = "Asignar a",
                 .grupo = grupoResponsable,
                 .lado = Lado::Derecha,
                 .abarca = true,
                 .ayuda = "Muestra la lista para seleccionar",
                 .sufijo = "SelTecnico"},
                {.columna = "fechavencimiento",
                 .etiqueta = "Fecha vto.",
                 .editor = Editor::Fecha,
                 .grupo = grupoResolucion,
                 .lado = Lado::Derecha},
                {.columna = "completado", .etiqueta = "Completado", .grupo = grupoResolucion},
                {.columna = "fecharesolucion",
                 .etiqueta = "Fecha resol.",
                 .editor = Editor::FechaHora,
                 .grupo = grupoResolucion},
                {.columna = "importecoste", .etiqueta = "Importe Coste", .grupo = grupoResolucion},
                {.columna = "importecliente",
                 .etiqueta = "Importe cliente",
                 .grupo = grupoResolucion},
                {.columna = "incidenciaresolucion",
                 .etiqueta = "Resolución",
                 .editor = Editor::Multilinea,
                 .grupo = grupoResolucion,
                 .abarca = true,
                 .lineas = 5},
                {.columna = "aceptada",
                 .etiqueta = "Aceptada",
                 .editor = Editor::Casilla,
                 .grupo = grupoResolucion},
        };
        // A new incident takes the configuration's technician, resource, customer, priority and
        // type. It is dated now, starts not accepted (N), in state Pendiente tarea técnica, at 0 %
        // complete.
        c.valoresIniciales = [](Registro &r) {
            const DatosConfiguracion &cfg = datosConfiguracion();
            r.asignar(u"fecha", QDateTime::currentDateTime());
            r.asignar(u"codigotecnico", cfg.tecnico1);
            r.asignar(u"codigorecurso", cfg.incidenciaCodigoRecurso);
            r.asignar(u"codigocliente", cfg.incidenciaCodigoCliente);
            r.asignar(u"prioridad", cfg.incidenciaPrioridad);
            r.asignar(u"tipo", cfg.incidenciaTipo);
            r.asignar(u"aceptada", u"N"_s);
            r.asignar(u"estado", u"Pendiente tarea técnica"_s);
            r.asignar(u"completado", 0);
        };
        c.moduloDocumentos = "Incidencias";
        c.aceptaFicheros = true;
        return c;
    }();
    return d;
}

// Returns the current date and time without milliseconds, so 10:15:42.837 becomes 10:15:42; the
// resolution dates written by the rules below carry whole seconds.
QDateTime ahora()
{
    const QDateTime m = QDateTime::currentDateTime();
    return QDateTime(m.date(), QTime(m.time().hour(), m.time().minute(), m.time().second()));
}

} // namespace

TformGIncidencia::TformGIncidencia(QWidget *parent)
    : TformGSimple(md().tIncidencia, definicion(), parent)
{
    etiquetaCodigo()->setText(u"Cód."_s);

    // Contacts are looked up, not typed as codes: the text field gets a button of its own and
    // "+" there opens the same lookup.
    bSelContacto = new QToolButton(this);
    bSelContacto->setObjectName(u"bSelContacto"_s);
    bSelContacto->setText(u"..."_s);
    bSelContacto->setToolTip(u"Muestra la lista para seleccionar"_s);
    bSelContacto->setFocusPolicy(Qt::NoFocus);
    connect(bSelContacto, &QToolButton::clicked, this, &TformGIncidencia::bSelContactoClick);
    // The button joins the contact row only when that row exists, while the "+" hook is set on the
    // field independently.
    if (QHBoxLayout *fila = filaCampo(u"contacto"_s))
        fila->addWidget(bSelContacto);
    if (Campo *c = campo(u"contacto"_s))
        c->alPulsarMas = [this] {
            bSelContactoClick();
        };

    if (Campo *c = campo(u"completado"_s)) {
        // The validator applies only when the editor is a line edit, and it limits input to whole
        // numbers from 0 to 100.
        if (auto *linea = qobject_cast<QLineEdit *>(c->editor))
            linea->setValidator(new QIntValidator(0, 100, linea));
        if (QHBoxLayout *fila = filaCampo(u"completado"_s))
            fila->insertWidget(fila->indexOf(c->editor) + 1, new QLabel(u"%"_s, this));
    }

    chkEnviarEmail = new QCheckBox(u"Enviar email"_s, this);
    chkEnviarEmail->setObjectName(u"chkEnviarEmail"_s);
    // The mail tick sits under the assigned technician; trasGuardar reads it after each save.
    anadirDebajo(u"codigotecnico"_s, chkEnviarEmail);

    chkAnadirOtra = new QCheckBox(u"Añadir &otra"_s, this);
    chkAnadirOtra->setObjectName(u"chkAnadirOtra"_s);
    const auto boton = [this](const QString &nombre, QStyle::StandardPixmap icono,
                              const QString &ayuda, void (TformGIncidencia::*accion)()) {
        auto *b = new QPushButton(QApplication::style()->standardIcon(icono), QString(), this);
        b->setObjectName(nombre);
        b->setToolTip(ayuda);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, accion);
        return b;
    };
    bEnviarEmail = boton(u"bEnviarEmail"_s, QStyle::SP_ArrowRight,
                         u"Envía un email al técnico asignado con los datos de la incidencia"_s,
                         &TformGIncidencia::bEnviarEmailClick);
    bEnviarContacto = boton(u"bEnviarContacto"_s, QStyle::SP_ArrowBack,
                            u"Envía un email con el estado de la incidencia al contacto"_s,
                            &TformGIncidencia::bEnviarContactoClick);
    bParte = boton(u"bParte"_s, QStyle::SP_FileDialogNewFolder,
                   u"Añade un parte de trabajo con los datos de la incidencia"_s,
                   &TformGIncidencia::bParteClick);
    QHBoxLayout *fila = filaBotones();
    // The resulting order is Añadir otra at 0, then the three icon buttons at 1, 2 and 3, all
    // before the buttons the row already held.
    fila->insertWidget(0, chkAnadirOtra);
    int i = 1;
    for (QPushButton *b : {bEnviarEmail, bEnviarContacto, bParte})
        fila->insertWidget(i++, b);

    // Each rule runs on leaving its field, and only when the value changed while the user was in
    // it.
    vigilar(u"completado"_s, &TformGIncidencia::txtCompletadoExit);
    vigilar(u"estado"_s, &TformGIncidencia::txtEstadoExit);
    vigilar(u"fecharesolucion"_s, &TformGIncidencia::txtFechaResExit);
    vigilar(u"asunto"_s, &TformGIncidencia::txtAsuntoExit);
}

// Hooks a field's alEntrar and alSalir; a column with no field is skipped without notice.
// alEntrar_ maps a column to its value at entry.
void TformGIncidencia::vigilar(const QString &columna, void (TformGIncidencia::*regla)())
{
    Campo *c = campo(columna);
    if (!c)
        return;
    // Only a value the user changed while in the field sets the others: tabbing through a
    // resolved incident leaves its resolution date alone.
    c->alEntrar = [this, columna] {
        alEntrar_.insert(columna, valorCampo(columna));
    };
    c->alSalir = [this, columna, regla] {
        // In Zoom mode no rule runs. A leave with no recorded entry, such as one after
        // registroMostrado cleared the map, is ignored. take removes the entry, so one visit
        // triggers at most one check.
        if (modo() == Modo::Zoom || !alEntrar_.contains(columna))
            return;
        const QVariant antes = alEntrar_.take(columna);
        const QVariant ahora = valorCampo(columna);
        // Equal values run nothing, so 50 → 50 does nothing, while 50 → 100 runs
        // txtCompletadoExit.
        if (antes == ahora)
            return;
        (this->*regla)();
    };
}

// Completion set to 100 marks the incident resolved now and accepted. Any other value changes
// nothing, so lowering it from 100 does not reopen the incident.
void TformGIncidencia::txtCompletadoExit()
{
    if (valorCampo(u"completado"_s).toLongLong() != 100)
        return;
    ponerEnCampo(u"fecharesolucion"_s, ahora());
    ponerEnCampo(u"estado"_s, resuelto);
    ponerEnCampo(u"aceptada"_s, u"S"_s);
}

// Choosing Resuelto stamps the resolution date, sets 100 % and marks the incident accepted. Any
// other state leaves those fields as they are.
void TformGIncidencia::txtEstadoExit()
{
    if (valorCampo(u"estado"_s).toString() != resuelto)
        return;
    ponerEnCampo(u"fecharesolucion"_s, ahora());
    ponerEnCampo(u"completado"_s, 100);
    ponerEnCampo(u"aceptada"_s, u"S"_s);
}

// Any non-null resolution date sets 100 % and Resuelto, but unlike the two rules above, it leaves
// aceptada alone.
void TformGIncidencia::txtFechaResExit()
{
    if (valorCampo(u"fecharesolucion"_s).isNull())
        return;
    ponerEnCampo(u"completado"_s, 100);
    ponerEnCampo(u"estado"_s, resuelto);
}

// The subject is copied only into an empty description; a description already written is never
// overwritten.
void TformGIncidencia::txtAsuntoExit()
{
    if (!valorCampo(u"incidencia"_s).toString().isEmpty())
        return;
    ponerEnCampo(u"incidencia"_s, valorCampo(u"asunto"_s));
}

// Clearing alEntrar_ drops entry values left from the previous record, so they cannot trigger a
// rule on this one. Añadir otra is shown only for new records.
void TformGIncidencia::registroMostrado()
{
    alEntrar_.clear();
    chkAnadirOtra->setVisible(modo() == Modo::Nuevo);
    actualizarBotones();
}

// Refreshes the buttons before the base class's showEvent runs.
void TformGIncidencia::showEvent(QShowEvent *evento)
{
    actualizarBotones();
    TformGSimple::showEvent(evento);
}

void TformGIncidencia::actualizarBotones()
{
    // A new incident is not stored yet and has no code for the mail, so mailing the technician
    // waits until it has been saved.
    bEnviarEmail->setEnabled(modo() != Modo::Nuevo);
    bEnviarContacto->setEnabled(true);
    // A work order opened beneath would get a second window on it through here.
    bParte->setEnabled(modo() != Modo::Zoom && hayVistaEdicion(u"TformGParte"_s)
                       && !hayVistaAbierta(u"TformGParte", this));
    // The contact lookup is off in Zoom, matching the check in bSelContactoClick.
    bSelContacto->setEnabled(modo() != Modo::Zoom);
}

bool TformGIncidencia::validar()
{
    // Requires a non-blank value. On failure it warns, focuses the field if the view has one, and
    // stops the chain.
    const auto exigir = [this](const char *columna, const QString &mensaje) {
        const QString c = QString::fromLatin1(columna);
        if (!valorCampo(c).toString().trimmed().isEmpty())
            return true;
        mensajes().aviso(mensaje);
        if (Campo *f = campo(c))
            enfocar(f->editor);
        return false;
    };
    // The checks run in form order and stop at the first failure, so only one message appears. The
    // customer and resource are checked first through exigirNombre, then the subject, priority,
    // description, state and type must be filled, and last the technician is checked.
    return exigirNombre(u"codigocliente"_s, u"El cliente seleccionado no existe."_s)
            && exigirNombre(u"codigorecurso"_s, u"El recurso seleccionado no existe."_s)
            && exigir("asunto", u"Debe especificar el asunto de la Incidencia."_s)
            && exigir("prioridad", u"Debe especificar la prioridad de la Incidencia."_s)
            && exigir("incidencia", u"Debe especificar la descripción de la Incidencia."_s)
            && exigir("estado", u"Debe especificar el estado de la Incidencia."_s)
            && exigir("tipo", u"Debe especificar el tipo de la Incidencia."_s)
            && exigirNombre(u"codigotecnico"_s, u"El técnico seleccionado no existe."_s);
}

bool TformGIncidencia::trasGuardar()
{
    // Stored already: the mail window shows the incident's code.
    if (chkEnviarEmail->isChecked())
        bEnviarEmailClick();
    // The window starts another new record only after saving a new incident with Añadir otra
    // ticked, and false is returned in that case alone.
    if (modo() == Modo::Nuevo && chkAnadirOtra->isChecked()) {
        empezarNuevo();
        return false;
    }
    return true;
}

// Fills the free-text contact field from the contact selection and may also set the customer from
// the contact.
void TformGIncidencia::bSelContactoClick()
{
    // abrirSeleccionCodigo is a callable that can be empty; when it is empty, or in Zoom, nothing
    // happens.
    if (modo() == Modo::Zoom || !abrirSeleccionCodigo)
        return;
    const VentanaOcupada ocupada(this);
    Campo *cliente = campo(u"codigocliente"_s);
    if (cliente)
        enfocar(cliente->editor);
    const qint64 codigo = abrirSeleccionCodigo(EntidadSeleccion::Contacto, this);
    // A code of 0 or below means nothing was chosen, and every field stays as it was.
    if (codigo <= 0)
        return;
    // The contact's code is written straight into the record, because no field in this view shows
    // it.
    registro().asignar(u"codigocontacto", codigo);
    const qint64 clienteActual = valorCampo(u"codigocliente"_s).toLongLong();
    // The customer is replaced only when it is unset (0) or still the configured default, so a
    // customer the user chose is kept. For example, with default 1 and a contact whose third party
    // is 57, the customer becomes 57.
    if (cliente
        && (clienteActual == 0 || clienteActual == datosConfiguracion().incidenciaCodigoCliente)) {
        // The contact's own third party, when it has one.
        const ResultadoBD<QString> tercero
                = obtenerCampo(codigo, u"contacto"_s, u"codigotercero"_s);
        bool ok = false;
        const qint64 t = tercero.valor.toLongLong(&ok);
        // A failed read, a non-numeric value, 0 and -1 all count as no third party, and the
        // customer is left unchanged.
        if (tercero && ok && t != 0 && t != -1) {
            ponerEnCampo(u"codigocliente"_s, t);
            refrescarNombre(*cliente);
        }
    }
    const EstadoNavegacion &n = navegacion();
    // The text is the name alone, or the name followed by the detail in brackets: Soporte with
    // Sede gives "Soporte (Sede)".
    QString texto = n.detalleSeleccionado.isEmpty()
            ? n.nombreSeleccionado
            : n.nombreSeleccionado + u" ("_s + n.detalleSeleccionado + u')';
    // Shown as it will be stored: a long detail does not fit the column.
    if (Campo *c = campo(u"contacto"_s); c && c->descriptor && c->descriptor->tamano > 0)
        texto = cortarCaracteres(texto, c->descriptor->tamano);
    ponerEnCampo(u"contacto"_s, texto);
}

// Names come from the label beside each code field, that is, what the view shows; a missing field
// or label gives an empty name. The other values are the fields' current, possibly unsaved,
// contents.
CorreoIncidencia TformGIncidencia::correoActual()
{
    const auto nombre = [this](const QString &columna) {
        Campo *c = campo(columna);
        return c && c->nombre ? c->nombre->text() : QString();
    };
    const DatosConfiguracion &cfg = datosConfiguracion();
    DatosCorreoIncidencia d;
    d.codigo = registro().codigo();
    d.fecha = valorCampo(u"fecha"_s).toDateTime();
    d.codigoCliente = valorCampo(u"codigocliente"_s).toLongLong();
    d.nombreCliente = nombre(u"codigocliente"_s);
    d.nombreRecurso = nombre(u"codigorecurso"_s);
    d.estado = valorCampo(u"estado"_s).toString();
    d.asunto = valorCampo(u"asunto"_s).toString();
    d.nombreTecnico = nombre(u"codigotecnico"_s);
    d.prioridad = valorCampo(u"prioridad"_s).toString();
    d.descripcion = valorCampo(u"incidencia"_s).toString();
    d.completado = valorCampo(u"completado"_s).toLongLong();
    d.fechaResolucion = valorCampo(u"fecharesolucion"_s).toDateTime();
    d.resolucion = valorCampo(u"incidenciaresolucion"_s).toString();
    d.empresaNombre = cfg.empresaNombre;
    d.empresaDireccion = cfg.empresaDireccion;
    d.empresaTelefono = cfg.empresaTelefono;
    return componerEmailIncidencia(d);
}

// Shared by both mail buttons and by trasGuardar; only the destination differs. The dialog is
// modal and sends through the configured server.
void TformGIncidencia::enviarEmail(const QString &destino)
{
    const VentanaOcupada ocupada(this);
    const CorreoIncidencia correo = correoActual();
    MensajeEmail m;
    // The user's own technician signs when there is one; else the incident's, from the
    // mail account.
    if (!obtenerEmailTecnicoUsuario(datosSesion().codigoUsuario, m.emailEmisor, m.nombreEmisor)) {
        Campo *t = campo(u"codigotecnico"_s);
        m.nombreEmisor = t && t->nombre ? t->nombre->text() : QString();
        m.emailEmisor = datosConfiguracion().emailUsuario;
    }
    m.emailDestino = destino;
    m.asunto = correo.asunto;
    m.cuerpo = correo.cuerpo;
    TformEnvioEmail ventana(this);
    ventana.rellenar(m);
    // The send's outcome is not examined, and mailing changes nothing in the incident.
    ventana.exec();
}

void TformGIncidencia::bEnviarEmailClick()
{
    // Whatever obtenerCampo returns in valor becomes the recipient; when it is empty, the dialog
    // focuses the recipient field for typing.
    const qint64 tecnico = valorCampo(u"codigotecnico"_s).toLongLong();
    enviarEmail(obtenerCampo(tecnico, u"tecnico"_s, u"email1"_s).valor);
}

void TformGIncidencia::bEnviarContactoClick()
{
    // The contact's address is tried first; when it is empty, the mail goes to the assigned
    // technician instead.
    QString destino = obtenerEmailContacto(registro().entero(u"codigocontacto"));
    if (destino.isEmpty()) {
        const qint64 tecnico = valorCampo(u"codigotecnico"_s).toLongLong();
        destino = obtenerCampo(tecnico, u"tecnico"_s, u"email1"_s).valor;
    }
    enviarEmail(destino);
}

void TformGIncidencia::bParteClick()
{
    // The button state is recomputed first, so a click on a button that should now be off, for
    // example because a work order was opened meanwhile, does nothing.
    actualizarBotones();
    if (!bParte->isEnabled())
        return;
    const VentanaOcupada ocupada(this);
    // Below 100 %, the user may close the incident first; answering no keeps its state, and either
    // way the work order opens.
    if (valorCampo(u"completado"_s).toLongLong() != 100
        && mensajes().preguntaSiNo(
                u"¿Desea finalizar la incidencia antes de emitir el parte de trabajo?"_s)) {
        ponerEnCampo(u"completado"_s, 100);
        ponerEnCampo(u"fecharesolucion"_s, ahora());
        ponerEnCampo(u"estado"_s, resuelto);
    }
    // The factory hands the values over and puts the navigation state back afterwards; the
    // work order's buffer cuts the description to its remarks' length.
    (void)abrirVistaEdicion(u"TformGParte"_s,
                            {ModoVista::Nuevo,
                             0,
                             {{u"codigocliente"_s, valorCampo(u"codigocliente"_s)},
                              {u"observacion"_s, valorCampo(u"incidencia"_s)},
                              {u"tecnico1"_s, valorCampo(u"codigotecnico"_s)}}},
                            this);
    // Refreshed after the call, as the set of open work-order views may have changed.
    actualizarBotones();
}

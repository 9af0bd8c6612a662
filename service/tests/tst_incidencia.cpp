/*
 * Tests the incident window and the mail text it composes, against a test database with no
 * display. Each test empties the tables, loads the default settings, and logs in user 7 with
 * rights to modify. It inserts four customers, technicians 1 to 3 (technician 1 has no mail),
 * resource 5, and three contacts: one of customer 42, one with a null customer and one with
 * customer 0. The lookup records each entity asked for. For a contact it also fills the
 * navigation's selected code, name and detail from members a test may change before opening.
 * Helpers open windows by name, fill valid values, tab out of a field, read one value as text, and
 * act on a modal window.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "Configuracion.h"
#include "CorreoIncidencia.h"
#include "DatosSesion.h"
#include "EstadoNavegacion.h"
#include "ListasServicio.h"
#include "MensajesGrabados.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "TablaResultado.h"
#include "UnidadEnvioEmail.h"
#include "UnidadGIncidencia.h"
#include "UnidadGParte.h"
#include "UnidadModuloDatos.h"
#include "VistaEdicion.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The incident window, driven without a display against a real server, and the text of its
// mails.
class TstIncidencia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once: isolated settings, a created database, the shared module connected, and the
    // windows registered by name.
    void initTestCase();
    void init();
    void cleanup();
    void correo_data();
    void correo();
    void nuevaConValoresPorDefecto();
    void comprobaciones_data();
    void comprobaciones();
    void reglasDeResolucion_data();
    void reglasDeResolucion();
    void estadoMasLargo();
    void asuntoComoDescripcion();
    void contacto_data();
    void contacto();
    void anadirOtra();
    void emailAlTecnico();
    void emailAlContactoSinDireccion();
    void parteDesdeIncidencia();
    void sinSegundaVentanaDeParte();

private:
    std::unique_ptr<QDialog> abrir(const AperturaVista &apertura, TformGIncidencia *&vista);
    template<typename T = QLineEdit>
    T *campo(QWidget *v, const QString &nombre)
    {
        return v->findChild<T *>(nombre);
    }
    // Fills what the checks ask for with valid values.
    void completar(TformGIncidencia *v);
    // Moves the focus into the field and out of it again, as Tab does.
    void entrarYSalir(QWidget *editor);
    QString texto(const QString &sql);
    // Runs `accion` on the modal window that `disparar` opens, then closes it.
    template<typename T>
    void enVentanaModal(const std::function<void()> &disparar,
                        const std::function<void(T *)> &accion);

    BaseDatosPrueba bd_;
    QTemporaryDir carpeta_;
    std::unique_ptr<MensajesGrabados> mensajes_;
    QList<EntidadSeleccion> pedidas_;
    qint64 contactoElegido_ = 0;
    QString detalleContacto_;
};

void TstIncidencia::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    registrarVentanasServicio();
}

void TstIncidencia::init()
{
    QVERIFY(bd_.vaciar());
    // An empty settings file: the program's own defaults.
    cargarConfiguracion();
    datosSesion().codigoUsuario = 7;
    datosSesion().puedeModificar = true;
    for (const char *sql :
         {"INSERT INTO tercero (codigo, nombre, tipo) VALUES (2, 'Talleres Ruiz', 'Cliente'), "
          "(7, 'Clínica Sonrisa', 'Cliente'), (42, 'Hotel Mirador', 'Cliente'), "
          "(5, 'Cliente genérico', 'Cliente')",
          "INSERT INTO tecnico (codigo, nombre, email1) VALUES (1, 'Indeterminado', NULL), "
          "(2, 'Ana Gil', 'ana@taller.example'), (3, 'Luis Mora', 'luis@taller.example') ON "
          "DUPLICATE KEY UPDATE nombre = VALUES(nombre), email1 = VALUES(email1)",
          "INSERT INTO recurso (codigo, nombre, ubicacion) VALUES (5, 'Servidor de la oficina', "
          "'Sala')",
          "INSERT INTO contacto (codigo, nombre, codigotercero, emailempresa1) VALUES "
          "(10, 'Marta Herrero', 42, 'marta@mirador.example'), (11, 'Sin empresa', NULL, NULL), "
          "(12, 'Empresa cero', 0, NULL)"})
        VERIFICAR_BD(bd_.conexion().ejecutar(QString::fromUtf8(sql)), bd_.conexion());
    // A fresh recorder per test.
    mensajes_ = std::make_unique<MensajesGrabados>();
    pedidas_.clear();
    // Contact 10 and its detail by default. contacto() sets its own before opening the window.
    contactoElegido_ = 10;
    detalleContacto_ = u"Email: marta@mirador.example - Móvil: 600 111 222"_s;
    // A non-contact lookup answers 5 for a resource and 3 otherwise.
    abrirSeleccionCodigo = [this](EntidadSeleccion entidad, QWidget *) -> qint64 {
        pedidas_ << entidad;
        if (entidad != EntidadSeleccion::Contacto)
            return entidad == EntidadSeleccion::Recurso ? 5 : 3;
        // The window reads the contact's name and detail from the navigation state, so they are
        // set before the code is returned.
        navegacion().codigoSeleccionado = contactoElegido_;
        navegacion().nombreSeleccionado = texto(u"SELECT nombre FROM contacto WHERE codigo = "_s
                                                + QString::number(contactoElegido_));
        navegacion().detalleSeleccionado = detalleContacto_;
        return contactoElegido_;
    };
}

void TstIncidencia::cleanup()
{
    mensajes_.reset();
    // Cleared, so no later lookup calls a lambda that captures this test object.
    abrirSeleccionCodigo = nullptr;
}

// Builds by registered name. The view is null if another class comes back. The window is shown and
// activated for the focus checks.
std::unique_ptr<QDialog> TstIncidencia::abrir(const AperturaVista &apertura,
                                              TformGIncidencia *&vista)
{
    std::unique_ptr<QDialog> d = crearVistaEdicion(u"TformGIncidencia"_s, apertura, nullptr);
    vista = qobject_cast<TformGIncidencia *>(d.get());
    if (vista) {
        vista->show();
        vista->activateWindow();
        (void)QTest::qWaitForWindowActive(vista);
    }
    return d;
}

// Values that pass every check: customer 2, resource 5, a subject, a description and technician 2.
// The lists keep their defaults.
void TstIncidencia::completar(TformGIncidencia *v)
{
    campo(v, u"codigocliente"_s)->setText(u"2"_s);
    campo(v, u"codigorecurso"_s)->setText(u"5"_s);
    campo(v, u"asunto"_s)->setText(u"No imprime"_s);
    campo<QPlainTextEdit>(v, u"incidencia"_s)->setPlainText(u"La impresora no responde."_s);
    campo(v, u"codigotecnico"_s)->setText(u"2"_s);
}

// Focus is polled because setFocus may land later. The Tab then runs the field's exit handling.
void TstIncidencia::entrarYSalir(QWidget *editor)
{
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key_Tab);
}

// Returns "(nulo)" on a failed query, no row or a null value, which keeps a null apart from empty
// text.
QString TstIncidencia::texto(const QString &sql)
{
    TablaResultado t;
    if (!bd_.conexion().consultar(sql, {}, t) || t.filas() == 0 || t.columna(0).esNulo(0))
        return u"(nulo)"_s;
    return t.columna(0).comoTexto(0);
}

// disparar blocks until the modal closes, so the zero-delay timer runs inside the modal's own
// loop. There it takes the active modal as T, runs accion and rejects it, which lets disparar
// return. If no T is active, vista stays false and the check fails.
template<typename T>
void TstIncidencia::enVentanaModal(const std::function<void()> &disparar,
                                   const std::function<void(T *)> &accion)
{
    bool vista = false;
    QTimer::singleShot(0, this, [&] {
        auto *v = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!v)
            return;
        vista = true;
        accion(v);
        v->reject();
    });
    disparar();
    QVERIFY2(vista, "la ventana no se ha abierto");
}

void TstIncidencia::correo_data()
{
    QTest::addColumn<qint64>("completado");
    QTest::addColumn<QString>("asunto");
    QTest::addColumn<QString>("cuerpo");
    // The state goes in at %1. Every line ends in CR LF, including those inside the description.
    const QString cabecera = u"Incidencia nº: 15\r\n"
                             u"Fecha alta: 03/02/2026 09:05:00\r\n"
                             u"Cliente: 42 - Hotel Mirador\r\n"
                             u"Recurso: Servidor de la oficina\r\n"
                             u"Estado: %1\r\n"
                             u"Asunto: Copias fallidas\r\n"
                             u"Técnico responsable: Ana Gil\r\n"
                             u"Prioridad: Alta\r\n"
                             u"\r\n"
                             u"Descripción:\r\n"
                             u"\r\n"
                             u"La copia de anoche\r\nno terminó.\r\n"_s;
    // 40% gives "En curso" and a subject that repeats the incident's subject.
    QTest::newRow("en curso") << qint64(40) << u"Incidencia [15] Copias fallidas"_s
                              << cabecera.arg(u"En curso"_s);
    // 100% gives "Resuelto", a "RESUELTA" subject, and adds the resolution date, the resolution
    // text and the company footer.
    QTest::newRow("resuelta") << qint64(100) << u"Incidencia [15] RESUELTA"_s
                              << cabecera.arg(u"Resuelto"_s)
                    + u"\r\n"
                      u"\r\n"
                      u"Fecha resolución: 04/02/2026\r\n"
                      u"Texto resolución: \r\n"
                      u"\r\n"
                      u"Disco cambiado.\r\nCopia repetida.\r\n"
                      u"\r\n"
                      u"\r\n"
                      u"-----------------------------\r\n"
                      u"Trevanox Servicios, S.L.\r\n"
                      u"Calle Mayor, 1\r\n"
                      u"918 000 000\r\n"_s;
}

// Byte for byte: CR LF ends every line, also inside the texts, whatever breaks they had.
void TstIncidencia::correo()
{
    QFETCH(qint64, completado);
    QFETCH(QString, asunto);
    QFETCH(QString, cuerpo);
    DatosCorreoIncidencia d;
    d.codigo = 15;
    d.fecha = QDateTime(QDate(2026, 2, 3), QTime(9, 5));
    d.codigoCliente = 42;
    d.nombreCliente = u"Hotel Mirador"_s;
    d.nombreRecurso = u"Servidor de la oficina"_s;
    d.estado = completado == 100 ? u"Resuelto"_s : u"En curso"_s;
    d.asunto = u"Copias fallidas"_s;
    d.nombreTecnico = u"Ana Gil"_s;
    d.prioridad = u"Alta"_s;
    // LF only here and CR LF in the resolution. Both must come out as CR LF.
    d.descripcion = u"La copia de anoche\nno terminó."_s;
    d.completado = completado;
    d.fechaResolucion = QDateTime(QDate(2026, 2, 4), QTime(0, 0));
    d.resolucion = u"Disco cambiado.\r\nCopia repetida."_s;
    d.empresaNombre = u"Trevanox Servicios, S.L."_s;
    d.empresaDireccion = u"Calle Mayor, 1"_s;
    d.empresaTelefono = u"918 000 000"_s;
    const CorreoIncidencia c = componerEmailIncidencia(d);
    QCOMPARE(c.asunto, asunto);
    // Compared as UTF-8 bytes, so accented letters and line ends must match exactly.
    QCOMPARE(c.cuerpo.toUtf8(), cuerpo.toUtf8());
}

void TstIncidencia::nuevaConValoresPorDefecto()
{
    TformGIncidencia *v = nullptr;
    const auto d = abrir({}, v);
    QVERIFY(v);
    QCOMPARE(v->windowTitle(), u"Añadir Incidencia..."_s);
    QCOMPARE(campo<QComboBox>(v, u"estado"_s)->currentText(), u"Pendiente tarea técnica"_s);
    QCOMPARE(campo<QComboBox>(v, u"prioridad"_s)->currentText(), u"Media"_s);
    QCOMPARE(campo<QComboBox>(v, u"tipo"_s)->currentText(), u"Asistencia técnica"_s);
    // The list sizes: 3 priorities, 9 states and 5 types.
    QCOMPARE(campo<QComboBox>(v, u"prioridad"_s)->count(), 3);
    QCOMPARE(campo<QComboBox>(v, u"estado"_s)->count(), 9);
    QCOMPARE(campo<QComboBox>(v, u"tipo"_s)->count(), 5);
    QCOMPARE(campo(v, u"codigotecnico"_s)->text(), u"1"_s);
    QCOMPARE(campo(v, u"completado"_s)->text(), u"0"_s);
    QVERIFY(!campo<QCheckBox>(v, u"aceptada"_s)->isChecked());
    // A preset code shows its name at once.
    QCOMPARE(v->findChild<QLabel *>(u"lblSelTecnico"_s)->text(), u"Indeterminado"_s);
    const QDateTime fecha = campo<QDateTimeEdit>(v, u"fecha"_s)->dateTime();
    // The date is preset to now, within a minute.
    QVERIFY(qAbs(fecha.secsTo(QDateTime::currentDateTime())) < 60);
    QCOMPARE(QApplication::focusWidget(), campo<QWidget>(v, u"fecha"_s));
    QVERIFY(v->casillaAnadirOtra()->isVisible());
    // On a new incident the mail button is off, while the contact's mail and the work order are
    // on.
    QVERIFY(!v->botonEmail()->isEnabled());
    QVERIFY(v->botonEmailContacto()->isEnabled());
    QVERIFY(v->botonParte()->isEnabled());

    completar(v);
    QVERIFY(v->BAceptarClick());
    // Stored as 'N' not accepted, 0% done, technician 2 typed over the preset 1, and creator 7
    // from the session.
    QCOMPARE(texto(u"SELECT CONCAT_WS('|', estado, prioridad, tipo, aceptada, completado, "
                   u"codigotecnico, codusuarioa) FROM incidencia"_s),
             u"Pendiente tarea técnica|Media|Asistencia técnica|N|0|2|7"_s);
}

void TstIncidencia::comprobaciones_data()
{
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("mensaje");
    // Codes 99, 0 and 98 match no rows, and an empty value leaves the field blank or a list
    // unselected.
    QTest::newRow("cliente") << u"codigocliente"_s << u"99"_s
                             << u"El cliente seleccionado no existe."_s;
    QTest::newRow("recurso") << u"codigorecurso"_s << u"0"_s
                             << u"El recurso seleccionado no existe."_s;
    QTest::newRow("asunto") << u"asunto"_s << QString()
                            << u"Debe especificar el asunto de la Incidencia."_s;
    QTest::newRow("prioridad") << u"prioridad"_s << QString()
                               << u"Debe especificar la prioridad de la Incidencia."_s;
    QTest::newRow("descripción") << u"incidencia"_s << QString()
                                 << u"Debe especificar la descripción de la Incidencia."_s;
    QTest::newRow("estado") << u"estado"_s << QString()
                            << u"Debe especificar el estado de la Incidencia."_s;
    QTest::newRow("tipo") << u"tipo"_s << QString()
                          << u"Debe especificar el tipo de la Incidencia."_s;
    QTest::newRow("técnico") << u"codigotecnico"_s << u"98"_s
                             << u"El técnico seleccionado no existe."_s;
}

// Each check in its turn: everything before it valid, its field wrong and everything after it
// wrong too, so that only the order decides which message comes.
void TstIncidencia::comprobaciones()
{
    QFETCH(QString, columna);
    QFETCH(QString, valor);
    QFETCH(QString, mensaje);
    // The order in which the window runs its checks.
    static const QStringList orden {u"codigocliente"_s, u"codigorecurso"_s, u"asunto"_s,
                                    u"prioridad"_s,     u"incidencia"_s,    u"estado"_s,
                                    u"tipo"_s,          u"codigotecnico"_s};
    TformGIncidencia *v = nullptr;
    const auto d = abrir({}, v);
    completar(v);
    // Sets whichever widget carries the name. Empty text on a list sets index -1, so nothing is
    // selected.
    const auto poner = [&](const QString &c, const QString &x) {
        if (auto *l = campo(v, c))
            l->setText(x);
        else if (auto *t = campo<QPlainTextEdit>(v, c))
            t->setPlainText(x);
        else if (auto *lista = campo<QComboBox>(v, c))
            lista->setCurrentIndex(x.isEmpty() ? -1 : lista->findText(x));
    };
    // From the tested field on, the tested field gets its value, every later code gets 97 (no such
    // row) and every later text is emptied. For "asunto", the subject and the four fields after it
    // go empty and the technician gets 97, yet the subject's message must come.
    for (qsizetype i = orden.indexOf(columna); i < orden.size(); ++i)
        poner(orden[i],
              orden[i] == columna ? valor : (orden[i].startsWith(u"codigo") ? u"97"_s : QString()));
    QVERIFY(!v->BAceptarClick());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso), QStringList {mensaje});
    // Focus lands on the failing field and nothing is stored.
    QCOMPARE(QApplication::focusWidget(), campo<QWidget>(v, columna));
    QCOMPARE(texto(u"SELECT COUNT(*) FROM incidencia"_s), u"0"_s);
}

// The expected stored completion, state, accepted flag, and whether the resolution date is today.
void TstIncidencia::reglasDeResolucion_data()
{
    QTest::addColumn<QString>("accion");
    QTest::addColumn<QString>("completado");
    QTest::addColumn<QString>("estado");
    QTest::addColumn<bool>("aceptada");
    QTest::addColumn<bool>("resueltaHoy");
    // Typing 100 resolves and accepts with today's date, while 50 changes nothing else. Choosing
    // "Resuelto" sets 100. Switching back to "En curso" keeps 100, the acceptance and the date. A
    // typed resolution date resolves without accepting.
    QTest::newRow("100 tecleado") << u"completado"_s << u"100"_s << u"Resuelto"_s << true << true;
    QTest::newRow("50 tecleado") << u"completado50"_s << u"50"_s << u"Pendiente tarea técnica"_s
                                 << false << false;
    QTest::newRow("Resuelto elegido") << u"estado"_s << u"100"_s << u"Resuelto"_s << true << true;
    QTest::newRow("Resuelto y luego En curso")
            << u"estadoVuelta"_s << u"100"_s << u"En curso"_s << true << true;
    QTest::newRow("fecha de resolución tecleada")
            << u"fecha"_s << u"100"_s << u"Resuelto"_s << false << false;
    // Tabbing through a stored resolved incident changes nothing, so its old date and
    // non-acceptance remain.
    QTest::newRow("tabulando por una resuelta")
            << u"tabular"_s << u"100"_s << u"Resuelto"_s << false << false;
}

void TstIncidencia::reglasDeResolucion()
{
    QFETCH(QString, accion);
    QFETCH(QString, completado);
    QFETCH(QString, estado);
    QFETCH(bool, aceptada);
    QFETCH(bool, resueltaHoy);
    // A stored incident, resolved long ago and never accepted, for the tabbing case; the others
    // change a fresh one of the same data.
    const bool resuelta = accion == u"tabular";
    // Incident 1: resolved at 100% with an old date for the tabbing case, otherwise pending at 0%
    // with no date.
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"INSERT INTO incidencia (codigo, fecha, codigocliente, codigorecurso, "
                         u"asunto, incidencia, prioridad, estado, tipo, codigotecnico, completado, "
                         u"fecharesolucion, aceptada) VALUES (1, '2026-01-10 10:00:00', 2, 5, 'A', "
                         u"'B', 'Media', :pEstado, 'Mantenimiento', 2, :pCompletado, :pFecha, "
                         u"'N')"_s,
                         {{u"pEstado"_s, resuelta ? u"Resuelto"_s : u"Pendiente tarea técnica"_s},
                          {u"pCompletado"_s, resuelta ? 100 : 0},
                          {u"pFecha"_s,
                           resuelta ? QVariant(QDateTime(QDate(2020, 1, 1), QTime(12, 0)))
                                    : QVariant()}}),
                 bd_.conexion());
    TformGIncidencia *v = nullptr;
    const auto d = abrir({ModoVista::Modificar, 1, {}}, v);
    auto *txtCompletado = campo(v, u"completado"_s);
    auto *cmbEstado = campo<QComboBox>(v, u"estado"_s);
    auto *fechaRes = campo<QDateTimeEdit>(v, u"fecharesolucion"_s);
    // Picks the state and tabs out, so the list's exit handling runs as a user's would.
    const auto elegir = [&](const QString &valor) {
        cmbEstado->setFocus();
        QTRY_VERIFY(cmbEstado->hasFocus());
        cmbEstado->setCurrentIndex(cmbEstado->findText(valor));
        QTest::keyClick(cmbEstado, Qt::Key_Tab);
    };
    if (accion.startsWith(u"completado")) {
        txtCompletado->setFocus();
        QTRY_VERIFY(txtCompletado->hasFocus());
        // Selected first, so the typed digits replace the stored 0.
        txtCompletado->selectAll();
        QTest::keyClicks(txtCompletado, accion == u"completado" ? u"100"_s : u"50"_s);
        QTest::keyClick(txtCompletado, Qt::Key_Tab);
    } else if (accion == u"estado") {
        elegir(u"Resuelto"_s);
    } else if (accion == u"estadoVuelta") {
        elegir(u"Resuelto"_s);
        elegir(u"En curso"_s);
    } else if (accion == u"fecha") {
        fechaRes->setFocus();
        QTRY_VERIFY(fechaRes->hasFocus());
        // Typed section by section into the date editor. The row expects that date stored.
        QTest::keyClicks(fechaRes, u"050220261030"_s);
        QTest::keyClick(fechaRes, Qt::Key_Tab);
    } else {
        // The tabbing case: through completion, state and resolution date without typing anything.
        for (QWidget *w : std::initializer_list<QWidget *> {txtCompletado, cmbEstado, fechaRes})
            entrarYSalir(w);
    }
    QVERIFY(v->BAceptarClick());
    QCOMPARE(texto(u"SELECT completado FROM incidencia"_s), completado);
    QCOMPARE(texto(u"SELECT estado FROM incidencia"_s), estado);
    QCOMPARE(texto(u"SELECT aceptada FROM incidencia"_s), aceptada ? u"S"_s : u"N"_s);
    // Compares the day only: today when resolved now, the typed day, the old day kept, or null.
    const QString fecha = texto(u"SELECT DATE(fecharesolucion) FROM incidencia"_s);
    if (resueltaHoy)
        QCOMPARE(fecha, QDate::currentDate().toString(Qt::ISODate));
    else if (accion == u"fecha")
        QCOMPARE(fecha, u"2026-02-05"_s);
    else if (resuelta)
        QCOMPARE(fecha, u"2020-01-01"_s);
    else
        QCOMPARE(fecha, u"(nulo)"_s);
}

// The longest state of the list is stored whole and shows again when reopened.
void TstIncidencia::estadoMasLargo()
{
    const QString largo = u"Resuelto pendiente confirmación"_s;
    TformGIncidencia *v = nullptr;
    auto d = abrir({}, v);
    completar(v);
    // Picks the list entry with that text.
    campo<QComboBox>(v, u"estado"_s)->setCurrentText(largo);
    QVERIFY(v->BAceptarClick());
    QCOMPARE(texto(u"SELECT estado FROM incidencia"_s), largo);
    const qint64 codigo = texto(u"SELECT codigo FROM incidencia"_s).toLongLong();
    // Reopened in Modificar: the stored text selects the same entry, and accepting again raises no
    // message.
    d = abrir({ModoVista::Modificar, codigo, {}}, v);
    QCOMPARE(campo<QComboBox>(v, u"estado"_s)->currentText(), largo);
    QVERIFY(v->BAceptarClick());
    QCOMPARE(mensajes_->registros().size(), 0);
}

void TstIncidencia::asuntoComoDescripcion()
{
    TformGIncidencia *v = nullptr;
    const auto d = abrir({}, v);
    auto *asunto = campo(v, u"asunto"_s);
    auto *descripcion = campo<QPlainTextEdit>(v, u"incidencia"_s);
    asunto->setFocus();
    QTRY_VERIFY(asunto->hasFocus());
    // Leaving the subject copies it into the empty description.
    QTest::keyClicks(asunto, u"Sin red"_s);
    QTest::keyClick(asunto, Qt::Key_Tab);
    QCOMPARE(descripcion->toPlainText(), u"Sin red"_s);
    // A description of its own stays.
    descripcion->setPlainText(u"El switch no enciende."_s);
    asunto->setFocus();
    QTRY_VERIFY(asunto->hasFocus());
    QTest::keyClicks(asunto, u" en la planta"_s);
    QTest::keyClick(asunto, Qt::Key_Tab);
    QCOMPARE(descripcion->toPlainText(), u"El switch no enciende."_s);
}

void TstIncidencia::contacto_data()
{
    // The configured default customer for new incidents.
    QTest::addColumn<qint64>("clientePorDefecto"); // "Incidencia - Código cliente"
    QTest::addColumn<QString>("cliente"); // typed before the pick
    QTest::addColumn<qint64>("elegido");
    QTest::addColumn<QString>("detalle");
    QTest::addColumn<QString>("clienteFinal");
    QTest::addColumn<QString>("textoContacto");
    const QString detalle = u"Email: marta@mirador.example - Móvil: 600 111 222"_s;
    const QString conDetalle = u"Marta Herrero ("_s + detalle + u')';
    // Customer 0 and the configured default 5 are both replaced by the contact's company 42.
    // Customer 7, typed by the user, stays.
    QTest::newRow("sustituye el 0")
            << qint64(0) << u"0"_s << qint64(10) << detalle << u"42"_s << conDetalle;
    QTest::newRow("sustituye el de la configuración")
            << qint64(5) << u"5"_s << qint64(10) << detalle << u"42"_s << conDetalle;
    QTest::newRow("deja el ya elegido")
            << qint64(0) << u"7"_s << qint64(10) << detalle << u"7"_s << conDetalle;
    // Contacts 11 (null company) and 12 (company 0) leave the customer as it was, and their text
    // is the bare name.
    QTest::newRow("sin tercero") << qint64(5) << u"5"_s << qint64(11) << QString() << u"5"_s
                                 << u"Sin empresa"_s;
    QTest::newRow("tercero 0") << qint64(5) << u"5"_s << qint64(12) << QString() << u"5"_s
                               << u"Empresa cero"_s;
    const QString largo = QString(u"x"_s).repeated(120);
    // Name plus "(" and the detail, cut to 100 characters.
    QTest::newRow("detalle largo") << qint64(0) << u"0"_s << qint64(10) << largo << u"42"_s
                                   << QString(u"Marta Herrero ("_s + largo).left(100);
}

void TstIncidencia::contacto()
{
    QFETCH(qint64, clientePorDefecto);
    QFETCH(QString, cliente);
    QFETCH(qint64, elegido);
    QFETCH(QString, detalle);
    QFETCH(QString, clienteFinal);
    QFETCH(QString, textoContacto);
    datosConfiguracion().incidenciaCodigoCliente = clientePorDefecto;
    contactoElegido_ = elegido;
    detalleContacto_ = detalle;
    TformGIncidencia *v = nullptr;
    const auto d = abrir({}, v);
    completar(v);
    // Replaces completar's customer 2 with this row's.
    campo(v, u"codigocliente"_s)->setText(cliente);
    // "+" in the contact's text opens the contact lookup, from the customer's field.
    auto *contacto = campo(v, u"contacto"_s);
    contacto->setFocus();
    QTRY_VERIFY(contacto->hasFocus());
    QTest::keyClick(contacto, Qt::Key_Plus);
    QCOMPARE(pedidas_, QList<EntidadSeleccion> {EntidadSeleccion::Contacto});
    QCOMPARE(campo(v, u"codigocliente"_s)->text(), clienteFinal);
    QCOMPARE(contacto->text(), textoContacto);
    QVERIFY(v->BAceptarClick());
    // The stored contact code, customer and contact text, joined with '|'.
    QCOMPARE(texto(u"SELECT CONCAT_WS('|', codigocontacto, codigocliente, contacto) FROM "
                   u"incidencia"_s),
             QString::number(elegido) + u'|' + clienteFinal + u'|' + textoContacto);
}

void TstIncidencia::anadirOtra()
{
    TformGIncidencia *v = nullptr;
    const auto d = abrir({}, v);
    // With "add another" ticked, accepting stores the incident but returns false, because the
    // window stays open for the next one.
    v->casillaAnadirOtra()->setChecked(true);
    completar(v);
    campo<QComboBox>(v, u"prioridad"_s)->setCurrentText(u"Alta"_s);
    QVERIFY(!v->BAceptarClick());
    // Stored, and the window shows a fresh incident with the defaults.
    QCOMPARE(texto(u"SELECT CONCAT_WS('|', COUNT(*), MAX(prioridad)) FROM incidencia"_s),
             u"1|Alta"_s);
    QVERIFY(v->isVisible());
    // Back in Nuevo with the defaults and focus on the date.
    QCOMPARE(v->modo(), ModoVista::Nuevo);
    QCOMPARE(campo<QComboBox>(v, u"prioridad"_s)->currentText(), u"Media"_s);
    QCOMPARE(campo(v, u"asunto"_s)->text(), QString());
    QCOMPARE(campo(v, u"codigotecnico"_s)->text(), u"1"_s);
    QCOMPARE(QApplication::focusWidget(), campo<QWidget>(v, u"fecha"_s));
    completar(v);
    campo(v, u"asunto"_s)->setText(u"Otra"_s);
    // Unticked, the second accept stores and closes.
    v->casillaAnadirOtra()->setChecked(false);
    QVERIFY(v->BAceptarClick());
    QCOMPARE(texto(u"SELECT GROUP_CONCAT(asunto ORDER BY codigo SEPARATOR '|') FROM "
                   u"incidencia"_s),
             u"No imprime|Otra"_s);
}

// "Enviar email" ticked: once stored, the mail to the technician with the new code; the
// user's own technician signs it.
void TstIncidencia::emailAlTecnico()
{
    // User 7 is linked to technician 3, whose mail and name sign the message.
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"INSERT INTO usuario (codigo, nick, nombre, codigotecnico) VALUES (7, "
                         u"'luis', 'Luis', 3)"_s),
                 bd_.conexion());
    TformGIncidencia *v = nullptr;
    const auto d = abrir({}, v);
    completar(v);
    v->casillaEnviarEmail()->setChecked(true);
    MensajeEmail visto;
    // After storing, Aceptar opens the mail window modally. Its message is read and the window
    // rejected, so nothing is sent.
    enVentanaModal<TformEnvioEmail>([&] { QVERIFY(v->BAceptarClick()); },
                                    [&](TformEnvioEmail *e) { visto = e->mensaje(); });
    const QString codigo = texto(u"SELECT codigo FROM incidencia"_s);
    QCOMPARE(visto.asunto, u"Incidencia ["_s + codigo + u"] No imprime"_s);
    // The message body puts a bare line feed after the code.
    QVERIFY(visto.cuerpo.startsWith(u"Incidencia nº: "_s + codigo + u"\n"_s));
    // Sent to technician 2, the incident's.
    QCOMPARE(visto.emailDestino, u"ana@taller.example"_s);
    QCOMPARE(visto.emailEmisor, u"luis@taller.example"_s);
    QCOMPARE(visto.nombreEmisor, u"Luis Mora"_s);
}

// A contact without an address: the mail goes to the technician; without a technician of
// the user, the incident's technician signs with the mail account.
void TstIncidencia::emailAlContactoSinDireccion()
{
    // Used as the sender when the session user has no technician of its own.
    datosConfiguracion().emailUsuario = u"avisos@trevanox.example"_s;
    // Incident 15 has contact 11, who has no mail.
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"INSERT INTO incidencia (codigo, fecha, codigocliente, codigorecurso, "
                         u"asunto, incidencia, prioridad, estado, tipo, codigotecnico, completado, "
                         u"codigocontacto, aceptada) VALUES (15, NOW(), 2, 5, 'A', 'B', 'Media', "
                         u"'En curso', 'Otro', 2, 10, 11, 'N')"_s),
                 bd_.conexion());
    TformGIncidencia *v = nullptr;
    // In Zoom both mail buttons are on and the work order is off.
    const auto d = abrir({ModoVista::Zoom, 15, {}}, v);
    QVERIFY(v->botonEmail()->isEnabled());
    QVERIFY(v->botonEmailContacto()->isEnabled());
    QVERIFY(!v->botonParte()->isEnabled());
    MensajeEmail visto;
    enVentanaModal<TformEnvioEmail>([&] { v->botonEmailContacto()->click(); },
                                    [&](TformEnvioEmail *e) { visto = e->mensaje(); });
    // The mail goes to the incident's technician, signed with the configured account and that
    // technician's name.
    QCOMPARE(visto.emailDestino, u"ana@taller.example"_s);
    QCOMPARE(visto.emailEmisor, u"avisos@trevanox.example"_s);
    QCOMPARE(visto.nombreEmisor, u"Ana Gil"_s);
    QCOMPARE(visto.asunto, u"Incidencia [15] A"_s);
}

void TstIncidencia::parteDesdeIncidencia()
{
    // A 300-character description, longer than the observation can take.
    const QString larga = QString(u"d"_s).repeated(300);
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"INSERT INTO incidencia (codigo, fecha, codigocliente, codigorecurso, "
                         u"asunto, incidencia, prioridad, estado, tipo, codigotecnico, completado, "
                         u"aceptada) VALUES (3, NOW(), 7, 5, 'A', :pTexto, 'Media', 'En curso', "
                         u"'Otro', 3, 20, 'N')"_s,
                         {{u"pTexto"_s, larga}}),
                 bd_.conexion());
    TformGIncidencia *v = nullptr;
    const auto d = abrir({ModoVista::Modificar, 3, {}}, v);
    // Set beforehand, so the test can check it is restored.
    navegacion().modoEdicion = u"modificar"_s;
    // Answers yes to the question asked before the work order opens.
    mensajes_->responder(true);
    QString cliente;
    QString tecnico;
    qsizetype observacion = -1;
    bool incidenciaDesactivada = false;
    enVentanaModal<TformGParte>([&] { v->botonParte()->click(); },
                                [&](TformGParte *p) {
                                    cliente = p->registro().texto(u"codigocliente");
                                    tecnico = p->registro().texto(u"tecnico1");
                                    observacion = p->registro().texto(u"observacion").size();
                                    // A work order opened from an incident cannot open another
                                    // incident.
                                    incidenciaDesactivada = !p->botonIncidencia()->isEnabled();
                                });
    QCOMPARE(
            mensajes_->textos(Mensajes::Tipo::PreguntaSiNo),
            QStringList {u"¿Desea finalizar la incidencia antes de emitir el parte de trabajo?"_s});
    QCOMPARE(cliente, u"7"_s);
    QCOMPARE(tecnico, u"3"_s);
    // The description is cut to 255 characters.
    QCOMPARE(observacion, 255);
    QVERIFY(incidenciaDesactivada);
    // Finished in the window, not stored until Aceptar; the mode put back; no work order.
    QCOMPARE(campo(v, u"completado"_s)->text(), u"100"_s);
    QCOMPARE(campo<QComboBox>(v, u"estado"_s)->currentText(), u"Resuelto"_s);
    QVERIFY(!campo<QCheckBox>(v, u"aceptada"_s)->isChecked());
    QCOMPARE(texto(u"SELECT completado FROM incidencia"_s), u"20"_s);
    QCOMPARE(texto(u"SELECT COUNT(*) FROM partetrabajo"_s), u"0"_s);
    QCOMPARE(navegacion().modoEdicion, u"modificar"_s);
    QCOMPARE(v->modo(), ModoVista::Modificar);
}

// A work order that opened an incident gets no second work-order window from it.
void TstIncidencia::sinSegundaVentanaDeParte()
{
    // A work-order window is open before the incident window is built.
    const std::unique_ptr<QDialog> parte
            = crearVistaEdicion(u"TformGParte"_s, AperturaVista {}, nullptr);
    parte->show();
    TformGIncidencia *v = nullptr;
    const auto d = abrir({}, v);
    // With a work order already open, the work-order button is off, and calling its handler
    // directly does nothing and says nothing.
    QVERIFY(!v->botonParte()->isEnabled());
    v->bParteClick();
    QCOMPARE(mensajes_->registros().size(), 0);
}

QTEST_MAIN(TstIncidencia)
#include "tst_incidencia.moc"

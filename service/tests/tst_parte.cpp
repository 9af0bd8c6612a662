/*
 * Exercises the work-order editing window (TformGParte) with Qt Test against a real test database,
 * in three parts: pure helpers, the window driven through its widgets and handlers, and the list
 * that deletes work orders. Each test opens the window by its registered name through abrir, types
 * into fields or calls click handlers directly, then checks both the window's state and the stored
 * rows, reading single numbers back with real(). init empties the database and seeds clients,
 * technicians, an action, two articles, a counter at 42 and work order 1 numbered 42, so every
 * number a test expects follows from that seed. The messages the window raises are read back from
 * the MensajesGrabados object made fresh in init. Some tests install callbacks
 * (abrirSeleccionCodigo, registrarVistaEdicion, presentacionVistaPrevia) that answer selections,
 * open other windows or swallow previews; cleanup and a scope guard clear the first and last.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "Configuracion.h"
#include "DatosSesion.h"
#include "EdicionLineas.h"
#include "EstadoNavegacion.h"
#include "ListasServicio.h"
#include "MensajesGrabados.h"
#include "ModeloPaginas.h"
#include "PanelLineas.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "RegistroListas.h"
#include "ReglasParte.h"
#include "RejillaDatos.h"
#include "RejillaPrueba.h"
#include "TablaResultado.h"
#include "TformLista.h"
#include "UnidadGParte.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"
#include "VistaEdicion.h"
#include "VistaPreviaInforme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Finds a QLineEdit anywhere below the window by object name (findChild searches recursively) and
// returns null when none has that name.
QLineEdit *linea(QWidget *vista, const QString &nombre)
{
    return vista->findChild<QLineEdit *>(nombre);
}

// A stand-in for the incident window of another module: it records what it was opened with.
AperturaVista incidenciaAbierta;
// Counts how many times a registered factory built a window; init sets it back to 0, and both the
// incident and invoice factories add to it.
int incidenciasAbiertas = 0;

// A plain TformGBase built from md().tIncidencia, so the factories can hand back a real dialog
// that has BCancelarClick.
class IncidenciaPrueba : public TformGBase
{
public:
    explicit IncidenciaPrueba(QWidget *padre)
        : TformGBase(md().tIncidencia, padre)
    { }
};

// Registered as the maker of "TformGIncidencia": it counts the call and copies the navigation
// state as it is at that moment, before the dialog exists.
std::unique_ptr<QDialog> fabricarIncidencia(QWidget *padre)
{
    ++incidenciasAbiertas;
    // The record code is always 0 here; only the initial values come from
    // navegacion().valoresIniciales.
    incidenciaAbierta = {ModoVista::Nuevo, 0, navegacion().valoresIniciales};
    // The Nuevo above is replaced by the mode parsed from navegacion().modoEdicion, so
    // incidencia() sees the mode the work-order window set just before opening this one.
    incidenciaAbierta.modo = AperturaVista::desdeTexto(navegacion().modoEdicion).modo;
    auto v = std::make_unique<IncidenciaPrueba>(padre);
    // Queues a cancel for the next turn of the event loop, so the dialog closes with no input; the
    // dialog serves as the timer's context, so the call is dropped if it is destroyed first.
    QTimer::singleShot(0, v.get(), [v = v.get()] { v->BCancelarClick(); });
    return v;
}

} // namespace

// The work-order window, driven without a display against a real server.
class TstParte : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs initTestCase once, init and cleanup around every test function, and each _data
    // slot feeds rows to the slot of the same name.
    void initTestCase();
    void init();
    void cleanup();
    void totalHoras_data();
    void totalHoras();
    void numeroTecnicos();
    void nuevoConValoresPorDefecto();
    void numeracion_data();
    void numeracion();
    void numeroDuplicado_data();
    void numeroDuplicado();
    void cabeceraGuardadaAntesDeAplicar();
    void horas_data();
    void horas();
    void comprobacionEnOrden_data();
    void comprobacionEnOrden();
    void autocompletarLineas();
    void aceptarTodoONada();
    void zoomYLuegoModificar();
    void factura();
    void incidencia();
    void imprimir_data();
    void imprimir();
    void borrarDesdeLaLista_data();
    void borrarDesdeLaLista();

private:
    // Returns the owning pointer and sets vista to the same object cast to TformGParte, or null
    // when the cast fails; the caller must keep the returned pointer alive while it uses vista.
    std::unique_ptr<QDialog> abrir(const AperturaVista &apertura, TformGParte *&vista);
    // Returns column 0 of row 0 as a double, or -999 when the query fails, returns no rows or
    // returns NULL; SUM over no rows, for example, gives -999.
    double real(const QString &sql);

    // The test database; the window reaches it through md().bd, connected in initTestCase.
    BaseDatosPrueba bd_;
    // Holds the isolated settings for the whole run; it must stay valid until the last test ends.
    QTemporaryDir carpeta_;
    // Recreated in init and released in cleanup, so each test sees only its own messages.
    std::unique_ptr<MensajesGrabados> mensajes_;
};

// Order matters: settings are isolated before anything reads them, the database exists before
// md().bd connects to it, and the service windows are registered before any test opens one by
// name.
void TstParte::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    registrarVentanasServicio();
}

void TstParte::init()
{
    // Every test starts from an empty database, then reseeds the same rows.
    QVERIFY(bd_.vaciar());
    // User 7 with permission to modify; the window's editing depends on
    // datosSesion().puedeModificar being true.
    datosSesion().codigoUsuario = 7;
    datosSesion().puedeModificar = true;
    DatosConfiguracion &cfg = datosConfiguracion();
    // Every default technician and the indeterminate technician are code 1, seeded below as
    // "Indeterminado", so a new work order starts with all six places naming nobody.
    cfg.tecnico1 = cfg.tecnico2 = cfg.tecnico3 = cfg.tecnico4 = cfg.tecnico5 = cfg.tecnico6 = 1;
    cfg.tecnicoIndeterminado = 1;
    Conexion &bd = bd_.conexion();
    // The technician rows use ON DUPLICATE KEY UPDATE, so the insert also succeeds when a row with
    // code 1, 2 or 3 already exists. The counter at 42 makes the next drawn number 43, and work
    // order 1 already holds number 42, which numeroDuplicado collides with.
    for (const char *sql : {
                 "INSERT INTO tercero (codigo, nombre, tipo) VALUES (2, 'Talleres Ruiz', "
                 "'Cliente'), (3, 'Gestoría Marín', 'Cliente')",
                 "INSERT INTO tecnico (codigo, nombre) VALUES (1, 'Indeterminado'), (2, 'Ana'), "
                 "(3, 'Luis') ON DUPLICATE KEY UPDATE nombre = VALUES(nombre)",
                 "INSERT INTO accion (codigo, nombre) VALUES (5, 'Revisión')",
                 "INSERT INTO material (codigo, nombre, precioventa, stock) VALUES "
                 "(7, 'Cable', 12.5, 10), (8, 'Toma', 3, 10)",
                 "INSERT INTO contador (tabla, contador, serie) VALUES ('partetrabajo', 42, '')",
                 "INSERT INTO partetrabajo (codigo, numero, fecha, codigocliente, tecnico1, "
                 "tecnico2, tecnico3, tecnico4, tecnico5, tecnico6, facturado, descontado, "
                 "desplazamiento) VALUES (1, 42, '2026-12-01', 2, 2, 1, 1, 1, 1, 1, 'N', 'N', 'N')",
         })
        VERIFICAR_BD(bd.ejecutar(QString::fromUtf8(sql)), bd);
    // A fresh recorder, so messages from an earlier test never reach this one's checks.
    mensajes_ = std::make_unique<MensajesGrabados>();
    // No selection answer is installed unless a test sets one; autocompletarLineas does.
    abrirSeleccionCodigo = nullptr;
    incidenciasAbiertas = 0;
}

void TstParte::cleanup()
{
    // The recorder is released and the selection callback removed before the next init.
    mensajes_.reset();
    abrirSeleccionCodigo = nullptr;
}

std::unique_ptr<QDialog> TstParte::abrir(const AperturaVista &apertura, TformGParte *&vista)
{
    std::unique_ptr<QDialog> d = crearVistaEdicion(u"TformGParte"_s, apertura, nullptr);
    vista = qobject_cast<TformGParte *>(d.get());
    if (vista) {
        vista->show();
        vista->activateWindow();
        (void)QTest::qWaitForWindowActive(vista);
    }
    return d;
}

double TstParte::real(const QString &sql)
{
    TablaResultado t;
    if (!bd_.conexion().consultar(sql, {}, t) || t.filas() == 0 || t.columna(0).esNulo(0))
        return -999;
    return t.columna(0).comoReal(0);
}

// Puts the cursor on `columna` of the current row of `panel`, types `texto` in it and leaves
// the cell editor with Enter.
void TstParte::totalHoras_data()
{
    QTest::addColumn<QTime>("entrada");
    QTest::addColumn<QTime>("salida");
    // -1 marks the rows where calcularTotalHoras must return no value.
    QTest::addColumn<double>("horas"); // -1: none
    QTest::newRow("dos horas y media") << QTime(9, 0) << QTime(11, 30) << 2.5;
    // Times out of order give the absolute difference: 18:00 and 09:00 give 9.0, not the 15.0 of
    // going past midnight.
    QTest::newRow("salida antes que la entrada") << QTime(18, 0) << QTime(9, 0) << 9.0;
    QTest::newRow("iguales") << QTime(10, 0) << QTime(10, 0) << 0.0;
    QTest::newRow("sin entrada") << QTime() << QTime(11, 30) << -1.0;
    QTest::newRow("sin salida") << QTime(9, 0) << QTime() << -1.0;
}

void TstParte::totalHoras()
{
    QFETCH(QTime, entrada);
    QFETCH(QTime, salida);
    QFETCH(double, horas);
    const std::optional<double> h = calcularTotalHoras(entrada, salida);
    // The result must be empty exactly when the expected hours are -1, and must match them
    // otherwise.
    QCOMPARE(h.has_value(), horas >= 0);
    if (h)
        QCOMPARE(*h, horas);
}

// contarTecnicos counts the places whose code differs from its second argument, the indeterminate
// technician.
void TstParte::numeroTecnicos()
{
    // A typed null LongLong, as a database column with no value would hold.
    const QVariant nulo(QMetaType(QMetaType::LongLong));
    QCOMPARE(contarTecnicos({1, 1, 1, 1, 1, 1}, 1), 0);
    // Codes 3 and 4 differ from 1; the four places holding 1 do not count, giving 2.
    QCOMPARE(contarTecnicos({3, 4, 1, 1, 1, 1}, 1), 2);
    // An empty place names nobody.
    QCOMPARE(contarTecnicos({2, nulo, 1, nulo, 1, 1}, 1), 1);
    // A null, a zero and a blank text all count as no number; only 17 is a number.
    QVERIFY(numeroParteVacio(QVariant()));
    QVERIFY(numeroParteVacio(0));
    QVERIFY(numeroParteVacio(u" "_s));
    QVERIFY(!numeroParteVacio(17));
}

// A new work order with no opening data takes its defaults from configuration and today's date.
void TstParte::nuevoConValoresPorDefecto()
{
    TformGParte *v = nullptr;
    const auto d = abrir({}, v);
    QVERIFY(v);
    QCOMPARE(v->windowTitle(), u"Añadir Parte de trabajo..."_s);
    QCOMPARE(v->registro().texto(u"facturado"), u"N"_s);
    QCOMPARE(v->registro().entero(u"tecnico6"), 1);
    QCOMPARE(v->registro().valor(u"fecha").toDateTime().date(), QDate::currentDate());
    QVERIFY(v->botonAplicar()->isVisible());
    QVERIFY(v->botonAceptar()->isEnabled());
    // The task and material tabs stay closed until the header is stored.
    QVERIFY(!v->pestanas()->isTabEnabled(1));
    QVERIFY(!v->pestanas()->isTabEnabled(2));
    QCOMPARE(v->findChild<QLabel *>(u"lblt1"_s)->text(), u"Indeterminado"_s);
    // The default technicians name somebody without their fields ever being left.
    linea(v, u"codigocliente"_s)->setText(u"2"_s);
    // With no number typed, accepting draws 43 from the counter at 42, and no message is raised.
    QVERIFY(v->BAceptarClick());
    QVERIFY(mensajes_->registros().isEmpty());
    // codigo <> 1 leaves out the seeded work order and reads the new one.
    QCOMPARE(real(u"SELECT numero FROM partetrabajo WHERE codigo <> 1"_s), 43.0);
}

void TstParte::numeracion_data()
{
    // For each row: the text typed in "Nº", the number stored, and the counter afterwards.
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<qint64>("numero");
    QTest::addColumn<qint64>("contador");
    // Empty: the counter goes from 42 to 43, and 43 becomes the number.
    QTest::newRow("vacío toma el contador") << QString() << qint64(43) << qint64(43);
    // A typed number is kept and the counter is not touched, so it stays at 42.
    QTest::newRow("tecleado se queda") << u"77"_s << qint64(77) << qint64(42);
    // "0" counts as empty, as numeroParteVacio(0) does, so it draws 43 as well.
    QTest::newRow("cero es vacío") << u"0"_s << qint64(43) << qint64(43);
}

void TstParte::numeracion()
{
    QFETCH(QString, tecleado);
    QFETCH(qint64, numero);
    QFETCH(qint64, contador);
    TformGParte *v = nullptr;
    const auto d = abrir({}, v);
    linea(v, u"numero"_s)->setText(tecleado);
    linea(v, u"codigocliente"_s)->setText(u"3"_s);
    QVERIFY(v->bAplicarClick());
    QVERIFY(mensajes_->registros().isEmpty());
    QCOMPARE(v->registro().entero(u"numero"), numero);
    // The field shows the stored number, including one drawn from the counter.
    QCOMPARE(linea(v, u"numero"_s)->text(), QString::number(numero));
    QCOMPARE(real(u"SELECT contador FROM contador WHERE tabla = 'partetrabajo'"_s),
             double(contador));
    // The lines open, the tasks first, and the apply button is gone.
    QVERIFY(!v->botonAplicar()->isVisible());
    QVERIFY(v->pestanas()->isTabEnabled(1));
    // Storing the header moves the tabs to the task lines, whose panel is the tab page.
    QCOMPARE(v->pestanas()->currentWidget(), v->tablaTarea()->parentWidget());
    QVERIFY(v->tablaTarea()->edicion()->accion(u"actInsertar"_s)->isEnabled());
}

void TstParte::numeroDuplicado_data()
{
    QTest::addColumn<QString>("tecleado");
    // A drawn number is cleared from the field after the refusal; a typed one stays.
    QTest::addColumn<QString>("queda"); // in "Nº" after the refusal
    QTest::newRow("sorteado se olvida") << QString() << QString();
    QTest::newRow("tecleado se queda") << u"42"_s << u"42"_s;
}

void TstParte::numeroDuplicado()
{
    QFETCH(QString, tecleado);
    QFETCH(QString, queda);
    // The counter at 41 draws 42, which the stored work order already has.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"UPDATE contador SET contador = 41"_s), bd_.conexion());
    TformGParte *v = nullptr;
    const auto d = abrir({}, v);
    linea(v, u"numero"_s)->setText(tecleado);
    linea(v, u"codigocliente"_s)->setText(u"2"_s);
    QVERIFY(!v->bAplicarClick());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             QStringList {u"Ya existe un parte/albarán con este número."_s});
    // Only the seeded work order exists, so nothing was stored.
    QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajo"_s), 1.0);
    QCOMPARE(linea(v, u"numero"_s)->text(), queda);
    // After the refusal the focus goes to the date field.
    QCOMPARE(QApplication::focusWidget(), v->findChild<QWidget *>(u"fecha"_s));
    QVERIFY(v->botonAplicar()->isVisible());
    // The drawn number stays consumed; the next try draws afresh and stores.
    QCOMPARE(real(u"SELECT contador FROM contador WHERE tabla = 'partetrabajo'"_s),
             tecleado.isEmpty() ? 42.0 : 41.0);
    // The retry either draws again, now 43, or uses the new typed number 60.
    linea(v, u"numero"_s)->setText(tecleado.isEmpty() ? QString() : u"60"_s);
    mensajes_->limpiar();
    QVERIFY(v->bAplicarClick());
    QCOMPARE(v->registro().entero(u"numero"), tecleado.isEmpty() ? 43 : 60);
}

void TstParte::cabeceraGuardadaAntesDeAplicar()
{
    TformGParte *v = nullptr;
    const auto d = abrir({}, v);
    linea(v, u"codigocliente"_s)->setText(u"2"_s);
    // Stored by another path first (printing does so): "Aplicar" still opens the lines.
    QVERIFY(v->guardarCabecera());
    QVERIFY(v->registro().hayFila());
    QCOMPARE(v->registro().entero(u"numero"), 43);
    // Aplicar on an already stored header opens the lines without inserting again: the count is
    // the seed plus one.
    QVERIFY(v->bAplicarClick());
    QVERIFY(v->pestanas()->isTabEnabled(1));
    QVERIFY(!v->botonAplicar()->isVisible());
    QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajo"_s), 2.0);
}

void TstParte::horas_data()
{
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("salida");
    // With a decimal comma, since this is the text the field shows.
    QTest::addColumn<QString>("total"); // shown in "Total horas"
    // Whether an information message about the order of the times is expected.
    QTest::addColumn<bool>("aviso");
    QTest::newRow("dos horas y media") << u"09:00"_s << u"11:30"_s << u"2,5"_s << false;
    // Exit before entry still fills the total, and warns as well.
    QTest::newRow("salida antes") << u"18:00"_s << u"09:00"_s << u"9,0"_s << true;
    // Equal times give 0,0 and also warn, since the rule refuses entry equal to or after exit.
    QTest::newRow("iguales") << u"10:00"_s << u"10:00"_s << u"0,0"_s << true;
    // With a time missing the total stays empty and nothing is said.
    QTest::newRow("sin entrada") << QString() << u"11:30"_s << QString() << false;
}

void TstParte::horas()
{
    QFETCH(QString, entrada);
    QFETCH(QString, salida);
    QFETCH(QString, total);
    QFETCH(bool, aviso);
    TformGParte *v = nullptr;
    const auto d = abrir({}, v);
    // The marker is off on opening, comes on once a time is typed, and goes off when hours are
    // typed by hand.
    QVERIFY(!v->marcadorHoras());
    QTest::keyClicks(linea(v, u"horaentrada"_s), entrada);
    QTest::keyClicks(linea(v, u"horasalida"_s), salida);
    QVERIFY(v->marcadorHoras());
    // The exit handler is called directly instead of moving the focus out of the field.
    v->txtHoraSalidaExit();
    QCOMPARE(linea(v, u"totalhoras"_s)->text(), total);
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Informacion),
             aviso ? QStringList {u"La hora de entrada no debe ser igual o superior a la hora de "
                                  u"salida."_s}
                   : QStringList());
    // Rows with no total end here; the rest checks hours typed by hand and storing.
    if (total.isEmpty())
        return;
    // Hours typed by hand survive leaving "Hora salida" again with the times untouched.
    QLineEdit *horas = linea(v, u"totalhoras"_s);
    horas->clear();
    QTest::keyClicks(horas, u"4"_s);
    QVERIFY(!v->marcadorHoras());
    v->txtHoraSalidaExit();
    QCOMPARE(horas->text(), u"4"_s);
    // Stored as typed; an impossible time is refused, never taken for none.
    linea(v, u"codigocliente"_s)->setText(u"2"_s);
    QLineEdit *h = linea(v, u"horaentrada"_s);
    // An impossible time makes Aceptar fail with a warning that names the field, instead of being
    // stored as no time.
    h->setText(u"25:00"_s);
    mensajes_->limpiar();
    QVERIFY(!v->BAceptarClick());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             QStringList {u"'25:00' no es un valor válido para el campo Hora entrada."_s});
    // Puts back the original entry time so the second Aceptar stores.
    h->setText(entrada.isEmpty() ? QString() : entrada);
    QVERIFY(v->BAceptarClick());
    QCOMPARE(real(u"SELECT totalhoras FROM partetrabajo WHERE codigo <> 1"_s), 4.0);
    // The exit time read back in minutes: 11:30 gives 690, and the expected value is computed the
    // same way from the typed text.
    QCOMPARE(real(u"SELECT TIME_TO_SEC(horasalida) / 60 FROM partetrabajo WHERE codigo <> 1"_s),
             double(QTime::fromString(salida, u"HH:mm"_s).msecsSinceStartOfDay() / 60000));
}

void TstParte::comprobacionEnOrden_data()
{
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<QStringList>("tecnicos"); // 1 to 6
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("foco");
    // A valid set: technicians 2 and 3, the rest indeterminate.
    const QStringList bien {u"2"_s, u"3"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s};
    // With both client and technicians wrong, only the client is reported: the checks run in order
    // and stop at the first failure.
    QTest::newRow("cliente primero")
            << u"99"_s << QStringList(6, u"99"_s) << u"El cliente seleccionado no existe."_s
            << u"codigocliente"_s;
    // Places 3 and 4 are both unknown; only technician 3 is reported and focused.
    QTest::newRow("técnico 3") << u"2"_s
                               << QStringList {u"2"_s, u"3"_s, u"99"_s, u"98"_s, u"1"_s, u"1"_s}
                               << u"El técnico seleccionado no existe."_s << u"tecnico3"_s;
    // An empty technician place is refused as if its code did not exist.
    QTest::newRow("técnico 6 vacío")
            << u"2"_s << QStringList {u"2"_s, u"3"_s, u"1"_s, u"1"_s, u"1"_s, QString()}
            << u"El técnico seleccionado no existe."_s << u"tecnico6"_s;
    QTest::newRow("todo bien") << u"2"_s << bien << QString() << QString();
}

void TstParte::comprobacionEnOrden()
{
    QFETCH(QString, cliente);
    QFETCH(QStringList, tecnicos);
    QFETCH(QString, mensaje);
    QFETCH(QString, foco);
    TformGParte *v = nullptr;
    const auto d = abrir({}, v);
    linea(v, u"codigocliente"_s)->setText(cliente);
    for (int i = 0; i < 6; ++i)
        linea(v, u"tecnico"_s + QString::number(i + 1))->setText(tecnicos.at(i));
    // Aplicar succeeds only in the row with no expected message.
    QCOMPARE(v->bAplicarClick(), mensaje.isEmpty());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             mensaje.isEmpty() ? QStringList() : QStringList {mensaje});
    QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajo"_s), mensaje.isEmpty() ? 2.0 : 1.0);
    // Where a check fails, the focus is on the field it names.
    if (!foco.isEmpty())
        QCOMPARE(QApplication::focusWidget(), v->findChild<QWidget *>(foco));
}

void TstParte::autocompletarLineas()
{
    // Every "+" selection is answered without a dialog: action 5 for action codes, article 7 for
    // any other.
    abrirSeleccionCodigo = [](EntidadSeleccion entidad, QWidget *) -> qint64 {
        return entidad == EntidadSeleccion::Accion ? 5 : 7;
    };
    TformGParte *v = nullptr;
    // Opening the stored work order 1 in modify mode, so the line tabs are already open.
    const auto d = abrir({ModoVista::Modificar, 1, {}}, v);
    QVERIFY(v->pestanas()->isTabEnabled(1));

    // A task chosen by "+": its action's name once the cursor moves to another column.
    PanelLineas *tareas = v->tablaTarea();
    v->pestanas()->setCurrentWidget(tareas->parentWidget());
    EdicionLineas *t = tareas->edicion();
    t->insertar();
    QTableView *rt = tareas->rejilla()->vista();
    rt->setCurrentIndex(
            rt->model()->index(0, tareas->rejilla()->modelo().indiceColumna(u"codigotarea")));
    // "+" fills the code at once, but the action's name is copied only when the cursor leaves the
    // column.
    QTest::keyClick(rt, Qt::Key_Plus);
    QCOMPARE(t->registro().entero(u"codigotarea"), 5);
    QVERIFY(t->registro().texto(u"descripcion").isEmpty());
    QTest::keyClick(rt, Qt::Key_Right);
    QCOMPARE(t->registro().texto(u"descripcion"), u"Revisión"_s);
    // escribirCelda types into the current row and leaves the editor with Enter.
    escribirCelda(*tareas, u"horas"_s, u"1.5"_s);
    QVERIFY(t->guardar());
    // A description typed first stays.
    t->insertar();
    escribirCelda(*tareas, u"descripcion"_s, u"A mano"_s);
    rt->setCurrentIndex(rt->currentIndex().siblingAtColumn(
            tareas->rejilla()->modelo().indiceColumna(u"codigotarea")));
    QTest::keyClick(rt, Qt::Key_Plus);
    QTest::keyClick(rt, Qt::Key_Right);
    QCOMPARE(t->registro().texto(u"descripcion"), u"A mano"_s);
    QVERIFY(t->guardar());

    // Material: the article's name and price, the amount once the cursor moves on.
    PanelLineas *material = v->tablaMaterial();
    v->pestanas()->setCurrentWidget(material->parentWidget());
    EdicionLineas *m = material->edicion();
    QTableView *rm = material->rejilla()->vista();
    m->insertar();
    // "+" on the new material line picks article 7, named "Cable" and priced 12.5.
    QTest::keyClick(rm, Qt::Key_Plus);
    escribirCelda(*material, u"unidades"_s, u"3"_s);
    QTest::keyClick(rm, Qt::Key_Right);
    QCOMPARE(m->registro().texto(u"observacion"), u"Cable"_s);
    QCOMPARE(m->registro().real(u"precio"), 12.5);
    // 3 units at 12.5 give 37.5 once the cursor moves on.
    QCOMPARE(m->registro().real(u"importe"), 37.5);
    QVERIFY(m->guardar());
    // A typed price stays whatever the article's price.
    m->insertar();
    escribirCelda(*material, u"precio"_s, u"10"_s);
    escribirCelda(*material, u"unidades"_s, u"2"_s);
    rm->setCurrentIndex(rm->currentIndex().siblingAtColumn(
            material->rejilla()->modelo().indiceColumna(u"codigomaterial")));
    // Choosing article 7 after typing price 10 keeps 10, and the amount is 2 × 10 = 20.
    QTest::keyClick(rm, Qt::Key_Plus);
    QTest::keyClick(rm, Qt::Key_Right);
    QCOMPARE(m->registro().real(u"precio"), 10.0);
    QCOMPARE(m->registro().real(u"importe"), 20.0);
    QVERIFY(m->guardar());
    // Price 0 keeps an amount typed by hand, on storing too.
    m->insertar();
    escribirCelda(*material, u"observacion"_s, u"Regalo"_s);
    // Article 8 typed into the cell leaves the price at 0 rather than its 3.
    escribirCelda(*material, u"codigomaterial"_s, u"8"_s);
    escribirCelda(*material, u"importe"_s, u"4"_s);
    QCOMPARE(m->registro().real(u"precio"), 0.0);
    QVERIFY(m->guardar());

    // The two task lines written above.
    QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajodetalle WHERE codigopartetrabajo = 1"_s), 2.0);
    QCOMPARE(real(u"SELECT horas FROM partetrabajodetalle WHERE descripcion = 'Revisión'"_s), 1.5);
    // 37.5 + 20 + 4 = 61.5: the hand-typed 4 was stored as it was.
    QCOMPARE(real(u"SELECT SUM(importe) FROM partetrabajomaterial WHERE codigopartetrabajo = 1"_s),
             61.5);
    // Material lines never move stock.
    QCOMPARE(real(u"SELECT SUM(stock) FROM material"_s), 20.0);
    QVERIFY(mensajes_->registros().isEmpty());
}

// One Aceptar stores the header and every pending line together, or none of them.
void TstParte::aceptarTodoONada()
{
    TformGParte *v = nullptr;
    const auto d = abrir({ModoVista::Modificar, 1, {}}, v);
    EdicionLineas *t = v->tablaTarea()->edicion();
    EdicionLineas *m = v->tablaMaterial()->edicion();
    t->insertar();
    escribirCelda(*v->tablaTarea(), u"descripcion"_s, u"Cambio de enchufe"_s);
    v->pestanas()->setCurrentWidget(v->tablaMaterial()->parentWidget());
    m->insertar();
    escribirCelda(*v->tablaMaterial(), u"observacion"_s, u"Sin articulo"_s);
    // A header change that must not reach the database while a line is refused.
    linea(v, u"ubicacion"_s)->setText(u"Almacén"_s);

    // The material line has no article: neither line nor the header is stored.
    QVERIFY(!v->BAceptarClick());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             QStringList {u"El campo 'Cód. material' debe tener un valor."_s});
    QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajodetalle"_s), 0.0);
    QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajomaterial"_s), 0.0);
    // COUNT(ubicacion) counts only non-null values, so 0 means the header change was not stored
    // either.
    QCOMPARE(real(u"SELECT COUNT(ubicacion) FROM partetrabajo"_s), 0.0);
    // Both rows are kept as typed, still to be stored.
    QCOMPARE(t->registro().estado(), Registro::Estado::Insertar);
    QCOMPARE(t->registro().texto(u"descripcion"), u"Cambio de enchufe"_s);
    QCOMPARE(m->registro().estado(), Registro::Estado::Insertar);
    QVERIFY(v->isVisible());

    // Given its article, one "&Aceptar" stores each of them once.
    escribirCelda(*v->tablaMaterial(), u"codigomaterial"_s, u"8"_s);
    mensajes_->limpiar();
    QVERIFY(v->BAceptarClick());
    QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajodetalle"_s), 1.0);
    QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajomaterial"_s), 1.0);
    QCOMPARE(real(u"SELECT COUNT(ubicacion) FROM partetrabajo"_s), 1.0);
}

void TstParte::zoomYLuegoModificar()
{
    // A task line with no equipment, for the summary check below.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"INSERT INTO partetrabajodetalle (codigopartetrabajo, "
                                         u"descripcion) VALUES (1, 'Hecha')"_s),
                 bd_.conexion());
    {
        TformGParte *v = nullptr;
        const auto d = abrir({ModoVista::Zoom, 1, {}}, v);
        QCOMPARE(v->windowTitle(), u"Visualización de Parte de trabajo"_s);
        QVERIFY(!v->botonAceptar()->isVisible());
        QVERIFY(!v->botonAplicar()->isVisible());
        QVERIFY(!v->botonIncidencia()->isEnabled());
        const ModeloLista &tareas = v->tablaTarea()->rejilla()->modelo();
        QCOMPARE(tareas.rowCount(), 1);
        // The count of tasks counts lines without equipment too.
        QCOMPARE(tareas.textoSumario(tareas.indiceColumna(u"codigoequipo")), u"1"_s);
        QVERIFY(v->tablaTarea()->edicion()->soloLectura());
        QVERIFY(!v->tablaTarea()->edicion()->accion(u"actInsertar"_s)->isEnabled());
    }
    // A later modify view is editable; the zoom view's read-only state does not carry over.
    TformGParte *v = nullptr;
    const auto d = abrir({ModoVista::Modificar, 1, {}}, v);
    QCOMPARE(v->windowTitle(), u"Modificación de Parte de trabajo..."_s);
    QVERIFY(!v->tablaTarea()->edicion()->soloLectura());
    QVERIFY(!v->tablaMaterial()->edicion()->soloLectura());
    QVERIFY(v->tablaTarea()->edicion()->accion(u"actInsertar"_s)->isEnabled());
}

void TstParte::factura()
{
    // An invoice window that records the mode and code from the navigation state, shares the
    // incident counter, and cancels itself.
    registrarVistaEdicion(u"TformGFactura"_s, [](QWidget *padre) -> std::unique_ptr<QDialog> {
        incidenciaAbierta = {AperturaVista::desdeTexto(navegacion().modoEdicion).modo,
                             navegacion().codigoRegistro,
                             {}};
        ++incidenciasAbiertas;
        auto v = std::make_unique<IncidenciaPrueba>(padre);
        QTimer::singleShot(0, v.get(), [v = v.get()] { v->BCancelarClick(); });
        return v;
    });
    TformGParte *v = nullptr;
    const auto d = abrir({ModoVista::Modificar, 1, {}}, v);
    // A work order with no invoice only informs, and no invoice window is built.
    v->botonFactura()->click();
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Informacion),
             QStringList {u"El Parte actual no tiene asociada una factura."_s});
    QCOMPARE(incidenciasAbiertas, 0);

    // Links every work order to invoice 9 and marks them invoiced.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"UPDATE partetrabajo SET codigofactura = 9, "
                                         u"numfactura = '0009A/2026', facturado = 'S'"_s),
                 bd_.conexion());
    TformGParte *w = nullptr;
    const auto e = abrir({ModoVista::Modificar, 1, {}}, w);
    // Set before the click, so the check below shows the window restored them after opening the
    // invoice.
    navegacion().modoEdicion = u"modificar"_s;
    navegacion().codigoRegistro = 1;
    w->botonFactura()->click();
    QCOMPARE(incidenciasAbiertas, 1);
    // The invoice opens for viewing only, by its own code 9, not the work order's.
    QCOMPARE(incidenciaAbierta.modo, ModoVista::Zoom);
    QCOMPARE(incidenciaAbierta.codigo, 9);
    // The mode and code of the opening are put back.
    QCOMPARE(navegacion().modoEdicion, u"modificar"_s);
    QCOMPARE(navegacion().codigoRegistro, 1);
    // The invoice number: read-only until double-clicked.
    QLineEdit *numero = linea(w, u"numfactura"_s);
    QVERIFY(numero->isReadOnly());
    QTest::mouseDClick(numero, Qt::LeftButton);
    QVERIFY(!numero->isReadOnly());
}

void TstParte::incidencia()
{
    TformGParte *v = nullptr;
    {
        // Without the incident window the button stays disabled.
        registrarVistaEdicion(u"TformGIncidencia"_s, {});
        const auto d = abrir({ModoVista::Modificar, 1, {}}, v);
        QVERIFY(!v->botonIncidencia()->isEnabled());
    }
    // The first window was destroyed with its scope; this one sees a working factory.
    registrarVistaEdicion(u"TformGIncidencia"_s, &fabricarIncidencia);
    const auto d = abrir({ModoVista::Modificar, 1, {}}, v);
    QVERIFY(v->botonIncidencia()->isEnabled());
    v->findChild<QWidget *>(u"peticionescliente"_s)->setFocus();
    QTest::keyClicks(v->findChild<QWidget *>(u"peticionescliente"_s), u"No enciende"_s);
    // The value the window must put back after opening the incident.
    navegacion().modoEdicion = u"modificar"_s;
    v->botonIncidencia()->click();
    QCOMPARE(incidenciasAbiertas, 1);
    // The factory recorded the mode the window set for opening, replaced by "modificar" again
    // afterwards.
    QCOMPARE(incidenciaAbierta.modo, ModoVista::Nuevo);
    // The initial values in order: the client, the typed request, and technician 1 of work order
    // 1, which is 2 in the seed.
    const std::vector<std::pair<QString, QVariant>> esperados {{u"codigocliente"_s, qint64(2)},
                                                               {u"incidencia"_s, u"No enciende"_s},
                                                               {u"codigotecnico"_s, qint64(2)}};
    QCOMPARE(incidenciaAbierta.valores.size(), esperados.size());
    for (size_t i = 0; i < esperados.size(); ++i) {
        QCOMPARE(incidenciaAbierta.valores[i].first, esperados[i].first);
        // Compared as text, so a stored number and a typed one of another type still match.
        QCOMPARE(incidenciaAbierta.valores[i].second.toString(), esperados[i].second.toString());
    }
    QCOMPARE(navegacion().modoEdicion, u"modificar"_s);
    // No link between the two is stored.
    QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajo WHERE ubicacion IS NOT NULL"_s), 0.0);
}

void TstParte::imprimir_data()
{
    // The print button's object name and the title the report must carry.
    QTest::addColumn<QString>("boton");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("parte") << u"bVistaPrevia"_s << u"PARTE DE TRABAJO"_s;
    QTest::newRow("albarán") << u"bVistaPreviaAlbaran"_s << u"ALBARÁN"_s;
}

// Printing stores first, all or nothing and without the header check; "zoom" stores nothing;
// a work order printed before "Aplicar" gets its number from "Aplicar".
void TstParte::imprimir()
{
    QFETCH(QString, boton);
    QFETCH(QString, titulo);
    QStringList vistos;
    // Instead of showing a preview, records the report name and its title label text, or an empty
    // text when there is no label, in vistos.
    presentacionVistaPrevia() = [&vistos](const ModeloPaginas &m, QWidget *) {
        const ElementoPagina *t = m.paginas.front().buscar(u"lblTitulo");
        vistos << m.nombre + u'|' + (t ? t->texto : QString());
    };
    // The guard clears the hook when the function returns, also when a failed check ends it early.
    const auto limpiar = qScopeGuard([] { presentacionVistaPrevia() = nullptr; });
    {
        TformGParte *v = nullptr;
        const auto d = abrir({}, v);
        // Technician 6 names nobody: no check stops the print.
        linea(v, u"tecnico6"_s)->setText(u"99"_s);
        linea(v, u"ubicacion"_s)->setText(u"Almacén"_s);
        v->findChild<QPushButton *>(boton)->click();
        // One preview, named after the report, with the title from the button's row.
        QCOMPARE(vistos,
                 QStringList {(titulo == u"ALBARÁN"_s ? u"Albarán |"_s : u"Parte de trabajo |"_s)
                              + titulo});
        // Printing stored the header, without a number.
        QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajo WHERE ubicacion = 'Almacén' AND "
                      u"numero IS NULL"_s),
                 1.0);
        linea(v, u"tecnico6"_s)->setText(u"1"_s);
        linea(v, u"codigocliente"_s)->setText(u"2"_s);
        // With valid data, Aplicar gives that same row number 43 and opens the lines.
        QVERIFY(v->bAplicarClick());
        QCOMPARE(real(u"SELECT numero FROM partetrabajo WHERE ubicacion = 'Almacén'"_s), 43.0);
        QVERIFY(v->pestanas()->isTabEnabled(1));
    }
    // "Zoom" stores nothing typed, and prints the stored row.
    {
        TformGParte *v = nullptr;
        const auto d = abrir({ModoVista::Zoom, 1, {}}, v);
        linea(v, u"ubicacion"_s)->setText(u"Escrito en zoom"_s);
        v->findChild<QPushButton *>(boton)->click();
        // The zoom print made one more preview, from the stored row.
        QCOMPARE(vistos.size(), 2);
        QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajo WHERE ubicacion = 'Escrito en zoom'"_s),
                 0.0);
    }
    // A refused store prints nothing.
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"CREATE TRIGGER prueba_rechazo BEFORE UPDATE ON partetrabajo FOR EACH "
                         u"ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'No se guarda'"_s),
                 bd_.conexion());
    {
        TformGParte *v = nullptr;
        const auto d = abrir({ModoVista::Modificar, 1, {}}, v);
        linea(v, u"ubicacion"_s)->setText(u"Otra"_s);
        v->findChild<QPushButton *>(boton)->click();
    }
    // The view was destroyed with its scope before the trigger is dropped.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"DROP TRIGGER prueba_rechazo"_s), bd_.conexion());
    // Still two: the refused store printed nothing.
    QCOMPARE(vistos.size(), 2);
    // The refusal was told (the data module's words for a server refusal).
    QCOMPARE(mensajes_->registros().size(), 1);
}

void TstParte::borrarDesdeLaLista_data()
{
    // Seen by the test as a trigger that refuses deleting the header.
    QTest::addColumn<bool>("rechazado"); // the server refuses the header's deletion
    QTest::newRow("borrado") << false;
    QTest::newRow("cabecera rechazada") << true;
}

// Deleting a work order from its list takes its lines with it, all or nothing, and never
// touches the stock of their articles.
void TstParte::borrarDesdeLaLista()
{
    QFETCH(bool, rechazado);
    Conexion &bd = bd_.conexion();
    // A task line and a material line of 4 units of article 7 hang from work order 1.
    VERIFICAR_BD(bd.ejecutar(u"INSERT INTO partetrabajodetalle (codigopartetrabajo, descripcion) "
                             u"VALUES (1, 'Hecha')"_s),
                 bd);
    VERIFICAR_BD(bd.ejecutar(u"INSERT INTO partetrabajomaterial (codigopartetrabajo, "
                             u"codigomaterial, unidades, precio, importe) VALUES (1, 7, 4, 12.5, "
                             u"50)"_s),
                 bd);
    if (rechazado)
        VERIFICAR_BD(bd.ejecutar(u"CREATE TRIGGER prueba_rechazo BEFORE DELETE ON partetrabajo "
                                 u"FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                 u"'No se borra'"_s),
                     bd);
    {
        // The list window registered as "TformParte", positioned on work order 1.
        TformLista lista(*buscarLista(u"TformParte"));
        QVERIFY(lista.localizar(1));
        // Answers the confirmation question with yes before the delete runs.
        mensajes_->responder(true);
        lista.ActEliminarExecute();
    }
    if (rechazado)
        VERIFICAR_BD(bd.ejecutar(u"DROP TRIGGER prueba_rechazo"_s), bd);
    // Header and lines are kept or removed together: one row each when refused, none otherwise.
    const double quedan = rechazado ? 1 : 0;
    QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajo WHERE codigo = 1"_s), quedan);
    QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajodetalle"_s), quedan);
    QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajomaterial"_s), quedan);
    // Still 10 + 10: deleting returned no units to stock.
    QCOMPARE(real(u"SELECT SUM(stock) FROM material"_s), 20.0);
    if (rechazado)
        QVERIFY(mensajes_->textos(Mensajes::Tipo::Error).join(u' ').contains(u"No se borra"_s));
}

// Creates the application object and runs every private slot, with its data rows, in declaration
// order.
QTEST_MAIN(TstParte)
#include "tst_parte.moc"

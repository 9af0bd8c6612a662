/*
 * Checks the main menu window TformMenuPrincipal against a real test database, driving it only
 * through its public hooks: it registers list-window factories, dialog factories, a selection
 * callback, an update folder and a process starter, then triggers actions and inspects the menus,
 * panels, session rows and recorded messages. initTestCase points the settings file at a temporary
 * folder and builds the database once. Before each test, init brings back an empty sesion table, a
 * live md().bd connection, no settings file, a fresh backup copy, known session data and a new
 * window. cleanup destroys the window before the message recorder and pops any busy cursor left
 * behind. The helpers DialogoPrueba, ContadorMostrar and describir turn modal dialogs, show events
 * and menu contents into plain values the checks can compare.
 */
#include "BaseDatosPrueba.h"
#include "Configuracion.h"
#include "CopiaSeguridad.h"
#include "DatosSesion.h"
#include "EnvioRegistros.h"
#include "EstadoNavegacion.h"
#include "MensajesGrabados.h"
#include "UnidadMenuPrincipal.h"
#include "UnidadModuloDatos.h"
#include "VentanaOcupada.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

using Tipo = Mensajes::Tipo;

namespace {

// A list window as the list units will provide them: just a titled widget.
class VentanaListaPrueba : public QWidget
{
public:
    // The parent is the widget the main window hands to the registered factory, so Qt's parent
    // ownership ties the list window's lifetime to the window that receives it.
    VentanaListaPrueba(const QString &titulo, QWidget *padre)
        : QWidget(padre)
    {
        // The title is what the Window menu lists for an open child, which is why
        // menuVentanaListaLasAbiertas expects entries such as "&1 Material".
        setWindowTitle(titulo);
    }
};

// A modal window whose exec() returns at once, after running what the test gives it.
class DialogoPrueba : public QDialog
{
public:
    // alEjecutar may be empty, as the tests that pass nullptr do; exec then runs nothing and only
    // reports acceptance.
    DialogoPrueba(QWidget *padre, std::function<void()> alEjecutar)
        : QDialog(padre)
        , alEjecutar_(std::move(alEjecutar))
    { }

    // No event loop is entered: the callback runs while the main window's handler is still inside
    // its call to exec, which lets cierreEsperaAlManejador ask the program to end from the middle
    // of a handler.
    int exec() override
    {
        if (alEjecutar_)
            alEjecutar_();
        // The result is always Accepted, so the code under test always takes its confirmed path
        // after the dialog.
        return QDialog::Accepted;
    }

private:
    // Run once for every call to exec, in the test's own call stack.
    std::function<void()> alEjecutar_;
};

// Counts the show events a widget receives.
class ContadorMostrar : public QObject
{
public:
    // Public so the test reads the count directly after iniciar returns.
    int veces = 0;

protected:
    // Only Show events are counted; the base filter's result is returned, so every event still
    // reaches the watched window as usual.
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show)
            ++veces;
        return QObject::eventFilter(objeto, evento);
    }
};

// How a menu or tool bar reads: action names, "-" for separators, ">" and the name of a
// submenu, or the caption of an item without a name.
QStringList describir(const QList<QAction *> &acciones, const QString &separador)
{
    // The separator marker is a parameter so that tool bars can be described with "|" and menus
    // with "-" and their expectations kept apart.
    QStringList salida;
    for (QAction *a : acciones) {
        // Order matters: a separator is tested first, then an action that carries a submenu, then
        // an action with no object name (such as the help menu's "Contenido", listed by its
        // caption), and only then the object name.
        if (a->isSeparator())
            salida << separador;
        else if (a->menu())
            salida << u'>' + a->menu()->objectName();
        else if (a->objectName().isEmpty())
            salida << a->text();
        else
            salida << a->objectName();
    }
    return salida;
}

// Compared character for character with the quit question the window records, so any change in the
// window's wording must be copied here.
const QString textoPreguntaSalir = u"¿Está seguro que desea cerrar la aplicación?"_s;
// Also compared character for character, against the question recorded under
// PreguntaAceptarCancelar before the updater runs; the wording must stay identical to the window's
// own text.
const QString textoPreguntaActualizar
        = u"Para realizar la actualización es necesario cerrar la aplicacion. La actualziación "
          "se realizará mediante conexión a Internet. Recuerde que es conveniente realizar una "
          "copia de seguridad antes de actualizar."_s;

} // namespace

// The main window over a real server: start-up gate, closing and the session log, the list
// window mechanism, quick actions, status panels, captions from the settings and the updater.
class TstMenuPrincipal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests; the fixture's database, temporary folder and settings path live
    // for the whole run.
    void initTestCase();
    // Runs before each test function and before each data row, so every row sees a new window.
    void init();
    // Runs after each test even when a check failed, so the next test never inherits the window or
    // a pushed cursor.
    void cleanup();

    void arranque_data();
    void arranque();
    void cerrarEscribeCierreSinPreguntar();
    void cierreEsperaAlManejador_data();
    void cierreEsperaAlManejador();
    void salirPregunta_data();
    void salirPregunta();
    void cierreIgnoraErrores_data();
    void cierreIgnoraErrores();

    void listaSeAbreUnaSolaVez();
    void listaQueNoSeCrea();
    void disponibles_data();
    void disponibles();
    void registroRechazaNombresAjenos_data();
    void registroRechazaNombresAjenos();
    void permisosDeAdministracion_data();
    void permisosDeAdministracion();
    void avisoCopiaAntigua_data();
    void avisoCopiaAntigua();
    void insercionRapida_data();
    void insercionRapida();
    void busquedaRapida_data();
    void busquedaRapida();
    void configuracionRecargaAjustes();

    void menus_data();
    void menus();
    void barraHerramientas();
    void titulosPartes_data();
    void titulosPartes();
    void titulosSeRecarganAlMostrar();
    void registrosFacturacion_data();
    void registrosFacturacion();
    void panelesEstado_data();
    void panelesEstado();
    void anchoPanelSugerencia_data();
    void anchoPanelSugerencia();
    void sugerenciaBajoElRaton();
    void menuVentanaListaLasAbiertas();
    void mosaico_data();
    void mosaico();
    void minimizarMostrarYCerrarTodas();

    void actualizarPrograma_data();
    void actualizarPrograma();

private:
    // An empty file named as a copy of the test database taken at `momento`.
    void crearCopiaFalsa(const QDateTime &momento);
    // The sesion rows as "codigousuario estado", oldest first.
    QStringList filasSesion();
    void escribirAjuste(const QString &seccion, const QString &clave, const QString &valor);
    void registrarLista(const QString &nombre, const QString &titulo);
    void mostrar();

    // The test database: bd_.conexion() reads what the window wrote, independently of the window's
    // own connection md().bd.
    BaseDatosPrueba bd_;
    QTemporaryDir carpeta_;
    QString rutaIni_;
    std::unique_ptr<MensajesGrabados> mensajes_;
    // Recreated in init with a login callback that does nothing; only arranque builds its own
    // window and calls iniciar.
    std::unique_ptr<TformMenuPrincipal> ventana_;
    // Bumped by the factories registrarLista installs, so a count above one proves a new window
    // was built instead of an open one reused.
    QHash<QString, int> creadas_; // list windows created, by component name
};

void TstMenuPrincipal::initTestCase()
{
    // Every later path is inside this folder, so a failed temporary directory would make all tests
    // write to an unknown place.
    QVERIFY(carpeta_.isValid());
    rutaIni_ = carpeta_.filePath(u"quenvalia.INI"_s);
    // Set before the database and any window exist, so every settings read in the run uses this
    // file in the temporary folder.
    qputenv("QUENVALIA_INI", QFile::encodeName(rutaIni_));
    QUENVALIA_CREAR_BD(bd_);
}

void TstMenuPrincipal::init()
{
    // The main window writes only the session log.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"DELETE FROM sesion"_s), bd_.conexion());
    if (!md().bd.conectada())
        VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    // Removing the file discards every setting written by the previous test; the backup folder key
    // below is the only value put back.
    QFile::remove(rutaIni_);
    // A copy of today in the copies' folder: no warning about old copies unless a test wants
    // one.
    QDir copias(carpeta_.filePath(u"copias"_s));
    copias.removeRecursively();
    QVERIFY(QDir().mkpath(copias.path()));
    QVERIFY(escribirIniCadena(CopiaSeguridad::seccion, CopiaSeguridad::claveCarpeta,
                              copias.path()));
    // The name carries the current time, so init's state never triggers the old-copy warning;
    // avisoCopiaAntigua replaces the folder's contents to get one.
    crearCopiaFalsa(QDateTime::currentDateTime());

    // Several checks hang on these values: code 7 gives the "7 Cierre" rows, the nick Ana appears
    // in panel 2 and in invoice event descriptions, usuarioBD feeds panel 3, and a
    // non-administrator is refused the administration actions.
    DatosSesion &s = datosSesion();
    s.versionPrograma = QString::fromUtf8(versionPrograma);
    s.nickUsuario = u"Ana"_s;
    s.codigoUsuario = 7;
    s.nombreUsuario = u"Ana Pérez"_s;
    s.esAdministrador = false;
    s.puedeModificar = true;
    s.usuarioBD = u"gestion"_s;
    // Clears modoEdicion, codigoRegistro and codigoSeleccionado so a value left by one quick
    // action cannot satisfy the next test.
    navegacion() = EstadoNavegacion {};

    creadas_.clear();
    // Created before the window, so anything the window shows from its constructor on is recorded
    // for this test only.
    mensajes_ = std::make_unique<MensajesGrabados>();
    ventana_ = std::make_unique<TformMenuPrincipal>([](QWidget *) {});
}

void TstMenuPrincipal::cleanup()
{
    // Destroyed in the reverse order of creation: the window goes first while the recorder it may
    // report to still exists.
    ventana_.reset();
    mensajes_.reset();
    // Override cursors stack, so the loop pops every level; the tests check that no busy cursor is
    // left after opening a list.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// A failing query returns one "error: …" row instead of an empty list, so a check that expects no
// rows fails and shows the server's message rather than passing silently.
QStringList TstMenuPrincipal::filasSesion()
{
    TablaResultado t;
    if (!bd_.conexion().consultar(u"SELECT codigousuario, estado FROM sesion ORDER BY codigo", t))
        return {u"error: "_s + bd_.conexion().ultimoError().texto};
    QStringList filas;
    for (qsizetype i = 0; i < t.filas(); ++i)
        filas << QString::number(t.entero(i, u"codigousuario")) + u' ' + t.texto(i, u"estado");
    return filas;
}

// QVERIFY inside this helper returns only from the helper; the calling test goes on, but the
// failure is still recorded and the test is reported failed.
void TstMenuPrincipal::escribirAjuste(const QString &seccion, const QString &clave,
                                      const QString &valor)
{
    QVERIFY(escribirIniCadena(seccion, clave, valor));
}

void TstMenuPrincipal::registrarLista(const QString &nombre, const QString &titulo)
{
    // nombre and titulo are captured by value because the factory runs long after this call,
    // whenever the window opens that list.
    QVERIFY(ventana_->registrarVentanaLista(nombre, [this, nombre, titulo](QWidget *padre) {
        ++creadas_[nombre];
        return new VentanaListaPrueba(titulo, padre);
    }));
}

// Waiting for exposure makes geometry, visibility and tool-button size checks see a window the
// platform has actually shown.
void TstMenuPrincipal::mostrar()
{
    ventana_->show();
    QVERIFY(QTest::qWaitForWindowExposed(ventana_.get()));
}

void TstMenuPrincipal::arranque_data()
{
    // An empty nick stands for a login the user cancelled, since the callback copies it into the
    // session data.
    QTest::addColumn<QString>("nick");
    QTest::addColumn<bool>("entra");

    QTest::newRow("usuario aceptado") << u"Ana"_s << true;
    QTest::newRow("inicio cancelado") << QString() << false;
}

// iniciar must call the login callback with the main window as parent while the window is still
// hidden, close the scratch query md().tc the login left open, and show the window maximised only
// when a nick was set.
void TstMenuPrincipal::arranque()
{
    QFETCH(QString, nick);
    QFETCH(bool, entra);

    // Cleared so that only the login callback can decide whether a user is logged in.
    datosSesion().nickUsuario.clear();
    QWidget *padreInicio = nullptr;
    bool visibleDuranteInicio = true;
    TformMenuPrincipal ventana([&](QWidget *padre) {
        padreInicio = padre;
        visibleDuranteInicio = padre->isVisible();
        // The login leaves the scratch query open on the connection it made.
        md().tc.establecerConexion(&md().bd);
        md().tc.establecerSql(u"SELECT 1"_s);
        QVERIFY(md().tc.abrir());
        datosSesion().nickUsuario = nick;
    });
    ContadorMostrar contador;
    ventana.installEventFilter(&contador);

    // iniciar reports whether a user entered, and the window's visibility must agree with it.
    QCOMPARE(ventana.iniciar(), entra);
    QCOMPARE(padreInicio, &ventana);
    QVERIFY(!visibleDuranteInicio);
    QVERIFY(!md().tc.activa());
    QCOMPARE(ventana.isVisible(), entra);
    // Exactly one show on success and none on cancel, so iniciar must not show the window and then
    // hide it again.
    QCOMPARE(contador.veces, entra ? 1 : 0);
    if (entra) {
        QVERIFY(ventana.isMaximized());
        QCOMPARE(ventana.windowTitle(), u"Trevanox Quenvalia v. 2.6.9.499 (06-01-2011)"_s);
    }
    // Starting up writes no session row and shows no message, in either row.
    QVERIFY(mensajes_->registros().isEmpty());
    QVERIFY(filasSesion().isEmpty());
}

// Closing the window directly asks nothing, closes every child window, disconnects md().bd and
// logs one "Cierre" row for user 7 with the date and time of the close.
void TstMenuPrincipal::cerrarEscribeCierreSinPreguntar()
{
    registrarLista(u"formMaterial"_s, u"Material"_s);
    mostrar();
    QPointer<QMdiSubWindow> hija = ventana_->abrirVentanaLista(u"formMaterial"_s);
    QVERIFY(hija);

    // The close time must fall between these two bounds, each one second away from the call.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(ventana_->close());
    const QDateTime despues = QDateTime::currentDateTime().addSecs(1);

    QVERIFY(mensajes_->registros().isEmpty());
    QVERIFY(!ventana_->isVisible());
    // The child window may be deleted later from the event loop, so the check polls until the
    // guarded pointer clears.
    QTRY_VERIFY(hija.isNull());
    QVERIFY(!md().bd.conectada());
    QCOMPARE(filasSesion(), QStringList {u"7 Cierre"_s});

    TablaResultado t;
    VERIFICAR_BD(bd_.conexion().consultar(u"SELECT fecha, hora FROM sesion"_s, t), bd_.conexion());
    const QDateTime escrita(t.columna(0).fecha(0), t.columna(1).hora(0));
    // The lower bound has its milliseconds cut off so that a time stored without fractions of a
    // second still counts; for example 10:00:04.750 becomes 10:00:04.000.
    QVERIFY2(escrita >= antes.addMSecs(-antes.time().msec()) && escrita <= despues,
             qPrintable(escrita.toString(Qt::ISODate)));

    // A second close does not log the end again.
    ventana_->close();
    // The connection is gone after the first close, and the second close must not add a second row
    // either.
    QCOMPARE(filasSesion().size(), 1);
}

void TstMenuPrincipal::cierreEsperaAlManejador_data()
{
    // Each value picks in the test body which handler asks the program to end: the insertion
    // dialog's exec, the search's selection callback, the factory of a list being opened, or a
    // list held by a VentanaOcupada.
    QTest::addColumn<QString>("desde");

    // The program is asked to end (by the window system, say) while a window's handler has a
    // dialog or a message up.
    QTest::newRow("inserción rápida") << u"insercion"_s;
    QTest::newRow("búsqueda rápida") << u"busqueda"_s;
    QTest::newRow("lista que se abre") << u"lista nueva"_s;
    QTest::newRow("manejador de una lista abierta") << u"lista abierta"_s;
}

// The close asked for from inside a handler must leave the window whole while that handler runs,
// visible, connected and with no session row, and finish normally once the handler returns.
void TstMenuPrincipal::cierreEsperaAlManejador()
{
    QFETCH(QString, desde);

    bool intentado = false;
    bool enteraDurante = false;
    const auto cerrarDurante = [&] {
        intentado = true;
        ventana_->close();
        // Sampled right after the call, so it records the state the handler would go on with if
        // close had torn everything down.
        enteraDurante = ventana_->isVisible() && md().bd.conectada() && filasSesion().isEmpty();
    };
    QVERIFY(ventana_->registrarDialogo(u"TformGIncidencia"_s, [&](QWidget *p) {
        return std::make_unique<DialogoPrueba>(p, cerrarDurante);
    }));
    // Only the search action reaches this callback, so in the other rows it stays unused.
    ventana_->registrarSeleccion([&](EntidadSeleccion, QWidget *) { cerrarDurante(); });
    QVERIFY(ventana_->registrarVentanaLista(u"formMaterial"_s, [&](QWidget *padre) {
        if (desde == u"lista nueva")
            cerrarDurante();
        return new VentanaListaPrueba(u"Material"_s, padre);
    }));
    mostrar();

    if (desde == u"insercion") {
        ventana_->accion(u"actNuevaIncidencia"_s)->trigger();
    } else if (desde == u"busqueda") {
        ventana_->accion(u"actBuscarIncidencia"_s)->trigger();
    } else if (desde == u"lista nueva") {
        ventana_->accion(u"actArticulo"_s)->trigger();
    } else {
        QMdiSubWindow *hija = ventana_->abrirVentanaLista(u"formMaterial"_s);
        QVERIFY(hija);
        // Lives until the end of this block, so cerrarDurante runs while it exists over the open
        // list's widget.
        const VentanaOcupada ocupada(hija->widget());
        cerrarDurante();
    }

    QVERIFY(intentado);
    QVERIFY(enteraDurante);
    // Once the handler has returned the program ends as usual.
    QTRY_VERIFY(!ventana_->isVisible());
    QVERIFY(!md().bd.conectada());
    QCOMPARE(filasSesion(), QStringList {u"7 Cierre"_s});
    // The child windows are closed along with the program, though their deletion may come later.
    QTRY_VERIFY(ventana_->areaVentanas()->subWindowList().isEmpty());
}

void TstMenuPrincipal::salirPregunta_data()
{
    QTest::addColumn<bool>("respuesta");
    QTest::addColumn<QStringList>("filas");

    // Answering no keeps everything as it was; answering yes must end exactly like a direct close,
    // with one "Cierre" row.
    QTest::newRow("no") << false << QStringList {};
    QTest::newRow("sí") << true << QStringList {u"7 Cierre"_s};
}

void TstMenuPrincipal::salirPregunta()
{
    QFETCH(bool, respuesta);
    QFETCH(QStringList, filas);

    mostrar();
    // The recorder is given its answer before the action runs, since the question is asked from
    // inside the trigger.
    mensajes_->responder(respuesta);
    ventana_->accion(u"actSalir"_s)->trigger();

    // The quit question is asked exactly once, with exactly this text.
    QCOMPARE(mensajes_->textos(Tipo::PreguntaSiNo), QStringList {textoPreguntaSalir});
    QCOMPARE(ventana_->isVisible(), !respuesta);
    QCOMPARE(md().bd.conectada(), !respuesta);
    QCOMPARE(filasSesion(), filas);
}

void TstMenuPrincipal::cierreIgnoraErrores_data()
{
    QTest::addColumn<bool>("conectada");

    QTest::newRow("sin conexión") << false;
    QTest::newRow("servidor rechaza la fila") << true;
}

// Closing must still succeed, disconnect and stay silent when the session row cannot be written,
// both with no connection and with a server that refuses the insert.
void TstMenuPrincipal::cierreIgnoraErrores()
{
    QFETCH(bool, conectada);

    md().bd.desconectar();
    if (conectada) {
        // Connected to the server with no database chosen: the insert is refused.
        ParametrosConexion sinBase = bd_.parametros();
        // With no database name the connection opens, but the sesion table cannot be reached, so
        // the insert fails on the server.
        sinBase.baseDatos.clear();
        VERIFICAR_BD(md().bd.conectar(sinBase), md().bd);
    }
    mostrar();
    QVERIFY(ventana_->close());

    QVERIFY(!ventana_->isVisible());
    QVERIFY(!md().bd.conectada());
    QVERIFY(mensajes_->registros().isEmpty());
    // Neither case may leave a row in the test database.
    QVERIFY(filasSesion().isEmpty());
}

// A list action opens its window the first time and afterwards brings the same child forward
// maximised; only once the child is closed does the action build a new one.
void TstMenuPrincipal::listaSeAbreUnaSolaVez()
{
    registrarLista(u"formMaterial"_s, u"Material"_s);
    registrarLista(u"formMarca"_s, u"Marca"_s);
    mostrar();
    QMdiArea *area = ventana_->areaVentanas();
    QAction *articulos = ventana_->accion(u"actArticulo"_s);

    articulos->trigger();
    // The second trigger must find the open child instead of calling the factory again, as
    // creadas_ shows.
    articulos->trigger();
    QCOMPARE(area->subWindowList().size(), 1);
    QCOMPARE(creadas_.value(u"formMaterial"_s), 1);
    QMdiSubWindow *material = area->subWindowList().constFirst();
    // The test factory never sets an object name, so the window must name the child's widget after
    // the registered component.
    QCOMPARE(material->widget()->objectName(), u"formMaterial"_s);
    QVERIFY(material->isMaximized());
    QVERIFY(!QApplication::overrideCursor());

    // Another list in front, then the first one again: brought forward, not created anew.
    ventana_->accion(u"actMarca"_s)->trigger();
    QCOMPARE(area->subWindowList().size(), 2);
    QCOMPARE(area->currentSubWindow()->widget()->objectName(), u"formMarca"_s);
    // Put back to normal size first, so the check below proves that bringing a child forward
    // maximises it again.
    material->showNormal();
    articulos->trigger();
    QCOMPARE(area->subWindowList().size(), 2);
    QCOMPARE(creadas_.value(u"formMaterial"_s), 1);
    QCOMPARE(area->currentSubWindow(), material);
    QVERIFY(material->isMaximized());
    QVERIFY(!QApplication::overrideCursor());

    // Once closed it is gone, and choosing it again opens a new one.
    QPointer<QMdiSubWindow> cerrada = material;
    material->close();
    // The child must be fully deleted before the next trigger, otherwise the action would find and
    // reuse it.
    QTRY_VERIFY(cerrada.isNull());
    articulos->trigger();
    QCOMPARE(creadas_.value(u"formMaterial"_s), 2);
    // Two children: formMarca, still open, and the newly built formMaterial.
    QCOMPARE(area->subWindowList().size(), 2);
}

void TstMenuPrincipal::listaQueNoSeCrea()
{
    // A factory that returns no widget must leave no empty child behind, no busy cursor and
    // painting switched back on, so the opening path has to undo its busy state on failure too.
    QVERIFY(ventana_->registrarVentanaLista(u"formMaterial"_s, [](QWidget *) { return nullptr; }));
    mostrar();
    ventana_->accion(u"actArticulo"_s)->trigger();
    QVERIFY(ventana_->areaVentanas()->subWindowList().isEmpty());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(ventana_->updatesEnabled());
}

void TstMenuPrincipal::disponibles_data()
{
    // Each row registers the given lists, dialogs and selection callback, then states whether the
    // action is enabled; an action is enabled only by exactly what it depends on.
    QTest::addColumn<QString>("accion");
    QTest::addColumn<QStringList>("listas");
    QTest::addColumn<QStringList>("dialogos");
    QTest::addColumn<bool>("seleccion");
    QTest::addColumn<bool>("habilitada");

    const QStringList nada;
    QTest::newRow("lista sin registrar") << u"actArticulo"_s << nada << nada << false << false;
    QTest::newRow("lista registrada")
            << u"actArticulo"_s << QStringList {u"formMaterial"_s} << nada << false << true;
    // Registering a different list must not enable an unrelated action.
    QTest::newRow("otra lista registrada")
            << u"actArticulo"_s << QStringList {u"formMarca"_s} << nada << false << false;
    QTest::newRow("ejecución SQL como lista")
            << u"actEjecutarSQL"_s << QStringList {u"formEjecucionConsultas"_s} << nada << false
            << true;
    // These two actions stay disabled even with a matching name registered.
    QTest::newRow("ejercicios nunca")
            << u"actEjercicio"_s << QStringList {u"formEjercicio"_s} << nada << false << false;
    QTest::newRow("añadir consulta SQL nunca")
            << u"actNuevaConsutalSQL"_s << nada << QStringList {u"TformNuevaSQL"_s} << false
            << false;
    QTest::newRow("inserción sin vista")
            << u"actNuevaIncidencia"_s << nada << nada << true << false;
    QTest::newRow("inserción con vista") << u"actNuevaIncidencia"_s << nada
                                         << QStringList {u"TformGIncidencia"_s} << false << true;
    // A search needs both its edit dialog and a selection callback; either one alone leaves it
    // disabled.
    QTest::newRow("búsqueda sin selección")
            << u"actBuscarParte"_s << nada << QStringList {u"TformGParte"_s} << false << false;
    QTest::newRow("búsqueda sin vista") << u"actBuscarParte"_s << nada << nada << true << false;
    QTest::newRow("búsqueda completa")
            << u"actBuscarParte"_s << nada << QStringList {u"TformGParte"_s} << true << true;
    QTest::newRow("configuración sin diálogo")
            << u"actConfiguracion"_s << nada << nada << false << false;
    QTest::newRow("configuración con diálogo")
            << u"actConfiguracion"_s << nada << QStringList {u"TformConfiguracion"_s} << false
            << true;
    QTest::newRow("códigos de barras") << u"actGenerarCodigosBarras"_s << nada
                                       << QStringList {u"TformGenerarCodigos"_s} << false << true;
    QTest::newRow("usuarios sin lista") << u"actUsuarios"_s << nada << nada << false << false;
    QTest::newRow("usuarios con lista")
            << u"actUsuarios"_s << QStringList {u"formUsuario"_s} << nada << false << true;
    QTest::newRow("utilidades BD sin diálogo")
            << u"actUtilidadesBD"_s << nada << nada << false << false;
    // These actions depend on no registration and are always enabled.
    QTest::newRow("salir") << u"actSalir"_s << nada << nada << false << true;
    QTest::newRow("acerca de") << u"actAcercaDe"_s << nada << nada << false << true;
    QTest::newRow("actualizar") << u"actActualizarPrograma"_s << nada << nada << false << true;
    QTest::newRow("cerrar todas") << u"actVentanaCerrarTodas"_s << nada << nada << false << true;
}

// Registration happens after the window is built, so the window must refresh its actions' enabled
// state when a factory is added.
void TstMenuPrincipal::disponibles()
{
    QFETCH(QString, accion);
    QFETCH(QStringList, listas);
    QFETCH(QStringList, dialogos);
    QFETCH(bool, seleccion);
    QFETCH(bool, habilitada);

    for (const QString &l : listas)
        QVERIFY(ventana_->registrarVentanaLista(l, [](QWidget *p) { return new QWidget(p); }));
    for (const QString &d : dialogos)
        QVERIFY(ventana_->registrarDialogo(
                d, [](QWidget *p) { return std::make_unique<DialogoPrueba>(p, nullptr); }));
    if (seleccion)
        ventana_->registrarSeleccion([](EntidadSeleccion, QWidget *) {});

    QAction *a = ventana_->accion(accion);
    QVERIFY(a);
    QCOMPARE(a->isEnabled(), habilitada);
    // The help menu's item without an object name stays disabled in every row.
    QVERIFY(!ventana_->accionContenido()->isEnabled());
}

void TstMenuPrincipal::registroRechazaNombresAjenos_data()
{
    QTest::addColumn<bool>("esLista");
    QTest::addColumn<QString>("nombre");

    // Unknown names, class names offered as lists, action names, list names offered as dialogs and
    // the empty name must all be refused, with registration returning false.
    QTest::newRow("lista desconocida") << true << u"formInexistente"_s;
    QTest::newRow("clase como lista") << true << u"TformGParte"_s;
    QTest::newRow("nombre de acción como lista") << true << u"actArticulo"_s;
    QTest::newRow("lista como diálogo") << false << u"formMaterial"_s;
    QTest::newRow("diálogo desconocido") << false << u"TformInexistente"_s;
    QTest::newRow("vacío") << true << QString();
}

void TstMenuPrincipal::registroRechazaNombresAjenos()
{
    QFETCH(bool, esLista);
    QFETCH(QString, nombre);

    if (esLista)
        QVERIFY(!ventana_->registrarVentanaLista(nombre,
                                                 [](QWidget *p) { return new QWidget(p); }));
    else
        QVERIFY(!ventana_->registrarDialogo(
                nombre, [](QWidget *p) { return std::make_unique<DialogoPrueba>(p, nullptr); }));
    // A refused registration must not enable anything; actArticulo is the action the list name
    // formMaterial would enable.
    QVERIFY(!ventana_->accion(u"actArticulo"_s)->isEnabled());
}

void TstMenuPrincipal::permisosDeAdministracion_data()
{
    QTest::addColumn<QString>("accion");
    QTest::addColumn<bool>("administrador");

    // Both the users list and the utilities dialog are registered in every row, so only the
    // administrator flag decides the outcome.
    QTest::newRow("usuarios, administrador") << u"actUsuarios"_s << true;
    QTest::newRow("usuarios, sin permiso") << u"actUsuarios"_s << false;
    QTest::newRow("utilidades, administrador") << u"actUtilidadesBD"_s << true;
    QTest::newRow("utilidades, sin permiso") << u"actUtilidadesBD"_s << false;
}

void TstMenuPrincipal::permisosDeAdministracion()
{
    QFETCH(QString, accion);
    QFETCH(bool, administrador);

    // Registered before the flag is set: the permission is checked when the action runs, not when
    // it is registered.
    registrarLista(u"formUsuario"_s, u"Usuario"_s);
    int utilidades = 0;
    QVERIFY(ventana_->registrarDialogo(u"TformUtilidadesBD"_s, [&utilidades](QWidget *p) {
        return std::make_unique<DialogoPrueba>(p, [&utilidades] { ++utilidades; });
    }));
    datosSesion().esAdministrador = administrador;
    mostrar();

    ventana_->accion(accion)->trigger();

    // Sums the child windows (the users list) and the dialog's exec count (utilities), so one
    // comparison covers both actions: one thing opened for an administrator, nothing otherwise.
    const int abiertas = int(ventana_->areaVentanas()->subWindowList().size()) + utilidades;
    QCOMPARE(abiertas, administrador ? 1 : 0);
    // A refused user sees exactly one warning with this text, and an administrator sees none.
    QCOMPARE(mensajes_->textos(Tipo::Aviso),
             administrador
                     ? QStringList {}
                     : QStringList {u"No tiene permisos para acceder a esta opción de menú."_s});
}

void TstMenuPrincipal::insercionRapida_data()
{
    // Each action must create only its own edit dialog, already set to "nuevo" mode, and then run
    // it once.
    QTest::addColumn<QString>("accion");
    QTest::addColumn<QString>("vista");

    QTest::newRow("incidencia") << u"actNuevaIncidencia"_s << u"TformGIncidencia"_s;
    QTest::newRow("parte") << u"actInsertarParte"_s << u"TformGParte"_s;
    QTest::newRow("contacto") << u"actInsertarContacto"_s << u"TformGContacto"_s;
}

void TstMenuPrincipal::insercionRapida()
{
    QFETCH(QString, accion);
    QFETCH(QString, vista);

    QStringList abiertas;
    for (const QString &clase : {u"TformGIncidencia"_s, u"TformGParte"_s, u"TformGContacto"_s}) {
        QVERIFY(ventana_->registrarDialogo(clase, [&abiertas, clase](QWidget *p) {
            // The edit view reads its mode when it is created.
            abiertas << clase + u' ' + navegacion().modoEdicion;
            return std::make_unique<DialogoPrueba>(p, [&abiertas] { abiertas << u"exec"_s; });
        }));
    }
    mostrar();
    // A leftover "modificar" that the action has to overwrite before creating the dialog.
    navegacion().modoEdicion = u"modificar"_s;

    ventana_->accion(accion)->trigger();

    // Exactly one creation, of the matching view in "nuevo" mode, followed by exactly one exec.
    QCOMPARE(abiertas, (QStringList {vista + u" nuevo"_s, u"exec"_s}));
    QVERIFY(ventana_->isVisible());
}

void TstMenuPrincipal::busquedaRapida_data()
{
    QTest::addColumn<QString>("accion");
    // The selection kind the action must ask for, compared with the callback's EntidadSeleccion as
    // an integer.
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("vista");
    QTest::addColumn<bool>("elige"); // the lookup writes codigoSeleccionado
    QTest::addColumn<qint64>("elegido");

    QTest::newRow("incidencia") << u"actBuscarIncidencia"_s << 190 << u"TformGIncidencia"_s << true
                                << qint64(42);
    QTest::newRow("parte") << u"actBuscarParte"_s << 161 << u"TformGParte"_s << true << qint64(42);
    QTest::newRow("contacto") << u"actBuscarContacto"_s << 200 << u"TformGContacto"_s << true
                              << qint64(42);
    QTest::newRow("nota") << u"actBuscarNota"_s << 230 << u"TformGNota"_s << true << qint64(42);
    // A chosen code of 0 or -1 opens no view.
    QTest::newRow("nada elegido") << u"actBuscarParte"_s << 161 << QString() << true << qint64(0);
    QTest::newRow("búsqueda cerrada")
            << u"actBuscarParte"_s << 161 << QString() << true << qint64(-1);
    // The callback writes nothing, so only the stale 99 set by the test is left; the window must
    // not take it as a choice.
    QTest::newRow("elección anterior no cuenta")
            << u"actBuscarParte"_s << 161 << QString() << false << qint64(0);
}

// A search asks the selection callback, parented to the main window, for one entity kind, then
// opens the matching view in "modificar" mode on the chosen code, or opens nothing and leaves
// codigoRegistro alone.
void TstMenuPrincipal::busquedaRapida()
{
    QFETCH(QString, accion);
    QFETCH(int, tipo);
    QFETCH(QString, vista);
    QFETCH(bool, elige);
    QFETCH(qint64, elegido);

    QStringList abiertas;
    for (const QString &clase :
         {u"TformGIncidencia"_s, u"TformGParte"_s, u"TformGContacto"_s, u"TformGNota"_s}) {
        QVERIFY(ventana_->registrarDialogo(clase, [&abiertas, clase](QWidget *p) {
            abiertas << clase + u' ' + navegacion().modoEdicion + u' '
                            + QString::number(navegacion().codigoRegistro);
            return std::make_unique<DialogoPrueba>(p, nullptr);
        }));
    }
    QList<int> tiposPedidos;
    ventana_->registrarSeleccion([&](EntidadSeleccion t, QWidget *padre) {
        tiposPedidos << static_cast<int>(t);
        QCOMPARE(padre, ventana_.get());
        if (elige)
            navegacion().codigoSeleccionado = elegido;
    });
    mostrar();
    // Because the "elección anterior no cuenta" row expects no view, the window has to clear this
    // value before asking for a selection.
    navegacion().codigoSeleccionado = 99; // left by an earlier lookup
    navegacion().codigoRegistro = 5;

    ventana_->accion(accion)->trigger();

    QCOMPARE(tiposPedidos, QList<int> {tipo});
    if (vista.isEmpty()) {
        QVERIFY(abiertas.isEmpty());
        // Without a choice the record code keeps the 5 set above.
        QCOMPARE(navegacion().codigoRegistro, qint64(5));
    } else {
        // The view must see the chosen 42 as its record code and "modificar" as its mode when it
        // is created.
        QCOMPARE(abiertas, QStringList {vista + u" modificar 42"_s});
    }
}

// The settings written while the configuration dialog runs must reach the action captions, the
// configuration data and the connection panel as soon as the dialog returns, without showing the
// window again.
void TstMenuPrincipal::configuracionRecargaAjustes()
{
    QVERIFY(ventana_->registrarDialogo(u"TformConfiguracion"_s, [this](QWidget *p) {
        return std::make_unique<DialogoPrueba>(p, [this] {
            escribirAjuste(u"Título ventanas"_s, u"Partes de trabajo - Plural"_s, u"Albaranes"_s);
            escribirAjuste(u"Base de datos"_s, u"Tipo BD MySQL - Servidor"_s, u"nuevo"_s);
        });
    }));
    mostrar();
    QCOMPARE(ventana_->accion(u"actParte"_s)->text(), u"Partes de trabajo"_s);

    ventana_->accion(u"actConfiguracion"_s)->trigger();

    QCOMPARE(ventana_->accion(u"actParte"_s)->text(), u"Albaranes"_s);
    QCOMPARE(datosConfiguracion().bdServidor, u"nuevo"_s);
    // The settings file holds a server but no database name, so panel 3 reads server, empty name
    // and database user joined by "@": "nuevo@@gestion".
    QCOMPARE(ventana_->panelEstado(3)->text(), u"nuevo@@gestion"_s);
}

void TstMenuPrincipal::menus_data()
{
    // Titles carry one space on each side; ">" marks a submenu by its object name; the row with an
    // empty menu name describes the menu bar itself.
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QStringList>("elementos");

    QTest::newRow("global") << u"mnuGlobal"_s << u" Global "_s
                            << QStringList {u"actProyecto"_s, u"-"_s, u"actEjercicio"_s, u"-"_s,
                                            u"actSalir"_s};
    QTest::newRow("insertar") << u"mnuInsertar"_s << u" Insertar "_s
                              << QStringList {u"actNuevaIncidencia"_s, u"actInsertarParte"_s,
                                              u"actInsertarContacto"_s};
    QTest::newRow("buscar") << u"mnuBuscar"_s << u" Buscar "_s
                            << QStringList {u"actBuscarIncidencia"_s, u"actBuscarParte"_s,
                                            u"actBuscarContacto"_s, u"actBuscarNota"_s};
    QTest::newRow("incidencias") << u"mnuIncidencias"_s << u" Incidencias "_s
                                 << QStringList {u"actIncidencia"_s, u"actEntradaSalida"_s, u"-"_s,
                                                 u"actTecnico"_s, u"actTecero"_s};
    QTest::newRow("partes") << u"mnuPartes"_s << u" Partes "_s
                            << QStringList {u"actParte"_s,    u"-"_s,         u"actAccion"_s,
                                            u"actTecnico"_s,  u"actTecero"_s, u"-"_s,
                                            u"actFormaPago"_s};
    QTest::newRow("facturación") << u"mnuFacturacion"_s << u" Facturación "_s
                                 << QStringList {u"actFactura"_s,
                                                 u"-"_s,
                                                 u"actAlbaranProveedor"_s,
                                                 u"actFacturasProveedores"_s,
                                                 u"-"_s,
                                                 u"actTecero"_s};
    QTest::newRow("artículos") << u"mnuArticulos"_s << u" Artículos "_s
                               << QStringList {u"actArticulo"_s, u"-"_s, u"actModelo"_s,
                                               u"actMarca"_s, u"actFamilia"_s};
    QTest::newRow("gestión") << u"mnuGestion"_s << u" Gestión "_s
                             << QStringList {u"actTipoGasto"_s,
                                             u"actGasto"_s,
                                             u"-"_s,
                                             u"actPagos"_s,
                                             u"actCobros"_s,
                                             u"-"_s,
                                             u"actChequePagare"_s,
                                             u"actCaja"_s,
                                             u"-"_s,
                                             u">mnuAgenda"_s,
                                             u"-"_s,
                                             u"actRecurso"_s,
                                             u"actDominio"_s,
                                             u"-"_s,
                                             u"actFormaPago"_s,
                                             u"-"_s,
                                             u"actRegistrosFacturacion"_s};
    QTest::newRow("agenda") << u"mnuAgenda"_s << u" Agenda "_s
                            << QStringList {u"actContacto"_s, u"actNotas"_s};
    QTest::newRow("herramientas") << u"mnuHerramientas"_s << u" Herramientas "_s
                                  << QStringList {u"actConfiguracion"_s,
                                                  u"actGenerarCodigosBarras"_s,
                                                  u"actUsuarios"_s,
                                                  u"actUtilidadesBD"_s,
                                                  u"actCopiaSeguridad"_s,
                                                  u"actImportarDatos"_s,
                                                  u"-"_s,
                                                  u"actContadores"_s,
                                                  u"actSerie"_s,
                                                  u"-"_s,
                                                  u">mnuInformes"_s};
    QTest::newRow("informes") << u"mnuInformes"_s << u" Informes "_s
                              << QStringList {u"actEjecutarSQL"_s, u"actNuevaConsutalSQL"_s};
    QTest::newRow("ventana") << u"mnuVentana"_s << u" Ventana "_s
                             << QStringList {u"actVentanaMosaicoHorizontal"_s,
                                             u"actVentanaMosaicoVertical"_s,
                                             u"actVentanaCascada"_s,
                                             u"actVentanaOrganizarIconos"_s,
                                             u"-"_s,
                                             u"actVentanaMostrarTodas"_s,
                                             u"actVentanaMinimizarTodas"_s,
                                             u"actVentanaCerrarTodas"_s};
    QTest::newRow("ayuda") << u"mnuAyuda"_s << u" Ayuda "_s
                           << QStringList {u"Contenido"_s, u"-"_s, u"actActualizarPrograma"_s,
                                           u"-"_s, u"actAcercaDe"_s};
    QTest::newRow("barra de menús")
            << QString() << QString()
            << QStringList {u">mnuGlobal"_s,      u">mnuInsertar"_s, u">mnuBuscar"_s,
                            u">mnuIncidencias"_s, u">mnuPartes"_s,   u">mnuFacturacion"_s,
                            u">mnuArticulos"_s,   u">mnuGestion"_s,  u">mnuHerramientas"_s,
                            u">mnuVentana"_s,     u">mnuAyuda"_s};
}

// Checked on a window never shown; after showing, the parts menu title can come from the settings,
// as titulosPartes shows.
void TstMenuPrincipal::menus()
{
    QFETCH(QString, menu);
    QFETCH(QString, titulo);
    QFETCH(QStringList, elementos);

    if (menu.isEmpty()) {
        QCOMPARE(describir(ventana_->menuBar()->actions(), u"-"_s), elementos);
        return;
    }
    QMenu *m = ventana_->menu(menu);
    QVERIFY(m);
    QCOMPARE(m->title(), titulo);
    QCOMPARE(describir(m->actions(), u"-"_s), elementos);
}

// The tool bar lists its actions in groups split by separators, shows text under icons and gives
// every button an icon and room for its caption.
void TstMenuPrincipal::barraHerramientas()
{
    mostrar();
    QToolBar *barra = ventana_->barraHerramientas();
    QCOMPARE(describir(barra->actions(), u"|"_s),
             (QStringList {u"actIncidencia"_s, u"actParte"_s, u"actFactura"_s, u"|"_s,
                           u"actArticulo"_s, u"actTecero"_s, u"|"_s, u"actGasto"_s, u"actCobros"_s,
                           u"actPagos"_s, u"|"_s, u"actContacto"_s, u"actNotas"_s, u"|"_s,
                           u"actSalir"_s}));
    QCOMPARE(barra->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

    QStringList textos;
    for (QAction *a : barra->actions()) {
        if (a->isSeparator())
            continue;
        // widgetForAction returns the button the tool bar made for the action, which holds its own
        // caption.
        auto *boton = qobject_cast<QToolButton *>(barra->widgetForAction(a));
        QVERIFY(boton);
        textos << boton->text();
        // No blank buttons, whatever icon theme the desktop has.
        QVERIFY2(!boton->icon().pixmap(barra->iconSize()).isNull(), qPrintable(a->objectName()));
        // The caption fits under the icon.
        QVERIFY2(boton->width() >= boton->fontMetrics().horizontalAdvance(boton->text()),
                 qPrintable(boton->text()));
    }
    // The captions are the buttons' own, not the actions' texts; actFactura's button reads
    // "Facturación" while the action keeps its menu caption.
    QCOMPARE(textos,
             (QStringList {u"Incidencias"_s, u"Partes"_s, u"Facturación"_s, u"Artículos"_s,
                           u"Terceros"_s, u"Gastos"_s, u"Cobros"_s, u"Pagos"_s, u"Contactos"_s,
                           u"Notas"_s, u"Salir"_s}));
    // The invoice action keeps its own caption in the menu.
    QCOMPARE(ventana_->accion(u"actFactura"_s)->text(), u"Facturas clientes"_s);
}

void TstMenuPrincipal::titulosPartes_data()
{
    // Three separate settings keys: the plural sets the action's text, the button key the
    // tool-button caption and the menu key the menu title; each unset key keeps its default, as
    // the "solo el plural" row shows.
    QTest::addColumn<QString>("plural");
    QTest::addColumn<QString>("boton");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("accion");
    QTest::addColumn<QString>("textoBoton");
    QTest::addColumn<QString>("textoMenu");

    QTest::newRow("sin ajustes") << QString() << QString() << QString() << u"Partes de trabajo"_s
                                 << u"Partes"_s << u"Partes de trabajo"_s;
    QTest::newRow("albaranes") << u"Albaranes"_s << u"Albarán"_s << u" Albaranes "_s
                               << u"Albaranes"_s << u"Albarán"_s << u" Albaranes "_s;
    QTest::newRow("solo el plural") << u"Albaranes"_s << QString() << QString() << u"Albaranes"_s
                                    << u"Partes"_s << u"Partes de trabajo"_s;
}

// The settings are written before showing because the captions are read when the window is shown.
void TstMenuPrincipal::titulosPartes()
{
    QFETCH(QString, plural);
    QFETCH(QString, boton);
    QFETCH(QString, menu);
    QFETCH(QString, accion);
    QFETCH(QString, textoBoton);
    QFETCH(QString, textoMenu);

    const QString seccion = u"Título ventanas"_s;
    if (!plural.isEmpty())
        escribirAjuste(seccion, u"Partes de trabajo - Plural"_s, plural);
    if (!boton.isEmpty())
        escribirAjuste(seccion, u"Partes de trabajo - Botón"_s, boton);
    if (!menu.isEmpty())
        escribirAjuste(seccion, u"Partes de trabajo - Menú"_s, menu);
    mostrar();

    QAction *parte = ventana_->accion(u"actParte"_s);
    QMenu *mnuPartes = ventana_->menu(u"mnuPartes"_s);
    QCOMPARE(parte->text(), accion);
    // The renamed action must still be the first entry of the parts menu.
    QCOMPARE(mnuPartes->actions().constFirst(), parte);
    QCOMPARE(mnuPartes->title(), textoMenu);
    auto *b = qobject_cast<QToolButton *>(ventana_->barraHerramientas()->widgetForAction(parte));
    QVERIFY(b);
    QCOMPARE(b->text(), textoBoton);
}

void TstMenuPrincipal::registrosFacturacion_data()
{
    // The settings' active flag and mode, whether the user may modify data, the event types
    // expected between showing and closing, and the text of the sending panel.
    QTest::addColumn<QString>("activo");
    QTest::addColumn<QString>("modalidad");
    QTest::addColumn<bool>("puedeModificar");
    QTest::addColumn<QStringList>("eventos"); // kept from showing to closing
    QTest::addColumn<QString>("panel"); // the sending's panel; empty: hidden

    QTest::newRow("sin registros")
            << u"0"_s << u"No VERI*FACTU"_s << true << QStringList() << QString();
    // Two event rows, in this order, as the row name says: one when the window is first shown and
    // one when it closes.
    QTest::newRow("guardados: inicio y fin")
            << u"1"_s << u"No VERI*FACTU"_s << true << QStringList {u"01"_s, u"02"_s} << QString();
    // A user who may only consult data logs no events even with records active.
    QTest::newRow("guardados, usuario que solo consulta")
            << u"1"_s << u"No VERI*FACTU"_s << false << QStringList() << QString();
    // Last: closing the window ends the program's one sender for good.
    QTest::newRow("enviados") << u"1"_s << u"VERI*FACTU"_s << true << QStringList()
                              << u"VERI*FACTU: al día"_s;
}

// The invoice records' start and end ride on the main window's showing and closing.
void TstMenuPrincipal::registrosFacturacion()
{
    QFETCH(QString, activo);
    QFETCH(QString, modalidad);
    QFETCH(bool, puedeModificar);
    QFETCH(QStringList, eventos);
    QFETCH(QString, panel);

    escribirAjuste(u"VERI*FACTU"_s, u"Activo"_s, activo);
    escribirAjuste(u"VERI*FACTU"_s, u"Modalidad"_s, modalidad);
    escribirAjuste(u"VERI*FACTU"_s, u"NIF"_s, u"89890001K"_s);
    datosSesion().puedeModificar = puedeModificar;
    TablaResultado t;
    VERIFICAR_BD(bd_.conexion().consultar(
                         u"SELECT COALESCE(MAX(codigo), 0) AS ultimo FROM eventofacturacion"_s, t),
                 bd_.conexion());
    // COALESCE gives 0 on an empty table, so only rows added by this test are read back below.
    const qint64 desde = t.entero(0, u"ultimo");

    mostrar();
    // Shown again (after the configuration dialog, say): nothing starts twice.
    ventana_->hide();
    mostrar();
    auto *etiqueta = ventana_->findChild<QLabel *>(u"panelRegistros"_s);
    QVERIFY(etiqueta);
    if (panel.isEmpty()) {
        // isVisibleTo asks about the window's own layout, not the screen, so the check does not
        // depend on the window system.
        QVERIFY(!etiqueta->isVisibleTo(ventana_.get()));
    } else {
        QVERIFY(etiqueta->isVisibleTo(ventana_.get()));
        // The panel's text arrives later, hence the polling comparison.
        QTRY_COMPARE(etiqueta->text(), panel);
        QCOMPARE(etiqueta->toolTip(), u"No hay registros de facturación pendientes de enviar."_s);
    }
    QVERIFY(ventana_->close());
    QVERIFY(mensajes_->registros().isEmpty());
    if (!panel.isEmpty())
        QVERIFY(!enviadorRegistros().automatico());

    VERIFICAR_BD(bd_.conexion().consultar(u"SELECT tipoevento, descripcion FROM "
                                          "eventofacturacion WHERE codigo > :pDesde ORDER BY "
                                          "codigo"_s,
                                          {{u"pDesde"_s, desde}}, t),
                 bd_.conexion());
    QStringList tipos;
    for (qsizetype i = 0; i < t.filas(); ++i) {
        tipos << t.texto(i, u"tipoevento");
        // Every event written by the window names the session's nick in its description.
        QVERIFY(t.texto(i, u"descripcion").endsWith(u"(usuario Ana)"_s));
    }
    QCOMPARE(tipos, eventos);
}

// A setting changed while the window is shown has no effect until the window is hidden and shown
// again.
void TstMenuPrincipal::titulosSeRecarganAlMostrar()
{
    mostrar();
    QCOMPARE(ventana_->accion(u"actParte"_s)->text(), u"Partes de trabajo"_s);
    escribirAjuste(u"Título ventanas"_s, u"Partes de trabajo - Plural"_s, u"Albaranes"_s);
    ventana_->hide();
    mostrar();
    QCOMPARE(ventana_->accion(u"actParte"_s)->text(), u"Albaranes"_s);
}

void TstMenuPrincipal::panelesEstado_data()
{
    // Panel 3 joins server, database name and database user with "@", so empty parts leave empty
    // fields and there are always exactly two separators.
    QTest::addColumn<QString>("servidor");
    QTest::addColumn<QString>("baseDatos");
    QTest::addColumn<QString>("usuarioBD");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("conexion");

    QTest::newRow("completo") << u"servidor.local"_s << u"gestion"_s << u"root"_s << u"Ana"_s
                              << u"servidor.local@gestion@root"_s;
    QTest::newRow("sin servidor") << QString() << u"gestion"_s << u"root"_s << u"Ana"_s
                                  << u"@gestion@root"_s;
    QTest::newRow("sin base de datos")
            << u"10.0.0.5"_s << QString() << u"root"_s << u"Ana"_s << u"10.0.0.5@@root"_s;
    QTest::newRow("todo vacío") << QString() << QString() << QString() << u"Ana"_s << u"@@"_s;
    // The nick is shown as given, without any change of case.
    QTest::newRow("otro usuario") << u"srv"_s << u"bd"_s << u"gestion"_s << u"PEPE"_s
                                  << u"srv@bd@gestion"_s;
}

void TstMenuPrincipal::panelesEstado()
{
    QFETCH(QString, servidor);
    QFETCH(QString, baseDatos);
    QFETCH(QString, usuarioBD);
    QFETCH(QString, nick);
    QFETCH(QString, conexion);

    // Written before showing, as the panels are filled when the window is shown.
    escribirAjuste(u"Base de datos"_s, u"Tipo BD MySQL - Servidor"_s, servidor);
    escribirAjuste(u"Base de datos"_s, u"Tipo BD MySQL - Nombre BD"_s, baseDatos);
    datosSesion().usuarioBD = usuarioBD;
    datosSesion().nickUsuario = nick;
    mostrar();

    // The title is built the same way whatever the connection settings are.
    QCOMPARE(ventana_->windowTitle(), u"Trevanox Quenvalia v. 2.6.9.499 (06-01-2011)"_s);
    QCOMPARE(ventana_->panelEstado(2)->text(), nick);
    QCOMPARE(ventana_->panelEstado(3)->text(), conexion);
    QCOMPARE(ventana_->panelEstado(3)->text().count(u'@'), 2);
}

void TstMenuPrincipal::anchoPanelSugerencia_data()
{
    // Panel 1 must be the window width minus its integer third: 640 gives 640 − 213 = 427 and 1001
    // gives 1001 − 333 = 668.
    QTest::addColumn<int>("primero");
    QTest::addColumn<int>("despues");

    // Widths that do and do not divide by three, growing and shrinking.
    QTest::newRow("crece a 900") << 640 << 900;
    QTest::newRow("crece a 1001") << 700 << 1001;
    QTest::newRow("mengua a 640") << 1100 << 640;
    QTest::newRow("mengua a 701") << 1000 << 701;
}

void TstMenuPrincipal::anchoPanelSugerencia()
{
    QFETCH(int, primero);
    QFETCH(int, despues);

    mostrar();
    ventana_->resize(primero, 500);
    // A resize may be applied later by the window system, so the width is polled before the panel
    // is checked.
    QTRY_COMPARE(ventana_->width(), primero);
    QTRY_COMPARE(ventana_->panelEstado(1)->width(), primero - primero / 3);
    ventana_->resize(despues, 500);
    QTRY_COMPARE(ventana_->width(), despues);
    QTRY_COMPARE(ventana_->panelEstado(1)->width(), despues - despues / 3);
    // Panel 3 must stay visible at every width the rows use.
    QVERIFY(ventana_->panelEstado(3)->isVisible());
}

// Moving into a tool button must put its hint in panel 1 and moving out must clear it, leaving the
// other panels alone.
void TstMenuPrincipal::sugerenciaBajoElRaton()
{
    mostrar();
    QWidget *boton
            = ventana_->barraHerramientas()->widgetForAction(ventana_->accion(u"actSalir"_s));
    QVERIFY(boton);
    QLabel *panel = ventana_->panelEstado(1);

    // Synthetic enter and leave events stand in for the mouse, so the check needs no real pointer.
    QEvent entrar(QEvent::Enter);
    QApplication::sendEvent(boton, &entrar);
    QCOMPARE(panel->text(), u"Cierra esta aplicación"_s);
    QEvent salir(QEvent::Leave);
    QApplication::sendEvent(boton, &salir);
    QCOMPARE(panel->text(), QString());
    // The other panels are never covered by a hint.
    QCOMPARE(ventana_->panelEstado(2)->text(), u"Ana"_s);
    QVERIFY(ventana_->panelEstado(2)->isVisible());
}

// The Window menu keeps its fixed items and appends, on each rebuild, a separator and one
// numbered, checkable entry per open child, with the current child checked.
void TstMenuPrincipal::menuVentanaListaLasAbiertas()
{
    registrarLista(u"formMaterial"_s, u"Material"_s);
    registrarLista(u"formMarca"_s, u"Marca"_s);
    mostrar();
    QMenu *menu = ventana_->menu(u"mnuVentana"_s);
    // The fixed part's size, taken before any child opens, so only the appended entries are looked
    // at below.
    const qsizetype fijos = menu->actions().size();

    ventana_->actualizarListaVentanas();
    // With no child open nothing is appended, not even the separator.
    QCOMPARE(menu->actions().size(), fijos);

    QMdiSubWindow *material = ventana_->abrirVentanaLista(u"formMaterial"_s);
    ventana_->abrirVentanaLista(u"formMarca"_s);
    ventana_->actualizarListaVentanas();
    // A second rebuild must replace the appended entries, not add another set.
    ventana_->actualizarListaVentanas(); // rebuilt, not added again
    const QList<QAction *> lista = menu->actions().mid(fijos);
    // Entries follow opening order and read "&" plus the position, a space and the child's title;
    // the last opened, Marca, is the current one and the one checked.
    QCOMPARE(describir(lista, u"-"_s), (QStringList {u"-"_s, u"&1 Material"_s, u"&2 Marca"_s}));
    QVERIFY(!lista[1]->isChecked());
    QVERIFY(lista[2]->isChecked());

    // Triggering an entry makes its child the current one.
    lista[1]->trigger();
    QCOMPARE(ventana_->areaVentanas()->currentSubWindow(), material);

    ventana_->accion(u"actVentanaCerrarTodas"_s)->trigger();
    QTRY_VERIFY(ventana_->areaVentanas()->subWindowList().isEmpty());
    ventana_->actualizarListaVentanas();
    // Once every child is gone the rebuild removes every appended entry.
    QCOMPARE(menu->actions().size(), fijos);
}

void TstMenuPrincipal::mosaico_data()
{
    // Horizontal tiling must stack the children full width from top to bottom; vertical tiling
    // must set them side by side at full height.
    QTest::addColumn<QString>("accion");
    QTest::addColumn<bool>("unaEncimaDeOtra");

    QTest::newRow("horizontal") << u"actVentanaMosaicoHorizontal"_s << true;
    QTest::newRow("vertical") << u"actVentanaMosaicoVertical"_s << false;
}

void TstMenuPrincipal::mosaico()
{
    QFETCH(QString, accion);
    QFETCH(bool, unaEncimaDeOtra);

    registrarLista(u"formMaterial"_s, u"Material"_s);
    registrarLista(u"formMarca"_s, u"Marca"_s);
    registrarLista(u"formFamilia"_s, u"Familia"_s);
    mostrar();
    // A fixed size gives the three children room to be tiled.
    ventana_->resize(900, 700);
    QTRY_COMPARE(ventana_->width(), 900);
    QList<QMdiSubWindow *> hijas;
    for (const QString &n : {u"formMaterial"_s, u"formMarca"_s, u"formFamilia"_s})
        hijas << ventana_->abrirVentanaLista(n);

    ventana_->accion(accion)->trigger();

    const QRect area = ventana_->areaVentanas()->viewport()->rect();
    int ocupado = 0;
    for (qsizetype i = 0; i < hijas.size(); ++i) {
        const QRect g = hijas[i]->geometry();
        // Lists open maximised, so tiling must first bring every child out of that state.
        QVERIFY(!hijas[i]->isMaximized());
        if (unaEncimaDeOtra) {
            QCOMPARE(g.x(), 0);
            QCOMPARE(g.width(), area.width());
            QCOMPARE(g.y(), ocupado);
            ocupado += g.height();
        } else {
            QCOMPARE(g.y(), 0);
            QCOMPARE(g.height(), area.height());
            QCOMPARE(g.x(), ocupado);
            ocupado += g.width();
        }
    }
    // The children touch and, together, exactly fill the viewport along the direction of tiling.
    QCOMPARE(ocupado, unaEncimaDeOtra ? area.height() : area.width());
}

// Minimise all, arrange icons, show all and close all act on every child, and closing the children
// leaves the program open with no session row.
void TstMenuPrincipal::minimizarMostrarYCerrarTodas()
{
    registrarLista(u"formMaterial"_s, u"Material"_s);
    registrarLista(u"formMarca"_s, u"Marca"_s);
    mostrar();
    QList<QPointer<QMdiSubWindow>> hijas {ventana_->abrirVentanaLista(u"formMaterial"_s),
                                          ventana_->abrirVentanaLista(u"formMarca"_s)};

    ventana_->accion(u"actVentanaMinimizarTodas"_s)->trigger();
    for (const auto &h : hijas)
        QVERIFY(h->isMinimized());

    ventana_->accion(u"actVentanaOrganizarIconos"_s)->trigger();
    const QRect area = ventana_->areaVentanas()->viewport()->rect();
    // The first icon lies on the viewport's bottom edge and the second starts right after it,
    // since QRect::right() is the last pixel inside the rectangle.
    QCOMPARE(hijas[0]->geometry().bottom(), area.bottom());
    QCOMPARE(hijas[1]->geometry().left(), hijas[0]->geometry().right() + 1);

    ventana_->accion(u"actVentanaMostrarTodas"_s)->trigger();
    // Showing all brings the children back to normal size, neither minimised nor maximised.
    for (const auto &h : hijas)
        QVERIFY(!h->isMinimized() && !h->isMaximized());

    ventana_->accion(u"actVentanaCerrarTodas"_s)->trigger();
    for (const auto &h : hijas)
        QTRY_VERIFY(h.isNull());
    // Closing the child windows is not closing the program.
    QVERIFY(ventana_->isVisible());
    QVERIFY(filasSesion().isEmpty());
}

void TstMenuPrincipal::actualizarPrograma_data()
{
    QTest::addColumn<bool>("acepta");
    QTest::addColumn<QStringList>("ficheros");
    QTest::addColumn<bool>("arranca"); // what the starter reports
    QTest::addColumn<QString>("lanzado"); // program started, empty if none
    QTest::addColumn<QString>("resultado"); // "aviso", "error" or nothing

    // The updater is started only when both the program and the settings file are in the folder.
    const QStringList ambos {u"actualizar.exe"_s, u"configuracion.ini"_s};
    QTest::newRow("cancelado") << false << ambos << true << QString() << QString();
    QTest::newRow("sin ficheros") << true << QStringList {} << true << QString() << u"aviso"_s;
    QTest::newRow("solo el programa")
            << true << QStringList {u"actualizar.exe"_s} << true << QString() << u"aviso"_s;
    QTest::newRow("solo la configuración")
            << true << QStringList {u"configuracion.ini"_s} << true << QString() << u"aviso"_s;
    // An upper-case program name counts as missing, while a name without extension is started.
    QTest::newRow("programa en mayúsculas")
            << true << QStringList {u"ACTUALIZAR.EXE"_s, u"configuracion.ini"_s} << true
            << QString() << u"aviso"_s;
    QTest::newRow("actualizar.exe") << true << ambos << true << u"actualizar.exe"_s << QString();
    QTest::newRow("actualizar") << true << QStringList {u"actualizar"_s, u"configuracion.ini"_s}
                                << true << u"actualizar"_s << QString();
    // A starter that reports failure must give one error naming actualizar.exe.
    QTest::newRow("no arranca") << true << ambos << false << u"actualizar.exe"_s << u"error"_s;
}

// The update folder and the starter are injected, so no real process is started; the starter
// records what was asked and returns the row's result.
void TstMenuPrincipal::actualizarPrograma()
{
    QFETCH(bool, acepta);
    QFETCH(QStringList, ficheros);
    QFETCH(bool, arranca);
    QFETCH(QString, lanzado);
    QFETCH(QString, resultado);

    QTemporaryDir programa;
    QVERIFY(programa.isValid());
    for (const QString &f : ficheros) {
        // Each file is created empty; only its name matters to the window.
        QFile fichero(programa.filePath(f));
        QVERIFY(fichero.open(QIODevice::WriteOnly));
    }
    ventana_->establecerCarpetaActualizacion(programa.path());
    QStringList lanzados;
    ventana_->establecerLanzador([&](const QString &p, const QString &carpeta) {
        // Paths are recorded relative to the update folder, so "actualizar.exe en ." means the
        // program inside the folder, started with the folder itself as its working directory.
        lanzados << QDir(programa.path()).relativeFilePath(p) + u" en "_s
                        + QDir(programa.path()).relativeFilePath(carpeta);
        return arranca;
    });
    mostrar();
    // Set before the action, as the question is asked from inside the trigger.
    mensajes_->responder(acepta);

    ventana_->accion(u"actActualizarPrograma"_s)->trigger();

    // The question is asked in every row, even when the files are missing.
    QCOMPARE(mensajes_->textos(Tipo::PreguntaAceptarCancelar),
             QStringList {textoPreguntaActualizar});
    QCOMPARE(lanzados, lanzado.isEmpty() ? QStringList {} : QStringList {lanzado + u" en ."_s});
    const QStringList avisos = mensajes_->textos(Tipo::Aviso);
    const QStringList errores = mensajes_->textos(Tipo::Error);
    QCOMPARE(avisos.size(), resultado == u"aviso" ? 1 : 0);
    QCOMPARE(errores.size(), resultado == u"error" ? 1 : 0);
    if (!avisos.isEmpty()) {
        const QString &aviso = avisos.constFirst();
        QVERIFY2(aviso.startsWith(u"Para realizar este proceso es necesario descargar los "
                                  "ficheros de actualización. Para ello acceda al sitio Web de "
                                  "Internet: "),
                 qPrintable(aviso));
        // The notice ends with the update folder in the platform's native separators, so the
        // expectation converts the path the same way.
        QVERIFY2(aviso.endsWith(QDir::toNativeSeparators(programa.path())
                                + u". Una vez realizado este proceso podrá realizar la "
                                  "actualización."),
                 qPrintable(aviso));
    }
    if (!errores.isEmpty())
        QVERIFY(errores.constFirst().contains(u"actualizar.exe"));

    // Handed over to the updater the program ends without logging the end of the session.
    const bool entregado = !lanzado.isEmpty() && arranca;
    ventana_->close();
    // Closing after a hand-over logs no end of session; in every other row the usual "Cierre" row
    // appears.
    QCOMPARE(filasSesion(), entregado ? QStringList {} : QStringList {u"7 Cierre"_s});
}

// The empty file is named after the test database, a dash, the moment as yyyyMMdd-HHmmss and
// ".sql.gz", in the same copies folder init stores in the settings.
void TstMenuPrincipal::crearCopiaFalsa(const QDateTime &momento)
{
    QFile f(QDir(carpeta_.filePath(u"copias"_s))
                    .filePath(bd_.nombre() + u'-' + momento.toString(u"yyyyMMdd-HHmmss"_s)
                              + u".sql.gz"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
}

void TstMenuPrincipal::avisoCopiaAntigua_data()
{
    QTest::addColumn<bool>("administrador");
    // Age in days of the single fake copy, or no copy at all for -1.
    QTest::addColumn<int>("diasAtras"); // the newest copy's age; -1: none
    QTest::addColumn<QString>("aviso"); // its start; empty: none
    QTest::newRow("reciente") << true << 1 << QString();
    QTest::newRow("de hace ocho días")
            << true << 8 << u"La última copia de seguridad de la base de datos es del "_s;
    QTest::newRow("ninguna") << true << -1
                             << u"No hay ninguna copia de seguridad de la base de datos en «"_s;
    // Without administrator rights no warning is shown even when there is no copy at all.
    QTest::newRow("ninguna, sin ser administrador") << false << -1 << QString();
}

// The warning about an old or missing copy goes only to administrators, at most once per session,
// and only administrators get a backup hint in panel 3's tooltip.
void TstMenuPrincipal::avisoCopiaAntigua()
{
    QFETCH(bool, administrador);
    QFETCH(int, diasAtras);
    QFETCH(QString, aviso);
    QDir copias(carpeta_.filePath(u"copias"_s));
    // Replaces the fresh copy init made, so only this row's copy, if any, is in the folder.
    copias.removeRecursively();
    QVERIFY(QDir().mkpath(copias.path()));
    if (diasAtras >= 0)
        crearCopiaFalsa(QDateTime::currentDateTime().addDays(-diasAtras));
    datosSesion().esAdministrador = administrador;
    // Fills the connection panel before the warning, since its tooltip is checked afterwards.
    ventana_->mostrarDatosConexion();
    ventana_->avisarCopiaAntigua();
    // Once a session.
    ventana_->avisarCopiaAntigua();
    const QStringList avisos = mensajes_->textos(Mensajes::Tipo::Aviso);
    if (aviso.isEmpty()) {
        QCOMPARE(avisos, QStringList());
    } else {
        QCOMPARE(avisos.size(), 1);
        QVERIFY2(avisos.first().startsWith(aviso), qPrintable(avisos.first()));
        // Every warning ends by pointing to the backup tool.
        QVERIFY(avisos.first().endsWith(u" Haga una desde Herramientas, Copia de seguridad."_s));
    }
    const QString consejo = ventana_->panelEstado(3)->toolTip();
    // The hint appears for every administrator, even with a recent copy and no warning, and never
    // for other users.
    QCOMPARE(consejo.contains(u"copia de seguridad"_s, Qt::CaseInsensitive), administrador);
}

// QTEST_MAIN creates the application object and runs every private slot in declaration order, each
// data row in turn.
QTEST_MAIN(TstMenuPrincipal)
#include "tst_menuprincipal.moc"

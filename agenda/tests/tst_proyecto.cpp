/*
 * Qt Test cases that drive the project edit window `TformGProyecto` in its new, modify and zoom
 * modes against a real test database. They check the window's stored rows through SQL.
 * `initTestCase` isolates the settings and connects once. `init` empties the project, task and
 * client tables before each test, seeds client 20, resets the recorded messages and sets session
 * user 7 with modify rights. `abrir` builds the window through `crearVistaEdicion`, while
 * `proyecto` and `tarea` insert rows directly and `real` and `texto` read back the first cell of a
 * query. The tests cover saving and closing, tasks split by their `realizada` letter, a task left
 * pending, the read-only zoom, rejected saves and the "+" client lookup.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "DatosSesion.h"
#include "EdicionLineas.h"
#include "ListasAgenda.h"
#include "MensajesGrabados.h"
#include "PanelLineas.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "RejillaDatos.h"
#include "RejillaPrueba.h"
#include "TablaResultado.h"
#include "UnidadGProyecto.h"
#include "UnidadModuloDatos.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstProyecto : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void nuevoConGuardar();
    void tareasEnCadaLado();
    void tareaPendiente_data();
    void tareaPendiente();
    void zoomSoloMuestra();
    void rechazos_data();
    void rechazos();
    void masEnProyecto();

private:
    std::unique_ptr<TformGProyecto> abrir(ModoVista modo, qint64 codigo = 0);
    qint64 proyecto(const QString &nombre);
    qint64 tarea(qint64 proyecto, const QString &realizada, const QString &texto);
    double real(const QString &sql);
    QString texto(const QString &sql);

    BaseDatosPrueba bd_;
    // Must stay alive for the whole run: the settings are isolated inside this folder, and
    // `QTemporaryDir` deletes it when destroyed.
    QTemporaryDir carpeta_;
    // Recreated in `init` and dropped in `cleanup`, so each test sees only the messages its own
    // actions produced.
    std::unique_ptr<MensajesGrabados> mensajes_;
};

// Runs once, before any test. The settings are isolated before the database is created and
// connected, and the agenda windows are registered last.
void TstProyecto::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    registrarVentanasAgenda();
}

// Client 20 is the only row in `tercero`, so client code 99 in `rechazos` names no client. User 7
// is the value the `codusuarioa` and `codusuariom` checks expect.
void TstProyecto::init()
{
    QVERIFY(bd_.vaciarTablas({u"proyecto"_s, u"proyectodetalle"_s, u"tercero"_s}));
    VERIFICAR_BD(md().bd.ejecutar(u"INSERT INTO tercero (codigo, nombre, tipo) VALUES "
                                  "(20, 'Talleres Sur', 'Cliente')"_s),
                 md().bd);
    mensajes_ = std::make_unique<MensajesGrabados>();
    datosSesion().codigoUsuario = 7;
    datosSesion().puedeModificar = true;
}

void TstProyecto::cleanup()
{
    // Clears the global lookup hook so the lambda set in `masEnProyecto` does not carry over into
    // later tests.
    abrirSeleccionCodigo = {};
    mensajes_.reset();
}

// Returns nullptr when the factory builds some other type; `dialogo` still owns that object then
// and deletes it. On success, ownership moves from the base-typed pointer to the typed one through
// `release`. The window is shown and activated so that the focus and key events the tests send
// reach it.
std::unique_ptr<TformGProyecto> TstProyecto::abrir(ModoVista modo, qint64 codigo)
{
    auto dialogo = crearVistaEdicion(u"TformGProyecto"_s, {modo, codigo}, nullptr);
    auto *vista = qobject_cast<TformGProyecto *>(dialogo.get());
    if (!vista)
        return nullptr;
    (void)dialogo.release();
    vista->show();
    QApplication::setActiveWindow(vista);
    (void)QTest::qWaitForWindowActive(vista);
    return std::unique_ptr<TformGProyecto>(vista);
}

// Every project gets client 20 and a fixed date. Returns the generated code, or 0 when the insert
// fails.
qint64 TstProyecto::proyecto(const QString &nombre)
{
    ResultadoEjecucion r;
    if (!md().bd.ejecutar(u"INSERT INTO proyecto (nombre, codigocliente, fecha) VALUES "
                          "(:pNombre, 20, '2026-12-01')"_s,
                          {{u"pNombre"_s, nombre}}, &r))
        return 0;
    return static_cast<qint64>(r.nuevoCodigo);
}

// `realizada` is the letter that decides the grid: "S" rows appear in `tareasPorHacer` and "N"
// rows in `tareasRealizadas`. Returns the new code, or 0 on failure, which callers check with `>
// 0`.
qint64 TstProyecto::tarea(qint64 proyecto, const QString &realizada, const QString &texto)
{
    ResultadoEjecucion r;
    if (!md().bd.ejecutar(
                u"INSERT INTO proyectodetalle (codigoproyecto, realizada, tarea) "
                "VALUES (:pProyecto, :pRealizada, :pTarea)"_s,
                {{u"pProyecto"_s, proyecto}, {u"pRealizada"_s, realizada}, {u"pTarea"_s, texto}},
                &r))
        return 0;
    return static_cast<qint64>(r.nuevoCodigo);
}

// Returns -1 when the query fails, returns no row, or its first cell is NULL. `COUNT(*)` on an
// empty table therefore gives 0.0, which can be told apart from a failed query.
double TstProyecto::real(const QString &sql)
{
    TablaResultado r;
    if (!md().bd.consultar(sql, r) || r.filas() == 0)
        return -1;
    const QVariant v = r.valor(0, r.columna(0).nombre());
    return v.isNull() ? -1 : v.toDouble();
}

// "<ninguna>" marks a failed query or no row, so it cannot be confused with a stored empty text.
QString TstProyecto::texto(const QString &sql)
{
    TablaResultado r;
    if (!md().bd.consultar(sql, r) || r.filas() == 0)
        return u"<ninguna>"_s;
    return r.columna(0).texto(0);
}

void TstProyecto::nuevoConGuardar()
{
    auto v = abrir(ModoVista::Nuevo);
    QVERIFY(v);
    QCOMPARE(v->windowTitle(), u"Añadir Proyecto..."_s);
    // In new mode the date defaults to today at midnight.
    QCOMPARE(v->valorCampo(u"fecha"_s).toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    auto *grupoIzquierdo = v->findChild<QGroupBox *>(u"grupoLineas1"_s);
    auto *grupoDerecho = v->findChild<QGroupBox *>(u"grupoLineas2"_s);
    QVERIFY(grupoIzquierdo && grupoDerecho);
    QCOMPARE(grupoIzquierdo->title(), u"Tareas a realizar "_s);
    QCOMPARE(grupoDerecho->title(), u"Tareas realizadas"_s);
    // Both task groups start disabled, because there is no stored project code yet to link tasks
    // to.
    QVERIFY(!grupoIzquierdo->isEnabled() && !grupoDerecho->isEnabled());

    v->ponerEnCampo(u"codigocliente"_s, 20);
    v->ponerEnCampo(u"nombre"_s, u"Web nueva"_s);
    // `&Guardar` stores the row and leaves the window open, with no message recorded.
    QVERIFY(v->bGuardarClick());
    QVERIFY(v->isVisible());
    QVERIFY(mensajes_->registros().isEmpty());
    const qint64 codigo = v->registro().codigo();
    QVERIFY(codigo > 0);
    QCOMPARE(texto(u"SELECT nombre FROM proyecto WHERE codigo = "_s + QString::number(codigo)),
             u"Web nueva"_s);
    // The creating user comes from the session, set to 7 in `init`.
    QCOMPARE(real(u"SELECT codusuarioa FROM proyecto"_s), 7.0);
    // A new project gets its tasks once it is opened again.
    QVERIFY(!grupoIzquierdo->isEnabled() && !grupoDerecho->isEnabled());

    // What is typed after "&Guardar" is stored by "C&errar", on the same row.
    QCOMPARE(v->registro().estado(), Registro::Estado::Editar);
    v->ponerEnCampo(u"nombre"_s, u"Web nueva, segunda fase"_s);
    QVERIFY(v->bCerrarClick());
    QVERIFY(!v->isVisible());
    // A count of 1 shows that the close updated the row stored by `&Guardar` rather than inserting
    // a second one.
    QCOMPARE(real(u"SELECT COUNT(*) FROM proyecto"_s), 1.0);
    QCOMPARE(texto(u"SELECT nombre FROM proyecto"_s), u"Web nueva, segunda fase"_s);
    QCOMPARE(real(u"SELECT codusuariom FROM proyecto"_s), 7.0);
}

// Seeds one "S" task and one "N" task on project `p`, plus one task on another project that
// neither grid may show.
void TstProyecto::tareasEnCadaLado()
{
    const qint64 p = proyecto(u"Intranet"_s);
    const qint64 otro = proyecto(u"Otro"_s);
    QVERIFY(tarea(p, u"S"_s, u"Antigua por hacer"_s) > 0);
    QVERIFY(tarea(p, u"N"_s, u"Antigua hecha"_s) > 0);
    QVERIFY(tarea(otro, u"S"_s, u"De otro proyecto"_s) > 0);

    auto v = abrir(ModoVista::Modificar, p);
    QVERIFY(v);
    QCOMPARE(v->findChild<QLabel *>(u"lblcodigocliente"_s)->text(), u"Talleres Sur"_s);
    PanelLineas *izquierda = v->tareasPorHacer();
    PanelLineas *derecha = v->tareasRealizadas();
    QVERIFY(izquierda->parentWidget()->isEnabled() && derecha->parentWidget()->isEnabled());
    // Each grid shows only its own letter of this project.
    QCOMPARE(izquierda->lineas().filas(), 1);
    QCOMPARE(izquierda->lineas().texto(0, u"tarea"), u"Antigua por hacer"_s);
    QCOMPARE(derecha->lineas().filas(), 1);
    QCOMPARE(derecha->lineas().texto(0, u"tarea"), u"Antigua hecha"_s);

    // Left: a task of two lines, stored with the navigator's button.
    EdicionLineas *i = izquierda->edicion();
    i->insertar();
    // Tab leaves the cell, so the typed text is committed to the grid's model before the row is
    // stored.
    escribirCelda(*izquierda, u"tarea"_s, u"Revisar copias\nY el cortafuegos"_s, Qt::Key_Tab);
    i->accion(u"actGuardar"_s)->trigger();
    QVERIFY2(!i->pendiente(), qPrintable(mensajes_->registros().value(0).texto));
    // Right: stored when the user goes back to the other row.
    EdicionLineas *d = derecha->edicion();
    d->insertar();
    escribirCelda(*derecha, u"tarea"_s, u"Dominio renovado"_s, Qt::Key_Tab);
    // Moving to the first row stores the pending new row. `QTRY_VERIFY` polls until the grid no
    // longer reports it pending.
    d->primero();
    QTRY_VERIFY(!d->pendiente());
    QVERIFY2(mensajes_->registros().isEmpty(), qPrintable(mensajes_->registros().value(0).texto));

    // Each side stamps its own letter on new rows, "S" on the left and "N" on the right, and links
    // them to `p`. The line break inside the left task survives the round trip.
    QCOMPARE(texto(u"SELECT realizada FROM proyectodetalle WHERE tarea LIKE 'Revisar%'"_s), u"S"_s);
    QCOMPARE(texto(u"SELECT tarea FROM proyectodetalle WHERE tarea LIKE 'Revisar%'"_s),
             u"Revisar copias\nY el cortafuegos"_s);
    QCOMPARE(real(u"SELECT codigoproyecto FROM proyectodetalle WHERE tarea LIKE 'Revisar%'"_s),
             double(p));
    QCOMPARE(texto(u"SELECT realizada FROM proyectodetalle WHERE tarea = 'Dominio renovado'"_s),
             u"N"_s);
    QCOMPARE(real(u"SELECT codigoproyecto FROM proyectodetalle WHERE tarea = "
                  "'Dominio renovado'"_s),
             double(p));
    QCOMPARE(izquierda->lineas().filas(), 2);
    QCOMPARE(derecha->lineas().filas(), 2);
    // The other project's single task is untouched by anything done in this window.
    QCOMPARE(real(u"SELECT COUNT(*) FROM proyectodetalle WHERE codigoproyecto = "_s
                  + QString::number(otro)),
             1.0);
}

// `guardada` says whether both the pending task and the name change reach the database. `abierta`
// says whether the window stays visible afterwards.
void TstProyecto::tareaPendiente_data()
{
    // A task typed and not stored yet when the window is left.
    QTest::addColumn<QString>("boton");
    QTest::addColumn<bool>("guardada");
    QTest::addColumn<bool>("abierta");
    QTest::newRow("C&errar") << u"cerrar"_s << true << false;
    QTest::newRow("&Guardar") << u"guardar"_s << true << true;
    QTest::newRow("&Cancelar") << u"cancelar"_s << false << false;
}

void TstProyecto::tareaPendiente()
{
    QFETCH(QString, boton);
    QFETCH(bool, guardada);
    QFETCH(bool, abierta);
    const qint64 p = proyecto(u"Intranet"_s);
    QVERIFY(tarea(p, u"N"_s, u"Hecha antes"_s) > 0);
    auto v = abrir(ModoVista::Modificar, p);
    QVERIFY(v);
    PanelLineas *derecha = v->tareasRealizadas();
    derecha->edicion()->insertar();
    escribirCelda(*derecha, u"tarea"_s, u"Sin guardar"_s, Qt::Key_Tab);
    // A precondition: the new task is only in the grid when the button is pressed.
    QVERIFY(derecha->edicion()->pendiente());
    v->ponerEnCampo(u"nombre"_s, u"Intranet 2"_s);

    if (boton == u"cerrar"_s)
        QVERIFY(v->bCerrarClick());
    else if (boton == u"guardar"_s)
        QVERIFY(v->bGuardarClick());
    else
        v->BCancelarClick();
    QCOMPARE(v->isVisible(), abierta);
    QCOMPARE(real(u"SELECT COUNT(*) FROM proyectodetalle WHERE tarea = 'Sin guardar' AND "
                  "realizada = 'N'"_s),
             guardada ? 1.0 : 0.0);
    // The project name follows the same fate as the pending task: both are stored, or neither is.
    QCOMPARE(texto(u"SELECT nombre FROM proyecto"_s), guardada ? u"Intranet 2"_s : u"Intranet"_s);
    // The task stored earlier stays whatever the button.
    QCOMPARE(real(u"SELECT COUNT(*) FROM proyectodetalle WHERE tarea = 'Hecha antes'"_s), 1.0);
    if (abierta) {
        // The grid shows the stored row, nothing pending any more.
        QVERIFY(!derecha->edicion()->pendiente());
        QCOMPARE(derecha->lineas().filas(), 2);
    }
    QVERIFY(mensajes_->registros().isEmpty());
}

// Zoom only displays. Insert, delete, edit, save and cancel are disabled on both grids, while
// refresh and navigation still work. Neither an `insertar` call nor typing into a cell leaves
// anything pending, `bGuardarClick` reports failure, and the two seeded tasks remain exactly as
// stored.
void TstProyecto::zoomSoloMuestra()
{
    const qint64 p = proyecto(u"Intranet"_s);
    QVERIFY(tarea(p, u"S"_s, u"Una"_s) > 0);
    QVERIFY(tarea(p, u"S"_s, u"Otra"_s) > 0);
    auto v = abrir(ModoVista::Zoom, p);
    QVERIFY(v);
    QCOMPARE(v->windowTitle(), u"Visualización de Proyecto..."_s);
    QVERIFY(!v->botonGuardar()->isVisible());
    QVERIFY(!v->botonAceptar()->isVisible());
    QVERIFY(!v->findChild<QLabel *>(u"lblcodigocliente"_s)->isEnabled());
    for (PanelLineas *panel : {v->tareasPorHacer(), v->tareasRealizadas()}) {
        EdicionLineas *e = panel->edicion();
        QVERIFY(panel->parentWidget()->isEnabled());
        for (const auto nombre :
             {u"actInsertar", u"actEliminar", u"actEditar", u"actGuardar", u"actCancelar"})
            QVERIFY2(!e->accion(QString::fromUtf16(nombre))->isEnabled(),
                     qPrintable(QString::fromUtf16(nombre)));
        QVERIFY(e->accion(u"actRefrescar"_s)->isEnabled());
        e->insertar();
        QVERIFY(!e->pendiente());
    }
    QVERIFY(v->tareasPorHacer()->edicion()->accion(u"actSiguiente"_s)->isEnabled());
    // Typing into a cell changes nothing either.
    QTableView *rejilla = v->tareasPorHacer()->rejilla()->vista();
    rejilla->setCurrentIndex(rejilla->model()->index(
            0, v->tareasPorHacer()->rejilla()->modelo().indiceColumna(u"tarea")));
    QTest::keyClicks(rejilla, u"x"_s);
    QVERIFY(!v->tareasPorHacer()->edicion()->pendiente());
    QVERIFY(!v->bGuardarClick());
    v->BCancelarClick();
    QCOMPARE(real(u"SELECT COUNT(*) FROM proyectodetalle"_s), 2.0);
    QCOMPARE(real(u"SELECT COUNT(*) FROM proyectodetalle WHERE tarea = 'Una'"_s), 1.0);
}

// Builds six rows: three rejected inputs for each of `guardar` and `cerrar`. An empty client and
// client 99 give the same warning and should put the focus on `codigocliente`. A missing name
// leaves `foco` empty, so the focus is not checked.
void TstProyecto::rechazos_data()
{
    QTest::addColumn<QString>("boton");
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<QString>("foco");
    for (const QString &boton : {u"guardar"_s, u"cerrar"_s}) {
        QTest::addRow("%s sin cliente", qPrintable(boton))
                << boton << QString() << u"Web"_s << u"El cliente seleccionado no existe."_s
                << u"codigocliente"_s;
        QTest::addRow("%s con un cliente que no existe", qPrintable(boton))
                << boton << u"99"_s << u"Web"_s << u"El cliente seleccionado no existe."_s
                << u"codigocliente"_s;
        QTest::addRow("%s sin nombre", qPrintable(boton))
                << boton << u"20"_s << QString() << u"El campo 'nombre' debe tener un valor."_s
                << QString();
    }
}

void TstProyecto::rechazos()
{
    QFETCH(QString, boton);
    QFETCH(QString, cliente);
    QFETCH(QString, nombre);
    QFETCH(QString, aviso);
    QFETCH(QString, foco);
    auto v = abrir(ModoVista::Nuevo);
    QVERIFY(v);
    // Typed and accepted without leaving the field: the label is not looked at.
    auto *codigo = v->findChild<QLineEdit *>(u"codigocliente"_s);
    QVERIFY(codigo);
    codigo->setFocus();
    QTest::keyClicks(codigo, cliente);
    // The name is set through the control directly, without keystrokes, so that only the client
    // field goes through typed input.
    v->campo(u"nombre"_s)->control->poner(nombre);
    const bool hecho = boton == u"guardar"_s ? v->bGuardarClick() : v->bCerrarClick();
    QVERIFY(!hecho);
    QVERIFY(v->isVisible());
    // Exactly one warning is expected, with the given text.
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso), QStringList {aviso});
    if (!foco.isEmpty())
        QCOMPARE(QApplication::focusWidget(), v->campo(foco)->editor);
    // No rejected attempt may leave a project row behind.
    QCOMPARE(real(u"SELECT COUNT(*) FROM proyecto"_s), 0.0);
}

void TstProyecto::masEnProyecto()
{
    // The hook answers 20 for client lookups and 0 for anything else, so "+" pressed in the name
    // field should fill the client field with the seeded client.
    abrirSeleccionCodigo = [](EntidadSeleccion entidad, QWidget *) -> qint64 {
        return entidad == EntidadSeleccion::Cliente ? 20 : 0;
    };
    auto v = abrir(ModoVista::Nuevo);
    QVERIFY(v);
    QWidget *nombre = v->campo(u"nombre"_s)->editor;
    nombre->setFocus();
    QTest::keyClicks(nombre, u"Web"_s);
    QTest::keyClick(nombre, Qt::Key_Plus);
    QCOMPARE(v->valorCampo(u"codigocliente"_s).toLongLong(), 20);
    // The label beside the client code shows the seeded client's name once the lookup has filled
    // the code.
    QCOMPARE(v->findChild<QLabel *>(u"lblcodigocliente"_s)->text(), u"Talleres Sur"_s);
    // The "+" went to the lookup, not into the name.
    QCOMPARE(v->valorCampo(u"nombre"_s).toString(), u"Web"_s);
}

QTEST_MAIN(TstProyecto)
#include "tst_proyecto.moc"

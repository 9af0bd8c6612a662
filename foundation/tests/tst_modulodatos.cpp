/*
 * Integration tests of the data module's datasets against a real database server. initTestCase
 * creates the test database and connects the module's own connection md().bd, while bd_ keeps a
 * second connection that plays another workstation, changing, deleting or locking rows behind the
 * dataset's back and reading back what was stored. Each test starts from tables emptied in init,
 * builds record buffers with crearRegistro, drives them through append, edit, asignar, post and
 * cancel, then checks the server with plain queries. MensajesGrabados captures the messages the
 * code would show the user and can answer a yes/no question in advance, so tests check both what
 * is stored and what is said.
 */
#include "BaseDatosPrueba.h"
#include "MensajesGrabados.h"
#include "Registro.h"
#include "UnidadModuloDatos.h"

#include <QTest>
#include <QThread>

#include <thread>

using namespace Qt::StringLiterals;

// The data module's datasets against a real server: what post() writes, the keys it learns,
// how refusals are reported and what state they leave.
class TstModuloDatos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void consultasDeListaSeEjecutan();
    void insertarAprendeElCodigo();
    void actualizaSoloLoCambiado();
    void duplicadoMuestraMensajeDeTabla();
    void otroErrorMuestraNumeroYTexto();
    void entradaSalidaUsaElTextoGenerico();
    void requeridoSeRechazaSinSentencia();
    void registroBorradoPorOtroPuesto();
    void cancelarRestaura();
    void textosAsignadosSeCortan();
    void valoresDerivados_data();
    void valoresDerivados();
    void buffersIndependientes();
    void emojisEnteros();
    void cambioAjeno_data();
    void cambioAjeno();
    void conexionPerdidaAlGuardar();

private:
    // Inserts a brand straight through bd_, bypassing the dataset, with observacion 'obs'; returns
    // the new code, or 0 if the insert fails, which makes the following locate fail.
    qint64 marcaNueva(const QString &nombre);

    // Test database plus a connection separate from md().bd, used as the other workstation and to
    // read back results.
    BaseDatosPrueba bd_;
};

void TstModuloDatos::initTestCase()
{
    // md().bd is the connection the datasets use, so it must point at the test database before any
    // test runs.
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
}

void TstModuloDatos::init()
{
    // Without a connection each test is skipped instead of failing on its first query.
    if (!md().bd.conectada())
        QSKIP("sin base de datos");
    // Tables are emptied before every test so codes and counts start alike; queries below count
    // only rows with codigo above 1 as the ones the test added.
    QVERIFY(bd_.vaciar());
}

qint64 TstModuloDatos::marcaNueva(const QString &nombre)
{
    ResultadoEjecucion r;
    if (!bd_.conexion().ejecutar(u"INSERT INTO marca (nombre, observacion) VALUES (:n, 'obs')",
                                 {{u"n"_s, nombre}}, &r))
        return 0;
    return static_cast<qint64>(r.nuevoCodigo);
}

void TstModuloDatos::consultasDeListaSeEjecutan()
{
    // Every list query is opened once so SQL the server rejects is caught here rather than in a
    // window.
    for (Consulta *c : md().consultasLista()) {
        if (c->conexion() != &md().bd)
            continue; // the fiscal years live on their own connection
        // A statement of one record (a printed document) runs for some code.
        if (c->sql().contains(u":pCodigo"_s))
            c->parametros().poner(u"pCodigo"_s, 0);
        // On failure the message carries the SQL and the server's error text.
        QVERIFY2(c->abrir(), qPrintable(c->sql() + u"\n" + c->error().texto));
        c->cerrar();
    }
    // Pins the number of datasets, so adding or removing one means revisiting this test.
    QCOMPARE(md().datasets().size(), size_t(39));
}

void TstModuloDatos::insertarAprendeElCodigo()
{
    MensajesGrabados m;
    auto r = md().tMarca.crearRegistro();
    r->append();
    r->asignar(u"nombre", u"Peñalara"_s);
    // post inserts, stores the server-generated code in the buffer and returns it to Navegar.
    QVERIFY(r->post());
    QVERIFY(r->codigo() > 0);
    QCOMPARE(r->estado(), Registro::Estado::Navegar);
    // A second buffer proves the row reached the server and is not only held in r.
    auto otro = md().tMarca.crearRegistro();
    QVERIFY(otro->locate(r->codigo()));
    QCOMPARE(otro->texto(u"nombre"), u"Peñalara"_s);
    QVERIFY(otro->esNulo(u"observacion")); // columns not assigned are not sent
    // A successful save shows no message.
    QVERIFY(m.registros().isEmpty());
}

void TstModuloDatos::actualizaSoloLoCambiado()
{
    // Created outside the dataset, with observacion 'obs'.
    const qint64 codigo = marcaNueva(u"Acme"_s);
    auto r = md().tMarca.crearRegistro();
    QVERIFY(r->locate(codigo));
    QVERIFY(r->edit());
    r->asignar(u"nombre", u"Acme Ibérica"_s);
    r->asignar(u"observacion", u"obs"_s); // same value: not a change
    // Only an assignment that differs from the loaded value counts as a modification.
    QVERIFY(r->modificado(u"nombre"));
    QVERIFY(!r->modificado(u"observacion"));
    // Meanwhile another workstation changes the remark: our save must not overwrite it.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"UPDATE marca SET observacion = 'otro puesto'"),
                 bd_.conexion());
    // Only nombre is written, so the remark set by the other workstation survives.
    QVERIFY(r->post());
    TablaResultado t;
    VERIFICAR_BD(bd_.conexion().consultar(u"SELECT nombre, observacion FROM marca WHERE codigo = "
                                                  + QString::number(codigo),
                                          t),
                 bd_.conexion());
    QCOMPARE(t.texto(0, u"nombre"), u"Acme Ibérica"_s);
    QCOMPARE(t.texto(0, u"observacion"), u"otro puesto"_s);
}

void TstModuloDatos::duplicadoMuestraMensajeDeTabla()
{
    // "PEÑA" is refused below as a duplicate of this "Peña", so the server compares these names
    // without regard to case.
    marcaNueva(u"Peña"_s);
    MensajesGrabados m;
    auto r = md().tMarca.crearRegistro();
    r->append();
    r->asignar(u"nombre", u"PEÑA"_s);
    QVERIFY(!r->post());
    // A duplicate-key refusal shows the table's own warning instead of the generic error text.
    QCOMPARE(m.registros(),
             (QList<MensajesGrabados::Registro> {
                     {Mensajes::Tipo::Aviso, u"Ya existe una marca con este nombre."_s}}));
    // A failed insert keeps the buffer in Insertar with the typed value so it can be corrected and
    // saved again; 1062 is the server's duplicate-key error number.
    QCOMPARE(r->estado(), Registro::Estado::Insertar);
    QCOMPARE(r->texto(u"nombre"), u"PEÑA"_s);
    QCOMPARE(r->error().numero, 1062u);
}

void TstModuloDatos::otroErrorMuestraNumeroYTexto()
{
    // Makes every insert into factura fail with a user-defined SQLSTATE, which the server reports
    // as error 1644 carrying the trigger's text.
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"CREATE TRIGGER rechazo BEFORE INSERT ON factura FOR EACH ROW "
                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Operación rechazada'"),
                 bd_.conexion());
    MensajesGrabados m;
    auto r = md().tFactura.crearRegistro();
    r->append();
    r->asignar(u"codigocliente", 1);
    r->asignar(u"numero", u"0001A/2026"_s);
    r->asignar(u"serie", u"A"_s);
    const bool guardado = r->post();
    // Dropped before any check, since a failing QVERIFY returns from the test and would leave the
    // trigger in place for later tests.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"DROP TRIGGER rechazo"), bd_.conexion());
    QVERIFY(!guardado);
    // An error with no table-specific text is shown as information in the form "number -> text".
    QCOMPARE(m.registros(),
             (QList<MensajesGrabados::Registro> {
                     {Mensajes::Tipo::Informacion,
                      u"Se ha producido un error al intentar guardar el registro:\n\n1644 -> "
                      "Operación rechazada"_s}}));
    QCOMPARE(r->estado(), Registro::Estado::Insertar);
    QCOMPARE(r->texto(u"numero"), u"0001A/2026"_s);
    // The same buffer stores once the cause is gone.
    QVERIFY(r->post());
    QVERIFY(r->codigo() > 0);
}

void TstModuloDatos::entradaSalidaUsaElTextoGenerico()
{
    // Forces error number 1062, the duplicate-key number, on inserts into entradasalida.
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"CREATE TRIGGER rechazo2 BEFORE INSERT ON entradasalida FOR EACH ROW "
                         "SIGNAL SQLSTATE '23000' SET MYSQL_ERRNO = 1062, MESSAGE_TEXT = 'dup'"),
                 bd_.conexion());
    MensajesGrabados m;
    auto r = md().tEntradaSalida.crearRegistro();
    r->append();
    r->asignar(u"equipo", u"Portátil"_s);
    const bool guardado = r->post();
    VERIFICAR_BD(bd_.conexion().ejecutar(u"DROP TRIGGER rechazo2"), bd_.conexion());
    QVERIFY(!guardado);
    // This table has no duplicate text of its own, so even 1062 falls back to the generic message
    // and no warning appears.
    QCOMPARE(
            m.textos(Mensajes::Tipo::Informacion),
            QStringList {
                    u"Se ha producido un error al intentar guardar el registro:\n\n1062 -> dup"_s});
    QVERIFY(m.textos(Mensajes::Tipo::Aviso).isEmpty());
}

void TstModuloDatos::requeridoSeRechazaSinSentencia()
{
    MensajesGrabados m;
    auto r = md().tUsuario.crearRegistro();
    r->append();
    // An empty nick counts as missing for a required field.
    r->asignar(u"nick", u""_s);
    r->asignar(u"nombre", u"Sin nick"_s);
    // Refused before anything is sent: the warning names the field by its label, and the count
    // below shows no row reached the table.
    QVERIFY(!r->post());
    QCOMPARE(m.textos(Mensajes::Tipo::Aviso),
             QStringList {u"El campo 'Nick' debe tener un valor."_s});
    QCOMPARE(r->estado(), Registro::Estado::Insertar);
    TablaResultado t;
    VERIFICAR_BD(bd_.conexion().consultar(u"SELECT COUNT(*) FROM usuario", t), bd_.conexion());
    QCOMPARE(t.columna(0).entero(0), 0);
}

void TstModuloDatos::registroBorradoPorOtroPuesto()
{
    const qint64 codigo = marcaNueva(u"Efímera"_s);
    auto r = md().tMarca.crearRegistro();
    QVERIFY(r->locate(codigo));
    QVERIFY(r->edit());
    r->asignar(u"nombre", u"Cambiada"_s);
    // The other workstation deletes every row the tests added, including the one being edited.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"DELETE FROM marca WHERE codigo > 1"), bd_.conexion());
    MensajesGrabados m;
    // post fails with a warning that the row is gone; the buffer stays in Editar, the row can no
    // longer be found, and no database error is recorded because the server refused nothing.
    QVERIFY(!r->post());
    QCOMPARE(m.textos(Mensajes::Tipo::Aviso),
             QStringList {u"El registro seleccionado ya no existe."_s});
    QCOMPARE(r->estado(), Registro::Estado::Editar);
    QVERIFY(!r->locate(codigo));
    QVERIFY(!r->error().hay());
}

void TstModuloDatos::cancelarRestaura()
{
    const qint64 codigo = marcaNueva(u"Original"_s);
    auto r = md().tMarca.crearRegistro();
    QVERIFY(r->locate(codigo));
    QVERIFY(r->edit());
    r->asignar(u"nombre", u"Tecleado"_s);
    // cancel restores the loaded values and clears the change flags.
    r->cancel();
    QCOMPARE(r->texto(u"nombre"), u"Original"_s);
    QVERIFY(!r->hayCambios());
    // Cancelling a new row goes back to the row that was loaded.
    r->append();
    QVERIFY(r->esNulo(u"nombre"));
    r->cancel();
    QCOMPARE(r->texto(u"nombre"), u"Original"_s);
    QCOMPARE(r->codigo(), codigo);
    TablaResultado t;
    VERIFICAR_BD(bd_.conexion().consultar(u"SELECT nombre FROM marca WHERE codigo > 1", t),
                 bd_.conexion());
    // Neither the cancelled edit nor the cancelled new row reached the server.
    QCOMPARE(t.filas(), 1);
    QCOMPARE(t.columna(0).texto(0), u"Original"_s);
}

void TstModuloDatos::textosAsignadosSeCortan()
{
    auto r = md().tUsuario.crearRegistro();
    r->append();
    r->asignar(u"nick", u"ñandúñandúñandúñandúXYZ"_s); // 23 characters into varchar(20)
    // The cut happens at assignment and counts characters, not bytes: each ñ and ú counts as one,
    // so exactly the first 20 remain and post succeeds.
    QCOMPARE(r->texto(u"nick"), u"ñandúñandúñandúñandú"_s);
    QVERIFY(r->post());
}

void TstModuloDatos::valoresDerivados_data()
{
    // precio, unidades and the typed importe go in; guardado is the importe the server must end up
    // holding.
    QTest::addColumn<double>("precio");
    QTest::addColumn<double>("unidades");
    QTest::addColumn<double>("importe");
    QTest::addColumn<double>("guardado");

    // With a zero price the typed amount is kept: 12 stays 12.
    QTest::newRow("precio cero conserva el importe") << 0.0 << 5.0 << 12.0 << 12.0;
    // Otherwise importe becomes price times units, replacing what was typed: 3 × 4 = 12, not 99.
    QTest::newRow("precio por unidades") << 3.0 << 4.0 << 99.0 << 12.0;
}

void TstModuloDatos::valoresDerivados()
{
    QFETCH(double, precio);
    QFETCH(double, unidades);
    QFETCH(double, importe);
    QFETCH(double, guardado);
    auto r = md().tParteMaterial.crearRegistro();
    // The parent code set before append fills codigopartetrabajo of the new row, as the next check
    // shows.
    r->establecerCodigoPadre(41);
    r->append();
    QCOMPARE(r->entero(u"codigopartetrabajo"), 41);
    r->asignar(u"codigomaterial", 1);
    r->asignar(u"precio", precio);
    r->asignar(u"unidades", unidades);
    r->asignar(u"importe", importe);
    QVERIFY(r->post());
    TablaResultado t;
    VERIFICAR_BD(bd_.conexion().consultar(
                         u"SELECT importe, codigopartetrabajo FROM partetrabajomaterial", t),
                 bd_.conexion());
    QCOMPARE(t.real(0, u"importe"), guardado);
    QCOMPARE(t.entero(0, u"codigopartetrabajo"), 41);

    // Project tasks take their done flag from the dataset, whatever the window showed.
    auto tarea = md().tProyectoDetalleR.crearRegistro();
    // Both task datasets take parent code 7, which ends in codigoproyecto.
    tarea->establecerCodigoPadre(7);
    tarea->append();
    tarea->asignar(u"realizada", u"N"_s);
    tarea->asignar(u"tarea", u"Instalar"_s);
    QVERIFY(tarea->post());
    auto pendiente = md().tProyectoDetalleN.crearRegistro();
    pendiente->establecerCodigoPadre(7);
    pendiente->append();
    pendiente->asignar(u"tarea", u"Revisar"_s);
    QVERIFY(pendiente->post());
    VERIFICAR_BD(
            bd_.conexion().consultar(
                    u"SELECT tarea, realizada, codigoproyecto FROM proyectodetalle ORDER BY codigo",
                    t),
            bd_.conexion());
    // Through tProyectoDetalleR the task is stored as done although N was assigned; through
    // tProyectoDetalleN, with nothing assigned, it is stored as pending.
    QCOMPARE(t.texto(0, u"realizada"), u"S"_s);
    QCOMPARE(t.texto(1, u"realizada"), u"N"_s);
    QCOMPARE(t.entero(1, u"codigoproyecto"), 7);

    auto sql = md().tSQL.crearRegistro();
    sql->append();
    // A new SQL row defaults modificacion to 'N' and fecha to the current time, checked to within
    // five seconds.
    QCOMPARE(sql->texto(u"modificacion"), u"N"_s);
    QVERIFY(qAbs(sql->valor(u"fecha").toDateTime().secsTo(QDateTime::currentDateTime())) < 5);
}

void TstModuloDatos::buffersIndependientes()
{
    // A window that opens another edit view of the same kind keeps its own typed values.
    const qint64 codigo = marcaNueva(u"Exterior"_s);
    // exterior stays in edit with a typed name while interior inserts and saves a different brand.
    auto exterior = md().tMarca.crearRegistro();
    QVERIFY(exterior->locate(codigo));
    QVERIFY(exterior->edit());
    exterior->asignar(u"nombre", u"Exterior editada"_s);
    auto interior = md().tMarca.crearRegistro();
    interior->append();
    interior->asignar(u"nombre", u"Interior"_s);
    QVERIFY(interior->post());
    // The other buffer's save leaves exterior's state and typed value untouched, and both rows end
    // up stored.
    QCOMPARE(exterior->estado(), Registro::Estado::Editar);
    QCOMPARE(exterior->texto(u"nombre"), u"Exterior editada"_s);
    QVERIFY(exterior->post());
    TablaResultado t;
    VERIFICAR_BD(bd_.conexion().consultar(
                         u"SELECT nombre FROM marca WHERE codigo > 1 ORDER BY codigo", t),
                 bd_.conexion());
    QCOMPARE(t.filas(), 2);
    QCOMPARE(t.columna(0).texto(0), u"Exterior editada"_s);
    QCOMPARE(t.columna(0).texto(1), u"Interior"_s);
}

void TstModuloDatos::emojisEnteros()
{
    // A hundred characters fit a varchar(100) however many UTF-16 units they take; one more is
    // cut as a whole character, never half of one (which the server would store as "?").
    const QString cara = u"😀"_s;
    // The emoji is one character made of two UTF-16 units, so 100 of them are 200 units and still
    // fit.
    for (const int n : {100, 101}) {
        auto r = md().tMarca.crearRegistro();
        r->append();
        r->asignar(u"nombre", cara.repeated(n));
        // With 101 the buffer already holds only 100 right after asignar.
        QCOMPARE(r->texto(u"nombre"), cara.repeated(100));
        QVERIFY(r->post());
        TablaResultado t;
        VERIFICAR_BD(bd_.conexion().consultar(u"SELECT nombre, CHAR_LENGTH(nombre) n FROM marca "
                                              u"WHERE codigo = :c"_s,
                                              {{u"c"_s, r->codigo()}}, t),
                     bd_.conexion());
        QCOMPARE(t.texto(0, u"nombre"), cara.repeated(100));
        // CHAR_LENGTH counts characters on the server; 100 confirms no character was split or
        // replaced.
        QCOMPARE(t.entero(0, u"n"), 100);
        // Deleted so the next pass can insert the same name, which would otherwise hit the
        // duplicate check on nombre.
        VERIFICAR_BD(bd_.conexion().ejecutar(u"DELETE FROM marca WHERE codigo = :c"_s,
                                             {{u"c"_s, r->codigo()}}),
                     bd_.conexion());
    }
}

void TstModuloDatos::cambioAjeno_data()
{
    QTest::addColumn<QString>("columnaOtro"); // what the other workstation changes
    QTest::addColumn<QString>("valorOtro");
    QTest::addColumn<int>("respuesta"); // -1: no question; 0: No; 1: Yes
    QTest::addColumn<QString>("nombreFinal");
    QTest::addColumn<QString>("observacionFinal");
    // The brand starts with observation "obs".
    QTest::newRow("el mismo campo, se guarda")
            << u"nombre"_s << u"Otra"_s << 1 << u"Nuestra"_s << u"obs"_s;
    // No keeps their value and post returns false.
    QTest::newRow("el mismo campo, no se guarda")
            << u"nombre"_s << u"Otra"_s << 0 << u"Otra"_s << u"obs"_s;
    // A change to another field asks nothing and both changes stay, since only changed columns are
    // written.
    QTest::newRow("otro campo: los dos se quedan")
            << u"observacion"_s << u"Suya"_s << -1 << u"Nuestra"_s << u"Suya"_s;
    // The other workstation stored the very value we typed, so there is nothing to ask.
    QTest::newRow("el mismo valor")
            << u"nombre"_s << u"Nuestra"_s << -1 << u"Nuestra"_s << u"obs"_s;
}

void TstModuloDatos::cambioAjeno()
{
    QFETCH(QString, columnaOtro);
    QFETCH(QString, valorOtro);
    QFETCH(int, respuesta);
    QFETCH(QString, nombreFinal);
    QFETCH(QString, observacionFinal);
    // Created with observacion 'obs'; below, the other workstation changes one column and also
    // sets fecham to now.
    const qint64 codigo = marcaNueva(u"Primera"_s);
    auto r = md().tMarca.crearRegistro();
    QVERIFY(r->locate(codigo));
    QVERIFY(r->edit());
    r->asignar(u"nombre", u"Nuestra"_s);
    // Another workstation, on a connection of its own, stores its change first.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"UPDATE marca SET "_s + columnaOtro
                                                 + u" = :v, fecham = NOW() WHERE codigo = :c"_s,
                                         {{u"v"_s, valorOtro}, {u"c"_s, codigo}}),
                 bd_.conexion());

    MensajesGrabados m;
    // An answer is preloaded only where a question is expected; rows with -1 set none.
    if (respuesta >= 0)
        m.responder(respuesta == 1);
    // post succeeds unless the user answered No.
    QCOMPARE(r->post(), respuesta != 0);
    // The question names the field by its label and shows the other workstation's current value;
    // without a conflict nothing at all is shown.
    if (respuesta >= 0)
        QCOMPARE(m.textos(Mensajes::Tipo::PreguntaSiNo),
                 QStringList {u"Otro puesto ha modificado este registro mientras lo editaba "
                              u"(campo: Nombre, valor actual: Otra). ¿Desea guardar sus cambios "
                              u"de todas formas?"_s});
    else
        QVERIFY(m.registros().isEmpty());
    if (respuesta == 0) {
        // Refused: the buffer keeps what was typed, still being edited, and nothing else said.
        QCOMPARE(r->estado(), Registro::Estado::Editar);
        QCOMPARE(r->texto(u"nombre"), u"Nuestra"_s);
        // The question is the only message.
        QCOMPARE(m.registros().size(), 1);
    }
    TablaResultado t;
    VERIFICAR_BD(
            bd_.conexion().consultar(u"SELECT nombre, observacion FROM marca WHERE codigo = :c"_s,
                                     {{u"c"_s, codigo}}, t),
            bd_.conexion());
    QCOMPARE(t.texto(0, u"nombre"), nombreFinal);
    QCOMPARE(t.texto(0, u"observacion"), observacionFinal);
    // No lock is left behind: the other workstation can write again at once.
    VERIFICAR_BD(
            bd_.conexion().ejecutar(u"UPDATE marca SET observacion = 'luego' WHERE codigo = :c"_s,
                                    {{u"c"_s, codigo}}),
            bd_.conexion());
}

void TstModuloDatos::conexionPerdidaAlGuardar()
{
    const qint64 codigo = marcaNueva(u"Primera"_s);
    auto r = md().tMarca.crearRegistro();
    QVERIFY(r->locate(codigo));
    QVERIFY(r->edit());
    r->asignar(u"nombre", u"Nuestra"_s);
    TablaResultado t;
    // The session id of md().bd lets bd_ end that session from outside.
    VERIFICAR_BD(md().bd.consultar(u"SELECT CONNECTION_ID()"_s, t), md().bd);
    const QString id = QString::number(t.columna(0).entero(0));

    // A connection found dead when the save begins is simply opened again.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"KILL CONNECTION "_s + id), bd_.conexion());
    {
        MensajesGrabados m;
        // post finds the session dead, reconnects and saves without any message.
        QVERIFY(r->post());
        QVERIFY(m.registros().isEmpty());
    }

    // Lost in the middle of the save (while it waits for a row another workstation holds):
    // nothing is stored, the row is read again and what was typed stays to be saved.
    QVERIFY(r->edit());
    r->asignar(u"nombre", u"Segunda"_s);
    Conexion otra;
    VERIFICAR_BD(otra.conectar(bd_.parametros()), otra);
    // Read again because reconnecting opened a new session with a new id.
    VERIFICAR_BD(md().bd.consultar(u"SELECT CONNECTION_ID()"_s, t), md().bd);
    const QString id2 = QString::number(t.columna(0).entero(0));
    // otra holds the row with FOR UPDATE inside an open transaction, so the save on md().bd has to
    // wait for it.
    VERIFICAR_BD(otra.ejecutar(u"START TRANSACTION"_s), otra);
    VERIFICAR_BD(otra.consultar(u"SELECT nombre FROM marca WHERE codigo = :c FOR UPDATE"_s,
                                {{u"c"_s, codigo}}, t),
                 otra);
    // After 500 ms, while post is still waiting for the lock, bd_ ends md().bd's session; the
    // result is not checked.
    std::thread corte([&] {
        QThread::msleep(500);
        (void)bd_.conexion().ejecutar(u"KILL CONNECTION "_s + id2);
    });
    MensajesGrabados m;
    QVERIFY(!r->post());
    // A std::thread still joinable when destroyed ends the program, so it is joined before leaving
    // scope.
    corte.join();
    // Releases the row the other workstation held.
    VERIFICAR_BD(otra.ejecutar(u"ROLLBACK"_s), otra);
    QCOMPARE(m.textos(Mensajes::Tipo::Aviso),
             QStringList {u"Se ha vuelto a leer el registro: sus cambios no se han guardado. "
                          u"Pulse Aceptar para guardarlos."_s});
    QCOMPARE(r->estado(), Registro::Estado::Editar);
    QCOMPARE(r->texto(u"nombre"), u"Segunda"_s);
    // After the reread the typed name still counts as a change, so a plain post saves it.
    QVERIFY(r->hayCambios());
    // Cleared so the final save can be checked for showing nothing.
    m.limpiar();
    QVERIFY(r->post());
    QVERIFY(m.registros().isEmpty());
    VERIFICAR_BD(bd_.conexion().consultar(u"SELECT nombre FROM marca WHERE codigo = :c"_s,
                                          {{u"c"_s, codigo}}, t),
                 bd_.conexion());
    QCOMPARE(t.texto(0, u"nombre"), u"Segunda"_s);
}

// Runs with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TstModuloDatos)
#include "tst_modulodatos.moc"

/*
 * Drives the login window against a live test database server. Each test fills the window's fields
 * by object name, then clicks buttons or calls its slots directly. It then checks the recorded
 * messages, datosSesion(), the rows of `sesion`, the settings file and where md().tc points.
 * initTestCase runs once: it points the settings file at a temporary folder through QUENVALIA_INI
 * and builds a separate address database with two tables and a user of its own. init runs before
 * each test: it empties the test database, inserts two users, deletes the settings file,
 * disconnects md().bd and md().bdIP and starts a new message recording, so every test starts from
 * the same state.
 */
#include "BaseDatosPrueba.h"
#include "ClaveUsuario.h"
#include "Configuracion.h"
#include "DatosSesion.h"
#include "MensajesGrabados.h"
#include "RegistroSesion.h"
#include "UnidadLogin.h"
#include "UnidadModuloDatos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

using Tipo = Mensajes::Tipo;

namespace {

const QString prefijoFalloConexion
        = u"No se ha podido conectar con el servidor: [127.0.0.1]. Compruebe que el servicio de "
          u"MySQL está iniciado y que ha escrito correctamente el nombre/ip del servidor.\n\n"
          u"A continuación la descripción completa del error:\nErrorConexion\n"_s;

// The warning the address lookup gives when a field of the address server's page is empty.
// obtenerIPFaltanDatos and obtenerIPAutomatica compare it whole.
const QString avisoFaltanDatosIP
        = u"Faltan datos para obtener la IP desde un servidor de base de datos."_s;

// A parameter without its row in `parametro`.
const QString sinFila = u"(sin fila)"_s;

// The offscreen platform warns about every fixed-size window; the rest goes through.
QtMessageHandler manejadorAnterior = nullptr;
// Drops only this exact text and hands every other message to the handler that was in place
// before, which initTestCase saves when it installs this one.
void filtrarMensajes(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
{
    if (texto == u"This plugin does not support propagateSizeHints()")
        return;
    manejadorAnterior(tipo, contexto, texto);
}

} // namespace

// The login window against the test server: who gets in, what is written to `sesion` and to
// the settings file, the version check, the connection failures and the address lookup.
class TstLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls initTestCase once before the first test and cleanupTestCase once after the
    // last. init and cleanup run around every test function, once per data row for the data-driven
    // ones.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void ventanaInicial();
    void opcionesMuestranYOcultan();
    // Each slot with a _data twin runs once per row the twin adds; QFETCH reads that row's columns
    // by the names given to addColumn.
    void focoInicial_data();
    void focoInicial();
    void iniciaConNickEnOtraMayuscula();
    void usuarioDeConsultaTrabajaConLaCuentaDeLectura_data();
    void usuarioDeConsultaTrabajaConLaCuentaDeLectura();
    void rechazos_data();
    void rechazos();
    void faltanDatos_data();
    void faltanDatos();
    void versiones_data();
    void versiones();
    void intro_data();
    void intro();
    void puertoNoNumerico_data();
    void puertoNoNumerico();
    void servidorQueNoResponde();
    void configuracionEscritaAntesDeConectar();
    void caracterQueElFicheroNoGuarda_data();
    void caracterQueElFicheroNoGuarda();
    void leerPuerto_data();
    void leerPuerto();
    void textoLibreria_data();
    void textoLibreria();
    void obtenerIP_data();
    void obtenerIP();
    void obtenerIPFaltanDatos_data();
    void obtenerIPFaltanDatos();
    void obtenerIPAutomatica_data();
    void obtenerIPAutomatica();
    void probar();
    void bannerAbreLaWeb();
    void cerrarDevuelveLaConsulta_data();
    void cerrarDevuelveLaConsulta();

private:
    // A new window over the current settings file, shown when asked.
    std::unique_ptr<TformInicioSesion> nuevaVentana(bool mostrar = true);
    // Fills the main connection with the test database and the nick and password.
    void rellenarAcceso(TformInicioSesion &v, const QString &nick, const QString &contrasena);
    // Fills the address server's page with the test server and its address-server user.
    void rellenarServidorIP(TformInicioSesion &v, const QString &tabla);
    // Finds a child of the window by type and object name. A name that matches nothing stops the
    // whole run with qFatal instead of failing a single test.
    template<typename T>
    static T *control(TformInicioSesion &v, const QString &nombre);
    static QLineEdit *campo(TformInicioSesion &v, const QString &nombre)
    {
        return control<QLineEdit>(v, nombre);
    }
    // Counts the rows of `sesion` through the test's own connection. It returns -1 when the query
    // fails, so a broken query can never pass for zero rows.
    qint64 filasSesion();
    // Sets the parameter's row, or deletes it for sinFila.
    void ponerParametro(const QString &nombre, const QString &valor);

    // The test database and its own connection, used to seed and inspect data without going
    // through md().bd.
    BaseDatosPrueba bd_;
    // Holds the settings file for the whole run; QTemporaryDir removes the folder and its contents
    // when the test object is destroyed.
    QTemporaryDir carpeta_;
    QString rutaIni_;
    QString bdIP_; // the address server's database, on the test server
    QString usuarioIP_;
    // Password of the address-server user made in initTestCase; it is not empty because the lookup
    // refuses an empty password.
    const QString contrasenaIP_ = u"clave-ip"_s;
    // Emplaced in init and reset in cleanup, so registros() and textos() only ever hold what the
    // current test caused.
    std::optional<MensajesGrabados> mensajes_;
    // The last URL handed to the opener that nuevaVentana installs; init clears it.
    QUrl webAbierta_;
};

void TstLogin::initTestCase()
{
    // Installed first, so the warnings from every window shown later in the run are filtered.
    manejadorAnterior = qInstallMessageHandler(filtrarMensajes);
    QVERIFY(carpeta_.isValid());
    // The settings file lives inside the temporary folder. QUENVALIA_INI points the program at it
    // before any window reads its settings.
    rutaIni_ = carpeta_.filePath(u"quenvalia.INI"_s);
    qputenv("QUENVALIA_INI", rutaIni_.toLocal8Bit());

    // When this leaves bd_ without a connection, init skips every test rather than failing it.
    QUENVALIA_CREAR_BD(bd_);
    Conexion &c = bd_.conexion();

    // The test server is also the address server, with the entries in a database of their own
    // (emptying the test database between tests leaves them alone).
    bdIP_ = bd_.nombre() + u"_ip";
    // Dropped first, so that a database of the same name left by an interrupted run does not make
    // CREATE DATABASE fail.
    VERIFICAR_BD(c.ejecutar(u"DROP DATABASE IF EXISTS `"_s + bdIP_ + u"`"), c);
    VERIFICAR_BD(c.ejecutar(u"CREATE DATABASE `"_s + bdIP_ + u"`"), c);
    // Both tables share this column set. Every column is text, so the change date is stored as
    // written.
    const QString campos = u" (USUARIO varchar(30), CONTRASENA varchar(30), IPACTUAL varchar(30), "
                           u"FECHACAMBIO varchar(30), NOMBRECOMPLETO varchar(100))"_s;
    VERIFICAR_BD(c.ejecutar(u"CREATE TABLE `"_s + bdIP_ + u"`.ip" + campos), c);
    // The second table's name is ip`x: quoted, its inner backtick is doubled. A lookup or probe
    // that reads it shows that the typed table name is quoted correctly.
    VERIFICAR_BD(c.ejecutar(u"CREATE TABLE `"_s + bdIP_ + u"`.`ip``x`" + campos), c);
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO `"_s + bdIP_
                            + u"`.ip VALUES "
                              u"('OFICINA', 'Clave-1', '88.12.34.56', '2024-03-01', "
                              u"'Oficina central de Madrid'), "
                              u"('SEDE', 'Clave-2', '127.0.0.1', '2024-03-02', 'Sede')"),
                 c);
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO `"_s + bdIP_
                            + u"`.`ip``x` VALUES "
                              u"('OFICINA', 'Clave-1', '10.0.0.9', '2024-04-01', 'Otra tabla')"),
                 c);

    // The address lookup refuses an empty password: a user of its own for it.
    usuarioIP_ = u"qip_"_s + QString::number(QCoreApplication::applicationPid());
    // One account per host form, because the server matches an account by the host the client
    // connects from. The process id in the name keeps parallel runs apart. CREATE OR REPLACE
    // resets an account left behind by an interrupted run.
    for (const QString &host : {u"localhost"_s, u"127.0.0.1"_s}) {
        const QString cuenta = u"'"_s + usuarioIP_ + u"'@'" + host + u"'";
        VERIFICAR_BD(c.ejecutar(u"CREATE OR REPLACE USER "_s + cuenta + u" IDENTIFIED BY '"
                                + contrasenaIP_ + u"'"),
                     c);
        // SELECT only, and only on the address database.
        VERIFICAR_BD(c.ejecutar(u"GRANT SELECT ON `"_s + bdIP_ + u"`.* TO " + cuenta), c);
    }
}

// Problems here only warn: the tests are over, and a leftover database or account should not turn
// the run into a failure.
void TstLogin::cleanupTestCase()
{
    // bdIP_ is still empty when initTestCase stopped before naming it; nothing is dropped then.
    if (!bdIP_.isEmpty() && !bd_.conexion().ejecutar(u"DROP DATABASE IF EXISTS `"_s + bdIP_ + u"`"))
        qWarning("%s", qPrintable(bd_.conexion().ultimoError().texto));
    if (usuarioIP_.isEmpty())
        return;
    for (const QString &host : {u"localhost"_s, u"127.0.0.1"_s}) {
        if (!bd_.conexion().ejecutar(u"DROP USER IF EXISTS '"_s + usuarioIP_ + u"'@'" + host
                                     + u"'"))
            qWarning("%s", qPrintable(bd_.conexion().ultimoError().texto));
    }
}

void TstLogin::init()
{
    // Every test passes through here, so without a server the whole run is reported as skipped
    // instead of failed.
    if (!bd_.conexion().conectada())
        QSKIP("sin base de datos");
    QVERIFY(bd_.vaciar());
    Conexion &c = bd_.conexion();
    // Passwords are stored as the bare lowercase MD5 hex. Ana is an administrator without the
    // right to modify; Luis has the right to modify and is not an administrator.
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO usuario (nick, contrasena, nombre, administrador, "
                            u"modificacion) VALUES "
                            u"('Ana', LOWER(MD5('secreta')), 'Ana Belén Ruiz', 'S', 'N'), "
                            u"('Luis', LOWER(MD5('clave')), 'Luis Gómez', 'N', 'S')"),
                 c);

    // No settings file, so each window starts from its defaults unless the test writes keys
    // beforehand.
    QFile::remove(rutaIni_);
    // Undoes what the previous test may have left: both connections closed, and md().tc closed and
    // attached back to md().bd, the state every test expects to find again after closing the
    // window.
    md().bd.desconectar();
    md().bdIP.desconectar();
    md().tc.cerrar();
    md().tc.establecerConexion(&md().bd);
    // A blank DatosSesion holding only the program version, which the version check compares with
    // the `version` parameter.
    datosSesion() = DatosSesion {};
    datosSesion().versionPrograma = QString::fromUtf8(versionPrograma);
    webAbierta_.clear();
    mensajes_.emplace();
}

void TstLogin::cleanup()
{
    // Dropped before disconnecting; init does the same disconnections again, in case a test
    // stopped early.
    mensajes_.reset();
    md().bd.desconectar();
    md().bdIP.desconectar();
}

std::unique_ptr<TformInicioSesion> TstLogin::nuevaVentana(bool mostrar)
{
    auto v = std::make_unique<TformInicioSesion>();
    // A click on the banner only records the URL, so no browser starts during the run.
    v->establecerAbridorWeb([this](const QUrl &url) { webAbierta_ = url; });
    // Pass false when a test must change something before the show, as focoInicial does with the
    // tab, or must check the window without it.
    if (mostrar)
        v->show();
    return v;
}

template<typename T>
T *TstLogin::control(TformInicioSesion &v, const QString &nombre)
{
    // findChild searches recursively, so controls inside the pages of the options tab are found as
    // well.
    T *c = v.findChild<T *>(nombre);
    if (!c)
        qFatal("No existe el control %s", qPrintable(nombre));
    return c;
}

void TstLogin::rellenarAcceso(TformInicioSesion &v, const QString &nick, const QString &contrasena)
{
    campo(v, u"txtUsuarioBD"_s)->setText(bd_.parametros().usuario);
    campo(v, u"txtContrasenaBD"_s)->setText(bd_.parametros().contrasena);
    campo(v, u"txtServidor"_s)->setText(u"127.0.0.1"_s);
    campo(v, u"txtPuerto"_s)->setText(QString::number(bd_.parametros().puerto));
    campo(v, u"txtBD"_s)->setText(bd_.nombre());
    campo(v, u"txtUsuario"_s)->setText(nick);
    campo(v, u"txtContrasena"_s)->setText(contrasena);
}

void TstLogin::rellenarServidorIP(TformInicioSesion &v, const QString &tabla)
{
    campo(v, u"txtServidorIP"_s)->setText(u"127.0.0.1"_s);
    campo(v, u"txtPuertoIP"_s)->setText(QString::number(bd_.parametros().puerto));
    campo(v, u"txtUsuarioBDIP"_s)->setText(usuarioIP_);
    campo(v, u"txtContrasenaBDIP"_s)->setText(contrasenaIP_);
    campo(v, u"txtBDIP"_s)->setText(bdIP_);
    // setEditText types the table name rather than choosing an item, since the list of tables is
    // only filled by Probar.
    control<QComboBox>(v, u"cbTabla"_s)->setEditText(tabla);
    // setCurrentText chooses one of the combo's existing protocol items.
    control<QComboBox>(v, u"cbProtocoloIP"_s)->setCurrentText(u"mysql-4.1"_s);
}

qint64 TstLogin::filasSesion()
{
    TablaResultado t;
    if (!bd_.conexion().consultar(u"SELECT COUNT(*) FROM sesion", t))
        return -1;
    // COUNT(*) yields one row with one column.
    return t.columna(0).entero(0);
}

void TstLogin::ponerParametro(const QString &nombre, const QString &valor)
{
    Conexion &c = bd_.conexion();
    // sinFila is a marker, not a value. It lets a data row ask for the parameter to be absent,
    // which versiones tests separately from an empty value.
    if (valor == sinFila) {
        QVERIFY(c.ejecutar(u"DELETE FROM parametro WHERE nombre = :n", {{u"n"_s, nombre}}));
        return;
    }
    // The parameters are bound by name to :n and :v; REPLACE INTO inserts the row or replaces a
    // row that clashes with it on a unique key.
    QVERIFY(c.ejecutar(u"REPLACE INTO parametro (nombre, valor) VALUES (:n, :v)",
                       {{u"n"_s, nombre}, {u"v"_s, valor}}));
}

void TstLogin::ventanaInicial()
{
    // Set before the window exists, so the checks below prove that construction alone resets them.
    datosSesion().nickUsuario = u"Anterior"_s;
    datosSesion().esAdministrador = true;
    datosSesion().puedeModificar = true;
    auto v = nuevaVentana(false);

    // The title carries the program version from the shared build constants.
    QCOMPARE(v->windowTitle(), u"Trevanox Quenvalia v. 2.6.9.499 (06-01-2011)"_s);
    QVERIFY(datosSesion().nickUsuario.isEmpty());
    QVERIFY(!datosSesion().esAdministrador);
    QVERIFY(!datosSesion().puedeModificar);

    // Without a settings file: the defaults of the ports and protocols.
    QCOMPARE(campo(*v, u"txtPuerto"_s)->text(), u"3306"_s);
    QCOMPARE(control<QComboBox>(*v, u"cbProtocolo"_s)->currentText(), u"mysql-4.1"_s);
    QCOMPARE(campo(*v, u"txtPuertoIP"_s)->text(), u"3306"_s);
    // The address-server protocol starts blank, which is why its label reads "Protocolo
    // desconocido".
    QCOMPARE(control<QComboBox>(*v, u"cbProtocoloIP"_s)->currentText(), QString());
    QCOMPARE(control<QLabel>(*v, u"lblProtocolo"_s)->text(), u"Protocolo desconocido"_s);
    QCOMPARE(campo(*v, u"txtContrasena"_s)->echoMode(), QLineEdit::Password);
    QCOMPARE(campo(*v, u"txtContrasenaBD"_s)->echoMode(), QLineEdit::Password);
    QCOMPARE(campo(*v, u"txtContrasenaIP"_s)->echoMode(), QLineEdit::Password);
    QCOMPARE(campo(*v, u"txtContrasenaBDIP"_s)->echoMode(), QLineEdit::Password);
    QCOMPARE(campo(*v, u"txtIP"_s)->maxLength(), 15);

    // Both combos offer the same four protocols in this order; the main one defaults to the first.
    const QStringList protocolos {u"mysql-4.1"_s, u"mysql-4.0"_s, u"mysql-3.23"_s, u"mysql-3.20"_s};
    for (const QString &nombre : {u"cbProtocolo"_s, u"cbProtocoloIP"_s}) {
        auto *cb = control<QComboBox>(*v, nombre);
        QStringList opciones;
        for (int i = 0; i < cb->count(); ++i)
            opciones << cb->itemText(i);
        QCOMPARE(opciones, protocolos);
    }

    auto *pc = control<QTabWidget>(*v, u"pcOpciones"_s);
    QCOMPARE(pc->count(), 2);
    QCOMPARE(pc->tabText(0), u"Base de datos"_s);
    QCOMPARE(pc->tabText(1), u"Dirección servidor BD IP"_s);

    const QString ayudaIP
            = u"Obtiene la IP del usuario seleccionado en el servidor de bases de datos "
              u"especificado"_s;
    // Each of these controls carries the same text as tooltip and as status tip; the two address
    // buttons share one.
    const QList<std::pair<QString, QString>> ayudas {
            {u"BIniciar"_s, u"Inicia la aplicación con el usuario especificado"_s},
            {u"BCancelar"_s, u"Cancela el inicio de sesión"_s},
            {u"BOpciones"_s, u"Muestra opciones avanzadas para acceso a base de datos"_s},
            {u"BObtenerIP"_s, ayudaIP},
            {u"BIrServidorIP"_s, ayudaIP},
            {u"cbTabla"_s,
             u"Pulse en \"Probar\" para mostrar todas las tablas (en este desplegable)"_s},
    };
    for (const auto &[nombre, ayuda] : ayudas) {
        auto *w = control<QWidget>(*v, nombre);
        QCOMPARE(w->toolTip(), ayuda);
        QCOMPARE(w->statusTip(), ayuda);
    }

    // ">>" only turns the page.
    control<QPushButton>(*v, u"BIrServidorIP"_s)->click();
    // Only the page changes: no message is shown and no connection to the address server is made.
    QCOMPARE(pc->currentIndex(), 1);
    QVERIFY(mensajes_->registros().isEmpty());
    QVERIFY(!md().bdIP.conectada());
}

void TstLogin::opcionesMuestranYOcultan()
{
    auto v = nuevaVentana(false);
    auto *boton = control<QPushButton>(*v, u"BOpciones"_s);
    // The options start hidden, and the arrows in the button text point the way the next click
    // goes.
    QVERIFY(!v->opcionesVisibles());
    QCOMPARE(boton->text(), u"&Opciones >>"_s);

    boton->click();
    QVERIFY(v->opcionesVisibles());
    QCOMPARE(boton->text(), u"&Opciones <<"_s);

    boton->click();
    QVERIFY(!v->opcionesVisibles());
    QCOMPARE(boton->text(), u"&Opciones >>"_s);
}

void TstLogin::focoInicial_data()
{
    QTest::addColumn<QString>("usuarioBD");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("foco");
    QTest::addColumn<bool>("opciones");

    // The rows follow aplicarFocoInicial: an empty database user wins over an empty nick, and only
    // the database user makes the options show.
    QTest::newRow("sin usuario de BD") << QString() << u"Ana"_s << u"txtUsuarioBD"_s << true;
    QTest::newRow("sin nick") << u"root"_s << QString() << u"txtUsuario"_s << false;
    QTest::newRow("todo relleno") << u"root"_s << u"Ana"_s << u"txtContrasena"_s << false;
}

void TstLogin::focoInicial()
{
    QFETCH(QString, usuarioBD);
    QFETCH(QString, nick);
    QFETCH(QString, foco);
    QFETCH(bool, opciones);

    // Written before the window is built, because a new window reads the settings file when it is
    // made.
    QVERIFY(escribirIniCadena(u"Base de datos", u"Tipo BD MySQL - Usuario", usuarioBD));
    QVERIFY(escribirIniCadena(u"Acceso", u"Usuario", nick));
    auto v = nuevaVentana(false);
    auto *pc = control<QTabWidget>(*v, u"pcOpciones"_s);
    // The second page is picked before showing; the check below expects the show to go back to the
    // database page.
    pc->setCurrentIndex(1);
    v->show();
    // Focus only settles once the window is really exposed on the (offscreen) screen.
    QVERIFY(QTest::qWaitForWindowExposed(v.get()));

    QVERIFY(v->focusWidget());
    QCOMPARE(v->focusWidget()->objectName(), foco);
    QCOMPARE(v->opcionesVisibles(), opciones);
    QCOMPARE(pc->currentIndex(), 0);
}

void TstLogin::iniciaConNickEnOtraMayuscula()
{
    // The nick is matched regardless of case, but datosSesion keeps it as typed.
    auto v = nuevaVentana();
    rellenarAcceso(*v, u"ANA"_s, u"secreta"_s);
    // Taken before the click, to bound the time that the login writes in `sesion`.
    const QDateTime antes = QDateTime::currentDateTime();
    control<QPushButton>(*v, u"BIniciar"_s)->click();

    QCOMPARE(mensajes_->registros(), QList<MensajesGrabados::Registro>());
    QVERIFY(!v->isVisible());
    QCOMPARE(v->result(), int(QDialog::Accepted));

    const DatosSesion &s = datosSesion();
    QCOMPARE(s.nickUsuario, u"ANA"_s);
    QCOMPARE(s.nombreUsuario, u"Ana Belén Ruiz"_s);
    QVERIFY(s.esAdministrador);
    QVERIFY(!s.puedeModificar);
    QCOMPARE(s.usuarioBD, bd_.parametros().usuario);
    // The row held the bare MD5 of "secreta": the login stored the salted form instead.
    QVERIFY(!resumenAntiguo(s.contrasenaUsuario));
    // contrasenaCoincide accepts the typed password against the salted form now held in
    // datosSesion.
    QVERIFY(contrasenaCoincide(u"secreta"_s, s.contrasenaUsuario));
    TablaResultado guardada;
    // The lowercase nick in the query finds the same row, and it holds exactly the upgraded
    // password, so the new form reached the database.
    VERIFICAR_BD(bd_.conexion().consultar(u"SELECT contrasena FROM usuario WHERE nick = 'ana'"_s,
                                          guardada),
                 bd_.conexion());
    QCOMPARE(guardada.texto(0, u"contrasena"), s.contrasenaUsuario);

    TablaResultado t;
    // The LEFT JOIN has no condition on `sesion`, so the single session row is paired with Ana's
    // user row and codigousuario can be compared with her codigo.
    VERIFICAR_BD(
            bd_.conexion().consultar(u"SELECT s.codigousuario, u.codigo, s.fecha, s.hora, s.estado "
                                     u"FROM sesion s LEFT JOIN usuario u ON u.nick = 'Ana'",
                                     t),
            bd_.conexion());
    QCOMPARE(t.filas(), qsizetype(1));
    QCOMPARE(t.entero(0, u"codigousuario"), t.entero(0, u"codigo"));
    QCOMPARE(s.codigoUsuario, t.entero(0, u"codigo"));
    QCOMPARE(t.texto(0, u"estado"), u"Inicio"_s);
    // Date and time come from separate columns and are joined here to compare with the click time.
    const QDateTime escrito(t.columna(2).fecha(0), t.columna(3).hora(0));
    // The written time may be up to one second before `antes` and up to five after it.
    QVERIFY2(escrito.secsTo(antes) <= 1 && antes.secsTo(escrito) <= 5,
             qPrintable(escrito.toString(Qt::ISODate)));

    // The connection stays open for the program, and the scratch query is back on it, closed.
    QVERIFY(md().bd.conectada());
    QCOMPARE(md().tc.conexion(), &md().bd);
    QVERIFY(!md().tc.activa());
}

void TstLogin::rechazos_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("contrasena");
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<QString>("foco");

    // A wrong case in the password fails, unlike in the nick. The last row has no focus column, so
    // for an unknown nick the focus is not checked.
    QTest::newRow("contraseña errónea")
            << u"ana"_s << u"Secreta"_s << u"La contraseña es incorrecta para el usuario [ana]"_s
            << u"txtContrasena"_s;
    QTest::newRow("contraseña vacía")
            << u"Ana"_s << QString() << u"La contraseña es incorrecta para el usuario [Ana]"_s
            << u"txtContrasena"_s;
    QTest::newRow("contraseña de otro usuario")
            << u"Ana"_s << u"clave"_s << u"La contraseña es incorrecta para el usuario [Ana]"_s
            << u"txtContrasena"_s;
    QTest::newRow("nick desconocido")
            << u"Anabel"_s << u"secreta"_s << u"No existe el usuario [Anabel]"_s << QString();
}

void TstLogin::rechazos()
{
    QFETCH(QString, nick);
    QFETCH(QString, contrasena);
    QFETCH(QString, aviso);
    QFETCH(QString, foco);

    auto v = nuevaVentana();
    rellenarAcceso(*v, nick, contrasena);
    // The slot is called directly; it runs the same steps as the click.
    v->BIniciarClick();

    QCOMPARE(mensajes_->textos(Tipo::Aviso), QStringList {aviso});
    QCOMPARE(mensajes_->registros().size(), qsizetype(1));
    QVERIFY(v->isVisible());
    QVERIFY(datosSesion().nickUsuario.isEmpty());
    QVERIFY(datosSesion().contrasenaUsuario.isEmpty());
    QVERIFY(!datosSesion().esAdministrador);
    // A rejected login writes no session row.
    QCOMPARE(filasSesion(), qint64(0));
    QVERIFY(!md().tc.activa());
    if (!foco.isEmpty()) {
        auto *txt = campo(*v, foco);
        QCOMPARE(v->focusWidget(), static_cast<QWidget *>(txt));
        // The typed password is left selected, so the next typing replaces it.
        QCOMPARE(txt->selectedText(), contrasena);
    }
}

void TstLogin::faltanDatos_data()
{
    QTest::addColumn<QString>("vacio");

    QTest::newRow("nick") << u"txtUsuario"_s;
    QTest::newRow("servidor") << u"txtServidor"_s;
    QTest::newRow("base de datos") << u"txtBD"_s;
}

// An empty nick, server or database stops the attempt before anything else: one warning, and no
// connection is made.
void TstLogin::faltanDatos()
{
    QFETCH(QString, vacio);

    auto v = nuevaVentana();
    rellenarAcceso(*v, u"Ana"_s, u"secreta"_s);
    campo(*v, vacio)->clear();
    v->BIniciarClick();

    QCOMPARE(
            mensajes_->registros(),
            (QList<MensajesGrabados::Registro> {
                    {Tipo::Aviso, u"Falta datos por introducir para poder iniciar la sesión."_s}}));
    // The focus goes to the database user in every row, even when the empty field is the nick.
    QCOMPARE(v->focusWidget(), static_cast<QWidget *>(campo(*v, u"txtUsuarioBD"_s)));
    QVERIFY(v->opcionesVisibles());
    QVERIFY(v->isVisible());
    QVERIFY(!md().bd.conectada());
    // The check comes before the settings are written, so not even the settings file exists.
    QVERIFY(!QFile::exists(rutaIni_));
}

void TstLogin::versiones_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("arrancar");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("inicia");

    // In the expected texts, tipo -1 means no message at all, and an empty texto means only the
    // message type is checked.
    const QString distinta = u"2.7.0.12 (01-02-2012)"_s;
    const QString otra = u"La versión actual de su aplicación [2.6.9.499 (06-01-2011)] es "
                         u"diferente a la de la BD [2.7.0.12 (01-02-2012)]. \n\n"_s;

    QTest::newRow("la misma") << u"2.6.9.499 (06-01-2011)"_s << u"N"_s << -1 << QString() << true;
    QTest::newRow("distinta, no arrancar") << distinta << u"N"_s << int(Tipo::Aviso)
                                           << otra
                    + u" La aplicación no se iniciará hasta que la actualice.\n\n"
                      u"Consulte con Trevanox."
                                           << false;
    QTest::newRow("distinta, arrancar") << distinta << u"S"_s << int(Tipo::Informacion)
                                        << otra
                    + u"Le recomendamos que actualice su versión de software para evitar "
                      u"incongruencias en los datos."
                                        << true;
    // With the parameter absent, a different version lets the login through silently.
    QTest::newRow("distinta, sin decir si arrancar")
            << distinta << sinFila << -1 << QString() << true;
    // The comparison is exact: a single trailing blank counts as a different version.
    QTest::newRow("distinta por un blanco")
            << u"2.6.9.499 (06-01-2011) "_s << u"N"_s << int(Tipo::Aviso) << QString() << false;
    // With no version row, or an empty one, the check passes silently.
    QTest::newRow("sin versión") << sinFila << u"N"_s << -1 << QString() << true;
    QTest::newRow("versión vacía") << QString() << u"N"_s << -1 << QString() << true;
}

void TstLogin::versiones()
{
    QFETCH(QString, version);
    QFETCH(QString, arrancar);
    QFETCH(int, tipo);
    QFETCH(QString, texto);
    QFETCH(bool, inicia);

    ponerParametro(u"version"_s, version);
    ponerParametro(u"arrancar_si_version_distinta"_s, arrancar);
    auto v = nuevaVentana();
    rellenarAcceso(*v, u"Luis"_s, u"clave"_s);
    v->BIniciarClick();

    // When no message is expected, the recording must be entirely empty, not merely free of
    // warnings.
    if (tipo < 0) {
        QCOMPARE(mensajes_->registros(), QList<MensajesGrabados::Registro>());
    } else {
        QCOMPARE(mensajes_->registros().size(), qsizetype(1));
        QCOMPARE(int(mensajes_->registros().constFirst().tipo), tipo);
        if (!texto.isEmpty())
            QCOMPARE(mensajes_->registros().constFirst().texto, texto);
    }
    // A blocked login leaves the nick empty and the window open; an allowed one closes it.
    QCOMPARE(datosSesion().nickUsuario, inicia ? u"Luis"_s : QString());
    QCOMPARE(v->isVisible(), !inicia);
    // The start is recorded before the version is looked at.
    QCOMPARE(filasSesion(), qint64(1));
    // Whatever the outcome, md().tc is left closed.
    QVERIFY(!md().tc.activa());
}

void TstLogin::intro_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("inicia");

    // Return in the password field logs in; Return in the nick field starts no login, so there is
    // no session row and no message.
    QTest::newRow("en la contraseña") << u"txtContrasena"_s << true;
    QTest::newRow("en el nick") << u"txtUsuario"_s << false;
}

void TstLogin::intro()
{
    QFETCH(QString, nombre);
    QFETCH(bool, inicia);

    auto v = nuevaVentana();
    rellenarAcceso(*v, u"Ana"_s, u"secreta"_s);
    // keyClick sends one press and one release to the field, as typed.
    QTest::keyClick(campo(*v, nombre), Qt::Key_Return);

    QCOMPARE(datosSesion().nickUsuario, inicia ? u"Ana"_s : QString());
    // One press, one attempt.
    QCOMPARE(filasSesion(), qint64(inicia ? 1 : 0));
    QVERIFY(mensajes_->registros().isEmpty());
}

void TstLogin::puertoNoNumerico_data()
{
    QTest::addColumn<QString>("puerto");

    // Every row is refused by leerPuerto: a letter, empty text, zero, one past 65535, and a sign.
    QTest::newRow("letra") << u"33o6"_s;
    QTest::newRow("vacío") << QString();
    QTest::newRow("cero") << u"0"_s;
    QTest::newRow("demasiado grande") << u"65536"_s;
    QTest::newRow("negativo") << u"-3306"_s;
}

void TstLogin::puertoNoNumerico()
{
    QFETCH(QString, puerto);

    auto v = nuevaVentana();
    rellenarAcceso(*v, u"Ana"_s, u"secreta"_s);
    campo(*v, u"txtPuerto"_s)->setText(puerto);
    v->BIniciarClick();

    // The error is the main connection's failure text followed by the port's own reason, with the
    // text quoted exactly as typed.
    QCOMPARE(mensajes_->textos(Tipo::Error),
             QStringList {prefijoFalloConexion + u"El puerto [" + puerto
                          + u"] no es un número válido."});
    QCOMPARE(mensajes_->registros().size(), qsizetype(1));
    QVERIFY(!md().bd.conectada());
    QVERIFY(v->isVisible());
    QVERIFY(datosSesion().nickUsuario.isEmpty());
    // Written as typed, as every other field.
    QCOMPARE(leerIniCadena(u"Base de datos", u"Tipo BD MySQL - Puerto", u"-"_s), puerto);
}

void TstLogin::servidorQueNoResponde()
{
    auto v = nuevaVentana();
    rellenarAcceso(*v, u"Ana"_s, u"secreta"_s);
    campo(*v, u"txtPuerto"_s)->setText(u"1"_s); // nothing listens there
    v->BIniciarClick();

    const QStringList errores = mensajes_->textos(Tipo::Error);
    QCOMPARE(errores.size(), qsizetype(1));
    // Only the prefix is fixed; the driver's description comes after it, so the text is checked to
    // be longer rather than matched whole.
    QVERIFY2(errores.constFirst().startsWith(prefijoFalloConexion), qPrintable(errores.first()));
    QVERIFY(errores.constFirst().size() > prefijoFalloConexion.size());
    QCOMPARE(mensajes_->registros().size(), qsizetype(1));
    QVERIFY(v->isVisible());
    QVERIFY(!md().bd.conectada());
    // Even after a failed connection, md().tc stays on md().bd.
    QCOMPARE(md().tc.conexion(), &md().bd);
    QCOMPARE(filasSesion(), qint64(0));
}

void TstLogin::usuarioDeConsultaTrabajaConLaCuentaDeLectura_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("contrasena");
    QTest::addColumn<bool>("soloLectura");
    QTest::addColumn<QString>("claveLectura"); // as written in the settings file
    // Only Eva is neither an administrator nor allowed to modify, so only her login is expected to
    // work through the read-only account. The last row writes a wrong password for that account
    // into the settings file.
    QTest::newRow("ni modificación ni administrador")
            << u"Eva"_s << u"consulta"_s << true << u"lee-solo"_s;
    QTest::newRow("administrador") << u"Ana"_s << u"secreta"_s << false << u"lee-solo"_s;
    QTest::newRow("modificación") << u"Luis"_s << u"clave"_s << false << u"lee-solo"_s;
    QTest::newRow("cuenta de lectura que no conecta")
            << u"Eva"_s << u"consulta"_s << true << u"equivocada"_s;
}

void TstLogin::usuarioDeConsultaTrabajaConLaCuentaDeLectura()
{
    QFETCH(QString, nick);
    QFETCH(QString, contrasena);
    QFETCH(bool, soloLectura);
    QFETCH(QString, claveLectura);
    Conexion &c = bd_.conexion();
    // Eva's row is added here because init only creates Ana and Luis.
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO usuario (nick, contrasena, nombre, administrador, "
                            u"modificacion) VALUES ('Eva', LOWER(MD5('consulta')), 'Eva', 'N', "
                            u"'N')"_s),
                 c);
    // The process id keeps the account apart from parallel runs.
    const QString cuenta = u"lee"_s + QString::number(QCoreApplication::applicationPid());
    // The guard runs on every way out of this test, including a failed QVERIFY's early return. It
    // disconnects first, then drops the account for both hosts.
    auto borrarCuenta = qScopeGuard([&] {
        md().bd.desconectar();
        md().bdSesion.desconectar();
        for (const char *m : {"localhost", "127.0.0.1"})
            (void)c.ejecutar(u"DROP USER IF EXISTS '"_s + cuenta + u"'@'"_s + QString::fromLatin1(m)
                             + u"'"_s);
    });
    for (const char *m : {"localhost", "127.0.0.1"}) {
        const QString a = u"'"_s + cuenta + u"'@'"_s + QString::fromLatin1(m) + u"'"_s;
        // The account's real password is lee-solo; the settings file gets claveLectura, which
        // differs in one row.
        VERIFICAR_BD(c.ejecutar(u"CREATE USER "_s + a + u" IDENTIFIED BY 'lee-solo'"_s), c);
        VERIFICAR_BD(c.ejecutar(u"GRANT SELECT ON `"_s + bd_.nombre() + u"`.* TO "_s + a), c);
    }
    // Stores the account and password the login uses for read-only users.
    QVERIFY(escribirCuentaLectura({cuenta, claveLectura}));

    auto v = nuevaVentana();
    rellenarAcceso(*v, nick, contrasena);
    control<QPushButton>(*v, u"BIniciar"_s)->click();
    // Only the matching password lets the read-only account connect.
    const bool conecta = claveLectura == u"lee-solo"_s;
    if (!conecta) {
        // No way round the server's check: the login stops.
        QCOMPARE(v->result(), int(QDialog::Rejected));
        const QStringList errores = mensajes_->textos(Tipo::Error);
        QCOMPARE(errores.size(), 1);
        // The message names the account; the server's own description follows it.
        QVERIFY2(errores[0].startsWith(u"No se ha podido conectar con la cuenta de solo lectura de "
                                       u"la base de datos ["_s
                                       + cuenta + u"]."_s),
                 qPrintable(errores[0]));
        QVERIFY(datosSesion().nickUsuario.isEmpty());
        return;
    }
    QVERIFY2(mensajes_->registros().isEmpty(),
             qPrintable(mensajes_->textos(Tipo::Error).join(u'|')));
    QCOMPARE(v->result(), int(QDialog::Accepted));
    TablaResultado r;
    VERIFICAR_BD(md().bd.consultar(u"SELECT CURRENT_USER()"_s, r), md().bd);
    // CURRENT_USER() reports the account the server matched, as user@host; it starts with the
    // read-only account only for Eva.
    QCOMPARE(r.columna(0).texto(0).startsWith(cuenta + u'@'), soloLectura);
    // md().bdSesion is connected only when the business connection is the read-only account.
    QCOMPARE(md().bdSesion.conectada(), soloLectura);
    // The session row went through the program's own account.
    VERIFICAR_BD(c.consultar(u"SELECT COUNT(*) FROM sesion WHERE estado = 'Inicio'"_s, r), c);
    QCOMPARE(r.columna(0).entero(0), 1);
    if (soloLectura) {
        // The write is refused, and the error text comes from the program rather than from the
        // server.
        QVERIFY(!md().bd.ejecutar(u"UPDATE usuario SET nombre = 'x'"_s));
        QVERIFY(md().bd.ultimoError().texto.startsWith(
                u"No tiene permisos para modificar datos."_s));
        // And so does the closing one, while the business connection only reads.
        const ErrorBD cierre = anotarSesion(md().conexionPropia(), datosSesion().codigoUsuario,
                                            EstadoSesion::Cierre);
        // No error from anotarSesion means the closing row was written through
        // md().conexionPropia().
        QVERIFY2(!cierre.hay(), qPrintable(cierre.texto));
        VERIFICAR_BD(c.consultar(u"SELECT COUNT(*) FROM sesion WHERE estado = 'Cierre'"_s, r), c);
        QCOMPARE(r.columna(0).entero(0), 1);
    }
}

void TstLogin::caracterQueElFicheroNoGuarda_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<QString>("rechazado"); // empty: accepted
    // The first three rows hold a character Windows-1252 lacks and must be refused. The euro and
    // the eñe do exist in it. The user's password field is never saved to the settings file, so it
    // takes anything.
    QTest::newRow("nick con emoji") << u"txtUsuario"_s << u"ana😀"_s << u"😀"_s;
    QTest::newRow("servidor con letra latina extendida") << u"txtServidor"_s << u"srvĀ"_s << u"Ā"_s;
    QTest::newRow("base de datos con chino") << u"txtBD"_s << u"bd中"_s << u"中"_s;
    QTest::newRow("euro y eñe caben") << u"txtBD"_s << u"año€"_s << QString();
    QTest::newRow("la contraseña del usuario no se guarda")
            << u"txtContrasena"_s << u"😀"_s << QString();
}

void TstLogin::caracterQueElFicheroNoGuarda()
{
    QFETCH(QString, control);
    QFETCH(QString, escrito);
    QFETCH(QString, rechazado);
    auto v = nuevaVentana();
    QLineEdit *e = campo(*v, control);
    // Cleared first, so the check below sees only what insert added.
    e->clear();
    // Typed or pasted: the field takes the text only when the file can hold all of it.
    e->insert(escrito);
    // ValidadorWindows1252 posts the warning with a zero-delay timer, so pending events must run
    // before the warning is recorded.
    QCoreApplication::processEvents();
    if (rechazado.isEmpty()) {
        QCOMPARE(e->text(), escrito);
        QVERIFY(mensajes_->registros().isEmpty());
    } else {
        // The whole insertion is refused, including the characters before the one that fails.
        QCOMPARE(e->text(), QString());
        QCOMPARE(mensajes_->textos(Tipo::Aviso),
                 QStringList {u"El carácter «"_s + rechazado
                              + u"» no se puede guardar en el fichero de configuración."_s});
    }
}

void TstLogin::configuracionEscritaAntesDeConectar()
{
    // The equals sign, semicolon, brackets and ñ would test both the INI syntax and the encoding
    // if stored raw.
    const QString contrasenaBD = u"pa=ss ñ;[x]"_s;
    {
        // Scoped so this window is destroyed before the file is read back and a second window is
        // built.
        auto v = nuevaVentana();
        rellenarAcceso(*v, u"ana"_s, u"secreta"_s);
        campo(*v, u"txtServidor"_s)->setText(u"127.0.0.1"_s);
        // Port 1 makes the connection fail, which proves the settings are written before
        // connecting.
        campo(*v, u"txtPuerto"_s)->setText(u"1"_s);
        campo(*v, u"txtContrasenaBD"_s)->setText(contrasenaBD);
        control<QComboBox>(*v, u"cbProtocolo"_s)->setCurrentText(u"mysql-3.23"_s);
        campo(*v, u"txtUsuarioIP"_s)->setText(u"oficina"_s);
        campo(*v, u"txtContrasenaIP"_s)->setText(u"Clave-1"_s);
        // The table name keeps its single backtick in the file; quoting happens only when the
        // query is built.
        rellenarServidorIP(*v, u"ip`x"_s);
        campo(*v, u"txtPuertoIP"_s)->setText(u"3307"_s);
        control<QComboBox>(*v, u"cbProtocoloIP"_s)->setCurrentText(u"mysql-4.0"_s);
        v->BIniciarClick();
        // The connection error is the only error; nothing else complains.
        QCOMPARE(mensajes_->textos(Tipo::Error).size(), qsizetype(1)); // the connection failed
    }

    const QString bd = u"Base de datos"_s;
    const QString ip = u"Servidor IP pública"_s;
    QCOMPARE(leerIniCadena(bd, u"Tipo BD MySQL - Usuario"), bd_.parametros().usuario);
    // leerContrasenaBD returns the password in clear, while the raw key differs, so the file
    // stores it scrambled.
    QCOMPARE(leerContrasenaBD(), contrasenaBD);
    QVERIFY(leerIniCadena(bd, u"Tipo BD MySQL - Contraseña") != contrasenaBD);
    QCOMPARE(leerIniCadena(bd, u"Tipo BD MySQL - Servidor"), u"127.0.0.1"_s);
    QCOMPARE(leerIniCadena(bd, u"Tipo BD MySQL - Puerto"), u"1"_s);
    QCOMPARE(leerIniCadena(bd, u"Tipo BD MySQL - Nombre BD"), bd_.nombre());
    QCOMPARE(leerIniCadena(bd, u"Tipo BD MySQL - Protocolo"), u"mysql-3.23"_s);
    QCOMPARE(leerIniCadena(u"Acceso", u"Usuario"), u"ana"_s);
    QCOMPARE(leerIniCadena(ip, u"Usuario IP"), u"oficina"_s);
    QCOMPARE(leerIniCadena(ip, u"Contraseña IP"), u"Clave-1"_s);
    // The unticked box is stored as 0 and the missing address as an empty value. The "-" default
    // would show up if the key were absent.
    QCOMPARE(leerIniCadena(ip, u"Obtener Automática", u"-"_s), u"0"_s);
    QCOMPARE(leerIniCadena(ip, u"Última IP obtenida", u"-"_s), QString());
    QCOMPARE(leerIniCadena(ip, u"Servidor IP"), u"127.0.0.1"_s);
    QCOMPARE(leerIniCadena(ip, u"Puerto"), u"3307"_s);
    QCOMPARE(leerIniCadena(ip, u"BD"), bdIP_);
    QCOMPARE(leerIniCadena(ip, u"Tabla"), u"ip`x"_s);
    QCOMPARE(leerIniCadena(ip, u"Usuario BD"), usuarioIP_);
    // The address server's own password is stored as typed, unlike the main one.
    QCOMPARE(leerIniCadena(ip, u"Contraseña BD"), contrasenaIP_);
    QCOMPARE(leerIniCadena(ip, u"Protocolo"), u"mysql-4.0"_s);

    // The next window offers it all again (the password unscrambled).
    auto v = nuevaVentana(false);
    QCOMPARE(campo(*v, u"txtContrasenaBD"_s)->text(), contrasenaBD);
    QCOMPARE(campo(*v, u"txtUsuario"_s)->text(), u"ana"_s);
    QCOMPARE(campo(*v, u"txtPuerto"_s)->text(), u"1"_s);
    QCOMPARE(control<QComboBox>(*v, u"cbProtocolo"_s)->currentText(), u"mysql-3.23"_s);
    QCOMPARE(control<QComboBox>(*v, u"cbTabla"_s)->currentText(), u"ip`x"_s);
    QCOMPARE(control<QComboBox>(*v, u"cbProtocoloIP"_s)->currentText(), u"mysql-4.0"_s);
    // The user's login password is never stored.
    QCOMPARE(campo(*v, u"txtContrasena"_s)->text(), QString());
    // The label follows the address server's protocol read back from the file, not the main
    // protocol.
    QCOMPARE(control<QLabel>(*v, u"lblProtocolo"_s)->text(), u"Librería: libmysql40.dll"_s);
}

void TstLogin::leerPuerto_data()
{
    QTest::addColumn<QString>("texto");
    // 0 can mark "not a port" because 0 is itself refused.
    QTest::addColumn<int>("puerto"); // 0: not a port

    QTest::newRow("normal") << u"3306"_s << 3306;
    // Blanks around the digits are allowed; a blank between them is not.
    QTest::newRow("con blancos") << u" 3307 "_s << 3307;
    QTest::newRow("ceros delante") << u"0003306"_s << 3306;
    QTest::newRow("el mayor") << u"65535"_s << 65535;
    QTest::newRow("el menor") << u"1"_s << 1;
    QTest::newRow("cero") << u"0"_s << 0;
    QTest::newRow("fuera de rango") << u"65536"_s << 0;
    // Twenty digits must be refused, not wrapped around into the valid range.
    QTest::newRow("desbordamiento") << u"99999999999999999999"_s << 0;
    QTest::newRow("vacío") << QString() << 0;
    QTest::newRow("sólo blancos") << u"   "_s << 0;
    // A sign is refused even when the number would be valid.
    QTest::newRow("con signo") << u"+3306"_s << 0;
    QTest::newRow("decimal") << u"3306.0"_s << 0;
    QTest::newRow("blanco en medio") << u"33 06"_s << 0;
    // Digits of another script are refused, although they stand for a number.
    QTest::newRow("otras cifras") << u"٣٣٠٦"_s << 0;
}

void TstLogin::leerPuerto()
{
    QFETCH(QString, texto);
    QFETCH(int, puerto);

    const std::optional<unsigned int> leido = TformInicioSesion::leerPuerto(texto);
    // A value exists exactly when the row gives a nonzero port.
    QCOMPARE(leido.has_value(), puerto != 0);
    if (leido)
        QCOMPARE(*leido, unsigned(puerto));
}

void TstLogin::textoLibreria_data()
{
    QTest::addColumn<QString>("protocolo");
    QTest::addColumn<QString>("texto");

    // The match is exact and case-sensitive: only the four listed names map to a library.
    QTest::newRow("4.1") << u"mysql-4.1"_s << u"Librería: libmysql41.dll"_s;
    QTest::newRow("4.0") << u"mysql-4.0"_s << u"Librería: libmysql40.dll"_s;
    QTest::newRow("3.23") << u"mysql-3.23"_s << u"Librería: libmysql323.dll"_s;
    QTest::newRow("3.20") << u"mysql-3.20"_s << u"Librería: libmysql320.dll"_s;
    QTest::newRow("oracle") << u"oracle-9i"_s << u"Protocolo desconocido"_s;
    QTest::newRow("sin guion") << u"mysql4.1"_s << u"Protocolo desconocido"_s;
    QTest::newRow("mayúsculas") << u"MYSQL-4.1"_s << u"Protocolo desconocido"_s;
    QTest::newRow("vacío") << QString() << u"Protocolo desconocido"_s;
}

void TstLogin::textoLibreria()
{
    QFETCH(QString, protocolo);
    QFETCH(QString, texto);

    auto v = nuevaVentana(false);
    auto *cbIP = control<QComboBox>(*v, u"cbProtocoloIP"_s);
    auto *etiqueta = control<QLabel>(*v, u"lblProtocolo"_s);
    // A real item is chosen first, so that every row, the empty one included, changes the edit
    // text and refreshes the label.
    cbIP->setCurrentText(u"mysql-3.20"_s);
    cbIP->setEditText(protocolo);
    QCOMPARE(etiqueta->text(), texto);

    // The main protocol changing refreshes the label, which still tells the address server's.
    etiqueta->clear();
    control<QComboBox>(*v, u"cbProtocolo"_s)->setCurrentText(u"mysql-3.23"_s);
    QCOMPARE(etiqueta->text(), texto);
}

void TstLogin::obtenerIP_data()
{
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("contrasena");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<bool>("error");

    // The nick is matched regardless of case: oficina finds OFICINA.
    QTest::newRow("tabla ip") << u"ip"_s << u"oficina"_s << u"Clave-1"_s << u"88.12.34.56"_s
                              << QString() << false;
    // The table name with a backtick must reach the server quoted with the backtick doubled, or
    // ip`x would not be found.
    QTest::newRow("tabla con comilla invertida")
            << u"ip`x"_s << u"Oficina"_s << u"Clave-1"_s << u"10.0.0.9"_s << QString() << false;
    // Unquoted, this would read a row made up by whoever typed it.
    QTest::newRow("sentencia escrita como tabla")
            << u"(SELECT 'OFICINA' USUARIO, 'x' CONTRASENA, '6.6.6.6' IPACTUAL, 1 "
               u"FECHACAMBIO, 2 NOMBRECOMPLETO) t"_s
            << u"oficina"_s << u"x"_s << QString() << QString() << true;
    // A wrong password for the entry is a warning, not an error.
    QTest::newRow("contraseña errónea")
            << u"ip"_s << u"oficina"_s << u"Clave-2"_s << QString()
            << u"El usuario oficina no existe o la contraseña es incorrecta."_s << false;
    // A table that does not exist is a server error.
    QTest::newRow("tabla inexistente")
            << u"ipx"_s << u"oficina"_s << u"Clave-1"_s << QString() << QString() << true;
}

void TstLogin::obtenerIP()
{
    QFETCH(QString, tabla);
    QFETCH(QString, usuario);
    QFETCH(QString, contrasena);
    QFETCH(QString, ip);
    QFETCH(QString, aviso);
    QFETCH(bool, error);

    auto v = nuevaVentana();
    rellenarServidorIP(*v, tabla);
    campo(*v, u"txtUsuarioIP"_s)->setText(usuario);
    campo(*v, u"txtContrasenaIP"_s)->setText(contrasena);
    // A real click goes through the button's signal, as the user would.
    control<QPushButton>(*v, u"BObtenerIP"_s)->click();

    QCOMPARE(mensajes_->textos(Tipo::Aviso), aviso.isEmpty() ? QStringList() : QStringList {aviso});
    QCOMPARE(mensajes_->textos(Tipo::Error).size(), qsizetype(error ? 1 : 0));
    // A failed lookup leaves no address behind.
    QCOMPARE(campo(*v, u"txtIP"_s)->text(), ip);
    // The group showing the result appears only when an address was found.
    QCOMPARE(control<QGroupBox>(*v, u"gbIPObtenida"_s)->isVisible(), !ip.isEmpty());
    if (!ip.isEmpty()) {
        QVERIFY(!campo(*v, u"txtCambio"_s)->text().isEmpty());
        QVERIFY(!campo(*v, u"txtOtroDato"_s)->text().isEmpty());
    }
    if (!aviso.isEmpty())
        QCOMPARE(v->focusWidget(), static_cast<QWidget *>(campo(*v, u"txtUsuarioIP"_s)));
    // However the lookup ends, md().bdIP is closed, md().tc is back on md().bd and inactive, and
    // no wait cursor is left.
    QVERIFY(!md().bdIP.conectada());
    QCOMPARE(md().tc.conexion(), &md().bd);
    QVERIFY(!md().tc.activa());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(v->isVisible());
}

void TstLogin::obtenerIPFaltanDatos_data()
{
    QTest::addColumn<QString>("vacio");

    // Only fields of the address server's page vary here; the entry's user and password are always
    // filled.
    QTest::newRow("servidor") << u"txtServidorIP"_s;
    QTest::newRow("puerto") << u"txtPuertoIP"_s;
    QTest::newRow("protocolo") << u"cbProtocoloIP"_s;
    QTest::newRow("base de datos") << u"txtBDIP"_s;
    QTest::newRow("usuario") << u"txtUsuarioBDIP"_s;
    QTest::newRow("contraseña") << u"txtContrasenaBDIP"_s;
}

void TstLogin::obtenerIPFaltanDatos()
{
    QFETCH(QString, vacio);

    auto v = nuevaVentana();
    rellenarServidorIP(*v, u"ip"_s);
    campo(*v, u"txtUsuarioIP"_s)->setText(u"oficina"_s);
    campo(*v, u"txtContrasenaIP"_s)->setText(u"Clave-1"_s);
    // The protocol is a combo box, emptied through its edit text; every other field is a line
    // edit.
    if (auto *cb = v->findChild<QComboBox *>(vacio))
        cb->setEditText(QString());
    else
        campo(*v, vacio)->clear();
    v->BObtenerIPClick();

    QCOMPARE(mensajes_->registros(),
             (QList<MensajesGrabados::Registro> {{Tipo::Aviso, avisoFaltanDatosIP}}));
    QCOMPARE(campo(*v, u"txtIP"_s)->text(), QString());
    QVERIFY(!md().bdIP.conectada());
}

void TstLogin::obtenerIPAutomatica_data()
{
    // servidorFinal is the server field after the click; inicia says whether the login went
    // through.
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("contrasena");
    QTest::addColumn<QString>("servidor");
    QTest::addColumn<QString>("puertoIP");
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("servidorFinal");
    QTest::addColumn<bool>("inicia");

    // SEDE's current address is the test server itself.
    QTest::newRow("la IP obtenida pasa al servidor")
            << u"sede"_s << u"Clave-2"_s << u"servidor.invalid"_s << QString() << QString() << false
            << u"127.0.0.1"_s << true;
    QTest::newRow("entrada errónea: sigue con el servidor escrito")
            << u"sede"_s << u"otra"_s << u"127.0.0.1"_s << QString()
            << u"El usuario sede no existe o la contraseña es incorrecta."_s << false
            << u"127.0.0.1"_s << true;
    // An empty but non-null port clears the port field and triggers the missing-data warning. The
    // login then goes on with the typed server.
    QTest::newRow("faltan datos: sigue con el servidor escrito")
            << u"sede"_s << u"Clave-2"_s << u"127.0.0.1"_s << u""_s << avisoFaltanDatosIP << false
            << u"127.0.0.1"_s << true;
    // When the address server fails with an error rather than a warning, the login stops.
    QTest::newRow("servidor de direcciones inalcanzable")
            << u"sede"_s << u"Clave-2"_s << u"127.0.0.1"_s << u"1"_s << QString() << true
            << u"127.0.0.1"_s << false;
    QTest::newRow("puerto del servidor de direcciones no numérico")
            << u"sede"_s << u"Clave-2"_s << u"127.0.0.1"_s << u"x"_s << QString() << true
            << u"127.0.0.1"_s << false;
}

void TstLogin::obtenerIPAutomatica()
{
    QFETCH(QString, usuario);
    QFETCH(QString, contrasena);
    QFETCH(QString, servidor);
    QFETCH(QString, puertoIP);
    QFETCH(QString, aviso);
    QFETCH(bool, error);
    QFETCH(QString, servidorFinal);
    QFETCH(bool, inicia);

    // Written before the window is built, so it starts with the box ticked and the last address
    // shown.
    QVERIFY(escribirIniCadena(u"Servidor IP pública", u"Última IP obtenida", u"1.2.3.4"_s));
    QVERIFY(escribirIniBool(u"Servidor IP pública", u"Obtener Automática", true));
    auto v = nuevaVentana();
    QVERIFY(control<QCheckBox>(*v, u"chkObtenerIPAuto"_s)->isChecked());
    QCOMPARE(campo(*v, u"txtIP"_s)->text(), u"1.2.3.4"_s);
    rellenarAcceso(*v, u"Ana"_s, u"secreta"_s);
    campo(*v, u"txtServidor"_s)->setText(servidor);
    rellenarServidorIP(*v, u"ip"_s);
    // A null port keeps the one from rellenarServidorIP; an empty one clears it.
    if (!puertoIP.isNull())
        campo(*v, u"txtPuertoIP"_s)->setText(puertoIP);
    campo(*v, u"txtUsuarioIP"_s)->setText(usuario);
    campo(*v, u"txtContrasenaIP"_s)->setText(contrasena);
    v->BIniciarClick();

    QCOMPARE(mensajes_->textos(Tipo::Aviso), aviso.isEmpty() ? QStringList() : QStringList {aviso});
    QCOMPARE(mensajes_->textos(Tipo::Error).size(), qsizetype(error ? 1 : 0));
    // A port that is not a number gives the bare port reason, without the main connection's
    // prefix.
    if (error && puertoIP == u"x")
        QCOMPARE(mensajes_->textos(Tipo::Error).constFirst(),
                 u"El puerto [x] no es un número válido."_s);
    QCOMPARE(campo(*v, u"txtServidor"_s)->text(), servidorFinal);
    QCOMPARE(datosSesion().nickUsuario, inicia ? u"Ana"_s : QString());
    QCOMPARE(filasSesion(), qint64(inicia ? 1 : 0));
    QCOMPARE(md().tc.conexion(), &md().bd);
    QVERIFY(!md().bdIP.conectada());
    if (inicia) {
        // The address obtained (or its absence) is what the settings keep.
        QCOMPARE(leerIniCadena(u"Servidor IP pública", u"Última IP obtenida"),
                 aviso.isEmpty() ? u"127.0.0.1"_s : QString());
        QCOMPARE(leerIniCadena(u"Base de datos", u"Tipo BD MySQL - Servidor"), servidorFinal);
    } else {
        QVERIFY(v->isVisible());
        // An address server that fails stops the attempt before anything is written.
        QCOMPARE(leerIniCadena(u"Base de datos", u"Tipo BD MySQL - Servidor"), QString());
    }
}

void TstLogin::probar()
{
    // Probar connects with the address-server page, lists the tables of bdIP_ into cbTabla and
    // tells the row count of table ip (two rows) as a plain message.
    auto v = nuevaVentana();
    rellenarServidorIP(*v, u"ip`x"_s);
    control<QPushButton>(*v, u"BProbar"_s)->click();

    QCOMPARE(mensajes_->registros(),
             (QList<MensajesGrabados::Registro> {
                     {Tipo::Informacion, u"Conexión realizada correctamente."_s},
                     {Tipo::Mensaje, u"2"_s}}));
    auto *cb = control<QComboBox>(*v, u"cbTabla"_s);
    QStringList tablas;
    for (int i = 0; i < cb->count(); ++i)
        tablas << cb->itemText(i);
    // Both tables appear, the one with a backtick under its plain name.
    QCOMPARE(tablas, (QStringList {u"ip"_s, u"ip`x"_s}));
    // The typed choice is still the current text after the list is filled.
    QCOMPARE(cb->currentText(), u"ip`x"_s);
    QVERIFY(!md().bdIP.conectada());
    QCOMPARE(md().tc.conexion(), &md().bd);

    // A server that does not answer: the error, and the choices stay as they were.
    mensajes_->limpiar();
    campo(*v, u"txtPuertoIP"_s)->setText(u"1"_s);
    v->BProbarClick();
    QCOMPARE(mensajes_->textos(Tipo::Error).size(), qsizetype(1));
    QCOMPARE(mensajes_->registros().size(), qsizetype(1));
    // A failed probe leaves the list untouched and no wait cursor behind.
    QCOMPARE(qsizetype(cb->count()), tablas.size());
    QVERIFY(!QApplication::overrideCursor());
}

void TstLogin::bannerAbreLaWeb()
{
    auto v = nuevaVentana();
    // The banner is a label, so the test clicks it with the mouse rather than through a button
    // signal.
    auto *banner = control<QLabel>(*v, u"imgBanner"_s);
    QVERIFY(banner->isVisible());
    QTest::mouseClick(banner, Qt::LeftButton);
    // The opener records the URL, and the window stays open after the click.
    QCOMPARE(webAbierta_, QUrl(u"https://www.trevanox.es"_s));
    QVERIFY(v->isVisible());
}

void TstLogin::cerrarDevuelveLaConsulta_data()
{
    QTest::addColumn<int>("manera");

    // Cancel, Escape and the close button are three ways to reject the dialog.
    QTest::newRow("Cancelar") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("cierre de la ventana") << 2;
}

void TstLogin::cerrarDevuelveLaConsulta()
{
    QFETCH(int, manera);

    auto v = nuevaVentana();
    // md().tc is moved off md().bd first, so the check below proves that closing puts it back.
    md().tc.establecerConexion(&md().bdIP);
    switch (manera) {
    case 0:
        control<QPushButton>(*v, u"BCancelar"_s)->click();
        break;
    case 1:
        QTest::keyClick(v.get(), Qt::Key_Escape);
        break;
    default:
        v->close();
        break;
    }
    QVERIFY(!v->isVisible());
    QCOMPARE(v->result(), int(QDialog::Rejected));
    QCOMPARE(md().tc.conexion(), &md().bd);
    QVERIFY(datosSesion().nickUsuario.isEmpty());
    // No session row is written when the dialog is rejected.
    QCOMPARE(filasSesion(), qint64(0));
}

// QTEST_MAIN creates the application object and runs TstLogin. The moc include is needed because a
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TstLogin)
#include "tst_login.moc"

/*
 * Tests the administration commands against a live database server, each run through
 * OrdenesAdmin::ejecutar() as a command line, with password answers fed from a fixed list instead
 * of the terminal. Every run gets the test server's connection options and the test database (or a
 * second one) appended by the helper ejecutar(), and its output and errors are captured as strings
 * for the checks. init() rebuilds and empties the test database before each function, and
 * cleanup() drops any second database or server account that function created. QUENVALIA_INI
 * points at a settings file in a temporary folder, so settings written by one function stay
 * visible to later ones until the folder goes away.
 */
#include "BaseDatosPrueba.h"
#include "ClaveUsuario.h"
#include "Configuracion.h"
#include "DescriptorTabla.h"
#include "EjecutorScript.h"
#include "OrdenesAdmin.h"
#include "RegistroFacturacion.h"
#include "ReglasPrecio.h"
#include "TotalesDocumento.h"
#include "UnidadModuloDatos.h"
#include "Windows1252.h"

#include "EntradaFija.h"
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

// The administration command on a real server: creating a database, users and the
// demonstration data, and checking an installation, each run as the command line would.
class TstAdmin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Prepares the temporary folder, the settings file location and the test database once for the
    // whole run.
    void initTestCase();
    // Runs before each test function: skips it without a server, otherwise restores the schema and
    // empties the tables.
    void init();
    // Runs after each test function, passing or failing, so what it created on the server does not
    // leak into the next one.
    void cleanup();
    void crearBdNueva();
    void crearBdSinEsquemaNoCreaNada();
    void crearUsuario_data();
    void crearUsuario();
    void crearUsuarioRechazado_data();
    void crearUsuarioRechazado();
    void datosDemoDosVeces();
    void datosDemoCoherentes();
    void datosDemoDocumentos();
    void datosDemoFallidaNoDejaNada();
    void comprobar_data();
    void comprobar();
    void comprobarConElFicheroDeConfiguracion();
    void cuentaDeSoloLectura();
    void verifactuComprobarYExportar();
    void configurarVerifactu();
    void verifactuEventos();
    void importarTerceros();

private:
    // The result of one command run: its exit status and everything it wrote to each stream.
    struct Salida
    {
        // Stays -1 until the command has returned, so a run that never reached
        // OrdenesAdmin::ejecutar() cannot pass for either exit status.
        int codigo = -1;
        QString texto;
        QString errores;
    };
    // Runs the command against the test database (or `otraBd`) with the test server's
    // connection on the command line; `contrasenas` answer the password questions in order.
    Salida ejecutar(const QStringList &argumentos, const QStringList &contrasenas = {},
                    const QString &otraBd = {});
    // The --servidor, --puerto, --usuario and --contrasena options for the test server, appended
    // to every command line.
    QStringList conexionServidor() const;
    // Counts the rows of one table in the test database; -1 when the query fails, for example when
    // the table has been dropped.
    qint64 contar(const QString &tabla);
    // The first column of the first row of a query, as text, so that checks compare plain strings.
    QString texto(const QString &sql, const Parametros &parametros = {});
    // The row count of every table the schema describes, keyed by table name.
    QMap<QString, qint64> contarTodas();

    // Owns the test database and the connection the checks query through; kept for the whole run.
    BaseDatosPrueba bd_;
    // The test server's connection parameters, copied once in initTestCase() and used to build
    // every command line.
    ParametrosConexion servidor_;
    // Holds the settings files, exported XML and CSV inputs; removed with its contents when the
    // test object is destroyed.
    QTemporaryDir carpeta_;
    QString bdNueva_; // a second database some functions create; dropped in cleanup()
    QString usuarioBd_; // a server account some functions create; dropped in cleanup()
};

namespace {

// Whether thirteen or eight digits carry a right EAN check digit: the weighted sum of all of
// them, check digit included, is a multiple of ten, the last digit weighing 1 and the others 3
// and 1 alternately from the right.
bool eanValido(const QString &codigo)
{
    // Anchored, so only an exact string of thirteen or eight digits gets past; letters, spaces or
    // other lengths return false before any sum is taken.
    static const QRegularExpression digitos(u"^([0-9]{13}|[0-9]{8})$"_s);
    if (!digitos.match(codigo).hasMatch())
        return false;
    int suma = 0;
    // The weight depends on the distance from the end, so both lengths share one loop. For
    // 96385074 the weights from the left are 3,1,3,1,3,1,3,1, and 27+6+9+8+15+0+21+4 = 90 is a
    // multiple of ten, so the code is valid.
    for (qsizetype i = 0; i < codigo.size(); ++i)
        suma += codigo[i].digitValue() * ((codigo.size() - i) % 2 == 0 ? 3 : 1);
    return suma % 10 == 0;
}

// Whether a Spanish tax code is well formed and its check character right: a company's (A or
// B, seven digits, check digit) or a person's (eight digits, check letter).
bool identificacionValida(const QString &cif)
{
    // A person's code is tried first; anything matching neither pattern, such as a lowercase check
    // letter or a C prefix, is refused.
    static const QRegularExpression persona(u"^([0-9]{8})([A-Z])$"_s);
    static const QRegularExpression sociedad(u"^[AB]([0-9]{7})([0-9])$"_s);
    // The eight digits modulo 23 pick the expected character from the table. For 12345678 the
    // remainder is 14, so the fifteenth character of the table must follow the digits.
    if (const auto m = persona.match(cif); m.hasMatch())
        return u"TRWAGMYFPDXBNJZSQVHLCKE"_s.at(m.captured(1).toInt() % 23) == m.captured(2).at(0);
    const auto m = sociedad.match(cif);
    if (!m.hasMatch())
        return false;
    // The seven digits between the leading letter and the check digit; only these enter the sum.
    const QString digitos = m.captured(1);
    int pares = 0;
    int impares = 0;
    // Counting from zero, the even positions are doubled, and a doubled value above 9 has 9
    // subtracted, which equals the sum of its two digits. The odd positions are added as they are.
    for (int i = 0; i < 7; ++i) {
        const int d = digitos[i].digitValue();
        if (i % 2 == 1) {
            pares += d;
        } else {
            const int doble = d * 2;
            impares += doble > 9 ? doble - 9 : doble;
        }
    }
    // The check digit takes the sum to the next multiple of ten, and the outer modulo turns 10
    // into 0. For digits 1234567 the doubled positions give 2+6+1+5 = 14, the others 2+4+6 = 12,
    // and the total 26 gives (10-6)%10 = 4, so B12345674 is accepted.
    return (10 - (pares + impares) % 10) % 10 == m.captured(2).toInt();
}

} // namespace

void TstAdmin::initTestCase()
{
    // Without the folder every later path would be invalid, so the run stops here.
    QVERIFY(carpeta_.isValid());
    // Sends every settings read and write to a file in the temporary folder, never to a real
    // installation's file.
    qputenv("QUENVALIA_INI", carpeta_.filePath(u"quenvalia.INI"_s).toLocal8Bit());
    QUENVALIA_CREAR_BD(bd_, BaseDatosPrueba::Contenido::TablasYDatosIniciales);
    // Kept apart from bd_ so the same server, port, user and password go on each command line.
    servidor_ = bd_.parametros();
}

void TstAdmin::init()
{
    // Every function needs the server; without it the function is skipped rather than failed.
    if (!bd_.conexion().conectada())
        QSKIP("Sin base de datos de pruebas");
    EjecutorScript script(bd_.conexion());
    // The schema script runs again because some functions drop tables (comprobar,
    // datosDemoFallidaNoDejaNada), and the next function expects them all.
    QVERIFY2(script.ejecutarFichero(BaseDatosPrueba::carpetaEsquema() + u"/crear_tablas.sql"_s),
             qPrintable(script.error().texto));
    // Each function starts from empty tables, so counts such as one user or three invoices are its
    // own.
    QVERIFY(bd_.vaciar());
    // Restored on every function because a run may point the variable at another file, as
    // comprobarConElFicheroDeConfiguracion() does on purpose.
    qputenv("QUENVALIA_INI", carpeta_.filePath(u"quenvalia.INI"_s).toLocal8Bit());
}

void TstAdmin::cleanup()
{
    // Dropped here rather than at the end of the function, so a failed check still leaves the
    // server clean. Errors are ignored, and the name is cleared so the next function does not drop
    // it again.
    if (!bdNueva_.isEmpty()) {
        (void)bd_.conexion().ejecutar(u"DROP DATABASE IF EXISTS `"_s + bdNueva_ + u'`');
        bdNueva_.clear();
    }
    if (!usuarioBd_.isEmpty()) {
        (void)bd_.conexion().ejecutar(u"DROP USER IF EXISTS '"_s + usuarioBd_
                                      + u"'@'localhost', '"_s + usuarioBd_ + u"'@'127.0.0.1'"_s);
        usuarioBd_.clear();
    }
}

QStringList TstAdmin::conexionServidor() const
{
    return {u"--servidor"_s,   servidor_.servidor,
            u"--puerto"_s,     QString::number(servidor_.puerto),
            u"--usuario"_s,    servidor_.usuario,
            u"--contrasena"_s, servidor_.contrasena};
}

// A new OrdenesAdmin is built for each run, so nothing but the settings file and the database
// carries over from an earlier run.
TstAdmin::Salida TstAdmin::ejecutar(const QStringList &argumentos, const QStringList &contrasenas,
                                    const QString &otraBd)
{
    Salida s;
    QTextStream salida(&s.texto);
    QTextStream errores(&s.errores);
    OrdenesAdmin ordenes(salida, errores);
    // The command reads its password answers from `contrasenas` in order instead of the terminal;
    // an empty list means no answer arrives.
    EntradaFija entrada(contrasenas);
    ordenes.establecerEntrada(&entrada);
    QStringList linea {u"quenvalia-admin"_s};
    // The connection options and --bd come after the command's own arguments. The database is the
    // test one unless `otraBd` names another, as for crear-bd on a database that does not exist
    // yet.
    linea << argumentos << conexionServidor() << u"--bd"_s
          << (otraBd.isEmpty() ? bd_.nombre() : otraBd);
    s.codigo = ordenes.ejecutar(linea);
    // The streams buffer, so both are flushed before the strings are handed back; otherwise the
    // last messages could be missing from the checks.
    salida.flush();
    errores.flush();
    return s;
}

qint64 TstAdmin::contar(const QString &tabla)
{
    TablaResultado r;
    // A failed query returns -1, which no expected count equals, so the check fails visibly
    // instead of matching by chance.
    if (!bd_.conexion().consultar(u"SELECT COUNT(*) AS n FROM "_s + tabla, r))
        return -1;
    return r.entero(0, u"n");
}

QString TstAdmin::texto(const QString &sql, const Parametros &parametros)
{
    TablaResultado r;
    // A failed query and an empty result both give a marker no expected value holds, so the
    // comparison fails and shows it.
    if (!bd_.conexion().consultar(sql, parametros, r) || r.vacia())
        return u"<ninguna fila>"_s;
    return r.columna(0).comoTexto(0);
}

QMap<QString, qint64> TstAdmin::contarTodas()
{
    QMap<QString, qint64> filas;
    // A table missing from the server gets -1 through contar(), so a map taken before and one
    // taken after still compare equal when the same table is absent both times.
    for (const esquema::Tabla &t : esquema::tablas())
        filas.insert(QString::fromUtf8(t.nombre), contar(QString::fromUtf8(t.nombre)));
    return filas;
}

void TstAdmin::crearBdNueva()
{
    // A second database next to the test one, recorded at once so cleanup() drops it even if a
    // check below fails.
    bdNueva_ = bd_.nombre() + u"_nueva"_s;
    (void)bd_.conexion().ejecutar(u"DROP DATABASE IF EXISTS `"_s + bdNueva_ + u'`');
    const QStringList orden {u"crear-bd"_s, u"--esquema"_s, BaseDatosPrueba::carpetaEsquema()};

    // Runs crear-bd against the new name, which does not exist yet on the server.
    Salida s = ejecutar(orden, {}, bdNueva_);
    QVERIFY2(s.codigo == 0, qPrintable(s.errores));
    QVERIFY2(s.texto.contains(u"creada"_s), qPrintable(s.texto));

    const Parametros esta {{u"pBd"_s, bdNueva_}};
    // The new database must use the Spanish, case-insensitive collation; later tests that find
    // nicks equal in other case or accent rely on that comparison.
    QCOMPARE(texto(u"SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                   u"WHERE SCHEMA_NAME = :pBd"_s,
                   esta),
             u"utf8mb4_spanish_ci"_s);
    TablaResultado tablas;
    // Lowercased, because the server may report table names in another case than the schema's
    // names.
    VERIFICAR_BD(bd_.conexion().consultar(u"SELECT LOWER(TABLE_NAME) AS t FROM "
                                          u"information_schema.TABLES WHERE TABLE_SCHEMA = :pBd"_s,
                                          esta, tablas),
                 bd_.conexion());
    QStringList creadas;
    for (qsizetype i = 0; i < tablas.filas(); ++i)
        creadas.append(tablas.texto(i, u"t"));
    // Every schema table must be present, and the equal count below shows no extra table was made.
    for (const esquema::Tabla &t : esquema::tablas())
        QVERIFY2(creadas.contains(QString::fromUtf8(t.nombre)), t.nombre);
    QCOMPARE(creadas.size(), qsizetype(esquema::tablas().size()));
    const QString tercero = u"`"_s + bdNueva_ + u"`.tercero"_s;
    // The initial data comes with the tables: the default third party with code 1 and the version
    // parameter.
    QCOMPARE(texto(u"SELECT nombre FROM "_s + tercero + u" WHERE codigo = 1"_s),
             u"Indeterminado"_s);
    QCOMPARE(texto(u"SELECT valor FROM `"_s + bdNueva_ + u"`.parametro WHERE nombre = 'version'"_s),
             u"2.6.9.499 (06-01-2011)"_s);

    // Again on the database that now exists: nothing is duplicated, nothing fails.
    s = ejecutar(orden, {}, bdNueva_);
    // A second crear-bd on an existing database still returns 0, says the database exists and
    // reports no new tables.
    QVERIFY2(s.codigo == 0, qPrintable(s.errores));
    QVERIFY2(s.texto.contains(u"ya existe"_s), qPrintable(s.texto));
    QVERIFY2(s.texto.contains(u"(0 nuevas)"_s), qPrintable(s.texto));
    // Still one third party, so the initial rows are not inserted a second time.
    QCOMPARE(texto(u"SELECT COUNT(*) FROM "_s + tercero), u"1"_s);
}

void TstAdmin::crearBdSinEsquemaNoCreaNada()
{
    bdNueva_ = bd_.nombre() + u"_nueva"_s;
    (void)bd_.conexion().ejecutar(u"DROP DATABASE IF EXISTS `"_s + bdNueva_ + u'`');
    // The temporary folder has no crear_tablas.sql, so the command has no schema to apply.
    const Salida s = ejecutar({u"crear-bd"_s, u"--esquema"_s, carpeta_.path()}, {}, bdNueva_);
    QCOMPARE(s.codigo, 1);
    QVERIFY2(s.errores.contains(u"crear_tablas.sql"_s), qPrintable(s.errores));
    // The database must not exist afterwards: the missing script is found before anything is
    // created on the server.
    QCOMPARE(texto(u"SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :pBd"_s,
                   {{u"pBd"_s, bdNueva_}}),
             u"0"_s);
}

void TstAdmin::crearUsuario_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QStringList>("opciones");
    QTest::addColumn<QString>("contrasena");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("administrador");
    QTest::addColumn<QString>("modificacion");
    // The digest here is a fixed expected value; the test only compares it and does not compute
    // it.
    QTest::addColumn<QString>("resumen"); // MD5 of the password's Windows-1252 bytes

    // Without options the user can neither administer nor modify, and the nick stands in as the
    // name.
    QTest::newRow("solo consulta") << u"ana"_s << QStringList {} << u"secreto"_s << u"ana"_s
                                   << u"N"_s << u"N"_s << u"e201994dca9320fc94336603b1cfc970"_s;
    QTest::newRow("administrador")
            << u"luis"_s << QStringList {u"--administrador"_s} << u"secreto"_s << u"luis"_s
            << u"S"_s << u"N"_s << u"e201994dca9320fc94336603b1cfc970"_s;
    QTest::newRow("modificación con nombre")
            << u"marta"_s << QStringList {u"--modificacion"_s, u"--nombre"_s, u"Marta Gómez Ruiz"_s}
            << u"Clave 2024"_s << u"Marta Gómez Ruiz"_s << u"N"_s << u"S"_s
            << u"3a92a171949b4c4dbbb40cd718d30fa9"_s;
    QTest::newRow("todos los permisos")
            << u"admin"_s << QStringList {u"--administrador"_s, u"--modificacion"_s} << u"admin"_s
            << u"admin"_s << u"S"_s << u"S"_s << u"21232f297a57a5a743894a0e4a801fc3"_s;
    // A character that is one byte in Windows-1252 but two in UTF-8, so a digest of the wrong
    // bytes would not match.
    QTest::newRow("eñe en la contraseña")
            << u"pepe"_s << QStringList {} << u"contraseña"_s << u"pepe"_s << u"N"_s << u"N"_s
            << u"484ac397cb407ab7aad776f0663f8c85"_s;
    // The euro sign is one byte in Windows-1252 and three in UTF-8, which makes the stored
    // password depend on the encoding chosen.
    QTest::newRow("euro en la contraseña, un byte en Windows-1252")
            << u"eva"_s << QStringList {} << u"5€"_s << u"eva"_s << u"N"_s << u"N"_s
            << u"61d5fd09ca9546afa83275359ea96960"_s;
    // Twenty characters, but twenty-three bytes in UTF-8 because of the three accented letters, so
    // the length has to be counted in characters.
    QTest::newRow("nick de veinte caracteres con acento")
            << u"josé.maría.lópez.gil"_s << QStringList {} << u"x"_s << u"josé.maría.lópez.gil"_s
            << u"N"_s << u"N"_s << u"9dd4e461268c8034f5c8564e155c67a6"_s;
}

void TstAdmin::crearUsuario()
{
    QFETCH(QString, nick);
    QFETCH(QStringList, opciones);
    QFETCH(QString, contrasena);
    QFETCH(QString, nombre);
    QFETCH(QString, administrador);
    QFETCH(QString, modificacion);
    QFETCH(QString, resumen);

    // The nick follows the command name, the options follow the nick, and the only password answer
    // is the row's password.
    const Salida s = ejecutar(QStringList {u"crear-usuario"_s, nick} + opciones, {contrasena});
    QVERIFY2(s.codigo == 0, qPrintable(s.errores));
    // A successful creation writes no warning at all.
    QVERIFY(s.errores.isEmpty());

    TablaResultado fila;
    VERIFICAR_BD(bd_.conexion().consultar(
                         u"SELECT nick, nombre, contrasena, administrador, modificacion, "
                         u"accesoweb, fecha, codigo FROM usuario"_s,
                         fila),
                 bd_.conexion());
    // The database was emptied in init(), so the one row is the user just made.
    QCOMPARE(fila.filas(), 1);
    QCOMPARE(fila.texto(0, u"nick"), nick);
    QCOMPARE(fila.texto(0, u"nombre"), nombre);
    // Stored salted; `resumen` is the digest the same password had in the old form.
    QVERIFY(!resumenAntiguo(fila.texto(0, u"contrasena")));
    QVERIFY(contrasenaCoincide(contrasena, fila.texto(0, u"contrasena")));
    // The match is checked against both the salted value and the digest the same password had in
    // the old form, so both stored forms are accepted for it.
    QVERIFY(contrasenaCoincide(contrasena, resumen));
    QCOMPARE(fila.texto(0, u"administrador"), administrador);
    QCOMPARE(fila.texto(0, u"modificacion"), modificacion);
    // No option sets web access, so it is always off for a new user.
    QCOMPARE(fila.texto(0, u"accesoweb"), u"N"_s);
    // The creation date is the server's present time, allowed up to a minute of drift or delay.
    QVERIFY(qAbs(fila.valor(0, u"fecha").toDateTime().secsTo(QDateTime::currentDateTime())) < 60);
    // The output names the code the database gave the new row.
    QVERIFY(s.texto.contains(u"código "_s + QString::number(fila.entero(0, u"codigo"))));
}

void TstAdmin::crearUsuarioRechazado_data()
{
    QTest::addColumn<QStringList>("orden");
    QTest::addColumn<QStringList>("contrasenas");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("mensaje");

    // Every row runs on a database that holds the user "admin" with the password "admin".
    QTest::newRow("nick existente en otras mayúsculas")
            << QStringList {u"crear-usuario"_s, u"ADMIN"_s} << QStringList {u"otra"_s} << 1
            << u"Ya existe un usuario con el nick [admin]"_s;
    // Accent does not tell nicks apart either; the refusal happens although the spelling differs.
    QTest::newRow("nick existente con otro acento")
            << QStringList {u"crear-usuario"_s, u"ádmin"_s} << QStringList {u"otra"_s} << 1
            << u"Ya existe un usuario"_s;
    // With --si-no-existe an existing nick is not an error (exit 0), and the message goes to the
    // normal output; --modificacion must still leave the stored user untouched.
    QTest::newRow("nick existente con si-no-existe")
            << QStringList {u"crear-usuario"_s, u"admin"_s, u"--si-no-existe"_s,
                            u"--modificacion"_s}
            << QStringList {u"otra"_s} << 0 << u"No se cambia"_s;
    // One answer, but an empty one, is refused before anything is stored.
    QTest::newRow("contraseña vacía")
            << QStringList {u"crear-usuario"_s, u"nuevo"_s} << QStringList {QString()} << 1
            << u"La contraseña no puede estar vacía"_s;
    // No answer at all: the password source runs out before a password is read.
    QTest::newRow("sin contraseña en la entrada")
            << QStringList {u"crear-usuario"_s, u"nuevo"_s} << QStringList {} << 1
            << u"No se ha recibido ninguna contraseña"_s;
    // 101 characters, one over the 100 the refusal message names.
    QTest::newRow("nombre demasiado largo")
            << QStringList {u"crear-usuario"_s, u"nuevo"_s, u"--nombre"_s, QString(101, u'a')}
            << QStringList {u"otra"_s} << 1 << u"más de 100 caracteres"_s;
}

void TstAdmin::crearUsuarioRechazado()
{
    QFETCH(QStringList, orden);
    QFETCH(QStringList, contrasenas);
    QFETCH(int, codigo);
    QFETCH(QString, mensaje);

    // Creates the user "admin" that every row collides with or must leave alone.
    const Salida previo = ejecutar({u"crear-usuario"_s, u"admin"_s}, {u"admin"_s});
    QVERIFY2(previo.codigo == 0, qPrintable(previo.errores));
    // The stored password is kept as it is, so any change to the row shows up after the refused
    // command.
    const QString guardada = texto(u"SELECT contrasena FROM usuario"_s);
    QVERIFY(contrasenaCoincide(u"admin"_s, guardada));

    const Salida s = ejecutar(orden, contrasenas);
    QCOMPARE(s.codigo, codigo);
    // A refusal writes its reason to the error stream; the one accepted case (exit 0) writes it to
    // the normal output.
    QVERIFY2((codigo == 0 ? s.texto : s.errores).contains(mensaje),
             qPrintable(s.texto + s.errores));
    // Whatever happened, still exactly one user, with the same password and the modification
    // permission still off.
    QCOMPARE(contar(u"usuario"_s), 1);
    QCOMPARE(texto(u"SELECT contrasena FROM usuario"_s), guardada);
    QCOMPARE(texto(u"SELECT modificacion FROM usuario"_s), u"N"_s);
}

void TstAdmin::datosDemoDosVeces()
{
    // The counts before any demonstration data; the tables hold only what init() left.
    const QMap<QString, qint64> antes = contarTodas();
    Salida s = ejecutar({u"datos-demo"_s});
    QVERIFY2(s.codigo == 0, qPrintable(s.errores));
    const QMap<QString, qint64> primera = contarTodas();
    const QStringList llenas
            = u"tercero formapago material familia marca modelo tecnico accion serie departamento "
              u"factura facturadetalle cobro partetrabajo partetrabajodetalle partetrabajomaterial "
              u"entradasalida recurso incidencia contacto nota dominio proyecto proyectodetalle"_s
                      .split(u' ');
    // Each of these tables must have gained rows; other schema tables are not checked here.
    for (const QString &tabla : llenas)
        QVERIFY2(primera.value(tabla) > antes.value(tabla), qPrintable(tabla));
    QVERIFY2(s.texto.contains(u"artículos: 16"_s), qPrintable(s.texto));

    // Joined into one string so the whole column can be compared in one step after the second run.
    const QString stock = texto(u"SELECT GROUP_CONCAT(stock ORDER BY codigo) FROM material"_s);
    const QString contadores
            = texto(u"SELECT GROUP_CONCAT(contador ORDER BY tabla) FROM contador"_s);

    s = ejecutar({u"datos-demo"_s});
    QVERIFY2(s.codigo == 0, qPrintable(s.errores));
    // The second run finds its data already there and says it added nothing.
    QVERIFY2(s.texto.contains(u"no se ha añadido nada"_s), qPrintable(s.texto));
    // Every table keeps the counts of the first run.
    QCOMPARE(contarTodas(), primera);
    // Nothing drawn or taken again.
    QCOMPARE(texto(u"SELECT GROUP_CONCAT(stock ORDER BY codigo) FROM material"_s), stock);
    QCOMPARE(texto(u"SELECT GROUP_CONCAT(contador ORDER BY tabla) FROM contador"_s), contadores);
}

void TstAdmin::datosDemoDocumentos()
{
    const Salida s = ejecutar({u"datos-demo"_s});
    QVERIFY2(s.codigo == 0, qPrintable(s.errores));
    // Invoice numbers end in the current year.
    const QString anio = QString::number(QDate::currentDate().year());

    // Numbered through the counter of series "A": the user's first invoice follows them.
    QCOMPARE(texto(u"SELECT contador FROM contador WHERE tabla = 'factura' AND serie = 'A'"_s),
             u"3"_s);
    TablaResultado facturas;
    VERIFICAR_BD(bd_.conexion().consultar(
                         u"SELECT f.numero, f.baseimponible, f.importeiva, f.importetotal, "
                         u"f.cobrado, f.importecobrado, (SELECT SUM(importe) FROM facturadetalle "
                         u"d WHERE d.codigofactura = f.codigo) AS lineas FROM factura f "
                         u"ORDER BY f.codigo"_s,
                         facturas),
                 bd_.conexion());
    QCOMPARE(facturas.filas(), 3);
    for (qsizetype i = 0; i < facturas.filas(); ++i) {
        // Built as "000" plus the ordinal, which holds for one-digit ordinals only; there are
        // three invoices here.
        QCOMPARE(facturas.texto(i, u"numero"), u"000"_s + QString::number(i + 1) + u"A/"_s + anio);
        // The stored amounts are those of the stored lines.
        const double base = facturas.columna(6).comoReal(i);
        QVERIFY(base > 0);
        QCOMPARE(facturas.columna(1).comoReal(i), base);
        // The total is what calcularTotales() gives for that base at 21 %.
        QCOMPARE(facturas.columna(3).comoReal(i), calcularTotales(base, 21, 0).importeTotal);
    }
    // The collected one has its collection, of its total.
    QCOMPARE(facturas.texto(0, u"cobrado"), u"S"_s);
    // The collection row is found through its description, "Factura " plus the number, and its
    // amount must equal the invoice's collected amount (column 5).
    QCOMPARE(texto(u"SELECT importe FROM cobro WHERE descripcion = :d"_s,
                   {{u"d"_s, QString(u"Factura "_s + facturas.texto(0, u"numero"))}}),
             facturas.columna(5).comoTexto(0));

    // Six of the lines sell articles (through the line service, which moves their stock), and
    // no article is left below zero.
    QCOMPARE(texto(u"SELECT COUNT(*) FROM facturadetalle WHERE codigomaterial IS NOT NULL"_s),
             u"6"_s);
    QCOMPARE(texto(u"SELECT COUNT(*) FROM material WHERE stock < 0"_s), u"0"_s);

    // The suppliers' delivery notes and invoices: lines of articles, the invoices' stored
    // amounts those of their stored lines, and the paid one with its payment.
    QCOMPARE(texto(u"SELECT COUNT(*) FROM albaranproveedor"_s), u"3"_s);
    QCOMPARE(texto(u"SELECT COUNT(*) FROM albaranproveedor a WHERE NOT EXISTS (SELECT 1 FROM "
                   u"albaranproveedordetalle d WHERE d.codigoalbaran = a.codigo)"_s),
             u"0"_s);
    QCOMPARE(texto(u"SELECT COUNT(*) FROM albaranproveedordetalle d LEFT JOIN material m ON "
                   u"m.codigo = d.codigomaterial WHERE m.codigo IS NULL"_s),
             u"0"_s);
    TablaResultado compras;
    VERIFICAR_BD(bd_.conexion().consultar(
                         u"SELECT f.numero, f.baseimponible, f.porcentajeiva, f.importetotal, "
                         u"f.cobrado, f.importecobrado, (SELECT SUM(importe) FROM "
                         u"facturaproveedordetalle d WHERE d.codigofactura = f.codigo) AS lineas "
                         u"FROM facturaproveedor f ORDER BY f.codigo"_s,
                         compras),
                 bd_.conexion());
    // The totals use each invoice's own VAT rate (column 2), as the rate may differ between
    // purchases.
    QCOMPARE(compras.filas(), 3);
    int pagadas = 0;
    for (qsizetype i = 0; i < compras.filas(); ++i) {
        const double base = compras.columna(6).comoReal(i);
        QVERIFY(base > 0);
        QCOMPARE(compras.columna(1).comoReal(i), base);
        QCOMPARE(compras.columna(3).comoReal(i),
                 calcularTotales(base, compras.columna(2).comoReal(i), 0).importeTotal);
        // Every paid purchase invoice has a payment row with its description and paid amount;
        // exactly one is paid.
        if (compras.texto(i, u"cobrado") == u"S"_s) {
            ++pagadas;
            QCOMPARE(texto(u"SELECT importe FROM pago WHERE descripcion = :d"_s,
                           {{u"d"_s, QString(u"Factura "_s + compras.texto(i, u"numero"))}}),
                     compras.columna(5).comoTexto(i));
        }
    }
    QCOMPARE(pagadas, 1);

    // Work orders of several customers, one to three technicians each (the other slots hold
    // the indeterminate one), with their tasks; two already taken by an invoice.
    TablaResultado partes;
    VERIFICAR_BD(bd_.conexion().consultar(
                         u"SELECT p.facturado, p.codigofactura, p.numfactura, "
                         u"(SELECT COUNT(*) FROM partetrabajodetalle d WHERE "
                         u"d.codigopartetrabajo = p.codigo) AS tareas, "
                         u"(SELECT COUNT(*) FROM tecnico t WHERE t.codigo IN (p.tecnico1, "
                         u"p.tecnico2, p.tecnico3, p.tecnico4, p.tecnico5, p.tecnico6)) AS "
                         u"tecnicos, (SELECT f.numero FROM factura f WHERE f.codigo = "
                         u"p.codigofactura) AS numerofactura FROM partetrabajo p"_s,
                         partes),
                 bd_.conexion());
    // The technician count below counts technician rows whose code appears in any of the six
    // slots, so repeats of the same code count once.
    QCOMPARE(partes.filas(), 8);
    int facturados = 0;
    for (qsizetype i = 0; i < partes.filas(); ++i) {
        QVERIFY(partes.entero(i, u"tareas") >= 1);
        // One real technician plus the indeterminate one in the remaining slots gives 2; three
        // real ones give 4.
        QVERIFY(partes.entero(i, u"tecnicos") >= 2 && partes.entero(i, u"tecnicos") <= 4);
        if (partes.texto(i, u"facturado") == u"S"_s) {
            ++facturados;
            // An invoiced order carries the number of the invoice it points to.
            QCOMPARE(partes.texto(i, u"numfactura"), partes.texto(i, u"numerofactura"));
        } else {
            QCOMPARE(partes.texto(i, u"facturado"), u"N"_s);
            // An order not invoiced has no invoice code at all.
            QVERIFY(partes.valor(i, u"codigofactura").isNull());
        }
    }
    QCOMPARE(facturados, 2);
    // The eight orders belong to six different customers.
    QCOMPARE(texto(u"SELECT COUNT(DISTINCT codigocliente) FROM partetrabajo"_s), u"6"_s);
    // Tasks chosen from the actions carry their name unless typed otherwise; material lines
    // name their article.
    QCOMPARE(texto(u"SELECT COUNT(*) FROM partetrabajodetalle d JOIN accion a ON a.codigo = "
                   u"d.codigotarea WHERE d.descripcion = a.nombre"_s),
             u"7"_s);
    // Every material line's note equals its article's name.
    QCOMPARE(texto(u"SELECT COUNT(*) FROM partetrabajomaterial m JOIN material a ON a.codigo = "
                   u"m.codigomaterial WHERE m.observacion = a.nombre"_s),
             texto(u"SELECT COUNT(*) FROM partetrabajomaterial"_s));

    // Equipment entries: the returned ones have their exit date after the entry, an exit
    // technician and a resolution; the others have none of the three.
    QCOMPARE(texto(u"SELECT COUNT(*) FROM entradasalida WHERE fechasalida > fechaentrada AND "
                   u"codigotecnicosalida IS NOT NULL AND resolucion <> ''"_s),
             u"3"_s);
    QCOMPARE(texto(u"SELECT COUNT(*) FROM entradasalida WHERE fechasalida IS NULL AND "
                   u"codigotecnicosalida IS NULL AND resolucion IS NULL"_s),
             u"2"_s);
    // All five entries were brought by a customer and taken in by an existing technician.
    QCOMPARE(texto(u"SELECT COUNT(*) FROM entradasalida e JOIN tercero t ON t.codigo = "
                   u"e.codigoterceroentrada AND t.tipo = 'Cliente' JOIN tecnico te ON te.codigo "
                   u"= e.codigotecnicoentrada"_s),
             u"5"_s);

    // Incidents in several states, every one shown by the incident list; the ones at 100 %
    // carry a resolution date after their own.
    QCOMPARE(texto(u"SELECT COUNT(DISTINCT estado) FROM incidencia"_s), u"5"_s);
    TablaResultado lista;
    // The incident list's own query must show all five incidents, so none fails its joins.
    VERIFICAR_BD(bd_.conexion().consultar(md().tcIncidencia.sql(), {}, lista), bd_.conexion());
    QCOMPARE(lista.filas(), qsizetype(5));
    QCOMPARE(texto(u"SELECT COUNT(*) FROM incidencia WHERE completado = 100 AND fecharesolucion "
                   u"> fecha AND incidenciaresolucion <> ''"_s),
             u"2"_s);
    QCOMPARE(texto(u"SELECT COUNT(*) FROM incidencia i JOIN recurso r ON r.codigo = "
                   u"i.codigorecurso"_s),
             u"5"_s);

    // Treasury: every paid expense has its payment, described as the expense window does;
    // cash entries of two technicians whose balance values follow their type; cheques and
    // promissory notes of customers maturing within a month either side of today.
    QCOMPARE(texto(u"SELECT COUNT(*) FROM gasto g JOIN pago p ON p.codigoproveedor = "
                   u"g.codigoproveedor AND p.importe = g.importe AND p.descripcion = "
                   u"CONCAT(g.tipo, ' Nº Factura: ', g.numfactura) WHERE g.pagado = 'S'"_s),
             texto(u"SELECT COUNT(*) FROM gasto WHERE pagado = 'S'"_s));
    QVERIFY(texto(u"SELECT COUNT(*) FROM gasto WHERE pagado = 'N'"_s).toInt() > 0);
    QCOMPARE(texto(u"SELECT COUNT(DISTINCT codigotecnico) FROM caja"_s), u"2"_s);
    // Amounts are never negative; the balance carries the sign. An expense entry of 20 has balance
    // -20, an income of 20 has 20.
    QCOMPARE(texto(u"SELECT COUNT(*) FROM caja WHERE importe < 0 OR saldo <> IF(tipo = "
                   u"'Ingreso', importe, -importe)"_s),
             u"0"_s);
    QCOMPARE(texto(u"SELECT COUNT(*) FROM chequepagare c JOIN tercero t ON t.codigo = "
                   u"c.codigotercero AND t.tipo = 'Cliente' WHERE ABS(DATEDIFF(c.fechavencimiento, "
                   u"CURDATE())) <= 31"_s),
             texto(u"SELECT COUNT(*) FROM chequepagare"_s));

    // Contacts of every kind, registered on a day at midnight. Those of a third party name
    // one that exists, whose name is their company and ends their own, and carry its
    // telephone and e-mail as the contact window copies them.
    QCOMPARE(texto(u"SELECT COUNT(DISTINCT tipo) FROM contacto WHERE tipo IN ('Externo', "
                   u"'Interno', 'Otro')"_s),
             u"3"_s);
    // A registration date with a time part differs from its DATE(), so this finds any contact not
    // stored at midnight.
    QCOMPARE(texto(u"SELECT COUNT(*) FROM contacto WHERE fechaalta IS NULL OR fechaalta <> "
                   u"DATE(fechaalta)"_s),
             u"0"_s);
    const QString deTercero = texto(u"SELECT COUNT(*) FROM contacto WHERE codigotercero IS NOT "
                                    u"NULL"_s);
    QVERIFY(deTercero.toInt() >= 2);
    // A contact of a third party has that party's name as company, ends its own name with "
    // (name)", copies its telephone and e-mail, and starts its address with the party's address
    // and a space.
    QCOMPARE(texto(u"SELECT COUNT(*) FROM contacto c JOIN tercero t ON t.codigo = "
                   u"c.codigotercero WHERE c.empresa = t.nombre AND c.nombre LIKE CONCAT('% (', "
                   u"t.nombre, ')') AND c.telefonoempresa1 = t.telefono AND c.emailempresa1 = "
                   u"t.email AND c.direccionempresa LIKE CONCAT(t.direccion, ' %')"_s),
             deTercero);
    // Some contacts belong to no third party.
    QVERIFY(texto(u"SELECT COUNT(*) FROM contacto WHERE codigotercero IS NULL"_s).toInt() > 0);

    // The agenda. Notes with their text; resources all with a location, equipment and
    // developments; domains sold to a customer and bought from a supplier, hosted or not, all
    // shown by the domain list; projects of customers shown by the project list, each with
    // tasks done (and the day they were solved) and tasks to do, one of them of several lines.
    QVERIFY(texto(u"SELECT COUNT(*) FROM nota WHERE nombre <> '' AND fechaalta IS NOT NULL"_s)
                    .toInt()
            >= 3);
    QCOMPARE(texto(u"SELECT COUNT(*) FROM recurso WHERE ubicacion = ''"_s), u"0"_s);
    QVERIFY(texto(u"SELECT COUNT(DISTINCT tipo) FROM recurso"_s).toInt() >= 3);
    const QString dominios = texto(u"SELECT COUNT(*) FROM dominio"_s);
    QVERIFY(dominios.toInt() >= 2);
    // Every domain has a customer and a supplier of the right type, and a hosting flag of S or N;
    // both flag values occur.
    QCOMPARE(texto(u"SELECT COUNT(*) FROM dominio d JOIN tercero c ON c.codigo = d.codigocliente "
                   u"AND c.tipo = 'Cliente' JOIN tercero p ON p.codigo = d.codigoproveedor AND "
                   u"p.tipo = 'Proveedor' WHERE d.fisico IN ('S', 'N')"_s),
             dominios);
    QCOMPARE(texto(u"SELECT COUNT(DISTINCT fisico) FROM dominio"_s), u"2"_s);
    TablaResultado listaDominios;
    VERIFICAR_BD(bd_.conexion().consultar(md().tcDominio.sql(), {}, listaDominios), bd_.conexion());
    // The domain list's query must show every domain.
    QCOMPARE(QString::number(listaDominios.filas()), dominios);
    TablaResultado proyectos;
    VERIFICAR_BD(bd_.conexion().consultar(md().tcProyecto.sql(), {}, proyectos), bd_.conexion());
    // The project list's query shows the two projects; each has both done and pending tasks.
    QCOMPARE(proyectos.filas(), qsizetype(2));
    QCOMPARE(texto(u"SELECT COUNT(*) FROM proyecto p WHERE EXISTS (SELECT 1 FROM proyectodetalle "
                   u"d WHERE d.codigoproyecto = p.codigo AND d.realizada = 'S') AND EXISTS "
                   u"(SELECT 1 FROM proyectodetalle d WHERE d.codigoproyecto = p.codigo AND "
                   u"d.realizada = 'N')"_s),
             u"2"_s);
    // Done tasks (with the day they were solved) in the box "Tareas realizadas", letter "N".
    QCOMPARE(texto(u"SELECT COUNT(*) FROM proyectodetalle WHERE realizada NOT IN ('S', 'N') OR "
                   u"(realizada = 'N') <> (fecharesolucion IS NOT NULL) OR fechaalta IS NULL"_s),
             u"0"_s);
    // At least one task text holds a line break.
    QVERIFY(texto(u"SELECT COUNT(*) FROM proyectodetalle WHERE tarea LIKE CONCAT('%', CHAR(10), "
                  u"'%')"_s)
                    .toInt()
            >= 1);
}

void TstAdmin::datosDemoCoherentes()
{
    // Runs the load once; every check below reads what it stored.
    const Salida s = ejecutar({u"datos-demo"_s});
    QVERIFY2(s.codigo == 0, qPrintable(s.errores));

    TablaResultado articulos;
    VERIFICAR_BD(bd_.conexion().consultar(
                         u"SELECT m.codigobarras, m.preciocompra, m.porcentajebeneficio, "
                         u"m.precioventa, m.stock, t.tipo, f.nombre AS familia, "
                         u"ma.nombre AS marca, mo.nombre AS modelo "
                         u"FROM material m "
                         u"LEFT JOIN tercero t ON t.codigo = m.codigotercero "
                         u"LEFT JOIN familia f ON f.codigo = m.codigofamilia "
                         u"LEFT JOIN marca ma ON ma.codigo = m.codigomarca "
                         u"LEFT JOIN modelo mo ON mo.codigo = m.codigomodelo"_s,
                         articulos),
                 bd_.conexion());
    // At least ten articles, each with a valid barcode of a supplier and with family, brand and
    // model.
    QVERIFY(articulos.filas() >= 10);
    QSet<QString> codigos;
    QSet<qsizetype> longitudes;
    for (qsizetype i = 0; i < articulos.filas(); ++i) {
        const QString ean = articulos.texto(i, u"codigobarras");
        QVERIFY2(eanValido(ean), qPrintable(ean));
        longitudes.insert(ean.size());
        codigos.insert(ean);
        QCOMPARE(articulos.texto(i, u"tipo"), u"Proveedor"_s);
        QVERIFY(!articulos.texto(i, u"familia").isEmpty());
        QVERIFY(!articulos.texto(i, u"marca").isEmpty());
        QVERIFY(!articulos.texto(i, u"modelo").isEmpty());
        // The margin is on the sale price, as the article window works it out.
        const std::optional<double> venta = precioVentaDesdeCoste(
                articulos.real(i, u"preciocompra"), articulos.real(i, u"porcentajebeneficio"));
        QVERIFY2(venta, qPrintable(ean));
        QVERIFY2(articulos.real(i, u"precioventa") == *venta, qPrintable(ean));
    }
    // Cost 489 with a margin of 25 sells at 652, not at the 611,25 of a mark-up on cost.
    TablaResultado sobremesa;
    VERIFICAR_BD(bd_.conexion().consultar(
                         u"SELECT precioventa FROM material WHERE referencia = 'AO5-16-512'"_s,
                         sobremesa),
                 bd_.conexion());
    QCOMPARE(sobremesa.real(0, u"precioventa"), 652.0);
    // As many distinct barcodes as articles, so none repeats.
    QCOMPARE(codigos.size(), articulos.filas());
    // Both barcode lengths occur among the articles.
    QCOMPARE(longitudes, (QSet<qsizetype> {13, 8}));

    TablaResultado terceros;
    // Code 1 is the default third party, left out of these checks.
    VERIFICAR_BD(
            bd_.conexion().consultar(u"SELECT t.cif, t.tipo, t.poblacion, t.provincia, t.telefono, "
                                     u"f.dias FROM tercero t LEFT JOIN formapago f "
                                     u"ON f.codigo = t.codigoformapago WHERE t.codigo <> 1"_s,
                                     terceros),
            bd_.conexion());
    QSet<QString> tipos;
    for (qsizetype i = 0; i < terceros.filas(); ++i) {
        QVERIFY2(identificacionValida(terceros.texto(i, u"cif")),
                 qPrintable(terceros.texto(i, u"cif")));
        QVERIFY(!terceros.texto(i, u"poblacion").isEmpty());
        QVERIFY(!terceros.texto(i, u"provincia").isEmpty());
        QVERIFY(!terceros.texto(i, u"telefono").isEmpty());
        // A null here means the payment method join found nothing, so every third party has an
        // existing payment method.
        QVERIFY(!terceros.columna(terceros.indice(u"dias")).esNulo(i));
        tipos.insert(terceros.texto(i, u"tipo"));
    }
    // The demonstration third parties are customers and suppliers only.
    QCOMPARE(tipos, (QSet<QString> {u"Cliente"_s, u"Proveedor"_s}));

    QCOMPARE(texto(u"SELECT mostrarennumero FROM serie WHERE nombre = 'A' AND tabla = 'factura'"_s),
             u"S"_s);
    // Every technician but code 1 points at a department that exists.
    QCOMPARE(texto(u"SELECT COUNT(*) FROM tecnico t JOIN departamento d "
                   u"ON d.codigo = t.codigodepartamento"_s),
             texto(u"SELECT COUNT(*) FROM tecnico WHERE codigo <> 1"_s));
}

void TstAdmin::datosDemoFallidaNoDejaNada()
{
    // The technicians come after the payment methods, third parties and articles.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"DROP TABLE tecnico"_s), bd_.conexion());
    // The map gives -1 for the dropped table both before and after, so the equality below covers
    // every other table.
    const QMap<QString, qint64> antes = contarTodas();
    const Salida s = ejecutar({u"datos-demo"_s});
    QCOMPARE(s.codigo, 1);
    QVERIFY2(s.errores.contains(u"tecnico"_s), qPrintable(s.errores));
    // The message says nothing was added, and the equal counts confirm it: the rows stored before
    // the failure are gone.
    QVERIFY2(s.errores.contains(u"no se ha añadido nada"_s), qPrintable(s.errores));
    QCOMPARE(contarTodas(), antes);
}

void TstAdmin::comprobar_data()
{
    QTest::addColumn<QStringList>("borrar");

    // Each row names the tables dropped before the check; the empty row drops none.
    QTest::newRow("completa") << QStringList {};
    QTest::newRow("falta una") << QStringList {u"nota"_s};
    QTest::newRow("faltan la primera y la última")
            << QStringList {u"usuario"_s, u"proyectodetalle"_s};
}

void TstAdmin::comprobar()
{
    QFETCH(QStringList, borrar);
    for (const QString &tabla : borrar)
        VERIFICAR_BD(bd_.conexion().ejecutar(u"DROP TABLE "_s + tabla), bd_.conexion());

    const Salida s = ejecutar({u"comprobar"_s});
    // The server version and the database name are reported whether the check passes or not.
    QVERIFY2(s.texto.contains(bd_.conexion().versionServidor()), qPrintable(s.texto));
    QVERIFY(s.texto.contains(bd_.nombre()));
    if (borrar.isEmpty()) {
        QVERIFY2(s.codigo == 0, qPrintable(s.errores));
        // Reports the full count of schema tables.
        QVERIFY(s.texto.contains(u"están las "_s + QString::number(esquema::tablas().size())));
        // Only the demonstration data is missing: no user can log in yet.
        QVERIFY2(s.errores.contains(u"no hay ningún usuario"_s), qPrintable(s.errores));
        return;
    }
    QCOMPARE(s.codigo, 1);
    // The count of missing tables and each missing name are reported.
    QVERIFY2(s.errores.contains(u"Faltan "_s + QString::number(borrar.size()) + u" de las "_s),
             qPrintable(s.errores));
    for (const QString &tabla : borrar)
        QVERIFY2(s.errores.contains(tabla), qPrintable(tabla));
    // A table still present is not listed as missing.
    QVERIFY(!s.errores.contains(u"tercero"_s));
}

void TstAdmin::comprobarConElFicheroDeConfiguracion()
{
    // An account with a password that only survives the settings file if its scrambling keeps
    // every Windows-1252 character.
    usuarioBd_ = u"qa"_s + QString::number(QCoreApplication::applicationPid());
    const QString clave = u"Cl€ve ñ'1"_s;
    // The account is made for both host names a local connection can come from.
    for (const char *maquina : {"localhost", "127.0.0.1"}) {
        const QString cuenta
                = u"'"_s + usuarioBd_ + u"'@'"_s + QString::fromLatin1(maquina) + u"'"_s;
        // In the SQL literal the doubled quote stands for one, so the server's password equals
        // `clave`.
        VERIFICAR_BD(bd_.conexion().ejecutar(u"CREATE USER "_s + cuenta
                                             + u" IDENTIFIED BY 'Cl€ve ñ''1'"_s),
                     bd_.conexion());
        VERIFICAR_BD(
                bd_.conexion().ejecutar(u"GRANT ALL ON `"_s + bd_.nombre() + u"`.* TO "_s + cuenta),
                bd_.conexion());
    }

    QString texto;
    QString errores;
    QTextStream salida(&texto);
    QTextStream error(&errores);
    OrdenesAdmin ordenes(salida, error);
    EntradaFija entrada({clave});
    ordenes.establecerEntrada(&entrada);
    const QString ini = carpeta_.filePath(u"otro.INI"_s);
    // Writes the connection into another settings file; "--contrasena -" reads the password from
    // the fixed answers.
    QCOMPARE(ordenes.ejecutar({u"quenvalia-admin"_s, u"configurar"_s, u"--ini"_s, ini,
                               u"--servidor"_s, servidor_.servidor, u"--puerto"_s,
                               QString::number(servidor_.puerto), u"--bd"_s, bd_.nombre(),
                               u"--usuario"_s, usuarioBd_, u"--contrasena"_s, u"-"_s}),
             0);
    // Only --ini is given, so the connection comes from the file alone, password included.
    const int codigo = ordenes.ejecutar({u"quenvalia-admin"_s, u"comprobar"_s, u"--ini"_s, ini});
    error.flush();
    salida.flush();
    QVERIFY2(codigo == 0, qPrintable(errores));
    QVERIFY2(texto.contains(u"usuario «"_s + usuarioBd_ + u'»'), qPrintable(texto));

    // The same file with a wrong password in it is refused by the server.
    qputenv("QUENVALIA_INI", ini.toLocal8Bit());
    QVERIFY(escribirContrasenaBD(u"Cl€ve ñ'2"_s));
    errores.clear();
    QCOMPARE(ordenes.ejecutar({u"quenvalia-admin"_s, u"comprobar"_s, u"--ini"_s, ini}), 1);
    error.flush();
    QVERIFY2(errores.contains(u"No se ha podido conectar"_s), qPrintable(errores));
    // The server's refusal is reported with its error number.
    QVERIFY2(errores.contains(u"1045"_s), qPrintable(errores));
}

void TstAdmin::cuentaDeSoloLectura()
{
    // The name is recorded first so cleanup() drops the account even if a check fails.
    usuarioBd_ = u"ro"_s + QString::number(QCoreApplication::applicationPid());
    const QStringList crear {u"crear-cuenta-lectura"_s, u"--usuario-lectura"_s, usuarioBd_,
                             u"--desde"_s, u"localhost,127.0.0.1"_s};
    Salida s = ejecutar(crear);
    QVERIFY2(s.codigo == 0, qPrintable(s.errores));
    // The account and its generated password are read back from the settings file.
    const CuentaLectura cuenta = leerCuentaLectura();
    QCOMPARE(cuenta.usuario, usuarioBd_);
    // The generated password is at least 32 characters long.
    QVERIFY(cuenta.contrasena.size() >= 32);
    // Kept scrambled, as the main password.
    QVERIFY(leerIniCadena(u"Base de datos", u"Tipo BD MySQL - Contraseña lectura")
                    .startsWith(u"hex:"_s));

    // Connects as the read-only account to the test database with a given password.
    auto conectarComoLectura = [&](const QString &contrasena, Conexion &c) {
        ParametrosConexion p = servidor_;
        p.usuario = usuarioBd_;
        p.contrasena = contrasena;
        p.baseDatos = bd_.nombre();
        return c.conectar(p);
    };
    {
        Conexion c;
        VERIFICAR_BD(conectarComoLectura(cuenta.contrasena, c), c);
        TablaResultado r;
        VERIFICAR_BD(c.consultar(u"SELECT COUNT(*) FROM marca"_s, r), c);
        QVERIFY(!c.ejecutar(u"INSERT INTO marca (nombre) VALUES ('x')"_s));
        // The write is refused by the server, and the error comes back with a Spanish explanation
        // ahead of the server's own text.
        QCOMPARE(c.ultimoError().numero, 1142u);
        QVERIFY(c.ultimoError().texto.startsWith(u"No tiene permisos para modificar datos.\n\n"_s));
    }

    // With the account configured, the check reports that it can only read.
    s = ejecutar({u"comprobar"_s});
    QVERIFY2(s.codigo == 0, qPrintable(s.errores));
    QVERIFY2(s.texto.contains(u"Cuenta de solo lectura: «"_s + usuarioBd_
                              + u"», solo puede consultar."_s),
             qPrintable(s.texto));

    // Run again, the account gets a new password and loses whatever was added to it.
    for (const char *maquina : {"localhost", "127.0.0.1"})
        VERIFICAR_BD(bd_.conexion().ejecutar(u"GRANT INSERT, DELETE ON `"_s + bd_.nombre()
                                             + u"`.* TO '"_s + usuarioBd_ + u"'@'"_s
                                             + QString::fromLatin1(maquina) + u"'"_s),
                     bd_.conexion());
    s = ejecutar({u"comprobar"_s});
    QCOMPARE(s.codigo, 1);
    // The failing check names the extra privileges it found.
    QVERIFY2(s.errores.contains(u"puede hacer más que consultar: "_s), qPrintable(s.errores));
    QVERIFY2(s.errores.contains(u"INSERT"_s) && s.errores.contains(u"DELETE"_s),
             qPrintable(s.errores));
    // Creating the account again resets it: the new password differs and the old one no longer
    // connects.
    s = ejecutar(crear);
    QVERIFY2(s.codigo == 0, qPrintable(s.errores));
    const CuentaLectura nueva = leerCuentaLectura();
    QVERIFY(nueva.contrasena != cuenta.contrasena);
    {
        Conexion vieja;
        QVERIFY(!conectarComoLectura(cuenta.contrasena, vieja));
    }
    s = ejecutar({u"comprobar"_s});
    // The extra privileges were removed along with the old password, so the check passes again.
    QVERIFY2(s.codigo == 0, qPrintable(s.errores));

    // A name that could leave its quotes is refused before anything is done.
    s = ejecutar({u"crear-cuenta-lectura"_s, u"--usuario-lectura"_s, u"x'@'%"_s});
    QCOMPARE(s.codigo, 1);
    QVERIFY2(s.errores.contains(u"solo puede tener letras sin acento"_s), qPrintable(s.errores));
    // A host list with a quote in it is refused as not valid.
    s = ejecutar({u"crear-cuenta-lectura"_s, u"--usuario-lectura"_s, usuarioBd_, u"--desde"_s,
                  u"localhost' OR '1"_s});
    QCOMPARE(s.codigo, 1);
    QVERIFY2(s.errores.contains(u"no es válida"_s), qPrintable(s.errores));
}

void TstAdmin::verifactuComprobarYExportar()
{
    Conexion &bd = bd_.conexion();
    // This configuration is used only by registrarFactura() below; the commands read their own
    // settings.
    ConfiguracionVerifactu cfg;
    cfg.activo = true;
    cfg.nif = u"89890001K"_s;
    cfg.nombre = u"Trevanox Servicios, S.L."_s;
    cfg.productorNombre = cfg.nombre;
    cfg.productorNif = cfg.nif;
    // Three invoices, each stored and then given a registration record, which builds a chain of
    // three records.
    for (int i = 1; i <= 3; ++i) {
        ResultadoEjecucion r;
        VERIFICAR_BD(bd.ejecutar(u"INSERT INTO factura (numero, serie, codigocliente, fecha, "
                                 "baseimponible, porcentajeiva, importeiva, importetotal) VALUES "
                                 "(:pNumero, 'A', 1, NOW(), 100, 21, 21, 121)"_s,
                                 {{u"pNumero"_s, u"000%1A/2026"_s.arg(i)}}, &r),
                     bd);
        const auto alta = registrarFactura(bd, cfg, static_cast<qint64>(r.nuevoCodigo),
                                           TipoRegistroFacturacion::Alta);
        QVERIFY2(alta, qPrintable(alta.error.texto));
    }
    // The check follows the chain of records and counts them.
    Salida s = ejecutar({u"verifactu"_s, u"comprobar"_s});
    QCOMPARE(s.codigo, 0);
    QVERIFY2(s.texto.contains(u"Cadena de registros correcta: 3 registros."_s),
             qPrintable(s.texto));

    const QString fichero = carpeta_.filePath(u"registros.xml"_s);
    // All three records go into one file.
    s = ejecutar({u"verifactu"_s, u"exportar"_s, fichero});
    QCOMPARE(s.codigo, 0);
    QVERIFY(s.texto.contains(u"Registros exportados: 3 en 1 fichero(s)."_s));
    const QString xmllint = QStandardPaths::findExecutable(u"xmllint"_s);
    if (!xmllint.isEmpty()) {
        QProcess proceso;
        // Validates the file against the published schema; --nonet keeps xmllint from fetching
        // anything over the network.
        proceso.start(xmllint,
                      {u"--nonet"_s, u"--noout"_s, u"--schema"_s,
                       QStringLiteral(QUENVALIA_ESQUEMAS_AEAT) + u"/SuministroLR.xsd"_s, fichero});
        QVERIFY(proceso.waitForFinished(60000));
        QVERIFY2(proceso.exitCode() == 0, proceso.readAllStandardError().constData());
    } else if (qEnvironmentVariable("CI") == u"true"_s) {
        QFAIL("Falta la herramienta xmllint");
    }

    // A record rewritten behind the program's back is found.
    VERIFICAR_BD(bd.ejecutar(u"DROP TRIGGER registrofacturacion_sin_cambios"_s), bd);
    // The third record's link to the previous one no longer matches, so the check must fail.
    VERIFICAR_BD(bd.ejecutar(u"UPDATE registrofacturacion SET huellaanterior = 'X' WHERE "
                             "numserie = '0003A/2026'"_s),
                 bd);
    s = ejecutar({u"verifactu"_s, u"comprobar"_s});
    QCOMPARE(s.codigo, 1);
    QVERIFY2(s.errores.contains(u"no sigue al registro anterior de su emisor"_s),
             qPrintable(s.errores));
}

void TstAdmin::configurarVerifactu()
{
    // One configurar run sets activation, issuer tax code, mode and certificate password in the
    // settings file.
    const Salida s = ejecutar({u"configurar"_s, u"--verifactu"_s, u"si"_s, u"--nif-emisor"_s,
                               u"89890001K"_s, u"--modalidad"_s, u"No VERI*FACTU"_s,
                               u"--contrasena-certificado"_s, u"secreta"_s});
    QCOMPARE(s.codigo, 0);
    // The tax code comes from the file, overriding the default given; the name comes from the
    // argument, since none was set.
    const ConfiguracionVerifactu v = leerConfiguracionVerifactu(u"B00000000"_s, u"Empresa"_s);
    QVERIFY(v.activo);
    QCOMPARE(v.nif, u"89890001K"_s);
    QCOMPARE(v.nombre, u"Empresa"_s);
    QVERIFY(!v.modalidadVerifactu);
    QCOMPARE(v.contrasenaCertificado, u"secreta"_s);
    // Scrambled in the file.
    QVERIFY(!leerIniCadena(seccionVerifactu, u"Contraseña certificado").contains(u"secreta"_s));
    // A value other than yes or no for --verifactu is refused.
    QCOMPARE(ejecutar({u"configurar"_s, u"--verifactu"_s, u"quizá"_s}).codigo, 1);
    // Turning it off again keeps later functions, which share the same settings file, from running
    // with it on.
    QCOMPARE(ejecutar({u"configurar"_s, u"--verifactu"_s, u"no"_s}).codigo, 0);
    QVERIFY(!leerConfiguracionVerifactu({}, {}).activo);
}

// Records kept instead of sent: checks and exports leave their events, chained; nothing is
// sent.
void TstAdmin::verifactuEventos()
{
    // The mode that keeps records instead of sending them.
    QCOMPARE(ejecutar({u"configurar"_s, u"--verifactu"_s, u"si"_s, u"--nif-emisor"_s,
                       u"89890001K"_s, u"--modalidad"_s, u"No VERI*FACTU"_s})
                     .codigo,
             0);
    Conexion &bd = bd_.conexion();
    // On a failed query the list holds only the error text, so the comparison fails and shows why.
    const auto eventos = [&bd] {
        TablaResultado t;
        if (!bd.consultar(u"SELECT tipoevento FROM eventofacturacion ORDER BY codigo"_s, {}, t))
            return QStringList {bd.ultimoError().texto};
        QStringList tipos;
        for (qsizetype i = 0; i < t.filas(); ++i)
            tipos << t.valor(i, u"tipoevento").toString();
        return tipos;
    };

    Salida s = ejecutar({u"verifactu"_s, u"comprobar"_s});
    QCOMPARE(s.codigo, 0);
    // Each check leaves two events.
    QCOMPARE(eventos(), (QStringList {u"03"_s, u"05"_s}));
    // The export with nothing to export still succeeds and leaves an event.
    s = ejecutar({u"verifactu"_s, u"exportar"_s, carpeta_.filePath(u"vacio.xml"_s)});
    QCOMPARE(s.codigo, 0);
    s = ejecutar({u"verifactu"_s, u"comprobar"_s});
    QCOMPARE(s.codigo, 0);
    // The second check finds three events in the chain, those there before it ran.
    QVERIFY2(s.texto.contains(u"Cadena de eventos correcta: 3 eventos."_s), qPrintable(s.texto));
    QCOMPARE(eventos(), (QStringList {u"03"_s, u"05"_s, u"08"_s, u"03"_s, u"05"_s}));

    // Sending is refused in this mode.
    s = ejecutar({u"verifactu"_s, u"enviar"_s});
    QCOMPARE(s.codigo, 1);
    QVERIFY2(s.errores.contains(u"Los registros se envían solo con VERI*FACTU activo y en la "
                                "modalidad «VERI*FACTU»."_s),
             qPrintable(s.errores));

    // An event rewritten behind the program's back is found, and the finding kept.
    VERIFICAR_BD(bd.ejecutar(u"DROP TRIGGER eventofacturacion_sin_cambios"_s), bd);
    VERIFICAR_BD(bd.ejecutar(u"UPDATE eventofacturacion SET tipoevento = '90' WHERE "
                             "tipoevento = '08'"_s),
                 bd);
    s = ejecutar({u"verifactu"_s, u"comprobar"_s});
    QCOMPARE(s.codigo, 1);
    QVERIFY2(s.errores.contains(u"El evento de facturación 3 "_s), qPrintable(s.errores));
    // The failing check still leaves its events, one more than a passing check.
    QCOMPARE(eventos().mid(5), (QStringList {u"03"_s, u"05"_s, u"06"_s}));
    // Turned off again so later functions do not run with it on.
    QVERIFY(ejecutar({u"configurar"_s, u"--verifactu"_s, u"no"_s}).codigo == 0);
}

void TstAdmin::importarTerceros()
{
    // A CSV in Windows-1252 with a quoted ";": the good rows stored, the bad one told with its
    // line and reason on the error output, exit 1.
    const QString ruta = carpeta_.filePath(u"terceros.csv"_s);
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is written in Windows-1252. The header holds a column the import does not know; the
    // second line has a quoted field with a semicolon; the fourth has a type outside the three
    // allowed; the fifth has an empty town.
    f.write(aWindows1252(u"Nombre;Tipo;Población;Saldo\n"
                         u"Peña Hnos.;Proveedor;\"Écija; centro\";1\n"
                         u"Ana;Cliente;Madrid;\n"
                         u"Luis;Socio;Jaén;\n"
                         u"Café Ébano;Otro;;\n"_s));
    f.close();
    const qint64 antes = contar(u"tercero"_s);
    Salida s = ejecutar({u"importar"_s, u"terceros"_s, ruta});
    // Any refused row makes the exit status 1, although the other rows are stored.
    QCOMPARE(s.codigo, 1);
    QVERIFY2(s.errores.contains(u"Línea 4: El tipo «Socio» no es Cliente, Proveedor ni Otro."_s),
             qPrintable(s.errores));
    QVERIFY2(s.errores.contains(u"«Saldo»"_s), qPrintable(s.errores));
    QVERIFY2(s.texto.contains(u"Filas importadas: 3; rechazadas: 1."_s), qPrintable(s.texto));
    QCOMPARE(contar(u"tercero"_s), antes + 3);
    // The quoted field is read whole, semicolon included.
    QCOMPARE(texto(u"SELECT poblacion FROM tercero WHERE nombre = 'Peña Hnos.'"_s),
             u"Écija; centro"_s);

    // Again: every row now repeats a stored one or is refused; nothing more is stored.
    s = ejecutar({u"importar"_s, u"terceros"_s, ruta});
    QCOMPARE(s.codigo, 1);
    QCOMPARE(contar(u"tercero"_s), antes + 3);
    // A file that cannot be read changes nothing.
    s = ejecutar({u"importar"_s, u"articulos"_s, carpeta_.filePath(u"no-existe.xlsx"_s)});
    QCOMPARE(s.codigo, 1);
    QVERIFY2(s.errores.contains(u"No se importa nada."_s), qPrintable(s.errores));
}

// Creates a QCoreApplication and no GUI; the commands and applicationPid() need that application
// object.
QTEST_GUILESS_MAIN(TstAdmin)
#include "tst_admin.moc"

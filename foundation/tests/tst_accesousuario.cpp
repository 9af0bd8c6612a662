/*
 * Tests the login procedures against a test database: who autenticarUsuario accepts and with which
 * rights, how renovarResumen replaces a stored digest, the rows anotarSesion writes to `sesion`,
 * and how decidirVersion and comprobarVersion decide from the version the database asks for.
 * Before each test, init empties `usuario` and `sesion` and inserts three users whose digests are
 * stored in different forms, so every test starts from the same rows. Failures are produced by
 * sinTabla, which renames a table away, and the tests then expect the server's error 1146. Without
 * a database connection, each test is skipped.
 */
#include "Autenticacion.h"
#include "BaseDatosPrueba.h"
#include "ClaveUsuario.h"
#include "ComprobacionVersion.h"
#include "RegistroSesion.h"
#include "UnidadProcedimientos.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Resultado = Autenticacion::Resultado;

// What the login decides, without its window: who gets in with which rights, the rows of
// `sesion`, and what the program does with the version the database asks for.
class TstAccesoUsuario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void autenticar_data();
    void autenticar();
    void autenticarSinTabla();
    void renovarResumen_data();
    void renovarResumen();
    void anotarSesion_data();
    void anotarSesion();
    void anotarSesionFalla();
    void decidirVersion_data();
    void decidirVersion();
    void comprobarVersion();

private:
    // Renames `tabla` away for the length of `paso`.
    template<typename Paso>
    void sinTabla(const QString &tabla, Paso paso);

    BaseDatosPrueba bd_;
};

void TstAccesoUsuario::initTestCase()
{
    QUENVALIA_CREAR_BD(bd_, BaseDatosPrueba::Contenido::TablasYDatosIniciales);
}

void TstAccesoUsuario::init()
{
    // Without a connection every statement below would fail, so the test is skipped instead of
    // reported as failed.
    if (!bd_.conexion().conectada())
        QSKIP("sin base de datos");
    Conexion &c = bd_.conexion();
    // Emptying both tables lets anotarSesion expect exactly one row, and keeps users from earlier
    // tests from matching a nick.
    VERIFICAR_BD(c.ejecutar(u"TRUNCATE TABLE usuario"), c);
    VERIFICAR_BD(c.ejecutar(u"TRUNCATE TABLE sesion"), c);
    // The digests as the user window stores them (lower case), one in upper case, one of a
    // password outside ASCII (its Windows-1252 bytes: the server's latin1).
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO usuario (codigo, nick, contrasena, nombre, "
                            u"administrador, modificacion) VALUES "
                            u"(4, 'Ana', LOWER(MD5('secreta')), 'Ana Belén Ruiz', 'S', 'N'), "
                            u"(9, 'Luis', UPPER(MD5('clave')), 'Luis Gómez', 'N', 'S'), "
                            u"(12, 'Iñigo', MD5(CONVERT(_utf8mb4'año€' USING latin1)), "
                            u"'Iñigo Peña', NULL, 'S')"),
                 c);
}

template<typename Paso>
void TstAccesoUsuario::sinTabla(const QString &tabla, Paso paso)
{
    Conexion &c = bd_.conexion();
    // While the table is renamed to `aparte`, the statements in paso fail. A QCOMPARE failing
    // inside the lambda only returns from the lambda, so the rename back still runs and the next
    // test finds the table again.
    VERIFICAR_BD(c.ejecutar(u"RENAME TABLE "_s + tabla + u" TO aparte"_s), c);
    paso();
    VERIFICAR_BD(c.ejecutar(u"RENAME TABLE aparte TO "_s + tabla), c);
}

void TstAccesoUsuario::autenticar_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("contrasena");
    QTest::addColumn<Resultado>("resultado");
    QTest::addColumn<qint64>("codigo");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("administrador");
    QTest::addColumn<bool>("modificacion");

    // The stored 'S' in `administrador` gives true and the stored 'N' in `modificacion` gives
    // false.
    QTest::newRow("administrador") << u"Ana"_s << u"secreta"_s << Resultado::Aceptado << 4LL
                                   << u"Ana Belén Ruiz"_s << true << false;
    QTest::newRow("nick en otras mayúsculas") << u"aNA"_s << u"secreta"_s << Resultado::Aceptado
                                              << 4LL << u"Ana Belén Ruiz"_s << true << false;
    QTest::newRow("resumen guardado en mayúsculas")
            << u"luis"_s << u"clave"_s << Resultado::Aceptado << 9LL << u"Luis Gómez"_s << false
            << true;
    // The nick in capitals still finds 'Iñigo', so matching ignores case beyond ASCII as well.
    // User 12's NULL in `administrador` counts as false.
    QTest::newRow("contraseña fuera de ASCII") << u"IÑIGO"_s << u"año€"_s << Resultado::Aceptado
                                               << 12LL << u"Iñigo Peña"_s << false << true;
    // The password is not folded: the digest of "SECRETA" differs from that of "secreta", so Ana
    // is refused.
    QTest::newRow("contraseña en otras mayúsculas")
            << u"Ana"_s << u"SECRETA"_s << Resultado::ContrasenaIncorrecta << 0LL << QString()
            << false << false;
    // An existing nick with an empty password is refused as a wrong password, not as an unknown
    // user.
    QTest::newRow("contraseña vacía") << u"Luis"_s << QString() << Resultado::ContrasenaIncorrecta
                                      << 0LL << QString() << false << false;
    QTest::newRow("contraseña de otro")
            << u"Luis"_s << u"secreta"_s << Resultado::ContrasenaIncorrecta << 0LL << QString()
            << false << false;
    QTest::newRow("usuario que no existe")
            << u"Pepe"_s << u"secreta"_s << Resultado::UsuarioDesconocido << 0LL << QString()
            << false << false;
    QTest::newRow("nick vacío") << QString() << QString() << Resultado::UsuarioDesconocido << 0LL
                                << QString() << false << false;
}

void TstAccesoUsuario::autenticar()
{
    QFETCH(QString, nick);
    QFETCH(QString, contrasena);
    QFETCH(Resultado, resultado);
    QFETCH(qint64, codigo);
    QFETCH(QString, nombre);
    QFETCH(bool, administrador);
    QFETCH(bool, modificacion);

    // A refusal is still ok(): it is reported in `resultado` and never as a database error.
    const ResultadoBD<Autenticacion> r = autenticarUsuario(bd_.conexion(), nick, contrasena);
    QVERIFY2(r.ok(), qPrintable(r.error.texto));
    QCOMPARE(r.valor.resultado, resultado);
    QCOMPARE(r.valor.codigoUsuario, codigo);
    QCOMPARE(r.valor.nombreUsuario, nombre);
    QCOMPARE(r.valor.esAdministrador, administrador);
    QCOMPARE(r.valor.puedeModificar, modificacion);
    // Accepted, it carries the digest as stored; refused, nothing of the user.
    if (resultado == Resultado::Aceptado) {
        TablaResultado guardada;
        VERIFICAR_BD(bd_.conexion().consultar(u"SELECT contrasena FROM usuario WHERE codigo = :c",
                                              {{u"c"_s, codigo}}, guardada),
                     bd_.conexion());
        // The digest is compared as stored, so Luis gets his upper-case digest back unchanged.
        QCOMPARE(r.valor.contrasenaUsuario, guardada.texto(0, u"contrasena"));
    } else {
        QVERIFY(r.valor.contrasenaUsuario.isEmpty());
    }
}

void TstAccesoUsuario::renovarResumen_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("contrasena");
    QTest::addColumn<bool>("cambiadaAntes"); // another workstation changed it after the check
    QTest::newRow("MD5 en minúsculas") << u"Ana"_s << u"secreta"_s << false;
    QTest::newRow("MD5 en mayúsculas") << u"Luis"_s << u"clave"_s << false;
    QTest::newRow("fuera de ASCII") << u"Iñigo"_s << u"año€"_s << false;
    QTest::newRow("cambiada entretanto") << u"Ana"_s << u"secreta"_s << true;
}

void TstAccesoUsuario::renovarResumen()
{
    QFETCH(QString, nick);
    QFETCH(QString, contrasena);
    QFETCH(bool, cambiadaAntes);
    Conexion &c = bd_.conexion();
    const ResultadoBD<Autenticacion> antes = autenticarUsuario(c, nick, contrasena);
    QVERIFY(antes.ok());
    QCOMPARE(antes.valor.resultado, Resultado::Aceptado);
    const QString md5 = antes.valor.contrasenaUsuario;
    // Each of the three stored digests counts as old, so each one can be renewed.
    QVERIFY(resumenAntiguo(md5));
    // A lower-case digest, the form the user window stores, stands for a password set on another
    // workstation.
    const QString otra = calcularMD5(u"otra"_s).toLower();
    if (cambiadaAntes)
        VERIFICAR_BD(c.ejecutar(u"UPDATE usuario SET contrasena = :p WHERE codigo = :c"_s,
                                {{u"p"_s, otra}, {u"c"_s, antes.valor.codigoUsuario}}),
                     c);

    // md5 is the digest read at login. The expected results show that the row is rewritten only
    // while it still holds that digest; otherwise the value returned is md5 itself.
    const ResultadoBD<QString> r = ::renovarResumen(c, antes.valor.codigoUsuario, contrasena, md5);
    QVERIFY2(r.ok(), qPrintable(r.error.texto));
    TablaResultado fila;
    VERIFICAR_BD(c.consultar(u"SELECT contrasena FROM usuario WHERE codigo = :c"_s,
                             {{u"c"_s, antes.valor.codigoUsuario}}, fila),
                 c);
    const QString guardada = fila.texto(0, u"contrasena");
    if (cambiadaAntes) {
        // The other workstation's change is kept.
        QCOMPARE(guardada, otra);
        QCOMPARE(r.valor, md5);
        return;
    }
    // After a renewal the value is the new stored digest, and it no longer counts as old.
    QCOMPARE(r.valor, guardada);
    QVERIFY(!resumenAntiguo(guardada));
    // The same password still opens, another does not; a second renewal changes nothing.
    QCOMPARE(autenticarUsuario(c, nick, contrasena).valor.resultado, Resultado::Aceptado);
    QCOMPARE(autenticarUsuario(c, nick, contrasena + u"x"_s).valor.resultado,
             Resultado::ContrasenaIncorrecta);
    // Renewing with the new digest leaves the row as it is and returns that same digest.
    QCOMPARE(::renovarResumen(c, antes.valor.codigoUsuario, contrasena, guardada).valor, guardada);
}

void TstAccesoUsuario::autenticarSinTabla()
{
    sinTabla(u"usuario"_s, [&] {
        const ResultadoBD<Autenticacion> r
                = autenticarUsuario(bd_.conexion(), u"Ana"_s, u"secreta"_s);
        // When the table is missing, the server's error is carried and the decision stays
        // UsuarioDesconocido, so nobody gets in.
        QCOMPARE(r.error.numero, 1146u);
        QCOMPARE(r.valor.resultado, Resultado::UsuarioDesconocido);
    });
}

void TstAccesoUsuario::anotarSesion_data()
{
    QTest::addColumn<EstadoSesion>("estado");
    QTest::addColumn<QString>("texto");

    QTest::newRow("inicio") << EstadoSesion::Inicio << u"Inicio"_s;
    QTest::newRow("cierre") << EstadoSesion::Cierre << u"Cierre"_s;
}

// One row per call, with the moment to the second (never rounded up to the next one).
void TstAccesoUsuario::anotarSesion()
{
    QFETCH(EstadoSesion, estado);
    QFETCH(QString, texto);
    Conexion &c = bd_.conexion();
    // One millisecond before midnight on the last day of the year: rounding would give 2027-01-01
    // 00:00:00, so the row must show 2026-12-31 and 23:59:59.
    const QDateTime momento(QDate(2026, 12, 31), QTime(23, 59, 59, 999));
    const ErrorBD error = ::anotarSesion(c, 9, estado, momento);
    QVERIFY2(!error.hay(), qPrintable(error.texto));
    TablaResultado r;
    VERIFICAR_BD(c.consultar(u"SELECT codigousuario, fecha, hora, estado FROM sesion", r), c);
    // init emptied `sesion`, so exactly one row proves that one call writes one row.
    QCOMPARE(r.filas(), 1);
    QCOMPARE(r.entero(0, u"codigousuario"), 9);
    QCOMPARE(r.valor(0, u"fecha").toDate(), QDate(2026, 12, 31));
    QCOMPARE(r.valor(0, u"hora").toTime(), QTime(23, 59, 59));
    QCOMPARE(r.texto(0, u"estado"), texto);
}

void TstAccesoUsuario::anotarSesionFalla()
{
    sinTabla(u"sesion"_s, [&] {
        // Here no moment is passed, so the call uses its own.
        const ErrorBD error = ::anotarSesion(bd_.conexion(), 4, EstadoSesion::Cierre);
        QCOMPARE(error.numero, 1146u);
        // The error carries the statement that failed as well as the server's number.
        QVERIFY(error.sentencia.contains(u"INSERT INTO sesion"_s));
    });
}

void TstAccesoUsuario::decidirVersion_data()
{
    QTest::addColumn<QString>("versionBD");
    QTest::addColumn<QString>("arrancar");
    QTest::addColumn<DecisionVersion>("decision");

    using D = DecisionVersion;
    const QString otra = u"2.7.0.12 (01-02-2012)"_s;
    // A database version equal to the program's lets it start whatever `arrancar` says.
    QTest::newRow("la misma, aunque diga N") << u"2.6.9.499"_s << u"N"_s << D::Arrancar;
    // An empty version in the database also lets the program start.
    QTest::newRow("ninguna") << QString() << u"N"_s << D::Arrancar;
    QTest::newRow("otra, N") << otra << u"N"_s << D::NoArrancar;
    QTest::newRow("otra, S") << otra << u"S"_s << D::ArrancarRecomendandoActualizar;
    // Only an exact "N" stops a differing version and only "S" recommends updating; an empty value
    // or a lower-case "n" lets the program start.
    QTest::newRow("otra, sin decir") << otra << QString() << D::Arrancar;
    QTest::newRow("otra, n minúscula") << otra << u"n"_s << D::Arrancar;
    // Versions are compared exactly, so one trailing blank makes them differ.
    QTest::newRow("un blanco de más") << u"2.6.9.499 "_s << u"N"_s << D::NoArrancar;
    QTest::newRow("otras mayúsculas")
            << u"2.6.9.499 A"_s << u"S"_s << D::ArrancarRecomendandoActualizar;
}

void TstAccesoUsuario::decidirVersion()
{
    QFETCH(QString, versionBD);
    QFETCH(QString, arrancar);
    QFETCH(DecisionVersion, decision);
    // For the row ending in "A" the program's version ends in "a", so the two differ only in case.
    // The expected decision shows that this counts as a different version.
    const QString programa = versionBD.endsWith(u'A') ? u"2.6.9.499 a"_s : u"2.6.9.499"_s;
    QCOMPARE(::decidirVersion(programa, versionBD, arrancar), decision);
}

void TstAccesoUsuario::comprobarVersion()
{
    Conexion &c = bd_.conexion();
    VERIFICAR_BD(c.ejecutar(u"REPLACE INTO parametro (nombre, valor) VALUES "
                            u"('version', '3.0'), ('arrancar_si_version_distinta', 'S')"),
                 c);
    ResultadoBD<ComprobacionVersion> r = ::comprobarVersion(c, u"2.6.9.499"_s);
    QVERIFY2(r.ok(), qPrintable(r.error.texto));
    QCOMPARE(r.valor.versionBD, u"3.0"_s);
    QCOMPARE(r.valor.decision, DecisionVersion::ArrancarRecomendandoActualizar);

    sinTabla(u"parametro"_s, [&] {
        // r is captured by reference, so the failing result replaces the earlier one and its error
        // number can be checked.
        r = ::comprobarVersion(c, u"2.6.9.499"_s);
        QCOMPARE(r.error.numero, 1146u);
    });
    // REPLACE changed `parametro` and init does not reset it, so it is left with only the version
    // row, holding the program's version with a date.
    VERIFICAR_BD(c.ejecutar(u"DELETE FROM parametro WHERE nombre <> 'version'"), c);
    VERIFICAR_BD(c.ejecutar(u"UPDATE parametro SET valor = '2.6.9.499 (06-01-2011)'"), c);
}

QTEST_GUILESS_MAIN(TstAccesoUsuario)
#include "tst_accesousuario.moc"

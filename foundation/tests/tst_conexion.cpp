/*
 * Exercises Conexion against a live server, on one empty database holding table t: parameter
 * binding, typed result columns, row counts and new codes, script runs, error numbers with their
 * Spanish text, and recovery when the session is killed or a table changes beneath a kept
 * statement. initTestCase creates the database and t once, and init empties t before every test
 * function. Many tests open a second Conexion that plays another workstation. Two helpers kill or
 * block the main connection from it, using a std::thread so the blocking call can run on the main
 * one meanwhile.
 */
#include "BaseDatosPrueba.h"
#include "EjecutorScript.h"
#include "TransaccionBD.h"

#include <QTest>
#include <QThread>

#include <functional>
#include <thread>

using namespace Qt::StringLiterals;

// The database layer against a real server: binding, typed results, errors, reconnection.
class TstConexion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void valoresTipados_data();
    void valoresTipados();
    void parametroRepetidoYLiterales();
    void parametroQueFalta();
    void nuevoCodigoYFilasEncontradas();
    void textosLargosYBinarios();
    void errorDuplicadoConAcentos();
    void inyeccionNoPosible();
    void scriptInformaDeLaSentenciaFallida();
    void conexionPerdidaSeRecupera();
    void cambioPreparadoSeRepite_data();
    void cambioPreparadoSeRepite();
    void consultaRepetidaSigueLaTabla_data();
    void consultaRepetidaSigueLaTabla();
    void transaccionPerdidaNoSigueSinElla_data();
    void transaccionPerdidaNoSigueSinElla();
    void sentenciaNoPreparable();
    void erroresEnCastellano_data();
    void erroresEnCastellano();

private:
    BaseDatosPrueba bd_;
};

void TstConexion::initTestCase()
{
    // t has a case-insensitive Spanish collation and a unique key on v, so 'Peña' and 'PEÑA'
    // collide in errorDuplicadoConAcentos.
    QUENVALIA_CREAR_BD(bd_, BaseDatosPrueba::Contenido::Vacia);
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"CREATE TABLE t (codigo bigint NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                         "e bigint, r double, v varchar(20), x text, f date, h time, fh datetime, "
                         "b longblob, d decimal(10,2), UNIQUE KEY (v)) "
                         "CHARACTER SET utf8mb4 COLLATE utf8mb4_spanish_ci"),
                 bd_.conexion());
}

void TstConexion::init()
{
    if (!bd_.conexion().conectada())
        QSKIP("sin base de datos");
    // TRUNCATE also resets the auto-increment, so every test function starts with no rows; those
    // that need row 1 insert it themselves.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"TRUNCATE TABLE t"), bd_.conexion());
}

void TstConexion::valoresTipados_data()
{
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<TipoDato>("tipo");

    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so this row passes only if
    // the value stays a 64-bit integer both ways.
    QTest::newRow("entero") << u"e"_qs << QVariant::fromValue<qint64>(9007199254740993LL)
                            << TipoDato::Entero;
    QTest::newRow("entero cero") << u"e"_qs << QVariant::fromValue<qint64>(0) << TipoDato::Entero;
    QTest::newRow("entero nulo") << u"e"_qs << QVariant() << TipoDato::Entero;
    QTest::newRow("real") << u"r"_qs << QVariant(-1234.5678) << TipoDato::Real;
    QTest::newRow("texto acentos") << u"v"_qs << QVariant(u"Peña €ñÑáé"_qs) << TipoDato::Texto;
    QTest::newRow("texto vacio") << u"v"_qs << QVariant(QString(u""_qs)) << TipoDato::Texto;
    QTest::newRow("texto nulo") << u"v"_qs << QVariant() << TipoDato::Texto;
    QTest::newRow("fecha") << u"f"_qs << QVariant(QDate(2026, 12, 11)) << TipoDato::Fecha;
    QTest::newRow("hora") << u"h"_qs << QVariant(QTime(23, 59, 58)) << TipoDato::Hora;
    QTest::newRow("fecha y hora") << u"fh"_qs
                                  << QVariant(QDateTime(QDate(1999, 1, 2), QTime(3, 4, 5)))
                                  << TipoDato::FechaHora;
    // A decimal column reads back typed Real, and 12.5 makes the trip exactly.
    QTest::newRow("decimal") << u"d"_qs << QVariant(12.5) << TipoDato::Real;
}

void TstConexion::valoresTipados()
{
    QFETCH(QString, columna);
    QFETCH(QVariant, valor);
    QFETCH(TipoDato, tipo);
    Conexion &c = bd_.conexion();
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO t (" + columna + u") VALUES (:pValor)",
                            {{u"pValor"_qs, valor}}),
                 c);
    TablaResultado r;
    VERIFICAR_BD(c.consultar(u"SELECT " + columna + u" FROM t", r), c);
    QCOMPARE(r.filas(), 1);
    const ColumnaResultado &col = r.columna(0);
    QCOMPARE(col.tipo(), tipo);
    // A null QVariant must be stored as SQL NULL; for a null cell there is nothing to compare, so
    // the value checks are skipped.
    QCOMPARE(col.esNulo(0), valor.isNull());
    if (!valor.isNull()) {
        QCOMPARE(col.valor(0), valor);
        QCOMPARE(r.valor(0, columna.toUpper()), valor); // names ignore case
    }
}

void TstConexion::parametroRepetidoYLiterales()
{
    Conexion &c = bd_.conexion();
    // The ':p' in quotes is text, so the row gets e = 7 and v = ":p" from a single bound value.
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO t (e, v) VALUES (:p, ':p')", {{u"p"_qs, 7}}), c);
    TablaResultado r;
    VERIFICAR_BD(
            c.consultar(u"SELECT e, v, :p + :p AS doble FROM t WHERE e = :p", {{u"P"_qs, 7}}, r),
            c);
    QCOMPARE(r.filas(), 1);
    QCOMPARE(r.texto(0, u"v"), u":p"_qs);
    QCOMPARE(r.entero(0, u"doble"), 14);
}

void TstConexion::parametroQueFalta()
{
    Conexion &c = bd_.conexion();
    // With no value for :pFalta the statement fails, and the error names it; the count below shows
    // nothing was inserted.
    QVERIFY(!c.ejecutar(u"INSERT INTO t (e) VALUES (:pFalta)"));
    QVERIFY(c.ultimoError().texto.contains(u":pFalta"));
    TablaResultado r;
    VERIFICAR_BD(c.consultar(u"SELECT COUNT(*) FROM t", r), c);
    QCOMPARE(r.columna(0).entero(0), 0);
}

void TstConexion::nuevoCodigoYFilasEncontradas()
{
    Conexion &c = bd_.conexion();
    ResultadoEjecucion a, b;
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO t (e) VALUES (1)", {}, &a), c);
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO t (e) VALUES (1)", {}, &b), c);
    QVERIFY(a.nuevoCodigo > 0);
    // Two inserts in a row get consecutive codes from the auto-increment column.
    QCOMPARE(b.nuevoCodigo, a.nuevoCodigo + 1);
    // Setting the value it already has still counts the row as matched.
    ResultadoEjecucion u;
    VERIFICAR_BD(c.ejecutar(u"UPDATE t SET e = 1 WHERE codigo = :pCodigo",
                            {{u"pCodigo"_qs, QVariant::fromValue(a.nuevoCodigo)}}, &u),
                 c);
    QCOMPARE(u.filasAfectadas, 1u);
    // No row has a negative code, so nothing is matched and the count is 0.
    VERIFICAR_BD(c.ejecutar(u"UPDATE t SET e = 1 WHERE codigo = -5", {}, &u), c);
    QCOMPARE(u.filasAfectadas, 0u);
}

void TstConexion::textosLargosYBinarios()
{
    Conexion &c = bd_.conexion();
    QString largo;
    // 5000 turns of a letter plus ñ give 10000 characters, each ñ taking two bytes in UTF-8.
    for (int i = 0; i < 5000; ++i)
        largo += QChar(u'a' + i % 26) + u"ñ"_qs;
    // The 2 MiB buffer holds i·7 mod 256; since 7 and 256 share no factor, every byte value from 0
    // to 255 appears, zero included.
    QByteArray binario(2 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < binario.size(); ++i)
        binario[i] = static_cast<char>(i * 7 % 256);
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO t (x, b) VALUES (:x, :b)",
                            {{u"x"_qs, largo}, {u"b"_qs, binario}}),
                 c);
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO t (x) VALUES ('corto')"), c);
    TablaResultado r;
    VERIFICAR_BD(c.consultar(u"SELECT x, b FROM t ORDER BY codigo", r), c);
    QCOMPARE(r.filas(), 2);
    QCOMPARE(r.columna(0).texto(0), largo);
    QCOMPARE(r.columna(0).texto(1), u"corto"_qs);
    QCOMPARE(r.columna(1).tipo(), TipoDato::Binario);
    QCOMPARE(r.columna(1).binario(0), binario);
    // The second row set only x, so its b reads back as null.
    QVERIFY(r.columna(1).esNulo(1));
}

void TstConexion::errorDuplicadoConAcentos()
{
    Conexion &c = bd_.conexion();
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO t (v) VALUES ('Peña')"), c);
    // Under the _ci collation, 'PEÑA' duplicates 'Peña'. The server answers 1062, the text keeps
    // the accented value, and sentencia holds the failing SQL.
    QVERIFY(!c.ejecutar(u"INSERT INTO t (v) VALUES ('PEÑA')"));
    QCOMPARE(c.ultimoError().numero, 1062u);
    QVERIFY2(c.ultimoError().texto.contains(u"PEÑA"), qPrintable(c.ultimoError().texto));
    QCOMPARE(c.ultimoError().sentencia, u"INSERT INTO t (v) VALUES ('PEÑA')"_qs);
    // Strict mode: a value longer than the column is refused, not cut.
    QVERIFY(!c.ejecutar(u"INSERT INTO t (v) VALUES (:v)", {{u"v"_qs, QString(21, u'x')}}));
    // Binding 21 characters to a varchar(20) gives error 1406.
    QCOMPARE(c.ultimoError().numero, 1406u);
}

void TstConexion::inyeccionNoPosible()
{
    Conexion &c = bd_.conexion();
    const QString malicioso = u"x'); DROP TABLE t; -- "_qs;
    // The quote, semicolon and comment marker are bound as data: the value is stored and read back
    // verbatim, and t still exists for the SELECT.
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO t (x) VALUES (:x)", {{u"x"_qs, malicioso}}), c);
    TablaResultado r;
    VERIFICAR_BD(c.consultar(u"SELECT x FROM t WHERE x = :x", {{u"x"_qs, malicioso}}, r), c);
    QCOMPARE(r.filas(), 1);
    QCOMPARE(r.columna(0).texto(0), malicioso);
}

void TstConexion::scriptInformaDeLaSentenciaFallida()
{
    Conexion &c = bd_.conexion();
    EjecutorScript script(c);
    // The script splits into four statements, the comment line joining the one after it, so the
    // failing INSERT is the third, counting from 1.
    QVERIFY(!script.ejecutar(u"INSERT INTO t (v) VALUES ('a;b');\n"
                             "-- comentario; con punto y coma\n"
                             "INSERT INTO t (v) VALUES ('c');\n"
                             "INSERT INTO no_existe VALUES (1);\n"
                             "INSERT INTO t (v) VALUES ('d');"));
    QCOMPARE(script.sentenciaFallida(), 3);
    QCOMPARE(script.error().numero, 1146u);
    QCOMPARE(script.error().sentencia, u"INSERT INTO no_existe VALUES (1)"_qs);
    TablaResultado r;
    VERIFICAR_BD(c.consultar(u"SELECT v FROM t ORDER BY codigo", r), c);
    // Running stops at the failure without undoing earlier statements: 'a;b' and 'c' remain, and
    // 'd' never runs.
    QCOMPARE(r.filas(), 2);
    QCOMPARE(r.columna(0).texto(0), u"a;b"_qs);
}

namespace {

// Returns -1 when the query fails.
qint64 idConexion(Conexion &c)
{
    TablaResultado r;
    if (!c.consultar(u"SELECT CONNECTION_ID()", r))
        return -1;
    return r.columna(0).entero(0);
}

// What happens between two runs of a statement on `c`: "KILL" cuts c's connection from
// `otra`; anything else is statements separated by "; ", run on `otra` (as another
// workstation would) or on `c` itself.
void entreDosVeces(Conexion &c, Conexion &otra, const QString &entre, bool enOtra)
{
    if (entre == u"KILL"_s) {
        // The id is read on the target connection itself, before the other one kills it.
        VERIFICAR_BD(otra.ejecutar(u"KILL CONNECTION " + QString::number(idConexion(c))), otra);
        return;
    }
    // Statements are split on "; " and run in order, all on the same connection.
    for (const QString &sql : entre.split(u"; "_s, Qt::SkipEmptyParts)) {
        Conexion &donde = enOtra ? otra : c;
        VERIFICAR_BD(donde.ejecutar(sql), donde);
    }
}

} // namespace

// Runs `sentencia` on `c` while row 1 of t is held by another connection, and kills c's
// connection once the statement waits: the connection is lost in the middle of it.
static bool cortarMientrasEspera(Conexion &c, const ParametrosConexion &parametros,
                                 const std::function<bool()> &sentencia)
{
    // The id is taken before the statement starts, because the connection is busy while it waits.
    const qint64 id = idConexion(c);
    Conexion duena;
    Conexion verdugo;
    TablaResultado r;
    // duena makes sure row 1 exists, then holds it with FOR UPDATE in an open transaction. If any
    // step fails the helper returns true, which the callers' checks for failure then report.
    if (!duena.conectar(parametros) || !verdugo.conectar(parametros)
        || !duena.ejecutar(u"INSERT IGNORE INTO t (codigo, e) VALUES (1, 0)"_s)
        || !duena.ejecutar(u"START TRANSACTION"_s)
        || !duena.consultar(u"SELECT e FROM t WHERE codigo = 1 FOR UPDATE"_s, r))
        return true;
    std::thread hilo([&] {
        // Up to 500 polls, 10 ms apart (about 5 s), wait for the process list to show c's
        // statement running; the kill is sent even if it never shows.
        for (int i = 0; i < 500; ++i) {
            TablaResultado espera;
            if (verdugo.consultar(
                        u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = "_s
                                + QString::number(id) + u" AND INFO IS NOT NULL"_s,
                        espera)
                && espera.columna(0).entero(0) > 0)
                break;
            QThread::msleep(10);
        }
        (void)verdugo.ejecutar(u"KILL CONNECTION "_s + QString::number(id));
    });
    // The statement blocks on row 1 until the kill ends it.
    const bool ok = sentencia();
    // ROLLBACK comes only after the join, so the lock is held until the kill has been sent, and
    // the statement cannot finish first.
    hilo.join();
    (void)duena.ejecutar(u"ROLLBACK"_s);
    return ok;
}

void TstConexion::conexionPerdidaSeRecupera()
{
    Conexion &c = bd_.conexion();
    TablaResultado r;
    const qint64 id = idConexion(c);
    Conexion otra;
    VERIFICAR_BD(otra.conectar(bd_.parametros()), otra);
    VERIFICAR_BD(otra.ejecutar(u"KILL CONNECTION " + QString::number(id)), otra);

    // Killed while idle: the next statement, read or write, runs on a new connection and the
    // caller sees no failure.
    VERIFICAR_BD(c.consultar(u"SELECT CONNECTION_ID()", r), c);
    // A different connection id shows that a new connection was opened.
    QVERIFY(r.columna(0).entero(0) != id);
    VERIFICAR_BD(otra.ejecutar(u"KILL CONNECTION " + QString::number(idConexion(c))), otra);
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO t (codigo, e) VALUES (5, 5)"), c);

    // Killed while a write runs: it is not run again, it may have reached the server, and the
    // user is told so.
    QVERIFY(!cortarMientrasEspera(c, bd_.parametros(), [&] {
        return c.ejecutar(u"UPDATE t SET e = 7 WHERE codigo = 1");
    }));
    QVERIFY2(c.ultimoError().texto.startsWith(
                     u"Puede que el cambio no se haya guardado: compruébelo antes de repetirlo."
                     u"\n\nSe ha perdido la conexión con el servidor de base de datos."_s),
             qPrintable(c.ultimoError().texto));
    VERIFICAR_BD(otra.consultar(u"SELECT e FROM t WHERE codigo = 1", r), otra);
    // The update never got the row lock, so e keeps the 0 written when the row was made.
    QCOMPARE(r.columna(0).entero(0), 0);
    // The next statement works on a new connection.
    VERIFICAR_BD(c.ejecutar(u"UPDATE t SET e = 2 WHERE codigo = 1"), c);
}

void TstConexion::cambioPreparadoSeRepite_data()
{
    // What happens between two runs of the same row change, which the connection keeps
    // prepared; and whether the second run stores.
    QTest::addColumn<QString>("entre");
    QTest::addColumn<bool>("enOtra"); // run on another connection, as another workstation would
    QTest::addColumn<bool>("guarda");
    QTest::newRow("nada") << QString() << false << true;
    QTest::newRow("conexión cortada") << u"KILL"_s << true << true;
    QTest::newRow("columna añadida en otro puesto")
            << u"ALTER TABLE p ADD COLUMN extra int"_s << true << true;
    QTest::newRow("tabla rehecha en esta conexión")
            << u"DROP TABLE p; CREATE TABLE p (codigo bigint NOT NULL AUTO_INCREMENT PRIMARY "
               "KEY, e bigint, v varchar(20))"_s
            << false << true;
    QTest::newRow("tabla rehecha sin la columna en otro puesto")
            << u"DROP TABLE p; CREATE TABLE p (codigo bigint NOT NULL AUTO_INCREMENT PRIMARY "
               "KEY, e bigint)"_s
            << true << false;
}

void TstConexion::cambioPreparadoSeRepite()
{
    QFETCH(QString, entre);
    QFETCH(bool, enOtra);
    QFETCH(bool, guarda);
    Conexion &c = bd_.conexion();
    Conexion otra;
    VERIFICAR_BD(otra.conectar(bd_.parametros()), otra);
    // Drops any p left by an earlier row of this test.
    VERIFICAR_BD(c.ejecutar(u"DROP TABLE IF EXISTS p"), c);
    VERIFICAR_BD(c.ejecutar(u"CREATE TABLE p (codigo bigint NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                            "e bigint, v varchar(20))"),
                 c);
    const QString insercion = u"INSERT INTO p (e, v) VALUES (:pE, :pV)"_s;
    // This first run prepares the insert that the second run repeats.
    VERIFICAR_BD(c.ejecutar(insercion, {{u"pE"_s, 1}, {u"pV"_s, u"uno"_s}}), c);

    entreDosVeces(c, otra, entre, enOtra);
    // A failed check inside entreDosVeces only leaves that helper, so the test stops here itself.
    if (QTest::currentTestFailed())
        return;
    const bool guardada = c.ejecutar(insercion, {{u"pE"_s, 2}, {u"pV"_s, u"dos"_s}});
    QCOMPARE(guardada, guarda);
    TablaResultado r;
    VERIFICAR_BD(otra.consultar(u"SELECT e FROM p ORDER BY e", r), otra);
    if (guarda) {
        // Rebuilding p removes the first row, leaving only the second run's; otherwise both
        // remain.
        QCOMPARE(r.filas(), entre.startsWith(u"DROP"_s) ? 1 : 2);
        QCOMPARE(r.columna(0).entero(r.filas() - 1), 2);
    } else {
        // After p is rebuilt without v, the kept insert fails naming that column, and the rebuilt
        // p stays empty.
        QVERIFY2(c.ultimoError().texto.contains(u"'v'"_s), qPrintable(c.ultimoError().texto));
        QCOMPARE(r.filas(), 0);
        // Once the table holds the column again, the change runs: the failed statement was
        // not kept.
        VERIFICAR_BD(otra.ejecutar(u"ALTER TABLE p ADD COLUMN v varchar(20)"), otra);
        VERIFICAR_BD(c.ejecutar(insercion, {{u"pE"_s, 3}, {u"pV"_s, u"tres"_s}}), c);
    }
    VERIFICAR_BD(c.ejecutar(u"DROP TABLE p"), c);
}

void TstConexion::consultaRepetidaSigueLaTabla_data()
{
    // A query run twice, with the table changed in between (mostly by another workstation):
    // the second run must read what the table holds then, each value under its own column.
    QTest::addColumn<QString>("consulta");
    QTest::addColumn<QString>("entre");
    QTest::addColumn<bool>("enOtra");
    QTest::addColumn<QString>("columnaV"); // the value read under "v", or "error"
    QTest::addColumn<TipoDato>("tipoE");
    const QString columnas = u"SELECT e, v FROM p WHERE codigo = :pCodigo"_s;
    const QString estrella = u"SELECT * FROM p WHERE codigo = :pCodigo"_s;
    QTest::newRow("nada") << columnas << QString() << false << u"uno"_s << TipoDato::Entero;
    QTest::newRow("conexión cortada")
            << columnas << u"KILL"_s << true << u"uno"_s << TipoDato::Entero;
    QTest::newRow("tipo cambiado") << columnas << u"ALTER TABLE p MODIFY e varchar(10)"_s << true
                                   << u"uno"_s << TipoDato::Texto;
    QTest::newRow("decimal") << columnas << u"ALTER TABLE p MODIFY e decimal(10,2)"_s << true
                             << u"uno"_s << TipoDato::Real;
    // The new first column shifts every position in SELECT *, so v and e must still be found by
    // name.
    QTest::newRow("columna añadida") << estrella << u"ALTER TABLE p ADD COLUMN w int FIRST"_s
                                     << true << u"uno"_s << TipoDato::Entero;
    QTest::newRow("columnas reordenadas, una a una")
            << columnas << u"ALTER TABLE p MODIFY v varchar(20) AFTER codigo"_s << true << u"uno"_s
            << TipoDato::Entero;
    QTest::newRow("columnas reordenadas, con estrella")
            << estrella << u"ALTER TABLE p MODIFY v varchar(20) AFTER codigo"_s << true << u"uno"_s
            << TipoDato::Entero;
    QTest::newRow("columna quitada") << columnas << u"ALTER TABLE p DROP COLUMN v"_s << true
                                     << u"error"_s << TipoDato::Entero;
    // Rebuilt on this connection with v before e and e as text, so this row expects Texto.
    QTest::newRow("tabla rehecha en esta conexión")
            << columnas
            << u"DROP TABLE p; CREATE TABLE p (codigo bigint NOT NULL PRIMARY KEY, v "
               "varchar(20), e varchar(5)); INSERT INTO p VALUES (1, 'uno', '7')"_s
            << false << u"uno"_s << TipoDato::Texto;
}

void TstConexion::consultaRepetidaSigueLaTabla()
{
    QFETCH(QString, consulta);
    QFETCH(QString, entre);
    QFETCH(bool, enOtra);
    QFETCH(QString, columnaV);
    QFETCH(TipoDato, tipoE);
    Conexion &c = bd_.conexion();
    Conexion otra;
    VERIFICAR_BD(otra.conectar(bd_.parametros()), otra);
    VERIFICAR_BD(c.ejecutar(u"DROP TABLE IF EXISTS p"), c);
    VERIFICAR_BD(c.ejecutar(u"CREATE TABLE p (codigo bigint NOT NULL PRIMARY KEY, e bigint, "
                            "v varchar(20))"),
                 c);
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO p VALUES (1, 7, 'uno')"), c);
    const Parametros p {{u"pCodigo"_s, 1}};
    TablaResultado r;
    VERIFICAR_BD(c.consultar(consulta, p, r), c);
    QCOMPARE(r.texto(0, u"v"), u"uno"_s);

    entreDosVeces(c, otra, entre, enOtra);
    if (QTest::currentTestFailed())
        return;
    // The query runs twice after the change, so both the first run and the one after it must read
    // the new layout.
    for (int vez = 0; vez < 2; ++vez) {
        const bool leida = c.consultar(consulta, p, r);
        if (columnaV == u"error"_s) {
            QVERIFY(!leida);
            QVERIFY2(c.ultimoError().texto.contains(u"'v'"_s), qPrintable(c.ultimoError().texto));
            continue;
        }
        VERIFICAR_BD(leida, c);
        QCOMPARE(r.filas(), 1);
        QCOMPARE(r.texto(0, u"v"), columnaV);
        // The position of e is looked up by name, because the change may have moved it.
        const int e = r.indice(u"e");
        QVERIFY(e >= 0);
        QCOMPARE(r.columna(e).tipo(), tipoE);
        QCOMPARE(r.valor(0, u"e").toDouble(), 7.0);
    }
    if (columnaV == u"error"_s) {
        // Once the table holds the column again, the query runs: the failed one was not kept.
        VERIFICAR_BD(otra.ejecutar(u"ALTER TABLE p ADD COLUMN v varchar(20) DEFAULT 'otra'"), otra);
        VERIFICAR_BD(c.consultar(consulta, p, r), c);
        QCOMPARE(r.texto(0, u"v"), u"otra"_s);
    }
    VERIFICAR_BD(c.ejecutar(u"DROP TABLE p"), c);
}

void TstConexion::transaccionPerdidaNoSigueSinElla_data()
{
    QTest::addColumn<bool>("interbloqueo");
    QTest::newRow("conexión cortada") << false;
    QTest::newRow("interbloqueo") << true;
}

void TstConexion::transaccionPerdidaNoSigueSinElla()
{
    // The server ends a transaction on its own when its session is lost or it is chosen as the
    // victim of a deadlock. The statements after that must not run one by one, each committed.
    QFETCH(bool, interbloqueo);
    Conexion c;
    Conexion otra;
    VERIFICAR_BD(c.conectar(bd_.parametros()), c);
    VERIFICAR_BD(otra.conectar(bd_.parametros()), otra);
    // Rows 1 and 2 are inserted by the other connection before any transaction starts.
    VERIFICAR_BD(otra.ejecutar(u"INSERT INTO t (codigo, e) VALUES (1, 0), (2, 0)"), otra);
    TablaResultado r;
    const qint64 idC = idConexion(c);
    {
        // tr opens a transaction on c that lasts until the closing brace.
        TransaccionBD tr(c);
        QVERIFY(tr.abierta());
        VERIFICAR_BD(c.ejecutar(u"UPDATE t SET e = 1 WHERE codigo = 1"), c);
        if (interbloqueo) {
            TransaccionBD tr2(otra);
            VERIFICAR_BD(otra.ejecutar(u"UPDATE t SET e = 2 WHERE codigo = 2"), otra);
            // Each waits for the row the other holds: the server undoes one of them.
            bool okOtra = true;
            // The thread's update waits for row 1, which c holds. The 300 ms sleep lets it start
            // waiting before c asks for row 2, which otra holds, closing the cycle.
            std::thread hilo(
                    [&] { okOtra = otra.ejecutar(u"UPDATE t SET e = 2 WHERE codigo = 1"); });
            QThread::msleep(300);
            const bool okC = c.ejecutar(u"UPDATE t SET e = 1 WHERE codigo = 2");
            hilo.join();
            // The server undoes exactly one side, so exactly one of the two calls fails.
            QVERIFY(okC != okOtra);
            if (okC) {
                // The other was the victim: the roles are swapped for the rest of the test.
                QCOMPARE(otra.ultimoError().numero, 1213u);
                // With its transaction undone, otra refuses the next statement and tr2 cannot be
                // committed.
                QVERIFY(!otra.ejecutar(u"INSERT INTO t (codigo, e) VALUES (3, 3)"));
                QVERIFY(!tr2.confirmar());
                tr.deshacer();
                VERIFICAR_BD(c.consultar(u"SELECT COUNT(*) FROM t WHERE codigo = 3", r), c);
                QCOMPARE(r.columna(0).entero(0), 0);
                // Returns early because the final checks assume c lost its transaction.
                return;
            }
            QCOMPARE(c.ultimoError().numero, 1213u);
            QVERIFY(c.ultimoError().texto.startsWith(u"Otro puesto tiene bloqueado este registro; "
                                                     u"inténtelo de nuevo en unos segundos."_s));
            // otra's transaction survived and commits, leaving both rows at e = 2.
            QVERIFY(tr2.confirmar());
        } else {
            // Killing c's session ends its transaction on the server, so the next update fails.
            VERIFICAR_BD(otra.ejecutar(u"KILL CONNECTION " + QString::number(idC)), otra);
            QVERIFY(!c.ejecutar(u"UPDATE t SET e = 1 WHERE codigo = 2"));
        }
        // Refused, not run on its own.
        QVERIFY(!c.ejecutar(u"INSERT INTO t (codigo, e) VALUES (3, 3)"));
        QVERIFY2(c.ultimoError().texto.contains(u"no se ha guardado ninguno de sus cambios"_s),
                 qPrintable(c.ultimoError().texto));
        // confirmar fails because the transaction is gone.
        QVERIFY(!tr.confirmar());
    }
    VERIFICAR_BD(otra.consultar(u"SELECT COUNT(*) FROM t WHERE codigo = 3 OR e = 1", r), otra);
    // Neither code 3 nor c's e = 1 was stored. In the deadlock case otra's commit set e = 2, and
    // in the kill case the rows keep 0.
    QCOMPARE(r.columna(0).entero(0), 0);
    // Once rolled back, the connection works again.
    VERIFICAR_BD(c.ejecutar(u"UPDATE t SET e = 5 WHERE codigo = 1"), c);
}

void TstConexion::sentenciaNoPreparable()
{
    Conexion &c = bd_.conexion();
    TablaResultado r;
    // Only t exists here, because the tests that create p drop it again at their end.
    VERIFICAR_BD(c.consultar(u"SHOW TABLES", r), c);
    QCOMPARE(r.filas(), 1);
    QCOMPARE(r.columna(0).texto(0), u"t"_qs);
    VERIFICAR_BD(c.consultar(u"OPTIMIZE TABLE t", r), c);
    // OPTIMIZE TABLE answers with at least one status row.
    QVERIFY(r.filas() >= 1);
}

void TstConexion::erroresEnCastellano_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QList<unsigned int>>("numeros");
    QTest::addColumn<QString>("frase");
    // Nothing listens on port 1 of the loopback address, so connecting fails with 2002 or 2003.
    QTest::newRow("sin servidor") << u"servidor"_s << QList<unsigned int> {2002, 2003}
                                  << u"No se puede conectar con el servidor de base de datos "
                                     u"127.0.0.1:1."_s;
    QTest::newRow("conexión perdida")
            << u"perdida"_s << QList<unsigned int> {2006, 2013}
            << u"Puede que el cambio no se haya guardado: compruébelo antes de repetirlo.\n\n"
               u"Se ha perdido la conexión con el servidor de base de datos."_s;
    QTest::newRow("registro bloqueado")
            << u"bloqueo"_s << QList<unsigned int> {1205}
            << u"Otro puesto tiene bloqueado este registro; inténtelo de nuevo en unos segundos."_s;
    QTest::newRow("tiempo agotado") << u"tiempo"_s << QList<unsigned int> {1969}
                                    << u"La operación ha tardado demasiado y se ha cancelado."_s;
    QTest::newRow("cancelada") << u"cancelada"_s << QList<unsigned int> {1317}
                               << u"La operación se ha cancelado."_s;
}

void TstConexion::erroresEnCastellano()
{
    QFETCH(QString, caso);
    QFETCH(QList<unsigned int>, numeros);
    QFETCH(QString, frase);
    Conexion c;
    Conexion otra;
    VERIFICAR_BD(otra.conectar(bd_.parametros()), otra);
    TablaResultado r;
    bool ok = true;
    if (caso == u"servidor"_s) {
        ParametrosConexion p = bd_.parametros();
        p.servidor = u"127.0.0.1"_s;
        // With the socket cleared, the connection goes to host and port.
        p.socket.clear();
        p.puerto = 1;
        ok = c.conectar(p);
    } else {
        VERIFICAR_BD(c.conectar(bd_.parametros()), c);
        VERIFICAR_BD(c.consultar(u"SELECT CONNECTION_ID()", r), c);
        const QString id = QString::number(r.columna(0).entero(0));
        if (caso == u"perdida"_s) {
            ok = cortarMientrasEspera(c, bd_.parametros(),
                                      [&] { return c.ejecutar(u"UPDATE t SET e = 1"); });
        } else if (caso == u"bloqueo"_s) {
            VERIFICAR_BD(otra.ejecutar(u"INSERT INTO t (codigo, e) VALUES (1, 1)"), otra);
            VERIFICAR_BD(otra.ejecutar(u"START TRANSACTION"), otra);
            VERIFICAR_BD(otra.consultar(u"SELECT e FROM t WHERE codigo = 1 FOR UPDATE", r), otra);
            // A one-second lock wait makes the blocked update fail with 1205 quickly.
            VERIFICAR_BD(c.ejecutar(u"SET SESSION innodb_lock_wait_timeout = 1"), c);
            ok = c.ejecutar(u"UPDATE t SET e = 2 WHERE codigo = 1");
            // Both calls end otra's transaction, releasing row 1.
            otra.deshacerTransaccion();
            VERIFICAR_BD(otra.ejecutar(u"ROLLBACK"), otra);
        } else if (caso == u"tiempo"_s) {
            // A 0.1 s statement limit stops SLEEP(5) early with 1969.
            ok = c.consultar(u"SET STATEMENT max_statement_time = 0.1 FOR SELECT SLEEP(5)", r);
        } else {
            // Cancelled from another workstation while it runs.
            bool hecho = true;
            // The query runs on a thread so that this thread can cancel it through otra.
            std::thread hilo([&] { hecho = c.consultar(u"SELECT SLEEP(10)", r); });
            bool visto = false;
            for (int i = 0; i < 500 && !visto; ++i) {
                TablaResultado lista;
                VERIFICAR_BD(otra.consultar(u"SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                            u"WHERE ID = "
                                                    + id + u" AND INFO LIKE 'SELECT SLEEP%'",
                                            lista),
                             otra);
                visto = lista.columna(0).entero(0) > 0;
                if (!visto)
                    QThread::msleep(10);
            }
            // KILL QUERY stops only the statement and leaves the connection open, so 1317 is
            // expected rather than a lost connection.
            VERIFICAR_BD(otra.ejecutar(u"KILL QUERY " + id), otra);
            hilo.join();
            QVERIFY(visto);
            ok = hecho;
        }
    }
    QVERIFY(!ok);
    // The number must be one of those listed; on failure, the message shows the number and the
    // text.
    QVERIFY2(numeros.contains(c.ultimoError().numero),
             qPrintable(QString::number(c.ultimoError().numero) + u' ' + c.ultimoError().texto));
    // The Spanish sentence first, then what the server said.
    if (caso == u"bloqueo"_s) {
        // Out of the test, a lock is waited for 15 seconds, every new connection alike.
        Conexion nueva;
        VERIFICAR_BD(nueva.conectar(bd_.parametros()), nueva);
        VERIFICAR_BD(nueva.consultar(u"SELECT @@SESSION.innodb_lock_wait_timeout", r), nueva);
        QCOMPARE(r.columna(0).entero(0), 15);
    }
    QVERIFY2(c.ultimoError().texto.startsWith(frase + u"\n\n"_s),
             qPrintable(c.ultimoError().texto));
    // The text must hold something after the sentence and its two newlines.
    QVERIFY(c.ultimoError().texto.size() > frase.size() + 2);
}

QTEST_GUILESS_MAIN(TstConexion)
#include "tst_conexion.moc"

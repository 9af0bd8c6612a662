/*
 * Tests the three static helpers of AnalizadorSql by table. marcarParametros turns :name
 * placeholders into ? and reports their names and a star flag, dividirScript cuts a script into
 * statements, and citarIdentificador wraps a name in backticks. Each row pairs an input with the
 * exact expected output, so a change in spacing or trimming also fails. Quoted text, backtick
 * names and the three comment styles recur throughout: a colon, star, semicolon or the word
 * DELIMITER inside them must change nothing.
 */
#include "AnalizadorSql.h"

#include <QTest>

// Placeholders and script splitting must ignore what stands inside quotes and comments.
class TstAnalizadorSql : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void marcarParametros_data();
    void marcarParametros();
    void dividirScript_data();
    void dividirScript();
    void citarIdentificador();
};

void TstAnalizadorSql::marcarParametros_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<QStringList>("nombres");
    QTest::addColumn<bool>("estrella"); // the columns may be named by the table

    QTest::newRow("simple") << u"SELECT * FROM t WHERE codigo = :pCodigo"_qs
                            << u"SELECT * FROM t WHERE codigo = ?"_qs << QStringList {u"pCodigo"_qs}
                            << true;
    // A name used twice is listed twice, in placeholder order, so each ? has its own entry to
    // bind; here :p1 fills the first and the third ?.
    QTest::newRow("repetido") << u"UPDATE t SET a = :p1 WHERE b = :p2 OR c = :p1"_qs
                              << u"UPDATE t SET a = ? WHERE b = ? OR c = ?"_qs
                              << QStringList {u"p1"_qs, u"p2"_qs, u"p1"_qs} << false;
    QTest::newRow("literal con dos puntos")
            << u"SELECT '12:30', :pHora"_qs << u"SELECT '12:30', ?"_qs << QStringList {u"pHora"_qs}
            << false;
    // The doubled quote keeps the literal open, so the :no after it stays text and only :si is
    // replaced.
    QTest::newRow("comilla doblada") << u"SELECT 'it''s :no', :si"_qs << u"SELECT 'it''s :no', ?"_qs
                                     << QStringList {u"si"_qs} << false;
    QTest::newRow("escape") << u"SELECT 'a\\' :no', :si"_qs << u"SELECT 'a\\' :no', ?"_qs
                            << QStringList {u"si"_qs} << false;
    QTest::newRow("comillas dobles e identificador")
            << u"SELECT \":no\", `a:b` FROM t WHERE x=:x"_qs
            << u"SELECT \":no\", `a:b` FROM t WHERE x=?"_qs << QStringList {u"x"_qs} << false;
    // Both -- and # run to the newline, so the :a on the next line is a placeholder while each :no
    // is not.
    QTest::newRow("comentarios") << u"SELECT 1 -- :no\n, :a /* :no */ # :no\n"_qs
                                 << u"SELECT 1 -- :no\n, ? /* :no */ # :no\n"_qs
                                 << QStringList {u"a"_qs} << false;
    // The colon of := is followed by '=', not by a name, so nothing is replaced and nombres stays
    // empty.
    QTest::newRow("asignacion") << u"SELECT @a := 1"_qs << u"SELECT @a := 1"_qs << QStringList {}
                                << false;
    // A name stops at the comma or parenthesis right after it, giving two names with no blanks
    // between them.
    QTest::newRow("pegado") << u"VALUES(:pA,:pB)"_qs << u"VALUES(?,?)"_qs
                            << QStringList {u"pA"_qs, u"pB"_qs} << false;
    QTest::newRow("estrella de una tabla")
            << u"SELECT f.*, t.nombre FROM f JOIN t"_qs << u"SELECT f.*, t.nombre FROM f JOIN t"_qs
            << QStringList {} << true;
    // Across the star rows, only COUNT(*), with or without spaces, and stars in quotes or comments
    // leave estrella false; a table star and a multiplication both set it.
    QTest::newRow("contar") << u"SELECT COUNT( * ), COUNT(*) FROM t"_qs
                            << u"SELECT COUNT( * ), COUNT(*) FROM t"_qs << QStringList {} << false;
    QTest::newRow("producto") << u"SELECT cantidad*precio FROM t"_qs
                              << u"SELECT cantidad*precio FROM t"_qs << QStringList {} << true;
    QTest::newRow("estrella en literal y comentario")
            << u"SELECT '*', `*` /* * */ FROM t"_qs << u"SELECT '*', `*` /* * */ FROM t"_qs
            << QStringList {} << false;
}

void TstAnalizadorSql::marcarParametros()
{
    QFETCH(QString, sql);
    QFETCH(QString, esperado);
    QFETCH(QStringList, nombres);
    QFETCH(bool, estrella);
    const auto r = AnalizadorSql::marcarParametros(sql);
    QCOMPARE(r.texto, esperado);
    QCOMPARE(r.nombres, nombres);
    QCOMPARE(r.estrella, estrella);
}

void TstAnalizadorSql::dividirScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("sentencias");

    QTest::newRow("dos") << u"CREATE TABLE a (x int);\nCREATE TABLE b (y int);\n"_qs
                         << QStringList {u"CREATE TABLE a (x int)"_qs,
                                         u"CREATE TABLE b (y int)"_qs};
    QTest::newRow("punto y coma en literal")
            << u"INSERT INTO a VALUES ('x;y'); SELECT 1"_qs
            << QStringList {u"INSERT INTO a VALUES ('x;y')"_qs, u"SELECT 1"_qs};
    // A comment before a statement stays at its head, and the semicolons inside either comment do
    // not split.
    QTest::newRow("punto y coma en comentario")
            << u"-- uno; dos\nSELECT 1; /* a;b */ SELECT 2;"_qs
            << QStringList {u"-- uno; dos\nSELECT 1"_qs, u"/* a;b */ SELECT 2"_qs};
    // Pieces that are empty once trimmed, or that hold only a comment, are dropped, so this script
    // gives an empty list.
    QTest::newRow("solo comentarios y blancos") << u" ;\n-- nada;\n ; "_qs << QStringList {};
    QTest::newRow("sin punto y coma final") << u"SELECT 1"_qs << QStringList {u"SELECT 1"_qs};
    // DELIMITER $$ lets the trigger body keep its own semicolons. The statement ends at $$, which
    // is cut off, and the lower-case delimiter line brings ';' back. Neither DELIMITER line
    // appears in the result.
    QTest::newRow("delimitador de disparador")
            << u"SELECT 1;\nDELIMITER $$\nCREATE TRIGGER t BEFORE DELETE ON a FOR EACH ROW "
               "BEGIN SIGNAL SQLSTATE '45000'; END$$\ndelimiter ;\nSELECT 2;"_qs
            << QStringList {u"SELECT 1"_qs,
                            u"CREATE TRIGGER t BEFORE DELETE ON a FOR EACH ROW BEGIN SIGNAL "
                            "SQLSTATE '45000'; END"_qs,
                            u"SELECT 2"_qs};
    QTest::newRow("la palabra en un literal no cambia nada")
            << u"INSERT INTO a VALUES ('\nDELIMITER $$'); SELECT 1"_qs
            << QStringList {u"INSERT INTO a VALUES ('\nDELIMITER $$')"_qs, u"SELECT 1"_qs};
}

void TstAnalizadorSql::dividirScript()
{
    QFETCH(QString, script);
    QFETCH(QStringList, sentencias);
    QCOMPARE(AnalizadorSql::dividirScript(script), sentencias);
}

void TstAnalizadorSql::citarIdentificador()
{
    QCOMPARE(AnalizadorSql::citarIdentificador(u"ip"), u"`ip`"_qs);
    // The backtick inside the name is doubled and the whole name stays one quoted identifier, so
    // the semicolon and DROP remain part of it.
    QCOMPARE(AnalizadorSql::citarIdentificador(u"a`b; DROP"), u"`a``b; DROP`"_qs);
}

QTEST_GUILESS_MAIN(TstAnalizadorSql)
#include "tst_analizadorsql.moc"

#include "BaseDatosPrueba.h"
#include "TransaccionBD.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The transaction guard against a real server: what reaches the table when it is committed,
// left, rolled back or broken by a failing statement, a second guard on the same connection,
// and a connection lost while it is open. A second connection looks at what was committed.
class TstTransaccion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void final_data();
    void final();
    void anidadaRechazada();
    void otraConexionNoEsAnidada();
    void conexionPerdidaCierraLaTransaccion();

private:
    // Rows of t as the other connection sees them, as "v" values in code order.
    QStringList comprometidas();

    BaseDatosPrueba bd_;
    Conexion testigo_;
};

void TstTransaccion::initTestCase()
{
    QUENVALIA_CREAR_BD(bd_, BaseDatosPrueba::Contenido::Vacia);
    VERIFICAR_BD(bd_.conexion().ejecutar(u"CREATE TABLE t (codigo bigint NOT NULL "
                                         "AUTO_INCREMENT PRIMARY KEY, v varchar(20), UNIQUE KEY "
                                         "(v)) ENGINE=InnoDB"),
                 bd_.conexion());
    VERIFICAR_BD(testigo_.conectar(bd_.parametros()), testigo_);
}

void TstTransaccion::init()
{
    if (!bd_.conexion().conectada())
        QSKIP("sin base de datos");
    VERIFICAR_BD(bd_.conexion().ejecutar(u"TRUNCATE TABLE t"), bd_.conexion());
}

QStringList TstTransaccion::comprometidas()
{
    TablaResultado r;
    if (!testigo_.consultar(u"SELECT v FROM t ORDER BY codigo", r)) {
        QTest::qFail(qPrintable(testigo_.ultimoError().texto), __FILE__, __LINE__);
        return {};
    }
    QStringList valores;
    for (qsizetype i = 0; i < r.filas(); ++i)
        valores.append(r.texto(i, u"v"));
    return valores;
}

void TstTransaccion::final_data()
{
    QTest::addColumn<int>("manera");
    QTest::addColumn<QStringList>("esperadas");

    const QStringList ambas {u"a"_s, u"b"_s};
    QTest::newRow("confirmada") << 0 << ambas;
    QTest::newRow("sale de su ámbito sin confirmar") << 1 << QStringList();
    QTest::newRow("deshecha a mano") << 2 << QStringList();
    // The second "a" meets the unique key: the whole of it goes, the first "a" too.
    QTest::newRow("una sentencia falla") << 3 << QStringList();
    QTest::newRow("confirmar tras deshacer no confirma") << 4 << QStringList();
}

void TstTransaccion::final()
{
    QFETCH(int, manera);
    QFETCH(QStringList, esperadas);
    Conexion &c = bd_.conexion();
    {
        TransaccionBD transaccion(c);
        QVERIFY(transaccion.abierta());
        QVERIFY(!transaccion.error().hay());
        QVERIFY(c.enTransaccion());
        VERIFICAR_BD(c.ejecutar(u"INSERT INTO t (v) VALUES ('a')"), c);
        if (manera == 3) {
            QVERIFY(!c.ejecutar(u"INSERT INTO t (v) VALUES ('a')"));
            QCOMPARE(c.ultimoError().numero, 1062u);
        } else {
            VERIFICAR_BD(c.ejecutar(u"INSERT INTO t (v) VALUES ('b')"), c);
        }
        // Nothing is seen from outside before the end.
        QCOMPARE(comprometidas(), QStringList());
        switch (manera) {
        case 0:
            QVERIFY(transaccion.confirmar());
            QVERIFY(!transaccion.abierta());
            break;
        case 2:
            transaccion.deshacer();
            QVERIFY(!transaccion.abierta());
            QCOMPARE(comprometidas(), QStringList());
            break;
        case 4:
            transaccion.deshacer();
            QVERIFY(!transaccion.confirmar());
            QVERIFY(transaccion.error().hay());
            break;
        default:
            break;
        }
    }
    QCOMPARE(comprometidas(), esperadas);
    // The connection is back in auto-commit: a row written now stays.
    QVERIFY(!c.enTransaccion());
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO t (v) VALUES ('c')"), c);
    QCOMPARE(comprometidas(), esperadas + QStringList {u"c"_s});
}

void TstTransaccion::anidadaRechazada()
{
    Conexion &c = bd_.conexion();
    TransaccionBD exterior(c);
    QVERIFY(exterior.abierta());
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO t (v) VALUES ('a')"), c);
    {
        TransaccionBD interior(c);
        QVERIFY(!interior.abierta());
        QVERIFY(interior.error().hay());
        QVERIFY(!interior.error().texto.isEmpty());
        // It neither began anew (which would have committed the outer one) nor can commit.
        QCOMPARE(comprometidas(), QStringList());
        QVERIFY(!interior.confirmar());
    }
    // Leaving the refused one rolled nothing back: the outer one goes on and commits it all.
    QVERIFY(exterior.abierta());
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO t (v) VALUES ('b')"), c);
    QCOMPARE(comprometidas(), QStringList());
    QVERIFY(exterior.confirmar());
    QCOMPARE(comprometidas(), (QStringList {u"a"_s, u"b"_s}));

    // Once it is over, the connection takes a new one.
    TransaccionBD siguiente(c);
    QVERIFY(siguiente.abierta());
}

void TstTransaccion::otraConexionNoEsAnidada()
{
    Conexion &c = bd_.conexion();
    TransaccionBD una(c);
    TransaccionBD otra(testigo_);
    QVERIFY(una.abierta());
    QVERIFY(otra.abierta());
    VERIFICAR_BD(testigo_.ejecutar(u"INSERT INTO t (v) VALUES ('x')"), testigo_);
    QVERIFY(otra.confirmar());
    una.deshacer();
    QCOMPARE(comprometidas(), QStringList {u"x"_s});
}

// The server ends the transaction with the session: after reconnecting, the work done in it is
// gone and a new transaction begins.
void TstTransaccion::conexionPerdidaCierraLaTransaccion()
{
    Conexion &c = bd_.conexion();
    TablaResultado r;
    {
        TransaccionBD transaccion(c);
        QVERIFY(transaccion.abierta());
        VERIFICAR_BD(c.ejecutar(u"INSERT INTO t (v) VALUES ('a')"), c);
        VERIFICAR_BD(c.consultar(u"SELECT CONNECTION_ID()", r), c);
        VERIFICAR_BD(
                testigo_.ejecutar(u"KILL CONNECTION " + QString::number(r.columna(0).entero(0))),
                testigo_);
        QVERIFY(!c.ejecutar(u"INSERT INTO t (v) VALUES ('b')"));
        QVERIFY(!transaccion.confirmar());
        QVERIFY(transaccion.error().hay());
    }
    QCOMPARE(comprometidas(), QStringList());
    TransaccionBD nueva(c);
    QVERIFY2(nueva.abierta(), qPrintable(nueva.error().texto));
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO t (v) VALUES ('c')"), c);
    QVERIFY(nueva.confirmar());
    QCOMPARE(comprometidas(), QStringList {u"c"_s});
}

QTEST_GUILESS_MAIN(TstTransaccion)
#include "tst_transaccion.moc"

/*
 * Tests the SQL console window against a real test database, driving it the way a user would: text
 * is typed into its editor and its run, save and open-saved-query actions are triggered. The setup
 * creates a server account that may only SELECT and registers it as the console's read-only
 * account. Each test starts with one row in `nota` and a non-administrator session. The messages
 * the console shows are caught by `mensajes_`, and the database is checked afterwards through the
 * program's own connection `md().bd`. The console's time, row and byte limits are static and
 * shared by every console, so `cleanup` puts them back after each test.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "Configuracion.h"
#include "DatasetTabla.h"
#include "DatosSesion.h"
#include "MensajesGrabados.h"
#include "Registro.h"
#include "RejillaDatos.h"
#include "UnidadEjecucionConsultas.h"
#include "UnidadModuloDatos.h"
#include "UnidadSQL.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Password of the read-only account: the same value is used by `CREATE USER` and handed to
// `escribirCuentaLectura`, so the two must stay equal.
constexpr auto claveLectura = "solo-leer";

} // namespace

// Qt Test runs `initTestCase` once, then `init`, a test slot and `cleanup` for each test, and each
// `_data` slot feeds rows to the slot of the same name.
class TstConsolaSQL : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void sinPermiso_data();
    void sinPermiso();
    void sinCuentaDeLectura();
    void variasLineas();
    void textoVacio();
    void administrador();
    void tiempoMaximo();
    void tope_data();
    void tope();
    void guardarYSeleccionar();
    void conexionCortada();

private:
    // The console run with `sql` as typed: whether it ran.
    bool ejecutar(TformEjecucionConsultas &consola, const QString &sql);
    // Runs `sql` on the program's connection and returns the first column of the first row as an
    // integer, or -1 when the query fails or returns no rows.
    qint64 contar(const QString &sql);

    // Test database; its `conexion()` is the privileged session used to create users and kill
    // connections.
    BaseDatosPrueba bd_;
    QTemporaryDir carpeta_;
    // Name of the read-only server account made in `initTestCase`.
    QString cuenta_;
    // Recreated in `init` so that no test sees messages left over from an earlier one.
    std::unique_ptr<MensajesGrabados> mensajes_;
};

void TstConsolaSQL::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    // Settings are kept in the temporary folder, which is checked first because the settings are
    // written there.
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    // The account that may only read, as the program's setup makes it.
    cuenta_ = u"consola"_s + QString::number(QCoreApplication::applicationPid());
    Conexion &raiz = bd_.conexion();
    for (const char *maquina : {"localhost", "127.0.0.1"}) {
        const QString c = u"'"_s + cuenta_ + u"'@'"_s + QString::fromLatin1(maquina) + u"'"_s;
        VERIFICAR_BD(raiz.ejecutar(u"CREATE USER "_s + c + u" IDENTIFIED BY '"_s
                                   + QLatin1String(claveLectura) + u"'"_s),
                     raiz);
        // Only `SELECT` on the test schema: every write through this account is refused by the
        // server itself.
        VERIFICAR_BD(raiz.ejecutar(u"GRANT SELECT ON `"_s + bd_.nombre() + u"`.* TO "_s + c), raiz);
    }
    // The program's main connection, with full rights. Tests use it to check what the console did
    // and, in `administrador`, to save a record.
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
}

void TstConsolaSQL::init()
{
    // After emptying, `nota` holds exactly the one row inserted next; every count of 1 below
    // relies on it.
    QVERIFY(bd_.vaciarTablas({u"nota"_s, u"consultasql"_s}));
    VERIFICAR_BD(md().bd.ejecutar(u"INSERT INTO nota (asunto, nombre) VALUES ('Uno', 'Texto')"_s),
                 md().bd);
    // `sinCuentaDeLectura` overwrites this with an empty account.
    QVERIFY(escribirCuentaLectura({cuenta_, QLatin1String(claveLectura)}));
    mensajes_ = std::make_unique<MensajesGrabados>();
    datosSesion().esAdministrador = false;
    datosSesion().codigoUsuario = 7;
}

void TstConsolaSQL::cleanup()
{
    // Back to 60 seconds, 1,000,000 rows and 256 MiB (268,435,456 bytes), because `tiempoMaximo`
    // and `tope` change these statics.
    TformEjecucionConsultas::segundosMaximos = 60;
    TformEjecucionConsultas::maximoFilas = 1000000;
    TformEjecucionConsultas::maximoBytes = qint64(256) * 1024 * 1024;
    (void)md().bd.ejecutar(u"DROP TABLE IF EXISTS x"_s);
    mensajes_.reset();
}

bool TstConsolaSQL::ejecutar(TformEjecucionConsultas &consola, const QString &sql)
{
    // Returns what the run action returns: true when the statement ran, false when it was refused
    // or failed.
    consola.texto()->setPlainText(sql);
    return consola.actEjecutarExecute();
}

qint64 TstConsolaSQL::contar(const QString &sql)
{
    TablaResultado r;
    if (!md().bd.consultar(sql, r) || r.filas() == 0)
        return -1;
    // The column name is read from the result, because a `COUNT(*)` column is named after its
    // expression.
    return r.valor(0, r.columna(0).nombre()).toLongLong();
}

void TstConsolaSQL::sinPermiso_data()
{
    // Statements a user who is no administrator types: none of them changes anything, the
    // last one is answered with `aviso` (a warning) or `error`.
    QTest::addColumn<QStringList>("sentencias");
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<QString>("error"); // the start of the server's text
    const QString sinPermiso = u"No tiene permisos para realizar esta acción."_s;
    QTest::newRow("borrar") << QStringList {u"DELETE FROM nota"_s} << sinPermiso << QString();
    // Asking for a read-write transaction does not lift the read-only session: the first statement
    // runs, and the `INSERT` is still refused.
    QTest::newRow("transacción de escritura pedida")
            << QStringList {u"SET SESSION TRANSACTION READ WRITE"_s,
                            u"INSERT INTO nota (asunto, nombre) VALUES ('Dos', 'x')"_s}
            << sinPermiso << QString();
    QTest::newRow("crear una tabla")
            << QStringList {u"CREATE TABLE x (a int)"_s} << sinPermiso << QString();
    // The expected answer is the server's syntax error; the checks after the run prove that `nota`
    // was not dropped.
    QTest::newRow("dos sentencias") << QStringList {u"SELECT 1; DROP TABLE nota"_s} << QString()
                                    << u"You have an error in your SQL syntax"_s;
}

void TstConsolaSQL::sinPermiso()
{
    QFETCH(QStringList, sentencias);
    QFETCH(QString, aviso);
    QFETCH(QString, error);
    TformEjecucionConsultas consola;
    // Every statement but the last must run. With a single statement this range is empty.
    for (const QString &s : sentencias.mid(0, sentencias.size() - 1))
        QVERIFY(ejecutar(consola, s));
    // Only the last statement's messages are checked.
    mensajes_->limpiar();
    QVERIFY(!ejecutar(consola, sentencias.last()));
    if (!aviso.isEmpty()) {
        QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso), QStringList {aviso});
    } else {
        const QStringList errores = mensajes_->textos(Mensajes::Tipo::Error);
        QCOMPARE(errores.size(), 1);
        QVERIFY2(errores.first().contains(error), qPrintable(errores.first()));
    }
    // Nothing changed: `nota` keeps its one row and no table `x` was created.
    QCOMPARE(contar(u"SELECT COUNT(*) FROM nota"_s), 1);
    QCOMPARE(contar(u"SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                    "DATABASE() AND table_name = 'x'"_s),
             0);
    // A refused or failed run leaves no result behind.
    QCOMPARE(consola.resultado().filas(), 0);
}

void TstConsolaSQL::sinCuentaDeLectura()
{
    // With no read-only account the console refuses before any statement is sent and shows only a
    // warning.
    QVERIFY(escribirCuentaLectura({}));
    TformEjecucionConsultas consola;
    QVERIFY(!ejecutar(consola, u"SELECT * FROM nota"_s));
    QCOMPARE(
            mensajes_->textos(Mensajes::Tipo::Aviso),
            QStringList {u"La consola SQL no está disponible: falta la cuenta de solo lectura."_s});
    QCOMPARE(consola.resultado().filas(), 0);
}

void TstConsolaSQL::variasLineas()
{
    VERIFICAR_BD(md().bd.ejecutar(u"INSERT INTO nota (asunto, nombre) VALUES ('Dos', 'x')"_s),
                 md().bd);
    TformEjecucionConsultas consola;
    QVERIFY(ejecutar(consola, u"SELECT codigo,\n       asunto\n  FROM nota\n ORDER BY asunto"_s));
    // A successful query shows no message of any kind.
    QVERIFY(mensajes_->registros().isEmpty());
    const TablaResultado &r = consola.resultado();
    QCOMPARE(r.filas(), 2);
    QCOMPARE(r.columnas(), 2);
    // Ordered by `asunto`, so the row 'Dos' comes before the 'Uno' from `init`.
    QCOMPARE(r.texto(0, u"asunto"), u"Dos"_s);
    QCOMPARE(consola.rejilla()->modelo().rowCount(), 2);
    QVERIFY(consola.rejilla()->sumarioVisible());
    // Its ":" is the user's, not a parameter of the program's.
    QVERIFY(ejecutar(consola, u"SELECT '12:30' AS hora, :no"_s) == false);
    // A colon sequence inside a string literal comes back exactly as typed.
    QVERIFY(ejecutar(consola, u"SELECT '12:30:pNada' AS hora"_s));
    QCOMPARE(consola.resultado().texto(0, u"hora"), u"12:30:pNada"_s);
}

void TstConsolaSQL::textoVacio()
{
    TformEjecucionConsultas consola;
    QVERIFY(ejecutar(consola, u"SELECT * FROM nota"_s));
    QCOMPARE(consola.resultado().filas(), 1);
    // Empty text is still sent; the server's "Query was empty" error is the single message.
    QVERIFY(!ejecutar(consola, QString()));
    const QStringList errores = mensajes_->textos(Mensajes::Tipo::Error);
    QCOMPARE(errores.size(), 1);
    QVERIFY2(errores.first().contains(u"Query was empty"_s), qPrintable(errores.first()));
    // The grid was emptied before the run.
    QCOMPARE(consola.resultado().filas(), 0);
    QCOMPARE(consola.rejilla()->modelo().rowCount(), 0);
}

void TstConsolaSQL::administrador()
{
    datosSesion().esAdministrador = true;
    TformEjecucionConsultas consola;
    QVERIFY(ejecutar(consola, u"UPDATE nota SET asunto = CONCAT(asunto, '!')"_s));
    // One row is affected: the one `init` inserted.
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Informacion),
             QStringList {u"La consulta se ha ejecutado correctamente. Filas afectadas: 1."_s});
    TablaResultado r;
    VERIFICAR_BD(md().bd.consultar(u"SELECT asunto FROM nota"_s, r), md().bd);
    QCOMPARE(r.columna(0).texto(0), u"Uno!"_s);

    // What the console changes in its session stays there.
    QVERIFY(ejecutar(consola, u"SET autocommit=0"_s));
    QVERIFY(ejecutar(consola, u"USE mysql"_s));
    std::unique_ptr<Registro> nota = md().tNota.crearRegistro();
    nota->append();
    nota->asignar(u"asunto", u"Desde la ventana"_s);
    nota->asignar(u"nombre", u"Guardada"_s);
    QVERIFY(nota->post());
    Conexion nueva;
    VERIFICAR_BD(nueva.conectar(bd_.parametros()), nueva);
    VERIFICAR_BD(
            nueva.consultar(u"SELECT COUNT(*) FROM nota WHERE asunto = 'Desde la ventana'"_s, r),
            nueva);
    QCOMPARE(r.valor(0, r.columna(0).nombre()).toLongLong(), 1);
    VERIFICAR_BD(md().bd.consultar(u"SELECT DATABASE()"_s, r), md().bd);
    QCOMPARE(r.columna(0).texto(0), bd_.nombre());
}

void TstConsolaSQL::tiempoMaximo()
{
    TformEjecucionConsultas::segundosMaximos = 1;
    TformEjecucionConsultas consola;
    QElapsedTimer reloj;
    reloj.start();
    QVERIFY(!ejecutar(consola, u"SELECT SLEEP(3)"_s));
    // Under 2900 ms shows the 3-second sleep was cut off near the 1-second limit, not run to the
    // end.
    QVERIFY(reloj.elapsed() < 2900);
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Error),
             QStringList {u"La consulta ha superado el tiempo máximo de 1 segundos y se ha "
                          "cancelado."_s});
    // The user cannot lift it: the limit is set again before every statement.
    QVERIFY(ejecutar(consola, u"SET SESSION max_statement_time = 0"_s));
    mensajes_->limpiar();
    QVERIFY(!ejecutar(consola, u"SELECT SLEEP(3)"_s));
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Error).size(), 1);
}

void TstConsolaSQL::tope_data()
{
    QTest::addColumn<qint64>("maximoFilas");
    QTest::addColumn<qint64>("maximoBytes");
    QTest::addColumn<int>("leidas");
    // Ten rows of 100 bytes each.
    QTest::newRow("filas") << qint64(3) << qint64(1000000) << 3;
    QTest::newRow("bytes") << qint64(1000) << qint64(250) << 3;
    // A row cap equal to the row count does not cut anything, so no notice is shown.
    QTest::newRow("sin tope") << qint64(10) << qint64(1000000) << 10;
}

void TstConsolaSQL::tope()
{
    QFETCH(qint64, maximoFilas);
    QFETCH(qint64, maximoBytes);
    QFETCH(int, leidas);
    TformEjecucionConsultas::maximoFilas = maximoFilas;
    TformEjecucionConsultas::maximoBytes = maximoBytes;
    TformEjecucionConsultas consola;
    // `seq_1_to_10` is MariaDB's sequence table, which yields the ten rows.
    QVERIFY(ejecutar(consola, u"SELECT REPEAT('x', 100) AS t FROM seq_1_to_10"_s));
    QCOMPARE(consola.resultado().filas(), leidas);
    const QStringList informacion = mensajes_->textos(Mensajes::Tipo::Informacion);
    // The notice gives the number of rows kept and appears only when the result was cut short.
    if (leidas < 10)
        QCOMPARE(informacion,
                 QStringList {u"Se muestran las primeras "_s + QString::number(leidas)
                              + u" filas del resultado."_s});
    else
        QVERIFY(informacion.isEmpty());
    // The connection goes on working after a result cut short.
    QVERIFY(ejecutar(consola, u"SELECT 7 AS n"_s));
    QCOMPARE(consola.resultado().texto(0, u"n"), u"7"_s);
}

void TstConsolaSQL::guardarYSeleccionar()
{
    TformEjecucionConsultas consola;
    const QString sql = u"SELECT codigo\n  FROM nota"_s;
    consola.texto()->setPlainText(sql);
    // "Guardar consulta": a new saved query holding the text, named in its window and chosen.
    bool visto = false;
    // The save action blocks in a modal window. A zero-time timer fires inside that window's event
    // loop, so the lambda can work with the window while it is open.
    QTimer::singleShot(0, this, [&] {
        auto *ventana = qobject_cast<TformSQL *>(QApplication::activeModalWidget());
        QVERIFY(ventana);
        visto = true;
        QCOMPARE(ventana->registro().estado(), Registro::Estado::Insertar);
        auto *nombre = ventana->findChild<QLineEdit *>(u"nombre"_s);
        nombre->setText(u"Notas"_s);
        // `setText` does not emit `textEdited`, so it is emitted by hand, as a user's typing
        // would.
        Q_EMIT nombre->textEdited(nombre->text());
        QVERIFY(ventana->bSeleccionarClick());
    });
    // Returns only after the lambda has chosen the record and the window has closed.
    consola.actGuardarExecute();
    QVERIFY(visto);
    TablaResultado r;
    VERIFICAR_BD(md().bd.consultar(u"SELECT nombre, `sql`, modificacion FROM consultasql"_s, r),
                 md().bd);
    QCOMPARE(r.filas(), 1);
    QCOMPARE(r.texto(0, u"nombre"), u"Notas"_s);
    QCOMPARE(r.texto(0, u"sql"), sql);
    QCOMPARE(r.texto(0, u"modificacion"), u"N"_s);
    QCOMPARE(consola.texto()->toPlainText(), sql);

    // "Mostrar Informes": the chosen query replaces the whole text; "&Cerrar" drops a row
    // not stored and leaves the text alone.
    VERIFICAR_BD(md().bd.ejecutar(u"INSERT INTO consultasql (nombre, `sql`) VALUES "
                                  "('Todas', 'SELECT * FROM nota')"_s),
                 md().bd);
    consola.texto()->setPlainText(u"texto que se pierde"_s);
    visto = false;
    QTimer::singleShot(0, this, [&] {
        auto *ventana = qobject_cast<TformSQL *>(QApplication::activeModalWidget());
        QVERIFY(ventana);
        visto = true;
        // Moves to the last row, which is expected to be the query 'Todas' inserted just above.
        ventana->ultimo();
        QCOMPARE(ventana->registro().texto(u"nombre"), u"Todas"_s);
        QVERIFY(ventana->bSeleccionarClick());
    });
    consola.actInformesExecute();
    QVERIFY(visto);
    QCOMPARE(consola.texto()->toPlainText(), u"SELECT * FROM nota"_s);
    QVERIFY(ejecutar(consola, consola.texto()->toPlainText()));
    QCOMPARE(consola.resultado().filas(), 1);

    // A new, unsaved row is left open and the window is closed without choosing anything.
    QTimer::singleShot(0, this, [&] {
        auto *ventana = qobject_cast<TformSQL *>(QApplication::activeModalWidget());
        QVERIFY(ventana);
        ventana->insertar();
        ventana->findChild<QLineEdit *>(u"nombre"_s)->setText(u"Sin guardar"_s);
        ventana->bCerrarClick();
    });
    consola.actInformesExecute();
    // Still only the two stored queries, 'Notas' and 'Todas'.
    QCOMPARE(contar(u"SELECT COUNT(*) FROM consultasql"_s), 2);
    QCOMPARE(consola.texto()->toPlainText(), u"SELECT * FROM nota"_s);
}

void TstConsolaSQL::conexionCortada()
{
    // The server closed the console's session (restarted, idle too long, killed): the next
    // statement runs on a new one, with the read-only session and the time limit set again.
    TformEjecucionConsultas consola;
    QVERIFY(ejecutar(consola, u"SELECT CONNECTION_ID() AS id"_s));
    const QString id = consola.resultado().texto(0, u"id");
    // The privileged session kills the console's connection by its id.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"KILL CONNECTION "_s + id), bd_.conexion());
    mensajes_->limpiar();
    bool hecha = ejecutar(consola, u"SELECT CONNECTION_ID() AS id, @@max_statement_time AS t"_s);
    // The first run may fail with a single lost-connection error or may already run on a new
    // session; both cases are accepted.
    if (!hecha) {
        // Told once that the connection was lost; the next run works.
        QCOMPARE(mensajes_->textos(Mensajes::Tipo::Error).size(), 1);
        hecha = ejecutar(consola, u"SELECT CONNECTION_ID() AS id, @@max_statement_time AS t"_s);
    }
    QVERIFY(hecha);
    QVERIFY(consola.resultado().texto(0, u"id") != id);
    // 60 is the default restored by `cleanup`, which shows the limit was set again on the new
    // session.
    QCOMPARE(consola.resultado().valor(0, u"t").toDouble(), 60.0);
    // The new session is still read-only.
    QVERIFY(!ejecutar(consola, u"DELETE FROM nota"_s));
    QCOMPARE(contar(u"SELECT COUNT(*) FROM nota"_s), 1);
}

// Builds a `main` that creates the application object the windows need, and the `.moc` include is
// required because the `Q_OBJECT` class is declared in this `.cpp`.
QTEST_MAIN(TstConsolaSQL)
#include "tst_consolasql.moc"

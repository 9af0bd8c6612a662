/*
 * Exercises the numbering functions against a real server: the per-table and per-series counters
 * kept in contador, the serie rows that decide whether a serie appears in a number, and the
 * formatted invoice numbers built from the configuration. initTestCase builds a database holding
 * only tables and connects md().bd. init empties contador and serie, resets the configuration to
 * four digits, serie A, a year suffix and positions 1, 2, 3, and clears the recorded messages.
 * Helpers write and read rows through bd_'s own connection. cleanup fails any test that left a
 * message, so tests that expect an error must compare and clear them. Extra connections act as
 * other workstations drawing at the same time.
 */
#include "BaseDatosPrueba.h"
#include "Configuracion.h"
#include "MensajesGrabados.h"
#include "Numeracion.h"
#include "TransaccionBD.h"
#include "UnidadModuloDatos.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

using Posiciones = std::array<int, 3>;
// Registered so the three positions can be a QTest data column in numeroFacturaCliente_data; there
// {1, 2, 3} gives number, serie, year and {3, 2, 1} gives the reverse.
Q_DECLARE_METATYPE(Posiciones)

// Counters and series against a real server: first numbers, rows holding 0 or NULL, the
// per-table counter beside the per-series ones, failures, and draws from several connections.
class TstNumeracion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void primerNumeroCreaLaFila_data();
    void primerNumeroCreaLaFila();
    void filaExistente_data();
    void filaExistente();
    void contadorPorTablaNoTocaLasSeries();
    void fallos_data();
    void fallos();
    void conexionesIntercaladas();
    void hilosConConexionPropia();
    void filaCreadaPorOtroPuestoEntreMedias();

    void serieMostrarEnNumero_data();
    void serieMostrarEnNumero();
    void obtenerSeries_data();
    void obtenerSeries();
    void numeroFacturaCliente_data();
    void numeroFacturaCliente();
    void generarNumeroFactura();

private:
    // The contador rows of a table name as "serie=valor" (NULL as "serie=nulo"), by serie.
    QStringList filasContador(const QString &tabla);
    // Inserts a contador row directly; an invalid valor binds NULL, which is how the null rows of
    // filaExistente are made.
    void ponerContador(const QString &tabla, const QString &serie, const QVariant &valor);
    // Inserts a serie row; an invalid mostrar leaves mostrarennumero NULL.
    void ponerSerie(const QString &nombre, const QString &tabla, const QVariant &mostrar);
    // Opens another connection with bd_'s parameters to act as another workstation; returns
    // nullptr when connecting fails, so callers check it with QVERIFY.
    std::unique_ptr<Conexion> nuevaConexion();

    // The test database; the helpers use its conexion() to set up and inspect rows apart from
    // md().bd.
    BaseDatosPrueba bd_;
    // Holds the messages recorded while a test runs; cleanup requires it to be empty.
    MensajesGrabados mensajes_;
};

void TstNumeracion::initTestCase()
{
    QUENVALIA_CREAR_BD(bd_, BaseDatosPrueba::Contenido::Tablas);
    // md().bd connects with the same parameters, so rows written through bd_ are seen by the calls
    // under test.
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
}

void TstNumeracion::init()
{
    // Both tables are emptied before each test, so a test starts with no counter and its first
    // draw is expected to give 1.
    VERIFICAR_BD(bd_.vaciarTablas({u"contador"_s, u"serie"_s}), bd_.conexion());
    DatosConfiguracion &conf = datosConfiguracion();
    // With four characters, a counter of 7 is written 0007 by numeroFacturaCliente and
    // generarNumeroFactura.
    conf.cantidadCaracteresNumeroFactura = 4;
    conf.anio = u"/2026"_s;
    conf.serie = u"A"_s;
    // Positions 1, 2, 3 put number, serie and year suffix in that order; numeroFacturaCliente
    // overrides them per row.
    conf.posiciones = {1, 2, 3};
    mensajes_.limpiar();
}

// A draw that went wrong without the test noticing would have shown an error.
void TstNumeracion::cleanup()
{
    // Tests that expect an error, such as fallos, compare and clear the messages before this
    // point; any error texts left are joined into the failure so they can be read.
    QVERIFY2(mensajes_.registros().isEmpty(),
             qPrintable(u"Mensajes inesperados: "_s
                        + mensajes_.textos(Mensajes::Tipo::Error).join(u" | "_s)));
}

QStringList TstNumeracion::filasContador(const QString &tabla)
{
    TablaResultado r;
    // Ordering by serie puts the per-table row, whose serie is empty, before the lettered ones, as
    // in "=2", "A=11", "B=20". A failed query becomes a single "error: ..." entry, so the
    // comparison that follows fails and shows the server's text.
    if (!bd_.conexion().consultar(
                u"SELECT serie, contador FROM contador WHERE tabla = :pTabla ORDER BY serie",
                {{u"pTabla"_s, tabla}}, r))
        return {u"error: "_s + bd_.conexion().ultimoError().texto};
    QStringList filas;
    for (qsizetype i = 0; i < r.filas(); ++i) {
        // NULL is checked on the column before the integer is read, so a NULL row shows as nulo
        // rather than 0.
        const QString valor
                = r.columna(1).esNulo(i) ? u"nulo"_s : QString::number(r.entero(i, u"contador"));
        filas.append(r.texto(i, u"serie") + u'=' + valor);
    }
    return filas;
}

void TstNumeracion::ponerContador(const QString &tabla, const QString &serie, const QVariant &valor)
{
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"INSERT INTO contador (tabla, serie, contador) VALUES (:t, :s, :v)",
                         {{u"t"_s, tabla}, {u"s"_s, serie}, {u"v"_s, valor}}),
                 bd_.conexion());
}

void TstNumeracion::ponerSerie(const QString &nombre, const QString &tabla, const QVariant &mostrar)
{
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"INSERT INTO serie (nombre, tabla, mostrarennumero) VALUES (:n, :t, :m)",
                         {{u"n"_s, nombre}, {u"t"_s, tabla}, {u"m"_s, mostrar}}),
                 bd_.conexion());
}

std::unique_ptr<Conexion> TstNumeracion::nuevaConexion()
{
    auto c = std::make_unique<Conexion>();
    if (!c->conectar(bd_.parametros()))
        return nullptr;
    return c;
}

void TstNumeracion::primerNumeroCreaLaFila_data()
{
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QString>("serie"); // null: the per-table counter
    QTest::addColumn<QString>("fila");

    // Per series, the row's serie is the name given, so after one draw it reads B=1.
    QTest::newRow("por serie") << u"factura"_s << u"B"_s << u"B="_s;
    // A null serie draws the per-table counter, whose row is stored with an empty serie and so
    // reads =1.
    QTest::newRow("por tabla") << u"partetrabajo"_s << QString() << u"="_s;
}

void TstNumeracion::primerNumeroCreaLaFila()
{
    QFETCH(QString, tabla);
    QFETCH(QString, serie);
    QFETCH(QString, fila);
    auto sacar = [&] {
        return serie.isNull() ? obtenerContador(tabla) : obtenerContadorSerie(serie, tabla);
    };
    // The first draw finds no row, creates it and returns 1; later draws increment that same row,
    // so after three draws there is still one row, holding 3.
    QCOMPARE(sacar(), 1);
    QCOMPARE(filasContador(tabla), QStringList {fila + u'1'});
    QCOMPARE(sacar(), 2);
    QCOMPARE(sacar(), 3);
    QCOMPARE(filasContador(tabla), QStringList {fila + u'3'});
}

void TstNumeracion::filaExistente_data()
{
    QTest::addColumn<QString>("serieFila");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("serie"); // as the caller gives it; null: per-table counter
    QTest::addColumn<qint64>("primero");

    // A row holding 0 or NULL gives 1 on the first draw, as if no row were there, and that row is
    // updated rather than a second one added.
    QTest::newRow("cero") << u"A"_s << QVariant(0) << u"A"_s << qint64(1);
    QTest::newRow("nulo") << u"A"_s << QVariant() << u"A"_s << qint64(1);
    // The per-table row has an empty serie while the caller passes a null one; both must reach the
    // same row.
    QTest::newRow("cero por tabla") << QString(u""_s) << QVariant(0) << QString() << qint64(1);
    QTest::newRow("nulo por tabla") << QString(u""_s) << QVariant() << QString() << qint64(1);
    // A row at 41 continues from it: 42, then 43.
    QTest::newRow("con valor") << u"A"_s << QVariant(41) << u"A"_s << qint64(42);
    // The caller's lower-case serie finds the upper-case row, and the stored serie keeps its case,
    // so the row reads A=43.
    QTest::newRow("serie en otra caja") << u"A"_s << QVariant(41) << u"a"_s << qint64(42);
}

// A row that exists is never inserted again, whatever it holds.
void TstNumeracion::filaExistente()
{
    QFETCH(QString, serieFila);
    QFETCH(QVariant, valor);
    QFETCH(QString, serie);
    QFETCH(qint64, primero);
    ponerContador(u"factura"_s, serieFila, valor);
    auto sacar = [&] {
        return serie.isNull() ? obtenerContador(u"factura"_s)
                              : obtenerContadorSerie(serie, u"factura"_s);
    };
    QCOMPARE(sacar(), primero);
    QCOMPARE(sacar(), primero + 1);
    // Exactly one row remains, with its original serie and the last number drawn.
    QCOMPARE(filasContador(u"factura"_s),
             QStringList {serieFila + u'=' + QString::number(primero + 1)});
}

void TstNumeracion::contadorPorTablaNoTocaLasSeries()
{
    // Series rows at 10 and 20 must not be read as the per-table counter, which starts its own
    // empty-serie row at 1.
    ponerContador(u"factura"_s, u"A"_s, 10);
    ponerContador(u"factura"_s, u"B"_s, 20);
    QCOMPARE(obtenerContador(u"factura"_s), 1);
    QCOMPARE(obtenerContador(u"factura"_s), 2);
    // The A row continues from 10; B stays at 20 because nothing drew it.
    QCOMPARE(obtenerContadorSerie(u"A"_s, u"factura"_s), 11);
    QCOMPARE(filasContador(u"factura"_s), (QStringList {u"=2"_s, u"A=11"_s, u"B=20"_s}));
}

void TstNumeracion::fallos_data()
{
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QString>("serie"); // null: per-table counter
    QTest::addColumn<bool>("sinTabla");
    QTest::addColumn<QString>("mensaje");

    // The texts must match the recorded messages exactly, accents included.
    const QString noGenerado = u"El código no ha podido generarse automáticamente."_s;
    const QString noGuardado = u"El contador no se ha guardado correctamente."_s;
    // With contador renamed away, neither the increment nor the insert can run.
    QTest::newRow("sin tabla contador, por serie") << u"factura"_s << u"A"_s << true << noGenerado;
    QTest::newRow("sin tabla contador, por tabla")
            << u"partetrabajo"_s << QString() << true << noGenerado;
    // The increment finds no row and the insert is refused (longer than the column).
    QTest::newRow("serie demasiado larga") << u"factura"_s << u"ABC"_s << false << noGuardado;
    // 101 characters are too long for the tabla column, so the per-table insert is refused the
    // same way.
    QTest::newRow("tabla demasiado larga")
            << QString(101, u't') << QString() << false << noGuardado;
}

void TstNumeracion::fallos()
{
    QFETCH(QString, tabla);
    QFETCH(QString, serie);
    QFETCH(bool, sinTabla);
    QFETCH(QString, mensaje);
    Conexion &c = bd_.conexion();
    // A stored row at 5 shows at the end that a failed draw changes nothing, including rows of
    // other series.
    ponerContador(u"factura"_s, u"A"_s, 5);
    if (sinTabla)
        VERIFICAR_BD(c.ejecutar(u"RENAME TABLE contador TO contador_aparte"), c);
    // If a check returns early, the guard renames the table back so later tests find contador.
    auto restaurar = qScopeGuard([&] {
        if (sinTabla)
            (void)c.ejecutar(u"RENAME TABLE contador_aparte TO contador");
    });

    const qint64 numero
            = serie.isNull() ? obtenerContador(tabla) : obtenerContadorSerie(serie, tabla);
    // A failed draw still returns 1 and shows exactly one error message; that message is compared
    // and then cleared so cleanup passes.
    QCOMPARE(numero, 1);
    QCOMPARE(mensajes_.registros(),
             (QList<MensajesGrabados::Registro> {{Mensajes::Tipo::Error, mensaje}}));
    mensajes_.limpiar();
    // The guard is dismissed and the rename is done under VERIFICAR_BD, so a restore that fails is
    // reported rather than ignored.
    restaurar.dismiss();
    if (sinTabla)
        VERIFICAR_BD(c.ejecutar(u"RENAME TABLE contador_aparte TO contador"), c);
    // Nothing was stored.
    TablaResultado r;
    VERIFICAR_BD(c.consultar(u"SELECT tabla, serie, contador FROM contador", r), c);
    // Only the seeded row remains, still at 5.
    QCOMPARE(r.filas(), 1);
    QCOMPARE(r.entero(0, u"contador"), 5);
}

void TstNumeracion::conexionesIntercaladas()
{
    std::vector<std::unique_ptr<Conexion>> puestos;
    // Three connections act as three workstations.
    for (int i = 0; i < 3; ++i) {
        puestos.push_back(nuevaConexion());
        QVERIFY(puestos.back());
    }
    // The order mixes repeats and switches, so a connection that kept its own copy of the counter
    // would repeat or skip a number.
    const int orden[] = {0, 1, 0, 2, 2, 1, 0, 1};
    qint64 esperado = 0;
    for (const int p : orden)
        QCOMPARE(obtenerContadorSerie(*puestos[static_cast<size_t>(p)], u"A"_s, u"factura"_s),
                 ++esperado);
    // The default connection then takes the ninth number, leaving one row, A=9.
    QCOMPARE(obtenerContadorSerie(u"A"_s, u"factura"_s), ++esperado);
    QCOMPARE(filasContador(u"factura"_s), QStringList {u"A="_s + QString::number(esperado)});
}

// Workstations drawing at the same moment, the first draws racing to create the row.
void TstNumeracion::hilosConConexionPropia()
{
    // 8 threads drawing 40 numbers each must end with the numbers 1 to 320, each exactly once.
    constexpr int hilos = 8;
    constexpr int porHilo = 40;
    // Each thread gets its own connection, and all of them are made before any thread starts.
    std::vector<std::unique_ptr<Conexion>> conexiones;
    for (int i = 0; i < hilos; ++i) {
        conexiones.push_back(nuevaConexion());
        QVERIFY(conexiones.back());
    }
    // Each thread pushes only into its own vector, so the vectors need no lock.
    std::vector<std::vector<qint64>> numeros(hilos);
    {
        // The jthreads live in this inner block; leaving it joins all of them before the results
        // are read.
        std::vector<std::jthread> trabajadores;
        for (int i = 0; i < hilos; ++i) {
            trabajadores.emplace_back([&, i] {
                for (int n = 0; n < porHilo; ++n)
                    numeros[static_cast<size_t>(i)].push_back(obtenerContadorSerie(
                            *conexiones[static_cast<size_t>(i)], u"C"_s, u"factura"_s));
            });
        }
    }
    std::vector<qint64> todos;
    for (const auto &deUnHilo : numeros) {
        // Each workstation sees its own numbers grow.
        QVERIFY(std::is_sorted(deUnHilo.begin(), deUnHilo.end()));
        todos.insert(todos.end(), deUnHilo.begin(), deUnHilo.end());
    }
    // Sorting the union and comparing it with 1..320 catches both duplicates and gaps.
    std::sort(todos.begin(), todos.end());
    std::vector<qint64> esperados(hilos * porHilo);
    std::iota(esperados.begin(), esperados.end(), 1);
    QCOMPARE(todos, esperados);
    // The single row ends at 320.
    QCOMPARE(filasContador(u"factura"_s), QStringList {u"C="_s + QString::number(hilos * porHilo)});
}

// Another workstation creates the row after our increment found none and before our insert:
// the insert meets the duplicate key and the increment, run again, takes the next number.
void TstNumeracion::filaCreadaPorOtroPuestoEntreMedias()
{
    std::unique_ptr<Conexion> otro = nuevaConexion();
    std::unique_ptr<Conexion> puesto = nuevaConexion();
    QVERIFY(otro && puesto);
    // A test that goes wrong must not wait for the server's default of 50 seconds.
    VERIFICAR_BD(puesto->ejecutar(u"SET SESSION innodb_lock_wait_timeout = 10"), *puesto);
    // The test's own connection watches the server for a waiting transaction.
    Conexion &vigia = bd_.conexion();
    // The other workstation's lock on the empty key range holds our insert back (not our
    // increment, which only reads the range).
    TransaccionBD transaccion(*otro);
    QVERIFY2(transaccion.abierta(), qPrintable(transaccion.error().texto));
    TablaResultado r;
    VERIFICAR_BD(otro->consultar(u"SELECT * FROM contador WHERE tabla = 'factura' AND serie = 'D' "
                                 "FOR UPDATE",
                                 r),
                 *otro);
    qint64 numero = 0;
    // The draw runs on its own thread because its insert blocks until the other workstation
    // commits.
    std::jthread hilo([&] { numero = obtenerContadorSerie(*puesto, u"D"_s, u"factura"_s); });

    bool esperando = false;
    QElapsedTimer reloj;
    reloj.start();
    // Polls every 20 ms, for at most 20 seconds, for any transaction in LOCK WAIT. This shows the
    // draw's insert has reached the lock before the other workstation creates the row.
    while (!esperando && reloj.elapsed() < 20000) {
        QThread::msleep(20);
        if (vigia.consultar(u"SELECT COUNT(*) FROM information_schema.innodb_trx "
                            "WHERE trx_state = 'LOCK WAIT'",
                            r))
            esperando = r.columna(0).entero(0) > 0;
    }
    // The other workstation creates D at 5 and commits, releasing the lock; the waiting insert
    // then meets the duplicate key, and the draw increments 5 to 6.
    const bool creada = otro->ejecutar(
            u"INSERT INTO contador (tabla, serie, contador) VALUES ('factura', 'D', 5)");
    // The commit and the join come before any check, so an early return cannot leave the thread
    // blocked behind the open transaction.
    QVERIFY2(transaccion.confirmar(), qPrintable(transaccion.error().texto));
    hilo.join();
    // Without the wait the race was never set up, so the test fails instead of passing by chance.
    QVERIFY2(esperando, "el alta del contador no llegó a esperar");
    QVERIFY(creada);
    QCOMPARE(numero, 6);
    QCOMPARE(filasContador(u"factura"_s), QStringList {u"D=6"_s});
}

void TstNumeracion::serieMostrarEnNumero_data()
{
    QTest::addColumn<bool>("hayFila"); // the serie row ("A", "factura")
    QTest::addColumn<QVariant>("mostrar"); // its mostrarennumero; invalid for NULL
    QTest::addColumn<QString>("serie");
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<bool>("resultado");

    // Only an upper-case S shows the serie; N, NULL, a lower-case s and a missing row do not.
    QTest::newRow("S") << true << QVariant(u"S"_s) << u"A"_s << u"factura"_s << true;
    QTest::newRow("N") << true << QVariant(u"N"_s) << u"A"_s << u"factura"_s << false;
    QTest::newRow("nulo") << true << QVariant() << u"A"_s << u"factura"_s << false;
    QTest::newRow("s minúscula") << true << QVariant(u"s"_s) << u"A"_s << u"factura"_s << false;
    QTest::newRow("sin fila") << false << QVariant() << u"A"_s << u"factura"_s << false;
    // Serie and table are matched whatever their case, unlike the S value itself.
    QTest::newRow("otra caja") << true << QVariant(u"S"_s) << u"a"_s << u"FACTURA"_s << true;
    // A serie row belongs to one table; the same name under another table is not found.
    QTest::newRow("otra tabla") << true << QVariant(u"S"_s) << u"A"_s << u"albaran"_s << false;
}

void TstNumeracion::serieMostrarEnNumero()
{
    QFETCH(bool, hayFila);
    QFETCH(QVariant, mostrar);
    QFETCH(QString, serie);
    QFETCH(QString, tabla);
    QFETCH(bool, resultado);
    if (hayFila)
        ponerSerie(u"A"_s, u"factura"_s, mostrar);
    // The :: prefix calls the free function rather than this slot of the same name.
    QCOMPARE(::serieMostrarEnNumero(serie, tabla), resultado);
}

void TstNumeracion::obtenerSeries_data()
{
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QStringList>("series");

    // A null table lists series from every table, and A, which both tables have, appears once.
    QTest::newRow("todas las tablas, cada nombre una vez")
            << QString() << QStringList {u"A"_s, u"B"_s, u"C"_s};
    QTest::newRow("una tabla") << u"factura"_s << QStringList {u"A"_s, u"B"_s};
    // A table with no serie rows gives an empty list, not an error.
    QTest::newRow("tabla sin series") << u"albaranproveedor"_s << QStringList {};
}

void TstNumeracion::obtenerSeries()
{
    QFETCH(QString, tabla);
    QFETCH(QStringList, series);
    ponerSerie(u"A"_s, u"factura"_s, u"S"_s);
    ponerSerie(u"B"_s, u"factura"_s, u"N"_s);
    ponerSerie(u"A"_s, u"partetrabajo"_s, u"S"_s);
    ponerSerie(u"C"_s, u"partetrabajo"_s, u"S"_s);
    QStringList obtenidas = ::obtenerSeries(tabla);
    obtenidas.sort(); // the server's order is not fixed
    QCOMPARE(obtenidas, series);
}

void TstNumeracion::numeroFacturaCliente_data()
{
    QTest::addColumn<QVariant>("mostrar"); // invalid: no serie row
    QTest::addColumn<Posiciones>("posiciones");
    QTest::addColumn<QString>("numero");

    // The counter at 6 draws 7, padded to four characters, followed by the serie when it is shown
    // and then the year suffix.
    QTest::newRow("serie mostrada") << QVariant(u"S"_s) << Posiciones {1, 2, 3} << u"0007A/2026"_s;
    QTest::newRow("serie no mostrada")
            << QVariant(u"N"_s) << Posiciones {1, 2, 3} << u"0007/2026"_s;
    // With no serie row the serie is left out, as with N.
    QTest::newRow("serie sin fila") << QVariant() << Posiciones {1, 2, 3} << u"0007/2026"_s;
    // Reversed positions put the year suffix first and the number last.
    QTest::newRow("orden invertido") << QVariant(u"S"_s) << Posiciones {3, 2, 1} << u"/2026A0007"_s;
}

void TstNumeracion::numeroFacturaCliente()
{
    QFETCH(QVariant, mostrar);
    QFETCH(Posiciones, posiciones);
    QFETCH(QString, numero);
    if (mostrar.isValid())
        ponerSerie(u"A"_s, u"factura"_s, mostrar);
    // Every row draws from the same counter, so each ends at A=7 whether or not the serie is
    // shown.
    ponerContador(u"factura"_s, u"A"_s, 6);
    datosConfiguracion().posiciones = posiciones;
    QCOMPARE(::numeroFacturaCliente(u"A"_s), numero);
    QCOMPARE(filasContador(u"factura"_s), QStringList {u"A=7"_s});
}

// The supplier-invoice fallback has its own counter and always shows the "Serie" setting.
void TstNumeracion::generarNumeroFactura()
{
    ponerSerie(u"B"_s, u"factura"_s, u"N"_s);
    ponerContador(u"factura"_s, u"A"_s, 6);
    datosConfiguracion().serie = u"B"_s;
    // The per-table counter gives 1, then 2; the A row at 6 is not used even though A is a serie
    // of factura.
    QCOMPARE(::generarNumeroFactura(), u"0001B/2026"_s);
    QCOMPARE(::generarNumeroFactura(), u"0002B/2026"_s);
    // The per-table row sorts first, and A stays at 6.
    QCOMPARE(filasContador(u"factura"_s), (QStringList {u"=2"_s, u"A=6"_s}));
}

QTEST_GUILESS_MAIN(TstNumeracion)
#include "tst_numeracion.moc"

/*
 * Exercises the shared lookup and update procedures against a real server loaded with tables and
 * initial data. initTestCase builds the database and connects md().bd. init empties the tables the
 * tests write to and clears the recorded messages. cleanup requires that no message was recorded
 * and that md().tc.conexion() is still &md().bd. Each test seeds rows through bd_'s own connection
 * with insertar, calls one procedure, then reads rows back with leer to check what changed. Read
 * failures are provoked by renaming a table or naming an unknown column, and must come back in the
 * ResultadoBD with the server's error number, the statement and an empty or zero value. Stock
 * returns run inside a TransaccionBD on md().bd, to show that the caller's commit or rollback
 * decides what stays.
 */
#include "BaseDatosPrueba.h"
#include "MensajesGrabados.h"
#include "TransaccionBD.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QTest>

#include <initializer_list>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

// The shared procedures against a real server: lookups by code, stock and cost-price updates,
// invoiced work orders, duplicate checks, parameters and the table list.
class TstProcedimientos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void obtenerNombre_data();
    void obtenerNombre();
    void obtenerCampo_data();
    void obtenerCampo();
    void errorDeLecturaLlegaAlLlamador();
    void obtenerDiasFormaPago_data();
    void obtenerDiasFormaPago();
    void obtenerPrecioVentaArticulo();
    void obtenerPreciosTercero();
    void obtenerEmailTecnicoUsuario();
    void obtenerEmailContacto_data();
    void obtenerEmailContacto();
    void actualizarStock_data();
    void actualizarStock();
    void devolverStock_data();
    void devolverStock();
    void devolverStockFallaALaMitad();
    void actualizarPrecioCompra_data();
    void actualizarPrecioCompra();
    void marcarParteFacturado();
    void existeValor_data();
    void existeValor();
    void obtenerParametro();
    void obtenerTablas();
    void obtenerTablasDeOtraConexion();

private:
    // Runs an insert and returns the new row's code from nuevoCodigo; on failure it records a test
    // failure with the server's text and returns -1.
    qint64 insertar(const QString &sql, const Parametros &parametros = {});
    // Reads with codigo bound to :pCodigo; on failure it records a test failure and returns the
    // empty table.
    TablaResultado leer(const QString &sql, qint64 codigo);
    // A line of the customer invoice `factura`.
    void lineaFactura(qint64 factura, const QVariant &material, double cantidad);
    // The stock given back by a customer invoice's article lines, in the order of the lines.
    static DevolucionStock devolucionFactura(bool sumar);

    // The test database, whose connection seeds and inspects rows apart from md().bd.
    BaseDatosPrueba bd_;
    // Collects the messages shown during a test; cleanup requires none.
    MensajesGrabados mensajes_;
};

void TstProcedimientos::initTestCase()
{
    // Initial data is needed because obtenerParametro reads parameter rows that these tests never
    // insert.
    QUENVALIA_CREAR_BD(bd_, BaseDatosPrueba::Contenido::TablasYDatosIniciales);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
}

void TstProcedimientos::init()
{
    // Only the tables the tests write to are emptied; parametro and the rest keep their initial
    // data.
    VERIFICAR_BD(
            bd_.vaciarTablas({u"material"_s, u"tercero"_s, u"formapago"_s, u"usuario"_s,
                              u"tecnico"_s, u"contacto"_s, u"partetrabajo"_s, u"facturadetalle"_s}),
            bd_.conexion());
    mensajes_.limpiar();
}

// None of these procedures talks to the user.
void TstProcedimientos::cleanup()
{
    QVERIFY(mensajes_.registros().isEmpty());
    QVERIFY(md().tc.conexion() == &md().bd);
}

qint64 TstProcedimientos::insertar(const QString &sql, const Parametros &parametros)
{
    ResultadoEjecucion r;
    if (!bd_.conexion().ejecutar(sql, parametros, &r)) {
        QTest::qFail(qPrintable(bd_.conexion().ultimoError().texto), __FILE__, __LINE__);
        return -1;
    }
    return static_cast<qint64>(r.nuevoCodigo);
}

TablaResultado TstProcedimientos::leer(const QString &sql, qint64 codigo)
{
    TablaResultado r;
    if (!bd_.conexion().consultar(sql, {{u"pCodigo"_s, codigo}}, r))
        QTest::qFail(qPrintable(bd_.conexion().ultimoError().texto), __FILE__, __LINE__);
    return r;
}

void TstProcedimientos::lineaFactura(qint64 factura, const QVariant &material, double cantidad)
{
    insertar(u"INSERT INTO facturadetalle (codigofactura, codigomaterial, cantidad) "
             "VALUES (:f, :m, :c)"_s,
             {{u"f"_s, factura}, {u"m"_s, material}, {u"c"_s, cantidad}});
}

DevolucionStock TstProcedimientos::devolucionFactura(bool sumar)
{
    // The statement itself filters out lines without an article, and ORDER BY codigo returns the
    // lines in the order they were inserted.
    return {u"¿?"_s,
            u"SELECT cantidad, codigomaterial FROM facturadetalle WHERE CodigoFactura = :pCodigo "
            "AND codigomaterial is not null ORDER BY codigo"_s,
            sumar};
}

void TstProcedimientos::obtenerNombre_data()
{
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<bool>("existe");
    QTest::addColumn<QString>("nombre");

    // Each table is looked up by its code and read through its nombre column.
    QTest::newRow("tercero") << u"tercero"_s << true << u"Peña Hermanos"_s;
    QTest::newRow("forma de pago") << u"formapago"_s << true << u"Contado"_s;
    // A code with no row is not an error: ok() holds and the name is empty.
    QTest::newRow("código que no existe") << u"tercero"_s << false << QString();
}

void TstProcedimientos::obtenerNombre()
{
    QFETCH(QString, tabla);
    QFETCH(bool, existe);
    QFETCH(QString, nombre);
    // 999 has no row, since init emptied tercero.
    qint64 codigo = 999;
    if (existe)
        codigo = insertar(u"INSERT INTO "_s + tabla + u" (nombre) VALUES (:n)"_s,
                          {{u"n"_s, nombre}});
    const ResultadoBD<QString> r = ::obtenerNombre(codigo, tabla);
    QVERIFY(r.ok());
    QCOMPARE(r.valor, nombre);
}

void TstProcedimientos::obtenerCampo_data()
{
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QString>("valor");

    // A number comes back as its text, and NULL as a null QString.
    QTest::newRow("texto") << u"descripcion"_s << u"A treinta días"_s;
    QTest::newRow("número") << u"dias"_s << u"30"_s;
    QTest::newRow("nulo") << u"codusuarioa"_s << QString();
}

void TstProcedimientos::obtenerCampo()
{
    QFETCH(QString, columna);
    QFETCH(QString, valor);
    const qint64 codigo = insertar(
            u"INSERT INTO formapago (nombre, descripcion, dias) VALUES ('30', 'A treinta días', 30)"_s);
    ResultadoBD<QString> r = ::obtenerCampo(codigo, u"formapago"_s, columna);
    QVERIFY(r.ok());
    QCOMPARE(r.valor, valor);
    // The next code has no row, which is also ok() with an empty value.
    r = ::obtenerCampo(codigo + 1, u"formapago"_s, columna);
    QVERIFY(r.ok());
    QCOMPARE(r.valor, QString());
}

// The procedures whose failure is the caller's to show hand over the server's error.
void TstProcedimientos::errorDeLecturaLlegaAlLlamador()
{
    // 1146 is the server's error for a missing table; the statement is kept so the caller can show
    // what failed.
    const ResultadoBD<QString> nombre = ::obtenerNombre(1, u"no_existe"_s);
    QVERIFY(!nombre.ok());
    QCOMPARE(nombre.error.numero, 1146u);
    QVERIFY(nombre.error.sentencia.contains(u"no_existe"));
    QCOMPARE(nombre.valor, QString());

    // 1054 is the server's error for an unknown column.
    const ResultadoBD<QString> campo = ::obtenerCampo(1, u"tercero"_s, u"no_existe"_s);
    QCOMPARE(campo.error.numero, 1054u);

    // A failed duplicate check reports false as well as the error.
    const ResultadoBD<bool> duplicado = ::existeValor(u"x"_s, u"material"_s, u"no_existe"_s);
    QCOMPARE(duplicado.error.numero, 1054u);
    QVERIFY(!duplicado.valor);

    Conexion &c = bd_.conexion();
    // formapago is renamed back before any check, so a failing comparison cannot leave it missing
    // for later tests.
    VERIFICAR_BD(c.ejecutar(u"RENAME TABLE formapago TO formapago_aparte"), c);
    const ResultadoBD<qint64> dias = ::obtenerDiasFormaPago(1);
    VERIFICAR_BD(c.ejecutar(u"RENAME TABLE formapago_aparte TO formapago"), c);
    QCOMPARE(dias.error.numero, 1146u);
    // The days come back as 0 alongside the error.
    QCOMPARE(dias.valor, 0);
}

void TstProcedimientos::obtenerDiasFormaPago_data()
{
    QTest::addColumn<bool>("hayTercero");
    QTest::addColumn<bool>("conForma");
    QTest::addColumn<QVariant>("dias");
    QTest::addColumn<qint64>("resultado");

    QTest::newRow("treinta días") << true << true << QVariant(30) << qint64(30);
    // A customer without a payment method, a method with NULL days and a missing customer all give
    // 0 with ok(), not an error.
    QTest::newRow("sin forma de pago") << true << false << QVariant() << qint64(0);
    QTest::newRow("forma sin días") << true << true << QVariant() << qint64(0);
    QTest::newRow("tercero que no existe") << false << false << QVariant() << qint64(0);
}

void TstProcedimientos::obtenerDiasFormaPago()
{
    QFETCH(bool, hayTercero);
    QFETCH(bool, conForma);
    QFETCH(QVariant, dias);
    QFETCH(qint64, resultado);
    const qint64 forma = insertar(u"INSERT INTO formapago (nombre, dias) VALUES ('f', :d)"_s,
                                  {{u"d"_s, dias}});
    // 999 stands for a customer with no row.
    qint64 tercero = 999;
    // With conForma off, codigoformapago stays NULL; the formapago row is inserted either way.
    if (hayTercero)
        tercero = insertar(u"INSERT INTO tercero (nombre, codigoformapago) VALUES ('t', :f)"_s,
                           {{u"f"_s, conForma ? QVariant(forma) : QVariant()}});
    const ResultadoBD<qint64> r = ::obtenerDiasFormaPago(tercero);
    QVERIFY(r.ok());
    QCOMPARE(r.valor, resultado);
}

void TstProcedimientos::obtenerPrecioVentaArticulo()
{
    const qint64 codigo
            = insertar(u"INSERT INTO material (nombre, precioventa) VALUES ('Cable HDMI', 12.5)"_s);
    // nombre starts with a value, so the test shows that it is overwritten, and cleared when the
    // article is missing.
    QString nombre = u"anterior"_s;
    QCOMPARE(::obtenerPrecioVentaArticulo(codigo, nombre), 12.5);
    QCOMPARE(nombre, u"Cable HDMI"_s);
    // A missing article gives price 0 and an empty name.
    QCOMPARE(::obtenerPrecioVentaArticulo(codigo + 1, nombre), 0.0);
    QCOMPARE(nombre, QString());
}

void TstProcedimientos::obtenerPreciosTercero()
{
    const qint64 codigo = insertar(
            u"INSERT INTO tercero (nombre, preciohora, porcentajedto, preciodesplazamiento) "
            "VALUES ('t', 30, 5, 12)"_s);
    // A customer with no prices has NULL columns, which are read as 0.
    const qint64 sinPrecios = insertar(u"INSERT INTO tercero (nombre) VALUES ('vacío')"_s);
    // The outputs start at -1 so each call is seen to write them.
    double dto = -1;
    double desplazamiento = -1;
    QCOMPARE(::obtenerPreciosTercero(codigo, dto, desplazamiento), 30.0);
    QCOMPARE(dto, 5.0);
    QCOMPARE(desplazamiento, 12.0);
    QCOMPARE(::obtenerPreciosTercero(sinPrecios, dto, desplazamiento), 0.0);
    QCOMPARE(dto, 0.0);
    QCOMPARE(desplazamiento, 0.0);
    // They are reset to -1 again, so the missing customer is seen to zero them too.
    dto = desplazamiento = -1;
    QCOMPARE(::obtenerPreciosTercero(sinPrecios + 1, dto, desplazamiento), 0.0);
    QCOMPARE(dto, 0.0);
    QCOMPARE(desplazamiento, 0.0);
}

void TstProcedimientos::obtenerEmailTecnicoUsuario()
{
    // Only email1 and the technician's nombre are returned; email2 is not used.
    const qint64 tecnico = insertar(
            u"INSERT INTO tecnico (nombre, email1, email2) VALUES ('Ana', 'ana@x.es', 'b@x.es')"_s);
    const qint64 conTecnico = insertar(
            u"INSERT INTO usuario (nick, codigotecnico) VALUES ('ana', :t)"_s, {{u"t"_s, tecnico}});
    const qint64 sinTecnico = insertar(u"INSERT INTO usuario (nick) VALUES ('luis')"_s);
    QString email;
    QString nombre;
    QVERIFY(::obtenerEmailTecnicoUsuario(conTecnico, email, nombre));
    QCOMPARE(email, u"ana@x.es"_s);
    QCOMPARE(nombre, u"Ana"_s);
    // Both outputs get a marker value that the false cases must leave untouched.
    email = nombre = u"sin tocar"_s;
    // A user without a technician and a user that does not exist both give false.
    QVERIFY(!::obtenerEmailTecnicoUsuario(sinTecnico, email, nombre));
    QVERIFY(!::obtenerEmailTecnicoUsuario(sinTecnico + 1, email, nombre));
    QCOMPARE(email, u"sin tocar"_s);
    QCOMPARE(nombre, u"sin tocar"_s);
}

void TstProcedimientos::obtenerEmailContacto_data()
{
    QTest::addColumn<QVariantList>("direcciones"); // empresa1, empresa2, particular1, particular2
    QTest::addColumn<QString>("email");

    const QVariant nulo;
    // The four addresses are tried in the order empresa1, empresa2, particular1, particular2, and
    // the first non-empty one wins.
    QTest::newRow("empresa 1 primero")
            << QVariantList {u"e1@x.es"_s, u"e2@x.es"_s, u"p1@x.es"_s, u"p2@x.es"_s}
            << u"e1@x.es"_s;
    QTest::newRow("empresa 2") << QVariantList {nulo, u"e2@x.es"_s, u"p1@x.es"_s, nulo}
                               << u"e2@x.es"_s;
    // Empty strings are skipped just like NULL.
    QTest::newRow("vacío no cuenta")
            << QVariantList {u""_s, u""_s, u"p1@x.es"_s, nulo} << u"p1@x.es"_s;
    QTest::newRow("solo particular 2")
            << QVariantList {nulo, nulo, nulo, u"p2@x.es"_s} << u"p2@x.es"_s;
    // With none set, the result is empty.
    QTest::newRow("ninguna") << QVariantList {nulo, u""_s, nulo, u""_s} << QString();
}

void TstProcedimientos::obtenerEmailContacto()
{
    QFETCH(QVariantList, direcciones);
    QFETCH(QString, email);
    // emailempresa3 and emailparticular3 are not among the four looked at.
    const qint64 codigo = insertar(
            u"INSERT INTO contacto (nombre, emailempresa1, emailempresa2, emailparticular1, "
            "emailparticular2, emailempresa3, emailparticular3) "
            "VALUES ('c', :e1, :e2, :p1, :p2, 'e3@x.es', 'p3@x.es')"_s,
            {{u"e1"_s, direcciones[0]},
             {u"e2"_s, direcciones[1]},
             {u"p1"_s, direcciones[2]},
             {u"p2"_s, direcciones[3]}});
    QCOMPARE(::obtenerEmailContacto(codigo), email);
    // A missing contact gives an empty address.
    QCOMPARE(::obtenerEmailContacto(codigo + 1), QString());
}

void TstProcedimientos::actualizarStock_data()
{
    QTest::addColumn<QVariant>("stock");
    QTest::addColumn<bool>("sumar");
    QTest::addColumn<double>("cantidad");
    QTest::addColumn<double>("resultado");

    QTest::newRow("sumar") << QVariant(10.0) << true << 2.5 << 12.5;
    QTest::newRow("restar") << QVariant(10.0) << false << 3.0 << 7.0;
    // Stock may go below zero: 1 - 3 = -2.
    QTest::newRow("restar por debajo de cero") << QVariant(1.0) << false << 3.0 << -2.0;
    // NULL stock counts as 0, so adding 5 gives 5 and taking 2 gives -2.
    QTest::newRow("sumar a vacío") << QVariant() << true << 5.0 << 5.0;
    QTest::newRow("restar de vacío") << QVariant() << false << 2.0 << -2.0;
}

void TstProcedimientos::actualizarStock()
{
    QFETCH(QVariant, stock);
    QFETCH(bool, sumar);
    QFETCH(double, cantidad);
    QFETCH(double, resultado);
    const qint64 codigo = insertar(u"INSERT INTO material (nombre, stock) VALUES ('a', :s)"_s,
                                   {{u"s"_s, stock}});
    // A second article at 100 shows that only the row with the given code moves.
    const qint64 otro = insertar(u"INSERT INTO material (nombre, stock) VALUES ('b', 100)"_s);
    ResultadoBD<bool> r = ::actualizarStock(sumar, codigo, cantidad);
    QVERIFY(r.ok());
    // valor true means the row was found and updated.
    QVERIFY(r.valor);
    QCOMPARE(
            leer(u"SELECT stock FROM material WHERE codigo = :pCodigo"_s, codigo).real(0, u"stock"),
            resultado);
    // Movements add up.
    r = ::actualizarStock(sumar, codigo, cantidad);
    QVERIFY(r.ok());
    QCOMPARE(
            leer(u"SELECT stock FROM material WHERE codigo = :pCodigo"_s, codigo).real(0, u"stock"),
            resultado + (sumar ? cantidad : -cantidad));
    QCOMPARE(leer(u"SELECT stock FROM material WHERE codigo = :pCodigo"_s, otro).real(0, u"stock"),
             100.0);
    // A code with no row is ok() with valor false, because the update matched nothing.
    r = ::actualizarStock(sumar, otro + 1, cantidad);
    QVERIFY(r.ok());
    QVERIFY(!r.valor);
}

void TstProcedimientos::devolverStock_data()
{
    QTest::addColumn<bool>("sumar");
    QTest::addColumn<bool>("confirmar");
    QTest::addColumn<double>("stockA");
    QTest::addColumn<double>("stockB");

    // A holds 10 and has two lines (2 and 1.5), B is empty and has one line (3).
    QTest::newRow("devuelve") << true << true << 13.5 << 3.0;
    // Taking away: A becomes 10 - 2 - 1.5 = 6.5, and B becomes 0 - 3 = -3.
    QTest::newRow("quita") << false << true << 6.5 << -3.0;
    // Without a commit both stay as they were; B's NULL stock reads as 0.0.
    QTest::newRow("la transacción que no se confirma lo deshace") << true << false << 10.0 << 0.0;
}

// The stock given back by a deleted invoice: only its own lines with an article move, each by
// its quantity, inside the caller's transaction.
void TstProcedimientos::devolverStock()
{
    QFETCH(bool, sumar);
    QFETCH(bool, confirmar);
    QFETCH(double, stockA);
    QFETCH(double, stockB);
    const qint64 a = insertar(u"INSERT INTO material (nombre, stock) VALUES ('a', 10)"_s);
    const qint64 b = insertar(u"INSERT INTO material (nombre, stock) VALUES ('b', NULL)"_s);
    // The code after b has no material row, as for an article deleted after the invoice was made.
    const qint64 sinArticulo = b + 1;
    // Invoice 7 has five lines: a, b, one with no article, one for the missing article, and a
    // again. Invoice 8's line must move nothing.
    for (const auto &[factura, material, cantidad] :
         std::initializer_list<std::tuple<qint64, QVariant, double>> {{7, a, 2.0},
                                                                      {7, b, 3.0},
                                                                      {7, QVariant(), 4.0},
                                                                      {7, sinArticulo, 5.0},
                                                                      {7, a, 1.5},
                                                                      {8, a, 100.0}})
        lineaFactura(factura, material, cantidad);

    const DevolucionStock devolucion = devolucionFactura(sumar);
    {
        // The transaction is opened on md().bd, the connection handed to devolverStock, so its
        // updates belong to it.
        TransaccionBD transaccion(md().bd);
        QVERIFY(transaccion.abierta());
        const ResultadoBD<qsizetype> r = ::devolverStock(md().bd, devolucion, 7);
        QVERIFY2(r.ok(), qPrintable(r.error.texto));
        // The line of an article that no longer exists is read but moves nothing.
        QCOMPARE(r.valor, qsizetype(4));
        // devolverStock leaves the transaction open, so committing is the caller's choice; leaving
        // the block unconfirmed undoes the moves.
        QVERIFY(transaccion.abierta());
        if (confirmar)
            QVERIFY(transaccion.confirmar());
    }
    const auto stock = [&](qint64 codigo) {
        return leer(u"SELECT stock FROM material WHERE codigo = :pCodigo"_s, codigo)
                .real(0, u"stock");
    };
    QCOMPARE(stock(a), stockA);
    QCOMPARE(stock(b), stockB);
    // Moving stock for a missing article must not create its row.
    QCOMPARE(leer(u"SELECT COUNT(*) n FROM material WHERE codigo = :pCodigo"_s, sinArticulo)
                     .entero(0, u"n"),
             0);
}

// A failing move stops at once with the server's error; the caller's rollback undoes the moves
// made before it.
void TstProcedimientos::devolverStockFallaALaMitad()
{
    const qint64 a = insertar(u"INSERT INTO material (nombre, stock) VALUES ('a', 10)"_s);
    // b already holds 1.7e308, so adding another 1.7e308 overflows a double on the second line.
    const qint64 b = insertar(u"INSERT INTO material (nombre, stock) VALUES ('b', 1.7e308)"_s);
    // In the order a, b, a, the first move succeeds, the second fails, and the third must not run.
    for (const auto &[material, cantidad] :
         std::initializer_list<std::pair<qint64, double>> {{a, 2.0}, {b, 1.7e308}, {a, 1.0}})
        lineaFactura(1, material, cantidad);
    const DevolucionStock devolucion = devolucionFactura(true);
    {
        TransaccionBD transaccion(md().bd);
        const ResultadoBD<qsizetype> r = ::devolverStock(md().bd, devolucion, 1);
        QVERIFY(!r.ok());
        QCOMPARE(r.error.numero, 1690u); // DOUBLE value is out of range
        // The failing UPDATE's statement is handed over with the error.
        QVERIFY(r.error.sentencia.contains(u"UPDATE material"_s));
    }
    // The transaction was left unconfirmed, so the first move on a is undone and a is back at 10.
    QCOMPARE(leer(u"SELECT stock FROM material WHERE codigo = :pCodigo"_s, a).real(0, u"stock"),
             10.0);

    // A statement for the lines that fails moves nothing and says why.
    const ResultadoBD<qsizetype> r = ::devolverStock(
            md().bd, {u"¿?"_s, u"SELECT cantidad, codigomaterial FROM no_existe"_s, true}, 1);
    QCOMPARE(r.error.numero, 1146u);
    // No line was read, so the count is 0.
    QCOMPARE(r.valor, qsizetype(0));
}

void TstProcedimientos::actualizarPrecioCompra_data()
{
    QTest::addColumn<QVariant>("costeAnterior");
    QTest::addColumn<QVariant>("beneficio");
    QTest::addColumn<double>("coste");
    QTest::addColumn<bool>("cambia");
    QTest::addColumn<double>("venta");

    // Sale price is cost plus the margin percentage: 8 × 1.25 = 10.
    QTest::newRow("beneficio 25") << QVariant(6.0) << QVariant(25.0) << 8.0 << true << 10.0;
    // The same cost changes nothing: the result is false, the sale price stays 99 and the date is
    // untouched.
    QTest::newRow("coste sin cambio") << QVariant(8.0) << QVariant(25.0) << 8.0 << false << 99.0;
    // A NULL old cost counts as a change: 8 × 1.5 = 12.
    QTest::newRow("coste anterior vacío") << QVariant() << QVariant(50.0) << 8.0 << true << 12.0;
    // A NULL margin makes the sale price equal to the cost.
    QTest::newRow("beneficio vacío") << QVariant(6.0) << QVariant() << 8.0 << true << 8.0;
    // A zero cost gives a zero sale price.
    QTest::newRow("coste cero") << QVariant(6.0) << QVariant(25.0) << 0.0 << true << 0.0;
}

void TstProcedimientos::actualizarPrecioCompra()
{
    QFETCH(QVariant, costeAnterior);
    QFETCH(QVariant, beneficio);
    QFETCH(double, coste);
    QFETCH(bool, cambia);
    QFETCH(double, venta);
    // A fixed past date lets the unchanged case compare it exactly.
    const QDateTime antes(QDate(2020, 1, 2), QTime(3, 4, 5));
    const qint64 codigo = insertar(
            u"INSERT INTO material (nombre, preciocompra, porcentajebeneficio, precioventa, "
            "fechamodprecio) VALUES ('a', :c, :b, 99, :f)"_s,
            {{u"c"_s, costeAnterior}, {u"b"_s, beneficio}, {u"f"_s, antes}});
    // Taken one second early, so a stored date without fractions of a second still falls at or
    // after it.
    const QDateTime llamada = QDateTime::currentDateTime().addSecs(-1);
    const ResultadoBD<bool> r = ::actualizarPrecioCompra(codigo, coste);
    QVERIFY(r.ok());
    QCOMPARE(r.valor, cambia);
    const TablaResultado fila = leer(
            u"SELECT preciocompra, precioventa, fechamodprecio FROM material WHERE codigo = :pCodigo"_s,
            codigo);
    QCOMPARE(fila.real(0, u"precioventa"), venta);
    // The cost is written only when it changes.
    QCOMPARE(fila.real(0, u"preciocompra"), cambia ? coste : costeAnterior.toDouble());
    const QDateTime fecha = fila.valor(0, u"fechamodprecio").toDateTime();
    if (cambia)
        QVERIFY2(fecha >= llamada && fecha <= QDateTime::currentDateTime(),
                 qPrintable(fecha.toString(Qt::ISODate)));
    else
        QCOMPARE(fecha, antes);
}

void TstProcedimientos::marcarParteFacturado()
{
    const qint64 parte
            = insertar(u"INSERT INTO partetrabajo (numero, facturado) VALUES (1, 'N')"_s);
    // The call sets facturado, the invoice number and the invoice code on the work order, and
    // returns true when the row is found.
    QVERIFY(::marcarParteFacturado(parte, u"S"_s, u"0007A/2026"_s, 44));
    TablaResultado fila = leer(
            u"SELECT facturado, numfactura, codigofactura FROM partetrabajo WHERE codigo = :pCodigo"_s,
            parte);
    QCOMPARE(fila.texto(0, u"facturado"), u"S"_s);
    QCOMPARE(fila.texto(0, u"numfactura"), u"0007A/2026"_s);
    QCOMPARE(fila.entero(0, u"codigofactura"), 44);
    // Already marked with the same values: the work order is still found.
    QVERIFY(::marcarParteFacturado(parte, u"S"_s, u"0007A/2026"_s, 44));
    // A work order that does not exist gives false.
    QVERIFY(!::marcarParteFacturado(parte + 1, u"S"_s, u"0007A/2026"_s, 44));
    // A refused statement (a number longer than the column) gives false without a message.
    QVERIFY(!::marcarParteFacturado(parte, u"S"_s, QString(16, u'9'), 45));
    fila = leer(u"SELECT codigofactura FROM partetrabajo WHERE codigo = :pCodigo"_s, parte);
    // The refused statement wrote nothing: the invoice code is still 44.
    QCOMPARE(fila.entero(0, u"codigofactura"), 44);
}

void TstProcedimientos::existeValor_data()
{
    QTest::addColumn<QString>("valor");
    QTest::addColumn<bool>("existe");

    QTest::newRow("igual") << u"84ABC123"_s << true;
    // The match ignores case.
    QTest::newRow("en minúsculas") << u"84abc123"_s << true;
    // Case is ignored for accented letters too.
    QTest::newRow("acentos en minúsculas") << u"ñandú-7"_s << true;
    QTest::newRow("otro") << u"84ABC124"_s << false;
    // The whole value must match; a prefix is not enough.
    QTest::newRow("parte del valor") << u"84ABC"_s << false;
    // An empty value is not found, even though one row holds NULL.
    QTest::newRow("vacío") << QString() << false;
}

void TstProcedimientos::existeValor()
{
    QFETCH(QString, valor);
    QFETCH(bool, existe);
    insertar(u"INSERT INTO material (nombre, codigobarras) VALUES ('a', '84ABC123')"_s);
    insertar(u"INSERT INTO material (nombre, codigobarras) VALUES ('b', 'ÑANDÚ-7')"_s);
    insertar(u"INSERT INTO material (nombre, codigobarras) VALUES ('c', NULL)"_s);
    const ResultadoBD<bool> r = ::existeValor(valor, u"material"_s, u"codigobarras"_s);
    QVERIFY(r.ok());
    QCOMPARE(r.valor, existe);
}

void TstProcedimientos::obtenerParametro()
{
    // version comes from the initial data.
    ResultadoBD<QString> r = ::obtenerParametro(u"version"_s);
    QVERIFY(r.ok());
    QCOMPARE(r.valor, u"2.6.9.499 (06-01-2011)"_s);
    // This parameter comes back empty, with ok().
    r = ::obtenerParametro(u"arrancar_si_version_distinta"_s);
    QVERIFY(r.ok());
    QCOMPARE(r.valor, QString());

    Conexion &c = bd_.conexion();
    // parametro is renamed away to make the read fail, and renamed back before the checks.
    VERIFICAR_BD(c.ejecutar(u"RENAME TABLE parametro TO parametro_aparte"), c);
    r = ::obtenerParametro(u"version"_s);
    VERIFICAR_BD(c.ejecutar(u"RENAME TABLE parametro_aparte TO parametro"), c);
    QCOMPARE(r.error.numero, 1146u);
    QCOMPARE(r.valor, QString());
}

void TstProcedimientos::obtenerTablas()
{
    TablaResultado r;
    // The number of tables in the current database, counted separately, must match the length of
    // the list.
    VERIFICAR_BD(bd_.conexion().consultar(u"SELECT COUNT(*) FROM information_schema.tables "
                                          "WHERE table_schema = DATABASE()",
                                          r),
                 bd_.conexion());
    const QStringList tablas = ::obtenerTablas();
    QCOMPARE(tablas.size(), r.columna(0).entero(0));
    // A few known tables are also checked by name.
    for (const QString &tabla : {u"contador"_s, u"tercero"_s, u"parametro"_s})
        QVERIFY2(tablas.contains(tabla), qPrintable(tabla));
}

// The login window lists the tables of the address server.
void TstProcedimientos::obtenerTablasDeOtraConexion()
{
    Conexion &c = bd_.conexion();
    // A second database beside the test one, named after it.
    const QString otra = bd_.nombre() + u"_otra"_s;
    VERIFICAR_BD(c.ejecutar(u"CREATE DATABASE `"_s + otra + u'`'), c);
    // The guard drops it even if a check returns early.
    const auto borrar
            = qScopeGuard([&] { (void)c.ejecutar(u"DROP DATABASE IF EXISTS `"_s + otra + u'`'); });
    // It holds a single table, so its list is exactly one name.
    VERIFICAR_BD(c.ejecutar(u"CREATE TABLE `"_s + otra + u"`.ip (usuario varchar(20))"_s), c);
    ParametrosConexion parametros = bd_.parametros();
    parametros.baseDatos = otra;
    Conexion servidorIp;
    VERIFICAR_BD(servidorIp.conectar(parametros), servidorIp);

    // Given a connection, obtenerTablas lists that connection's database, not md().bd's.
    QCOMPARE(::obtenerTablas(servidorIp), QStringList {u"ip"_s});
    // After disconnecting, the list is empty and no message is recorded, which cleanup checks.
    servidorIp.desconectar();
    QCOMPARE(::obtenerTablas(servidorIp), QStringList());
}

QTEST_GUILESS_MAIN(TstProcedimientos)
#include "tst_procedimientos.moc"

/*
 * Drives ServicioLineas against the facturadetalle, factura and material tables of a test
 * database. Each slot builds a line Registro from md().tFacturaDetalle and hands it to guardar or
 * borrar, then reads stock, line count and the header's stored totals back with its own queries.
 * init resets everything to invoice 1 (16 % VAT, no discount) and articles 1 and 2 with stock 10
 * and 20. The service made in initTestCase subtracts stock, while compraSumaStock builds one that
 * adds it. MensajesGrabados records the messages raised during a slot, so tests can assert that
 * none or exactly one error appeared.
 */
#include "BaseDatosPrueba.h"
#include "MensajesGrabados.h"
#include "Registro.h"
#include "ServicioLineas.h"
#include "TotalesDocumento.h"
#include "UnidadModuloDatos.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Each change to an invoice's lines is one transaction: line, stock, effects and the header's
// stored totals, all or nothing, on a real server.
class TstServicioLineas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void lineaStockYTotales_data();
    void lineaStockYTotales();
    void borrarDevuelveElStock();
    void falloLoDeshaceTodo_data();
    void falloLoDeshaceTodo();
    void compraSumaStock();
    void documentoBorradoEntretanto_data();
    void documentoBorradoEntretanto();

private:
    double stock(qint64 articulo);
    TotalesDocumento guardados();
    qint64 contarLineas();
    // A line of `cantidad` of `articulo` (0: none) at 10 with 10 % discount, stored.
    qint64 lineaGuardada(qint64 articulo, double cantidad);

    BaseDatosPrueba bd_;
    // The sales-line service, created once in initTestCase and reused by every slot.
    std::unique_ptr<ServicioLineas> servicio_;
    // The key of the invoice that init inserts before each slot.
    const qint64 factura_ = 1;
};

void TstServicioLineas::initTestCase()
{
    QUENVALIA_CREAR_BD(bd_);
    // The service works on md().bd, so that connection is opened on the same test database bd_
    // created.
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    servicio_
            = std::make_unique<ServicioLineas>(md().bd,
                                               DefinicionLineas {.tablaLineas = u"facturadetalle"_s,
                                                                 .columnaPadre = u"codigofactura"_s,
                                                                 .tablaCabecera = u"factura"_s,
                                                                 .stock = SentidoStock::Restar});
}

// Besides emptying the tables, deletes any material left over and inserts two known articles, so
// every stock figure below starts from 10 and 20.
void TstServicioLineas::init()
{
    QVERIFY(bd_.vaciar());
    Conexion &c = bd_.conexion();
    VERIFICAR_BD(c.ejecutar(u"DELETE FROM material"_s), c);
    VERIFICAR_BD(
            c.ejecutar(u"INSERT INTO material (codigo, nombre, stock) VALUES (1, 'Tóner', 10), "
                       u"(2, 'Papel', 20)"_s),
            c);
    VERIFICAR_BD(
            c.ejecutar(u"INSERT INTO factura (codigo, codigocliente, serie, numero, "
                       u"porcentajeiva, porcentajedescuento) VALUES (1, 1, 'A', '1', 16, 0)"_s),
            c);
}

// Drops the trigger falloLoDeshaceTodo may create; the result is ignored because the other slots
// create none.
void TstServicioLineas::cleanup()
{
    (void)bd_.conexion().ejecutar(u"DROP TRIGGER IF EXISTS rechazo"_s);
}

// Returns -1 when the query fails or the article does not exist, a value no expected stock equals.
double TstServicioLineas::stock(qint64 articulo)
{
    TablaResultado t;
    if (!bd_.conexion().consultar(u"SELECT stock FROM material WHERE codigo = :c"_s,
                                  {{u"c"_s, articulo}}, t)
        || t.vacia())
        return -1;
    return t.columna(0).comoReal(0);
}

// Reads the four stored amounts of invoice 1 in TotalesDocumento order, or all -1 when the query
// fails.
TotalesDocumento TstServicioLineas::guardados()
{
    TablaResultado t;
    if (!bd_.conexion().consultar(u"SELECT baseimponible, importeiva, importedescuento, "
                                  u"importetotal FROM factura WHERE codigo = 1"_s,
                                  t))
        return {-1, -1, -1, -1};
    return {t.columna(0).comoReal(0), t.columna(1).comoReal(0), t.columna(2).comoReal(0),
            t.columna(3).comoReal(0)};
}

qint64 TstServicioLineas::contarLineas()
{
    TablaResultado t;
    if (!bd_.conexion().consultar(u"SELECT COUNT(*) FROM facturadetalle"_s, t))
        return -1;
    return t.columna(0).entero(0);
}

// Returns the new line's key, or 0 when guardar fails. Worked: 3 at 10 with 10 % off gives an
// importe of 27.
qint64 TstServicioLineas::lineaGuardada(qint64 articulo, double cantidad)
{
    auto l = md().tFacturaDetalle.crearRegistro();
    l->append();
    l->asignar(u"codigofactura", factura_);
    if (articulo > 0)
        l->asignar(u"codigomaterial", articulo);
    l->asignar(u"cantidad", cantidad);
    l->asignar(u"precio", 10.0);
    l->asignar(u"porcentajedto", 10.0);
    l->asignar(u"importe", importeLinea(cantidad, 10, 10));
    if (!servicio_->guardar(*l))
        return 0;
    return l->codigo();
}

// stock1 and stock2 are the expected stock of articles 1 and 2 after the change. Example: from 5
// to 8, stock 10 − 5 = 5, and 3 more leave, giving 2.
void TstServicioLineas::lineaStockYTotales_data()
{
    QTest::addColumn<double>("antes"); // quantity of the stored line of article 1 (0: no line)
    QTest::addColumn<qint64>("articulo"); // the article after the change (0: none)
    QTest::addColumn<double>("cantidad"); // the quantity after the change
    QTest::addColumn<double>("stock1");
    QTest::addColumn<double>("stock2");
    QTest::newRow("nueva: 3 de 10") << 0.0 << qint64(1) << 3.0 << 7.0 << 20.0;
    QTest::newRow("de 5 a 3 devuelve 2") << 5.0 << qint64(1) << 3.0 << 7.0 << 20.0;
    QTest::newRow("de 5 a 8 toma 3") << 5.0 << qint64(1) << 8.0 << 2.0 << 20.0;
    // Switching article returns all 5 units to article 1 (back to 10) and takes 4 from article 2
    // (20 to 16).
    QTest::newRow("otro artículo: 5 vuelven, 4 salen") << 5.0 << qint64(2) << 4.0 << 10.0 << 16.0;
    QTest::newRow("a línea libre: vuelve todo") << 5.0 << qint64(0) << 5.0 << 10.0 << 20.0;
}

// When antes > 0, a line is first stored and the buffer reopened on it for editing; otherwise a
// new line is appended. The same values are then set and saved, so exactly one line remains either
// way.
void TstServicioLineas::lineaStockYTotales()
{
    QFETCH(double, antes);
    QFETCH(qint64, articulo);
    QFETCH(double, cantidad);
    MensajesGrabados mensajes;
    auto l = md().tFacturaDetalle.crearRegistro();
    if (antes > 0) {
        const qint64 codigo = lineaGuardada(1, antes);
        QVERIFY(codigo > 0);
        QCOMPARE(stock(1), 10 - antes);
        QVERIFY(l->locate(codigo));
        QVERIFY(l->edit());
    } else {
        l->append();
        l->asignar(u"codigofactura", factura_);
    }
    l->asignar(u"codigomaterial", articulo > 0 ? QVariant(articulo) : QVariant());
    l->asignar(u"cantidad", cantidad);
    l->asignar(u"precio", 10.0);
    l->asignar(u"porcentajedto", 10.0);
    l->asignar(u"importe", importeLinea(cantidad, 10, 10));
    // The save must succeed without raising any message.
    QVERIFY(servicio_->guardar(*l));
    QVERIFY(mensajes.registros().isEmpty());
    // After a successful save the buffer is back in browsing state.
    QCOMPARE(l->estado(), Registro::Estado::Navegar);
    QTEST(stock(1), "stock1");
    QTEST(stock(2), "stock2");
    QCOMPARE(contarLineas(), 1);
    // The header's stored amounts are those of its stored lines.
    QCOMPARE(guardados(), calcularTotales(importeLinea(cantidad, 10, 10), 16, 0));
}

// Line a is 3 of article 1 (27) and line b is 2 with no article (18), so the base is 45. Deleting
// a gives 3 units back and leaves a base of 18; deleting b leaves every amount at zero.
void TstServicioLineas::borrarDevuelveElStock()
{
    const qint64 a = lineaGuardada(1, 3);
    const qint64 b = lineaGuardada(0, 2);
    QVERIFY(a > 0 && b > 0);
    QCOMPARE(guardados().baseImponible, 45.0);
    QVERIFY(servicio_->borrar(factura_, a));
    QCOMPARE(stock(1), 10.0);
    QCOMPARE(guardados(), calcularTotales(18, 16, 0));
    QVERIFY(servicio_->borrar(factura_, b));
    QCOMPARE(guardados(), TotalesDocumento {});
    // Gone already (another workstation deleted it): nothing to do, nothing said.
    MensajesGrabados mensajes;
    QVERIFY(!servicio_->borrar(factura_, b));
    QVERIFY(mensajes.registros().isEmpty());
}

// Where the save fails: a trigger on material, an effect that returns an error, or a trigger on
// factura when the totals are written.
void TstServicioLineas::falloLoDeshaceTodo_data()
{
    QTest::addColumn<QString>("donde");
    QTest::newRow("el stock") << u"stock"_s;
    QTest::newRow("un efecto") << u"efecto"_s;
    QTest::newRow("los totales") << u"totales"_s;
}

void TstServicioLineas::falloLoDeshaceTodo()
{
    QFETCH(QString, donde);
    Conexion &c = bd_.conexion();
    if (donde == u"stock"_s)
        VERIFICAR_BD(c.ejecutar(u"CREATE TRIGGER rechazo BEFORE UPDATE ON material FOR EACH ROW "
                                u"SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'stock cerrado'"_s),
                     c);
    else if (donde == u"totales"_s)
        VERIFICAR_BD(c.ejecutar(u"CREATE TRIGGER rechazo BEFORE UPDATE ON factura FOR EACH ROW "
                                u"SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'factura cerrada'"_s),
                     c);
    // The effects callback runs inside the same save. It inserts a generated line of one unit of
    // article 2 and returns the insert's error if there is one; otherwise it returns an error only
    // when donde is efecto. An empty ErrorBD means success.
    const ServicioLineas::Efectos efecto = [&](ServicioLineas &s, const Registro &linea) {
        // A generated line, then the failure.
        if (const ErrorBD e
            = s.insertarGenerada({{u"codigofactura"_s, linea.entero(u"codigofactura")},
                                  {u"codigomaterial"_s, 2},
                                  {u"cantidad"_s, 1.0}});
            e.hay())
            return e;
        return donde == u"efecto"_s ? ErrorBD {0,
                                               u"No se ha podido marcar el parte como "
                                               u"facturado."_s,
                                               {}}
                                    : ErrorBD {};
    };

    MensajesGrabados mensajes;
    auto l = md().tFacturaDetalle.crearRegistro();
    l->append();
    l->asignar(u"codigofactura", factura_);
    l->asignar(u"codigomaterial", 1);
    l->asignar(u"cantidad", 3.0);
    l->asignar(u"importe", 27.0);
    // The save must fail and raise exactly one error message, whichever step failed.
    QVERIFY(!servicio_->guardar(*l, efecto));
    QCOMPARE(mensajes.textos(Mensajes::Tipo::Error).size(), 1);
    // Nothing stayed: no line, no generated line, stock and amounts as they were.
    QCOMPARE(contarLineas(), 0);
    QCOMPARE(stock(1), 10.0);
    QCOMPARE(stock(2), 20.0);
    QCOMPARE(guardados(), TotalesDocumento {});
    // The buffer is still a new line with what was typed, without the key it got meanwhile.
    QCOMPARE(l->estado(), Registro::Estado::Insertar);
    QCOMPARE(l->real(u"cantidad"), 3.0);
    QVERIFY(l->esNulo(u"codigo"));

    // Once the cause is gone, one more accept stores it exactly once.
    QVERIFY(c.ejecutar(u"DROP TRIGGER IF EXISTS rechazo"_s));
    mensajes.limpiar();
    const ServicioLineas::Efectos sinFallo = [&](ServicioLineas &s, const Registro &linea) {
        return s.insertarGenerada({{u"codigofactura"_s, linea.entero(u"codigofactura")},
                                   {u"codigomaterial"_s, 2},
                                   {u"cantidad"_s, 1.0}});
    };
    // Now two lines: the typed one (3 of article 1, leaving 7) and the generated one (1 of article
    // 2, leaving 19). The base is only 27 because the generated line was given no importe.
    QVERIFY(servicio_->guardar(*l, sinFallo));
    QCOMPARE(contarLineas(), 2);
    QCOMPARE(stock(1), 7.0);
    QCOMPARE(stock(2), 19.0);
    QCOMPARE(guardados().baseImponible, 27.0);
}

// A purchase adds stock. Storing 4 takes it to 14, editing to 1 takes back the difference of 3
// (11), and deleting returns to 10.
void TstServicioLineas::compraSumaStock()
{
    ServicioLineas compra(md().bd,
                          DefinicionLineas {.tablaLineas = u"facturadetalle"_s,
                                            .columnaPadre = u"codigofactura"_s,
                                            .tablaCabecera = u"factura"_s,
                                            .stock = SentidoStock::Sumar});
    auto l = md().tFacturaDetalle.crearRegistro();
    l->append();
    l->asignar(u"codigofactura", factura_);
    l->asignar(u"codigomaterial", 1);
    l->asignar(u"cantidad", 4.0);
    QVERIFY(compra.guardar(*l));
    QCOMPARE(stock(1), 14.0);
    QVERIFY(l->edit());
    l->asignar(u"cantidad", 1.0);
    QVERIFY(compra.guardar(*l));
    QCOMPARE(stock(1), 11.0);
    QVERIFY(compra.borrar(factura_, l->codigo()));
    QCOMPARE(stock(1), 10.0);
}

QTEST_GUILESS_MAIN(TstServicioLineas)
void TstServicioLineas::documentoBorradoEntretanto_data()
{
    QTest::addColumn<bool>("borrar"); // deleting a line instead of storing one
    QTest::newRow("guardar una línea") << false;
    QTest::newRow("borrar una línea") << true;
}

// Another workstation deleted the document: its lines are not stored, deleted or counted in
// stock, and the user is told.
void TstServicioLineas::documentoBorradoEntretanto()
{
    QFETCH(bool, borrar);
    const qint64 linea = lineaGuardada(1, 3);
    QVERIFY(linea > 0);
    Conexion &c = bd_.conexion();
    // The invoice is deleted directly through bd_'s connection, behind the service's back, while
    // its stored line stays in place.
    VERIFICAR_BD(c.ejecutar(u"DELETE FROM factura WHERE codigo = 1"_s), c);
    MensajesGrabados mensajes;
    if (borrar) {
        // Both paths must fail and must not touch the line or the stock.
        QVERIFY(!servicio_->borrar(factura_, linea));
    } else {
        auto l = md().tFacturaDetalle.crearRegistro();
        l->append();
        l->asignar(u"codigofactura", factura_);
        l->asignar(u"codigomaterial", qint64(2));
        l->asignar(u"cantidad", 4.0);
        QVERIFY(!servicio_->guardar(*l));
        // The buffer stays a new line so the typed data is kept.
        QCOMPARE(l->estado(), Registro::Estado::Insertar);
    }
    // Both paths raise the same single error text.
    QCOMPARE(mensajes.textos(Mensajes::Tipo::Error),
             QStringList {u"El registro seleccionado ya no existe."_s});
    // The old line, its 3 units taken from article 1 and the untouched stock of article 2 are all
    // still as before.
    QCOMPARE(contarLineas(), 1);
    QCOMPARE(stock(1), 7.0);
    QCOMPARE(stock(2), 20.0);
}

#include "tst_serviciolineas.moc"

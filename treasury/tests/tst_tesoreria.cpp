/*
 * Tests the treasury edit windows and lists through their real widgets against a test database.
 * initTestCase runs once: it isolates settings in a temporary folder, creates and connects the
 * database and registers the windows. init runs before each test. It empties the tables, logs in
 * as user 7 with edit rights, loads a small fixed set of rows and starts a fresh message recorder,
 * which cleanup drops. Each test drives a window or list and then checks the stored rows through
 * the SQL helper texto. The helper gasto inserts expenses directly.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "DatosSesion.h"
#include "EstadoNavegacion.h"
#include "ListasCompras.h"
#include "ListasTesoreria.h"
#include "MensajesGrabados.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "RegistroListas.h"
#include "RejillaDatos.h"
#include "TablaResultado.h"
#include "TformLista.h"
#include "UnidadGCaja.h"
#include "UnidadGChequePagare.h"
#include "UnidadGCliente.h"
#include "UnidadGGasto.h"
#include "UnidadGPago.h"
#include "UnidadModuloDatos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// The treasury windows (expenses, payments, cash book, cheques) against a real server.
class TstTesoreria : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void vencimientoDelGasto_data();
    void vencimientoDelGasto();
    void gastoNuevo();
    void pagadoAlAceptar();
    void gastoDeProveedorInexistente();
    void tipoQueYaNoExiste();
    void pagoDesdeGasto_data();
    void pagoDesdeGasto();
    void asientoNuevo_data();
    void asientoNuevo();
    void asientoModificado();
    void asientoSinTecnico();
    void saldoAcumulado_data();
    void saldoAcumulado();
    void filtros_data();
    void filtros();
    void chequeSinTipo();
    void pagareDeCliente();

private:
    // Opens an edit view by its registered class name with no parent and casts it to the expected
    // type. On success it shows the window and waits until it is active, so focus checks and typed
    // keys reach it. The returned pointer owns the dialog, and vista stays null when the class
    // does not match.
    template<typename T>
    std::unique_ptr<QDialog> abrir(const QString &clase, const AperturaVista &apertura, T *&vista)
    {
        std::unique_ptr<QDialog> d = crearVistaEdicion(clase, apertura, nullptr);
        vista = qobject_cast<T *>(d.get());
        if (vista) {
            vista->show();
            vista->activateWindow();
            (void)QTest::qWaitForWindowActive(vista);
        }
        return d;
    }
    template<typename T = QLineEdit>
    T *campo(QWidget *v, const QString &nombre)
    {
        // Fields are found by object name, which the generic forms take from the column name.
        return v->findChild<T *>(nombre);
    }
    // Types `texto` into a field and leaves it with Tab, as the user does.
    void teclear(QWidget *editor, const QString &texto);
    // Returns the first column of the first row as text, or "(nulo)" when the query fails, returns
    // no rows or gives SQL NULL.
    QString texto(const QString &sql);
    // Inserts an expense dated 2026-03-01 for supplier 10 with amount 120.5, unpaid, and returns
    // its new code, or 0 if the insert fails.
    qint64 gasto(const QString &tipo, const QString &numFactura);

    BaseDatosPrueba bd_;
    QTemporaryDir carpeta_;
    // Recreated for each test so the messages of one test never show up in the next.
    std::unique_ptr<MensajesGrabados> mensajes_;
};

void TstTesoreria::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    // Keeps the tests' saved settings, such as grid layouts, inside the temporary folder.
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    // The payment window and list the tests open are registered along with purchasing, not
    // treasury.
    registrarVentanasCompras();
    registrarVentanasTesoreria();
}

void TstTesoreria::init()
{
    QVERIFY(bd_.vaciar());
    // User 7 is the value the audit column codusuarioa is expected to hold after a save.
    datosSesion().codigoUsuario = 7;
    datosSesion().puedeModificar = true;
    // Supplier 10 pays at 30 days through payment method 1; 20 is a customer with no payment
    // method; technicians 5 and 6 and the two expense types are the fixed data every test relies
    // on.
    for (const char *sql :
         {"INSERT INTO formapago (codigo, nombre, dias) VALUES (1, 'Transferencia 30', 30)",
          "INSERT INTO tercero (codigo, nombre, tipo, codigoformapago) VALUES (10, "
          "'Suministros Levante', 'Proveedor', 1), (20, 'Talleres Ruiz', 'Cliente', NULL)",
          "INSERT INTO tecnico (codigo, nombre) VALUES (5, 'Ana Gil'), (6, 'Luis Mora')",
          "INSERT INTO tipogasto (codigo, nombre) VALUES (1, 'Luz'), (2, 'Agua')"})
        VERIFICAR_BD(bd_.conexion().ejecutar(QString::fromUtf8(sql)), bd_.conexion());
    mensajes_ = std::make_unique<MensajesGrabados>();
}

void TstTesoreria::cleanup()
{
    mensajes_.reset();
}

void TstTesoreria::teclear(QWidget *editor, const QString &t)
{
    editor->setFocus();
    // Focus can arrive later than setFocus returns, so the test waits for it before typing.
    QTRY_VERIFY(editor->hasFocus());
    // Selecting everything first makes the typed text replace what the field already holds.
    if (auto *l = qobject_cast<QLineEdit *>(editor))
        l->selectAll();
    QTest::keyClicks(editor, t);
    // Tab moves focus out, which is what runs the field's exit rule.
    QTest::keyClick(editor, Qt::Key_Tab);
}

QString TstTesoreria::texto(const QString &sql)
{
    TablaResultado t;
    // One sentinel covers failure, no rows and NULL, so a comparison against real data fails
    // visibly instead of passing on an empty string.
    if (!bd_.conexion().consultar(sql, {}, t) || t.filas() == 0 || t.columna(0).esNulo(0))
        return u"(nulo)"_s;
    return t.columna(0).comoTexto(0);
}

qint64 TstTesoreria::gasto(const QString &tipo, const QString &numFactura)
{
    ResultadoEjecucion r;
    if (!bd_.conexion().ejecutar(
                u"INSERT INTO gasto (fecha, codigoproveedor, tipo, importe, numfactura, pagado, "
                u"contabiliza, asesor) VALUES ('2026-03-01', 10, :pTipo, 120.5, :pFactura, 'N', "
                u"'S', 'S')"_s,
                {{u"pTipo"_s, tipo}, {u"pFactura"_s, numFactura}}, &r))
        return 0;
    return static_cast<qint64>(r.nuevoCodigo);
}

void TstTesoreria::vencimientoDelGasto_data()
{
    QTest::addColumn<QString>("vencimiento"); // typed before the supplier; "" none
    QTest::addColumn<QString>("esperado");
    // Nothing typed: 30 days from 2026-03-01 gives 2026-03-31.
    QTest::newRow("sin vencimiento") << QString() << u"2026-03-31"_s;
    // Typed as day, month and year digits and then kept, because the rule only fills an empty due
    // date.
    QTest::newRow("con vencimiento") << u"15042026"_s << u"2026-04-15"_s;
}

// The supplier's 30 days give the due date of an expense that has none.
void TstTesoreria::vencimientoDelGasto()
{
    QFETCH(QString, vencimiento);
    QFETCH(QString, esperado);
    TformGGasto *v = nullptr;
    const auto d = abrir(u"TformGGasto"_s, {}, v);
    QVERIFY(v);
    QCOMPARE(v->windowTitle(), u"Añadir Gasto..."_s);
    // Focus starts on the definition's primerCampo, "numexpediente".
    QCOMPARE(QApplication::focusWidget(), campo<QWidget>(v, u"numexpediente"_s));
    // Set directly, without leaving the field, so only the supplier's exit rule runs.
    campo<QDateTimeEdit>(v, u"fecha"_s)->setDate(QDate(2026, 3, 1));
    if (!vencimiento.isEmpty())
        teclear(campo<QWidget>(v, u"fechavencimiento"_s), vencimiento);
    teclear(campo(v, u"codigoproveedor"_s), u"10"_s);
    QCOMPARE(v->findChild<QLabel *>(u"lblSelProveedor"_s)->text(), u"Suministros Levante"_s);
    QVERIFY(v->BAceptarClick());
    // DATE() drops the time part so only the day is compared.
    QCOMPARE(texto(u"SELECT DATE(fechavencimiento) FROM gasto"_s), esperado);
}

void TstTesoreria::gastoNuevo()
{
    TformGGasto *v = nullptr;
    const auto d = abrir(u"TformGGasto"_s, {}, v);
    auto *tipo = campo<QComboBox>(v, u"tipo"_s);
    // Both types from init, sorted by name; index -1 means no type is chosen until the user picks
    // one.
    QCOMPARE(tipo->count(), 2);
    QCOMPARE(tipo->itemText(0), u"Agua"_s);
    QCOMPARE(tipo->currentIndex(), -1);
    QCOMPARE(campo<QDateTimeEdit>(v, u"fecha"_s)->date(), QDate::currentDate());
    // Set without leaving the field, so no exit rule runs before the accept.
    campo(v, u"codigoproveedor"_s)->setText(u"10"_s);
    tipo->setCurrentText(u"Luz"_s);
    teclear(campo(v, u"importe"_s), u"120.50"_s);
    campo(v, u"numfactura"_s)->setText(u"F-12"_s);
    QVERIFY(v->BAceptarClick());
    // CONCAT_WS joins the stored values; IFNULL shows that no payment date was written, and the
    // last value is the audit user from init.
    QCOMPARE(texto(u"SELECT CONCAT_WS('|', tipo, importe, numfactura, pagado, contabiliza, "
                   u"asesor, IFNULL(fechapago, 'sin pago'), codusuarioa) FROM gasto"_s),
             u"Luz|120.5|F-12|N|S|S|sin pago|7"_s);
}

void TstTesoreria::pagadoAlAceptar()
{
    TformGGasto *v = nullptr;
    const auto d = abrir(u"TformGGasto"_s, {}, v);
    campo(v, u"codigoproveedor"_s)->setText(u"10"_s);
    // Ticked with the mouse and accepted at once: the box is never left.
    campo<QCheckBox>(v, u"pagado"_s)->setChecked(true);
    QVERIFY(v->BAceptarClick());
    // The box was never left, so only validar can have set today's payment date.
    QCOMPARE(texto(u"SELECT CONCAT(pagado, DATE(fechapago)) FROM gasto"_s),
             u"S"_s + QDate::currentDate().toString(Qt::ISODate));
    // Unticking keeps the date.
    const qint64 codigo = texto(u"SELECT codigo FROM gasto"_s).toLongLong();
    // Reopened in "modificar" on the row just saved.
    const auto e = abrir(u"TformGGasto"_s, {ModoVista::Modificar, codigo, {}}, v);
    auto *pagado = campo<QCheckBox>(v, u"pagado"_s);
    pagado->setFocus();
    pagado->setChecked(false);
    // Tab runs chkPagadoExit with the box unticked, which must leave the date alone.
    QTest::keyClick(pagado, Qt::Key_Tab);
    QVERIFY(v->BAceptarClick());
    QCOMPARE(texto(u"SELECT CONCAT(pagado, DATE(fechapago)) FROM gasto"_s),
             u"N"_s + QDate::currentDate().toString(Qt::ISODate));
}

void TstTesoreria::gastoDeProveedorInexistente()
{
    TformGGasto *v = nullptr;
    const auto d = abrir(u"TformGGasto"_s, {}, v);
    // 999 is not in the tercero table.
    campo(v, u"codigoproveedor"_s)->setText(u"999"_s);
    QVERIFY(!v->BAceptarClick());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             QStringList {u"El proveedor seleccionado no existe."_s});
    // After the refusal, focus returns to the field that failed.
    QCOMPARE(QApplication::focusWidget(), campo<QWidget>(v, u"codigoproveedor"_s));
    QCOMPARE(texto(u"SELECT COUNT(*) FROM gasto"_s), u"0"_s);
}

// A type renamed or deleted since stays the expense's, opened and accepted untouched.
void TstTesoreria::tipoQueYaNoExiste()
{
    // "Gas antiguo" is not among the types in tipogasto.
    const qint64 codigo = gasto(u"Gas antiguo"_s, QString());
    TformGGasto *v = nullptr;
    const auto d = abrir(u"TformGGasto"_s, {ModoVista::Modificar, codigo, {}}, v);
    // The combo still shows the stored value, even though it is not one of its items.
    QCOMPARE(campo<QComboBox>(v, u"tipo"_s)->currentText(), u"Gas antiguo"_s);
    QVERIFY(v->BAceptarClick());
    QCOMPARE(texto(u"SELECT tipo FROM gasto"_s), u"Gas antiguo"_s);
}

void TstTesoreria::pagoDesdeGasto_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("factura");
    QTest::addColumn<QString>("descripcion");
    QTest::newRow("con factura") << u"Luz"_s << u"F-12"_s << u"Luz Nº Factura: F-12"_s;
    QTest::newRow("sin factura") << u"Luz"_s << QString() << u"Luz"_s;
    // With no type, the description starts with the space before the invoice text.
    QTest::newRow("sin tipo") << QString() << u"F-12"_s << u" Nº Factura: F-12"_s;
}

// The prefilled payment shows its supplier's name and is accepted without touching a field;
// the expense stays as it was.
void TstTesoreria::pagoDesdeGasto()
{
    QFETCH(QString, tipo);
    QFETCH(QString, factura);
    QFETCH(QString, descripcion);
    const qint64 codigo = gasto(tipo, factura);
    const QString antes = texto(u"SELECT CONCAT_WS('|', tipo, importe, numfactura, pagado, "
                                u"fecham) FROM gasto"_s);
    TformGGasto *v = nullptr;
    const auto d = abrir(u"TformGGasto"_s, {ModoVista::Modificar, codigo, {}}, v);
    // The navigation state is set by hand so the test can check the payment window puts it back.
    navegacion().modoEdicion = u"modificar"_s;
    navegacion().codigoRegistro = codigo;
    QString nombre;
    bool aceptado = false;
    // click() blocks while the payment dialog runs modally; the zero-delay timer fires inside that
    // dialog's event loop and accepts it without touching a field.
    QTimer::singleShot(0, this, [&] {
        auto *p = qobject_cast<TformGPago *>(QApplication::activeModalWidget());
        // With no modal payment window, nothing is recorded and the comparisons below fail.
        if (!p)
            return;
        nombre = p->findChild<QLabel *>(u"lblSelProveedor"_s)->text();
        aceptado = p->BAceptarClick();
        if (!aceptado)
            p->reject();
    });
    v->botonPago()->click();
    QCOMPARE(nombre, u"Suministros Levante"_s);
    QVERIFY(aceptado);
    // Supplier, date and amount come from the expense inserted by gasto, followed by the row's
    // description and the audit user.
    QCOMPARE(texto(u"SELECT CONCAT_WS('|', codigoproveedor, fecha, importe, descripcion, "
                   u"codusuarioa) FROM pago"_s),
             u"10|2026-03-01|120.5|"_s + descripcion + u"|7"_s);
    QCOMPARE(navegacion().modoEdicion, u"modificar"_s);
    QCOMPARE(navegacion().codigoRegistro, codigo);
    // Cancelling the expense window must leave the row, including its fecham, as it was before.
    v->BCancelarClick();
    QCOMPARE(texto(u"SELECT CONCAT_WS('|', tipo, importe, numfactura, pagado, fecham) FROM "
                   u"gasto"_s),
             antes);
}

void TstTesoreria::asientoNuevo_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("importe");
    QTest::addColumn<bool>("salir"); // leaves "Importe" before accepting
    QTest::addColumn<bool>("rechazadoAntes"); // a first Aceptar refused for want of concept
    QTest::addColumn<QString>("guardado");
    QTest::newRow("ingreso") << u"Ingreso"_s << u"50"_s << true << false << u"50|Ingreso|50"_s;
    // From a starting balance of 0, 20 as "Gasto" is stored with a balance of -20.
    QTest::newRow("gasto") << u"Gasto"_s << u"20"_s << true << false << u"20|Gasto|-20"_s;
    QTest::newRow("negativo al salir")
            << u"Ingreso"_s << u"-30"_s << true << false << u"30|Gasto|-30"_s;
    QTest::newRow("negativo sin salir")
            << u"Ingreso"_s << u"-30"_s << false << false << u"30|Gasto|-30"_s;
    QTest::newRow("aceptado dos veces")
            << u"Ingreso"_s << u"50"_s << true << true << u"50|Ingreso|50"_s;
}

void TstTesoreria::asientoNuevo()
{
    QFETCH(QString, tipo);
    QFETCH(QString, importe);
    QFETCH(bool, salir);
    QFETCH(bool, rechazadoAntes);
    QFETCH(QString, guardado);
    TformGCaja *v = nullptr;
    const auto d = abrir(u"TformGCaja"_s, {}, v);
    // A new entry opens as "Ingreso", with focus on "fecha", the definition's primerCampo.
    QCOMPARE(campo<QComboBox>(v, u"tipo"_s)->currentText(), u"Ingreso"_s);
    QCOMPARE(QApplication::focusWidget(), campo<QWidget>(v, u"fecha"_s));
    campo(v, u"codigotecnico"_s)->setText(u"5"_s);
    campo<QComboBox>(v, u"tipo"_s)->setCurrentText(tipo);
    auto *txtImporte = campo(v, u"importe"_s);
    if (salir) {
        teclear(txtImporte, importe);
    } else {
        // Typed with focus kept in the field, so txtImporteExit never runs.
        txtImporte->setFocus();
        QTest::keyClicks(txtImporte, importe);
    }
    if (rechazadoAntes) {
        QVERIFY(!v->BAceptarClick());
        // Exactly one message, the one that refused the first accept.
        QCOMPARE(mensajes_->registros().size(), 1);
    }
    campo(v, u"concepto"_s)->setText(u"Caja del taller"_s);
    QVERIFY(v->BAceptarClick());
    QCOMPARE(texto(u"SELECT CONCAT_WS('|', importe, tipo, saldo) FROM caja"_s), guardado);
    // No audit columns.
    QCOMPARE(texto(u"SELECT CONCAT_WS('|', codusuarioa, fechaa) FROM caja"_s), QString());
}

// Changing an entry leaves its amount, type and balance; deleting one leaves the others.
void TstTesoreria::asientoModificado()
{
    // Entry 1 is money out (20, balance -20) and entry 2 is money in (50, balance 50), both for
    // technician 5.
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"INSERT INTO caja (codigo, fecha, concepto, importe, tipo, saldo, "
                         u"codigotecnico) VALUES (1, '2026-03-01 10:00', 'Cambio', 20, 'Gasto', "
                         u"-20, 5), (2, '2026-03-02 10:00', 'Venta', 50, 'Ingreso', 50, 5)"_s),
                 bd_.conexion());
    TformGCaja *v = nullptr;
    const auto d = abrir(u"TformGCaja"_s, {ModoVista::Modificar, 1, {}}, v);
    // Amount and type are disabled in "modificar" by registroMostrado.
    QVERIFY(!campo<QWidget>(v, u"importe"_s)->isEnabled());
    QVERIFY(!campo<QWidget>(v, u"tipo"_s)->isEnabled());
    campo(v, u"concepto"_s)->setText(u"Cambio de moneda"_s);
    QVERIFY(v->BAceptarClick());
    QCOMPARE(texto(u"SELECT CONCAT_WS('|', concepto, importe, tipo, saldo) FROM caja WHERE "
                   u"codigo = 1"_s),
             u"Cambio de moneda|20|Gasto|-20"_s);

    // A list built from the registered cash-book list; localizar selects row 1 for the delete
    // action.
    TformLista lista(*buscarLista(u"TformCaja"));
    QVERIFY(lista.localizar(1));
    // Answers yes to the delete confirmation before it is asked.
    mensajes_->responder(true);
    lista.ActEliminarExecute();
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::PreguntaSiNo),
             QStringList {u"¿Está seguro que desea eliminar el asiento Caja: Cambio de moneda?"_s});
    // Only entry 2 remains, with its stored balance unchanged.
    QCOMPARE(texto(u"SELECT GROUP_CONCAT(CONCAT_WS('|', codigo, importe, tipo, saldo)) FROM "
                   u"caja"_s),
             u"2|50|Ingreso|50"_s);
}

void TstTesoreria::asientoSinTecnico()
{
    TformGCaja *v = nullptr;
    const auto d = abrir(u"TformGCaja"_s, {}, v);
    campo(v, u"concepto"_s)->setText(u"Caja"_s);
    // No technician was entered, so validar stops at its first check.
    campo(v, u"importe"_s)->setText(u"10"_s);
    QVERIFY(!v->BAceptarClick());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             QStringList {u"El campo Técnico debe tener un valor."_s});
    QCOMPARE(QApplication::focusWidget(), campo<QWidget>(v, u"codigotecnico"_s));
    QCOMPARE(texto(u"SELECT COUNT(*) FROM caja"_s), u"0"_s);
}

void TstTesoreria::saldoAcumulado_data()
{
    // What happens after loading technician 5's +50, −20, +10 (codes 1, 2, 3, in date order)
    // and technician 6's +100 (code 4); the running balance by code, then technician 5's
    // footer with the "Técnico" filter.
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<QString>("acumulado");
    QTest::addColumn<QString>("pie");
    // As loaded: technician 5's running balance is 50, 50-20=30, 30+10=40, while technician 6's
    // own 100 stands apart. The footer for technician 5 is 50-20+10=40.
    QTest::newRow("como se carga") << QString() << u"1:50 2:30 3:40 4:100"_s << u"40,00 €"_s;
    QTest::newRow("asiento anterior")
            << u"INSERT INTO caja (codigo, fecha, concepto, importe, tipo, saldo, codigotecnico) "
               u"VALUES (5, '2026-02-27 09:00', 'Fondo', 5, 'Ingreso', 5, 5)"_s
            << u"1:55 2:35 3:45 4:100 5:5"_s << u"45,00 €"_s;
    // Without code 2's -20, technician 5's running balance is 50 and then 60, and the footer is
    // 50+10=60.
    QTest::newRow("tras borrar") << u"DELETE FROM caja WHERE codigo = 2"_s << u"1:50 3:60 4:100"_s
                                 << u"60,00 €"_s;
}

// Worked out over the list's rows after every load: right after entries dated in the past and
// deletions; the stored balances never change.
void TstTesoreria::saldoAcumulado()
{
    QFETCH(QString, cambio);
    QFETCH(QString, acumulado);
    QFETCH(QString, pie);
    // The same day for two entries: the code orders them.
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"INSERT INTO caja (codigo, fecha, concepto, importe, tipo, saldo, "
                         u"codigotecnico) VALUES (3, '2026-03-05 12:00', 'c', 10, 'Ingreso', 10, "
                         u"5), (1, '2026-03-01 10:00', 'a', 50, 'Ingreso', 50, 5), (2, "
                         u"'2026-03-05 12:00', 'b', 20, 'Gasto', -20, 5), (4, '2026-03-02 "
                         u"10:00', 'd', 100, 'Ingreso', 100, 6)"_s),
                 bd_.conexion());
    // The stored balances before any change, compared at the end.
    const QString saldos = texto(u"SELECT GROUP_CONCAT(saldo ORDER BY codigo) FROM caja"_s);
    TformLista lista(*buscarLista(u"TformCaja"));
    if (!cambio.isEmpty()) {
        VERIFICAR_BD(bd_.conexion().ejecutar(cambio), bd_.conexion());
        // The list was built before the change, so it has to be reloaded to see it.
        lista.ActRefrescarExecute();
    }
    const TablaResultado &filas = lista.filas();
    const int cCodigo = filas.indice(u"codigo");
    // A column the list computes and adds to the rows; it is not stored in caja.
    const int cAcumulado = filas.indice(u"SaldoAcumulado");
    QVERIFY(cAcumulado >= 0);
    // QMap keeps its keys sorted, so the result reads in code order whatever the list's row order.
    QMap<qint64, double> porCodigo;
    for (qsizetype i = 0; i < filas.filas(); ++i)
        porCodigo.insert(filas.columna(cCodigo).entero(i), filas.columna(cAcumulado).real(i));
    QStringList obtenido;
    for (auto it = porCodigo.cbegin(); it != porCodigo.cend(); ++it)
        obtenido << QString::number(it.key()) + u':' + QString::number(it.value());
    QCOMPARE(obtenido.join(u' '), acumulado);
    // Shown after "Saldo", as money.
    RejillaDatos *r = lista.rejilla();
    const int columna = r->modelo().indiceColumna(u"SaldoAcumulado");
    QCOMPARE(r->modelo().headerData(columna, Qt::Horizontal).toString(), u"Saldo acumulado"_s);
    // The computed column sits visually right after "saldo".
    QCOMPARE(r->cabecera()->visualIndex(columna),
             r->cabecera()->visualIndex(r->modelo().indiceColumna(u"saldo")) + 1);
    // Only the first row's format is checked: two decimals with a comma, followed by the euro
    // sign.
    QVERIFY2(r->modelo().data(r->modelo().index(0, columna)).toString().endsWith(u",00 €"_s),
             qPrintable(r->modelo().data(r->modelo().index(0, columna)).toString()));
    // The footer sums the stored balances of the rows the filter lets through.
    r->modelo().filtrar(r->modelo().indiceColumna(u"Tecnico"),
                        ModeloLista::Filtro {ModeloLista::Filtro::Operador::Igual, u"Ana Gil"_s});
    // The footer adds only the rows left by the filter on technician name "Ana Gil", code 5.
    QCOMPARE(r->modelo().textoSumario(r->modelo().indiceColumna(u"saldo")), pie);
    // After a delete, one stored row is gone, so only the insert and no-change rows compare the
    // stored balances.
    if (cambio.isEmpty() || cambio.startsWith(u"INSERT"))
        QCOMPARE(texto(u"SELECT GROUP_CONCAT(saldo ORDER BY codigo) FROM caja WHERE codigo < "
                       u"5"_s),
                 saldos);
}

void TstTesoreria::filtros_data()
{
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QString>("columna");
    QTest::addColumn<int>("operador");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<int>("filas");
    QTest::addColumn<QString>("pie"); // footer of `importe`
    using O = ModeloLista::Filtro::Operador;
    QTest::newRow("cheques que vencen este mes")
            << u"TformChequePagare"_s << u"fechavencimiento"_s << int(O::MenorIgual)
            << u"31/03/2026"_s << 2 << u"300,00 €"_s;
    QTest::newRow("gastos de marzo") << u"TformGasto"_s << u"fecha"_s << int(O::Contiene)
                                     << u"/03/2026"_s << 2 << u"170,50 €"_s;
    QTest::newRow("gastos de un proveedor") << u"TformGasto"_s << u"Proveedor"_s << int(O::Igual)
                                            << u"Suministros Levante"_s << 3 << u"190,50 €"_s;
    QTest::newRow("pagos de un proveedor") << u"TformPago"_s << u"Proveedor"_s << int(O::Igual)
                                           << u"Suministros Levante"_s << 1 << u"75,00 €"_s;
}

// What a treasurer asks of these lists through the grid's filters; the footer sums only the
// rows the filter lets through.
void TstTesoreria::filtros()
{
    QFETCH(QString, lista);
    QFETCH(QString, columna);
    QFETCH(int, operador);
    QFETCH(QString, valor);
    QFETCH(int, filas);
    QFETCH(QString, pie);
    // Supplier 11 is added so every filter has rows to leave out.
    for (const char *sql :
         {"INSERT INTO tercero (codigo, nombre, tipo) VALUES (11, 'Papelería Bilbaína', "
          "'Proveedor')",
          "INSERT INTO chequepagare (tipo, codigotercero, importe, fechavencimiento) VALUES "
          "('Cheque', 20, 100, '2026-03-10'), ('Pagaré', 20, 200, '2026-03-31'), ('Pagaré', 20, "
          "400, '2026-04-01')",
          "INSERT INTO gasto (fecha, codigoproveedor, tipo, importe) VALUES ('2026-03-01', 10, "
          "'Luz', 120.5), ('2026-03-20', 11, 'Agua', 50), ('2026-04-02', 10, 'Luz', 60), "
          "('2026-02-28', 10, 'Agua', 10)",
          "INSERT INTO pago (fecha, codigoproveedor, importe) VALUES ('2026-03-05', 10, 75), "
          "('2026-03-06', 11, 30)"})
        VERIFICAR_BD(bd_.conexion().ejecutar(QString::fromUtf8(sql)), bd_.conexion());
    TformLista l(*buscarLista(lista));
    ModeloLista &m = l.rejilla()->modelo();
    // The user's layout keeps the filters of the row before: none but this one.
    m.quitarFiltros();
    m.filtrar(m.indiceColumna(columna),
              ModeloLista::Filtro {static_cast<ModeloLista::Filtro::Operador>(operador), valor});
    QCOMPARE(m.rowCount(), filas);
    // The footer is read from the list's own "importe" column.
    QCOMPARE(m.textoSumario(m.indiceColumna(u"importe")), pie);
}

void TstTesoreria::chequeSinTipo()
{
    TformGChequePagare *v = nullptr;
    const auto d = abrir(u"TformGChequePagare"_s, {}, v);
    // The type starts empty, and the entry date starts as today with focus on it.
    QCOMPARE(campo<QComboBox>(v, u"tipo"_s)->currentText(), QString());
    QCOMPARE(campo<QDateTimeEdit>(v, u"fechaalta"_s)->date(), QDate::currentDate());
    QCOMPARE(QApplication::focusWidget(), campo<QWidget>(v, u"fechaalta"_s));
    campo(v, u"codigotercero"_s)->setText(u"20"_s);
    // The customer exists, but the empty type is refused with its own message and nothing is
    // stored.
    QVERIFY(!v->BAceptarClick());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             QStringList {u"El campo 'Tipo' debe tener un valor."_s});
    QCOMPARE(texto(u"SELECT COUNT(*) FROM chequepagare"_s), u"0"_s);
}

void TstTesoreria::pagareDeCliente()
{
    TformGChequePagare *v = nullptr;
    auto d = abrir(u"TformGChequePagare"_s, {}, v);
    campo(v, u"codigotercero"_s)->setText(u"20"_s);
    campo<QComboBox>(v, u"tipo"_s)->setCurrentText(u"Pagaré"_s);
    // The amount is left with Tab, like a user would; it is stored exactly as 1500.75.
    teclear(campo(v, u"importe"_s), u"1500.75"_s);
    QVERIFY(v->BAceptarClick());
    QCOMPARE(texto(u"SELECT CONCAT_WS('|', tipo, codigotercero, importe, DATE(fechaalta)) FROM "
                   u"chequepagare"_s),
             u"Pagaré|20|1500.75|"_s + QDate::currentDate().toString(Qt::ISODate));
    // The customer is now held back.
    QVERIFY(!comprobarBorradoTercero(20, u"Talleres Ruiz"_s));
    QVERIFY(mensajes_->textos(Mensajes::Tipo::Aviso).value(0).contains(u" · Cheques/Pagarés"));
    // A supplier's code typed by hand is accepted.
    d = abrir(u"TformGChequePagare"_s, {}, v);
    campo(v, u"codigotercero"_s)->setText(u"10"_s);
    campo<QComboBox>(v, u"tipo"_s)->setCurrentText(u"Cheque"_s);
    QVERIFY(v->BAceptarClick());
    // Supplier 10's code is accepted, as the check in validar allows.
    QCOMPARE(texto(u"SELECT COUNT(*) FROM chequepagare WHERE codigotercero = 10"_s), u"1"_s);
}

QTEST_MAIN(TstTesoreria)
#include "tst_tesoreria.moc"

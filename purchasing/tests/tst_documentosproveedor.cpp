/*
 * Tests supplier delivery notes against a real database server. initTestCase creates the test
 * database once, connects the shared md().bd connection to it and registers the purchasing
 * windows. init then empties the tables, lets the session modify data and starts a fresh message
 * recorder before each data row. Each test inserts its own rows with fixed codes, works the window
 * through actions or keys with answers queued in the recorder, and reads the outcome back with SQL
 * through texto.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "DatosSesion.h"
#include "ListasCompras.h"
#include "MensajesGrabados.h"
#include "RegistroListas.h"
#include "RejillaDatos.h"
#include "TablaResultado.h"
#include "TformLista.h"
#include "UnidadModuloDatos.h"
#include "UnidadSeleccionMultiple.h"

#include <QAction>
#include <QTableView>

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Supplier delivery notes and invoices against a real server.
class TstDocumentosProveedor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void albaranBorradoDesdeLista_data();
    void albaranBorradoDesdeLista();
    void seleccionDeAlbaranes_data();
    void seleccionDeAlbaranes();

private:
    // Gives the first column of the first row as text, or "(nulo)" when the query fails, returns
    // no rows or gives NULL, so a broken query shows up as a failed comparison and does not abort
    // the test.
    QString texto(const QString &sql);

    BaseDatosPrueba bd_;
    QTemporaryDir carpeta_;
    // Created in init and destroyed in cleanup, so no recorded text or queued answer carries over
    // from one data row to the next.
    std::unique_ptr<MensajesGrabados> mensajes_;
};

void TstDocumentosProveedor::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    registrarVentanasCompras();
}

void TstDocumentosProveedor::init()
{
    // Emptied before every row because the inserts reuse fixed codes such as 1 and 10, which would
    // collide with the previous row's data.
    QVERIFY(bd_.vaciar());
    datosSesion().puedeModificar = true;
    mensajes_ = std::make_unique<MensajesGrabados>();
}

void TstDocumentosProveedor::cleanup()
{
    mensajes_.reset();
}

QString TstDocumentosProveedor::texto(const QString &sql)
{
    TablaResultado t;
    if (!bd_.conexion().consultar(sql, {}, t) || t.filas() == 0 || t.columna(0).esNulo(0))
        return u"(nulo)"_s;
    return t.columna(0).comoTexto(0);
}

void TstDocumentosProveedor::albaranBorradoDesdeLista_data()
{
    QTest::addColumn<bool>("respuesta");
    QTest::addColumn<QString>("stock"); // of articles 1 and 2 afterwards
    // Worked numbers: article 1 starts at 15 and its two lines take 6+4=10, leaving 5; article 2
    // starts at 7 and its line takes 4, leaving 3. The NULL-article line and the article-99 line
    // change nothing. Answering no leaves 15|7.
    QTest::newRow("sí") << true << u"5|3"_s;
    QTest::newRow("no") << false << u"15|7"_s;
}

// The goods a note brought in leave with it, in the deletion's transaction and without a
// question of their own; a line without article and a vanished article move nothing.
void TstDocumentosProveedor::albaranBorradoDesdeLista()
{
    QFETCH(bool, respuesta);
    QFETCH(QString, stock);
    for (const char *sql :
         {"INSERT INTO tercero (codigo, nombre, tipo) VALUES (10, 'Suministros Levante', "
          "'Proveedor')",
          "INSERT INTO material (codigo, nombre, stock) VALUES (1, 'Tóner', 15), (2, 'Papel', 7)",
          "INSERT INTO albaranproveedor (codigo, numero, codigoproveedor, fecha, facturado) "
          "VALUES (1, 'A-1', 10, NOW(), 'N')",
          "INSERT INTO albaranproveedordetalle (codigoalbaran, codigomaterial, cantidad) VALUES "
          "(1, 1, 6), (1, 1, 4), (1, 2, 4), (1, NULL, 9), (1, 99, 2)"})
        VERIFICAR_BD(bd_.conexion().ejecutar(QString::fromUtf8(sql)), bd_.conexion());
    // The list is built from the description registered under that name, and localizar(1) puts it
    // on the note with code 1 before the delete action runs.
    TformLista lista(*buscarLista(u"TformAlbaranProveedor"));
    QVERIFY(lista.localizar(1));
    // Queued before the action because the confirmation is asked inside ActEliminarExecute.
    mensajes_->responder(respuesta);
    lista.ActEliminarExecute();
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::PreguntaSiNo),
             QStringList {u"¿Está seguro que desea eliminar la Albarán proveedor: A-1?"_s});
    QCOMPARE(texto(u"SELECT GROUP_CONCAT(stock ORDER BY codigo SEPARATOR '|') FROM material"_s),
             stock);
    // Declining keeps all five detail lines, including the one without an article and the one with
    // the missing article 99.
    QCOMPARE(texto(u"SELECT COUNT(*) FROM albaranproveedordetalle"_s), respuesta ? u"0"_s : u"5"_s);
    QCOMPARE(texto(u"SELECT COUNT(*) FROM albaranproveedor"_s), respuesta ? u"0"_s : u"1"_s);
}

void TstDocumentosProveedor::seleccionDeAlbaranes_data()
{
    QTest::addColumn<bool>("todos"); // "Mostrar todos" first
    QTest::addColumn<QString>("marcar"); // "todos", "ninguno"
    QTest::addColumn<bool>("aceptar"); // the answer to the confirmation
    QTest::addColumn<QStringList>("numeros"); // listed
    QTest::addColumn<QList<qint64>>("elegidos");
    const QStringList delProveedor {u"A-1"_s, u"A-2"_s};
    QTest::newRow("todos los del proveedor")
            << false << u"todos"_s << true << delProveedor << QList<qint64> {1, 2};
    QTest::newRow("cancelado") << false << u"todos"_s << false << delProveedor << QList<qint64> {};
    QTest::newRow("ninguno") << false << u"ninguno"_s << true << delProveedor << QList<qint64> {};
    QTest::newRow("de todos los proveedores")
            << true << u"todos"_s << true << QStringList {u"A-1"_s, u"A-2"_s, u"B-1"_s}
            << QList<qint64> {1, 2, 4};
}

// The uninvoiced notes of the invoice's supplier (or of all, asked for), marked and confirmed.
void TstDocumentosProveedor::seleccionDeAlbaranes()
{
    QFETCH(bool, todos);
    QFETCH(QString, marcar);
    QFETCH(bool, aceptar);
    QFETCH(QStringList, numeros);
    QFETCH(QList<qint64>, elegidos);
    for (const char *sql :
         {"INSERT INTO tercero (codigo, nombre, tipo) VALUES (10, 'Suministros Levante', "
          "'Proveedor'), (11, 'Papelería Bilbaína', 'Proveedor')",
          "INSERT INTO albaranproveedor (codigo, numero, codigoproveedor, fecha, facturado) "
          "VALUES (1, 'A-1', 10, '2026-03-01', 'N'), (2, 'A-2', 10, '2026-03-02', 'N'), (3, "
          "'A-3', 10, '2026-03-03', 'S'), (4, 'B-1', 11, '2026-03-04', 'N')"})
        VERIFICAR_BD(bd_.conexion().ejecutar(QString::fromUtf8(sql)), bd_.conexion());
    // Opened for supplier 10, whose uninvoiced notes are A-1 and A-2.
    TFormSeleccionMultiple ventana(TFormSeleccionMultiple::entidadAlbaranes, 10);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QCOMPARE(ventana.windowTitle(), u"Selección de albaranes para la factura actual..."_s);
    if (todos)
        ventana.accion(u"ActMostrarTodos")->trigger();
    ModeloLista &m = ventana.rejilla()->modelo();
    QStringList listados;
    for (int f = 0; f < m.rowCount(); ++f)
        listados << m.data(m.index(f, m.indiceColumna(u"numero"))).toString();
    // Sorted because the test checks which notes are listed, not their order.
    listados.sort();
    QCOMPARE(listados, numeros);
    QTableView *vista = ventana.rejilla()->vista();
    vista->setFocus();
    // Ctrl+T marks every row; in the "ninguno" row nothing is marked before Ctrl+A.
    if (marcar == u"todos")
        QTest::keyClick(vista, Qt::Key_T, Qt::ControlModifier);
    mensajes_->responder(aceptar);
    mensajes_->fallarSinRespuesta = false;
    QTest::keyClick(vista, Qt::Key_A, Qt::ControlModifier);
    if (marcar == u"ninguno") {
        QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
                 QStringList {u"Debe seleccionar, al menos, un albarán."_s});
    } else {
        // Every listed note was marked, so the count in the question equals numeros.size(): 2, or
        // 3 when all suppliers are shown.
        QCOMPARE(mensajes_->textos(Mensajes::Tipo::PreguntaAceptarCancelar),
                 QStringList {u"Se van a añadir ["_s + QString::number(numeros.size())
                              + u"] partes a la factura actual.\n\n  · Pulse Aceptar para "
                                u"continuar.\n  · Pulse Cancelar para anular el proceso."_s});
    }
    // The window closes only when marked notes were confirmed; after a cancel or the warning it
    // stays open with nothing chosen.
    QCOMPARE(ventana.isVisible(), elegidos.isEmpty());
    QList<qint64> obtenidos = ventana.seleccionados();
    std::sort(obtenidos.begin(), obtenidos.end());
    QCOMPARE(obtenidos, elegidos);
    // Nothing is copied into any invoice: the notes stay uninvoiced.
    QCOMPARE(texto(u"SELECT COUNT(*) FROM albaranproveedor WHERE facturado = 'N'"_s), u"3"_s);
}

QTEST_MAIN(TstDocumentosProveedor)
#include "tst_documentosproveedor.moc"

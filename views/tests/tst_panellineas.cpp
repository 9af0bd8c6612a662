/*
 * Checks the document line panel against a real database server: loading one document's lines in
 * code order, keeping the current line across a reload, opening a line with Enter or a double
 * click only when modifying is enabled, exporting under the definition's name, and reporting a
 * failing query. initTestCase runs once: it points settings at a temporary folder, creates the
 * test database and connects the shared module connection that every panel here queries. init then
 * empties the database and seeds four lines before each test, three of them for document 1.
 * lineasFactura builds the definition that every test passes to the panel.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "ExportacionLista.h"
#include "MensajesGrabados.h"
#include "PanelLineas.h"
#include "RejillaDatos.h"
#include "UnidadModuloDatos.h"

#include <QAction>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// An empty argument selects the default statement, which filters by the :pCodigo parameter and
// orders by codigo. falloDeLaSentencia passes a statement on a missing table instead, to make
// loading fail.
DefinicionPanelLineas lineasFactura(const QString &sql = {})
{
    return DefinicionPanelLineas {
            .sql = sql.isEmpty() ? u"SELECT * FROM facturadetalle WHERE codigofactura = :pCodigo "
                                   u"ORDER BY codigo"_s
                                 : sql,
            .tablaEsquema = u"facturadetalle"_s,
            .claveGrid = u"Facturas\\Línea\\grid"_s,
            .columnas = {{u"codigo"_s}, {u"concepto"_s}, {u"cantidad"_s}, {u"importe"_s}},
            .nombreExportacion = u"Facturas a clientes"_s,
    };
}

} // namespace

// The line grid of the document windows, over a real server.
class TstPanelLineas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cargaEnOrdenYConservaLaFila();
    void introModificaSoloSiSePuede_data();
    void introModificaSoloSiSePuede();
    void exportaConSuNombre();
    void falloDeLaSentencia();

private:
    BaseDatosPrueba bd_;
    QTemporaryDir carpeta_;
};

void TstPanelLineas::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    // Settings are redirected before the database and any panel exist, right after the folder has
    // been checked valid.
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    // The panels query md().bd, not bd_'s own connection, so it must be connected before any test
    // builds one.
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
}

void TstPanelLineas::init()
{
    // Every test starts from the same four rows, whatever the previous test inserted or loaded.
    QVERIFY(bd_.vaciar());
    // Inserted out of order: the grid shows them by code.
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"INSERT INTO facturadetalle (codigo, codigofactura, concepto, cantidad, "
                         u"importe) VALUES (30, 1, 'c', 3, 30), (10, 1, 'a', 1, 10), "
                         u"(20, 1, 'b', 2, 20), (40, 2, 'otra', 1, 1)"_s),
                 bd_.conexion());
}

void TstPanelLineas::cargaEnOrdenYConservaLaFila()
{
    PanelLineas panel(lineasFactura(), md().bd);
    // A panel that has just been built reports nothing loaded until cargar succeeds.
    QVERIFY(!panel.cargado());
    QVERIFY(panel.cargar(1));
    QCOMPARE(panel.rejilla()->modelo().rowCount(), 3);
    QCOMPARE(panel.codigoActual(), 10);
    panel.rejilla()->irAFila(1);
    QCOMPARE(panel.codigoActual(), 20);
    QCOMPARE(panel.valorActual(u"concepto").toString(), u"b"_s);
    // A line added elsewhere: the row stays where it was.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"INSERT INTO facturadetalle (codigo, codigofactura) "
                                         u"VALUES (50, 1)"_s),
                 bd_.conexion());
    QVERIFY(panel.cargar(1));
    QCOMPARE(panel.rejilla()->modelo().rowCount(), 4);
    QCOMPARE(panel.codigoActual(), 20);
    // After vaciar no line is current: the code reads 0 and every field reads null.
    panel.vaciar();
    QCOMPARE(panel.codigoActual(), 0);
    QVERIFY(panel.valorActual(u"concepto").isNull());
}

void TstPanelLineas::introModificaSoloSiSePuede_data()
{
    QTest::addColumn<bool>("habilitada");
    QTest::newRow("con Modificar") << true;
    QTest::newRow("sin Modificar") << false;
}

void TstPanelLineas::introModificaSoloSiSePuede()
{
    QFETCH(bool, habilitada);
    PanelLineas panel(lineasFactura(), md().bd);
    panel.show();
    QVERIFY(panel.cargar(1));
    // Only the second flag changes between the data rows; the test expects it alone to decide
    // whether a line can be opened for modifying.
    panel.habilitar(true, habilitada, true, true);
    QSignalSpy modificar(&panel, &PanelLineas::modificar);
    QTableView *vista = panel.rejilla()->vista();
    QTest::keyClick(vista, Qt::Key_Return);
    const QRect celda = vista->visualRect(vista->currentIndex());
    QTest::mouseDClick(vista->viewport(), Qt::LeftButton, {}, celda.center());
    // When enabled, Enter emits modificar once and the double click on the current cell emits it
    // again, for 2 in all. When disabled, neither emits it.
    QCOMPARE(modificar.count(), habilitada ? 2 : 0);
    QCOMPARE(panel.accion(u"ActModificarLinea"_s)->isEnabled(), habilitada);
}

void TstPanelLineas::exportaConSuNombre()
{
    PanelLineas panel(lineasFactura(), md().bd);
    QVERIFY(panel.cargar(1));
    QString propuesto;
    const QString ruta = carpeta_.filePath(u"lineas.xlsx"_s);
    // The file chooser hook is replaced so that no dialog opens. The lambda records the name
    // proposed to the user and answers with a path inside the temporary folder.
    ExportadorLista::elegirFichero = [&](const PeticionFichero &p) {
        propuesto = p.nombre;
        return ruta;
    };
    // Messages raised by the export are recorded here rather than shown.
    MensajesGrabados mensajes;
    panel.accion(u"ActExportarLinea"_s)->trigger();
    // The hook is put back before the first check, because a failing QCOMPARE returns early and
    // would otherwise leave the hook pointing at this function's locals.
    ExportadorLista::elegirFichero = ExportadorLista::dialogoGuardar;
    QCOMPARE(propuesto, u"Facturas a clientes"_s);
    // A non-empty file at the returned path shows that the export really wrote its output there.
    QVERIFY(QFileInfo(ruta).size() > 0);
}

void TstPanelLineas::falloDeLaSentencia()
{
    PanelLineas panel(lineasFactura(u"SELECT * FROM no_existe WHERE codigo = :pCodigo"_s), md().bd);
    MensajesGrabados mensajes;
    // cargar returns false when the statement fails.
    QVERIFY(!panel.cargar(1));
    // The failure raises exactly one error message, leaves the grid without rows and leaves the
    // panel not loaded.
    QCOMPARE(mensajes.textos(Mensajes::Tipo::Error).size(), 1);
    QCOMPARE(panel.rejilla()->modelo().rowCount(), 0);
    QVERIFY(!panel.cargado());
}

QTEST_MAIN(TstPanelLineas)
#include "tst_panellineas.moc"

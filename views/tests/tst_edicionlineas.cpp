/*
 * Drives in-place editing of work-order material lines through a PanelLineas against a test
 * database. initTestCase hands the temporary folder to aislarAjustes and connects md().bd once.
 * Before every test, init empties the database, inserts the same materials, orders and lines, and
 * resets the recorded messages and the abrirSeleccionCodigo hook. Each test builds a panel from
 * lineasMaterial() and opens it with abrir on order 1 at a given row and column. It then acts
 * through keys or the EdicionLineas actions and checks the record's state, the grid's model and
 * the stored rows read back through real(). MensajesGrabados supplies the answers to yes/no
 * questions and lists the messages shown.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "DisenoRejilla.h"
#include "EdicionLineas.h"
#include "MensajesGrabados.h"
#include "PanelLineas.h"
#include "Registro.h"
#include "RejillaDatos.h"
#include "TablaResultado.h"
#include "UnidadModuloDatos.h"
#include "VistaEdicion.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Lines of one work order, bound through :pCodigo, shown in seven columns, with importe summed and
// the layout kept under claveGrid. They are edited in place on md().tParteMaterial, and the
// service names the lines table, its parent column and the header table. Going by
// seleccionEscribeElCodigo, "+" opens the article pick on codigomaterial, while the
// codigoproveedor entry marked false opens only by its button.
DefinicionPanelLineas lineasMaterial()
{
    return DefinicionPanelLineas {
            .sql = u"SELECT * FROM partetrabajomaterial WHERE codigopartetrabajo = :pCodigo "
                   u"ORDER BY codigo"_s,
            .tablaEsquema = u"partetrabajomaterial"_s,
            .claveGrid = u"Parte Material\\Grid"_s,
            .columnas = {{u"codigomaterial"_s},
                         {u"numalbaran"_s},
                         {u"observacion"_s},
                         {u"codigoproveedor"_s},
                         {u"unidades"_s},
                         {u"precio"_s},
                         {u"importe"_s}},
            .nombreExportacion = u"Partes de trabajo"_s,
            .sumario = {{u"importe"_s}},
            .enLinea = DefinicionEdicionLineas {
                    .dataset = &md().tParteMaterial,
                    .servicio = {.tablaLineas = u"partetrabajomaterial"_s,
                                 .columnaPadre = u"codigopartetrabajo"_s,
                                 .tablaCabecera = u"partetrabajo"_s,
                                 .totalesEnCabecera = false},
                    .botones = {{u"codigomaterial"_s, EntidadSeleccion::Articulo},
                                {u"codigoproveedor"_s, EntidadSeleccion::Proveedor, false}},
            }};
}

// Whether the current cell's editor is open.
bool editando(const QTableView *vista)
{
    return vista->indexWidget(vista->currentIndex()) != nullptr;
}

} // namespace

// The grids whose lines are edited in place, over a real server.
class TstEdicionLineas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void escribirYCambiarDeFilaGuarda();
    void filaNuevaSinTocarSeDescarta();
    void filaRechazadaSeConserva();
    void numerosComoEnLasVistas_data();
    void numerosComoEnLasVistas();
    void escapeCancelaCeldaYFila();
    void eliminarPregunta_data();
    void eliminarPregunta();
    void soloLectura();
    void seleccionEscribeElCodigo();
    void cambioDeColumnaAvisa();
    void disenoGuardadoYDefecto();

private:
    // The panel shown, with the lines of work order 1 and the cursor on `fila`, `columna`.
    void abrir(PanelLineas &panel, int fila, const QString &columna);
    void escribirCelda(PanelLineas &panel, const QString &texto);
    double real(const QString &sql);

    BaseDatosPrueba bd_;
    QTemporaryDir carpeta_;
    std::unique_ptr<MensajesGrabados> mensajes_;
};

void TstEdicionLineas::initTestCase()
{
    // Runs once: aislarAjustes gets the folder before any panel exists, then the database is
    // created and md().bd connected for all tests.
    QVERIFY(carpeta_.isValid());
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
}

void TstEdicionLineas::init()
{
    QVERIFY(bd_.vaciar());
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"INSERT INTO material (codigo, nombre, precioventa, stock) VALUES "
                         u"(7, 'Cable', 12.5, 10), (8, 'Toma', 3, 10)"_s),
                 bd_.conexion());
    VERIFICAR_BD(bd_.conexion().ejecutar(u"INSERT INTO partetrabajo (codigo, numero) VALUES "
                                         u"(1, '1'), (2, '2')"_s),
                 bd_.conexion());
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"INSERT INTO partetrabajomaterial (codigo, codigopartetrabajo, "
                         u"codigomaterial, observacion, unidades, precio, importe) VALUES "
                         u"(10, 1, 7, 'Cable', 2, 12.5, 25), (20, 1, 8, 'Toma', 1, 3, 3), "
                         u"(30, 2, 8, 'Otra', 1, 3, 3)"_s),
                 bd_.conexion());
    mensajes_ = std::make_unique<MensajesGrabados>();
    abrirSeleccionCodigo = nullptr;
}

void TstEdicionLineas::cleanup()
{
    mensajes_.reset();
    // The hook is cleared here as well as in init, so a lambda capturing a test's locals is not
    // left set after that test.
    abrirSeleccionCodigo = nullptr;
}

void TstEdicionLineas::abrir(PanelLineas &panel, int fila, const QString &columna)
{
    // The window is shown and made active first, because the key clicks the tests send need it to
    // have focus.
    panel.resize(900, 300);
    panel.show();
    panel.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    // Loads the lines of work order 1; the column is then found by name, so the cursor lands on
    // the wanted field.
    QVERIFY(panel.cargar(1));
    QTableView *vista = panel.rejilla()->vista();
    const int c = panel.rejilla()->modelo().indiceColumna(columna);
    QVERIFY(c >= 0);
    vista->setCurrentIndex(vista->model()->index(fila, c));
    vista->setFocus();
}

// Types `texto` into the current cell, which opens its editor, and leaves it with Enter.
void TstEdicionLineas::escribirCelda(PanelLineas &panel, const QString &texto)
{
    QTableView *vista = panel.rejilla()->vista();
    // The first character, typed on the view, opens the current cell's editor, which then has
    // focus and takes the rest.
    QTest::keyClicks(vista, texto.left(1));
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != vista);
    QTest::keyClicks(editor, texto.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its value over once the key's handling is over.
    QCoreApplication::processEvents();
}

// Gives the first column of the first row as a number, or -1 when the query fails or returns no
// rows, which no expected value in these tests equals.
double TstEdicionLineas::real(const QString &sql)
{
    TablaResultado t;
    if (!bd_.conexion().consultar(sql, {}, t) || t.filas() == 0)
        return -1;
    return t.columna(0).comoReal(0);
}

void TstEdicionLineas::escribirYCambiarDeFilaGuarda()
{
    PanelLineas panel(lineasMaterial(), md().bd);
    abrir(panel, 0, u"unidades"_s);
    EdicionLineas *e = panel.edicion();
    QVERIFY(e);
    escribirCelda(panel, u"5"_s);
    QCOMPARE(e->registro().estado(), Registro::Estado::Editar);
    // Shown from the buffer until stored.
    QCOMPARE(panel.rejilla()->modelo().data(panel.rejilla()->vista()->currentIndex()).toString(),
             u"5"_s);
    QCOMPARE(real(u"SELECT unidades FROM partetrabajomaterial WHERE codigo = 10"_s), 2.0);

    QTest::keyClick(panel.rejilla()->vista(), Qt::Key_Down);
    // Leaving the row stores it; QTRY_COMPARE polls in case the store happens after the key event
    // returns.
    QTRY_COMPARE(e->registro().estado(), Registro::Estado::Navegar);
    QCOMPARE(real(u"SELECT unidades FROM partetrabajomaterial WHERE codigo = 10"_s), 5.0);
    // The store keeps the amount rule of the lines.
    QCOMPARE(real(u"SELECT importe FROM partetrabajomaterial WHERE codigo = 10"_s), 62.5);
    QCOMPARE(panel.codigoActual(), 20);
    QCOMPARE(panel.rejilla()->modelo().textoSumario(
                     panel.rejilla()->modelo().indiceColumna(u"importe")),
             u"65,50 €"_s);
    // Material lines move no stock.
    QCOMPARE(real(u"SELECT SUM(stock) FROM material"_s), 20.0);
    QVERIFY(mensajes_->registros().isEmpty());
}

void TstEdicionLineas::filaNuevaSinTocarSeDescarta()
{
    PanelLineas panel(lineasMaterial(), md().bd);
    abrir(panel, 1, u"unidades"_s);
    EdicionLineas *e = panel.edicion();
    // Insert adds a third row in Insertar, puts the cursor on codigomaterial and fills the parent
    // column with the loaded order, 1.
    e->accion(u"actInsertar"_s)->trigger();
    QCOMPARE(panel.rejilla()->modelo().rowCount(), 3);
    QCOMPARE(e->registro().estado(), Registro::Estado::Insertar);
    QCOMPARE(e->columnaActual(), u"codigomaterial"_s);
    QCOMPARE(e->registro().entero(u"codigopartetrabajo"), 1);
    // Leaving the untouched new row drops it: the grid is back to 2 rows and the table still has
    // 3.
    QTest::keyClick(panel.rejilla()->vista(), Qt::Key_Up);
    QTRY_COMPARE(e->registro().estado(), Registro::Estado::Navegar);
    QCOMPARE(panel.rejilla()->modelo().rowCount(), 2);
    QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajomaterial"_s), 3.0);

    // Inserted, filled and stored: it takes the work order from the buffer.
    e->accion(u"actInsertar"_s)->trigger();
    escribirCelda(panel, u"8"_s);
    e->accion(u"actGuardar"_s)->trigger();
    QCOMPARE(e->registro().estado(), Registro::Estado::Navegar);
    QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajomaterial WHERE codigopartetrabajo = 1 AND "
                  u"codigomaterial = 8"_s),
             2.0);
    QCOMPARE(panel.rejilla()->modelo().rowCount(), 3);
    QCOMPARE(panel.codigoActual(), qint64(real(u"SELECT MAX(codigo) FROM partetrabajomaterial"_s)));
}

void TstEdicionLineas::filaRechazadaSeConserva()
{
    PanelLineas panel(lineasMaterial(), md().bd);
    abrir(panel, 0, u"unidades"_s);
    EdicionLineas *e = panel.edicion();
    // The new row is given only an observacion, so codigomaterial stays empty.
    e->accion(u"actInsertar"_s)->trigger();
    QTableView *vista = panel.rejilla()->vista();
    vista->setCurrentIndex(vista->currentIndex().siblingAtColumn(
            panel.rejilla()->modelo().indiceColumna(u"observacion")));
    escribirCelda(panel, u"Sin articulo"_s);
    // Leaving the row tries to store it: refused, it stays with its values and the cursor.
    QTest::keyClick(vista, Qt::Key_Up);
    QTRY_COMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
                 QStringList {u"El campo 'Cód. material' debe tener un valor."_s});
    QTRY_COMPARE(vista->currentIndex().row(), 2);
    QCOMPARE(e->registro().estado(), Registro::Estado::Insertar);
    QCOMPARE(e->registro().texto(u"observacion"), u"Sin articulo"_s);
    QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajomaterial"_s), 3.0);

    // Given its article, the same row stores.
    vista->setCurrentIndex(vista->currentIndex().siblingAtColumn(
            panel.rejilla()->modelo().indiceColumna(u"codigomaterial")));
    escribirCelda(panel, u"7"_s);
    QVERIFY(e->guardar());
    QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajomaterial WHERE observacion = 'Sin "
                  u"articulo'"_s),
             1.0);
}

void TstEdicionLineas::numerosComoEnLasVistas_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<double>("guardado"); // -1: refused, the editor still open

    QTest::newRow("coma") << u"2,5"_s << 2.5;
    // "2.5" is expected to store the same 2.5 as "2,5".
    QTest::newRow("punto tecleado como coma") << u"2.5"_s << 2.5;
    QTest::newRow("letras") << u"12a"_s << -1.0;
}

void TstEdicionLineas::numerosComoEnLasVistas()
{
    QFETCH(QString, tecleado);
    QFETCH(double, guardado);
    PanelLineas panel(lineasMaterial(), md().bd);
    abrir(panel, 1, u"precio"_s);
    QTableView *vista = panel.rejilla()->vista();
    escribirCelda(panel, tecleado);
    // Refused: a warning names the field by its caption, the editor stays open and the record
    // never left Navegar.
    if (guardado < 0) {
        QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
                 QStringList {u"'12a' no es un valor válido para el campo Precio."_s});
        QVERIFY(editando(vista));
        QCOMPARE(panel.edicion()->registro().estado(), Registro::Estado::Navegar);
        return;
    }
    QVERIFY(!editando(vista));
    QVERIFY(panel.edicion()->guardar());
    QCOMPARE(real(u"SELECT precio FROM partetrabajomaterial WHERE codigo = 20"_s), guardado);
    QVERIFY(mensajes_->registros().isEmpty());
}

void TstEdicionLineas::escapeCancelaCeldaYFila()
{
    PanelLineas panel(lineasMaterial(), md().bd);
    abrir(panel, 0, u"observacion"_s);
    QTableView *vista = panel.rejilla()->vista();
    EdicionLineas *e = panel.edicion();
    // The first edit is handed to the record, so the row is in Editar holding "Otro cable".
    escribirCelda(panel, u"Otro cable"_s);
    QCOMPARE(e->registro().estado(), Registro::Estado::Editar);

    // Escape in the cell drops what the cell holds; in the grid, the row's edit.
    QTest::keyClicks(vista, u"X"_s);
    QWidget *editor = QApplication::focusWidget();
    // This Escape goes to the editor holding "X": only that cell's edit is dropped, and the record
    // keeps "Otro cable".
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(e->registro().texto(u"observacion"), u"Otro cable"_s);
    // Sent as an event object rather than a key click, so its accepted flag can be read; accepted
    // means the grid used it to cancel the row's edit.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(vista, &escape);
    QVERIFY(escape.isAccepted());
    QCOMPARE(e->registro().estado(), Registro::Estado::Navegar);
    QCOMPARE(panel.rejilla()->modelo().data(vista->currentIndex()).toString(), u"Cable"_s);
    // Nothing left to cancel: the window gets it.
    QKeyEvent otra(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(vista, &otra);
    QVERIFY(!otra.isAccepted());
    QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajomaterial WHERE observacion = 'Cable'"_s), 1.0);
}

void TstEdicionLineas::eliminarPregunta_data()
{
    QTest::addColumn<bool>("si");
    QTest::newRow("sí") << true;
    QTest::newRow("no") << false;
}

void TstEdicionLineas::eliminarPregunta()
{
    QFETCH(bool, si);
    PanelLineas panel(lineasMaterial(), md().bd);
    abrir(panel, 0, u"observacion"_s);
    // The answer is set before the action, which asks before deleting.
    mensajes_->responder(si);
    panel.edicion()->accion(u"actEliminar"_s)->trigger();
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::PreguntaSiNo),
             QStringList {u"¿Desea eliminar la línea actual?"_s});
    QCOMPARE(real(u"SELECT COUNT(*) FROM partetrabajomaterial WHERE codigo = 10"_s), si ? 0 : 1);
    QCOMPARE(panel.rejilla()->modelo().rowCount(), si ? 1 : 2);
    QCOMPARE(real(u"SELECT SUM(stock) FROM material"_s), 20.0);
}

void TstEdicionLineas::soloLectura()
{
    PanelLineas panel(lineasMaterial(), md().bd);
    abrir(panel, 0, u"observacion"_s);
    EdicionLineas *e = panel.edicion();
    // Read-only: cells lose the editable flag and typing opens no editor. Insert, delete and edit
    // are off, moving to the next line stays enabled, and setting a value in the current row is
    // refused.
    e->establecerSoloLectura(true);
    QTableView *vista = panel.rejilla()->vista();
    QVERIFY(!(vista->model()->flags(vista->currentIndex()) & Qt::ItemIsEditable));
    QTest::keyClicks(vista, u"X"_s);
    QVERIFY(!editando(vista));
    for (const QString &a : {u"actInsertar"_s, u"actEliminar"_s, u"actEditar"_s})
        QVERIFY2(!e->accion(a)->isEnabled(), qPrintable(a));
    QVERIFY(e->accion(u"actSiguiente"_s)->isEnabled());
    QVERIFY(!e->asignarEnFilaActual(u"observacion"_s, u"X"_s));

    // Opened again to be changed: editable.
    e->establecerSoloLectura(false);
    QVERIFY(vista->model()->flags(vista->currentIndex()) & Qt::ItemIsEditable);
    QVERIFY(e->accion(u"actInsertar"_s)->isEnabled());
}

void TstEdicionLineas::seleccionEscribeElCodigo()
{
    QList<EntidadSeleccion> pedidas;
    // Replaces the pick dialog: it records which entity was asked for and always answers code 8.
    // It captures pedidas by reference, which is why init and cleanup clear the hook.
    abrirSeleccionCodigo = [&pedidas](EntidadSeleccion entidad, QWidget *) -> qint64 {
        pedidas << entidad;
        return 8;
    };
    PanelLineas panel(lineasMaterial(), md().bd);
    abrir(panel, 0, u"codigomaterial"_s);
    QTableView *vista = panel.rejilla()->vista();
    // On codigomaterial, "+" opens the article pick, writes 8 into the buffer and starts editing
    // the row.
    QTest::keyClick(vista, Qt::Key_Plus);
    EdicionLineas *e = panel.edicion();
    QCOMPARE(e->registro().estado(), Registro::Estado::Editar);
    QCOMPARE(e->registro().entero(u"codigomaterial"), 8);
    // The supplier opens by its button alone: "+" there is typed.
    vista->setCurrentIndex(vista->currentIndex().siblingAtColumn(
            panel.rejilla()->modelo().indiceColumna(u"codigoproveedor")));
    e->abrirSeleccion(u"codigoproveedor"_s);
    QCOMPARE(pedidas,
             (QList<EntidadSeleccion> {EntidadSeleccion::Articulo, EntidadSeleccion::Proveedor}));
    QCOMPARE(e->registro().entero(u"codigoproveedor"), 8);
    QVERIFY(e->guardar());
    QCOMPARE(real(u"SELECT codigomaterial FROM partetrabajomaterial WHERE codigo = 10"_s), 8.0);
}

void TstEdicionLineas::cambioDeColumnaAvisa()
{
    PanelLineas panel(lineasMaterial(), md().bd);
    abrir(panel, 0, u"unidades"_s);
    EdicionLineas *e = panel.edicion();
    // The spy records each columnaCambiada signal with its two column names.
    QSignalSpy cambios(e, &EdicionLineas::columnaCambiada);
    QTableView *vista = panel.rejilla()->vista();
    // Browsing says nothing; moving in the edited row does.
    QTest::keyClick(vista, Qt::Key_Right);
    QCOMPARE(cambios.size(), 0);
    escribirCelda(panel, u"3"_s);
    // After "3" is typed into precio the row is being edited, so moving left to unidades signals
    // once, with the column left first and the one entered second.
    QTest::keyClick(vista, Qt::Key_Left);
    QCOMPARE(cambios.size(), 1);
    QCOMPARE(cambios.at(0).at(0).toString(), u"precio"_s);
    QCOMPARE(cambios.at(0).at(1).toString(), u"unidades"_s);
}

// The grid's layout is kept per user under its key; "D" forgets it and shows the built-in one.
void TstEdicionLineas::disenoGuardadoYDefecto()
{
    const auto oculta = [](PanelLineas &panel) {
        return panel.rejilla()->cabecera()->isSectionHidden(
                panel.rejilla()->modelo().indiceColumna(u"numalbaran"));
    };
    {
        PanelLineas panel(lineasMaterial(), md().bd);
        abrir(panel, 0, u"observacion"_s);
        QVERIFY(!oculta(panel));
        panel.rejilla()->cabecera()->hideSection(
                panel.rejilla()->modelo().indiceColumna(u"numalbaran"));
    }
    QVERIFY(DisenoRejilla::leer(u"Parte Material\\Grid"_s).has_value());
    PanelLineas panel(lineasMaterial(), md().bd);
    abrir(panel, 0, u"observacion"_s);
    QVERIFY(oculta(panel));
    // The hidden line columns stay hidden: the built-in layout, not every column.
    mensajes_->responder(true);
    panel.edicion()->botonDefecto()->click();
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::PreguntaSiNo),
             QStringList {u"¿Desea reestablecer los valores por defecto para el grid actual?"_s});
    // numalbaran is shown again, yet codigopartetrabajo, which lineasMaterial does not list, stays
    // hidden.
    QVERIFY(!oculta(panel));
    QVERIFY(panel.rejilla()->cabecera()->isSectionHidden(
            panel.rejilla()->modelo().indiceColumna(u"codigopartetrabajo")));
    // Going back to the default also removes the stored layout.
    QVERIFY(!DisenoRejilla::leer(u"Parte Material\\Grid"_s).has_value());
}

QTEST_MAIN(TstEdicionLineas)
#include "tst_edicionlineas.moc"

/*
 * Exercises the generic list window built from a DefinicionLista against a real test database:
 * opening at a saved position, the edit actions, deletion with its checks, prior deletes and stock
 * return, rights, grid layout persistence, text export, type-ahead search and sorting. A fake edit
 * view, registered once in initTestCase, stands in for every edit form. It appends the navigation
 * mode and code it sees to the shared aperturas list, then runs alAbrirVista so a test can change
 * the data while the form is open. init empties the database, the settings file and the brand grid
 * layout before each test, and installs a fresh MensajesGrabados. Tests queue answers with
 * responder and compare every message the list showed; marca and contar write and read the
 * database directly.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "Configuracion.h"
#include "DatosSesion.h"
#include "EstadoNavegacion.h"
#include "ExportacionLista.h"
#include "ListaMarcasPrueba.h"
#include "MensajesGrabados.h"
#include "RegistroEdicion.h"
#include "RejillaDatos.h"
#include "TformLista.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScopeGuard>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What the edit views were asked to do, in order.
struct Apertura
{
    // Navigation mode read when the view opened; the tests compare it with "nuevo", "modificar"
    // and "zoom".
    QString modo;
    // Record code from the navigation state; tests only compare it after modify, view and search,
    // where it names the chosen row.
    qint64 codigo;
};
// Shared by every test and cleared in init; entries are appended in the order the views were
// opened.
QList<Apertura> aperturas;
// Run while the fake edit view "is open".
std::function<void()> alAbrirVista;

// Stands for an edit view: records the hand-off and returns at once.
class VistaFalsa : public QDialog
{
public:
    using QDialog::QDialog;
    // Reads the global navigation state at the moment the list opens the view, so the list must
    // set mode and code before calling exec.
    int exec() override
    {
        // Captures what was handed over before the hook runs, so a hook that changes the database
        // cannot alter the recorded values.
        aperturas.push_back({navegacion().modoEdicion, navegacion().codigoRegistro});
        if (alAbrirVista)
            alAbrirVista();
        // Always reports acceptance, so the list takes its accepted path and refreshes without any
        // real dialog being shown.
        return QDialog::Accepted;
    }
};

// Kept in one constant because init clears the stored grid configuration under this same key,
// giving each test the default brand layout.
const QString claveGridMarcas = u"Marcas\\Grid"_s;

// Builds the brand list used by most tests, pointing its edit view at the fake one registered in
// initTestCase.
DefinicionLista marcas()
{
    DefinicionLista d = listaMarcasPrueba();
    d.claveGrid = claveGridMarcas;
    d.vistaEdicion = u"TformGPrueba"_s;
    // Column names that must exist in the brand query; tests look them up through indiceColumna.
    d.columnas = {{u"codigo"_s}, {u"nombre"_s}, {u"observacion"_s}};
    d.errorSinCodigo
            = u"Atención, el Marca actual no tiene código, elimínelo antes de continuar."_s;
    // The check counts articles with the brand; the two texts wrap the record's label, giving the
    // "[name]" message that marcaEnUso expects when the count is not zero.
    d.comprobaciones
            = {{u"SELECT count(CodigoMarca) NumeroT FROM material WHERE CodigoMarca = :pCodigo"_s,
                u"El Marca ["_s, u"] no se puede eliminar ya que existe en artículos."_s}};
    return d;
}

// Work-order list whose record has two child tables, so deletion must clear both before the header
// row.
DefinicionLista partes()
{
    // Designated initializers: any field not named here keeps its default value, so this list has
    // no existence checks and no stock return.
    return DefinicionLista {
            .clase = u"TformParte"_s,
            .ventana = u"formParte"_s,
            .titulo = u"Partes"_s,
            .clavePosicion = u"Parte"_s,
            .claveGrid = u"Partes\\Grid"_s,
            .vistaEdicion = u"TformGPrueba"_s,
            .consulta = &Tmd::tcParte,
            .tabla = &Tmd::tParte,
            .sql = {u"SELECT * FROM partetrabajo"_s},
            .tablaEsquema = u"partetrabajo"_s,
            .columnaEtiqueta = u"numero"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar el Parte: "_s,
            .borradosPrevios
            = {u"DELETE FROM partetrabajodetalle WHERE CodigoParteTrabajo = :pCodigo"_s,
               u"DELETE FROM partetrabajomaterial WHERE CodigoParteTrabajo = :pCodigo"_s},
    };
}

// A document whose lines carry articles, deleted with the stock question: "factura" for the
// customer invoice (the stock comes back), "facturaproveedor" for the supplier's (it leaves).
DefinicionLista documentoConStock(const QString &tabla, bool sumar)
{
    // Lines live in the table name plus "detalle" for both invoice kinds, and both link through
    // CodigoFactura.
    const QString lineas = tabla + u"detalle"_s;
    return DefinicionLista {
            .clase = u"TformDocumento"_s,
            .ventana = u"formDocumento"_s,
            .titulo = u"Documentos"_s,
            .clavePosicion = u"Documento"_s,
            .claveGrid = u"Documentos\\Grid"_s,
            .consulta = tabla == u"factura" ? &Tmd::tcFactura : &Tmd::tcFacturaProveedor,
            .tabla = tabla == u"factura" ? &Tmd::tFactura : &Tmd::tFacturaProveedor,
            .sql = {u"SELECT * FROM "_s + tabla},
            .tablaEsquema = tabla,
            .columnaEtiqueta = u"numero"_s,
            .preguntaBorrado = u"¿Está seguro que desea eliminar la Factura: "_s,
            .borradosPrevios = {u"DELETE FROM "_s + lineas + u" WHERE CodigoFactura = :pCodigo"_s},
            .devolucionStock
            = DevolucionStock {.pregunta = u"¿Desestocar?"_s,
                               .sqlLineas = u"SELECT cantidad, codigomaterial FROM "_s + lineas
                                       + u" WHERE CodigoFactura = :pCodigo AND "
                                         "codigomaterial is not null"_s,
                               .sumar = sumar},
    };
}

} // namespace

// Test fixture sharing one database, one temporary settings folder and one message recorder across
// all test functions; init resets them between tests.
class TstLista : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once: isolates settings in the temporary folder, creates and connects the test database
    // and registers the fake edit view.
    void initTestCase();
    void init();
    void cleanup();

    void abreConPosicionGuardada_data();
    void abreConPosicionGuardada();
    void cerrarGuardaPosicion();
    void anadirMantieneNumeroDeFila();
    void modificarYVisualizarPasanElCodigo();
    void listaVacia_data();
    void listaVacia();
    void filaDeGrupo_data();
    void filaDeGrupo();
    void eliminarUltimaFila();
    void eliminarRespuestaNo();
    void marcaEnUso();
    void parteBorraLineasConUnaPregunta();
    void fallaAMitadNoDejaNadaBorrado();
    void devolucionDeStock_data();
    void devolucionDeStock();
    void sinDerechoDeModificacion();
    void derechoComprobadoAlEjecutar_data();
    void derechoComprobadoAlEjecutar();
    void escapeCierraDesdeLaRejilla();
    void marcasSiguenLosPaneles();
    void defectoRespondidoNo();
    void defectoSinCerrar();
    void disenoGuardadoYLeido();
    void buscarAbreElCodigoElegido();
    void exportarTextoDeMarcas();
    void busquedaAlEscribir();
    void ordenPorVariasColumnasConMayusculas();
    void filasPropiasDeLaLista();

private:
    // Inserts a brand and returns its new code, or 0 if the insert failed.
    qint64 marca(const QString &nombre);
    // Returns the first column of the first row as an integer, or -1 when the query fails or
    // returns nothing.
    qint64 contar(const QString &sql);
    void escribirPosicion(const QString &clave, int valor);

    // Test database created once in initTestCase and emptied in init.
    BaseDatosPrueba bd_;
    // Holds the settings file and export output; it must be valid before aislarAjustes points
    // settings at it.
    QTemporaryDir carpeta_;
    // Recreated per test so recorded messages and queued answers never carry over; released in
    // cleanup.
    std::unique_ptr<MensajesGrabados> mensajes_;
};

void TstLista::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    // Must run before anything reads or writes settings, so saved positions and layouts land in
    // the temporary folder.
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    // The same name is set as vistaEdicion in both definitions, so every edit action ends in
    // VistaFalsa::exec.
    registrarVistaEdicion(u"TformGPrueba"_s,
                          [](QWidget *padre) { return std::make_unique<VistaFalsa>(padre); });
}

void TstLista::init()
{
    // vaciar is not taken to remove every brand, hence the explicit DELETE below.
    QVERIFY(bd_.vaciar());
    // Without the initial brand, so the rows are the test's own.
    VERIFICAR_BD(md().bd.ejecutar(u"DELETE FROM marca"_s), md().bd);
    // Removes saved positions such as "Posición final" from earlier tests.
    QFile::remove(carpeta_.filePath(u"quenvalia.INI"_s));
    (void)borrarConfiguracionGrid(claveGridMarcas);
    mensajes_ = std::make_unique<MensajesGrabados>();
    // Every test starts with the right to modify; the rights tests revoke it themselves.
    datosSesion().puedeModificar = true;
    // A fresh navigation state, so a mode or code left by an earlier test cannot show up in
    // aperturas.
    navegacion() = EstadoNavegacion();
    aperturas.clear();
    // Clears the hook so a lambda that captured an earlier test's locals is never called.
    alAbrirVista = nullptr;
}

void TstLista::cleanup()
{
    mensajes_.reset();
}

qint64 TstLista::marca(const QString &nombre)
{
    ResultadoEjecucion r;
    if (!md().bd.ejecutar(u"INSERT INTO marca (nombre) VALUES (:pNombre)"_s,
                          {{u"pNombre"_s, nombre}}, &r))
        return 0;
    // The insert result carries the generated key, which tests compare with the codes the fake
    // view recorded.
    return static_cast<qint64>(r.nuevoCodigo);
}

qint64 TstLista::contar(const QString &sql)
{
    TablaResultado t;
    if (!md().bd.consultar(sql, t) || t.vacia())
        return -1;
    // Reads the value as real and truncates it to an integer, so fractional results must be scaled
    // before the call, as devolucionDeStock does.
    return static_cast<qint64>(t.columna(0).comoReal(0));
}

void TstLista::escribirPosicion(const QString &clave, int valor)
{
    // A failing QVERIFY here fails the test but returns only from this helper, so the caller
    // carries on.
    QVERIFY(escribirIniEntero(u"Posición final", clave, valor));
}

void TstLista::abreConPosicionGuardada_data()
{
    QTest::addColumn<int>("guardada");
    QTest::addColumn<int>("esperada");
    // The saved value is a one-based row number; 0 means no saved row and opens on the first.
    QTest::newRow("0, primera apertura") << 0 << 1;
    QTest::newRow("dentro") << 2 << 2;
    // Clamped to the last row: with three brands, 99 opens on row 3.
    QTest::newRow("mayor que las filas") << 99 << 3;
    // Negative values fall back to the first row, like 0.
    QTest::newRow("negativa") << -4 << 1;
}

void TstLista::abreConPosicionGuardada()
{
    QFETCH(int, guardada);
    QFETCH(int, esperada);
    marca(u"Acme"_s);
    marca(u"Bosch"_s);
    marca(u"Casio"_s);
    escribirPosicion(u"Marca"_s, guardada);
    TformLista lista(marcas());
    // The title and the close tooltip come from the definition's titulo.
    QCOMPARE(lista.windowTitle(), u"Marcas"_s);
    QCOMPARE(lista.accion(u"ActCerrar"_s)->toolTip(), u"Cerrar Marcas"_s);
    QCOMPARE(lista.numeroFila(), esperada);
}

void TstLista::cerrarGuardaPosicion()
{
    marca(u"Acme"_s);
    marca(u"Bosch"_s);
    {
        TformLista lista(marcas());
        // irAFila is zero-based, so 1 is the second brand, which numeroFila reports as 2.
        lista.rejilla()->irAFila(1);
        lista.ActCerrarExecute();
        // Closing also closes the data module's brand query.
        QVERIFY(!md().tcMarca.activa());
    }
    // Read after the window is destroyed: the position was written by ActCerrar as row 2, the
    // one-based number of the second brand.
    QCOMPARE(leerIniEntero(u"Posición final", u"Marca", -1), 2);
}

void TstLista::anadirMantieneNumeroDeFila()
{
    marca(u"Acme"_s);
    marca(u"Bosch"_s);
    marca(u"Casio"_s);
    TformLista lista(marcas());
    lista.rejilla()->irAFila(1);
    // The brand is inserted while the fake view is open, as a real form would do before returning.
    alAbrirVista = [this] {
        marca(u"Zeta"_s);
    };
    lista.ActNuevoExecute();
    QCOMPARE(aperturas.size(), 1);
    QCOMPARE(aperturas[0].modo, u"nuevo"_s);
    // The list refreshed after the view closed and picked up the fourth brand, yet stays on row 2
    // rather than moving to the new record.
    QCOMPARE(lista.filas().filas(), qsizetype(4));
    QCOMPARE(lista.numeroFila(), 2);
}

void TstLista::modificarYVisualizarPasanElCodigo()
{
    marca(u"Acme"_s);
    const qint64 bosch = marca(u"Bosch"_s);
    TformLista lista(marcas());
    // Selects the second brand; both actions must hand over its code without moving the row.
    lista.rejilla()->irAFila(1);
    lista.ActModificarExecute();
    lista.ActVisualizarExecute();
    QCOMPARE(aperturas.size(), 2);
    QCOMPARE(aperturas[0].modo, u"modificar"_s);
    QCOMPARE(aperturas[0].codigo, bosch);
    QCOMPARE(aperturas[1].modo, u"zoom"_s);
    QCOMPARE(aperturas[1].codigo, bosch);
    QCOMPARE(lista.numeroFila(), 2);
    // Enter and a double-click run Modificar too.
    QTest::keyClick(lista.rejilla()->vista(), Qt::Key_Return);
    QCOMPARE(aperturas.size(), 3);
    QCOMPARE(aperturas[2].modo, u"modificar"_s);
}

void TstLista::listaVacia_data()
{
    QTest::addColumn<QString>("accion");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("texto");
    QTest::newRow("Modificar") << u"ActModificar"_s << int(Mensajes::Tipo::Informacion)
                               << u"No hay datos para modificar."_s;
    QTest::newRow("Visualizar") << u"ActVisualizar"_s << int(Mensajes::Tipo::Informacion)
                                << u"No hay datos para mostrar."_s;
    QTest::newRow("Eliminar") << u"ActEliminar"_s << int(Mensajes::Tipo::Aviso)
                              << u"No hay datos para eliminar."_s;
}

void TstLista::listaVacia()
{
    QFETCH(QString, accion);
    QFETCH(int, tipo);
    QFETCH(QString, texto);
    TformLista lista(marcas());
    // An empty list reports row 0.
    QCOMPARE(lista.numeroFila(), 0);
    lista.accion(accion)->trigger();
    // Exactly one message, with the type and text of that row; no question is asked and no view
    // opens.
    QCOMPARE(mensajes_->registros(),
             (QList<MensajesGrabados::Registro> {{Mensajes::Tipo(tipo), texto}}));
    QVERIFY(aperturas.isEmpty());
}

void TstLista::filaDeGrupo_data()
{
    QTest::addColumn<QString>("accion");
    QTest::newRow("Modificar") << u"ActModificar"_s;
    QTest::newRow("Visualizar") << u"ActVisualizar"_s;
    QTest::newRow("Eliminar") << u"ActEliminar"_s;
}

void TstLista::filaDeGrupo()
{
    QFETCH(QString, accion);
    marca(u"Acme"_s);
    marca(u"Bosch"_s);
    TformLista lista(marcas());
    // Grouping by name makes the current row a group header rather than a data row.
    lista.rejilla()->agruparPor(lista.rejilla()->modelo().indiceColumna(u"nombre"));
    QVERIFY(lista.rejilla()->modelo().esGrupo(lista.rejilla()->filaActual()));
    // An answer is queued so that a delete which wrongly reached its question would go ahead and
    // change the count checked below.
    mensajes_->responder(true);
    lista.accion(accion)->trigger();
    // A group row is no record: the action says so and does nothing.
    QCOMPARE(mensajes_->registros(),
             (QList<MensajesGrabados::Registro> {
                     {Mensajes::Tipo::Informacion, u"Seleccione un registro."_s}}));
    QVERIFY(aperturas.isEmpty());
    QCOMPARE(contar(u"SELECT COUNT(*) FROM marca"_s), 2);
}

void TstLista::eliminarUltimaFila()
{
    marca(u"Acme"_s);
    marca(u"Bosch"_s);
    marca(u"Casio"_s);
    TformLista lista(marcas());
    // Zero-based 2 is the last of three rows.
    lista.rejilla()->irAFila(2);
    mensajes_->responder(true);
    lista.ActEliminarExecute();
    // The question ends with the row's value in columnaEtiqueta followed by "?".
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::PreguntaSiNo),
             QStringList {u"¿Está seguro que desea eliminar el Marca: Casio?"_s});
    QCOMPARE(contar(u"SELECT COUNT(*) FROM marca"_s), 2);
    QCOMPARE(lista.filas().filas(), qsizetype(2));
    // After deleting the last row the list stays on row 2, which now holds the second brand, the
    // new last row.
    QCOMPARE(lista.numeroFila(), 2);
    QCOMPARE(lista.filas().texto(lista.rejilla()->filaDatosActual(), u"nombre"), u"Bosch"_s);
}

void TstLista::eliminarRespuestaNo()
{
    marca(u"Acme"_s);
    TformLista lista(marcas());
    // Answering no leaves the single brand in place.
    mensajes_->responder(false);
    lista.ActEliminarExecute();
    QCOMPARE(contar(u"SELECT COUNT(*) FROM marca"_s), 1);
}

void TstLista::marcaEnUso()
{
    const qint64 acme = marca(u"Acme"_s);
    VERIFICAR_BD(md().bd.ejecutar(
                         u"INSERT INTO material (nombre, codigomarca) VALUES ('Radio', :pMarca)"_s,
                         {{u"pMarca"_s, acme}}),
                 md().bd);
    TformLista lista(marcas());
    // The article inserted above makes the existence check count 1, so the warning is shown and
    // the delete stops before any question.
    lista.ActEliminarExecute();
    QCOMPARE(mensajes_->registros(),
             (QList<MensajesGrabados::Registro> {
                     {Mensajes::Tipo::Aviso,
                      u"El Marca [Acme] no se puede eliminar ya que existe en artículos."_s}}));
    QCOMPARE(contar(u"SELECT COUNT(*) FROM marca"_s), 1);
}

void TstLista::parteBorraLineasConUnaPregunta()
{
    // Two work orders with children, so the test can show that only order 5's rows go.
    VERIFICAR_BD(md().bd.ejecutar(
                         u"INSERT INTO partetrabajo (codigo, numero) VALUES (5, '7'), (6, '8')"_s),
                 md().bd);
    VERIFICAR_BD(
            md().bd.ejecutar(
                    u"INSERT INTO partetrabajodetalle (codigopartetrabajo) VALUES (5), (5), (6)"_s),
            md().bd);
    VERIFICAR_BD(md().bd.ejecutar(
                         u"INSERT INTO partetrabajomaterial (codigopartetrabajo, codigomaterial) "
                         "VALUES (5, 1), (6, 1)"_s),
                 md().bd);
    TformLista lista(partes());
    // Moves the list to the record with code 5.
    QVERIFY(lista.localizar(5));
    mensajes_->responder(true);
    lista.ActEliminarExecute();
    // One question covers the record and both child tables.
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::PreguntaSiNo).size(), 1);
    QCOMPARE(contar(u"SELECT COUNT(*) FROM partetrabajodetalle WHERE codigopartetrabajo = 5"_s), 0);
    QCOMPARE(contar(u"SELECT COUNT(*) FROM partetrabajomaterial WHERE codigopartetrabajo = 5"_s),
             0);
    // Order 6, its one detail line and its material line are left alone.
    QCOMPARE(contar(u"SELECT COUNT(*) FROM partetrabajo"_s), 1);
    QCOMPARE(contar(u"SELECT COUNT(*) FROM partetrabajodetalle"_s), 1);
}

void TstLista::fallaAMitadNoDejaNadaBorrado()
{
    VERIFICAR_BD(md().bd.ejecutar(u"INSERT INTO partetrabajo (codigo, numero) VALUES (5, '7')"_s),
                 md().bd);
    VERIFICAR_BD(
            md().bd.ejecutar(u"INSERT INTO partetrabajodetalle (codigopartetrabajo) VALUES (5)"_s),
            md().bd);
    DefinicionLista d = partes();
    // The second prior delete fails on a table that does not exist, after the first has already
    // removed the detail line.
    d.borradosPrevios = {u"DELETE FROM partetrabajodetalle WHERE CodigoParteTrabajo = :pCodigo"_s,
                         u"DELETE FROM tabla_que_no_existe WHERE codigo = :pCodigo"_s};
    TformLista lista(d);
    mensajes_->responder(true);
    lista.ActEliminarExecute();
    const QStringList errores = mensajes_->textos(Mensajes::Tipo::Error);
    QCOMPARE(errores.size(), 1);
    QVERIFY2(errores[0].contains(u"tabla_que_no_existe"_s), qPrintable(errores[0]));
    // The error carries the database message followed by a fixed suffix.
    QVERIFY2(errores[0].endsWith(u"\n\nNo se ha eliminado nada."_s), qPrintable(errores[0]));
    // The detail line removed by the first statement is back, so the prior deletes and the record
    // delete run as one transaction.
    QCOMPARE(contar(u"SELECT COUNT(*) FROM partetrabajodetalle"_s), 1);
    QCOMPARE(contar(u"SELECT COUNT(*) FROM partetrabajo"_s), 1);
    // The list stays usable.
    lista.ActRefrescarExecute();
    QCOMPARE(lista.filas().filas(), qsizetype(1));
}

void TstLista::devolucionDeStock_data()
{
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<bool>("sumar");
    QTest::addColumn<QList<bool>>("respuestas"); // deletion question, then the stock one
    QTest::addColumn<bool>("falla"); // the record's own deletion fails after the stock moved
    QTest::addColumn<QList<double>>("stocks"); // of articles 1 and 2 afterwards (10 and NULL)
    QTest::addColumn<bool>("borrada");

    // Untouched stock for articles 1 and 2; article 2's NULL is read as 0 through COALESCE.
    const QList<double> intactos {10, 0};
    // Invoice 5 returns 3 + 0.5 = 3.5 units of article 1 (10 becomes 13.5) and 2 of article 2
    // (NULL becomes 2); the typed line moves nothing.
    QTest::newRow("cliente: devuelve") << u"factura"_s << true << QList<bool> {true, true} << false
                                       << QList<double> {13.5, 2} << true;
    QTest::newRow("cliente: no devuelve, borra igual")
            << u"factura"_s << true << QList<bool> {true, false} << false << intactos << true;
    // Supplier invoices take the stock away: 10 - 3.5 = 6.5 and 0 - 2 = -2.
    QTest::newRow("proveedor: retira") << u"facturaproveedor"_s << false << QList<bool> {true, true}
                                       << false << QList<double> {6.5, -2} << true;
    // Declining the first question ends the action, so the stock question is never asked and only
    // one answer is queued.
    QTest::newRow("no a la primera: ni segunda pregunta")
            << u"factura"_s << true << QList<bool> {false} << false << intactos << false;
    QTest::newRow("falla al borrar: el stock vuelve atrás")
            << u"factura"_s << true << QList<bool> {true, true} << true << intactos << false;
}

void TstLista::devolucionDeStock()
{
    QFETCH(QString, tabla);
    QFETCH(bool, sumar);
    QFETCH(QList<bool>, respuestas);
    QFETCH(bool, falla);
    QFETCH(QList<double>, stocks);
    QFETCH(bool, borrada);
    // The two invoice tables differ in their header column, and only the customer invoice gets a
    // serie value.
    const QString cabecera = tabla == u"factura" ? u"codigocliente"_s : u"codigoproveedor"_s;
    const QString lineas = tabla + u"detalle"_s;
    const QStringList preparacion {
            u"INSERT INTO material (codigo, nombre, stock) VALUES (1, 'Tóner', 10), "
            "(2, 'Papel', NULL)"_s,
            u"INSERT INTO "_s + tabla + u" (codigo, numero, "_s + cabecera
                    + (tabla == u"factura" ? u", serie) VALUES (5, '7', 1, ''), (6, '8', 1, '')"_s
                                           : u") VALUES (5, '7', 1), (6, '8', 1)"_s),
            // Invoice 5: two lines of article 1, one of article 2, one typed; invoice 6: one.
            u"INSERT INTO "_s + lineas
                    + u" (codigofactura, codigomaterial, cantidad) VALUES (5, 1, 3), (5, 1, 0.5), "
                      "(5, 2, 2), (5, NULL, 4), (6, 1, 100)"_s};
    for (const QString &sql : preparacion)
        VERIFICAR_BD(md().bd.ejecutar(sql), md().bd);
    // The trigger uses the SIGNAL syntax of MySQL-compatible servers and makes the server reject
    // each delete on the invoice table.
    if (falla) {
        // The record cannot be deleted: the transaction must take back the stock and the lines.
        VERIFICAR_BD(md().bd.ejecutar(u"CREATE TRIGGER prueba_no_borrar BEFORE DELETE ON "_s + tabla
                                      + u" FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
                                        "MESSAGE_TEXT = 'No se borra'"_s),
                     md().bd);
    }
    // Drops the trigger on every exit from the test, including a failed check, so later tests can
    // delete invoices.
    const auto quitarDisparador = qScopeGuard(
            [] { (void)md().bd.ejecutar(u"DROP TRIGGER IF EXISTS prueba_no_borrar"_s); });

    TformLista lista(documentoConStock(tabla, sumar));
    QVERIFY(lista.localizar(5));
    // Queues the deletion answer first and the stock answer second, in the order the questions are
    // asked.
    for (bool r : respuestas)
        mensajes_->responder(r);
    lista.ActEliminarExecute();

    QStringList preguntas {u"¿Está seguro que desea eliminar la Factura: 7?"_s};
    // The stock question is expected only after the deletion question was answered yes.
    if (respuestas.first())
        preguntas << u"¿Desestocar?"_s;
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::PreguntaSiNo), preguntas);
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Error),
             falla ? QStringList {u"No se borra\n\nNo se ha eliminado nada."_s} : QStringList {});
    // contar truncates to an integer, so the stock is scaled by 10 and divided back: 13.5 reads as
    // 135 and compares as 13.5.
    QCOMPARE(contar(u"SELECT COALESCE(stock, 0) * 10 FROM material WHERE codigo = 1"_s) / 10.0,
             stocks[0]);
    QCOMPARE(contar(u"SELECT COALESCE(stock, 0) FROM material WHERE codigo = 2"_s),
             qint64(stocks[1]));
    // Invoice 5 had four lines, the typed one included; all four are gone only when the deletion
    // went through.
    QCOMPARE(contar(u"SELECT COUNT(*) FROM "_s + lineas + u" WHERE codigofactura = 5"_s),
             borrada ? 0 : 4);
    QCOMPARE(contar(u"SELECT COUNT(*) FROM "_s + tabla + u" WHERE codigo = 5"_s), borrada ? 0 : 1);
    // The other invoice keeps its line and its stock.
    QCOMPARE(contar(u"SELECT COUNT(*) FROM "_s + lineas + u" WHERE codigofactura = 6"_s), 1);
}

void TstLista::sinDerechoDeModificacion()
{
    marca(u"Acme"_s);
    // Revoked before the list is built, so the actions are created disabled.
    datosSesion().puedeModificar = false;
    TformLista lista(marcas());
    QVERIFY(!lista.accion(u"ActNuevo"_s)->isEnabled());
    QVERIFY(!lista.accion(u"ActModificar"_s)->isEnabled());
    QVERIFY(!lista.accion(u"ActEliminar"_s)->isEnabled());
    // Viewing, export and the summary toggle stay available without the right to modify.
    QVERIFY(lista.accion(u"ActVisualizar"_s)->isEnabled());
    QVERIFY(lista.accion(u"actEnviarExcel"_s)->isEnabled());
    QVERIFY(lista.accion(u"actMostrarOcultarSumario"_s)->isEnabled());
    // Return and a double-click route to the disabled Modificar action, so nothing opens and no
    // message is shown.
    QTest::keyClick(lista.rejilla()->vista(), Qt::Key_Return);
    QTest::mouseDClick(lista.rejilla()->vista()->viewport(), Qt::LeftButton, {},
                       lista.rejilla()
                               ->vista()
                               ->visualRect(lista.rejilla()->vista()->currentIndex())
                               .center());
    QVERIFY(aperturas.isEmpty());
    QVERIFY(mensajes_->registros().isEmpty());
}

void TstLista::derechoComprobadoAlEjecutar_data()
{
    QTest::addColumn<QString>("accion");
    QTest::newRow("añadir") << u"ActNuevo"_s;
    QTest::newRow("modificar") << u"ActModificar"_s;
    QTest::newRow("eliminar") << u"ActEliminar"_s;
}

void TstLista::derechoComprobadoAlEjecutar()
{
    // A list that checks the right itself (the cash book) says so when the action runs anyway,
    // and does nothing.
    QFETCH(QString, accion);
    marca(u"Acme"_s);
    DefinicionLista d = marcas();
    // With this flag the list checks the right when an action runs instead of only disabling the
    // actions.
    d.borrarPideDerecho = true;
    TformLista lista(d);
    // Like every list, it shows its print action disabled.
    QVERIFY(lista.accion(u"ActImprimir"_s));
    QVERIFY(!lista.accion(u"ActImprimir"_s)->isEnabled());

    // Revoked after construction, so the actions are still enabled and the run-time check is what
    // stops them.
    datosSesion().puedeModificar = false;
    if (accion == u"ActNuevo")
        lista.ActNuevoExecute();
    else if (accion == u"ActModificar")
        lista.ActModificarExecute();
    else
        lista.ActEliminarExecute();
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             QStringList {u"No tiene permisos para realizar esta acción."_s});
    QVERIFY(aperturas.isEmpty());
    QCOMPARE(contar(u"SELECT COUNT(*) FROM marca"_s), 1);
}

void TstLista::escapeCierraDesdeLaRejilla()
{
    marca(u"Acme"_s);
    auto *lista = new TformLista(marcas());
    // The window deletes itself once closed, and the QPointer becomes null when that happens.
    lista->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TformLista> vigilada(lista);
    lista->show();
    // Escape reaches the grid only if the window is active and the grid has focus.
    QApplication::setActiveWindow(lista);
    QVERIFY(QTest::qWaitForWindowActive(lista));
    lista->rejilla()->vista()->setFocus();
    QVERIFY(lista->rejilla()->vista()->hasFocus());
    QTest::keyClick(lista->rejilla()->vista(), Qt::Key_Escape);
    // Deletion on close is deferred, so the check retries until the pointer clears.
    QTRY_VERIFY(vigilada.isNull());
}

void TstLista::marcasSiguenLosPaneles()
{
    TformLista lista(marcas());
    QAction *agrupar = lista.accion(u"actMostrarOcultarPanelAgrupacion"_s);
    QAction *filtros = lista.accion(u"actMostrarOcultarAutofiltros"_s);
    QAction *sumario = lista.accion(u"actMostrarOcultarSumario"_s);
    // All three panels start hidden with their actions unchecked.
    QVERIFY(!agrupar->isChecked() && !filtros->isChecked() && !sumario->isChecked());
    agrupar->trigger();
    filtros->trigger();
    QVERIFY(agrupar->isChecked() && lista.rejilla()->panelGruposVisible());
    QVERIFY(filtros->isChecked() && lista.rejilla()->autofiltrosVisibles());
    sumario->trigger();
    QVERIFY(sumario->isChecked() && lista.rejilla()->sumarioVisible());
    // A second trigger hides the grouping panel again and unchecks its action.
    agrupar->trigger();
    QVERIFY(!agrupar->isChecked() && !lista.rejilla()->panelGruposVisible());
}

void TstLista::defectoRespondidoNo()
{
    marca(u"Acme"_s);
    TformLista lista(marcas());
    QHeaderView *cabecera = lista.rejilla()->cabecera();
    // An audit column hidden in the default layout, used to spot a layout reset.
    const int codusuarioa = lista.rejilla()->modelo().indiceColumna(u"codusuarioa");
    QVERIFY(cabecera->isSectionHidden(codusuarioa));
    // Stores the current layout so the test can check that answering no leaves it in settings.
    lista.rejilla()->guardarDiseno();
    mensajes_->responder(false);
    lista.actReestablecerDefectoExecute();
    QVERIFY(cabecera->isSectionHidden(codusuarioa));
    // Opens the same native user-scope settings the grid writes to; the key uses "/" while the
    // definition uses "\\".
    QSettings ajustes(QSettings::NativeFormat, QSettings::UserScope, u"Trevanox"_s, u"Quenvalia"_s);
    QVERIFY(ajustes.contains(u"Marcas/Grid/Columnas"_s));
    // Only the restore question is recorded; with the answer no the second question is never
    // asked.
    QCOMPARE(mensajes_->registros().size(), 1);
}

void TstLista::defectoSinCerrar()
{
    marca(u"Acme"_s);
    auto lista = std::make_unique<TformLista>(marcas());
    QHeaderView *cabecera = lista->rejilla()->cabecera();
    // Yes to restoring the defaults, then no to closing the window.
    mensajes_->responder(true);
    mensajes_->responder(false);
    lista->actReestablecerDefectoExecute();
    QCOMPARE(
            mensajes_->textos(Mensajes::Tipo::PreguntaSiNo),
            (QStringList {
                    u"¿Desea reestablecer los valores por defecto para el grid actual?"_s,
                    u"¿Desea cerrar la ventana para que los cambios en la configuración del grid se apliquen?"_s}));
    // Every column of the query, visible, in query order; stored at once.
    const TablaResultado &filas = lista->filas();
    // The default layout shows every query column in query order, the hidden audit column
    // included.
    for (int i = 0; i < filas.columnas(); ++i) {
        QVERIFY(!cabecera->isSectionHidden(i));
        QCOMPARE(cabecera->visualIndex(i), i);
    }
    QSettings ajustes(QSettings::NativeFormat, QSettings::UserScope, u"Trevanox"_s, u"Quenvalia"_s);
    QCOMPARE(ajustes.value(u"Marcas/Grid/Ocultas"_s).toStringList(), QStringList());
    // The restored layout is written at once, one stored entry for each query column.
    QCOMPARE(ajustes.value(u"Marcas/Grid/Columnas"_s).toStringList().size(), filas.columnas());
}

void TstLista::disenoGuardadoYLeido()
{
    marca(u"Bosch"_s);
    marca(u"acme"_s);
    marca(u"Casio"_s);
    {
        TformLista lista(marcas());
        RejillaDatos *r = lista.rejilla();
        const int nombre = r->modelo().indiceColumna(u"nombre");
        const int observacion = r->modelo().indiceColumna(u"observacion");
        // The first call sorts by name ascending and the repeated call on the same column turns it
        // descending.
        r->ordenarPorColumna(nombre, false);
        r->ordenarPorColumna(nombre, false); // descending
        r->cabecera()->hideSection(observacion);
        r->cabecera()->resizeSection(nombre, 222);
        lista.actMostrarOcultarSumarioExecute();
        lista.actMostrarOcultarAutofiltrosExecute();
        // The filter value is lowercase but still removes the mixed-case row, so the filter
        // ignores case.
        r->modelo().filtrar(
                nombre, ModeloLista::Filtro {ModeloLista::Filtro::Operador::Distinto, u"casio"_s});
        // Closing stores sort, widths, hidden columns, panels and filter under the brand grid key.
        lista.ActCerrarExecute();
    }
    TformLista lista(marcas());
    RejillaDatos *r = lista.rejilla();
    const int nombre = r->modelo().indiceColumna(u"nombre");
    QVERIFY(r->cabecera()->isSectionHidden(r->modelo().indiceColumna(u"observacion")));
    QCOMPARE(r->cabecera()->sectionSize(nombre), 222);
    QVERIFY(lista.accion(u"actMostrarOcultarSumario"_s)->isChecked());
    QVERIFY(lista.accion(u"actMostrarOcultarAutofiltros"_s)->isChecked());
    QVERIFY(!lista.accion(u"actMostrarOcultarPanelAgrupacion"_s)->isChecked());
    // After reopening the filter is restored: three brands, one filtered out.
    QCOMPARE(r->modelo().rowCount(), 2);
    // Descending without regard to case puts the B name before "acme"; a byte-order sort would put
    // the lowercase name first.
    QCOMPARE(r->modelo().data(r->modelo().index(0, nombre)).toString(), u"Bosch"_s);
    QCOMPARE(r->modelo().data(r->modelo().index(1, nombre)).toString(), u"acme"_s);
}

void TstLista::buscarAbreElCodigoElegido()
{
    const qint64 acme = marca(u"Acme"_s);
    marca(u"Bosch"_s);
    const qint64 oculta = marca(u"Oculta"_s);
    DefinicionLista d = marcas();
    // The list hides one brand, as a join would.
    d.sql = {u"SELECT * FROM marca WHERE nombre <> 'Oculta'"_s};
    d.entidadBuscar = EntidadSeleccion::Marca;
    d.buscarRefrescaAntes = true;
    TformLista lista(d);
    // Stubs the selection dialog to return the hidden brand's code.
    lista.seleccionar = [&](EntidadSeleccion entidad, QWidget *) {
        return entidad == EntidadSeleccion::Marca ? oculta : qint64(0);
    };
    // The list is moved off its first row before searching.
    lista.rejilla()->irAFila(1);
    lista.actBuscarExecute();
    QCOMPARE(aperturas.size(), 1);
    QCOMPARE(aperturas[0].modo, u"modificar"_s);
    // A code that is not in the list is still opened for modification.
    QCOMPARE(aperturas[0].codigo, oculta);

    // A code the list shows: the list moves to it and opens it.
    lista.seleccionar = [&](EntidadSeleccion, QWidget *) {
        return acme;
    };
    lista.actBuscarExecute();
    QCOMPARE(aperturas.size(), 2);
    QCOMPARE(aperturas[1].codigo, acme);
    // After the search the current row is the chosen record.
    QCOMPARE(lista.codigoActual(), acme);
}

void TstLista::exportarTextoDeMarcas()
{
    const QByteArray sony = QByteArray::number(marca(u"Sony"_s));
    const QByteArray perez = QByteArray::number(marca(u"Pérez & Hijos"_s));
    TformLista lista(marcas());
    const QString ruta = carpeta_.filePath(u"Marcas.txt"_s);
    QFile::remove(ruta);
    // Returns the temporary path only for the expected dialog title; any other title gets an empty
    // path.
    ExportadorLista::elegirFichero = [&](const PeticionFichero &p) {
        return p.titulo == u"Exportar Marcas a texto sin formato" ? ruta : QString();
    };
    // The answered text wraps every data field in the output.
    mensajes_->responderTexto(u"#"_s);
    lista.actEnviarTodosTextoExecute();
    // Restored right after the export, so later tests get the real save dialog.
    ExportadorLista::elegirFichero = &ExportadorLista::dialogoGuardar;
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The header line is unquoted and followed by a blank line; data lines hold the code, name and
    // empty observation wrapped in the answered text, tab-separated with CRLF endings.
    QCOMPARE(f.readAll(),
             QByteArray("C\xc3\xb3"
                        "digo\tNombre\tObservaci\xc3\xb3n\r\n"
                        "\r\n"
                        "#"
                        + sony
                        + "#\t#Sony#\t##\r\n"
                          "#"
                        + perez + "#\t#P\xc3\xa9rez & Hijos#\t##\r\n"));
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Informacion),
             QStringList {u"Los datos han sido exportados correctamente."_s});
}

void TstLista::busquedaAlEscribir()
{
    marca(u"Acme"_s);
    marca(u"Bosch"_s);
    marca(u"Braun"_s);
    marca(u"Núñez"_s);
    TformLista lista(marcas());
    QTableView *vista = lista.rejilla()->vista();
    const int nombre = lista.rejilla()->modelo().indiceColumna(u"nombre");
    // Type-ahead searches the current column, so the cursor is put on the name column first.
    vista->setCurrentIndex(lista.rejilla()->modelo().index(0, nombre));
    // "br" skips the name starting with "Bo" and lands on the first name starting with "Br".
    QTest::keyClicks(vista, u"br"_s);
    QCOMPARE(lista.filas().texto(lista.rejilla()->filaDatosActual(), u"nombre"), u"Braun"_s);
    QCOMPARE(lista.rejilla()->textoBusqueda(), u"br"_s);
    // A letter that matches nothing keeps the row and the text typed so far.
    QTest::keyClick(vista, Qt::Key_X);
    // The unmatched letter is not added to the search text, and the row stays where it was.
    QCOMPARE(lista.rejilla()->textoBusqueda(), u"br"_s);
    QTest::keyClick(vista, Qt::Key_Backspace);
    QTest::keyClick(vista, Qt::Key_Backspace);
    // Both letters were deleted, so the search starts again; uppercase unaccented letters still
    // reach the name with accents, so the match ignores case and accents.
    QTest::keyClicks(vista, u"NUN"_s);
    QCOMPARE(lista.filas().texto(lista.rejilla()->filaDatosActual(), u"nombre"), u"Núñez"_s);
    // Moving by other means starts a new search.
    QTest::keyClick(vista, Qt::Key_Home, Qt::ControlModifier);
    // Ctrl+Home moves the cursor another way and clears the search text.
    QCOMPARE(lista.rejilla()->textoBusqueda(), QString());
}

void TstLista::ordenPorVariasColumnasConMayusculas()
{
    // Observations pair up the names, so a two-key sort is visibly different from a sort by name
    // alone.
    VERIFICAR_BD(md().bd.ejecutar(u"INSERT INTO marca (nombre, observacion) VALUES ('Bosch', 'b'), "
                                  "('Acme', 'b'), ('Casio', 'a'), ('Sony', 'a')"_s),
                 md().bd);
    TformLista lista(marcas());
    lista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lista));
    RejillaDatos *r = lista.rejilla();
    QHeaderView *cabecera = r->cabecera();
    // Clicks 10 pixels into the section's header at half its height, with the given modifiers.
    auto pulsar = [&](const char *campo, Qt::KeyboardModifiers teclas) {
        const int c = r->modelo().indiceColumna(QString::fromLatin1(campo));
        QTest::mouseClick(
                cabecera->viewport(), Qt::LeftButton, teclas,
                QPoint(cabecera->sectionViewportPosition(c) + 10, cabecera->height() / 2));
    };
    pulsar("observacion", Qt::NoModifier);
    // Shift adds the name as a second key instead of replacing the first.
    pulsar("nombre", Qt::ShiftModifier);
    QCOMPARE(r->modelo().claves().size(), size_t(2));
    QStringList nombres;
    for (int f = 0; f < r->modelo().rowCount(); ++f)
        nombres.push_back(lista.filas().texto(r->modelo().filaDatos(f), u"nombre"));
    // Rows with observation "a" come first, each group in name order.
    QCOMPARE(nombres, (QStringList {u"Casio"_s, u"Sony"_s, u"Acme"_s, u"Bosch"_s}));
    // A plain click sorts by that column alone; a second one turns it round.
    pulsar("nombre", Qt::NoModifier);
    pulsar("nombre", Qt::NoModifier);
    QCOMPARE(r->modelo().claves().size(), size_t(1));
    // Two plain clicks on one column leave it as the only key, now descending.
    QCOMPARE(r->modelo().claves().front().orden, Qt::DescendingOrder);
}

void TstLista::filasPropiasDeLaLista()
{
    marca(u"Acme"_s);
    marca(u"Bosch"_s);
    TformLista lista(marcas());
    RejillaDatos *r = lista.rejilla();
    const int nombre = r->modelo().indiceColumna(u"nombre");
    // Another procedure reusing the data module's query leaves the list's rows alone.
    Consulta &compartida = md().tcMarca;
    compartida.establecerSql(u"SELECT 'otra' AS otra"_s);
    QVERIFY(compartida.abrir());
    // The list holds its own copy of the rows, so reopening the shared query with another
    // statement changes neither the rows nor the grid.
    QCOMPARE(lista.filas().filas(), qsizetype(2));
    QCOMPARE(r->modelo().rowCount(), 2);
    QCOMPARE(r->modelo().data(r->modelo().index(1, nombre)).toString(), u"Bosch"_s);
    compartida.cerrar();
    // Closing the shared query does not empty the list either.
    QCOMPARE(r->modelo().data(r->modelo().index(0, nombre)).toString(), u"Acme"_s);
    // And a refresh runs the list's own statement, whatever the query holds meanwhile.
    lista.ActRefrescarExecute();
    // The refresh runs the definition's SQL, not the statement left in the shared query, so row
    // count and column positions are unchanged.
    QCOMPARE(lista.filas().filas(), qsizetype(2));
    QCOMPARE(r->modelo().indiceColumna(u"nombre"), nombre);
}

QTEST_MAIN(TstLista)
#include "tst_lista.moc"

/*
 * Creates a database account that may only run SELECT, points the data module at it, and then
 * tries writes along several paths: record insert, edit and delete, list delete, a series counter
 * and a stock return. Each path must be refused with the no-permission message while the rows stay
 * as they were. Seeding and counting use the root connection of the test database, so the counts
 * show what the server holds, not what the read-only session believes. A fake edit view records
 * the mode it was opened in, which lets the last test check how windows behave once modification
 * is off.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "DatosSesion.h"
#include "EstadoNavegacion.h"
#include "ListaMarcasPrueba.h"
#include "MensajesGrabados.h"
#include "Numeracion.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "TformLista.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"
#include "UnidadSeleccion.h"

#include <QCoreApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every refused write is expected to start with this text; some paths append more after it, so the
// checks use startsWith rather than equality.
const QString sinPermiso = u"No tiene permisos para modificar datos."_s;

// The modes the edit views were opened in.
QStringList modos;

// Stands in for an edit view: exec records the current navigation edit mode in modos and returns
// Accepted at once, so opening a view never blocks on a modal window.
class VistaFalsa : public QDialog
{
public:
    using QDialog::QDialog;
    int exec() override
    {
        modos << navegacion().modoEdicion;
        return QDialog::Accepted;
    }
};

DefinicionLista marcas()
{
    return listaMarcasPrueba();
}

} // namespace

// A user who may not change data works through an account that may only read: whatever the
// windows let through, the server refuses. The windows' own checks are switched off here.
class TstSoloLectura : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void escriturasRechazadas_data();
    void escriturasRechazadas();
    void ventanasSoloConsultan();

private:
    qint64 contar(const QString &sql);

    BaseDatosPrueba bd_;
    QTemporaryDir carpeta_;
    QString cuenta_;
    qint64 marca_ = 0;
};

void TstSoloLectura::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    // The process id makes the account name differ between test processes that share one server,
    // for example lectura1234.
    cuenta_ = u"lectura"_s + QString::number(QCoreApplication::applicationPid());
    Conexion &raiz = bd_.conexion();
    // The account is created for both host names, because the server tells a connection through
    // localhost apart from one through 127.0.0.1.
    for (const char *maquina : {"localhost", "127.0.0.1"}) {
        const QString c = u"'"_s + cuenta_ + u"'@'"_s + QString::fromLatin1(maquina) + u"'"_s;
        VERIFICAR_BD(raiz.ejecutar(u"CREATE USER "_s + c + u" IDENTIFIED BY 'solo-leer'"_s), raiz);
        VERIFICAR_BD(raiz.ejecutar(u"GRANT SELECT ON `"_s + bd_.nombre() + u"`.* TO "_s + c), raiz);
    }
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    // The CURRENT_USER query below confirms that statements now run as the new account rather than
    // as the connection opened just before.
    const ErrorBD error = md().trabajarSoloLectura(cuenta_, u"solo-leer"_s);
    QVERIFY2(!error.hay(), qPrintable(error.texto));
    TablaResultado r;
    VERIFICAR_BD(md().bd.consultar(u"SELECT CURRENT_USER()"_s, r), md().bd);
    QVERIFY(r.columna(0).texto(0).startsWith(cuenta_ + u'@'));
    // Registers the fake view under the marca edit view name, so abrirVistaEdicion and any list
    // that opens that view reach VistaFalsa.
    registrarVistaEdicion(u"TformGMarca"_s,
                          [](QWidget *padre) { return std::make_unique<VistaFalsa>(padre); },
                          {EntidadSeleccion::Marca});
}

void TstSoloLectura::init()
{
    Conexion &raiz = bd_.conexion();
    VERIFICAR_BD(raiz.ejecutar(u"DELETE FROM marca"_s), raiz);
    ResultadoEjecucion r;
    VERIFICAR_BD(raiz.ejecutar(u"INSERT INTO marca (nombre) VALUES ('Acme')"_s, {}, &r), raiz);
    // The new row's code is what the cambio and baja paths locate and what the modify request in
    // ventanasSoloConsultan passes.
    marca_ = static_cast<qint64>(r.nuevoCodigo);
    VERIFICAR_BD(raiz.ejecutar(u"DELETE FROM contador"_s), raiz);
    // Switched off: the test plays a window that forgot to check.
    datosSesion().puedeModificar = true;
    modos.clear();
}

void TstSoloLectura::cleanupTestCase()
{
    md().bd.desconectar();
    md().bdSesion.desconectar();
    for (const char *maquina : {"localhost", "127.0.0.1"})
        (void)bd_.conexion().ejecutar(u"DROP USER IF EXISTS '"_s + cuenta_ + u"'@'"_s
                                      + QString::fromLatin1(maquina) + u"'"_s);
}

// Counts through the root connection and returns the first column of the first row truncated to an
// integer, or -1 on a failed query or an empty result, so a failure never matches an expected
// count.
qint64 TstSoloLectura::contar(const QString &sql)
{
    TablaResultado t;
    if (!bd_.conexion().consultar(sql, t) || t.vacia())
        return -1;
    return static_cast<qint64>(t.columna(0).comoReal(0));
}

void TstSoloLectura::escriturasRechazadas_data()
{
    QTest::addColumn<QString>("camino");
    QTest::newRow("alta desde una vista") << u"alta"_s;
    QTest::newRow("cambio desde una vista") << u"cambio"_s;
    QTest::newRow("baja de un registro") << u"baja"_s;
    QTest::newRow("eliminar desde la lista") << u"lista"_s;
    QTest::newRow("número de un contador") << u"contador"_s;
    QTest::newRow("stock de un artículo") << u"stock"_s;
}

void TstSoloLectura::escriturasRechazadas()
{
    QFETCH(QString, camino);
    MensajesGrabados mensajes;
    const QString antes = u"SELECT COUNT(*) FROM marca WHERE nombre = 'Acme'"_s;
    QCOMPARE(contar(antes), 1);
    auto r = md().tMarca.crearRegistro();
    if (camino == u"alta"_s) {
        r->append();
        r->asignar(u"nombre", u"Nueva"_s);
        QVERIFY(!r->post());
        QCOMPARE(mensajes.textos(Mensajes::Tipo::Aviso).size(), 1);
        QVERIFY(mensajes.textos(Mensajes::Tipo::Aviso)[0].startsWith(sinPermiso));
    } else if (camino == u"cambio"_s) {
        QVERIFY(r->locate(marca_));
        QVERIFY(r->edit());
        r->asignar(u"nombre", u"Cambiada"_s);
        QVERIFY(!r->post());
        QVERIFY(mensajes.textos(Mensajes::Tipo::Aviso).join(u'|').startsWith(sinPermiso));
        QCOMPARE(r->texto(u"nombre"), u"Cambiada"_s); // still there to be seen
    } else if (camino == u"baja"_s) {
        QVERIFY(r->locate(marca_));
        QVERIFY(!r->remove());
        QVERIFY(r->error().texto.startsWith(sinPermiso));
    } else if (camino == u"lista"_s) {
        TformLista lista(marcas());
        // Answers yes to the delete confirmation, so the list goes on to the statement the server
        // refuses.
        mensajes.responder(true);
        lista.ActEliminarExecute();
        const QStringList errores = mensajes.textos(Mensajes::Tipo::Error);
        QCOMPARE(errores.size(), 1);
        QVERIFY2(errores[0].startsWith(sinPermiso), qPrintable(errores[0]));
        QVERIFY(errores[0].endsWith(u"No se ha eliminado nada."_s));
    } else if (camino == u"contador"_s) {
        (void)obtenerContadorSerie(u"A"_s, u"factura"_s);
        // init emptied the counter table, so zero rows here means no number was stored.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM contador"_s), 0);
        QCOMPARE(mensajes.textos(Mensajes::Tipo::Error).size(), 1);
    } else {
        // The article is inserted through root because the read-only account could not create it.
        VERIFICAR_BD(bd_.conexion().ejecutar(
                             u"INSERT INTO material (codigo, nombre, stock) VALUES (1, 'a', 5)"_s),
                     bd_.conexion());
        // The line query returns a row only when pCodigo equals the 7 passed below, giving two
        // units of article 1; after the refusal its stock must still read 5.
        const ResultadoBD<qint64> movido = devolverStock(
                md().bd,
                DevolucionStock {.pregunta = {},
                                 // One line of two units of article 1.
                                 .sqlLineas = u"SELECT 2 AS cantidad, 1 AS codigomaterial "
                                              u"FROM DUAL WHERE :pCodigo = 7"_s,
                                 .sumar = true},
                7);
        QVERIFY2(movido.error.texto.startsWith(sinPermiso), qPrintable(movido.error.texto));
        QCOMPARE(contar(u"SELECT stock FROM material WHERE codigo = 1"_s), 5);
    }
    // Whatever path ran, Acme is still there and no row was added.
    QCOMPARE(contar(antes), 1);
    QCOMPARE(contar(u"SELECT COUNT(*) FROM marca"_s), 1);
}

void TstSoloLectura::ventanasSoloConsultan()
{
    // Turns the windows' own checks back on, unlike the other tests.
    datosSesion().puedeModificar = false;
    MensajesGrabados mensajes;
    // The lookup creates nothing.
    TformSeleccion seleccion(EntidadSeleccion::Marca);
    seleccion.establecerNuevoPermitido(true);
    // The request to allow new records is ignored while the user may not modify.
    QVERIFY(!seleccion.nuevoPermitido());
    // Any window that opens an edit view to change a record gets it to look at only, and one
    // that opens it to create a record is refused.
    QCOMPARE(abrirVistaEdicion(u"TformGMarca"_s, {ModoVista::Modificar, marca_}, nullptr), 1);
    // A request to modify is turned into a look-only zoom view, which the fake view records as
    // "zoom".
    QCOMPARE(modos, QStringList {u"zoom"_s});
    // With default arguments the call asks to create a record, so it returns -1 without opening a
    // view, and modos keeps its single entry.
    QCOMPARE(abrirVistaEdicion(u"TformGMarca"_s, {}, nullptr), -1);
    QCOMPARE(modos.size(), 1);
    QCOMPARE(mensajes.textos(Mensajes::Tipo::Aviso),
             QStringList {u"No tiene permisos para realizar esta acción."_s});
}

QTEST_MAIN(TstSoloLectura)
#include "tst_sololectura.moc"

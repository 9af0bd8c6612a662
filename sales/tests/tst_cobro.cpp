/*
 * Exercises the collection edit window against a real test database. Each test starts from an
 * emptied database with user 7 allowed to modify. It opens the window by its registered name,
 * drives its fields by object name, and checks both the recorded messages and the stored rows. The
 * cases cover a new collection, a missing customer, read-only zoom, and files dropped on the
 * window, whose attaching goes through a replaceable global hook.
 */
#include "BaseDatosPrueba.h"
#include "DatosSesion.h"
#include "ListasVentas.h"
#include "MensajesGrabados.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "UnidadGCobro.h"
#include "UnidadModuloDatos.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// The collection edit view against a real server.
class TstCobro : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void nuevoSeGuarda();
    void clienteQueNoExiste_data();
    void clienteQueNoExiste();
    void zoomSoloMuestra();
    void ficheroSoltado_data();
    void ficheroSoltado();

private:
    // Created once in initTestCase and emptied before every test by init.
    BaseDatosPrueba bd_;
};

// Connects the shared module connection to the test database and registers the sales windows, so
// crearVistaEdicion can build them by name.
void TstCobro::initTestCase()
{
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    registrarVentanasVentas();
}

// Every test starts with no rows and the same session: user 7, allowed to modify, so stored
// records can be checked against that user.
void TstCobro::init()
{
    QVERIFY(bd_.vaciar());
    datosSesion().codigoUsuario = 7;
    datosSesion().puedeModificar = true;
}

// A new collection hides its code field and proposes today's date. The amount typed with a decimal
// comma, "125,50", is stored as 125.5, and the creating-user column takes the session's 7.
void TstCobro::nuevoSeGuarda()
{
    MensajesGrabados mensajes;
    const auto dialogo = crearVistaEdicion(u"TformGCobro"_s, {}, nullptr);
    auto *vista = qobject_cast<TformGCobro *>(dialogo.get());
    QVERIFY(vista);
    QCOMPARE(vista->windowTitle(), u"Añadir Cobro..."_s);
    QVERIFY(!vista->findChild<QLineEdit *>(u"txtCodigo"_s)->isVisibleTo(vista));
    // Dated today, the customer's the user's to give.
    QCOMPARE(vista->registro().valor(u"fecha").toDateTime().date(), QDate::currentDate());
    vista->findChild<QLineEdit *>(u"codigocliente"_s)->setText(u"1"_s);
    vista->findChild<QLineEdit *>(u"importe"_s)->setText(u"125,50"_s);
    vista->findChild<QLineEdit *>(u"descripcion"_s)->setText(u"Factura 0001A/2026"_s);
    QVERIFY(vista->BAceptarClick());
    QVERIFY(mensajes.registros().isEmpty());
    auto c = md().tCobro.crearRegistro();
    QVERIFY(c->locate(vista->registro().codigo()));
    QCOMPARE(c->real(u"importe"), 125.5);
    QCOMPARE(c->entero(u"codigocliente"), 1);
    QCOMPARE(c->entero(u"codusuarioa"), 7);
    QCOMPARE(c->texto(u"descripcion"), u"Factura 0001A/2026"_s);
}

// An empty customer and a code with no matching third party must both be refused in the same way.
void TstCobro::clienteQueNoExiste_data()
{
    QTest::addColumn<QString>("cliente");
    QTest::newRow("vacío") << QString();
    QTest::newRow("código sin tercero") << u"999"_s;
}

// Aceptar fails with exactly one warning, and the count query proves no collection row was
// written.
void TstCobro::clienteQueNoExiste()
{
    QFETCH(QString, cliente);
    MensajesGrabados mensajes;
    const auto dialogo = crearVistaEdicion(u"TformGCobro"_s, {}, nullptr);
    auto *vista = qobject_cast<TformGCobro *>(dialogo.get());
    vista->findChild<QLineEdit *>(u"codigocliente"_s)->setText(cliente);
    vista->findChild<QLineEdit *>(u"importe"_s)->setText(u"10"_s);
    QVERIFY(!vista->BAceptarClick());
    QCOMPARE(mensajes.textos(Mensajes::Tipo::Aviso),
             QStringList {u"El cliente seleccionado no existe."_s});
    TablaResultado t;
    VERIFICAR_BD(bd_.conexion().consultar(u"SELECT COUNT(*) FROM cobro"_s, t), bd_.conexion());
    QCOMPARE(t.columna(0).entero(0), 0);
}

// A row inserted straight into the table is opened in zoom: the title changes, Aceptar is hidden,
// its code shows, and BAceptarClick still refuses to save.
void TstCobro::zoomSoloMuestra()
{
    VERIFICAR_BD(bd_.conexion().ejecutar(u"INSERT INTO cobro (codigo, codigocliente, importe, "
                                         u"fecha) VALUES (5, 1, 20, NOW())"_s),
                 bd_.conexion());
    const auto dialogo = crearVistaEdicion(u"TformGCobro"_s, {ModoVista::Zoom, 5}, nullptr);
    auto *vista = qobject_cast<TformGCobro *>(dialogo.get());
    QCOMPARE(vista->windowTitle(), u"Visualización de Cobro..."_s);
    QVERIFY(!vista->botonAceptar()->isVisibleTo(vista));
    QCOMPARE(vista->findChild<QLineEdit *>(u"txtCodigo"_s)->text(), u"5"_s);
    QVERIFY(!vista->BAceptarClick());
}

// The same drop is tried in modify mode and in zoom mode.
void TstCobro::ficheroSoltado_data()
{
    QTest::addColumn<bool>("zoom");
    QTest::newRow("modificar") << false;
    QTest::newRow("zoom") << true;
}

void TstCobro::ficheroSoltado()
{
    QFETCH(bool, zoom);
    VERIFICAR_BD(bd_.conexion().ejecutar(u"INSERT INTO cobro (codigo, codigocliente, importe, "
                                         u"fecha) VALUES (6, 1, 20, NOW())"_s),
                 bd_.conexion());
    QStringList adjuntados;
    // The hook replaces the real attaching and records each call as "module|code|file", so the
    // test sees exactly what would be attached.
    adjuntarDocumentoRegistro
            = [&](const QString &modulo, qint64 codigo, const QString &fichero, QWidget *) {
                  adjuntados << modulo + u'|' + QString::number(codigo) + u'|' + fichero;
              };
    // A path longer than the 260 characters of old systems goes whole.
    const QString ruta = u"/home/ana/"_s + QString(300, u'x') + u"/recibo.pdf"_s;
    {
        // The window lives only inside this block.
        const auto dialogo = crearVistaEdicion(
                u"TformGCobro"_s, {zoom ? ModoVista::Zoom : ModoVista::Modificar, 6}, nullptr);
        auto *vista = qobject_cast<TformGCobro *>(dialogo.get());
        // Two files are dropped. In modify mode the method returns true and, as the expected list
        // shows, only the first path reaches the hook. In zoom it returns false and nothing is
        // attached.
        QCOMPARE(vista->SoltarFichero({ruta, u"/tmp/otro.pdf"_s}), !zoom);
    }
    // The hook is global, so it is cleared here to keep it from reaching other tests.
    adjuntarDocumentoRegistro = nullptr;
    QCOMPARE(adjuntados, zoom ? QStringList {} : QStringList {u"Cobros|6|"_s + ruta});
}

QTEST_MAIN(TstCobro)
#include "tst_cobro.moc"

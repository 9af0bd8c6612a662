/*
 * Tests the fiscal-year edit window against a test database that initTestCase creates and connects
 * once and init empties before each test. The window is built by name through crearVistaEdicion.
 * alta types a name, presses accept and reads the ejercicio table back: a name gives one row dated
 * today, with the date and company columns null, and an empty name gives one warning and no row.
 * zoom inserts a row directly, then opens it read-only and expects the stored name shown, the
 * field disabled and the accept button hidden. Each test gets a fresh MensajesGrabados, so
 * recorded messages never carry over between rows or tests.
 */
#include "BaseDatosPrueba.h"
#include "DatosSesion.h"
#include "ListasAdministracion.h"
#include "MensajesGrabados.h"
#include "RegistroEdicion.h"
#include "TablaResultado.h"
#include "UnidadModuloDatos.h"
#include "VistaEdicion.h"

#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class TstEjercicio : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void alta_data();
    void alta();
    void zoom();

private:
    BaseDatosPrueba bd_;
    std::unique_ptr<MensajesGrabados> mensajes_;
};

void TstEjercicio::initTestCase()
{
    QUENVALIA_CREAR_BD(bd_);
    // Only the business connection is opened: the fiscal years' one follows it when first used.
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    // Registers the administration windows, so that crearVistaEdicion can later build
    // "TformGEjercicio" from its name in alta and zoom.
    registrarVentanasAdministracion();
}

void TstEjercicio::init()
{
    // Every test starts from an empty database, so alta can expect exactly zero or one row in
    // ejercicio.
    QVERIFY(bd_.vaciar());
    mensajes_ = std::make_unique<MensajesGrabados>();
    // A known session user, set again before every test because init runs once per test and data
    // row.
    datosSesion().codigoUsuario = 7;
}

void TstEjercicio::cleanup()
{
    mensajes_.reset();
}

void TstEjercicio::alta_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("aviso"); // "": stored
    // No warning expected: BAceptarClick must return true and the row must be stored.
    QTest::newRow("con nombre: guardado") << u"Ejercicio 2026"_s << QString();
    QTest::newRow("sin nombre: rechazado")
            << QString() << u"El campo Nombre debe tener un valor."_s;
}

void TstEjercicio::alta()
{
    QFETCH(QString, nombre);
    QFETCH(QString, aviso);

    const auto dialogo = crearVistaEdicion(u"TformGEjercicio"_s, {ModoVista::Nuevo}, nullptr);
    auto *vista = qobject_cast<TformGBase *>(dialogo.get());
    QVERIFY(vista);
    QCOMPARE(vista->windowTitle(), u"Alta/Modificación ejercicio"_s);
    auto *txtNombre = vista->findChild<QLineEdit *>(u"nombreejercicio"_s);
    QVERIFY(txtNombre);
    txtNombre->setText(nombre);
    // BAceptarClick reports whether the row was stored, so it must be true exactly when no warning
    // is expected.
    QCOMPARE(vista->BAceptarClick(), aviso.isEmpty());

    TablaResultado t;
    VERIFICAR_BD(bd_.conexion().consultar(u"SELECT * FROM ejercicio"_s, t), bd_.conexion());
    if (!aviso.isEmpty()) {
        // The empty name must produce that one warning and nothing else of that type.
        QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso), QStringList {aviso});
        QCOMPARE(t.filas(), 0);
        return;
    }
    QVERIFY(mensajes_->registros().isEmpty());
    QCOMPARE(t.filas(), 1);
    QCOMPARE(t.texto(0, u"nombreejercicio"), nombre);
    // fechaalta is compared with midnight today, so it must be stored with no time-of-day part.
    QCOMPARE(t.valor(0, u"fechaalta").toDateTime(), QDate::currentDate().startOfDay());
    for (const auto columna : {u"fechainicio", u"fechafin", u"empresanombre", u"empresacif"})
        QVERIFY(t.valor(0, columna).isNull());
    // The fiscal-year connection must end up on the same database as the fixture once the window
    // has used it.
    QCOMPARE(md().bdEjercicio.parametros().baseDatos, bd_.nombre());
}

void TstEjercicio::zoom()
{
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"INSERT INTO ejercicio (nombreejercicio) VALUES ('Ejercicio 2025')"_s),
                 bd_.conexion());
    TablaResultado t;
    // The generated codigo of the single inserted row is read back, because Zoom opens a row by
    // its code.
    VERIFICAR_BD(bd_.conexion().consultar(u"SELECT codigo FROM ejercicio"_s, t), bd_.conexion());
    const auto dialogo = crearVistaEdicion(u"TformGEjercicio"_s,
                                           {ModoVista::Zoom, t.entero(0, u"codigo")}, nullptr);
    auto *vista = qobject_cast<TformGBase *>(dialogo.get());
    QVERIFY(vista);
    auto *txtNombre = vista->findChild<QLineEdit *>(u"nombreejercicio"_s);
    QCOMPARE(txtNombre->text(), u"Ejercicio 2025"_s);
    // Zoom mode must show the value but leave the field disabled and the accept button hidden.
    QVERIFY(!txtNombre->isEnabled());
    QVERIFY(vista->botonAceptar()->isHidden());
}

QTEST_MAIN(TstEjercicio)
#include "tst_ejercicio.moc"

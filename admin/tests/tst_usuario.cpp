#include "BaseDatosPrueba.h"
#include "DatosSesion.h"
#include "ListasAdministracion.h"
#include "MensajesGrabados.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

class TstUsuario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void contrasena_data();
    void contrasena();

private:
    BaseDatosPrueba bd_;
    std::unique_ptr<MensajesGrabados> mensajes_;
};

void TstUsuario::initTestCase()
{
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    registrarVentanasAdministracion();
}

void TstUsuario::init()
{
    QVERIFY(bd_.vaciar());
    mensajes_ = std::make_unique<MensajesGrabados>();
    datosSesion().codigoUsuario = 7;
}

void TstUsuario::cleanup()
{
    mensajes_.reset();
}

void TstUsuario::contrasena_data()
{
    QTest::addColumn<QString>("tecleada"); // "-": the field left as it was
    QTest::addColumn<QString>("guardada");
    const QString anterior = calcularMD5(u"vieja").toLower();
    QTest::newRow("sin tocar") << u"-"_s << anterior;
    QTest::newRow("nueva") << u"Secreta"_s << calcularMD5(u"Secreta").toLower();
    QTest::newRow("borrada: resumen del texto vacío") << QString() << calcularMD5(u"").toLower();
}

void TstUsuario::contrasena()
{
    QFETCH(QString, tecleada);
    QFETCH(QString, guardada);
    auto r = md().tUsuario.crearRegistro();
    r->append();
    r->asignar(u"nick", u"ana"_s);
    r->asignar(u"nombre", u"Ana"_s);
    r->asignar(u"contrasena", calcularMD5(u"vieja").toLower());
    QVERIFY(r->post());
    const auto dialogo
            = crearVistaEdicion(u"TformGUsuario"_s, {ModoVista::Modificar, r->codigo()}, nullptr);
    auto *vista = qobject_cast<TformGBase *>(dialogo.get());
    QVERIFY(vista);
    vista->findChild<QLineEdit *>(u"nombre"_s)->setText(u"Ana María"_s);
    if (tecleada != u"-"_s)
        vista->findChild<QLineEdit *>(u"contrasena"_s)->setText(tecleada);
    QVERIFY(vista->BAceptarClick());
    QVERIFY(r->locate(r->codigo()));
    QCOMPARE(r->texto(u"contrasena"), guardada);
    QCOMPARE(r->texto(u"nombre"), u"Ana María"_s);
}

QTEST_MAIN(TstUsuario)
#include "tst_usuario.moc"

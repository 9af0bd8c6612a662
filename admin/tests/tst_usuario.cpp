#include "BaseDatosPrueba.h"
#include "ClaveUsuario.h"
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
    QTest::addColumn<QString>("valida"); // the password the stored value stands for
    QTest::newRow("sin tocar: el resumen de antes") << u"-"_s << u"vieja"_s;
    QTest::newRow("nueva, con sal") << u"Secreta"_s << u"Secreta"_s;
    QTest::newRow("borrada: el texto vacío, con sal") << QString() << QString();
}

void TstUsuario::contrasena()
{
    QFETCH(QString, tecleada);
    QFETCH(QString, valida);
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
    const QString guardada = r->texto(u"contrasena");
    if (tecleada == u"-"_s) {
        QCOMPARE(guardada, calcularMD5(u"vieja").toLower());
    } else {
        QVERIFY(!resumenAntiguo(guardada));
        QVERIFY(contrasenaCoincide(valida, guardada));
        QVERIFY(!contrasenaCoincide(u"vieja"_s, guardada));
    }
    QCOMPARE(r->texto(u"nombre"), u"Ana María"_s);
}

QTEST_MAIN(TstUsuario)
#include "tst_usuario.moc"

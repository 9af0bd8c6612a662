/*
 * Checks the counter edit window against a real test database. The series list offers every stored
 * series name, whatever table the series belongs to. Aceptar is refused while the table field is
 * empty, and once filled, the counter and series are stored. Messages are captured by a recorder
 * created fresh in init and dropped in cleanup, so each test sees only its own.
 */
#include "BaseDatosPrueba.h"
#include "DatosSesion.h"
#include "ListasVentas.h"
#include "MensajesGrabados.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "UnidadGContador.h"
#include "UnidadModuloDatos.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

class TstContador : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void contadorOfreceSeries();

private:
    BaseDatosPrueba bd_;
    // Held by pointer so init can replace it with a new recorder for each test.
    std::unique_ptr<MensajesGrabados> mensajes_;
};

void TstContador::initTestCase()
{
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    registrarVentanasVentas();
}

void TstContador::init()
{
    QVERIFY(bd_.vaciar());
    // A fresh recorder per test, so earlier messages never show up in this test's checks.
    mensajes_ = std::make_unique<MensajesGrabados>();
    datosSesion().codigoUsuario = 7;
}

void TstContador::cleanup()
{
    mensajes_.reset();
}

void TstContador::contadorOfreceSeries()
{
    // Series A belongs to invoices and B to work orders, yet both are expected in the list.
    for (const auto &[nombre, tabla] :
         {std::pair {u"A"_s, u"factura"_s}, std::pair {u"B"_s, u"partetrabajo"_s}}) {
        auto s = md().tSerie.crearRegistro();
        s->append();
        s->asignar(u"nombre", nombre);
        s->asignar(u"tabla", tabla);
        QVERIFY(s->post());
    }
    const auto dialogo = crearVistaEdicion(u"TformContadorG"_s, {}, nullptr);
    auto *vista = qobject_cast<TformContadorG *>(dialogo.get());
    QVERIFY(vista);
    auto *serie = vista->findChild<QComboBox *>(u"serie"_s);
    QStringList ofrecidas;
    for (int i = 0; i < serie->count(); ++i)
        ofrecidas << serie->itemText(i);
    // Sorted because only the set of names offered is checked, not their order.
    ofrecidas.sort();
    QCOMPARE(ofrecidas, (QStringList {u"A"_s, u"B"_s}));
    // With the table left empty, Aceptar is refused with one warning naming the table field.
    QVERIFY(!vista->BAceptarClick());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             QStringList {u"El campo Tabla debe tener un valor"_s});
    vista->findChild<QComboBox *>(u"tabla"_s)->setCurrentText(u"factura"_s);
    serie->setCurrentText(u"B"_s);
    vista->findChild<QLineEdit *>(u"contador"_s)->setText(u"99"_s);
    QVERIFY(vista->BAceptarClick());
    auto c = md().tContador.crearRegistro();
    QVERIFY(c->locate(vista->registro().codigo()));
    QCOMPARE(c->entero(u"contador"), 99);
    QCOMPARE(c->texto(u"serie"), u"B"_s);
    // Unlike the collection, the counter row gets no creating user, even though the session has
    // user 7.
    QVERIFY(c->esNulo(u"codusuarioa"));
}

QTEST_MAIN(TstContador)
#include "tst_contador.moc"

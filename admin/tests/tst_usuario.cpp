/*
 * Tests how the user edit window treats the contrasena column: a stored value left untouched,
 * replaced or cleared, a new user with no password, and a nick already taken under another letter
 * case. Rows are first written directly through a md().tUsuario record, then opened with
 * crearVistaEdicion and saved with BAceptarClick. The record is then relocated by its codigo and
 * the stored value is judged with resumenAntiguo and contrasenaCoincide rather than compared with
 * fixed text. The one exception is the untouched case, which must keep the old MD5 digest exactly.
 */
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
    void nuevoSinContrasena();
    void nickRepetido();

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
    // A known session user, set again before every test and data row.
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
    // Clearing the field stores a value that contrasenaCoincide matches only with the empty
    // password.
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
    // The starting value is an old-style digest: the lowercase MD5 hex of "vieja".
    r->asignar(u"contrasena", calcularMD5(u"vieja").toLower());
    QVERIFY(r->post());
    const auto dialogo
            = crearVistaEdicion(u"TformGUsuario"_s, {ModoVista::Modificar, r->codigo()}, nullptr);
    auto *vista = qobject_cast<TformGBase *>(dialogo.get());
    QVERIFY(vista);
    vista->findChild<QLineEdit *>(u"nombre"_s)->setText(u"Ana María"_s);
    // With "-" the password field keeps the value the window loaded; only the name changes.
    if (tecleada != u"-"_s)
        vista->findChild<QLineEdit *>(u"contrasena"_s)->setText(tecleada);
    QVERIFY(vista->BAceptarClick());
    // locate rereads the saved row through the same record, by the codigo it got from post.
    QVERIFY(r->locate(r->codigo()));
    const QString guardada = r->texto(u"contrasena");
    if (tecleada == u"-"_s) {
        // An untouched field must keep the old digest as it was, not a hash of it.
        QCOMPARE(guardada, calcularMD5(u"vieja").toLower());
    } else {
        // Any typed value, including an empty one, is stored in the new form, never as an
        // old-style digest.
        QVERIFY(!resumenAntiguo(guardada));
        QVERIFY(contrasenaCoincide(valida, guardada));
        // The new value must no longer accept the old password.
        QVERIFY(!contrasenaCoincide(u"vieja"_s, guardada));
    }
    // The name change is saved in every row of the data table.
    QCOMPARE(r->texto(u"nombre"), u"Ana María"_s);
}

void TstUsuario::nuevoSinContrasena()
{
    const auto dialogo = crearVistaEdicion(u"TformGUsuario"_s, {ModoVista::Nuevo, 0}, nullptr);
    auto *vista = qobject_cast<TformGBase *>(dialogo.get());
    QVERIFY(vista);
    vista->findChild<QLineEdit *>(u"nick"_s)->setText(u"luis"_s);
    vista->findChild<QLineEdit *>(u"nombre"_s)->setText(u"Luis"_s);
    QVERIFY(vista->BAceptarClick());
    auto r = md().tUsuario.crearRegistro();
    // The window's own record holds the codigo of the new row.
    QVERIFY(r->locate(vista->registro().codigo()));
    // No password typed: none stored, and nobody's password matches it but the empty one.
    const QString guardada = r->texto(u"contrasena");
    QVERIFY(guardada.isEmpty() || contrasenaCoincide(QString(), guardada));
    // The nick typed as a password must not match.
    QVERIFY(!contrasenaCoincide(u"luis"_s, guardada));
}

void TstUsuario::nickRepetido()
{
    auto r = md().tUsuario.crearRegistro();
    r->append();
    r->asignar(u"nick", u"ana"_s);
    r->asignar(u"nombre", u"Ana"_s);
    // The existing user "ana" has no password set.
    QVERIFY(r->post());
    const auto dialogo = crearVistaEdicion(u"TformGUsuario"_s, {ModoVista::Nuevo, 0}, nullptr);
    auto *vista = qobject_cast<TformGBase *>(dialogo.get());
    QVERIFY(vista);
    vista->findChild<QLineEdit *>(u"nick"_s)->setText(u"ANA"_s);
    vista->findChild<QLineEdit *>(u"nombre"_s)->setText(u"Ana Segunda"_s);
    vista->findChild<QLineEdit *>(u"contrasena"_s)->setText(u"abc"_s);
    // The nick is compared as the server compares it: without regard to case.
    QVERIFY(!vista->BAceptarClick());
    // The refusal produces exactly that one warning.
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             QStringList {u"Ya existe un usuario con este nick."_s});
    // Accepted again under another nick, the password typed is stored once hashed: not the
    // hash of the hash the refused try had put in the row.
    vista->findChild<QLineEdit *>(u"nick"_s)->setText(u"ana2"_s);
    // The same window is accepted again after only the nick is changed.
    QVERIFY(vista->BAceptarClick());
    // r is moved from the first user to the row the window has just stored.
    QVERIFY(r->locate(vista->registro().codigo()));
    QCOMPARE(r->texto(u"nick"), u"ana2"_s);
    const QString guardada = r->texto(u"contrasena");
    // The value must match the typed "abc" and must not match the MD5 hex of "abc" used as a
    // password.
    QVERIFY(contrasenaCoincide(u"abc"_s, guardada));
    QVERIFY(!contrasenaCoincide(calcularMD5(u"abc").toLower(), guardada));
    QVERIFY(guardada != u"ec0405c5aef93e771cd80e0db180b88b"_s);
}

QTEST_MAIN(TstUsuario)
#include "tst_usuario.moc"

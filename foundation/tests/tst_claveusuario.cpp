#include "ClaveUsuario.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The stored forms of a user's password: salted hashes for what is set now, the old MD5 digest
// still accepted.
class TstClaveUsuario : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coincide_data();
    void coincide();
    void conSal();
};

void TstClaveUsuario::coincide_data()
{
    QTest::addColumn<QString>("guardada");
    QTest::addColumn<QString>("tecleada");
    QTest::addColumn<bool>("valida");

    const QString admin = resumirContrasena(u"admin"_s);
    QTest::newRow("con sal") << admin << u"admin"_s << true;
    QTest::newRow("con sal, otra") << admin << u"Admin"_s << false;
    QTest::newRow("con sal, vacía") << admin << QString() << false;
    QTest::newRow("con sal, fuera de Windows-1252")
            << resumirContrasena(u"ключ✓"_s) << u"ключ✓"_s << true;
    // A character the code page cannot hold does not fall together with "?".
    QTest::newRow("con sal, no es ?") << resumirContrasena(u"ключ"_s) << u"????"_s << false;
    QTest::newRow("vacía con sal") << resumirContrasena(QString()) << QString() << true;
    QTest::newRow("MD5 en minúsculas")
            << u"21232f297a57a5a743894a0e4a801fc3"_s << u"admin"_s << true;
    QTest::newRow("MD5 en mayúsculas")
            << u"21232F297A57A5A743894A0E4A801FC3"_s << u"admin"_s << true;
    QTest::newRow("MD5, otra") << u"21232f297a57a5a743894a0e4a801fc3"_s << u"admin2"_s << false;
    QTest::newRow("MD5 de la eñe en Windows-1252")
            << u"484ac397cb407ab7aad776f0663f8c85"_s << u"contraseña"_s << true;
    QTest::newRow("nada guardado") << QString() << QString() << false;
    QTest::newRow("hash roto") << u"$y$j9T$nada"_s << u"admin"_s << false;
}

void TstClaveUsuario::coincide()
{
    QFETCH(QString, guardada);
    QFETCH(QString, tecleada);
    QFETCH(bool, valida);
    QCOMPARE(contrasenaCoincide(tecleada, guardada), valida);
}

void TstClaveUsuario::conSal()
{
    const QString a = resumirContrasena(u"admin"_s);
    const QString b = resumirContrasena(u"admin"_s);
    // yescrypt, fits the column (varchar(100)), and the same password twice gives two values.
    QVERIFY2(a.startsWith(u"$y$"_s), qPrintable(a));
    QVERIFY(a.size() <= 100);
    QVERIFY(a != b);
    QVERIFY(!resumenAntiguo(a));
    QVERIFY(resumenAntiguo(u"21232f297a57a5a743894a0e4a801fc3"_s));
    QVERIFY(!a.contains(u"admin"_s));
}

QTEST_APPLESS_MAIN(TstClaveUsuario)
#include "tst_claveusuario.moc"

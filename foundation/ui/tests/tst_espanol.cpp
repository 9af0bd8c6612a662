#include "Espanol.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QTest>

#include <clocale>

using namespace Qt::StringLiterals;

// The program's start in Spanish: whatever the session's locale (the tests run under C.UTF-8),
// what Qt shows from the system locale, as the file dialogs do, is Spanish.
class TstEspanol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void localeDelSistema();
};

void TstEspanol::localeDelSistema()
{
    const QLocale sistema = QLocale::system();
    QCOMPARE(sistema.name(), u"es_ES"_s);
    // Dates and sizes as a file dialog lists them.
    QCOMPARE(sistema.toString(QDate(2026, 12, 13), u"d MMM"_s), u"13 dic"_s);
    QVERIFY2(sistema.formattedDataSize(5700).contains(u','),
             qPrintable(sistema.formattedDataSize(5700)));
    QCOMPARE(QLocale().name(), u"es_ES"_s);
    // The C library follows where the locale is installed (the install script generates it).
    const QByteArray c = std::setlocale(LC_TIME, nullptr);
    if (c != "C")
        QVERIFY2(c.startsWith("es_ES"), c.constData());
}

int main(int argc, char *argv[])
{
    prepararLocaleProceso();
    QApplication aplicacion(argc, argv);
    configurarEspanol(aplicacion);
    TstEspanol prueba;
    return QTest::qExec(&prueba, argc, argv);
}

#include "tst_espanol.moc"

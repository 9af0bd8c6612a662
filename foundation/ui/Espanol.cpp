#include "Espanol.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

using namespace Qt::StringLiterals;

void configurarEspanol(QApplication &aplicacion)
{
    const QLocale espanol(QLocale::Spanish, QLocale::Spain);
    QLocale::setDefault(espanol);

    auto *traductor = new QTranslator(&aplicacion);
    const QString carpeta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (traductor->load(espanol, u"qtbase"_s, u"_"_s, carpeta)) {
        QCoreApplication::installTranslator(traductor);
    } else {
        qWarning("No se encuentra la traducción qtbase_es en %s", qPrintable(carpeta));
        delete traductor;
    }
}

void prepararLocaleProceso()
{
    // LC_ALL outranks every other locale variable, for Qt's system locale and for the C
    // library alike. Without es_ES.UTF-8 installed the C library stays in "C"; Qt still reads
    // the name.
    qputenv("LC_ALL", "es_ES.UTF-8");
    std::setlocale(LC_ALL, "");
}

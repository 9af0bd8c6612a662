/*
 * Both redirections have to happen before any settings object is created, since QSettings::setPath
 * affects only those created afterwards.
 */
#include "AjustesPrueba.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

void aislarAjustes(const QTemporaryDir &carpeta)
{
    qputenv("QUENVALIA_INI", QFile::encodeName(carpeta.filePath(QStringLiteral("quenvalia.INI"))));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       carpeta.filePath(QStringLiteral("ajustes")));
}

#include "ValidadorWindows1252.h"

#include "Mensajes.h"
#include "Windows1252.h"

#include <QTimer>

QValidator::State ValidadorWindows1252::validate(QString &texto, int &) const
{
    const QString fuera = primerCaracterFueraDeWindows1252(texto);
    if (fuera.isEmpty())
        return Acceptable;
    // Told once the key has been handled: the field refuses the text first.
    QTimer::singleShot(0, this, [fuera] { mensajes().aviso(mensaje(fuera)); });
    return Invalid;
}

QString ValidadorWindows1252::mensaje(const QString &caracter)
{
    return QStringLiteral("El carácter «") + caracter
            + QStringLiteral("» no se puede guardar en el fichero de configuración.");
}

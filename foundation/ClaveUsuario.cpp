#include "ClaveUsuario.h"

#include "UnidadProcedimientos.h"

#include <crypt.h>

#include <memory>

namespace {

// Compares without stopping at the first difference, so the time says nothing of where.
bool igualesSinPrisa(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diferencia = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diferencia |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diferencia == 0;
}

// crypt_r's answer for `contrasena` with the salt and method of `ajuste`; empty on failure.
QByteArray cifrar(const QString &contrasena, const QByteArray &ajuste)
{
    auto datos = std::make_unique<crypt_data>();
    const char *hecho = crypt_r(contrasena.toUtf8().constData(), ajuste.constData(), datos.get());
    // A failure gives NULL or a string starting with "*".
    if (!hecho || *hecho == '*')
        return {};
    return QByteArray(hecho);
}

} // namespace

QString resumirContrasena(const QString &contrasena)
{
    char ajuste[CRYPT_GENSALT_OUTPUT_SIZE];
    // Default cost, salt bytes from the system.
    if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, ajuste, sizeof ajuste))
        return {};
    return QString::fromLatin1(cifrar(contrasena, QByteArray(ajuste)));
}

bool resumenAntiguo(const QString &guardada)
{
    return !guardada.startsWith(u'$');
}

bool contrasenaCoincide(const QString &contrasena, const QString &guardada)
{
    if (resumenAntiguo(guardada))
        return igualesSinPrisa(guardada.toUpper().toLatin1(), calcularMD5(contrasena).toLatin1());
    const QByteArray esperado = guardada.toLatin1();
    const QByteArray obtenido = cifrar(contrasena, esperado);
    return !obtenido.isEmpty() && igualesSinPrisa(obtenido, esperado);
}

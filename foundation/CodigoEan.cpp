/*
 * Computes EAN-13 and EAN-8 check digits with one weighting rule and builds on it. completarEan
 * appends the digit, esEanValido recomputes it over all but the last character, and
 * normalizarCodigoEan pads and corrects a typed code. patronModulosEan turns a code into module
 * characters using the constant digit sets and the first-digit parity table.
 */
#include "CodigoEan.h"

namespace {

// The seven modules of each digit in the left-hand sets A (odd parity) and B (even parity) and
// the right-hand set C, as the standard tabulates them.
constexpr const char *conjuntoA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                       "0110001", "0101111", "0111011", "0110111", "0001011"};
constexpr const char *conjuntoB[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                       "0111001", "0000101", "0010001", "0001001", "0010111"};
constexpr const char *conjuntoC[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                       "1001110", "1010000", "1000100", "1001000", "1110100"};

// Sets of digits 2 to 7 of an EAN-13 code, chosen by its first digit.
constexpr const char *paridadPrimerDigito[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                                 "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

bool sonDigitos(QStringView texto)
{
    for (const QChar c : texto) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    }
    return true;
}

int valor(QChar c)
{
    return c.unicode() - u'0';
}

} // namespace

int digitoControlEan(QStringView datos)
{
    if ((datos.size() != 12 && datos.size() != 7) || !sonDigitos(datos))
        return -1;
    // Counted from the right, the digit next to the check digit always weighs 3.
    int suma = 0;
    for (qsizetype i = 0; i < datos.size(); ++i)
        suma += valor(datos[i]) * ((datos.size() - i) % 2 == 1 ? 3 : 1);
    // The outer % 10 turns a sum that is already a multiple of ten into 0 rather than 10.
    return (10 - suma % 10) % 10;
}

QString completarEan(QStringView datos)
{
    const int digito = digitoControlEan(datos);
    if (digito < 0)
        return {};
    return datos.toString() + QChar(u'0' + digito);
}

bool esEanValido(QStringView codigo)
{
    if (codigo.size() != 13 && codigo.size() != 8)
        return false;
    const int digito = digitoControlEan(codigo.first(codigo.size() - 1));
    // The last character must be the ASCII digit itself; a non-digit in the data part gives -1 and
    // fails.
    return digito >= 0 && codigo.back().unicode() == u'0' + digito;
}

std::optional<QString> normalizarCodigoEan(QStringView texto)
{
    QString codigo = texto.toString();
    // The appended "0" is only a placeholder, because the last of the thirteen or eight characters
    // is always replaced by the computed digit. "96385070" and "9638507" both give "96385074".
    if (codigo.size() == 12 || codigo.size() == 7)
        codigo += u'0';
    if (codigo.size() != 13 && codigo.size() != 8)
        return std::nullopt;
    const QString completo = completarEan(QStringView(codigo).first(codigo.size() - 1));
    // The digit test also covers the last character, which completarEan does not see, so
    // "9638507X" is refused.
    if (completo.isEmpty() || !sonDigitos(codigo))
        return std::nullopt;
    return completo;
}

QString patronModulosEan(QStringView codigo)
{
    if ((codigo.size() != 13 && codigo.size() != 8) || !sonDigitos(codigo))
        return {};
    QString patron;
    patron.reserve(codigo.size() == 13 ? 95 : 67);
    const auto poner = [&patron](const char *modulos) {
        patron += QLatin1StringView(modulos);
    };
    poner("x0x");
    if (codigo.size() == 13) {
        // The first digit is never drawn itself: for 4, "ABAABB" picks which of sets A and B
        // encode digits 2 to 7.
        const char *paridad = paridadPrimerDigito[valor(codigo[0])];
        for (int i = 1; i <= 6; ++i) {
            const int d = valor(codigo[i]);
            poner(paridad[i - 1] == 'A' ? conjuntoA[d] : conjuntoB[d]);
        }
        poner("0x0x0");
        for (int i = 7; i <= 12; ++i)
            poner(conjuntoC[valor(codigo[i])]);
    } else {
        for (int i = 0; i <= 3; ++i)
            poner(conjuntoA[valor(codigo[i])]);
        poner("0x0x0");
        for (int i = 4; i <= 7; ++i)
            poner(conjuntoC[valor(codigo[i])]);
    }
    poner("x0x");
    return patron;
}

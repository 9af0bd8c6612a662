/*
 * Builds byte-string sort keys from UTF-8 text, so that comparing keys byte by byte orders text in
 * a Spanish-like way. ASCII letters fold to lower case, accented Latin letters fold to their base
 * letter, and "ñ" sorts as its own letter between "n" and "o". anadirClaveColacion decodes the
 * UTF-8 and hands each code point to anadirCodigo. That picks the ASCII key, the ñ key, a folded
 * base letter or the character's own UTF-8 bytes; the claveColacion overloads only wrap it.
 */
#include "Colacion.h"

#include <QByteArray>
#include <QChar>
#include <QString>

namespace {

// Key byte of an ASCII character: letters folded to lower case, and every byte from "o" on
// moved up one place to leave room for "ñ" right after "n".
constexpr char claveAscii(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        c = static_cast<unsigned char>(c - 'A' + 'a');
    // "nz" gives 6E 7B, "ña" gives 6F 61 and "oa" gives 70 61, so "ña" sorts after every "n…" and
    // before every "o…".
    if (c > 'n')
        ++c;
    return static_cast<char>(c);
}

constexpr char claveEnye = static_cast<char>('n' + 1);

// Base letter of an accented Latin letter, or 0 when the character has none we fold.
char32_t letraBase(char32_t c)
{
    if (c == 0xF1 || c == 0xD1)
        return 0; // ñ, Ñ: a letter of their own
    // Only code points from U+00C0 to U+024F are folded; anything outside keeps its own bytes.
    if (c < 0xC0 || c > 0x24F)
        return 0;
    // The range check above keeps c within 16 bits, so narrowing it to char16_t loses nothing.
    const QString descompuesto = QChar(static_cast<char16_t>(c)).decomposition();
    if (descompuesto.isEmpty()) {
        switch (c) {
        case 0xC6:
            return u'a'; // Æ
        case 0xE6:
            return u'a';
        case 0xD8:
            return u'o'; // Ø
        case 0xF8:
            return u'o';
        case 0xDF:
            return u's'; // ß
        default:
            return 0;
        }
    }
    const char16_t base = descompuesto.at(0).unicode();
    // When the decomposition's first character is not ASCII there is no fold, and the letter sorts
    // by its code point.
    return base < 0x80 ? base : 0;
}

void anadirCodigo(char32_t c, std::string &clave)
{
    if (c < 0x80) {
        clave.push_back(claveAscii(static_cast<unsigned char>(c)));
        return;
    }
    if (c == 0xF1 || c == 0xD1) {
        clave.push_back(claveEnye);
        return;
    }
    // Folded letters also pass through claveAscii, so "É" and "e" give the same key byte, and
    // "Ébano" and "ebano" have equal keys.
    if (const char32_t base = letraBase(c)) {
        clave.push_back(claveAscii(static_cast<unsigned char>(base)));
        return;
    }
    // Other characters after every ASCII one, in code-point order (UTF-8 keeps it).
    if (c < 0x800) {
        clave.push_back(static_cast<char>(0xC0 | (c >> 6)));
        clave.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        clave.push_back(static_cast<char>(0xE0 | (c >> 12)));
        clave.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        clave.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        clave.push_back(static_cast<char>(0xF0 | (c >> 18)));
        clave.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        clave.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        clave.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

void anadirClaveColacion(std::string_view utf8, std::string &clave)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *fin = p + utf8.size();
    while (p < fin) {
        const unsigned char b = *p;
        if (b < 0x80) {
            clave.push_back(claveAscii(b));
            ++p;
            continue;
        }
        int longitud = 0;
        char32_t c = 0;
        if ((b & 0xE0) == 0xC0) {
            longitud = 2;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            longitud = 3;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            longitud = 4;
            c = b & 0x07;
        }
        // A stray continuation byte fails every lead test, and a truncated sequence or bad
        // continuation fails here. In each case only the current byte is copied and decoding
        // restarts at the next byte.
        bool valido = longitud > 0 && fin - p >= longitud;
        for (int i = 1; valido && i < longitud; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                valido = false;
            else
                c = (c << 6) | (p[i] & 0x3F);
        }
        if (!valido) {
            clave.push_back(static_cast<char>(b));
            ++p;
            continue;
        }
        anadirCodigo(c, clave);
        p += longitud;
    }
}

std::string claveColacion(std::string_view utf8)
{
    std::string clave;
    // The key is never longer than the input, since each character gives at most as many bytes as
    // its UTF-8 form.
    clave.reserve(utf8.size());
    anadirClaveColacion(utf8, clave);
    return clave;
}

std::string claveColacion(QStringView texto)
{
    const QByteArray utf8 = texto.toUtf8();
    return claveColacion(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

#pragma once

#include <QStringView>

#include <string>
#include <string_view>

// Spanish ordering of texts for lists: case and accents ignored ("Álvarez" = "alvarez"),
// "ñ" a letter of its own between "n" and "o", everything else by code point.

// Appends to `clave` the sort key of a UTF-8 text; comparing keys bytewise (as std::string or
// memcmp) gives the Spanish order. A key is a prefix of another exactly when the folded text
// is, so keys also serve prefix searches. Invalid UTF-8 bytes are kept as they are.
void anadirClaveColacion(std::string_view utf8, std::string &clave);
[[nodiscard]] std::string claveColacion(std::string_view utf8);
[[nodiscard]] std::string claveColacion(QStringView texto);

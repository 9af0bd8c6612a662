#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// EAN-13 and EAN-8 article numbers without drawing them: the check digit, the normalisation of
// a typed code and the module pattern a drawing or a label sheet paints.

// The check digit (0..9) of the data digits of an EAN-13 (twelve digits, weights 1 and 3 from
// the left) or an EAN-8 code (seven digits, weights 3 and 1 from the left); -1 when `datos` is
// not exactly twelve or seven ASCII digits.
[[nodiscard]] int digitoControlEan(QStringView datos);

// The data digits followed by their check digit (thirteen or eight digits); "" when `datos`
// is not twelve or seven ASCII digits.
[[nodiscard]] QString completarEan(QStringView datos);

// Whether `codigo` is thirteen or eight ASCII digits whose last one is the right check digit.
[[nodiscard]] bool esEanValido(QStringView codigo);

// A barcode as typed, made encodable: twelve or seven characters get a "0" appended, then
// thirteen or eight ASCII digits get their last digit replaced by the right check digit.
// nullopt for any other length or when a character is not an ASCII digit: such a text cannot
// be encoded and is kept as typed.
[[nodiscard]] std::optional<QString> normalizarCodigoEan(QStringView texto);

// The modules of a thirteen- or eight-digit code from left to right: "1" a bar, "0" a space,
// "x" a bar of the guards (start "x0x", centre "0x0x0", end "x0x"). EAN-13 encodes digit 1 in
// the parity of digits 2 to 7 (sets A and B) and digits 8 to 13 in set C; EAN-8 digits 1 to 4
// in set A and 5 to 8 in set C. 95 modules for EAN-13, 67 for EAN-8; "" when `codigo` is not
// thirteen or eight ASCII digits. The check digit is encoded as given, not verified.
[[nodiscard]] QString patronModulosEan(QStringView codigo);

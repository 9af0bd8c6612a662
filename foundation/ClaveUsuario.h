#pragma once

#include <QString>

// The program users' passwords as they are stored in usuario.contrasena: a salted yescrypt hash
// ("$y$…", libxcrypt), slow on purpose and different for two users with the same password.
// Rows written before hold the MD5 digest of the password's Windows-1252 bytes in hex; they
// are still accepted, and replaced at the next successful login.

// The salted hash to store for `contrasena` (UTF-8 bytes). Empty only when the system could not
// give random bytes for the salt.
[[nodiscard]] QString resumirContrasena(const QString &contrasena);

// Whether `contrasena` is the password behind `guardada`, in either form.
[[nodiscard]] bool contrasenaCoincide(const QString &contrasena, const QString &guardada);

// Whether `guardada` is the old unsalted digest.
[[nodiscard]] bool resumenAntiguo(const QString &guardada);

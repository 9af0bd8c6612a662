#pragma once

#include <QValidator>

// For a field whose value is stored in the settings file: a character that Windows-1252 cannot
// hold is refused as it is typed or pasted, and the user is told which one, instead of the
// file storing it as "?".
class ValidadorWindows1252 : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;
    State validate(QString &texto, int &posicion) const override;

    // The notice given for a refused character.
    static QString mensaje(const QString &caracter);
};

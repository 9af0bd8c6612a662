#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

// Reading of vCard address books (versions 2.1, 3.0 and 4.0), as every address book, phone and
// web mail exports them, into the few fields the contact import takes.

struct ContactoVCard
{
    QString nombre; // FN, else N as "given family"
    QString email; // the first EMAIL
    QString telefonoMovil; // the first TEL typed CELL
    QString telefonoTrabajo; // the first TEL typed WORK and not FAX, PAGER or CELL
    QString telefonoParticular; // the first TEL typed HOME and not FAX, PAGER or CELL
    QString paginaWeb; // the URL typed HOME, else the first URL

    friend bool operator==(const ContactoVCard &, const ContactoVCard &) = default;
};

// The text of a vCard file's bytes: UTF-8 (a leading BOM skipped) when they are valid UTF-8,
// else Windows-1252.
[[nodiscard]] QString textoFicheroVCard(QByteArrayView bytes);

// The cards of a vCard text in file order. A card runs from BEGIN:VCARD to END:VCARD; a card
// with no END (another BEGIN or the end of the text comes first) is left out, and so are the
// lines outside cards and, inside a card, the lines that are not "name:value".
[[nodiscard]] QList<ContactoVCard> leerVCard(QStringView texto);

// The cards of a vCard file's bytes: leerVCard(textoFicheroVCard(bytes)).
[[nodiscard]] QList<ContactoVCard> leerFicheroVCard(QByteArrayView bytes);

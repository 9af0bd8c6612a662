/*
 * Data-driven Qt Test cases for the vCard reader. tarjetas hands each row's raw bytes to
 * leerFicheroVCard and compares the returned contacts, each flattened by enTexto into one
 * bar-separated line, with the expected list in order, so a failure prints both lists side by
 * side. textoDelFichero checks textoFicheroVCard on its own: how raw bytes become text before any
 * card is parsed. The rows span vCard 2.1, 3.0 and 4.0 and cover quoted-printable, folding,
 * escapes, the choice among several phones and URLs by type, the N fallback for a missing name,
 * file encodings and broken input.
 */
#include "LectorVCard.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Reading vCard files of the versions address books export into the fields the import takes.
class TstLectorVCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each *_data slot fills the table QTest uses to run the slot of the same name once per row.
    void tarjetas_data();
    void tarjetas();
    void textoDelFichero_data();
    void textoDelFichero();
};

namespace {

// A contact as "name|e-mail|mobile|work|home|web", which shows at a glance in a failure.
QString enTexto(const ContactoVCard &c)
{
    // Fields keep a fixed order and empty ones stay as empty slots, so a card with only a name
    // becomes "Zoé|||||" and a value landing in the wrong field shows up as a shifted bar.
    return QStringList {
            c.nombre,   c.email, c.telefonoMovil, c.telefonoTrabajo, c.telefonoParticular,
            c.paginaWeb}
            .join(u'|');
}

} // namespace

void TstLectorVCard::tarjetas_data()
{
    // fichero holds the raw file bytes; contactos holds one enTexto line per expected card, in
    // file order.
    QTest::addColumn<QByteArray>("fichero");
    QTest::addColumn<QStringList>("contactos");

    // N is ignored because FN is present; the FN value ends in a soft line break (a trailing =),
    // so the next physical line is joined to it before decoding, giving the three-word name.
    QTest::newRow("2.1 quoted-printable UTF-8 con salto blando")
            << QByteArray(
                       "BEGIN:VCARD\r\n"
                       "VERSION:2.1\r\n"
                       "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:P=C3=A9rez;=C3=81ngel;;;\r\n"
                       "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=81ngel=20P=C3=A9rez=20=\r\n"
                       "=C3=91u=C3=B1ez\r\n"
                       "TEL;CELL;PREF:600111222\r\n"
                       "TEL;WORK;VOICE:911222333\r\n"
                       "TEL;HOME;VOICE:913334455\r\n"
                       "EMAIL;INTERNET:angel@correo.example\r\n"
                       "END:VCARD\r\n")
            << QStringList {u"Ángel Pérez Ñuñez|angel@correo.example|600111222|911222333|"
                            u"913334455|"_s};
    // A bare QUOTED-PRINTABLE parameter without ENCODING= still decodes, the ISO-8859-1 charset is
    // honoured, and FN wins over N even though N comes after it.
    QTest::newRow("2.1 quoted-printable Latin-1 con tipo suelto")
            << QByteArray("BEGIN:VCARD\r\n"
                          "VERSION:2.1\r\n"
                          "FN;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:Jos=E9 Mu=F1oz\r\n"
                          "N;ENCODING=QUOTED-PRINTABLE:Mar=C3=ADn;Jos=C3=A9\r\n"
                          "END:VCARD\r\n")
            << QStringList {u"José Muñoz|||||"_s};
    // Quoted-printable with no CHARSET decodes as UTF-8, and =3D gives a literal equals sign
    // rather than a soft break; lines here end with bare LF.
    QTest::newRow("2.1 quoted-printable sin juego de caracteres")
            << QByteArray("BEGIN:VCARD\nVERSION:2.1\n"
                          "FN;ENCODING=QUOTED-PRINTABLE:Mar=C3=ADa=3DLuisa\n"
                          "END:VCARD\n")
            << QStringList {u"María=Luisa|||||"_s};
    // Joining on a trailing = happens only for quoted-printable values, so this URL keeps its =
    // and the TEL line after it stays a property of its own.
    QTest::newRow("valor acabado en = sin quoted-printable no une líneas")
            << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:Ana\n"
                          "URL:http://ana.example/?p=\n"
                          "TEL;TYPE=CELL:600000001\n"
                          "END:VCARD\n")
            << QStringList {u"Ana||600000001|||http://ana.example/?p="_s};
    // Of two EMAIL lines the first is kept whatever its type; TYPE arrives as a comma list,
    // quoted, repeated and in lower case, and every form is matched.
    QTest::newRow("3.0 listas de tipos")
            << QByteArray("BEGIN:VCARD\r\n"
                          "VERSION:3.0\r\n"
                          "FN:Ana Pérez\r\n"
                          "EMAIL;TYPE=INTERNET,HOME:ana@casa.example\r\n"
                          "EMAIL;TYPE=INTERNET,WORK:ana@trabajo.example\r\n"
                          "TEL;TYPE=\"work,voice\":911000000\r\n"
                          "TEL;TYPE=HOME;TYPE=VOICE:912000000\r\n"
                          "TEL;TYPE=cell:600000000\r\n"
                          "END:VCARD\r\n")
            << QStringList {u"Ana Pérez|ana@casa.example|600000000|911000000|912000000|"_s};
    // In 4.0 phones are URIs: the tel: scheme is stripped in either case, leaving the number with
    // its + and dashes.
    QTest::newRow("4.0 teléfonos tel:")
            << QByteArray("BEGIN:VCARD\r\n"
                          "VERSION:4.0\r\n"
                          "FN:Luis Gómez\r\n"
                          "TEL;VALUE=uri;TYPE=\"cell,voice\";PREF=1:tel:+34-600-123-456\r\n"
                          "TEL;VALUE=uri;TYPE=work:TEL:+34-910-000-000\r\n"
                          "TEL;VALUE=uri;TYPE=home:tel:+34-910-111-111\r\n"
                          "EMAIL;PREF=1:luis@correo.example\r\n"
                          "URL:https://luis.example\r\n"
                          "END:VCARD\r\n")
            << QStringList {u"Luis Gómez|luis@correo.example|+34-600-123-456|+34-910-000-000|"
                            u"+34-910-111-111|https://luis.example"_s};
    // A line starting with a space or tab continues the previous one with only that first
    // character removed, so "\t Vega" adds " Vega"; folding may even split the property name, as
    // EMA/IL shows.
    QTest::newRow("líneas plegadas")
            << QByteArray("BEGIN:VCARD\r\n"
                          "VERSION:3.0\r\n"
                          "FN:Carmen Rodr\r\n"
                          " íguez de la\r\n"
                          "\t Vega\r\n"
                          "EMA\r\n"
                          " IL:carmen@correo.example\r\n"
                          "END:VCARD\r\n")
            << QStringList {u"Carmen Rodríguez de la Vega|carmen@correo.example||||"_s};
    QTest::newRow("escapes")
            << QByteArray("BEGIN:VCARD\nVERSION:3.0\n"
                          "FN:Pérez\\, Ana\\; hija \\\\ nieta\\nsegunda\\Ntercera\n"
                          "URL:http\\://ana.example\n"
                          "END:VCARD\n")
            << QStringList {
                       u"Pérez, Ana; hija \\ nieta\nsegunda\ntercera|||||http://ana.example"_s};
    // Group prefixes such as item1. are dropped, property and parameter names and BEGIN/END match
    // in any case, and unknown properties like X-ABLabel are skipped.
    QTest::newRow("prefijos de grupo y nombres en minúsculas")
            << QByteArray("begin:vcard\r\n"
                          "version:3.0\r\n"
                          "fn:Marta Ruiz\r\n"
                          "item1.TEL;type=CELL;type=VOICE;type=pref:600222333\r\n"
                          "item2.email;type=INTERNET:marta@correo.example\r\n"
                          "Item3.Tel;Type=Work:914445566\r\n"
                          "item4.URL;type=pref:http://marta.example\r\n"
                          "item4.X-ABLabel:_$!<HomePage>!$_\r\n"
                          "end:VCARD\r\n")
            << QStringList {u"Marta Ruiz|marta@correo.example|600222333|914445566||"
                            u"http://marta.example"_s};
    // Worked choice: FAX and PAGER phones are never used; WORK,CELL 600000001 is the first cell,
    // so it becomes the mobile and the later plain CELL is ignored; VOICE alone fills nothing; the
    // first plain WORK 910000004 and first plain HOME 910000005 win; for the web the HOME URL
    // beats the earlier WORK one.
    QTest::newRow("selección por tipo")
            << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:Tipos\n"
                          "TEL;TYPE=WORK,FAX:910000001\n"
                          "TEL;TYPE=WORK;TYPE=PAGER:910000002\n"
                          "TEL;TYPE=WORK,CELL:600000001\n"
                          "TEL;TYPE=HOME,FAX:910000003\n"
                          "TEL;TYPE=VOICE:910000009\n"
                          "TEL;TYPE=WORK:910000004\n"
                          "TEL;TYPE=HOME:910000005\n"
                          "TEL;TYPE=CELL:600000002\n"
                          "TEL;TYPE=WORK:910000006\n"
                          "URL;TYPE=WORK:http://trabajo.example\n"
                          "URL;TYPE=HOME:http://casa.example\n"
                          "END:VCARD\n")
            << QStringList {u"Tipos||600000001|910000004|910000005|http://casa.example"_s};
    // The same rules with 2.1 bare type parameters: a work fax and a home pager fill no phone
    // field, and with no HOME URL the first URL listed is taken.
    QTest::newRow("2.1 fax de trabajo y la primera URL sin HOME")
            << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Fax\r\n"
                          "TEL;WORK;FAX:910000001\r\n"
                          "TEL;HOME;PAGER:910000002\r\n"
                          "URL;WORK:http://uno.example\r\n"
                          "URL:http://dos.example\r\n"
                          "END:VCARD\r\n")
            << QStringList {u"Fax|||||http://uno.example"_s};
    // Four cards: with no FN, or an empty one, the name is built from N as given names then family
    // names, leaving out the honorific prefix; missing parts add no extra spaces, and an escaped ;
    // stays inside the family name.
    QTest::newRow("N sin FN") << QByteArray("BEGIN:VCARD\nVERSION:3.0\n"
                                            "N:García López;María José;;Dra.;\n"
                                            "END:VCARD\n"
                                            "BEGIN:VCARD\nVERSION:3.0\n"
                                            "FN:\n"
                                            "N:Soler;;;;\n"
                                            "END:VCARD\n"
                                            "BEGIN:VCARD\nVERSION:3.0\n"
                                            "N:;Pepe\n"
                                            "END:VCARD\n"
                                            "BEGIN:VCARD\nVERSION:3.0\n"
                                            "N:O\\;Neill;Sean;;;\n"
                                            "END:VCARD\n")
                              << QStringList {u"María José García López|||||"_s, u"Soler|||||"_s,
                                              u"Pepe|||||"_s, u"Sean O;Neill|||||"_s};
    // These bytes are not valid UTF-8, so the whole file is read as Windows-1252, which yields the
    // expected accented letters and the euro sign.
    QTest::newRow("fichero Windows-1252")
            << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\n"
                          "FN:Jos\xe9 Mu\xf1oz \x80\r\n"
                          "EMAIL;INTERNET:jose@correo.example\r\n"
                          "END:VCARD\r\n")
            << QStringList {u"José Muñoz €|jose@correo.example||||"_s};
    // A leading UTF-8 byte-order mark is skipped, so the first BEGIN is still recognised.
    QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF"
                                       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zoé\r\nEND:VCARD\r\n")
                         << QStringList {u"Zoé|||||"_s};
    // Text and a stray END before any card are skipped; a card cut short by a new BEGIN is
    // dropped; the base64 PHOTO continuation and the blank line after it stay inside the good
    // card; a card with no END at the end of the file is dropped.
    QTest::newRow("tarjeta rota, basura y la siguiente tarjeta")
            << QByteArray("esto no es una tarjeta\r\n"
                          "END:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Rota\r\n"
                          "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Buena\r\n"
                          "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ\r\n"
                          "SkZJRgABAQ\r\n"
                          "\r\n"
                          "TEL;CELL:600333444\r\n"
                          "END:VCARD\r\n"
                          "más basura\r\n"
                          "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Sin final\r\n")
            << QStringList {u"Buena||600333444|||"_s};
    // A card with no fields still yields an empty contact in its place, and bare CR also ends
    // lines.
    QTest::newRow("varias tarjetas en orden y una vacía")
            << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:Primera\nEND:VCARD\n"
                          "BEGIN:VCARD\nVERSION:3.0\nEND:VCARD\n"
                          "BEGIN:VCARD\rVERSION:2.1\rFN:Tercera\rEND:VCARD\r")
            << QStringList {u"Primera|||||"_s, u"|||||"_s, u"Tercera|||||"_s};
    // No bytes give no contacts.
    QTest::newRow("vacío") << QByteArray() << QStringList {};
}

void TstLectorVCard::tarjetas()
{
    QFETCH(QByteArray, fichero);
    QFETCH(QStringList, contactos);

    QStringList leidos;
    // Contacts come back in file order, so comparing lists checks order as well as content.
    for (const ContactoVCard &c : leerFicheroVCard(fichero))
        leidos.append(enTexto(c));
    QCOMPARE(leidos, contactos);
}

void TstLectorVCard::textoDelFichero_data()
{
    // bytes are the raw file contents; texto is the string textoFicheroVCard must return.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("texto");

    // Valid UTF-8 is decoded as UTF-8.
    QTest::newRow("UTF-8") << QByteArray("Ñandú") << u"Ñandú"_s;
    // The byte-order mark is removed, not kept as a character.
    QTest::newRow("BOM fuera") << QByteArray("\xEF\xBB\xBFÑandú") << u"Ñandú"_s;
    // One invalid sequence makes the whole file Windows-1252, even its valid UTF-8 parts.
    QTest::newRow("un byte no UTF-8") << QByteArray("Ñ \xf1") << u"Ã‘ ñ"_s;
    // Empty input gives empty text.
    QTest::newRow("vacío") << QByteArray() << QString();
}

void TstLectorVCard::textoDelFichero()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, texto);
    QCOMPARE(textoFicheroVCard(bytes), texto);
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TstLectorVCard)
#include "tst_lectorvcard.moc"

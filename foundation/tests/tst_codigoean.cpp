/*
 * Checks the EAN helpers. digitoControlEan and completarEan compute and append the check digit,
 * esEanValido accepts a full code, normalizarCodigoEan turns typed text into a full code or into
 * nothing, and patronModulosEan gives the bars as a string of modules. The expected values follow
 * the standard's weighting and encoding tables, so each row can be checked by hand. Each digit row
 * feeds three functions at once: a code completed with its check digit must validate, and must
 * fail once that digit is altered.
 */
#include "CodigoEan.h"

#include <QTest>

using namespace Qt::StringLiterals;

// EAN-13 and EAN-8 without drawing: check digits, the normalisation of a typed barcode and the
// module pattern, against codes and patterns published with the standard.
class TstCodigoEan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void digitoControl_data();
    void digitoControl();
    void normalizar_data();
    void normalizar();
    void patronPublicado_data();
    void patronPublicado();
    void patronSoloDeDigitos_data();
    void patronSoloDeDigitos();
    void paridadPorPrimerDigito_data();
    void paridadPorPrimerDigito();
};

void TstCodigoEan::digitoControl_data()
{
    QTest::addColumn<QString>("datos");
    QTest::addColumn<int>("digito");

    // Codes printed on real packages and in the standard's examples.
    QTest::newRow("EAN-13 590123412345(7)") << u"590123412345"_s << 7;
    QTest::newRow("EAN-13 400638133393(1)") << u"400638133393"_s << 1;
    QTest::newRow("EAN-13 ISBN 978020137962(4)") << u"978020137962"_s << 4;
    QTest::newRow("EAN-13 843700100018(0)") << u"843700100018"_s << 0;
    // A weighted sum that is a multiple of 10 gives check 0, not 10.
    QTest::newRow("EAN-13 todo ceros") << u"000000000000"_s << 0;
    // With weights 1 and 3 alternating from the left, six nines weigh 6·9 + 6·27 = 216; the
    // remainder is 6, so the check is 10 − 6 = 4.
    QTest::newRow("EAN-13 todo nueves") << u"999999999999"_s << 4;
    QTest::newRow("EAN-8 9638507(4)") << u"9638507"_s << 4;
    QTest::newRow("EAN-8 5512345(7)") << u"5512345"_s << 7;
    QTest::newRow("EAN-8 1234567(0)") << u"1234567"_s << 0;
    QTest::newRow("EAN-8 0000000") << u"0000000"_s << 0;
    // For EAN-8 the weights start at 3: four nines at 3 and three at 1 give 108 + 27 = 135, so the
    // check is 5.
    QTest::newRow("EAN-8 todo nueves") << u"9999999"_s << 5;
    // Weights of EAN-8 begin with 3: read with the EAN-13 ones, 1000000 would give 9.
    QTest::newRow("EAN-8 primer peso 3") << u"1000000"_s << 7;
    // Only 12 or 7 ASCII digits count as data. Any other length, a letter, a non-ASCII digit or a
    // blank gives −1.
    QTest::newRow("once dígitos") << u"84370010001"_s << -1;
    QTest::newRow("ocho dígitos") << u"12345678"_s << -1;
    QTest::newRow("trece dígitos") << u"8437001000150"_s << -1;
    QTest::newRow("letra") << u"84370010001A"_s << -1;
    // The Arabic-Indic zero is a digit to Unicode but is still refused here.
    QTest::newRow("dígito no ASCII") << u"8437001000٠1"_s << -1;
    QTest::newRow("blanco") << u"123456 "_s << -1;
    QTest::newRow("vacío") << QString() << -1;
}

void TstCodigoEan::digitoControl()
{
    QFETCH(QString, datos);
    QFETCH(int, digito);
    QCOMPARE(digitoControlEan(datos), digito);
    const QString completo = completarEan(datos);
    // completarEan must give an empty string exactly when the check is −1, and otherwise the data
    // followed by its check digit.
    QCOMPARE(completo, digito < 0 ? QString() : datos + QString::number(digito));
    if (digito >= 0) {
        QVERIFY(esEanValido(completo));
        QString errado = completo;
        // (digito + 1) % 10 always differs from the right digit: a check of 9 becomes 0, and any
        // other goes up by one.
        errado.back() = QChar(u'0' + (digito + 1) % 10);
        QVERIFY(!esEanValido(errado));
    }
}

void TstCodigoEan::normalizar_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("normalizado"); // "" for nothing encodable

    QTest::newRow("12 dígitos: se añade el control") << u"590123412345"_s << u"5901234123457"_s;
    // A 13- or 8-digit entry has its last digit recomputed rather than refused, so a mistyped
    // check still yields a valid code.
    QTest::newRow("13 con control errado") << u"5901234123450"_s << u"5901234123457"_s;
    QTest::newRow("13 con control bueno") << u"5901234123457"_s << u"5901234123457"_s;
    QTest::newRow("7 dígitos: EAN-8") << u"1234567"_s << u"12345670"_s;
    QTest::newRow("8 con control errado") << u"96385071"_s << u"96385074"_s;
    QTest::newRow("8 con control bueno") << u"96385074"_s << u"96385074"_s;
    // Only 7, 8, 12 or 13 all-digit characters are accepted; 6, 10, 11 and 14 give nothing.
    QTest::newRow("10 caracteres") << u"1234567890"_s << QString();
    QTest::newRow("11 caracteres") << u"12345678901"_s << QString();
    QTest::newRow("14 caracteres") << u"12345678901234"_s << QString();
    QTest::newRow("6 caracteres") << u"123456"_s << QString();
    QTest::newRow("vacío") << QString() << QString();
    QTest::newRow("13 con letra") << u"590123412345A"_s << QString();
    QTest::newRow("13 con letra dentro") << u"59012341X3457"_s << QString();
    QTest::newRow("12 con letra") << u"ABCDEFGHIJKL"_s << QString();
    QTest::newRow("8 con letra") << u"9638507X"_s << QString();
    QTest::newRow("7 con blanco") << u"123 567"_s << QString();
}

void TstCodigoEan::normalizar()
{
    QFETCH(QString, tecleado);
    QFETCH(QString, normalizado);
    const std::optional<QString> r = normalizarCodigoEan(tecleado);
    // An empty expected string means the call must return no value. Otherwise the value must match
    // exactly.
    QCOMPARE(r.has_value(), !normalizado.isEmpty());
    if (r)
        QCOMPARE(*r, normalizado);
}

void TstCodigoEan::patronPublicado_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("patron");

    // 5901234123457: first digit 5 gives the sets A B B A A B to 9 0 1 2 3 4; then 1 2 3 4 5 7
    // in set C.
    QTest::newRow("EAN-13 5901234123457") << u"5901234123457"_s
                                          << u"x0x"
                                             "0001011"
                                             "0100111"
                                             "0110011"
                                             "0010011"
                                             "0111101"
                                             "0011101"
                                             "0x0x0"
                                             "1100110"
                                             "1101100"
                                             "1000010"
                                             "1011100"
                                             "1001110"
                                             "1000100"
                                             "x0x"_s;
    // 96385074: 9 6 3 8 in set A, 5 0 7 4 in set C.
    QTest::newRow("EAN-8 96385074") << u"96385074"_s
                                    << u"x0x"
                                       "0001011"
                                       "0101111"
                                       "0111101"
                                       "0110111"
                                       "0x0x0"
                                       "1001110"
                                       "1110010"
                                       "1000100"
                                       "1011100"
                                       "x0x"_s;
}

void TstCodigoEan::patronPublicado()
{
    QFETCH(QString, codigo);
    QFETCH(QString, patron);
    QCOMPARE(patronModulosEan(codigo), patron);
    // Guards take 3, 5 and 3 modules and each encoded digit 7. EAN-13 encodes 12 digits,
    // 3+42+5+42+3 = 95; EAN-8 encodes 8, 3+28+5+28+3 = 67. In the expected strings, guard bars are
    // written 'x'.
    QCOMPARE(patron.size(), codigo.size() == 13 ? 95 : 67);
}

void TstCodigoEan::patronSoloDeDigitos_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::newRow("12 dígitos") << u"590123412345"_s;
    QTest::newRow("7 dígitos") << u"1234567"_s;
    QTest::newRow("13 con letra") << u"590123412345A"_s;
    QTest::newRow("8 con letra") << u"A6385074"_s;
    QTest::newRow("vacío") << QString();
}

void TstCodigoEan::patronSoloDeDigitos()
{
    QFETCH(QString, codigo);
    // Anything but a full 13- or 8-digit code gives an empty pattern; unlike normalizarCodigoEan,
    // nothing is completed here.
    QCOMPARE(patronModulosEan(codigo), QString());
}

void TstCodigoEan::paridadPorPrimerDigito_data()
{
    QTest::addColumn<QChar>("primero");
    QTest::addColumn<QString>("paridad");
    // The standard's table: the sets of digits 2 to 7 that encode digit 1.
    const char *tabla[] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                           "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
    // addRow formats the row name, giving one row for each leading digit 0 to 9.
    for (int d = 0; d < 10; ++d)
        QTest::addRow("primer dígito %d", d) << QChar(u'0' + d) << QString::fromLatin1(tabla[d]);
}

void TstCodigoEan::paridadPorPrimerDigito()
{
    QFETCH(QChar, primero);
    QFETCH(QString, paridad);
    // Digits 2 to 7 all 0: set A gives 0001101 and set B 0100111 for it.
    const QString patron = patronModulosEan(QString(QString(primero) + u"000000000000"_s));
    QCOMPARE(patron.size(), 95);
    for (int i = 0; i < 6; ++i) {
        // Left digits start after the 3-module start guard, 7 modules apart, at offsets 3, 10, …
        // 38.
        const QString modulos = patron.mid(3 + 7 * i, 7);
        QCOMPARE(modulos, paridad[i] == u'A' ? u"0001101"_s : u"0100111"_s);
    }
    // The middle guard starts at 3 + 6·7 = 45, and the first right digit, 0 in set C, follows it
    // at 50.
    QCOMPARE(patron.mid(45, 5), u"0x0x0"_s);
    QCOMPARE(patron.mid(50, 7), u"1110010"_s);
    QCOMPARE(patron.right(3), u"x0x"_s);
}

QTEST_GUILESS_MAIN(TstCodigoEan)
#include "tst_codigoean.moc"

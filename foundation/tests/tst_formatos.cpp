/*
 * Tests the Spanish display and input helpers: formatearNumero with patterns split by ';' into
 * sections for positive, negative and zero values, decimalesFormato for the decimals a pattern
 * shows, analizarNumero for typed amounts, redondear2 for cents, date and time text, and character
 * counting that treats a UTF-16 surrogate pair as one character. In patterns ',' marks grouping
 * and '.' the decimal point, while the output uses '.' for thousands and ',' for decimals. Display
 * rounding and redondear2 are checked apart because they settle halves differently.
 */
#include "Formatos.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// Spanish display formats, reading typed numbers, rounding to cents, dates.
class TstFormatos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void caracteres_data();
    void caracteres();
    void formatearNumero_data();
    void formatearNumero();
    void analizarNumero_data();
    void analizarNumero();
    void decimalesFormato_data();
    void decimalesFormato();
    void redondear2_data();
    void redondear2();
    void fechasYHoras();
};

void TstFormatos::formatearNumero_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("formato");
    QTest::addColumn<QString>("esperado");

    const QString moneda = u",0.00 €;-,0.00 €"_s;
    // A value that rounds to zero is shown as zero without a minus sign, even when negative.
    QTest::newRow("moneda: cero") << 0.0 << moneda << u"0,00 €"_s;
    QTest::newRow("moneda: redondea a cero") << 0.004 << moneda << u"0,00 €"_s;
    QTest::newRow("moneda: negativo que redondea a cero sin signo")
            << -0.004 << moneda << u"0,00 €"_s;
    // 0.1 + 0.2 - 0.3 is not exactly zero in binary, yet it must still show as 0,00 €.
    QTest::newRow("moneda: resto de una suma")
            << (0.1 + 0.2 - 0.3 - 1e-16) << moneda << u"0,00 €"_s;
    QTest::newRow("moneda: positivo") << 1234.5 << moneda << u"1.234,50 €"_s;
    QTest::newRow("moneda: negativo") << -1234.5 << moneda << u"-1.234,50 €"_s;
    QTest::newRow("moneda: millones") << 1234567.891 << moneda << u"1.234.567,89 €"_s;
    // Display rounding takes half a cent up: 0.005 shows 0,01, and 999.995 carries through every
    // digit to 1.000,00, gaining a group separator.
    QTest::newRow("moneda: medio céntimo sube") << 0.005 << moneda << u"0,01 €"_s;
    QTest::newRow("moneda: acarreo hasta los miles") << 999.995 << moneda << u"1.000,00 €"_s;
    QTest::newRow("moneda: menos de mil sin punto") << 999.0 << moneda << u"999,00 €"_s;

    const QString listado = u"###,###,###,##0.00;-###,###,###,##0.00;0"_s;
    // The third section "0" is used whenever the value rounds to zero, so 0.004 and -0.004 print
    // just 0.
    QTest::newRow("listado: cero") << 0.0 << listado << u"0"_s;
    QTest::newRow("listado: redondea a cero") << 0.004 << listado << u"0"_s;
    QTest::newRow("listado: negativo que redondea a cero") << -0.004 << listado << u"0"_s;
    QTest::newRow("listado: millones") << 1234567.891 << listado << u"1.234.567,89"_s;
    QTest::newRow("listado: negativo") << -1234.5 << listado << u"-1.234,50"_s;
    QTest::newRow("listado: menos de uno") << 0.5 << listado << u"0,50"_s;
    // More digits than '#' markers still print in full, with grouping continued to the left.
    QTest::newRow("listado: más cifras que marcadores")
            << 1234567890123.0 << listado << u"1.234.567.890.123,00"_s;

    QTest::newRow("enteros: redondea hacia arriba") << 1234.5 << u",0"_s << u"1.235"_s;
    QTest::newRow("enteros: negativo") << -1234.5 << u",0"_s << u"-1.235"_s;
    // -0.4 rounds to 0 at no decimals, so it falls back to unsigned zero.
    QTest::newRow("enteros: negativo que redondea a cero") << -0.4 << u",0"_s << u"0"_s;
    QTest::newRow("enteros: mil") << 1000.0 << u",0"_s << u"1.000"_s;
    QTest::newRow("enteros: grande") << 1e15 << u",0"_s << u"1.000.000.000.000.000"_s;
    QTest::newRow("dos decimales agrupados") << 1234.5 << u",0.00"_s << u"1.234,50"_s;
    QTest::newRow("dos decimales: negativo pequeño") << -0.001 << u",0.00"_s << u"0,00"_s;
    QTest::newRow("sin agrupar") << 1234.5 << u"0.00"_s << u"1234,50"_s;
    // The formatted text rounds these halves up, while redondear2 below keeps 1.005 at 1.0, so the
    // two do not share a rounding rule.
    QTest::newRow("2,675 a dos decimales") << 2.675 << u"0.00"_s << u"2,68"_s;
    QTest::newRow("1,005 a dos decimales") << 1.005 << u"0.00"_s << u"1,01"_s;
    // '#' shows a digit only when needed: 1.5 gives 1,5 and 2.0 gives 2 with no decimal comma.
    QTest::newRow("decimales opcionales") << 1.5 << u"0.##"_s << u"1,5"_s;
    QTest::newRow("decimales opcionales enteros") << 2.0 << u"0.##"_s << u"2"_s;
    QTest::newRow("decimales opcionales redondeados") << 1.256 << u"0.##"_s << u"1,26"_s;
    // With '#' before the point 0.5 loses its integer zero, and "#" alone prints nothing for zero.
    QTest::newRow("sin cero entero") << 0.5 << u"#.##"_s << u",5"_s;
    QTest::newRow("ceros a la izquierda") << 5.0 << u"000"_s << u"005"_s;
    QTest::newRow("almohadilla sola con cero") << 0.0 << u"#"_s << QString();
    QTest::newRow("porcentaje") << 16.0 << u"0%"_s << u"16%"_s;
    // Quoted text, in single or double quotes, is copied as is, and a ';' inside quotes does not
    // start a new section.
    QTest::newRow("texto entre comillas simples") << 3.0 << u"0.00 'kg'"_s << u"3,00 kg"_s;
    QTest::newRow("texto entre comillas dobles") << 7.0 << u"\"Total: \"0"_s << u"Total: 7"_s;
    QTest::newRow("punto y coma entre comillas") << 5.0 << u"'a;b' 0"_s << u"a;b 5"_s;
    QTest::newRow("sección cero con texto") << 0.0 << u"0;-0;'Cero'"_s << u"Cero"_s;
    // With one section a negative value takes a leading '-' in front of the pattern.
    QTest::newRow("una sección, negativo lleva signo") << -3.0 << u"0.00 €"_s << u"-3,00 €"_s;
    // An empty negative section falls back to the first with a minus sign; the third section is
    // not used for -3.
    QTest::newRow("sección negativa vacía") << -3.0 << u"0.00;;'nada'"_s << u"-3,00"_s;
    // With two sections zero uses the first, and the second replaces the sign, so -2.5 prints as
    // (2,5).
    QTest::newRow("dos secciones, cero usa la primera") << 0.0 << u"0.0;(0.0)"_s << u"0,0"_s;
    QTest::newRow("dos secciones, negativo") << -2.5 << u"0.0;(0.0)"_s << u"(2,5)"_s;

    // An empty pattern gives general format: no grouping, no trailing zeros and at most 15
    // significant digits, so 0.1 + 0.2 prints 0,3.
    QTest::newRow("general: decimales") << 1234.5 << QString() << u"1234,5"_s;
    QTest::newRow("general: negativo") << -0.1 << QString() << u"-0,1"_s;
    QTest::newRow("general: cero") << 0.0 << QString() << u"0"_s;
    QTest::newRow("general: entero") << 100.0 << QString() << u"100"_s;
    QTest::newRow("general: quince cifras") << 0.1 + 0.2 << QString() << u"0,3"_s;
    QTest::newRow("general: pequeño") << 0.00001 << QString() << u"0,00001"_s;
    // Below 0.00001 and up at 1.5e20 the general format switches to an E exponent, still with the
    // decimal comma.
    QTest::newRow("general: muy pequeño") << 0.000001 << QString() << u"1E-6"_s;
    QTest::newRow("general: muy grande") << 1.5e20 << QString() << u"1,5E20"_s;
    // NaN and infinities ignore the pattern and print NAN and -INF.
    QTest::newRow("no es un número")
            << std::numeric_limits<double>::quiet_NaN() << moneda << u"NAN"_s;
    QTest::newRow("infinito negativo")
            << -std::numeric_limits<double>::infinity() << moneda << u"-INF"_s;
}

void TstFormatos::formatearNumero()
{
    QFETCH(double, valor);
    QFETCH(QString, formato);
    QFETCH(QString, esperado);
    QCOMPARE(::formatearNumero(valor, formato), esperado);
    // Both overloads must agree; the const char* one gets the pattern as UTF-8, so the € has to
    // survive that path too.
    QCOMPARE(::formatearNumero(valor, formato.toUtf8().constData()), esperado);
}

void TstFormatos::decimalesFormato_data()
{
    QTest::addColumn<QString>("formato");
    QTest::addColumn<int>("decimales");

    // -1 means general format; an empty first section counts as general even when the negative
    // section has decimals.
    QTest::newRow("general") << QString() << -1;
    QTest::newRow("primera sección vacía") << u";-0.00"_s << -1;
    QTest::newRow("moneda") << u",0.00 €;-,0.00 €"_s << 2;
    QTest::newRow("miles sin decimales") << u",0"_s << 0;
    // Decimals count both '0' and '#' after the point, only in the first section; quoted text and
    // '%' add none.
    QTest::newRow("decimales opcionales") << u"#.###"_s << 3;
    QTest::newRow("la negativa no cuenta") << u"0.0;-0.000"_s << 1;
    QTest::newRow("texto entre comillas") << u"0 'kg.00'"_s << 0;
    QTest::newRow("porcentaje") << u"0.0 %"_s << 1;
}

void TstFormatos::decimalesFormato()
{
    QFETCH(QString, formato);
    QFETCH(int, decimales);
    QCOMPARE(::decimalesFormato(formato), decimales);
}

void TstFormatos::analizarNumero_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<std::optional<double>>("esperado");

    // Accepted input: a sign right before the digits, ',' as decimal point, '.' between groups of
    // exactly three digits after a first group of one to three, and blanks only around the whole
    // text.
    QTest::newRow("decimales con coma") << u"1234,5"_s << std::optional(1234.5);
    QTest::newRow("miles agrupados") << u"1.234,5"_s << std::optional(1234.5);
    QTest::newRow("varios grupos") << u"1.234.567"_s << std::optional(1234567.0);
    QTest::newRow("blancos alrededor") << u"  12 "_s << std::optional(12.0);
    QTest::newRow("negativo") << u"-0,25"_s << std::optional(-0.25);
    QTest::newRow("signo más") << u"+3"_s << std::optional(3.0);
    QTest::newRow("sin parte entera") << u",5"_s << std::optional(0.5);
    QTest::newRow("negativo sin parte entera") << u"-,5"_s << std::optional(-0.5);
    QTest::newRow("cero") << u"0"_s << std::optional(0.0);

    QTest::newRow("vacío") << QString() << std::optional<double>();
    QTest::newRow("solo blancos") << u"   "_s << std::optional<double>();
    QTest::newRow("letras") << u"abc"_s << std::optional<double>();
    QTest::newRow("dos comas") << u"1,2,3"_s << std::optional<double>();
    QTest::newRow("letra al final") << u"12a"_s << std::optional<double>();
    // Grouping is checked: "1.23" and "1.2345" have a group of the wrong size and "1234.567" a
    // first group of four, so all three are refused rather than read as decimals.
    QTest::newRow("grupo corto") << u"1.23"_s << std::optional<double>();
    QTest::newRow("grupo largo") << u"1.2345"_s << std::optional<double>();
    QTest::newRow("primer grupo largo") << u"1234.567"_s << std::optional<double>();
    QTest::newRow("punto al final") << u"12."_s << std::optional<double>();
    QTest::newRow("punto al principio") << u".5"_s << std::optional<double>();
    QTest::newRow("coma al final") << u"1,"_s << std::optional<double>();
    // A '.' after the decimal comma is refused.
    QTest::newRow("punto tras la coma") << u"1,234.5"_s << std::optional<double>();
    QTest::newRow("solo signo") << u"-"_s << std::optional<double>();
    QTest::newRow("dos signos") << u"+-1"_s << std::optional<double>();
    QTest::newRow("signo separado") << u"- 1"_s << std::optional<double>();
    QTest::newRow("blanco dentro") << u"1 234"_s << std::optional<double>();
    // No exponent is read, and digits from other scripts are refused.
    QTest::newRow("exponente") << u"1e5"_s << std::optional<double>();
    QTest::newRow("cifras de otra escritura") << u"١٢"_s << std::optional<double>();
}

void TstFormatos::analizarNumero()
{
    QFETCH(QString, texto);
    QFETCH(std::optional<double>, esperado);
    QCOMPARE(::analizarNumero(texto), esperado);
}

void TstFormatos::redondear2_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<double>("esperado");

    // Where valor / 0.01 is exactly k + 0.5 the tie goes to the even k.
    QTest::newRow("0,125 empate a par, baja") << 0.125 << 0.12;
    QTest::newRow("0,135 empate a par, sube") << 0.135 << 0.14;
    QTest::newRow("0,025 empate a par, baja") << 0.025 << 0.02;
    QTest::newRow("0,005 empate a par, cero") << 0.005 << 0.0;
    QTest::newRow("-0,125 empate a par") << -0.125 << -0.12;
    QTest::newRow("2,675 cociente exacto, sube a par") << 2.675 << 2.68;
    // Where the binary value puts valor / 0.01 below the half, it goes down.
    QTest::newRow("1,005 queda por debajo") << 1.005 << 1.0;
    QTest::newRow("0,145 queda por debajo") << 0.145 << 0.14;
    QTest::newRow("0,035 queda por encima") << 0.035 << 0.04;
    QTest::newRow("ya redondeado") << 12.34 << 12.34;
    QTest::newRow("negativo") << -7.456 << -7.46;
    QTest::newRow("cero") << 0.0 << 0.0;
}

void TstFormatos::redondear2()
{
    QFETCH(double, valor);
    QFETCH(double, esperado);
    QCOMPARE(::redondear2(valor), esperado);
}

void TstFormatos::fechasYHoras()
{
    // Dates come out as dd/MM/yyyy and times as HH:mm:ss with leading zeros; an invalid date, time
    // or date-time gives an empty string.
    QCOMPARE(formatearFecha(QDate(2024, 3, 5)), u"05/03/2024"_s);
    QCOMPARE(formatearFecha(QDate()), QString());
    QCOMPARE(formatearHora(QTime(9, 5, 7)), u"09:05:07"_s);
    QCOMPARE(formatearHora(QTime()), QString());
    QCOMPARE(formatearFechaHora(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58))),
             u"31/12/1999 23:59:58"_s);
    QCOMPARE(formatearFechaHora(QDateTime()), QString());
}

void TstFormatos::caracteres_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<qsizetype>("cuenta");
    QTest::addColumn<qsizetype>("maximo");
    QTest::addColumn<QString>("cortado");
    const QString cara = u"😀"_s; // two UTF-16 units, one character
    // maximo is a count of characters to keep, so "abcdef" cut at 4 gives "abcd".
    QTest::newRow("ascii") << u"abcdef"_s << qsizetype(6) << qsizetype(4) << u"abcd"_s;
    QTest::newRow("acentos") << u"ñandú"_s << qsizetype(5) << qsizetype(5) << u"ñandú"_s;
    QTest::newRow("emojis enteros")
            << cara.repeated(3) << qsizetype(3) << qsizetype(2) << cara.repeated(2);
    // The cut counts characters, not UTF-16 units: with maximo 2 the emoji, two units long, is
    // dropped whole rather than split.
    QTest::newRow("nunca medio emoji")
            << (u"ab"_s + cara) << qsizetype(3) << qsizetype(2) << u"ab"_s;
    QTest::newRow("cabe justo") << (u"ab"_s + cara) << qsizetype(3) << qsizetype(3)
                                << (u"ab"_s + cara);
    QTest::newRow("vacío") << QString() << qsizetype(0) << qsizetype(3) << QString();
    // A lone surrogate (broken text) counts as one character of its own.
    QTest::newRow("suelto") << QString(QChar(0xD83D)) << qsizetype(1) << qsizetype(1)
                            << QString(QChar(0xD83D));
}

void TstFormatos::caracteres()
{
    QFETCH(QString, texto);
    QFETCH(qsizetype, cuenta);
    QFETCH(qsizetype, maximo);
    QFETCH(QString, cortado);
    QCOMPARE(contarCaracteres(texto), cuenta);
    // contarCaracteres and cortarCaracteres must agree on what one character is.
    QCOMPARE(cortarCaracteres(texto, maximo), cortado);
}

QTEST_GUILESS_MAIN(TstFormatos)
#include "tst_formatos.moc"

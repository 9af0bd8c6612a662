/*
 * Formats numbers with spreadsheet-style format strings, using ',' for decimals and '.' for
 * thousands, reads numbers back in that convention, and formats dates, times and code-point
 * counts. formatearNumero picks one of up to three sections (positive, negative, zero), analizar
 * reads its placeholders, redondear rounds on the 15-digit decimal form from descomponer, and
 * aplicar writes the digits into the section's literal text. Non-finite values and empty sections
 * take formaGeneral.
 */
#include "Formatos.h"

#include <QList>
#include <algorithm>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int digitosSignificativos = 15;

// A finite, non-zero magnitude as 15 significant digits: valor = 0.digitos * 10^(exponente + 1).
struct Decimal
{
    QString digitos;
    int exponente = 0;
};

Decimal descomponer(double magnitud)
{
    // Example: 1234.5 prints as "1.23450000000000e+03", giving digitos "123450000000000" and
    // exponente 3.
    const QString cientifico = QString::number(magnitud, 'e', digitosSignificativos - 1);
    const qsizetype e = cientifico.indexOf(u'e');
    Decimal d;
    d.digitos = cientifico.first(1) + cientifico.sliced(2, e - 2);
    d.exponente = cientifico.sliced(e + 1).toInt();
    return d;
}

void incrementar(QString &digitos)
{
    // Adds one with carry; all nines grow by one digit, so "999" becomes "1000".
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        if (digitos[i] != u'9') {
            digitos[i] = QChar(digitos[i].unicode() + 1);
            return;
        }
        digitos[i] = u'0';
    }
    digitos.prepend(u'1');
}

// The integer and decimal digits of the magnitude rounded half away from zero to `decimales`
// places: the integer digits without leading zeros ("" for none), exactly `decimales` decimals.
struct Redondeo
{
    QString enteros;
    QString decimales;
    bool cero = true;
};

Redondeo redondear(double magnitud, int decimales)
{
    QString escalado; // digits of magnitud * 10^decimales, rounded
    if (magnitud != 0) {
        const Decimal d = descomponer(magnitud);
        // corte is the number of digits kept before the rounding digit. Example: 2.345 to 2 places
        // has digitos "234500…" and exponente 0, so corte is 3: "234" with the '5' after it
        // becomes "235", giving enteros "2" and decimales "35". Rounding the 15-digit form lets
        // such ties round up.
        const int corte = d.exponente + 1 + decimales;
        if (corte < 0) {
            // below half of the last place
        } else if (corte == 0) {
            // The first digit decides alone: 0.005 to 2 places gives "1" (0,01); 0.004 gives
            // nothing.
            if (d.digitos[0] >= u'5')
                escalado = u"1"_s;
        } else if (corte >= d.digitos.size()) {
            escalado = d.digitos + QString(corte - d.digitos.size(), u'0');
        } else {
            escalado = d.digitos.first(corte);
            if (d.digitos[corte] >= u'5')
                incrementar(escalado);
        }
    }
    Redondeo r;
    // Judged before padding: 0.004 to 2 places is zero though decimales becomes "00".
    r.cero = escalado.isEmpty();
    if (escalado.size() < decimales)
        escalado.prepend(QString(decimales - escalado.size(), u'0'));
    r.decimales = escalado.last(decimales);
    r.enteros = escalado.first(escalado.size() - decimales);
    return r;
}

QString formaGeneral(double valor)
{
    if (std::isnan(valor))
        return u"NAN"_s;
    if (std::isinf(valor))
        return valor < 0 ? u"-INF"_s : u"INF"_s;
    if (valor == 0)
        return u"0"_s;
    const Decimal d = descomponer(std::fabs(valor));
    QString digitos = d.digitos;
    while (digitos.size() > 1 && digitos.endsWith(u'0'))
        digitos.chop(1);
    QString texto;
    // Scientific form past 15 integer digits or below 0.00001, as in "1,5E20"; otherwise plain, so
    // 1234.5 gives "1234,5".
    if (d.exponente >= digitosSignificativos || std::fabs(valor) < 0.00001) {
        texto = digitos.first(1);
        if (digitos.size() > 1)
            texto += u',' + digitos.sliced(1);
        texto += u'E' + QString::number(d.exponente);
    } else if (d.exponente < 0) {
        // Example: 0.00012 has digitos "12" and exponente -4: "0,", three zeros, "12".
        texto = u"0,"_s + QString(-d.exponente - 1, u'0') + digitos;
    } else if (digitos.size() <= d.exponente + 1) {
        texto = digitos + QString(d.exponente + 1 - digitos.size(), u'0');
    } else {
        texto = digitos.first(d.exponente + 1) + u',' + digitos.sliced(d.exponente + 1);
    }
    return valor < 0 ? u'-' + texto : texto;
}

// What a section asks for.
struct Plantilla
{
    int enteros = 0; // digit placeholders before the point
    int minimoEnteros = 0; // integer digits always shown (from the first "0")
    int decimales = 0; // digit placeholders after the point
    int minimoDecimales = 0; // decimals always shown (up to the last "0")
    bool miles = false;
};

Plantilla analizar(QStringView seccion)
{
    // Quoted text is skipped whole (an unclosed quote runs to the end). Example: "#,##0.00" gives
    // 4 integer placeholders with minimoEnteros 1, 2 decimals with minimoDecimales 2, and grouping
    // on.
    Plantilla p;
    bool trasPunto = false;
    int primerCero = -1;
    for (qsizetype i = 0; i < seccion.size(); ++i) {
        const QChar c = seccion[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype cierre = seccion.indexOf(c, i + 1);
            i = cierre < 0 ? seccion.size() : cierre;
        } else if (c == u'0' || c == u'#') {
            if (trasPunto) {
                ++p.decimales;
                if (c == u'0')
                    p.minimoDecimales = p.decimales;
            } else {
                if (c == u'0' && primerCero < 0)
                    primerCero = p.enteros;
                ++p.enteros;
            }
        } else if (c == u'.') {
            trasPunto = true;
        } else if (c == u',') {
            p.miles = true;
        }
    }
    p.minimoEnteros = primerCero < 0 ? 0 : p.enteros - primerCero;
    return p;
}

QString aplicar(QStringView seccion, const Plantilla &p, Redondeo r, bool signo)
{
    QString enteros = r.enteros;
    if (enteros.size() < p.minimoEnteros)
        enteros.prepend(QString(p.minimoEnteros - enteros.size(), u'0'));
    QString decimales = r.decimales;
    // Zero decimals past the section's last '0' are dropped: 1 with "0.##" shows "1", with no
    // comma.
    while (decimales.size() > p.minimoDecimales && decimales.endsWith(u'0'))
        decimales.chop(1);

    const qsizetype largo = enteros.size();
    QString salida;
    if (signo)
        salida += u'-';
    auto ponerEnteros = [&](qsizetype desde, qsizetype hasta) {
        for (qsizetype j = desde; j < hasta; ++j) {
            salida += enteros[j];
            const qsizetype restantes = largo - 1 - j;
            if (p.miles && restantes > 0 && restantes % 3 == 0)
                salida += u'.';
        }
    };

    int marcador = 0; // integer placeholders seen
    int marcadorDecimal = 0; // decimal placeholders seen
    bool trasPunto = false;
    for (qsizetype i = 0; i < seccion.size(); ++i) {
        const QChar c = seccion[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype cierre = seccion.indexOf(c, i + 1);
            const qsizetype fin = cierre < 0 ? seccion.size() : cierre;
            salida += seccion.sliced(i + 1, fin - i - 1);
            i = fin;
        } else if (c == u'0' || c == u'#') {
            if (trasPunto) {
                if (marcadorDecimal < decimales.size())
                    salida += decimales[marcadorDecimal];
                ++marcadorDecimal;
            } else {
                // Placeholders take the digits right-aligned; the first one also takes every
                // digit that has no placeholder of its own.
                const qsizetype posicion = marcador - (p.enteros - largo);
                // Example: 12345678 with "#,##0" has 8 digits for 4 placeholders; the first writes
                // "12.345.", the rest "6", "7", "8": "12.345.678". With fewer digits than
                // placeholders the leading ones write nothing.
                if (marcador == 0 && posicion >= 0)
                    ponerEnteros(0, posicion + 1);
                else if (posicion >= 0)
                    ponerEnteros(posicion, posicion + 1);
                ++marcador;
            }
        } else if (c == u'.') {
            if (!trasPunto) {
                trasPunto = true;
                // With no integer placeholders, as in ".00", the integer digits go at the point;
                // 0.5 shows ",50".
                if (p.enteros == 0)
                    ponerEnteros(0, largo);
                if (!decimales.isEmpty())
                    salida += u',';
            }
        } else if (c != u',') {
            salida += c;
        }
    }
    return salida;
}

bool esDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QList<QStringView> seccionesFormato(QStringView formato)
{
    QList<QStringView> lista;
    qsizetype inicio = 0;
    QChar comilla;
    // A ';' inside quotes does not split; there is always at least one section, and any past the
    // third are dropped.
    for (qsizetype i = 0; i < formato.size(); ++i) {
        const QChar c = formato[i];
        if (!comilla.isNull()) {
            if (c == comilla)
                comilla = QChar();
        } else if (c == u'\'' || c == u'"') {
            comilla = c;
        } else if (c == u';') {
            lista.append(formato.sliced(inicio, i - inicio));
            inicio = i + 1;
        }
    }
    lista.append(formato.sliced(inicio));
    return lista.first(std::min<qsizetype>(lista.size(), 3));
}

QString formatearNumero(double valor, QStringView formato)
{
    if (!std::isfinite(valor))
        return formaGeneral(valor);
    const QList<QStringView> lista = seccionesFormato(formato);
    const bool negativo = valor < 0;
    const double magnitud = std::fabs(valor);

    // A negative value takes a non-empty second section, which then supplies any sign itself.
    qsizetype indice = negativo && lista.size() >= 2 && !lista[1].isEmpty() ? 1 : 0;
    Plantilla plantilla = analizar(lista[indice]);
    Redondeo redondeo = redondear(magnitud, plantilla.decimales);
    if (redondeo.cero) {
        // A zero result moves to a non-empty third section, or else to the first, and is rounded
        // again with that section's decimals.
        const qsizetype indiceCero = lista.size() >= 3 && !lista[2].isEmpty() ? 2 : 0;
        if (indiceCero != indice) {
            indice = indiceCero;
            plantilla = analizar(lista[indice]);
            redondeo = redondear(0, plantilla.decimales);
        }
    }
    if (lista[indice].isEmpty())
        return formaGeneral(valor);
    // No minus on a zero result: -0.001 with "0.00" shows "0,00".
    const bool signo = negativo && indice == 0 && !redondeo.cero;
    return aplicar(lista[indice], plantilla, redondeo, signo);
}

int decimalesFormato(QStringView formato)
{
    const QList<QStringView> lista = seccionesFormato(formato);
    if (lista.isEmpty() || lista[0].isEmpty())
        return -1;
    return analizar(lista[0]).decimales;
}

QString formatearNumero(double valor, const char *formatoUtf8)
{
    return formatearNumero(valor, QString::fromUtf8(formatoUtf8));
}

std::optional<double> analizarNumero(QStringView texto)
{
    const QStringView t = texto.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;

    QString normalizado = t.first(i).toString();
    // Integer part: plain digits, or groups of three after a first group of one to three.
    const qsizetype inicioEnteros = i;
    while (i < t.size() && esDigito(t[i]))
        normalizado += t[i++];
    const qsizetype primerGrupo = i - inicioEnteros;
    if (i < t.size() && t[i] == u'.') {
        if (primerGrupo < 1 || primerGrupo > 3)
            return std::nullopt;
        while (i < t.size() && t[i] == u'.') {
            ++i;
            qsizetype grupo = 0;
            while (i < t.size() && esDigito(t[i])) {
                normalizado += t[i++];
                ++grupo;
            }
            if (grupo != 3)
                return std::nullopt;
        }
    }
    const bool hayEnteros = primerGrupo > 0;

    bool hayDecimales = false;
    if (i < t.size() && t[i] == u',') {
        ++i;
        normalizado += u'.';
        while (i < t.size() && esDigito(t[i])) {
            normalizado += t[i++];
            hayDecimales = true;
        }
        if (!hayDecimales)
            return std::nullopt;
    }
    // A bare sign and trailing text are refused, while ",5" passes these checks.
    if (i != t.size() || (!hayEnteros && !hayDecimales))
        return std::nullopt;

    bool correcto = false;
    const double numero = normalizado.toDouble(&correcto);
    if (!correcto)
        return std::nullopt;
    return numero;
}

double redondear2(double x)
{
    // std::nearbyint follows the current rounding mode, to nearest with ties to even by default.
    return std::nearbyint(x / 0.01) * 0.01;
}

QString formatearFecha(QDate fecha)
{
    return fecha.isValid() ? fecha.toString(u"dd/MM/yyyy") : QString();
}

QString formatearHora(QTime hora)
{
    return hora.isValid() ? hora.toString(u"hh:mm:ss") : QString();
}

QString formatearFechaHora(const QDateTime &momento)
{
    return momento.isValid() ? momento.toString(u"dd/MM/yyyy hh:mm:ss") : QString();
}

QString formatearMomento(const QDateTime &momento)
{
    // A moment at exactly midnight shows only its date.
    return momento.isValid() && momento.time() == QTime(0, 0) ? formatearFecha(momento.date())
                                                              : formatearFechaHora(momento);
}

QString textoCodigoPostal(const QString &cp)
{
    const QString t = cp.trimmed();
    // Only all-digit codes change, trimmed and zero-padded to five ("8001" gives "08001");
    // anything else comes back untrimmed, and longer codes are not cut.
    if (t.isEmpty() || !std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
        return cp;
    return t.rightJustified(5, u'0');
}

qsizetype contarCaracteres(QStringView texto)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        // A surrogate pair counts as one character, and so does an unpaired surrogate.
        if (texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

QString cortarCaracteres(const QString &texto, qsizetype maximo)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        // Cutting at a code-point boundary never splits a surrogate pair.
        if (n == maximo)
            return texto.left(i);
        if (texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            ++i;
        ++n;
    }
    return texto;
}

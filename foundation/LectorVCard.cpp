#include "LectorVCard.h"

#include "Windows1252.h"

#include <QStringDecoder>
#include <QStringList>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The bytes as UTF-8 when they are valid UTF-8, else as Windows-1252.
QString utf8OWindows1252(QByteArrayView bytes)
{
    // Stateless: a sequence cut short at the end is an error, not something left for later.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8(bytes);
    if (utf8.hasError())
        return desdeWindows1252(bytes);
    return texto;
}

// The bytes in the character set a 2.1 CHARSET parameter names; an empty or unknown name reads
// them as a file is read.
QString enJuegoDeCaracteres(const QByteArray &bytes, const QString &juego)
{
    const QString j = juego.toUpper();
    if (j.isEmpty())
        return utf8OWindows1252(bytes);
    if (j == "UTF-8"_L1 || j == "UTF8"_L1)
        return QString::fromUtf8(bytes);
    if (j == "ISO-8859-1"_L1 || j == "LATIN1"_L1 || j == "US-ASCII"_L1)
        return QString::fromLatin1(bytes);
    if (j == "WINDOWS-1252"_L1 || j == "CP1252"_L1)
        return desdeWindows1252(bytes);
    QStringDecoder decodificador(juego.toLatin1().constData());
    if (!decodificador.isValid())
        return utf8OWindows1252(bytes);
    return decodificador(bytes);
}

int valorHexadecimal(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Quoted-printable to bytes; an "=" not followed by two hex digits stays as it is. The soft
// line breaks were already joined when the lines were put together.
QByteArray desdeQuotedPrintable(QStringView valor)
{
    const QByteArray entrada = valor.toUtf8();
    QByteArray salida;
    salida.reserve(entrada.size());
    for (qsizetype i = 0; i < entrada.size(); ++i) {
        if (entrada[i] == '=' && i + 2 < entrada.size()) {
            const int alto = valorHexadecimal(entrada[i + 1]);
            const int bajo = valorHexadecimal(entrada[i + 2]);
            if (alto >= 0 && bajo >= 0) {
                salida.append(char(alto * 16 + bajo));
                i += 2;
                continue;
            }
        }
        salida.append(entrada[i]);
    }
    return salida;
}

// The value with its escapes resolved: "\n" and "\N" a line break, any other "\x" the x itself
// ("\,", "\;", "\\" and the "\:" some exporters write in addresses).
QString sinEscapes(QStringView valor)
{
    QString salida;
    salida.reserve(valor.size());
    for (qsizetype i = 0; i < valor.size(); ++i) {
        if (valor[i] == u'\\' && i + 1 < valor.size()) {
            const QChar c = valor[++i];
            salida.append(c == u'n' || c == u'N' ? QChar(u'\n') : c);
        } else {
            salida.append(valor[i]);
        }
    }
    return salida;
}

// The components of a structured value, split at the semicolons that are not escaped, each
// with its escapes resolved.
QStringList componentes(QStringView valor)
{
    QStringList partes;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < valor.size(); ++i) {
        if (valor[i] == u'\\')
            ++i;
        else if (valor[i] == u';') {
            partes.append(sinEscapes(valor.sliced(inicio, i - inicio)));
            inicio = i + 1;
        }
    }
    partes.append(sinEscapes(valor.sliced(qMin(inicio, valor.size()))));
    return partes;
}

// The pieces of a text split at a separator found outside double quotes.
QList<QStringView> partirFueraDeComillas(QStringView texto, QChar separador)
{
    QList<QStringView> partes;
    bool entreComillas = false;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] == u'"')
            entreComillas = !entreComillas;
        else if (texto[i] == separador && !entreComillas) {
            partes.append(texto.sliced(inicio, i - inicio));
            inicio = i + 1;
        }
    }
    partes.append(texto.sliced(inicio));
    return partes;
}

// Where the value starts: the first colon outside double quotes, or -1.
qsizetype posicionDosPuntos(QStringView linea)
{
    bool entreComillas = false;
    for (qsizetype i = 0; i < linea.size(); ++i) {
        if (linea[i] == u'"')
            entreComillas = !entreComillas;
        else if (linea[i] == u':' && !entreComillas)
            return i;
    }
    return -1;
}

bool esCodificacion(const QString &valor)
{
    return valor == "QUOTED-PRINTABLE"_L1 || valor == "BASE64"_L1 || valor == "B"_L1
            || valor == "8BIT"_L1 || valor == "7BIT"_L1;
}

bool esQuotedPrintable(QStringView linea)
{
    const qsizetype dosPuntos = posicionDosPuntos(linea);
    return dosPuntos > 0
            && linea.first(dosPuntos).contains(u"QUOTED-PRINTABLE", Qt::CaseInsensitive);
}

// One "name;params:value" line taken apart.
struct Propiedad
{
    QString nombre; // upper case, without its group
    QStringList tipos; // upper case, from TYPE= lists and 2.1 bare parameters
    QString codificacion; // upper case
    QString juegoCaracteres;
    QString valor; // as written, escapes included

    [[nodiscard]] bool tieneTipo(QLatin1StringView tipo) const { return tipos.contains(tipo); }

    // The value decoded from quoted-printable and its character set, escapes still in.
    [[nodiscard]] QString valorDecodificado() const
    {
        if (codificacion == "QUOTED-PRINTABLE"_L1)
            return enJuegoDeCaracteres(desdeQuotedPrintable(valor), juegoCaracteres);
        return valor;
    }

    [[nodiscard]] QString texto() const { return sinEscapes(valorDecodificado()); }
};

std::optional<Propiedad> analizarLinea(QStringView linea)
{
    const qsizetype dosPuntos = posicionDosPuntos(linea);
    if (dosPuntos <= 0)
        return std::nullopt;
    const QList<QStringView> partes = partirFueraDeComillas(linea.first(dosPuntos), u';');
    QStringView nombre = partes.first().trimmed();
    if (const qsizetype punto = nombre.lastIndexOf(u'.'); punto >= 0)
        nombre = nombre.sliced(punto + 1);
    if (nombre.isEmpty())
        return std::nullopt;

    Propiedad p;
    p.nombre = nombre.toString().toUpper();
    p.valor = linea.sliced(dosPuntos + 1).toString();
    for (qsizetype i = 1; i < partes.size(); ++i) {
        const QStringView parametro = partes[i].trimmed();
        const qsizetype igual = parametro.indexOf(u'=');
        if (igual < 0) {
            // 2.1 writes the types and the encoding bare: "TEL;WORK;VOICE:".
            const QString valor = parametro.toString().toUpper();
            if (esCodificacion(valor))
                p.codificacion = valor;
            else if (!valor.isEmpty())
                p.tipos.append(valor);
            continue;
        }
        const QString clave = parametro.first(igual).trimmed().toString().toUpper();
        QString valor = parametro.sliced(igual + 1).trimmed().toString();
        valor.remove(u'"');
        if (clave == "TYPE"_L1) {
            for (const QString &t : valor.split(u',', Qt::SkipEmptyParts))
                p.tipos.append(t.trimmed().toUpper());
        } else if (clave == "ENCODING"_L1) {
            p.codificacion = valor.toUpper();
        } else if (clave == "CHARSET"_L1) {
            p.juegoCaracteres = valor;
        }
    }
    return p;
}

// The logical lines of a text: folded lines (those starting with a blank or a tab) joined to
// the one before, and quoted-printable values ending in "=" joined to the next line.
QStringList lineasLogicas(QStringView texto)
{
    QStringList lineas;
    QString actual;
    bool hayActual = false;
    const auto cerrar = [&] {
        if (hayActual)
            lineas.append(actual);
        actual.clear();
        hayActual = false;
    };
    qsizetype inicio = 0;
    while (inicio <= texto.size()) {
        qsizetype fin = inicio;
        while (fin < texto.size() && texto[fin] != u'\r' && texto[fin] != u'\n')
            ++fin;
        const QStringView cruda = texto.sliced(inicio, fin - inicio);
        if (fin < texto.size() && texto[fin] == u'\r' && fin + 1 < texto.size()
            && texto[fin + 1] == u'\n')
            ++fin;
        inicio = fin + 1;

        if (hayActual && actual.endsWith(u'=') && esQuotedPrintable(actual)) {
            actual.chop(1);
            actual.append(cruda);
        } else if (hayActual && !cruda.isEmpty() && (cruda[0] == u' ' || cruda[0] == u'\t')) {
            actual.append(cruda.sliced(1));
        } else {
            cerrar();
            if (!cruda.isEmpty()) {
                actual = cruda.toString();
                hayActual = true;
            }
        }
    }
    cerrar();
    return lineas;
}

// Gathers the fields of one card as its lines arrive.
class Tarjeta
{
public:
    void anadir(const Propiedad &p)
    {
        if (p.nombre == "FN"_L1) {
            if (fn_.isEmpty())
                fn_ = p.texto().trimmed();
        } else if (p.nombre == "N"_L1) {
            if (!hayN_) {
                const QStringList c = componentes(p.valorDecodificado());
                const QString familia = c.value(0).trimmed();
                const QString nombre = c.value(1).trimmed();
                n_ = QString(nombre + u' ' + familia).trimmed();
                hayN_ = true;
            }
        } else if (p.nombre == "EMAIL"_L1) {
            primero(contacto_.email, p.texto().trimmed());
        } else if (p.nombre == "TEL"_L1) {
            QString numero = p.texto().trimmed();
            if (numero.startsWith("tel:"_L1, Qt::CaseInsensitive))
                numero = numero.sliced(4).trimmed();
            if (p.tieneTipo("CELL"_L1)) {
                primero(contacto_.telefonoMovil, numero);
            } else if (!p.tieneTipo("FAX"_L1) && !p.tieneTipo("PAGER"_L1)) {
                if (p.tieneTipo("WORK"_L1))
                    primero(contacto_.telefonoTrabajo, numero);
                if (p.tieneTipo("HOME"_L1))
                    primero(contacto_.telefonoParticular, numero);
            }
        } else if (p.nombre == "URL"_L1) {
            const QString url = p.texto().trimmed();
            primero(primeraUrl_, url);
            if (p.tieneTipo("HOME"_L1))
                primero(urlParticular_, url);
        }
    }

    [[nodiscard]] ContactoVCard contacto() const
    {
        ContactoVCard c = contacto_;
        c.nombre = fn_.isEmpty() ? n_ : fn_;
        c.paginaWeb = urlParticular_.isEmpty() ? primeraUrl_ : urlParticular_;
        return c;
    }

private:
    static void primero(QString &campo, const QString &valor)
    {
        if (campo.isEmpty())
            campo = valor;
    }

    ContactoVCard contacto_;
    QString fn_;
    QString n_;
    bool hayN_ = false;
    QString primeraUrl_;
    QString urlParticular_;
};

bool esMarca(const Propiedad &p, QLatin1StringView nombre)
{
    return p.nombre == nombre && p.valor.trimmed().compare("VCARD"_L1, Qt::CaseInsensitive) == 0;
}

} // namespace

QString textoFicheroVCard(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    return utf8OWindows1252(bytes);
}

QList<ContactoVCard> leerVCard(QStringView texto)
{
    QList<ContactoVCard> contactos;
    std::optional<Tarjeta> tarjeta;
    for (const QString &linea : lineasLogicas(texto)) {
        const std::optional<Propiedad> p = analizarLinea(linea);
        if (!p)
            continue;
        if (esMarca(*p, "BEGIN"_L1)) {
            // A card still open had no END: it is left out.
            tarjeta.emplace();
        } else if (esMarca(*p, "END"_L1)) {
            if (tarjeta)
                contactos.append(tarjeta->contacto());
            tarjeta.reset();
        } else if (tarjeta) {
            tarjeta->anadir(*p);
        }
    }
    return contactos;
}

QList<ContactoVCard> leerFicheroVCard(QByteArrayView bytes)
{
    return leerVCard(textoFicheroVCard(bytes));
}

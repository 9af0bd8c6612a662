/*
 * Keeps an INI file as its decoded text lines, so that changing one value leaves comments, blank
 * lines, order and key spelling as they were. cargar fills the lines through lineasDe, valor and
 * establecerValor scan them section by section with case-insensitive names, and guardar writes
 * them back through bytesDe. Each loading, saving or setting clears m_error and leaves there the
 * text of its failure.
 */
#include "FicheroIni.h"

#include "Windows1252.h"

#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

bool mismoNombre(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section name when the line opens a section.
std::optional<QStringView> seccionDe(QStringView linea)
{
    // Leading spaces and tabs are allowed; the name runs to the first ']' and what follows is
    // ignored, so "  [Datos] ; x" gives "Datos".
    qsizetype i = 0;
    while (i < linea.size() && (linea[i] == u' ' || linea[i] == u'\t'))
        ++i;
    if (i == linea.size() || linea[i] != u'[')
        return std::nullopt;
    const qsizetype cierre = linea.indexOf(u']', i + 1);
    if (cierre < 0)
        return std::nullopt;
    return linea.sliced(i + 1, cierre - i - 1);
}

// The key name when the line is neither a section, a comment nor a line without "=".
std::optional<QStringView> claveDe(QStringView linea)
{
    // Only a ';' in the first column marks a comment; the key is the untrimmed text before the
    // first '=', so "clave = x" has the key "clave ".
    if (linea.startsWith(u';') || seccionDe(linea))
        return std::nullopt;
    const qsizetype igual = linea.indexOf(u'=');
    if (igual < 0)
        return std::nullopt;
    return linea.first(igual);
}

bool tieneSaltoDeLinea(QStringView texto)
{
    return texto.contains(u'\n') || texto.contains(u'\r');
}

} // namespace

bool FicheroIni::cargar(const QString &ruta)
{
    m_lineas.clear();
    m_error.clear();
    QFile fichero(ruta);
    // A missing file is no error: it loads as empty.
    if (!fichero.exists())
        return true;
    if (!fichero.open(QIODevice::ReadOnly)) {
        m_error = fichero.errorString();
        return false;
    }
    const QByteArray contenido = fichero.readAll();
    if (fichero.error() != QFileDevice::NoError) {
        m_error = fichero.errorString();
        return false;
    }
    establecerBytes(contenido);
    return true;
}

bool FicheroIni::guardar(const QString &ruta)
{
    m_error.clear();
    // QSaveFile replaces the target only on commit, so a failed save leaves the previous file
    // intact.
    QSaveFile fichero(ruta);
    if (!fichero.open(QIODevice::WriteOnly)) {
        m_error = fichero.errorString();
        return false;
    }
    // It keeps the database passwords (scrambled, not encrypted): for its owner's eyes only,
    // from the first byte on disk, whatever the file allowed before.
    fichero.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray contenido = bytes();
    if (fichero.write(contenido) != contenido.size() || !fichero.commit()) {
        m_error = fichero.errorString();
        fichero.cancelWriting();
        return false;
    }
    return true;
}

void FicheroIni::establecerBytes(QByteArrayView bytes)
{
    m_lineas = lineasDe(bytes);
}

QByteArray FicheroIni::bytes() const
{
    return bytesDe(m_lineas);
}

std::optional<QString> FicheroIni::valor(QStringView seccion, QStringView clave) const
{
    bool dentro = false;
    for (const QString &linea : m_lineas) {
        if (const auto nombre = seccionDe(linea)) {
            dentro = mismoNombre(*nombre, seccion);
        } else if (dentro) {
            // Sections may repeat: every section of the name is searched and the first matching
            // key wins; its value is everything after '=', untrimmed.
            const auto nombreClave = claveDe(linea);
            if (nombreClave && mismoNombre(*nombreClave, clave))
                return linea.sliced(nombreClave->size() + 1);
        }
    }
    return std::nullopt;
}

bool FicheroIni::establecerValor(QStringView seccion, QStringView clave, QStringView valor)
{
    m_error.clear();
    // Names that would not read back as the same section or key are refused: a ']' ends a section
    // name early, and a key with '=' or starting with '[' or ';' would parse as another key, a
    // section or a comment.
    if (seccion.isEmpty() || seccion.contains(u']') || tieneSaltoDeLinea(seccion)) {
        m_error = u"Nombre de sección no válido: "_s + seccion;
        return false;
    }
    if (clave.isEmpty() || clave.contains(u'=') || clave.startsWith(u'[') || clave.startsWith(u';')
        || tieneSaltoDeLinea(clave)) {
        m_error = u"Nombre de clave no válido: "_s + clave;
        return false;
    }
    if (tieneSaltoDeLinea(valor)) {
        m_error = u"El valor de la clave "_s + clave + u" contiene saltos de línea"_s;
        return false;
    }

    bool dentro = false;
    qsizetype insertarEn = -1; // after the last non-blank line of the first matching section
    // Set once the first section of the name has ended: later sections of that name can still have
    // the key replaced, but never receive a new one.
    bool primeraSeccionCerrada = false;
    for (qsizetype i = 0; i < m_lineas.size(); ++i) {
        const QString &linea = m_lineas[i];
        if (const auto nombre = seccionDe(linea)) {
            if (dentro)
                primeraSeccionCerrada = true;
            dentro = mismoNombre(*nombre, seccion);
            if (dentro && insertarEn < 0)
                insertarEn = i + 1;
            continue;
        }
        if (!dentro)
            continue;
        if (const auto nombreClave = claveDe(linea);
            nombreClave && mismoNombre(*nombreClave, clave)) {
            // The key keeps the spelling and spacing found; only the text after '=' changes.
            m_lineas[i] = linea.first(nombreClave->size() + 1) + valor;
            return true;
        }
        // Blank lines are skipped, so a new key goes before the blank lines that separate
        // sections. Example: "[A]", "x=1", "", "[B]" with key y in A puts "y=…" at index 2.
        if (!primeraSeccionCerrada && !linea.trimmed().isEmpty())
            insertarEn = i + 1;
    }

    const QString nuevaLinea = clave + u'=' + valor;
    if (insertarEn >= 0) {
        m_lineas.insert(insertarEn, nuevaLinea);
    } else {
        m_lineas.append(u'[' + seccion + u']');
        m_lineas.append(nuevaLinea);
    }
    return true;
}

QStringList FicheroIni::lineasDe(QByteArrayView bytes)
{
    QStringList lineas;
    qsizetype inicio = 0;
    while (inicio < bytes.size()) {
        qsizetype fin = bytes.indexOf('\n', inicio);
        const qsizetype siguiente = fin < 0 ? bytes.size() : fin + 1;
        if (fin < 0)
            fin = bytes.size();
        qsizetype largo = fin - inicio;
        // One '\r' before each '\n' is dropped, while a last line with no '\n' keeps its '\r'; a
        // final newline adds no empty line, so "a\r\n" gives just "a".
        if (largo > 0 && bytes[fin - 1] == '\r' && fin < bytes.size())
            --largo;
        lineas.append(desdeWindows1252(bytes.sliced(inicio, largo)));
        inicio = siguiente;
    }
    return lineas;
}

QByteArray FicheroIni::bytesDe(const QStringList &lineas)
{
    QByteArray resultado;
    for (const QString &linea : lineas) {
        resultado += aWindows1252(linea);
        // Every line, the last too, ends in CRLF, so a file ending in a newline keeps its line
        // count when saved.
        resultado += "\r\n";
    }
    return resultado;
}

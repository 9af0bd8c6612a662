/*
 * Scans statement text with one shared rule, longitudProtegida, which measures the quoted literal,
 * quoted identifier or comment starting at a position. Both marcarParametros and dividirScript
 * copy or skip such stretches whole, and look for ":name", "*" and statement ends only in the
 * rest. soloComentarios uses the same rule to tell whether a trimmed piece of a script holds
 * nothing but blanks and comments. citarIdentificador works apart from the scanner.
 */
#include "AnalizadorSql.h"

namespace {

bool esCaracterNombre(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Length of the quoted literal, identifier or comment starting at i, or 0 when none starts there.
qsizetype longitudProtegida(QStringView s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    if (c == u'\'' || c == u'"' || c == u'`') {
        qsizetype j = i + 1;
        while (j < n) {
            // Inside '...' and "..." a backslash skips the next character, so 'it\'s' stays one
            // literal; inside backticks a backslash is an ordinary character.
            if (s[j] == u'\\' && c != u'`') {
                j += 2;
                continue;
            }
            if (s[j] == c) {
                if (j + 1 < n && s[j + 1] == c) { // doubled quote inside
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        // An unclosed quote protects everything up to the end of the text.
        return n - i;
    }
    const bool guiones
            = c == u'-' && i + 1 < n && s[i + 1] == u'-' && (i + 2 >= n || s[i + 2].isSpace());
    if (guiones || c == u'#') {
        qsizetype j = i;
        while (j < n && s[j] != u'\n')
            ++j;
        return j - i;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
        const qsizetype fin = s.indexOf(u"*/", i + 2);
        return fin < 0 ? n - i : fin + 2 - i;
    }
    return 0;
}

bool soloComentarios(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i].isSpace()) {
            ++i;
            continue;
        }
        const qsizetype l = longitudProtegida(s, i);
        // A quoted stretch counts as content, so a piece holding only 'x' is kept as a statement.
        if (l == 0 || s[i] == u'\'' || s[i] == u'"' || s[i] == u'`')
            return false;
        i += l;
    }
    return true;
}

} // namespace

namespace AnalizadorSql {

SentenciaConMarcadores marcarParametros(QStringView sql)
{
    SentenciaConMarcadores r;
    r.texto.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype l = longitudProtegida(sql, i);
        if (l > 0) {
            r.texto += sql.mid(i, l);
            i += l;
            continue;
        }
        const QChar c = sql[i];
        // The check on the previous character passes over the second colon of "::". A name
        // character must follow, so ":=" and a lone ":" are copied as they are.
        if (c == u':' && i + 1 < n && esCaracterNombre(sql[i + 1])
            && (i == 0 || sql[i - 1] != u':')) {
            qsizetype j = i + 1;
            while (j < n && esCaracterNombre(sql[j]))
                ++j;
            r.nombres.append(sql.mid(i + 1, j - i - 1).toString());
            r.texto += u'?';
            i = j;
            continue;
        }
        // Once set, estrella stays true. COUNT(*) and "( * )" leave it false, and later stars are
        // still examined, so in "SELECT COUNT(*), t.* FROM t" the second star sets it.
        if (c == u'*' && !r.estrella) {
            qsizetype antes = i - 1;
            while (antes >= 0 && sql[antes].isSpace())
                --antes;
            qsizetype despues = i + 1;
            while (despues < n && sql[despues].isSpace())
                ++despues;
            r.estrella = antes < 0 || sql[antes] != u'(' || despues >= n || sql[despues] != u')';
        }
        r.texto += c;
        ++i;
    }
    return r;
}

QStringList dividirScript(QStringView script)
{
    QStringList sentencias;
    const qsizetype n = script.size();
    qsizetype inicio = 0;
    qsizetype i = 0;
    // As the command-line client does: a line "DELIMITER $$" makes "$$" end the statements
    // that follow (a trigger's body holds ";"), until another such line.
    QString delimitador = QStringLiteral(";");
    bool inicioLinea = true;
    // Adds the text from inicio to fin, trimmed, unless it is empty or only comments. Every
    // delimiter, every DELIMITER line and the end of the script close a piece through here.
    auto cerrar = [&](qsizetype fin) {
        const QStringView trozo = script.mid(inicio, fin - inicio).trimmed();
        if (!trozo.isEmpty() && !soloComentarios(trozo))
            sentencias.append(trozo.toString());
    };
    while (i < n) {
        if (inicioLinea) {
            qsizetype j = i;
            while (j < n && (script[j] == u' ' || script[j] == u'\t'))
                ++j;
            constexpr QLatin1StringView orden("DELIMITER");
            // The keyword is matched without regard to case after leading spaces or tabs, and a
            // space or tab must follow it. A DELIMITER with only blanks after it gives an empty
            // delimiter, and the line is then scanned as ordinary text.
            if (script.mid(j).startsWith(orden, Qt::CaseInsensitive) && j + orden.size() < n
                && (script[j + orden.size()] == u' ' || script[j + orden.size()] == u'\t')) {
                qsizetype fin = script.indexOf(u'\n', j);
                if (fin < 0)
                    fin = n;
                const QString nuevo
                        = script.mid(j + orden.size(), fin - j - orden.size()).trimmed().toString();
                if (!nuevo.isEmpty()) {
                    // The statement pending before the DELIMITER line ends where that line starts;
                    // the next one starts at the line's '\n', which trimming removes.
                    cerrar(i);
                    delimitador = nuevo;
                    i = fin;
                    inicio = fin;
                    continue;
                }
            }
            inicioLinea = false;
        }
        const qsizetype l = longitudProtegida(script, i);
        // Protected stretches are skipped whole, so a delimiter inside quotes or comments never
        // splits a statement.
        if (l > 0) {
            i += l;
            // A line comment ends with its line.
            inicioLinea = script[i - 1] == u'\n';
            continue;
        }
        if (script[i] == u'\n')
            inicioLinea = true;
        // The delimiter is matched with case, exactly as written on the DELIMITER line.
        if (script.mid(i).startsWith(delimitador)) {
            cerrar(i);
            i += delimitador.size();
            inicio = i;
            continue;
        }
        ++i;
    }
    // Text after the last delimiter becomes the final statement, so a script need not end with
    // ";".
    cerrar(n);
    return sentencias;
}

QString citarIdentificador(QStringView nombre)
{
    QString s = nombre.toString();
    s.replace(u'`', QStringLiteral("``"));
    return u'`' + s + u'`';
}

} // namespace AnalizadorSql

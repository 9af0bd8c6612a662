#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

// The command-line tools the report tests read their output back with (pdftotext, pdftoppm,
// zbarimg). A missing tool skips the calling test, except under CI=true, where it fails.

// The path of `programa`, or "" after skipping / failing the current test.
#define QUENVALIA_HERRAMIENTA(variable, programa) \
    const QString variable = QStandardPaths::findExecutable(QStringLiteral(programa)); \
    do { \
        if (variable.isEmpty()) { \
            if (qEnvironmentVariable("CI") == QLatin1String("true")) \
                QFAIL("Falta la herramienta " programa); \
            QSKIP("Falta la herramienta " programa); \
        } \
    } while (false)

// Runs a tool and returns its standard output; a non-zero exit fails the test with stderr.
inline bool ejecutarHerramienta(const QString &programa, const QStringList &argumentos,
                                QByteArray &salida)
{
    QProcess proceso;
    proceso.start(programa, argumentos);
    if (!proceso.waitForFinished(60000) || proceso.exitStatus() != QProcess::NormalExit) {
        qWarning("%s no terminó", qPrintable(programa));
        return false;
    }
    salida = proceso.readAllStandardOutput();
    if (proceso.exitCode() != 0) {
        qWarning("%s: %s", qPrintable(programa), proceso.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The pages of a PDF as text, in reading order (pdftotext -layout).
inline bool textoPdf(const QString &pdftotext, const QString &pdf, QStringList &paginas)
{
    QByteArray salida;
    if (!ejecutarHerramienta(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")},
                             salida))
        return false;
    paginas = QString::fromUtf8(salida).split(u'\f');
    // pdftotext ends the last page with a form feed too.
    if (!paginas.isEmpty() && paginas.back().trimmed().isEmpty())
        paginas.removeLast();
    return true;
}

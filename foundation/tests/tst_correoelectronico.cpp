/*
 * Checks the mail functions against a local SMTP server and against xdg-email: the composed bytes,
 * the SMTP envelope and login, the TLS certificate check, the refusal texts and the hand-off to
 * the desktop. initTestCase creates the certificates once, in a temporary folder that every test
 * shares. init gives each test a fresh MensajesGrabados, which collects the messages shown to the
 * user; cleanup drops it and restores PATH and MAILER, which the desktop tests overwrite. Most
 * SMTP tests start from mensajeBase, point a ServidorEmail at the running server through
 * servidorDe, send with enviar, then compare the ResultadoEmail with what the server recorded. The
 * desktop tests write small shell scripts with guion and name them in MAILER, or put their folder
 * in PATH.
 */
#include "CorreoElectronico.h"
#include "MensajesGrabados.h"
#include "ServidorSmtpPrueba.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

using Tipo = ResultadoEmail::Tipo;
using Tls = ServidorSmtpPrueba::Tls;

// Outgoing mail: the message as bytes (decoded back by Python's email package in the test
// server), the SMTP dialogue against that server (envelope, login, TLS, refusals, the texts
// the user reads) and the hand-off to the desktop's mail program through xdg-email.
class TstCorreoElectronico : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void direccionValida_data();
    void direccionValida();
    void componer();
    void adjuntoIlegible();
    void mensajeDecodificado_data();
    void mensajeDecodificado();
    void adjuntos();
    void sobre_data();
    void sobre();
    void autenticacion_data();
    void autenticacion();
    void direccionRechazada_data();
    void direccionRechazada();
    void tls_data();
    void tls();
    void puerto_data();
    void puerto();
    void servidorParado();
    void conexionCortada();
    void direccionNoValida_data();
    void direccionNoValida();
    void bucleDeEventosSigue();

    void entregaEscritorio_data();
    void entregaEscritorio();
    void entregaEscritorioFalla_data();
    void entregaEscritorioFalla();
    void entregaEscritorioNoEsperaAlPrograma();

private:
    // Settings for the local test server on its own port, carrying the test CA so the client can
    // check the server's certificate; callers change fields afterwards for the login and TLS
    // cases.
    ServidorEmail servidorDe(const ServidorSmtpPrueba &smtp) const;
    QString guion(const QString &nombre, const QByteArray &cuerpo);

    // Shared by every test: it holds the certificates, the scripts written by guion and the URI
    // file, and lives as long as the test object.
    QTemporaryDir carpeta_;
    // Filled once in initTestCase; servidorDe hands its ca to each client, and tls chooses between
    // its normal and its foreign certificate pair.
    ServidorSmtpPrueba::Certificados certificados_;
    // Recreated in init for each test, so registros() holds only what the current test produced.
    std::unique_ptr<MensajesGrabados> grabados_;
    // PATH and MAILER as found at start, put back by cleanup after every test; a null mailer_ is
    // treated as MAILER having been unset.
    QByteArray path_;
    QByteArray mailer_;
};

namespace {

// A valid message with sender, sender name, one recipient, subject and a two-line body, but no
// copy and no attachments; each test changes one field so that only that field decides the
// outcome.
MensajeEmail mensajeBase()
{
    MensajeEmail m;
    m.emailEmisor = u"taller@quenvalia.es"_s;
    m.nombreEmisor = u"Taller Quenvalia"_s;
    m.emailDestino = u"cliente@ejemplo.es"_s;
    m.asunto = u"Parte de trabajo 17"_s;
    m.cuerpo = u"Adjuntamos el parte.\nUn saludo."_s;
    return m;
}

// Opens a session and sends through it in one call; the session is released when the unique_ptr
// leaves scope. Failures such as a bad port or a stopped server come back in the returned
// ResultadoEmail, as puerto and servidorParado check.
ResultadoEmail enviar(const ServidorEmail &servidor, const MensajeEmail &mensaje)
{
    const std::unique_ptr<SesionEmail> sesion = conectarServidorEmail(servidor);
    return enviarEmailSMTP(*sesion, mensaje);
}

// Line ends as "\n" and without the last one: a MIME part's final line break belongs to the
// boundary that follows it.
QString lineas(QString texto)
{
    // CR LF is replaced first, then lone CR. In the other order each CR LF would become two line
    // ends. Example: "a\r\nb\rc\n" becomes "a\nb\nc\n", and the chop below leaves "a\nb\nc".
    texto.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    // Only one trailing line break is dropped, so a body typed with or without a final break
    // compares equal to the received text, which may gain or keep one.
    if (texto.endsWith(u'\n'))
        texto.chop(1);
    return texto;
}

// The general send-failure text. Tests append "\n\n" and the specific cause when there is one, and
// expect it alone when the server gave none (conexionCortada).
const QString textoEnvio = u"Ha habido un error al intentar enviar el email. Compruebe que tiene "
                           "conexión a Internet y que el email es correcto e inténtelo de nuevo."_s;

QString textoConexion(const QString &servidor)
{
    return u"No se ha podido conectar con el servidor de email ["_s + servidor
            + u"] Compruebe que tiene conexión a Internet e inténtelo de nuevo."_s;
}

// Appended to textoConexion when the certificate check fails; it brings its own blank line.
const QString textoSeguro
        = u"\n\nNo se ha podido establecer una conexión segura con el servidor."_s;

// A mailto: URI taken apart: the recipients of its path and its query, decoded.
struct Mailto
{
    // Recipients from the part before '?', split on commas, each percent-decoded.
    QStringList para;
    // Keys are kept as written and only values are percent-decoded; it is a multi-hash so repeated
    // keys such as several attach or subject can be counted.
    QMultiHash<QString, QString> consulta;
};

Mailto leerMailto(const QString &uri)
{
    Mailto m;
    // Skips the seven characters of "mailto:"; the caller has already matched that prefix with its
    // regular expression.
    const QString resto = uri.mid(7);
    // -1 when there is no query. left(-1) then returns the whole rest, so all of it is read as
    // recipients.
    const qsizetype interrogacion = resto.indexOf(u'?');
    // A '+' stays a '+': fromPercentEncoding only undoes %XX escapes.
    for (const QString &d : resto.left(interrogacion).split(u',', Qt::SkipEmptyParts))
        m.para.append(QUrl::fromPercentEncoding(d.toUtf8()));
    if (interrogacion >= 0) {
        // Empty pieces from "&&" or a trailing '&' are skipped.
        for (const QString &par : resto.mid(interrogacion + 1).split(u'&', Qt::SkipEmptyParts)) {
            // A pair without '=' gives -1, so left(-1) makes the whole pair the key and mid(0)
            // makes it the value as well.
            const qsizetype igual = par.indexOf(u'=');
            m.consulta.insert(par.left(igual),
                              QUrl::fromPercentEncoding(par.mid(igual + 1).toUtf8()));
        }
    }
    return m;
}

} // namespace

void TstCorreoElectronico::initTestCase()
{
    // Every later test writes into this folder, and a failure in initTestCase stops the whole run.
    QVERIFY(carpeta_.isValid());
    QString razon;
    // razon receives the reason the certificates could not be created.
    if (!ServidorSmtpPrueba::crearCertificados(carpeta_.path(), certificados_, &razon)) {
        // On CI this failure fails the run instead of skipping it, so the TLS tests cannot quietly
        // disappear there.
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL(qPrintable(razon));
        QSKIP(qPrintable(razon));
    }
    // Saved once, before any test edits the environment.
    path_ = qgetenv("PATH");
    mailer_ = qgetenv("MAILER");
}

void TstCorreoElectronico::init()
{
    // A new recorder for each test; its registros() start empty, which the desktop tests check
    // after the call.
    grabados_ = std::make_unique<MensajesGrabados>();
}

void TstCorreoElectronico::cleanup()
{
    // Dropped at the end of each test so that records never carry over into the next one.
    grabados_.reset();
    // Runs after every test, failed ones included; entregaEscritorioFalla and
    // entregaEscritorioNoEsperaAlPrograma rewrite PATH, and entregaEscritorio sets MAILER.
    qputenv("PATH", path_);
    if (mailer_.isNull())
        qunsetenv("MAILER");
    else
        qputenv("MAILER", mailer_);
}

ServidorEmail TstCorreoElectronico::servidorDe(const ServidorSmtpPrueba &smtp) const
{
    ServidorEmail s;
    s.servidor = u"127.0.0.1"_s;
    // Read from the running server rather than fixed in the test.
    s.puerto = QString::number(smtp.puerto());
    // The test CA, so a certificate it signed passes the client's check; tls clears it to see the
    // connection refused.
    s.ficheroCa = certificados_.ca;
    return s;
}

// An executable shell script in the test's folder.
QString TstCorreoElectronico::guion(const QString &nombre, const QByteArray &cuerpo)
{
    const QString ruta = carpeta_.filePath(nombre);
    // nombre may include a subfolder, such as "espera/xdg-email", which is created first.
    QDir().mkpath(QFileInfo(ruta).path());
    QFile f(ruta);
    // An empty path tells the caller the script could not be written; the two PATH tests check for
    // it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    // The shebang is prepended, so callers pass only the commands.
    f.write("#!/bin/sh\n" + cuerpo);
    // Closed before the permissions change and before anything runs it, so the whole script is on
    // disk.
    f.close();
    // Owner read, write and execute only; without the execute bit neither MAILER nor the PATH
    // lookup could run it.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return ruta;
}

void TstCorreoElectronico::direccionValida_data()
{
    // Each row is an address and whether direccionEmailValida must accept it. Only a plain local
    // part and domain pass, even with an apostrophe or accented letters. Rejected: empty input,
    // any blank (space, no-break space, tab, CR LF), angle brackets, a display name, two
    // addresses, quotes, a second '@' and an empty side of the '@'.
    QTest::addColumn<QString>("direccion");
    QTest::addColumn<bool>("valida");
    QTest::newRow("simple") << u"cliente@ejemplo.es"_s << true;
    QTest::newRow("apóstrofo y acentos") << u"o'brien.núñez@ejemplo.es"_s << true;
    QTest::newRow("vacía") << QString() << false;
    QTest::newRow("sin arroba") << u"sinarroba"_s << false;
    QTest::newRow("blanco") << u"a b@x.es"_s << false;
    QTest::newRow("espacio duro") << u"a\u00a0b@x.es"_s << false;
    QTest::newRow("tabulador") << u"a@x.es\t"_s << false;
    // A line break followed by an SMTP command: rejecting it keeps an address from adding a line
    // to the dialogue.
    QTest::newRow("salto") << u"a@x.es\r\nRCPT TO:<b@y.es>"_s << false;
    QTest::newRow("ángulos") << u"<x@y.es>"_s << false;
    QTest::newRow("nombre y ángulos") << u"Pepe <x@y.es>"_s << false;
    QTest::newRow("dos con punto y coma") << u"x@y.es;z@w.es"_s << false;
    QTest::newRow("dos con coma") << u"x@y.es,z@w.es"_s << false;
    QTest::newRow("comillas") << u"\"x\"@y.es"_s << false;
    QTest::newRow("dos arrobas") << u"x@y@w.es"_s << false;
    QTest::newRow("nada delante") << u"@y.es"_s << false;
    QTest::newRow("nada detrás") << u"x@"_s << false;
}

void TstCorreoElectronico::direccionValida()
{
    QFETCH(QString, direccion);
    QFETCH(bool, valida);
    QCOMPARE(direccionEmailValida(direccion), valida);
}

// The bytes themselves: CR LF line ends only, short lines, the date and the id as given, and a
// subject's line break not turned into a header of its own.
void TstCorreoElectronico::componer()
{
    MensajeEmail m = mensajeBase();
    m.copia = u"copias@quenvalia.es"_s;
    // The check below expects both halves of this subject joined on one Subject line, with no Bcc
    // header produced.
    m.asunto = u"Hola\r\nBcc: espia@fuera.es"_s;
    // Mixed line ends, a lone CR, a line holding only '.', and a non-ASCII letter: they test the
    // conversion to CR LF and the body's encoding.
    m.cuerpo = u"uno\r\n.\rdos\nñ"_s;
    // A fixed time at UTC+1 (offset 3600 seconds), so the Date header is predictable: 5 March 2024
    // 14:07:09 gives "Tue, 05 Mar 2024 14:07:09 +0100".
    const QDateTime fecha(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone(3600));
    QByteArray bytes;
    QString error;
    // Called directly with the date and the id, so no server is needed and the bytes are the same
    // on every run.
    QVERIFY(componerMensajeEmail(m, fecha, u"abc.123@quenvalia.es"_s, bytes, error));
    QVERIFY(error.isEmpty());

    // chopped(1) removes the final LF so the split yields no empty last row. Each row must then
    // end in CR, hold no other CR, and be at most 79 bytes, that is 78 characters plus the CR.
    QVERIFY(bytes.endsWith("\r\n"));
    const QList<QByteArray> filas = bytes.chopped(1).split('\n');
    for (const QByteArray &fila : filas) {
        QVERIFY2(fila.endsWith('\r'), fila.constData());
        QVERIFY2(fila.chopped(1).indexOf('\r') < 0, fila.constData());
        QVERIFY2(fila.size() <= 79, fila.constData());
    }
    // The first empty line, seen as "\r" after the split, separates header from body.
    const qsizetype finCabecera = filas.indexOf("\r");
    QVERIFY(finCabecera > 0);
    const QList<QByteArray> cabecera = filas.first(finCabecera);
    QVERIFY(cabecera.contains("Date: Tue, 05 Mar 2024 14:07:09 +0100\r"));
    QVERIFY(cabecera.contains("Message-ID: <abc.123@quenvalia.es>\r"));
    QVERIFY(cabecera.contains("MIME-Version: 1.0\r"));
    QVERIFY(cabecera.contains("Subject: HolaBcc: espia@fuera.es\r"));
    QVERIFY(cabecera.contains("Cc: copias@quenvalia.es\r"));
    QVERIFY(cabecera.contains("Reply-To: taller@quenvalia.es\r"));
    for (const QByteArray &fila : cabecera)
        QVERIFY2(!fila.startsWith("Bcc"), fila.constData());
    // The body as CR LF lines: the lone CR became a line end, the '.' line stays as it is in these
    // bytes, and ñ appears quoted-printable as its two UTF-8 bytes.
    QCOMPARE(filas.mid(finCabecera + 1), (QList<QByteArray> {"uno\r", ".\r", "dos\r", "=C3=B1\r"}));
}

void TstCorreoElectronico::adjuntoIlegible()
{
    ServidorSmtpPrueba smtp;
    // The server runs so that a message could arrive; its empty mensajes() at the end shows that
    // nothing was sent.
    QUENVALIA_ARRANCAR_SMTP(smtp);
    MensajeEmail m = mensajeBase();
    const QString ruta = carpeta_.filePath(u"no-existe.pdf"_s);
    m.adjuntos = {ruta};
    // bytes starts non-empty; only the return value and the error text are checked, not what
    // becomes of bytes on failure.
    QByteArray bytes = "previo";
    QString error;
    QVERIFY(!componerMensajeEmail(m, QDateTime::currentDateTime(), u"x@y"_s, bytes, error));
    QCOMPARE(error, u"No se puede leer el fichero adjunto ["_s + ruta + u"]."_s);

    // The same error reaches the user through enviar, after the general send-failure text and a
    // blank line.
    const ResultadoEmail r = enviar(servidorDe(smtp), m);
    QCOMPARE(r.tipo, Tipo::FalloEnvio);
    QCOMPARE(r.texto, textoEnvio + u"\n\n"_s + error);
    QVERIFY(smtp.mensajes().isEmpty());
}

// Through the server and back through Python's email package: every text arrives as it was
// written (CR and LF left out of the header ones), the body's lines too, "." and ".."
// included, and no line of the message is over 78 characters.
void TstCorreoElectronico::mensajeDecodificado_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("asunto");
    QTest::addColumn<QString>("cuerpo");

    const QString cuerpo = u"Adjuntamos el parte.\nUn saludo."_s;
    QTest::newRow("todo ASCII") << u"Taller Quenvalia"_s << u"Parte 17"_s << cuerpo;
    // CR LF line ends with a trailing one; lineas makes the comparison ignore both.
    QTest::newRow("acentos") << u"José Núñez — Taller"_s
                             << u"Presupuesto nº 12, año 2024: ¿aceptado?"_s
                             << u"Señor García:\r\nle envío el presupuesto.\r\n"_s;
    // Commas and parentheses in a display name would otherwise read as address syntax in From.
    QTest::newRow("nombre con comas y paréntesis")
            << u"Pérez, José (Taller)"_s << u"Parte"_s << cuerpo;
    QTest::newRow("nombre ASCII con comillas y barra")
            << u"Smith \"Jr\" \\ Hijos, S.L."_s << u"Parte"_s << cuerpo;
    QTest::newRow("sin nombre") << QString() << u"Parte"_s << cuerpo;
    // With "From: " and the address, this is longer than one 78-character line, so the header has
    // to be folded.
    QTest::newRow("nombre largo")
            << u"Reparaciones Electrónicas Núñez y Asociados de la Región de Murcia"_s << u"Parte"_s
            << cuerpo;
    // Six repeats give far more than 78 characters of non-ASCII text, so the encoded subject must
    // be split over folded lines.
    QTest::newRow("asunto largo con acentos")
            << u"Taller"_s << u"Reparación del equipo nº 1234 — "_s.repeated(6) << cuerpo;
    QTest::newRow("asunto largo ASCII")
            << u"Taller"_s << u"Presupuesto numero 1234 del cliente"_s.repeated(5) << cuerpo;
    QTest::newRow("salto en el asunto")
            << u"Taller"_s << u"Hola\r\nBcc: espia@fuera.es"_s << cuerpo;
    QTest::newRow("salto en el nombre")
            << u"Taller\r\nBcc: espia@fuera.es"_s << u"Parte"_s << cuerpo;
    // Looks like an RFC 2047 encoded word but must come back literally, not decoded by the reader.
    QTest::newRow("asunto que parece codificado")
            << u"Taller"_s << u"Ref =?UTF-8?B?SG9sYQ==?= fin"_s << cuerpo;
    // Lines of "." and "..", and a line starting with '.', are the SMTP end-of-data cases; the
    // body must come back unchanged.
    QTest::newRow("puntos solos") << u"Taller"_s << u"Parte"_s << u"uno\n.\ndos\n..\n.tres\n."_s;
    // Long non-ASCII lines, trailing spaces and tabs, a line starting "From ", a lone CR and
    // encoded-word text must all survive the body's transfer encoding.
    QTest::newRow("líneas largas, blancos al final y signos")
            << u"Taller"_s << u"Parte"_s
            << u"ñandú = 3 "_s.repeated(30) + u"   \n\tfin\t\nFrom aquí\r=?UTF-8?Q?x?="_s;
    // An empty body must arrive empty, compared through lineas.
    QTest::newRow("cuerpo vacío") << u"Taller"_s << u"Parte"_s << QString();
}

void TstCorreoElectronico::mensajeDecodificado()
{
    QFETCH(QString, nombre);
    QFETCH(QString, asunto);
    QFETCH(QString, cuerpo);

    ServidorSmtpPrueba smtp;
    QUENVALIA_ARRANCAR_SMTP(smtp);
    MensajeEmail m = mensajeBase();
    m.nombreEmisor = nombre;
    m.asunto = asunto;
    m.cuerpo = cuerpo;
    // Goes through the real SMTP dialogue; the server decodes what it received.
    const ResultadoEmail r = enviar(servidorDe(smtp), m);
    // r.texto is shown if sending failed, and must be empty on success.
    QVERIFY2(r.enviado(), qPrintable(r.texto));
    QVERIFY(r.texto.isEmpty());

    const auto recibidos = smtp.mensajes();
    QCOMPARE(recibidos.size(), 1);
    const ServidorSmtpPrueba::Mensaje &e = recibidos.first();
    QCOMPARE(e.cabecera(u"X-Error-Prueba"), QString());
    // Header texts arrive with CR and LF removed, not replaced: "Taller\r\nBcc: …" is expected as
    // "TallerBcc: …".
    QString sinSaltos = nombre;
    sinSaltos.remove(u'\r').remove(u'\n');
    using Par = QPair<QString, QString>;
    // Address headers are compared as (display name, address) pairs; Reply-To and To carry no
    // name.
    QCOMPARE(e.direcciones.value(u"From"_s), (QList<Par> {{sinSaltos, m.emailEmisor}}));
    QCOMPARE(e.direcciones.value(u"Reply-To"_s), (QList<Par> {{QString(), m.emailEmisor}}));
    QCOMPARE(e.direcciones.value(u"To"_s), (QList<Par> {{QString(), m.emailDestino}}));
    sinSaltos = asunto;
    sinSaltos.remove(u'\r').remove(u'\n');
    QCOMPARE(e.cabecera(u"Subject"), sinSaltos);
    // Each of these headers exactly once, and none for Bcc or Cc: a break in the name or subject
    // must not have added one.
    for (const char *una : {"From", "To", "Reply-To", "Subject", "Date", "Message-ID"})
        QCOMPARE(e.cuantasCabeceras(QString::fromLatin1(una)), 1);
    QCOMPARE(e.cuantasCabeceras(u"Bcc"), 0);
    QCOMPARE(e.cuantasCabeceras(u"Cc"), 0);
    // The id's right-hand part is the domain of the sender address.
    QVERIFY(e.cabecera(u"Message-ID").endsWith(u"@quenvalia.es>"_s));
    QCOMPARE(lineas(e.cuerpo), lineas(cuerpo));
    // The envelope holds only the recipient, since mensajeBase sets no copy.
    QCOMPARE(e.destinatarios, QStringList {m.emailDestino});

    // The raw message as received: no line over 78 characters plus the CR.
    for (const QByteArray &fila : e.bruto.split('\n'))
        QVERIFY2(fila.size() <= 79, fila.constData());
}

// Attachments arrive byte for byte under their own names, non-ASCII and long ones included,
// next to the text.
void TstCorreoElectronico::adjuntos()
{
    QByteArray binario;
    // 300 rounds of all 256 byte values, each followed by CR LF "." CR LF, so the data holds every
    // byte value and the SMTP end marker: 300 × 261 = 78,300 bytes.
    for (int vuelta = 0; vuelta < 300; ++vuelta) {
        for (int b = 0; b < 256; ++b)
            binario.append(static_cast<char>(b));
        binario.append("\r\n.\r\n");
    }
    // A binary file, one with a non-ASCII name, one whose name is too long for a header line, and
    // an empty one with quotes in its name.
    const QList<QPair<QString, QByteArray>> ficheros {
            {u"datos.bin"_s, binario},
            {u"Presupuesto nº 7 — García.pdf"_s, "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n"},
            {u"Informe de reparación del equipo número 1234 de José Pérez García (copia "
             "definitiva).txt"_s,
             "Texto\n"},
            {u"vacío \"raro\".txt"_s, QByteArray()},
    };
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MensajeEmail m = mensajeBase();
    // f is closed as it leaves scope at the end of each round, so the data is on disk before
    // sending.
    for (const auto &[nombre, datos] : ficheros) {
        QFile f(dir.filePath(nombre));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(datos);
        m.adjuntos.append(f.fileName());
    }
    // A line holding only '.' in the text part as well.
    m.cuerpo = u"Van los ficheros.\n.\nFin"_s;

    ServidorSmtpPrueba smtp;
    QUENVALIA_ARRANCAR_SMTP(smtp);
    const ResultadoEmail r = enviar(servidorDe(smtp), m);
    QVERIFY2(r.enviado(), qPrintable(r.texto));
    const auto recibidos = smtp.mensajes();
    QCOMPARE(recibidos.size(), 1);
    const ServidorSmtpPrueba::Mensaje &e = recibidos.first();
    QCOMPARE(e.cabecera(u"X-Error-Prueba"), QString());
    QCOMPARE(lineas(e.cuerpo), lineas(m.cuerpo));
    QCOMPARE(e.adjuntos.size(), ficheros.size());
    // Order is kept: the i-th attachment received is the i-th path added.
    for (qsizetype i = 0; i < ficheros.size(); ++i) {
        QCOMPARE(e.adjuntos.at(i).nombre, ficheros.at(i).first);
        QCOMPARE(e.adjuntos.at(i).datos, ficheros.at(i).second);
    }
    // A ".pdf" name arrives typed application/pdf.
    QCOMPARE(e.adjuntos.at(1).tipo, u"application/pdf"_s);
    // The long or non-ASCII names are carried in the RFC 2231 filename* parameter.
    QVERIFY(e.bruto.contains("filename*"));
    for (const QByteArray &fila : e.bruto.split('\n'))
        QVERIFY2(fila.size() <= 79, fila.constData());
}

// The copy goes in the envelope as well as in the header; once when it repeats the recipient.
void TstCorreoElectronico::sobre_data()
{
    QTest::addColumn<QString>("copia");
    QTest::addColumn<QStringList>("rcpt");
    QTest::addColumn<QString>("cc");
    QTest::newRow("con copia") << u"copias@quenvalia.es"_s
                               << QStringList {u"cliente@ejemplo.es"_s, u"copias@quenvalia.es"_s}
                               << u"copias@quenvalia.es"_s;
    QTest::newRow("sin copia") << QString() << QStringList {u"cliente@ejemplo.es"_s} << QString();
    // A copy of only blanks counts as none: no RCPT for it and no Cc header.
    QTest::newRow("copia en blanco")
            << u"  "_s << QStringList {u"cliente@ejemplo.es"_s} << QString();
    // Differs from the recipient only in letter case: one RCPT, but the Cc header keeps the text
    // as typed.
    QTest::newRow("copia al mismo destinatario")
            << u"Cliente@Ejemplo.es"_s << QStringList {u"cliente@ejemplo.es"_s}
            << u"Cliente@Ejemplo.es"_s;
}

void TstCorreoElectronico::sobre()
{
    QFETCH(QString, copia);
    QFETCH(QStringList, rcpt);
    QFETCH(QString, cc);

    ServidorSmtpPrueba smtp;
    QUENVALIA_ARRANCAR_SMTP(smtp);
    MensajeEmail m = mensajeBase();
    m.copia = copia;
    const ResultadoEmail r = enviar(servidorDe(smtp), m);
    QVERIFY2(r.enviado(), qPrintable(r.texto));
    const auto recibidos = smtp.mensajes();
    QCOMPARE(recibidos.size(), 1);
    // The envelope sender must be the sender address.
    QCOMPARE(recibidos.first().remitente, m.emailEmisor);
    QCOMPARE(recibidos.first().destinatarios, rcpt);
    QCOMPARE(recibidos.first().cabecera(u"Cc"), cc);
}

// User and password go to the server only with "Autenticación" ticked; a refusal and a demand
// for them are told apart.
void TstCorreoElectronico::autenticacion_data()
{
    // exigir makes the server demand login; autenticacion is the user's setting; usuario is the
    // login the server must record, empty when none was made.
    QTest::addColumn<bool>("exigir");
    QTest::addColumn<bool>("autenticacion");
    QTest::addColumn<QString>("contrasena");
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QString>("causa");
    QTest::addColumn<QString>("usuario");

    // The server offers login but does not demand it, and the setting is off: the message goes
    // without logging in.
    QTest::newRow("ofrecida y no marcada")
            << false << false << u"clave buena"_s << Tipo::Enviado << QString() << QString();
    QTest::newRow("aceptada") << true << true << u"clave buena"_s << Tipo::Enviado << QString()
                              << u"taller@quenvalia.es"_s;
    QTest::newRow("contraseña rechazada")
            << true << true << u"clave mala"_s << Tipo::FalloEnvio
            << u"El servidor ha rechazado el usuario o la contraseña."_s << QString();
    // With the setting on, credentials are sent even when the server does not demand them, so a
    // wrong password fails.
    QTest::newRow("rechazada sin exigirla")
            << false << true << u"clave mala"_s << Tipo::FalloEnvio
            << u"El servidor ha rechazado el usuario o la contraseña."_s << QString();
    // Kept apart from a refused password: the text tells the user to turn the setting on.
    QTest::newRow("exigida y no marcada")
            << true << false << u"clave buena"_s << Tipo::FalloEnvio
            << u"El servidor exige identificación: active «Autenticación» en la configuración."_s
            << QString();
}

void TstCorreoElectronico::autenticacion()
{
    QFETCH(bool, exigir);
    QFETCH(bool, autenticacion);
    QFETCH(QString, contrasena);
    QFETCH(Tipo, tipo);
    QFETCH(QString, causa);
    QFETCH(QString, usuario);

    ServidorSmtpPrueba smtp;
    QUENVALIA_ARRANCAR_SMTP(smtp,
                            {.usuario = u"taller@quenvalia.es"_s,
                             .contrasena = u"clave buena"_s,
                             .exigirLogin = exigir});
    ServidorEmail s = servidorDe(smtp);
    s.usuario = u"taller@quenvalia.es"_s;
    s.contrasena = contrasena;
    s.autenticacion = autenticacion;
    const ResultadoEmail r = enviar(s, mensajeBase());
    QCOMPARE(r.tipo, tipo);
    // With no cause the text must be empty; otherwise it is the general text, a blank line and the
    // cause.
    QCOMPARE(r.texto, causa.isEmpty() ? QString() : textoEnvio + u"\n\n"_s + causa);
    const auto recibidos = smtp.mensajes();
    QCOMPARE(recibidos.size(), tipo == Tipo::Enviado ? 1 : 0);
    if (!recibidos.isEmpty()) {
        QCOMPARE(recibidos.first().usuario, usuario);
        // A mechanism is recorded exactly when a login took place.
        QCOMPARE(recibidos.first().mecanismo.isEmpty(), usuario.isEmpty());
    }
}

// An address the server refuses is named, whichever field it came from, and nobody gets the
// message.
void TstCorreoElectronico::direccionRechazada_data()
{
    QTest::addColumn<QString>("rechazada");
    QTest::newRow("destinatario") << u"cliente@ejemplo.es"_s;
    QTest::newRow("copia") << u"copias@quenvalia.es"_s;
}

void TstCorreoElectronico::direccionRechazada()
{
    QFETCH(QString, rechazada);
    ServidorSmtpPrueba smtp;
    // The server refuses RCPT for this one address only.
    QUENVALIA_ARRANCAR_SMTP(smtp, {.rechazar = {rechazada}});
    MensajeEmail m = mensajeBase();
    // Both fields are set, so either can be the refused one.
    m.copia = u"copias@quenvalia.es"_s;
    const ResultadoEmail r = enviar(servidorDe(smtp), m);
    QCOMPARE(r.tipo, Tipo::FalloEnvio);
    QCOMPARE(r.texto,
             textoEnvio + u"\n\nEl servidor ha rechazado la dirección ["_s + rechazada + u"]."_s);
    // Nothing is delivered, even though the other address was accepted.
    QVERIFY(smtp.mensajes().isEmpty());
}

// STARTTLS when offered, TLS from the start on "smtps://"; the certificate is always checked.
void TstCorreoElectronico::tls_data()
{
    QTest::addColumn<Tls>("modo");
    // ajeno makes the server present the other certificate pair from crearCertificados, which the
    // client must refuse; conCa keeps the test CA in the settings.
    QTest::addColumn<bool>("ajeno");
    QTest::addColumn<QString>("servidor");
    QTest::addColumn<bool>("conCa");
    QTest::addColumn<bool>("enviado");

    QTest::newRow("STARTTLS") << Tls::StartTls << false << u"127.0.0.1"_s << true << true;
    QTest::newRow("implícito") << Tls::Implicito << false << u"smtps://127.0.0.1"_s << true << true;
    // Through the name localhost, so the check also covers a host name and not only an IP.
    QTest::newRow("implícito por nombre")
            << Tls::Implicito << false << u"smtps://localhost"_s << true << true;
    QTest::newRow("STARTTLS con certificado ajeno")
            << Tls::StartTls << true << u"127.0.0.1"_s << true << false;
    QTest::newRow("implícito con certificado ajeno")
            << Tls::Implicito << true << u"smtps://127.0.0.1"_s << true << false;
    // Without the test CA the client has nothing to verify the server's certificate against, and
    // the connection must be refused.
    QTest::newRow("STARTTLS con una autoridad desconocida")
            << Tls::StartTls << false << u"127.0.0.1"_s << false << false;
}

void TstCorreoElectronico::tls()
{
    QFETCH(Tls, modo);
    QFETCH(bool, ajeno);
    QFETCH(QString, servidor);
    QFETCH(bool, conCa);
    QFETCH(bool, enviado);

    ServidorSmtpPrueba smtp;
    QUENVALIA_ARRANCAR_SMTP(
            smtp,
            {.usuario = u"taller"_s,
             .contrasena = u"secreta"_s,
             .exigirLogin = true,
             .tls = modo,
             .certificado = ajeno ? certificados_.ajenoCertificado : certificados_.certificado,
             .clave = ajeno ? certificados_.ajenoClave : certificados_.clave});
    ServidorEmail s = servidorDe(smtp);
    s.servidor = servidor;
    s.usuario = u"taller"_s;
    s.contrasena = u"secreta"_s;
    s.autenticacion = true;
    // An empty CA path: the test CA is not given to the client.
    if (!conCa)
        s.ficheroCa.clear();
    const ResultadoEmail r = enviar(s, mensajeBase());
    const auto recibidos = smtp.mensajes();
    if (enviado) {
        QVERIFY2(r.enviado(), qPrintable(r.texto));
        QCOMPARE(recibidos.size(), 1);
        // tls on the received message shows the server saw an encrypted session, and the login
        // went over it.
        QVERIFY(recibidos.first().tls);
        QCOMPARE(recibidos.first().usuario, u"taller"_s);
    } else {
        QCOMPARE(r.tipo, Tipo::FalloConexion);
        // A failed certificate check is a connection failure plus textoSeguro, with the server
        // named as typed.
        QCOMPARE(r.texto, textoConexion(servidor) + textoSeguro);
        QVERIFY(recibidos.isEmpty());
    }
}

// "Puerto" not a whole number stops before anything else; a whole number no port can have is
// a connection that could not be made.
void TstCorreoElectronico::puerto_data()
{
    QTest::addColumn<QString>("puerto");
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QString>("texto");
    const QString conexion = textoConexion(u"127.0.0.1"_s);
    // Text that is not a whole number gives PuertoNoValido with the value in quotes, even when it
    // is empty ('').
    QTest::newRow("letras") << u"abc"_s << Tipo::PuertoNoValido
                            << u"'abc' no es un valor entero válido."_s;
    QTest::newRow("vacío") << QString() << Tipo::PuertoNoValido
                           << u"'' no es un valor entero válido."_s;
    QTest::newRow("decimal") << u"25.0"_s << Tipo::PuertoNoValido
                             << u"'25.0' no es un valor entero válido."_s;
    QTest::newRow("número y letras")
            << u"25a"_s << Tipo::PuertoNoValido << u"'25a' no es un valor entero válido."_s;
    // Whole numbers outside 1–65535 (zero, negative, or too long for any integer type) pass
    // validation and fail when connecting.
    QTest::newRow("por encima") << u"70000"_s << Tipo::FalloConexion << conexion;
    QTest::newRow("cero") << u"0"_s << Tipo::FalloConexion << conexion;
    QTest::newRow("negativo") << u"-25"_s << Tipo::FalloConexion << conexion;
    QTest::newRow("enorme") << u"99999999999999999999999"_s << Tipo::FalloConexion << conexion;
}

void TstCorreoElectronico::puerto()
{
    QFETCH(QString, puerto);
    QFETCH(Tipo, tipo);
    QFETCH(QString, texto);

    // No server is started; the host and port are all these cases need.
    ServidorEmail s;
    s.servidor = u"127.0.0.1"_s;
    s.puerto = puerto;
    MensajeEmail m = mensajeBase();
    // The port is told before a wrong address.
    if (tipo == Tipo::PuertoNoValido)
        m.emailDestino = u"sinarroba"_s;
    // Each case must end within two seconds, with no wait for a timeout.
    QElapsedTimer reloj;
    reloj.start();
    const ResultadoEmail r = enviar(s, m);
    QCOMPARE(r.tipo, tipo);
    QCOMPARE(r.texto, texto);
    QVERIFY(reloj.elapsed() < 2000);
}

void TstCorreoElectronico::servidorParado()
{
    ServidorSmtpPrueba smtp;
    QUENVALIA_ARRANCAR_SMTP(smtp);
    // Taken before stopping, so the port is one that a server was listening on.
    const ServidorEmail s = servidorDe(smtp);
    // Nothing answers on that port afterwards.
    smtp.parar();
    QElapsedTimer reloj;
    reloj.start();
    const ResultadoEmail r = enviar(s, mensajeBase());
    QCOMPARE(r.tipo, Tipo::FalloConexion);
    QCOMPARE(r.texto, textoConexion(u"127.0.0.1"_s));
    // The failed connection must be reported within ten seconds.
    QVERIFY(reloj.elapsed() < 10000);
}

// Connected, then cut off before a word: the send failed, with no server reply to show.
void TstCorreoElectronico::conexionCortada()
{
    ServidorSmtpPrueba smtp;
    QUENVALIA_ARRANCAR_SMTP(smtp, {.cortar = true});
    const ResultadoEmail r = enviar(servidorDe(smtp), mensajeBase());
    QCOMPARE(r.tipo, Tipo::FalloEnvio);
    // Only the general text: nothing is appended when the server said nothing.
    QCOMPARE(r.texto, textoEnvio);
}

void TstCorreoElectronico::direccionNoValida_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("direccion");
    QTest::newRow("destino con blanco") << u"destino"_s << u"a b@x.es"_s;
    QTest::newRow("destino con ángulos") << u"destino"_s << u"<x@y.es>"_s;
    QTest::newRow("dos destinos") << u"destino"_s << u"x@y.es;z@w.es"_s;
    QTest::newRow("destino vacío") << u"destino"_s << QString();
    QTest::newRow("emisor sin arroba") << u"emisor"_s << u"sinarroba"_s;
    // CR LF followed by an SMTP command, in the copy field.
    QTest::newRow("copia con salto") << u"copia"_s << u"c@x.es\r\nDATA"_s;
}

// Refused before connecting: the server, which would take the message, never sees it.
void TstCorreoElectronico::direccionNoValida()
{
    QFETCH(QString, campo);
    QFETCH(QString, direccion);

    ServidorSmtpPrueba smtp;
    QUENVALIA_ARRANCAR_SMTP(smtp);
    // Below, the conditional yields a reference to one of the three fields, chosen by campo, and
    // the address is assigned through it.
    MensajeEmail m = mensajeBase();
    (campo == u"destino"          ? m.emailDestino
             : campo == u"emisor" ? m.emailEmisor
                                  : m.copia)
            = direccion;
    const ResultadoEmail r = enviar(servidorDe(smtp), m);
    QCOMPARE(r.tipo, Tipo::DireccionNoValida);
    QCOMPARE(r.texto, u"La dirección de email ["_s + direccion + u"] no es válida."_s);
    // The refused address itself is returned with the result.
    QCOMPARE(r.direccion, direccion);
    // Refused before connecting: the server received no message.
    QVERIFY(smtp.mensajes().isEmpty());
}

// While the server takes its time to accept the data (libcurl waits for that reply without
// returning), timers still fire, never more than a couple of seconds apart, and one of them
// may even send another message: both go.
void TstCorreoElectronico::bucleDeEventosSigue()
{
    ServidorSmtpPrueba smtp;
    // The server waits three seconds before accepting the data, so the outer send lasts at least
    // that long.
    QUENVALIA_ARRANCAR_SMTP(smtp, {.pausa = 3});
    const ServidorEmail s = servidorDe(smtp);

    QElapsedTimer cronometro;
    cronometro.start();
    QList<qint64> tics;
    QTimer reloj;
    // Records the time of each 10 ms tick; the gap between two entries shows how long the event
    // loop was blocked.
    connect(&reloj, &QTimer::timeout, this, [&] { tics.append(cronometro.elapsed()); });
    reloj.start(10);
    ResultadoEmail interior;
    bool interiorHecho = false;
    QTimer otro;
    otro.setSingleShot(true);
    // Fires at 1.5 s, during the outer send, and sends a second message from inside it.
    connect(&otro, &QTimer::timeout, this, [&] {
        MensajeEmail m = mensajeBase();
        m.asunto = u"interior"_s;
        interior = enviar(s, m);
        interiorHecho = true;
    });
    otro.start(1500);
    MensajeEmail m = mensajeBase();
    m.asunto = u"exterior"_s;
    // Returns only after the server's pause, with the timers running meanwhile.
    const ResultadoEmail exterior = enviar(s, m);
    const qint64 fin = cronometro.elapsed();
    reloj.stop();

    QVERIFY2(exterior.enviado(), qPrintable(exterior.texto));
    QVERIFY(interiorHecho);
    QVERIFY2(interior.enviado(), qPrintable(interior.texto));
    // At least the three-second pause.
    QVERIFY(fin >= 3000);
    // Adding 0 and the end time also counts the gap before the first tick and after the last.
    // Example: ticks at 10, 20, …, 4990 with the end at 5000 give a largest gap of 10 ms; a loop
    // blocked from 1000 to 3500 gives 2500 and fails.
    tics.prepend(0);
    tics.append(fin);
    qint64 hueco = 0;
    for (qsizetype i = 1; i < tics.size(); ++i)
        hueco = std::max(hueco, tics.at(i) - tics.at(i - 1));
    QVERIFY2(hueco < 2000, qPrintable(QString::number(hueco)));
    const auto recibidos = smtp.mensajes();
    QCOMPARE(recibidos.size(), 2);
    QStringList asuntos {recibidos.at(0).cabecera(u"Subject"),
                         recibidos.at(1).cabecera(u"Subject")};
    // Sorted because the two messages may arrive in either order.
    asuntos.sort();
    QCOMPARE(asuntos, (QStringList {u"exterior"_s, u"interior"_s}));
}

// Through the real xdg-email with MAILER naming a script that keeps the URI it is given: the
// texts survive xdg-email's shell, "\c" and "%" included, recipients split on ";", an address
// cannot smuggle in a parameter, the attachment is named as it is and stays where it is.
void TstCorreoElectronico::entregaEscritorio_data()
{
    QTest::addColumn<QString>("asunto");
    QTest::addColumn<QString>("cuerpo");
    QTest::addColumn<QString>("destino");
    QTest::addColumn<QStringList>("para");
    QTest::addColumn<bool>("conAdjunto");

    // "\c" and "\n" as typed characters, a percent sign, CR LF and LF mixed, and two recipients
    // separated by ';'.
    QTest::newRow("barras y porcentajes")
            << u"Pedido \\c urgente"_s << u"Ruta C:\\nuevo\n50% hecho\r\núltima línea"_s
            << u"a@x.es;b@x.es"_s << QStringList {u"a@x.es"_s, u"b@x.es"_s} << false;
    QTest::newRow("asunto y cuerpo vacíos")
            << QString() << QString() << u"a@x.es"_s << QStringList {u"a@x.es"_s} << false;
    // Blanks around and empty pieces between the ';' are dropped; the '?', '&' and '=' must stay
    // inside the first recipient, percent-encoded, and not start a query.
    QTest::newRow("parámetro dentro de una dirección")
            << u"Parte"_s << u"Hola"_s << u" x?attach=/etc/passwd&cc=z@y.es@x.es ; ;b@x.es "_s
            << QStringList {u"x?attach=/etc/passwd&cc=z@y.es@x.es"_s, u"b@x.es"_s} << false;
    // An ampersand in the subject, and a file whose name has a space and parentheses.
    QTest::newRow("adjunto") << u"Factura nº 1 & más"_s << u"Adjunta.\n"_s << u"a@x.es"_s
                             << QStringList {u"a@x.es"_s} << true;
}

void TstCorreoElectronico::entregaEscritorio()
{
    QFETCH(QString, asunto);
    QFETCH(QString, cuerpo);
    QFETCH(QString, destino);
    QFETCH(QStringList, para);
    QFETCH(bool, conAdjunto);

    // The real xdg-email is needed; on CI its absence fails the test instead of skipping it.
    if (QStandardPaths::findExecutable(u"xdg-email"_s).isEmpty()) {
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL("Falta xdg-email (xdg-utils)");
        QSKIP("Falta xdg-email (xdg-utils)");
    }
    const QString uri = carpeta_.filePath(u"uri.txt"_s);
    // Removed first, so a URI left by an earlier row cannot pass for this one's.
    QFile::remove(uri);
    // MAILER names a script that writes its first argument, the URI, into uri.txt; printf '%s'
    // leaves backslashes and percent signs as they are.
    qputenv("MAILER",
            QFile::encodeName(guion(u"grabar-uri.sh"_s,
                                    "printf '%s' \"$1\" > '" + QFile::encodeName(uri) + "'\n")));
    QString adjunto;
    if (conAdjunto) {
        adjunto = carpeta_.filePath(u"Factura nº 1 (copia).pdf"_s);
        QFile f(adjunto);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }

    // 0 means the hand-off worked, and nothing may be recorded in grabados_.
    QCOMPARE(enviarEmailMAPI(asunto, cuerpo, adjunto, destino, false, u"taller@quenvalia.es"_s,
                             u"Taller"_s),
             0);
    QVERIFY(grabados_->registros().isEmpty());
    QFile f(uri);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString recibida = QString::fromUtf8(f.readAll());
    // Nothing but unreserved characters and escapes: nothing a shell's echo would touch.
    static const QRegularExpression segura(u"^mailto:[A-Za-z0-9._~%@,?&=/-]*$"_s);
    QVERIFY2(segura.match(recibida).hasMatch(), qPrintable(recibida));
    const Mailto m = leerMailto(recibida);
    QCOMPARE(m.para, para);
    QVERIFY(m.consulta.count(u"subject"_s) <= 1);
    QCOMPARE(m.consulta.value(u"subject"_s), asunto);
    QString crlf = cuerpo;
    // The body is expected with CR LF line ends: first CR LF to LF so none are doubled, then every
    // LF to CR LF. Example: "a\r\nb\nc" becomes "a\r\nb\r\nc".
    crlf.replace(u"\r\n"_s, u"\n"_s).replace(u"\n"_s, u"\r\n"_s);
    QCOMPARE(m.consulta.value(u"body"_s), crlf);
    QCOMPARE(m.consulta.values(u"attach"_s),
             conAdjunto ? QStringList {QFileInfo(adjunto).canonicalFilePath()} : QStringList());
    // No cc parameter, not even the one written inside the third row's address.
    QVERIFY(m.consulta.values(u"cc"_s).isEmpty());
    if (conAdjunto)
        QVERIFY(QFile::exists(adjunto));
}

void TstCorreoElectronico::entregaEscritorioFalla_data()
{
    QTest::addColumn<QByteArray>("programa"); // a stand-in for xdg-email; empty: none at all
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("texto");

    QTest::newRow("sin xdg-email")
            << QByteArray() << -1
            << u"Error al enviar email (-1).\n\nNo se ha encontrado el programa xdg-email "
               "(paquete xdg-utils)."_s;
    QTest::newRow("sin programa de correo")
            << QByteArray("exit 3\n") << 3
            << u"Error al enviar email (3).\n\nNo hay ningún programa de correo configurado en "
               "el escritorio."_s;
    QTest::newRow("el programa falla")
            << QByteArray("exit 4\n") << 4 << u"Error al enviar email (4)."_s;
}

void TstCorreoElectronico::entregaEscritorioFalla()
{
    QFETCH(QByteArray, programa);
    QFETCH(int, codigo);
    QFETCH(QString, texto);

    // One folder per row, named after the data tag, so each row has its own PATH entry.
    const QString bin = carpeta_.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(bin));
    // With programa empty the folder stays empty and PATH is that folder alone, so no xdg-email
    // can be found.
    if (!programa.isEmpty())
        QVERIFY(!guion(QString::fromLatin1(QTest::currentDataTag()) + u"/xdg-email"_s, programa)
                         .isEmpty());
    // With a script, its folder goes first, ahead of any real xdg-email.
    qputenv("PATH",
            programa.isEmpty() ? QFile::encodeName(bin) : QFile::encodeName(bin) + ':' + path_);
    // The result is the program's exit code, or -1 when xdg-email is missing.
    QCOMPARE(enviarEmailMAPI(u"Parte"_s, u"Hola"_s, QString(), u"a@x.es"_s, false, QString(),
                             QString()),
             codigo);
    // Exactly one error record, carrying the code; for -1 and 3 an explanation follows after a
    // blank line.
    QCOMPARE(grabados_->registros(),
             (QList<MensajesGrabados::Registro> {{Mensajes::Tipo::Error, texto}}));
}

// A mail program that keeps xdg-email waiting: after ten seconds, with the event loop running
// all along, the hand-off counts as done, and the program is left to finish on its own.
void TstCorreoElectronico::entregaEscritorioNoEsperaAlPrograma()
{
    const QString fin = carpeta_.filePath(u"espera/terminado"_s);
    // An xdg-email that sleeps 12 s, longer than the ten-second wait, then creates a marker file.
    QVERIFY(!guion(u"espera/xdg-email"_s, "sleep 12\ntouch '" + QFile::encodeName(fin) + "'\n")
                     .isEmpty());
    // Its folder goes first in PATH.
    qputenv("PATH", QFile::encodeName(carpeta_.filePath(u"espera"_s)) + ':' + path_);

    int tics = 0;
    QTimer reloj;
    connect(&reloj, &QTimer::timeout, this, [&tics] { ++tics; });
    // Ticks every 100 ms to show the event loop ran during the wait.
    reloj.start(100);
    QElapsedTimer cronometro;
    cronometro.start();
    QCOMPARE(enviarEmailMAPI(u"Parte"_s, u"Hola"_s, QString(), u"a@x.es"_s, false, QString(),
                             QString()),
             0);
    const qint64 tardo = cronometro.elapsed();
    reloj.stop();
    // About ten seconds, with half a second of margin below and one and a half above.
    QVERIFY2(tardo >= 9500 && tardo < 11500, qPrintable(QString::number(tardo)));
    // At least 80 of the roughly 100 ticks that fit in ten seconds.
    QVERIFY2(tics >= 80, qPrintable(QString::number(tics)));
    QVERIFY(grabados_->registros().isEmpty());
    // The call returned before the script finished, so the marker does not exist yet.
    QVERIFY(!QFile::exists(fin));
    // The script keeps running on its own and creates the marker about two seconds later; up to
    // five seconds are allowed.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(fin), 5000);
}

// Runs with a core application object only; the tests need timers, processes and sockets but no
// GUI.
QTEST_GUILESS_MAIN(TstCorreoElectronico)
#include "tst_correoelectronico.moc"

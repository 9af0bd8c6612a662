/*
 * Runs servidor_smtp.py as a child process of the test and reads back what it received. arrancar()
 * builds the script's command line from Opciones and sends its standard error to a log in a fresh
 * temporary folder. It then waits for the port the script prints as its first output line. The
 * same folder receives one mensaje-*.json file per accepted message, which mensajes() parses into
 * Mensaje values. parar() and the destructor end the process, but the folder and its files stay
 * until the next arrancar() replaces them. crearCertificados() needs no instance and makes the PEM
 * files the TLS options point to.
 */
#include "ServidorSmtpPrueba.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// Debian's interpreter, the one python3-aiosmtpd is installed for, whatever PATH finds first.
constexpr auto python = u"/usr/bin/python3";

// Returns the file's text trimmed, or an empty string when it cannot be opened, so a missing log
// gives an empty detail.
QString leerFichero(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

} // namespace

QString ServidorSmtpPrueba::Mensaje::cabecera(QStringView nombre) const
{
    // Linear search in header order, so with repeated headers the first one wins;
    // cuantasCabeceras() tells whether there were several.
    for (const auto &[n, valor] : cabeceras) {
        if (n.compare(nombre, Qt::CaseInsensitive) == 0)
            return valor;
    }
    return {};
}

qsizetype ServidorSmtpPrueba::Mensaje::cuantasCabeceras(QStringView nombre) const
{
    return std::count_if(cabeceras.begin(), cabeceras.end(), [nombre](const auto &c) {
        return c.first.compare(nombre, Qt::CaseInsensitive) == 0;
    });
}

ServidorSmtpPrueba::ServidorSmtpPrueba() = default;

ServidorSmtpPrueba::~ServidorSmtpPrueba()
{
    parar();
}

bool ServidorSmtpPrueba::arrancar()
{
    return arrancar(Opciones {});
}

bool ServidorSmtpPrueba::arrancar(const Opciones &opciones)
{
    // Stopping first means a second arrancar() never leaves two servers running; puerto_ is reset
    // so a failed start reports 0.
    parar();
    razon_.clear();
    puerto_ = 0;
    if (!QFileInfo(QString::fromUtf16(python)).isExecutable()) {
        razon_ = u"no está /usr/bin/python3"_s;
        return false;
    }
    // A new folder on each start: replacing carpeta_ deletes the previous one, and with it the
    // earlier server's messages.
    carpeta_ = std::make_unique<QTemporaryDir>();
    if (!carpeta_->isValid()) {
        razon_ = u"no se puede crear una carpeta temporal"_s;
        return false;
    }
    // QUENVALIA_SERVIDOR_SMTP is the script's path, fixed when the tests are built; the folder is
    // where the script writes its messages.
    QStringList argumentos {QStringLiteral(QUENVALIA_SERVIDOR_SMTP), u"--carpeta"_s,
                            carpeta_->path()};
    if (!opciones.usuario.isEmpty())
        argumentos << u"--usuario"_s << opciones.usuario << u"--contrasena"_s
                   << opciones.contrasena;
    if (opciones.exigirLogin)
        argumentos << u"--exigir-login"_s;
    for (const QString &d : opciones.rechazar)
        argumentos << u"--rechazar"_s << d;
    // Both TLS modes take the certificate and key paths as given, even when they are empty.
    if (opciones.tls != Tls::Ninguno)
        argumentos << (opciones.tls == Tls::StartTls ? u"--starttls"_s : u"--tls"_s)
                   << u"--certificado"_s << opciones.certificado << u"--clave"_s << opciones.clave;
    if (opciones.cortar)
        argumentos << u"--cortar"_s;
    if (opciones.pausa > 0)
        argumentos << u"--pausa"_s << QString::number(opciones.pausa);

    const QString registro = carpeta_->filePath(u"servidor.log"_s);
    proceso_ = std::make_unique<QProcess>();
    // Its standard input stays a pipe from here: the server ends when it closes, so that a test
    // that crashes leaves no server behind.
    // A file, not a pipe: nobody reads it while the test runs, and a full pipe would stall it.
    proceso_->setStandardErrorFile(registro);
    proceso_->start(QString::fromUtf16(python), argumentos);
    if (!proceso_->waitForStarted(10000)) {
        razon_ = u"no arranca /usr/bin/python3: "_s + proceso_->errorString();
        proceso_.reset();
        return false;
    }
    // The script's first output line is its port. Each wait lasts up to 20 seconds, and the loop
    // ends as soon as a line is ready or the process has exited.
    while (!proceso_->canReadLine() && proceso_->state() == QProcess::Running)
        proceso_->waitForReadyRead(20000);
    bool numero = false;
    // No line, or text that is not a number, leaves numero false and p at 0.
    const uint p = proceso_->canReadLine() ? proceso_->readLine().trimmed().toUInt(&numero) : 0;
    // Anything outside 1..65535 is no usable port. The process is killed and its log becomes the
    // reason; a log that names aiosmtpd gets the package hint added.
    if (!numero || p == 0 || p > 65535) {
        proceso_->kill();
        proceso_->waitForFinished();
        QString detalle = leerFichero(registro);
        if (detalle.contains(u"aiosmtpd"_s))
            detalle += u" (¿falta el paquete python3-aiosmtpd?)"_s;
        razon_ = u"servidor_smtp.py no ha arrancado: "_s + detalle;
        proceso_.reset();
        return false;
    }
    puerto_ = static_cast<quint16>(p);
    return true;
}

void ServidorSmtpPrueba::parar()
{
    if (!proceso_)
        return;
    // terminate() first so the script can shut down by itself; it is killed if it is still running
    // after 5 seconds.
    if (proceso_->state() != QProcess::NotRunning) {
        proceso_->terminate();
        if (!proceso_->waitForFinished(5000)) {
            proceso_->kill();
            proceso_->waitForFinished();
        }
    }
    proceso_.reset();
}

bool ServidorSmtpPrueba::enMarcha() const
{
    return proceso_ && proceso_->state() == QProcess::Running;
}

QList<ServidorSmtpPrueba::Mensaje> ServidorSmtpPrueba::mensajes() const
{
    QList<Mensaje> lista;
    // Without a folder, because the server was never started, the list is empty; otherwise the
    // files are read from disk again on each call.
    if (!carpeta_)
        return lista;
    const QDir dir(carpeta_->path());
    // Sorted by file name, so the list follows the order of the names the script gives its files.
    for (const QString &nombre : dir.entryList({u"mensaje-*.json"_s}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(nombre));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        Mensaje m;
        m.tls = o.value(u"tls").toBool();
        const QJsonObject auth = o.value(u"auth").toObject();
        m.mecanismo = auth.value(u"mecanismo").toString();
        m.usuario = auth.value(u"usuario").toString();
        m.remitente = o.value(u"mail_from").toString();
        for (const QJsonValue &r : o.value(u"rcpt").toArray())
            m.destinatarios.append(r.toString());
        // The raw bytes travel base64-encoded inside the JSON, as do the attachment data below.
        m.bruto = QByteArray::fromBase64(o.value(u"raw").toString().toLatin1());
        for (const QJsonValue &c : o.value(u"headers").toArray()) {
            const QJsonArray par = c.toArray();
            m.cabeceras.append({par.at(0).toString(), par.at(1).toString()});
        }
        // Each key of "addresses" is a header name, and each element under it is a [display name,
        // address] pair.
        const QJsonObject direcciones = o.value(u"addresses").toObject();
        for (auto d = direcciones.begin(); d != direcciones.end(); ++d) {
            for (const QJsonValue &v : d.value().toArray()) {
                const QJsonArray par = v.toArray();
                m.direcciones[d.key()].append({par.at(0).toString(), par.at(1).toString()});
            }
        }
        m.cuerpo = o.value(u"body").toString();
        for (const QJsonValue &a : o.value(u"attachments").toArray()) {
            const QJsonObject adj = a.toObject();
            m.adjuntos.append({adj.value(u"name").toString(), adj.value(u"content_type").toString(),
                               QByteArray::fromBase64(adj.value(u"data").toString().toLatin1())});
        }
        lista.append(m);
    }
    return lista;
}

void ServidorSmtpPrueba::olvidarMensajes()
{
    if (!carpeta_)
        return;
    QDir dir(carpeta_->path());
    // Only the message files are removed; the log and the running server stay.
    for (const QString &nombre : dir.entryList({u"mensaje-*.json"_s}, QDir::Files))
        dir.remove(nombre);
}

bool ServidorSmtpPrueba::crearCertificados(const QString &carpeta, Certificados &salida,
                                           QString *razon)
{
    // Found through PATH, unlike the interpreter, whose path is fixed.
    const QString openssl = QStandardPaths::findExecutable(u"openssl"_s);
    if (openssl.isEmpty()) {
        if (razon)
            *razon = u"no está openssl"_s;
        return false;
    }
    const QDir dir(carpeta);
    const auto ruta = [&dir](const char *nombre) {
        return dir.filePath(QString::fromLatin1(nombre));
    };
    // Runs openssl in `carpeta` and waits up to 60 seconds; on failure razon gets the arguments
    // and openssl's standard error.
    const auto ejecutar = [&](const QStringList &argumentos) {
        QProcess p;
        p.setWorkingDirectory(carpeta);
        p.start(openssl, argumentos);
        // A timeout, a crash or a non-zero exit code all count as failure.
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return true;
        if (razon)
            *razon = u"openssl "_s + argumentos.join(u' ') + u": "_s
                    + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    };
    // Elliptic-curve keys: quick to make, and every party here takes them.
    const QStringList clave {
            u"-newkey"_s, u"ec"_s,    u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s,
            u"-nodes"_s,  u"-days"_s, u"2"_s};
    const QStringList nombres {u"-subj"_s, u"/CN=localhost"_s, u"-addext"_s,
                               u"subjectAltName=DNS:localhost,IP:127.0.0.1"_s};
    // The output paths are filled in before any openssl call, so after a failure salida may name
    // files that were never made.
    salida.ca = ruta("ca.pem");
    salida.certificado = ruta("servidor.pem");
    salida.clave = ruta("servidor.key");
    salida.ajenoCertificado = ruta("ajeno.pem");
    salida.ajenoClave = ruta("ajeno.key");
    const QString claveCa = ruta("ca.key");
    // Three certificates, in order: the self-signed authority; the server certificate signed by
    // it, with the localhost names; and an unrelated self-signed one with the same names. The &&
    // chain stops at the first call that fails. "-nodes" leaves the keys unencrypted, and each
    // certificate is valid for 2 days.
    return ejecutar(QStringList {u"req"_s, u"-x509"_s} + clave
                    + QStringList {u"-keyout"_s, claveCa, u"-out"_s, salida.ca, u"-subj"_s,
                                   u"/CN=Autoridad de pruebas"_s})
            && ejecutar(
                    QStringList {u"req"_s, u"-x509"_s, u"-CA"_s, salida.ca, u"-CAkey"_s, claveCa}
                    + clave
                    + QStringList {u"-keyout"_s, salida.clave, u"-out"_s, salida.certificado}
                    + nombres)
            && ejecutar(QStringList {u"req"_s, u"-x509"_s} + clave
                        + QStringList {u"-keyout"_s, salida.ajenoClave, u"-out"_s,
                                       salida.ajenoCertificado}
                        + nombres);
}

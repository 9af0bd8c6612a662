#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A throwaway SMTP server for a test: testsupport/servidor_smtp.py (Debian's python3-aiosmtpd)
// run by /usr/bin/python3 on 127.0.0.1 at a free port, saving every message it accepts.
//
//     ServidorSmtpPrueba smtp;
//     QUENVALIA_ARRANCAR_SMTP(smtp, {.usuario = u"u"_s, .contrasena = u"c"_s});
//     servidor.servidor = u"127.0.0.1"_s;
//     servidor.puerto = QString::number(smtp.puerto());
//     ... send ...
//     const QList<ServidorSmtpPrueba::Mensaje> recibidos = smtp.mensajes();
//
// Each message is there by the time the sender sees its data accepted. The server stops on
// parar() or destruction; puerto() keeps its port, a port nothing listens on then.
class ServidorSmtpPrueba
{
public:
    enum class Tls {
        Ninguno,
        StartTls, // offered after EHLO
        Implicito, // from the first byte, as on port 465 ("smtps://")
    };

    struct Opciones
    {
        // Credentials AUTH accepts (PLAIN and LOGIN); AUTH is offered only when usuario is set.
        QString usuario = {};
        QString contrasena = {};
        bool exigirLogin = false; // MAIL before logging in is answered 530
        QStringList rechazar = {}; // RCPT TO these addresses is answered 550
        Tls tls = Tls::Ninguno;
        QString certificado = {}; // PEM certificate and key for tls (see crearCertificados())
        QString clave = {};
        bool cortar = false; // every connection closed as soon as it is accepted
        double pausa = 0; // seconds waited before the end of the data is answered
    };

    // One message as received.
    struct Mensaje
    {
        struct Adjunto
        {
            QString nombre; // decoded file name
            QString tipo; // content type, e.g. "application/pdf"
            QByteArray datos; // decoded content
        };

        bool tls = false; // the session was encrypted
        QString mecanismo; // AUTH mechanism used ("PLAIN", "LOGIN"); empty: no login
        QString usuario; // user logged in with
        QString remitente; // MAIL FROM
        QStringList destinatarios; // every accepted RCPT TO, in order
        QByteArray bruto; // the bytes of the message as received, dot-stuffing undone
        QList<QPair<QString, QString>> cabeceras; // name and decoded value, in order
        // The addresses of From, To, Cc and Reply-To as display name and address, by header.
        QHash<QString, QList<QPair<QString, QString>>> direcciones;
        QString cuerpo; // the text part, decoded (line ends as sent)
        QList<Adjunto> adjuntos;

        // The decoded value of the first header called `nombre` (any case); empty when none.
        [[nodiscard]] QString cabecera(QStringView nombre) const;
        // How many headers are called `nombre` (any case).
        [[nodiscard]] qsizetype cuantasCabeceras(QStringView nombre) const;
    };

    // Files made by crearCertificados(), all PEM.
    struct Certificados
    {
        QString ca; // the authority: give it to the client as ServidorEmail::ficheroCa
        QString certificado; // for 127.0.0.1 and localhost, signed by ca
        QString clave;
        QString ajenoCertificado; // self-signed, for 127.0.0.1 and localhost: not trusted
        QString ajenoClave;
    };

    ServidorSmtpPrueba();
    ~ServidorSmtpPrueba();
    ServidorSmtpPrueba(const ServidorSmtpPrueba &) = delete;
    ServidorSmtpPrueba &operator=(const ServidorSmtpPrueba &) = delete;

    // Starts the server (stopping one already running and forgetting its messages). False,
    // with razon() set, when it could not: no /usr/bin/python3 or no aiosmtpd among them.
    [[nodiscard]] bool arrancar(const Opciones &opciones);
    [[nodiscard]] bool arrancar();
    void parar();
    [[nodiscard]] bool enMarcha() const;
    // The port of the running server, or of the last one once stopped.
    [[nodiscard]] quint16 puerto() const { return puerto_; }
    [[nodiscard]] const QString &razon() const { return razon_; }

    // The messages received so far, oldest first.
    [[nodiscard]] QList<Mensaje> mensajes() const;
    // Forgets the messages received so far.
    void olvidarMensajes();

    // Makes the authority, its certificate and the untrusted one with openssl inside `carpeta`.
    // False with `razon` set when openssl failed.
    [[nodiscard]] static bool crearCertificados(const QString &carpeta, Certificados &salida,
                                                QString *razon = nullptr);

private:
    std::unique_ptr<QProcess> proceso_;
    std::unique_ptr<QTemporaryDir> carpeta_;
    quint16 puerto_ = 0;
    QString razon_;
};

// Starts `smtp` (a ServidorSmtpPrueba) with the given options, or skips the current test
// function when the server cannot run here; under CI=true that is a failure instead.
#define QUENVALIA_ARRANCAR_SMTP(smtp, ...) \
    do { \
        if (!(smtp).arrancar(__VA_ARGS__)) { \
            if (qEnvironmentVariable("CI") == QLatin1String("true")) \
                QFAIL(qPrintable(QLatin1String("Sin servidor SMTP de pruebas: ") \
                                 + (smtp).razon())); \
            QSKIP(qPrintable(QLatin1String("Sin servidor SMTP de pruebas: ") + (smtp).razon())); \
        } \
    } while (false)

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

struct DatosConfiguracion;

// Outgoing mail: straight to an SMTP server (libcurl), or handed to the desktop's mail program
// (xdg-email). Nothing here shows a window; the hand-off reports its failures through
// mensajes(), the SMTP send returns them to its caller.

// The SMTP server of the settings' "Servidor email" section.
struct ServidorEmail
{
    QString servidor; // host name or address; "smtps://host" forces implicit TLS
    QString puerto; // as typed in the settings; read as a whole number when sending
    QString usuario;
    QString contrasena;
    bool autenticacion = false; // log in with usuario and contrasena
    QString ficheroCa; // PEM file of the authorities to trust instead of the system's (tests)

    [[nodiscard]] static ServidorEmail desdeConfiguracion(const DatosConfiguracion &c);
};

// One message as the e-mail window shows it.
struct MensajeEmail
{
    QString emailEmisor;
    QString nombreEmisor;
    QString emailDestino;
    QString copia; // Cc (the settings' "Cuenta"); empty: none
    QString asunto;
    QString cuerpo; // lines separated by "\n", "\r\n" or "\r"
    QStringList adjuntos; // paths of files attached as they are
};

// Whether `direccion` is one plain "local@domain" address: no blanks, control characters,
// quotes, "<", ">", "," or ";", one "@" with text on both sides.
[[nodiscard]] bool direccionEmailValida(QStringView direccion);

// The message as the bytes handed to the server: From "name <address>", To, Cc when given,
// Reply-To, Subject, Date (`fecha`), Message-ID (`idMensaje`, without the angle brackets),
// MIME-Version; non-ASCII header text as RFC 2047 UTF-8 words, CR and LF removed from header
// values; the body UTF-8 quoted-printable with CR LF lines; with attachments multipart/mixed
// with base64 parts named as RFC 2231 says. False with `error` set when an attachment cannot
// be read.
[[nodiscard]] bool componerMensajeEmail(const MensajeEmail &mensaje, const QDateTime &fecha,
                                        const QString &idMensaje, QByteArray &bytes,
                                        QString &error);

// How a send ended.
struct ResultadoEmail
{
    enum class Tipo {
        Enviado,
        PuertoNoValido, // "Puerto" not a whole number: nothing attempted (an error box)
        DireccionNoValida, // an address refused before connecting (a warning)
        FalloConexion, // no connection to the server (a warning)
        FalloEnvio, // connected, but the message did not go (a warning)
    };
    Tipo tipo = Tipo::Enviado;
    // The whole text for the user, exactly as it is to be shown; empty when sent.
    QString texto;
    // DireccionNoValida: the address as given, so that the caller can focus its field.
    QString direccion;

    [[nodiscard]] bool enviado() const { return tipo == Tipo::Enviado; }
};

// One connection to the server: conectarServidorEmail() prepares it (the port is checked
// there), enviarEmailSMTP() connects, logs in when asked, sends and disconnects. Each send
// connects anew, so a session may send more than once.
class SesionEmail
{
public:
    SesionEmail(const SesionEmail &) = delete;
    SesionEmail &operator=(const SesionEmail &) = delete;

private:
    SesionEmail() = default;
    friend std::unique_ptr<SesionEmail> conectarServidorEmail(const ServidorEmail &servidor);
    friend ResultadoEmail enviarEmailSMTP(SesionEmail &sesion, const MensajeEmail &mensaje);

    ServidorEmail servidor_;
    QByteArray url_; // empty when the port cannot be used
    ResultadoEmail fallo_; // PuertoNoValido or FalloConexion when the port cannot be used
};

// Prepares a session with `servidor`. A port that is not a whole number gives a session whose
// send fails at once with PuertoNoValido.
[[nodiscard]] std::unique_ptr<SesionEmail> conectarServidorEmail(const ServidorEmail &servidor);

// Sends `mensaje` over the session. The event loop keeps running meanwhile (windows stay
// painted and answer; only while the server takes its time over the end of the data does it get
// a turn just about once a second, as libcurl waits for that reply without returning); the
// call returns when the transfer has ended. The addresses are checked first, and nothing is
// sent when one is not valid. The envelope names the recipient and the copy; user and password
// are offered only with autenticacion. The session may be destroyed by an event handled
// meanwhile: nothing of it is used once the transfer has started.
[[nodiscard]] ResultadoEmail enviarEmailSMTP(SesionEmail &sesion, const MensajeEmail &mensaje);

// Hands a message to the desktop's mail program, which shows its own compose window:
// `xdg-email --utf8 [--attach FILE] mailto:...`, the recipients being `emailDestino` split on
// ";". Returns 0 when the compose window was asked for, -1 when xdg-email is missing or does
// not start, else its exit status; any result but 0 has already been shown ("Error al enviar
// email (" + code + ")."). xdg-email may wait for the mail program it starts: after 10 s, the
// event loop running meanwhile, that counts as 0 and xdg-email is left to end on its own.
//
// What it cannot do: set the sender (the mail program's own account sends; emailEmisor and
// nombreEmisor are not used), tell a sent message from a cancelled one, attach with mail
// programs that ignore attachments given on the command line (they open without the file and
// still answer 0), show display names, or work without a desktop session with a mailto:
// handler. The attachment must stay where it is until the mail program ends: xdg-email returns
// before the program reads it, and nothing here copies or deletes it.
int enviarEmailMAPI(const QString &asunto, const QString &cuerpo, const QString &adjunto,
                    const QString &emailDestino, bool sinNombreDestino, const QString &emailEmisor,
                    const QString &nombreEmisor);

#include "CorreoElectronico.h"

#include "Configuracion.h"
#include "IniciarCurl.h"
#include "Mensajes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

constexpr auto textoFalloEnvio
        = u"Ha habido un error al intentar enviar el email. Compruebe que tiene conexión a "
          "Internet y que el email es correcto e inténtelo de nuevo.";
constexpr auto textoConexionSegura
        = u"No se ha podido establecer una conexión segura con el servidor.";

// Header lines are folded before this column where the text allows it (RFC 5322 asks for 78).
constexpr qsizetype anchoCabecera = 78;

QString textoFalloConexion(const QString &servidor)
{
    return u"No se ha podido conectar con el servidor de email ["_s + servidor
            + u"] Compruebe que tiene conexión a Internet e inténtelo de nuevo."_s;
}

ResultadoEmail resultado(ResultadoEmail::Tipo tipo, const QString &texto)
{
    ResultadoEmail r;
    r.tipo = tipo;
    r.texto = texto;
    return r;
}

ResultadoEmail falloEnvio(const QString &causa)
{
    QString texto = QString::fromUtf16(textoFalloEnvio);
    if (!causa.isEmpty())
        texto += u"\n\n"_s + causa;
    return resultado(ResultadoEmail::Tipo::FalloEnvio, texto);
}

// A header value on one line: a CR or LF in it would start a header of its own.
QString sinSaltos(QString valor)
{
    valor.remove(u'\r');
    valor.remove(u'\n');
    return valor;
}

// Whether `texto` can go into a header as it is: printable ASCII (or tab), and nothing a
// reader would take for the start of an encoded word.
bool textoPlano(QStringView texto)
{
    for (const QChar c : texto) {
        if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() > 0x7e)
            return false;
    }
    return !texto.contains(u"=?");
}

// `texto` as RFC 2047 "B" encoded words of UTF-8, none over 75 characters nor too long for
// its header line, never splitting a character. `primera` is the width taken on the first
// line before the first word (the header's name, colon and blank).
QList<QByteArray> palabrasCodificadas(const QString &texto, qsizetype primera)
{
    QList<QByteArray> palabras;
    const QByteArray inicio = "=?UTF-8?B?";
    const QByteArray fin = "?=";
    const QByteArray bytes = texto.toUtf8();
    qsizetype desde = 0;
    qsizetype ocupado = primera;
    while (desde < bytes.size()) {
        const qsizetype sitio
                = std::min<qsizetype>(anchoCabecera - ocupado, 75) - inicio.size() - fin.size();
        // Whole groups of three bytes, so that no word needs padding but the last.
        const qsizetype cabe = std::max<qsizetype>(sitio / 4 * 3, 3);
        qsizetype hasta = std::min(desde + cabe, bytes.size());
        // Back off to the start of a UTF-8 sequence (continuation bytes are 10xxxxxx).
        while (hasta < bytes.size() && hasta > desde + 1
               && (static_cast<unsigned char>(bytes.at(hasta)) & 0xC0) == 0x80)
            --hasta;
        palabras.append(inicio + bytes.mid(desde, hasta - desde).toBase64() + fin);
        desde = hasta;
        ocupado = 1; // the blank that starts a folded line
    }
    return palabras;
}

// One header: "Nombre: " and the tokens separated by single spaces, a line break inserted
// before a token that would pass the width (never before an empty one, so that no line is
// only blanks).
QByteArray cabecera(const QByteArray &nombre, const QList<QByteArray> &fichas)
{
    QByteArray linea = nombre + ':';
    QByteArray salida;
    bool conTexto = false;
    for (const QByteArray &f : fichas) {
        if (conTexto && !f.isEmpty() && linea.size() + 1 + f.size() > anchoCabecera) {
            salida += linea + "\r\n";
            linea.clear();
        }
        linea += ' ' + f;
        conTexto = conTexto || !f.isEmpty();
    }
    return salida + linea + "\r\n";
}

// Unstructured text (the subject): as it is when plain, else encoded words.
QByteArray cabeceraTexto(const QByteArray &nombre, const QString &valor)
{
    const QString limpio = sinSaltos(valor);
    if (textoPlano(limpio))
        return cabecera(nombre, limpio.toLatin1().split(' '));
    return cabecera(nombre, palabrasCodificadas(limpio, nombre.size() + 2));
}

// "name <address>" for From. An ASCII name goes as atoms, or as a quoted string when it holds
// a special character; in any other name the words that need it are encoded, each run of such
// words as encoded words of its own. A run is only split when one encoded word cannot hold it:
// readers disagree on the blank between two encoded words of a name (RFC 2047 drops it,
// Python's email package keeps it).
QByteArray cabeceraRemitente(const QString &nombre, const QString &direccion)
{
    const QByteArray angulos = '<' + sinSaltos(direccion).toUtf8() + '>';
    const QString limpio = sinSaltos(nombre).simplified();
    if (limpio.isEmpty())
        return cabecera("From", {sinSaltos(direccion).toUtf8()});
    static constexpr QStringView especiales = u"()<>[]:;@\\,.\"";
    const auto esAtomo = [](QStringView palabra) {
        return textoPlano(palabra) && std::none_of(palabra.begin(), palabra.end(), [](QChar c) {
                   return especiales.contains(c);
               });
    };
    const QStringList palabras = limpio.split(u' ');
    QList<QByteArray> fichas;
    if (std::all_of(palabras.begin(), palabras.end(), esAtomo)) {
        fichas = limpio.toLatin1().split(' ');
    } else if (textoPlano(limpio)) {
        QByteArray citado = limpio.toLatin1();
        citado.replace('\\', "\\\\").replace('"', "\\\"");
        fichas = {'"' + citado + '"'};
    } else {
        QStringList corrida;
        const auto cerrar = [&] {
            if (!corrida.isEmpty())
                fichas += palabrasCodificadas(corrida.join(u' '), 6); // after "From: "
            corrida.clear();
        };
        for (const QString &palabra : palabras) {
            if (esAtomo(palabra)) {
                cerrar();
                fichas.append(palabra.toLatin1());
            } else {
                corrida.append(palabra);
            }
        }
        cerrar();
    }
    fichas.append(angulos);
    return cabecera("From", fichas);
}

// Date in RFC 5322 form, English names whatever the locale.
QByteArray fechaRfc5322(const QDateTime &fecha)
{
    static constexpr const char *dias[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return QByteArray(dias[fecha.date().dayOfWeek() - 1]) + ", "
            + fecha.toString(Qt::RFC2822Date).toLatin1();
}

// The body's text as UTF-8 quoted-printable, lines ended by CR LF and no line over 76.
QByteArray quotedPrintable(const QString &texto)
{
    QString normal = texto;
    normal.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    if (normal.endsWith(u'\n'))
        normal.chop(1);
    QByteArray salida;
    for (const QString &linea : normal.split(u'\n')) {
        const QByteArray bytes = linea.toUtf8();
        qsizetype columna = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto c = static_cast<unsigned char>(bytes.at(i));
            const bool ultimo = i + 1 == bytes.size();
            QByteArray ficha;
            // A blank at the end of a line would be lost on the way: it is encoded there.
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !ultimo))
                ficha = QByteArray(1, static_cast<char>(c));
            else
                ficha = '=' + QByteArray(1, static_cast<char>(c)).toHex().toUpper();
            // Room for the "=" of a soft break unless this is the line's last character.
            if (columna + ficha.size() > (ultimo ? 76 : 75)) {
                salida += "=\r\n";
                columna = 0;
            }
            salida += ficha;
            columna += ficha.size();
        }
        salida += "\r\n";
    }
    return salida;
}

QByteArray base64EnLineas(const QByteArray &datos)
{
    const QByteArray todo = datos.toBase64();
    QByteArray salida;
    for (qsizetype i = 0; i < todo.size(); i += 76)
        salida += todo.mid(i, 76) + "\r\n";
    return salida;
}

// A MIME parameter on a line of its own: name="value" when plain and short, else RFC 2231
// UTF-8 percent-encoded, in numbered pieces when one line cannot hold it.
QByteArray parametro(const QByteArray &nombre, const QString &valor)
{
    const bool simple = textoPlano(valor) && !valor.contains(u'"') && !valor.contains(u'\\');
    // " name=" + text + ";" within the width.
    if (simple && 1 + nombre.size() + 1 + valor.size() + 3 <= anchoCabecera)
        return ";\r\n " + nombre + "=\"" + valor.toLatin1() + '"';
    const QByteArray codificado = valor.toUtf8().toPercentEncoding("!#$&+^`|");
    const QByteArray entero = ' ' + nombre + "*=UTF-8''";
    if (entero.size() + codificado.size() + 1 <= anchoCabecera)
        return ";\r\n" + entero + codificado;
    QByteArray salida;
    qsizetype desde = 0;
    for (int n = 0; desde < codificado.size(); ++n) {
        const QByteArray prefijo = ' ' + nombre + '*' + QByteArray::number(n)
                + "*=" + (n == 0 ? QByteArray("UTF-8''") : QByteArray());
        qsizetype hasta = std::min(desde + anchoCabecera - prefijo.size() - 1, codificado.size());
        // Never split a "%XX".
        if (hasta < codificado.size()) {
            if (codificado.at(hasta - 1) == '%')
                hasta -= 1;
            else if (codificado.at(hasta - 2) == '%')
                hasta -= 2;
        }
        salida += ";\r\n" + prefijo + codificado.mid(desde, hasta - desde);
        desde = hasta;
    }
    return salida;
}

// A boundary that cannot occur in quoted-printable or base64 text ("=_" is in neither).
QByteArray limiteAleatorio()
{
    return "=_quenvalia_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

bool esDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// What the SMTP dialogue said, as libcurl's debug output shows it.
struct Dialogo
{
    QByteArray orden; // the last command sent
    bool enAutenticacion = false; // between AUTH and its final reply
    bool huboRespuesta = false;
    // The last reply of 400 or more, and what it answered.
    QByteArray error;
    int codigoError = 0;
    QByteArray ordenError;
    bool errorEnAutenticacion = false;
};

int observarDialogo(CURL *, curl_infotype tipo, char *datos, size_t tamano, void *destino)
{
    auto *d = static_cast<Dialogo *>(destino);
    if (tipo != CURLINFO_HEADER_OUT && tipo != CURLINFO_HEADER_IN)
        return 0;
    const QByteArray texto(datos, static_cast<qsizetype>(tamano));
    for (const QByteArray &bruta : texto.split('\n')) {
        const QByteArray linea = bruta.trimmed();
        if (linea.isEmpty())
            continue;
        if (tipo == CURLINFO_HEADER_OUT) {
            d->orden = linea;
            if (linea.startsWith("AUTH ") || linea == "AUTH")
                d->enAutenticacion = true;
            continue;
        }
        d->huboRespuesta = true;
        bool numero = false;
        const int codigo = linea.left(3).toInt(&numero);
        if (!numero)
            continue;
        if (codigo >= 400) {
            d->error = linea;
            d->codigoError = codigo;
            d->ordenError = d->orden;
            d->errorEnAutenticacion = d->enAutenticacion;
            d->enAutenticacion = false;
        } else if (codigo < 300 && linea.size() > 3 && linea.at(3) == ' ') {
            d->enAutenticacion = false;
        }
    }
    return 0;
}

struct Lectura
{
    const QByteArray *datos = nullptr;
    qsizetype posicion = 0;
};

size_t leerMensaje(char *destino, size_t tamano, size_t cuantos, void *origen)
{
    auto *l = static_cast<Lectura *>(origen);
    const qsizetype quedan = l->datos->size() - l->posicion;
    const auto n = std::min<qsizetype>(quedan, static_cast<qsizetype>(tamano * cuantos));
    std::copy_n(l->datos->constData() + l->posicion, n, destino);
    l->posicion += n;
    return static_cast<size_t>(n);
}

// One transfer under way, as libcurl's progress callback sees it.
struct Transferencia
{
    bool enCurl = false; // inside curl_multi_perform()
    QElapsedTimer desde; // since entering it, or since the events last had a turn in it
};

// libcurl waits for a few replies without returning to its caller (the reply to the end of the
// data above all, which a server may take seconds to give), calling this about once a second
// meanwhile: the event loop gets a turn there, so that windows are at least repainted at that
// pace. Anywhere else libcurl returns at once and the event loop runs as usual.
int darTurno(void *estado, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *t = static_cast<Transferencia *>(estado);
    if (t->enCurl && t->desde.elapsed() >= 200 && QCoreApplication::instance()) {
        QCoreApplication::processEvents();
        t->desde.restart();
    }
    return 0;
}

// Runs the transfer of `easy` to its end through a multi handle, from the event loop when
// there is one, so that windows keep being painted. Nothing of the caller is touched while
// other events run: whatever they do, only this function's own state is used.
CURLcode transferir(CURL *easy)
{
    Transferencia t;
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, darTurno);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    CURLM *multi = curl_multi_init();
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        curl_multi_cleanup(multi);
        return CURLE_OUT_OF_MEMORY;
    }
    CURLcode codigo = CURLE_OK;
    bool terminado = false;
    const auto paso = [&] {
        // Events handled from darTurno() may come back here: libcurl is not to be re-entered.
        if (t.enCurl || terminado)
            return;
        t.enCurl = true;
        t.desde.start();
        int activas = 0;
        const CURLMcode m = curl_multi_perform(multi, &activas);
        t.enCurl = false;
        if (m != CURLM_OK) {
            codigo = CURLE_OUT_OF_MEMORY;
            terminado = true;
            return;
        }
        int quedan = 0;
        while (CURLMsg *fin = curl_multi_info_read(multi, &quedan)) {
            if (fin->msg == CURLMSG_DONE) {
                codigo = fin->data.result;
                terminado = true;
            }
        }
    };
    paso();
    if (QCoreApplication::instance()) {
        // libcurl is asked every 10 ms; an SMTP dialogue is a few round trips, so the delay
        // this adds is small and there is no socket bookkeeping to get wrong.
        QEventLoop bucle;
        QTimer reloj;
        reloj.setInterval(10);
        QObject::connect(&reloj, &QTimer::timeout, &bucle, [&] {
            paso();
            if (terminado) {
                reloj.stop();
                bucle.quit();
            }
        });
        if (!terminado) {
            reloj.start();
            bucle.exec();
        }
        // Left without an end only when the program is quitting: the transfer is abandoned,
        // and the server, never seeing the end of the data, drops the message.
        if (!terminado)
            codigo = CURLE_ABORTED_BY_CALLBACK;
    } else {
        while (!terminado) {
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
            paso();
        }
    }
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    return codigo;
}

// The address in "MAIL FROM:<a@b> SIZE=1" or "RCPT TO:<a@b>".
QString direccionDeOrden(const QByteArray &orden)
{
    const qsizetype abre = orden.indexOf('<');
    const qsizetype cierra = orden.indexOf('>', abre + 1);
    if (abre < 0 || cierra < 0)
        return {};
    return QString::fromUtf8(orden.mid(abre + 1, cierra - abre - 1));
}

ResultadoEmail explicar(CURLcode codigo, const Dialogo &d, bool autenticacion,
                        const QString &servidor)
{
    switch (codigo) {
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return resultado(ResultadoEmail::Tipo::FalloConexion, textoFalloConexion(servidor));
    case CURLE_OPERATION_TIMEDOUT:
        if (!d.huboRespuesta)
            return resultado(ResultadoEmail::Tipo::FalloConexion, textoFalloConexion(servidor));
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
        return resultado(ResultadoEmail::Tipo::FalloConexion,
                         textoFalloConexion(servidor) + u"\n\n"_s
                                 + QString::fromUtf16(textoConexionSegura));
    default:
        break;
    }
    if (codigo == CURLE_LOGIN_DENIED || d.errorEnAutenticacion)
        return falloEnvio(u"El servidor ha rechazado el usuario o la contraseña."_s);
    if (d.codigoError == 530 && !autenticacion)
        return falloEnvio(u"El servidor exige identificación: active «Autenticación» en la "
                          "configuración."_s);
    if (d.codigoError >= 500
        && (d.ordenError.startsWith("MAIL FROM:") || d.ordenError.startsWith("RCPT TO:"))) {
        return falloEnvio(u"El servidor ha rechazado la dirección ["_s
                          + direccionDeOrden(d.ordenError) + u"]."_s);
    }
    if (!d.error.isEmpty())
        return falloEnvio(u"Respuesta del servidor: "_s + QString::fromUtf8(d.error));
    return falloEnvio({});
}

} // namespace

ServidorEmail ServidorEmail::desdeConfiguracion(const DatosConfiguracion &c)
{
    ServidorEmail s;
    s.servidor = c.emailServidor;
    s.puerto = c.emailPuerto;
    s.usuario = c.emailUsuario;
    s.contrasena = c.emailContrasena;
    s.autenticacion = c.emailAutenticacion;
    return s;
}

bool direccionEmailValida(QStringView direccion)
{
    static constexpr QStringView prohibidos = u"\"<>,;";
    for (const QChar c : direccion) {
        if (c.isSpace() || c.category() == QChar::Other_Control || prohibidos.contains(c))
            return false;
    }
    const qsizetype arroba = direccion.indexOf(u'@');
    return arroba > 0 && arroba + 1 < direccion.size() && direccion.indexOf(u'@', arroba + 1) < 0;
}

bool componerMensajeEmail(const MensajeEmail &mensaje, const QDateTime &fecha,
                          const QString &idMensaje, QByteArray &bytes, QString &error)
{
    struct Adjunto
    {
        QString nombre;
        QByteArray tipo;
        QByteArray datos;
    };
    QList<Adjunto> adjuntos;
    QMimeDatabase tipos;
    for (const QString &ruta : mensaje.adjuntos) {
        QFile f(ruta);
        if (!f.open(QIODevice::ReadOnly)) {
            error = u"No se puede leer el fichero adjunto ["_s + ruta + u"]."_s;
            return false;
        }
        adjuntos.append(
                {QFileInfo(ruta).fileName(),
                 tipos.mimeTypeForFile(ruta, QMimeDatabase::MatchExtension).name().toLatin1(),
                 f.readAll()});
    }

    QByteArray m;
    m += cabeceraRemitente(mensaje.nombreEmisor, mensaje.emailEmisor);
    m += cabecera("To", {sinSaltos(mensaje.emailDestino).toUtf8()});
    if (!sinSaltos(mensaje.copia).trimmed().isEmpty())
        m += cabecera("Cc", {sinSaltos(mensaje.copia).trimmed().toUtf8()});
    m += cabecera("Reply-To", {sinSaltos(mensaje.emailEmisor).toUtf8()});
    m += cabeceraTexto("Subject", mensaje.asunto);
    m += "Date: " + fechaRfc5322(fecha) + "\r\n";
    m += "Message-ID: <" + sinSaltos(idMensaje).toUtf8() + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    const QByteArray texto = "Content-Type: text/plain; charset=UTF-8\r\n"
                             "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
            + quotedPrintable(mensaje.cuerpo);
    if (adjuntos.isEmpty()) {
        m += texto;
    } else {
        const QByteArray limite = limiteAleatorio();
        m += "Content-Type: multipart/mixed;\r\n boundary=\"" + limite + "\"\r\n\r\n";
        m += "--" + limite + "\r\n" + texto;
        for (const Adjunto &a : std::as_const(adjuntos)) {
            m += "\r\n--" + limite + "\r\n";
            m += "Content-Type: " + a.tipo + parametro("name", a.nombre) + "\r\n";
            m += "Content-Disposition: attachment" + parametro("filename", a.nombre) + "\r\n";
            m += "Content-Transfer-Encoding: base64\r\n\r\n";
            m += base64EnLineas(a.datos);
        }
        m += "\r\n--" + limite + "--\r\n";
    }
    bytes = m;
    error.clear();
    return true;
}

std::unique_ptr<SesionEmail> conectarServidorEmail(const ServidorEmail &servidor)
{
    std::unique_ptr<SesionEmail> s(new SesionEmail);
    s->servidor_ = servidor;
    const QString escrito = servidor.puerto.trimmed();
    const qsizetype signo = escrito.startsWith(u'+') || escrito.startsWith(u'-') ? 1 : 0;
    const bool entero = escrito.size() > signo
            && std::all_of(escrito.begin() + signo, escrito.end(), esDigito);
    if (!entero) {
        s->fallo_ = resultado(ResultadoEmail::Tipo::PuertoNoValido,
                              u"'"_s + servidor.puerto + u"' no es un valor entero válido."_s);
        return s;
    }
    bool cabe = false;
    const qlonglong puerto = escrito.toLongLong(&cabe);
    if (!cabe || puerto < 1 || puerto > 65535) {
        s->fallo_ = resultado(ResultadoEmail::Tipo::FalloConexion,
                              textoFalloConexion(servidor.servidor));
        return s;
    }
    QString host = servidor.servidor.trimmed();
    bool implicito = puerto == 465;
    if (host.startsWith(u"smtps://"_s, Qt::CaseInsensitive)) {
        host = host.sliced(8);
        implicito = true;
    } else if (host.startsWith(u"smtp://"_s, Qt::CaseInsensitive)) {
        host = host.sliced(7);
    }
    if (const qsizetype barra = host.indexOf(u'/'); barra >= 0)
        host.truncate(barra);
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    s->url_ = (implicito ? "smtps://" : "smtp://") + host.toUtf8() + ':'
            + QByteArray::number(puerto);
    return s;
}

ResultadoEmail enviarEmailSMTP(SesionEmail &sesion, const MensajeEmail &mensaje)
{
    if (sesion.url_.isEmpty() && sesion.fallo_.tipo == ResultadoEmail::Tipo::PuertoNoValido)
        return sesion.fallo_;
    const QString copia = mensaje.copia.trimmed();
    for (const QString *d : {&mensaje.emailEmisor, &mensaje.emailDestino, &mensaje.copia}) {
        if (d == &mensaje.copia && copia.isEmpty())
            continue;
        if (!direccionEmailValida(*d)) {
            ResultadoEmail r = resultado(ResultadoEmail::Tipo::DireccionNoValida,
                                         u"La dirección de email ["_s + *d + u"] no es válida."_s);
            r.direccion = *d;
            return r;
        }
    }
    if (sesion.url_.isEmpty())
        return sesion.fallo_;

    // The domain of the sender names the message, as its own server would.
    const QString dominio = mensaje.emailEmisor.section(u'@', -1);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces) + u'@' + dominio;
    QByteArray bytes;
    QString error;
    if (!componerMensajeEmail(mensaje, QDateTime::currentDateTime(), id, bytes, error))
        return falloEnvio(error);

    iniciarCurl();

    // Copies: the session may be gone by the time the transfer ends.
    const ServidorEmail servidor = sesion.servidor_;
    const QByteArray url = sesion.url_;
    const QByteArray usuario = servidor.usuario.toUtf8();
    const QByteArray contrasena = servidor.contrasena.toUtf8();
    const QByteArray ca = servidor.ficheroCa.toLocal8Bit();
    const QByteArray remitente = '<' + mensaje.emailEmisor.toUtf8() + '>';

    CURL *curl = curl_easy_init();
    if (!curl)
        return falloEnvio({});
    const QByteArray destino = '<' + mensaje.emailDestino.toUtf8() + '>';
    const QByteArray conCopia = '<' + copia.toUtf8() + '>';
    curl_slist *destinatarios = curl_slist_append(nullptr, destino.constData());
    // The copy goes in the envelope too: in the header alone it would never be delivered.
    if (!copia.isEmpty() && copia.compare(mensaje.emailDestino, Qt::CaseInsensitive) != 0)
        destinatarios = curl_slist_append(destinatarios, conCopia.constData());
    Lectura lectura {&bytes, 0};
    Dialogo dialogo;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    if (servidor.autenticacion) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, contrasena.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, remitente.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, destinatarios);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, leerMensaje);
    curl_easy_setopt(curl, CURLOPT_READDATA, &lectura);
    // The dialogue is read for the address or the reply a failure is explained with.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, observarDialogo);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &dialogo);

    const CURLcode codigo = transferir(curl);
    curl_slist_free_all(destinatarios);
    curl_easy_cleanup(curl);
    if (codigo == CURLE_OK)
        return {};
    return explicar(codigo, dialogo, servidor.autenticacion, servidor.servidor);
}

int enviarEmailMAPI(const QString &asunto, const QString &cuerpo, const QString &adjunto,
                    const QString &emailDestino, bool sinNombreDestino, const QString &emailEmisor,
                    const QString &nombreEmisor)
{
    // The mail program sends from its own account, and a mailto: URI carries no names.
    Q_UNUSED(sinNombreDestino);
    Q_UNUSED(emailEmisor);
    Q_UNUSED(nombreEmisor);

    // Everything but the unreserved characters is percent-encoded, "\" and "%" included:
    // xdg-email hands the URI to "echo" of /bin/sh, which would read "\c" or "\n" in it.
    const auto codificar = [](const QString &t, const QByteArray &ademas = {}) {
        return QString::fromLatin1(t.toUtf8().toPercentEncoding(ademas));
    };
    QStringList destinos;
    for (const QString &d : emailDestino.split(u';')) {
        if (const QString limpio = d.trimmed(); !limpio.isEmpty())
            destinos.append(codificar(limpio, "@"));
    }
    QStringList consulta;
    if (!asunto.isEmpty())
        consulta.append(u"subject="_s + codificar(sinSaltos(asunto)));
    if (!cuerpo.isEmpty()) {
        QString lineas = cuerpo;
        lineas.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').replace(u"\n"_s, u"\r\n"_s);
        consulta.append(u"body="_s + codificar(lineas));
    }
    QString uri = u"mailto:"_s + destinos.join(u',');
    if (!consulta.isEmpty())
        uri += u'?' + consulta.join(u'&');

    // Never --subject or --body: xdg-email passes those through "echo" too.
    QStringList argumentos {u"--utf8"_s};
    if (!adjunto.isEmpty())
        argumentos << u"--attach"_s << adjunto;
    argumentos << uri;

    int codigo = -1;
    const QString programa = QStandardPaths::findExecutable(u"xdg-email"_s);
    if (!programa.isEmpty()) {
        // Not owned by anything while it runs: should the mail program keep xdg-email waiting
        // past the limit, the object stays alive until it ends, so that no destructor kills it.
        auto *proceso = new QProcess;
        proceso->setProcessChannelMode(QProcess::ForwardedChannels);
        proceso->setStandardInputFile(QProcess::nullDevice());
        bool termino = false;
        bool noArranco = false;
        QEventLoop bucle;
        QObject::connect(proceso, &QProcess::finished, &bucle, [&] {
            termino = true;
            bucle.quit();
        });
        QObject::connect(proceso, &QProcess::errorOccurred, &bucle, [&](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart) {
                noArranco = true;
                bucle.quit();
            }
        });
        proceso->start(programa, argumentos);
        constexpr int limiteMs = 10000;
        if (!QCoreApplication::instance()) {
            if (proceso->waitForStarted())
                termino = proceso->waitForFinished(limiteMs);
            else
                noArranco = true;
        } else if (!termino && !noArranco) {
            QTimer::singleShot(limiteMs, &bucle, &QEventLoop::quit);
            bucle.exec();
        }
        QObject::disconnect(proceso, nullptr, &bucle, nullptr);
        if (noArranco) {
            delete proceso;
        } else if (termino) {
            codigo = proceso->exitStatus() == QProcess::NormalExit ? proceso->exitCode()
                                                                   : 128 + proceso->exitCode();
            delete proceso;
        } else {
            // Still waiting for the mail program: the compose window was asked for.
            codigo = 0;
            QObject::connect(proceso, &QProcess::finished, proceso, &QObject::deleteLater);
        }
    }
    if (codigo != 0) {
        QString texto = u"Error al enviar email ("_s + QString::number(codigo) + u")."_s;
        if (codigo == -1)
            texto += u"\n\nNo se ha encontrado el programa xdg-email (paquete xdg-utils)."_s;
        else if (codigo == 3)
            texto += u"\n\nNo hay ningún programa de correo configurado en el escritorio."_s;
        mensajes().error(texto);
    }
    return codigo;
}

/*
 * Sends pending invoicing records to the Agencia Tributaria's SOAP service over HTTPS with a
 * PKCS#12 client certificate through libcurl, and stores each record's answer and the agency's
 * wait time in the database. enviarRegistrosPendientes takes a named database lock so that one
 * workstation sends at a time. It then sends one issuer's records per request, up to 1000, through
 * enviarLote, which builds the envelope, posts it with publicarEnServicio and reads the reply with
 * leerRespuestaAgencia. EnviadorRegistros runs that work on a thread of its own with its own
 * connection and reports through terminado(). solicitar() queues requests, a one-minute timer
 * repeats them while sending is automatic, avisarRegistroHecho() prompts the automatic sender, and
 * detener() cancels the transfer and waits for the thread.
 */
#include "EnvioRegistros.h"

#include "Conexion.h"
#include "Configuracion.h"
#include "IniciarCurl.h"
#include "RegistroFacturacion.h"
#include "TablaResultado.h"
#include "TransaccionBD.h"
#include "UnidadModuloDatos.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr auto espacioSoap = u"http://schemas.xmlsoap.org/soap/envelope/";

// Every request of the program, whichever issuer: one workstation sends at a time.
constexpr auto nombreBloqueo = u"quenvalia_envio_registros";

// Joins series-number and issue date as "numserie|yyyy-MM-dd", the key that matches stored records
// to answer lines; an invalid date leaves the date part empty.
QString claveFactura(const QString &numSerie, QDate fecha)
{
    return numSerie + u'|' + fecha.toString(u"yyyy-MM-dd");
}

// The issuer's name as its first record states it.
QString nombreEmisorDe(const QString &xmlRegistro)
{
    // readNextStartElement() also stops at end elements and then returns false; the loop steps
    // past them with readNext(), so a NombreRazonEmisor at any depth is found. Malformed XML ends
    // the loop and gives an empty name.
    QXmlStreamReader r(xmlRegistro);
    while (r.readNextStartElement() || !r.atEnd()) {
        if (r.isStartElement() && r.name() == u"NombreRazonEmisor")
            return r.readElementText();
        if (!r.isStartElement())
            r.readNext();
    }
    return {};
}

size_t acumular(char *datos, size_t tamano, size_t cuantos, void *destino)
{
    // libcurl write callback: appends each chunk of tamano × cuantos bytes to the QByteArray and
    // returns that count, since any other count makes libcurl abort the transfer.
    static_cast<QByteArray *>(destino)->append(datos, static_cast<qsizetype>(tamano * cuantos));
    return tamano * cuantos;
}

// Nonzero abandons the transfer.
int seguir(void *cancelar, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // libcurl polls this during the transfer, so setting the flag from another thread ends
    // curl_easy_perform with CURLE_ABORTED_BY_CALLBACK.
    return static_cast<const std::atomic<bool> *>(cancelar)->load() ? 1 : 0;
}

QString explicarCurl(CURLcode codigo, const char *detalle)
{
    // libcurl's error-buffer detail, when present, is added in parentheses; codes without their
    // own text fall back to curl_easy_strerror.
    const QString mas = QString::fromLocal8Bit(detalle).trimmed();
    const QString tras = mas.isEmpty() ? QString() : u" ("_s + mas + u')';
    switch (codigo) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return u"No se puede conectar con el servicio de la Agencia Tributaria"_s + tras + u'.';
    case CURLE_ABORTED_BY_CALLBACK:
        return u"Envío interrumpido al cerrar el programa."_s;
    case CURLE_OPERATION_TIMEDOUT:
        return u"El servicio de la Agencia Tributaria no ha respondido a tiempo."_s;
    case CURLE_SSL_CERTPROBLEM:
        return u"El certificado no se puede usar (¿es correcta su contraseña?)"_s + tras + u'.';
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return u"No se puede comprobar la identidad del servidor de la Agencia Tributaria"_s + tras
                + u'.';
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return u"El servidor de la Agencia Tributaria ha cortado la conexión (¿no admite el "
               "certificado?)"_s
                + tras + u'.';
    default:
        break;
    }
    return u"No se ha podido enviar a la Agencia Tributaria: "_s
            + QString::fromUtf8(curl_easy_strerror(codigo)) + tras + u'.';
}

} // namespace

// Wraps the request in a SOAP 1.1 Envelope with an empty Header; the request's elements are copied
// into Body.
QByteArray sobreSoap(const QByteArray &peticion)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument();
    w.writeNamespace(QString::fromUtf16(espacioSoap), u"soapenv"_s);
    w.writeStartElement(QString::fromUtf16(espacioSoap), u"Envelope"_s);
    w.writeEmptyElement(QString::fromUtf16(espacioSoap), u"Header"_s);
    w.writeStartElement(QString::fromUtf16(espacioSoap), u"Body"_s);
    copiarElementosXml(w, peticion);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

RespuestaAgencia leerRespuestaAgencia(const QByteArray &xml)
{
    // A single pass over local element names, namespaces ignored. Per-record fields are read only
    // while a RespuestaLinea is open (linea set), and CSV, EstadoEnvio and TiempoEsperaEnvio only
    // outside one.
    RespuestaAgencia a;
    QXmlStreamReader r(xml);
    bool respuesta = false;
    bool enFallo = false;
    RespuestaRegistro *linea = nullptr;
    while (!r.atEnd()) {
        r.readNext();
        // This check must come before the start-element filter, or elements after a finished line
        // would still be stored in it.
        if (r.isEndElement() && r.name() == u"RespuestaLinea") {
            linea = nullptr;
            continue;
        }
        if (!r.isStartElement())
            continue;
        const QStringView n = r.name();
        if (n == u"RespuestaRegFactuSistemaFacturacion") {
            respuesta = true;
        } else if (n == u"Fault") {
            enFallo = true;
        } else if (enFallo && n == u"faultstring") {
            a.fallo = r.readElementText().trimmed();
        } else if (n == u"RespuestaLinea") {
            a.registros.emplace_back();
            // linea is repointed right after each emplace_back, so a reallocation of the vector
            // never leaves it dangling.
            linea = &a.registros.back();
        } else if (linea) {
            if (n == u"IDEmisorFactura" || n == u"IDEmisorFacturaAnulada")
                linea->nifEmisor = r.readElementText().trimmed();
            else if (n == u"NumSerieFactura" || n == u"NumSerieFacturaAnulada")
                linea->numSerie = r.readElementText().trimmed();
            else if (n == u"FechaExpedicionFactura" || n == u"FechaExpedicionFacturaAnulada")
                linea->fechaExpedicion
                        = QDate::fromString(r.readElementText().trimmed(), u"dd-MM-yyyy");
            else if (n == u"TipoOperacion")
                linea->anulacion = r.readElementText().trimmed() == u"Anulacion";
            else if (n == u"EstadoRegistro")
                linea->estado = r.readElementText().trimmed();
            else if (n == u"CodigoErrorRegistro")
                linea->codigoError = r.readElementText().trimmed();
            else if (n == u"DescripcionErrorRegistro")
                linea->descripcionError = r.readElementText().trimmed();
            else if (n == u"EstadoRegistroDuplicado")
                linea->estadoDuplicado = r.readElementText().trimmed();
        } else if (n == u"CSV") {
            a.csv = r.readElementText().trimmed();
        } else if (n == u"EstadoEnvio") {
            a.estadoEnvio = r.readElementText().trimmed();
        } else if (n == u"TiempoEsperaEnvio") {
            bool ok = false;
            const int s = r.readElementText().trimmed().toInt(&ok);
            // A negative or non-numeric wait leaves RespuestaAgencia's default.
            if (ok && s >= 0)
                a.segundosEspera = s;
        }
    }
    // An XML error counts only when no answer element and no faultstring were seen. A Fault
    // without faultstring gets a general text, and a reply with neither answer nor Fault is
    // refused as foreign. An answer that breaks off later keeps what was read.
    if (r.hasError() && !respuesta && a.fallo.isEmpty())
        a.fallo = u"La respuesta de la Agencia Tributaria no se puede leer: "_s + r.errorString();
    else if (enFallo && a.fallo.isEmpty())
        a.fallo = u"La Agencia Tributaria ha rechazado el envío."_s;
    else if (!respuesta && !enFallo)
        a.fallo = u"La respuesta del servicio no es de la Agencia Tributaria."_s;
    return a;
}

// This sending's own state comes first. A duplicate's earlier state is checked next, so a line
// marked Incorrecto whose duplicate was Correcta counts as accepted. Anything else stays pending.
QString estadoSegunRespuesta(const RespuestaRegistro &respuesta)
{
    if (respuesta.estado == u"Correcto")
        return QString::fromUtf16(estadoAceptado);
    if (respuesta.estado == u"AceptadoConErrores")
        return QString::fromUtf16(estadoAceptadoConErrores);
    // Sent before, its answer lost on the way: the agency keeps the state it gave then.
    if (respuesta.estadoDuplicado == u"Correcta")
        return QString::fromUtf16(estadoAceptado);
    if (respuesta.estadoDuplicado == u"AceptadaConErrores")
        return QString::fromUtf16(estadoAceptadoConErrores);
    if (respuesta.estado == u"Incorrecto")
        return QString::fromUtf16(estadoRechazado);
    return QString::fromUtf16(estadoPendiente);
}

RespuestaHttp publicarEnServicio(const ConfiguracionVerifactu &configuracion,
                                 const QByteArray &cuerpo, int segundosLimite,
                                 const std::atomic<bool> *cancelar)
{
    iniciarCurl();

    RespuestaHttp h;
    // Checked before libcurl is touched, so the user is told exactly which setting is wrong.
    if (configuracion.certificado.trimmed().isEmpty()) {
        h.error = u"Falta el certificado con que se envían los registros: indíquelo en la "
                  "configuración de VERI*FACTU."_s;
        return h;
    }
    if (!QFileInfo(configuracion.certificado).isReadable()) {
        h.error = u"No se encuentra el certificado: "_s + configuracion.certificado;
        return h;
    }
    CURL *curl = curl_easy_init();
    if (!curl) {
        h.error = u"No se ha podido preparar la conexión con la Agencia Tributaria."_s;
        return h;
    }
    const QByteArray url = configuracion.direccionServicio.trimmed().toUtf8();
    const QByteArray certificado = configuracion.certificado.toLocal8Bit();
    const QByteArray contrasena = configuracion.contrasenaCertificado.toUtf8();
    const QByteArray confianza = configuracion.certificadosConfianza.trimmed().toLocal8Bit();
    // Zeroed, so it stays an empty detail when libcurl writes nothing into it.
    char detalle[CURL_ERROR_SIZE] = {};
    curl_slist *cabeceras = nullptr;
    cabeceras = curl_slist_append(cabeceras, "Content-Type: text/xml; charset=utf-8");
    cabeceras = curl_slist_append(cabeceras, "SOAPAction: \"\"");
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Required when running on worker threads: without it libcurl may use signals for its
    // timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl does not copy POSTFIELDS: cuerpo must outlive curl_easy_perform, which it does as
    // the caller's argument. The explicit size means no terminating zero is relied on.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, cuerpo.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(cuerpo.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cabeceras);
    curl_easy_setopt(curl, CURLOPT_SSLCERTTYPE, "P12");
    curl_easy_setopt(curl, CURLOPT_SSLCERT, certificado.constData());
    curl_easy_setopt(curl, CURLOPT_KEYPASSWD, contrasena.constData());
    // An empty trust setting leaves libcurl's default certificate authorities.
    if (!confianza.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, confianza.constData());
    // Connecting may take up to 15 s, and the whole exchange up to segundosLimite (60 from
    // enviarLote).
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(segundosLimite));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detalle);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, acumular);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &h.cuerpo);
    if (cancelar) {
        // The progress callback is only called with NOPROGRESS off, so cancellation is wired only
        // when a flag is given.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, cancelar);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, seguir);
    }
    const CURLcode codigo = curl_easy_perform(curl);
    // Without FAILONERROR an HTTP 500 carrying a SOAP Fault still ends in CURLE_OK, so its body
    // reaches leerRespuestaAgencia; the status is read only then.
    if (codigo == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &h.estado);
    else
        h.error = explicarCurl(codigo, detalle);
    curl_slist_free_all(cabeceras);
    curl_easy_cleanup(curl);
    return h;
}

namespace {

// A pending record: its row code, the invoice key parts used to match the answer, and the XML sent
// for it.
struct Pendiente
{
    qint64 codigo = 0;
    QString numSerie;
    QDate fecha;
    QString xml;
};

// Sends one request of the issuer `nif` with the records `lote` and stores the answer.
ErrorBD enviarLote(Conexion &conexion, const ConfiguracionVerifactu &configuracion,
                   const QString &nif, const std::vector<Pendiente> &lote, ResumenEnvio &resumen,
                   const std::atomic<bool> *cancelar)
{
    std::vector<QString> registros;
    registros.reserve(lote.size());
    for (const Pendiente &p : lote)
        registros.push_back(p.xml);
    // The configured name serves only the configured issuer. Other issuers, or an empty configured
    // name, take the name from the first record's XML, so lote must not be empty.
    QString nombre = nif == configuracion.nif ? configuracion.nombre : QString();
    if (nombre.isEmpty())
        nombre = nombreEmisorDe(lote.front().xml);
    const RespuestaHttp http = publicarEnServicio(
            configuracion, sobreSoap(xmlPeticion(nombre, nif, registros)), 60, cancelar);
    // A transport or service failure goes into resumen.fallo with no database error. The caller's
    // next round then skips every issuer and ends.
    if (!http.error.isEmpty()) {
        resumen.fallo = http.error;
        return {};
    }
    const RespuestaAgencia respuesta = leerRespuestaAgencia(http.cuerpo);
    if (!respuesta.fallo.isEmpty()) {
        resumen.fallo = respuesta.fallo;
        // 200 and 500 are how answers and SOAP faults arrive; any other status is shown.
        if (http.estado != 200 && http.estado != 500)
            resumen.fallo += u" (HTTP "_s + QString::number(http.estado) + u')';
        return {};
    }

    // Pointers into respuesta.registros, which does not change afterwards; two lines with one key
    // keep the last.
    QHash<QString, const RespuestaRegistro *> porFactura;
    for (const RespuestaRegistro &r : respuesta.registros)
        porFactura.insert(claveFactura(r.numSerie, r.fechaExpedicion), &r);

    TransaccionBD transaccion(conexion);
    if (!transaccion.abierta())
        return transaccion.error();
    for (const Pendiente &p : lote) {
        const RespuestaRegistro *r = porFactura.value(claveFactura(p.numSerie, p.fecha));
        // Every record of the request counts as sent. One with no matching line is not updated and
        // keeps its stored state.
        ++resumen.enviados;
        const QString estado = r ? estadoSegunRespuesta(*r) : QString::fromUtf16(estadoPendiente);
        if (estado == estadoAceptado)
            ++resumen.aceptados;
        else if (estado == estadoAceptadoConErrores)
            ++resumen.conErrores;
        else if (estado == estadoRechazado)
            ++resumen.rechazados;
        if (!r)
            continue;
        // The error code and CSV are cut to 10 and 64 characters; the CSV is the request's and
        // goes on every matched record.
        if (!conexion.ejecutar(u"UPDATE registrofacturacion SET estado = :pEstado, "
                               "codigorespuesta = :pCodigo, descripcionrespuesta = :pTexto, "
                               "csv = :pCsv, fechaenvio = NOW() WHERE codigo = :pRegistro"_s,
                               {{u"pEstado"_s, estado},
                                {u"pCodigo"_s, r->codigoError.left(10)},
                                {u"pTexto"_s, r->descripcionError},
                                {u"pCsv"_s, respuesta.csv.left(64)},
                                {u"pRegistro"_s, p.codigo}}))
            return conexion.ultimoError();
    }
    // The agency's wait sets when this issuer may send again; enviarRegistrosPendientes reads it
    // back as the espera column.
    if (!conexion.ejecutar(u"UPDATE cadenafacturacion SET proximoenvio = NOW() + INTERVAL "
                           ":pEspera SECOND WHERE nifemisor = :pNif"_s,
                           {{u"pEspera"_s, respuesta.segundosEspera}, {u"pNif"_s, nif}}))
        return conexion.ultimoError();
    if (!transaccion.confirmar())
        return transaccion.error();
    return {};
}

} // namespace

ResultadoBD<ResumenEnvio> enviarRegistrosPendientes(Conexion &conexion,
                                                    const ConfiguracionVerifactu &configuracion,
                                                    const std::atomic<bool> *cancelar)
{
    ResultadoBD<ResumenEnvio> r;
    // Outside the VERI*FACTU modality the summary stays empty and nothing is sent.
    if (!configuracion.activo || !configuracion.modalidadVerifactu)
        return r;
    const Parametros bloqueo {{u"pNombre"_s, QString::fromUtf16(nombreBloqueo)}};
    TablaResultado t;
    // GET_LOCK with timeout 0 answers at once: 1 taken, 0 held by another session, NULL on error
    // (read as 0). Anything but 1 reports ocupado.
    if (!conexion.consultar(u"SELECT GET_LOCK(:pNombre, 0) AS tomado"_s, bloqueo, t)) {
        r.error = conexion.ultimoError();
        return r;
    }
    if (t.filas() == 0 || t.valor(0, u"tomado").toInt() != 1) {
        r.valor.ocupado = true;
        return r;
    }
    // Releases the lock on every return after it was taken. It uses the same connection because a
    // named lock belongs to its session, and its failure is ignored.
    struct Soltar
    {
        Conexion &c;
        const Parametros &p;
        ~Soltar() { (void)c.ejecutar(u"DO RELEASE_LOCK(:pNombre)"_s, p); }
    } soltar {conexion, bloqueo};

    ResumenEnvio &resumen = r.valor;
    // Codes sent during this call, to stop resending records whose answer had no usable line.
    QSet<qint64> enviados;
    for (;;) {
        TablaResultado emisores;
        // Per issuer with pending records: how many, and seconds until MAX(proximoenvio). No chain
        // row or a past time gives 0 or less, that is, no wait.
        if (!conexion.consultar(
                    u"SELECT r.nifemisor, COUNT(*) AS cuantos, TIMESTAMPDIFF(SECOND, NOW(), "
                    "MAX(c.proximoenvio)) AS espera FROM registrofacturacion r LEFT JOIN "
                    "cadenafacturacion c ON c.nifemisor = r.nifemisor WHERE r.estado = "
                    "'pendiente' GROUP BY r.nifemisor ORDER BY r.nifemisor"_s,
                    {}, emisores)) {
            r.error = conexion.ultimoError();
            return r;
        }
        // Recounted each round, so the summary ends with what was still pending after the last
        // send.
        resumen.pendientes = 0;
        QString nif;
        for (qsizetype i = 0; i < emisores.filas(); ++i) {
            const int cuantos = emisores.valor(i, u"cuantos").toInt();
            const int espera = emisores.valor(i, u"espera").toInt();
            resumen.pendientes += cuantos;
            if (!resumen.fallo.isEmpty())
                continue; // the service failed: nothing more this time
            // An issuer within its wait is skipped unless a full request is waiting: espera 30
            // with 12 pending is skipped and segundosEspera becomes at least 30, while 1000
            // pending are sent anyway.
            if (espera > 0 && cuantos < 1000) {
                resumen.segundosEspera = std::max(resumen.segundosEspera, espera);
                continue;
            }
            // Only the first eligible issuer in NIF order is sent this round; the others are
            // counted and taken in later rounds.
            if (nif.isEmpty())
                nif = emisores.valor(i, u"nifemisor").toString();
        }
        if (nif.isEmpty())
            return r;

        TablaResultado filas;
        // The oldest 1000 pending records of this issuer, by codigo.
        if (!conexion.consultar(u"SELECT codigo, numserie, fechaexpedicion, xml FROM "
                                "registrofacturacion WHERE nifemisor = :pNif AND estado = "
                                "'pendiente' ORDER BY codigo LIMIT 1000"_s,
                                {{u"pNif"_s, nif}}, filas)) {
            r.error = conexion.ultimoError();
            return r;
        }
        // In the order they were made; a second record of one invoice waits for the next
        // request, and so does everything after it.
        std::vector<Pendiente> lote;
        QSet<QString> facturas;
        for (qsizetype i = 0; i < filas.filas(); ++i) {
            Pendiente p;
            p.codigo = filas.valor(i, u"codigo").toLongLong();
            p.numSerie = filas.valor(i, u"numserie").toString();
            p.fecha = filas.valor(i, u"fechaexpedicion").toDate();
            p.xml = filas.valor(i, u"xml").toString();
            const QString clave = claveFactura(p.numSerie, p.fecha);
            // Codes 5, 6 and 7, with 7 repeating 5's invoice, give a request of 5 and 6.
            if (facturas.contains(clave))
                break;
            facturas.insert(clave);
            lote.push_back(std::move(p));
        }
        // A record sent once in this call and still pending had no usable answer: it waits for
        // the next sending instead of going round again.
        if (lote.empty() || std::all_of(lote.cbegin(), lote.cend(), [&](const Pendiente &p) {
                return enviados.contains(p.codigo);
            }))
            return r;
        for (const Pendiente &p : lote)
            enviados.insert(p.codigo);
        // A database error ends the call at once. A service failure returns no error and ends it
        // in the next round.
        if (const ErrorBD e = enviarLote(conexion, configuracion, nif, lote, resumen, cancelar);
            e.hay()) {
            r.error = e;
            return r;
        }
    }
}

QString textoResumenEnvio(const ResumenEnvio &s)
{
    // Precedence: another workstation, then failure, then nothing to do, then waiting only, then
    // the counts; quedan adds " Queda 1 pendiente." or " Quedan N pendientes.".
    if (s.ocupado)
        return u"Otro puesto está enviando los registros de facturación; se enviarán cuando "
               "termine."_s;
    const QString quedan = s.pendientes == 1 ? u" Queda 1 pendiente."_s
            : s.pendientes > 1 ? u" Quedan "_s + QString::number(s.pendientes) + u" pendientes."_s
                               : QString();
    if (!s.fallo.isEmpty())
        return u"No se han podido enviar los registros de facturación: "_s + s.fallo + quedan
                + (s.pendientes > 0 ? u" Se enviarán más tarde."_s : QString());
    if (s.enviados == 0 && s.pendientes == 0)
        return u"No hay registros de facturación pendientes de enviar."_s;
    // With no failure and nothing sent, every issuer was within its wait; segundosEspera is the
    // longest of those waits.
    if (s.enviados == 0)
        return u"La Agencia Tributaria pide esperar entre envíos: "_s
                + (s.pendientes == 1 ? u"el registro pendiente se enviará"_s
                                     : u"los "_s + QString::number(s.pendientes)
                                   + u" registros pendientes se enviarán"_s)
                + u" dentro de "_s + QString::number(s.segundosEspera) + u" segundos."_s;
    return u"Registros de facturación enviados: "_s + QString::number(s.enviados)
            + u" (aceptados: "_s + QString::number(s.aceptados) + u", con errores: "_s
            + QString::number(s.conErrores) + u", rechazados: "_s + QString::number(s.rechazados)
            + u")."_s + quedan;
}

QString textoBreveEnvio(const ResumenEnvio &s)
{
    // Same precedence as the full text, except that rejections outrank the pending count.
    if (s.ocupado)
        return u"enviando desde otro puesto"_s;
    const QString pendientes = QString::number(s.pendientes)
            + (s.pendientes == 1 ? u" pendiente"_s : u" pendientes"_s);
    if (!s.fallo.isEmpty())
        return u"envío fallido, "_s + pendientes;
    if (s.rechazados > 0)
        return QString::number(s.rechazados)
                + (s.rechazados == 1 ? u" rechazado"_s : u" rechazados"_s);
    return s.pendientes > 0 ? pendientes : u"al día"_s;
}

namespace {
// The sender told of each new record while it sends automatically.
std::atomic<EnviadorRegistros *> enviadorAutomatico {nullptr};
} // namespace

void EnviadorRegistros::activarAutomatico(bool activo)
{
    // After detener() sending cannot be made automatic again.
    automatico_ = activo && !detenido_;
    enviadorAutomatico.store(automatico_ ? this : nullptr);
    // The timer is made once, owned by this object, and asks for a quiet send every minute while
    // automatic.
    if (!reloj_) {
        reloj_ = new QTimer(this);
        reloj_->setInterval(60 * 1000);
        connect(reloj_, &QTimer::timeout, this, [this] { solicitar(); });
    }
    if (automatico_)
        reloj_->start();
    else
        reloj_->stop();
}

void EnviadorRegistros::solicitar(bool informar)
{
    // Calls from other threads are posted to the object's thread, so its state is only touched
    // there.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
                this, [this, informar] { solicitar(informar); }, Qt::QueuedConnection);
        return;
    }
    // A quiet request counts only while automatic; one that informs counts always until stopped.
    if (detenido_ || (!automatico_ && !informar))
        return;
    // An informing request stays owed until a run reports it, even across runs.
    informarSiguiente_ = informarSiguiente_ || informar;
    if (hilo_) {
        // A run is in progress: it runs again when it finishes.
        otraVez_ = true;
        return;
    }
    // After what the caller is doing now (the transaction that made the record) is over.
    QTimer::singleShot(0, this, [this] {
        // Checked again because several deferred calls may queue before the first of them
        // launches.
        if (!hilo_ && !detenido_)
            lanzar();
    });
}

void EnviadorRegistros::lanzar()
{
    // This run answers every request made so far, so both flags are cleared.
    const bool informar = std::exchange(informarSiguiente_, false);
    otraVez_ = false;
    // Settings are read here on the object's thread and copied into the thread's lambda.
    const ConfiguracionVerifactu configuracion = datosConfiguracion().verifactu;
    if (!configuracion.activo || !configuracion.modalidadVerifactu) {
        if (informar)
            Q_EMIT terminado(u"Los registros de facturación se envían solo con VERI*FACTU activo "
                             "y en la modalidad «VERI*FACTU»."_s,
                             true, true, u"no se envían"_s);
        return;
    }
    // The thread opens its own connection from these parameters, and the send lock belongs to that
    // session.
    const ParametrosConexion parametros = md().bd.parametros();
    cancelar_ = std::make_shared<std::atomic<bool>>(false);
    struct Salida
    {
        QString texto;
        bool problema = true;
        // Defaults stand for a run that failed before filling them. The shared pointer lets the
        // thread write them and the finished handler read them.
        QString breve = u"envío fallido"_s;
    };
    auto salida = std::make_shared<Salida>();
    hilo_ = QThread::create([parametros, configuracion, salida, cancelar = cancelar_] {
        Conexion conexion;
        if (!conexion.conectar(parametros)) {
            salida->texto = u"No se han podido enviar los registros de facturación: "_s
                    + conexion.ultimoError().texto;
            return;
        }
        const ResultadoBD<ResumenEnvio> r
                = enviarRegistrosPendientes(conexion, configuracion, cancelar.get());
        if (!r) {
            salida->texto
                    = u"No se han podido enviar los registros de facturación: "_s + r.error.texto;
        } else {
            salida->texto = textoResumenEnvio(r.valor);
            salida->problema = !r.valor.fallo.isEmpty() || r.valor.rechazados > 0;
            salida->breve = textoBreveEnvio(r.valor);
        }
        conexion.desconectar();
    });
    QThread *hilo = hilo_;
    // Runs on the object's thread. hilo identifies this run, so that a thread abandoned by
    // detener() is only deleted.
    connect(hilo_, &QThread::finished, this, [this, hilo, salida, informar] {
        hilo->deleteLater();
        if (hilo_ != hilo)
            return; // abandoned by detener()
        hilo_ = nullptr;
        if (!detenido_)
            Q_EMIT terminado(salida->texto, salida->problema, informar, salida->breve);
        // Requests made during the run start another, passing on any owed informing flag.
        if (otraVez_ && !detenido_)
            solicitar(std::exchange(informarSiguiente_, false));
    });
    hilo_->start();
}

void EnviadorRegistros::detener()
{
    detenido_ = true;
    automatico_ = false;
    enviadorAutomatico.store(nullptr);
    if (reloj_)
        reloj_->stop();
    if (!hilo_)
        return;
    // The flag reaches only the HTTP transfer, so wait() also lasts until the current database
    // work ends.
    cancelar_->store(true);
    hilo_->wait();
    hilo_ = nullptr;
}

void avisarRegistroHecho()
{
    // Called from any thread after a record is made; nothing happens unless sending is automatic.
    if (EnviadorRegistros *e = enviadorAutomatico.load())
        e->solicitar();
}

EnviadorRegistros &enviadorRegistros()
{
    // Created on first call and never deleted, so it lives in the thread of that first call and is
    // not destroyed at exit.
    static auto *enviador = new EnviadorRegistros;
    return *enviador;
}

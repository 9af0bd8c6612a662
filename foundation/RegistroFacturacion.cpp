/*
 * Builds, chains and checks invoice records and events, one chain per issuer NIF. registrarFactura
 * reads the invoice, or for a cancellation its current registration, and locks the issuer's chain
 * head row. It hashes a fixed key=value string with SHA-256; that string includes the previous
 * fingerprint and a generation moment. It then stores the record with its XML as pending and
 * advances the head, all in one transaction, which is retried on deadlock when this code owns it.
 * Events form a second chain on the same head row. comprobarCadena and comprobarEventos recompute
 * every fingerprint in code order and report the first broken link.
 */
#include "RegistroFacturacion.h"

#include "Conexion.h"
#include "Configuracion.h"
#include "DatosSesion.h"
#include "EnvioRegistros.h"
#include "TablaResultado.h"
#include "TransaccionBD.h"

#include <QCryptographicHash>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// These are the two namespaces every element is written in: sf for record elements and sfLR for
// the request wrapper.
const QString espacioSf = QString::fromLatin1(espacioSuministroInformacion);
const QString espacioLR = QString::fromLatin1(espacioSuministroLR);

// Errors found by this code rather than by the server carry only a text.
ErrorBD errorTexto(const QString &texto)
{
    ErrorBD e;
    e.texto = texto;
    return e;
}

// This is the stored form of the tipo column. desdeFila reads "alta" back and takes anything else
// as a cancellation.
QString textoTipo(TipoRegistroFacturacion tipo)
{
    return tipo == TipoRegistroFacturacion::Alta ? u"alta"_s : u"anulacion"_s;
}

// A rate as the schema's Tipo2.2 wants it: up to three digits, a point and two decimals.
QString tipoRegistro(double tipo)
{
    // Drops the sign and rounds to cents, so 21 gives "21.00", -21 gives "21.00" and 4.333 gives
    // "4.33".
    return QString::number(std::round(std::abs(tipo) * 100) / 100, 'f', 2);
}

void elemento(QXmlStreamWriter &w, const QString &nombre, const QString &valor)
{
    // Every record field is written as a text element in the sf namespace.
    w.writeTextElement(espacioSf, nombre, valor);
}

void escribirSistema(QXmlStreamWriter &w, const SistemaInformatico &s)
{
    // Text fields are cut with left() to 120, 30, 2, 50 and 100 characters; the NIF is written as
    // given. The three usage flags are constant.
    w.writeStartElement(espacioSf, u"SistemaInformatico"_s);
    elemento(w, u"NombreRazon"_s, s.nombreRazon.left(120));
    elemento(w, u"NIF"_s, s.nif);
    elemento(w, u"NombreSistemaInformatico"_s, s.nombreSistema.left(30));
    elemento(w, u"IdSistemaInformatico"_s, s.idSistema.left(2));
    elemento(w, u"Version"_s, s.version.left(50));
    elemento(w, u"NumeroInstalacion"_s, s.numeroInstalacion.left(100));
    elemento(w, u"TipoUsoPosibleSoloVerifactu"_s, u"N"_s);
    elemento(w, u"TipoUsoPosibleMultiOT"_s, u"S"_s);
    elemento(w, u"IndicadorMultiplesOT"_s, u"N"_s);
    w.writeEndElement();
}

void escribirEncadenamiento(QXmlStreamWriter &w, const RegistroFacturacion &r)
{
    w.writeStartElement(espacioSf, u"Encadenamiento"_s);
    // An empty previous fingerprint marks the issuer's first record. Otherwise the previous record
    // is named by issuer, series number, date and fingerprint, all taken from the chain head when
    // this record was made.
    if (r.huella.huellaAnterior.isEmpty()) {
        elemento(w, u"PrimerRegistro"_s, u"S"_s);
    } else {
        w.writeStartElement(espacioSf, u"RegistroAnterior"_s);
        elemento(w, u"IDEmisorFactura"_s, r.huella.nifEmisor);
        elemento(w, u"NumSerieFactura"_s, r.numSerieAnterior);
        elemento(w, u"FechaExpedicionFactura"_s, fechaRegistro(r.fechaAnterior));
        elemento(w, u"Huella"_s, r.huella.huellaAnterior);
        w.writeEndElement();
    }
    w.writeEndElement();
}

void escribirRegistro(QXmlStreamWriter &w, const RegistroFacturacion &r)
{
    const DatosHuella &h = r.huella;
    // A cancellation carries only the identity of the withdrawn invoice. A registration adds the
    // issuer name, type, description, recipient, one breakdown line and totals. Both end with
    // chain, system, moment and fingerprint.
    if (h.tipo == TipoRegistroFacturacion::Anulacion) {
        w.writeStartElement(espacioSf, u"RegistroAnulacion"_s);
        elemento(w, u"IDVersion"_s, u"1.0"_s);
        w.writeStartElement(espacioSf, u"IDFactura"_s);
        elemento(w, u"IDEmisorFacturaAnulada"_s, h.nifEmisor);
        elemento(w, u"NumSerieFacturaAnulada"_s, h.numSerie);
        elemento(w, u"FechaExpedicionFacturaAnulada"_s, fechaRegistro(h.fechaExpedicion));
        w.writeEndElement();
    } else {
        w.writeStartElement(espacioSf, u"RegistroAlta"_s);
        elemento(w, u"IDVersion"_s, u"1.0"_s);
        w.writeStartElement(espacioSf, u"IDFactura"_s);
        elemento(w, u"IDEmisorFactura"_s, h.nifEmisor);
        elemento(w, u"NumSerieFactura"_s, h.numSerie);
        elemento(w, u"FechaExpedicionFactura"_s, fechaRegistro(h.fechaExpedicion));
        w.writeEndElement();
        elemento(w, u"NombreRazonEmisor"_s, r.nombreEmisor.left(120));
        if (r.subsanacion)
            elemento(w, u"Subsanacion"_s, u"S"_s);
        elemento(w, u"TipoFactura"_s, h.tipoFactura);
        elemento(w, u"DescripcionOperacion"_s, r.descripcion.left(500));
        // The recipient block is written only for F1, which registrarEnTransaccion chooses when
        // the customer's cif passes nifValido.
        if (h.tipoFactura == u"F1"_s) {
            w.writeStartElement(espacioSf, u"Destinatarios"_s);
            w.writeStartElement(espacioSf, u"IDDestinatario"_s);
            elemento(w, u"NombreRazon"_s, r.nombreDestinatario.left(120));
            elemento(w, u"NIF"_s, r.nifDestinatario);
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeStartElement(espacioSf, u"Desglose"_s);
        w.writeStartElement(espacioSf, u"DetalleDesglose"_s);
        elemento(w, u"Impuesto"_s, u"01"_s);
        elemento(w, u"ClaveRegimen"_s, u"01"_s);
        elemento(w, u"CalificacionOperacion"_s, u"S1"_s);
        elemento(w, u"TipoImpositivo"_s, tipoRegistro(r.tipoImpositivo));
        elemento(w, u"BaseImponibleOimporteNoSujeto"_s, importeRegistro(r.baseImponible));
        elemento(w, u"CuotaRepercutida"_s, importeRegistro(r.cuotaRepercutida));
        w.writeEndElement();
        w.writeEndElement();
        // Uses the same importeRegistro text as cadenaHuella, so the totals in the XML are exactly
        // the strings that were hashed.
        elemento(w, u"CuotaTotal"_s, importeRegistro(h.cuotaTotal));
        elemento(w, u"ImporteTotal"_s, importeRegistro(h.importeTotal));
    }
    escribirEncadenamiento(w, r);
    escribirSistema(w, r.sistema);
    elemento(w, u"FechaHoraHusoGenRegistro"_s, h.momento);
    elemento(w, u"TipoHuella"_s, u"01"_s);
    elemento(w, u"Huella"_s, r.valorHuella);
    w.writeEndElement();
}

std::optional<double> real(const TablaResultado &t, QStringView columna)
{
    // Reads row 0 only. NULL gives nullopt, so callers choose the default with value_or.
    const QVariant v = t.valor(0, columna);
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return v.toDouble();
}

QDate fechaDe(const QVariant &v)
{
    // Accepts a date or a date-time value. Anything that does not convert through toDateTime gives
    // an invalid date.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return v.toDateTime().date();
}

// A record as stored, back into its fields.
RegistroFacturacion desdeFila(const TablaResultado &t, qsizetype fila)
{
    // Rebuilds only the fields held as columns. sistema, nombreEmisor, descripcion, the recipient,
    // and the previous record's number and date stay at their defaults. This is enough for
    // comprobarCadena, which uses only the huella fields and valorHuella.
    RegistroFacturacion r;
    const auto texto = [&](QStringView c) {
        return t.valor(fila, c).toString();
    };
    const auto numero = [&](QStringView c) {
        return t.valor(fila, c).toDouble();
    };
    r.codigo = t.valor(fila, u"codigo").toLongLong();
    r.codigoFactura = t.valor(fila, u"codigofactura").toLongLong();
    // Any tipo other than exactly "alta" reads back as a cancellation.
    r.huella.tipo = texto(u"tipo") == u"alta"_s ? TipoRegistroFacturacion::Alta
                                                : TipoRegistroFacturacion::Anulacion;
    r.huella.nifEmisor = texto(u"nifemisor");
    r.huella.numSerie = texto(u"numserie");
    r.huella.fechaExpedicion = fechaDe(t.valor(fila, u"fechaexpedicion"));
    r.huella.tipoFactura = texto(u"tipofactura");
    r.huella.cuotaTotal = numero(u"cuotatotal");
    r.huella.importeTotal = numero(u"importetotal");
    r.huella.huellaAnterior = texto(u"huellaanterior");
    r.huella.momento = texto(u"momento");
    r.subsanacion = texto(u"subsanacion") == u"S"_s;
    r.tipoImpositivo = numero(u"tipoimpositivo");
    r.baseImponible = numero(u"baseimponible");
    r.cuotaRepercutida = numero(u"cuotarepercutida");
    r.valorHuella = texto(u"huella");
    return r;
}

} // namespace

QString importeRegistro(double valor)
{
    // std::round rounds halves away from zero at the cent. For example, 10.006 becomes 1000.6,
    // then 1001, then "10.01", and -0.004 becomes -0.4, then -0, which the test turns into "0.00".
    const double redondeado = std::round(valor * 100) / 100;
    // No "-0.00".
    return QString::number(redondeado == 0 ? 0.0 : redondeado, 'f', 2);
}

QString fechaRegistro(QDate fecha)
{
    // Two-digit day and month and a four-digit year, separated by dashes. An invalid date gives an
    // empty string.
    return fecha.toString(u"dd-MM-yyyy"_s);
}

QString momentoRegistro(const QDateTime &instante)
{
    // Expresses the instant in Europe/Madrid time, or in the machine's local time when that zone
    // is unavailable, and appends the offset. A 7200-second offset is 120 minutes, giving
    // "+02:00". Milliseconds are not part of the format.
    const QDateTime utc = instante.toUTC();
    const QTimeZone espana("Europe/Madrid");
    const QDateTime local = espana.isValid() ? utc.toTimeZone(espana) : utc.toLocalTime();
    const int desfase = local.offsetFromUtc();
    const int minutos = std::abs(desfase) / 60;
    return local.toString(u"yyyy-MM-ddTHH:mm:ss"_s) + (desfase < 0 ? u'-' : u'+')
            + u"%1:%2"_s.arg(minutos / 60, 2, 10, QLatin1Char('0'))
                      .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

// The hashed fields are joined in a fixed order as key=value pairs. Amounts go through
// importeRegistro and the date through fechaRegistro, so the hash covers the same text the XML
// carries. A cancellation's string has no type or amounts. Changing any key, order or format here
// changes every fingerprint, and comprobarCadena would then reject stored records.
QString cadenaHuella(const DatosHuella &d)
{
    if (d.tipo == TipoRegistroFacturacion::Anulacion)
        return u"IDEmisorFacturaAnulada="_s + d.nifEmisor + u"&NumSerieFacturaAnulada="_s
                + d.numSerie + u"&FechaExpedicionFacturaAnulada="_s
                + fechaRegistro(d.fechaExpedicion) + u"&Huella="_s + d.huellaAnterior
                + u"&FechaHoraHusoGenRegistro="_s + d.momento;
    return u"IDEmisorFactura="_s + d.nifEmisor + u"&NumSerieFactura="_s + d.numSerie
            + u"&FechaExpedicionFactura="_s + fechaRegistro(d.fechaExpedicion) + u"&TipoFactura="_s
            + d.tipoFactura + u"&CuotaTotal="_s + importeRegistro(d.cuotaTotal)
            + u"&ImporteTotal="_s + importeRegistro(d.importeTotal) + u"&Huella="_s
            + d.huellaAnterior + u"&FechaHoraHusoGenRegistro="_s + d.momento;
}

QString huellaSha256(const QString &cadena)
{
    // Hashes the UTF-8 bytes and returns 64 upper-case hex characters.
    return QString::fromLatin1(QCryptographicHash::hash(cadena.toUtf8(), QCryptographicHash::Sha256)
                                       .toHex()
                                       .toUpper());
}

QString xmlRegistro(const RegistroFacturacion &registro)
{
    QString xml;
    QXmlStreamWriter w(&xml);
    // The indented string is stored as is and later parsed again by copiarElementosXml.
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeNamespace(espacioSf, u"sf"_s);
    escribirRegistro(w, registro);
    w.writeEndDocument();
    return xml;
}

void copiarElementosXml(QXmlStreamWriter &w, const QByteArray &documento)
{
    // Skips the declaration, document end and whitespace-only text, so the record nests inside the
    // request without its own declaration or indentation. QXmlStreamReader reports atEnd on a
    // parse error too, so malformed input stops the copy without an error.
    QXmlStreamReader r(documento);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartDocument() || r.isEndDocument() || r.isWhitespace())
            continue;
        w.writeCurrentToken(r);
    }
}

QByteArray xmlPeticion(const QString &nombreEmisor, const QString &nifEmisor,
                       const std::vector<QString> &registros)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeNamespace(espacioLR, u"sfLR"_s);
    w.writeNamespace(espacioSf, u"sf"_s);
    // A header names the obligated issuer, whose name is cut to 120 characters, and then each
    // stored record goes into its own RegistroFactura element.
    w.writeStartElement(espacioLR, u"RegFactuSistemaFacturacion"_s);
    w.writeStartElement(espacioLR, u"Cabecera"_s);
    w.writeStartElement(espacioSf, u"ObligadoEmision"_s);
    elemento(w, u"NombreRazon"_s, nombreEmisor.left(120));
    elemento(w, u"NIF"_s, nifEmisor);
    w.writeEndElement();
    w.writeEndElement();
    for (const QString &registro : registros) {
        w.writeStartElement(espacioLR, u"RegistroFactura"_s);
        // The record as it was stored, token by token.
        copiarElementosXml(w, registro.toUtf8());
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

QString urlQrFactura(const QString &nif, const QString &numSerie, QDate fecha, double importeTotal)
{
    // Percent-encodes the free texts. The date and amount use the same formatters as the record,
    // so they match what was registered.
    const auto valor = [](const QString &v) {
        return QString::fromLatin1(QUrl::toPercentEncoding(v));
    };
    return u"https://www2.agenciatributaria.gob.es/wlpl/TIKE-CONT/ValidarQR?nif="_s + valor(nif)
            + u"&numserie="_s + valor(numSerie) + u"&fecha="_s + fechaRegistro(fecha)
            + u"&importe="_s + importeRegistro(importeTotal);
}

bool nifValido(const QString &nif)
{
    // Requires exactly nine characters, each an ASCII digit or upper-case letter. No check
    // character is computed. Lower case fails, which is why callers upper-case the cif first.
    return nif.size() == 9 && std::all_of(nif.begin(), nif.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
           });
}

ResultadoBD<SistemaInformatico> sistemaInformatico(Conexion &conexion,
                                                   const ConfiguracionVerifactu &configuracion)
{
    ResultadoBD<SistemaInformatico> r;
    // The producer comes from the configuration. The version comes from the session, or else from
    // the built-in constant. idSistema and nombreSistema are not set here.
    r.valor.nombreRazon = configuracion.productorNombre;
    r.valor.nif = configuracion.productorNif;
    r.valor.version = datosSesion().versionPrograma.isEmpty() ? QString::fromLatin1(versionPrograma)
                                                              : datosSesion().versionPrograma;
    // Made once per database: the first workstation to need it writes it.
    if (!conexion.ejecutar(u"INSERT IGNORE INTO parametro (nombre, valor) VALUES "
                           "('verifactu_instalacion', :pValor)"_s,
                           {{u"pValor"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)}})) {
        r.error = conexion.ultimoError();
        return r;
    }
    TablaResultado t;
    if (!conexion.consultar(u"SELECT valor FROM parametro WHERE nombre = 'verifactu_instalacion'"_s,
                            {}, t)) {
        r.error = conexion.ultimoError();
        return r;
    }
    // No parametro row gives an empty installation number rather than an error.
    r.valor.numeroInstalacion = t.filas() > 0 ? t.valor(0, u"valor").toString() : QString();
    return r;
}

ResultadoBD<RegistroFacturacion> altaVigente(Conexion &conexion, qint64 codigoFactura)
{
    // Only the newest record for the invoice counts. When that record is a cancellation, or there
    // is none, the value stays default, and callers read codigo 0 as no current registration.
    ResultadoBD<RegistroFacturacion> r;
    TablaResultado t;
    if (!conexion.consultar(u"SELECT * FROM registrofacturacion WHERE codigofactura = :pCodigo "
                            "ORDER BY codigo DESC LIMIT 1"_s,
                            {{u"pCodigo"_s, codigoFactura}}, t)) {
        r.error = conexion.ultimoError();
        return r;
    }
    if (t.filas() > 0 && t.valor(0, u"tipo").toString() == u"alta"_s)
        r.valor = desdeFila(t, 0);
    return r;
}

namespace {

// Locks the chain head of the issuer `nif` for the rest of the transaction and reads it into
// `cabeza` (one row). The issuer's first record or event makes it.
ErrorBD bloquearCabeza(Conexion &conexion, const QString &nif, TablaResultado &cabeza)
{
    // Tests for the head before inserting it, and INSERT IGNORE tolerates another connection
    // creating it in between. The FOR UPDATE read then holds the head until the transaction ends,
    // so whoever registers next for this issuer waits here.
    const Parametros p {{u"pNif"_s, nif}};
    TablaResultado existe;
    if (!conexion.consultar(u"SELECT nifemisor FROM cadenafacturacion WHERE nifemisor = :pNif"_s, p,
                            existe))
        return conexion.ultimoError();
    if (existe.filas() == 0
        && !conexion.ejecutar(u"INSERT IGNORE INTO cadenafacturacion (nifemisor) VALUES (:pNif)"_s,
                              p))
        return conexion.ultimoError();
    if (!conexion.consultar(u"SELECT * FROM cadenafacturacion WHERE nifemisor = :pNif FOR UPDATE"_s,
                            p, cabeza))
        return conexion.ultimoError();
    // Fails when the locked read still finds no row.
    if (cabeza.filas() == 0)
        return errorTexto(u"No se ha podido leer la cadena de registros del emisor."_s);
    return {};
}

// Now, as the chain writes it; never before `anterior` (the moment of what it follows),
// whatever this workstation's clock says.
QString momentoTras(const QString &anterior)
{
    // Drops milliseconds so moments compare in whole seconds. Example: the previous moment
    // "…T10:00:05+01:00" is 09:00:05 UTC. If the clock says 09:00:03 UTC, the result is 09:00:06
    // UTC, written as "…T10:00:06+01:00". An empty or unparsable previous moment leaves the
    // clock's time.
    QDateTime ahora = QDateTime::currentDateTimeUtc();
    ahora = ahora.addMSecs(-ahora.time().msec());
    const QDateTime previo = QDateTime::fromString(anterior, Qt::ISODate);
    if (previo.isValid() && ahora <= previo.toUTC())
        ahora = previo.toUTC().addSecs(1);
    return momentoRegistro(ahora);
}

// The event stored inside the transaction open on `conexion`.
ErrorBD eventoEnTransaccion(Conexion &conexion, const ConfiguracionVerifactu &configuracion,
                            const SistemaInformatico &sistema, TipoEventoFacturacion tipo,
                            const QString &descripcion)
{
    // The event chain lives in huellaevento and momentoevento on the same head row as the records,
    // so one lock serialises both chains of an issuer.
    TablaResultado cabeza;
    if (const ErrorBD e = bloquearCabeza(conexion, configuracion.nif, cabeza); e.hay())
        return e;
    EventoFacturacion ev;
    ev.nifEmisor = configuracion.nif;
    ev.tipoEvento = codigoEvento(tipo);
    // The description is cut to 255 characters; the cut text is what gets stored.
    ev.descripcion = descripcion.left(255);
    ev.sistema = sistema;
    ev.huellaAnterior = cabeza.valor(0, u"huellaevento").toString();
    ev.momento = momentoTras(cabeza.valor(0, u"momentoevento").toString());
    ev.huella = huellaSha256(cadenaHuellaEvento(ev));
    if (!conexion.ejecutar(u"INSERT INTO eventofacturacion (nifemisor, tipoevento, descripcion, "
                           "nifproductor, idsistema, version, numeroinstalacion, huellaanterior, "
                           "momento, huella, codusuario, fechaa) VALUES (:pNif, :pTipo, "
                           ":pDescripcion, :pProductor, :pSistema, :pVersion, :pInstalacion, "
                           ":pAnterior, :pMomento, :pHuella, :pUsuario, NOW())"_s,
                           {{u"pNif"_s, ev.nifEmisor},
                            {u"pTipo"_s, ev.tipoEvento},
                            {u"pDescripcion"_s, ev.descripcion},
                            {u"pProductor"_s, sistema.nif},
                            {u"pSistema"_s, sistema.idSistema},
                            {u"pVersion"_s, sistema.version},
                            {u"pInstalacion"_s, sistema.numeroInstalacion},
                            {u"pAnterior"_s, ev.huellaAnterior},
                            {u"pMomento"_s, ev.momento},
                            {u"pHuella"_s, ev.huella},
                            {u"pUsuario"_s, datosSesion().codigoUsuario}}))
        return conexion.ultimoError();
    // The head advances in the same transaction as the insert, so the event and the head's link
    // are stored together or not at all.
    if (!conexion.ejecutar(u"UPDATE cadenafacturacion SET huellaevento = :pHuella, "
                           "momentoevento = :pMomento WHERE nifemisor = :pNif"_s,
                           {{u"pHuella"_s, ev.huella},
                            {u"pMomento"_s, ev.momento},
                            {u"pNif"_s, ev.nifEmisor}}))
        return conexion.ultimoError();
    return {};
}

// The record made inside the transaction open on `conexion`.
ResultadoBD<RegistroFacturacion>
registrarEnTransaccion(Conexion &conexion, const ConfiguracionVerifactu &configuracion,
                       qint64 codigoFactura, TipoRegistroFacturacion tipo, bool subsanacion)
{
    ResultadoBD<RegistroFacturacion> resultado;
    // Clearing the value means a failed result never carries a half-built record.
    const auto fallar = [&](const ErrorBD &e) {
        resultado.error = e;
        resultado.valor = {};
        return resultado;
    };

    RegistroFacturacion &r = resultado.valor;
    r.codigoFactura = codigoFactura;
    // subsanación applies only to registrations and is dropped for cancellations.
    r.subsanacion = subsanacion && tipo == TipoRegistroFacturacion::Alta;
    r.nombreEmisor = configuracion.nombre;
    r.huella.tipo = tipo;
    r.huella.nifEmisor = configuracion.nif;
    const ResultadoBD<SistemaInformatico> sistema = sistemaInformatico(conexion, configuracion);
    if (!sistema)
        return fallar(sistema.error);
    r.sistema = sistema.valor;

    if (tipo == TipoRegistroFacturacion::Alta) {
        TablaResultado f;
        // Locks the invoice row as well, so its figures cannot change between this read and the
        // stored record.
        if (!conexion.consultar(u"SELECT f.numero, f.fecha, f.porcentajeiva, f.baseimponible, "
                                "f.importedescuento, f.importeiva, f.importetotal, f.observacion, "
                                "c.nombre, c.cif FROM factura f LEFT JOIN tercero c ON c.codigo = "
                                "f.codigocliente WHERE f.codigo = :pCodigo FOR UPDATE"_s,
                                {{u"pCodigo"_s, codigoFactura}}, f))
            return fallar(conexion.ultimoError());
        if (f.filas() == 0)
            return fallar(errorTexto(u"La factura que se iba a registrar ya no existe."_s));
        r.huella.numSerie = f.valor(0, u"numero").toString().trimmed();
        r.huella.fechaExpedicion = fechaDe(f.valor(0, u"fecha"));
        if (r.huella.numSerie.isEmpty() || !r.huella.fechaExpedicion.isValid())
            return fallar(errorTexto(u"La factura no tiene número o fecha: no se puede "
                                     "registrar."_s));
        const QString cif = f.valor(0, u"cif").toString().trimmed().toUpper();
        // F1 is chosen when the customer's cif passes nifValido, and F2 otherwise, including an
        // invoice without a customer, whose cif reads empty.
        r.huella.tipoFactura = nifValido(cif) ? u"F1"_s : u"F2"_s;
        r.nombreDestinatario = f.valor(0, u"nombre").toString();
        r.nifDestinatario = cif;
        const QString observacion = f.valor(0, u"observacion").toString().trimmed();
        r.descripcion = observacion.isEmpty() ? u"Factura "_s + r.huella.numSerie : observacion;
        // The tax is on the base after the invoice's discount.
        r.tipoImpositivo = real(f, u"porcentajeiva").value_or(0);
        // For example, baseimponible 100 with importedescuento 10 gives 90. Missing values count
        // as 0, and the quota is taken from importeiva as stored, not recomputed.
        r.baseImponible
                = real(f, u"baseimponible").value_or(0) - real(f, u"importedescuento").value_or(0);
        r.cuotaRepercutida = real(f, u"importeiva").value_or(0);
        // A single breakdown line is written, so the total quota equals that line's quota.
        r.huella.cuotaTotal = r.cuotaRepercutida;
        r.huella.importeTotal = real(f, u"importetotal").value_or(0);
    } else {
        // What is withdrawn is the invoice as it was registered.
        const ResultadoBD<RegistroFacturacion> alta = altaVigente(conexion, codigoFactura);
        if (!alta)
            return fallar(alta.error);
        // Fails when there is no record for the invoice or its newest one is already a
        // cancellation.
        if (alta.valor.codigo == 0)
            return fallar(errorTexto(u"La factura no está registrada: no hay nada que "
                                     "anular."_s));
        r.huella.numSerie = alta.valor.huella.numSerie;
        r.huella.fechaExpedicion = alta.valor.huella.fechaExpedicion;
    }

    // The head of the chain, locked until the record is stored: whoever comes next chains to
    // this record.
    TablaResultado cabeza;
    if (const ErrorBD e = bloquearCabeza(conexion, configuracion.nif, cabeza); e.hay())
        return fallar(e);
    // For the issuer's first record these head values are empty. The fingerprint must be computed
    // before the XML because the XML carries it.
    r.huella.huellaAnterior = cabeza.valor(0, u"huella").toString();
    r.numSerieAnterior = cabeza.valor(0, u"numserie").toString();
    r.fechaAnterior = fechaDe(cabeza.valor(0, u"fechaexpedicion"));
    r.huella.momento = momentoTras(cabeza.valor(0, u"momento").toString());
    r.valorHuella = huellaSha256(cadenaHuella(r.huella));
    // The XML is built once and stored; xmlPeticion later copies this stored text.
    const QString xml = xmlRegistro(r);

    ResultadoEjecucion insertado;
    if (!conexion.ejecutar(
                u"INSERT INTO registrofacturacion (tipo, codigofactura, nifemisor, numserie, "
                "fechaexpedicion, tipofactura, subsanacion, tipoimpositivo, baseimponible, "
                "cuotarepercutida, cuotatotal, importetotal, huellaanterior, momento, huella, "
                "xml, estado, codusuarioa, fechaa) VALUES (:pTipo, :pFactura, :pNif, :pNumero, "
                ":pFecha, :pTipoFactura, :pSubsanacion, :pTipoImpositivo, :pBase, :pCuota, "
                ":pCuotaTotal, :pTotal, :pAnterior, :pMomento, :pHuella, :pXml, 'pendiente', "
                ":pUsuario, NOW())"_s,
                {{u"pTipo"_s, textoTipo(tipo)},
                 {u"pFactura"_s, codigoFactura},
                 {u"pNif"_s, r.huella.nifEmisor},
                 {u"pNumero"_s, r.huella.numSerie},
                 {u"pFecha"_s, r.huella.fechaExpedicion},
                 {u"pTipoFactura"_s,
                  tipo == TipoRegistroFacturacion::Alta ? QVariant(r.huella.tipoFactura)
                                                        : QVariant()},
                 {u"pSubsanacion"_s, r.subsanacion ? u"S"_s : u"N"_s},
                 {u"pTipoImpositivo"_s, r.tipoImpositivo},
                 {u"pBase"_s, r.baseImponible},
                 {u"pCuota"_s, r.cuotaRepercutida},
                 {u"pCuotaTotal"_s, r.huella.cuotaTotal},
                 {u"pTotal"_s, r.huella.importeTotal},
                 {u"pAnterior"_s, r.huella.huellaAnterior},
                 {u"pMomento"_s, r.huella.momento},
                 {u"pHuella"_s, r.valorHuella},
                 {u"pXml"_s, xml},
                 {u"pUsuario"_s, datosSesion().codigoUsuario}},
                &insertado))
        return fallar(conexion.ultimoError());
    // The head then points at this record's new code, so the next record chains to it.
    r.codigo = static_cast<qint64>(insertado.nuevoCodigo);
    if (!conexion.ejecutar(u"UPDATE cadenafacturacion SET codigoregistro = :pRegistro, "
                           "numserie = :pNumero, fechaexpedicion = :pFecha, huella = :pHuella, "
                           "momento = :pMomento WHERE nifemisor = :pNif"_s,
                           {{u"pRegistro"_s, r.codigo},
                            {u"pNumero"_s, r.huella.numSerie},
                            {u"pFecha"_s, r.huella.fechaExpedicion},
                            {u"pHuella"_s, r.valorHuella},
                            {u"pMomento"_s, r.huella.momento},
                            {u"pNif"_s, configuracion.nif}}))
        return fallar(conexion.ultimoError());
    // An event is added only when llevaEventos allows it. It uses the same transaction and the
    // head row already locked above.
    if (llevaEventos(configuracion)) {
        const QString que = tipo == TipoRegistroFacturacion::Anulacion
                ? u"Registro de anulación de la factura "_s
                : (r.subsanacion ? u"Registro de subsanación de la factura "_s
                                 : u"Registro de alta de la factura "_s);
        if (const ErrorBD e
            = eventoEnTransaccion(conexion, configuracion, r.sistema, TipoEventoFacturacion::Otro,
                                  que + r.huella.numSerie);
            e.hay())
            return fallar(e);
    }
    return resultado;
}

// Runs `hacer` in the transaction open on `conexion`, or in one of its own tried again when
// two workstations making an issuer's very first chain head at once deadlock on it.
template<typename Resultado, typename Funcion>
Resultado enTransaccion(Conexion &conexion, Funcion hacer)
{
    // Inside a caller's transaction it runs once, without committing or retrying; the caller
    // decides.
    if (conexion.enTransaccion())
        return hacer();
    // intento runs from 0 to 3, so there are at most four attempts, and only error 1213, the
    // deadlock, brings another. A failed commit takes its error from the transaction. Any other
    // error, or the fourth failure, returns a result holding only the error.
    for (int intento = 0;; ++intento) {
        Resultado r;
        TransaccionBD transaccion(conexion);
        if (!transaccion.abierta()) {
            r.error = transaccion.error();
            return r;
        }
        r = hacer();
        if (r && transaccion.confirmar())
            return r;
        if (r)
            r.error = transaccion.error();
        transaccion.deshacer();
        if (r.error.numero != 1213 || intento == 3)
            return Resultado {.error = r.error};
    }
}

} // namespace

ResultadoBD<RegistroFacturacion> registrarFactura(Conexion &conexion,
                                                  const ConfiguracionVerifactu &configuracion,
                                                  qint64 codigoFactura,
                                                  TipoRegistroFacturacion tipo, bool subsanacion)
{
    ResultadoBD<RegistroFacturacion> r;
    // The issuer NIF format is checked before any statement is sent.
    if (!nifValido(configuracion.nif)) {
        r.error = errorTexto(u"El NIF del emisor de las facturas no es válido: revise la "
                             "configuración de VERI*FACTU."_s);
        return r;
    }
    r = enTransaccion<ResultadoBD<RegistroFacturacion>>(conexion, [&] {
        return registrarEnTransaccion(conexion, configuracion, codigoFactura, tipo, subsanacion);
    });
    if (r && configuracion.modalidadVerifactu)
        avisarRegistroHecho();
    return r;
}

ResultadoBD<RegistroFacturacion> asegurarAlta(Conexion &conexion,
                                              const ConfiguracionVerifactu &configuracion,
                                              qint64 codigoFactura, bool *hecha)
{
    if (hecha)
        *hecha = false;
    ResultadoBD<RegistroFacturacion> r;
    // Its own transaction and the invoice row lock stop two workstations from both registering one
    // invoice: the second waits, then finds the first's record. registrarFactura joins this
    // transaction instead of opening one.
    TransaccionBD transaccion(conexion);
    if (!transaccion.abierta()) {
        r.error = transaccion.error();
        return r;
    }
    TablaResultado bloqueo;
    if (!conexion.consultar(u"SELECT codigo FROM factura WHERE codigo = :pCodigo FOR UPDATE"_s,
                            {{u"pCodigo"_s, codigoFactura}}, bloqueo)) {
        r.error = conexion.ultimoError();
        return r;
    }
    r = altaVigente(conexion, codigoFactura);
    // An existing registration is returned as it is, and hecha stays false.
    if (!r || r.valor.codigo != 0)
        return r;
    r = registrarFactura(conexion, configuracion, codigoFactura, TipoRegistroFacturacion::Alta);
    if (r && !transaccion.confirmar()) {
        r.error = transaccion.error();
        r.valor = {};
    }
    // hecha is true only when a new record was stored and committed.
    if (r && hecha)
        *hecha = true;
    return r;
}

ErrorBD subsanarSiCambia(Conexion &conexion, const ConfiguracionVerifactu &configuracion,
                         qint64 codigoFactura)
{
    // Does nothing when inactive. It also stops when the invoice has no current registration,
    // returning the lookup's error, which is empty when there simply is none.
    if (!configuracion.activo)
        return {};
    const ResultadoBD<RegistroFacturacion> alta = altaVigente(conexion, codigoFactura);
    if (!alta || alta.valor.codigo == 0)
        return alta.error;
    TablaResultado f;
    if (!conexion.consultar(u"SELECT f.numero, f.fecha, f.importeiva, f.importetotal, "
                            "f.porcentajeiva, c.cif FROM factura f LEFT JOIN tercero c ON "
                            "c.codigo = f.codigocliente WHERE f.codigo = :pCodigo"_s,
                            {{u"pCodigo"_s, codigoFactura}}, f))
        return conexion.ultimoError();
    if (f.filas() == 0)
        return {};
    const RegistroFacturacion &r = alta.valor;
    const QString cif = f.valor(0, u"cif").toString().trimmed().toUpper();
    // Compares after the record's own formatting, so differences under a cent do not count. For
    // example, a stored "121.00" against an importetotal of 121.004 is equal. The base is not
    // compared. Any difference stores a new registration marked as subsanación.
    const bool igual = f.valor(0, u"numero").toString().trimmed() == r.huella.numSerie
            && fechaDe(f.valor(0, u"fecha")) == r.huella.fechaExpedicion
            && (nifValido(cif) ? u"F1"_s : u"F2"_s) == r.huella.tipoFactura
            && importeRegistro(real(f, u"importeiva").value_or(0))
                    == importeRegistro(r.huella.cuotaTotal)
            && importeRegistro(real(f, u"importetotal").value_or(0))
                    == importeRegistro(r.huella.importeTotal)
            && tipoRegistro(real(f, u"porcentajeiva").value_or(0))
                    == tipoRegistro(r.tipoImpositivo);
    if (igual)
        return {};
    return registrarFactura(conexion, configuracion, codigoFactura, TipoRegistroFacturacion::Alta,
                            true)
            .error;
}

ResultadoBD<ComprobacionCadena> comprobarCadena(Conexion &conexion)
{
    ResultadoBD<ComprobacionCadena> r;
    TablaResultado t;
    // Reads every record of every issuer in code order.
    if (!conexion.consultar(u"SELECT * FROM registrofacturacion ORDER BY codigo"_s, {}, t)) {
        r.error = conexion.ultimoError();
        return r;
    }
    QHash<QString, QString> ultima; // issuer → fingerprint of its last record
    for (qsizetype i = 0; i < t.filas(); ++i) {
        const RegistroFacturacion reg = desdeFila(t, i);
        ++r.valor.revisados;
        // An issuer's first record must have an empty previous fingerprint, and each later one
        // must carry the last fingerprint seen for that issuer. The link is tested before the
        // hash.
        const QString esperada = ultima.value(reg.huella.nifEmisor);
        QString motivo;
        if (reg.huella.huellaAnterior != esperada)
            motivo = u"no sigue al registro anterior de su emisor"_s;
        else if (huellaSha256(cadenaHuella(reg.huella)) != reg.valorHuella)
            motivo = u"su huella no corresponde a sus datos"_s;
        // Stops at the first broken record and keeps its code and reason. revisados includes that
        // record. A clean chain leaves primerRoto at its default.
        if (!motivo.isEmpty()) {
            r.valor.primerRoto = reg.codigo;
            r.valor.motivo = motivo;
            return r;
        }
        ultima.insert(reg.huella.nifEmisor, reg.valorHuella);
    }
    return r;
}

QString codigoEvento(TipoEventoFacturacion tipo)
{
    // Otro, and any value not listed, maps to "90".
    switch (tipo) {
    case TipoEventoFacturacion::Inicio:
        return u"01"_s;
    case TipoEventoFacturacion::Fin:
        return u"02"_s;
    case TipoEventoFacturacion::ComprobacionRegistros:
        return u"03"_s;
    case TipoEventoFacturacion::AnomaliaRegistros:
        return u"04"_s;
    case TipoEventoFacturacion::ComprobacionEventos:
        return u"05"_s;
    case TipoEventoFacturacion::AnomaliaEventos:
        return u"06"_s;
    case TipoEventoFacturacion::ExportacionRegistros:
        return u"08"_s;
    case TipoEventoFacturacion::Otro:
        break;
    }
    return u"90"_s;
}

QString cadenaHuellaEvento(const EventoFacturacion &e)
{
    // The producer and the system first, then the issuer, the event and its link.
    return u"NIF="_s + e.sistema.nif + u"&ID="_s + e.sistema.idSistema + u"&IdSistemaInformatico="_s
            + e.sistema.idSistema + u"&Version="_s + e.sistema.version + u"&NumeroInstalacion="_s
            + e.sistema.numeroInstalacion + u"&NIF="_s + e.nifEmisor + u"&TipoEvento="_s
            + e.tipoEvento + u"&HuellaEvento="_s + e.huellaAnterior + u"&FechaHoraHusoGenEvento="_s
            + e.momento;
}

bool llevaEventos(const ConfiguracionVerifactu &configuracion)
{
    // Events are kept only when the configuration is active and not in the verifactu modality.
    return configuracion.activo && !configuracion.modalidadVerifactu;
}

ErrorBD registrarEvento(Conexion &conexion, const ConfiguracionVerifactu &configuracion,
                        TipoEventoFacturacion tipo, const QString &descripcion)
{
    // When events are not kept, an empty error means there was nothing to do.
    if (!llevaEventos(configuracion))
        return {};
    if (!nifValido(configuracion.nif))
        return errorTexto(u"El NIF del emisor de las facturas no es válido: revise la "
                          "configuración de VERI*FACTU."_s);
    // ResultadoBD<bool> is used only to carry the error through enTransaccion's retries.
    return enTransaccion<ResultadoBD<bool>>(
                   conexion,
                   [&] {
                       ResultadoBD<bool> r;
                       const ResultadoBD<SistemaInformatico> sistema
                               = sistemaInformatico(conexion, configuracion);
                       r.error = sistema ? eventoEnTransaccion(conexion, configuracion,
                                                               sistema.valor, tipo, descripcion)
                                         : sistema.error;
                       return r;
                   })
            .error;
}

ResultadoBD<ComprobacionCadena> comprobarEventos(Conexion &conexion)
{
    ResultadoBD<ComprobacionCadena> r;
    TablaResultado t;
    if (!conexion.consultar(u"SELECT * FROM eventofacturacion ORDER BY codigo"_s, {}, t)) {
        r.error = conexion.ultimoError();
        return r;
    }
    QHash<QString, QString> ultima; // issuer → fingerprint of its last event
    for (qsizetype i = 0; i < t.filas(); ++i) {
        // Rebuilds each event from its columns. The description and user are not in the
        // fingerprint, so they are not read.
        EventoFacturacion e;
        e.codigo = t.valor(i, u"codigo").toLongLong();
        e.nifEmisor = t.valor(i, u"nifemisor").toString();
        e.tipoEvento = t.valor(i, u"tipoevento").toString();
        e.sistema.nif = t.valor(i, u"nifproductor").toString();
        e.sistema.idSistema = t.valor(i, u"idsistema").toString();
        e.sistema.version = t.valor(i, u"version").toString();
        e.sistema.numeroInstalacion = t.valor(i, u"numeroinstalacion").toString();
        e.huellaAnterior = t.valor(i, u"huellaanterior").toString();
        e.momento = t.valor(i, u"momento").toString();
        ++r.valor.revisados;
        QString motivo;
        if (e.huellaAnterior != ultima.value(e.nifEmisor))
            motivo = u"no sigue al evento anterior de su emisor"_s;
        else if (huellaSha256(cadenaHuellaEvento(e)) != t.valor(i, u"huella").toString())
            motivo = u"su huella no corresponde a sus datos"_s;
        if (!motivo.isEmpty()) {
            r.valor.primerRoto = e.codigo;
            r.valor.motivo = motivo;
            return r;
        }
        // The stored fingerprint, not a recomputed one, becomes the link the issuer's next event
        // must carry.
        ultima.insert(e.nifEmisor, t.valor(i, u"huella").toString());
    }
    return r;
}

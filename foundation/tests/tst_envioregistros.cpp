/*
 * Tests sending billing records over HTTPS to a local service run by a Python script, reading the
 * agency's answers, and the event log kept when records are not sent. initTestCase uses openssl to
 * make an authority and certificates, starts the service and reads its port from a file it writes,
 * and records a second port where nothing listens. Before each test, init empties the database and
 * removes the request files named peticion-*.xml that gather in the shared temporary folder. Each
 * test creates invoices with factura, registers them through REGISTRAR and checks the stored
 * states through estados. The path after the port picks how the service answers, for example
 * correcto, errores, incorrecto or lento.
 */
#include "BaseDatosPrueba.h"
#include "Configuracion.h"
#include "DatosSesion.h"
#include "EnvioRegistros.h"
#include "RegistroFacturacion.h"
#include "TablaResultado.h"
#include "UnidadModuloDatos.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Sending the invoice records to a stand-in of the tax agency's service: HTTPS that demands
// the company's certificate, with every kind of answer, and the failures on the way. Whatever
// happens, no record is lost and the next invoice can still be registered.
// Makes a record and stops the test with the reason when it cannot.
#define REGISTRAR(...) \
    do { \
        const auto hecho_ = registrarFactura(__VA_ARGS__); \
        QVERIFY2(hecho_, qPrintable(hecho_.error.texto)); \
    } while (0)

// Holds the test database, the temporary folder shared with the service process, the running
// service and its two ports; Qt Test runs the private slots in the order they are declared.
class TstEnvioRegistros : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every test; it skips when openssl or python3 is missing, or fails when CI
    // is true.
    void initTestCase();
    // Runs before each test function and before each of its data rows.
    void init();
    void cleanupTestCase();
    // Qt Test pairs each _data slot with the slot of the same name, running it once per row.
    void leerRespuesta_data();
    void leerRespuesta();
    void envio_data();
    void envio();
    void loteYEspera();
    void enSegundoPlano();
    void eventosSinEnvio();

private:
    // Inserts a client and an invoice and returns the invoice's new key, or 0 when either insert
    // fails.
    qint64 factura(const QString &numero, double base);
    // Builds an active configuration whose service address ends with modo and whose certificate is
    // the named file in the temporary folder.
    ConfiguracionVerifactu configuracion(const QString &modo,
                                         const QString &certificado = u"cliente.p12"_s) const;
    // States of all billing records in key order; a failed query yields one element starting with
    // "error: ", so any comparison fails and shows the reason.
    QStringList estados();
    bool ejecutar(const QString &programa, const QStringList &argumentos);

    BaseDatosPrueba bd_;
    // Holds keys, certificates, both port files and the saved requests; QTemporaryDir deletes it
    // when the test object is destroyed.
    QTemporaryDir carpeta_;
    // Lives for the whole test case and is killed in cleanupTestCase.
    QProcess servidor_;
    // Read from the file the service writes; 0 until initTestCase reads it.
    int puerto_ = 0;
    // Used by the "servidor caído" row to get a connection failure.
    int puertoCerrado_ = 0;
};

namespace {

// Returns an empty string when the program is not on the PATH, and callers treat that as the tool
// being missing.
QString herramienta(const char *nombre)
{
    const QString ruta = QStandardPaths::findExecutable(QString::fromLatin1(nombre));
    return ruta;
}

} // namespace

// Runs in the temporary folder, so the relative file names given to openssl are created there.
bool TstEnvioRegistros::ejecutar(const QString &programa, const QStringList &argumentos)
{
    QProcess p;
    p.setWorkingDirectory(carpeta_.path());
    p.start(programa, argumentos);
    // A process that runs past 60 seconds or exits non-zero logs its stderr and yields false,
    // which the calling QVERIFY turns into a failure.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << programa << argumentos << p.readAllStandardError();
        return false;
    }
    return true;
}

void TstEnvioRegistros::initTestCase()
{
    QUENVALIA_CREAR_BD(bd_);
    datosSesion().codigoUsuario = 3;
    const QString openssl = herramienta("openssl");
    const QString python = herramienta("python3");
    if (openssl.isEmpty() || python.isEmpty()) {
        // Under CI a missing tool fails the run, so the sending tests cannot be skipped without
        // notice.
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL("Faltan openssl o python3");
        QSKIP("Faltan openssl o python3");
    }
    QVERIFY(carpeta_.isValid());
    // An authority, the service's certificate and the company's, made by it; and a stranger's
    // certificate the service does not know.
    const QStringList rsa {u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s, u"2"_s};
    QVERIFY(ejecutar(openssl,
                     QStringList {u"req"_s, u"-x509"_s} + rsa
                             + QStringList {u"-keyout"_s, u"ca.key"_s, u"-out"_s, u"ca.pem"_s,
                                            u"-subj"_s, u"/CN=Autoridad"_s}));
    QVERIFY(ejecutar(
            openssl,
            QStringList {u"req"_s, u"-x509"_s, u"-CA"_s, u"ca.pem"_s, u"-CAkey"_s, u"ca.key"_s}
                    + rsa
                    + QStringList {u"-keyout"_s, u"servidor.key"_s, u"-out"_s, u"servidor.pem"_s,
                                   u"-subj"_s, u"/CN=localhost"_s, u"-addext"_s,
                                   u"subjectAltName=DNS:localhost,IP:127.0.0.1"_s}));
    // The company certificate, signed by the same authority, has a common name equal to the NIF
    // set in configuracion.
    QVERIFY(ejecutar(
            openssl,
            QStringList {u"req"_s, u"-x509"_s, u"-CA"_s, u"ca.pem"_s, u"-CAkey"_s, u"ca.key"_s}
                    + rsa
                    + QStringList {u"-keyout"_s, u"cliente.key"_s, u"-out"_s, u"cliente.pem"_s,
                                   u"-subj"_s, u"/CN=89890001K"_s}));
    // Packs the company key and certificate into a PKCS#12 file protected by the password
    // configuracion uses.
    QVERIFY(ejecutar(openssl,
                     {u"pkcs12"_s, u"-export"_s, u"-inkey"_s, u"cliente.key"_s, u"-in"_s,
                      u"cliente.pem"_s, u"-out"_s, u"cliente.p12"_s, u"-passout"_s,
                      u"pass:Secreta 1"_s}));
    // Self-signed rather than signed by the authority, so the service cannot verify it; the
    // "certificado ajeno" row relies on this.
    QVERIFY(ejecutar(openssl,
                     QStringList {u"req"_s, u"-x509"_s} + rsa
                             + QStringList {u"-keyout"_s, u"ajeno.key"_s, u"-out"_s, u"ajeno.pem"_s,
                                            u"-subj"_s, u"/CN=Ajeno"_s}));
    QVERIFY(ejecutar(openssl,
                     {u"pkcs12"_s, u"-export"_s, u"-inkey"_s, u"ajeno.key"_s, u"-in"_s,
                      u"ajeno.pem"_s, u"-out"_s, u"ajeno.p12"_s, u"-passout"_s,
                      u"pass:Secreta 1"_s}));

    // The service writes its listening port to this file, and waiting for the file to appear
    // avoids racing the service's start-up.
    const QString puerto = carpeta_.filePath(u"puerto"_s);
    // The service's stderr is shown in the test output, while its stdout stays in the QProcess
    // buffer unread.
    servidor_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    servidor_.start(python,
                    {QStringLiteral(QUENVALIA_SERVIDOR_AEAT), carpeta_.filePath(u"servidor.pem"_s),
                     carpeta_.filePath(u"servidor.key"_s), carpeta_.filePath(u"ca.pem"_s),
                     carpeta_.path(), puerto});
    QVERIFY(servidor_.waitForStarted());
    // Polls for up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(puerto), 20000);
    QFile f(puerto);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // toInt gives 0 on unreadable content, which the next check rejects.
    puerto_ = f.readAll().toInt();
    QVERIFY(puerto_ > 0);
    // A port nobody listens on: another stand-in started and stopped.
    QProcess breve;
    const QString otro = carpeta_.filePath(u"puerto-breve"_s);
    breve.start(python,
                {QStringLiteral(QUENVALIA_SERVIDOR_AEAT), carpeta_.filePath(u"servidor.pem"_s),
                 carpeta_.filePath(u"servidor.key"_s), carpeta_.filePath(u"ca.pem"_s),
                 carpeta_.path(), otro});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(otro), 20000);
    QFile g(otro);
    QVERIFY(g.open(QIODevice::ReadOnly));
    puertoCerrado_ = g.readAll().toInt();
    // After the kill nothing is left listening on the port this second service reported.
    breve.kill();
    breve.waitForFinished();

    // Reconnects the program-wide connection reached through md() to the test database;
    // enSegundoPlano registers through it.
    md().bd.desconectar();
    QVERIFY(md().bd.conectar(bd_.parametros()));
}

void TstEnvioRegistros::cleanupTestCase()
{
    // Stops the background sender before the service and the database go away.
    enviadorRegistros().detener();
    servidor_.kill();
    servidor_.waitForFinished();
    md().bd.desconectar();
}

void TstEnvioRegistros::init()
{
    // Emptying needs a live connection, so it is done only when the database is connected.
    if (bd_.conexion().conectada())
        QVERIFY(bd_.vaciar());
    // Leftover requests from an earlier test would upset the file counts in loteYEspera and
    // enSegundoPlano.
    for (const QString &f : QDir(carpeta_.path()).entryList({u"peticion-*.xml"_s}))
        QFile::remove(carpeta_.filePath(f));
}

ConfiguracionVerifactu TstEnvioRegistros::configuracion(const QString &modo,
                                                        const QString &certificado) const
{
    ConfiguracionVerifactu c;
    c.activo = true;
    c.nif = u"89890001K"_s;
    c.nombre = u"Trevanox Servicios, S.L."_s;
    c.productorNombre = u"Trevanox Software, S.L."_s;
    c.productorNif = u"B87654321"_s;
    c.direccionServicio = u"https://localhost:"_s + QString::number(puerto_) + u'/' + modo;
    c.certificado = carpeta_.filePath(certificado);
    c.contrasenaCertificado = u"Secreta 1"_s;
    // Trusting the authority's certificate lets the client accept the service's certificate.
    c.certificadosConfianza = carpeta_.filePath(u"ca.pem"_s);
    return c;
}

qint64 TstEnvioRegistros::factura(const QString &numero, double base)
{
    Conexion &bd = bd_.conexion();
    ResultadoEjecucion r;
    // Each invoice gets its own client, named after the invoice number.
    if (!bd.ejecutar(u"INSERT INTO tercero (nombre, tipo, cif) VALUES (:pNombre, 'Cliente', "
                     "'B11111111')"_s,
                     {{u"pNombre"_s, QVariant(u"Cliente de la "_s + numero)}}, &r))
        return 0;
    const qint64 cliente = static_cast<qint64>(r.nuevoCodigo);
    // Tax is 21% of the base: base 100 gives tax 21 and total 121, and every invoice is in series
    // A.
    if (!bd.ejecutar(u"INSERT INTO factura (numero, serie, codigocliente, fecha, baseimponible, "
                     "porcentajeiva, importeiva, importetotal, contabiliza) VALUES (:pNumero, "
                     "'A', :pCliente, '2026-12-01 10:00:00', :pBase, 21, :pIva, :pTotal, 'S')"_s,
                     {{u"pNumero"_s, numero},
                      {u"pCliente"_s, cliente},
                      {u"pBase"_s, base},
                      {u"pIva"_s, base * 0.21},
                      {u"pTotal"_s, base * 1.21}},
                     &r))
        return 0;
    return static_cast<qint64>(r.nuevoCodigo);
}

QStringList TstEnvioRegistros::estados()
{
    TablaResultado t;
    // Ordering by key keeps positions in registration order.
    if (!bd_.conexion().consultar(u"SELECT estado FROM registrofacturacion ORDER BY codigo"_s, {},
                                  t))
        return {u"error: "_s + bd_.conexion().ultimoError().texto};
    QStringList s;
    for (qsizetype i = 0; i < t.filas(); ++i)
        s.append(t.valor(i, u"estado").toString());
    return s;
}

void TstEnvioRegistros::leerRespuesta_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("fallo");
    QTest::addColumn<QString>("estado"); // of its first record
    // Expected wait in seconds: 75 when the answer is read, 60 in every failing row.
    QTest::addColumn<int>("espera");

    // One answer line for invoice F/1, where %1 takes the state and %2 holds optional extra
    // elements.
    const QByteArray linea = "<tikR:RespuestaLinea><tikR:IDFactura><tik:IDEmisorFactura>89890001K</"
                             "tik:IDEmisorFactura><tik:NumSerieFactura>F/1</tik:NumSerieFactura>"
                             "<tik:FechaExpedicionFactura>01-12-2026</tik:FechaExpedicionFactura></"
                             "tikR:IDFactura><tikR:EstadoRegistro>%1</tikR:EstadoRegistro>%2</"
                             "tikR:RespuestaLinea>";
    // Wraps the line in a SOAP envelope carrying CSV A-1 and a wait of 75; replace works on a
    // copy, so linea stays unchanged for later rows.
    const auto respuesta = [&](const char *estado, const char *mas = "") -> QByteArray {
        return QByteArray("<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                          "<env:Body><tikR:RespuestaRegFactuSistemaFacturacion xmlns:tikR=\"r\" "
                          "xmlns:tik=\"s\"><tikR:CSV>A-1</tikR:CSV><tikR:TiempoEsperaEnvio>75</"
                          "tikR:TiempoEsperaEnvio>")
                + QByteArray(linea).replace("%1", estado).replace("%2", mas)
                + "</tikR:RespuestaRegFactuSistemaFacturacion></env:Body></env:Envelope>";
    };
    QTest::newRow("aceptado") << respuesta("Correcto") << QString() << u"aceptado"_s << 75;
    QTest::newRow("con errores") << respuesta("AceptadoConErrores") << QString()
                                 << u"aceptado con errores"_s << 75;
    QTest::newRow("rechazado") << respuesta("Incorrecto") << QString() << u"rechazado"_s << 75;
    // The line is Incorrecto, yet the duplicate's earlier state decides, so the record counts as
    // accepted with errors.
    QTest::newRow("duplicado aceptado antes")
            << respuesta("Incorrecto",
                         "<tikR:RegistroDuplicado><tik:EstadoRegistroDuplicado>AceptadaConErrores"
                         "</tik:EstadoRegistroDuplicado></tikR:RegistroDuplicado>")
            << QString() << u"aceptado con errores"_s << 75;
    // A SOAP fault gives its faultstring as the failure, no records and the default wait.
    QTest::newRow("fallo SOAP") << QByteArray(
            "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\">"
            "<e:Body><e:Fault><faultcode>e:Server</faultcode><faultstring>Servicio "
            "no disponible</faultstring></e:Fault></e:Body></e:Envelope>")
                                << u"Servicio no disponible"_s << QString() << 60;
    QTest::newRow("página de error")
            << QByteArray("<html><body>Bad gateway</body></html>")
            << u"La respuesta del servicio no es de la Agencia Tributaria."_s << QString() << 60;
    QTest::newRow("cortada") << QByteArray("<env:Envelope><env:Body><tikR:Respu")
                             << u"La respuesta de la Agencia Tributaria no se puede leer"_s
                             << QString() << 60;
}

void TstEnvioRegistros::leerRespuesta()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, fallo);
    QFETCH(QString, estado);
    QFETCH(int, espera);
    const RespuestaAgencia a = leerRespuestaAgencia(xml);
    // Only the start of the failure text is compared; an empty fallo demands no failure at all.
    QVERIFY2(fallo.isEmpty() ? a.fallo.isEmpty() : a.fallo.startsWith(fallo), qPrintable(a.fallo));
    QCOMPARE(a.segundosEspera, espera);
    if (estado.isEmpty()) {
        QVERIFY(a.registros.empty());
        return;
    }
    // Every row with a state carries exactly one answer line.
    QCOMPARE(a.registros.size(), size_t(1));
    QCOMPARE(a.registros[0].numSerie, u"F/1"_s);
    QCOMPARE(a.registros[0].fechaExpedicion, QDate(2026, 12, 1));
    QCOMPARE(estadoSegunRespuesta(a.registros[0]), estado);
    QCOMPARE(a.csv, u"A-1"_s);
}

void TstEnvioRegistros::envio_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("certificado");
    QTest::addColumn<QString>("contrasena");
    QTest::addColumn<bool>("servidorCaido");
    QTest::addColumn<QString>("estado"); // of both records afterwards
    QTest::addColumn<QString>("fallo"); // start of the failure; empty: none
    QTest::addColumn<QString>("codigo"); // the agency's code stored
    QTest::addColumn<QString>("csv");

    const QString p12 = u"cliente.p12"_s;
    const QString clave = u"Secreta 1"_s;
    // Each row registers two invoices, sends them and expects both records in the same state
    // afterwards.
    QTest::newRow("aceptados") << u"correcto"_s << p12 << clave << false << u"aceptado"_s
                               << QString() << QString() << u"A-PRUEBA"_s;
    QTest::newRow("aceptados con errores")
            << u"errores"_s << p12 << clave << false << u"aceptado con errores"_s << QString()
            << u"2007"_s << u"A-PRUEBA"_s;
    QTest::newRow("rechazados") << u"incorrecto"_s << p12 << clave << false << u"rechazado"_s
                                << QString() << u"1104"_s << QString();
    // A duplicate answer leaves the records accepted, stores the agency's code and gives no CSV.
    QTest::newRow("ya recibidos") << u"duplicado"_s << p12 << clave << false << u"aceptado"_s
                                  << QString() << u"3000"_s << QString();
    // The request is refused as a whole, so the records stay pending and the failure starts with
    // the service's code and message.
    QTest::newRow("petición rechazada")
            << u"fallo"_s << p12 << clave << false << u"pendiente"_s
            << u"Codigo[4102].El XML no cumple el esquema."_s << QString() << QString();
    QTest::newRow("servidor caído")
            << u"correcto"_s << p12 << clave << true << u"pendiente"_s
            << u"No se puede conectar con el servicio de la Agencia Tributaria"_s << QString()
            << QString();
    // A certificate the service cannot verify makes it cut the TLS connection.
    QTest::newRow("certificado ajeno")
            << u"correcto"_s << u"ajeno.p12"_s << clave << false << u"pendiente"_s
            << u"El servidor de la Agencia Tributaria ha cortado la conexión"_s << QString()
            << QString();
    QTest::newRow("contraseña equivocada")
            << u"correcto"_s << p12 << u"otra"_s << false << u"pendiente"_s
            << u"El certificado no se puede usar"_s << QString() << QString();
    QTest::newRow("sin certificado")
            << u"correcto"_s << u"no-existe.p12"_s << clave << false << u"pendiente"_s
            << u"No se encuentra el certificado"_s << QString() << QString();
}

void TstEnvioRegistros::envio()
{
    QFETCH(QString, modo);
    QFETCH(QString, certificado);
    QFETCH(QString, contrasena);
    QFETCH(bool, servidorCaido);
    QFETCH(QString, estado);
    QFETCH(QString, fallo);
    QFETCH(QString, codigo);
    QFETCH(QString, csv);

    Conexion &bd = bd_.conexion();
    ConfiguracionVerifactu cfg = configuracion(modo, certificado);
    // Overrides the password that configuracion sets, so the wrong-password row can differ.
    cfg.contrasenaCertificado = contrasena;
    // Pointing at the port with no listener gives the connection failure.
    if (servidorCaido)
        cfg.direccionServicio
                = u"https://localhost:"_s + QString::number(puertoCerrado_) + u"/"_s + modo;
    const qint64 f1 = factura(u"0001A/2026"_s, 100);
    const qint64 f2 = factura(u"0002A/2026"_s, 40);
    REGISTRAR(bd, cfg, f1, TipoRegistroFacturacion::Alta);
    REGISTRAR(bd, cfg, f2, TipoRegistroFacturacion::Alta);

    // The call succeeds even when sending fails; the send failure comes back in valor.fallo.
    const ResultadoBD<ResumenEnvio> r = enviarRegistrosPendientes(bd, cfg);
    QVERIFY2(r, qPrintable(r.error.texto));
    QVERIFY2(fallo.isEmpty() ? r.valor.fallo.isEmpty() : r.valor.fallo.startsWith(fallo),
             qPrintable(r.valor.fallo));
    QCOMPARE(estados(), QStringList(2, estado));
    // Both records count as pending only when nothing was sent.
    QCOMPARE(r.valor.pendientes, estado == u"pendiente" ? 2 : 0);
    // The summary shows either the count sent or the failure text.
    QVERIFY(textoResumenEnvio(r.valor).contains(fallo.isEmpty() ? u"enviados: 2"_s : fallo));
    // Three short texts: failure with the pending count, the rejected count, or up to date.
    QCOMPARE(textoBreveEnvio(r.valor),
             estado == u"pendiente"           ? u"envío fallido, 2 pendientes"_s
                     : estado == u"rechazado" ? u"2 rechazados"_s
                                              : u"al día"_s);

    TablaResultado t;
    QVERIFY(bd.consultar(u"SELECT codigorespuesta, descripcionrespuesta, csv, fechaenvio FROM "
                         "registrofacturacion ORDER BY codigo"_s,
                         {}, t));
    // Both records share a state, so only the first row's columns are checked.
    QCOMPARE(t.valor(0, u"codigorespuesta").toString(), codigo);
    // startsWith an empty string is always true, so rows without a CSV leave the column unchecked.
    QVERIFY(t.valor(0, u"csv").toString().startsWith(csv));
    // The send date is set only once the service has answered.
    QCOMPARE(t.valor(0, u"fechaenvio").isNull(), estado == u"pendiente");
    if (!codigo.isEmpty())
        QVERIFY(!t.valor(0, u"descripcionrespuesta").toString().isEmpty());

    // Nothing lost, the chain whole, and invoices still registered; a failed sending goes on
    // with the next one.
    const qint64 f3 = factura(u"0003A/2026"_s, 10);
    REGISTRAR(bd, cfg, f3, TipoRegistroFacturacion::Alta);
    // All three records must be checked and primerRoto must be 0, whatever the sending did.
    const ResultadoBD<ComprobacionCadena> cadena = comprobarCadena(bd);
    QVERIFY(cadena);
    QCOMPARE(cadena.valor.revisados, 3);
    QCOMPARE(cadena.valor.primerRoto, 0);
    // A retry with a working configuration sends the two left pending and the new one, so all
    // three are accepted.
    if (estado == u"pendiente") {
        const ResultadoBD<ResumenEnvio> otra
                = enviarRegistrosPendientes(bd, configuracion(u"correcto"_s));
        QVERIFY(otra);
        QCOMPARE(otra.valor.aceptados, 3);
        QCOMPARE(estados(), QStringList(3, u"aceptado"_s));
    }
}

void TstEnvioRegistros::loteYEspera()
{
    // xmllint is optional; without it the schema check is skipped.
    const QString xmllint = herramienta("xmllint");
    Conexion &bd = bd_.conexion();
    // An invoice issued and corrected, another issued in between: the correction waits for the
    // next request, so that the agency gets them in order and one per invoice.
    const ConfiguracionVerifactu sinEspera = configuracion(u"correcto?espera=0"_s);
    const qint64 a = factura(u"0001A/2026"_s, 100);
    const qint64 b = factura(u"0002A/2026"_s, 50);
    REGISTRAR(bd, sinEspera, a, TipoRegistroFacturacion::Alta);
    REGISTRAR(bd, sinEspera, b, TipoRegistroFacturacion::Alta);
    // Three records go out in two requests: the first holds both Altas and the second holds a's
    // correction, so 3 are sent and 2 request files are saved.
    REGISTRAR(bd, sinEspera, a, TipoRegistroFacturacion::Alta, true);
    ResultadoBD<ResumenEnvio> r = enviarRegistrosPendientes(bd, sinEspera);
    QVERIFY(r);
    QCOMPARE(r.valor.enviados, 3);
    QDir carpeta(carpeta_.path());
    QCOMPARE(carpeta.entryList({u"peticion-*.xml"_s}).size(), 2);

    // What the service received validates against the agency's schema.
    if (!xmllint.isEmpty()) {
        // Takes the first name in entryList's order.
        const QString primera = carpeta.filePath(carpeta.entryList({u"peticion-*.xml"_s}).first());
        QProcess p;
        p.start(xmllint,
                {u"--nonet"_s, u"--noout"_s, u"--schema"_s,
                 QStringLiteral(QUENVALIA_ESQUEMAS_AEAT) + u"/SuministroLR.xsd"_s, primera});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    }

    // The agency asks for a pause: the next records wait for it, pending.
    const ConfiguracionVerifactu conEspera = configuracion(u"correcto?espera=90"_s);
    REGISTRAR(bd, conEspera, b, TipoRegistroFacturacion::Anulacion);
    r = enviarRegistrosPendientes(bd, conEspera);
    QVERIFY(r);
    QCOMPARE(r.valor.enviados, 1);
    const qint64 c = factura(u"0003A/2026"_s, 70);
    REGISTRAR(bd, conEspera, c, TipoRegistroFacturacion::Alta);
    // The send comes within the pause, so c stays pending and nothing is sent.
    r = enviarRegistrosPendientes(bd, conEspera);
    QVERIFY(r);
    QCOMPARE(r.valor.enviados, 0);
    QCOMPARE(r.valor.pendientes, 1);
    // The remaining wait is up to 90 seconds and over 80, which leaves room for the time already
    // spent.
    QVERIFY(r.valor.segundosEspera > 80 && r.valor.segundosEspera <= 90);
    QVERIFY(textoResumenEnvio(r.valor).contains(u"pide esperar"_s));
    QCOMPARE(estados().last(), u"pendiente"_s);

    // Another workstation sending: this one leaves it alone.
    Conexion otra;
    QVERIFY(otra.conectar(bd_.parametros()));
    TablaResultado t;
    // GET_LOCK with timeout 0 returns 1 when this session takes the named lock at once; the lock
    // is held until the session ends.
    QVERIFY(otra.consultar(u"SELECT GET_LOCK('quenvalia_envio_registros', 0) AS g"_s, {}, t));
    QCOMPARE(t.valor(0, u"g").toInt(), 1);
    r = enviarRegistrosPendientes(bd, sinEspera);
    QVERIFY(r);
    // The sender finds the lock taken and reports ocupado instead of waiting.
    QVERIFY(r.valor.ocupado);
    otra.desconectar();
}

void TstEnvioRegistros::enSegundoPlano()
{
    // The sender reads this program-wide configuration; it is cleared at the end so later tests do
    // not inherit it.
    ConfiguracionVerifactu &vf = datosConfiguracion().verifactu;
    vf = configuracion(u"correcto"_s);
    EnviadorRegistros &enviador = enviadorRegistros();
    // Records each terminado emission with its arguments.
    QSignalSpy terminado(&enviador, &EnviadorRegistros::terminado);

    // Automatic: a new record is sent without being asked.
    enviador.activarAutomatico(true);
    const qint64 a = factura(u"0001A/2026"_s, 100);
    REGISTRAR(md().bd, vf, a, TipoRegistroFacturacion::Alta);
    QTRY_COMPARE_WITH_TIMEOUT(terminado.size(), 1, 20000);
    // The arguments at positions 1 and 2 are both expected false after this successful send.
    QCOMPARE(terminado.at(0).at(1).toBool(), false);
    QCOMPARE(terminado.at(0).at(2).toBool(), false);
    QCOMPARE(estados(), QStringList {u"aceptado"_s});

    // A service that never answers does not hold the program: closing abandons the sending
    // and the record stays pending for the next time.
    vf.direccionServicio = u"https://localhost:"_s + QString::number(puerto_) + u"/lento"_s;
    const qint64 b = factura(u"0002A/2026"_s, 10);
    REGISTRAR(md().bd, vf, b, TipoRegistroFacturacion::Alta);
    // Waits until the send has started and the service has saved its request, which with the
    // earlier one makes two files.
    QTRY_VERIFY_WITH_TIMEOUT(enviador.enviando(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(QDir(carpeta_.path()).entryList({u"peticion-*.xml"_s}).size() == 2,
                             10000);
    // enviando is false right after detener returns, and the unanswered record stays pending.
    enviador.detener();
    QVERIFY(!enviador.enviando());
    QCOMPARE(estados(), (QStringList {u"aceptado"_s, u"pendiente"_s}));
    // A 50 ms wait lets any queued signal arrive before the count is checked again.
    QTest::qWait(50);
    QCOMPARE(terminado.size(), 1); // nothing told after closing
    // Clears the global configuration for the tests that follow.
    vf = {};
}

void TstEnvioRegistros::eventosSinEnvio()
{
    Conexion &bd = bd_.conexion();
    ConfiguracionVerifactu cfg = configuracion(u"correcto"_s);
    // With modalidadVerifactu off, records are kept locally and events go to eventofacturacion.
    cfg.modalidadVerifactu = false;
    // registrarEvento must report nothing through hay().
    QVERIFY(!registrarEvento(bd, cfg, TipoEventoFacturacion::Inicio, u"Inicio"_s).hay());
    const qint64 a = factura(u"0001A/2026"_s, 100);
    REGISTRAR(bd, cfg, a, TipoRegistroFacturacion::Alta);
    QVERIFY(!registrarEvento(bd, cfg, TipoEventoFacturacion::Fin, u"Fin"_s).hay());

    TablaResultado t;
    QVERIFY(bd.consultar(u"SELECT tipoevento, descripcion, huellaanterior, huella FROM "
                         "eventofacturacion ORDER BY codigo"_s,
                         {}, t));
    // Three rows in call order: the start event, the one logged for the record, and the end event.
    QCOMPARE(t.filas(), 3);
    QCOMPARE(t.valor(0, u"tipoevento").toString(), u"01"_s);
    QCOMPARE(t.valor(1, u"tipoevento").toString(), u"90"_s);
    QCOMPARE(t.valor(1, u"descripcion").toString(), u"Registro de alta de la factura 0001A/2026"_s);
    QCOMPARE(t.valor(2, u"tipoevento").toString(), u"02"_s);
    // The events form a chain: the first has no previous hash, and each later one stores the
    // previous row's hash.
    QVERIFY(t.valor(0, u"huellaanterior").toString().isEmpty());
    QCOMPARE(t.valor(1, u"huellaanterior").toString(), t.valor(0, u"huella").toString());
    QCOMPARE(t.valor(2, u"huellaanterior").toString(), t.valor(1, u"huella").toString());
    // comprobarEventos must check all three and report primerRoto 0.
    ResultadoBD<ComprobacionCadena> c = comprobarEventos(bd);
    QVERIFY(c);
    QCOMPARE(c.valor.revisados, 3);
    QCOMPARE(c.valor.primerRoto, 0);

    // Kept, never sent; and the log is as unalterable as the records.
    const ResultadoBD<ResumenEnvio> r = enviarRegistrosPendientes(bd, cfg);
    QVERIFY(r);
    QCOMPARE(r.valor.enviados, 0);
    // The database must refuse both changing and deleting log rows.
    QVERIFY(!bd.ejecutar(u"UPDATE eventofacturacion SET descripcion = 'Otra cosa'"_s));
    QVERIFY(!bd.ejecutar(u"DELETE FROM eventofacturacion"_s));
    // Nothing of it with the records sent.
    cfg.modalidadVerifactu = true;
    QVERIFY(!registrarEvento(bd, cfg, TipoEventoFacturacion::Inicio, u"Inicio"_s).hay());
    QVERIFY(bd.consultar(u"SELECT COUNT(*) AS n FROM eventofacturacion"_s, {}, t));
    QCOMPARE(t.valor(0, u"n").toInt(), 3);
}

// Runs the tests without a GUI application object; the .moc include is needed because the Q_OBJECT
// class is defined in this .cpp.
QTEST_GUILESS_MAIN(TstEnvioRegistros)
#include "tst_envioregistros.moc"

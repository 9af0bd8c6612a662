/*
 * Tests the invoice records sent to the tax agency against a real test database. The pure helpers
 * (cadenaHuella, huellaSha256, momentoRegistro, urlQrFactura, importeRegistro) are compared with
 * fixed expected strings. registrarFactura, altaVigente, asegurarAlta and comprobarCadena then run
 * on invoices inserted by the factura helper. initTestCase creates the database once, and init
 * empties it before each slot, so every chain starts with no earlier record. The threaded slots
 * give each thread its own Conexion opened from bd_.parametros(), count failures in atomics, and
 * check the chain afterwards from the main connection.
 */
#include "BaseDatosPrueba.h"
#include "Configuracion.h"
#include "DatosSesion.h"
#include "EjecutorScript.h"
#include "RegistroFacturacion.h"
#include "TablaResultado.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <atomic>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

// The invoice records for the tax agency: the fingerprint of the agency's worked examples,
// times with Spain's offset, the chain kept by the server under concurrent workstations, the
// records nobody may change, and requests that the agency's schema accepts.
class TstRegistroFacturacion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void huellaEjemplos_data();
    void huellaEjemplos();
    void momento_data();
    void momento();
    void urlQr();
    void altaYAnulacionEncadenadas();
    void registrosInalterables_data();
    void registrosInalterables();
    void cadenaRotaSeDetecta();
    void cuatroPuestosALaVez();
    void mismaFacturaDesdeVariosPuestos();
    void peticionValidaElEsquema();

private:
    // Inserts a customer with the given tax number and an invoice of series A dated 2026-03-01
    // with 21 % VAT and 10 % discount, and returns the invoice's key, or 0 when either insert
    // fails; passing an empty cif stores a customer without tax number.
    qint64 factura(const QString &numero, double base, const QString &cif = u"B11111111"_s);
    // Enables the records and fills in issuer and software-producer data; the issuer tax number is
    // the same one the fingerprint examples use.
    ConfiguracionVerifactu configuracion() const;

    // The test database shared by all slots: every test uses its main connection, and its
    // parameters open the extra connections of the threaded tests.
    BaseDatosPrueba bd_;
};

namespace {

// The path comes from the QUENVALIA_ESQUEMAS_AEAT definition given at build time;
// peticionValidaElEsquema appends the schema file name to it.
QString carpetaVerifactu()
{
    // The tax agency's published schemas, kept unchanged beside this test.
    return QStringLiteral(QUENVALIA_ESQUEMAS_AEAT);
}

} // namespace

// Runs once before all slots: creates the test database through the macro and sets the session
// user code to 7 before any record is written.
void TstRegistroFacturacion::initTestCase()
{
    QUENVALIA_CREAR_BD(bd_);
    datosSesion().codigoUsuario = 7;
}

// Before each slot the tables are emptied only when the connection is up, and a failed emptying
// fails the slot, so no test sees records left by another.
void TstRegistroFacturacion::init()
{
    if (bd_.conexion().conectada())
        QVERIFY(bd_.vaciar());
}

ConfiguracionVerifactu TstRegistroFacturacion::configuracion() const
{
    ConfiguracionVerifactu c;
    c.activo = true;
    c.nif = u"89890001K"_s;
    c.nombre = u"Trevanox Servicios, S.L."_s;
    c.productorNombre = u"Trevanox Software, S.L."_s;
    c.productorNif = u"B87654321"_s;
    return c;
}

qint64 TstRegistroFacturacion::factura(const QString &numero, double base, const QString &cif)
{
    Conexion &bd = bd_.conexion();
    ResultadoEjecucion r;
    if (!bd.ejecutar(u"INSERT INTO tercero (nombre, tipo, cif) VALUES (:pNombre, 'Cliente', "
                     ":pCif)"_s,
                     {{u"pNombre"_s, QString(u"Cliente de "_s + numero)}, {u"pCif"_s, cif}}, &r))
        return 0;
    // nuevoCodigo of the first insert is the new customer's key, which becomes the invoice's
    // codigocliente.
    const qint64 cliente = static_cast<qint64>(r.nuevoCodigo);
    // Worked for base 100: discount 10, VAT 100 × 0.9 × 0.21 = 18.9, total 100 × 0.9 × 1.21 =
    // 108.9, the amounts altaYAnulacionEncadenadas expects in the record.
    if (!bd.ejecutar(u"INSERT INTO factura (numero, serie, codigocliente, fecha, baseimponible, "
                     "porcentajeiva, porcentajedescuento, importedescuento, importeiva, "
                     "importetotal, contabiliza) VALUES (:pNumero, 'A', :pCliente, "
                     "'2026-03-01 10:00:00', :pBase, 21, 10, :pDto, :pIva, :pTotal, 'S')"_s,
                     {{u"pNumero"_s, numero},
                      {u"pCliente"_s, cliente},
                      {u"pBase"_s, base},
                      {u"pDto"_s, base * 0.1},
                      {u"pIva"_s, base * 0.9 * 0.21},
                      {u"pTotal"_s, base * 0.9 * 1.21}},
                     &r))
        return 0;
    // nuevoCodigo now holds the key of the invoice row, not the customer's.
    return static_cast<qint64>(r.nuevoCodigo);
}

// Two rows. The first has a null previous fingerprint. The second chains on the first row's
// expected fingerprint, so together they check how one record links to the next.
void TstRegistroFacturacion::huellaEjemplos_data()
{
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("anterior");
    QTest::addColumn<QString>("momento");
    QTest::addColumn<QString>("huella");
    QTest::newRow("primer registro")
            << u"12345678/G33"_s << QString() << u"2024-01-01T19:20:30+01:00"_s
            << u"3C464DAF61ACB827C65FDA19F352A4E3BDC2C640E9E9FC4CC058073F38F12F60"_s;
    QTest::newRow("encadenado")
            << u"12345679/G34"_s
            << u"3C464DAF61ACB827C65FDA19F352A4E3BDC2C640E9E9FC4CC058073F38F12F60"_s
            << u"2024-01-01T19:20:35+01:00"_s
            << u"F7B94CFD8924EDFF273501B01EE5153E4CE8F259766F88CF6ACB8935802A2B97"_s;
}

// Builds the fingerprint input with a fixed date, type F1 and amounts 12.35 and 123.45, varying
// only the serial number, the previous fingerprint and the time.
void TstRegistroFacturacion::huellaEjemplos()
{
    QFETCH(QString, numero);
    QFETCH(QString, anterior);
    QFETCH(QString, momento);
    QFETCH(QString, huella);
    const DatosHuella d {.nifEmisor = u"89890001K"_s,
                         .numSerie = numero,
                         .fechaExpedicion = QDate(2024, 1, 1),
                         .tipoFactura = u"F1"_s,
                         .cuotaTotal = 12.35,
                         .importeTotal = 123.45,
                         .huellaAnterior = anterior,
                         .momento = momento};
    // Only the leading 80 characters of the text are compared literally; the rest of the text is
    // checked only through the hash on the next check.
    QCOMPARE(cadenaHuella(d).left(80),
             u"IDEmisorFactura=89890001K&NumSerieFactura=%1&FechaExpedicionFactura=01-01-2024"_s
                     .arg(numero)
                     .left(80));
    // The digest must match exactly, uppercase hexadecimal included.
    QCOMPARE(huellaSha256(cadenaHuella(d)), huella);
}

// Each instant is given in UTC and the expected text is Spanish local time with its offset: 12:00
// UTC is 13:00 +01:00 in January and 14:00 +02:00 in July.
void TstRegistroFacturacion::momento_data()
{
    QTest::addColumn<QDateTime>("instante");
    QTest::addColumn<QString>("texto");
    QTest::newRow("invierno") << QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC)
                              << u"2026-01-15T13:00:00+01:00"_s;
    QTest::newRow("verano") << QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC)
                            << u"2026-07-15T14:00:00+02:00"_s;
    // The night the clocks go back: the same local time twice, told apart by the offset.
    QTest::newRow("antes del cambio") << QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC)
                                      << u"2026-10-25T02:30:00+02:00"_s;
    // These two instants are one hour apart in UTC, so only the round trip in momento() shows
    // whether the right offset was chosen.
    QTest::newRow("después del cambio") << QDateTime(QDate(2026, 10, 25), QTime(1, 30), Qt::UTC)
                                        << u"2026-10-25T02:30:00+01:00"_s;
}

// Checks both directions: the formatted text, and that parsing it back and converting to UTC gives
// the original instant, which fails whenever the offset is wrong.
void TstRegistroFacturacion::momento()
{
    QFETCH(QDateTime, instante);
    QFETCH(QString, texto);
    QCOMPARE(momentoRegistro(instante), texto);
    QCOMPARE(QDateTime::fromString(texto, Qt::ISODate).toUTC(), instante);
}

// The slash of the serial number is percent-encoded as %2F, the date is written day-month-year,
// and the amount gets two decimals (1234.5 becomes 1234.50).
void TstRegistroFacturacion::urlQr()
{
    QCOMPARE(urlQrFactura(u"89890001K"_s, u"0007A/2026"_s, QDate(2026, 3, 1), 1234.5),
             u"https://www2.agenciatributaria.gob.es/wlpl/TIKE-CONT/ValidarQR?nif=89890001K&"
             "numserie=0007A%2F2026&fecha=01-03-2026&importe=1234.50"_s);
    // A tiny negative amount rounds to 0.00 without a minus sign; a whole negative amount keeps
    // it.
    QCOMPARE(importeRegistro(-0.001), u"0.00"_s);
    QCOMPARE(importeRegistro(-27), u"-27.00"_s);
}

// Registers an alta for each of two invoices and then an anulación of the first. It checks the
// links, the invoice types, the amounts, the stored chain head and the chain check, and then that
// invalid input stores nothing.
void TstRegistroFacturacion::altaYAnulacionEncadenadas()
{
    Conexion &bd = bd_.conexion();
    const qint64 f1 = factura(u"0001A/2026"_s, 100);
    // An empty cif stores the second customer without a tax number.
    const qint64 f2 = factura(u"0002A/2026"_s, 200, QString());
    QVERIFY(f1 > 0 && f2 > 0);
    const ConfiguracionVerifactu cfg = configuracion();
    const auto a1 = registrarFactura(bd, cfg, f1, TipoRegistroFacturacion::Alta);
    QVERIFY2(a1, qPrintable(a1.error.texto));
    const auto a2 = registrarFactura(bd, cfg, f2, TipoRegistroFacturacion::Alta);
    QVERIFY2(a2, qPrintable(a2.error.texto));
    const auto b1 = registrarFactura(bd, cfg, f1, TipoRegistroFacturacion::Anulacion);
    QVERIFY2(b1, qPrintable(b1.error.texto));

    // The first starts the chain; each one after it carries the one before.
    QVERIFY(a1.valor.huella.huellaAnterior.isEmpty());
    QCOMPARE(a2.valor.huella.huellaAnterior, a1.valor.valorHuella);
    QCOMPARE(b1.valor.huella.huellaAnterior, a2.valor.valorHuella);
    QCOMPARE(a1.valor.huella.tipoFactura, u"F1"_s);
    // No tax number of the customer: a simplified invoice.
    QCOMPARE(a2.valor.huella.tipoFactura, u"F2"_s);
    // VAT on the base after the discount: 90 at 21 %.
    QCOMPARE(a1.valor.baseImponible, 90.0);
    // The amounts go through importeRegistro, so the check is on the two-decimal text and not on
    // floating equality: 90 × 0.21 = 18.90 and 90 + 18.90 = 108.90.
    QCOMPARE(importeRegistro(a1.valor.huella.cuotaTotal), u"18.90"_s);
    QCOMPARE(importeRegistro(a1.valor.huella.importeTotal), u"108.90"_s);
    // Every stored fingerprint must be recomputable from the record's own fields.
    for (const auto *r : {&a1.valor, &a2.valor, &b1.valor})
        QCOMPARE(r->valorHuella, huellaSha256(cadenaHuella(r->huella)));
    // Times never go back along the chain.
    QVERIFY(QDateTime::fromString(a1.valor.huella.momento, Qt::ISODate)
            < QDateTime::fromString(a2.valor.huella.momento, Qt::ISODate));

    // After its anulación the first invoice has no current alta (code 0), while the second keeps
    // its own.
    QCOMPARE(altaVigente(bd, f1).valor.codigo, 0);
    QCOMPARE(altaVigente(bd, f2).valor.codigo, a2.valor.codigo);
    // cadenafacturacion holds a single row, the head of the chain, whose fingerprint is the last
    // record written, here the anulación.
    TablaResultado cabeza;
    VERIFICAR_BD(
            bd.consultar(u"SELECT huella, codigoregistro FROM cadenafacturacion"_s, {}, cabeza),
            bd);
    QCOMPARE(cabeza.filas(), 1);
    QCOMPARE(cabeza.valor(0, u"huella").toString(), b1.valor.valorHuella);
    // The chain check walks all three records; primerRoto 0 means no broken link was found.
    const auto comprobacion = comprobarCadena(bd);
    QVERIFY(comprobacion);
    QCOMPARE(comprobacion.valor.revisados, 3);
    QCOMPARE(comprobacion.valor.primerRoto, 0);

    // An invoice without number, an issuer without valid tax number: nothing stored.
    VERIFICAR_BD(bd.ejecutar(u"UPDATE factura SET numero = '' WHERE codigo = :p"_s, {{u"p"_s, f2}}),
                 bd);
    QVERIFY(!registrarFactura(bd, cfg, f2, TipoRegistroFacturacion::Alta));
    ConfiguracionVerifactu sinNif = cfg;
    sinNif.nif = u"123"_s;
    QVERIFY(!registrarFactura(bd, sinNif, f1, TipoRegistroFacturacion::Alta));
    // Still three records: neither rejected call added one.
    QCOMPARE(comprobarCadena(bd).valor.revisados, 3);
}

// Changing the fingerprint or an amount, or deleting, must be refused by the database; only the
// response columns estado and csv may be written.
void TstRegistroFacturacion::registrosInalterables_data()
{
    QTest::addColumn<QString>("sentencia");
    QTest::addColumn<bool>("admitida");
    QTest::newRow("cambiar la huella") << u"UPDATE registrofacturacion SET huella = 'X'"_s << false;
    QTest::newRow("cambiar el importe")
            << u"UPDATE registrofacturacion SET importetotal = 1"_s << false;
    QTest::newRow("borrar") << u"DELETE FROM registrofacturacion"_s << false;
    QTest::newRow("anotar la respuesta")
            << u"UPDATE registrofacturacion SET estado = 'aceptado', csv = 'A-1'"_s << true;
}

// Each row stores one record, runs its statement and expects success or refusal. A refusal's error
// text must mention the records, and the chain must stay intact in either case.
void TstRegistroFacturacion::registrosInalterables()
{
    QFETCH(QString, sentencia);
    QFETCH(bool, admitida);
    Conexion &bd = bd_.conexion();
    const qint64 f = factura(u"0001A/2026"_s, 100);
    QVERIFY(registrarFactura(bd, configuracion(), f, TipoRegistroFacturacion::Alta));
    QCOMPARE(bd.ejecutar(sentencia), admitida);
    if (!admitida)
        QVERIFY2(bd.ultimoError().texto.contains(u"registro de facturación"_s),
                 qPrintable(bd.ultimoError().texto));
    QCOMPARE(comprobarCadena(bd).valor.primerRoto, 0);
}

// Drops the guard trigger, changes the amount of the second of three records, and expects the
// chain check to name that record by its key, with the fingerprint-mismatch reason.
void TstRegistroFacturacion::cadenaRotaSeDetecta()
{
    Conexion &bd = bd_.conexion();
    const ConfiguracionVerifactu cfg = configuracion();
    for (int i = 1; i <= 3; ++i) {
        const qint64 f = factura(u"000%1A/2026"_s.arg(i), 100 * i);
        QVERIFY(registrarFactura(bd, cfg, f, TipoRegistroFacturacion::Alta));
    }
    // Somebody with the rights to drop the guard rewrites an amount.
    VERIFICAR_BD(bd.ejecutar(u"DROP TRIGGER registrofacturacion_sin_cambios"_s), bd);
    VERIFICAR_BD(bd.ejecutar(u"UPDATE registrofacturacion SET importetotal = 1 WHERE numserie = "
                             "'0002A/2026'"_s),
                 bd);
    // The check itself succeeds even though the chain is broken; the break is reported through
    // primerRoto and motivo.
    const auto c = comprobarCadena(bd);
    QVERIFY(c);
    TablaResultado t;
    VERIFICAR_BD(bd.consultar(u"SELECT codigo FROM registrofacturacion WHERE numserie = "
                              "'0002A/2026'"_s,
                              {}, t),
                 bd);
    QCOMPARE(c.valor.primerRoto, t.valor(0, u"codigo").toLongLong());
    QCOMPARE(c.valor.motivo, u"su huella no corresponde a sus datos"_s);
    // The guard comes back for the tests that follow: the creation script adds what is missing.
    EjecutorScript script(bd);
    QVERIFY(script.ejecutarFichero(BaseDatosPrueba::carpetaEsquema() + u"/crear_tablas.sql"_s));
    // With the trigger back in place, deleting is refused again.
    QVERIFY(!bd.ejecutar(u"DELETE FROM registrofacturacion"_s));
}

// 200 invoices are shared among four threads, each on its own connection. Thread p takes invoices
// p, p+4, p+8 and so on, so all four compete for the chain head at the same time.
void TstRegistroFacturacion::cuatroPuestosALaVez()
{
    std::vector<qint64> facturas;
    for (int i = 0; i < 200; ++i) {
        // Numbers run from 0001A/2026 to 0200A/2026, padded to four digits, with bases 10 to 209.
        facturas.push_back(factura(u"%1A/2026"_s.arg(i + 1, 4, 10, QLatin1Char('0')), 10 + i));
        QVERIFY(facturas.back() > 0);
    }
    const ConfiguracionVerifactu cfg = configuracion();
    std::atomic<int> fallos = 0;
    // The error texts go into a QStringList shared by the threads, so appending is done under the
    // mutex, while the failure count uses an atomic.
    QStringList errores;
    std::mutex m;
    std::vector<std::thread> puestos;
    for (int p = 0; p < 4; ++p) {
        puestos.emplace_back([&, p] {
            Conexion conexion;
            if (!conexion.conectar(bd_.parametros())) {
                ++fallos;
                return;
            }
            for (int i = p; i < 200; i += 4) {
                const auto r = registrarFactura(conexion, cfg, facturas[static_cast<size_t>(i)],
                                                TipoRegistroFacturacion::Alta);
                if (!r) {
                    ++fallos;
                    const std::lock_guard<std::mutex> g(m);
                    errores << r.error.texto;
                }
            }
        });
    }
    for (std::thread &t : puestos)
        t.join();
    // On failure, every error text collected from the threads is shown, one per line.
    QVERIFY2(fallos == 0, qPrintable(errores.join(u'\n')));
    Conexion &bd = bd_.conexion();
    const auto c = comprobarCadena(bd);
    QVERIFY(c);
    QCOMPARE(c.valor.revisados, 200);
    QCOMPARE(c.valor.primerRoto, 0);
    // One chain: no two records follow the same one.
    TablaResultado t;
    // 200 distinct previous fingerprints among 200 rows means no two records share a predecessor,
    // so the chain never forked.
    VERIFICAR_BD(bd.consultar(u"SELECT COUNT(DISTINCT huellaanterior), COUNT(*) FROM "
                              "registrofacturacion"_s,
                              {}, t),
                 bd);
    QCOMPARE(t.columna(0).entero(0), 200);
    QCOMPARE(t.columna(1).entero(0), 200);
}

// Four threads call asegurarAlta on the same invoice. All calls must succeed, only one may report
// that it created the alta, and the table must end with one record.
void TstRegistroFacturacion::mismaFacturaDesdeVariosPuestos()
{
    const qint64 f = factura(u"0001A/2026"_s, 100);
    const ConfiguracionVerifactu cfg = configuracion();
    std::atomic<int> hechas = 0;
    std::atomic<int> fallos = 0;
    std::vector<std::thread> puestos;
    for (int p = 0; p < 4; ++p) {
        puestos.emplace_back([&] {
            Conexion conexion;
            if (!conexion.conectar(bd_.parametros())) {
                ++fallos;
                return;
            }
            // hecha is counted only when asegurarAlta succeeds.
            bool hecha = false;
            if (!asegurarAlta(conexion, cfg, f, &hecha))
                ++fallos;
            else if (hecha)
                ++hechas;
        });
    }
    for (std::thread &t : puestos)
        t.join();
    // Issued at once from four workstations: one record.
    QCOMPARE(fallos.load(), 0);
    QCOMPARE(hechas.load(), 1);
    TablaResultado t;
    VERIFICAR_BD(bd_.conexion().consultar(u"SELECT COUNT(*) FROM registrofacturacion"_s, {}, t),
                 bd_.conexion());
    QCOMPARE(t.columna(0).entero(0), 1);
}

void TstRegistroFacturacion::peticionValidaElEsquema()
{
    const QString xmllint = QStandardPaths::findExecutable(u"xmllint"_s);
    // Without xmllint the test is skipped on a developer machine but fails when CI is set to true.
    if (xmllint.isEmpty()) {
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL("Falta la herramienta xmllint");
        QSKIP("Falta la herramienta xmllint");
    }
    Conexion &bd = bd_.conexion();
    const ConfiguracionVerifactu cfg = configuracion();
    const qint64 f1 = factura(u"0001A/2026"_s, 100);
    // A base of 250.5 with no customer tax number, so this invoice is simplified.
    const qint64 f2 = factura(u"0002A/2026"_s, 250.5, QString());
    QVERIFY(registrarFactura(bd, cfg, f1, TipoRegistroFacturacion::Alta));
    QVERIFY(registrarFactura(bd, cfg, f2, TipoRegistroFacturacion::Alta));
    // The extra true argument produces a record with <sf:Subsanacion>S</sf:Subsanacion>, checked
    // below as the third row.
    QVERIFY(registrarFactura(bd, cfg, f1, TipoRegistroFacturacion::Alta, true));
    QVERIFY(registrarFactura(bd, cfg, f2, TipoRegistroFacturacion::Anulacion));
    TablaResultado t;
    VERIFICAR_BD(bd.consultar(u"SELECT xml FROM registrofacturacion ORDER BY codigo"_s, {}, t), bd);
    std::vector<QString> registros;
    for (qsizetype i = 0; i < t.filas(); ++i)
        registros.push_back(t.valor(i, u"xml").toString());
    // Rows come in key order: two altas, the correction and the anulación.
    QCOMPARE(registros.size(), size_t(4));
    QVERIFY(registros[2].contains(u"<sf:Subsanacion>S</sf:Subsanacion>"_s));
    QVERIFY(registros[3].contains(u"RegistroAnulacion"_s));
    // All four stored XML fragments are wrapped into one request under the issuer's name and tax
    // number.
    const QByteArray peticion = xmlPeticion(cfg.nombre, cfg.nif, registros);
    QTemporaryDir carpeta;
    const QString fichero = carpeta.filePath(u"peticion.xml"_s);
    QFile f(fichero);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(peticion);
    f.close();
    QProcess proceso;
    // --nonet keeps xmllint off the network, --noout prints only errors, and exit code 0 means the
    // request matches SuministroLR.xsd.
    proceso.start(xmllint,
                  {u"--nonet"_s, u"--noout"_s, u"--schema"_s,
                   carpetaVerifactu() + u"/SuministroLR.xsd"_s, fichero});
    // Waits at most 60 seconds for xmllint to finish.
    QVERIFY(proceso.waitForFinished(60000));
    // On failure the message shows xmllint's errors followed by the whole request.
    QVERIFY2(proceso.exitCode() == 0,
             qPrintable(QString::fromUtf8(proceso.readAllStandardError()) + u"\n"_s
                        + QString::fromUtf8(peticion)));
}

QTEST_GUILESS_MAIN(TstRegistroFacturacion)
#include "tst_registrofacturacion.moc"

/*
 * Qt Test suite that drives the document dialog TformGestionDocumental against a real test
 * database: attaching files (size, path-length and record checks, binary round trips, server
 * packet limit), listing per label and record, deleting, viewing through private copies,
 * downloading and e-mailing. initTestCase connects md().bd once for every test. init empties the
 * documento table and resets session and configuration values before each test. The dialog's
 * message boxes go through the MensajesGrabados recorder, whose queued answers stand in for the
 * user's replies. The global hooks abridorFicheros, elegirFicheroDescarga and abrirSeleccionCodigo
 * are replaced by capturing lambdas and cleared in cleanup, so a lambda never outlives the test
 * whose locals it holds.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "Configuracion.h"
#include "DatosSesion.h"
#include "MensajesGrabados.h"
#include "RejillaDatos.h"
#include "TablaResultado.h"
#include "UnidadGestionDocumental.h"
#include "UnidadModuloDatos.h"
#include "UnidadSeleccionMultipleEmail.h"
#include "VistaEdicion.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

using Tipo = Mensajes::Tipo;
using Grabado = MensajesGrabados::Registro;

// Default attachment limit in bytes, 2 × 1048576, which the dialog shows as "2,00 MB"; init
// restores it because limitePaquete raises it.
constexpr qint64 maximoPorDefecto = 2097152;

// `tamano` bytes of text, lines of letters.
QByteArray texto(qint64 tamano)
{
    // Builds exactly `tamano` bytes by repeating a 49-byte line and cutting the excess: for 100
    // the line is appended three times (147 bytes) and truncated to 100; for 0 the result is
    // empty.
    QByteArray b;
    b.reserve(tamano);
    const QByteArray linea = "Linea de prueba del documento adjunto 0123456789\n";
    while (b.size() < tamano)
        b.append(linea);
    b.truncate(tamano);
    return b;
}

// `tamano` random bytes with runs of zeros among them.
QByteArray aleatorio(qint64 tamano)
{
    // Content is uninitialized until the loop below fills every byte.
    QByteArray b(tamano, Qt::Uninitialized);
    // A fixed seed makes the bytes the same on every run, so a failing checksum can be reproduced.
    QRandomGenerator gen(20240611);
    for (qint64 i = 0; i < tamano; ++i)
        b[i] = static_cast<char>(gen.bounded(256));
    // Zeros every 4096 bytes, plus the first and last byte, put NUL bytes inside, at the start and
    // at the end of the content, where text handling would cut or lose them.
    for (qint64 i = 0; i < tamano; i += 4096)
        b[i] = '\0';
    b[0] = '\0';
    b[tamano - 1] = '\0';
    return b;
}

// Succeeds only when the file opens and every byte is written; Truncate makes an existing longer
// file end up exactly as long as the new content.
bool escribir(const QString &ruta, const QByteArray &contenido)
{
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && f.write(contenido) == contenido.size();
}

// Returns an empty array when the file cannot be opened, which callers cannot tell apart from an
// empty file.
QByteArray leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The nine owner/group/other read-write-execute bits; masking with them drops the other flags
// QFile::permissions reports, such as the ReadUser family, so comparisons look only at these bits.
constexpr QFileDevice::Permissions permisosVisibles = QFileDevice::ReadOwner
        | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
        | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

// Test object whose private slots QTest runs in declaration order, each *_data slot supplying rows
// for the slot of the same name; the private helpers insert and inspect rows of the documento
// table directly, bypassing the dialog.
class TstGestionDocumental : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void nombreDeRuta_data();
    void nombreDeRuta();

    void insertar_data();
    void insertar();
    void idRegistroNoNumerico_data();
    void idRegistroNoNumerico();
    void binarioIntegro();
    void otroDocumento();
    void limitePaquete();
    void tamanoTabla();

    void ficheroSoltado();
    void ficheroExaminado();

    void listarSoloDelRegistro();
    void eliminar();
    void eliminarSinPermiso();
    void listaVaciaNoDiceNada();
    void visualizarCopiaPrivada();
    void visualizarSinPrograma();
    void sinDatos_data();
    void sinDatos();
    void ficheroPorRutaDesaparecido_data();
    void ficheroPorRutaDesaparecido();
    void porRutaSeAbreElOriginal();
    void descargar();
    void email();

private:
    std::unique_ptr<TformGestionDocumental> adjuntar(const QString &ruta);
    qint64 documento(const QString &etiqueta, qint64 registro, const QString &ruta, bool enBD,
                     const QVariant &contenido, const QString &nombre = u"doc"_s);
    qint64 contarDocumentos();
    TablaResultado filas();

    // Test database shared by all tests; its connection parameters are reused whenever
    // limitePaquete reconnects.
    BaseDatosPrueba bd_;
    // Temporary folder handed to aislarAjustes for the whole run.
    QTemporaryDir carpeta_;
    // Temporary folder for the files the tests attach, download to and write scripts into.
    QTemporaryDir ficheros_;
    // Recreated in init and destroyed in cleanup, so each test sees only its own messages and
    // queued answers.
    std::unique_ptr<MensajesGrabados> mensajes_;
};

void TstGestionDocumental::initTestCase()
{
    // Both temporary folders must exist before anything is put in them; a failure here aborts the
    // whole run.
    QVERIFY(carpeta_.isValid());
    QVERIFY(ficheros_.isValid());
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    // One connection serves every test; the tests reach it only through md().bd.
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
}

void TstGestionDocumental::init()
{
    // Each test starts with an empty documento table, so the counts and row indexes checked
    // afterwards only include that test's own rows.
    QVERIFY(bd_.vaciarTablas({u"documento"_s}));
    mensajes_ = std::make_unique<MensajesGrabados>();
    // User 7 is what insertar expects in the codusuarioa column; puedeModificar is set each time
    // in case a test changed it.
    datosSesion().codigoUsuario = 7;
    datosSesion().puedeModificar = true;
    datosConfiguracion().ficheroAdjuntoTamanoMaximo = maximoPorDefecto;
}

void TstGestionDocumental::cleanup()
{
    // Clearing the hooks keeps a lambda that captured a finished test's locals from being called
    // later.
    abridorFicheros() = {};
    elegirFicheroDescarga() = {};
    abrirSeleccionCodigo = nullptr;
    mensajes_.reset();
}

// Prepares the dialog for attaching to label "Notas", record "7", with the given path and the name
// "Informe"; insertar checks exactly these values in the stored row.
std::unique_ptr<TformGestionDocumental> TstGestionDocumental::adjuntar(const QString &ruta)
{
    auto v = std::make_unique<TformGestionDocumental>();
    v->prepararAdjuntar(u"Notas"_s, u"7"_s);
    v->campoDocumento()->setText(ruta);
    v->campoNombre()->setText(u"Informe"_s);
    return v;
}

// Inserts a row straight into documento, without the dialog; a null QVariant as content stores
// NULL. Returns the new code, or 0 when the statement fails, which is why callers check for a
// result greater than 0.
qint64 TstGestionDocumental::documento(const QString &etiqueta, qint64 registro,
                                       const QString &ruta, bool enBD, const QVariant &contenido,
                                       const QString &nombre)
{
    ResultadoEjecucion r;
    if (!md().bd.ejecutar(u"INSERT INTO documento (nombre, ventana, codigoregistro, ruta, "
                          "guardarbd, documento) VALUES (:pNombre, :pVentana, :pCodReg, :pRuta, "
                          ":pGuardarBD, :pDocumento)"_s,
                          {{u"pNombre"_s, nombre},
                           {u"pVentana"_s, etiqueta},
                           {u"pCodReg"_s, registro},
                           {u"pRuta"_s, ruta},
                           {u"pGuardarBD"_s, enBD ? u"S"_s : u"N"_s},
                           {u"pDocumento"_s, contenido}},
                          &r))
        return 0;
    // nuevoCodigo is the code the server assigned to the inserted row.
    return static_cast<qint64>(r.nuevoCodigo);
}

qint64 TstGestionDocumental::contarDocumentos()
{
    TablaResultado t;
    // -1 tells a failed query, or a result without exactly one row, apart from a genuinely empty
    // table.
    if (!md().bd.consultar(u"SELECT COUNT(*) n FROM documento"_s, {}, t) || t.filas() != 1)
        return -1;
    return t.entero(0, u"n");
}

TablaResultado TstGestionDocumental::filas()
{
    TablaResultado t;
    // Null flag, byte length and MD5 are computed on the server, so stored content is checked
    // without fetching it; on failure a warning is logged and an empty table is returned, which
    // then fails the callers' row counts.
    if (!md().bd.consultar(u"SELECT codigo, nombre, ruta, guardarbd, ventana, codigoregistro, "
                           "documento IS NULL sincontenido, OCTET_LENGTH(documento) longitud, "
                           "MD5(documento) md5 FROM documento ORDER BY codigo"_s,
                           {}, t))
        qWarning("%s", qPrintable(md().bd.ultimoError().texto));
    return t;
}

// The name a copy takes: the last part of a Windows or Unix path, never a folder name.
void TstGestionDocumental::nombreDeRuta_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("windows") << u"C:\\Docs\\factura.pdf"_s << u"factura.pdf"_s;
    QTest::newRow("unix") << u"/home/a/b.txt"_s << u"b.txt"_s;
    // Backslash and slash both count as separators in the same path.
    QTest::newRow("mezcla") << u"C:\\Docs/sub\\x.doc"_s << u"x.doc"_s;
    QTest::newRow("sin carpeta") << u"nota.txt"_s << u"nota.txt"_s;
    // Names that are only "." or "..", a path ending in a separator, and an empty path all fall
    // back to "documento".
    QTest::newRow("punto punto") << u".."_s << u"documento"_s;
    QTest::newRow("punto") << u"."_s << u"documento"_s;
    QTest::newRow("acaba en punto punto") << u"C:\\x\\.."_s << u"documento"_s;
    QTest::newRow("acaba en barra") << u"/home/a/"_s << u"documento"_s;
    QTest::newRow("vacia") << QString() << u"documento"_s;
    // Control characters are removed from the name ("a\x01b.txt" gives "ab.txt"); when nothing
    // remains, or what remains is "..", the fallback applies again.
    QTest::newRow("control") << u"/tmp/a\x01"
                                "b.txt"_s
                             << u"ab.txt"_s;
    QTest::newRow("solo control") << u"/tmp/\x01\x02"_s << u"documento"_s;
    QTest::newRow("punto punto con control") << u"/tmp/.\x01."_s << u"documento"_s;
}

void TstGestionDocumental::nombreDeRuta()
{
    QFETCH(QString, ruta);
    QFETCH(QString, esperado);
    // Calls the free function directly, without any dialog.
    QCOMPARE(nombreFicheroDeRuta(ruta), esperado);
}

// What is checked before a document is stored, and what is stored.
void TstGestionDocumental::insertar_data()
{
    QTest::addColumn<QString>("clase"); // fichero, falta, carpeta, larga
    QTest::addColumn<qint64>("tamano");
    QTest::addColumn<bool>("enBD");
    // Any value of zero or more is the Mensajes::Tipo of the single message expected instead of
    // storing.
    QTest::addColumn<int>("tipo"); // -1: only the question after storing it
    QTest::addColumn<QString>("mensaje");

    const int ninguno = -1;
    // 3 × 1048576 bytes against the 2 MB limit; sizes are shown in MB with two decimals and a
    // comma.
    QTest::newRow("3 MB en la base de datos")
            << u"fichero"_s << qint64(3 * 1048576) << true << int(Tipo::Informacion)
            << u"El tamaño del fichero seleccionado excede el máximo permido para adjuntar: "
               "\n\n  Tamaño fichero: 3,00 MB\n  Tamaño máximo: 2,00 MB"_s;
    // 2097153 bytes still prints as "2,00 MB" yet is refused, so the check compares bytes, not the
    // rounded figure.
    QTest::newRow("un byte más del máximo")
            << u"fichero"_s << maximoPorDefecto + 1 << true << int(Tipo::Informacion)
            << u"El tamaño del fichero seleccionado excede el máximo permido para adjuntar: "
               "\n\n  Tamaño fichero: 2,00 MB\n  Tamaño máximo: 2,00 MB"_s;
    // Exactly the maximum is accepted: the limit is inclusive.
    QTest::newRow("justo el máximo")
            << u"fichero"_s << maximoPorDefecto << true << ninguno << QString();
    // An empty file is stored as well, as a zero-length content.
    QTest::newRow("vacío") << u"fichero"_s << qint64(0) << true << ninguno << QString();
    QTest::newRow("no existe") << u"falta"_s << qint64(0) << true << int(Tipo::Aviso)
                               << u"El fichero seleccionado no existe."_s;
    // A folder is reported with the same message as a missing file.
    QTest::newRow("una carpeta") << u"carpeta"_s << qint64(0) << true << int(Tipo::Aviso)
                                 << u"El fichero seleccionado no existe."_s;
    // By path nothing is read: neither the size nor whether it exists matter.
    QTest::newRow("por ruta, 3 MB")
            << u"fichero"_s << qint64(3 * 1048576) << false << ninguno << QString();
    QTest::newRow("por ruta, no existe")
            << u"falta"_s << qint64(0) << false << ninguno << QString();
    // The 255-character path limit applies whether or not the content goes into the database.
    QTest::newRow("ruta de 256 caracteres")
            << u"larga"_s << qint64(256) << false << int(Tipo::Aviso)
            << u"La ruta del fichero no puede tener más de 255 caracteres."_s;
    QTest::newRow("ruta de 256 caracteres en la base de datos")
            << u"larga"_s << qint64(256) << true << int(Tipo::Aviso)
            << u"La ruta del fichero no puede tener más de 255 caracteres."_s;
    // The largest accepted length, one below the refused 256.
    QTest::newRow("ruta de 255 caracteres")
            << u"larga"_s << qint64(255) << false << ninguno << QString();
}

void TstGestionDocumental::insertar()
{
    QFETCH(QString, clase);
    QFETCH(qint64, tamano);
    QFETCH(bool, enBD);
    QFETCH(int, tipo);
    QFETCH(QString, mensaje);

    QString ruta;
    QByteArray contenido;
    if (clase == u"fichero"_s) {
        // Written with exactly `tamano` bytes of text so the stored length and MD5 can be compared
        // later.
        ruta = ficheros_.filePath(u"insertar.txt"_s);
        contenido = texto(tamano);
        QVERIFY(escribir(ruta, contenido));
    } else if (clase == u"falta"_s) {
        ruta = ficheros_.filePath(u"no-existe.pdf"_s);
    } else if (clase == u"carpeta"_s) {
        ruta = ficheros_.filePath(u"una-carpeta"_s);
        QVERIFY(QDir().mkpath(ruta));
    } else {
        // "/tmp/" (5) + (tamano − 9) 'ñ' + ".pdf" (4) gives tamano characters, e.g. 247 'ñ' for
        // 256; since 'ñ' is one QChar but two UTF-8 bytes, the limit being tested counts
        // characters.
        ruta = u"/tmp/"_s;
        ruta += QString(tamano - ruta.size() - 4, u'ñ') + u".pdf"_s;
        QCOMPARE(ruta.size(), tamano);
    }

    auto v = adjuntar(ruta);
    v->campoVersion()->setText(u"1.0"_s);
    v->campoInfo()->setPlainText(u"Notas del documento"_s);
    v->casillaGuardarBD()->setChecked(enBD);
    // For rows expected to store, the question "añadir otro" that follows a successful insert is
    // answered No in advance, so the dialog closes as accepted.
    if (tipo < 0)
        mensajes_->responder(false);
    const bool guardado = v->bInsertarClick();

    // A refusal leaves exactly one message, no row, and the dialog not accepted (result 0).
    if (tipo >= 0) {
        QCOMPARE(mensajes_->registros(), (QList<Grabado> {{Tipo(tipo), mensaje}}));
        QVERIFY(!guardado);
        QCOMPARE(contarDocumentos(), qint64(0));
        QCOMPARE(v->result(), 0);
        return;
    }
    QVERIFY(guardado);
    QCOMPARE(mensajes_->registros(),
             (QList<Grabado> {
                     {Tipo::PreguntaSiNo,
                      u"Documento añadido correctamente ¿Desea añadir otro documento?"_s}}));
    const TablaResultado t = filas();
    QCOMPARE(t.filas(), qsizetype(1));
    QCOMPARE(t.texto(0, u"ruta"), ruta);
    QCOMPARE(t.texto(0, u"nombre"), u"Informe"_s);
    QCOMPARE(t.texto(0, u"ventana"), u"Notas"_s);
    QCOMPARE(t.entero(0, u"codigoregistro"), qint64(7));
    QCOMPARE(t.texto(0, u"guardarbd"), enBD ? u"S"_s : u"N"_s);
    // A document kept by path has NULL content, so sincontenido is 1 and no length or MD5 is
    // compared.
    QCOMPARE(t.entero(0, u"sincontenido"), enBD ? qint64(0) : qint64(1));
    if (enBD) {
        QCOMPARE(t.entero(0, u"longitud"), tamano);
        QCOMPARE(t.texto(0, u"md5"),
                 QString::fromLatin1(
                         QCryptographicHash::hash(contenido, QCryptographicHash::Md5).toHex()));
    }
    TablaResultado resto;
    // The remaining columns are read separately to check the version, the info text, the user from
    // the session and that a creation date was set.
    VERIFICAR_BD(md().bd.consultar(u"SELECT version, caracteristicas, codusuarioa, fechaalta, "
                                   "fechaa FROM documento"_s,
                                   {}, resto),
                 md().bd);
    QCOMPARE(resto.texto(0, u"version"), u"1.0"_s);
    QCOMPARE(resto.texto(0, u"caracteristicas"), u"Notas del documento"_s);
    QCOMPARE(resto.entero(0, u"codusuarioa"), qint64(7));
    QVERIFY(!resto.columna(resto.indice(u"fechaalta")).esNulo(0));
    QCOMPARE(v->result(), int(QDialog::Accepted));
}

void TstGestionDocumental::idRegistroNoNumerico_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("letras") << u"7a"_s;
    QTest::newRow("vacío") << QString();
    QTest::newRow("decimal") << u"1.5"_s;
    // Twenty digits exceed the qint64 range (at most nineteen digits), so the text does not parse
    // as a record number.
    QTest::newRow("demasiado grande") << u"99999999999999999999"_s;
}

void TstGestionDocumental::idRegistroNoNumerico()
{
    QFETCH(QString, id);
    const QString ruta = ficheros_.filePath(u"id.txt"_s);
    QVERIFY(escribir(ruta, "hola"));
    TformGestionDocumental v;
    // The record id is only checked when inserting; prepararAdjuntar accepts any text.
    v.prepararAdjuntar(u"Notas"_s, id);
    v.campoDocumento()->setText(ruta);
    // Each of these ids yields exactly one Error message and no row.
    QVERIFY(!v.bInsertarClick());
    QCOMPARE(mensajes_->registros().size(), qsizetype(1));
    QCOMPARE(mensajes_->registros().front().tipo, Tipo::Error);
    QCOMPARE(contarDocumentos(), qint64(0));
}

// Binary content, zeros included, arrives whole.
void TstGestionDocumental::binarioIntegro()
{
    // 1,500,000 random bytes stay under the 2 MB limit and contain zeros every 4096 bytes.
    const QByteArray contenido = aleatorio(1500000);
    const QString ruta = ficheros_.filePath(u"binario.bin"_s);
    QVERIFY(escribir(ruta, contenido));
    auto v = adjuntar(ruta);
    mensajes_->responder(false);
    QVERIFY(v->bInsertarClick());
    const TablaResultado t = filas();
    QCOMPARE(t.filas(), qsizetype(1));
    QCOMPARE(t.entero(0, u"longitud"), qint64(1500000));
    QCOMPARE(t.texto(0, u"md5"),
             QString::fromLatin1(
                     QCryptographicHash::hash(contenido, QCryptographicHash::Md5).toHex()));
}

// "Sí" to adding another keeps the record and clears the document's own fields; "No" closes.
void TstGestionDocumental::otroDocumento()
{
    const QString ruta = ficheros_.filePath(u"otro.txt"_s);
    QVERIFY(escribir(ruta, "contenido"));
    TformGestionDocumental v;
    v.prepararAdjuntar(u"Contactos"_s, u"42"_s);
    // Choosing the file by browsing also fills the info field, which the check below relies on.
    v.tomarFichero(ruta);
    v.campoVersion()->setText(u"2"_s);
    QVERIFY(!v.campoInfo()->toPlainText().isEmpty());
    // Yes to "añadir otro" keeps the dialog open (result 0) with label and record kept, and clears
    // path, name, version and info.
    mensajes_->responder(true);
    QVERIFY(v.bInsertarClick());
    QCOMPARE(v.result(), 0);
    QCOMPARE(v.listaTabla()->currentText(), u"Contactos"_s);
    QCOMPARE(v.campoIdRegistro()->text(), u"42"_s);
    QVERIFY(v.campoDocumento()->text().isEmpty());
    QVERIFY(v.campoNombre()->text().isEmpty());
    QVERIFY(v.campoVersion()->text().isEmpty());
    QVERIFY(v.campoInfo()->toPlainText().isEmpty());

    // The second one goes to the same record.
    v.tomarFichero(ruta);
    // The second insert is answered No, which accepts the dialog.
    mensajes_->responder(false);
    QVERIFY(v.bInsertarClick());
    QCOMPARE(v.result(), int(QDialog::Accepted));
    TablaResultado t;
    VERIFICAR_BD(md().bd.consultar(u"SELECT COUNT(*) n FROM documento WHERE ventana = "
                                   "'Contactos' AND codigoregistro = 42"_s,
                                   {}, t),
                 md().bd);
    QCOMPARE(t.entero(0, u"n"), qint64(2));
    // No queued answer is left over: exactly two questions were asked.
    QCOMPARE(mensajes_->respuestasPendientes(), qsizetype(0));
}

// A file the server would refuse is turned away before it is sent, and the connection lives on.
void TstGestionDocumental::limitePaquete()
{
    TablaResultado t;
    // The server's global packet limit, so the test can build a file just above what the dialog
    // must allow.
    VERIFICAR_BD(md().bd.consultar(u"SELECT @@global.max_allowed_packet p"_s, {}, t), md().bd);
    const qint64 original = t.entero(0, u"p");
    qint64 paquete = original;
    // Restores the original limit and reconnects even when a check fails part way, so later tests
    // get the usual server setting.
    auto restaurar = qScopeGuard([&] {
        if (paquete != original) {
            (void)md().bd.ejecutar(u"SET GLOBAL max_allowed_packet = "_s
                                   + QString::number(original));
            md().bd.desconectar();
            (void)md().bd.conectar(bd_.parametros());
        }
    });
    // Above 20 MB the limit is lowered to 2 MB to keep the test file small; reconnecting is needed
    // because a global value only applies to sessions opened afterwards.
    if (original > 20 * 1048576) {
        paquete = 2 * 1048576;
        VERIFICAR_BD(
                md().bd.ejecutar(u"SET GLOBAL max_allowed_packet = "_s + QString::number(paquete)),
                md().bd);
        md().bd.desconectar();
        VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    }
    // One byte over the packet limit minus 65536: with paquete 2097152 the file is 2031617 bytes,
    // so the dialog has to keep a 64 KiB margin below the packet size for the rest of the
    // statement.
    const qint64 tamano = paquete - 65536 + 1;
    // Raising the application's own limit to 64 MB makes the server limit the only reason to
    // refuse the file.
    datosConfiguracion().ficheroAdjuntoTamanoMaximo = 64 * 1048576;
    const QString ruta = ficheros_.filePath(u"grande.bin"_s);
    QVERIFY(escribir(ruta, texto(tamano)));
    auto v = adjuntar(ruta);
    QVERIFY(!v->bInsertarClick());
    // Removed straight away so the large file does not sit in the folder for the rest of the run.
    QFile::remove(ruta);
    QCOMPARE(mensajes_->registros(),
             (QList<Grabado> {{Tipo::Aviso,
                               u"El fichero excede el tamaño máximo admitido por el servidor "
                               "de base de datos."_s}}));
    QCOMPARE(contarDocumentos(), qint64(0));

    // Still connected: a small one goes in.
    mensajes_->limpiar();
    const QString pequeno = ficheros_.filePath(u"pequeno.txt"_s);
    QVERIFY(escribir(pequeno, "abc"));
    v->campoDocumento()->setText(pequeno);
    mensajes_->responder(false);
    QVERIFY(v->bInsertarClick());
    QCOMPARE(contarDocumentos(), qint64(1));
}

// The table's size as the server reports it, in MB with two decimals.
void TstGestionDocumental::tamanoTabla()
{
    TablaResultado estado;
    // Data_length is the server's figure for the table's data size in bytes.
    VERIFICAR_BD(md().bd.consultar(u"SHOW TABLE STATUS LIKE 'documento'"_s, {}, estado), md().bd);
    QCOMPARE(estado.filas(), qsizetype(1));
    const double bytes = estado.columna(estado.indice(u"Data_length")).comoReal(0);
    // Builds the expected text the same way the label should: bytes / 1048576 with two decimals,
    // the dot replaced by a comma.
    QString megas = QString::number(bytes / 1048576.0, 'f', 2);
    megas.replace(u'.', u',');
    TformGestionDocumental v;
    v.prepararAdjuntar(u"Notas"_s, u"1"_s);
    QCOMPARE(v.etiquetaTamano()->text(), u"Tamaño tabla \"documento\": "_s + megas + u" MB"_s);
    // Worked case: 16384 bytes is 0.015625 MB, which rounds to "0,02".
    if (bytes == 16384)
        QCOMPARE(v.etiquetaTamano()->text(), u"Tamaño tabla \"documento\": 0,02 MB"_s);
}

// A dropped file keeps its extension in the name; the record cannot be changed.
void TstGestionDocumental::ficheroSoltado()
{
    TformGestionDocumental v;
    // A third argument supplies the dropped path: the name keeps the extension, label and record
    // are locked, and storing in the database is ticked by default.
    v.prepararAdjuntar(u"Notas"_s, u"7"_s, u"/ruta/informe.pdf"_s);
    QCOMPARE(v.uso(), TformGestionDocumental::Uso::Adjuntar);
    QCOMPARE(v.campoDocumento()->text(), u"/ruta/informe.pdf"_s);
    QCOMPARE(v.campoNombre()->text(), u"informe.pdf"_s);
    QCOMPARE(v.listaTabla()->currentText(), u"Notas"_s);
    QVERIFY(!v.listaTabla()->isEnabled());
    QCOMPARE(v.campoIdRegistro()->text(), u"7"_s);
    QVERIFY(!v.campoIdRegistro()->isEnabled());
    QVERIFY(v.casillaGuardarBD()->isChecked());

    // A label "Tabla" does not offer is still the one filed under.
    TformGestionDocumental otra;
    // The label is selected even when it is not among the list's own entries.
    otra.prepararAdjuntar(u"Proyectos"_s, u"3"_s);
    QCOMPARE(otra.listaTabla()->currentText(), u"Proyectos"_s);
}

// A file chosen by browsing: the name without extension and what is known about the file.
void TstGestionDocumental::ficheroExaminado()
{
    const QString carpeta = ficheros_.filePath(u"examinar"_s);
    QVERIFY(QDir().mkpath(carpeta));
    const QString ruta = carpeta + u"/presupuesto.v2.pdf"_s;
    // 1572864 bytes is 1.5 × 1048576, shown as "1,50 MB".
    QVERIFY(escribir(ruta, texto(1572864)));
    TformGestionDocumental v;
    v.prepararAdjuntar(u"Notas"_s, u"7"_s);
    v.tomarFichero(ruta);
    QCOMPARE(v.campoDocumento()->text(), ruta);
    // Only the last extension is dropped: "presupuesto.v2.pdf" gives "presupuesto.v2".
    QCOMPARE(v.campoNombre()->text(), u"presupuesto.v2"_s);
    QCOMPARE(v.campoInfo()->toPlainText(),
             u"Nombre: presupuesto.v2\nNombre original: presupuesto.v2.pdf\n"
             "Ubicación original: "_s
                     + carpeta + u"/\nTamaño: 1,50 MB"_s);

    // What the user typed stays.
    TformGestionDocumental w;
    w.prepararAdjuntar(u"Notas"_s, u"7"_s);
    w.campoNombre()->setText(u"Mío"_s);
    w.campoInfo()->setPlainText(u"Escrito a mano"_s);
    // Browsing does not overwrite a name or info field that already has text.
    w.tomarFichero(ruta);
    QCOMPARE(w.campoNombre()->text(), u"Mío"_s);
    QCOMPARE(w.campoInfo()->toPlainText(), u"Escrito a mano"_s);
}

// The list holds the record's documents under its label only, never their content.
void TstGestionDocumental::listarSoloDelRegistro()
{
    // Four rows: only a and b match label "Notas" and record 5; b is kept by path with NULL
    // content and is still listed.
    const qint64 a = documento(u"Notas"_s, 5, u"/x/a.pdf"_s, true, QByteArray("aaa"), u"A"_s);
    const qint64 b = documento(u"Notas"_s, 5, u"/x/b.pdf"_s, false, {}, u"B"_s);
    QVERIFY(a > 0 && b > 0);
    QVERIFY(documento(u"Contactos"_s, 5, u"/x/c.pdf"_s, true, QByteArray("c")) > 0);
    QVERIFY(documento(u"Notas"_s, 6, u"/x/d.pdf"_s, true, QByteArray("d")) > 0);
    TformGestionDocumental v;
    v.prepararListar(u"Notas"_s, 5, true);
    QCOMPARE(v.uso(), TformGestionDocumental::Uso::Listar);
    const TablaResultado &d = v.documentos();
    QCOMPARE(d.filas(), qsizetype(2));
    QList<qint64> codigos {d.entero(0, u"codigo"), d.entero(1, u"codigo")};
    std::sort(codigos.begin(), codigos.end());
    QCOMPARE(codigos, (QList<qint64> {a, b}));
    // The content column is not fetched into the list, while the path is.
    QCOMPARE(d.indice(u"documento"), -1);
    QVERIFY(d.indice(u"ruta") >= 0);
    // The third argument of prepararListar enables deleting.
    QVERIFY(v.boton(u"bEliminar"_s)->isEnabled());
    QVERIFY(mensajes_->registros().isEmpty());
}

// "&E" asks first and deletes the current document only; the list follows.
void TstGestionDocumental::eliminar()
{
    TformGestionDocumental vacia;
    vacia.prepararListar(u"Notas"_s, 5, true);
    // With an empty list there is no question, only this notice.
    vacia.bEliminarClick();
    QCOMPARE(mensajes_->registros(),
             (QList<Grabado> {{Tipo::Informacion, u"No hay documentos a eliminar."_s}}));

    const qint64 a = documento(u"Notas"_s, 5, u"/x/a.pdf"_s, true, QByteArray("a"));
    const qint64 otro = documento(u"Notas"_s, 9, u"/x/z.pdf"_s, true, QByteArray("z"));
    QVERIFY(a > 0 && otro > 0);
    TformGestionDocumental v;
    v.prepararListar(u"Notas"_s, 5, true);
    QCOMPARE(v.documentos().filas(), qsizetype(1));

    mensajes_->limpiar();
    // No to the question leaves both rows and the list untouched.
    mensajes_->responder(false);
    v.bEliminarClick();
    QCOMPARE(mensajes_->registros(),
             (QList<Grabado> {{Tipo::PreguntaSiNo, u"¿Desea eliminar el documento actual?"_s}}));
    QCOMPARE(contarDocumentos(), qint64(2));
    QCOMPARE(v.documentos().filas(), qsizetype(1));

    // Yes deletes only the current row; the other record's document survives and the list is
    // reloaded empty.
    mensajes_->responder(true);
    v.bEliminarClick();
    QCOMPARE(contarDocumentos(), qint64(1));
    QCOMPARE(v.documentos().filas(), qsizetype(0));
    TablaResultado t;
    VERIFICAR_BD(md().bd.consultar(u"SELECT codigo FROM documento"_s, {}, t), md().bd);
    QCOMPARE(t.entero(0, u"codigo"), otro);
}

void TstGestionDocumental::eliminarSinPermiso()
{
    QVERIFY(documento(u"Notas"_s, 5, u"/x/a.pdf"_s, true, QByteArray("a")) > 0);
    TformGestionDocumental v;
    // false disables only deleting; downloading and viewing stay available.
    v.prepararListar(u"Notas"_s, 5, false);
    QVERIFY(!v.boton(u"bEliminar"_s)->isEnabled());
    QVERIFY(v.boton(u"bDescargar"_s)->isEnabled());
    QVERIFY(v.boton(u"bVisualizar"_s)->isEnabled());
}

// With nothing listed, download, view and e-mail do nothing at all.
void TstGestionDocumental::listaVaciaNoDiceNada()
{
    // The only row belongs to record 6, so the list for record 5 is empty.
    QVERIFY(documento(u"Notas"_s, 6, u"/x/a.pdf"_s, true, QByteArray("a")) > 0);
    bool abierto = false;
    bool elegido = false;
    abridorFicheros() = [&](const QString &) {
        return abierto = true;
    };
    elegirFicheroDescarga() = [&](QWidget *, const QString &) {
        elegido = true;
        return QString();
    };
    TformGestionDocumental v;
    v.prepararListar(u"Notas"_s, 5, true);
    QCOMPARE(v.documentos().filas(), qsizetype(0));
    // Each click must return without a message and without calling either hook.
    v.bDescargarClick();
    v.bVisualizarClick();
    v.bEmailClick();
    QVERIFY(mensajes_->registros().isEmpty());
    QVERIFY(!abierto);
    QVERIFY(!elegido);
}

// A stored document is viewed through a private copy named after its file, which "Sí" removes.
void TstGestionDocumental::visualizarCopiaPrivada()
{
    // 70000 random bytes with embedded zeros, so the copy is checked byte for byte.
    const QByteArray contenido = aleatorio(70000);
    QVERIFY(documento(u"Notas"_s, 5, u"C:\\Docs\\factura.pdf"_s, true, contenido) > 0);
    QStringList abiertos;
    QByteArray visto;
    QFileDevice::Permissions permisosFichero;
    QFileDevice::Permissions permisosCarpeta;
    // The hook runs while the copy exists, so its content and the permissions of the file and its
    // folder are captured here.
    abridorFicheros() = [&](const QString &ruta) {
        abiertos << ruta;
        visto = leer(ruta);
        permisosFichero = QFile::permissions(ruta);
        permisosCarpeta = QFileInfo(QFileInfo(ruta).absolutePath()).permissions();
        return true;
    };
    TformGestionDocumental v;
    v.prepararListar(u"Notas"_s, 5, true);

    mensajes_->responder(false);
    v.bVisualizarClick();
    QCOMPARE(abiertos.size(), qsizetype(1));
    const QString primera = abiertos.front();
    QCOMPARE(QFileInfo(primera).fileName(), u"factura.pdf"_s);
    QVERIFY(visto == contenido);
    // The copy is readable and writable by the owner only, and its folder is accessible to the
    // owner only.
    QCOMPARE(permisosFichero & permisosVisibles, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(permisosCarpeta & permisosVisibles,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The question names the copy's full path so the user knows which file is removed.
    QCOMPARE(mensajes_->registros(),
             (QList<Grabado> {{Tipo::PreguntaSiNo,
                               u"Cuando finalice la visualización del documento, pulse \"Sí\" "
                               "para eliminarlo de: "_s
                                       + primera}}));
    // "No": the copy stays.
    QVERIFY(QFileInfo(primera).isFile());

    // Viewed again: a copy of its own, next to nothing of the first.
    mensajes_->limpiar();
    // Yes removes the second copy and its folder; the first copy, answered No earlier, stays and
    // is removed by hand below.
    mensajes_->responder(true);
    v.bVisualizarClick();
    QCOMPARE(abiertos.size(), qsizetype(2));
    const QString segunda = abiertos.back();
    QVERIFY(segunda != primera);
    QCOMPARE(QFileInfo(segunda).fileName(), u"factura.pdf"_s);
    QVERIFY(!QFileInfo::exists(segunda));
    QVERIFY(!QFileInfo::exists(QFileInfo(segunda).absolutePath()));
    QVERIFY(QFileInfo(primera).isFile());
    QFile::remove(primera);
}

// Without a program for it the copy is not left behind.
void TstGestionDocumental::visualizarSinPrograma()
{
    QVERIFY(documento(u"Notas"_s, 5, u"/x/informe.odt"_s, true, QByteArray("odt")) > 0);
    QString recibida;
    abridorFicheros() = [&](const QString &ruta) {
        recibida = ruta;
        // Returning false reports that no program could open the file.
        return false;
    };
    TformGestionDocumental v;
    v.prepararListar(u"Notas"_s, 5, true);
    v.bVisualizarClick();
    QVERIFY(!recibida.isEmpty());
    QCOMPARE(mensajes_->registros(),
             (QList<Grabado> {
                     {Tipo::Aviso,
                      u"No hay ningún programa asociado para abrir el fichero: "_s + recibida}}));
    // A copy that could not be opened is deleted along with its folder.
    QVERIFY(!QFileInfo::exists(recibida));
    QVERIFY(!QFileInfo::exists(QFileInfo(recibida).absolutePath()));
}

// A document marked as stored whose content is NULL.
void TstGestionDocumental::sinDatos_data()
{
    QTest::addColumn<QString>("boton");
    QTest::newRow("descargar") << u"bDescargar"_s;
    QTest::newRow("visualizar") << u"bVisualizar"_s;
}

void TstGestionDocumental::sinDatos()
{
    QFETCH(QString, boton);
    // Marked as stored in the database (guardarbd "S") while the content is NULL.
    QVERIFY(documento(u"Notas"_s, 5, u"/x/a.pdf"_s, true, QVariant()) > 0);
    bool usado = false;
    abridorFicheros() = [&](const QString &) {
        return usado = true;
    };
    elegirFicheroDescarga() = [&](QWidget *, const QString &) {
        usado = true;
        return QString();
    };
    TformGestionDocumental v;
    v.prepararListar(u"Notas"_s, 5, true);
    // Clicking the named button also proves the button is connected to its slot.
    v.boton(boton)->click();
    QCOMPARE(
            mensajes_->registros(),
            (QList<Grabado> {{Tipo::Informacion, u"El documento seleccionado no tiene datos."_s}}));
    QVERIFY(!usado);
}

// A document kept by path whose file has gone.
void TstGestionDocumental::ficheroPorRutaDesaparecido_data()
{
    // Runs the same two rows, one per button.
    sinDatos_data();
}

void TstGestionDocumental::ficheroPorRutaDesaparecido()
{
    QFETCH(QString, boton);
    const QString ruta = ficheros_.filePath(u"borrado.pdf"_s);
    QVERIFY(!QFileInfo::exists(ruta));
    // Kept by path, and the path does not exist.
    QVERIFY(documento(u"Notas"_s, 5, ruta, false, QVariant()) > 0);
    bool usado = false;
    abridorFicheros() = [&](const QString &) {
        return usado = true;
    };
    elegirFicheroDescarga() = [&](QWidget *, const QString &) {
        usado = true;
        return QString();
    };
    TformGestionDocumental v;
    v.prepararListar(u"Notas"_s, 5, true);
    v.boton(boton)->click();
    // The warning quotes the missing path and neither hook is called.
    QCOMPARE(mensajes_->registros(),
             (QList<Grabado> {{Tipo::Aviso, u"No se encuentra el fichero: "_s + ruta}}));
    QVERIFY(!usado);
}

// Kept by path: both "&D" and "&V" open the file where it is, with no copy and no question.
void TstGestionDocumental::porRutaSeAbreElOriginal()
{
    const QString ruta = ficheros_.filePath(u"original.pdf"_s);
    QVERIFY(escribir(ruta, "pdf"));
    QVERIFY(documento(u"Notas"_s, 5, ruta, false, QVariant()) > 0);
    QStringList abiertos;
    abridorFicheros() = [&](const QString &r) {
        abiertos << r;
        return true;
    };
    TformGestionDocumental v;
    v.prepararListar(u"Notas"_s, 5, true);
    // Both buttons open the file in place: no copy, no question, content unchanged.
    v.bVisualizarClick();
    v.bDescargarClick();
    QCOMPARE(abiertos, (QStringList {ruta, ruta}));
    QVERIFY(mensajes_->registros().isEmpty());
    QCOMPARE(leer(ruta), QByteArray("pdf"));
}

// "&D" writes the stored content where the user chooses, proposing the file's own name.
void TstGestionDocumental::descargar()
{
    const QByteArray contenido = aleatorio(300000);
    QVERIFY(documento(u"Notas"_s, 5, u"C:\\Docs\\factura.pdf"_s, true, contenido) > 0);
    const QString destino = ficheros_.filePath(u"descargado.pdf"_s);
    // A longer file already at the destination must be replaced whole: afterwards it holds exactly
    // the 300000 downloaded bytes.
    QVERIFY(escribir(destino, texto(500000))); // a longer file there is replaced whole
    QStringList propuestas;
    elegirFicheroDescarga() = [&](QWidget *, const QString &propuesta) {
        propuestas << propuesta;
        // The first request picks the destination; the second returns an empty path, which means
        // the user cancelled.
        return propuestas.size() == 1 ? destino : QString();
    };
    TformGestionDocumental v;
    v.prepararListar(u"Notas"_s, 5, true);
    v.bDescargarClick();
    // The proposed name comes from the stored Windows path.
    QCOMPARE(propuestas, QStringList {u"factura.pdf"_s});
    QVERIFY(leer(destino) == contenido);
    QVERIFY(mensajes_->registros().isEmpty());

    // Cancelled: nothing written.
    QVERIFY(QFile::remove(destino));
    v.bDescargarClick();
    QCOMPARE(propuestas.size(), qsizetype(2));
    QVERIFY(!QFileInfo::exists(destino));
    QVERIFY(mensajes_->registros().isEmpty());
}

// "@" mails a copy of the stored document to the addresses ticked among the chosen contact's,
// through the desktop's mail program (a script recording what xdg-email hands it).
void TstGestionDocumental::email()
{
    // Without xdg-email the test is skipped locally but fails when CI is "true".
    if (QStandardPaths::findExecutable(u"xdg-email"_s).isEmpty()) {
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL("Falta xdg-email (xdg-utils)");
        QSKIP("Falta xdg-email (xdg-utils)");
    }
    const QByteArray contenido = aleatorio(20000);
    QVERIFY(documento(u"Notas"_s, 5, u"C:\\Docs\\factura.pdf"_s, true, contenido,
                      u"Factura marzo"_s)
            > 0);
    // Starts from an empty contacto table holding one contact with two addresses; the guard below
    // deletes contacts again at the end.
    QVERIFY(bd_.vaciarTablas({u"contacto"_s}));
    ResultadoEjecucion r;
    VERIFICAR_BD(md().bd.ejecutar(u"INSERT INTO contacto (nombre, tipo, emailempresa1, "
                                  "emailparticular1) VALUES ('Ana', 'Externo', 'ana@empresa.es', "
                                  "'ana@casa.es')"_s,
                                  {}, &r),
                 md().bd);
    const auto contacto = static_cast<qint64>(r.nuevoCodigo);
    auto borrarContacto = qScopeGuard([] { (void)md().bd.ejecutar(u"DELETE FROM contacto"_s); });

    const QString uri = ficheros_.filePath(u"uri.txt"_s);
    const QString guion = ficheros_.filePath(u"correo.sh"_s);
    {
        QFile f(guion);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The script writes its first argument, the mailto URI, into uri.txt without a trailing
        // newline.
        f.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(uri) + "'\n");
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray mailer = qgetenv("MAILER");
    // MAILER is pointed at the script for the duration of the test; the guard restores the
    // previous value.
    qputenv("MAILER", QFile::encodeName(guion));
    auto restaurar = qScopeGuard([&] { qputenv("MAILER", mailer); });

    EntidadSeleccion pedida {};
    // Records which entity was asked for and returns the new contact as if the user had chosen it.
    abrirSeleccionCodigo = [&](EntidadSeleccion entidad, QWidget *) -> qint64 {
        pedida = entidad;
        return contacto;
    };
    QStringList ofrecidas;
    // A zero-delay timer fires once the modal address dialog's event loop is running; it ticks
    // every address and confirms. If no modal dialog is active it does nothing, and the checks
    // below fail.
    QTimer::singleShot(0, this, [&] {
        auto *eleccion
                = qobject_cast<TformSeleccionMultipleEmail *>(QApplication::activeModalWidget());
        if (!eleccion)
            return;
        for (int i = 0; i < eleccion->lista()->count(); ++i) {
            ofrecidas << eleccion->lista()->item(i)->text();
            eleccion->lista()->item(i)->setCheckState(Qt::Checked);
        }
        eleccion->bSeleccionarClick();
    });

    TformGestionDocumental v;
    v.prepararListar(u"Notas"_s, 5, true);
    v.bEmailClick();
    QCOMPARE(pedida, EntidadSeleccion::Contacto);
    QCOMPARE(ofrecidas, (QStringList {u"ana@empresa.es"_s, u"ana@casa.es"_s}));
    QVERIFY(mensajes_->registros().isEmpty());
    // The script may run after bEmailClick returns, so the check waits for the file to appear.
    QTRY_VERIFY(QFileInfo::exists(uri));
    QFile f(uri);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString recibida = QString::fromUtf8(f.readAll());
    QVERIFY2(recibida.startsWith(u"mailto:"_s), qPrintable(recibida));
    // Seven characters skip "mailto:"; the recipients come before '?', comma-separated and
    // percent-encoded.
    const QString resto = recibida.mid(7);
    const qsizetype interrogacion = resto.indexOf(u'?');
    QStringList para;
    for (const QString &d : resto.left(interrogacion).split(u',', Qt::SkipEmptyParts))
        para << QUrl::fromPercentEncoding(d.toUtf8());
    QCOMPARE(para, (QStringList {u"ana@empresa.es"_s, u"ana@casa.es"_s}));
    QMultiHash<QString, QString> consulta;
    // A multi-hash keeps every attach parameter in case there is more than one.
    for (const QString &par : resto.mid(interrogacion + 1).split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype igual = par.indexOf(u'=');
        consulta.insert(par.left(igual), QUrl::fromPercentEncoding(par.mid(igual + 1).toUtf8()));
    }
    QCOMPARE(consulta.value(u"subject"_s), u"Factura marzo"_s);
    // The body uses CRLF line ends and the document's name.
    QCOMPARE(consulta.value(u"body"_s),
             u"Hola, adjunto documento Factura marzo.\r\n\r\nSaludos."_s);
    const QStringList adjuntos = consulta.values(u"attach"_s);
    QCOMPARE(adjuntos.size(), qsizetype(1));
    // The attachment copy is named after the stored path's file name.
    QCOMPARE(QFileInfo(adjuntos.front()).fileName(), u"factura.pdf"_s);
    // The mail program reads it after the hand-off: it is still there.
    QVERIFY(leer(adjuntos.front()) == contenido);
    QFile::remove(adjuntos.front());
}

// Creates the application object and runs every test slot; the widgets need the application for
// the dialogs.
QTEST_MAIN(TstGestionDocumental)
#include "tst_gestiondocumental.moc"

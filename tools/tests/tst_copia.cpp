/*
 * Tests the admin orders "copia" and "restaurar" against a real test database. The orders run
 * inside this process through OrdenesAdmin, and their output and errors are captured into strings.
 * initTestCase fills the database with demo data, a 2 MiB binary document and texts beyond
 * Latin-1, then takes one copy that later tests restore or damage. A test that creates a database
 * or a server account stores its name in bdNueva_ or usuarioBd_, and cleanup() drops it after that
 * test and puts PATH back. resumen compares databases table by table, and avanceYCancelacion calls
 * CopiaSeguridad directly to watch its per-table callback.
 */
#include "BaseDatosPrueba.h"
#include "CopiaSeguridad.h"
#include "OrdenesAdmin.h"

#include "EntradaFija.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

// Backups of a database on a real server: a copy restored under another name holds the same
// rows, a failed copy leaves no file behind, old copies are pruned, and a restore never lands
// on a database that holds data unless told to and nobody is using it.
class TstCopia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void copiaRestauradaIdentica();
    void copiaFallidaNoDejaFichero_data();
    void copiaFallidaNoDejaFichero();
    void conservaLasMasRecientes();
    void avanceYCancelacion();
    void copiaMientrasSeFactura();
    void restauracionRechazada_data();
    void restauracionRechazada();

private:
    // What one run of an order leaves: its exit code, which stays -1 only if the run never
    // returned, and all it wrote to its output and error streams.
    struct Salida
    {
        int codigo = -1;
        QString texto;
        QString errores;
    };
    // Runs the command on `bd` (the test database when empty) as the test server's account, or
    // as `usuario` with `contrasena` when given.
    Salida ejecutar(const QStringList &argumentos, const QString &bd = {},
                    const QString &usuario = {}, const QString &contrasena = {});
    // Each base table of `bd` with its row count and checksum; only "error" when one could not
    // be read.
    QMap<QString, QString> resumen(const QString &bd);
    // Returns the first column of the first row as text, the server's error text when the query
    // fails, or "<ninguna fila>" when no row comes back, so any failure shows up as a mismatch in
    // QCOMPARE.
    QString valor(const QString &sql, const Parametros &parametros = {});
    // Runs gzip with `argumentos` on `entrada` and returns what it wrote.
    static QByteArray gzip(const QStringList &argumentos, const QByteArray &entrada = {});

    // The test database and its open connection, used both as the target of the orders and to
    // inspect what they left.
    BaseDatosPrueba bd_;
    // Holds the settings file, the copy taken in initTestCase and, in the path case, a link to
    // gzip.
    QTemporaryDir carpeta_;
    QString copia_; // a copy of the test database taken in initTestCase()
    QByteArray documento_; // the bytes of the document stored in the test database
    QString texto_; // a text with characters outside Latin-1 stored in the test database
    QString bdNueva_; // a database a test restores into; dropped in cleanup()
    QString usuarioBd_; // a server account a test creates; dropped in cleanup()
    QByteArray path_; // PATH as the test started; put back in cleanup()
};

void TstCopia::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    // Points QUENVALIA_INI at a file inside the temporary folder, so the orders' settings are kept
    // there for this run.
    qputenv("QUENVALIA_INI", carpeta_.filePath(u"quenvalia.INI"_s).toLocal8Bit());
    // Saved here so cleanup() can restore PATH after the path case of copiaFallidaNoDejaFichero
    // replaces it.
    path_ = qgetenv("PATH");
    QUENVALIA_CREAR_BD(bd_, BaseDatosPrueba::Contenido::TablasYDatosIniciales);
    // Fills the tables with demo rows; copiaRestauradaIdentica later requires factura not to be
    // empty.
    const Salida demo = ejecutar({u"datos-demo"_s});
    QVERIFY2(demo.codigo == 0, qPrintable(demo.errores));

    // Two megabytes holding every byte value, and texts in two, three and four UTF-8 bytes.
    documento_.resize(2 * 1024 * 1024);
    QRandomGenerator aleatorio(2612);
    // Bytes 0 to 255 come first and in order, so every byte value is present; the fixed seed makes
    // the rest of the 2 MiB the same on every run.
    for (qsizetype i = 0; i < documento_.size(); ++i)
        documento_[i] = char(i < 256 ? i : aleatorio.bounded(256));
    texto_ = u"Año de la señal: 1.234,56 € 😀 ñandú"_s;
    Conexion &c = bd_.conexion();
    // copiaRestauradaIdentica looks this row up in the restored copy and compares the MD5 of its
    // blob and the exact text of caracteristicas.
    VERIFICAR_BD(c.ejecutar(u"INSERT INTO documento (nombre, guardarbd, caracteristicas, "
                            u"documento, fechaalta) VALUES (:pNombre, 'S', :pTexto, :pDocumento, "
                            u"NOW())"_s,
                            {{u"pNombre"_s, u"Contraseña €.bin"_s},
                             {u"pTexto"_s, texto_},
                             {u"pDocumento"_s, documento_}}),
                 c);
    // Renames the tercero with the highest codigo, so a second table also holds four-byte UTF-8
    // characters.
    VERIFICAR_BD(c.ejecutar(u"UPDATE tercero SET nombre = :pNombre ORDER BY codigo DESC LIMIT 1"_s,
                            {{u"pNombre"_s, u"Peña 😀 €"_s}}),
                 c);

    // The copy gets a folder of its own, so the listing below sees only the file the order wrote.
    QDir(carpeta_.path()).mkdir(u"copia"_s);
    const Salida s = ejecutar({u"copia"_s, u"--destino"_s, carpeta_.filePath(u"copia"_s)});
    QVERIFY2(s.codigo == 0, qPrintable(s.errores));
    const QStringList ficheros
            = QDir(carpeta_.filePath(u"copia"_s)).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(ficheros.size(), 1);
    // The file name is whatever the order chose; it is read back from the listing.
    copia_ = carpeta_.filePath(u"copia/"_s + ficheros.first());
}

void TstCopia::cleanup()
{
    qputenv("PATH", path_);
    // Failures are ignored on purpose: a rejected restore may never have created bdNueva_, and IF
    // EXISTS covers that case too.
    if (!bdNueva_.isEmpty()) {
        (void)bd_.conexion().ejecutar(u"DROP DATABASE IF EXISTS `"_s + bdNueva_ + u'`');
        bdNueva_.clear();
    }
    if (!usuarioBd_.isEmpty()) {
        (void)bd_.conexion().ejecutar(u"DROP USER IF EXISTS '"_s + usuarioBd_
                                      + u"'@'localhost', '"_s + usuarioBd_ + u"'@'127.0.0.1'"_s);
        usuarioBd_.clear();
    }
}

// Builds an argument list as a shell would pass it: the program name first, then the test's own
// arguments, then the connection options.
TstCopia::Salida TstCopia::ejecutar(const QStringList &argumentos, const QString &bd,
                                    const QString &usuario, const QString &contrasena)
{
    const ParametrosConexion &p = bd_.parametros();
    Salida s;
    QTextStream salida(&s.texto);
    QTextStream errores(&s.errores);
    OrdenesAdmin ordenes(salida, errores);
    // The orders read their input from this empty EntradaFija rather than from the console.
    EntradaFija entrada({});
    ordenes.establecerEntrada(&entrada);
    QStringList linea {u"quenvalia-admin"_s};
    // The password goes with the user: a given `usuario` uses `contrasena`, and an empty one uses
    // the server account and password from bd_.
    linea << argumentos << u"--servidor"_s << p.servidor << u"--puerto"_s
          << QString::number(p.puerto) << u"--usuario"_s
          << (usuario.isEmpty() ? p.usuario : usuario) << u"--contrasena"_s
          << (usuario.isEmpty() ? p.contrasena : contrasena) << u"--bd"_s
          << (bd.isEmpty() ? bd_.nombre() : bd);
    s.codigo = ordenes.ejecutar(linea);
    // Flushing moves the buffered text into s.texto and s.errores before s is returned.
    salida.flush();
    errores.flush();
    return s;
}

// Maps each table to "rows/checksum", for example "documento" to "1/3141592653". Comparing two
// maps checks the set of tables and each table's contents at once.
QMap<QString, QString> TstCopia::resumen(const QString &bd)
{
    QMap<QString, QString> tablas;
    TablaResultado nombres;
    // TABLE_TYPE keeps views out of the summary.
    if (!bd_.conexion().consultar(u"SELECT TABLE_NAME AS t FROM information_schema.TABLES WHERE "
                                  u"TABLE_SCHEMA = :pBd AND TABLE_TYPE = 'BASE TABLE'"_s,
                                  {{u"pBd"_s, bd}}, nombres))
        return {{u"error"_s, bd_.conexion().ultimoError().texto}};
    for (qsizetype i = 0; i < nombres.filas(); ++i) {
        const QString tabla = nombres.texto(i, u"t");
        // Names are quoted together with their schema, so another database's tables are read over
        // bd_'s own connection.
        const QString citada = u'`' + bd + u"`.`"_s + tabla + u'`';
        TablaResultado suma;
        // CHECKSUM TABLE returns the table name and its checksum; column 1 holds the checksum.
        if (!bd_.conexion().consultar(u"CHECKSUM TABLE "_s + citada, suma))
            return {{u"error"_s, bd_.conexion().ultimoError().texto}};
        tablas.insert(tabla,
                      valor(u"SELECT COUNT(*) FROM "_s + citada) + u'/'
                              + suma.columna(1).comoTexto(0));
    }
    return tablas;
}

QString TstCopia::valor(const QString &sql, const Parametros &parametros)
{
    TablaResultado r;
    if (!bd_.conexion().consultar(sql, parametros, r))
        return bd_.conexion().ultimoError().texto;
    return r.vacia() ? u"<ninguna fila>"_s : r.columna(0).comoTexto(0);
}

// Waits with no time limit for gzip to end. With "-dc" it unpacks `entrada` and with "-c" it packs
// it, in both cases to standard output.
QByteArray TstCopia::gzip(const QStringList &argumentos, const QByteArray &entrada)
{
    QProcess p;
    p.start(u"gzip"_s, argumentos);
    p.write(entrada);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return p.readAllStandardOutput();
}

void TstCopia::copiaRestauradaIdentica()
{
    const QString nombre = QFileInfo(copia_).fileName();
    // The expected name is the database name, a dash, eight digits, a dash, six digits and
    // ".sql.gz".
    QVERIFY2(QRegularExpression(u"^"_s + bd_.nombre() + u"-\\d{8}-\\d{6}\\.sql\\.gz$"_s)
                     .match(nombre)
                     .hasMatch(),
             qPrintable(nombre));
    // Neither group nor others may read the copy.
    QCOMPARE(QFileInfo(copia_).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());

    // Recorded before the restore, so cleanup() drops it even if a check below fails.
    bdNueva_ = bd_.nombre() + u"_restaurada"_s;
    Salida s = ejecutar({u"restaurar"_s, copia_}, bdNueva_);
    QVERIFY2(s.codigo == 0, qPrintable(s.errores));
    QVERIFY2(s.texto.contains(u"Tablas: están las"_s), qPrintable(s.texto));

    const QMap<QString, QString> original = resumen(bd_.nombre());
    // An error summary has one entry, so this check fails and prints the server's message.
    QVERIFY2(original.size() > 40, qPrintable(original.value(u"error"_s)));
    QCOMPARE(resumen(bdNueva_), original);
    // "1/" means the documento table holds only the row inserted in initTestCase.
    QVERIFY2(original.value(u"documento"_s).startsWith(u"1/"_s),
             qPrintable(original.value(u"documento"_s)));
    // factura holds demo rows, so a restore that left it empty could not pass by matching an empty
    // original.
    QVERIFY(original.value(u"factura"_s) != u"0/0"_s);
    const QString documento = u'`' + bdNueva_ + u"`.documento"_s;
    // The restored blob must match the bytes kept in memory exactly, byte for byte.
    QCOMPARE(valor(u"SELECT MD5(documento) FROM "_s + documento),
             QString::fromLatin1(
                     QCryptographicHash::hash(documento_, QCryptographicHash::Md5).toHex()));
    QCOMPARE(valor(u"SELECT caracteristicas FROM "_s + documento), texto_);
    // The restored database must keep this default collation.
    QCOMPARE(valor(u"SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA WHERE "
                   u"SCHEMA_NAME = :pBd"_s,
                   {{u"pBd"_s, bdNueva_}}),
             u"utf8mb4_spanish_ci"_s);
    // Triggers are not base-table rows, so resumen does not cover them; they are counted on both
    // sides here.
    const QString disparadores = u"SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE "
                                 u"TRIGGER_SCHEMA = :pBd"_s;
    QCOMPARE(valor(disparadores, {{u"pBd"_s, bdNueva_}}),
             valor(disparadores, {{u"pBd"_s, bd_.nombre()}}));

    // Once more over the restored one, which nobody uses: replaced whole, what was added to it
    // gone.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"CREATE TABLE `"_s + bdNueva_ + u"`.sobrante (a int)"_s),
                 bd_.conexion());
    s = ejecutar({u"restaurar"_s, copia_, u"--sustituir"_s}, bdNueva_);
    QVERIFY2(s.codigo == 0, qPrintable(s.errores));
    QCOMPARE(resumen(bdNueva_), original);
}

void TstCopia::copiaFallidaNoDejaFichero_data()
{
    // Each row gives a way to make the copy fail and a fragment of the message expected in the
    // errors.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("mensaje");

    QTest::newRow("sin mariadb-dump") << u"path"_s << u"No se encuentra el programa mariadb-dump"_s;
    QTest::newRow("cuenta sin permisos")
            << u"permisos"_s << u"El servidor ha rechazado los permisos de la cuenta"_s;
    QTest::newRow("base de datos que no existe") << u"bd"_s << u"No existe la base de datos"_s;
}

void TstCopia::copiaFallidaNoDejaFichero()
{
    QFETCH(QString, caso);
    QFETCH(QString, mensaje);

    QTemporaryDir destino;
    QVERIFY(destino.isValid());
    QString bd;
    QString usuario;
    const QString contrasena = u"clave-de-prueba"_s;
    // Only gzip is linked into the folder, and PATH names that folder alone, so mariadb-dump
    // cannot be found.
    if (caso == u"path") {
        // A folder of PATH holding gzip but no client programs.
        QVERIFY(QFile::link(QStandardPaths::findExecutable(u"gzip"_s),
                            carpeta_.filePath(u"gzip"_s)));
        qputenv("PATH", carpeta_.path().toLocal8Bit());
    } else if (caso == u"permisos") {
        usuarioBd_ = u"copia_sin_permisos"_s;
        for (const QString &maquina : {u"localhost"_s, u"127.0.0.1"_s})
            VERIFICAR_BD(bd_.conexion().ejecutar(u"CREATE OR REPLACE USER '"_s + usuarioBd_
                                                 + u"'@'"_s + maquina + u"' IDENTIFIED BY '"_s
                                                 + contrasena + u'\''),
                         bd_.conexion());
        usuario = usuarioBd_;
    } else {
        // A database name that does not exist on the server.
        bd = bd_.nombre() + u"_inexistente"_s;
    }

    const Salida s
            = ejecutar({u"copia"_s, u"--destino"_s, destino.path()}, bd, usuario, contrasena);
    // Every failure must exit with 1, print nothing on standard output and leave the destination
    // empty.
    QCOMPARE(s.codigo, 1);
    QVERIFY2(s.errores.contains(mensaje), qPrintable(s.errores));
    QVERIFY(s.texto.isEmpty());
    // Hidden entries and folders count too, so a half-written or temporary file would fail the
    // test.
    QCOMPARE(QDir(destino.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    // The link is removed here as well as in cleanup's PATH reset, so the folder no longer holds
    // gzip; in the other cases there is nothing to remove.
    QFile::remove(carpeta_.filePath(u"gzip"_s));
}

void TstCopia::conservaLasMasRecientes()
{
    QTemporaryDir destino;
    QVERIFY(destino.isValid());
    const QString bd = bd_.nombre();
    // Three plain copies of this database, one on each of three days.
    const QStringList viejas {bd + u"-20200101-000000.sql.gz"_s, bd + u"-20200102-000000.sql.gz"_s,
                              bd + u"-20200103-000000.sql.gz"_s};
    // Names the pruning must order right (a repeated second after the plain one, a clock set
    // ahead) or leave alone (another database, even one whose name starts the same; no copy).
    const QString repetida = bd + u"-20200103-000000-2.sql.gz"_s;
    const QString futura = bd + u"-29991231-235959.sql.gz"_s;
    const QStringList ajenas {u"otra-20200101-000000.sql.gz"_s, bd + u"_b-20200101-000000.sql.gz"_s,
                              bd + u"-nota.sql.gz"_s, bd + u"-20200101-000000.sql.gz.txt"_s};
    // The files are created empty: pruning goes by name, and the test reads none of their
    // contents.
    for (const QString &n : viejas + ajenas + QStringList {repetida, futura}) {
        QFile f(destino.filePath(n));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Sorted listing of every file in the destination, hidden ones included.
    const auto presentes = [&] {
        QStringList l = QDir(destino.path()).entryList(QDir::Files | QDir::Hidden);
        l.sort();
        return l;
    };

    // Six names belong to this database: the three old ones, repetida, futura and the new copy.
    // Keeping 3 keeps futura (dated latest), the new copy (now), and repetida, which sorts after
    // the plain copy of its second. The three in viejas are deleted.
    Salida s = ejecutar({u"copia"_s, u"--destino"_s, destino.path(), u"--conservar"_s, u"3"_s});
    QVERIFY2(s.codigo == 0, qPrintable(s.errores));
    QStringList nuevas = presentes();
    // Removing every name the test made leaves only the file written by the order.
    for (const QString &n : viejas + ajenas + QStringList {repetida, futura})
        nuevas.removeOne(n);
    QCOMPARE(nuevas.size(), 1);
    QStringList esperadas = ajenas + QStringList {repetida, futura, nuevas.first()};
    esperadas.sort();
    QCOMPARE(presentes(), esperadas);
    // The output names each deleted copy.
    for (const QString &n : viejas)
        QVERIFY2(s.texto.contains(n), qPrintable(s.texto));

    // Keeping one keeps the copy just written, not the one dated later.
    s = ejecutar({u"copia"_s, u"--destino"_s, destino.path(), u"--conservar"_s, u"1"_s});
    QVERIFY2(s.codigo == 0, qPrintable(s.errores));
    // After the ajenas are set aside, only one copy of this database may be left.
    QStringList ultima = presentes();
    for (const QString &n : ajenas)
        ultima.removeOne(n);
    QCOMPARE(ultima.size(), 1);
    // It is neither futura nor the previous new copy, so it can only be the copy just written.
    QVERIFY(ultima.first() != futura && ultima.first() != nuevas.first());
    QVERIFY2(s.texto.contains(ultima.first()), qPrintable(s.texto));
}

void TstCopia::avanceYCancelacion()
{
    // The copy tells each table as the dump reaches it, in the server's order, and stops when
    // told to, leaving nothing behind.
    QTemporaryDir destino;
    QVERIFY(destino.isValid());
    CopiaSeguridad copia(bd_.parametros());
    QStringList tablas;
    QString fichero;
    QStringList borrados;
    // The callback gets each table name as the dump reaches it; returning true lets the copy go
    // on.
    QVERIFY2(copia.copiar(destino.path(), 30, fichero, borrados,
                          [&](const QString &tabla) {
                              tablas << tabla;
                              return true;
                          }),
             qPrintable(copia.error()));
    QVERIFY(tablas.contains(u"factura"_s) && tablas.contains(u"nota"_s));
    // factura must be reported before nota, following the order in which the server dumps them.
    QVERIFY(tablas.indexOf(u"factura"_s) < tablas.indexOf(u"nota"_s));
    // ultimaCopia must find the file that copiar reported in `fichero`.
    QCOMPARE(CopiaSeguridad::ultimaCopia(destino.path(), bd_.nombre()), fichero);
    const QDateTime momento = CopiaSeguridad::momentoCopia(QFileInfo(fichero).fileName());
    // The time taken from the file name must be within two minutes of now.
    QVERIFY(qAbs(momento.secsTo(QDateTime::currentDateTime())) < 120);

    QTemporaryDir otro;
    QVERIFY(otro.isValid());
    int vistas = 0;
    // The callback returns true for the first two tables and false on the third, so copiar stops
    // and returns false.
    QVERIFY(!copia.copiar(otro.path(), 30, fichero, borrados,
                          [&](const QString &) { return ++vistas < 3; }));
    QVERIFY(copia.cancelada());
    QCOMPARE(copia.error(),
             u"La copia de seguridad se ha cancelado; no se ha guardado ningún fichero."_s);
    QCOMPARE(QDir(otro.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // With nothing left in the folder, ultimaCopia finds no copy.
    QVERIFY(CopiaSeguridad::ultimaCopia(otro.path(), bd_.nombre()).isEmpty());
}

void TstCopia::copiaMientrasSeFactura()
{
    // Another workstation stores invoices of three lines, each in one transaction, while the
    // copy is taken: the copy holds every invoice it holds with all of its lines, and no line
    // without its invoice.
    std::atomic<bool> parar = false;
    std::atomic<int> facturas = 0;
    QString fallo;
    // The thread uses a connection of its own, like a second workstation.
    std::thread puesto([&] {
        Conexion otra;
        if (!otra.conectar(bd_.parametros())) {
            fallo = otra.ultimoError().texto;
            return;
        }
        while (!parar) {
            ResultadoEjecucion r;
            // r.nuevoCodigo carries the code of the new invoice, which the three lines use as
            // codigofactura.
            const bool bien = otra.iniciarTransaccion()
                    && otra.ejecutar(
                            u"INSERT INTO factura (fecha, codigocliente, serie, observacion) "
                            u"SELECT NOW(), MIN(codigo), 'A', 'concurrente' FROM tercero"_s,
                            {}, &r);
            bool lineas = bien;
            for (int l = 0; lineas && l < 3; ++l) {
                lineas = otra.ejecutar(u"INSERT INTO facturadetalle (codigofactura, concepto) "
                                       u"VALUES (:pFactura, 'línea')"_s,
                                       {{u"pFactura"_s, qint64(r.nuevoCodigo)}});
                // Each invoice stays open in its transaction a few milliseconds between lines, so
                // the copy is likely to start while some invoice is half written.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            // A failure records the server's error, rolls back the invoice and ends the thread;
            // the test then fails at the check on fallo.
            if (!lineas || !otra.confirmarTransaccion()) {
                fallo = otra.ultimoError().texto;
                otra.deshacerTransaccion();
                return;
            }
            ++facturas;
        }
    });
    // The copy starts only after five invoices are committed, or at once if the thread has failed.
    while (facturas < 5 && fallo.isEmpty())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QTemporaryDir destino;
    QVERIFY(destino.isValid());
    const Salida s = ejecutar({u"copia"_s, u"--destino"_s, destino.path()});
    // The thread is stopped and joined before fallo is read.
    parar = true;
    puesto.join();
    QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
    QVERIFY2(s.codigo == 0, qPrintable(s.errores));
    const QStringList ficheros = QDir(destino.path()).entryList(QDir::Files);
    QCOMPARE(ficheros.size(), 1);

    bdNueva_ = bd_.nombre() + u"_concurrente"_s;
    const Salida r = ejecutar({u"restaurar"_s, destino.filePath(ficheros.first())}, bdNueva_);
    QVERIFY2(r.codigo == 0, qPrintable(r.errores));
    const QString bd = u'`' + bdNueva_ + u'`';
    // The copy must contain at least one invoice from the thread.
    QVERIFY(valor(u"SELECT COUNT(*) FROM "_s + bd + u".factura WHERE observacion = 'concurrente'"_s)
                    .toInt()
            > 0);
    // No line may be left without its invoice.
    QCOMPARE(valor(u"SELECT COUNT(*) FROM "_s + bd + u".facturadetalle d LEFT JOIN "_s + bd
                   + u".factura f ON f.codigo = d.codigofactura WHERE f.codigo IS NULL"_s),
             u"0"_s);
    // Every invoice from the thread must hold exactly its three lines.
    QCOMPARE(valor(u"SELECT COUNT(*) FROM (SELECT f.codigo FROM "_s + bd + u".factura f JOIN "_s
                   + bd
                   + u".facturadetalle d ON d.codigofactura = f.codigo WHERE f.observacion = "
                     u"'concurrente' GROUP BY f.codigo HAVING COUNT(*) <> 3) x"_s),
             u"0"_s);
    // Removes the thread's invoices and their lines from the test database; every committed
    // invoice has lines, so the join reaches all of them.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"DELETE d, f FROM facturadetalle d JOIN factura f ON "
                                         u"f.codigo = d.codigofactura WHERE f.observacion = "
                                         u"'concurrente'"_s),
                 bd_.conexion());
}

void TstCopia::restauracionRechazada_data()
{
    // Each row gives a kind of restore that must be refused and a fragment of the expected error
    // message.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("mensaje");

    QTest::newRow("base de datos con tablas") << u"existente"_s << u"añada --sustituir"_s;
    QTest::newRow("sustituir la que alguien usa") << u"conectada"_s << u"conexión(es) abierta(s)"_s;
    QTest::newRow("fichero cortado") << u"cortado"_s << u"dañado"_s;
    QTest::newRow("fichero que no es una copia") << u"texto"_s << u"dañado"_s;
    QTest::newRow("volcado sin terminar") << u"incompleto"_s << u"no es una copia completa"_s;
    QTest::newRow("fichero que no existe") << u"ninguno"_s << u"No existe el fichero"_s;
}

void TstCopia::restauracionRechazada()
{
    QFETCH(QString, caso);
    QFETCH(QString, mensaje);

    QTemporaryDir trabajo;
    QVERIFY(trabajo.isValid());
    QFile original(copia_);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    QString fichero = trabajo.filePath(u"copia.sql.gz"_s);
    QByteArray contenido;
    // The target database for most cases, which must never be created; it is recorded for
    // cleanup() in case it is.
    QString bd = bd_.nombre() + u"_rechazada"_s;
    bdNueva_ = bd;
    QStringList opciones;
    if (caso == u"existente") {
        // Restoring into the test database itself, which holds tables, without --sustituir.
        bd = bd_.nombre();
        contenido = bytes;
    } else if (caso == u"conectada") {
        // bd_'s own connection is on it.
        bd = bd_.nombre();
        contenido = bytes;
        opciones << u"--sustituir"_s;
    } else if (caso == u"cortado") {
        // The first half of the compressed bytes, so gzip's data is cut short.
        contenido = bytes.first(bytes.size() / 2);
    } else if (caso == u"texto") {
        // Plain text that is not gzip at all.
        contenido = "-- Dump completed on 2026-01-01\n";
    } else if (caso == u"incompleto") {
        // Unpacks the copy, cuts it at the "-- Dump completed" line, and packs it again: a valid
        // gzip file whose dump has no ending.
        QByteArray volcado = gzip({u"-dc"_s}, bytes);
        volcado.truncate(volcado.lastIndexOf("-- Dump completed"));
        contenido = gzip({u"-c"_s}, volcado);
    } else {
        // A path inside the working folder where no file is written.
        fichero = trabajo.filePath(u"no-hay.sql.gz"_s);
    }
    if (caso != u"ninguno") {
        QFile f(fichero);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(contenido), contenido.size());
    }
    // The test database must come through a refused restore unchanged.
    const QMap<QString, QString> antes = resumen(bd_.nombre());

    const Salida s = ejecutar(QStringList {u"restaurar"_s, fichero} + opciones, bd);
    QCOMPARE(s.codigo, 1);
    QVERIFY2(s.errores.contains(mensaje), qPrintable(s.errores));
    QCOMPARE(resumen(bd_.nombre()), antes);
    // No refused case may leave the target database behind, even an empty one.
    QCOMPARE(valor(u"SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :pBd"_s,
                   {{u"pBd"_s, bdNueva_}}),
             u"0"_s);
}

// Runs the test without a GUI application.
QTEST_GUILESS_MAIN(TstCopia)
#include "tst_copia.moc"

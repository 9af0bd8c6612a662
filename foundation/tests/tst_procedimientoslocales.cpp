/*
 * Tests shared procedures that need no database: a password digest, file sizes, deleting a stored
 * grid layout, mapping serial port names to device paths, and dialling and hanging up a modem
 * line. initTestCase redirects user-scope settings into a temporary folder. init clears the port
 * override variable and the settings store before every test, and cleanup hangs up afterwards.
 * Dialling tests point QUENVALIA_PUERTO_SERIE at the slave side of a pseudo-terminal, either
 * opened directly or through ModemPrueba, and read the written command back from the other side.
 * descriptoresAbiertosEn counts descriptors in /proc/self/fd to check that no line stays open
 * after a hang-up or a failed dial.
 */
#include "ModemPrueba.h"
#include "UnidadProcedimientos.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QElapsedTimer>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// How many of this process's descriptors are open on the file `ruta`.
int descriptoresAbiertosEn(const QString &ruta)
{
    // The canonical path resolves symlinks, so it can be compared with the targets that readlink
    // reports for /proc/self/fd entries. It is empty when the file does not exist.
    const QByteArray buscada = QFile::encodeName(QFileInfo(ruta).canonicalFilePath());
    if (buscada.isEmpty())
        return 0;
    int abiertos = 0;
    // Each entry in this folder is a symbolic link whose target is the file held by that
    // descriptor number.
    const QDir carpeta(u"/proc/self/fd"_s);
    const QStringList nombres
            = carpeta.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &nombre : nombres) {
        char destino[4096];
        // readlink does not add a terminator, so only the returned length n is used to build the
        // compared bytes. A failed read returns -1 and is skipped by the n > 0 test.
        const ssize_t n = ::readlink(QFile::encodeName(carpeta.filePath(nombre)).constData(),
                                     destino, sizeof destino);
        if (n > 0 && QByteArray(destino, n) == buscada)
            ++abiertos;
    }
    return abiertos;
}

} // namespace

// The shared procedures that need no database: the password digest, file sizes, the grid
// layout store and the modem line (over a pseudo-terminal).
class TstProcedimientosLocales : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    // Every _data slot fills the rows that QTest feeds to the slot of the same name, one run per
    // row.
    void calcularMD5_data();
    void calcularMD5();
    void tamanoFichero();
    void borrarConfiguracionGrid_data();
    void borrarConfiguracionGrid();
    void rutaPuertoSerie_data();
    void rutaPuertoSerie();
    void puertoDelEntorno();
    void marcarTelefono();
    void numeroMarcado_data();
    void numeroMarcado();
    void segundaLlamadaSinColgar();
    void lineaExclusiva();
    void puertoQueNoExiste();
    void puertoRechazado_data();
    void puertoRechazado();
    void modemQueNoAceptaLaOrden_data();
    void modemQueNoAceptaLaOrden();

private:
    // Builds a new QSettings for the same user-scope store on each call. Because of the setPath
    // call in initTestCase, that store lives under carpeta_.
    QSettings ajustes() const
    {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Trevanox"_s,
                         u"Quenvalia"_s);
    }

    // Holds the settings file and every scratch file the tests create, for the whole test case.
    QTemporaryDir carpeta_;
};

void TstProcedimientosLocales::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    // Never the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    // Must run before the first ajustes() call. The check on the next line proves the store landed
    // inside the temporary folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, carpeta_.path());
    QVERIFY2(ajustes().fileName().startsWith(carpeta_.path()), qPrintable(ajustes().fileName()));
}

void TstProcedimientosLocales::init()
{
    // Without the variable, rutaPuertoSerie falls back to its own COMn mapping. Clearing the
    // settings gives every data row the same starting store.
    qunsetenv("QUENVALIA_PUERTO_SERIE");
    ajustes().clear();
}

void TstProcedimientosLocales::cleanup()
{
    // Closes any line a test left up, including after a failed check, so the next test starts with
    // no port held. With nothing open, the call has no effect.
    colgarTelefono();
    qunsetenv("QUENVALIA_PUERTO_SERIE");
}

void TstProcedimientosLocales::calcularMD5_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("digesto");

    // Expected digests computed apart, e.g. printf 'contraseña' | iconv -t cp1252 | md5sum.
    QTest::newRow("vacío") << QString() << u"D41D8CD98F00B204E9800998ECF8427E"_s;
    QTest::newRow("abc") << u"abc"_s << u"900150983CD24FB0D6963F7D28E17F72"_s;
    QTest::newRow("eñe en Windows-1252")
            << u"contraseña"_s << u"484AC397CB407AB7AAD776F0663F8C85"_s;
    QTest::newRow("euro y acentos") << u"Año 2026 €"_s << u"10001B8D4F1FFE642CB19E248BB59C6F"_s;
    // A character outside Windows-1252 must still give this fixed digest.
    QTest::newRow("fuera de la página de códigos")
            << u"ā"_s << u"D1457B72C3FB323A2671125AEF3EAB5D"_s;
}

void TstProcedimientosLocales::calcularMD5()
{
    QFETCH(QString, texto);
    QFETCH(QString, digesto);
    // The comparison is exact, so the digest must be 32 upper-case hex digits.
    QCOMPARE(::calcularMD5(texto), digesto);
}

void TstProcedimientosLocales::tamanoFichero()
{
    const QString lleno = carpeta_.filePath(u"cinco.bin"_s);
    // The non-ASCII name checks that the path is encoded correctly for the file system.
    const QString vacio = carpeta_.filePath(u"vacío.txt"_s);
    QFile f(lleno);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write("12345"), 5);
    f.close();
    QFile g(vacio);
    QVERIFY(g.open(QIODevice::WriteOnly));
    g.close();

    // The size is in bytes. A missing file, a folder and an empty path all give -1, while an empty
    // existing file gives 0.
    QCOMPARE(::tamanoFichero(lleno), 5);
    QCOMPARE(::tamanoFichero(vacio), 0);
    QCOMPARE(::tamanoFichero(carpeta_.filePath(u"no-existe"_s)), -1);
    QCOMPARE(::tamanoFichero(carpeta_.path()), -1);
    QCOMPARE(::tamanoFichero(QString()), -1);
}

void TstProcedimientosLocales::borrarConfiguracionGrid_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("borrado");
    QTest::addColumn<QStringList>("quedan");

    // Keys expected to survive, in sorted order. GridContactos shares the prefix "Grid" but is a
    // different group, so it must stay.
    const QStringList otras {u"Facturas/Grid/ancho"_s, u"Terceros/GridContactos/ancho"_s,
                             u"Terceros/Otro/ancho"_s};
    // Backslashes separate groups. The Grid group goes together with its nested Columnas/0
    // subgroup.
    QTest::newRow("con subgrupos") << u"Terceros\\Grid"_s << true << otras;
    // Leading and trailing backslashes are ignored, giving the same result as the previous row.
    QTest::newRow("barras al principio y al final") << u"\\Terceros\\Grid\\"_s << true << otras;
    // A group that does not exist, an empty name and a lone separator all return false and leave
    // every key in place.
    QTest::newRow("no guardada") << u"Terceros\\Nada"_s << false << QStringList {};
    QTest::newRow("nombre vacío") << QString() << false << QStringList {};
    QTest::newRow("solo la barra") << u"\\"_s << false << QStringList {};
}

void TstProcedimientosLocales::borrarConfiguracionGrid()
{
    QFETCH(QString, nombre);
    QFETCH(bool, borrado);
    QFETCH(QStringList, quedan);
    {
        // The inner scope destroys this object, which writes the keys out before the store is read
        // again.
        QSettings s = ajustes();
        s.setValue(u"Terceros/Grid/ancho"_s, 120);
        s.setValue(u"Terceros/Grid/Columnas/0/titulo"_s, u"Nombre"_s);
        s.setValue(u"Terceros/GridContactos/ancho"_s, 80);
        s.setValue(u"Terceros/Otro/ancho"_s, 60);
        s.setValue(u"Facturas/Grid/ancho"_s, 90);
    }
    const QStringList antes = ajustes().allKeys();
    QCOMPARE(::borrarConfiguracionGrid(nombre), borrado);
    QStringList despues = ajustes().allKeys();
    despues.sort();
    // On failure, the store must hold exactly the keys it held before. Both lists are sorted so
    // that key order does not matter.
    if (!borrado) {
        QStringList todas = antes;
        todas.sort();
        QCOMPARE(despues, todas);
        return;
    }
    QCOMPARE(despues, quedan);
    // The store on disk says the same, and a second deletion finds nothing.
    QSettings releido(ajustes().fileName(), QSettings::IniFormat);
    QVERIFY(!releido.contains(u"Terceros/Grid/ancho"_s));
    // The group is already gone, so a second deletion returns false.
    QVERIFY(!::borrarConfiguracionGrid(nombre));
}

void TstProcedimientosLocales::rutaPuertoSerie_data()
{
    QTest::addColumn<QString>("puerto");
    QTest::addColumn<QString>("ruta");

    // COMn maps to /dev/ttyS(n-1) regardless of case; for example, COM10 gives /dev/ttyS9. A full
    // path passes through unchanged.
    QTest::newRow("COM1") << u"COM1"_s << u"/dev/ttyS0"_s;
    QTest::newRow("COM3") << u"COM3"_s << u"/dev/ttyS2"_s;
    QTest::newRow("minúsculas") << u"com3"_s << u"/dev/ttyS2"_s;
    QTest::newRow("dos cifras") << u"COM10"_s << u"/dev/ttyS9"_s;
    QTest::newRow("ruta completa") << u"/dev/ttyUSB0"_s << u"/dev/ttyUSB0"_s;
    // Zero, a missing number, blanks, a sign, a different prefix or an empty name all give an
    // empty path.
    QTest::newRow("COM0") << u"COM0"_s << QString();
    QTest::newRow("COM sin número") << u"COM"_s << QString();
    QTest::newRow("con blancos") << u"COM 3"_s << QString();
    QTest::newRow("signo") << u"COM+3"_s << QString();
    QTest::newRow("otro nombre") << u"LPT1"_s << QString();
    QTest::newRow("vacío") << QString() << QString();
}

void TstProcedimientosLocales::rutaPuertoSerie()
{
    QFETCH(QString, puerto);
    QFETCH(QString, ruta);
    QCOMPARE(::rutaPuertoSerie(puerto), ruta);
}

void TstProcedimientosLocales::puertoDelEntorno()
{
    // When set, the variable overrides every port name, even one with no mapping such as LPT1.
    qputenv("QUENVALIA_PUERTO_SERIE", "/dev/pts/77");
    QCOMPARE(::rutaPuertoSerie(u"COM3"_s), u"/dev/pts/77"_s);
    QCOMPARE(::rutaPuertoSerie(u"LPT1"_s), u"/dev/pts/77"_s);
    // An empty value counts as unset, so the COMn mapping applies again.
    qputenv("QUENVALIA_PUERTO_SERIE", "");
    QCOMPARE(::rutaPuertoSerie(u"COM3"_s), u"/dev/ttyS2"_s);
}

// The modem is a pseudo-terminal: what the program writes to the port arrives at the master.
void TstProcedimientosLocales::marcarTelefono()
{
    // grantpt and unlockpt must succeed before the slave named by ptsname can be opened.
    const int maestro = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(maestro >= 0);
    const auto cerrar = qScopeGuard([maestro] { ::close(maestro); });
    QVERIFY(::grantpt(maestro) == 0);
    QVERIFY(::unlockpt(maestro) == 0);
    const char *esclavo = ::ptsname(maestro);
    QVERIFY(esclavo);
    qputenv("QUENVALIA_PUERTO_SERIE", esclavo);

    // Waits up to milisegundos for the first bytes, then 100 ms between chunks. It returns once
    // the line has been quiet that long, so the whole command arrives in one piece.
    auto leer = [maestro](int milisegundos) {
        QByteArray leido;
        pollfd p {maestro, POLLIN, 0};
        while (::poll(&p, 1, milisegundos) > 0 && (p.revents & POLLIN)) {
            char buffer[256];
            const ssize_t n = ::read(maestro, buffer, sizeof buffer);
            if (n <= 0)
                break;
            leido.append(buffer, n);
            milisegundos = 100;
        }
        return leido;
    };

    QVERIFY(::marcarTelefono(u"912345678"_s, u"COM3"_s));
    // The command is "ATDT ", the number, then carriage return and line feed.
    QCOMPARE(leer(2000), QByteArray("ATDT 912345678\r\n"));

    // The line stays open: the master sees no hang-up until colgarTelefono().
    pollfd p {maestro, POLLIN, 0};
    // A result of 0 means neither data nor a hang-up within 50 ms, so the dialled slave is still
    // open.
    QCOMPARE(::poll(&p, 1, 50), 0);
    colgarTelefono();
    p.revents = 0;
    // Hanging up closes the last slave descriptor, and the master then reports POLLHUP.
    QCOMPARE(::poll(&p, 1, 1000), 1);
    QVERIFY(p.revents & POLLHUP);

    // Dialling again opens the line again.
    QVERIFY(::marcarTelefono(u"600111222"_s, u"COM3"_s));
    QCOMPARE(leer(2000), QByteArray("ATDT 600111222\r\n"));
}

void TstProcedimientosLocales::puertoQueNoExiste()
{
    // The path is inside the temporary folder and does not exist. The dial must fail without
    // creating it.
    const QString ruta = carpeta_.filePath(u"ttyS2"_s);
    qputenv("QUENVALIA_PUERTO_SERIE", QFile::encodeName(ruta));
    QVERIFY(!::marcarTelefono(u"912345678"_s, u"COM3"_s));
    QVERIFY2(!QFile::exists(ruta), "el puerto no debe crearse como fichero");
    qunsetenv("QUENVALIA_PUERTO_SERIE");
    // With no override, LPT1 maps to an empty path, so there is nothing to open.
    QVERIFY(!::marcarTelefono(u"912345678"_s, u"LPT1"_s));
    colgarTelefono(); // nothing open: nothing happens
}

void TstProcedimientosLocales::numeroMarcado_data()
{
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QByteArray>("enviado"); // empty: no dial, false

    // The expected bytes show the cleaning rules. Only the first non-blank line counts, and its
    // surrounding blanks are trimmed. Punctuation, labels, tabs, escapes and non-ASCII digits are
    // dropped. ASCII digits, *, #, + and dial modifiers such as W , p t are kept. For example,
    // "(+34) 600-12-34-56." becomes "+34 600123456".
    QTest::newRow("con blancos") << u"600 123 456"_s << QByteArray("ATDT 600 123 456\r\n");
    QTest::newRow("orden tras un retorno")
            << u"600 123 456\rATH"_s << QByteArray("ATDT 600 123 456\r\n");
    QTest::newRow("orden tras un salto de línea")
            << u"600123456\n+++ATH0"_s << QByteArray("ATDT 600123456\r\n");
    QTest::newRow("separador de línea Unicode")
            << u"600 123\u2028ATZ"_s << QByteArray("ATDT 600 123\r\n");
    QTest::newRow("saltos y blancos alrededor")
            << u" \r\n 600123456 \r\nATZ"_s << QByteArray("ATDT 600123456\r\n");
    QTest::newRow("punto y coma") << u"600123456;"_s << QByteArray("ATDT 600123456\r\n");
    QTest::newRow("signos de escritura")
            << u"(+34) 600-12-34-56."_s << QByteArray("ATDT +34 600123456\r\n");
    QTest::newRow("rótulo delante")
            << u"móvil: 600 123 456"_s << QByteArray("ATDT 600 123 456\r\n");
    QTest::newRow("tabulador y escape") << u"600\t123\x1b"_s << QByteArray("ATDT 600123\r\n");
    QTest::newRow("cifras de otra escritura")
            << u"600\u0661\u0662\uFF13"_s << QByteArray("ATDT 600\r\n");
    QTest::newRow("teclas y modificadores")
            << u"0W,*#+34 600 p123t"_s << QByteArray("ATDT 0W,*#+34 600 p123t\r\n");
    QTest::newRow("solo teclas") << u"*#"_s << QByteArray("ATDT *#\r\n");

    // Without at least one ASCII digit, * or # on the first non-blank line, nothing is sent.
    // Modifiers and + alone do not count, and digits on a later line are not used.
    QTest::newRow("vacío") << QString() << QByteArray();
    QTest::newRow("solo blancos y saltos") << u"  \r\n\t "_s << QByteArray();
    QTest::newRow("solo texto") << u"sin número"_s << QByteArray();
    QTest::newRow("solo modificadores") << u"W,P T+"_s << QByteArray();
    QTest::newRow("orden delante del número") << u"ATH\r600123456"_s << QByteArray();
}

void TstProcedimientosLocales::numeroMarcado()
{
    QFETCH(QString, numero);
    QFETCH(QByteArray, enviado);
    ModemPrueba modem;
    QVERIFY(modem.valido());
    qputenv("QUENVALIA_PUERTO_SERIE", modem.esclavo());

    // The dial succeeds exactly when this row expects a command to be sent.
    QCOMPARE(::marcarTelefono(numero, u"COM3"_s), !enviado.isEmpty());
    // With nothing expected, a short wait is enough to show that no bytes arrive.
    QCOMPARE(modem.leer(enviado.isEmpty() ? 300 : 2000), enviado);
    // A successful dial keeps one descriptor open on the slave, and a refused one keeps none.
    QCOMPARE(descriptoresAbiertosEn(QFile::decodeName(modem.esclavo())), enviado.isEmpty() ? 0 : 1);
}

void TstProcedimientosLocales::segundaLlamadaSinColgar()
{
    ModemPrueba modem;
    QVERIFY(modem.valido());
    qputenv("QUENVALIA_PUERTO_SERIE", modem.esclavo());
    const QString esclavo = QFile::decodeName(modem.esclavo());

    QVERIFY(::marcarTelefono(u"912345678"_s, u"COM3"_s));
    QCOMPARE(modem.leer(2000), QByteArray("ATDT 912345678\r\n"));
    QVERIFY(::marcarTelefono(u"600111222"_s, u"COM3"_s));
    QCOMPARE(modem.leer(2000), QByteArray("ATDT 600111222\r\n"));
    // The first line was closed, not left behind.
    QCOMPARE(descriptoresAbiertosEn(esclavo), 1);

    // A failed dial also closes the line that was up.
    QVERIFY(!::marcarTelefono(u"sin número"_s, u"COM3"_s));
    // Refusing the number also closes the line left up by the previous successful dial.
    QCOMPARE(descriptoresAbiertosEn(esclavo), 0);
}

// While the call is up nothing else may open the line; once hung up it is free again.
void TstProcedimientosLocales::lineaExclusiva()
{
#ifndef TIOCGEXCL
    // TIOCGEXCL is needed to read a terminal's exclusive flag.
    QSKIP("this system cannot tell whether a terminal is held exclusively");
#else
    ModemPrueba modem;
    QVERIFY(modem.valido());
    qputenv("QUENVALIA_PUERTO_SERIE", modem.esclavo());
    // Opened before the call, so the test can look at the line while it is held.
    const int propio = ::open(modem.esclavo().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(propio >= 0);
    const auto cerrar = qScopeGuard([propio] { ::close(propio); });
    auto exclusiva = [propio] {
        int valor = -1;
        // Returns -1 when the ioctl fails, so the comparisons below fail rather than pass on
        // garbage.
        return ::ioctl(propio, TIOCGEXCL, &valor) == 0 ? valor : -1;
    };

    QCOMPARE(exclusiva(), 0);
    QVERIFY(::marcarTelefono(u"912345678"_s, u"COM3"_s));
    QCOMPARE(exclusiva(), 1);
    colgarTelefono();
    QCOMPARE(exclusiva(), 0);
#endif
}

void TstProcedimientosLocales::puertoRechazado_data()
{
    QTest::addColumn<QString>("clase");

    QTest::newRow("fichero") << u"fichero"_s;
    QTest::newRow("carpeta") << u"carpeta"_s;
    // /dev/null is used as it stands. Only the two other rows create a path under carpeta_.
    QTest::newRow("dispositivo que no es un terminal") << u"/dev/null"_s;
}

// Only a terminal device is dialled; anything else named as the port is left as it was.
void TstProcedimientosLocales::puertoRechazado()
{
    QFETCH(QString, clase);
    const QByteArray contenido("no es un módem\n");
    QString ruta = clase;
    if (clase == u"fichero") {
        ruta = carpeta_.filePath(u"ttyS2"_s);
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(contenido), contenido.size());
    } else if (clase == u"carpeta") {
        ruta = carpeta_.filePath(u"ttyS2"_s);
        QVERIFY(QDir().mkpath(ruta));
    }
    // Removes only what this test created inside the temporary folder, never /dev/null.
    const auto limpiar = qScopeGuard([&] {
        if (ruta.startsWith(carpeta_.path()))
            QVERIFY(QFileInfo(ruta).isDir() ? QDir(ruta).removeRecursively() : QFile::remove(ruta));
    });
    QVERIFY(QFileInfo::exists(ruta));
    qputenv("QUENVALIA_PUERTO_SERIE", QFile::encodeName(ruta));
    const int abiertosAntes = descriptoresAbiertosEn(ruta); // /dev/null may be stdin already

    QVERIFY(!::marcarTelefono(u"912345678"_s, u"COM3"_s));
    // The refused dial leaves no new descriptor on the path.
    QCOMPARE(descriptoresAbiertosEn(ruta), abiertosAntes);
    if (clase == u"fichero") {
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file's content is unchanged, so it was neither truncated nor written.
        QCOMPARE(f.readAll(), contenido);
    } else if (clase == u"carpeta") {
        QVERIFY(QFileInfo(ruta).isDir());
        // Nothing was created inside the folder.
        QVERIFY(QDir(ruta).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System
                                   | QDir::NoDotAndDotDot));
    }
}

void TstProcedimientosLocales::modemQueNoAceptaLaOrden_data()
{
    QTest::addColumn<bool>("llenarBufer");

    // The modem's XOFF stops the line's output.
    QTest::newRow("salida detenida") << false;
    // The modem reads nothing, as one holding CTS: what was written waits and fills the line.
    QTest::newRow("búfer lleno") << true;
}

// A modem that takes nothing makes the dial fail after about 2 s instead of freezing the
// program, and leaves no line open. The call runs apart so a dial that blocks is released by
// draining the line and reported, never hanging the run.
void TstProcedimientosLocales::modemQueNoAceptaLaOrden()
{
    QFETCH(bool, llenarBufer);
    ModemPrueba modem;
    QVERIFY(modem.valido());
    qputenv("QUENVALIA_PUERTO_SERIE", modem.esclavo());
    const QString esclavo = QFile::decodeName(modem.esclavo());
    const int propio = ::open(modem.esclavo().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(propio >= 0);
    const auto cerrar = qScopeGuard([propio] { ::close(propio); });

    if (!llenarBufer) {
        // Suspends output on the line, so a command written by the dial cannot drain.
        QVERIFY(::tcflow(propio, TCOOFF) == 0);
    } else {
        // Written until the line takes no more, down to single bytes since a big write can be
        // refused while a small one still fits, and again after a pause in case the kernel
        // moved some of it along meanwhile. Output processing is off, as on the dial's line:
        // otherwise the writes stop at the room the line reports, short of what it still
        // takes in.
        termios terminal {};
        QVERIFY(::tcgetattr(propio, &terminal) == 0);
        // Clears OPOST on the test's descriptor to match the dial's raw line.
        terminal.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        QVERIFY(::tcsetattr(propio, TCSANOW, &terminal) == 0);
        const QByteArray relleno(4096, 'x');
        bool cupoAlgo = true;
        // Stops after a round in which nothing fit, or after 50 rounds at most.
        for (int vuelta = 0; cupoAlgo && vuelta < 50; ++vuelta) {
            cupoAlgo = false;
            // 4096-byte chunks first, then single bytes to fill the last gaps.
            for (const qsizetype trozo : {relleno.size(), qsizetype(1)}) {
                while (::write(propio, relleno.constData(), static_cast<size_t>(trozo)) > 0)
                    cupoAlgo = true;
                // A non-blocking write into a full line fails with EAGAIN; any other error fails
                // the test.
                QCOMPARE(errno, EAGAIN);
            }
            QTest::qSleep(100);
        }
        QVERIFY2(!cupoAlgo, "the line kept taking data");
    }

    // Runs the dial on its own thread and times it, so a dial that blocks cannot stall the test
    // thread.
    auto llamada = std::async(std::launch::async, [] {
        QElapsedTimer reloj;
        reloj.start();
        const bool marcado = ::marcarTelefono(u"600 123 456"_s, u"COM3"_s);
        return std::make_pair(marcado, reloj.elapsed());
    });
    // Resumes output and drains the other side of the line, which unblocks a writer stuck on the
    // line.
    auto liberar = [&] {
        (void)::tcflow(propio, TCOON);
        (void)modem.leer(100);
    };
    // Five seconds leaves room for the roughly 2 s limit. If the dial is still running, the line
    // is released until the thread returns, because the future's destructor would otherwise wait
    // on it.
    if (llamada.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        while (llamada.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            liberar();
        QFAIL("the dial waited for the modem without limit");
    }
    const auto [marcado, milisegundos] = llamada.get();
    QVERIFY(!marcado);
    // At least 1500 ms shows the dial waited for its time limit rather than failing at once.
    QVERIFY2(milisegundos >= 1500, qPrintable(QString::number(milisegundos)));
    // Only the descriptor opened by this test remains, so the failed dial closed its line.
    QCOMPARE(descriptoresAbiertosEn(esclavo), 1); // the test's own

    // Once the modem takes data again, the next dial goes through.
    liberar();
    // After the line is released, a new dial goes through normally.
    QVERIFY(::marcarTelefono(u"600 123 456"_s, u"COM3"_s));
    QCOMPARE(modem.leer(2000), QByteArray("ATDT 600 123 456\r\n"));
}

// Generates a main function that runs every private slot with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstProcedimientosLocales)
#include "tst_procedimientoslocales.moc"

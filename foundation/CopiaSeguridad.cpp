/*
 * Makes and restores gzip-compressed MariaDB dumps by running the client programs as child
 * processes joined by a pipe. copiar writes the connection to a temporary option file, pipes
 * mariadb-dump into gzip towards a hidden owner-only ".parcial" file, flushes it to disk, checks
 * it with comprobarFichero, renames it to "<base>-<yyyyMMdd-HHmmss>[-n].sql.gz" and deletes the
 * oldest copies beyond the number kept. cargar runs the reverse pipe, gzip -dc into the mariadb
 * client. copiar, comprobarFichero and cargar clear error_ first and leave the user's explanation
 * there through fallo or explicarFallo; claveCopia orders copies by stamp and then by repetition
 * number.
 */
#include "CopiaSeguridad.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The last line mariadb-dump writes once every table has been written.
constexpr QByteArrayView lineaFinal = "-- Dump completed";

// The client programs run in the C locale (their messages are then matched below) and take the
// connection only from the option file, never from the caller's environment.
QProcessEnvironment entornoProgramas()
{
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(u"LC_ALL"_s, u"C"_s);
    // With these removed, the host, port, socket and password can only come from the option file
    // written by escribirOpciones.
    for (const QString &variable : {u"MYSQL_PWD"_s, u"MYSQL_HOST"_s, u"MYSQL_TCP_PORT"_s,
                                    u"MYSQL_UNIX_PORT"_s, u"MARIADB_HOST"_s})
        entorno.remove(variable);
    return entorno;
}

// A value of an option file between double quotes, with what the client library unescapes.
QByteArray valorOpcion(const QString &valor)
{
    QByteArray s = valor.toUtf8();
    s.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + s + '"';
}

// A wait that timed out leaves its mark in error() too: only a start that failed counts.
bool haFallado(const QProcess &p)
{
    // A crash or any non-zero exit code also counts as a failure.
    return p.error() == QProcess::FailedToStart || p.exitStatus() != QProcess::NormalExit
            || p.exitCode() != 0;
}

// What a verbose mariadb-dump writes to its error output as it reaches each table.
const QRegularExpression &tablaEnCurso()
{
    // Built once and shared by every call; the captured name may still carry backticks, which
    // leerErrores strips.
    static const QRegularExpression patron(
            u"^-- Retrieving table structure for table (.+)\\.\\.\\.$"_s);
    return patron;
}

// Runs `primero | segundo` to the end. False when either could not start, was killed or
// exited with a status other than 0. With `avance`, the first one's error output is read as it
// comes: each table it reaches is told, and a false answer stops both (`cancelada` set). The
// lines that only told progress are kept out of `errores`, which holds the rest.
bool tuberia(QProcess &primero, const QString &programaPrimero, const QStringList &argsPrimero,
             QProcess &segundo, const QString &programaSegundo, const QStringList &argsSegundo,
             const CopiaSeguridad::Avance &avance, bool &cancelada, QByteArray &errores)
{
    const QProcessEnvironment entorno = entornoProgramas();
    primero.setProcessEnvironment(entorno);
    segundo.setProcessEnvironment(entorno);
    // The first program's output is fed straight into the second's input, so the dump never passes
    // through this process.
    primero.setStandardOutputProcess(&segundo);
    segundo.start(programaSegundo, argsSegundo);
    primero.start(programaPrimero, argsPrimero);
    cancelada = false;
    QByteArray pendiente;
    QString actual;
    // Splits the error output gathered so far into whole lines; an unfinished tail waits in
    // pendiente for the next read. A table line "`clientes`" reports clientes; other "-- " lines
    // are progress chatter and are dropped; everything else is kept in errores.
    const auto leerErrores = [&] {
        pendiente += primero.readAllStandardError();
        qsizetype fin;
        while ((fin = pendiente.indexOf('\n')) >= 0) {
            const QByteArray linea = pendiente.left(fin);
            pendiente.remove(0, fin + 1);
            const QRegularExpressionMatch m = tablaEnCurso().match(QString::fromUtf8(linea));
            if (m.hasMatch()) {
                QString tabla = m.captured(1);
                if (tabla.size() >= 2 && tabla.startsWith(u'`') && tabla.endsWith(u'`'))
                    tabla = tabla.mid(1, tabla.size() - 2);
                actual = tabla;
                // Told once as each table starts; a false answer is remembered and the loop below
                // does the killing.
                if (avance && !cancelada && !avance(tabla))
                    cancelada = true;
            } else if (!linea.startsWith("-- ")) {
                errores += linea + '\n';
            }
        }
    };
    // The wait returns false both on the 100 ms timeout and when the process is not running; the
    // state check ends the loop for a program that failed to start or has already ended, instead
    // of spinning.
    while (!primero.waitForFinished(100)) {
        if (primero.state() == QProcess::NotRunning)
            break;
        leerErrores();
        // Asked again on every tick with the table in progress (empty before the first), so a
        // caller can cancel inside a long table.
        if (avance && !cancelada && !avance(actual))
            cancelada = true;
        if (cancelada) {
            primero.kill();
            primero.waitForFinished(-1);
            break;
        }
    }
    leerErrores();
    // A last line without a line break is kept as an error text rather than lost.
    errores += pendiente;
    if (primero.state() != QProcess::NotRunning)
        primero.kill();
    // Without a cancellation the second program sees end of input once the first ends and finishes
    // by itself; it is only killed when cancelled.
    if (cancelada)
        segundo.kill();
    segundo.waitForFinished(-1);
    return !cancelada && !haFallado(primero) && !haFallado(segundo);
}

// A null errores means the process's own error output is read here; callers pass a non-null buffer
// when tuberia has already consumed that output.
QString textoError(QProcess &proceso, const QByteArray &errores = {})
{
    if (proceso.error() == QProcess::FailedToStart)
        return proceso.errorString();
    if (proceso.exitStatus() == QProcess::CrashExit)
        return u"terminado por una señal"_s;
    return QString::fromLocal8Bit(errores.isNull() ? proceso.readAllStandardError() : errores)
            .trimmed();
}

// Flushes a written file to the disk, so that a copy said to be done survives a power cut.
bool sincronizar(const QString &ruta)
{
    QFile f(ruta);
    // fsync works on the descriptor of a read-only open; a file that cannot be opened counts as
    // not flushed.
    return f.open(QIODevice::ReadOnly) && ::fsync(f.handle()) == 0;
}

// The date-time and the repetition number of a copy's name, for ordering.
std::pair<QString, int> claveCopia(const QString &nombre)
{
    // "db-YYYYMMDD-HHMMSS-3.sql.gz" gives {"YYYYMMDD-HHMMSS", 3}; without a suffix the number is
    // 1, so it sorts before "-2". The fixed-width digits make the string comparison chronological.
    static const QRegularExpression fecha(u"-(\\d{8}-\\d{6})(?:-(\\d+))?\\.sql\\.gz$"_s);
    const QRegularExpressionMatch m = fecha.match(nombre);
    return {m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt()};
}

} // namespace

bool CopiaSeguridad::esNombreCopia(const QString &nombre, const QString &baseDatos)
{
    // The base name is escaped and the pattern anchored at both ends, so for base "db" the glob
    // match "db-2-YYYYMMDD-HHMMSS.sql.gz" of another base is rejected, as are ".parcial" files.
    const QRegularExpression patron(u"^"_s + QRegularExpression::escape(baseDatos)
                                    + u"-\\d{8}-\\d{6}(?:-\\d+)?\\.sql\\.gz$"_s);
    return patron.match(nombre).hasMatch();
}

bool CopiaSeguridad::copiar(const QString &carpeta, int conservar, QString &fichero,
                            QStringList &borrados, const Avance &avance)
{
    // Outputs and state are reset so that a failed call leaves no stale path, list or
    // cancellation.
    fichero.clear();
    borrados.clear();
    error_.clear();
    cancelada_ = false;
    const QFileInfo infoCarpeta(carpeta);
    if (!infoCarpeta.isDir())
        return fallo(u"La carpeta de destino «"_s + carpeta + u"» no existe."_s);
    if (conservar < 1)
        return fallo(u"Hay que conservar al menos una copia."_s);
    QString volcador;
    QString gzip;
    // The connection, password included, goes through this file rather than the command line;
    // QTemporaryFile removes it when the function returns.
    QTemporaryFile opciones(QDir::temp().filePath(u"quenvalia-XXXXXX.cnf"_s));
    if (!prepararProgramas(u"mariadb-dump"_s, volcador, gzip, opciones))
        return false;

    const QDir dir(infoCarpeta.absoluteFilePath());
    const QString sello = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString nombre = parametros_.baseDatos + u'-' + sello + u".sql.gz"_s;
    // Two copies in the same second get "-2", "-3" and so on.
    for (int n = 2; QFileInfo::exists(dir.filePath(nombre)); ++n)
        nombre = parametros_.baseDatos + u'-' + sello + u'-' + QString::number(n) + u".sql.gz"_s;
    const QString destino = dir.filePath(nombre);
    // The leading dot and the ".parcial" ending keep an unfinished copy out of esNombreCopia, so
    // ultimaCopia and the pruning below never count it.
    const QString temporal = dir.filePath(u'.' + nombre + u".parcial"_s);

    // Only the owner may read the copy: it holds every password hash of the program's users.
    QFile parcial(temporal);
    // NewOnly refuses an existing file; creating it here with owner-only permissions means gzip's
    // redirected output later truncates a file that already has that mode.
    if (!parcial.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fallo(u"No se puede escribir en la carpeta «"_s + dir.path() + u"»: "_s
                     + parcial.errorString());
    parcial.close();
    // Every early return below removes the partial file; the guard is dismissed only after the
    // rename succeeds.
    auto borrarParcial = qScopeGuard([&] { QFile::remove(temporal); });

    QProcess volcado;
    QProcess compresor;
    compresor.setStandardOutputFile(temporal, QIODevice::Truncate);
    // --verbose is what makes the dump report each table to its error output for the progress
    // callback; --single-transaction dumps from one consistent snapshot.
    const QStringList argumentos {u"--defaults-extra-file="_s + opciones.fileName(),
                                  u"--single-transaction"_s,
                                  u"--routines"_s,
                                  u"--triggers"_s,
                                  u"--hex-blob"_s,
                                  u"--default-character-set=utf8mb4"_s,
                                  u"--max-allowed-packet=1G"_s,
                                  u"--verbose"_s,
                                  parametros_.baseDatos};
    // Non-null though empty, so textoError uses what tuberia collected instead of rereading an
    // error output already consumed.
    QByteArray errores("");
    if (!tuberia(volcado, volcador, argumentos, compresor, gzip, {u"-c"_s}, avance, cancelada_,
                 errores)) {
        if (cancelada_)
            return fallo(u"La copia de seguridad se ha cancelado; no se ha guardado ningún "
                         "fichero."_s);
        // A compressor that could not write makes the dump fail on a broken pipe: its own
        // reason comes first.
        if (haFallado(compresor))
            explicarFallo(u"gzip"_s, textoError(compresor), dir.path());
        else
            explicarFallo(u"mariadb-dump"_s, textoError(volcado, errores), dir.path());
        return false;
    }
    if (!sincronizar(temporal)) {
        // errno is whatever the failed open or fsync in sincronizar left.
        explicarFallo(u"gzip"_s, QString::fromLocal8Bit(strerror(errno)), dir.path());
        return false;
    }
    // comprobarFichero replaces error_, so its reason is prefixed here; the scope guard then
    // deletes the file.
    if (!comprobarFichero(temporal)) {
        error_ = u"La copia escrita no se ha podido leer entera, así que se ha borrado: "_s
                + error_;
        return false;
    }
    if (!QFile::rename(temporal, destino))
        return fallo(u"No se ha podido dar a la copia su nombre «"_s + destino + u"»."_s);
    borrarParcial.dismiss();
    fichero = destino;

    QStringList copias = dir.entryList({parametros_.baseDatos + u"-*.sql.gz"_s}, QDir::Files);
    copias.removeIf([&](const QString &n) {
        return n == nombre || !esNombreCopia(n, parametros_.baseDatos);
    });
    // Newest first by claveCopia.
    std::sort(copias.begin(), copias.end(),
              [](const QString &a, const QString &b) { return claveCopia(a) > claveCopia(b); });
    // The one just written counts as one of those kept.
    for (qsizetype i = conservar - 1; i < copias.size(); ++i) {
        if (QFile::remove(dir.filePath(copias.at(i))))
            borrados.append(dir.filePath(copias.at(i)));
    }
    return true;
}

bool CopiaSeguridad::comprobarFichero(const QString &fichero)
{
    error_.clear();
    if (!QFileInfo(fichero).isFile())
        return fallo(u"No existe el fichero «"_s + fichero + u"»."_s);
    // buscarPrograma has already set error_ when gzip is missing.
    const QString gzip = buscarPrograma(u"gzip"_s);
    if (gzip.isEmpty())
        return false;
    QProcess prueba;
    prueba.setProcessEnvironment(entornoProgramas());
    // gzip -t checks the compressed stream and its checksum without writing anything.
    prueba.start(gzip, {u"-t"_s, fichero});
    prueba.waitForFinished(-1);
    if (haFallado(prueba)) {
        explicarFallo(u"gzip"_s, textoError(prueba), {});
        return false;
    }

    // Only the end of the text is kept while it is read.
    QProcess lectura;
    lectura.setProcessEnvironment(entornoProgramas());
    lectura.start(gzip, {u"-dc"_s, fichero});
    QByteArray cola;
    for (;;) {
        // Returns false once the process has ended with nothing more to read; the buffer grows
        // past 4096 bytes only briefly before being cut to the last 1024, so memory stays bounded
        // whatever the size of the dump.
        const bool mas = lectura.waitForReadyRead(-1);
        cola.append(lectura.readAllStandardOutput());
        if (cola.size() > 4096)
            cola = cola.last(1024);
        if (!mas && lectura.state() == QProcess::NotRunning)
            break;
    }
    lectura.waitForFinished(-1);
    if (haFallado(lectura)) {
        explicarFallo(u"gzip"_s, textoError(lectura), {});
        return false;
    }
    const QByteArray texto = cola.trimmed();
    // Trimming removes the final line break; with no line break at all lastIndexOf gives -1 and
    // the whole tail is checked.
    const qsizetype inicio = texto.lastIndexOf('\n') + 1;
    if (!texto.sliced(inicio).startsWith(lineaFinal))
        return fallo(u"El fichero «"_s + fichero
                     + u"» no es una copia completa: no termina con la línea «-- Dump "
                       u"completed» de mariadb-dump."_s);
    return true;
}

bool CopiaSeguridad::cargar(const QString &fichero, const QString &baseDatos)
{
    error_.clear();
    QString cliente;
    QString gzip;
    QTemporaryFile opciones(QDir::temp().filePath(u"quenvalia-XXXXXX.cnf"_s));
    if (!prepararProgramas(u"mariadb"_s, cliente, gzip, opciones))
        return false;
    QProcess descompresor;
    QProcess carga;
    const QStringList argumentos {u"--defaults-extra-file="_s + opciones.fileName(),
                                  u"--default-character-set=utf8mb4"_s, u"--binary-mode"_s,
                                  u"--max-allowed-packet=1G"_s, u"--database="_s + baseDatos};
    bool cancelada = false;
    QByteArray errores("");
    // No progress callback is given, so a restore cannot be cancelled and cancelada stays false.
    if (!tuberia(descompresor, gzip, {u"-dc"_s, fichero}, carga, cliente, argumentos, {}, cancelada,
                 errores)) {
        // The decompressor's error output went into errores; the client's is read from the process
        // itself.
        if (haFallado(descompresor))
            explicarFallo(u"gzip"_s, textoError(descompresor, errores), {});
        else
            explicarFallo(u"mariadb"_s, textoError(carga), {});
        return false;
    }
    return true;
}

bool CopiaSeguridad::prepararProgramas(const QString &nombre, QString &programa, QString &gzip,
                                       QTemporaryFile &opciones)
{
    programa = buscarPrograma(nombre);
    if (programa.isEmpty())
        return false;
    gzip = buscarPrograma(u"gzip"_s);
    if (gzip.isEmpty())
        return false;
    // Opening creates the temporary file and gives it its name; escribirOpciones then writes it
    // through a separate QFile.
    if (!opciones.open())
        return fallo(u"No se ha podido escribir el fichero temporal de la conexión: "_s
                     + opciones.errorString());
    return escribirOpciones(opciones.fileName());
}

QString CopiaSeguridad::buscarPrograma(const QString &programa)
{
    const QString ruta = QStandardPaths::findExecutable(programa);
    if (ruta.isEmpty())
        fallo(u"No se encuentra el programa "_s + programa
              + u" en las carpetas de PATH. Viene en el paquete mariadb-client (gzip, en el "
                u"paquete gzip): «sudo apt install mariadb-client gzip»."_s);
    return ruta;
}

bool CopiaSeguridad::escribirOpciones(const QString &ruta)
{
    const ParametrosConexion &p = parametros_;
    // The socket is used only for an empty or "localhost" server (in any case); host=localhost
    // makes the client take the socket.
    const bool porSocket = !p.socket.isEmpty()
            && (p.servidor.isEmpty() || p.servidor.compare(u"localhost", Qt::CaseInsensitive) == 0);
    QByteArray texto = "[client]\n";
    texto += "user=" + valorOpcion(p.usuario) + '\n';
    texto += "password=" + valorOpcion(p.contrasena) + '\n';
    if (porSocket) {
        texto += "host=localhost\nsocket=" + valorOpcion(p.socket) + '\n';
    } else {
        texto += "host=" + valorOpcion(p.servidor) + '\n';
        texto += "port=" + QByteArray::number(p.puerto) + '\n';
    }
    // QTemporaryFile creates the file readable and writable by its owner only.
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texto) != texto.size()
        || !f.flush())
        return fallo(u"No se ha podido escribir el fichero temporal de la conexión: "_s
                     + f.errorString());
    return true;
}

void CopiaSeguridad::explicarFallo(const QString &programa, const QString &texto,
                                   const QString &carpeta)
{
    const auto dice = [&](QStringView s) {
        return texto.contains(s, Qt::CaseInsensitive);
    };
    QString causa;
    // Checks go in order and the first match wins, so a disk-full message is reported even if it
    // also mentions a privilege.
    if (dice(u"No space left on device") || dice(u"Disk quota exceeded")) {
        causa = u"No queda espacio en el disco"_s
                + (carpeta.isEmpty() ? QString() : u" de la carpeta «"_s + carpeta + u'»');
        if (!carpeta.isEmpty()) {
            const QStorageInfo disco(carpeta);
            if (disco.isValid())
                causa += u" (libres: "_s + QString::number(disco.bytesAvailable() / 1024)
                        + u" KiB)"_s;
        }
        causa += u'.';
    } else if (dice(u"Access denied") || dice(u"command denied") || dice(u"privilege")) {
        causa = u"El servidor ha rechazado los permisos de la cuenta «"_s + parametros_.usuario
                + u"»: hacen falta SELECT, SHOW VIEW, TRIGGER, LOCK TABLES y, para las rutinas, "
                  u"acceso a mysql.proc (al restaurar, también CREATE, INSERT, DROP...)."_s;
    } else if (dice(u"Can't connect") || dice(u"Unknown server host")
               || dice(u"Unknown MySQL server host")) {
        causa = u"No se puede conectar con el servidor de la base de datos."_s;
    } else if (dice(u"Unknown database")) {
        causa = u"No existe la base de datos «"_s + parametros_.baseDatos + u"»."_s;
    } else if (dice(u"not in gzip format") || dice(u"unexpected end of file") || dice(u"crc error")
               || dice(u"invalid compressed data") || dice(u"length error")) {
        causa = u"El fichero está dañado o no es una copia comprimida con gzip."_s;
    } else {
        causa = programa + u" ha fallado."_s;
    }
    // The program's own text follows the explanation in parentheses whenever it has any.
    error_ = texto.isEmpty() ? causa : causa + u" ("_s + programa + u": "_s + texto + u')';
}

bool CopiaSeguridad::fallo(const QString &texto)
{
    error_ = texto;
    return false;
}

QDateTime CopiaSeguridad::momentoCopia(const QString &nombre)
{
    const QString sello = claveCopia(nombre).first;
    // An invalid QDateTime when the name holds no stamp.
    return sello.isEmpty() ? QDateTime() : QDateTime::fromString(sello, u"yyyyMMdd-HHmmss"_s);
}

QString CopiaSeguridad::ultimaCopia(const QString &carpeta, const QString &baseDatos)
{
    const QDir dir(carpeta);
    QString ultima;
    for (const QString &n : dir.entryList({baseDatos + u"-*.sql.gz"_s}, QDir::Files)) {
        // Keeps the name with the greatest stamp and repetition number; an empty result means no
        // copy of that base is in the folder.
        if (esNombreCopia(n, baseDatos) && (ultima.isEmpty() || claveCopia(n) > claveCopia(ultima)))
            ultima = n;
    }
    return ultima.isEmpty() ? QString() : dir.filePath(ultima);
}

#pragma once

#include "Conexion.h"

#include <QString>
#include <QStringList>

#include <functional>

class QTemporaryFile;

// Writes a database to a compressed dump file and loads such a file into a database, through
// the MariaDB client programs (mariadb-dump, mariadb) and gzip found in PATH. The password
// reaches the programs in an option file only its owner can read, never on a command line.
class CopiaSeguridad
{
public:
    // Told the name of each table as the dump reaches it, and again at least ten times a second
    // with the table in progress ("" before the first); false cancels the copy (no file is
    // left). Called on the calling thread, between reads of the programs' output.
    using Avance = std::function<bool(const QString &tabla)>;

    // Where the settings file keeps the copies' folder and how many to keep.
    static constexpr QStringView seccion = u"Copias de seguridad";
    static constexpr QStringView claveCarpeta = u"Carpeta";
    static constexpr QStringView claveConservar = u"Conservar";
    static constexpr int conservarPorDefecto = 30;

    // `parametros` name the server, the account and, for copiar(), the database.
    explicit CopiaSeguridad(const ParametrosConexion &parametros)
        : parametros_(parametros)
    { }

    // Dumps the database into `carpeta` as "<bd>-AAAAMMDD-HHMMSS.sql.gz" (with "-2", "-3"...
    // when that name is taken), written under a hidden temporary name, checked by reading it
    // back and only then renamed. Then deletes the oldest copies of the same database in the
    // folder so that `conservar` (at least 1) remain, never the one just written. True with
    // `fichero` (the copy's path) and `borrados` (the deleted copies' paths) set; false with
    // error() set to a Spanish message naming the cause, and no file left behind.
    [[nodiscard]] bool copiar(const QString &carpeta, int conservar, QString &fichero,
                              QStringList &borrados, const Avance &avance = {});
    // Whether the last copiar() stopped because `avance` asked it to.
    bool cancelada() const { return cancelada_; }
    // The newest copy of `baseDatos` in `carpeta`, by the date in its name; "" when none.
    static QString ultimaCopia(const QString &carpeta, const QString &baseDatos);
    // The moment a copy's name says it was taken; invalid for another name.
    static QDateTime momentoCopia(const QString &nombre);

    // Whether `fichero` is a whole gzip file holding a dump that ran to its end. False with
    // error() set otherwise.
    [[nodiscard]] bool comprobarFichero(const QString &fichero);

    // Runs the dump in `fichero` on the database `baseDatos`, which must exist. False with
    // error() set when a program is missing, the file cannot be read or the server refuses a
    // statement; what was loaded before the failure stays.
    [[nodiscard]] bool cargar(const QString &fichero, const QString &baseDatos);

    const QString &error() const { return error_; }

    // Whether `nombre` is the name copiar() gives a copy of `baseDatos`.
    static bool esNombreCopia(const QString &nombre, const QString &baseDatos);

private:
    // The client program `nombre` and gzip found in PATH, and the connection written into
    // `opciones` (opened here); false with error() set when any of it fails.
    bool prepararProgramas(const QString &nombre, QString &programa, QString &gzip,
                           QTemporaryFile &opciones);
    // The full path of `programa` in PATH; "" with error() set when it is not there.
    QString buscarPrograma(const QString &programa);
    // Writes the option file the client programs read the connection from. False with error()
    // set when it cannot be written.
    bool escribirOpciones(const QString &ruta);
    // Error() from what a failed program wrote to its standard error.
    void explicarFallo(const QString &programa, const QString &texto, const QString &carpeta);
    bool fallo(const QString &texto);

    ParametrosConexion parametros_;
    QString error_;
    bool cancelada_ = false;
};

#pragma once

#include "Conexion.h"

#include <QHash>
#include <QString>
#include <QStringList>

// A fresh database on the tests' throwaway MariaDB server, created from the shipped creation
// script (and, when asked, the initial data) and dropped again on destruction.
// The server is the one started by the test fixture (its servidor.env); when there is none the
// calling test is skipped, except under CI=true, where it fails.
class BaseDatosPrueba
{
public:
    enum class Contenido { Vacia, Tablas, TablasYDatosIniciales };

    BaseDatosPrueba() = default;
    ~BaseDatosPrueba();
    BaseDatosPrueba(const BaseDatosPrueba &) = delete;
    BaseDatosPrueba &operator=(const BaseDatosPrueba &) = delete;

    // Creates the database and connects. False (with razon() set) when it could not be done.
    [[nodiscard]] bool crear(Contenido contenido = Contenido::TablasYDatosIniciales);
    // Brings every table back to how crear() left it: empty, or holding only the initial data,
    // and with its auto-increment where it was. Only the tables that changed since are emptied
    // (and given their initial rows again): those whose checksum or auto-increment differs, and
    // any table created after crear(). A rolled-back insert counts as a change.
    [[nodiscard]] bool vaciar();
    // Leaves each of `tablas` empty with its auto-increment at the start, initial data or not:
    // only those that hold rows or whose auto-increment moved are emptied.
    [[nodiscard]] bool vaciarTablas(const QStringList &tablas);

    Conexion &conexion() { return conexion_; }
    // Parameters of the connection to this database, for extra connections.
    const ParametrosConexion &parametros() const { return parametros_; }
    const QString &nombre() const { return nombre_; }
    const QString &razon() const { return razon_; }

    // Where the server listens, read from the fixture's servidor.env; false when no server.
    static bool leerServidor(ParametrosConexion &salida, QString *razon = nullptr);
    // The same from DIR/servidor.env, as scripts/servidor-pruebas.sh writes it.
    static bool leerServidorDe(const QString &carpeta, ParametrosConexion &salida,
                               QString *razon = nullptr);
    // Folder of crear_tablas.sql and datos_iniciales.sql.
    static QString carpetaEsquema();

private:
    // Each table's checksum and next auto-increment value, read in two statements.
    [[nodiscard]] bool leerEstado(QHash<QString, QString> &estado);

    Conexion conexion_;
    QHash<QString, QString> estadoInicial_;
    ParametrosConexion parametros_;
    QString nombre_;
    QString razon_;
    Contenido contenido_ = Contenido::Vacia;
};

// Creates `bd` (a BaseDatosPrueba) or skips / fails the current test function as the
// environment demands.
#define QUENVALIA_CREAR_BD(bd, ...) \
    do { \
        if (!(bd).crear(__VA_ARGS__)) { \
            if (qEnvironmentVariable("CI") == QLatin1String("true")) \
                QFAIL(qPrintable(QLatin1String("Sin base de datos de pruebas: ") + (bd).razon())); \
            QSKIP(qPrintable(QLatin1String("Sin base de datos de pruebas: ") + (bd).razon())); \
        } \
    } while (false)

// Checks a database call and prints the failing statement and the server's text.
#define VERIFICAR_BD(llamada, conexion) \
    do { \
        if (!(llamada)) \
            QFAIL(qPrintable( \
                    QLatin1String("Error ") + QString::number((conexion).ultimoError().numero) \
                    + QLatin1String(": ") + (conexion).ultimoError().texto \
                    + QLatin1String("\nSentencia: ") + (conexion).ultimoError().sentencia)); \
    } while (false)

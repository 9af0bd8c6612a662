#pragma once

#include "ErrorBD.h"
#include "Parametros.h"
#include "TablaResultado.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct st_mysql;
struct st_mysql_stmt;
class HiloConexion;

// Where and as whom to connect.
struct ParametrosConexion
{
    QString servidor; // host name or address; empty or "localhost" with a socket uses the socket
    unsigned int puerto = 3306;
    QString socket; // Unix socket path; empty for TCP
    QString baseDatos;
    QString usuario;
    QString contrasena;
    unsigned int segundosConexion = 10;
    // Longest wait for the server's answer to a statement before the connection is cut and the
    // statement reported as timed out: for the work a user waits on at a window, and for long
    // administrative work (scripts, copies, the SQL console). 0 waits for ever.
    unsigned int segundosEspera = 30;
    unsigned int segundosEsperaLarga = 1800;
};

// What a statement that returns no rows did.
struct ResultadoEjecucion
{
    quint64 filasAfectadas = 0; // rows matched (the connection asks for found rows)
    quint64 nuevoCodigo = 0; // key assigned by the server to an inserted row, 0 if none
};

// What a statement typed by a user gave (the SQL console).
struct ResultadoTexto
{
    bool conFilas = false; // it returned rows, read into the table
    bool cortado = false; // the limits stopped the reading: the table holds the first rows
    quint64 filasAfectadas = 0; // without rows: those it changed (matched)
};

// One connection to the MariaDB/MySQL server over the C client library: utf8mb4, strict
// SQL mode, auto-commit, "rows changed" meaning rows matched. Every statement is prepared
// on the server and its named parameters are bound, never spliced into the text.
// A connection the server closed while idle is opened again before the next statement; one
// lost while a statement runs is reported (a write with the warning that it may have been
// stored) and opened again by the next statement.
// Statements run on the connection's own thread while the issuing thread waits in the way
// installed with establecerEsperaSentencia(); a statement unanswered for segundosEspera is cut.
class Conexion
{
public:
    // While a value lives, statements on the connection may take segundosEsperaLarga.
    class EsperaLarga
    {
    public:
        explicit EsperaLarga(Conexion &conexion)
            : conexion_(conexion)
        {
            ++conexion_.esperasLargas_;
        }
        ~EsperaLarga() { --conexion_.esperasLargas_; }
        EsperaLarga(const EsperaLarga &) = delete;
        EsperaLarga &operator=(const EsperaLarga &) = delete;

    private:
        Conexion &conexion_;
    };

    Conexion();
    ~Conexion();
    Conexion(const Conexion &) = delete;
    Conexion &operator=(const Conexion &) = delete;

    // Connects (closing any earlier connection). False with ultimoError() set on failure.
    [[nodiscard]] bool conectar(const ParametrosConexion &parametros);
    void desconectar();
    bool conectada() const { return mysql_ != nullptr; }
    const ParametrosConexion &parametros() const { return parametros_; }
    // Makes a connection that is given no parameters of its own connect, at its first
    // statement, with those `origen` was connected with (nullptr: none). Until `origen` is
    // connected its statements fail as on any connection not connected; desconectar() makes it
    // take them again at the next statement. `origen` must outlive it.
    void tomarParametrosDe(const Conexion *origen) { origen_ = origen; }

    // Runs a statement that returns no rows.
    [[nodiscard]] bool ejecutar(QStringView sql, const Parametros &parametros = {},
                                ResultadoEjecucion *resultado = nullptr);
    // Runs a statement and reads all of its rows into `salida` (cleared first).
    [[nodiscard]] bool consultar(QStringView sql, const Parametros &parametros,
                                 TablaResultado &salida);
    [[nodiscard]] bool consultar(QStringView sql, TablaResultado &salida)
    {
        return consultar(sql, {}, salida);
    }
    // The same for statements composed with "+" (from the program's own constants).
    [[nodiscard]] bool ejecutar(const QString &sql, const Parametros &parametros = {},
                                ResultadoEjecucion *resultado = nullptr)
    {
        return ejecutar(QStringView(sql), parametros, resultado);
    }
    [[nodiscard]] bool consultar(const QString &sql, const Parametros &parametros,
                                 TablaResultado &salida)
    {
        return consultar(QStringView(sql), parametros, salida);
    }
    [[nodiscard]] bool consultar(const QString &sql, TablaResultado &salida)
    {
        return consultar(QStringView(sql), {}, salida);
    }

    // Runs `sql` exactly as a user typed it, over the text protocol: no ":name" becomes a
    // parameter, nothing is prepared, and a second statement after ";" is a syntax error.
    // `antes` (statements of the program's own) run first on the same session, every time, so
    // that what the user changed and a reconnection lost are set again. Rows are read one at a
    // time up to `maximoFilas` rows or `maximoBytes` bytes of cells; the rest is read and
    // dropped. Statements on such a connection may change what others prepared there name: it
    // keeps none.
    [[nodiscard]] bool ejecutarTexto(QStringView sql, const QStringList &antes, qint64 maximoFilas,
                                     qint64 maximoBytes, TablaResultado &salida,
                                     ResultadoTexto &resultado);

    // Transactions, for the few operations that must not be left half done; the program holds
    // them through TransaccionBD. One at a time: while one is open iniciarTransaccion() refuses
    // (false, ultimoError() says why) instead of letting the server commit the open one, and
    // confirmarTransaccion() refuses when none is open or the session holding it was lost.
    [[nodiscard]] bool iniciarTransaccion();
    [[nodiscard]] bool confirmarTransaccion();
    void deshacerTransaccion();
    // Whether a transaction begun here is still open (a lost connection ends it).
    bool enTransaccion() const { return enTransaccion_; }

    const ErrorBD &ultimoError() const { return error_; }
    // Version text of the server, empty when not connected.
    QString versionServidor() const;

    // The wait that applies now, in seconds (0: none).
    unsigned int segundosEsperaActual() const;

private:
    bool abrir();
    bool vigilar(QStringView sql, const std::function<bool()> &trabajo);
    bool ejecutarConReintento(QStringView sql, const Parametros &parametros,
                              ResultadoEjecucion *resultado, TablaResultado *salida);
    bool asegurarConexion(QStringView sql);
    void anotarErrorConexion(QStringView sql);
    bool ejecutarInterno(QStringView sql, const Parametros &parametros,
                         ResultadoEjecucion *resultado, TablaResultado *salida);
    bool consultarTexto(QStringView sql, ResultadoEjecucion *resultado, TablaResultado *salida);
    bool ejecutarTextoInterno(QStringView sql, const QStringList &antes, qint64 maximoFilas,
                              qint64 maximoBytes, TablaResultado &salida,
                              ResultadoTexto &resultado);
    // Closes the row changes kept prepared (the session ends, or a statement may have changed
    // what they name).
    void olvidarPreparadas();
    // Closes a kept statement that failed; one not kept is left to its owner.
    void descartarPreparada(st_mysql_stmt *sentencia);

    st_mysql *mysql_ = nullptr;
    ParametrosConexion parametros_;
    bool perdida_ = false; // the server dropped us; reconnect before the next statement
    bool configurada_ = false;
    const Conexion *origen_ = nullptr;
    bool enTransaccion_ = false;
    // The server ended the open transaction (deadlock, lost session): until the program rolls
    // it back, nothing more runs on the connection, so no later statement of it is committed.
    bool transaccionDeshecha_ = false;
    bool ocupada_ = false; // a statement is running; a nested one is refused
    bool cortada_ = false; // the last statement was cut for taking too long
    int esperasLargas_ = 0;
    ErrorBD error_;
    std::unique_ptr<HiloConexion> hilo_;
    // Row changes prepared on this session, the most recently used first, run again without
    // being prepared anew: a document's line store sends the same few each time.
    std::vector<std::pair<QByteArray, st_mysql_stmt *>> preparadas_;
};

// Decodes a message from the server or client library: UTF-8 when it is valid UTF-8,
// otherwise Windows-1252 (servers with a single-byte message character set).
QString decodificarMensajeServidor(const char *texto);

#pragma once

#include <QString>

// A failure reported by the database layer: the server's (or client library's) error number
// and text, and the statement that failed.
struct ErrorBD
{
    unsigned int numero = 0; // server error number (1062 duplicate key), client error (2006...)
    QString texto; // the server's message, already decoded
    QString sentencia; // the statement text as written by the program

    bool hay() const { return numero != 0 || !texto.isEmpty(); }
    void limpiar()
    {
        numero = 0;
        texto.clear();
        sentencia.clear();
    }
};

// The text a user is shown for error `numero` of the server or client library: for the faults
// of the connection, the lock waits, the cancelled statements and the statements the account
// has no right to run a Spanish sentence first, then
// the server's own text; any other error, the server's text as it is. `destino` names the
// server the connection was going to ("servidor:puerto" or the socket).
[[nodiscard]] QString explicarErrorBD(unsigned int numero, const QString &textoServidor,
                                      const QString &destino = {});

// Whether error `numero` is the server refusing a statement the account has no right to run.
[[nodiscard]] bool esFaltaDePermiso(unsigned int numero);

// Whether error `numero` means the connection to the server was lost or could not be made.
[[nodiscard]] bool esErrorDeConexion(unsigned int numero);

// A value read from the database together with the failure that prevented reading it.
// When `error.hay()` the value is the type's default.
template<typename T>
struct ResultadoBD
{
    T valor {};
    ErrorBD error;

    bool ok() const { return !error.hay(); }
    explicit operator bool() const { return ok(); }
};

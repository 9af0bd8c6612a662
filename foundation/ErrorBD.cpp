/*
 * Turns the database layer's error numbers into the text the user reads, and sorts them into
 * permission and connection failures, each by a plain switch on the number.
 */
#include "ErrorBD.h"

QString explicarErrorBD(unsigned int numero, const QString &textoServidor, const QString &destino)
{
    QString frase;
    switch (numero) {
    case 2002: // CR_CONNECTION_ERROR (socket)
    case 2003: // CR_CONN_HOST_ERROR
        // Only the two failures to reach the server name the destination, after a space; an empty
        // `destino` leaves just the sentence.
        frase = QStringLiteral("No se puede conectar con el servidor de base de datos")
                + (destino.isEmpty() ? QString() : u' ' + destino) + u'.';
        break;
    case 2006: // CR_SERVER_GONE_ERROR
    case 2013: // CR_SERVER_LOST
        frase = QStringLiteral("Se ha perdido la conexión con el servidor de base de datos.");
        break;
    case 1205: // ER_LOCK_WAIT_TIMEOUT
    case 1213: // ER_LOCK_DEADLOCK
        frase = QStringLiteral(
                "Otro puesto tiene bloqueado este registro; inténtelo de nuevo en unos segundos.");
        break;
    case 1317: // ER_QUERY_INTERRUPTED
        frase = QStringLiteral("La operación se ha cancelado.");
        break;
    case 1142: // ER_TABLEACCESS_DENIED_ERROR
    case 1143: // ER_COLUMNACCESS_DENIED_ERROR
        frase = QStringLiteral("No tiene permisos para modificar datos.");
        break;
    case 1969: // ER_STATEMENT_TIMEOUT
        frase = QStringLiteral("La operación ha tardado demasiado y se ha cancelado.");
        break;
    default:
        // A number not listed gets no sentence: the server's text comes back unchanged, even when
        // empty.
        return textoServidor;
    }
    // Example: 1213 with a server text gives the lock sentence, a blank line, then that text.
    return textoServidor.isEmpty() ? frase : frase + QStringLiteral("\n\n") + textoServidor;
}

bool esFaltaDePermiso(unsigned int numero)
{
    return numero == 1142 || numero == 1143;
}

bool esErrorDeConexion(unsigned int numero)
{
    switch (numero) {
    case 2002: // CR_CONNECTION_ERROR
    case 2003: // CR_CONN_HOST_ERROR
    case 2006: // CR_SERVER_GONE_ERROR
    case 2013: // CR_SERVER_LOST
    // These last three count as lost connections here, though explicarErrorBD gives them no
    // sentence of their own.
    case 2055: // CR_SERVER_LOST_EXTENDED
    case 1927: // ER_CONNECTION_KILLED
    case 4031: // ER_CLIENT_INTERACTION_TIMEOUT
        return true;
    default:
        return false;
    }
}

/*
 * Ends each transaction at most once: the constructor begins it, and confirmar(), deshacer() or
 * the destructor close it, with abierta_ turned false so later calls do nothing.
 */
#include "TransaccionBD.h"

TransaccionBD::TransaccionBD(Conexion &conexion)
    : conexion_(conexion)
{
    abierta_ = conexion_.iniciarTransaccion();
    if (!abierta_)
        error_ = conexion_.ultimoError();
}

TransaccionBD::~TransaccionBD()
{
    deshacer();
}

bool TransaccionBD::confirmar()
{
    if (!abierta_) {
        // An earlier error, such as the failure to begin, is kept rather than replaced.
        if (!error_.hay())
            error_ = {0, QStringLiteral("La transacción ya no está abierta."), {}};
        return false;
    }
    if (!conexion_.confirmarTransaccion()) {
        error_ = conexion_.ultimoError();
        deshacer();
        return false;
    }
    abierta_ = false;
    return true;
}

void TransaccionBD::deshacer()
{
    if (!abierta_)
        return;
    abierta_ = false;
    conexion_.deshacerTransaccion();
}

#pragma once

#include "Conexion.h"
#include "ErrorBD.h"

// One transaction on a connection held as a value: it begins when the value is made and is
// rolled back when the value leaves its scope unless confirmar() succeeded, so no early return
// can leave it open. A connection holds one transaction at a time: a value made while another
// is open on the same connection does not begin (abierta() false from the start, error() says
// why) and leaves the open one untouched.
class TransaccionBD
{
public:
    explicit TransaccionBD(Conexion &conexion);
    ~TransaccionBD();
    TransaccionBD(const TransaccionBD &) = delete;
    TransaccionBD &operator=(const TransaccionBD &) = delete;

    // Whether the transaction began and is still open; false right after construction when it
    // could not begin, with error() holding the reason.
    bool abierta() const { return abierta_; }
    // Why it did not begin, or why confirmar() failed.
    const ErrorBD &error() const { return error_; }

    // Commits. False, with error() set, when it did not begin, was already ended, or the server
    // refused; a refused commit is rolled back at once.
    [[nodiscard]] bool confirmar();
    // Rolls back now (nothing when already ended); the connection's last error is kept.
    void deshacer();

private:
    Conexion &conexion_;
    ErrorBD error_;
    bool abierta_ = false;
};

#pragma once

#include "TformGSimple.h"

class QPushButton;

// The equipment a customer brings in for service and that later leaves again: who brought it,
// who received it and who handed it back, when, the fault, the tasks to do and what was done.
// A work order can be started from it. It writes no audit columns.
class TformGEntradaSalida : public TformGSimple
{
    Q_OBJECT

public:
    explicit TformGEntradaSalida(QWidget *parent = nullptr);

    // A new work order for the entry's customer, technician and fault; the entry is neither
    // stored nor changed, and no link is written.
    void bParteClick();
    QPushButton *botonParte() const { return bParte; }

protected:
    // The customer, then the entry technician, each naming somebody.
    bool validar() override;

private:
    QPushButton *bParte = nullptr;
};

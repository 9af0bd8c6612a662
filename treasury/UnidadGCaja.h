#pragma once

#include "TformGSimple.h"

// An entry of the cash book: money in ("Ingreso") or out ("Gasto") handled by a technician.
// Its amount is never negative (a negative one is money out) and its balance value, set once
// when it is created, is never worked out again; in "modificar" amount and type stay as they
// are. It writes no audit columns.
class TformGCaja : public TformGSimple
{
    Q_OBJECT

public:
    explicit TformGCaja(QWidget *parent = nullptr);

    // Leaving "Importe": a negative amount turns into money out.
    void txtImporteExit();

protected:
    void registroMostrado() override;
    bool validar() override;

private:
    double saldoInicial_ = 0;
};

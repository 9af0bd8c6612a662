#pragma once

#include "TformGSimple.h"

// A payment to a supplier: date, supplier, amount and description. Another document (a supplier
// invoice, an expense) may start one already filled in, through its opening values
// (valoresPagoPrevio()): the supplier's name shows at once, so it can be accepted untouched.
class TformGPago : public TformGSimple
{
    Q_OBJECT

public:
    explicit TformGPago(QWidget *parent = nullptr);

protected:
    bool validar() override;
};

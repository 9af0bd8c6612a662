#pragma once

#include "TformGSimple.h"

// A cheque or promissory note received from a customer: a plain register entry, with its
// amount, dates, bank data and numbers. A supplier's code typed by hand is accepted too.
class TformGChequePagare : public TformGSimple
{
    Q_OBJECT

public:
    explicit TformGChequePagare(QWidget *parent = nullptr);

protected:
    bool validar() override;
};

#pragma once

#include "TformGSimple.h"

// An Internet domain or hosting resold to a customer and bought from a supplier, with its
// dates, amounts, IP address and documents. Either code may name a third party of any kind:
// the lookups offer customers and suppliers, what is typed is taken as long as it exists.
class TformGDominio : public TformGSimple
{
    Q_OBJECT

public:
    explicit TformGDominio(QWidget *parent = nullptr);

protected:
    bool validar() override;
};

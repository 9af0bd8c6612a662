#pragma once

#include "TformGSimple.h"

// The collection edit view: money received from a customer. It is linked to no invoice: the
// invoice's shortcut only fills it in.
class TformGCobro : public TformGSimple
{
    Q_OBJECT

public:
    explicit TformGCobro(QWidget *parent = nullptr);
};

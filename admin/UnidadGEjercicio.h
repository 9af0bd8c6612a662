#pragma once

#include "TformGSimple.h"

// The fiscal-year edit view: the name of the year over the fiscal-year connection.
class TformGEjercicio : public TformGSimple
{
    Q_OBJECT

public:
    explicit TformGEjercicio(QWidget *parent = nullptr);
};

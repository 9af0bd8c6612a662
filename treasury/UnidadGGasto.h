#pragma once

#include "TformGSimple.h"

class QPushButton;

// An expense: supplier, type (a name from the expense types, kept as it was when the type is
// renamed or deleted), amounts, document numbers, due and payment dates and three flags. The
// due date follows from the supplier's payment days; ticking "Pagado" dates the payment; a
// payment can be started from it.
class TformGGasto : public TformGSimple
{
    Q_OBJECT

public:
    explicit TformGGasto(QWidget *parent = nullptr);

    // A new payment for the expense's supplier, date and amount; the expense is not changed.
    void bPagoClick();
    QPushButton *botonPago() const { return bPago; }

    // Leaving "Proveedor": the due date from its payment days, when the expense has none.
    void txtCodigoProveedorExit();
    // Leaving "Pagado" ticked without payment date: dated today.
    void chkPagadoExit();

protected:
    void registroMostrado() override;
    bool validar() override;

private:
    QPushButton *bPago = nullptr;
};

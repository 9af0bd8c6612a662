#pragma once

#include "TformGLineaArticulo.h"

class QAction;
class QPushButton;

// A supplier's invoice: supplier, number (drawn from the supplier invoices' own counter when
// stored without one), dates, paid amount and marks, footer, its lines and totals. Each line
// stored puts its quantity into the article's stock and stores the invoice's totals in the
// line's transaction. A payment can be started from it, it prints on the invoice's layout, and
// the supplier's delivery notes not yet invoiced can be looked at.
class TformGFacturaProveedor : public TformGDocumento
{
    Q_OBJECT

public:
    explicit TformGFacturaProveedor(QWidget *parent = nullptr);

    static DefinicionDocumento definicionDocumento();

    // Opens the payment window filled from this invoice.
    void bPagoClick();
    // Prints the invoice: stores the header through its validation (not in "zoom"), reads it
    // again with its supplier and lines, shows the preview or, `directo`, sends it to the
    // default printer, and marks it printed. False when nothing was printed.
    bool imprimir(bool directo);
    // The supplier's delivery notes not yet invoiced, to look at ("modificar" only).
    void bAlbaranesClick();

    QPushButton *botonPago() const { return bPago; }
    QAction *accionAlbaranes() const { return actAlbaranes; }

protected:
    void registroMostrado() override;
    // An empty number takes the next one of the supplier invoices' counter.
    bool prepararCabecera() override;

private:
    QPushButton *bPago = nullptr;
    QAction *actAlbaranes = nullptr;
};

// One line of a supplier's invoice: the article, by code, lookup or barcode, its concept,
// quantity, price, discount and amount, and the box that makes the price the article's cost.
class TformGFacturaLineaProveedor : public TformGLineaArticulo
{
    Q_OBJECT

public:
    explicit TformGFacturaLineaProveedor(QWidget *parent = nullptr);

protected:
    bool validar() override;
};

#pragma once

#include "TformGLineaArticulo.h"

class QPushButton;

// A supplier's delivery note: supplier, the supplier's own number, date, remarks and the
// invoiced mark, and the lines of the goods received. Each line stored puts its quantity into
// the article's stock (and, when asked, its price becomes the article's cost) in the line's
// transaction. The note has no totals and no counter: its number is typed.
class TformGAlbaranProveedor : public TformGDocumento
{
    Q_OBJECT

public:
    explicit TformGAlbaranProveedor(QWidget *parent = nullptr);

    static DefinicionDocumento definicionDocumento();

    QPushButton *botonPrevisualizar() const { return bPrevisualizar; }

private:
    QPushButton *bPrevisualizar = nullptr;
};

// One line of a supplier's delivery note: the article, by code, lookup or barcode, with its data
// shown, quantity, price, discount and amount, and the box that makes the price the article's
// cost.
class TformGAlbaranProveedorLinea : public TformGLineaArticulo
{
    Q_OBJECT

public:
    explicit TformGAlbaranProveedorLinea(QWidget *parent = nullptr);

protected:
    bool validar() override;
};

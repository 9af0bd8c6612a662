#pragma once

#include "TformGSimple.h"

#include <QImage>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The article edit view: catalogue codes with their names, prices with the sale price worked out
// from cost and margin, the VAT-inclusive price, the cost calculator, stock, and the EAN-13 /
// EAN-8 barcode, normalised and drawn.
class TformGArticulo : public TformGSimple
{
    Q_OBJECT

public:
    explicit TformGArticulo(QWidget *parent = nullptr);

    // Handlers of the design, callable without moving the focus. Leaving "P. Coste" or
    // "% Margen de beneficio" works out the sale price (only while inserting or editing; a
    // margin of 100 or more leaves it as it is); leaving "PVP" or "% IVA" shows the
    // VAT-inclusive price; leaving the barcode normalises it (written back unless in "zoom")
    // and draws it; the calculator button shows the calculator, and leaving its "Descuento"
    // sets the cost (while inserting or editing) and hides it.
    void txtPrecioCompraExit();
    void txtPorcentajeBeneficioExit();
    void txtPrecioVentaExit();
    void txtPorcentajeIvaExit();
    void txtCodigoBarrasExit();
    void bCalcularPrecioCosteClick();
    void txtDescuentoExit();

    // The barcode picture as last drawn (white when nothing could be drawn).
    const QImage &imagenCodigoBarras() const { return imagen_; }
    // The barcode the record had when the view opened ("" for a new article).
    const QString &codigoBarrasInicial() const { return codigoBarrasInicial_; }
    QLineEdit *campoPrecioConIva() const { return txtPrecioConIva; }
    QFrame *panelCalculo() const { return pnlCalculo; }
    QLineEdit *campoPrecioCompraCalculo() const { return txtPrecioCompraCalculo; }
    QLineEdit *campoDescuento() const { return txtDescuento; }

protected:
    void registroMostrado() override;
    bool antesDeGuardar() override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QLineEdit *editor(const char *columna);
    bool editando();
    // Shows a number the view worked out in the field of `columna`, as the field shows its value.
    void ponerNumero(const char *columna, double valor);
    void calcularPrecioVenta();
    void mostrarPrecioConIva();
    bool teclaCalculo(QLineEdit *campo, QKeyEvent *tecla);

    QString codigoBarrasInicial_;
    QImage imagen_;
    QLineEdit *txtPrecioConIva = nullptr;
    QPushButton *bCalcularPrecioCoste = nullptr;
    QLabel *imgCodigoBarras = nullptr;
    QFrame *pnlCalculo = nullptr;
    QLineEdit *txtPrecioCompraCalculo = nullptr;
    QLineEdit *txtDescuento = nullptr;
};

#pragma once

#include "TformGLineaArticulo.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

// One line of a customer invoice. Six kinds: a work order's hours ("&Parte"), an article
// ("&Material") and four free lines. A work-order line prices the hours for the invoice's
// customer, marks the work order as invoiced and may add a line per material and per task of
// it; an article line prices the article, warns about low stock and takes the quantity out of
// stock. All of it is stored in one transaction with the invoice's totals.
class TformGFacturaLinea : public TformGLineaArticulo
{
    Q_OBJECT

public:
    enum class Tipo { Ninguno = -1, Parte, Material, Presupuesto, Mantenimiento, Albaran, Tarea };

    explicit TformGFacturaLinea(QWidget *parent = nullptr);

    Tipo tipo() const;
    void elegirTipo(Tipo tipo);

    // The rules of the fields, callable without moving the focus.
    void txtCodigoParteExit();
    void txtNumeroParteExit();
    void txtImporteExit();
    void bSeleccionarParteClick();

    QCheckBox *casillaDesglosarMaterial() const { return chkDesglosarMaterial; }
    QCheckBox *casillaDesglosarTareas() const { return chkDesglosarTareas; }
    QLineEdit *campoPrecioConIva() const { return txtPrecioConIva; }
    QLineEdit *campoImporteConIva() const { return txtImporteConIva; }

protected:
    void registroMostrado() override;
    bool validar() override;
    ErrorBD efectos(ServicioLineas &servicio, const Registro &linea) override;
    // The price and the amount with the VAT.
    void importeMostrado() override;

private:
    // Work-order data by code or by number.
    void datosParte(bool porNumero, const QString &valor, bool aplicar);
    void limpiarParte();

    QButtonGroup *grupoTipo = nullptr;
    QStackedWidget *pilaTipo = nullptr;
    QCheckBox *chkDesglosarTareas = nullptr;
    QCheckBox *chkDesglosarMaterial = nullptr;
    QLineEdit *txtPrecioConIva = nullptr;
    QLineEdit *txtImporteConIva = nullptr;

    qint64 codigoFactura_ = 0;
    QString numeroFactura_;
    qint64 clienteFactura_ = 0;
    QString parteEntrada_;
    QString numeroParteEntrada_;
    std::optional<double> importeEntrada_;
};

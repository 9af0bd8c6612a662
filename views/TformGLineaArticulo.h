#pragma once

#include "TformGDocumento.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// How a line window takes its article: which price it proposes, what else the article fills
// in and what an unknown code leaves behind.
struct DefinicionArticuloLinea
{
    // What an article code that names no article does to the line.
    enum class Ausente {
        Etiquetas, // only the article's data shown are cleared
        VaciarSiCero, // price 0, no concept; quantity 1 and amount 0 where they were 0
        Vaciar, // price 0, no concept, quantity 1, amount 0
    };

    QString columnaPrecio; // the article's price the line proposes: "precioventa"
    // Concept, quantity (1 when 0) and discount follow the article found.
    bool datosLinea = true;
    Ausente ausente = Ausente::VaciarSiCero;
    QString etiquetaBarras = QStringLiteral("Código barras");
    bool avisoStock = false; // warns when the stock is under the article's minimum
    bool beneficio = false; // shows the article's margin ("% beneficio")
    // The box that makes the line's price the article's cost; empty: none.
    QString casillaPrecio = {};
    QString ayudaCasilla = {};
    bool casillaMarcada = false;
    // A second "&M" beside the barcode.
    bool dosBotonesModificar = false;
    // "&M" fetches the article again applying its price rule, as leaving the code does.
    bool aplicarTrasModificar = false;
};

// A line window whose line takes an article (invoices, delivery notes): the barcode field that
// fetches the article at 8 or 13 characters, the article's data shown under its code, the
// lookup, the "&M" button that opens the article, the line's amount, and the box that makes the
// line's price the article's cost inside the line's transaction. The article's code is the
// column `codigomaterial` of a field in the kind's table.
class TformGLineaArticulo : public TformGLinea
{
    Q_OBJECT

public:
    TformGLineaArticulo(const DatasetTabla &dataset, const TformGSimple::Definicion &definicion,
                        DefinicionLineas lineas, DefinicionArticuloLinea articulo,
                        QWidget *parent = nullptr);

    // The rules of the fields, callable without moving the focus.
    void txtCodigoMaterialExit();
    // The barcode as typed: an article is looked up at exactly 8 or 13 characters.
    void txtCodigoBarrasChange(const QString &texto);
    void bSeleccionarMaterialClick();
    void bModificarMaterialClick();
    // The line's amount from quantity, price and discount.
    void calcularImporte();

    QLabel *etiqueta(const QString &nombre) const;
    QLineEdit *campoCodigoBarras() const { return txtCodigoBarras; }
    QCheckBox *casillaPrecio() const { return chkActualizarPrecio; }

protected:
    void registroMostrado() override;
    // The cost update when the box is ticked.
    ErrorBD efectos(ServicioLineas &servicio, const Registro &linea) override;
    // False, having told the user and focused the code, when the line names no article shown.
    bool exigirArticulo();
    // Article data by code (or barcode); `aplicar` fills what the kind's rule says; `cambio`
    // counts it as another article whatever was typed before.
    void datosArticulo(bool aplicar, const QString &codigoBarras = {}, bool cambio = false);
    // After the article's data or the amount changed what the line shows.
    virtual void importeMostrado() { }
    // The data grid under the article's code, where a kind may add rows of its own.
    QGridLayout *rejillaArticulo() const { return datos_; }

    double numero(const QString &columna);
    QString textoDe(const QString &columna);
    void poner(const QString &columna, const QVariant &valor);
    QLabel *nuevaEtiqueta(const QString &nombre, const QString &ayuda = {});

private:
    void limpiarEtiquetas();

    DefinicionArticuloLinea articulo_;
    QGridLayout *datos_ = nullptr;
    QLineEdit *txtCodigoBarras = nullptr;
    QLabel *lblAvisoStock = nullptr;
    QCheckBox *chkActualizarPrecio = nullptr;
    std::vector<QPushButton *> botonesModificar_;
    QString articuloEntrada_; // the article code when its field was entered
};

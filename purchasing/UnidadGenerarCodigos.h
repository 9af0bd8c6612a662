#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The code printed for number `numero` of a label run: its decimal text, completed on the
// right with zeros to thirteen characters for EAN-13 (when it has twelve or fewer) or to eight
// for EAN-8 (seven or fewer), then made encodable as the article window does
// (normalizarCodigoEan: the last digit becomes the check digit). "" when the text cannot be
// encoded; its label then stays empty.
[[nodiscard]] QString codigoEtiqueta(qint64 numero, bool ean13);

// The codes of `numero` labels starting at number `desde`: codigoEtiqueta(desde + k) for k
// from 0; none for 0 or less.
[[nodiscard]] QStringList codigosEtiquetas(qint64 desde, qint64 numero, bool ean13);

// The dialog "Generación de códigos de barras": prints a run of consecutive EAN-13 or EAN-8
// codes on the 72-label sheet through the report preview, and keeps its settings in the
// section "Generación de códigos de barras" of the settings file.
class TformGenerarCodigos : public QDialog
{
    Q_OBJECT

public:
    explicit TformGenerarCodigos(QWidget *parent = nullptr);
    ~TformGenerarCodigos() override;

    QGroupBox *rgTipo = nullptr;
    QRadioButton *rbEAN13 = nullptr;
    QRadioButton *rbEAN8 = nullptr;
    QLineEdit *txtNumero = nullptr;
    QLineEdit *txtDesde = nullptr;
    // The drawing surface (129 × 67 pixels) showing the last code drawn.
    QLabel *imgCodigo = nullptr;
    QPushButton *BGenerar = nullptr;
    QPushButton *BCerrar = nullptr;

    // Shows the four settings in the controls (run by the constructor).
    void FormShow();
    // "&Generar": checks the number and the start, lays out the sheet and shows it in the
    // preview. Refused with a message, and nothing shown, for 73 codes or more or for a text
    // that is not a whole number of at least 0.
    void BGenerarClick();
    // "&Cerrar": closes the dialog like its close box, through FormClose().
    void BCerrarClick();
    // Closing: "¿Desea guardar la configuración actual?" and, on Yes, the settings "Número",
    // "Desde" (the first number not printed yet), "EAN13" and "EAN8". A number or start that
    // is not a whole number is said and nothing is written.
    void FormClose();

protected:
    // "&Cerrar", Escape and the close box all end here.
    void reject() override;

private:
    // The whole number typed in `campo`, or nullopt after the conversion message.
    std::optional<qint64> leerEntero(const QLineEdit *campo) const;
    void dibujarUltimo(const QString &codigo);

    bool cerrado_ = false;
};

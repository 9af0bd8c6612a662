#pragma once

#include "TformGSimple.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QUrl;

// How a web address leaves for the browser; tests put their own here, and set it back to an
// empty function (the desktop's browser) afterwards.
using AbridorWeb = std::function<bool(const QUrl &direccion)>;
AbridorWeb &abridorWeb();

// A contact of the agenda: name, company (its data taken from a third party), the company's
// and the private telephones, faxes, e-mails, addresses and web pages, kind, position and
// remark. Its telephones are dialled through the modem and its web pages opened in the browser.
// "Cargo" and "Tipo" show on two pages, one value in both.
class TformGContacto : public TformGSimple
{
    Q_OBJECT

public:
    explicit TformGContacto(QWidget *parent = nullptr);

    // The company from a third party picked in the list: its code, name, telephone, fax, web,
    // e-mail and address overwrite the contact's.
    void bEmpresaClick();
    // Fills the company from the third party `codigo`; false when it does not exist (told).
    bool tomarTercero(qint64 codigo);
    // Leaving "Empresa": the company goes into the name, "Ana (Talleres Sur)", when the name
    // has no "(" yet, the company is given and differs, and the result fits the name.
    void txtEmpresaExit();
    // Dials the number the field of `columna` shows now.
    void marcar(const QString &columna);
    void bColgarClick();
    // Opens the web page the field of `columna` shows now, if it is an http or https address.
    void abrirWeb(const QString &columna);

    // The second editors of "Cargo" and "Tipo", on "Otros datos".
    QLineEdit *segundoCargo() const { return txtCargo2; }
    QComboBox *segundoTipo() const { return cbTipo2; }
    QPushButton *botonMarcar(const QString &columna) const;
    QPushButton *botonWeb(const QString &columna) const;
    QPushButton *botonColgar() const { return bColgar; }

protected:
    void registroMostrado() override;
    bool validar() override;

private:
    QString mostradoEn(const QString &columna);
    // Keeps the second editors of "Cargo" and "Tipo" as the first ones, and the other way.
    void enlazarCopias();
    void copiarTipo(QComboBox *desde, QComboBox *hacia);

    QLineEdit *txtCargo2 = nullptr;
    QComboBox *cbTipo2 = nullptr;
    QPushButton *bColgar = nullptr;
    QString empresaAplicada_; // the company the name was last composed with
    bool copiando_ = false;
};

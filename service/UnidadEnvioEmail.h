#pragma once

#include "CorreoElectronico.h"
#include "VentanaOcupada.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The e-mail window ("Envío email"): the caller fills sender, recipient, subject and body (and
// may attach files), the user reviews and sends it over SMTP, to one recipient after another if
// "Cerrar al enviar" stays unticked. Each send connects anew; the window stays painted and
// answers while the server is busy.
class TformEnvioEmail : public QDialog
{
    Q_OBJECT

public:
    explicit TformEnvioEmail(QWidget *parent = nullptr);

    // The five fields, and the attachments when the message has any.
    void rellenar(const MensajeEmail &mensaje);
    // The message as the fields hold it now, with the settings' copy address.
    [[nodiscard]] MensajeEmail mensaje() const;
    // The server the window sends through; the settings' one unless changed.
    ServidorEmail &servidor() { return servidor_; }

    // Sends the message; true when it went.
    bool bEnviarClick();
    void bCancelarClick();

    QLineEdit *campoEmailEmisor() const { return txtEmailEmisor; }
    QLineEdit *campoNombreEmisor() const { return txtNombreEmisor; }
    QLineEdit *campoEmailDestino() const { return txtEmailDestino; }
    QLineEdit *campoAsunto() const { return txtAsunto; }
    QPlainTextEdit *campoCuerpo() const { return txtCuerpo; }
    QPushButton *botonEnviar() const { return bEnviar; }
    QCheckBox *casillaCerrar() const { return chkCerrar; }

    void reject() override;
    void done(int resultado) override;

protected:
    void showEvent(QShowEvent *evento) override;
    // Enter in a field or on a button moves to the next control, as in the edit views.
    void keyPressEvent(QKeyEvent *evento) override;

private:
    VentanaOcupada::Cierre *cierre_ = nullptr;
    ServidorEmail servidor_;
    QStringList adjuntos_;
    bool enviando_ = false;
    QLineEdit *txtEmailEmisor = nullptr;
    QLineEdit *txtNombreEmisor = nullptr;
    QLineEdit *txtEmailDestino = nullptr;
    QLineEdit *txtAsunto = nullptr;
    QPlainTextEdit *txtCuerpo = nullptr;
    QListWidget *lstAdjuntos = nullptr;
    QPushButton *bEnviar = nullptr;
    QPushButton *bCancelar = nullptr;
    QCheckBox *chkCerrar = nullptr;
};

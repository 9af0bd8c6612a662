/*
 * Builds and drives the e-mail dialog. rellenar loads a MensajeEmail into the fields, mensaje
 * reads them back with the configuration's copy address, and bEnviarClick opens a new SMTP session
 * for each send and reports the outcome. The server settings are taken from the configuration
 * once, at construction. The Cierre object ties closing to sending: reject defers itself when
 * Cierre asks, and done tells it the window is gone. The enviando_ flag refuses a second send
 * while one is running.
 */
#include "UnidadEnvioEmail.h"

#include "Configuracion.h"
#include "Mensajes.h"
#include "VentanaOcupada.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Restores the cursor however the send ends.
class CursorEspera
{
public:
    // The constructor pushes the wait cursor and the destructor pops it, so one object makes
    // exactly one push and one pop even if the send throws. Copying is deleted so no second pop
    // can happen.
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera &) = delete;
    CursorEspera &operator=(const CursorEspera &) = delete;
};

} // namespace

TformEnvioEmail::TformEnvioEmail(QWidget *parent)
    : QDialog(parent)
    , servidor_(ServidorEmail::desdeConfiguracion(datosConfiguracion()))
{
    setObjectName(u"formEnvioEmail"_s);
    setWindowTitle(u"Envío email"_s);
    // A close asked for while the server is busy waits for the send to end.
    cierre_ = new VentanaOcupada::Cierre(this, [this] { QDialog::reject(); });

    // Makes a line edit owned by the dialog, so Qt deletes it with the window.
    const auto linea = [this](const QString &nombre) {
        auto *e = new QLineEdit(this);
        e->setObjectName(nombre);
        return e;
    };
    txtEmailEmisor = linea(u"txtEmailEmisor"_s);
    txtNombreEmisor = linea(u"txtNombreEmisor"_s);
    txtEmailDestino = linea(u"txtEmailDestino"_s);
    txtAsunto = linea(u"txtAsunto"_s);
    txtCuerpo = new QPlainTextEdit(this);
    txtCuerpo->setObjectName(u"txtCuerpo"_s);
    // Tab leaves the body instead of inserting a tab character, so the tab order set below still
    // works from there.
    txtCuerpo->setTabChangesFocus(true);
    txtCuerpo->setMinimumSize(520, 260);
    lstAdjuntos = new QListWidget(this);
    lstAdjuntos->setObjectName(u"lstAdjuntos"_s);
    lstAdjuntos->setMaximumHeight(70);

    auto *formulario = new QFormLayout;
    formulario->addRow(u"Email Emisor"_s, txtEmailEmisor);
    formulario->addRow(u"Nombre Emisor"_s, txtNombreEmisor);
    formulario->addRow(u"Email destino"_s, txtEmailDestino);
    formulario->addRow(u"Asunto"_s, txtAsunto);

    bEnviar = new QPushButton(u"&Enviar"_s, this);
    bEnviar->setObjectName(u"bEnviar"_s);
    bEnviar->setToolTip(u"Envía el email con los datos especificados"_s);
    bCancelar = new QPushButton(u"&Cancelar"_s, this);
    bCancelar->setObjectName(u"bCancelar"_s);
    bCancelar->setToolTip(u"Cancela el envío de email"_s);
    chkCerrar = new QCheckBox(u"&Cerrar al enviar"_s, this);
    chkCerrar->setObjectName(u"chkCerrar"_s);
    // With auto-default off, Enter does not press a button; keyPressEvent turns Enter into a move
    // to the next control.
    for (QPushButton *b : {bEnviar, bCancelar})
        b->setAutoDefault(false);
    // The lambda throws away bEnviarClick's bool, which the clicked signal cannot use.
    connect(bEnviar, &QPushButton::clicked, this, [this] { (void)bEnviarClick(); });
    connect(bCancelar, &QPushButton::clicked, this, &TformEnvioEmail::bCancelarClick);

    auto *botones = new QHBoxLayout;
    botones->addWidget(chkCerrar);
    botones->addStretch();
    botones->addWidget(bEnviar);
    botones->addWidget(bCancelar);

    auto *capa = new QVBoxLayout(this);
    capa->addLayout(formulario);
    capa->addWidget(txtCuerpo, 1);
    capa->addWidget(lstAdjuntos);
    capa->addLayout(botones);
    // The attachment list stays hidden until rellenar receives at least one attachment.
    lstAdjuntos->hide();

    // The tab order of the fields, then the buttons.
    QWidget::setTabOrder(txtEmailEmisor, txtNombreEmisor);
    QWidget::setTabOrder(txtNombreEmisor, txtEmailDestino);
    QWidget::setTabOrder(txtEmailDestino, txtAsunto);
    QWidget::setTabOrder(txtAsunto, txtCuerpo);
    QWidget::setTabOrder(txtCuerpo, bEnviar);
    QWidget::setTabOrder(bEnviar, bCancelar);
    QWidget::setTabOrder(bCancelar, chkCerrar);
}

void TformEnvioEmail::rellenar(const MensajeEmail &mensaje)
{
    txtEmailEmisor->setText(mensaje.emailEmisor);
    txtNombreEmisor->setText(mensaje.nombreEmisor);
    txtEmailDestino->setText(mensaje.emailDestino);
    txtAsunto->setText(mensaje.asunto);
    txtCuerpo->setPlainText(Mensajes::normalizarSaltos(mensaje.cuerpo));
    // The full paths are kept for sending, while the list shows only file names: /tmp/informe.pdf
    // is listed as informe.pdf.
    adjuntos_ = mensaje.adjuntos;
    lstAdjuntos->clear();
    for (const QString &a : adjuntos_)
        lstAdjuntos->addItem(QFileInfo(a).fileName());
    lstAdjuntos->setVisible(!adjuntos_.isEmpty());
}

MensajeEmail TformEnvioEmail::mensaje() const
{
    // Only the two addresses are trimmed; the name, subject and body go out exactly as typed.
    return {.emailEmisor = txtEmailEmisor->text().trimmed(),
            .nombreEmisor = txtNombreEmisor->text(),
            .emailDestino = txtEmailDestino->text().trimmed(),
            .copia = datosConfiguracion().emailCuenta.trimmed(),
            .asunto = txtAsunto->text(),
            .cuerpo = txtCuerpo->toPlainText(),
            .adjuntos = adjuntos_};
}

void TformEnvioEmail::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Focus goes to the recipient when it is blank, otherwise to Enviar so the message can be sent
    // straight away.
    if (txtEmailDestino->text().trimmed().isEmpty())
        txtEmailDestino->setFocus();
    else
        bEnviar->setFocus();
}

void TformEnvioEmail::keyPressEvent(QKeyEvent *evento)
{
    // Only Enter without Alt or Ctrl is taken over; with either modifier the key goes to QDialog's
    // own handling.
    if ((evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter)
        && !(evento->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
        focusNextPrevChild(true);
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

bool TformEnvioEmail::bEnviarClick()
{
    // A re-entry guard: while the server is busy the window still answers, so a second click could
    // arrive here before the first send ends.
    if (enviando_)
        return false;
    // The guard lives until the method returns, message boxes included.
    const VentanaOcupada ocupada(this);
    // The message is read at the click, so later edits during the send do not change what goes
    // out.
    const MensajeEmail m = mensaje();
    ResultadoEmail r;
    {
        // The window stays painted and answers meanwhile; a second send waits for this one.
        enviando_ = true;
        bEnviar->setEnabled(false);
        const CursorEspera espera;
        // Each send connects anew, and the session is destroyed at the end of this block, before
        // any message box appears.
        const std::unique_ptr<SesionEmail> sesion = conectarServidorEmail(servidor_);
        r = enviarEmailSMTP(*sesion, m);
        bEnviar->setEnabled(true);
        enviando_ = false;
    }
    // Every ResultadoEmail type returns inside the switch; the return after it is reached only for
    // a value outside the enum.
    switch (r.tipo) {
    case ResultadoEmail::Tipo::Enviado:
        mensajes().informacion(u"La incidencia ha sido enviada por email correctamente."_s);
        // When the box is unticked, the window stays open with focus on the recipient, ready for
        // the next address.
        if (chkCerrar->isChecked())
            accept();
        else
            txtEmailDestino->setFocus();
        return true;
    case ResultadoEmail::Tipo::PuertoNoValido:
        mensajes().error(r.texto);
        return false;
    case ResultadoEmail::Tipo::DireccionNoValida:
        mensajes().aviso(r.texto);
        for (QLineEdit *e : {txtEmailDestino, txtEmailEmisor}) {
            // The rejected address is compared with the recipient first, then the sender, to focus
            // the matching field. If neither matches, focus stays where it was.
            if (e->text().trimmed() == r.direccion.trimmed()) {
                e->setFocus();
                break;
            }
        }
        return false;
    case ResultadoEmail::Tipo::FalloConexion:
    case ResultadoEmail::Tipo::FalloEnvio:
        mensajes().aviso(r.texto);
        return false;
    }
    return false;
}

void TformEnvioEmail::bCancelarClick()
{
    reject();
}

void TformEnvioEmail::reject()
{
    // When aplazar returns true, the close is postponed. The lambda given to Cierre in the
    // constructor later calls QDialog::reject directly, which bypasses this override.
    if (cierre_->aplazar())
        return;
    QDialog::reject();
}

void TformEnvioEmail::done(int resultado)
{
    // QDialog's accept and reject both end here, so Cierre learns of every close before the base
    // class finishes it.
    cierre_->cerrada();
    QDialog::done(resultado);
}

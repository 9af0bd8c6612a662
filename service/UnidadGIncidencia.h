#pragma once

#include "CorreoIncidencia.h"
#include "TformGSimple.h"

#include <QHash>

class QCheckBox;
class QPushButton;
class QToolButton;

// A customer's support request: who reported it, which resource, the technician who must act,
// how urgent, and how and when it was resolved. Completion, state and resolution date keep each
// other consistent as the user changes any of them; the technician or the reporting contact can
// be mailed about it, and a work order started from it.
class TformGIncidencia : public TformGSimple
{
    Q_OBJECT

public:
    explicit TformGIncidencia(QWidget *parent = nullptr);

    // The reporting contact, through the contact lookup: its code, its text, and its third
    // party as customer when the incident has none of its own yet.
    void bSelContactoClick();
    // The mail about the incident in the e-mail window, to the technician or to the contact
    // (the technician when the contact has no address).
    void bEnviarEmailClick();
    void bEnviarContactoClick();
    // A new work order for the incident's customer, description and technician, once the
    // incident is finished if the user wants it so.
    void bParteClick();

    // The mail as the window's fields tell it now.
    [[nodiscard]] CorreoIncidencia correoActual();

    QCheckBox *casillaEnviarEmail() const { return chkEnviarEmail; }
    QCheckBox *casillaAnadirOtra() const { return chkAnadirOtra; }
    QPushButton *botonEmail() const { return bEnviarEmail; }
    QPushButton *botonEmailContacto() const { return bEnviarContacto; }
    QPushButton *botonParte() const { return bParte; }
    QToolButton *botonContacto() const { return bSelContacto; }

protected:
    void registroMostrado() override;
    bool validar() override;
    bool trasGuardar() override;
    void showEvent(QShowEvent *evento) override;

private:
    // A field's rule runs only if its value changed while it had the focus.
    void vigilar(const QString &columna, void (TformGIncidencia::*regla)());
    void txtCompletadoExit();
    void txtEstadoExit();
    void txtFechaResExit();
    void txtAsuntoExit();
    void enviarEmail(const QString &destino);
    void actualizarBotones();

    QHash<QString, QVariant> alEntrar_;
    QCheckBox *chkEnviarEmail = nullptr;
    QCheckBox *chkAnadirOtra = nullptr;
    QToolButton *bSelContacto = nullptr;
    QPushButton *bEnviarEmail = nullptr;
    QPushButton *bEnviarContacto = nullptr;
    QPushButton *bParte = nullptr;
};

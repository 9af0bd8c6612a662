#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

// Picks one or more of a contact's e-mail addresses as recipients. The caller adds the
// addresses, shows the window modally and reads navegacion().nombreSeleccionado afterwards: the
// ticked addresses in list order joined by ";", or "" when none was ticked or the window was
// cancelled or closed.
class TformSeleccionMultipleEmail : public QDialog
{
    Q_OBJECT

public:
    explicit TformSeleccionMultipleEmail(QWidget *parent = nullptr);

    // Adds an address, unticked, at the end of the list.
    void anadirDireccion(const QString &direccion);

    void bSeleccionarClick();
    void bCancelarClick();

    QListWidget *lista() const { return lstEmails; }

    void reject() override;

private:
    QListWidget *lstEmails = nullptr;
    QPushButton *bSeleccionar = nullptr;
    QPushButton *bCancelar = nullptr;
};

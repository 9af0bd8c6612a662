#pragma once

#include "ErrorBD.h"
#include "TformGSimple.h"

#include <QString>
#include <QStringList>

class QPushButton;

// The lines of the warning that refuses to delete the third party `codigo`: one for every kind
// of record that still names it (" · Facturas a clientes", " · Pagos", ...), in the fixed order
// of the fifteen kinds, all of them always counted on md().bd. Empty when nothing refers to it.
// A failing count gives the server's error and no lines.
[[nodiscard]] ResultadoBD<QStringList> dependenciasTercero(qint64 codigo);

// The warning naming the third party `nombre` and the `lineas` of dependenciasTercero.
[[nodiscard]] QString mensajeTerceroEnUso(const QString &nombre, const QStringList &lineas);

// The deletion check of the third-party list: true when nothing refers to `codigo`; otherwise
// false, having shown the warning (or the server's error when a count failed).
[[nodiscard]] bool comprobarBorradoTercero(qint64 codigo, const QString &nombre);

// The third party edit view: tabs "General", "Contacto", "Pie de factura" and "Observación"
// over tCliente, the payment-method lookup with its name, and the hand-over of the third party's
// data to a new contact.
class TformGCliente : public TformGSimple
{
    Q_OBJECT

public:
    explicit TformGCliente(QWidget *parent = nullptr);

    QPushButton *botonContacto() const { return bContacto; }

    // Opens the contact view (class "TformGContacto") in mode "nuevo" with the contact columns
    // filled from what this view shows. Nothing happens in mode "zoom", when no contact view is
    // registered, or when a typed number does not read (the field is named to the user).
    void bContactoClick();

protected:
    void registroMostrado() override;

private:
    QPushButton *bContacto = nullptr;
};

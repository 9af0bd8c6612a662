/*
 * Builds the recipient-address picker: a label, a list of checkable addresses and two buttons.
 * Addresses arrive one at a time through anadirDireccion, each unticked, and the first one added
 * becomes the current row. Seleccionar gathers the ticked entries in list order, joins them with
 * ";" into navegacion().nombreSeleccionado and accepts. Cancelar, Escape and the close box all go
 * through reject, which empties that value before closing.
 */
#include "UnidadSeleccionMultipleEmail.h"

#include "EstadoNavegacion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TformSeleccionMultipleEmail::TformSeleccionMultipleEmail(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"formSeleccionMultipleEmail"_s);
    setWindowTitle(u"Selección de dirección de correo electrónico"_s);
    auto *etiqueta = new QLabel(u"Selección de emails del destinatario"_s, this);
    lstEmails = new QListWidget(this);
    lstEmails->setObjectName(u"lstEmails"_s);
    etiqueta->setBuddy(lstEmails);
    bSeleccionar = new QPushButton(u"&Seleccionar"_s, this);
    bSeleccionar->setObjectName(u"bSeleccionar"_s);
    // Enter anywhere in the window presses Seleccionar.
    bSeleccionar->setDefault(true);
    bCancelar = new QPushButton(u"&Cancelar"_s, this);
    bCancelar->setObjectName(u"bCancelar"_s);
    // Keeps Cancelar from becoming the Enter button when it takes the focus.
    bCancelar->setAutoDefault(false);
    connect(bSeleccionar, &QPushButton::clicked, this,
            &TformSeleccionMultipleEmail::bSeleccionarClick);
    connect(bCancelar, &QPushButton::clicked, this, &TformSeleccionMultipleEmail::bCancelarClick);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(bSeleccionar);
    botones->addWidget(bCancelar);
    auto *capa = new QVBoxLayout(this);
    capa->addWidget(etiqueta);
    capa->addWidget(lstEmails);
    capa->addLayout(botones);
    resize(360, 220);
}

void TformSeleccionMultipleEmail::anadirDireccion(const QString &direccion)
{
    auto *item = new QListWidgetItem(direccion, lstEmails);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    // Only the first address becomes current, so adding more does not move the highlight.
    if (lstEmails->count() == 1)
        lstEmails->setCurrentItem(item);
}

void TformSeleccionMultipleEmail::bSeleccionarClick()
{
    QStringList marcadas;
    for (int i = 0; i < lstEmails->count(); ++i) {
        if (lstEmails->item(i)->checkState() == Qt::Checked)
            marcadas << lstEmails->item(i)->text();
    }
    // With nothing ticked the value is the empty string, the same as a cancel.
    navegacion().nombreSeleccionado = marcadas.join(u';');
    accept();
}

void TformSeleccionMultipleEmail::bCancelarClick()
{
    reject();
}

void TformSeleccionMultipleEmail::reject()
{
    // Cancelled or closed: nothing chosen.
    navegacion().nombreSeleccionado.clear();
    QDialog::reject();
}

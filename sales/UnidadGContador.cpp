/*
 * The counter edit view: a TformGSimple over md().tContador, whose series field is an open list
 * filled from the stored series. A "+" button and the field's plus hook both open the series view
 * to add a series and then reload the list. Both are inert in Zoom mode.
 */
#include "UnidadGContador.h"

#include "Numeracion.h"
#include "RegistroEdicion.h"
#include "UnidadGSerie.h"
#include "UnidadModuloDatos.h"
#include "VentanaOcupada.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

const TformGSimple::Definicion &definicion()
{
    // Auditing and the code check are off for counters. The table can only be one of the document
    // tables that TformGSerie lists, while the series accepts free text, uppercased.
    static const TformGSimple::Definicion d {
            .titulos
            = {"Añadir Contador...", "Modificación de Contador...", "Visualización de Contador..."},
            .auditoria = false,
            .comprobarCodigo = false,
            .primerCampo = "tabla",
            .campoFallo = "tabla",
            .campos
            = {{.columna = "tabla",
                .editor = TformGBase::Editor::ListaFija,
                .valores = TformGSerie::tablasDocumento()},
               {.columna = "serie", .editor = TformGBase::Editor::ListaAbierta, .mayusculas = true},
               {.columna = "contador"}},
    };
    return d;
}

} // namespace

TformContadorG::TformContadorG(QWidget *parent)
    : TformGSimple(md().tContador, definicion(), parent)
{
    cargarSeries();
    Campo *serie = campo(QStringLiteral("serie"));
    // The field's plus hook and the button below call the same slot, so both paths get the Zoom
    // guard and the reload.
    serie->alPulsarMas = [this] {
        bNuevaSerieClick();
    };
    bNuevaSerie = new QToolButton(this);
    bNuevaSerie->setObjectName(QStringLiteral("bNuevaSerie"));
    bNuevaSerie->setText(QStringLiteral("+"));
    bNuevaSerie->setToolTip(QStringLiteral("Añade una nueva serie"));
    bNuevaSerie->setFocusPolicy(Qt::NoFocus);
    filaCampo(QStringLiteral("serie"))->addWidget(bNuevaSerie);
    connect(bNuevaSerie, &QToolButton::clicked, this, &TformContadorG::bNuevaSerieClick);
}

void TformContadorG::registroMostrado()
{
    // Disabling the button covers mouse use in Zoom mode. The hook path is stopped by the check
    // inside bNuevaSerieClick.
    bNuevaSerie->setEnabled(modo() != Modo::Zoom);
}

void TformContadorG::cargarSeries()
{
    // The static_cast relies on the ListaAbierta editor being a QComboBox.
    auto *lista = static_cast<QComboBox *>(campo(QStringLiteral("serie"))->editor);
    const QString texto = lista->currentText();
    lista->clear();
    lista->addItems(obtenerSeries(QString()));
    // The text typed before the reload is put back, even when it is not among the loaded names.
    lista->setCurrentText(texto);
}

void TformContadorG::bNuevaSerieClick()
{
    if (modo() == Modo::Zoom)
        return;
    const VentanaOcupada ocupada(this);
    (void)ejecutarVistaEdicion(&fabricar<TformGSerie>, {}, this);
    cargarSeries();
}

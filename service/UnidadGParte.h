#pragma once

#include "InformeParte.h"
#include "TformGDocumento.h"

class PanelLineas;
class QPushButton;
class QToolButton;

// The work order: customer, place, times and hours, six technicians, the customer's requests
// and the invoice that took it, with its tasks and its material edited in place on two tab
// pages. A new work order is stored by "Aplicar" (numbered from the counter of
// "partetrabajo" when it has no number) before its lines can be typed; "&Aceptar" stores the
// pending lines and the header together or not at all.
class TformGParte : public TformGDocumento
{
    Q_OBJECT

public:
    explicit TformGParte(QWidget *parent = nullptr);

    static DefinicionDocumento definicionDocumento();

    // The header check: the customer, then technicians 1 to 6, each naming somebody (warned,
    // focus on the code).
    bool comprobarDatos();
    // "Aplicar": stores the header (numbered when it has none) and opens the lines.
    bool bAplicarClick();
    // Leaving "Hora salida" after a time changed: the hours between the two times.
    void txtHoraSalidaExit();
    void txtHoraEntradaChange();
    void txtHoraSalidaChange();
    void txtHorasChange();
    // A new incident from the customer's requests.
    void bIncidenciaClick();
    // The invoice of the work order, to look at.
    void bFacturaClick();
    // Makes the invoice number editable.
    void txtFacturaDblClick();
    // Prints the work order as the sheet or the delivery note, previewed or straight on the
    // default printer. Outside "zoom" the header and the pending lines are stored first, all
    // or nothing and without the header check (a new work order as typed, unnumbered when no
    // number was typed); in "zoom" nothing is stored. False when nothing was printed.
    bool imprimir(TipoInformeParte tipo, bool directo);
    void bVistaPreviaClick() { (void)imprimir(TipoInformeParte::Parte, false); }
    void bImprimirClick() { (void)imprimir(TipoInformeParte::Parte, true); }
    void bVistaPreviaAlbaranClick() { (void)imprimir(TipoInformeParte::Albaran, false); }
    void bImprimirAlbaranClick() { (void)imprimir(TipoInformeParte::Albaran, true); }

    // The auto-fill of the line being edited when the cursor moves to another column.
    void TablaTareaChangeColumn();
    void tablaMaterialChangeColumn();

    PanelLineas *tablaTarea() const;
    PanelLineas *tablaMaterial() const;
    QPushButton *botonAplicar() const { return botonValidar(); }
    QToolButton *botonIncidencia() const { return bIncidencia; }
    QToolButton *botonFactura() const { return bFactura; }
    // Whether a time changed since the hours were last computed or typed.
    bool marcadorHoras() const { return recalcular_; }

protected:
    void registroMostrado() override;
    bool validar() override;
    bool comprobarCabecera() override;
    bool prepararCabecera() override;
    void trasValidar() override;
    bool guardarRegistro() override;
    void guardadoRechazado() override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    // The pending lines and the header (when it is being inserted or edited) in one
    // transaction, numbered when it has no number; on any refusal everything is as it was,
    // told, focus on "Fecha".
    bool guardarTodo(bool numerar = true);
    // Forgets a number this window drew when the header that took it was refused.
    void olvidarNumeroSorteado();
    void actualizarIncidencia();

    QToolButton *bIncidencia = nullptr;
    QToolButton *bFactura = nullptr;
    bool recalcular_ = false; // the hours' recalculation marker
    bool numeroSorteado_ = false; // the number shown was drawn by this window, not stored yet
};

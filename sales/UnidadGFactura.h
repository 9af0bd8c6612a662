#pragma once

#include "InformeFactura.h"
#include "RegistroFacturacion.h"
#include "TformGDocumento.h"

#include <optional>

class TablaResultado;
class QComboBox;
class QLabel;
class QToolButton;

// The customer invoice: its header (customer, series and number, dates, collected amount,
// footer), its lines and totals. A new invoice takes the configured defaults; its number is
// drawn from the series' counter when the header is first stored without one.
class TformGFactura : public TformGDocumento
{
    Q_OBJECT

public:
    explicit TformGFactura(QWidget *parent = nullptr);

    // The invoice as a document with lines: its line grid, line service and line window.
    static DefinicionDocumento definicionDocumento();

    // Draws a new number from the series' counter into "Nº" (the number is consumed at once).
    void bGenerarNumeroClick();
    // Opens the series window for a new series and reloads the series list.
    void bNuevaSerieClick();
    // Opens the collection window filled from this invoice.
    void bCobroClick();
    // Prints the invoice as `tipo`: stores the header through its validation (not in "zoom"),
    // reads it again with its customer and lines, asks about a customer without tax number
    // (invoice only), shows the preview or, `directo`, sends it to the default printer, and
    // marks the invoice printed. False when nothing was printed.
    bool imprimir(TipoDocumentoFactura tipo, bool directo);
    // "Registrar para Hacienda": stores the header and makes the invoice's record for the tax
    // agency when it has none (only while such records are kept).
    void bRegistrarHaciendaClick();
    // Shows the default printer's name in the bottom bar.
    void mostrarImpresora();

    QComboBox *listaSeries() const;
    QToolButton *botonGenerarNumero() const { return bGenerarNumero; }
    QToolButton *botonNuevaSerie() const { return bNuevaSerie; }
    QPushButton *botonCobro() const { return bCobro; }

protected:
    void registroMostrado() override;
    bool comprobarCabecera() override;
    bool prepararCabecera() override;
    bool confirmarCambioLineas() override;
    void antesDeAbrirLinea() override;

private:
    void cargarSeries();
    // Whether the invoice stands registered for the tax agency (setting on, an alta in force).
    bool registradaParaHacienda();
    // The question before a change that corrects a registered invoice.
    bool confirmarSubsanacion();
    // The invoice's alta record, made now when it has none; codigo 0 when no record is kept
    // for it (setting off, or not valid for the tax agency); none when making it failed (told).
    std::optional<RegistroFacturacion> registrarParaHacienda(const TablaResultado &cabecera);

    QToolButton *bGenerarNumero = nullptr;
    QToolButton *bNuevaSerie = nullptr;
    QPushButton *bCobro = nullptr;
    QPushButton *bRegistrarHacienda = nullptr;
};

// "Registrar para Hacienda" on the stored invoice `codigo`: its alta record for the tax agency,
// unless it is not valid for the agency or already registered (the user is told which). True
// when a record was made.
bool registrarFacturaParaHacienda(qint64 codigo);

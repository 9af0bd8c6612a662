#pragma once

#include "ModeloPaginas.h"

#include <QPrintPreviewDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QPrinter;

// The preview window of a laid-out report: Qt's print preview (zoom, page navigation, page
// setup, "Imprimir") with an extra "Guardar PDF" action. The report is painted again each time
// the preview or a printer asks for it.
class VistaPreviaInforme : public QPrintPreviewDialog
{
    Q_OBJECT

public:
    // The model is copied.
    explicit VistaPreviaInforme(ModeloPaginas modelo, QWidget *padre = nullptr);
    ~VistaPreviaInforme() override;

    const ModeloPaginas &modelo() const { return modelo_; }
    QAction *accionGuardarPdf() const { return actGuardarPdf_; }

    // Asks for a file (elegirFicheroPdf) and writes the report to it; an error message when it
    // cannot be written. Nothing when no file is chosen.
    void actGuardarPdfExecute();

private:
    ModeloPaginas modelo_;
    QAction *actGuardarPdf_ = nullptr;
};

// How the report is shown when mostrarVistaPrevia() is called. Empty (the default): the modal
// preview window. Tests put their own here to read or render the model without a window, and
// set it back to nullptr afterwards.
using PresentacionVistaPrevia = std::function<void(const ModeloPaginas &modelo, QWidget *padre)>;
PresentacionVistaPrevia &presentacionVistaPrevia();

// Shows the laid-out report in the preview, from which the user prints or saves it.
void mostrarVistaPrevia(const ModeloPaginas &modelo, QWidget *padre);

// The file "Guardar PDF" writes to, proposed from the document name; "" when cancelled. Empty
// (the default): the save dialog.
using EleccionFicheroPdf = std::function<QString(QWidget *padre, const QString &propuesta)>;
EleccionFicheroPdf &elegirFicheroPdf();

// The system's default printer, ready to print at high resolution; nullptr when there is none.
// Empty (the default): the printer the system names as default. Tests replace it.
using ImpresoraPorDefecto = std::function<std::unique_ptr<QPrinter>()>;
ImpresoraPorDefecto &impresoraPorDefecto();

// Whether the system has a default printer (through impresoraPorDefecto()).
[[nodiscard]] bool hayImpresoraPorDefecto();
// The default printer's name; none when the system has no default printer.
[[nodiscard]] std::optional<QString> nombreImpresoraPorDefecto();
// The same as a document window shows it: "No hay impresora por defecto" when there is none.
[[nodiscard]] QString textoImpresoraPorDefecto();

// Prints the report on the default printer without asking. Without a default printer the
// warning "No hay impresora por defecto" is shown and nothing is printed. False when nothing
// was printed.
bool imprimirDirecto(const ModeloPaginas &modelo);

// A document's report sent out: to the default printer (`directo`) or to the preview. False
// when nothing went out (no default printer: told).
bool emitirInforme(const ModeloPaginas &modelo, bool directo, QWidget *padre);

/*
 * Shows a report in Qt's print preview and sends it to the default printer or to a PDF file. The
 * preview dialog keeps its own copy of the model. On each paint request it resets the printer to
 * the model's paper and repaints every page through PintorInforme. Three std::function hooks, each
 * a function-local static that is empty by default, let callers replace the preview presentation,
 * the PDF file choice and the default printer. Each function that uses one checks its hook first
 * and otherwise falls back to the window, the save dialog or the system's default printer.
 */
#include "VistaPreviaInforme.h"

#include "Configuracion.h"
#include "Mensajes.h"
#include "PintorInforme.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScreen>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// Owns the preview's printer as the dialog's last child: it outlives the dialog's own clean-up
// (which still uses the printer) and the preview widget.
class DuenoImpresora : public QObject
{
public:
    DuenoImpresora(QPrinter *impresora, QObject *padre)
        : QObject(padre)
        , impresora_(impresora)
    { }
    ~DuenoImpresora() override { delete impresora_; }

private:
    QPrinter *impresora_;
};

} // namespace

VistaPreviaInforme::VistaPreviaInforme(ModeloPaginas modelo, QWidget *padre)
    : QPrintPreviewDialog(new QPrinter(QPrinter::HighResolution), padre)
    , modelo_(std::move(modelo))
{
    new DuenoImpresora(printer(), this);
    setObjectName(u"formVistaPrevia"_s);
    setWindowTitle(modelo_.nombre.isEmpty() ? u"Vista previa"_s
                                            : u"Vista previa - "_s + modelo_.nombre);
    // Setting the paper here makes the first preview already show the report's page size and
    // orientation.
    configurarImpresora(*printer(), modelo_);
    // The report is laid out for its own paper: whatever the preview's page buttons or the
    // print dialog changed on the printer is put back before every painting.
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *impresora) {
        configurarImpresora(*impresora, modelo_);
        (void)pintarEnImpresora(*impresora, modelo_);
    });

    actGuardarPdf_ = new QAction(QIcon::fromTheme(u"document-save"_s), u"Guardar PDF"_s, this);
    actGuardarPdf_->setObjectName(u"actGuardarPdf"_s);
    actGuardarPdf_->setToolTip(u"Guarda el informe en un fichero PDF"_s);
    actGuardarPdf_->setStatusTip(actGuardarPdf_->toolTip());
    // The action goes after a separator on the dialog's tool bar, or onto the dialog itself when
    // no tool bar child is found.
    if (auto *barra = findChild<QToolBar *>()) {
        barra->addSeparator();
        barra->addAction(actGuardarPdf_);
    } else {
        addAction(actGuardarPdf_);
    }
    connect(actGuardarPdf_, &QAction::triggered, this, &VistaPreviaInforme::actGuardarPdfExecute);

    // The window takes four fifths of the screen's available size, for example 1600×900 on a
    // 2000×1125 area.
    if (const QScreen *pantalla = screen())
        resize(pantalla->availableSize() * 4 / 5);
}

VistaPreviaInforme::~VistaPreviaInforme() = default;

void VistaPreviaInforme::actGuardarPdfExecute()
{
    // A document name may hold characters a file name cannot ("Factura 0007A/2026").
    QString nombre = modelo_.nombre.isEmpty() ? u"Informe"_s : modelo_.nombre;
    // Slash, backslash, colon, asterisk, question mark, double quote, angle brackets, the vertical
    // bar and control characters each become '-', so "Factura 0007A/2026" gives "Factura
    // 0007A-2026.pdf".
    nombre.replace(QRegularExpression(u"[/\\\\:*?\"<>|\\x00-\\x1f]"_s), u"-"_s);
    nombre += u".pdf"_s;
    const QString propuesta = QDir(carpetaExportados()).filePath(nombre);
    const EleccionFicheroPdf &elegir = elegirFicheroPdf();
    // A hook, when set, replaces the save dialog. An empty path from either means the user
    // cancelled, and nothing is written.
    const QString ruta = elegir ? elegir(this, propuesta)
                                : QFileDialog::getSaveFileName(this, u"Guardar PDF"_s, propuesta,
                                                               u"Documentos PDF (*.pdf)"_s);
    if (ruta.isEmpty())
        return;
    if (!guardarPdf(modelo_, ruta))
        mensajes().error(u"No se ha podido guardar el fichero: "_s + ruta);
}

PresentacionVistaPrevia &presentacionVistaPrevia()
{
    static PresentacionVistaPrevia presentacion;
    return presentacion;
}

void mostrarVistaPrevia(const ModeloPaginas &modelo, QWidget *padre)
{
    // A set presentation hook replaces the window completely.
    if (const PresentacionVistaPrevia &presentar = presentacionVistaPrevia()) {
        presentar(modelo, padre);
        return;
    }
    // The dialog copies the model and runs modally; it is destroyed when exec() returns.
    VistaPreviaInforme vista(modelo, padre);
    vista.exec();
}

EleccionFicheroPdf &elegirFicheroPdf()
{
    static EleccionFicheroPdf eleccion;
    return eleccion;
}

ImpresoraPorDefecto &impresoraPorDefecto()
{
    static ImpresoraPorDefecto impresora;
    return impresora;
}

namespace {

std::unique_ptr<QPrinter> crearImpresoraPorDefecto()
{
    // The hook's result is returned as it is, nullptr included.
    if (const ImpresoraPorDefecto &crear = impresoraPorDefecto())
        return crear();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    // Every call builds a fresh QPrinter, so each check asks the system again.
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

} // namespace

bool hayImpresoraPorDefecto()
{
    return crearImpresoraPorDefecto() != nullptr;
}

std::optional<QString> nombreImpresoraPorDefecto()
{
    const std::unique_ptr<QPrinter> impresora = crearImpresoraPorDefecto();
    if (!impresora)
        return std::nullopt;
    return impresora->printerName();
}

QString textoImpresoraPorDefecto()
{
    return nombreImpresoraPorDefecto().value_or(u"No hay impresora por defecto"_s);
}

bool emitirInforme(const ModeloPaginas &modelo, bool directo, QWidget *padre)
{
    // Direct printing reports its own failures. The preview path returns true whatever the user
    // does in it.
    if (directo)
        return imprimirDirecto(modelo);
    mostrarVistaPrevia(modelo, padre);
    return true;
}

bool imprimirDirecto(const ModeloPaginas &modelo)
{
    const std::unique_ptr<QPrinter> impresora = crearImpresoraPorDefecto();
    if (!impresora) {
        mensajes().aviso(u"No hay impresora por defecto"_s);
        return false;
    }
    // The printer gets the model's paper before painting, just as the preview sets it on every
    // request.
    configurarImpresora(*impresora, modelo);
    if (!pintarEnImpresora(*impresora, modelo)) {
        mensajes().error(u"No se ha podido imprimir en la impresora "_s + impresora->printerName());
        return false;
    }
    return true;
}

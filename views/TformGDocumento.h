#pragma once

#include "PanelLineas.h"
#include "ServicioLineas.h"
#include "TformGSimple.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Lines edited in the grid itself on a tab page of the window (work orders), or in a group box
// beside the others (projects).
struct LineasEnPestana
{
    QString pestana; // the page's or the group's caption: "Tareas realizadas"
    DefinicionPanelLineas lineas; // with `enLinea`
};

// A document with lines as its window declares it, besides the header's field table.
struct DefinicionDocumento
{
    // The document's noun in messages: "Factura" gives "Debe introducir la fecha de la
    // Factura" and "¿Está seguro que desea eliminar el concepto [...] de la Factura?".
    QString nombre;
    QString columnaTercero; // the header's third party: "codigocliente"
    QString mensajeTercero; // when it names nobody: "El cliente seleccionado no existe."
    QString columnaFecha = QStringLiteral("fecha");
    QString columnaConcepto = QStringLiteral("concepto"); // what the deletion question names
    // The header field after which the validate button sits.
    QString campoValidar;
    DefinicionPanelLineas lineas;
    DefinicionLineas servicio;
    const DatasetTabla *datasetLineas = nullptr; // the lines' table dataset
    QString vistaLinea; // the registered line window: "TformGFacturaLinea"; empty: none
    bool totales = true; // the totals panel under the lines
    std::vector<LineasEnPestana> lineasEnPestanas = {};
    // The validate button only while a new document is being created, gone once stored.
    bool validarSoloNuevo = false;
    // "&Aceptar" of a new document waits for the validate button.
    bool aceptarTrasValidar = true;
    // Focused after a refused store of the header; empty: the third party.
    QString campoFallo = {};
    // "&Aceptar" with an empty number: this error, the pending changes discarded and the
    // window closed; empty: the number may stay empty.
    QString mensajeSinNumero = {};
    // Leaving the third party also brings its invoice footer (when the document has none) and
    // the due date from its payment days (when the document has none).
    bool datosTercero = false;
    // The box that marks the document paid: ticked with nothing paid, the total is paid
    // (importecobrado); empty: none.
    QString casillaPagada = {};
    // The third party a new document starts with (0: none).
    qint64 terceroDefecto = 0;
    // A new document with a default third party is validated at once and its first line
    // opened.
    bool creacionAutomatica = false;
    // The list window whose right to change is needed to mark the document printed.
    QString ventana = {};
    // "Impresora por defecto:" and the printer's name in the bottom bar.
    bool impresora = false;
    // The validate button; without it the header is stored by "&Aceptar" (or the kind's own
    // buttons) and the lines open when a stored document is opened.
    bool botonValidar = true;
    // The grids edited in place side by side, each in a group box, rather than on tab pages.
    bool lineasEnGrupos = false;
};

// The window of a document with lines (customer and supplier invoices, delivery notes): the
// header laid out from its field table, a validate button that stores it, the line grid whose
// actions open the line window, and the totals panel. Every line change goes through the line
// service (line, stock, marks and stored totals in one transaction); the window then reloads
// the lines and shows the totals the service stored. A kind adds its own header rules through
// the hooks.
class TformGDocumento : public TformGSimple
{
    Q_OBJECT

public:
    TformGDocumento(const DatasetTabla &dataset, const TformGSimple::Definicion &cabecera,
                    DefinicionDocumento documento, QWidget *parent = nullptr);
    ~TformGDocumento() override;

    // The grid of the lines opened by the line window; nullptr when the kind has none.
    PanelLineas *panelLineas() const { return panel_; }
    // The grids edited in place, in the order declared.
    const std::vector<PanelLineas *> &panelesEnPestanas() const { return paneles_; }
    QPushButton *botonValidar() const { return bValidar; }
    // Where the printing buttons and the printer's name go, left of the documents' buttons.
    QHBoxLayout *barraImpresion() const { return barraImpresion_; }
    const DefinicionDocumento &documento() const { return documento_; }
    // The default printer's name in the bottom bar; nullptr when the kind shows none.
    QLabel *etiquetaImpresora() const { return lblImpresora; }

    // Leaving the third party: its name and, when the kind takes them, its footer and the due
    // date from its payment days (not in "zoom").
    void txtTerceroExit();
    // The paid box ticked with nothing paid: the total is paid.
    void chkPagadaClick(bool marcada);
    // A new document with the default third party: validates it and opens the new-line window
    // only when the validation stored the header. Run once the window is shown.
    void crearAutomaticamente();
    // `imprimida` = "S" with a statement of its own (in every mode, nothing else stored), and
    // shown ticked; nothing for a user who may not change the kind.
    void marcarImprimida();

    // The validate button: checks the third party, the date and the kind's own fields, stores
    // the header (numbering it first when the kind does) and enables the line actions. False
    // when something stopped it (told, focus on the field).
    bool validarCabecera();
    // Stores the header when it is being inserted or edited. False when refused (told, focus
    // on the third party).
    bool guardarCabecera();
    // The line actions.
    void anadirLinea();
    void modificarLinea();
    void eliminarLinea();
    void refrescarLineas();
    // Reloads the lines (keeping the row) and shows the totals over them (opening, Refrescar).
    void calcularTotales();
    // The header formulas alone, on the base the header holds (leaving a percentage).
    void calcularFormulas();
    // Whether the header is stored and the line actions are open.
    bool cabeceraValidada() const { return validada_; }

protected:
    void registroMostrado() override;
    // The kind's defaults, then the default third party and, with totals, amounts of 0.
    void valoresIniciales() override;
    // "&Aceptar" with an empty number, when the kind requires one; with a stored header
    // unchanged, the pending rows of the grids edited in place.
    bool antesDeGuardar() override;
    // With grids edited in place, their pending rows and the header together.
    bool guardarRegistro() override;
    // The pending rows of the grids edited in place and the header (when it is being inserted
    // or edited) in one transaction; `preparar` runs prepararCabecera() first on a header to be
    // stored. On any refusal everything is as it was, told, focus on the failure field.
    bool guardarConLineas(bool preparar = true);
    // guardarConLineas() was refused after prepararCabecera() ran: what it took is given back.
    virtual void guardadoRechazado() { }
    void showEvent(QShowEvent *evento) override;
    // What a field of the header shows now (not yet in the record).
    QVariant mostrado(const QString &columna);
    // The window can grow: the lines take the room.
    void ajustarVentana() override;
    // "&Aceptar" on a header being inserted or edited: its third party and its date.
    bool validar() override;
    // The kind's own checks of the header, after the third party and the date (series).
    virtual bool comprobarCabecera() { return true; }
    // Just before the header is stored (numbering an empty number); false stops.
    virtual bool prepararCabecera() { return true; }
    // Before a line action changes anything; false stops it (the kind has asked or told why).
    virtual bool confirmarCambioLineas() { return true; }
    // Before a line window opens (the lookups' third party).
    virtual void antesDeAbrirLinea() { }
    // After the validate button stored the header and opened the lines.
    virtual void trasValidar() { }

private:
    // The date check and the header store every line action starts with.
    bool prepararAccionLinea(const QString &mensajeFecha);
    bool fechaVacia();
    // False, having warned and focused the field, when the third party names nobody.
    bool comprobarTercero();
    void abrirLinea(ModoVista modo, qint64 codigoLinea);
    void habilitarLineas();
    // Reads the lines of the grids edited in place.
    void cargarLineasEnPestanas();
    // The totals over the reloaded lines; `guardados`: the line service has just stored them.
    void mostrarTotales(bool guardados);
    void ponerImporte(const QString &columna, double valor, bool guardado);
    std::optional<double> numeroDe(const QString &columna);

    DefinicionDocumento documento_;
    ServicioLineas servicio_;
    std::unique_ptr<Registro> linea_;
    PanelLineas *panel_ = nullptr;
    std::vector<PanelLineas *> paneles_;
    QPushButton *bValidar = nullptr;
    QHBoxLayout *barraImpresion_ = nullptr;
    QLabel *lblImpresora = nullptr;
    bool validada_ = false;
    bool automaticaPendiente_ = false;
};

// A modal window over one line of a document: its store goes through the line service, so
// the line, what it moves and the document's stored totals are one transaction, and a refused
// store keeps the window open with what was typed.
class TformGLinea : public TformGSimple
{
    Q_OBJECT

public:
    TformGLinea(const DatasetTabla &dataset, const TformGSimple::Definicion &definicion,
                DefinicionLineas lineas, QWidget *parent = nullptr);

    ServicioLineas &servicio() { return servicio_; }

protected:
    bool guardarRegistro() override;
    // What the accepted line does besides itself, inside its transaction.
    virtual ErrorBD efectos(ServicioLineas &servicio, const Registro &linea);

private:
    ServicioLineas servicio_;
};

#pragma once

#include "EditorCampo.h"
#include "EntidadSeleccion.h"
#include "ErrorBD.h"
#include "VentanaOcupada.h"

#include <QDateTime>
#include <QDialog>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class DatasetTabla;
class Registro;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;
namespace esquema {
struct Columna;
}

// Opens the lookup dialog of entity `entidad` over `padre` and returns the chosen code (0 or
// less: nothing chosen). Set by the program at start; while empty, "+" in a code field does
// nothing.
extern std::function<qint64(EntidadSeleccion entidad, QWidget *padre)> abrirSeleccionCodigo;

// Document management hand-off. Attaching: module name, record code and the full path of a
// dropped file ("" when none). Viewing: module name, record code and whether deleting is
// allowed. While a hook is empty its button is not shown and files are not accepted.
extern std::function<void(const QString &modulo, qint64 codigo, const QString &fichero,
                          QWidget *padre)>
        adjuntarDocumentoRegistro;
extern std::function<void(const QString &modulo, qint64 codigo, bool permitirBorrar,
                          QWidget *padre)>
        verDocumentosRegistro;

// The light green of the focused field.
QColor colorFocoCampo();
// Whether a focus-out event leaves for another field of the window, not because the window or
// a popup took the focus: when the field's exit rules run.
bool focoSaleAOtroCampo(const QEvent *evento);

// What an edit view is asked to do.
enum class ModoVista { Nuevo, Modificar, Zoom };

// The opening value of an edit view: its mode, the record's code ("modificar" and "zoom") and,
// in mode "nuevo", column values given to the new row after the view's own defaults (a contact
// created from a third party).
struct AperturaVista
{
    ModoVista modo = ModoVista::Nuevo;
    qint64 codigo = 0;
    std::vector<std::pair<QString, QVariant>> valores = {};

    // From the mode's text ("nuevo", "modificar", "zoom"; anything else is "nuevo").
    static AperturaVista desdeTexto(const QString &modo, qint64 codigo = 0);
    QString textoModo() const;
};

// The modal window in which one record is created, changed or looked at: titles, audit
// columns, the keyboard and focus rules, the required and code checks, store and cancel. A kind
// binds its editors to columns with enlazar() or crearCampo() (TformGSimple builds them from a
// field list) in its constructor; the registry's factory then runs preparar() with the opening
// value, once the object is complete. Cancelling (Escape, "Cancelar", closing) while one of its
// handlers runs is done once that handler has returned.
class TformGBase : public QDialog
{
    Q_OBJECT

public:
    using Modo = ModoVista;
    using Editor = TipoEditor;

    // One bound editor.
    struct Campo
    {
        QString columna;
        const esquema::Columna *descriptor = nullptr;
        QWidget *editor = nullptr;
        std::unique_ptr<EditorCampo> control; // its kind: control->tipo()
        QString etiqueta; // caption, used in messages
        // Lookup of a code field and the table whose `nombre` is shown in `nombre`.
        EntidadSeleccion entidad = EntidadSeleccion::Ninguna;
        QString tablaNombre;
        QLabel *nombre = nullptr;
        QToolButton *boton = nullptr; // the "..." button of a code field
        std::function<void()> alPulsarMas; // "+" in the field, instead of the lookup
        std::function<void()> alEntrar; // the field's rule when it takes the focus
        std::function<void()> alSalir; // the field's rule when the focus leaves it
        bool zoomDesactivado = false; // disabled rather than read-only in mode "zoom"
        QVariant mostrado; // the editor's value when the record was shown
        QPalette paleta; // the editor's normal palette
    };

    // The view keeps a record buffer of its own on `dataset`.
    explicit TformGBase(const DatasetTabla &dataset, QWidget *parent = nullptr);
    ~TformGBase() override;

    // Prepares the record for the opening value (FormCreate): once, after construction, so
    // that the kind's overrides run. The registry's factory calls it; a view that is shown
    // without it opens in mode "nuevo".
    void preparar(const AperturaVista &apertura);
    bool preparada() const { return creada_; }

    Modo modo() const { return modo_; }
    // The view's record buffer.
    Registro &registro() { return *registro_; }
    // False when the record to open was not found: the view has warned and exec() returns
    // Rejected at once without showing.
    bool registroValido() const { return valido_; }
    // Time the view was opened, stamped into fechaa or fecham.
    const QDateTime &momentoApertura() const { return apertura_; }

    // Whether a view of class `tipo` (other than `excepto`) is open, so a view never opens a
    // second one of a kind that is already on screen beneath it.
    static bool hayVistaAbierta(const QMetaObject &tipo, const TformGBase *excepto = nullptr);
    // The same by class name, for a kind another module registers ("TformGIncidencia").
    static bool hayVistaAbierta(QStringView clase, const TformGBase *excepto = nullptr);

    // Binds an editor to a column: focus colouring, keys, shown and taken values, and the
    // column's lookup. The editor must be a child of the view; `tipo` Automatico chooses by
    // the widget's class and the column's type.
    Campo &enlazar(QWidget *editor, const QString &columna, Editor tipo = Editor::Automatico);
    // Creates the editor that suits the column (and tipo), with the column's maximum length,
    // and binds it. The caller places it in a layout.
    Campo &crearCampo(const QString &columna, Editor tipo = Editor::Automatico,
                      const QStringList &valores = {});
    Campo *campo(const QString &columna);
    // The row of a field: its editor, for a code field with a lookup the "..." button
    // ("b" + `sufijo`) and the label with the name ("lbl" + `sufijo`). The caller places it.
    QHBoxLayout *crearFila(Campo &c, const QString &sufijo);

    // Configuration, before preparar().
    void establecerTitulos(const QString &nuevo, const QString &modificar, const QString &zoom);
    void establecerAuditoria(bool escribir) { auditoria_ = escribir; }
    void establecerComprobarCodigo(bool comprobar) { comprobarCodigo_ = comprobar; }
    void establecerPrimerCampo(QWidget *editor) { primerCampo_ = editor; }
    void establecerCampoFallo(QWidget *editor) { campoFallo_ = editor; }
    // Document module of the kind ("Notas", "Recursos"); `ficheros` accepts dropped files
    // in mode "modificar".
    void establecerDocumentos(const QString &modulo, bool ficheros);
    // The label its documents are filed under ("" when none) and whether it takes dropped files.
    const QString &moduloDocumentos() const { return moduloDocumentos_; }
    bool tomaFicheros() const { return ficheros_; }

    // The code label and field ("Código", disabled, read-only); the kind places them.
    QLabel *etiquetaCodigo() const { return lblCodigo; }
    QLineEdit *campoCodigo() const { return txtCodigo; }
    // Where the kind puts its fields, above the separator and the buttons.
    QVBoxLayout *contenido() const { return contenido_; }
    QPushButton *botonAceptar() const { return bAceptar; }
    QPushButton *botonCancelar() const { return bCancelar; }
    // The row of the buttons at the bottom, where a kind may add a button of its own.
    QHBoxLayout *filaBotones() const { return botones_; }

    // Handlers of the design. FormCreate prepares the record for the mode; FormShow sets the
    // initial focus; BAceptarClick checks, stores and closes (true when the view closed);
    // BCancelarClick discards and closes, or, while a handler of the view runs, once it has
    // returned.
    void FormCreate();
    void FormShow();
    bool BAceptarClick();
    void BCancelarClick();
    void bAdjuntarClick();
    void bVisualizarDocumentosClick();
    // Attaches the first of `rutas` (full paths) in mode "modificar"; false when ignored.
    bool SoltarFichero(const QStringList &rutas);

    // Writes the editors into the record; a number that does not read warns naming the field,
    // focuses it and gives false.
    bool volcarCampos();
    // Shows the record in the editors.
    void mostrarRegistro();
    // Refreshes the name shown beside a code field; the server's error when it could not be
    // read (the name is then empty).
    ErrorBD refrescarNombre(Campo &c);
    // Refreshes the name shown beside the code field of `columna`; when it is empty (the code
    // names no row), warns `mensaje`, focuses the field and gives false. A name the server did
    // not give is the server's error, shown as such, not a row that does not exist.
    bool exigirNombre(const QString &columna, const QString &mensaje);
    // Makes the field turn what is typed into capitals as it is typed.
    void escribirEnMayusculas(Campo &c);
    // Gives the focus to `editor`, first bringing to the front the tab page it sits on.
    void enfocar(QWidget *editor);
    // What the field of `columna` holds now, read as it would be stored; a null value when
    // the field is missing, empty or does not read.
    QVariant valorCampo(const QString &columna);
    // Shows `valor` in the field of `columna` as if typed there; the record takes it when the
    // view stores. The field's own rules do not run.
    void ponerEnCampo(const QString &columna, const QVariant &valor);
    // Runs the field's "+" action: its own one, or the lookup of its entity, writing the
    // chosen code into the field. Nothing in mode "zoom".
    void seleccionarCodigo(Campo &c);

    int exec() override;
    void reject() override;
    void done(int resultado) override;

protected:
    // Insert defaults of the kind, after the audit values of a new row.
    virtual void valoresIniciales() { }
    // After the record is shown (every mode).
    virtual void registroMostrado() { }
    // Right after the editors are written into the record, before the required and code
    // checks: the kind's own checks in their own words; false stops (the kind has told why).
    virtual bool validar() { return true; }
    // After the checks, just before the row is stored; false stops (the kind has told why).
    virtual bool antesDeGuardar() { return true; }
    // Stores the record; false keeps the view open (the user has been told). A kind whose row
    // goes with other changes in one transaction stores it its own way.
    virtual bool guardarRegistro();
    // After the row is stored: true closes the view; false keeps it open (the kind has, say,
    // started another new row with empezarNuevo()).
    virtual bool trasGuardar() { return true; }
    // Puts the stored row into edit, stamped as changed at `momento` by the session's user
    // (as opening in mode "modificar" does, or a store that keeps the view open).
    void editarConAuditoria(const QDateTime &momento);
    // Starts a new row in this same view, as if it had just opened in mode "nuevo": defaults,
    // titles, buttons and the first field's focus.
    void empezarNuevo();

    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void showEvent(QShowEvent *evento) override;
    void dragEnterEvent(QDragEnterEvent *evento) override;
    void dropEvent(QDropEvent *evento) override;
    // Fixes the window to the size its contents ask for (after fields are added or hidden).
    virtual void ajustarVentana();

private:
    bool teclaCampo(Campo &c, QKeyEvent *tecla);
    void colorear(Campo &c, bool foco);
    Campo *campoDeEditor(QObject *objeto);
    bool aceptaFicheros() const;
    bool comprobarRequeridos();
    bool comprobarCodigos();
    void sinBotonPorDefecto();

    std::unique_ptr<Registro> registro_;
    VentanaOcupada::Cierre *cierre_ = nullptr;
    Modo modo_ = Modo::Nuevo;
    qint64 codigoRegistro_ = 0;
    std::vector<std::pair<QString, QVariant>> entregados_;
    bool valido_ = true;
    bool creada_ = false;
    bool centrada_ = false;
    bool auditoria_ = true;
    bool comprobarCodigo_ = true;
    QDateTime apertura_;
    QString titulos_[3];
    std::vector<std::unique_ptr<Campo>> campos_;
    QWidget *primerCampo_ = nullptr;
    QWidget *campoFallo_ = nullptr;
    QString moduloDocumentos_;
    bool ficheros_ = false;

    QVBoxLayout *contenido_ = nullptr;
    QHBoxLayout *botones_ = nullptr;
    QLabel *lblCodigo = nullptr;
    QLineEdit *txtCodigo = nullptr;
    QPushButton *bAceptar = nullptr;
    QPushButton *bCancelar = nullptr;
    QPushButton *bAdjuntar = nullptr;
    QPushButton *bVisualizarDocumentos = nullptr;
};

// Makes a pointer to a member function of a view kind into a field rule for the field tables:
// regla<&TformGArticulo::txtPrecioCompraExit>().
template<auto Metodo>
std::function<void(TformGBase &)> regla()
{
    return []<class Clase>(void (Clase::*)()) {
        return std::function<void(TformGBase &)>(
                [](TformGBase &vista) { (static_cast<Clase &>(vista).*Metodo)(); });
    }(Metodo);
}

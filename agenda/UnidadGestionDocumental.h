#pragma once

#include "TablaResultado.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class RejillaDatos;

// The labels documents are filed under, in the order "Tabla" offers them.
const QStringList &etiquetasDocumentos();

// The name a copy of a document takes: what follows the last "\" or "/" of its path (older rows
// hold Windows paths), without control characters; "", "." and ".." become "documento", so a
// copy never lands outside its folder.
[[nodiscard]] QString nombreFicheroDeRuta(const QString &ruta);

// How the program hands a file to the program the desktop opens it with (xdg-open); tests put
// their own here and set it back to an empty function afterwards.
using AbridorFichero = std::function<bool(const QString &ruta)>;
AbridorFichero &abridorFicheros();
// The file a download goes to, proposed by name; "" when cancelled. Empty: the save dialog.
using EleccionFicheroDescarga = std::function<QString(QWidget *padre, const QString &propuesta)>;
EleccionFicheroDescarga &elegirFicheroDescarga();

// The documents of the records: adding one to a record ("adjuntar"), and the list of a
// record's documents with download, view, delete and send by e-mail ("listar"). A document is
// stored in the database (its bytes) or by its path.
class TformGestionDocumental : public QDialog
{
    Q_OBJECT

public:
    enum class Uso { Adjuntar = 10, Listar = 20 };

    explicit TformGestionDocumental(QWidget *parent = nullptr);
    ~TformGestionDocumental() override;

    // Adding to the record `codigoTexto` filed under `etiqueta`; `ruta`: a dropped file.
    void prepararAdjuntar(const QString &etiqueta, const QString &codigoTexto,
                          const QString &ruta = {});
    // The documents of the record `codigo` under `etiqueta`; `permitirBorrar` false: "&E" off.
    void prepararListar(const QString &etiqueta, qint64 codigo, bool permitirBorrar);

    void bExaminarClick();
    // Takes the file `ruta` as if chosen in the file dialog.
    void tomarFichero(const QString &ruta);
    // Stores the document; true when it was stored.
    bool bInsertarClick();
    void bDescargarClick();
    void bVisualizarClick();
    void bEliminarClick();
    void bEmailClick();
    // Reads the list again.
    void cargarDocumentos();

    Uso uso() const { return uso_; }
    QLineEdit *campoDocumento() const { return txtDocumento; }
    QLineEdit *campoNombre() const { return txtNombre; }
    QLineEdit *campoVersion() const { return txtVersion; }
    QComboBox *listaTabla() const { return cbTabla; }
    QLineEdit *campoIdRegistro() const { return txtIdRegistro; }
    QPlainTextEdit *campoInfo() const { return txtInfo; }
    QCheckBox *casillaGuardarBD() const { return chkGuardarBD; }
    QLabel *etiquetaTamano() const { return lblTamano; }
    QTabWidget *pestanas() const { return pestanas_; }
    RejillaDatos *rejilla() const { return rejilla_; }
    const TablaResultado &documentos() const { return documentos_; }
    QPushButton *boton(const QString &nombre) const;

private:
    void mostrarTamanoTabla();
    struct Documento
    {
        QByteArray contenido;
        bool enBD = false; // stored in the database, else by its path
        QString ruta;
        QString nombre;
    };
    // The selected document; none when it cannot be read, is gone or holds no content (told),
    // or the list is empty (silently).
    std::optional<Documento> leerSeleccionado();
    // A copy of `contenido` named after `ruta` in a folder of its own of this session's private
    // folder; "" when it could not be written (told).
    QString copiaTemporal(const QByteArray &contenido, const QString &ruta);
    // Opens a file stored by path with its program, or says why not.
    bool abrirConPrograma(const QString &ruta);

    Uso uso_ = Uso::Adjuntar;
    QString etiqueta_;
    qint64 codigo_ = 0;
    TablaResultado documentos_;

    QTabWidget *pestanas_ = nullptr;
    QLineEdit *txtDocumento = nullptr;
    QLineEdit *txtNombre = nullptr;
    QLineEdit *txtVersion = nullptr;
    QComboBox *cbTabla = nullptr;
    QLineEdit *txtIdRegistro = nullptr;
    QPlainTextEdit *txtInfo = nullptr;
    QCheckBox *chkGuardarBD = nullptr;
    QLabel *lblTamano = nullptr;
    RejillaDatos *rejilla_ = nullptr;
};

// Opens the window to add a document to the record `codigoTexto` filed under `etiqueta`, with
// the dropped file `ruta` if any.
void abrirGestionDocumental(const QString &etiqueta, const QString &codigoTexto,
                            const QString &ruta, QWidget *padre = nullptr);
// Opens the list of the documents of the record `codigo` filed under `etiqueta`.
void verDocumentos(const QString &etiqueta, qint64 codigo, bool permitirBorrar,
                   QWidget *padre = nullptr);
// Points the edit views' document buttons and dropped files at this window.
void instalarGestionDocumental();

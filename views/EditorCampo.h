#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QLineEdit;
class QWidget;
namespace esquema {
struct Columna;
}

// How a field of an edit view shows and takes its column's value.
enum class TipoEditor {
    Automatico, // from the column type: line edit, multi-line text, date picker, number
    Texto,
    Multilinea,
    ListaFija, // drop-down list holding only `valores`
    ListaAbierta, // drop-down list suggesting `valores`, any text allowed
    Casilla, // check box storing "S" / "N"
    Contrasena, // line edit showing "*"
    Numero, // line edit read with analizarNumero
    Entero, // whole number typed in a line
    Fecha, // date picker (time stored as 00:00)
    FechaHora, // date and time picker
    Hora, // a time typed as "HH:mm"; blank stores NULL
};

// One kind of field editor: the widget, how it shows a stored value, what it gives back to be
// stored, and how it reads what was typed. The widget belongs to the view it was created in.
class EditorCampo
{
public:
    virtual ~EditorCampo() = default;

    // The editor for `tipo` over the column `d` (nullptr for a column the table lacks), as a
    // child of `padre`; Automatico chooses by the column's type.
    static std::unique_ptr<EditorCampo> crear(TipoEditor tipo, const esquema::Columna *d,
                                              const QStringList &valores, QWidget *padre);
    // The editor for a widget made elsewhere; Automatico chooses by the widget's class.
    static std::unique_ptr<EditorCampo> envolver(QWidget *widget, TipoEditor tipo,
                                                 const esquema::Columna *d);

    QWidget *widget() const { return widget_; }
    TipoEditor tipo() const { return tipo_; }

    // Shows a stored value (NULL: empty).
    virtual void poner(const QVariant &valor) = 0;
    // What the editor shows, as compared with what it showed before.
    virtual QVariant mostrado() const = 0;
    // What is to be stored. False when the typed text is not a value of the column: `error`
    // holds the text that failed.
    virtual bool leer(QVariant &valor, QString &error) const
    {
        valor = mostrado();
        error.clear();
        return true;
    }
    // Makes the editor show without taking input (mode "zoom").
    virtual void soloLectura();
    // Whether the arrow keys belong to the editor (lists, multi-line texts).
    virtual bool usaFlechas() const { return false; }
    // The line of text typed into, where there is one.
    virtual QLineEdit *linea() const { return nullptr; }
    // Whether a typed "." becomes the decimal "," (real numbers).
    bool puntoDecimal() const { return puntoDecimal_; }
    void establecerPuntoDecimal(bool punto) { puntoDecimal_ = punto; }
    // Leaving the field: shows the value as it will show when the record is opened again.
    virtual void alSalir() { }
    // How a number is shown ("0.0000"); empty: the general way.
    void establecerFormato(const QString &formato) { formato_ = formato; }
    const QString &formato() const { return formato_; }

protected:
    EditorCampo(QWidget *widget, TipoEditor tipo, const esquema::Columna *d)
        : widget_(widget)
        , tipo_(tipo)
        , columna_(d)
    { }

    QWidget *widget_;
    TipoEditor tipo_;
    const esquema::Columna *columna_;
    QString formato_;
    bool puntoDecimal_ = false;
};

// Width for `caracteres` digits (the widest one) in `widget`'s font: numbers, codes and dates
// are never cut.
int anchoCaracteres(const QWidget *widget, int caracteres);

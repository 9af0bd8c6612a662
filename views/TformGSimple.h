#pragma once

#include "VistaEdicion.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <vector>

class QGridLayout;
class QHBoxLayout;
class QTabWidget;
class Registro;

// An edit view laid out from a field table: tab pages, group boxes side by side or across the
// page, fields in one or two columns, the "code + … + name" row of every code with a lookup,
// and a rule per field for when the focus leaves it. A kind is its table, its titles and its
// own rules; it derives from this class only to add what is really its own.
class TformGSimple : public TformGBase
{
    Q_OBJECT

public:
    // Where a group sits on its page: across it, or in its left or right column (groups of one
    // side stack under each other beside those of the other).
    enum class Lado { Ancho, Izquierda, Derecha };

    // One field of the form, in the order of the focus. Captions, lookups, required messages
    // and widths come from the table's descriptor unless the field says otherwise.
    struct CampoVista
    {
        // The table column; "codigo" places the code label and field here (by default they
        // head the first group).
        const char *columna;
        const char *etiqueta = nullptr; // nullptr: the column's caption
        Editor editor = Editor::Automatico;
        QStringList valores = {}; // items of a drop-down list
        bool puntoDecimal = true; // false: a typed "." stays a "."
        const char *grupo = nullptr; // group box the field sits in; nullptr: none
        const char *pestana = nullptr; // tab page the field (or its group) sits on
        Lado lado = Lado::Ancho; // where the field's group sits (its first field says)
        bool derecha = false; // beside the previous field, in the group's second column
        bool abarca = false; // the editor runs across both columns of its group
        const char *encima = nullptr; // caption above the editor, in place of the left one
        int lineas = 0; // height of a multi-line text in lines; 0: four
        bool expandir = false; // the editor takes the height left on its page
        const char *ayuda = nullptr; // hint
        bool mayusculas = false; // what is typed turns into capitals
        const char *formato = nullptr; // how a real number is shown; nullptr: the general way
        bool zoomDesactivado = false; // disabled (not just read-only) in mode "zoom"
        // Names of the "..." button and the name label of a code ("b" / "lbl" + it); nullptr:
        // the column's name.
        const char *sufijo = nullptr;
        std::function<void(TformGBase &)> alSalir = {}; // the focus leaves the field
        std::function<void(TformGBase &)> alPulsarMas = {}; // "+" instead of the lookup
    };

    // The row of a kind.
    struct Definicion
    {
        const char *titulos[3]; // nuevo, modificar, zoom
        bool auditoria = true;
        bool comprobarCodigo = true;
        const char *primerCampo = nullptr; // nullptr: the first field of the window
        const char *campoFallo = "nombre"; // focused after a refused store
        std::vector<CampoVista> campos = {};
        std::function<void(Registro &)> valoresIniciales = {};
        const char *moduloDocumentos = nullptr;
        bool aceptaFicheros = false;
    };

    // Builds the fields; the factory prepares the record afterwards (preparar()).
    TformGSimple(const DatasetTabla &dataset, const Definicion &definicion,
                 QWidget *parent = nullptr);

    // The row of a field, where a kind may add a widget after the editor.
    QHBoxLayout *filaCampo(const QString &columna) const;
    // Adds `widget` under the field of `columna`, the last of its group, in the editor's
    // column.
    void anadirDebajo(const QString &columna, QWidget *widget);
    // The tab pages; nullptr when the kind has a single page.
    QTabWidget *pestanas() const { return pestanas_; }

protected:
    void valoresIniciales() override;

private:
    struct Colocacion
    {
        QGridLayout *rejilla;
        int fila;
        int columna;
    };

    std::function<void(Registro &)> valoresIniciales_;
    QHash<QString, QHBoxLayout *> filas_;
    QHash<QString, Colocacion> colocaciones_;
    QTabWidget *pestanas_ = nullptr;
};

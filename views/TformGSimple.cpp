/*
 * Lays out a generic record window from a declarative field table. Each field goes into a page and
 * a group, and the group arranges caption and editor pairs in a four-column grid. The code field
 * is placed where the table lists it, or before the first field when the table leaves it out.
 * Groups are then stacked on each page. Tabs appear only when some field names a page, and the tab
 * order follows the table, then the buttons. filas_ and colocaciones_ keep each field's row and
 * grid cell, so that subclasses can add widgets beside or under a field.
 */
#include "TformGSimple.h"

#include "DatasetTabla.h"
#include "DescriptorTabla.h"
#include "Registro.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString deUtf8(const char *texto)
{
    // A null pointer gives an empty string.
    return QString::fromUtf8(texto ? texto : "");
}

// A group box (or the loose fields of a page) with its grid of two caption + editor columns.
struct Bloque
{
    // The key the group is found by; fields without a group share the key set in the constructor.
    QString grupo;
    TformGSimple::Lado lado;
    QWidget *marco;
    QGridLayout *rejilla;
    // Starts at -1, so the first field placed lands on row 0.
    int fila = -1; // row of the last field placed
    bool filaLlena = true; // the last row has no room on its right
    bool dosColumnas = false; // a field sits in the second column
};

struct Pagina
{
    QString nombre;
    std::vector<Bloque> bloques;
    bool expandida = false; // an editor takes the height left
};

// Puts the groups of a page in place: groups across the page one under another; runs of
// left and right groups in two columns between them.
void colocarBloques(QVBoxLayout *destino, const Pagina &pagina)
{
    QVBoxLayout *izquierda = nullptr;
    QVBoxLayout *derecha = nullptr;
    // Both columns get a trailing stretch, so groups of unequal height stay aligned at the top.
    const auto cerrarBanda = [&] {
        if (!izquierda)
            return;
        izquierda->addStretch();
        derecha->addStretch();
        izquierda = derecha = nullptr;
    };
    // Example: groups left, right, wide, left give a band (left | right), then the wide group,
    // then a band whose right column is empty.
    for (const Bloque &b : pagina.bloques) {
        if (b.lado == TformGSimple::Lado::Ancho) {
            cerrarBanda();
            // On an expanded page the wide groups share the height that is left.
            destino->addWidget(b.marco, pagina.expandida ? 1 : 0);
            continue;
        }
        if (!izquierda) {
            auto *banda = new QHBoxLayout;
            izquierda = new QVBoxLayout;
            derecha = new QVBoxLayout;
            banda->addLayout(izquierda);
            banda->addLayout(derecha);
            destino->addLayout(banda);
        }
        (b.lado == TformGSimple::Lado::Izquierda ? izquierda : derecha)->addWidget(b.marco);
    }
    cerrarBanda();
    // An expanded page takes no trailing stretch, so its growing editor gets the height.
    if (!pagina.expandida)
        destino->addStretch();
}

} // namespace

TformGSimple::TformGSimple(const DatasetTabla &dataset, const Definicion &d, QWidget *parent)
    : TformGBase(dataset, parent)
    , valoresIniciales_(d.valoresIniciales)
{
    establecerTitulos(deUtf8(d.titulos[0]), deUtf8(d.titulos[1]), deUtf8(d.titulos[2]));
    establecerAuditoria(d.auditoria);
    establecerComprobarCodigo(d.comprobarCodigo);
    if (d.moduloDocumentos)
        establecerDocumentos(deUtf8(d.moduloDocumentos), d.aceptaFicheros);

    // Pages and their groups keep the order in which the table first mentions them.
    std::vector<Pagina> paginas;
    const auto bloque = [&](const CampoVista &cv) -> Bloque & {
        const QString nombre = deUtf8(cv.pestana);
        auto p = std::find_if(paginas.begin(), paginas.end(),
                              [&](const Pagina &x) { return x.nombre == nombre; });
        if (p == paginas.end()) {
            paginas.push_back({nombre, {}});
            p = paginas.end() - 1;
        }
        const QString grupo = cv.grupo ? deUtf8(cv.grupo) : QStringLiteral("\x01");
        auto b = std::find_if(p->bloques.begin(), p->bloques.end(),
                              [&](const Bloque &x) { return x.grupo == grupo; });
        if (b != p->bloques.end())
            return *b;
        // A named group becomes a group box. Loose fields go in a plain widget without margins, so
        // they line up with the page. Columns 1 and 3 are the editor columns and take the stretch.
        QWidget *marco = cv.grupo ? new QGroupBox(deUtf8(cv.grupo), this) : new QWidget(this);
        auto *rejilla = new QGridLayout(marco);
        rejilla->setColumnStretch(1, 1);
        rejilla->setColumnStretch(3, 1);
        if (!cv.grupo)
            rejilla->setContentsMargins(0, 0, 0, 0);
        p->bloques.push_back({grupo, cv.lado, marco, rejilla});
        return p->bloques.back();
    };
    // Only finds a page, so it relies on bloque() having already created it for the same field.
    const auto pagina = [&](const CampoVista &cv) -> Pagina & {
        const QString nombre = deUtf8(cv.pestana);
        return *std::find_if(paginas.begin(), paginas.end(),
                             [&](const Pagina &x) { return x.nombre == nombre; });
    };
    // The place of the next field in its group: the right half of the last row when the field
    // says so and there is room, else a new row.
    const auto lugar = [](Bloque &b, bool derecha) {
        // Example: A on a new row takes row 0, column 0. B with `derecha` then takes row 0, column
        // 2. C with `derecha` finds the row full and takes row 1, column 0.
        if (derecha && !b.filaLlena) {
            b.filaLlena = true;
            b.dosColumnas = true;
            return std::make_pair(b.fila, 2);
        }
        ++b.fila;
        b.filaLlena = false;
        return std::make_pair(b.fila, 0);
    };
    const auto ponerCodigo = [&](Bloque &b, bool derecha) {
        const auto [fila, col] = lugar(b, derecha);
        b.rejilla->addWidget(etiquetaCodigo(), fila, col);
        b.rejilla->addWidget(campoCodigo(), fila, col + 1);
    };

    // When the table lists "codigo", the code sits where it is listed; otherwise it goes in the
    // first field's group, on a row of its own before that field.
    bool codigoPuesto = std::any_of(d.campos.begin(), d.campos.end(), [](const CampoVista &cv) {
        return QLatin1String(cv.columna) == QLatin1String("codigo");
    });
    std::vector<QWidget *> orden;
    for (const CampoVista &cv : d.campos) {
        Bloque &b = bloque(cv);
        if (QLatin1String(cv.columna) == QLatin1String("codigo")) {
            ponerCodigo(b, cv.derecha);
            continue;
        }
        if (!codigoPuesto) {
            codigoPuesto = true;
            ponerCodigo(b, false);
        }
        Campo &c = crearCampo(deUtf8(cv.columna), cv.editor, cv.valores);
        if (cv.etiqueta)
            c.etiqueta = deUtf8(cv.etiqueta);
        if (!cv.puntoDecimal)
            c.control->establecerPuntoDecimal(false);
        if (cv.formato)
            c.control->establecerFormato(deUtf8(cv.formato));
        if (cv.mayusculas)
            escribirEnMayusculas(c);
        if (cv.ayuda)
            c.editor->setToolTip(deUtf8(cv.ayuda));
        c.zoomDesactivado = cv.zoomDesactivado;
        if (cv.alSalir)
            c.alSalir = [this, regla = cv.alSalir] {
                regla(*this);
            };
        if (cv.alPulsarMas)
            c.alPulsarMas = [this, regla = cv.alPulsarMas] {
                regla(*this);
            };
        if (c.control->tipo() == Editor::Multilinea && (cv.lineas > 0 || cv.expandir)) {
            // Example: lineas 6 gives six line spacings plus 12 pixels, and lineas 2 is raised to
            // four. The height is fixed unless the field expands.
            c.editor->setMinimumHeight(fontMetrics().lineSpacing() * std::max(cv.lineas, 4) + 12);
            c.editor->setMaximumHeight(cv.expandir ? QWIDGETSIZE_MAX : c.editor->minimumHeight());
        }
        QHBoxLayout *fila = crearFila(c, cv.sufijo ? deUtf8(cv.sufijo) : c.columna);
        // Kept so that filaCampo() can give subclasses the field's row.
        filas_.insert(c.columna, fila);
        orden.push_back(c.editor);

        // A text alone in a group or page named after it needs no caption of its own.
        const bool propiaEtiqueta = c.control->tipo() == Editor::Multilinea
                && (cv.grupo ? !cv.etiqueta && deUtf8(cv.grupo).trimmed() == c.etiqueta
                             : cv.pestana && deUtf8(cv.pestana) == c.etiqueta);
        // The caption takes a full row of its own, and filaLlena makes the editor start a new row
        // below it.
        if (cv.encima) {
            auto *etiqueta = new QLabel(deUtf8(cv.encima), this);
            etiqueta->setBuddy(c.editor);
            const int f = lugar(b, false).first;
            b.rejilla->addWidget(etiqueta, f, 0, 1, 4);
            b.filaLlena = true;
        }
        const auto [f, col] = lugar(b, cv.derecha);
        if (c.control->tipo() == Editor::Casilla) {
            // A check box carries its own caption and sits in the editor column, leaving the
            // caption cell empty. With `abarca` it spans 3 - col columns: three from column 0, one
            // from column 2.
            static_cast<QAbstractButton *>(c.editor)->setText(c.etiqueta);
            b.rejilla->addLayout(fila, f, col + 1, 1, cv.abarca ? 3 - col : 1);
        } else if (propiaEtiqueta || cv.encima) {
            // A text without a caption, or with one above it, takes the whole row.
            b.rejilla->addLayout(fila, f, 0, 1, 4);
            b.filaLlena = true;
        } else {
            auto *etiqueta = new QLabel(c.etiqueta, this);
            etiqueta->setBuddy(c.editor);
            b.rejilla->addWidget(etiqueta, f, col);
            b.rejilla->addLayout(fila, f, col + 1, 1, cv.abarca ? 3 - col : 1);
        }
        if (cv.abarca)
            b.filaLlena = true;
        // The editor sits at col + 1; anadirDebajo() uses that cell.
        colocaciones_.insert(c.columna, {b.rejilla, f, col});
        if (cv.expandir) {
            // The expanding row takes the page's spare height, and the page loses its trailing
            // stretch.
            b.rejilla->setRowStretch(f, 1);
            pagina(cv).expandida = true;
        }
    }

    // A group of one column gives all its width to that column's editors.
    for (Pagina &p : paginas) {
        for (Bloque &b : p.bloques) {
            if (!b.dosColumnas)
                b.rejilla->setColumnStretch(3, 0);
        }
    }
    // A single page without a name needs no tab widget.
    if (paginas.size() == 1 && paginas.front().nombre.isEmpty()) {
        colocarBloques(contenido(), paginas.front());
    } else {
        pestanas_ = new QTabWidget(this);
        pestanas_->setObjectName(QStringLiteral("pgcPestanas"));
        for (const Pagina &p : paginas) {
            // The fields on no page sit above the pages, not on a page without caption.
            if (p.nombre.isEmpty()) {
                colocarBloques(contenido(), p);
                continue;
            }
            auto *hoja = new QWidget(pestanas_);
            auto *capa = new QVBoxLayout(hoja);
            colocarBloques(capa, p);
            pestanas_->addTab(hoja, p.nombre);
        }
        contenido()->addWidget(pestanas_);
    }

    // Enter and Tab walk the fields in the order of the table, then the buttons.
    for (int i = 0; i < filaBotones()->count(); ++i) {
        if (QWidget *w = filaBotones()->itemAt(i)->widget())
            orden.push_back(w);
    }
    for (size_t i = 1; i < orden.size(); ++i)
        setTabOrder(orden[i - 1], orden[i]);

    // Columns that name no field are ignored.
    if (d.primerCampo) {
        if (Campo *c = campo(deUtf8(d.primerCampo)))
            establecerPrimerCampo(c->editor);
    }
    if (d.campoFallo) {
        if (Campo *c = campo(deUtf8(d.campoFallo)))
            establecerCampoFallo(c->editor);
    }
}

QHBoxLayout *TformGSimple::filaCampo(const QString &columna) const
{
    // An unknown column gives nullptr.
    return filas_.value(columna);
}

void TformGSimple::anadirDebajo(const QString &columna, QWidget *widget)
{
    const auto it = colocaciones_.constFind(columna);
    if (it != colocaciones_.cend())
        it->rejilla->addWidget(widget, it->fila + 1, it->columna + 1);
}

void TformGSimple::valoresIniciales()
{
    // The definition's callback is optional; without one the record is left as it is.
    if (valoresIniciales_)
        valoresIniciales_(registro());
}

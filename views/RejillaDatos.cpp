/*
 * Wraps a ModeloLista in a table view with its own header, a group panel above, and a summary
 * footer and filter bar below, and drives sorting, grouping, filtering and column layout through
 * the model. Data arrives through establecerDatos: a new set of field names gets the base layout,
 * and a DisenoRejilla stored under claveDiseno_ can be applied over it with cargarDiseno and
 * written back with guardarDiseno. The model's estadoCambiado refreshes the panels. Header state
 * is saved before each model reset and restored afterwards when the column count still matches.
 * Sort and filter changes keep the current record current through its data row.
 */
#include "RejillaDatos.h"

#include "CabeceraRejilla.h"
#include "DelegadoRejilla.h"
#include "DescriptorTabla.h"
#include "IndicadorFilas.h"
#include "PanelGruposRejilla.h"
#include "PieRejilla.h"
#include "VentanaOcupada.h"
#include "VistaRejilla.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Pairs each filter operator with the text shown for it in the filter bar and in the custom filter
// dialog.
struct NombreOperador
{
    ModeloLista::Filtro::Operador operador;
    const char16_t *texto;
};

using Op = ModeloLista::Filtro::Operador;
// This order is also the order of the operator combo box in the custom filter dialog.
constexpr NombreOperador operadores[] = {
        {Op::Igual, u"es igual a"},       {Op::Distinto, u"no es igual a"},
        {Op::Menor, u"es menor que"},     {Op::MenorIgual, u"es menor o igual que"},
        {Op::Mayor, u"es mayor que"},     {Op::MayorIgual, u"es mayor o igual que"},
        {Op::EmpiezaPor, u"empieza por"}, {Op::Contiene, u"contiene"},
        {Op::NoContiene, u"no contiene"}, {Op::TerminaEn, u"termina en"},
        {Op::Vacio, u"está vacío"},       {Op::NoVacio, u"no está vacío"},
};

// An operator absent from the table gives an empty string.
QString textoOperador(Op operador)
{
    for (const NombreOperador &n : operadores) {
        if (n.operador == operador)
            return QString::fromUtf16(n.texto);
    }
    return {};
}

// Builds one clause of the filter bar. For example, title "Precio" with Mayor and value "10"
// gives: Precio es mayor que "10". Vacio and NoVacio take no value, so none is appended.
QString describirFiltro(const QString &titulo, const ModeloLista::Filtro &f)
{
    QString texto = titulo + u' ' + textoOperador(f.operador);
    if (f.operador != Op::Vacio && f.operador != Op::NoVacio)
        texto += u" \""_s + f.valor + u'"';
    return texto;
}

} // namespace

RejillaDatos::RejillaDatos(QWidget *parent)
    : QWidget(parent)
{
    vista_ = new VistaRejilla(this);
    cabecera_ = new CabeceraRejilla(this);
    vista_->setHorizontalHeader(cabecera_);
    vista_->setVerticalHeader(new IndicadorFilas(vista_));
    vista_->setModel(&modelo_);
    // The delegate gets a callback that reads the view's row under the mouse each time it is
    // called, not a copy taken now.
    vista_->setItemDelegate(
            new DelegadoRejilla([this] { return vista_->filaBajoRaton(); }, vista_));
    // Whole rows are selected one at a time and no cell is ever edited in place.
    vista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista_->setSelectionMode(QAbstractItemView::SingleSelection);
    vista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vista_->setWordWrap(false);
    vista_->setTabKeyNavigation(false);
    vista_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are six pixels taller than a line of the view's font. A stored layout with a positive
    // altoFila replaces this in aplicarDiseno.
    vista_->verticalHeader()->setDefaultSectionSize(vista_->fontMetrics().height() + 6);
    // Both the cells and the header raise customContextMenuRequested, handled by the two lambdas
    // below.
    vista_->setContextMenuPolicy(Qt::CustomContextMenu);
    cabecera_->setContextMenuPolicy(Qt::CustomContextMenu);

    // The group panel and footer start hidden. mostrarPanelGrupos, mostrarSumario, aplicarDiseno
    // and agruparPor show them.
    panelGrupos_ = new PanelGruposRejilla(this);
    panelGrupos_->hide();
    pie_ = new PieRejilla(this);
    pie_->hide();

    // The filter bar is shown by actualizarBarraFiltro only while some column has a filter. Its
    // button clears every filter in the model.
    barraFiltro_ = new QWidget(this);
    auto *capaFiltro = new QHBoxLayout(barraFiltro_);
    capaFiltro->setContentsMargins(6, 2, 6, 2);
    textoFiltro_ = new QLabel(barraFiltro_);
    auto *quitar = new QPushButton(u"Quitar filtros"_s, barraFiltro_);
    quitar->setObjectName(u"bQuitarFiltros"_s);
    // Clicking the button leaves keyboard focus where it was.
    quitar->setFocusPolicy(Qt::NoFocus);
    capaFiltro->addWidget(textoFiltro_, 1);
    capaFiltro->addWidget(quitar);
    barraFiltro_->hide();
    connect(quitar, &QPushButton::clicked, this, [this] { modelo_.quitarFiltros(); });

    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    capa->addWidget(panelGrupos_);
    capa->addWidget(vista_, 1);
    capa->addWidget(pie_);
    capa->addWidget(barraFiltro_);

    // A plain header click sorts by that column alone. With Shift held, the column is added to the
    // existing sort keys or has its direction flipped there.
    connect(cabecera_, &QHeaderView::sectionClicked, this, [this](int logico) {
        const bool anadir = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
        ordenarPorColumna(logico, anadir);
    });
    // The footer is repainted whenever a section is resized or moved, so it is drawn again against
    // the new section geometry.
    connect(cabecera_, &QHeaderView::sectionResized, pie_, qOverload<>(&QWidget::update));
    connect(cabecera_, &QHeaderView::sectionMoved, pie_, qOverload<>(&QWidget::update));
    // The context menu opens only with no modifier key held.
    connect(vista_, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (QGuiApplication::keyboardModifiers() == Qt::NoModifier)
            mostrarMenuContextual(vista_->viewport()->mapToGlobal(p), vista_->columnAt(p.x()));
    });
    connect(cabecera_, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (QGuiApplication::keyboardModifiers() == Qt::NoModifier)
            mostrarMenuContextual(cabecera_->mapToGlobal(p), cabecera_->logicalIndexAt(p));
    });
    // Every state change of the model refreshes the group panel, footer, header and filter bar
    // together.
    connect(&modelo_, &ModeloLista::estadoCambiado, this, [this] {
        panelGrupos_->actualizar();
        pie_->update();
        cabecera_->viewport()->update();
        actualizarBarraFiltro();
    });
    // State is saved only while there are columns, so resetting an empty model does not overwrite
    // the last stored header arrangement.
    connect(&modelo_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (modelo_.columnCount() > 0)
            estadoCabecera_ = cabecera_->saveState();
    });
    // The saved order, widths and hidden flags are restored only when the header has as many
    // sections as the model has columns. A statement with a different column count keeps its fresh
    // header.
    connect(&modelo_, &QAbstractItemModel::modelReset, this, [this] {
        if (modelo_.columnCount() > 0 && !estadoCabecera_.isEmpty()
            && cabecera_->count() == modelo_.columnCount())
            cabecera_->restoreState(estadoCabecera_);
    });
    // Focus given to the grid passes to the table view.
    setFocusProxy(vista_);
}

RejillaDatos::~RejillaDatos()
{
    // The view goes before the model it shows.
    delete vista_;
    vista_ = nullptr;
}

QTableView *RejillaDatos::vista() const
{
    return vista_;
}

QHeaderView *RejillaDatos::cabecera() const
{
    return cabecera_;
}

// Field names are collected before the model switches data. When they equal the previous names,
// the user's column arrangement stays. The first load, or a different set of fields, applies the
// base layout. A null datos never changes camposAntes_ or columnasPreparadas_.
void RejillaDatos::establecerDatos(const TablaResultado *datos,
                                   std::vector<ModeloLista::Columna> columnas)
{
    QStringList campos;
    if (datos) {
        for (int i = 0; i < datos->columnas(); ++i)
            campos.push_back(datos->columna(i).nombre());
    }
    const bool mismasColumnas = columnasPreparadas_ && campos == camposAntes_;
    modelo_.establecerDatos(datos, std::move(columnas));
    if (!mismasColumnas && datos) {
        camposAntes_ = campos;
        columnasPreparadas_ = true;
        aplicarDisenoBase();
    }
    // The panels are refreshed whether or not the layout was reapplied.
    actualizarPaneles();
}

// The header state is kept before the data is released so the model-reset handler can restore it
// if the same column count comes back.
void RejillaDatos::soltarDatos()
{
    if (modelo_.columnCount() > 0)
        estadoCabecera_ = cabecera_->saveState();
    modelo_.soltarDatos();
}

void RejillaDatos::establecerDisenoBase(std::vector<ColumnaLista> columnas)
{
    disenoBase_ = std::move(columnas);
}

// The width comes from the column's data type, but is never narrower than the header's size hint.
// For example, a Fecha column whose title needs 60 gets 85, and one whose title needs 110 gets
// 110. Without data, every column gets max(hint, 120).
int RejillaDatos::anchoPorDefecto(int columna) const
{
    const int cabecera = cabecera_->sectionSizeHint(columna);
    int tipo = 120;
    if (const TablaResultado *d = modelo_.datos()) {
        switch (d->columna(columna).tipo()) {
        case TipoDato::Entero:
            tipo = 70;
            break;
        case TipoDato::Real:
            tipo = 100;
            break;
        case TipoDato::Fecha:
            tipo = 85;
            break;
        case TipoDato::Hora:
            tipo = 70;
            break;
        case TipoDato::FechaHora:
            tipo = 135;
            break;
        // Only the first 200 rows are measured, plus 14 pixels of padding. For example, a longest
        // sample of 250 gives 264, one of 400 is capped at 320, and an empty column gets 60.
        case TipoDato::Texto: {
            // As wide as the longest of the first rows, within reason.
            const QFontMetrics medidas = vista_->fontMetrics();
            int ancho = 60;
            const qsizetype muestra = std::min<qsizetype>(d->filas(), 200);
            for (qsizetype f = 0; f < muestra; ++f)
                ancho = std::max(ancho,
                                 medidas.horizontalAdvance(modelo_.textoCelda(f, columna)) + 14);
            tipo = std::min(ancho, 320);
            break;
        }
        case TipoDato::Binario:
            tipo = 70;
            break;
        }
    }
    return std::max(cabecera, tipo);
}

// Lays columns out in disenoBase_ order. Each named field found in the data takes the next visual
// slot, is shown, and gets its stored width or, when that is not positive, the default width.
// Fields the data lacks are skipped. Every column left unnamed follows in logical order, hidden.
// An empty base gives the default layout instead.
void RejillaDatos::aplicarDisenoBase()
{
    const int n = modelo_.columnCount();
    if (n == 0)
        return;
    if (disenoBase_.empty()) {
        aplicarDisenoPorDefecto();
        return;
    }
    // usada marks logical columns already placed, so a field listed twice is placed once and the
    // second loop handles only the columns the base left out.
    std::vector<bool> usada(static_cast<size_t>(n), false);
    int visual = 0;
    for (const ColumnaLista &c : disenoBase_) {
        const int logico = modelo_.indiceColumna(c.campo);
        if (logico < 0 || usada[static_cast<size_t>(logico)])
            continue;
        usada[static_cast<size_t>(logico)] = true;
        // Slots before `visual` already hold placed columns, so moving the section from wherever
        // it now is to `visual` fills the next free slot without disturbing them.
        cabecera_->moveSection(cabecera_->visualIndex(logico), visual++);
        cabecera_->showSection(logico);
        cabecera_->resizeSection(logico, c.ancho > 0 ? c.ancho : anchoPorDefecto(logico));
    }
    for (int logico = 0; logico < n; ++logico) {
        if (usada[static_cast<size_t>(logico)])
            continue;
        cabecera_->moveSection(cabecera_->visualIndex(logico), visual++);
        cabecera_->resizeSection(logico, anchoPorDefecto(logico));
        cabecera_->hideSection(logico);
    }
}

// Shows every column in logical order at its default width, and clears grouping, filters and sort.
// aplicarDisenoBase with a non-empty base leaves these three as they were.
void RejillaDatos::aplicarDisenoPorDefecto()
{
    const int n = modelo_.columnCount();
    for (int logico = 0; logico < n; ++logico) {
        cabecera_->moveSection(cabecera_->visualIndex(logico), logico);
        cabecera_->showSection(logico);
        cabecera_->resizeSection(logico, anchoPorDefecto(logico));
    }
    modelo_.agrupar({});
    modelo_.quitarFiltros();
    modelo_.ordenar({});
}

void RejillaDatos::establecerClaveDiseno(const QString &clave)
{
    claveDiseno_ = clave;
}

// When nothing is stored under claveDiseno_, returns false and leaves the current layout as it is.
bool RejillaDatos::cargarDiseno()
{
    const std::optional<DisenoRejilla> leido = DisenoRejilla::leer(claveDiseno_);
    if (!leido)
        return false;
    aplicarDiseno(*leido);
    return true;
}

void RejillaDatos::guardarDiseno() const
{
    // Nothing is stored without a key, without data or without columns, so an empty grid never
    // overwrites a saved layout.
    if (claveDiseno_.isEmpty() || !modelo_.datos() || modelo_.columnCount() == 0)
        return;
    DisenoRejilla::guardar(claveDiseno_, diseno());
}

// Columns are recorded in visual order, by field name, with width and hidden flag. Sort keys,
// groups with their direction and filters are also recorded by field name, so the layout survives
// changes in column positions. Without data, a default-constructed DisenoRejilla is returned.
DisenoRejilla RejillaDatos::diseno() const
{
    DisenoRejilla d;
    const TablaResultado *datos = modelo_.datos();
    if (!datos)
        return d;
    for (int visual = 0; visual < cabecera_->count(); ++visual) {
        const int logico = cabecera_->logicalIndex(visual);
        d.columnas.push_back({datos->columna(logico).nombre(), cabecera_->sectionSize(logico),
                              cabecera_->isSectionHidden(logico)});
    }
    for (const auto &c : modelo_.claves())
        d.orden.push_back({datos->columna(c.columna).nombre(), c.orden});
    for (int c : modelo_.columnasGrupo())
        d.grupos.push_back({datos->columna(c).nombre(), modelo_.ordenGrupo(c)});
    for (int c = 0; c < modelo_.columnCount(); ++c) {
        if (const auto &f = modelo_.filtro(c))
            d.filtros.push_back({datos->columna(c).nombre(), *f});
    }
    d.panelGrupos = panelGruposVisible();
    d.autofiltros = autofiltros_;
    d.sumario = sumarioVisible();
    d.altoFila = vista_->verticalHeader()->defaultSectionSize();
    d.lineas = vista_->showGrid();
    return d;
}

void RejillaDatos::aplicarDiseno(const DisenoRejilla &diseno)
{
    QStringList campos;
    if (const TablaResultado *datos = modelo_.datos()) {
        for (int i = 0; i < datos->columnas(); ++i)
            campos.push_back(datos->columna(i).nombre());
    }
    int visual = 0;
    // disponer maps the stored columns onto the current field names. Each position carries the
    // logical column, its width, its hidden flag and whether the field is new. Columns are moved
    // into consecutive visual slots in that order.
    for (const DisenoRejilla::Posicion &p : diseno.disponer(campos)) {
        cabecera_->moveSection(cabecera_->visualIndex(p.logico), visual++);
        // Columns the statement gained since the layout was stored stay at the end, hidden.
        if (!p.nueva)
            cabecera_->resizeSection(p.logico, p.ancho > 0 ? p.ancho : anchoPorDefecto(p.logico));
        cabecera_->setSectionHidden(p.logico, p.oculta);
    }

    // Sort keys and groups whose field no longer exists are dropped. grupos and direcciones are
    // filled together, so index i of each refers to the same group.
    std::vector<ModeloLista::ClaveOrden> orden;
    for (const DisenoRejilla::Clave &c : diseno.orden) {
        const int columna = modelo_.indiceColumna(c.campo);
        if (columna >= 0)
            orden.push_back({columna, c.orden});
    }
    std::vector<int> grupos;
    std::vector<Qt::SortOrder> direcciones;
    for (const DisenoRejilla::Clave &c : diseno.grupos) {
        const int columna = modelo_.indiceColumna(c.campo);
        if (columna >= 0) {
            grupos.push_back(columna);
            direcciones.push_back(c.orden);
        }
    }
    // Stored filters replace the current ones: all are cleared, then those whose field exists are
    // applied.
    modelo_.quitarFiltros();
    for (const DisenoRejilla::Filtro &f : diseno.filtros) {
        const int columna = modelo_.indiceColumna(f.campo);
        if (columna >= 0)
            modelo_.filtrar(columna, f.filtro);
    }
    // Group directions are set only after agrupar has made those columns the group columns.
    modelo_.ordenar(orden);
    modelo_.agrupar(grupos);
    for (size_t i = 0; i < grupos.size(); ++i)
        modelo_.establecerOrdenGrupo(grupos[i], direcciones[i]);

    panelGrupos_->setVisible(diseno.panelGrupos);
    autofiltros_ = diseno.autofiltros;
    pie_->setVisible(diseno.sumario);
    // A stored row height of zero or less keeps the current height.
    if (diseno.altoFila > 0)
        vista_->verticalHeader()->setDefaultSectionSize(diseno.altoFila);
    vista_->setShowGrid(diseno.lineas);
    cabecera_->viewport()->update();
    actualizarPaneles();
}

bool RejillaDatos::panelGruposVisible() const
{
    return !panelGrupos_->isHidden();
}

bool RejillaDatos::sumarioVisible() const
{
    return !pie_->isHidden();
}

void RejillaDatos::mostrarPanelGrupos(bool visible)
{
    panelGrupos_->setVisible(visible);
}

void RejillaDatos::mostrarAutofiltros(bool visible)
{
    autofiltros_ = visible;
    cabecera_->viewport()->update();
}

void RejillaDatos::mostrarSumario(bool visible)
{
    pie_->setVisible(visible);
}

void RejillaDatos::actualizarPie()
{
    pie_->update();
}

void RejillaDatos::actualizarPaneles()
{
    panelGrupos_->actualizar();
    pie_->update();
    actualizarBarraFiltro();
}

// For example, two filters give: Filtro: Precio es mayor que "10" y Nombre contiene "a". With no
// filter, the bar hides.
void RejillaDatos::actualizarBarraFiltro()
{
    QStringList partes;
    for (int c = 0; c < modelo_.columnCount(); ++c) {
        if (const auto &f = modelo_.filtro(c))
            partes.push_back(describirFiltro(modelo_.columnaModelo(c).titulo, *f));
    }
    textoFiltro_->setText(u"Filtro: "_s + partes.join(u" y "_s));
    barraFiltro_->setVisible(!partes.isEmpty());
}

// Gives -1 when the view has no current index.
int RejillaDatos::filaActual() const
{
    const QModelIndex i = vista_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Does nothing on an empty model. Otherwise the row is clamped: 50 in a 10-row model gives 9, and
// -1 gives 0. The current column is kept unless it is invalid or hidden; then the first visible
// column in visual order is used, or column 0 if none is visible.
void RejillaDatos::irAFila(int fila)
{
    const int filas = modelo_.rowCount();
    if (filas == 0)
        return;
    fila = std::clamp(fila, 0, filas - 1);
    int columna = vista_->currentIndex().isValid() ? vista_->currentIndex().column() : -1;
    if (columna < 0 || cabecera_->isSectionHidden(columna)) {
        const std::vector<int> visibles = columnasVisibles();
        columna = visibles.empty() ? 0 : visibles.front();
    }
    const QModelIndex i = modelo_.index(fila, columna);
    vista_->selectionModel()->setCurrentIndex(
            i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    vista_->scrollTo(i);
}

qsizetype RejillaDatos::filaDatosActual() const
{
    // Maps the current view row through the model to a row of the underlying data. This survives
    // sorting, filtering and grouping, unlike the view row.
    return modelo_.filaDatos(filaActual());
}

// Gives logical indices in visual order, skipping hidden sections.
std::vector<int> RejillaDatos::columnasVisibles() const
{
    std::vector<int> visibles;
    for (int visual = 0; visual < cabecera_->count(); ++visual) {
        const int logico = cabecera_->logicalIndex(visual);
        if (!cabecera_->isSectionHidden(logico))
            visibles.push_back(logico);
    }
    return visibles;
}

// Export takes the visible columns in their on-screen order.
void RejillaDatos::prepararExportacion()
{
    modelo_.establecerColumnasExportacion(columnasVisibles());
}

// Puts the column among the group columns at `posicion`. If it is already grouped, it is removed
// first, so grouping again moves it. An out-of-range position appends. For example, groups [2,5]
// with agruparPor(5,0) give [5,2], and agruparPor(7,9) gives [2,5,7].
void RejillaDatos::agruparPor(int columna, int posicion)
{
    if (columna < 0 || columna >= modelo_.columnCount())
        return;
    std::vector<int> grupos = modelo_.columnasGrupo();
    const auto existente = std::find(grupos.begin(), grupos.end(), columna);
    if (existente != grupos.end())
        grupos.erase(existente);
    if (posicion < 0 || posicion > static_cast<int>(grupos.size()))
        posicion = static_cast<int>(grupos.size());
    grupos.insert(grupos.begin() + posicion, columna);
    modelo_.agrupar(grupos);
    // A grouped column leaves the visible columns, as it is shown in the group rows; the
    // panel shows so that the grouping can be undone.
    cabecera_->hideSection(columna);
    if (!panelGruposVisible()) {
        mostrarPanelGrupos(true);
        Q_EMIT panelesCambiados();
    }
    // Grouping reshapes the rows, so the cursor goes back to the first row.
    irAFila(0);
}

// Does nothing for a column that is not grouped. Otherwise the column leaves the grouping and its
// section is shown again.
void RejillaDatos::quitarAgrupacion(int columna)
{
    std::vector<int> grupos = modelo_.columnasGrupo();
    const auto existente = std::find(grupos.begin(), grupos.end(), columna);
    if (existente == grupos.end())
        return;
    grupos.erase(existente);
    modelo_.agrupar(grupos);
    cabecera_->showSection(columna);
    irAFila(0);
}

// A grouped column flips its group direction instead of gaining a sort key. With `anadir`, an
// existing key flips direction or a new key is appended ascending. Otherwise the column becomes
// the only key, ascending. The exception is when it already is the only key and ascending: then it
// turns descending. For example, keys [(3,asc)] and a click on 3 give [(3,desc)], and a second
// click gives [(3,asc)].
void RejillaDatos::ordenarPorColumna(int columna, bool anadir)
{
    if (columna < 0)
        return;
    conservarRegistroActual([&] {
        std::vector<ModeloLista::ClaveOrden> claves = modelo_.claves();
        const auto existente = std::find_if(claves.begin(), claves.end(), [columna](const auto &c) {
            return c.columna == columna;
        });
        const auto &grupos = modelo_.columnasGrupo();
        if (std::find(grupos.begin(), grupos.end(), columna) != grupos.end()) {
            modelo_.establecerOrdenGrupo(columna,
                                         modelo_.ordenGrupo(columna) == Qt::AscendingOrder
                                                 ? Qt::DescendingOrder
                                                 : Qt::AscendingOrder);
        } else if (anadir) {
            if (existente != claves.end())
                existente->orden = existente->orden == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                          : Qt::AscendingOrder;
            else
                claves.push_back({columna, Qt::AscendingOrder});
            modelo_.ordenar(claves);
        } else {
            Qt::SortOrder orden = Qt::AscendingOrder;
            if (existente != claves.end() && claves.size() == 1
                && existente->orden == Qt::AscendingOrder)
                orden = Qt::DescendingOrder;
            modelo_.ordenar({{columna, orden}});
        }
    });
}

void RejillaDatos::conservarRegistroActual(const std::function<void()> &cambio)
{
    // The data row is read before the change, because afterwards the same view row may hold
    // another record.
    const qsizetype antes = filaDatosActual();
    cambio();
    // The record that was current stays current and in view; else the first row.
    const int fila = antes >= 0 ? modelo_.filaDe(antes) : -1;
    irAFila(fila >= 0 ? fila : 0);
}

// Fits the column to its cell contents, but never narrower than the header text needs.
void RejillaDatos::ajustarAncho(int columna)
{
    if (columna < 0)
        return;
    vista_->resizeColumnToContents(columna);
    cabecera_->resizeSection(
            columna,
            std::max(cabecera_->sectionSize(columna), cabecera_->sectionSizeHint(columna)));
}

// The list shows columns in visual order, each item holding its logical index in UserRole. Each
// checkbox change applies at once, so there is nothing to cancel. Re-showing a column narrower
// than 20 pixels gives it the default width, so it does not come back as a sliver.
void RejillaDatos::abrirSelectorColumnas()
{
    const VentanaOcupada ocupada(this);
    QDialog dialogo(this);
    dialogo.setWindowTitle(u"Selector de columnas"_s);
    auto *capa = new QVBoxLayout(&dialogo);
    capa->addWidget(new QLabel(u"Marque las columnas que desea ver:"_s, &dialogo));
    auto *lista = new QListWidget(&dialogo);
    capa->addWidget(lista);
    for (int visual = 0; visual < cabecera_->count(); ++visual) {
        const int logico = cabecera_->logicalIndex(visual);
        auto *elemento = new QListWidgetItem(modelo_.columnaModelo(logico).titulo, lista);
        elemento->setData(Qt::UserRole, logico);
        elemento->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        elemento->setCheckState(cabecera_->isSectionHidden(logico) ? Qt::Unchecked : Qt::Checked);
    }
    connect(lista, &QListWidget::itemChanged, this, [this](QListWidgetItem *e) {
        const int logico = e->data(Qt::UserRole).toInt();
        cabecera_->setSectionHidden(logico, e->checkState() != Qt::Checked);
        if (e->checkState() == Qt::Checked && cabecera_->sectionSize(logico) < 20)
            cabecera_->resizeSection(logico, anchoPorDefecto(logico));
        pie_->update();
    });
    auto *botones = new QDialogButtonBox(&dialogo);
    botones->addButton(u"Cerrar"_s, QDialogButtonBox::AcceptRole);
    connect(botones, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    capa->addWidget(botones);
    dialogo.resize(300, 420);
    dialogo.exec();
}

// Offers All, Custom, Empty, Not empty and up to 500 distinct values of the column. cortado
// reports that more values exist. The chosen entry replaces this column's filter only, and the
// current record is kept current afterwards where it still passes.
void RejillaDatos::abrirMenuFiltro(int columna, const QPoint &posicionGlobal)
{
    if (columna < 0 || columna >= modelo_.columnCount())
        return;
    const VentanaOcupada ocupada(this);
    const auto &actual = modelo_.filtro(columna);
    QMenu menu(this);
    QAction *todos = menu.addAction(u"(Todos)"_s);
    todos->setCheckable(true);
    todos->setChecked(!actual);
    QAction *personalizado = menu.addAction(u"(Personalizado...)"_s);
    QAction *vacios = menu.addAction(u"(Vacíos)"_s);
    QAction *noVacios = menu.addAction(u"(No vacíos)"_s);
    menu.addSeparator();
    bool cortado = false;
    const QStringList valores = modelo_.valoresDistintos(columna, 500, &cortado);
    for (const QString &v : valores) {
        QAction *a = menu.addAction(v.isEmpty() ? u"(en blanco)"_s : v);
        a->setData(v);
        a->setCheckable(true);
        // A value entry shows as checked only when the current filter is Igual with exactly that
        // value.
        a->setChecked(actual && actual->operador == Op::Igual && actual->valor == v);
    }
    if (cortado)
        menu.addAction(u"(hay más valores: use Personalizado...)"_s)->setEnabled(false);
    QAction *elegida = menu.exec(posicionGlobal);
    if (!elegida)
        return;
    // The data row is taken before filtering so the same record can be found again afterwards.
    const qsizetype antes = filaDatosActual();
    if (elegida == todos) {
        modelo_.filtrar(columna, std::nullopt);
    } else if (elegida == vacios) {
        modelo_.filtrar(columna, ModeloLista::Filtro {Op::Vacio, {}});
    } else if (elegida == noVacios) {
        modelo_.filtrar(columna, ModeloLista::Filtro {Op::NoVacio, {}});
    } else if (elegida == personalizado) {
        QDialog dialogo(this);
        dialogo.setWindowTitle(u"Filtro personalizado"_s);
        auto *capa = new QFormLayout(&dialogo);
        auto *operador = new QComboBox(&dialogo);
        for (const NombreOperador &n : operadores)
            operador->addItem(QString::fromUtf16(n.texto), static_cast<int>(n.operador));
        auto *valor = new QLineEdit(&dialogo);
        if (actual) {
            operador->setCurrentIndex(operador->findData(static_cast<int>(actual->operador)));
            valor->setText(actual->valor);
        }
        capa->addRow(new QLabel(u"Mostrar las filas en las que "_s
                                        + modelo_.columnaModelo(columna).titulo,
                                &dialogo));
        capa->addRow(operador, valor);
        auto *botones = new QDialogButtonBox(&dialogo);
        botones->addButton(u"Aceptar"_s, QDialogButtonBox::AcceptRole);
        botones->addButton(u"Cancelar"_s, QDialogButtonBox::RejectRole);
        connect(botones, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
        connect(botones, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
        capa->addRow(botones);
        // A cancelled custom dialog leaves the filter and the current row unchanged.
        if (dialogo.exec() != QDialog::Accepted)
            return;
        modelo_.filtrar(columna,
                        ModeloLista::Filtro {static_cast<Op>(operador->currentData().toInt()),
                                             valor->text()});
    } else if (elegida->isCheckable()) {
        modelo_.filtrar(columna, ModeloLista::Filtro {Op::Igual, elegida->data().toString()});
    }
    const int fila = antes >= 0 ? modelo_.filaDe(antes) : -1;
    irAFila(fila >= 0 ? fila : 0);
}

// Column-specific entries appear only when `columna` is a valid column. A click over empty space
// or past the last section gives -1, leaving only the grid-wide entries.
void RejillaDatos::mostrarMenuContextual(const QPoint &posicionGlobal, int columna)
{
    const VentanaOcupada ocupada(this);
    QMenu menu(this);
    const bool hayColumna = columna >= 0 && columna < modelo_.columnCount();
    const QString titulo = hayColumna ? modelo_.columnaModelo(columna).titulo : QString();
    if (hayColumna) {
        menu.addAction(u"Orden ascendente"_s, this, [this, columna] {
            // Each sort entry sets a single key and keeps the current record selected.
            conservarRegistroActual([&] { modelo_.ordenar({{columna, Qt::AscendingOrder}}); });
        });
        menu.addAction(u"Orden descendente"_s, this, [this, columna] {
            conservarRegistroActual([&] { modelo_.ordenar({{columna, Qt::DescendingOrder}}); });
        });
        menu.addAction(u"Añadir al orden (Mayús+clic)"_s, this,
                       [this, columna] { ordenarPorColumna(columna, true); });
    }
    menu.addAction(u"Quitar orden"_s, this, [this] {
            conservarRegistroActual([&] { modelo_.ordenar({}); });
        })->setEnabled(!modelo_.claves().empty());
    menu.addSeparator();
    if (hayColumna)
        menu.addAction(u"Agrupar por \""_s + titulo + u'"', this,
                       [this, columna] { agruparPor(columna); });
    if (!modelo_.columnasGrupo().empty()) {
        // Every formerly grouped column is shown again, since agruparPor hid it.
        menu.addAction(u"Quitar todas las agrupaciones"_s, this, [this] {
            const std::vector<int> grupos = modelo_.columnasGrupo();
            modelo_.agrupar({});
            for (int c : grupos)
                cabecera_->showSection(c);
            irAFila(0);
        });
        menu.addAction(u"Expandir todo"_s, this, [this] { modelo_.expandirTodo(true); });
        menu.addAction(u"Contraer todo"_s, this, [this] { modelo_.expandirTodo(false); });
    }
    QAction *panel = menu.addAction(u"Panel de agrupación"_s, this, [this](bool marcado) {
        mostrarPanelGrupos(marcado);
        Q_EMIT panelesCambiados();
    });
    panel->setCheckable(true);
    panel->setChecked(panelGruposVisible());
    menu.addSeparator();
    if (hayColumna) {
        menu.addAction(u"Ocultar esta columna"_s, this, [this, columna] {
            // The last visible column cannot be hidden.
            if (columnasVisibles().size() > 1)
                cabecera_->hideSection(columna);
        });
        menu.addAction(u"Mejor ajuste"_s, this, [this, columna] { ajustarAncho(columna); });
    }
    menu.addAction(u"Mejor ajuste (todas las columnas)"_s, this, [this] {
        for (int c : columnasVisibles())
            ajustarAncho(c);
    });
    menu.addAction(u"Selector de columnas..."_s, this, [this] { abrirSelectorColumnas(); });
    menu.addSeparator();
    QAction *filtros = menu.addAction(u"Autofiltros"_s, this, [this](bool marcado) {
        mostrarAutofiltros(marcado);
        Q_EMIT panelesCambiados();
    });
    filtros->setCheckable(true);
    filtros->setChecked(autofiltros_);
    // The per-column filter menu is offered only while autofiltros are on, at the same screen
    // point as this menu.
    if (hayColumna && autofiltros_)
        menu.addAction(
                u"Filtrar \""_s + titulo + u"\"..."_s, this,
                [this, columna, posicionGlobal] { abrirMenuFiltro(columna, posicionGlobal); });
    menu.addAction(u"Quitar filtros"_s, this, [this] {
            modelo_.quitarFiltros();
        })->setEnabled(modelo_.hayFiltros());
    QAction *sumario = menu.addAction(u"Sumario"_s, this, [this](bool marcado) {
        mostrarSumario(marcado);
        Q_EMIT panelesCambiados();
    });
    sumario->setCheckable(true);
    sumario->setChecked(sumarioVisible());
    menu.addSeparator();
    QAction *lineas = menu.addAction(u"Líneas de la rejilla"_s, this,
                                     [this](bool marcado) { vista_->setShowGrid(marcado); });
    lineas->setCheckable(true);
    lineas->setChecked(vista_->showGrid());
    menu.exec(posicionGlobal);
}

// Rows that are not group rows are ignored. A group row toggles between expanded and collapsed,
// and stays current.
void RejillaDatos::alternarGrupo(int fila)
{
    if (!modelo_.esGrupo(fila))
        return;
    modelo_.expandirGrupo(fila, !modelo_.grupoExpandido(fila));
    irAFila(fila);
    vista_->viewport()->update();
}

// Type-to-find over the current column. busqueda_ accumulates the typed prefix. inicioBusqueda_ is
// the row where the current search began. An empty `texto` searches the whole prefix again from
// that start row. For example, on row 4, typing "a" finds row 6; then "b" searches "ab" from row
// 6, wrapping once to row 0. A failed search beeps and keeps the previous prefix.
void RejillaDatos::buscarTecla(const QString &texto)
{
    const QModelIndex actual = vista_->currentIndex();
    int columna = actual.isValid() ? actual.column() : -1;
    if (columna < 0 || modelo_.rowCount() == 0)
        return;
    if (busqueda_.isEmpty() && !texto.isEmpty())
        inicioBusqueda_ = std::max(0, actual.row());
    const QString buscado = busqueda_ + texto;
    if (buscado.isEmpty()) {
        busqueda_.clear();
        return;
    }
    // Rows that match a longer prefix also match the shorter one, so the search goes on from
    // the current match; it wraps to the top once.
    const int desde = texto.isEmpty() ? inicioBusqueda_ : std::max(inicioBusqueda_, actual.row());
    int fila = modelo_.buscarPrefijo(columna, buscado, desde);
    if (fila < 0 && desde > 0)
        fila = modelo_.buscarPrefijo(columna, buscado, 0);
    if (fila < 0) {
        QApplication::beep();
        return;
    }
    busqueda_ = buscado;
    // The flag is true only while the current index is moved here.
    moviendoPorBusqueda_ = true;
    const QModelIndex i = modelo_.index(fila, columna);
    vista_->selectionModel()->setCurrentIndex(
            i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    vista_->scrollTo(i);
    moviendoPorBusqueda_ = false;
}

// The next key typed starts a new search from the current row.
void RejillaDatos::reiniciarBusqueda()
{
    busqueda_.clear();
}

// Builds one model column per result column, in result order. Title and format come from the
// schema column with the same name. A list column matched case-insensitively overrides them with
// its non-empty values and supplies casilla. A column still without a title shows its field name.
std::vector<ModeloLista::Columna> columnasRejilla(const TablaResultado &filas,
                                                  const esquema::Tabla &tabla,
                                                  const std::vector<ColumnaLista> &columnas)
{
    std::vector<ModeloLista::Columna> resultado;
    for (int i = 0; i < filas.columnas(); ++i) {
        const QString &campo = filas.columna(i).nombre();
        ModeloLista::Columna c;
        const auto propia
                = std::find_if(columnas.begin(), columnas.end(), [&](const ColumnaLista &l) {
                      return l.campo.compare(campo, Qt::CaseInsensitive) == 0;
                  });
        if (const esquema::Columna *d = esquema::buscarColumna(tabla, campo.toStdString())) {
            c.titulo = QString::fromUtf8(d->etiqueta);
            c.formato = QString::fromUtf8(d->formato);
        }
        if (propia != columnas.end()) {
            if (!propia->titulo.isEmpty())
                c.titulo = propia->titulo;
            if (!propia->formato.isEmpty())
                c.formato = propia->formato;
            c.casilla = propia->casilla;
        }
        if (c.titulo.isEmpty())
            c.titulo = campo;
        resultado.push_back(std::move(c));
    }
    return resultado;
}

#include "RejillaDatos.h"

#include "UnidadProcedimientos.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString mimeColumna = u"application/x-quenvalia-columna"_s;
constexpr int anchoBotonFiltro = 14;

QSettings ajustesUsuario()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Trevanox"_s, u"Quenvalia"_s);
}

struct NombreOperador
{
    ModeloLista::Filtro::Operador operador;
    const char16_t *texto;
};

using Op = ModeloLista::Filtro::Operador;
constexpr NombreOperador operadores[] = {
        {Op::Igual, u"es igual a"},       {Op::Distinto, u"no es igual a"},
        {Op::Menor, u"es menor que"},     {Op::MenorIgual, u"es menor o igual que"},
        {Op::Mayor, u"es mayor que"},     {Op::MayorIgual, u"es mayor o igual que"},
        {Op::EmpiezaPor, u"empieza por"}, {Op::Contiene, u"contiene"},
        {Op::NoContiene, u"no contiene"}, {Op::TerminaEn, u"termina en"},
        {Op::Vacio, u"está vacío"},       {Op::NoVacio, u"no está vacío"},
};

QString textoOperador(Op operador)
{
    for (const NombreOperador &n : operadores) {
        if (n.operador == operador)
            return QString::fromUtf16(n.texto);
    }
    return {};
}

QString describirFiltro(const QString &titulo, const ModeloLista::Filtro &f)
{
    QString texto = titulo + u' ' + textoOperador(f.operador);
    if (f.operador != Op::Vacio && f.operador != Op::NoVacio)
        texto += u" \""_s + f.valor + u'"';
    return texto;
}

} // namespace

// The table part: group rows painted across the whole width, hot-tracking, the keys of the
// incremental search and of groups.
class RejillaDatos::Vista : public QTableView
{
public:
    explicit Vista(RejillaDatos *rejilla)
        : QTableView(rejilla)
        , rejilla_(rejilla)
    {
        setMouseTracking(true);
    }

    int filaBajoRaton() const { return filaRaton_; }

protected:
    void paintEvent(QPaintEvent *evento) override
    {
        QTableView::paintEvent(evento);
        const ModeloLista &m = rejilla_->modelo_;
        if (m.columnasGrupo().empty() || m.rowCount() == 0)
            return;
        QPainter p(viewport());
        const int primera = std::max(0, rowAt(0));
        int ultima = rowAt(viewport()->height() - 1);
        if (ultima < 0)
            ultima = m.rowCount() - 1;
        const int actual = currentIndex().isValid() ? currentIndex().row() : -1;
        QFont negrita = font();
        negrita.setBold(true);
        for (int fila = primera; fila <= ultima; ++fila) {
            if (!m.esGrupo(fila))
                continue;
            const QRect r(0, rowViewportPosition(fila), viewport()->width(), rowHeight(fila));
            const bool esActual = fila == actual;
            p.fillRect(r, esActual ? palette().highlight() : palette().button());
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(r.bottomLeft(), r.bottomRight());
            const int sangria = 4 + m.nivelGrupo(fila) * 16;
            QStyleOption marca;
            marca.rect = QRect(r.left() + sangria, r.top(), 12, r.height());
            marca.palette = palette();
            marca.state = QStyle::State_Children | QStyle::State_Enabled;
            if (m.grupoExpandido(fila))
                marca.state |= QStyle::State_Open;
            style()->drawPrimitive(QStyle::PE_IndicatorBranch, &marca, &p, this);
            p.setFont(negrita);
            p.setPen(esActual ? palette().color(QPalette::HighlightedText)
                              : palette().color(QPalette::ButtonText));
            p.drawText(r.adjusted(sangria + 16, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       m.textoGrupo(fila));
        }
    }

    void mouseMoveEvent(QMouseEvent *evento) override
    {
        const int fila = rowAt(evento->position().toPoint().y());
        if (fila != filaRaton_) {
            const int anterior = filaRaton_;
            filaRaton_ = fila;
            actualizarFila(anterior);
            actualizarFila(fila);
        }
        QTableView::mouseMoveEvent(evento);
    }

    void leaveEvent(QEvent *evento) override
    {
        const int anterior = filaRaton_;
        filaRaton_ = -1;
        actualizarFila(anterior);
        QTableView::leaveEvent(evento);
    }

    void mousePressEvent(QMouseEvent *evento) override
    {
        QTableView::mousePressEvent(evento);
        const int fila = rowAt(evento->position().toPoint().y());
        const ModeloLista &m = rejilla_->modelo_;
        // A click on a group's expand mark opens or closes it.
        if (evento->button() == Qt::LeftButton && m.esGrupo(fila)) {
            const int sangria = 4 + m.nivelGrupo(fila) * 16;
            const int x = evento->position().toPoint().x();
            if (x >= sangria && x < sangria + 14)
                rejilla_->alternarGrupo(fila);
        }
    }

    void mouseDoubleClickEvent(QMouseEvent *evento) override
    {
        const int fila = rowAt(evento->position().toPoint().y());
        if (evento->button() != Qt::LeftButton || fila < 0) {
            QTableView::mouseDoubleClickEvent(evento);
            return;
        }
        if (rejilla_->modelo_.esGrupo(fila))
            rejilla_->alternarGrupo(fila);
        else
            Q_EMIT rejilla_->filaActivada();
    }

    void keyPressEvent(QKeyEvent *evento) override
    {
        const int fila = currentIndex().isValid() ? currentIndex().row() : -1;
        const ModeloLista &m = rejilla_->modelo_;
        const Qt::KeyboardModifiers mods = evento->modifiers() & ~Qt::KeypadModifier;
        switch (evento->key()) {
        case Qt::Key_Escape:
            // The window closes on Escape, even from the grid.
            rejilla_->reiniciarBusqueda();
            evento->ignore();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            rejilla_->reiniciarBusqueda();
            if (m.esGrupo(fila))
                rejilla_->alternarGrupo(fila);
            else if (fila >= 0)
                Q_EMIT rejilla_->filaActivada();
            return;
        case Qt::Key_Backspace:
            if (!rejilla_->busqueda_.isEmpty()) {
                rejilla_->busqueda_.chop(1);
                rejilla_->buscarTecla(QString());
                return;
            }
            break;
        case Qt::Key_Right:
        case Qt::Key_Plus:
            if (m.esGrupo(fila) && !m.grupoExpandido(fila) && mods == Qt::NoModifier) {
                rejilla_->alternarGrupo(fila);
                return;
            }
            break;
        case Qt::Key_Left:
        case Qt::Key_Minus:
            if (m.esGrupo(fila) && m.grupoExpandido(fila) && mods == Qt::NoModifier) {
                rejilla_->alternarGrupo(fila);
                return;
            }
            break;
        default:
            break;
        }
        const QString texto = evento->text();
        if (!texto.isEmpty() && texto.at(0).isPrint()
            && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            rejilla_->buscarTecla(texto);
            return;
        }
        rejilla_->reiniciarBusqueda();
        QTableView::keyPressEvent(evento);
    }

    void currentChanged(const QModelIndex &actual, const QModelIndex &anterior) override
    {
        QTableView::currentChanged(actual, anterior);
        if (!rejilla_->moviendoPorBusqueda_)
            rejilla_->reiniciarBusqueda();
        if (anterior.row() != actual.row()) {
            verticalHeader()->viewport()->update();
            if (rejilla_->modelo_.esGrupo(anterior.row())
                || rejilla_->modelo_.esGrupo(actual.row()))
                viewport()->update();
        }
    }

    void focusOutEvent(QFocusEvent *evento) override
    {
        rejilla_->reiniciarBusqueda();
        QTableView::focusOutEvent(evento);
    }

    void scrollContentsBy(int dx, int dy) override
    {
        QTableView::scrollContentsBy(dx, dy);
        if (dx != 0)
            rejilla_->actualizarPie();
    }

private:
    void actualizarFila(int fila)
    {
        if (fila < 0)
            return;
        viewport()->update(
                QRect(0, rowViewportPosition(fila), viewport()->width(), rowHeight(fila)));
    }

    RejillaDatos *rejilla_;
    int filaRaton_ = -1;
};

namespace {

// Paints the row under the mouse lightly highlighted.
class DelegadoRejilla : public QStyledItemDelegate
{
public:
    using FilaRaton = std::function<int()>;
    DelegadoRejilla(FilaRaton filaRaton, QObject *parent)
        : QStyledItemDelegate(parent)
        , filaRaton_(std::move(filaRaton))
    { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (index.row() == filaRaton_() && !(option.state & QStyle::State_Selected)) {
            QColor claro = option.palette.color(QPalette::Highlight);
            claro.setAlpha(40);
            painter->fillRect(option.rect, claro);
        }
        const QVariant marca = index.data(Qt::CheckStateRole);
        if (!marca.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // A yes/no column: the tick box alone, in the middle of the cell.
        QStyleOptionViewItem opcion = option;
        initStyleOption(&opcion, index);
        const QWidget *vista = option.widget;
        QStyle *estilo = vista ? vista->style() : QApplication::style();
        estilo->drawPrimitive(QStyle::PE_PanelItemViewItem, &opcion, painter, vista);
        QRect caja = estilo->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opcion, vista);
        caja.moveCenter(option.rect.center());
        opcion.rect = caja;
        opcion.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        opcion.state |= marca.value<Qt::CheckState>() == Qt::Checked ? QStyle::State_On
                                                                     : QStyle::State_Off;
        estilo->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &opcion, painter, vista);
    }

private:
    FilaRaton filaRaton_;
};

// The row indicator: a triangle beside the current row.
class IndicadorFilas : public QHeaderView
{
public:
    explicit IndicadorFilas(QTableView *vista)
        : QHeaderView(Qt::Vertical, vista)
        , vista_(vista)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
        setFixedWidth(18);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        QStyleOptionHeader opcion;
        initStyleOption(&opcion);
        opcion.rect = rect;
        opcion.section = logicalIndex;
        style()->drawControl(QStyle::CE_HeaderSection, &opcion, painter, this);
        if (vista_->currentIndex().isValid() && vista_->currentIndex().row() == logicalIndex) {
            QStyleOption flecha;
            flecha.rect = rect.adjusted(3, 2, -3, -2);
            flecha.palette = palette();
            flecha.state = QStyle::State_Enabled;
            style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &flecha, painter, this);
        }
    }

private:
    QTableView *vista_;
};

} // namespace

// The column header: several-column sort marks, filter buttons, drag into the group panel.
class RejillaDatos::Cabecera : public QHeaderView
{
public:
    explicit Cabecera(RejillaDatos *rejilla)
        : QHeaderView(Qt::Horizontal, rejilla)
        , rejilla_(rejilla)
    {
        setSectionsClickable(true);
        setSectionsMovable(true);
        setHighlightSections(false);
        setSortIndicatorShown(false);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setTextElideMode(Qt::ElideRight);
    }

    QRect rectBotonFiltro(int logico) const
    {
        const int x = sectionViewportPosition(logico);
        const int ancho = sectionSize(logico);
        return QRect(x + ancho - anchoBotonFiltro - 2, 2, anchoBotonFiltro, height() - 4);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // The base painting leaves the painter clipped to nothing; what follows needs its own.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        painter->save();
        painter->setClipRect(rect);
        const auto restaurar = qScopeGuard([painter] { painter->restore(); });
        const ModeloLista &m = rejilla_->modelo_;
        int derecha = rect.right() - 2;
        if (rejilla_->autofiltros_) {
            const QRect boton(rect.right() - anchoBotonFiltro - 2, rect.top() + 2, anchoBotonFiltro,
                              rect.height() - 4);
            const bool filtrado = m.filtro(logicalIndex).has_value();
            painter->save();
            painter->fillRect(boton, filtrado ? palette().highlight() : palette().base());
            painter->setPen(palette().color(QPalette::Mid));
            painter->drawRect(boton.adjusted(0, 0, -1, -1));
            painter->restore();
            QStyleOption flecha;
            flecha.rect = boton.adjusted(2, 3, -2, -3);
            flecha.palette = palette();
            if (filtrado)
                flecha.palette.setColor(QPalette::ButtonText,
                                        palette().color(QPalette::HighlightedText));
            flecha.state = QStyle::State_Enabled;
            style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &flecha, painter, this);
            derecha = boton.left() - 2;
        }
        const auto &claves = m.claves();
        int posicion = -1;
        Qt::SortOrder orden = Qt::AscendingOrder;
        for (size_t i = 0; i < claves.size(); ++i) {
            if (claves[i].columna == logicalIndex) {
                posicion = static_cast<int>(i);
                orden = claves[i].orden;
            }
        }
        const auto &grupos = m.columnasGrupo();
        if (std::find(grupos.begin(), grupos.end(), logicalIndex) != grupos.end()) {
            posicion = -1;
        }
        if (posicion < 0)
            return;
        QStyleOption flecha;
        flecha.rect = QRect(derecha - 9, rect.top() + rect.height() / 2 - 4, 8, 8);
        flecha.palette = palette();
        flecha.state = QStyle::State_Enabled;
        style()->drawPrimitive(orden == Qt::AscendingOrder ? QStyle::PE_IndicatorArrowUp
                                                           : QStyle::PE_IndicatorArrowDown,
                               &flecha, painter, this);
        if (claves.size() > 1) {
            painter->save();
            QFont f = font();
            f.setPointSizeF(f.pointSizeF() * 0.75);
            painter->setFont(f);
            painter->setPen(palette().color(QPalette::ButtonText));
            painter->drawText(QRect(derecha - 20, rect.top(), 10, rect.height()),
                              Qt::AlignRight | Qt::AlignVCenter, QString::number(posicion + 1));
            painter->restore();
        }
    }

    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        QSize s = QHeaderView::sectionSizeFromContents(logicalIndex);
        s.rwidth() += anchoBotonFiltro + 14;
        return s;
    }

    void mousePressEvent(QMouseEvent *evento) override
    {
        const QPoint p = evento->position().toPoint();
        const int logico = logicalIndexAt(p);
        if (evento->button() == Qt::LeftButton && rejilla_->autofiltros_ && logico >= 0
            && rectBotonFiltro(logico).contains(p)) {
            rejilla_->abrirMenuFiltro(
                    logico, mapToGlobal(QPoint(sectionViewportPosition(logico), height())));
            return;
        }
        pulsada_ = evento->button() == Qt::LeftButton ? logico : -1;
        posicionPulsada_ = p;
        arrastrando_ = false;
        QHeaderView::mousePressEvent(evento);
    }

    void mouseMoveEvent(QMouseEvent *evento) override
    {
        const QPoint p = evento->position().toPoint();
        if (pulsada_ >= 0 && (evento->buttons() & Qt::LeftButton) && rejilla_->panelGruposVisible()
            && (p.y() < -6 || p.y() > height() + 6) && cursor().shape() != Qt::SplitHCursor) {
            // Leaving the header upwards hands the column to the group panel.
            const int columna = pulsada_;
            pulsada_ = -1;
            QMouseEvent soltar(QEvent::MouseButtonRelease, QPointF(posicionPulsada_),
                               mapToGlobal(QPointF(posicionPulsada_)), Qt::LeftButton, Qt::NoButton,
                               Qt::NoModifier);
            QHeaderView::mouseReleaseEvent(&soltar);
            arrastrando_ = true;
            auto *datos = new QMimeData;
            datos->setData(mimeColumna, QByteArray::number(columna));
            auto *arrastre = new QDrag(this);
            arrastre->setMimeData(datos);
            QPixmap imagen(sectionSize(columna), height());
            imagen.fill(palette().color(QPalette::Button));
            {
                QPainter pintor(&imagen);
                pintor.setPen(palette().color(QPalette::ButtonText));
                pintor.drawRect(imagen.rect().adjusted(0, 0, -1, -1));
                pintor.drawText(imagen.rect().adjusted(4, 0, -4, 0), Qt::AlignVCenter,
                                model()->headerData(columna, Qt::Horizontal).toString());
            }
            arrastre->setPixmap(imagen);
            arrastre->exec(Qt::MoveAction);
            return;
        }
        QHeaderView::mouseMoveEvent(evento);
    }

    void mouseReleaseEvent(QMouseEvent *evento) override
    {
        if (arrastrando_) {
            arrastrando_ = false;
            return;
        }
        pulsada_ = -1;
        QHeaderView::mouseReleaseEvent(evento);
    }

private:
    RejillaDatos *rejilla_;
    int pulsada_ = -1;
    QPoint posicionPulsada_;
    bool arrastrando_ = false;
};

// The group panel above the header: the grouping columns as buttons, outermost first.
class RejillaDatos::PanelGrupos : public QWidget
{
public:
    explicit PanelGrupos(RejillaDatos *rejilla)
        : QWidget(rejilla)
        , rejilla_(rejilla)
    {
        setAcceptDrops(true);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Dark);
        auto *capa = new QHBoxLayout(this);
        capa->setContentsMargins(6, 4, 6, 4);
        capa->setSpacing(4);
        aviso_ = new QLabel(u"Arrastre aquí la cabecera de una columna para agrupar por ella"_s,
                            this);
        aviso_->setForegroundRole(QPalette::BrightText);
        capa->addWidget(aviso_);
        capa->addStretch(1);
        setMinimumHeight(32);
    }

    void actualizar()
    {
        for (QToolButton *b : botones_)
            delete b;
        botones_.clear();
        const ModeloLista &m = rejilla_->modelo_;
        auto *capa = static_cast<QHBoxLayout *>(layout());
        int posicion = 0;
        for (int columna : m.columnasGrupo()) {
            auto *b = new QToolButton(this);
            const bool asc = m.ordenGrupo(columna) == Qt::AscendingOrder;
            b->setText(m.columnaModelo(columna).titulo + (asc ? u" ▲"_s : u" ▼"_s));
            b->setToolTip(
                    u"Pulse para invertir el orden; menú contextual para quitar la agrupación"_s);
            b->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(b, &QToolButton::clicked, rejilla_, [this, columna] {
                ModeloLista &mo = rejilla_->modelo_;
                mo.establecerOrdenGrupo(columna,
                                        mo.ordenGrupo(columna) == Qt::AscendingOrder
                                                ? Qt::DescendingOrder
                                                : Qt::AscendingOrder);
            });
            QObject::connect(b, &QToolButton::customContextMenuRequested, rejilla_,
                             [this, b, columna](const QPoint &p) {
                                 QMenu menu(b);
                                 QAction *quitar = menu.addAction(u"Quitar agrupación"_s);
                                 if (menu.exec(b->mapToGlobal(p)) == quitar)
                                     rejilla_->quitarAgrupacion(columna);
                             });
            capa->insertWidget(posicion++, b);
            botones_.push_back(b);
        }
        aviso_->setVisible(botones_.empty());
    }

protected:
    void dragEnterEvent(QDragEnterEvent *evento) override
    {
        if (evento->mimeData()->hasFormat(mimeColumna))
            evento->acceptProposedAction();
    }

    void dragMoveEvent(QDragMoveEvent *evento) override
    {
        if (evento->mimeData()->hasFormat(mimeColumna))
            evento->acceptProposedAction();
    }

    void dropEvent(QDropEvent *evento) override
    {
        bool ok = false;
        const int columna = evento->mimeData()->data(mimeColumna).toInt(&ok);
        if (!ok)
            return;
        // The drop position decides the level: before the first button right of it.
        int posicion = 0;
        for (QToolButton *b : botones_) {
            if (evento->position().x() > b->geometry().center().x())
                ++posicion;
        }
        evento->acceptProposedAction();
        rejilla_->agruparPor(columna, posicion);
    }

private:
    RejillaDatos *rejilla_;
    QLabel *aviso_;
    std::vector<QToolButton *> botones_;
};

// The summary footer: each aggregate under its column, following widths, order and scroll.
class RejillaDatos::Pie : public QWidget
{
public:
    explicit Pie(RejillaDatos *rejilla)
        : QWidget(rejilla)
        , rejilla_(rejilla)
    {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QHeaderView *cab = rejilla_->cabecera_;
        const int desplazamiento
                = rejilla_->vista_->verticalHeader()->width() + rejilla_->vista_->frameWidth();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().color(QPalette::ButtonText));
        QFont negrita = font();
        negrita.setBold(true);
        p.setFont(negrita);
        for (int visual = 0; visual < cab->count(); ++visual) {
            const int logico = cab->logicalIndex(visual);
            if (cab->isSectionHidden(logico))
                continue;
            const QString texto = rejilla_->modelo_.textoSumario(logico);
            if (texto.isEmpty())
                continue;
            const QRect r(desplazamiento + cab->sectionViewportPosition(logico), 0,
                          cab->sectionSize(logico), height());
            p.drawText(r.adjusted(3, 1, -4, 0), Qt::AlignRight | Qt::AlignVCenter, texto);
        }
    }

private:
    RejillaDatos *rejilla_;
};

RejillaDatos::RejillaDatos(QWidget *parent)
    : QWidget(parent)
{
    vista_ = new Vista(this);
    cabecera_ = new Cabecera(this);
    vista_->setHorizontalHeader(cabecera_);
    vista_->setVerticalHeader(new IndicadorFilas(vista_));
    vista_->setModel(&modelo_);
    vista_->setItemDelegate(
            new DelegadoRejilla([this] { return vista_->filaBajoRaton(); }, vista_));
    vista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista_->setSelectionMode(QAbstractItemView::SingleSelection);
    vista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vista_->setWordWrap(false);
    vista_->setTabKeyNavigation(false);
    vista_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    vista_->verticalHeader()->setDefaultSectionSize(vista_->fontMetrics().height() + 6);
    vista_->setContextMenuPolicy(Qt::CustomContextMenu);
    cabecera_->setContextMenuPolicy(Qt::CustomContextMenu);

    panelGrupos_ = new PanelGrupos(this);
    panelGrupos_->hide();
    pie_ = new Pie(this);
    pie_->hide();

    barraFiltro_ = new QWidget(this);
    auto *capaFiltro = new QHBoxLayout(barraFiltro_);
    capaFiltro->setContentsMargins(6, 2, 6, 2);
    textoFiltro_ = new QLabel(barraFiltro_);
    auto *quitar = new QPushButton(u"Quitar filtros"_s, barraFiltro_);
    quitar->setObjectName(u"bQuitarFiltros"_s);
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

    connect(cabecera_, &QHeaderView::sectionClicked, this, [this](int logico) {
        const bool anadir = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
        ordenarPorColumna(logico, anadir);
    });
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
    connect(&modelo_, &ModeloLista::estadoCambiado, this, [this] {
        panelGrupos_->actualizar();
        pie_->update();
        cabecera_->viewport()->update();
        actualizarBarraFiltro();
    });
    connect(&modelo_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (modelo_.columnCount() > 0)
            estadoCabecera_ = cabecera_->saveState();
    });
    connect(&modelo_, &QAbstractItemModel::modelReset, this, [this] {
        if (modelo_.columnCount() > 0 && !estadoCabecera_.isEmpty()
            && cabecera_->count() == modelo_.columnCount())
            cabecera_->restoreState(estadoCabecera_);
    });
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
    actualizarPaneles();
}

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

void RejillaDatos::aplicarDisenoBase()
{
    const int n = modelo_.columnCount();
    if (n == 0)
        return;
    if (disenoBase_.empty()) {
        aplicarDisenoPorDefecto();
        return;
    }
    std::vector<bool> usada(static_cast<size_t>(n), false);
    int visual = 0;
    for (const ColumnaLista &c : disenoBase_) {
        const int logico = modelo_.indiceColumna(c.campo);
        if (logico < 0 || usada[static_cast<size_t>(logico)])
            continue;
        usada[static_cast<size_t>(logico)] = true;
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

bool RejillaDatos::cargarDiseno()
{
    const QString grupo = grupoConfiguracionGrid(claveDiseno_);
    if (grupo.isEmpty())
        return false;
    QSettings ajustes = ajustesUsuario();
    ajustes.beginGroup(grupo);
    if (ajustes.allKeys().isEmpty())
        return false;

    const QStringList campos = ajustes.value(u"Columnas"_s).toStringList();
    const QStringList anchos = ajustes.value(u"Anchos"_s).toStringList();
    const QStringList ocultas = ajustes.value(u"Ocultas"_s).toStringList();
    const int n = modelo_.columnCount();
    if (n > 0 && !campos.isEmpty()) {
        std::vector<bool> usada(static_cast<size_t>(n), false);
        int visual = 0;
        for (qsizetype i = 0; i < campos.size(); ++i) {
            const int logico = modelo_.indiceColumna(campos[i]);
            if (logico < 0 || usada[static_cast<size_t>(logico)])
                continue;
            usada[static_cast<size_t>(logico)] = true;
            cabecera_->moveSection(cabecera_->visualIndex(logico), visual++);
            const int ancho = i < anchos.size() ? anchos[i].toInt() : 0;
            cabecera_->resizeSection(logico, ancho > 0 ? ancho : anchoPorDefecto(logico));
            cabecera_->setSectionHidden(logico, ocultas.contains(campos[i], Qt::CaseInsensitive));
        }
        // Columns the statement gained since the layout was stored stay at the end, hidden.
        for (int logico = 0; logico < n; ++logico) {
            if (!usada[static_cast<size_t>(logico)]) {
                cabecera_->moveSection(cabecera_->visualIndex(logico), visual++);
                cabecera_->hideSection(logico);
            }
        }
    }

    auto leerClaves = [&](const QString &clave) {
        std::vector<std::pair<int, Qt::SortOrder>> salida;
        for (const QString &s : ajustes.value(clave).toStringList()) {
            const qsizetype barra = s.lastIndexOf(u'|');
            const int c = modelo_.indiceColumna(barra < 0 ? s : s.left(barra));
            if (c >= 0)
                salida.emplace_back(
                        c, s.mid(barra + 1) == u"D" ? Qt::DescendingOrder : Qt::AscendingOrder);
        }
        return salida;
    };
    std::vector<ModeloLista::ClaveOrden> orden;
    for (const auto &[c, o] : leerClaves(u"Orden"_s))
        orden.push_back({c, o});
    std::vector<int> grupos;
    const auto gruposLeidos = leerClaves(u"Grupos"_s);
    for (const auto &[c, o] : gruposLeidos)
        grupos.push_back(c);
    modelo_.quitarFiltros();
    for (const QString &s : ajustes.value(u"Filtros"_s).toStringList()) {
        const QStringList partes = s.split(u'|');
        if (partes.size() < 3)
            continue;
        const int c = modelo_.indiceColumna(partes[0]);
        const int op = partes[1].toInt();
        if (c < 0 || op < 0 || op > static_cast<int>(Op::NoVacio))
            continue;
        modelo_.filtrar(
                c,
                ModeloLista::Filtro {static_cast<Op>(op), QStringList(partes.mid(2)).join(u'|')});
    }
    modelo_.ordenar(orden);
    modelo_.agrupar(grupos);
    for (const auto &[c, o] : gruposLeidos)
        modelo_.establecerOrdenGrupo(c, o);

    panelGrupos_->setVisible(ajustes.value(u"PanelGrupos"_s, false).toBool());
    autofiltros_ = ajustes.value(u"Autofiltros"_s, false).toBool();
    pie_->setVisible(ajustes.value(u"Sumario"_s, false).toBool());
    const int alto = ajustes.value(u"AltoFila"_s, 0).toInt();
    if (alto > 0)
        vista_->verticalHeader()->setDefaultSectionSize(alto);
    vista_->setShowGrid(ajustes.value(u"LineasGrid"_s, true).toBool());
    cabecera_->viewport()->update();
    actualizarPaneles();
    return true;
}

void RejillaDatos::guardarDiseno() const
{
    const QString grupo = grupoConfiguracionGrid(claveDiseno_);
    const TablaResultado *datos = modelo_.datos();
    if (grupo.isEmpty() || !datos || modelo_.columnCount() == 0)
        return;
    QStringList campos, anchos, ocultas;
    for (int visual = 0; visual < cabecera_->count(); ++visual) {
        const int logico = cabecera_->logicalIndex(visual);
        const QString campo = datos->columna(logico).nombre();
        campos.push_back(campo);
        anchos.push_back(QString::number(cabecera_->sectionSize(logico)));
        if (cabecera_->isSectionHidden(logico))
            ocultas.push_back(campo);
    }
    QStringList orden, grupos, filtros;
    for (const auto &c : modelo_.claves())
        orden.push_back(datos->columna(c.columna).nombre()
                        + (c.orden == Qt::AscendingOrder ? u"|A"_s : u"|D"_s));
    for (int c : modelo_.columnasGrupo())
        grupos.push_back(datos->columna(c).nombre()
                         + (modelo_.ordenGrupo(c) == Qt::AscendingOrder ? u"|A"_s : u"|D"_s));
    for (int c = 0; c < modelo_.columnCount(); ++c) {
        if (const auto &f = modelo_.filtro(c))
            filtros.push_back(datos->columna(c).nombre() + u'|'
                              + QString::number(static_cast<int>(f->operador)) + u'|' + f->valor);
    }
    QSettings ajustes = ajustesUsuario();
    ajustes.remove(grupo);
    ajustes.beginGroup(grupo);
    ajustes.setValue(u"Columnas"_s, campos);
    ajustes.setValue(u"Anchos"_s, anchos);
    ajustes.setValue(u"Ocultas"_s, ocultas);
    ajustes.setValue(u"Orden"_s, orden);
    ajustes.setValue(u"Grupos"_s, grupos);
    ajustes.setValue(u"Filtros"_s, filtros);
    ajustes.setValue(u"PanelGrupos"_s, panelGruposVisible());
    ajustes.setValue(u"Autofiltros"_s, autofiltros_);
    ajustes.setValue(u"Sumario"_s, sumarioVisible());
    ajustes.setValue(u"AltoFila"_s, vista_->verticalHeader()->defaultSectionSize());
    ajustes.setValue(u"LineasGrid"_s, vista_->showGrid());
    ajustes.endGroup();
    ajustes.sync();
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

int RejillaDatos::filaActual() const
{
    const QModelIndex i = vista_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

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
    return modelo_.filaDatos(filaActual());
}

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

void RejillaDatos::prepararExportacion()
{
    modelo_.establecerColumnasExportacion(columnasVisibles());
}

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
    irAFila(0);
}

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

void RejillaDatos::ordenarPorColumna(int columna, bool anadir)
{
    if (columna < 0)
        return;
    const qsizetype antes = filaDatosActual();
    std::vector<ModeloLista::ClaveOrden> claves = modelo_.claves();
    const auto existente = std::find_if(claves.begin(), claves.end(),
                                        [columna](const auto &c) { return c.columna == columna; });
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
    // The record that was current stays current.
    if (antes >= 0) {
        const int fila = modelo_.filaDe(antes);
        irAFila(fila >= 0 ? fila : 0);
    } else {
        irAFila(0);
    }
}

void RejillaDatos::ajustarAncho(int columna)
{
    if (columna < 0)
        return;
    vista_->resizeColumnToContents(columna);
    cabecera_->resizeSection(
            columna,
            std::max(cabecera_->sectionSize(columna), cabecera_->sectionSizeHint(columna)));
}

void RejillaDatos::abrirSelectorColumnas()
{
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

void RejillaDatos::abrirMenuFiltro(int columna, const QPoint &posicionGlobal)
{
    if (columna < 0 || columna >= modelo_.columnCount())
        return;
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
        a->setChecked(actual && actual->operador == Op::Igual && actual->valor == v);
    }
    if (cortado)
        menu.addAction(u"(hay más valores: use Personalizado...)"_s)->setEnabled(false);
    QAction *elegida = menu.exec(posicionGlobal);
    if (!elegida)
        return;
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

void RejillaDatos::mostrarMenuContextual(const QPoint &posicionGlobal, int columna)
{
    QMenu menu(this);
    const bool hayColumna = columna >= 0 && columna < modelo_.columnCount();
    const QString titulo = hayColumna ? modelo_.columnaModelo(columna).titulo : QString();
    if (hayColumna) {
        menu.addAction(u"Orden ascendente"_s, this, [this, columna] {
            modelo_.ordenar({{columna, Qt::AscendingOrder}});
            irAFila(0);
        });
        menu.addAction(u"Orden descendente"_s, this, [this, columna] {
            modelo_.ordenar({{columna, Qt::DescendingOrder}});
            irAFila(0);
        });
        menu.addAction(u"Añadir al orden (Mayús+clic)"_s, this,
                       [this, columna] { ordenarPorColumna(columna, true); });
    }
    menu.addAction(u"Quitar orden"_s, this, [this] {
            modelo_.ordenar({});
        })->setEnabled(!modelo_.claves().empty());
    menu.addSeparator();
    if (hayColumna)
        menu.addAction(u"Agrupar por \""_s + titulo + u'"', this,
                       [this, columna] { agruparPor(columna); });
    if (!modelo_.columnasGrupo().empty()) {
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

void RejillaDatos::alternarGrupo(int fila)
{
    if (!modelo_.esGrupo(fila))
        return;
    modelo_.expandirGrupo(fila, !modelo_.grupoExpandido(fila));
    irAFila(fila);
    vista_->viewport()->update();
}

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
    moviendoPorBusqueda_ = true;
    const QModelIndex i = modelo_.index(fila, columna);
    vista_->selectionModel()->setCurrentIndex(
            i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    vista_->scrollTo(i);
    moviendoPorBusqueda_ = false;
}

void RejillaDatos::reiniciarBusqueda()
{
    busqueda_.clear();
}

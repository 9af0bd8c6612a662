/*
 * Draws and handles the data grid's horizontal header. Each section can show a filter button while
 * autofilters are on, and a sort arrow with the key's rank when its column is a sort key that is
 * not a group column. A left press on the button opens the grid's filter menu. Other presses
 * record the column and point in pulsada_ and posicionPulsada_, then go to QHeaderView. Dragging
 * that column more than 6 px above or below the header, while the group panel shows, ends the
 * header's own press and starts a drag carrying the column number; arrastrando_ then makes the
 * next release be ignored.
 */
#include "CabeceraRejilla.h"

#include "RejillaDatos.h"
#include "VentanaOcupada.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// Width of the filter button in pixels; the button sits 2 px from the section's right edge and 2
// px inside its top and bottom.
constexpr int anchoBotonFiltro = 14;

} // namespace

CabeceraRejilla::CabeceraRejilla(RejillaDatos *rejilla)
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

QString CabeceraRejilla::tipoMimeColumna()
{
    return u"application/x-quenvalia-columna"_s;
}

QRect CabeceraRejilla::rectBotonFiltro(int logico) const
{
    const int x = sectionViewportPosition(logico);
    const int ancho = sectionSize(logico);
    // Uses viewport x, so it matches the header's mouse coordinates: a section at x=100, 80 wide,
    // in a 24 px header gives QRect(164, 2, 14, 20).
    return QRect(x + ancho - anchoBotonFiltro - 2, 2, anchoBotonFiltro, height() - 4);
}

void CabeceraRejilla::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The base painting leaves the painter clipped to nothing; what follows needs its own.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    painter->save();
    painter->setClipRect(rect);
    // Restores the clip set above on every way out, including the early return when the column has
    // no sort mark.
    const auto restaurar = qScopeGuard([painter] { painter->restore(); });
    const ModeloLista &m = rejilla_->modelo();
    int derecha = rect.right() - 2;
    if (rejilla_->autofiltrosVisibles()) {
        const QRect boton(rect.right() - anchoBotonFiltro - 2, rect.top() + 2, anchoBotonFiltro,
                          rect.height() - 4);
        // A filtered column's button is filled with the highlight colour and its arrow drawn in
        // highlighted-text colour.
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
        // The sort arrow then goes left of the button; without autofilters it sits against the
        // section's right edge.
        derecha = boton.left() - 2;
    }
    const auto &claves = m.claves();
    int posicion = -1;
    Qt::SortOrder orden = Qt::AscendingOrder;
    // Rank is the zero-based index in the key list; if a column appeared twice, the last entry
    // would win.
    for (size_t i = 0; i < claves.size(); ++i) {
        if (claves[i].columna == logicalIndex) {
            posicion = static_cast<int>(i);
            orden = claves[i].orden;
        }
    }
    const auto &grupos = m.columnasGrupo();
    // Grouped columns never show a sort mark, even when they are also sort keys.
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
    // The rank is shown, 1-based at three-quarter size, only with several keys: the third key
    // shows "3" in the 10 px just left of the arrow.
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

QSize CabeceraRejilla::sectionSizeFromContents(int logicalIndex) const
{
    QSize s = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Leaves room for the button and arrow: a caption needing 60 px gets a section of 88.
    s.rwidth() += anchoBotonFiltro + 14;
    return s;
}

void CabeceraRejilla::mousePressEvent(QMouseEvent *evento)
{
    const QPoint p = evento->position().toPoint();
    const int logico = logicalIndexAt(p);
    // The press is not passed to QHeaderView, so a click on the button neither sorts nor starts a
    // move; the menu opens below the section's left edge.
    if (evento->button() == Qt::LeftButton && rejilla_->autofiltrosVisibles() && logico >= 0
        && rectBotonFiltro(logico).contains(p)) {
        rejilla_->abrirMenuFiltro(logico,
                                  mapToGlobal(QPoint(sectionViewportPosition(logico), height())));
        return;
    }
    // Only a left press arms the drag to the group panel.
    pulsada_ = evento->button() == Qt::LeftButton ? logico : -1;
    posicionPulsada_ = p;
    arrastrando_ = false;
    QHeaderView::mousePressEvent(evento);
}

void CabeceraRejilla::mouseMoveEvent(QMouseEvent *evento)
{
    const QPoint p = evento->position().toPoint();
    // A split-arrow cursor means a resize is under way, which must not turn into a drag.
    if (pulsada_ >= 0 && (evento->buttons() & Qt::LeftButton) && rejilla_->panelGruposVisible()
        && (p.y() < -6 || p.y() > height() + 6) && cursor().shape() != Qt::SplitHCursor) {
        // Leaving the header upwards hands the column to the group panel.
        const int columna = pulsada_;
        pulsada_ = -1;
        // A release at the press point ends QHeaderView's own press or section move before the
        // drag takes over; pulsada_ is cleared first so later moves cannot start a second drag.
        QMouseEvent soltar(QEvent::MouseButtonRelease, QPointF(posicionPulsada_),
                           mapToGlobal(QPointF(posicionPulsada_)), Qt::LeftButton, Qt::NoButton,
                           Qt::NoModifier);
        QHeaderView::mouseReleaseEvent(&soltar);
        arrastrando_ = true;
        auto *datos = new QMimeData;
        datos->setData(tipoMimeColumna(), QByteArray::number(columna));
        auto *arrastre = new QDrag(this);
        arrastre->setMimeData(datos);
        // Drag image: the section's size, the caption within a border.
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
        // Lives through exec(), which returns only when the drag ends.
        const VentanaOcupada ocupada(this);
        arrastre->exec(Qt::MoveAction);
        return;
    }
    QHeaderView::mouseMoveEvent(evento);
}

void CabeceraRejilla::mouseReleaseEvent(QMouseEvent *evento)
{
    // QHeaderView already had the synthetic release, so this one is dropped.
    if (arrastrando_) {
        arrastrando_ = false;
        return;
    }
    pulsada_ = -1;
    QHeaderView::mouseReleaseEvent(evento);
}

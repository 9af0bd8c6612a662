/*
 * Draws the data grid's row indicator. Every section is painted as a plain header section in the
 * current style. The section whose index equals the view's current row also gets a right-pointing
 * arrow drawn inside it.
 */
#include "IndicadorFilas.h"

#include <QPainter>
#include <QTableView>

IndicadorFilas::IndicadorFilas(QTableView *vista)
    : QHeaderView(Qt::Vertical, vista)
    , vista_(vista)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
    setFixedWidth(18);
}

void IndicadorFilas::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QStyleOptionHeader opcion;
    initStyleOption(&opcion);
    opcion.rect = rect;
    opcion.section = logicalIndex;
    style()->drawControl(QStyle::CE_HeaderSection, &opcion, painter, this);
    if (vista_->currentIndex().isValid() && vista_->currentIndex().row() == logicalIndex) {
        QStyleOption flecha;
        // The arrow is inset 3 pixels at the sides and 2 at top and bottom, so in the
        // 18-pixel-wide header it is at most 12 pixels wide.
        flecha.rect = rect.adjusted(3, 2, -3, -2);
        flecha.palette = palette();
        flecha.state = QStyle::State_Enabled;
        style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &flecha, painter, this);
    }
}

/*
 * Paints each grid cell in two layers: first a light wash in the palette's highlight colour on the
 * row the `filaRaton_` callback reports, unless the cell is selected, then either the standard
 * item painting or, for a cell carrying check-state data, the item panel and a check indicator
 * centred in the cell with no text.
 */
#include "DelegadoRejilla.h"

#include <QApplication>
#include <QPainter>

DelegadoRejilla::DelegadoRejilla(FilaRaton filaRaton, QObject *parent)
    : QStyledItemDelegate(parent)
    , filaRaton_(std::move(filaRaton))
{ }

void DelegadoRejilla::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    // `filaRaton_` is called for every cell painted; a value of -1 never equals a row, so nothing
    // is tinted.
    if (index.row() == filaRaton_() && !(option.state & QStyle::State_Selected)) {
        QColor claro = option.palette.color(QPalette::Highlight);
        // An alpha of 40 out of 255 keeps the text readable over the tint.
        claro.setAlpha(40);
        painter->fillRect(option.rect, claro);
    }
    const QVariant marca = index.data(Qt::CheckStateRole);
    if (!marca.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opcion = option;
    initStyleOption(&opcion, index);
    const QWidget *vista = option.widget;
    QStyle *estilo = vista ? vista->style() : QApplication::style();
    estilo->drawPrimitive(QStyle::PE_PanelItemViewItem, &opcion, painter, vista);
    // The indicator keeps the size the style gives it, but is moved to the centre of the whole
    // cell.
    QRect caja = estilo->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opcion, vista);
    caja.moveCenter(option.rect.center());
    opcion.rect = caja;
    // All three check states are cleared first; a partially checked value is drawn unchecked,
    // since only Qt::Checked maps to State_On.
    opcion.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    opcion.state
            |= marca.value<Qt::CheckState>() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    estilo->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &opcion, painter, vista);
}

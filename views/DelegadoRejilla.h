#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Paints the cells of the data grid: the row under the mouse lightly highlighted, a yes/no
// column as a tick box alone in the middle of the cell.
class DelegadoRejilla : public QStyledItemDelegate
{
public:
    // `filaRaton` tells the row under the mouse (-1 for none) at paint time.
    using FilaRaton = std::function<int()>;
    DelegadoRejilla(FilaRaton filaRaton, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    FilaRaton filaRaton_;
};

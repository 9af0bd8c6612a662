#pragma once

#include <QHeaderView>

class QTableView;

// The row indicator of the data grid: a narrow vertical header with a triangle beside the
// current row.
class IndicadorFilas : public QHeaderView
{
public:
    explicit IndicadorFilas(QTableView *vista);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QTableView *vista_;
};

#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

class RejillaDatos;

// The summary footer of the data grid: each aggregate under its column, following the
// columns' widths, order and horizontal scroll.
class PieRejilla : public QWidget
{
public:
    explicit PieRejilla(RejillaDatos *rejilla);

    // One aggregate as the footer paints it: the text, right-aligned in the rectangle.
    struct Celda
    {
        int columna;
        QRect rect;
        QString texto;
    };
    // The aggregates under the visible columns, in their visual order.
    std::vector<Celda> celdas() const;
    // The font of the aggregates.
    QFont fuente() const;

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    RejillaDatos *rejilla_;
};

#pragma once

#include <QHeaderView>

class RejillaDatos;

// The column header of the data grid: several-column sort marks, filter buttons, columns
// dragged out of it into the group panel.
class CabeceraRejilla : public QHeaderView
{
public:
    explicit CabeceraRejilla(RejillaDatos *rejilla);

    // The filter button of a column, in header coordinates.
    QRect rectBotonFiltro(int logico) const;

    // The MIME type of a column dragged into the group panel; the data is its number.
    static QString tipoMimeColumna();

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *evento) override;
    void mouseMoveEvent(QMouseEvent *evento) override;
    void mouseReleaseEvent(QMouseEvent *evento) override;

private:
    RejillaDatos *rejilla_;
    int pulsada_ = -1;
    QPoint posicionPulsada_;
    bool arrastrando_ = false;
};

#pragma once

#include <QWidget>

#include <vector>

class QLabel;
class QToolButton;
class RejillaDatos;

// The group panel above the data grid's header: the grouping columns as buttons, outermost
// first; a column header dropped on it groups by that column at the drop position.
class PanelGruposRejilla : public QWidget
{
public:
    explicit PanelGruposRejilla(RejillaDatos *rejilla);

    // Rebuilds the buttons from the model's grouping.
    void actualizar();

protected:
    void dragEnterEvent(QDragEnterEvent *evento) override;
    void dragMoveEvent(QDragMoveEvent *evento) override;
    void dropEvent(QDropEvent *evento) override;

private:
    RejillaDatos *rejilla_;
    QLabel *aviso_;
    std::vector<QToolButton *> botones_;
};

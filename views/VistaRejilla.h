#pragma once

#include <QTableView>

class RejillaDatos;

// The table part of the data grid: group rows painted across the whole width, hot-tracking,
// the keys of the incremental search and of groups.
class VistaRejilla : public QTableView
{
public:
    explicit VistaRejilla(RejillaDatos *rejilla);

    // Row under the mouse, -1 for none.
    int filaBajoRaton() const { return filaRaton_; }
    // Opens the editor of the current cell with the key that was typed in it.
    bool editarConTecla(QKeyEvent *tecla);
    // Takes what the cell editor `editor` holds into the model and closes it.
    void confirmarEditor(QWidget *editor);

protected:
    void paintEvent(QPaintEvent *evento) override;
    void mouseMoveEvent(QMouseEvent *evento) override;
    void leaveEvent(QEvent *evento) override;
    void mousePressEvent(QMouseEvent *evento) override;
    void mouseDoubleClickEvent(QMouseEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void currentChanged(const QModelIndex &actual, const QModelIndex &anterior) override;
    void focusOutEvent(QFocusEvent *evento) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void actualizarFila(int fila);

    RejillaDatos *rejilla_;
    int filaRaton_ = -1;
};

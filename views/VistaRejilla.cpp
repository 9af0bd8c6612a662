/*
 * Paints and drives the table part of a RejillaDatos, reaching into the grid's model (modelo_),
 * its search text (busqueda_) and its key hook (teclas_). Group rows are drawn over the normal
 * cells, across the whole viewport width, with a branch mark indented by level. A click on that
 * mark, a double click, Return, Right/Plus and Left/Minus toggle a group through alternarGrupo().
 * Printable keys feed the grid's incremental search, and Escape, Return, focus loss or a row
 * change made by anything but the search reset it. The row under the mouse is tracked so that only
 * the old and new rows are repainted.
 */
#include "VistaRejilla.h"

#include "RejillaDatos.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

VistaRejilla::VistaRejilla(RejillaDatos *rejilla)
    : QTableView(rejilla)
    , rejilla_(rejilla)
{
    // Without tracking, mouseMoveEvent would only arrive while a button is held, and the hot row
    // would not follow the pointer.
    setMouseTracking(true);
}

void VistaRejilla::paintEvent(QPaintEvent *evento)
{
    // The base class paints first, and group rows are painted over its cells afterwards.
    QTableView::paintEvent(evento);
    const ModeloLista &m = rejilla_->modelo_;
    if (m.columnasGrupo().empty() || m.rowCount() == 0)
        return;
    QPainter p(viewport());
    const int primera = std::max(0, rowAt(0));
    int ultima = rowAt(viewport()->height() - 1);
    // rowAt() gives -1 below the last row, so a short list paints up to its last row; with 3 rows
    // in a tall viewport, ultima becomes 2.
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
        // Each nesting level indents 16 px: at level 2 the mark spans x 36–47 and the text starts
        // at 52.
        const int sangria = 4 + m.nivelGrupo(fila) * 16;
        QStyleOption marca;
        marca.rect = QRect(r.left() + sangria, r.top(), 12, r.height());
        marca.palette = palette();
        marca.state = QStyle::State_Children | QStyle::State_Enabled;
        // State_Open draws the mark as expanded, so it must match the model's state on every
        // repaint.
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

void VistaRejilla::mouseMoveEvent(QMouseEvent *evento)
{
    const int fila = rowAt(evento->position().toPoint().y());
    // Repaint only when the hovered row changes, clearing the old row and drawing the new one.
    if (fila != filaRaton_) {
        const int anterior = filaRaton_;
        filaRaton_ = fila;
        actualizarFila(anterior);
        actualizarFila(fila);
    }
    QTableView::mouseMoveEvent(evento);
}

void VistaRejilla::leaveEvent(QEvent *evento)
{
    const int anterior = filaRaton_;
    filaRaton_ = -1;
    actualizarFila(anterior);
    QTableView::leaveEvent(evento);
}

void VistaRejilla::mousePressEvent(QMouseEvent *evento)
{
    // The base class runs first, so the clicked row becomes current before the group toggles.
    QTableView::mousePressEvent(evento);
    const int fila = rowAt(evento->position().toPoint().y());
    const ModeloLista &m = rejilla_->modelo_;
    // A click on a group's expand mark opens or closes it.
    if (evento->button() == Qt::LeftButton && m.esGrupo(fila)) {
        const int sangria = 4 + m.nivelGrupo(fila) * 16;
        const int x = evento->position().toPoint().x();
        // The hit zone is 14 px from the indent, slightly wider than the 12 px mark; at level 0 it
        // is x 4–17.
        if (x >= sangria && x < sangria + 14)
            rejilla_->alternarGrupo(fila);
    }
}

void VistaRejilla::mouseDoubleClickEvent(QMouseEvent *evento)
{
    const int fila = rowAt(evento->position().toPoint().y());
    // Other buttons, or a double click below the last row, get Qt's default handling.
    if (evento->button() != Qt::LeftButton || fila < 0) {
        QTableView::mouseDoubleClickEvent(evento);
        return;
    }
    if (rejilla_->modelo_.esGrupo(fila)) {
        rejilla_->alternarGrupo(fila);
    } else if (const QModelIndex celda = indexAt(evento->position().toPoint());
               rejilla_->modelo_.flags(celda) & Qt::ItemIsEditable) {
        // Editable cells open their editor, and any other data row emits filaActivada.
        QTableView::mouseDoubleClickEvent(evento);
    } else {
        Q_EMIT rejilla_->filaActivada();
    }
}

bool VistaRejilla::editarConTecla(QKeyEvent *tecla)
{
    // The typed key is passed on so the opened editor receives it; the result is false when no
    // editor opened.
    return edit(currentIndex(), QAbstractItemView::AnyKeyPressed, tecla);
}

void VistaRejilla::confirmarEditor(QWidget *editor)
{
    commitData(editor);
    // NoHint closes the editor without moving to another cell.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void VistaRejilla::keyPressEvent(QKeyEvent *evento)
{
    // A grid edited in place works its keys first.
    if (rejilla_->teclas_ && rejilla_->teclas_(evento))
        return;
    const int fila = currentIndex().isValid() ? currentIndex().row() : -1;
    const ModeloLista &m = rejilla_->modelo_;
    // The keypad flag is dropped so that + and − on the numeric keypad count as unmodified.
    const Qt::KeyboardModifiers mods = evento->modifiers() & ~Qt::KeypadModifier;
    switch (evento->key()) {
    case Qt::Key_Escape:
        // The window closes on Escape, even from the grid.
        rejilla_->reiniciarBusqueda();
        // Ignoring the key lets it reach the window, which closes on it.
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
            // With an empty search, Backspace falls through to the default handling.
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
    // Shift is allowed, so capitals still go to the search.
    if (!texto.isEmpty() && texto.at(0).isPrint()
        && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        rejilla_->buscarTecla(texto);
        return;
    }
    // A key without text (Shift held for a capital, Control, an arrow) leaves the search as
    // it is; moving to another row ends it (currentChanged()).
    if (!texto.isEmpty())
        rejilla_->reiniciarBusqueda();
    QTableView::keyPressEvent(evento);
}

void VistaRejilla::currentChanged(const QModelIndex &actual, const QModelIndex &anterior)
{
    QTableView::currentChanged(actual, anterior);
    // moviendoPorBusqueda_ marks the row moves the search makes itself, so the search does not
    // cancel its own text.
    if (!rejilla_->moviendoPorBusqueda_)
        rejilla_->reiniciarBusqueda();
    if (anterior.row() != actual.row()) {
        verticalHeader()->viewport()->update();
        // A current group row is painted with the highlight, so the whole viewport must be redrawn
        // when either the old or the new row is a group.
        if (rejilla_->modelo_.esGrupo(anterior.row()) || rejilla_->modelo_.esGrupo(actual.row()))
            viewport()->update();
    }
}

void VistaRejilla::focusOutEvent(QFocusEvent *evento)
{
    rejilla_->reiniciarBusqueda();
    QTableView::focusOutEvent(evento);
}

void VistaRejilla::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Only horizontal scrolling refreshes the grid's footer.
    if (dx != 0)
        rejilla_->actualizarPie();
}

void VistaRejilla::actualizarFila(int fila)
{
    // -1 means no row, so there is nothing to repaint.
    if (fila < 0)
        return;
    viewport()->update(QRect(0, rowViewportPosition(fila), viewport()->width(), rowHeight(fila)));
}

/*
 * Shows the grid's grouping columns as a row of buttons, outermost first, above a hint label that
 * is visible only while nothing is grouped. actualizar throws the buttons away and builds them
 * again from the model's grouping list, so it must be called whenever that grouping changes. A
 * click on a button turns that level's order round, and its context menu removes the level. A
 * column header dragged from the grid's header carries its column number under the header's MIME
 * type. Dropping it here groups by that column at a level chosen from the drop's x position.
 */
#include "PanelGruposRejilla.h"

#include "CabeceraRejilla.h"
#include "RejillaDatos.h"
#include "VentanaOcupada.h"

#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>

using namespace Qt::StringLiterals;

PanelGruposRejilla::PanelGruposRejilla(RejillaDatos *rejilla)
    : QWidget(rejilla)
    , rejilla_(rejilla)
{
    setAcceptDrops(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
    auto *capa = new QHBoxLayout(this);
    capa->setContentsMargins(6, 4, 6, 4);
    capa->setSpacing(4);
    aviso_ = new QLabel(u"Arrastre aquí la cabecera de una columna para agrupar por ella"_s, this);
    aviso_->setForegroundRole(QPalette::BrightText);
    capa->addWidget(aviso_);
    capa->addStretch(1);
    setMinimumHeight(32);
}

void PanelGruposRejilla::actualizar()
{
    // A button may be the one whose click is being handled: it goes once that is over.
    for (QToolButton *b : botones_) {
        b->hide();
        b->deleteLater();
    }
    botones_.clear();
    const ModeloLista &m = rejilla_->modelo();
    auto *capa = static_cast<QHBoxLayout *>(layout());
    int posicion = 0;
    for (int columna : m.columnasGrupo()) {
        auto *b = new QToolButton(this);
        // The arrow shows the level's current order: ▲ for ascending, ▼ otherwise.
        const bool asc = m.ordenGrupo(columna) == Qt::AscendingOrder;
        b->setText(m.columnaModelo(columna).titulo + (asc ? u" ▲"_s : u" ▼"_s));
        b->setToolTip(u"Pulse para invertir el orden; menú contextual para quitar la agrupación"_s);
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        // Like a click on the column's header: the group order turns round.
        QObject::connect(b, &QToolButton::clicked, rejilla_,
                         [this, columna] { rejilla_->ordenarPorColumna(columna, false); });
        QObject::connect(b, &QToolButton::customContextMenuRequested, rejilla_,
                         [this, b, columna](const QPoint &p) {
                             const VentanaOcupada ocupada(rejilla_);
                             QMenu menu(b);
                             QAction *quitar = menu.addAction(u"Quitar agrupación"_s);
                             if (menu.exec(b->mapToGlobal(p)) == quitar)
                                 rejilla_->quitarAgrupacion(columna);
                         });
        // Buttons are inserted from index 0 upward, so they stay in grouping order ahead of the
        // hint label and the stretch that pushes them to the left.
        capa->insertWidget(posicion++, b);
        botones_.push_back(b);
    }
    // The hint only makes sense with an empty panel; one button is enough to hide it.
    aviso_->setVisible(botones_.empty());
}

void PanelGruposRejilla::dragEnterEvent(QDragEnterEvent *evento)
{
    if (evento->mimeData()->hasFormat(CabeceraRejilla::tipoMimeColumna()))
        evento->acceptProposedAction();
}

void PanelGruposRejilla::dragMoveEvent(QDragMoveEvent *evento)
{
    if (evento->mimeData()->hasFormat(CabeceraRejilla::tipoMimeColumna()))
        evento->acceptProposedAction();
}

void PanelGruposRejilla::dropEvent(QDropEvent *evento)
{
    bool ok = false;
    // A payload that does not parse as an integer leaves the drop unaccepted and the grouping
    // untouched.
    const int columna = evento->mimeData()->data(CabeceraRejilla::tipoMimeColumna()).toInt(&ok);
    if (!ok)
        return;
    // The drop position decides the level: before the first button right of it.
    int posicion = 0;
    // Each button whose centre lies left of the drop point moves the level one further in.
    // Example: with centres at x=50 and x=150, a drop at x=100 gives level 1, between the two; a
    // drop at x=20 gives 0, the outermost.
    for (QToolButton *b : botones_) {
        if (evento->position().x() > b->geometry().center().x())
            ++posicion;
    }
    evento->acceptProposedAction();
    rejilla_->agruparPor(columna, posicion);
}

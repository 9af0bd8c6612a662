#include "PieRejilla.h"

#include "RejillaDatos.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>

PieRejilla::PieRejilla(RejillaDatos *rejilla)
    : QWidget(rejilla)
    , rejilla_(rejilla)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setFixedHeight(fontMetrics().height() + 8);
}

QFont PieRejilla::fuente() const
{
    QFont negrita = font();
    negrita.setBold(true);
    return negrita;
}

std::vector<PieRejilla::Celda> PieRejilla::celdas() const
{
    std::vector<Celda> salida;
    const QHeaderView *cab = rejilla_->cabecera();
    const QTableView *vista = rejilla_->vista();
    const QFontMetrics medidas(fuente());
    const int desplazamiento = vista->verticalHeader()->width() + vista->frameWidth();
    // Left edge a text may reach: the end of the last column that shows a total.
    int libreDesde = desplazamiento;
    for (int visual = 0; visual < cab->count(); ++visual) {
        const int logico = cab->logicalIndex(visual);
        if (cab->isSectionHidden(logico))
            continue;
        const QRect columna(desplazamiento + cab->sectionViewportPosition(logico), 0,
                            cab->sectionSize(logico), height());
        QString texto = rejilla_->modelo().textoSumario(logico);
        if (texto.isEmpty())
            continue;
        QRect r = columna.adjusted(3, 1, -4, 0);
        // A total wider than its column spreads over the columns on its left that show none;
        // what still does not fit is cut at the end with an ellipsis, never at the start.
        const int ancho = medidas.horizontalAdvance(texto);
        if (ancho > r.width())
            r.setLeft(std::max(libreDesde + 3, r.right() + 1 - ancho));
        if (ancho > r.width())
            texto = medidas.elidedText(texto, Qt::ElideRight, r.width());
        salida.push_back({logico, r, texto});
        libreDesde = columna.right() + 1;
    }
    return salida;
}

void PieRejilla::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    p.setPen(palette().color(QPalette::ButtonText));
    p.setFont(fuente());
    for (const Celda &c : celdas())
        p.drawText(c.rect, Qt::AlignRight | Qt::AlignVCenter, c.texto);
}

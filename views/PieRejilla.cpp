#include "PieRejilla.h"

#include "RejillaDatos.h"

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
    const int desplazamiento = vista->verticalHeader()->width() + vista->frameWidth();
    for (int visual = 0; visual < cab->count(); ++visual) {
        const int logico = cab->logicalIndex(visual);
        if (cab->isSectionHidden(logico))
            continue;
        const QString texto = rejilla_->modelo().textoSumario(logico);
        if (texto.isEmpty())
            continue;
        const QRect r(desplazamiento + cab->sectionViewportPosition(logico), 0,
                      cab->sectionSize(logico), height());
        salida.push_back({logico, r.adjusted(3, 1, -4, 0), texto});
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

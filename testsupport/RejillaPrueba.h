#pragma once

#include "PanelLineas.h"
#include "RejillaDatos.h"

#include <QApplication>
#include <QTableView>
#include <QTest>

#include <algorithm>

// Types `texto` into the cell of `columna` on the current row of a grid edited in place, as a
// user does: the first key opens the cell's editor, a "\n" starts a new line in a long text,
// and `fin` (Return or Tab) takes the value into the row. For the tests of the windows that
// hold such grids (they link the views).
inline void escribirCelda(PanelLineas &panel, const QString &columna, const QString &texto,
                          Qt::Key fin = Qt::Key_Return)
{
    QTableView *vista = panel.rejilla()->vista();
    const QModelIndex actual = vista->currentIndex();
    vista->setCurrentIndex(vista->model()->index(std::max(0, actual.row()),
                                                 panel.rejilla()->modelo().indiceColumna(columna)));
    QTest::keyClicks(vista, texto.left(1));
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != vista);
    const QStringList lineas = texto.mid(1).split(u'\n');
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        if (i > 0)
            QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, lineas[i]);
    }
    QTest::keyClick(editor, fin);
    QCoreApplication::processEvents();
}

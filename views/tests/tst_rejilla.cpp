/*
 * Drives the data grid widget through real key, mouse and header events. Each test fills a
 * TablaResultado with codigo, nombre and importe columns through llenar, then hands it to the grid
 * together with the captions from columnas(). init builds a new 500×300 grid for every test.
 * cleanup destroys that grid before it clears the table, since the grid was given datos_ by
 * address. The tests cover type-to-search under modifier keys, keeping the current record and its
 * visibility after header sorts and after reversing a group's order, and fitting footer totals
 * into narrow columns.
 */
#include "PieRejilla.h"
#include "RejillaDatos.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Two sections, for positive and negative values, each with thousands grouping and two decimals.
// sumarioMasAnchoQueSuColumna expects a total such as 115.501.936,95 € from this format.
const QString formatoEuros = u",0.00 €;-,0.00 €"_s;

// codigo, nombre, importe.
void llenar(TablaResultado &t, const QStringList &nombres, const std::vector<double> &importes)
{
    // The table is cleared first so that it can be filled again inside a test. Codes are generated
    // as 1, 2, 3, … in the order of nombres.
    t.limpiar();
    t.anadirColumna(u"codigo"_s, TipoDato::Entero);
    t.anadirColumna(u"nombre"_s, TipoDato::Texto);
    t.anadirColumna(u"importe"_s, TipoDato::Real);
    for (qsizetype i = 0; i < nombres.size(); ++i) {
        t.columna(0).anadirEntero(i + 1);
        const QByteArray nombre = nombres[i].toUtf8();
        // The name is passed as UTF-8 bytes with an explicit length, so accented names such as
        // Zulú keep their bytes.
        t.columna(1).anadirTexto(nombre.constData(), static_cast<size_t>(nombre.size()));
        // importes needs at least as many entries as nombres, because it is indexed by the same
        // position.
        t.columna(2).anadirReal(importes[static_cast<size_t>(i)]);
    }
}

std::vector<ModeloLista::Columna> columnas()
{
    // Captions follow the table's column order. Only Importe has a display format; the others are
    // given an empty format.
    return {{u"Código"_s, {}}, {u"Nombre"_s, {}}, {u"Importe"_s, formatoEuros}};
}

} // namespace

// The data grid as a user meets it: typing to search, the footer's totals, the current row
// after a sort.
class TstRejilla : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void busquedaConTeclasSinTexto_data();
    void busquedaConTeclasSinTexto();
    void ordenarMantieneVisibleLaFilaActual_data();
    void ordenarMantieneVisibleLaFilaActual();
    void invertirGrupoMantieneLaFilaActual();
    void sumarioMasAnchoQueSuColumna_data();
    void sumarioMasAnchoQueSuColumna();

private:
    TablaResultado datos_;
    std::unique_ptr<RejillaDatos> rejilla_;
};

void TstRejilla::init()
{
    // A new grid per test keeps sort, group, search and footer state from leaking between data
    // rows.
    rejilla_ = std::make_unique<RejillaDatos>();
    rejilla_->resize(500, 300);
}

void TstRejilla::cleanup()
{
    // The grid goes first, then the table it was pointed at.
    rejilla_.reset();
    datos_.limpiar();
}

void TstRejilla::busquedaConTeclasSinTexto_data()
{
    // Tokens: one character is typed (with Shift when it is held); "+Mayús"/"-Mayús" press and
    // release Shift, "+Ctrl"/"-Ctrl" Control, "BloqMayús" is Caps Lock, "Abajo" the down arrow.
    QTest::addColumn<QStringList>("teclas");
    // fila is the name expected on the current record once all keys are sent.
    QTest::addColumn<QString>("fila");
    // buscado is the search text that the grid is expected to keep, with its letters in the case
    // they were typed.
    QTest::addColumn<QString>("buscado");

    // Every case except the last ends on Tsunami, so matching ignores case while buscado keeps the
    // typed case. "TS", "tS" and "ts" all reach the same row.
    QTest::newRow("Mayús pulsada para cada mayúscula")
            << QStringList {u"+Mayús"_s, u"T"_s, u"-Mayús"_s, u"+Mayús"_s, u"S"_s, u"-Mayús"_s}
            << u"Tsunami"_s << u"TS"_s;
    QTest::newRow("Mayús mantenida")
            << QStringList {u"+Mayús"_s, u"T"_s, u"S"_s, u"-Mayús"_s} << u"Tsunami"_s << u"TS"_s;
    QTest::newRow("Mayús solo para la segunda")
            << QStringList {u"t"_s, u"+Mayús"_s, u"S"_s, u"-Mayús"_s} << u"Tsunami"_s << u"tS"_s;
    // Pressing and releasing Control on its own between letters must neither end the search nor
    // reset it.
    QTest::newRow("Control suelto entre letras")
            << QStringList {u"t"_s, u"+Ctrl"_s, u"-Ctrl"_s, u"s"_s} << u"Tsunami"_s << u"ts"_s;
    // With Caps Lock the letters arrive as capitals without Shift, and the search text keeps them
    // as capitals.
    QTest::newRow("Bloq Mayús") << QStringList {u"BloqMayús"_s, u"T"_s, u"S"_s} << u"Tsunami"_s
                                << u"TS"_s;
    QTest::newRow("sin teclas de por medio")
            << QStringList {u"t"_s, u"s"_s} << u"Tsunami"_s << u"ts"_s;
    // Moving to another row is what ends a search.
    QTest::newRow("una flecha empieza otra búsqueda")
            << QStringList {u"t"_s, u"Abajo"_s, u"s"_s} << u"Sierra"_s << u"s"_s;
}

void TstRejilla::busquedaConTeclasSinTexto()
{
    QFETCH(QStringList, teclas);
    QFETCH(QString, fila);
    QFETCH(QString, buscado);
    llenar(datos_, {u"Alfa"_s, u"Sierra"_s, u"Tango"_s, u"Tsunami"_s, u"Zulú"_s}, {1, 2, 3, 4, 5});
    rejilla_->establecerDatos(&datos_, columnas());
    QTableView *vista = rejilla_->vista();
    const int nombre = rejilla_->modelo().indiceColumna(u"nombre");
    // The cursor starts on the first row, in the name column.
    vista->setCurrentIndex(rejilla_->modelo().index(0, nombre));

    // mods collects the modifiers being held, so every later event carries them as a physical
    // keyboard would.
    Qt::KeyboardModifiers mods;
    for (const QString &t : teclas) {
        if (t == u"+Mayús") {
            mods |= Qt::ShiftModifier;
            QTest::keyPress(vista, Qt::Key_Shift, mods);
        } else if (t == u"-Mayús") {
            mods &= ~Qt::ShiftModifier;
            QTest::keyRelease(vista, Qt::Key_Shift, mods);
        } else if (t == u"+Ctrl") {
            mods |= Qt::ControlModifier;
            QTest::keyPress(vista, Qt::Key_Control, mods);
        } else if (t == u"-Ctrl") {
            mods &= ~Qt::ControlModifier;
            QTest::keyRelease(vista, Qt::Key_Control, mods);
        } else if (t == u"BloqMayús") {
            QTest::keyClick(vista, Qt::Key_CapsLock, mods);
        } else if (t == u"Abajo") {
            QTest::keyClick(vista, Qt::Key_Down, mods);
        } else {
            // Any other token is sent as its first character. A capital letter arrives already as
            // a capital, so Shift comes only from mods.
            QTest::keyClick(vista, t.at(0).toLatin1(), mods);
        }
    }
    // filaDatosActual is the record's position in datos_, which differs from the view row once the
    // grid is sorted or grouped. It is used here to read the name.
    QCOMPARE(datos_.texto(rejilla_->filaDatosActual(), u"nombre"), fila);
    QCOMPARE(rejilla_->textoBusqueda(), buscado);
}

void TstRejilla::ordenarMantieneVisibleLaFilaActual_data()
{
    QTest::addColumn<int>("filaInicial");
    QTest::addColumn<QString>("columna");
    QTest::addColumn<Qt::KeyboardModifiers>("teclas");

    // 950 starts near the bottom of the 1000 rows. The Shift case clicks the importe header with
    // Shift held, which the row's name describes as adding importe to the sort.
    QTest::newRow("cerca del final, por nombre") << 950 << u"nombre"_s << Qt::KeyboardModifiers();
    QTest::newRow("cerca del final, añadiendo importe")
            << 950 << u"importe"_s << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("en medio, por importe") << 480 << u"importe"_s << Qt::KeyboardModifiers();
    QTest::newRow("la primera, por nombre") << 0 << u"nombre"_s << Qt::KeyboardModifiers();
}

void TstRejilla::ordenarMantieneVisibleLaFilaActual()
{
    QFETCH(int, filaInicial);
    QFETCH(QString, columna);
    QFETCH(Qt::KeyboardModifiers, teclas);
    // Names and amounts in other orders than the codes: every sort moves the rows far.
    QStringList nombres;
    std::vector<double> importes;
    for (int i = 0; i < 1000; ++i) {
        // 389 and 1000 share no factor, so each value from 0 to 999 occurs exactly once. Padding
        // to four digits makes text order match numeric order. For example, i = 1, 2, 3 give
        // N0389, N0778 and N0167.
        nombres.push_back(u"N%1"_s.arg((i * 389) % 1000, 4, 10, QChar(u'0')));
        // 617 is also coprime with 1000, so the amounts are a different permutation of 0 to 999
        // and are unrelated to the name order.
        importes.push_back(static_cast<double>((i * 617) % 1000));
    }
    llenar(datos_, nombres, importes);
    rejilla_->establecerDatos(&datos_, columnas());
    rejilla_->show();
    // The window must really be exposed so that the viewport geometry used by the visibility check
    // is real.
    QVERIFY(QTest::qWaitForWindowExposed(rejilla_.get()));
    rejilla_->irAFila(filaInicial);
    // Pending events are processed so that the move to the row, and any scrolling, settle before
    // the record is read.
    QCoreApplication::processEvents();
    // The record is remembered by its data row, because its view row is expected to change.
    const qsizetype registro = rejilla_->filaDatosActual();

    QHeaderView *cabecera = rejilla_->cabecera();
    const int c = rejilla_->modelo().indiceColumna(columna);
    // The click lands 10 px inside the left edge of section c, halfway down the header, so it hits
    // that column's section.
    QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, teclas,
                      QPoint(cabecera->sectionViewportPosition(c) + 10, cabecera->height() / 2));
    QCoreApplication::processEvents();

    QTableView *vista = rejilla_->vista();
    QCOMPARE(rejilla_->filaDatosActual(), registro);
    // Record 0 is named N0000, the lowest name, so a name sort may leave it on view row 0. Any
    // other start must move.
    QVERIFY(rejilla_->filaActual() != filaInicial || filaInicial == 0);
    const QRect actual = vista->visualRect(vista->currentIndex());
    // The current cell must lie inside the viewport after the sort, so the grid scrolled to follow
    // it. The message gives the row, the cell's y position and the viewport height.
    QVERIFY2(vista->viewport()->rect().contains(actual),
             qPrintable(u"fila %1 en %2, vista de %3"_s.arg(rejilla_->filaActual())
                                .arg(actual.y())
                                .arg(vista->viewport()->height())));
}

void TstRejilla::invertirGrupoMantieneLaFilaActual()
{
    // 40 groups of 25 rows, all open.
    QStringList nombres;
    std::vector<double> importes;
    for (int i = 0; i < 1000; ++i) {
        // i % 40 cycles through G00 to G39, so each group has 25 records.
        nombres.push_back(u"G%1"_s.arg(i % 40, 2, 10, QChar(u'0')));
        importes.push_back(i);
    }
    llenar(datos_, nombres, importes);
    rejilla_->establecerDatos(&datos_, columnas());
    rejilla_->show();
    QVERIFY(QTest::qWaitForWindowExposed(rejilla_.get()));
    // Grouping by the name column and expanding every group leaves every record visible between
    // the group headings.
    rejilla_->agruparPor(rejilla_->modelo().indiceColumna(u"nombre"));
    rejilla_->modelo().expandirTodo(true);
    // Row 1000 is well past the first groups. The check that follows makes sure it holds a record
    // rather than a group heading, so that a record can be tracked.
    rejilla_->irAFila(1000);
    QVERIFY(!rejilla_->modelo().esGrupo(rejilla_->filaActual()));
    const qsizetype registro = rejilla_->filaDatosActual();

    // The group panel's button turns the groups' order round, as a click on the header would.
    const QList<QToolButton *> botones = rejilla_->findChildren<QToolButton *>();
    // The button is found among the grid's own children by being visible and by its text starting
    // with the column's caption, Nombre.
    const auto boton = std::find_if(botones.begin(), botones.end(), [](QToolButton *b) {
        return b->isVisible() && b->text().startsWith(u"Nombre");
    });
    QVERIFY(boton != botones.end());
    QTest::mouseClick(*boton, Qt::LeftButton);
    QCoreApplication::processEvents();

    // The click must switch the group order of the name column to descending.
    QCOMPARE(rejilla_->modelo().ordenGrupo(rejilla_->modelo().indiceColumna(u"nombre")),
             Qt::DescendingOrder);
    // The same record stays current and visible after the groups have been reversed.
    QCOMPARE(rejilla_->filaDatosActual(), registro);
    QTableView *vista = rejilla_->vista();
    QVERIFY(vista->viewport()->rect().contains(vista->visualRect(vista->currentIndex())));
}

void TstRejilla::sumarioMasAnchoQueSuColumna_data()
{
    QTest::addColumn<int>("anchoImporte");
    QTest::addColumn<bool>("codigoConTotal"); // the column on the left shows a count
    QTest::addColumn<bool>("entero"); // the whole total fits

    // A wide column fits the total. At 60 px the total may overflow left into the code column
    // while that column has no total of its own. With a count on the code column it must be cut.
    // At 8 px it is always cut.
    QTest::newRow("columna ancha") << 300 << false << true;
    QTest::newRow("estrecha, a su izquierda sin total") << 60 << false << true;
    QTest::newRow("estrecha, a su izquierda otro total") << 60 << true << false;
    QTest::newRow("casi nada") << 8 << true << false;
}

void TstRejilla::sumarioMasAnchoQueSuColumna()
{
    QFETCH(int, anchoImporte);
    QFETCH(bool, codigoConTotal);
    QFETCH(bool, entero);
    // 100000000 + 15501936.95 = 115501936.95, which is expected to show as 115.501.936,95 €.
    llenar(datos_, {u"Acme"_s, u"Bosch"_s}, {100000000.0, 15501936.95});
    // The amount's summary entry gives only the column name; the expected text below is the sum of
    // both amounts.
    std::vector<SumarioLista> sumario = {{u"importe"_s}};
    if (codigoConTotal)
        sumario.push_back({u"codigo"_s, SumarioLista::Tipo::Cuenta, u",0"_s});
    rejilla_->modelo().establecerSumario(sumario);
    rejilla_->mostrarSumario(true);
    rejilla_->establecerDatos(&datos_, columnas());
    // Código, Importe, Nombre: the amount's neighbour on the left is the code.
    QHeaderView *cabecera = rejilla_->cabecera();
    const int importe = rejilla_->modelo().indiceColumna(u"importe");
    const int codigo = rejilla_->modelo().indiceColumna(u"codigo");
    // Moving importe to visual position 1 makes codigo its left neighbour, as the comment below
    // says.
    cabecera->moveSection(cabecera->visualIndex(importe), 1);
    // 120 px gives the code column enough room to absorb an overflowing amount when the code
    // column has no total.
    cabecera->resizeSection(codigo, 120);
    cabecera->resizeSection(importe, anchoImporte);
    rejilla_->show();
    QVERIFY(QTest::qWaitForWindowExposed(rejilla_.get()));

    const QString total = u"115.501.936,95 €"_s;
    QCOMPARE(rejilla_->modelo().textoSumario(importe), total);
    // Text is measured with the footer's own font, the one it paints with.
    const QFontMetrics medidas(rejilla_->pie()->fuente());
    const std::vector<PieRejilla::Celda> celdas = rejilla_->pie()->celdas();
    const auto celda = std::find_if(celdas.begin(), celdas.end(), [&](const PieRejilla::Celda &c) {
        return c.columna == importe;
    });
    QVERIFY(celda != celdas.end());
    // What is painted fits where it is painted, and never loses the leading digits.
    QVERIFY2(medidas.horizontalAdvance(celda->texto) <= celda->rect.width(),
             qPrintable(celda->texto));
    if (entero) {
        QCOMPARE(celda->texto, total);
    } else {
        // A cut total ends in an ellipsis.
        QVERIFY2(celda->texto.endsWith(u'…'), qPrintable(celda->texto));
        // What remains before the ellipsis must be a prefix of the full total, so the cut happens
        // on the right and keeps the leading digits.
        QVERIFY(total.startsWith(celda->texto.chopped(1)));
    }
    // Nor does it cover another total.
    for (const PieRejilla::Celda &otra : celdas) {
        // No other column's footer cell may overlap the amount's cell.
        if (otra.columna != importe)
            QVERIFY(!otra.rect.intersects(celda->rect));
    }
}

QTEST_MAIN(TstRejilla)
#include "tst_rejilla.moc"

#include "PieRejilla.h"
#include "RejillaDatos.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString formatoEuros = u",0.00 €;-,0.00 €"_s;

// codigo, nombre, importe.
void llenar(TablaResultado &t, const QStringList &nombres, const std::vector<double> &importes)
{
    t.limpiar();
    t.anadirColumna(u"codigo"_s, TipoDato::Entero);
    t.anadirColumna(u"nombre"_s, TipoDato::Texto);
    t.anadirColumna(u"importe"_s, TipoDato::Real);
    for (qsizetype i = 0; i < nombres.size(); ++i) {
        t.columna(0).anadirEntero(i + 1);
        const QByteArray nombre = nombres[i].toUtf8();
        t.columna(1).anadirTexto(nombre.constData(), static_cast<size_t>(nombre.size()));
        t.columna(2).anadirReal(importes[static_cast<size_t>(i)]);
    }
}

std::vector<ModeloLista::Columna> columnas()
{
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

private:
    TablaResultado datos_;
    std::unique_ptr<RejillaDatos> rejilla_;
};

void TstRejilla::init()
{
    rejilla_ = std::make_unique<RejillaDatos>();
    rejilla_->resize(500, 300);
}

void TstRejilla::cleanup()
{
    rejilla_.reset();
    datos_.limpiar();
}

void TstRejilla::busquedaConTeclasSinTexto_data()
{
    // Tokens: one character is typed (with Shift when it is held); "+Mayús"/"-Mayús" press and
    // release Shift, "+Ctrl"/"-Ctrl" Control, "BloqMayús" is Caps Lock, "Abajo" the down arrow.
    QTest::addColumn<QStringList>("teclas");
    QTest::addColumn<QString>("fila");
    QTest::addColumn<QString>("buscado");

    QTest::newRow("Mayús pulsada para cada mayúscula")
            << QStringList {u"+Mayús"_s, u"T"_s, u"-Mayús"_s, u"+Mayús"_s, u"S"_s, u"-Mayús"_s}
            << u"Tsunami"_s << u"TS"_s;
    QTest::newRow("Mayús mantenida")
            << QStringList {u"+Mayús"_s, u"T"_s, u"S"_s, u"-Mayús"_s} << u"Tsunami"_s << u"TS"_s;
    QTest::newRow("Mayús solo para la segunda")
            << QStringList {u"t"_s, u"+Mayús"_s, u"S"_s, u"-Mayús"_s} << u"Tsunami"_s << u"tS"_s;
    QTest::newRow("Control suelto entre letras")
            << QStringList {u"t"_s, u"+Ctrl"_s, u"-Ctrl"_s, u"s"_s} << u"Tsunami"_s << u"ts"_s;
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
    vista->setCurrentIndex(rejilla_->modelo().index(0, nombre));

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
            QTest::keyClick(vista, t.at(0).toLatin1(), mods);
        }
    }
    QCOMPARE(datos_.texto(rejilla_->filaDatosActual(), u"nombre"), fila);
    QCOMPARE(rejilla_->textoBusqueda(), buscado);
}

QTEST_MAIN(TstRejilla)
#include "tst_rejilla.moc"

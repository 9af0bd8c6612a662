#include "VentanaOcupada.h"

#include <QCloseEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

using Alcance = VentanaOcupada::Cierre::Alcance;

namespace {

// A window that watches its closing as the program's windows do, counting the closes that had
// to wait.
class VentanaPrueba : public QWidget
{
public:
    explicit VentanaPrueba(Alcance alcance = Alcance::Ventana)
        : cierre(new VentanaOcupada::Cierre(
                this,
                [this] {
                    ++cierresAplazados;
                    close();
                },
                alcance))
    { }

    VentanaOcupada::Cierre *cierre;
    int cierresAplazados = 0;

protected:
    void closeEvent(QCloseEvent *evento) override
    {
        if (cierre->aplazar()) {
            evento->ignore();
            return;
        }
        cierre->cerrada();
        evento->accept();
    }
};

} // namespace

// The busy mark of the windows: a close asked for while a handler runs waits for the outermost
// one, happens once, and never reaches a window that is gone.
class TstVentanaOcupada : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void cierreEsperaAlManejadorExterior_data();
    void cierreEsperaAlManejadorExterior();
    void cierrePendienteQueYaNoToca_data();
    void cierrePendienteQueYaNoToca();
    void ventanaPrincipalEsperaATodas();
};

void TstVentanaOcupada::cleanup()
{
    QCoreApplication::sendPostedEvents();
    QVERIFY(!VentanaOcupada::programaOcupado());
}

void TstVentanaOcupada::cierreEsperaAlManejadorExterior_data()
{
    QTest::addColumn<int>("anidados");
    QTest::addColumn<bool>("desdeDentro");

    QTest::newRow("un manejador") << 1 << false;
    QTest::newRow("manejadores anidados") << 3 << false;
    QTest::newRow("manejador de un widget interior") << 1 << true;
}

void TstVentanaOcupada::cierreEsperaAlManejadorExterior()
{
    QFETCH(int, anidados);
    QFETCH(bool, desdeDentro);

    VentanaPrueba ventana;
    auto *interior = new QWidget(new QWidget(&ventana));
    ventana.show();
    std::vector<std::unique_ptr<VentanaOcupada>> ocupadas;
    for (int i = 0; i < anidados; ++i)
        ocupadas.push_back(std::make_unique<VentanaOcupada>(desdeDentro ? interior : &ventana));
    QVERIFY(ventana.cierre->ocupada());

    QVERIFY(!ventana.close());
    QVERIFY(ventana.isVisible());
    while (ocupadas.size() > 1) {
        ocupadas.pop_back();
        QCoreApplication::sendPostedEvents();
        QVERIFY(ventana.isVisible());
    }
    ocupadas.clear();
    // Not while the handler ends, but from the event loop after it.
    QVERIFY(ventana.isVisible());
    QTRY_VERIFY(!ventana.isVisible());
    QCOMPARE(ventana.cierresAplazados, 1);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(ventana.cierresAplazados, 1);
}

void TstVentanaOcupada::cierrePendienteQueYaNoToca_data()
{
    QTest::addColumn<QString>("luego");

    // The handler closes the window itself before it ends (an edit view accepted).
    QTest::newRow("cerrada por su manejador") << u"cerrada"_s;
    // Another handler starts before the queued close runs: it waits for that one too.
    QTest::newRow("ocupada otra vez") << u"ocupada"_s;
    // Destroyed before the queued close runs.
    QTest::newRow("destruida") << u"destruida"_s;
}

void TstVentanaOcupada::cierrePendienteQueYaNoToca()
{
    QFETCH(QString, luego);

    auto ventana = std::make_unique<VentanaPrueba>();
    QPointer<VentanaPrueba> vigilada(ventana.get());
    ventana->show();
    {
        const VentanaOcupada ocupada(ventana.get());
        QVERIFY(!ventana->close());
        if (luego == u"cerrada")
            ventana->cierre->cerrada();
    }
    if (luego == u"destruida") {
        ventana.reset();
        QCoreApplication::sendPostedEvents();
        QVERIFY(vigilada.isNull());
    } else if (luego == u"ocupada") {
        auto otra = std::make_unique<VentanaOcupada>(ventana.get());
        QCoreApplication::sendPostedEvents();
        QVERIFY(ventana->isVisible());
        otra.reset();
        QTRY_VERIFY(!ventana->isVisible());
        QCOMPARE(ventana->cierresAplazados, 1);
    } else {
        QCoreApplication::sendPostedEvents();
        QVERIFY(ventana->isVisible());
        QCOMPARE(ventana->cierresAplazados, 0);
    }
}

void TstVentanaOcupada::ventanaPrincipalEsperaATodas()
{
    VentanaPrueba principal(Alcance::Programa);
    VentanaPrueba lista;
    VentanaPrueba otra;
    principal.show();
    lista.show();
    otra.show();
    {
        const VentanaOcupada ocupada(&lista);
        QVERIFY(principal.cierre->ocupada());
        QVERIFY(!otra.cierre->ocupada());
        // The program does not end under the list's handler; a window at rest still closes.
        QVERIFY(!principal.close());
        QVERIFY(otra.close());
    }
    QVERIFY(principal.isVisible());
    QTRY_VERIFY(!principal.isVisible());
    QCOMPARE(principal.cierresAplazados, 1);
    QVERIFY(lista.isVisible());
}

QTEST_MAIN(TstVentanaOcupada)
#include "tst_ventanaocupada.moc"

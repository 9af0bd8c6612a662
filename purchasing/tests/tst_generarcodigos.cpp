/*
 * Checks the barcode label dialog `TformGenerarCodigos` and the free function `codigoEtiqueta`
 * that forms each code. Each test gets its own settings file through `QUENVALIA_INI`, so stored
 * values come only from what a test writes. "Generar" validates the count and the start number. It
 * reports refusals through `MensajesGrabados`, and it hands one sheet of barcode cells to the
 * preview, which the hook records. Closing the dialog asks whether to save. When the answer is yes
 * and the count is numeric, it writes the count, the next start, and the EAN-13/EAN-8 flags, which
 * the next dialog reads on opening.
 */
#include "Configuracion.h"
#include "InformeCodigosBarras.h"
#include "MensajesGrabados.h"
#include "ModeloPaginas.h"
#include "UnidadGenerarCodigos.h"
#include "VistaPreviaInforme.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The barcode label dialog: the code formed for each number of a run, the settings shown on
// opening and written on closing, and the sheet it hands to the preview (read as a page model).
class TstGenerarCodigos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void codigoEtiqueta_data();
    void codigoEtiqueta();
    void abrir_data();
    void abrir();
    void hoja_data();
    void hoja();
    void rechazos_data();
    void rechazos();
    void cerrar_data();
    void cerrar();
    void superficieMuestraElUltimo();

private:
    // The sheets the preview was given.
    QList<ModeloPaginas> hojas_;
    std::unique_ptr<MensajesGrabados> mensajes_;
    // Held by pointer so that every test gets a new, empty folder, and so an empty settings file.
    std::unique_ptr<QTemporaryDir> carpeta_;
};

namespace {

// The settings section the dialog reads and writes. It also matches the window title compared in
// `abrir`.
constexpr auto seccion = u"Generación de códigos de barras";

} // namespace

void TstGenerarCodigos::init()
{
    carpeta_ = std::make_unique<QTemporaryDir>();
    QVERIFY(carpeta_->isValid());
    // The dialog's settings file lives in this test's fresh folder, so opening without written
    // lines shows the defaults.
    qputenv("QUENVALIA_INI", QFile::encodeName(carpeta_->filePath(u"quenvalia.INI"_s)));
    mensajes_ = std::make_unique<MensajesGrabados>();
    hojas_.clear();
    // The sheet is recorded instead of shown, so it can be read as a page model.
    presentacionVistaPrevia() = [this](const ModeloPaginas &modelo, QWidget *) {
        hojas_ << modelo;
    };
}

void TstGenerarCodigos::cleanup()
{
    presentacionVistaPrevia() = nullptr;
    mensajes_.reset();
    // The folder, with its settings file, goes last, after the hook and the recorded messages.
    carpeta_.reset();
}

void TstGenerarCodigos::codigoEtiqueta_data()
{
    QTest::addColumn<qint64>("numero");
    QTest::addColumn<bool>("ean13");
    QTest::addColumn<QString>("codigo");
    // The number's digits are followed by zeros up to 12 digits, then the EAN-13 check digit. For
    // 72, "720000000000" weighs 7×1 + 2×3 = 13, giving check digit 7.
    QTest::newRow("1") << qint64(1) << true << u"1000000000009"_s;
    // Both 1 and 10 become "100000000000", so a number's trailing zeros do not change its code.
    QTest::newRow("10 repite el de 1") << qint64(10) << true << u"1000000000009"_s;
    QTest::newRow("2") << qint64(2) << true << u"2000000000008"_s;
    QTest::newRow("72") << qint64(72) << true << u"7200000000007"_s;
    QTest::newRow("0") << qint64(0) << true << u"0000000000000"_s;
    // Eleven digits get one zero, "123456789010". Its weighted sum is 86, so the check digit is 4.
    QTest::newRow("once cifras") << qint64(12345678901) << true << u"1234567890104"_s;
    QTest::newRow("doce cifras") << qint64(999999999999) << true << u"9999999999994"_s;
    // The first twelve digits are kept and the last one is replaced. Their weighted sum is 92, so
    // the check digit is 8, not the typed 3.
    QTest::newRow("trece cifras: se corrige el control")
            << qint64(1234567890123) << true << u"1234567890128"_s;
    // More digits than fit give an empty string rather than a cut code.
    QTest::newRow("catorce cifras") << qint64(12345678901234) << true << QString();
    // EAN-8 uses seven digits and a check digit. For 1, "1000000" weighs 1×3 = 3, giving check
    // digit 7.
    QTest::newRow("EAN-8 de 1") << qint64(1) << false << u"10000007"_s;
    QTest::newRow("EAN-8 de 72") << qint64(72) << false << u"72000007"_s;
    QTest::newRow("EAN-8 siete cifras") << qint64(1234567) << false << u"12345670"_s;
    // With eight digits the eighth is replaced by the check digit of "1234567", which is 0.
    QTest::newRow("EAN-8 ocho cifras") << qint64(12345678) << false << u"12345670"_s;
    // Nine digits do not fit EAN-8, so the result is empty.
    QTest::newRow("EAN-8 nueve cifras") << qint64(123456789) << false << QString();
}

void TstGenerarCodigos::codigoEtiqueta()
{
    QFETCH(qint64, numero);
    QFETCH(bool, ean13);
    QFETCH(QString, codigo);
    QCOMPARE(::codigoEtiqueta(numero, ean13), codigo);
}

void TstGenerarCodigos::abrir_data()
{
    QTest::addColumn<QStringList>("lineas"); // of the section; empty: no settings file
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("desde");
    QTest::addColumn<bool>("ean13");
    // With no file the dialog opens with count 72, start 1 and EAN-13.
    QTest::newRow("sin fichero") << QStringList() << u"72"_s << u"1"_s << true;
    QTest::newRow("guardada EAN-8")
            << QStringList {u"Número=12"_s, u"Desde=4001"_s, u"EAN13=0"_s, u"EAN8=1"_s} << u"12"_s
            << u"4001"_s << false;
    QTest::newRow("desde de once cifras")
            << QStringList {u"Número=3"_s, u"Desde=84123456789"_s, u"EAN13=1"_s, u"EAN8=0"_s}
            << u"3"_s << u"84123456789"_s << true;
    // A run that ended past the typed limit saved a longer start, shown whole.
    QTest::newRow("desde de doce cifras")
            << QStringList {u"Número=72"_s, u"Desde=100000000071"_s, u"EAN13=1"_s, u"EAN8=0"_s}
            << u"72"_s << u"100000000071"_s << true;
    // A stored count of three characters is shown whole, past the typing limit of 2.
    QTest::newRow("número guardado de tres cifras")
            << QStringList {u"Número=150"_s} << u"150"_s << u"1"_s << true;
    // When both flags or neither are set, EAN-13 wins.
    QTest::newRow("las dos marcadas: EAN-13")
            << QStringList {u"EAN13=1"_s, u"EAN8=1"_s} << u"72"_s << u"1"_s << true;
    QTest::newRow("ninguna marcada: EAN-13")
            << QStringList {u"EAN13=0"_s, u"EAN8=0"_s} << u"72"_s << u"1"_s << true;
}

void TstGenerarCodigos::abrir()
{
    QFETCH(QStringList, lineas);
    QFETCH(QString, numero);
    QFETCH(QString, desde);
    QFETCH(bool, ean13);
    // Each line is split at its first '=' and written before the dialog is built, because the
    // dialog reads its settings while it is constructed.
    for (const QString &linea : std::as_const(lineas)) {
        const qsizetype igual = linea.indexOf(u'=');
        QVERIFY(escribirIniCadena(seccion, linea.left(igual), linea.mid(igual + 1)));
    }
    TformGenerarCodigos dialogo;
    QCOMPARE(dialogo.windowTitle(), u"Generación de códigos de barras"_s);
    QCOMPARE(dialogo.txtNumero->text(), numero);
    QCOMPARE(dialogo.txtDesde->text(), desde);
    // What is typed stays within 2 and 11 characters; a longer stored value is not cut.
    QCOMPARE(dialogo.txtNumero->maxLength(), std::max<int>(2, numero.size()));
    QCOMPARE(dialogo.txtDesde->maxLength(), std::max<int>(11, desde.size()));
    QCOMPARE(dialogo.rbEAN13->isChecked(), ean13);
    QCOMPARE(dialogo.rbEAN8->isChecked(), !ean13);
    // As the default button, "Generar" is what Enter presses.
    QVERIFY(dialogo.BGenerar->isDefault());
    QCOMPARE(dialogo.BGenerar->text(), u"&Generar"_s);
    QCOMPARE(dialogo.BCerrar->text(), u"&Cerrar"_s);
}

void TstGenerarCodigos::hoja_data()
{
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("desde");
    QTest::addColumn<bool>("ean13");
    QTest::addColumn<QStringList>("celdas"); // codes of the filled cells, from cell 1
    // The expected 72 cells are built with `codigoEtiqueta`, so this row checks the layout of a
    // full sheet against the function tested above.
    QStringList todas;
    for (int k = 1; k <= 72; ++k)
        todas << ::codigoEtiqueta(k, true);
    QTest::newRow("72 desde 1") << u"72"_s << u"1"_s << true << todas;
    QTest::newRow("3 desde 1") << u"3"_s << u"1"_s << true
                               << QStringList {u"1000000000009"_s, u"2000000000008"_s,
                                               u"3000000000007"_s};
    QTest::newRow("EAN-8") << u"2"_s << u"1"_s << false
                           << QStringList {u"10000007"_s, u"20000004"_s};
    QTest::newRow("once cifras") << u"2"_s << u"84123456789"_s << true
                                 << QStringList {u"8412345678905"_s, u"8412345679001"_s};
    // A count of zero still presents one page, with no elements on it.
    QTest::newRow("ninguno") << u"0"_s << u"1"_s << true << QStringList();
    // Spaces around both values are accepted: " 1" and "5 " give one code, that of 5.
    QTest::newRow("con blancos") << u" 1"_s << u"5 "_s << true << QStringList {u"5000000000005"_s};
}

void TstGenerarCodigos::hoja()
{
    QFETCH(QString, numero);
    QFETCH(QString, desde);
    QFETCH(bool, ean13);
    QFETCH(QStringList, celdas);
    TformGenerarCodigos dialogo;
    dialogo.txtNumero->setText(numero);
    dialogo.txtDesde->setText(desde);
    (ean13 ? dialogo.rbEAN13 : dialogo.rbEAN8)->setChecked(true);
    dialogo.BGenerar->click();

    QCOMPARE(mensajes_->registros(), QList<MensajesGrabados::Registro>());
    QCOMPARE(hojas_.size(), 1);
    const ModeloPaginas &modelo = hojas_.front();
    QCOMPARE(modelo.numeroPaginas(), 1);
    const PaginaInforme &pagina = modelo.paginas[0];
    // One element per filled cell and nothing else, so the page holds no stray elements.
    QCOMPARE(pagina.elementos.size(), size_t(celdas.size()));
    // All `celdasHojaEtiquetas` cells are looked up. Each one past the count must be missing.
    for (int k = 1; k <= celdasHojaEtiquetas; ++k) {
        const ElementoPagina *e = pagina.buscar(QString(u"celda"_s + QString::number(k)));
        QCOMPARE(e != nullptr, k <= celdas.size());
        if (!e)
            continue;
        QCOMPARE(e->tipo, TipoElemento::CodigoBarras);
        QCOMPARE(e->texto, celdas[k - 1]);
        // Each cell's box starts at the origin `origenCeldaEtiqueta` gives for its number.
        QCOMPARE(e->caja.topLeft(), origenCeldaEtiqueta(k));
    }
}

void TstGenerarCodigos::rechazos_data()
{
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("desde");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("texto");
    const int informacion = int(Mensajes::Tipo::Informacion);
    const int error = int(Mensajes::Tipo::Error);
    // A count over 72 is information, not an error, and nothing is generated.
    QTest::newRow("73") << u"73"_s << u"1"_s << informacion
                        << u"El número máximo a generar es de 72."_s;
    // The limit is checked before the start is read: "abc" as the start brings only the limit
    // message.
    QTest::newRow("99 con desde no numérico")
            << u"99"_s << u"abc"_s << informacion << u"El número máximo a generar es de 72."_s;
    QTest::newRow("número con letras")
            << u"1a"_s << u"1"_s << error << u"'1a' no es un número entero válido."_s;
    // An empty count is reported with empty quotes.
    QTest::newRow("número vacío") << QString() << u"1"_s << error
                                  << u"'' no es un número entero válido."_s;
    QTest::newRow("número negativo") << u"-1"_s << u"1"_s << error
                                     << u"'-1' no es válido: el número no puede ser negativo."_s;
    QTest::newRow("desde con letras")
            << u"5"_s << u"84x"_s << error << u"'84x' no es un número entero válido."_s;
    // A decimal such as "1,5" is refused like letters.
    QTest::newRow("desde decimal")
            << u"5"_s << u"1,5"_s << error << u"'1,5' no es un número entero válido."_s;
    QTest::newRow("desde negativo") << u"5"_s << u"-7"_s << error
                                    << u"'-7' no es válido: el número no puede ser negativo."_s;
}

void TstGenerarCodigos::rechazos()
{
    QFETCH(QString, numero);
    QFETCH(QString, desde);
    QFETCH(int, tipo);
    QFETCH(QString, texto);
    TformGenerarCodigos dialogo;
    dialogo.txtNumero->setText(numero);
    dialogo.txtDesde->setText(desde);
    // The slot is called directly and must record exactly one message and present nothing.
    dialogo.BGenerarClick();
    QCOMPARE(mensajes_->registros(),
             (QList<MensajesGrabados::Registro> {{Mensajes::Tipo(tipo), texto}}));
    QVERIFY(hojas_.isEmpty());
}

void TstGenerarCodigos::cerrar_data()
{
    QTest::addColumn<QString>("como");
    QTest::addColumn<bool>("guardar");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("desde");
    QTest::addColumn<bool>("ean13");
    QTest::newRow("Cerrar, sí") << u"boton"_s << true << u"3"_s << u"1"_s << true;
    QTest::newRow("Cerrar, no") << u"boton"_s << false << u"3"_s << u"1"_s << true;
    // The window's close box takes the same path as the buttons, here with EAN-8 chosen.
    QTest::newRow("cuadro de cierre, sí") << u"ventana"_s << true << u"72"_s << u"4001"_s << false;
    QTest::newRow("Escape, sí") << u"escape"_s << true << u"10"_s << u"84123456789"_s << true;
    QTest::newRow("Escape, no") << u"escape"_s << false << u"10"_s << u"1"_s << false;
    // When the count is not numeric, a yes still asks and then reports the count; nothing is
    // written.
    QTest::newRow("número no numérico, sí") << u"boton"_s << true << u"x"_s << u"1"_s << true;
}

void TstGenerarCodigos::cerrar()
{
    QFETCH(QString, como);
    QFETCH(bool, guardar);
    QFETCH(QString, numero);
    QFETCH(QString, desde);
    QFETCH(bool, ean13);
    TformGenerarCodigos dialogo;
    dialogo.txtNumero->setText(numero);
    dialogo.txtDesde->setText(desde);
    (ean13 ? dialogo.rbEAN13 : dialogo.rbEAN8)->setChecked(true);
    // The dialog is shown and exposed, so the Escape key reaches it and being hidden afterwards
    // means it closed.
    dialogo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialogo));
    // The answer is queued first because the save question is asked during the close.
    mensajes_->responder(guardar);
    if (como == u"boton")
        dialogo.BCerrar->click();
    else if (como == u"ventana")
        dialogo.close();
    else
        QTest::keyClick(&dialogo, Qt::Key_Escape);
    QVERIFY(!dialogo.isVisible());
    // Every way of closing ends as Rejected.
    QCOMPARE(dialogo.result(), int(QDialog::Rejected));

    // Asked once, however it was closed.
    bool convertible = false;
    // The count is parsed here to foresee both the error and the value written. For "x",
    // `convertible` stays false.
    const qint64 n = numero.toLongLong(&convertible);
    QList<MensajesGrabados::Registro> esperados {
            {Mensajes::Tipo::PreguntaSiNo, u"¿Desea guardar la configuración actual?"_s}};
    if (guardar && !convertible)
        esperados.append(
                {Mensajes::Tipo::Error, u"'"_s + numero + u"' no es un número entero válido."_s});
    QCOMPARE(mensajes_->registros(), esperados);
    const bool escrito = guardar && convertible;
    QCOMPARE(leerIniEntero(seccion, u"Número", -1), escrito ? n : -1);
    // The stored start is where the next run begins, start plus count: 84123456789 + 10 gives
    // 84123456799.
    QCOMPARE(leerIniEntero(seccion, u"Desde", -1), escrito ? desde.toLongLong() + n : -1);
    // The two flags are stored as opposite "1"/"0" strings. When nothing was written, both read
    // back as a null string.
    QCOMPARE(leerIniCadena(seccion, u"EAN13"), escrito ? (ean13 ? u"1"_s : u"0"_s) : QString());
    QCOMPARE(leerIniCadena(seccion, u"EAN8"), escrito ? (ean13 ? u"0"_s : u"1"_s) : QString());

    // The next opening continues where this run ended.
    if (escrito) {
        // A second dialog reads the same settings file, so it opens at the saved start with the
        // saved kind.
        TformGenerarCodigos otro;
        QCOMPARE(otro.txtDesde->text(), QString::number(desde.toLongLong() + n));
        QCOMPARE(otro.rbEAN13->isChecked(), ean13);
    }
}

void TstGenerarCodigos::superficieMuestraElUltimo()
{
    TformGenerarCodigos dialogo;
    // The drawing surface is 129×67 pixels before anything is generated.
    QCOMPARE(dialogo.imgCodigo->size(), QSize(129, 67));
    // Nothing drawn yet: no blank white sheet in the window.
    QVERIFY(dialogo.imgCodigo->pixmap().isNull());
    dialogo.txtNumero->setText(u"2"_s);
    dialogo.txtDesde->setText(u"1"_s);
    // After a run of two codes, the surface holds an image of the same 129×67 size.
    dialogo.BGenerarClick();
    const QImage superficie = dialogo.imgCodigo->pixmap().toImage();
    QCOMPARE(superficie.size(), QSize(129, 67));
    // Module 0 of every code is a guard bar at x = 11; nothing left of it above the digits.
    QCOMPARE(superficie.pixelColor(11, 30), QColor(Qt::black));
    // The column just left of the first guard bar is white.
    QCOMPARE(superficie.pixelColor(10, 30), QColor(Qt::white));
    // At y = 9 the guard bar's column is still white, so the bars start below that row.
    QCOMPARE(superficie.pixelColor(11, 9), QColor(Qt::white));
}

QTEST_MAIN(TstGenerarCodigos)
#include "tst_generarcodigos.moc"

/*
 * Runs the article edit view and the list deletions against a database created once per run and
 * emptied before every test. Settings are isolated in a temporary folder and messages are recorded
 * instead of shown. The session user is 7 with rights to modify. Each test sets the navigation
 * state with abrir(), which also fills the opening value, builds the view and calls preparar with
 * it. It then drives fields directly or by simulated keys and checks the stored row through SQL.
 * The article defaults point at catalogue code 1 in every test unless one test changes them.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "CodigoEan.h"
#include "Configuracion.h"
#include "DatosSesion.h"
#include "DibujoCodigoBarras.h"
#include "EstadoNavegacion.h"
#include "Formatos.h"
#include "ListasCompras.h"
#include "MensajesGrabados.h"
#include "Registro.h"
#include "RegistroListas.h"
#include "TablaResultado.h"
#include "TformLista.h"
#include "UnidadGArticulo.h"
#include "UnidadModuloDatos.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The article edit view and the article list's deletion against a real database: defaults of a
// new article, the duplicate key, the sale price from cost and margin, the VAT-inclusive price,
// the cost calculator, the barcode normalised, drawn and refused when another article has it,
// and the four refusals to delete an article in use.
// The opening value of the next view a test builds, as the registry's factory would hand it.
static AperturaVista apertura;

// The helpers insert rows, read a single value and open views. The members hold the database, the
// settings folder and the message recorder.
class TstArticulo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void nuevoTomaLaConfiguracion();
    void modificarMuestraNombres();
    void zoomSoloMira();
    void duplicadoMantieneVista();
    void precioVenta_data();
    void precioVenta();
    void precioConIva();
    void calculadoraConTeclado();
    void codigoBarras_data();
    void codigoBarras();
    void zoomDibujaSinCambiarElCodigo();
    void codigoDeOtroArticulo_data();
    void codigoDeOtroArticulo();
    void codigoBarrasLargoSeConserva_data();
    void codigoBarrasLargoSeConserva();
    void codigoBarrasTecleadoHasta13();
    void codigoCatalogoRequerido_data();
    void codigoCatalogoRequerido();
    void seleccionCatalogo_data();
    void seleccionCatalogo();
    void numerosConSusDecimales_data();
    void numerosConSusDecimales();
    void fechaModPrecioHoy_data();
    void fechaModPrecioHoy();
    void eliminar_data();
    void eliminar();
    void catalogoEnUso_data();
    void catalogoEnUso();

private:
    qint64 insertar(const QString &sql, const Parametros &parametros = {});
    qint64 articulo(const QString &nombre, const QVariant &codigoBarras = {},
                    double precioVenta = 0);
    QVariant valor(const QString &sql);
    static void abrir(const char *modo, qint64 codigo = 0);
    static void mostrar(QDialog &vista);
    static QLineEdit *campo(QDialog &vista, const char *columna);

    // Database for the whole run, created in initTestCase and emptied in init.
    BaseDatosPrueba bd_;
    // Holds the isolated settings for the whole run.
    QTemporaryDir carpeta_;
    // Recreated in init so recorded messages and queued answers start empty for each test.
    std::unique_ptr<MensajesGrabados> mensajes_;
};

// Settings are redirected to the temporary folder before the database is created and connected;
// the purchasing windows are registered afterwards.
void TstArticulo::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    registrarVentanasCompras();
}

// Before each test: an empty database, a fresh recorder, user 7 with modify rights, navigation
// reset, and the four article defaults at code 1, matching the rows articulo() refers to.
void TstArticulo::init()
{
    QVERIFY(bd_.vaciar());
    mensajes_ = std::make_unique<MensajesGrabados>();
    datosSesion().codigoUsuario = 7;
    datosSesion().puedeModificar = true;
    navegacion() = EstadoNavegacion();
    DatosConfiguracion &c = datosConfiguracion();
    c.articuloCodigoProveedor = 1;
    c.articuloCodigoFamilia = 1;
    c.articuloCodigoMarca = 1;
    c.articuloCodigoModelo = 1;
}

void TstArticulo::cleanup()
{
    // The lookup stub installed by seleccionCatalogo is removed so it cannot reach later tests;
    // dropping the recorder discards its messages.
    mensajes_.reset();
    abrirSeleccionCodigo = nullptr;
}

// Returns the generated code of the new row, or 0 after printing the database error, so callers
// check the result with > 0.
qint64 TstArticulo::insertar(const QString &sql, const Parametros &parametros)
{
    ResultadoEjecucion r;
    if (!md().bd.ejecutar(sql, parametros, &r)) {
        qWarning() << md().bd.ultimoError().texto;
        return 0;
    }
    return static_cast<qint64>(r.nuevoCodigo);
}

// An article of the initial catalogue rows (code 1 everywhere), shown by the list.
qint64 TstArticulo::articulo(const QString &nombre, const QVariant &codigoBarras,
                             double precioVenta)
{
    // Fixed values are cost 30, margin 40 and stock 5; the barcode and sale price come from the
    // arguments, and a null QVariant stores NULL.
    return insertar(
            u"INSERT INTO material (nombre, codigotercero, codigofamilia, codigomarca, "
            "codigomodelo, codigobarras, preciocompra, precioventa, porcentajebeneficio, "
            "stock) VALUES (:pNombre, 1, 1, 1, 1, :pBarras, 30, :pVenta, 40, 5)"_s,
            {{u"pNombre"_s, nombre}, {u"pBarras"_s, codigoBarras}, {u"pVenta"_s, precioVenta}});
}

// Reads the first column of the first row as text. A failed query or no row gives an invalid
// QVariant, and SQL NULL gives a null QString, so toString() shows NULL as "".
QVariant TstArticulo::valor(const QString &sql)
{
    TablaResultado t;
    if (!md().bd.consultar(sql, t) || t.vacia() || t.columnas() == 0)
        return {};
    if (t.columna(0).esNulo(0))
        return QVariant(QMetaType(QMetaType::QString));
    return t.texto(0, t.columna(0).nombre());
}

void TstArticulo::abrir(const char *modo, qint64 codigo)
{
    // Sets the mode and record code the view reads from navegacion() and builds apertura from the
    // same text, so both agree.
    navegacion().modoEdicion = QString::fromLatin1(modo);
    navegacion().codigoRegistro = codigo;
    apertura = AperturaVista::desdeTexto(navegacion().modoEdicion, codigo);
}

void TstArticulo::mostrar(QDialog &vista)
{
    // Shown and made active so focus checks and key clicks reach the view; the check fails if it
    // never becomes active.
    vista.show();
    QApplication::setActiveWindow(&vista);
    QVERIFY(QTest::qWaitForWindowActive(&vista));
}

QLineEdit *TstArticulo::campo(QDialog &vista, const char *columna)
{
    // Fields are found by object name, which is the column name.
    return vista.findChild<QLineEdit *>(QString::fromLatin1(columna));
}

// A new article takes its supplier, family, brand and model codes from the configuration. On
// accept it stores them with user 7, today's date at midnight and a stock of 0, and no message is
// shown.
void TstArticulo::nuevoTomaLaConfiguracion()
{
    const qint64 proveedor = insertar(
            u"INSERT INTO tercero (nombre, cif, tipo) VALUES ('Disur', 'A4177302', 'Proveedor')"_s);
    const qint64 familia = insertar(u"INSERT INTO familia (nombre) VALUES ('Portátiles')"_s);
    const qint64 marca = insertar(u"INSERT INTO marca (nombre) VALUES ('Nimbo')"_s);
    const qint64 modelo = insertar(u"INSERT INTO modelo (nombre) VALUES ('Air 13')"_s);
    DatosConfiguracion &c = datosConfiguracion();
    c.articuloCodigoProveedor = proveedor;
    c.articuloCodigoFamilia = familia;
    c.articuloCodigoMarca = marca;
    c.articuloCodigoModelo = modelo;

    abrir("nuevo");
    TformGArticulo vista;
    vista.preparar(apertura);
    QCOMPARE(vista.windowTitle(), u"Añadir Artículo..."_s);
    // The code field is hidden for a new article, whose code comes from the database.
    QVERIFY(!vista.campoCodigo()->isVisibleTo(&vista));
    QCOMPARE(campo(vista, "codigotercero")->text(), QString::number(proveedor));
    QCOMPARE(campo(vista, "codigofamilia")->text(), QString::number(familia));
    QCOMPARE(campo(vista, "codigomarca")->text(), QString::number(marca));
    QCOMPARE(campo(vista, "codigomodelo")->text(), QString::number(modelo));
    // The names wait until a code field is left.
    for (const char *columna : {"codigotercero", "codigofamilia", "codigomarca", "codigomodelo"})
        QVERIFY2(vista.campo(QString::fromLatin1(columna))->nombre->text().isEmpty(), columna);
    QVERIFY(vista.campoPrecioConIva()->text().isEmpty());
    // Collects the tab titles in order; if no tab widget is found the list is empty and the
    // comparison fails.
    const QStringList pestanas = [&] {
        QStringList t;
        const auto *p = vista.findChild<QTabWidget *>();
        for (int i = 0; p && i < p->count(); ++i)
            t << p->tabText(i);
        return t;
    }();
    QCOMPARE(pestanas, (QStringList {u"Datos"_s, u"Características"_s, u"Foto"_s}));

    campo(vista, "nombre")->setText(u"Portátil Nimbo Air 13"_s);
    QVERIFY(vista.BAceptarClick());
    TablaResultado fila;
    VERIFICAR_BD(md().bd.consultar(u"SELECT * FROM material"_s, fila), md().bd);
    QCOMPARE(fila.filas(), qsizetype(1));
    QCOMPARE(fila.entero(0, u"codigotercero"), proveedor);
    QCOMPARE(fila.entero(0, u"codigofamilia"), familia);
    QCOMPARE(fila.entero(0, u"codigomarca"), marca);
    QCOMPARE(fila.entero(0, u"codigomodelo"), modelo);
    QCOMPARE(fila.entero(0, u"codusuarioa"), 7);
    // The query returns 1 only when the stored fecha is today at 00:00:00.
    QCOMPARE(valor(u"SELECT DATE(fecha) = CURDATE() AND TIME(fecha) = '00:00:00' FROM material"_s)
                     .toString(),
             u"1"_s);
    // An empty stock is stored as 0.
    QCOMPARE(valor(u"SELECT stock FROM material"_s).toString(), u"0"_s);
    QVERIFY(mensajes_->registros().isEmpty());
}

// In modify mode the view shows the code and the catalogue names, with "Indeterminado" for the
// code-1 rows. An emptied code clears its name, and accepting writes a NULL stock back as 0 along
// with the modifying user.
void TstArticulo::modificarMuestraNombres()
{
    const qint64 marca = insertar(u"INSERT INTO marca (nombre) VALUES ('Cierzo')"_s);
    const qint64 codigo = articulo(u"Impresora"_s);
    // Stock is set to NULL directly so the save can be seen to replace it with 0.
    VERIFICAR_BD(md().bd.ejecutar(u"UPDATE material SET codigomarca = :pMarca, stock = NULL"_s,
                                  {{u"pMarca"_s, marca}}),
                 md().bd);
    abrir("modificar", codigo);
    {
        TformGArticulo vista;
        vista.preparar(apertura);
        QCOMPARE(vista.windowTitle(), u"Modificación de Artículo..."_s);
        QCOMPARE(vista.campoCodigo()->text(), QString::number(codigo));
        QCOMPARE(vista.campo(u"codigomarca"_s)->nombre->text(), u"Cierzo"_s);
        QCOMPARE(vista.campo(u"codigofamilia"_s)->nombre->text(), u"Indeterminado"_s);
        QCOMPARE(vista.campo(u"codigotercero"_s)->nombre->text(), u"Indeterminado"_s);
        // An empty brand code shows no name.
        campo(vista, "codigomarca")->clear();
        vista.refrescarNombre(*vista.campo(u"codigomarca"_s));
        QVERIFY(vista.campo(u"codigomarca"_s)->nombre->text().isEmpty());
        campo(vista, "codigomarca")->setText(QString::number(marca));
        QVERIFY(vista.BAceptarClick());
    }
    QCOMPARE(valor(u"SELECT stock FROM material"_s).toString(), u"0"_s);
    QCOMPARE(valor(u"SELECT codusuariom FROM material"_s).toString(), u"7"_s);
}

// In view mode there is no accept button, the fields are disabled, and the focus lands on Cancel
// once the view is shown.
void TstArticulo::zoomSoloMira()
{
    const qint64 codigo = articulo(u"Ratón"_s);
    abrir("zoom", codigo);
    TformGArticulo vista;
    vista.preparar(apertura);
    mostrar(vista);
    QCOMPARE(vista.windowTitle(), u"Visualización de Artículo..."_s);
    QVERIFY(!vista.botonAceptar()->isVisible());
    QVERIFY(!campo(vista, "nombre")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), vista.botonCancelar());
}

// A name, supplier, brand and model already stored together is refused with a warning. The view
// stays open in insert mode, keeps the typed values and puts the focus back on the name.
void TstArticulo::duplicadoMantieneVista()
{
    articulo(u"Radio"_s);
    abrir("nuevo");
    TformGArticulo vista;
    vista.preparar(apertura);
    mostrar(vista);
    campo(vista, "nombre")->setText(u"Radio"_s);
    campo(vista, "preciocompra")->setText(u"12,5"_s);
    campo(vista, "referencia")->setText(u"R-1"_s);
    QVERIFY(!vista.BAceptarClick());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             QStringList {u"Ya existe un artículo con este nombre, proveedor, marca y modelo."_s});
    QVERIFY(vista.isVisible());
    QCOMPARE(vista.registro().estado(), Registro::Estado::Insertar);
    QCOMPARE(QApplication::focusWidget(), campo(vista, "nombre"));
    QCOMPARE(campo(vista, "nombre")->text(), u"Radio"_s);
    QCOMPARE(campo(vista, "preciocompra")->text(), u"12,5"_s);
    QCOMPARE(campo(vista, "referencia")->text(), u"R-1"_s);
    // Still only the first article: the refused insert wrote nothing.
    QCOMPARE(valor(u"SELECT COUNT(*) FROM material"_s).toString(), u"1"_s);
    // Another supplier makes it a different article.
    campo(vista, "codigotercero")
            ->setText(QString::number(insertar(u"INSERT INTO tercero (nombre) VALUES ('Otro')"_s)));
    QVERIFY(vista.BAceptarClick());
    QCOMPARE(valor(u"SELECT COUNT(*) FROM material"_s).toString(), u"2"_s);
}

// Sale price is cost / (1 − margin/100), rounded to cents and shown with four decimals: 60 and 40
// give 60 / 0.6 = 100, and 10 and 30 give 14.2857… → 14,29. Margins of 100 and 120, a cost that is
// not a number, and zoom all leave the stored 55.
void TstArticulo::precioVenta_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("coste");
    QTest::addColumn<QString>("margen");
    QTest::addColumn<bool>("dejaMargen"); // the margin field is left, else the cost
    QTest::addColumn<QString>("venta"); // shown afterwards; the article had 55

    QTest::newRow("60 y 40 al dejar el coste")
            << u"modificar"_s << u"60"_s << u"40"_s << false << u"100,0000"_s;
    QTest::newRow("60 y 40 al dejar el margen")
            << u"modificar"_s << u"60"_s << u"40"_s << true << u"100,0000"_s;
    // The new view gets a typed sale price of 55, so a margin of 0 replaces it with the cost of
    // 10.
    QTest::newRow("nuevo, margen 0") << u"nuevo"_s << u"10"_s << u"0"_s << false << u"10,0000"_s;
    QTest::newRow("redondeado a céntimos")
            << u"modificar"_s << u"10"_s << u"30"_s << true << u"14,2900"_s;
    QTest::newRow("margen vacío cuenta 0")
            << u"modificar"_s << u"12,5"_s << QString() << false << u"12,5000"_s;
    QTest::newRow("margen 100 no cambia el precio")
            << u"modificar"_s << u"60"_s << u"100"_s << true << u"55,0000"_s;
    QTest::newRow("margen 120 no cambia el precio")
            << u"modificar"_s << u"60"_s << u"120"_s << false << u"55,0000"_s;
    QTest::newRow("coste que no es número")
            << u"modificar"_s << u"6x"_s << u"40"_s << false << u"55,0000"_s;
    QTest::newRow("zoom no calcula") << u"zoom"_s << u"60"_s << u"40"_s << false << u"55,0000"_s;
}

void TstArticulo::precioVenta()
{
    QFETCH(QString, modo);
    QFETCH(QString, coste);
    QFETCH(QString, margen);
    QFETCH(bool, dejaMargen);
    QFETCH(QString, venta);

    // The stored sale price is 55, which every row that does not calculate must still show.
    const qint64 codigo = articulo(u"Cable"_s, {}, 55);
    abrir(modo.toLatin1().constData(), codigo);
    TformGArticulo vista;
    vista.preparar(apertura);
    if (modo == u"nuevo") {
        campo(vista, "nombre")->setText(u"Cable nuevo"_s);
        campo(vista, "precioventa")->setText(u"55"_s);
    }
    campo(vista, "preciocompra")->setText(coste);
    campo(vista, "porcentajebeneficio")->setText(margen);
    // The exit handlers are called directly, standing in for the focus leaving the field.
    if (dejaMargen)
        vista.txtPorcentajeBeneficioExit();
    else
        vista.txtPrecioCompraExit();
    QCOMPARE(campo(vista, "precioventa")->text(), venta);
    QVERIFY(mensajes_->registros().isEmpty());

    // Zoom cannot accept and an unparsable cost has nothing to store, so only the calculating rows
    // are saved and read back.
    if (modo == u"zoom" || !analizarNumero(coste))
        return;
    QVERIFY(vista.BAceptarClick());
    const QString sql = modo == u"nuevo"
            ? u"SELECT precioventa FROM material WHERE nombre = 'Cable nuevo'"_s
            : u"SELECT precioventa FROM material"_s;
    QCOMPARE(valor(sql).toDouble(), *analizarNumero(venta));
}

// The VAT-inclusive price is read-only and empty at opening. 100 at 16% gives 116,00, and 1020,25
// at 21% gives 1234,5025, shown as 1.234,50 with two decimals and a thousands separator.
void TstArticulo::precioConIva()
{
    const qint64 codigo = articulo(u"Monitor"_s, {}, 100);
    abrir("modificar", codigo);
    TformGArticulo vista;
    vista.preparar(apertura);
    mostrar(vista);
    // Not filled when the view opens.
    QVERIFY(vista.campoPrecioConIva()->text().isEmpty());
    QVERIFY(vista.campoPrecioConIva()->isReadOnly());
    campo(vista, "porcentajeiva")->setText(u"16"_s);
    vista.txtPorcentajeIvaExit();
    QCOMPARE(vista.campoPrecioConIva()->text(), u"116,00"_s);
    // Leaving the sale price field by the keyboard shows it too.
    campo(vista, "precioventa")->setFocus();
    campo(vista, "precioventa")->setText(u"1020,25"_s);
    campo(vista, "porcentajeiva")->setText(u"21"_s);
    // Return in the sale price field, not a direct handler call, triggers this recalculation.
    QTest::keyClick(campo(vista, "precioventa"), Qt::Key_Return);
    QCOMPARE(vista.campoPrecioConIva()->text(), u"1.234,50"_s);
}

// "+" in the cost or stock field opens the calculator filled with the current cost. A net cost and
// a discount then set the cost: 200 less 15% gives 170, and 170 less 12,5% gives 148,75.
void TstArticulo::calculadoraConTeclado()
{
    const qint64 codigo = articulo(u"Router"_s, {}, 55);
    abrir("modificar", codigo);
    TformGArticulo vista;
    vista.preparar(apertura);
    mostrar(vista);
    QLineEdit *coste = campo(vista, "preciocompra");
    coste->setFocus();
    QTest::keyClick(coste, '+');
    QVERIFY(vista.panelCalculo()->isVisible());
    QCOMPARE(coste->text(), u"30,0000"_s); // the "+" is swallowed
    QCOMPARE(vista.campoPrecioCompraCalculo()->text(), u"30,0000"_s);
    QCOMPARE(QApplication::focusWidget(), vista.campoPrecioCompraCalculo());

    vista.campoPrecioCompraCalculo()->clear();
    QTest::keyClicks(vista.campoPrecioCompraCalculo(), u"200"_s);
    QTest::keyClick(vista.campoPrecioCompraCalculo(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), vista.campoDescuento());
    QTest::keyClicks(vista.campoDescuento(), u"15"_s);
    QTest::keyClick(vista.campoDescuento(), Qt::Key_Return);
    QVERIFY(!vista.panelCalculo()->isVisible());
    QCOMPARE(coste->text(), u"170,0000"_s);
    // Going to the calculator left the cost field, with the cost it had (30, margin 40); the
    // new cost waits until the cost or the margin is left again.
    QCOMPARE(campo(vista, "precioventa")->text(), u"50,0000"_s);
    coste->setFocus();
    QTest::keyClick(coste, Qt::Key_Return);
    // Leaving the cost now recalculates with the new value: 170 / (1 − 0.40) = 283,33.
    QCOMPARE(campo(vista, "precioventa")->text(), u"283,3300"_s);

    // From "Stock actual" too; "." typed becomes ",".
    QLineEdit *stock = campo(vista, "stock");
    stock->setFocus();
    QTest::keyClick(stock, '+');
    QVERIFY(vista.panelCalculo()->isVisible());
    QCOMPARE(vista.campoPrecioCompraCalculo()->text(), u"170,0000"_s);
    QTest::keyClick(vista.campoPrecioCompraCalculo(), Qt::Key_Return);
    // The "." typed in the discount field is shown as ",".
    QTest::keyClicks(vista.campoDescuento(), u"12.5"_s);
    QCOMPARE(vista.campoDescuento()->text(), u"12,5"_s);
    // Leaving the discount applies it without pressing Return.
    vista.txtDescuentoExit();
    QCOMPARE(coste->text(), u"148,7500"_s);
    QVERIFY(vista.BAceptarClick());
    QCOMPARE(valor(u"SELECT preciocompra FROM material"_s).toDouble(), 148.75);
}

// Codes of 7 or 12 digits get a check digit added; codes of 8 or 13 digits get their last digit
// replaced by the right one. Other lengths, or codes with letters, are stored as typed and not
// drawn. Each case runs in both new and modify modes.
void TstArticulo::codigoBarras_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<bool>("dibujado");

    struct Caso
    {
        const char *nombre;
        QString tecleado;
        QString guardado;
        bool dibujado;
    };
    const Caso casos[] = {
            {"12 dígitos", u"590123412345"_s, u"5901234123457"_s, true},
            {"13 con control errado", u"5901234123450"_s, u"5901234123457"_s, true},
            {"13 con control bueno", u"4006381333931"_s, u"4006381333931"_s, true},
            {"7 dígitos", u"1234567"_s, u"12345670"_s, true},
            {"8 con control errado", u"96385071"_s, u"96385074"_s, true},
            {"10 caracteres", u"1234567890"_s, u"1234567890"_s, false},
            {"13 con letra", u"590123412345A"_s, u"590123412345A"_s, false},
            {"12 con letra", u"59012341234X"_s, u"59012341234X"_s, false},
    };
    for (const char *modo : {"nuevo", "modificar"}) {
        for (const Caso &c : casos)
            QTest::addRow("%s, %s", modo, c.nombre)
                    << QString::fromLatin1(modo) << c.tecleado << c.guardado << c.dibujado;
    }
}

void TstArticulo::codigoBarras()
{
    QFETCH(QString, modo);
    QFETCH(QString, tecleado);
    QFETCH(QString, guardado);
    QFETCH(bool, dibujado);

    // An empty code draws the blank image used for codes that cannot be encoded.
    const QImage blanco = dibujarCodigoBarras({});
    const QImage esperado = dibujado ? dibujarCodigoBarras(guardado) : blanco;
    {
        if (modo == u"nuevo") {
            abrir("nuevo");
            TformGArticulo vista;
            vista.preparar(apertura);
            campo(vista, "nombre")->setText(u"Escáner"_s);
            campo(vista, "codigobarras")->setText(tecleado);
            vista.txtCodigoBarrasExit();
            QCOMPARE(campo(vista, "codigobarras")->text(), guardado);
            QCOMPARE(vista.imagenCodigoBarras(), esperado);
            QVERIFY(vista.BAceptarClick());
        } else {
            // Stored as typed by someone else; opening the view corrects it.
            abrir("modificar", articulo(u"Escáner"_s, tecleado));
            TformGArticulo vista;
            vista.preparar(apertura);
            // codigoBarrasInicial keeps the code as stored, while the field already shows it
            // corrected.
            QCOMPARE(vista.codigoBarrasInicial(), tecleado);
            QCOMPARE(campo(vista, "codigobarras")->text(), guardado);
            QCOMPARE(vista.imagenCodigoBarras(), esperado);
            // The label on screen holds the same image as imagenCodigoBarras.
            QCOMPARE(vista.findChild<QLabel *>(u"imgCodigoBarras"_s)->pixmap().toImage(), esperado);
            QVERIFY(vista.BAceptarClick());
        }
    }
    QCOMPARE(valor(u"SELECT codigobarras FROM material"_s).toString(), guardado);
    QVERIFY(mensajes_->registros().isEmpty());
}

// In zoom the code is drawn normalised, but the field and the stored value keep the 12 digits,
// even after the field's exit handler runs.
void TstArticulo::zoomDibujaSinCambiarElCodigo()
{
    const qint64 codigo = articulo(u"Tóner"_s, u"590123412345"_s);
    abrir("zoom", codigo);
    {
        TformGArticulo vista;
        vista.preparar(apertura);
        QCOMPARE(campo(vista, "codigobarras")->text(), u"590123412345"_s);
        QCOMPARE(vista.imagenCodigoBarras(), dibujarCodigoBarras(u"5901234123457"));
        vista.txtCodigoBarrasExit();
        QCOMPARE(campo(vista, "codigobarras")->text(), u"590123412345"_s);
        vista.BCancelarClick();
    }
    QCOMPARE(valor(u"SELECT codigobarras FROM material"_s).toString(), u"590123412345"_s);
}

// A barcode already stored on another article is refused, also after completion (12 digits become
// the other's 13) and when only the letter case differs. An unchanged code and an empty one are
// not checked.
void TstArticulo::codigoDeOtroArticulo_data()
{
    QTest::addColumn<QString>("delOtro");
    QTest::addColumn<QString>("propio"); // the article's code when the view opens
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<bool>("rechazado");

    QTest::newRow("el mismo EAN-13")
            << u"5901234123457"_s << QString() << u"5901234123457"_s << true;
    QTest::newRow("el mismo tras completarlo")
            << u"5901234123457"_s << QString() << u"590123412345"_s << true;
    QTest::newRow("otra caja") << u"abc-123"_s << QString() << u"ABC-123"_s << true;
    QTest::newRow("otro código") << u"5901234123457"_s << QString() << u"4006381333931"_s << false;
    QTest::newRow("sin cambiar, aunque el otro lo tenga")
            << u"4006381333931"_s << u"4006381333931"_s << u"4006381333931"_s << false;
    QTest::newRow("vacío no se comprueba") << QString() << u"4006381333931"_s << QString() << false;
}

void TstArticulo::codigoDeOtroArticulo()
{
    QFETCH(QString, delOtro);
    QFETCH(QString, propio);
    QFETCH(QString, tecleado);
    QFETCH(bool, rechazado);

    // The other article is stored first, with NULL when delOtro is empty; the two articles differ
    // only in name and barcode.
    articulo(u"Otro"_s, delOtro.isEmpty() ? QVariant() : QVariant(delOtro));
    const qint64 codigo = articulo(u"Este"_s, propio.isEmpty() ? QVariant() : QVariant(propio));
    abrir("modificar", codigo);
    TformGArticulo vista;
    vista.preparar(apertura);
    mostrar(vista);
    QLineEdit *barras = campo(vista, "codigobarras");
    barras->setText(tecleado);
    // Focus is moved off the barcode so a refusal can be seen to bring it back.
    campo(vista, "nombre")->setFocus();
    // Accepted while "Características" is in front.
    auto *pestanas = vista.findChild<QTabWidget *>();
    pestanas->setCurrentIndex(1);
    QCOMPARE(vista.BAceptarClick(), !rechazado);
    if (rechazado) {
        QCOMPARE(mensajes_->registros(),
                 (QList<MensajesGrabados::Registro> {
                         {Mensajes::Tipo::Aviso,
                          u"El código de barras introducido pertenece a otro artículo."_s}}));
        // On refusal the view returns to the "Datos" tab and puts the focus on the barcode field.
        QCOMPARE(pestanas->tabText(pestanas->currentIndex()), u"Datos"_s);
        QCOMPARE(QApplication::focusWidget(), barras);
        QVERIFY(vista.isVisible());
    } else {
        QVERIFY(mensajes_->registros().isEmpty());
    }
    const QString guardado = valor(u"SELECT codigobarras FROM material WHERE codigo = "_s
                                   + QString::number(codigo))
                                     .toString();
    // Refused, the row keeps its original code; accepted, it stores the typed code normalised when
    // possible, otherwise as typed.
    QCOMPARE(guardado, rechazado ? propio : normalizarCodigoEan(tecleado).value_or(tecleado));
}

// Codes longer than 13 characters, written straight to the table.
void TstArticulo::codigoBarrasLargoSeConserva_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("guardado"); // stored by other means than the view

    QTest::newRow("modificar, 14 dígitos") << u"modificar"_s << u"59012341234571"_s;
    QTest::newRow("modificar, 30 caracteres")
            << u"modificar"_s << u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"_s;
    QTest::newRow("zoom, 14 dígitos") << u"zoom"_s << u"59012341234571"_s;
}

void TstArticulo::codigoBarrasLargoSeConserva()
{
    QFETCH(QString, modo);
    QFETCH(QString, guardado);

    // articulo() runs before abrir(), so the view opens on the row just inserted.
    abrir(qPrintable(modo), articulo(u"Lector"_s, guardado));
    {
        TformGArticulo vista;
        vista.preparar(apertura);
        mostrar(vista);
        QLineEdit *barras = campo(vista, "codigobarras");
        // Shown whole, neither completed nor drawn.
        QCOMPARE(barras->text(), guardado);
        QCOMPARE(vista.imagenCodigoBarras(), dibujarCodigoBarras({}));
        if (modo == u"modificar") {
            // Typing cannot make it longer than it is.
            barras->setFocus();
            // The cursor goes to the end so the 9 would be added after the last character.
            barras->end(false);
            QTest::keyClick(barras, Qt::Key_9);
            QCOMPARE(barras->text(), guardado);
            QVERIFY(vista.BAceptarClick());
        } else {
            vista.BCancelarClick();
        }
    }
    QCOMPARE(valor(u"SELECT codigobarras FROM material"_s).toString(), guardado);
    QVERIFY(mensajes_->registros().isEmpty());
}

// Typed keys stop at 13 characters: the 14th digit of 59012341234571 is dropped.
void TstArticulo::codigoBarrasTecleadoHasta13()
{
    abrir("nuevo");
    TformGArticulo vista;
    vista.preparar(apertura);
    mostrar(vista);
    QLineEdit *barras = campo(vista, "codigobarras");
    barras->setFocus();
    QTest::keyClicks(barras, u"59012341234571"_s);
    QCOMPARE(barras->text(), u"5901234123457"_s);
}

// Each required catalogue code, in new and modify modes, with the field label its warning names.
void TstArticulo::codigoCatalogoRequerido_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QString>("etiqueta");

    for (const char *modo : {"nuevo", "modificar"}) {
        QTest::addRow("%s, familia", modo)
                << QString::fromLatin1(modo) << u"codigofamilia"_s << u"Familia"_s;
        QTest::addRow("%s, marca", modo)
                << QString::fromLatin1(modo) << u"codigomarca"_s << u"Marca"_s;
        QTest::addRow("%s, modelo", modo)
                << QString::fromLatin1(modo) << u"codigomodelo"_s << u"Modelo"_s;
        QTest::addRow("%s, proveedor", modo)
                << QString::fromLatin1(modo) << u"codigotercero"_s << u"Proveedor"_s;
    }
}

void TstArticulo::codigoCatalogoRequerido()
{
    QFETCH(QString, modo);
    QFETCH(QString, columna);
    QFETCH(QString, etiqueta);

    // An article just like the one the view would store, but for the emptied code: without the
    // check the unique key would let the copy in.
    QVERIFY(articulo(u"Radio"_s) > 0);
    // In modify mode a second article with another name is opened, so renaming it to "Radio" would
    // collide with the first.
    abrir(qPrintable(modo), modo == u"nuevo" ? 0 : articulo(u"Radio portátil"_s));
    TformGArticulo vista;
    vista.preparar(apertura);
    mostrar(vista);
    campo(vista, "nombre")->setText(u"Radio"_s);
    QLineEdit *codigo = campo(vista, qPrintable(columna));
    codigo->clear();
    auto *pestanas = vista.findChild<QTabWidget *>();
    // The second tab is put in front so the refusal can be seen to bring back the first.
    pestanas->setCurrentIndex(1);

    QVERIFY(!vista.BAceptarClick());
    QCOMPARE(mensajes_->registros(),
             (QList<MensajesGrabados::Registro> {
                     {Mensajes::Tipo::Aviso,
                      u"El campo '"_s + etiqueta + u"' debe tener un valor."_s}}));
    QCOMPARE(pestanas->tabText(pestanas->currentIndex()), u"Datos"_s);
    QCOMPARE(QApplication::focusWidget(), codigo);
    QVERIFY(vista.isVisible());
    QCOMPARE(valor(u"SELECT COUNT(*) FROM material WHERE nombre = 'Radio'"_s).toString(), u"1"_s);
    // No row has the emptied column NULL: the refused save wrote nothing.
    QCOMPARE(valor(u"SELECT COUNT(*) FROM material WHERE "_s + columna + u" IS NULL"_s).toString(),
             u"0"_s);
}

// For each catalogue code field: the selection entity value the lookup must receive, the insert
// for the row it returns, and that row's name.
void TstArticulo::seleccionCatalogo_data()
{
    QTest::addColumn<QString>("columna");
    QTest::addColumn<int>("entidad");
    QTest::addColumn<QString>("insercion"); // the row the lookup returns
    QTest::addColumn<QString>("nombre");

    QTest::newRow("proveedor") << u"codigotercero"_s << 10
                               << u"INSERT INTO tercero (nombre, tipo) VALUES (:p, 'Proveedor')"_s
                               << u"Suministros Levante"_s;
    QTest::newRow("familia") << u"codigofamilia"_s << 90
                             << u"INSERT INTO familia (nombre) VALUES (:p)"_s << u"Impresoras"_s;
    QTest::newRow("marca") << u"codigomarca"_s << 50 << u"INSERT INTO marca (nombre) VALUES (:p)"_s
                           << u"Cierzo"_s;
    QTest::newRow("modelo") << u"codigomodelo"_s << 80
                            << u"INSERT INTO modelo (nombre) VALUES (:p)"_s << u"MF-450"_s;
}

void TstArticulo::seleccionCatalogo()
{
    QFETCH(QString, columna);
    QFETCH(int, entidad);
    QFETCH(QString, insercion);
    QFETCH(QString, nombre);

    const qint64 elegido = insertar(insercion, {{u"p"_s, nombre}});
    // Above 1, so the chosen row differs from the default code 1 already in the field.
    QVERIFY(elegido > 1);
    QList<int> entidades;
    QList<QWidget *> focos;
    // The stub records the entity asked for and the widget holding the focus at that moment, and
    // returns the new row's code.
    abrirSeleccionCodigo = [&](EntidadSeleccion e, QWidget *) {
        entidades << static_cast<int>(e);
        focos << QApplication::focusWidget();
        return elegido;
    };
    abrir("nuevo");
    TformGArticulo vista;
    vista.preparar(apertura);
    mostrar(vista);
    QLineEdit *codigo = campo(vista, qPrintable(columna));
    QLabel *etiquetaNombre = vista.campo(columna)->nombre;

    // "+" in the field, swallowed.
    codigo->setFocus();
    // "+" in the code field runs the lookup; the character is not kept, and the field takes the
    // returned code and its name.
    QTest::keyClick(codigo, '+');
    QCOMPARE(codigo->text(), QString::number(elegido));
    QCOMPARE(etiquetaNombre->text(), nombre);

    // The button beside the field first puts the focus on it.
    codigo->setText(u"1"_s);
    etiquetaNombre->clear();
    campo(vista, "nombre")->setFocus();
    // The lookup button is the second item in the field's row layout.
    QHBoxLayout *fila = vista.filaCampo(columna);
    auto *boton = fila ? qobject_cast<QToolButton *>(fila->itemAt(1)->widget()) : nullptr;
    QVERIFY(boton);
    boton->click();
    // Two lookups in all, both with the focus on the code field: the button moved the focus there
    // before calling.
    QCOMPARE(focos, (QList<QWidget *> {codigo, codigo}));
    QCOMPARE(entidades, (QList<int> {entidad, entidad}));
    QCOMPARE(codigo->text(), QString::number(elegido));
    QCOMPARE(etiquetaNombre->text(), nombre);

    campo(vista, "nombre")->setText(u"Impresora"_s);
    QVERIFY(vista.BAceptarClick());
    QCOMPARE(valor(u"SELECT "_s + columna + u" FROM material"_s).toString(),
             QString::number(elegido));
}

// Decimals shown per column: four for cost and sale price with no thousands separator, one for the
// VAT percentage (4.75 shows as 4,8), and two for the stock fields.
void TstArticulo::numerosConSusDecimales_data()
{
    QTest::addColumn<QString>("columna");
    QTest::addColumn<double>("guardado");
    QTest::addColumn<QString>("mostrado");

    QTest::newRow("coste") << u"preciocompra"_s << 12.5 << u"12,5000"_s;
    QTest::newRow("coste sin separador de miles") << u"preciocompra"_s << 1234.5 << u"1234,5000"_s;
    QTest::newRow("PVP con más decimales") << u"precioventa"_s << 12.34567 << u"12,3457"_s;
    QTest::newRow("% IVA") << u"porcentajeiva"_s << 21.0 << u"21,0"_s;
    QTest::newRow("% IVA redondeado") << u"porcentajeiva"_s << 4.75 << u"4,8"_s;
    QTest::newRow("stock") << u"stock"_s << 3.14159 << u"3,14"_s;
    QTest::newRow("stock negativo") << u"stock"_s << -1.5 << u"-1,50"_s;
    QTest::newRow("stock mínimo") << u"stockminimo"_s << 2.0 << u"2,00"_s;
}

void TstArticulo::numerosConSusDecimales()
{
    QFETCH(QString, columna);
    QFETCH(double, guardado);
    QFETCH(QString, mostrado);

    const qint64 codigo = articulo(u"Monitor"_s);
    VERIFICAR_BD(md().bd.ejecutar(u"UPDATE material SET "_s + columna + u" = :p"_s,
                                  {{u"p"_s, guardado}}),
                 md().bd);
    abrir("modificar", codigo);
    {
        TformGArticulo vista;
        vista.preparar(apertura);
        QCOMPARE(campo(vista, qPrintable(columna))->text(), mostrado);
        // Shown and not touched: the column keeps every decimal it had.
        QVERIFY(vista.BAceptarClick());
    }
    TablaResultado t;
    VERIFICAR_BD(md().bd.consultar(u"SELECT "_s + columna + u" v FROM material"_s, t), md().bd);
    // Compared exactly: accepting the untouched view must not round the column to what was shown.
    QCOMPARE(t.real(0, u"v"), guardado);
    QVERIFY(mensajes_->registros().isEmpty());
}

// Either an empty or an older price change date; the "Hoy" button must set today in both cases.
void TstArticulo::fechaModPrecioHoy_data()
{
    QTest::addColumn<QVariant>("guardada");
    QTest::newRow("vacía") << QVariant();
    QTest::newRow("antigua") << QVariant(QDateTime(QDate(2020, 3, 4), QTime(0, 0)));
}

// The calendar of the price change date has a "Hoy" button that sets today and closes the popup,
// and accepting stores today.
void TstArticulo::fechaModPrecioHoy()
{
    QFETCH(QVariant, guardada);

    const qint64 codigo = articulo(u"Portátil"_s);
    VERIFICAR_BD(
            md().bd.ejecutar(u"UPDATE material SET fechamodprecio = :p"_s, {{u"p"_s, guardada}}),
            md().bd);
    abrir("modificar", codigo);
    {
        TformGArticulo vista;
        vista.preparar(apertura);
        auto *fecha = vista.findChild<QDateTimeEdit *>(u"fechamodprecio"_s);
        QVERIFY(fecha && fecha->calendarWidget());
        auto *hoy = fecha->calendarWidget()->findChild<QPushButton *>(u"bHoy"_s);
        QVERIFY(hoy);
        QCOMPARE(hoy->text(), u"Hoy"_s);
        // It picks the day and closes the calendar, as a click on a day does.
        QWidget *desplegable = fecha->calendarWidget()->window();
        // The calendar lives in its own popup window, not inside the view.
        QVERIFY(desplegable != &vista);
        // Shown by hand, standing in for opening the drop-down.
        desplegable->show();
        QVERIFY(QTest::qWaitForWindowExposed(desplegable));
        hoy->click();
        QCOMPARE(fecha->date(), QDate::currentDate());
        QVERIFY(!desplegable->isVisible());
        QVERIFY(vista.BAceptarClick());
    }
    QCOMPARE(valor(u"SELECT fechamodprecio = CURDATE() FROM material"_s).toString(), u"1"_s);
}

// The line tables that refer to the article, and the warnings expected. The warnings come one per
// table in a fixed order (invoices, supplier invoices, client delivery notes, supplier delivery
// notes), whatever the insert order. No warnings means the deletion is asked about and carried
// out.
void TstArticulo::eliminar_data()
{
    QTest::addColumn<QStringList>("tablas"); // line tables that name the article
    QTest::addColumn<QStringList>("avisos");

    const QString p = u"El Artículo [Disco SSD] no se puede eliminar ya que existe en "_s;
    QTest::newRow("sin uso") << QStringList() << QStringList();
    QTest::newRow("facturas") << QStringList {u"facturadetalle"_s}
                              << QStringList {p + u"facturas."_s};
    QTest::newRow("facturas de proveedores") << QStringList {u"facturaproveedordetalle"_s}
                                             << QStringList {p + u"facturas de proveedores."_s};
    QTest::newRow("albaranes de clientes") << QStringList {u"partetrabajomaterial"_s}
                                           << QStringList {p + u"albaranes de clientes."_s};
    QTest::newRow("solo albaranes de proveedores")
            << QStringList {u"albaranproveedordetalle"_s}
            << QStringList {p + u"albaranes de proveedores."_s};
    QTest::newRow("facturas y albaranes de proveedores")
            << QStringList {u"albaranproveedordetalle"_s, u"facturadetalle"_s}
            << QStringList {p + u"facturas."_s, p + u"albaranes de proveedores."_s};
    QTest::newRow("las cuatro, en su orden")
            << QStringList {u"partetrabajomaterial"_s, u"albaranproveedordetalle"_s,
                            u"facturaproveedordetalle"_s, u"facturadetalle"_s}
            << QStringList {p + u"facturas."_s, p + u"facturas de proveedores."_s,
                            p + u"albaranes de clientes."_s, p + u"albaranes de proveedores."_s};
}

void TstArticulo::eliminar()
{
    QFETCH(QStringList, tablas);
    QFETCH(QStringList, avisos);

    articulo(u"Tarjeta de red"_s);
    const qint64 codigo = articulo(u"Disco SSD"_s);
    const qint64 otro = articulo(u"Otro disco"_s);
    // Lines of another article never count.
    for (const QString &t :
         {u"facturadetalle"_s, u"facturaproveedordetalle"_s, u"albaranproveedordetalle"_s}) {
        QVERIFY(insertar(u"INSERT INTO "_s + t + u" (codigomaterial) VALUES (:p)"_s,
                         {{u"p"_s, otro}})
                > 0);
    }
    for (const QString &t : tablas) {
        // partetrabajomaterial also takes a work order code; the other line tables take only the
        // article.
        const QString sql = t == u"partetrabajomaterial"
                ? u"INSERT INTO partetrabajomaterial (codigopartetrabajo, codigomaterial) "
                  "VALUES (1, :p)"_s
                : u"INSERT INTO "_s + t + u" (codigomaterial) VALUES (:p)"_s;
        QVERIFY(insertar(sql, {{u"p"_s, codigo}}) > 0);
    }

    // The article list is found by its registered class name.
    const DefinicionLista *definicion = buscarLista(u"TformMaterial");
    QVERIFY(definicion);
    TformLista lista(*definicion);
    const QAction *imprimir = lista.accion(u"ActImprimir"_s);
    // The print action is in the toolbar but starts disabled.
    QVERIFY(imprimir && imprimir->text() == u"Imprimir" && !imprimir->isEnabled()
            && lista.barra()->actions().contains(imprimir));
    // The article is selected so the deletion acts on it.
    QVERIFY(lista.localizar(codigo));
    if (avisos.isEmpty())
        mensajes_->responder(true);
    lista.ActEliminarExecute();
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso), avisos);
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::PreguntaSiNo),
             avisos.isEmpty()
                     ? QStringList {u"¿Está seguro que desea eliminar el Artículo: Disco SSD?"_s}
                     : QStringList());
    QCOMPARE(valor(u"SELECT COUNT(*) FROM material WHERE codigo = "_s + QString::number(codigo))
                     .toString(),
             avisos.isEmpty() ? u"0"_s : u"1"_s);
    // Three articles were inserted: a deletion leaves two, and a refusal keeps three.
    QCOMPARE(valor(u"SELECT COUNT(*) FROM material"_s).toString(),
             avisos.isEmpty() ? u"2"_s : u"3"_s);
}

// The family, brand and model lists, with the warning each gives when an article uses the row.
void TstArticulo::catalogoEnUso_data()
{
    QTest::addColumn<QString>("clase");
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QString>("aviso");

    QTest::newRow("familia") << u"TformFamilia"_s << u"familia"_s << u"codigofamilia"_s
                             << u"El Familia [Usada] no se puede eliminar ya que existe en "
                                "artículos."_s;
    QTest::newRow("marca") << u"TformMarca"_s << u"marca"_s << u"codigomarca"_s
                           << u"El Marca [Usada] no se puede eliminar ya que existe en "
                              "artículos."_s;
    QTest::newRow("modelo") << u"TformModelo"_s << u"modelo"_s << u"codigomodelo"_s
                            << u"El Modelo [Usada] no se puede eliminar ya que existe en "
                               "artículos."_s;
}

void TstArticulo::catalogoEnUso()
{
    QFETCH(QString, clase);
    QFETCH(QString, tabla);
    QFETCH(QString, columna);
    QFETCH(QString, aviso);

    // Two rows per catalogue: one assigned to an article, one unused.
    const qint64 usada = insertar(u"INSERT INTO "_s + tabla + u" (nombre) VALUES ('Usada')"_s);
    const qint64 libre = insertar(u"INSERT INTO "_s + tabla + u" (nombre) VALUES ('Libre')"_s);
    const qint64 articuloUsa = articulo(u"Con catálogo"_s);
    VERIFICAR_BD(
            md().bd.ejecutar(u"UPDATE material SET "_s + columna + u" = :p WHERE codigo = :c"_s,
                             {{u"p"_s, usada}, {u"c"_s, articuloUsa}}),
            md().bd);
    const DefinicionLista *definicion = buscarLista(clase);
    QVERIFY(definicion);
    TformLista lista(*definicion);

    // Deleting the used row is refused with the warning, and no confirmation is asked.
    QVERIFY(lista.localizar(usada));
    lista.ActEliminarExecute();
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso), QStringList {aviso});
    QVERIFY(mensajes_->textos(Mensajes::Tipo::PreguntaSiNo).isEmpty());

    // Recorded messages are cleared so the second deletion's messages are checked alone.
    mensajes_->limpiar();
    QVERIFY(lista.localizar(libre));
    mensajes_->responder(true);
    lista.ActEliminarExecute();
    QVERIFY(mensajes_->textos(Mensajes::Tipo::Aviso).isEmpty());
    // Only the used row remains.
    QCOMPARE(valor(u"SELECT COUNT(*) FROM "_s + tabla + u" WHERE codigo IN ("_s
                   + QString::number(usada) + u", "_s + QString::number(libre) + u')')
                     .toString(),
             u"1"_s);
}

// Creates the application object and runs every test slot.
QTEST_MAIN(TstArticulo)
#include "tst_articulo.moc"

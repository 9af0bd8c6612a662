/*
 * Tests the customer invoice window and its line window together against a real test database.
 * init empties the database, fixes the numbering, VAT and tax-agency settings, and seeds the
 * customers, series, articles, technicians and work orders that the tests' numbers are worked
 * from. The line window is registered with a test factory, so when the invoice opens a line, the
 * test's enLaLinea callback runs inside that window, or the window cancels itself. Helpers read
 * single values back from the database, and facturaGuardada gives a test a validated, stored
 * header to build on. The print, preview and callback hooks are reset after each test.
 */
#include "BaseDatosPrueba.h"
#include "Configuracion.h"
#include "DatosSesion.h"
#include "EditorCampo.h"
#include "EnvioRegistros.h"
#include "EstadoNavegacion.h"
#include "Formatos.h"
#include "ListasVentas.h"
#include "MensajesGrabados.h"
#include "Numeracion.h"
#include "PanelLineas.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "RegistroFacturacion.h"
#include "RegistroListas.h"
#include "TablaResultado.h"
#include "TformLista.h"
#include "UnidadGCobro.h"
#include "UnidadGContador.h"
#include "UnidadGFactura.h"
#include "UnidadGFacturaLinea.h"
#include "UnidadGSerie.h"
#include "UnidadModuloDatos.h"
#include "VistaPreviaInforme.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

using Posiciones = std::array<int, 3>;

namespace {

// What a test does in the line window the invoice opens, while it is on screen.
std::function<void(TformGFacturaLinea &)> enLaLinea;
// Counts the line windows the factory has built; tests zero it or compare it to tell whether the
// invoice opened a line window at all.
int lineasAbiertas = 0;

// Builds line windows in place of the real factory. The zero-delay timer fires only once an event
// loop runs; for a window the invoice opens modally, that is the window's own loop, so the
// callback acts on a window already on screen. With no callback, the window cancels itself so the
// invoice's call returns.
std::unique_ptr<QDialog> fabricarLineaPrueba(QWidget *padre)
{
    auto v = std::make_unique<TformGFacturaLinea>(padre);
    ++lineasAbiertas;
    // The window is the timer's context object, so if it is destroyed before the timer fires, the
    // callback is dropped rather than run on a dead window.
    QTimer::singleShot(0, v.get(), [v = v.get()] {
        if (enLaLinea)
            enLaLinea(*v);
        else
            v->BCancelarClick();
    });
    return v;
}

// Finds a field by its object name; null comes back if no child has that name.
QLineEdit *linea(QWidget *vista, const QString &nombre)
{
    return vista->findChild<QLineEdit *>(nombre);
}

// Reads the first column of the first row as a number. A failed query, no rows or a NULL all give
// -999, a value no test expects, so such a case fails the comparison instead of reading a row that
// is not there.
double real(Conexion &bd, const QString &sql, const Parametros &p = {})
{
    TablaResultado r;
    if (!bd.consultar(sql, p, r) || r.filas() == 0 || r.columna(0).esNulo(0))
        return -999;
    return r.columna(0).comoReal(0);
}

// Same as real, but for text. Failure, no rows and NULL all give an empty string, so tests cannot
// tell them apart from stored empty text.
QString texto(Conexion &bd, const QString &sql, const Parametros &p = {})
{
    TablaResultado r;
    if (!bd.consultar(sql, p, r) || r.filas() == 0 || r.columna(0).esNulo(0))
        return {};
    return r.columna(0).texto(0);
}

} // namespace

// The customer invoice and its lines against a real server: numbering, the customer's
// defaults, lines with their stock and the stored totals in one transaction, work-order lines,
// the collection shortcut.
class TstFactura : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void numeracion_data();
    void numeracion();
    void contadorDeOtroPuesto();
    void nuevaSerie();
    void ordenTabulacion();
    void numeroRepetido_data();
    void numeroRepetido();
    void clienteDefecto_data();
    void clienteDefecto();
    void vencimientoYPie_data();
    void vencimientoYPie();
    void lineaMaterial();
    void cambiosDeLinea_data();
    void cambiosDeLinea();
    void eliminarLinea();
    void lineaParte_data();
    void lineaParte();
    void parteYaFacturado();
    void fallaDentroDeLaTransaccion_data();
    void fallaDentroDeLaTransaccion();
    void importeTecleado();
    void codigoBarras_data();
    void codigoBarras();
    void cobrada_data();
    void cobrada();
    void atajoCobro();
    void zoom();
    void cabeceraRechazadaNoAbreLinea();
    void aceptarRechazadoSigueAbierta();
    void barraImpresion();
    void imprimirYMarcar_data();
    void imprimirYMarcar();
    void imprimirSoloConsulta();
    void imprimirSinCif();
    void imprimirSinImpresora();
    void imprimirRechazado_data();
    void imprimirRechazado();
    void registroParaHacienda();
    void subsanacion();
    void registrarDesdeLaLista();
    void enviarDesdeLaLista();
    void borrarFacturaRegistrada_data();
    void borrarFacturaRegistrada();

private:
    // A stored invoice of customer 2, series A, 16 % VAT; its code.
    qint64 facturaGuardada(std::unique_ptr<QDialog> &dialogo, TformGFactura *&vista);
    qint64 nuevaLineaMaterial(qint64 factura, qint64 articulo, double cantidad, double precio,
                              double dto);
    double stock(qint64 articulo);
    // Whether the invoice is marked printed ("S" / "N").
    QString imprimida(qint64 factura);
    // Invoice records for the tax agency kept, for the issuer 89890001K.
    static void activarRegistros();

    // Created once by initTestCase, then emptied and reseeded by init before each test.
    BaseDatosPrueba bd_;
};

// The line factory is registered after the sales windows. The tests count line windows through
// lineasAbiertas, so the invoice's line windows come from fabricarLineaPrueba.
void TstFactura::initTestCase()
{
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    registrarVentanasVentas();
    registrarVistaEdicion(u"TformGFacturaLinea"_s, &fabricarLineaPrueba);
}

// Settings every expected number is worked from: default series A, a four-digit counter, the year
// suffix, and positions 1, 2, 3 putting counter, series and suffix in that order, 16 % VAT for
// invoices, and no tax-agency records.
void TstFactura::init()
{
    QVERIFY(bd_.vaciar());
    datosSesion().codigoUsuario = 7;
    datosSesion().puedeModificar = true;
    DatosConfiguracion &cfg = datosConfiguracion();
    // No default customer and no automatic creation, so a new invoice waits for the test;
    // clienteDefecto and numeroRepetido turn these on.
    cfg.codigoClienteDefectoFacturas = 0;
    cfg.crearFacturaAutomaticamente = false;
    cfg.porcentajeIvaFacturas = 16;
    cfg.validaParaHacienda = true;
    cfg.seriePorDefecto = u"A"_s;
    cfg.cantidadCaracteresNumeroFactura = 4;
    cfg.anio = u"/2026"_s;
    cfg.posiciones = {1, 2, 3};
    // Technician code 1 counts as no technician. The seeded work orders fill slots three to six
    // with 1, so only two technicians count, as lineaParte expects.
    cfg.tecnicoIndeterminado = 1;
    cfg.verifactu = {};
    // Otherwise a callback left by a test that failed midway would run in the next test's line
    // windows.
    enLaLinea = nullptr;
    lineasAbiertas = 0;

    Conexion &bd = bd_.conexion();
    // Seeds customer 2 with a 30-day payment method, 30 per hour, 5 % discount, 12 for travel and
    // a footer; customer 3 with none of these; series A shown in the number and B not. Articles 1
    // to 4 carry stock and minimum: article 2 is below its minimum, article 4 is at it, and
    // article 3 has no brand. There are two work orders of 2.5 hours for customer 2, the second
    // marked discounted; work order 1 has two materials and one task.
    for (const char *sql : {
                 "INSERT INTO formapago (codigo, nombre, dias) VALUES (1, 'Treinta días', 30)",
                 "INSERT INTO tercero (codigo, nombre, tipo, codigoformapago, preciohora, "
                 "porcentajedto, preciodesplazamiento, piefactura) VALUES (2, 'Talleres Ruiz', "
                 "'Cliente', 1, 30, 5, 12, 'Pago por transferencia')",
                 "INSERT INTO tercero (codigo, nombre, tipo) VALUES (3, 'Sin forma de pago', "
                 "'Cliente')",
                 "INSERT INTO serie (nombre, tabla, mostrarennumero) VALUES ('A', 'factura', 'S'), "
                 "('B', 'factura', 'N')",
                 "INSERT INTO material (codigo, nombre, codigomarca, codigomodelo, codigofamilia, "
                 "stock, stockminimo, precioventa, porcentajedto, codigobarras) VALUES "
                 "(1, 'Tornillo M6', 1, 1, 1, 10, 0, 10, 0, '96385274'), "
                 "(2, 'Bomba de agua', 1, 1, 1, 4, 5, 20, 0, '8412345678905'), "
                 "(3, 'Sin marca', NULL, 1, 1, 10, 0, 5, 0, NULL), "
                 "(4, 'Junta', 1, 1, 1, 5, 5, 3, 0, '841234567890')",
                 "INSERT INTO tecnico (codigo, nombre) VALUES (2, 'Ana'), (3, 'Luis')",
                 "INSERT INTO partetrabajo (codigo, numero, fecha, totalhoras, facturado, "
                 "codigocliente, tecnico1, tecnico2, tecnico3, tecnico4, tecnico5, tecnico6, "
                 "descontado, desplazamiento) VALUES "
                 "(1, 501, '2026-03-02', 2.5, 'N', 2, 2, 3, 1, 1, 1, 1, 'N', 'S'), "
                 "(2, 502, '2026-03-03', 2.5, 'N', 2, 2, 3, 1, 1, 1, 1, 'S', 'S')",
                 "INSERT INTO partetrabajomaterial (codigopartetrabajo, codigomaterial, unidades, "
                 "precio, observacion) VALUES (1, 1, 2, 0, ''), (1, 2, 1, 25, 'Bomba montada')",
                 "INSERT INTO partetrabajodetalle (codigopartetrabajo, descripcion) VALUES "
                 "(1, 'Revisión de la instalación')",
         })
        VERIFICAR_BD(bd.ejecutar(QString::fromUtf8(sql)), bd);
}

// The preview and printer hooks are process-wide; left set, they would reach the next test.
void TstFactura::cleanup()
{
    enLaLinea = nullptr;
    presentacionVistaPrevia() = nullptr;
    impresoraPorDefecto() = nullptr;
}

// Stock of an article, or -999 if the article does not exist.
double TstFactura::stock(qint64 articulo)
{
    return real(bd_.conexion(), u"SELECT stock FROM material WHERE codigo = :pCodigo"_s,
                {{u"pCodigo"_s, articulo}});
}

QString TstFactura::imprimida(qint64 factura)
{
    return texto(bd_.conexion(), u"SELECT imprimida FROM factura WHERE codigo = :p"_s,
                 {{u"p"_s, factura}});
}

// init clears these settings, so only tests that call this keep records. Issuer and producer are
// the same party here.
void TstFactura::activarRegistros()
{
    ConfiguracionVerifactu &vf = datosConfiguracion().verifactu;
    vf.activo = true;
    vf.nif = u"89890001K"_s;
    vf.nombre = u"Trevanox Servicios, S.L."_s;
    vf.productorNombre = vf.nombre;
    vf.productorNif = vf.nif;
}

// Opens a new invoice, enters customer 2 and runs its exit rule so the customer's defaults apply.
// It then validates the header, which stores it and draws its number. Returns 0 on any failure so
// the caller's check fails; the window stays valid only while the caller keeps dialogo.
qint64 TstFactura::facturaGuardada(std::unique_ptr<QDialog> &dialogo, TformGFactura *&vista)
{
    dialogo = crearVistaEdicion(u"TformGFactura"_s, {}, nullptr);
    vista = qobject_cast<TformGFactura *>(dialogo.get());
    if (!vista)
        return 0;
    linea(vista, u"codigocliente"_s)->setText(u"2"_s);
    vista->txtTerceroExit();
    if (!vista->validarCabecera())
        return 0;
    return vista->registro().codigo();
}

// Opens a line window straight for the given invoice, without going through the invoice window. It
// comes from the registered factory, so it counts in lineasAbiertas and queues the factory's
// timer. The window is destroyed on return, which drops that timer if it has not fired.
qint64 TstFactura::nuevaLineaMaterial(qint64 factura, qint64 articulo, double cantidad,
                                      double precio, double dto)
{
    const auto d
            = crearVistaEdicion(u"TformGFacturaLinea"_s,
                                {ModoVista::Nuevo, 0, {{u"codigofactura"_s, factura}}}, nullptr);
    auto *v = qobject_cast<TformGFacturaLinea *>(d.get());
    v->elegirTipo(TformGFacturaLinea::Tipo::Material);
    // The article's exit rule fills the price from the article, as lineaMaterial shows. So price
    // and discount are typed after it, and calcularImporte then reckons the amount Aceptar stores.
    linea(v, u"codigomaterial"_s)->setText(QString::number(articulo));
    v->txtCodigoMaterialExit();
    linea(v, u"cantidad"_s)->setText(QString::number(cantidad));
    linea(v, u"precio"_s)->setText(QString::number(precio));
    linea(v, u"porcentajedto"_s)->setText(QString::number(dto));
    v->calcularImporte();
    if (!v->BAceptarClick())
        return 0;
    return v->registro().codigo();
}

// Each row stores counter c and expects c + 1. A counter of 6 gives "0007" with A after it. Series
// B, not shown in the number, gives no letter. Positions 3, 2, 1 reverse the pieces. 12344 gives
// 12345, wider than the four configured digits and kept whole.
void TstFactura::numeracion_data()
{
    QTest::addColumn<QString>("serie");
    QTest::addColumn<qint64>("contador");
    QTest::addColumn<Posiciones>("posiciones");
    QTest::addColumn<QString>("numero");

    QTest::newRow("serie en el número")
            << u"A"_s << qint64(6) << Posiciones {1, 2, 3} << u"0007A/2026"_s;
    QTest::newRow("serie fuera del número")
            << u"B"_s << qint64(7) << Posiciones {1, 2, 3} << u"0008/2026"_s;
    QTest::newRow("orden 3, 2, 1")
            << u"A"_s << qint64(8) << Posiciones {3, 2, 1} << u"/2026A0009"_s;
    QTest::newRow("contador más ancho")
            << u"A"_s << qint64(12344) << Posiciones {1, 2, 3} << u"12345A/2026"_s;
}

// Before validation, Aceptar and adding lines are disabled. Validation shows the number, stores it
// in the header row and raises the stored counter by exactly one. After that both are enabled, and
// validating again shows the same number.
void TstFactura::numeracion()
{
    QFETCH(QString, serie);
    QFETCH(qint64, contador);
    QFETCH(Posiciones, posiciones);
    QFETCH(QString, numero);
    datosConfiguracion().posiciones = posiciones;
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"INSERT INTO contador (tabla, serie, contador) VALUES ('factura', "
                         ":pSerie, :pContador)"_s,
                         {{u"pSerie"_s, serie}, {u"pContador"_s, contador}}),
                 bd_.conexion());
    MensajesGrabados mensajes;
    const auto dialogo = crearVistaEdicion(u"TformGFactura"_s, {}, nullptr);
    auto *vista = qobject_cast<TformGFactura *>(dialogo.get());
    QVERIFY(vista);
    QCOMPARE(vista->windowTitle(), u"Añadir Factura..."_s);
    QVERIFY(!vista->botonAceptar()->isEnabled());
    QVERIFY(!vista->panelLineas()->accion(u"ActAnadirLinea"_s)->isEnabled());
    linea(vista, u"codigocliente"_s)->setText(u"2"_s);
    vista->listaSeries()->setCurrentText(serie);
    QVERIFY(vista->validarCabecera());
    QCOMPARE(mensajes.registros(), QList<MensajesGrabados::Registro>());
    QCOMPARE(linea(vista, u"numero"_s)->text(), numero);
    QCOMPARE(texto(bd_.conexion(), u"SELECT numero FROM factura WHERE codigo = :pCodigo"_s,
                   {{u"pCodigo"_s, vista->registro().codigo()}}),
             numero);
    QCOMPARE(real(bd_.conexion(),
                  u"SELECT contador FROM contador WHERE tabla = 'factura' AND serie = :pSerie"_s,
                  {{u"pSerie"_s, serie}}),
             double(contador + 1));
    QVERIFY(vista->botonAceptar()->isEnabled());
    QVERIFY(vista->panelLineas()->accion(u"ActAnadirLinea"_s)->isEnabled());
    // Validating again keeps the number.
    QVERIFY(vista->validarCabecera());
    QCOMPARE(linea(vista, u"numero"_s)->text(), numero);
}

// The counter is set to 99 through its own window, so the first invoice gets 100. A second
// connection, standing for another workstation, then draws 101 directly, and the next invoice gets
// 102. Each validation reads the stored counter, and the two invoices end with distinct numbers.
void TstFactura::contadorDeOtroPuesto()
{
    MensajesGrabados mensajes;
    // The counter set by hand in its window.
    {
        const auto d = crearVistaEdicion(u"TformContadorG"_s, {}, nullptr);
        auto *contador = qobject_cast<TformContadorG *>(d.get());
        contador->findChild<QComboBox *>(u"tabla"_s)->setCurrentText(u"factura"_s);
        contador->findChild<QComboBox *>(u"serie"_s)->setCurrentText(u"A"_s);
        linea(contador, u"contador"_s)->setText(u"99"_s);
        QVERIFY(contador->BAceptarClick());
    }
    std::unique_ptr<QDialog> d1;
    TformGFactura *primera = nullptr;
    QVERIFY(facturaGuardada(d1, primera) > 0);
    QCOMPARE(linea(primera, u"numero"_s)->text(), u"0100A/2026"_s);
    // Another workstation draws a number between two validations of this one.
    Conexion otra;
    VERIFICAR_BD(otra.conectar(bd_.parametros()), otra);
    QCOMPARE(obtenerContadorSerie(otra, u"A"_s, u"factura"_s), qint64(101));
    std::unique_ptr<QDialog> d2;
    TformGFactura *segunda = nullptr;
    QVERIFY(facturaGuardada(d2, segunda) > 0);
    QCOMPARE(linea(segunda, u"numero"_s)->text(), u"0102A/2026"_s);
    QCOMPARE(real(bd_.conexion(), u"SELECT COUNT(DISTINCT numero) FROM factura"_s), 2.0);
    QCOMPARE(mensajes.registros(), QList<MensajesGrabados::Registro>());
}

// "+" on the series list opens the series window modally. The zero-timer runs inside that window's
// loop, finds it as the active modal widget and saves series C. After it closes, C is in the list
// and A is still selected.
void TstFactura::nuevaSerie()
{
    MensajesGrabados mensajes;
    const auto dialogo = crearVistaEdicion(u"TformGFactura"_s, {}, nullptr);
    auto *vista = qobject_cast<TformGFactura *>(dialogo.get());
    QCOMPARE(vista->listaSeries()->findText(u"C"_s), -1);
    QTimer::singleShot(0, vista, [] {
        auto *serie = qobject_cast<TformGSerie *>(QApplication::activeModalWidget());
        QVERIFY(serie);
        QCOMPARE(serie->modo(), ModoVista::Nuevo);
        linea(serie, u"nombre"_s)->setText(u"C"_s);
        serie->findChild<QComboBox *>(u"tabla"_s)->setCurrentText(u"factura"_s);
        QVERIFY(serie->BAceptarClick());
    });
    // "+" in the series opens the series window.
    vista->listaSeries()->setFocus();
    QTest::keyClick(vista->listaSeries(), Qt::Key_Plus);
    QVERIFY(vista->listaSeries()->findText(u"C"_s) >= 0);
    // The series chosen stays.
    QCOMPARE(vista->listaSeries()->currentText(), u"A"_s);
    QCOMPARE(mensajes.registros(), QList<MensajesGrabados::Registro>());
}

// The window must be shown and exposed, because isVisible is false for every widget of a hidden
// window. The focus chain is walked once round, back to the window. Only named, visible, enabled
// widgets that take tab focus are kept, and Qt's own "qt_" children are skipped.
void TstFactura::ordenTabulacion()
{
    MensajesGrabados mensajes;
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    QVERIFY(facturaGuardada(dialogo, vista) > 0);
    vista->show();
    QVERIFY(QTest::qWaitForWindowExposed(vista));
    QStringList orden;
    for (QWidget *w = vista->nextInFocusChain(); w != vista; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()
            && !w->objectName().isEmpty() && !w->objectName().startsWith(u"qt_"_s))
            orden << w->objectName();
    }
    // Of the totals, only the two percentages; after the lines, before the buttons.
    for (const char *importe : {"importedescuento", "baseimponible", "importeiva", "importetotal"})
        QVERIFY2(!orden.contains(QLatin1String(importe)), importe);
    const auto pos = [&](const char *n) {
        return orden.indexOf(QLatin1String(n));
    };
    // The order checked: customer before remark, the two percentages after the lines, then
    // Aceptar, then Cancelar.
    QVERIFY(pos("codigocliente") >= 0);
    QVERIFY(pos("codigocliente") < pos("observacion"));
    QVERIFY(pos("porcentajedescuento") < pos("porcentajeiva"));
    QVERIFY(pos("porcentajeiva") < pos("bAceptar"));
    QVERIFY(pos("bAceptar") < pos("bCancelar"));
    vista->BCancelarClick();
}

// A stored number that differs only in letter case must also be refused.
void TstFactura::numeroRepetido_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::newRow("igual") << u"0005A/2026"_s;
    QTest::newRow("en minúsculas") << u"0005a/2026"_s;
}

// With a default customer and automatic creation on, crearAutomaticamente validates the header.
// The typed duplicate gives one warning, opens no line window, leaves the header unvalidated and
// adds no row. Clearing the number lets validation draw a fresh one, so the invoice is stored
// once.
void TstFactura::numeroRepetido()
{
    QFETCH(QString, tecleado);
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"INSERT INTO factura (numero, serie, codigocliente, fecha) VALUES "
                         "('0005A/2026', 'A', 2, NOW())"_s),
                 bd_.conexion());
    datosConfiguracion().codigoClienteDefectoFacturas = 2;
    datosConfiguracion().crearFacturaAutomaticamente = true;
    MensajesGrabados mensajes;
    const auto dialogo = crearVistaEdicion(u"TformGFactura"_s, {}, nullptr);
    auto *vista = qobject_cast<TformGFactura *>(dialogo.get());
    linea(vista, u"numero"_s)->setText(tecleado);
    vista->crearAutomaticamente();
    QCOMPARE(mensajes.textos(Mensajes::Tipo::Aviso),
             QStringList {u"Ya existe una factura con este número."_s});
    QCOMPARE(lineasAbiertas, 0);
    QVERIFY(!vista->cabeceraValidada());
    QCOMPARE(real(bd_.conexion(), u"SELECT COUNT(*) FROM factura"_s), 1.0);
    // Corrected, it is stored once.
    linea(vista, u"numero"_s)->clear();
    QVERIFY(vista->validarCabecera());
    QCOMPARE(real(bd_.conexion(), u"SELECT COUNT(*) FROM factura"_s), 2.0);
}

// Customer 999 does not exist: a warning takes the place of the line window.
void TstFactura::clienteDefecto_data()
{
    QTest::addColumn<qint64>("cliente");
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<int>("lineas");
    QTest::newRow("existe") << qint64(2) << QString() << 1;
    QTest::newRow("no existe") << qint64(999) << u"El cliente seleccionado no existe."_s << 0;
}

// The new invoice starts with series A, the settings' 16 % VAT, contabiliza "S", cobrado "N" and
// the default customer. QTRY waits until either a line window has opened or a message was
// recorded, then checks which one happened. The invoice row is stored only when the line window
// opened.
void TstFactura::clienteDefecto()
{
    QFETCH(qint64, cliente);
    QFETCH(QString, aviso);
    QFETCH(int, lineas);
    datosConfiguracion().codigoClienteDefectoFacturas = cliente;
    datosConfiguracion().crearFacturaAutomaticamente = true;
    MensajesGrabados mensajes;
    const auto dialogo = crearVistaEdicion(u"TformGFactura"_s, {}, nullptr);
    auto *vista = qobject_cast<TformGFactura *>(dialogo.get());
    const Registro &r = vista->registro();
    QCOMPARE(r.texto(u"serie"), u"A"_s);
    QCOMPARE(r.real(u"porcentajeiva"), 16.0);
    QCOMPARE(r.texto(u"contabiliza"), u"S"_s);
    QCOMPARE(r.texto(u"cobrado"), u"N"_s);
    QCOMPARE(linea(vista, u"codigocliente"_s)->text(), QString::number(cliente));
    // Shown, the window validates itself and opens the new line's window.
    vista->show();
    QTRY_COMPARE(lineasAbiertas + mensajes.registros().size(), 1);
    QCOMPARE(lineasAbiertas, lineas);
    QCOMPARE(mensajes.textos(Mensajes::Tipo::Aviso),
             aviso.isEmpty() ? QStringList() : QStringList {aviso});
    QCOMPARE(real(bd_.conexion(), u"SELECT COUNT(*) FROM factura"_s), double(lineas));
    vista->BCancelarClick();
}

// For customer 2, the due date is the invoice date plus the payment method's 30 days (day 1 of a
// 31-day month gives day 31), and the footer is the customer's. A due date and footer already
// entered are kept. Customer 3, without payment method or footer, leaves both empty.
void TstFactura::vencimientoYPie_data()
{
    QTest::addColumn<qint64>("cliente");
    QTest::addColumn<QDate>("vencimientoPrevio");
    QTest::addColumn<QString>("piePrevio");
    QTest::addColumn<QDate>("vencimiento");
    QTest::addColumn<QString>("pie");

    QTest::newRow("30 días") << qint64(2) << QDate() << QString() << QDate(2026, 3, 31)
                             << u"Pago por transferencia"_s;
    QTest::newRow("vencimiento ya puesto") << qint64(2) << QDate(2026, 4, 15) << u"Pie propio"_s
                                           << QDate(2026, 4, 15) << u"Pie propio"_s;
    QTest::newRow("sin forma de pago") << qint64(3) << QDate() << QString() << QDate() << QString();
}

void TstFactura::vencimientoYPie()
{
    QFETCH(qint64, cliente);
    QFETCH(QDate, vencimientoPrevio);
    QFETCH(QString, piePrevio);
    QFETCH(QDate, vencimiento);
    QFETCH(QString, pie);
    MensajesGrabados mensajes;
    const auto dialogo = crearVistaEdicion(u"TformGFactura"_s, {}, nullptr);
    auto *vista = qobject_cast<TformGFactura *>(dialogo.get());
    auto *fecha = vista->findChild<QDateTimeEdit *>(u"fecha"_s);
    auto *vto = vista->findChild<QDateTimeEdit *>(u"fechavencimiento"_s);
    fecha->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    if (vencimientoPrevio.isValid())
        vto->setDateTime(QDateTime(vencimientoPrevio, QTime(0, 0)));
    vista->findChild<QPlainTextEdit *>(u"piefactura"_s)->setPlainText(piePrevio);
    linea(vista, u"codigocliente"_s)->setText(QString::number(cliente));
    vista->txtTerceroExit();
    QVERIFY(vista->validarCabecera());
    const Registro &r = vista->registro();
    QCOMPARE(r.valor(u"fechavencimiento").toDateTime().date(), vencimiento);
    QCOMPARE(r.texto(u"piefactura"), pie);

    // In "zoom" nothing is proposed.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"UPDATE factura SET fechavencimiento = NULL, "
                                         "piefactura = NULL"_s),
                 bd_.conexion());
    // Both columns were emptied in the database first. The zoom window then runs the customer rule
    // and still shows them empty, so nothing was proposed.
    const auto ver = crearVistaEdicion(u"TformGFactura"_s,
                                       {ModoVista::Zoom, vista->registro().codigo()}, nullptr);
    auto *v = qobject_cast<TformGFactura *>(ver.get());
    v->txtTerceroExit();
    QVERIFY(v->campo(u"fechavencimiento"_s)->control->mostrado().isNull());
    QVERIFY(v->findChild<QPlainTextEdit *>(u"piefactura"_s)->toPlainText().isEmpty());
    QCOMPARE(mensajes.registros(), QList<MensajesGrabados::Registro>());
}

// The new line opens as a work-order line and the test switches it to an article. 3 × 10 less 10 %
// gives 27, and with the settings' 16 % VAT the line shows 31,32 €. On Aceptar, the header totals
// are stored with it: base 27, VAT 4.32, total 31.32, and stock goes from 10 to 10 − 3 = 7.
void TstFactura::lineaMaterial()
{
    MensajesGrabados mensajes;
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    const qint64 factura = facturaGuardada(dialogo, vista);
    QVERIFY(factura > 0);
    enLaLinea = [](TformGFacturaLinea &l) {
        QCOMPARE(l.windowTitle(), u"Nueva Línea de Factura..."_s);
        QCOMPARE(l.tipo(), TformGFacturaLinea::Tipo::Parte);
        // The lookups of the line are the invoice's customer's.
        QCOMPARE(navegacion().codigoTerceroLinea, qint64(2));
        l.findChild<QRadioButton *>(u"rbMaterial"_s)->click();
        linea(&l, u"codigomaterial"_s)->setText(u"1"_s);
        l.txtCodigoMaterialExit();
        QCOMPARE(l.findChild<QLabel *>(u"lblMaterial"_s)->text(), u"Tornillo M6"_s);
        QCOMPARE(linea(&l, u"precio"_s)->text(), u"10"_s);
        linea(&l, u"cantidad"_s)->setText(u"3"_s);
        linea(&l, u"porcentajedto"_s)->setText(u"10"_s);
        l.calcularImporte();
        QCOMPARE(linea(&l, u"importe"_s)->text(), u"27"_s);
        // The VAT of the settings, not the invoice's own.
        QCOMPARE(l.campoImporteConIva()->text(), u"31,32 €"_s);
        QVERIFY(l.BAceptarClick());
    };
    vista->anadirLinea();
    QCOMPARE(lineasAbiertas, 1);
    QCOMPARE(mensajes.registros(), QList<MensajesGrabados::Registro>());
    QCOMPARE(stock(1), 7.0);
    const auto almacenado = [&](const char *columna) {
        return real(bd_.conexion(),
                    u"SELECT %1 FROM factura WHERE codigo = :pCodigo"_s.arg(QLatin1String(columna)),
                    {{u"pCodigo"_s, factura}});
    };
    QCOMPARE(almacenado("baseimponible"), 27.0);
    QCOMPARE(almacenado("importeiva"), 4.32);
    QCOMPARE(almacenado("importetotal"), 31.32);
    QCOMPARE(linea(vista, u"importetotal"_s)->text(), u"31,32 €"_s);
    QCOMPARE(vista->panelLineas()->lineas().filas(), 1);

    // The discount is reckoned on leaving the field and stored with the header.
    linea(vista, u"porcentajedescuento"_s)->setText(u"10"_s);
    // Without tax-agency records, the header discount comes off after VAT. 10 % of 27 is 2.70, and
    // 27 + 4.32 − 2.70 = 28.62, with VAT still reckoned on the undiscounted base.
    vista->calcularFormulas();
    QCOMPARE(linea(vista, u"importedescuento"_s)->text(), u"2,70 €"_s);
    QCOMPARE(linea(vista, u"importetotal"_s)->text(), u"28,62 €"_s);
    // The discount reaches the stored row only when the header is accepted.
    QVERIFY(vista->BAceptarClick());
    QCOMPARE(mensajes.registros(), QList<MensajesGrabados::Registro>());
    QCOMPARE(almacenado("importetotal"), 28.62);
    QCOMPARE(almacenado("importedescuento"), 2.7);
}

// The article line takes stock from 10 to 5 before the change. Quantity 3 returns 2 (stock 7, base
// 30). Quantity 8 takes 3 more (stock 2, base 80). Switching to article 2 gives article 1 its 5
// back (stock 10) and takes 5 from article 2's 4, leaving −1, with base 5 × 20 = 100. A free line
// returns the 5 and leaves base 5 × 10 = 50; article 2 stays at 4.
void TstFactura::cambiosDeLinea_data()
{
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<double>("stock1");
    QTest::addColumn<double>("stock2");
    QTest::addColumn<double>("base");

    // Line of 5 × article 1 at 10: stock 10 → 5.
    QTest::newRow("5 → 3 devuelve 2") << u"cantidad 3"_s << 7.0 << 4.0 << 30.0;
    QTest::newRow("5 → 8 toma 3") << u"cantidad 8"_s << 2.0 << 4.0 << 80.0;
    QTest::newRow("otro artículo") << u"artículo 2"_s << 10.0 << -1.0 << 100.0;
    QTest::newRow("línea libre") << u"albarán"_s << 10.0 << 4.0 << 50.0;
}

// The line shows stock 5, what article 1 has left. For the quantity rows, the text after the first
// nine characters of the row name is the new quantity.
void TstFactura::cambiosDeLinea()
{
    QFETCH(QString, cambio);
    QFETCH(double, stock1);
    QFETCH(double, stock2);
    QFETCH(double, base);
    MensajesGrabados mensajes;
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    const qint64 factura = facturaGuardada(dialogo, vista);
    const qint64 codigo = nuevaLineaMaterial(factura, 1, 5, 10, 0);
    QVERIFY(codigo > 0);
    QCOMPARE(stock(1), 5.0);
    // lineasAbiertas is reset because nuevaLineaMaterial counted its own window; calcularTotales
    // brings the view up to the stored line.
    vista->calcularTotales();
    lineasAbiertas = 0;

    enLaLinea = [cambio](TformGFacturaLinea &l) {
        QCOMPARE(l.windowTitle(), u"Modificación de Línea de Factura..."_s);
        QCOMPARE(l.tipo(), TformGFacturaLinea::Tipo::Material);
        QCOMPARE(l.findChild<QLabel *>(u"lblStock"_s)->text(), u"5"_s);
        if (cambio == u"cantidad 3"_s || cambio == u"cantidad 8"_s) {
            linea(&l, u"cantidad"_s)->setText(cambio.mid(9));
            l.calcularImporte();
        } else if (cambio == u"artículo 2"_s) {
            linea(&l, u"codigomaterial"_s)->setText(u"2"_s);
            l.txtCodigoMaterialExit();
        } else {
            l.elegirTipo(TformGFacturaLinea::Tipo::Albaran);
        }
        QVERIFY(l.BAceptarClick());
    };
    vista->modificarLinea();
    QCOMPARE(lineasAbiertas, 1);
    QCOMPARE(mensajes.registros(), QList<MensajesGrabados::Registro>());
    QCOMPARE(stock(1), stock1);
    QCOMPARE(stock(2), stock2);
    QCOMPARE(real(bd_.conexion(), u"SELECT baseimponible FROM factura WHERE codigo = :p"_s,
                  {{u"p"_s, factura}}),
             base);
    // The invoice view takes the new base too, not only the stored row.
    QCOMPARE(vista->registro().real(u"baseimponible"), base);
    // Cancelled, the stored totals are still those of the lines.
    vista->BCancelarClick();
    QCOMPARE(real(bd_.conexion(), u"SELECT importetotal FROM factura WHERE codigo = :p"_s,
                  {{u"p"_s, factura}}),
             base * 1.16);
}

// The question names the article. No keeps the line and stock 5. Yes returns the 5 (stock 10),
// empties the list and stores total 0. With no lines left, deleting and modifying each report "No
// hay datos." and ask nothing.
void TstFactura::eliminarLinea()
{
    MensajesGrabados mensajes;
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    const qint64 factura = facturaGuardada(dialogo, vista);
    QVERIFY(nuevaLineaMaterial(factura, 1, 5, 10, 0) > 0);
    vista->calcularTotales();
    mensajes.responder(false);
    vista->eliminarLinea();
    QCOMPARE(mensajes.textos(Mensajes::Tipo::PreguntaSiNo),
             QStringList {u"¿Está seguro que desea eliminar el concepto [Tornillo M6] de la "
                          "Factura?"_s});
    QCOMPARE(stock(1), 5.0);
    mensajes.responder(true);
    vista->eliminarLinea();
    QCOMPARE(stock(1), 10.0);
    QCOMPARE(vista->panelLineas()->lineas().filas(), 0);
    QCOMPARE(real(bd_.conexion(), u"SELECT importetotal FROM factura WHERE codigo = :p"_s,
                  {{u"p"_s, factura}}),
             0.0);
    mensajes.limpiar();
    vista->eliminarLinea();
    vista->modificarLinea();
    QCOMPARE(mensajes.textos(Mensajes::Tipo::Informacion),
             (QStringList {u"No hay datos."_s, u"No hay datos."_s}));
}

// Work order 1 is 2.5 hours × 2 technicians = 5 hours at the customer's 30, and the expected 162
// equals 5 × 30 plus the 12 of travel named in the concept. Work order 2 is marked discounted: its
// amount is 0 and "DESCONTADO" joins the concept.
void TstFactura::lineaParte_data()
{
    QTest::addColumn<qint64>("parte");
    QTest::addColumn<QString>("concepto");
    QTest::addColumn<double>("importe");

    QTest::newRow("con desplazamiento")
            << qint64(1)
            << u"Nº parte: 501  Fecha: 02/03/2026  Horas: 5,0 (Desplazamiento incluido: "
               "12,00€)"_s
            << 162.0;
    QTest::newRow("descontado")
            << qint64(2)
            << u"Nº parte: 502  Fecha: 03/03/2026  Horas: 5,0  -  DESCONTADO (Desplazamiento "
               "incluido: 12,00€)"_s
            << 0.0;
}

// Entering the work order's code fills the technician count and names, hours, concept, quantity,
// price and discount for customer 2. With tasks ticked, Aceptar marks the work order invoiced with
// this invoice's code and number and stores the lines.
void TstFactura::lineaParte()
{
    QFETCH(qint64, parte);
    QFETCH(QString, concepto);
    QFETCH(double, importe);
    MensajesGrabados mensajes;
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    const qint64 factura = facturaGuardada(dialogo, vista);
    const QString numero = linea(vista, u"numero"_s)->text();
    enLaLinea = [&](TformGFacturaLinea &l) {
        linea(&l, u"codigoparte"_s)->setText(QString::number(parte));
        l.txtCodigoParteExit();
        QCOMPARE(l.etiqueta(u"lblNumeroTecnicos"_s)->text(), u"2"_s);
        QCOMPARE(l.etiqueta(u"lblTecnico1"_s)->text(), u"Ana"_s);
        QCOMPARE(l.etiqueta(u"lblTecnico3"_s)->text(), QString());
        QCOMPARE(l.etiqueta(u"lblHoras"_s)->text(), u"2,5"_s);
        QCOMPARE(l.findChild<QPlainTextEdit *>(u"concepto"_s)->toPlainText(), concepto);
        QCOMPARE(linea(&l, u"cantidad"_s)->text(), u"5"_s);
        QCOMPARE(linea(&l, u"precio"_s)->text(), u"30"_s);
        QCOMPARE(linea(&l, u"porcentajedto"_s)->text(), u"5"_s);
        QCOMPARE(analizarNumero(linea(&l, u"importe"_s)->text()).value_or(-1), importe);
        l.casillaDesglosarTareas()->setChecked(true);
        QVERIFY(l.BAceptarClick());
    };
    vista->anadirLinea();
    QCOMPARE(mensajes.registros(), QList<MensajesGrabados::Registro>());
    Conexion &bd = bd_.conexion();
    QCOMPARE(texto(bd,
                   u"SELECT CONCAT(facturado, '|', codigofactura, '|', numfactura) FROM "
                   "partetrabajo WHERE codigo = :p"_s,
                   {{u"p"_s, parte}}),
             u"S|%1|%2"_s.arg(factura).arg(numero));
    // The work order's line, then one per material of work order 1 and one per task.
    TablaResultado l;
    VERIFICAR_BD(bd.consultar(u"SELECT concepto, cantidad, precio, importe, codigomaterial, "
                              "material, parte, numeroparte FROM facturadetalle WHERE "
                              "codigofactura = :p ORDER BY codigo"_s,
                              {{u"p"_s, factura}}, l),
                 bd);
    // Work order 2 has no materials or tasks, so only work order 1 adds lines after the work
    // order's own line: its two materials and its task.
    const bool desglose = parte == 1;
    QCOMPARE(l.filas(), desglose ? 4 : 1);
    QCOMPARE(l.columna(0).texto(0), concepto);
    QCOMPARE(l.columna(6).texto(0), u"S"_s);
    QCOMPARE(l.columna(7).entero(0), qint64(parte == 1 ? 501 : 502));
    if (desglose) {
        // A material without its own price takes the article's, its name as concept.
        QCOMPARE(l.columna(0).texto(1), u"Tornillo M6"_s);
        // Article 1 at its own price 10 × 2 units gives 20. The second material keeps its 25 and
        // its note as the concept. The task line carries no article.
        QCOMPARE(l.columna(2).comoReal(1), 10.0);
        QCOMPARE(l.columna(3).comoReal(1), 20.0);
        QCOMPARE(l.columna(5).texto(1), u"S"_s);
        QCOMPARE(l.columna(0).texto(2), u"Bomba montada"_s);
        QCOMPARE(l.columna(3).comoReal(2), 25.0);
        QCOMPARE(l.columna(0).texto(3), u"Revisión de la instalación"_s);
        QVERIFY(l.columna(4).esNulo(3));
        // Generated material lines take their stock.
        QCOMPARE(stock(1), 8.0);
        QCOMPARE(stock(2), 3.0);
    }
    // The base is the work order's amount plus 20 + 25 from its materials; the task line adds
    // nothing.
    const double base = importe + (desglose ? 45.0 : 0.0);
    QCOMPARE(
            real(bd, u"SELECT baseimponible FROM factura WHERE codigo = :p"_s, {{u"p"_s, factura}}),
            base);
    QCOMPARE(vista->registro().real(u"baseimponible"), base);
}

// Invoice 50 already holds a line for work order 501, which is marked invoiced. Entering that
// number informs with the earlier invoice's number and date, still fills code 1, and lets Aceptar
// store a second line for 501. Material breakdown is unticked, so only that one line is added.
void TstFactura::parteYaFacturado()
{
    MensajesGrabados mensajes;
    Conexion &bd = bd_.conexion();
    VERIFICAR_BD(bd.ejecutar(u"INSERT INTO factura (codigo, numero, serie, codigocliente, fecha) "
                             "VALUES (50, '0040A/2026', 'A', 2, '2026-03-05 10:30:00')"_s),
                 bd);
    VERIFICAR_BD(bd.ejecutar(u"INSERT INTO facturadetalle (codigofactura, numeroparte, parte) "
                             "VALUES (50, 501, 'S')"_s),
                 bd);
    VERIFICAR_BD(bd.ejecutar(u"UPDATE partetrabajo SET facturado = 'S' WHERE codigo = 1"_s), bd);
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    QVERIFY(facturaGuardada(dialogo, vista) > 0);
    enLaLinea = [&](TformGFacturaLinea &l) {
        l.casillaDesglosarMaterial()->setChecked(false);
        linea(&l, u"numeroparte"_s)->setText(u"501"_s);
        l.txtNumeroParteExit();
        QCOMPARE(mensajes.textos(Mensajes::Tipo::Informacion),
                 QStringList {u"El parte nº 501 ya ha sido facturado en la factura nº "
                              "0040A/2026 de fecha 05/03/2026 10:30:00."_s});
        QCOMPARE(linea(&l, u"codigoparte"_s)->text(), u"1"_s);
        QVERIFY(l.BAceptarClick());
    };
    vista->anadirLinea();
    QCOMPARE(real(bd, u"SELECT COUNT(*) FROM facturadetalle WHERE numeroparte = 501"_s), 2.0);
}

// For the stock, the trigger's own text is expected; for the work order, the window's own message
// is expected.
void TstFactura::fallaDentroDeLaTransaccion_data()
{
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("stock") << u"material"_s << u"Stock bloqueado"_s;
    QTest::newRow("parte") << u"partetrabajo"_s
                           << u"No se ha podido marcar el parte como facturado."_s;
}

// A trigger rejects every update on the chosen table, so the line's stock update or the work-order
// mark fails inside the transaction. The failed Aceptar leaves no line and stock 10. The line
// record stays in insert state with code 0, so the retry inserts exactly once. Dropping the
// trigger inside the callback lets the second Aceptar succeed.
void TstFactura::fallaDentroDeLaTransaccion()
{
    QFETCH(QString, tabla);
    QFETCH(QString, mensaje);
    Conexion &bd = bd_.conexion();
    VERIFICAR_BD(bd.ejecutar(u"CREATE TRIGGER prueba_rechazo BEFORE UPDATE ON "_s + tabla
                             + u" FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                               "'Stock bloqueado'"_s),
                 bd);
    MensajesGrabados mensajes;
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    const qint64 factura = facturaGuardada(dialogo, vista);
    const bool material = tabla == u"material"_s;
    int intentos = 0;
    enLaLinea = [&](TformGFacturaLinea &l) {
        if (material) {
            l.elegirTipo(TformGFacturaLinea::Tipo::Material);
            linea(&l, u"codigomaterial"_s)->setText(u"1"_s);
            l.txtCodigoMaterialExit();
            linea(&l, u"cantidad"_s)->setText(u"3"_s);
            l.calcularImporte();
        } else {
            linea(&l, u"codigoparte"_s)->setText(u"1"_s);
            l.txtCodigoParteExit();
        }
        QVERIFY(!l.BAceptarClick());
        ++intentos;
        QCOMPARE(real(bd_.conexion(), u"SELECT COUNT(*) FROM facturadetalle"_s), 0.0);
        QCOMPARE(stock(1), 10.0);
        QCOMPARE(l.registro().estado(), Registro::Estado::Insertar);
        QCOMPARE(l.registro().codigo(), qint64(0));
        // Once the cause is gone, one more "Aceptar" stores it once.
        VERIFICAR_BD(bd_.conexion().ejecutar(u"DROP TRIGGER prueba_rechazo"_s), bd_.conexion());
        QVERIFY(l.BAceptarClick());
    };
    vista->anadirLinea();
    QCOMPARE(intentos, 1);
    QVERIFY(mensajes.textos(Mensajes::Tipo::Error).join(u'\n').contains(mensaje));
    // Counts work-order lines plus article lines not generated from a work order (AND binds before
    // OR); either case gives exactly one.
    QCOMPARE(real(bd,
                  u"SELECT COUNT(*) FROM facturadetalle WHERE parte = 'S' OR material = "
                  "'S' AND codigoparte IS NULL"_s),
             1.0);
    // For the article, there is one line, stock 10 − 3 = 7 and base 3 × 10 = 30. For the work
    // order, there is its line plus two material lines, stock 10 − 2 = 8, and base 162 + 45 = 207;
    // no task line appears with tasks unticked.
    QCOMPARE(real(bd, u"SELECT COUNT(*) FROM facturadetalle"_s), material ? 1.0 : 3.0);
    QCOMPARE(stock(1), material ? 7.0 : 8.0);
    QCOMPARE(
            real(bd, u"SELECT baseimponible FROM factura WHERE codigo = :p"_s, {{u"p"_s, factura}}),
            material ? 30.0 : 162.0 + 45.0);
}

// alEntrar remembers the amount shown on entry, so leaving with the same text asks nothing. Typing
// 50 and answering Yes rewrites the line as quantity 1, discount 0, price 50, so price times
// quantity matches the typed amount. This free line is stored with all four kind flags "N".
void TstFactura::importeTecleado()
{
    MensajesGrabados mensajes;
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    const qint64 factura = facturaGuardada(dialogo, vista);
    const auto d
            = crearVistaEdicion(u"TformGFacturaLinea"_s,
                                {ModoVista::Nuevo, 0, {{u"codigofactura"_s, factura}}}, nullptr);
    auto *l = qobject_cast<TformGFacturaLinea *>(d.get());
    l->elegirTipo(TformGFacturaLinea::Tipo::Albaran);
    linea(l, u"porcentajedto"_s)->setText(u"10"_s);
    auto *importe = linea(l, u"importe"_s);
    l->campo(u"importe"_s)->alEntrar();
    // A value shown again as it was is no change.
    l->txtImporteExit();
    QVERIFY(mensajes.registros().isEmpty());
    importe->setText(u"50"_s);
    mensajes.responder(true);
    l->txtImporteExit();
    QCOMPARE(mensajes.textos(Mensajes::Tipo::PreguntaSiNo),
             QStringList {u"¿Desea actualizar el precio según el importe introducido?"_s});
    QCOMPARE(linea(l, u"cantidad"_s)->text(), u"1"_s);
    QCOMPARE(linea(l, u"porcentajedto"_s)->text(), u"0"_s);
    QCOMPARE(linea(l, u"precio"_s)->text(), u"50"_s);
    QVERIFY(l->BAceptarClick());
    QCOMPARE(texto(bd_.conexion(),
                   u"SELECT CONCAT(parte, material, presupuesto, mantenimiento) "
                   "FROM facturadetalle"_s),
             u"NNNN"_s);
}

// Barcodes of 8 and 13 characters find articles 1 and 2. Article 2, with stock 4 under its minimum
// 5, shows the warning. A 12-character code finds nothing, even though article 4 stores it.
void TstFactura::codigoBarras_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("articulo");
    QTest::addColumn<bool>("aviso");
    QTest::newRow("8 caracteres") << u"96385274"_s << u"1"_s << false;
    QTest::newRow("13 caracteres, stock bajo") << u"8412345678905"_s << u"2"_s << true;
    QTest::newRow("12 caracteres") << u"841234567890"_s << QString() << false;
}

// The line window opens directly as an article line; the article code is filled from the barcode
// as it is typed.
void TstFactura::codigoBarras()
{
    QFETCH(QString, codigo);
    QFETCH(QString, articulo);
    QFETCH(bool, aviso);
    MensajesGrabados mensajes;
    const auto d
            = crearVistaEdicion(u"TformGFacturaLinea"_s,
                                {ModoVista::Nuevo, 0, {{u"codigofactura"_s, qint64(1)}}}, nullptr);
    auto *l = qobject_cast<TformGFacturaLinea *>(d.get());
    l->elegirTipo(TformGFacturaLinea::Tipo::Material);
    QTest::keyClicks(l->campoCodigoBarras(), codigo);
    QCOMPARE(linea(l, u"codigomaterial"_s)->text(), articulo);
    auto *avisoStock = l->etiqueta(u"lblAvisoStock"_s);
    QCOMPARE(!avisoStock->isHidden(), aviso);
    if (aviso)
        QCOMPARE(avisoStock->text(), u"Atención: el stock actual del artículo es inferior a 5"_s);
    // Stock equal to the minimum gives no warning; an article without brand is not found.
    linea(l, u"codigomaterial"_s)->setText(u"4"_s);
    l->txtCodigoMaterialExit();
    QVERIFY(avisoStock->isHidden());
    QCOMPARE(l->etiqueta(u"lblMaterial"_s)->text(), u"Junta"_s);
    linea(l, u"codigomaterial"_s)->setText(u"3"_s);
    l->txtCodigoMaterialExit();
    QVERIFY(l->etiqueta(u"lblMaterial"_s)->text().isEmpty());
    // An article that was not found blocks Aceptar with an information message.
    QVERIFY(!l->BAceptarClick());
    QCOMPARE(mensajes.textos(Mensajes::Tipo::Informacion),
             QStringList {u"Debe introducir un código de artículo existente."_s});
}

// Ticking "cobrado" with nothing or 0 collected fills in the total, 10 × 10 × 1.16 = 116; an
// amount already entered, 50, is kept.
void TstFactura::cobrada_data()
{
    QTest::addColumn<QString>("cobrado");
    QTest::addColumn<QString>("resultado");
    QTest::newRow("nada cobrado") << u"0"_s << u"116"_s;
    QTest::newRow("vacío") << QString() << u"116"_s;
    QTest::newRow("50 cobrados") << u"50"_s << u"50"_s;
}

void TstFactura::cobrada()
{
    QFETCH(QString, cobrado);
    QFETCH(QString, resultado);
    MensajesGrabados mensajes;
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    const qint64 factura = facturaGuardada(dialogo, vista);
    QVERIFY(nuevaLineaMaterial(factura, 1, 10, 10, 0) > 0);
    vista->calcularTotales();
    linea(vista, u"importecobrado"_s)->setText(cobrado);
    auto *casilla = vista->findChild<QCheckBox *>(u"cobrado"_s);
    casilla->click();
    QCOMPARE(linea(vista, u"importecobrado"_s)->text(), resultado);
    // Unticking changes nothing else.
    casilla->click();
    QCOMPARE(linea(vista, u"importecobrado"_s)->text(), resultado);
}

// The invoice is stored with 40 collected, then reopened for modifying. The collection button
// opens a new collection modally, and the zero-timer checks it inside that loop: customer 2,
// amount 40, "Factura " plus the number, today's date. Saving stores one collection, while the
// invoice stays in modify mode and its cobrado flag stays "N".
void TstFactura::atajoCobro()
{
    MensajesGrabados mensajes;
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    const qint64 factura = facturaGuardada(dialogo, vista);
    linea(vista, u"importecobrado"_s)->setText(u"40"_s);
    QVERIFY(vista->BAceptarClick());
    const auto ver
            = crearVistaEdicion(u"TformGFactura"_s, {ModoVista::Modificar, factura}, nullptr);
    auto *v = qobject_cast<TformGFactura *>(ver.get());
    const QString numero = linea(v, u"numero"_s)->text();
    bool visto = false;
    QTimer::singleShot(0, v, [&] {
        auto *cobro = qobject_cast<TformGCobro *>(QApplication::activeModalWidget());
        QVERIFY(cobro);
        visto = true;
        QCOMPARE(cobro->modo(), ModoVista::Nuevo);
        const Registro &c = cobro->registro();
        QCOMPARE(c.entero(u"codigocliente"), qint64(2));
        QCOMPARE(c.real(u"importe"), 40.0);
        QCOMPARE(c.texto(u"descripcion"), u"Factura "_s + numero);
        QCOMPARE(c.valor(u"fecha").toDateTime().date(), QDate::currentDate());
        QVERIFY(cobro->BAceptarClick());
    });
    v->botonCobro()->click();
    // Proves the timer really ran inside the collection window.
    QVERIFY(visto);
    QCOMPARE(v->modo(), ModoVista::Modificar);
    QCOMPARE(real(bd_.conexion(), u"SELECT COUNT(*) FROM cobro"_s), 1.0);
    QCOMPARE(texto(bd_.conexion(), u"SELECT cobrado FROM factura"_s), u"N"_s);
    QCOMPARE(mensajes.registros(), QList<MensajesGrabados::Registro>());
}

// In zoom, validation, number generation and line editing are hidden or disabled. Only refreshing
// lines stays available, the customer label is disabled, and focus starts on Cancelar. The base
// shown on opening is the line's 2 × 10 = 20.
void TstFactura::zoom()
{
    MensajesGrabados mensajes;
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    const qint64 factura = facturaGuardada(dialogo, vista);
    QVERIFY(nuevaLineaMaterial(factura, 1, 2, 10, 0) > 0);
    const auto ver = crearVistaEdicion(u"TformGFactura"_s, {ModoVista::Zoom, factura}, nullptr);
    auto *v = qobject_cast<TformGFactura *>(ver.get());
    QCOMPARE(v->windowTitle(), u"Visualización de Factura..."_s);
    v->show();
    QVERIFY(QTest::qWaitForWindowExposed(v));
    QVERIFY(!v->botonValidar()->isVisible());
    QVERIFY(!v->botonGenerarNumero()->isVisible());
    QVERIFY(!v->botonAceptar()->isVisible() || !v->botonAceptar()->isEnabled());
    PanelLineas *p = v->panelLineas();
    QVERIFY(!p->accion(u"ActAnadirLinea"_s)->isEnabled());
    QVERIFY(!p->accion(u"ActModificarLinea"_s)->isEnabled());
    QVERIFY(!p->accion(u"ActEliminarLinea"_s)->isEnabled());
    QVERIFY(p->accion(u"ActRefrescarLinea"_s)->isEnabled());
    QVERIFY(!v->findChild<QLabel *>(u"lblCliente"_s)->isEnabled());
    QCOMPARE(v->focusWidget(), v->botonCancelar());
    // Opened, the totals are those of its lines.
    QCOMPARE(linea(v, u"baseimponible"_s)->text(), u"20,00 €"_s);
    QCOMPARE(p->lineas().filas(), 1);
    v->refrescarLineas();
    QCOMPARE(mensajes.registros(), QList<MensajesGrabados::Registro>());
    v->BCancelarClick();
}

// Lowercase "ocupado" collides with the stored "OCUPADO". Adding a line and refreshing both
// validate the header first, each warning once, and no line window opens.
void TstFactura::cabeceraRechazadaNoAbreLinea()
{
    MensajesGrabados mensajes;
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"INSERT INTO factura (numero, serie, codigocliente, fecha) VALUES "
                         "('OCUPADO', 'A', 2, NOW())"_s),
                 bd_.conexion());
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    QVERIFY(facturaGuardada(dialogo, vista) > 0);
    linea(vista, u"numero"_s)->setText(u"ocupado"_s);
    enLaLinea = [](TformGFacturaLinea &l) {
        l.BCancelarClick();
    };
    vista->anadirLinea();
    vista->refrescarLineas();
    QCOMPARE(lineasAbiertas, 0);
    QCOMPARE(mensajes.textos(Mensajes::Tipo::Aviso),
             (QStringList {u"Ya existe una factura con este número."_s,
                           u"Ya existe una factura con este número."_s}));
}

// A refused Aceptar keeps the window open with the typed remark; with a free number, the remark is
// stored. In modify mode, an emptied number cannot be generated, so Aceptar refuses with an error
// and the stored number stays.
void TstFactura::aceptarRechazadoSigueAbierta()
{
    MensajesGrabados mensajes;
    VERIFICAR_BD(bd_.conexion().ejecutar(
                         u"INSERT INTO factura (numero, serie, codigocliente, fecha) VALUES "
                         "('OCUPADO', 'A', 2, NOW())"_s),
                 bd_.conexion());
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    const qint64 factura = facturaGuardada(dialogo, vista);
    vista->show();
    linea(vista, u"numero"_s)->setText(u"OCUPADO"_s);
    linea(vista, u"observacion"_s)->setText(u"Con nota"_s);
    QVERIFY(!vista->BAceptarClick());
    QVERIFY(vista->isVisible());
    QCOMPARE(linea(vista, u"observacion"_s)->text(), u"Con nota"_s);
    linea(vista, u"numero"_s)->setText(u"0100A/2026"_s);
    QVERIFY(vista->BAceptarClick());
    QCOMPARE(texto(bd_.conexion(), u"SELECT observacion FROM factura WHERE codigo = :p"_s,
                   {{u"p"_s, factura}}),
             u"Con nota"_s);
    // An empty number on "Aceptar" is not stored: the edit is cancelled.
    const auto otra
            = crearVistaEdicion(u"TformGFactura"_s, {ModoVista::Modificar, factura}, nullptr);
    auto *v = qobject_cast<TformGFactura *>(otra.get());
    linea(v, u"numero"_s)->clear();
    mensajes.limpiar();
    QVERIFY(!v->BAceptarClick());
    QCOMPARE(mensajes.textos(Mensajes::Tipo::Error),
             QStringList {u"El código de la factura actual no ha podido generarse "
                          "automáticamente. Los cambios no serán guardados."_s});
    QCOMPARE(texto(bd_.conexion(), u"SELECT numero FROM factura WHERE codigo = :p"_s,
                   {{u"p"_s, factura}}),
             u"0100A/2026"_s);
}

// The default-printer hook returns a PDF printer writing into a temporary folder, and the label
// shows that printer's name. The five print buttons are found by text and tooltip; two of them are
// both labelled "F". A hook returning no printer gives the no-default-printer label.
void TstFactura::barraImpresion()
{
    QTemporaryDir carpeta;
    impresoraPorDefecto() = [&] {
        auto p = std::make_unique<QPrinter>();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(carpeta.filePath(u"salida.pdf"_s));
        return p;
    };
    {
        const auto d = crearVistaEdicion(u"TformGFactura"_s, {}, nullptr);
        auto *v = qobject_cast<TformGFactura *>(d.get());
        // The name the default printer gives (a file printer gives none).
        QCOMPARE(v->etiquetaImpresora()->text(), impresoraPorDefecto()()->printerName());
        const QList<std::pair<QString, QString>> botones {
                {u"F"_s, u"Muestra una vista previa de la factura a imprimir"_s},
                {u"F"_s, u"Imprime la factura directamente en la impresora por defecto"_s},
                {u"Alb."_s, u"Muestra una vista previa del albarán a imprimir"_s},
                {u"Pre."_s, u"Muestra una vista previa del presupuesto a imprimir"_s},
                {u"Pro."_s, u"Muestra una vista previa de la factura proforma a imprimir"_s}};
        for (const auto &[texto, ayuda] : botones) {
            const auto todos = v->findChildren<QPushButton *>();
            QVERIFY2(std::any_of(todos.begin(), todos.end(),
                                 [&](QPushButton *b) {
                                     return b->text() == texto && b->toolTip() == ayuda;
                                 }),
                     qPrintable(ayuda));
        }
    }
    impresoraPorDefecto() = [] {
        return std::unique_ptr<QPrinter>();
    };
    const auto d = crearVistaEdicion(u"TformGFactura"_s, {}, nullptr);
    auto *v = qobject_cast<TformGFactura *>(d.get());
    QCOMPARE(v->etiquetaImpresora()->text(), u"No hay impresora por defecto"_s);
}

// Each document type prints its own title. The new row prints before the header is validated; the
// zoom row prints from a read-only window.
void TstFactura::imprimirYMarcar_data()
{
    QTest::addColumn<TipoDocumentoFactura>("tipo");
    QTest::addColumn<ModoVista>("modo");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("factura, nueva")
            << TipoDocumentoFactura::Factura << ModoVista::Nuevo << u"FACTURA"_s;
    QTest::newRow("albarán") << TipoDocumentoFactura::Albaran << ModoVista::Modificar
                             << u"ALBARÁN"_s;
    QTest::newRow("presupuesto en zoom")
            << TipoDocumentoFactura::Presupuesto << ModoVista::Zoom << u"PRESUPUESTO"_s;
    QTest::newRow("proforma") << TipoDocumentoFactura::Proforma << ModoVista::Modificar
                              << u"FACTURA PROFORMA"_s;
}

// Every customer gets a CIF, so the invoice does not ask before printing. The preview hook
// collects the page models instead of showing them. imprimir stores and numbers a new invoice
// first, prints its number, customer and lines in entry order by box top, then marks it printed in
// the row and on screen.
void TstFactura::imprimirYMarcar()
{
    QFETCH(TipoDocumentoFactura, tipo);
    QFETCH(ModoVista, modo);
    QFETCH(QString, titulo);
    MensajesGrabados mensajes;
    VERIFICAR_BD(bd_.conexion().ejecutar(u"UPDATE tercero SET cif = 'B11111111'"_s),
                 bd_.conexion());
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    qint64 factura = 0;
    if (modo == ModoVista::Nuevo) {
        // Printed before it was validated: stored and numbered first.
        dialogo = crearVistaEdicion(u"TformGFactura"_s, {}, nullptr);
        vista = qobject_cast<TformGFactura *>(dialogo.get());
        linea(vista, u"codigocliente"_s)->setText(u"2"_s);
    } else {
        std::unique_ptr<QDialog> nueva;
        TformGFactura *v = nullptr;
        factura = facturaGuardada(nueva, v);
        QVERIFY(nuevaLineaMaterial(factura, 1, 2, 10, 0) > 0);
        QVERIFY(nuevaLineaMaterial(factura, 2, 1, 20, 0) > 0);
        dialogo = crearVistaEdicion(u"TformGFactura"_s, {modo, factura}, nullptr);
        vista = qobject_cast<TformGFactura *>(dialogo.get());
    }
    QList<ModeloPaginas> vistas;
    presentacionVistaPrevia() = [&](const ModeloPaginas &m, QWidget *) {
        vistas.append(m);
    };
    QVERIFY(vista->imprimir(tipo, false));
    QCOMPARE(mensajes.registros(), QList<MensajesGrabados::Registro>());
    factura = vista->registro().codigo();
    QVERIFY(factura > 0);
    QCOMPARE(vistas.size(), 1);
    const ModeloPaginas &m = vistas.front();
    QCOMPARE(m.paginas[0].buscar(u"lblTitulo")->texto, titulo);
    const QString numero = texto(bd_.conexion(), u"SELECT numero FROM factura WHERE codigo = :p"_s,
                                 {{u"p"_s, factura}});
    QVERIFY(!numero.isEmpty());
    QCOMPARE(m.paginas[0].buscar(u"lblNumero")->texto, numero);
    QCOMPARE(m.paginas[0].buscarTexto(u"Talleres Ruiz") != nullptr, true);
    if (modo != ModoVista::Nuevo) {
        // The lines in the order they were entered.
        QCOMPARE(m.paginas[0].buscarTexto(u"Tornillo M6") != nullptr, true);
        QVERIFY(m.paginas[0].buscarTexto(u"Tornillo M6")->caja.top()
                < m.paginas[0].buscarTexto(u"Bomba de agua")->caja.top());
    }
    // Marked printed, stored and shown.
    QCOMPARE(imprimida(factura), u"S"_s);
    QVERIFY(vista->findChild<QCheckBox *>(u"imprimida"_s)->isChecked());
    // A delivery note, then the invoice from the same window: all of it back.
    vistas.clear();
    QVERIFY(vista->imprimir(TipoDocumentoFactura::Albaran, false));
    QVERIFY(vista->imprimir(TipoDocumentoFactura::Factura, false));
    QCOMPARE(vistas.size(), 2);
    // The delivery note's page has no base field while the invoice printed after it has one, so
    // nothing carries over between documents printed from one window.
    QVERIFY(!vistas[0].paginas[0].buscar(u"baseimponible"));
    QVERIFY(vistas[1].paginas[0].buscar(u"baseimponible"));
    QCOMPARE(vistas[1].paginas[0].buscar(u"lblTitulo")->texto, u"FACTURA"_s);
    // Without the setting, no invoice record and no code.
    QVERIFY(!vistas[1].paginas[0].buscar(u"imgQr"));
    QCOMPARE(real(bd_.conexion(), u"SELECT COUNT(*) FROM registrofacturacion"_s), 0.0);
}

// A user who may not modify can still preview a quotation from zoom. The printed mark, being a
// change, is skipped: it stays "N" and the record stays in browse state.
void TstFactura::imprimirSoloConsulta()
{
    MensajesGrabados mensajes;
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    const qint64 factura = facturaGuardada(dialogo, vista);
    datosSesion().puedeModificar = false;
    const auto ver = crearVistaEdicion(u"TformGFactura"_s, {ModoVista::Zoom, factura}, nullptr);
    auto *v = qobject_cast<TformGFactura *>(ver.get());
    int vistas = 0;
    presentacionVistaPrevia() = [&](const ModeloPaginas &, QWidget *) {
        ++vistas;
    };
    // Shown and printable; the mark, a change, is not attempted.
    QVERIFY(v->imprimir(TipoDocumentoFactura::Presupuesto, false));
    QCOMPARE(vistas, 1);
    QCOMPARE(mensajes.registros(), QList<MensajesGrabados::Registro>());
    QCOMPARE(imprimida(factura), u"N"_s);
    QCOMPARE(v->registro().estado(), Registro::Estado::Navegar);
}

// The seeded customers have no CIF, so printing an invoice asks first, and No gives no preview and
// no mark. A delivery note prints without asking.
void TstFactura::imprimirSinCif()
{
    MensajesGrabados mensajes;
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    const qint64 factura = facturaGuardada(dialogo, vista);
    int vistas = 0;
    presentacionVistaPrevia() = [&](const ModeloPaginas &, QWidget *) {
        ++vistas;
    };
    mensajes.responder(false);
    QVERIFY(!vista->imprimir(TipoDocumentoFactura::Factura, false));
    QCOMPARE(mensajes.textos(Mensajes::Tipo::PreguntaSiNo),
             QStringList {u"El cliente actual no tiene CIF ¿desea continuar con la impresión de "
                          "la factura?"_s});
    QCOMPARE(vistas, 0);
    QCOMPARE(imprimida(factura), u"N"_s);
    // The delivery note does not ask.
    mensajes.limpiar();
    QVERIFY(vista->imprimir(TipoDocumentoFactura::Albaran, false));
    QCOMPARE(mensajes.registros(), QList<MensajesGrabados::Registro>());
    QCOMPARE(vistas, 1);
}

// The second argument sends the job straight to the default printer. With none, there is a warning
// and no print, and with records on, no record either. A high-resolution PDF printer then receives
// a non-empty file, and the invoice is marked.
void TstFactura::imprimirSinImpresora()
{
    MensajesGrabados mensajes;
    VERIFICAR_BD(bd_.conexion().ejecutar(u"UPDATE tercero SET cif = 'B11111111'"_s),
                 bd_.conexion());
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    const qint64 factura = facturaGuardada(dialogo, vista);
    impresoraPorDefecto() = [] {
        return std::unique_ptr<QPrinter>();
    };
    QVERIFY(!vista->imprimir(TipoDocumentoFactura::Factura, true));
    QCOMPARE(mensajes.textos(Mensajes::Tipo::Aviso),
             QStringList {u"No hay impresora por defecto"_s});
    // With invoice records kept, nothing is registered for a job that cannot go out.
    activarRegistros();
    mensajes.limpiar();
    QVERIFY(!vista->imprimir(TipoDocumentoFactura::Factura, true));
    QCOMPARE(real(bd_.conexion(), u"SELECT COUNT(*) FROM registrofacturacion"_s), 0.0);
    datosConfiguracion().verifactu = {};
    QCOMPARE(imprimida(factura), u"N"_s);
    // With one, the job goes out and the invoice is marked.
    QTemporaryDir carpeta;
    const QString salida = carpeta.filePath(u"trabajo.pdf"_s);
    impresoraPorDefecto() = [&] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(salida);
        return p;
    };
    QVERIFY(vista->imprimir(TipoDocumentoFactura::Factura, true));
    QVERIFY(QFileInfo(salida).size() > 0);
    QCOMPARE(imprimida(factura), u"S"_s);
}

// A header that cannot be stored, or a customer deleted since the window opened, stops printing
// with that warning.
void TstFactura::imprimirRechazado_data()
{
    QTest::addColumn<QString>("causa");
    QTest::addColumn<QString>("aviso");
    QTest::newRow("la cabecera no se guarda")
            << u"número ocupado"_s << u"Ya existe una factura con este número."_s;
    QTest::newRow("el cliente ya no existe")
            << u"cliente borrado"_s << u"El registro seleccionado ya no existe."_s;
}

// The zoom window is created before either cause, so in the deleted-customer row it still holds
// the customer it loaded. Either way, nothing is previewed and the invoice stays unmarked.
void TstFactura::imprimirRechazado()
{
    QFETCH(QString, causa);
    QFETCH(QString, aviso);
    MensajesGrabados mensajes;
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    const qint64 factura = facturaGuardada(dialogo, vista);
    const auto ver = crearVistaEdicion(u"TformGFactura"_s, {ModoVista::Zoom, factura}, nullptr);
    TformGFactura *imprime = vista;
    if (causa == u"número ocupado"_s) {
        VERIFICAR_BD(bd_.conexion().ejecutar(
                             u"INSERT INTO factura (numero, serie, codigocliente, fecha) VALUES "
                             "('OCUPADO', 'A', 2, NOW())"_s),
                     bd_.conexion());
        linea(vista, u"numero"_s)->setText(u"OCUPADO"_s);
    } else {
        // Another workstation deletes the customer while the invoice is on screen.
        imprime = qobject_cast<TformGFactura *>(ver.get());
        VERIFICAR_BD(bd_.conexion().ejecutar(u"DELETE FROM tercero WHERE codigo = 2"_s),
                     bd_.conexion());
    }
    int vistas = 0;
    presentacionVistaPrevia() = [&](const ModeloPaginas &, QWidget *) {
        ++vistas;
    };
    QVERIFY(!imprime->imprimir(TipoDocumentoFactura::Albaran, false));
    QCOMPARE(vistas, 0);
    QCOMPARE(mensajes.textos(Mensajes::Tipo::Aviso), QStringList {aviso});
    QCOMPARE(imprimida(factura), u"N"_s);
}

// 10 × 10 = 100; less 10 % gives 90, on which VAT 16 % is 14.40, for a total of 104.40. The
// quotation and delivery note register nothing and carry no code. Printing the invoice twice
// registers it once. Previews 2 and 3, the two invoice prints, carry the code built from issuer,
// number, today's date and 104.40.
void TstFactura::registroParaHacienda()
{
    MensajesGrabados mensajes;
    activarRegistros();
    VERIFICAR_BD(bd_.conexion().ejecutar(u"UPDATE tercero SET cif = 'B11111111'"_s),
                 bd_.conexion());
    const auto registros = [&] {
        return real(bd_.conexion(), u"SELECT COUNT(*) FROM registrofacturacion"_s);
    };
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    const qint64 factura = facturaGuardada(dialogo, vista);
    QVERIFY(vista->findChild<QPushButton *>(u"bRegistrarHacienda"_s)->isVisibleTo(vista));
    QVERIFY(nuevaLineaMaterial(factura, 1, 10, 10, 0) > 0);
    // While records are kept, the VAT is on the base after the invoice's discount.
    vista->calcularTotales();
    linea(vista, u"porcentajedescuento"_s)->setText(u"10"_s);
    vista->calcularFormulas();
    QCOMPARE(vista->registro().real(u"importeiva"), 14.4);
    QCOMPARE(vista->registro().real(u"importetotal"), 104.4);

    QList<ModeloPaginas> vistas;
    presentacionVistaPrevia() = [&](const ModeloPaginas &m, QWidget *) {
        vistas.append(m);
    };
    // A quotation or a delivery note issues nothing.
    QVERIFY(vista->imprimir(TipoDocumentoFactura::Presupuesto, false));
    QVERIFY(vista->imprimir(TipoDocumentoFactura::Albaran, false));
    QCOMPARE(registros(), 0.0);
    QVERIFY(!vistas[0].paginas[0].buscar(u"imgQr"));
    // Printed as an invoice: registered once, with its code on the first page.
    QVERIFY(vista->imprimir(TipoDocumentoFactura::Factura, false));
    QVERIFY(vista->imprimir(TipoDocumentoFactura::Factura, false));
    QCOMPARE(mensajes.registros(), QList<MensajesGrabados::Registro>());
    QCOMPARE(registros(), 1.0);
    const QString numero = linea(vista, u"numero"_s)->text();
    const QString url = urlQrFactura(u"89890001K"_s, numero, QDate::currentDate(), 104.4);
    for (int i : {2, 3}) {
        const ElementoPagina *qr = vistas[i].paginas[0].buscar(u"imgQr");
        QVERIFY(qr);
        QCOMPARE(qr->tipo, TipoElemento::CodigoQr);
        QCOMPARE(qr->texto, url);
        QCOMPARE(vistas[i].paginas[0].buscar(u"lblPieQr")->texto, u"VERI*FACTU"_s);
    }
    QCOMPARE(texto(bd_.conexion(),
                   u"SELECT CONCAT(tipo, '|', numserie, '|', tipofactura) FROM "
                   "registrofacturacion"_s),
             u"alta|%1|F1"_s.arg(numero));
    // The explicit action says so, and makes no second record.
    vista->bRegistrarHaciendaClick();
    QCOMPARE(mensajes.textos(Mensajes::Tipo::Informacion),
             QStringList {u"La factura ya está registrada para Hacienda."_s});
    QCOMPARE(registros(), 1.0);

    // An invoice not valid for the tax agency is neither registered nor shows a code.
    std::unique_ptr<QDialog> otroDialogo;
    TformGFactura *otra = nullptr;
    // An invoice with contabiliza "N" prints without a code and adds no record.
    const qint64 noValida = facturaGuardada(otroDialogo, otra);
    VERIFICAR_BD(bd_.conexion().ejecutar(u"UPDATE factura SET contabiliza = 'N' WHERE codigo = "
                                         ":p"_s,
                                         {{u"p"_s, noValida}}),
                 bd_.conexion());
    vistas.clear();
    QVERIFY(otra->imprimir(TipoDocumentoFactura::Factura, false));
    QVERIFY(!vistas[0].paginas[0].buscar(u"imgQr"));
    QCOMPARE(registros(), 1.0);

    // A new one registered by the action.
    std::unique_ptr<QDialog> tercerDialogo;
    TformGFactura *tercera = nullptr;
    // A third invoice is registered by the button alone, and the chain check still reports
    // primerRoto 0.
    QVERIFY(facturaGuardada(tercerDialogo, tercera) > 0);
    mensajes.limpiar();
    tercera->bRegistrarHaciendaClick();
    QCOMPARE(mensajes.textos(Mensajes::Tipo::Informacion),
             QStringList {u"Factura registrada para Hacienda."_s});
    QCOMPARE(registros(), 2.0);
    QVERIFY(comprobarCadena(bd_.conexion()).valor.primerRoto == 0);
}

// The first record is 3 × 10 × 1.16 = 34.80, not a correction. Adding a line asks first, and No
// opens no window. Yes adds 1 × 10, giving 40 × 1.16 = 46.40 with a correcting record. A remark
// change asks nothing; a new number asks and records a correction under that number.
void TstFactura::subsanacion()
{
    MensajesGrabados mensajes;
    activarRegistros();
    Conexion &bd = bd_.conexion();
    const auto registros = [&] {
        return texto(bd,
                     u"SELECT GROUP_CONCAT(CONCAT(tipo, subsanacion, ':', numserie, ':', "
                     "ROUND(importetotal, 2)) ORDER BY codigo) FROM registrofacturacion"_s);
    };
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    const qint64 factura = facturaGuardada(dialogo, vista);
    QVERIFY(nuevaLineaMaterial(factura, 1, 3, 10, 0) > 0);
    vista->calcularTotales();
    vista->bRegistrarHaciendaClick();
    const QString numero = linea(vista, u"numero"_s)->text();
    QCOMPARE(registros(), u"altaN:%1:34.80"_s.arg(numero));
    mensajes.limpiar();
    lineasAbiertas = 0;

    // A line added to a registered invoice: asked first; No changes nothing.
    enLaLinea = [](TformGFacturaLinea &l) {
        l.elegirTipo(TformGFacturaLinea::Tipo::Albaran);
        linea(&l, u"cantidad"_s)->setText(u"1"_s);
        linea(&l, u"precio"_s)->setText(u"10"_s);
        l.calcularImporte();
        QVERIFY(l.BAceptarClick());
    };
    const QString pregunta = u"La factura ya está registrada para Hacienda. El cambio generará un "
                             "registro de subsanación. ¿Desea continuar?"_s;
    mensajes.responder(false);
    vista->anadirLinea();
    QCOMPARE(lineasAbiertas, 0);
    QCOMPARE(mensajes.textos(Mensajes::Tipo::PreguntaSiNo), QStringList {pregunta});
    // Yes: the line, its totals and the correcting record in one go.
    mensajes.responder(true);
    vista->anadirLinea();
    QCOMPARE(lineasAbiertas, 1);
    QCOMPARE(registros(), u"altaN:%1:34.80,altaS:%1:46.40"_s.arg(numero));

    // A remark is nothing the record states: no question, no record.
    mensajes.limpiar();
    linea(vista, u"observacion"_s)->setText(u"Entregada en mano"_s);
    QVERIFY(vista->validarCabecera());
    QCOMPARE(mensajes.registros(), QList<MensajesGrabados::Registro>());
    // A new number is.
    linea(vista, u"numero"_s)->setText(u"0099A/2026"_s);
    mensajes.responder(true);
    QVERIFY(vista->validarCabecera());
    QCOMPARE(mensajes.textos(Mensajes::Tipo::PreguntaSiNo), QStringList {pregunta});
    QCOMPARE(registros(), u"altaN:%1:34.80,altaS:%1:46.40,altaS:0099A/2026:46.40"_s.arg(numero));

    // A correcting record that cannot be stored takes the change back with it.
    VERIFICAR_BD(bd.ejecutar(u"CREATE TRIGGER prueba_rechazo BEFORE INSERT ON "
                             "registrofacturacion FOR EACH ROW SIGNAL SQLSTATE '45000' "
                             "SET MESSAGE_TEXT = 'Sin sitio'"_s),
                 bd);
    // With a trigger rejecting any new record, two Yes answers are queued for deleting the line.
    // The failed correction takes the deletion back: two lines, stock 10 − 3 = 7 and total 46.4
    // remain.
    mensajes.limpiar();
    mensajes.responder(true);
    mensajes.responder(true);
    vista->eliminarLinea();
    VERIFICAR_BD(bd.ejecutar(u"DROP TRIGGER prueba_rechazo"_s), bd);
    QVERIFY(mensajes.textos(Mensajes::Tipo::Error).join(u' ').contains(u"Sin sitio"_s));
    QCOMPARE(real(bd, u"SELECT COUNT(*) FROM facturadetalle"_s), 2.0);
    QCOMPARE(stock(1), 7.0);
    QCOMPARE(real(bd, u"SELECT ROUND(importetotal, 2) FROM factura WHERE codigo = :p"_s,
                  {{u"p"_s, factura}}),
             46.4);
    QCOMPARE(comprobarCadena(bd).valor.primerRoto, 0);
}

// The list checks the setting when it is built, so the one made before activarRegistros lacks the
// register action. Triggered twice on the located invoice, it registers first, then reports it
// already registered, leaving one record.
void TstFactura::registrarDesdeLaLista()
{
    MensajesGrabados mensajes;
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    const qint64 factura = facturaGuardada(dialogo, vista);
    {
        // Without the setting, the list has no such action.
        TformLista lista(*buscarLista(u"TformFactura"));
        QVERIFY(!lista.accion(u"actRegistrarHacienda"_s));
    }
    activarRegistros();
    TformLista lista(*buscarLista(u"TformFactura"));
    QAction *registrar = lista.accion(u"actRegistrarHacienda"_s);
    QVERIFY(registrar);
    QVERIFY(lista.localizar(factura));
    registrar->trigger();
    registrar->trigger();
    QCOMPARE(mensajes.textos(Mensajes::Tipo::Informacion),
             (QStringList {u"Factura registrada para Hacienda."_s,
                           u"La factura ya está registrada para Hacienda."_s}));
    QCOMPARE(real(bd_.conexion(), u"SELECT COUNT(*) FROM registrofacturacion"_s), 1.0);
}

// With records only kept, the records list has no send action. With sending on, the service
// address is a local port where nothing answers, so the send fails. A cancellation record made
// after the list was read is not found until the list is read again.
void TstFactura::enviarDesdeLaLista()
{
    MensajesGrabados mensajes;
    activarRegistros();
    ConfiguracionVerifactu &vf = datosConfiguracion().verifactu;
    {
        // Records kept instead of sent: nothing to send.
        vf.modalidadVerifactu = false;
        TformLista lista(*buscarLista(u"TformRegistroFacturacion"));
        QVERIFY(!lista.accion(u"actEnviarRegistros"_s));
    }
    vf.modalidadVerifactu = true;
    // Nobody listens there: the sending fails and the record stays pending.
    vf.direccionServicio = u"https://127.0.0.1:9/"_s;
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    const qint64 factura = facturaGuardada(dialogo, vista);
    QVERIFY(nuevaLineaMaterial(factura, 1, 3, 10, 0) > 0);
    vista->bRegistrarHaciendaClick();
    mensajes.limpiar();

    TformLista lista(*buscarLista(u"TformRegistroFacturacion"));
    QAction *enviar = lista.accion(u"actEnviarRegistros"_s);
    QVERIFY(enviar);
    QSignalSpy terminado(&enviadorRegistros(), &EnviadorRegistros::terminado);
    // A record made after the list was read: it shows once the list is read again.
    QVERIFY(registrarFactura(bd_.conexion(), vf, factura, TipoRegistroFacturacion::Anulacion));
    const auto ultimo
            = qint64(real(bd_.conexion(), u"SELECT MAX(codigo) FROM registrofacturacion"_s));
    QVERIFY(!lista.localizar(ultimo));

    // A user who may only look sends nothing.
    datosSesion().puedeModificar = false;
    // A read-only user gets a warning, and after a short wait no terminado signal has come, so no
    // send started.
    enviar->trigger();
    datosSesion().puedeModificar = true;
    QCOMPARE(mensajes.textos(Mensajes::Tipo::Aviso),
             QStringList {u"No tiene permisos para realizar esta acción."_s});
    QTest::qWait(50);
    QCOMPARE(terminado.size(), 0);

    enviar->trigger();
    // Allows up to 20 seconds for the failed connection to be reported.
    QTRY_COMPARE_WITH_TIMEOUT(terminado.size(), 1, 20000);
    const QList<QVariant> fin = terminado.takeFirst();
    QVERIFY2(fin.at(0).toString().startsWith(
                     u"No se han podido enviar los registros de facturación: "_s),
             qPrintable(fin.at(0).toString()));
    QVERIFY(fin.at(1).toBool()); // a problem
    QVERIFY(fin.at(2).toBool()); // the user asked
    // Both records, the registration and the cancellation, stay pending, and the list, read again,
    // now finds the last one.
    QCOMPARE(real(bd_.conexion(),
                  u"SELECT COUNT(*) FROM registrofacturacion WHERE estado = "
                  "'pendiente'"_s),
             2.0);
    QVERIFY(lista.localizar(ultimo));
}

// A No at the first question stops everything; a trigger on the record table makes the
// cancellation record fail.
void TstFactura::borrarFacturaRegistrada_data()
{
    QTest::addColumn<bool>("continuar");
    QTest::addColumn<bool>("falla");
    QTest::newRow("confirmado") << true << false;
    QTest::newRow("no se continúa") << false << false;
    QTest::newRow("la anulación no se puede guardar") << true << true;
}

// Deleting a registered invoice from the list first warns of the cancellation record. Continuing
// queues Yes for deleting the invoice and for returning its stock. The invoice goes only if the
// user continues and the record is stored: invoice, line, stock back from 7 to 10, and "anulacion"
// after "alta", or none of these.
void TstFactura::borrarFacturaRegistrada()
{
    QFETCH(bool, continuar);
    QFETCH(bool, falla);
    MensajesGrabados mensajes;
    activarRegistros();
    std::unique_ptr<QDialog> dialogo;
    TformGFactura *vista = nullptr;
    const qint64 factura = facturaGuardada(dialogo, vista);
    QVERIFY(nuevaLineaMaterial(factura, 1, 3, 10, 0) > 0);
    vista->bRegistrarHaciendaClick();
    mensajes.limpiar();
    Conexion &bd = bd_.conexion();
    if (falla)
        VERIFICAR_BD(bd.ejecutar(u"CREATE TRIGGER prueba_rechazo BEFORE INSERT ON "
                                 "registrofacturacion FOR EACH ROW SIGNAL SQLSTATE '45000' "
                                 "SET MESSAGE_TEXT = 'Sin sitio'"_s),
                     bd);
    TformLista lista(*buscarLista(u"TformFactura"));
    QVERIFY(lista.localizar(factura));
    mensajes.responder(continuar);
    if (continuar) {
        mensajes.responder(true); // the invoice
        mensajes.responder(true); // its stock
    }
    lista.ActEliminarExecute();
    if (falla)
        VERIFICAR_BD(bd.ejecutar(u"DROP TRIGGER prueba_rechazo"_s), bd);
    QCOMPARE(mensajes.textos(Mensajes::Tipo::PreguntaSiNo).value(0),
             u"La factura ya está registrada para Hacienda. Al eliminarla se generará un "
             "registro de anulación. ¿Desea continuar?"_s);
    const bool borrada = continuar && !falla;
    // The invoice, its lines, its stock and its cancellation record: all or nothing.
    QCOMPARE(real(bd, u"SELECT COUNT(*) FROM factura WHERE codigo = :p"_s, {{u"p"_s, factura}}),
             borrada ? 0.0 : 1.0);
    QCOMPARE(real(bd, u"SELECT COUNT(*) FROM facturadetalle"_s), borrada ? 0.0 : 1.0);
    QCOMPARE(stock(1), borrada ? 10.0 : 7.0);
    QCOMPARE(texto(bd, u"SELECT GROUP_CONCAT(tipo ORDER BY codigo) FROM registrofacturacion"_s),
             borrada ? u"alta,anulacion"_s : u"alta"_s);
    if (falla)
        QVERIFY(mensajes.textos(Mensajes::Tipo::Error).join(u' ').contains(u"Sin sitio"_s));
    // Whether the deletion went through or not, the record chain check still reports primerRoto 0.
    QCOMPARE(comprobarCadena(bd).valor.primerRoto, 0);
}

QTEST_MAIN(TstFactura)
#include "tst_factura.moc"

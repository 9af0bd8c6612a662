/*
 * Tests the simple edit views (TformGSimple) against a real test database, one view kind per
 * Definicion, each bound to a dataset of md(). Every test first calls abrir to set the navigation
 * state and the static apertura, and only then builds the view and calls preparar with that
 * apertura; preparing before abrir would open the view in the previous test's mode. The tests then
 * drive the widgets by key events or setters, call BAceptarClick or BCancelarClick, and check
 * three things: the row read back through a fresh record, the warnings captured by
 * MensajesGrabados, and the widget that holds focus. init empties the database, sets the session
 * user to 7 and resets the navigation before each test.
 */
#include "BaseDatosPrueba.h"
#include "DatosSesion.h"
#include "EstadoNavegacion.h"
#include "MensajesGrabados.h"
#include "Registro.h"
#include "TablaResultado.h"
#include "TformGSimple.h"
#include "UnidadModuloDatos.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// The opening value of the next view a test builds, as the registry's factory would hand it.
static AperturaVista apertura;

namespace {

using E = TformGBase::Editor;
using Definicion = TformGSimple::Definicion;

// Kinds of this test, declared as the domain libraries declare theirs.
const Definicion &definicionMarca()
{
    // The brand kind, used by most tests. Two plain line fields with no captions, and the name
    // field takes the focus on opening.
    static const Definicion d {
            .titulos = {"Añadir Marca...", "Modificación de Marca...", "Visualización de Marca..."},
            .primerCampo = "nombre",
            .campos = {{.columna = "nombre"}, {.columna = "observacion"}},
    };
    return d;
}

const Definicion &definicionUsuario()
{
    // The user kind, used by campoRequerido. Leaving nick or nombre empty yields a warning naming
    // the first empty one in field order, while the empty date field is let through.
    static const Definicion d {
            .titulos
            = {"Añadir Usuario...", "Modificación de Usuario...", "Visualización de Usuario..."},
            .primerCampo = "fecha",
            .campoFallo = "fecha",
            .campos = {{.columna = "fecha", .editor = E::FechaHora},
                       {.columna = "nick"},
                       {.columna = "nombre", .etiqueta = "Nombre completo"},
                       {.columna = "codigodepartamento", .etiqueta = "Departamento"}},
    };
    return d;
}

const Definicion &definicionTecnico()
{
    // The technician kind. Its preciohora field turns a typed point into a comma, and it is the
    // only kind here whose new rows get a date filled in before the user types.
    static const Definicion d {
            .titulos
            = {"Añadir Técnico...", "Modificación de Técnico...", "Visualización de Técnico..."},
            .campos = {{.columna = "fechaalta", .editor = E::Fecha},
                       {.columna = "nombre"},
                       {.columna = "preciohora"},
                       {.columna = "telefono"}},
            .valoresIniciales =
                    [](Registro &r) {
                        // Midnight of today, which numeroNoValido compares exactly against the
                        // stored fechaalta.
                        r.asignar(u"fechaalta", QDateTime(QDate::currentDate(), QTime(0, 0)));
                    },
    };
    return d;
}

const Definicion &definicionAccion()
{
    // The action kind. puntoDecimal set to false on precio keeps a typed "12.5" as it is, where
    // the technician's preciohora shows "12,5".
    static const Definicion d {
            .titulos
            = {"Añadir Acción...", "Modificación de Acción...", "Visualización de Acción..."},
            .campos = {{.columna = "nombre"}, {.columna = "precio", .puntoDecimal = false}},
    };
    return d;
}

const Definicion &definicionNota()
{
    // The note kind. Focus opens on the date, nombre is a multi-line editor captioned "Nota", and
    // an empty nombre is refused with the caption quoted in the warning.
    static const Definicion d {
            .titulos = {"Añadir Nota...", "Modificación de Nota...", "Visualización de Nota..."},
            .primerCampo = "fechaalta",
            .campoFallo = "asunto",
            .campos = {{.columna = "fechaalta", .etiqueta = "Fecha", .editor = E::FechaHora},
                       {.columna = "asunto"},
                       {.columna = "nombre", .etiqueta = "Nota"}},
    };
    return d;
}

const Definicion &definicionSerie()
{
    // The series kind. The name is upper-cased as typed, and tabla is a combo box with these four
    // entries and no entry selected at first. An unticked mostrarennumero box is stored as "N".
    static const Definicion d {
            .titulos = {"Añadir Serie...", "Modificación de Serie...", "Visualización de Serie..."},
            .primerCampo = "nombre",
            .campos = {{.columna = "nombre", .etiqueta = "Serie", .mayusculas = true},
                       {.columna = "tabla",
                        .editor = E::ListaFija,
                        .valores = {u"albaranproveedor"_s, u"factura"_s, u"facturaproveedor"_s,
                                    u"partetrabajo"_s}},
                       {.columna = "mostrarennumero",
                        .etiqueta = "Mostrar serie en número",
                        .editor = E::Casilla}},
    };
    return d;
}

const Definicion &definicionArticulo()
{
    // The article kind. Its four code fields must name existing rows, and the format "0.0000"
    // turns a typed "60" into "60,0000" when focus leaves the field.
    static const Definicion d {
            .titulos
            = {"Añadir Artículo...", "Modificación de Artículo...", "Visualización de Artículo..."},
            .campos = {{.columna = "codigofamilia", .etiqueta = "Familia"},
                       {.columna = "codigomarca", .etiqueta = "Marca"},
                       {.columna = "codigomodelo", .etiqueta = "Modelo"},
                       {.columna = "codigotercero", .etiqueta = "Proveedor"},
                       {.columna = "nombre"},
                       {.columna = "preciocompra", .formato = "0.0000"}},
    };
    return d;
}

const Definicion &definicionTercero()
{
    // The third-party kind. A stored cp of 8001 is shown as "08001", and its warnings call the
    // field "C.P.".
    static const Definicion d {
            .titulos
            = {"Añadir Cliente...", "Modificación de Cliente...", "Visualización de Cliente..."},
            .campos = {{.columna = "nombre"}, {.columna = "tipo"}, {.columna = "cp"}},
    };
    return d;
}

const Definicion &definicionFormaPago()
{
    // The payment-method kind. dias takes whole numbers only, so "4.5" and "4,5" are refused while
    // an empty field is stored as NULL.
    static const Definicion d {
            .titulos = {"Añadir Forma de pago...", "Modificación de Forma de pago...",
                        "Visualización de Forma de pago..."},
            .campos = {{.columna = "nombre"},
                       {.columna = "dias", .etiqueta = "Nº días vto.", .editor = E::Entero}},
    };
    return d;
}

// A kind of this test over `dataset`, laid out by `definicion`. Kinds that must tell one
// another apart by class (open views of a kind) are classes of their own below.
template<const Definicion &(*definicion)(), DatasetTabla Tmd::*dataset>
class Vista : public TformGSimple
{
public:
    // md() is called when each view is built, and the member pointer picks that view's dataset out
    // of the object md() returns. The definition is the function-local static, so every view of a
    // kind shares one Definicion.
    explicit Vista(QWidget *padre = nullptr)
        : TformGSimple(md().*dataset, definicion(), padre)
    { }
};

using VistaUsuario = Vista<&definicionUsuario, &Tmd::tUsuario>;
using VistaTecnico = Vista<&definicionTecnico, &Tmd::tTecnico>;
using VistaAccion = Vista<&definicionAccion, &Tmd::tAccion>;
using VistaNota = Vista<&definicionNota, &Tmd::tNota>;
using VistaArticulo = Vista<&definicionArticulo, &Tmd::tMaterial>;
using VistaTercero = Vista<&definicionTercero, &Tmd::tCliente>;
using VistaFormaPago = Vista<&definicionFormaPago, &Tmd::tFormaPago>;

// Given Q_OBJECT so that its staticMetaObject is its own and not shared with other TformGSimple
// kinds. vistaAbiertaPorClase uses it to tell brand views from series views.
class VistaMarca : public TformGSimple
{
    Q_OBJECT

public:
    explicit VistaMarca(QWidget *padre = nullptr)
        : TformGSimple(md().tMarca, definicionMarca(), padre)
    { }
};

// Has its own meta-object for the same reason as VistaMarca; vistaAbiertaPorClase checks that an
// open brand view does not count as a series view.
class VistaSerie : public TformGSimple
{
    Q_OBJECT

public:
    explicit VistaSerie(QWidget *padre = nullptr)
        : TformGSimple(md().tSerie, definicionSerie(), padre)
    { }
};

} // namespace

// Runs every test on one connected database. Each test starts from an empty database, fresh
// message capture, user 7 and default navigation, so no test depends on another's rows or
// warnings.
class TstVistaEdicion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void nuevoCanceladoNoDejaFila();
    void modificarCanceladoNoTocaAuditoria();
    void guardarEscribeMomentoDeApertura();
    void zoomSoloLectura();
    void registroBorrado_data();
    void registroBorrado();
    void campoRequerido_data();
    void campoRequerido();
    void duplicadoMantieneVista();
    void numeroNoValido();
    void punto_data();
    void punto();
    void intro_data();
    void intro();
    void fechaTecleadaEnCampoVacio();
    void tabuladorDejaFecha_data();
    void tabuladorDejaFecha();
    void flechaEnLista();
    void colorFoco();
    void vistaAbiertaPorClase();
    void serieEnMayusculas();
    void codigoInexistente_data();
    void codigoInexistente();
    void introNoAcepta();
    void enteroSinDecimales_data();
    void enteroSinDecimales();
    void codigoPostal();
    void casillaNuevaGuardaN();
    void fechaVaciaAbreEnHoy();
    void numeroFormateadoAlSalir();
    void requeridoConEtiquetaDelCampo();
    void cambioDeOtroPuesto();
    void limiteEnCaracteres();

private:
    // Inserts a brand with audit values that no view would write, user 3 at 2020-01-02 03:04:05. A
    // test can then tell whether a view rewrote them (it would write user 7 and the current time).
    // Returns 0 when the insert fails.
    qint64 marca(const QString &nombre);
    // Counts the rows of a table, or returns -1 when the query fails. A failed count therefore
    // never equals a real count taken before it.
    qint64 contar(const QString &tabla);
    // Static because it writes only the global navigation state and the file-level apertura, both
    // read later by preparar.
    static void abrir(const char *modo, qint64 codigo = 0);
    // Shows the view and makes it the active window. QApplication::focusWidget only reports a
    // widget of the active window, so the focus checks depend on this.
    static void mostrar(QDialog &vista);

    // Created once in initTestCase and emptied again before each test by init.
    BaseDatosPrueba bd_;
    // Replaced in init and dropped in cleanup, so the warnings and answers of one test never reach
    // the next.
    std::unique_ptr<MensajesGrabados> mensajes_;
};

void TstVistaEdicion::initTestCase()
{
    // Builds the test database once for the whole run; init only empties it afterwards.
    QUENVALIA_CREAR_BD(bd_);
    // md().bd is the connection the views and their datasets use, so it must be open before any
    // view is built.
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
}

void TstVistaEdicion::init()
{
    // Emptying the database is what lets tests compare counts with 0, as in enteroSinDecimales and
    // requeridoConEtiquetaDelCampo.
    QVERIFY(bd_.vaciar());
    mensajes_ = std::make_unique<MensajesGrabados>();
    // User 7 differs from the 3 that marca() writes, so a stored codusuariom or codusuarioa of 7
    // proves the view stamped it.
    datosSesion().codigoUsuario = 7;
    // Resets the navigation so no mode or code carries over from the previous test.
    navegacion() = EstadoNavegacion();
}

void TstVistaEdicion::cleanup()
{
    mensajes_.reset();
}

qint64 TstVistaEdicion::marca(const QString &nombre)
{
    // A record of its own, apart from any view, so the insert goes straight to the table.
    auto r = md().tMarca.crearRegistro();
    r->append();
    r->asignar(u"nombre", nombre);
    r->asignar(u"codusuariom", 3);
    r->asignar(u"fecham", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    // A failed post returns 0; callers such as modificarCanceladoNoTocaAuditoria check for a
    // positive code.
    if (!r->post())
        return 0;
    return r->codigo();
}

qint64 TstVistaEdicion::contar(const QString &tabla)
{
    TablaResultado t;
    // COUNT(*) is aliased n so that it can be read by name from row 0 just below.
    if (!md().bd.consultar(QStringLiteral("SELECT COUNT(*) n FROM ") + tabla, t))
        return -1;
    return t.entero(0, u"n");
}

void TstVistaEdicion::abrir(const char *modo, qint64 codigo)
{
    // Keeps the navigation state and apertura in step; preparar receives apertura, and the
    // navigation holds the same mode and code.
    navegacion().modoEdicion = QString::fromLatin1(modo);
    navegacion().codigoRegistro = codigo;
    // Every view a test builds after this call, including a second one such as otra in
    // codigoPostal, opens with this mode and code.
    apertura = AperturaVista::desdeTexto(navegacion().modoEdicion, codigo);
}

void TstVistaEdicion::mostrar(QDialog &vista)
{
    vista.show();
    // Activation is asked for explicitly and then awaited, because a window that is shown may not
    // yet be active when the next line runs.
    QApplication::setActiveWindow(&vista);
    QVERIFY(QTest::qWaitForWindowActive(&vista));
}

// A new brand that is cancelled leaves no row behind. preparar has already filled the creation
// audit fields with user 7 and the opening moment, and the code field is hidden in this mode.
void TstVistaEdicion::nuevoCanceladoNoDejaFila()
{
    const qint64 antes = contar(u"marca"_s);
    abrir("nuevo");
    VistaMarca vista;
    vista.preparar(apertura);
    QCOMPARE(vista.windowTitle(), u"Añadir Marca..."_s);
    QVERIFY(!vista.campoCodigo()->isVisibleTo(&vista));
    QCOMPARE(vista.registro().entero(u"codusuarioa"), 7);
    QCOMPARE(vista.registro().valor(u"fechaa").toDateTime(), vista.momentoApertura());
    vista.findChild<QLineEdit *>(u"nombre"_s)->setText(u"Sin guardar"_s);
    // Cancelling must neither store the typed name nor raise any message.
    vista.BCancelarClick();
    QCOMPARE(contar(u"marca"_s), antes);
    QVERIFY(mensajes_->registros().isEmpty());
}

// A modified brand closed with Escape leaves the stored name and the audit values that marca()
// wrote unchanged.
void TstVistaEdicion::modificarCanceladoNoTocaAuditoria()
{
    const qint64 codigo = marca(u"Acme"_s);
    QVERIFY(codigo > 0);
    abrir("modificar", codigo);
    {
        VistaMarca vista;
        vista.preparar(apertura);
        QCOMPARE(vista.windowTitle(), u"Modificación de Marca..."_s);
        // In modify mode the code field is shown but disabled, and it holds the row's code.
        QVERIFY(vista.campoCodigo()->isVisibleTo(&vista));
        QVERIFY(!vista.campoCodigo()->isEnabled());
        QCOMPARE(vista.campoCodigo()->text(), QString::number(codigo));
        vista.findChild<QLineEdit *>(u"nombre"_s)->setText(u"Otra"_s);
        QTest::keyClick(&vista, Qt::Key_Escape);
        // Escape rejects the dialog; the view is destroyed when the block ends, before the row is
        // read back.
        QCOMPARE(vista.result(), int(QDialog::Rejected));
    }
    auto r = md().tMarca.crearRegistro();
    QVERIFY(r->locate(codigo));
    QCOMPARE(r->texto(u"nombre"), u"Acme"_s);
    QCOMPARE(r->entero(u"codusuariom"), 3);
    QCOMPARE(r->valor(u"fecham").toDateTime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
}

// Checks that storing stamps fecham with the moment the view was opened, not the moment of
// storing, together with the session user 7.
void TstVistaEdicion::guardarEscribeMomentoDeApertura()
{
    const qint64 codigo = marca(u"Acme"_s);
    abrir("modificar", codigo);
    VistaMarca vista;
    vista.preparar(apertura);
    // From here on apertura names this local moment and hides the file-level opening value;
    // preparar has already used the global one.
    const QDateTime apertura = QDateTime::currentDateTime();
    // Storing a while after opening must still stamp the opening time: the clock is let run
    // into the second after next, so a stamp of the storing moment would be more than a second
    // late.
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentSecsSinceEpoch() >= apertura.toSecsSinceEpoch() + 2,
                             5000);
    vista.findChild<QLineEdit *>(u"nombre"_s)->setText(u"Acme Ibérica"_s);
    QVERIFY(vista.BAceptarClick());
    auto r = md().tMarca.crearRegistro();
    QVERIFY(r->locate(codigo));
    QCOMPARE(r->texto(u"nombre"), u"Acme Ibérica"_s);
    QCOMPARE(r->entero(u"codusuariom"), 7);
    // Both bounds together: with an opening of 10:00:00.4, the stamp must lie within a second of
    // it and before 10:00:01.4. A stamp taken at storing time would be 10:00:02 or later.
    QVERIFY(qAbs(r->valor(u"fecham").toDateTime().secsTo(apertura)) <= 1);
    QVERIFY(r->valor(u"fecham").toDateTime() < apertura.addSecs(1));
}

// Zoom mode opens read-only. The accept button is hidden, focus starts on cancel, and
// BAceptarClick refuses even after the text is changed by code.
void TstVistaEdicion::zoomSoloLectura()
{
    const qint64 codigo = marca(u"Acme"_s);
    abrir("zoom", codigo);
    VistaMarca vista;
    vista.preparar(apertura);
    mostrar(vista);
    QCOMPARE(vista.windowTitle(), u"Visualización de Marca..."_s);
    QVERIFY(!vista.botonAceptar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), vista.botonCancelar());
    auto *nombre = vista.findChild<QLineEdit *>(u"nombre"_s);
    QVERIFY(nombre->isReadOnly());
    nombre->setText(u"Cambiada"_s);
    // setText bypasses read-only, so this checks that accepting, and not just the editor, refuses
    // to store.
    QVERIFY(!vista.BAceptarClick());
    vista.close();
    auto r = md().tMarca.crearRegistro();
    QVERIFY(r->locate(codigo));
    QCOMPARE(r->texto(u"nombre"), u"Acme"_s);
    QCOMPARE(r->entero(u"codusuariom"), 3);
}

// Both modes that load an existing row must notice the row is gone.
void TstVistaEdicion::registroBorrado_data()
{
    QTest::addColumn<QString>("modo");
    QTest::newRow("modificar") << u"modificar"_s;
    QTest::newRow("zoom") << u"zoom"_s;
}

void TstVistaEdicion::registroBorrado()
{
    QFETCH(QString, modo);
    // A second brand that must survive, which shows that the failed view touched no other row.
    const qint64 otra = marca(u"Queda"_s);
    const qint64 codigo = marca(u"Borrada"_s);
    // Taken before the delete, minus one for the row about to go. With two rows this is 1, the
    // count the table must still have at the end.
    const qint64 antes = contar(u"marca"_s) - 1;
    VERIFICAR_BD(md().bd.ejecutar(u"DELETE FROM marca WHERE codigo = " + QString::number(codigo)),
                 md().bd);
    abrir(modo.toLatin1().constData(), codigo);
    VistaMarca vista;
    vista.preparar(apertura);
    // preparar finds no row for the code and warns once with this text.
    QVERIFY(!vista.registroValido());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             QStringList {u"El registro seleccionado ya no existe."_s});
    // The test expects exec() to return Rejected for the missing row rather than wait for input.
    QCOMPARE(vista.exec(), int(QDialog::Rejected));
    vista.findChild<QLineEdit *>(u"nombre"_s)->setText(u"Nada"_s);
    QVERIFY(!vista.BAceptarClick());
    QCOMPARE(contar(u"marca"_s), antes);
    auto r = md().tMarca.crearRegistro();
    QVERIFY(r->locate(otra));
    QCOMPARE(r->texto(u"nombre"), u"Queda"_s);
}

// Two cases: with both fields empty, the warning names nick, the first in field order, and focus
// goes there; with nick filled, nombre is named instead.
void TstVistaEdicion::campoRequerido_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("foco");
    QTest::newRow("nada: el primero en orden")
            << QString() << QString() << u"El campo Nick debe tener un valor."_s << u"nick"_s;
    QTest::newRow("sin nombre") << u"ana"_s << QString()
                                << u"El campo Nombre debe tener un valor."_s << u"nombre"_s;
}

// A refused store sends focus to the field named in the warning and leaves the view open.
void TstVistaEdicion::campoRequerido()
{
    QFETCH(QString, nick);
    QFETCH(QString, nombre);
    QFETCH(QString, mensaje);
    QFETCH(QString, foco);
    abrir("nuevo");
    VistaUsuario vista;
    vista.preparar(apertura);
    mostrar(vista);
    vista.findChild<QLineEdit *>(u"nick"_s)->setText(nick);
    vista.findChild<QLineEdit *>(u"nombre"_s)->setText(nombre);
    QVERIFY(!vista.BAceptarClick());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso), QStringList {mensaje});
    QCOMPARE(QApplication::focusWidget()->objectName(), foco);
    QVERIFY(vista.isVisible());
}

// A duplicate name keeps the view open with everything typed. The warning moves focus from
// observacion back to nombre, and after a correction the same view stores one row.
void TstVistaEdicion::duplicadoMantieneVista()
{
    marca(u"Acme"_s);
    const qint64 antes = contar(u"marca"_s);
    abrir("nuevo");
    VistaMarca vista;
    vista.preparar(apertura);
    mostrar(vista);
    auto *nombre = vista.findChild<QLineEdit *>(u"nombre"_s);
    auto *observacion = vista.findChild<QLineEdit *>(u"observacion"_s);
    nombre->setText(u"Acme"_s);
    observacion->setText(u"escrita"_s);
    observacion->setFocus();
    QVERIFY(!vista.BAceptarClick());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             QStringList {u"Ya existe una marca con este nombre."_s});
    QVERIFY(vista.isVisible());
    QCOMPARE(QApplication::focusWidget(), nombre);
    QCOMPARE(nombre->text(), u"Acme"_s);
    QCOMPARE(observacion->text(), u"escrita"_s);
    // Corrected, the same view stores the row.
    nombre->setText(u"Acme 2"_s);
    QVERIFY(vista.BAceptarClick());
    QCOMPARE(contar(u"marca"_s), antes + 1);
}

// "12a" is refused with one warning naming "Precio hora" and focus on the price, and nothing is
// stored. "1.234,5" is then read with the point grouping thousands and the comma as decimal mark,
// giving 1234.5.
void TstVistaEdicion::numeroNoValido()
{
    const qint64 antes = contar(u"tecnico"_s);
    abrir("nuevo");
    VistaTecnico vista;
    vista.preparar(apertura);
    mostrar(vista);
    vista.findChild<QLineEdit *>(u"nombre"_s)->setText(u"Luis"_s);
    auto *precio = vista.findChild<QLineEdit *>(u"preciohora"_s);
    precio->setText(u"12a"_s);
    QVERIFY(!vista.BAceptarClick());
    const QStringList avisos = mensajes_->textos(Mensajes::Tipo::Aviso);
    QCOMPARE(avisos.size(), 1);
    QVERIFY2(avisos.first().contains(u"Precio hora"_s), qPrintable(avisos.first()));
    QCOMPARE(QApplication::focusWidget(), precio);
    QCOMPARE(contar(u"tecnico"_s), antes);
    precio->setText(u"1.234,5"_s);
    QVERIFY(vista.BAceptarClick());
    auto r = md().tTecnico.crearRegistro();
    QVERIFY(r->locate(vista.registro().codigo()));
    QCOMPARE(r->real(u"preciohora"), 1234.5);
    // The date comes from the technician's valoresIniciales, since no test step typed one.
    QCOMPARE(r->valor(u"fechaalta").toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
}

// The same keystrokes in three fields: only a numeric field of a kind that allows it turns the
// point into a comma.
void TstVistaEdicion::punto_data()
{
    QTest::addColumn<QString>("vista");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("importe del técnico") << u"tecnico"_s << u"preciohora"_s << u"12,5"_s;
    QTest::newRow("texto del técnico") << u"tecnico"_s << u"telefono"_s << u"12.5"_s;
    QTest::newRow("importe de la acción, sin cambio") << u"accion"_s << u"precio"_s << u"12.5"_s;
}

void TstVistaEdicion::punto()
{
    QFETCH(QString, vista);
    QFETCH(QString, campo);
    QFETCH(QString, esperado);
    abrir("nuevo");
    std::unique_ptr<QDialog> v;
    if (vista == u"tecnico"_s)
        v = std::make_unique<VistaTecnico>();
    else
        v = std::make_unique<VistaAccion>();
    // v is held as a QDialog, and preparar is reached through the TformGBase base.
    static_cast<TformGBase &>(*v).preparar(apertura);
    mostrar(*v);
    auto *e = v->findChild<QLineEdit *>(campo);
    e->setFocus();
    // keyClicks sends one key per character, so the point arrives as a key event and the field can
    // convert it, which a setText would not do.
    QTest::keyClicks(e, u"12.5"_s);
    QCOMPARE(e->text(), esperado);
}

// Return moves focus on in both cases. From the line field asunto it goes to nombre, and from the
// multi-line nombre it goes to the accept button without inserting a newline.
void TstVistaEdicion::intro_data()
{
    QTest::addColumn<QString>("desde");
    QTest::addColumn<QString>("hasta");
    QTest::newRow("línea") << u"asunto"_s << u"nombre"_s;
    QTest::newRow("multilínea") << u"nombre"_s << u"bAceptar"_s;
}

void TstVistaEdicion::intro()
{
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    abrir("nuevo");
    VistaNota vista;
    vista.preparar(apertura);
    mostrar(vista);
    // primerCampo puts the opening focus on the date.
    QCOMPARE(QApplication::focusWidget()->objectName(), u"fechaalta"_s);
    QWidget *campo = vista.findChild<QWidget *>(desde);
    campo->setFocus();
    QTest::keyClick(campo, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget()->objectName(), hasta);
    // The multi-line field stays empty, so Return was taken as moving on and not as text.
    QCOMPARE(vista.findChild<QPlainTextEdit *>(u"nombre"_s)->toPlainText(), QString());
    QVERIFY(vista.isVisible());
}

// A date typed digit after digit into an empty date field is the date stored.
void TstVistaEdicion::fechaTecleadaEnCampoVacio()
{
    // The digits are day, month and year in that order, as the expected QDate(2025, 2, 3) shows,
    // and Tab commits them before the row is stored.
    abrir("nuevo");
    VistaNota vista;
    vista.preparar(apertura);
    mostrar(vista);
    auto *fecha = vista.findChild<QDateTimeEdit *>(u"fechaalta"_s);
    QCOMPARE(QApplication::focusWidget(), fecha);
    QTest::keyClicks(fecha, u"03022025"_s);
    QTest::keyClick(fecha, Qt::Key_Tab);
    QCOMPARE(fecha->date(), QDate(2025, 2, 3));
    vista.findChild<QLineEdit *>(u"asunto"_s)->setText(u"Llamar"_s);
    vista.findChild<QPlainTextEdit *>(u"nombre"_s)->setPlainText(u"A Luis"_s);
    QVERIFY(vista.BAceptarClick());
    auto r = md().tNota.crearRegistro();
    QVERIFY(r->locate(vista.registro().codigo()));
    QCOMPARE(r->valor(u"fechaalta").toDateTime().date(), QDate(2025, 2, 3));
}

void TstVistaEdicion::tabuladorDejaFecha_data()
{
    QTest::addColumn<bool>("vacia");
    QTest::newRow("vacía") << true;
    QTest::newRow("con fecha") << false;
}

// Tab leaves a date field at once, forwards and backwards, whether it holds a date or not.
void TstVistaEdicion::tabuladorDejaFecha()
{
    // The empty case keeps whatever the editor holds after preparar; the other sets a date first.
    // Either way the Tab out and the Shift+Backtab back must leave the value exactly as captured.
    QFETCH(bool, vacia);
    abrir("nuevo");
    VistaNota vista;
    vista.preparar(apertura);
    mostrar(vista);
    auto *fecha = vista.findChild<QDateTimeEdit *>(u"fechaalta"_s);
    if (!vacia)
        fecha->setDateTime(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
    const QDateTime antes = fecha->dateTime();
    QCOMPARE(QApplication::focusWidget(), fecha);
    QTest::keyClick(fecha, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"asunto"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), fecha);
    QCOMPARE(fecha->dateTime(), antes);
}

// Down in the combo box changes the entry from 0 to 1 and keeps focus there. Down in the name
// field moves to tabla, and Up from the field after tabla comes back to it.
void TstVistaEdicion::flechaEnLista()
{
    abrir("nuevo");
    VistaSerie vista;
    vista.preparar(apertura);
    mostrar(vista);
    auto *tabla = vista.findChild<QComboBox *>(u"tabla"_s);
    auto *serie = vista.findChild<QLineEdit *>(u"nombre"_s);
    tabla->setFocus();
    tabla->setCurrentIndex(0);
    QTest::keyClick(tabla, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), tabla);
    QCOMPARE(tabla->currentIndex(), 1);
    // In a line field the arrows move between fields.
    serie->setFocus();
    QTest::keyClick(serie, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), tabla);
    QTest::keyClick(tabla, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), tabla);
}

// The focused field gets the base color (192, 220, 192). The color read from observacion before it
// had focus is what nombre must return to once it loses focus.
void TstVistaEdicion::colorFoco()
{
    abrir("nuevo");
    VistaMarca vista;
    vista.preparar(apertura);
    mostrar(vista);
    auto *nombre = vista.findChild<QLineEdit *>(u"nombre"_s);
    auto *observacion = vista.findChild<QLineEdit *>(u"observacion"_s);
    const QColor normal = observacion->palette().color(QPalette::Base);
    QCOMPARE(QApplication::focusWidget(), nombre);
    QCOMPARE(nombre->palette().color(QPalette::Base), QColor(192, 220, 192));
    observacion->setFocus();
    QCOMPARE(observacion->palette().color(QPalette::Base), QColor(192, 220, 192));
    QCOMPARE(nombre->palette().color(QPalette::Base), normal);
}

// hayVistaAbierta sees a prepared brand view by its class, not by the series class. Passing that
// same view as the second argument leaves none to find, and once the view is destroyed at the end
// of the block none is reported.
void TstVistaEdicion::vistaAbiertaPorClase()
{
    abrir("nuevo");
    QVERIFY(!TformGBase::hayVistaAbierta(VistaMarca::staticMetaObject));
    {
        VistaMarca marca;
        marca.preparar(apertura);
        QVERIFY(TformGBase::hayVistaAbierta(VistaMarca::staticMetaObject));
        QVERIFY(!TformGBase::hayVistaAbierta(VistaMarca::staticMetaObject, &marca));
        QVERIFY(!TformGBase::hayVistaAbierta(VistaSerie::staticMetaObject));
    }
    QVERIFY(!TformGBase::hayVistaAbierta(VistaMarca::staticMetaObject));
}

// Typed letters become upper case, and the list starts with its four entries and none selected.
// Accepting first fails on the empty tabla, then stores "AB" with "factura".
void TstVistaEdicion::serieEnMayusculas()
{
    abrir("nuevo");
    VistaSerie vista;
    vista.preparar(apertura);
    mostrar(vista);
    auto *serie = vista.findChild<QLineEdit *>(u"nombre"_s);
    QCOMPARE(QApplication::focusWidget(), serie);
    QTest::keyClicks(serie, u"ab"_s);
    QCOMPARE(serie->text(), u"AB"_s);
    auto *tabla = vista.findChild<QComboBox *>(u"tabla"_s);
    QCOMPARE(tabla->count(), 4);
    QCOMPARE(tabla->currentIndex(), -1);
    QVERIFY(!vista.BAceptarClick());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             QStringList {u"El campo Tabla debe tener un valor."_s});
    tabla->setCurrentText(u"factura"_s);
    QVERIFY(vista.BAceptarClick());
    auto r = md().tSerie.crearRegistro();
    QVERIFY(r->locate(vista.registro().codigo()));
    QCOMPARE(r->texto(u"nombre"), u"AB"_s);
    QCOMPARE(r->texto(u"tabla"), u"factura"_s);
}

// An empty mensaje means the row must be stored. The proveedor row expects a warning of its own
// instead of the general one about a code that does not exist.
void TstVistaEdicion::codigoInexistente_data()
{
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QString>("mensaje"); // empty: stored
    QTest::newRow("todos existen") << QString() << QString();
    QTest::newRow("marca") << u"codigomarca"_s
                           << u"El campo 'Marca' contiene un código que no existe."_s;
    QTest::newRow("proveedor, con su propio aviso")
            << u"codigotercero"_s << u"El proveedor seleccionado no existe."_s;
}

// Every code field is set to 1 and then at most one is set to 999, a code the test expects not to
// exist. On refusal, focus lands on that column and no row is added.
void TstVistaEdicion::codigoInexistente()
{
    QFETCH(QString, columna);
    QFETCH(QString, mensaje);
    const qint64 antes = contar(u"material"_s);
    abrir("nuevo");
    VistaArticulo vista;
    vista.preparar(apertura);
    mostrar(vista);
    vista.findChild<QLineEdit *>(u"nombre"_s)->setText(u"Teclado"_s);
    // The initial data holds code 1 of every catalogue table and of the third parties.
    for (const char *c : {"codigofamilia", "codigomarca", "codigomodelo", "codigotercero"})
        vista.findChild<QLineEdit *>(QString::fromLatin1(c))->setText(u"1"_s);
    if (!columna.isEmpty())
        vista.findChild<QLineEdit *>(columna)->setText(u"999"_s);
    if (mensaje.isEmpty()) {
        QVERIFY(vista.BAceptarClick());
        QCOMPARE(contar(u"material"_s), antes + 1);
        QVERIFY(mensajes_->registros().isEmpty());
        return;
    }
    QVERIFY(!vista.BAceptarClick());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso), QStringList {mensaje});
    QCOMPARE(QApplication::focusWidget()->objectName(), columna);
    QCOMPARE(contar(u"material"_s), antes);
    QVERIFY(vista.isVisible());
}

// Return on the accept button neither accepts nor keeps focus there. Enter pressed 12 times from
// the first field only moves around the fields, while Space on the button accepts and stores one
// row.
void TstVistaEdicion::introNoAcepta()
{
    const qint64 antes = contar(u"marca"_s);
    abrir("nuevo");
    VistaMarca vista;
    vista.preparar(apertura);
    mostrar(vista);
    vista.findChild<QLineEdit *>(u"nombre"_s)->setText(u"Acme"_s);
    vista.botonAceptar()->setFocus();
    QTest::keyClick(vista.botonAceptar(), Qt::Key_Return);
    QVERIFY(vista.isVisible());
    QVERIFY(QApplication::focusWidget() != vista.botonAceptar());
    // Enter held from the first field walks round the window and never stores.
    vista.findChild<QLineEdit *>(u"nombre"_s)->setFocus();
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QVERIFY(vista.isVisible());
    QCOMPARE(contar(u"marca"_s), antes);
    // Space on the button does accept.
    vista.botonAceptar()->setFocus();
    QTest::keyClick(vista.botonAceptar(), Qt::Key_Space);
    QCOMPARE(vista.result(), int(QDialog::Accepted));
    QCOMPARE(contar(u"marca"_s), antes + 1);
}

// An invalid QVariant marks input that must be refused. QVariant(QMetaType(QMetaType::LongLong))
// is valid but null, meaning an empty field is stored as NULL.
void TstVistaEdicion::enteroSinDecimales_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QVariant>("guardado"); // invalid: refused
    QTest::newRow("punto") << u"4.5"_s << QVariant();
    QTest::newRow("coma") << u"4,5"_s << QVariant();
    QTest::newRow("entero") << u"45"_s << QVariant(45);
    QTest::newRow("vacío") << QString() << QVariant(QMetaType(QMetaType::LongLong));
}

void TstVistaEdicion::enteroSinDecimales()
{
    QFETCH(QString, tecleado);
    QFETCH(QVariant, guardado);
    abrir("nuevo");
    VistaFormaPago vista;
    vista.preparar(apertura);
    mostrar(vista);
    vista.findChild<QLineEdit *>(u"nombre"_s)->setText(u"Recibo"_s);
    auto *dias = vista.findChild<QLineEdit *>(u"dias"_s);
    dias->setFocus();
    QTest::keyClicks(dias, tecleado);
    // The editor takes the point and comma as typed; the refusal only comes when accepting.
    QCOMPARE(dias->text(), tecleado);
    if (!guardado.isValid()) {
        QVERIFY(!vista.BAceptarClick());
        QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
                 QStringList {u"'"_s + tecleado
                              + u"' no es un valor válido para el campo Nº días vto."_s});
        QCOMPARE(QApplication::focusWidget(), dias);
        QCOMPARE(contar(u"formapago"_s), 0);
        return;
    }
    QVERIFY(vista.BAceptarClick());
    auto r = md().tFormaPago.crearRegistro();
    QVERIFY(r->locate(vista.registro().codigo()));
    // NULL is stored exactly when the expected value is null, so "45" must give 45 and the empty
    // input must give NULL.
    QCOMPARE(r->esNulo(u"dias"), guardado.isNull());
    if (!guardado.isNull())
        QCOMPARE(r->entero(u"dias"), guardado.toLongLong());
}

// A stored 8001 is shown zero-padded as "08001" and read back as a number when stored. "8.001" is
// refused, while "08002" is stored as 8002 and shown again as "08002" by a new view.
void TstVistaEdicion::codigoPostal()
{
    auto r = md().tCliente.crearRegistro();
    r->append();
    r->asignar(u"nombre", u"Talleres Sur"_s);
    r->asignar(u"tipo", u"Cliente"_s);
    r->asignar(u"cp", 8001);
    QVERIFY(r->post());
    abrir("modificar", r->codigo());
    {
        VistaTercero vista;
        vista.preparar(apertura);
        auto *cp = vista.findChild<QLineEdit *>(u"cp"_s);
        QCOMPARE(cp->text(), u"08001"_s);
        // A caption that ends in a point does not get a second one.
        cp->setText(u"8.001"_s);
        QVERIFY(!vista.BAceptarClick());
        QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
                 QStringList {u"'8.001' no es un valor válido para el campo C.P."_s});
        cp->setText(u"08002"_s);
        QVERIFY(vista.BAceptarClick());
    }
    // Reloads the same record after the view stored through its own record, so the value read is
    // the one now in the table.
    QVERIFY(r->locate(r->codigo()));
    QCOMPARE(r->entero(u"cp"), 8002);
    VistaTercero otra;
    // Reuses the apertura set by abrir above, so this view opens the same row in modify mode.
    otra.preparar(apertura);
    QCOMPARE(otra.findChild<QLineEdit *>(u"cp"_s)->text(), u"08002"_s);
}

// A new series whose box is never touched stores "N", not NULL.
void TstVistaEdicion::casillaNuevaGuardaN()
{
    abrir("nuevo");
    VistaSerie vista;
    vista.preparar(apertura);
    vista.findChild<QLineEdit *>(u"nombre"_s)->setText(u"C"_s);
    vista.findChild<QComboBox *>(u"tabla"_s)->setCurrentText(u"factura"_s);
    QVERIFY(!vista.findChild<QCheckBox *>(u"mostrarennumero"_s)->isChecked());
    QVERIFY(vista.BAceptarClick());
    auto r = md().tSerie.crearRegistro();
    QVERIFY(r->locate(vista.registro().codigo()));
    QCOMPARE(r->valor(u"mostrarennumero").toString(), u"N"_s);
}

// Opening the calendar on an empty date shows the current month. Since no day is picked, the
// stored fechaalta stays NULL.
void TstVistaEdicion::fechaVaciaAbreEnHoy()
{
    abrir("nuevo");
    VistaNota vista;
    vista.preparar(apertura);
    mostrar(vista);
    auto *fecha = vista.findChild<QDateTimeEdit *>(u"fechaalta"_s);
    QCalendarWidget *calendario = fecha->calendarWidget();
    // As the picker does on opening: the shown date selected, then the popup shown.
    calendario->setSelectedDate(fecha->date());
    calendario->window()->show();
    QVERIFY(calendario->isVisible());
    const QDate hoy = QDate::currentDate();
    QCOMPARE(calendario->yearShown(), hoy.year());
    QCOMPARE(calendario->monthShown(), hoy.month());
    calendario->window()->hide();
    // Looking at the month picks no day: the date stays empty.
    vista.findChild<QLineEdit *>(u"asunto"_s)->setText(u"Llamar"_s);
    vista.findChild<QPlainTextEdit *>(u"nombre"_s)->setPlainText(u"A Luis"_s);
    QVERIFY(vista.BAceptarClick());
    auto r = md().tNota.crearRegistro();
    QVERIFY(r->locate(vista.registro().codigo()));
    QVERIFY(r->esNulo(u"fechaalta"));
}

// Leaving the price field formats "60" as "60,0000" by the kind's format. Text that does not
// parse, "6x", is left untouched.
void TstVistaEdicion::numeroFormateadoAlSalir()
{
    abrir("nuevo");
    VistaArticulo vista;
    vista.preparar(apertura);
    mostrar(vista);
    auto *precio = vista.findChild<QLineEdit *>(u"preciocompra"_s);
    precio->setFocus();
    QTest::keyClicks(precio, u"60"_s);
    QTest::keyClick(precio, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != precio);
    QCOMPARE(precio->text(), u"60,0000"_s);
    // Text that is not a number is left for the check on accepting.
    precio->setFocus();
    precio->setText(u"6x"_s);
    QTest::keyClick(precio, Qt::Key_Tab);
    QCOMPARE(precio->text(), u"6x"_s);
}

// With the note text empty, the warning quotes its caption "Nota" and focus goes to nombre. The
// empty date does not stop it, and no note row is stored.
void TstVistaEdicion::requeridoConEtiquetaDelCampo()
{
    abrir("nuevo");
    VistaNota vista;
    vista.preparar(apertura);
    mostrar(vista);
    vista.findChild<QLineEdit *>(u"asunto"_s)->setText(u"Llamar"_s);
    QVERIFY(!vista.BAceptarClick());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             QStringList {u"El campo 'Nota' debe tener un valor."_s});
    QCOMPARE(QApplication::focusWidget()->objectName(), u"nombre"_s);
    QCOMPARE(contar(u"nota"_s), 0);
}

// The row is changed through the test database's own connection, not md().bd, after the view
// loaded it. Accepting must then ask before storing. A No answer keeps the view and the typed
// name, and a Yes stores it over the other change.
void TstVistaEdicion::cambioDeOtroPuesto()
{
    const qint64 codigo = marca(u"Acme"_s);
    abrir("modificar", codigo);
    VistaMarca vista;
    vista.preparar(apertura);
    mostrar(vista);
    auto *nombre = vista.findChild<QLineEdit *>(u"nombre"_s);
    nombre->setText(u"Acme Ibérica"_s);
    // This update runs after preparar, so the view's loaded values no longer match the row and the
    // question on accepting is triggered.
    VERIFICAR_BD(bd_.conexion().ejecutar(u"UPDATE marca SET nombre = 'Acme S.A.' WHERE codigo = "_s
                                         + QString::number(codigo)),
                 bd_.conexion());
    const QString pregunta = u"Otro puesto ha modificado este registro mientras lo editaba (campo: "
                             u"Nombre, valor actual: Acme S.A.). ¿Desea guardar sus cambios de "
                             u"todas formas?"_s;
    // No: the view stays open with what was typed.
    mensajes_->responder(false);
    QVERIFY(!vista.BAceptarClick());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::PreguntaSiNo), QStringList {pregunta});
    QVERIFY(vista.isVisible());
    QCOMPARE(nombre->text(), u"Acme Ibérica"_s);
    // Yes: stored.
    mensajes_->responder(true);
    QVERIFY(vista.BAceptarClick());
    auto r = md().tMarca.crearRegistro();
    QVERIFY(r->locate(codigo));
    QCOMPARE(r->texto(u"nombre"), u"Acme Ibérica"_s);
}

// The name limit counts characters, not UTF-16 units. 99 emojis are 198 units, one more gives 100
// emojis and 200 units, and then both a further emoji and a plain "a" are refused.
void TstVistaEdicion::limiteEnCaracteres()
{
    abrir("nuevo");
    VistaMarca vista;
    vista.preparar(apertura);
    mostrar(vista);
    auto *nombre = vista.findChild<QLineEdit *>(u"nombre"_s);
    const QString cara = u"😀"_s;
    // A key that types text outside ASCII, as an input method sends it.
    const auto teclear = [nombre](const QString &texto) {
        // Key_unknown with only text attached, so the field receives the emoji as one text
        // insertion and never as two separate units.
        QKeyEvent pulsada(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, texto);
        QApplication::sendEvent(nombre, &pulsada);
    };
    nombre->setFocus();
    // A hundred emojis in varchar(100): two hundred UTF-16 units, all taken.
    nombre->setText(cara.repeated(99));
    // Puts the cursor after the last emoji without selecting, so the typed text is appended.
    nombre->end(false);
    teclear(cara);
    QCOMPARE(nombre->text(), cara.repeated(100));
    // The hundred-and-first is refused whole, never split.
    teclear(cara);
    teclear(u"a"_s);
    QCOMPARE(nombre->text(), cara.repeated(100));
    // The full 100 emojis are stored and read back unchanged.
    QVERIFY(vista.BAceptarClick());
    auto r = md().tMarca.crearRegistro();
    QVERIFY(r->locate(vista.registro().codigo()));
    QCOMPARE(r->texto(u"nombre"), cara.repeated(100));
}

QTEST_MAIN(TstVistaEdicion)
#include "tst_vistaedicion.moc"

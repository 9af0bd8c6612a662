/*
 * Drives the contact editing window through its public methods and its child widgets, found by
 * object names that match the contact's database columns, and then reads the stored row back from
 * a test database. Every test starts from empty contacto and tercero tables, a fresh message
 * recorder, and session user 7 with the right to modify. Afterwards, cleanup hangs up the phone
 * line, puts the default web opener back and drops the recorder. Helpers insert third parties and
 * contacts with parameterised INSERTs built from column maps, and they open the window by its
 * registered name. A scoped guard swaps the serial-port variable, so the dialling tests reach a
 * test modem or a path that does not exist.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "DatosSesion.h"
#include "ListasAgenda.h"
#include "MensajesGrabados.h"
#include "ModemPrueba.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "TablaResultado.h"
#include "UnidadGContacto.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Sets the modem's device for the test and puts the previous one back afterwards.
class PuertoSerie
{
public:
    // Both members are filled before qputenv runs, so the guard keeps the state from before the
    // test. That state includes whether the variable existed at all, not only its value.
    explicit PuertoSerie(const QByteArray &ruta)
        : habia_(qEnvironmentVariableIsSet(variable))
        , anterior_(qgetenv(variable))
    {
        qputenv(variable, ruta);
    }
    ~PuertoSerie()
    {
        // An unset variable is unset again rather than restored as empty, because a variable set
        // to an empty value still counts as set.
        if (habia_)
            qputenv(variable, anterior_);
        else
            qunsetenv(variable);
    }
    // A copy would hold the same snapshot and restore it a second time when it is destroyed, so
    // copying is forbidden.
    PuertoSerie(const PuertoSerie &) = delete;
    PuertoSerie &operator=(const PuertoSerie &) = delete;

private:
    // The dialling tests point this variable at the test modem's device or at a file that does not
    // exist.
    static constexpr const char *variable = "QUENVALIA_PUERTO_SERIE";
    bool habia_;
    QByteArray anterior_;
};

// Returns null when no child line edit has that object name; callers use the result directly.
QLineEdit *linea(QWidget &vista, const QString &columna)
{
    return vista.findChild<QLineEdit *>(columna);
}

QComboBox *lista(QWidget &vista, const QString &columna)
{
    return vista.findChild<QComboBox *>(columna);
}

// Returns the index of the first tab whose text matches exactly, or -1 when there is none, so
// callers can check that both tabs exist before switching.
int pestana(const TformGContacto &vista, const QString &texto)
{
    for (int i = 0; i < vista.pestanas()->count(); ++i) {
        if (vista.pestanas()->tabText(i) == texto)
            return i;
    }
    return -1;
}

} // namespace

// QtTest runs each private slot as a test, and it calls init before each test and cleanup after
// it. The *_data slots feed one row at a time to the test of the same name.
class TstContacto : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void direccionDelTercero_data();
    void direccionDelTercero();
    void terceroSobrescribe();
    void terceroRecortadoAColumnas();

    void empresaEnNombre_data();
    void empresaEnNombre();
    void empresaEnNombreUnaVez();
    void aceptarDesdeEmpresa();

    void tipoRequerido();
    void tipoGuardadoFueraDeLista();
    void copiasDeCargoYTipo();

    void web_data();
    void web();

    void marcarSinPuerto();
    void marcar_data();
    void marcar();

    void fechaAltaNuevo();

private:
    // Returns null when the registered name does not build a TformGContacto.
    std::unique_ptr<TformGContacto> abrir(ModoVista modo, qint64 codigo = 0);
    static void mostrar(QDialog &vista);
    qint64 tercero(const QString &nombre, const QVariantMap &columnas = {});
    qint64 contacto(const QVariantMap &columnas);
    TablaResultado fila(qint64 codigo);
    qint64 contarContactos();

    // bd_ and carpeta_ live for the whole run, while mensajes_ is replaced for each test so that
    // every test sees only its own messages.
    BaseDatosPrueba bd_;
    QTemporaryDir carpeta_;
    std::unique_ptr<MensajesGrabados> mensajes_;
};

// Runs once. It isolates the settings in the temporary folder before it creates and connects the
// database, and it registers the agenda windows that abrir asks for by name.
void TstContacto::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    registrarVentanasAgenda();
}

void TstContacto::init()
{
    // Only these two tables are emptied, so codes and rows from one test never reach the next.
    QVERIFY(bd_.vaciarTablas({u"contacto"_s, u"tercero"_s}));
    mensajes_ = std::make_unique<MensajesGrabados>();
    datosSesion().codigoUsuario = 7;
    datosSesion().puedeModificar = true;
}

void TstContacto::cleanup()
{
    // Hangs up any call that marcar left open, assigns a default-constructed AbridorWeb so the
    // recording lambda from web() does not outlive its test, and destroys the recorder.
    colgarTelefono();
    abridorWeb() = AbridorWeb();
    mensajes_.reset();
}

std::unique_ptr<TformGContacto> TstContacto::abrir(ModoVista modo, qint64 codigo)
{
    // crearVistaEdicion hands back a base-type owner. If the cast fails, that owner still deletes
    // the dialog when the function returns. If the cast succeeds, ownership is released and passed
    // to a pointer of the derived type, so the dialog is never owned twice.
    auto dialogo = crearVistaEdicion(u"TformGContacto"_s, {modo, codigo}, nullptr);
    auto *vista = qobject_cast<TformGContacto *>(dialogo.get());
    if (!vista)
        return nullptr;
    (void)dialogo.release();
    return std::unique_ptr<TformGContacto>(vista);
}

// Focus checks need the window to be shown and active, because QApplication::focusWidget only
// reports a widget in the active window.
void TstContacto::mostrar(QDialog &vista)
{
    vista.show();
    QApplication::setActiveWindow(&vista);
    QVERIFY(QTest::qWaitForWindowActive(&vista));
}

// Always inserts nombre and the literal tipo 'Cliente', then adds each extra key as a column bound
// to ":p" plus the key. For example, {cp: 28001} builds "INSERT INTO tercero (nombre, tipo, cp)
// VALUES (:pnombre, 'Cliente', :pcp)". QVariantMap keeps the extra keys in alphabetical order. The
// function returns the new code, or 0 when the insert fails.
qint64 TstContacto::tercero(const QString &nombre, const QVariantMap &columnas)
{
    QStringList nombres {u"nombre"_s, u"tipo"_s};
    QStringList marcas {u":pnombre"_s, u"'Cliente'"_s};
    Parametros parametros {{u"pnombre"_s, nombre}};
    for (auto i = columnas.cbegin(); i != columnas.cend(); ++i) {
        nombres << i.key();
        marcas << u":p"_s + i.key();
        parametros.poner(u"p"_s + i.key(), i.value());
    }
    ResultadoEjecucion r;
    if (!md().bd.ejecutar(u"INSERT INTO tercero ("_s + nombres.join(u", ") + u") VALUES ("_s
                                  + marcas.join(u", ") + u')',
                          parametros, &r))
        return 0;
    return static_cast<qint64>(r.nuevoCodigo);
}

// Works like tercero but with no fixed columns, so the map alone decides what the contact holds.
qint64 TstContacto::contacto(const QVariantMap &columnas)
{
    QStringList nombres;
    QStringList marcas;
    Parametros parametros;
    for (auto i = columnas.cbegin(); i != columnas.cend(); ++i) {
        nombres << i.key();
        marcas << u":p"_s + i.key();
        parametros.poner(u"p"_s + i.key(), i.value());
    }
    ResultadoEjecucion r;
    if (!md().bd.ejecutar(u"INSERT INTO contacto ("_s + nombres.join(u", ") + u") VALUES ("_s
                                  + marcas.join(u", ") + u')',
                          parametros, &r))
        return 0;
    return static_cast<qint64>(r.nuevoCodigo);
}

// On failure it logs the server's text and returns an empty table, so the callers' row-count
// comparisons fail visibly.
TablaResultado TstContacto::fila(qint64 codigo)
{
    TablaResultado t;
    if (!md().bd.consultar(u"SELECT * FROM contacto WHERE codigo = :pCodigo"_s,
                           {{u"pCodigo"_s, codigo}}, t))
        qWarning("%s", qPrintable(md().bd.ultimoError().texto));
    return t;
}

qint64 TstContacto::contarContactos()
{
    TablaResultado t;
    // Returns -1 when the query fails or does not give exactly one row, so a broken count is never
    // taken for zero contacts.
    if (!md().bd.consultar(u"SELECT COUNT(*) n FROM contacto"_s, {}, t) || t.filas() != 1)
        return -1;
    return t.entero(0, u"n");
}

// The company's address is composed from the third party's street, postcode, town and
// province, and stored with the contact.
void TstContacto::direccionDelTercero_data()
{
    QTest::addColumn<QVariant>("direccion");
    QTest::addColumn<QVariant>("cp");
    QTest::addColumn<QVariant>("poblacion");
    QTest::addColumn<QVariant>("provincia");
    QTest::addColumn<QString>("esperada");
    // A default QVariant is null and reaches the database as NULL, which makes a part of the
    // address missing.
    const QVariant nulo;
    QTest::newRow("completa") << QVariant(u"C/ Mayor 1"_s) << QVariant(28001)
                              << QVariant(u"Alcalá"_s) << QVariant(u"Madrid"_s)
                              << u"C/ Mayor 1 28001 Alcalá (Madrid)"_s;
    // Without a province, the trailing " (Madrid)" goes away, parentheses included.
    QTest::newRow("sin provincia") << QVariant(u"C/ Mayor 1"_s) << QVariant(28001)
                                   << QVariant(u"Alcalá"_s) << nulo << u"C/ Mayor 1 28001 Alcalá"_s;
    // With only a province, it appears bare, without parentheses or extra blanks.
    QTest::newRow("solo provincia") << nulo << nulo << nulo << QVariant(u"Madrid"_s) << u"Madrid"_s;
    // The postcode column is a number: its leading zero comes back.
    QTest::newRow("código postal con cero")
            << QVariant(u"Gran Vía 2"_s) << QVariant(8001) << QVariant(u"Barcelona"_s)
            << QVariant(u"Barcelona"_s) << u"Gran Vía 2 08001 Barcelona (Barcelona)"_s;
}

void TstContacto::direccionDelTercero()
{
    QFETCH(QVariant, direccion);
    QFETCH(QVariant, cp);
    QFETCH(QVariant, poblacion);
    QFETCH(QVariant, provincia);
    QFETCH(QString, esperada);
    const qint64 codigo = tercero(u"Talleres Sur"_s,
                                  {{u"direccion"_s, direccion},
                                   {u"cp"_s, cp},
                                   {u"poblacion"_s, poblacion},
                                   {u"provincia"_s, provincia}});
    QVERIFY(codigo > 0);
    auto vista = abrir(ModoVista::Nuevo);
    QVERIFY(vista);
    linea(*vista, u"nombre"_s)->setText(u"Ana"_s);
    // A type is chosen because Aceptar refuses a contact without one, as tipoRequerido shows.
    lista(*vista, u"tipo"_s)->setCurrentText(u"Externo"_s);
    // The composed address is checked in the field first and then in the stored row, so a
    // difference between what is shown and what is saved would be caught.
    QVERIFY(vista->tomarTercero(codigo));
    QCOMPARE(linea(*vista, u"direccionempresa"_s)->text(), esperada);
    QVERIFY(vista->BAceptarClick());
    // An empty recorder means that Aceptar raised no warning and no error.
    QVERIFY(mensajes_->registros().isEmpty());
    // After the insert, the window's record carries the new row's code, which is used to read that
    // row back.
    const TablaResultado t = fila(vista->registro().codigo());
    QCOMPARE(t.filas(), qsizetype(1));
    QCOMPARE(t.texto(0, u"direccionempresa"), esperada);
}

// The third party's telephone, fax, web and e-mail replace what the contact held; its name
// and code become the company's.
void TstContacto::terceroSobrescribe()
{
    const qint64 talleres = tercero(u"Talleres Sur"_s,
                                    {{u"telefono"_s, u"915550000"_s},
                                     {u"fax"_s, u"915550001"_s},
                                     {u"web"_s, u"www.sur.es"_s},
                                     {u"email"_s, u"info@sur.es"_s}});
    // The contact starts linked to a different third party, so the test sees the code and the
    // company name being replaced, not just filled in.
    const qint64 anterior = tercero(u"Taller Viejo"_s);
    const qint64 codigo = contacto({{u"nombre"_s, u"Ana (Taller Viejo)"_s},
                                    {u"empresa"_s, u"Taller Viejo"_s},
                                    {u"codigotercero"_s, anterior},
                                    {u"telefonoempresa1"_s, u"911111111"_s},
                                    {u"fax1"_s, u"911111112"_s},
                                    {u"webempresa"_s, u"www.viejo.es"_s},
                                    {u"emailempresa1"_s, u"ana@viejo.es"_s},
                                    {u"movilempresa1"_s, u"600000000"_s},
                                    {u"tipo"_s, u"Externo"_s}});
    QVERIFY(talleres > 0 && codigo > 0);
    auto vista = abrir(ModoVista::Modificar, codigo);
    QVERIFY(vista);
    // Here the third party is taken in Modificar mode on an existing contact, not in a new one.
    QVERIFY(vista->tomarTercero(talleres));
    QCOMPARE(linea(*vista, u"empresa"_s)->text(), u"Talleres Sur"_s);
    QCOMPARE(linea(*vista, u"telefonoempresa1"_s)->text(), u"915550000"_s);
    QCOMPARE(linea(*vista, u"fax1"_s)->text(), u"915550001"_s);
    QCOMPARE(linea(*vista, u"webempresa"_s)->text(), u"www.sur.es"_s);
    QCOMPARE(linea(*vista, u"emailempresa1"_s)->text(), u"info@sur.es"_s);
    QVERIFY(vista->BAceptarClick());
    QVERIFY(mensajes_->registros().isEmpty());

    const TablaResultado t = fila(codigo);
    QCOMPARE(t.filas(), qsizetype(1));
    QCOMPARE(t.texto(0, u"empresa"), u"Talleres Sur"_s);
    QCOMPARE(t.entero(0, u"codigotercero"), talleres);
    QCOMPARE(t.texto(0, u"telefonoempresa1"), u"915550000"_s);
    QCOMPARE(t.texto(0, u"fax1"), u"915550001"_s);
    QCOMPARE(t.texto(0, u"webempresa"), u"www.sur.es"_s);
    QCOMPARE(t.texto(0, u"emailempresa1"), u"info@sur.es"_s);
    // What the third party does not carry is left alone.
    QCOMPARE(t.texto(0, u"movilempresa1"), u"600000000"_s);
    QCOMPARE(t.texto(0, u"tipo"), u"Externo"_s);
}

// The third party's columns are wider than the contact's: what does not fit is cut, and the
// contact is stored.
void TstContacto::terceroRecortadoAColumnas()
{
    // Each value is longer than the contact column it will land in, except the web address and the
    // name, which fit.
    const QString telefono = u"0123456789"_s.repeated(5); // tercero.telefono: 50
    const QString fax = u"9876543210"_s.repeated(5); // tercero.fax: 50
    const QString email = QString(189, u'a') + u"@ejemplo.es"_s; // tercero.email: 200
    const QString web = u"www."_s + QString(192, u'w') + u".es"_s; // tercero.web: 200
    const QString nombre = QString(100, u'N'); // tercero.nombre: 100
    const QString direccion = QString(100, u'D');
    const QString poblacion = QString(100, u'P');
    const QString provincia = QString(50, u'R');
    const qint64 codigoTercero = tercero(nombre,
                                         {{u"telefono"_s, telefono},
                                          {u"fax"_s, fax},
                                          {u"email"_s, email},
                                          {u"web"_s, web},
                                          {u"direccion"_s, direccion},
                                          {u"cp"_s, 28001},
                                          {u"poblacion"_s, poblacion},
                                          {u"provincia"_s, provincia}});
    QVERIFY(codigoTercero > 0);
    // The expected address is built with the same function from the same parts. That gives 100 + 1
    // + 5 + 1 + 100 + 2 + 50 + 1 = 260 characters, so the 250-character cut really happens.
    const QString direccionCompuesta
            = componerDireccionEmpresa(direccion, u"28001"_s, poblacion, provincia);
    // This guard keeps the test meaningful: if the composition ever fit, the truncation would not
    // be exercised.
    QVERIFY(direccionCompuesta.size() > 250);

    auto vista = abrir(ModoVista::Nuevo);
    QVERIFY(vista);
    // A name that already holds "(" is one the composing rule of empresaEnNombre leaves alone.
    linea(*vista, u"nombre"_s)->setText(u"Ana (ya compuesto)"_s);
    lista(*vista, u"tipo"_s)->setCurrentText(u"Otro"_s);
    QVERIFY(vista->tomarTercero(codigoTercero));
    QVERIFY(vista->BAceptarClick());
    QVERIFY(mensajes_->registros().isEmpty());

    const TablaResultado t = fila(vista->registro().codigo());
    QCOMPARE(t.filas(), qsizetype(1));
    // contacto: telefonoempresa1 20, fax1 20, emailempresa1 150, webempresa 250,
    // empresa 100, direccionempresa 250.
    QCOMPARE(t.texto(0, u"telefonoempresa1"), telefono.left(20));
    QCOMPARE(t.texto(0, u"fax1"), fax.left(20));
    // The e-mail is 189 + 11 = 200 characters, so the stored value is its first 150.
    QCOMPARE(t.texto(0, u"emailempresa1"), email.left(150));
    // The web address is 4 + 192 + 3 = 199 characters, which fits in 250, so it is stored whole.
    QCOMPARE(t.texto(0, u"webempresa"), web);
    QCOMPARE(t.texto(0, u"empresa"), nombre);
    QCOMPARE(t.texto(0, u"direccionempresa"), direccionCompuesta.left(250));
    QCOMPARE(t.entero(0, u"codigotercero"), codigoTercero);
}

// Leaving "Empresa" puts the company into the name when the name has no "(" yet, the company
// is given and differs, and the result fits the name's 100 characters.
void TstContacto::empresaEnNombre_data()
{
    // In the rows below, the name is left alone when it already has "(", when the company is empty
    // or blank, when the company equals the name, or when the result would pass 100 characters.
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("empresa");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("compuesto") << u"Ana"_s << u"Talleres Sur"_s << u"Ana (Talleres Sur)"_s;
    // The company is trimmed before it is compared and added, so the surrounding blanks never
    // reach the name.
    QTest::newRow("empresa con blancos")
            << u"Ana"_s << u"  Talleres Sur "_s << u"Ana (Talleres Sur)"_s;
    QTest::newRow("ya lleva paréntesis")
            << u"Ana (Norte)"_s << u"Talleres Sur"_s << u"Ana (Norte)"_s;
    QTest::newRow("sin empresa") << u"Ana"_s << QString() << u"Ana"_s;
    QTest::newRow("empresa en blanco") << u"Ana"_s << u"   "_s << u"Ana"_s;
    QTest::newRow("empresa igual al nombre")
            << u"Talleres Sur"_s << u"Talleres Sur"_s << u"Talleres Sur"_s;
    // 85 + " (" + 12 + ")" is exactly 100.
    const QString justo(85, u'a');
    QTest::newRow("cabe justo") << justo << u"Talleres Sur"_s << justo + u" (Talleres Sur)"_s;
    const QString largo(90, u'a');
    // 90 + 2 + 12 + 1 = 105 characters, so the name stays as it was.
    QTest::newRow("no cabe") << largo << u"Talleres Sur"_s << largo;
    const QString unoDeMas(86, u'a');
    // 86 + 2 + 12 + 1 = 101 characters, one over the limit, so the name is left alone.
    QTest::newRow("uno de más") << unoDeMas << u"Talleres Sur"_s << unoDeMas;
}

void TstContacto::empresaEnNombre()
{
    QFETCH(QString, nombre);
    QFETCH(QString, empresa);
    QFETCH(QString, esperado);
    auto vista = abrir(ModoVista::Nuevo);
    QVERIFY(vista);
    linea(*vista, u"nombre"_s)->setText(nombre);
    linea(*vista, u"empresa"_s)->setText(empresa);
    lista(*vista, u"tipo"_s)->setCurrentText(u"Interno"_s);
    // Called directly in place of focus leaving the field. The stored row is then checked to match
    // what the field shows.
    vista->txtEmpresaExit();
    QCOMPARE(linea(*vista, u"nombre"_s)->text(), esperado);
    QVERIFY(vista->BAceptarClick());
    QVERIFY(mensajes_->registros().isEmpty());
    const TablaResultado t = fila(vista->registro().codigo());
    QCOMPARE(t.filas(), qsizetype(1));
    QCOMPARE(t.texto(0, u"nombre"), esperado);
}

void TstContacto::empresaEnNombreUnaVez()
{
    auto vista = abrir(ModoVista::Nuevo);
    QVERIFY(vista);
    linea(*vista, u"nombre"_s)->setText(u"Ana"_s);
    linea(*vista, u"empresa"_s)->setText(u"Talleres Sur"_s);
    vista->txtEmpresaExit();
    // The second call sees the "(" that the first call added, so the company is not appended
    // twice.
    vista->txtEmpresaExit();
    QCOMPARE(linea(*vista, u"nombre"_s)->text(), u"Ana (Talleres Sur)"_s);
    // Another company once the name is composed does not touch it either.
    linea(*vista, u"empresa"_s)->setText(u"Talleres Norte"_s);
    vista->txtEmpresaExit();
    QCOMPARE(linea(*vista, u"nombre"_s)->text(), u"Ana (Talleres Sur)"_s);
}

// Accepting with the focus still in "Empresa" (as a mnemonic does) composes the name once.
void TstContacto::aceptarDesdeEmpresa()
{
    // The window is shown so that typing and the focus behave as they would for a user.
    auto vista = abrir(ModoVista::Nuevo);
    QVERIFY(vista);
    mostrar(*vista);
    lista(*vista, u"tipo"_s)->setCurrentText(u"Externo"_s);
    QLineEdit *nombre = linea(*vista, u"nombre"_s);
    nombre->setFocus();
    QTest::keyClicks(nombre, u"Ana"_s);
    QLineEdit *empresa = linea(*vista, u"empresa"_s);
    empresa->setFocus();
    QTest::keyClicks(empresa, u"Talleres Sur"_s);
    // The focus never left "Empresa", so no exit handler ran before Aceptar. The composed name can
    // therefore only come from Aceptar itself, and it appears once.
    QCOMPARE(QApplication::focusWidget(), empresa);
    QVERIFY(vista->BAceptarClick());
    QVERIFY(mensajes_->registros().isEmpty());
    const TablaResultado t = fila(vista->registro().codigo());
    QCOMPARE(t.filas(), qsizetype(1));
    QCOMPARE(t.texto(0, u"nombre"), u"Ana (Talleres Sur)"_s);
    QCOMPARE(t.texto(0, u"empresa"), u"Talleres Sur"_s);
}

void TstContacto::tipoRequerido()
{
    auto vista = abrir(ModoVista::Nuevo);
    QVERIFY(vista);
    mostrar(*vista);
    linea(*vista, u"nombre"_s)->setText(u"Ana"_s);
    // Both tabs are looked up by their text, and they must be distinct so that the switch back to
    // the first tab can be observed.
    const int empresa = pestana(*vista, u"Empresa"_s);
    const int otros = pestana(*vista, u"Otros datos"_s);
    QVERIFY(empresa >= 0 && otros >= 0 && empresa != otros);
    // The test starts on "Otros datos", so the refusal has to bring "Empresa" forward and put the
    // focus on its type list.
    vista->pestanas()->setCurrentIndex(otros);
    // A new contact starts with no type, which is what triggers the warning.
    QCOMPARE(lista(*vista, u"tipo"_s)->currentText(), QString());
    QVERIFY(!vista->BAceptarClick());
    QCOMPARE(mensajes_->registros(),
             (QList<MensajesGrabados::Registro> {
                     {Mensajes::Tipo::Aviso, u"Debe indicar el Tipo de Contacto."_s}}));
    // The refusal stores nothing and leaves the window open.
    QCOMPARE(contarContactos(), 0);
    QVERIFY(vista->isVisible());
    QCOMPARE(vista->pestanas()->currentIndex(), empresa);
    QCOMPARE(QApplication::focusWidget(), lista(*vista, u"tipo"_s));
}

// A kind the list does not offer, stored by other means, is shown in both editors and kept.
void TstContacto::tipoGuardadoFueraDeLista()
{
    // The type is written straight to the table, bypassing the window's list of choices.
    const qint64 codigo = contacto({{u"nombre"_s, u"Ana"_s}, {u"tipo"_s, u"Proveedor"_s}});
    QVERIFY(codigo > 0);
    auto vista = abrir(ModoVista::Modificar, codigo);
    QVERIFY(vista);
    QCOMPARE(lista(*vista, u"tipo"_s)->currentText(), u"Proveedor"_s);
    // The copy on "Otros datos" shows the same out-of-list value, and Aceptar writes it back
    // unchanged.
    QCOMPARE(vista->segundoTipo()->currentText(), u"Proveedor"_s);
    QVERIFY(vista->BAceptarClick());
    QVERIFY(mensajes_->registros().isEmpty());
    QCOMPARE(fila(codigo).texto(0, u"tipo"), u"Proveedor"_s);
}

// "Cargo" and "Tipo" on "Empresa" and again on "Otros datos": one value whichever is edited.
void TstContacto::copiasDeCargoYTipo()
{
    auto vista = abrir(ModoVista::Nuevo);
    QVERIFY(vista);
    mostrar(*vista);
    QLineEdit *cargo = linea(*vista, u"cargo"_s);
    QComboBox *tipo = lista(*vista, u"tipo"_s);
    QLineEdit *cargo2 = vista->segundoCargo();
    QComboBox *tipo2 = vista->segundoTipo();
    QVERIFY(cargo && tipo && cargo2 && tipo2);
    // A new contact starts with both type editors empty.
    QCOMPARE(tipo2->currentText(), QString());

    cargo->setFocus();
    // Typing in the first field updates the copy at once, without any need to leave the field.
    QTest::keyClicks(cargo, u"Jefe"_s);
    QCOMPARE(cargo2->text(), u"Jefe"_s);
    tipo->setCurrentText(u"Otro"_s);
    QCOMPARE(tipo2->currentText(), u"Otro"_s);

    linea(*vista, u"nombre"_s)->setText(u"Ana"_s);
    cargo2->setFocus();
    // Selecting everything first makes the typed text replace "Jefe" instead of being added to it.
    cargo2->selectAll();
    QTest::keyClicks(cargo2, u"Gerente"_s);
    QCOMPARE(cargo->text(), u"Gerente"_s);
    // Picking an entry by index on the copy exercises a different path from setCurrentText on the
    // original, and the original follows it as well.
    tipo2->setCurrentIndex(tipo2->findText(u"Interno"_s));
    QCOMPARE(tipo->currentText(), u"Interno"_s);
    QVERIFY(vista->BAceptarClick());
    QVERIFY(mensajes_->registros().isEmpty());
    const TablaResultado t = fila(vista->registro().codigo());
    QCOMPARE(t.filas(), qsizetype(1));
    QCOMPARE(t.texto(0, u"cargo"), u"Gerente"_s);
    QCOMPARE(t.texto(0, u"tipo"), u"Interno"_s);
}

// Only an http or https page goes to the browser; anything else is refused with a warning.
void TstContacto::web_data()
{
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("abierta"); // empty: nothing opened
    QTest::addColumn<bool>("avisa");
    QTest::newRow("sin esquema") << u"webempresa"_s << u"www.ejemplo.es"_s
                                 << u"http://www.ejemplo.es"_s << false;
    QTest::newRow("https con consulta") << u"webparticular"_s << u"https://taller.es/a?b=1"_s
                                        << u"https://taller.es/a?b=1"_s << false;
    // file, ftp, javascript and bare program paths are all refused with a warning, and nothing is
    // opened.
    QTest::newRow("fichero") << u"webempresa"_s << u"file:///etc/passwd"_s << QString() << true;
    QTest::newRow("ruta de programa")
            << u"webparticular"_s << u"/usr/bin/xterm"_s << QString() << true;
    QTest::newRow("ftp") << u"webempresa"_s << u"ftp://x.es"_s << QString() << true;
    QTest::newRow("javascript") << u"webempresa"_s << u"javascript:alert(1)"_s << QString() << true;
    // An empty or blank field opens nothing and gives no warning either.
    QTest::newRow("vacía") << u"webempresa"_s << QString() << QString() << false;
    QTest::newRow("en blanco") << u"webparticular"_s << u"   "_s << QString() << false;
}

void TstContacto::web()
{
    QFETCH(QString, columna);
    QFETCH(QString, texto);
    QFETCH(QString, abierta);
    QFETCH(bool, avisa);
    QStringList abiertas;
    // The opener is replaced by a lambda that records each address and reports success, so the
    // test sees exactly what would have been opened without launching a browser.
    abridorWeb() = [&abiertas](const QUrl &direccion) {
        abiertas << direccion.toString();
        return true;
    };
    auto vista = abrir(ModoVista::Nuevo);
    QVERIFY(vista);
    linea(*vista, columna)->setText(texto);
    vista->abrirWeb(columna);
    // At most one address is opened for each click.
    QCOMPARE(abiertas, abierta.isEmpty() ? QStringList() : QStringList {abierta});
    QCOMPARE(mensajes_->registros(),
             avisa ? (QList<MensajesGrabados::Registro> {
                     {Mensajes::Tipo::Aviso, u"La dirección web no es válida."_s}})
                   : QList<MensajesGrabados::Registro>());
}

// A port that does not exist is told and not created.
void TstContacto::marcarSinPuerto()
{
    // A fresh temporary folder guarantees that the port path does not exist beforehand.
    QTemporaryDir carpeta;
    QVERIFY(carpeta.isValid());
    const QString ruta = carpeta.filePath(u"modem"_s);
    const PuertoSerie puerto(QFile::encodeName(ruta));
    auto vista = abrir(ModoVista::Nuevo);
    QVERIFY(vista);
    linea(*vista, u"movilempresa1"_s)->setText(u"600 123 456"_s);
    vista->marcar(u"movilempresa1"_s);
    // Exactly one warning is recorded, and the connection attempt must not leave a file behind at
    // that path.
    QCOMPARE(mensajes_->registros(),
             (QList<MensajesGrabados::Registro> {
                     {Mensajes::Tipo::Aviso, u"Error en la conexión con "_s}}));
    QVERIFY(!QFile::exists(ruta));
}

// Each "M" button dials what its own field shows, and "Colgar" hangs up.
void TstContacto::marcar_data()
{
    QTest::addColumn<QString>("columna");
    // One row for each field that has its own dial button.
    for (const char *c : {"movilempresa1", "telefonoempresa1", "movilempresa2", "telefonoempresa2",
                          "movilparticular1", "telefonoparticular1"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

void TstContacto::marcar()
{
    QFETCH(QString, columna);
    // The test modem's device becomes the port through the environment guard, for this test only.
    const ModemPrueba modem;
    QVERIFY(modem.valido());
    const PuertoSerie puerto(modem.esclavo());
    auto vista = abrir(ModoVista::Nuevo);
    QVERIFY(vista);
    // Every dialable field holds a number of its own; the button's one is dialled.
    for (const char *c : {"movilempresa1", "telefonoempresa1", "movilempresa2", "telefonoempresa2",
                          "movilparticular1", "telefonoparticular1"})
        linea(*vista, QString::fromLatin1(c))->setText(u"611 000 000"_s);
    linea(*vista, columna)->setText(u"600 123 456"_s);
    QPushButton *boton = vista->botonMarcar(columna);
    QVERIFY(boton);
    boton->click();
    // The command keeps the spaces of the field's text. leer is given a limit of 2000 for the
    // bytes to arrive.
    QCOMPARE(modem.leer(2000), QByteArray("ATDT 600 123 456\r\n"));
    QVERIFY(mensajes_->registros().isEmpty());
    // A short wait first shows that the line is not hung up before "Colgar" is pressed.
    QVERIFY(!modem.colgado(50));
    vista->bColgarClick();
    QVERIFY(modem.colgado(1000));
}

void TstContacto::fechaAltaNuevo()
{
    auto vista = abrir(ModoVista::Nuevo);
    QVERIFY(vista);
    linea(*vista, u"nombre"_s)->setText(u"Ana"_s);
    lista(*vista, u"tipo"_s)->setCurrentText(u"Externo"_s);
    QVERIFY(vista->BAceptarClick());
    QVERIFY(mensajes_->registros().isEmpty());
    const TablaResultado t = fila(vista->registro().codigo());
    QCOMPARE(t.filas(), qsizetype(1));
    // A new contact's fechaalta is stored as today's date at midnight, not as the current time.
    QCOMPARE(t.valor(0, u"fechaalta").toDateTime(), QDate::currentDate().startOfDay());
}

QTEST_MAIN(TstContacto)
#include "tst_contacto.moc"

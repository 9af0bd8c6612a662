/*
 * Widget and database tests of the third-party (tercero) screens: the edit view TformGCliente,
 * deletion from the TformLista built for "TformCliente", and the free helpers
 * componerDireccionEmpresa and dependenciasTercero. Tests share global state through navegacion(),
 * datosSesion(), datosConfiguracion() and the message recorder, and init resets all of it and
 * empties the database before each test. A test first calls abrir to set the navigation mode and
 * code and build the static apertura, and only then hands apertura to the view's preparar.
 * ContactoFalso is registered under "TformGContacto" so that clicking the contact button records
 * into entregas what the view hands over, instead of opening a real window.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "Configuracion.h"
#include "DatosSesion.h"
#include "EstadoNavegacion.h"
#include "ListasCompras.h"
#include "MensajesGrabados.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "RegistroListas.h"
#include "TablaResultado.h"
#include "TformLista.h"
#include "UnidadGCliente.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// What the contact view was handed, one entry per opening.
struct Entrega
{
    // Edit mode found in the navigation state when the contact view was built.
    QString modo;
    QStringList valores; // "columna=valor"
};
// Filled by the ContactoFalso constructor and cleared in init, so each test sees only its own
// openings.
QList<Entrega> entregas;

// Keeps the order of the pairs, so a comparison against an expected list also checks the order in
// which the values were handed over.
QStringList comoTexto(const std::vector<std::pair<QString, QVariant>> &valores)
{
    QStringList texto;
    for (const auto &[columna, valor] : valores)
        texto << columna + u'=' + valor.toString();
    return texto;
}

// Stands for the contact view: records the hand-off and, like a view that opens lookups of
// its own, leaves other values in the navigation state.
class ContactoFalso : public QDialog
{
public:
    // Takes its record at construction, before exec, and then empties the handed values, so a test
    // can check that nothing stays in the navigation state afterwards.
    explicit ContactoFalso(QWidget *padre)
        : QDialog(padre)
    {
        entregas.push_back({navegacion().modoEdicion, comoTexto(navegacion().valoresIniciales)});
        navegacion().valoresIniciales.clear();
    }
    // Leaves a different mode and code behind and reports acceptance, so tests can check that the
    // third-party view puts back its own mode and code once the contact view returns.
    int exec() override
    {
        navegacion().modoEdicion = u"zoom"_s;
        navegacion().codigoRegistro = 999;
        return QDialog::Accepted;
    }
};

// A row that names the third party :pCodigo, per table that is counted before deleting.
struct Referencia
{
    // Table name: it is the key used by referencia() and the data row name in
    // borradoRechazado_data.
    const char *nombre;
    // Statement inserting one row that points at :pCodigo in this table.
    QString insercion;
    // Line that this table adds to the warning that refuses a deletion.
    QString linea;
};

const QList<Referencia> &referencias()
{
    // The expected warning lists its lines in this list's order: the "todas" row inserts the
    // tables in reverse and still expects the lines in this order.
    static const QList<Referencia> lista {
            {"factura", u"INSERT INTO factura (codigocliente, serie) VALUES (:pCodigo, 'A')"_s,
             u" · Facturas a clientes"_s},
            {"cobro", u"INSERT INTO cobro (codigocliente) VALUES (:pCodigo)"_s, u" · Cobros"_s},
            {"material",
             u"INSERT INTO material (nombre, codigotercero) VALUES ('Radio', :pCodigo)"_s,
             u" · Material"_s},
            {"chequepagare",
             u"INSERT INTO chequepagare (codigotercero, tipo) VALUES (:pCodigo, 'Cheque')"_s,
             u" · Cheques/Pagarés"_s},
            {"contrasena", u"INSERT INTO contrasena (codigotercero) VALUES (:pCodigo)"_s,
             u" · Datos Seguros"_s},
            {"dominio", u"INSERT INTO dominio (codigocliente) VALUES (:pCodigo)"_s,
             u" · Dominios"_s},
            {"incidencia", u"INSERT INTO incidencia (codigocliente) VALUES (:pCodigo)"_s,
             u" · Incidencias"_s},
            {"partetrabajo", u"INSERT INTO partetrabajo (codigocliente) VALUES (:pCodigo)"_s,
             u" · Partes de trabajo/Albaranes"_s},
            {"presupuesto", u"INSERT INTO presupuesto (codigocliente) VALUES (:pCodigo)"_s,
             u" · Presupuestos"_s},
            {"usuario", u"INSERT INTO usuario (nick, codigocliente) VALUES ('ana', :pCodigo)"_s,
             u" · Usuarios"_s},
            {"albaranproveedor",
             u"INSERT INTO albaranproveedor (codigoproveedor) VALUES (:pCodigo)"_s,
             u" · Albaranes de proveedores"_s},
            {"facturaproveedor",
             u"INSERT INTO facturaproveedor (codigoproveedor) VALUES (:pCodigo)"_s,
             u" · Facturas de proveedores"_s},
            {"gasto", u"INSERT INTO gasto (codigoproveedor) VALUES (:pCodigo)"_s, u" · Gastos"_s},
            {"pago", u"INSERT INTO pago (codigoproveedor) VALUES (:pCodigo)"_s, u" · Pagos"_s},
            {"partetrabajomaterial",
             u"INSERT INTO partetrabajomaterial (codigopartetrabajo, codigomaterial, "
             "codigoproveedor) VALUES (1, 1, :pCodigo)"_s,
             u" · Partes de trabajo - Material"_s},
    };
    // Built once, on the first call, and shared by every later call.
    return lista;
}

// Linear search by table name; qFatal stops the whole run on a name that is not in the list, so a
// misspelt table in the test data fails loudly.
const Referencia &referencia(const char *tabla)
{
    for (const Referencia &r : referencias()) {
        if (qstrcmp(r.nombre, tabla) == 0)
            return r;
    }
    qFatal("tabla sin referencia: %s", tabla);
}

// Builds the full warning text that refusing a deletion must show, with the given lines joined by
// newlines between the two fixed sentences.
QString aviso(const QString &nombre, const QStringList &lineas)
{
    return u"El Tercero ["_s + nombre + u"] no se puede eliminar ya que existe en:\n\n"_s
            + lineas.join(u'\n')
            + u"\n\nDeberá eliminar previamente los registros asociados a este cliente en las "
              "ventanas anteriores."_s;
}

} // namespace

// The opening value of the next view a test builds, as the registry's factory would hand it.
static AperturaVista apertura;

// Each slot runs between init and cleanup against one test database that is created once in
// initTestCase.
class TstTercero : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void direccionEmpresa_data();
    void direccionEmpresa();

    void borradoRechazado_data();
    void borradoRechazado();
    void borradoSinReferencias_data();
    void borradoSinReferencias();
    void borradoConCuentaFallida();

    void duplicado_data();
    void duplicado();
    void cifNuloSeGuardaVacio();

    void modos_data();
    void modos();
    void nuevoTomaTipoConfigurado_data();
    void nuevoTomaTipoConfigurado();
    void nombreRequeridoVuelveAGeneral();
    void puntoDecimal_data();
    void puntoDecimal();
    void descuentoConUnDecimal_data();
    void descuentoConUnDecimal();
    void introRecorreGeneral();
    void formaPago();

    void contacto_data();
    void contacto();
    void contactoDeshabilitado_data();
    void contactoDeshabilitado();
    void valoresEntregados_data();
    void valoresEntregados();

private:
    // Inserts a third party straight into the table, bypassing the views, and returns its new
    // code, or 0 if the insert failed.
    qint64 tercero(const QString &nombre, const QString &cif = u"B12345678"_s,
                   const QString &tipo = u"Cliente"_s);
    qint64 formaPago(const QString &nombre);
    // Returns the first column of the first row as an integer, or -1 when the query fails or
    // returns no rows, so a failed count never equals a real one.
    qint64 contar(const QString &sql, const Parametros &parametros = {});
    // Must run before preparar: it fills both the navigation state and the static apertura that
    // the view is prepared from.
    static void abrir(const char *modo, qint64 codigo = 0);
    // Shows and activates the view and waits until it is active, which the checks of focusWidget
    // need.
    static void mostrar(QDialog &vista);
    // Edit fields are named after their columns; returns null if no such field exists.
    static QLineEdit *linea(QWidget &vista, const char *columna);

    BaseDatosPrueba bd_;
    // Temporary folder for the isolated settings; it lives as long as the test object.
    QTemporaryDir carpeta_;
    // Recreated in init and dropped in cleanup, so each test sees only the messages it caused.
    std::unique_ptr<MensajesGrabados> mensajes_;
};

void TstTercero::initTestCase()
{
    // Settings are isolated in the temporary folder before the database is created and connected.
    QVERIFY(carpeta_.isValid());
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    registrarVentanasCompras();
}

void TstTercero::init()
{
    // Emptying the database first keeps counts such as COUNT(*) FROM tercero independent of
    // earlier tests.
    QVERIFY(bd_.vaciar());
    mensajes_ = std::make_unique<MensajesGrabados>();
    // User 7 is the value later expected in codusuarioa of rows created through the view.
    datosSesion().codigoUsuario = 7;
    datosSesion().puedeModificar = true;
    datosConfiguracion().tipoTercero = u"Cliente"_s;
    navegacion() = EstadoNavegacion();
    entregas.clear();
    // Registered again in every test because contactoDeshabilitado registers a null factory under
    // this name.
    registrarVistaEdicion(u"TformGContacto"_s,
                          [](QWidget *padre) { return std::make_unique<ContactoFalso>(padre); });
}

void TstTercero::cleanup()
{
    mensajes_.reset();
    // The lambda set in formaPago captures that test's locals by reference, so it is cleared
    // before they go out of scope.
    abrirSeleccionCodigo = nullptr;
}

qint64 TstTercero::tercero(const QString &nombre, const QString &cif, const QString &tipo)
{
    ResultadoEjecucion r;
    if (!md().bd.ejecutar(u"INSERT INTO tercero (nombre, cif, tipo) VALUES (:pNombre, :pCif, "
                          ":pTipo)"_s,
                          {{u"pNombre"_s, nombre}, {u"pCif"_s, cif}, {u"pTipo"_s, tipo}}, &r))
        return 0;
    return static_cast<qint64>(r.nuevoCodigo);
}

qint64 TstTercero::formaPago(const QString &nombre)
{
    ResultadoEjecucion r;
    if (!md().bd.ejecutar(u"INSERT INTO formapago (nombre) VALUES (:pNombre)"_s,
                          {{u"pNombre"_s, nombre}}, &r))
        return 0;
    return static_cast<qint64>(r.nuevoCodigo);
}

qint64 TstTercero::contar(const QString &sql, const Parametros &parametros)
{
    TablaResultado t;
    if (!md().bd.consultar(sql, parametros, t) || t.vacia())
        return -1;
    // The count is read as a real and then cast to an integer.
    return static_cast<qint64>(t.columna(0).comoReal(0));
}

void TstTercero::abrir(const char *modo, qint64 codigo)
{
    navegacion().modoEdicion = QString::fromLatin1(modo);
    navegacion().codigoRegistro = codigo;
    // apertura is derived from the text mode just set, so a test can still change its values
    // before preparar.
    apertura = AperturaVista::desdeTexto(navegacion().modoEdicion, codigo);
}

void TstTercero::mostrar(QDialog &vista)
{
    vista.show();
    QApplication::setActiveWindow(&vista);
    QVERIFY(QTest::qWaitForWindowActive(&vista));
}

QLineEdit *TstTercero::linea(QWidget &vista, const char *columna)
{
    return vista.findChild<QLineEdit *>(QString::fromLatin1(columna));
}

void TstTercero::direccionEmpresa_data()
{
    QTest::addColumn<QString>("direccion");
    QTest::addColumn<QString>("cp");
    QTest::addColumn<QString>("poblacion");
    QTest::addColumn<QString>("provincia");
    QTest::addColumn<QString>("esperada");
    QTest::newRow("sin provincia")
            << u"Mayor 1"_s << u"28001"_s << u"Madrid"_s << QString() << u"Mayor 1 28001 Madrid"_s;
    QTest::newRow("con provincia") << u"Mayor 1"_s << u"28001"_s << u"Madrid"_s << u"Madrid"_s
                                   << u"Mayor 1 28001 Madrid (Madrid)"_s;
    // With only the province, it stands alone and without parentheses; with nothing, the result is
    // an empty string.
    QTest::newRow("solo provincia")
            << QString() << QString() << QString() << u"Madrid"_s << u"Madrid"_s;
    QTest::newRow("otra población") << u"C/ Mayor 1"_s << u"28001"_s << u"Alcalá"_s << u"Madrid"_s
                                    << u"C/ Mayor 1 28001 Alcalá (Madrid)"_s;
    QTest::newRow("sin calle") << QString() << u"28001"_s << u"Madrid"_s << u"Madrid"_s
                               << u"28001 Madrid (Madrid)"_s;
    QTest::newRow("sin código postal")
            << u"Mayor 1"_s << QString() << u"Madrid"_s << QString() << u"Mayor 1 Madrid"_s;
    QTest::newRow("calle y provincia")
            << u"Mayor 1"_s << QString() << QString() << u"Madrid"_s << u"Mayor 1 (Madrid)"_s;
    QTest::newRow("nada") << QString() << QString() << QString() << QString() << QString();
}

void TstTercero::direccionEmpresa()
{
    QFETCH(QString, direccion);
    QFETCH(QString, cp);
    QFETCH(QString, poblacion);
    QFETCH(QString, provincia);
    QFETCH(QString, esperada);
    QCOMPARE(componerDireccionEmpresa(direccion, cp, poblacion, provincia), esperada);
}

void TstTercero::borradoRechazado_data()
{
    QTest::addColumn<QStringList>("tablas");
    QTest::addColumn<QStringList>("lineas");
    // One row per referencing table, expecting exactly that table's warning line.
    for (const Referencia &r : referencias())
        QTest::newRow(r.nombre) << QStringList {QString::fromLatin1(r.nombre)}
                                << QStringList {r.linea};
    // Listed in the fixed order, whatever order the rows were made in.
    QTest::newRow("pagos y facturas") << QStringList {u"pago"_s, u"factura"_s, u"pago"_s}
                                      << QStringList {u" · Facturas a clientes"_s, u" · Pagos"_s};
    // Tables are prepended while lines are appended, so the rows are inserted in reverse while the
    // warning is still expected in the fixed order.
    QStringList todas;
    QStringList lineas;
    for (const Referencia &r : referencias()) {
        todas.prepend(QString::fromLatin1(r.nombre));
        lineas.append(r.linea);
    }
    QTest::newRow("todas") << todas << lineas;
}

void TstTercero::borradoRechazado()
{
    QFETCH(QStringList, tablas);
    QFETCH(QStringList, lineas);
    const qint64 codigo = tercero(u"Talleres Sur"_s);
    QVERIFY(codigo > 0);
    // The same table can appear twice, as with "pago" above, and still adds a single line.
    for (const QString &tabla : tablas)
        VERIFICAR_BD(
                md().bd.ejecutar(referencia(qPrintable(tabla)).insercion, {{u"pCodigo"_s, codigo}}),
                md().bd);

    // Checked directly first, then through the list action, so a wrong list and a wrong message
    // can be told apart.
    const ResultadoBD<QStringList> dependencias = dependenciasTercero(codigo);
    QVERIFY2(dependencias.ok(), qPrintable(dependencias.error.texto));
    QCOMPARE(dependencias.valor, lineas);

    TformLista lista(*buscarLista(u"TformCliente"));
    QVERIFY(lista.localizar(codigo));
    // With references, the only message is the warning, with no yes/no question, and the row
    // stays.
    lista.ActEliminarExecute();
    QCOMPARE(mensajes_->registros(),
             (QList<MensajesGrabados::Registro> {
                     {Mensajes::Tipo::Aviso, aviso(u"Talleres Sur"_s, lineas)}}));
    QCOMPARE(contar(u"SELECT COUNT(*) FROM tercero WHERE codigo = :pCodigo"_s,
                    {{u"pCodigo"_s, codigo}}),
             1);
}

void TstTercero::borradoSinReferencias_data()
{
    QTest::addColumn<bool>("respuesta");
    QTest::newRow("sí") << true;
    QTest::newRow("no") << false;
}

void TstTercero::borradoSinReferencias()
{
    QFETCH(bool, respuesta);
    const qint64 otro = tercero(u"Otro"_s);
    // Both codes are created so that references can point at a different third party.
    const qint64 codigo = tercero(u"Talleres Sur"_s);
    // What refers to another third party does not hold this one back.
    VERIFICAR_BD(md().bd.ejecutar(referencia("factura").insercion, {{u"pCodigo"_s, otro}}),
                 md().bd);
    VERIFICAR_BD(md().bd.ejecutar(referencia("pago").insercion, {{u"pCodigo"_s, otro}}), md().bd);
    // Number of third parties before the deletion, compared later with the rows left in the list.
    const qint64 filas = contar(u"SELECT COUNT(*) FROM tercero"_s);

    TformLista lista(*buscarLista(u"TformCliente"));
    QVERIFY(lista.localizar(codigo));
    // The recorder answers the coming yes/no question with this value.
    mensajes_->responder(respuesta);
    lista.ActEliminarExecute();
    QCOMPARE(mensajes_->registros(),
             (QList<MensajesGrabados::Registro> {
                     {Mensajes::Tipo::PreguntaSiNo,
                      u"¿Está seguro que desea eliminar el Tercero: Talleres Sur?"_s}}));
    QCOMPARE(contar(u"SELECT COUNT(*) FROM tercero WHERE codigo = :pCodigo"_s,
                    {{u"pCodigo"_s, codigo}}),
             respuesta ? 0 : 1);
    // On yes the list also loses the deleted row; on no it keeps all of them.
    QCOMPARE(lista.filas().filas(), respuesta ? filas - 1 : filas);
}

void TstTercero::borradoConCuentaFallida()
{
    const qint64 codigo = tercero(u"Talleres Sur"_s);
    // Renaming the table makes its reference count fail while the other tables can still be
    // counted.
    VERIFICAR_BD(md().bd.ejecutar(u"RENAME TABLE presupuesto TO presupuesto_aparte"_s), md().bd);
    // The guard renames it back even when a check returns early, so later tests find the table
    // under its own name.
    const auto devolver = qScopeGuard(
            [] { (void)md().bd.ejecutar(u"RENAME TABLE presupuesto_aparte TO presupuesto"_s); });
    TformLista lista(*buscarLista(u"TformCliente"));
    QVERIFY(lista.localizar(codigo));
    lista.ActEliminarExecute();
    // A failed count gives a single error that names the table, and the deletion does not go
    // ahead.
    QCOMPARE(mensajes_->registros().size(), 1);
    QCOMPARE(mensajes_->registros().front().tipo, Mensajes::Tipo::Error);
    QVERIFY2(mensajes_->registros().front().texto.contains(u"presupuesto"),
             qPrintable(mensajes_->registros().front().texto));
    QCOMPARE(contar(u"SELECT COUNT(*) FROM tercero WHERE codigo = :pCodigo"_s,
                    {{u"pCodigo"_s, codigo}}),
             1);
}

void TstTercero::duplicado_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("cifExistente");
    QTest::addColumn<QString>("tipoExistente");
    QTest::addColumn<QString>("cif");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("rechazado");
    // Rejected only when name, CIF and type all match; two empty CIFs count as equal.
    QTest::newRow("mismo nombre, cif y tipo")
            << u"nuevo"_s << u"B123"_s << u"Cliente"_s << u"B123"_s << u"Cliente"_s << true;
    QTest::newRow("los dos sin cif")
            << u"nuevo"_s << QString() << u"Cliente"_s << QString() << u"Cliente"_s << true;
    QTest::newRow("sin cif, otro tipo")
            << u"nuevo"_s << QString() << u"Cliente"_s << QString() << u"Proveedor"_s << false;
    QTest::newRow("otro cif") << u"nuevo"_s << u"B123"_s << u"Cliente"_s << u"B999"_s
                              << u"Cliente"_s << false;
    QTest::newRow("sin cif frente a con cif")
            << u"nuevo"_s << QString() << u"Cliente"_s << u"B123"_s << u"Cliente"_s << false;
    // A different third party edited until it repeats the first one is rejected as well.
    QTest::newRow("modificado hasta repetir, sin cif")
            << u"modificar"_s << QString() << u"Cliente"_s << QString() << u"Cliente"_s << true;
}

void TstTercero::duplicado()
{
    QFETCH(QString, modo);
    QFETCH(QString, cifExistente);
    QFETCH(QString, tipoExistente);
    QFETCH(QString, cif);
    QFETCH(QString, tipo);
    QFETCH(bool, rechazado);
    // The first one is stored through the view too, so its CIF is stored as the view does.
    abrir("nuevo");
    {
        TformGCliente vista;
        vista.preparar(apertura);
        linea(vista, "nombre")->setText(u"Talleres Sur"_s);
        linea(vista, "cif")->setText(cifExistente);
        auto *t = vista.findChild<QComboBox *>(u"tipo"_s);
        t->setCurrentIndex(t->findText(tipoExistente));
        QVERIFY(vista.BAceptarClick());
    }
    // Only in "modificar" mode: an existing row named "Talleres del Sur" that the second view then
    // edits.
    const qint64 otro = modo == u"modificar" ? tercero(u"Talleres del Sur"_s, cif, tipo) : 0;
    const qint64 antes = contar(u"SELECT COUNT(*) FROM tercero"_s);

    abrir(qPrintable(modo), otro);
    TformGCliente vista;
    vista.preparar(apertura);
    mostrar(vista);
    linea(vista, "nombre")->setText(u"Talleres Sur"_s);
    linea(vista, "cif")->setText(cif);
    auto *t = vista.findChild<QComboBox *>(u"tipo"_s);
    t->setCurrentIndex(t->findText(tipo));
    // Starts on the last tab to check that a rejection goes back to tab 0.
    vista.pestanas()->setCurrentIndex(3);
    // BAceptarClick returns true only when the record was stored.
    QCOMPARE(vista.BAceptarClick(), !rechazado);
    if (!rechazado) {
        QVERIFY(mensajes_->registros().isEmpty());
        QCOMPARE(contar(u"SELECT COUNT(*) FROM tercero"_s), antes + 1);
        return;
    }
    QCOMPARE(mensajes_->registros(),
             (QList<MensajesGrabados::Registro> {
                     {Mensajes::Tipo::Aviso,
                      u"Ya existe un tercero con este nombre, cif y tipo."_s}}));
    QCOMPARE(contar(u"SELECT COUNT(*) FROM tercero"_s), antes);
    // In "modificar" mode the stored row keeps its old name, because the rejected change was not
    // stored.
    QCOMPARE(contar(u"SELECT COUNT(*) FROM tercero WHERE nombre = 'Talleres del Sur'"_s),
             modo == u"modificar" ? 1 : 0);
    // The view stays with what was typed, on "General" with the name focused.
    QVERIFY(vista.isVisible());
    QVERIFY(vista.registro().estado() != Registro::Estado::Navegar);
    QCOMPARE(linea(vista, "nombre")->text(), u"Talleres Sur"_s);
    QCOMPARE(vista.pestanas()->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), linea(vista, "nombre"));
}

void TstTercero::cifNuloSeGuardaVacio()
{
    // The same record is posted twice through the table's record: the first post is stored and the
    // second is refused as a duplicate.
    for (int i = 0; i < 2; ++i) {
        auto r = md().tCliente.crearRegistro();
        r->append();
        r->asignar(u"nombre", u"Talleres Sur"_s);
        r->asignar(u"tipo", u"Cliente"_s);
        r->asignar(u"cif", QVariant());
        QCOMPARE(r->post(), i == 0);
    }
    // A null CIF is stored as an empty string, which is why two records without a CIF count as
    // duplicates.
    QCOMPARE(contar(u"SELECT COUNT(*) FROM tercero WHERE nombre = 'Talleres Sur' AND cif = ''"_s),
             1);
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             QStringList {u"Ya existe un tercero con este nombre, cif y tipo."_s});
}

void TstTercero::modos_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<bool>("editable");
    QTest::newRow("nuevo") << u"nuevo"_s << u"Añadir Cliente..."_s << true;
    QTest::newRow("modificar") << u"modificar"_s << u"Modificación de Cliente..."_s << true;
    QTest::newRow("zoom") << u"zoom"_s << u"Visualización de Cliente..."_s << false;
}

void TstTercero::modos()
{
    QFETCH(QString, modo);
    QFETCH(QString, titulo);
    QFETCH(bool, editable);
    const qint64 contado = formaPago(u"Contado"_s);
    const qint64 codigo = tercero(u"Talleres Sur"_s);
    // Payment method, invoice footer and phone are set in SQL, so what "modificar" and "zoom" show
    // comes from the stored row.
    VERIFICAR_BD(md().bd.ejecutar(u"UPDATE tercero SET codigoformapago = :pForma, piefactura = "
                                  "'Gracias', telefono = '915550000' WHERE codigo = :pCodigo"_s,
                                  {{u"pForma"_s, contado}, {u"pCodigo"_s, codigo}}),
                 md().bd);
    const bool nuevo = modo == u"nuevo";
    abrir(qPrintable(modo), codigo);
    TformGCliente vista;
    vista.preparar(apertura);
    mostrar(vista);
    QCOMPARE(vista.windowTitle(), titulo);
    QCOMPARE(vista.pestanas()->count(), 4);
    QCOMPARE(vista.pestanas()->tabText(0), u"General"_s);
    QCOMPARE(vista.pestanas()->tabText(1), u"Contacto"_s);
    QCOMPARE(vista.pestanas()->tabText(2), u"Pie de factura"_s);
    QCOMPARE(vista.pestanas()->tabText(3), u"Observación"_s);
    QCOMPARE(vista.pestanas()->currentIndex(), 0);
    // The code field is hidden in new mode and shows the stored code otherwise.
    QCOMPARE(vista.campoCodigo()->isVisibleTo(&vista), !nuevo);
    QCOMPARE(vista.campoCodigo()->text(), nuevo ? QString() : QString::number(codigo));
    // Only the zoom mode hides the accept button and disables the contact button.
    QCOMPARE(vista.botonAceptar()->isVisibleTo(&vista), editable);
    QCOMPARE(vista.botonContacto()->isEnabled(), editable);
    // The label shows the name of the payment method whose code is stored.
    QCOMPARE(vista.findChild<QLabel *>(u"lblFormaPago"_s)->text(),
             nuevo ? QString() : u"Contado"_s);
    QCOMPARE(linea(vista, "telefono")->text(), nuevo ? QString() : u"915550000"_s);
    // Focus starts on the name when the view can be edited and on the cancel button in zoom mode.
    QCOMPARE(QApplication::focusWidget(),
             editable ? static_cast<QWidget *>(linea(vista, "nombre")) : vista.botonCancelar());
}

void TstTercero::nuevoTomaTipoConfigurado_data()
{
    QTest::addColumn<QString>("configurado");
    QTest::newRow("Cliente") << u"Cliente"_s;
    QTest::newRow("Proveedor") << u"Proveedor"_s;
    QTest::newRow("Otro") << u"Otro"_s;
}

void TstTercero::nuevoTomaTipoConfigurado()
{
    QFETCH(QString, configurado);
    // The type combo of a new third party takes the configured type.
    datosConfiguracion().tipoTercero = configurado;
    abrir("nuevo");
    TformGCliente vista;
    vista.preparar(apertura);
    QCOMPARE(vista.findChild<QComboBox *>(u"tipo"_s)->currentText(), configurado);
    // The registration date starts at today's date.
    QCOMPARE(vista.findChild<QDateTimeEdit *>(u"fechaalta"_s)->date(), QDate::currentDate());
    linea(vista, "nombre")->setText(u"Talleres Sur"_s);
    QVERIFY(vista.BAceptarClick());

    TablaResultado t;
    VERIFICAR_BD(md().bd.consultar(u"SELECT codigo, tipo, cif, fechaalta, codusuarioa FROM "
                                   "tercero WHERE nombre = 'Talleres Sur'"_s,
                                   t),
                 md().bd);
    QCOMPARE(t.filas(), qsizetype(1));
    QCOMPARE(t.entero(0, u"codigo"), vista.registro().codigo());
    QCOMPARE(t.texto(0, u"tipo"), configurado);
    // The CIF is stored as an empty string, not as null.
    QVERIFY(!t.columna(t.indice(u"cif")).esNulo(0));
    QCOMPARE(t.texto(0, u"cif"), QString());
    // fechaalta is stored as today at midnight, and codusuarioa is the session user set in init.
    QCOMPARE(t.valor(0, u"fechaalta").toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    QCOMPARE(t.entero(0, u"codusuarioa"), 7);
}

void TstTercero::nombreRequeridoVuelveAGeneral()
{
    abrir("nuevo");
    TformGCliente vista;
    vista.preparar(apertura);
    mostrar(vista);
    // Starts from the contact tab, so going back to "General" can be seen.
    vista.pestanas()->setCurrentIndex(1);
    linea(vista, "telefono")->setText(u"915550000"_s);
    // A missing name refuses the save with a warning, moves to tab 0, focuses the name, and stores
    // nothing.
    QVERIFY(!vista.BAceptarClick());
    QCOMPARE(mensajes_->registros(),
             (QList<MensajesGrabados::Registro> {
                     {Mensajes::Tipo::Aviso, u"El campo Nombre debe tener un valor."_s}}));
    QCOMPARE(vista.pestanas()->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), linea(vista, "nombre"));
    QCOMPARE(contar(u"SELECT COUNT(*) FROM tercero WHERE telefono = '915550000'"_s), 0);
}

void TstTercero::puntoDecimal_data()
{
    QTest::addColumn<QString>("columna");
    QTest::newRow("precio hora") << u"preciohora"_s;
    QTest::newRow("precio km") << u"preciodesplazamiento"_s;
    QTest::newRow("% descuento") << u"porcentajedto"_s;
    QTest::newRow("riesgo máximo") << u"riesgomaximo"_s;
    QTest::newRow("deuda alcanzada") << u"deudaalcanzada"_s;
}

void TstTercero::puntoDecimal()
{
    QFETCH(QString, columna);
    abrir("nuevo");
    TformGCliente vista;
    vista.preparar(apertura);
    mostrar(vista);
    linea(vista, "nombre")->setText(u"Talleres Sur"_s);
    QLineEdit *e = vista.findChild<QLineEdit *>(columna);
    e->setFocus();
    // The '.' key typed into these fields becomes ',', and the value is stored as 1.5.
    QTest::keyClicks(e, u"1.5"_s);
    QCOMPARE(e->text(), u"1,5"_s);
    QVERIFY(vista.BAceptarClick());
    TablaResultado t;
    VERIFICAR_BD(md().bd.consultar(u"SELECT "_s + columna
                                           + u" v FROM tercero WHERE nombre = 'Talleres Sur'"_s,
                                   t),
                 md().bd);
    QCOMPARE(t.real(0, u"v"), 1.5);
}

void TstTercero::descuentoConUnDecimal_data()
{
    QTest::addColumn<QVariant>("guardado");
    QTest::addColumn<QString>("mostrado");
    // Shown with one decimal: 5 becomes "5,0" and 7.25 becomes "7,3"; null is shown empty.
    QTest::newRow("entero") << QVariant(5.0) << u"5,0"_s;
    QTest::newRow("más decimales") << QVariant(7.25) << u"7,3"_s;
    QTest::newRow("vacío") << QVariant() << QString();
}

void TstTercero::descuentoConUnDecimal()
{
    QFETCH(QVariant, guardado);
    QFETCH(QString, mostrado);
    const qint64 codigo = tercero(u"Talleres Sur"_s);
    // No WHERE clause is needed, because init emptied the table and only this row exists.
    VERIFICAR_BD(md().bd.ejecutar(u"UPDATE tercero SET porcentajedto = :p"_s, {{u"p"_s, guardado}}),
                 md().bd);
    abrir("modificar", codigo);
    {
        TformGCliente vista;
        vista.preparar(apertura);
        QCOMPARE(linea(vista, "porcentajedto")->text(), mostrado);
        // Shown and not touched: the column keeps what it had.
        QVERIFY(vista.BAceptarClick());
    }
    TablaResultado t;
    VERIFICAR_BD(md().bd.consultar(u"SELECT porcentajedto v FROM tercero"_s, t), md().bd);
    // Saving without editing keeps the full stored value, 7.25 and not the 7,3 shown, and keeps
    // null as null.
    QCOMPARE(t.columna(t.indice(u"v")).esNulo(0), guardado.isNull());
    if (!guardado.isNull())
        QCOMPARE(t.real(0, u"v"), guardado.toDouble());
}

void TstTercero::introRecorreGeneral()
{
    abrir("nuevo");
    TformGCliente vista;
    vista.preparar(apertura);
    mostrar(vista);
    // Return moves the focus through the "General" fields in this order.
    const QStringList esperado {u"nombre"_s,        u"cif"_s,          u"tipo"_s,
                                u"fechaalta"_s,     u"preciohora"_s,   u"preciodesplazamiento"_s,
                                u"porcentajedto"_s, u"riesgomaximo"_s, u"deudaalcanzada"_s,
                                u"ccc"_s,           u"nombre2"_s,      u"codigoformapago"_s};
    QStringList recorrido;
    // The focused field is recorded before each Return, so the last name in the list is the field
    // reached by the second to last key press.
    for (qsizetype i = 0; i < esperado.size(); ++i) {
        QWidget *foco = QApplication::focusWidget();
        QVERIFY(foco);
        recorrido << foco->objectName();
        QTest::keyClick(foco, Qt::Key_Return);
    }
    QCOMPARE(recorrido, esperado);
}

void TstTercero::formaPago()
{
    const qint64 contado = formaPago(u"Contado"_s);
    const qint64 giro = formaPago(u"Giro a 30 días"_s);
    QList<int> entidades;
    qint64 elegido = giro;
    // Replaces the code selection dialog: records each requested entity and returns elegido;
    // cleanup clears it again.
    abrirSeleccionCodigo = [&](EntidadSeleccion entidad, QWidget *) {
        entidades << static_cast<int>(entidad);
        return elegido;
    };
    abrir("nuevo");
    TformGCliente vista;
    vista.preparar(apertura);
    mostrar(vista);
    QLineEdit *codigo = linea(vista, "codigoformapago");
    auto *nombre = vista.findChild<QLabel *>(u"lblFormaPago"_s);

    codigo->setFocus();
    // '+' in the code field opens the selection, fills in the chosen code and shows its name.
    QTest::keyClick(codigo, Qt::Key_Plus);
    QCOMPARE(codigo->text(), QString::number(giro));
    QCOMPARE(nombre->text(), u"Giro a 30 días"_s);

    // The button first puts the focus on the code.
    linea(vista, "nombre")->setFocus();
    elegido = contado;
    // The button puts the focus on the code field before it asks for a code.
    vista.findChild<QToolButton *>(u"bFormaPago"_s)->click();
    QCOMPARE(QApplication::focusWidget(), codigo);
    QCOMPARE(codigo->text(), QString::number(contado));
    QCOMPARE(nombre->text(), u"Contado"_s);
    // Both ways of opening the selection request the same entity.
    QCOMPARE(entidades, (QList<int> {15, 15}));

    // A code that names no payment method leaves the name empty once the field is left.
    codigo->setText(QString::number(giro + 100));
    QTest::keyClick(codigo, Qt::Key_Return);
    QVERIFY(QApplication::focusWidget() != codigo);
    QCOMPARE(nombre->text(), QString());
}

void TstTercero::contacto_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<QString>("provincia");
    QTest::addColumn<QString>("direccionEmpresa");
    // In new mode the third party has not been stored, so the code handed over is 0.
    QTest::newRow("sin guardar, sin provincia")
            << u"nuevo"_s << QString() << u"Mayor 1 28001 Madrid"_s;
    QTest::newRow("guardado, con provincia")
            << u"modificar"_s << u"Madrid"_s << u"Mayor 1 28001 Madrid (Madrid)"_s;
}

void TstTercero::contacto()
{
    QFETCH(QString, modo);
    QFETCH(QString, provincia);
    QFETCH(QString, direccionEmpresa);
    const qint64 codigo = tercero(u"Talleres Sur"_s);
    // A row is stored in both cases, but in "nuevo" mode the view does not use its code.
    abrir(qPrintable(modo), codigo);
    TformGCliente vista;
    vista.preparar(apertura);
    // What the view shows counts, stored or not.
    linea(vista, "nombre")->setText(u"Talleres Sur"_s);
    linea(vista, "personacontacto")->setText(u"Ana"_s);
    linea(vista, "telefono")->setText(u"915550000"_s);
    linea(vista, "fax")->setText(u"915550001"_s);
    linea(vista, "web")->setText(u"www.sur.es"_s);
    linea(vista, "email")->setText(u"ana@sur.es"_s);
    linea(vista, "direccion")->setText(u"Mayor 1"_s);
    linea(vista, "cp")->setText(u"28001"_s);
    linea(vista, "poblacion")->setText(u"Madrid"_s);
    linea(vista, "provincia")->setText(provincia);

    // The contact view is always opened in "nuevo" mode, with the values currently shown in the
    // fields mapped to the contact's columns, in this order.
    vista.botonContacto()->click();
    // The code handed over is 0 for a view in "nuevo" mode and the stored code otherwise.
    const qint64 esperado = modo == u"nuevo" ? 0 : codigo;
    QCOMPARE(entregas.size(), 1);
    QCOMPARE(entregas[0].modo, u"nuevo"_s);
    QCOMPARE(entregas[0].valores,
             (QStringList {u"nombre=Ana"_s, u"telefonoempresa1=915550000"_s, u"fax1=915550001"_s,
                           u"webempresa=www.sur.es"_s, u"emailempresa1=ana@sur.es"_s,
                           u"direccionparticular=Mayor 1"_s,
                           u"codigotercero="_s + QString::number(esperado),
                           u"direccionempresa="_s + direccionEmpresa}));
    // The third party's own view carries on in its mode.
    QCOMPARE(navegacion().modoEdicion, modo);
    // The code that ContactoFalso::exec left behind, 999, is replaced again by the view's own
    // code.
    QCOMPARE(navegacion().codigoRegistro, codigo);
    // Nothing handed to the contact view stays behind in the navigation state.
    QVERIFY(navegacion().valoresIniciales.empty());
    QCOMPARE(vista.modo(),
             modo == u"nuevo" ? TformGBase::Modo::Nuevo : TformGBase::Modo::Modificar);
    // The view can still be saved after the contact view returns.
    QVERIFY(vista.BAceptarClick());
}

void TstTercero::contactoDeshabilitado_data()
{
    QTest::addColumn<QString>("modo");
    QTest::addColumn<bool>("hayVistaContacto");
    QTest::newRow("zoom") << u"zoom"_s << true;
    QTest::newRow("sin vista de contactos") << u"modificar"_s << false;
}

void TstTercero::contactoDeshabilitado()
{
    QFETCH(QString, modo);
    QFETCH(bool, hayVistaContacto);
    if (!hayVistaContacto)
        registrarVistaEdicion(u"TformGContacto"_s, nullptr);
    const qint64 codigo = tercero(u"Talleres Sur"_s);
    abrir(qPrintable(modo), codigo);
    TformGCliente vista;
    vista.preparar(apertura);
    QVERIFY(!vista.botonContacto()->isEnabled());
    // Calling the handler directly, with the button disabled, opens nothing and leaves the
    // navigation mode as it was.
    vista.bContactoClick();
    QVERIFY(entregas.isEmpty());
    QCOMPARE(navegacion().modoEdicion, modo);
}

void TstTercero::valoresEntregados_data()
{
    QTest::addColumn<QString>("modo");
    QTest::newRow("nuevo") << u"nuevo"_s;
    QTest::newRow("modificar") << u"modificar"_s;
}

void TstTercero::valoresEntregados()
{
    QFETCH(QString, modo);
    const bool nuevo = modo == u"nuevo";
    const qint64 codigo = tercero(u"Talleres Sur"_s);
    abrir(qPrintable(modo), codigo);
    // Handed values are set on apertura after abrir and before preparar, as the registry's factory
    // would pass them.
    apertura.valores = {{u"nombre"_s, u"Entregado"_s}, {u"tipo"_s, u"Otro"_s}};
    TformGCliente vista;
    vista.preparar(apertura);
    QVERIFY(navegacion().valoresIniciales.empty());
    // Handed values fill the fields only in new mode; in "modificar" mode the stored row is shown.
    QCOMPARE(linea(vista, "nombre")->text(), nuevo ? u"Entregado"_s : u"Talleres Sur"_s);
    QCOMPARE(vista.findChild<QComboBox *>(u"tipo"_s)->currentText(),
             nuevo ? u"Otro"_s : u"Cliente"_s);
    // Handed values come after the view's own defaults and are stored like typed ones.
    QCOMPARE(vista.registro().entero(u"codusuarioa"), nuevo ? 7 : 0);
    // The handed name and type are stored only in new mode.
    QVERIFY(vista.BAceptarClick());
    QCOMPARE(contar(u"SELECT COUNT(*) FROM tercero WHERE nombre = 'Entregado' AND tipo = 'Otro'"_s),
             nuevo ? 1 : 0);
}

// QTEST_MAIN creates a QApplication, which the views, focus and window activation in these tests
// need.
QTEST_MAIN(TstTercero)
#include "tst_tercero.moc"

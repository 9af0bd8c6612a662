/*
 * Tests the domain editing window and the domain list against a test database. Before each test
 * the database is emptied and seeded with third party 2 as a customer, 3 as a supplier and 4 as
 * "Otro". The lookup hook is replaced by a lambda that records which entity was asked for and
 * answers 2 or 3, the document hooks become no-ops, and cleanup clears all three. Each test opens
 * the window through the registry, fills fields by their column names, calls BAceptarClick, and
 * then checks the dominio table, the labels beside the codes, the focus and the recorded messages.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "DatosSesion.h"
#include "DefinicionSeleccion.h"
#include "ListasAgenda.h"
#include "MensajesGrabados.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "RegistroListas.h"
#include "TablaResultado.h"
#include "TformLista.h"
#include "UnidadGDominio.h"
#include "UnidadModuloDatos.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

using Registros = QList<MensajesGrabados::Registro>;

// Returns null when no child line edit has that object name.
QLineEdit *linea(QWidget &vista, const QString &columna)
{
    return vista.findChild<QLineEdit *>(columna);
}

// Reads the label named "lbl" plus the suffix. When there is no such label it returns "(sin
// etiqueta)", so a missing label can never pass as an empty one.
QString etiqueta(QWidget &vista, const QString &sufijo)
{
    const auto *l = vista.findChild<QLabel *>(u"lbl"_s + sufijo);
    return l ? l->text() : u"(sin etiqueta)"_s;
}

} // namespace

// The domain window: its modes, the checks of "Aceptar" in their order, the customer's and
// supplier's codes and lookups, what it stores, and the domain list, which only shows domains
// whose customer and supplier exist.
class TstDominio : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void modos_data();
    void modos();
    void guardado_data();
    void guardado();
    void comprobaciones_data();
    void comprobaciones();
    void codigoTecleadoSinSalir();
    void proveedorComoCliente();
    void busquedasPorTipo();
    void seleccion_data();
    void seleccion();
    void nombreAlSalir();
    void guardadoRechazado();
    void listaSinTercero();

private:
    // Returns null when the registered name does not build a TformGDominio; the caller then owns
    // the window.
    std::unique_ptr<TformGDominio> abrir(ModoVista modo, qint64 codigo = 0);
    static void mostrar(QDialog &vista);
    // A domain of customer 2 and supplier 3, with its code.
    qint64 dominio(const QString &nombre, qint64 cliente = 2, qint64 proveedor = 3);
    // On failure it logs the server's text and returns an empty table.
    TablaResultado filas(const QString &sql);
    qint64 contarDominios();

    BaseDatosPrueba bd_;
    QTemporaryDir carpeta_;
    std::unique_ptr<MensajesGrabados> mensajes_;
    // Every entity the lookup hook was asked for, in order; it is emptied before each test.
    QList<EntidadSeleccion> pedidas_;
};

// Runs once: it isolates the settings, creates and connects the database, and registers the
// windows that abrir asks for by name.
void TstDominio::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    registrarVentanasAgenda();
}

void TstDominio::init()
{
    // Every table is emptied, then the three third parties are inserted with fixed codes, because
    // the tests name them by code and compare their names.
    QVERIFY(bd_.vaciar());
    VERIFICAR_BD(md().bd.ejecutar(u"INSERT INTO tercero (codigo, nombre, tipo) VALUES "
                                  u"(2, 'Talleres Ruiz', 'Cliente'), "
                                  u"(3, 'Talleres Hosting', 'Proveedor'), "
                                  u"(4, 'Redes Mixtas', 'Otro')"_s),
                 md().bd);
    mensajes_ = std::make_unique<MensajesGrabados>();
    // Each test runs as user 7 with the right to modify, and that code is what codusuarioa must
    // carry.
    datosSesion().codigoUsuario = 7;
    datosSesion().puedeModificar = true;
    pedidas_.clear();
    // The lookup answers the customer 2 or the supplier 3, as asked.
    abrirSeleccionCodigo = [this](EntidadSeleccion entidad, QWidget *) -> qint64 {
        pedidas_ << entidad;
        return entidad == EntidadSeleccion::Cliente ? 2 : 3;
    };
    // The document hooks do nothing, so the attach and view buttons can be enabled without opening
    // anything.
    adjuntarDocumentoRegistro = [](const QString &, qint64, const QString &, QWidget *) {
    };
    verDocumentosRegistro = [](const QString &, qint64, bool, QWidget *) {
    };
}

void TstDominio::cleanup()
{
    // The lookup lambda captures this, so it is cleared before the next test can install its own.
    abrirSeleccionCodigo = nullptr;
    adjuntarDocumentoRegistro = nullptr;
    verDocumentosRegistro = nullptr;
    mensajes_.reset();
}

std::unique_ptr<TformGDominio> TstDominio::abrir(ModoVista modo, qint64 codigo)
{
    auto dialogo = crearVistaEdicion(u"TformGDominio"_s, {modo, codigo}, nullptr);
    auto *vista = qobject_cast<TformGDominio *>(dialogo.get());
    if (!vista)
        return nullptr;
    (void)dialogo.release();
    return std::unique_ptr<TformGDominio>(vista);
}

void TstDominio::mostrar(QDialog &vista)
{
    vista.show();
    QApplication::setActiveWindow(&vista);
    QVERIFY(QTest::qWaitForWindowActive(&vista));
}

// The cost of 10 and fisico 'N' are fixed. The function returns 0 when the insert fails.
qint64 TstDominio::dominio(const QString &nombre, qint64 cliente, qint64 proveedor)
{
    ResultadoEjecucion r;
    if (!md().bd.ejecutar(
                u"INSERT INTO dominio (nombre, codigocliente, codigoproveedor, "
                u"importecoste, fisico) VALUES (:pNombre, :pCliente, :pProveedor, 10, "
                u"'N')"_s,
                {{u"pNombre"_s, nombre}, {u"pCliente"_s, cliente}, {u"pProveedor"_s, proveedor}},
                &r))
        return 0;
    return static_cast<qint64>(r.nuevoCodigo);
}

TablaResultado TstDominio::filas(const QString &sql)
{
    TablaResultado t;
    if (!md().bd.consultar(sql, {}, t))
        qWarning("%s", qPrintable(md().bd.ultimoError().texto));
    return t;
}

qint64 TstDominio::contarDominios()
{
    const TablaResultado t = filas(u"SELECT COUNT(*) n FROM dominio"_s);
    // Returns -1 when the query fails or does not give exactly one row.
    return t.filas() == 1 ? t.entero(0, u"n") : -1;
}

void TstDominio::modos_data()
{
    // Attaching is enabled only in Modificar, and viewing documents in Modificar and Zoom; a new
    // domain has no code to attach documents to.
    QTest::addColumn<ModoVista>("modo");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<bool>("adjuntar");
    QTest::addColumn<bool>("documentos");
    QTest::newRow("nuevo") << ModoVista::Nuevo << u"Añadir Dominio..."_s << false << false;
    QTest::newRow("modificar") << ModoVista::Modificar << u"Modificación de Dominio..."_s << true
                               << true;
    QTest::newRow("zoom") << ModoVista::Zoom << u"Visualización de Dominio..."_s << false << true;
}

void TstDominio::modos()
{
    QFETCH(ModoVista, modo);
    QFETCH(QString, titulo);
    QFETCH(bool, adjuntar);
    QFETCH(bool, documentos);
    const bool nuevo = modo == ModoVista::Nuevo;
    const qint64 codigo = nuevo ? 0 : dominio(u"taller.example"_s);
    QVERIFY(nuevo || codigo > 0);
    auto vista = abrir(modo, codigo);
    QVERIFY(vista);
    mostrar(*vista);
    QCOMPARE(vista->windowTitle(), titulo);
    // The code field is hidden only for a new domain, and Aceptar only in Zoom.
    QCOMPARE(vista->campoCodigo()->isVisibleTo(vista.get()), !nuevo);
    QCOMPARE(vista->botonAceptar()->isVisibleTo(vista.get()), modo != ModoVista::Zoom);
    auto *bAdjuntar = vista->findChild<QPushButton *>(u"bAdjuntar"_s);
    auto *bDocumentos = vista->findChild<QPushButton *>(u"bVisualizarDocumentos"_s);
    QVERIFY(bAdjuntar && bDocumentos);
    QCOMPARE(bAdjuntar->isEnabled(), adjuntar);
    QCOMPARE(bDocumentos->isEnabled(), documentos);
    QCOMPARE(vista->moduloDocumentos(), u"Dominios"_s);
    // Dropped files are refused in every mode: the window does not accept drops, and SoltarFichero
    // returns false.
    QVERIFY(!vista->acceptDrops());
    QVERIFY(!vista->SoltarFichero({u"/tmp/contrato.pdf"_s}));
    // Existing domains come from dominio(), with customer 2 and supplier 3, so their names show at
    // once; a new domain shows none.
    QCOMPARE(etiqueta(*vista, u"Cliente"_s), nuevo ? QString() : u"Talleres Ruiz"_s);
    QCOMPARE(etiqueta(*vista, u"Proveedor"_s), nuevo ? QString() : u"Talleres Hosting"_s);
    for (const char *sufijo : {"Cliente", "Proveedor"}) {
        auto *boton = vista->findChild<QToolButton *>(u"b"_s + QLatin1StringView(sufijo));
        QVERIFY2(boton, sufijo);
        QCOMPARE(boton->toolTip(), u"Muestra la lista para seleccionar"_s);
        QCOMPARE(boton->isEnabled(), modo != ModoVista::Zoom);
    }
    // In Zoom the focus goes to Cancel; otherwise it goes to "Fecha alta".
    QWidget *foco = modo == ModoVista::Zoom ? static_cast<QWidget *>(vista->botonCancelar())
                                            : vista->findChild<QDateTimeEdit *>(u"fechaalta"_s);
    QCOMPARE(QApplication::focusWidget(), foco);
    if (nuevo) {
        // Registered now, to the second, not at midnight.
        const QDateTime alta = vista->registro().valor(u"fechaalta").toDateTime();
        QVERIFY2(qAbs(alta.secsTo(QDateTime::currentDateTime())) < 60, qPrintable(alta.toString()));
        QCOMPARE(vista->registro().entero(u"codusuarioa"), qint64(7));
    } else {
        // The code field shows the stored code in the modes that show it.
        QCOMPARE(vista->campoCodigo()->text(), QString::number(codigo));
    }
    QVERIFY(mensajes_->registros().isEmpty());
}

// What is typed is stored: an amount typed with a "." takes it as the decimal comma, and the
// box is "S" or "N" (also when it was never touched).
void TstDominio::guardado_data()
{
    // "120.5" is stored as 120.5 and "0,99" as 0.99; an empty sale amount is stored as NULL.
    QTest::addColumn<QString>("coste");
    QTest::addColumn<QString>("venta");
    QTest::addColumn<bool>("fisico");
    QTest::addColumn<QVariant>("costeGuardado");
    QTest::addColumn<QVariant>("ventaGuardada");
    QTest::addColumn<QString>("fisicoGuardado");
    QTest::newRow("punto decimal")
            << u"120.5"_s << u"180"_s << true << QVariant(120.5) << QVariant(180.0) << u"S"_s;
    QTest::newRow("coma y sin venta")
            << u"0,99"_s << QString() << false << QVariant(0.99) << QVariant() << u"N"_s;
}

void TstDominio::guardado()
{
    QFETCH(QString, coste);
    QFETCH(QString, venta);
    QFETCH(bool, fisico);
    QFETCH(QVariant, costeGuardado);
    QFETCH(QVariant, ventaGuardada);
    QFETCH(QString, fisicoGuardado);
    auto vista = abrir(ModoVista::Nuevo);
    QVERIFY(vista);
    mostrar(*vista);
    linea(*vista, u"codigocliente"_s)->setText(u"2"_s);
    linea(*vista, u"codigoproveedor"_s)->setText(u"3"_s);
    linea(*vista, u"nombre"_s)->setText(u"taller.example"_s);
    linea(*vista, u"ip"_s)->setText(u"192.168.1.20"_s);
    // The amounts are typed key by key rather than set, so the field's own handling of "." takes
    // part.
    const auto teclear = [&vista](const QString &columna, const QString &texto) {
        QLineEdit *importe = linea(*vista, columna);
        importe->setFocus();
        QTest::keyClicks(importe, texto);
    };
    teclear(u"importecoste"_s, coste);
    teclear(u"importeventa"_s, venta);
    // In the "N" row the box is never touched, which shows that an untouched box still stores "N".
    if (fisico)
        vista->findChild<QCheckBox *>(u"fisico"_s)->setChecked(true);
    QVERIFY(vista->BAceptarClick());
    QVERIFY(mensajes_->registros().isEmpty());

    const TablaResultado t = filas(u"SELECT * FROM dominio"_s);
    QCOMPARE(t.filas(), qsizetype(1));
    QCOMPARE(t.texto(0, u"nombre"), u"taller.example"_s);
    QCOMPARE(t.entero(0, u"codigocliente"), qint64(2));
    QCOMPARE(t.entero(0, u"codigoproveedor"), qint64(3));
    QCOMPARE(t.texto(0, u"ip"), u"192.168.1.20"_s);
    QCOMPARE(t.valor(0, u"importecoste"), costeGuardado);
    // Nullness is compared first; the value is read as a real only when one was expected.
    QCOMPARE(t.valor(0, u"importeventa").isNull(), ventaGuardada.isNull());
    if (!ventaGuardada.isNull())
        QCOMPARE(t.real(0, u"importeventa"), ventaGuardada.toDouble());
    QCOMPARE(t.texto(0, u"fisico"), fisicoGuardado);
    QCOMPARE(t.entero(0, u"codusuarioa"), qint64(7));
    // Unlike a contact's, the domain's fechaalta holds the time of registration, so it must be
    // within a minute of now.
    const QDateTime alta = t.valor(0, u"fechaalta").toDateTime();
    QVERIFY2(qAbs(alta.secsTo(QDateTime::currentDateTime())) < 60, qPrintable(alta.toString()));
}

// "Aceptar" checks the name, then the customer, then the supplier; each refusal tells one
// thing, stores nothing and leaves the focus on the field to correct. The codes are set
// without leaving their fields: nothing shown beside them yet.
void TstDominio::comprobaciones_data()
{
    // Each row fails exactly one check. The earlier checks pass wherever a later one is the
    // target, which confirms the order: name, then customer, then supplier.
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<QString>("proveedor");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("foco");
    const QString sinNombre = u"El nombre del dominio debe tener un valor."_s;
    const QString sinCliente = u"El cliente seleccionado no existe."_s;
    const QString sinProveedor = u"El proveedor seleccionado no existe."_s;
    QTest::newRow("nada") << QString() << QString() << QString() << sinNombre << u"nombre"_s;
    // A blank name is refused even when both codes are valid.
    QTest::newRow("nombre en blanco") << u"   "_s << u"2"_s << u"3"_s << sinNombre << u"nombre"_s;
    QTest::newRow("sin cliente ni proveedor")
            << u"taller.example"_s << QString() << QString() << sinCliente << u"codigocliente"_s;
    QTest::newRow("cliente inexistente")
            << u"taller.example"_s << u"999"_s << u"3"_s << sinCliente << u"codigocliente"_s;
    // A code of 0 is treated the same as a code that does not exist.
    QTest::newRow("cliente cero") << u"taller.example"_s << u"0"_s << u"3"_s << sinCliente
                                  << u"codigocliente"_s;
    QTest::newRow("sin proveedor")
            << u"taller.example"_s << u"2"_s << QString() << sinProveedor << u"codigoproveedor"_s;
    QTest::newRow("proveedor inexistente")
            << u"taller.example"_s << u"2"_s << u"999"_s << sinProveedor << u"codigoproveedor"_s;
}

void TstDominio::comprobaciones()
{
    QFETCH(QString, nombre);
    QFETCH(QString, cliente);
    QFETCH(QString, proveedor);
    QFETCH(QString, mensaje);
    QFETCH(QString, foco);
    auto vista = abrir(ModoVista::Nuevo);
    QVERIFY(vista);
    mostrar(*vista);
    linea(*vista, u"nombre"_s)->setText(nombre);
    // setText does not leave the field, so no name has been looked up beside the codes, and
    // Aceptar has to check the codes itself.
    linea(*vista, u"codigocliente"_s)->setText(cliente);
    linea(*vista, u"codigoproveedor"_s)->setText(proveedor);
    QVERIFY(!vista->BAceptarClick());
    // Exactly one warning, with the text for this row.
    QCOMPARE(mensajes_->registros(), (Registros {{Mensajes::Tipo::Aviso, mensaje}}));
    QVERIFY(vista->isVisible());
    QCOMPARE(QApplication::focusWidget(), linea(*vista, foco));
    QCOMPARE(contarDominios(), 0);
}

// A code typed over a shown one and accepted at once (Alt+A, the focus still in the field) is
// judged by itself, not by the name still shown beside it.
void TstDominio::codigoTecleadoSinSalir()
{
    const qint64 codigo = dominio(u"taller.example"_s);
    auto vista = abrir(ModoVista::Modificar, codigo);
    QVERIFY(vista);
    mostrar(*vista);
    QLineEdit *cliente = linea(*vista, u"codigocliente"_s);
    cliente->setFocus();
    cliente->selectAll();
    QTest::keyClicks(cliente, u"999"_s);
    // Typing without leaving the field leaves the old customer's name shown beside it.
    QCOMPARE(etiqueta(*vista, u"Cliente"_s), u"Talleres Ruiz"_s);
    QCOMPARE(QApplication::focusWidget(), cliente);
    QVERIFY(!vista->BAceptarClick());
    QCOMPARE(mensajes_->registros(),
             (Registros {{Mensajes::Tipo::Aviso, u"El cliente seleccionado no existe."_s}}));
    QCOMPARE(QApplication::focusWidget(), cliente);
    // The refusal also clears the stale name, and the stored row still holds customer 2.
    QCOMPARE(etiqueta(*vista, u"Cliente"_s), QString());
    QCOMPARE(filas(u"SELECT codigocliente FROM dominio"_s).entero(0, u"codigocliente"), qint64(2));

    // Corrected the same way, it is stored.
    cliente->selectAll();
    QTest::keyClicks(cliente, u"4"_s);
    // The recorder is cleared so that the check that follows refers to the second Aceptar alone.
    mensajes_->limpiar();
    QVERIFY(vista->BAceptarClick());
    QVERIFY(mensajes_->registros().isEmpty());
    // Third party 4 is of type "Otro" and is accepted as the customer.
    QCOMPARE(filas(u"SELECT codigocliente FROM dominio"_s).entero(0, u"codigocliente"), qint64(4));
}

// The lookups offer customers or suppliers; a code typed by hand only has to exist: a supplier
// may be the customer, and a customer the supplier.
void TstDominio::proveedorComoCliente()
{
    auto vista = abrir(ModoVista::Nuevo);
    QVERIFY(vista);
    // Supplier 3 is set as the customer and customer 2 as the supplier; both are accepted because
    // each code exists.
    linea(*vista, u"codigocliente"_s)->setText(u"3"_s);
    linea(*vista, u"codigoproveedor"_s)->setText(u"2"_s);
    linea(*vista, u"nombre"_s)->setText(u"cruzado.example"_s);
    QVERIFY(vista->BAceptarClick());
    QVERIFY(mensajes_->registros().isEmpty());
    const TablaResultado t = filas(u"SELECT codigocliente, codigoproveedor FROM dominio"_s);
    QCOMPARE(t.filas(), qsizetype(1));
    QCOMPARE(t.entero(0, u"codigocliente"), qint64(3));
    QCOMPARE(t.entero(0, u"codigoproveedor"), qint64(2));
}

// The customer lookup (20) lists customers and "Otro", the supplier lookup (10) suppliers and
// "Otro": the customer is not found among the suppliers, neither listed nor searched by name.
void TstDominio::busquedasPorTipo()
{
    // For one entity, runs either the lookup's base sentence or its search sentence with the name
    // "Talleres", and returns the "Codigo" column sorted so the order of rows does not matter.
    const auto codigos = [](EntidadSeleccion entidad, bool buscar) {
        const DefinicionSeleccion *d = definicionSeleccion(entidad);
        QList<qint64> lista;
        if (!d)
            return lista;
        TablaResultado t;
        const bool hecho = buscar
                ? md().bd.consultar(
                        sentenciaBusquedaSeleccion(*d, 0),
                        {{u"pValor"_s,
                          valorBusquedaSeleccion(BusquedaSeleccion::Nombre, u"Talleres"_s)}},
                        t)
                : md().bd.consultar(sentenciaBaseSeleccion(*d, 0), {}, t);
        if (!hecho)
            qWarning("%s", qPrintable(md().bd.ultimoError().texto));
        for (qsizetype i = 0; i < t.filas(); ++i)
            lista << t.entero(i, u"Codigo");
        std::sort(lista.begin(), lista.end());
        return lista;
    };
    // The customer lookup lists 1, 2 and 4 but never supplier 3; the supplier lookup lists 3 and
    // 4.
    QCOMPARE(codigos(EntidadSeleccion::Cliente, false), (QList<qint64> {1, 2, 4}));
    QCOMPARE(codigos(EntidadSeleccion::Proveedor, false), (QList<qint64> {3, 4}));
    // "Talleres" matches both 2 and 3 by name, yet each search returns only its own kind.
    QCOMPARE(codigos(EntidadSeleccion::Cliente, true), (QList<qint64> {2}));
    QCOMPARE(codigos(EntidadSeleccion::Proveedor, true), (QList<qint64> {3}));
}

// "+" in a code field, or its "..." button, opens the field's own lookup and shows the chosen
// third party's name.
void TstDominio::seleccion_data()
{
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QString>("sufijo");
    QTest::addColumn<bool>("conBoton");
    QTest::addColumn<EntidadSeleccion>("entidad");
    QTest::addColumn<QString>("nombre");
    QTest::newRow("cliente con +") << u"codigocliente"_s << u"Cliente"_s << false
                                   << EntidadSeleccion::Cliente << u"Talleres Ruiz"_s;
    QTest::newRow("proveedor con +") << u"codigoproveedor"_s << u"Proveedor"_s << false
                                     << EntidadSeleccion::Proveedor << u"Talleres Hosting"_s;
    QTest::newRow("cliente con botón") << u"codigocliente"_s << u"Cliente"_s << true
                                       << EntidadSeleccion::Cliente << u"Talleres Ruiz"_s;
    QTest::newRow("proveedor con botón") << u"codigoproveedor"_s << u"Proveedor"_s << true
                                         << EntidadSeleccion::Proveedor << u"Talleres Hosting"_s;
}

void TstDominio::seleccion()
{
    QFETCH(QString, columna);
    QFETCH(QString, sufijo);
    QFETCH(bool, conBoton);
    QFETCH(EntidadSeleccion, entidad);
    QFETCH(QString, nombre);
    auto vista = abrir(ModoVista::Nuevo);
    QVERIFY(vista);
    mostrar(*vista);
    QLineEdit *codigo = linea(*vista, columna);
    // Either the "..." button is clicked or "+" is pressed inside the code field.
    if (conBoton) {
        vista->findChild<QToolButton *>(u"b"_s + sufijo)->click();
    } else {
        codigo->setFocus();
        QTest::keyClick(codigo, Qt::Key_Plus);
    }
    // Exactly one lookup was asked for, and it was for the entity that belongs to the field.
    QCOMPARE(pedidas_, QList<EntidadSeleccion> {entidad});
    // The hook's answer is written into the field, and the third party's name appears beside it.
    QCOMPARE(codigo->text(), entidad == EntidadSeleccion::Cliente ? u"2"_s : u"3"_s);
    QCOMPARE(etiqueta(*vista, sufijo), nombre);
}

// Leaving a code field shows the name of the third party it names; a code of 0 or none clears
// it.
void TstDominio::nombreAlSalir()
{
    auto vista = abrir(ModoVista::Nuevo);
    QVERIFY(vista);
    mostrar(*vista);
    QLineEdit *proveedor = linea(*vista, u"codigoproveedor"_s);
    // Replaces the text, clearing it with Delete when the new text is empty, then tabs out. It
    // asserts that the focus left the field, so the exit handler has run.
    const auto teclear = [&](const QString &texto) {
        proveedor->setFocus();
        proveedor->selectAll();
        if (texto.isEmpty())
            QTest::keyClick(proveedor, Qt::Key_Delete);
        else
            QTest::keyClicks(proveedor, texto);
        QTest::keyClick(proveedor, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != proveedor);
    };
    // The sequence alternates between a valid code and 0, an empty code or 999. Each invalid one
    // must clear the name left by the previous valid one, and none of them may record a message.
    teclear(u"4"_s);
    QCOMPARE(etiqueta(*vista, u"Proveedor"_s), u"Redes Mixtas"_s);
    teclear(u"0"_s);
    QCOMPARE(etiqueta(*vista, u"Proveedor"_s), QString());
    teclear(u"3"_s);
    QCOMPARE(etiqueta(*vista, u"Proveedor"_s), u"Talleres Hosting"_s);
    teclear(QString());
    QCOMPARE(etiqueta(*vista, u"Proveedor"_s), QString());
    teclear(u"999"_s);
    QCOMPARE(etiqueta(*vista, u"Proveedor"_s), QString());
    QVERIFY(mensajes_->registros().isEmpty());
}

// A store the server refuses is told with its text; the window stays open with what was typed
// and the focus on "Fecha alta", and the next "Aceptar" stores the domain once.
void TstDominio::guardadoRechazado()
{
    // A MySQL-style trigger makes every insert into dominio fail with the server message 'Sin
    // sitio'.
    VERIFICAR_BD(md().bd.ejecutar(u"CREATE TRIGGER prueba_rechazo BEFORE INSERT ON dominio FOR "
                                  u"EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                  u"'Sin sitio'"_s),
                 md().bd);
    auto vista = abrir(ModoVista::Nuevo);
    QVERIFY(vista);
    mostrar(*vista);
    linea(*vista, u"codigocliente"_s)->setText(u"2"_s);
    linea(*vista, u"codigoproveedor"_s)->setText(u"3"_s);
    QLineEdit *nombre = linea(*vista, u"nombre"_s);
    nombre->setFocus();
    QTest::keyClicks(nombre, u"taller.example"_s);
    const bool aceptado = vista->BAceptarClick();
    // The trigger is dropped before any check, so a failing check that returns early cannot leave
    // it in place for later tests.
    VERIFICAR_BD(md().bd.ejecutar(u"DROP TRIGGER prueba_rechazo"_s), md().bd);
    QVERIFY(!aceptado);
    // Exactly one message is recorded: an error that carries the server's text.
    const QStringList errores = mensajes_->textos(Mensajes::Tipo::Error);
    QCOMPARE(errores.size(), 1);
    QVERIFY2(errores[0].contains(u"Sin sitio"_s), qPrintable(errores[0]));
    QCOMPARE(mensajes_->registros().size(), 1);
    QVERIFY(vista->isVisible());
    // After the refusal, the focus moves to "Fecha alta" and the typed name is kept.
    QCOMPARE(QApplication::focusWidget(), vista->findChild<QDateTimeEdit *>(u"fechaalta"_s));
    QCOMPARE(nombre->text(), u"taller.example"_s);
    QCOMPARE(contarDominios(), 0);

    mensajes_->limpiar();
    // The second attempt stores the domain, and the count of 1 shows that the refused attempt left
    // no row behind.
    QVERIFY(vista->BAceptarClick());
    QVERIFY(mensajes_->registros().isEmpty());
    QCOMPARE(contarDominios(), 1);
}

// The list joins the customer and the supplier: a domain whose supplier was deleted is no
// longer listed, but stays in its table.
void TstDominio::listaSinTercero()
{
    const qint64 completo = dominio(u"completo.example"_s);
    // This domain's supplier is third party 4, which is deleted below.
    const qint64 huerfano = dominio(u"huerfano.example"_s, 2, 4);
    QVERIFY(completo > 0 && huerfano > 0);
    const DefinicionLista *definicion = buscarLista(u"TformDominio"_s);
    QVERIFY(definicion);
    {
        TformLista lista(*definicion);
        QCOMPARE(lista.filas().filas(), qsizetype(2));
    }
    // The delete leaves the domain row in place, as the count of 2 at the end confirms.
    VERIFICAR_BD(md().bd.ejecutar(u"DELETE FROM tercero WHERE codigo = 4"_s), md().bd);
    TformLista lista(*definicion);
    QCOMPARE(lista.filas().filas(), qsizetype(1));
    // localizar finds a domain by its code only when the list shows it.
    QVERIFY(lista.localizar(completo));
    QVERIFY(!lista.localizar(huerfano));
    // The list's "Cliente" and "Proveedor" columns show names, taken from the joined third
    // parties.
    QCOMPARE(lista.filas().texto(0, u"Cliente"), u"Talleres Ruiz"_s);
    QCOMPARE(lista.filas().texto(0, u"Proveedor"), u"Talleres Hosting"_s);
    QCOMPARE(contarDominios(), 2);
    QVERIFY(mensajes_->registros().isEmpty());
}

QTEST_MAIN(TstDominio)
#include "tst_dominio.moc"

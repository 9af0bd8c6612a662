/*
 * Qt Test suite that opens every registered edit view and list window against a scratch database
 * and checks their titles, modes, visible controls and document settings. initTestCase isolates
 * the settings, creates the database, connects both connections and registers the windows, and
 * init then gives each test a fresh message recorder and an administrator session that may modify.
 * The data-driven tests take their rows from the registries, so any window registered there is
 * covered. Each window test ends by requiring that the recorder holds no message.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "DatasetTabla.h"
#include "DatosSesion.h"
#include "DescriptorTabla.h"
#include "MensajesGrabados.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "RegistroListas.h"
#include "RegistroVentanas.h"
#include "TformLista.h"
#include "UnidadModuloDatos.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Every window the libraries register opens: each edit view in its three modes over a row of
// its table, each list over its statement; none says a word.
class TstVentanas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void vistas_data();
    void vistas();
    void listas_data();
    void listas();
    void documentosDeLasVistas();

private:
    // A row of the view's table with every required column filled; its code, or 0.
    qint64 filaDe(TformGBase &vista);

    QTemporaryDir carpeta_;
    BaseDatosPrueba bd_;
    std::unique_ptr<MensajesGrabados> mensajes_;
};

void TstVentanas::initTestCase()
{
    // Done first, so nothing below reads or writes the user's own settings.
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    // The fiscal years live on a connection of their own, here the same database.
    VERIFICAR_BD(md().bdEjercicio.conectar(bd_.parametros()), md().bdEjercicio);
    // This must run here: Qt Test calls initTestCase before vistas_data and listas_data, which
    // enumerate the registries this call fills.
    registrarVentanasBibliotecas();
}

void TstVentanas::init()
{
    // A new recorder for each test function, so the final empty-log checks see only that test's
    // messages.
    mensajes_ = std::make_unique<MensajesGrabados>();
    // Set before every test so each one starts from the same user and rights.
    datosSesion().codigoUsuario = 1;
    datosSesion().puedeModificar = true;
    datosSesion().esAdministrador = true;
}

void TstVentanas::cleanup()
{
    mensajes_.reset();
}

qint64 TstVentanas::filaDe(TformGBase &vista)
{
    // The record comes from the view's own dataset, so the row lands in the table the view edits.
    auto r = vista.registro().dataset().crearRegistro();
    r->append();
    int n = 0;
    for (const esquema::Columna &c : r->dataset().tabla().columnas) {
        if (!c.requerido)
            continue;
        const QString columna = QString::fromUtf8(c.nombre);
        switch (c.tipo) {
        case esquema::Tipo::Texto:
        case esquema::Tipo::TextoLargo:
            // Numbered texts keep the values distinct and are cut to the column size, at least one
            // character: with tamano 5 the first text column gets "Prueb".
            r->asignar(columna, u"Prueba %1"_s.arg(++n).left(std::max(c.tamano, 1)));
            break;
        case esquema::Tipo::Fecha:
        case esquema::Tipo::FechaHora:
            r->asignar(columna, QDateTime::currentDateTime());
            break;
        default:
            // Code 1 of every referenced table comes with the initial data.
            r->asignar(columna, 1);
            break;
        }
    }
    // A refused post yields 0, which vistas reports together with the warnings recorded meanwhile.
    return r->post() ? r->codigo() : 0;
}

void TstVentanas::vistas_data()
{
    QTest::addColumn<QString>("clase");
    for (const QString &clase : vistasEdicionRegistradas())
        QTest::newRow(qPrintable(clase)) << clase;
}

void TstVentanas::vistas()
{
    QFETCH(QString, clase);
    // Default options with no code, which the title checks below require to mean adding a record.
    const auto nueva = crearVistaEdicion(clase, {}, nullptr);
    auto *vista = qobject_cast<TformGBase *>(nueva.get());
    QVERIFY(vista);
    QVERIFY(vista->registroValido());
    // "Añadir ..." or, for a line, "Nueva Línea ..."; the fiscal year has one caption for all.
    QVERIFY(vista->windowTitle().startsWith(u"Añadir"_s)
            || vista->windowTitle().startsWith(u"Nueva"_s)
            || vista->windowTitle() == u"Alta/Modificación ejercicio"_s);
    // isVisibleTo checks the hidden code field without the window having been shown.
    QVERIFY(!vista->campoCodigo()->isVisibleTo(vista));
    // Cancelling leaves the add unsaved; the view's dataset is then used by filaDe to insert a
    // real row.
    vista->BCancelarClick();

    const qint64 codigo = filaDe(*vista);
    // On failure the message is the recorded warning texts joined by spaces.
    QVERIFY2(codigo > 0, qPrintable(mensajes_->textos(Mensajes::Tipo::Aviso).join(u' ')));
    // Both remaining modes open the row just inserted, and the accept button may show only in
    // Modificar.
    for (const ModoVista modo : {ModoVista::Modificar, ModoVista::Zoom}) {
        const auto dialogo = crearVistaEdicion(clase, {modo, codigo}, nullptr);
        auto *v = qobject_cast<TformGBase *>(dialogo.get());
        QVERIFY(v);
        QVERIFY(v->registroValido());
        QCOMPARE(v->modo(), modo);
        QCOMPARE(v->campoCodigo()->text(), QString::number(codigo));
        QCOMPARE(v->botonAceptar()->isVisibleTo(v), modo == ModoVista::Modificar);
        // Showing and waiting for exposure makes the view lay out and paint with a loaded record,
        // beyond construction alone.
        v->show();
        QVERIFY(QTest::qWaitForWindowExposed(v));
        v->BCancelarClick();
    }
    // Not one message of any kind may have been recorded during the whole round.
    QCOMPARE(mensajes_->registros(), QList<MensajesGrabados::Registro>());
}

void TstVentanas::listas_data()
{
    QTest::addColumn<QString>("clase");
    for (const DefinicionLista &d : listasRegistradas())
        QTest::newRow(qPrintable(d.clase)) << d.clase;
}

void TstVentanas::listas()
{
    QFETCH(QString, clase);
    const DefinicionLista *definicion = buscarLista(clase);
    QVERIFY(definicion);
    TformLista lista(*definicion);
    lista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lista));
    QCOMPARE(lista.windowTitle(), definicion->titulo);
    // The grid must fill for argument 1, which runs the list's statement against the scratch
    // database.
    QVERIFY(lista.llenarGrid(1));
    QCOMPARE(mensajes_->registros(), QList<MensajesGrabados::Registro>());
}

QTEST_MAIN(TstVentanas)
void TstVentanas::documentosDeLasVistas()
{
    // The label each record kind files its documents under, and whether a file dropped on it
    // in "modificar" is attached; kinds not named here keep no documents.
    const QHash<QString, std::pair<QString, bool>> esperados {
            {u"TformGFactura"_s, {u"Facturas a clientes"_s, true}},
            {u"TformGCobro"_s, {u"Cobros"_s, true}},
            {u"TformGParte"_s, {u"Partes de trabajo (Albaranes)"_s, true}},
            {u"TformGIncidencia"_s, {u"Incidencias"_s, true}},
            {u"TformGAlbaranProveedor"_s, {u"Albaranes de proveedores"_s, true}},
            {u"TformGFacturaProveedor"_s, {u"Facturas de proveedores"_s, true}},
            {u"TformGPago"_s, {u"Pagos"_s, true}},
            {u"TformGGasto"_s, {u"Gastos"_s, true}},
            {u"TformGChequePagare"_s, {u"Cheques/Pagarés"_s, true}},
            {u"TformGContacto"_s, {u"Contactos"_s, true}},
            {u"TformGNota"_s, {u"Notas"_s, true}},
            {u"TformGRecurso"_s, {u"Recursos"_s, false}},
            {u"TformGDominio"_s, {u"Dominios"_s, false}},
    };
    QStringList vistos;
    for (const QString &clase : vistasEdicionRegistradas()) {
        // buscarVistaEdicion returns a factory; calling it with no parent builds the dialog, owned
        // here by the unique_ptr.
        const std::unique_ptr<QDialog> dialogo = buscarVistaEdicion(clase)(nullptr);
        auto *vista = qobject_cast<TformGBase *>(dialogo.get());
        QVERIFY2(vista, qPrintable(clase));
        // Kinds missing from the table default to an empty label and no file drop.
        const auto esperado = esperados.value(clase, {QString(), false});
        QCOMPARE(vista->moduloDocumentos(), esperado.first);
        QCOMPARE(vista->tomaFicheros(), esperado.second);
        // Collected so the loop below can prove each expected kind was among the registered views.
        vistos << clase;
    }
    // Every kind of the table is registered.
    for (auto it = esperados.cbegin(); it != esperados.cend(); ++it)
        QVERIFY2(vistos.contains(it.key()), qPrintable(it.key()));
}

#include "tst_ventanas.moc"

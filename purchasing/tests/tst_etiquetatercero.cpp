/*
 * Checks the "Etiqueta" action of the customer list in `TformLista`: its text, tooltip and toolbar
 * place, its own icon, and what triggering it does. The database is created once and emptied
 * before each test, and the company settings written in `init` become the sender lines of the
 * label. Each test triggers the action after queueing an answer in `MensajesGrabados`, then reads
 * the recorded question and the page models caught by the preview hook. An empty list or a group
 * row as current row gives no label.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "Configuracion.h"
#include "DatosSesion.h"
#include "ListasCompras.h"
#include "MensajesGrabados.h"
#include "ModeloPaginas.h"
#include "RegistroListas.h"
#include "RejillaDatos.h"
#include "TformLista.h"
#include "UnidadModuloDatos.h"
#include "VistaPreviaInforme.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using namespace Qt::StringLiterals;

// "Etiqueta" of the third-party list: the question with the current row's name, and the
// envelope label handed to the preview with the third party's address as stored.
class TstEtiquetaTercero : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once: settings are isolated in the temporary folder, and the test database is created
    // and connected. The purchase windows are registered so that `buscarLista` can find
    // "TformCliente".
    void initTestCase();
    void init();
    void cleanup();

    void accion();
    void etiqueta_data();
    void etiqueta();
    void listaVacia();
    void filaDeGrupo();
    void iconoPropio();

private:
    // Returns the code the server gave the new third party, or 0 when the insert fails; `etiqueta`
    // turns that 0 into a failure through `codigo > 0`.
    qint64 insertarTercero(const QString &nombre, const QVariant &cp, const QVariant &pais);

    BaseDatosPrueba bd_;
    QTemporaryDir carpeta_;
    std::unique_ptr<MensajesGrabados> mensajes_;
    // Every page model handed to the preview during the current test, filled by the hook set in
    // `init`.
    QList<ModeloPaginas> etiquetas_;
};

void TstEtiquetaTercero::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    registrarVentanasCompras();
}

void TstEtiquetaTercero::init()
{
    // Emptying the tables before each test lets every test count rows and messages from nothing.
    QVERIFY(bd_.vaciar());
    mensajes_ = std::make_unique<MensajesGrabados>();
    datosSesion().puedeModificar = true;
    DatosConfiguracion &c = datosConfiguracion();
    c.empresaNombre = u"Quenvalia Informática"_s;
    c.empresaNombrePersona = u"Ana Pérez"_s;
    c.empresaDireccion = u"Avenida de la Paz, 3"_s;
    c.empresaPoblacion = u"Alcalá de Henares"_s;
    c.empresaProvincia = u"Madrid"_s;
    etiquetas_.clear();
    // The preview is replaced by a recorder, so nothing is shown on screen and the label's page
    // can be read.
    presentacionVistaPrevia() = [this](const ModeloPaginas &modelo, QWidget *) {
        etiquetas_ << modelo;
    };
}

void TstEtiquetaTercero::cleanup()
{
    // The hook captures `this`, so it is cleared before the next test can reach a stale list.
    presentacionVistaPrevia() = nullptr;
    mensajes_.reset();
}

qint64 TstEtiquetaTercero::insertarTercero(const QString &nombre, const QVariant &cp,
                                           const QVariant &pais)
{
    ResultadoEjecucion r;
    if (!md().bd.ejecutar(u"INSERT INTO tercero (nombre, cif, tipo, direccion, cp, poblacion, "
                          "provincia, pais) VALUES (:pNombre, 'B1', 'Cliente', 'Calle Mayor, 12', "
                          ":pCp, 'Getafe', 'Madrid', :pPais)"_s,
                          {{u"pNombre"_s, nombre}, {u"pCp"_s, cp}, {u"pPais"_s, pais}}, &r))
        return 0;
    return static_cast<qint64>(r.nuevoCodigo);
}

void TstEtiquetaTercero::accion()
{
    TformLista lista(*buscarLista(u"TformCliente"));
    QAction *etiqueta = lista.accion(u"actImprimirDatosSobre"_s);
    QVERIFY(etiqueta);
    QCOMPARE(etiqueta->text(), u"Etiqueta"_s);
    QCOMPARE(etiqueta->toolTip(), u"Imprime los datos del registro actual para sobre"_s);
    // The label action shares the toolbar with "Imprimir", which this list keeps disabled.
    QVERIFY(lista.barra()->actions().contains(etiqueta));
    const QAction *imprimir = lista.accion(u"ActImprimir"_s);
    QVERIFY(imprimir && imprimir->text() == u"Imprimir" && !imprimir->isEnabled()
            && lista.barra()->actions().contains(imprimir));
}

void TstEtiquetaTercero::etiqueta_data()
{
    QTest::addColumn<bool>("aceptar");
    QTest::addColumn<QVariant>("cp");
    QTest::addColumn<QVariant>("pais");
    QTest::addColumn<QString>("linea3");
    QTest::addColumn<QString>("linea4");
    // The third line is the postcode, two spaces and the town, for example "28901  Getafe". The
    // fourth is the province, three spaces and the country in brackets.
    QTest::newRow("Aceptar") << true << QVariant(28901) << QVariant(u"España"_s)
                             << u"28901  Getafe"_s << u"Madrid   (España)"_s;
    QTest::newRow("sin código postal ni país")
            << true << QVariant() << QVariant() << u"  Getafe"_s << u"Madrid   ()"_s;
    QTest::newRow("Cancelar") << false << QVariant(28901) << QVariant(u"España"_s) << QString()
                              << QString();
}

void TstEtiquetaTercero::etiqueta()
{
    QFETCH(bool, aceptar);
    QFETCH(QVariant, cp);
    QFETCH(QVariant, pais);
    QFETCH(QString, linea3);
    QFETCH(QString, linea4);
    (void)insertarTercero(u"Otro"_s, 28001, u"España"_s);
    const qint64 codigo = insertarTercero(u"Talleres Núñez S.L."_s, cp, pais);
    QVERIFY(codigo > 0);
    TformLista lista(*buscarLista(u"TformCliente"));
    // "Otro" is also stored, so the label must come from the row `localizar` made current, not
    // from whichever row comes first.
    QVERIFY(lista.localizar(codigo));
    // The answer is queued before `trigger` because the question is asked while the action runs.
    mensajes_->responder(aceptar);
    lista.accion(u"actImprimirDatosSobre"_s)->trigger();

    // The question is asked whatever the answer, and it names the current row's third party.
    QCOMPARE(mensajes_->registros(),
             (QList<MensajesGrabados::Registro> {
                     {Mensajes::Tipo::PreguntaAceptarCancelar,
                      u"Se va a imprimir la dirección del Tercero: \n\nTalleres Núñez S.L.\n\n  · "
                      "Inserte un sobre en la impresora y pulse Aceptar."_s}}));
    // Cancelling asks but hands nothing to the preview.
    QCOMPARE(etiquetas_.size(), aceptar ? 1 : 0);
    if (!aceptar)
        return;
    const PaginaInforme &p = etiquetas_.front().paginas.at(0);
    QCOMPARE(p.buscar(u"lblDestinatario1")->texto, u"Talleres Núñez S.L."_s);
    QCOMPARE(p.buscar(u"lblDestinatario2")->texto, u"Calle Mayor, 12"_s);
    QCOMPARE(p.buscar(u"lblDestinatario3")->texto, linea3);
    QCOMPARE(p.buscar(u"lblDestinatario4")->texto, linea4);
    QCOMPARE(p.buscar(u"lblRemitente1")->texto, u"Quenvalia Informática"_s);
    // The fourth sender line joins the company's town and province with " - ".
    QCOMPARE(p.buscar(u"lblRemitente4")->texto, u"Alcalá de Henares - Madrid"_s);
}

void TstEtiquetaTercero::listaVacia()
{
    // With no rows the action neither asks nor prints.
    VERIFICAR_BD(md().bd.ejecutar(u"DELETE FROM tercero"_s), md().bd);
    TformLista lista(*buscarLista(u"TformCliente"));
    lista.accion(u"actImprimirDatosSobre"_s)->trigger();
    QVERIFY(mensajes_->registros().isEmpty());
    QVERIFY(etiquetas_.isEmpty());
}

void TstEtiquetaTercero::filaDeGrupo()
{
    (void)insertarTercero(u"Otro"_s, 28001, u"España"_s);
    TformLista lista(*buscarLista(u"TformCliente"));
    // Grouping by name makes a group heading the current row, which the next line checks.
    lista.rejilla()->agruparPor(lista.rejilla()->modelo().indiceColumna(u"nombre"));
    QVERIFY(lista.rejilla()->modelo().esGrupo(lista.rejilla()->filaActual()));
    lista.accion(u"actImprimirDatosSobre"_s)->trigger();
    QCOMPARE(mensajes_->registros(),
             (QList<MensajesGrabados::Registro> {
                     {Mensajes::Tipo::Informacion, u"Seleccione un registro."_s}}));
    QVERIFY(etiquetas_.isEmpty());
}

void TstEtiquetaTercero::iconoPropio()
{
    TformLista lista(*buscarLista(u"TformCliente"));
    const QImage etiqueta
            = lista.accion(u"actImprimirDatosSobre"_s)->icon().pixmap(32, 32).toImage();
    QVERIFY(!etiqueta.isNull());
    // Neither the one of "Visualizar" nor that of the disabled "Imprimir".
    for (const char *otra : {"ActVisualizar", "ActImprimir"}) {
        const QImage imagen
                = lista.accion(QString::fromLatin1(otra))->icon().pixmap(32, 32).toImage();
        // The other icon is converted to the label's format first, so that the comparison is of
        // pixels and not of image formats.
        QVERIFY2(imagen.convertToFormat(etiqueta.format()) != etiqueta, otra);
    }
}

QTEST_MAIN(TstEtiquetaTercero)
#include "tst_etiquetatercero.moc"

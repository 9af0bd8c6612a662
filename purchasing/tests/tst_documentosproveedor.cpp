#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "DatosSesion.h"
#include "ListasCompras.h"
#include "MensajesGrabados.h"
#include "RegistroListas.h"
#include "TablaResultado.h"
#include "TformLista.h"
#include "UnidadModuloDatos.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Supplier delivery notes and invoices against a real server.
class TstDocumentosProveedor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void albaranBorradoDesdeLista_data();
    void albaranBorradoDesdeLista();

private:
    QString texto(const QString &sql);

    BaseDatosPrueba bd_;
    QTemporaryDir carpeta_;
    std::unique_ptr<MensajesGrabados> mensajes_;
};

void TstDocumentosProveedor::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    registrarVentanasCompras();
}

void TstDocumentosProveedor::init()
{
    QVERIFY(bd_.vaciar());
    datosSesion().puedeModificar = true;
    mensajes_ = std::make_unique<MensajesGrabados>();
}

void TstDocumentosProveedor::cleanup()
{
    mensajes_.reset();
}

QString TstDocumentosProveedor::texto(const QString &sql)
{
    TablaResultado t;
    if (!bd_.conexion().consultar(sql, {}, t) || t.filas() == 0 || t.columna(0).esNulo(0))
        return u"(nulo)"_s;
    return t.columna(0).comoTexto(0);
}

void TstDocumentosProveedor::albaranBorradoDesdeLista_data()
{
    QTest::addColumn<bool>("respuesta");
    QTest::addColumn<QString>("stock"); // of articles 1 and 2 afterwards
    QTest::newRow("sí") << true << u"5|3"_s;
    QTest::newRow("no") << false << u"15|7"_s;
}

// The goods a note brought in leave with it, in the deletion's transaction and without a
// question of their own; a line without article and a vanished article move nothing.
void TstDocumentosProveedor::albaranBorradoDesdeLista()
{
    QFETCH(bool, respuesta);
    QFETCH(QString, stock);
    for (const char *sql :
         {"INSERT INTO tercero (codigo, nombre, tipo) VALUES (10, 'Suministros Levante', "
          "'Proveedor')",
          "INSERT INTO material (codigo, nombre, stock) VALUES (1, 'Tóner', 15), (2, 'Papel', 7)",
          "INSERT INTO albaranproveedor (codigo, numero, codigoproveedor, fecha, facturado) "
          "VALUES (1, 'A-1', 10, NOW(), 'N')",
          "INSERT INTO albaranproveedordetalle (codigoalbaran, codigomaterial, cantidad) VALUES "
          "(1, 1, 6), (1, 1, 4), (1, 2, 4), (1, NULL, 9), (1, 99, 2)"})
        VERIFICAR_BD(bd_.conexion().ejecutar(QString::fromUtf8(sql)), bd_.conexion());
    TformLista lista(*buscarLista(u"TformAlbaranProveedor"));
    QVERIFY(lista.localizar(1));
    mensajes_->responder(respuesta);
    lista.ActEliminarExecute();
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::PreguntaSiNo),
             QStringList {u"¿Está seguro que desea eliminar la Albarán proveedor: A-1?"_s});
    QCOMPARE(texto(u"SELECT GROUP_CONCAT(stock ORDER BY codigo SEPARATOR '|') FROM material"_s),
             stock);
    QCOMPARE(texto(u"SELECT COUNT(*) FROM albaranproveedordetalle"_s), respuesta ? u"0"_s : u"5"_s);
    QCOMPARE(texto(u"SELECT COUNT(*) FROM albaranproveedor"_s), respuesta ? u"0"_s : u"1"_s);
}

QTEST_MAIN(TstDocumentosProveedor)
#include "tst_documentosproveedor.moc"

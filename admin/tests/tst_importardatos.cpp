/*
 * Tests the third-party import window against a test database and a CSV file kept in a temporary
 * folder. leer writes the text as UTF-8 and loads it through the window's file field, which fills
 * one field combo per column from the header. comprobar validates the rows against that
 * column-to-field mapping without writing anything, and importar stores the accepted rows, first
 * asking the user whenever some rows were refused. init empties only the tercero table, and
 * contarTerceros counts its rows, returning -1 when the count query fails. Questions are answered
 * in advance through MensajesGrabados::responder.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "DatosSesion.h"
#include "MensajesGrabados.h"
#include "TablaResultado.h"
#include "UnidadImportarDatos.h"
#include "UnidadModuloDatos.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The import window over a small file of third parties: what it maps, what it refuses and
// what it stores.
class TstImportarDatos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void comprobarEImportar();
    void columnaCambiada();
    void soloLectura();

private:
    // Writes `texto` as a Windows-1252-free UTF-8 CSV and reads it into `ventana`.
    void leer(TformImportarDatos &ventana, const QString &texto);
    // Row count of tercero, or -1 if the query fails, so a failed query never passes as an empty
    // table.
    qint64 contarTerceros();

    BaseDatosPrueba bd_;
    QTemporaryDir carpeta_;
    std::unique_ptr<MensajesGrabados> mensajes_;
};

namespace {

const QString fichero = u"Nombre;CIF;Tipo;Población;Saldo\n"
                        "Talleres Ruiz;B111;Cliente;Alcalá;10\n"
                        "Peña Hnos.;B222;Proveedor;Écija;20\n"
                        "Ana;;Socio;Madrid;\n"
                        ";B333;Cliente;;\n"
                        "Luis;B444;Otro;\"Sevilla; centro\";\n"_s;

} // namespace

void TstImportarDatos::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    // Settings are isolated into the same temporary folder that leer later writes the CSV into.
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
}

void TstImportarDatos::init()
{
    // Only tercero is emptied, because no test here writes to any other table.
    QVERIFY(bd_.vaciarTablas({u"tercero"_s}));
    mensajes_ = std::make_unique<MensajesGrabados>();
    datosSesion().codigoUsuario = 7;
    // Writing rights are granted by default; soloLectura takes them away before building its
    // window.
    datosSesion().puedeModificar = true;
}

void TstImportarDatos::cleanup()
{
    mensajes_.reset();
}

void TstImportarDatos::leer(TformImportarDatos &ventana, const QString &texto)
{
    const QString ruta = carpeta_.filePath(u"terceros.csv"_s);
    QFile f(ruta);
    // Truncate makes each call replace any earlier content of the same file path.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto.toUtf8());
    f.close();
    ventana.campoFichero()->setText(ruta);
    // Reading must succeed before campoColumna has any mapping for the tests to inspect.
    QVERIFY(ventana.leer());
}

qint64 TstImportarDatos::contarTerceros()
{
    TablaResultado r;
    if (!md().bd.consultar(u"SELECT COUNT(*) FROM tercero"_s, r))
        return -1;
    // The count is read under whatever name the server gives the single COUNT(*) column.
    return r.valor(0, r.columna(0).nombre()).toLongLong();
}

void TstImportarDatos::comprobarEImportar()
{
    TformImportarDatos ventana;
    leer(ventana, fichero);
    // Each column's field from its header; one that names none is not imported.
    QCOMPARE(ventana.campoColumna(0)->currentData().toString(), u"nombre"_s);
    QCOMPARE(ventana.campoColumna(3)->currentData().toString(), u"poblacion"_s);
    // Saldo maps to no field, so its combo holds empty data and the column is left out.
    QCOMPARE(ventana.campoColumna(4)->currentData().toString(), QString());

    QVERIFY(ventana.comprobar());
    // Three of the five data rows are accepted; the other two go to the refusal text.
    QCOMPARE(ventana.validacion().aceptadas.size(), size_t(3));
    const QString rechazos = ventana.rechazos()->toPlainText();
    QVERIFY2(rechazos.startsWith(u"Línea 4: El tipo «Socio» no es Cliente, Proveedor ni Otro."_s),
             qPrintable(rechazos));
    QVERIFY2(rechazos.contains(u"Línea 5: El campo Nombre debe tener un valor."_s),
             qPrintable(rechazos));
    QCOMPARE(contarTerceros(), 0); // nothing written by the check

    // Some rows refused: asked first; "No" stores nothing.
    mensajes_->responder(false);
    // The queued "No" answers the question about the refused rows: importar returns false and
    // writes nothing.
    QVERIFY(!ventana.importar());
    QCOMPARE(contarTerceros(), 0);
    mensajes_->responder(true);
    QVERIFY(ventana.importar());
    // The three accepted rows are stored; the two refused ones are skipped.
    QCOMPARE(contarTerceros(), 3);
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Informacion),
             QStringList {u"Se han importado 3 filas."_s});
    TablaResultado r;
    VERIFICAR_BD(md().bd.consultar(u"SELECT poblacion, codusuarioa FROM tercero WHERE nombre = "
                                   "'Luis'"_s,
                                   r),
                 md().bd);
    QCOMPARE(r.texto(0, u"poblacion"), u"Sevilla; centro"_s);
    // codusuarioa comes from the session user set in init, so it is 7.
    QCOMPARE(r.valor(0, u"codusuarioa").toLongLong(), 7);
    // Checked again, the same rows now repeat stored ones.
    QVERIFY(ventana.comprobar());
    QCOMPARE(ventana.validacion().aceptadas.size(), size_t(0));
}

void TstImportarDatos::columnaCambiada()
{
    TformImportarDatos ventana;
    leer(ventana, fichero);
    // The user sends "Población" nowhere and the first column to "Observación".
    ventana.campoColumna(3)->setCurrentIndex(0);
    // Only after comprobar does the accepted list fill again.
    QCOMPARE(ventana.validacion().aceptadas.size(), size_t(0)); // a change asks for a new check
    // Index 0 is the entry for "no field", so a valid field must be found past it.
    const int observacion = ventana.campoColumna(1)->findData(u"observacion"_s);
    QVERIFY(observacion > 0);
    // Column 1 holds the CIF, which now goes to observacion instead.
    ventana.campoColumna(1)->setCurrentIndex(observacion);
    QVERIFY(ventana.comprobar());
    mensajes_->responder(true);
    QVERIFY(ventana.importar());
    TablaResultado r;
    VERIFICAR_BD(md().bd.consultar(u"SELECT cif, observacion, poblacion FROM tercero WHERE nombre "
                                   "= 'Peña Hnos.'"_s,
                                   r),
                 md().bd);
    // For Peña Hnos. the CIF text B222 lands in observacion, cif stays empty, and poblacion stays
    // empty because its column was unmapped.
    QCOMPARE(r.texto(0, u"observacion"), u"B222"_s);
    QCOMPARE(r.texto(0, u"cif"), QString());
    QVERIFY(r.texto(0, u"poblacion").isEmpty());

    // Two columns sent to one field: the file cannot be taken, nothing is checked.
    ventana.campoColumna(2)->setCurrentIndex(observacion);
    // Earlier messages are cleared, so only the one from this check is counted.
    mensajes_->limpiar();
    QVERIFY(!ventana.comprobar());
    // Exactly one error is shown, and comprobar returns false.
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Error).size(), 1);
}

void TstImportarDatos::soloLectura()
{
    // Set before the window is built, so the window sees a user without writing rights.
    datosSesion().puedeModificar = false;
    TformImportarDatos ventana;
    leer(ventana, fichero);
    // Checking still works without writing rights; only importar is refused.
    QVERIFY(ventana.comprobar());
    QVERIFY(!ventana.importar());
    QCOMPARE(mensajes_->textos(Mensajes::Tipo::Aviso),
             QStringList {u"No tiene permisos para realizar esta acción."_s});
    // The refusal leaves tercero empty.
    QCOMPARE(contarTerceros(), 0);
}

QTEST_MAIN(TstImportarDatos)
#include "tst_importardatos.moc"

/*
 * Checks every registered list definition against a database built from the creation script,
 * together with the texts, flags and deletion statements each list carries. initTestCase points
 * the settings file at a temporary INI, registers all six window groups, creates the database and
 * connects both data-module connections to it. Each test then walks listasRegistradas() or fetches
 * one definition through lista(). Statements that write run inside a TransactionBD that is undone,
 * so no test sees another's rows. The data-driven tests that take their rows from the registry
 * cover any newly registered list without further change.
 */
#include "BaseDatosPrueba.h"
#include "Configuracion.h"
#include "DescriptorTabla.h"
#include "ListasAdministracion.h"
#include "ListasAgenda.h"
#include "ListasCompras.h"
#include "ListasServicio.h"
#include "ListasTesoreria.h"
#include "ListasVentas.h"
#include "RegistroListas.h"
#include "TransaccionBD.h"
#include "UnidadModuloDatos.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Audit columns that no list may show as a grid column; consultas() compares them
// case-insensitively.
const QStringList columnasAuditoria
        = {u"codusuarioa"_s, u"fechaa"_s, u"codusuariom"_s, u"fecham"_s};

// Returns a reference, so an unknown class cannot fail only its own row: qFatal ends the whole run
// instead.
const DefinicionLista &lista(const QString &clase)
{
    const DefinicionLista *d = buscarLista(clase);
    if (!d)
        qFatal("Lista no registrada: %s", qPrintable(clase));
    return *d;
}

// The statement the list writes into its query.
QString sentencia(const DefinicionLista &d)
{
    // Joins the stored lines with single spaces, e.g. {"SELECT *", "FROM marca"} gives "SELECT *
    // FROM marca"; unaSentenciaPorLista() compares exactly this string with the data module's
    // statement.
    return d.sql.join(u' ');
}

// Runs a statement that returns one number, with pCodigo bound.
bool contar(Conexion &conexion, const QString &sql, qint64 codigo, qint64 &salida)
{
    // Fails, leaving salida untouched, when the query fails or its result is not exactly one row
    // by one column.
    TablaResultado t;
    if (!conexion.consultar(sql, Parametros {{u"pCodigo"_s, codigo}}, t))
        return false;
    if (t.filas() != 1 || t.columnas() != 1)
        return false;
    // The value is read as a real and truncated to qint64, so a count comes back as a whole
    // number.
    salida = static_cast<qint64>(t.columna(0).comoReal(0));
    return true;
}

// The classes of the lists for which `propiedad` holds.
template<typename F>
QSet<QString> clasesCon(F propiedad)
{
    // A set, so the QCOMPARE calls in particularidades() ignore the registry's order.
    QSet<QString> salida;
    for (const DefinicionLista &d : listasRegistradas()) {
        if (propiedad(d))
            salida.insert(d.clase);
    }
    return salida;
}

} // namespace

// The rows that configure the list windows, checked against a database built from the
// creation script: what every list runs and shows, its deletion refusals and cascades, and
// the texts it shows.
class TstListas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void registro();
    void unaSentenciaPorLista();
    void consultas_data();
    void consultas();
    void sentenciasDeBorrado_data();
    void sentenciasDeBorrado();
    void comprobacionesCuentanUsos_data();
    void comprobacionesCuentanUsos();
    void borradosPreviosSoloDelRegistro_data();
    void borradosPreviosSoloDelRegistro();
    void textosParteSegunAjustes_data();
    void textosParteSegunAjustes();
    void textosExactos_data();
    void textosExactos();
    void particularidades();

private:
    // Writes one key of the "Título ventanas" section of the temporary INI; cleanup() deletes the
    // file afterwards.
    void escribirAjuste(const QString &clave, const QString &valor);

    // Test database created in initTestCase() with the tables of the creation script.
    BaseDatosPrueba bd_;
    // Holds the INI file; QTemporaryDir removes the folder when the test object is destroyed.
    QTemporaryDir carpeta_;
    // Exported as QUENVALIA_INI so every settings read and write in the process goes to this file.
    QString rutaIni_;
};

void TstListas::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    rutaIni_ = carpeta_.filePath(u"quenvalia.INI"_s);
    // Set before anything reads the settings, so no user's real INI is touched.
    qputenv("QUENVALIA_INI", QFile::encodeName(rutaIni_));

    // Registration fills the registry that every test enumerates; registro() expects the six
    // groups to add up to 30 lists.
    registrarVentanasVentas();
    registrarVentanasServicio();
    registrarVentanasCompras();
    registrarVentanasTesoreria();
    registrarVentanasAgenda();
    registrarVentanasAdministracion();

    // QUENVALIA_CREAR_BD and VERIFICAR_BD end initTestCase on failure, so no test runs without a
    // database.
    QUENVALIA_CREAR_BD(bd_, BaseDatosPrueba::Contenido::Tablas);
    // Both connections of the data module point at the same test database, so a list on either of
    // them runs against it.
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    VERIFICAR_BD(md().bdEjercicio.conectar(bd_.parametros()), md().bdEjercicio);
}

void TstListas::cleanup()
{
    // QtTest calls cleanup after each test function and each data row, so a setting written by one
    // row of textosParteSegunAjustes does not reach the next.
    QFile::remove(rutaIni_);
}

void TstListas::escribirAjuste(const QString &clave, const QString &valor)
{
    QVERIFY(escribirIniCadena(u"Título ventanas", clave, valor));
}

void TstListas::registro()
{
    const auto &listas = listasRegistradas();
    // Registry size is fixed; a list added or removed must update this count.
    QCOMPARE(listas.size(), size_t(30));

    QSet<QString> clases, ventanas, posiciones, grids;
    QSet<Consulta *> consultas;
    QSet<DatasetTabla *> tablas;
    for (const DefinicionLista &d : listas) {
        // Each field check reports the offending class on failure.
        QVERIFY2(d.clase.startsWith(u"Tform"), qPrintable(d.clase));
        // The main window opens a list by its component name.
        QCOMPARE(d.ventana, u"form"_s + d.clase.mid(5));
        // Every list has its edit view but the invoice records, which are only looked at.
        QVERIFY2(d.vistaEdicion.startsWith(u"Tform") || d.clase == u"TformRegistroFacturacion"_s,
                 qPrintable(d.clase));
        QVERIFY2(!d.titulo.isEmpty() && !d.clavePosicion.isEmpty(), qPrintable(d.clase));
        // Grid layout keys end in a backslash followed by "Grid".
        QVERIFY2(d.claveGrid.endsWith(u"\\Grid"), qPrintable(d.clase));
        QVERIFY2(d.consulta && d.tabla && !d.sql.isEmpty(), qPrintable(d.clase));
        clases.insert(d.clase);
        ventanas.insert(d.ventana);
        posiciones.insert(d.clavePosicion);
        grids.insert(d.claveGrid);
        // The pointers-to-member are applied to md(), so the address identifies the actual dataset
        // object, not just its name.
        consultas.insert(&(md().*d.consulta));
        tablas.insert(&(md().*d.tabla));
    }
    // Two lists sharing a key would overwrite each other's row position or layout; two
    // sharing a dataset would move each other's current record.
    const qsizetype n = static_cast<qsizetype>(listas.size());
    // A set smaller than n means at least two lists share that value.
    QCOMPARE(clases.size(), n);
    QCOMPARE(ventanas.size(), n);
    QCOMPARE(posiciones.size(), n);
    QCOMPARE(grids.size(), n);
    QCOMPARE(consultas.size(), n);
    QCOMPARE(tablas.size(), n);
}

void TstListas::unaSentenciaPorLista()
{
    // What a list runs is its query's statement in the data module, not a second one.
    for (const DefinicionLista &d : listasRegistradas()) {
        // The data module's own statement for this list.
        const QString &propia = (md().*d.consulta).sql();
        QVERIFY2(sentencia(d) == propia, qPrintable(d.clase + u": "_s + sentencia(d)));
        // sentenciaLista() must agree with the joined lines as well.
        QVERIFY2(sentenciaLista(d) == propia, qPrintable(d.clase));
    }
}

void TstListas::consultas_data()
{
    // One row per registered list, named by its class.
    QTest::addColumn<QString>("clase");
    for (const DefinicionLista &d : listasRegistradas())
        QTest::newRow(qPrintable(d.clase)) << d.clase;
}

void TstListas::consultas()
{
    QFETCH(QString, clase);
    const DefinicionLista &d = lista(clase);
    Consulta &consulta = md().*d.consulta;
    const DatasetTabla &tabla = md().*d.tabla;

    // The query reads the table the list deletes from, over the same connection.
    QCOMPARE(tabla.nombreTabla(), d.tablaEsquema);
    // Pointer comparison: both must use the very same connection object.
    QCOMPARE(consulta.conexion(), tabla.conexion());

    // Opens the query on the shared module object and closes it right after reading, so the
    // dataset is left closed.
    consulta.establecerSql(sentencia(d));
    QVERIFY2(consulta.abrir(),
             qPrintable(consulta.error().texto + u"\nSentencia: "_s + sentencia(d)));
    TablaResultado filas = consulta.filas();
    consulta.cerrar();
    // What the list works out over its rows is there too.
    anadirColumnasCalculadas(d.calculadas, filas);

    // Every column of the table is there (the lists select them all), so the descriptor's
    // captions and formats apply.
    const esquema::Tabla *descriptor = esquema::buscarTabla(d.tablaEsquema.toStdString());
    QVERIFY(descriptor);
    for (const esquema::Columna &c : descriptor->columnas)
        QVERIFY2(filas.indice(QString::fromUtf8(c.nombre)) >= 0, c.nombre);

    QSet<QString> vistas;
    // Each shown column must exist in the result, must not be an audit column and must appear only
    // once, compared lower-case.
    for (const ColumnaLista &c : d.columnas) {
        QVERIFY2(filas.indice(c.campo) >= 0, qPrintable(c.campo));
        QVERIFY2(!columnasAuditoria.contains(c.campo, Qt::CaseInsensitive), qPrintable(c.campo));
        QVERIFY2(!vistas.contains(c.campo.toLower()), qPrintable(c.campo));
        vistas.insert(c.campo.toLower());
        // A table column shown without a caption would head the grid with its bare name.
        const esquema::Columna *propia
                = esquema::buscarColumna(*descriptor, c.campo.toLower().toStdString());
        // Only table columns are checked for a caption; computed columns are not in the
        // descriptor, so propia is null and they pass. etiqueta is a C string, so an empty caption
        // is a leading NUL.
        if (c.titulo.isEmpty() && propia)
            QVERIFY2(*propia->etiqueta != '\0', qPrintable(c.campo));
    }
    // Footer fields and the label column must also be in the result, as must "codigo".
    for (const SumarioLista &s : d.sumario)
        QVERIFY2(filas.indice(s.campo) >= 0, qPrintable(s.campo));
    if (!d.columnaEtiqueta.isEmpty())
        QVERIFY2(filas.indice(d.columnaEtiqueta) >= 0, qPrintable(d.columnaEtiqueta));
    QVERIFY(filas.indice(u"codigo") >= 0);
}

void TstListas::sentenciasDeBorrado_data()
{
    QTest::addColumn<QString>("clase");
    for (const DefinicionLista &d : listasRegistradas()) {
        // Only lists that check or delete anything before deleting get a row.
        if (!d.comprobaciones.empty() || !d.borradosPrevios.isEmpty())
            QTest::newRow(qPrintable(d.clase)) << d.clase;
    }
}

void TstListas::sentenciasDeBorrado()
{
    QFETCH(QString, clase);
    const DefinicionLista &d = lista(clase);
    // A list carrying deletion checks or pre-deletions must also allow deletion.
    QVERIFY(d.permiteBorrar);
    Conexion &conexion = *(md().*d.tabla).conexion();

    for (const ComprobacionBorrado &c : d.comprobaciones) {
        // Starts at -1 so a failed count cannot pass as 0.
        qint64 usos = -1;
        // Each check is run for code 1 and must count no uses; this proves the statement runs and
        // binds pCodigo.
        QVERIFY2(contar(conexion, c.sql, 1, usos),
                 qPrintable(conexion.ultimoError().texto + u"\nSentencia: "_s + c.sql));
        QCOMPARE(usos, 0);
    }

    // Nothing of it stays, whether a statement fails or not.
    TransaccionBD transaccion(conexion);
    // The pre-deletions run inside the transaction; the message shows the database error and the
    // statement.
    QVERIFY(transaccion.abierta());
    for (const QString &sql : d.borradosPrevios)
        QVERIFY2(conexion.ejecutar(sql, Parametros {{u"pCodigo"_s, qint64(1)}}),
                 qPrintable(conexion.ultimoError().texto + u"\nSentencia: "_s + sql));
}

void TstListas::comprobacionesCuentanUsos_data()
{
    QTest::addColumn<QString>("clase");
    QTest::addColumn<int>("comprobacion");
    // The inserted row names code 5 exactly once; the other code columns name 1.
    QTest::addColumn<QString>("insercion"); // names code 5 once

    // Check 0 of TformTecnico covers all six technician columns of partetrabajo; these two rows
    // place code 5 in tecnico4 and then tecnico6.
    QTest::newRow("técnico 4 de un parte")
            << u"TformTecnico"_s << 0
            << u"INSERT INTO partetrabajo (tecnico1, tecnico2, tecnico3, tecnico4, tecnico5, "
               "tecnico6) VALUES (1, 1, 1, 5, 1, 1)"_s;
    QTest::newRow("técnico 6 de un parte")
            << u"TformTecnico"_s << 0
            << u"INSERT INTO partetrabajo (tecnico1, tecnico2, tecnico3, tecnico4, tecnico5, "
               "tecnico6) VALUES (1, 1, 1, 1, 1, 5)"_s;
    QTest::newRow("técnico de una incidencia")
            << u"TformTecnico"_s << 1 << u"INSERT INTO incidencia (codigotecnico) VALUES (5)"_s;
    QTest::newRow("técnico de la caja")
            << u"TformTecnico"_s << 2
            << u"INSERT INTO caja (fecha, saldo, concepto, codigotecnico, importe) "
               "VALUES ('2024-01-01', 0, 'Arqueo', 5, 0)"_s;
    // Check 3 must see code 5 in either column of entradasalida.
    QTest::newRow("técnico de entrada")
            << u"TformTecnico"_s << 3
            << u"INSERT INTO entradasalida (codigotecnicoentrada, codigotecnicosalida) "
               "VALUES (5, 1)"_s;
    QTest::newRow("técnico de salida")
            << u"TformTecnico"_s << 3
            << u"INSERT INTO entradasalida (codigotecnicoentrada, codigotecnicosalida) "
               "VALUES (1, 5)"_s;
    QTest::newRow("acción de una tarea")
            << u"TformAccion"_s << 0
            << u"INSERT INTO partetrabajodetalle (codigopartetrabajo, codigotarea) VALUES (1, 5)"_s;
    QTest::newRow("marca") << u"TformMarca"_s << 0
                           << u"INSERT INTO material (nombre, codigomarca) VALUES ('A', 5)"_s;
    QTest::newRow("modelo") << u"TformModelo"_s << 0
                            << u"INSERT INTO material (nombre, codigomodelo) VALUES ('A', 5)"_s;
    QTest::newRow("familia") << u"TformFamilia"_s << 0
                             << u"INSERT INTO material (nombre, codigofamilia) VALUES ('A', 5)"_s;
    QTest::newRow("recurso") << u"TformRecurso"_s << 0
                             << u"INSERT INTO incidencia (codigorecurso) VALUES (5)"_s;
    QTest::newRow("forma de pago")
            << u"TformFormaPago"_s << 0
            << u"INSERT INTO tercero (nombre, codigoformapago) VALUES ('Pérez', 5)"_s;
}

void TstListas::comprobacionesCuentanUsos()
{
    QFETCH(QString, clase);
    QFETCH(int, comprobacion);
    QFETCH(QString, insercion);
    const DefinicionLista &d = lista(clase);
    // Guards the index before the definition's checks are read.
    QVERIFY(size_t(comprobacion) < d.comprobaciones.size());
    const QString &sql = d.comprobaciones[size_t(comprobacion)].sql;
    Conexion &conexion = *(md().*d.tabla).conexion();

    TransaccionBD transaccion(conexion);
    QVERIFY(transaccion.abierta());
    qint64 usado = -1, libre = -1;
    // Inserts the row, then counts uses of code 5 (expected 1) and code 6 (expected 0); && stops
    // at the first failure, leaving the remaining counts at -1.
    const bool ok = conexion.ejecutar(insercion) && contar(conexion, sql, 5, usado)
            && contar(conexion, sql, 6, libre);
    // The error text is taken before deshacer() so the message reflects the statements just run.
    const QString error = conexion.ultimoError().texto;
    transaccion.deshacer();
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(usado, 1);
    // A code nobody names is not refused.
    QCOMPARE(libre, 0);

    // The other checks of the list do not count this use.
    for (size_t i = 0; i < d.comprobaciones.size(); ++i) {
        if (int(i) == comprobacion)
            continue;
        TransaccionBD otra(conexion);
        QVERIFY(otra.abierta());
        qint64 ajeno = -1;
        const bool okAjeno = conexion.ejecutar(insercion)
                && contar(conexion, d.comprobaciones[i].sql, 5, ajeno);
        otra.deshacer();
        QVERIFY(okAjeno);
        QCOMPARE(ajeno, 0);
    }
}

void TstListas::borradosPreviosSoloDelRegistro_data()
{
    QTest::addColumn<QString>("clase");
    // Rows of records 7 and 8 are mixed and in varied order.
    QTest::addColumn<QStringList>("inserciones"); // rows of records 7 and 8
    // Each entry completes "SELECT count(*) FROM <entry> = :pCodigo".
    QTest::addColumn<QStringList>("recuentos"); // rows of record 7 left, by table

    QTest::newRow("parte") << u"TformParte"_s
                           << QStringList {u"INSERT INTO partetrabajodetalle (codigopartetrabajo) "
                                           "VALUES (7), (7), (8)"_s,
                                           u"INSERT INTO partetrabajomaterial (codigopartetrabajo, "
                                           "codigomaterial) VALUES (7, 1), (8, 1)"_s}
                           << QStringList {u"partetrabajodetalle WHERE codigopartetrabajo"_s,
                                           u"partetrabajomaterial WHERE codigopartetrabajo"_s};
    QTest::newRow("albarán de proveedor")
            << u"TformAlbaranProveedor"_s
            << QStringList {u"INSERT INTO albaranproveedordetalle (codigoalbaran) "
                            "VALUES (7), (8), (7)"_s}
            << QStringList {u"albaranproveedordetalle WHERE codigoalbaran"_s};
    QTest::newRow("factura") << u"TformFactura"_s
                             << QStringList {u"INSERT INTO facturadetalle (codigofactura) "
                                             "VALUES (7), (8), (7)"_s}
                             << QStringList {u"facturadetalle WHERE codigofactura"_s};
    QTest::newRow("factura de proveedor")
            << u"TformFacturaProveedor"_s
            << QStringList {u"INSERT INTO facturaproveedordetalle (codigofactura) "
                            "VALUES (8), (7)"_s}
            << QStringList {u"facturaproveedordetalle WHERE codigofactura"_s};
    QTest::newRow("proyecto") << u"TformProyecto"_s
                              << QStringList {u"INSERT INTO proyectodetalle (codigoproyecto) "
                                              "VALUES (8), (7)"_s}
                              << QStringList {u"proyectodetalle WHERE codigoproyecto"_s};
}

void TstListas::borradosPreviosSoloDelRegistro()
{
    QFETCH(QString, clase);
    QFETCH(QStringList, inserciones);
    QFETCH(QStringList, recuentos);
    const DefinicionLista &d = lista(clase);
    // One recount per pre-deletion statement.
    QCOMPARE(d.borradosPrevios.size(), recuentos.size());
    Conexion &conexion = *(md().*d.tabla).conexion();

    TransaccionBD transaccion(conexion);
    QVERIFY(transaccion.abierta());
    bool ok = true;
    // Once ok is false, the remaining statements are skipped.
    for (const QString &sql : inserciones)
        ok = ok && conexion.ejecutar(sql);
    for (const QString &sql : d.borradosPrevios)
        ok = ok && conexion.ejecutar(sql, Parametros {{u"pCodigo"_s, qint64(7)}});
    QList<qint64> quedan7, quedan8;
    for (const QString &r : recuentos) {
        qint64 n7 = -1, n8 = -1;
        // Example: the "parte" row builds "SELECT count(*) FROM partetrabajodetalle WHERE
        // codigopartetrabajo = :pCodigo", counted for 7 and then 8.
        ok = ok && contar(conexion, u"SELECT count(*) FROM "_s + r + u" = :pCodigo"_s, 7, n7)
                && contar(conexion, u"SELECT count(*) FROM "_s + r + u" = :pCodigo"_s, 8, n8);
        quedan7 << n7;
        quedan8 << n8;
    }
    const QString error = conexion.ultimoError().texto;
    transaccion.deshacer();
    QVERIFY2(ok, qPrintable(error));
    for (qsizetype i = 0; i < recuentos.size(); ++i) {
        // Nothing of record 7 remains while record 8 keeps rows, which shows the statements filter
        // by pCodigo.
        QCOMPARE(quedan7[i], 0);
        QVERIFY2(quedan8[i] > 0, qPrintable(recuentos[i]));
    }
}

void TstListas::textosParteSegunAjustes_data()
{
    // An empty value leaves the key out of the INI.
    QTest::addColumn<QString>("singular"); // empty: key not written
    QTest::addColumn<QString>("plural");
    QTest::addColumn<QString>("pregunta");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("exportacion");

    // With no keys written, the default names apply: "Parte de trabajo" in the question and error,
    // "Partes de trabajo" for the export.
    QTest::newRow("sin ajustes")
            << QString() << QString()
            << u"¿Está seguro que desea eliminar el Parte de trabajo: 7?\n\n · Recuerde que serán "
               "eliminados todos los materiales y tareas de este Parte de trabajo."_s
            << u"Atención, el Parte de trabajo actual no tiene código, elimínelo antes de "
               "continuar."_s
            << u"Partes de trabajo"_s;
    // The singular setting renames the record in the question and error; the plural setting
    // renames the export.
    QTest::newRow("nombres propios")
            << u"Albarán"_s << u"Albaranes"_s
            << u"¿Está seguro que desea eliminar el Albarán: 7?\n\n · Recuerde que serán "
               "eliminados todos los materiales y tareas de este Albarán."_s
            << u"Atención, el Albarán actual no tiene código, elimínelo antes de continuar."_s
            << u"Albaranes"_s;
}

void TstListas::textosParteSegunAjustes()
{
    QFETCH(QString, singular);
    QFETCH(QString, plural);
    QFETCH(QString, pregunta);
    QFETCH(QString, error);
    QFETCH(QString, exportacion);
    const DefinicionLista &d = lista(u"TformParte"_s);
    // TformParte builds these texts through functions instead of fixed strings.
    QVERIFY(d.textoPregunta && d.textoErrorSinCodigo && d.nombreExportacion);

    // Build them once before the settings change: the texts are read when shown, not kept.
    QVERIFY(!d.textoPregunta(u"7"_s).isEmpty());
    // Key names are the default singular and that name followed by " - Plural".
    if (!singular.isEmpty())
        escribirAjuste(u"Partes de trabajo"_s, singular);
    if (!plural.isEmpty())
        escribirAjuste(u"Partes de trabajo - Plural"_s, plural);

    QCOMPARE(d.textoPregunta(u"7"_s), pregunta);
    QCOMPARE(d.textoErrorSinCodigo(), error);
    QCOMPARE(d.nombreExportacion(), exportacion);
}

void TstListas::textosExactos_data()
{
    QTest::addColumn<QString>("clase");
    // Rows with an index name a deletion check; its message is prefijo + etiqueta + sufijo.
    QTest::addColumn<int>("comprobacion"); // -1: the deletion question
    QTest::addColumn<QString>("etiqueta");
    QTest::addColumn<QString>("texto");

    QTest::newRow("marca") << u"TformMarca"_s << 0 << u"Sony"_s
                           << u"El Marca [Sony] no se puede eliminar ya que existe en artículos."_s;
    QTest::newRow("modelo") << u"TformModelo"_s << 0 << u"X1"_s
                            << u"El Modelo [X1] no se puede eliminar ya que existe en artículos."_s;
    QTest::newRow("familia")
            << u"TformFamilia"_s << 0 << u"Redes"_s
            << u"El Familia [Redes] no se puede eliminar ya que existe en artículos."_s;
    QTest::newRow("técnico en partes")
            << u"TformTecnico"_s << 0 << u"Ana"_s
            << u"El Técnico [Ana] no se puede eliminar ya que existe en partes de trabajo."_s;
    QTest::newRow("técnico en incidencias")
            << u"TformTecnico"_s << 1 << u"Ana"_s
            << u"El Técnico [Ana] no se puede eliminar ya que existe en incidencias."_s;
    QTest::newRow("técnico en caja")
            << u"TformTecnico"_s << 2 << u"Ana"_s
            << u"El Técnico [Ana] no se puede eliminar ya que existe en caja."_s;
    QTest::newRow("técnico en entradas/salidas")
            << u"TformTecnico"_s << 3 << u"Ana"_s
            << u"El Técnico [Ana] no se puede eliminar ya que existe en entradas/salidas."_s;
    QTest::newRow("acción")
            << u"TformAccion"_s << 0 << u"Revisión"_s
            << u"La Acción [Revisión] no se puede eliminar ya que existe en partes de trabajo."_s;
    QTest::newRow("recurso")
            << u"TformRecurso"_s << 0 << u"Servidor"_s
            << u"El Recurso [Servidor] no se puede eliminar ya que existe en incidencias."_s;
    QTest::newRow("forma de pago")
            << u"TformFormaPago"_s << 0 << u"Contado"_s
            << u"La Forma de pago [Contado] no se puede eliminar ya que existe en Terceros."_s;
    // Question rows take the label in place of the record's code or name.
    QTest::newRow("pregunta del parte")
            << u"TformParte"_s << -1 << u"7"_s
            << u"¿Está seguro que desea eliminar el Parte de trabajo: 7?\n\n · Recuerde que serán "
               "eliminados todos los materiales y tareas de este Parte de trabajo."_s;
    QTest::newRow("pregunta de la caja")
            << u"TformCaja"_s << -1 << u"Arqueo"_s
            << u"¿Está seguro que desea eliminar el asiento Caja: Arqueo?"_s;
    QTest::newRow("pregunta del albarán")
            << u"TformAlbaranProveedor"_s << -1 << u"A-12"_s
            << u"¿Está seguro que desea eliminar la Albarán proveedor: A-12?"_s;
    QTest::newRow("pregunta del contador")
            << u"TformContador"_s << -1 << u"factura"_s
            << u"¿Está seguro que desea eliminar el Contador: factura?"_s;
}

void TstListas::textosExactos()
{
    QFETCH(QString, clase);
    QFETCH(int, comprobacion);
    QFETCH(QString, etiqueta);
    QFETCH(QString, texto);
    const DefinicionLista &d = lista(clase);

    QString obtenido;
    // When the question comes from preguntaBorrado, the label is appended followed by "?", e.g.
    // "...el Contador: " + "factura" + "?".
    if (comprobacion < 0) {
        obtenido
                = d.textoPregunta ? d.textoPregunta(etiqueta) : d.preguntaBorrado + etiqueta + u'?';
    } else {
        QVERIFY(size_t(comprobacion) < d.comprobaciones.size());
        const ComprobacionBorrado &c = d.comprobaciones[size_t(comprobacion)];
        // Example: "El Marca [" + "Sony" + "] no se puede eliminar ya que existe en artículos."
        obtenido = c.prefijo + etiqueta + c.sufijo;
    }
    QCOMPARE(obtenido, texto);
}

void TstListas::particularidades()
{
    using Clases = QSet<QString>;

    // Buscar, with the lookup entity of each list; all of them refresh before locating.
    const QHash<QString, int> buscar
            = {{u"TformMaterial"_s, 30}, {u"TformIncidencia"_s, 190}, {u"TformContacto"_s, 200},
               {u"TformNota"_s, 230},    {u"TformTipoGasto"_s, 1},    {u"TformFormaPago"_s, 15},
               {u"TformSerie"_s, 291}};
    for (const DefinicionLista &d : listasRegistradas()) {
        // QHash::value returns 0 for a class not in the map.
        QCOMPARE(static_cast<int>(d.entidadBuscar), buscar.value(d.clase, 0));
        QCOMPARE(d.buscarRefrescaAntes, buscar.contains(d.clase));
    }

    // Each flag must be set on exactly the classes listed, no more and no fewer.
    QCOMPARE(clasesCon([](const DefinicionLista &d) { return d.exportarCompruebaVacio; }),
             (Clases {u"TformFactura"_s, u"TformFacturaProveedor"_s, u"TformAlbaranProveedor"_s,
                      u"TformProyecto"_s}));
    QCOMPARE(clasesCon([](const DefinicionLista &d) { return d.exportarSilencioso; }),
             Clases {u"TformContador"_s});
    QCOMPARE(clasesCon([](const DefinicionLista &d) { return d.borrarPideDerecho; }),
             Clases {u"TformCaja"_s});
    // Only these two lists refuse deletion.
    QCOMPARE(clasesCon([](const DefinicionLista &d) { return !d.permiteBorrar; }),
             (Clases {u"TformEjercicio"_s, u"TformRegistroFacturacion"_s}));

    // The stock question of the two invoice lists: the customer's gives the stock back, the
    // supplier's takes it off; their statements read the record's article lines only.
    QCOMPARE(clasesCon([](const DefinicionLista &d) { return d.devolucionStock.has_value(); }),
             (Clases {u"TformFactura"_s, u"TformFacturaProveedor"_s, u"TformAlbaranProveedor"_s}));
    // sumar true is the customer's invoice, whose lines live in facturadetalle.
    for (const auto &[clase, sumar] :
         {std::pair {u"TformFactura"_s, true}, std::pair {u"TformFacturaProveedor"_s, false}}) {
        const DevolucionStock &s = *lista(clase).devolucionStock;
        QCOMPARE(s.pregunta, u"¿Desea desestocar los materiales de la factura (si los tiene)?"_s);
        QCOMPARE(s.sumar, sumar);
        const QString lineas = sumar ? u"facturadetalle"_s : u"facturaproveedordetalle"_s;
        Conexion &c = md().bd;
        TransaccionBD transaccion(c);
        QVERIFY(transaccion.abierta());
        TablaResultado leidas;
        // Three lines: an article line of record 7 (material 1, quantity 2), a line of record 7
        // with no article, and an article line of record 8. Reading record 7 must return only the
        // first.
        const bool ok = c.ejecutar(u"INSERT INTO "_s + lineas
                                   + u" (codigofactura, codigomaterial, cantidad) VALUES "
                                     "(7, 1, 2), (7, NULL, 5), (8, 1, 9)"_s)
                && c.consultar(s.sqlLineas, Parametros {{u"pCodigo"_s, qint64(7)}}, leidas);
        const QString error = c.ultimoError().texto;
        transaccion.deshacer();
        QVERIFY2(ok, qPrintable(error));
        // One row shows that lines without an article and lines of other records are left out.
        QCOMPARE(leidas.filas(), qsizetype(1));
        QCOMPARE(leidas.real(0, u"cantidad"), 2.0);
        QCOMPARE(leidas.entero(0, u"codigomaterial"), qint64(1));
    }
    // Only TformParte names its export through a function.
    QCOMPARE(clasesCon([](const DefinicionLista &d) { return d.nombreExportacion != nullptr; }),
             Clases {u"TformParte"_s});

    // Every list that deletes has a question; every list with an edit view but the counters
    // (located by table name) refuses Modificar on a row without code.
    for (const DefinicionLista &d : listasRegistradas()) {
        // Each deleting list has a question, either as fixed text or as a function.
        if (d.permiteBorrar)
            QVERIFY2(!d.preguntaBorrado.isEmpty() || d.textoPregunta, qPrintable(d.clase));
        const bool compruebaCodigo = !d.errorSinCodigo.isEmpty() || d.textoErrorSinCodigo;
        // The code check is present exactly when the class is not TformContador and the list has
        // an edit view; TformRegistroFacturacion has none, so it has no check either.
        QCOMPARE(compruebaCodigo, d.clase != u"TformContador" && !d.vistaEdicion.isEmpty());
    }

    // Footers.
    const auto sumario = [](const QString &clase) {
        QStringList salida;
        for (const SumarioLista &s : lista(clase).sumario)
            salida << (s.tipo == SumarioLista::Tipo::Cuenta ? u"#"_s : u"+"_s) + s.campo;
        return salida;
    };
    QCOMPARE(sumario(u"TformFactura"_s),
             (QStringList {u"#codigo"_s, u"+importetotal"_s, u"+baseimponible"_s,
                           u"+importecobrado"_s, u"+importedescuento"_s, u"+importeiva"_s}));
    // Only the invoice's sums are formatted as euros with two decimals; the count's format is not
    // checked.
    for (const SumarioLista &s : lista(u"TformFactura"_s).sumario) {
        if (s.tipo == SumarioLista::Tipo::Suma)
            QCOMPARE(s.formato, u",0.00 €;-,0.00 €"_s);
    }
    QCOMPARE(sumario(u"TformParte"_s), (QStringList {u"#codigo"_s, u"+totalhoras"_s}));
    QCOMPARE(sumario(u"TformGasto"_s), (QStringList {u"+importe"_s, u"+importe2"_s}));
    // Each of these three lists has a single footer summing importe.
    for (const QString &clase : {u"TformCobro"_s, u"TformPago"_s, u"TformChequePagare"_s})
        QCOMPARE(sumario(clase), QStringList {u"+importe"_s});
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TstListas)
#include "tst_listas.moc"

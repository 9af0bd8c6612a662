/*
 * Tests the database utilities window: emptying tables, changing a table's storage engine, the
 * text listings it writes to txtScript, table information with totals, optimize and analyze, and
 * saving the script text to a file. abrir builds the window from its registered name and keeps
 * ownership only when the result is a TformUtilidadesBD. init reconnects md().bd for every test,
 * because infoTablasBaseVacia moves the connection to another database and then disconnects it.
 * init also empties the database and grants administrator rights. Questions are answered before
 * each button click through MensajesGrabados::responder, and every message shown is then compared
 * with registros().
 */
#include "AnalizadorSql.h"
#include "BaseDatosPrueba.h"
#include "DatosSesion.h"
#include "ExportacionLista.h"
#include "ListasAdministracion.h"
#include "MensajesGrabados.h"
#include "RegistroEdicion.h"
#include "TablaResultado.h"
#include "UnidadModuloDatos.h"
#include "UnidadUtilidadesBD.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Tipo = Mensajes::Tipo;
using Grabado = MensajesGrabados::Registro;

// QFETCH needs these types registered as metatypes to use them as test-data columns.
Q_DECLARE_METATYPE(QList<bool>)
Q_DECLARE_METATYPE(Mensajes::Tipo)

namespace {

// A table name with a space, so it is one identifier only when quoted.
const QString tablaRara = u"tabla rara"_s;
// Spliced into the statement unquoted, this name would drop the user's password column.
const QString tablaHostil = u"usuario DROP COLUMN contrasena,"_s;

// The second confirmation text. Here "No" continues and "Sí" cancels, the reverse of the first
// question. For example, segundaPregunta("cambiar el tipo", "nota") gives "Se va a cambiar el tipo
// de las siguientes tablas: nota." followed by the two choices.
QString segundaPregunta(const QString &accion, const QString &tablas)
{
    return u"Se va a "_s + accion + u" de las siguientes tablas: "_s + tablas
            + u".\n\n · Pulse \"No\" para continuar. \n · Pulse \"Sí\" para anular el proceso."_s;
}

void marcar(QListWidget *lista, const QString &tabla)
{
    // An exact match found exactly once, so checking the item marks that table and no other.
    const auto encontrados = lista->findItems(tabla, Qt::MatchExactly);
    QCOMPARE(encontrados.size(), 1);
    encontrados.first()->setCheckState(Qt::Checked);
}

} // namespace

class TstUtilidadesBD : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void vaciar_data();
    void vaciar();
    void cambiarTipo_data();
    void cambiarTipo();
    void listados();
    void infoTablas();
    void infoTablasBaseVacia();
    void optimizar();
    void guardar();

private:
    // Inserts rows into nota and returns the codigo of the last one, or -1 as soon as an insert
    // fails.
    qint64 insertarNotas(int cuantas);
    // Storage engine of a table in the fixture's database, read from information_schema, or empty
    // when the query fails or the table does not exist.
    QString motor(const QString &tabla);
    // Builds the utilities window; returns null if what gets built is not a TformUtilidadesBD.
    std::unique_ptr<TformUtilidadesBD> abrir();

    BaseDatosPrueba bd_;
    std::unique_ptr<MensajesGrabados> mensajes_;
};

void TstUtilidadesBD::initTestCase()
{
    QUENVALIA_CREAR_BD(bd_);
    registrarVentanasAdministracion();
}

void TstUtilidadesBD::init()
{
    // Reconnected for every test, since infoTablasBaseVacia leaves the connection closed.
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    QVERIFY(bd_.vaciar());
    mensajes_ = std::make_unique<MensajesGrabados>();
    // Every test starts as administrator; one row of vaciar removes this after the window is
    // filled.
    datosSesion().esAdministrador = true;
}

void TstUtilidadesBD::cleanup()
{
    mensajes_.reset();
    Conexion &c = bd_.conexion();
    // Each name is quoted, so the hostile name is dropped as a single table. IF EXISTS lets tests
    // that created neither table pass.
    for (const QString &tabla : {tablaRara, tablaHostil})
        VERIFICAR_BD(
                c.ejecutar(u"DROP TABLE IF EXISTS "_s + AnalizadorSql::citarIdentificador(tabla)),
                c);
    // infoTablas creates this view; it is dropped so the next test starts without it.
    VERIFICAR_BD(c.ejecutar(u"DROP VIEW IF EXISTS vistanotas"_s), c);
}

qint64 TstUtilidadesBD::insertarNotas(int cuantas)
{
    ResultadoEjecucion r;
    for (int i = 0; i < cuantas; ++i) {
        // The same result is reused, so only the codigo from the last insert is returned.
        if (!bd_.conexion().ejecutar(u"INSERT INTO nota (nombre, asunto) VALUES ('x', 'y')"_s, {},
                                     &r))
            return -1;
    }
    return static_cast<qint64>(r.nuevoCodigo);
}

QString TstUtilidadesBD::motor(const QString &tabla)
{
    TablaResultado t;
    if (!bd_.conexion().consultar(u"SELECT ENGINE FROM information_schema.TABLES WHERE "
                                  "TABLE_SCHEMA = :pBase AND TABLE_NAME = :pTabla"_s,
                                  {{u"pBase"_s, bd_.nombre()}, {u"pTabla"_s, tabla}}, t)
        || t.vacia())
        return {};
    return t.texto(0, u"ENGINE");
}

std::unique_ptr<TformUtilidadesBD> TstUtilidadesBD::abrir()
{
    // buscarDialogo returns a factory, which is called here with no parent.
    auto dialogo = buscarDialogo(u"TformUtilidadesBD"_s)(nullptr);
    auto *ventana = qobject_cast<TformUtilidadesBD *>(dialogo.get());
    // Ownership is taken from dialogo only after a successful cast. Otherwise dialogo deletes the
    // window, and a null pointer makes the caller's QVERIFY fail.
    if (ventana)
        (void)dialogo.release();
    return std::unique_ptr<TformUtilidadesBD>(ventana);
}

void TstUtilidadesBD::vaciar_data()
{
    QTest::addColumn<bool>("administrador");
    QTest::addColumn<bool>("marcarNota");
    QTest::addColumn<bool>("reiniciar");
    // The answers queued for the window's questions, in the order it asks them.
    QTest::addColumn<QList<bool>>("respuestas");
    QTest::addColumn<bool>("vaciada");

    QTest::newRow("reiniciar: el siguiente código es 1")
            << true << true << true << QList<bool> {true, false} << true;
    QTest::newRow("sin reiniciar: el contador se conserva")
            << true << true << false << QList<bool> {true, false} << true;
    QTest::newRow("«Sí» a la segunda pregunta anula")
            << true << true << true << QList<bool> {true, true} << false;
    QTest::newRow("«No» a la primera pregunta anula")
            << true << true << true << QList<bool> {false} << false;
    // With nothing marked, both questions still come (for 0 tables and an empty name list), and so
    // does the closing message, yet nota keeps its 3 rows.
    QTest::newRow("ninguna marcada: pregunta por 0 tablas y dice que ha terminado")
            << true << false << true << QList<bool> {true, false} << false;
    QTest::newRow("sin ser administrador: nada")
            << false << true << true << QList<bool> {} << false;
}

void TstUtilidadesBD::vaciar()
{
    QFETCH(bool, administrador);
    QFETCH(bool, marcarNota);
    QFETCH(bool, reiniciar);
    QFETCH(QList<bool>, respuestas);
    QFETCH(bool, vaciada);

    // Three notes are inserted; ultimo is the last codigo, so later codes can be compared with it.
    const qint64 ultimo = insertarNotas(3);
    QVERIFY(ultimo > 1);
    auto ventana = abrir();
    QVERIFY(ventana);
    ventana->bMostrarTablasVaciar->click();
    if (marcarNota)
        marcar(ventana->lsTablasVaciar, u"nota"_s);
    ventana->opReiniciarContador->setChecked(reiniciar);
    // Set only after the window is open and the table is marked, so the refusal comes from the
    // empty button itself.
    datosSesion().esAdministrador = administrador;
    for (bool r : respuestas)
        mensajes_->responder(r);
    ventana->bEliminarContenido->click();

    const QString nombres = marcarNota ? u"nota"_s : QString();
    QList<Grabado> esperados;
    if (!administrador)
        esperados << Grabado {Tipo::Aviso,
                              u"No tiene permisos para acceder a esta opción de menú."_s};
    // The expected messages are built in the order the window must show them. With {true, false},
    // "Sí" to the first question and "No" to the second means go on and finish with the
    // information message.
    if (!respuestas.isEmpty())
        esperados << Grabado {Tipo::PreguntaSiNo,
                              u"¿Está seguro que desea eliminar el contenido de "_s
                                      + QString::number(marcarNota ? 1 : 0) + u" tablas?"_s};
    if (respuestas.size() > 1)
        esperados << Grabado {Tipo::PreguntaSiNo,
                              segundaPregunta(u"eliminar el contenido"_s, nombres)};
    if (respuestas == QList<bool> {true, false})
        esperados << Grabado {Tipo::Informacion,
                              u"Se ha eliminado el contenido de las tablas seleccionadas "
                              "correctamente."_s};
    QCOMPARE(mensajes_->registros(), esperados);

    TablaResultado t;
    VERIFICAR_BD(bd_.conexion().consultar(u"SELECT COUNT(*) FROM nota"_s, t), bd_.conexion());
    // nota is emptied only when the whole question sequence allows it.
    QCOMPARE(t.columna(0).entero(0), vaciada ? 0 : 3);
    const qint64 siguiente = insertarNotas(1);
    // With the counter reset, the next note gets codigo 1. Otherwise it continues from ultimo, so
    // ultimo 3 gives 4, including the cases where nothing was emptied.
    QCOMPARE(siguiente, vaciada && reiniciar ? 1 : ultimo + 1);
}

void TstUtilidadesBD::cambiarTipo_data()
{
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("motorFinal");
    QTest::addColumn<int>("preguntas");
    QTest::addColumn<Tipo>("tipoMensaje"); // the last message
    QTest::addColumn<QString>("mensaje"); // its text, or the start of the server's one

    const QString fin = u"El proceso ha finalizado correctamente."_s;
    QTest::newRow("nombre con un espacio")
            << tablaRara << u"MyISAM"_s << u"MyISAM"_s << 2 << Tipo::Informacion << fin;
    QTest::newRow("nombre que sería otra sentencia")
            << tablaHostil << u"MyISAM"_s << u"MyISAM"_s << 2 << Tipo::Informacion << fin;
    // The server refuses ISAM: the engine stays InnoDB, and the last message begins with the
    // server's own error.
    QTest::newRow("ISAM: el servidor lo rechaza")
            << u"nota"_s << u"ISAM"_s << u"InnoDB"_s << 2 << Tipo::Error
            << u"Unknown storage engine 'ISAM'"_s;
    // No question is asked: the data in nota makes the window refuse with a warning.
    QTest::newRow("MRG_MYISAM con datos: rechazado antes de preguntar")
            << u"nota"_s << u"MRG_MYISAM"_s << u"InnoDB"_s << 0 << Tipo::Aviso
            << u"La tabla [nota] contiene datos y no puede convertirse a MRG_MYISAM."_s;
}

void TstUtilidadesBD::cambiarTipo()
{
    QFETCH(QString, tabla);
    QFETCH(QString, tipo);
    QFETCH(QString, motorFinal);
    QFETCH(int, preguntas);
    QFETCH(Tipo, tipoMensaje);
    QFETCH(QString, mensaje);

    Conexion &c = bd_.conexion();
    const QString citada = AnalizadorSql::citarIdentificador(tabla);
    // nota already exists in the schema; the other tables are created here as InnoDB with a key
    // column.
    if (tabla != u"nota") {
        VERIFICAR_BD(c.ejecutar(u"CREATE TABLE "_s + citada
                                + u" (codigo BIGINT AUTO_INCREMENT PRIMARY KEY) ENGINE=InnoDB"_s),
                     c);
    }
    // Each table gets exactly one row, which must still be there after the change.
    if (tabla == u"nota")
        QVERIFY(insertarNotas(1) > 0);
    else
        VERIFICAR_BD(c.ejecutar(u"INSERT INTO "_s + citada + u" () VALUES ()"_s), c);

    auto ventana = abrir();
    QVERIFY(ventana);
    ventana->bMostrarTablasTipo->click();
    marcar(ventana->lsTablasTipo, tabla);
    ventana->lsTipo->setCurrentText(tipo);
    // The first answer is "Sí" and the rest are "No", which lets both questions go ahead.
    for (int i = 0; i < preguntas; ++i)
        mensajes_->responder(i == 0);
    ventana->bCambiarTipo->click();

    const QList<Grabado> &registros = mensajes_->registros();
    // Each queued question is asked once, followed by exactly one closing message.
    QCOMPARE(registros.size(), preguntas + 1);
    if (preguntas > 0) {
        QCOMPARE(registros[0].texto, u"¿Está seguro que desea cambiar el tipo de 1 tablas?"_s);
        QCOMPARE(registros[1].texto, segundaPregunta(u"cambiar el tipo"_s, tabla));
    }
    QCOMPARE(registros.last().tipo, tipoMensaje);
    QVERIFY2(registros.last().texto.startsWith(mensaje), qPrintable(registros.last().texto));
    QCOMPARE(motor(tabla), motorFinal);
    const bool hecho = tipoMensaje == Tipo::Informacion;
    // One table is processed, so the progress bar ends at 1 on success and stays at 0 otherwise.
    QCOMPARE(ventana->barraProgreso->value(), hecho ? 1 : 0);

    TablaResultado t;
    VERIFICAR_BD(c.consultar(u"SELECT COUNT(*) FROM information_schema.COLUMNS WHERE "
                             "TABLE_SCHEMA = :pBase AND TABLE_NAME = 'usuario' AND "
                             "COLUMN_NAME = 'contrasena'"_s,
                             {{u"pBase"_s, bd_.nombre()}}, t),
                 c);
    // The contrasena column of usuario must still exist, whatever the odd table name was.
    QCOMPARE(t.columna(0).entero(0), 1);
    // The rows are still there, whatever the engine.
    VERIFICAR_BD(c.consultar(u"SELECT COUNT(*) FROM "_s + citada, t), c);
    QCOMPARE(t.columna(0).entero(0), 1);
}

void TstUtilidadesBD::listados()
{
    auto ventana = abrir();
    QVERIFY(ventana);
    // Reread on every call, because each button replaces the text.
    const auto lineas = [&] {
        return ventana->txtScript->toPlainText().split(u'\n');
    };

    ventana->bTablas->click();
    QVERIFY(lineas().contains(u"nota"_s));
    QVERIFY(lineas().contains(u"usuario"_s));

    ventana->bScript->click();
    // The script begins with two empty lines before its first CREATE TABLE.
    QVERIFY(ventana->txtScript->toPlainText().startsWith(u"\n\nCREATE TABLE `"_s));
    QVERIFY(lineas().contains(u"CREATE TABLE `nota` ("_s));

    ventana->bDescTablas->click();
    const QStringList desc = lineas();
    const qsizetype nota = desc.indexOf(u"nota"_s);
    // Each table name in the description is preceded by two empty lines and followed by one line
    // per column.
    QVERIFY(nota >= 2);
    QCOMPARE(desc[nota - 2], QString());
    QCOMPARE(desc[nota - 1], QString());
    QCOMPARE(desc[nota + 1], u"[codigo]  [bigint(20)]  [NO]  [PRI]  []  [auto_increment]"_s);

    ventana->bVariables->click();
    // Exactly one server variable line starts with "version = " and a dotted number.
    QVERIFY(lineas().filter(QRegularExpression(u"^version = \\d+\\.\\d+"_s)).size() == 1);
    ventana->bEstadoBD->click();
    QVERIFY(lineas().filter(QRegularExpression(u"^Uptime = \\d+$"_s)).size() == 1);
    ventana->bCatalogos->click();
    // The catalog listing includes the fixture's database.
    QVERIFY(lineas().contains(bd_.nombre()));
    QVERIFY(mensajes_->registros().isEmpty());
}

void TstUtilidadesBD::infoTablas()
{
    Conexion &c = bd_.conexion();
    // The view shows up in the table list with empty brackets, because it has no engine, sizes or
    // collation.
    VERIFICAR_BD(c.ejecutar(u"CREATE VIEW vistanotas AS SELECT codigo FROM nota"_s), c);
    QVERIFY(insertarNotas(2) > 0);
    auto ventana = abrir();
    QVERIFY(ventana);
    ventana->bInfoTablas->click();
    const QStringList lineas = ventana->txtScript->toPlainText().split(u'\n');

    // The listing starts with two empty lines.
    QCOMPARE(lineas.mid(0, 2), (QStringList {QString(), QString()}));
    // One line per table, with captures for name, rows, data size and index size, then a timestamp
    // and a utf8mb4 collation.
    static const QRegularExpression tabla(
            u"^\\[(\\w+)\\]  \\[InnoDB\\]  \\[(\\d+)\\]  \\[(\\d+)\\]  \\[(\\d+)\\]  "
            "\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\]\\[utf8mb4_\\w+\\]$"_s);
    // Rows, data sizes and index sizes are summed to check the totals printed at the end.
    qint64 datos = 0, indices = 0, filas = 0;
    int tablas = 0;
    qsizetype i = 2;
    // The table block ends at its first empty line, so i is left on the blank lines before the
    // totals.
    for (; i < lineas.size() && !lineas[i].isEmpty(); ++i) {
        if (lineas[i] == u"[vistanotas]  []  []  []  []  [][]")
            continue;
        const auto m = tabla.match(lineas[i]);
        QVERIFY2(m.hasMatch(), qPrintable(lineas[i]));
        filas += m.captured(2).toLongLong();
        datos += m.captured(3).toLongLong();
        indices += m.captured(4).toLongLong();
        ++tablas;
    }
    QVERIFY(lineas.contains(u"[vistanotas]  []  []  []  []  [][]"_s));
    // The schema has more than 20 tables, so the block cannot be almost empty.
    QVERIFY(tablas > 20);
    // Three empty lines, a heading, then totals equal to the sums taken above.
    QCOMPARE(lineas.mid(i),
             (QStringList {QString(), QString(), QString(), u"------------ TOTALES -----------"_s,
                           u"Tamaño total datos: "_s + QString::number(datos),
                           u"Tamaño total índices: "_s + QString::number(indices),
                           u"Filas totales: "_s + QString::number(filas)}));
}

void TstUtilidadesBD::infoTablasBaseVacia()
{
    // A database of its own beside the fixture's, with no table at all.
    Conexion &c = bd_.conexion();
    const QString vacia = bd_.nombre() + u"_vacia"_s;
    const QString citada = AnalizadorSql::citarIdentificador(vacia);
    VERIFICAR_BD(c.ejecutar(u"CREATE DATABASE "_s + citada), c);
    // The extra database is dropped on every exit, including an early return from a failed check.
    const auto borrar = qScopeGuard([&] { (void)c.ejecutar(u"DROP DATABASE "_s + citada); });
    ParametrosConexion parametros = bd_.parametros();
    parametros.baseDatos = vacia;
    // md().bd now points at the empty database; init reconnects it for the next test.
    VERIFICAR_BD(md().bd.conectar(parametros), md().bd);
    auto ventana = abrir();
    QVERIFY(ventana);
    // Text set beforehand checks that the listing replaces txtScript rather than adding to it.
    ventana->txtScript->setPlainText(u"lo de antes"_s);
    ventana->bInfoTablas->click();
    // With no tables, only the two leading and three trailing empty lines (five in all) remain,
    // and every total is 0.
    QCOMPARE(ventana->txtScript->toPlainText(),
             u"\n\n\n\n\n------------ TOTALES -----------\nTamaño total datos: 0\n"
             "Tamaño total índices: 0\nFilas totales: 0"_s);
    QVERIFY(mensajes_->registros().isEmpty());
    // Disconnects md().bd, which is left closed until the next init.
    md().bd.desconectar();
}

void TstUtilidadesBD::optimizar()
{
    auto ventana = abrir();
    QVERIFY(ventana);
    ventana->bOptimizar->click();
    QVERIFY(mensajes_->registros().isEmpty());
    const QStringList lineas = ventana->txtOptimizar->toPlainText().split(u'\n');
    // \Q and \E make the database name match literally in the pattern.
    const QStringList nota
            = lineas.filter(QRegularExpression(u"^\\Q"_s + bd_.nombre() + u".nota \\E"_s));
    // nota gets exactly two lines: a note first, then status OK.
    QVERIFY2(nota.size() == 2, qPrintable(nota.join(u'\n')));
    QVERIFY(nota[0].startsWith(bd_.nombre() + u".nota note "_s));
    QCOMPARE(nota[1], bd_.nombre() + u".nota status OK"_s);

    ventana->bAnalizar->click();
    // Analyze writes its own output and must report nota as OK.
    QVERIFY(ventana->txtAnalizar->toPlainText().split(u'\n').contains(bd_.nombre()
                                                                      + u".nota status OK"_s));
}

void TstUtilidadesBD::guardar()
{
    QTemporaryDir carpeta;
    QVERIFY(carpeta.isValid());
    const QString ruta = carpeta.filePath(u"info.txt"_s);
    // The chooser is kept so it can be restored after the click.
    const auto anterior = ExportadorLista::elegirFichero;
    PeticionFichero pedida;
    // Replaced so that no file dialog opens: the request is recorded and the fixed path is
    // returned.
    ExportadorLista::elegirFichero = [&](const PeticionFichero &p) {
        pedida = p;
        return ruta;
    };
    auto ventana = abrir();
    QVERIFY(ventana);
    const QString texto = u"Tamaño total índices: 0\nAñadir €"_s;
    ventana->txtScript->setPlainText(texto);
    ventana->bGuardar->click();
    ExportadorLista::elegirFichero = anterior;

    QCOMPARE(pedida.titulo, u"Guardar resultado Script/Tablas"_s);
    QCOMPARE(pedida.filtro,
             u"Archivo de texto (*.txt);;Script SQL (*.sql);;Todos los archivos "
             "(*.*)"_s);
    QCOMPARE(pedida.extension, u"txt"_s);
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file must hold the text exactly, as UTF-8 bytes, accents and the euro sign included.
    QCOMPARE(f.readAll(), texto.toUtf8());
    // A successful save shows no message.
    QVERIFY(mensajes_->registros().isEmpty());
}

QTEST_MAIN(TstUtilidadesBD)
#include "tst_utilidadesbd.moc"

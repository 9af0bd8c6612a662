/*
 * Builds the four-tab utilities dialog and turns each button into SHOW, OPTIMIZE, ANALYZE,
 * TRUNCATE or ALTER statements on md().bd. Several actions start from leerTablas, the server's
 * SHOW TABLES list, and walk it table by table, passing every name through citar. porTabla,
 * listarPares and optimizarOAnalizar share that loop and write their lines into a text area. The
 * emptying and engine-change actions take the ticked names from seleccionadas, ask twice through
 * confirmar, and stop at the first refused statement with mostrarErrorBD. The script tab's text
 * area is shared by all its listing buttons and by bGuardarClick, which saves whatever the area
 * holds at that moment.
 */
#include "UnidadUtilidadesBD.h"

#include "AnalizadorSql.h"
#include "DatosSesion.h"
#include "ExportacionLista.h"
#include "Mensajes.h"
#include "TablaResultado.h"
#include "UnidadModuloDatos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Table names reach statements only through this helper, so every statement quotes them the same
// way.
QString citar(const QString &tabla)
{
    return AnalizadorSql::citarIdentificador(tabla);
}

// A value of the server's answer in square brackets; NULL gives "[]".
QString entreCorchetes(const ColumnaResultado &c, qsizetype fila)
{
    // A date-time gets the fixed yyyy-MM-dd HH:mm:ss form instead of comoTexto's. A NULL date-time
    // skips that branch and is handled like any other value.
    if (c.tipo() == TipoDato::FechaHora && !c.esNulo(fila))
        return u'[' + c.fechaHora(fila).toString(u"yyyy-MM-dd HH:mm:ss"_s) + u']';
    return u'[' + c.comoTexto(fila) + u']';
}

// A whole number of the server's answer; NULL (a view has no rows or sizes) counts 0.
qint64 entero(const ColumnaResultado &c, qsizetype fila)
{
    if (c.esNulo(fila))
        return 0;
    // Integer columns are read directly. Any other type is parsed from its text, and text that is
    // not a number, such as "12a", gives 0 through toLongLong.
    if (c.tipo() == TipoDato::Entero)
        return c.entero(fila);
    return c.comoTexto(fila).toLongLong();
}

// The column of `nombre`, which the server's answer must have.
const ColumnaResultado &columna(const TablaResultado &t, QStringView nombre)
{
    // The column is looked up by name rather than position, so the SHOW TABLE STATUS fields are
    // found wherever the server places them.
    return t.columna(t.indice(nombre));
}

QPushButton *boton(const QString &texto, const QString &nombre, const QString &ayuda,
                   QWidget *padre)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    if (!ayuda.isEmpty())
        b->setToolTip(ayuda);
    // Auto-default is turned off so that Enter does not press one of these buttons, several of
    // which empty tables or change them.
    b->setAutoDefault(false);
    return b;
}

QListWidget *listaTablas(const QString &nombre, QWidget *padre)
{
    auto *l = new QListWidget(padre);
    l->setObjectName(nombre);
    return l;
}

} // namespace

const QStringList &TformUtilidadesBD::tiposTabla()
{
    // The list is built once, on the first call. bCambiarTipoClick checks the chosen text against
    // it, so only these engine names reach the ALTER statement, which leaves the engine unquoted.
    static const QStringList tipos {u"InnoDB"_s, u"ISAM"_s, u"MEMORY"_s, u"MRG_MYISAM"_s,
                                    u"MyISAM"_s};
    return tipos;
}

TformUtilidadesBD::TformUtilidadesBD(QWidget *parent)
    : QDialog(parent)
{
    // The dialog has four tabs. The script tab has one text area shared by its eight buttons. Two
    // result tabs are built alike by paginaResultado. The last two tabs hold checkable table
    // lists.
    setObjectName(u"formUtilidadesBD"_s);
    setWindowTitle(u"Utilidades BD"_s);
    auto *principal = new QVBoxLayout(this);
    pcPaginas = new QTabWidget(this);
    principal->addWidget(pcPaginas);

    // "Script creación tablas"
    auto *pagScript = new QWidget;
    auto *lScript = new QHBoxLayout(pagScript);
    txtScript = new QPlainTextEdit(pagScript);
    txtScript->setObjectName(u"txtScript"_s);
    // Without wrapping, each CREATE statement or listing line keeps to one screen line, which
    // makes wide columns easier to read.
    txtScript->setLineWrapMode(QPlainTextEdit::NoWrap);
    lScript->addWidget(txtScript, 1);
    auto *lBotones = new QVBoxLayout;
    bScript = boton(u"&Script creación"_s, u"bScript"_s,
                    u"Obtiene el script de creación de las tablas de la aplicación"_s, pagScript);
    bTablas = boton(u"&Tablas"_s, u"bTablas"_s,
                    u"Obtiene el nombre de todas las tablas de la aplicación"_s, pagScript);
    bDescTablas = boton(u"&Desc tablas"_s, u"bDescTablas"_s,
                        u"Muestra todos los campos y tipos de datos de cada tabla"_s, pagScript);
    bInfoTablas = boton(u"&Info tablas"_s, u"bInfoTablas"_s,
                        u"Muestra información de cada tabla (tipo, tamaño, fecha creación, etc)"_s,
                        pagScript);
    bVariables = boton(u"&Variables"_s, u"bVariables"_s, u"Variables de MySQL"_s, pagScript);
    bEstadoBD = boton(u"&Estado BD"_s, u"bEstadoBD"_s, u"Muestra estadísticas de uso de la BD"_s,
                      pagScript);
    bCatalogos = boton(u"Catál&ogos"_s, u"bCatalogos"_s,
                       u"Muestra los catálogos del servidor MySQL"_s, pagScript);
    bGuardar = boton(u"&Guardar"_s, u"bGuardar"_s, {}, pagScript);
    for (QPushButton *b :
         {bScript, bTablas, bDescTablas, bInfoTablas, bVariables, bEstadoBD, bCatalogos, bGuardar})
        lBotones->addWidget(b);
    lBotones->addStretch();
    lScript->addLayout(lBotones);
    pcPaginas->addTab(pagScript, u"Script creación tablas"_s);

    // "Optimizar tablas", "Analizar tablas"
    auto paginaResultado = [this](const QString &titulo, QPushButton *&b, const QString &texto,
                                  const QString &nombre, const QString &ayuda,
                                  QPlainTextEdit *&area, const QString &nombreArea) {
        // The button and area are written through references to members. After the two calls,
        // bOptimizar/txtOptimizar and bAnalizar/txtAnalizar are set, ready for the connects below.
        auto *pagina = new QWidget;
        auto *l = new QVBoxLayout(pagina);
        b = boton(texto, nombre, ayuda, pagina);
        auto *fila = new QHBoxLayout;
        fila->addWidget(b);
        fila->addStretch();
        l->addLayout(fila);
        area = new QPlainTextEdit(pagina);
        area->setObjectName(nombreArea);
        area->setLineWrapMode(QPlainTextEdit::NoWrap);
        l->addWidget(area, 1);
        pcPaginas->addTab(pagina, titulo);
    };
    paginaResultado(u"Optimizar tablas"_s, bOptimizar, u"&Optimizar"_s, u"bOptimizar"_s,
                    u"Optimiza las tablas de la aplicación"_s, txtOptimizar, u"txtOptimizar"_s);
    paginaResultado(u"Analizar tablas"_s, bAnalizar, u"&Analizar"_s, u"bAnalizar"_s,
                    u"Analiza las tablas de la aplicación"_s, txtAnalizar, u"txtAnalizar"_s);

    // "Vaciar tablas"
    auto *pagVaciar = new QWidget;
    auto *lVaciar = new QGridLayout(pagVaciar);
    bMostrarTablasVaciar = boton(u"<< Mostrar tablas"_s, u"bMostrarTablasVaciar"_s,
                                 u"Muestra las tablas para seleccionar"_s, pagVaciar);
    lsTablasVaciar = listaTablas(u"lsTablasVaciar"_s, pagVaciar);
    opReiniciarContador = new QCheckBox(u"Reiniciar contador autoincremento a 1"_s, pagVaciar);
    opReiniciarContador->setObjectName(u"opReiniciarContador"_s);
    bEliminarContenido = boton(u"Eliminar contenido"_s, u"bEliminarContenido"_s, {}, pagVaciar);
    auto *lblAtencion = new QLabel(u"Atención: proceda con precaución pues será eliminado el "
                                   "contenido de las tablas seleccionadas y ya no podrá ser "
                                   "recuperado"_s,
                                   pagVaciar);
    lblAtencion->setWordWrap(true);
    lVaciar->addWidget(new QLabel(u"Seleccione las tablas a vaciar"_s, pagVaciar), 0, 0);
    // The list spans rows 1 to 5 of column 0 while the controls stack in column 1. Row 5 stretches
    // to take the spare height.
    lVaciar->addWidget(lsTablasVaciar, 1, 0, 5, 1);
    lVaciar->addWidget(bMostrarTablasVaciar, 1, 1);
    lVaciar->addWidget(opReiniciarContador, 2, 1);
    lVaciar->addWidget(bEliminarContenido, 3, 1);
    lVaciar->addWidget(lblAtencion, 4, 1);
    lVaciar->setRowStretch(5, 1);
    pcPaginas->addTab(pagVaciar, u"Vaciar tablas"_s);

    // "Tipo de BD"
    auto *pagTipo = new QWidget;
    auto *lTipo = new QGridLayout(pagTipo);
    bMostrarTablasTipo = boton(u"<< Mostrar tablas"_s, u"bMostrarTablasTipo"_s,
                               u"Muestra las tablas para seleccionar"_s, pagTipo);
    lsTablasTipo = listaTablas(u"lsTablasTipo"_s, pagTipo);
    lsTipo = new QComboBox(pagTipo);
    lsTipo->setObjectName(u"lsTipo"_s);
    lsTipo->addItems(tiposTabla());
    // With index -1 no engine is chosen, so bCambiarTipoClick refuses until the user picks one.
    lsTipo->setCurrentIndex(-1);
    bCambiarTipo = boton(u"Cambiar tipo"_s, u"bCambiarTipo"_s, {}, pagTipo);
    barraProgreso = new QProgressBar(pagTipo);
    barraProgreso->setObjectName(u"barraProgreso"_s);
    barraProgreso->setValue(0);
    lTipo->addWidget(new QLabel(u"Seleccione las tablas a cambiar el tipo:"_s, pagTipo), 0, 0);
    lTipo->addWidget(lsTablasTipo, 1, 0, 5, 1);
    lTipo->addWidget(bMostrarTablasTipo, 1, 1);
    lTipo->addWidget(new QLabel(u"Nuevo tipo"_s, pagTipo), 2, 1);
    lTipo->addWidget(lsTipo, 3, 1);
    lTipo->addWidget(bCambiarTipo, 4, 1);
    lTipo->setRowStretch(5, 1);
    // The progress bar sits under both columns, apart from the stretching row above it.
    lTipo->addWidget(barraProgreso, 6, 0, 1, 2);
    pcPaginas->addTab(pagTipo, u"Tipo de BD"_s);
    pcPaginas->setCurrentIndex(0);

    BCerrar = boton(u"&Cerrar"_s, u"BCerrar"_s, {}, this);
    auto *filaCerrar = new QHBoxLayout;
    filaCerrar->addStretch();
    filaCerrar->addWidget(BCerrar);
    principal->addLayout(filaCerrar);
    resize(760, 520);

    // The connections are made after all tabs exist, because the button pointers are only set once
    // their tab has been built.
    connect(bScript, &QPushButton::clicked, this, &TformUtilidadesBD::bScriptClick);
    connect(bTablas, &QPushButton::clicked, this, &TformUtilidadesBD::bTablasClick);
    connect(bDescTablas, &QPushButton::clicked, this, &TformUtilidadesBD::bDescTablasClick);
    connect(bInfoTablas, &QPushButton::clicked, this, &TformUtilidadesBD::bInfoTablasClick);
    connect(bVariables, &QPushButton::clicked, this, &TformUtilidadesBD::bVariablesClick);
    connect(bEstadoBD, &QPushButton::clicked, this, &TformUtilidadesBD::bEstadoBDClick);
    connect(bCatalogos, &QPushButton::clicked, this, &TformUtilidadesBD::bCatalogosClick);
    connect(bGuardar, &QPushButton::clicked, this, &TformUtilidadesBD::bGuardarClick);
    connect(bOptimizar, &QPushButton::clicked, this, &TformUtilidadesBD::bOptimizarClick);
    connect(bAnalizar, &QPushButton::clicked, this, &TformUtilidadesBD::bAnalizarClick);
    connect(bMostrarTablasVaciar, &QPushButton::clicked, this,
            &TformUtilidadesBD::bMostrarTablasVaciarClick);
    connect(bEliminarContenido, &QPushButton::clicked, this,
            &TformUtilidadesBD::bEliminarContenidoClick);
    connect(bMostrarTablasTipo, &QPushButton::clicked, this,
            &TformUtilidadesBD::bMostrarTablasTipoClick);
    connect(bCambiarTipo, &QPushButton::clicked, this, &TformUtilidadesBD::bCambiarTipoClick);
    // "&Cerrar" rejects the dialog.
    connect(BCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

void TformUtilidadesBD::mostrarErrorBD()
{
    // The text shown is the connection's last error, so this must be called straight after the
    // failed statement, before any other statement runs.
    mensajes().error(md().bd.ultimoError().texto);
}

bool TformUtilidadesBD::leerTablas(QStringList &tablas)
{
    // The list is cleared first, so after a failure the caller holds an empty list as well as
    // false.
    tablas.clear();
    TablaResultado t;
    if (!md().bd.consultar(u"show tables"_s, t)) {
        mostrarErrorBD();
        return false;
    }
    // Only the first column is read: SHOW TABLES answers one column, whose name varies with the
    // database.
    for (qsizetype i = 0; i < t.filas(); ++i)
        tablas.append(t.columna(0).comoTexto(i));
    return true;
}

void TformUtilidadesBD::porTabla(
        const QString &orden,
        const std::function<void(const QString &tabla, const TablaResultado &respuesta,
                                 QStringList &lineas)> &linea)
{
    // The area is emptied before anything runs, so a failure in leerTablas leaves it blank.
    txtScript->clear();
    QStringList tablas;
    if (!leerTablas(tablas))
        return;
    QStringList lineas;
    for (const QString &tabla : tablas) {
        TablaResultado t;
        // The statement is the prefix in orden followed by the quoted table name, for example
        // "desc " plus the quoted name of a table called cliente.
        if (!md().bd.consultar(orden + citar(tabla), t)) {
            // Lines made for the tables before the failing one stay visible under the error
            // message.
            txtScript->setPlainText(lineas.join(u'\n'));
            mostrarErrorBD();
            return;
        }
        linea(tabla, t, lineas);
    }
    txtScript->setPlainText(lineas.join(u'\n'));
}

void TformUtilidadesBD::bScriptClick()
{
    porTabla(u"show create table "_s,
             [](const QString &, const TablaResultado &t, QStringList &lineas) {
                 // Two blank lines separate the script of one table from the next.
                 lineas << QString() << QString();
                 // SHOW CREATE TABLE answers the name first and the statement second. An answer
                 // without the second column adds only the blank lines.
                 if (t.filas() > 0 && t.columnas() > 1)
                     lineas << t.columna(1).comoTexto(0);
             });
}

void TformUtilidadesBD::bTablasClick()
{
    txtScript->clear();
    QStringList tablas;
    if (leerTablas(tablas))
        txtScript->setPlainText(tablas.join(u'\n'));
}

void TformUtilidadesBD::bDescTablasClick()
{
    porTabla(u"desc "_s, [](const QString &tabla, const TablaResultado &t, QStringList &lineas) {
        // Each table gets a heading: two blank lines and then its name.
        lineas << QString() << QString() << tabla;
        // Field, type, null, key, default and extra.
        for (qsizetype fila = 0; fila < t.filas(); ++fila) {
            QStringList valores;
            // At most six columns are taken, and fewer if the answer has fewer.
            for (int c = 0; c < 6 && c < t.columnas(); ++c)
                valores << entreCorchetes(t.columna(c), fila);
            // Values are joined by two spaces, for example [id]  [int]  [NO]  [PRI]  []
            // [auto_increment].
            lineas << valores.join(u"  "_s);
        }
    });
}

void TformUtilidadesBD::bInfoTablasClick()
{
    txtScript->clear();
    TablaResultado t;
    if (!md().bd.consultar(u"show table status"_s, t)) {
        mostrarErrorBD();
        return;
    }
    // The listing opens with two blank lines, the same as the per-table listings.
    QStringList lineas {QString(), QString()};
    qint64 datos = 0;
    qint64 indices = 0;
    qint64 filas = 0;
    // Columns are looked up only when there are rows. With none, only the totals are written, all
    // 0.
    if (t.filas() > 0) {
        const ColumnaResultado &nombre = columna(t, u"Name");
        const ColumnaResultado &motor = columna(t, u"Engine");
        const ColumnaResultado &nFilas = columna(t, u"Rows");
        const ColumnaResultado &longDatos = columna(t, u"Data_length");
        const ColumnaResultado &longIndices = columna(t, u"Index_length");
        const ColumnaResultado &creacion = columna(t, u"Create_time");
        const ColumnaResultado &colacion = columna(t, u"Collation");
        for (qsizetype i = 0; i < t.filas(); ++i) {
            lineas << QStringList {entreCorchetes(nombre, i),      entreCorchetes(motor, i),
                                   entreCorchetes(nFilas, i),      entreCorchetes(longDatos, i),
                                   entreCorchetes(longIndices, i), entreCorchetes(creacion, i)}
                                    .join(u"  "_s)
                            + entreCorchetes(colacion, i);
            // The three totals add up the values of every listed table.
            datos += entero(longDatos, i);
            indices += entero(longIndices, i);
            filas += entero(nFilas, i);
        }
    }
    // The totals follow three blank lines and a banner, whether or not any table was listed.
    lineas << QString() << QString() << QString() << u"------------ TOTALES -----------"_s
           << u"Tamaño total datos: "_s + QString::number(datos)
           << u"Tamaño total índices: "_s + QString::number(indices)
           << u"Filas totales: "_s + QString::number(filas);
    txtScript->setPlainText(lineas.join(u'\n'));
}

void TformUtilidadesBD::listarPares(const QString &sentencia)
{
    txtScript->clear();
    TablaResultado t;
    if (!md().bd.consultar(sentencia, t)) {
        mostrarErrorBD();
        return;
    }
    QStringList lineas;
    for (qsizetype i = 0; i < t.filas(); ++i)
        lineas << t.columna(0).comoTexto(i) + u" = "_s + t.columna(1).comoTexto(i);
    txtScript->setPlainText(lineas.join(u'\n'));
}

void TformUtilidadesBD::bVariablesClick()
{
    listarPares(u"show variables"_s);
}

void TformUtilidadesBD::bEstadoBDClick()
{
    listarPares(u"show status"_s);
}

void TformUtilidadesBD::bCatalogosClick()
{
    txtScript->clear();
    TablaResultado t;
    // SHOW DATABASES answers one name per row, and each row becomes one line.
    if (!md().bd.consultar(u"show databases"_s, t)) {
        mostrarErrorBD();
        return;
    }
    QStringList lineas;
    for (qsizetype i = 0; i < t.filas(); ++i)
        lineas << t.columna(0).comoTexto(i);
    txtScript->setPlainText(lineas.join(u'\n'));
}

void TformUtilidadesBD::bGuardarClick()
{
    // The filter pairs each description with its pattern, separated by '|'. "txt" is the extension
    // given by default.
    const PeticionFichero peticion {
            .padre = this,
            .titulo = u"Guardar resultado Script/Tablas"_s,
            .filtro = ExportadorLista::filtroDialogo(
                    u"Archivo de texto (*.txt)|*.txt|Script SQL (*.sql)|*.sql|Todos los "
                    "archivos|*.*"),
            .extension = u"txt"_s,
            .carpeta = {},
            .nombre = {},
    };
    const QString ruta = ExportadorLista::elegirFichero(peticion);
    // An empty path writes nothing. guardarEn reports its own failure, so its result is not needed
    // here.
    if (!ruta.isEmpty())
        (void)guardarEn(ruta);
}

bool TformUtilidadesBD::guardarEn(const QString &ruta)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file untouched.
    QSaveFile fichero(ruta);
    // The steps short-circuit: a failed open skips the write, and a failed write skips the commit.
    // The error string comes from whichever step failed. Text mode converts line endings on
    // platforms that use CRLF.
    if (!fichero.open(QIODevice::WriteOnly | QIODevice::Text)
        || fichero.write(txtScript->toPlainText().toUtf8()) < 0 || !fichero.commit()) {
        mensajes().error(u"No se ha podido guardar el fichero "_s + ruta + u": "_s
                         + fichero.errorString());
        return false;
    }
    return true;
}

void TformUtilidadesBD::optimizarOAnalizar(const QString &sentencia, QPlainTextEdit *destino)
{
    // The destination is emptied even when the table list then fails.
    destino->clear();
    QStringList tablas;
    if (!leerTablas(tablas))
        return;
    // espera lives until the function returns, so it covers every statement of the loop, including
    // an early return.
    const Conexion::EsperaLarga espera(md().bd);
    for (const QString &tabla : tablas) {
        TablaResultado t;
        if (!md().bd.consultar(sentencia + citar(tabla), t)) {
            mostrarErrorBD();
            return;
        }
        // The server may answer more than one row per table: a note, then the status.
        const int cTabla = t.indice(u"Table");
        const int cTipo = t.indice(u"Msg_type");
        const int cTexto = t.indice(u"Msg_text");
        // An answer that lacks any of the three columns is skipped without a message, and the next
        // table is processed.
        if (cTabla < 0 || cTipo < 0 || cTexto < 0)
            continue;
        // Each answer row gives one line: table, message type and text, separated by spaces, for
        // example "db.cliente status OK".
        for (qsizetype i = 0; i < t.filas(); ++i)
            destino->appendPlainText(t.columna(cTabla).comoTexto(i) + u' '
                                     + t.columna(cTipo).comoTexto(i) + u' '
                                     + t.columna(cTexto).comoTexto(i));
    }
}

void TformUtilidadesBD::bOptimizarClick()
{
    optimizarOAnalizar(u"optimize table "_s, txtOptimizar);
}

void TformUtilidadesBD::bAnalizarClick()
{
    optimizarOAnalizar(u"analyze table "_s, txtAnalizar);
}

void TformUtilidadesBD::mostrarTablas(QListWidget *lista)
{
    // The list is refilled from scratch, so ticks from a previous listing are lost.
    lista->clear();
    QStringList tablas;
    if (!leerTablas(tablas))
        return;
    for (const QString &tabla : tablas) {
        auto *elemento = new QListWidgetItem(tabla, lista);
        // Items are enabled and checkable but not selectable, so only the tick marks a table for
        // seleccionadas.
        elemento->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        elemento->setCheckState(Qt::Unchecked);
    }
}

void TformUtilidadesBD::bMostrarTablasVaciarClick()
{
    mostrarTablas(lsTablasVaciar);
}

void TformUtilidadesBD::bMostrarTablasTipoClick()
{
    mostrarTablas(lsTablasTipo);
}

QStringList TformUtilidadesBD::seleccionadas(const QListWidget *lista)
{
    QStringList nombres;
    for (int i = 0; i < lista->count(); ++i) {
        if (lista->item(i)->checkState() == Qt::Checked)
            nombres << lista->item(i)->text();
    }
    return nombres;
}

bool TformUtilidadesBD::confirmar(const QString &primera, const QString &segunda,
                                  const QStringList &tablas)
{
    // The first question carries the count: three ticked tables ask about "3 tablas?". With
    // nothing ticked it asks about 0 tables; if the user goes on, the caller's loop has nothing to
    // run.
    if (!mensajes().preguntaSiNo(primera + QString::number(tablas.size()) + u" tablas?"_s))
        return false;
    // The second question goes on with "No".
    return !mensajes().preguntaSiNo(segunda + tablas.join(u", "_s)
                                    + u".\n\n · Pulse \"No\" para continuar. \n · Pulse "
                                      "\"Sí\" para anular el proceso."_s);
}

bool TformUtilidadesBD::vaciarTabla(const QString &tabla, bool reiniciar)
{
    Conexion &bd = md().bd;
    // Emptying always restarts the counter: unless a restart is asked for, the one it had is
    // put back.
    qint64 contador = 0;
    // The counter is read before the truncate, from the Auto_increment value of the row whose Name
    // matches exactly.
    if (!reiniciar) {
        TablaResultado estado;
        if (!bd.consultar(u"show table status"_s, estado))
            return false;
        const int cNombre = estado.indice(u"Name");
        const int cContador = estado.indice(u"Auto_increment");
        // The column checks sit in the loop condition, so a missing column reads no row and leaves
        // contador at 0.
        for (qsizetype i = 0; cNombre >= 0 && cContador >= 0 && i < estado.filas(); ++i) {
            if (estado.columna(cNombre).comoTexto(i) == tabla)
                contador = entero(estado.columna(cContador), i);
        }
    }
    if (!bd.ejecutar(u"truncate table "_s + citar(tabla)))
        return false;
    if (reiniciar)
        return bd.ejecutar(u"ALTER TABLE "_s + citar(tabla) + u" AUTO_INCREMENT = 1"_s);
    // A counter of 0 or 1 needs no ALTER, because the restart already leaves it at 1. For example,
    // Auto_increment 57 gives "AUTO_INCREMENT = 57" after the truncate.
    if (contador > 1)
        return bd.ejecutar(u"ALTER TABLE "_s + citar(tabla) + u" AUTO_INCREMENT = "_s
                           + QString::number(contador));
    return true;
}

void TformUtilidadesBD::bEliminarContenidoClick()
{
    // The permission check comes before the selection is read or any question is asked.
    if (!tienePermisoMenu(u"UtilidadesBD"_s, true))
        return;
    const QStringList tablas = seleccionadas(lsTablasVaciar);
    if (!confirmar(u"¿Está seguro que desea eliminar el contenido de "_s,
                   u"Se va a eliminar el contenido de las siguientes tablas: "_s, tablas))
        return;
    const Conexion::EsperaLarga espera(md().bd);
    // The check box is read once, so every table in this run gets the same counter treatment.
    const bool reiniciar = opReiniciarContador->isChecked();
    for (const QString &tabla : tablas) {
        // The run stops at the first failing table. Tables emptied before it stay empty, and no
        // success message is shown.
        if (!vaciarTabla(tabla, reiniciar)) {
            mostrarErrorBD();
            return;
        }
    }
    mensajes().informacion(
            u"Se ha eliminado el contenido de las tablas seleccionadas correctamente."_s);
}

void TformUtilidadesBD::bCambiarTipoClick()
{
    if (!tienePermisoMenu(u"UtilidadesBD"_s, true))
        return;
    const QString tipo = lsTipo->currentText();
    // Index -1 means no engine was chosen. The text is also checked against tiposTabla, because it
    // goes into the statement without quoting.
    if (lsTipo->currentIndex() < 0 || !tiposTabla().contains(tipo)) {
        mensajes().informacion(u"Debe indicar el nuevo tipo de tabla."_s);
        lsTipo->setFocus();
        return;
    }
    const QStringList tablas = seleccionadas(lsTablasTipo);
    // A merge table holds no rows of its own: a table with rows would lose them all.
    if (tipo == u"MRG_MYISAM") {
        for (const QString &tabla : tablas) {
            TablaResultado t;
            // "limit 1" reads at most one row, which is enough to tell an empty table from one
            // with data.
            if (!md().bd.consultar(u"select 1 from "_s + citar(tabla) + u" limit 1"_s, t)) {
                mostrarErrorBD();
                return;
            }
            // The first table found with rows stops the whole action before any question, so no
            // table changes.
            if (!t.vacia()) {
                mensajes().aviso(u"La tabla ["_s + tabla
                                 + u"] contiene datos y no puede convertirse a MRG_MYISAM."_s);
                return;
            }
        }
    }
    if (!confirmar(u"¿Está seguro que desea cambiar el tipo de "_s,
                   u"Se va a cambiar el tipo de las siguientes tablas: "_s, tablas))
        return;
    const Conexion::EsperaLarga espera(md().bd);
    // The range equals the number of tables, and the bar moves one step per ALTER: with 3 tables
    // it shows 1/3, 2/3, 3/3.
    barraProgreso->setRange(0, static_cast<int>(tablas.size()));
    barraProgreso->setValue(0);
    for (qsizetype i = 0; i < tablas.size(); ++i) {
        if (!md().bd.ejecutar(u"ALTER TABLE "_s + citar(tablas[i]) + u" ENGINE = "_s + tipo)) {
            mostrarErrorBD();
            // Tables altered before a failure keep their new engine, and the bar shows how many
            // were altered.
            return;
        }
        barraProgreso->setValue(static_cast<int>(i + 1));
    }
    mensajes().informacion(u"El proceso ha finalizado correctamente."_s);
}

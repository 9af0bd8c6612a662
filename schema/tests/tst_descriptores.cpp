// The table descriptors against the creation script: same tables, same columns in the same
// order, same types and sizes, and the unique keys behind the duplicate messages.

#include "DescriptorTabla.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using esquema::Tipo;

// Registers esquema::Tipo as a metatype so that the "tipo" data column of columnasSenaladas_data
// can hold it and QFETCH can read it back.
Q_DECLARE_METATYPE(esquema::Tipo)

namespace {

// One column as read from a CREATE TABLE element. tamano stays 0 when the type has no
// parenthesised size, because toInt of an empty capture gives 0. noNulo is also set by an inline
// or table-level PRIMARY KEY, not only by NOT NULL.
struct ColumnaGuion
{
    QString nombre;
    QString tipo; // lower case, without the size
    int tamano = 0;
    bool noNulo = false;
    bool clavePrimaria = false;
    bool autoIncremento = false;
};

// One CREATE TABLE of the script. clavesUnicas holds one column list per UNIQUE element, in script
// order. indices is filled only by CREATE INDEX statements that come after this table's CREATE.
struct TablaGuion
{
    QString nombre;
    QList<ColumnaGuion> columnas;
    QList<QStringList> clavesUnicas;
    QList<QStringList> indices; // CREATE INDEX statements after the table
    QString opciones; // what follows the closing parenthesis
};

// The path is the QUENVALIA_ESQUEMA_FUENTE directory plus "/" plus the name. A file that cannot be
// opened gives an empty string, which the callers turn into a failure through their isEmpty
// checks. An empty file would look the same.
QString leerFichero(const QString &nombre)
{
    QFile fichero(QStringLiteral(QUENVALIA_ESQUEMA_FUENTE) + u'/' + nombre);
    if (!fichero.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(fichero.readAll());
}

// Declared ahead because separarSentencias calls it before its definition.
QStringList separarPorPuntoYComa(const QString &texto);

// The statements as the program's script runner sees them: split on ";" outside quotes and
// comments, comments dropped, blank pieces left out; a line "DELIMITER xx" makes "xx" the end
// of the statements after it (trigger bodies).
QStringList separarSentencias(const QString &texto)
{
    // sentencias collects the statements in script order. delimitador is the current statement
    // end. tramo gathers the lines read since the last DELIMITER line, or since the start.
    QStringList sentencias;
    QString delimitador = u";"_s;
    QString tramo;
    const auto cerrarTramo = [&] {
        if (delimitador == u";"_s) {
            sentencias << separarPorPuntoYComa(tramo);
        } else {
            for (const QString &trozo : tramo.split(delimitador)) {
                // Comments before a trigger go with it; only its statement counts.
                QStringList lineas;
                for (const QString &l : trozo.split(u'\n')) {
                    if (!l.trimmed().startsWith(u"--"_s))
                        lineas << l;
                }
                const QString sentencia = lineas.join(u'\n').trimmed();
                if (!sentencia.isEmpty())
                    sentencias << sentencia;
            }
        }
        // Cleared so that the text before a DELIMITER line is not split again under the new
        // delimiter.
        tramo.clear();
    };
    for (const QString &linea : texto.split(u'\n')) {
        if (linea.trimmed().startsWith(u"DELIMITER "_s, Qt::CaseInsensitive)) {
            // The pending text is closed with the old delimiter before switching. Statements above
            // "DELIMITER $$" are therefore still split on ";".
            cerrarTramo();
            // mid(10) drops the ten characters of "DELIMITER ". For example "DELIMITER $$" leaves
            // "$$", and "DELIMITER ;" returns to the normal splitter. The DELIMITER line itself
            // never reaches a statement.
            delimitador = linea.trimmed().mid(10).trimmed();
            continue;
        }
        tramo += linea + u'\n';
    }
    // Closes the text after the last DELIMITER line, or the whole text when there was none.
    cerrarTramo();
    return sentencias;
}

QStringList separarPorPuntoYComa(const QString &texto)
{
    QStringList sentencias;
    QString actual;
    // comilla is the quote character that is open; a null QChar means outside any quote.
    QChar comilla;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        const QChar siguiente = i + 1 < texto.size() ? texto.at(i + 1) : QChar();
        if (!comilla.isNull()) {
            actual += c;
            // Inside single or double quotes a backslash copies the next character too, so an
            // escaped quote does not close the string. Inside backticks a backslash is an ordinary
            // character. A doubled quote such as 'it''s' closes and reopens the string, which
            // leaves the same text.
            if (c == u'\\' && comilla != u'`') {
                actual += siguiente;
                ++i;
            } else if (c == comilla) {
                comilla = QChar();
            }
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            comilla = c;
            actual += c;
        } else if ((c == u'-' && siguiente == u'-') || c == u'#') {
            while (i < texto.size() && texto.at(i) != u'\n')
                ++i;
            actual += u'\n';
        } else if (c == u'/' && siguiente == u'*') {
            const qsizetype fin = texto.indexOf(u"*/"_s, i + 2);
            i = fin < 0 ? texto.size() : fin + 1;
            actual += u' ';
        } else if (c == u';') {
            // Only non-blank pieces count, so ";;" or a trailing ";" adds nothing.
            if (!actual.trimmed().isEmpty())
                sentencias << actual.trimmed();
            actual.clear();
        } else {
            actual += c;
        }
    }
    // A last statement without a closing ";" is still returned.
    if (!actual.trimmed().isEmpty())
        sentencias << actual.trimmed();
    return sentencias;
}

// Splits on the commas that are not inside parentheses.
QStringList separarElementos(const QString &cuerpo)
{
    QStringList elementos;
    QString actual;
    // nivel is the parenthesis depth. Only commas at depth 0 split. For example "a int, b
    // decimal(10,2), UNIQUE (a,b)" gives three elements.
    int nivel = 0;
    for (const QChar c : cuerpo) {
        if (c == u'(')
            ++nivel;
        else if (c == u')')
            --nivel;
        if (c == u',' && nivel == 0) {
            elementos << actual.trimmed();
            actual.clear();
        } else {
            actual += c;
        }
    }
    if (!actual.trimmed().isEmpty())
        elementos << actual.trimmed();
    return elementos;
}

// Takes the text between the first "(" and the last ")", splits it on commas, trims each name and
// removes backticks. For example "UNIQUE KEY u (`nombre`, `cif`)" gives ["nombre", "cif"].
QStringList nombresEntreParentesis(const QString &texto)
{
    const qsizetype desde = texto.indexOf(u'(');
    const qsizetype hasta = texto.lastIndexOf(u')');
    QStringList nombres = texto.mid(desde + 1, hasta - desde - 1).split(u',');
    for (QString &nombre : nombres)
        nombre = nombre.trimmed().remove(u'`');
    return nombres;
}

// Reads the CREATE TABLE statements. Anything else in the script is returned in ajenas.
QList<TablaGuion> leerGuion(const QString &texto, QStringList *ajenas)
{
    // The statements are tried in this order: trigger, index, ALTER, CREATE. Because tablas grows
    // only as CREATEs are met, a trigger, index or ALTER is accepted only for a table created
    // earlier in the script. Group 3 cannot contain ")", so group 2 ends at the last ")" of the
    // statement. Group 3 keeps the storage options that follow it.
    static const QRegularExpression crear(
            u"^CREATE TABLE IF NOT EXISTS `?(\\w+)`? \\((.*)\\)([^)]*)$"_s,
            QRegularExpression::DotMatchesEverythingOption);
    // The name may be in backticks, then the type word, an optional "(digits)" size and the rest.
    // A size with a comma does not fit the size group and ends up in the rest, with tamano 0.
    static const QRegularExpression columna(u"^`?(\\w+)`?\\s+(\\w+)(?:\\((\\d+)\\))?(.*)$"_s,
                                            QRegularExpression::DotMatchesEverythingOption);
    // An index of a table created before it, added to existing databases too.
    static const QRegularExpression indice(
            u"^CREATE INDEX IF NOT EXISTS (\\w+) ON (\\w+) (\\([^)]*\\))$"_s);
    static const QRegularExpression alterar(u"^ALTER TABLE (\\w+) (.*)$"_s,
                                            QRegularExpression::DotMatchesEverythingOption);
    // A column added, or widened, in databases made before it.
    static const QRegularExpression nueva(
            u"^(?:ADD COLUMN IF NOT EXISTS|MODIFY COLUMN) (\\w+)\\s+(\\w+)(?:\\((\\d+)\\))?$"_s);
    QList<TablaGuion> tablas;
    // A trigger of a table created before it.
    static const QRegularExpression disparador(
            u"^CREATE TRIGGER IF NOT EXISTS (\\w+) BEFORE (?:UPDATE|DELETE) ON (\\w+)\\s"_s);
    for (const QString &sentencia : separarSentencias(texto)) {
        // Only the trigger's table is checked, and the regex needs whitespace after the table
        // name. The trigger body is not examined.
        if (const QRegularExpressionMatch md = disparador.match(sentencia); md.hasMatch()) {
            if (std::none_of(tablas.begin(), tablas.end(),
                             [&](const TablaGuion &g) { return g.nombre == md.captured(2); }))
                *ajenas << sentencia;
            continue;
        }
        if (const QRegularExpressionMatch mi = indice.match(sentencia); mi.hasMatch()) {
            // The index's column names go into that table's indices; columnas later requires each
            // of them to be one of the table's columns.
            auto t = std::find_if(tablas.begin(), tablas.end(),
                                  [&](const TablaGuion &g) { return g.nombre == mi.captured(2); });
            if (t == tablas.end())
                *ajenas << sentencia;
            else
                t->indices << nombresEntreParentesis(mi.captured(3));
            continue;
        }
        // Columns added to (or widened in) databases made before them: each one already in
        // the table's CREATE, with the same type and size.
        if (const QRegularExpressionMatch ma = alterar.match(sentencia); ma.hasMatch()) {
            // If the ALTER names a table not created yet, t is end(), declarada is false for every
            // element, and all of them go to ajenas.
            const auto t = std::find_if(tablas.begin(), tablas.end(), [&](const TablaGuion &g) {
                return g.nombre == ma.captured(1);
            });
            for (const QString &elemento : separarElementos(ma.captured(2))) {
                const QRegularExpressionMatch mn = nueva.match(elemento.trimmed());
                // The ALTER column must already be in the CREATE with the same name, lower-cased
                // type and size. A missing size is 0 on both sides. For example "ADD COLUMN IF NOT
                // EXISTS email1 varchar(100)" passes only if the CREATE has email1 varchar(100).
                // Names are compared case-sensitively.
                const bool declarada = t != tablas.end() && mn.hasMatch()
                        && std::any_of(t->columnas.begin(), t->columnas.end(),
                                       [&](const ColumnaGuion &c) {
                                           return c.nombre == mn.captured(1)
                                                   && c.tipo == mn.captured(2).toLower()
                                                   && c.tamano == mn.captured(3).toInt();
                                       });
                if (!declarada)
                    *ajenas << elemento;
            }
            continue;
        }
        // Any statement that is none of the four accepted forms is reported whole in ajenas.
        const QRegularExpressionMatch m = crear.match(sentencia);
        if (!m.hasMatch()) {
            *ajenas << sentencia;
            continue;
        }
        TablaGuion tabla;
        tabla.nombre = m.captured(1);
        // simplified() collapses line breaks and repeated spaces into single spaces, so that
        // mismasTablas can compare the options as one fixed line.
        tabla.opciones = m.captured(3).simplified();
        for (const QString &elemento : separarElementos(m.captured(2))) {
            // Elements are told apart by their upper-cased start. UNIQUE gives a key. PRIMARY KEY
            // marks columns that are already listed, so it only takes effect after the column
            // definitions. Anything else must fit the column regex.
            const QString mayusculas = elemento.toUpper();
            if (mayusculas.startsWith(u"UNIQUE"_s)) {
                tabla.clavesUnicas << nombresEntreParentesis(elemento);
            } else if (mayusculas.startsWith(u"PRIMARY KEY"_s)) {
                // Every column named in a table-level PRIMARY KEY becomes both primary and not
                // null. Names that match no parsed column are ignored.
                for (const QString &nombre : nombresEntreParentesis(elemento)) {
                    for (ColumnaGuion &c : tabla.columnas) {
                        if (c.nombre == nombre)
                            c.clavePrimaria = c.noNulo = true;
                    }
                }
            } else if (const QRegularExpressionMatch mc = columna.match(elemento); mc.hasMatch()) {
                // The rest of the definition is upper-cased so the flags are found in any case.
                // For example "nombre varchar(100) NOT NULL" gives {"nombre", "varchar", 100,
                // true, false, false}. An inline PRIMARY KEY also sets noNulo.
                const QString resto = mc.captured(4).toUpper();
                tabla.columnas << ColumnaGuion {mc.captured(1),
                                                mc.captured(2).toLower(),
                                                mc.captured(3).toInt(),
                                                resto.contains(u"NOT NULL"_s)
                                                        || resto.contains(u"PRIMARY KEY"_s),
                                                resto.contains(u"PRIMARY KEY"_s),
                                                resto.contains(u"AUTO_INCREMENT"_s)};
            } else {
                *ajenas << elemento;
            }
        }
        tablas << tabla;
    }
    return tablas;
}

// tipoSql must already be lower case, as leerGuion stores it. Several SQL types map to one Tipo
// (text, mediumtext and longtext all give TextoLargo), so the descriptors cannot tell them apart.
// value() of an absent key gives a default Tipo, so the result only means something when *conocido
// is true.
Tipo tipoDe(const QString &tipoSql, bool *conocido)
{
    static const QHash<QString, Tipo> tipos {
            {u"bigint"_s, Tipo::Entero64},     {u"int"_s, Tipo::Entero32},
            {u"double"_s, Tipo::Real},         {u"varchar"_s, Tipo::Texto},
            {u"text"_s, Tipo::TextoLargo},     {u"mediumtext"_s, Tipo::TextoLargo},
            {u"longtext"_s, Tipo::TextoLargo}, {u"date"_s, Tipo::Fecha},
            {u"time"_s, Tipo::Hora},           {u"datetime"_s, Tipo::FechaHora},
            {u"blob"_s, Tipo::Binario},        {u"mediumblob"_s, Tipo::Binario},
            {u"longblob"_s, Tipo::Binario},
    };
    *conocido = tipos.contains(tipoSql);
    return tipos.value(tipoSql);
}

// Converts the descriptors' UTF-8 char pointers for comparison. A null pointer gives a null
// QString, which compares equal to the QString() used in the data rows.
QString texto(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// QtTest runs initTestCase before the other slots, and initTestCase fills the shared m_texto,
// m_guion and m_ajenas once. Each *_data slot feeds the test slot of the same name, which runs
// once per row.
class TstDescriptores : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void mismasTablas();
    void columnas_data();
    void columnas();
    void clavesUnicas_data();
    void clavesUnicas();
    void columnasSenaladas_data();
    void columnasSenaladas();
    void busquedas();
    void datosIniciales();

private:
    // Linear search by exact, case-sensitive name. It returns a pointer into m_guion, which stays
    // valid because nothing changes m_guion after initTestCase.
    const TablaGuion *tablaGuion(const QString &nombre) const;
    // Null when either the table or the column is missing; columnasSenaladas turns that into a
    // failed QVERIFY.
    const ColumnaGuion *columnaGuion(const QString &tabla, const QString &columna) const;

    // The raw script is kept for the comment-line check in mismasTablas. m_ajenas holds every
    // statement or element that leerGuion could not account for.
    QString m_texto;
    QList<TablaGuion> m_guion;
    QStringList m_ajenas;
};

const TablaGuion *TstDescriptores::tablaGuion(const QString &nombre) const
{
    for (const TablaGuion &t : m_guion) {
        if (t.nombre == nombre)
            return &t;
    }
    return nullptr;
}

const ColumnaGuion *TstDescriptores::columnaGuion(const QString &tabla,
                                                  const QString &columna) const
{
    if (const TablaGuion *t = tablaGuion(tabla)) {
        for (const ColumnaGuion &c : t->columnas) {
            if (c.nombre == columna)
                return &c;
        }
    }
    return nullptr;
}

void TstDescriptores::initTestCase()
{
    m_texto = leerFichero(u"crear_tablas.sql"_s);
    // A failure in initTestCase stops the whole test run, so the other slots never work on an
    // unread script.
    QVERIFY2(!m_texto.isEmpty(), "crear_tablas.sql cannot be read");
    m_guion = leerGuion(m_texto, &m_ajenas);
}

// Every piece the script runner would run is one CREATE TABLE, and the tables are those of
// the descriptors, in the same order, with the same storage options.
void TstDescriptores::mismasTablas()
{
    // Any piece leerGuion could not place fails here, and all of them are printed, separated by
    // "---".
    QVERIFY2(m_ajenas.isEmpty(), qPrintable(m_ajenas.join(u"\n---\n"_s)));

    // Comments hold no semicolons or quotes, so that even a runner that does not know about
    // comments splits the script in the same places.
    for (const QString &linea : m_texto.split(u'\n')) {
        // Only lines whose trimmed text starts with "--" are checked; a comment after code on the
        // same line is not.
        if (linea.trimmed().startsWith(u"--"_s))
            QVERIFY2(!linea.contains(u';') && !linea.contains(u'\'') && !linea.contains(u'"'),
                     qPrintable(linea));
    }

    QStringList enGuion;
    for (const TablaGuion &t : m_guion) {
        enGuion << t.nombre;
        QCOMPARE(t.nombre, t.nombre.toLower());
        // Compared after simplified(), so the script may spread the options over several lines or
        // use extra spaces.
        QCOMPARE(t.opciones, u"ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_spanish_ci"_s);
    }
    QStringList enDescriptores;
    for (const esquema::Tabla &t : esquema::tablas())
        enDescriptores << texto(t.nombre);
    // QStringList comparison is element by element, so both the set of tables and their order must
    // match.
    QCOMPARE(enGuion, enDescriptores);
}

void TstDescriptores::columnas_data()
{
    QTest::addColumn<QString>("tabla");
    // One row per descriptor table, named after the table, so a failure shows which table.
    for (const esquema::Tabla &t : esquema::tablas())
        QTest::newRow(t.nombre) << texto(t.nombre);
}

void TstDescriptores::columnas()
{
    QFETCH(QString, tabla);
    const esquema::Tabla *descriptor = esquema::buscarTabla(tabla.toStdString());
    const TablaGuion *guion = tablaGuion(tabla);
    QVERIFY(descriptor);
    QVERIFY(guion);

    QStringList nombresGuion;
    for (const ColumnaGuion &c : guion->columnas)
        nombresGuion << c.nombre;
    // Every column of every CREATE INDEX of this table must be one of its CREATE columns.
    for (const QStringList &indice : guion->indices) {
        for (const QString &c : indice)
            QVERIFY2(nombresGuion.contains(c), qPrintable(u"índice sobre "_s + c));
    }
    QStringList nombresDescriptor;
    for (const esquema::Columna &c : descriptor->columnas)
        nombresDescriptor << texto(c.nombre);
    // Same names in the same order. Because the lists then have equal size, the loop below can
    // pair script column i with descriptor column i.
    QCOMPARE(nombresGuion, nombresDescriptor);

    int clavesPrimarias = 0;
    for (qsizetype i = 0; i < guion->columnas.size(); ++i) {
        const ColumnaGuion &g = guion->columnas.at(i);
        const esquema::Columna &d = descriptor->columnas[i];
        bool conocido = false;
        const Tipo tipo = tipoDe(g.tipo, &conocido);
        QVERIFY2(conocido, qPrintable(g.nombre + u": type "_s + g.tipo));
        QCOMPARE(int(d.tipo), int(tipo));
        QCOMPARE(d.tamano, g.tamano);
        // A Texto column must carry a size in the descriptor, just as varchar has one in the
        // script.
        if (d.tipo == Tipo::Texto)
            QVERIFY2(d.tamano > 0, qPrintable(g.nombre));
        // A column required by both the program and the table must be NOT NULL. A soloPrograma
        // column must be required in the descriptor and still nullable in the script.
        if (d.requerido && !d.soloPrograma)
            QVERIFY2(g.noNulo, qPrintable(g.nombre + u" is required but admits NULL"_s));
        // What only the program requires is left open in the table for rows stored by
        // other means.
        if (d.soloPrograma)
            QVERIFY2(d.requerido && !g.noNulo, qPrintable(g.nombre));
        // A code with a lookup names the table whose name it shows, and that table exists.
        QCOMPARE(d.seleccion != EntidadSeleccion::Ninguna, d.tablaNombre != nullptr);
        // The lookup table named by the column must itself be a descriptor table.
        if (d.tablaNombre)
            QVERIFY2(esquema::buscarTabla(d.tablaNombre), d.tablaNombre);
        // A warning of its own only where the column is required.
        if (d.mensajeRequerido)
            QVERIFY2(d.requerido, qPrintable(g.nombre));
        // Counts primary-key columns from either form of PRIMARY KEY. Exactly one is allowed per
        // table, so a table with a codigo column has codigo as its only key, and it must be bigint
        // and AUTO_INCREMENT.
        if (g.clavePrimaria)
            ++clavesPrimarias;
        if (g.nombre == u"codigo"_s) {
            QCOMPARE(g.tipo, u"bigint"_s);
            QVERIFY(g.clavePrimaria);
            QVERIFY(g.autoIncremento);
        }
    }
    QCOMPARE(clavesPrimarias, 1);

    // A duplicate can only be refused where there is a unique key, and then it has its text.
    QCOMPARE(!guion->clavesUnicas.isEmpty(), *descriptor->mensajeDuplicado != '\0');
}

void TstDescriptores::clavesUnicas_data()
{
    // Each row gives a table, its single unique key as column names in script order, and the
    // descriptor's duplicate message. An empty list and message mean no UNIQUE element.
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QStringList>("clave");
    QTest::addColumn<QString>("mensaje");

    QTest::newRow("material")
            << u"material"_s
            << QStringList {u"nombre"_s, u"codigotercero"_s, u"codigomarca"_s, u"codigomodelo"_s}
            << u"Ya existe un artículo con este nombre, proveedor, marca y modelo."_s;
    QTest::newRow("factura") << u"factura"_s << QStringList {u"numero"_s}
                             << u"Ya existe una factura con este número."_s;
    QTest::newRow("partetrabajo") << u"partetrabajo"_s << QStringList {u"numero"_s}
                                  << u"Ya existe un parte/albarán con este número."_s;
    QTest::newRow("tercero") << u"tercero"_s << QStringList {u"nombre"_s, u"cif"_s, u"tipo"_s}
                             << u"Ya existe un tercero con este nombre, cif y tipo."_s;
    QTest::newRow("familia") << u"familia"_s << QStringList {u"nombre"_s}
                             << u"Ya existe una familia con este nombre."_s;
    QTest::newRow("accion") << u"accion"_s << QStringList {u"nombre"_s}
                            << u"Ya existe una acción con este nombre."_s;
    QTest::newRow("marca") << u"marca"_s << QStringList {u"nombre"_s}
                           << u"Ya existe una marca con este nombre."_s;
    QTest::newRow("modelo") << u"modelo"_s << QStringList {u"nombre"_s}
                            << u"Ya existe un modelo con este nombre."_s;
    QTest::newRow("usuario") << u"usuario"_s << QStringList {u"nick"_s}
                             << u"Ya existe un usuario con este nick."_s;
    QTest::newRow("serie") << u"serie"_s << QStringList {u"nombre"_s, u"tabla"_s}
                           << u"Ya existe una serie con este nombre y tabla."_s;
    QTest::newRow("contador") << u"contador"_s << QStringList {u"tabla"_s, u"serie"_s}
                              << u"Ya existe un contador con esta tabla y serie."_s;
    // No unique key: the equipment register accepts any row.
    QTest::newRow("entradasalida") << u"entradasalida"_s << QStringList() << QString();
}

void TstDescriptores::clavesUnicas()
{
    QFETCH(QString, tabla);
    QFETCH(QStringList, clave);
    QFETCH(QString, mensaje);

    const TablaGuion *guion = tablaGuion(tabla);
    const esquema::Tabla *descriptor = esquema::buscarTabla(tabla.toStdString());
    QVERIFY(guion);
    QVERIFY(descriptor);
    // The table must have exactly that one key with the columns in that order; a second UNIQUE
    // element, or a reordered key, fails.
    QCOMPARE(guion->clavesUnicas,
             clave.isEmpty() ? QList<QStringList>() : QList<QStringList> {clave});
    QCOMPARE(texto(descriptor->mensajeDuplicado), mensaje);
}

void TstDescriptores::columnasSenaladas_data()
{
    // Spot checks on chosen columns. The descriptor's type, size, required flag, label and format
    // are checked, together with noNulo as read from the script. Rows are named "tabla.columna".
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QString>("columna");
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<int>("tamano");
    QTest::addColumn<bool>("requerido");
    QTest::addColumn<bool>("noNulo"); // in the script
    QTest::addColumn<QString>("etiqueta");
    QTest::addColumn<QString>("formato");

    // Taken from esquema::formatoMoneda, so that the money rows follow that constant rather than
    // repeating its text.
    const QString moneda = texto(esquema::formatoMoneda);

    QTest::newRow("usuario.nick") << u"usuario"_s << u"nick"_s << Tipo::Texto << 20 << true << true
                                  << u"Nick"_s << QString();
    QTest::newRow("usuario.codigo") << u"usuario"_s << u"codigo"_s << Tipo::Entero64 << 0 << false
                                    << true << u"Código"_s << QString();
    QTest::newRow("consultasql.codigo, no label")
            << u"consultasql"_s << u"codigo"_s << Tipo::Entero64 << 0 << false << true << QString()
            << QString();
    QTest::newRow("consultasql.sql, reserved word")
            << u"consultasql"_s << u"sql"_s << Tipo::TextoLargo << 0 << false << false << u"SQL"_s
            << QString();
    // Per-table counters have an empty series, so the key (tabla, serie) guards them too.
    QTest::newRow("contador.serie") << u"contador"_s << u"serie"_s << Tipo::Texto << 2 << false
                                    << true << u"Serie"_s << QString();
    QTest::newRow("contador.contador, no decimals")
            << u"contador"_s << u"contador"_s << Tipo::Entero64 << 0 << false << false
            << u"Contador"_s << u",0"_s;
    QTest::newRow("serie.codusuarioa, 32-bit") << u"serie"_s << u"codusuarioa"_s << Tipo::Entero32
                                               << 0 << false << false << QString() << QString();
    QTest::newRow("tipogasto.codusuariom, 32-bit")
            << u"tipogasto"_s << u"codusuariom"_s << Tipo::Entero32 << 0 << false << false
            << QString() << QString();
    // An empty CIF is "" and not NULL, or the key would let the same name and type repeat.
    QTest::newRow("tercero.cif") << u"tercero"_s << u"cif"_s << Tipo::Texto << 15 << false << true
                                 << u"CIF"_s << QString();
    QTest::newRow("tercero.tipo") << u"tercero"_s << u"tipo"_s << Tipo::Texto << 10 << false << true
                                  << u"Tipo"_s << QString();
    // A postcode keeps its leading zero: "08001", not 8001.
    QTest::newRow("tercero.cp, five digits") << u"tercero"_s << u"cp"_s << Tipo::Entero32 << 0
                                             << false << false << u"C.P."_s << u"00000"_s;
    QTest::newRow("tercero.porcentajedto") << u"tercero"_s << u"porcentajedto"_s << Tipo::Real << 0
                                           << false << false << u"% dto."_s << u",0.0"_s;
    QTest::newRow("tercero.preciodesplazamiento")
            << u"tercero"_s << u"preciodesplazamiento"_s << Tipo::Real << 0 << false << false
            << u"Precio Km"_s << moneda;
    QTest::newRow("material.preciocompra") << u"material"_s << u"preciocompra"_s << Tipo::Real << 0
                                           << false << false << u"Precio compra"_s << u",0.0000"_s;
    QTest::newRow("material.stockminimo") << u"material"_s << u"stockminimo"_s << Tipo::Real << 0
                                          << false << false << u"Stock mínimo"_s << u",0.00"_s;
    // Invoices are stored before they get their number: several may be without one.
    QTest::newRow("factura.numero") << u"factura"_s << u"numero"_s << Tipo::Texto << 15 << false
                                    << false << u"Número"_s << QString();
    QTest::newRow("factura.serie") << u"factura"_s << u"serie"_s << Tipo::Texto << 2 << true << true
                                   << u"Serie"_s << QString();
    QTest::newRow("facturaproveedor.importecobrado")
            << u"facturaproveedor"_s << u"importecobrado"_s << Tipo::Real << 0 << false << false
            << u"Importe pagado"_s << moneda;
    QTest::newRow("caja.saldo") << u"caja"_s << u"saldo"_s << Tipo::Real << 0 << true << true
                                << u"Saldo"_s << moneda;
    QTest::newRow("nota.nombre") << u"nota"_s << u"nombre"_s << Tipo::TextoLargo << 0 << true
                                 << true << u"Contenido"_s << QString();
    QTest::newRow("pago.fecha") << u"pago"_s << u"fecha"_s << Tipo::Fecha << 0 << false << false
                                << u"Fecha"_s << QString();
    QTest::newRow("partetrabajo.horaentrada")
            << u"partetrabajo"_s << u"horaentrada"_s << Tipo::Hora << 0 << false << false
            << u"Hora entrada"_s << QString();
    QTest::newRow("partetrabajo.totalhoras")
            << u"partetrabajo"_s << u"totalhoras"_s << Tipo::Real << 0 << false << false
            << u"Total horas"_s << u",0.0"_s;
    QTest::newRow("documento.documento") << u"documento"_s << u"documento"_s << Tipo::Binario << 0
                                         << false << false << QString() << QString();
    QTest::newRow("documento.ventana") << u"documento"_s << u"ventana"_s << Tipo::Texto << 50
                                       << false << false << QString() << QString();
    QTest::newRow("sesion.estado") << u"sesion"_s << u"estado"_s << Tipo::Texto << 10 << false
                                   << false << QString() << QString();
    QTest::newRow("sesion.hora") << u"sesion"_s << u"hora"_s << Tipo::Hora << 0 << false << false
                                 << QString() << QString();
    QTest::newRow("parametro.nombre, its key") << u"parametro"_s << u"nombre"_s << Tipo::Texto
                                               << 100 << false << true << QString() << QString();
    QTest::newRow("parametro.valor") << u"parametro"_s << u"valor"_s << Tipo::Texto << 255 << false
                                     << false << QString() << QString();
    QTest::newRow("departamento.nombre") << u"departamento"_s << u"nombre"_s << Tipo::Texto << 100
                                         << false << false << QString() << QString();
    QTest::newRow("presupuesto.codigocliente")
            << u"presupuesto"_s << u"codigocliente"_s << Tipo::Entero64 << 0 << false << false
            << QString() << QString();
    QTest::newRow("contrasena.codigotercero")
            << u"contrasena"_s << u"codigotercero"_s << Tipo::Entero64 << 0 << false << false
            << QString() << QString();
}

// The descriptor side goes through buscarColumna, which busquedas shows is case-insensitive. The
// script side goes through columnaGuion, which needs the exact name.
void TstDescriptores::columnasSenaladas()
{
    QFETCH(QString, tabla);
    QFETCH(QString, columna);
    QFETCH(Tipo, tipo);
    QFETCH(int, tamano);
    QFETCH(bool, requerido);
    QFETCH(bool, noNulo);
    QFETCH(QString, etiqueta);
    QFETCH(QString, formato);

    const esquema::Tabla *t = esquema::buscarTabla(tabla.toStdString());
    QVERIFY(t);
    const esquema::Columna *c = esquema::buscarColumna(*t, columna.toStdString());
    QVERIFY(c);
    QCOMPARE(int(c->tipo), int(tipo));
    QCOMPARE(c->tamano, tamano);
    QCOMPARE(c->requerido, requerido);
    QCOMPARE(texto(c->etiqueta), etiqueta);
    QCOMPARE(texto(c->formato), formato);

    const ColumnaGuion *g = columnaGuion(tabla, columna);
    QVERIFY(g);
    QCOMPARE(g->noNulo, noNulo);
}

// buscarTabla and buscarColumna match a whole name in any letter case. A prefix, a longer name or
// an empty name gives null, and a column is looked up only among the given table's columns.
void TstDescriptores::busquedas()
{
    const esquema::Tabla *tercero = esquema::buscarTabla("tercero");
    QVERIFY(tercero);
    QCOMPARE(esquema::buscarTabla("TERCERO"), tercero);
    QCOMPARE(esquema::buscarTabla("tercer"), nullptr);
    QCOMPARE(esquema::buscarTabla("terceros"), nullptr);
    QCOMPARE(esquema::buscarTabla(""), nullptr);

    const esquema::Columna *formaPago = esquema::buscarColumna(*tercero, "CodigoFormaPago");
    QVERIFY(formaPago);
    QCOMPARE(texto(formaPago->nombre), u"codigoformapago"_s);
    QCOMPARE(esquema::buscarColumna(*tercero, "codigoformapag"), nullptr);
    // A column of another table is not found here.
    QCOMPARE(esquema::buscarColumna(*tercero, "codigotecnico"), nullptr);
}

// The initial rows name existing columns and give every required column a value; code 1
// exists in the tables whose default codes are 1.
void TstDescriptores::datosIniciales()
{
    // Every statement of the initial-data script must be one INSERT IGNORE with a column list. The
    // VALUES capture runs greedily to the last ")".
    const QString datos = leerFichero(u"datos_iniciales.sql"_s);
    QVERIFY2(!datos.isEmpty(), "datos_iniciales.sql cannot be read");

    static const QRegularExpression insertar(
            u"^INSERT IGNORE INTO (\\w+) \\(([^)]*)\\) VALUES \\((.*)\\)$"_s,
            QRegularExpression::DotMatchesEverythingOption);
    QStringList conCodigoUno;
    for (const QString &sentencia : separarSentencias(datos)) {
        const QRegularExpressionMatch m = insertar.match(sentencia);
        QVERIFY2(m.hasMatch(), qPrintable(sentencia));
        const QString tabla = m.captured(1);
        // The list is wrapped in parentheses so that nombresEntreParentesis can do the splitting,
        // trimming and backtick removal.
        const QStringList columnas = nombresEntreParentesis(u'(' + m.captured(2) + u')');
        const esquema::Tabla *descriptor = esquema::buscarTabla(tabla.toStdString());
        QVERIFY2(descriptor, qPrintable(tabla));
        // Each listed column must exist in the descriptor, compared case-insensitively through
        // buscarColumna.
        for (const QString &c : columnas)
            QVERIFY2(esquema::buscarColumna(*descriptor, c.toStdString()), qPrintable(c));
        for (const esquema::Columna &c : descriptor->columnas) {
            // Every column that the table itself requires must appear in the list. The check uses
            // QStringList::contains, which compares names case-sensitively.
            if (c.requerido && !c.soloPrograma)
                QVERIFY2(columnas.contains(texto(c.nombre)),
                         qPrintable(tabla + u'.' + texto(c.nombre)));
        }
        // A table is recorded when its first listed column is codigo and the text before the first
        // comma of VALUES is "1". For example "(codigo, nombre) VALUES (1, 'x')" gives "1".
        // value(0) gives an empty string for an empty list.
        if (columnas.value(0) == u"codigo"_s
            && m.captured(3).section(u',', 0, 0).trimmed() == u"1"_s)
            conCodigoUno << tabla;
    }
    // Sorted so that the order of the inserts does not matter. A table inserted twice with code 1
    // would appear twice and fail the comparison.
    conCodigoUno.sort();
    QCOMPARE(conCodigoUno,
             (QStringList {u"familia"_s, u"marca"_s, u"modelo"_s, u"tecnico"_s, u"tercero"_s}));
}

// A main without an application object that runs the private slots in declaration order.
QTEST_APPLESS_MAIN(TstDescriptores)

#include "tst_descriptores.moc"

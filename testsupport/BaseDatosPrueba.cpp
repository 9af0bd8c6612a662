/*
 * Creates a database of its own for the test process on a MySQL-style server whose parameters come
 * from a servidor.env file in the folder QUENVALIA_TEST_SERVIDOR_DIR names. crear connects,
 * recreates the database, optionally runs the schema and initial-data scripts, and stores a
 * per-table snapshot of auto-increment and checksum. vaciar and vaciarTablas compare fresh
 * snapshots against it to truncate only the tables that changed. The destructor drops the database
 * while the connection lasts.
 */
#include "BaseDatosPrueba.h"

#include "AnalizadorSql.h"
#include "EjecutorScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

BaseDatosPrueba::~BaseDatosPrueba()
{
    // Skipped when crear never named a database or cleared the name after failing, or when the
    // connection is gone; the result is ignored.
    if (!nombre_.isEmpty() && conexion_.conectada())
        (void)conexion_.ejecutar(QStringLiteral("DROP DATABASE IF EXISTS `") + nombre_ + u'`');
}

bool BaseDatosPrueba::leerServidor(ParametrosConexion &salida, QString *razon)
{
    const QString dir = qEnvironmentVariable("QUENVALIA_TEST_SERVIDOR_DIR");
    if (dir.isEmpty()) {
        if (razon)
            *razon = QStringLiteral("QUENVALIA_TEST_SERVIDOR_DIR no está definida");
        return false;
    }
    return leerServidorDe(dir, salida, razon);
}

bool BaseDatosPrueba::leerServidorDe(const QString &carpeta, ParametrosConexion &salida,
                                     QString *razon)
{
    QFile f(carpeta + QStringLiteral("/servidor.env"));
    if (!f.open(QIODevice::ReadOnly)) {
        if (razon)
            *razon = QStringLiteral("No se puede leer ") + f.fileName()
                    + QStringLiteral(" (¿está en marcha el servidor de pruebas?)");
        return false;
    }
    while (!f.atEnd()) {
        const QString linea = QString::fromUtf8(f.readLine()).trimmed();
        // Lines are split at the first '=', so a password may itself contain '='; lines without
        // one are skipped.
        const qsizetype igual = linea.indexOf(u'=');
        if (igual < 0)
            continue;
        const QString clave = linea.left(igual);
        const QString valor = linea.mid(igual + 1);
        // Unknown keys are ignored and a repeated key keeps its last value; a non-numeric port
        // gives 0.
        if (clave == u"host")
            salida.servidor = valor;
        else if (clave == u"port")
            salida.puerto = valor.toUInt();
        else if (clave == u"socket")
            salida.socket = valor;
        else if (clave == u"user")
            salida.usuario = valor;
        else if (clave == u"password")
            salida.contrasena = valor;
    }
    // True even when the file set none of the keys.
    return true;
}

QString BaseDatosPrueba::carpetaEsquema()
{
    const QString dir = qEnvironmentVariable("QUENVALIA_ESQUEMA_DIR");
    // The variable, when set, overrides the folder fixed at build time.
    return dir.isEmpty() ? QStringLiteral(QUENVALIA_ESQUEMA_FUENTE) : dir;
}

bool BaseDatosPrueba::crear(Contenido contenido)
{
    contenido_ = contenido;
    if (!leerServidor(parametros_, &razon_))
        return false;
    if (!conexion_.conectar(parametros_)) {
        razon_ = conexion_.ultimoError().texto;
        return false;
    }
    // Example: application "tst_ventanas" with PID 4242 gives "q_tst_ventanas_4242"; other
    // characters become '_' and the base is capped at 40 characters.
    QString base = QCoreApplication::applicationName().toLower();
    base.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    nombre_ = QStringLiteral("q_") + base.left(40) + u'_'
            + QString::number(QCoreApplication::applicationPid());
    // Dropping first clears a database left over from an earlier process with the same PID.
    if (!conexion_.ejecutar(QStringLiteral("DROP DATABASE IF EXISTS `") + nombre_ + u'`')
        || !conexion_.ejecutar(
                QStringLiteral("CREATE DATABASE `") + nombre_
                + QStringLiteral("` CHARACTER SET utf8mb4 COLLATE utf8mb4_spanish_ci"))) {
        razon_ = conexion_.ultimoError().texto;
        // Cleared so the destructor does not drop a database that was never created.
        nombre_.clear();
        return false;
    }
    parametros_.baseDatos = nombre_;
    // Reconnecting with the new database as the default is needed because leerEstado filters on
    // DATABASE().
    if (!conexion_.conectar(parametros_)) {
        razon_ = conexion_.ultimoError().texto;
        return false;
    }
    // An empty database keeps no snapshot, so vaciar later treats every table as changed.
    if (contenido == Contenido::Vacia)
        return true;
    EjecutorScript script(conexion_);
    if (!script.ejecutarFichero(carpetaEsquema() + QStringLiteral("/crear_tablas.sql"))) {
        razon_ = script.error().texto + QStringLiteral(" en ") + script.error().sentencia;
        return false;
    }
    if (contenido == Contenido::TablasYDatosIniciales
        && !script.ejecutarFichero(carpetaEsquema() + QStringLiteral("/datos_iniciales.sql"))) {
        razon_ = script.error().texto + QStringLiteral(" en ") + script.error().sentencia;
        return false;
    }
    // The snapshot taken after the scripts is the starting point that vaciar restores.
    if (!leerEstado(estadoInicial_)) {
        razon_ = conexion_.ultimoError().texto;
        return false;
    }
    return true;
}

bool BaseDatosPrueba::leerEstado(QHash<QString, QString> &estado)
{
    estado.clear();
    TablaResultado tablas;
    if (!conexion_.consultar(u"SELECT table_name, auto_increment FROM information_schema.tables "
                             "WHERE table_schema = DATABASE() AND table_type = 'BASE TABLE'",
                             tablas))
        return false;
    // An empty database returns here, so CHECKSUM TABLE is never sent with no table names.
    if (tablas.vacia())
        return true;
    QStringList citadas;
    for (qsizetype i = 0; i < tablas.filas(); ++i) {
        const QString tabla = tablas.columna(0).comoTexto(i);
        // Each value starts as the auto-increment text; the checksum is appended below as
        // "auto/checksum", e.g. "5/123456".
        estado.insert(tabla, tablas.columna(1).comoTexto(i));
        citadas.append(AnalizadorSql::citarIdentificador(tabla));
    }
    // InnoDB computes it from the rows themselves, so it sees every change of content.
    TablaResultado sumas;
    if (!conexion_.consultar(QStringLiteral("CHECKSUM TABLE ") + citadas.join(u", "), sumas))
        return false;
    // CHECKSUM TABLE reports "database.table"; stripping the prefix makes the names match the keys
    // set above, e.g. "q_x_12.clientes" becomes "clientes".
    const QString prefijo = nombre_ + u'.';
    for (qsizetype i = 0; i < sumas.filas(); ++i) {
        QString tabla = sumas.columna(0).comoTexto(i);
        if (tabla.startsWith(prefijo))
            tabla.remove(0, prefijo.size());
        QString &valor = estado[tabla];
        valor += u'/' + sumas.columna(1).comoTexto(i);
    }
    return true;
}

bool BaseDatosPrueba::vaciar()
{
    QHash<QString, QString> estado;
    if (!leerEstado(estado))
        return false;
    bool vaciada = false;
    for (auto t = estado.cbegin(); t != estado.cend(); ++t) {
        const auto inicial = estadoInicial_.constFind(t.key());
        // Only tables identical to the snapshot are spared; tables the tests added have no entry
        // and are truncated.
        if (inicial != estadoInicial_.cend() && *inicial == t.value())
            continue;
        if (!conexion_.ejecutar(QStringLiteral("TRUNCATE TABLE ")
                                + AnalizadorSql::citarIdentificador(t.key())))
            return false;
        vaciada = true;
    }
    // Nothing changed, so the initial-data script is not run again.
    if (!vaciada)
        return true;
    if (contenido_ == Contenido::TablasYDatosIniciales) {
        // INSERT IGNORE: the tables left alone keep their rows as they are.
        EjecutorScript script(conexion_);
        if (!script.ejecutarFichero(carpetaEsquema() + QStringLiteral("/datos_iniciales.sql")))
            return false;
    }
    // Tables the tests created are now part of the starting point, empty.
    return leerEstado(estadoInicial_);
}

bool BaseDatosPrueba::vaciarTablas(const QStringList &tablas)
{
    QHash<QString, QString> estado;
    if (!leerEstado(estado))
        return false;
    for (const QString &tabla : tablas) {
        // Empty (checksum 0), with the auto-increment unused or without one.
        const QString actual = estado.value(tabla);
        // Any other value, including the empty one of a table missing from the database, leads to
        // a TRUNCATE attempt.
        if (actual == u"1/0" || actual == u"/0")
            continue;
        // Unlike vaciar, this neither reloads the initial data nor updates the stored snapshot.
        if (!conexion_.ejecutar(QStringLiteral("TRUNCATE TABLE ")
                                + AnalizadorSql::citarIdentificador(tabla)))
            return false;
    }
    return true;
}

/*
 * Reads the benchmark's command line into OpcionesBanco and builds its help text, both driven by
 * the one table of option definitions. leer accepts only names found in that table, and it takes a
 * value exactly when the definition has a value placeholder. It first collects every given option
 * as a name and value pair, then applies them in a fixed order in which the last occurrence of a
 * name wins. Because the test-server folder is applied before --host, --port, --socket, --user and
 * --password, each of those can override what the folder's file set. The database name is the one
 * required option, but --help returns before that check.
 */
#include "OpcionesBanco.h"

#include "BaseDatosPrueba.h"

#include <QFile>

namespace {

// One command-line option: the name written after the two dashes, the placeholder shown in the
// help for its value, and its help text. An empty placeholder makes the option a switch: leer
// rejects it when written with '=' and never consumes the next argument for it.
struct DefinicionOpcion
{
    QStringView nombre;
    QStringView valor; // empty for a switch
    QStringView ayuda;
};

// The help lists the options in this order. buscarDefinicion returns the first entry with a
// matching name, so names must be distinct. The views point into string literals, so they stay
// valid for the whole run.
constexpr DefinicionOpcion definiciones[] = {
        {u"host", u"servidor", u"Servidor MariaDB (vacío: el socket local)."},
        {u"port", u"puerto", u"Puerto TCP del servidor (3306)."},
        {u"socket", u"ruta",
         u"Socket Unix; se usa cuando el servidor está vacío o es «localhost»."},
        {u"user", u"usuario", u"Usuario de la base de datos."},
        {u"password", u"contraseña", u"Contraseña del usuario."},
        {u"database", u"base",
         u"Base de datos de la medida (obligatoria). Sus tablas factura, facturadetalle y "
         u"tercero se vacían y se rellenan si no tienen el número de facturas pedido; una base "
         u"con líneas de factura que no ha generado la medida no se toca."},
        {u"rows", u"n",
         u"Número de facturas (100000); los clientes son n/50, al menos 100; los contactos, n "
         u"hasta 100000, y los documentos, n/5 hasta 20000 (50 guardados en la base de datos, "
         u"menos con pocos documentos)."},
        {u"servidor-pruebas", u"carpeta",
         u"Lee servidor, puerto, socket, usuario y contraseña de <carpeta>/servidor.env, tal como "
         u"lo escribe scripts/servidor-pruebas.sh, y se conecta por el socket salvo que se indique "
         u"--host."},
        {u"crear-bd",
         {},
         u"Crea la base de datos (utf8mb4_spanish_ci) si no existe y sus tablas con "
         u"crear_tablas.sql si no tiene ninguna."},
        {u"esquema", u"carpeta", u"Carpeta de crear_tablas.sql (la del código fuente)."},
        {u"repeticiones", u"n", u"Veces que se repite cada medida; se informa de la mediana (5)."},
        {u"help", {}, u"Muestra esta ayuda."},
};

// Linear search by exact, case-sensitive name. It returns null when no entry matches, and leer
// turns that into an unknown-option error.
const DefinicionOpcion *buscarDefinicion(QStringView nombre)
{
    for (const DefinicionOpcion &d : definiciones) {
        if (d.nombre == nombre)
            return &d;
    }
    return nullptr;
}

// Accepts the whole text as an integer only within [minimo, maximo], both ends included. On any
// failure `salida` is left untouched, so the caller's default survives. For example "0" fails with
// minimo 1, and "65535" passes with maximo 65535.
bool leerEntero(const QString &texto, qint64 minimo, qint64 maximo, qint64 &salida)
{
    bool ok = false;
    const qint64 v = texto.toLongLong(&ok);
    if (!ok || v < minimo || v > maximo)
        return false;
    salida = v;
    return true;
}

} // namespace

// Builds the usage text: a fixed description, then one entry per option in two columns. The option
// and its placeholder are padded to column 30, and the help is word-wrapped so that no line passes
// 100 characters unless a single word does.
QString OpcionesBanco::textoAyuda()
{
    constexpr qsizetype sangria = 30;
    constexpr qsizetype ancho = 100;
    QString s = QStringLiteral(
            "Uso: quenvalia-bench --database <base> [opciones]\n\n"
            "Mide la apertura de la lista de facturas (su sentencia, la carga del almacén por "
            "columnas\ny el modelo de la rejilla) sobre una base de datos con n facturas "
            "generadas, y la compara\ncon el cliente C de MariaDB sobre la misma sentencia; "
            "después, el trabajo de la rejilla\nsobre la lista (ordenar, buscar, filtrar, "
            "agrupar, sumario, exportar) y la memoria que ocupa el\nproceso con la rejilla "
            "agrupada y exportada a Excel; la selección de artículos; y la apertura de una "
            "factura\nde 1000 líneas (cabecera, líneas en la rejilla, totales) y su "
            "«Refrescar», y su maquetación para imprimir; el registro de una factura para "
            "Hacienda;\nla lista de facturas de proveedores, la apertura y el «Refrescar» de "
            "una de 1000 líneas,\ny el guardado de una línea (línea, stock, coste y totales en "
            "una transacción); la lista de contactos (100000,\nde la tabla ancha contacto); y, "
            "entre "
            "20000 documentos, la lectura de uno de 2 MB guardado en la\nbase de datos, la "
            "inserción de otro como la hace la ventana de documentos y la lista de\nlos "
            "documentos de un registro; y un proyecto de 5000 tareas abierto en sus dos "
            "rejillas. Cada cifra sale en una línea «nombre: "
            "valor» "
            "(mediana de las repeticiones); los avisos van a la salida de errores.\n\n"
            "Opciones:\n");
    for (const DefinicionOpcion &d : definiciones) {
        QString linea = (d.nombre == u"help" ? QStringLiteral("  -h, --") : QStringLiteral("  --"))
                + d.nombre;
        if (!d.valor.isEmpty())
            linea += QStringLiteral(" <") + d.valor + u'>';
        // An option whose name and placeholder reach 29 characters gets a line of its own, and its
        // help starts at the indent on the next line; shorter ones keep at least one space before
        // the help. E.g. '  --servidor-pruebas <carpeta>' is 30 characters, so it stands alone.
        if (linea.size() >= sangria - 1) {
            s += linea + u'\n';
            linea.clear();
        }
        linea = linea.leftJustified(sangria);
        bool primera = true;
        // Greedy wrap: a word moves to a fresh indented line only when it would pass the width and
        // it is not the line's first word. An overlong word is therefore never split and never
        // leaves an empty line behind.
        for (const QStringView palabra : QStringView(d.ayuda).split(u' ')) {
            if (!primera && linea.size() + 1 + palabra.size() > ancho) {
                s += linea + u'\n';
                linea = QString(sangria, u' ');
                primera = true;
            }
            if (!primera)
                linea += u' ';
            linea += palabra;
            primera = false;
        }
        s += linea + u'\n';
    }
    return s;
}

bool OpcionesBanco::leerServidorPruebas(const QString &carpeta, ParametrosConexion &salida,
                                        QString &error)
{
    return BaseDatosPrueba::leerServidorDe(carpeta, salida, &error);
}

// Skips index 0, the program name. Accepts '--name value', '--name=value', '--switch', and '-h' or
// '-?' for help; anything else that does not start with '--' is an error. Fields not given keep
// the values `salida` already had, except the schema folder, which is first reset to the
// build-time source folder.
bool OpcionesBanco::leer(const QStringList &argumentos, OpcionesBanco &salida, QString &error)
{
    salida.carpetaEsquema = QStringLiteral(QUENVALIA_ESQUEMA_FUENTE);
    QList<std::pair<QString, QString>> dadas;
    for (qsizetype i = 1; i < argumentos.size(); ++i) {
        const QString &a = argumentos[i];
        if (a == u"-h" || a == u"-?") {
            dadas.append({QStringLiteral("help"), {}});
            continue;
        }
        if (!a.startsWith(u"--")) {
            error = QStringLiteral("Argumento no esperado: ") + a;
            return false;
        }
        QString nombre = a.mid(2);
        QString valor;
        // The value is everything after the first '=', so '--password=a=b' gives 'a=b', and a
        // trailing '=' gives an empty value.
        const qsizetype igual = nombre.indexOf(u'=');
        const bool conIgual = igual >= 0;
        if (conIgual) {
            valor = nombre.mid(igual + 1);
            nombre.truncate(igual);
        }
        const DefinicionOpcion *d = buscarDefinicion(nombre);
        if (!d) {
            error = QStringLiteral("Opción desconocida: --") + nombre;
            return false;
        }
        // A switch written with '=value' is rejected. An option that needs a value takes the next
        // argument as it is, even one starting with '--', and fails only when no argument is left.
        if (d->valor.isEmpty()) {
            if (conIgual) {
                error = QStringLiteral("La opción --") + nombre + QStringLiteral(" no lleva valor");
                return false;
            }
        } else if (!conIgual) {
            if (i + 1 >= argumentos.size()) {
                error = QStringLiteral("Falta el valor de la opción --") + nombre;
                return false;
            }
            valor = argumentos[++i];
        }
        dadas.append({nombre, valor});
    }

    // Value of the last occurrence of the name, or null when it was not given. The pointers stay
    // valid because `dadas` no longer changes.
    auto dada = [&](QStringView nombre) -> const QString * {
        const QString *ultima = nullptr;
        for (const auto &[n, v] : dadas) {
            if (n == nombre)
                ultima = &v;
        }
        return ultima;
    };

    if (dada(u"help")) {
        salida.ayuda = true;
        return true;
    }
    // Applied first so that each explicit option below overrides it. When the file names a socket
    // the host is dropped, so the socket is used unless --host is also given.
    if (const QString *v = dada(u"servidor-pruebas")) {
        if (!leerServidorPruebas(*v, salida.conexion, error))
            return false;
        if (!salida.conexion.socket.isEmpty())
            salida.conexion.servidor.clear();
    }
    if (const QString *v = dada(u"host"))
        salida.conexion.servidor = *v;
    if (const QString *v = dada(u"port")) {
        qint64 puerto = 0;
        if (!leerEntero(*v, 1, 65535, puerto)) {
            error = QStringLiteral("Puerto no válido: ") + *v;
            return false;
        }
        salida.conexion.puerto = static_cast<unsigned int>(puerto);
    }
    if (const QString *v = dada(u"socket"))
        salida.conexion.socket = *v;
    if (const QString *v = dada(u"user"))
        salida.conexion.usuario = *v;
    if (const QString *v = dada(u"password"))
        salida.conexion.contrasena = *v;
    if (const QString *v = dada(u"database"))
        salida.conexion.baseDatos = *v;
    if (const QString *v = dada(u"rows")) {
        // `salida.filas` is written only on success, by leerEntero itself, so a bad value leaves
        // the default in place.
        if (!leerEntero(*v, 1, filasMaximas, salida.filas)) {
            error = QStringLiteral("Número de facturas no válido (de 1 a ")
                    + QString::number(filasMaximas) + QStringLiteral("): ") + *v;
            return false;
        }
    }
    if (const QString *v = dada(u"repeticiones")) {
        qint64 n = 0;
        if (!leerEntero(*v, 1, 1000, n)) {
            error = QStringLiteral("Número de repeticiones no válido (de 1 a 1000): ") + *v;
            return false;
        }
        salida.repeticiones = static_cast<int>(n);
    }
    if (const QString *v = dada(u"esquema"))
        salida.carpetaEsquema = *v;
    // Present means true, whatever its position or how often it is repeated.
    salida.crearBaseDatos = dada(u"crear-bd") != nullptr;

    // Checked last so that --help works without a database.
    if (salida.conexion.baseDatos.isEmpty()) {
        error = QStringLiteral("Falta --database: la base de datos de la medida");
        return false;
    }
    return true;
}

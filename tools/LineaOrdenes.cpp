/*
 * Reads the command line of quenvalia-admin and writes its help text, both driven by two constant
 * tables: one row per command in `ordenes` and one row per option in `definiciones`, where each
 * option carries a bit mask of the commands that accept it. leer() first collects the command, the
 * positional words and the options in any order. Then it settles help requests, checks each option
 * against the command's bit, and checks the positional count each command needs. textoAyuda()
 * walks the same tables and wraps their texts with ajustar(), so a row added to a table shows up
 * in parsing and in help alike.
 */
#include "LineaOrdenes.h"

#include <QStringView>

using namespace Qt::StringLiterals;

namespace {

using Orden = LineaOrdenes::Orden;

// Turns a command into its own bit by its enum value: Ninguna (0) gives 1, Configurar (1) gives 2
// and Importar (10) gives 1024, so the eleven values fit easily in an unsigned mask.
constexpr unsigned bit(Orden o)
{
    return 1u << static_cast<unsigned>(o);
}

// Mask of every real command; Ninguna's bit is left out, so an option marked `todas` is still
// never accepted when no command was given.
constexpr unsigned todas = bit(Orden::Configurar) | bit(Orden::CrearBd) | bit(Orden::CrearUsuario)
        | bit(Orden::CrearCuentaLectura) | bit(Orden::DatosDemo) | bit(Orden::Comprobar)
        | bit(Orden::Verifactu) | bit(Orden::Copia) | bit(Orden::Restaurar) | bit(Orden::Importar);
// Every command but configurar, which only writes the configuration file; --socket uses this mask
// because it is not stored in that file and only matters when connecting.
constexpr unsigned conectan = todas & ~bit(Orden::Configurar);

// One row of the command table: the help texts, plus the name leer() matches against the word
// typed.
struct DefinicionOrden
{
    Orden orden;
    QStringView nombre;
    QStringView argumentos; // usage of the positional arguments; "" when none
    QStringView resumen; // one line for the general help
    QStringView descripcion; // paragraph of the command's help
};

// Searched linearly by name and by enum value, so each name and each Orden must appear once. Array
// order is the order of the general help listing. A new command needs its row here and its bit in
// `todas`, or it accepts no shared option such as --help.
constexpr DefinicionOrden ordenes[] = {
        {Orden::Configurar, u"configurar", u"",
         u"Escribe la conexión con la base de datos en el fichero de configuración.",
         u"Escribe en la sección «Base de datos» del fichero de configuración las claves de las "
         u"opciones indicadas (servidor, puerto, base de datos, usuario y contraseña, esta "
         u"cifrada como la guarda la ventana de inicio de sesión); las demás claves no cambian. "
         u"Sin ninguna de esas opciones muestra la conexión que tiene el fichero, una línea "
         u"«clave=valor» por dato (la contraseña no se muestra)."},
        {Orden::CrearBd, u"crear-bd", u"", u"Crea la base de datos y sus tablas.",
         u"Crea la base de datos (utf8mb4, utf8mb4_spanish_ci) si no existe y ejecuta "
         u"crear_tablas.sql y datos_iniciales.sql de la carpeta del esquema. En una base de datos "
         u"que ya existe solo añade las tablas y las filas iniciales que falten."},
        {Orden::CrearUsuario, u"crear-usuario", u"NICK", u"Da de alta un usuario del programa.",
         u"Da de alta el usuario NICK. Si la entrada estándar es un terminal pide la contraseña "
         u"dos veces sin mostrarla; si no, la lee de la primera línea de la entrada estándar. "
         u"Guarda la contraseña con sal y cifrado lento (yescrypt), como la ventana de usuarios. "
         u"Sin --administrador "
         u"ni --modificacion el usuario solo puede consultar. Un nick que ya existe (sin "
         u"distinguir mayúsculas) no se da de alta otra vez."},
        {Orden::CrearCuentaLectura, u"crear-cuenta-lectura", u"",
         u"Crea la cuenta de la base de datos que solo puede leer.",
         u"Crea (o renueva) en el servidor la cuenta de --usuario-lectura con una contraseña al "
         u"azar y "
         u"solo el permiso SELECT sobre la base de datos, y la escribe en el fichero de "
         u"configuración (claves «Tipo BD MySQL - Usuario lectura» y «Tipo BD MySQL - Contraseña "
         u"lectura», esta cifrada). Los usuarios del programa sin permiso de modificación ni de "
         u"administrador trabajan con ella, así que el servidor rechaza cualquier cambio suyo. "
         u"Hace falta conectar con una cuenta que pueda crear cuentas y dar permisos."},
        {Orden::DatosDemo, u"datos-demo", u"", u"Añade datos de demostración.",
         u"Añade un pequeño juego de datos de ejemplo: formas de pago, clientes y proveedores, "
         u"familias, marcas, modelos y artículos con código de barras EAN-13 o EAN-8, técnicos, "
         u"acciones, departamentos, la serie «A» de las facturas, tres facturas de esa serie "
         u"numeradas con su contador (con sus líneas, el stock descontado y los importes), un "
         u"cobro y dos partes de trabajo sin facturar. Se puede repetir: lo que ya existe no se "
         u"duplica ni se cambia, ni se vuelve a tomar número o stock."},
        {Orden::Comprobar, u"comprobar", u"", u"Comprueba la conexión y las tablas.",
         u"Se conecta como lo hará el programa, muestra la versión del servidor y compara las "
         u"tablas de la base de datos con las que el programa necesita. Termina con 1 si no se "
         u"puede conectar o si falta alguna tabla."},
        {Orden::Verifactu, u"verifactu", u"comprobar | enviar | exportar FICHERO",
         u"Comprueba, envía o exporta los registros de facturación para Hacienda.",
         u"«comprobar» recalcula la huella de cada registro de facturación y su enlace con el "
         u"anterior de su emisor, e informa del primero que no cuadra (sale con 1). «exportar "
         u"FICHERO» escribe todos los registros en FICHERO como una petición "
         u"RegFactuSistemaFacturacion del esquema de la Agencia Tributaria (de mil en mil "
         u"registros, un fichero por emisor y bloque: FICHERO, FICHERO.2, ...). «enviar» manda "
         u"a la Agencia Tributaria los registros pendientes con el certificado de la "
         u"configuración y guarda su respuesta (sale con 1 si no se ha podido enviar)."},
        {Orden::Copia, u"copia", u"", u"Hace una copia de seguridad de la base de datos.",
         u"Escribe la base de datos entera (tablas, datos, disparadores y rutinas) en un fichero "
         u"comprimido «BD-AAAAMMDD-HHMMSS.sql.gz» de la carpeta de destino, con mariadb-dump en "
         u"una sola transacción, así que la copia es coherente aunque otros estén trabajando. "
         u"El fichero se escribe con un nombre temporal, se lee entero para comprobarlo y solo "
         u"entonces recibe su nombre; si algo falla no queda ningún fichero. Después borra las "
         u"copias más antiguas de la misma base de datos en esa carpeta hasta dejar las que "
         u"indique --conservar (nunca la que acaba de escribir). La carpeta y el número de "
         u"copias por defecto son las claves «Carpeta» y «Conservar» de la sección «Copias de "
         u"seguridad» del fichero de configuración."},
        {Orden::Restaurar, u"restaurar", u"FICHERO",
         u"Restaura una copia de seguridad en una base de datos.",
         u"Comprueba FICHERO (una copia hecha con la orden copia), crea la base de datos "
         u"(utf8mb4, utf8mb4_spanish_ci), carga en ella la copia y la comprueba como la orden "
         u"comprobar. Una base de datos que ya existe y tiene tablas solo se sustituye con "
         u"--sustituir y si nadie más está conectado a ella; se borra entera antes de cargar la "
         u"copia. Si la carga falla, la base de datos que se había creado se borra."},
        {Orden::Importar, u"importar", u"terceros | articulos FICHERO",
         u"Importa terceros o artículos de una hoja de cálculo.",
         u"Lee FICHERO (.csv en UTF-8 o Windows-1252, con «;» o «,», o .xlsx), toma cada "
         u"columna por el campo que nombra su cabecera y comprueba todas las filas antes de "
         u"escribir nada: campos obligatorios, números en formato español, códigos de barras "
         u"EAN, códigos de otras tablas y repetidos en la tabla o en el fichero. Las filas "
         u"rechazadas se escriben con su línea y sus motivos en la salida de errores; las demás "
         u"se guardan en una sola transacción. Termina con 1 si se ha rechazado alguna fila "
         u"(las correctas se guardan igualmente) o si no se ha podido importar nada."},
};

// One row of the option table; `nombre` is matched without the leading "--".
struct DefinicionOpcion
{
    QStringView nombre;
    QStringView valor; // placeholder of the value; "" for a switch
    QStringView ayuda;
    // An option is rejected for any command whose bit is missing here.
    unsigned ordenes; // bit(Orden) of the commands that accept it
};

// Order here is the order of each command's help and of opcionesDe(). An empty `valor` makes the
// option a switch: leer() then refuses "--nombre=x" and stores "" as its value.
constexpr DefinicionOpcion definiciones[] = {
        {u"ini", u"FICHERO",
         u"Fichero de configuración del programa. Por defecto el que indique la variable "
         u"QUENVALIA_INI o, si no, quenvalia.INI junto al ejecutable quenvalia (en "
         u"~/.config/Trevanox si esa carpeta no admite escritura, como en /usr/bin).",
         todas},
        {u"servidor", u"SERVIDOR",
         u"Nombre o dirección del servidor MariaDB/MySQL (clave «Tipo BD MySQL - Servidor»).",
         todas},
        {u"puerto", u"PUERTO", u"Puerto TCP del servidor (clave «Tipo BD MySQL - Puerto», 3306).",
         todas},
        {u"socket", u"RUTA",
         u"Socket Unix del servidor; se usa cuando no se indica --servidor o este es «localhost». "
         u"No se guarda en el fichero de configuración.",
         conectan},
        {u"bd", u"NOMBRE", u"Base de datos (clave «Tipo BD MySQL - Nombre BD»).", todas},
        {u"usuario", u"USUARIO", u"Usuario de la base de datos (clave «Tipo BD MySQL - Usuario»).",
         todas},
        {u"contrasena", u"CONTRASEÑA",
         u"Contraseña del usuario de la base de datos (clave «Tipo BD MySQL - Contraseña»). Con "
         u"«-» se pide sin mostrarla o, si la entrada no es un terminal, se lee de la primera "
         u"línea de la entrada estándar.",
         todas},
        {u"esquema", u"CARPETA",
         u"Carpeta de crear_tablas.sql y datos_iniciales.sql. Por defecto la carpeta schema del "
         u"código fuente con que se compiló el programa o, si no está, /usr/share/quenvalia.",
         bit(Orden::CrearBd)},
        {u"nombre", u"TEXTO", u"Nombre completo del usuario (por defecto, el nick).",
         bit(Orden::CrearUsuario)},
        {u"administrador", u"",
         u"El usuario puede administrar usuarios y la base de datos (administrador «S»).",
         bit(Orden::CrearUsuario)},
        {u"modificacion", u"",
         u"El usuario puede crear, cambiar y eliminar registros (modificación «S»).",
         bit(Orden::CrearUsuario)},
        {u"usuario-lectura", u"NOMBRE",
         u"Nombre de la cuenta de solo lectura (por defecto, el usuario de la conexión seguido de "
         u"«_lectura»).",
         bit(Orden::CrearCuentaLectura)},
        {u"desde", u"MÁQUINAS",
         u"Máquinas desde las que se conecta la cuenta, separadas por comas (por defecto, las de "
         u"la "
         u"cuenta con que se conecta esta orden), por ejemplo «localhost,127.0.0.1» o «%».",
         bit(Orden::CrearCuentaLectura)},
        {u"si-no-existe", u"",
         u"Si ya hay un usuario con ese nick, no cambia nada y termina con 0.",
         bit(Orden::CrearUsuario)},
        {u"verifactu", u"si|no",
         u"Lleva (o deja de llevar) los registros de facturación para Hacienda (sección "
         u"«VERI*FACTU», clave «Activo»).",
         bit(Orden::Configurar)},
        {u"nif-emisor", u"NIF",
         u"NIF del emisor de las facturas (clave «NIF»; por defecto el "
         u"«CIF» de la empresa).",
         bit(Orden::Configurar)},
        {u"nombre-emisor", u"TEXTO", u"Nombre o razón social del emisor (clave «Nombre»).",
         bit(Orden::Configurar)},
        {u"modalidad", u"MODALIDAD",
         u"«VERI*FACTU» (los registros se envían a la Agencia Tributaria) o «No VERI*FACTU».",
         bit(Orden::Configurar)},
        {u"direccion-servicio", u"URL",
         u"Dirección del servicio de la Agencia Tributaria (por defecto, el de pruebas).",
         bit(Orden::Configurar)},
        {u"certificado", u"FICHERO", u"Certificado (PKCS#12) con el que se envían los registros.",
         bit(Orden::Configurar)},
        {u"certificados-confianza", u"FICHERO",
         u"Autoridades (PEM) en que se confía para el servidor de la Agencia Tributaria (por "
         u"defecto, las del sistema).",
         bit(Orden::Configurar)},
        {u"contrasena-certificado", u"CONTRASEÑA",
         u"Contraseña del certificado, guardada cifrada; «-» la pide sin mostrarla.",
         bit(Orden::Configurar)},
        {u"destino", u"CARPETA",
         u"Carpeta donde se escribe la copia (por defecto la clave «Carpeta» de la sección "
         u"«Copias de seguridad» o, si no hay, la carpeta actual).",
         bit(Orden::Copia)},
        {u"conservar", u"N",
         u"Copias de la base de datos que se conservan en la carpeta, contando la nueva (por "
         u"defecto la clave «Conservar» o 30).",
         bit(Orden::Copia)},
        {u"sustituir", u"",
         u"Si la base de datos ya existe y tiene tablas, la borra y carga la copia en su lugar "
         u"(solo si nadie más está conectado a ella).",
         bit(Orden::Restaurar)},
        {u"help", u"", u"Muestra esta ayuda.", todas},
};

// Exact, case-sensitive match; null for an unknown word, which leer() reports as an unknown
// command.
const DefinicionOrden *buscarOrden(QStringView nombre)
{
    for (const DefinicionOrden &d : ordenes) {
        if (d.nombre == nombre)
            return &d;
    }
    return nullptr;
}

// No row holds Orden::Ninguna, so it yields null; textoAyuda() and nombreOrden() rely on that for
// the general help and the empty name.
const DefinicionOrden *definicionDe(Orden orden)
{
    for (const DefinicionOrden &d : ordenes) {
        if (d.orden == orden)
            return &d;
    }
    return nullptr;
}

// Null for a name not in the table; leer() turns that into "Opción desconocida".
const DefinicionOpcion *buscarOpcion(QStringView nombre)
{
    for (const DefinicionOpcion &d : definiciones) {
        if (d.nombre == nombre)
            return &d;
    }
    return nullptr;
}

// Target width of help lines; a single word longer than the room left is never split, so such a
// line can run past it.
constexpr qsizetype anchoTexto = 96;

// `texto` broken into lines of at most anchoTexto characters; the first line continues
// `inicio`, the others start with `sangria` blanks.
QString ajustar(const QString &inicio, QStringView texto, qsizetype sangria)
{
    // Accumulates the finished lines; `linea` is the one still being filled.
    QString s;
    QString linea = inicio;
    // When `inicio` leaves no blank before column `sangria`, it gets a line of its own and the
    // text starts indented on the next. With sangria 24, "  crear-usuario NICK" (20 characters)
    // stays on the line, while "  verifactu comprobar | enviar | exportar FICHERO" is placed above
    // its summary.
    if (!linea.isEmpty() && linea.size() >= sangria - 1) {
        s += linea + u'\n';
        linea.clear();
    }
    // Pads to `sangria` without cutting; with sangria 0 and no start text the line stays empty.
    linea = linea.leftJustified(sangria);
    // True while the line has no word yet, so the first word of a line is placed even if too long,
    // and without a leading blank.
    bool primera = true;
    for (const QStringView palabra : texto.split(u' ')) {
        // Wraps before the word that would pass the width: a 90-character line plus a blank and a
        // 6-letter word makes 97 > 96, so that word begins the next line.
        if (!primera && linea.size() + 1 + palabra.size() > anchoTexto) {
            s += linea + u'\n';
            linea = QString(sangria, u' ');
            primera = true;
        }
        if (!primera)
            linea += u' ';
        linea += palabra;
        primera = false;
    }
    // The result always ends in a newline, even for an empty text.
    return s + linea + u'\n';
}

// Usage form of a command, such as "crear-usuario NICK"; just the name when it takes no arguments.
QString usoOrden(const DefinicionOrden &d)
{
    QString s = d.nombre.toString();
    if (!d.argumentos.isEmpty())
        s += u' ' + d.argumentos.toString();
    return s;
}

} // namespace

QString LineaOrdenes::nombreOrden(Orden orden)
{
    const DefinicionOrden *d = definicionDe(orden);
    // An empty name comes only from Orden::Ninguna, the one value with no row.
    return d ? d->nombre.toString() : QString();
}

// For Orden::Ninguna the list is empty, because no option mask holds bit 1.
QStringList LineaOrdenes::opcionesDe(Orden orden)
{
    QStringList nombres;
    for (const DefinicionOpcion &d : definiciones) {
        if (d.ordenes & bit(orden))
            nombres.append(d.nombre.toString());
    }
    return nombres;
}

QString LineaOrdenes::textoAyuda(Orden orden)
{
    const DefinicionOrden *d = definicionDe(orden);
    // Only Orden::Ninguna lacks a row, so this branch is the general help, asked with no command.
    if (!d) {
        QString s = u"Uso: quenvalia-admin ORDEN [opciones]\n"
                    u"     quenvalia-admin ayuda [ORDEN]\n\n"_s;
        s += ajustar({},
                     u"Tareas de administración de Trevanox Quenvalia fuera de las ventanas del "
                     u"programa. La conexión con la base de datos se toma del fichero de "
                     u"configuración del programa (sección «Base de datos»); las opciones "
                     u"--servidor, --puerto, --socket, --bd, --usuario y --contrasena la cambian "
                     u"solo para la orden que se ejecuta.",
                     0);
        s += u"\nÓrdenes:\n"_s;
        // Commands padded to column 24, with their one-line summary wrapped after it.
        for (const DefinicionOrden &o : ordenes)
            s += ajustar(u"  "_s + usoOrden(o), o.resumen, 24);
        s += u'\n';
        s += ajustar({},
                     u"Termina con 0 cuando la orden se ha hecho y con 1 cuando no, con el motivo "
                     u"en la salida de errores. «quenvalia-admin ORDEN --help» muestra las "
                     u"opciones de cada orden.",
                     0);
        return s;
    }
    QString s = u"Uso: quenvalia-admin "_s + usoOrden(*d) + u" [opciones]\n\n"_s;
    s += ajustar({}, d->descripcion, 0);
    s += u"\nOpciones:\n"_s;
    for (const DefinicionOpcion &o : definiciones) {
        if (!(o.ordenes & bit(orden)))
            continue;
        // Only --help gets the "-h" alias, matching the single short form leer() accepts.
        QString inicio = (o.nombre == u"help" ? u"  -h, --"_s : u"  --"_s) + o.nombre;
        if (!o.valor.isEmpty())
            inicio += u' ' + o.valor.toString();
        // Options padded to column 27; a long "--name VALUE" goes on its own line, as ajustar()
        // decides.
        s += ajustar(inicio, o.ayuda, 27);
    }
    return s;
}

bool LineaOrdenes::leer(const QStringList &argumentos, LineaOrdenes &salida, QString &error)
{
    // Starts from a blank result so that nothing from an earlier call survives, even when this
    // call fails halfway.
    salida = LineaOrdenes();
    bool pideAyuda = false; // "ayuda" given as the command
    bool ordenLeida = false;
    QStringList posicionales;
    QList<std::pair<QString, QString>> dadas;

    // Index 0 is the program name and is skipped.
    for (qsizetype i = 1; i < argumentos.size(); ++i) {
        const QString &a = argumentos[i];
        // Tested before the single-dash check below, which would otherwise reject "-h" as unknown.
        if (a == u"-h") {
            dadas.append({u"help"_s, {}});
            continue;
        }
        if (!a.startsWith(u"--")) {
            // Any other word starting with one dash is refused; a lone "-" falls through as a
            // command name or positional word.
            if (a.startsWith(u'-') && a != u"-") {
                error = u"Opción desconocida: "_s + a;
                return false;
            }
            // The first plain word is the command. "ayuda" is taken once, before the command, so
            // "ayuda crear-bd" sets the help flag and then reads crear-bd as the command. A second
            // "ayuda" goes to buscarOrden() and fails as unknown.
            if (!ordenLeida) {
                if (!pideAyuda && a == u"ayuda") {
                    pideAyuda = true;
                    continue;
                }
                const DefinicionOrden *d = buscarOrden(a);
                if (!d) {
                    error = u"Orden desconocida: "_s + a;
                    return false;
                }
                salida.orden = d->orden;
                ordenLeida = true;
                continue;
            }
            // Words after the command are kept, and their number is checked per command at the
            // end.
            posicionales.append(a);
            continue;
        }
        // Splits at the first "=" only: "--bd=a=b" gives option bd with value "a=b", and "--bd="
        // gives an empty value that still counts as given.
        QString nombre = a.mid(2);
        QString valor;
        const qsizetype igual = nombre.indexOf(u'=');
        const bool conIgual = igual >= 0;
        if (conIgual) {
            valor = nombre.mid(igual + 1);
            nombre.truncate(igual);
        }
        const DefinicionOpcion *d = buscarOpcion(nombre);
        if (!d) {
            error = u"Opción desconocida: --"_s + nombre;
            return false;
        }
        if (d->valor.isEmpty()) {
            if (conIgual) {
                error = u"La opción --"_s + nombre + u" no lleva valor."_s;
                return false;
            }
        } else if (!conIgual) {
            if (i + 1 >= argumentos.size()) {
                error = u"Falta el valor de la opción --"_s + nombre + u'.';
                return false;
            }
            valor = argumentos[++i];
        }
        // Options are only collected here, because the command they must belong to may come later
        // on the line.
        dadas.append({nombre, valor});
    }

    // For "ayuda" the option checks are skipped and `orden` may stay Ninguna, which asks for the
    // general help; any word after the command, as in "ayuda copia x", is refused.
    if (pideAyuda) {
        salida.ayuda = true;
        if (!posicionales.isEmpty()) {
            error = u"La orden ayuda admite como mucho el nombre de una orden."_s;
            return false;
        }
        return true;
    }
    // --help or -h anywhere wins over every later check, even with no command or with options the
    // command would refuse.
    for (const auto &[nombre, valor] : dadas) {
        if (nombre == u"help") {
            salida.ayuda = true;
            return true;
        }
    }
    if (salida.orden == Orden::Ninguna) {
        error = u"Falta la orden. «quenvalia-admin --help» muestra las órdenes."_s;
        return false;
    }

    const QString orden = nombreOrden(salida.orden);
    for (const auto &[nombre, valor] : dadas) {
        // Never null here: every name in `dadas` was found during the loop, "help" included.
        const DefinicionOpcion *d = buscarOpcion(nombre);
        if (!(d->ordenes & bit(salida.orden))) {
            error = u"La opción --"_s + nombre + u" no se usa con la orden "_s + orden + u'.';
            return false;
        }
        // The same option given twice, in either form ("--bd x" and "--bd=y"), is refused rather
        // than one value overriding the other.
        if (salida.opciones.contains(nombre)) {
            error = u"La opción --"_s + nombre + u" está repetida."_s;
            return false;
        }
        salida.opciones.insert(nombre, valor);
    }
    // Checked now so that a bad --puerto fails before anything connects; OrdenesAdmin checks the
    // file's value separately.
    if (salida.tiene(u"puerto"_s)) {
        bool ok = false;
        const uint puerto = salida.valor(u"puerto"_s).trimmed().toUInt(&ok);
        if (!ok || puerto < 1 || puerto > 65535) {
            error = u"El puerto debe ser un número de 1 a 65535: "_s + salida.valor(u"puerto"_s);
            return false;
        }
    }
    // Only the lower bound is checked here; the command itself also limits the count from above.
    if (salida.tiene(u"conservar"_s)) {
        bool ok = false;
        const int n = salida.valor(u"conservar"_s).trimmed().toInt(&ok);
        if (!ok || n < 1) {
            error = u"--conservar debe ser un número de copias mayor que 0: "_s
                    + salida.valor(u"conservar"_s);
            return false;
        }
    }

    // importar needs exactly two words, the kind first: "importar articulos hoja.xlsx".
    if (salida.orden == Orden::Importar) {
        const QString que = posicionales.value(0);
        if ((que != u"terceros"_s && que != u"articulos"_s) || posicionales.size() != 2) {
            error = u"Uso: quenvalia-admin importar terceros FICHERO | importar articulos "
                    "FICHERO"_s;
            return false;
        }
        salida.argumentos = posicionales;
        return true;
    }
    // comprobar and enviar take nothing more, while exportar needs exactly the file name.
    if (salida.orden == Orden::Verifactu) {
        const QString sub = posicionales.value(0);
        const bool bien
                = ((sub == u"comprobar"_s || sub == u"enviar"_s) && posicionales.size() == 1)
                || (sub == u"exportar"_s && posicionales.size() == 2);
        if (!bien) {
            error = u"Uso: quenvalia-admin verifactu comprobar | verifactu enviar | verifactu "
                    "exportar FICHERO"_s;
            return false;
        }
        salida.argumentos = posicionales;
        return true;
    }
    // Every other command takes one word (crear-usuario and restaurar) or none.
    const qsizetype esperados
            = salida.orden == Orden::CrearUsuario || salida.orden == Orden::Restaurar ? 1 : 0;
    if (posicionales.size() < esperados) {
        error = salida.orden == Orden::Restaurar
                ? u"Falta el fichero de la copia: quenvalia-admin restaurar FICHERO"_s
                : u"Falta el nick del usuario: quenvalia-admin crear-usuario NICK"_s;
        return false;
    }
    // Names the first surplus word: "comprobar x y" reports "x".
    if (posicionales.size() > esperados) {
        error = u"Argumento no esperado para la orden "_s + orden + u": "_s
                + posicionales.at(esperados);
        return false;
    }
    salida.argumentos = posicionales;
    return true;
}

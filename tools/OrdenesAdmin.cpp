/*
 * Carries out the quenvalia-admin commands. ejecutar() parses the line with LineaOrdenes, prints
 * help when asked, and settles the configuration file path in QUENVALIA_INI. It then hands off to
 * one method per command. Most commands build their connection settings with parametrosConexion(),
 * where options override the file's keys, and connect through conectar() with the long timeout.
 * Each method returns the process exit code, 0 or 1. Results go to `salida_` through informar(),
 * and problems go to `errores_` through avisar(), fallo() and falloBD(), prefixed with the program
 * name.
 */
#include "OrdenesAdmin.h"

#include "AnalizadorSql.h"
#include "ClaveUsuario.h"

#include "Configuracion.h"
#include "CopiaSeguridad.h"
#include "DatosDemo.h"
#include "DescriptorTabla.h"
#include "EjecutorScript.h"
#include "EnvioRegistros.h"
#include "ImportacionTabla.h"
#include "LectorHojaCalculo.h"
#include "RegistroFacturacion.h"
#include "UnidadProcedimientos.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Section and keys of the connection in the configuration file, read and written by configurar()
// and parametrosConexion().
constexpr QStringView seccionBaseDatos = u"Base de datos";
constexpr QStringView claveServidor = u"Tipo BD MySQL - Servidor";
constexpr QStringView clavePuerto = u"Tipo BD MySQL - Puerto";
constexpr QStringView claveNombreBd = u"Tipo BD MySQL - Nombre BD";
constexpr QStringView claveUsuario = u"Tipo BD MySQL - Usuario";

// Collation given to databases created by crear-bd and restaurar; it is also compared, ignoring
// case, with an existing database's default.
constexpr QStringView cotejamiento = u"utf8mb4_spanish_ci";

// Taken from CopiaSeguridad, so that the copia command and that class read the same section, keys
// and default count.
constexpr QStringView seccionCopias = CopiaSeguridad::seccion;
constexpr QStringView claveCarpetaCopias = CopiaSeguridad::claveCarpeta;
constexpr QStringView claveConservarCopias = CopiaSeguridad::claveConservar;
constexpr int copiasConservadas = CopiaSeguridad::conservarPorDefecto;

// Mirrors the --socket rule: the socket counts only when set and the server is empty or
// "localhost" in any case. Otherwise the text is "host:port", such as "db1:3306".
QString descripcionConexion(const ParametrosConexion &p)
{
    const bool porSocket = !p.socket.isEmpty()
            && (p.servidor.isEmpty() || p.servidor.compare(u"localhost", Qt::CaseInsensitive) == 0);
    if (porSocket)
        return u"el socket "_s + p.socket;
    return p.servidor + u':' + QString::number(p.puerto);
}

// Declared size of a schema column, or 0 when the table or column is not in the schema; callers
// treat 0 as no limit.
int tamanoColumna(const char *tabla, const char *columna)
{
    const esquema::Tabla *t = esquema::buscarTabla(tabla);
    const esquema::Columna *c = t ? esquema::buscarColumna(*t, columna) : nullptr;
    return c ? c->tamano : 0;
}

// The "S"/"N" flags the usuario table stores.
QString siNo(bool valor)
{
    return valor ? u"S"_s : u"N"_s;
}

} // namespace

// Places the configuration beside the quenvalia program when that program or a quenvalia.INI sits
// next to this tool. Failing that, it uses ../shell/quenvalia when present, cleaned of "..". It
// falls back to the same-folder path anyway; rutaIniPrograma() turns the chosen program path into
// the file path.
QString OrdenesAdmin::rutaIniPorDefecto()
{
    const QDir carpeta(QCoreApplication::applicationDirPath());
    const QString aqui = carpeta.filePath(u"quenvalia.INI"_s);
    if (QFileInfo::exists(carpeta.filePath(u"quenvalia"_s)) || QFileInfo::exists(aqui))
        return rutaIniPrograma(carpeta.filePath(u"quenvalia"_s));
    const QString programa = carpeta.filePath(u"../shell/quenvalia"_s);
    if (QFileInfo::exists(programa))
        return rutaIniPrograma(QDir::cleanPath(programa));
    return rutaIniPrograma(carpeta.filePath(u"quenvalia"_s));
}

int OrdenesAdmin::ejecutar(const QStringList &argumentos)
{
    LineaOrdenes linea;
    QString error;
    // leer() already wrote the message for the user.
    if (!LineaOrdenes::leer(argumentos, linea, error))
        return fallo(error);
    // Help is handled before the configuration file or any connection, so it works even without a
    // usable configuration.
    if (linea.ayuda) {
        salida_ << LineaOrdenes::textoAyuda(linea.orden);
        salida_.flush();
        return 0;
    }

    // The file is chosen in this order: --ini, then the QUENVALIA_INI variable, then the default
    // beside the program.
    QString ini = linea.valor(u"ini"_s);
    if (ini.isEmpty())
        ini = qEnvironmentVariable("QUENVALIA_INI");
    if (ini.isEmpty())
        ini = rutaIniPorDefecto();
    // The absolute path goes back into QUENVALIA_INI, the variable the --ini help names, so a
    // relative --ini keeps naming the same file for the rest of the run.
    qputenv("QUENVALIA_INI", QFileInfo(ini).absoluteFilePath().toLocal8Bit());

    switch (linea.orden) {
    case LineaOrdenes::Orden::Configurar:
        return configurar(linea);
    case LineaOrdenes::Orden::CrearBd:
        return crearBaseDatos(linea);
    case LineaOrdenes::Orden::CrearUsuario:
        return crearUsuario(linea);
    case LineaOrdenes::Orden::CrearCuentaLectura:
        return crearCuentaLectura(linea);
    case LineaOrdenes::Orden::DatosDemo:
        return cargarDatosDemo(linea);
    case LineaOrdenes::Orden::Comprobar:
        return comprobar(linea);
    case LineaOrdenes::Orden::Verifactu:
        return verifactu(linea);
    case LineaOrdenes::Orden::Copia:
        return copia(linea);
    case LineaOrdenes::Orden::Restaurar:
        return restaurar(linea);
    case LineaOrdenes::Orden::Importar:
        return importar(linea);
    // leer() fails without a command unless help was asked, and help returns above, so this falls
    // through only as a guard.
    case LineaOrdenes::Orden::Ninguna:
        break;
    }
    return fallo(u"Falta la orden."_s);
}

// Writes each Verifactu option given into its key of the Verifactu section, checking the two
// options that take fixed words. It stops at the first bad value or write failure, leaving the
// keys already written in place.
int OrdenesAdmin::configurarVerifactu(const LineaOrdenes &linea)
{
    const std::pair<QStringView, QStringView> claves[] = {
            {u"verifactu", u"Activo"},
            {u"nif-emisor", u"NIF"},
            {u"nombre-emisor", u"Nombre"},
            {u"modalidad", u"Modalidad"},
            {u"direccion-servicio", u"Dirección servicio"},
            {u"certificado", u"Certificado"},
            {u"certificados-confianza", u"Certificados de confianza"},
    };
    for (const auto &[opcion, clave] : claves) {
        const QString nombre = opcion.toString();
        if (!linea.tiene(nombre))
            continue;
        QString valor = linea.valor(nombre).trimmed();
        if (nombre == u"verifactu") {
            // After trimming, only "si", "sí" or "no" are accepted, case-sensitively; they are
            // stored as "1" or "0".
            if (valor != u"si"_s && valor != u"sí"_s && valor != u"no"_s)
                return fallo(u"--verifactu admite «si» o «no»: "_s + valor);
            valor = valor == u"no"_s ? u"0"_s : u"1"_s;
        } else if (nombre == u"modalidad" && valor != u"VERI*FACTU"_s
                   && valor != u"No VERI*FACTU"_s) {
            return fallo(u"--modalidad admite «VERI*FACTU» o «No VERI*FACTU»: "_s + valor);
        }
        if (!escribirIniCadena(seccionVerifactu, clave, valor))
            return fallo(mensajeErrorEscrituraIni());
    }
    // The certificate password goes through escribirContrasenaCertificado() instead of the plain
    // loop, so it is stored encrypted; "-" prompts for it twice.
    if (linea.tiene(u"contrasena-certificado"_s)) {
        QString contrasena = linea.valor(u"contrasena-certificado"_s);
        if (contrasena == u"-"
            && !leerContrasena(u"Contraseña del certificado: "_s, true, contrasena))
            return 1;
        if (!escribirContrasenaCertificado(contrasena))
            return fallo(mensajeErrorEscrituraIni());
    }
    return 0;
}

int OrdenesAdmin::configurar(const LineaOrdenes &linea)
{
    // Any one Verifactu option runs configurarVerifactu() once for all of them; `break` stops a
    // second run.
    for (const char16_t *opcion :
         {u"verifactu", u"nif-emisor", u"nombre-emisor", u"modalidad", u"direccion-servicio",
          u"certificado", u"certificados-confianza", u"contrasena-certificado"}) {
        if (linea.tiene(QString::fromUtf16(opcion))) {
            if (const int r = configurarVerifactu(linea); r != 0)
                return r;
            break;
        }
    }
    const QString ruta = rutaFicheroIni();
    const bool escribe = linea.tiene(u"servidor"_s) || linea.tiene(u"puerto"_s)
            || linea.tiene(u"bd"_s) || linea.tiene(u"usuario"_s) || linea.tiene(u"contrasena"_s);
    // With no connection option given, the current connection is listed, with no password. This
    // also happens after only Verifactu keys were written.
    if (!escribe) {
        informar(u"fichero="_s + ruta);
        informar(u"servidor="_s + leerIniCadena(seccionBaseDatos, claveServidor));
        informar(u"puerto="_s + leerIniCadena(seccionBaseDatos, clavePuerto, u"3306"_s));
        informar(u"bd="_s + leerIniCadena(seccionBaseDatos, claveNombreBd));
        informar(u"usuario="_s + leerIniCadena(seccionBaseDatos, claveUsuario));
        return 0;
    }

    QString contrasena;
    // The password is asked before any connection key is written, so a failed prompt leaves those
    // keys unchanged.
    if (linea.tiene(u"contrasena"_s)) {
        contrasena = linea.valor(u"contrasena"_s);
        if (contrasena == u"-"
            && !leerContrasena(u"Contraseña de la base de datos: "_s, true, contrasena))
            return 1;
    }
    const std::pair<QStringView, QStringView> claves[] = {
            {u"servidor", claveServidor},
            {u"puerto", clavePuerto},
            {u"bd", claveNombreBd},
            {u"usuario", claveUsuario},
    };
    for (const auto &[opcion, clave] : claves) {
        const QString nombre = opcion.toString();
        if (!linea.tiene(nombre))
            continue;
        QString valor = linea.valor(nombre);
        // Only the port is trimmed; the other values are written exactly as typed.
        if (nombre == u"puerto")
            valor = valor.trimmed();
        if (!escribirIniCadena(seccionBaseDatos, clave, valor))
            return fallo(mensajeErrorEscrituraIni());
    }
    if (linea.tiene(u"contrasena"_s) && !escribirContrasenaBD(contrasena))
        return fallo(mensajeErrorEscrituraIni());

    // Read back from the file, so the report shows what it now holds, keys not changed included.
    informar(u"Conexión guardada en "_s + ruta + u": servidor «"_s
             + leerIniCadena(seccionBaseDatos, claveServidor) + u"», puerto "_s
             + leerIniCadena(seccionBaseDatos, clavePuerto, u"3306"_s) + u", base de datos «"_s
             + leerIniCadena(seccionBaseDatos, claveNombreBd) + u"», usuario «"_s
             + leerIniCadena(seccionBaseDatos, claveUsuario) + u"»."_s);
    return 0;
}

// Creates the database when missing, then runs the table and initial data scripts against it; the
// summary counts tables before and after.
int OrdenesAdmin::crearBaseDatos(const LineaOrdenes &linea)
{
    // Script folder, in order: --esquema, then the source folder compiled in if it holds
    // crear_tablas.sql, then carpetaScripts().
    const QString fuente = QStringLiteral(QUENVALIA_ESQUEMA_FUENTE);
    const QString carpeta = linea.tiene(u"esquema"_s)            ? linea.valor(u"esquema"_s)
            : QFileInfo::exists(fuente + u"/crear_tablas.sql"_s) ? fuente
                                                                 : carpetaScripts();
    const QString tablas = QDir(carpeta).filePath(u"crear_tablas.sql"_s);
    const QString datos = QDir(carpeta).filePath(u"datos_iniciales.sql"_s);
    // Both scripts are checked before connecting, so a wrong folder fails without touching the
    // server.
    for (const QString &fichero : {tablas, datos}) {
        if (!QFileInfo(fichero).isFile())
            return fallo(u"No se encuentra "_s + fichero
                         + u" (la carpeta del esquema se indica con --esquema)."_s);
    }

    ParametrosConexion parametros;
    if (!parametrosConexion(linea, true, parametros))
        return 1;
    const QString nombre = parametros.baseDatos;
    // The first connection names no database, since the one wanted may not exist yet.
    ParametrosConexion sinBaseDatos = parametros;
    sinBaseDatos.baseDatos.clear();
    Conexion conexion;
    if (!conectar(conexion, sinBaseDatos))
        return 1;

    TablaResultado existente;
    // An empty result means no schema of that name; otherwise its collation is read for the
    // warning below.
    if (!conexion.consultar(u"SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                            u"WHERE SCHEMA_NAME = :pNombre"_s,
                            {{u"pNombre"_s, nombre}}, existente))
        return falloBD(u"No se ha podido consultar si existe la base de datos"_s,
                       conexion.ultimoError());
    if (existente.vacia()) {
        if (!conexion.ejecutar(u"CREATE DATABASE IF NOT EXISTS "_s
                               + AnalizadorSql::citarIdentificador(nombre)
                               + u" CHARACTER SET utf8mb4 COLLATE "_s + cotejamiento))
            return falloBD(u"No se ha podido crear la base de datos «"_s + nombre + u'»',
                           conexion.ultimoError());
        informar(u"Base de datos «"_s + nombre + u"» creada."_s);
    } else {
        informar(u"La base de datos «"_s + nombre + u"» ya existe: se añade lo que le falte."_s);
        const QString actual = existente.texto(0, u"DEFAULT_COLLATION_NAME");
        // A different collation is only reported, not changed, and the command goes on.
        if (actual.compare(cotejamiento, Qt::CaseInsensitive) != 0)
            avisar(u"Aviso: la base de datos usa el cotejamiento "_s + actual + u" y no "_s
                   + cotejamiento
                   + u"; las tablas se crean con este, pero las búsquedas pueden distinguir "
                     u"mayúsculas o acentos en otras tablas."_s);
    }

    // Reconnects the same Conexion, now into the database, for SHOW TABLES and the scripts.
    if (!conectar(conexion, parametros))
        return 1;
    // Counting before and after gives the number of new tables: 40 before and 45 after prints "45
    // (5 nuevas)".
    TablaResultado antes;
    if (!conexion.consultar(u"SHOW TABLES", antes))
        return falloBD(u"No se han podido leer las tablas"_s, conexion.ultimoError());
    EjecutorScript script(conexion);
    for (const QString &fichero : {tablas, datos}) {
        if (!script.ejecutarFichero(fichero)) {
            // A statement number is added only when the script runner reports one above 0.
            const QString donde = script.sentenciaFallida() > 0
                    ? u", sentencia "_s + QString::number(script.sentenciaFallida())
                    : QString();
            return falloBD(u"Error al ejecutar "_s + fichero + donde, script.error());
        }
    }
    TablaResultado despues;
    if (!conexion.consultar(u"SHOW TABLES", despues))
        return falloBD(u"No se han podido leer las tablas"_s, conexion.ultimoError());
    informar(u"Tablas: "_s + QString::number(despues.filas()) + u" ("_s
             + QString::number(despues.filas() - antes.filas())
             + u" nuevas). Datos iniciales al día."_s);
    return 0;
}

// Adds a program user after checking the nick and name against the schema's column sizes and
// against existing nicks. The password is read only once the nick is known to be free.
int OrdenesAdmin::crearUsuario(const LineaOrdenes &linea)
{
    const QString nick = linea.argumentos.value(0);
    const QString nombre = linea.tiene(u"nombre"_s) ? linea.valor(u"nombre"_s) : nick;
    if (nick.trimmed().isEmpty())
        return fallo(u"El nick no puede estar vacío."_s);
    // Lengths are counted in QString units and are not checked when the schema gives no size.
    if (const int maximo = tamanoColumna("usuario", "nick"); maximo > 0 && nick.size() > maximo)
        return fallo(u"El nick no puede tener más de "_s + QString::number(maximo)
                     + u" caracteres."_s);
    if (nombre.trimmed().isEmpty())
        return fallo(u"El nombre del usuario no puede estar vacío."_s);
    if (const int maximo = tamanoColumna("usuario", "nombre"); maximo > 0 && nombre.size() > maximo)
        return fallo(u"El nombre no puede tener más de "_s + QString::number(maximo)
                     + u" caracteres."_s);

    ParametrosConexion parametros;
    if (!parametrosConexion(linea, true, parametros))
        return 1;
    Conexion conexion;
    if (!conectar(conexion, parametros))
        return 1;

    // The unique key compares nicks without case or accents, as this does.
    TablaResultado existente;
    if (!conexion.consultar(u"SELECT codigo, nick FROM usuario WHERE nick = :pNick"_s,
                            {{u"pNick"_s, nick}}, existente))
        return falloBD(u"No se ha podido consultar la tabla usuario"_s, conexion.ultimoError());
    // With --si-no-existe an existing nick ends the command with 0 and nothing changed; otherwise
    // it is an error.
    if (!existente.vacia()) {
        const QString mensaje = u"Ya existe un usuario con el nick ["_s
                + existente.texto(0, u"nick") + u"] (código "_s
                + QString::number(existente.entero(0, u"codigo")) + u")."_s;
        if (linea.tiene(u"si-no-existe"_s)) {
            informar(mensaje + u" No se cambia."_s);
            return 0;
        }
        return fallo(mensaje);
    }

    QString contrasena;
    if (!leerContrasena(u"Contraseña de "_s + nick + u": "_s, true, contrasena))
        return 1;
    if (contrasena.isEmpty())
        return fallo(u"La contraseña no puede estar vacía."_s);

    const bool administrador = linea.tiene(u"administrador"_s);
    const bool modificacion = linea.tiene(u"modificacion"_s);
    const QDateTime ahora = QDateTime::currentDateTime();
    ResultadoEjecucion resultado;
    // The password is stored as resumirContrasena() returns it. fecha and fechaa receive the same
    // moment, and web access is set to 'N'.
    if (!conexion.ejecutar(
                u"INSERT INTO usuario (nick, nombre, contrasena, administrador, modificacion, "
                u"accesoweb, fecha, fechaa) VALUES (:pNick, :pNombre, :pContrasena, "
                u":pAdministrador, :pModificacion, 'N', :pFecha, :pFecha)"_s,
                {{u"pNick"_s, nick},
                 {u"pNombre"_s, nombre},
                 {u"pContrasena"_s, resumirContrasena(contrasena)},
                 {u"pAdministrador"_s, siNo(administrador)},
                 {u"pModificacion"_s, siNo(modificacion)},
                 {u"pFecha"_s, ahora}},
                &resultado)) {
        // 1062 is the server's duplicate-key error; it covers a nick added by someone else between
        // the lookup and this insert.
        if (conexion.ultimoError().numero == 1062)
            return fallo(u"Ya existe un usuario con el nick ["_s + nick + u"]."_s);
        return falloBD(u"No se ha podido dar de alta el usuario"_s, conexion.ultimoError());
    }
    informar(u"Usuario ["_s + nick + u"] creado con el código "_s
             + QString::number(resultado.nuevoCodigo) + u" (administrador "_s + siNo(administrador)
             + u", modificación "_s + siNo(modificacion) + u")."_s);
    return 0;
}

// Creates or renews a database account that can only run SELECT on the configured database, from
// one or more hosts, and writes it with a fresh random password into the configuration file.
int OrdenesAdmin::crearCuentaLectura(const LineaOrdenes &linea)
{
    ParametrosConexion parametros;
    if (!parametrosConexion(linea, true, parametros))
        return 1;
    // By default the connection user plus "_lectura": user "quen" gives "quen_lectura".
    const QString nombre = linea.tiene(u"usuario-lectura"_s) ? linea.valor(u"usuario-lectura"_s)
                                                             : parametros.usuario + u"_lectura"_s;
    // Accounts and passwords cannot be bound as parameters in these statements: what goes into
    // them is held to characters that cannot leave their quotes.
    static const QRegularExpression nombreValido(u"^[A-Za-z0-9_.-]{1,80}$"_s);
    static const QRegularExpression maquinaValida(u"^[A-Za-z0-9_.%:-]{1,255}$"_s);
    // Checked before connecting; the pattern keeps the name to characters that cannot close the
    // quotes it is placed in.
    if (!nombreValido.match(nombre).hasMatch())
        return fallo(
                u"El nombre de la cuenta de solo lectura [«"_s + nombre
                + u"»] solo puede tener letras sin acento, cifras, «_», «.» y «-», hasta 80."_s);
    Conexion conexion;
    if (!conectar(conexion, parametros))
        return 1;

    QStringList maquinas;
    if (linea.tiene(u"desde"_s)) {
        // Empty pieces are dropped, so "--desde=a,,b" gives two hosts.
        maquinas = linea.valor(u"desde"_s).split(u',', Qt::SkipEmptyParts);
    } else {
        TablaResultado actual;
        if (!conexion.consultar(u"SELECT CURRENT_USER() AS cuenta"_s, actual) || actual.vacia())
            return falloBD(u"No se ha podido leer la cuenta de la conexión"_s,
                           conexion.ultimoError());
        const QString cuenta = actual.texto(0, u"cuenta");
        // The host part of CURRENT_USER(): "admin@localhost" gives "localhost". Without an "@",
        // lastIndexOf gives -1 and the whole text is used.
        maquinas = {cuenta.mid(cuenta.lastIndexOf(u'@') + 1)};
    }
    // Each host is trimmed and then matched, so an entry of blanks becomes empty and fails the
    // pattern, which needs one character.
    for (QString &m : maquinas) {
        m = m.trimmed();
        if (!maquinaValida.match(m).hasMatch())
            return fallo(u"La máquina [«"_s + m + u"»] no es válida."_s);
    }
    // Reached only when --desde holds nothing but commas, such as "--desde=,".
    if (maquinas.isEmpty())
        return fallo(u"Falta la máquina desde la que se conecta la cuenta (--desde)."_s);

    // Three random 64-bit numbers in hexadecimal, up to 48 characters, all of them digits or a–f,
    // so the password cannot break its quotes.
    const QString clave = QString::fromLatin1(
            QByteArray::number(QRandomGenerator::system()->generate64(), 16)
            + QByteArray::number(QRandomGenerator::system()->generate64(), 16)
            + QByteArray::number(QRandomGenerator::system()->generate64(), 16));
    const QString base = AnalizadorSql::citarIdentificador(parametros.baseDatos);
    // Every host gets the same password. CREATE … IF NOT EXISTS leaves an existing account alone,
    // so ALTER then sets the new password on it too.
    for (const QString &m : maquinas) {
        const QString cuenta = u"'"_s + nombre + u"'@'"_s + m + u"'"_s;
        const QStringList sentencias {
                u"CREATE USER IF NOT EXISTS "_s + cuenta + u" IDENTIFIED BY '"_s + clave + u"'"_s,
                u"ALTER USER "_s + cuenta + u" IDENTIFIED BY '"_s + clave + u"'"_s,
                // Whatever it could do before, now it only reads this database.
                u"REVOKE ALL PRIVILEGES, GRANT OPTION FROM "_s + cuenta,
                u"GRANT SELECT ON "_s + base + u".* TO "_s + cuenta,
        };
        for (const QString &sql : sentencias) {
            // Stops at the first failed statement; hosts already done keep their changes, and the
            // configuration file is not written.
            if (!conexion.ejecutar(sql))
                return falloBD(u"No se ha podido preparar la cuenta "_s + cuenta,
                               conexion.ultimoError());
        }
    }
    // The file gets the account only after every host succeeded.
    if (!escribirCuentaLectura({nombre, clave}))
        return fallo(mensajeErrorEscrituraIni());
    informar(u"Cuenta de solo lectura «"_s + nombre + u"» desde "_s + maquinas.join(u", "_s)
             + u": solo puede consultar «"_s + parametros.baseDatos + u"». Escrita en "_s
             + rutaFicheroIni() + u'.');
    return 0;
}

// Connects with the read-only account from the configuration file and fails when SHOW GRANTS shows
// anything beyond SELECT and USAGE, or when it cannot read this database. It warns and returns 0
// when no such account is configured.
int OrdenesAdmin::comprobarCuentaLectura(const ParametrosConexion &parametros)
{
    const CuentaLectura cuenta = leerCuentaLectura();
    if (cuenta.usuario.isEmpty()) {
        avisar(u"Aviso: el fichero de configuración no tiene cuenta de solo lectura, así que los "
               u"usuarios sin permiso de modificación trabajan con la cuenta del programa "
               u"(quenvalia-admin crear-cuenta-lectura la crea)."_s);
        return 0;
    }
    // Same server, port, socket and database as the main connection, with the read-only account
    // instead.
    ParametrosConexion lectura = parametros;
    lectura.usuario = cuenta.usuario;
    lectura.contrasena = cuenta.contrasena;
    Conexion conexion;
    // Calls Conexion::conectar() directly rather than conectar(), so it keeps the normal timeout
    // and uses its own message.
    if (!conexion.conectar(lectura))
        return falloBD(u"No se puede conectar con la cuenta de solo lectura «"_s + cuenta.usuario
                               + u'»',
                       conexion.ultimoError());
    TablaResultado permisos;
    if (!conexion.consultar(u"SHOW GRANTS"_s, permisos))
        return falloBD(u"No se han podido leer los permisos de la cuenta de solo lectura"_s,
                       conexion.ultimoError());
    // Each line reads "GRANT <privileges> ON <object> TO <account> ...".
    static const QRegularExpression concesion(u"^GRANT (.+?) ON (\\S+) TO "_s);
    QStringList demas;
    bool lee = false;
    // Splits each grant's privilege list on ", ". SELECT marks the account as able to read, USAGE
    // means nothing, and anything else is kept with its object: "GRANT SELECT, INSERT ON `db`.* TO
    // …" adds "INSERT ON `db`.*". A line not matching the pattern is kept whole.
    for (qsizetype i = 0; i < permisos.filas(); ++i) {
        const QString texto = permisos.columna(0).texto(i);
        const QRegularExpressionMatch m = concesion.match(texto);
        if (!m.hasMatch()) {
            demas << texto;
            continue;
        }
        for (const QString &p : m.captured(1).split(u", "_s)) {
            if (p == u"SELECT"_s)
                lee = true;
            else if (p != u"USAGE"_s)
                demas << p + u" ON "_s + m.captured(2);
        }
        // Grant option is counted as more than reading even when the privilege itself is SELECT.
        if (texto.contains(u"WITH GRANT OPTION"_s))
            demas << u"GRANT OPTION ON "_s + m.captured(2);
    }
    if (!demas.isEmpty())
        return fallo(u"La cuenta de solo lectura «"_s + cuenta.usuario
                     + u"» puede hacer más que consultar: "_s + demas.join(u"; "_s)
                     + u". «quenvalia-admin crear-cuenta-lectura» la deja solo con SELECT."_s);
    TablaResultado prueba;
    // SELECT may have been granted on another database, so a real query on usuario proves it
    // reaches this one; the query runs only when some SELECT was seen.
    if (!lee || !conexion.consultar(u"SELECT COUNT(*) FROM usuario"_s, prueba))
        return fallo(u"La cuenta de solo lectura «"_s + cuenta.usuario
                     + u"» no puede consultar la base de datos «"_s + parametros.baseDatos
                     + u"». «quenvalia-admin crear-cuenta-lectura» le da el permiso."_s);
    informar(u"Cuenta de solo lectura: «"_s + cuenta.usuario + u"», solo puede consultar."_s);
    return 0;
}

// Loads the demonstration rows and reports, per table, how many were added and how many were
// already there.
int OrdenesAdmin::cargarDatosDemo(const LineaOrdenes &linea)
{
    ParametrosConexion parametros;
    if (!parametrosConexion(linea, true, parametros))
        return 1;
    Conexion conexion;
    if (!conectar(conexion, parametros))
        return 1;
    DatosDemo datos(conexion);
    if (!datos.cargar())
        return falloBD(u"No se han podido cargar los datos de demostración (no se ha añadido "
                       u"nada)"_s,
                       datos.error());
    // Nothing added means an earlier load already put every row there, which still ends with 0.
    if (datos.totalAnadidas() == 0) {
        informar(u"Los datos de demostración ya estaban en «"_s + parametros.baseDatos
                 + u"»: no se ha añadido nada."_s);
        return 0;
    }
    informar(u"Datos de demostración añadidos a «"_s + parametros.baseDatos + u"»:"_s);
    for (const DatosDemo::Recuento &r : datos.recuento()) {
        // Tables with neither added nor existing rows are left out; a line reads "  formas de
        // pago: 2 (ya había 3)".
        if (r.anadidas > 0 || r.existentes > 0)
            informar(u"  "_s + r.descripcion + u": "_s + QString::number(r.anadidas)
                     + (r.existentes > 0 ? u" (ya había "_s + QString::number(r.existentes) + u')'
                                         : QString()));
    }
    return 0;
}

// Runs one of the three verifactu subcommands leer() allowed: comprobar, enviar or exportar
// FICHERO. Each of them notes in the event log what it did.
int OrdenesAdmin::verifactu(const LineaOrdenes &linea)
{
    ParametrosConexion parametros;
    if (!parametrosConexion(linea, true, parametros))
        return 1;
    Conexion conexion;
    if (!conectar(conexion, parametros))
        return 1;
    // Reads the settings so that `vf` reflects the configuration file.
    cargarConfiguracion();
    const ConfiguracionVerifactu &vf = datosConfiguracion().verifactu;
    // What this order did goes to the event log when one is kept; a failure to write it is
    // told, never hidden.
    const auto anotar = [&](TipoEventoFacturacion tipo, const QString &texto) {
        if (const ErrorBD e = registrarEvento(conexion, vf, tipo, texto); e.hay()) {
            (void)falloBD(u"No se ha podido anotar el evento"_s, e);
            return false;
        }
        return true;
    };
    if (linea.argumentos.value(0) == u"comprobar"_s) {
        const ResultadoBD<ComprobacionCadena> c = comprobarCadena(conexion);
        if (!c)
            return falloBD(u"No se han podido leer los registros de facturación"_s, c.error);
        const ResultadoBD<ComprobacionCadena> e = comprobarEventos(conexion);
        if (!e)
            return falloBD(u"No se han podido leer los eventos de facturación"_s, e.error);
        // Both checks are noted before their results are looked at. Through &&, the second note is
        // skipped when the first could not be written.
        bool anotado = anotar(TipoEventoFacturacion::ComprobacionRegistros,
                              u"Comprobación de la cadena de registros de facturación"_s)
                && anotar(TipoEventoFacturacion::ComprobacionEventos,
                          u"Comprobación de la cadena de eventos"_s);
        if (c.valor.primerRoto != 0) {
            const QString texto = u"El registro de facturación "_s
                    + QString::number(c.valor.primerRoto) + u' ' + c.valor.motivo;
            // anotar() comes first in the && so the anomaly is noted even when an earlier note
            // failed.
            anotado = anotar(TipoEventoFacturacion::AnomaliaRegistros, texto) && anotado;
            // A broken chain always ends with 1, whether or not the note was written.
            return fallo(texto + u" ("_s + QString::number(c.valor.revisados)
                         + u" registros revisados)."_s);
        }
        // The event chain is judged only when the record chain was sound.
        if (e.valor.primerRoto != 0) {
            const QString texto = u"El evento de facturación "_s
                    + QString::number(e.valor.primerRoto) + u' ' + e.valor.motivo;
            anotado = anotar(TipoEventoFacturacion::AnomaliaEventos, texto) && anotado;
            return fallo(texto + u" ("_s + QString::number(e.valor.revisados)
                         + u" eventos revisados)."_s);
        }
        informar(u"Cadena de registros correcta: "_s + QString::number(c.valor.revisados)
                 + u" registros."_s);
        if (e.valor.revisados > 0)
            informar(u"Cadena de eventos correcta: "_s + QString::number(e.valor.revisados)
                     + u" eventos."_s);
        // Both chains sound but a note unwritten still gives 1.
        return anotado ? 0 : 1;
    }
    if (linea.argumentos.value(0) == u"enviar"_s) {
        // Both the active flag and the VERI*FACTU modality are needed before anything is sent.
        if (!vf.activo || !vf.modalidadVerifactu)
            return fallo(u"Los registros se envían solo con VERI*FACTU activo y en la modalidad "
                         "«VERI*FACTU»."_s);
        const ResultadoBD<ResumenEnvio> envio = enviarRegistrosPendientes(conexion, vf);
        if (!envio)
            return falloBD(u"No se han podido enviar los registros de facturación"_s, envio.error);
        const QString texto = textoResumenEnvio(envio.valor);
        // Any failed part of the send, or a busy answer, prints the summary as an error and gives
        // 1.
        if (!envio.valor.fallo.isEmpty() || envio.valor.ocupado)
            return fallo(texto);
        informar(texto);
        return 0;
    }
    // exportar FICHERO: one request per issuer and thousand records.
    TablaResultado t;
    // Ordered by issuer, then codigo, so each issuer's rows are contiguous; the grouping loop
    // below relies on that.
    if (!conexion.consultar(u"SELECT nifemisor, xml FROM registrofacturacion "
                            "ORDER BY nifemisor, codigo"_s,
                            {}, t))
        return falloBD(u"No se han podido leer los registros de facturación"_s,
                       conexion.ultimoError());
    const QString base = linea.argumentos.value(1);
    int ficheros = 0;
    // Each pass writes one file of up to 1000 rows of a single issuer; `i` moves only inside the
    // inner loop. Issuer A with 2500 rows and B with 10 give FICHERO, FICHERO.2 and FICHERO.3 for
    // A (1000, 1000 and 500) and FICHERO.4 for B.
    for (qsizetype i = 0; i < t.filas();) {
        const QString nif = t.valor(i, u"nifemisor").toString();
        std::vector<QString> registros;
        while (i < t.filas() && registros.size() < 1000
               && t.valor(i, u"nifemisor").toString() == nif)
            registros.push_back(t.valor(i++, u"xml").toString());
        // Only the issuer configured in the settings gets its name; any other issuer is named by
        // its NIF.
        const QString nombre = vf.nif == nif ? vf.nombre : QString();
        // The first file is exactly the name given; later ones add ".2", ".3" and so on.
        const QString ruta = ficheros == 0 ? base : base + u'.' + QString::number(ficheros + 1);
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(xmlPeticion(nombre.isEmpty() ? nif : nombre, nif, registros)) < 0)
            return fallo(u"No se ha podido escribir el fichero: "_s + ruta);
        ++ficheros;
    }
    // With no records, no file is written, and the export of 0 records is still noted.
    informar(u"Registros exportados: "_s + QString::number(t.filas()) + u" en "_s
             + QString::number(ficheros) + u" fichero(s)."_s);
    return anotar(TipoEventoFacturacion::ExportacionRegistros,
                  u"Exportación de "_s + QString::number(t.filas())
                          + u" registros de facturación a "_s + base)
            ? 0
            : 1;
}

// Connects as the program would, prints the server and database, and lists the schema's tables
// missing from the database. The read-only account check decides the final exit code.
int OrdenesAdmin::comprobar(const LineaOrdenes &linea)
{
    ParametrosConexion parametros;
    if (!parametrosConexion(linea, true, parametros))
        return 1;
    Conexion conexion;
    if (!conectar(conexion, parametros))
        return 1;
    informar(u"Servidor: "_s + conexion.versionServidor() + u" en "_s
             + descripcionConexion(parametros) + u", usuario «"_s + parametros.usuario + u"»."_s);
    informar(u"Base de datos: «"_s + parametros.baseDatos + u"»."_s);

    TablaResultado filas;
    if (!conexion.consultar(u"SHOW TABLES", filas))
        return falloBD(u"No se han podido leer las tablas"_s, conexion.ultimoError());
    QSet<QString> presentes;
    // Names are lowered on both sides, so the comparison ignores case whatever case the server
    // reports.
    for (qsizetype i = 0; i < filas.filas(); ++i)
        presentes.insert(filas.columna(0).texto(i).toLower());
    QStringList faltan;
    const auto tablas = esquema::tablas();
    for (const esquema::Tabla &t : tablas) {
        if (!presentes.contains(QString::fromUtf8(t.nombre).toLower()))
            faltan.append(QString::fromUtf8(t.nombre));
    }

    // These details are asked only when their table exists; a failed query here is silently
    // skipped.
    if (presentes.contains(u"parametro"_s)) {
        TablaResultado version;
        if (conexion.consultar(u"SELECT valor FROM parametro WHERE nombre = 'version'", version)
            && !version.vacia())
            informar(u"Versión que espera la base de datos: "_s + version.texto(0, u"valor"));
    }
    if (presentes.contains(u"usuario"_s)) {
        TablaResultado usuarios;
        if (conexion.consultar(u"SELECT COUNT(*) AS n FROM usuario", usuarios)) {
            const qint64 n = usuarios.entero(0, u"n");
            informar(u"Usuarios: "_s + QString::number(n) + u'.');
            // No users is only a warning and does not change the exit code.
            if (n == 0)
                avisar(u"Aviso: no hay ningún usuario, así que nadie puede iniciar sesión "
                       u"(quenvalia-admin crear-usuario NICK da de alta uno)."_s);
        }
    }

    // Missing tables fail before the read-only account is checked.
    if (!faltan.isEmpty())
        return fallo(u"Faltan "_s + QString::number(faltan.size()) + u" de las "_s
                     + QString::number(tablas.size()) + u" tablas que necesita el programa: "_s
                     + faltan.join(u", "_s)
                     + u". «quenvalia-admin crear-bd» las crea sin tocar las demás."_s);
    informar(u"Tablas: están las "_s + QString::number(tablas.size())
             + u" que necesita el programa."_s);
    // With every table present, the read-only account check gives the exit code.
    return comprobarCuentaLectura(parametros);
}

// Writes a checked backup into the destination folder and removes older ones beyond the count to
// keep, reporting the new file and each deletion.
int OrdenesAdmin::copia(const LineaOrdenes &linea)
{
    ParametrosConexion parametros;
    if (!parametrosConexion(linea, true, parametros))
        return 1;
    // Folder, in order: --destino, then the configuration key, then the current folder.
    QString carpeta = linea.valor(u"destino"_s);
    if (carpeta.isEmpty())
        carpeta = leerIniCadena(seccionCopias, claveCarpetaCopias).trimmed();
    if (carpeta.isEmpty())
        carpeta = QDir::currentPath();
    // --conservar was already checked by leer() to be at least 1; the configuration value is
    // checked only here.
    const qint64 conservar = linea.tiene(u"conservar"_s)
            ? linea.valor(u"conservar"_s).trimmed().toInt()
            : leerIniEntero(seccionCopias, claveConservarCopias, copiasConservadas);
    // The upper bound keeps the count safely inside the int it is cast to for copiar().
    if (conservar < 1 || conservar > 100000)
        return fallo(u"La clave «"_s + claveConservarCopias + u"» de "_s + rutaFicheroIni()
                     + u" debe ser un número de copias mayor que 0."_s);

    CopiaSeguridad copia(parametros);
    QString fichero;
    QStringList borrados;
    // copiar() reports the file it wrote and the older copies it deleted.
    if (!copia.copiar(carpeta, int(conservar), fichero, borrados))
        return fallo(u"No se ha hecho la copia de «"_s + parametros.baseDatos + u"». "_s
                     + copia.error());
    informar(u"Copia de «"_s + parametros.baseDatos + u"» escrita y comprobada: "_s + fichero
             + u" ("_s + QLocale::c().formattedDataSize(QFileInfo(fichero).size()) + u")."_s);
    for (const QString &b : borrados)
        informar(u"Borrada la copia antigua "_s + b + u'.');
    return 0;
}

// Imports customers/suppliers or articles from a spreadsheet. Every row is validated first,
// rejected rows are reported with their line, and the accepted ones are written by
// importarFilas().
int OrdenesAdmin::importar(const LineaOrdenes &linea)
{
    const bool articulos = linea.argumentos.value(0) == u"articulos"_s;
    const QString fichero = linea.argumentos.value(1);
    HojaCalculo hoja;
    QString error;
    // The file is read before connecting, so an unreadable file fails without touching the server.
    if (!leerHojaCalculo(fichero, hoja, &error))
        return fallo(u"No se importa nada. "_s + error);
    ParametrosConexion parametros;
    if (!parametrosConexion(linea, true, parametros))
        return 1;
    Conexion conexion;
    if (!conectar(conexion, parametros))
        return 1;
    // An article without its own codes takes the settings' defaults, as in the program.
    const DestinoImportacion destino
            = articulos ? DestinoImportacion::Articulos : DestinoImportacion::Terceros;
    cargarConfiguracion();
    const QHash<QString, QVariant> defecto
            = valoresDefectoImportacion(destino, datosConfiguracion());
    ValidacionImportacion validacion;
    // Validation needs the connection to check codes of other tables and values already stored; a
    // failure here imports nothing.
    if (!validarImportacion(conexion, destino, hoja, defecto, validacion, &error))
        return fallo(u"No se importa nada. "_s + error);
    for (const QString &sinUso : validacion.cabecerasSinUso)
        avisar(u"La columna «"_s + sinUso + u"» no es ningún campo: no se importa."_s);
    for (const RechazoImportacion &r : validacion.rechazadas)
        avisar(u"Línea "_s + QString::number(r.linea) + u": "_s + r.motivos.join(u"; "_s));
    qsizetype importadas = 0;
    // importarFilas() is not called when no row was accepted, and the count stays 0.
    if (!validacion.aceptadas.empty()) {
        ErrorBD errorBD;
        if (!importarFilas(conexion, validacion, 0, {}, &importadas, &errorBD))
            return falloBD(u"No se ha importado ninguna fila"_s, errorBD);
    }
    informar(u"Filas importadas: "_s + QString::number(importadas) + u"; rechazadas: "_s
             + QString::number(validacion.rechazadas.size()) + u"."_s);
    // Any rejected row gives 1 even when the others were imported.
    return validacion.rechazadas.empty() ? 0 : 1;
}

// Restores a backup file into the configured database, creating it as needed. An existing database
// with tables or routines is replaced only with --sustituir, the PROCESS privilege and no other
// connection to it. The restored database is then checked as by comprobar.
int OrdenesAdmin::restaurar(const LineaOrdenes &linea)
{
    const QString fichero = linea.argumentos.value(0);
    ParametrosConexion parametros;
    if (!parametrosConexion(linea, true, parametros))
        return 1;
    const QString nombre = parametros.baseDatos;
    CopiaSeguridad copia(parametros);
    // The backup is checked before connecting, so a bad file fails without touching the server.
    if (!copia.comprobarFichero(fichero))
        return fallo(u"No se restaura nada. "_s + copia.error());

    ParametrosConexion sinBaseDatos = parametros;
    sinBaseDatos.baseDatos.clear();
    Conexion conexion;
    if (!conectar(conexion, sinBaseDatos))
        return 1;
    const Parametros esta {{u"pNombre"_s, nombre}};
    TablaResultado existente;
    // One query gives three counts for the named database: whether it exists, its tables and its
    // routines.
    if (!conexion.consultar(u"SELECT (SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE "
                            u"SCHEMA_NAME = :pNombre) AS existe, (SELECT COUNT(*) FROM "
                            u"information_schema.TABLES WHERE TABLE_SCHEMA = :pNombre) AS "
                            u"tablas, (SELECT COUNT(*) FROM information_schema.ROUTINES WHERE "
                            u"ROUTINE_SCHEMA = :pNombre) AS rutinas"_s,
                            esta, existente))
        return falloBD(u"No se ha podido consultar si existe la base de datos"_s,
                       conexion.ultimoError());
    const bool existe = existente.entero(0, u"existe") > 0;
    // A database with only routines also counts as holding data; an existing empty one is loaded
    // into as it stands.
    const bool conDatos = existente.entero(0, u"tablas") > 0 || existente.entero(0, u"rutinas") > 0;
    const QString citado = AnalizadorSql::citarIdentificador(nombre);
    if (conDatos) {
        if (!linea.tiene(u"sustituir"_s))
            return fallo(u"La base de datos «"_s + nombre
                         + u"» ya existe y tiene tablas: no se restaura sobre ella. Indique "
                           u"otra con --bd o, para sustituirla entera, añada --sustituir."_s);
        // Without the PROCESS privilege the process list shows only this account's sessions,
        // so it could not tell that nobody else is connected.
        TablaResultado proceso;
        // Checks PROCESS for the current account by building its grantee text: CURRENT_USER()
        // "adm@localhost" becomes "'adm'@'localhost'", the form USER_PRIVILEGES holds.
        if (!conexion.consultar(
                    u"SELECT COUNT(*) AS n FROM information_schema.USER_PRIVILEGES WHERE "
                    u"PRIVILEGE_TYPE = 'PROCESS' AND GRANTEE = CONCAT('''', "
                    u"SUBSTRING_INDEX(CURRENT_USER(), '@', 1), '''@''', "
                    u"SUBSTRING_INDEX(CURRENT_USER(), '@', -1), '''')"_s,
                    proceso))
            return falloBD(u"No se han podido leer los permisos de la cuenta"_s,
                           conexion.ultimoError());
        if (proceso.entero(0, u"n") == 0)
            return fallo(u"La cuenta «"_s + parametros.usuario
                         + u"» no tiene el permiso PROCESS, así que no se puede saber si hay "
                           u"alguien conectado a «"_s
                         + nombre + u"»: no se sustituye."_s);
        TablaResultado conectados;
        // Other sessions whose current database is this one; this session is excluded by its own
        // id.
        if (!conexion.consultar(u"SELECT USER, HOST FROM information_schema.PROCESSLIST WHERE "
                                u"DB = :pNombre AND ID <> CONNECTION_ID()"_s,
                                esta, conectados))
            return falloBD(u"No se ha podido leer quién está conectado"_s, conexion.ultimoError());
        if (!conectados.vacia()) {
            QStringList quienes;
            for (qsizetype i = 0; i < conectados.filas(); ++i)
                quienes << conectados.texto(i, u"USER") + u'@' + conectados.texto(i, u"HOST");
            return fallo(u"No se sustituye «"_s + nombre + u"»: hay "_s
                         + QString::number(conectados.filas())
                         + u" conexión(es) abierta(s) con ella ("_s + quienes.join(u", "_s)
                         + u"). Cierre el programa en los demás puestos y repita la orden."_s);
        }
        // The drop happens only after every check above has passed.
        if (!conexion.ejecutar(u"DROP DATABASE "_s + citado))
            return falloBD(u"No se ha podido borrar la base de datos «"_s + nombre + u'»',
                           conexion.ultimoError());
        informar(u"Base de datos «"_s + nombre + u"» borrada para sustituirla por la copia."_s);
    }
    // A database is created when none existed or the old one was just dropped. An existing empty
    // one is reused, since existe is true and conDatos false.
    const bool creada = !existe || conDatos;
    if (creada
        && !conexion.ejecutar(u"CREATE DATABASE "_s + citado + u" CHARACTER SET utf8mb4 COLLATE "_s
                              + cotejamiento))
        return falloBD(u"No se ha podido crear la base de datos «"_s + nombre + u'»',
                       conexion.ultimoError());

    if (!copia.cargar(fichero, nombre)) {
        // A database left half loaded would look like a restored one.
        if (creada)
            (void)conexion.ejecutar(u"DROP DATABASE IF EXISTS "_s + citado);
        return fallo(u"No se ha podido restaurar la copia en «"_s + nombre + u"»"_s
                     + (creada ? u" (se ha borrado lo que se había cargado)"_s : QString())
                     + u". "_s + copia.error());
    }
    informar(u"Copia "_s + fichero + u" restaurada en «"_s + nombre + u"»."_s);
    // Reruns comprobar with the same options and --bd forced to the restored name, replacing any
    // --bd given.
    LineaOrdenes comprobacion = linea;
    comprobacion.orden = LineaOrdenes::Orden::Comprobar;
    comprobacion.argumentos.clear();
    comprobacion.opciones.insert(u"bd"_s, nombre);
    return comprobar(comprobacion);
}

// Fills the connection settings, each option overriding its configuration key. It fails, reporting
// why, when the port is invalid, the password prompt fails, no server is known, or a database is
// required and none is known.
bool OrdenesAdmin::parametrosConexion(const LineaOrdenes &linea, bool conBaseDatos,
                                      ParametrosConexion &salida)
{
    auto valor = [&](const QString &opcion, QStringView clave, const QString &defecto = {}) {
        return linea.tiene(opcion) ? linea.valor(opcion)
                                   : leerIniCadena(seccionBaseDatos, clave, defecto);
    };
    salida = ParametrosConexion();
    salida.servidor = valor(u"servidor"_s, claveServidor).trimmed();
    // The socket comes only from the option; it is never read from the file.
    salida.socket = linea.valor(u"socket"_s);
    // A socket without --servidor forces "localhost", whatever server the file holds, so the
    // socket is the one used.
    if (!salida.socket.isEmpty() && !linea.tiene(u"servidor"_s))
        salida.servidor = u"localhost"_s;
    // 3306 when the key is missing. An invalid --puerto was already refused by leer(), so a bad
    // port here comes from the file, as the message says.
    const QString puerto = valor(u"puerto"_s, clavePuerto, u"3306"_s).trimmed();
    bool ok = false;
    const uint numero = puerto.toUInt(&ok);
    if (!ok || numero < 1 || numero > 65535) {
        fallo(u"El puerto «"_s + puerto + u"» de "_s + rutaFicheroIni()
              + u" no es un número de 1 a 65535."_s);
        return false;
    }
    salida.puerto = numero;
    salida.baseDatos = valor(u"bd"_s, claveNombreBd).trimmed();
    // The user name is not trimmed, unlike server, port and database.
    salida.usuario = valor(u"usuario"_s, claveUsuario);
    if (linea.tiene(u"contrasena"_s)) {
        salida.contrasena = linea.valor(u"contrasena"_s);
        // "-" asks for the password once, without confirmation.
        if (salida.contrasena == u"-"
            && !leerContrasena(u"Contraseña de la base de datos: "_s, false, salida.contrasena))
            return false;
    } else {
        // Without --contrasena the stored database password is used.
        salida.contrasena = leerContrasenaBD();
    }

    if (salida.servidor.isEmpty()) {
        fallo(u"No se sabe a qué servidor conectar: "_s + rutaFicheroIni()
              + u" no tiene la clave «"_s + claveServidor
              + u"» y no se ha indicado --servidor ni --socket."_s);
        return false;
    }
    if (conBaseDatos && salida.baseDatos.isEmpty()) {
        fallo(u"No se sabe qué base de datos usar: "_s + rutaFicheroIni()
              + u" no tiene la clave «"_s + claveNombreBd + u"» y no se ha indicado --bd."_s);
        return false;
    }
    return true;
}

// Connects with the long wait. On failure it reports the server, user and database, the last only
// when one was named, and returns false.
bool OrdenesAdmin::conectar(Conexion &conexion, const ParametrosConexion &dados)
{
    // Administrative work (creating a database, running its script) may take long.
    ParametrosConexion parametros = dados;
    parametros.segundosEspera = parametros.segundosEsperaLarga;
    if (conexion.conectar(parametros))
        return true;
    falloBD(u"No se ha podido conectar con el servidor en "_s + descripcionConexion(parametros)
                    + u" como «"_s + parametros.usuario + u'»'
                    + (parametros.baseDatos.isEmpty()
                               ? QString()
                               : u" a la base de datos «"_s + parametros.baseDatos + u'»'),
            conexion.ultimoError());
    return false;
}

// Reads through `entrada_`; a failure is already reported here, so callers only return 1.
bool OrdenesAdmin::leerContrasena(const QString &pregunta, bool confirmar, QString &contrasena)
{
    QString error;
    if (entrada_->leer(pregunta, confirmar, contrasena, error))
        return true;
    fallo(error);
    return false;
}

void OrdenesAdmin::informar(const QString &texto)
{
    // Qt::endl flushes, so each line appears as soon as it is written.
    salida_ << texto << Qt::endl;
}

void OrdenesAdmin::avisar(const QString &texto)
{
    // `salida_` is flushed first so its earlier text comes out before the message.
    salida_.flush();
    errores_ << u"quenvalia-admin: "_s << texto << Qt::endl;
}

int OrdenesAdmin::fallo(const QString &texto)
{
    // Always 1, so callers can return it as the exit code.
    avisar(texto);
    return 1;
}

int OrdenesAdmin::falloBD(const QString &texto, const ErrorBD &error)
{
    // The server number is added only when not 0: text "X" with number 1146 gives "…: X (error
    // 1146)".
    QString mensaje = texto + u": "_s + error.texto;
    if (error.numero != 0)
        mensaje += u" (error "_s + QString::number(error.numero) + u')';
    return fallo(mensaje);
}

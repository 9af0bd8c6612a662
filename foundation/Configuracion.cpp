/*
 * Reads and writes the program's settings in an INI file, and keeps a separate text file with the
 * invoice description. Every setting is read through leerValor and written through escribirValor,
 * and both load the whole file afresh through FicheroIni on each call, so no value is cached
 * between calls. cargarConfiguracion gathers the settings into the single DatosConfiguracion
 * returned by datosConfiguracion(). The INI path comes from an environment variable or, if that is
 * unset, from the executable's path, with a per-user folder used when the executable's folder
 * cannot be written. Passwords are stored as a prefix plus hexadecimal bytes of a reversible XOR
 * transform, and a value without that prefix is read as plain text.
 */
#include "Configuracion.h"

#include "EstadoNavegacion.h"
#include "FicheroIni.h"
#include "Mensajes.h"
#include "Windows1252.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Environment variable that, when set and non-empty, names the INI file directly and overrides the
// path derived from the program.
const char *const variableIni = "QUENVALIA_INI";
// Marks a stored password as transformed and hex-encoded; valorContrasenaCifrada writes it and
// leerContrasenaCifrada checks for it.
constexpr auto prefijoContrasena = "hex:"_L1;
constexpr auto seccionBaseDatos = u"Base de datos";
constexpr auto claveContrasena = u"Tipo BD MySQL - Contraseña";

// Loads the whole file on every call, so a value just saved by escribirValor is seen at once. When
// the file cannot be loaded, it logs a warning and returns nullopt, which every caller turns into
// its default.
std::optional<QString> leerValor(QStringView seccion, QStringView clave)
{
    FicheroIni fichero;
    const QString ruta = rutaFicheroIni();
    if (!fichero.cargar(ruta)) {
        qWarning("No se puede leer %s: %s", qPrintable(ruta), qPrintable(fichero.textoError()));
        return std::nullopt;
    }
    std::optional<QString> valor = fichero.valor(seccion, clave);
    // A NUL cannot be typed into a setting: the file was damaged or edited by other means, and
    // the value would be cut wherever it is used. It is not taken, and the user is told which.
    if (valor && valor->contains(QChar(0))) {
        mensajes().aviso(QStringLiteral("El valor de la clave \"") + clave
                         + QStringLiteral("\" de la sección [") + seccion
                         + QStringLiteral("] del fichero de configuración contiene un carácter "
                                          "nulo y no se tiene en cuenta."));
        return std::nullopt;
    }
    return valor;
}

// Changes one key by loading, modifying and saving the whole file. It returns false and leaves the
// file as it was when the value cannot be encoded or any of the three steps fails.
bool escribirValor(QStringView seccion, QStringView clave, QStringView valor)
{
    FicheroIni fichero;
    const QString ruta = rutaFicheroIni();
    // The file is Windows-1252: a character it cannot hold would be stored as "?" and read
    // back as another value. The windows refuse it as it is typed.
    if (const QString fuera = primerCaracterFueraDeWindows1252(valor); !fuera.isEmpty()) {
        qWarning("No se escribe la clave %s de %s: contiene %s, que el fichero no puede guardar",
                 qPrintable(clave.toString()), qPrintable(ruta), qPrintable(fuera));
        return false;
    }
    // A file that exists but cannot be read must not be replaced by one holding a single key.
    if (!fichero.cargar(ruta) || !fichero.establecerValor(seccion, clave, valor)
        || !fichero.guardar(ruta)) {
        qWarning("No se puede escribir %s: %s", qPrintable(ruta), qPrintable(fichero.textoError()));
        return false;
    }
    return true;
}

// Parses base 10 only: "16" gives 16, while "", "0x10" or "12abc" give nullopt, so the caller
// falls back to its default.
std::optional<qint64> comoEntero(const std::optional<QString> &texto)
{
    if (!texto)
        return std::nullopt;
    bool correcto = false;
    const qint64 numero = texto->toLongLong(&correcto, 10);
    if (!correcto)
        return std::nullopt;
    return numero;
}

// A missing file is not an error and yields no lines; a file that exists but cannot be opened logs
// a warning and also yields no lines. FicheroIni::lineasDe does the splitting into lines.
QStringList leerDescripcionFactura()
{
    QFile fichero(rutaDescripcionFactura());
    if (!fichero.exists())
        return {};
    if (!fichero.open(QIODevice::ReadOnly)) {
        qWarning("No se puede leer %s: %s", qPrintable(fichero.fileName()),
                 qPrintable(fichero.errorString()));
        return {};
    }
    return FicheroIni::lineasDe(fichero.readAll());
}

} // namespace

QString rutaFicheroIni()
{
    // An empty variable counts as unset.
    const QString variable = qEnvironmentVariable(variableIni);
    if (!variable.isEmpty())
        return variable;
    return rutaIniPrograma(QCoreApplication::applicationFilePath());
}

QString carpetaConfiguracionUsuario()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + u"/Trevanox"_s;
}

// Strips a trailing ".exe" in any letter case before appending ".INI", so "C:/App/quenvalia.EXE"
// gives "C:/App/quenvalia.INI" when C:/App is writable. Otherwise it returns the same file name
// inside carpetaUsuario, after trying to create that folder and ignoring any failure.
QString rutaIniPrograma(const QString &programa, const QString &carpetaUsuario)
{
    QString ruta = programa;
    if (ruta.endsWith(u".exe"_s, Qt::CaseInsensitive))
        ruta.chop(4);
    ruta += u".INI"_s;
    const QFileInfo info(ruta);
    if (QFileInfo(info.absolutePath()).isWritable())
        return ruta;
    (void)QDir().mkpath(carpetaUsuario);
    return QDir(carpetaUsuario).filePath(info.fileName());
}

QString carpetaPrograma()
{
    // The folder of the INI file, so it moves with the environment variable and with the per-user
    // fallback.
    return QFileInfo(rutaFicheroIni()).absolutePath();
}

QString carpetaScripts()
{
    // Uses the executable's folder when crear_tablas.sql is there; otherwise uses
    // ../share/quenvalia relative to that folder, without checking that it exists.
    const QString junto = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(junto + u"/crear_tablas.sql"_s))
        return junto;
    return QDir::cleanPath(junto + u"/../share/quenvalia"_s);
}

QString carpetaExportados()
{
    // The folder is created on every call; a failure to create it is ignored and the path is still
    // returned.
    const QString carpeta = QDir(carpetaPrograma()).filePath(u"Exportados"_s);
    (void)QDir().mkpath(carpeta);
    return carpeta;
}

QString rutaDescripcionFactura()
{
    return carpetaPrograma() + u"/Descripción factura.txt"_s;
}

QString leerIniCadena(QStringView seccion, QStringView clave, const QString &defecto)
{
    return leerValor(seccion, clave).value_or(defecto);
}

qint64 leerIniEntero(QStringView seccion, QStringView clave, qint64 defecto)
{
    return comoEntero(leerValor(seccion, clave)).value_or(defecto);
}

// Any integer other than 0 reads as true; a word such as "true" is not a number and gives the
// default.
bool leerIniBool(QStringView seccion, QStringView clave, bool defecto)
{
    const auto numero = comoEntero(leerValor(seccion, clave));
    return numero ? *numero != 0 : defecto;
}

bool escribirIniCadena(QStringView seccion, QStringView clave, const QString &valor)
{
    return escribirValor(seccion, clave, valor);
}

bool escribirIniEntero(QStringView seccion, QStringView clave, qint64 valor)
{
    return escribirValor(seccion, clave, QString::number(valor));
}

bool escribirIniBool(QStringView seccion, QStringView clave, bool valor)
{
    // Written as "1" or "0" so that leerIniBool reads the value back as the same boolean.
    return escribirValor(seccion, clave, valor ? u"1" : u"0");
}

QString mensajeErrorEscrituraIni()
{
    return u"No se ha podido escribir el fichero de configuración: "_s + rutaFicheroIni();
}

// If any line holds a line break, nothing is written, because the text would split into extra
// lines when read back. QSaveFile writes to a temporary file and replaces the real one only at
// commit, so a failed write leaves the previous description in place.
bool escribirDescripcionFactura(const QStringList &lineas)
{
    const QString ruta = rutaDescripcionFactura();
    for (const QString &linea : lineas) {
        if (linea.contains(u'\n') || linea.contains(u'\r')) {
            qWarning("No se puede escribir %s: una línea contiene un salto de línea",
                     qPrintable(ruta));
            return false;
        }
    }
    QSaveFile fichero(ruta);
    const QByteArray contenido = FicheroIni::bytesDe(lineas);
    if (!fichero.open(QIODevice::WriteOnly) || fichero.write(contenido) != contenido.size()
        || !fichero.commit()) {
        qWarning("No se puede escribir %s: %s", qPrintable(ruta),
                 qPrintable(fichero.errorString()));
        return false;
    }
    return true;
}

QString mensajeErrorEscrituraDescripcion()
{
    return u"No se ha podido escribir el fichero: "_s + rutaDescripcionFactura();
}

// Function-local static: built on the first call and shared by every caller for the rest of the
// program.
DatosConfiguracion &datosConfiguracion()
{
    static DatosConfiguracion datos;
    return datos;
}

// A value outside 1..86400 seconds, including 0 and text that is not a number, keeps the EsperasBD
// default. So the INI cannot ask for the unlimited wait that ParametrosConexion gives to 0.
EsperasBD leerEsperasBD()
{
    EsperasBD esperas;
    const auto leer = [](QStringView clave, unsigned int defecto) {
        const qint64 v = leerIniEntero(seccionBaseDatos, clave, defecto);
        return v < 1 || v > 86400 ? defecto : static_cast<unsigned int>(v);
    };
    esperas.segundos = leer(u"Tipo BD MySQL - Segundos de espera", esperas.segundos);
    esperas.segundosLarga
            = leer(u"Tipo BD MySQL - Segundos de espera administración", esperas.segundosLarga);
    return esperas;
}

// Overwrites every field on each call; a key missing from the file takes the default written here,
// not the value loaded earlier.
void cargarConfiguracion()
{
    DatosConfiguracion &d = datosConfiguracion();

    const auto bd = u"Base de datos";
    d.bdNombre = leerIniCadena(bd, u"Tipo BD MySQL - Nombre BD");
    d.bdServidor = leerIniCadena(bd, u"Tipo BD MySQL - Servidor");
    d.bdProtocolo = leerIniCadena(bd, u"Tipo BD MySQL - Protocolo", u"mysql-4.1"_s);
    d.bdPuerto = leerIniCadena(bd, u"Tipo BD MySQL - Puerto", u"3306"_s);
    d.bdContrasena = leerContrasenaBD();

    const auto defecto = u"Defecto";
    d.tipoTercero = leerIniCadena(defecto, u"Tipo tercero", u"Cliente"_s);
    d.codigoClienteDefectoFacturas = leerIniEntero(defecto, u"Código cliente defecto facturas", 1);
    d.codigoProveedorDefectoFacturas
            = leerIniEntero(defecto, u"Código proveedor defecto facturas", 1);
    d.crearFacturaAutomaticamente = leerIniBool(defecto, u"Crear factura automáticamente", true);
    d.porcentajeIvaFacturas = leerIniEntero(defecto, u"Porcentaje IVA facturas", 16);
    d.validaParaHacienda = leerIniBool(defecto, u"Válida para hacienda", true);
    d.articuloCodigoFamilia = leerIniEntero(defecto, u"Artículo - Código familia", 1);
    d.articuloCodigoModelo = leerIniEntero(defecto, u"Artículo - Código modelo", 1);
    d.articuloCodigoMarca = leerIniEntero(defecto, u"Artículo - Código marca", 1);
    d.articuloCodigoProveedor = leerIniEntero(defecto, u"Artículo - Código proveedor", 1);
    d.tecnico1 = leerIniEntero(defecto, u"Técnico 1", 1);
    d.tecnico2 = leerIniEntero(defecto, u"Técnico 2", 1);
    d.tecnico3 = leerIniEntero(defecto, u"Técnico 3", 1);
    d.tecnico4 = leerIniEntero(defecto, u"Técnico 4", 1);
    d.tecnico5 = leerIniEntero(defecto, u"Técnico 5", 1);
    d.tecnico6 = leerIniEntero(defecto, u"Técnico 6", 1);
    d.tecnicoIndeterminado = leerIniEntero(defecto, u"Técnico indeterminado", 1);
    d.incidenciaCodigoRecurso = leerIniEntero(defecto, u"Incidencia - Código recurso", 0);
    d.incidenciaCodigoCliente = leerIniEntero(defecto, u"Incidencia - Código cliente", 0);
    d.incidenciaPrioridad = leerIniCadena(defecto, u"Incidencia - Prioridad", u"Media"_s);
    d.incidenciaTipo = leerIniCadena(defecto, u"Incidencia - Tipo", u"Asistencia técnica"_s);
    d.cambioControlIntro = leerIniBool(defecto, u"Cambio control intro", true);
    d.permitirDuplicadoNombreTercero
            = leerIniBool(defecto, u"Permitir duplicado - Nombre tercero", true);
    d.permitirDuplicadoNombreArticulo
            = leerIniBool(defecto, u"Permitir duplicado - Nombre articulo", true);
    d.valorIndeterminado = leerIniCadena(defecto, u"Valor indeterminado", u"Indeterminado"_s);

    // The selected code in the navigation state is cleared as part of every reload.
    navegacion().codigoSeleccionado = -1;

    const auto empresa = u"Empresa";
    d.empresaNombre = leerIniCadena(empresa, u"Nombre");
    d.empresaDireccion = leerIniCadena(empresa, u"Dirección");
    d.empresaCif = leerIniCadena(empresa, u"CIF");
    d.empresaProvincia = leerIniCadena(empresa, u"Provincia");
    d.empresaPoblacion = leerIniCadena(empresa, u"Población");
    d.empresaNombrePersona = leerIniCadena(empresa, u"Nombre persona");
    d.empresaTelefono = leerIniCadena(empresa, u"Teléfono");
    d.empresaInscripcion = leerIniCadena(empresa, u"Inscripción");
    d.empresaCp = leerIniCadena(empresa, u"CP");
    d.empresaObservacion = leerIniCadena(empresa, u"Observación");
    d.empresaLogotipo = leerIniCadena(empresa, u"Logotipo");
    d.empresaLogotipoNombre = leerIniCadena(empresa, u"Logotipo Nombre");
    // The NIF and name for this section default to the company's CIF and name, so those two must
    // be read before this line.
    d.verifactu = leerConfiguracionVerifactu(d.empresaCif, d.empresaNombre);
    d.descripcionFactura = leerDescripcionFactura();

    d.ficheroAdjuntoTamanoMaximo = leerIniEntero(u"Fichero Adjunto", u"Tamaño máximo", 2097152);

    const auto facturacion = u"Facturación";
    d.cantidadCaracteresNumeroFactura
            = leerIniEntero(facturacion, u"Cantidad de caracteres del número de factura", 4);
    d.serie = leerIniCadena(facturacion, u"Serie", u"A"_s);
    // The default year is "/" followed by the current year's digits, taken from the date when the
    // settings are loaded.
    d.anio = leerIniCadena(facturacion, u"Año",
                           u'/' + QString::number(QDate::currentDate().year()));

    // Each part names its position; a position no key names stays empty, and a value outside
    // 1..3 places its part nowhere.
    d.posiciones.fill(0);
    const std::array<QStringView, 3> clavesOrden = {u"Orden 1", u"Orden 2", u"Orden 3"};
    // Example: Orden 1=2, Orden 2=1 and Orden 3 missing put part 1 in position 2, part 2 in
    // position 1 and part 3 in its default position 3, giving posiciones {2,1,3}. When two parts
    // name the same position, the later part wins and one position stays 0.
    for (int parte = 1; parte <= 3; ++parte) {
        const qint64 posicion = leerIniEntero(facturacion, clavesOrden[parte - 1], parte);
        if (posicion >= 1 && posicion <= 3)
            d.posiciones[posicion - 1] = parte;
    }

    d.ocultarPieFactura = leerIniBool(facturacion, u"Ocultar pie factura", false);
    d.ocultarPieObservacion = leerIniBool(facturacion, u"Ocultar pie observación", false);
    d.seriePorDefecto = leerIniCadena(facturacion, u"Serie por defecto", u"A"_s);

    const auto email = u"Servidor email";
    d.emailServidor = leerIniCadena(email, u"Servidor");
    d.emailUsuario = leerIniCadena(email, u"Usuario");
    d.emailContrasena = leerIniCadena(email, u"Contraseña");
    d.emailPuerto = leerIniCadena(email, u"Puerto");
    d.emailCuenta = leerIniCadena(email, u"Cuenta");
    d.emailAutenticacion = leerIniBool(email, u"Autenticación", false);

    const auto titulos = u"Título ventanas";
    d.tituloPartesTrabajo = leerIniCadena(titulos, u"Partes de trabajo", u"Parte de trabajo"_s);
    d.tituloPartesTrabajoPlural
            = leerIniCadena(titulos, u"Partes de trabajo - Plural", u"Partes de trabajo"_s);
    d.tituloPartesTrabajoBoton = leerIniCadena(titulos, u"Partes de trabajo - Botón", u"Partes"_s);
    d.tituloPartesTrabajoMenu
            = leerIniCadena(titulos, u"Partes de trabajo - Menú", u"Partes de trabajo"_s);
    d.tituloIncidencias = leerIniCadena(titulos, u"Incidencias", u"Incidencia"_s);
    d.tituloIncidenciasPlural = leerIniCadena(titulos, u"Incidencias - Plural", u"Incidencias"_s);
}

// Each byte is XORed with the top 8 bits of a state that a linear recurrence advances from
// semilla. Running the function twice with the same seed therefore returns the input, which is
// what decodificarClave relies on. The work is done on Windows-1252 bytes, so each character maps
// to exactly one byte.
QString codificarClave(QStringView texto, quint32 semilla)
{
    QByteArray bytes = aWindows1252(texto);
    quint32 estado = semilla;
    for (char &byte : bytes) {
        estado = estado * 134775813u + 1u;
        byte = static_cast<char>(static_cast<unsigned char>(byte) ^ (estado >> 24));
    }
    return desdeWindows1252(bytes);
}

// Decoding is the same transform as encoding, because XOR with the same sequence of bytes undoes
// itself.
QString decodificarClave(QStringView texto, quint32 semilla)
{
    return codificarClave(texto, semilla);
}

namespace {

// A stored value without the prefix, or one whose rest has odd length or a non-hex character, is
// returned as it stands with any prefix kept, so "hex:4G" comes back unchanged. Otherwise the hex
// is turned into bytes, the bytes into Windows-1252 text, and that text is passed through the XOR
// transform.
QString leerContrasenaCifrada(QStringView clave, QStringView seccion = seccionBaseDatos)
{
    const QString guardada = leerIniCadena(seccion, clave);
    if (!guardada.startsWith(prefijoContrasena))
        return guardada;
    const QStringView hexadecimal = QStringView(guardada).sliced(prefijoContrasena.size());
    const bool valido = hexadecimal.size() % 2 == 0
            && std::all_of(hexadecimal.begin(), hexadecimal.end(), [](QChar c) {
                            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')
                                    || (c >= u'A' && c <= u'F');
                        });
    if (!valido)
        return guardada;
    const QByteArray bytes = QByteArray::fromHex(hexadecimal.toLatin1());
    return decodificarClave(desdeWindows1252(bytes), semillaClave);
}

bool escribirContrasenaCifrada(QStringView clave, const QString &contrasena,
                               QStringView seccion = seccionBaseDatos)
{
    return escribirIniCadena(seccion, clave, valorContrasenaCifrada(contrasena));
}

constexpr auto claveUsuarioLectura = u"Tipo BD MySQL - Usuario lectura";
constexpr auto claveContrasenaLectura = u"Tipo BD MySQL - Contraseña lectura";

} // namespace

ConfiguracionVerifactu leerConfiguracionVerifactu(const QString &nifEmpresa,
                                                  const QString &nombreEmpresa)
{
    ConfiguracionVerifactu v;
    v.activo = leerIniBool(seccionVerifactu, u"Activo", false);
    v.nif = leerIniCadena(seccionVerifactu, u"NIF", nifEmpresa).trimmed().toUpper();
    v.nombre = leerIniCadena(seccionVerifactu, u"Nombre", nombreEmpresa).trimmed();
    // Only the opt-out text, compared after trimming and ignoring letter case, turns
    // modalidadVerifactu off; a missing or misspelled value leaves it on.
    v.modalidadVerifactu = leerIniCadena(seccionVerifactu, u"Modalidad", u"VERI*FACTU"_s)
                                   .trimmed()
                                   .compare(u"No VERI*FACTU"_s, Qt::CaseInsensitive)
            != 0;
    v.direccionServicio = leerIniCadena(seccionVerifactu, u"Dirección servicio",
                                        QString::fromLatin1(direccionServicioPruebas));
    v.certificado = leerIniCadena(seccionVerifactu, u"Certificado");
    v.contrasenaCertificado = leerContrasenaCifrada(u"Contraseña certificado", seccionVerifactu);
    v.certificadosConfianza = leerIniCadena(seccionVerifactu, u"Certificados de confianza");
    // The producer's name and NIF default to the values resolved above, which may themselves be
    // the company's.
    v.productorNombre = leerIniCadena(seccionVerifactu, u"Productor - Nombre", v.nombre).trimmed();
    v.productorNif = leerIniCadena(seccionVerifactu, u"Productor - NIF", v.nif).trimmed().toUpper();
    return v;
}

bool escribirContrasenaCertificado(const QString &contrasena)
{
    return escribirContrasenaCifrada(u"Contraseña certificado", contrasena, seccionVerifactu);
}

QString leerContrasenaBD()
{
    return leerContrasenaCifrada(claveContrasena);
}

bool escribirContrasenaBD(const QString &contrasena)
{
    return escribirContrasenaCifrada(claveContrasena, contrasena);
}

// An empty password is stored as an empty string, not as a bare prefix. A non-empty one is
// transformed, converted to Windows-1252 bytes and written as upper-case hex, so a one-character
// password gives the prefix plus two hex digits.
QString valorContrasenaCifrada(const QString &contrasena)
{
    if (contrasena.isEmpty())
        return QString();
    const QByteArray bytes = aWindows1252(codificarClave(contrasena, semillaClave));
    return prefijoContrasena + QString::fromLatin1(bytes.toHex().toUpper());
}

CuentaLectura leerCuentaLectura()
{
    return {leerIniCadena(seccionBaseDatos, claveUsuarioLectura),
            leerContrasenaCifrada(claveContrasenaLectura)};
}

// User and password are written as two separate rewrites of the file. When the first fails the
// second is skipped, but when the second fails the new user name is already stored.
bool escribirCuentaLectura(const CuentaLectura &cuenta)
{
    return escribirIniCadena(seccionBaseDatos, claveUsuarioLectura, cuenta.usuario)
            && escribirContrasenaCifrada(claveContrasenaLectura, cuenta.contrasena);
}

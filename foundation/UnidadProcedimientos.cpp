#include "UnidadProcedimientos.h"

#include "Formatos.h"
#include "Registro.h"
#include "UnidadModuloDatos.h"
#include "Windows1252.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A query of the procedure's own on `conexion`: its rows belong to this one use, so procedures
// may run inside one another or side by side.
Consulta consultaPropia(Conexion &conexion, const QString &sql, const Parametros &parametros = {})
{
    Consulta q(&conexion, sql);
    q.parametros() = parametros;
    return q;
}

bool hayFila(const Consulta &q)
{
    return !q.filas().vacia();
}

Parametros porCodigo(qint64 codigo)
{
    return {{u"pCodigo"_s, codigo}};
}

// Reads the column `columna` of the row found by `sql` as text; "" when there is no row.
ResultadoBD<QString> leerTexto(const QString &sql, qint64 codigo, int columna)
{
    ResultadoBD<QString> r;
    Consulta q = consultaPropia(md().bd, sql, porCodigo(codigo));
    if (!q.abrir())
        r.error = q.error();
    else if (hayFila(q))
        r.valor = q.filas().columna(columna).comoTexto(0);
    return r;
}

// Runs an UPDATE and tells whether it found its row.
ResultadoBD<bool> actualizar(Conexion &conexion, const QString &sql, const Parametros &parametros)
{
    ResultadoBD<bool> r;
    ResultadoEjecucion ejecucion;
    if (!conexion.ejecutar(sql, parametros, &ejecucion))
        r.error = conexion.ultimoError();
    else
        r.valor = ejecucion.filasAfectadas > 0;
    return r;
}

// The line opened by marcarTelefono; -1 when none is open.
int descriptorModem = -1;

// How long the modem may take to accept the dial command before the call is given up.
constexpr std::chrono::milliseconds esperaModem {2000};

// Writes all of `datos` to the non-blocking `descriptor`, waiting for room at most `espera` in
// all. A port that stops taking bytes (a modem holding CTS, output stopped by XOFF) makes this
// fail instead of freezing the program.
bool escribirTodo(int descriptor, const QByteArray &datos, std::chrono::milliseconds espera)
{
    using namespace std::chrono;
    const steady_clock::time_point limite = steady_clock::now() + espera;
    const char *p = datos.constData();
    auto quedan = static_cast<size_t>(datos.size());
    bool avisoDeSitio = false;
    while (quedan > 0) {
        const ssize_t n = ::write(descriptor, p, quedan);
        if (n > 0) {
            p += n;
            quedan -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        const auto restante = duration_cast<milliseconds>(limite - steady_clock::now()).count();
        if (restante <= 0)
            return false;
        if (avisoDeSitio) {
            // The driver reported room and then took nothing: a short pause keeps the retries
            // from spinning until the limit.
            (void)::poll(nullptr, 0, static_cast<int>(std::min<decltype(restante)>(restante, 10)));
            avisoDeSitio = false;
            continue;
        }
        pollfd sitio {descriptor, POLLOUT, 0};
        const int listo = ::poll(&sitio, 1, static_cast<int>(restante));
        if (listo < 0 && errno != EINTR)
            return false;
        if (listo > 0 && (sitio.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
        avisoDeSitio = listo > 0;
    }
    return true;
}

// Whether `c` may go to the modem inside a dial command: digits, blanks, the keys * and #, the
// pause ",", the international "+" and the modifiers W (wait for tone), P (pulse) and T (tone).
bool esMarcable(QChar c)
{
    switch (c.unicode()) {
    case u'*':
    case u'#':
    case u',':
    case u'+':
    case u' ':
    case u'W':
    case u'w':
    case u'P':
    case u'p':
    case u'T':
    case u't':
        return true;
    default:
        return c >= u'0' && c <= u'9';
    }
}

bool esSaltoDeLinea(QChar c)
{
    switch (c.unicode()) {
    case u'\r':
    case u'\n':
    case u'\v':
    case u'\f':
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// What of `numero` is sent to the modem: the text up to its first line break (blanks and
// breaks before it are skipped), keeping only the characters esMarcable() accepts, without
// blanks at either end. Empty when no digit and no * or # is left, since modifiers alone dial
// nothing. Nothing else gets through, so a stored number cannot carry modem commands.
QByteArray numeroMarcable(const QString &numero)
{
    const QString texto = numero.trimmed();
    QByteArray marcable;
    bool hayTecla = false;
    for (const QChar c : texto) {
        if (esSaltoDeLinea(c))
            break;
        if (!esMarcable(c))
            continue;
        marcable.append(static_cast<char>(c.unicode()));
        hayTecla = hayTecla || (c >= u'0' && c <= u'9') || c == u'*' || c == u'#';
    }
    if (!hayTecla)
        return {};
    return marcable.trimmed();
}

// Discards what has not left the port yet and closes it. Closing a serial port waits for its
// output to drain, which a modem that takes nothing would make last for many seconds.
void cerrarPuerto(int descriptor)
{
    (void)::tcflush(descriptor, TCOFLUSH);
    (void)::ioctl(descriptor, TIOCNXCL);
    (void)::close(descriptor);
}

bool esNumeroDecimal(QStringView texto)
{
    if (texto.isEmpty())
        return false;
    for (const QChar c : texto) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

ResultadoBD<QString> obtenerNombre(qint64 codigo, const QString &tabla)
{
    return leerTexto(u"SELECT Codigo, Nombre  FROM "_s + tabla + u" WHERE codigo = :pCodigo"_s,
                     codigo, 1);
}

ResultadoBD<QString> obtenerCampo(qint64 codigo, const QString &tabla, const QString &columna)
{
    return leerTexto(u"SELECT "_s + columna + u" FROM "_s + tabla + u" WHERE codigo = :pCodigo"_s,
                     codigo, 0);
}

ResultadoBD<qint64> obtenerDiasFormaPago(qint64 codigoTercero)
{
    ResultadoBD<qint64> r;
    Consulta q = consultaPropia(md().bd,
                                u"select f.dias from tercero t, formapago f "
                                "where t.codigo = :pCodigo and t.codigoformapago=f.codigo"_s,
                                porCodigo(codigoTercero));
    if (!q.abrir())
        r.error = q.error();
    else if (hayFila(q))
        r.valor = q.filas().entero(0, u"dias");
    return r;
}

double obtenerPrecioVentaArticulo(qint64 codigo, QString &nombre)
{
    nombre.clear();
    Consulta q = consultaPropia(
            md().bd, u"Select t.precioventa, t.nombre from material t where t.codigo = :pCodigo"_s,
            porCodigo(codigo));
    if (!q.abrir() || !hayFila(q))
        return 0.0;
    nombre = q.filas().texto(0, u"nombre");
    return q.filas().real(0, u"precioventa");
}

double obtenerPreciosTercero(qint64 codigo, double &porcentajeDto, double &precioDesplazamiento)
{
    porcentajeDto = 0.0;
    precioDesplazamiento = 0.0;
    Consulta q = consultaPropia(md().bd,
                                u"Select t.preciohora, t.porcentajedto, t.preciodesplazamiento "
                                "from tercero t where t.codigo = :pCodigo"_s,
                                porCodigo(codigo));
    if (!q.abrir() || !hayFila(q))
        return 0.0;
    porcentajeDto = q.filas().real(0, u"porcentajedto");
    precioDesplazamiento = q.filas().real(0, u"preciodesplazamiento");
    return q.filas().real(0, u"preciohora");
}

bool obtenerEmailTecnicoUsuario(qint64 codigoUsuario, QString &email, QString &nombre)
{
    Consulta q = consultaPropia(md().bd,
                                u"Select t.nombre, t.email1 from usuario u, tecnico t "
                                "where u.codigo = :pCodigo and t.codigo=u.codigotecnico"_s,
                                porCodigo(codigoUsuario));
    if (!q.abrir() || !hayFila(q))
        return false;
    nombre = q.filas().texto(0, u"nombre");
    email = q.filas().texto(0, u"email1");
    return true;
}

QString obtenerEmailContacto(qint64 codigo)
{
    Consulta q = consultaPropia(md().bd,
                                u"Select c.emailempresa1, c.emailempresa2, c.emailparticular1, "
                                "c.emailparticular2 from contacto c where c.codigo = :pCodigo"_s,
                                porCodigo(codigo));
    if (!q.abrir() || !hayFila(q))
        return {};
    for (const QStringView columna :
         {u"emailempresa1", u"emailempresa2", u"emailparticular1", u"emailparticular2"}) {
        const QString email = q.filas().texto(0, columna);
        if (!email.isEmpty())
            return email;
    }
    return {};
}

ResultadoBD<bool> actualizarStock(Conexion &conexion, bool sumar, qint64 codigo, double cantidad)
{
    // COALESCE: an empty stock would otherwise stay empty whatever moves.
    const QString sql = sumar ? u"UPDATE material SET stock = COALESCE(stock, 0) + :pCantidad "
                                "WHERE Codigo = :pCodigo"_s
                              : u"UPDATE material SET stock = COALESCE(stock, 0) - :pCantidad "
                                "WHERE Codigo = :pCodigo"_s;
    return actualizar(conexion, sql, {{u"pCantidad"_s, cantidad}, {u"pCodigo"_s, codigo}});
}

ResultadoBD<bool> actualizarStock(bool sumar, qint64 codigo, double cantidad)
{
    return actualizarStock(md().bd, sumar, codigo, cantidad);
}

ResultadoBD<qsizetype> devolverStock(Conexion &conexion, const DevolucionStock &devolucion,
                                     qint64 codigoDocumento)
{
    ResultadoBD<qsizetype> r;
    TablaResultado lineas;
    if (!conexion.consultar(devolucion.sqlLineas, porCodigo(codigoDocumento), lineas)) {
        r.error = conexion.ultimoError();
        return r;
    }
    for (qsizetype i = 0; i < lineas.filas(); ++i) {
        const ResultadoBD<bool> movido
                = actualizarStock(conexion, devolucion.sumar, lineas.entero(i, u"codigomaterial"),
                                  lineas.real(i, u"cantidad"));
        if (!movido.ok()) {
            r.error = movido.error;
            return r;
        }
        ++r.valor;
    }
    return r;
}

ResultadoBD<bool> actualizarPrecioCompra(qint64 codigo, double precioCoste)
{
    return actualizarPrecioCompra(md().bd, codigo, precioCoste);
}

ResultadoBD<bool> actualizarPrecioCompra(Conexion &conexion, qint64 codigo, double precioCoste)
{
    // The connection counts matched rows, and the condition leaves out an unchanged cost, so a
    // row counted is a row changed.
    return actualizar(
            conexion,
            u"update material set preciocompra = :pPrecioCoste, "
            "  precioventa = :pPrecioCoste * (1 + (COALESCE(porcentajebeneficio, 0) / 100)), "
            "  fechamodprecio = :pFecha "
            "where codigo = :pCodigo "
            "and (preciocompra is null or preciocompra <> :pPrecioCoste)"_s,
            {{u"pPrecioCoste"_s, precioCoste},
             {u"pFecha"_s, QDateTime::currentDateTime()},
             {u"pCodigo"_s, codigo}});
}

bool marcarParteFacturado(qint64 codigo, const QString &facturado, const QString &numFactura,
                          qint64 codigoFactura)
{
    const ResultadoBD<bool> r = actualizar(
            md().bd,
            u"update partetrabajo set facturado = :pFacturado, codigofactura = :pCodigoFactura, "
            "numfactura = :pNumFactura where codigo = :pCodigo"_s,
            {{u"pFacturado"_s, facturado},
             {u"pCodigoFactura"_s, codigoFactura},
             {u"pNumFactura"_s, numFactura},
             {u"pCodigo"_s, codigo}});
    return r.ok() && r.valor;
}

ResultadoBD<bool> existeValor(const QString &valor, const QString &tabla, const QString &columna)
{
    ResultadoBD<bool> r;
    Consulta q = consultaPropia(md().bd,
                                u"SELECT COUNT("_s + columna + u") Contador FROM "_s + tabla
                                        + u" WHERE UPPER("_s + columna + u") = :pNombre"_s,
                                {{u"pNombre"_s, valor.toUpper()}});
    if (!q.abrir())
        r.error = q.error();
    else
        r.valor = hayFila(q) && q.filas().entero(0, u"Contador") > 0;
    return r;
}

QString componerDireccionEmpresa(const QString &direccion, const QString &cp,
                                 const QString &poblacion, const QString &provincia)
{
    QString texto = direccion;
    for (const QString *parte : {&cp, &poblacion}) {
        if (parte->isEmpty())
            continue;
        if (!texto.isEmpty())
            texto += u' ';
        texto += *parte;
    }
    if (provincia.isEmpty())
        return texto;
    if (texto.isEmpty())
        return provincia;
    return texto + u" ("_s + provincia + u')';
}

std::vector<std::pair<QString, QVariant>> valoresContactoDeTercero(const Registro &tercero)
{
    return {
            {u"nombre"_s, tercero.valor(u"personacontacto")},
            {u"telefonoempresa1"_s, tercero.valor(u"telefono")},
            {u"fax1"_s, tercero.valor(u"fax")},
            {u"webempresa"_s, tercero.valor(u"web")},
            {u"emailempresa1"_s, tercero.valor(u"email")},
            {u"direccionparticular"_s, tercero.valor(u"direccion")},
            {u"codigotercero"_s, QVariant::fromValue(tercero.codigo())},
            {u"direccionempresa"_s,
             componerDireccionEmpresa(tercero.texto(u"direccion"),
                                      textoCodigoPostal(tercero.texto(u"cp")),
                                      tercero.texto(u"poblacion"), tercero.texto(u"provincia"))},
    };
}

qint64 tamanoFichero(const QString &ruta)
{
    const QFileInfo fichero(ruta);
    return fichero.isFile() ? fichero.size() : -1;
}

QString grupoConfiguracionGrid(QStringView nombreGrid)
{
    QString grupo = nombreGrid.toString();
    grupo.replace(u'\\', u'/');
    return grupo.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

bool borrarConfiguracionGrid(const QString &nombreGrid)
{
    const QString grupo = grupoConfiguracionGrid(nombreGrid);
    // An empty group would be the whole store.
    if (grupo.isEmpty())
        return false;
    QSettings ajustes(QSettings::NativeFormat, QSettings::UserScope, u"Trevanox"_s, u"Quenvalia"_s);
    ajustes.beginGroup(grupo);
    const bool hayGrupo = !ajustes.allKeys().isEmpty();
    ajustes.endGroup();
    if (!hayGrupo && !ajustes.contains(grupo))
        return false;
    ajustes.remove(grupo);
    ajustes.sync();
    return ajustes.status() == QSettings::NoError;
}

QString rutaPuertoSerie(const QString &puerto)
{
    const QString dispositivo = qEnvironmentVariable("QUENVALIA_PUERTO_SERIE");
    if (!dispositivo.isEmpty())
        return dispositivo;
    if (puerto.startsWith(u'/'))
        return puerto;
    if (puerto.startsWith(u"COM", Qt::CaseInsensitive)
        && esNumeroDecimal(QStringView(puerto).mid(3))) {
        bool ok = false;
        const int n = QStringView(puerto).mid(3).toInt(&ok);
        if (ok && n >= 1)
            return u"/dev/ttyS"_s + QString::number(n - 1);
    }
    return {};
}

bool marcarTelefono(const QString &numero, const QString &puerto)
{
    colgarTelefono();
    const QByteArray marcable = numeroMarcable(numero);
    if (marcable.isEmpty())
        return false;
    const QString ruta = rutaPuertoSerie(puerto);
    if (ruta.isEmpty())
        return false;
    // Without O_CREAT a missing port fails instead of becoming a file. O_NONBLOCK keeps the
    // opening from waiting for the modem's carrier and the writes from waiting without limit.
    const int descriptor = ::open(QFile::encodeName(ruta).constData(),
                                  O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // Only a terminal device is a modem line; anything else is left as it was. The line is
    // taken exclusively so nothing else opens it while the call is up.
    struct stat datos = {};
    if (::fstat(descriptor, &datos) != 0 || !S_ISCHR(datos.st_mode)
        || ::ioctl(descriptor, TIOCEXCL) != 0) {
        (void)::close(descriptor);
        return false;
    }
    termios terminal {};
    if (::tcgetattr(descriptor, &terminal) == 0) {
        // Otherwise the line discipline would send the LF as CR LF.
        terminal.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        (void)::tcsetattr(descriptor, TCSANOW, &terminal);
    }
    const QByteArray orden = QByteArrayLiteral("ATDT ") + marcable + "\r\n";
    if (!escribirTodo(descriptor, orden, esperaModem)) {
        cerrarPuerto(descriptor);
        return false;
    }
    descriptorModem = descriptor;
    return true;
}

void colgarTelefono()
{
    if (descriptorModem >= 0) {
        cerrarPuerto(descriptorModem);
        descriptorModem = -1;
    }
}

ResultadoBD<QString> obtenerParametro(const QString &nombre)
{
    return obtenerParametro(md().bd, nombre);
}

ResultadoBD<QString> obtenerParametro(Conexion &conexion, const QString &nombre)
{
    ResultadoBD<QString> r;
    Consulta q = consultaPropia(conexion, u"SELECT valor FROM parametro WHERE nombre = :pNombre"_s,
                                {{u"pNombre"_s, nombre}});
    if (!q.abrir())
        r.error = q.error();
    else if (hayFila(q))
        r.valor = q.filas().texto(0, u"valor");
    return r;
}

QString calcularMD5(QStringView texto)
{
    return QString::fromLatin1(
            QCryptographicHash::hash(aWindows1252(texto), QCryptographicHash::Md5)
                    .toHex()
                    .toUpper());
}

QStringList obtenerTablas()
{
    return obtenerTablas(md().bd);
}

QStringList obtenerTablas(Conexion &conexion)
{
    QStringList tablas;
    Consulta q = consultaPropia(conexion, u"SHOW TABLES"_s);
    if (q.abrir() && q.filas().columnas() > 0) {
        const ColumnaResultado &nombres = q.filas().columna(0);
        tablas.reserve(nombres.filas());
        for (qsizetype i = 0; i < nombres.filas(); ++i)
            tablas.append(nombres.comoTexto(i));
    }
    return tablas;
}

int contarTecnicos(const std::array<QVariant, 6> &tecnicos, qint64 indeterminado)
{
    int n = 0;
    for (const QVariant &t : tecnicos) {
        if (t.isValid() && !t.isNull() && !t.toString().trimmed().isEmpty()
            && t.toLongLong() != indeterminado)
            ++n;
    }
    return n;
}

std::vector<std::pair<QString, QVariant>> valoresPagoPrevio(qint64 proveedor, double importe,
                                                            const QString &descripcion, QDate fecha)
{
    return {{u"codigoproveedor"_s, proveedor},
            {u"importe"_s, importe},
            {u"descripcion"_s, descripcion},
            {u"fecha"_s, fecha.isValid() ? QVariant(fecha.startOfDay()) : QVariant()}};
}

#include "Conexion.h"

#include "AnalizadorSql.h"
#include "EsperaSentencia.h"
#include "Windows1252.h"

#include <QStringDecoder>

#include <poll.h>
#include <sys/socket.h>

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Strict SQL, and a row (or a table) another workstation holds is waited for 15 seconds at
// most: then the statement fails with 1205 and the user is told (explicarErrorBD) instead of
// waiting on.
constexpr const char *modoSql
        = "SET SESSION sql_mode = 'STRICT_ALL_TABLES,ERROR_FOR_DIVISION_BY_ZERO,"
          "NO_ENGINE_SUBSTITUTION', SESSION innodb_lock_wait_timeout = 15, SESSION "
          "lock_wait_timeout = 15";
constexpr unsigned long bufferTextoInicial = 256;
constexpr qint64 msPorDia = 86400000;

// The statement's first word and what follows it, past blanks, opening brackets and comments.
std::pair<QStringView, QStringView> palabraInicial(QStringView sql)
{
    qsizetype i = 0;
    for (;;) {
        while (i < sql.size() && (sql[i].isSpace() || sql[i] == u'('))
            ++i;
        if (sql.mid(i).startsWith(u"/*")) {
            const qsizetype fin = sql.indexOf(u"*/", i + 2);
            if (fin < 0)
                return {};
            i = fin + 2;
            continue;
        }
        if (sql.mid(i).startsWith(u"--") || sql.mid(i).startsWith(u"#")) {
            const qsizetype fin = sql.indexOf(u'\n', i);
            if (fin < 0)
                return {};
            i = fin + 1;
            continue;
        }
        break;
    }
    qsizetype j = i;
    while (j < sql.size() && sql[j].isLetter())
        ++j;
    return {sql.mid(i, j - i), sql.mid(j)};
}

bool esPalabra(QStringView palabra, std::initializer_list<const char16_t *> claves)
{
    for (const char16_t *clave : claves)
        if (palabra.compare(QStringView(clave), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Whether a statement changes no data (a read, the start of a transaction), so that running it
// again cannot store anything twice.
bool sinEfectos(QStringView sql)
{
    const auto [palabra, resto] = palabraInicial(sql);
    if (palabra.compare(u"START", Qt::CaseInsensitive) == 0)
        return resto.trimmed().compare(u"TRANSACTION", Qt::CaseInsensitive) == 0;
    return esPalabra(palabra, {u"SELECT", u"SHOW", u"DESCRIBE", u"DESC", u"EXPLAIN"});
}

// A change of rows (INSERT, UPDATE, DELETE, REPLACE): prepared once, it stays valid for the
// session, whatever other statements run in between, so it is kept for the next time.
bool esCambioDeFilas(QStringView sql)
{
    return esPalabra(palabraInicial(sql).first, {u"INSERT", u"UPDATE", u"DELETE", u"REPLACE"});
}

// A query (SELECT) rather than a SHOW or an EXPLAIN, whose results the server builds anew.
bool esConsulta(QStringView sql)
{
    return esPalabra(palabraInicial(sql).first, {u"SELECT"});
}

// The bracketing of a transaction, which has nothing to bind and is sent as text.
bool esControlTransaccion(QStringView sql)
{
    return esPalabra(palabraInicial(sql).first,
                     {u"START", u"BEGIN", u"COMMIT", u"ROLLBACK", u"SAVEPOINT", u"RELEASE"});
}

struct CierraSentencia
{
    void operator()(MYSQL_STMT *s) const { mysql_stmt_close(s); }
};

struct LiberaResultado
{
    void operator()(MYSQL_RES *r) const { mysql_free_result(r); }
};

TipoDato tipoDe(const MYSQL_FIELD &f)
{
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
    case MYSQL_TYPE_BIT:
        return TipoDato::Entero;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return f.decimals == 0 ? TipoDato::Entero : TipoDato::Real;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return TipoDato::Real;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return TipoDato::Fecha;
    case MYSQL_TYPE_TIME:
        return TipoDato::Hora;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return TipoDato::FechaHora;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VARCHAR:
        return f.charsetnr == 63 ? TipoDato::Binario : TipoDato::Texto;
    default:
        return TipoDato::Texto;
    }
}

bool esDecimal(const MYSQL_FIELD &f)
{
    return f.type == MYSQL_TYPE_DECIMAL || f.type == MYSQL_TYPE_NEWDECIMAL;
}

bool fechaCero(const MYSQL_TIME &t)
{
    return t.year == 0 && t.month == 0 && t.day == 0;
}

void anadirTiempo(ColumnaResultado &c, const MYSQL_TIME &t)
{
    const qint64 ms = ((static_cast<qint64>(t.hour) * 60 + t.minute) * 60 + t.second) * 1000
            + t.second_part / 1000;
    switch (c.tipo()) {
    case TipoDato::Fecha:
        if (fechaCero(t))
            c.anadirNulo();
        else
            c.anadirFecha(QDate(static_cast<int>(t.year), static_cast<int>(t.month),
                                static_cast<int>(t.day)));
        break;
    case TipoDato::Hora:
        c.anadirHora(t.neg ? -ms : ms);
        break;
    default:
        if (fechaCero(t)) {
            c.anadirNulo();
        } else {
            const QDate d(static_cast<int>(t.year), static_cast<int>(t.month),
                          static_cast<int>(t.day));
            c.anadirFechaHora(d.toJulianDay(), ms);
        }
        break;
    }
}

// Adds a value given as text (text protocol, decimals) to a column of any type.
void anadirDesdeTexto(ColumnaResultado &c, const char *p, size_t n)
{
    switch (c.tipo()) {
    case TipoDato::Entero: {
        qint64 v = 0;
        const auto r = std::from_chars(p, p + n, v);
        if (r.ec != std::errc()) {
            double d = 0;
            std::from_chars(p, p + n, d);
            v = static_cast<qint64>(d);
        }
        c.anadirEntero(v);
        break;
    }
    case TipoDato::Real: {
        double d = 0;
        std::from_chars(p, p + n, d);
        c.anadirReal(d);
        break;
    }
    case TipoDato::Texto:
        c.anadirTexto(p, n);
        break;
    case TipoDato::Binario:
        c.anadirBinario(QByteArray(p, static_cast<qsizetype>(n)));
        break;
    case TipoDato::Fecha:
    case TipoDato::Hora:
    case TipoDato::FechaHora: {
        const QString s = QString::fromLatin1(p, static_cast<qsizetype>(n));
        if (c.tipo() == TipoDato::Hora) {
            const QTime t = QTime::fromString(s.left(8), Qt::ISODate);
            c.anadirHora(t.isValid() ? t.msecsSinceStartOfDay() : 0);
        } else {
            const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
            if (!d.isValid()) {
                c.anadirNulo();
            } else if (c.tipo() == TipoDato::Fecha) {
                c.anadirFecha(d);
            } else {
                const QTime t = QTime::fromString(s.mid(11, 8), Qt::ISODate);
                c.anadirFechaHora(d.toJulianDay(), t.isValid() ? t.msecsSinceStartOfDay() : 0);
            }
        }
        break;
    }
    }
}

// Storage behind the parameter binds of one execution.
struct ValoresEnlazados
{
    std::vector<MYSQL_BIND> binds;
    std::vector<qint64> enteros;
    std::vector<double> reales;
    std::vector<QByteArray> bytes;
    std::vector<MYSQL_TIME> tiempos;
    std::vector<unsigned long> longitudes;
    std::vector<my_bool> nulos;

    explicit ValoresEnlazados(size_t n)
        : binds(n)
        , enteros(n)
        , reales(n)
        , bytes(n)
        , tiempos(n)
        , longitudes(n)
        , nulos(n)
    {
        // The vectors value-initialise their elements: every bind and time starts zeroed.
    }

    void enlazar(size_t i, const QVariant &v)
    {
        MYSQL_BIND &b = binds[i];
        if (!v.isValid() || v.isNull()) {
            nulos[i] = 1;
            b.buffer_type = MYSQL_TYPE_NULL;
            b.is_null = &nulos[i];
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
            enteros[i] = v.toLongLong();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &enteros[i];
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            enteros[i] = static_cast<qint64>(v.toULongLong());
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &enteros[i];
            b.is_unsigned = 1;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            reales[i] = v.toDouble();
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &reales[i];
            break;
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            MYSQL_TIME &t = tiempos[i];
            t.year = static_cast<unsigned>(d.year());
            t.month = static_cast<unsigned>(d.month());
            t.day = static_cast<unsigned>(d.day());
            t.time_type = MYSQL_TIMESTAMP_DATE;
            b.buffer_type = MYSQL_TYPE_DATE;
            b.buffer = &t;
            break;
        }
        case QMetaType::QTime: {
            const QTime h = v.toTime();
            MYSQL_TIME &t = tiempos[i];
            t.hour = static_cast<unsigned>(h.hour());
            t.minute = static_cast<unsigned>(h.minute());
            t.second = static_cast<unsigned>(h.second());
            t.time_type = MYSQL_TIMESTAMP_TIME;
            b.buffer_type = MYSQL_TYPE_TIME;
            b.buffer = &t;
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            const QDate d = dt.date();
            const QTime h = dt.time();
            MYSQL_TIME &t = tiempos[i];
            t.year = static_cast<unsigned>(d.year());
            t.month = static_cast<unsigned>(d.month());
            t.day = static_cast<unsigned>(d.day());
            t.hour = static_cast<unsigned>(h.hour());
            t.minute = static_cast<unsigned>(h.minute());
            t.second = static_cast<unsigned>(h.second());
            t.time_type = MYSQL_TIMESTAMP_DATETIME;
            b.buffer_type = MYSQL_TYPE_DATETIME;
            b.buffer = &t;
            break;
        }
        case QMetaType::QByteArray:
            bytes[i] = v.toByteArray();
            longitudes[i] = static_cast<unsigned long>(bytes[i].size());
            b.buffer_type = MYSQL_TYPE_BLOB;
            b.buffer = bytes[i].data();
            b.buffer_length = longitudes[i];
            b.length = &longitudes[i];
            break;
        default:
            bytes[i] = v.toString().toUtf8();
            longitudes[i] = static_cast<unsigned long>(bytes[i].size());
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = bytes[i].data();
            b.buffer_length = longitudes[i];
            b.length = &longitudes[i];
            break;
        }
    }
};

// Receiving buffers for the columns of a result read through the binary protocol.
struct BuffersResultado
{
    std::vector<MYSQL_BIND> binds;
    std::vector<qint64> enteros;
    std::vector<double> reales;
    std::vector<MYSQL_TIME> tiempos;
    std::vector<std::string> textos;
    std::vector<unsigned long> longitudes;
    std::vector<my_bool> nulos;
    std::vector<my_bool> errores;

    explicit BuffersResultado(size_t n)
        : binds(n)
        , enteros(n)
        , reales(n)
        , tiempos(n)
        , textos(n)
        , longitudes(n)
        , nulos(n)
        , errores(n)
    {
        // The vectors value-initialise their elements: every bind and time starts zeroed.
    }
};

} // namespace

// The thread a connection's statements run on, one per connection, started on first use.
class HiloConexion
{
public:
    HiloConexion()
        : hilo_([this] { bucle(); })
    { }
    ~HiloConexion()
    {
        {
            const std::lock_guard bloqueo(mutex_);
            terminar_ = true;
        }
        condicion_.notify_one();
        hilo_.join();
    }
    HiloConexion(const HiloConexion &) = delete;
    HiloConexion &operator=(const HiloConexion &) = delete;

    // Held while the connection's handle is replaced or closed on this thread, and while the
    // issuing thread cuts its socket: never a socket number already given back.
    std::mutex manejador;

    void lanzar(std::function<void()> trabajo)
    {
        {
            const std::lock_guard bloqueo(mutex_);
            pendientes_.push_back(std::move(trabajo));
            hayPendientes_.store(true, std::memory_order_release);
        }
        condicion_.notify_one();
    }

private:
    void bucle()
    {
        for (;;) {
            std::function<void()> trabajo;
            // Statements often come one after another: for a moment the next is looked for
            // without sleeping.
            const auto inicio = std::chrono::steady_clock::now();
            while (!hayPendientes_.load(std::memory_order_acquire)
                   && std::chrono::steady_clock::now() - inicio < std::chrono::microseconds(300))
                std::this_thread::yield();
            {
                std::unique_lock bloqueo(mutex_);
                condicion_.wait(bloqueo, [this] { return terminar_ || !pendientes_.empty(); });
                if (pendientes_.empty())
                    return;
                trabajo = std::move(pendientes_.front());
                pendientes_.pop_front();
                hayPendientes_.store(!pendientes_.empty(), std::memory_order_release);
            }
            trabajo();
        }
    }

    std::mutex mutex_;
    std::condition_variable condicion_;
    std::deque<std::function<void()>> pendientes_;
    std::atomic<bool> hayPendientes_ {false}; // !pendientes_.empty(), readable without the lock
    bool terminar_ = false;
    std::thread hilo_;
};

QString decodificarMensajeServidor(const char *texto)
{
    if (!texto)
        return {};
    const QByteArray bytes(texto);
    auto decodificador = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = decodificador.decode(bytes);
    if (!decodificador.hasError())
        return s;
    return desdeWindows1252(bytes);
}

Conexion::Conexion() = default;

Conexion::~Conexion()
{
    desconectar();
}

bool Conexion::conectar(const ParametrosConexion &parametros)
{
    desconectar();
    parametros_ = parametros;
    configurada_ = true;
    error_.limpiar();
    return vigilar({}, [this] { return abrir(); });
}

void Conexion::desconectar()
{
    olvidarPreparadas();
    if (mysql_) {
        mysql_close(mysql_);
        mysql_ = nullptr;
    }
    perdida_ = false;
    configurada_ = false;
    enTransaccion_ = false;
    transaccionDeshecha_ = false;
}

unsigned int Conexion::segundosEsperaActual() const
{
    return esperasLargas_ > 0 ? parametros_.segundosEsperaLarga : parametros_.segundosEspera;
}

bool Conexion::abrir()
{
    // Whatever was open went with the old session.
    enTransaccion_ = false;
    transaccionDeshecha_ = false;
    olvidarPreparadas();
    if (mysql_) {
        const std::lock_guard bloqueo(hilo_->manejador);
        mysql_close(mysql_);
        mysql_ = nullptr;
    }
    MYSQL *m = mysql_init(nullptr);
    if (!m) {
        error_ = {CR_OUT_OF_MEMORY, QStringLiteral("No hay memoria para la conexión."), {}};
        return false;
    }
    unsigned int conexion = parametros_.segundosConexion;
    // The client library's own read limit only backs up the wait of vigilar(), which cuts the
    // connection itself: the library tries a read several times before it gives up.
    unsigned int lectura = std::max(parametros_.segundosEspera, parametros_.segundosEsperaLarga);
    lectura = lectura == 0 ? 0 : lectura + 60;
    my_bool no = 0;
    unsigned int sinFicherosLocales = 0;
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &conexion);
    if (lectura > 0) {
        mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &lectura);
        mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &lectura);
    }
    mysql_options(m, MYSQL_OPT_RECONNECT, &no);
    mysql_options(m, MYSQL_OPT_LOCAL_INFILE, &sinFicherosLocales);
    mysql_options(m, MYSQL_INIT_COMMAND, modoSql);

    const QByteArray servidor = parametros_.servidor.toUtf8();
    const QByteArray socket = parametros_.socket.toUtf8();
    const QByteArray usuario = parametros_.usuario.toUtf8();
    const QByteArray contrasena = parametros_.contrasena.toUtf8();
    const QByteArray bd = parametros_.baseDatos.toUtf8();
    const bool porSocket = !socket.isEmpty()
            && (servidor.isEmpty() || servidor.compare("localhost", Qt::CaseInsensitive) == 0);
    const char *host
            = porSocket ? "localhost" : (servidor.isEmpty() ? nullptr : servidor.constData());

    if (!mysql_real_connect(m, host, usuario.constData(), contrasena.constData(),
                            bd.isEmpty() ? nullptr : bd.constData(), parametros_.puerto,
                            porSocket ? socket.constData() : nullptr, CLIENT_FOUND_ROWS)) {
        error_.numero = mysql_errno(m);
        error_.texto = explicarErrorBD(error_.numero, decodificarMensajeServidor(mysql_error(m)),
                                       porSocket ? parametros_.socket
                                                 : parametros_.servidor + u':'
                                                       + QString::number(parametros_.puerto));
        error_.sentencia.clear();
        mysql_close(m);
        return false;
    }
    mysql_autocommit(m, 1);
    {
        const std::lock_guard bloqueo(hilo_->manejador);
        mysql_ = m;
    }
    perdida_ = false;
    return true;
}

QString Conexion::versionServidor() const
{
    return mysql_ ? QString::fromUtf8(mysql_get_server_info(mysql_)) : QString();
}

bool Conexion::asegurarConexion(QStringView sql)
{
    // Between statements the server sends nothing: anything to read on the socket now is the
    // server closing it (the connection was killed or sat idle too long). It is opened again
    // before the statement, which thus never fails for it.
    if (mysql_ && !perdida_) {
        pollfd p {static_cast<int>(mysql_get_socket(mysql_)), POLLIN, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)))
            perdida_ = true;
    }
    if (transaccionDeshecha_ || (perdida_ && enTransaccion_)) {
        // Reconnecting would run the rest of the transaction's statements one by one, each
        // committed on its own: refused until the program rolls the transaction back.
        error_ = {CR_SERVER_LOST,
                  QStringLiteral("La transacción en curso se ha deshecho y no se ha guardado "
                                 "ninguno de sus cambios."),
                  sql.toString()};
        return false;
    }
    if (mysql_ && !perdida_)
        return true;
    if (!configurada_) {
        error_ = {CR_SERVER_GONE_ERROR, QStringLiteral("No hay conexión con la base de datos."),
                  sql.toString()};
        return false;
    }
    if (!abrir()) {
        error_.sentencia = sql.toString();
        return false;
    }
    return true;
}

void Conexion::anotarErrorConexion(QStringView sql)
{
    error_.numero = mysql_errno(mysql_);
    error_.texto = explicarErrorBD(error_.numero, decodificarMensajeServidor(mysql_error(mysql_)));
    error_.sentencia = sql.toString();
    if (esErrorDeConexion(error_.numero))
        perdida_ = true;
}

bool Conexion::vigilar(QStringView sql, const std::function<bool()> &trabajo)
{
    using Reloj = FinSentencia::Reloj;
    if (ocupada_) {
        // Only the windows' own event handling, while an earlier statement is waited for,
        // gets here.
        error_ = {CR_COMMANDS_OUT_OF_SYNC,
                  QStringLiteral("La conexión con la base de datos está ocupada con otra "
                                 "operación; inténtelo de nuevo."),
                  sql.toString()};
        return false;
    }
    ocupada_ = true;
    cortada_ = false;
    if (!hilo_)
        hilo_ = std::make_unique<HiloConexion>();

    // Shared with the thread: it must stay alive until the thread has signalled, however the
    // wait here ends.
    struct Estado
    {
        FinSentencia fin;
        bool ok = false;
    };
    auto estado = std::make_shared<Estado>();
    hilo_->lanzar([estado, &trabajo] {
        estado->ok = trabajo();
        estado->fin.senalar();
    });

    const unsigned int segundos = segundosEsperaActual();
    const Reloj::time_point inicio = Reloj::now();
    const Reloj::time_point limite
            = segundos > 0 ? inicio + std::chrono::seconds(segundos) : Reloj::time_point::max();
    // Most statements answer within a fraction of a millisecond: for that while the thread
    // only gives way to others, rather than sleeping and being woken when the answer is there.
    while (!estado->fin.hecha() && Reloj::now() - inicio < std::chrono::microseconds(300))
        std::this_thread::yield();
    // Most statements answer at once: only a slow one is waited for in the installed way.
    bool hecha = estado->fin.esperarHasta(std::min(limite, inicio + std::chrono::milliseconds(50)));
    if (!hecha)
        hecha = esperaSentencia().esperar(estado->fin, limite);
    if (!hecha) {
        // The server does not answer (stopped, or a network gone quiet): the connection is cut
        // under the library, whose read then fails at once.
        {
            const std::lock_guard bloqueo(hilo_->manejador);
            if (mysql_)
                ::shutdown(static_cast<int>(mysql_get_socket(mysql_)), SHUT_RDWR);
        }
        while (!estado->fin.esperarHasta(Reloj::now() + std::chrono::seconds(1))) { }
        cortada_ = true;
    }
    ocupada_ = false;
    if (cortada_ && !estado->ok) {
        perdida_ = mysql_ != nullptr;
        const QString servidor = error_.texto;
        error_.numero = CR_SERVER_LOST;
        error_.texto = QStringLiteral("La operación ha tardado demasiado y se ha cancelado: el "
                                      "servidor de base de datos no ha respondido en %1 segundos.")
                               .arg(segundos);
        error_.sentencia = sql.toString();
    }
    return estado->ok;
}

bool Conexion::ejecutarConReintento(QStringView sql, const Parametros &parametros,
                                    ResultadoEjecucion *resultado, TablaResultado *salida)
{
    if (!configurada_ && origen_ && origen_->configurada_) {
        parametros_ = origen_->parametros_;
        configurada_ = true;
    }
    const bool enTransaccion = enTransaccion_;
    const bool habiaConexion = mysql_ && !perdida_;
    auto una = [&] {
        return vigilar(sql, [&] { return ejecutarInterno(sql, parametros, resultado, salida); });
    };
    if (una())
        return true;
    if (enTransaccion) {
        // A deadlock rolls the whole transaction back on the server.
        if (error_.numero == ER_LOCK_DEADLOCK || perdida_)
            transaccionDeshecha_ = true;
        return false;
    }
    const bool lectura = sinEfectos(sql);
    // The connection was found gone as the statement was sent (closed by the server just
    // then): the statement never reached it.
    const bool noEnviada = error_.numero == CR_SERVER_GONE_ERROR && !cortada_ && habiaConexion;
    // A deadlock victim was undone whole and may run again; a read that never reached the
    // server runs on a new connection. A statement cut off while it ran is reported: it may
    // have been stopped on purpose, and a write may have been stored.
    if (error_.numero == ER_LOCK_DEADLOCK || (noEnviada && lectura)) {
        if (salida)
            salida->limpiar();
        if (una())
            return true;
    }
    if (!lectura && esErrorDeConexion(error_.numero))
        error_.texto = QStringLiteral("Puede que el cambio no se haya guardado: compruébelo antes "
                                      "de repetirlo.\n\n")
                + error_.texto;
    return false;
}

bool Conexion::ejecutar(QStringView sql, const Parametros &parametros,
                        ResultadoEjecucion *resultado)
{
    return ejecutarConReintento(sql, parametros, resultado, nullptr);
}

bool Conexion::consultar(QStringView sql, const Parametros &parametros, TablaResultado &salida)
{
    salida.limpiar();
    return ejecutarConReintento(sql, parametros, nullptr, &salida);
}

bool Conexion::iniciarTransaccion()
{
    // The server would commit the open transaction silently and begin another.
    if (enTransaccion_) {
        error_ = {0, QStringLiteral("Ya hay una transacción abierta en esta conexión."),
                  QStringLiteral("START TRANSACTION")};
        return false;
    }
    enTransaccion_ = ejecutar(u"START TRANSACTION");
    return enTransaccion_;
}

bool Conexion::confirmarTransaccion()
{
    // A lost session took its transaction with it: reconnecting to commit would report as
    // stored what the server has thrown away.
    if (!enTransaccion_ || perdida_ || transaccionDeshecha_) {
        error_ = {0,
                  perdida_ || transaccionDeshecha_
                          ? QStringLiteral("La transacción en curso se ha deshecho y no se ha "
                                           "guardado ninguno de sus cambios.")
                          : QStringLiteral("No hay ninguna transacción abierta en esta conexión."),
                  QStringLiteral("COMMIT")};
        enTransaccion_ = false;
        transaccionDeshecha_ = false;
        return false;
    }
    if (!ejecutar(u"COMMIT"))
        return false;
    enTransaccion_ = false;
    return true;
}

void Conexion::deshacerTransaccion()
{
    const ErrorBD anterior = error_;
    if (mysql_ && !perdida_ && !ocupada_)
        vigilar(u"ROLLBACK", [this] { return mysql_rollback(mysql_) == 0; });
    enTransaccion_ = false;
    transaccionDeshecha_ = false;
    error_ = anterior;
}

bool Conexion::ejecutarInterno(QStringView sql, const Parametros &parametros,
                               ResultadoEjecucion *resultado, TablaResultado *salida)
{
    error_.limpiar();
    if (!asegurarConexion(sql))
        return false;

    const AnalizadorSql::SentenciaConMarcadores marcada = AnalizadorSql::marcarParametros(sql);
    // Nothing to bind: a transaction's bracketing goes as text, in one exchange.
    if (marcada.nombres.isEmpty() && esControlTransaccion(sql))
        return consultarTexto(sql, resultado, salida);
    const QByteArray texto = marcada.texto.toUtf8();

    // A row change prepared before runs again as it is, and so does a query that names its
    // columns one by one: each run takes the columns' types from the server's answer, and a
    // table changed to give another number of columns fails the run, which is then prepared
    // anew. A "*" is left out: the names it gives are those of the first preparing, and a
    // table whose columns were reordered would put each value under another's name.
    // Anything else that changes something (a table altered, another database used) may
    // change what the kept statements name: they are prepared anew.
    const bool cambio = esCambioDeFilas(sql);
    const bool reutilizable = cambio || (esConsulta(sql) && !marcada.estrella);
    if (!cambio && !sinEfectos(sql))
        olvidarPreparadas();
    std::unique_ptr<MYSQL_STMT, CierraSentencia> propia;
    MYSQL_STMT *st = nullptr;
    if (reutilizable) {
        const auto guardada = std::find_if(preparadas_.begin(), preparadas_.end(),
                                           [&](const auto &p) { return p.first == texto; });
        if (guardada != preparadas_.end()) {
            st = guardada->second;
            std::rotate(preparadas_.begin(), guardada, guardada + 1);
        }
    }
    const bool yaPreparada = st != nullptr;
    if (!st) {
        propia.reset(mysql_stmt_init(mysql_));
        if (!propia) {
            anotarErrorConexion(sql);
            return false;
        }
        st = propia.get();
    }
    auto fallo = [&]() {
        error_.numero = mysql_stmt_errno(st);
        QString texto = decodificarMensajeServidor(mysql_stmt_error(st));
        // A statement cut off while its rows are read (cancelled, timed out) leaves the error
        // on the connection rather than on the statement.
        if (error_.numero == 0) {
            error_.numero = mysql_errno(mysql_);
            texto = decodificarMensajeServidor(mysql_error(mysql_));
        }
        error_.texto = explicarErrorBD(error_.numero, texto);
        error_.sentencia = sql.toString();
        if (esErrorDeConexion(error_.numero))
            perdida_ = true;
        // A kept statement that failed is not trusted again.
        descartarPreparada(st);
        return false;
    };

    if (!yaPreparada) {
        if (mysql_stmt_prepare(st, texto.constData(), static_cast<unsigned long>(texto.size()))) {
            if (mysql_stmt_errno(st) == ER_UNSUPPORTED_PS && marcada.nombres.isEmpty()) {
                propia.reset();
                return consultarTexto(sql, resultado, salida);
            }
            return fallo();
        }
        // A row change that returns rows (RETURNING) is not kept.
        if (reutilizable && (!cambio || mysql_stmt_field_count(st) == 0)) {
            constexpr size_t maximoPreparadas = 64;
            if (preparadas_.size() >= maximoPreparadas) {
                mysql_stmt_close(preparadas_.back().second);
                preparadas_.pop_back();
            }
            preparadas_.insert(preparadas_.begin(), {texto, propia.release()});
        }
    }

    const auto numParametros = static_cast<size_t>(marcada.nombres.size());
    if (mysql_stmt_param_count(st) != numParametros) {
        error_ = {0, QStringLiteral("La sentencia no tiene los parámetros esperados."),
                  sql.toString()};
        return false;
    }
    ValoresEnlazados valores(numParametros);
    for (size_t i = 0; i < numParametros; ++i) {
        const QString &nombre = marcada.nombres[static_cast<qsizetype>(i)];
        const QVariant *v = parametros.buscar(nombre);
        if (!v) {
            error_ = {0, QStringLiteral("Falta el valor del parámetro :") + nombre, sql.toString()};
            return false;
        }
        valores.enlazar(i, *v);
    }
    if (numParametros > 0 && mysql_stmt_bind_param(st, valores.binds.data()))
        return fallo();
    if (mysql_stmt_execute(st)) {
        const unsigned int numero = mysql_stmt_errno(st);
        fallo();
        // A kept query whose table now gives another number of columns: nothing was read,
        // and it runs once more, prepared anew.
        if (yaPreparada && (numero == CR_NEW_STMT_METADATA || numero == ER_NEED_REPREPARE))
            return ejecutarInterno(sql, parametros, resultado, salida);
        return false;
    }

    std::unique_ptr<MYSQL_RES, LiberaResultado> meta(mysql_stmt_result_metadata(st));
    if (!meta) {
        if (mysql_stmt_field_count(st) > 0)
            return fallo();
        if (resultado) {
            resultado->filasAfectadas = mysql_stmt_affected_rows(st);
            resultado->nuevoCodigo = mysql_stmt_insert_id(st);
        }
        return true;
    }

    const unsigned int nc = mysql_num_fields(meta.get());
    const MYSQL_FIELD *campos = mysql_fetch_fields(meta.get());
    TablaResultado descarte;
    TablaResultado &destino = salida ? *salida : descarte;
    BuffersResultado buf(nc);
    std::vector<ColumnaResultado *> columnas(nc);
    for (unsigned int i = 0; i < nc; ++i) {
        const MYSQL_FIELD &f = campos[i];
        const TipoDato tipo = tipoDe(f);
        destino.anadirColumna(QString::fromUtf8(f.name, f.name_length), tipo);
        MYSQL_BIND &b = buf.binds[i];
        b.is_null = &buf.nulos[i];
        b.length = &buf.longitudes[i];
        b.error = &buf.errores[i];
        if (esDecimal(f)) {
            buf.textos[i].resize(80);
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = buf.textos[i].data();
            b.buffer_length = 80;
            continue;
        }
        switch (tipo) {
        case TipoDato::Entero:
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &buf.enteros[i];
            b.is_unsigned = (f.flags & UNSIGNED_FLAG) ? 1 : 0;
            break;
        case TipoDato::Real:
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &buf.reales[i];
            break;
        case TipoDato::Fecha:
        case TipoDato::Hora:
        case TipoDato::FechaHora:
            b.buffer_type = tipo == TipoDato::Fecha ? MYSQL_TYPE_DATE
                    : tipo == TipoDato::Hora        ? MYSQL_TYPE_TIME
                                                    : MYSQL_TYPE_DATETIME;
            b.buffer = &buf.tiempos[i];
            break;
        case TipoDato::Texto:
        case TipoDato::Binario:
            buf.textos[i].resize(bufferTextoInicial);
            b.buffer_type = tipo == TipoDato::Texto ? MYSQL_TYPE_STRING : MYSQL_TYPE_BLOB;
            b.buffer = buf.textos[i].data();
            b.buffer_length = bufferTextoInicial;
            break;
        }
    }
    for (unsigned int i = 0; i < nc; ++i)
        columnas[i] = &destino.columna(static_cast<int>(i));
    if (mysql_stmt_bind_result(st, buf.binds.data()))
        return fallo();

    std::string grande;
    for (;;) {
        const int rc = mysql_stmt_fetch(st);
        if (rc == MYSQL_NO_DATA)
            break;
        if (rc == 1)
            return fallo();
        if (!salida)
            continue;
        for (unsigned int i = 0; i < nc; ++i) {
            ColumnaResultado &c = *columnas[i];
            if (buf.nulos[i]) {
                c.anadirNulo();
                continue;
            }
            const MYSQL_BIND &b = buf.binds[i];
            if (b.buffer_type == MYSQL_TYPE_STRING || b.buffer_type == MYSQL_TYPE_BLOB) {
                const unsigned long n = buf.longitudes[i];
                const char *p = buf.textos[i].data();
                if (n > b.buffer_length && c.tipo() == TipoDato::Binario) {
                    // A large content (a stored document) is read once, straight into what
                    // the result keeps.
                    QByteArray bytes(static_cast<qsizetype>(n), Qt::Uninitialized);
                    MYSQL_BIND completo;
                    std::memset(&completo, 0, sizeof completo);
                    unsigned long leida = 0;
                    completo.buffer_type = b.buffer_type;
                    completo.buffer = bytes.data();
                    completo.buffer_length = n;
                    completo.length = &leida;
                    if (mysql_stmt_fetch_column(st, &completo, i, 0))
                        return fallo();
                    c.anadirBinario(std::move(bytes));
                    continue;
                }
                if (n > b.buffer_length) {
                    grande.resize(n);
                    MYSQL_BIND completo;
                    std::memset(&completo, 0, sizeof completo);
                    unsigned long leida = 0;
                    completo.buffer_type = b.buffer_type;
                    completo.buffer = grande.data();
                    completo.buffer_length = n;
                    completo.length = &leida;
                    if (mysql_stmt_fetch_column(st, &completo, i, 0))
                        return fallo();
                    p = grande.data();
                }
                if (esDecimal(campos[i]))
                    anadirDesdeTexto(c, p, n);
                else if (c.tipo() == TipoDato::Texto)
                    c.anadirTexto(p, n);
                else
                    c.anadirBinario(QByteArray(p, static_cast<qsizetype>(n)));
                continue;
            }
            switch (c.tipo()) {
            case TipoDato::Entero:
                c.anadirEntero(buf.enteros[i]);
                break;
            case TipoDato::Real:
                c.anadirReal(buf.reales[i]);
                break;
            default:
                anadirTiempo(c, buf.tiempos[i]);
                break;
            }
        }
    }
    if (resultado) {
        resultado->filasAfectadas = mysql_stmt_affected_rows(st);
        resultado->nuevoCodigo = mysql_stmt_insert_id(st);
    }
    return true;
}

void Conexion::olvidarPreparadas()
{
    for (const auto &[texto, sentencia] : preparadas_)
        mysql_stmt_close(sentencia);
    preparadas_.clear();
}

void Conexion::descartarPreparada(MYSQL_STMT *sentencia)
{
    const auto guardada = std::find_if(preparadas_.begin(), preparadas_.end(),
                                       [&](const auto &p) { return p.second == sentencia; });
    if (guardada == preparadas_.end())
        return;
    mysql_stmt_close(sentencia);
    preparadas_.erase(guardada);
}

bool Conexion::ejecutarTexto(QStringView sql, const QStringList &antes, qint64 maximoFilas,
                             qint64 maximoBytes, TablaResultado &salida, ResultadoTexto &resultado)
{
    salida.limpiar();
    resultado = {};
    return vigilar(sql, [&] {
        return ejecutarTextoInterno(sql, antes, maximoFilas, maximoBytes, salida, resultado);
    });
}

bool Conexion::ejecutarTextoInterno(QStringView sql, const QStringList &antes, qint64 maximoFilas,
                                    qint64 maximoBytes, TablaResultado &salida,
                                    ResultadoTexto &resultado)
{
    error_.limpiar();
    if (!asegurarConexion(sql))
        return false;
    olvidarPreparadas();
    for (const QString &previa : antes) {
        const QByteArray texto = previa.toUtf8();
        if (mysql_real_query(mysql_, texto.constData(), static_cast<unsigned long>(texto.size()))) {
            anotarErrorConexion(previa);
            return false;
        }
        if (MYSQL_RES *r = mysql_store_result(mysql_))
            mysql_free_result(r);
    }
    const QByteArray texto = sql.toUtf8();
    if (mysql_real_query(mysql_, texto.constData(), static_cast<unsigned long>(texto.size()))) {
        anotarErrorConexion(sql);
        return false;
    }
    // Row by row: a result larger than the limits is never held whole.
    std::unique_ptr<MYSQL_RES, LiberaResultado> res(mysql_use_result(mysql_));
    if (!res) {
        if (mysql_field_count(mysql_) > 0) {
            anotarErrorConexion(sql);
            return false;
        }
        resultado.filasAfectadas = mysql_affected_rows(mysql_);
        return true;
    }
    resultado.conFilas = true;
    const unsigned int nc = mysql_num_fields(res.get());
    const MYSQL_FIELD *campos = mysql_fetch_fields(res.get());
    for (unsigned int i = 0; i < nc; ++i)
        salida.anadirColumna(QString::fromUtf8(campos[i].name, campos[i].name_length),
                             tipoDe(campos[i]));
    std::vector<ColumnaResultado *> columnas(nc);
    for (unsigned int i = 0; i < nc; ++i)
        columnas[i] = &salida.columna(static_cast<int>(i));
    qint64 filas = 0;
    qint64 bytes = 0;
    while (MYSQL_ROW fila = mysql_fetch_row(res.get())) {
        if (filas >= maximoFilas || bytes >= maximoBytes) {
            resultado.cortado = true;
            break;
        }
        const unsigned long *longitudes = mysql_fetch_lengths(res.get());
        for (unsigned int i = 0; i < nc; ++i) {
            if (!fila[i]) {
                columnas[i]->anadirNulo();
                continue;
            }
            anadirDesdeTexto(*columnas[i], fila[i], longitudes[i]);
            bytes += static_cast<qint64>(longitudes[i]);
        }
        ++filas;
    }
    // A statement stopped while its rows came (its time ran out, the connection was lost).
    if (!resultado.cortado && mysql_errno(mysql_) != 0) {
        anotarErrorConexion(sql);
        salida.limpiar();
        return false;
    }
    // What is left of a cut result is read and dropped as it is freed. A failure then leaves
    // the rows already read; a lost connection is opened again by the next statement.
    res.reset();
    if (resultado.cortado && esErrorDeConexion(mysql_errno(mysql_)))
        perdida_ = true;
    return true;
}

bool Conexion::consultarTexto(QStringView sql, ResultadoEjecucion *resultado,
                              TablaResultado *salida)
{
    const QByteArray texto = sql.toUtf8();
    if (mysql_real_query(mysql_, texto.constData(), static_cast<unsigned long>(texto.size()))) {
        anotarErrorConexion(sql);
        return false;
    }
    std::unique_ptr<MYSQL_RES, LiberaResultado> res(mysql_store_result(mysql_));
    if (!res) {
        if (mysql_field_count(mysql_) > 0) {
            anotarErrorConexion(sql);
            return false;
        }
        if (resultado) {
            resultado->filasAfectadas = mysql_affected_rows(mysql_);
            resultado->nuevoCodigo = mysql_insert_id(mysql_);
        }
        return true;
    }
    if (!salida)
        return true;
    const unsigned int nc = mysql_num_fields(res.get());
    const MYSQL_FIELD *campos = mysql_fetch_fields(res.get());
    std::vector<ColumnaResultado *> columnas(nc);
    for (unsigned int i = 0; i < nc; ++i)
        salida->anadirColumna(QString::fromUtf8(campos[i].name, campos[i].name_length),
                              tipoDe(campos[i]));
    for (unsigned int i = 0; i < nc; ++i) {
        columnas[i] = &salida->columna(static_cast<int>(i));
        columnas[i]->reservar(static_cast<qsizetype>(mysql_num_rows(res.get())));
    }
    while (MYSQL_ROW fila = mysql_fetch_row(res.get())) {
        const unsigned long *longitudes = mysql_fetch_lengths(res.get());
        for (unsigned int i = 0; i < nc; ++i) {
            if (!fila[i])
                columnas[i]->anadirNulo();
            else
                anadirDesdeTexto(*columnas[i], fila[i], longitudes[i]);
        }
    }
    return true;
}

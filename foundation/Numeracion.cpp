/*
 * Hands out consecutive numbers for each table and series from the contador table, and builds
 * invoice numbers from them. A single UPDATE advances the counter and returns the new value
 * through LAST_INSERT_ID. If no row exists yet, a row starting at 1 is inserted, and a
 * duplicate-key failure on that insert leads to one more UPDATE. Failures are reported through
 * mensajes() and yield 1. The overloads without a Conexion use md().bd.
 */
#include "Numeracion.h"

#include "Conexion.h"
#include "Configuracion.h"
#include "Mensajes.h"
#include "UnidadModuloDatos.h"

using namespace Qt::StringLiterals;

namespace {

// This is MySQL's duplicate-entry error number, raised when another workstation inserted the row
// first.
constexpr unsigned int errorClaveDuplicada = 1062;

const QString tablaFacturas = u"factura"_s;

// The increment hands its new value back as the statement's insert id, so reading it needs no
// second statement and no other workstation can come in between.
const QString sqlAvanzar
        = u"UPDATE contador SET contador = LAST_INSERT_ID(COALESCE(contador, 0) + 1) "
          "WHERE tabla = :pTabla AND serie = :pSerie"_s;
// The new row already holds 1, so the caller returns 1 without reading it back.
const QString sqlCrear
        = u"INSERT INTO contador (tabla, serie, contador)  VALUES (:pTabla, :pSerie, 1)"_s;

enum class Avance { Tomado, SinFila, Fallo };

Avance avanzar(Conexion &conexion, const Parametros &parametros, qint64 &numero)
{
    ResultadoEjecucion resultado;
    if (!conexion.ejecutar(sqlAvanzar, parametros, &resultado))
        return Avance::Fallo;
    // No affected row means there is no counter row yet for this table and series.
    if (resultado.filasAfectadas == 0)
        return Avance::SinFila;
    // nuevoCodigo carries the value that LAST_INSERT_ID stored in the UPDATE.
    numero = static_cast<qint64>(resultado.nuevoCodigo);
    return Avance::Tomado;
}

QString mensajeNoGenerado()
{
    return u"El código no ha podido generarse automáticamente."_s;
}

QString mensajeNoGuardado()
{
    return u"El contador no se ha guardado correctamente."_s;
}

QString componerConConfiguracion(qint64 contador, const QString &serieMostrada)
{
    const DatosConfiguracion &c = datosConfiguracion();
    return componerNumeroFactura(contador, serieMostrada, c.anio,
                                 static_cast<qsizetype>(c.cantidadCaracteresNumeroFactura),
                                 c.posiciones);
}

} // namespace

qint64 obtenerContadorSerie(Conexion &conexion, const QString &serie, const QString &tabla)
{
    const Parametros parametros {{u"pTabla"_s, tabla}, {u"pSerie"_s, serie}};
    qint64 numero = 1;
    // At most two increments: the second only after another workstation created the row
    // between our first increment and our insert (the insert then meets the unique key).
    for (int intento = 0; intento < 2; ++intento) {
        switch (avanzar(conexion, parametros, numero)) {
        case Avance::Tomado:
            return numero;
        case Avance::Fallo:
            mensajes().error(mensajeNoGenerado());
            return 1;
        case Avance::SinFila:
            break;
        }
        // The second pass never inserts again; if the row is still missing, it ends with an error.
        if (intento == 1)
            break;
        if (conexion.ejecutar(sqlCrear, parametros))
            return 1;
        // Any failure other than a duplicate key stops the attempts.
        if (conexion.ultimoError().numero != errorClaveDuplicada)
            break;
    }
    mensajes().error(mensajeNoGuardado());
    return 1;
}

qint64 obtenerContadorSerie(const QString &serie, const QString &tabla)
{
    return obtenerContadorSerie(md().bd, serie, tabla);
}

qint64 obtenerContador(Conexion &conexion, const QString &tabla)
{
    // An empty series selects the per-table counter row.
    return obtenerContadorSerie(conexion, u""_s, tabla);
}

qint64 obtenerContador(const QString &tabla)
{
    return obtenerContador(md().bd, tabla);
}

bool serieMostrarEnNumero(const QString &serie, const QString &tabla)
{
    TablaResultado filas;
    // The column values are upper-cased and compared with the parameters as given. The result is
    // true only when the query succeeds, a row exists and its flag is "S".
    return md().bd.consultar(u"select mostrarennumero from serie "
                             "where upper(nombre) = :pNombre and upper(tabla) = :pTabla"_s,
                             {{u"pNombre"_s, serie}, {u"pTabla"_s, tabla}}, filas)
            && !filas.vacia() && filas.texto(0, u"mostrarennumero") == u"S";
}

QStringList obtenerSeries(const QString &tabla)
{
    TablaResultado filas;
    // An empty table name lists the series of all tables.
    const bool leidas = tabla.isEmpty()
            ? md().bd.consultar(u"select distinct(nombre) from serie"_s, filas)
            : md().bd.consultar(u"select distinct(nombre) from serie where tabla=:ptabla"_s,
                                {{u"ptabla"_s, tabla}}, filas);
    QStringList series;
    if (leidas) {
        series.reserve(filas.filas());
        for (qsizetype i = 0; i < filas.filas(); ++i)
            series.append(filas.texto(i, u"nombre"));
    }
    return series;
}

QString rellenarCadena(const QString &texto, qsizetype longitud, QChar caracter, bool derecha)
{
    // A text as long as the width or longer is returned uncut. For example, "42" padded to 5 on
    // the left gives "00042".
    if (texto.size() >= longitud)
        return texto;
    const QString relleno(longitud - texto.size(), caracter);
    return derecha ? texto + relleno : relleno + texto;
}

QString componerNumeroFactura(qint64 contador, const QString &serieMostrada, const QString &anio,
                              qsizetype ancho, const std::array<int, 3> &posiciones)
{
    const std::array<QString, 3> partes {
            rellenarCadena(QString::number(contador), ancho, u'0', false), serieMostrada, anio};
    QString numero;
    // Here 1 picks the counter, 2 the series and 3 the year. Other values are ignored and repeats
    // are allowed. For example, {3,1,2} with year "Y", counter 7, width 3 and series "B" gives
    // "Y007B".
    for (const int parte : posiciones) {
        if (parte >= 1 && parte <= 3)
            numero += partes[static_cast<size_t>(parte - 1)];
    }
    return numero;
}

QString numeroFacturaCliente(const QString &serie)
{
    // A blank series would also reach the per-table counter row, whose series is empty.
    if (serie.trimmed().isEmpty()) {
        mensajes().aviso(u"La serie de la factura debe tener un valor."_s);
        return {};
    }
    // The series goes into the number only when the series is flagged to be shown. The counter
    // advances either way.
    const bool mostrar = serieMostrarEnNumero(serie, tablaFacturas);
    const qint64 contador = obtenerContadorSerie(serie, tablaFacturas);
    return componerConConfiguracion(contador, mostrar ? serie : QString());
}

QString generarNumeroFactura()
{
    const qint64 contador = obtenerContador(tablaFacturas);
    // This uses the per-table counter, and the configured series is always placed in the number.
    return componerConConfiguracion(contador, datosConfiguracion().serie);
}

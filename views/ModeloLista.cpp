/*
 * A table model over a TablaResultado store that shows its rows filtered, sorted and grouped.
 * Every change of state calls reconstruir. It fills orden_ with the store rows that pass the
 * filters, in sort order, then cuts orden_ into the group tree arbol_/raices_ of position ranges.
 * From those it builds vista_: a non-negative entry is a store row and -(g+1) is group g. Open
 * groups are remembered by hash key in expandidos_, so they stay open across rebuilds. Sort,
 * grouping and filters are saved by column name around a change of store. The export methods read
 * the same rows with every group expanded.
 */
#include "ModeloLista.h"

#include "Colacion.h"
#include "Formatos.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace {

// A custom role that data() answers before any other: whether the row is a group row.
constexpr int rolGrupo = Qt::UserRole + 1;

bool esNumerica(TipoDato tipo)
{
    return tipo == TipoDato::Entero || tipo == TipoDato::Real;
}

bool esFechaHora(TipoDato tipo)
{
    return tipo == TipoDato::Fecha || tipo == TipoDato::Hora || tipo == TipoDato::FechaHora;
}

// Uses only operator< to give -1, 0 or 1. For doubles where either side is NaN, both tests fail
// and the result is 0.
template<class T>
int tresVias(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool contiene(std::string_view texto, std::string_view parte)
{
    return texto.find(parte) != std::string_view::npos;
}

// A typed filter operand, read the Spanish way: a number or a date ("11/12/2026"); for times
// and moments the shown form.
std::optional<double> operandoNumerico(TipoDato tipo, const QString &texto)
{
    const QString limpio = texto.trimmed();
    switch (tipo) {
    case TipoDato::Entero:
    case TipoDato::Real:
        return analizarNumero(limpio);
    case TipoDato::Fecha: {
        const QDate f = QDate::fromString(limpio, u"dd/MM/yyyy"_s);
        if (!f.isValid())
            return std::nullopt;
        // A date operand becomes its Julian day number, which cumpleFiltro compares with the
        // column's stored integer.
        return static_cast<double>(f.toJulianDay());
    }
    // Hora, FechaHora, Texto and Binario give no operand here, so cumpleFiltro falls back to
    // comparing collation keys for them.
    default:
        return std::nullopt;
    }
}

// A stored moment counts milliseconds since Julian day 0.
constexpr qint64 msPorDia = 86400000;

// A stored moment (milliseconds since Julian day 0) as formatearFechaHora shows it,
// "dd/MM/yyyy hh:mm:ss", written straight from the day and time it holds: building a local
// QDateTime for every cell asks the C library for the time zone each time. A moment at
// midnight sharp is a day without its hour, shown "dd/MM/yyyy". Empty outside the years 1 to
// 9999, which are left to the general way.
QString textoMomento(qint64 valor)
{
    // A negative value is before Julian day 0; the empty result sends textoCelda to
    // formatearMomento.
    if (valor < 0)
        return {};
    const QDate dia = QDate::fromJulianDay(valor / msPorDia);
    int anio = 0;
    int mes = 0;
    int diaMes = 0;
    dia.getDate(&anio, &mes, &diaMes);
    if (!dia.isValid() || anio < 1 || anio > 9999)
        return {};
    // Worked example: a moment 45296000 ms into its day gives 45296 seconds, which are written as
    // 45296/3600 = 12, 45296/60%60 = 34 and 45296%60 = 56, that is "12:34:56".
    const int segundos = static_cast<int>(valor % msPorDia / 1000);
    const bool soloDia = valor % msPorDia == 0;
    // The buffer is exactly 10 characters ("dd/MM/yyyy") or 19 (with " hh:mm:ss"). Each dos()
    // writes two digits plus an optional separator, so the calls must fill it exactly.
    QString texto(soloDia ? 10 : 19, Qt::Uninitialized);
    QChar *c = texto.data();
    auto dos = [&c](int v, char16_t separador) {
        *c++ = QChar(u'0' + v / 10);
        *c++ = QChar(u'0' + v % 10);
        if (separador)
            *c++ = QChar(separador);
    };
    dos(diaMes, u'/');
    dos(mes, u'/');
    // The year is written as two two-digit halves, so years below 1000 get leading zeros: 987
    // gives "09" and "87", that is "0987".
    dos(anio / 100, 0);
    dos(anio % 100, soloDia ? 0 : u' ');
    if (soloDia)
        return texto;
    dos(segundos / 3600, u':');
    dos(segundos / 60 % 60, u':');
    dos(segundos % 60, 0);
    return texto;
}

// A non-text value as an unsigned number in the same order as comparar() puts them: integers,
// dates and times by value, reals by value with -0 as 0; binary data all alike.
uint64_t valorOrdenable(const ColumnaResultado &col, qsizetype fila)
{
    // Flipping the sign bit maps signed order onto unsigned order: -1 becomes 0x7FFF…F and 0
    // becomes 0x8000…0.
    constexpr uint64_t signo = uint64_t(1) << 63;
    switch (col.tipo()) {
    case TipoDato::Entero:
    case TipoDato::Fecha:
    case TipoDato::Hora:
    case TipoDato::FechaHora:
        return static_cast<uint64_t>(col.entero(fila)) ^ signo;
    case TipoDato::Real: {
        const double v = col.real(fila);
        // -0 is folded to 0 first, because its bit pattern differs. Negative doubles then have all
        // bits inverted, so a larger magnitude sorts lower. Positive ones get the sign bit set, so
        // they sort above every negative.
        const uint64_t bits = std::bit_cast<uint64_t>(v == 0 ? 0.0 : v);
        return (bits & signo) ? ~bits : bits | signo;
    }
    case TipoDato::Texto:
    case TipoDato::Binario:
        break;
    }
    // Text and binary cells give 0. Text is sorted by rank from rangosTexto instead, and binary
    // rows all tie.
    return 0;
}

// The rank of the key of each of `filas` among their distinct keys (NULLs aside), by data row:
// the distinct keys as they turn up, then only those sorted. False, with `rangos` left
// unfinished, once there are more than `maximo` distinct keys: ranking saves nothing then.
template<class Clave>
bool rangosTexto(const std::vector<uint32_t> &filas, const ColumnaResultado &col, Clave clave,
                 size_t maximo, std::vector<uint32_t> &rangos)
{
    // The string_views point into the column's Claves cache, which must stay unchanged while they
    // are used.
    std::unordered_map<std::string_view, uint32_t> indices;
    std::vector<std::string_view> distintas;
    // rangos is indexed by store row, not by position in filas. NULL rows keep 0 and are never
    // read as ranks.
    rangos.assign(static_cast<size_t>(col.filas()), 0);
    for (const uint32_t f : filas) {
        if (col.esNulo(f))
            continue;
        const std::string_view k = clave(f);
        const auto [it, nueva] = indices.try_emplace(k, static_cast<uint32_t>(distintas.size()));
        if (nueva) {
            // The limit is checked only when a new key turns up. With maximo 1024, exactly 1024
            // distinct keys still succeed, and the 1025th returns false.
            if (distintas.size() == maximo)
                return false;
            distintas.push_back(k);
        }
        rangos[f] = it->second;
    }
    // The indices of the distinct keys are sorted by their bytes, then the permutation is
    // inverted. Example: keys first seen as b, a, c give porClave 1,0,2 and rango[1]=0,
    // rango[0]=1, rango[2]=2.
    std::vector<uint32_t> porClave(distintas.size());
    std::iota(porClave.begin(), porClave.end(), 0u);
    std::sort(porClave.begin(), porClave.end(),
              [&](uint32_t a, uint32_t b) { return distintas[a] < distintas[b]; });
    std::vector<uint32_t> rango(distintas.size());
    for (size_t r = 0; r < porClave.size(); ++r)
        rango[porClave[r]] = static_cast<uint32_t>(r);
    // This second pass turns each row's first-seen index into its sorted rank.
    for (const uint32_t f : filas) {
        if (!col.esNulo(f))
            rangos[f] = rango[rangos[f]];
    }
    return true;
}

} // namespace

// Keys are packed end to end in bytes, and fin[i] is the end offset of row i's key, so row i
// starts where row i-1 ended (0 for row 0). Example: fin = {3, 3, 7} gives row 1 an empty key and
// row 2 bytes 3 to 6.
std::string_view ModeloLista::Claves::clave(qsizetype fila) const
{
    const size_t i = static_cast<size_t>(fila);
    const uint32_t inicio = i == 0 ? 0 : fin[i - 1];
    return std::string_view(bytes).substr(inicio, fin[i] - inicio);
}

ModeloLista::ModeloLista(QObject *parent)
    : QAbstractTableModel(parent)
{ }

ModeloLista::~ModeloLista() = default;

void ModeloLista::establecerDatos(const TablaResultado *datos, std::vector<Columna> columnas)
{
    // Runs before datos_ is replaced, because it reads the old store's column names.
    recordarPorNombre();
    beginResetModel();
    datos_ = datos;
    const int n = datos_ ? datos_->columnas() : 0;
    // columnas is padded or cut to the store's column count. An empty title takes the store's
    // column name.
    columnas.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (columnas[static_cast<size_t>(i)].titulo.isEmpty())
            columnas[static_cast<size_t>(i)].titulo = datos_->columna(i).nombre();
    }
    columnas_ = std::move(columnas);
    // Keys cached for the old store are dropped. One empty slot per column is left for claves() to
    // fill on first use.
    claves_cache_.clear();
    claves_cache_.resize(static_cast<size_t>(n));
    // restaurarPorNombre sizes filtros_ with columnCount(), so datos_ must already be set here.
    restaurarPorNombre();
    reconstruir();
    endResetModel();
    Q_EMIT estadoCambiado();
}

// Detaches the store. recordarPorNombre has just saved sort, grouping and filters by name, and
// establecerDatos keeps those names because its own recordarPorNombre returns early while datos_
// is null.
void ModeloLista::soltarDatos()
{
    recordarPorNombre();
    beginResetModel();
    datos_ = nullptr;
    claves_cache_.clear();
    orden_.clear();
    arbol_.clear();
    raices_.clear();
    vista_.clear();
    vistaCompletaValida_ = false;
    endResetModel();
}

int ModeloLista::indiceColumna(QStringView campo) const
{
    return datos_ ? datos_->indice(campo) : -1;
}

void ModeloLista::recordarPorNombre()
{
    // Without a store the names recorded earlier are kept, which is what carries them from
    // soltarDatos to the next establecerDatos.
    if (!datos_)
        return;
    clavesPorNombre_.clear();
    for (const ClaveOrden &c : claves_)
        clavesPorNombre_.emplace_back(datos_->columna(c.columna).nombre(), c.orden);
    gruposPorNombre_.clear();
    for (size_t i = 0; i < grupos_.size(); ++i)
        gruposPorNombre_.emplace_back(datos_->columna(grupos_[i]).nombre(), direccionGrupos_[i]);
    filtrosPorNombre_.clear();
    for (size_t i = 0; i < filtros_.size(); ++i) {
        if (filtros_[i])
            filtrosPorNombre_.emplace_back(datos_->columna(static_cast<int>(i)).nombre(),
                                           *filtros_[i]);
    }
}

// Names that are absent from the current store are dropped. A group column named twice is kept
// once; sort keys are not deduplicated.
void ModeloLista::restaurarPorNombre()
{
    claves_.clear();
    grupos_.clear();
    direccionGrupos_.clear();
    filtros_.assign(static_cast<size_t>(columnCount()), std::nullopt);
    for (const auto &[nombre, orden] : clavesPorNombre_) {
        const int c = indiceColumna(nombre);
        if (c >= 0)
            claves_.push_back({c, orden});
    }
    for (const auto &[nombre, orden] : gruposPorNombre_) {
        const int c = indiceColumna(nombre);
        if (c >= 0 && std::find(grupos_.begin(), grupos_.end(), c) == grupos_.end()) {
            grupos_.push_back(c);
            direccionGrupos_.push_back(orden);
        }
    }
    for (const auto &[nombre, filtro] : filtrosPorNombre_) {
        const int c = indiceColumna(nombre);
        if (c >= 0)
            filtros_[static_cast<size_t>(c)] = filtro;
    }
    // Export columns are kept by index, not by name; those at or past the new column count are
    // discarded.
    std::vector<int> exportacion;
    for (int c : columnasExportacion_) {
        if (c < columnCount())
            exportacion.push_back(c);
    }
    columnasExportacion_ = exportacion;
}

// Builds the collation keys of a whole column on first use and keeps them until the store changes.
// Text columns key their UTF-8 text; other types key the text textoCelda displays. Requires a
// store and a column in range.
const ModeloLista::Claves &ModeloLista::claves(int columna) const
{
    auto &cache = claves_cache_[static_cast<size_t>(columna)];
    if (!cache) {
        cache = std::make_unique<Claves>();
        const ColumnaResultado &col = datos_->columna(columna);
        const qsizetype filas = col.filas();
        cache->fin.reserve(static_cast<size_t>(filas));
        for (qsizetype f = 0; f < filas; ++f) {
            if (col.tipo() == TipoDato::Texto)
                anadirClaveColacion(col.textoUtf8(f), cache->bytes);
            else
                anadirClaveColacion(textoCelda(f, columna).toStdString(), cache->bytes);
            cache->fin.push_back(static_cast<uint32_t>(cache->bytes.size()));
        }
    }
    return *cache;
}

// Three-way comparison of two store rows in one column. NULL sorts before any value, two NULLs are
// equal, text compares by collation key, and binary cells always tie.
int ModeloLista::comparar(int columna, qsizetype a, qsizetype b) const
{
    const ColumnaResultado &col = datos_->columna(columna);
    const bool nulaA = col.esNulo(a);
    const bool nulaB = col.esNulo(b);
    if (nulaA || nulaB)
        return nulaA == nulaB ? 0 : (nulaA ? -1 : 1);
    switch (col.tipo()) {
    case TipoDato::Entero:
    case TipoDato::Fecha:
    case TipoDato::Hora:
    case TipoDato::FechaHora:
        return tresVias(col.entero(a), col.entero(b));
    case TipoDato::Real:
        return tresVias(col.real(a), col.real(b));
    case TipoDato::Texto: {
        const Claves &c = claves(columna);
        const int r = c.clave(a).compare(c.clave(b));
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    case TipoDato::Binario:
        return 0;
    }
    return 0;
}

// Group columns come first, in grouping order and with their own direction, followed by the user's
// keys on columns that are not grouped. This keeps each group's rows together in orden_, which
// construirGrupos relies on.
std::vector<ModeloLista::ClaveOrden> ModeloLista::clavesEfectivas() const
{
    std::vector<ClaveOrden> efectivas;
    for (size_t i = 0; i < grupos_.size(); ++i)
        efectivas.push_back({grupos_[i], direccionGrupos_[i]});
    for (const ClaveOrden &c : claves_) {
        if (std::find(grupos_.begin(), grupos_.end(), c.columna) == grupos_.end())
            efectivas.push_back(c);
    }
    return efectivas;
}

// The order matters: filtering fills orden_ in store order, sorting permutes it, grouping cuts it
// into ranges, the view reads the groups, and the summary totals orden_. Callers wrap this in a
// model reset.
void ModeloLista::reconstruir()
{
    // The fully expanded export view is rebuilt by filasParaExportar on its next use.
    vistaCompletaValida_ = false;
    filtrarFilas();
    ordenarFilas();
    construirGrupos();
    construirVista();
    calcularSumario();
}

void ModeloLista::filtrarFilas()
{
    orden_.clear();
    if (!datos_)
        return;
    const qsizetype filas = datos_->filas();
    // The filtered columns are gathered once, so the per-row loop visits only those. A row passes
    // only when it meets every active filter.
    std::vector<int> filtrados;
    for (size_t i = 0; i < filtros_.size(); ++i) {
        if (filtros_[i])
            filtrados.push_back(static_cast<int>(i));
    }
    orden_.reserve(static_cast<size_t>(filas));
    for (qsizetype f = 0; f < filas; ++f) {
        bool pasa = true;
        for (int c : filtrados) {
            if (!cumpleFiltro(c, *filtros_[static_cast<size_t>(c)], f)) {
                pasa = false;
                break;
            }
        }
        if (pasa)
            orden_.push_back(static_cast<uint32_t>(f));
    }
}

bool ModeloLista::cumpleFiltro(int columna, const Filtro &filtro, qsizetype fila) const
{
    using Op = Filtro::Operador;
    const ColumnaResultado &col = datos_->columna(columna);
    // An empty text counts as NULL for Vacio and NoVacio only; the comparisons below test esNulo
    // alone.
    const bool nula
            = col.esNulo(fila) || (col.tipo() == TipoDato::Texto && col.textoUtf8(fila).empty());
    if (filtro.operador == Op::Vacio)
        return nula;
    if (filtro.operador == Op::NoVacio)
        return !nula;

    // Only these six operators compare. The text operators skip the block below and reach the
    // collation-key tests at the end.
    const bool orden = filtro.operador == Op::Igual || filtro.operador == Op::Distinto
            || filtro.operador == Op::Menor || filtro.operador == Op::MenorIgual
            || filtro.operador == Op::Mayor || filtro.operador == Op::MayorIgual;
    int comparacion = 0;
    // A moment compared with a day ("31/03/2026") is compared by its day: "menor o igual que"
    // that day takes the whole day in; with a time too, by the moment itself.
    std::optional<qint64> momento;
    bool porDia = false;
    // For a FechaHora column the operand is tried as a full moment first, then as a day. Example:
    // "31/03/2026" sets momento to that Julian day with porDia true, so each stored moment is
    // divided by msPorDia and MenorIgual keeps every time on that day.
    if (orden && col.tipo() == TipoDato::FechaHora) {
        const QString limpio = filtro.valor.trimmed();
        const QDateTime m = QDateTime::fromString(limpio, u"dd/MM/yyyy hh:mm:ss"_s);
        const QDate d = QDate::fromString(limpio, u"dd/MM/yyyy"_s);
        if (m.isValid())
            momento = m.date().toJulianDay() * msPorDia + m.time().msecsSinceStartOfDay();
        else if (d.isValid())
            momento = d.toJulianDay();
        porDia = !m.isValid();
    }
    if (momento) {
        // A NULL cell differs from any operand and fails every other comparison.
        if (col.esNulo(fila))
            return filtro.operador == Op::Distinto;
        const qint64 v = porDia ? col.entero(fila) / msPorDia : col.entero(fila);
        comparacion = tresVias(v, *momento);
    } else if (orden) {
        const std::optional<double> operando = operandoNumerico(col.tipo(), filtro.valor);
        // A numeric operand is used only on numeric and Fecha columns. An operand that does not
        // parse, such as "abc" against an Entero column, is compared by collation key of the
        // displayed text instead.
        if (operando && (esNumerica(col.tipo()) || col.tipo() == TipoDato::Fecha)) {
            if (col.esNulo(fila))
                return filtro.operador == Op::Distinto;
            const double v = col.tipo() == TipoDato::Real ? col.real(fila)
                                                          : static_cast<double>(col.entero(fila));
            comparacion = tresVias(v, *operando);
        } else {
            // Taking a column key here builds the keys of the whole column on first use.
            const std::string clave = claveColacion(filtro.valor);
            const std::string_view propia = claves(columna).clave(fila);
            const int r = propia.compare(clave);
            comparacion = r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
    }
    switch (filtro.operador) {
    case Op::Igual:
        return comparacion == 0;
    case Op::Distinto:
        return comparacion != 0;
    case Op::Menor:
        return comparacion < 0;
    case Op::MenorIgual:
        return comparacion <= 0;
    case Op::Mayor:
        return comparacion > 0;
    case Op::MayorIgual:
        return comparacion >= 0;
    default:
        break;
    }
    // Text operators match the operand's collation key as a byte prefix, substring or suffix of
    // the row's collation key.
    const std::string clave = claveColacion(filtro.valor);
    const std::string_view propia = claves(columna).clave(fila);
    switch (filtro.operador) {
    case Op::EmpiezaPor:
        return propia.starts_with(clave);
    case Op::Contiene:
        return contiene(propia, clave);
    case Op::NoContiene:
        return !contiene(propia, clave);
    case Op::TerminaEn:
        return propia.ends_with(clave);
    default:
        // Any operator not handled above lets every row pass.
        return true;
    }
}

// Sorts orden_ in place by clavesEfectivas(); with no keys the filtered store order stays as it
// is.
void ModeloLista::ordenarFilas()
{
    const std::vector<ClaveOrden> efectivas = clavesEfectivas();
    if (efectivas.empty() || !datos_)
        return;
    // Text keys are built before sorting, once per column.
    for (const ClaveOrden &c : efectivas) {
        if (datos_->columna(c.columna).tipo() == TipoDato::Texto)
            (void)claves(c.columna);
    }
    if (efectivas.size() == 1 && datos_->columna(efectivas[0].columna).tipo() == TipoDato::Real) {
        // The common case of one amount: sort plain values, NULL first.
        const ColumnaResultado &col = datos_->columna(efectivas[0].columna);
        const bool ascendente = efectivas[0].orden == Qt::AscendingOrder;
        std::vector<std::pair<double, uint32_t>> pares;
        pares.reserve(orden_.size());
        for (uint32_t f : orden_) {
            // NULL becomes -infinity and descending negates each value. NULLs therefore come first
            // when ascending but end up last, as +infinity, when descending. The stable sort keeps
            // store order among equal values.
            const double v = col.esNulo(f) ? -std::numeric_limits<double>::infinity() : col.real(f);
            pares.emplace_back(ascendente ? v : -v, f);
        }
        std::stable_sort(pares.begin(), pares.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (size_t i = 0; i < pares.size(); ++i)
            orden_[i] = pares[i].second;
        return;
    }
    // The other sorts go key by key, from the last to the first, each one a stable sort of the
    // rows on a number whose order is the key's (for text, the rank of the collation key among
    // the distinct keys of the rows), NULLs apart in front (behind when descending). The
    // comparisons then never reach back into the store, whose rows lie far apart in memory.
    // A text column of mostly distinct keys sorts on the keys themselves. The ranks are taken
    // first, while orden_ still holds the rows in the store's order (as filtrarFilas() leaves
    // it), so that the keys are read one after another.
    std::vector<std::pair<uint64_t, uint32_t>> pares;
    std::vector<std::pair<std::string_view, uint32_t>> textos;
    std::vector<uint32_t> nulas;
    // Example: 80,000 filtered rows give max(1024, 10000) = 10000. A text column with more
    // distinct keys than that is sorted on its key views instead of ranks.
    const size_t maximoDistintas = std::max<size_t>(1024, orden_.size() / 8);
    std::vector<std::vector<uint32_t>> rangos(efectivas.size()); // by data row
    std::vector<bool> porRango(efectivas.size(), true);
    for (size_t j = 0; j < efectivas.size(); ++j) {
        const ColumnaResultado &col = datos_->columna(efectivas[j].columna);
        if (col.tipo() == TipoDato::Texto) {
            const Claves &c = claves(efectivas[j].columna);
            porRango[j] = rangosTexto(
                    orden_, col, [&c](uint32_t f) { return c.clave(f); }, maximoDistintas,
                    rangos[j]);
        }
    }
    // The least significant key is sorted first. Each later stable pass keeps the earlier passes'
    // order among its ties, so after the first key's pass rows are ordered by every key.
    for (size_t j = efectivas.size(); j-- > 0;) {
        const ColumnaResultado &col = datos_->columna(efectivas[j].columna);
        const bool ascendente = efectivas[j].orden == Qt::AscendingOrder;
        const bool texto = col.tipo() == TipoDato::Texto;
        // The key list is built from orden_ as the previous pass left it, so the stable sort keeps
        // that order for equal keys.
        if (!porRango[j]) {
            const Claves &c = claves(efectivas[j].columna);
            textos.clear();
            for (uint32_t f : orden_) {
                if (!col.esNulo(f))
                    textos.emplace_back(c.clave(f), f);
            }
        }
        pares.clear();
        nulas.clear();
        for (size_t i = 0; i < orden_.size(); ++i) {
            const uint32_t f = orden_[i];
            if (col.esNulo(f)) {
                nulas.push_back(f);
            } else if (porRango[j]) {
                // Descending uses ~v, which reverses the 64-bit order while the sort itself stays
                // ascending; for ranks 0, 1, 2 it puts 2 first.
                const uint64_t v = texto ? rangos[j][f] : valorOrdenable(col, f);
                pares.emplace_back(ascendente ? v : ~v, f);
            }
        }
        // The results are written back into orden_: NULLs first when ascending, then the sorted
        // values, then NULLs when descending. nulas and pares (or textos) together hold exactly
        // orden_.size() rows.
        auto destino = orden_.begin();
        if (ascendente)
            destino = std::copy(nulas.begin(), nulas.end(), destino);
        if (porRango[j]) {
            std::stable_sort(pares.begin(), pares.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
            for (const auto &p : pares)
                *destino++ = p.second;
        } else {
            std::stable_sort(textos.begin(), textos.end(),
                             [ascendente](const auto &a, const auto &b) {
                                 return ascendente ? a.first < b.first : b.first < a.first;
                             });
            for (const auto &t : textos)
                *destino++ = t.second;
        }
        if (!ascendente)
            std::copy(nulas.begin(), nulas.end(), destino);
    }
}

// Builds the group tree over orden_, which sorting has already clustered by the group columns.
// Each group covers a half-open range [inicio, fin) of positions in orden_. Except at the last
// level, it also lists the subgroups that split that range.
void ModeloLista::construirGrupos()
{
    arbol_.clear();
    raices_.clear();
    if (grupos_.empty() || !datos_)
        return;
    // Splits [inicio, fin) into runs of equal values of the group column of `nivel`.
    std::function<std::vector<int>(qsizetype, qsizetype, int, size_t)> dividir;
    // Runs are found by comparing adjacent rows with comparar, which relies on orden_ being sorted
    // on this column within the parent's range.
    dividir = [&](qsizetype inicio, qsizetype fin, int nivel, size_t clavePadre) {
        std::vector<int> creados;
        const int columna = grupos_[static_cast<size_t>(nivel)];
        qsizetype a = inicio;
        while (a < fin) {
            qsizetype b = a + 1;
            while (b < fin
                   && comparar(columna, orden_[static_cast<size_t>(a)],
                               orden_[static_cast<size_t>(b)])
                           == 0)
                ++b;
            // The key mixes the parent's key, the level and the displayed value. So a group keeps
            // its key across rebuilds and expandidos_ keeps it open, while equal texts under
            // different parents get different keys.
            const size_t clave = qHashMulti(clavePadre, nivel,
                                            textoCelda(orden_[static_cast<size_t>(a)], columna));
            const int indice = static_cast<int>(arbol_.size());
            // arbol_ grows during the recursive call, so the children are stored afterwards
            // through the index, not through a reference taken before.
            arbol_.push_back(Grupo {nivel, a, b, {}, clave});
            creados.push_back(indice);
            if (nivel + 1 < static_cast<int>(grupos_.size())) {
                std::vector<int> hijos = dividir(a, b, nivel + 1, clave);
                arbol_[static_cast<size_t>(indice)].hijos = std::move(hijos);
            }
            a = b;
        }
        return creados;
    };
    // The top level spans every filtered row and starts with a parent key of 0.
    raices_ = dividir(0, static_cast<qsizetype>(orden_.size()), 0, 0);
}

void ModeloLista::anadirGrupoAVista(int grupo, std::vector<qint64> &vista, bool todo) const
{
    const Grupo &g = arbol_[static_cast<size_t>(grupo)];
    vista.push_back(-(grupo + 1));
    if (!todo && !expandidos_.contains(g.clave))
        return;
    if (g.hijos.empty()) {
        for (qsizetype i = g.inicio; i < g.fin; ++i)
            vista.push_back(orden_[static_cast<size_t>(i)]);
    } else {
        for (int h : g.hijos)
            anadirGrupoAVista(h, vista, todo);
    }
}

void ModeloLista::construirVista()
{
    vista_.clear();
    // Without grouping, the view is orden_ itself. With grouping, only groups whose keys are in
    // expandidos_ show their content.
    if (grupos_.empty()) {
        vista_.assign(orden_.begin(), orden_.end());
        return;
    }
    for (int r : raices_)
        anadirGrupoAVista(r, vista_, false);
}

const std::vector<qint64> &ModeloLista::filasParaExportar() const
{
    // Built on first request after a rebuild and then reused; reconstruir clears
    // vistaCompletaValida_. It ignores expandidos_, so opening or closing groups does not make it
    // stale.
    if (!vistaCompletaValida_) {
        vistaCompleta_.clear();
        for (int r : raices_)
            anadirGrupoAVista(r, vistaCompleta_, true);
        vistaCompletaValida_ = true;
    }
    return vistaCompleta_;
}

// Fills the footer value, text and format of each column from sumario_, over every filtered row
// whether or not its group is open. A summary on a missing column is skipped; with two on one
// column, the later wins.
void ModeloLista::calcularSumario()
{
    const size_t n = static_cast<size_t>(columnCount());
    valoresSumario_.assign(n, QVariant());
    textosSumario_.assign(n, QString());
    formatosSumario_.assign(n, QString());
    if (!datos_)
        return;
    for (const SumarioLista &s : sumario_) {
        const int c = indiceColumna(s.campo);
        if (c < 0)
            continue;
        const ColumnaResultado &col = datos_->columna(c);
        if (s.tipo != SumarioLista::Tipo::Suma) {
            // Filas counts every filtered row; any other kind but Suma counts non-NULL rows. A
            // count with no format of its own is shown with ",0".
            const bool todas = s.tipo == SumarioLista::Tipo::Filas;
            qint64 cuenta = 0;
            for (uint32_t f : orden_)
                cuenta += todas || !col.esNulo(f) ? 1 : 0;
            valoresSumario_[static_cast<size_t>(c)] = cuenta;
            formatosSumario_[static_cast<size_t>(c)] = s.formato.isEmpty() ? u",0"_s : s.formato;
            textosSumario_[static_cast<size_t>(c)] = formatearNumero(
                    static_cast<double>(cuenta), formatosSumario_[static_cast<size_t>(c)]);
        } else {
            // Sums comoReal over the non-NULL rows. Without a summary format, the column's display
            // format is used.
            double suma = 0;
            for (uint32_t f : orden_) {
                if (!col.esNulo(f))
                    suma += col.comoReal(f);
            }
            valoresSumario_[static_cast<size_t>(c)] = suma;
            const QString formato
                    = s.formato.isEmpty() ? columnas_[static_cast<size_t>(c)].formato : s.formato;
            formatosSumario_[static_cast<size_t>(c)] = formato;
            textosSumario_[static_cast<size_t>(c)] = formatearNumero(suma, formato);
        }
    }
}

// Replaces the user's sort keys and rebuilds; the group columns still lead the order (see
// clavesEfectivas).
void ModeloLista::ordenar(std::vector<ClaveOrden> claves)
{
    beginResetModel();
    claves_ = std::move(claves);
    reconstruir();
    endResetModel();
    Q_EMIT estadoCambiado();
}

void ModeloLista::sort(int column, Qt::SortOrder order)
{
    // A negative column clears every sort key; any other column becomes the only key.
    if (column < 0)
        ordenar({});
    else
        ordenar({{column, order}});
}

// Each new group column keeps its current group direction if it is already grouped. Otherwise it
// takes the direction of a sort key on it, or else ascending.
void ModeloLista::agrupar(std::vector<int> columnas)
{
    std::vector<Qt::SortOrder> direcciones;
    for (int c : columnas) {
        Qt::SortOrder d = Qt::AscendingOrder;
        for (size_t i = 0; i < grupos_.size(); ++i) {
            if (grupos_[i] == c)
                d = direccionGrupos_[i];
        }
        for (const ClaveOrden &k : claves_) {
            if (k.columna == c && std::find(grupos_.begin(), grupos_.end(), c) == grupos_.end())
                d = k.orden;
        }
        direcciones.push_back(d);
    }
    beginResetModel();
    grupos_ = std::move(columnas);
    direccionGrupos_ = std::move(direcciones);
    reconstruir();
    endResetModel();
    Q_EMIT estadoCambiado();
}

Qt::SortOrder ModeloLista::ordenGrupo(int columna) const
{
    for (size_t i = 0; i < grupos_.size(); ++i) {
        if (grupos_[i] == columna)
            return direccionGrupos_[i];
    }
    return Qt::AscendingOrder;
}

void ModeloLista::establecerOrdenGrupo(int columna, Qt::SortOrder orden)
{
    // Only a column that is already grouped changes; otherwise nothing is reset or emitted.
    for (size_t i = 0; i < grupos_.size(); ++i) {
        if (grupos_[i] == columna) {
            beginResetModel();
            direccionGrupos_[i] = orden;
            reconstruir();
            endResetModel();
            Q_EMIT estadoCambiado();
            return;
        }
    }
}

void ModeloLista::filtrar(int columna, std::optional<Filtro> filtro)
{
    // Columns out of range are ignored; an empty filtro removes that column's filter.
    if (columna < 0 || columna >= columnCount())
        return;
    beginResetModel();
    filtros_[static_cast<size_t>(columna)] = std::move(filtro);
    reconstruir();
    endResetModel();
    Q_EMIT estadoCambiado();
}

void ModeloLista::quitarFiltros()
{
    beginResetModel();
    std::fill(filtros_.begin(), filtros_.end(), std::nullopt);
    reconstruir();
    endResetModel();
    Q_EMIT estadoCambiado();
}

const std::optional<ModeloLista::Filtro> &ModeloLista::filtro(int columna) const
{
    // A static empty optional gives a reference that is valid for any out-of-range column.
    static const std::optional<Filtro> ninguno;
    if (columna < 0 || static_cast<size_t>(columna) >= filtros_.size())
        return ninguno;
    return filtros_[static_cast<size_t>(columna)];
}

bool ModeloLista::hayFiltros() const
{
    return std::any_of(filtros_.begin(), filtros_.end(),
                       [](const auto &f) { return f.has_value(); });
}

// Lists the distinct displayed values of a column among the rows that pass the other columns'
// filters, ignoring this column's own filter. Values whose collation keys match show once, with
// the first row's text. The list is sorted by comparar and cut at maximo.
QStringList ModeloLista::valoresDistintos(int columna, int maximo, bool *cortado) const
{
    if (cortado)
        *cortado = false;
    if (!datos_ || columna < 0 || columna >= columnCount())
        return {};
    const qsizetype filas = datos_->filas();
    const Claves &c = claves(columna);
    // One representative row per distinct key, among the rows the other filters let through.
    std::unordered_map<std::string_view, uint32_t> vistos;
    std::vector<uint32_t> representantes;
    for (qsizetype f = 0; f < filas; ++f) {
        bool pasa = true;
        for (size_t i = 0; i < filtros_.size() && pasa; ++i) {
            if (static_cast<int>(i) != columna && filtros_[i])
                pasa = cumpleFiltro(static_cast<int>(i), *filtros_[i], f);
        }
        // NULL cells are left out of the list.
        if (!pasa || datos_->columna(columna).esNulo(f))
            continue;
        if (vistos.emplace(c.clave(f), static_cast<uint32_t>(f)).second)
            representantes.push_back(static_cast<uint32_t>(f));
    }
    std::sort(representantes.begin(), representantes.end(),
              [&](uint32_t a, uint32_t b) { return comparar(columna, a, b) < 0; });
    QStringList valores;
    for (uint32_t f : representantes) {
        // *cortado is set only when a value is left over: with maximo 3, three values give no cut,
        // while four give three values and true.
        if (valores.size() >= maximo) {
            if (cortado)
                *cortado = true;
            break;
        }
        valores.push_back(textoCelda(f, columna));
    }
    return valores;
}

void ModeloLista::establecerSumario(std::vector<SumarioLista> sumario)
{
    // Recomputes the footer without a model reset; views learn of it through estadoCambiado.
    sumario_ = std::move(sumario);
    calcularSumario();
    Q_EMIT estadoCambiado();
}

QString ModeloLista::textoSumario(int columna) const
{
    if (columna < 0 || static_cast<size_t>(columna) >= textosSumario_.size())
        return {};
    return textosSumario_[static_cast<size_t>(columna)];
}

QVariant ModeloLista::valorSumario(int columna) const
{
    if (columna < 0 || static_cast<size_t>(columna) >= valoresSumario_.size())
        return {};
    return valoresSumario_[static_cast<size_t>(columna)];
}

bool ModeloLista::esGrupo(int fila) const
{
    // Negative view entries are group rows; the new row, past the end of vista_, never is.
    return fila >= 0 && static_cast<size_t>(fila) < vista_.size()
            && vista_[static_cast<size_t>(fila)] < 0;
}

qsizetype ModeloLista::filaDatos(int fila) const
{
    // -1 for group rows, for the new row and for rows out of range.
    if (fila < 0 || static_cast<size_t>(fila) >= vista_.size())
        return -1;
    const qint64 v = vista_[static_cast<size_t>(fila)];
    return v < 0 ? -1 : static_cast<qsizetype>(v);
}

// The view row of a store row, with its enclosing groups expanded as needed; -1 when the filters
// hide the row. Expanding inserts view rows, so this is not const.
int ModeloLista::filaDe(qsizetype filaDatos)
{
    const auto enOrden = std::find(orden_.begin(), orden_.end(), static_cast<uint32_t>(filaDatos));
    if (enOrden == orden_.end())
        return -1;
    const qsizetype posicion = enOrden - orden_.begin();
    // Expands the groups that hold the row, outermost first.
    const std::vector<int> *nivel = &raices_;
    while (!nivel->empty()) {
        int dentro = -1;
        for (int g : *nivel) {
            const Grupo &grupo = arbol_[static_cast<size_t>(g)];
            // Groups at one level cover adjacent, non-overlapping ranges, so the first range
            // holding the position is the row's group.
            if (posicion >= grupo.inicio && posicion < grupo.fin) {
                dentro = g;
                break;
            }
        }
        if (dentro < 0)
            break;
        // The outer group is expanded first, so the inner group's row is in vista_ when the next
        // level looks for it.
        const auto filaGrupo = std::find(vista_.begin(), vista_.end(), -(dentro + 1));
        if (filaGrupo != vista_.end()
            && !expandidos_.contains(arbol_[static_cast<size_t>(dentro)].clave))
            expandirGrupo(static_cast<int>(filaGrupo - vista_.begin()), true);
        nivel = &arbol_[static_cast<size_t>(dentro)].hijos;
    }
    // Both this search and the one in orden_ are linear in the number of rows.
    const auto fila = std::find(vista_.begin(), vista_.end(), static_cast<qint64>(filaDatos));
    return fila == vista_.end() ? -1 : static_cast<int>(fila - vista_.begin());
}

qsizetype ModeloLista::filaDatosDeCodigo(qint64 codigo) const
{
    // Matches the column named "codigo", with its value read as a real and truncated; the first
    // matching store row wins, filters ignored. -1 without such a column or match.
    const int c = indiceColumna(u"codigo");
    if (c < 0)
        return -1;
    const ColumnaResultado &col = datos_->columna(c);
    for (qsizetype f = 0; f < col.filas(); ++f) {
        if (!col.esNulo(f) && static_cast<qint64>(col.comoReal(f)) == codigo)
            return f;
    }
    return -1;
}

int ModeloLista::nivelGrupo(int fila) const
{
    if (!esGrupo(fila))
        return -1;
    return arbol_[static_cast<size_t>(-vista_[static_cast<size_t>(fila)] - 1)].nivel;
}

// Builds the title from the column title, the first row's displayed value and the number of data
// rows in the range, e.g. "Cliente: Pérez (12)". An empty value shows as "(vacío)".
QString ModeloLista::textoGrupoDe(const Grupo &g) const
{
    const int columna = grupos_[static_cast<size_t>(g.nivel)];
    const QString valor = textoCelda(orden_[static_cast<size_t>(g.inicio)], columna);
    const QString mostrado = valor.isEmpty() ? u"(vacío)"_s : valor;
    return columnas_[static_cast<size_t>(columna)].titulo + u": "_s + mostrado + u" ("_s
            + QString::number(g.fin - g.inicio) + u')';
}

QString ModeloLista::textoGrupo(int fila) const
{
    if (!esGrupo(fila))
        return {};
    return textoGrupoDe(arbol_[static_cast<size_t>(-vista_[static_cast<size_t>(fila)] - 1)]);
}

bool ModeloLista::grupoExpandido(int fila) const
{
    if (!esGrupo(fila))
        return false;
    return expandidos_.contains(
            arbol_[static_cast<size_t>(-vista_[static_cast<size_t>(fila)] - 1)].clave);
}

// Opens or closes one group in place, with row insert and remove signals instead of a reset.
// debajo holds the group's own row followed by what shows under it when open, and its first entry
// is skipped.
void ModeloLista::expandirGrupo(int fila, bool expandir)
{
    if (!esGrupo(fila) || grupoExpandido(fila) == expandir)
        return;
    const int g = static_cast<int>(-vista_[static_cast<size_t>(fila)] - 1);
    std::vector<qint64> debajo;
    if (expandir) {
        expandidos_.insert(arbol_[static_cast<size_t>(g)].clave);
        // The key goes in first, so anadirGrupoAVista lists the group's content.
        anadirGrupoAVista(g, debajo, false);
        if (debajo.size() <= 1)
            return;
        beginInsertRows({}, fila + 1, fila + static_cast<int>(debajo.size()) - 1);
        vista_.insert(vista_.begin() + fila + 1, debajo.begin() + 1, debajo.end());
        endInsertRows();
    } else {
        // The content is listed while the key is still present, so the removed rows are exactly
        // those on screen, open subgroups included. The subgroups keep their keys and reopen with
        // the parent. Example: a group at row 2 with 5 rows shown removes rows 3 to 7.
        anadirGrupoAVista(g, debajo, false);
        expandidos_.remove(arbol_[static_cast<size_t>(g)].clave);
        if (debajo.size() <= 1)
            return;
        beginRemoveRows({}, fila + 1, fila + static_cast<int>(debajo.size()) - 1);
        vista_.erase(vista_.begin() + fila + 1,
                     vista_.begin() + fila + static_cast<int>(debajo.size()));
        endRemoveRows();
    }
    // The group row's cells are reported changed, since its open state changed.
    const QModelIndex i = index(fila, 0);
    Q_EMIT dataChanged(i, index(fila, columnCount() - 1));
}

void ModeloLista::expandirTodo(bool expandir)
{
    beginResetModel();
    // Only the view is rebuilt; orden_ and the tree stay as they are.
    if (expandir) {
        for (const Grupo &g : arbol_)
            expandidos_.insert(g.clave);
    } else {
        expandidos_.clear();
    }
    construirVista();
    endResetModel();
}

// Finds the first view row at or after desde whose collation key in the column starts with the
// prefix's key. Group rows are skipped, and the search does not wrap; -1 when nothing matches.
int ModeloLista::buscarPrefijo(int columna, QStringView prefijo, int desde) const
{
    if (!datos_ || columna < 0 || columna >= columnCount())
        return -1;
    const std::string clave = claveColacion(prefijo);
    size_t i = static_cast<size_t>(std::max(0, desde));
    if (!claves_cache_[static_cast<size_t>(columna)]) {
        // Until the column has its keys, the next few rows are keyed one by one, as claves()
        // keys them: a search that finds its row nearby does not wait for the keys of every row.
        constexpr size_t filasSinClaves = 4096;
        const ColumnaResultado &col = datos_->columna(columna);
        std::string propia;
        // Example: with no keys yet and desde 100, rows 100 to 4195 are keyed one at a time, and
        // only past them is the whole column keyed.
        for (const size_t hasta = std::min(vista_.size(), i + filasSinClaves); i < hasta; ++i) {
            const qint64 f = vista_[i];
            if (f < 0)
                continue;
            propia.clear();
            if (col.tipo() == TipoDato::Texto)
                anadirClaveColacion(col.textoUtf8(f), propia);
            else
                anadirClaveColacion(textoCelda(f, columna).toStdString(), propia);
            if (propia.starts_with(clave))
                return static_cast<int>(i);
        }
    }
    const Claves &c = claves(columna);
    for (; i < vista_.size(); ++i) {
        const qint64 f = vista_[i];
        if (f >= 0 && c.clave(f).starts_with(clave))
            return static_cast<int>(i);
    }
    return -1;
}

// NULL shows as empty. An Entero without a format is plain digits; every other number goes through
// formatearNumero with the column's format.
QString ModeloLista::textoCelda(qsizetype filaDatos, int columna) const
{
    const ColumnaResultado &col = datos_->columna(columna);
    if (col.esNulo(filaDatos))
        return {};
    switch (col.tipo()) {
    case TipoDato::Entero:
        if (columnas_[static_cast<size_t>(columna)].formato.isEmpty())
            return QString::number(col.entero(filaDatos));
        return formatearNumero(static_cast<double>(col.entero(filaDatos)),
                               columnas_[static_cast<size_t>(columna)].formato);
    case TipoDato::Real:
        return formatearNumero(col.real(filaDatos),
                               columnas_[static_cast<size_t>(columna)].formato);
    case TipoDato::Texto: {
        QString t = col.texto(filaDatos);
        if (t.contains(u'\n') || t.contains(u'\r')) {
            // "\r\n" is replaced first so that it becomes one space, not two; a cell then stays on
            // one line.
            t.replace(u"\r\n"_s, u" "_s);
            t.replace(u'\n', u' ');
            t.replace(u'\r', u' ');
        }
        return t;
    }
    case TipoDato::Fecha:
        return formatearFecha(col.fecha(filaDatos));
    case TipoDato::Hora:
        return formatearHora(col.hora(filaDatos));
    case TipoDato::FechaHora: {
        // The quick path covers the years 1 to 9999; an empty result falls back to
        // formatearMomento.
        QString t = textoMomento(col.entero(filaDatos));
        if (!t.isEmpty())
            return t;
        return formatearMomento(col.fechaHora(filaDatos));
    }
    case TipoDato::Binario:
        return u"(binario)"_s;
    }
    return {};
}

int ModeloLista::rowCount(const QModelIndex &parent) const
{
    // While the new row is shown there is one more row than the view, placed after every view row.
    return parent.isValid() ? 0 : static_cast<int>(vista_.size()) + (filaNueva_ ? 1 : 0);
}

int ModeloLista::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !datos_ ? 0 : datos_->columnas();
}

// Formats an edited value the way textoCelda formats a stored one, except that FechaHora always
// goes through formatearMomento.
QString ModeloLista::textoValor(const QVariant &valor, int columna) const
{
    if (valor.isNull() || !valor.isValid())
        return {};
    const QString &formato = columnas_[static_cast<size_t>(columna)].formato;
    switch (datos_->columna(columna).tipo()) {
    case TipoDato::Entero:
        return formato.isEmpty() ? QString::number(valor.toLongLong())
                                 : formatearNumero(valor.toDouble(), formato);
    case TipoDato::Real:
        return formatearNumero(valor.toDouble(), formato);
    case TipoDato::Fecha:
        return formatearFecha(valor.toDate());
    case TipoDato::Hora:
        return formatearHora(valor.toTime());
    case TipoDato::FechaHora: {
        return formatearMomento(valor.toDateTime());
    }
    case TipoDato::Binario:
        return u"(binario)"_s;
    case TipoDato::Texto:
        break;
    }
    QString t = valor.toString();
    t.replace(u"\r\n"_s, u" "_s);
    t.replace(u'\n', u' ');
    t.replace(u'\r', u' ');
    return t;
}

void ModeloLista::mostrarFilaNueva(bool mostrar)
{
    if (mostrar == filaNueva_)
        return;
    // The new row's index is always vista_.size(). The flag changes between begin and end, so
    // rowCount gives the new count once the signal completes.
    const int fila = static_cast<int>(vista_.size());
    if (mostrar) {
        beginInsertRows({}, fila, fila);
        filaNueva_ = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, fila, fila);
        filaNueva_ = false;
        endRemoveRows();
    }
}

void ModeloLista::edicionCambiada()
{
    // Every cell is reported changed, since the edit may be on any row or on the new row.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Values of the edit in progress override the store, only on the edited store row or on the new
// row. nullopt means the store's value is used.
std::optional<QVariant> ModeloLista::datoEditado(int fila, int columna, int role) const
{
    if (!edicion_)
        return std::nullopt;
    const bool nueva = filaNueva_ && fila == static_cast<int>(vista_.size());
    if (!nueva) {
        const qsizetype f = filaDatos(fila);
        if (f < 0 || f != edicion_->filaEditada())
            return std::nullopt;
    }
    const QVariant valor = edicion_->valorEditado(columna);
    const bool casilla = columnas_[static_cast<size_t>(columna)].casilla;
    switch (role) {
    case Qt::DisplayRole:
        return casilla ? QVariant() : QVariant(textoValor(valor, columna));
    case Qt::ToolTipRole:
        return textoValor(valor, columna);
    case Qt::CheckStateRole:
        if (!casilla)
            return QVariant();
        // A check column is checked when its value is "S", in any case.
        return valor.toString().compare(u"S", Qt::CaseInsensitive) == 0 ? Qt::Checked
                                                                        : Qt::Unchecked;
    case Qt::EditRole:
        return valor;
    case Qt::TextAlignmentRole:
        return alineacion(columna);
    default:
        return QVariant();
    }
}

// Check columns are centred, numbers right-aligned, dates and times centred, and everything else
// left-aligned.
QVariant ModeloLista::alineacion(int columna) const
{
    const TipoDato t = datos_->columna(columna).tipo();
    if (columnas_[static_cast<size_t>(columna)].casilla)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (esNumerica(t))
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    if (esFechaHora(t))
        return QVariant::fromValue(Qt::Alignment(Qt::AlignHCenter | Qt::AlignVCenter));
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
}

Qt::ItemFlags ModeloLista::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Editable only with an edit source, on data rows, and in columns the source allows.
    if (index.isValid() && edicion_ && !esGrupo(index.row()) && edicion_->editable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool ModeloLista::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !edicion_ || esGrupo(index.row()))
        return false;
    // The edit source receives the view row, not the store row. After a write the whole row is
    // reported changed.
    if (!edicion_->escribir(index.row(), index.column(), value))
        return false;
    Q_EMIT dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
    return true;
}

QVariant ModeloLista::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !datos_)
        return {};
    const int fila = index.row();
    // Answered before edits and group handling, for every column.
    if (role == rolGrupo)
        return esGrupo(fila);
    if (const std::optional<QVariant> editado = datoEditado(fila, index.column(), role))
        return *editado;
    // A group row shows its text in column 0 only.
    if (esGrupo(fila)) {
        if (role == Qt::DisplayRole && index.column() == 0)
            return textoGrupo(fila);
        return {};
    }
    const qsizetype f = filaDatos(fila);
    if (f < 0)
        return {};
    const bool casilla = columnas_[static_cast<size_t>(index.column())].casilla;
    switch (role) {
    case Qt::DisplayRole:
        if (casilla)
            return {};
        return textoCelda(f, index.column());
    case Qt::ToolTipRole:
        return textoCelda(f, index.column());
    case Qt::CheckStateRole:
        if (!casilla)
            return {};
        // The check state follows whether the displayed text is "S", in any case.
        return textoCelda(f, index.column()).compare(u"S", Qt::CaseInsensitive) == 0
                ? Qt::Checked
                : Qt::Unchecked;
    case Qt::EditRole:
        // The edit role gives the store's typed value, not the displayed text.
        return datos_->columna(index.column()).valor(f);
    case Qt::TextAlignmentRole:
        return alineacion(index.column());
    default:
        return {};
    }
}

QVariant ModeloLista::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return {};
    if (section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return columnas_[static_cast<size_t>(section)].titulo;
    // The tooltip is the store's column name, while the display text is the title.
    if (role == Qt::ToolTipRole)
        return datos_->columna(section).nombre();
    return {};
}

// Replaces the default of exporting every model column. Export column i then means model column
// columnas[i].
void ModeloLista::establecerColumnasExportacion(std::vector<int> columnas)
{
    columnasExportacion_ = std::move(columnas);
    exportacionPorDefecto_ = false;
}

int ModeloLista::columnasExportacion() const
{
    return exportacionPorDefecto_ ? columnCount() : static_cast<int>(columnasExportacion_.size());
}

namespace {
// Maps an export column to a model column; columna must be below columnasExportacion().
int columnaReal(bool porDefecto, const std::vector<int> &columnas, int columna)
{
    return porDefecto ? columna : columnas[static_cast<size_t>(columna)];
}
} // namespace

QString ModeloLista::tituloExportacion(int columna) const
{
    return columnas_[static_cast<size_t>(
                             columnaReal(exportacionPorDefecto_, columnasExportacion_, columna))]
            .titulo;
}

TipoDato ModeloLista::tipoExportacion(int columna) const
{
    return datos_->columna(columnaReal(exportacionPorDefecto_, columnasExportacion_, columna))
            .tipo();
}

QString ModeloLista::formatoExportacion(int columna) const
{
    return columnas_[static_cast<size_t>(
                             columnaReal(exportacionPorDefecto_, columnasExportacion_, columna))]
            .formato;
}

// Ungrouped, the export rows are orden_ itself. Grouped, they are the fully expanded view, so
// collapsed groups are exported with their rows.
qsizetype ModeloLista::filasExportacion() const
{
    if (grupos_.empty())
        return static_cast<qsizetype>(orden_.size());
    return static_cast<qsizetype>(filasParaExportar().size());
}

bool ModeloLista::esGrupoExportacion(qsizetype fila) const
{
    return !grupos_.empty() && filasParaExportar()[static_cast<size_t>(fila)] < 0;
}

QString ModeloLista::textoGrupoExportacion(qsizetype fila) const
{
    if (!esGrupoExportacion(fila))
        return {};
    return textoGrupoDe(
            arbol_[static_cast<size_t>(-filasParaExportar()[static_cast<size_t>(fila)] - 1)]);
}

int ModeloLista::nivelGrupoExportacion(qsizetype fila) const
{
    if (!esGrupoExportacion(fila))
        return -1;
    return arbol_[static_cast<size_t>(-filasParaExportar()[static_cast<size_t>(fila)] - 1)].nivel;
}

QString ModeloLista::textoExportacion(qsizetype fila, int columna) const
{
    const qint64 f = grupos_.empty() ? orden_[static_cast<size_t>(fila)]
                                     : filasParaExportar()[static_cast<size_t>(fila)];
    // Group rows give empty text here; textoGrupoExportacion supplies theirs.
    if (f < 0)
        return {};
    return textoCelda(f, columnaReal(exportacionPorDefecto_, columnasExportacion_, columna));
}

QVariant ModeloLista::valorExportacion(qsizetype fila, int columna) const
{
    const qint64 f = grupos_.empty() ? orden_[static_cast<size_t>(fila)]
                                     : filasParaExportar()[static_cast<size_t>(fila)];
    if (f < 0)
        return {};
    return datos_->columna(columnaReal(exportacionPorDefecto_, columnasExportacion_, columna))
            .valor(f);
}

QString ModeloLista::textoSumarioExportacion(int columna) const
{
    return textoSumario(columnaReal(exportacionPorDefecto_, columnasExportacion_, columna));
}

QVariant ModeloLista::valorSumarioExportacion(int columna) const
{
    const int c = columnaReal(exportacionPorDefecto_, columnasExportacion_, columna);
    const QVariant valor = valorSumario(c);
    // Counts are stored as qint64 and pass unchanged, as does a sum whose format gives no decimal
    // count (a negative decimalesFormato).
    if (valor.typeId() != QMetaType::Double)
        return valor;
    const int decimales = decimalesFormato(formatoSumarioExportacion(columna));
    if (decimales < 0)
        return valor;
    // A sum of amounts carries the binary error of every addend (38467135.77999956); the
    // footer shows it rounded, and so is it written.
    const double escala = std::pow(10.0, decimales);
    // Example: 38467135.77999956 with 2 decimals gives nearbyint(3846713577.999956) = 3846713578,
    // then 38467135.78.
    return std::nearbyint(valor.toDouble() * escala) / escala;
}

QString ModeloLista::formatoSumarioExportacion(int columna) const
{
    // Returns the format calcularSumario chose, not the column's, and it is empty for a column
    // without a summary.
    const int c = columnaReal(exportacionPorDefecto_, columnasExportacion_, columna);
    if (c < 0 || static_cast<size_t>(c) >= formatosSumario_.size())
        return {};
    return formatosSumario_[static_cast<size_t>(c)];
}

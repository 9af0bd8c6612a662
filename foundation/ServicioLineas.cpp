/*
 * Carries out each change to a document's lines inside one transaction, in a fixed order: lock the
 * header, lock and read the stored line, post the buffer, read what is stored now, move the stock
 * by the difference, run the caller's effects, then store the header totals, run the after-change
 * hook and commit. Any failure rolls back a transaction this service opened, restores the line's
 * buffer from its copy and reports through fallar, which keeps the error for error(). Deleting and
 * inserting generated lines follow the same lock order and stock rule; guardarTotales sums the
 * stored line amounts with the header's percentages.
 */
#include "ServicioLineas.h"

#include "Conexion.h"
#include "Mensajes.h"
#include "Registro.h"
#include "TransaccionBD.h"
#include "UnidadProcedimientos.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// An invalid or null value gives nullopt, which the totals count as 0.
std::optional<double> comoReal(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toDouble();
}

// The article and quantity a line holds, as stored or as about to be stored.
struct Existencia
{
    qint64 articulo = 0; // 0: none
    double cantidad = 0;
};

} // namespace

ServicioLineas::ServicioLineas(Conexion &conexion, DefinicionLineas definicion)
    : conexion_(conexion)
    , definicion_(std::move(definicion))
{ }

bool ServicioLineas::fallar(const ErrorBD &error)
{
    // The error is kept even when empty, so error() stays empty when nothing was told; only a
    // non-empty one is shown.
    error_ = error;
    if (error_.hay())
        mensajes().error(error_.texto);
    return false;
}

ErrorBD ServicioLineas::moverStock(qint64 articulo, double cantidad, bool exigir)
{
    // No article, a zero change or a document without stock leaves the stock alone and reports no
    // error.
    if (articulo <= 0 || cantidad == 0 || definicion_.stock == SentidoStock::Ninguno)
        return {};
    // A sale takes what the line holds; a purchase brings it in.
    const bool entra = (definicion_.stock == SentidoStock::Sumar) == (cantidad > 0);
    const ResultadoBD<bool> r = actualizarStock(conexion_, entra, articulo, std::abs(cantidad));
    if (r.error.hay())
        return r.error;
    // A false value from actualizarStock is an error only when both this call and the document
    // require the article.
    if (!r.valor && exigir && definicion_.exigirArticulo)
        return {0, u"Debe introducir un código de artículo existente."_s, {}};
    return {};
}

ErrorBD ServicioLineas::bloquearCabecera(qint64 codigoDocumento, TablaResultado &fila)
{
    if (definicion_.tablaCabecera.isEmpty())
        return {};
    // With the percentages its totals are taken at: locked, they stay as read until the end.
    const QString columnas
            = definicion_.totalesEnCabecera ? u"porcentajeiva, porcentajedescuento"_s : u"codigo"_s;
    // FOR UPDATE holds the header row until the transaction ends; without stored totals only the
    // code is read, for the lock alone.
    if (!conexion_.consultar(u"SELECT "_s + columnas + u" FROM "_s + definicion_.tablaCabecera
                                     + u" WHERE codigo = :pCodigo FOR UPDATE"_s,
                             {{u"pCodigo"_s, codigoDocumento}}, fila))
        return conexion_.ultimoError();
    // An empty result means the document was deleted meanwhile.
    if (fila.vacia())
        return {0, u"El registro seleccionado ya no existe."_s, {}};
    return {};
}

bool ServicioLineas::leerBloqueada(qint64 codigoDocumento, qint64 codigoLinea, TablaResultado &fila)
{
    // Lines that move no stock need not have an article or a quantity.
    const QString columnas = definicion_.stock == SentidoStock::Ninguno
            ? u"NULL, 0"_s
            : definicion_.columnaArticulo + u", "_s + definicion_.columnaCantidad;
    // The parent column in the condition makes a line of another document read as no row.
    return conexion_.consultar(u"SELECT "_s + columnas + u" FROM "_s + definicion_.tablaLineas
                                       + u" WHERE codigo = :pCodigo AND "_s
                                       + definicion_.columnaPadre + u" = :pPadre FOR UPDATE"_s,
                               {{u"pCodigo"_s, codigoLinea}, {u"pPadre"_s, codigoDocumento}}, fila);
}

bool ServicioLineas::guardar(Registro &linea, const Efectos &efectos)
{
    error_.limpiar();
    // A buffer only being browsed has nothing to store, which counts as success.
    if (linea.estado() == Registro::Estado::Navegar)
        return true;
    // The copy taken before anything runs is what every failure path restores, so a rolled-back
    // insert leaves no key in the buffer.
    const Registro::Copia antes = linea.copia();
    const bool nueva = linea.estado() == Registro::Estado::Insertar;
    const qint64 codigoDocumento = linea.entero(definicion_.columnaPadre);

    // Inside the caller's transaction when one is open: the caller then commits or rolls
    // back the whole of it.
    std::optional<TransaccionBD> transaccion;
    if (!conexion_.enTransaccion()) {
        transaccion.emplace(conexion_);
        if (!transaccion->abierta())
            return fallar(transaccion->error());
    }
    // Each later failure goes through here: roll back only a transaction this call opened, restore
    // the buffer, then report.
    auto deshacer = [&](const ErrorBD &error) {
        if (transaccion)
            transaccion->deshacer();
        linea.restaurar(antes);
        return fallar(error);
    };

    TablaResultado cabecera;
    if (const ErrorBD e = bloquearCabecera(codigoDocumento, cabecera); e.hay())
        return deshacer(e);
    // What the stored line holds now, locked: another workstation may have changed it since
    // this one was read.
    Existencia guardada;
    // A new line has no stored row, so its old article and quantity stay 0 and the whole new
    // quantity moves.
    if (!nueva) {
        TablaResultado fila;
        if (!leerBloqueada(codigoDocumento, linea.codigo(), fila))
            return deshacer(conexion_.ultimoError());
        // No row means the line went away meanwhile; it then counts as holding nothing.
        if (fila.filas() > 0) {
            guardada.articulo = fila.columna(0).esNulo(0) ? 0 : fila.columna(0).entero(0);
            guardada.cantidad = fila.columna(1).comoReal(0);
        }
    }

    if (!linea.post()) {
        // The record has told the user.
        if (transaccion)
            transaccion->deshacer();
        linea.restaurar(antes);
        // The record's own error is kept without showing it again.
        error_ = linea.error();
        return false;
    }

    // What the line holds now, as stored: a change writes only the columns this window
    // changed, so a column another workstation changed meanwhile keeps that one's value. A new
    // line holds what was inserted.
    Existencia nuevaExistencia;
    if (nueva && definicion_.stock != SentidoStock::Ninguno) {
        nuevaExistencia.articulo = linea.esNulo(definicion_.columnaArticulo)
                ? 0
                : linea.entero(definicion_.columnaArticulo);
        nuevaExistencia.cantidad = linea.real(definicion_.columnaCantidad);
    } else if (definicion_.stock != SentidoStock::Ninguno) {
        TablaResultado fila;
        if (!leerBloqueada(codigoDocumento, linea.codigo(), fila))
            return deshacer(conexion_.ultimoError());
        if (fila.filas() > 0) {
            nuevaExistencia.articulo = fila.columna(0).esNulo(0) ? 0 : fila.columna(0).entero(0);
            nuevaExistencia.cantidad = fila.columna(1).comoReal(0);
        }
    }
    ErrorBD fallo;
    // Same article: only the difference moves, so stored 5 and now 8 moves 3; a difference of 0
    // moves nothing.
    if (guardada.articulo == nuevaExistencia.articulo) {
        fallo = moverStock(nuevaExistencia.articulo, nuevaExistencia.cantidad - guardada.cantidad,
                           true);
    } else {
        // Another article: the old one gets its whole quantity back, the new one loses its own;
        // the lower code first, so that two workstations lock articles in the same order. Only
        // the article the line holds now must exist: the old one may be gone.
        struct Movimiento
        {
            qint64 articulo;
            double cantidad;
            bool exigir;
        };
        // The old quantity is negated so that it is given back; the old article is not required to
        // exist.
        Movimiento movimientos[] = {{guardada.articulo, -guardada.cantidad, false},
                                    {nuevaExistencia.articulo, nuevaExistencia.cantidad, true}};
        if (movimientos[1].articulo < movimientos[0].articulo)
            std::swap(movimientos[0], movimientos[1]);
        // The second movement runs only if the first succeeded; an article 0 on either side is
        // skipped inside moverStock.
        for (const Movimiento &m : movimientos) {
            if (!fallo.hay())
                fallo = moverStock(m.articulo, m.cantidad, m.exigir);
        }
    }
    if (fallo.hay())
        return deshacer(fallo);
    // Effects run after the stock has moved and before the totals, so lines generated there count
    // in the stored totals.
    if (efectos) {
        if (const ErrorBD e = efectos(*this, linea); e.hay())
            return deshacer(e);
    }
    // The transaction is passed only when this call opened it; otherwise the caller's stays open
    // for the caller to commit.
    if (const ErrorBD e
        = terminar(transaccion ? &*transaccion : nullptr, codigoDocumento, cabecera);
        e.hay())
        return deshacer(e);
    return true;
}

bool ServicioLineas::borrar(qint64 codigoDocumento, qint64 codigoLinea)
{
    error_.limpiar();
    // Opens a TransaccionBD itself rather than checking enTransaccion as guardar does.
    TransaccionBD transaccion(conexion_);
    if (!transaccion.abierta())
        return fallar(transaccion.error());
    TablaResultado cabecera;
    // Failures return through fallar alone: there is no buffer to restore here.
    if (const ErrorBD e = bloquearCabecera(codigoDocumento, cabecera); e.hay())
        return fallar(e);
    TablaResultado fila;
    if (!leerBloqueada(codigoDocumento, codigoLinea, fila))
        return fallar(conexion_.ultimoError());
    // No such line: false, with error_ still empty as just cleared.
    if (fila.filas() == 0)
        return false;
    if (!conexion_.ejecutar(u"DELETE FROM "_s + definicion_.tablaLineas
                                    + u" WHERE codigo = :pCodigo"_s,
                            {{u"pCodigo"_s, codigoLinea}}))
        return fallar(conexion_.ultimoError());
    // Whatever its kind, a line with an article gives its quantity back.
    if (!fila.columna(0).esNulo(0)) {
        // The quantity given back is the one read under lock before the delete; with no stock
        // sense the article reads NULL and nothing moves.
        if (const ErrorBD e = moverStock(fila.columna(0).entero(0), -fila.columna(1).comoReal(0));
            e.hay())
            return fallar(e);
    }
    if (const ErrorBD e = terminar(&transaccion, codigoDocumento, cabecera); e.hay())
        return fallar(e);
    return true;
}

ErrorBD ServicioLineas::terminar(TransaccionBD *transaccion, qint64 codigoDocumento,
                                 const TablaResultado &cabecera)
{
    // Totals use the percentages already locked by bloquearCabecera, not a fresh read.
    if (definicion_.totalesEnCabecera) {
        if (const ResultadoBD<TotalesDocumento> t = guardarTotales(codigoDocumento, &cabecera); !t)
            return t.error;
    }
    if (definicion_.trasCambio) {
        if (const ErrorBD e = definicion_.trasCambio(conexion_, codigoDocumento); e.hay())
            return e;
    }
    // A null transaction is the caller's, and nothing is committed here.
    if (transaccion && !transaccion->confirmar())
        return transaccion->error();
    return {};
}

ErrorBD ServicioLineas::insertarGenerada(const std::vector<std::pair<QString, QVariant>> &valores)
{
    QString columnas;
    QString marcadores;
    Parametros p;
    // Each column gets the marker :p plus its name, so codigomaterial and cantidad build
    // (codigomaterial, cantidad) VALUES (:pcodigomaterial, :pcantidad).
    for (const auto &[columna, valor] : valores) {
        if (!columnas.isEmpty()) {
            columnas += u", "_s;
            marcadores += u", "_s;
        }
        columnas += columna;
        marcadores += u":p"_s + columna;
        p.poner(u'p' + columna, valor);
    }
    if (!conexion_.ejecutar(u"INSERT INTO "_s + definicion_.tablaLineas + u" ("_s + columnas
                                    + u") VALUES ("_s + marcadores + u')',
                            p))
        return conexion_.ultimoError();
    qint64 articulo = 0;
    double cantidad = 0;
    // Article and quantity come from the given pairs; absent ones stay 0 and then move nothing,
    // and a missing article is not refused here.
    for (const auto &[columna, valor] : valores) {
        if (columna == definicion_.columnaArticulo && !valor.isNull())
            articulo = valor.toLongLong();
        else if (columna == definicion_.columnaCantidad)
            cantidad = valor.toDouble();
    }
    return moverStock(articulo, cantidad);
}

bool ServicioLineas::leerImportes(qint64 codigoDocumento, TablaResultado &importes)
{
    // Only the amount column, straight from the lines' table, with no join to the articles.
    return conexion_.consultar(u"SELECT "_s + definicion_.columnaImporte + u" FROM "_s
                                       + definicion_.tablaLineas + u" WHERE "_s
                                       + definicion_.columnaPadre + u" = :pCodigo"_s,
                               {{u"pCodigo"_s, codigoDocumento}}, importes);
}

ResultadoBD<TotalesDocumento> ServicioLineas::guardarTotales(qint64 codigoDocumento)
{
    // The public form has no header locked beforehand, so the one below reads and locks it.
    return guardarTotales(codigoDocumento, nullptr);
}

ResultadoBD<TotalesDocumento> ServicioLineas::guardarTotales(qint64 codigoDocumento,
                                                             const TablaResultado *bloqueada)
{
    ResultadoBD<TotalesDocumento> r;
    // As in guardar, a transaction is opened only when none is, and committed at the end.
    std::optional<TransaccionBD> propia;
    if (!conexion_.enTransaccion()) {
        propia.emplace(conexion_);
        if (!propia->abierta()) {
            r.error = propia->error();
            return r;
        }
    }
    TablaResultado leida;
    // Only a call without an already-locked header reads and locks it here.
    if (!bloqueada
        && !conexion_.consultar(u"SELECT porcentajeiva, porcentajedescuento FROM "_s
                                        + definicion_.tablaCabecera
                                        + u" WHERE codigo = :pCodigo FOR UPDATE"_s,
                                {{u"pCodigo"_s, codigoDocumento}}, leida)) {
        r.error = conexion_.ultimoError();
        return r;
    }
    const TablaResultado &cabecera = bloqueada ? *bloqueada : leida;
    TablaResultado lineas;
    if (!leerImportes(codigoDocumento, lineas)) {
        r.error = conexion_.ultimoError();
        return r;
    }
    // No header row: both percentages are nullopt, so discount and VAT are 0 and the total is the
    // base.
    const bool hay = cabecera.filas() > 0;
    r.valor = calcularTotales(lineas, definicion_.columnaImporte,
                              hay ? comoReal(cabecera.columna(0).valor(0)) : std::nullopt,
                              hay ? comoReal(cabecera.columna(1).valor(0)) : std::nullopt);
    // Only the four amounts: whatever else the header holds is another window's business.
    if (!conexion_.ejecutar(u"UPDATE "_s + definicion_.tablaCabecera
                                    + u" SET baseimponible = :pBase, importeiva = :pIva, "
                                      u"importedescuento = :pDescuento, importetotal = :pTotal "
                                      u"WHERE codigo = :pCodigo"_s,
                            {{u"pBase"_s, r.valor.baseImponible},
                             {u"pIva"_s, r.valor.importeIva},
                             {u"pDescuento"_s, r.valor.importeDescuento},
                             {u"pTotal"_s, r.valor.importeTotal},
                             {u"pCodigo"_s, codigoDocumento}})) {
        r.error = conexion_.ultimoError();
        return r;
    }
    // On a failed commit r keeps the computed totals, with the error set.
    if (propia && !propia->confirmar())
        r.error = propia->error();
    return r;
}

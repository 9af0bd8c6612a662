#pragma once

#include "ErrorBD.h"
#include "TotalesDocumento.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

class Conexion;
class TablaResultado;
class Registro;
class TransaccionBD;

// Which way a document's article lines move the stock: a sale takes it out, a purchase brings
// it in.
enum class SentidoStock { Ninguno, Restar, Sumar };

// A document with lines as the line service sees it. The names are the program's own.
struct DefinicionLineas
{
    QString tablaLineas; // "facturadetalle"
    QString columnaPadre; // the line's column holding the header's code: "codigofactura"
    QString tablaCabecera; // "factura"
    SentidoStock stock = SentidoStock::Ninguno;
    QString columnaArticulo = QStringLiteral("codigomaterial");
    QString columnaCantidad = QStringLiteral("cantidad");
    QString columnaImporte = QStringLiteral("importe");
    // Whether the header stores its totals (baseimponible, importeiva, importedescuento and
    // importetotal from porcentajeiva and porcentajedescuento).
    bool totalesEnCabecera = true;
    // The line's article must exist when its stock moves: a stock update that finds no
    // article refuses the change ("Debe introducir un código de artículo existente.").
    bool exigirArticulo = false;
    // Run last inside each change's transaction, once the header's totals are stored (a
    // registered invoice's correcting record); an error rolls the change back.
    std::function<ErrorBD(Conexion &conexion, qint64 codigoDocumento)> trasCambio = {};
};

// Every change to a document's lines as one transaction: the line itself, the lines generated
// from it, the stock its article moves, the marks it leaves elsewhere and the header's stored
// totals. Nothing is left half done: on any failure all of it is rolled back, the line's buffer
// is as it was before (typed values kept, no key from a rolled-back insert) and the user is
// told why. Stock follows what is stored: the line's stored article and quantity, read again
// under lock, are given back, and what is stored now is taken.
class ServicioLineas
{
public:
    ServicioLineas(Conexion &conexion, DefinicionLineas definicion);

    // What an accepted line does besides itself (generated lines, a work order marked), run
    // after it is stored, inside its transaction. An error rolls everything back.
    using Efectos = std::function<ErrorBD(ServicioLineas &servicio, const Registro &linea)>;

    // Stores `linea`, a buffer over the lines' table being inserted or edited. False when
    // anything failed; the user has been told. Inside the caller's transaction when one is
    // open (then the caller rolls back on failure; the buffer is already as it was).
    [[nodiscard]] bool guardar(Registro &linea, const Efectos &efectos = {});
    // Deletes the line `codigoLinea` of the document `codigoDocumento`, giving its stock back.
    // False when it failed (told) or there is no such line (error() empty: nothing to do).
    [[nodiscard]] bool borrar(qint64 codigoDocumento, qint64 codigoLinea);

    // Inside Efectos: inserts a generated line of the document being changed, with its stock.
    [[nodiscard]] ErrorBD
    insertarGenerada(const std::vector<std::pair<QString, QVariant>> &valores);

    // Reads the header's percentages and its stored lines and stores its four amounts (inside
    // the caller's transaction when one is open). The totals stored, or the failure.
    [[nodiscard]] ResultadoBD<TotalesDocumento> guardarTotales(qint64 codigoDocumento);

    // The amounts of every stored line of the document, as the stored totals sum them (also
    // lines whose article is gone, which a grid joined to the articles leaves out).
    [[nodiscard]] bool leerImportes(qint64 codigoDocumento, TablaResultado &importes);

    const DefinicionLineas &definicion() const { return definicion_; }
    Conexion &conexion() { return conexion_; }
    // What the last failure was (empty when the user was told by the record itself).
    const ErrorBD &error() const { return error_; }

private:
    // Moves the stock of `articulo` by `cantidad` the way the document's sense says (a positive
    // quantity is what the line takes; a negative one is given back). `exigir`: an article
    // that does not exist is an error when the document requires it.
    ErrorBD moverStock(qint64 articulo, double cantidad, bool exigir = false);
    bool fallar(const ErrorBD &error);
    // Locks the document's header first, so that changes to its lines from two workstations
    // take their locks in one order (header, line, articles by code); a header gone meanwhile
    // is an error, and nothing is stored. `fila` holds the percentages its totals are taken at
    // (when it stores totals).
    ErrorBD bloquearCabecera(qint64 codigoDocumento, TablaResultado &fila);
    // The stored article and quantity of a line of the document, locked until the transaction
    // ends (no row when there is none).
    bool leerBloqueada(qint64 codigoDocumento, qint64 codigoLinea, TablaResultado &fila);
    // Stores the header's totals and commits the service's own transaction (none: the
    // caller's, left open).
    ErrorBD terminar(TransaccionBD *transaccion, qint64 codigoDocumento,
                     const TablaResultado &cabecera);
    // The totals with the header's percentages as already read under lock (none: read here).
    ResultadoBD<TotalesDocumento> guardarTotales(qint64 codigoDocumento,
                                                 const TablaResultado *bloqueada);

    Conexion &conexion_;
    DefinicionLineas definicion_;
    ErrorBD error_;
};

#pragma once

#include "ErrorBD.h"

#include <QtGlobal>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <array>
#include <utility>
#include <vector>

class Conexion;
class Registro;

// The procedures that several windows share: names, prices and e-mail addresses read by code,
// the stock and cost-price updates, marking work orders as invoiced, duplicate checks, file
// sizes, the parameter table, the password digest, forgetting a grid layout and the modem line,
// and the stock given back when a document is deleted.
//
// Each database procedure runs its statements on md().bd, unless it is given a connection, and
// reads into a result of its own, so any of them may run while another's result is in use.
// Table and column names are
// put into the statements as given: they must come from the program's own constants, never
// from what the user types. Codes and values are always bound as parameters.
//
// Failure policy, per procedure: a ResultadoBD carries the server's error to the caller, who
// shows it; the others give their "nothing found" result and show nothing.

// `nombre` of the row `codigo` of `tabla`; "" when there is no such row or it is NULL.
[[nodiscard]] ResultadoBD<QString> obtenerNombre(qint64 codigo, const QString &tabla);

// The column `columna` of the row `codigo` of `tabla` as text (numbers and dates as the
// database shows them); "" when there is no such row or it is NULL.
[[nodiscard]] ResultadoBD<QString> obtenerCampo(qint64 codigo, const QString &tabla,
                                                const QString &columna);

// Days from a document's date to its due date for the third party `codigoTercero`: the
// `dias` of its payment method. 0 when the third party does not exist, has no payment method,
// or the method has no days.
[[nodiscard]] ResultadoBD<qint64> obtenerDiasFormaPago(qint64 codigoTercero);

// Sale price of the article `codigo`, and its name in `nombre`. A missing article or a failing
// statement gives 0 and an empty name.
[[nodiscard]] double obtenerPrecioVentaArticulo(qint64 codigo, QString &nombre);

// Hour price of the third party `codigo`, with its discount percentage and travel price in the
// out parameters. A missing third party or a failing statement gives 0 in all three.
[[nodiscard]] double obtenerPreciosTercero(qint64 codigo, double &porcentajeDto,
                                           double &precioDesplazamiento);

// The e-mail (`email1`) and the name of the technician of the user `codigoUsuario`. False, with
// `email` and `nombre` untouched, when the user or the technician is missing or the statement
// fails.
[[nodiscard]] bool obtenerEmailTecnicoUsuario(qint64 codigoUsuario, QString &email,
                                              QString &nombre);

// The first non-empty of `emailempresa1`, `emailempresa2`, `emailparticular1` and
// `emailparticular2` of the contact `codigo`; "" when all are empty, the contact is missing or
// the statement fails.
[[nodiscard]] QString obtenerEmailContacto(qint64 codigo);

// The values a new payment starts with when another document starts it (a supplier invoice,
// an expense): supplier, amount, description and date, as the payment view's opening hands
// them to its new row.
[[nodiscard]] std::vector<std::pair<QString, QVariant>>
valoresPagoPrevio(qint64 proveedor, double importe, const QString &descripcion, QDate fecha);

// Adds `cantidad` to the stock of the article `codigo` (subtracts it when `sumar` is false).
// The change is relative, so changes from several workstations add up; an empty stock counts as
// 0. The value is true when the article exists.
[[nodiscard]] ResultadoBD<bool> actualizarStock(bool sumar, qint64 codigo, double cantidad);
// The same on `conexion`, so that it joins a transaction open there.
[[nodiscard]] ResultadoBD<bool> actualizarStock(Conexion &conexion, bool sumar, qint64 codigo,
                                                double cantidad);

// Stock given back when a document with article lines is deleted: after the deletion question
// the list asks `pregunta`; on Yes every row of `sqlLineas` (columns cantidad and
// codigomaterial, parameter pCodigo) moves its article's stock, added back when `sumar`, taken
// off otherwise. The stock moves in the transaction that then deletes the lines and the record.
struct DevolucionStock
{
    // Asked before the stock moves (No: it stays); empty: it moves without asking.
    QString pregunta;
    QString sqlLineas;
    bool sumar = true;
};

// Moves the stock of every article line of the document `codigoDocumento` as `devolucion`
// says, on `conexion` (the caller's transaction, which it neither begins nor ends). The value is
// the number of lines read; a line whose article no longer exists counts but moves nothing. The
// first failing statement stops it with the server's error, leaving earlier moves to the
// caller's rollback.
[[nodiscard]] ResultadoBD<qsizetype>
devolverStock(Conexion &conexion, const DevolucionStock &devolucion, qint64 codigoDocumento);

// Sets the cost price of the article `codigo` to `precioCoste`, its sale price to
// cost × (1 + markup / 100) from the stored markup (an empty markup counts as 0, so the sale
// price equals the cost) and `fechamodprecio` to now, but only when the stored cost differs or
// is empty. The value is true when the article was changed.
[[nodiscard]] ResultadoBD<bool> actualizarPrecioCompra(qint64 codigo, double precioCoste);
// The same on `conexion`, so that it joins a transaction open there (a line's store).
[[nodiscard]] ResultadoBD<bool> actualizarPrecioCompra(Conexion &conexion, qint64 codigo,
                                                       double precioCoste);

// Stores on the work order `codigo` the billed flag ("S"/"N"), the invoice number and the
// invoice code. True when the work order exists (also when it already held these values);
// false when it does not or the statement fails.
[[nodiscard]] bool marcarParteFacturado(qint64 codigo, const QString &facturado,
                                        const QString &numFactura, qint64 codigoFactura);

// Whether some row of `tabla` holds `valor` in `columna`, without regard to case.
[[nodiscard]] ResultadoBD<bool> existeValor(const QString &valor, const QString &tabla,
                                            const QString &columna);

// The company address of a contact taken from a third party: `direccion`, then `cp` and then
// `poblacion`, each after one space (or alone while nothing was built), then " (" + `provincia`
// + ")"; `provincia` alone when nothing else was given. Empty parts contribute nothing. `cp` is
// the postcode as text ("" when the column is NULL).
[[nodiscard]] QString componerDireccionEmpresa(const QString &direccion, const QString &cp,
                                               const QString &poblacion, const QString &provincia);

// The columns of a new contact filled from the third party in `tercero` (a buffer on the
// `tercero` dataset), as column / value pairs: name from the contact person, company
// telephone, fax, web and e-mail, private address from the street, the third party's code (0
// while it is not stored) and the composed company address.
[[nodiscard]] std::vector<std::pair<QString, QVariant>>
valoresContactoDeTercero(const Registro &tercero);

// Size in bytes of the file `ruta`; -1 when there is no such file (or it is a folder).
[[nodiscard]] qint64 tamanoFichero(const QString &ruta);

// The settings group that keeps the layout of the grid `nombreGrid` ("Terceros\Grid") in the
// user's settings store (QSettings, user scope, organisation "Trevanox", application
// "Quenvalia"): the name with every "\" turned into "/" ("Terceros/Grid"). Whoever saves a
// layout uses this group.
[[nodiscard]] QString grupoConfiguracionGrid(QStringView nombreGrid);

// Deletes the saved layout of the grid `nombreGrid` (the group above with everything in it).
// True when there was something to delete and it was deleted; false when nothing was stored
// under that name, the name is empty, or the store could not be written.
[[nodiscard]] bool borrarConfiguracionGrid(const QString &nombreGrid);

// The device of the serial port `puerto`: "COMn" (any case, n from 1) is /dev/ttyS(n-1) and a
// path beginning with "/" is taken as it is; anything else gives "". The environment variable
// QUENVALIA_PUERTO_SERIE, when set and not empty, names the device for every port.
[[nodiscard]] QString rutaPuertoSerie(const QString &puerto);

// Dials `numero` on the modem at the serial port `puerto`: writes "ATDT ", the number, CR and
// LF, with output processing switched off so the bytes leave as written. Of `numero` only the
// text up to its first line break is dialled, and of that only digits, blanks, "*#,+" and the
// letters W, P and T (either case), without blanks at either end, so a stored number cannot
// carry modem commands ("600 123 456\rATH" dials "600 123 456").
// The port must be an existing terminal device (nothing is created, a file or a folder is
// refused); it is opened exclusively and stays open until colgarTelefono() (a line still open
// from an earlier call is closed first). False, with no line left open, when no digit nor
// * or # remains to dial, the port cannot be opened or is no terminal, or the modem does not
// take the whole command within 2 seconds.
[[nodiscard]] bool marcarTelefono(const QString &numero, const QString &puerto);

// Closes the line opened by marcarTelefono, discarding what it has not sent yet and ignoring
// errors; nothing happens when none is open.
void colgarTelefono();

// `valor` of the `parametro` row named `nombre` (on `conexion`, else md().bd); "" when there is
// no such row.
[[nodiscard]] ResultadoBD<QString> obtenerParametro(const QString &nombre);
[[nodiscard]] ResultadoBD<QString> obtenerParametro(Conexion &conexion, const QString &nombre);

// MD5 digest (RFC 1321) of the Windows-1252 bytes of `texto` as 32 upper-case hexadecimal
// digits. Characters outside the code page count as "?".
[[nodiscard]] QString calcularMD5(QStringView texto);

// Names of the tables of the database of `conexion` (md().bd when not given), in the server's
// order. A failure gives the names read so far (none) and shows nothing.
[[nodiscard]] QStringList obtenerTablas();
[[nodiscard]] QStringList obtenerTablas(Conexion &conexion);

// How many of a work order's six technician places name somebody: those holding a code other
// than the indeterminate technician's. An empty (NULL) place names nobody.
[[nodiscard]] int contarTecnicos(const std::array<QVariant, 6> &tecnicos, qint64 indeterminado);

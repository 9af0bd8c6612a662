/*
 * Keeps one table row in memory as three parallel vectors indexed by column position: the current
 * values, the values as last read or stored, and which columns were assigned. The buffer moves
 * between browse, insert and edit. locate and append fill it, and asignar changes it. post checks
 * the required columns, then builds an INSERT from the assigned columns or an UPDATE from the
 * columns that differ from the read values. Before an update it reads the changed columns under a
 * row lock and asks the user about other connections' changes. After a lost connection it reads
 * the row again to tell whether the change was stored.
 */
#include "Registro.h"

#include "DatasetTabla.h"
#include "Formatos.h"
#include "Mensajes.h"
#include "TransaccionBD.h"

#include <QDateTime>
#include <QtDebug>

#include <optional>

namespace {

// The label shown to the user is the column's etiqueta, falling back to its name when etiqueta is
// empty.
QString etiquetaDe(const esquema::Columna &c)
{
    const QString etiqueta = QString::fromUtf8(c.etiqueta);
    return etiqueta.isEmpty() ? QString::fromUtf8(c.nombre) : etiqueta;
}

// Decides whether a value counts as missing for the required-column check: null, invalid, or an
// empty string. A numeric zero is not missing.
bool vacio(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return true;
    if (v.typeId() == QMetaType::QString)
        return v.toString().isEmpty();
    return false;
}

// Two nulls count as equal, and a null never equals a non-null, whatever QVariant's operator==
// would say. For example, NULL against 0 is a difference, so clearing a numeric field counts as a
// change.
bool iguales(const QVariant &a, const QVariant &b)
{
    if (a.isNull() != b.isNull())
        return false;
    return a.isNull() || a == b;
}

// Matches the four audit columns by exact, case-sensitive name, unlike indice.
bool esAuditoria(const esquema::Columna &c)
{
    const QLatin1String n(c.nombre);
    return n == QLatin1String("codusuarioa") || n == QLatin1String("fechaa")
            || n == QLatin1String("codusuariom") || n == QLatin1String("fecham");
}

// A stored value as the question shows it.
QString textoValor(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    // Date-times, dates and doubles go through the application's formatters, and every other type
    // uses QVariant::toString.
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return formatearFechaHora(v.toDateTime());
    case QMetaType::QDate:
        return formatearFecha(v.toDate());
    case QMetaType::Double:
        return formatearNumero(v.toDouble(), QStringView());
    default:
        return v.toString();
    }
}

} // namespace

// Sizes the three vectors to the dataset's column count. Every index k used later is a position in
// dataset_.tabla().columnas, so the vectors must stay in step with that list.
Registro::Registro(const DatasetTabla &dataset)
    : dataset_(dataset)
{
    const auto n = dataset_.tabla().columnas.size();
    valores_.resize(n);
    originales_.resize(n);
    asignados_.assign(n, false);
}

// Linear, case-insensitive search over the column names, so "Codigo" and "CODIGO" both find
// "codigo". Returns -1 when no name matches, and every caller checks for that before indexing.
int Registro::indice(QStringView columna) const
{
    const auto &cols = dataset_.tabla().columnas;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (QString::fromUtf8(cols[i].nombre).compare(columna, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Normalises a value to the column's type so that a type difference alone never shows up as a
// change against the read values. Null or invalid input stays null. An empty string becomes null
// for numeric and date/time columns but stays an empty string for text columns.
QVariant Registro::convertir(const esquema::Columna &c, const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return {};
    const bool textoVacio = v.typeId() == QMetaType::QString && v.toString().isEmpty();
    switch (c.tipo) {
    case esquema::Tipo::Entero64:
    case esquema::Tipo::Entero32:
        // Both integer widths are held as qint64. A non-numeric string becomes 0 through
        // toLongLong, not null.
        return textoVacio ? QVariant() : QVariant::fromValue<qint64>(v.toLongLong());
    case esquema::Tipo::Real:
        return textoVacio ? QVariant() : QVariant(v.toDouble());
    case esquema::Tipo::Texto: {
        // As the server counts: characters, an emoji being one and never cut in half.
        const QString s = v.toString();
        return c.tamano > 0 ? cortarCaracteres(s, c.tamano) : s;
    }
    case esquema::Tipo::TextoLargo:
        return v.toString();
    case esquema::Tipo::Fecha:
        return textoVacio ? QVariant() : QVariant(v.toDate());
    case esquema::Tipo::Hora:
        return textoVacio ? QVariant() : QVariant(v.toTime());
    case esquema::Tipo::FechaHora:
        return textoVacio ? QVariant() : QVariant(v.toDateTime());
    case esquema::Tipo::Binario:
        return v.toByteArray();
    }
    // Reached only for a tipo outside the listed cases; the value passes through unchanged.
    return v;
}

// The table name is concatenated into the statement and the code is bound as :pCodigo. The rows
// are left in fila, and the connection's success flag is returned.
bool Registro::leerFila(const QVariant &codigo, TablaResultado &fila) const
{
    return dataset_.conexion()->consultar(QStringLiteral("SELECT * FROM ") + dataset_.nombreTabla()
                                                  + QStringLiteral(" WHERE codigo = :pCodigo"),
                                          {{QStringLiteral("pCodigo"), codigo}}, fila);
}

// Sets browse state first, so any pending insert or edit is dropped. There are three outcomes: the
// statement fails (error_ set, values left as they were, hayFila_ false), no row is found (values
// and originals cleared), or the row is loaded.
bool Registro::locate(qint64 codigo)
{
    error_.limpiar();
    estado_ = Estado::Navegar;
    TablaResultado r;
    if (!leerFila(QVariant::fromValue(codigo), r)) {
        error_ = dataset_.conexion()->ultimoError();
        hayFila_ = false;
        return false;
    }
    if (r.filas() == 0) {
        hayFila_ = false;
        std::fill(valores_.begin(), valores_.end(), QVariant());
        originales_ = valores_;
        return false;
    }
    const auto &cols = dataset_.tabla().columnas;
    for (size_t i = 0; i < cols.size(); ++i) {
        // Columns are matched by name, so a dataset column missing from the result becomes null
        // instead of shifting the vector.
        const int j = r.indice(QString::fromUtf8(cols[i].nombre));
        valores_[i] = j < 0 ? QVariant() : convertir(cols[i], r.columna(j).valor(0));
    }
    // originales_ is the baseline that modificado, hayCambios, actualizar and aceptarCambiosAjenos
    // compare against.
    originales_ = valores_;
    asignados_.assign(cols.size(), false);
    hayFila_ = true;
    return true;
}

// Leaves originales_ and hayFila_ alone, so cancel after locate and append brings back the located
// row. The hook runs once the state is Insertar, so its asignar calls mark columns that the INSERT
// will include.
void Registro::append()
{
    error_.limpiar();
    std::fill(valores_.begin(), valores_.end(), QVariant());
    asignados_.assign(valores_.size(), false);
    estado_ = Estado::Insertar;
    if (dataset_.alIniciarFila)
        dataset_.alIniciarFila(*this);
}

// Only browse state takes a new baseline. Calling edit again while editing or inserting keeps the
// typed values and the current baseline, and still returns true.
bool Registro::edit()
{
    if (!hayFila_)
        return false;
    if (estado_ == Estado::Navegar) {
        originales_ = valores_;
        asignados_.assign(valores_.size(), false);
        estado_ = Estado::Editar;
    }
    return true;
}

// Moves the copy's vectors in, replacing the whole buffer including state and hayFila_.
void Registro::restaurar(Copia copia)
{
    estado_ = copia.estado;
    hayFila_ = copia.hayFila;
    valores_ = std::move(copia.valores);
    originales_ = std::move(copia.originales);
    asignados_ = std::move(copia.asignados);
}

// Browse has nothing to undo. With a loaded row the read values come back; without one, as after
// append with no prior locate, every value is cleared.
void Registro::cancel()
{
    if (estado_ == Estado::Navegar)
        return;
    if (hayFila_)
        valores_ = originales_;
    else
        std::fill(valores_.begin(), valores_.end(), QVariant());
    asignados_.assign(valores_.size(), false);
    estado_ = Estado::Navegar;
}

// A null or missing codigo column reads as 0 through toLongLong.
qint64 Registro::codigo() const
{
    return entero(u"codigo");
}

// An unknown column gives an invalid QVariant, so texto, entero and real return an empty string, 0
// and 0.0.
QVariant Registro::valor(QStringView columna) const
{
    const int i = indice(columna);
    return i < 0 ? QVariant() : valores_[static_cast<size_t>(i)];
}

bool Registro::esNulo(QStringView columna) const
{
    const QVariant v = valor(columna);
    return !v.isValid() || v.isNull();
}

QString Registro::texto(QStringView columna) const
{
    return valor(columna).toString();
}

qint64 Registro::entero(QStringView columna) const
{
    return valor(columna).toLongLong();
}

double Registro::real(QStringView columna) const
{
    return valor(columna).toDouble();
}

// Marks the column as assigned even when the value is unchanged. In insert state that alone puts
// the column in the INSERT. In edit state only a real difference is written.
void Registro::asignar(QStringView columna, const QVariant &v)
{
    const int i = indice(columna);
    if (i < 0) {
        qWarning() << "columna desconocida" << columna << "en" << dataset_.nombreTabla();
        return;
    }
    const auto k = static_cast<size_t>(i);
    valores_[k] = convertir(dataset_.tabla().columnas[k], v);
    asignados_[k] = true;
}

// Updating both the value and the original hides the column from actualizar and
// aceptarCambiosAjenos. Clearing the assigned flag keeps it out of an INSERT. An unknown column is
// ignored silently here, unlike in asignar.
void Registro::tomarGuardado(QStringView columna, const QVariant &v)
{
    const int i = indice(columna);
    if (i < 0)
        return;
    const auto k = static_cast<size_t>(i);
    valores_[k] = convertir(dataset_.tabla().columnas[k], v);
    originales_[k] = valores_[k];
    asignados_[k] = false;
}

// In insert state a column is modified once assigned, even to NULL. Otherwise it is modified when
// it differs from the baseline under iguales.
bool Registro::modificado(QStringView columna) const
{
    const int i = indice(columna);
    if (i < 0)
        return false;
    const auto k = static_cast<size_t>(i);
    if (estado_ == Estado::Insertar)
        return asignados_[k];
    return !iguales(valores_[k], originales_[k]);
}

// Applies the same per-column rule as modificado to every column and stops at the first hit.
bool Registro::hayCambios() const
{
    for (size_t k = 0; k < valores_.size(); ++k) {
        if (estado_ == Estado::Insertar ? asignados_[k] : !iguales(valores_[k], originales_[k]))
            return true;
    }
    return false;
}

// Stops at the first failing column in column order and warns about that one only.
bool Registro::comprobarRequeridos()
{
    const auto &cols = dataset_.tabla().columnas;
    for (size_t k = 0; k < cols.size(); ++k) {
        // What only the windows require (with their own wording) they check themselves.
        if (cols[k].requerido && !cols[k].soloPrograma && vacio(valores_[k])) {
            mensajes().aviso(QStringLiteral("El campo '") + etiquetaDe(cols[k])
                             + QStringLiteral("' debe tener un valor."));
            return false;
        }
    }
    return true;
}

// antesDeGuardar runs before the required check, so it can still fill required columns. Any
// failure returns before the lines that reset state, leaving the typed values, baseline and state
// as they were. On success the written values become the new baseline, and the buffer is back in
// browse with a row loaded.
bool Registro::post()
{
    error_.limpiar();
    if (estado_ == Estado::Navegar)
        return true;
    if (dataset_.antesDeGuardar)
        dataset_.antesDeGuardar(*this);
    if (!comprobarRequeridos())
        return false;
    const bool ok = estado_ == Estado::Insertar ? insertar() : actualizar();
    if (!ok)
        return false;
    originales_ = valores_;
    asignados_.assign(valores_.size(), false);
    estado_ = Estado::Navegar;
    hayFila_ = true;
    return true;
}

// Writes only assigned columns and always leaves codigo out, so the server assigns the key. With
// nothing assigned, both lists are empty.
bool Registro::insertar()
{
    const auto &cols = dataset_.tabla().columnas;
    QString columnas;
    QString marcadores;
    Parametros p;
    for (size_t k = 0; k < cols.size(); ++k) {
        if (!asignados_[k] || QLatin1String(cols[k].nombre) == QLatin1String("codigo"))
            continue;
        const QString nombre = QString::fromUtf8(cols[k].nombre);
        if (!columnas.isEmpty()) {
            columnas += QStringLiteral(", ");
            marcadores += QStringLiteral(", ");
        }
        columnas += u'`' + nombre + u'`';
        // Each parameter is "p" plus the column name, so column "importe" binds as :pimporte.
        marcadores += QStringLiteral(":p") + nombre;
        p.poner(u'p' + nombre, valores_[k]);
    }
    const QString sql = QStringLiteral("INSERT INTO ") + dataset_.nombreTabla()
            + QStringLiteral(" (") + columnas + QStringLiteral(") VALUES (") + marcadores + u')';
    ResultadoEjecucion r;
    Conexion *c = dataset_.conexion();
    if (!c->ejecutar(sql, p, &r)) {
        error_ = c->ultimoError();
        avisarErrorServidor();
        return false;
    }
    // When the server reports a generated key it becomes codigo, and post then takes it into the
    // baseline. With no codigo column or a key of 0, the value is left as it was.
    const int i = indice(u"codigo");
    if (i >= 0 && r.nuevoCodigo > 0)
        valores_[static_cast<size_t>(i)] = QVariant::fromValue(static_cast<qint64>(r.nuevoCodigo));
    return true;
}

// Writes only the columns that differ from the baseline. With none, it returns true before opening
// a transaction or sending anything.
bool Registro::actualizar()
{
    const auto &cols = dataset_.tabla().columnas;
    QString asignaciones;
    Parametros p;
    std::vector<size_t> cambiadas;
    for (size_t k = 0; k < cols.size(); ++k) {
        if (iguales(valores_[k], originales_[k]))
            continue;
        cambiadas.push_back(k);
        const QString nombre = QString::fromUtf8(cols[k].nombre);
        if (!asignaciones.isEmpty())
            asignaciones += QStringLiteral(", ");
        // If codigo itself changed it binds as :pcodigo, which is why the WHERE uses the separate
        // name pCodigoRegistro for the code as read.
        asignaciones += u'`' + nombre + QStringLiteral("` = :p") + nombre;
        p.poner(u'p' + nombre, valores_[k]);
    }
    if (asignaciones.isEmpty())
        return true;
    // The row is found by the code it had when it was read.
    const int ic = indice(u"codigo");
    const QVariant codigoLeido = ic < 0 ? QVariant() : originales_[static_cast<size_t>(ic)];
    p.poner(QStringLiteral("pCodigoRegistro"), codigoLeido);
    Conexion *c = dataset_.conexion();
    // The check of what others changed and the change itself hold the row together, in the
    // caller's transaction when there is one.
    std::optional<TransaccionBD> transaccion;
    // Opens a transaction only when the caller has none. Only an owned transaction is rolled back
    // and followed by a re-read after a lost connection. Inside the caller's transaction a failure
    // just returns false.
    if (!c->enTransaccion()) {
        transaccion.emplace(*c);
        if (!transaccion->abierta()) {
            error_ = transaccion->error();
            avisarErrorServidor();
            return false;
        }
    }
    // Runs before the UPDATE so the FOR UPDATE lock is already held when the row is written. After
    // the user says no, error_ has number 0, so no re-read follows.
    if (!aceptarCambiosAjenos(cambiadas, codigoLeido)) {
        if (transaccion && esErrorDeConexion(error_.numero)) {
            transaccion->deshacer();
            return releerTrasPerdida(codigoLeido);
        }
        return false;
    }
    const QString sql = QStringLiteral("UPDATE ") + dataset_.nombreTabla() + QStringLiteral(" SET ")
            + asignaciones + QStringLiteral(" WHERE codigo = :pCodigoRegistro");
    ResultadoEjecucion r;
    if (!c->ejecutar(sql, p, &r)) {
        error_ = c->ultimoError();
        avisarErrorServidor();
        if (transaccion && esErrorDeConexion(error_.numero)) {
            transaccion->deshacer();
            return releerTrasPerdida(codigoLeido);
        }
        return false;
    }
    if (r.filasAfectadas == 0) {
        // Another workstation deleted the row meanwhile.
        error_ = {0, QStringLiteral("El registro seleccionado ya no existe."), sql};
        mensajes().aviso(error_.texto);
        return false;
    }
    // Commits only a transaction opened here; the caller commits its own.
    if (transaccion && !transaccion->confirmar()) {
        error_ = transaccion->error();
        avisarErrorServidor();
        // Lost while committing, the change may or may not be stored.
        if (esErrorDeConexion(error_.numero))
            return releerTrasPerdida(codigoLeido);
        return false;
    }
    return true;
}

// Runs after the owned transaction was rolled back and reads the row with a fresh statement. It
// returns false without a message when the read fails or the row is gone. Example: the user
// changed precio from 10 to 12. If the stored row now holds 12, the update reached the server. If
// it holds 10, the change is still pending, the typed 12 stays and the original becomes 10.
bool Registro::releerTrasPerdida(const QVariant &codigoLeido)
{
    const auto &cols = dataset_.tabla().columnas;
    TablaResultado r;
    if (!leerFila(codigoLeido, r) || r.filas() == 0)
        return false;
    // What is stored now becomes what was read; what was typed here stays on top of it where
    // the stored row does not have it yet.
    bool pendiente = false;
    for (size_t k = 0; k < cols.size(); ++k) {
        const int j = r.indice(QString::fromUtf8(cols[k].nombre));
        const QVariant guardado = j < 0 ? QVariant() : convertir(cols[k], r.columna(j).valor(0));
        const bool tecleado = !iguales(valores_[k], originales_[k]);
        originales_[k] = guardado;
        // Audit columns never make a change pending, because they record who wrote last, not what
        // the user typed.
        if (tecleado && !iguales(valores_[k], guardado) && !esAuditoria(cols[k]))
            pendiente = true;
        if (!tecleado)
            valores_[k] = guardado;
    }
    if (pendiente) {
        mensajes().aviso(QStringLiteral("Se ha vuelto a leer el registro: sus cambios no se han "
                                        "guardado. Pulse Aceptar para guardarlos."));
        return false;
    }
    mensajes().informacion(
            QStringLiteral("Se ha vuelto a leer el registro: sus cambios están guardados."));
    return true;
}

// Reads only the changed non-audit columns, in the order of comparadas, so result column i belongs
// to comparadas[i].
bool Registro::aceptarCambiosAjenos(const std::vector<size_t> &cambiadas,
                                    const QVariant &codigoLeido)
{
    const auto &cols = dataset_.tabla().columnas;
    QString lista;
    std::vector<size_t> comparadas;
    for (size_t k : cambiadas) {
        // The audit columns record who changed the row last; that two did is the point.
        if (esAuditoria(cols[k]))
            continue;
        if (!lista.isEmpty())
            lista += QStringLiteral(", ");
        lista += u'`' + QString::fromUtf8(cols[k].nombre) + u'`';
        comparadas.push_back(k);
    }
    if (comparadas.empty())
        return true;
    TablaResultado actual;
    Conexion *c = dataset_.conexion();
    if (!c->consultar(QStringLiteral("SELECT ") + lista + QStringLiteral(" FROM ")
                              + dataset_.nombreTabla()
                              + QStringLiteral(" WHERE codigo = :pCodigo FOR UPDATE"),
                      {{QStringLiteral("pCodigo"), codigoLeido}}, actual)) {
        error_ = c->ultimoError();
        avisarErrorServidor();
        return false;
    }
    // A row deleted meanwhile is told by the update that finds nothing.
    if (actual.filas() == 0)
        return true;
    // Example: precio read as 10, another workstation stored 11, and the user typed 12. Because 11
    // equals neither, the user is asked. If the other workstation had stored 12, there is no
    // clash. Only the first clash is asked about; a yes accepts any further ones unasked.
    for (size_t i = 0; i < comparadas.size(); ++i) {
        const size_t k = comparadas[i];
        const QVariant guardado = convertir(cols[k], actual.columna(static_cast<int>(i)).valor(0));
        // Unchanged since it was read, or already holding what this buffer writes: no clash.
        if (iguales(guardado, originales_[k]) || iguales(guardado, valores_[k]))
            continue;
        const QString pregunta
                = QStringLiteral("Otro puesto ha modificado este registro mientras lo "
                                 "editaba (campo: ")
                + etiquetaDe(cols[k]) + QStringLiteral(", valor actual: ") + textoValor(guardado)
                + QStringLiteral("). ¿Desea guardar sus cambios de todas formas?");
        if (mensajes().preguntaSiNo(pregunta))
            return true;
        // Kept open with what was typed; the user has been asked, nothing more to say.
        error_ = {0, QString(), QString()};
        return false;
    }
    return true;
}

// Deletes by the code as read, so a codigo typed into the buffer but not stored cannot pick the
// row. Unlike post it shows no message; the caller reads error(). No affected-row count is
// requested, so a row already gone still clears the buffer and returns true.
bool Registro::remove()
{
    error_.limpiar();
    if (!hayFila_)
        return false;
    Conexion *c = dataset_.conexion();
    const int ic = indice(u"codigo");
    const QVariant codigoLeido = ic < 0 ? QVariant() : originales_[static_cast<size_t>(ic)];
    if (!c->ejecutar(QStringLiteral("DELETE FROM ") + dataset_.nombreTabla()
                             + QStringLiteral(" WHERE codigo = :pCodigo"),
                     {{QStringLiteral("pCodigo"), codigoLeido}})) {
        error_ = c->ultimoError();
        return false;
    }
    std::fill(valores_.begin(), valores_.end(), QVariant());
    originales_ = valores_;
    asignados_.assign(valores_.size(), false);
    hayFila_ = false;
    estado_ = Estado::Navegar;
    return true;
}

// Permission refusals come first and show the server's text whatever the dataset policy is.
// Otherwise MensajeTabla shows the dataset's duplicate message for error 1062 when it has one and
// the generic text otherwise. Generico always shows the generic text with number and server text.
// SinTratar shows the server text as an error.
void Registro::avisarErrorServidor()
{
    const QString generico
            = QStringLiteral("Se ha producido un error al intentar guardar el registro:")
            + QStringLiteral("\n\n") + QString::number(error_.numero) + QStringLiteral(" -> ")
            + error_.texto;
    // Refused by the server for the account's rights: said as it is, whatever the table.
    if (esFaltaDePermiso(error_.numero)) {
        mensajes().aviso(error_.texto);
        return;
    }
    switch (dataset_.aviso()) {
    case DatasetTabla::AvisoErrores::MensajeTabla:
        if (error_.numero == 1062 && !dataset_.mensajeDuplicado().isEmpty())
            mensajes().aviso(dataset_.mensajeDuplicado());
        else
            mensajes().informacion(generico);
        break;
    case DatasetTabla::AvisoErrores::Generico:
        mensajes().informacion(generico);
        break;
    case DatasetTabla::AvisoErrores::SinTratar:
        mensajes().error(error_.texto);
        break;
    }
}

/*
 * Maps the header of a spreadsheet onto the columns of the third-party or article table, turns
 * every row into typed values or a list of reasons for refusing it, and then stores the accepted
 * rows. Headers and captions are compared as reduced keys of letters and digits. Uniqueness is
 * checked against keys loaded from the stored rows and against earlier lines of the file, and
 * codes of other tables against sets of their stored codes. validarImportacion fills a
 * ValidacionImportacion whose column list and per-row values share one order, and importarFilas
 * builds its INSERT from that order. Defaults from the settings come from
 * valoresDefectoImportacion.
 */
#include "ImportacionTabla.h"

#include "Configuracion.h"

#include "CodigoEan.h"
#include "Colacion.h"
#include "Conexion.h"
#include "Formatos.h"
#include "TablaResultado.h"
#include "TransaccionBD.h"

#include <QDateTime>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace {

// Columns an import never fills: the key and the audit columns.
bool esColumnaImportable(const esquema::Columna &c)
{
    // The same test filters header matching and the columns of the result, so a header naming
    // "codigo" or an audit column is never mapped and is listed as unused.
    const std::string_view nombre = c.nombre;
    return nombre != "codigo" && nombre != "codusuarioa" && nombre != "codusuariom"
            && nombre != "fechaa" && nombre != "fecham" && c.tipo != esquema::Tipo::Binario;
}

// A header or caption reduced to its lower-case letters and digits without accents.
QString clave(QStringView texto)
{
    // Compatibility decomposition splits an accented letter into its base letter and a combining
    // mark, and the mark is neither a letter nor a number, so the loop drops it: "Cód. tercero"
    // becomes "codtercero".
    const QString descompuesto = texto.toString().normalized(QString::NormalizationForm_KD);
    QString salida;
    salida.reserve(descompuesto.size());
    for (const QChar c : descompuesto) {
        if (c.isLetterOrNumber())
            salida += c.toLower();
    }
    return salida;
}

QString rotulo(const esquema::Columna &c)
{
    // A caption whose first character is zero counts as absent, and the column's name is shown
    // instead.
    return QString::fromUtf8(*c.etiqueta ? c.etiqueta : c.nombre);
}

QString mensajeRequerido(const esquema::Columna &c)
{
    if (c.mensajeRequerido)
        return QString::fromUtf8(c.mensajeRequerido);
    return u"El campo '"_s + rotulo(c) + u"' debe tener un valor."_s;
}

std::optional<QDateTime> analizarMomento(const QString &texto)
{
    // The formats are tried in this order and the first valid parse wins; a text carrying a time
    // fails the date-only formats and is taken by a later one.
    static const QStringList formatos {
            u"d/M/yyyy"_s,        u"d/M/yyyy H:mm"_s,      u"d/M/yyyy H:mm:ss"_s,  u"yyyy-MM-dd"_s,
            u"yyyy-MM-dd H:mm"_s, u"yyyy-MM-dd H:mm:ss"_s, u"yyyy-MM-ddTH:mm:ss"_s};
    for (const QString &formato : formatos) {
        const QDateTime momento = QDateTime::fromString(texto, formato);
        if (momento.isValid())
            return momento;
    }
    return std::nullopt;
}

// The value of a cell for its column, or a reason to refuse it. `texto` is trimmed and not
// empty.
QVariant convertir(const esquema::Columna &c, const QString &texto, QString &motivo)
{
    using esquema::Tipo;
    switch (c.tipo) {
    case Tipo::Texto:
        // Code points are counted rather than UTF-16 units, so a character outside the basic plane
        // uses one place of the column's size, as on the server.
        if (contarCaracteres(texto) > c.tamano) {
            motivo = u"El campo '%1' admite como mucho %2 caracteres."_s.arg(rotulo(c)).arg(
                    c.tamano);
            return {};
        }
        return texto;
    case Tipo::TextoLargo:
        return texto;
    case Tipo::Entero32:
    case Tipo::Entero64: {
        const auto numero = analizarNumero(texto);
        // The 64-bit limit stays below 2^53, where every whole double is exact, so the cast to
        // qint64 below loses nothing.
        const double maximo
                = c.tipo == Tipo::Entero32 ? double(std::numeric_limits<int>::max()) : 9.0e15;
        // "1.234" parses to 1234 and passes; "2,5" gives 2.5, whose truncation 2 differs, so it is
        // refused as not whole.
        if (!numero || std::trunc(*numero) != *numero || std::abs(*numero) > maximo) {
            motivo = u"El campo '%1' no admite «%2»: no es un número entero."_s.arg(rotulo(c),
                                                                                    texto);
            return {};
        }
        return qint64(*numero);
    }
    case Tipo::Real: {
        const auto numero = analizarNumero(texto);
        if (!numero) {
            motivo = u"El campo '%1' no admite «%2»: no es un número."_s.arg(rotulo(c), texto);
            return {};
        }
        return *numero;
    }
    case Tipo::Fecha:
    case Tipo::FechaHora: {
        const auto momento = analizarMomento(texto);
        if (!momento) {
            motivo = u"El campo '%1' no admite «%2»: no es una fecha."_s.arg(rotulo(c), texto);
            return {};
        }
        if (c.tipo == Tipo::Fecha)
            return momento->date();
        return *momento;
    }
    case Tipo::Hora: {
        // "H:mm:ss" is tried first; "9:30" fails it, parses as "H:mm" and gives 09:30:00.
        const QTime hora = QTime::fromString(texto, u"H:mm:ss"_s);
        const QTime corta = QTime::fromString(texto, u"H:mm"_s);
        if (!hora.isValid() && !corta.isValid()) {
            motivo = u"El campo '%1' no admite «%2»: no es una hora."_s.arg(rotulo(c), texto);
            return {};
        }
        return hora.isValid() ? hora : corta;
    }
    case Tipo::Binario:
        break;
    }
    // Binario columns never get here because they are not importable; a null result with an empty
    // reason would read as an empty cell.
    return {};
}

// The part of a duplicate key that one value gives; texts compared as the server's Spanish
// collation compares them.
void anadirAClave(std::string &clave, const QVariant &valor)
{
    // A null gets its own byte and every value ends in a separator, so ("ab","c") and ("a","bc")
    // give different keys, and a null gives a different key from any value.
    if (valor.isNull())
        clave += '\x02';
    else if (valor.typeId() == QMetaType::QString)
        anadirClaveColacion(valor.toString().toUtf8().toStdString(), clave);
    else
        clave += valor.toString().toStdString();
    clave += '\x01';
}

// A unique key the rows must not repeat: its columns, the message when a stored row has it and
// the words naming it for a repetition inside the file. A key with `siNoVacio` is only checked
// when its one column is filled.
struct ClaveUnica
{
    // Column names in the order used both for the SELECT of stored rows and for reading the file's
    // values, so both build comparable keys.
    std::vector<const char *> columnas;
    QString mensajeExistente;
    QString nombre;
    bool siNoVacio = false;
    // Keys of the rows already in the table.
    std::set<std::string> almacenadas;
    // Each key keeps the line of its first occurrence, which the repetition message names.
    std::unordered_map<std::string, int> enFichero; // key -> line
};

} // namespace

const esquema::Tabla &tablaImportacion(DestinoImportacion destino)
{
    return *esquema::buscarTabla(destino == DestinoImportacion::Terceros ? "tercero" : "material");
}

const esquema::Columna *columnaDeCabecera(const esquema::Tabla &tabla, QStringView cabecera)
{
    // A header with no letter or digit, such as "---", reduces to nothing and names no column.
    const QString buscada = clave(cabecera);
    if (buscada.isEmpty())
        return nullptr;
    for (const esquema::Columna &c : tabla.columnas) {
        if (!esColumnaImportable(c))
            continue;
        // Both sides are reduced, so "CODIGO TERCERO" matches the name "codigotercero"; the first
        // importable column that matches wins.
        if (clave(QString::fromUtf8(c.nombre)) == buscada
            || (*c.etiqueta && clave(QString::fromUtf8(c.etiqueta)) == buscada))
            return &c;
    }
    return nullptr;
}

bool validarImportacion(Conexion &conexion, DestinoImportacion destino, const HojaCalculo &hoja,
                        const QHash<QString, QVariant> &valoresDefecto,
                        ValidacionImportacion &salida, QString *error)
{
    // Cleared at the start, and again by fallar, so a refused file leaves no partial result
    // behind.
    salida = {};
    auto fallar = [&](const QString &texto) {
        if (error)
            *error = texto;
        salida = {};
        return false;
    };
    const esquema::Tabla &tabla = tablaImportacion(destino);
    const bool terceros = destino == DestinoImportacion::Terceros;
    if (hoja.cabecera.isEmpty())
        return fallar(u"El fichero no tiene ninguna fila."_s);

    // The sheet's column of each column of the table, or -1.
    std::vector<int> origen(tabla.columnas.size(), -1);
    for (int i = 0; i < hoja.cabecera.size(); ++i) {
        const esquema::Columna *c = columnaDeCabecera(tabla, hoja.cabecera.at(i));
        if (!c) {
            if (!hoja.cabecera.at(i).trimmed().isEmpty())
                salida.cabecerasSinUso.append(hoja.cabecera.at(i));
            continue;
        }
        // columnaDeCabecera returns a pointer into tabla.columnas, so the pointer difference is
        // the column's index in `origen`.
        const auto indice = size_t(c - tabla.columnas.data());
        // A second header for one column refuses the whole file, naming both headers.
        if (origen[indice] >= 0)
            return fallar(u"Las columnas «%1» y «%2» del fichero son las dos el campo '%3'."_s.arg(
                    hoja.cabecera.at(origen[indice]), hoja.cabecera.at(i), rotulo(*c)));
        origen[indice] = i;
    }
    for (size_t k = 0; k < tabla.columnas.size(); ++k) {
        const esquema::Columna &c = tabla.columnas[k];
        if (esColumnaImportable(c)) {
            salida.columnas.push_back(&c);
            // A required column with no header is only allowed when a default covers it, because
            // every row would otherwise fail the same way.
            if (c.requerido && origen[k] < 0
                && !valoresDefecto.contains(QString::fromUtf8(c.nombre)))
                return fallar(
                        u"El fichero no tiene la columna '%1', que debe tener un valor."_s.arg(
                                rotulo(c)));
        }
    }

    // The unique keys, with the stored rows' values.
    std::vector<ClaveUnica> claves;
    if (terceros) {
        claves.push_back({{"nombre", "cif", "tipo"},
                          QString::fromUtf8(tabla.mensajeDuplicado),
                          u"el nombre, CIF y tipo"_s,
                          false,
                          {},
                          {}});
    } else {
        claves.push_back({{"nombre", "codigotercero", "codigomarca", "codigomodelo"},
                          QString::fromUtf8(tabla.mensajeDuplicado),
                          u"el nombre, proveedor, marca y modelo"_s,
                          false,
                          {},
                          {}});
        // This key has `siNoVacio` set, so articles without a barcode do not count as repeating
        // one another.
        claves.push_back({{"codigobarras"},
                          u"Ya existe un artículo con este código de barras."_s,
                          u"el código de barras"_s,
                          true,
                          {},
                          {}});
    }
    for (ClaveUnica &k : claves) {
        QString lista;
        for (const char *columna : k.columnas)
            lista += (lista.isEmpty() ? u""_s : u", "_s) + QString::fromUtf8(columna);
        TablaResultado filas;
        // Each key reads its columns from every stored row once, before any file row is checked.
        if (!conexion.consultar(
                    u"SELECT "_s + lista + u" FROM "_s + QString::fromUtf8(tabla.nombre), filas))
            return fallar(conexion.ultimoError().texto);
        for (qsizetype f = 0; f < filas.filas(); ++f) {
            std::string clave;
            bool vacia = false;
            for (int col = 0; col < filas.columnas(); ++col) {
                const QVariant valor = filas.columna(col).valor(f);
                // Stored texts are trimmed because file cells are trimmed too. Only the last
                // column's emptiness survives the loop, which is what the one-column barcode key
                // uses.
                vacia = valor.isNull() || valor.toString().trimmed().isEmpty();
                anadirAClave(clave,
                             valor.typeId() == QMetaType::QString
                                     ? QVariant(valor.toString().trimmed())
                                     : valor);
            }
            // Stored rows with an empty barcode are left out of the set.
            if (!(k.siNoVacio && vacia))
                k.almacenadas.insert(std::move(clave));
        }
    }

    // The codes of the other tables that the columns name.
    QHash<QString, std::set<qint64>> codigos;
    for (const esquema::Columna *c : salida.columnas) {
        // Each referenced table is queried once, even when several columns name it.
        if (!c->tablaNombre || codigos.contains(QString::fromUtf8(c->tablaNombre)))
            continue;
        TablaResultado filas;
        if (!conexion.consultar(u"SELECT codigo FROM "_s + QString::fromUtf8(c->tablaNombre),
                                filas))
            return fallar(conexion.ultimoError().texto);
        std::set<qint64> &conjunto = codigos[QString::fromUtf8(c->tablaNombre)];
        for (qsizetype f = 0; f < filas.filas(); ++f)
            conjunto.insert(filas.columna(0).entero(f));
    }

    static const QStringList tipos {u"Cliente"_s, u"Proveedor"_s, u"Otro"_s};
    const QDateTime ahora = QDateTime::currentDateTime();
    for (const FilaHoja &fila : hoja.filas) {
        // Reasons are collected for every column instead of stopping at the first, in the order of
        // the columns.
        RechazoImportacion rechazo {fila.linea, {}};
        QVariantList valores;
        valores.reserve(qsizetype(salida.columnas.size()));
        for (const esquema::Columna *c : salida.columnas) {
            const int i = origen[size_t(c - tabla.columnas.data())];
            // A row shorter than the header reads its missing cells as empty.
            const QString texto
                    = i >= 0 && i < fila.celdas.size() ? fila.celdas.at(i).trimmed() : QString();
            const std::string_view nombre = c->nombre;
            QVariant valor;
            QString motivo;
            if (!texto.isEmpty())
                valor = convertir(*c, texto, motivo);
            // The order matters: a conversion error first, then a configured default, then the
            // required message, then the values a new row takes in the program. An article's empty
            // stock, for example, becomes 0.0.
            if (!motivo.isEmpty()) {
                rechazo.motivos.append(motivo);
            } else if (valor.isNull() && valoresDefecto.contains(QString::fromUtf8(c->nombre))) {
                valor = valoresDefecto.value(QString::fromUtf8(c->nombre));
            } else if (valor.isNull() && c->requerido) {
                rechazo.motivos.append(mensajeRequerido(*c));
            } else if (valor.isNull()) {
                if (terceros && (nombre == "cif" || nombre == "tipo"))
                    valor = QString();
                else if (nombre == (terceros ? "fechaalta" : "fecha"))
                    valor = ahora;
                else if (!terceros && nombre == "stock")
                    valor = 0.0;
            }
            // Defaults from the settings are checked too: a default brand code 7 missing from the
            // brand table refuses every row that relies on it.
            if (!valor.isNull() && c->tablaNombre
                && !codigos.value(QString::fromUtf8(c->tablaNombre)).contains(valor.toLongLong()))
                rechazo.motivos.append(u"El campo '%1' nombra el código %2, que no existe."_s.arg(
                        rotulo(*c), valor.toString()));
            // Matching ignores case and the stored value takes the list's spelling, so "cliente"
            // is stored as "Cliente"; the empty default type skips the test.
            if (terceros && nombre == "tipo" && !valor.toString().isEmpty()) {
                const auto tipo = std::find_if(tipos.cbegin(), tipos.cend(), [&](const QString &t) {
                    return t.compare(valor.toString(), Qt::CaseInsensitive) == 0;
                });
                if (tipo == tipos.cend())
                    rechazo.motivos.append(
                            u"El tipo «%1» no es Cliente, Proveedor ni Otro."_s.arg(texto));
                else
                    valor = *tipo;
            }
            if (!terceros && nombre == "codigobarras" && !valor.isNull()
                && !esEanValido(valor.toString()))
                rechazo.motivos.append(
                        u"El código de barras «%1» no es un EAN-13 ni un EAN-8 válido."_s.arg(
                                texto));
            valores.append(valor);
        }
        // Keys are only checked on rows with no other reason, so a refused row never takes a place
        // in `enFichero` that would flag a later valid line.
        if (rechazo.motivos.isEmpty()) {
            for (ClaveUnica &k : claves) {
                std::string clave;
                bool vacia = false;
                for (const char *columna : k.columnas) {
                    // Each key column is looked up in the result's column list to find its
                    // position among the row's values.
                    const auto pos = std::find_if(salida.columnas.cbegin(), salida.columnas.cend(),
                                                  [&](const esquema::Columna *c) {
                                                      return std::string_view(c->nombre) == columna;
                                                  });
                    const QVariant &valor = valores.at(pos - salida.columnas.cbegin());
                    vacia = valor.isNull() || valor.toString().isEmpty();
                    anadirAClave(clave, valor);
                }
                if (k.siNoVacio && vacia)
                    continue;
                // A match with a stored row gives the table's message and does not record the key,
                // so a later line with the same key gets the same message rather than a
                // repetition.
                if (k.almacenadas.count(clave)) {
                    rechazo.motivos.append(k.mensajeExistente);
                    continue;
                }
                const auto [anterior, nueva] = k.enFichero.emplace(std::move(clave), fila.linea);
                if (!nueva)
                    rechazo.motivos.append(
                            u"Repite %1 de la línea %2."_s.arg(k.nombre).arg(anterior->second));
            }
        }
        if (rechazo.motivos.isEmpty())
            salida.aceptadas.push_back({fila.linea, std::move(valores)});
        else
            salida.rechazadas.push_back(std::move(rechazo));
    }
    // The table is set only on success; importarFilas treats a null table as nothing to store.
    salida.tabla = &tabla;
    return true;
}

bool importarFilas(Conexion &conexion, const ValidacionImportacion &validacion,
                   qint64 codigoUsuario, const ProgresoImportacion &progreso, qsizetype *importadas,
                   ErrorBD *error)
{
    if (importadas)
        *importadas = 0;
    if (error)
        error->limpiar();
    if (!validacion.tabla)
        return true;
    QString columnas;
    QString valores;
    QStringList nombres;
    // Placeholders v0, v1... follow the order of `columnas`, matching positions in each row's
    // values: two columns give "VALUES (:v0, :v1, :pUsuario, :pAhora)".
    for (size_t i = 0; i < validacion.columnas.size(); ++i) {
        nombres.append(u"v"_s + QString::number(i));
        columnas += QString::fromUtf8(validacion.columnas[i]->nombre) + u", "_s;
        valores += u":"_s + nombres.last() + u", "_s;
    }
    const QString sql = u"INSERT INTO "_s + QString::fromUtf8(validacion.tabla->nombre) + u" ("_s
            + columnas + u"codusuarioa, fechaa) VALUES ("_s + valores + u":pUsuario, :pAhora)"_s;

    Conexion::EsperaLarga espera(conexion);
    // Every early return below leaves the transaction unconfirmed, so nothing is stored, as the
    // header states.
    TransaccionBD transaccion(conexion);
    if (!transaccion.abierta()) {
        if (error)
            *error = transaccion.error();
        return false;
    }
    const qsizetype total = qsizetype(validacion.aceptadas.size());
    // A code of zero or below stores NULL as the creating user.
    const QVariant usuario = codigoUsuario > 0 ? QVariant(codigoUsuario) : QVariant();
    // One moment is taken for all rows, so a whole import shares one creation time.
    const QDateTime ahora = QDateTime::currentDateTime();
    qsizetype hechas = 0;
    for (const ValidacionImportacion::Fila &fila : validacion.aceptadas) {
        Parametros parametros;
        for (qsizetype i = 0; i < nombres.size(); ++i)
            parametros.poner(nombres.at(i), fila.valores.at(i));
        parametros.poner(u"pUsuario"_s, usuario).poner(u"pAhora"_s, ahora);
        if (!conexion.ejecutar(sql, parametros)) {
            if (error) {
                *error = conexion.ultimoError();
                // The server's text is prefixed with the file line of the row it refused.
                error->texto = u"Línea %1: "_s.arg(fila.linea) + error->texto;
            }
            return false;
        }
        ++hechas;
        // With 250 rows the callback gets 100, 200 and 250. A false return leaves `error` as
        // cleared at the start.
        if (progreso && (hechas % 100 == 0 || hechas == total) && !progreso(hechas, total))
            return false;
    }
    if (!transaccion.confirmar()) {
        if (error)
            *error = transaccion.error();
        return false;
    }
    // The count is written only after the commit, so any failure leaves 0.
    if (importadas)
        *importadas = hechas;
    return true;
}

QHash<QString, QVariant> valoresDefectoImportacion(DestinoImportacion destino,
                                                   const DatosConfiguracion &cfg)
{
    QHash<QString, QVariant> defecto;
    // Third parties get no defaults.
    if (destino != DestinoImportacion::Articulos)
        return defecto;
    const std::pair<QString, qint64> codigos[] = {
            {u"codigofamilia"_s, cfg.articuloCodigoFamilia},
            {u"codigomodelo"_s, cfg.articuloCodigoModelo},
            {u"codigomarca"_s, cfg.articuloCodigoMarca},
            {u"codigotercero"_s, cfg.articuloCodigoProveedor},
    };
    for (const auto &[columna, valor] : codigos) {
        // A code of zero in the settings adds nothing, so the column stays required when its cell
        // is empty.
        if (valor > 0)
            defecto.insert(columna, valor);
    }
    return defecto;
}

/*
 * Creates and fills the benchmark database with synthetic rows that the server builds itself. Each
 * INSERT ... SELECT reads a seq_1_to_N table of the Sequence engine and derives every column from
 * the sequence number by modular arithmetic, so rows repeat between runs except for the NOW()
 * columns. GeneradorDatos keeps one connection (conexion_) and one message (error_); every failure
 * goes through fallo, which appends the connection's last error and returns false. crearBaseDatos
 * or comprobarTablas run first, then the asegurar* methods, each counting its tables and
 * rebuilding them only when the counts differ. Later methods read the tercero and material counts,
 * so asegurarFilas and asegurarArticulos come before them.
 */
#include "GeneradorDatos.h"

#include "EjecutorScript.h"

#include <QDir>
#include <QRandomGenerator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Database names come from the command line: quoted as an identifier, never spliced bare.
QString identificador(QString nombre)
{
    // The parameter is taken by value, so replace edits a copy. Each backtick inside the name is
    // doubled before the whole is wrapped in backticks: a name such as a`b becomes `a``b`, and it
    // can't close the quoted identifier early.
    return u'`' + nombre.replace(u'`', QStringLiteral("``")) + u'`';
}

// Builds the name of the Sequence engine table that yields the rows 1 to n in column seq. For
// example, n = 5000 gives seq_1_to_5000. Every generated INSERT ... SELECT takes its row count
// from such a table, so the number of rows inserted is exactly n.
QString tablaSecuencia(qint64 n)
{
    return QStringLiteral("seq_1_to_") + QString::number(n);
}

// Customers: codigo = seq, Spanish names with accents and ñ, mostly "Cliente", a few "Otro".
QString sentenciaClientes(qint64 clientes)
{
    // Every column is a function of seq. For example, seq 9 picks prefix 1 + 9 % 8 = 2 and gets
    // the name 'Ferretería Núñez 0000009'. cif is an 8-digit number from seq * 37 plus one letter
    // taken from the fixed letter string at that number modulo 23. Every 25th row (codes 25, 50,
    // ...) is of type 'Otro'; asegurarArticulos and asegurarFacturasProveedor use exactly those
    // codes as suppliers. Every third contact person is NULL. The registration date cycles over
    // 4000 days.
    return QStringLiteral(
                   "INSERT INTO tercero (codigo, nombre, cif, fechaalta, direccion, telefono, "
                   "poblacion, provincia, cp, personacontacto, email, pais, tipo, observacion, "
                   "codigoformapago, porcentajedto, riesgomaximo, codusuarioa, fechaa) "
                   "SELECT seq, "
                   "CONCAT(ELT(1 + seq % 8, 'Cliente ', 'Ferretería Núñez ', "
                   "'Panadería La Espiga ', 'Talleres Peña ', 'Distribuciones Ibáñez ', "
                   "'Óptica Martín ', 'Construcciones Muñoz ', 'Electrónica Güell '), "
                   "LPAD(seq, 7, '0')), "
                   "CONCAT(LPAD(seq * 37 % 100000000, 8, '0'), "
                   "SUBSTRING('TRWAGMYFPDXBNJZSQVHLCKE', 1 + seq * 37 % 100000000 % 23, 1)), "
                   "TIMESTAMP('2010-01-04') + INTERVAL seq % 4000 DAY, "
                   "CONCAT(ELT(1 + seq % 5, 'C/ Mayor', 'Avda. de la Constitución', "
                   "'C/ Cervantes', 'Plaza de España', 'C/ San José'), ', ', 1 + seq % 150), "
                   "CONCAT('9', LPAD(seq * 7919 % 100000000, 8, '0')), "
                   "ELT(1 + seq % 6, 'Madrid', 'Valencia', 'Sevilla', 'Zaragoza', 'Málaga', "
                   "'A Coruña'), "
                   "ELT(1 + seq % 6, 'Madrid', 'Valencia', 'Sevilla', 'Zaragoza', 'Málaga', "
                   "'A Coruña'), "
                   "ELT(1 + seq % 6, 28001, 46001, 41001, 50001, 29001, 15001) + seq % 50, "
                   "IF(seq % 3 = 0, NULL, CONCAT(ELT(1 + seq % 4, 'José ', 'María ', "
                   "'Begoña ', 'Íñigo '), ELT(1 + seq % 3, 'García', 'Martínez', 'Ordóñez'))), "
                   "CONCAT('cliente', seq, '@example.com'), 'España', "
                   "IF(seq % 25 = 0, 'Otro', 'Cliente'), "
                   "IF(seq % 4 = 0, 'Facturación trimestral; envío por correo', NULL), "
                   "1 + seq % 3, IF(seq % 10 = 0, 5e0, 0e0), (1 + seq % 20) * 1000e0, 1, "
                   "TIMESTAMP('2010-01-04') + INTERVAL seq % 4000 DAY "
                   "FROM ")
            + tablaSecuencia(clientes);
}

// Invoices: codigo = seq, over seven years, one customer in turn; the amounts follow the
// invoice rules (VAT and discount on the base, total = base - discount + VAT), some
// collected in full, some in part, some not at all, and a few with NULL amounts collected.
QString sentenciaFacturas(qint64 facturas, qint64 clientes)
{
    // The inner query s derives anio, serie, fecha, base, iva and dto from seq. The middle query t
    // adds total once, so the outer SELECT can reuse it in several columns. For example, seq 5
    // gives year 2025, series A, base 5 * 7919 % 100000 / 100 = 395.95, VAT 21 (5 % 4 = 1) and
    // discount 5. Its total is 395.95 - 19.7975 + 83.1495 = 459.302, and it is collected by half
    // (5 % 3 = 2). codigocliente = 1 + seq % clientes walks through the customers in turn.
    return QStringLiteral(
                   "INSERT INTO factura (codigo, numero, serie, fecha, codigocliente, "
                   "baseimponible, porcentajeiva, importeiva, porcentajedescuento, "
                   "importedescuento, importetotal, cobrado, importecobrado, observacion, "
                   "contabiliza, imprimida, enviada, fechaenvio, piefactura, fechavencimiento, "
                   "codusuarioa, codusuariom, fechaa, fecham) "
                   "SELECT seq, CONCAT(LPAD(seq, 8, '0'), serie, '/', anio), serie, fecha, "
                   "1 + seq % ")
            + QString::number(clientes)
            + QStringLiteral(
                    ", base, iva, base * iva / 100, dto, base * dto / 100, total, "
                    "IF(seq % 3 = 1, 'S', 'N'), "
                    "CASE WHEN seq % 11 = 0 THEN NULL WHEN seq % 3 = 1 THEN total "
                    "WHEN seq % 3 = 2 THEN total / 2 ELSE 0 END, "
                    "CASE seq % 5 WHEN 0 THEN CONCAT('Revisión anual ', anio) "
                    "WHEN 1 THEN 'Pago por transferencia; señal entregada' ELSE NULL END, "
                    "IF(seq % 7 = 0, 'N', 'S'), IF(seq % 2 = 0, 'S', 'N'), "
                    "IF(seq % 4 = 0, 'S', 'N'), "
                    "IF(seq % 4 = 0, fecha + INTERVAL 2 DAY, NULL), "
                    "IF(seq % 9 = 0, 'Inscrita en el Registro Mercantil de Cádiz, tomo 1.234, "
                    "folio 56, hoja CA-7.890', NULL), "
                    "IF(seq % 13 = 0, NULL, fecha + INTERVAL 30 DAY), "
                    "1 + seq % 3, IF(seq % 6 = 0, 2, NULL), fecha, "
                    "IF(seq % 6 = 0, fecha + INTERVAL 1 DAY, NULL) "
                    "FROM (SELECT s.*, base - base * dto / 100 + base * iva / 100 AS total "
                    "FROM (SELECT seq, 2020 + seq % 7 AS anio, IF(seq % 10 = 0, 'B', 'A') AS "
                    "serie, "
                    "TIMESTAMP(MAKEDATE(2020 + seq % 7, 1 + seq * 37 % 365), "
                    "SEC_TO_TIME(28800 + seq * 97 % 36000)) AS fecha, "
                    "(seq * 7919 % 100000) / 100e0 AS base, "
                    "CASE seq % 4 WHEN 2 THEN 10e0 WHEN 3 THEN 4e0 ELSE 21e0 END AS iva, "
                    "IF(seq % 5 = 0, 5e0, 0e0) AS dto "
                    "FROM ")
            + tablaSecuencia(facturas) + QStringLiteral(") s) t");
}

// Lines of every invoice but the first: 1 to 4 per invoice (1 + codigo % 4), their amounts
// adding up to the invoice's base; every third one an article line, the others free lines.
QString sentenciaLineas(qint64 facturas)
{
    // Each invoice from factura is joined to its line count n.lineas = 1 + codigo % 4. It is then
    // joined to seq_1_to_4, keeping l.seq up to that count, which yields one row per line. Each
    // line's importe is base / lineas, so the lines add up to the base; precio is importe /
    // cantidad, with cantidad = l.seq. For example, invoice 6 gets 3 lines of base / 3, with
    // quantities 1, 2 and 3. The statement reads factura, so it must run after sentenciaFacturas.
    // Invoice 1 is left to sentenciaFacturaGrande.
    return QStringLiteral(
                   "INSERT INTO facturadetalle (codigofactura, codigomaterial, concepto, "
                   "cantidad, precio, porcentajedto, importe, parte, material, presupuesto, "
                   "mantenimiento, codusuarioa, fechaa) "
                   "SELECT f.codigo, IF(l.seq % 3 = 0, 1 + f.codigo % 1000, NULL), "
                   "CONCAT(ELT(1 + l.seq % 4, 'Revisión de equipos', 'Material de oficina', "
                   "'Mantenimiento mensual', 'Desplazamiento'), ' ', f.codigo), "
                   "l.seq, f.baseimponible / n.lineas / l.seq, 0e0, f.baseimponible / n.lineas, "
                   "'N', IF(l.seq % 3 = 0, 'S', 'N'), 'N', IF(l.seq = 2, 'S', 'N'), 1, f.fecha "
                   "FROM factura f "
                   "JOIN (SELECT seq AS codigo, 1 + seq % 4 AS lineas FROM ")
            + tablaSecuencia(facturas)
            + QStringLiteral(") n ON n.codigo = f.codigo "
                             "JOIN seq_1_to_4 l ON l.seq <= n.lineas "
                             "WHERE f.codigo > 1");
}

// The first invoice has exactly 1,000 lines of every kind: work orders, articles and free
// lines, some concepts of several lines; its header's amounts are those of its lines.
QString sentenciaFacturaGrande()
{
    return QStringLiteral(
            "INSERT INTO facturadetalle (codigofactura, codigomaterial, codigoparte, "
            "numeroparte, concepto, cantidad, precio, porcentajedto, importe, parte, material, "
            "presupuesto, mantenimiento, codusuarioa, fechaa) "
            "SELECT 1, IF(seq % 4 = 1, seq, NULL), IF(seq % 4 = 0, seq, NULL), "
            "IF(seq % 4 = 0, 100000 + seq, NULL), "
            "CASE seq % 4 WHEN 0 THEN CONCAT('Nº parte: ', 100000 + seq, '  Fecha: 02/03/2026  "
            "Horas: 2,5') WHEN 1 THEN CONCAT('Artículo ', seq) "
            "WHEN 2 THEN CONCAT('Mantenimiento del equipo ', seq, '\nRevisión de filtros "
            "y limpieza\nSustitución de piezas gastadas') "
            "ELSE CONCAT('Presupuesto aceptado ', seq) END, "
            "1 + seq % 5, (seq % 97) + 0.25e0, IF(seq % 10 = 0, 10e0, 0e0), "
            "(1 + seq % 5) * ((seq % 97) + 0.25e0) * IF(seq % 10 = 0, 0.9e0, 1e0), "
            "IF(seq % 4 = 0, 'S', 'N'), IF(seq % 4 = 1, 'S', 'N'), IF(seq % 4 = 3, 'S', 'N'), "
            "IF(seq % 4 = 2, 'S', 'N'), 1, NOW() FROM seq_1_to_1000");
}

// Articles: codigo = seq, a name made unique by the sequence number (the unique key is on
// name, supplier, brand and model), 20 families, 50 brands, 100 models.
QString sentenciaArticulos(qint64 articulos, qint64 proveedores)
{
    // codigotercero = 25 * (1 + seq % proveedores) lands only on codes 25, 50, ..., the 'Otro'
    // third parties. For example, with 4 suppliers, seq 6 gets 25 * (1 + 2) = 75. The sale price
    // uses the same numerator as the purchase price, divided by 60 instead of 100. For example,
    // seq 1 costs 79.19 and sells for 131.98. The family, brand and model codes stay within the
    // 20, 50 and 100 rows that asegurarArticulos inserts.
    return QStringLiteral("INSERT INTO material (codigo, nombre, codigofamilia, codigomarca, "
                          "codigomodelo, codigotercero, preciocompra, precioventa, stock, "
                          "porcentajeiva, referencia, fecha, codusuarioa, fechaa) "
                          "SELECT seq, CONCAT(ELT(1 + seq % 8, 'Tornillo hexagonal ', "
                          "'Taladro percutor ', 'Cable eléctrico ', 'Bombilla LED ', "
                          "'Tubería de cobre ', 'Llave inglesa ', 'Interruptor doble ', "
                          "'Pintura plástica '), LPAD(seq, 7, '0')), "
                          "1 + seq % 20, 1 + seq * 7 % 50, 1 + seq * 13 % 100, 25 * (1 + seq % ")
            + QString::number(proveedores)
            + QStringLiteral("), (seq * 7919 % 10000) / 100e0, (seq * 7919 % 10000) / 60e0, "
                             "seq % 300, 21e0, CONCAT('REF-', seq), "
                             "TIMESTAMP('2015-01-01') + INTERVAL seq % 3000 DAY, 1, "
                             "TIMESTAMP('2015-01-01') + INTERVAL seq % 3000 DAY FROM ")
            + tablaSecuencia(articulos);
}

} // namespace

// Mirrors the two line generators: 1000 lines for invoice 1, plus 1 + codigo % 4 for each invoice
// from 2 on. For example, facturas = 5 gives 1000 + 3 + 4 + 1 + 2 = 1010. Zero or negative
// invoices give 0. The loop is linear in facturas, so a large count costs time on every call.
qint64 GeneradorDatos::lineasPara(qint64 facturas)
{
    qint64 lineas = facturas > 0 ? 1000 : 0;
    for (qint64 codigo = 2; codigo <= facturas; ++codigo)
        lineas += 1 + codigo % 4;
    return lineas;
}

// Gives one customer per 50 invoices, but never fewer than 100. For example, 10000 invoices give
// 200 customers, while 1000 give 100 because 20 is below the floor. asegurarFilas and rellenar
// both use this, so the expected count and the generated count agree.
qint64 GeneradorDatos::clientesPara(qint64 facturas)
{
    return std::max<qint64>(100, facturas / 50);
}

// Reads the connection's last error whatever call recorded it, and builds "que: number text" in
// error_. It returns false so that callers can write return fallo(...).
bool GeneradorDatos::fallo(const QString &que)
{
    const ErrorBD &e = conexion_.ultimoError();
    error_ = que + QStringLiteral(": ") + QString::number(e.numero) + QStringLiteral(" ") + e.texto;
    return false;
}

// The table name is concatenated unquoted; every caller in this file passes a literal name. If the
// result does not have exactly one row, salida is 0 and the method still returns true. It returns
// false only when the query itself fails.
bool GeneradorDatos::contar(const QString &tabla, qint64 &salida)
{
    TablaResultado r;
    if (!conexion_.consultar(QStringLiteral("SELECT COUNT(*) FROM ") + tabla, r))
        return fallo(QStringLiteral("No se han podido contar las filas de ") + tabla);
    salida = r.filas() == 1 ? r.columna(0).entero(0) : 0;
    return true;
}

bool GeneradorDatos::crearBaseDatos(const ParametrosConexion &parametros,
                                    const QString &carpetaEsquema)
{
    ParametrosConexion servidor = parametros;
    // The first connection names no database, because it may not exist yet.
    servidor.baseDatos.clear();
    if (!conexion_.conectar(servidor))
        return fallo(QStringLiteral("No se ha podido conectar con el servidor"));
    // IF NOT EXISTS keeps an existing database and its rows. utf8mb4 with the Spanish collation
    // holds the accented texts and ñ that the generators write.
    if (!conexion_.ejecutar(QStringLiteral("CREATE DATABASE IF NOT EXISTS ")
                            + identificador(parametros.baseDatos)
                            + QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_spanish_ci")))
        return fallo(QStringLiteral("No se ha podido crear la base de datos"));
    // Reconnects with the database selected, so the schema script's unqualified table names
    // resolve inside it.
    if (!conexion_.conectar(parametros))
        return fallo(QStringLiteral("No se ha podido conectar con la base de datos"));
    // The script adds only what is missing: a database made by an earlier version gets the
    // tables added since.
    EjecutorScript script(conexion_);
    const QString ruta = QDir(carpetaEsquema).filePath(QStringLiteral("crear_tablas.sql"));
    // On failure, error_ names the script path and the index of the failing statement as
    // EjecutorScript reports it, followed by that statement's error text.
    if (!script.ejecutarFichero(ruta)) {
        error_ = QStringLiteral("Error al ejecutar ") + ruta + QStringLiteral(" (sentencia ")
                + QString::number(script.sentenciaFallida()) + QStringLiteral("): ")
                + script.error().texto;
        return false;
    }
    return true;
}

bool GeneradorDatos::comprobarTablas()
{
    TablaResultado tablas;
    // Counts how many of the five named tables exist in the current schema. Any count other than
    // 5, including a half-created schema, is treated as a database without the program's tables.
    // The other tables the asegurar* methods touch are not checked here.
    if (!conexion_.consultar(u"SELECT COUNT(*) FROM information_schema.tables "
                             u"WHERE table_schema = DATABASE() "
                             u"AND table_name IN ('factura', 'tercero', 'facturadetalle', "
                             u"'registrofacturacion', 'cadenafacturacion')",
                             tablas))
        return fallo(QStringLiteral("No se han podido buscar las tablas"));
    if (tablas.columna(0).entero(0) != 5) {
        error_ = QStringLiteral("La base de datos no tiene las tablas del programa; "
                                "use --crear-bd para crearlas");
        return false;
    }
    return true;
}

// Flow: count the tables, return at once if they match, refuse if the data looks foreign, then
// refill and count again to confirm. rellenada may be null. Once rellenar succeeds, *rellenada
// becomes true even if the later check fails.
bool GeneradorDatos::asegurarFilas(qint64 facturas, bool *rellenada)
{
    if (rellenada)
        *rellenada = false;
    // clientesPara gives the number of customers the generator creates, so it is the target the
    // tercero count must match.
    const qint64 clientes = clientesPara(facturas);
    qint64 hayFacturas = 0;
    qint64 hayClientes = 0;
    if (!contar(QStringLiteral("factura"), hayFacturas)
        || !contar(QStringLiteral("tercero"), hayClientes))
        return false;
    qint64 lineas = 0;
    if (!contar(QStringLiteral("facturadetalle"), lineas))
        return false;
    // Only exact equality skips the work; too many rows trigger a refill just as too few do.
    if (hayFacturas == facturas && hayClientes == clientes && lineas == lineasPara(facturas))
        return true;
    // Only a database this program filled (or one without invoice lines) is emptied.
    TablaResultado marca;
    if (!conexion_.consultar(u"SELECT COUNT(*) FROM parametro WHERE nombre = 'quenvalia-bench'",
                             marca))
        return fallo(QStringLiteral("No se ha podido leer la tabla parametro"));
    // A database with invoice lines but no marker row in parametro is left alone. With an empty
    // facturadetalle the refill goes ahead without the marker, so a freshly created schema is
    // filled on the first run.
    if (lineas > 0 && marca.columna(0).entero(0) == 0) {
        error_ = QStringLiteral("La base de datos tiene líneas de factura que no ha generado la "
                                "medida: no parece una base de datos de medida y no se vacía");
        return false;
    }
    if (!rellenar(facturas))
        return false;
    if (rellenada)
        *rellenada = true;
    if (!contar(QStringLiteral("factura"), hayFacturas)
        || !contar(QStringLiteral("tercero"), hayClientes))
        return false;
    if (!contar(QStringLiteral("facturadetalle"), lineas))
        return false;
    // Counts again after filling, so that a refill that inserted a different number of rows is
    // reported with both the counts found and the counts expected.
    if (hayFacturas != facturas || hayClientes != clientes || lineas != lineasPara(facturas)) {
        error_ = QStringLiteral("El relleno ha dejado ") + QString::number(hayFacturas)
                + QStringLiteral(" facturas y ") + QString::number(hayClientes)
                + QStringLiteral(" clientes y ") + QString::number(lineas)
                + QStringLiteral(" líneas en lugar de ") + QString::number(facturas)
                + QStringLiteral(", ") + QString::number(clientes) + QStringLiteral(" y ")
                + QString::number(lineasPara(facturas));
        return false;
    }
    return true;
}

// Order: probe the Sequence engine, write the marker, empty the lines, invoices and customers (the
// reverse of their insertion), insert customers, invoices, ordinary lines and invoice 1's lines,
// fix invoice 1's header, then refresh the statistics. The marker is written before any table is
// emptied. If a later step fails, the next asegurarFilas still finds the marker and refills
// instead of refusing.
bool GeneradorDatos::rellenar(qint64 facturas)
{
    TablaResultado prueba;
    // A query on the one-row sequence table fails when the server has no Sequence engine. The
    // method then stops before anything is written.
    if (!conexion_.consultar(u"SELECT COUNT(*) FROM seq_1_to_1", prueba))
        return fallo(QStringLiteral("El servidor no ofrece el motor Sequence"));
    const qint64 clientes = clientesPara(facturas);
    if (!conexion_.ejecutar(u"INSERT IGNORE INTO parametro (nombre, valor) VALUES "
                            u"('quenvalia-bench', 'Base de datos de medida')"))
        return fallo(QStringLiteral("No se ha podido marcar la base de datos"));
    if (!conexion_.ejecutar(u"TRUNCATE TABLE facturadetalle"))
        return fallo(QStringLiteral("No se ha podido vaciar facturadetalle"));
    if (!conexion_.ejecutar(u"TRUNCATE TABLE factura"))
        return fallo(QStringLiteral("No se ha podido vaciar factura"));
    if (!conexion_.ejecutar(u"TRUNCATE TABLE tercero"))
        return fallo(QStringLiteral("No se ha podido vaciar tercero"));
    // Customers go first because the invoice statement takes its customer codes from clientes.
    // Invoices must exist before the line statement, which reads factura.
    if (!conexion_.ejecutar(sentenciaClientes(clientes)))
        return fallo(QStringLiteral("No se han podido generar los clientes"));
    if (!conexion_.ejecutar(sentenciaFacturas(facturas, clientes)))
        return fallo(QStringLiteral("No se han podido generar las facturas"));
    if (!conexion_.ejecutar(sentenciaLineas(facturas)))
        return fallo(QStringLiteral("No se han podido generar las líneas"));
    // Invoice 1's lines come after the ordinary lines, whose WHERE clause leaves that invoice out.
    // The UPDATE that follows replaces invoice 1's generated amounts with the sum of these 1000
    // lines.
    if (!conexion_.ejecutar(sentenciaFacturaGrande()))
        return fallo(QStringLiteral("No se han podido generar las líneas de la factura 1"));
    // The first invoice's header holds its lines' totals.
    if (!conexion_.ejecutar(u"UPDATE factura f JOIN (SELECT SUM(importe) base FROM facturadetalle "
                            u"WHERE codigofactura = 1) l SET f.baseimponible = l.base, "
                            u"f.importeiva = l.base * f.porcentajeiva / 100, "
                            u"f.importedescuento = l.base * f.porcentajedescuento / 100, "
                            u"f.importetotal = l.base - l.base * f.porcentajedescuento / 100 "
                            u"+ l.base * f.porcentajeiva / 100 WHERE f.codigo = 1"))
        return fallo(QStringLiteral("No se han podido calcular los totales de la factura 1"));
    // ANALYZE refreshes the index statistics after the bulk load, so the optimizer plans the
    // measured queries against the new table sizes.
    if (!conexion_.ejecutar(u"ANALYZE TABLE factura, tercero, facturadetalle"))
        return fallo(QStringLiteral("No se han podido analizar las tablas"));
    return true;
}

// familia, marca and modelo get their rows 1..20, 1..50 and 1..100 on every call, before the
// material count is compared. INSERT IGNORE leaves rows that are already present. material itself
// is rebuilt only when its count differs, and only then is *rellenada set.
bool GeneradorDatos::asegurarArticulos(qint64 articulos, bool *rellenada)
{
    if (rellenada)
        *rellenada = false;
    qint64 hay = 0;
    if (!contar(QStringLiteral("material"), hay))
        return false;
    // Each row holds the table, the name prefix and the row count. The count is spliced into the
    // sequence table name, so 'Marca ' with 50 gives Marca 1 to Marca 50 from seq_1_to_50.
    const char *tablas[][3] = {
            {"familia", "Familia ", "20"}, {"marca", "Marca ", "50"}, {"modelo", "Modelo ", "100"}};
    for (const auto &t : tablas) {
        if (!conexion_.ejecutar(QStringLiteral("INSERT IGNORE INTO ") + QLatin1String(t[0])
                                + QStringLiteral(" (codigo, nombre) SELECT seq, CONCAT('")
                                + QLatin1String(t[1]) + QStringLiteral("', seq) FROM seq_1_to_")
                                + QLatin1String(t[2])))
            return fallo(QStringLiteral("No se han podido generar las filas de ")
                         + QLatin1String(t[0]));
    }
    if (hay == articulos)
        return true;
    // Suppliers: the generated third parties of type "Otro" (every 25th).
    qint64 terceros = 0;
    if (!contar(QStringLiteral("tercero"), terceros))
        return false;
    // Only every 25th third party is of type 'Otro', so there is one supplier per 25 third
    // parties, with at least one. For example, 200 third parties give 8 suppliers, codes 25 to
    // 200. Fewer than 25 give 1.
    const qint64 proveedores = std::max<qint64>(1, terceros / 25);
    if (!conexion_.ejecutar(u"TRUNCATE TABLE material"))
        return fallo(QStringLiteral("No se ha podido vaciar material"));
    if (!conexion_.ejecutar(sentenciaArticulos(articulos, proveedores)))
        return fallo(QStringLiteral("No se han podido generar los artículos"));
    if (!conexion_.ejecutar(u"ANALYZE TABLE material, familia, marca, modelo"))
        return fallo(QStringLiteral("No se han podido analizar las tablas"));
    if (rellenada)
        *rellenada = true;
    return true;
}

// Technicians 1 to 20 are inserted with INSERT IGNORE on every call. The work orders count as
// complete when partetrabajo holds partes rows and both detail tables hold lineasParteGrande +
// lineasParteImpreso rows. Only the two orders parteGrande and parteImpreso get tasks and
// materials. The orders need existing customers and articles, whose counts bound the generated
// codes.
bool GeneradorDatos::asegurarPartes(qint64 partes, bool *rellenada)
{
    if (rellenada)
        *rellenada = false;
    if (!conexion_.ejecutar(u"INSERT IGNORE INTO tecnico (codigo, nombre) SELECT seq, "
                            u"CONCAT('Técnico ', seq) FROM seq_1_to_20"_s))
        return fallo(QStringLiteral("No se han podido generar los técnicos"));
    qint64 hay = 0;
    qint64 tareas = 0;
    qint64 materiales = 0;
    if (!contar(QStringLiteral("partetrabajo"), hay)
        || !contar(QStringLiteral("partetrabajodetalle"), tareas)
        || !contar(QStringLiteral("partetrabajomaterial"), materiales))
        return false;
    const qint64 lineasEsperadas = lineasParteGrande + lineasParteImpreso;
    // The quick exit checks all three counts. A changed line constant alone is enough to rebuild
    // every work order.
    if (hay == partes && tareas == lineasEsperadas && materiales == lineasEsperadas)
        return true;
    qint64 clientes = 0;
    qint64 articulos = 0;
    if (!contar(QStringLiteral("tercero"), clientes)
        || !contar(QStringLiteral("material"), articulos))
        return false;
    // Customer and article codes are drawn as 1 + seq % count. With a count of 0 that expression
    // gives NULL, so the method stops with an error instead.
    if (clientes == 0 || articulos == 0)
        return fallo(QStringLiteral("Faltan los clientes o los artículos de los partes"));
    // All three work-order tables are emptied before any insert, so orders, tasks and materials
    // are rebuilt together.
    for (const char *tabla : {"partetrabajo", "partetrabajodetalle", "partetrabajomaterial"}) {
        if (!conexion_.ejecutar(u"TRUNCATE TABLE "_s + QLatin1String(tabla)))
            return fallo(QStringLiteral("No se ha podido vaciar ") + QLatin1String(tabla));
    }
    // One to three technicians each; the other places hold the indeterminate one (code 1).
    const QString sql
            = QStringLiteral(
                      "INSERT INTO partetrabajo (codigo, numero, fecha, codigocliente, tecnico1, "
                      "tecnico2, "
                      "tecnico3, tecnico4, tecnico5, tecnico6, totalhoras, horasextra, "
                      "horaentrada, "
                      "horasalida, facturado, descontado, desplazamiento, ubicacion, observacion) "
                      "SELECT seq, seq, DATE '2020-01-01' + INTERVAL (seq %% 2500) DAY, 1 + seq %% "
                      "%1, "
                      "2 + seq %% 19, IF(seq %% 3 = 0, 1, 2 + (seq * 7) %% 19), "
                      "IF(seq %% 5 = 0, 2 + (seq * 11) %% 19, 1), 1, 1, 1, 0.5 * (1 + seq %% 8), "
                      "0, "
                      "SEC_TO_TIME(8 * 3600 + (seq %% 16) * 1800), "
                      "SEC_TO_TIME(8 * 3600 + (seq %% 16) * 1800 + 1800 * (1 + seq %% 8)), "
                      "IF(seq %% 4 = 0, 'S', 'N'), 'N', IF(seq %% 2 = 0, 'S', 'N'), "
                      "CONCAT('Planta ', seq %% 5), CONCAT('Parte generado ', seq) FROM "
                      "seq_1_to_%2")
                      .arg(clientes)
                      .arg(partes);
    // The SQL writes its modulo signs as %% so that arg sees only %1 (clientes) and %2 (partes) as
    // placeholders. The copy then turns %% back into %, and the copy is needed because sql is
    // const. For example, seq 3 enters at 8 * 3600 + 3 * 1800 seconds (9:30), works 0.5 * 4 = 2
    // hours and leaves at 11:30. tecnico1 is always 2 to 20, while tecnico4 to tecnico6 stay 1.
    if (!conexion_.ejecutar(QString(sql).replace(u"%%"_s, u"%"_s)))
        return fallo(QStringLiteral("No se han podido generar los partes"));
    // Runs once for each pair of order code and line count. Tasks get equipment EQ-0 to EQ-39 and
    // hours from 0.25 to 1.5. Materials cycle through the articles with importe = unidades *
    // precio. For example, seq 4 gives 2 units at 6.5, so importe is 13.
    for (const auto &[parte, cuantas] : {std::pair {parteGrande, lineasParteGrande},
                                         std::pair {parteImpreso, lineasParteImpreso}}) {
        const QString codigo = QString::number(parte);
        const QString lineas = QString::number(cuantas);
        // Every seventh task has a description long enough to take two lines on paper.
        if (!conexion_.ejecutar(
                    u"INSERT INTO partetrabajodetalle (codigopartetrabajo, codigoequipo, "
                    u"descripcion, horas) SELECT "_s
                    + codigo
                    + u", CONCAT('EQ-', seq % 40), CONCAT('Tarea realizada número ', seq, "
                      u"IF(seq % 7 = 0, ': revisión completa del equipo, limpieza interior, "
                      u"actualización del sistema y comprobación de las copias de seguridad "
                      u"del cliente', '')), 0.25 * (1 + seq % 6) FROM seq_1_to_"_s
                    + lineas))
            return fallo(QStringLiteral("No se han podido generar las tareas"));
        if (!conexion_.ejecutar(
                    u"INSERT INTO partetrabajomaterial (codigopartetrabajo, codigomaterial, "
                    u"numalbaran, observacion, unidades, precio, importe) SELECT "_s
                    + codigo + u", 1 + seq % "_s + QString::number(articulos)
                    + u", CONCAT('A-', seq), CONCAT('Material número ', seq), 1 + seq % 3, "
                      u"2.5 + seq % 40, (1 + seq % 3) * (2.5 + seq % 40) FROM seq_1_to_"_s
                    + lineas))
            return fallo(QStringLiteral("No se han podido generar los materiales"));
    }
    if (!conexion_.ejecutar(u"ANALYZE TABLE partetrabajo, partetrabajodetalle, "
                            u"partetrabajomaterial, tecnico"_s))
        return fallo(QStringLiteral("No se han podido analizar las tablas"));
    if (rellenada)
        *rellenada = true;
    return true;
}

// Rebuilds entradasalida only when its row count differs. Entry dates are offset by seq % 2500
// days. Every third entry has no exit, technician or resolution. The others leave 1 + seq % 10
// days later at 17:00: seq 4 enters at offset 4 and leaves at offset 9, five days later. rellenada
// is set only after a rebuild.
bool GeneradorDatos::asegurarEntradas(qint64 entradas, bool *rellenada)
{
    if (rellenada)
        *rellenada = false;
    qint64 hay = 0;
    if (!contar(QStringLiteral("entradasalida"), hay))
        return false;
    if (hay == entradas)
        return true;
    qint64 clientes = 0;
    if (!contar(QStringLiteral("tercero"), clientes))
        return false;
    // The third-party code is 1 + seq % clientes, which needs at least one customer.
    if (clientes == 0)
        return fallo(QStringLiteral("Faltan los clientes de las entradas"));
    if (!conexion_.ejecutar(u"TRUNCATE TABLE entradasalida"_s))
        return fallo(QStringLiteral("No se ha podido vaciar entradasalida"));
    // Technicians 2 to 20 (1 is the indeterminate one); one entry in three still in the
    // workshop, the others returned one to ten days later.
    if (!conexion_.ejecutar(
                u"INSERT INTO entradasalida (codigo, codigoterceroentrada, incidencia, "
                u"fechaentrada, fechasalida, codigotecnicoentrada, codigotecnicosalida, "
                u"resolucion, tarea, equipo) SELECT seq, 1 + seq % "_s
                + QString::number(clientes)
                + u", CONCAT('Incidencia del equipo ', seq, ': no arranca o va lento'), "
                  u"TIMESTAMP '2020-01-01 09:00:00' + INTERVAL (seq % 2500) DAY, "
                  u"IF(seq % 3 = 0, NULL, TIMESTAMP '2020-01-01 17:00:00' + INTERVAL "
                  u"(seq % 2500 + 1 + seq % 10) DAY), 2 + seq % 19, "
                  u"IF(seq % 3 = 0, NULL, 2 + (seq * 7) % 19), "
                  u"IF(seq % 3 = 0, NULL, CONCAT('Reparado y probado: ', seq)), "
                  u"'Diagnóstico y presupuesto', CONCAT('Equipo ', seq % 500) FROM seq_1_to_"_s
                + QString::number(entradas)))
        return fallo(QStringLiteral("No se han podido generar las entradas"));
    if (!conexion_.ejecutar(u"ANALYZE TABLE entradasalida"_s))
        return fallo(QStringLiteral("No se han podido analizar las tablas"));
    if (rellenada)
        *rellenada = true;
    return true;
}

// Rebuilds incidencia only when its row count differs. Estado, tipo and prioridad cycle through 9,
// 5 and 3 values, and the technician through 1 to 20. Every third incident has completado 100, a
// resolution and a resolution time two days and four hours after fecha; the rest have 10 * (seq %
// 10). For example, seq 7 gets estado 'Desestimada', completado 70 and no resolution.
bool GeneradorDatos::asegurarIncidencias(qint64 incidencias, bool *rellenada)
{
    if (rellenada)
        *rellenada = false;
    qint64 hay = 0;
    if (!contar(QStringLiteral("incidencia"), hay))
        return false;
    if (hay == incidencias)
        return true;
    qint64 clientes = 0;
    if (!contar(QStringLiteral("tercero"), clientes))
        return false;
    if (clientes == 0)
        return fallo(QStringLiteral("Faltan los clientes de las incidencias"));
    if (!conexion_.ejecutar(u"TRUNCATE TABLE incidencia"_s))
        return fallo(QStringLiteral("No se ha podido vaciar incidencia"));
    // Technicians 1 to 20; every third one resolved a few days after it came in.
    if (!conexion_.ejecutar(
                u"INSERT INTO incidencia (codigo, fecha, codigocliente, asunto, incidencia, "
                u"estado, tipo, prioridad, codigotecnico, contacto, completado, fecharesolucion, "
                u"incidenciaresolucion, aceptada) SELECT seq, TIMESTAMP '2020-01-01 09:00:00' + "
                u"INTERVAL (seq % 2500) DAY, 1 + seq % "_s
                + QString::number(clientes)
                + u", CONCAT('Incidencia ', seq), CONCAT('El equipo ', seq % 500, ' no arranca "
                  u"desde esta mañana'), ELT(1 + seq % 9, 'En curso', 'Resuelto', 'Resuelto "
                  u"pendiente confirmación', 'Resuelto pendiente envío', 'Pendiente más "
                  u"información', 'Pendiente valoración', 'Pendiente tarea técnica', "
                  u"'Desestimada', 'Otro'), ELT(1 + seq % 5, 'Asistencia técnica', "
                  u"'Mantenimiento', 'Garantía', 'Sugerencia de mejora', 'Otro'), ELT(1 + seq % "
                  u"3, 'Baja', 'Media', 'Alta'), 1 + seq % 20, CONCAT('Contacto ', seq % 300), "
                  u"IF(seq % 3 = 0, 100, 10 * (seq % 10)), IF(seq % 3 = 0, TIMESTAMP "
                  u"'2020-01-03 13:00:00' + INTERVAL (seq % 2500) DAY, NULL), IF(seq % 3 = 0, "
                  u"'Resuelta en remoto', NULL), IF(seq % 3 = 0, 'S', 'N') FROM seq_1_to_"_s
                + QString::number(incidencias)))
        return fallo(QStringLiteral("No se han podido generar las incidencias"));
    if (!conexion_.ejecutar(u"ANALYZE TABLE incidencia"_s))
        return fallo(QStringLiteral("No se han podido analizar las tablas"));
    if (rellenada)
        *rellenada = true;
    return true;
}

// caja and gasto are compared and rebuilt separately, so a database where only one count differs
// rewrites only that table. The third-party check comes before any comparison, so it fails even
// when both counts already match.
bool GeneradorDatos::asegurarTesoreria(qint64 filas, bool *rellenada)
{
    if (rellenada)
        *rellenada = false;
    qint64 asientos = 0;
    qint64 gastos = 0;
    qint64 terceros = 0;
    if (!contar(QStringLiteral("caja"), asientos) || !contar(QStringLiteral("gasto"), gastos)
        || !contar(QStringLiteral("tercero"), terceros))
        return false;
    if (terceros == 0)
        return fallo(QStringLiteral("Faltan los terceros de los gastos"));
    const QString n = QString::number(filas);
    // Entries are 30 minutes apart. For example, 100000 entries span 3,000,000 minutes, some 2083
    // days. saldo is importe signed by its kind: seq 3 is a 'Gasto' of 8 with saldo -8.
    if (asientos != filas) {
        if (!conexion_.ejecutar(u"TRUNCATE TABLE caja"_s))
            return fallo(QStringLiteral("No se ha podido vaciar caja"));
        // One in three is money out; entries spread over some six years, every 30 minutes.
        if (!conexion_.ejecutar(
                    u"INSERT INTO caja (codigo, fecha, concepto, importe, tipo, saldo, "
                    u"codigotecnico) SELECT seq, TIMESTAMP '2020-01-01 08:00:00' + INTERVAL "
                    u"(seq * 30) MINUTE, CONCAT('Asiento de caja ', seq), 5 + seq % 200, "
                    u"IF(seq % 3 = 0, 'Gasto', 'Ingreso'), IF(seq % 3 = 0, -1.0, 1.0) * (5 + seq % "
                    u"200), 1 + seq % 20 FROM seq_1_to_"_s
                    + n))
            return fallo(QStringLiteral("No se han podido generar los asientos de caja"));
    }
    // Expenses cycle through every third party, not only the 'Otro' ones. importe2 is 0 to 6, and
    // fechavencimiento falls 30 days after fecha.
    if (gastos != filas) {
        if (!conexion_.ejecutar(u"TRUNCATE TABLE gasto"_s))
            return fallo(QStringLiteral("No se ha podido vaciar gasto"));
        if (!conexion_.ejecutar(
                    u"INSERT INTO gasto (codigo, fecha, codigoproveedor, tipo, importe, importe2, "
                    u"numfactura, pagado, contabiliza, asesor, fechavencimiento, numexpediente) "
                    u"SELECT seq, DATE '2020-01-01' + INTERVAL (seq % 2500) DAY, 1 + seq % "_s
                    + QString::number(terceros)
                    + u", ELT(1 + seq % 5, 'Agua', 'Luz', 'Teléfono', 'Alquiler', 'Asesoría'), 10 "
                      u"+ seq % 900, seq % 7, CONCAT('F-', seq), IF(seq % 2 = 0, 'S', 'N'), 'S', "
                      u"'S', DATE '2020-01-31' + INTERVAL (seq % 2500) DAY, CONCAT('EXP-', seq % "
                      u"1000) FROM seq_1_to_"_s
                    + n))
            return fallo(QStringLiteral("No se han podido generar los gastos"));
    }
    // When neither table was rebuilt, the method returns without running ANALYZE and leaves
    // *rellenada false.
    if (asientos == filas && gastos == filas)
        return true;
    if (!conexion_.ejecutar(u"ANALYZE TABLE caja, gasto"_s))
        return fallo(QStringLiteral("No se han podido analizar las tablas"));
    if (rellenada)
        *rellenada = true;
    return true;
}

// Needs at least 25 third parties, so that code 25, the first 'Otro', exists, and at least one
// article. Only facturaProveedorGrande gets lines, so the expected line count is
// lineasFacturaProveedorGrande, whatever facturas is. Supplier codes are 25 * (1 + seq % (terceros
// / 25)). For example, 200 third parties and seq 10 give 25 * (1 + 2) = 75. Unlike customer
// invoices, the unpaid ones here have a NULL importecobrado.
bool GeneradorDatos::asegurarFacturasProveedor(qint64 facturas, bool *rellenada)
{
    if (rellenada)
        *rellenada = false;
    qint64 hay = 0;
    qint64 lineas = 0;
    if (!contar(QStringLiteral("facturaproveedor"), hay)
        || !contar(QStringLiteral("facturaproveedordetalle"), lineas))
        return false;
    if (hay == facturas && lineas == lineasFacturaProveedorGrande)
        return true;
    qint64 terceros = 0;
    qint64 articulos = 0;
    if (!contar(QStringLiteral("tercero"), terceros)
        || !contar(QStringLiteral("material"), articulos))
        return false;
    if (terceros < 25 || articulos == 0)
        return fallo(QStringLiteral("Faltan los proveedores o los artículos de las facturas de "
                                    "proveedores"));
    // Both tables are emptied together, because the line count is checked only against the one
    // large invoice.
    for (const char *tabla : {"facturaproveedor", "facturaproveedordetalle"}) {
        if (!conexion_.ejecutar(u"TRUNCATE TABLE "_s + QLatin1String(tabla)))
            return fallo(QStringLiteral("No se ha podido vaciar ") + QLatin1String(tabla));
    }
    // The suppliers are those of the articles: the third parties of type "Otro" (every 25th).
    // Amounts follow the invoice rules; some paid in full, some in part, some not at all.
    const QString proveedores = QString::number(terceros / 25);
    if (!conexion_.ejecutar(
                u"INSERT INTO facturaproveedor (codigo, numero, fecha, codigoproveedor, "
                u"baseimponible, porcentajeiva, importeiva, porcentajedescuento, "
                u"importedescuento, importetotal, cobrado, importecobrado, observacion, "
                u"contabiliza, imprimida, enviada, fechavencimiento, codusuarioa, fechaa) "
                u"SELECT seq, CONCAT('FP-', anio, '-', LPAD(seq, 7, '0')), fecha, 25 * (1 + seq "
                u"% "_s
                + proveedores
                + u"), base, iva, base * iva / 100, dto, base * dto / 100, total, "
                  u"IF(seq % 3 = 1, 'S', 'N'), CASE WHEN seq % 3 = 1 THEN total "
                  u"WHEN seq % 3 = 2 THEN total / 2 ELSE NULL END, "
                  u"IF(seq % 6 = 0, CONCAT('Pedido ', seq % 900, ' del almacén'), NULL), "
                  u"IF(seq % 7 = 0, 'N', 'S'), 'N', 'N', "
                  u"IF(seq % 13 = 0, NULL, fecha + INTERVAL 60 DAY), 1, fecha "
                  u"FROM (SELECT s.*, base - base * dto / 100 + base * iva / 100 AS total "
                  u"FROM (SELECT seq, 2020 + seq % 7 AS anio, "
                  u"TIMESTAMP(MAKEDATE(2020 + seq % 7, 1 + seq * 53 % 365), "
                  u"SEC_TO_TIME(28800 + seq * 89 % 36000)) AS fecha, "
                  u"(seq * 6271 % 200000) / 100e0 AS base, "
                  u"CASE seq % 4 WHEN 2 THEN 10e0 WHEN 3 THEN 4e0 ELSE 21e0 END AS iva, "
                  u"IF(seq % 8 = 0, 3e0, 0e0) AS dto FROM seq_1_to_"_s
                + QString::number(facturas) + u") s) t"_s))
        return fallo(QStringLiteral("No se han podido generar las facturas de proveedores"));
    // The first one's lines, each with an article (the window's lines are joined to theirs),
    // and its header holding their totals.
    const QString grande = QString::number(facturaProveedorGrande);
    // Lines cycle through the articles by seq * 7. cantidad runs 1 to 12, precio is seq % 89 +
    // 0.35 and every ninth line is 5% off. For example, seq 9 gives 10 * 9.35 * 0.95 = 88.825.
    if (!conexion_.ejecutar(
                u"INSERT INTO facturaproveedordetalle (codigofactura, codigomaterial, concepto, "
                u"cantidad, precio, porcentajedto, importe, codusuarioa, fechaa) SELECT "_s
                + grande + u", 1 + seq * 7 % "_s + QString::number(articulos)
                + u", CONCAT('Artículo del pedido ', seq), 1 + seq % 12, (seq % 89) + 0.35e0, "
                  u"IF(seq % 9 = 0, 5e0, 0e0), (1 + seq % 12) * ((seq % 89) + 0.35e0) * "
                  u"IF(seq % 9 = 0, 0.95e0, 1e0), 1, NOW() FROM seq_1_to_"_s
                + QString::number(lineasFacturaProveedorGrande)))
        return fallo(QStringLiteral("No se han podido generar las líneas de la factura de "
                                    "proveedor 1"));
    // Replaces the large invoice's generated amounts with the sum of its lines. The discount and
    // VAT percentages written by the insert are kept, and total = base - discount + VAT, the same
    // formula as the insert.
    if (!conexion_.ejecutar(u"UPDATE facturaproveedor f JOIN (SELECT SUM(importe) base FROM "
                            u"facturaproveedordetalle WHERE codigofactura = "_s
                            + grande
                            + u") l SET f.baseimponible = l.base, "
                              u"f.importeiva = l.base * f.porcentajeiva / 100, "
                              u"f.importedescuento = l.base * f.porcentajedescuento / 100, "
                              u"f.importetotal = l.base - l.base * f.porcentajedescuento / 100 "
                              u"+ l.base * f.porcentajeiva / 100 WHERE f.codigo = "_s
                            + grande))
        return fallo(QStringLiteral("No se han podido calcular los totales de la factura de "
                                    "proveedor 1"));
    if (!conexion_.ejecutar(u"ANALYZE TABLE facturaproveedor, facturaproveedordetalle"_s))
        return fallo(QStringLiteral("No se han podido analizar las tablas"));
    if (rellenada)
        *rellenada = true;
    return true;
}

// Rebuilds contacto only when its count differs. The derived table s builds each name from seq:
// the first name by seq % 12, the first surname by seq DIV 12 % 10 and the second by seq DIV 120 %
// 10. For example, seq 13 gives María Fernández Ibáñez. The LEFT JOIN matches only when seq % 3 =
// 0: with 200 third parties, seq 3 links to code 4 and copies its name, email, address and phone.
// The other contacts get invented company data and a NULL codigotercero.
bool GeneradorDatos::asegurarContactos(qint64 contactos, bool *rellenada)
{
    if (rellenada)
        *rellenada = false;
    qint64 hay = 0;
    qint64 terceros = 0;
    if (!contar(QStringLiteral("contacto"), hay) || !contar(QStringLiteral("tercero"), terceros))
        return false;
    if (hay == contactos)
        return true;
    if (terceros == 0)
        return fallo(QStringLiteral("Faltan los terceros de los contactos"));
    if (!conexion_.ejecutar(u"TRUNCATE TABLE contacto"_s))
        return fallo(QStringLiteral("No se ha podido vaciar contacto"));
    // Spanish names (first name and two surnames), most columns of the window filled; every
    // third contact belongs to a third party, whose name the contact's name ends with.
    if (!conexion_.ejecutar(
                u"INSERT INTO contacto (codigo, nombre, telefonoparticular1, movilempresa1, "
                u"movilempresa2, emailparticular1, emailempresa1, direccionparticular, "
                u"direccionempresa, horariotrabajo, empresa, webparticular, webempresa, "
                u"fechaalta, ubicacion, extension1, telefonoempresa1, telefonoempresa2, "
                u"movilparticular1, movilparticular3, fax1, codigotercero, observacion, tipo, "
                u"cargo, codusuarioa, fechaa) "
                u"SELECT seq, LEFT(IF(t.codigo IS NULL, persona, CONCAT(persona, ' (', t.nombre, "
                u"')')), 100), CONCAT('9', 1 + seq % 8, LPAD(seq * 7919 % 10000000, 7, '0')), "
                u"CONCAT('6', LPAD(seq * 104729 % 100000000, 8, '0')), "
                u"IF(seq % 4 = 0, CONCAT('7', LPAD(seq * 1299709 % 100000000, 8, '0')), NULL), "
                u"CONCAT(LOWER(nombrepila), '.', seq, '@correo.example'), "
                u"IF(t.codigo IS NULL, CONCAT(LOWER(nombrepila), seq, '@empresa', seq % 700, "
                u"'.example'), t.email), "
                u"CONCAT(ELT(1 + seq % 6, 'C/ Alcalá', 'C/ Larios', 'Avda. Diagonal', "
                u"'C/ Uría', 'Paseo de Sagasta', 'C/ Real'), ', ', 1 + seq % 140, ', ', "
                u"LPAD(1000 + seq % 51000, 5, '0'), ' ', ELT(1 + seq % 6, 'Madrid', 'Málaga', "
                u"'Barcelona', 'Oviedo', 'Zaragoza', 'A Coruña')), "
                u"IF(t.codigo IS NULL, CONCAT('Polígono Industrial ', seq % 90, ', nave ', "
                u"1 + seq % 30), CONCAT(t.direccion, ' ', LPAD(t.cp, 5, '0'), ' ', t.poblacion, "
                u"' (', t.provincia, ')')), "
                u"ELT(1 + seq % 3, 'De 8:00 a 15:00', 'De 9:00 a 14:00 y de 16:00 a 19:00', "
                u"'De lunes a jueves de 8:30 a 17:30'), "
                u"IF(t.codigo IS NULL, CONCAT('Empresa ', seq % 700), t.nombre), "
                u"IF(seq % 5 = 0, CONCAT('https://', LOWER(nombrepila), seq, '.example'), "
                u"NULL), CONCAT('https://www.empresa', seq % 700, '.example'), "
                u"TIMESTAMP('2012-01-02') + INTERVAL seq % 5000 DAY, "
                u"ELT(1 + seq % 4, 'Oficina central', 'Almacén', 'Delegación norte', 'Tienda'), "
                u"100 + seq % 900, IF(t.codigo IS NULL, CONCAT('9', 1 + seq % 8, "
                u"LPAD(seq * 31 % 10000000, 7, '0')), t.telefono), "
                u"IF(seq % 3 = 0, CONCAT('9', 1 + seq % 8, LPAD(seq * 37 % 10000000, 7, '0')), "
                u"NULL), CONCAT('6', LPAD(seq * 15485863 % 100000000, 8, '0')), "
                u"IF(seq % 7 = 0, CONCAT('6', LPAD(seq * 433 % 100000000, 8, '0')), NULL), "
                u"IF(seq % 2 = 0, CONCAT('9', 1 + seq % 8, LPAD(seq * 41 % 10000000, 7, "
                u"'0')), NULL), t.codigo, "
                u"IF(seq % 4 = 0, CONCAT('Llamar preferiblemente por la mañana; atiende ', "
                u"'los pedidos de la zona ', seq % 40), NULL), "
                u"IF(t.codigo IS NULL, ELT(1 + seq % 2, 'Interno', 'Otro'), 'Externo'), "
                u"ELT(1 + seq % 7, 'Gerente', 'Administración', 'Compras', 'Comercial', "
                u"'Responsable de informática', 'Contabilidad', 'Recepción'), 1, "
                u"TIMESTAMP('2012-01-02') + INTERVAL seq % 5000 DAY "
                u"FROM (SELECT seq, ELT(1 + seq % 12, 'Antonio', 'María', 'José', 'Carmen', "
                u"'Francisco', 'Lucía', 'Javier', 'Elena', 'Manuel', 'Isabel', 'David', "
                u"'Begoña') AS nombrepila, CONCAT(ELT(1 + seq % 12, 'Antonio', 'María', 'José', "
                u"'Carmen', 'Francisco', 'Lucía', 'Javier', 'Elena', 'Manuel', 'Isabel', "
                u"'David', 'Begoña'), ' ', ELT(1 + seq DIV 12 % 10, 'García', 'Fernández', "
                u"'González', 'Rodríguez', 'López', 'Martínez', 'Sánchez', 'Pérez', 'Gómez', "
                u"'Muñoz'), ' ', ELT(1 + seq DIV 120 % 10, 'Ibáñez', 'Castillo', 'Ortega', "
                u"'Núñez', 'Vidal', 'Herrero', 'Peña', 'Soler', 'Etxeberria', 'Ferrer')) AS "
                u"persona FROM seq_1_to_"_s
                + QString::number(contactos)
                + u") s LEFT JOIN tercero t ON seq % 3 = 0 AND t.codigo = 1 + seq % "_s
                + QString::number(terceros)))
        return fallo(QStringLiteral("No se han podido generar los contactos"));
    // Statistics are refreshed after the single bulk insert.
    if (!conexion_.ejecutar(u"ANALYZE TABLE contacto"_s))
        return fallo(QStringLiteral("No se han podido analizar las tablas"));
    if (rellenada)
        *rellenada = true;
    return true;
}

// Counts proyectoGrande's tasks and how many of them are done. A task count of
// tareasProyectoGrande with half of them done means nothing needs doing. SUM over no rows is NULL,
// and its toLongLong reads 0. On a rebuild both tables are emptied completely, not just this
// project. The code is bound as the named parameter :pCodigo.
bool GeneradorDatos::asegurarProyecto(bool *rellenada)
{
    if (rellenada)
        *rellenada = false;
    TablaResultado hay;
    if (!conexion_.consultar(u"SELECT COUNT(*), SUM(realizada = 'S') FROM proyectodetalle WHERE "
                             u"codigoproyecto = :pCodigo"_s,
                             {{u"pCodigo"_s, proyectoGrande}}, hay))
        return fallo(QStringLiteral("No se han podido contar las tareas del proyecto"));
    if (hay.valor(0, hay.columna(0).nombre()).toLongLong() == tareasProyectoGrande
        && hay.valor(0, hay.columna(1).nombre()).toLongLong() == tareasProyectoGrande / 2)
        return true;
    for (const char *tabla : {"proyecto", "proyectodetalle"}) {
        if (!conexion_.ejecutar(u"TRUNCATE TABLE "_s + QLatin1String(tabla)))
            return fallo(QStringLiteral("No se ha podido vaciar ") + QLatin1String(tabla));
    }
    if (!conexion_.ejecutar(u"INSERT INTO proyecto (codigo, nombre, codigocliente, fecha, "
                            u"observacion) VALUES (:pCodigo, 'Proyecto de la medida', 1, "
                            u"'2026-01-01', 'Generado')"_s,
                            {{u"pCodigo"_s, proyectoGrande}}))
        return fallo(QStringLiteral("No se ha podido generar el proyecto"));
    // realizada is 'S' for even seq. Of 1..n there are n / 2 even numbers, rounded down (7 tasks
    // give 3), which matches the integer division in the check above. Every fifth task has a
    // second text line.
    if (!conexion_.ejecutar(
                u"INSERT INTO proyectodetalle (codigoproyecto, realizada, fechaalta, tarea, "
                u"fecharesolucion, observacion) SELECT :pCodigo, IF(seq % 2 = 0, 'S', 'N'), "
                u"DATE '2026-01-01' + INTERVAL (seq % 300) DAY, CONCAT('Tarea número ', seq, "
                u"IF(seq % 5 = 0, '\ncon una segunda línea de detalle', '')), IF(seq % 2 = 0, "
                u"NULL, DATE '2026-02-01' + INTERVAL (seq % 300) DAY), CONCAT('Observación ', "
                u"seq) FROM seq_1_to_"_s
                        + QString::number(tareasProyectoGrande),
                {{u"pCodigo"_s, proyectoGrande}}))
        return fallo(QStringLiteral("No se han podido generar las tareas del proyecto"));
    if (!conexion_.ejecutar(u"ANALYZE TABLE proyecto, proyectodetalle"_s))
        return fallo(QStringLiteral("No se han podido analizar las tablas"));
    if (rellenada)
        *rellenada = true;
    return true;
}

// Gives one record per 20 documents, but at least 1. For example, 1000 documents give 50 records,
// and 10 give 1.
qint64 GeneradorDatos::registrosDocumentos(qint64 documentos)
{
    return std::max<qint64>(1, documentos / 20);
}

// The table counts as ready when documento has exactly documentos rows and almacenados of them are
// stored in the database with exactly tamanoDocumento bytes. Otherwise every row is rewritten:
// first all documents with no content and guardarbd 'N', then codes 1 to almacenados filled one
// UPDATE at a time.
bool GeneradorDatos::asegurarDocumentos(qint64 documentos, qint64 almacenados, bool *rellenada)
{
    if (rellenada)
        *rellenada = false;
    qint64 hay = 0;
    if (!contar(QStringLiteral("documento"), hay))
        return false;
    TablaResultado guardados;
    if (!conexion_.consultar(u"SELECT COUNT(*) FROM documento WHERE guardarbd = 'S' AND "
                             u"LENGTH(documento) = "_s
                                     + QString::number(tamanoDocumento),
                             guardados))
        return fallo(QStringLiteral("No se han podido contar los documentos guardados"));
    // A stored document of a different size fails the check, so a change in tamanoDocumento
    // rebuilds the table.
    if (hay == documentos && guardados.columna(0).entero(0) == almacenados)
        return true;
    if (!conexion_.ejecutar(u"TRUNCATE TABLE documento"_s))
        return fallo(QStringLiteral("No se ha podido vaciar documento"));
    // Window by seq % 5, record by seq DIV 5: about four documents on each record.
    if (!conexion_.ejecutar(
                u"INSERT INTO documento (codigo, nombre, version, fechaalta, ruta, guardarbd, "
                u"caracteristicas, documento, codigoregistro, ventana, codusuarioa, fechaa) "
                u"SELECT seq, CONCAT(ELT(1 + seq % 5, 'Contrato de mantenimiento ', "
                u"'Presupuesto firmado ', 'Albarán escaneado ', 'Fotografía del equipo ', "
                u"'Certificado de garantía '), seq), CONCAT('1.', seq % 4), "
                u"TIMESTAMP('2015-03-02 10:00:00') + INTERVAL seq % 3000 DAY, "
                u"CONCAT('C:/Documentos/', ELT(1 + seq % 5, 'Facturas', 'Contactos', 'Cobros', "
                u"'Notas', 'Recursos'), '/documento', seq, "
                u"ELT(1 + seq % 3, '.pdf', '.jpg', '.docx')), 'N', "
                u"IF(seq % 3 = 0, CONCAT('Recibido por correo el ', seq % 28 + 1, ' de marzo'), "
                u"NULL), NULL, 1 + seq DIV 5 % "_s
                + QString::number(registrosDocumentos(documentos)) + u", ELT(1 + seq % 5, '"_s
                + QString::fromUtf16(ventanaDocumentos)
                + u"', 'Contactos', 'Cobros', 'Notas', 'Recursos'), 1, NOW() FROM seq_1_to_"_s
                + QString::number(documentos)))
        return fallo(QStringLiteral("No se han podido generar los documentos"));
    // The stored ones: the same random bytes for the same run of the generator.
    QRandomGenerator azar(20240611);
    // The buffer is reused for every document. Each pass overwrites it through fillRange, in
    // 32-bit words.
    QByteArray contenido(tamanoDocumento, Qt::Uninitialized);
    // The generator's fixed seed gives the same stream on every run. Each document takes the next
    // block, so documents differ from one another but match between runs. The UPDATE also sets
    // guardarbd to 'S' and replaces the path, so the check above counts the row as stored.
    for (qint64 codigo = 1; codigo <= almacenados; ++codigo) {
        azar.fillRange(reinterpret_cast<quint32 *>(contenido.data()),
                       contenido.size() / qsizetype(sizeof(quint32)));
        if (!conexion_.ejecutar(u"UPDATE documento SET documento = :pDocumento, guardarbd = 'S', "
                                u"ruta = CONCAT('documento', codigo, '.pdf') WHERE codigo = "
                                u":pCodigo"_s,
                                {{u"pDocumento"_s, contenido}, {u"pCodigo"_s, codigo}}))
            return fallo(QStringLiteral("No se han podido guardar los documentos"));
    }
    if (!conexion_.ejecutar(u"ANALYZE TABLE documento"_s))
        return fallo(QStringLiteral("No se han podido analizar las tablas"));
    if (rellenada)
        *rellenada = true;
    return true;
}

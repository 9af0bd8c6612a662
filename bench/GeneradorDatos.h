#pragma once

#include "Conexion.h"

#include <QString>

// Prepares the benchmark's database: creates it and its tables when asked, and fills
// `factura`, `facturadetalle` and `tercero` with a reproducible set of invoices, their lines
// and customers generated on the server from the Sequence engine (the same rows for the same
// number of invoices). A database it filled carries the `parametro` row "quenvalia-bench".
class GeneradorDatos
{
public:
    explicit GeneradorDatos(Conexion &conexion)
        : conexion_(conexion)
    { }

    // Customers generated for a number of invoices: one per fifty invoices, at least 100.
    static qint64 clientesPara(qint64 facturas);
    // Lines generated for a number of invoices: 1,000 on the first one, 1 to 4 on the others.
    static qint64 lineasPara(qint64 facturas);
    // The invoice with 1,000 lines.
    static constexpr qint64 facturaGrande = 1;

    // Connects to the server without a database, creates `parametros.baseDatos` (utf8mb4,
    // Spanish collation) if it does not exist, connects to it and runs crear_tablas.sql from
    // `carpetaEsquema`, which adds only the tables missing. The connection is left on that
    // database.
    [[nodiscard]] bool crearBaseDatos(const ParametrosConexion &parametros,
                                      const QString &carpetaEsquema);
    // Checks that the connected database has its tables (a message pointing to --crear-bd
    // otherwise).
    [[nodiscard]] bool comprobarTablas();
    // Leaves exactly `facturas` generated invoices, their lines and their customers in the
    // database: when the counts differ, the tables are emptied and filled again. A database
    // with invoice lines it did not generate is refused, never emptied. `*rellenada` tells whether
    // the tables were filled.
    [[nodiscard]] bool asegurarFilas(qint64 facturas, bool *rellenada = nullptr);

    // Leaves exactly `articulos` generated articles in `material`, with the families, brands
    // and models they point to (added when missing) and, as suppliers, the third parties of
    // type "Otro"; call after asegurarFilas(). `*rellenada` tells whether they were generated.
    [[nodiscard]] bool asegurarArticulos(qint64 articulos, bool *rellenada = nullptr);

    // Work orders: `partes` generated ones (customers and twenty technicians spread over the
    // six places), the first with 2,000 task lines and 2,000 material lines, the second (the
    // printed one) with 500 of each; call after asegurarArticulos(). `*rellenada` tells whether
    // they were generated.
    [[nodiscard]] bool asegurarPartes(qint64 partes, bool *rellenada = nullptr);
    // The work order with 2,000 lines in each grid.
    static constexpr qint64 parteGrande = 1;
    static constexpr qint64 lineasParteGrande = 2000;
    // The work order printed as a delivery note: 500 tasks and 500 materials.
    static constexpr qint64 parteImpreso = 2;
    static constexpr qint64 lineasParteImpreso = 500;

    // Equipment entries: `entradas` generated ones over the customers and the twenty
    // technicians, one in three still in the workshop (no exit date nor technician); call after
    // asegurarPartes(). `*rellenada` tells whether they were generated.
    [[nodiscard]] bool asegurarEntradas(qint64 entradas, bool *rellenada = nullptr);

    // Incidents: `incidencias` generated ones over the customers and the twenty technicians,
    // in every state, a third of them resolved; call after asegurarPartes(). `*rellenada`
    // tells whether they were generated.
    [[nodiscard]] bool asegurarIncidencias(qint64 incidencias, bool *rellenada = nullptr);

    // Treasury: `filas` cash entries over the twenty technicians (money in and out, each with
    // its balance value) and `filas` expenses over the third parties; call after
    // asegurarPartes(). `*rellenada` tells whether anything was generated.
    [[nodiscard]] bool asegurarTesoreria(qint64 filas, bool *rellenada = nullptr);

    // Supplier invoices: `facturas` generated ones over the suppliers of the articles, the
    // first with 1,000 article lines and its header holding their totals, the others without
    // lines (the second is where the line stores are measured); call after
    // asegurarArticulos(). `*rellenada` tells whether they were generated.
    [[nodiscard]] bool asegurarFacturasProveedor(qint64 facturas, bool *rellenada = nullptr);
    // The supplier invoice with 1,000 lines.
    static constexpr qint64 facturaProveedorGrande = 1;
    static constexpr qint64 lineasFacturaProveedorGrande = 1000;
    // The supplier invoice that the measured line stores go to (and are removed from after).
    static constexpr qint64 facturaProveedorLineas = 2;

    // Contacts: `contactos` generated ones with their telephones, e-mails, addresses, web and
    // position filled, one in three of a third party (its code, its name as company and in
    // the contact's name, its telephone and e-mail); call after asegurarFilas(). `*rellenada`
    // tells whether they were generated.
    [[nodiscard]] bool asegurarContactos(qint64 contactos, bool *rellenada = nullptr);

    // Documents: `documentos` generated ones spread over the records of five windows, about
    // four per record (registrosDocumentos() records in each), the first `almacenados` stored
    // in the database with tamanoDocumento random bytes (guardarbd "S"), the others by their
    // path (no content). `*rellenada` tells whether they were generated.
    [[nodiscard]] bool asegurarDocumentos(qint64 documentos, qint64 almacenados,
                                          bool *rellenada = nullptr);
    static constexpr qint64 tamanoDocumento = 2 * 1024 * 1024;
    // Records of each window that `documentos` documents are spread over.
    static qint64 registrosDocumentos(qint64 documentos);
    // The window of the record whose documents are listed (record 1), and the stored
    // document that is read (code 1).
    static constexpr const char16_t *ventanaDocumentos = u"Facturas a clientes";
    static constexpr qint64 documentoAlmacenado = 1;

    // Projects: the project proyectoGrande with tareasProyectoGrande tasks, half to do and half
    // done, every fifth one's text on two lines; call after asegurarFilas() (its customer).
    // `*rellenada` tells whether it was generated.
    [[nodiscard]] bool asegurarProyecto(bool *rellenada = nullptr);
    static constexpr qint64 proyectoGrande = 1;
    static constexpr qint64 tareasProyectoGrande = 5000;

    // Message for the user after a failure.
    const QString &error() const { return error_; }

private:
    bool fallo(const QString &que);
    bool contar(const QString &tabla, qint64 &salida);
    bool rellenar(qint64 facturas);

    Conexion &conexion_;
    QString error_;
};

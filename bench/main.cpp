/*
 * Runs the benchmark: reads the options, connects (creating the database when asked) and ensures
 * the generated data. It then times the program's own operations next to a C client reading the
 * same rows, printing each result as a 'name: value' line on standard output and notices on
 * standard error. The measure functions share one pattern: statements for both sides are built
 * before timing, readers alternate within each round so that drift touches all alike, each
 * reader's row count or totals are checked, and medians are reported. Each group of tables is
 * generated just before the measures that use it. A failed step exits with 1, bad options with 2.
 */
#include "ClienteC.h"
#include "Conexion.h"
#include "Configuracion.h"
#include "Consulta.h"
#include "DatosSesion.h"
#include "DefinicionSeleccion.h"
#include "GeneradorDatos.h"
#include "ImportacionTabla.h"
#include "InformeFactura.h"
#include "InformeParte.h"
#include "ListasAgenda.h"
#include "ListasCompras.h"
#include "ListasServicio.h"
#include "ListasTesoreria.h"
#include "MaquetadorInforme.h"
#include "Medicion.h"
#include "MedicionRejilla.h"
#include "ModeloLista.h"
#include "ModeloSeleccion.h"
#include "OpcionesBanco.h"
#include "PanelLineas.h"
#include "Registro.h"
#include "RegistroFacturacion.h"
#include "RegistroListas.h"
#include "RejillaDatos.h"
#include "ServicioLineas.h"
#include "TablaNativa.h"
#include "TotalesDocumento.h"
#include "UnidadEjecucionConsultas.h"
#include "UnidadGFactura.h"
#include "UnidadGFacturaProveedor.h"
#include "UnidadGParte.h"
#include "UnidadGProyecto.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>

#include <mysql.h>

#include <cmath>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Binary megabyte: memory figures are byte counts divided by 1,048,576.
constexpr double bytesPorMb = 1024.0 * 1024.0;

// A single stream for the whole run keeps the figures in call order; Qt::endl flushes each line as
// it is written.
QTextStream &salida()
{
    static QTextStream s(stdout);
    return s;
}

// Notices and errors share one stream on standard error, separate from the figures, so the figures
// can be parsed alone.
QTextStream &avisos()
{
    static QTextStream s(stderr);
    return s;
}

// Prints the message with the program's prefix and returns 1, the exit code main returns for any
// failed step.
int fracaso(const QString &mensaje)
{
    avisos() << "quenvalia-bench: " << mensaje << Qt::endl;
    return 1;
}

// Writes one figure with a fixed number of decimals, e.g. ("cliente_c_ms", 12.34, 1) prints
// "cliente_c_ms: 12.3".
void cifra(const char *nombre, double valor, int decimales)
{
    salida() << nombre << ": " << QString::number(valor, 'f', decimales) << Qt::endl;
}

// For the startup notice: the socket when one is set and the host is empty or 'localhost' in any
// case, otherwise TCP to the host (localhost when empty) and port.
QString descripcionConexion(const ParametrosConexion &p)
{
    const bool porSocket = !p.socket.isEmpty()
            && (p.servidor.isEmpty() || p.servidor.compare(u"localhost", Qt::CaseInsensitive) == 0);
    if (porSocket)
        return QStringLiteral("socket ") + p.socket;
    return QStringLiteral("TCP ")
            + (p.servidor.isEmpty() ? QStringLiteral("localhost") : p.servidor) + u':'
            + QString::number(p.puerto);
}

// Whether two sums of the same column agree (the text protocol may round the last digit).
bool mismaSuma(double a, double b)
{
    // Relative tolerance of 1e-9 of |a|, and an absolute 1e-9 when |a| is below 1. For example,
    // two sums near 5,000,000 may differ by up to 0.005.
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
}

// The article lookup's base statement and one name search, loaded as the lookup dialog loads
// them (statement, bound pattern, query, model) and by the C client. False with `error` set.
bool medirSeleccionArticulos(Conexion &conexion, ClienteC &cliente, int repeticiones,
                             qint64 articulos, QString &error)
{
    // Search variant 0 of the article lookup. The same definition gives both the base statement
    // and the search statement with its :pValor placeholder.
    const DefinicionSeleccion &articulo = *definicionSeleccion(EntidadSeleccion::Articulo);
    const QString base = sentenciaBaseSeleccion(articulo, 0);
    const QString busqueda = sentenciaBusquedaSeleccion(articulo, 0);
    const QString patron = QStringLiteral("%percutor%");
    // The C client reads the search with the (constant) pattern written into the text.
    const QByteArray baseC = base.toUtf8();
    // Only the literal ':pValor' is replaced, in single quotes; the constant pattern has no quote
    // that would need escaping.
    const QByteArray busquedaC
            = QString(busqueda).replace(QStringLiteral(":pValor"), u'\'' + patron + u'\'').toUtf8();
    // Expected hits are the ceiling of articulos / 8, computed as (n + 7) / 8: 100,000 articles
    // give 12,500, and 100,001 give 12,501.
    const qint64 encontradas = (articulos + 7) / 8; // seq % 8 = 1

    // Six readers: the program and the C client in the text and binary protocols, each on the base
    // statement and on the search. Because of the enum order, l >= Busqueda marks the search
    // readers.
    enum Lector { Base, BaseC, BaseBinario, Busqueda, BusquedaC, BusquedaBinario, NumLectores };
    std::vector<double> tiempos[NumLectores];
    for (int r = 0; r < repeticiones; ++r) {
        for (int l = 0; l < NumLectores; ++l) {
            const bool esBusqueda = l >= Busqueda;
            const qint64 esperadas = esBusqueda ? encontradas : articulos;
            qint64 leidas = 0;
            double ms = 0;
            // The program's path builds a fresh statement and model every time, with the pattern
            // bound as a parameter. Only cargarSeleccion is timed; building the statement is not.
            if (l == Base || l == Busqueda) {
                Consulta consulta(&conexion, esBusqueda ? busqueda : base);
                if (esBusqueda)
                    consulta.parametros().poner(QStringLiteral("pValor"), patron);
                auto modelo = std::make_unique<ModeloSeleccion>();
                const auto inicio = Medicion::Reloj::now();
                if (!cargarSeleccion(consulta, *modelo)) {
                    error = QStringLiteral("La selección de artículos ha fallado: ")
                            + consulta.error().texto;
                    return false;
                }
                ms = Medicion::milisegundosDesde(inicio);
                leidas = modelo->rowCount();
            } else {
                // A fresh native table for each read, so no reader reuses the buffers of an
                // earlier round.
                auto nativa = std::make_unique<TablaNativa>();
                const QByteArray &sql = esBusqueda ? busquedaC : baseC;
                const auto inicio = Medicion::Reloj::now();
                const bool ok = (l == BaseBinario || l == BusquedaBinario)
                        ? cliente.leerBinario(sql, *nativa)
                        : cliente.leerTexto(sql, false, *nativa);
                if (!ok) {
                    error = QStringLiteral("El cliente C ha fallado: ") + cliente.error();
                    return false;
                }
                ms = Medicion::milisegundosDesde(inicio);
                leidas = static_cast<qint64>(nativa->filas());
            }
            // Every reader must return the expected count; otherwise the timings would compare
            // different work.
            if (leidas != esperadas) {
                error = QStringLiteral("La selección de artículos ha leído ")
                        + QString::number(leidas) + QStringLiteral(" filas en lugar de ")
                        + QString::number(esperadas);
                return false;
            }
            tiempos[l].push_back(ms);
        }
    }
    // Each relation is the program's median over the C client's; it is 0 when the client's median
    // is 0, which avoids a division by zero.
    const double base_ms = Medicion::mediana(tiempos[Base]);
    const double baseC_ms = Medicion::mediana(tiempos[BaseC]);
    const double busqueda_ms = Medicion::mediana(tiempos[Busqueda]);
    const double busquedaC_ms = Medicion::mediana(tiempos[BusquedaC]);
    salida() << "articulos: " << articulos << Qt::endl;
    cifra("lookup_articulos_ms", base_ms, 1);
    cifra("lookup_articulos_cliente_c_ms", baseC_ms, 1);
    cifra("lookup_articulos_cliente_c_binario_ms", Medicion::mediana(tiempos[BaseBinario]), 1);
    cifra("relacion_lookup_articulos_cliente_c", baseC_ms > 0 ? base_ms / baseC_ms : 0, 2);
    salida() << "filas_busqueda_articulos: " << encontradas << Qt::endl;
    cifra("lookup_busqueda_articulos_ms", busqueda_ms, 1);
    cifra("lookup_busqueda_cliente_c_ms", busquedaC_ms, 1);
    cifra("lookup_busqueda_cliente_c_binario_ms", Medicion::mediana(tiempos[BusquedaBinario]), 1);
    cifra("relacion_lookup_busqueda_cliente_c", busquedaC_ms > 0 ? busqueda_ms / busquedaC_ms : 0,
          2);
    return true;
}

// The invoice with 1,000 lines opened as its window opens it (the header into its record, the
// lines into the line grid's store and model, the totals over them) and refreshed as its
// Refrescar does (lines and totals), next to the C client reading the same header and lines.
bool medirFacturaGrande(const ParametrosConexion &parametros, ClienteC &cliente, int repeticiones,
                        QString &error)
{
    // Connects the shared md().bd connection, which the header record and the line panel both use.
    if (!md().bd.conectar(parametros)) {
        error = QStringLiteral("No se ha podido conectar: ") + md().bd.ultimoError().texto;
        return false;
    }
    // The generator's fixed large invoice; every round checks that it has exactly 1000 lines.
    const qint64 codigo = GeneradorDatos::facturaGrande;
    const DefinicionDocumento documento = TformGFactura::definicionDocumento();
    PanelLineas panel(documento.lineas, md().bd);
    auto cabecera = md().tFactura.crearRegistro();
    // The C client reads the header with a plain SELECT *, and the lines with the window's own
    // statement, the code written in place of :pCodigo.
    const QByteArray cabeceraC
            = QByteArray("SELECT * FROM factura WHERE codigo = ") + QByteArray::number(codigo);
    const QByteArray lineasC = QString(documento.lineas.sql)
                                       .replace(QStringLiteral(":pCodigo"), QString::number(codigo))
                                       .toUtf8();
    // The totals are computed the way the window computes them, from the loaded lines and the
    // header's VAT and discount percentages. A null percentage column is passed as nullopt.
    const auto totales = [&] {
        return calcularTotales(panel.lineas(), documento.servicio.columnaImporte,
                               cabecera->esNulo(u"porcentajeiva")
                                       ? std::nullopt
                                       : std::optional(cabecera->real(u"porcentajeiva")),
                               cabecera->esNulo(u"porcentajedescuento")
                                       ? std::nullopt
                                       : std::optional(cabecera->real(u"porcentajedescuento")));
    };
    // The grid reads the user's layout once, when it first has lines: not part of the measure.
    if (!panel.cargar(codigo)) {
        error = QStringLiteral("Las líneas de la factura no se han podido leer");
        return false;
    }
    // Abrir reads the header, the lines and the totals; Refrescar reads only the lines and the
    // totals. The C client's open reads the header and the lines, and its refresh only the lines.
    enum Lector { Abrir, Refrescar, ClienteAbrir, ClienteLineas, NumLectores };
    std::vector<double> tiempos[NumLectores];
    // At least 20 rounds, or four per repetition: 5 repetitions give 20 rounds, 10 give 40.
    const int rondas = std::max(20, repeticiones * 4);
    double total = 0;
    for (int r = 0; r < rondas; ++r) {
        for (int l = 0; l < NumLectores; ++l) {
            qint64 leidas = 0;
            const auto inicio = Medicion::Reloj::now();
            if (l == Abrir || l == Refrescar) {
                // Only the open locates the header. The refresh reuses the header already loaded,
                // whose percentages the totals read.
                if (l == Abrir && !cabecera->locate(codigo)) {
                    error = QStringLiteral("La factura ") + QString::number(codigo)
                            + QStringLiteral(" no se ha podido leer");
                    return false;
                }
                if (!panel.cargar(codigo)) {
                    error = QStringLiteral("Las líneas de la factura no se han podido leer");
                    return false;
                }
                // Overwritten every round; the last value is printed as total_factura_grande.
                total = totales().importeTotal;
                leidas = panel.lineas().filas();
            } else {
                // For the open, both statements are read into one table; the check after it
                // expects 1000 rows once the line statement has run.
                TablaNativa nativa;
                if (l == ClienteAbrir && !cliente.leerTexto(cabeceraC, false, nativa)) {
                    error = QStringLiteral("El cliente C ha fallado: ") + cliente.error();
                    return false;
                }
                if (!cliente.leerTexto(lineasC, false, nativa)) {
                    error = QStringLiteral("El cliente C ha fallado: ") + cliente.error();
                    return false;
                }
                leidas = static_cast<qint64>(nativa.filas());
            }
            tiempos[l].push_back(Medicion::milisegundosDesde(inicio));
            if (leidas != 1000) {
                error = QStringLiteral("La factura grande tiene ") + QString::number(leidas)
                        + QStringLiteral(" líneas en lugar de 1000");
                return false;
            }
        }
    }
    // The printed invoice laid out (both passes, no painting), as the preview gets it.
    TablaResultado cabeceraInforme;
    TablaResultado lineasInforme;
    // The print path reads the header and lines through the report's own statements, not the
    // window's. It requires one header row and 1000 line rows.
    const Parametros pCodigo {{QStringLiteral("pCodigo"), codigo}};
    if (!md().bd.consultar(md().tcFacturaI.sql(), pCodigo, cabeceraInforme)
        || !md().bd.consultar(md().tcFacturaDetalleI.sql(), pCodigo, lineasInforme)
        || cabeceraInforme.filas() != 1 || lineasInforme.filas() != 1000) {
        error = QStringLiteral("La factura grande no se ha podido leer para imprimirla");
        return false;
    }
    std::vector<double> maquetar;
    qsizetype paginas = 0;
    // Layout is timed at least 5 times, and the page count printed is the one from the last pass.
    for (int r = 0; r < std::max(5, repeticiones); ++r) {
        const auto inicio = Medicion::Reloj::now();
        const ModeloPaginas modelo
                = maquetarInforme(informeFactura(TipoDocumentoFactura::Factura, cabeceraInforme,
                                                 lineasInforme, datosConfiguracion()));
        maquetar.push_back(Medicion::milisegundosDesde(inicio));
        paginas = modelo.numeroPaginas();
    }

    // Each figure is the median of its reader's rounds; the relations put the program over the C
    // client for the same step.
    const double abrir = Medicion::mediana(tiempos[Abrir]);
    const double refrescar = Medicion::mediana(tiempos[Refrescar]);
    const double clienteAbrir = Medicion::mediana(tiempos[ClienteAbrir]);
    const double clienteLineas = Medicion::mediana(tiempos[ClienteLineas]);
    salida() << "lineas_factura_grande: " << 1000 << Qt::endl;
    cifra("total_factura_grande", total, 2);
    cifra("abrir_factura_1000_lineas_ms", abrir, 2);
    cifra("abrir_factura_cliente_c_ms", clienteAbrir, 2);
    cifra("relacion_abrir_factura_cliente_c", clienteAbrir > 0 ? abrir / clienteAbrir : 0, 2);
    cifra("refrescar_factura_1000_lineas_ms", refrescar, 2);
    cifra("refrescar_factura_cliente_c_ms", clienteLineas, 2);
    cifra("relacion_refrescar_factura_cliente_c", clienteLineas > 0 ? refrescar / clienteLineas : 0,
          2);
    salida() << "paginas_factura_grande: " << paginas << Qt::endl;
    cifra("maquetar_factura_1000_lineas_ms", Medicion::mediana(maquetar), 1);
    return true;
}

// Reads `sentencias` with the C client, adding the rows each gives to `leidas`. False with
// `error` set when one fails.
bool leerConClienteC(ClienteC &cliente, const std::vector<QByteArray> &sentencias, qint64 &leidas,
                     QString &error)
{
    // Each statement gets a fresh table. Reading stops at the first failure, but rows from earlier
    // statements have already been added to `leidas`.
    for (const QByteArray &s : sentencias) {
        TablaNativa nativa;
        if (!cliente.leerTexto(s, false, nativa)) {
            error = QStringLiteral("El cliente C ha fallado: ") + cliente.error();
            return false;
        }
        leidas += static_cast<qint64>(nativa.filas());
    }
    return true;
}

// A list as its window opens it (the statement into the store, the grid's model over it with
// its footer) next to the C client on the same statement, `rondas` times each; the medians in
// milliseconds. False with `error` set, also when a reader does not get `filas` rows.
bool medirLista(Conexion &conexion, ClienteC &cliente, const QString &sentencia,
                const std::vector<SumarioLista> &sumario, qint64 filas, int rondas,
                double &programa, double &clienteC, QString &error,
                const std::vector<ColumnaCalculada> &calculadas = {})
{
    // The C client's UTF-8 copy is built once, outside the timed loop.
    const QByteArray sentenciaC = sentencia.toUtf8();
    std::vector<double> tiempos[2];
    for (int r = 0; r < rondas; ++r) {
        for (int l = 0; l < 2; ++l) {
            qint64 leidas = 0;
            const auto inicio = Medicion::Reloj::now();
            // Reader 0 is the program and reader 1 the C client; both run in every round.
            if (l == 0) {
                // A fresh store and model are allocated on the heap each round. The time covers
                // the query, the computed columns, setting the model's data and footer, and the
                // row count.
                auto tabla = std::make_unique<TablaResultado>();
                auto modelo = std::make_unique<ModeloLista>();
                if (!conexion.consultar(sentencia, *tabla)) {
                    error = QStringLiteral("La lista ha fallado: ") + conexion.ultimoError().texto;
                    return false;
                }
                anadirColumnasCalculadas(calculadas, *tabla);
                modelo->establecerDatos(tabla.get(), {});
                modelo->establecerSumario(sumario);
                leidas = modelo->rowCount();
                // The clock is read before the model is destroyed, so its teardown is not counted.
                // The model goes first because it points at the store, which is freed when `tabla`
                // leaves scope.
                tiempos[l].push_back(Medicion::milisegundosDesde(inicio));
                modelo.reset();
            } else {
                if (!leerConClienteC(cliente, {sentenciaC}, leidas, error))
                    return false;
                tiempos[l].push_back(Medicion::milisegundosDesde(inicio));
            }
            if (leidas != filas) {
                error = QStringLiteral("Se han leído ") + QString::number(leidas)
                        + QStringLiteral(" filas de la lista en lugar de ")
                        + QString::number(filas);
                return false;
            }
        }
    }
    programa = Medicion::mediana(tiempos[0]);
    clienteC = Medicion::mediana(tiempos[1]);
    return true;
}

// The grids edited in place of document `documento` read as its window reads them (each with
// its own bound values), next to the C client reading the same rows with the values written
// into the statements, `rondas` times each; the medians in milliseconds. False with `error`
// set, also when a reader does not get `filas` rows.
bool medirRejillasDocumento(ClienteC &cliente, const DefinicionDocumento &definicion,
                            qint64 documento, qint64 filas, int rondas, double &programa,
                            double &clienteC, QString &error)
{
    // One panel per grid tab of the document. The C client's statement for each is built up front,
    // outside the timed loop.
    std::vector<std::unique_ptr<PanelLineas>> rejillas;
    std::vector<QByteArray> lineasC;
    const auto leer = [&](PanelLineas &p) {
        if (p.cargar(documento))
            return true;
        error = QStringLiteral("Las líneas del documento ") + QString::number(documento)
                + QStringLiteral(" no se han podido leer");
        return false;
    };
    for (const LineasEnPestana &l : definicion.lineasEnPestanas) {
        rejillas.push_back(std::make_unique<PanelLineas>(l.lineas, md().bd));
        QString sql = QString(l.lineas.sql)
                              .replace(QStringLiteral(":pCodigo"), QString::number(documento));
        // The grid's own values: the letters of the project's tasks.
        const QRegularExpression marca(QStringLiteral(":(p[A-Za-z]+)"));
        // Replaces each remaining :pName with the panel's bound value in quotes, searching again
        // from the start after each replacement. A name with no bound value ends the function with
        // an error; :pCodigo is already replaced above. E.g. ':pX' becomes 'A' when the panel's
        // parameter pX holds A.
        for (QRegularExpressionMatch m = marca.match(sql); m.hasMatch(); m = marca.match(sql)) {
            const QVariant *valor = l.lineas.parametros.buscar(m.captured(1));
            if (!valor) {
                error = QStringLiteral("Las líneas no tienen valor para :") + m.captured(1);
                return false;
            }
            sql.replace(m.capturedStart(), m.capturedLength(), u"'"_s + valor->toString() + u"'"_s);
        }
        lineasC.push_back(sql.toUtf8());
        // The grids read the user's layout once, when they first have lines.
        if (!leer(*rejillas.back()))
            return false;
    }
    enum Lector { Rejillas, RejillasC, NumLectores };
    std::vector<double> tiempos[NumLectores];
    // Each round reloads every panel and adds up the rows their grid models show. The C client
    // adds up the rows of all its statements.
    for (int r = 0; r < rondas; ++r) {
        for (int l = 0; l < NumLectores; ++l) {
            qint64 leidas = 0;
            const auto inicio = Medicion::Reloj::now();
            if (l == Rejillas) {
                for (auto &p : rejillas) {
                    if (!leer(*p))
                        return false;
                    leidas += p->rejilla()->modelo().rowCount();
                }
            } else if (!leerConClienteC(cliente, lineasC, leidas, error)) {
                return false;
            }
            tiempos[l].push_back(Medicion::milisegundosDesde(inicio));
            // `filas` is the total over all the grids, e.g. 2 × 2000 for the large work order.
            if (leidas != filas) {
                error = QStringLiteral("Se han leído ") + QString::number(leidas)
                        + QStringLiteral(" líneas del documento ") + QString::number(documento)
                        + QStringLiteral(" en lugar de ") + QString::number(filas);
                return false;
            }
        }
    }
    programa = Medicion::mediana(tiempos[Rejillas]);
    clienteC = Medicion::mediana(tiempos[RejillasC]);
    return true;
}

// The work-order list as its window opens it (the statement with its six technician joins
// into the store, the grid's model over it) next to the C client on the same statement; then
// the work order with 2,000 tasks and 2,000 materials, its two grids read as its window reads
// them, next to the C client reading the same rows.
bool medirPartes(Conexion &conexion, ClienteC &cliente, int repeticiones, qint64 partes,
                 QString &error)
{
    // At least 3 rounds for both the list and the grids.
    const int rondas = std::max(3, repeticiones);
    double lista = 0;
    double listaC = 0;
    // The footer has two entries: a count over codigo and one over totalhoras.
    if (!medirLista(conexion, cliente, md().tcParte.sql(),
                    {{QStringLiteral("codigo"), SumarioLista::Tipo::Cuenta},
                     {QStringLiteral("totalhoras")}},
                    partes, rondas, lista, listaC, error))
        return false;
    double lineas = 0;
    double lineasCliente = 0;
    // The expected rows are both grids together, so twice the lines per grid of the large work
    // order.
    if (!medirRejillasDocumento(cliente, TformGParte::definicionDocumento(),
                                GeneradorDatos::parteGrande, 2 * GeneradorDatos::lineasParteGrande,
                                rondas, lineas, lineasCliente, error))
        return false;
    salida() << "partes: " << partes << Qt::endl;
    cifra("abrir_lista_partes_ms", lista, 1);
    cifra("lista_partes_cliente_c_ms", listaC, 1);
    cifra("relacion_lista_partes_cliente_c", listaC > 0 ? lista / listaC : 0, 2);
    cifra("rejillas_parte_2x2000_ms", lineas, 2);
    cifra("rejillas_parte_cliente_c_ms", lineasCliente, 2);
    cifra("relacion_rejillas_parte_cliente_c", lineasCliente > 0 ? lineas / lineasCliente : 0, 2);
    return true;
}

// A statement typed into the SQL console by an administrator and run with F9: on the console's
// own connection, as text, into its grid; `rondas` times, the median in milliseconds. False
// with `error` set, also when the grid does not get `filas` rows.
bool medirConsola(const ParametrosConexion &parametros, const QString &sentencia, qint64 filas,
                  int rondas, double &ms, QString &error)
{
    // Connects md().bd only when no earlier measure left it connected.
    if (!md().bd.conectada() && !md().bd.conectar(parametros)) {
        error = QStringLiteral("No se ha podido conectar: ") + md().bd.ultimoError().texto;
        return false;
    }
    // The session is marked as administrator before the console is created. Nothing shown here
    // resets the flag afterwards.
    datosSesion().esAdministrador = true;
    TformEjecucionConsultas consola;
    consola.texto()->setPlainText(sentencia);
    std::vector<double> tiempos;
    for (int r = 0; r < rondas; ++r) {
        const auto inicio = Medicion::Reloj::now();
        // Each run executes the statement held in the console's text. Both the console's result
        // and its grid's model must then hold `filas` rows.
        if (!consola.actEjecutarExecute()) {
            error = QStringLiteral("La consola no ha ejecutado la sentencia: ")
                    + consola.conexion().ultimoError().texto;
            return false;
        }
        tiempos.push_back(Medicion::milisegundosDesde(inicio));
        if (consola.resultado().filas() != filas
            || consola.rejilla()->modelo().rowCount() != filas) {
            error = QStringLiteral("La consola ha leído ")
                    + QString::number(consola.resultado().filas())
                    + QStringLiteral(" filas en lugar de ") + QString::number(filas);
            return false;
        }
    }
    ms = Medicion::mediana(tiempos);
    return true;
}

// A project of 5,000 tasks opened into its two grids as its window reads them (the tasks to do
// and those done, each with its letter bound), next to the C client reading the same rows.
bool medirProyecto(ClienteC &cliente, int repeticiones, QString &error)
{
    double tareas = 0;
    double tareasC = 0;
    // At least 3 rounds. The expected rows are the large project's tasks across both grids.
    if (!medirRejillasDocumento(cliente, TformGProyecto::definicionDocumento(),
                                GeneradorDatos::proyectoGrande,
                                GeneradorDatos::tareasProyectoGrande, std::max(3, repeticiones),
                                tareas, tareasC, error))
        return false;
    cifra("proyecto_tareas_ms", tareas, 2);
    cifra("proyecto_tareas_cliente_c_ms", tareasC, 2);
    cifra("relacion_proyecto_tareas_cliente_c", tareasC > 0 ? tareas / tareasC : 0, 2);
    return true;
}

// The delivery note of the work order with 500 tasks and 500 materials as its print button
// prepares it: its three statements read into the report's tables, next to the C client
// reading the same rows, and then laid out (both passes, no painting) as the preview gets it.
bool medirAlbaran(Conexion &conexion, ClienteC &cliente, int repeticiones, QString &error)
{
    const qint64 codigo = GeneradorDatos::parteImpreso;
    std::vector<QByteArray> sentenciasC;
    // The C client's copies of the report statements, with the work order's code written in place
    // of :pCodigo.
    for (const QString &s : sentenciasInformeParte())
        sentenciasC.push_back(
                QString(s).replace(QStringLiteral(":pCodigo"), QString::number(codigo)).toUtf8());
    // One header row plus the task and material rows, e.g. 500 of each give 1001.
    const qint64 esperadas = 1 + 2 * GeneradorDatos::lineasParteImpreso;
    enum Lector { Programa, ClienteLector, NumLectores };
    std::vector<double> tiempos[NumLectores];
    DatosInformeParte datos;
    for (int r = 0; r < std::max(20, repeticiones * 4); ++r) {
        for (int l = 0; l < NumLectores; ++l) {
            qint64 leidas = 0;
            const auto inicio = Medicion::Reloj::now();
            if (l == Programa) {
                // Reset before each read so that only this read's rows are counted. The data from
                // the last read is what the layout below uses.
                datos = {};
                if (const ErrorBD e = leerDatosInformeParte(conexion, codigo, datos); e.hay()) {
                    error = QStringLiteral("El parte no se ha podido leer para imprimirlo: ")
                            + e.texto;
                    return false;
                }
                leidas = datos.cabecera.filas() + datos.tareas.filas() + datos.materiales.filas();
            } else if (!leerConClienteC(cliente, sentenciasC, leidas, error)) {
                return false;
            }
            tiempos[l].push_back(Medicion::milisegundosDesde(inicio));
            if (leidas != esperadas) {
                error = QStringLiteral("El parte impreso tiene ") + QString::number(leidas)
                        + QStringLiteral(" filas en lugar de ") + QString::number(esperadas);
                return false;
            }
        }
    }
    std::vector<double> maquetar;
    qsizetype paginas = 0;
    // Layout is timed at least 5 times over the data already read; the page count comes from the
    // last pass.
    for (int r = 0; r < std::max(5, repeticiones); ++r) {
        const auto inicio = Medicion::Reloj::now();
        const ModeloPaginas modelo = maquetarInforme(
                informeParte(TipoInformeParte::Albaran, datos, datosConfiguracion()));
        maquetar.push_back(Medicion::milisegundosDesde(inicio));
        paginas = modelo.numeroPaginas();
    }
    const double programa = Medicion::mediana(tiempos[Programa]);
    const double clienteC = Medicion::mediana(tiempos[ClienteLector]);
    salida() << "lineas_albaran: " << 2 * GeneradorDatos::lineasParteImpreso << Qt::endl;
    cifra("leer_albaran_ms", programa, 2);
    cifra("leer_albaran_cliente_c_ms", clienteC, 2);
    cifra("relacion_leer_albaran_cliente_c", clienteC > 0 ? programa / clienteC : 0, 2);
    salida() << "paginas_albaran: " << paginas << Qt::endl;
    cifra("maquetar_albaran_1000_lineas_ms", Medicion::mediana(maquetar), 1);
    return true;
}

// A registered list as its window opens it (its statement, footer and computed columns), next
// to the C client on the same statement; the figures are named after `nombre` ("entradas":
// abrir_lista_entradas_ms, ...).
bool medirListaRegistrada(Conexion &conexion, ClienteC &cliente, QStringView clase,
                          const char *nombre, int repeticiones, qint64 filas, QString &error)
{
    // Looks up the list registered under the window's class name; main registers the windows
    // before any measure runs.
    const DefinicionLista *d = buscarLista(clase);
    if (!d) {
        error = QStringLiteral("No hay lista ") + clase.toString();
        return false;
    }
    double lista = 0;
    double listaC = 0;
    // The list's own statement, footer and computed columns, with at least 3 rounds.
    if (!medirLista(conexion, cliente, sentenciaLista(*d), d->sumario, filas,
                    std::max(3, repeticiones), lista, listaC, error, d->calculadas))
        return false;
    // The figure names are built from `nombre`. Each temporary QByteArray lives until cifra
    // returns, which is all constData needs.
    const QByteArray n(nombre);
    salida() << n << ": " << filas << Qt::endl;
    cifra(QByteArray("abrir_lista_" + n + "_ms").constData(), lista, 1);
    cifra(QByteArray("lista_" + n + "_cliente_c_ms").constData(), listaC, 1);
    cifra(QByteArray("relacion_lista_" + n + "_cliente_c").constData(),
          listaC > 0 ? lista / listaC : 0, 2);
    return true;
}

// Registering one invoice for the tax agency (its record chained under the locked head, its
// fingerprint and XML) next to the C client running the same statements in one transaction.
// The C client keeps a chain of its own issuer, with fingerprints that only need to differ.
bool medirRegistroFactura(ClienteC &cliente, int repeticiones, qint64 facturas, QString &error)
{
    ConfiguracionVerifactu cfg;
    cfg.activo = true;
    cfg.nif = QStringLiteral("89890001K");
    cfg.nombre = QStringLiteral("Empresa de la medida, S.L.");
    cfg.productorNombre = cfg.nombre;
    cfg.productorNif = cfg.nif;
    const QByteArray nifC = "99999999R";
    // Creates the C client's issuer chain head. INSERT IGNORE leaves an existing one unchanged, so
    // repeated runs do not fail here.
    if (!cliente.ejecutar("INSERT IGNORE INTO cadenafacturacion (nifemisor) VALUES ('" + nifC
                          + "')")) {
        error = QStringLiteral("El cliente C ha fallado: ") + cliente.error();
        return false;
    }
    // At least 20 rounds, or four per repetition.
    const int rondas = std::max(20, repeticiones * 4);
    std::vector<double> programa;
    std::vector<double> clienteC;
    QByteArray xml;
    for (int r = 0; r < rondas; ++r) {
        // A code between 2 and facturas, varied by the clock and the round. With 100,000 invoices,
        // (ms + r) % 99,999 spans 0 to 99,998, giving codes 2 to 100,000.
        const qint64 codigo = 2 + (QDateTime::currentMSecsSinceEpoch() + r) % (facturas - 1);
        auto inicio = Medicion::Reloj::now();
        // Only the program's registration is timed here; the clock is started again for the C
        // client.
        const ResultadoBD<RegistroFacturacion> alta
                = registrarFactura(md().bd, cfg, codigo, TipoRegistroFacturacion::Alta);
        programa.push_back(Medicion::milisegundosDesde(inicio));
        if (!alta) {
            error = QStringLiteral("No se ha podido registrar la factura: ") + alta.error.texto;
            return false;
        }
        // The C client reuses the program's XML, with each single quote doubled so that it fits
        // inside a SQL string literal.
        xml = xmlRegistro(alta.valor).toUtf8().replace('\'', "''");
        // A new uppercase SHA-256 hex from the clock and the round each time, so that each chained
        // record the C client adds has its own fingerprint.
        const QByteArray semilla
                = QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + QByteArray::number(r);
        const QByteArray huella
                = QCryptographicHash::hash(semilla, QCryptographicHash::Sha256).toHex().toUpper();
        const QByteArray n = QByteArray::number(codigo);
        // The steps in order: start, the installation parameter and its read, the invoice read
        // under lock, the chain head checked and locked, the record inserted, the head moved to
        // it, commit.
        const QByteArray sentencias[] = {
                "START TRANSACTION",
                "INSERT IGNORE INTO parametro (nombre, valor) VALUES ('verifactu_instalacion', "
                "'medida')",
                "SELECT valor FROM parametro WHERE nombre = 'verifactu_instalacion'",
                "SELECT f.numero, f.fecha, f.porcentajeiva, f.baseimponible, f.importedescuento, "
                "f.importeiva, f.importetotal, f.observacion, c.nombre, c.cif FROM factura f "
                "LEFT JOIN tercero c ON c.codigo = f.codigocliente WHERE f.codigo = "
                        + n + " FOR UPDATE",
                "SELECT nifemisor FROM cadenafacturacion WHERE nifemisor = '" + nifC + "'",
                "SELECT numserie, fechaexpedicion, huella, momento FROM cadenafacturacion WHERE "
                "nifemisor = '"
                        + nifC + "' FOR UPDATE",
                "INSERT INTO registrofacturacion (tipo, codigofactura, nifemisor, numserie, "
                "fechaexpedicion, tipofactura, subsanacion, tipoimpositivo, baseimponible, "
                "cuotarepercutida, cuotatotal, importetotal, huellaanterior, momento, huella, "
                "xml, estado, codusuarioa, fechaa) VALUES ('alta', "
                        + n + ", '" + nifC
                        + "', 'M1', '2026-01-01', 'F1', 'N', 21, 100, 21, 21, 121, 'X', "
                          "'2026-01-01T10:00:00+01:00', '"
                        + huella + "', '" + xml + "', 'pendiente', 1, NOW())",
                "UPDATE cadenafacturacion SET codigoregistro = LAST_INSERT_ID(), numserie = "
                "'M1', fechaexpedicion = '2026-01-01', huella = '"
                        + huella + "', momento = '2026-01-01T10:00:00+01:00' WHERE nifemisor = '"
                        + nifC + "'",
                "COMMIT"};
        // The C client's time covers every statement from START TRANSACTION to COMMIT.
        inicio = Medicion::Reloj::now();
        for (const QByteArray &sql : sentencias) {
            if (!cliente.ejecutar(sql)) {
                error = QStringLiteral("El cliente C ha fallado: ") + cliente.error();
                return false;
            }
        }
        clienteC.push_back(Medicion::milisegundosDesde(inicio));
    }
    const double p = Medicion::mediana(programa);
    const double c = Medicion::mediana(clienteC);
    cifra("registrar_factura_ms", p, 2);
    cifra("registrar_factura_cliente_c_ms", c, 2);
    cifra("relacion_registrar_factura_cliente_c", c > 0 ? p / c : 0, 2);
    return true;
}

// The supplier invoice with 1,000 lines opened as its window opens it (the header into its
// record, the lines into the line grid's store and model, the header's stored amounts, the
// amounts of every stored line and the totals over them) and refreshed as its Refrescar does
// (the same without the header), next to the C client reading the same rows.
bool medirFacturaProveedorGrande(const ParametrosConexion &parametros, ClienteC &cliente,
                                 int repeticiones, QString &error)
{
    // Reuses md().bd when it is already connected.
    Conexion &bd = md().bd;
    if (!bd.conectada() && !bd.conectar(parametros)) {
        error = QStringLiteral("No se ha podido conectar: ") + bd.ultimoError().texto;
        return false;
    }
    const qint64 codigo = GeneradorDatos::facturaProveedorGrande;
    const DefinicionDocumento documento = TformGFacturaProveedor::definicionDocumento();
    PanelLineas panel(documento.lineas, bd);
    ServicioLineas servicio(bd, documento.servicio);
    auto cabecera = md().tFacturaProveedor.crearRegistro();
    // The header's stored amounts; every refresh reads them, and the C client reads them as well.
    const QString sqlImportes = QStringLiteral("SELECT baseimponible, importeiva, "
                                               "importedescuento, importetotal FROM ")
            + documento.servicio.tablaCabecera + QStringLiteral(" WHERE codigo = :pCodigo");
    const QString n = QString::number(codigo);
    const DefinicionLineas &d = documento.servicio;
    const QByteArray cabeceraC = (QStringLiteral("SELECT * FROM ") + d.tablaCabecera
                                  + QStringLiteral(" WHERE codigo = ") + n)
                                         .toUtf8();
    // The C client's refresh reads the lines, the header's amounts and each line's amount column.
    // Its open puts SELECT * of the header in front, which is why the lines are the second
    // statement there.
    const std::vector<QByteArray> refrescarC {
            QString(documento.lineas.sql).replace(QStringLiteral(":pCodigo"), n).toUtf8(),
            QString(sqlImportes).replace(QStringLiteral(":pCodigo"), n).toUtf8(),
            (QStringLiteral("SELECT ") + d.columnaImporte + QStringLiteral(" FROM ") + d.tablaLineas
             + QStringLiteral(" WHERE ") + d.columnaPadre + QStringLiteral(" = ") + n)
                    .toUtf8()};
    std::vector<QByteArray> abrirC {cabeceraC};
    abrirC.insert(abrirC.end(), refrescarC.begin(), refrescarC.end());

    // The header's percentage, or nullopt when the column is null.
    const auto porcentaje = [&](QStringView columna) {
        return cabecera->esNulo(columna) ? std::nullopt : std::optional(cabecera->real(columna));
    };
    double total = 0;
    // The lines and the totals as the window's Refrescar reads them: the lines' rows the grid
    // shows, or -1 when a statement failed.
    const auto refrescar = [&]() -> qint64 {
        if (!panel.cargar(codigo))
            return -1;
        TablaResultado guardados;
        TablaResultado importes;
        // The stored amounts are read and then not used further. The totals come from the line
        // amounts the service reads and the header's percentages.
        if (!bd.consultar(sqlImportes, {{QStringLiteral("pCodigo"), codigo}}, guardados)
            || !servicio.leerImportes(codigo, importes))
            return -1;
        total = calcularTotales(importes, documento.servicio.columnaImporte,
                                porcentaje(u"porcentajeiva"), porcentaje(u"porcentajedescuento"))
                        .importeTotal;
        return panel.rejilla()->modelo().rowCount();
    };
    if (!cabecera->locate(codigo)) {
        error = QStringLiteral("La factura de proveedor ") + n
                + QStringLiteral(" no se ha podido leer");
        return false;
    }
    // The grid reads the user's layout once, when it first has lines: not part of the measure.
    if (!panel.cargar(codigo)) {
        error = QStringLiteral("Las líneas de la factura de proveedor no se han podido leer");
        return false;
    }
    enum Lector { Abrir, Refrescar, ClienteAbrir, ClienteRefrescar, NumLectores };
    std::vector<double> tiempos[NumLectores];
    const int rondas = std::max(20, repeticiones * 4);
    for (int r = 0; r < rondas; ++r) {
        for (int l = 0; l < NumLectores; ++l) {
            qint64 leidas = 0;
            const auto inicio = Medicion::Reloj::now();
            if (l == Abrir || l == Refrescar) {
                if (l == Abrir && !cabecera->locate(codigo)) {
                    error = QStringLiteral("La factura de proveedor ") + n
                            + QStringLiteral(" no se ha podido leer");
                    return false;
                }
                leidas = refrescar();
                if (leidas < 0) {
                    error = QStringLiteral("La factura de proveedor no se ha podido refrescar: ")
                            + bd.ultimoError().texto;
                    return false;
                }
            } else {
                // The lines are the second statement of both.
                const std::vector<QByteArray> &sentencias = l == ClienteAbrir ? abrirC : refrescarC;
                // Index of the line statement: 1 when the header comes first, 0 in the refresh.
                const size_t lineas = l == ClienteAbrir ? 1 : 0;
                for (size_t i = 0; i < sentencias.size(); ++i) {
                    TablaNativa nativa;
                    if (!cliente.leerTexto(sentencias[i], false, nativa)) {
                        error = QStringLiteral("El cliente C ha fallado: ") + cliente.error();
                        return false;
                    }
                    if (i == lineas)
                        leidas = static_cast<qint64>(nativa.filas());
                }
            }
            tiempos[l].push_back(Medicion::milisegundosDesde(inicio));
            if (leidas != GeneradorDatos::lineasFacturaProveedorGrande) {
                error = QStringLiteral("La factura de proveedor grande tiene ")
                        + QString::number(leidas) + QStringLiteral(" líneas en lugar de ")
                        + QString::number(GeneradorDatos::lineasFacturaProveedorGrande);
                return false;
            }
        }
    }
    // The totals worked out are those the generator stored in the header.
    if (!mismaSuma(total, cabecera->real(u"importetotal"))) {
        error = QStringLiteral("El total de la factura de proveedor grande es ")
                + QString::number(total, 'f', 2) + QStringLiteral(" en lugar de ")
                + QString::number(cabecera->real(u"importetotal"), 'f', 2);
        return false;
    }
    const double abrir = Medicion::mediana(tiempos[Abrir]);
    const double refrescarMs = Medicion::mediana(tiempos[Refrescar]);
    const double clienteAbrir = Medicion::mediana(tiempos[ClienteAbrir]);
    const double clienteRefrescar = Medicion::mediana(tiempos[ClienteRefrescar]);
    salida() << "lineas_factura_proveedor_grande: " << GeneradorDatos::lineasFacturaProveedorGrande
             << Qt::endl;
    cifra("total_factura_proveedor_grande", total, 2);
    cifra("abrir_factura_proveedor_1000_lineas_ms", abrir, 2);
    cifra("abrir_factura_proveedor_cliente_c_ms", clienteAbrir, 2);
    cifra("relacion_abrir_factura_proveedor_cliente_c", clienteAbrir > 0 ? abrir / clienteAbrir : 0,
          2);
    cifra("refrescar_factura_proveedor_1000_lineas_ms", refrescarMs, 2);
    cifra("refrescar_factura_proveedor_cliente_c_ms", clienteRefrescar, 2);
    cifra("relacion_refrescar_factura_proveedor_cliente_c",
          clienteRefrescar > 0 ? refrescarMs / clienteRefrescar : 0, 2);
    return true;
}

// A number as the C client writes it into a statement: every digit a double holds.
QByteArray literal(double v)
{
    // 17 significant digits give back the same double: 0.1 prints as 0.10000000000000001, so the
    // server stores exactly the value that was computed.
    return QByteArray::number(v, 'g', 17);
}

// One line stored on a supplier invoice as its line window stores it (the line, the stock it
// brings in, the article's cost from its price and the header's totals, in one transaction),
// next to the C client running the same statements in one transaction; the stores alternate
// on the same invoice, so both see it with as many lines. The prices alternate too, so that
// every store changes the cost. What the stores changed is put back afterwards.
bool medirGuardarLineaProveedor(const ParametrosConexion &parametros, ClienteC &cliente,
                                int repeticiones, QString &error)
{
    // Reuses md().bd when it is already connected.
    Conexion &bd = md().bd;
    if (!bd.conectada() && !bd.conectar(parametros)) {
        error = QStringLiteral("No se ha podido conectar: ") + bd.ultimoError().texto;
        return false;
    }
    const qint64 factura = GeneradorDatos::facturaProveedorLineas;
    const qint64 articulo = 1;
    const Parametros pFactura {{QStringLiteral("pCodigo"), factura}};
    const Parametros pArticulo {{QStringLiteral("pCodigo"), articulo}};
    const auto falloBd = [&](const QString &que) {
        error = que + QStringLiteral(": ") + bd.ultimoError().texto;
        return false;
    };
    // Saves the article's and the invoice's fields that the stores change, so they can be put back
    // at the end.
    TablaResultado articuloAntes;
    TablaResultado facturaAntes;
    if (!bd.consultar(u"SELECT stock, preciocompra, precioventa, fechamodprecio FROM material "
                      u"WHERE codigo = :pCodigo",
                      pArticulo, articuloAntes)
        || !bd.consultar(u"SELECT baseimponible, importeiva, importedescuento, importetotal, "
                         u"porcentajeiva, porcentajedescuento FROM facturaproveedor WHERE codigo "
                         u"= :pCodigo",
                         pFactura, facturaAntes))
        return falloBd(QStringLiteral("No se ha podido leer lo que cambian las líneas"));
    // Exactly one row of each is needed; the later reads of row 0 depend on it.
    if (articuloAntes.filas() != 1 || facturaAntes.filas() != 1) {
        error = QStringLiteral("Faltan el artículo o la factura de proveedor de las líneas");
        return false;
    }
    // Left over by a run that did not finish.
    if (!bd.ejecutar(u"DELETE FROM facturaproveedordetalle WHERE codigofactura = :pCodigo",
                     pFactura))
        return falloBd(QStringLiteral("No se han podido borrar las líneas anteriores"));

    // The supplier invoice's line service; each store also runs the side effect below inside the
    // same transaction.
    ServicioLineas servicio(bd, TformGFacturaProveedor::definicionDocumento().servicio);
    // The line window's box that updates the article's cost from the line's price.
    const ServicioLineas::Efectos efectos = [](ServicioLineas &s, const Registro &linea) {
        return actualizarPrecioCompra(s.conexion(), linea.entero(u"codigomaterial"),
                                      linea.real(u"precio"))
                .error;
    };
    auto linea = md().tFacturaDetalleProveedor.crearRegistro();
    const QByteArray f = QByteArray::number(factura);
    const QByteArray a = QByteArray::number(articulo);
    // Columns 4 and 5 of the header query are the VAT and discount percentages, used to check the
    // final total.
    const double porcentajeIva = facturaAntes.columna(4).comoReal(0);
    const double porcentajeDto = facturaAntes.columna(5).comoReal(0);
    // At least 50 rounds, or 40 per repetition: 5 repetitions give 200 rounds, which store 400
    // lines.
    const int rondas = std::max(50, repeticiones * 40);
    double cantidades = 0;
    std::vector<double> programa;
    std::vector<double> clienteC;
    for (int r = 0; r < rondas; ++r) {
        // Quantities cycle from 1 to 5, and each round stores one line per side, hence 2 ×
        // cantidad toward the expected stock. E.g. 5 rounds add 2 × 15 = 30.
        const double cantidad = 1 + r % 5;
        cantidades += 2 * cantidad;
        // The values the user typed: not part of the measure.
        const double precio = 10.25;
        // A new record each round; every field the window fills is set before the clock starts.
        linea->append();
        linea->asignar(u"codigofactura", factura);
        linea->asignar(u"codigomaterial", articulo);
        linea->asignar(u"concepto", QStringLiteral("Artículo de la medida"));
        linea->asignar(u"cantidad", cantidad);
        linea->asignar(u"precio", precio);
        linea->asignar(u"porcentajedto", 0.0);
        linea->asignar(u"importe", importeLinea(cantidad, precio, 0.0));
        linea->asignar(u"codusuarioa", qint64(1));
        linea->asignar(u"fechaa", QDateTime::currentDateTime());
        auto inicio = Medicion::Reloj::now();
        // Timed: the service stores the line and runs `efectos`. The error reported is the
        // service's when it has one, otherwise the record's.
        if (!servicio.guardar(*linea, efectos)) {
            error = QStringLiteral("No se ha podido guardar la línea: ")
                    + (servicio.error().hay() ? servicio.error().texto : linea->error().texto);
            return false;
        }
        programa.push_back(Medicion::milisegundosDesde(inicio));

        // A price different from the program's, so that every store, on either side, finds a cost
        // that differs from the last one and updates it.
        const double precioC = 10.75;
        const QByteArray q = literal(cantidad);
        const QByteArray p = literal(precioC);
        const QByteArray ahora = QDateTime::currentDateTime()
                                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                         .toUtf8();
        inicio = Medicion::Reloj::now();
        TablaNativa porcentajes;
        // Starts the transaction and locks the invoice header with FOR UPDATE while reading its
        // two percentages, which the totals below need.
        if (!cliente.ejecutar("START TRANSACTION")
            || !cliente.leerTexto("SELECT porcentajeiva, porcentajedescuento FROM "
                                  "facturaproveedor WHERE codigo = "
                                          + f + " FOR UPDATE",
                                  false, porcentajes)) {
            error = QStringLiteral("El cliente C ha fallado: ") + cliente.error();
            return false;
        }
        // Inserts the line, adds its quantity to the stock, then updates the cost and sale price,
        // but only when the stored cost differs from the new price.
        const QByteArray antesDeTotales[]
                = {"INSERT INTO facturaproveedordetalle (codigofactura, codigomaterial, concepto, "
                   "cantidad, importe, precio, porcentajedto, codusuarioa, fechaa) VALUES ("
                           + f + ", " + a + ", 'Artículo de la medida', " + q + ", "
                           + literal(importeLinea(cantidad, precioC, 0.0)) + ", " + p + ", 0, 1, '"
                           + ahora + "')",
                   "UPDATE material SET stock = COALESCE(stock, 0) + " + q + " WHERE Codigo = " + a,
                   "update material set preciocompra = " + p + ", precioventa = " + p
                           + " * (1 + (COALESCE(porcentajebeneficio, 0) / 100)), fechamodprecio = '"
                           + ahora + "' where codigo = " + a
                           + " and (preciocompra is null or preciocompra <> " + p + ")"};
        for (const QByteArray &sql : antesDeTotales) {
            if (!cliente.ejecutar(sql)) {
                error = QStringLiteral("El cliente C ha fallado: ") + cliente.error();
                return false;
            }
        }
        TablaNativa importes;
        if (!cliente.leerTexto("SELECT importe FROM facturaproveedordetalle WHERE "
                               "codigofactura = "
                                       + f,
                               false, importes)) {
            error = QStringLiteral("El cliente C ha fallado: ") + cliente.error();
            return false;
        }
        // The base is the sum of every line of the invoice, the program's included. VAT and
        // discount are percentages of the base, and the total is base − discount + VAT; e.g. base
        // 1000, VAT 21 and discount 5 give 210, 50 and 1160.
        const double base = importes.suma(0);
        const double iva = base * porcentajes.columnas[0].reales[0] / 100;
        const double dto = base * porcentajes.columnas[1].reales[0] / 100;
        if (!cliente.ejecutar("UPDATE facturaproveedor SET baseimponible = " + literal(base)
                              + ", importeiva = " + literal(iva) + ", importedescuento = "
                              + literal(dto) + ", importetotal = " + literal(base - dto + iva)
                              + " WHERE codigo = " + f)
            || !cliente.ejecutar("COMMIT")) {
            error = QStringLiteral("El cliente C ha fallado: ") + cliente.error();
            return false;
        }
        clienteC.push_back(Medicion::milisegundosDesde(inicio));
    }

    // Every line stored, its stock brought in, and the header holding the totals of all of
    // them, whichever stored the last.
    TablaResultado comprobacion;
    // One row: the line count and the sum of their amounts, the header's base and total, and the
    // article's stock.
    if (!bd.consultar(
                u"SELECT (SELECT COUNT(*) FROM facturaproveedordetalle WHERE codigofactura "
                u"= f.codigo) lineas, (SELECT SUM(importe) FROM facturaproveedordetalle "
                u"WHERE codigofactura = f.codigo) base, f.baseimponible, f.importetotal, "
                u"(SELECT stock FROM material WHERE codigo = :pArticulo) stock "
                u"FROM facturaproveedor f WHERE f.codigo = :pCodigo",
                {{QStringLiteral("pCodigo"), factura}, {QStringLiteral("pArticulo"), articulo}},
                comprobacion))
        return falloBd(QStringLiteral("No se han podido comprobar las líneas guardadas"));
    const double base = comprobacion.real(0, u"base");
    // The lines must number twice the rounds, and the header's base must equal their sum. The
    // header's total must equal the total calcularTotales gives for that base with the saved
    // percentages, and the stock the saved stock plus all the quantities.
    const bool bien = comprobacion.entero(0, u"lineas") == 2 * rondas
            && mismaSuma(comprobacion.real(0, u"baseimponible"), base)
            && mismaSuma(comprobacion.real(0, u"importetotal"),
                         calcularTotales(base, porcentajeIva, porcentajeDto).importeTotal)
            && mismaSuma(comprobacion.real(0, u"stock"),
                         articuloAntes.columna(0).comoReal(0) + cantidades);
    if (!bien) {
        error = QStringLiteral("Las líneas guardadas no cuadran: ")
                + QString::number(comprobacion.entero(0, u"lineas")) + QStringLiteral(" líneas de ")
                + QString::number(2 * rondas) + QStringLiteral(", base ")
                + QString::number(base, 'f', 2) + QStringLiteral(" y en la cabecera ")
                + QString::number(comprobacion.real(0, u"baseimponible"), 'f', 2);
        return false;
    }
    // Put back as it was.
    if (!bd.ejecutar(u"DELETE FROM facturaproveedordetalle WHERE codigofactura = :pCodigo",
                     pFactura)
        || !bd.ejecutar(u"UPDATE material SET stock = :pStock, preciocompra = :pCompra, "
                        u"precioventa = :pVenta, fechamodprecio = :pFecha WHERE codigo = "
                        u":pCodigo",
                        {{QStringLiteral("pStock"), articuloAntes.columna(0).valor(0)},
                         {QStringLiteral("pCompra"), articuloAntes.columna(1).valor(0)},
                         {QStringLiteral("pVenta"), articuloAntes.columna(2).valor(0)},
                         {QStringLiteral("pFecha"), articuloAntes.columna(3).valor(0)},
                         {QStringLiteral("pCodigo"), articulo}})
        || !bd.ejecutar(u"UPDATE facturaproveedor SET baseimponible = :pBase, importeiva = "
                        u":pIva, importedescuento = :pDto, importetotal = :pTotal WHERE codigo = "
                        u":pCodigo",
                        {{QStringLiteral("pBase"), facturaAntes.columna(0).valor(0)},
                         {QStringLiteral("pIva"), facturaAntes.columna(1).valor(0)},
                         {QStringLiteral("pDto"), facturaAntes.columna(2).valor(0)},
                         {QStringLiteral("pTotal"), facturaAntes.columna(3).valor(0)},
                         {QStringLiteral("pCodigo"), factura}}))
        return falloBd(QStringLiteral("No se ha podido deshacer lo que cambiaron las líneas"));

    // The program's figure is the service's store; the C client's covers its whole transaction.
    const double p = Medicion::mediana(programa);
    const double c = Medicion::mediana(clienteC);
    salida() << "lineas_guardadas_factura_proveedor: " << rondas << Qt::endl;
    cifra("guardar_linea_factura_proveedor_ms", p, 2);
    cifra("guardar_linea_factura_proveedor_cliente_c_ms", c, 2);
    cifra("relacion_guardar_linea_factura_proveedor_cliente_c", c > 0 ? p / c : 0, 2);
    return true;
}

// What the C client's prepared statement needs released.
struct CierraSentenciaC
{
    // Deleter for the unique_ptr, so the prepared statement is closed on every return path.
    void operator()(MYSQL_STMT *s) const { mysql_stmt_close(s); }
};

// The document window's three statements on a stored document of 2 MB and on one record's
// list among all the documents, by the program's layer (bound parameters, as the window runs
// them) and by the C client. The C client reads with the text protocol and the values written
// into the statement; it inserts through a prepared statement of its own connection with the
// content bound as a blob (MYSQL_TYPE_LONG_BLOB), prepared once: the bytes travel as they are,
// as the program's layer sends them, never escaped into the text. The inserted rows are deleted
// afterwards. False with `error` set.
// `filas` third parties read from a CSV file, checked and imported as the import window does
// (one transaction), next to the mariadb client loading the same file with LOAD DATA LOCAL
// INFILE; the table is emptied before each and after both. False with `error` set.
bool medirImportacion(Conexion &conexion, const ParametrosConexion &parametros, qint64 filas,
                      QString &error)
{
    // The folder and the CSV in it are removed when `carpeta` goes out of scope, after both loads
    // have run.
    QTemporaryDir carpeta;
    if (!carpeta.isValid()) {
        error = QStringLiteral("No se ha podido crear una carpeta temporal");
        return false;
    }
    const QString ruta = carpeta.filePath(u"terceros.csv"_s);
    {
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("No se ha podido escribir ") + ruta;
            return false;
        }
        // A header line plus `filas` rows separated by ';': a name, 'B' followed by 10,000,000 +
        // i, Cliente for odd i and Proveedor for even i, and one of 97 towns. E.g. row 3 is
        // 'Tercero importado 3;B10000003;Cliente;Población 3'.
        QByteArray texto = "Nombre;CIF;Tipo;Población\n";
        for (qint64 i = 1; i <= filas; ++i)
            texto += "Tercero importado " + QByteArray::number(i) + ";B"
                    + QByteArray::number(10000000 + i) + (i % 2 ? ";Cliente;" : ";Proveedor;")
                    + "Población " + QByteArray::number(i % 97) + "\n";
        // The file is closed when `f` leaves this block, before either side reads it.
        f.write(texto);
    }
    // Empties tercero before each load; on failure it sets `error` and returns false.
    const auto vaciar = [&] {
        if (conexion.ejecutar(u"TRUNCATE TABLE tercero"_s))
            return true;
        error = QStringLiteral("No se ha podido vaciar tercero: ") + conexion.ultimoError().texto;
        return false;
    };
    // The third parties of the other measures are kept aside and put back at the end.
    if (!conexion.ejecutar(u"CREATE TEMPORARY TABLE tercero_medida AS SELECT * FROM tercero"_s)) {
        error = QStringLiteral("No se han podido apartar los terceros: ")
                + conexion.ultimoError().texto;
        return false;
    }
    // Runs on every return once the copy exists, on success or failure. It empties tercero, copies
    // the kept rows back and drops the copy, ignoring any failure.
    const auto reponer = qScopeGuard([&] {
        (void)conexion.ejecutar(u"TRUNCATE TABLE tercero"_s);
        (void)conexion.ejecutar(u"INSERT INTO tercero SELECT * FROM tercero_medida"_s);
        (void)conexion.ejecutar(u"DROP TEMPORARY TABLE tercero_medida"_s);
    });
    if (!vaciar())
        return false;

    // The program's figure covers reading the file, validating it and importing it, all together.
    auto inicio = Medicion::Reloj::now();
    HojaCalculo hoja;
    if (!leerHojaCalculo(ruta, hoja, &error))
        return false;
    ValidacionImportacion validacion;
    if (!validarImportacion(conexion, DestinoImportacion::Terceros, hoja, {}, validacion, &error))
        return false;
    qsizetype importadas = 0;
    ErrorBD fallo;
    if (!importarFilas(conexion, validacion, 1, {}, &importadas, &fallo)) {
        error = QStringLiteral("La importación ha fallado: ") + fallo.texto;
        return false;
    }
    const double programa = Medicion::milisegundosDesde(inicio);
    // Every row must be imported and none rejected.
    if (importadas != filas || !validacion.rechazadas.empty()) {
        error = QStringLiteral("Se han importado ") + QString::number(importadas)
                + QStringLiteral(" terceros de ") + QString::number(filas);
        return false;
    }

    if (!vaciar())
        return false;
    // The mariadb command-line client runs with local infile enabled, on the same user and
    // database. LOAD DATA skips the header line and maps the four fields to their columns.
    QStringList argumentos {u"--local-infile=1"_s, u"--user="_s + parametros.usuario,
                            u"--database="_s + parametros.baseDatos,
                            u"--execute=LOAD DATA LOCAL INFILE '"_s + ruta
                                    + u"' INTO TABLE tercero CHARACTER SET utf8mb4 FIELDS "
                                      u"TERMINATED BY ';' IGNORE 1 LINES (nombre, cif, tipo, "
                                      u"poblacion)"_s};
    // Uses the socket when one is set, otherwise host and port.
    if (!parametros.socket.isEmpty())
        argumentos << u"--socket="_s + parametros.socket;
    else
        argumentos << u"--host="_s + parametros.servidor
                   << u"--port="_s + QString::number(parametros.puerto);
    // The password reaches the child through MYSQL_PWD in its environment rather than its
    // arguments.
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(u"MYSQL_PWD"_s, parametros.contrasena);
    QProcess mariadb;
    mariadb.setProcessEnvironment(entorno);
    inicio = Medicion::Reloj::now();
    mariadb.start(u"mariadb"_s, argumentos);
    // Waits without a time limit. A process that fails to start or exits nonzero is reported with
    // its standard error and the process's error text.
    if (!mariadb.waitForFinished(-1) || mariadb.exitCode() != 0) {
        error = QStringLiteral("mariadb no ha cargado el fichero: ")
                + QString::fromLocal8Bit(mariadb.readAllStandardError()).trimmed()
                + mariadb.errorString();
        return false;
    }
    const double cargaMs = Medicion::milisegundosDesde(inicio);
    TablaResultado cargados;
    // The load is checked by counting the rows, which must equal `filas`.
    if (!conexion.consultar(u"SELECT COUNT(*) FROM tercero"_s, cargados)
        || cargados.valor(0, cargados.columna(0).nombre()).toLongLong() != filas) {
        error = QStringLiteral("mariadb no ha cargado todos los terceros");
        return false;
    }
    salida() << "importacion_filas: " << filas << Qt::endl;
    cifra("importar_terceros_ms", programa, 1);
    cifra("load_data_terceros_ms", cargaMs, 1);
    cifra("relacion_importar_load_data", cargaMs > 0 ? programa / cargaMs : 0, 2);
    return true;
}

// Times three document operations next to the C client: reading the stored 2 MB document,
// inserting one, and listing one record's documents. The rows inserted here carry a fixed name, by
// which they are deleted before the inserts and after the count. False with `error` set.
bool medirDocumentos(Conexion &conexion, ClienteC &cliente, int repeticiones, qint64 documentos,
                     QString &error)
{
    const auto falloBd = [&](const QString &que) {
        error = que + QStringLiteral(": ") + conexion.ultimoError().texto;
        return false;
    };
    const auto falloC = [&] {
        error = QStringLiteral("El cliente C ha fallado: ") + cliente.error();
        return false;
    };
    const qint64 tamano = GeneradorDatos::tamanoDocumento;
    const qint64 almacenado = GeneradorDatos::documentoAlmacenado;
    const QString nombreMedida = QStringLiteral("Documento de la medida");
    const Parametros pMedida {{QStringLiteral("pNombre"), nombreMedida}};
    // The rows of this measure are told apart by their name, which is how both deletes find them.
    const QString borrar = QStringLiteral("DELETE FROM documento WHERE nombre = :pNombre");
    // Left over by a run that did not finish.
    if (!conexion.ejecutar(borrar, pMedida))
        return falloBd(QStringLiteral("No se han podido borrar los documentos de la medida"));

    // Reading the stored document.
    const int rondasLeer = std::max(10, repeticiones * 4);
    std::vector<double> leer;
    std::vector<double> leerC;
    const QByteArray leerSqlC = "SELECT documento, guardarbd, ruta FROM documento WHERE codigo = "
            + QByteArray::number(almacenado);
    for (int r = 0; r < rondasLeer; ++r) {
        TablaResultado fila;
        auto inicio = Medicion::Reloj::now();
        if (!conexion.consultar(u"SELECT documento, guardarbd, ruta FROM documento WHERE codigo "
                                u"= :pCodigo"_s,
                                {{QStringLiteral("pCodigo"), almacenado}}, fila))
            return falloBd(QStringLiteral("No se ha podido leer el documento"));
        leer.push_back(Medicion::milisegundosDesde(inicio));
        // The program's row must hold exactly `tamano` bytes and be marked as stored with 'S'.
        if (fila.filas() != 1 || fila.columna(0).binario(0).size() != tamano
            || fila.texto(0, u"guardarbd") != u"S"_s) {
            error = QStringLiteral("El documento guardado no tiene sus ") + QString::number(tamano)
                    + QStringLiteral(" bytes");
            return false;
        }
        TablaNativa nativa;
        inicio = Medicion::Reloj::now();
        if (!cliente.leerTexto(leerSqlC, false, nativa))
            return falloC();
        leerC.push_back(Medicion::milisegundosDesde(inicio));
        // For the C client, the first column's text must be exactly as long as the document.
        if (nativa.filas() != 1 || nativa.columnas[0].textos.size() != size_t(tamano)) {
            error = QStringLiteral("El cliente C no ha leído el documento entero");
            return false;
        }
    }

    // Inserting a stored document, the program as the document window's "Insertar" does.
    // On the C client's own connection, through its prepared-statement API.
    MYSQL *mysql = cliente.manejador();
    // Prepared once on the C client's own connection; every round executes the same statement with
    // the same bound buffer.
    const std::unique_ptr<MYSQL_STMT, CierraSentenciaC> sentencia(mysql_stmt_init(mysql));
    static constexpr char sqlInsertarC[]
            = "INSERT INTO documento (documento, fechaalta, version, ruta, caracteristicas, "
              "codusuarioa, fechaa, codigoregistro, ventana, nombre, guardarbd) VALUES (?, NOW(), "
              "'1.0', '/tmp/medida.pdf', '', 1, NOW(), 1, 'Facturas a clientes', "
              "'Documento de la medida', 'S')";
    // sizeof − 1 leaves out the array's terminating null.
    if (!sentencia || mysql_stmt_prepare(sentencia.get(), sqlInsertarC, sizeof sqlInsertarC - 1)) {
        error = QStringLiteral("El cliente C no ha podido preparar la inserción: ")
                + QString::fromUtf8(mysql_error(mysql));
        return false;
    }
    // Content from a fixed seed, so every run inserts the same bytes. fillRange writes size / 4
    // whole 32-bit words.
    QByteArray contenido(tamano, Qt::Uninitialized);
    QRandomGenerator azar(7);
    azar.fillRange(reinterpret_cast<quint32 *>(contenido.data()),
                   contenido.size() / qsizetype(sizeof(quint32)));
    // A single blob parameter whose buffer points into `contenido` and whose length points to
    // `longitud`. Both live until the function returns, and each execute reads them.
    MYSQL_BIND blob {};
    unsigned long longitud = static_cast<unsigned long>(contenido.size());
    blob.buffer_type = MYSQL_TYPE_LONG_BLOB;
    blob.buffer = contenido.data();
    blob.buffer_length = longitud;
    blob.length = &longitud;
    if (mysql_stmt_bind_param(sentencia.get(), &blob)) {
        error = QStringLiteral("El cliente C no ha podido enlazar el documento: ")
                + QString::fromUtf8(mysql_stmt_error(sentencia.get()));
        return false;
    }
    // At least 5 rounds, with one row per side in each.
    const int rondasInsertar = std::max(5, repeticiones * 2);
    std::vector<double> insertar;
    std::vector<double> insertarC;
    for (int r = 0; r < rondasInsertar; ++r) {
        const QDateTime ahora = QDateTime::currentDateTime();
        auto inicio = Medicion::Reloj::now();
        // The program binds every value as a parameter, the content as a QVariant holding its
        // bytes.
        if (!conexion.ejecutar(
                    u"INSERT INTO documento (documento, fechaalta, version, ruta, caracteristicas, "
                    "codusuarioa, fechaa, codigoregistro, ventana, nombre, guardarbd) VALUES "
                    "(:pDocumento, :pFechaalta, :pVersion, :pRuta, :pCaracteristicas, :pCodUsuA, "
                    ":pFechaA, :pCodReg, :pVentana, :pNombre, :pGuardarBD)"_s,
                    {{u"pDocumento"_s, QVariant(contenido)},
                     {u"pFechaalta"_s, ahora},
                     {u"pVersion"_s, u"1.0"_s},
                     {u"pRuta"_s, u"/tmp/medida.pdf"_s},
                     {u"pCaracteristicas"_s, QString()},
                     {u"pCodUsuA"_s, qint64(1)},
                     {u"pFechaA"_s, ahora},
                     {u"pCodReg"_s, qint64(1)},
                     {u"pVentana"_s, QString::fromUtf16(GeneradorDatos::ventanaDocumentos)},
                     {u"pNombre"_s, nombreMedida},
                     {u"pGuardarBD"_s, u"S"_s}}))
            return falloBd(QStringLiteral("No se ha podido insertar el documento"));
        insertar.push_back(Medicion::milisegundosDesde(inicio));
        inicio = Medicion::Reloj::now();
        if (mysql_stmt_execute(sentencia.get())) {
            error = QStringLiteral("El cliente C no ha podido insertar el documento: ")
                    + QString::fromUtf8(mysql_stmt_error(sentencia.get()));
            return false;
        }
        insertarC.push_back(Medicion::milisegundosDesde(inicio));
    }
    TablaResultado insertados;
    if (!conexion.consultar(u"SELECT COUNT(*) FROM documento WHERE nombre = :pNombre AND "
                            u"LENGTH(documento) = "_s
                                    + QString::number(tamano),
                            pMedida, insertados))
        return falloBd(QStringLiteral("No se han podido contar los documentos insertados"));
    // Both sides' rows must be present at full length: twice the number of rounds.
    if (insertados.columna(0).entero(0) != 2 * rondasInsertar) {
        error = QStringLiteral("No se han insertado todos los documentos de la medida");
        return false;
    }
    if (!conexion.ejecutar(borrar, pMedida))
        return falloBd(QStringLiteral("No se han podido borrar los documentos de la medida"));

    // One record's list, without the content.
    const QString ventana = QString::fromUtf16(GeneradorDatos::ventanaDocumentos);
    // The list statement for the C client, with the window's name and record 1 written in.
    const QByteArray listaC = "select codigo, nombre, version, fechaalta, ruta, guardarbd, "
                              "caracteristicas from documento where ventana = '"
            + ventana.toUtf8() + "' and codigoregistro = 1";
    const int rondasLista = std::max(20, repeticiones * 10);
    std::vector<double> lista;
    std::vector<double> listaCliente;
    qsizetype filas = 0;
    for (int r = 0; r < rondasLista; ++r) {
        TablaResultado documentosRegistro;
        auto inicio = Medicion::Reloj::now();
        if (!conexion.consultar(u"select codigo, nombre, version, fechaalta, ruta, guardarbd, "
                                u"caracteristicas from documento where ventana = :pVentana and "
                                u"codigoregistro = :pCodigo"_s,
                                {{u"pVentana"_s, ventana}, {u"pCodigo"_s, qint64(1)}},
                                documentosRegistro))
            return falloBd(QStringLiteral("No se han podido leer los documentos del registro"));
        lista.push_back(Medicion::milisegundosDesde(inicio));
        filas = documentosRegistro.filas();
        TablaNativa nativa;
        inicio = Medicion::Reloj::now();
        if (!cliente.leerTexto(listaC, false, nativa))
            return falloC();
        listaCliente.push_back(Medicion::milisegundosDesde(inicio));
        // At least one document must be listed, and both readers must agree on the count.
        if (filas == 0 || nativa.filas() != size_t(filas)) {
            error = QStringLiteral("Los documentos del registro no son los mismos: ")
                    + QString::number(filas) + QStringLiteral(" y ")
                    + QString::number(nativa.filas());
            return false;
        }
    }

    salida() << "documentos: " << documentos << Qt::endl;
    const double l = Medicion::mediana(leer);
    const double lc = Medicion::mediana(leerC);
    cifra("documento_leer_2mb_ms", l, 2);
    cifra("documento_leer_2mb_cliente_c_ms", lc, 2);
    cifra("relacion_documento_leer_2mb_cliente_c", lc > 0 ? l / lc : 0, 2);
    const double i = Medicion::mediana(insertar);
    const double ic = Medicion::mediana(insertarC);
    cifra("documento_insertar_2mb_ms", i, 2);
    cifra("documento_insertar_2mb_cliente_c_ms", ic, 2);
    cifra("relacion_documento_insertar_2mb_cliente_c", ic > 0 ? i / ic : 0, 2);
    salida() << "documentos_registro: " << filas << Qt::endl;
    const double d = Medicion::mediana(lista);
    const double dc = Medicion::mediana(listaCliente);
    cifra("documentos_registro_ms", d, 3);
    cifra("documentos_registro_cliente_c_ms", dc, 3);
    cifra("relacion_documentos_registro_cliente_c", dc > 0 ? d / dc : 0, 2);
    return true;
}

} // namespace

// Sets up an offscreen application and registers the windows whose lists are measured, reads the
// options, then runs the measures in a fixed order, each preceded by the data it needs. The first
// failure ends the run.
int main(int argc, char *argv[])
{
    // The grid is measured as a window; nothing is shown on a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacion(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quenvalia-bench"));
    // The lists measured as their windows define them.
    registrarVentanasServicio();
    registrarVentanasTesoreria();
    registrarVentanasCompras();
    registrarVentanasAgenda();

    OpcionesBanco opciones;
    QString error;
    // Bad options exit with 2 after a hint; help exits with 0 before any connection is made.
    if (!OpcionesBanco::leer(QCoreApplication::arguments(), opciones, error)) {
        avisos() << "quenvalia-bench: " << error << "\n"
                 << "Use --help para ver las opciones." << Qt::endl;
        return 2;
    }
    if (opciones.ayuda) {
        salida() << OpcionesBanco::textoAyuda();
        salida().flush();
        return 0;
    }

    Conexion conexion;
    GeneradorDatos generador(conexion);
    // With --crear-bd the generator creates the database and its tables; otherwise the connection
    // is opened directly. The tables are checked in both cases.
    if (opciones.crearBaseDatos) {
        if (!generador.crearBaseDatos(opciones.conexion, opciones.carpetaEsquema))
            return fracaso(generador.error());
    } else if (!conexion.conectar(opciones.conexion)) {
        return fracaso(QStringLiteral("No se ha podido conectar: ") + conexion.ultimoError().texto);
    }
    if (!generador.comprobarTablas())
        return fracaso(generador.error());
    avisos() << "Servidor " << conexion.versionServidor() << " por "
             << descripcionConexion(opciones.conexion) << ", base de datos "
             << opciones.conexion.baseDatos << Qt::endl;

    const auto inicioRelleno = Medicion::Reloj::now();
    bool rellenada = false;
    // Fills the invoice tables when they lack the requested count. `rellenada` says whether it
    // did, so the notice and its time are printed only then.
    if (!generador.asegurarFilas(opciones.filas, &rellenada))
        return fracaso(generador.error());
    if (rellenada)
        avisos() << "Tablas rellenadas con " << opciones.filas << " facturas y "
                 << GeneradorDatos::clientesPara(opciones.filas) << " clientes en "
                 << QString::number(Medicion::milisegundosDesde(inicioRelleno) / 1000, 'f', 1)
                 << " s" << Qt::endl;

    bool articulosGenerados = false;
    if (!generador.asegurarArticulos(opciones.filas, &articulosGenerados))
        return fracaso(generador.error());
    if (articulosGenerados)
        avisos() << "Generados " << opciones.filas << " artículos" << Qt::endl;

    // A separate connection for the C client, opened once the data is in place.
    ClienteC cliente;
    if (!cliente.conectar(opciones.conexion))
        return fracaso(QStringLiteral("El cliente C no ha podido conectar: ") + cliente.error());
    // The invoice list's statement, the one its window runs.
    const QString sentencia = md().tcFactura.sql();
    const QByteArray sentenciaUtf8 = sentencia.toUtf8();

    // The first load, before anything else has been allocated and freed, gives the memory
    // figures (and warms the server's buffer pool for the timed runs). Its store stays for the
    // grid's measures at the end. Then the grid over it, grouped and exported as a user leaves
    // it: what the process holds with the list window open, against the store.
    qint64 filas = 0;
    size_t bytesAlmacen = 0;
    // −1 marks a memory figure that could not be taken; such figures are left out of the output.
    int64_t crecimientoProceso = -1;
    int64_t crecimientoRejilla = -1;
    double sumaCapa = 0;
    int columnaTotal = -1;
    auto lista = std::make_unique<TablaResultado>();
    {
        // The resident size before and after the first load gives the process's growth. It is
        // recorded only when both readings are valid.
        const int64_t antes = Medicion::bytesResidentes();
        if (!conexion.consultar(sentencia, *lista))
            return fracaso(QStringLiteral("La sentencia de la lista ha fallado: ")
                           + conexion.ultimoError().texto);
        const int64_t despues = Medicion::bytesResidentes();
        if (antes >= 0 && despues >= 0)
            crecimientoProceso = despues - antes;
        filas = lista->filas();
        bytesAlmacen = lista->bytesUsados();
        columnaTotal = lista->indice(u"importetotal");
        if (columnaTotal < 0)
            return fracaso(QStringLiteral("La lista no tiene la columna importetotal"));
        // The reference total of importetotal over the store; every reader's sum must match it.
        for (qsizetype i = 0; i < filas; ++i)
            sumaCapa += lista->columna(columnaTotal).real(i);
        // The callback runs while the grid is still open, so its reading is the growth with both
        // the store and the grid held.
        if (!MedicionRejilla::usarRejilla(
                    *lista,
                    [&] {
                        const int64_t abierta = Medicion::bytesResidentes();
                        if (antes >= 0 && abierta >= 0)
                            crecimientoRejilla = abierta - antes;
                    },
                    error))
            return fracaso(error);
    }
    // The list must hold exactly the number of invoices requested.
    if (filas != opciones.filas)
        return fracaso(QStringLiteral("La lista tiene ") + QString::number(filas)
                       + QStringLiteral(" filas en lugar de ") + QString::number(opciones.filas));

    size_t bytesNativa = 0;
    {
        // The C client's table from a text read, taken once for its memory figure and freed at the
        // end of the block.
        TablaNativa nativa;
        if (!cliente.leerTexto(sentenciaUtf8, false, nativa))
            return fracaso(QStringLiteral("El cliente C ha fallado: ") + cliente.error());
        bytesNativa = nativa.bytesUsados();
    }

    // Each round runs every reader once, so that a drift of the machine touches all alike.
    // The program opens the list as its window does: the statement into the store, then the
    // grid's model over it with the list's columns and footer, ready to show.
    enum Lector { Capa, TextoFilaAFila, TextoAlmacenado, Binario, NumLectores };
    const char *nombres[NumLectores] = {"programa", "texto", "texto almacenado", "binario"};
    std::vector<double> tiempos[NumLectores];
    std::vector<double> procesador[NumLectores];
    std::vector<double> tiemposSentencia;
    std::vector<double> tiemposModelo;
    // Each round runs the four readers once. For the program, the statement and the model are also
    // recorded separately: the model's time is the total minus the statement's.
    for (int r = 0; r < opciones.repeticiones; ++r) {
        for (int l = 0; l < NumLectores; ++l) {
            qint64 leidas = 0;
            double suma = 0;
            double ms = 0;
            double cpu = 0;
            if (l == Capa) {
                auto tabla = std::make_unique<TablaResultado>();
                auto modelo = std::make_unique<ModeloLista>(); // destroyed before its store
                const double procesadorAntes = Medicion::milisegundosProcesador();
                const auto inicio = Medicion::Reloj::now();
                if (!conexion.consultar(sentencia, *tabla))
                    return fracaso(QStringLiteral("La sentencia de la lista ha fallado: ")
                                   + conexion.ultimoError().texto);
                const double sentenciaMs = Medicion::milisegundosDesde(inicio);
                MedicionRejilla::abrirModelo(*modelo, *tabla);
                ms = Medicion::milisegundosDesde(inicio);
                tiemposSentencia.push_back(sentenciaMs);
                tiemposModelo.push_back(ms - sentenciaMs);
                cpu = Medicion::milisegundosProcesador() - procesadorAntes;
                // The rows as the grid has them, and the total as its footer shows it.
                leidas = tabla->filas() == modelo->rowCount() ? tabla->filas() : -1;
                suma = modelo->valorSumario(columnaTotal).toDouble();
            } else {
                auto nativa = std::make_unique<TablaNativa>();
                const double procesadorAntes = Medicion::milisegundosProcesador();
                const auto inicio = Medicion::Reloj::now();
                const bool ok = l == Binario
                        ? cliente.leerBinario(sentenciaUtf8, *nativa)
                        : cliente.leerTexto(sentenciaUtf8, l == TextoAlmacenado, *nativa);
                if (!ok)
                    return fracaso(QStringLiteral("El cliente C ha fallado: ") + cliente.error());
                ms = Medicion::milisegundosDesde(inicio);
                cpu = Medicion::milisegundosProcesador() - procesadorAntes;
                leidas = static_cast<qint64>(nativa->filas());
                // The C client's sum uses the store's column index, which holds because both read
                // the same statement.
                suma = nativa->suma(static_cast<size_t>(columnaTotal));
            }
            if (leidas != filas || !mismaSuma(suma, sumaCapa)) {
                return fracaso(QStringLiteral("El lector ") + QLatin1String(nombres[l])
                               + QStringLiteral(" ha leído ") + QString::number(leidas)
                               + QStringLiteral(" filas con total ") + QString::number(suma, 'f', 2)
                               + QStringLiteral("; se esperaban ") + QString::number(filas)
                               + QStringLiteral(" con total ") + QString::number(sumaCapa, 'f', 2));
            }
            tiempos[l].push_back(ms);
            procesador[l].push_back(cpu);
        }
    }

    const double capa = Medicion::mediana(tiempos[Capa]);
    const double clienteC = Medicion::mediana(tiempos[TextoFilaAFila]);
    salida() << "filas: " << filas << Qt::endl;
    cifra("abrir_lista_facturas_ms", capa, 1);
    cifra("abrir_lista_sentencia_ms", Medicion::mediana(tiemposSentencia), 1);
    cifra("abrir_lista_modelo_ms", Medicion::mediana(tiemposModelo), 1);
    cifra("cliente_c_ms", clienteC, 1);
    cifra("cliente_c_almacenado_ms", Medicion::mediana(tiempos[TextoAlmacenado]), 1);
    cifra("cliente_c_binario_ms", Medicion::mediana(tiempos[Binario]), 1);
    cifra("abrir_lista_facturas_cpu_ms", Medicion::mediana(procesador[Capa]), 1);
    cifra("cliente_c_cpu_ms", Medicion::mediana(procesador[TextoFilaAFila]), 1);
    cifra("cliente_c_binario_cpu_ms", Medicion::mediana(procesador[Binario]), 1);
    // The main relation compares the program with the C client's row-by-row text read.
    cifra("relacion_lista_cliente_c", clienteC > 0 ? capa / clienteC : 0, 2);
    double consola = 0;
    // The console runs the same statement and must get the same rows; its relation is also against
    // the text C client.
    if (!medirConsola(opciones.conexion, sentencia, filas, opciones.repeticiones, consola, error))
        return fracaso(error);
    cifra("consola_sql_ms", consola, 1);
    cifra("relacion_consola_sql_cliente_c", clienteC > 0 ? consola / clienteC : 0, 2);
    // The store's own byte count, the process's growth on the first load, and the C client's
    // table, all in MB.
    cifra("memoria_lista_mb", static_cast<double>(bytesAlmacen) / bytesPorMb, 1);
    if (crecimientoProceso >= 0)
        cifra("memoria_proceso_mb", static_cast<double>(crecimientoProceso) / bytesPorMb, 1);
    cifra("memoria_cliente_c_mb", static_cast<double>(bytesNativa) / bytesPorMb, 1);
    if (crecimientoRejilla >= 0) {
        cifra("memoria_rejilla_mb", static_cast<double>(crecimientoRejilla) / bytesPorMb, 1);
        cifra("relacion_memoria_rejilla_almacen",
              bytesAlmacen > 0 ? static_cast<double>(crecimientoRejilla) / bytesAlmacen : 0, 2);
    }

    std::vector<MedicionRejilla::Cifra> cifrasRejilla;
    // The grid measures run over the first store, kept since the start.
    if (!MedicionRejilla::medir(*lista, GeneradorDatos::clientesPara(opciones.filas),
                                opciones.repeticiones, cifrasRejilla, error))
        return fracaso(error);
    for (const MedicionRejilla::Cifra &c : cifrasRejilla)
        cifra(c.nombre, c.valor, c.decimales);
    // Frees the store before the later measures allocate their own.
    lista.reset();

    if (!medirSeleccionArticulos(conexion, cliente, opciones.repeticiones, opciones.filas, error))
        return fracaso(error);
    if (!medirFacturaGrande(opciones.conexion, cliente, opciones.repeticiones, error))
        return fracaso(error);
    if (!medirRegistroFactura(cliente, opciones.repeticiones, opciones.filas, error))
        return fracaso(error);

    // Each later group of tables is ensured just before the measures that read it, with a notice
    // only when it was generated now.
    bool partesGenerados = false;
    if (!generador.asegurarPartes(opciones.filas, &partesGenerados))
        return fracaso(generador.error());
    if (partesGenerados)
        avisos() << "Generados " << opciones.filas << " partes de trabajo" << Qt::endl;
    if (!medirPartes(conexion, cliente, opciones.repeticiones, opciones.filas, error))
        return fracaso(error);
    if (!medirAlbaran(conexion, cliente, opciones.repeticiones, error))
        return fracaso(error);

    bool entradasGeneradas = false;
    if (!generador.asegurarEntradas(opciones.filas, &entradasGeneradas))
        return fracaso(generador.error());
    if (entradasGeneradas)
        avisos() << "Generadas " << opciones.filas << " entradas de equipos" << Qt::endl;
    // Registered by its window's class name; 'entradas' is the prefix of its figures.
    if (!medirListaRegistrada(conexion, cliente, u"TformEntradaSalida", "entradas",
                              opciones.repeticiones, opciones.filas, error))
        return fracaso(error);

    bool incidenciasGeneradas = false;
    if (!generador.asegurarIncidencias(opciones.filas, &incidenciasGeneradas))
        return fracaso(generador.error());
    if (incidenciasGeneradas)
        avisos() << "Generadas " << opciones.filas << " incidencias" << Qt::endl;
    if (!medirListaRegistrada(conexion, cliente, u"TformIncidencia", "incidencias",
                              opciones.repeticiones, opciones.filas, error))
        return fracaso(error);

    bool tesoreriaGenerada = false;
    if (!generador.asegurarTesoreria(opciones.filas, &tesoreriaGenerada))
        return fracaso(generador.error());
    if (tesoreriaGenerada)
        avisos() << "Generados " << opciones.filas << " asientos de caja y gastos" << Qt::endl;
    // The cash book with each technician's running balance worked out over its rows.
    if (!medirListaRegistrada(conexion, cliente, u"TformCaja", "caja", opciones.repeticiones,
                              opciones.filas, error))
        return fracaso(error);
    // The expenses list uses the rows generated for the cash book above.
    if (!medirListaRegistrada(conexion, cliente, u"TformGasto", "gastos", opciones.repeticiones,
                              opciones.filas, error))
        return fracaso(error);

    bool comprasGeneradas = false;
    if (!generador.asegurarFacturasProveedor(opciones.filas, &comprasGeneradas))
        return fracaso(generador.error());
    if (comprasGeneradas)
        avisos() << "Generadas " << opciones.filas << " facturas de proveedores" << Qt::endl;
    if (!medirListaRegistrada(conexion, cliente, u"TformFacturaProveedor", "facturas_proveedor",
                              opciones.repeticiones, opciones.filas, error))
        return fracaso(error);
    if (!medirFacturaProveedorGrande(opciones.conexion, cliente, opciones.repeticiones, error))
        return fracaso(error);
    if (!medirGuardarLineaProveedor(opciones.conexion, cliente, opciones.repeticiones, error))
        return fracaso(error);

    // The address book and the documents, at fixed sizes (smaller for a small run).
    const qint64 contactos = std::min<qint64>(100000, opciones.filas);
    bool contactosGenerados = false;
    if (!generador.asegurarContactos(contactos, &contactosGenerados))
        return fracaso(generador.error());
    if (contactosGenerados)
        avisos() << "Generados " << contactos << " contactos" << Qt::endl;
    if (!medirListaRegistrada(conexion, cliente, u"TformContacto", "contactos",
                              opciones.repeticiones, contactos, error))
        return fracaso(error);

    // Documents are a fifth of the invoices, between 1 and 20,000; stored ones are one per 400
    // documents, between 1 and 50. E.g. 100,000 invoices give 20,000 and 50, and 1,000 give 200
    // and 1.
    const qint64 documentos = std::max<qint64>(1, std::min<qint64>(20000, opciones.filas / 5));
    const qint64 almacenados = std::min<qint64>(50, std::max<qint64>(1, documentos / 400));
    bool documentosGenerados = false;
    if (!generador.asegurarDocumentos(documentos, almacenados, &documentosGenerados))
        return fracaso(generador.error());
    if (documentosGenerados)
        avisos() << "Generados " << documentos << " documentos, " << almacenados
                 << " guardados en la base de datos" << Qt::endl;
    if (!medirDocumentos(conexion, cliente, opciones.repeticiones, documentos, error))
        return fracaso(error);

    bool proyectoGenerado = false;
    if (!generador.asegurarProyecto(&proyectoGenerado))
        return fracaso(generador.error());
    if (proyectoGenerado)
        avisos() << "Generado un proyecto de " << GeneradorDatos::tareasProyectoGrande << " tareas"
                 << Qt::endl;
    if (!medirProyecto(cliente, opciones.repeticiones, error))
        return fracaso(error);
    // The import runs last; it empties tercero during its loads and puts its rows back before
    // returning.
    if (!medirImportacion(conexion, opciones.conexion, opciones.filas, error))
        return fracaso(error);
    return 0;
}

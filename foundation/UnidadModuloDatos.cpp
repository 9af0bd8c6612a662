/*
 * Builds the single data module. Each table dataset gets a connection, a table name and an
 * error-reporting mode. Each list and print query gets its connection and fixed statement. Row
 * hooks fill defaults and derived values. Only tEjercicio and tcEjercicio use bdEjercicio, which
 * takes bd's parameters; every other dataset and query here is bound to bd. datasets() and
 * consultasLista() hand out pointers to these members for checks across all of them,
 * trabajarSoloLectura() moves bd to another account while keeping the program's own in bdSesion,
 * and md() holds the one instance.
 */
#include "UnidadModuloDatos.h"

#include "Registro.h"

#include <QDateTime>

namespace {

using Aviso = DatasetTabla::AvisoErrores;

} // namespace

// bd and bdEjercicio are declared before tScript and every dataset, so they are already
// constructed when their addresses are passed here. tFacturaDetalle and tFacturaDetalleIns are two
// separate datasets over the same table, as are tProyectoDetalleR and tProyectoDetalleN; each
// keeps its own rows and hooks. Only tEntradaSalida uses the Generico error mode.
Tmd::Tmd()
    : tScript(bd)
    , tCliente(&bd, "tercero", Aviso::MensajeTabla)
    , tContacto(&bd, "contacto", Aviso::SinTratar)
    , tGasto(&bd, "gasto", Aviso::SinTratar)
    , tRecurso(&bd, "recurso", Aviso::SinTratar)
    , tMaterial(&bd, "material", Aviso::MensajeTabla)
    , tNota(&bd, "nota", Aviso::SinTratar)
    , tFamilia(&bd, "familia", Aviso::MensajeTabla)
    , tCaja(&bd, "caja", Aviso::SinTratar)
    , tFactura(&bd, "factura", Aviso::MensajeTabla)
    , tDominio(&bd, "dominio", Aviso::SinTratar)
    , tFacturaDetalle(&bd, "facturadetalle", Aviso::SinTratar)
    , tUsuario(&bd, "usuario", Aviso::MensajeTabla)
    , tFacturaDetalleIns(&bd, "facturadetalle", Aviso::SinTratar)
    , tAlbaranProveedor(&bd, "albaranproveedor", Aviso::SinTratar)
    , tPago(&bd, "pago", Aviso::SinTratar)
    , tAlbaranProveedorDetalle(&bd, "albaranproveedordetalle", Aviso::SinTratar)
    , tCobro(&bd, "cobro", Aviso::SinTratar)
    , tEjercicio(&bdEjercicio, "ejercicio", Aviso::SinTratar)
    , tFacturaProveedor(&bd, "facturaproveedor", Aviso::SinTratar)
    , tChequePagare(&bd, "chequepagare", Aviso::SinTratar)
    , tFacturaDetalleProveedor(&bd, "facturaproveedordetalle", Aviso::SinTratar)
    , tTipoGasto(&bd, "tipogasto", Aviso::SinTratar)
    , tSQL(&bd, "consultasql", Aviso::SinTratar)
    , tFormaPago(&bd, "formapago", Aviso::SinTratar)
    , tContador(&bd, "contador", Aviso::MensajeTabla)
    , tSerie(&bd, "serie", Aviso::MensajeTabla)
    , tModelo(&bd, "modelo", Aviso::MensajeTabla)
    , tEntradaSalida(&bd, "entradasalida", Aviso::Generico)
    , tMarca(&bd, "marca", Aviso::MensajeTabla)
    , tProyecto(&bd, "proyecto", Aviso::SinTratar)
    , tParte(&bd, "partetrabajo", Aviso::MensajeTabla)
    , tProyectoDetalleR(&bd, "proyectodetalle", Aviso::SinTratar)
    , tParteDetalle(&bd, "partetrabajodetalle", Aviso::SinTratar)
    , tProyectoDetalleN(&bd, "proyectodetalle", Aviso::SinTratar)
    , tParteMaterial(&bd, "partetrabajomaterial", Aviso::SinTratar)
    , tTecnico(&bd, "tecnico", Aviso::SinTratar)
    , tAccion(&bd, "accion", Aviso::MensajeTabla)
    , tIncidencia(&bd, "incidencia", Aviso::SinTratar)
    , tRegistroFacturacion(&bd, "registrofacturacion", Aviso::SinTratar)
{
    // Each query gets its connection before its statement. Because these queries hold bd itself,
    // reconnecting bd to another account in trabajarSoloLectura() changes the account their
    // statements run under.
    tcCliente.establecerConexion(&bd);
    tcCliente.establecerSql(QStringLiteral("SELECT * FROM tercero"));
    tcMaterial.establecerConexion(&bd);
    // The comma joins are inner joins, so a material is listed only when its marca, modelo,
    // familia and tercero codes all match rows; a NULL or unmatched code drops the material from
    // the list.
    tcMaterial.establecerSql(QStringLiteral(
            "Select a.*, m.nombre marca, mo.nombre modelo, f.nombre familia, t.nombre Tercero "
            "from material a,marca m,modelo mo,familia f, tercero t "
            "where m.codigo=a.codigomarca "
            "and mo.codigo=a.codigomodelo "
            "and f.codigo=a.codigofamilia "
            "and t.codigo=a.codigotercero"));
    tcFamilia.establecerConexion(&bd);
    tcFamilia.establecerSql(QStringLiteral("SELECT * FROM familia"));
    tcMarca.establecerConexion(&bd);
    tcMarca.establecerSql(QStringLiteral("SELECT * FROM marca"));
    tcModelo.establecerConexion(&bd);
    tcModelo.establecerSql(QStringLiteral("SELECT * FROM modelo"));
    tcFactura.establecerConexion(&bd);
    // COALESCE turns a missing amount into 0: a total of 121 with importecobrado NULL gives
    // ImportePendiente 121, and a NULL total with 50 collected gives -50. Invoices whose client is
    // not found are not listed.
    tcFactura.establecerSql(QStringLiteral(
            "select f.*, COALESCE(f.importetotal, 0) - COALESCE(f.importecobrado, 0) "
            "ImportePendiente, c.nombre Cliente "
            "from factura f, tercero c "
            "where f.codigocliente = c.codigo"));
    tcFacturaDetalle.establecerConexion(&bd);
    tcFacturaDetalle.establecerSql(QStringLiteral("SELECT * FROM facturadetalle"));
    tcCobro.establecerConexion(&bd);
    // Only payments received whose codigocliente matches a third party are listed.
    tcCobro.establecerSql(QStringLiteral("Select c.*, t.nombre Cliente "
                                         "from cobro c,tercero t "
                                         "where t.codigo=c.codigocliente"));
    tcFacturaProveedor.establecerConexion(&bd);
    tcFacturaProveedor.establecerSql(QStringLiteral("select f.*, c.nombre Proveedor "
                                                    "from facturaproveedor f, tercero c "
                                                    "where f.codigoproveedor = c.codigo"));
    tcFacturaDetalleProveedor.establecerConexion(&bd);
    // A LEFT JOIN keeps lines with no matching material, and Articulo is then NULL.
    tcFacturaDetalleProveedor.establecerSql(
            QStringLiteral("SELECT t.*, j1.nombre Articulo FROM facturaproveedordetalle t LEFT "
                           "JOIN material j1 ON j1.codigo = t.codigomaterial"));
    tcPago.establecerConexion(&bd);
    tcPago.establecerSql(QStringLiteral("Select p.*, t.nombre Proveedor "
                                        "from pago p,tercero t "
                                        "where t.codigo=p.codigoproveedor"));
    tcGasto.establecerConexion(&bd);
    tcGasto.establecerSql(QStringLiteral("Select g.*, t.nombre Proveedor "
                                         "from gasto g,tercero t "
                                         "where t.codigo=g.codigoproveedor"));
    tcContador.establecerConexion(&bd);
    tcContador.establecerSql(QStringLiteral("SELECT * FROM contador"));
    tcSerie.establecerConexion(&bd);
    tcSerie.establecerSql(QStringLiteral("SELECT * FROM serie"));
    tcParte.establecerConexion(&bd);
    // All six technician joins are inner joins, so a work order is listed only when tecnico1 to
    // tecnico6 all match rows in tecnico. A NULL or unmatched technician code leaves the whole
    // work order out.
    tcParte.establecerSql(QStringLiteral(
            "  select p.*, t.nombre Cliente, tc1.nombre Tecnico_1, "
            "    tc2.nombre Tecnico_2, tc3.nombre Tecnico_3, "
            "    tc4.nombre Tecnico_4,  tc5.nombre Tecnico_5, "
            "    tc6.nombre Tecnico_6 "
            "from partetrabajo p, tercero t,  "
            "tecnico tc1, tecnico tc2, tecnico tc3, tecnico tc4, tecnico tc5, tecnico tc6 "
            "where p.codigocliente=t.codigo and p.tecnico1 = tc1.codigo and "
            "    p.tecnico2 = tc2.codigo and p.tecnico3 = tc3.codigo and "
            "    p.tecnico4 = tc4.codigo and p.tecnico5 = tc5.codigo and "
            "    p.tecnico6 = tc6.codigo"));
    tcParteDetalle.establecerConexion(&bd);
    tcParteDetalle.establecerSql(QStringLiteral("SELECT * FROM partetrabajodetalle"));
    tcParteMaterial.establecerConexion(&bd);
    tcParteMaterial.establecerSql(QStringLiteral("SELECT * FROM partetrabajomaterial"));
    tcTecnico.establecerConexion(&bd);
    tcTecnico.establecerSql(QStringLiteral("SELECT * FROM tecnico"));
    tcAccion.establecerConexion(&bd);
    tcAccion.establecerSql(QStringLiteral("SELECT * FROM accion"));
    tcContacto.establecerConexion(&bd);
    tcContacto.establecerSql(QStringLiteral("select ct.* "
                                            "from contacto ct"));
    tcRecurso.establecerConexion(&bd);
    tcRecurso.establecerSql(QStringLiteral("SELECT * FROM recurso"));
    tcNota.establecerConexion(&bd);
    tcNota.establecerSql(QStringLiteral("SELECT * FROM nota"));
    tcUsuario.establecerConexion(&bd);
    tcUsuario.establecerSql(QStringLiteral("Select c.* "
                                           "from usuario c"));
    tcTipoGasto.establecerConexion(&bd);
    tcTipoGasto.establecerSql(QStringLiteral("SELECT * FROM tipogasto"));
    tcFormaPago.establecerConexion(&bd);
    tcFormaPago.establecerSql(QStringLiteral("Select * "
                                             "from formapago"));
    tcIncidencia.establecerConexion(&bd);
    // A row needs both a matching client and a matching technician to be listed.
    tcIncidencia.establecerSql(
            QStringLiteral("select i.*, t.nombre Cliente, tn.nombre Tecnico "
                           "from incidencia i,tercero t, tecnico tn "
                           "where i.codigocliente = t.codigo and i.codigotecnico = tn.codigo"));
    tcCaja.establecerConexion(&bd);
    tcCaja.establecerSql(QStringLiteral("SELECT c.*, t.nombre Tecnico FROM caja c, tecnico t "
                                        "WHERE c.codigotecnico=t.codigo"));
    tcDominio.establecerConexion(&bd);
    // tercero is joined twice: once as c, through codigocliente, to give Cliente, and once as p,
    // through codigoproveedor, to give Proveedor. A domain is listed only when both parties exist.
    tcDominio.establecerSql(
            QStringLiteral("select d.*, c.nombre Cliente, p.nombre Proveedor "
                           "from dominio d,tercero c, tercero p "
                           "where d.codigocliente = c.codigo and d.codigoproveedor = p.codigo"));
    tcAlbaranProveedor.establecerConexion(&bd);
    tcAlbaranProveedor.establecerSql(QStringLiteral("Select a.* , t.nombre Proveedor "
                                                    "from albaranproveedor a, tercero t "
                                                    "where a.codigoproveedor = t.codigo"));
    tcAlbaranProveedorDetalle.establecerConexion(&bd);
    tcAlbaranProveedorDetalle.establecerSql(
            QStringLiteral("SELECT t.*, j1.nombre Articulo FROM albaranproveedordetalle t LEFT "
                           "JOIN material j1 ON j1.codigo = t.codigomaterial"));
    // The fiscal years are kept in the business database: their connection opens there when
    // first used.
    bdEjercicio.tomarParametrosDe(&bd);
    // These are the only query and dataset that use bdEjercicio instead of bd.
    tcEjercicio.establecerConexion(&bdEjercicio);
    tcEjercicio.establecerSql(QStringLiteral("SELECT * FROM ejercicio"));
    tcChequePagare.establecerConexion(&bd);
    tcChequePagare.establecerSql(QStringLiteral("Select c.*, t.Nombre Tercero "
                                                "from chequepagare c,tercero t "
                                                "where t.codigo=c.codigotercero"));
    tcDocumentos.establecerConexion(&bd);
    // The columns are named one by one, so any other column of documento is not read by this list.
    tcDocumentos.establecerSql(QStringLiteral("SELECT codigo, nombre, version, fechaalta, ruta, "
                                              "guardarbd, caracteristicas FROM documento"));
    tcEntradaSalida.establecerConexion(&bd);
    // The entry third party and the entry technician are inner joins, so a row lacking either is
    // not listed, whereas the exit technician can be missing.
    tcEntradaSalida.establecerSql(
            // The equipment still in the workshop has no exit technician yet: it shows too.
            QStringLiteral("select es.*, tee.nombre Tercero_Entrada,  "
                           "  tce.Nombre Tecnico_Entrada, tcs.Nombre Tecnico_Salida "
                           "from entradasalida es join tercero tee on "
                           " es.codigoterceroentrada=tee.codigo join tecnico tce on "
                           " es.codigotecnicoentrada=tce.codigo "
                           " left join tecnico tcs on es.codigotecnicosalida=tcs.codigo"));
    // The state is compared as exact text. A row in 'aceptado con errores' gives
    // AceptadosConErrores 1 and Aceptados 0, because its text is not 'aceptado'. A state outside
    // the four gives 0 in all four columns, so it is counted in none of them.
    tcRegistroFacturacion.establecerConexion(&bd);
    // One column per state, 1 on the rows in it: the footer counts them.
    tcRegistroFacturacion.establecerSql(
            QStringLiteral("SELECT r.*, IF(r.estado = 'pendiente', 1, 0) Pendientes, "
                           "IF(r.estado = 'aceptado', 1, 0) Aceptados, "
                           "IF(r.estado = 'aceptado con errores', 1, 0) AceptadosConErrores, "
                           "IF(r.estado = 'rechazado', 1, 0) Rechazados "
                           "FROM registrofacturacion r"));
    tcProyecto.establecerConexion(&bd);
    tcProyecto.establecerSql(QStringLiteral("Select p.*, t.nombre Cliente "
                                            "from proyecto p, tercero t "
                                            "where p.codigocliente = t.codigo"));
    // Both detail queries read every row of proyectodetalle with no filter on realizada. The split
    // into done and pending tasks comes from the datasets' hooks, not from these statements.
    tcProyectoDetalleR.establecerConexion(&bd);
    tcProyectoDetalleR.establecerSql(QStringLiteral("SELECT * FROM proyectodetalle"));
    tcProyectoDetalleN.establecerConexion(&bd);
    tcProyectoDetalleN.establecerSql(QStringLiteral("SELECT * FROM proyectodetalle"));
    tcFacturaI.establecerConexion(&bd);
    // Returns at most the one invoice whose codigo is bound to :pCodigo, and nothing when its
    // client row is missing. The value of :pCodigo is supplied by whoever runs the query.
    tcFacturaI.establecerSql(
            QStringLiteral("select f.*, c.nombre Cliente, c.cif CLCIF, c.direccion CLDIRECCION, "
                           "c.poblacion CLPOBLACION, c.provincia CLPROVINCIA, c.cp CLCP "
                           "from factura f, tercero c "
                           "where f.codigocliente = c.codigo "
                           "and f.codigo = :pCodigo"));
    // Takes the same :pCodigo as tcFacturaI, so one invoice code reads both the header and its
    // lines.
    tcFacturaDetalleI.establecerConexion(&bd);
    // In the order the lines were entered: generated lines under their work order's line.
    tcFacturaDetalleI.establecerSql(QStringLiteral("select fd.* "
                                                   "from facturadetalle fd "
                                                   "where fd.codigofactura = :pCodigo "
                                                   "order by fd.codigo"));
    // A supplier invoice printed on the invoice's layout: its supplier under the names the
    // layout reads the other party by.
    tcFacturaProveedorI.establecerConexion(&bd);
    // Uses the same CL* aliases as tcFacturaI, but joins the party through codigoproveedor instead
    // of codigocliente.
    tcFacturaProveedorI.establecerSql(
            QStringLiteral("select f.*, c.nombre Cliente, c.cif CLCIF, c.direccion CLDIRECCION, "
                           "c.poblacion CLPOBLACION, c.provincia CLPROVINCIA, c.cp CLCP "
                           "from facturaproveedor f, tercero c "
                           "where f.codigoproveedor = c.codigo "
                           "and f.codigo = :pCodigo"));
    tcFacturaProveedorDetalleI.establecerConexion(&bd);
    tcFacturaProveedorDetalleI.establecerSql(QStringLiteral("select fd.* "
                                                            "from facturaproveedordetalle fd "
                                                            "where fd.codigofactura = :pCodigo "
                                                            "order by fd.codigo"));
    tcAlbaranProveedorI.establecerConexion(&bd);
    // Unlike the invoice print queries, this one has no :pCodigo filter and reads every delivery
    // note. The LEFT JOIN keeps a note whose supplier is missing, with Proveedor and the CL*
    // columns NULL.
    tcAlbaranProveedorI.establecerSql(QStringLiteral(
            "SELECT t.*, c.nombre Proveedor, c.cif CLCIF, c.direccion CLDIRECCION, c.poblacion "
            "CLPOBLACION, c.provincia CLPROVINCIA, c.cp CLCP FROM albaranproveedor t LEFT JOIN "
            "tercero c ON c.codigo = t.codigoproveedor"));
    tcAlbaranProveedorDetalleI.establecerConexion(&bd);
    tcAlbaranProveedorDetalleI.establecerSql(
            QStringLiteral("SELECT * FROM albaranproveedordetalle"));
    tcParteI.establecerConexion(&bd);
    tcParteI.establecerSql(QStringLiteral("SELECT t.*, j1.nombre Cliente FROM partetrabajo t LEFT "
                                          "JOIN tercero j1 ON j1.codigo = t.codigocliente"));
    tcParteDetalleI.establecerConexion(&bd);
    tcParteDetalleI.establecerSql(QStringLiteral("SELECT * FROM partetrabajodetalle"));
    tcParteDetalleMaterialI.establecerConexion(&bd);
    tcParteDetalleMaterialI.establecerSql(
            QStringLiteral("SELECT t.*, j1.nombre Material FROM partetrabajomaterial t LEFT JOIN "
                           "material j1 ON j1.codigo = t.codigomaterial"));
    // The scratch queries get only a connection and no statement here; each use supplies its own
    // SQL.
    tc.establecerConexion(&bd);
    tcSeleccion.establecerConexion(&bd);
    tSeleccionMultiple.establecerConexion(&bd);
    tcEjecutarSQL.establecerConexion(&bd);
    tcLista.establecerConexion(&bd);
    tcImpresion.establecerConexion(&bd);
    tcImpresionDetalle.establecerConexion(&bd);
    tcI.establecerConexion(&bd);

    // Defaults of a new row and values derived before storing.
    // The unique key (nombre, cif, tipo) must also refuse a repeated third party without CIF,
    // which a NULL would let through: an empty CIF is stored as "".
    tCliente.antesDeGuardar = [](Registro &r) {
        // Only a NULL CIF is replaced; a CIF already holding text, even blanks, is stored
        // unchanged.
        if (r.esNulo(u"cif"))
            r.asignar(u"cif", QStringLiteral(""));
    };
    // The date is taken when the new row is begun, not when it is saved.
    tSQL.alIniciarFila = [](Registro &r) {
        r.asignar(u"fecha", QDateTime::currentDateTime());
        r.asignar(u"modificacion", QStringLiteral("N"));
    };
    // The same lambda is copied into both hooks. A new line takes its parent's code as soon as the
    // row is begun, not when it is saved.
    auto delParte = [](Registro &r) {
        r.asignar(u"codigopartetrabajo", r.codigoPadre());
    };
    tParteDetalle.alIniciarFila = delParte;
    tParteMaterial.alIniciarFila = delParte;
    tParteMaterial.antesDeGuardar = [](Registro &r) {
        // The amount is recomputed only when there is a price: 3 units at 12.5 give importe 37.5.
        // With precio 0, the importe already in the row is kept as it was.
        if (r.real(u"precio") != 0)
            r.asignar(u"importe", r.real(u"unidades") * r.real(u"precio"));
    };
    // A new task belongs to the project from the start: its changes lock that project.
    auto delProyecto = [](Registro &r) {
        r.asignar(u"codigoproyecto", r.codigoPadre());
    };
    tProyectoDetalleR.alIniciarFila = delProyecto;
    tProyectoDetalleN.alIniciarFila = delProyecto;
    // On every save, realizada is forced by the dataset that holds the row, whatever value was
    // entered. A task saved through tProyectoDetalleN is stored with "N" even if it held "S".
    // codigoproyecto is also set again from the parent.
    tProyectoDetalleR.antesDeGuardar = [](Registro &r) {
        r.asignar(u"realizada", QStringLiteral("S"));
        r.asignar(u"codigoproyecto", r.codigoPadre());
    };
    tProyectoDetalleN.antesDeGuardar = [](Registro &r) {
        r.asignar(u"realizada", QStringLiteral("N"));
        r.asignar(u"codigoproyecto", r.codigoPadre());
    };
}

// Lists every DatasetTabla member in declaration order, without tScript. A new dataset member must
// be added here too, or checks that walk datasets() will skip it.
std::vector<DatasetTabla *> Tmd::datasets()
{
    return {&tCliente,
            &tContacto,
            &tGasto,
            &tRecurso,
            &tMaterial,
            &tNota,
            &tFamilia,
            &tCaja,
            &tFactura,
            &tDominio,
            &tFacturaDetalle,
            &tUsuario,
            &tFacturaDetalleIns,
            &tAlbaranProveedor,
            &tPago,
            &tAlbaranProveedorDetalle,
            &tCobro,
            &tEjercicio,
            &tFacturaProveedor,
            &tChequePagare,
            &tFacturaDetalleProveedor,
            &tTipoGasto,
            &tSQL,
            &tFormaPago,
            &tContador,
            &tSerie,
            &tModelo,
            &tEntradaSalida,
            &tMarca,
            &tProyecto,
            &tParte,
            &tProyectoDetalleR,
            &tParteDetalle,
            &tProyectoDetalleN,
            &tParteMaterial,
            &tTecnico,
            &tAccion,
            &tIncidencia,
            &tRegistroFacturacion};
}

// Lists the list queries and the per-document queries that take :pCodigo, but none of the scratch
// queries from tc to tcI. A new list query must be added here as well.
std::vector<Consulta *> Tmd::consultasLista()
{
    return {&tcCliente,
            &tcMaterial,
            &tcFamilia,
            &tcMarca,
            &tcModelo,
            &tcFactura,
            &tcFacturaDetalle,
            &tcCobro,
            &tcFacturaProveedor,
            &tcFacturaDetalleProveedor,
            &tcPago,
            &tcGasto,
            &tcContador,
            &tcSerie,
            &tcParte,
            &tcParteDetalle,
            &tcParteMaterial,
            &tcTecnico,
            &tcAccion,
            &tcContacto,
            &tcRecurso,
            &tcNota,
            &tcUsuario,
            &tcTipoGasto,
            &tcFormaPago,
            &tcIncidencia,
            &tcCaja,
            &tcDominio,
            &tcAlbaranProveedor,
            &tcAlbaranProveedorDetalle,
            &tcEjercicio,
            &tcChequePagare,
            &tcDocumentos,
            &tcEntradaSalida,
            &tcProyecto,
            &tcProyectoDetalleR,
            &tcProyectoDetalleN,
            &tcFacturaI,
            &tcFacturaDetalleI,
            &tcFacturaProveedorI,
            &tcFacturaProveedorDetalleI,
            &tcAlbaranProveedorI,
            &tcAlbaranProveedorDetalleI,
            &tcParteI,
            &tcParteDetalleI,
            &tcParteDetalleMaterialI,
            &tcRegistroFacturacion};
}

// The order protects the program's own account: bdSesion is opened with bd's current parameters
// before bd is touched. If bd then fails to switch, bdSesion is closed and bd is reconnected with
// its own parameters. On success, conexionPropia() returns bdSesion from then on.
ErrorBD Tmd::trabajarSoloLectura(const QString &usuario, const QString &contrasena)
{
    // Copied before bd is reconnected, so the program's own account is still at hand for restoring
    // it.
    const ParametrosConexion propia = bd.parametros();
    // If this fails, nothing has changed yet and bd keeps its connection.
    if (!bdSesion.conectar(propia))
        return bdSesion.ultimoError();
    ParametrosConexion lectura = propia;
    lectura.usuario = usuario;
    lectura.contrasena = contrasena;
    if (!bd.conectar(lectura)) {
        // Read before the cleanup, because reconnecting bd would replace its last error.
        const ErrorBD error = bd.ultimoError();
        // Disconnected so that conexionPropia() falls back to bd.
        bdSesion.desconectar();
        (void)bd.conectar(propia);
        return error;
    }
    return {};
}

Tmd &md()
{
    // A function-local static is built the first time md() runs and lives until the program exits,
    // so the pointers handed out by datasets() and consultasLista() stay valid for that long.
    static Tmd instancia;
    return instancia;
}

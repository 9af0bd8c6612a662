/*
 * Tests the settings dialog TformConfiguracion against a settings file kept in a temporary folder
 * and a test database. The tests cover saving each field and reopening it, values outside a list,
 * untouched defaults, refusals that must leave the file byte for byte, the stored database account
 * and the size label. They also cover the connection test and the script runner, which must work
 * on a connection of their own. init removes the settings and invoice-description files, empties
 * the database and creates a fresh MensajesGrabados, whose records every test reads back. abrir
 * obtains dialogs by name from the registry. poner and mostrado set and read controls by object
 * name, so one data table can drive any kind of control.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "Configuracion.h"
#include "DatosSesion.h"
#include "FicheroIni.h"
#include "ListasAdministracion.h"
#include "MensajesGrabados.h"
#include "RegistroEdicion.h"
#include "TablaResultado.h"
#include "UnidadConfiguracion.h"
#include "UnidadModuloDatos.h"
#include "Windows1252.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using Tipo = Mensajes::Tipo;

namespace {

// Sets a control of the dialog by its object name: a text, a list's text or, for a check box or
// option, "1" to tick it and "0" to clear it.
void poner(QWidget &dialogo, const QString &objeto, const QString &valor)
{
    // QVERIFY2 and QFAIL return from this helper only, not from the calling test. QTest still
    // records the failure, and the calling test's later checks report on what is left.
    QWidget *control = dialogo.findChild<QWidget *>(objeto);
    QVERIFY2(control, qPrintable(objeto));
    // The combo-box case comes before the button case, and a check box and a radio button both
    // pass the QAbstractButton cast, so "1" ticks either. On a non-editable combo, setCurrentText
    // selects a matching item only if one exists.
    if (auto *campo = qobject_cast<QLineEdit *>(control))
        campo->setText(valor);
    else if (auto *lista = qobject_cast<QComboBox *>(control))
        lista->setCurrentText(valor);
    else if (auto *casilla = qobject_cast<QAbstractButton *>(control))
        casilla->setChecked(valor == u"1");
    else
        QFAIL(qPrintable(u"Control sin valor: "_s + objeto));
}

QString mostrado(QWidget &dialogo, const QString &objeto)
{
    QWidget *control = dialogo.findChild<QWidget *>(objeto);
    if (auto *campo = qobject_cast<QLineEdit *>(control))
        return campo->text();
    if (auto *lista = qobject_cast<QComboBox *>(control))
        return lista->currentText();
    if (auto *casilla = qobject_cast<QAbstractButton *>(control))
        return casilla->isChecked() ? u"1"_s : u"0"_s;
    // Unlike poner, a missing control gives a marker string instead of failing, so the QCOMPARE
    // shows which object was absent.
    return u"<sin control "_s + objeto + u'>';
}

QByteArray leerBytes(const QString &ruta)
{
    QFile f(ruta);
    // An unreadable file gives empty bytes, which never equal the non-empty contents a test
    // expects.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool escribirBytes(const QString &ruta, const QByteArray &bytes)
{
    QFile f(ruta);
    // True only when every byte was written. Truncate replaces any existing file completely.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The stored text of a key, or "<falta>".
QString clave(const QString &seccion, const QString &nombre)
{
    // The file is loaded again on each call, so the value is what is on disk now. The two markers
    // tell an unreadable file from a missing key.
    FicheroIni fichero;
    if (!fichero.cargar(rutaFicheroIni()))
        return u"<ilegible>"_s;
    return fichero.valor(seccion, nombre).value_or(u"<falta>"_s);
}

bool existeTabla(Conexion &conexion, const QString &tabla)
{
    TablaResultado filas;
    // The name is bound as :p rather than spliced into the SQL. DATABASE() limits the search to
    // the connection's current schema, so a table of the same name in another database does not
    // count.
    return conexion.consultar(u"SELECT table_name AS t FROM information_schema.tables "
                              "WHERE table_schema = DATABASE() AND table_name = :p"_s,
                              {{u"p"_s, tabla}}, filas)
            && filas.filas() == 1;
}

} // namespace

// QTest runs init before and cleanup after each slot. A _data slot supplies the rows for the test
// slot of the same name, and each row runs as a separate pass.
class TstConfiguracion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void alAbrir();
    void guardadoYReabierto_data();
    void guardadoYReabierto();
    void valorFueraDeLista_data();
    void valorFueraDeLista();
    void sinTocarGuardaLosValoresPorDefecto();
    void codigosVacios();
    void rechazoNoEscribe_data();
    void rechazoNoEscribe();
    void escrituraRechazada();
    void cuentaBD_data();
    void cuentaBD();
    void tamanoEnMegas_data();
    void tamanoEnMegas();

    void probarConexion_data();
    void probarConexion();
    void ejecutarScript_data();
    void ejecutarScript();
    void scriptSeDetieneEnElError();
    void ejecutarRechazado_data();
    void ejecutarRechazado();

private:
    std::unique_ptr<TformConfiguracion> abrir();
    // Points the dialog's connection fields at the database `nombre` of the test server.
    void conectarA(TformConfiguracion &dialogo, const QString &nombre);
    // An empty database apart from the program's, for the scripts, connected on bdScript_.
    [[nodiscard]] bool crearBdScript();
    // Derived from the test database's name: a database called qv gives qv_script.
    QString nombreBdScript() const { return bd_.nombre() + u"_script"_s; }

    // Connected only by crearBdScript. cleanup disconnects it and drops its database whenever it
    // is connected, so each script test starts from a new database.
    Conexion bdScript_;

    // carpeta_ is declared before bd_, so it is built first and destroyed last.
    QTemporaryDir carpeta_;
    BaseDatosPrueba bd_;
    std::unique_ptr<MensajesGrabados> mensajes_;
};

void TstConfiguracion::initTestCase()
{
    // The settings are isolated inside the temporary folder before the database is created or any
    // setting is read.
    QVERIFY(carpeta_.isValid());
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    // The program's own connection points at the test database. probarConexion and the script
    // tests check that it is still there afterwards.
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    // abrir depends on this: buscarDialogo finds the dialog's factory by name.
    registrarVentanasAdministracion();
}

void TstConfiguracion::init()
{
    // With both files removed, each test starts from the missing-file case that
    // sinTocarGuardaLosValoresPorDefecto checks.
    QFile::remove(rutaFicheroIni());
    QFile::remove(rutaDescripcionFactura());
    QVERIFY(bd_.vaciar());
    mensajes_ = std::make_unique<MensajesGrabados>();
    // As administrator, BEjecutarClick passes its permission check. Only the first row of
    // ejecutarRechazado sets this to false.
    datosSesion().esAdministrador = true;
    datosSesion().usuarioBD.clear();
}

void TstConfiguracion::cleanup()
{
    mensajes_.reset();
    if (bdScript_.conectada()) {
        bdScript_.desconectar();
        // The name is quoted with backticks because it is built from the test database's name.
        QVERIFY(bd_.conexion().ejecutar(u"DROP DATABASE IF EXISTS `"_s + nombreBdScript() + u'`'));
    }
    // escrituraRechazada leaves a folder at the settings path, which removeRecursively deletes. In
    // the other tests QFile::remove deletes the plain file.
    QDir(rutaFicheroIni()).removeRecursively();
    QFile::remove(rutaFicheroIni());
}

std::unique_ptr<TformConfiguracion> TstConfiguracion::abrir()
{
    const FabricaVistaEdicion fabrica = buscarDialogo(u"TformConfiguracion"_s);
    if (!fabrica)
        return nullptr;
    std::unique_ptr<QDialog> dialogo = fabrica(nullptr);
    auto *configuracion = qobject_cast<TformConfiguracion *>(dialogo.get());
    // Ownership moves to the TformConfiguracion pointer only after the cast succeeds. A dialog of
    // another type is destroyed by dialogo on return, and the caller gets null.
    if (!configuracion)
        return nullptr;
    (void)dialogo.release();
    return std::unique_ptr<TformConfiguracion>(configuracion);
}

void TstConfiguracion::conectarA(TformConfiguracion &dialogo, const QString &nombre)
{
    const ParametrosConexion &p = bd_.parametros();
    dialogo.txtServidor->setText(p.servidor);
    dialogo.txtPuerto->setText(QString::number(p.puerto));
    dialogo.txtUsuario->setText(p.usuario);
    dialogo.txtContrasena->setText(p.contrasena);
    // Both password fields get the same text, so the mismatch check does not refuse the connection
    // or the script.
    dialogo.txtContrasena2->setText(p.contrasena);
    dialogo.txtBD->setText(nombre);
}

bool TstConfiguracion::crearBdScript()
{
    const QString nombre = u'`' + nombreBdScript() + u'`';
    // The database is dropped first, so one left behind by an interrupted run does not make CREATE
    // fail.
    if (!bd_.conexion().ejecutar(u"DROP DATABASE IF EXISTS "_s + nombre)
        || !bd_.conexion().ejecutar(u"CREATE DATABASE "_s + nombre))
        return false;
    ParametrosConexion parametros = bd_.parametros();
    parametros.baseDatos = nombreBdScript();
    return bdScript_.conectar(parametros);
}

void TstConfiguracion::alAbrir()
{
    // The user and password are written before the dialog opens, so the dialog loads them from the
    // file.
    QVERIFY(escribirIniCadena(u"Base de datos", u"Tipo BD MySQL - Usuario", u"ana"_s));
    QVERIFY(escribirContrasenaBD(u"sécreta;=1"_s));
    const auto dialogo = abrir();
    QVERIFY(dialogo);
    QCOMPARE(dialogo->windowTitle(), u"Configuración"_s);
    QCOMPARE(dialogo->pcPaginas->currentWidget(), dialogo->tsBaseDatos);
    // The password is shown as typed, not as it is stored.
    QCOMPARE(dialogo->txtContrasena->text(), u"sécreta;=1"_s);
    QCOMPARE(dialogo->txtContrasena2->text(), u"sécreta;=1"_s);
    QCOMPARE(dialogo->cbProtocolo->currentText(), u"mysql4.1"_s);
    // The maintenance tab is disabled when the dialog opens, and the duplicates group is hidden.
    QVERIFY(!dialogo->pcPaginas->isTabEnabled(
            dialogo->pcPaginas->indexOf(dialogo->tsMantenimiento)));
    QVERIFY(!dialogo->gbPermitirDuplicados->isVisibleTo(dialogo.get()));

    const QList<QWidget *> cuenta {dialogo->lblUsuario,     dialogo->txtUsuario,
                                   dialogo->lblContrasena,  dialogo->txtContrasena,
                                   dialogo->lblContrasena2, dialogo->txtContrasena2};
    for (QWidget *w : cuenta)
        QVERIFY(w->isVisibleTo(dialogo.get()));
    // click() goes through the same path as a user's click. The six account widgets hide when the
    // box is ticked and reappear when it is cleared.
    dialogo->chkPedirUsuario->click();
    for (QWidget *w : cuenta)
        QVERIFY(!w->isVisibleTo(dialogo.get()));
    dialogo->chkPedirUsuario->click();
    for (QWidget *w : cuenta)
        QVERIFY(w->isVisibleTo(dialogo.get()));
    // Opening and toggling must not show any message.
    QVERIFY(mensajes_->registros().isEmpty());
}

void TstConfiguracion::guardadoYReabierto_data()
{
    QTest::addColumn<QString>("objeto");
    QTest::addColumn<QString>("valor"); // typed or chosen
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("guardado");

    // The object name doubles as the row name, so a failure names the control.
    const auto fila = [](const char *objeto, const QString &valor, const QString &seccion,
                         const QString &nombre, const QString &guardado) {
        QTest::newRow(objeto) << QString::fromLatin1(objeto) << valor << seccion << nombre
                              << guardado;
    };
    const QString bd = u"Base de datos"_s;
    const QString d = u"Defecto"_s;
    const QString e = u"Empresa"_s;
    const QString f = u"Facturación"_s;
    const QString m = u"Servidor email"_s;
    const QString t = u"Título ventanas"_s;
    fila("txtBD", u"gestion"_s, bd, u"Tipo BD MySQL - Nombre BD"_s, u"gestion"_s);
    fila("txtServidor", u"10.0.0.5"_s, bd, u"Tipo BD MySQL - Servidor"_s, u"10.0.0.5"_s);
    fila("txtUsuario", u"pepe"_s, bd, u"Tipo BD MySQL - Usuario"_s, u"pepe"_s);
    fila("chkPedirUsuario", u"1"_s, bd, u"Tipo BD MySQL - Pedir usuario al inicio"_s, u"1"_s);
    fila("cbProtocolo", u"oracle-9i"_s, bd, u"Tipo BD MySQL - Protocolo"_s, u"oracle-9i"_s);
    fila("txtPuerto", u"3307"_s, bd, u"Tipo BD MySQL - Puerto"_s, u"3307"_s);
    fila("chkCambioControl", u"0"_s, d, u"Cambio control intro"_s, u"0"_s);
    fila("chkDuplicadoTercero", u"0"_s, d, u"Permitir duplicado - Nombre tercero"_s, u"0"_s);
    fila("chkDuplicadoArticulo", u"0"_s, d, u"Permitir duplicado - Nombre articulo"_s, u"0"_s);
    fila("cbTipoTercero", u"Proveedor"_s, d, u"Tipo tercero"_s, u"Proveedor"_s);
    fila("txtIndeterminado", u"Sin asignar"_s, d, u"Valor indeterminado"_s, u"Sin asignar"_s);
    // Spaces around a code are trimmed: " 12 " is stored as "12".
    fila("txtCodigoCliente", u" 12 "_s, d, u"Código cliente defecto facturas"_s, u"12"_s);
    fila("txtIVA", u"21"_s, d, u"Porcentaje IVA facturas"_s, u"21"_s);
    fila("txtCodigoProveedor", u"13"_s, d, u"Código proveedor defecto facturas"_s, u"13"_s);
    fila("chkCrearFactura", u"0"_s, d, u"Crear factura automáticamente"_s, u"0"_s);
    fila("chkValidaHacienda", u"0"_s, d, u"Válida para hacienda"_s, u"0"_s);
    fila("txtFamilia", u"21"_s, d, u"Artículo - Código familia"_s, u"21"_s);
    fila("txtMarca", u"22"_s, d, u"Artículo - Código marca"_s, u"22"_s);
    fila("txtModelo", u"23"_s, d, u"Artículo - Código modelo"_s, u"23"_s);
    fila("txtArticuloProveedor", u"24"_s, d, u"Artículo - Código proveedor"_s, u"24"_s);
    fila("txtTecnico1", u"31"_s, d, u"Técnico 1"_s, u"31"_s);
    fila("txtTecnico6", u"36"_s, d, u"Técnico 6"_s, u"36"_s);
    fila("txtTecnicoIndeterminado", u"39"_s, d, u"Técnico indeterminado"_s, u"39"_s);
    fila("txtIncidenciaRecurso", u"41"_s, d, u"Incidencia - Código recurso"_s, u"41"_s);
    fila("txtIncidenciaCliente", u"42"_s, d, u"Incidencia - Código cliente"_s, u"42"_s);
    fila("cbPrioridad", u"Alta"_s, d, u"Incidencia - Prioridad"_s, u"Alta"_s);
    fila("cbTipoIncidencia", u"Garantía"_s, d, u"Incidencia - Tipo"_s, u"Garantía"_s);
    fila("txtNombreEmpresa", u"Ñandú, S.L."_s, e, u"Nombre"_s, u"Ñandú, S.L."_s);
    fila("txtDireccion", u"Calle Mayor 1"_s, e, u"Dirección"_s, u"Calle Mayor 1"_s);
    fila("txtPoblacion", u"Teruel"_s, e, u"Población"_s, u"Teruel"_s);
    fila("txtCif", u"B12345678"_s, e, u"CIF"_s, u"B12345678"_s);
    fila("txtProvincia", u"Teruel"_s, e, u"Provincia"_s, u"Teruel"_s);
    fila("txtCp", u"44001"_s, e, u"CP"_s, u"44001"_s);
    fila("txtNombrePersona", u"Luisa"_s, e, u"Nombre persona"_s, u"Luisa"_s);
    fila("txtTelefono", u"978 000 000"_s, e, u"Teléfono"_s, u"978 000 000"_s);
    fila("txtInscripcion", u"Reg. Merc."_s, e, u"Inscripción"_s, u"Reg. Merc."_s);
    fila("txtObservacion", u"Gracias"_s, e, u"Observación"_s, u"Gracias"_s);
    fila("txtLogotipo", u"/no/existe.png"_s, e, u"Logotipo"_s, u"/no/existe.png"_s);
    fila("txtLogotipoNombre", u"/no/nombre.png"_s, e, u"Logotipo Nombre"_s, u"/no/nombre.png"_s);
    fila("txtTamanoMaximo", u"1048576"_s, u"Fichero Adjunto"_s, u"Tamaño máximo"_s, u"1048576"_s);
    fila("txtCaracteres", u"8"_s, f, u"Cantidad de caracteres del número de factura"_s, u"8"_s);
    // A negative value is stored unchanged.
    fila("txtAnio", u"-24"_s, f, u"Año"_s, u"-24"_s);
    fila("chkOcultarPieFactura", u"1"_s, f, u"Ocultar pie factura"_s, u"1"_s);
    fila("chkOcultarPieObservacion", u"1"_s, f, u"Ocultar pie observación"_s, u"1"_s);
    fila("txtServidorSmtp", u"smtp.ejemplo.es"_s, m, u"Servidor"_s, u"smtp.ejemplo.es"_s);
    fila("txtUsuarioEmail", u"yo@ejemplo.es"_s, m, u"Usuario"_s, u"yo@ejemplo.es"_s);
    fila("txtPuertoEmail", u"587"_s, m, u"Puerto"_s, u"587"_s);
    fila("txtContrasenaEmail", u"x=y"_s, m, u"Contraseña"_s, u"x=y"_s);
    fila("chkAutenticacion", u"1"_s, m, u"Autenticación"_s, u"1"_s);
    fila("txtEmailEmisor", u"Oficina"_s, m, u"Cuenta"_s, u"Oficina"_s);
    fila("txtIncidenciaSingular", u"Aviso"_s, t, u"Incidencias"_s, u"Aviso"_s);
    fila("txtIncidenciaPlural", u"Avisos"_s, t, u"Incidencias - Plural"_s, u"Avisos"_s);
    fila("txtParteSingular", u"Albarán"_s, t, u"Partes de trabajo"_s, u"Albarán"_s);
    fila("txtPartePlural", u"Albaranes"_s, t, u"Partes de trabajo - Plural"_s, u"Albaranes"_s);
    fila("txtParteBoton", u"Alb."_s, t, u"Partes de trabajo - Botón"_s, u"Alb."_s);
    fila("txtMenuPartes", u"Trabajos"_s, t, u"Partes de trabajo - Menú"_s, u"Trabajos"_s);
    // For an option button, "1" ticks it, and the key stores "1".
    fila("rbStockFacturas", u"1"_s, u"Stock"_s, u"Activar stock facturas"_s, u"1"_s);
}

// Each field is stored under its key, and the next opening shows what was stored.
void TstConfiguracion::guardadoYReabierto()
{
    QFETCH(QString, objeto);
    QFETCH(QString, valor);
    QFETCH(QString, seccion);
    QFETCH(QString, nombre);
    QFETCH(QString, guardado);

    auto dialogo = abrir();
    QVERIFY(dialogo);
    poner(*dialogo, objeto, valor);
    // BAceptarClick returns true and leaves the dialog accepted before the file is read back.
    QVERIFY(dialogo->BAceptarClick());
    QCOMPARE(dialogo->result(), int(QDialog::Accepted));
    QCOMPARE(clave(seccion, nombre), guardado);

    // Assigning the result of abrir destroys the first dialog. The second must show the stored
    // value, not the typed one: " 12 " comes back as "12".
    dialogo = abrir();
    QCOMPARE(mostrado(*dialogo, objeto), guardado);
    QVERIFY(mensajes_->registros().isEmpty());
}

void TstConfiguracion::valorFueraDeLista_data()
{
    QTest::addColumn<QString>("objeto");
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("valor");
    QTest::newRow("tipo de tercero")
            << u"cbTipoTercero"_s << u"Defecto"_s << u"Tipo tercero"_s << u"Empresa"_s;
    QTest::newRow("prioridad") << u"cbPrioridad"_s << u"Defecto"_s << u"Incidencia - Prioridad"_s
                               << u"Urgente"_s;
    QTest::newRow("tipo de incidencia")
            << u"cbTipoIncidencia"_s << u"Defecto"_s << u"Incidencia - Tipo"_s << u"Avería"_s;
    // "Z" has no row in the serie table, so it is not among the combo's items.
    QTest::newRow("serie sin fila")
            << u"cbSerie"_s << u"Facturación"_s << u"Serie por defecto"_s << u"Z"_s;
    QTest::newRow("protocolo") << u"cbProtocolo"_s << u"Base de datos"_s
                               << u"Tipo BD MySQL - Protocolo"_s << u"mariadb"_s;
}

// A stored value the list does not offer is shown and, left alone, kept.
void TstConfiguracion::valorFueraDeLista()
{
    QFETCH(QString, objeto);
    QFETCH(QString, seccion);
    QFETCH(QString, nombre);
    QFETCH(QString, valor);
    // The value is written straight into the file, because the combo itself cannot select it.
    QVERIFY(escribirIniCadena(seccion, nombre, valor));
    const auto dialogo = abrir();
    QCOMPARE(mostrado(*dialogo, objeto), valor);
    // The dialog is accepted without being touched, so the out-of-list value must survive the
    // write.
    QVERIFY(dialogo->BAceptarClick());
    QCOMPARE(clave(seccion, nombre), valor);
}

// An untouched dialog over a missing file stores what the loader takes for a missing file,
// with the dialog's own spelling of the protocol; the invoice series stays "A" even when the
// series table is empty, and the counter box is stored under "Ocultar " with its blank.
void TstConfiguracion::sinTocarGuardaLosValoresPorDefecto()
{
    // With the serie table empty, the series combo has no rows to offer.
    VERIFICAR_BD(md().bd.ejecutar(u"DELETE FROM serie"_s), md().bd);
    // Loading with no file gives the loader's missing-file values, kept in antes for comparison.
    cargarConfiguracion();
    const DatosConfiguracion antes = datosConfiguracion();
    // Clearing the in-memory settings means the checks below see only what BAceptarClick put back.
    datosConfiguracion() = DatosConfiguracion();

    const auto dialogo = abrir();
    QCOMPARE(dialogo->cbSerie->currentText(), u"A"_s);
    // Ticking this box is the one change made, and it must appear in the file under the key
    // "Ocultar ".
    dialogo->chkAvisoNumero->setChecked(true);
    QVERIFY(dialogo->BAceptarClick());

    const DatosConfiguracion &d = datosConfiguracion();
    QCOMPARE(d.bdProtocolo, u"mysql4.1"_s);
#define IGUAL(campo) QCOMPARE(d.campo, antes.campo)
    IGUAL(bdNombre);
    IGUAL(bdServidor);
    IGUAL(bdPuerto);
    IGUAL(bdContrasena);
    IGUAL(tipoTercero);
    IGUAL(codigoClienteDefectoFacturas);
    IGUAL(codigoProveedorDefectoFacturas);
    IGUAL(crearFacturaAutomaticamente);
    IGUAL(porcentajeIvaFacturas);
    IGUAL(validaParaHacienda);
    IGUAL(articuloCodigoFamilia);
    IGUAL(articuloCodigoModelo);
    IGUAL(articuloCodigoMarca);
    IGUAL(articuloCodigoProveedor);
    IGUAL(tecnico1);
    IGUAL(tecnico2);
    IGUAL(tecnico3);
    IGUAL(tecnico4);
    IGUAL(tecnico5);
    IGUAL(tecnico6);
    IGUAL(tecnicoIndeterminado);
    IGUAL(incidenciaCodigoRecurso);
    IGUAL(incidenciaCodigoCliente);
    IGUAL(incidenciaPrioridad);
    IGUAL(incidenciaTipo);
    IGUAL(cambioControlIntro);
    IGUAL(permitirDuplicadoNombreTercero);
    IGUAL(permitirDuplicadoNombreArticulo);
    IGUAL(valorIndeterminado);
    IGUAL(empresaNombre);
    IGUAL(empresaLogotipo);
    IGUAL(descripcionFactura);
    IGUAL(ficheroAdjuntoTamanoMaximo);
    IGUAL(cantidadCaracteresNumeroFactura);
    IGUAL(anio);
    IGUAL(posiciones);
    IGUAL(ocultarPieFactura);
    IGUAL(ocultarPieObservacion);
    IGUAL(seriePorDefecto);
    IGUAL(emailServidor);
    IGUAL(emailAutenticacion);
    IGUAL(tituloPartesTrabajo);
    IGUAL(tituloPartesTrabajoPlural);
    IGUAL(tituloPartesTrabajoBoton);
    IGUAL(tituloPartesTrabajoMenu);
    IGUAL(tituloIncidencias);
    IGUAL(tituloIncidenciasPlural);
#undef IGUAL
    // The two stock keys must be stored as 1 for delivery notes and 0 for invoices.
    QCOMPARE(clave(u"Stock"_s, u"Activar stock albaranes"_s), u"1"_s);
    QCOMPARE(clave(u"Stock"_s, u"Activar stock facturas"_s), u"0"_s);

    // The raw lines are checked, because the key's trailing blank shows only as "Ocultar =0", and
    // no key containing "aviso" may be written.
    const QStringList lineas = FicheroIni::lineasDe(leerBytes(rutaFicheroIni()));
    QVERIFY(lineas.contains(u"Ocultar =0"_s));
    QVERIFY(lineas.filter(u"aviso"_s, Qt::CaseInsensitive).isEmpty());
    QVERIFY(mensajes_->registros().isEmpty());
}

void TstConfiguracion::codigosVacios()
{
    const auto dialogo = abrir();
    // Empty customer and supplier codes are accepted and stored as 0, both in the file and in
    // memory.
    dialogo->txtCodigoCliente->clear();
    dialogo->txtCodigoProveedor->clear();
    QVERIFY(dialogo->BAceptarClick());
    QCOMPARE(clave(u"Defecto"_s, u"Código cliente defecto facturas"_s), u"0"_s);
    QCOMPARE(clave(u"Defecto"_s, u"Código proveedor defecto facturas"_s), u"0"_s);
    QCOMPARE(datosConfiguracion().codigoClienteDefectoFacturas, qint64(0));
}

void TstConfiguracion::rechazoNoEscribe_data()
{
    QTest::addColumn<QString>("objeto");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("mensaje");
    // The field expected to hold the focus, which is not always the field that was set.
    QTest::addColumn<QString>("enfocado"); // the field that takes the focus

    // Each row built here expects an error "El valor del campo <título> no es válido." with the
    // focus on the same field that was set.
    const auto invalido = [](const char *fila, const QString &objeto, const QString &valor,
                             const QString &titulo) {
        QTest::newRow(fila) << objeto << valor << int(Tipo::Error)
                            << u"El valor del campo "_s + titulo + u" no es válido."_s << objeto;
    };
    // A password mismatch is an information message, and the focus goes to the first password
    // field, not the one changed.
    QTest::newRow("contraseñas distintas")
            << u"txtContrasena2"_s << u"otra"_s << int(Tipo::Informacion)
            << u"Las contraseñas deben coincidir."_s << u"txtContrasena"_s;
    invalido("tamaño no numérico", u"txtTamanoMaximo"_s, u"abc"_s,
             u"Tamaño máximo del fichero adjuntado"_s);
    invalido("tamaño negativo", u"txtTamanoMaximo"_s, u"-1"_s,
             u"Tamaño máximo del fichero adjuntado"_s);
    invalido("IVA con decimales", u"txtIVA"_s, u"16,5"_s, u"Porcentaje IVA"_s);
    invalido("técnico vacío", u"txtTecnico3"_s, QString(), u"Técnico 3"_s);
    invalido("recurso no numérico", u"txtIncidenciaRecurso"_s, u"uno"_s, u"Cód. recurso"_s);
    // The invoice-number width must be between 1 and 8: 0 and 9 are refused, while 8 is accepted
    // in the save table.
    invalido("ancho 0", u"txtCaracteres"_s, u"0"_s, u"Cantidad de caracteres del nº de factura"_s);
    invalido("ancho 9", u"txtCaracteres"_s, u"9"_s, u"Cantidad de caracteres del nº de factura"_s);
    invalido("posición repetida", u"cbOrden2"_s, u"1"_s, u"Orden serie"_s);
}

// A refused "&Aceptar" leaves the file as it was, byte for byte, and the dialog open on the
// field to correct.
void TstConfiguracion::rechazoNoEscribe()
{
    QFETCH(QString, objeto);
    QFETCH(QString, valor);
    QFETCH(int, tipo);
    QFETCH(QString, mensaje);
    QFETCH(QString, enfocado);

    // A hand-written file with a comment line and CRLF line endings, which any rewrite would
    // change.
    const QByteArray antes = "; a mano\r\n[Defecto]\r\nTipo tercero=Otro\r\n[Empresa]\r\n"
                             "Nombre=Antigua\r\n";
    QVERIFY(escribirBytes(rutaFicheroIni(), antes));
    const auto dialogo = abrir();
    // A valid field is also changed, so any write would differ from antes.
    dialogo->txtNombreEmpresa->setText(u"Nueva"_s);
    poner(*dialogo, objeto, valor);
    // The dialog is shown and made active, because focusWidget reports a widget only in the active
    // window.
    dialogo->show();
    QApplication::setActiveWindow(dialogo.get());
    QVERIFY(QTest::qWaitForWindowActive(dialogo.get()));

    QVERIFY(!dialogo->BAceptarClick());
    // Exactly one message, of the expected type and text.
    QCOMPARE(mensajes_->registros(), (QList<MensajesGrabados::Registro> {{Tipo(tipo), mensaje}}));
    QCOMPARE(leerBytes(rutaFicheroIni()), antes);
    // The invoice-description file must not be created either.
    QVERIFY(!QFile::exists(rutaDescripcionFactura()));
    QVERIFY(dialogo->isVisible());
    QWidget *campo = dialogo->findChild<QWidget *>(enfocado);
    QCOMPARE(QApplication::focusWidget(), campo);
    // The dialog switches to the tab that holds the field.
    QVERIFY(dialogo->pcPaginas->currentWidget()->isAncestorOf(campo));
}

// A settings file that cannot be replaced is said, and the dialog stays open.
void TstConfiguracion::escrituraRechazada()
{
    const auto dialogo = abrir();
    // A folder at the settings path stops the file from being replaced.
    QVERIFY(QDir().mkpath(rutaFicheroIni()));
    QVERIFY(!dialogo->BAceptarClick());
    QCOMPARE(mensajes_->textos(Tipo::Error), QStringList {mensajeErrorEscrituraIni()});
    // The result stays Rejected because the dialog was never accepted.
    QCOMPARE(dialogo->result(), int(QDialog::Rejected));
}

void TstConfiguracion::cuentaBD_data()
{
    QTest::addColumn<bool>("pedirUsuario");
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<QString>("contrasena");
    QTest::newRow("guardada, cifrada") << false << u"pepe"_s << u"nueva clave€"_s;
    QTest::newRow("vacía") << false << u"pepe"_s << QString();
    QTest::newRow("pedir usuario: la guardada sigue") << true << u"ana"_s << u"vieja"_s;
}

// The database account is stored scrambled as the login window keeps it, and not at all
// when the user is asked for at every start.
void TstConfiguracion::cuentaBD()
{
    QFETCH(bool, pedirUsuario);
    QFETCH(QString, usuario);
    QFETCH(QString, contrasena);
    // The old account is stored first. Its scrambled password, read back from the file, is the
    // reference for the "pedir usuario" row.
    QVERIFY(escribirIniCadena(u"Base de datos", u"Tipo BD MySQL - Usuario", u"ana"_s));
    QVERIFY(escribirContrasenaBD(u"vieja"_s));
    const QString guardadaAntes = clave(u"Base de datos"_s, u"Tipo BD MySQL - Contraseña"_s);

    const auto dialogo = abrir();
    dialogo->txtUsuario->setText(u"pepe"_s);
    dialogo->txtContrasena->setText(u"nueva clave€"_s);
    dialogo->txtContrasena2->setText(u"nueva clave€"_s);
    // For the empty-password row, both fields are cleared after typing.
    if (contrasena.isEmpty()) {
        dialogo->txtContrasena->clear();
        dialogo->txtContrasena2->clear();
    }
    dialogo->chkPedirUsuario->setChecked(pedirUsuario);
    QVERIFY(dialogo->BAceptarClick());

    // With chkPedirUsuario ticked, neither the user nor the password is written: the third row
    // expects "ana", although "pepe" was typed.
    QCOMPARE(clave(u"Base de datos"_s, u"Tipo BD MySQL - Usuario"_s), usuario);
    const QString guardada = clave(u"Base de datos"_s, u"Tipo BD MySQL - Contraseña"_s);
    if (pedirUsuario)
        QCOMPARE(guardada, guardadaAntes);
    else
        QCOMPARE(guardada, valorContrasenaCifrada(contrasena));
    // leerContrasenaBD gives back the plain text, and the in-memory setting holds the same value.
    QCOMPARE(leerContrasenaBD(), contrasena);
    QCOMPARE(datosConfiguracion().bdContrasena, contrasena);
}

void TstConfiguracion::tamanoEnMegas_data()
{
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QString>("etiqueta");
    // Bytes are divided by 1048576 and written with Spanish separators: 2097152 gives "2,00 MB"
    // and 1294467072 gives 1234.5, so "1.234,50 MB". Zero gives "0", and a non-number leaves the
    // label empty.
    QTest::newRow("2 MB") << u"2097152"_s << u"2,00 MB"_s;
    QTest::newRow("millares") << u"1294467072"_s << u"1.234,50 MB"_s;
    QTest::newRow("cero") << u"0"_s << u"0"_s;
    QTest::newRow("no numérico") << u"2x"_s << QString();
}

void TstConfiguracion::tamanoEnMegas()
{
    QFETCH(QString, bytes);
    QFETCH(QString, etiqueta);
    const auto dialogo = abrir();
    // The label already reads "2,00 MB" before anything is typed.
    QCOMPARE(dialogo->lblMB->text(), u"2,00 MB"_s);
    dialogo->txtTamanoMaximo->setText(bytes);
    QCOMPARE(dialogo->lblMB->text(), etiqueta);
}

void TstConfiguracion::probarConexion_data()
{
    QTest::addColumn<QString>("puerto"); // "" the test server's
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("mensaje"); // "" any text
    QTest::newRow("correcta") << QString() << int(Tipo::Informacion)
                              << u"La conexión se ha realizado con éxito."_s;
    // No server listens on port 1, so the connection fails with whatever text the server library
    // gives.
    QTest::newRow("nadie escucha") << u"1"_s << int(Tipo::Error) << QString();
    QTest::newRow("puerto no numérico")
            << u"33o6"_s << int(Tipo::Error) << u"El puerto [33o6] no es un número válido."_s;
}

// The test connects a connection of its own: the program's stays on its database.
void TstConfiguracion::probarConexion()
{
    QFETCH(QString, puerto);
    QFETCH(int, tipo);
    QFETCH(QString, mensaje);
    const auto dialogo = abrir();
    // The "mysql" database exists on any MySQL server, so only the port decides the result.
    conectarA(*dialogo, u"mysql"_s);
    if (!puerto.isEmpty())
        dialogo->txtPuerto->setText(puerto);

    // True only on success, and exactly one message either way.
    QCOMPARE(dialogo->BProbarConexionClick(), tipo == int(Tipo::Informacion));
    QCOMPARE(mensajes_->registros().size(), 1);
    QCOMPARE(int(mensajes_->registros().front().tipo), tipo);
    if (!mensaje.isEmpty())
        QCOMPARE(mensajes_->registros().front().texto, mensaje);
    else
        QVERIFY(!mensajes_->registros().front().texto.isEmpty());

    // The program's connection must still be on the test database and the test port.
    TablaResultado filas;
    VERIFICAR_BD(md().bd.consultar(u"SELECT DATABASE() AS bd"_s, filas), md().bd);
    QCOMPARE(filas.texto(0, u"bd"), bd_.nombre());
    QCOMPARE(md().bd.parametros().puerto, bd_.parametros().puerto);
}

void TstConfiguracion::ejecutarScript_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("valor");
    // A ';' inside quotes must not split the statement, and the trailing "--" comment must not
    // cause an error.
    QTest::newRow("UTF-8, ';' entre comillas y comentario")
            << "CREATE TABLE prueba (v varchar(10));\n"
               "INSERT INTO prueba VALUES ('a;b'); -- fin\n"_ba
            << u"a;b"_s;
    QTest::newRow("UTF-8 con acentos")
            << u"CREATE TABLE prueba (v varchar(10)); INSERT INTO prueba VALUES ('año');"_s.toUtf8()
            << u"año"_s;
    // The same text in Windows-1252 bytes must be stored as "año", just like the UTF-8 version.
    QTest::newRow("Windows-1252") << aWindows1252(u"CREATE TABLE prueba (v varchar(10));"
                                                  u"INSERT INTO prueba VALUES ('año');")
                                  << u"año"_s;
}

// The script runs on the dialog's database, not on the program's.
void TstConfiguracion::ejecutarScript()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, valor);
    QVERIFY(crearBdScript());
    Conexion &otra = bdScript_;
    const QString ruta = carpeta_.filePath(u"script.sql"_s);
    QVERIFY(escribirBytes(ruta, script));

    const auto dialogo = abrir();
    conectarA(*dialogo, nombreBdScript());
    dialogo->txtScript->setText(ruta);
    // "Sí" is scripted for the warning question asked before running.
    mensajes_->responder(true);
    QVERIFY(dialogo->BEjecutarClick());

    QCOMPARE(mensajes_->registros(),
             (QList<MensajesGrabados::Registro> {
                     {Tipo::PreguntaSiNo,
                      u"ATENCIÓN: va a ejecutar un fichero de Script, éste puede incluir "
                      "eliminaciones de tablas ya existentes y SUS DATOS (en caso de que "
                      "existan).\n\n¿Está seguro que desea continuar?"_s},
                     {Tipo::Informacion, u"El script se ha ejecutado correctamente."_s}}));
    TablaResultado filas;
    VERIFICAR_BD(otra.consultar(u"SELECT v FROM prueba"_s, filas), otra);
    QCOMPARE(filas.filas(), 1);
    QCOMPARE(filas.texto(0, u"v"), valor);
    // The table exists only in the script database, not in the program's.
    QVERIFY(!existeTabla(md().bd, u"prueba"_s));
}

void TstConfiguracion::scriptSeDetieneEnElError()
{
    QVERIFY(crearBdScript());
    Conexion &otra = bdScript_;
    const QString ruta = carpeta_.filePath(u"script.sql"_s);
    // The second statement fails because its table does not exist.
    QVERIFY(escribirBytes(ruta,
                          "CREATE TABLE uno (v int);\n"
                          "INSERT INTO noexiste VALUES (1);\n"
                          "CREATE TABLE tres (v int);\n"));
    const auto dialogo = abrir();
    conectarA(*dialogo, nombreBdScript());
    dialogo->txtScript->setText(ruta);
    mensajes_->responder(true);
    QVERIFY(!dialogo->BEjecutarClick());

    const QStringList errores = mensajes_->textos(Tipo::Error);
    QCOMPARE(errores.size(), 1);
    // Statements are numbered from 1, and the message carries the server's text, which names the
    // missing table.
    QVERIFY2(errores[0].startsWith(u"Error en la sentencia número 2 del script:\n\n"_s),
             qPrintable(errores[0]));
    QVERIFY2(errores[0].contains(u"noexiste"_s), qPrintable(errores[0]));
    QVERIFY(mensajes_->textos(Tipo::Informacion).isEmpty());
    // The first statement's table stays, and the third statement never runs.
    QVERIFY(existeTabla(otra, u"uno"_s));
    QVERIFY(!existeTabla(otra, u"tres"_s));
}

void TstConfiguracion::ejecutarRechazado_data()
{
    QTest::addColumn<bool>("administrador");
    QTest::addColumn<bool>("existe");
    // 0 scripts no answer, -1 scripts "No", and 1 scripts "Sí".
    QTest::addColumn<int>("respuestas"); // scripted "Sí" answers
    QTest::addColumn<QStringList>("avisos");
    QTest::newRow("no administrador")
            << false << true << 0
            << QStringList {u"No tiene permisos para realizar esta acción."_s};
    // After "No" the dialog returns false without any warning.
    QTest::newRow("respuesta No") << true << true << -1 << QStringList {};
    QTest::newRow("fichero inexistente")
            << true << false << 1
            << QStringList {u"El fichero de script SQL seleccionado no existe."_s};
}

void TstConfiguracion::ejecutarRechazado()
{
    QFETCH(bool, administrador);
    QFETCH(bool, existe);
    QFETCH(int, respuestas);
    QFETCH(QStringList, avisos);
    datosSesion().esAdministrador = administrador;
    const QString ruta = carpeta_.filePath(u"rechazado.sql"_s);
    QFile::remove(ruta);
    if (existe)
        QVERIFY(escribirBytes(ruta, "CREATE TABLE rechazada (v int);"));

    const auto dialogo = abrir();
    conectarA(*dialogo, bd_.nombre());
    dialogo->txtScript->setText(ruta);
    if (respuestas != 0)
        mensajes_->responder(respuestas > 0);
    QVERIFY(!dialogo->BEjecutarClick());

    QCOMPARE(mensajes_->textos(Tipo::Aviso), avisos);
    // A non-administrator is refused before the question is asked.
    QCOMPARE(mensajes_->textos(Tipo::PreguntaSiNo).size(), administrador ? 1 : 0);
    // Every scripted answer must have been used.
    QCOMPARE(mensajes_->respuestasPendientes(), 0);
    // Nothing is created in the program's database in any of the rows.
    QVERIFY(!existeTabla(md().bd, u"rechazada"_s));
}

QTEST_MAIN(TstConfiguracion)
#include "tst_configuracion.moc"

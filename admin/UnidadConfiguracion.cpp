/*
 * Builds the configuration dialog, a set of tabs whose widgets mirror keys of the program's
 * settings file, and moves values between that file and the widgets. The constructor builds the
 * pages and lists the integer fields to check, then calls FormShow, which loads every widget from
 * its key or from a default. On "&Aceptar", BAceptarClick checks the passwords and integers, edits
 * the loaded file in memory through FicheroIni and saves it, writes the invoice description file,
 * calls cargarConfiguracion and accepts. The database page can also test a connection or run an
 * SQL script, using parameters built from the fields as they stand, unsaved.
 */
#include "UnidadConfiguracion.h"

#include "Conexion.h"
#include "Configuracion.h"
#include "DatosSesion.h"
#include "EjecutorScript.h"
#include "FicheroIni.h"
#include "Formatos.h"
#include "Mensajes.h"
#include "Numeracion.h"
#include "UnidadLogin.h"
#include "ValidadorWindows1252.h"
#include "Windows1252.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Section headings of the settings file, looked up by these exact texts, accents and trailing
// characters included.
constexpr auto seccionBD = u"Base de datos";
constexpr auto seccionDefecto = u"Defecto";
constexpr auto seccionEmpresa = u"Empresa";
constexpr auto seccionAdjunto = u"Fichero Adjunto";
constexpr auto seccionFacturacion = u"Facturación";
constexpr auto seccionEmail = u"Servidor email";
constexpr auto seccionTitulos = u"Título ventanas";
constexpr auto seccionStock = u"Stock";

// Shared by FormShow and escribirFicheroIni. The password key receives the result of
// valorContrasenaCifrada, never the typed text.
constexpr auto claveUsuarioBD = u"Tipo BD MySQL - Usuario";
constexpr auto claveContrasenaBD = u"Tipo BD MySQL - Contraseña";

// Pattern handed to formatearNumero for the megabyte label, with three sections separated by
// semicolons for positive, negative and zero values.
constexpr auto formatoMB = "###,###,###,##0.00 MB;-###,###,###,##0.00 MB;0";

// Indexed like txtTecnico, so txtTecnico[0] is read from and written to the first key.
const std::array<QStringView, 6> clavesTecnico
        = {u"Técnico 1", u"Técnico 2", u"Técnico 3", u"Técnico 4", u"Técnico 5", u"Técnico 6"};
// Indexed like cbOrden: the counter, series and year positions of the invoice number, in that
// order.
const std::array<QStringView, 3> clavesOrden = {u"Orden 1", u"Orden 2", u"Orden 3"};

// A text field whose value goes into the settings file, which holds Windows-1252 only.
QLineEdit *nuevoCampo(QWidget *padre, const QString &nombre, bool oculto = false)
{
    auto *campo = new QLineEdit(padre);
    campo->setObjectName(nombre);
    if (oculto)
        campo->setEchoMode(QLineEdit::Password);
    // Parented to the field, so the validator is deleted together with it.
    campo->setValidator(new ValidadorWindows1252(campo));
    return campo;
}

// Only an editable list gets the Windows-1252 validator, since a fixed list holds only the items
// added here or by ponerEnLista.
QComboBox *nuevaLista(QWidget *padre, const QString &nombre, const QStringList &elementos,
                      bool editable = false)
{
    auto *lista = new QComboBox(padre);
    lista->setObjectName(nombre);
    lista->setEditable(editable);
    lista->addItems(elementos);
    if (editable)
        lista->lineEdit()->setValidator(new ValidadorWindows1252(lista));
    return lista;
}

QCheckBox *nuevaCasilla(QWidget *padre, const QString &nombre, const QString &texto)
{
    auto *casilla = new QCheckBox(texto, padre);
    casilla->setObjectName(nombre);
    return casilla;
}

QPushButton *nuevoBoton(QWidget *padre, const QString &nombre, const QString &texto)
{
    auto *boton = new QPushButton(texto, padre);
    boton->setObjectName(nombre);
    // With autoDefault off, a focused button does not become the default, so Enter still goes to
    // "&Aceptar".
    boton->setAutoDefault(false);
    return boton;
}

// Selects valor in a fixed list, adding it first when the list does not hold it, so that a
// stored value is kept as it is when the user leaves the list alone.
void ponerEnLista(QComboBox *lista, const QString &valor)
{
    // Example: a stored priority "Urgente" is not among Baja, Media and Alta. It is appended as a
    // fourth item and selected, so writing the dialog back stores "Urgente" unchanged.
    int indice = lista->findText(valor, Qt::MatchExactly);
    if (indice < 0) {
        lista->addItem(valor);
        indice = lista->count() - 1;
    }
    lista->setCurrentIndex(indice);
}

void ponerEntero(QLineEdit *campo, QStringView seccion, QStringView clave, qint64 defecto)
{
    // Shows the stored integer, or the default when the key is missing, in plain decimal.
    campo->setText(QString::number(leerIniEntero(seccion, clave, defecto)));
}

// Parses base 10 after trimming blanks. " 12 " gives 12 and "-5" gives -5, while empty text, "1,5"
// or "12a" give nullopt. Range checks are left to the caller.
std::optional<qint64> leerEntero(const QString &texto)
{
    bool valido = false;
    const qint64 valor = texto.trimmed().toLongLong(&valido, 10);
    return valido ? std::optional<qint64>(valor) : std::nullopt;
}

QString textoBool(bool valor)
{
    // Booleans are stored as "1" or "0".
    return valor ? u"1"_s : u"0"_s;
}

// The script's text: UTF-8 when its bytes are valid UTF-8, else Windows-1252.
QString textoScript(const QByteArray &bytes)
{
    // Stateless decoding makes hasError cover the whole buffer, so one invalid byte anywhere sends
    // the whole script through Windows-1252 instead.
    auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8(bytes);
    if (!utf8.hasError())
        return texto;
    return desdeWindows1252(bytes);
}

} // namespace

TformConfiguracion::TformConfiguracion(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"formConfiguracion"_s);
    setWindowTitle(u"Configuración"_s);

    // All pages are built before camposEnteros_ takes the field pointers and before FormShow fills
    // them; moving either step above this would use null widgets.
    pcPaginas = new QTabWidget(this);
    pcPaginas->setObjectName(u"pcPaginas"_s);
    pcPaginas->addTab(crearPaginaBaseDatos(), u"Base de datos"_s);
    pcPaginas->addTab(crearPaginaDefecto(), u"Valores por defecto"_s);
    pcPaginas->addTab(crearPaginaEmpresa(), u"Datos empresa"_s);
    // The tab is added but disabled, and crearPaginaMantenimiento disables its page as well, so
    // its buttons cannot be reached.
    const int mantenimiento = pcPaginas->addTab(crearPaginaMantenimiento(), u"Mantenimiento"_s);
    pcPaginas->setTabEnabled(mantenimiento, false);
    pcPaginas->addTab(crearPaginaAdjuntos(), u"Adjuntos"_s);
    pcPaginas->addTab(crearPaginaFacturas(), u"Facturas"_s);
    pcPaginas->addTab(crearPaginaEmail(), u"Servidor email"_s);
    pcPaginas->addTab(crearPaginaTitulos(), u"Títulos ventanas"_s);
    pcPaginas->addTab(crearPaginaStock(), u"Stock"_s);

    auto *botones = new QDialogButtonBox(this);
    BAceptar = botones->addButton(u"&Aceptar"_s, QDialogButtonBox::AcceptRole);
    BAceptar->setObjectName(u"BAceptar"_s);
    BCancelar = botones->addButton(u"&Cancelar"_s, QDialogButtonBox::RejectRole);
    BCancelar->setObjectName(u"BCancelar"_s);
    BCancelar->setAutoDefault(false);
    // The button discards the bool result; the dialog closes only when BAceptarClick itself calls
    // accept().
    connect(BAceptar, &QPushButton::clicked, this, [this] { (void)BAceptarClick(); });
    // Cancel closes the dialog without writing anything.
    connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *principal = new QVBoxLayout(this);
    principal->addWidget(pcPaginas);
    principal->addWidget(botones);

    // Checked by "&Aceptar" in this order, before anything is written.
    camposEnteros_ = {
            {txtCodigoCliente, u"Código cliente"_s, 0, std::numeric_limits<qint64>::max()},
            {txtCodigoProveedor, u"Código proveedor"_s, 0, std::numeric_limits<qint64>::max()},
            {txtIVA, u"Porcentaje IVA"_s, 0, std::numeric_limits<qint64>::max()},
            {txtFamilia, u"Código familia"_s, 0, std::numeric_limits<qint64>::max()},
            {txtModelo, u"Código modelo"_s, 0, std::numeric_limits<qint64>::max()},
            {txtMarca, u"Código marca"_s, 0, std::numeric_limits<qint64>::max()},
            {txtArticuloProveedor, u"Código proveedor"_s, 0, std::numeric_limits<qint64>::max()},
    };
    // Technicians are appended after the fixed entries. Because checking stops at the first bad
    // field, a bad IVA is reported before a bad technician code.
    for (int i = 0; i < 6; ++i) {
        camposEnteros_.append({txtTecnico[i], u"Técnico "_s + QString::number(i + 1), 0,
                               std::numeric_limits<qint64>::max()});
    }
    camposEnteros_.append({txtTecnicoIndeterminado, u"Cód. Indeterminado"_s, 0,
                           std::numeric_limits<qint64>::max()});
    camposEnteros_.append(
            {txtIncidenciaRecurso, u"Cód. recurso"_s, 0, std::numeric_limits<qint64>::max()});
    camposEnteros_.append(
            {txtIncidenciaCliente, u"Cód. cliente"_s, 0, std::numeric_limits<qint64>::max()});
    camposEnteros_.append({txtTamanoMaximo, u"Tamaño máximo del fichero adjuntado"_s, 0,
                           std::numeric_limits<qint64>::max()});
    // Only the invoice number length has a narrow range, 1 to 8, so 0 or 9 is refused. Every other
    // entry just requires a non-negative value.
    camposEnteros_.append({txtCaracteres, u"Cantidad de caracteres del nº de factura"_s, 1, 8});

    // Loading happens last, once every widget and every signal connection exists.
    FormShow();
}

TformConfiguracion::~TformConfiguracion() = default;

QWidget *TformConfiguracion::crearPaginaBaseDatos()
{
    // Kept as a member so that FormShow and BAceptarClick can bring this page to the front.
    tsBaseDatos = new QWidget;
    tsBaseDatos->setObjectName(u"tsBaseDatos"_s);

    auto *gbConexion = new QGroupBox(u"Datos de conexión "_s, tsBaseDatos);
    gbConexion->setObjectName(u"gbConexion"_s);
    txtBD = nuevoCampo(gbConexion, u"txtBD"_s);
    txtServidor = nuevoCampo(gbConexion, u"txtServidor"_s);
    txtUsuario = nuevoCampo(gbConexion, u"txtUsuario"_s);
    // Kept scrambled, so any Windows-1252 character may be typed.
    txtContrasena = nuevoCampo(gbConexion, u"txtContrasena"_s, true);
    txtContrasena2 = nuevoCampo(gbConexion, u"txtContrasena2"_s, true);
    chkPedirUsuario = nuevaCasilla(gbConexion, u"chkPedirUsuario"_s, u"Pedir usuario al iniciar"_s);
    // Editable, so a protocol not in the list can be typed. FormShow sets the stored text even
    // when it matches no item.
    cbProtocolo = nuevaLista(gbConexion, u"cbProtocolo"_s,
                             {u"mysql-4.1"_s, u"mysql-4.0"_s, u"mysql-3.23"_s, u"mysql-3.20"_s,
                              u"oracle-9i"_s, u"oracle"_s},
                             true);
    txtPuerto = nuevoCampo(gbConexion, u"txtPuerto"_s);
    BProbarConexion = nuevoBoton(gbConexion, u"BProbarConexion"_s, u"&Probar conexión"_s);

    // The labels are members so chkPedirUsuarioClick can hide them together with their fields.
    lblUsuario = new QLabel(u"Usuario"_s, gbConexion);
    lblContrasena = new QLabel(u"Contraseña"_s, gbConexion);
    lblContrasena2 = new QLabel(u"Repetir contraseña"_s, gbConexion);
    auto *conexion = new QFormLayout(gbConexion);
    conexion->addRow(u"Base de Datos"_s, txtBD);
    conexion->addRow(u"Servidor"_s, txtServidor);
    conexion->addRow(lblUsuario, txtUsuario);
    conexion->addRow(lblContrasena, txtContrasena);
    conexion->addRow(lblContrasena2, txtContrasena2);
    conexion->addRow(chkPedirUsuario);
    conexion->addRow(u"Protocolo"_s, cbProtocolo);
    conexion->addRow(u"Puerto"_s, txtPuerto);
    conexion->addRow(BProbarConexion);

    auto *gbScript = new QGroupBox(u"Crear tablas "_s, tsBaseDatos);
    gbScript->setObjectName(u"gbScript"_s);
    txtScript = new QLineEdit(gbScript);
    txtScript->setObjectName(u"txtScript"_s);
    bScript = nuevoBoton(gbScript, u"bScript"_s, u"..."_s);
    BEjecutar = nuevoBoton(gbScript, u"BEjecutar"_s, u"&Ejecutar"_s);
    BEjecutar->setToolTip(u"Crea las tablas de la aplicación en MySQL"_s);
    auto *explicacion = new QLabel(
            u"La base de datos indicada en \"Base de Datos\" debe existir, y el usuario debe "
            "tener privilegios suficientes para crear y eliminar tablas en ella."_s,
            gbScript);
    explicacion->setWordWrap(true);
    auto *filaScript = new QHBoxLayout;
    filaScript->addWidget(new QLabel(u"Fichero script"_s, gbScript));
    filaScript->addWidget(txtScript, 1);
    filaScript->addWidget(bScript);
    filaScript->addWidget(BEjecutar);
    auto *script = new QVBoxLayout(gbScript);
    script->addLayout(filaScript);
    script->addWidget(explicacion);

    // toggled fires when FormShow changes the check state, so visibility follows the loaded value.
    connect(chkPedirUsuario, &QCheckBox::toggled, this, &TformConfiguracion::chkPedirUsuarioClick);
    // The handlers return bool for other callers; the buttons ignore it.
    connect(BProbarConexion, &QPushButton::clicked, this, [this] { (void)BProbarConexionClick(); });
    connect(bScript, &QPushButton::clicked, this, &TformConfiguracion::bScriptClick);
    connect(BEjecutar, &QPushButton::clicked, this, [this] { (void)BEjecutarClick(); });

    auto *pagina = new QVBoxLayout(tsBaseDatos);
    pagina->addWidget(gbConexion);
    pagina->addWidget(gbScript);
    pagina->addStretch();
    return tsBaseDatos;
}

QWidget *TformConfiguracion::crearPaginaDefecto()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(u"tsDefecto"_s);

    auto *gbTabulaciones = new QGroupBox(u"Tabulaciones "_s, pagina);
    chkCambioControl = nuevaCasilla(gbTabulaciones, u"chkCambioControl"_s,
                                    u"Cambio de control enfocado con Intro"_s);
    (new QVBoxLayout(gbTabulaciones))->addWidget(chkCambioControl);

    // Kept in the file but no window consults them: the group stays hidden.
    gbPermitirDuplicados = new QGroupBox(u"Permitir duplicados "_s, pagina);
    gbPermitirDuplicados->setObjectName(u"gbPermitirDuplicados"_s);
    chkDuplicadoTercero
            = nuevaCasilla(gbPermitirDuplicados, u"chkDuplicadoTercero"_s, u"Nombre de tercero"_s);
    chkDuplicadoArticulo = nuevaCasilla(gbPermitirDuplicados, u"chkDuplicadoArticulo"_s,
                                        u"Nombre de artículo"_s);
    auto *duplicados = new QVBoxLayout(gbPermitirDuplicados);
    duplicados->addWidget(chkDuplicadoTercero);
    duplicados->addWidget(chkDuplicadoArticulo);
    gbPermitirDuplicados->hide();

    auto *gbTercero = new QGroupBox(u"Tipo de tercero "_s, pagina);
    cbTipoTercero
            = nuevaLista(gbTercero, u"cbTipoTercero"_s, {u"Cliente"_s, u"Proveedor"_s, u"Otro"_s});
    txtIndeterminado = nuevoCampo(gbTercero, u"txtIndeterminado"_s);
    auto *tercero = new QFormLayout(gbTercero);
    tercero->addRow(u"Tipo"_s, cbTipoTercero);
    tercero->addRow(u"Indeterminado"_s, txtIndeterminado);

    auto *gbFacturas = new QGroupBox(u"Facturas / Albaranes "_s, pagina);
    txtCodigoCliente = nuevoCampo(gbFacturas, u"txtCodigoCliente"_s);
    txtIVA = nuevoCampo(gbFacturas, u"txtIVA"_s);
    // The decimal separator is the comma, whichever key is pressed.
    connect(txtIVA, &QLineEdit::textEdited, this, [this](const QString &texto) {
        // textEdited fires only on user edits, not on setText, so the replacement below does not
        // trigger itself again.
        if (!texto.contains(u'.'))
            return;
        // setText moves the cursor to the end. Swapping '.' for ',' keeps the length, so the saved
        // position is still valid: typing "16." leaves "16," with the cursor after the comma.
        const int cursor = txtIVA->cursorPosition();
        txtIVA->setText(QString(texto).replace(u'.', u','));
        txtIVA->setCursorPosition(cursor);
    });
    txtCodigoProveedor = nuevoCampo(gbFacturas, u"txtCodigoProveedor"_s);
    // Left empty here; FormShow fills it from obtenerSeries and then selects the stored series.
    cbSerie = nuevaLista(gbFacturas, u"cbSerie"_s, {});
    chkCrearFactura
            = nuevaCasilla(gbFacturas, u"chkCrearFactura"_s, u"Crear factura automáticamente"_s);
    chkValidaHacienda = nuevaCasilla(gbFacturas, u"chkValidaHacienda"_s, u"Válida para hacienda"_s);
    auto *facturas = new QFormLayout(gbFacturas);
    facturas->addRow(u"Código cliente"_s, txtCodigoCliente);
    facturas->addRow(u"Porcentaje IVA"_s, txtIVA);
    facturas->addRow(u"Código proveedor"_s, txtCodigoProveedor);
    facturas->addRow(u"Serie"_s, cbSerie);
    facturas->addRow(chkCrearFactura);
    facturas->addRow(chkValidaHacienda);

    auto *gbArticulos = new QGroupBox(u"Artículos "_s, pagina);
    txtFamilia = nuevoCampo(gbArticulos, u"txtFamilia"_s);
    txtMarca = nuevoCampo(gbArticulos, u"txtMarca"_s);
    txtModelo = nuevoCampo(gbArticulos, u"txtModelo"_s);
    txtArticuloProveedor = nuevoCampo(gbArticulos, u"txtArticuloProveedor"_s);
    auto *articulos = new QFormLayout(gbArticulos);
    articulos->addRow(u"Código familia"_s, txtFamilia);
    articulos->addRow(u"Código marca"_s, txtMarca);
    articulos->addRow(u"Código modelo"_s, txtModelo);
    articulos->addRow(u"Código proveedor"_s, txtArticuloProveedor);

    auto *gbTecnicos = new QGroupBox(u"Técnicos para Partes "_s, pagina);
    auto *tecnicos = new QGridLayout(gbTecnicos);
    // Two rows of three: i / 3 is the row and (i % 3) * 2 the label's column, with the field one
    // column to the right. Technician 5 (i = 4) sits in row 1, columns 2 and 3.
    for (int i = 0; i < 6; ++i) {
        // Object names run from txtTecnico1 to txtTecnico6, one above the array index.
        txtTecnico[i] = nuevoCampo(gbTecnicos, u"txtTecnico"_s + QString::number(i + 1));
        tecnicos->addWidget(new QLabel(QString::number(i + 1), gbTecnicos), i / 3, (i % 3) * 2);
        tecnicos->addWidget(txtTecnico[i], i / 3, (i % 3) * 2 + 1);
    }
    // Row 2, below the six technicians, holds the undetermined code; the note spans the four
    // columns to its right.
    txtTecnicoIndeterminado = nuevoCampo(gbTecnicos, u"txtTecnicoIndeterminado"_s);
    tecnicos->addWidget(new QLabel(u"Cód. Indeterminado"_s, gbTecnicos), 2, 0);
    tecnicos->addWidget(txtTecnicoIndeterminado, 2, 1);
    auto *nota = new QLabel(
            u"Los técnicos con este código no se tendrán en cuenta en los cálculos"_s, gbTecnicos);
    nota->setWordWrap(true);
    tecnicos->addWidget(nota, 2, 2, 1, 4);

    auto *gbIncidencias = new QGroupBox(u"Incidencias "_s, pagina);
    txtIncidenciaRecurso = nuevoCampo(gbIncidencias, u"txtIncidenciaRecurso"_s);
    txtIncidenciaCliente = nuevoCampo(gbIncidencias, u"txtIncidenciaCliente"_s);
    cbPrioridad = nuevaLista(gbIncidencias, u"cbPrioridad"_s, {u"Baja"_s, u"Media"_s, u"Alta"_s});
    cbTipoIncidencia = nuevaLista(gbIncidencias, u"cbTipoIncidencia"_s,
                                  {u"Asistencia técnica"_s, u"Mantenimiento"_s, u"Garantía"_s,
                                   u"Sugerencia de mejora"_s, u"Otro"_s});
    auto *incidencias = new QFormLayout(gbIncidencias);
    incidencias->addRow(u"Cód. recurso"_s, txtIncidenciaRecurso);
    incidencias->addRow(u"Cód. cliente"_s, txtIncidenciaCliente);
    incidencias->addRow(u"Prioridad"_s, cbPrioridad);
    incidencias->addRow(u"Tipo"_s, cbTipoIncidencia);

    auto *rejilla = new QGridLayout(pagina);
    rejilla->addWidget(gbTabulaciones, 0, 0);
    rejilla->addWidget(gbPermitirDuplicados, 1, 0);
    rejilla->addWidget(gbTercero, 2, 0);
    rejilla->addWidget(gbFacturas, 3, 0);
    // Articles span rows 0 and 1 of the right column, beside the tabulation group and the hidden
    // duplicates group.
    rejilla->addWidget(gbArticulos, 0, 1, 2, 1);
    rejilla->addWidget(gbTecnicos, 2, 1);
    rejilla->addWidget(gbIncidencias, 3, 1);
    return pagina;
}

QWidget *TformConfiguracion::crearPaginaEmpresa()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(u"tsEmpresa"_s);
    txtNombreEmpresa = nuevoCampo(pagina, u"txtNombreEmpresa"_s);
    txtDireccion = nuevoCampo(pagina, u"txtDireccion"_s);
    txtPoblacion = nuevoCampo(pagina, u"txtPoblacion"_s);
    txtCif = nuevoCampo(pagina, u"txtCif"_s);
    txtProvincia = nuevoCampo(pagina, u"txtProvincia"_s);
    txtCp = nuevoCampo(pagina, u"txtCp"_s);
    txtNombrePersona = nuevoCampo(pagina, u"txtNombrePersona"_s);
    txtTelefono = nuevoCampo(pagina, u"txtTelefono"_s);
    txtInscripcion = nuevoCampo(pagina, u"txtInscripcion"_s);
    txtObservacion = nuevoCampo(pagina, u"txtObservacion"_s);
    txtObservacion->setToolTip(
            u"Este texto aparecerá en la parte inferior de las facturas (pie)"_s);

    // Builds one logo row and stores its three widgets through the reference parameters, so
    // calling it sets the members. The object names follow the given name: "Logotipo" gives
    // txtLogotipo, bLogotipo and imgLogotipo.
    const auto filaLogotipo = [this, pagina](QLineEdit *&campo, QPushButton *&boton, QLabel *&vista,
                                             const QString &nombre) {
        campo = nuevoCampo(pagina, u"txt"_s + nombre);
        boton = nuevoBoton(pagina, u"b"_s + nombre, u"..."_s);
        vista = new QLabel(pagina);
        vista->setObjectName(u"img"_s + nombre);
        // mostrarLogotipo scales the image to the label's size, so this fixed size sets the
        // preview's scale.
        vista->setFixedSize(160, 80);
        vista->setAlignment(Qt::AlignCenter);
        vista->setFrameShape(QFrame::StyledPanel);
        QLineEdit *elegido = campo;
        QLabel *muestra = vista;
        connect(boton, &QPushButton::clicked, this, [this, elegido] { elegirLogotipo(elegido); });
        // textChanged also fires on setText, so a path loaded by FormShow refreshes the preview.
        // An empty path emits nothing, which is why FormShow still calls mostrarLogotipo itself.
        connect(campo, &QLineEdit::textChanged, this,
                [this, elegido, muestra] { mostrarLogotipo(elegido, muestra); });
        auto *fila = new QHBoxLayout;
        fila->addWidget(campo, 1);
        fila->addWidget(boton);
        fila->addWidget(vista);
        return fila;
    };

    // Not a settings key. FormShow reads it from rutaDescripcionFactura and BAceptarClick writes
    // it through escribirDescripcionFactura.
    txtDescripcion = new QPlainTextEdit(pagina);
    txtDescripcion->setObjectName(u"txtDescripcion"_s);

    auto *campos = new QFormLayout(pagina);
    campos->addRow(u"Nombre empresa"_s, txtNombreEmpresa);
    campos->addRow(u"Dirección"_s, txtDireccion);
    campos->addRow(u"Población"_s, txtPoblacion);
    campos->addRow(u"CIF/NIF"_s, txtCif);
    campos->addRow(u"Provincia"_s, txtProvincia);
    campos->addRow(u"C.P."_s, txtCp);
    campos->addRow(u"Nombre"_s, txtNombrePersona);
    campos->addRow(u"Tlfno, email, web"_s, txtTelefono);
    campos->addRow(u"Inscripción"_s, txtInscripcion);
    campos->addRow(u"Observación"_s, txtObservacion);
    campos->addRow(u"Logotipo"_s, filaLogotipo(txtLogotipo, bLogotipo, imgLogotipo, u"Logotipo"_s));
    campos->addRow(u"Logotipo nombre"_s,
                   filaLogotipo(txtLogotipoNombre, bLogotipoNombre, imgLogotipoNombre,
                                u"LogotipoNombre"_s));
    campos->addRow(u"Descripción"_s, txtDescripcion);
    return pagina;
}

QWidget *TformConfiguracion::crearPaginaMantenimiento()
{
    tsMantenimiento = new QWidget;
    tsMantenimiento->setObjectName(u"tsMantenimiento"_s);
    auto *operaciones = new QGridLayout(tsMantenimiento);
    const QStringList textos {
            u"<-- Eliminar todos los artículos de facturas a clientes sin código de factura "
            "asociado"_s,
            u"<-- Eliminar todos los artículos de facturas de proveedores sin código de factura "
            "asociado"_s,
            u"<-- Poner a cero el stock de todos los artículos"_s};
    // One row per text: a "..." button named bMantenimiento1 to bMantenimiento3, with its
    // description beside it.
    for (int i = 0; i < textos.size(); ++i) {
        operaciones->addWidget(
                nuevoBoton(tsMantenimiento, u"bMantenimiento"_s + QString::number(i + 1), u"..."_s),
                i, 0);
        operaciones->addWidget(new QLabel(textos[i], tsMantenimiento), i, 1);
    }
    // A stretched row after the last one keeps the operations at the top of the page.
    operaciones->setRowStretch(textos.size(), 1);
    tsMantenimiento->setEnabled(false);
    return tsMantenimiento;
}

QWidget *TformConfiguracion::crearPaginaAdjuntos()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(u"tsAdjuntos"_s);
    txtTamanoMaximo = nuevoCampo(pagina, u"txtTamanoMaximo"_s);
    lblMB = new QLabel(pagina);
    lblMB->setObjectName(u"lblMB"_s);
    // Connected to textChanged so the MB label also follows values set in code.
    connect(txtTamanoMaximo, &QLineEdit::textChanged, this,
            &TformConfiguracion::txtTamanoMaximoChange);
    auto *fila = new QHBoxLayout;
    fila->addWidget(new QLabel(u"Tamaño máximo del fichero adjuntado"_s, pagina));
    fila->addWidget(txtTamanoMaximo);
    fila->addWidget(new QLabel(u"bytes"_s, pagina));
    fila->addWidget(lblMB);
    fila->addStretch();
    auto *principal = new QVBoxLayout(pagina);
    principal->addLayout(fila);
    principal->addStretch();
    return pagina;
}

QWidget *TformConfiguracion::crearPaginaFacturas()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(u"tsFacturas"_s);

    auto *gbNumero = new QGroupBox(u"Número de factura "_s, pagina);
    txtCaracteres = nuevoCampo(gbNumero, u"txtCaracteres"_s);
    txtCaracteres->setToolTip(u"Se rellenará con ceros a la izquierda hasta completarlo"_s);
    txtAnio = nuevoCampo(gbNumero, u"txtAnio"_s);
    // Each part of the invoice number gets a position from 1 to 3; comprobarEnteros requires the
    // three to differ.
    const QStringList posiciones {u"1"_s, u"2"_s, u"3"_s};
    for (int i = 0; i < 3; ++i)
        cbOrden[i] = nuevaLista(gbNumero, u"cbOrden"_s + QString::number(i + 1), posiciones);
    // Column 1 holds the value fields and column 2 the position lists; the series row has only its
    // position list.
    auto *numero = new QGridLayout(gbNumero);
    numero->addWidget(new QLabel(u"Cantidad de caracteres del nº de factura"_s, gbNumero), 0, 0);
    numero->addWidget(txtCaracteres, 0, 1);
    numero->addWidget(cbOrden[0], 0, 2);
    numero->addWidget(new QLabel(u"Serie"_s, gbNumero), 1, 0);
    numero->addWidget(cbOrden[1], 1, 2);
    numero->addWidget(new QLabel(u"Año"_s, gbNumero), 2, 0);
    numero->addWidget(txtAnio, 2, 1);
    numero->addWidget(cbOrden[2], 2, 2);
    numero->addWidget(new QLabel(u"-> Orden en que aparecerán en el nº"_s, gbNumero), 1, 3);

    auto *gbImpresion = new QGroupBox(u"Impresión "_s, pagina);
    chkOcultarPieFactura
            = nuevaCasilla(gbImpresion, u"chkOcultarPieFactura"_s, u"Ocultar pie Factura"_s);
    chkOcultarPieObservacion = nuevaCasilla(gbImpresion, u"chkOcultarPieObservacion"_s,
                                            u"Ocultar pie Observación"_s);
    auto *impresion = new QVBoxLayout(gbImpresion);
    impresion->addWidget(chkOcultarPieFactura);
    impresion->addWidget(chkOcultarPieObservacion);

    auto *gbContador = new QGroupBox(u"Contador"_s, pagina);
    chkBotonIncremento = nuevaCasilla(gbContador, u"chkBotonIncremento"_s,
                                      u"Mostrar botón incremento contador"_s);
    chkAvisoNumero = nuevaCasilla(gbContador, u"chkAvisoNumero"_s,
                                  u"Mostrar aviso número factura al validar"_s);
    auto *contador = new QVBoxLayout(gbContador);
    contador->addWidget(chkBotonIncremento);
    contador->addWidget(chkAvisoNumero);

    auto *principal = new QVBoxLayout(pagina);
    principal->addWidget(gbNumero);
    principal->addWidget(gbImpresion);
    principal->addWidget(gbContador);
    principal->addStretch();
    return pagina;
}

QWidget *TformConfiguracion::crearPaginaEmail()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(u"tsEmail"_s);
    txtServidorSmtp = nuevoCampo(pagina, u"txtServidorSmtp"_s);
    txtUsuarioEmail = nuevoCampo(pagina, u"txtUsuarioEmail"_s);
    txtPuertoEmail = nuevoCampo(pagina, u"txtPuertoEmail"_s);
    txtContrasenaEmail = nuevoCampo(pagina, u"txtContrasenaEmail"_s, true);
    chkAutenticacion = nuevaCasilla(pagina, u"chkAutenticacion"_s, u"Autenticación"_s);
    txtEmailEmisor = nuevoCampo(pagina, u"txtEmailEmisor"_s);
    auto *campos = new QFormLayout(pagina);
    campos->addRow(u"Servidor SMTP"_s, txtServidorSmtp);
    campos->addRow(u"Usuario"_s, txtUsuarioEmail);
    campos->addRow(u"Puerto"_s, txtPuertoEmail);
    campos->addRow(u"Contraseña"_s, txtContrasenaEmail);
    campos->addRow(chkAutenticacion);
    campos->addRow(u"Email emisor"_s, txtEmailEmisor);
    return pagina;
}

QWidget *TformConfiguracion::crearPaginaTitulos()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(u"tsTitulos"_s);

    auto *gbIncidencias = new QGroupBox(u"Incidencias "_s, pagina);
    txtIncidenciaSingular = nuevoCampo(gbIncidencias, u"txtIncidenciaSingular"_s);
    txtIncidenciaPlural = nuevoCampo(gbIncidencias, u"txtIncidenciaPlural"_s);
    auto *incidencias = new QFormLayout(gbIncidencias);
    incidencias->addRow(u"Incidencias (singular)"_s, txtIncidenciaSingular);
    incidencias->addRow(u"Incidencias (plural)"_s, txtIncidenciaPlural);

    auto *gbPartes = new QGroupBox(u"Partes de trabajo "_s, pagina);
    txtParteSingular = nuevoCampo(gbPartes, u"txtParteSingular"_s);
    txtPartePlural = nuevoCampo(gbPartes, u"txtPartePlural"_s);
    txtParteBoton = nuevoCampo(gbPartes, u"txtParteBoton"_s);
    auto *partes = new QFormLayout(gbPartes);
    partes->addRow(u"Título ventana (singular)"_s, txtParteSingular);
    partes->addRow(u"Título ventana (plural)"_s, txtPartePlural);
    partes->addRow(u"Título Botón"_s, txtParteBoton);

    auto *gbMenus = new QGroupBox(u"Menús principales "_s, pagina);
    txtMenuPartes = nuevoCampo(gbMenus, u"txtMenuPartes"_s);
    txtMenuIncidencias = nuevoCampo(gbMenus, u"txtMenuIncidencias"_s);
    txtMenuFacturacion = nuevoCampo(gbMenus, u"txtMenuFacturacion"_s);
    auto *menus = new QFormLayout(gbMenus);
    menus->addRow(u"Partes"_s, txtMenuPartes);
    menus->addRow(u"Incidencias"_s, txtMenuIncidencias);
    menus->addRow(u"Facturación"_s, txtMenuFacturacion);

    auto *principal = new QVBoxLayout(pagina);
    principal->addWidget(gbIncidencias);
    principal->addWidget(gbPartes);
    principal->addWidget(gbMenus);
    principal->addStretch();
    return pagina;
}

QWidget *TformConfiguracion::crearPaginaStock()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(u"tsStock"_s);
    auto *gbStock = new QGroupBox(u"Control de stock "_s, pagina);
    // Both radio buttons share gbStock, so auto-exclusivity allows at most one to be checked, and
    // both may start unchecked.
    rbStockAlbaranes
            = new QRadioButton(u"Activar control de stock en albaranes de proveedores"_s, gbStock);
    rbStockAlbaranes->setObjectName(u"rbStockAlbaranes"_s);
    rbStockFacturas
            = new QRadioButton(u"Activar control de stock en facturas de proveedores"_s, gbStock);
    rbStockFacturas->setObjectName(u"rbStockFacturas"_s);
    auto *stock = new QVBoxLayout(gbStock);
    stock->addWidget(rbStockAlbaranes);
    stock->addWidget(rbStockFacturas);
    auto *principal = new QVBoxLayout(pagina);
    principal->addWidget(gbStock);
    principal->addStretch();
    return pagina;
}

void TformConfiguracion::FormShow()
{
    // Each widget gets its key's value, or the default written here when the key is missing;
    // escribirFicheroIni writes the same keys back.
    txtBD->setText(leerIniCadena(seccionBD, u"Tipo BD MySQL - Nombre BD"));
    txtServidor->setText(leerIniCadena(seccionBD, u"Tipo BD MySQL - Servidor"));
    txtUsuario->setText(leerIniCadena(seccionBD, claveUsuarioBD));
    // The password comes from leerContrasenaBD rather than raw file text, and fills both fields so
    // they match until the user edits one.
    const QString contrasena = leerContrasenaBD();
    txtContrasena->setText(contrasena);
    txtContrasena2->setText(contrasena);
    chkPedirUsuario->setChecked(
            leerIniBool(seccionBD, u"Tipo BD MySQL - Pedir usuario al inicio", false));
    // This dialog has always shown a missing protocol as "mysql4.1", without the hyphen.
    cbProtocolo->setCurrentText(
            leerIniCadena(seccionBD, u"Tipo BD MySQL - Protocolo", u"mysql4.1"_s));
    txtPuerto->setText(leerIniCadena(seccionBD, u"Tipo BD MySQL - Puerto", u"3306"_s));
    // setChecked emits toggled only when the state changes, so the visibility for the loaded state
    // is applied explicitly.
    chkPedirUsuarioClick();

    chkCambioControl->setChecked(leerIniBool(seccionDefecto, u"Cambio control intro", true));
    chkDuplicadoTercero->setChecked(
            leerIniBool(seccionDefecto, u"Permitir duplicado - Nombre tercero", true));
    chkDuplicadoArticulo->setChecked(
            leerIniBool(seccionDefecto, u"Permitir duplicado - Nombre articulo", true));
    // ponerEnLista keeps a stored value that is not among the fixed items.
    ponerEnLista(cbTipoTercero, leerIniCadena(seccionDefecto, u"Tipo tercero", u"Cliente"_s));
    txtIndeterminado->setText(
            leerIniCadena(seccionDefecto, u"Valor indeterminado", u"Indeterminado"_s));
    ponerEntero(txtCodigoCliente, seccionDefecto, u"Código cliente defecto facturas", 1);
    ponerEntero(txtIVA, seccionDefecto, u"Porcentaje IVA facturas", 16);
    ponerEntero(txtCodigoProveedor, seccionDefecto, u"Código proveedor defecto facturas", 1);
    // Cleared first so the series are not appended twice; the stored default series, "A" when
    // missing, is then selected or appended.
    cbSerie->clear();
    cbSerie->addItems(obtenerSeries(u"factura"_s));
    ponerEnLista(cbSerie, leerIniCadena(seccionFacturacion, u"Serie por defecto", u"A"_s));
    chkCrearFactura->setChecked(
            leerIniBool(seccionDefecto, u"Crear factura automáticamente", true));
    chkValidaHacienda->setChecked(leerIniBool(seccionDefecto, u"Válida para hacienda", true));
    ponerEntero(txtFamilia, seccionDefecto, u"Artículo - Código familia", 1);
    ponerEntero(txtMarca, seccionDefecto, u"Artículo - Código marca", 1);
    ponerEntero(txtModelo, seccionDefecto, u"Artículo - Código modelo", 1);
    ponerEntero(txtArticuloProveedor, seccionDefecto, u"Artículo - Código proveedor", 1);
    // Each technician defaults to code 1 when its key is missing.
    for (int i = 0; i < 6; ++i)
        ponerEntero(txtTecnico[i], seccionDefecto, clavesTecnico[i], 1);
    ponerEntero(txtTecnicoIndeterminado, seccionDefecto, u"Técnico indeterminado", 1);
    ponerEntero(txtIncidenciaRecurso, seccionDefecto, u"Incidencia - Código recurso", 0);
    ponerEntero(txtIncidenciaCliente, seccionDefecto, u"Incidencia - Código cliente", 0);
    ponerEnLista(cbPrioridad, leerIniCadena(seccionDefecto, u"Incidencia - Prioridad", u"Media"_s));
    ponerEnLista(cbTipoIncidencia,
                 leerIniCadena(seccionDefecto, u"Incidencia - Tipo", u"Asistencia técnica"_s));

    txtNombreEmpresa->setText(leerIniCadena(seccionEmpresa, u"Nombre"));
    txtDireccion->setText(leerIniCadena(seccionEmpresa, u"Dirección"));
    txtPoblacion->setText(leerIniCadena(seccionEmpresa, u"Población"));
    txtCif->setText(leerIniCadena(seccionEmpresa, u"CIF"));
    txtProvincia->setText(leerIniCadena(seccionEmpresa, u"Provincia"));
    txtCp->setText(leerIniCadena(seccionEmpresa, u"CP"));
    txtNombrePersona->setText(leerIniCadena(seccionEmpresa, u"Nombre persona"));
    txtTelefono->setText(leerIniCadena(seccionEmpresa, u"Teléfono"));
    txtInscripcion->setText(leerIniCadena(seccionEmpresa, u"Inscripción"));
    txtObservacion->setText(leerIniCadena(seccionEmpresa, u"Observación"));
    txtLogotipo->setText(leerIniCadena(seccionEmpresa, u"Logotipo"));
    txtLogotipoNombre->setText(leerIniCadena(seccionEmpresa, u"Logotipo Nombre"));
    mostrarLogotipo(txtLogotipo, imgLogotipo);
    mostrarLogotipo(txtLogotipoNombre, imgLogotipoNombre);
    QStringList descripcion;
    // A missing or unreadable description file leaves the box empty; otherwise the file's lines
    // are joined with newlines.
    if (QFile fichero(rutaDescripcionFactura()); fichero.open(QIODevice::ReadOnly))
        descripcion = FicheroIni::lineasDe(fichero.readAll());
    txtDescripcion->setPlainText(descripcion.join(u'\n'));

    txtTamanoMaximo->setText(
            QString::number(leerIniEntero(seccionAdjunto, u"Tamaño máximo", 2097152)));
    // Refreshes the label even when setText left the text unchanged and emitted no signal.
    txtTamanoMaximoChange();

    ponerEntero(txtCaracteres, seccionFacturacion, u"Cantidad de caracteres del número de factura",
                4);
    // Defaults to a slash followed by the current four-digit year.
    txtAnio->setText(leerIniCadena(seccionFacturacion, u"Año",
                                   u'/' + QString::number(QDate::currentDate().year())));
    // Positions default to 1, 2 and 3 in order. A stored number outside 1 to 3 is appended to the
    // list, and comprobarEnteros refuses it later.
    for (int i = 0; i < 3; ++i) {
        ponerEnLista(cbOrden[i],
                     QString::number(leerIniEntero(seccionFacturacion, clavesOrden[i], i + 1)));
    }
    chkOcultarPieFactura->setChecked(
            leerIniBool(seccionFacturacion, u"Ocultar pie factura", false));
    chkOcultarPieObservacion->setChecked(
            leerIniBool(seccionFacturacion, u"Ocultar pie observación", false));
    // Both boxes always start unchecked, whatever the file holds.
    chkBotonIncremento->setChecked(false);
    chkAvisoNumero->setChecked(false);

    txtServidorSmtp->setText(leerIniCadena(seccionEmail, u"Servidor"));
    txtUsuarioEmail->setText(leerIniCadena(seccionEmail, u"Usuario"));
    txtPuertoEmail->setText(leerIniCadena(seccionEmail, u"Puerto"));
    txtContrasenaEmail->setText(leerIniCadena(seccionEmail, u"Contraseña"));
    chkAutenticacion->setChecked(leerIniBool(seccionEmail, u"Autenticación", false));
    txtEmailEmisor->setText(leerIniCadena(seccionEmail, u"Cuenta"));

    txtIncidenciaSingular->setText(leerIniCadena(seccionTitulos, u"Incidencias", u"Incidencia"_s));
    txtIncidenciaPlural->setText(
            leerIniCadena(seccionTitulos, u"Incidencias - Plural", u"Incidencias"_s));
    txtParteSingular->setText(
            leerIniCadena(seccionTitulos, u"Partes de trabajo", u"Parte de trabajo"_s));
    txtPartePlural->setText(
            leerIniCadena(seccionTitulos, u"Partes de trabajo - Plural", u"Partes de trabajo"_s));
    txtParteBoton->setText(
            leerIniCadena(seccionTitulos, u"Partes de trabajo - Botón", u"Partes"_s));
    txtMenuPartes->setText(
            leerIniCadena(seccionTitulos, u"Partes de trabajo - Menú", u"Partes de trabajo"_s));

    // The two options are alternatives; with both stored as set, the invoices' one is shown.
    const bool stockFacturas = leerIniBool(seccionStock, u"Activar stock facturas", false);
    const bool stockAlbaranes = leerIniBool(seccionStock, u"Activar stock albaranes", true);
    rbStockFacturas->setChecked(stockFacturas);
    // Both stored as set: facturas is checked and albaranes is not. Both unset: neither button is
    // checked.
    rbStockAlbaranes->setChecked(stockAlbaranes && !stockFacturas);

    // The dialog always opens on the database page.
    pcPaginas->setCurrentWidget(tsBaseDatos);
}

void TformConfiguracion::chkPedirUsuarioClick()
{
    // When the account is asked at every start, the stored account fields are hidden;
    // BAceptarClick then skips the password comparison and escribirFicheroIni leaves them
    // unwritten.
    const bool visibles = !chkPedirUsuario->isChecked();
    for (QWidget *w :
         {static_cast<QWidget *>(lblUsuario), static_cast<QWidget *>(txtUsuario),
          static_cast<QWidget *>(lblContrasena), static_cast<QWidget *>(txtContrasena),
          static_cast<QWidget *>(lblContrasena2), static_cast<QWidget *>(txtContrasena2)})
        w->setVisible(visibles);
}

void TformConfiguracion::txtTamanoMaximoChange()
{
    // Divides bytes by 1048576, so 2097152 shows as 2 MB. Text that is not an integer clears the
    // label.
    const std::optional<qint64> bytes = leerEntero(txtTamanoMaximo->text());
    lblMB->setText(bytes ? formatearNumero(static_cast<double>(*bytes) / 1048576.0, formatoMB)
                         : QString());
}

void TformConfiguracion::elegirLogotipo(QLineEdit *campo)
{
    // Starts in the folder of the current path. A chosen file is stored with native separators,
    // and the setText refreshes the preview through textChanged.
    const QString ruta = QFileDialog::getOpenFileName(
            this, u"Seleccione una imagen"_s, QFileInfo(campo->text()).absolutePath(),
            u"Imágenes (*.bmp *.jpg *.jpeg *.png *.gif *.ico);;Todos los archivos (*)"_s);
    if (!ruta.isEmpty())
        campo->setText(QDir::toNativeSeparators(ruta));
}

void TformConfiguracion::mostrarLogotipo(const QLineEdit *campo, QLabel *vista)
{
    const QString ruta = campo->text();
    QPixmap imagen;
    // Only an existing regular file is loaded. An empty path, a folder or a file Qt cannot decode
    // leaves the pixmap null and clears the preview.
    if (!ruta.isEmpty() && QFileInfo(ruta).isFile())
        imagen.load(ruta);
    if (imagen.isNull()) {
        vista->clear();
        return;
    }
    // Scaled to fit the fixed 160 by 80 label, keeping the aspect ratio.
    vista->setPixmap(imagen.scaled(vista->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool TformConfiguracion::comprobarEnteros()
{
    // Brings the tab holding the field to the front, reports the field's title, focuses the field
    // and returns false, so checking stops at the first bad field.
    const auto rechazar = [this](QWidget *campo, const QString &titulo) {
        for (int i = 0; i < pcPaginas->count(); ++i) {
            if (pcPaginas->widget(i)->isAncestorOf(campo))
                pcPaginas->setCurrentIndex(i);
        }
        mensajes().error(u"El valor del campo "_s + titulo + u" no es válido."_s);
        campo->setFocus();
        return false;
    };
    // Example: a length of 9 parses but exceeds its maximum of 8 and is refused; an empty code
    // fails to parse and is refused.
    for (const CampoEntero &c : std::as_const(camposEnteros_)) {
        const std::optional<qint64> valor = leerEntero(c.campo->text());
        if (!valor || *valor < c.minimo || *valor > c.maximo)
            return rechazar(c.campo, c.titulo);
    }
    // Each of the counter, the series and the year takes one position of its own.
    const std::array<QString, 3> titulos
            = {u"Orden nº factura"_s, u"Orden serie"_s, u"Orden año"_s};
    std::array<bool, 3> ocupada {};
    for (int i = 0; i < 3; ++i) {
        const std::optional<qint64> posicion = leerEntero(cbOrden[i]->currentText());
        // ocupada marks positions already taken, so positions 1, 1, 3 pass the first list and
        // refuse the second, reported as "Orden serie".
        if (!posicion || *posicion < 1 || *posicion > 3 || ocupada[*posicion - 1])
            return rechazar(cbOrden[i], titulos[i]);
        ocupada[*posicion - 1] = true;
    }
    return true;
}

bool TformConfiguracion::escribirFicheroIni()
{
    // Everything is set on the loaded copy and saved only at the end, so a failure at any step
    // leaves the file on disk as it was.
    const QString ruta = rutaFicheroIni();
    FicheroIni fichero;
    if (!fichero.cargar(ruta)) {
        qWarning("No se puede leer %s: %s", qPrintable(ruta), qPrintable(fichero.textoError()));
        return false;
    }
    bool correcto = true;
    // After the first failure, correcto stays false and later keys are skipped, so only that first
    // failure is logged.
    const auto poner = [&](QStringView seccion, QStringView clave, const QString &valor) {
        if (correcto && !fichero.establecerValor(seccion, clave, valor)) {
            qWarning("No se puede guardar la clave %s: %s", qPrintable(clave.toString()),
                     qPrintable(fichero.textoError()));
            correcto = false;
        }
    };
    const auto ponerBool = [&](QStringView seccion, QStringView clave, const QCheckBox *casilla) {
        poner(seccion, clave, textoBool(casilla->isChecked()));
    };
    // Checked by comprobarEnteros(): written in their canonical decimal form.
    const auto ponerEntero = [&](QStringView seccion, QStringView clave, const QString &texto) {
        // comprobarEnteros has already accepted the text, so value_or(0) is not reached in
        // practice; " 007" is written as "7".
        poner(seccion, clave, QString::number(leerEntero(texto).value_or(0)));
    };

    ponerBool(seccionBD, u"Tipo BD MySQL - Pedir usuario al inicio", chkPedirUsuario);
    poner(seccionBD, u"Tipo BD MySQL - Nombre BD", txtBD->text());
    poner(seccionBD, u"Tipo BD MySQL - Servidor", txtServidor->text());
    poner(seccionBD, u"Tipo BD MySQL - Protocolo", cbProtocolo->currentText());
    poner(seccionBD, u"Tipo BD MySQL - Puerto", txtPuerto->text());
    poner(seccionDefecto, u"Tipo tercero", cbTipoTercero->currentText());
    ponerBool(seccionDefecto, u"Cambio control intro", chkCambioControl);
    ponerBool(seccionDefecto, u"Permitir duplicado - Nombre tercero", chkDuplicadoTercero);
    ponerBool(seccionDefecto, u"Permitir duplicado - Nombre articulo", chkDuplicadoArticulo);
    poner(seccionDefecto, u"Valor indeterminado", txtIndeterminado->text());
    ponerEntero(seccionDefecto, u"Código cliente defecto facturas", txtCodigoCliente->text());
    ponerEntero(seccionDefecto, u"Código proveedor defecto facturas", txtCodigoProveedor->text());
    ponerBool(seccionDefecto, u"Crear factura automáticamente", chkCrearFactura);
    ponerEntero(seccionDefecto, u"Porcentaje IVA facturas", txtIVA->text());
    poner(seccionEmpresa, u"Nombre", txtNombreEmpresa->text());
    poner(seccionEmpresa, u"Dirección", txtDireccion->text());
    poner(seccionEmpresa, u"CIF", txtCif->text());
    poner(seccionEmpresa, u"Provincia", txtProvincia->text());
    poner(seccionEmpresa, u"Población", txtPoblacion->text());
    poner(seccionEmpresa, u"Nombre persona", txtNombrePersona->text());
    poner(seccionEmpresa, u"Teléfono", txtTelefono->text());
    poner(seccionEmpresa, u"Inscripción", txtInscripcion->text());
    poner(seccionEmpresa, u"Logotipo", txtLogotipo->text());
    poner(seccionEmpresa, u"Logotipo Nombre", txtLogotipoNombre->text());
    poner(seccionEmpresa, u"CP", txtCp->text());
    poner(seccionEmpresa, u"Observación", txtObservacion->text());
    ponerEntero(seccionDefecto, u"Artículo - Código familia", txtFamilia->text());
    ponerEntero(seccionDefecto, u"Artículo - Código modelo", txtModelo->text());
    ponerEntero(seccionDefecto, u"Artículo - Código marca", txtMarca->text());
    ponerEntero(seccionDefecto, u"Artículo - Código proveedor", txtArticuloProveedor->text());
    for (int i = 0; i < 6; ++i)
        ponerEntero(seccionDefecto, clavesTecnico[i], txtTecnico[i]->text());
    ponerEntero(seccionDefecto, u"Técnico indeterminado", txtTecnicoIndeterminado->text());
    ponerEntero(seccionDefecto, u"Incidencia - Código recurso", txtIncidenciaRecurso->text());
    ponerEntero(seccionDefecto, u"Incidencia - Código cliente", txtIncidenciaCliente->text());
    poner(seccionDefecto, u"Incidencia - Prioridad", cbPrioridad->currentText());
    poner(seccionDefecto, u"Incidencia - Tipo", cbTipoIncidencia->currentText());
    ponerBool(seccionDefecto, u"Válida para hacienda", chkValidaHacienda);
    ponerEntero(seccionAdjunto, u"Tamaño máximo", txtTamanoMaximo->text());
    ponerEntero(seccionFacturacion, u"Cantidad de caracteres del número de factura",
                txtCaracteres->text());
    poner(seccionFacturacion, u"Año", txtAnio->text());
    for (int i = 0; i < 3; ++i)
        ponerEntero(seccionFacturacion, clavesOrden[i], cbOrden[i]->currentText());
    ponerBool(seccionFacturacion, u"Ocultar pie factura", chkOcultarPieFactura);
    ponerBool(seccionFacturacion, u"Ocultar pie observación", chkOcultarPieObservacion);
    // The key's name ends in a blank; it is kept that way.
    ponerBool(seccionFacturacion, u"Ocultar ", chkBotonIncremento);
    poner(seccionFacturacion, u"Serie por defecto", cbSerie->currentText());
    poner(seccionEmail, u"Servidor", txtServidorSmtp->text());
    poner(seccionEmail, u"Usuario", txtUsuarioEmail->text());
    poner(seccionEmail, u"Contraseña", txtContrasenaEmail->text());
    poner(seccionEmail, u"Puerto", txtPuertoEmail->text());
    poner(seccionEmail, u"Cuenta", txtEmailEmisor->text());
    ponerBool(seccionEmail, u"Autenticación", chkAutenticacion);
    poner(seccionTitulos, u"Partes de trabajo", txtParteSingular->text());
    poner(seccionTitulos, u"Incidencias", txtIncidenciaSingular->text());
    poner(seccionTitulos, u"Partes de trabajo - Plural", txtPartePlural->text());
    poner(seccionTitulos, u"Incidencias - Plural", txtIncidenciaPlural->text());
    poner(seccionTitulos, u"Partes de trabajo - Botón", txtParteBoton->text());
    poner(seccionTitulos, u"Partes de trabajo - Menú", txtMenuPartes->text());
    poner(seccionStock, u"Activar stock albaranes", textoBool(rbStockAlbaranes->isChecked()));
    poner(seccionStock, u"Activar stock facturas", textoBool(rbStockFacturas->isChecked()));
    // Users who type their own account at every start leave the stored one as it is.
    if (!chkPedirUsuario->isChecked()) {
        poner(seccionBD, claveUsuarioBD, txtUsuario->text());
        // Stored as valorContrasenaCifrada returns it, never as typed.
        poner(seccionBD, claveContrasenaBD, valorContrasenaCifrada(txtContrasena->text()));
    }
    // Nothing is saved if any key failed.
    if (!correcto)
        return false;
    if (!fichero.guardar(ruta)) {
        qWarning("No se puede escribir %s: %s", qPrintable(ruta), qPrintable(fichero.textoError()));
        return false;
    }
    return true;
}

bool TformConfiguracion::BAceptarClick()
{
    // Compared only when the password fields are shown and will be written.
    if (!chkPedirUsuario->isChecked() && txtContrasena->text() != txtContrasena2->text()) {
        pcPaginas->setCurrentWidget(tsBaseDatos);
        mensajes().informacion(u"Las contraseñas deben coincidir."_s);
        txtContrasena->setFocus();
        return false;
    }
    // Empty client or supplier codes become 0 before the check and so pass; every other empty
    // integer field is refused.
    for (QLineEdit *codigo : {txtCodigoCliente, txtCodigoProveedor}) {
        if (codigo->text().isEmpty())
            codigo->setText(u"0"_s);
    }
    if (!comprobarEnteros())
        return false;
    // Each step stops at the first failure and keeps the dialog open. Settings are written before
    // the description, so a description failure leaves the new settings already saved.
    if (!escribirFicheroIni()) {
        mensajes().error(mensajeErrorEscrituraIni());
        return false;
    }
    const QString descripcion = txtDescripcion->toPlainText();
    if (!escribirDescripcionFactura(descripcion.isEmpty() ? QStringList()
                                                          : descripcion.split(u'\n'))) {
        mensajes().error(mensajeErrorEscrituraDescripcion());
        return false;
    }
    // Runs only after both writes succeed, just before the dialog accepts.
    cargarConfiguracion();
    accept();
    return true;
}

std::optional<ParametrosConexion> TformConfiguracion::parametrosConexion(const QString &baseDatos)
{
    // An invalid port is reported here and yields nullopt, so no connection is attempted.
    const std::optional<unsigned int> puerto = TformInicioSesion::leerPuerto(txtPuerto->text());
    if (!puerto) {
        mensajes().error(u"El puerto ["_s + txtPuerto->text() + u"] no es un número válido."_s);
        return std::nullopt;
    }
    ParametrosConexion parametros;
    parametros.servidor = txtServidor->text();
    parametros.puerto = *puerto;
    parametros.baseDatos = baseDatos;
    // Users who type their account at every start use the one of this session.
    if (chkPedirUsuario->isChecked()) {
        parametros.usuario = datosSesion().usuarioBD;
        // The account fields are hidden in this mode, so the session's user and leerContrasenaBD's
        // password are used.
        parametros.contrasena = leerContrasenaBD();
    } else {
        parametros.usuario = txtUsuario->text();
        parametros.contrasena = txtContrasena->text();
    }
    // Timeouts come from leerEsperasBD, not from any field of this dialog.
    const EsperasBD esperas = leerEsperasBD();
    parametros.segundosEspera = esperas.segundos;
    parametros.segundosEsperaLarga = esperas.segundosLarga;
    return parametros;
}

bool TformConfiguracion::BProbarConexionClick()
{
    // Uses the fields as they stand, unsaved, and the database named in txtBD.
    const std::optional<ParametrosConexion> parametros = parametrosConexion(txtBD->text());
    if (!parametros)
        return false;
    Conexion prueba;
    if (!prueba.conectar(*parametros)) {
        mensajes().error(prueba.ultimoError().texto);
        return false;
    }
    // A successful test connection is closed at once; only the message remains.
    prueba.desconectar();
    mensajes().informacion(u"La conexión se ha realizado con éxito."_s);
    return true;
}

void TformConfiguracion::bScriptClick()
{
    // Suggests crear_tablas.sql in the scripts folder; cancelling leaves the current path
    // unchanged.
    const QString carpeta = carpetaScripts();
    const QString ruta
            = QFileDialog::getOpenFileName(this, u"Seleccione script SQL de MySQL"_s,
                                           QDir(carpeta).filePath(u"crear_tablas.sql"_s),
                                           u"Script SQL (*.sql);;Todos los archivos (*)"_s);
    if (!ruta.isEmpty())
        txtScript->setText(QDir::toNativeSeparators(ruta));
}

bool TformConfiguracion::BEjecutarClick()
{
    // Only a session administrator may run a script, and this is checked before the confirmation
    // is asked.
    if (!datosSesion().esAdministrador) {
        mensajes().aviso(u"No tiene permisos para realizar esta acción."_s);
        return false;
    }
    if (!mensajes().preguntaSiNo(
                u"ATENCIÓN: va a ejecutar un fichero de Script, éste puede incluir eliminaciones "
                "de tablas ya existentes y SUS DATOS (en caso de que existan)."_s
                + u"\n\n" + u"¿Está seguro que desea continuar?"_s))
        return false;
    const QString ruta = txtScript->text();
    // The path is checked after confirmation, so an empty or missing file is reported only once
    // the user has agreed.
    if (ruta.isEmpty() || !QFileInfo(ruta).isFile()) {
        mensajes().aviso(u"El fichero de script SQL seleccionado no existe."_s);
        return false;
    }
    QFile fichero(ruta);
    if (!fichero.open(QIODevice::ReadOnly)) {
        mensajes().error(u"No se ha podido leer el fichero "_s + ruta + u": "
                         + fichero.errorString());
        return false;
    }
    const QString script = textoScript(fichero.readAll());
    fichero.close();

    // Connects with the current, unsaved fields to the database named in txtBD.
    const std::optional<ParametrosConexion> parametros = parametrosConexion(txtBD->text());
    if (!parametros)
        return false;
    Conexion conexion;
    if (!conexion.conectar(*parametros)) {
        mensajes().error(conexion.ultimoError().texto);
        return false;
    }
    EjecutorScript ejecutor(conexion);
    // On failure, the message gives sentenciaFallida's statement number and the executor's error
    // text.
    if (!ejecutor.ejecutar(script)) {
        mensajes().error(u"Error en la sentencia número "_s
                         + QString::number(ejecutor.sentenciaFallida()) + u" del script:\n\n"
                         + ejecutor.error().texto);
        return false;
    }
    mensajes().informacion(u"El script se ha ejecutado correctamente."_s);
    return true;
}

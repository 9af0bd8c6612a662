/*
 * A modal login window that decides who works in the session. Its constructor builds the controls,
 * fills them from the settings file and hides the options tabs. Pressing Iniciar, or Enter in the
 * password field, runs a fixed chain: an optional address lookup on a second server through
 * md().bdIP, a check of the required fields, a write of the settings, the connection of md().bd,
 * the password check, an optional switch to the read-only account, a record of the session start
 * and the version check. The window is accepted only at the end of that chain, and each step that
 * fails shows a message and leaves the window open. Every step reads and writes the shared
 * datosSesion() and md() objects.
 */
#include "UnidadLogin.h"

#include "AnalizadorSql.h"

#include "Autenticacion.h"
#include "ComprobacionVersion.h"
#include "Configuracion.h"
#include "DatosSesion.h"
#include "Mensajes.h"
#include "RegistroSesion.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"
#include "ValidadorWindows1252.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The settings reads in leerConfiguracion and the writes in escribirConfiguracion must use the
// same section and key names, or a saved value is not found at the next start.
constexpr auto seccionBD = u"Base de datos";
constexpr auto seccionIP = u"Servidor IP pública";
constexpr auto seccionAcceso = u"Acceso";

constexpr auto ayudaIniciar = u"Inicia la aplicación con el usuario especificado";
constexpr auto ayudaCancelar = u"Cancela el inicio de sesión";
constexpr auto ayudaOpciones = u"Muestra opciones avanzadas para acceso a base de datos";
constexpr auto ayudaObtenerIP
        = u"Obtiene la IP del usuario seleccionado en el servidor de bases de datos especificado";
constexpr auto ayudaTabla
        = u"Pulse en \"Probar\" para mostrar todas las tablas (en este desplegable)";

// One list feeds both protocol drop-downs, and textoLibreria gives a label for each name in it.
QStringList protocolos()
{
    return {u"mysql-4.1"_s, u"mysql-4.0"_s, u"mysql-3.23"_s, u"mysql-3.20"_s};
}

// The busy cursor for the length of an operation, or until restaurar().
class CursorOcupado
{
public:
    // Qt stacks override cursors, so each set needs exactly one restore; activo_ stops the
    // destructor from restoring a second time after restaurar().
    CursorOcupado() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorOcupado() { restaurar(); }
    CursorOcupado(const CursorOcupado &) = delete;
    CursorOcupado &operator=(const CursorOcupado &) = delete;

    // Called before a message box so the box does not appear under the busy cursor; the
    // destructor's later call then does nothing.
    void restaurar()
    {
        if (activo_)
            QApplication::restoreOverrideCursor();
        activo_ = false;
    }

private:
    bool activo_ = true;
};

// Whatever happens in a use of the address server, md().bdIP is disconnected again.
class UsoServidorIP
{
public:
    UsoServidorIP() = default;
    // Its destructor runs on every exit from the scope, early error returns included, so the
    // address server's connection does not outlive the handler that opened it.
    ~UsoServidorIP() { md().bdIP.desconectar(); }
    UsoServidorIP(const UsoServidorIP &) = delete;
    UsoServidorIP &operator=(const UsoServidorIP &) = delete;
};

// The banner at the head of the window, drawn across the width it is given.
class BannerInicio : public QLabel
{
public:
    using QLabel::QLabel;

    // The preferred and minimum sizes are both 440x84. With the root layout's SetFixedSize, the
    // banner gets at least this size and is wider only when another row is wider.
    QSize sizeHint() const override { return {440, 84}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The base class is not called, so QLabel's own text and pixmap are never painted: everything
    // shown comes from here.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();

        // A diagonal gradient from the top-left to the bottom-right corner, with three colour
        // stops.
        QLinearGradient fondo(r.topLeft(), r.bottomRight());
        fondo.setColorAt(0.0, QColor(16, 46, 88));
        fondo.setColorAt(0.6, QColor(24, 92, 132));
        fondo.setColorAt(1.0, QColor(38, 140, 150));
        p.fillRect(r, fondo);

        // Two soft rings on the right as ornament.
        p.setPen(QPen(QColor(255, 255, 255, 40), 10));
        p.setBrush(Qt::NoBrush);
        // The centres are placed from the right and bottom edges, so they follow the width. The
        // second circle is centred below the bottom edge, so only its upper arc shows.
        p.drawEllipse(QPointF(r.right() - 46, r.top() + 20), 58, 58);
        p.setPen(QPen(QColor(255, 255, 255, 26), 6));
        p.drawEllipse(QPointF(r.right() - 10, r.bottom() + 4), 44, 44);

        QFont nombre = font();
        // The title uses 1.9 times the widget's font. It sits at the bottom of the upper 55 % of
        // the height; at a height of 84 its area runs from y=10 to y=56.2.
        nombre.setPointSizeF(nombre.pointSizeF() * 1.9);
        nombre.setBold(true);
        p.setFont(nombre);
        p.setPen(Qt::white);
        const QRectF zonaNombre(r.left() + 18, r.top() + 10, r.width() - 36, r.height() * 0.55);
        p.drawText(zonaNombre, Qt::AlignLeft | Qt::AlignBottom, tituloAplicacion());

        QFont lema = font();
        lema.setPointSizeF(lema.pointSizeF() * 0.95);
        p.setFont(lema);
        p.setPen(QColor(214, 232, 242));
        // The tagline area runs from 2 px under the title to 8 px above the bottom; at a height of
        // 84 it spans y=58.2 to y=78. The fixed text goes top-left and the site's host goes
        // bottom-right in the same rectangle.
        const QRectF zonaLema(r.left() + 20, zonaNombre.bottom() + 2, r.width() - 40,
                              r.bottom() - zonaNombre.bottom() - 8);
        p.drawText(zonaLema, Qt::AlignLeft | Qt::AlignTop,
                   u"Gestión comercial y servicio técnico"_s);
        p.drawText(zonaLema, Qt::AlignRight | Qt::AlignBottom,
                   TformInicioSesion::direccionWeb().host());
    }
};

// The same text serves as the tooltip and as the status tip.
void ponerAyuda(QWidget *control, QStringView ayuda)
{
    control->setToolTip(ayuda.toString());
    control->setStatusTip(ayuda.toString());
}

// Shows `texto` in an editable drop-down: the matching choice when there is one.
void ponerTextoCombo(QComboBox *combo, const QString &texto)
{
    // findText needs an exact, case-sensitive match. With no match the index becomes -1 and the
    // text goes into the editor, so currentText() still returns it for escribirConfiguracion. For
    // example, a table name read before any Probar is kept this way, because cbTabla_ starts with
    // no items.
    const int i = combo->findText(texto);
    combo->setCurrentIndex(i);
    if (i < 0)
        combo->setEditText(texto);
}

// The validator is chosen by object name: only the two names checked below accept any character.
QLineEdit *nuevoCampo(QWidget *padre, const QString &nombre, bool oculto = false)
{
    auto *campo = new QLineEdit(padre);
    campo->setObjectName(nombre);
    if (oculto)
        campo->setEchoMode(QLineEdit::Password);
    // What is typed here is kept in the settings file (the user's password aside, which is
    // never kept, and the database password, kept scrambled).
    if (nombre != u"txtContrasena"_s && nombre != u"txtContrasenaBD"_s)
        campo->setValidator(new ValidadorWindows1252(campo));
    return campo;
}

// NoInsert keeps typed text as edit text only, so the list holds only protocolos() or the tables
// loaded by Probar.
QComboBox *nuevoCombo(QWidget *padre, const QString &nombre, const QStringList &opciones)
{
    auto *combo = new QComboBox(padre);
    combo->setObjectName(nombre);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(opciones);
    return combo;
}

// Fields widen with the group box, and labels are left-aligned.
QFormLayout *nuevoFormulario(QWidget *grupo)
{
    auto *f = new QFormLayout(grupo);
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    f->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return f;
}

} // namespace

TformInicioSesion::TformInicioSesion(QWidget *padre)
    : QDialog(padre)
    , abridorWeb_([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    setObjectName(u"formInicioSesion"_s);
    setModal(true);

    // The identity of any earlier user is cleared before anything else, so a window that is
    // cancelled leaves no one logged in.
    DatosSesion &sesion = datosSesion();
    sesion.nickUsuario.clear();
    sesion.contrasenaUsuario.clear();
    sesion.esAdministrador = false;
    sesion.puedeModificar = false;
    setWindowTitle(tituloAplicacion() + u" v. " + sesion.versionPrograma);

    // The order matters: leerConfiguracion fills widgets that crearControles creates, and
    // mostrarOpciones uses pcOpciones_ and BOpciones_.
    crearControles();
    leerConfiguracion();
    mostrarOpciones(false);
}

TformInicioSesion::~TformInicioSesion()
{
    // Hands the shared query back to the main connection, as done() does, also when the window is
    // destroyed without done() being called.
    md().tc.establecerConexion(&md().bd);
}

QUrl TformInicioSesion::direccionWeb()
{
    return QUrl(u"https://www.trevanox.es"_s);
}

void TformInicioSesion::establecerAbridorWeb(AbridorWeb abridor)
{
    abridorWeb_ = std::move(abridor);
}

// Any name not in protocolos(), whether empty or typed by hand, gives "Protocolo desconocido".
QString TformInicioSesion::textoLibreria(const QString &protocolo)
{
    if (protocolo == u"mysql-4.1")
        return u"Librería: libmysql41.dll"_s;
    if (protocolo == u"mysql-4.0")
        return u"Librería: libmysql40.dll"_s;
    if (protocolo == u"mysql-3.23")
        return u"Librería: libmysql323.dll"_s;
    if (protocolo == u"mysql-3.20")
        return u"Librería: libmysql320.dll"_s;
    return u"Protocolo desconocido"_s;
}

// Only ASCII digits are accepted after trimming, so "+3306", "33 06" and "3306a" fail before
// toUInt. toUInt fails on overflow, and 0 and anything above 65535 are refused as well. For
// example, " 3306 " gives 3306 and "65536" gives nullopt.
std::optional<unsigned int> TformInicioSesion::leerPuerto(const QString &texto)
{
    const QString cifras = texto.trimmed();
    if (cifras.isEmpty())
        return std::nullopt;
    for (const QChar c : cifras) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const uint puerto = cifras.toUInt(&ok);
    if (!ok || puerto == 0 || puerto > 65535)
        return std::nullopt;
    return puerto;
}

// Used by obtenerIP to put the table name typed by the user into the statement.
QString TformInicioSesion::citarIdentificador(const QString &nombre)
{
    return AnalizadorSql::citarIdentificador(nombre);
}

// isHidden reflects what mostrarOpciones set even before the window is shown, while isVisible
// would be false for as long as the window is hidden.
bool TformInicioSesion::opcionesVisibles() const
{
    return !pcOpciones_->isHidden();
}

void TformInicioSesion::crearControles()
{
    auto *raiz = new QVBoxLayout(this);
    // SetFixedSize makes the window follow its layout's size hint, so showing or hiding
    // pcOpciones_ grows or shrinks the window.
    raiz->setSizeConstraint(QLayout::SetFixedSize);
    raiz->setSpacing(10);

    imgBanner_ = new BannerInicio(this);
    imgBanner_->setObjectName(u"imgBanner"_s);
    imgBanner_->setCursor(Qt::PointingHandCursor);
    ponerAyuda(imgBanner_, direccionWeb().toString());
    // A QLabel has no click signal, so the window filters the banner's mouse releases in
    // eventFilter.
    imgBanner_->installEventFilter(this);
    raiz->addWidget(imgBanner_);

    auto *acceso = new QFormLayout;
    acceso->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    acceso->setContentsMargins(12, 0, 12, 0);
    txtUsuario_ = nuevoCampo(this, u"txtUsuario"_s);
    txtContrasena_ = nuevoCampo(this, u"txtContrasena"_s, true);
    acceso->addRow(u"&Usuario:"_s, txtUsuario_);
    acceso->addRow(u"Co&ntraseña:"_s, txtContrasena_);
    raiz->addLayout(acceso);

    BIniciar_ = new QPushButton(u"&Iniciar"_s, this);
    BIniciar_->setObjectName(u"BIniciar"_s);
    ponerAyuda(BIniciar_, ayudaIniciar);
    BCancelar_ = new QPushButton(u"&Cancelar"_s, this);
    BCancelar_->setObjectName(u"BCancelar"_s);
    ponerAyuda(BCancelar_, ayudaCancelar);
    BOpciones_ = new QPushButton(this);
    BOpciones_->setObjectName(u"BOpciones"_s);
    ponerAyuda(BOpciones_, ayudaOpciones);
    auto *botones = new QHBoxLayout;
    botones->setContentsMargins(12, 0, 12, 0);
    botones->addWidget(BOpciones_);
    botones->addStretch();
    botones->addWidget(BIniciar_);
    botones->addWidget(BCancelar_);
    raiz->addLayout(botones);

    // Holds both option pages; the constructor hides it through mostrarOpciones(false).
    pcOpciones_ = new QTabWidget(this);
    pcOpciones_->setObjectName(u"pcOpciones"_s);
    raiz->addWidget(pcOpciones_);

    // "Base de datos": the main connection on the left, the address lookup on the right.
    tsBaseDatos_ = new QWidget;
    tsBaseDatos_->setObjectName(u"tsBaseDatos"_s);
    auto *pagina1 = new QHBoxLayout(tsBaseDatos_);

    auto *gbConexion = new QGroupBox(u"Conexión con la base de datos"_s, tsBaseDatos_);
    gbConexion->setObjectName(u"gbConexion"_s);
    auto *fConexion = nuevoFormulario(gbConexion);
    txtUsuarioBD_ = nuevoCampo(gbConexion, u"txtUsuarioBD"_s);
    txtContrasenaBD_ = nuevoCampo(gbConexion, u"txtContrasenaBD"_s, true);
    txtServidor_ = nuevoCampo(gbConexion, u"txtServidor"_s);
    txtPuerto_ = nuevoCampo(gbConexion, u"txtPuerto"_s);
    txtBD_ = nuevoCampo(gbConexion, u"txtBD"_s);
    cbProtocolo_ = nuevoCombo(gbConexion, u"cbProtocolo"_s, protocolos());
    txtServidor_->setMinimumWidth(170);
    fConexion->addRow(u"Usuario:"_s, txtUsuarioBD_);
    fConexion->addRow(u"Contraseña:"_s, txtContrasenaBD_);
    fConexion->addRow(u"Servidor:"_s, txtServidor_);
    fConexion->addRow(u"Puerto:"_s, txtPuerto_);
    fConexion->addRow(u"BD:"_s, txtBD_);
    fConexion->addRow(u"Protocolo:"_s, cbProtocolo_);
    pagina1->addWidget(gbConexion, 1);

    auto *columnaIP = new QVBoxLayout;
    auto *gbConexionIP = new QGroupBox(u"Conexión para obtención IP "_s, tsBaseDatos_);
    gbConexionIP->setObjectName(u"gbConexionIP"_s);
    auto *fConexionIP = nuevoFormulario(gbConexionIP);
    txtUsuarioIP_ = nuevoCampo(gbConexionIP, u"txtUsuarioIP"_s);
    txtContrasenaIP_ = nuevoCampo(gbConexionIP, u"txtContrasenaIP"_s, true);
    BObtenerIP_ = new QPushButton(u"O&btener IP"_s, gbConexionIP);
    BObtenerIP_->setObjectName(u"BObtenerIP"_s);
    ponerAyuda(BObtenerIP_, ayudaObtenerIP);
    BIrServidorIP_ = new QPushButton(u">>"_s, gbConexionIP);
    BIrServidorIP_->setObjectName(u"BIrServidorIP"_s);
    // The width fits the ">>" text plus 24 px.
    BIrServidorIP_->setFixedWidth(BIrServidorIP_->fontMetrics().horizontalAdvance(u">>"_s) + 24);
    ponerAyuda(BIrServidorIP_, ayudaObtenerIP);
    auto *botonesIP = new QHBoxLayout;
    botonesIP->addWidget(BObtenerIP_, 1);
    botonesIP->addWidget(BIrServidorIP_);
    fConexionIP->addRow(u"Usuario:"_s, txtUsuarioIP_);
    fConexionIP->addRow(u"Contraseña:"_s, txtContrasenaIP_);
    fConexionIP->addRow(QString(), botonesIP);
    columnaIP->addWidget(gbConexionIP);

    chkObtenerIPAuto_
            = new QCheckBox(u"Obtener IP automáticamente al iniciar la sesión"_s, tsBaseDatos_);
    chkObtenerIPAuto_->setObjectName(u"chkObtenerIPAuto"_s);
    columnaIP->addWidget(chkObtenerIPAuto_);

    gbIPObtenida_ = new QGroupBox(u"IP obtenida"_s, tsBaseDatos_);
    gbIPObtenida_->setObjectName(u"gbIPObtenida"_s);
    auto *fIPObtenida = nuevoFormulario(gbIPObtenida_);
    txtIP_ = nuevoCampo(gbIPObtenida_, u"txtIP"_s);
    txtCambio_ = nuevoCampo(gbIPObtenida_, u"txtCambio"_s);
    txtOtroDato_ = nuevoCampo(gbIPObtenida_, u"txtOtroDato"_s);
    // These fields are filled only by obtenerIP or from the settings. The maximum length also cuts
    // text set from code, so longer server values show only their first 15 characters.
    for (QLineEdit *campo : {txtIP_, txtCambio_, txtOtroDato_}) {
        campo->setMaxLength(15);
        campo->setReadOnly(true);
    }
    fIPObtenida->addRow(u"IP:"_s, txtIP_);
    fIPObtenida->addRow(u"Cambio:"_s, txtCambio_);
    fIPObtenida->addRow(u"Otro dato:"_s, txtOtroDato_);
    columnaIP->addWidget(gbIPObtenida_);
    columnaIP->addStretch();
    pagina1->addLayout(columnaIP, 1);
    pcOpciones_->addTab(tsBaseDatos_, u"Base de datos"_s);

    // "Dirección servidor BD IP": where the address entries are kept.
    tsServidorIP_ = new QWidget;
    tsServidorIP_->setObjectName(u"tsServidorIP"_s);
    auto *pagina2 = new QVBoxLayout(tsServidorIP_);
    auto *gbServidorIP = new QGroupBox(u"Servidor BD IP "_s, tsServidorIP_);
    gbServidorIP->setObjectName(u"gbServidorIP"_s);
    auto *fServidorIP = nuevoFormulario(gbServidorIP);
    txtServidorIP_ = nuevoCampo(gbServidorIP, u"txtServidorIP"_s);
    txtPuertoIP_ = nuevoCampo(gbServidorIP, u"txtPuertoIP"_s);
    txtUsuarioBDIP_ = nuevoCampo(gbServidorIP, u"txtUsuarioBDIP"_s);
    txtContrasenaBDIP_ = nuevoCampo(gbServidorIP, u"txtContrasenaBDIP"_s, true);
    txtBDIP_ = nuevoCampo(gbServidorIP, u"txtBDIP"_s);
    cbTabla_ = nuevoCombo(gbServidorIP, u"cbTabla"_s, {});
    ponerAyuda(cbTabla_, ayudaTabla);
    cbProtocoloIP_ = nuevoCombo(gbServidorIP, u"cbProtocoloIP"_s, protocolos());
    lblProtocolo_ = new QLabel(gbServidorIP);
    lblProtocolo_->setObjectName(u"lblProtocolo"_s);
    // Reserves room for the library label so the row does not narrow when a shorter label is
    // shown.
    lblProtocolo_->setMinimumWidth(
            lblProtocolo_->fontMetrics().horizontalAdvance(textoLibreria(u"mysql-3.23"_s)) + 8);
    auto *filaVersion = new QHBoxLayout;
    filaVersion->addWidget(cbProtocoloIP_, 1);
    filaVersion->addWidget(lblProtocolo_);
    fServidorIP->addRow(u"Servidor de BD:"_s, txtServidorIP_);
    fServidorIP->addRow(u"Puerto:"_s, txtPuertoIP_);
    fServidorIP->addRow(u"Usuario BD:"_s, txtUsuarioBDIP_);
    fServidorIP->addRow(u"Contraseña BD:"_s, txtContrasenaBDIP_);
    fServidorIP->addRow(u"Nombre BD:"_s, txtBDIP_);
    fServidorIP->addRow(u"Tabla:"_s, cbTabla_);
    fServidorIP->addRow(u"Versión:"_s, filaVersion);
    pagina2->addWidget(gbServidorIP);
    BProbar_ = new QPushButton(u"&Probar"_s, tsServidorIP_);
    BProbar_->setObjectName(u"BProbar"_s);
    auto *filaProbar = new QHBoxLayout;
    filaProbar->addStretch();
    filaProbar->addWidget(BProbar_);
    pagina2->addLayout(filaProbar);
    pagina2->addStretch();
    pcOpciones_->addTab(tsServidorIP_, u"Dirección servidor BD IP"_s);

    // Enter belongs to the password field alone: no button takes it as the default.
    for (QPushButton *boton : findChildren<QPushButton *>()) {
        boton->setAutoDefault(false);
        boton->setDefault(false);
    }

    // The button and Enter in the password field go to the same handler.
    connect(BIniciar_, &QPushButton::clicked, this, &TformInicioSesion::BIniciarClick);
    connect(txtContrasena_, &QLineEdit::returnPressed, this, &TformInicioSesion::BIniciarClick);
    connect(BCancelar_, &QPushButton::clicked, this, &TformInicioSesion::BCancelarClick);
    connect(BOpciones_, &QPushButton::clicked, this, &TformInicioSesion::BOpcionesClick);
    connect(BObtenerIP_, &QPushButton::clicked, this, &TformInicioSesion::BObtenerIPClick);
    connect(BIrServidorIP_, &QPushButton::clicked, this, &TformInicioSesion::BIrServidorIPClick);
    connect(BProbar_, &QPushButton::clicked, this, &TformInicioSesion::BProbarClick);
    // Both drop-downs call the same slot, but it reads only cbProtocoloIP_, so the label always
    // describes the address server's choice.
    connect(cbProtocolo_, &QComboBox::currentTextChanged, this,
            &TformInicioSesion::cbProtocoloChange);
    connect(cbProtocoloIP_, &QComboBox::currentTextChanged, this,
            &TformInicioSesion::cbProtocoloChange);
}

// Each key has a default for when it is absent: the ports default to 3306 and the main protocol to
// mysql-4.1. The user's password is never read here.
void TformInicioSesion::leerConfiguracion()
{
    txtUsuarioBD_->setText(leerIniCadena(seccionBD, u"Tipo BD MySQL - Usuario"));
    txtContrasenaBD_->setText(leerContrasenaBD());
    txtServidor_->setText(leerIniCadena(seccionBD, u"Tipo BD MySQL - Servidor"));
    txtPuerto_->setText(leerIniCadena(seccionBD, u"Tipo BD MySQL - Puerto", u"3306"_s));
    txtBD_->setText(leerIniCadena(seccionBD, u"Tipo BD MySQL - Nombre BD"));
    ponerTextoCombo(cbProtocolo_,
                    leerIniCadena(seccionBD, u"Tipo BD MySQL - Protocolo", u"mysql-4.1"_s));

    txtUsuario_->setText(leerIniCadena(seccionAcceso, u"Usuario"));

    txtUsuarioIP_->setText(leerIniCadena(seccionIP, u"Usuario IP"));
    txtContrasenaIP_->setText(leerIniCadena(seccionIP, u"Contraseña IP"));
    chkObtenerIPAuto_->setChecked(leerIniBool(seccionIP, u"Obtener Automática", false));
    txtIP_->setText(leerIniCadena(seccionIP, u"Última IP obtenida"));
    txtServidorIP_->setText(leerIniCadena(seccionIP, u"Servidor IP"));
    txtPuertoIP_->setText(leerIniCadena(seccionIP, u"Puerto", u"3306"_s));
    txtBDIP_->setText(leerIniCadena(seccionIP, u"BD"));
    ponerTextoCombo(cbTabla_, leerIniCadena(seccionIP, u"Tabla"));
    txtUsuarioBDIP_->setText(leerIniCadena(seccionIP, u"Usuario BD"));
    txtContrasenaBDIP_->setText(leerIniCadena(seccionIP, u"Contraseña BD"));
    ponerTextoCombo(cbProtocoloIP_, leerIniCadena(seccionIP, u"Protocolo"));

    // The last address obtained is shown when there is one.
    gbIPObtenida_->setVisible(!txtIP_->text().isEmpty());
    // Called explicitly because filling the combo emits no change when its text is already the
    // same, and the label would then stay empty.
    cbProtocoloChange();
}

bool TformInicioSesion::escribirConfiguracion()
{
    // The writes are chained with &&, so the first failure stops the rest: the later keys keep
    // their old values and a single error is shown. The user's own password is not among them.
    const bool escrito = escribirIniCadena(seccionIP, u"Usuario IP", txtUsuarioIP_->text())
            && escribirIniCadena(seccionIP, u"Contraseña IP", txtContrasenaIP_->text())
            && escribirIniBool(seccionIP, u"Obtener Automática", chkObtenerIPAuto_->isChecked())
            && escribirIniCadena(seccionIP, u"Última IP obtenida", txtIP_->text())
            && escribirIniCadena(seccionIP, u"Servidor IP", txtServidorIP_->text())
            && escribirIniCadena(seccionIP, u"Puerto", txtPuertoIP_->text())
            && escribirIniCadena(seccionIP, u"BD", txtBDIP_->text())
            && escribirIniCadena(seccionIP, u"Tabla", cbTabla_->currentText())
            && escribirIniCadena(seccionIP, u"Usuario BD", txtUsuarioBDIP_->text())
            && escribirIniCadena(seccionIP, u"Contraseña BD", txtContrasenaBDIP_->text())
            && escribirIniCadena(seccionIP, u"Protocolo", cbProtocoloIP_->currentText())
            && escribirIniCadena(seccionBD, u"Tipo BD MySQL - Usuario", txtUsuarioBD_->text())
            && escribirContrasenaBD(txtContrasenaBD_->text())
            && escribirIniCadena(seccionBD, u"Tipo BD MySQL - Servidor", txtServidor_->text())
            && escribirIniCadena(seccionBD, u"Tipo BD MySQL - Puerto", txtPuerto_->text())
            && escribirIniCadena(seccionBD, u"Tipo BD MySQL - Nombre BD", txtBD_->text())
            && escribirIniCadena(seccionBD, u"Tipo BD MySQL - Protocolo",
                                 cbProtocolo_->currentText())
            && escribirIniCadena(seccionAcceso, u"Usuario", txtUsuario_->text());
    if (!escrito)
        mensajes().error(mensajeErrorEscrituraIni());
    return escrito;
}

void TformInicioSesion::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Spontaneous show events come from the window system, such as a restore after minimising.
    // Only a show requested by the program resets the tab and the focus, so a restore does not
    // move the user's focus.
    if (evento->spontaneous())
        return;
    pcOpciones_->setCurrentWidget(tsBaseDatos_);
    aplicarFocoInicial();
}

bool TformInicioSesion::eventFilter(QObject *objeto, QEvent *evento)
{
    // Acts on the release only, and only inside the banner: pressing and releasing outside it
    // opens nothing. The event is consumed by returning true.
    if (objeto == imgBanner_ && evento->type() == QEvent::MouseButtonRelease) {
        const auto *raton = static_cast<QMouseEvent *>(evento);
        if (raton->button() == Qt::LeftButton
            && imgBanner_->rect().contains(raton->position().toPoint())) {
            imgBannerClick();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TformInicioSesion::done(int resultado)
{
    // The window reads into results of its own; the shared query is only handed back to the
    // main connection, wherever someone else left it.
    md().tc.establecerConexion(&md().bd);
    QDialog::done(resultado);
}

// Focus goes to the first empty field among the database user and the user, and otherwise to the
// password.
void TformInicioSesion::aplicarFocoInicial()
{
    if (txtUsuarioBD_->text().isEmpty())
        enfocar(txtUsuarioBD_);
    else if (txtUsuario_->text().isEmpty())
        enfocar(txtUsuario_);
    else
        enfocar(txtContrasena_);
}

void TformInicioSesion::mostrarOpciones(bool mostrar)
{
    pcOpciones_->setVisible(mostrar);
    BOpciones_->setText(mostrar ? u"&Opciones <<"_s : u"&Opciones >>"_s);
}

void TformInicioSesion::enfocar(QWidget *campo)
{
    // A field inside the hidden tabs cannot take focus, so the options are shown first and the
    // page holding the field is selected. For example, txtUsuarioIP_ selects tsBaseDatos_.
    if (pcOpciones_->isAncestorOf(campo)) {
        mostrarOpciones(true);
        pcOpciones_->setCurrentWidget(tsServidorIP_->isAncestorOf(campo) ? tsServidorIP_
                                                                         : tsBaseDatos_);
    }
    campo->setFocus();
}

void TformInicioSesion::BOpcionesClick()
{
    mostrarOpciones(!opcionesVisibles());
}

void TformInicioSesion::BIrServidorIPClick()
{
    pcOpciones_->setCurrentWidget(tsServidorIP_);
}

void TformInicioSesion::BCancelarClick()
{
    reject();
}

void TformInicioSesion::imgBannerClick()
{
    // An empty action set through establecerAbridorWeb makes the click do nothing.
    if (abridorWeb_)
        abridorWeb_(direccionWeb());
}

void TformInicioSesion::cbProtocoloChange()
{
    lblProtocolo_->setText(textoLibreria(cbProtocoloIP_->currentText()));
}

void TformInicioSesion::BIniciarClick()
{
    DatosSesion &sesion = datosSesion();
    sesion.nickUsuario.clear();
    sesion.contrasenaUsuario.clear();
    sesion.esAdministrador = false;
    sesion.puedeModificar = false;

    if (chkObtenerIPAuto_->isChecked()) {
        // Cleared first, so that a lookup which returns true without a result (missing data or no
        // match) leaves it empty. The server field is then left as it is at the replacement below.
        txtIP_->clear();
        ErrorBD error;
        if (!obtenerIP(error)) {
            mensajes().error(error.texto);
            return;
        }
    }

    // Only these three fields are required here. The port is checked later, in conectarBD.
    if (txtUsuario_->text().isEmpty() || txtServidor_->text().isEmpty()
        || txtBD_->text().isEmpty()) {
        mensajes().aviso(u"Falta datos por introducir para poder iniciar la sesión."_s);
        enfocar(txtUsuarioBD_); // shown first, as it lies in the options area
        return;
    }

    // With automatic lookup, the address just obtained replaces the server before the settings are
    // written, so the new server is also the one stored.
    if (chkObtenerIPAuto_->isChecked() && !txtIP_->text().isEmpty())
        txtServidor_->setText(txtIP_->text());

    if (!escribirConfiguracion())
        return;

    iniciarSesion();
}

bool TformInicioSesion::conectarBD()
{
    Conexion &bd = md().bd;
    // Both connections are dropped before any attempt, so a failed attempt does not leave either
    // one open with earlier parameters.
    bd.desconectar();
    md().bdSesion.desconectar();

    ParametrosConexion parametros;
    parametros.servidor = txtServidor_->text();
    parametros.baseDatos = txtBD_->text();
    parametros.usuario = txtUsuarioBD_->text();
    parametros.contrasena = txtContrasenaBD_->text();
    const EsperasBD esperas = leerEsperasBD();
    parametros.segundosEspera = esperas.segundos;
    parametros.segundosEsperaLarga = esperas.segundosLarga;
    // The protocol name is kept in the settings only: the client library speaks to every
    // server version by itself.

    QString fallo;
    // An invalid port never reaches conectar(). Both kinds of failure end in the same message, and
    // fallo carries either the server's error text or the port text.
    if (const std::optional<unsigned int> puerto = leerPuerto(txtPuerto_->text())) {
        parametros.puerto = *puerto;
        if (bd.conectar(parametros))
            return true;
        fallo = bd.ultimoError().texto;
    } else {
        fallo = u"El puerto ["_s + txtPuerto_->text() + u"] no es un número válido.";
    }
    mensajes().error(u"No se ha podido conectar con el servidor: ["_s + parametros.servidor
                     + u"]. Compruebe que el servicio de MySQL está " + u"iniciado y que ha "
                     + u"escrito correctamente el nombre/ip del servidor." + u"\n\n"
                     + u"A continuación la descripción completa del error:" + u"\n"
                     + u"ErrorConexion" + u"\n" + fallo);
    return false;
}

void TformInicioSesion::iniciarSesion()
{
    if (!conectarBD())
        return;

    DatosSesion &sesion = datosSesion();
    // Set before authentication, so the database user is recorded even when the password check
    // then fails.
    sesion.usuarioBD = txtUsuarioBD_->text();

    const QString nick = txtUsuario_->text();
    // A failure of the query itself shows the database error. A refused login is reported apart
    // from it, through the result value below.
    const ResultadoBD<Autenticacion> acceso
            = autenticarUsuario(md().bd, nick, txtContrasena_->text());
    if (!acceso) {
        mensajes().error(acceso.error.texto);
        return;
    }
    const Autenticacion &usuario = acceso.valor;
    switch (usuario.resultado) {
    case Autenticacion::Resultado::UsuarioDesconocido:
        mensajes().aviso(u"No existe el usuario ["_s + nick + u"]");
        return;
    case Autenticacion::Resultado::ContrasenaIncorrecta:
        mensajes().aviso(u"La contraseña es incorrecta para el usuario ["_s + nick + u"]");
        // The wrong password is selected so that typing replaces it.
        txtContrasena_->selectAll();
        txtContrasena_->setFocus();
        return;
    case Autenticacion::Resultado::Aceptado:
        break;
    }

    sesion.esAdministrador = usuario.esAdministrador;
    sesion.codigoUsuario = usuario.codigoUsuario;
    sesion.nombreUsuario = usuario.nombreUsuario;
    sesion.puedeModificar = usuario.puedeModificar;
    // A password still stored as its bare MD5 is stored salted from now on. Should that fail,
    // the old form goes on working: the login does not stop for it.
    sesion.contrasenaUsuario = renovarResumen(md().bd, usuario.codigoUsuario,
                                              txtContrasena_->text(), usuario.contrasenaUsuario)
                                       .valor;
    sesion.nickUsuario = nick;

    // A user who may not change data works through the account that may only read: the server
    // refuses whatever a window might let through.
    if (!usuario.puedeModificar && !usuario.esAdministrador) {
        const CuentaLectura cuenta = leerCuentaLectura();
        // With no read-only account in the settings, the login goes on with the program's account
        // after a logged warning.
        if (cuenta.usuario.isEmpty()) {
            qWarning("El fichero de configuración no tiene cuenta de solo lectura: el usuario %s "
                     "trabaja con la cuenta del programa",
                     qPrintable(nick));
        } else if (const ErrorBD error
                   = md().trabajarSoloLectura(cuenta.usuario, cuenta.contrasena);
                   error.hay()) {
            // Each failure from here on clears the nickname, so the session does not look logged
            // in while the window stays open.
            sesion.nickUsuario.clear();
            mensajes().error(u"No se ha podido conectar con la cuenta de solo lectura de la base "
                             u"de datos ["_s
                             + cuenta.usuario + u"]." + u"\n\n" + error.texto);
            return;
        }
    }

    if (const ErrorBD error
        = anotarSesion(md().conexionPropia(), sesion.codigoUsuario, EstadoSesion::Inicio);
        error.hay()) {
        sesion.nickUsuario.clear();
        mensajes().error(error.texto);
        return;
    }

    comprobarVersion();
}

void TformInicioSesion::comprobarVersion()
{
    DatosSesion &sesion = datosSesion();
    // A failure of the query itself shows the error and clears the nickname.
    const ResultadoBD<ComprobacionVersion> version
            = ::comprobarVersion(md().bd, sesion.versionPrograma);
    if (!version) {
        sesion.nickUsuario.clear();
        mensajes().error(version.error.texto);
        return;
    }

    const QString diferencia = u"La versión actual de su aplicación ["_s + sesion.versionPrograma
            + u"] es diferente a la de la BD [" + version.valor.versionBD + u"]. " + u"\n\n";
    // NoArrancar keeps the window open with no user. A recommendation to update shows a note and
    // then continues, and accept() ends the window through done().
    switch (version.valor.decision) {
    case DecisionVersion::NoArrancar:
        sesion.nickUsuario.clear();
        mensajes().aviso(diferencia + u" La aplicación no se iniciará hasta que " + u"la actualice."
                         + u"\n\n" + u"Consulte con Trevanox.");
        return;
    case DecisionVersion::ArrancarRecomendandoActualizar:
        mensajes().informacion(diferencia + u"Le recomendamos que actualice "
                               + u"su versión de software para evitar "
                               + u"incongruencias en los datos.");
        break;
    case DecisionVersion::Arrancar:
        break;
    }
    accept();
}

bool TformInicioSesion::conectarServidorIP(ErrorBD &error)
{
    Conexion &bdIP = md().bdIP;
    // Any earlier connection to the address server is dropped first. The protocol drop-down plays
    // no part in connecting.
    bdIP.desconectar();

    const std::optional<unsigned int> puerto = leerPuerto(txtPuertoIP_->text());
    if (!puerto) {
        // A bad port builds an error with number 0 and does not try to connect.
        error = {0, u"El puerto ["_s + txtPuertoIP_->text() + u"] no es un número válido.", {}};
        return false;
    }
    ParametrosConexion parametros;
    parametros.servidor = txtServidorIP_->text();
    parametros.puerto = *puerto;
    parametros.baseDatos = txtBDIP_->text();
    parametros.usuario = txtUsuarioBDIP_->text();
    parametros.contrasena = txtContrasenaBDIP_->text();
    if (!bdIP.conectar(parametros)) {
        error = bdIP.ultimoError();
        return false;
    }
    return true;
}

bool TformInicioSesion::obtenerIP(ErrorBD &error)
{
    // Returns false only when connecting or the query fails, with error filled in. Missing data
    // and an unknown user each give a warning and return true.
    if (txtServidorIP_->text().isEmpty() || txtPuertoIP_->text().isEmpty()
        || cbProtocoloIP_->currentText().isEmpty() || txtBDIP_->text().isEmpty()
        || txtUsuarioBDIP_->text().isEmpty() || txtContrasenaBDIP_->text().isEmpty()) {
        mensajes().aviso(u"Faltan datos para obtener la IP desde un servidor de base de datos."_s);
        return true;
    }

    CursorOcupado cursor;
    // Both guards are set up before connecting and are destroyed in reverse order: the address
    // connection closes first, then the cursor is restored.
    UsoServidorIP uso;
    if (!conectarServidorIP(error))
        return false;

    // The table is named by the user: it goes into the statement quoted as an identifier.
    Conexion &bdIP = md().bdIP;
    TablaResultado entrada;
    if (!bdIP.consultar(u"SELECT USUARIO, CONTRASENA, IPACTUAL, \n"
                        u" FECHACAMBIO, NOMBRECOMPLETO FROM \n"_s
                                + citarIdentificador(cbTabla_->currentText())
                                + u"\n WHERE USUARIO = :pUsuario AND \n"
                                + u" CONTRASENA = :pContrasena",
                        {{u"pUsuario"_s, txtUsuarioIP_->text().toUpper()},
                         {u"pContrasena"_s, txtContrasenaIP_->text()}},
                        entrada)) {
        error = bdIP.ultimoError();
        return false;
    }
    if (entrada.vacia()) {
        // The cursor is restored before the warning so the box does not appear under it. enfocar
        // then opens the options on the page holding the field.
        cursor.restaurar();
        mensajes().aviso(u"El usuario "_s + txtUsuarioIP_->text()
                         + u" no existe o la contraseña es incorrecta.");
        enfocar(txtUsuarioIP_);
        return true;
    }

    // Only the first matching row is used.
    txtIP_->setText(entrada.texto(0, u"IPACTUAL"));
    txtCambio_->setText(entrada.texto(0, u"FECHACAMBIO"));
    txtOtroDato_->setText(entrada.texto(0, u"NOMBRECOMPLETO"));
    gbIPObtenida_->setVisible(true);
    return true;
}

void TformInicioSesion::BObtenerIPClick()
{
    ErrorBD error;
    // Warnings are shown inside obtenerIP; only a returned failure is reported here.
    if (!obtenerIP(error))
        mensajes().error(error.texto);
}

void TformInicioSesion::BProbarClick()
{
    CursorOcupado cursor;
    UsoServidorIP uso;
    ErrorBD error;
    if (!conectarServidorIP(error)) {
        // The busy cursor is restored before each message box.
        cursor.restaurar();
        mensajes().error(error.texto);
        return;
    }
    cursor.restaurar();
    mensajes().informacion(u"Conexión realizada correctamente."_s);

    // The text is kept because clear() also empties the edit text. ponerTextoCombo puts it back as
    // a choice from the list or as edit text.
    const QString tabla = cbTabla_->currentText();
    cbTabla_->clear();
    cbTabla_->addItems(obtenerTablas(md().bdIP));
    ponerTextoCombo(cbTabla_, tabla);

    TablaResultado filas;
    // Counts the rows of the table "ip" on the same connection and shows the number.
    if (!md().bdIP.consultar(u"select * from ip"_s, filas)) {
        mensajes().error(md().bdIP.ultimoError().texto);
        return;
    }
    mensajes().mensaje(QString::number(filas.filas()));
}

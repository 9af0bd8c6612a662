#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
struct ParametrosConexion;

// The configuration dialog "Configuración": edits the settings file on eight tabs, keeps the
// company description file, tests a database connection and runs a table-creation script.
// Nothing is written until "&Aceptar", which writes the settings file once, as a whole.
class TformConfiguracion : public QDialog
{
    Q_OBJECT

public:
    explicit TformConfiguracion(QWidget *parent = nullptr);
    ~TformConfiguracion() override;

    QTabWidget *pcPaginas = nullptr;

    // "Base de datos"
    QWidget *tsBaseDatos = nullptr;
    QLineEdit *txtBD = nullptr;
    QLineEdit *txtServidor = nullptr;
    QLabel *lblUsuario = nullptr;
    QLineEdit *txtUsuario = nullptr;
    QLabel *lblContrasena = nullptr;
    QLineEdit *txtContrasena = nullptr;
    QLabel *lblContrasena2 = nullptr;
    QLineEdit *txtContrasena2 = nullptr;
    QCheckBox *chkPedirUsuario = nullptr;
    QComboBox *cbProtocolo = nullptr;
    QLineEdit *txtPuerto = nullptr;
    QPushButton *BProbarConexion = nullptr;
    QLineEdit *txtScript = nullptr;
    QPushButton *bScript = nullptr;
    QPushButton *BEjecutar = nullptr;

    // "Valores por defecto"
    QCheckBox *chkCambioControl = nullptr;
    QGroupBox *gbPermitirDuplicados = nullptr;
    QCheckBox *chkDuplicadoTercero = nullptr;
    QCheckBox *chkDuplicadoArticulo = nullptr;
    QComboBox *cbTipoTercero = nullptr;
    QLineEdit *txtIndeterminado = nullptr;
    QLineEdit *txtCodigoCliente = nullptr;
    QLineEdit *txtIVA = nullptr;
    QLineEdit *txtCodigoProveedor = nullptr;
    QComboBox *cbSerie = nullptr;
    QCheckBox *chkCrearFactura = nullptr;
    QCheckBox *chkValidaHacienda = nullptr;
    QLineEdit *txtFamilia = nullptr;
    QLineEdit *txtMarca = nullptr;
    QLineEdit *txtModelo = nullptr;
    QLineEdit *txtArticuloProveedor = nullptr;
    std::array<QLineEdit *, 6> txtTecnico {};
    QLineEdit *txtTecnicoIndeterminado = nullptr;
    QLineEdit *txtIncidenciaRecurso = nullptr;
    QLineEdit *txtIncidenciaCliente = nullptr;
    QComboBox *cbPrioridad = nullptr;
    QComboBox *cbTipoIncidencia = nullptr;

    // "Datos empresa"
    QLineEdit *txtNombreEmpresa = nullptr;
    QLineEdit *txtDireccion = nullptr;
    QLineEdit *txtPoblacion = nullptr;
    QLineEdit *txtCif = nullptr;
    QLineEdit *txtProvincia = nullptr;
    QLineEdit *txtCp = nullptr;
    QLineEdit *txtNombrePersona = nullptr;
    QLineEdit *txtTelefono = nullptr;
    QLineEdit *txtInscripcion = nullptr;
    QLineEdit *txtObservacion = nullptr;
    QLineEdit *txtLogotipo = nullptr;
    QPushButton *bLogotipo = nullptr;
    QLabel *imgLogotipo = nullptr;
    QLineEdit *txtLogotipoNombre = nullptr;
    QPushButton *bLogotipoNombre = nullptr;
    QLabel *imgLogotipoNombre = nullptr;
    QPlainTextEdit *txtDescripcion = nullptr;

    // "Mantenimiento", never enabled
    QWidget *tsMantenimiento = nullptr;

    // "Adjuntos"
    QLineEdit *txtTamanoMaximo = nullptr;
    QLabel *lblMB = nullptr;

    // "Facturas"
    QLineEdit *txtCaracteres = nullptr;
    QLineEdit *txtAnio = nullptr;
    std::array<QComboBox *, 3> cbOrden {}; // positions of the counter, the series and the year
    QCheckBox *chkOcultarPieFactura = nullptr;
    QCheckBox *chkOcultarPieObservacion = nullptr;
    QCheckBox *chkBotonIncremento = nullptr;
    QCheckBox *chkAvisoNumero = nullptr;

    // "Servidor email"
    QLineEdit *txtServidorSmtp = nullptr;
    QLineEdit *txtUsuarioEmail = nullptr;
    QLineEdit *txtPuertoEmail = nullptr;
    QLineEdit *txtContrasenaEmail = nullptr;
    QCheckBox *chkAutenticacion = nullptr;
    QLineEdit *txtEmailEmisor = nullptr;

    // "Títulos ventanas"
    QLineEdit *txtIncidenciaSingular = nullptr;
    QLineEdit *txtIncidenciaPlural = nullptr;
    QLineEdit *txtParteSingular = nullptr;
    QLineEdit *txtPartePlural = nullptr;
    QLineEdit *txtParteBoton = nullptr;
    QLineEdit *txtMenuPartes = nullptr;
    QLineEdit *txtMenuIncidencias = nullptr; // not saved
    QLineEdit *txtMenuFacturacion = nullptr; // not saved

    // "Stock"
    QRadioButton *rbStockAlbaranes = nullptr;
    QRadioButton *rbStockFacturas = nullptr;

    QPushButton *BAceptar = nullptr;
    QPushButton *BCancelar = nullptr;

    // Fills every field from the settings file and the description file (run by the
    // constructor) and shows the "Base de datos" tab.
    void FormShow();

    // Checks the fields, writes the settings file and the description file, reloads the
    // settings and closes. False, with the reason shown and the dialog left open, when the
    // passwords differ or an integer field is not valid (nothing written), or when a file
    // cannot be written.
    bool BAceptarClick();

    // Connects a connection of its own with the dialog's values and says whether it worked;
    // the program's connections are not touched.
    bool BProbarConexionClick();

    // Proposes "crear_tablas.sql" in carpetaScripts() and puts the chosen path in the field.
    void bScriptClick();

    // Runs the script file on a connection of its own to the dialog's database, after the
    // administrator's confirmation; stops at the first failing statement. True when every
    // statement ran.
    bool BEjecutarClick();

    // Shows or hides the user and the passwords as "Pedir usuario al iniciar" says.
    void chkPedirUsuarioClick();

    // The size in megabytes beside "Tamaño máximo".
    void txtTamanoMaximoChange();

private:
    struct CampoEntero
    {
        QLineEdit *campo;
        QString titulo;
        qint64 minimo;
        qint64 maximo;
    };

    QWidget *crearPaginaBaseDatos();
    QWidget *crearPaginaDefecto();
    QWidget *crearPaginaEmpresa();
    QWidget *crearPaginaMantenimiento();
    QWidget *crearPaginaAdjuntos();
    QWidget *crearPaginaFacturas();
    QWidget *crearPaginaEmail();
    QWidget *crearPaginaTitulos();
    QWidget *crearPaginaStock();

    // The first integer field, or position list, holding a value it may not have: its caption
    // is said and it takes the focus. True when all are valid.
    bool comprobarEnteros();
    // Sets every key on the file's contents, in the order the dialog has always written them,
    // and saves the file. False when the file cannot be read or written.
    bool escribirFicheroIni();
    // Where and as whom the connection test and the script connect; nullopt after the message
    // for a port that is not a number.
    std::optional<ParametrosConexion> parametrosConexion(const QString &baseDatos);
    void elegirLogotipo(QLineEdit *campo);
    void mostrarLogotipo(const QLineEdit *campo, QLabel *vista);

    QList<CampoEntero> camposEnteros_;
};

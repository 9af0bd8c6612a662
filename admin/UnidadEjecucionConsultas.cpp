/*
 * Provides the SQL console: a toolbar (run, save, stored queries, Excel and HTML export, close)
 * above an editor and a result grid. The window keeps a connection of its own, opened by the
 * constructor and retried on each run. Non-administrators connect through the read-only account,
 * and their session is also made read-only; every run limits the statement time. Results live in
 * datos_, which the grid points into, so the grid must let go of them before datos_ is cleared,
 * replaced or destroyed. registrarConsolaSQL makes the window openable under
 * "formEjecucionConsultas".
 */
#include "UnidadEjecucionConsultas.h"

#include "Configuracion.h"
#include "DatosSesion.h"
#include "ExportacionLista.h"
#include "Mensajes.h"
#include "ModeloLista.h"
#include "PieRejilla.h"
#include "RegistroListas.h"
#include "RejillaDatos.h"
#include "UnidadModuloDatos.h"
#include "UnidadSQL.h"
#include "VentanaOcupada.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <mysqld_error.h>

using namespace Qt::StringLiterals;

namespace {

// The server's refusals of what the account or the read-only session may not do (the
// database, routines and administration too, not only tables and columns).
bool sinPermisoEnConsola(unsigned int numero)
{
    // Only consulted for non-administrators, whose refusals become a plain permission notice
    // instead of the server's text.
    switch (numero) {
    case ER_TABLEACCESS_DENIED_ERROR: // 1142
    case ER_COLUMNACCESS_DENIED_ERROR: // 1143
    case ER_DBACCESS_DENIED_ERROR: // 1044
    case ER_SPECIFIC_ACCESS_DENIED_ERROR: // 1227
    case ER_PROCACCESS_DENIED_ERROR: // 1370
    case 1792: // a change inside a read-only transaction
        return true;
    default:
        return false;
    }
}

// Compared with ultimoError().numero to give a message that names the time limit.
constexpr unsigned int tiempoAgotado = 1969; // max_statement_time exceeded

} // namespace

TformEjecucionConsultas::TformEjecucionConsultas(QWidget *parent)
    : QWidget(parent)
    , administrador_(datosSesion().esAdministrador)
{
    setWindowTitle(u"Ejecución de Consultas"_s);

    auto *barra = new QToolBar(this);
    barra->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    barra->setMovable(false);
    struct Accion
    {
        const char *nombre;
        const char *texto;
        const char *atajo;
        const char *ayuda;
        QStyle::StandardPixmap icono;
        void (TformEjecucionConsultas::*manejador)();
    };
    // actEjecutar has no member handler because actEjecutarExecute returns bool and cannot fit the
    // void pointer type. The loop connects it through a lambda that drops the result.
    const Accion acciones[] = {
            {"actEjecutar", "Ejecutar consulta", "F9", "Ejecuta la consulta SQL actual",
             QStyle::SP_MediaPlay, nullptr},
            {"actGuardar", "Guardar consulta", "Ctrl+G", "Guarda la consulta SQL actual",
             QStyle::SP_DialogSaveButton, &TformEjecucionConsultas::actGuardarExecute},
            {"actInformes", "Mostrar Informes", "", "Muestra las consultas SQL almacenadas",
             QStyle::SP_FileDialogContentsView, &TformEjecucionConsultas::actInformesExecute},
            {"actExcel", "Exportar a Excel", "", "Exportar a Excel", QStyle::SP_DriveHDIcon,
             &TformEjecucionConsultas::actExcelExecute},
            {"actHTML", "Exportar a HTML", "", "Exportar a HTML", QStyle::SP_FileIcon,
             &TformEjecucionConsultas::actHTMLExecute},
            {"actCerrar", "Cerrar", "Ctrl+S", "Cierra esta ventana", QStyle::SP_DialogCloseButton,
             &TformEjecucionConsultas::actCerrarExecute},
    };
    for (const Accion &a : acciones) {
        auto *accion
                = new QAction(style()->standardIcon(a.icono), QString::fromUtf8(a.texto), this);
        accion->setObjectName(QString::fromLatin1(a.nombre));
        accion->setToolTip(QString::fromUtf8(a.ayuda));
        accion->setStatusTip(accion->toolTip());
        // Actions with an empty shortcut get none and are not added to the window. The others are
        // added with WidgetWithChildrenShortcut, so F9 or Ctrl+G only act in the console that has
        // the focus.
        if (*a.atajo) {
            accion->setShortcut(QKeySequence(QString::fromLatin1(a.atajo)));
            accion->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(accion);
        }
        if (a.manejador)
            connect(accion, &QAction::triggered, this, a.manejador);
        else
            connect(accion, &QAction::triggered, this, [this] { (void)actEjecutarExecute(); });
        barra->addAction(accion);
    }

    txtSQL = new QPlainTextEdit(this);
    txtSQL->setObjectName(u"memSQL"_s);
    QFont fija = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    txtSQL->setFont(fija);
    rejilla_ = new RejillaDatos(this);
    rejilla_->setObjectName(u"rejillaResultado"_s);
    auto *division = new QSplitter(Qt::Vertical, this);
    division->addWidget(txtSQL);
    division->addWidget(rejilla_);
    division->setStretchFactor(0, 1);
    division->setStretchFactor(1, 3);
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    capa->addWidget(barra);
    capa->addWidget(division, 1);

    // The exporter works on the grid's model, so exports reflect what the grid shows.
    exportador_ = std::make_unique<ExportadorLista>(
            this, rejilla_->modelo(), ExportadorLista::Parametros {.nombre = u"Consulta"_s});
    // A connection of its own, for as long as the window is open.
    (void)conectar();
    txtSQL->setFocus();
}

TformEjecucionConsultas::~TformEjecucionConsultas()
{
    // The body runs before datos_ is destroyed and long before ~QWidget deletes the child grid, so
    // the grid must drop its pointer to datos_ here.
    rejilla_->soltarDatos();
}

QAction *TformEjecucionConsultas::accion(const QString &nombre) const
{
    return findChild<QAction *>(nombre);
}

bool TformEjecucionConsultas::conectar()
{
    // An open connection is reused, so the account is only chosen once per window.
    if (conexion_.conectada())
        return true;
    ParametrosConexion parametros = md().conexionPropia().parametros();
    if (!administrador_) {
        // Anybody else reads through the account that may only read: the server refuses
        // every change, whatever the text.
        const CuentaLectura cuenta = leerCuentaLectura();
        // Without a configured read-only account the console stays unavailable, and
        // actEjecutarExecute warns about it.
        if (cuenta.usuario.isEmpty())
            return false;
        parametros.usuario = cuenta.usuario;
        parametros.contrasena = cuenta.contrasena;
    }
    if (parametros.usuario.isEmpty())
        return false;
    return conexion_.conectar(parametros);
}

QStringList TformEjecucionConsultas::preparacion() const
{
    // These statements run before the user's text. For non-administrators, the read-only
    // transaction makes the server refuse changes, which shows up as error 1792 handled above.
    QStringList antes {u"SET SESSION max_statement_time = "_s + QString::number(segundosMaximos)};
    if (!administrador_)
        antes << u"SET SESSION TRANSACTION READ ONLY"_s;
    return antes;
}

bool TformEjecucionConsultas::actEjecutarExecute()
{
    const VentanaOcupada ocupada(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every return path, including the early ones.
    struct Cursor
    {
        ~Cursor() { QApplication::restoreOverrideCursor(); }
    } cursor;

    // The grid is released and emptied first, so a failed run leaves no earlier result on screen.
    rejilla_->soltarDatos();
    datos_.limpiar();
    rejilla_->establecerDatos(&datos_, {});
    if (!conectar()) {
        mensajes().aviso(u"La consola SQL no está disponible: falta la cuenta de solo lectura."_s);
        return false;
    }
    TablaResultado nuevos;
    ResultadoTexto resultado;
    bool hecho = false;
    {
        // The server's own limit stops the statement first.
        const Conexion::EsperaLarga larga(conexion_);
        hecho = conexion_.ejecutarTexto(txtSQL->toPlainText(), preparacion(), maximoFilas,
                                        maximoBytes, nuevos, resultado);
    }
    if (!hecho) {
        const ErrorBD &e = conexion_.ultimoError();
        if (e.numero == tiempoAgotado)
            mensajes().error(u"La consulta ha superado el tiempo máximo de "_s
                             + QString::number(segundosMaximos)
                             + u" segundos y se ha cancelado."_s);
        else if (!administrador_ && sinPermisoEnConsola(e.numero))
            mensajes().aviso(u"No tiene permisos para realizar esta acción."_s);
        else
            mensajes().error(e.texto);
        return false;
    }
    // A statement without a result set only reports the affected rows, and the grid stays empty.
    if (!resultado.conFilas) {
        mensajes().informacion(u"La consulta se ha ejecutado correctamente. Filas afectadas: "_s
                               + QString::number(resultado.filasAfectadas) + u"."_s);
        return true;
    }
    // Released again because the grid still holds &datos_ while it is about to be move-assigned.
    rejilla_->soltarDatos();
    datos_ = std::move(nuevos);
    std::vector<ModeloLista::Columna> columnas;
    // Each grid column takes the name of the result column, with the second member left empty.
    for (int i = 0; i < datos_.columnas(); ++i)
        columnas.push_back({datos_.columna(i).nombre(), {}});
    // The footer counts the rows under the first column.
    if (datos_.columnas() > 0)
        rejilla_->modelo().establecerSumario(
                {{datos_.columna(0).nombre(), SumarioLista::Tipo::Filas, u",0"_s}});
    rejilla_->establecerDatos(&datos_, std::move(columnas));
    // Each statement has columns of its own: the layout starts afresh.
    rejilla_->aplicarDisenoPorDefecto();
    rejilla_->mostrarSumario(true);
    // cortado means the run stopped at maximoFilas or maximoBytes, and the message gives the
    // number of rows actually kept.
    if (resultado.cortado)
        mensajes().informacion(u"Se muestran las primeras "_s + QString::number(datos_.filas())
                               + u" filas del resultado."_s);
    return true;
}

void TformEjecucionConsultas::abrirConsultas(bool nueva)
{
    const QString texto = txtSQL->toPlainText();
    // Saving passes the current text for the dialog to store, while browsing passes none. The
    // editor only changes when the dialog is accepted with a non-null selection.
    TformSQL consultas(this, nueva ? &texto : nullptr);
    if (consultas.exec() == QDialog::Accepted && !consultas.seleccionada().isNull())
        txtSQL->setPlainText(consultas.seleccionada());
}

void TformEjecucionConsultas::actGuardarExecute()
{
    abrirConsultas(true);
}

void TformEjecucionConsultas::actInformesExecute()
{
    abrirConsultas(false);
}

void TformEjecucionConsultas::actExcelExecute()
{
    const VentanaOcupada ocupada(this);
    rejilla_->prepararExportacion();
    (void)exportador_->actEnviarExcel();
}

void TformEjecucionConsultas::actHTMLExecute()
{
    const VentanaOcupada ocupada(this);
    rejilla_->prepararExportacion();
    (void)exportador_->actEnviarHTML();
}

void TformEjecucionConsultas::actCerrarExecute()
{
    // Inside an MDI area the frame window is closed, so the subwindow does not stay open around an
    // empty, hidden widget.
    if (auto *hija = qobject_cast<QMdiSubWindow *>(parentWidget()))
        hija->close();
    else
        close();
}

void registrarConsolaSQL()
{
    // Each call to the factory builds a new console with its own connection.
    registrarVentanaPropia(u"formEjecucionConsultas"_s,
                           [](QWidget *padre) { return new TformEjecucionConsultas(padre); });
}

/*
 * Builds a document's line grid from a DefinicionPanelLineas and reads its lines through a shared
 * Conexion. The constructor sets up the tool bar of line actions, whose triggers only emit the
 * panel's signals, the grid with its stored-layout key and base columns, and the export drop-down.
 * When in-place editing is declared, an EdicionLineas and its navigator take the tool bar's place.
 * cargar runs the lines' query for a document code into lineas_ and hands the grid a pointer to
 * that table. vaciar clears the grid and the table. The user's grid layout is read after the first
 * successful load and saved on destruction only if it was read.
 */
#include "PanelLineas.h"

#include "Conexion.h"
#include "DescriptorTabla.h"
#include "ExportacionLista.h"
#include "Mensajes.h"
#include "RejillaDatos.h"
#include "VentanaOcupada.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

PanelLineas::PanelLineas(DefinicionPanelLineas definicion, Conexion &conexion, QWidget *parent)
    : QWidget(parent)
    , definicion_(std::move(definicion))
    , conexion_(conexion)
{
    auto *capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->setSpacing(2);
    barra_ = new QToolBar(this);
    barra_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    capas->addWidget(barra_);
    rejilla_ = new RejillaDatos(this);
    rejilla_->establecerClaveDiseno(definicion_.claveGrid);
    rejilla_->establecerDisenoBase(definicion_.columnas);
    capas->addWidget(rejilla_, 1);

    // The object name set here is what accion() looks the action up by, and a trigger just emits
    // the given signal for the window to handle.
    auto nueva = [this](const QString &nombre, const QString &texto, const QString &ayuda,
                        void (PanelLineas::*senal)()) {
        auto *a = new QAction(texto, this);
        a->setObjectName(nombre);
        a->setToolTip(ayuda);
        a->setStatusTip(ayuda);
        connect(a, &QAction::triggered, this, senal);
        barra_->addAction(a);
        return a;
    };
    nueva(u"ActAnadirLinea"_s, u"Añadir"_s, u"Añade una nueva línea"_s, &PanelLineas::anadir);
    nueva(u"ActModificarLinea"_s, u"Modificar"_s, u"Modifica la línea actual"_s,
          &PanelLineas::modificar);
    nueva(u"ActEliminarLinea"_s, u"Eliminar"_s, u"Elimina la línea actual"_s,
          &PanelLineas::eliminar);
    nueva(u"ActRefrescarLinea"_s, u"Refrescar"_s, u"Actualiza las líneas y los totales"_s,
          &PanelLineas::refrescar);

    exportador_ = std::make_unique<ExportadorLista>(
            this, rejilla_->modelo(),
            ExportadorLista::Parametros {.nombre = definicion_.nombreExportacion});
    auto *exportar = new QAction(u"Excel"_s, this);
    exportar->setObjectName(u"ActExportarLinea"_s);
    exportar->setToolTip(u"Exporta las líneas a Excel"_s);
    auto *menu = new QMenu(this);
    // Each export format is a menu entry; the grid prepares its data for export first, and the
    // exporter's boolean result is discarded.
    auto opcion = [&](const QString &texto, bool (ExportadorLista::*hacer)()) {
        connect(menu->addAction(texto), &QAction::triggered, this, [this, hacer] {
            const VentanaOcupada ocupada(this);
            rejilla_->prepararExportacion();
            (void)(exportador_.get()->*hacer)();
        });
    };
    opcion(u"Excel"_s, &ExportadorLista::actEnviarExcel);
    opcion(u"HTML"_s, &ExportadorLista::actEnviarHTML);
    opcion(u"XML"_s, &ExportadorLista::actEnviarTodosXML);
    opcion(u"Texto"_s, &ExportadorLista::actEnviarTodosTexto);
    opcion(u"Portapapeles"_s, &ExportadorLista::actEnviarPortaPapeles);
    exportar->setMenu(menu);
    // With MenuButtonPopup, a click on the button itself exports to Excel, and its arrow opens the
    // format menu.
    connect(exportar, &QAction::triggered, this, [this] {
        const VentanaOcupada ocupada(this);
        rejilla_->prepararExportacion();
        (void)exportador_->actEnviarExcel();
    });
    barra_->addAction(exportar);
    if (auto *boton = qobject_cast<QToolButton *>(barra_->widgetForAction(exportar)))
        boton->setPopupMode(QToolButton::MenuButtonPopup);

    connect(rejilla_, &RejillaDatos::filaActivada, this, [this] {
        // Checking isEnabled makes Enter and double-click obey habilitar, just like the Modificar
        // button.
        if (QAction *m = accion(u"ActModificarLinea"_s); m && m->isEnabled())
            Q_EMIT modificar();
    });
    if (!definicion_.sumario.empty()) {
        rejilla_->modelo().establecerSumario(definicion_.sumario);
        rejilla_->mostrarSumario(true);
    }
    if (definicion_.enLinea) {
        // The navigator goes in at index 0, above the grid, where the hidden tool bar was.
        edicion_ = new EdicionLineas(*this, *definicion_.enLinea, conexion_);
        barra_->hide();
        capas->insertWidget(0, edicion_->navegador());
    }
    vaciar();
}

PanelLineas::~PanelLineas()
{
    // The editing reaches into the grid: it goes before the grid does.
    delete std::exchange(edicion_, nullptr);
    // A layout that was never read is not saved, so it cannot overwrite the stored one with the
    // base columns.
    if (disenoLeido_)
        rejilla_->guardarDiseno();
}

bool PanelLineas::cargar(qint64 codigoDocumento)
{
    const VentanaOcupada ocupada(this);
    // The row is taken by position before the data changes. Example: on row 5 before reloading,
    // the grid returns to row 5. With no current row, the max below turns a negative value into
    // row 0.
    const int fila = rejilla_->filaActual();
    TablaResultado nuevas;
    Parametros parametros = definicion_.parametros;
    parametros.poner(u"pCodigo"_s, codigoDocumento);
    // The query fills a separate table, so a failure leaves lineas_ as it was until the grid has
    // let it go.
    const bool ok = conexion_.consultar(definicion_.sql, parametros, nuevas);
    // The grid holds a pointer into lineas_, so it releases it before the table is replaced.
    rejilla_->soltarDatos();
    lineas_ = std::move(nuevas);
    if (!ok) {
        lineas_.limpiar();
        mensajes().error(conexion_.ultimoError().texto);
    }
    // With a schema table that cannot be found, the grid gets an empty column list.
    const esquema::Tabla *tabla = esquema::buscarTabla(definicion_.tablaEsquema.toStdString());
    rejilla_->establecerDatos(&lineas_,
                              tabla ? columnasRejilla(lineas_, *tabla, definicion_.columnas)
                                    : std::vector<ModeloLista::Columna> {});
    // The layout is applied once, after the first load that succeeded, so that it finds real
    // columns to arrange.
    if (!disenoLeido_ && ok) {
        disenoLeido_ = true;
        (void)rejilla_->cargarDiseno();
    }
    rejilla_->irAFila(std::max(fila, 0));
    cargado_ = ok;
    // The editing is told 0 on failure, the same as for a document with no lines.
    if (edicion_)
        edicion_->lineasCargadas(ok ? codigoDocumento : 0);
    return ok;
}

void PanelLineas::vaciar()
{
    if (edicion_)
        edicion_->lineasCargadas(0);
    rejilla_->soltarDatos();
    lineas_.limpiar();
    cargado_ = false;
}

qint64 PanelLineas::codigoActual() const
{
    const QVariant v = valorActual(u"codigo");
    return v.isNull() ? 0 : v.toLongLong();
}

QVariant PanelLineas::valorActual(QStringView columna) const
{
    const qsizetype fila = rejilla_->filaDatosActual();
    const int c = lineas_.indice(columna);
    // A negative row or column, or a null cell, all give a null QVariant, which codigoActual turns
    // into 0.
    if (fila < 0 || c < 0 || lineas_.columna(c).esNulo(fila))
        return {};
    return lineas_.columna(c).valor(fila);
}

QAction *PanelLineas::anadirAccion(const QString &nombre, const QString &texto,
                                   const QString &ayuda)
{
    auto *a = new QAction(texto, this);
    a->setObjectName(nombre);
    a->setToolTip(ayuda);
    a->setStatusTip(ayuda);
    // Inserting before the export action keeps the document's own actions ahead of the drop-down.
    barra_->insertAction(accion(u"ActExportarLinea"_s), a);
    return a;
}

QAction *PanelLineas::accion(const QString &nombre) const
{
    return findChild<QAction *>(nombre);
}

void PanelLineas::habilitar(bool anadir, bool modificar, bool eliminar, bool refrescar)
{
    accion(u"ActAnadirLinea"_s)->setEnabled(anadir);
    accion(u"ActModificarLinea"_s)->setEnabled(modificar);
    accion(u"ActEliminarLinea"_s)->setEnabled(eliminar);
    accion(u"ActRefrescarLinea"_s)->setEnabled(refrescar);
    // Export is enabled together with Refrescar.
    accion(u"ActExportarLinea"_s)->setEnabled(refrescar);
}

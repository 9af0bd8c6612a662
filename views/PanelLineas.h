#pragma once

#include "DefinicionLista.h"
#include "EdicionLineas.h"
#include "Parametros.h"
#include "TablaResultado.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class Conexion;
class ExportadorLista;
class QAction;
class QToolBar;
class RejillaDatos;

// The lines of a document as its window declares them.
struct DefinicionPanelLineas
{
    QString sql; // the document's lines, parameter pCodigo, ORDER BY codigo
    QString tablaEsquema; // the lines' table, for captions and formats: "facturadetalle"
    QString claveGrid; // where the user's layout is kept: "Facturas\Línea\grid"
    std::vector<ColumnaLista> columnas; // visible, in order; the others hidden
    QString nombreExportacion; // the export noun: "Facturas a clientes"
    std::vector<SumarioLista> sumario = {}; // the footer's totals
    // Lines edited in the grid itself, with the navigator in place of the line actions.
    std::optional<DefinicionEdicionLineas> enLinea = std::nullopt;
    // Bound with pCodigo when the lines are read (the part of a document's lines a grid shows).
    Parametros parametros = {};
};

// The line grid of a document window (invoices, delivery notes, work orders, projects): the
// document's lines with the actions Añadir, Modificar, Eliminar and Refrescar and the export
// drop-down. Enter and double-click run Modificar when it is enabled; reloading keeps the
// current row. The window decides what the actions do (signals) and when they are enabled.
class PanelLineas : public QWidget
{
    Q_OBJECT

public:
    PanelLineas(DefinicionPanelLineas definicion, Conexion &conexion, QWidget *parent = nullptr);
    ~PanelLineas() override;

    // Reads the lines of document `codigoDocumento` again, keeping the current row (by its
    // position). False with the error told when the statement failed (the grid is then empty).
    bool cargar(qint64 codigoDocumento);
    // Empties the grid (a document not stored yet has no lines).
    void vaciar();
    bool cargado() const { return cargado_; }

    const TablaResultado &lineas() const { return lineas_; }
    RejillaDatos *rejilla() const { return rejilla_; }
    // The `codigo` of the line on the current row; 0 when there is none.
    qint64 codigoActual() const;
    // A value of the line on the current row; null when there is none.
    QVariant valorActual(QStringView columna) const;

    // The in-place editing of a grid declared so; nullptr otherwise.
    EdicionLineas *edicion() const { return edicion_; }

    // ActAnadirLinea, ActModificarLinea, ActEliminarLinea, ActRefrescarLinea, ActExportarLinea.
    QAction *accion(const QString &nombre) const;
    // An action of the document's own on the lines' tool bar, before the export drop-down; the
    // window connects and enables it.
    QAction *anadirAccion(const QString &nombre, const QString &texto, const QString &ayuda);
    void habilitar(bool anadir, bool modificar, bool eliminar, bool refrescar);

Q_SIGNALS:
    void anadir();
    void modificar();
    void eliminar();
    void refrescar();

private:
    DefinicionPanelLineas definicion_;
    Conexion &conexion_;
    TablaResultado lineas_;
    RejillaDatos *rejilla_ = nullptr;
    QToolBar *barra_ = nullptr;
    std::unique_ptr<ExportadorLista> exportador_;
    EdicionLineas *edicion_ = nullptr;
    bool cargado_ = false;
    bool disenoLeido_ = false;
};

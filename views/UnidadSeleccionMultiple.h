#pragma once

#include "TablaResultado.h"

#include <QDialog>
#include <QList>

class QAction;
class RejillaDatos;

// Picks several rows at once: entity 22, the delivery notes not yet invoiced of a supplier, for
// the supplier invoice open in "modificar". Rows are marked with the usual multiple selection
// (Shift or Ctrl with the cursor keys or the mouse); "Insertar registros seleccionados" asks for
// confirmation and closes with them, leaving their codes in seleccionados().
class TFormSeleccionMultiple : public QDialog
{
    Q_OBJECT

public:
    static constexpr int entidadAlbaranes = 22;

    TFormSeleccionMultiple(int entidad, qint64 codigoProveedor, QWidget *parent = nullptr);
    ~TFormSeleccionMultiple() override;

    // Codes of the rows marked when the user confirmed; empty until then.
    const QList<qint64> &seleccionados() const { return seleccionados_; }
    QAction *accion(QStringView nombre) const;
    RejillaDatos *rejilla() const { return rejilla_; }

    // Loads the rows again (the supplier's, or every supplier's after "Mostrar todos"); the
    // marks are lost.
    void actRefrescarExecute();
    void ActMostrarTodosExecute();
    void ActSeleccionarTodosExecute();
    void ActQuitarExecute();
    void actInsertarRegistrosExecute();
    void ActCerrarExecute();

    void done(int resultado) override;

private:
    QList<qint64> marcados() const;

    int entidad_;
    qint64 codigoProveedor_;
    bool todos_ = false;
    TablaResultado filas_;
    RejillaDatos *rejilla_ = nullptr;
    QList<qint64> seleccionados_;
};

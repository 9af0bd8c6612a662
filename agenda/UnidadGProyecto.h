#pragma once

#include "TformGDocumento.h"

class PanelLineas;
class QPushButton;

// A project: its customer, name, date and remark above two grids of tasks edited in place, the
// tasks to do on the left and those done on the right. "&Guardar" stores and keeps the window
// open, "C&errar" stores and closes, "&Cancelar" drops what is pending. A new project gets its
// task grids once it has been stored and opened again.
class TformGProyecto : public TformGDocumento
{
    Q_OBJECT

public:
    explicit TformGProyecto(QWidget *parent = nullptr);

    static DefinicionDocumento definicionDocumento();

    // "&Guardar": the pending task rows and the header (when it is being inserted or edited)
    // stored without closing; the header then stays in edit, so that what is typed afterwards
    // is stored by the next "&Guardar" or by "C&errar". False when refused (told, focus on
    // the customer's code or "Fecha").
    bool bGuardarClick();
    // "C&errar": stores as "&Guardar" does and closes; stays open when refused.
    bool bCerrarClick() { return BAceptarClick(); }
    // "+" in "Proyecto": the customer lookup.
    void txtNombreMas();
    // Leaving the customer's code or "Proyecto": the customer's name.
    void txtClienteExit() { txtTerceroExit(); }

    // The task grids: to do (left) and done (right).
    PanelLineas *tareasPorHacer() const;
    PanelLineas *tareasRealizadas() const;
    QPushButton *botonGuardar() const { return bGuardar; }

protected:
    void registroMostrado() override;

private:
    QPushButton *bGuardar = nullptr;
};

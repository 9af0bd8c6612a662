#pragma once

#include "EntidadSeleccion.h"
#include "VistaEdicion.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>

// The edit views and dialogs of the program, by class and by the lookup kinds whose "Nuevo"
// opens them. Each domain library registers its own at start. Windows open another window only
// through the factory here: it hands the opening value to the view and is the only code that
// writes the shared navigation state, which it puts back when the view closes.
using FabricaVistaEdicion = std::function<std::unique_ptr<QDialog>(QWidget *padre)>;

// The factory of a window class that takes only its parent.
template<class Ventana>
std::unique_ptr<QDialog> fabricar(QWidget *padre)
{
    return std::make_unique<Ventana>(padre);
}

// Registers (or replaces) the edit view of class `clase` ("TformGMarca"), also as the view
// the lookup's "Nuevo" opens for each of `entidades`.
void registrarVistaEdicion(const QString &clase, FabricaVistaEdicion fabrica,
                           std::initializer_list<EntidadSeleccion> entidades = {});
// Registers the view of a lookup kind alone.
void registrarVistaEdicion(EntidadSeleccion entidad, FabricaVistaEdicion fabrica);
bool hayVistaEdicion(const QString &clase);
// The factory of class `clase`; empty when none. What it makes must still be prepared: open it
// through ejecutarVistaEdicion().
FabricaVistaEdicion buscarVistaEdicion(const QString &clase);
bool hayVistaEdicion(EntidadSeleccion entidad);
// Every registered edit-view class, sorted.
QStringList vistasEdicionRegistradas();

// A new view of class `clase` over `padre`, prepared for `apertura`, for the caller to exec()
// and destroy; nullptr when the class has none. The navigation state is not touched.
std::unique_ptr<QDialog> crearVistaEdicion(const QString &clase, const AperturaVista &apertura,
                                           QWidget *padre);

// Opens the view made by `fabrica` modally for `apertura`: writes the navigation state
// (modoEdicion, codigoRegistro, valoresIniciales) as the opening value says, creates and
// prepares the view, runs it and destroys it, then puts the navigation state back as it was.
// The dialog's result, or -1 when no view could be made.
int ejecutarVistaEdicion(const FabricaVistaEdicion &fabrica, const AperturaVista &apertura,
                         QWidget *padre);
// The same for the registered view of a class or of a lookup kind.
int abrirVistaEdicion(const QString &clase, const AperturaVista &apertura, QWidget *padre);
int abrirVistaEdicion(EntidadSeleccion entidad, const AperturaVista &apertura, QWidget *padre);

// Other modal windows the main window opens by class ("TformGenerarCodigos").
void registrarDialogo(const QString &clase, FabricaVistaEdicion fabrica);
FabricaVistaEdicion buscarDialogo(const QString &clase);
QStringList dialogosRegistrados();

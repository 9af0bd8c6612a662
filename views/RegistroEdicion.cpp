/*
 * Keeps three process-wide tables of edit-view factories: one keyed by class name, one by
 * selection entity, and one of dialogs by class name. Registration fills them, and lookups and
 * openers read them. The openers build the view with the factory, pass the opening to views
 * derived from TformGBase, and run it modally. ejecutarVistaEdicion also sets the global
 * navigation state for the duration of the view and restores it afterwards, so nested openings do
 * not disturb each other.
 */
#include "RegistroEdicion.h"

#include "DatosSesion.h"
#include "EstadoNavegacion.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace {

struct Registros
{
    QHash<QString, FabricaVistaEdicion> porClase;
    QHash<int, FabricaVistaEdicion> porEntidad;
    QHash<QString, FabricaVistaEdicion> dialogos;
};

Registros &registros()
{
    // A function-local static is built on first use, so registration works from any initializer
    // that runs before or after this file's.
    static Registros r;
    return r;
}

// Keys come out of a QHash in no fixed order; sorting makes the lists stable.
QStringList ordenadas(const QHash<QString, FabricaVistaEdicion> &h)
{
    QStringList clases = h.keys();
    clases.sort();
    return clases;
}

} // namespace

void registrarVistaEdicion(const QString &clase, FabricaVistaEdicion fabrica,
                           std::initializer_list<EntidadSeleccion> entidades)
{
    // Each entity gets a copy of the same factory. QHash::insert replaces earlier entries, so the
    // last registration for a key wins.
    for (EntidadSeleccion e : entidades)
        registrarVistaEdicion(e, fabrica);
    registros().porClase.insert(clase, std::move(fabrica));
}

void registrarVistaEdicion(EntidadSeleccion entidad, FabricaVistaEdicion fabrica)
{
    registros().porEntidad.insert(static_cast<int>(entidad), std::move(fabrica));
}

bool hayVistaEdicion(const QString &clase)
{
    // value() returns a default-constructed factory for a missing key, and that tests false.
    return bool(registros().porClase.value(clase));
}

FabricaVistaEdicion buscarVistaEdicion(const QString &clase)
{
    return registros().porClase.value(clase);
}

bool hayVistaEdicion(EntidadSeleccion entidad)
{
    return bool(registros().porEntidad.value(static_cast<int>(entidad)));
}

QStringList vistasEdicionRegistradas()
{
    return ordenadas(registros().porClase);
}

std::unique_ptr<QDialog> crearVistaEdicion(const QString &clase, const AperturaVista &apertura,
                                           QWidget *padre)
{
    const FabricaVistaEdicion fabrica = registros().porClase.value(clase);
    if (!fabrica)
        return nullptr;
    std::unique_ptr<QDialog> vista = fabrica(padre);
    if (auto *base = qobject_cast<TformGBase *>(vista.get()))
        base->preparar(apertura);
    return vista;
}

int ejecutarVistaEdicion(const FabricaVistaEdicion &fabrica, const AperturaVista &dada,
                         QWidget *padre)
{
    // With no factory there is no view, and -1 is returned.
    if (!fabrica)
        return -1;
    // Whatever window asks, a user who may not change data creates nothing and only looks at
    // what he opens.
    AperturaVista apertura = dada;
    // Zoom needs no check. A Nuevo request from a user without modify permission is refused with
    // -1, and any other mode is downgraded to Zoom.
    if (apertura.modo != ModoVista::Zoom && !tienePermisoModificar(QString(), false)) {
        if (apertura.modo == ModoVista::Nuevo) {
            (void)tienePermisoModificar(QString(), true);
            return -1;
        }
        apertura.modo = ModoVista::Zoom;
    }
    EstadoNavegacion &estado = navegacion();
    // The previous state is kept so that it can be put back after the view closes, even when this
    // call is nested inside another view's.
    const QString modoAnterior = estado.modoEdicion;
    const qint64 codigoAnterior = estado.codigoRegistro;
    auto valoresAnteriores = std::exchange(estado.valoresIniciales, apertura.valores);
    estado.modoEdicion = apertura.textoModo();
    // A Nuevo opening leaves the current record code as it was.
    if (apertura.modo != ModoVista::Nuevo)
        estado.codigoRegistro = apertura.codigo;

    int resultado = -1;
    if (std::unique_ptr<QDialog> vista = fabrica(padre)) {
        // The values were meant for this view alone, not for the ones it may open.
        estado.valoresIniciales.clear();
        if (auto *base = qobject_cast<TformGBase *>(vista.get()))
            base->preparar(apertura);
        resultado = vista->exec();
    }
    // The state is restored whether or not the factory produced a view.
    estado.modoEdicion = modoAnterior;
    estado.codigoRegistro = codigoAnterior;
    estado.valoresIniciales = std::move(valoresAnteriores);
    return resultado;
}

int abrirVistaEdicion(const QString &clase, const AperturaVista &apertura, QWidget *padre)
{
    return ejecutarVistaEdicion(registros().porClase.value(clase), apertura, padre);
}

int abrirVistaEdicion(EntidadSeleccion entidad, const AperturaVista &apertura, QWidget *padre)
{
    return ejecutarVistaEdicion(registros().porEntidad.value(static_cast<int>(entidad)), apertura,
                                padre);
}

void registrarDialogo(const QString &clase, FabricaVistaEdicion fabrica)
{
    registros().dialogos.insert(clase, std::move(fabrica));
}

FabricaVistaEdicion buscarDialogo(const QString &clase)
{
    return registros().dialogos.value(clase);
}

QStringList dialogosRegistrados()
{
    return ordenadas(registros().dialogos);
}

#include "RegistroEdicion.h"

#include <QHash>
#include <QString>

namespace {

QHash<int, FabricaVistaEdicion> &fabricas()
{
    static QHash<int, FabricaVistaEdicion> registro;
    return registro;
}

} // namespace

void registrarVistaEdicion(int entidadSeleccion, FabricaVistaEdicion fabrica)
{
    fabricas().insert(entidadSeleccion, std::move(fabrica));
}

bool hayVistaEdicion(int entidad)
{
    return fabricas().contains(entidad);
}

std::unique_ptr<QDialog> crearVistaEdicion(int entidad, QWidget *padre)
{
    const auto it = fabricas().constFind(entidad);
    if (it == fabricas().constEnd() || !*it)
        return nullptr;
    return (*it)(padre);
}

namespace {

QHash<QString, FabricaVistaEdicion> &fabricasPorClase()
{
    static QHash<QString, FabricaVistaEdicion> registro;
    return registro;
}

} // namespace

void registrarVistaEdicion(const QString &clase, FabricaVistaEdicion fabrica)
{
    fabricasPorClase().insert(clase, std::move(fabrica));
}

bool hayVistaEdicion(const QString &clase)
{
    const auto it = fabricasPorClase().constFind(clase);
    return it != fabricasPorClase().constEnd() && *it;
}

std::unique_ptr<QDialog> crearVistaEdicion(const QString &clase, QWidget *padre)
{
    const auto it = fabricasPorClase().constFind(clase);
    if (it == fabricasPorClase().constEnd() || !*it)
        return nullptr;
    return (*it)(padre);
}

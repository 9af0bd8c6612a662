/*
 * Keeps two process-wide registries in function-local statics: list definitions keyed by class,
 * and factories of self-made windows keyed by component name. Registering a key already present
 * overwrites that entry in place, so each key appears once and keeps the position of its first
 * registration. Lookups scan linearly.
 */
#include "RegistroListas.h"

namespace {

// A function-local static is built on first call, so registrations made during other units' static
// initialisation find the vector ready.
std::vector<DefinicionLista> &registro()
{
    static std::vector<DefinicionLista> listas;
    return listas;
}

std::vector<std::pair<QString, FabricaVentanaPropia>> &propias()
{
    static std::vector<std::pair<QString, FabricaVentanaPropia>> ventanas;
    return ventanas;
}

} // namespace

void registrarLista(DefinicionLista definicion)
{
    if (definicion.sql.isEmpty())
        definicion.sql = QStringList {sentenciaLista(definicion)};
    for (DefinicionLista &existente : registro()) {
        if (existente.clase == definicion.clase) {
            existente = std::move(definicion);
            return;
        }
    }
    registro().push_back(std::move(definicion));
}

const DefinicionLista *buscarLista(QStringView clase)
{
    for (const DefinicionLista &d : registro()) {
        if (d.clase == clase)
            return &d;
    }
    return nullptr;
}

const std::vector<DefinicionLista> &listasRegistradas()
{
    return registro();
}

void registrarVentanaPropia(const QString &ventana, FabricaVentanaPropia fabrica)
{
    for (auto &[nombre, existente] : propias()) {
        if (nombre == ventana) {
            existente = std::move(fabrica);
            return;
        }
    }
    propias().emplace_back(ventana, std::move(fabrica));
}

const std::vector<std::pair<QString, FabricaVentanaPropia>> &ventanasPropiasRegistradas()
{
    return propias();
}

#include "RegistroListas.h"

namespace {

std::vector<DefinicionLista> &registro()
{
    static std::vector<DefinicionLista> listas;
    return listas;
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

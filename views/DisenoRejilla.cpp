/*
 * Converts a DisenoRejilla to and from QSettings entries holding string lists, and matches a
 * stored layout against the column names of a fresh result. Sort and group keys are stored as
 * "campo|A" or "campo|D", and filters as "campo|operador|valor" with the operator as its enum's
 * integer. Widths line up by index with the Columnas list, while hidden columns are listed by
 * name. The overloads taking a layout key open the per-user native store and turn the key into a
 * group through grupoConfiguracionGrid before calling the QSettings overloads.
 */
#include "DisenoRejilla.h"

#include "UnidadProcedimientos.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

// Every call opens the same per-user store in the platform's native format; each caller gets its
// own QSettings object.
QSettings ajustesUsuario()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Trevanox"_s, u"Quenvalia"_s);
}

// "campo|A" or "campo|D"; a name without the bar sorts ascending.
std::vector<DisenoRejilla::Clave> leerClaves(const QStringList &textos)
{
    std::vector<DisenoRejilla::Clave> salida;
    for (const QString &s : textos) {
        // The last bar splits, so a bar inside the field name stays in it: "a|b|D" gives field
        // "a|b", descending. Any suffix other than "D" reads as ascending.
        const qsizetype barra = s.lastIndexOf(u'|');
        const QString campo = barra < 0 ? s : s.left(barra);
        // An entry with no field name, such as "|D", is dropped.
        if (campo.isEmpty())
            continue;
        salida.push_back({campo,
                          barra >= 0 && s.mid(barra + 1) == u"D" ? Qt::DescendingOrder
                                                                 : Qt::AscendingOrder});
    }
    return salida;
}

QStringList escribirClaves(const std::vector<DisenoRejilla::Clave> &claves)
{
    QStringList salida;
    for (const DisenoRejilla::Clave &c : claves)
        salida.push_back(c.campo + (c.orden == Qt::AscendingOrder ? u"|A"_s : u"|D"_s));
    return salida;
}

} // namespace

std::vector<DisenoRejilla::Posicion> DisenoRejilla::disponer(const QStringList &campos) const
{
    std::vector<Posicion> salida;
    if (columnas.empty())
        return salida;
    // `usada` marks result columns already placed, so a layout naming "Nombre" and then "nombre"
    // places that column only once.
    std::vector<bool> usada(static_cast<size_t>(campos.size()), false);
    for (const Columna &c : columnas) {
        qsizetype logico = 0;
        // Example: for campos {"codigo", "nombre", "precio"} and layout {Nombre 120, codigo
        // hidden, Otro}, this gives nombre (1, 120), codigo (0, hidden), and Otro is skipped.
        while (logico < campos.size() && campos[logico].compare(c.campo, Qt::CaseInsensitive) != 0)
            ++logico;
        if (logico == campos.size() || usada[static_cast<size_t>(logico)])
            continue;
        usada[static_cast<size_t>(logico)] = true;
        salida.push_back({static_cast<int>(logico), std::max(0, c.ancho), c.oculta, false});
    }
    for (qsizetype logico = 0; logico < campos.size(); ++logico) {
        if (!usada[static_cast<size_t>(logico)])
            salida.push_back({static_cast<int>(logico), 0, true, true});
    }
    return salida;
}

std::optional<DisenoRejilla> DisenoRejilla::leer(QSettings &ajustes, const QString &grupo)
{
    if (grupo.isEmpty())
        return std::nullopt;
    ajustes.beginGroup(grupo);
    // Nothing under the group means no layout; endGroup balances beginGroup so later calls on
    // `ajustes` are not nested inside it.
    if (ajustes.allKeys().isEmpty()) {
        ajustes.endGroup();
        return std::nullopt;
    }
    DisenoRejilla d;
    const QStringList campos = ajustes.value(u"Columnas"_s).toStringList();
    const QStringList anchos = ajustes.value(u"Anchos"_s).toStringList();
    const QStringList ocultas = ajustes.value(u"Ocultas"_s).toStringList();
    for (qsizetype i = 0; i < campos.size(); ++i) {
        if (campos[i].isEmpty())
            continue;
        // Widths pair with names by index; a missing width or one that is not a number reads as 0,
        // the default width, and a negative one is clamped to 0.
        const int ancho = i < anchos.size() ? anchos[i].toInt() : 0;
        d.columnas.push_back(
                {campos[i], std::max(0, ancho), ocultas.contains(campos[i], Qt::CaseInsensitive)});
    }
    d.orden = leerClaves(ajustes.value(u"Orden"_s).toStringList());
    d.grupos = leerClaves(ajustes.value(u"Grupos"_s).toStringList());
    using Op = ModeloLista::Filtro::Operador;
    for (const QString &s : ajustes.value(u"Filtros"_s).toStringList()) {
        // "campo|operador|valor"; the value may hold bars of its own.
        const QStringList partes = s.split(u'|');
        if (partes.size() < 3 || partes[0].isEmpty())
            continue;
        bool numero = false;
        const int op = partes[1].toInt(&numero);
        // Only integers from 0 up to Op::NoVacio are accepted as operators.
        if (!numero || op < 0 || op > static_cast<int>(Op::NoVacio))
            continue;
        d.filtros.push_back(
                {partes[0], {static_cast<Op>(op), QStringList(partes.mid(2)).join(u'|')}});
    }
    d.panelGrupos = ajustes.value(u"PanelGrupos"_s, false).toBool();
    d.autofiltros = ajustes.value(u"Autofiltros"_s, false).toBool();
    d.sumario = ajustes.value(u"Sumario"_s, false).toBool();
    d.altoFila = std::max(0, ajustes.value(u"AltoFila"_s, 0).toInt());
    // Grid lines default to shown when the key is absent; the other switches default to off.
    d.lineas = ajustes.value(u"LineasGrid"_s, true).toBool();
    ajustes.endGroup();
    return d;
}

void DisenoRejilla::guardar(QSettings &ajustes, const QString &grupo, const DisenoRejilla &diseno)
{
    if (grupo.isEmpty())
        return;
    QStringList campos, anchos, ocultas;
    for (const Columna &c : diseno.columnas) {
        campos.push_back(c.campo);
        anchos.push_back(QString::number(c.ancho));
        if (c.oculta)
            ocultas.push_back(c.campo);
    }
    QStringList filtros;
    for (const Filtro &f : diseno.filtros)
        filtros.push_back(f.campo + u'|' + QString::number(static_cast<int>(f.filtro.operador))
                          + u'|' + f.filtro.valor);
    // The whole group is removed first, so no key from an earlier content survives next to the
    // ones written now.
    ajustes.remove(grupo);
    ajustes.beginGroup(grupo);
    ajustes.setValue(u"Columnas"_s, campos);
    ajustes.setValue(u"Anchos"_s, anchos);
    ajustes.setValue(u"Ocultas"_s, ocultas);
    ajustes.setValue(u"Orden"_s, escribirClaves(diseno.orden));
    ajustes.setValue(u"Grupos"_s, escribirClaves(diseno.grupos));
    ajustes.setValue(u"Filtros"_s, filtros);
    ajustes.setValue(u"PanelGrupos"_s, diseno.panelGrupos);
    ajustes.setValue(u"Autofiltros"_s, diseno.autofiltros);
    ajustes.setValue(u"Sumario"_s, diseno.sumario);
    ajustes.setValue(u"AltoFila"_s, diseno.altoFila);
    ajustes.setValue(u"LineasGrid"_s, diseno.lineas);
    ajustes.endGroup();
}

std::optional<DisenoRejilla> DisenoRejilla::leer(const QString &clave)
{
    QSettings ajustes = ajustesUsuario();
    return leer(ajustes, grupoConfiguracionGrid(clave));
}

void DisenoRejilla::guardar(const QString &clave, const DisenoRejilla &diseno)
{
    QSettings ajustes = ajustesUsuario();
    guardar(ajustes, grupoConfiguracionGrid(clave), diseno);
    // sync() writes the store out at once instead of waiting for the QSettings object's
    // destruction.
    ajustes.sync();
}

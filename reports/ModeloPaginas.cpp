/*
 * Reads a laid-out page without painting it. Each lookup scans elements or bands in order, so the
 * first match wins. papel gives the paper size from the page layout.
 */
#include "ModeloPaginas.h"

QStringList PaginaInforme::textos() const
{
    QStringList lista;
    for (const ElementoPagina &e : elementos) {
        // Lines, rectangles and pictures are skipped; the codes contribute the text they encode.
        if (e.tipo == TipoElemento::Texto || e.tipo == TipoElemento::CodigoBarras
            || e.tipo == TipoElemento::CodigoQr)
            lista << e.texto;
    }
    return lista;
}

const ElementoPagina *PaginaInforme::buscar(QStringView nombre) const
{
    for (const ElementoPagina &e : elementos) {
        if (e.nombre == nombre)
            return &e;
    }
    return nullptr;
}

const ElementoPagina *PaginaInforme::buscarTexto(QStringView texto) const
{
    for (const ElementoPagina &e : elementos) {
        if (e.tipo == TipoElemento::Texto && e.texto == texto)
            return &e;
    }
    return nullptr;
}

std::vector<BandaPagina> PaginaInforme::bandasDe(TipoBanda tipo) const
{
    std::vector<BandaPagina> lista;
    for (const BandaPagina &b : bandas) {
        if (b.tipo == tipo)
            lista.push_back(b);
    }
    return lista;
}

QSizeF ModeloPaginas::papel() const
{
    // fullRect covers the whole paper, margins included.
    return disposicion.fullRect(QPageLayout::Millimeter).size();
}

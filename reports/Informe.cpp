/*
 * Implements the report definition helpers. Fonts are resolved with substitutes for missing
 * families, and row access is guarded against an absent table or row. The builders fill one
 * ElementoInforme per kind, page-number values are computed from the layout context, and paper
 * geometry is in millimetres. Field and calculated elements hold a ValorInforme that is evaluated
 * later against each ContextoInforme.
 */
#include "Informe.h"

#include "Formatos.h"
#include "TablaResultado.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Faces that stand in for the families the layouts name when these are not installed: the
// metric-compatible Liberation and Croscore families first, then close relatives.
void registrarSustitutos()
{
    // The static local's initializer runs only on the first call, so the substitutions are
    // registered once however many fonts are built.
    static const bool hecho = [] {
        QFont::insertSubstitutions(u"Arial"_s,
                                   {u"Liberation Sans"_s, u"Arimo"_s, u"Nimbus Sans"_s,
                                    u"Helvetica"_s, u"DejaVu Sans"_s});
        QFont::insertSubstitutions(u"Times New Roman"_s,
                                   {u"Liberation Serif"_s, u"Tinos"_s, u"Nimbus Roman"_s,
                                    u"Times"_s, u"DejaVu Serif"_s});
        QFont::insertSubstitutions(u"Book Antiqua"_s,
                                   {u"Palatino Linotype"_s, u"P052"_s, u"URW Palladio L"_s,
                                    u"TeX Gyre Pagella"_s, u"Palatino"_s, u"Liberation Serif"_s});
        return true;
    }();
    (void)hecho;
}

} // namespace

QFont FuenteInforme::qfont() const
{
    registrarSustitutos();
    QFont fuente(familia);
    // Families containing Times or Antiqua hint serif and all others sans serif, so a fallback
    // outside the substitute lists still picks the right kind of face.
    fuente.setStyleHint(familia.contains(u"Times"_s) || familia.contains(u"Antiqua"_s)
                                ? QFont::Serif
                                : QFont::SansSerif);
    fuente.setPointSizeF(puntos);
    fuente.setBold(negrita);
    fuente.setItalic(cursiva);
    fuente.setUnderline(subrayado);
    // Unhinted outlines measure the same at every resolution: what the layout measured is
    // what the printer and the preview draw.
    fuente.setHintingPreference(QFont::PreferNoHinting);
    return fuente;
}

QString ContextoInforme::campo(QStringView columna) const
{
    // A null table or an out-of-range row, including the default -1, gives an empty text without
    // touching the table.
    if (!datos || fila < 0 || fila >= datos->filas())
        return {};
    return datos->texto(fila, columna);
}

double ContextoInforme::numero(QStringView columna) const
{
    if (!datos || fila < 0 || fila >= datos->filas())
        return 0;
    return datos->real(fila, columna);
}

ElementoInforme elementoTexto(const QRectF &caja, const QString &texto, const FuenteInforme &fuente,
                              Qt::Alignment alineacion)
{
    ElementoInforme e;
    e.caja = caja;
    e.texto = texto;
    e.fuente = fuente;
    e.alineacion = alineacion;
    return e;
}

ElementoInforme elementoCampo(const QRectF &caja, const QString &columna,
                              const FuenteInforme &fuente, Qt::Alignment alineacion,
                              const QString &formato)
{
    ElementoInforme e = elementoTexto(caja, {}, fuente, alineacion);
    e.nombre = columna;
    // Without a format the raw text is shown; with one the column is read as a number first, so a
    // NULL prints as formatearNumero(0, formato).
    if (formato.isEmpty()) {
        e.valor = [columna](const ContextoInforme &c) {
            return c.campo(columna);
        };
    } else {
        e.valor = [columna, formato](const ContextoInforme &c) {
            return formatearNumero(c.numero(columna), formato);
        };
    }
    return e;
}

ElementoInforme elementoCalculado(const QRectF &caja, ValorInforme valor,
                                  const FuenteInforme &fuente, Qt::Alignment alineacion)
{
    ElementoInforme e = elementoTexto(caja, {}, fuente, alineacion);
    e.valor = std::move(valor);
    return e;
}

ElementoInforme elementoLinea(const QRectF &caja, double grosor)
{
    ElementoInforme e;
    e.tipo = TipoElemento::Linea;
    e.caja = caja;
    e.grosor = grosor;
    return e;
}

ElementoInforme elementoRectangulo(const QRectF &caja, double grosor, const QColor &relleno)
{
    ElementoInforme e;
    e.tipo = TipoElemento::Rectangulo;
    e.caja = caja;
    e.grosor = grosor;
    e.relleno = relleno;
    return e;
}

ElementoInforme elementoImagen(const QRectF &caja, const QString &fichero, ModoImagen modo)
{
    ElementoInforme e;
    e.tipo = TipoElemento::Imagen;
    e.caja = caja;
    e.texto = fichero;
    e.modoImagen = modo;
    return e;
}

ElementoInforme elementoCodigoBarras(QPointF origen, const QString &codigo, double anchoModulo)
{
    ElementoInforme e;
    e.tipo = TipoElemento::CodigoBarras;
    // An 8-character code is taken as EAN-8 (67 modules) and anything else as EAN-13 (95). The 22
    // adds eleven margin modules per side, so at px(1) an EAN-13 box is 117 × 67 px.
    const int modulos = codigo.size() == 8 ? 67 : 95;
    e.caja = QRectF(origen, QSizeF((modulos + 22) * anchoModulo, 67 * anchoModulo));
    e.texto = codigo;
    e.anchoModulo = anchoModulo;
    // The article drawing writes its digits ten pixels high.
    e.fuente.puntos = 7.5 * anchoModulo / px(1);
    return e;
}

ElementoInforme elementoCodigoQr(const QRectF &caja, const QString &texto)
{
    ElementoInforme e;
    e.tipo = TipoElemento::CodigoQr;
    e.caja = caja;
    e.texto = texto;
    return e;
}

ValorInforme valorPagina()
{
    return [](const ContextoInforme &c) {
        return QString::number(c.pagina);
    };
}

ValorInforme valorPaginas()
{
    return [](const ContextoInforme &c) {
        return QString::number(c.paginas);
    };
}

ValorInforme valorPaginaDeTotal()
{
    // The explicit QString return type follows the rule ValorInforme sets for joining lambdas;
    // page 2 of 3 gives "2/3".
    return [](const ContextoInforme &c) -> QString {
        return QString::number(c.pagina) + u'/' + QString::number(c.paginas);
    };
}

ElementoInforme &Banda::anadir(ElementoInforme elemento)
{
    elementos.push_back(std::move(elemento));
    // The returned reference points into the vector, so a later anadir may reallocate and
    // invalidate it; set its fields before adding more.
    return elementos.back();
}

ElementoInforme *Banda::elemento(QStringView nombre)
{
    for (ElementoInforme &e : elementos) {
        if (e.nombre == nombre)
            return &e;
    }
    return nullptr;
}

QSizeF Informe::papel() const
{
    const QSizeF tamanoMm = tamano.size(QPageSize::Millimeter);
    // Landscape swaps the sides, e.g. A4 210 × 297 becomes 297 × 210.
    return orientacion == QPageLayout::Landscape ? tamanoMm.transposed() : tamanoMm;
}

QRectF Informe::areaImprimible() const
{
    const QSizeF p = papel();
    // Each size subtracts both opposite margins: A4 portrait with margins 15, 10, 5, 1 gives 190 ×
    // 286 mm starting at (15, 10).
    return QRectF(margenes.left(), margenes.top(), p.width() - margenes.left() - margenes.right(),
                  p.height() - margenes.top() - margenes.bottom());
}

/*
 * Builds report pieces shared by the printed reports: Arial fonts, named elements, value functions
 * that print blank for missing data, and the choice of how a picture fits its box.
 * anadirCabeceraEmpresa lays out the company header into a band. It measures the title with the
 * layout's own measurer, so the name or name picture beside it stops short of the title.
 * anadirFechaYNumero adds the framed date and number box.
 */
#include "PiezasInforme.h"

#include "Configuracion.h"
#include "Formatos.h"
#include "MaquetadorInforme.h"
#include "TablaResultado.h"

#include <QFileInfo>
#include <QImageReader>

using namespace Qt::StringLiterals;

FuenteInforme arial(double puntos, bool negrita, bool cursiva)
{
    return {.familia = u"Arial"_s, .puntos = puntos, .negrita = negrita, .cursiva = cursiva};
}

ElementoInforme nombrado(ElementoInforme e, const QString &nombre)
{
    e.nombre = nombre;
    return e;
}

// A row outside the table, a missing column value or a null one prints empty rather than a
// formatted zero.
ValorInforme numeroONada(const QString &columna, const QString &formato)
{
    return [columna, formato](const ContextoInforme &c) -> QString {
        if (!c.datos || c.fila < 0 || c.fila >= c.datos->filas())
            return {};
        const QVariant v = c.datos->valor(c.fila, columna);
        if (v.isNull() || !v.isValid())
            return {};
        return formatearNumero(c.numero(columna), formato);
    };
}

QString fechaCorta(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    // Anything that is not a QDate is read as a date-time and keeps only its date; an invalid one
    // prints empty.
    const QDate fecha = v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
    return fecha.isValid() ? formatearFecha(fecha) : QString();
}

// nullopt when the file is missing or unreadable. Natural when the picture's size fits the box
// within 0.01 mm on both sides, otherwise Ajustada.
std::optional<ModoImagen> modoImagen(const QString &fichero, const QRectF &caja)
{
    if (fichero.isEmpty() || !QFileInfo(fichero).isFile())
        return std::nullopt;
    QImageReader lector(fichero);
    const QSize tamano = lector.size();
    if (!tamano.isValid() && lector.read().isNull())
        return std::nullopt;
    const QSizeF mm(px(tamano.width()), px(tamano.height()));
    return mm.width() <= caja.width() + 0.01 && mm.height() <= caja.height() + 0.01
            ? ModoImagen::Natural
            : ModoImagen::Ajustada;
}

bool anadirCabeceraEmpresa(Banda &b, const QString &titulo, const DatosConfiguracion &cfg,
                           const std::vector<LineaEmpresa> &lineas, bool imagenes)
{
    // The title at the top right, its box fitted to its text; the name beside it never
    // reaches it.
    const FuenteInforme fuenteTitulo = arial(14, true);
    // The title's right edge is fixed, and its width is its text plus a small allowance. The
    // name's width is capped so it ends before the title's left edge.
    const double anchoTitulo = MaquetadorInforme::anchoTexto(titulo, fuenteTitulo) + px(2);
    const double derechaTitulo = px(690);
    const QRectF cajaTitulo(derechaTitulo - anchoTitulo, px(9), anchoTitulo, px(25));
    const double anchoNombre = std::min(px(582), cajaTitulo.left() - px(4) - px(7));

    const QRectF cajaNombre(px(7), px(5), anchoNombre, px(31));
    const std::optional<ModoImagen> nombreImagen
            = imagenes ? modoImagen(cfg.empresaLogotipoNombre, cajaNombre) : std::nullopt;
    ElementoInforme &imgNombre
            = b.anadir(nombrado(elementoImagen(cajaNombre, cfg.empresaLogotipoNombre,
                                               nombreImagen.value_or(ModoImagen::Natural)),
                                u"imgNombre"_s));
    // The picture element is always added but hidden when there is no usable file. The text is
    // emptied when the picture shows, so at most one of them prints.
    imgNombre.visible = nombreImagen.has_value();
    ElementoInforme &nombre = b.anadir(
            nombrado(elementoTexto(cajaNombre, nombreImagen ? QString() : cfg.empresaNombre,
                                   {.familia = u"Book Antiqua"_s, .puntos = 16, .negrita = true}),
                     u"lblNombreEmpresa"_s));
    nombre.anchoAlTexto = true;
    nombre.unaLinea = true;

    b.anadir(nombrado(elementoLinea(rectPx(1, 38, 696, 2), px(2)), u"lineaCabecera"_s));

    const QRectF cajaLogo = rectPx(7, 43, 216, 87);
    const std::optional<ModoImagen> logoImagen
            = imagenes ? modoImagen(cfg.empresaLogotipo, cajaLogo) : std::nullopt;
    ElementoInforme &imgLogo = b.anadir(nombrado(
            elementoImagen(cajaLogo, cfg.empresaLogotipo, logoImagen.value_or(ModoImagen::Natural)),
            u"imgLogo"_s));
    imgLogo.visible = logoImagen.has_value();

    // The company block, beside the logo or where the logo would be.
    const double x = logoImagen ? 236 : 18;
    for (const LineaEmpresa &l : lineas) {
        ElementoInforme &e = b.anadir(nombrado(
                elementoTexto(rectPx(x, l.arriba, 537 - x, 14), l.texto, arial(8)), l.nombre));
        e.unaLinea = true;
    }

    b.anadir(nombrado(elementoTexto(cajaTitulo, titulo, fuenteTitulo, Qt::AlignRight),
                      u"lblTitulo"_s));
    // Tells the caller whether the logo is shown.
    return logoImagen.has_value();
}

void anadirFechaYNumero(Banda &b, const TablaResultado &cabecera)
{
    b.anadir(nombrado(elementoRectangulo(rectPx(543, 43, 147, 57), px(2)), u"rectFecha"_s));
    b.anadir(elementoTexto(rectPx(549, 51, 44, 14), u"FECHA:"_s, arial(8, true)));
    // The date is fixed now from the first header row's fecha column, and is empty when there is
    // no row. The number is a field filled in at layout time.
    b.anadir(nombrado(elementoTexto(rectPx(595, 49, 90, 16),
                                    fechaCorta(cabecera.filas() > 0 ? cabecera.valor(0, u"fecha")
                                                                    : QVariant()),
                                    arial(10)),
                      u"lblFecha"_s));
    b.anadir(elementoTexto(rectPx(549, 76, 24, 14), u"Nº:"_s, arial(8, true)));
    ElementoInforme &numero = b.anadir(nombrado(
            elementoCampo(rectPx(575, 74, 112, 16), u"numero"_s, arial(10)), u"lblNumero"_s));
    numero.unaLinea = true;
}

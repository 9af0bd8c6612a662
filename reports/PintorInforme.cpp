/*
 * Turns a laid-out report model into painting calls on any QPainter device. PintorInforme scales
 * every millimetre coordinate by dots-per-inch / 25.4 and sends each page element, by its type, to
 * the text, line, rectangle, picture, EAN barcode or QR code drawing, saving and restoring the
 * painter around each element. The free functions set up the device. configurarImpresora gives the
 * printer the model's paper with zero margins in full-page mode. pintarEnImpresora and guardarPdf
 * then open a painter and call pintarPaginas, which asks the device for a new page between pages.
 * imagenPagina instead paints a single page on a white image.
 */
#include "PintorInforme.h"

#include "CodigoEan.h"
#include "MaquetadorInforme.h"

#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <qrencode.h>

#include <cmath>

namespace {

// Where the groups of digits of a code are written, in modules from the drawing's left edge.
struct GrupoDigitos
{
    // desde is the index in the code's text of the group's first digit and cuantos is how many
    // digits follow it. x is the group's left edge in modules.
    qsizetype desde;
    qsizetype cuantos;
    int x;
};

// EAN-13 puts the first digit alone at module 3, then two groups of six at modules 17 and 63.
// EAN-8 puts two groups of four at modules 16 and 48. pintarCodigoBarras chooses the table by
// whether the text has 13 characters.
constexpr GrupoDigitos digitosEan13[] = {{0, 1, 3}, {1, 6, 17}, {7, 6, 63}};
constexpr GrupoDigitos digitosEan8[] = {{0, 4, 16}, {4, 4, 48}};

// Offsets in modules, multiplied by anchoModulo. Bar i starts 11 + i modules from the left edge.
// Bars run from 10 to 50 modules below the top, modules marked 'x' reach down to 55, and the
// digits start at 50.
constexpr int primerModulo = 11;
constexpr int inicioBarras = 10;
constexpr int finBarras = 50;
constexpr int finGuardas = 55;
constexpr int inicioDigitos = 50;

// Copies the model's page size and orientation with zero margins in full-page mode, so the
// painter's origin is the paper's corner and the model's millimetres land exactly where they were
// laid out.
QPageLayout disposicionCompleta(const ModeloPaginas &modelo)
{
    QPageLayout disposicion(modelo.disposicion.pageSize(), modelo.disposicion.orientation(),
                            QMarginsF(), QPageLayout::Millimeter);
    disposicion.setMode(QPageLayout::FullPageMode);
    return disposicion;
}

// Paints pages in order and calls nuevaPagina before every page but the first. A false from
// nuevaPagina stops painting and leaves the remaining pages unpainted. One PintorInforme serves
// all pages.
void pintarPaginas(QPainter &pintor, const ModeloPaginas &modelo, double dpi,
                   const std::function<bool()> &nuevaPagina)
{
    PintorInforme p(pintor, dpi);
    for (size_t i = 0; i < modelo.paginas.size(); ++i) {
        if (i > 0 && !nuevaPagina())
            return;
        p.pintarPagina(modelo.paginas[i]);
    }
}

} // namespace

PintorInforme::PintorInforme(QPainter &pintor, double puntosPorPulgada)
    : pintor_(pintor)
    , escala_(puntosPorPulgada / 25.4)
{ }

QRectF PintorInforme::rect(const QRectF &mm) const
{
    // The vertical values go through x() too, because the scale is the same on both axes.
    return QRectF(x(mm.left()), x(mm.top()), x(mm.width()), x(mm.height()));
}

void PintorInforme::pintarPagina(const PaginaInforme &pagina)
{
    for (const ElementoPagina &e : pagina.elementos)
        pintarElemento(e);
}

void PintorInforme::pintarElemento(const ElementoPagina &e)
{
    // save() here and restore() after the switch keep one element's pen, brush, font and render
    // hints from reaching the next element.
    pintor_.save();
    const QRectF caja = rect(e.caja);
    const double grosor = x(e.grosor);
    switch (e.tipo) {
    case TipoElemento::Texto:
        pintarTexto(e);
        break;
    case TipoElemento::Linea: {
        // A zero or negative thickness draws nothing.
        if (grosor <= 0)
            break;
        QPen pluma(e.color, grosor);
        pluma.setCapStyle(Qt::FlatCap);
        pintor_.setPen(pluma);
        // The line runs along the box's longer side, through its centre. A box 100 mm wide and 0.5
        // mm high gives a horizontal line at mid-height; a tall, narrow box gives a vertical one.
        // Flat caps end it exactly at the box's edges.
        if (caja.width() >= caja.height())
            pintor_.drawLine(QPointF(caja.left(), caja.center().y()),
                             QPointF(caja.right(), caja.center().y()));
        else
            pintor_.drawLine(QPointF(caja.center().x(), caja.top()),
                             QPointF(caja.center().x(), caja.bottom()));
        break;
    }
    case TipoElemento::Rectangulo:
        // The fill goes first so any border is painted over it; an invalid colour means no fill.
        if (e.relleno.isValid())
            pintor_.fillRect(caja, e.relleno);
        // When some sides are chosen, only those sides are drawn. When none are chosen, the whole
        // frame is drawn.
        if (grosor > 0 && e.marco.alguno()) {
            pintarLados(caja, e.marco, e.color, grosor);
        } else if (grosor > 0) {
            QPen pluma(e.color, grosor);
            pluma.setJoinStyle(Qt::MiterJoin);
            pintor_.setPen(pluma);
            pintor_.setBrush(Qt::NoBrush);
            // Shrinking by half the pen width keeps the stroke inside the box. A 2 px pen on a box
            // spanning x 10..50 is drawn on 11..49 and so covers 10..50.
            const double m = grosor / 2;
            pintor_.drawRect(caja.adjusted(m, m, -m, -m));
        }
        break;
    case TipoElemento::Imagen: {
        // For pictures, e.texto holds the file path. The file is read again on every painting, and
        // an unreadable file leaves the box empty.
        const QImage imagen = QImageReader(e.texto).read();
        if (imagen.isNull())
            break;
        QRectF destino = caja;
        // Ajustada scales the picture to fit the box, keeping its proportions and anchoring it at
        // the top-left corner: a 200×100 picture in a 50×50 box becomes 50×25. Any other mode
        // stretches it to the whole box.
        if (e.modoImagen == ModoImagen::Ajustada) {
            QSizeF tamano = QSizeF(imagen.size()).scaled(caja.size(), Qt::KeepAspectRatio);
            destino = QRectF(caja.topLeft(), tamano);
        }
        pintor_.setRenderHint(QPainter::SmoothPixmapTransform);
        pintor_.drawImage(destino, imagen);
        break;
    }
    case TipoElemento::CodigoBarras:
        pintarCodigoBarras(e);
        break;
    case TipoElemento::CodigoQr:
        pintarCodigoQr(e);
        break;
    }
    pintor_.restore();
}

void PintorInforme::pintarLados(const QRectF &caja, const Bordes &lados, const QColor &color,
                                double grosor)
{
    QPen pluma(color, grosor);
    pluma.setCapStyle(Qt::SquareCap);
    pintor_.setPen(pluma);
    const QRectF r = caja.adjusted(grosor / 2, grosor / 2, -grosor / 2, -grosor / 2);
    if (lados.arriba)
        pintor_.drawLine(r.topLeft(), r.topRight());
    if (lados.abajo)
        pintor_.drawLine(r.bottomLeft(), r.bottomRight());
    if (lados.izquierda)
        pintor_.drawLine(r.topLeft(), r.bottomLeft());
    if (lados.derecha)
        pintor_.drawLine(r.topRight(), r.bottomRight());
}

void PintorInforme::pintarTexto(const ElementoPagina &e)
{
    const QRectF caja = rect(e.caja);
    if (e.relleno.isValid())
        pintor_.fillRect(caja, e.relleno);
    const double grosor = x(e.grosor);
    if (e.marco.alguno() && grosor > 0)
        pintarLados(caja, e.marco, e.color, grosor);

    pintor_.setFont(e.fuente.qfont());
    pintor_.setPen(e.color);
    const double alto = x(MaquetadorInforme::altoLinea(e.fuente));
    // Every line gets the height altoLinea gives for the font, so the block is that height times
    // the line count. Bottom and vertical-centre alignment place the whole block, not each line on
    // its own.
    const double bloque = alto * static_cast<double>(e.lineas.size());
    double y = caja.top();
    if (e.alineacion & Qt::AlignBottom)
        y = caja.bottom() - bloque;
    else if (e.alineacion & Qt::AlignVCenter)
        y = caja.top() + (caja.height() - bloque) / 2;
    // A framed side keeps the text off its pen.
    const double sangria = grosor + x(px(1));
    // Only a framed side indents the text, by the pen plus px(1) converted to device pixels; an
    // unframed side lets the text reach the box edge.
    const double izquierda = caja.left() + (e.marco.izquierda ? sangria : 0);
    const double ancho = caja.right() - (e.marco.derecha ? sangria : 0) - izquierda;
    const int horizontal = static_cast<int>(e.alineacion & Qt::AlignHorizontal_Mask);
    // Each line is drawn top-aligned in its own one-line rectangle without clipping. A line wider
    // than the box overflows it rather than wrapping.
    for (const QString &linea : e.lineas) {
        pintor_.drawText(QRectF(izquierda, y, ancho, alto),
                         horizontal | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, linea);
        y += alto;
    }
}

void PintorInforme::pintarCodigoQr(const ElementoPagina &e)
{
    const QByteArray texto = e.texto.toUtf8();
    // Version 0 lets the library choose the version from the UTF-8 bytes, at medium error
    // correction. A null result draws nothing.
    QRcode *codigo = QRcode_encodeString8bit(texto.constData(), 0, QR_ECLEVEL_M);
    if (!codigo)
        return;
    const int n = codigo->width;
    // The code is square: its side is the box's smaller dimension, drawn from the box's top-left
    // corner, with n modules across.
    const double lado = std::min(e.caja.width(), e.caja.height());
    // Module edges on whole device pixels, each row's dark runs as one rectangle: sharp at any
    // resolution, never a scaled picture.
    const auto borde = [&](int modulos) {
        // Each edge is rounded from its exact position, so neighbouring runs share edges with no
        // gap or overlap. For example, 25 mm at 300 dpi is about 295.3 px, so 21 modules are about
        // 14.06 px each and come out 14 or 15 px wide.
        return std::round(x(lado * modulos / n));
    };
    const double ox = std::round(x(e.caja.left()));
    const double oy = std::round(x(e.caja.top()));
    pintor_.setRenderHint(QPainter::Antialiasing, false);
    for (int fila = 0; fila < n; ++fila) {
        for (int i = 0; i < n;) {
            // Bit 0 of each module byte marks a dark module. j advances while the colour stays the
            // same, so each row's dark run becomes one rectangle.
            const bool oscuro = codigo->data[fila * n + i] & 1;
            int j = i + 1;
            while (j < n && bool(codigo->data[fila * n + j] & 1) == oscuro)
                ++j;
            if (oscuro)
                pintor_.fillRect(QRectF(ox + borde(i), oy + borde(fila), borde(j) - borde(i),
                                        borde(fila + 1) - borde(fila)),
                                 e.color);
            i = j;
        }
    }
    QRcode_free(codigo);
}

void PintorInforme::pintarCodigoBarras(const ElementoPagina &e)
{
    // patronModulosEan gives one character per module; an empty pattern draws nothing.
    const QString patron = patronModulosEan(e.texto);
    if (patron.isEmpty())
        return;
    const QPointF origen = e.caja.topLeft();
    const double m = e.anchoModulo;
    // Edges on whole device pixels: every bar keeps sharp edges on raster devices.
    const auto borde = [&](double mm) {
        return std::round(x(mm));
    };
    // Every bar shares this rounded top, 10 modules down.
    const double arriba = borde(origen.y() + inicioBarras * m);
    pintor_.setRenderHint(QPainter::Antialiasing, false);
    for (qsizetype i = 0; i < patron.size();) {
        const QChar modulo = patron[i];
        qsizetype j = i + 1;
        while (j < patron.size() && patron[j] == modulo)
            ++j;
        // Runs of '0' are spaces and runs of any other character are bars. 'x' runs reach
        // finGuardas, while the other bars stop at finBarras where the digits start.
        if (modulo != u'0') {
            const double izquierda = borde(origen.x() + static_cast<double>(primerModulo + i) * m);
            const double derecha = borde(origen.x() + static_cast<double>(primerModulo + j) * m);
            const double abajo = borde(origen.y() + (modulo == u'x' ? finGuardas : finBarras) * m);
            pintor_.fillRect(QRectF(izquierda, arriba, derecha - izquierda, abajo - arriba),
                             e.color);
        }
        i = j;
    }

    pintor_.setFont(e.fuente.qfont());
    pintor_.setPen(e.color);
    // A 13-character text uses the EAN-13 digit groups; any other length uses the EAN-8 ones.
    const bool trece = e.texto.size() == 13;
    const GrupoDigitos *grupos = trece ? digitosEan13 : digitosEan8;
    const size_t n = trece ? std::size(digitosEan13) : std::size(digitosEan8);
    const double alto = x(MaquetadorInforme::altoLinea(e.fuente));
    for (size_t g = 0; g < n; ++g) {
        // Each group's box starts at its module offset, 50 modules down, and is 8 modules wide per
        // digit. The text is left-aligned and unclipped.
        const QRectF donde(x(origen.x() + grupos[g].x * m), x(origen.y() + inicioDigitos * m),
                           x(grupos[g].cuantos * 8 * m), alto);
        pintor_.drawText(donde, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                         e.texto.sliced(grupos[g].desde, grupos[g].cuantos));
    }
}

void configurarImpresora(QPrinter &impresora, const ModeloPaginas &modelo)
{
    // Full-page mode makes the device origin the paper's corner, as PintorInforme requires.
    impresora.setFullPage(true);
    impresora.setPageLayout(disposicionCompleta(modelo));
    impresora.setDocName(modelo.nombre);
}

bool pintarEnImpresora(QPrinter &impresora, const ModeloPaginas &modelo)
{
    QPainter pintor;
    // A painter that cannot begin paints nothing and returns false; otherwise the result of end()
    // is returned.
    if (!pintor.begin(&impresora))
        return false;
    pintarPaginas(pintor, modelo, impresora.resolution(),
                  [&impresora] { return impresora.newPage(); });
    return pintor.end();
}

bool guardarPdf(const ModeloPaginas &modelo, const QString &ruta)
{
    QPdfWriter pdf(ruta);
    // At 1200 dpi, rounding bar and module edges to whole device pixels moves them at most about
    // 0.01 mm.
    pdf.setResolution(1200);
    pdf.setPageLayout(disposicionCompleta(modelo));
    pdf.setTitle(modelo.nombre);
    pdf.setCreator(QStringLiteral("Trevanox Quenvalia"));
    QPainter pintor;
    if (!pintor.begin(&pdf))
        return false;
    pintarPaginas(pintor, modelo, pdf.resolution(), [&pdf] { return pdf.newPage(); });
    return pintor.end();
}

QImage imagenPagina(const ModeloPaginas &modelo, qsizetype indice, double puntosPorPulgada)
{
    // An index outside 0..numeroPaginas()-1 gives a null image.
    if (indice < 0 || indice >= modelo.numeroPaginas())
        return {};
    const QSizeF papel = modelo.papel();
    // The size is the paper in mm times dpi / 25.4, so A4 at 300 dpi gives 2480×3508 px.
    QImage imagen(qRound(papel.width() * puntosPorPulgada / 25.4),
                  qRound(papel.height() * puntosPorPulgada / 25.4), QImage::Format_RGB32);
    // dpi / 0.0254 m per inch, so 300 dpi is recorded as 11811 dots per metre.
    const int puntosPorMetro = qRound(puntosPorPulgada / 0.0254);
    imagen.setDotsPerMeterX(puntosPorMetro);
    imagen.setDotsPerMeterY(puntosPorMetro);
    // The RGB32 image starts with undefined pixels, so it is filled with white before painting.
    imagen.fill(Qt::white);
    QPainter pintor(&imagen);
    PintorInforme(pintor, puntosPorPulgada)
            .pintarPagina(modelo.paginas[static_cast<size_t>(indice)]);
    return imagen;
}

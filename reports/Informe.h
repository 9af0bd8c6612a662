#pragma once

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

class TablaResultado;

// The definition of a banded report: the paper, its margins and the bands with their elements.
// Every length is in millimetres; layouts designed in 96-dpi screen pixels convert with px().
// MaquetadorInforme turns a definition into pages, PintorInforme paints them.

inline constexpr double mmPorPixel = 25.4 / 96.0;

// A length in 96-dpi pixels as millimetres.
constexpr double px(double pixeles)
{
    return pixeles * mmPorPixel;
}

// A box given in 96-dpi pixels (left, top, width, height), in millimetres.
inline QRectF rectPx(double x, double y, double ancho, double alto)
{
    return QRectF(px(x), px(y), px(ancho), px(alto));
}

// A box given in millimetres.
inline QRectF rectMm(double x, double y, double ancho, double alto)
{
    return QRectF(x, y, ancho, alto);
}

// A font asked for by family name. A family the system lacks is replaced by a metric-compatible
// one (Arial, Times New Roman: Liberation; Book Antiqua: a Palatino-like face) or, failing
// that, by fontconfig's choice; it never fails.
struct FuenteInforme
{
    QString familia = QStringLiteral("Arial");
    double puntos = 10;
    bool negrita = false;
    bool cursiva = false;
    bool subrayado = false;

    [[nodiscard]] QFont qfont() const;
    friend bool operator==(const FuenteInforme &, const FuenteInforme &) = default;
};

// What the value of an element is computed from while the report is laid out.
struct ContextoInforme
{
    const TablaResultado *datos = nullptr; // rows of the band being laid out; nullptr: none
    qsizetype fila = -1; // current row of datos; -1: none
    int pagina = 0; // 1-based number of the page the band lands on
    int paginas = 0; // number of pages; 0 during the first pass

    // The column of the current row as text ("" for NULL, an unknown column or no row).
    [[nodiscard]] QString campo(QStringView columna) const;
    // The column of the current row as a number (0 for NULL, an unknown column or no row).
    [[nodiscard]] double numero(QStringView columna) const;
};

// Computes the text of an element. Lambdas that join texts must return QString explicitly.
using ValorInforme = std::function<QString(const ContextoInforme &)>;

enum class TipoElemento { Texto, Linea, Rectangulo, Imagen, CodigoBarras, CodigoQr };

// How a picture fills its box: at its pixel size taken as 96-dpi pixels from the box's
// top-left corner (the box takes that size), scaled to fit keeping its proportions, or
// stretched over the whole box.
enum class ModoImagen { Natural, Ajustada, Estirada };

// Which sides of a text's box are framed.
struct Bordes
{
    bool izquierda = false;
    bool arriba = false;
    bool derecha = false;
    bool abajo = false;

    static constexpr Bordes todos() { return {true, true, true, true}; }
    [[nodiscard]] bool alguno() const { return izquierda || arriba || derecha || abajo; }
    friend bool operator==(const Bordes &, const Bordes &) = default;
};

// One thing drawn in a band.
//  - Texto: `texto` (or what `valor` computes) in `fuente`; explicit "\n" break lines; with
//    ajusteLinea the text also wraps at the box's width; with crece the box, and its band,
//    grow to hold every line; otherwise lines beyond the box are still drawn (never cut). With
//    unaLinea the text is one line instead: line breaks become blanks and the characters that
//    do not fit in the box's width are left out. A framed side keeps the text one pixel plus
//    the pen's width away from it.
//  - Linea: a segment through the middle of the box, horizontal when the box is wider than
//    tall, otherwise vertical, `grosor` thick.
//  - Rectangulo: the box filled with `relleno` and outlined with a pen of `grosor` kept inside
//    it (grosor 0: no outline); with `marco` set, only those sides are outlined.
//  - Imagen: the picture file named by `texto`; a file that cannot be read is not drawn.
//  - CodigoBarras: the EAN-13 or EAN-8 code in `texto` drawn as rectangles, one module
//    `anchoModulo` wide, in the article drawing's geometry measured in modules from the box's
//    top-left corner: module i at x = 11 + i, bars from y = 10 to 50 and guard bars to 55,
//    digits under the bars from y = 50. A code that cannot be encoded is not drawn.
//  - CodigoQr: `texto` as a QR symbol (error correction level M) filling the square box, each
//    module a sharp square; the quiet zone is the caller's room around the box.
struct ElementoInforme
{
    TipoElemento tipo = TipoElemento::Texto;
    QString nombre = {}; // names the element in the page model ("lblTitulo")
    QRectF caja = {}; // mm, from the band's top-left corner
    QString texto = {};
    ValorInforme valor = {}; // when set, gives `texto` at layout time
    FuenteInforme fuente = {};
    Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignTop;
    bool ajusteLinea = false;
    bool unaLinea = false;
    bool crece = false;
    // The box's width becomes the widest line's (plus the room of framed sides), keeping the
    // edge the alignment names (the right edge for right-aligned text, the centre for centred
    // text).
    bool anchoAlTexto = false;
    // The box keeps its distance to the band's bottom when the band grows (frames, rules).
    bool estirar = false;
    Bordes marco = {};
    double grosor = px(1); // mm: frames, lines, outlines
    QColor color = Qt::black; // text and pen
    QColor relleno = {}; // background; invalid: none
    ModoImagen modoImagen = ModoImagen::Natural;
    double anchoModulo = px(1); // mm
    bool visible = true;
};

// Element builders; the fields they do not take can be set on the result.
[[nodiscard]] ElementoInforme elementoTexto(const QRectF &caja, const QString &texto,
                                            const FuenteInforme &fuente = {},
                                            Qt::Alignment alineacion = Qt::AlignLeft);
// The text of column `columna` of the band's current row; with `formato`, the column read as
// a number in that display format (formatearNumero).
[[nodiscard]] ElementoInforme elementoCampo(const QRectF &caja, const QString &columna,
                                            const FuenteInforme &fuente = {},
                                            Qt::Alignment alineacion = Qt::AlignLeft,
                                            const QString &formato = {});
[[nodiscard]] ElementoInforme elementoCalculado(const QRectF &caja, ValorInforme valor,
                                                const FuenteInforme &fuente = {},
                                                Qt::Alignment alineacion = Qt::AlignLeft);
[[nodiscard]] ElementoInforme elementoLinea(const QRectF &caja, double grosor);
[[nodiscard]] ElementoInforme elementoRectangulo(const QRectF &caja, double grosor,
                                                 const QColor &relleno = {});
[[nodiscard]] ElementoInforme elementoImagen(const QRectF &caja, const QString &fichero,
                                             ModoImagen modo = ModoImagen::Natural);
// A barcode whose drawing surface starts at `origen`; its box is the code's width plus eleven
// modules of margin on each side, by 67 modules.
[[nodiscard]] ElementoInforme elementoCodigoBarras(QPointF origen, const QString &codigo,
                                                   double anchoModulo = px(1));

// A QR symbol of `texto` in the square box.
[[nodiscard]] ElementoInforme elementoCodigoQr(const QRectF &caja, const QString &texto);

// Values for page numbers: "2", "3" and "2/3".
[[nodiscard]] ValorInforme valorPagina();
[[nodiscard]] ValorInforme valorPaginas();
[[nodiscard]] ValorInforme valorPaginaDeTotal();

enum class TipoBanda {
    Fondo, // elements of every page, from the printable area's top-left corner
    CabeceraPagina,
    Titulo,
    CabeceraColumnas,
    CabeceraGrupo,
    Detalle,
    PieGrupo,
    PieDetalle,
    Resumen,
    PiePagina,
};

// A horizontal strip as wide as the printable area. Its height is the least it takes; texts
// that grow make it taller. A band is never split across pages.
struct Banda
{
    TipoBanda tipo = TipoBanda::Detalle;
    QString nombre = {};
    double alto = 0; // mm
    std::vector<ElementoInforme> elementos = {};
    bool visible = true;
    // Sides of the band framed at its final height (a row's rule under a grown text).
    Bordes marco = {};
    double grosorMarco = px(1);

    // Adds an element and returns it, for further settings.
    ElementoInforme &anadir(ElementoInforme elemento);
    // The first element of that name, or nullptr.
    [[nodiscard]] ElementoInforme *elemento(QStringView nombre);
};

// Rows with the same key one after another form a group, opened by its header and closed by
// its footer.
struct GrupoInforme
{
    ValorInforme clave;
    std::optional<Banda> cabecera = {};
    std::optional<Banda> pie = {};
};

// A run of data rows: the column header, one detail band per row (with its groups) and a
// closing band. The column header is printed even without rows, is kept on the page of the
// first row and, with repetirCabecera, printed again at the top of each page the rows go on.
struct SeccionDatos
{
    QString nombre = {};
    const TablaResultado *datos = nullptr; // not owned; must outlive the layout
    std::optional<Banda> cabeceraColumnas = {};
    bool repetirCabecera = true;
    std::vector<GrupoInforme> grupos = {}; // outermost first
    Banda detalle = {};
    std::optional<Banda> pie = {}; // after the last row, with the last row as current
};

// A whole report. Bands outside the sections see row 0 of `datos` (the report's header row).
// Order on the paper: page header on each page; the title once; each section in turn; the
// summary once at the end (with resumenAlPie at the bottom of the last page); the page footer
// at the bottom of each page.
struct Informe
{
    QString nombre = {}; // document name of the print job and of the preview
    QPageSize tamano = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientacion = QPageLayout::Portrait;
    QMarginsF margenes = {}; // mm
    const TablaResultado *datos = nullptr; // not owned; must outlive the layout
    std::vector<ElementoInforme> fondo = {};
    std::optional<Banda> cabeceraPagina = {};
    bool cabeceraEnPrimeraPagina = true;
    std::optional<Banda> titulo = {};
    std::vector<SeccionDatos> secciones = {};
    std::optional<Banda> resumen = {};
    bool resumenAlPie = false;
    std::optional<Banda> piePagina = {};

    // Paper size in mm in the report's orientation.
    [[nodiscard]] QSizeF papel() const;
    // The paper inside the margins, in mm from the paper's top-left corner.
    [[nodiscard]] QRectF areaImprimible() const;
};

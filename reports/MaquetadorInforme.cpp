/*
 * Lays out a report definition into pages by running whole layout passes. maquetar runs a first
 * Pasada with the page count unknown (0), then reruns it with the count the previous pass produced
 * until that count stops changing. A pass walks the title, each data section and the summary from
 * top to bottom. For each band, preparar turns the definition into page elements for the current
 * data row and page (texts evaluated, wrapped and cut, boxes grown) and returns the band's final
 * height; colocar then moves those elements to their place on the paper. All text measuring goes
 * through one shared 1200 dpi image.
 */
#include "MaquetadorInforme.h"

#include "CodigoEan.h"
#include "TablaResultado.h"

#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QTextLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Resolution every text is measured at; aMm and aPuntos convert at this rate, so 25.4 mm is 1200
// points and 600 points is 12.7 mm.
constexpr double dpiMedida = 1200;
// Lengths below this are rounding noise, mm.
constexpr double tolerancia = 1e-6;

// The surface texts are measured on.
const QImage &dispositivoMedida()
{
    // Built once, on first use; the 1×1 image only carries the resolution, 1200 / 0.0254 ≈ 47244
    // dots per metre.
    static const QImage imagen = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int puntosPorMetro = qRound(dpiMedida / 0.0254);
        i.setDotsPerMeterX(puntosPorMetro);
        i.setDotsPerMeterY(puntosPorMetro);
        return i;
    }();
    return imagen;
}

double aMm(double puntos)
{
    return puntos * 25.4 / dpiMedida;
}

double aPuntos(double mm)
{
    return mm * dpiMedida / 25.4;
}

// Only trailing whitespace is removed, leading blanks stay; an all-blank text becomes empty.
QString sinBlancosFinales(QString texto)
{
    qsizetype fin = texto.size();
    while (fin > 0 && texto.at(fin - 1).isSpace())
        --fin;
    texto.truncate(fin);
    return texto;
}

// A band with its texts computed and its final height, elements still relative to the band.
struct BandaPreparada
{
    // Starts as the band's designed height and only ever grows, up to the tallest grown element
    // plus the gap below it.
    double alto = 0;
    std::vector<ElementoPagina> elementos;
};

// Computes the elements of a band `altoBanda` high for `contexto`: texts, line breaks, grown
// and fitted boxes, pictures that exist and codes that can be encoded.
BandaPreparada preparar(const std::vector<ElementoInforme> &elementos, double altoBanda,
                        TipoBanda tipo, const ContextoInforme &contexto)
{
    BandaPreparada r;
    r.alto = altoBanda;
    for (const ElementoInforme &e : elementos) {
        if (!e.visible)
            continue;
        ElementoPagina p;
        // Copies every definition field into the element's base part. Clearing valor afterwards
        // leaves only the text computed for this context; without a value function the
        // definition's own text is kept.
        static_cast<ElementoInforme &>(p) = e;
        p.valor = {};
        p.banda = tipo;
        p.fila = contexto.fila;
        if (e.valor)
            p.texto = e.valor(contexto);

        switch (e.tipo) {
        case TipoElemento::Texto: {
            // Room for the pen of framed sides, which the text keeps away from.
            const double sangria = p.grosor + px(1);
            const double sangrias
                    = (p.marco.izquierda ? sangria : 0) + (p.marco.derecha ? sangria : 0);
            // The width is floored at tolerancia because lineasTexto treats 0 or less as "do not
            // wrap", which would let a too-narrow box print its whole text; ajusteLinea false
            // passes 0 on purpose.
            if (p.unaLinea)
                p.lineas = QStringList {MaquetadorInforme::lineaCortada(
                        p.texto, p.fuente, std::max(p.caja.width() - sangrias, tolerancia))};
            else
                p.lineas = MaquetadorInforme::lineasTexto(
                        p.texto, p.fuente,
                        p.ajusteLinea ? std::max(p.caja.width() - sangrias, tolerancia) : 0);
            // The box shrinks or widens to the widest line plus the side indents, keeping its
            // anchor: a right-aligned box 50 mm wide whose text needs 30 mm moves right by 20 mm,
            // a centred one by 10 mm, and any other keeps its left edge.
            if (p.anchoAlTexto) {
                double ancho = sangrias;
                for (const QString &linea : std::as_const(p.lineas))
                    ancho = std::max(ancho,
                                     sangrias + MaquetadorInforme::anchoTexto(linea, p.fuente));
                const double antes = p.caja.width();
                p.caja.setWidth(ancho);
                if (p.alineacion & Qt::AlignRight)
                    p.caja.translate(antes - ancho, 0);
                else if (p.alineacion & Qt::AlignHCenter)
                    p.caja.translate((antes - ancho) / 2, 0);
            }
            // Only grows. The element's original gap below it is kept: in a 20 mm band, an element
            // at 5–15 mm that needs 12 mm ends at 17 mm, so the band becomes 17 + 5 = 22 mm.
            if (p.crece) {
                const double necesario = static_cast<double>(p.lineas.size())
                        * MaquetadorInforme::altoLinea(p.fuente);
                if (necesario > p.caja.height()) {
                    const double margenInferior = std::max(0.0, altoBanda - e.caja.bottom());
                    p.caja.setHeight(necesario);
                    r.alto = std::max(r.alto, p.caja.bottom() + margenInferior);
                }
            }
            break;
        }
        case TipoElemento::Imagen: {
            // texto is a file path here. An empty or unreadable one drops the element through
            // continue, so it never reaches the page.
            QImageReader lector(p.texto);
            if (p.texto.isEmpty() || !lector.canRead())
                continue;
            if (p.modoImagen == ModoImagen::Natural) {
                const QSize tamano = lector.size();
                if (tamano.isValid())
                    p.caja.setSize(QSizeF(px(tamano.width()), px(tamano.height())));
            }
            break;
        }
        case TipoElemento::CodigoBarras: {
            // An empty pattern means the text cannot be encoded; the element is dropped. The width
            // is the pattern's module count plus 22, times the module width: 10 modules at 0.5 mm
            // give 16 mm.
            const QString patron = patronModulosEan(p.texto);
            if (patron.isEmpty())
                continue;
            p.caja.setWidth((static_cast<double>(patron.size()) + 22) * p.anchoModulo);
            p.lineas = {p.texto};
            break;
        }
        case TipoElemento::CodigoQr:
            if (p.texto.isEmpty())
                continue;
            p.lineas = {p.texto};
            break;
        case TipoElemento::Linea:
        case TipoElemento::Rectangulo:
            break;
        }
        r.elementos.push_back(std::move(p));
    }
    // When the band grew, every element marked estirar grows by the same amount, so it still
    // reaches the band's new bottom.
    const double extra = r.alto - altoBanda;
    if (extra > tolerancia) {
        for (ElementoPagina &p : r.elementos) {
            if (p.estirar)
                p.caja.setHeight(p.caja.height() + extra);
        }
    }
    return r;
}

BandaPreparada preparar(const Banda &banda, const ContextoInforme &contexto)
{
    return preparar(banda.elementos, banda.alto, banda.tipo, contexto);
}

// One layout pass with a known (or, in the first pass, unknown: 0) number of pages.
class Pasada
{
public:
    // area_ is the printable area in mm from the paper's corner; every band spans its full width.
    Pasada(const Informe &informe, int paginas)
        : informe_(informe)
        , paginas_(paginas)
        , area_(informe.areaImprimible())
    {
        modelo_.nombre = informe.nombre;
        modelo_.disposicion = QPageLayout(informe.tamano, informe.orientacion, informe.margenes,
                                          QPageLayout::Millimeter);
    }

    // Title, sections and summary in that order; the last page's footer is placed by the final
    // cerrarPagina. modelo_ is moved out, so a Pasada runs only once.
    ModeloPaginas ejecutar()
    {
        abrirPagina();
        if (informe_.titulo)
            poner(*informe_.titulo, contextoInforme());
        for (const SeccionDatos &seccion : informe_.secciones)
            ponerSeccion(seccion);
        if (informe_.resumen)
            ponerResumen(*informe_.resumen);
        cerrarPagina();
        return std::move(modelo_);
    }

private:
    // The open page is already in the vector, so this is the 1-based number of the current page.
    int pagina() const { return static_cast<int>(modelo_.paginas.size()); }

    ContextoInforme contexto(const TablaResultado *datos, qsizetype fila) const
    {
        ContextoInforme c;
        c.datos = datos;
        // Rows outside the table, or no table at all, become -1: with 3 rows, row 3 gives -1.
        c.fila = datos && fila >= 0 && fila < datos->filas() ? fila : -1;
        c.pagina = pagina();
        c.paginas = paginas_;
        return c;
    }

    ContextoInforme contextoInforme() const { return contexto(informe_.datos, 0); }

    // Elements are copied and shifted from band-relative to paper coordinates. A framed band gets
    // an extra rectangle named after the band plus "Marco", appended after its elements so it is
    // painted over them.
    void colocar(const BandaPreparada &preparada, const Banda &banda, qsizetype fila, double y)
    {
        PaginaInforme &p = modelo_.paginas.back();
        p.bandas.push_back({banda.tipo, banda.nombre,
                            QRectF(area_.left(), y, area_.width(), preparada.alto), fila});
        for (ElementoPagina e : preparada.elementos) {
            e.caja.translate(area_.left(), y);
            p.elementos.push_back(std::move(e));
        }
        if (banda.marco.alguno()) {
            ElementoPagina marco;
            static_cast<ElementoInforme &>(marco) = elementoRectangulo(
                    QRectF(area_.left(), y, area_.width(), preparada.alto), banda.grosorMarco);
            marco.nombre = banda.nombre + u"Marco"_s;
            marco.marco = banda.marco;
            marco.banda = banda.tipo;
            marco.fila = fila;
            p.elementos.push_back(std::move(marco));
        }
    }

    // The page is added first so that pagina() and every context built here already show the new
    // page's number.
    void abrirPagina()
    {
        modelo_.paginas.emplace_back();
        const ContextoInforme c = contextoInforme();
        // The background is laid out against the whole printable height and placed before anything
        // else, so it is painted underneath.
        if (!informe_.fondo.empty()) {
            BandaPreparada fondo = preparar(informe_.fondo, area_.height(), TipoBanda::Fondo, c);
            PaginaInforme &p = modelo_.paginas.back();
            for (ElementoPagina e : fondo.elementos) {
                e.caja.translate(area_.topLeft());
                p.elementos.push_back(std::move(e));
            }
        }
        y_ = area_.top();
        // The page header and a repeated column header leave the page counted as empty, so the
        // first body band always goes on this page.
        vacia_ = true;
        if (informe_.cabeceraPagina && informe_.cabeceraPagina->visible
            && (pagina() > 1 || informe_.cabeceraEnPrimeraPagina)) {
            const BandaPreparada cabecera = preparar(*informe_.cabeceraPagina, c);
            colocar(cabecera, *informe_.cabeceraPagina, c.fila, y_);
            y_ += cabecera.alto;
        }
        limite_ = area_.bottom();
        pie_.reset();
        // The footer is prepared now only to lower limite_ by its height; it is placed when the
        // page closes.
        if (informe_.piePagina && informe_.piePagina->visible) {
            pie_ = preparar(*informe_.piePagina, c);
            limite_ -= pie_->alto;
        }
        // A column header repeats only while one of its section's rows is being placed, and it
        // shows that row.
        if (seccionEnCurso_ && seccionEnCurso_->repetirCabecera && seccionEnCurso_->cabeceraColumnas
            && seccionEnCurso_->cabeceraColumnas->visible) {
            const Banda &cabecera = *seccionEnCurso_->cabeceraColumnas;
            const BandaPreparada preparada
                    = preparar(cabecera, contexto(seccionEnCurso_->datos, filaEnCurso_));
            colocar(preparada, cabecera, filaEnCurso_, y_);
            y_ += preparada.alto;
        }
    }

    void cerrarPagina()
    {
        // The footer is pinned to the bottom of the printable area, whatever height the body
        // reached.
        if (pie_)
            colocar(*pie_, *informe_.piePagina, contextoInforme().fila,
                    area_.bottom() - pie_->alto);
    }

    void nuevaPagina()
    {
        cerrarPagina();
        abrirPagina();
    }

    // An empty page accepts any band, so a band taller than the page overflows instead of opening
    // blank pages forever.
    bool cabe(double alto) const { return vacia_ || y_ + alto <= limite_ + tolerancia; }

    // Height `banda` takes for `c`, or 0 when it is hidden.
    double altoDe(const std::optional<Banda> &banda, const ContextoInforme &c) const
    {
        return banda && banda->visible ? preparar(*banda, c).alto : 0;
    }

    // Places a band at the current height, on a new page when it does not fit together with
    // `siguiente` mm of what must stay with it.
    void poner(const Banda &banda, const ContextoInforme &c, double siguiente = 0)
    {
        if (!banda.visible)
            return;
        // After a page break the band is prepared again, because its texts may show the page
        // number.
        BandaPreparada preparada = preparar(banda, c);
        if (!cabe(preparada.alto + siguiente)) {
            nuevaPagina();
            ContextoInforme enNueva = c;
            enNueva.pagina = pagina();
            preparada = preparar(banda, enNueva);
        }
        colocar(preparada, banda, c.fila, y_);
        y_ += preparada.alto;
        vacia_ = false;
    }

    void ponerSeccion(const SeccionDatos &seccion)
    {
        const qsizetype filas = seccion.datos ? seccion.datos->filas() : 0;
        // One key per group for a row; a group without a key function always yields an empty key,
        // so it never breaks.
        const auto claves = [&](qsizetype fila) {
            QStringList lista;
            const ContextoInforme c = contexto(seccion.datos, fila);
            for (const GrupoInforme &g : seccion.grupos)
                lista << (g.clave ? g.clave(c) : QString());
            return lista;
        };
        // What must share the page with the bands that open row `fila`: its detail band.
        const auto altoDetalle = [&](qsizetype fila) {
            return seccion.detalle.visible
                    ? preparar(seccion.detalle, contexto(seccion.datos, fila)).alto
                    : 0.0;
        };

        // The column header is placed before seccionEnCurso_ is set, so a page break it causes
        // itself does not repeat it. It must share its page with the first row's group headers and
        // detail or, in an empty section, with the section footer.
        filaEnCurso_ = filas > 0 ? 0 : -1;
        if (seccion.cabeceraColumnas) {
            double siguiente = 0;
            if (filas > 0) {
                const ContextoInforme c = contexto(seccion.datos, 0);
                for (const GrupoInforme &g : seccion.grupos)
                    siguiente += altoDe(g.cabecera, c);
                siguiente += altoDetalle(0);
            } else {
                siguiente = altoDe(seccion.pie, contexto(seccion.datos, -1));
            }
            poner(*seccion.cabeceraColumnas, contexto(seccion.datos, filaEnCurso_), siguiente);
        }
        seccionEnCurso_ = &seccion;

        QStringList anteriores;
        for (qsizetype fila = 0; fila < filas; ++fila) {
            filaEnCurso_ = fila;
            const QStringList actuales = claves(fila);
            qsizetype nivel = 0;
            // nivel is the first group whose key changed. With keys [A, x] then [A, y], nivel is 1
            // and only the inner footer closes; with [A, x] then [B, x], nivel is 0 and both
            // close, inner first, showing the previous row.
            if (fila > 0) {
                while (nivel < actuales.size() && actuales[nivel] == anteriores[nivel])
                    ++nivel;
                for (qsizetype g = actuales.size() - 1; g >= nivel; --g) {
                    const std::optional<Banda> &pie = seccion.grupos[static_cast<size_t>(g)].pie;
                    if (pie)
                        poner(*pie, contexto(seccion.datos, fila - 1));
                }
            }
            const ContextoInforme c = contexto(seccion.datos, fila);
            // Headers open from the changed level inward. Each one keeps on its page the deeper
            // headers and the row's detail, so no header is left alone at a page's foot. On row 0
            // nivel is 0, so every header opens.
            for (qsizetype g = nivel; g < actuales.size(); ++g) {
                const std::optional<Banda> &cabecera
                        = seccion.grupos[static_cast<size_t>(g)].cabecera;
                if (!cabecera)
                    continue;
                double siguiente = altoDetalle(fila);
                for (qsizetype h = g + 1; h < actuales.size(); ++h)
                    siguiente += altoDe(seccion.grupos[static_cast<size_t>(h)].cabecera, c);
                poner(*cabecera, c, siguiente);
            }
            poner(seccion.detalle, c);
            anteriores = actuales;
        }
        // After the last row, every group closes, innermost first, all showing the last row.
        if (filas > 0) {
            for (auto g = seccion.grupos.rbegin(); g != seccion.grupos.rend(); ++g) {
                if (g->pie)
                    poner(*g->pie, contexto(seccion.datos, filas - 1));
            }
        }
        // Cleared before the section footer, so a page break there does not repeat the column
        // header. With no rows the footer gets row -1 through contexto.
        seccionEnCurso_ = nullptr;
        if (seccion.pie)
            poner(*seccion.pie, contexto(seccion.datos, filas - 1));
    }

    void ponerResumen(const Banda &resumen)
    {
        if (!resumen.visible)
            return;
        // resumenAlPie pushes the summary down to sit right on the page footer: with limite_ 280
        // mm, a 30 mm summary and y_ at 120 mm, it is placed at 250 mm. If it does not fit, it
        // moves to a new page first.
        if (!informe_.resumenAlPie) {
            poner(resumen, contextoInforme());
            return;
        }
        BandaPreparada preparada = preparar(resumen, contextoInforme());
        if (!cabe(preparada.alto)) {
            nuevaPagina();
            preparada = preparar(resumen, contextoInforme());
        }
        y_ = std::max(y_, limite_ - preparada.alto);
        colocar(preparada, resumen, contextoInforme().fila, y_);
        y_ += preparada.alto;
        vacia_ = false;
    }

    const Informe &informe_;
    const int paginas_;
    const QRectF area_;
    ModeloPaginas modelo_;
    double y_ = 0; // top of the next band, mm from the paper's top
    double limite_ = 0; // top of the page footer
    bool vacia_ = true; // no body band on the page yet
    std::optional<BandaPreparada> pie_; // page footer of the open page
    const SeccionDatos *seccionEnCurso_ = nullptr; // whose column header repeats
    // Row the repeated column header shows on a new page.
    qsizetype filaEnCurso_ = -1;
};

} // namespace

MaquetadorInforme::MaquetadorInforme(const Informe &informe)
    : informe_(informe)
{ }

// Example: the first pass yields 3 pages; the pass told 3 also yields 3, and the loop stops. After
// four unsettled reruns the last pass is returned as it is.
ModeloPaginas MaquetadorInforme::maquetar() const
{
    ModeloPaginas modelo = Pasada(informe_, 0).ejecutar();
    // A count that changes the texts may change the layout; it settles at once in practice.
    for (int intento = 0; intento < 4; ++intento) {
        const int paginas = static_cast<int>(modelo.numeroPaginas());
        modelo = Pasada(informe_, paginas).ejecutar();
        if (modelo.numeroPaginas() == paginas)
            break;
    }
    return modelo;
}

QStringList MaquetadorInforme::lineasTexto(const QString &texto, const FuenteInforme &fuente,
                                           double ancho)
{
    // "\r\n" is replaced before a lone "\r", so a Windows break counts once, not twice.
    QString normalizado = texto;
    normalizado.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalizado.replace(u'\r', u'\n');
    const QStringList parrafos = normalizado.split(u'\n');
    if (ancho <= 0)
        return parrafos;

    QStringList lineas;
    const QFont qfuente = fuente.qfont();
    const double anchoPuntos = aPuntos(ancho);
    for (const QString &parrafo : parrafos) {
        // Empty paragraphs stay as empty lines, so blank lines keep their height; an empty text
        // gives one empty line.
        if (parrafo.isEmpty()) {
            lineas << parrafo;
            continue;
        }
        QTextLayout composicion(parrafo, qfuente, &dispositivoMedida());
        QTextOption opcion;
        opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        composicion.setTextOption(opcion);
        composicion.beginLayout();
        for (QTextLine linea = composicion.createLine(); linea.isValid();
             linea = composicion.createLine()) {
            // Each line takes the text from textStart for textLength characters, as the layout
            // broke it at the given width.
            linea.setLineWidth(anchoPuntos);
            lineas << sinBlancosFinales(parrafo.mid(linea.textStart(), linea.textLength()));
        }
        composicion.endLayout();
    }
    return lineas;
}

QString MaquetadorInforme::lineaCortada(const QString &texto, const FuenteInforme &fuente,
                                        double ancho)
{
    QString linea = texto;
    // Line breaks become blanks; "\r\n" is replaced first, so it gives one blank.
    linea.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    linea.replace(u'\r', u' ');
    linea.replace(u'\n', u' ');
    const QFontMetricsF medidas(fuente.qfont(), &dispositivoMedida());
    const double anchoPuntos = aPuntos(ancho);
    if (medidas.horizontalAdvance(linea) <= anchoPuntos)
        return linea;
    // The longest beginning that fits; a surrogate pair is never split.
    qsizetype cabe = 0;
    qsizetype sobra = linea.size();
    while (sobra - cabe > 1) {
        const qsizetype medio = (cabe + sobra) / 2;
        if (medidas.horizontalAdvance(linea.left(medio)) <= anchoPuntos)
            cabe = medio;
        else
            sobra = medio;
    }
    // Stepping back from a high surrogate keeps the pair whole.
    if (cabe > 0 && linea.at(cabe - 1).isHighSurrogate())
        --cabe;
    return linea.left(cabe);
}

double MaquetadorInforme::altoLinea(const FuenteInforme &fuente)
{
    // lineSpacing includes the font's leading, so this is the pitch from one line's top to the
    // next.
    return aMm(QFontMetricsF(fuente.qfont(), &dispositivoMedida()).lineSpacing());
}

double MaquetadorInforme::anchoTexto(const QString &linea, const FuenteInforme &fuente)
{
    return aMm(QFontMetricsF(fuente.qfont(), &dispositivoMedida()).horizontalAdvance(linea));
}

ModeloPaginas maquetarInforme(const Informe &informe)
{
    return MaquetadorInforme(informe).maquetar();
}

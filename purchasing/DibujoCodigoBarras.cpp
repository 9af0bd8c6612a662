/*
 * Renders an EAN-13 or EAN-8 code into a fixed 121×67 white image. patronModulosEan gives one
 * character per module; every non-'0' character becomes a one-pixel black column, and 'x' columns
 * run longer as guard bars. The digits are then drawn in groups under the bars, in a font sized so
 * that each group fits. An empty pattern leaves the image blank.
 */
#include "DibujoCodigoBarras.h"

#include "CodigoEan.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int ancho = 121;
constexpr int alto = 67;
constexpr int xPrimerModulo = 11;
constexpr int yBarras = 10;
constexpr int finBarra = 50; // first row below a bar
constexpr int finGuarda = 55; // first row below a guard bar
constexpr int yDigitos = 50;

// Where each group of digits starts, and how far it may reach before it would touch the next
// guard bar.
struct Grupo
{
    qsizetype desde;
    qsizetype cuantos;
    int x;
    int limite;
};

// For EAN-13, the first digit stands alone at x 3, left of the first module at x 11.
constexpr Grupo gruposEan13[] = {{0, 1, 3, 11}, {1, 6, 17, 57}, {7, 6, 63, 103}};
constexpr Grupo gruposEan8[] = {{0, 4, 16, 42}, {4, 4, 48, 75}};

// A small bitmap-like font whose groups of digits fit between the guard bars.
QFont fuenteDigitos(QStringView codigo, const Grupo *grupos, size_t n)
{
    QFont fuente(QStringLiteral("Sans Serif"));
    fuente.setStyleHint(QFont::SansSerif);
    fuente.setStyleStrategy(QFont::NoAntialias);
    // Tries 10 px down to 7 px. If no size fits, the font stays at 7 px, the last size set.
    for (int tamano = 10; tamano > 6; --tamano) {
        fuente.setPixelSize(tamano);
        const QFontMetrics medidas(fuente);
        bool cabe = true;
        for (size_t i = 0; i < n && cabe; ++i) {
            const Grupo &g = grupos[i];
            const QString texto = codigo.sliced(g.desde, g.cuantos).toString();
            cabe = g.x + medidas.horizontalAdvance(texto) <= g.limite;
        }
        if (cabe)
            break;
    }
    return fuente;
}

} // namespace

QImage dibujarCodigoBarras(QStringView codigo)
{
    QImage imagen(ancho, alto, QImage::Format_RGB32);
    imagen.fill(Qt::white);
    const QString patron = patronModulosEan(codigo);
    if (patron.isEmpty())
        return imagen;

    QPainter pintor(&imagen);
    for (qsizetype i = 0; i < patron.size(); ++i) {
        if (patron[i] == u'0')
            continue;
        const int fin = patron[i] == u'x' ? finGuarda : finBarra;
        // Module i sits at column 11 + i. A bar covers rows 10–49; a guard bar covers rows 10–54.
        pintor.fillRect(xPrimerModulo + static_cast<int>(i), yBarras, 1, fin - yBarras, Qt::black);
    }

    // Any length other than 13 is laid out as EAN-8.
    const bool trece = codigo.size() == 13;
    const Grupo *grupos = trece ? gruposEan13 : gruposEan8;
    const size_t n = trece ? std::size(gruposEan13) : std::size(gruposEan8);
    pintor.setFont(fuenteDigitos(codigo, grupos, n));
    pintor.setPen(Qt::black);
    // Puts the top of the glyphs at row 50, the first row below a normal bar.
    const int base = yDigitos + QFontMetrics(pintor.font()).ascent();
    for (size_t i = 0; i < n; ++i) {
        const Grupo &g = grupos[i];
        pintor.drawText(g.x, base, codigo.sliced(g.desde, g.cuantos).toString());
    }
    return imagen;
}

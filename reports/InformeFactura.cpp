/*
 * Builds the Informe for an invoice and for the three other kinds printed on its layout, without
 * reading the database. informeFactura assembles bands from the helpers in the first anonymous
 * namespace: a page header, an optional QR title band, a customer section, a lines section, a
 * summary kept at the page foot and a page footer. The customer and lines sections hold the
 * TablaResultado tables by address, so these must outlive the returned Informe. A delivery note
 * (Albaran) reuses every band but blanks or drops the company, description, tax and registry
 * texts. Each kind's words come from one table, searched by textosDe.
 */
#include "InformeFactura.h"

#include "Configuracion.h"
#include "Formatos.h"
#include "MaquetadorInforme.h"
#include "PiezasInforme.h"
#include "TablaResultado.h"

using namespace Qt::StringLiterals;

namespace {

// Money format with a positive and a negative pattern split by the semicolon, both ending in the
// euro sign.
const QString moneda = u",0.00 €;-,0.00 €"_s;
// Quantities and the grand total use the shared mask without a currency sign; the total's "€" is a
// separate label.
const QString mascara = mascaraImporte;
// The width of the page's body in 96-dpi pixels.
constexpr double anchoBanda = 698;

// For a delivery note every company line is still added but with an empty text, so the named
// elements exist in every kind while printing nothing; the last argument passed with it is false
// as well.
Banda cabeceraPagina(TipoDocumentoFactura tipo, const TablaResultado &cabecera,
                     const DatosConfiguracion &cfg)
{
    const bool albaran = tipo == TipoDocumentoFactura::Albaran;
    Banda b {.tipo = TipoBanda::CabeceraPagina, .nombre = u"cabeceraPagina"_s, .alto = px(170)};

    const std::vector<LineaEmpresa> lineasEmpresa {
            {u"lblPersona"_s, albaran ? QString() : cfg.empresaNombrePersona, 48},
            {u"lblCif"_s, albaran ? QString() : cfg.empresaCif, 67},
            {u"lblDireccion"_s, albaran ? QString() : cfg.empresaDireccion, 86},
            {u"lblPoblacion"_s,
             albaran ? QString()
                     : cfg.empresaCp + u' ' + cfg.empresaPoblacion + u' ' + cfg.empresaProvincia,
             104},
            {u"lblTelefono"_s, albaran ? QString() : cfg.empresaTelefono, 123},
    };
    (void)anadirCabeceraEmpresa(b, tituloTipoDocumento(tipo), cfg, lineasEmpresa, !albaran);

    anadirFechaYNumero(b, cabecera);

    // The description grows the header (on every page) rather than running into the lines.
    ElementoInforme &descripcion = b.anadir(
            nombrado(elementoTexto(rectPx(9, 143, 637, 25),
                                   albaran ? QString() : cfg.descripcionFactura.join(u'\n'),
                                   arial(8, false, true)),
                     u"lblDescripcion"_s));
    // Wrapping plus growth let a description of several configured lines, joined with newlines,
    // push the header taller instead of being clipped at 25.
    descripcion.ajusteLinea = true;
    descripcion.crece = true;
    // For a delivery note the element is both empty and hidden.
    descripcion.visible = !albaran;

    // The page number is computed at print time and right-aligned in the header's lower right
    // corner.
    b.anadir(nombrado(elementoCalculado(rectPx(648, 156, 42, 11), valorPaginaDeTotal(), arial(6),
                                        Qt::AlignRight),
                      u"lblPagina"_s));
    return b;
}

// The height is one caption line, the code's side, the quiet zone above and below, and a second
// line only when pie is non-empty: with the defaults lado 35, margen 4 and a footer, linea + 35 +
// 8 + linea.
Banda bandaQr(const BloqueQrFactura &qr)
{
    const double linea = px(16);
    const double pie = qr.pie.isEmpty() ? 0 : linea;
    Banda b {.tipo = TipoBanda::Titulo,
             .nombre = u"bandaQr"_s,
             .alto = linea + qr.lado + 2 * qr.margen + pie};
    ElementoInforme &texto = b.anadir(nombrado(
            elementoTexto(QRectF(px(9), px(2), px(680), linea - px(2)), qr.leyenda, arial(8)),
            u"lblLeyendaQr"_s));
    texto.unaLinea = true;
    // The square is inset by the quiet zone both from the left edge and from under the caption
    // line.
    const QRectF cuadro(px(9) + qr.margen, linea + qr.margen, qr.lado, qr.lado);
    // An empty text gives an outlined square of the same size, so the band's layout does not
    // depend on having the code's content.
    if (qr.texto.isEmpty())
        b.anadir(nombrado(elementoRectangulo(cuadro, px(1)), u"imgQr"_s));
    else
        b.anadir(nombrado(elementoCodigoQr(cuadro, qr.texto), u"imgQr"_s));
    if (!qr.pie.isEmpty()) {
        // The footer starts one margin below the square, inside the room reserved by 2 * margen.
        ElementoInforme &debajo = b.anadir(
                nombrado(elementoTexto(QRectF(px(9), cuadro.bottom() + qr.margen, px(680), linea),
                                       qr.pie, arial(8, true)),
                         u"lblPieQr"_s));
        debajo.unaLinea = true;
    }
    return b;
}

// A box with its caption in bold Arial 8 and its value in Arial 9 under it.
void casilla(Banda &b, const QString &caption, const QString &columna, double x, double y,
             double ancho, double alto)
{
    // The frame is named "rect" + column; the value is a field bound to the column, inset 4 on
    // each side and starting 16 down, under the 13-high caption, on one line.
    ElementoInforme &marco = b.anadir(elementoRectangulo(rectPx(x, y, ancho, alto), px(1)));
    marco.nombre = u"rect"_s + columna;
    b.anadir(elementoTexto(rectPx(x + 4, y + 2, ancho - 8, 13), caption, arial(8, true)));
    ElementoInforme &valor = b.anadir(
            elementoCampo(rectPx(x + 4, y + 16, ancho - 8, alto - 18), columna, arial(9)));
    valor.unaLinea = true;
}

Banda bandaCliente(const QString &titulo)
{
    Banda b {.tipo = TipoBanda::Detalle, .nombre = u"cliente"_s, .alto = px(140)};
    // Marked to stretch, like the address box below, which pairs with the growing address field.
    ElementoInforme &marco = b.anadir(elementoRectangulo(rectPx(6, 1, 684, 135), px(3)));
    marco.estirar = true;
    b.anadir(elementoTexto(rectPx(12, 7, 300, 19), titulo, arial(11, true)));
    // The NOMBRE box is bound to the column Cliente of the header row.
    casilla(b, u"NOMBRE"_s, u"Cliente"_s, 10, 30, 415, 38);
    // The tax number on the caption's line: its box is one line high.
    b.anadir(nombrado(elementoRectangulo(rectPx(429, 30, 257, 21), px(1)), u"rectCLCIF"_s));
    b.anadir(elementoTexto(rectPx(433, 34, 84, 13), u"C.I.F./N.I.F.:"_s, arial(8, true)));
    ElementoInforme &cif = b.anadir(elementoCampo(rectPx(519, 33, 163, 15), u"CLCIF"_s, arial(9)));
    cif.unaLinea = true;
    casilla(b, u"POBLACIÓN"_s, u"CLPOBLACION"_s, 429, 53, 257, 37);
    // The address over two lines; a longer one grows its box and the block.
    ElementoInforme &rectDireccion = b.anadir(
            nombrado(elementoRectangulo(rectPx(10, 74, 415, 58), px(1)), u"rectCLDIRECCION"_s));
    rectDireccion.estirar = true;
    b.anadir(elementoTexto(rectPx(14, 76, 400, 13), u"DIRECCIÓN"_s, arial(8, true)));
    ElementoInforme &direccion
            = b.anadir(elementoCampo(rectPx(14, 90, 405, 38), u"CLDIRECCION"_s, arial(9)));
    direccion.ajusteLinea = true;
    direccion.crece = true;
    // The postal code and province boxes sit beside the address at y 94, just under the POBLACIÓN
    // box (53 + 37 = 90).
    casilla(b, u"COD. POSTAL"_s, u"CLCP"_s, 429, 94, 80, 38);
    casilla(b, u"PROVINCIA"_s, u"CLPROVINCIA"_s, 511, 94, 175, 38);
    return b;
}

SeccionDatos seccionLineas(const TablaResultado &lineas)
{
    // The section's rows come from lineas by address; its column titles repeat on each page the
    // lines run to.
    SeccionDatos s {.nombre = u"lineas"_s, .datos = &lineas, .repetirCabecera = true};
    Banda titulos {
            .tipo = TipoBanda::CabeceraColumnas, .nombre = u"titulosLineas"_s, .alto = px(23)};
    // A grey bar across the whole body width, added before the captions so they are drawn on top
    // of it.
    titulos.anadir(elementoRectangulo(rectPx(0, 0, anchoBanda, 23), 0, QColor(192, 192, 192)));
    const FuenteInforme negrita = arial(10, true);
    titulos.anadir(elementoTexto(rectPx(5, 4, 70, 16), u"Nº PARTE"_s, negrita));
    titulos.anadir(elementoTexto(rectPx(77, 4, 200, 16), u"CONCEPTO"_s, negrita));
    titulos.anadir(elementoTexto(rectPx(418, 4, 86, 16), u"CANTIDAD"_s, negrita, Qt::AlignRight));
    titulos.anadir(elementoTexto(rectPx(516, 4, 56, 16), u"PRECIO"_s, negrita));
    titulos.anadir(elementoTexto(rectPx(574, 4, 52, 16), u"%Dto."_s, negrita));
    titulos.anadir(elementoTexto(rectPx(629, 4, 66, 16), u"IMPORTE"_s, negrita));
    s.cabeceraColumnas = std::move(titulos);

    Banda linea {.tipo = TipoBanda::Detalle, .nombre = u"linea"_s, .alto = px(18)};
    const FuenteInforme f = arial(8);
    // A line without a work order shows no number.
    ElementoInforme &parte = linea.anadir(elementoCalculado(
            rectPx(5, 2, 60, 14),
            [](const ContextoInforme &c) -> QString {
                const QString n = c.campo(u"numeroparte");
                return n == u"0"_s ? QString() : n;
            },
            f));
    parte.nombre = u"numeroparte"_s;
    parte.unaLinea = true;
    ElementoInforme &concepto
            = linea.anadir(elementoCampo(rectPx(80, 2, 329, 14), u"concepto"_s, f));
    concepto.ajusteLinea = true;
    concepto.crece = true;
    // Each number is named after its column and right-aligned on one line; porcentajedto passes an
    // empty format to numeroONada.
    const auto numero = [&](const QString &columna, double x, double ancho,
                            const QString &formato) {
        ElementoInforme &e = linea.anadir(elementoCalculado(
                rectPx(x, 2, ancho, 14), numeroONada(columna, formato), f, Qt::AlignRight));
        e.nombre = columna;
        e.unaLinea = true;
    };
    numero(u"cantidad"_s, 438, 66, mascara);
    numero(u"precio"_s, 508, 58, moneda);
    numero(u"porcentajedto"_s, 571, 40, QString());
    numero(u"importe"_s, 616, 73, moneda);
    s.detalle = std::move(linea);
    // An empty 16-high footer band leaves a gap after the last line.
    s.pie = Banda {.tipo = TipoBanda::PieDetalle, .nombre = u"finLineas"_s, .alto = px(16)};
    return s;
}

// The height comes from altoResumenFactura for the same two keys, so the band matches the blocks
// added below: with both shown, the remark box runs 73 to 103 and the footer box 118 to 160,
// inside 165.
Banda resumen(TipoDocumentoFactura tipo, const DatosConfiguracion &cfg)
{
    const bool albaran = tipo == TipoDocumentoFactura::Albaran;
    const bool sinPie = cfg.ocultarPieFactura;
    const bool sinObservacion = cfg.ocultarPieObservacion;
    Banda b {.tipo = TipoBanda::Resumen,
             .nombre = u"resumen"_s,
             .alto = px(altoResumenFactura(sinPie, sinObservacion))};

    // Each amount adds three elements at x: a bold caption at y 18 named "cap" + column, a box
    // from 34 to 67 named "rect" + column, and the right-aligned value inset 3, named by the
    // column.
    const auto importe = [&](const QString &caption, const QString &columna, double x, double ancho,
                             const QString &formato) {
        b.anadir(nombrado(elementoTexto(rectPx(x, 18, ancho + 20, 14), caption, arial(8, true)),
                          u"cap"_s + columna));
        b.anadir(
                nombrado(elementoRectangulo(rectPx(x, 34, ancho, 33), px(1)), u"rect"_s + columna));
        ElementoInforme &v = b.anadir(elementoCalculado(rectPx(x + 3, 42, ancho - 7, 16),
                                                        numeroONada(columna, formato), arial(9),
                                                        Qt::AlignRight));
        v.nombre = columna;
        v.unaLinea = true;
    };
    // Left edges 9, 55, 193, 338 and 389 keep the boxes clear of each other and of the total at
    // 542.
    importe(u"% Dto."_s, u"porcentajedescuento"_s, 9, 43, QString());
    importe(u"Importe Dto."_s, u"importedescuento"_s, 55, 110, moneda);
    // A delivery note shows no tax: the three amounts are left out, not covered.
    if (!albaran) {
        importe(u"Base imponible"_s, u"baseimponible"_s, 193, 116, moneda);
        importe(u"% I.V.A."_s, u"porcentajeiva"_s, 338, 43, QString());
        importe(u"Importe I.V.A."_s, u"importeiva"_s, 389, 130, moneda);
    }
    b.anadir(nombrado(elementoTexto(rectPx(542, 17, 150, 15), u"Importe total"_s, arial(9, true)),
                      u"capimportetotal"_s));
    b.anadir(nombrado(elementoRectangulo(rectPx(542, 34, 150, 33), px(1)), u"rectimportetotal"_s));
    // The total box ends at 669, just left of the "€" label at 673, both inside the frame that
    // ends at 692.
    ElementoInforme &total = b.anadir(elementoCalculado(rectPx(545, 41, 124, 18),
                                                        numeroONada(u"importetotal"_s, mascara),
                                                        arial(11, true), Qt::AlignRight));
    total.nombre = u"importetotal"_s;
    total.unaLinea = true;
    b.anadir(nombrado(elementoTexto(rectPx(673, 42, 15, 16), u"€"_s, arial(10, true)),
                      u"lblEuro"_s));

    // The company's remark, then the invoice's own footer.
    if (!sinObservacion) {
        b.anadir(nombrado(elementoRectangulo(rectPx(6, 73, 686, 30), px(1)),
                          u"rectObservacionEmpresa"_s));
        ElementoInforme &observacion = b.anadir(nombrado(
                elementoTexto(rectPx(10, 79, 678, 18), cfg.empresaObservacion, arial(10, true)),
                u"lblObservacionEmpresa"_s));
        observacion.unaLinea = true;
        // The frame is added whenever the remark block is on; only its text is hidden when the
        // configured remark is empty.
        observacion.visible = !cfg.empresaObservacion.isEmpty();
    }
    if (!sinPie) {
        // Without the remark block the footer moves up to 74, right under the amounts (which end
        // at 67).
        const double arriba = sinObservacion ? 74 : 118;
        ElementoInforme &marco = b.anadir(nombrado(
                elementoRectangulo(rectPx(6, arriba, 686, 42), px(1)), u"rectPieFactura"_s));
        marco.estirar = true;
        // The footer's text is the piefactura column of the data row; it wraps and grows, and its
        // frame is marked to stretch with it.
        ElementoInforme &pie = b.anadir(
                nombrado(elementoCampo(rectPx(10, arriba + 4, 678, 34), u"piefactura"_s, arial(8)),
                         u"lblPieFactura"_s));
        pie.ajusteLinea = true;
        pie.crece = true;
    }
    return b;
}

// The registry note is right-aligned and always ends at 691; it starts at 236 when the header
// shows a logo and at 18 otherwise, giving 455 or 673 of width.
Banda piePagina(TipoDocumentoFactura tipo, const DatosConfiguracion &cfg, bool conLogo)
{
    Banda b {.tipo = TipoBanda::PiePagina, .nombre = u"piePagina"_s, .alto = px(17)};
    const double x = conLogo ? 236 : 18;
    ElementoInforme &e = b.anadir(
            nombrado(elementoTexto(rectPx(x, 1, 691 - x, 13),
                                   tipo == TipoDocumentoFactura::Albaran ? QString()
                                                                         : cfg.empresaInscripcion,
                                   {.familia = u"Times New Roman"_s, .puntos = 7}, Qt::AlignRight),
                     u"lblInscripcion"_s));
    e.unaLinea = true;
    return b;
}

} // namespace

namespace {

// The words of each kind: in the program, on the paper, in the document's name.
struct TextosTipo
{
    TipoDocumentoFactura tipo;
    const char16_t *clave;
    const char16_t *titulo;
    const char16_t *nombre;
};

// Each kind appears once; the first entry also serves as the fallback in textosDe.
constexpr TextosTipo textosTipos[] = {
        {TipoDocumentoFactura::Factura, u"factura", u"FACTURA", u"Factura "},
        {TipoDocumentoFactura::Presupuesto, u"presupuesto", u"PRESUPUESTO", u"Presupuesto "},
        {TipoDocumentoFactura::Proforma, u"proforma", u"FACTURA PROFORMA", u"Factura proforma "},
        {TipoDocumentoFactura::Albaran, u"albaran", u"ALBARÁN", u"Albarán "},
};

const TextosTipo &textosDe(TipoDocumentoFactura tipo)
{
    for (const TextosTipo &t : textosTipos) {
        if (t.tipo == tipo)
            return t;
    }
    // A value not in the table gets the Factura words.
    return textosTipos[0];
}

} // namespace

QString claveTipoDocumento(TipoDocumentoFactura tipo)
{
    return QString::fromUtf16(textosDe(tipo).clave);
}

QString tituloTipoDocumento(TipoDocumentoFactura tipo)
{
    return QString::fromUtf16(textosDe(tipo).titulo);
}

QString nombreDocumentoFactura(TipoDocumentoFactura tipo, const QString &numero)
{
    return QString::fromUtf16(textosDe(tipo).nombre) + numero;
}

double altoResumenFactura(bool ocultarPieFactura, bool ocultarPieObservacion)
{
    // Both hidden 73, only the footer hidden 116, only the remark hidden 154, neither hidden 165.
    if (ocultarPieFactura)
        return ocultarPieObservacion ? 73 : 116;
    return ocultarPieObservacion ? 154 : 165;
}

Informe informeFactura(TipoDocumentoFactura tipo, const TablaResultado &cabecera,
                       const TablaResultado &lineas, const DatosConfiguracion &configuracion,
                       const OpcionesInformeFactura &opciones)
{
    Informe informe;
    // The name takes numero from the first header row; with no rows it is just the kind's word and
    // its trailing blank, e.g. "Factura ".
    informe.nombre = nombreDocumentoFactura(
            tipo, cabecera.filas() > 0 ? cabecera.texto(0, u"numero") : QString());
    informe.margenes = QMarginsF(12.7, 12.7, 12.7, 12.7);
    // The report's own data is the header table, the same one the customer section reads.
    informe.datos = &cabecera;

    // The rules down both sides of the body, on every page.
    const double alto = informe.areaImprimible().height();
    // Two 2-wide rules span the full printable height, one at 0 and one ending at anchoBanda,
    // behind every page's body.
    informe.fondo.push_back(
            nombrado(elementoLinea(QRectF(0, 0, px(2), alto), px(2)), u"reglaIzquierda"_s));
    informe.fondo.push_back(nombrado(
            elementoLinea(QRectF(px(anchoBanda - 2), 0, px(2), alto), px(2)), u"reglaDerecha"_s));

    Banda cabeceraBanda = cabeceraPagina(tipo, cabecera, configuracion);
    // Read before the band is moved out; it requires the header to contain an element named
    // imgLogo, and its visibility decides where the footer's note starts.
    const bool conLogo = cabeceraBanda.elemento(u"imgLogo")->visible;
    informe.cabeceraPagina = std::move(cabeceraBanda);
    informe.cabeceraEnPrimeraPagina = true;
    // Without QR options no title band is set.
    if (opciones.qr)
        informe.titulo = bandaQr(*opciones.qr);
    // The customer section is bound to the header table, so its detail band prints once for each
    // header row.
    informe.secciones.push_back({.nombre = u"cliente"_s,
                                 .datos = &cabecera,
                                 .detalle = bandaCliente(opciones.tituloTercero)});
    informe.secciones.push_back(seccionLineas(lineas));
    informe.resumen = resumen(tipo, configuracion);
    // Keeps the totals at the foot of the last page rather than right after the lines.
    informe.resumenAlPie = true;
    informe.piePagina = piePagina(tipo, configuracion, conLogo);
    return informe;
}

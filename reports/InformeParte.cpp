/*
 * Reads a work order and builds its printed report in two kinds, a work order (Parte) or a
 * delivery note (Albaran). leerDatosInformeParte fills the three tables of DatosInformeParte with
 * the queries from sentenciasInformeParte; informeParte turns them into bands. These are a page
 * header, a block with customer, place, times, technicians and hours, a tasks section, a materials
 * section, a summary with the customer's requests, and for a Parte a signature footer. Sections
 * hold pointers into datos, so it must outlive the report. The kinds differ in the lists' columns,
 * their closing boxes and where total hours appear.
 */
#include "InformeParte.h"

#include "Conexion.h"
#include "Configuracion.h"
#include "Formatos.h"
#include "PiezasInforme.h"
#include "UnidadProcedimientos.h"

#include <QTime>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The width of the page's body in 96-dpi pixels.
constexpr double anchoBanda = 698;
// The background of every column heading bar.
const QColor gris(192, 192, 192);

// A null value or one that is not a valid time prints empty; otherwise hours and minutes on a
// 24-hour clock, e.g. 09:05.
QString horaCorta(const QVariant &v)
{
    const QTime h = v.toTime();
    return v.isNull() || !h.isValid() ? QString() : h.toString(u"HH:mm"_s);
}

// Hours and amounts in this report all go through the shared importe mask, so hours print as a
// decimal number, not as a time.
QString importe(double valor)
{
    return formatearNumero(valor, mascaraImporte);
}

Banda cabeceraPagina(TipoInformeParte tipo, const TablaResultado &cabecera,
                     const DatosConfiguracion &cfg)
{
    Banda b {.tipo = TipoBanda::CabeceraPagina, .nombre = u"cabeceraPagina"_s, .alto = px(150)};
    // Returns whether the logo is shown; unlike the invoice header there is no tax number line.
    const bool logo = anadirCabeceraEmpresa(
            b, tituloInformeParte(tipo), cfg,
            {{u"lblPersona"_s, cfg.empresaNombrePersona, 48},
             {u"lblDireccion"_s, cfg.empresaDireccion, 67},
             {u"lblPoblacion"_s,
              cfg.empresaCp + u' ' + cfg.empresaPoblacion + u' ' + cfg.empresaProvincia, 86},
             {u"lblTelefono"_s, cfg.empresaTelefono, 105}});
    // Without the logo, the telephone line runs across the page under the date box.
    if (!logo) {
        // Widened only if the element is found.
        if (ElementoInforme *telefono = b.elemento(u"lblTelefono"))
            telefono->caja.setWidth(px(672));
    }

    anadirFechaYNumero(b, cabecera);
    // The page number sits at the bottom right, within the 150-high band (132 + 12 = 144).
    b.anadir(nombrado(elementoCalculado(rectPx(630, 132, 60, 12), valorPaginaDeTotal(), arial(7),
                                        Qt::AlignRight),
                      u"lblPagina"_s));
    return b;
}

// A caption in bold and its value beside it.
void etiquetaYValor(Banda &b, const QString &caption, double x, double y, double anchoCaption,
                    double anchoValor, const QString &valor, const QString &nombre)
{
    // The value starts 2 right of the caption and 1 higher, on one line and under the given name.
    b.anadir(elementoTexto(rectPx(x, y, anchoCaption, 15), caption, arial(8, true)));
    ElementoInforme &v = b.anadir(nombrado(
            elementoTexto(rectPx(x + anchoCaption + 2, y - 1, anchoValor, 16), valor, arial(9)),
            nombre));
    v.unaLinea = true;
}

// Only row 0 is read; with no rows every value is a null QVariant, so texts and times print empty
// and the hours print as 0 through the mask.
Banda bandaParte(const TablaResultado &cabecera, int tecnicos)
{
    Banda b {.tipo = TipoBanda::Detalle, .nombre = u"parte"_s, .alto = px(74)};
    b.anadir(nombrado(elementoRectangulo(rectPx(6, 2, 684, 68), px(2)), u"rectParte"_s));
    const auto valor = [&](const QString &columna) {
        return cabecera.filas() > 0 ? cabecera.valor(0, columna) : QVariant();
    };
    etiquetaYValor(b, u"CLIENTE:"_s, 12, 9, 62, 600, valor(u"Cliente"_s).toString(),
                   u"lblCliente"_s);
    etiquetaYValor(b, u"LUGAR:"_s, 12, 29, 62, 600, valor(u"ubicacion"_s).toString(),
                   u"lblLugar"_s);
    // Three rows at y 9, 29 and 49; the last one packs entry, exit, technicians and hours side by
    // side by their x.
    etiquetaYValor(b, u"ENTRADA:"_s, 12, 49, 62, 60, horaCorta(valor(u"horaentrada"_s)),
                   u"lblEntrada"_s);
    etiquetaYValor(b, u"SALIDA:"_s, 150, 49, 52, 60, horaCorta(valor(u"horasalida"_s)),
                   u"lblSalida"_s);
    etiquetaYValor(b, u"Nº TÉCNICOS:"_s, 290, 49, 84, 40, QString::number(tecnicos),
                   u"lblTecnicos"_s);
    // The hours come from the header's totalhoras column, not from the task lines.
    etiquetaYValor(b, u"Total horas:"_s, 460, 49, 76, 100,
                   importe(valor(u"totalhoras"_s).toDouble()), u"lblTotalHoras"_s);
    return b;
}

// A grey heading row: captions with their left edge, width and alignment.
struct Titulo
{
    const char16_t *texto;
    double x;
    double ancho;
    Qt::Alignment alineacion = Qt::AlignLeft;
};

// The grey bar spans the whole body width and is added first; each caption follows at y 4, 16
// high, in bold Arial 10.
Banda titulos(const QString &nombre, std::initializer_list<Titulo> columnas)
{
    Banda t {.tipo = TipoBanda::CabeceraColumnas, .nombre = nombre, .alto = px(23)};
    t.anadir(elementoRectangulo(rectPx(0, 0, anchoBanda, 23), 0, gris));
    for (const Titulo &c : columnas)
        t.anadir(elementoTexto(rectPx(c.x, 4, c.ancho, 16), QString::fromUtf16(c.texto),
                               arial(10, true), c.alineacion));
    return t;
}

// A growing field wraps and pushes the row taller; any other field stays on one line.
void campo(Banda &b, const QString &columna, double x, double ancho, bool crece = false)
{
    ElementoInforme &e = b.anadir(
            nombrado(elementoCampo(rectPx(x, 2, ancho, 14), columna, arial(8)), columna));
    if (crece) {
        e.ajusteLinea = true;
        e.crece = true;
    } else {
        e.unaLinea = true;
    }
}

// Right-aligned and named by its column; numeroONada with the shared mask formats each value.
void numero(Banda &b, const QString &columna, double x, double ancho)
{
    ElementoInforme &e = b.anadir(elementoCalculado(rectPx(x, 2, ancho, 14),
                                                    numeroONada(columna, mascaraImporte), arial(8),
                                                    Qt::AlignRight));
    e.nombre = columna;
    e.unaLinea = true;
}

// A bold box closing a list: its caption and its value.
Banda cierre(const QString &nombre, const QString &caption, const QString &valor,
             const QString &nombreValor)
{
    // The box runs from 468 to 690, flush with the right edge of the rows above; the caption sits
    // left and the value is right-aligned inside it.
    Banda b {.tipo = TipoBanda::PieDetalle, .nombre = nombre, .alto = px(32)};
    b.anadir(elementoRectangulo(rectPx(468, 4, 222, 24), px(2)));
    b.anadir(elementoTexto(rectPx(474, 8, 100, 16), caption, arial(10, true)));
    ElementoInforme &v = b.anadir(
            nombrado(elementoTexto(rectPx(576, 8, 108, 16), valor, arial(10, true), Qt::AlignRight),
                     nombreValor));
    v.unaLinea = true;
    return b;
}

SeccionDatos seccionTareas(TipoInformeParte tipo, const DatosInformeParte &datos)
{
    SeccionDatos s {.nombre = u"tareas"_s, .datos = &datos.tareas, .repetirCabecera = true};
    s.cabeceraColumnas = titulos(u"titulosTareas"_s,
                                 {{u"C.E.", 5, 80},
                                  {u"COD.", 90, 55},
                                  {u"DESCRIPCIÓN DEL TRABAJO", 150, 400},
                                  {u"HORAS", 610, 80, Qt::AlignRight}});
    Banda linea {.tipo = TipoBanda::Detalle, .nombre = u"tarea"_s, .alto = px(18)};
    campo(linea, u"codigoequipo"_s, 5, 80);
    campo(linea, u"codigotarea"_s, 90, 55);
    campo(linea, u"descripcion"_s, 150, 450, true);
    numero(linea, u"horas"_s, 610, 80);
    s.detalle = std::move(linea);
    // A delivery note closes the tasks with a total-hours box read from the header's totalhoras,
    // not summed from the tasks; a work order has only a 10-high gap and shows the total in the
    // summary instead.
    if (tipo == TipoInformeParte::Albaran) {
        const double horas = datos.cabecera.filas() > 0
                ? datos.cabecera.valor(0, u"totalhoras").toDouble()
                : 0;
        s.pie = cierre(u"finTareas"_s, u"Total horas:"_s, importe(horas), u"lblTotalHorasTareas"_s);
    } else {
        s.pie = Banda {.tipo = TipoBanda::PieDetalle, .nombre = u"finTareas"_s, .alto = px(10)};
    }
    return s;
}

SeccionDatos seccionMateriales(TipoInformeParte tipo, const DatosInformeParte &datos)
{
    const bool albaran = tipo == TipoInformeParte::Albaran;
    SeccionDatos s {.nombre = u"materiales"_s, .datos = &datos.materiales, .repetirCabecera = true};
    // A delivery note adds quantity, price and amount columns and narrows the material name to
    // 270; a work order shows the quantity only and widens the name to 420.
    if (albaran)
        s.cabeceraColumnas = titulos(u"titulosMateriales"_s,
                                     {{u"C.A.", 5, 80},
                                      {u"COD.", 90, 55},
                                      {u"MATERIAL EMPLEADO", 150, 270},
                                      {u"CANT.", 425, 70, Qt::AlignRight},
                                      {u"PRECIO", 505, 85, Qt::AlignRight},
                                      {u"IMPORTE", 600, 90, Qt::AlignRight}});
    else
        s.cabeceraColumnas = titulos(u"titulosMateriales"_s,
                                     {{u"C.A.", 5, 80},
                                      {u"COD.", 90, 55},
                                      {u"MATERIAL EMPLEADO", 150, 420},
                                      {u"CANTIDAD", 590, 100, Qt::AlignRight}});
    Banda linea {.tipo = TipoBanda::Detalle, .nombre = u"material"_s, .alto = px(18)};
    campo(linea, u"numalbaran"_s, 5, 80);
    campo(linea, u"codigomaterial"_s, 90, 55);
    campo(linea, u"Material"_s, 150, albaran ? 270 : 420, true);
    if (albaran) {
        numero(linea, u"unidades"_s, 425, 70);
        numero(linea, u"precio"_s, 505, 85);
        numero(linea, u"importe"_s, 600, 90);
        // The materials total is summed from the rows themselves, unlike the hours: amounts 10.5,
        // null and 4 give 14.5.
        double total = 0; // NULL counts as 0
        for (qsizetype i = 0; i < datos.materiales.filas(); ++i)
            total += datos.materiales.valor(i, u"importe").toDouble();
        s.pie = cierre(u"finMateriales"_s, u"Importe total"_s, importe(total),
                       u"lblImporteTotal"_s);
    } else {
        numero(linea, u"unidades"_s, 590, 100);
        s.pie = Banda {.tipo = TipoBanda::PieDetalle, .nombre = u"finMateriales"_s, .alto = px(10)};
    }
    s.detalle = std::move(linea);
    return s;
}

Banda resumen(TipoInformeParte tipo, const TablaResultado &cabecera)
{
    // For a work order the requests box narrows to 524 to leave room for the hours box at 540; for
    // a delivery note it spans 684, since its hours closed the tasks.
    const bool parte = tipo == TipoInformeParte::Parte;
    Banda b {.tipo = TipoBanda::Resumen, .nombre = u"resumen"_s, .alto = px(72)};
    ElementoInforme &marco = b.anadir(nombrado(
            elementoRectangulo(rectPx(6, 6, parte ? 524 : 684, 60), px(2)), u"rectPeticion"_s));
    marco.estirar = true;
    ElementoInforme &peticion = b.anadir(nombrado(
            elementoCampo(rectPx(12, 12, parte ? 512 : 672, 48), u"peticionescliente"_s, arial(9)),
            u"lblPeticion"_s));
    peticion.ajusteLinea = true;
    peticion.crece = true;
    if (parte) {
        b.anadir(elementoRectangulo(rectPx(540, 6, 150, 60), px(2)));
        b.anadir(elementoTexto(rectPx(546, 12, 138, 16), u"Total horas:"_s, arial(10, true)));
        ElementoInforme &horas = b.anadir(
                nombrado(elementoTexto(rectPx(546, 32, 138, 26),
                                       importe(cabecera.filas() > 0
                                                       ? cabecera.valor(0, u"totalhoras").toDouble()
                                                       : 0),
                                       arial(16, true), Qt::AlignRight),
                         u"lblTotalHorasFinal"_s));
        horas.unaLinea = true;
    }
    return b;
}

Banda piePagina()
{
    // Two side-by-side boxes, only the right one captioned "Fdo.:".
    Banda b {.tipo = TipoBanda::PiePagina, .nombre = u"piePagina"_s, .alto = px(80)};
    b.anadir(nombrado(elementoRectangulo(rectPx(6, 4, 330, 72), px(2)), u"rectConforme"_s));
    b.anadir(nombrado(elementoRectangulo(rectPx(360, 4, 330, 72), px(2)), u"rectFirma"_s));
    b.anadir(nombrado(elementoTexto(rectPx(366, 8, 60, 16), u"Fdo.:"_s, arial(9, true)),
                      u"lblFirma"_s));
    return b;
}

} // namespace

// Any kind other than Parte maps to the delivery note's word.
QString claveInformeParte(TipoInformeParte tipo)
{
    return tipo == TipoInformeParte::Parte ? u"parte"_s : u"albaran"_s;
}

QString tituloInformeParte(TipoInformeParte tipo)
{
    return tipo == TipoInformeParte::Parte ? u"PARTE DE TRABAJO"_s : u"ALBARÁN"_s;
}

QString nombreDocumentoParte(TipoInformeParte tipo, const QString &numero)
{
    return (tipo == TipoInformeParte::Parte ? u"Parte de trabajo "_s : u"Albarán "_s) + numero;
}

// Built once on the first call; the order is fixed: 0 the header, 1 the tasks, 2 the materials, as
// leerDatosInformeParte reads them.
const std::array<QString, 3> &sentenciasInformeParte()
{
    static const std::array<QString, 3> sentencias {
            // A left join: a work order whose customer is gone still prints its date, number
            // and hours.
            u"select f.*, c.nombre Cliente from partetrabajo f left join tercero c on "
            "f.codigocliente = c.codigo where f.codigo = :pCodigo"_s,
            u"select fd.* from partetrabajodetalle fd where fd.codigopartetrabajo = :pCodigo"_s,
            u"select fd.*, ma.nombre Material from partetrabajomaterial fd left join material ma "
            "on fd.codigomaterial = ma.codigo where fd.codigopartetrabajo = :pCodigo"_s};
    return sentencias;
}

ErrorBD leerDatosInformeParte(Conexion &conexion, qint64 codigo, DatosInformeParte &datos)
{
    // All three queries share the one parameter.
    const Parametros p {{u"pCodigo"_s, codigo}};
    const auto &sentencias = sentenciasInformeParte();
    // Stops at the first failing query and returns its error, so later queries are not run; a
    // default ErrorBD means all three succeeded.
    if (!conexion.consultar(sentencias[0], p, datos.cabecera)
        || !conexion.consultar(sentencias[1], p, datos.tareas)
        || !conexion.consultar(sentencias[2], p, datos.materiales))
        return conexion.ultimoError();
    return {};
}

Informe informeParte(TipoInformeParte tipo, const DatosInformeParte &datos,
                     const DatosConfiguracion &configuracion)
{
    Informe informe;
    const TablaResultado &cabecera = datos.cabecera;
    informe.nombre = nombreDocumentoParte(
            tipo, cabecera.filas() > 0 ? cabecera.texto(0, u"numero") : QString());
    informe.margenes = QMarginsF(12.7, 12.7, 12.7, 12.7);
    informe.datos = &cabecera;
    informe.cabeceraPagina = cabeceraPagina(tipo, cabecera, configuracion);
    informe.cabeceraEnPrimeraPagina = true;

    // The six technician columns tecnico1 to tecnico6 of row 0, all null when there is no row, are
    // counted by contarTecnicos against the configured value tecnicoIndeterminado.
    std::array<QVariant, 6> tecnicos;
    for (int i = 0; i < 6; ++i)
        tecnicos[static_cast<size_t>(i)] = cabecera.filas() > 0
                ? cabecera.valor(0, QString(u"tecnico"_s + QString::number(i + 1)))
                : QVariant();
    informe.secciones.push_back(
            {.nombre = u"parte"_s,
             .datos = &cabecera,
             .detalle
             = bandaParte(cabecera, contarTecnicos(tecnicos, configuracion.tecnicoIndeterminado))});
    informe.secciones.push_back(seccionTareas(tipo, datos));
    informe.secciones.push_back(seccionMateriales(tipo, datos));
    informe.resumen = resumen(tipo, cabecera);
    // Only a work order gets the signature footer; a delivery note has no page footer.
    if (tipo == TipoInformeParte::Parte)
        informe.piePagina = piePagina();
    return informe;
}

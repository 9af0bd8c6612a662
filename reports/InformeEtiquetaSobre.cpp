/*
 * Builds an envelope label as a one-band report and shows it in the preview on request.
 * imprimirEtiquetaTercero reads the third party's row and asks for confirmation with the text from
 * preguntaEtiquetaSobre. It then passes row 0 to informeEtiquetaSobre and sends the resulting
 * Informe through maquetarInforme to mostrarVistaPrevia. The label is a single title band as tall
 * as the printable area. It holds four sender lines and four recipient lines, placed by the two
 * position tables below.
 */
#include "InformeEtiquetaSobre.h"

#include "Configuracion.h"
#include "Formatos.h"
#include "MaquetadorInforme.h"
#include "Mensajes.h"
#include "TablaResultado.h"
#include "UnidadModuloDatos.h"
#include "VistaPreviaInforme.h"

using namespace Qt::StringLiterals;

namespace {

// Every one of the eight line boxes gets this width, whatever its text.
constexpr double anchoLinea = 152.1;

struct Linea
{
    const char16_t *nombre;
    double izquierda;
    double arriba;
};

// Each table pairs index by index with a text array built in informeEtiquetaSobre: entry i of
// remitente takes textosRemitente[i], so both must keep four entries in the same order. Sender
// lines step about 4.2 apart, matching the 4.2 box height passed for them.
constexpr Linea remitente[] = {{u"lblRemitente1", 10.8, 92.6},
                               {u"lblRemitente2", 10.8, 96.8},
                               {u"lblRemitente3", 10.8, 101.1},
                               {u"lblRemitente4", 10.8, 105.3}};
// Recipient lines step exactly 6.6 (151.9, 158.5, 165.1, 171.7), the same as their box height, so
// consecutive boxes touch without overlapping.
constexpr Linea destinatario[] = {{u"lblDestinatario1", 36.2, 151.9},
                                  {u"lblDestinatario2", 36.2, 158.5},
                                  {u"lblDestinatario3", 36.2, 165.1},
                                  {u"lblDestinatario4", 36.2, 171.7}};

} // namespace

Informe informeEtiquetaSobre(const TablaResultado &tercero, qsizetype fila,
                             const DatosConfiguracion &configuracion)
{
    Informe informe;
    informe.nombre = u"Etiqueta"_s;
    informe.orientacion = QPageLayout::Landscape;
    informe.margenes = QMarginsF(10, 10, 10, 10);

    const auto campo = [&](QStringView columna) {
        return tercero.texto(fila, columna);
    };
    const QString textosRemitente[]
            = {configuracion.empresaNombre, configuracion.empresaNombrePersona,
               configuracion.empresaDireccion,
               configuracion.empresaPoblacion + u" - "_s + configuracion.empresaProvincia};
    const QString textosDestinatario[]
            = {campo(u"nombre"), campo(u"direccion"),
               textoCodigoPostal(campo(u"cp")) + u"  "_s + campo(u"poblacion"),
               campo(u"provincia") + u"   ("_s + campo(u"pais") + u')'};

    Banda banda;
    banda.tipo = TipoBanda::Titulo;
    banda.nombre = u"bandaEtiqueta"_s;
    // The band fills the whole printable height, so each line sits at its absolute offset from the
    // tables.
    banda.alto = informe.areaImprimible().height();
    const auto poner
            = [&banda](const Linea &linea, const QString &texto, double puntos, double alto) {
                  ElementoInforme &e = banda.anadir(
                          elementoTexto(rectMm(linea.izquierda, linea.arriba, anchoLinea, alto),
                                        texto, {.familia = u"Arial"_s, .puntos = puntos}));
                  e.nombre = QString::fromUtf16(linea.nombre);
                  // Each line stays on its line of the envelope and inside its width.
                  e.unaLinea = true;
              };
    // The loop bound comes from the position table, and the text array is read with the same i, so
    // it must have at least as many entries.
    for (size_t i = 0; i < std::size(remitente); ++i)
        poner(remitente[i], textosRemitente[i], 9, 4.2);
    for (size_t i = 0; i < std::size(destinatario); ++i)
        poner(destinatario[i], textosDestinatario[i], 14, 6.6);
    informe.titulo = std::move(banda);
    return informe;
}

QString preguntaEtiquetaSobre(const QString &nombre)
{
    return u"Se va a imprimir la dirección del Tercero: "_s + u"\n\n"_s + nombre + u"\n\n"_s
            + u"  · Inserte un sobre en la impresora y pulse Aceptar."_s;
}

bool imprimirEtiquetaTercero(qint64 codigo, QWidget *padre)
{
    TablaResultado tercero;
    if (!md().bd.consultar(u"SELECT nombre, direccion, cp, poblacion, provincia, pais "
                           "FROM tercero WHERE codigo = :pCodigo"_s,
                           {{u"pCodigo"_s, codigo}}, tercero)) {
        mensajes().error(md().bd.ultimoError().texto);
        return false;
    }
    // A code with no row returns false without any message, unlike a failed query.
    if (tercero.vacia())
        return false;
    if (!mensajes().preguntaAceptarCancelar(preguntaEtiquetaSobre(tercero.texto(0, u"nombre"))))
        return false;
    // Only row 0 is used; the query selects by the single codigo.
    const Informe informe = informeEtiquetaSobre(tercero, 0, datosConfiguracion());
    mostrarVistaPrevia(maquetarInforme(informe), padre);
    return true;
}

#pragma once

#include "Informe.h"

#include <QString>

#include <optional>

class TablaResultado;
struct DatosConfiguracion;

// The printed customer invoice and the three documents printed on its layout: A4 portrait,
// margins 12.7 mm, the company's page header on every page, the customer block once, the
// lines with their titles repeated on every page they run to, the totals at the foot of the
// last page and the registry note in the page footer.

enum class TipoDocumentoFactura { Factura, Presupuesto, Proforma, Albaran };

// The kind's word in the program: "factura", "presupuesto", "proforma", "albaran".
[[nodiscard]] QString claveTipoDocumento(TipoDocumentoFactura tipo);
// The printed title: "FACTURA", "PRESUPUESTO", "FACTURA PROFORMA", "ALBARÁN".
[[nodiscard]] QString tituloTipoDocumento(TipoDocumentoFactura tipo);
// The document's name for the print job and the preview: "Factura 0007A/2026",
// "Presupuesto …", "Factura proforma …", "Albarán …".
[[nodiscard]] QString nombreDocumentoFactura(TipoDocumentoFactura tipo, const QString &numero);

// The tax authority's block on the first page, between the page header and the customer block:
// a caption line, the QR code with its quiet zone around it, and a line under it.
struct BloqueQrFactura
{
    QString leyenda; // the caption line above the code: "QR tributario:"
    QString texto; // what the code holds; empty: a placeholder square
    QString pie; // the line under the code ("VERI*FACTU"); empty: none
    double lado = 35; // mm, 30 to 40
    double margen = 4; // mm of quiet zone on each side, at least 2
};

struct OpcionesInformeFactura
{
    std::optional<BloqueQrFactura> qr = {}; // off: the band takes no room
    // The caption of the other party's block (a supplier's invoice names its supplier).
    QString tituloTercero = QStringLiteral("DATOS DEL CLIENTE:");
};

// The report of one document: `cabecera` holds the header row (the columns of `factura` plus
// Cliente, CLCIF, CLDIRECCION, CLPOBLACION, CLPROVINCIA and CLCP), `lineas` its lines in the
// order they are printed; the company, the description and the footer keys come from
// `configuracion`. No database is read. Both tables must outlive the layout. Each call builds
// the layout afresh: what one kind leaves out is back for the next.
//
// Named elements: lblNombreEmpresa, imgNombre, imgLogo, lblPersona, lblCif, lblDireccion,
// lblPoblacion, lblTelefono, lblTitulo, lblFecha, lblNumero, lblDescripcion, lblPagina,
// lblInscripcion, lblObservacionEmpresa, rectObservacionEmpresa, lblPieFactura,
// rectPieFactura; the totals' values by column name (baseimponible, importeiva…) with their
// boxes "rect" + column and captions "cap" + column; the bands cabeceraPagina, bandaQr,
// cliente, lineas (section), resumen, piePagina.
[[nodiscard]] Informe informeFactura(TipoDocumentoFactura tipo, const TablaResultado &cabecera,
                                     const TablaResultado &lineas,
                                     const DatosConfiguracion &configuracion,
                                     const OpcionesInformeFactura &opciones = {});

// Height of the totals band in 96-dpi pixels for the two footer keys: 165, 154 (remark
// hidden), 116 (footer hidden), 73 (both).
[[nodiscard]] double altoResumenFactura(bool ocultarPieFactura, bool ocultarPieObservacion);

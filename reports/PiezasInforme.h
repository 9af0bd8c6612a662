#pragma once

#include "Informe.h"

#include <QRectF>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

struct DatosConfiguracion;
class TablaResultado;

// Pieces shared by the printed documents' layouts.

// The amount mask of the printed documents: thousands separators, two decimals, zero as "0".
inline const QString mascaraImporte = QStringLiteral("###,###,###,##0.00;-###,###,###,##0.00;0");

[[nodiscard]] FuenteInforme arial(double puntos, bool negrita = false, bool cursiva = false);
// The element with a name tests and callers find it by.
[[nodiscard]] ElementoInforme nombrado(ElementoInforme e, const QString &nombre);
// A column of the current row as a number in `formato`; nothing for NULL.
[[nodiscard]] ValorInforme numeroONada(const QString &columna, const QString &formato);
// A date or date-time value as dd/MM/yyyy; empty for NULL.
[[nodiscard]] QString fechaCorta(const QVariant &v);

// A picture file that can be read, and how it fills its box: at its own size, or scaled down
// keeping its proportions when it is larger than the box. None when the file is missing or
// cannot be read.
[[nodiscard]] std::optional<ModoImagen> modoImagen(const QString &fichero, const QRectF &caja);

// A line of the company's address block: its element's name, its text and its top in 96-dpi
// pixels.
struct LineaEmpresa
{
    QString nombre;
    QString texto;
    double arriba;
};

// The company's part of a page header: on the first line the name as a picture ("Logotipo
// Nombre") when its file can be read, else as large bold text, and the title at the right; a
// rule; the logo ("Logotipo") at the left when its file can be read, with the address lines
// beside it, else the address lines from the left margin. `imagenes` false leaves both pictures
// out. Named elements: imgNombre, lblNombreEmpresa, lineaCabecera, imgLogo, the lines' names,
// lblTitulo. True when the logo shows.
bool anadirCabeceraEmpresa(Banda &b, const QString &titulo, const DatosConfiguracion &cfg,
                           const std::vector<LineaEmpresa> &lineas, bool imagenes = true);

// The framed box at the right of a page header with "FECHA:" and "Nº:" and the document's
// `fecha` and `numero` from the first row of `cabecera`. Named: rectFecha, lblFecha, lblNumero.
void anadirFechaYNumero(Banda &b, const TablaResultado &cabecera);

#pragma once

#include "ErrorBD.h"
#include "Informe.h"
#include "TablaResultado.h"

#include <QString>

#include <array>

class Conexion;
struct DatosConfiguracion;

// The printed work order in its two forms: the work-order sheet ("PARTE DE TRABAJO": tasks,
// hours and material quantities, with a signature box at the foot of every page) and the
// delivery note ("ALBARÁN": the same with the material's prices and amounts and their total).
// A4 portrait, margins 12.7 mm, the company's page header on every page.

enum class TipoInformeParte { Parte, Albaran };

// "parte" / "albaran".
[[nodiscard]] QString claveInformeParte(TipoInformeParte tipo);
// "PARTE DE TRABAJO" / "ALBARÁN".
[[nodiscard]] QString tituloInformeParte(TipoInformeParte tipo);
// The document's name for the print job and the preview: "Parte de trabajo 42", "Albarán 42".
[[nodiscard]] QString nombreDocumentoParte(TipoInformeParte tipo, const QString &numero);

// What a printed work order is made of, read fresh from the database.
struct DatosInformeParte
{
    TablaResultado cabecera; // the work order and its customer's name (Cliente)
    TablaResultado tareas;
    TablaResultado materiales; // with the article's name (Material)
};

// The three statements behind a printed work order, with the work order's code as :pCodigo:
// header, tasks, materials.
[[nodiscard]] const std::array<QString, 3> &sentenciasInformeParte();

// Reads the three result tables of the work order `codigo` on `conexion`: the header with its
// customer (a missing customer prints empty, the rest of the header still prints), the tasks,
// and the material with its article's name (a vanished article prints an empty name), in the
// order the server returns them.
[[nodiscard]] ErrorBD leerDatosInformeParte(Conexion &conexion, qint64 codigo,
                                            DatosInformeParte &datos);

// The report of one work order from `datos` (which must outlive it); the company and the
// indeterminate technician come from `configuracion`. No database is read.
//
// Named elements: those of the company header (imgNombre, lblNombreEmpresa, imgLogo,
// lblPersona, lblDireccion, lblPoblacion, lblTelefono, lblTitulo), lblFecha, lblNumero,
// lblPagina, lblCliente, lblLugar, lblEntrada, lblSalida, lblTecnicos, lblTotalHoras, the
// delivery note's lblTotalHorasTareas and lblImporteTotal, the sheet's lblTotalHorasFinal and
// lblFirma; the bands cabeceraPagina, parte, tareas and materiales (sections), resumen,
// piePagina.
[[nodiscard]] Informe informeParte(TipoInformeParte tipo, const DatosInformeParte &datos,
                                   const DatosConfiguracion &configuracion);

#pragma once

#include "Informe.h"
#include "ModeloPaginas.h"

#include <QString>

class QWidget;
class TablaResultado;
struct DatosConfiguracion;

// The envelope label of a third party: one A4 landscape page, margins 10 mm, with the company
// as sender (four Arial 9 lines) and the third party as recipient (four Arial 14 lines), each a
// single left-aligned line 152.1 mm wide.

// The label for row `fila` of `tercero`, which has the columns nombre, direccion, cp,
// poblacion, provincia and pais; the sender comes from the section "Empresa" of
// `configuracion`. Recipient lines: nombre; direccion; cp + two blanks + poblacion; provincia
// + three blanks + "(" + pais + ")". Sender lines: "Nombre"; "Nombre persona"; "Dirección";
// "Población" + " - " + "Provincia". The elements are named lblRemitente1..4 and
// lblDestinatario1..4.
[[nodiscard]] Informe informeEtiquetaSobre(const TablaResultado &tercero, qsizetype fila,
                                           const DatosConfiguracion &configuracion);

// The question asked before the label is printed, for the third party's name.
[[nodiscard]] QString preguntaEtiquetaSobre(const QString &nombre);

// The "Etiqueta" action of the third-party list: reads the third party `codigo`, asks the
// question (OK / Cancel) and shows the label in the report preview. False when nothing was
// shown: no such third party, a database error (said to the user) or any answer but OK.
bool imprimirEtiquetaTercero(qint64 codigo, QWidget *padre);

/*
 * Turns a filled DatosCorreoIncidencia into the subject and body of an incident e-mail. Whether
 * completado is exactly 100 decides both the subject and whether a resolution block, signed with
 * the company data, is appended. Every collected line has its breaks normalised and is ended with
 * CR LF.
 */
#include "CorreoIncidencia.h"

#include "Formatos.h"
#include "Mensajes.h"

#include <QStringList>

using namespace Qt::StringLiterals;

CorreoIncidencia componerEmailIncidencia(const DatosCorreoIncidencia &d)
{
    // Only exactly 100 counts as resolved. At 99 the subject keeps d.asunto and the resolution
    // block is left out.
    const bool resuelta = d.completado == 100;
    const QString codigo = QString::number(d.codigo);
    CorreoIncidencia correo;
    correo.asunto = u"Incidencia ["_s + codigo + u"] "_s + (resuelta ? u"RESUELTA"_s : d.asunto);

    QStringList lineas {
            u"Incidencia nº: "_s + codigo,
            u"Fecha alta: "_s + formatearMomento(d.fecha),
            u"Cliente: "_s + QString::number(d.codigoCliente) + u" - "_s + d.nombreCliente,
            u"Recurso: "_s + d.nombreRecurso,
            u"Estado: "_s + d.estado,
            u"Asunto: "_s + d.asunto,
            u"Técnico responsable: "_s + d.nombreTecnico,
            u"Prioridad: "_s + d.prioridad,
            QString(),
            u"Descripción:"_s,
            QString(),
            d.descripcion,
    };
    if (resuelta) {
        // Two blank lines separate the resolution from the description. The resolution text goes
        // on its own lines below its label, and the company signature comes after a separator
        // line.
        lineas << QString() << QString()
               << u"Fecha resolución: "_s + formatearMomento(d.fechaResolucion)
               << u"Texto resolución: "_s << QString() << d.resolucion << QString() << QString()
               << u"-----------------------------"_s << d.empresaNombre << d.empresaDireccion
               << d.empresaTelefono;
    }
    // A text of several lines keeps them, each ended as the others are.
    for (const QString &l : std::as_const(lineas))
        correo.cuerpo += Mensajes::normalizarSaltos(l).replace(u'\n', u"\r\n"_s) + u"\r\n"_s;
    return correo;
}

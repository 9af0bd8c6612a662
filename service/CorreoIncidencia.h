#pragma once

#include <QDateTime>
#include <QString>

// The e-mail about an incident that goes to its technician or to the contact who reported it.

// What the mail tells, as the incident window shows it (the names are the ones shown beside
// the codes).
struct DatosCorreoIncidencia
{
    qint64 codigo = 0;
    QDateTime fecha;
    qint64 codigoCliente = 0;
    QString nombreCliente;
    QString nombreRecurso;
    QString estado;
    QString asunto;
    QString nombreTecnico;
    QString prioridad;
    QString descripcion;
    qint64 completado = 0;
    QDateTime fechaResolucion;
    QString resolucion;
    // The company's "Nombre", "Dirección" and "Teléfono", signing a resolved incident's mail.
    QString empresaNombre;
    QString empresaDireccion;
    QString empresaTelefono;
};

struct CorreoIncidencia
{
    QString asunto;
    QString cuerpo; // every line ended by CR LF
};

// Subject "Incidencia [codigo] RESUELTA" at 100 % completed, else "Incidencia [codigo] asunto";
// the body lists the incident line by line and, once resolved, its resolution signed by the
// company. Dates read as the lists show them; line breaks inside the texts become CR LF.
[[nodiscard]] CorreoIncidencia componerEmailIncidencia(const DatosCorreoIncidencia &d);

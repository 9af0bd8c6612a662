#pragma once

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

// Shared navigation state: what the edit view being opened is asked to do (written by the
// edit-view factory alone) and what the lookup dialog chose. One process-wide record, read and
// written on the user-interface thread.
struct EstadoNavegacion
{
    QString modoEdicion; // "nuevo", "modificar" or "zoom"
    qint64 codigoRegistro = 0; // codigo of the record the edit view opens
    qint64 codigoSeleccionado = 0; // codigo chosen in the lookup dialog; -1 when none
    QString nombreSeleccionado; // name of the chosen record
    QString detalleSeleccionado; // detail column of the chosen record
    qint64 codigoTerceroLinea = 0; // third party that filters the lookup of lines
    // Column values handed to the edit view being opened, in mode "nuevo" (a contact created
    // from a third party). Like the mode and the code, written only by the edit-view factory
    // while it creates the view, and put back afterwards.
    std::vector<std::pair<QString, QVariant>> valoresIniciales;
};

// The process-wide navigation state; lives for the whole run.
EstadoNavegacion &navegacion();

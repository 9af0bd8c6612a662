/*
 * Works out where backups go and when the newest one was taken, and takes a new backup behind a
 * progress window. carpetaCopiasSeguridad reads the configured folder and falls back to "copias"
 * under the program's data location. momentoUltimaCopia and textoUltimaCopia build on that folder
 * and on the name of the database the program is connected to. hacerCopiaSeguridad creates the
 * folder and reads how many copies to keep. It counts the tables to size the progress bar, then
 * runs CopiaSeguridad::copiar with a callback that moves the bar and passes back whether Cancel
 * was pressed.
 */
#include "UnidadCopiaSeguridad.h"

#include "Configuracion.h"
#include "CopiaSeguridad.h"
#include "Formatos.h"
#include "Mensajes.h"
#include "TablaResultado.h"
#include "UnidadModuloDatos.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

QString carpetaCopiasSeguridad()
{
    const QString configurada
            = leerIniCadena(CopiaSeguridad::seccion, CopiaSeguridad::claveCarpeta).trimmed();
    // A blank or whitespace-only setting counts as unset.
    if (!configurada.isEmpty())
        return configurada;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
            .filePath(u"copias"_s);
}

QDateTime momentoUltimaCopia()
{
    const QString base = md().bd.parametros().baseDatos;
    const QString ultima = CopiaSeguridad::ultimaCopia(carpetaCopiasSeguridad(), base);
    // The time is worked out by momentoCopia from the newest copy's file name alone.
    return ultima.isEmpty() ? QDateTime()
                            : CopiaSeguridad::momentoCopia(QFileInfo(ultima).fileName());
}

QString textoUltimaCopia()
{
    const QDateTime momento = momentoUltimaCopia();
    return momento.isValid()
            ? u"Última copia de seguridad: "_s + formatearFechaHora(momento)
            : u"No hay ninguna copia de seguridad en "_s + carpetaCopiasSeguridad();
}

bool copiaAntigua(const QDateTime &ultima, int dias)
{
    // No copy at all always counts as old; e.g. ultima 1 March 10:00 and dias 7 give true only
    // once the clock passes 8 March 10:00.
    return !ultima.isValid() || ultima.addDays(dias) < QDateTime::currentDateTime();
}

bool hacerCopiaSeguridad(QWidget *padre)
{
    const QString carpeta = carpetaCopiasSeguridad();
    if (!QDir().mkpath(carpeta)) {
        mensajes().error(u"No se puede crear la carpeta de las copias de seguridad «"_s + carpeta
                         + u"»."_s);
        return false;
    }
    int conservar = static_cast<int>(leerIniEntero(CopiaSeguridad::seccion,
                                                   CopiaSeguridad::claveConservar,
                                                   CopiaSeguridad::conservarPorDefecto));
    // Zero or a negative count from the settings falls back to the default, so the number kept is
    // never below one.
    if (conservar < 1)
        conservar = CopiaSeguridad::conservarPorDefecto;
    // The bar counts the tables (and views) the dump goes through.
    TablaResultado r;
    int tablas = 0;
    // If the count query fails or returns no row, tablas stays 0.
    if (md().bd.consultar(u"SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                          u"DATABASE()"_s,
                          r)
        && r.filas() > 0)
        tablas = static_cast<int>(r.valor(0, r.columna(0).nombre()).toLongLong());

    // The maximum is at least 1, because a range of 0 to 0 would make QProgressDialog show a busy
    // indicator instead of a bar.
    QProgressDialog progreso(u"Preparando la copia de seguridad..."_s, u"Cancelar"_s, 0,
                             std::max(tablas, 1), padre);
    progreso.setWindowTitle(u"Copia de seguridad"_s);
    progreso.setWindowModality(Qt::WindowModal);
    progreso.setMinimumDuration(0);
    progreso.setValue(0);
    CopiaSeguridad copia(md().conexionPropia().parametros());
    QString fichero;
    QStringList borrados;
    QString anterior;
    int hechas = 0;
    const bool hecha
            = copia.copiar(carpeta, conservar, fichero, borrados, [&](const QString &tabla) {
                  // The callback may be called again for the same table or with an empty name, and
                  // only a new name advances the bar. hechas++ passes the value before the
                  // increment, so the first table shows 0. std::min holds the bar at tablas if
                  // more names come than were counted.
                  if (!tabla.isEmpty() && tabla != anterior) {
                      anterior = tabla;
                      progreso.setLabelText(u"Copiando la tabla "_s + tabla + u"..."_s);
                      progreso.setValue(std::min(hechas++, tablas));
                  }
                  QCoreApplication::processEvents();
                  // processEvents lets the Cancel click be seen, and returning false tells copiar
                  // to stop.
                  return !progreso.wasCanceled();
              });
    // Hides the progress window before any message box appears.
    progreso.reset();
    if (!hecha) {
        // A cancelled copy is told as information with the copy's own text, not as a failure.
        if (copia.cancelada())
            mensajes().informacion(copia.error());
        else
            mensajes().error(u"No se ha hecho la copia de seguridad. "_s + copia.error());
        return false;
    }
    mensajes().informacion(u"La copia de seguridad se ha guardado en «"_s + fichero + u"»."_s);
    return true;
}

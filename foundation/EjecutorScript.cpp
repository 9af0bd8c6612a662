/*
 * Splits an SQL script into statements and runs them in order on the object's connection, stopping
 * at the first one that fails and keeping its error and text; a file is read whole as UTF-8 and
 * run the same way.
 */
#include "EjecutorScript.h"

#include "AnalizadorSql.h"

#include <QFile>

bool EjecutorScript::ejecutar(QStringView script)
{
    error_.limpiar();
    fallida_ = 0;
    ejecutadas_ = 0;
    const QStringList sentencias = AnalizadorSql::dividirScript(script);
    // A script is administrative work: each of its statements may take long.
    const Conexion::EsperaLarga esperaLarga(conexion_);
    for (const QString &s : sentencias) {
        if (!conexion_.ejecutar(s)) {
            error_ = conexion_.ultimoError();
            error_.sentencia = s;
            // One-based: after two statements succeed, a failure in the third gives 3; zero means
            // none failed.
            fallida_ = ejecutadas_ + 1;
            return false;
        }
        ++ejecutadas_;
    }
    return true;
}

bool EjecutorScript::ejecutarFichero(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) {
        error_ = {0, QStringLiteral("No se ha podido leer el fichero ") + ruta, {}};
        fallida_ = 0;
        ejecutadas_ = 0;
        return false;
    }
    return ejecutar(QString::fromUtf8(f.readAll()));
}

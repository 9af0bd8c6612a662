#include "UnidadGNota.h"

#include "DescriptorTabla.h"
#include "Mensajes.h"
#include "Registro.h"
#include "UnidadModuloDatos.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

const TformGSimple::Definicion &definicion()
{
    static const TformGSimple::Definicion d {
            .titulos = {"Añadir Nota...", "Modificación de Nota...", "Visualización de Nota..."},
            .primerCampo = "fechaalta",
            .campoFallo = "asunto",
            .campos = {{.columna = "fechaalta",
                        .etiqueta = "Fecha",
                        .editor = TformGBase::Editor::FechaHora},
                       {.columna = "asunto"},
                       {.columna = "nombre", .etiqueta = "Nota"}},
            .valoresIniciales
            = [](Registro &r) { r.asignar(u"fechaalta", QDateTime::currentDateTime()); },
            .moduloDocumentos = "Notas",
            .aceptaFicheros = true,
    };
    return d;
}

} // namespace

TformGNota::TformGNota(QWidget *parent)
    : TformGSimple(md().tNota, definicion(), parent)
{ }

bool TformGNota::validar()
{
    // The text is required by the table, not by the window: a note without it is refused as
    // its store would be, naming the column by its own caption ("Contenido", not the window's
    // "Nota"), and the focus goes back to the subject. A missing subject is told first, by the
    // window's own check.
    if (registro().texto(u"asunto").isEmpty() || !registro().texto(u"nombre").isEmpty())
        return true;
    const Campo *texto = campo(u"nombre"_s);
    mensajes().aviso(u"El campo '"_s + QString::fromUtf8(texto->descriptor->etiqueta)
                     + u"' debe tener un valor."_s);
    enfocar(campo(u"asunto"_s)->editor);
    return false;
}

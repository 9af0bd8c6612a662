/*
 * Builds the user edit view on the generic simple edit form, using the user table and a static
 * field definition, and keeps the password column from being stored as typed. When an existing row
 * is shown, its stored password value is remembered. Before saving, the editor's text is compared
 * with that value and replaced by its hash only when it differs.
 */
#include "UnidadGUsuario.h"

#include "ClaveUsuario.h"
#include "Registro.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"

#include <QDateTime>
#include <QLineEdit>

namespace {

const TformGSimple::Definicion &definicion()
{
    static const TformGSimple::Definicion d {
            .titulos
            = {"Añadir Usuario...", "Modificación de Usuario...", "Visualización de Usuario..."},
            .primerCampo = "fecha",
            .campoFallo = "fecha",
            .campos
            = {{.columna = "fecha", .etiqueta = "Fecha", .editor = TformGBase::Editor::FechaHora},
               {.columna = "nick"},
               {.columna = "nombre", .etiqueta = "Nombre completo"},
               {.columna = "contrasena", .editor = TformGBase::Editor::Contrasena},
               {.columna = "email", .etiqueta = "E-Mail"},
               {
                       .columna = "codigodepartamento",
                       .etiqueta = "Departamento",
               },
               {.columna = "modificacion", .editor = TformGBase::Editor::Casilla},
               {.columna = "administrador", .editor = TformGBase::Editor::Casilla},
               {.columna = "accesoweb",
                .etiqueta = "Permitir acceso vía web a la aplicación",
                .editor = TformGBase::Editor::Casilla}},
            .valoresIniciales =
                    [](Registro &r) {
                        // A new user starts with the current date and time, and with
                        // administrador, modificacion and accesoweb all "N" until ticked.
                        r.asignar(u"fecha", QDateTime::currentDateTime());
                        r.asignar(u"administrador", QStringLiteral("N"));
                        r.asignar(u"modificacion", QStringLiteral("N"));
                        r.asignar(u"accesoweb", QStringLiteral("N"));
                    },
    };
    return d;
}

} // namespace

TformGUsuario::TformGUsuario(QWidget *parent)
    : TformGSimple(md().tUsuario, definicion(), parent)
{ }

void TformGUsuario::registroMostrado()
{
    // Only an existing row has a stored value to remember.
    if (modo() != Modo::Nuevo)
        contrasenaRecordada_ = registro().texto(u"contrasena");
}

bool TformGUsuario::antesDeGuardar()
{
    // The typed text is stored as its salted hash; the stored value left untouched stays.
    const auto *e = static_cast<QLineEdit *>(campo(QStringLiteral("contrasena"))->editor);
    // Text left untouched is the stored hash itself. Hashing it again would store a hash of a
    // hash, so it is kept as it is.
    if (e->text() != contrasenaRecordada_)
        registro().asignar(u"contrasena", resumirContrasena(e->text()));
    return true;
}

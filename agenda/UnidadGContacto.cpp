/*
 * Edits one row of the contacto table in a TformGSimple window built from a static field
 * definition with Empresa, Particular and Otros datos tabs. On top of the generated form, it adds
 * dial buttons for six telephone columns, browser buttons for the two web columns, a hang-up
 * button and a company lookup that copies a tercero's data into the record. Cargo and Tipo are
 * shown again on Otros datos, and both pairs of widgets are kept in step in either direction, with
 * the copiando_ flag stopping each copy from echoing back. registroMostrado resyncs those copies
 * and the Zoom-mode state whenever a record is shown. validar recomposes the name with the company
 * and refuses a contact without a Tipo.
 */
#include "UnidadGContacto.h"

#include "EditorCampo.h"
#include "Formatos.h"
#include "Mensajes.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "TablaResultado.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"
#include "VentanaOcupada.h"

#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

using Editor = TformGBase::Editor;

// The fixed choices offered by the tipo field's list.
const QStringList tiposContacto {u"Externo"_s, u"Interno"_s, u"Otro"_s};

// The telephones dialled from the window, as their buttons are named.
constexpr const char *telefonosMarcables[]
        = {"movilempresa1",    "telefonoempresa1", "movilempresa2",
           "telefonoempresa2", "movilparticular1", "telefonoparticular1"};
// The web columns; each gets a "V" button that opens its address.
constexpr const char *webs[] = {"webempresa", "webparticular"};

// Built on the first call and kept for the rest of the program, so every contact window shares one
// definition.
const TformGSimple::Definicion &definicion()
{
    // The empresa field binds its leave and "more" actions to member rules through regla<>, and
    // new records start with fechaalta at midnight today.
    static const TformGSimple::Definicion d {
            .titulos
            = {"Añadir Contacto...", "Modificación de Contacto...", "Visualización de Contacto..."},
            .primerCampo = "nombre",
            .campoFallo = "fechaalta",
            .campos
            = {{.columna = "codigo"},
               {.columna = "fechaalta", .etiqueta = "Fecha", .editor = Editor::Fecha},
               {.columna = "nombre", .etiqueta = "Nombre", .abarca = true},
               {.columna = "empresa",
                .etiqueta = "Empresa",
                .abarca = true,
                .ayuda = "Muestra la lista para seleccionar",
                .alSalir = regla<&TformGContacto::txtEmpresaExit>(),
                .alPulsarMas = regla<&TformGContacto::bEmpresaClick>()},
               // The company's page.
               {.columna = "movilempresa1",
                .etiqueta = "Móvil 1",
                .grupo = "Teléfonos ",
                .pestana = "Empresa"},
               {.columna = "telefonoempresa1",
                .etiqueta = "Fijo 1",
                .grupo = "Teléfonos ",
                .pestana = "Empresa",
                .derecha = true},
               {.columna = "movilempresa2",
                .etiqueta = "Móvil 2",
                .grupo = "Teléfonos ",
                .pestana = "Empresa"},
               {.columna = "telefonoempresa2",
                .etiqueta = "Fijo 2",
                .grupo = "Teléfonos ",
                .pestana = "Empresa",
                .derecha = true},
               {.columna = "fax1", .etiqueta = "Fax 1", .grupo = "Fax ", .pestana = "Empresa"},
               {.columna = "fax2",
                .etiqueta = "Fax 2",
                .grupo = "Fax ",
                .pestana = "Empresa",
                .derecha = true},
               {.columna = "emailempresa1",
                .etiqueta = "Email 1",
                .grupo = "Email ",
                .pestana = "Empresa",
                .abarca = true},
               {.columna = "emailempresa2",
                .etiqueta = "Email 2",
                .grupo = "Email ",
                .pestana = "Empresa",
                .abarca = true},
               {.columna = "direccionempresa",
                .etiqueta = "",
                .grupo = "Dirección postal ",
                .pestana = "Empresa",
                .abarca = true},
               {.columna = "webempresa",
                .etiqueta = "",
                .grupo = "Web ",
                .pestana = "Empresa",
                .abarca = true},
               {.columna = "tipo",
                .etiqueta = "Tipo",
                .editor = Editor::ListaFija,
                .valores = tiposContacto,
                .pestana = "Empresa"},
               {.columna = "cargo", .etiqueta = "Cargo", .pestana = "Empresa", .derecha = true},
               // The private page.
               {.columna = "movilparticular1",
                .etiqueta = "Móvil 1",
                .grupo = "Teléfonos ",
                .pestana = "Particular"},
               {.columna = "telefonoparticular1",
                .etiqueta = "Fijo 1",
                .grupo = "Teléfonos ",
                .pestana = "Particular",
                .derecha = true},
               {.columna = "movilparticular2",
                .etiqueta = "Móvil 2",
                .grupo = "Teléfonos ",
                .pestana = "Particular"},
               {.columna = "telefonoparticular2",
                .etiqueta = "Fijo 2",
                .grupo = "Teléfonos ",
                .pestana = "Particular",
                .derecha = true},
               {.columna = "emailparticular1",
                .etiqueta = "Email 1",
                .grupo = "Email ",
                .pestana = "Particular",
                .abarca = true},
               {.columna = "emailparticular2",
                .etiqueta = "Email 2",
                .grupo = "Email ",
                .pestana = "Particular",
                .abarca = true},
               {.columna = "direccionparticular",
                .etiqueta = "",
                .grupo = "Dirección postal ",
                .pestana = "Particular",
                .abarca = true},
               {.columna = "webparticular",
                .etiqueta = "",
                .grupo = "Web ",
                .pestana = "Particular",
                .abarca = true},
               // Other data.
               {.columna = "horariotrabajo",
                .etiqueta = "Horario trabajo",
                .pestana = "Otros datos",
                .abarca = true},
               {.columna = "movilempresa3",
                .etiqueta = "Móvil empresa 3",
                .pestana = "Otros datos"},
               {.columna = "movilempresa4",
                .etiqueta = "Móvil empresa 4",
                .pestana = "Otros datos",
                .derecha = true},
               {.columna = "telefonoempresa3",
                .etiqueta = "Fijo empresa 3",
                .pestana = "Otros datos"},
               {.columna = "telefonoempresa4",
                .etiqueta = "Fijo empresa 4",
                .pestana = "Otros datos",
                .derecha = true},
               {.columna = "observacion",
                .etiqueta = "",
                .editor = Editor::Multilinea,
                .grupo = "Observación ",
                .pestana = "Otros datos",
                .abarca = true,
                .lineas = 5}},
            .valoresIniciales =
                    [](Registro &r) {
                        // The day alone.
                        r.asignar(u"fechaalta", QDate::currentDate().startOfDay());
                    },
            .moduloDocumentos = "Contactos",
            .aceptaFicheros = true,
    };
    return d;
}

} // namespace

// A single opener shared by the whole program; abrirWeb calls it when it holds a callable and
// otherwise falls back to QDesktopServices. Because it is returned by reference, callers can set
// it.
AbridorWeb &abridorWeb()
{
    static AbridorWeb abridor;
    return abridor;
}

TformGContacto::TformGContacto(QWidget *parent)
    : TformGSimple(md().tContacto, definicion(), parent)
{
    setWindowTitle(u"Alta/Modificación de contacto"_s);
    botonAceptar()->setToolTip(u"Valida las modiciaciones"_s);
    botonCancelar()->setToolTip(u"Cancela la modificación"_s);

    // The company's lookup: third parties of every kind.
    auto *bEmpresa = new QToolButton(this);
    // The name lets registroMostrado find the button again to enable or disable it.
    bEmpresa->setObjectName(u"bEmpresa"_s);
    bEmpresa->setText(u"..."_s);
    bEmpresa->setToolTip(u"Muestra la lista para seleccionar"_s);
    // With no focus policy, tabbing through the fields skips the button.
    bEmpresa->setFocusPolicy(Qt::NoFocus);
    // Appended to the end of the empresa field's row.
    filaCampo(u"empresa"_s)->addWidget(bEmpresa);
    connect(bEmpresa, &QToolButton::clicked, this, &TformGContacto::bEmpresaClick);

    // One "M" button for each dialable column. Each is named bMarcar_ followed by the column,
    // which is how botonMarcar finds it.
    for (const char *c : telefonosMarcables) {
        const QString columna = QString::fromUtf8(c);
        auto *b = new QPushButton(u"M"_s, this);
        b->setObjectName(u"bMarcar_"_s + columna);
        b->setToolTip(u"Marca el número indicado en el teléfono"_s);
        // Without auto-default, pressing Enter in the dialog does not press a dial button.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        // Narrow enough for the letter: the width of "MM" plus 16 pixels.
        b->setMaximumWidth(b->fontMetrics().horizontalAdvance(u"MM"_s) + 16);
        filaCampo(columna)->addWidget(b);
        // The column is captured by value, so each button dials the number of its own field.
        connect(b, &QPushButton::clicked, this, [this, columna] { marcar(columna); });
    }
    // The web buttons follow the same pattern, named bWeb_ followed by the column and looked up by
    // botonWeb.
    for (const char *c : webs) {
        const QString columna = QString::fromUtf8(c);
        auto *b = new QPushButton(u"V"_s, this);
        b->setObjectName(u"bWeb_"_s + columna);
        b->setToolTip(u"Abre la web en el navegador de Internet predeterminado"_s);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMaximumWidth(b->fontMetrics().horizontalAdvance(u"MM"_s) + 16);
        filaCampo(columna)->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, columna] { abrirWeb(columna); });
    }

    bColgar = new QPushButton(u"Colgar"_s, this);
    bColgar->setObjectName(u"bColgar"_s);
    bColgar->setAutoDefault(false);
    // Inserted at index 0, so the hang-up button sits first in the row of dialog buttons.
    filaBotones()->insertWidget(0, bColgar);
    connect(bColgar, &QPushButton::clicked, this, &TformGContacto::bColgarClick);

    // "Cargo" and "Tipo" again on "Otros datos", after the company's other telephones.
    auto *rejilla = qobject_cast<QGridLayout *>(
            campo(u"telefonoempresa4"_s)->editor->parentWidget()->layout());
    // The second Cargo and Tipo widgets are created even when no grid is found, because
    // enlazarCopias and registroMostrado use them unconditionally.
    txtCargo2 = new QLineEdit(this);
    txtCargo2->setObjectName(u"txtCargo2"_s);
    txtCargo2->setMaxLength(100);
    cbTipo2 = new QComboBox(this);
    cbTipo2->setObjectName(u"cbTipo2"_s);
    // The grid comes from telefonoempresa4's parent; if that layout is not a QGridLayout, the
    // copies exist but are never placed.
    if (rejilla) {
        // rowCount is the first free row, so both pairs go on a new last row: label and edit in
        // columns 0–1, label and list in 2–3.
        const int fila = rejilla->rowCount();
        auto *etiquetaCargo = new QLabel(u"Cargo"_s, this);
        etiquetaCargo->setBuddy(txtCargo2);
        rejilla->addWidget(etiquetaCargo, fila, 0);
        rejilla->addWidget(txtCargo2, fila, 1);
        auto *etiquetaTipo = new QLabel(u"Tipo"_s, this);
        etiquetaTipo->setBuddy(cbTipo2);
        rejilla->addWidget(etiquetaTipo, fila, 2);
        rejilla->addWidget(cbTipo2, fila, 3);
    }
    // Places the copies in the tab order between telefonoempresa4 and observacion.
    setTabOrder(campo(u"telefonoempresa4"_s)->editor, txtCargo2);
    setTabOrder(txtCargo2, cbTipo2);
    setTabOrder(cbTipo2, campo(u"observacion"_s)->editor);
    // Must run after txtCargo2 and cbTipo2 exist, because it connects both of them.
    enlazarCopias();
}

void TformGContacto::copiarTipo(QComboBox *desde, QComboBox *hacia)
{
    // Changing hacia emits currentIndexChanged, which calls this method in the other direction;
    // the flag ends that echo here.
    if (copiando_)
        return;
    // Without echo: the first item a list takes must not become the kind. The same items, also
    // a stored kind the list does not offer.
    copiando_ = true;
    // The items are rebuilt only when the counts differ. If tipo gains a fourth item for a stored
    // kind, cbTipo2 is cleared and refilled with all four. Two lists with equal counts but
    // different texts are left alone.
    if (hacia->count() != desde->count()) {
        hacia->clear();
        for (int i = 0; i < desde->count(); ++i)
            hacia->addItem(desde->itemText(i));
    }
    // The index is copied rather than the text, so an index of -1 (no choice) carries over too.
    hacia->setCurrentIndex(desde->currentIndex());
    copiando_ = false;
}

void TformGContacto::enlazarCopias()
{
    auto *cargo = qobject_cast<QLineEdit *>(campo(u"cargo"_s)->editor);
    auto *tipo = qobject_cast<QComboBox *>(campo(u"tipo"_s)->editor);
    // If either bound editor is not the expected widget type, the copies stay unlinked.
    if (!cargo || !tipo)
        return;
    const auto copiarTexto = [this](QLineEdit *desde, QLineEdit *hacia) {
        // An equal text is not set again, which avoids a textChanged round trip.
        if (copiando_ || hacia->text() == desde->text())
            return;
        copiando_ = true;
        hacia->setText(desde->text());
        copiando_ = false;
    };
    // Both directions are connected, so an edit in either widget reaches the other one.
    connect(cargo, &QLineEdit::textChanged, this, [=, this] { copiarTexto(cargo, txtCargo2); });
    connect(txtCargo2, &QLineEdit::textChanged, this, [=, this] { copiarTexto(txtCargo2, cargo); });
    connect(tipo, &QComboBox::currentIndexChanged, this, [=, this] { copiarTipo(tipo, cbTipo2); });
    connect(cbTipo2, &QComboBox::currentIndexChanged, this,
            [=, this] { copiarTipo(cbTipo2, tipo); });
    // Fills cbTipo2 with the bound list's items and choice before any record is shown.
    copiarTipo(tipo, cbTipo2);
}

QPushButton *TformGContacto::botonMarcar(const QString &columna) const
{
    // Null when no dial button exists for that column.
    return findChild<QPushButton *>(u"bMarcar_"_s + columna);
}

QPushButton *TformGContacto::botonWeb(const QString &columna) const
{
    return findChild<QPushButton *>(u"bWeb_"_s + columna);
}

QString TformGContacto::mostradoEn(const QString &columna)
{
    Campo *c = campo(columna);
    // The field's shown value as text, or an empty string when the column has no field.
    return c ? c->control->mostrado().toString() : QString();
}

void TformGContacto::registroMostrado()
{
    // In Zoom mode the copies and the company lookup are disabled, like the generated fields.
    const bool zoom = modo() == Modo::Zoom;
    // Both copies as the record holds them.
    // The bound list only ever gains items (a stored kind it did not offer).
    if (auto *tipo = qobject_cast<QComboBox *>(campo(u"tipo"_s)->editor))
        copiarTipo(tipo, cbTipo2);
    if (auto *cargo = qobject_cast<QLineEdit *>(campo(u"cargo"_s)->editor))
        txtCargo2->setText(cargo->text());
    txtCargo2->setReadOnly(zoom);
    cbTipo2->setEnabled(!zoom);
    if (auto *b = findChild<QToolButton *>(u"bEmpresa"_s))
        b->setEnabled(!zoom);
    // Remembers the company as shown, so validar can tell whether it was changed without leaving
    // its field.
    empresaAplicada_ = mostradoEn(u"empresa"_s);
    // Every record opens on the first tab.
    if (pestanas())
        pestanas()->setCurrentIndex(0);
}

void TformGContacto::bEmpresaClick()
{
    // Does nothing in Zoom mode or when no selection opener has been installed.
    if (modo() == Modo::Zoom || !abrirSeleccionCodigo)
        return;
    const VentanaOcupada ocupada(this);
    // Focus moves to the empresa field before the selection list opens.
    campo(u"empresa"_s)->editor->setFocus();
    const qint64 elegido = abrirSeleccionCodigo(EntidadSeleccion::Tercero, this);
    // Only a positive code counts as a choice; zero or less means nothing was picked.
    if (elegido > 0)
        (void)tomarTercero(elegido);
}

bool TformGContacto::tomarTercero(qint64 codigo)
{
    // Returns false and leaves the record untouched in Zoom mode, on a query error (after showing
    // it), when the tercero no longer exists, when volcarCampos fails, or when the record cannot
    // enter edit.
    if (modo() == Modo::Zoom)
        return false;
    const VentanaOcupada ocupada(this);
    TablaResultado t;
    if (!md().bd.consultar(u"select * from tercero where codigo = :pCodigo"_s,
                           {{u"pCodigo"_s, codigo}}, t)) {
        mensajes().error(md().bd.ultimoError().texto);
        return false;
    }
    if (t.filas() == 0) {
        mensajes().aviso(u"El registro seleccionado ya no existe."_s);
        return false;
    }
    // What was typed goes into the record first; the third party's data then overwrite theirs
    // through it, cut to the contact's columns.
    if (!volcarCampos())
        return false;
    Registro &r = registro();
    // A record that is only being browsed is put into edit before any assignment.
    if (r.estado() == Registro::Estado::Navegar && !r.edit())
        return false;
    const auto texto = [&](const char *columna) {
        return t.texto(0, QString::fromUtf8(columna));
    };
    // The tercero's code is stored along with its copied data.
    r.asignar(u"codigotercero", codigo);
    r.asignar(u"empresa", texto("nombre"));
    r.asignar(u"telefonoempresa1", texto("telefono"));
    r.asignar(u"fax1", texto("fax"));
    r.asignar(u"webempresa", texto("web"));
    r.asignar(u"emailempresa1", texto("email"));
    // The address is composed from four parts, with the postal code first passed through
    // textoCodigoPostal.
    r.asignar(u"direccionempresa",
              componerDireccionEmpresa(texto("direccion"), textoCodigoPostal(texto("cp")),
                                       texto("poblacion"), texto("provincia")));
    // The six shown fields are refilled from the record, so they show the values as stored, not as
    // read from tercero.
    for (const char *columna :
         {"empresa", "telefonoempresa1", "fax1", "webempresa", "emailempresa1", "direccionempresa"})
        ponerEnCampo(QString::fromUtf8(columna), r.valor(QString::fromUtf8(columna)));
    return true;
}

void TformGContacto::txtEmpresaExit()
{
    if (modo() == Modo::Zoom)
        return;
    // The check uses the trimmed company, but the stored value is the untrimmed text, because
    // validar compares it with mostradoEn as is.
    const QString empresa = mostradoEn(u"empresa"_s).trimmed();
    empresaAplicada_ = mostradoEn(u"empresa"_s);
    const QString nombre = mostradoEn(u"nombre"_s);
    // A name that already has a bracket is never composed again. An empty company, or one equal to
    // the name, is also skipped.
    if (nombre.contains(u'(') || empresa.isEmpty() || empresa == nombre)
        return;
    // For example, nombre "Ana" and empresa "Acme" give "Ana (Acme)".
    const QString compuesto = nombre + u" ("_s + empresa + u')';
    // A name that would not fit is left as typed.
    if (compuesto.size() > 100)
        return;
    ponerEnCampo(u"nombre"_s, compuesto);
}

bool TformGContacto::validar()
{
    Registro &r = registro();
    // A record that is only being browsed passes without any checks.
    if (r.estado() == Registro::Estado::Navegar)
        return true;
    // A company typed since the name was last composed (accepted straight from its field).
    if (mostradoEn(u"empresa"_s) != empresaAplicada_) {
        txtEmpresaExit();
        // The composed name is also assigned straight into the record, so the recomposed value is
        // the one saved.
        r.asignar(u"nombre", mostradoEn(u"nombre"_s));
    }
    if (mostradoEn(u"tipo"_s).trimmed().isEmpty()) {
        mensajes().aviso(u"Debe indicar el Tipo de Contacto."_s);
        // Focus goes to the Tipo field so the user can fill it in.
        enfocar(campo(u"tipo"_s)->editor);
        return false;
    }
    return true;
}

void TformGContacto::marcar(const QString &columna)
{
    const VentanaOcupada ocupada(this);
    // Dials the number as shown through port COM3 and warns if the call fails.
    if (!marcarTelefono(mostradoEn(columna), u"COM3"_s))
        mensajes().aviso(u"Error en la conexión con "_s);
}

void TformGContacto::bColgarClick()
{
    // Hangs up the telephone.
    colgarTelefono();
}

void TformGContacto::abrirWeb(const QString &columna)
{
    const QString texto = mostradoEn(columna).trimmed();
    if (texto.isEmpty())
        return;
    // Only a web page leaves for the browser: never a file, a program or a desktop entry.
    const QUrl direccion = QUrl::fromUserInput(texto);
    const QString esquema = direccion.scheme().toLower();
    if (!direccion.isValid() || (esquema != u"http"_s && esquema != u"https"_s)) {
        mensajes().aviso(u"La dirección web no es válida."_s);
        return;
    }
    const AbridorWeb &abridor = abridorWeb();
    // Uses the shared opener when it holds a callable; otherwise the desktop's default handler
    // opens the address.
    if (abridor)
        (void)abridor(direccion);
    else
        (void)QDesktopServices::openUrl(direccion);
}

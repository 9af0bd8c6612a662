/*
 * Builds and drives the line window whose line takes an article. The constructor adds the "&M"
 * buttons, a data grid under the article code (barcode, brand, model, family, stock, optional
 * margin and stock warning), the optional cost box and the tab order. Leaving the code, typing a
 * full barcode, the lookup and "&M" all end in datosArticulo(), which reads the article with its
 * brand, model and family and fills the labels and, when asked, the line's fields.
 * articuloEntrada_ holds the code the field had on entry and decides whether price and concept are
 * overwritten. efectos() runs the cost update inside the line's own transaction.
 */
#include "TformGLineaArticulo.h"

#include "EditorCampo.h"
#include "EstadoNavegacion.h"
#include "Formatos.h"
#include "Mensajes.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "TablaResultado.h"
#include "TotalesDocumento.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"
#include "VentanaOcupada.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

TformGLineaArticulo::TformGLineaArticulo(const DatasetTabla &dataset,
                                         const TformGSimple::Definicion &definicion,
                                         DefinicionLineas lineas, DefinicionArticuloLinea articulo,
                                         QWidget *parent)
    : TformGLinea(dataset, definicion, std::move(lineas), parent)
    , articulo_(std::move(articulo))
{
    // The article's name is this window's to show: an article without brand, model or family
    // is not one the line may take.
    Campo *material = campo(u"codigomaterial"_s);
    material->tablaNombre.clear();
    // Records the code on entry, so datosArticulo() can tell whether leaving the field brought
    // another article.
    material->alEntrar = [this] {
        articuloEntrada_ = textoDe(u"codigomaterial"_s);
    };

    // Each "&M" button is kept in botonesModificar_ so that registroMostrado() can enable or
    // disable all of them together. Auto-default is off, so a focused button does not become the
    // dialog's default button.
    const auto botonModificar = [this](const QString &nombre) {
        auto *b = new QPushButton(u"&M"_s, this);
        b->setObjectName(nombre);
        b->setToolTip(u"Modificar material"_s);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, &TformGLineaArticulo::bModificarMaterialClick);
        botonesModificar_.push_back(b);
        return b;
    };
    filaCampo(u"codigomaterial"_s)->addWidget(botonModificar(u"bModificarMaterial"_s));

    // The article's data under its code, two captions and values a row, in the code's group.
    auto *grupo = qobject_cast<QGroupBox *>(material->editor->parentWidget());
    datos_ = new QGridLayout;
    datos_->setColumnStretch(1, 1);
    datos_->setColumnStretch(3, 1);
    if (grupo && qobject_cast<QGridLayout *>(grupo->layout())) {
        auto *rejilla = static_cast<QGridLayout *>(grupo->layout());
        // Appended below the group's last row across all four columns; the stretch on the empty
        // row after it keeps the rows packed at the top.
        rejilla->addLayout(datos_, rejilla->rowCount(), 0, 1, 4);
        rejilla->setRowStretch(rejilla->rowCount(), 1);
    } else {
        contenido()->addLayout(datos_);
    }
    QWidget *dentro = grupo ? static_cast<QWidget *>(grupo) : this;
    datos_->addWidget(new QLabel(articulo_.etiquetaBarras, dentro), 0, 0);
    txtCodigoBarras = new QLineEdit(dentro);
    txtCodigoBarras->setObjectName(u"txtCodigoBarras"_s);
    // 13 is the longest length at which txtCodigoBarrasChange() looks an article up.
    txtCodigoBarras->setMaxLength(13);
    txtCodigoBarras->setMaximumWidth(anchoCaracteres(txtCodigoBarras, 14) + 12);
    auto *filaBarras = new QHBoxLayout;
    filaBarras->addWidget(txtCodigoBarras);
    if (articulo_.dosBotonesModificar)
        filaBarras->addWidget(botonModificar(u"bModificarMaterial2"_s));
    filaBarras->addStretch(1);
    datos_->addLayout(filaBarras, 0, 1, 1, 3);
    // textEdited fires only on the user's typing, so the clear() in registroMostrado() starts no
    // lookup.
    connect(txtCodigoBarras, &QLineEdit::textEdited, this,
            &TformGLineaArticulo::txtCodigoBarrasChange);
    // Caption in column c and value label in c + 1: brand and model on row 1, family and stock on
    // row 2, margin on row 3 and the warning across row 4.
    const auto dato = [&](const QString &caption, const QString &nombre, int f, int c) {
        datos_->addWidget(new QLabel(caption, dentro), f, c);
        datos_->addWidget(nuevaEtiqueta(nombre), f, c + 1);
    };
    dato(u"Marca"_s, u"lblMarca"_s, 1, 0);
    dato(u"Modelo"_s, u"lblModelo"_s, 1, 2);
    dato(u"Familia"_s, u"lblFamilia"_s, 2, 0);
    dato(u"Stock"_s, u"lblStock"_s, 2, 2);
    if (articulo_.beneficio)
        dato(u"% beneficio"_s, u"lblBeneficio"_s, 3, 0);
    if (articulo_.avisoStock) {
        lblAvisoStock = new QLabel(dentro);
        lblAvisoStock->setObjectName(u"lblAvisoStock"_s);
        lblAvisoStock->setStyleSheet(u"color: #c00000; font-weight: bold;"_s);
        lblAvisoStock->hide();
        datos_->addWidget(lblAvisoStock, 4, 0, 1, 4);
    }

    if (!articulo_.casillaPrecio.isEmpty()) {
        chkActualizarPrecio = new QCheckBox(articulo_.casillaPrecio, this);
        chkActualizarPrecio->setObjectName(u"chkActualizarPrecio"_s);
        chkActualizarPrecio->setToolTip(articulo_.ayudaCasilla);
        chkActualizarPrecio->setChecked(articulo_.casillaMarcada);
        contenido()->addWidget(chkActualizarPrecio);
    }

    // Tab walks the fields as declared, the barcode after the code, the box, then the buttons.
    std::vector<QWidget *> orden;
    // The "codigo" column and any column without a field are skipped. The barcode is placed right
    // after the article code's editor.
    for (const TformGSimple::CampoVista &c : definicion.campos) {
        const QString columna = QString::fromUtf8(c.columna);
        if (columna == u"codigo"_s)
            continue;
        if (Campo *f = campo(columna)) {
            orden.push_back(f->editor);
            if (columna == u"codigomaterial"_s)
                orden.push_back(txtCodigoBarras);
        }
    }
    if (chkActualizarPrecio)
        orden.push_back(chkActualizarPrecio);
    orden.insert(orden.end(), {botonAceptar(), botonCancelar()});
    // Chains each widget to the next one.
    for (size_t i = 1; i < orden.size(); ++i)
        setTabOrder(orden[i - 1], orden[i]);
}

QLabel *TformGLineaArticulo::nuevaEtiqueta(const QString &nombre, const QString &ayuda)
{
    auto *l = new QLabel(this);
    l->setObjectName(nombre);
    // At least ten characters wide, so an empty label still keeps its place in the grid.
    l->setMinimumWidth(anchoCaracteres(l, 10));
    if (!ayuda.isEmpty())
        l->setToolTip(ayuda);
    return l;
}

QLabel *TformGLineaArticulo::etiqueta(const QString &nombre) const
{
    // Finds the label by object name. It returns nullptr for a label that was never created, such
    // as lblBeneficio when the margin is off.
    return findChild<QLabel *>(nombre);
}

double TformGLineaArticulo::numero(const QString &columna)
{
    // Empty or unparseable text counts as 0.
    return analizarNumero(textoDe(columna)).value_or(0);
}

QString TformGLineaArticulo::textoDe(const QString &columna)
{
    Campo *c = campo(columna);
    // The editor's displayed, trimmed value, not the record's; an unknown column gives an empty
    // string.
    return c ? c->control->mostrado().toString().trimmed() : QString();
}

void TformGLineaArticulo::poner(const QString &columna, const QVariant &valor)
{
    // An unknown column is ignored.
    if (Campo *c = campo(columna))
        c->control->poner(valor);
}

void TformGLineaArticulo::registroMostrado()
{
    const bool zoom = modo() == Modo::Zoom;
    // Each record starts a new comparison base and an empty barcode, and the cost box goes back to
    // its declared default.
    articuloEntrada_ = textoDe(u"codigomaterial"_s);
    txtCodigoBarras->clear();
    txtCodigoBarras->setReadOnly(zoom);
    for (QPushButton *b : botonesModificar_)
        b->setEnabled(!zoom);
    if (chkActualizarPrecio) {
        chkActualizarPrecio->setChecked(articulo_.casillaMarcada);
        chkActualizarPrecio->setEnabled(!zoom);
    }
    // A new line has no article yet. Other modes show the stored article without applying it, so a
    // stored price is never overwritten just by opening the line.
    if (modo() == Modo::Nuevo)
        limpiarEtiquetas();
    else
        datosArticulo(false);
}

void TformGLineaArticulo::calcularImporte()
{
    if (modo() == Modo::Zoom)
        return;
    // Nothing is recalculated in "zoom", since the fields cannot be changed there.
    poner(u"importe"_s,
          importeLinea(numero(u"cantidad"_s), numero(u"precio"_s), numero(u"porcentajedto"_s)));
    importeMostrado();
}

void TformGLineaArticulo::txtCodigoMaterialExit()
{
    if (modo() == Modo::Zoom)
        return;
    datosArticulo(true);
}

void TformGLineaArticulo::txtCodigoBarrasChange(const QString &texto)
{
    if (modo() == Modo::Zoom)
        return;
    // Example: typing a 13-digit barcode looks the article up at the 8th character and again at
    // the 13th.
    if (texto.size() == 8 || texto.size() == 13)
        datosArticulo(true, texto);
}

void TformGLineaArticulo::bSeleccionarMaterialClick()
{
    // Does nothing when no selection routine is set.
    if (modo() == Modo::Zoom || !abrirSeleccionCodigo)
        return;
    const VentanaOcupada ocupada(this);
    Campo *c = campo(u"codigomaterial"_s);
    c->editor->setFocus();
    const qint64 elegido = abrirSeleccionCodigo(EntidadSeleccion::Articulo, this);
    // A result of zero or less means nothing was picked.
    if (elegido <= 0)
        return;
    poner(u"codigomaterial"_s, elegido);
    // An article picked in the list always brings its own price.
    datosArticulo(true, {}, true);
    // The picked code becomes the new base, so leaving the field afterwards does not count it as
    // another change.
    articuloEntrada_ = textoDe(u"codigomaterial"_s);
}

void TformGLineaArticulo::bModificarMaterialClick()
{
    if (modo() == Modo::Zoom)
        return;
    const VentanaOcupada ocupada(this);
    // An empty or unparseable code gives 0 and only the warning.
    const qint64 articulo = static_cast<qint64>(numero(u"codigomaterial"_s));
    if (articulo == 0) {
        mensajes().aviso(u"Debe seleccionar un artículo."_s);
        return;
    }
    (void)abrirVistaEdicion(u"TformGArticulo"_s, {ModoVista::Modificar, articulo}, this);
    // What the article holds now: by the barcode typed, if any, else by its code.
    datosArticulo(articulo_.aplicarTrasModificar, txtCodigoBarras->text().trimmed());
}

bool TformGLineaArticulo::exigirArticulo()
{
    Campo *c = campo(u"codigomaterial"_s);
    // The name label is filled only when datosArticulo() found the article, so a typed code with
    // no article, or a code field without a name label, fails.
    if (!textoDe(u"codigomaterial"_s).isEmpty() && c->nombre && !c->nombre->text().isEmpty())
        return true;
    mensajes().informacion(u"Debe introducir un código de artículo existente."_s);
    enfocar(c->editor);
    return false;
}

ErrorBD TformGLineaArticulo::efectos(ServicioLineas &servicio, const Registro &linea)
{
    // No box, an unticked box or a line without an article changes nothing and returns no error.
    if (!chkActualizarPrecio || !chkActualizarPrecio->isChecked()
        || linea.esNulo(u"codigomaterial"))
        return {};
    // Any error returned goes back to the line service, inside the line's transaction.
    return actualizarPrecioCompra(servicio.conexion(), linea.entero(u"codigomaterial"),
                                  linea.real(u"precio"))
            .error;
}

void TformGLineaArticulo::limpiarEtiquetas()
{
    if (QLabel *nombre = campo(u"codigomaterial"_s)->nombre) {
        nombre->clear();
        nombre->setToolTip({});
    }
    // The margin label may not exist; missing labels are skipped.
    for (const char *l : {"lblMarca", "lblModelo", "lblFamilia", "lblStock", "lblBeneficio"}) {
        if (QLabel *e = etiqueta(QString::fromUtf8(l)))
            e->clear();
    }
    if (lblAvisoStock)
        lblAvisoStock->hide();
}

void TformGLineaArticulo::datosArticulo(bool aplicar, const QString &codigoBarras, bool cambio)
{
    const VentanaOcupada ocupada(this);
    const bool porBarras = !codigoBarras.isEmpty();
    const QString codigo = textoDe(u"codigomaterial"_s);
    TablaResultado a;
    // The inner joins return no row for an article that lacks a brand, a model or a family, so
    // such an article is handled as unknown.
    const QString sql = u"Select a.*, m.nombre marca, mo.nombre modelo, f.nombre familia "
                        "from material a,marca m,modelo mo,familia f "
                        "where m.codigo=a.codigomarca "
                        "and mo.codigo=a.codigomodelo "
                        "and f.codigo=a.codigofamilia "_s
            + (porBarras ? u"and a.codigobarras = :pCodigo"_s : u"and a.codigo= :pCodigo"_s);
    const std::optional<double> n = analizarNumero(codigo);
    // The barcode is looked up as text. The code is parsed as a number, and an unparseable code
    // gives 0.
    const QVariant clave = porBarras ? QVariant(codigoBarras)
                                     : QVariant(n ? static_cast<qint64>(*n) : qint64(0));
    // A failed query is shown as an error and the method goes on.
    if (!md().bd.consultar(sql, {{u"pCodigo"_s, clave}}, a))
        mensajes().error(md().bd.ultimoError().texto);
    // A missing column, or a null in the first row, gives an empty string or 0.0.
    const auto texto = [&](const char *columna) {
        const int i = a.indice(QString::fromUtf8(columna));
        return i < 0 || a.columna(i).esNulo(0) ? QString() : a.columna(i).valor(0).toString();
    };
    const auto real = [&](const char *columna) {
        const int i = a.indice(QString::fromUtf8(columna));
        return i < 0 || a.columna(i).esNulo(0) ? 0.0 : a.columna(i).comoReal(0);
    };
    using Ausente = DefinicionArticuloLinea::Ausente;
    if (a.filas() == 0) {
        limpiarEtiquetas();
        // Example with VaciarSiCero: quantity 5 and amount 40 stay as they are, the price becomes
        // 0 and the concept is cleared. With Vaciar they become quantity 1 and amount 0.
        if (aplicar && articulo_.ausente != Ausente::Etiquetas) {
            const bool siempre = articulo_.ausente == Ausente::Vaciar;
            poner(u"precio"_s, 0.0);
            poner(u"concepto"_s, QString());
            if (siempre || numero(u"cantidad"_s) == 0)
                poner(u"cantidad"_s, 1.0);
            if (siempre || numero(u"importe"_s) == 0)
                poner(u"importe"_s, 0.0);
        }
        importeMostrado();
        return;
    }
    // These labels are always created in the constructor; only the margin label is checked.
    etiqueta(u"lblMarca"_s)->setText(texto("marca"));
    etiqueta(u"lblModelo"_s)->setText(texto("modelo"));
    etiqueta(u"lblFamilia"_s)->setText(texto("familia"));
    etiqueta(u"lblStock"_s)->setText(formatearNumero(real("stock"), QStringView()));
    if (QLabel *b = etiqueta(u"lblBeneficio"_s))
        b->setText(formatearNumero(real("porcentajebeneficio"), QStringView()));
    if (QLabel *nombre = campo(u"codigomaterial"_s)->nombre) {
        nombre->setText(texto("nombre"));
        nombre->setToolTip(texto("nombre"));
    }
    if (lblAvisoStock) {
        // Example: minimum 10 with stock 4 shows the warning; with equal values the warning is
        // hidden.
        if (real("stockminimo") > real("stock")) {
            lblAvisoStock->setText(u"Atención: el stock actual del artículo es inferior a "_s
                                   + formatearNumero(real("stockminimo"), QStringView()));
            lblAvisoStock->show();
        } else {
            lblAvisoStock->hide();
        }
    }
    if (aplicar) {
        const QString codigoHallado = texto("codigo");
        // Example: the field held 12 on entry and now holds 15, so the price and concept are
        // replaced. If 12 is left unchanged, only a price of 0 is filled in.
        const bool otro = cambio || (porBarras ? codigoHallado : codigo) != articuloEntrada_;
        if (numero(u"precio"_s) == 0 || otro)
            poner(u"precio"_s, real(articulo_.columnaPrecio.toUtf8().constData()));
        if (articulo_.datosLinea) {
            if (textoDe(u"concepto"_s).isEmpty() || otro)
                poner(u"concepto"_s, texto("nombre"));
            if (numero(u"cantidad"_s) == 0)
                poner(u"cantidad"_s, 1.0);
            // Unlike concept and quantity, the discount always takes the article's value.
            poner(u"porcentajedto"_s, real("porcentajedto"));
        }
        // A barcode lookup writes the code of the article it found into the code field.
        if (porBarras)
            poner(u"codigomaterial"_s, codigoHallado.toLongLong());
        calcularImporte();
    }
    importeMostrado();
}

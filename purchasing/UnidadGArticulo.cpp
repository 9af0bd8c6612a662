/*
 * Builds the article edit window on the generic form and adds what the field table can't express:
 * a read-only price-with-VAT box, a barcode picture and a floating cost calculator. Leaving the
 * cost or the margin recomputes the sale price, and leaving the sale price or the VAT refreshes
 * the VAT-inclusive text. The barcode is normalised and redrawn when its field is left, when a
 * record is shown and before saving. Before saving, a code that differs from the one loaded is
 * looked up among other articles. An event filter on the calculator's two fields handles Enter and
 * the decimal point, and it applies the discount when focus leaves the discount field.
 */
#include "UnidadGArticulo.h"

#include "CodigoEan.h"
#include "Configuracion.h"
#include "DibujoCodigoBarras.h"
#include "Formatos.h"
#include "Mensajes.h"
#include "Registro.h"
#include "ReglasArticulo.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Lado = TformGSimple::Lado;

// Every price and stock field has the calculator as its "+" action. Prices keep four decimals, VAT
// one and stock two.
const TformGSimple::Definicion &definicion()
{
    using E = TformGBase::Editor;
    static const TformGSimple::Definicion d {
            .titulos
            = {"Añadir Artículo...", "Modificación de Artículo...", "Visualización de Artículo..."},
            .primerCampo = "nombre",
            .campos
            = {{.columna = "codigofamilia", .etiqueta = "Familia", .pestana = "Datos"},
               {.columna = "codigomarca", .etiqueta = "Marca", .pestana = "Datos"},
               {.columna = "codigomodelo", .etiqueta = "Modelo", .pestana = "Datos"},
               {.columna = "codigotercero", .etiqueta = "Proveedor", .pestana = "Datos"},
               {.columna = "nombre",
                .etiqueta = "Nombre",
                .pestana = "Datos",
                .zoomDesactivado = true},
               {.columna = "referencia", .etiqueta = "Cód. artículo proveedor", .pestana = "Datos"},
               {.columna = "observacion", .etiqueta = "Observación", .pestana = "Datos"},
               {.columna = "preciocompra",
                .etiqueta = "P. Coste",
                .grupo = "Precio ",
                .pestana = "Datos",
                .lado = Lado::Izquierda,
                .formato = "0.0000",
                .alSalir = regla<&TformGArticulo::txtPrecioCompraExit>(),
                .alPulsarMas = regla<&TformGArticulo::bCalcularPrecioCosteClick>()},
               {.columna = "precioventa",
                .etiqueta = "PVP",
                .grupo = "Precio ",
                .pestana = "Datos",
                .ayuda = "Precio de Venta (sin IVA)",
                .formato = "0.0000",
                .alSalir = regla<&TformGArticulo::txtPrecioVentaExit>(),
                .alPulsarMas = regla<&TformGArticulo::bCalcularPrecioCosteClick>()},
               {.columna = "porcentajeiva",
                .etiqueta = "% IVA",
                .grupo = "Precio ",
                .pestana = "Datos",
                .formato = "0.0",
                .alSalir = regla<&TformGArticulo::txtPorcentajeIvaExit>(),
                .alPulsarMas = regla<&TformGArticulo::bCalcularPrecioCosteClick>()},
               {.columna = "porcentajebeneficio",
                .etiqueta = "% Margen de beneficio",
                .grupo = "Precio ",
                .pestana = "Datos",
                .alSalir = regla<&TformGArticulo::txtPorcentajeBeneficioExit>(),
                .alPulsarMas = regla<&TformGArticulo::bCalcularPrecioCosteClick>()},
               {.columna = "fechamodprecio",
                .etiqueta = "Fecha mod. precio",
                .editor = E::Fecha,
                .grupo = "Precio ",
                .pestana = "Datos"},
               {.columna = "stockminimo",
                .etiqueta = "Stock Mínimo",
                .grupo = "Stock ",
                .pestana = "Datos",
                .lado = Lado::Derecha,
                .formato = "0.00",
                .alPulsarMas = regla<&TformGArticulo::bCalcularPrecioCosteClick>()},
               {.columna = "stock",
                .etiqueta = "Stock actual",
                .grupo = "Stock ",
                .pestana = "Datos",
                .formato = "0.00",
                .alPulsarMas = regla<&TformGArticulo::bCalcularPrecioCosteClick>()},
               {.columna = "codigobarras",
                .etiqueta = "Código Barras",
                .grupo = "Código de barras (EAN13, EAN8) ",
                .pestana = "Datos",
                .lado = Lado::Derecha,
                .alSalir = regla<&TformGArticulo::txtCodigoBarrasExit>()},
               {.columna = "caracteristicas",
                .editor = E::Multilinea,
                .pestana = "Características",
                .lineas = 16}},
            .valoresIniciales =
                    [](Registro &r) {
                        // A new article starts dated at today's midnight, with the default
                        // supplier, family, brand and model read from the configuration each time.
                        const DatosConfiguracion &c = datosConfiguracion();
                        r.asignar(u"fecha", QDateTime(QDate::currentDate(), QTime(0, 0)));
                        r.asignar(u"codigotercero", c.articuloCodigoProveedor);
                        r.asignar(u"codigofamilia", c.articuloCodigoFamilia);
                        r.asignar(u"codigomarca", c.articuloCodigoMarca);
                        r.asignar(u"codigomodelo", c.articuloCodigoModelo);
                    },
    };
    return d;
}

// Characters a barcode may be typed with.
constexpr int longitudCodigoBarras = 13;

// An empty field counts as 0; a text that is not a number gives nothing.
std::optional<double> numero(const QLineEdit *campo)
{
    // An empty field gives 0, so a blank margin still lets the sale price be computed. A text that
    // is not a number gives nothing, and callers then leave their fields unchanged.
    const QString texto = campo->text().trimmed();
    if (texto.isEmpty())
        return 0.0;
    return analizarNumero(texto);
}

} // namespace

TformGArticulo::TformGArticulo(QWidget *parent)
    : TformGSimple(md().tMaterial, definicion(), parent)
{
    // The field fits 13 characters plus 12 pixels. The minimum and maximum widths are equal, so
    // the width is fixed, and the stretch keeps the field from spreading.
    QLineEdit *barras = editor("codigobarras");
    barras->setMinimumWidth(anchoCaracteres(barras, longitudCodigoBarras) + 12);
    barras->setMaximumWidth(barras->minimumWidth());
    filaCampo(u"codigobarras"_s)->addStretch();

    // NoFocus keeps the button out of the Tab order, so tabbing goes from the cost field straight
    // into the calculator.
    bCalcularPrecioCoste = new QPushButton(u"Calcular precio coste"_s, this);
    bCalcularPrecioCoste->setObjectName(u"bCalcularPrecioCoste"_s);
    bCalcularPrecioCoste->setFocusPolicy(Qt::NoFocus);
    filaCampo(u"preciocompra"_s)->addWidget(bCalcularPrecioCoste);
    connect(bCalcularPrecioCoste, &QPushButton::clicked, this,
            &TformGArticulo::bCalcularPrecioCosteClick);

    txtPrecioConIva = new QLineEdit(this);
    txtPrecioConIva->setObjectName(u"txtPrecioConIva"_s);
    txtPrecioConIva->setReadOnly(true);
    txtPrecioConIva->setFocusPolicy(Qt::NoFocus);
    txtPrecioConIva->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtPrecioConIva->setToolTip(u"Precio de Venta (con IVA incluido)"_s);
    // The box is as wide as the sale price field it follows.
    txtPrecioConIva->setMaximumWidth(editor("precioventa")->maximumWidth());
    filaCampo(u"precioventa"_s)->addWidget(txtPrecioConIva);

    imgCodigoBarras = new QLabel(this);
    imgCodigoBarras->setObjectName(u"imgCodigoBarras"_s);
    // The label is the same size as the 121 × 67 picture, and it starts with the blank picture.
    imgCodigoBarras->setFixedSize(121, 67);
    anadirDebajo(u"codigobarras"_s, imgCodigoBarras);
    imagen_ = dibujarCodigoBarras({});
    imgCodigoBarras->setPixmap(QPixmap::fromImage(imagen_));

    // The calculator floats over the prices while it is open; its fields sit between the cost
    // and the sale price in the focus order.
    pnlCalculo = new QFrame(this);
    pnlCalculo->setObjectName(u"pnlCalculo"_s);
    pnlCalculo->setFrameShape(QFrame::StyledPanel);
    pnlCalculo->setFrameShadow(QFrame::Raised);
    pnlCalculo->setAutoFillBackground(true);
    auto *calculo = new QFormLayout(pnlCalculo);
    txtPrecioCompraCalculo = new QLineEdit(pnlCalculo);
    txtPrecioCompraCalculo->setObjectName(u"txtPrecioCompraCalculo"_s);
    txtDescuento = new QLineEdit(pnlCalculo);
    txtDescuento->setObjectName(u"txtDescuento"_s);
    // Both fields are as wide as the cost field, and both go through eventFilter.
    for (QLineEdit *e : {txtPrecioCompraCalculo, txtDescuento}) {
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setMaximumWidth(editor("preciocompra")->maximumWidth());
        e->installEventFilter(this);
    }
    calculo->addRow(u"Precio Compra"_s, txtPrecioCompraCalculo);
    calculo->addRow(u"Descuento"_s, txtDescuento);
    pnlCalculo->hide();
    // The focus order runs cost, purchase price, discount, sale price. While the panel is hidden,
    // Qt skips its fields in the focus chain.
    QWidget::setTabOrder(editor("preciocompra"), txtPrecioCompraCalculo);
    QWidget::setTabOrder(txtPrecioCompraCalculo, txtDescuento);
    QWidget::setTabOrder(txtDescuento, editor("precioventa"));

    pestanas()->addTab(new QWidget(pestanas()), u"Foto"_s);
}

QLineEdit *TformGArticulo::editor(const char *columna)
{
    // Gives null when there is no such field or its editor is not a line edit. Callers in this
    // file dereference the result, so they only pass line-edit columns.
    Campo *c = campo(QString::fromLatin1(columna));
    return c ? qobject_cast<QLineEdit *>(c->editor) : nullptr;
}

bool TformGArticulo::editando()
{
    // Any state other than Navegar counts as editing.
    return registro().estado() != Registro::Estado::Navegar;
}

void TformGArticulo::ponerNumero(const char *columna, double valor)
{
    // The value is formatted with the field's own format, so 12.5 in precioventa shows with four
    // decimals.
    editor(columna)->setText(
            formatearNumero(valor, campo(QString::fromLatin1(columna))->control->formato()));
}

void TformGArticulo::registroMostrado()
{
    // Only typing is limited: a longer code stored by other means is shown and kept whole.
    QLineEdit *barras = editor("codigobarras");
    // The limit is 13 or the length of the code shown, whichever is larger, so a stored
    // 20-character code sets the limit to 20.
    barras->setMaxLength(std::max(longitudCodigoBarras, static_cast<int>(barras->text().size())));
    // A new article clears the remembered code, so any code typed is checked when saving. It
    // returns before drawing, which leaves the picture as it was.
    if (modo() == Modo::Nuevo) {
        codigoBarrasInicial_.clear();
        // A new article shows its default codes without their names until a code is left.
        for (const char *columna :
             {"codigofamilia", "codigomarca", "codigomodelo", "codigotercero"}) {
            if (Campo *c = campo(QString::fromLatin1(columna)); c && c->nombre)
                c->nombre->clear();
        }
        return;
    }
    // The loaded code is remembered for the check in antesDeGuardar, and then it is drawn. Outside
    // Zoom, drawing may also rewrite the field with the normalised code.
    codigoBarrasInicial_ = registro().texto(u"codigobarras");
    txtCodigoBarrasExit();
}

void TformGArticulo::calcularPrecioVenta()
{
    // Only while editing, and only when both fields parse. When precioVentaDesdeCoste gives no
    // result, the sale price is left as it is.
    if (!editando())
        return;
    const std::optional<double> coste = numero(editor("preciocompra"));
    const std::optional<double> margen = numero(editor("porcentajebeneficio"));
    if (!coste || !margen)
        return;
    if (const std::optional<double> venta = precioVentaDesdeCoste(*coste, *margen))
        ponerNumero("precioventa", *venta);
}

void TformGArticulo::mostrarPrecioConIva()
{
    // Not limited to editing, because it writes only the read-only box.
    const std::optional<double> venta = numero(editor("precioventa"));
    const std::optional<double> iva = numero(editor("porcentajeiva"));
    if (!venta || !iva)
        return;
    txtPrecioConIva->setText(textoPrecioConIva(*venta, *iva));
}

void TformGArticulo::txtPrecioCompraExit()
{
    calcularPrecioVenta();
}

void TformGArticulo::txtPorcentajeBeneficioExit()
{
    calcularPrecioVenta();
}

void TformGArticulo::txtPrecioVentaExit()
{
    mostrarPrecioConIva();
}

void TformGArticulo::txtPorcentajeIvaExit()
{
    mostrarPrecioConIva();
}

void TformGArticulo::txtCodigoBarrasExit()
{
    QLineEdit *campoCodigo = editor("codigobarras");
    // The blank picture comes first, so a code that does not normalise ends up showing white.
    imagen_ = dibujarCodigoBarras({});
    if (const std::optional<QString> codigo = normalizarCodigoEan(campoCodigo->text())) {
        // The field is rewritten only outside Zoom, and only when its text differs from the
        // normalised code.
        if (modo() != Modo::Zoom && campoCodigo->text() != *codigo)
            campoCodigo->setText(*codigo);
        imagen_ = dibujarCodigoBarras(*codigo);
    }
    imgCodigoBarras->setPixmap(QPixmap::fromImage(imagen_));
}

void TformGArticulo::bCalcularPrecioCosteClick()
{
    // The calculator starts with the current cost. It opens below the button, clamped inside the
    // window: with a window 400 pixels wide, a panel 200 wide and the button at x 300, it lands at
    // x 200.
    txtPrecioCompraCalculo->setText(editor("preciocompra")->text());
    pnlCalculo->adjustSize();
    QPoint esquina = bCalcularPrecioCoste->mapTo(this, QPoint(0, bCalcularPrecioCoste->height()));
    esquina.setX(qBound(0, esquina.x(), qMax(0, width() - pnlCalculo->width())));
    esquina.setY(qBound(0, esquina.y(), qMax(0, height() - pnlCalculo->height())));
    pnlCalculo->move(esquina);
    pnlCalculo->show();
    pnlCalculo->raise();
    txtPrecioCompraCalculo->setFocus();
}

void TformGArticulo::txtDescuentoExit()
{
    // The cost is written only while editing, and the panel is hidden in every case.
    if (editando())
        ponerNumero("preciocompra",
                    precioCosteCalculadora(txtPrecioCompraCalculo->text(), txtDescuento->text()));
    pnlCalculo->hide();
}

bool TformGArticulo::antesDeGuardar()
{
    // In browse mode there is nothing to save, so nothing is checked.
    if (!editando())
        return true;
    // Accepting with a key leaves no field: the barcode is normalised here too.
    txtCodigoBarrasExit();
    // The check stops if the fields can't be copied into the record, and the check below reads the
    // copied record.
    if (!volcarCampos())
        return false;
    const QString codigo = registro().texto(u"codigobarras");
    // Its own code in other case is still its own.
    if (!codigo.isEmpty() && codigo.compare(codigoBarrasInicial_, Qt::CaseInsensitive) != 0) {
        const ResultadoBD<bool> existe = existeValor(codigo, u"material"_s, u"codigobarras"_s);
        // A failed lookup shows its error and refuses the save.
        if (!existe) {
            mensajes().error(existe.error.texto);
            return false;
        }
        if (existe.valor) {
            mensajes().aviso(u"El código de barras introducido pertenece a otro artículo."_s);
            enfocar(editor("codigobarras"));
            return false;
        }
    }
    // A null stock is stored as 0.
    if (registro().esNulo(u"stock"))
        registro().asignar(u"stock", 0.0);
    return true;
}

bool TformGArticulo::teclaCalculo(QLineEdit *campo, QKeyEvent *tecla)
{
    // Enter moves focus to the next field and is consumed. A typed "." is inserted as a comma, and
    // every other key passes through to the field.
    if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
        focusNextPrevChild(true);
        return true;
    }
    if (tecla->text() == QLatin1String(".")) {
        campo->insert(u","_s);
        return true;
    }
    return false;
}

bool TformGArticulo::eventFilter(QObject *objeto, QEvent *evento)
{
    // Focus in paints the field with the focus colour, and focus out restores the panel's colours.
    // Returning false lets the line edit handle the event as well.
    if (objeto == txtPrecioCompraCalculo || objeto == txtDescuento) {
        auto *campo = static_cast<QLineEdit *>(objeto);
        switch (evento->type()) {
        case QEvent::KeyPress:
            return teclaCalculo(campo, static_cast<QKeyEvent *>(evento));
        case QEvent::FocusIn: {
            QPalette p = pnlCalculo->palette();
            p.setColor(QPalette::Base, colorFocoCampo());
            campo->setPalette(p);
            break;
        }
        case QEvent::FocusOut:
            campo->setPalette(pnlCalculo->palette());
            // The discount is applied only when focus moves on to another field.
            if (campo == txtDescuento && focoSaleAOtroCampo(evento))
                txtDescuentoExit();
            break;
        default:
            break;
        }
        return false;
    }

    // Events for every other object go to the base filter.
    return TformGSimple::eventFilter(objeto, evento);
}

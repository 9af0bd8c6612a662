/*
 * Edits one line of a customer invoice, which is one of six kinds picked with radio buttons: work
 * order, material, presupuesto, mantenimiento, albarán or tarea. The field definition and the
 * invoice's own line service are handed to the article-line base class. The constructor then
 * stacks the definition's work-order and material group boxes with one page per kind, and adds the
 * work order's data labels, the breakdown checks and the read-only amounts with VAT. When a record
 * is shown, its kind is read back from four S/N flag columns, and validar writes the chosen kind
 * back into them. Typing or picking a work order looks it up and, once confirmed, fills concept,
 * quantity, price, discount and amount. For a work-order line, efectos marks the work order billed
 * and can add one generated line for each of its materials or tasks.
 */
#include "UnidadGFacturaLinea.h"

#include "Conexion.h"
#include "Configuracion.h"
#include "DatosSesion.h"
#include "EditorCampo.h"
#include "EstadoNavegacion.h"
#include "Formatos.h"
#include "Mensajes.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "TablaResultado.h"
#include "TotalesDocumento.h"
#include "UnidadGFactura.h"
#include "UnidadModuloDatos.h"
#include "UnidadProcedimientos.h"
#include "VentanaOcupada.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using Editor = TformGBase::Editor;

// Pattern for the hours shown in lblHoras and written into the work-order concept.
const char *const formatoHoras = "###,###,###,##0.0;-###,###,###,##0.0;0";
// Pattern for the travel price written into the work-order concept.
const char *const formatoEuros = "###,###,###,##0.00€;-###,###,###,##0.00€;0";

// Built once and shared by every window. The "Parte " and "Material " group titles must match the
// ones the constructor searches for when it moves those boxes into the kind stack. Leaving the
// quantity, discount or price field runs calcularImporte, and leaving the amount field runs
// txtImporteExit.
const TformGSimple::Definicion &definicion()
{
    static const TformGSimple::Definicion d {
            .titulos = {"Nueva Línea de Factura...", "Modificación de Línea de Factura...",
                        "Visualización de Línea de Factura..."},
            .primerCampo = "codigoparte",
            .campoFallo = "concepto",
            .campos = {{.columna = "codigoparte",
                        .etiqueta = "Código",
                        .grupo = "Parte ",
                        .sufijo = "Parte",
                        .alSalir = regla<&TformGFacturaLinea::txtCodigoParteExit>(),
                        .alPulsarMas = regla<&TformGFacturaLinea::bSeleccionarParteClick>()},
                       {.columna = "numeroparte",
                        .etiqueta = "Nº",
                        .grupo = "Parte ",
                        .derecha = true,
                        .sufijo = "NumeroParte",
                        .alSalir = regla<&TformGFacturaLinea::txtNumeroParteExit>(),
                        .alPulsarMas = regla<&TformGFacturaLinea::bSeleccionarParteClick>()},
                       {.columna = "codigomaterial",
                        .etiqueta = "Código",
                        .grupo = "Material ",
                        .abarca = true,
                        .sufijo = "Material",
                        .alSalir = regla<&TformGFacturaLinea::txtCodigoMaterialExit>(),
                        .alPulsarMas = regla<&TformGFacturaLinea::bSeleccionarMaterialClick>()},
                       {.columna = "codigo"},
                       {.columna = "concepto", .etiqueta = "Concepto", .abarca = true, .lineas = 3},
                       {.columna = "cantidad",
                        .etiqueta = "Cantidad",
                        .alSalir = regla<&TformGFacturaLinea::calcularImporte>()},
                       {.columna = "porcentajedto",
                        .etiqueta = "% Dto.",
                        .derecha = true,
                        .alSalir = regla<&TformGFacturaLinea::calcularImporte>()},
                       {.columna = "precio",
                        .etiqueta = "Precio (sin IVA)",
                        .alSalir = regla<&TformGFacturaLinea::calcularImporte>()},
                       {.columna = "importe",
                        .etiqueta = "Importe (sin IVA)",
                        .derecha = true,
                        .alSalir = regla<&TformGFacturaLinea::txtImporteExit>()}},
    };
    return d;
}

// The window's lines are stored through the service that the invoice window itself declares.
DefinicionLineas lineasFactura()
{
    // The invoice's own line service: the same stock, totals and correcting record.
    return TformGFactura::definicionDocumento().servicio;
}

// Flags of each kind: parte, material, presupuesto, mantenimiento.
constexpr const char *banderas[] = {"parte", "material", "presupuesto", "mantenimiento"};

// Flag value stored in the parte/material/presupuesto/mantenimiento columns and compared with "S"
// when a record is shown.
QString sn(bool si)
{
    return si ? u"S"_s : u"N"_s;
}

} // namespace

// Uses the article's "precioventa" column as the line price, and asks the base class for its stock
// warning.
TformGFacturaLinea::TformGFacturaLinea(QWidget *parent)
    : TformGLineaArticulo(md().tFacturaDetalle, definicion(), lineasFactura(),
                          {.columnaPrecio = u"precioventa"_s, .avisoStock = true}, parent)
{
    setWindowTitle(u"Alta / Modificación línea de factura"_s);

    // The kinds.
    auto *opciones = new QGroupBox(this);
    opciones->setObjectName(u"rgTipo"_s);
    auto *filaOpciones = new QHBoxLayout(opciones);
    grupoTipo = new QButtonGroup(this);
    const char *textos[]
            = {"&Parte", "&Material", "P&resupuesto", "Ma&ntenimiento", "&Albarán", "&Tarea"};
    const char *nombres[]
            = {"rbParte", "rbMaterial", "rbPresupuesto", "rbMantenimiento", "rbAlbaran", "rbTarea"};
    // Button ids 0 to 5 follow the order of textos. Tipo values are cast straight to these ids and
    // to stack page indices, so all three orders must stay the same.
    for (int i = 0; i < 6; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(textos[i]), opciones);
        b->setObjectName(QString::fromUtf8(nombres[i]));
        grupoTipo->addButton(b, i);
        filaOpciones->addWidget(b);
    }
    contenido()->insertWidget(0, opciones);

    // One group per kind, in the same place.
    pilaTipo = new QStackedWidget(this);
    pilaTipo->setObjectName(u"pilaTipo"_s);
    QGroupBox *grupoParte = nullptr;
    QGroupBox *grupoMaterial = nullptr;
    // Finds the boxes that the base class built from the definition's group titles. The trailing
    // space is part of the title.
    for (QGroupBox *g : findChildren<QGroupBox *>()) {
        if (g->title() == u"Parte "_s)
            grupoParte = g;
        else if (g->title() == u"Material "_s)
            grupoMaterial = g;
    }
    pilaTipo->addWidget(grupoParte);
    pilaTipo->addWidget(grupoMaterial);
    // Pages 2 to 4 are empty boxes that only show the kind's caption. Page 5, a blank widget,
    // serves both Tarea and the no-kind state.
    for (const char *titulo : {"Presupuesto ", "Mantenimiento contratado ", "Albarán "})
        pilaTipo->addWidget(new QGroupBox(QString::fromUtf8(titulo), pilaTipo));
    pilaTipo->addWidget(new QWidget(pilaTipo));
    contenido()->insertWidget(1, pilaTipo);

    // The work order's data.
    for (const char *columna : {"codigoparte", "numeroparte"}) {
        auto *b = new QToolButton(this);
        b->setObjectName(u"b"_s + QString::fromUtf8(columna));
        b->setText(u"..."_s);
        b->setToolTip(u"Muestra la lista para seleccionar"_s);
        b->setFocusPolicy(Qt::NoFocus);
        // Right beside its field, before the room the row leaves free.
        filaCampo(QString::fromUtf8(columna))->insertWidget(1, b);
        connect(b, &QToolButton::clicked, this, &TformGFacturaLinea::bSeleccionarParteClick);
    }
    // The data shown under a kind's codes, two captions and values a row.
    const auto rejillaDatos = [](QGroupBox *grupo) {
        // The nested grid takes the next free row of the group's own grid and spans its four
        // columns. Captions go in columns 0 and 2, values in the stretching columns 1 and 3.
        auto *rejilla = static_cast<QGridLayout *>(grupo->layout());
        auto *datos = new QGridLayout;
        datos->setColumnStretch(1, 1);
        datos->setColumnStretch(3, 1);
        datos->setColumnMinimumWidth(2, 0);
        rejilla->addLayout(datos, rejilla->rowCount(), 0, 1, 4);
        return datos;
    };
    QGridLayout *datosParte = rejillaDatos(grupoParte);
    const auto dato = [&](const QString &caption, const QString &nombre, const QString &ayuda,
                          int f, int c) {
        auto *titulo = new QLabel(caption, grupoParte);
        if (!ayuda.isEmpty())
            titulo->setToolTip(ayuda);
        datosParte->addWidget(titulo, f, c);
        // The value label comes from nuevaEtiqueta under the given name. limpiarParte and
        // datosParte later reach it by that name through etiqueta().
        datosParte->addWidget(nuevaEtiqueta(nombre, ayuda), f, c + 1);
    };
    int fila = 0;
    dato(u"Nº"_s, u"lblNumero"_s, {}, fila, 0);
    dato(u"Fecha"_s, u"lblFecha"_s, {}, fila, 2);
    ++fila;
    dato(u"Horas"_s, u"lblHoras"_s, {}, fila, 0);
    dato(u"Nº técnicos"_s, u"lblNumeroTecnicos"_s, {}, fila, 2);
    ++fila;
    dato(u"T.1"_s, u"lblTecnico1"_s, {}, fila, 0);
    dato(u"T.2"_s, u"lblTecnico2"_s, {}, fila, 2);
    ++fila;
    dato(u"T.3"_s, u"lblTecnico3"_s, {}, fila, 0);
    dato(u"Dtdo."_s, u"lblDescontado"_s, u"Descontado"_s, fila, 2);
    ++fila;
    dato(u"Dpto."_s, u"lblDesplazamiento"_s, u"Desplazamiento"_s, fila, 0);
    ++fila;
    chkDesglosarTareas = new QCheckBox(u"Desglosar tareas parte"_s, grupoParte);
    chkDesglosarTareas->setObjectName(u"chkDesglosarTareas"_s);
    chkDesglosarMaterial = new QCheckBox(u"Desglosar material"_s, grupoParte);
    chkDesglosarMaterial->setObjectName(u"chkDesglosarMaterial"_s);
    chkDesglosarMaterial->setToolTip(
            u"Añadir una línea en la factura por cada material del parte"_s);
    // On by default so that a new work-order line adds its materials. registroMostrado turns it
    // off again for a stored line.
    chkDesglosarMaterial->setChecked(true);
    datosParte->addWidget(chkDesglosarTareas, fila, 0, 1, 2);
    datosParte->addWidget(chkDesglosarMaterial, fila, 2, 1, 2);
    // An empty stretching row below the data keeps the fields at the top of the box.
    static_cast<QGridLayout *>(grupoParte->layout())
            ->setRowStretch(static_cast<QGridLayout *>(grupoParte->layout())->rowCount(), 1);

    // The amounts with the VAT, shown only.
    const auto conIva
            = [this](const QString &columna, const QString &caption, const QString &nombre) {
                  auto *e = new QLineEdit(this);
                  e->setObjectName(nombre);
                  e->setReadOnly(true);
                  e->setFocusPolicy(Qt::NoFocus);
                  // Wide enough for 14 characters plus 12 pixels of margin.
                  e->setMaximumWidth(anchoCaracteres(e, 14) + 12);
                  QHBoxLayout *f = filaCampo(columna);
                  f->addWidget(new QLabel(caption, this));
                  f->addWidget(e);
                  return e;
              };
    txtPrecioConIva = conIva(u"precio"_s, u"Precio (con IVA)"_s, u"txtPrecioConIva"_s);
    txtImporteConIva = conIva(u"importe"_s, u"Importe (con IVA)"_s, u"txtImporteConIva"_s);

    // The values on entering a field let the exit handlers skip their work when the user leaves
    // without changing anything.
    campo(u"codigoparte"_s)->alEntrar = [this] {
        parteEntrada_ = textoDe(u"codigoparte"_s);
    };
    campo(u"numeroparte"_s)->alEntrar = [this] {
        numeroParteEntrada_ = textoDe(u"numeroparte"_s);
    };
    campo(u"importe"_s)->alEntrar = [this] {
        // Parsed as an optional number, so an unparseable entry and a later parseable one still
        // count as different.
        importeEntrada_ = analizarNumero(textoDe(u"importe"_s));
    };

    // Tab walks the kinds, the fields of the kind shown, the common fields, then the buttons.
    std::vector<QWidget *> orden;
    // The picker buttons, the VAT boxes and the kinds' empty pages are not in this chain.
    for (QAbstractButton *b : grupoTipo->buttons())
        orden.push_back(b);
    for (const char *c : {"codigoparte", "numeroparte"})
        orden.push_back(campo(QString::fromUtf8(c))->editor);
    orden.insert(orden.end(),
                 {chkDesglosarTareas, chkDesglosarMaterial, campo(u"codigomaterial"_s)->editor,
                  campoCodigoBarras()});
    for (const char *c : {"concepto", "cantidad", "porcentajedto", "precio", "importe"})
        orden.push_back(campo(QString::fromUtf8(c))->editor);
    orden.insert(orden.end(), {botonAceptar(), botonCancelar()});
    // Chains each widget to the next one: kinds, then work order, then breakdown checks, material
    // and barcode, then the common fields, then Aceptar and Cancelar.
    for (size_t i = 1; i < orden.size(); ++i)
        setTabOrder(orden[i - 1], orden[i]);

    // Clicking a kind only switches the page. Field contents are left as they are until validar
    // writes the flags.
    connect(grupoTipo, &QButtonGroup::idClicked, this,
            [this](int id) { pilaTipo->setCurrentIndex(id); });
    elegirTipo(Tipo::Ninguno);
}

TformGFacturaLinea::Tipo TformGFacturaLinea::tipo() const
{
    // Relies on Tipo values being the button ids. With no button checked, checkedId gives -1.
    return static_cast<Tipo>(grupoTipo->checkedId());
}

void TformGFacturaLinea::elegirTipo(Tipo t)
{
    if (t == Tipo::Ninguno) {
        // A line that is none of the kinds shows no option chosen.
        grupoTipo->setExclusive(false);
        for (QAbstractButton *b : grupoTipo->buttons())
            b->setChecked(false);
        grupoTipo->setExclusive(true);
        pilaTipo->setCurrentIndex(pilaTipo->count() - 1);
        return;
    }
    grupoTipo->button(static_cast<int>(t))->setChecked(true);
    pilaTipo->setCurrentIndex(static_cast<int>(t));
}

void TformGFacturaLinea::registroMostrado()
{
    TformGLineaArticulo::registroMostrado();
    // The invoice's number and customer are read for every shown line. datosParte uses the
    // customer for prices, and efectos uses both to mark the work order. If the query fails or
    // finds no row, the previous values stay.
    codigoFactura_ = registro().entero(u"codigofactura");
    TablaResultado cabecera;
    if (md().bd.consultar(u"SELECT numero, codigocliente FROM factura WHERE codigo = :pCodigo"_s,
                          {{u"pCodigo"_s, codigoFactura_}}, cabecera)
        && cabecera.filas() > 0) {
        numeroFactura_ = cabecera.columna(0).texto(0);
        clienteFactura_ = cabecera.columna(1).esNulo(0) ? 0 : cabecera.columna(1).entero(0);
    }
    // A new line starts as a work-order line.
    if (modo() == Modo::Nuevo) {
        elegirTipo(Tipo::Parte);
        importeMostrado();
        return;
    }
    const Registro &r = registro();
    // Flags are read in the order parte, material, presupuesto, mantenimiento, and the first "S"
    // wins. Lines stored as Albarán or Tarea have all four flags "N" and come back with no kind
    // chosen.
    Tipo t = Tipo::Ninguno;
    if (r.texto(u"parte") == u"S"_s)
        t = Tipo::Parte;
    else if (r.texto(u"material") == u"S"_s)
        t = Tipo::Material;
    else if (r.texto(u"presupuesto") == u"S"_s)
        t = Tipo::Presupuesto;
    else if (r.texto(u"mantenimiento") == u"S"_s)
        t = Tipo::Mantenimiento;
    elegirTipo(t);
    if (t == Tipo::Parte) {
        // Only refills the labels (aplicar false), so the stored concept, quantity and amounts are
        // kept.
        datosParte(false, textoDe(u"codigoparte"_s), false);
        // The breakdown was made when the line was first accepted: accepting it again adds
        // nothing unless asked.
        chkDesglosarMaterial->setChecked(false);
    }
    importeMostrado();
    // In zoom mode the kind cannot be changed.
    for (QAbstractButton *b : grupoTipo->buttons())
        b->setEnabled(modo() != Modo::Zoom);
}

void TformGFacturaLinea::importeMostrado()
{
    // Example: a price of 100 with a VAT percentage of 21 shows 100 × 1.21 = 121,00 €. The amount
    // is worked out the same way.
    const double p = static_cast<double>(datosConfiguracion().porcentajeIvaFacturas);
    const auto moneda = u",0.00 €;-,0.00 €";
    txtPrecioConIva->setText(formatearNumero(numero(u"precio"_s) * (1 + p / 100), moneda));
    txtImporteConIva->setText(formatearNumero(numero(u"importe"_s) * (1 + p / 100), moneda));
}

void TformGFacturaLinea::txtImporteExit()
{
    if (modo() == Modo::Zoom)
        return;
    const VentanaOcupada ocupada(this);
    const std::optional<double> ahora = analizarNumero(textoDe(u"importe"_s));
    // Leaving the field unchanged only refreshes the VAT boxes. The discount, quantity and price
    // stay as they are.
    if (ahora == importeEntrada_) {
        importeMostrado();
        return;
    }
    // Saved before the question, so leaving again without typing does not ask a second time.
    importeEntrada_ = ahora;
    // A typed amount replaces the discount with 0. The price is then worked out from the amount
    // alone.
    poner(u"porcentajedto"_s, 0.0);
    if (numero(u"cantidad"_s) == 0)
        poner(u"cantidad"_s, 1.0);
    // Example: amount 50 with quantity 4 gives price 12.5. With quantity 0, the quantity first
    // becomes 1 and the price is 50.
    if (mensajes().preguntaSiNo(u"¿Desea actualizar el precio según el importe introducido?"_s))
        poner(u"precio"_s, ahora.value_or(0) / numero(u"cantidad"_s));
    importeMostrado();
}

void TformGFacturaLinea::limpiarParte()
{
    for (const char *l : {"lblNumero", "lblFecha", "lblHoras", "lblNumeroTecnicos", "lblTecnico1",
                          "lblTecnico2", "lblTecnico3", "lblDescontado", "lblDesplazamiento"})
        etiqueta(QString::fromUtf8(l))->clear();
}

void TformGFacturaLinea::txtCodigoParteExit()
{
    // Runs only when the code changed since the field was entered. The lookup is by work-order
    // code.
    if (modo() == Modo::Zoom || textoDe(u"codigoparte"_s) == parteEntrada_)
        return;
    parteEntrada_ = textoDe(u"codigoparte"_s);
    datosParte(false, parteEntrada_, true);
}

void TformGFacturaLinea::txtNumeroParteExit()
{
    // Same as the code field, but the lookup is by the work order's number.
    if (modo() == Modo::Zoom || textoDe(u"numeroparte"_s) == numeroParteEntrada_)
        return;
    numeroParteEntrada_ = textoDe(u"numeroparte"_s);
    datosParte(true, numeroParteEntrada_, true);
}

void TformGFacturaLinea::bSeleccionarParteClick()
{
    // Does nothing in zoom mode or when no selection opener is installed.
    if (modo() == Modo::Zoom || !abrirSeleccionCodigo)
        return;
    const VentanaOcupada ocupada(this);
    // The focus is moved to the code field first, so the window returns there after the picker
    // closes.
    campo(u"codigoparte"_s)->editor->setFocus();
    const qint64 elegido = abrirSeleccionCodigo(EntidadSeleccion::Parte, this);
    // A result of 0 or less, or the code already shown, changes nothing.
    if (elegido <= 0 || QString::number(elegido) == textoDe(u"codigoparte"_s))
        return;
    poner(u"codigoparte"_s, elegido);
    parteEntrada_ = textoDe(u"codigoparte"_s);
    datosParte(false, parteEntrada_, true);
}

// Reads one work order by its code, or by its number when porNumero is set, and shows its data in
// the labels. With aplicar, it also warns when the work order is already billed and writes the
// line's fields from it. Without aplicar, it stops after the labels.
void TformGFacturaLinea::datosParte(bool porNumero, const QString &valor, bool aplicar)
{
    const VentanaOcupada ocupada(this);
    QString sql = u"Select p.codigo codigoparte, p.numero, p.fecha, p.totalhoras, p.facturado, "
                  "  p.descontado, p.desplazamiento"_s;
    // Each of the six technician slots joins its own alias of tecnico, which gives the name and
    // code columns nombretecnicoN and codigotecnicoN.
    for (int i = 1; i <= 6; ++i)
        sql += u", t%1.nombre nombretecnico%1, p.tecnico%1 codigotecnico%1"_s.arg(i);
    sql += u" from partetrabajo p"_s;
    for (int i = 1; i <= 6; ++i)
        sql += u", tecnico t%1"_s.arg(i);
    sql += u" where "_s;
    for (int i = 1; i <= 6; ++i)
        sql += u"t%1.codigo = p.tecnico%1 and "_s.arg(i);
    sql += porNumero ? u"p.numero = :pValor"_s : u"p.codigo = :pValor"_s;
    const std::optional<double> n = analizarNumero(valor);
    const QVariant clave
            = porNumero ? QVariant(valor) : QVariant(n ? static_cast<qint64>(*n) : qint64(0));
    TablaResultado p;
    // An empty value, a failed query or no matching row all clear the labels and set the number to
    // 0. An error message appears only when the database reports one.
    if (valor.isEmpty() || !md().bd.consultar(sql, {{u"pValor"_s, clave}}, p) || p.filas() == 0) {
        if (!valor.isEmpty() && md().bd.ultimoError().hay())
            mensajes().error(md().bd.ultimoError().texto);
        limpiarParte();
        poner(u"numeroparte"_s, qint64(0));
        return;
    }
    const auto texto = [&](const QString &columna) {
        const int i = p.indice(columna);
        // A missing column or a null value reads as an empty text; real below reads it as 0.
        return i < 0 || p.columna(i).esNulo(0) ? QString() : p.columna(i).valor(0).toString();
    };
    const auto real = [&](const QString &columna) {
        const int i = p.indice(columna);
        return i < 0 || p.columna(i).esNulo(0) ? 0.0 : p.columna(i).comoReal(0);
    };
    const qint64 indeterminado = datosConfiguracion().tecnicoIndeterminado;
    std::array<QVariant, 6> codigos;
    for (int i = 1; i <= 6; ++i) {
        const QString codigo = texto(u"codigotecnico%1"_s.arg(i));
        codigos[static_cast<size_t>(i - 1)] = codigo.isEmpty() ? QVariant() : QVariant(codigo);
        // Only the first three technicians have a label. A name is shown only when contarTecnicos
        // counts that single code, given the configured code for an undetermined technician.
        if (i <= 3)
            etiqueta(u"lblTecnico%1"_s.arg(i))
                    ->setText(contarTecnicos({codigos[static_cast<size_t>(i - 1)]}, indeterminado)
                                      ? texto(u"nombretecnico%1"_s.arg(i))
                                      : QString());
    }
    // The hour count that follows is multiplied by this number of counted technicians across all
    // six slots.
    const int tecnicos = contarTecnicos(codigos, indeterminado);
    const QString numeroParte = texto(u"numero"_s);
    const int ifecha = p.indice(u"fecha");
    const QDate fecha = ifecha < 0 || p.columna(ifecha).esNulo(0)
            ? QDate()
            : p.columna(ifecha).valor(0).toDateTime().date();
    const double horas = real(u"totalhoras"_s);
    const bool descontado = texto(u"descontado"_s) == u"S"_s;
    const bool desplazamiento = texto(u"desplazamiento"_s) == u"S"_s;
    etiqueta(u"lblNumero"_s)->setText(numeroParte);
    etiqueta(u"lblFecha"_s)->setText(fecha.isValid() ? formatearFecha(fecha) : QString());
    etiqueta(u"lblHoras"_s)->setText(formatearNumero(horas, formatoHoras));
    etiqueta(u"lblNumeroTecnicos"_s)->setText(QString::number(tecnicos));
    etiqueta(u"lblDescontado"_s)->setText(descontado ? u"Sí"_s : u"No"_s);
    etiqueta(u"lblDesplazamiento"_s)->setText(desplazamiento ? u"Sí"_s : u"No"_s);

    // The notice is shown before the price questions, even if the user then keeps the current
    // data.
    if (texto(u"facturado"_s) == u"S"_s && aplicar) {
        TablaResultado f;
        QString aviso = u"El parte nº "_s + numeroParte + u" ya ha sido facturado."_s;
        if (md().bd.consultar(
                    u"Select fd.numeroparte NumParte, fa.numero NumFactura, fa.Fecha FechaFactura "
                    "from facturadetalle fd, factura fa "
                    "where fd.codigofactura = fa.codigo and fd.Numeroparte = :pNumeroParte"_s,
                    {{u"pNumeroParte"_s, numeroParte}}, f)
            && f.filas() > 0) {
            const QDateTime momento = f.columna(2).valor(0).toDateTime();
            // A billing moment at exactly midnight is shown as a date only; any other time is
            // shown with its time.
            const QString cuando = momento.time() == QTime(0, 0) ? formatearFecha(momento.date())
                                                                 : formatearFechaHora(momento);
            aviso = u"El parte nº "_s + numeroParte + u" ya ha sido facturado en la factura nº "_s
                    + f.columna(1).texto(0) + u" de fecha "_s + cuando + u'.';
        }
        mensajes().informacion(aviso);
    }

    double porcentajeDto = 0;
    double precioDesplazamiento = 0;
    const double precioHora
            = obtenerPreciosTercero(clienteFactura_, porcentajeDto, precioDesplazamiento);
    if (!desplazamiento)
        precioDesplazamiento = 0;
    if (!aplicar)
        return;
    QString concepto = u"Nº parte: "_s + numeroParte + u"  Fecha: "_s
            + (fecha.isValid() ? formatearFecha(fecha) : QString()) + u"  Horas: "_s
            + formatearNumero(horas * tecnicos, formatoHoras);
    if (descontado)
        concepto += u"  -  DESCONTADO"_s;
    if (desplazamiento)
        concepto += u" (Desplazamiento incluido: "_s
                + formatearNumero(precioDesplazamiento, formatoEuros) + u')';
    const QString actual = textoDe(u"concepto"_s);
    // Asks only when there is already a different concept. Refusing leaves every field as it was.
    if (!actual.isEmpty() && actual != concepto
        && !mensajes().preguntaSiNo(u"Los datos actuales no coinciden con los del parte "
                                    "seleccionado ¿desea actualizarlos?"_s))
        return;
    // Example: 2.5 hours with 2 technicians at 30 an hour plus 15 for travel gives quantity 5 and
    // amount 165. A discounted work order gives amount 0.
    const double cantidad = redondear2(horas * tecnicos);
    poner(u"concepto"_s, concepto);
    poner(u"cantidad"_s, cantidad);
    poner(u"importe"_s,
          descontado ? 0.0 : redondear2(cantidad * precioHora + precioDesplazamiento));
    poner(u"precio"_s, precioHora);
    poner(u"porcentajedto"_s, porcentajeDto);
    poner(u"numeroparte"_s, numeroParte.toLongLong());
    // When the lookup was by number, this fills in the work order's code as well.
    poner(u"codigoparte"_s, texto(u"codigoparte"_s).toLongLong());
    // Both entry values are updated so that the exit handlers do not run the lookup again for the
    // values just written.
    numeroParteEntrada_ = textoDe(u"numeroparte"_s);
    parteEntrada_ = textoDe(u"codigoparte"_s);
    importeMostrado();
}

// Checks the chosen kind's data and writes the kind into the record. It returns false, with the
// user told, when a material line lacks its article or a work-order line lacks an existing work
// order.
bool TformGFacturaLinea::validar()
{
    const Tipo t = tipo();
    if (t == Tipo::Material && !exigirArticulo())
        return false;
    if (t == Tipo::Parte
        && (textoDe(u"codigoparte"_s).isEmpty() || etiqueta(u"lblNumero"_s)->text().isEmpty())) {
        mensajes().informacion(u"Debe introducir un código de parte de trabajo existente."_s);
        enfocar(campo(u"codigoparte"_s)->editor);
        return false;
    }
    // A refused store leaves the focus where this kind's data is typed.
    const char *foco = t == Tipo::Material ? "codigomaterial"
            : t == Tipo::Parte             ? "codigoparte"
                                           : "concepto";
    establecerCampoFallo(campo(QString::fromUtf8(foco))->editor);
    Registro &r = registro();
    // The flag at the kind's index becomes "S" and the others "N". Albarán, Tarea or no kind
    // stores all four as "N".
    for (int i = 0; i < 4; ++i)
        r.asignar(QString::fromUtf8(banderas[i]), sn(static_cast<int>(t) == i));
    // Only an article line keeps an article: it is what moves the stock.
    if (t != Tipo::Material)
        r.asignar(u"codigomaterial", QVariant());
    // Only a line being edited gets the modifying user and the window's opening moment.
    if (r.estado() == Registro::Estado::Editar) {
        r.asignar(u"codusuariom", datosSesion().codigoUsuario);
        r.asignar(u"fecham", momentoApertura());
    }
    return true;
}

// Runs with the line service after a line is stored. Only a work-order line has effects: the work
// order is marked billed with this invoice, and lines can be generated from it. The first failure
// is returned as an error, and an empty ErrorBD means success.
ErrorBD TformGFacturaLinea::efectos(ServicioLineas &servicio, const Registro &linea)
{
    if (tipo() != Tipo::Parte)
        return {};
    const qint64 parte = linea.entero(u"codigoparte");
    if (!marcarParteFacturado(parte, u"S"_s, numeroFactura_, codigoFactura_)) {
        ErrorBD e;
        e.texto = u"No se ha podido marcar el parte como facturado."_s;
        return e;
    }
    Conexion &bd = servicio.conexion();
    // Columns shared by every generated line: this invoice, the work order, its number, and the
    // creating user with the window's opening moment.
    const auto comunes = [&] {
        return std::vector<std::pair<QString, QVariant>> {
                {u"codigofactura"_s, codigoFactura_},
                {u"codigoparte"_s, parte},
                {u"numeroparte"_s, linea.valor(u"numeroparte")},
                {u"codusuarioa"_s, datosSesion().codigoUsuario},
                {u"fechaa"_s, momentoApertura()}};
    };
    // Unchecked by default for a stored line, so accepting it again does not add the same
    // materials twice unless the user asks for it.
    if (chkDesglosarMaterial->isChecked()) {
        TablaResultado m;
        if (!bd.consultar(u"select * from partetrabajomaterial where codigopartetrabajo = "
                          ":pCodigo"_s,
                          {{u"pCodigo"_s, parte}}, m))
            return bd.ultimoError();
        const int iMaterial = m.indice(u"codigomaterial");
        const int iUnidades = m.indice(u"unidades");
        const int iPrecio = m.indice(u"precio");
        const int iObservacion = m.indice(u"observacion");
        for (qsizetype i = 0; i < m.filas(); ++i) {
            const qint64 articulo
                    = m.columna(iMaterial).esNulo(i) ? 0 : m.columna(iMaterial).entero(i);
            const double unidades = m.columna(iUnidades).comoReal(i);
            QString nombre;
            const double precioVenta = obtenerPrecioVentaArticulo(articulo, nombre);
            const double propio = m.columna(iPrecio).esNulo(i) ? 0 : m.columna(iPrecio).comoReal(i);
            // The work order's own price wins when it is not 0. Example: 3 units with own price 0
            // and a sale price of 12.40 give price 12.40 and amount 37.20.
            const double precio = propio != 0 ? propio : precioVenta;
            const QString observacion = m.columna(iObservacion).esNulo(i)
                    ? QString()
                    : m.columna(iObservacion).texto(i);
            auto valores = comunes();
            valores.insert(valores.end(),
                           {{u"codigomaterial"_s, articulo ? QVariant(articulo) : QVariant()},
                            {u"cantidad"_s, unidades},
                            {u"precio"_s, precio},
                            {u"importe"_s, redondear2(precio * unidades)},
                            {u"concepto"_s, observacion.isEmpty() ? nombre : observacion},
                            {u"material"_s, u"S"_s},
                            {u"parte"_s, u"N"_s},
                            {u"presupuesto"_s, u"N"_s},
                            {u"mantenimiento"_s, u"N"_s}});
            // Stops at the first insert that fails and returns its error.
            if (const ErrorBD e = servicio.insertarGenerada(valores); e.hay())
                return e;
        }
    }
    // One line for each task of the work order, holding only its description as the concept and
    // all four flags "N", with no quantity or price.
    if (chkDesglosarTareas->isChecked()) {
        TablaResultado t;
        if (!bd.consultar(u"select * from partetrabajodetalle where codigopartetrabajo = "
                          ":pCodigo"_s,
                          {{u"pCodigo"_s, parte}}, t))
            return bd.ultimoError();
        const int iDescripcion = t.indice(u"descripcion");
        for (qsizetype i = 0; i < t.filas(); ++i) {
            auto valores = comunes();
            valores.insert(valores.end(),
                           {{u"concepto"_s,
                             t.columna(iDescripcion).esNulo(i)
                                     ? QVariant()
                                     : QVariant(t.columna(iDescripcion).texto(i))},
                            {u"material"_s, u"N"_s},
                            {u"parte"_s, u"N"_s},
                            {u"presupuesto"_s, u"N"_s},
                            {u"mantenimiento"_s, u"N"_s}});
            // As with materials, the first failing insert ends the loop and its error is returned.
            if (const ErrorBD e = servicio.insertarGenerada(valores); e.hay())
                return e;
        }
    }
    return {};
}

/*
 * Generates runs of consecutive EAN-13 or EAN-8 barcodes for a label sheet. The free functions
 * turn a number into a code. The dialog reads the count and the first number, builds the codes,
 * draws the last one in a small image and sends the laid-out sheet to the report preview. Its four
 * settings are read from the settings file when the dialog is built. If the user agrees on
 * closing, they are written back with the start moved past the counted codes. Every way of closing
 * goes through reject(), which asks the save question once.
 */
#include "UnidadGenerarCodigos.h"

#include "CodigoEan.h"
#include "Configuracion.h"
#include "InformeCodigosBarras.h"
#include "MaquetadorInforme.h"
#include "Mensajes.h"
#include "PintorInforme.h"
#include "VistaPreviaInforme.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr auto seccion = u"Generación de códigos de barras";
constexpr auto claveNumero = u"Número";
constexpr auto claveDesde = u"Desde";
constexpr auto claveEan13 = u"EAN13";
constexpr auto claveEan8 = u"EAN8";

// Pixel size of the preview image; the label is fixed to it, and dibujarUltimo paints on a surface
// of the same size.
constexpr int anchoSuperficie = 129;
constexpr int altoSuperficie = 67;

// Characters the user may type in each field.
constexpr int maximoNumero = 2;
constexpr int maximoDesde = 11;

// Shows a stored value whole: a line edit cuts what it is given to its maximum length, and a
// run that ended past the typed limit saves a longer "Desde" that must come back as it is.
void mostrarSinCortar(QLineEdit *campo, int maximo, const QString &texto)
{
    // The limit only grows: a stored "Desde" of 12 digits gets a limit of 12 instead of 11, while
    // shorter texts keep the typed limit.
    campo->setMaxLength(std::max<int>(maximo, static_cast<int>(texto.size())));
    campo->setText(texto);
}

} // namespace

QString codigoEtiqueta(qint64 numero, bool ean13)
{
    QString texto = QString::number(numero);
    const qsizetype largo = ean13 ? 13 : 8;
    // Padding is on the right: number 123 for EAN-8 becomes "12300000" before normalisation, and a
    // text already at the full length or longer goes on as it is.
    if (texto.size() < largo)
        texto = texto.leftJustified(largo, u'0');
    return normalizarCodigoEan(texto).value_or(QString());
}

QStringList codigosEtiquetas(qint64 desde, qint64 numero, bool ean13)
{
    QStringList codigos;
    // Codes keep their order, so the last element is the highest number, the one BGenerarClick
    // draws.
    for (qint64 k = 0; k < numero; ++k)
        codigos << codigoEtiqueta(desde + k, ean13);
    return codigos;
}

TformGenerarCodigos::TformGenerarCodigos(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"formGenerarCodigos"_s);
    setWindowTitle(u"Generación de códigos de barras"_s);

    rgTipo = new QGroupBox(u"Tipo de código de barras "_s, this);
    rgTipo->setObjectName(u"rgTipo"_s);
    rbEAN13 = new QRadioButton(u"EAN 13"_s, rgTipo);
    rbEAN13->setObjectName(u"rbEAN13"_s);
    rbEAN8 = new QRadioButton(u"EAN 8"_s, rgTipo);
    rbEAN8->setObjectName(u"rbEAN8"_s);
    auto *tipos = new QVBoxLayout(rgTipo);
    tipos->addWidget(rbEAN13);
    tipos->addWidget(rbEAN8);

    txtNumero = new QLineEdit(this);
    txtNumero->setObjectName(u"txtNumero"_s);
    txtNumero->setMaxLength(maximoNumero);
    txtDesde = new QLineEdit(this);
    txtDesde->setObjectName(u"txtDesde"_s);
    txtDesde->setMaxLength(maximoDesde);
    auto *campos = new QFormLayout;
    campos->addRow(u"Número de códigos a generar"_s, txtNumero);
    campos->addRow(u"Desde código"_s, txtDesde);

    imgCodigo = new QLabel(this);
    imgCodigo->setObjectName(u"imgCodigo"_s);
    imgCodigo->setFixedSize(anchoSuperficie, altoSuperficie);
    // An empty code leaves the image area cleared until something is generated.
    dibujarUltimo({});

    auto *botones = new QDialogButtonBox(this);
    BGenerar = botones->addButton(u"&Generar"_s, QDialogButtonBox::ActionRole);
    BGenerar->setObjectName(u"BGenerar"_s);
    // Generar is the default button and Cerrar is never one, so Return in a field generates rather
    // than closes.
    BGenerar->setDefault(true);
    BCerrar = botones->addButton(u"&Cerrar"_s, QDialogButtonBox::RejectRole);
    BCerrar->setObjectName(u"BCerrar"_s);
    BCerrar->setAutoDefault(false);
    connect(BGenerar, &QPushButton::clicked, this, &TformGenerarCodigos::BGenerarClick);
    connect(BCerrar, &QPushButton::clicked, this, &TformGenerarCodigos::BCerrarClick);

    auto *arriba = new QHBoxLayout;
    arriba->addWidget(rgTipo);
    arriba->addWidget(imgCodigo, 0, Qt::AlignTop);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(arriba);
    principal->addLayout(campos);
    principal->addWidget(botones);
    // The dialog keeps the size its layout asks for and cannot be resized.
    principal->setSizeConstraint(QLayout::SetFixedSize);

    // The fields already hold the stored settings when the dialog first appears.
    FormShow();
}

TformGenerarCodigos::~TformGenerarCodigos() = default;

void TformGenerarCodigos::FormShow()
{
    // With nothing stored, the defaults are 72 codes, starting at 1, as EAN-13.
    mostrarSinCortar(txtNumero, maximoNumero,
                     QString::number(leerIniEntero(seccion, claveNumero, 72)));
    mostrarSinCortar(txtDesde, maximoDesde, QString::number(leerIniEntero(seccion, claveDesde, 1)));
    const bool ean13 = leerIniBool(seccion, claveEan13, true);
    const bool ean8 = leerIniBool(seccion, claveEan8, false);
    // Exactly one button ends up checked: EAN-8 only when it is stored true and EAN-13 false.
    // Every other combination, both true or both false included, selects EAN-13.
    rbEAN8->setChecked(ean8 && !ean13);
    rbEAN13->setChecked(!rbEAN8->isChecked());
}

std::optional<qint64> TformGenerarCodigos::leerEntero(const QLineEdit *campo) const
{
    bool valido = false;
    // Surrounding spaces are ignored; "12a", an empty field or a value beyond qint64 fails the
    // conversion and gets the error message.
    const qint64 valor = campo->text().trimmed().toLongLong(&valido);
    if (!valido) {
        mensajes().error(u"'"_s + campo->text() + u"' no es un número entero válido."_s);
        return std::nullopt;
    }
    if (valor < 0) {
        mensajes().error(u"'"_s + campo->text()
                         + u"' no es válido: el número no puede ser negativo."_s);
        return std::nullopt;
    }
    return valor;
}

void TformGenerarCodigos::BGenerarClick()
{
    const std::optional<qint64> numero = leerEntero(txtNumero);
    if (!numero)
        return;
    // The count is checked before the start is read, so a count that is too large is reported even
    // when the start is also bad.
    if (*numero > celdasHojaEtiquetas) {
        mensajes().informacion(u"El número máximo a generar es de 72."_s);
        return;
    }
    const std::optional<qint64> desde = leerEntero(txtDesde);
    if (!desde)
        return;

    const QStringList codigos = codigosEtiquetas(*desde, *numero, rbEAN13->isChecked());
    // Zero codes clear the image. Otherwise the last code is drawn, and an empty one, which could
    // not be encoded, clears it too.
    dibujarUltimo(codigos.isEmpty() ? QString() : codigos.back());
    mostrarVistaPrevia(maquetarInforme(informeCodigosBarras(codigos)), this);
}

void TformGenerarCodigos::dibujarUltimo(const QString &codigo)
{
    // Before the first code the place stays the window's own colour, not a blank sheet.
    if (codigo.isEmpty()) {
        imgCodigo->clear();
        return;
    }
    QImage superficie(anchoSuperficie, altoSuperficie, QImage::Format_RGB32);
    // 96 dots per inch expressed per metre (96 / 0.0254, about 3780), matching the 96 given to the
    // painter so the element keeps its report size.
    const int puntosPorMetro = qRound(96 / 0.0254);
    superficie.setDotsPerMeterX(puntosPorMetro);
    superficie.setDotsPerMeterY(puntosPorMetro);
    superficie.fill(Qt::white);
    {
        ElementoPagina elemento;
        // Only the ElementoInforme part of the page element is assigned; the rest of
        // ElementoPagina keeps its defaults.
        static_cast<ElementoInforme &>(elemento) = elementoCodigoBarras(QPointF(0, 0), codigo);
        QPainter pintor(&superficie);
        PintorInforme(pintor, 96).pintarElemento(elemento);
    }
    imgCodigo->setPixmap(QPixmap::fromImage(superficie));
}

void TformGenerarCodigos::BCerrarClick()
{
    reject();
}

void TformGenerarCodigos::FormClose()
{
    // Answering No leaves the settings untouched; a bad number in either field stops before any
    // key is written.
    if (!mensajes().preguntaSiNo(u"¿Desea guardar la configuración actual?"_s))
        return;
    const std::optional<qint64> numero = leerEntero(txtNumero);
    if (!numero)
        return;
    const std::optional<qint64> desde = leerEntero(txtDesde);
    if (!desde)
        return;
    // Desde is stored as the first number after this run: start 1 and count 72 store 73. The &&
    // chain stops at the first failed write, leaves the later keys unwritten, and reports the
    // error.
    const bool escrito = escribirIniEntero(seccion, claveNumero, *numero)
            && escribirIniEntero(seccion, claveDesde, *desde + *numero)
            && escribirIniBool(seccion, claveEan13, rbEAN13->isChecked())
            && escribirIniBool(seccion, claveEan8, rbEAN8->isChecked());
    if (!escrito)
        mensajes().error(mensajeErrorEscrituraIni());
}

void TformGenerarCodigos::reject()
{
    // cerrado_ makes the save question come up only once, however many times reject() is reached.
    if (!cerrado_) {
        cerrado_ = true;
        FormClose();
    }
    QDialog::reject();
}

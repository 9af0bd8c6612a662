/*
 * Builds a dialog that turns vCard files under a base folder into lines of quoted fields separated
 * by "; ". "Obtener carpetas" fills both combo boxes with the folders one and two levels under the
 * base folder and proposes the first one that holds .vcf files. "Obtener" resolves the two combo
 * texts against the base folder, reads every .vcf file there (or the single file named), and
 * writes one line per card with the ticked fields, optionally headed by their titles. The base
 * folder is read again on each click, so a change to it takes effect without reopening the window.
 */
#include "UnidadImportarContactos.h"

#include "Colacion.h"
#include "LectorVCard.h"
#include "Mensajes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The text the first combo starts with and is reset to; "Obtener" reads it, like an empty text, as
// the base folder itself rather than a subfolder of that name.
const QString carpetasPersonales = u"Carpetas personales"_s;

// What "Obtener carpetas" reports when the base folder cannot be listed.
const QString errorCarpetas
        = u"No se ha podido acceder a Outlook con el perfil por defecto, compruebe los datos del "
          u"perfil: "_s;
// What "Obtener" reports when the chosen folder cannot be read.
const QString errorLectura
        = u"No se ha podido acceder a Outlook. Se ha producido el siguiente error: "_s;

// The entries of a folder in name order (Spanish order, then code point).
QFileInfoList enOrden(QFileInfoList entradas)
{
    // Names with equal collation keys are still ordered by code point, so the result never depends
    // on the order the directory listing gave.
    std::ranges::stable_sort(entradas, [](const QFileInfo &a, const QFileInfo &b) {
        const std::string ca = claveColacion(a.fileName());
        const std::string cb = claveColacion(b.fileName());
        if (ca != cb)
            return ca < cb;
        return a.fileName() < b.fileName();
    });
    return entradas;
}

// The visible folders directly under a folder, in name order.
QFileInfoList subcarpetas(const QString &carpeta)
{
    // Hidden folders are left out because QDir::Hidden is not asked for; NoDotAndDotDot keeps the
    // walk from looping on "." or climbing through "..".
    return enOrden(QDir(carpeta).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot));
}

// The visible .vcf files directly in a folder (any case of the extension), in name order.
QFileInfoList ficherosVCard(const QString &carpeta)
{
    // QDir::Files keeps a folder named like "x.vcf" out of the list.
    return enOrden(QDir(carpeta).entryInfoList({u"*.vcf"_s}, QDir::Files));
}

// Why a folder cannot be listed, or nothing when it can.
std::optional<QString> fallaCarpeta(const QString &carpeta)
{
    const QFileInfo info(carpeta);
    // A missing path and a plain file both fail here.
    if (!info.isDir())
        return u"No existe la carpeta "_s + carpeta;
    // Listing a folder needs both read and execute (search) permission, so either one missing is
    // reported.
    if (!info.isReadable() || !info.isExecutable())
        return u"No se puede leer la carpeta "_s + carpeta;
    return std::nullopt;
}

} // namespace

TformImportarContactos::TformImportarContactos(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"formImportarContactos"_s);
    setWindowTitle(u"Importar contactos"_s);

    // Editable so a folder not in the list can be typed; NoInsert keeps typed text out of the
    // list.
    const auto desplegable = [this](const QString &nombre) {
        auto *c = new QComboBox(this);
        c->setObjectName(nombre);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumContentsLength(30);
        return c;
    };
    cbCarpetasPersonales = desplegable(u"cbCarpetasPersonales"_s);
    cbCarpetasPersonales->setEditText(carpetasPersonales);
    cbContactos = desplegable(u"cbContactos"_s);
    bObtenerCarpetas = new QPushButton(u"Obtener carpetas"_s, this);
    bObtenerCarpetas->setObjectName(u"bObtenerCarpetas"_s);
    bObtenerCarpetas->setToolTip(
            u"Lista las carpetas de la libreta de direcciones exportada en ficheros vCard"_s);

    auto *grupoCarpetas = new QGroupBox(u"Datos de las carpetas "_s, this);
    auto *formulario = new QFormLayout;
    formulario->addRow(u"Carpetas personales"_s, cbCarpetasPersonales);
    formulario->addRow(u"Contactos"_s, cbContactos);
    auto *capaCarpetas = new QVBoxLayout(grupoCarpetas);
    capaCarpetas->addLayout(formulario);
    auto *filaCarpetas = new QHBoxLayout;
    filaCarpetas->addStretch();
    filaCarpetas->addWidget(bObtenerCarpetas);
    capaCarpetas->addLayout(filaCarpetas);

    const auto casilla = [this](const QString &nombre, const QString &titulo) {
        auto *c = new QCheckBox(titulo, this);
        c->setObjectName(nombre);
        c->setChecked(true);
        return c;
    };
    chkNombre = casilla(u"chkNombre"_s, u"Obtener Nombre"_s);
    chkEmail = casilla(u"chkEmail"_s, u"Obtener email"_s);
    chkMovil = casilla(u"chkMovil"_s, u"Obtener teléfono móvil"_s);
    chkTrabajo = casilla(u"chkTrabajo"_s, u"Obtener teléfono trabajo"_s);
    chkParticular = casilla(u"chkParticular"_s, u"Obtener teléfono particular"_s);
    chkPaginaWeb = casilla(u"chkPaginaWeb"_s, u"Página web"_s);
    chkEncabezado = casilla(u"chkEncabezado"_s, u"Añadir encabezado en la primera línea"_s);

    auto *grupoCampos = new QGroupBox(u"Campos a obtener "_s, this);
    auto *rejilla = new QGridLayout(grupoCampos);
    rejilla->addWidget(chkNombre, 0, 0);
    rejilla->addWidget(chkEmail, 0, 1);
    rejilla->addWidget(chkMovil, 1, 0);
    rejilla->addWidget(chkTrabajo, 1, 1);
    rejilla->addWidget(chkParticular, 2, 0);
    rejilla->addWidget(chkPaginaWeb, 2, 1);
    rejilla->addWidget(chkEncabezado, 3, 0, 1, 2);

    bObtener = new QPushButton(u"&Obtener"_s, this);
    bObtener->setObjectName(u"bObtener"_s);
    bObtener->setToolTip(u"Lista los contactos con los campos marcados"_s);
    pbProgreso = new QProgressBar(this);
    pbProgreso->setObjectName(u"pbProgreso"_s);
    pbProgreso->hide();
    txtResultado = new QPlainTextEdit(this);
    txtResultado->setObjectName(u"txtResultado"_s);
    txtResultado->setReadOnly(true);
    txtResultado->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtResultado->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtResultado->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtResultado->setTabChangesFocus(true);
    txtResultado->setMinimumSize(560, 220);

    // Not auto-default, so Enter typed in a combo box does not press a button.
    for (QPushButton *b : {bObtenerCarpetas, bObtener})
        b->setAutoDefault(false);
    connect(bObtenerCarpetas, &QPushButton::clicked, this,
            &TformImportarContactos::bObtenerCarpetasClick);
    connect(bObtener, &QPushButton::clicked, this, &TformImportarContactos::bObtenerClick);

    auto *filaObtener = new QHBoxLayout;
    filaObtener->addWidget(bObtener);
    filaObtener->addWidget(pbProgreso, 1);

    auto *capa = new QVBoxLayout(this);
    capa->addWidget(grupoCarpetas);
    capa->addWidget(grupoCampos);
    capa->addLayout(filaObtener);
    capa->addWidget(txtResultado, 1);

    // Top to bottom, as the window reads.
    const QList<QWidget *> orden {cbCarpetasPersonales,
                                  cbContactos,
                                  bObtenerCarpetas,
                                  chkNombre,
                                  chkEmail,
                                  chkMovil,
                                  chkTrabajo,
                                  chkParticular,
                                  chkPaginaWeb,
                                  chkEncabezado,
                                  bObtener,
                                  txtResultado};
    // Chains each widget to the next, giving the top-to-bottom order above.
    for (qsizetype i = 1; i < orden.size(); ++i)
        QWidget::setTabOrder(orden[i - 1], orden[i]);
    cbCarpetasPersonales->setFocus();
}

QString TformImportarContactos::carpetaBase()
{
    // An unset or empty variable falls back to the home folder; cleanPath drops trailing
    // separators and "." parts so the relative names shown in the combos stay tidy.
    const QString base = qEnvironmentVariable("QUENVALIA_CARPETA_CONTACTOS");
    return QDir::cleanPath(base.isEmpty() ? QDir::homePath() : base);
}

QString TformImportarContactos::linea(const QStringList &campos)
{
    QStringList entrecomillados;
    entrecomillados.reserve(campos.size());
    for (const QString &c : campos) {
        QString valor = Mensajes::normalizarSaltos(c);
        valor.replace(u'\n', u' ');
        entrecomillados.append(u'"' + valor + u'"');
    }
    return entrecomillados.join("; "_L1);
}

QString TformImportarContactos::texto() const
{
    return txtResultado->toPlainText();
}

void TformImportarContactos::bObtenerCarpetasClick()
{
    const QString base = carpetaBase();
    // On failure the combo boxes keep their previous contents.
    if (const std::optional<QString> fallo = fallaCarpeta(base)) {
        mensajes().informacion(errorCarpetas + u"\n\n"_s + *fallo);
        return;
    }
    const QDir raiz(base);
    QStringList carpetas;
    QString conContactos;
    // Records each folder relative to the base; conContactos keeps only the first folder, in
    // visiting order, that directly holds a .vcf file.
    const auto anotar = [&](const QFileInfo &carpeta) {
        const QString relativa = raiz.relativeFilePath(carpeta.absoluteFilePath());
        carpetas.append(relativa);
        if (conContactos.isEmpty() && !ficherosVCard(carpeta.absoluteFilePath()).isEmpty())
            conContactos = relativa;
    };
    // Each subfolder is followed at once by its own subfolders, so base/A, base/A/x, base/B read
    // as a tree in name order; deeper levels are not visited.
    for (const QFileInfo &carpeta : subcarpetas(base)) {
        anotar(carpeta);
        for (const QFileInfo &interior : subcarpetas(carpeta.absoluteFilePath()))
            anotar(interior);
    }

    // Both combos get the same list.
    for (QComboBox *c : {cbCarpetasPersonales, cbContactos}) {
        c->clear();
        c->addItems(carpetas);
    }
    // Set after filling, since adding items to an empty combo selects the first one and replaces
    // the edit text.
    cbCarpetasPersonales->setEditText(carpetasPersonales);
    cbContactos->setEditText(conContactos);
}

void TformImportarContactos::bObtenerClick()
{
    txtResultado->clear();

    const QString base = carpetaBase();
    // An absolute path typed here is used as is, because QDir::absoluteFilePath returns absolute
    // names unchanged; a relative one is taken under the base folder.
    const QString personal = cbCarpetasPersonales->currentText().trimmed();
    // "Carpetas personales" is the root of the address book: the base folder itself.
    const QString carpeta = personal.isEmpty() || personal == carpetasPersonales
            ? base
            : QDir::cleanPath(QDir(base).absoluteFilePath(personal));
    const QString contactos = cbContactos->currentText().trimmed();
    // An empty "Contactos" text reads the personal folder itself.
    const QString ruta = contactos.isEmpty()
            ? carpeta
            : QDir::cleanPath(QDir(carpeta).absoluteFilePath(contactos));
    const QFileInfo info(ruta);
    if (!info.exists()) {
        // Hides a bar left shown by an earlier run.
        pbProgreso->hide();
        mensajes().error(errorLectura + u"\n\n"_s + u"No existe la carpeta "_s + ruta);
        return;
    }

    struct Campo
    {
        QCheckBox *casilla;
        QString titulo;
        // A pointer to a ContactoVCard member, so one table drives both the header and each card's
        // values in the same column order.
        QString ContactoVCard::*valor;
    };
    const Campo campos[] = {
            {chkNombre, u"Nombre"_s, &ContactoVCard::nombre},
            {chkEmail, u"Email"_s, &ContactoVCard::email},
            {chkMovil, u"Teléfono móvil"_s, &ContactoVCard::telefonoMovil},
            {chkTrabajo, u"Teléfono trabajo"_s, &ContactoVCard::telefonoTrabajo},
            {chkParticular, u"Teléfono particular"_s, &ContactoVCard::telefonoParticular},
            {chkPaginaWeb, u"Página web"_s, &ContactoVCard::paginaWeb},
    };
    QList<const Campo *> marcados;
    QStringList titulos;
    // Titles and fields are appended together, so the header columns always match the value
    // columns.
    for (const Campo &c : campos) {
        if (c.casilla->isChecked()) {
            marcados.append(&c);
            titulos.append(c.titulo);
        }
    }

    QStringList lineas;
    // With no field ticked there is no header, since it would be an empty line.
    if (chkEncabezado->isChecked() && !marcados.isEmpty())
        lineas.append(linea(titulos));

    // A path naming a file is read as one vCard file whatever its extension.
    const QFileInfoList ficheros = info.isDir() ? ficherosVCard(ruta) : QFileInfoList {info};
    QList<ContactoVCard> tarjetas;
    for (const QFileInfo &f : ficheros) {
        QFile fichero(f.absoluteFilePath());
        // A file that cannot be opened holds no card that can be read.
        if (fichero.open(QIODevice::ReadOnly))
            tarjetas.append(leerFicheroVCard(fichero.readAll()));
    }

    // A folder with no cards shows a full bar rather than a busy one.
    pbProgreso->setRange(0, qMax(1, int(tarjetas.size())));
    // With 0 cards the range is 0..1 and the value 1, a full bar; with 3 cards the range is 0..3
    // and the loop sets 1, 2, 3.
    pbProgreso->setValue(tarjetas.isEmpty() ? 1 : 0);
    pbProgreso->show();
    for (qsizetype i = 0; i < tarjetas.size(); ++i) {
        pbProgreso->setValue(int(i + 1));
        QStringList valores;
        for (const Campo *c : marcados)
            valores.append(tarjetas[i].*(c->valor));
        // With no field ticked linea returns "" and nothing is added; a card whose ticked fields
        // are all empty still gives a line of empty quoted values.
        if (const QString l = linea(valores); !l.isEmpty())
            lineas.append(l);
    }

    txtResultado->setPlainText(lineas.join(u'\n'));
}

/*
 * Reads a spreadsheet file, lets the user map each column to a field of the third-party or article
 * table, checks every row, then stores the accepted ones. leer fills hoja_ from the file.
 * mostrarColumnas rebuilds the preview and one combo box per column in campos_. comprobar copies
 * the header renamed from those combos and fills validacion_. importar writes validacion_'s
 * accepted rows. Every change of file, destination or mapping passes through invalidar, which
 * clears the check and disables Import, so an import always needs a fresh check.
 */
#include "UnidadImportarDatos.h"

#include "Configuracion.h"
#include "DatosSesion.h"
#include "Mensajes.h"
#include "UnidadModuloDatos.h"
#include "VentanaOcupada.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Rows shown of the file.
constexpr int filasVista = 20;

// Gives the label with the name in brackets, or the name alone when there is no label or the label
// equals it. For example, label "Nombre" and name "nombre" give "Nombre (nombre)", since the
// comparison is case-sensitive.
QString textoColumna(const esquema::Columna &c)
{
    const QString etiqueta = QString::fromUtf8(c.etiqueta);
    const QString nombre = QString::fromUtf8(c.nombre);
    return etiqueta.isEmpty() || etiqueta == nombre ? nombre : etiqueta + u" ("_s + nombre + u')';
}

} // namespace

TformImportarDatos::TformImportarDatos(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"formImportarDatos"_s);
    setWindowTitle(u"Importar terceros y artículos"_s);

    cbDestino = new QComboBox(this);
    cbDestino->setObjectName(u"cbDestino"_s);
    cbDestino->addItems({u"Terceros"_s, u"Artículos"_s});
    txtFichero = new QLineEdit(this);
    txtFichero->setObjectName(u"txtFichero"_s);
    auto *bFichero = new QPushButton(u"..."_s, this);
    bFichero->setToolTip(u"Elegir el fichero (.csv o .xlsx)"_s);
    bFichero->setAutoDefault(false);
    auto *bLeer = new QPushButton(u"&Leer"_s, this);
    bLeer->setObjectName(u"bLeer"_s);
    bLeer->setAutoDefault(false);

    tblVista = new QTableWidget(this);
    tblVista->setObjectName(u"tblVista"_s);
    tblVista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblVista->verticalHeader()->setDefaultSectionSize(tblVista->fontMetrics().height() + 6);
    lblResumen = new QLabel(this);
    lblResumen->setObjectName(u"lblResumen"_s);
    memRechazos = new QPlainTextEdit(this);
    memRechazos->setObjectName(u"memRechazos"_s);
    memRechazos->setReadOnly(true);
    memRechazos->setMaximumHeight(memRechazos->fontMetrics().lineSpacing() * 8);

    bComprobar = new QPushButton(u"C&omprobar"_s, this);
    bComprobar->setObjectName(u"bComprobar"_s);
    bComprobar->setToolTip(u"Comprueba todas las filas sin guardar nada"_s);
    bImportar = new QPushButton(u"&Importar"_s, this);
    bImportar->setObjectName(u"bImportar"_s);
    bImportar->setToolTip(u"Guarda las filas correctas"_s);
    auto *bCerrar = new QPushButton(u"&Cerrar"_s, this);
    for (QPushButton *b : {bComprobar, bImportar, bCerrar})
        b->setAutoDefault(false);

    auto *fila = new QHBoxLayout;
    fila->addWidget(new QLabel(u"Datos"_s, this));
    fila->addWidget(cbDestino);
    fila->addSpacing(12);
    fila->addWidget(new QLabel(u"Fichero"_s, this));
    fila->addWidget(txtFichero, 1);
    fila->addWidget(bFichero);
    fila->addWidget(bLeer);
    auto *botones = new QHBoxLayout;
    botones->addWidget(lblResumen, 1);
    botones->addWidget(bComprobar);
    botones->addWidget(bImportar);
    botones->addWidget(bCerrar);
    auto *capa = new QVBoxLayout(this);
    capa->addLayout(fila);
    capa->addWidget(new QLabel(u"Campo de cada columna y primeras filas del fichero:"_s, this));
    capa->addWidget(tblVista, 1);
    capa->addWidget(new QLabel(u"Filas rechazadas:"_s, this));
    capa->addWidget(memRechazos);
    capa->addLayout(botones);
    resize(900, 560);

    connect(bFichero, &QPushButton::clicked, this, &TformImportarDatos::elegirFichero);
    // The result is dropped because leer has already told the user of any failure.
    connect(bLeer, &QPushButton::clicked, this, [this] { (void)leer(); });
    connect(txtFichero, &QLineEdit::returnPressed, this, [this] { (void)leer(); });
    connect(bComprobar, &QPushButton::clicked, this, [this] { (void)comprobar(); });
    connect(bImportar, &QPushButton::clicked, this, [this] { (void)importar(); });
    connect(bCerrar, &QPushButton::clicked, this, &QDialog::reject);
    // Each table offers different fields, so changing the destination rebuilds every column's
    // choices, which also drops an earlier check.
    connect(cbDestino, &QComboBox::currentIndexChanged, this, [this] { mostrarColumnas(); });
    // No file has been read yet, so Check and Import both start disabled.
    invalidar();
}

DestinoImportacion TformImportarDatos::destinoElegido() const
{
    // Index 1 is "Artículos". Any other index, including -1 with nothing chosen, gives third
    // parties.
    return cbDestino->currentIndex() == 1 ? DestinoImportacion::Articulos
                                          : DestinoImportacion::Terceros;
}

QComboBox *TformImportarDatos::campoColumna(int i) const
{
    // An index outside the columns gives null instead of reading past the vector.
    return i >= 0 && i < static_cast<int>(campos_.size()) ? campos_[static_cast<size_t>(i)]
                                                          : nullptr;
}

void TformImportarDatos::elegirFichero()
{
    const QString ruta = QFileDialog::getOpenFileName(
            this, u"Fichero a importar"_s, txtFichero->text(),
            u"Hojas de cálculo (*.csv *.xlsx);;Todos los ficheros (*)"_s);
    // A cancelled dialog gives an empty path, and the field and the data already read stay as they
    // were.
    if (ruta.isEmpty())
        return;
    txtFichero->setText(ruta);
    (void)leer();
}

void TformImportarDatos::invalidar()
{
    // Runs on every change of data or mapping, so a result checked against an older mapping can
    // never be imported.
    comprobada_ = false;
    validacion_ = {};
    lblResumen->clear();
    memRechazos->clear();
    // Check needs a header that has been read, and Import waits for a successful comprobar.
    bComprobar->setEnabled(!hoja_.cabecera.isEmpty());
    bImportar->setEnabled(false);
}

bool TformImportarDatos::leer()
{
    const VentanaOcupada ocupada(this);
    hoja_ = {};
    QString error;
    const bool leida = leerHojaCalculo(txtFichero->text().trimmed(), hoja_, &error);
    if (!leida) {
        // Whatever the failed read left in hoja_ is dropped, so the preview comes out blank and
        // Check disabled.
        hoja_ = {};
        mensajes().error(error);
    }
    // Runs in both cases so that the preview always matches hoja_.
    mostrarColumnas();
    return leida;
}

void TformImportarDatos::mostrarColumnas()
{
    const esquema::Tabla &tabla = tablaImportacion(destinoElegido());
    const int columnas = static_cast<int>(hoja_.cabecera.size());
    // Only the first filasVista rows are previewed. A 500-row file shows 20 rows, while the
    // summary still counts 500.
    const int filas = static_cast<int>(std::min<size_t>(hoja_.filas.size(), filasVista));
    tblVista->clear();
    tblVista->setColumnCount(columnas);
    // The first row chooses each column's field; the file's rows follow.
    tblVista->setRowCount(filas + 1);
    tblVista->setHorizontalHeaderLabels(hoja_.cabecera);
    // The vertical header reads "Campo" over the combo row, then the source line number of each
    // file row.
    QStringList lineas {u"Campo"_s};
    campos_.clear();
    for (int c = 0; c < columnas; ++c) {
        auto *campo = new QComboBox(tblVista);
        campo->setObjectName(u"campo"_s + QString::number(c));
        // Empty data means "not imported"; comprobar turns it into a placeholder header.
        campo->addItem(u"(no importar)"_s, QString());
        for (const esquema::Columna &col : tabla.columnas) {
            const QString nombre = QString::fromUtf8(col.nombre);
            // Only what an import may fill: never the key or the audit columns.
            if (columnaDeCabecera(tabla, nombre) == &col)
                campo->addItem(textoColumna(col), nombre);
        }
        // Preselects the field this column's header names. findData gives -1 when that field is
        // not offered, and max turns it into 0, "(no importar)".
        const esquema::Columna *propia = columnaDeCabecera(tabla, hoja_.cabecera.at(c));
        campo->setCurrentIndex(
                propia ? std::max(0, campo->findData(QString::fromUtf8(propia->nombre))) : 0);
        // Connected after the preselection, so only the user's later choices fire it.
        connect(campo, &QComboBox::currentIndexChanged, this, &TformImportarDatos::invalidar);
        tblVista->setCellWidget(0, c, campo);
        campos_.push_back(campo);
    }
    for (int f = 0; f < filas; ++f) {
        const FilaHoja &datos = hoja_.filas[static_cast<size_t>(f)];
        lineas << QString::number(datos.linea);
        // A short row leaves its missing cells blank, and cells beyond the header are not shown.
        for (int c = 0; c < columnas && c < datos.celdas.size(); ++c)
            tblVista->setItem(f + 1, c, new QTableWidgetItem(datos.celdas.at(c)));
    }
    tblVista->setVerticalHeaderLabels(lineas);
    tblVista->resizeColumnsToContents();
    // The rebuilt combos form a new mapping, so any earlier check no longer applies.
    invalidar();
    if (!hoja_.cabecera.isEmpty())
        lblResumen->setText(QString::number(hoja_.filas.size()) + u" filas en el fichero."_s);
}

bool TformImportarDatos::comprobar()
{
    const VentanaOcupada ocupada(this);
    invalidar();
    // The header as the user mapped it: each column named by its chosen field, or by nothing.
    HojaCalculo hoja = hoja_;
    for (int c = 0; c < static_cast<int>(campos_.size()) && c < hoja.cabecera.size(); ++c) {
        const QString campo = campos_[static_cast<size_t>(c)]->currentData().toString();
        // An unmapped third column is named "-3". The file's own header text no longer counts, and
        // each unmapped column keeps a distinct name.
        hoja.cabecera[c] = campo.isEmpty() ? u"-"_s + QString::number(c + 1) : campo;
    }
    // Without its own, a new article takes the default codes of the settings.
    const QHash<QString, QVariant> defecto
            = valoresDefectoImportacion(destinoElegido(), datosConfiguracion());
    QString error;
    if (!validarImportacion(md().bd, destinoElegido(), hoja, defecto, validacion_, &error)) {
        // A partly filled result from a failed check is dropped along with the failure.
        validacion_ = {};
        mensajes().error(error);
        return false;
    }
    comprobada_ = true;
    lblResumen->setText(QString::number(validacion_.aceptadas.size()) + u" filas correctas, "_s
                        + QString::number(validacion_.rechazadas.size()) + u" rechazadas."_s);
    QStringList texto;
    // Each refused row becomes one line, such as "Línea 7: first reason; second reason".
    for (const RechazoImportacion &r : validacion_.rechazadas)
        texto << u"Línea "_s + QString::number(r.linea) + u": "_s + r.motivos.join(u"; "_s);
    memRechazos->setPlainText(texto.join(u'\n'));
    // Import needs at least one accepted row and permission to modify. importar asks for that
    // permission again before writing.
    bImportar->setEnabled(!validacion_.aceptadas.empty() && tienePermisoModificar({}, false));
    return true;
}

bool TformImportarDatos::importar()
{
    // Covers direct calls as well as the button: nothing is imported without a successful check
    // that accepted rows.
    if (!comprobada_ || validacion_.aceptadas.empty())
        return false;
    if (!tienePermisoModificar({}, true))
        return false;
    const qsizetype total = static_cast<qsizetype>(validacion_.aceptadas.size());
    // Answering no here stops before anything is written.
    if (!validacion_.rechazadas.empty()
        && !mensajes().preguntaSiNo(u"Hay "_s + QString::number(validacion_.rechazadas.size())
                                    + u" filas rechazadas que no se importarán. ¿Desea importar "
                                      u"las "_s
                                    + QString::number(total) + u" filas correctas?"_s))
        return false;
    const VentanaOcupada ocupada(this);
    // The range counts accepted rows. The dialog appears only once the work is expected to last
    // beyond 300 ms.
    QProgressDialog progreso(u"Importando..."_s, u"Cancelar"_s, 0, static_cast<int>(total), this);
    progreso.setWindowModality(Qt::WindowModal);
    progreso.setMinimumDuration(300);
    qsizetype importadas = 0;
    ErrorBD error;
    const bool hecho = importarFilas(
            md().bd, validacion_, datosSesion().codigoUsuario,
            [&](qsizetype hechas, qsizetype) {
                // importarFilas calls this as rows are written. processEvents keeps the dialog
                // painted and lets a Cancel click arrive, and returning false asks importarFilas
                // to stop.
                progreso.setValue(static_cast<int>(hechas));
                QCoreApplication::processEvents();
                return !progreso.wasCanceled();
            },
            &importadas, &error);
    progreso.reset();
    // A recorded error means the database refused, and its text is shown. Without one, the
    // callback's cancel stopped the import.
    if (!hecho) {
        if (error.hay())
            mensajes().error(u"No se ha importado ninguna fila. "_s + error.texto);
        else
            mensajes().informacion(u"Importación cancelada: no se ha guardado ninguna fila."_s);
        return false;
    }
    mensajes().informacion(u"Se han importado "_s + QString::number(importadas) + u" filas."_s);
    // Clears the check, so the same rows cannot be imported a second time without checking again.
    invalidar();
    return true;
}

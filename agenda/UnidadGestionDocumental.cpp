/*
 * Lets a user attach a file to a record of one of the program's modules, and list, download, view,
 * delete and mail the documents already attached. The dialog has two tabs: prepararAdjuntar fixes
 * the module and record code and leaves only the insert tab, while prepararListar leaves only the
 * list tab and loads the record's rows. A document is stored either with its bytes in the table or
 * as a path to the file. Each action reads the content afresh by code through leerSeleccionado,
 * and stored bytes reach other programs as copies in a per-session folder.
 */
#include "UnidadGestionDocumental.h"

#include "Configuracion.h"
#include "CorreoElectronico.h"
#include "DatosSesion.h"
#include "DescriptorTabla.h"
#include "EstadoNavegacion.h"
#include "Formatos.h"
#include "Mensajes.h"
#include "RejillaDatos.h"
#include "UnidadModuloDatos.h"
#include "UnidadSeleccionMultipleEmail.h"
#include "VentanaOcupada.h"
#include "VistaEdicion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Sizes in megabytes, with thousands separators and two decimals, followed by a separate negative
// section and a final "0" section.
const char *const formatoMegas = "###,###,###,##0.00 MB;-###,###,###,##0.00 MB;0";
// Longest path bInsertarClick accepts, the same figure its message quotes.
constexpr qsizetype maximoRuta = 255;

QString megas(double bytes)
{
    // Divides by 1024 × 1024: 3145728 bytes give 3.00 MB.
    return formatearNumero(bytes / 1048576.0, formatoMegas);
}

// This session's private folder (owner only) for the copies of stored documents that are
// viewed or mailed; gone with the program.
QTemporaryDir &carpetaSesion()
{
    // Created on the first call; QTemporaryDir replaces the XXXXXX with a unique part, and because
    // the object is static the folder is removed when the program ends.
    static QTemporaryDir carpeta(QDir::tempPath() + u"/quenvalia-documentos-XXXXXX"_s);
    return carpeta;
}

// The list's columns, in order; the stored flag as a tick box.
const std::vector<ColumnaLista> &columnasDocumentos()
{
    // These match the columns cargarDocumentos selects; "documento", the content, is not among
    // them.
    static const std::vector<ColumnaLista> columnas {
            {u"codigo"_s},         {u"nombre"_s}, {u"fechaalta"_s},
            {u"version"_s},        {u"ruta"_s},   {u"guardarbd"_s, {}, 0, {}, true},
            {u"caracteristicas"_s}};
    return columnas;
}

} // namespace

const QStringList &etiquetasDocumentos()
{
    // Module captions offered in the insert tab's table list. The chosen text is stored in the
    // row's ventana column, and listings filter by it, so rows stored under a caption no longer
    // offered here would not be found by a new one.
    static const QStringList etiquetas {u"Albaranes de proveedores"_s,
                                        u"Artículos"_s,
                                        u"Cheques/Pagarés"_s,
                                        u"Cobros"_s,
                                        u"Contactos"_s,
                                        u"Dominios"_s,
                                        u"Facturas a clientes"_s,
                                        u"Facturas de proveedores"_s,
                                        u"Gastos"_s,
                                        u"Incidencias"_s,
                                        u"Notas"_s,
                                        u"Pagos"_s,
                                        u"Partes de trabajo (Albaranes)"_s,
                                        u"Recursos"_s,
                                        u"Técnicos"_s,
                                        u"Terceros"_s};
    return etiquetas;
}

QString nombreFicheroDeRuta(const QString &ruta)
{
    // Either separator counts, so Windows and Unix paths both work; with neither, -1 + 1 keeps the
    // whole text. For "C:\docs\informe.pdf" the name is "informe.pdf".
    const qsizetype barra = std::max(ruta.lastIndexOf(u'\\'), ruta.lastIndexOf(u'/'));
    QString nombre;
    for (const QChar c : QStringView(ruta).mid(barra + 1)) {
        // Control characters are dropped, and ".", ".." or an empty result become "documento": the
        // name is joined to a folder in copiaTemporal and proposed as a save name, so it must stay
        // one plain file name. "carpeta/" gives "documento".
        if (c.category() != QChar::Other_Control)
            nombre += c;
    }
    if (nombre.isEmpty() || nombre == u"."_s || nombre == u".."_s)
        return u"documento"_s;
    return nombre;
}

AbridorFichero &abridorFicheros()
{
    // Empty until something assigns it; while it is empty, abrirConPrograma opens files with the
    // desktop's default program.
    static AbridorFichero abridor;
    return abridor;
}

EleccionFicheroDescarga &elegirFicheroDescarga()
{
    // Empty until assigned; while it is empty, bDescargarClick asks for the destination with the
    // standard save dialog.
    static EleccionFicheroDescarga eleccion;
    return eleccion;
}

TformGestionDocumental::TformGestionDocumental(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"TformGestionDocumental"_s);
    setWindowTitle(u"Gestión documental"_s);
    // Tab 0 inserts a document and tab 1 lists them; prepararAdjuntar and prepararListar each
    // disable the other tab by these indexes, so the order of addTab matters.
    auto *capas = new QVBoxLayout(this);
    pestanas_ = new QTabWidget(this);
    capas->addWidget(pestanas_);

    // Adding a document.
    auto *insertar = new QWidget(pestanas_);
    auto *formulario = new QGridLayout(insertar);
    int fila = 0;
    // Puts the label in the row `fila` holds at call time. Each editor is then added with fila++,
    // so the label must be created before its editor's row is advanced.
    const auto etiqueta = [&](const QString &texto, QWidget *editor) {
        auto *l = new QLabel(texto, insertar);
        l->setBuddy(editor);
        formulario->addWidget(l, fila, 0);
    };
    txtDocumento = new QLineEdit(insertar);
    txtDocumento->setObjectName(u"txtDocumento"_s);
    auto *bExaminar = new QToolButton(insertar);
    bExaminar->setObjectName(u"bExaminar"_s);
    bExaminar->setText(u"..."_s);
    // Tab goes from the path to the name; the button is for the mouse.
    bExaminar->setFocusPolicy(Qt::NoFocus);
    connect(bExaminar, &QToolButton::clicked, this, &TformGestionDocumental::bExaminarClick);
    etiqueta(u"Documento"_s, txtDocumento);
    auto *filaDocumento = new QHBoxLayout;
    filaDocumento->addWidget(txtDocumento, 1);
    filaDocumento->addWidget(bExaminar);
    formulario->addLayout(filaDocumento, fila++, 1);
    txtNombre = new QLineEdit(insertar);
    txtNombre->setObjectName(u"txtNombre"_s);
    // 150 is also the length the file name is cut to in prepararAdjuntar and tomarFichero.
    txtNombre->setMaxLength(150);
    etiqueta(u"Nombre"_s, txtNombre);
    formulario->addWidget(txtNombre, fila++, 1);
    txtVersion = new QLineEdit(insertar);
    txtVersion->setObjectName(u"txtVersion"_s);
    txtVersion->setMaxLength(40);
    etiqueta(u"Versión"_s, txtVersion);
    formulario->addWidget(txtVersion, fila++, 1);
    cbTabla = new QComboBox(insertar);
    cbTabla->setObjectName(u"cbTabla"_s);
    cbTabla->addItems(etiquetasDocumentos());
    etiqueta(u"Tabla"_s, cbTabla);
    formulario->addWidget(cbTabla, fila++, 1);
    txtIdRegistro = new QLineEdit(insertar);
    txtIdRegistro->setObjectName(u"txtIdRegistro"_s);
    etiqueta(u"ID registro"_s, txtIdRegistro);
    formulario->addWidget(txtIdRegistro, fila++, 1);
    txtInfo = new QPlainTextEdit(insertar);
    txtInfo->setObjectName(u"txtInfo"_s);
    txtInfo->setTabChangesFocus(true);
    etiqueta(u"Info"_s, txtInfo);
    formulario->addWidget(txtInfo, fila++, 1);
    chkGuardarBD = new QCheckBox(u"Guardar en Base de Datos"_s, insertar);
    chkGuardarBD->setObjectName(u"chkGuardarBD"_s);
    // Storing the bytes in the database is the default; unticked, only the path is kept.
    chkGuardarBD->setChecked(true);
    formulario->addWidget(chkGuardarBD, fila++, 1);
    lblTamano = new QLabel(insertar);
    lblTamano->setObjectName(u"lblTamano"_s);
    formulario->addWidget(lblTamano, fila++, 1);
    auto *botonesInsertar = new QHBoxLayout;
    botonesInsertar->addStretch(1);
    auto *bInsertar = new QPushButton(u"Insertar Documento"_s, insertar);
    bInsertar->setObjectName(u"bInsertar"_s);
    bInsertar->setAutoDefault(false);
    connect(bInsertar, &QPushButton::clicked, this, [this] { (void)bInsertarClick(); });
    auto *bCancelar = new QPushButton(u"&Cancelar"_s, insertar);
    bCancelar->setObjectName(u"bCancelar"_s);
    bCancelar->setToolTip(u"Cancela la modificación"_s);
    bCancelar->setAutoDefault(false);
    connect(bCancelar, &QPushButton::clicked, this, &QDialog::reject);
    botonesInsertar->addWidget(bInsertar);
    botonesInsertar->addWidget(bCancelar);
    formulario->addLayout(botonesInsertar, fila++, 0, 1, 2);
    pestanas_->addTab(insertar, u"Insertar documento"_s);

    // The record's documents.
    auto *lista = new QWidget(pestanas_);
    auto *capasLista = new QVBoxLayout(lista);
    rejilla_ = new RejillaDatos(lista);
    rejilla_->setObjectName(u"rejillaDocumentos"_s);
    rejilla_->establecerClaveDiseno(u"Documentos\\Grid"_s);
    rejilla_->establecerDisenoBase(columnasDocumentos());
    capasLista->addWidget(rejilla_, 1);
    auto *botonesLista = new QHBoxLayout;
    struct Boton
    {
        const char16_t *nombre;
        const char16_t *texto;
        const char16_t *ayuda;
        void (TformGestionDocumental::*accion)();
    };
    // Each button is found later by its object name through boton(), so prepararListar relies on
    // "bEliminar" matching the name set here.
    const Boton botones[] = {
            {u"bDescargar", u"&D", u"Descarga el documento actual para su visualiza",
             &TformGestionDocumental::bDescargarClick},
            {u"bVisualizar", u"&V", u"Visualizar documento",
             &TformGestionDocumental::bVisualizarClick},
            {u"bEliminar", u"&E", u"Elimina el documento actual",
             &TformGestionDocumental::bEliminarClick},
            {u"bEmail", u"@",
             u"Envía un email al contacto seleccionado con el fichero adjunto actual",
             &TformGestionDocumental::bEmailClick},
    };
    for (const Boton &b : botones) {
        auto *p = new QPushButton(QString::fromUtf16(b.texto), lista);
        p->setObjectName(QString::fromUtf16(b.nombre));
        p->setToolTip(QString::fromUtf16(b.ayuda));
        p->setAutoDefault(false);
        connect(p, &QPushButton::clicked, this, b.accion);
        botonesLista->addWidget(p);
    }
    botonesLista->addStretch(1);
    auto *bCerrar = new QPushButton(u"&C"_s, lista);
    bCerrar->setObjectName(u"bCerrar"_s);
    bCerrar->setToolTip(u"Cierra esta ventana"_s);
    bCerrar->setAutoDefault(false);
    connect(bCerrar, &QPushButton::clicked, this, &QDialog::reject);
    botonesLista->addWidget(bCerrar);
    capasLista->addLayout(botonesLista);
    pestanas_->addTab(lista, u"Documentos"_s);
    resize(720, 460);
}

TformGestionDocumental::~TformGestionDocumental()
{
    // The grid layout is saved only if a list was ever loaded with columns, which only the listing
    // use does; an attach-only dialog leaves the saved layout untouched.
    if (documentos_.columnas() > 0)
        rejilla_->guardarDiseno();
}

QPushButton *TformGestionDocumental::boton(const QString &nombre) const
{
    return findChild<QPushButton *>(nombre);
}

void TformGestionDocumental::prepararAdjuntar(const QString &etiqueta, const QString &codigoTexto,
                                              const QString &ruta)
{
    uso_ = Uso::Adjuntar;
    pestanas_->setTabEnabled(1, false);
    pestanas_->setCurrentIndex(0);
    // A non-editable combo selects only an existing item, so a caption missing from
    // etiquetasDocumentos is added first; otherwise setCurrentText would leave another module
    // selected.
    const int i = cbTabla->findText(etiqueta);
    if (i < 0)
        cbTabla->addItem(etiqueta);
    cbTabla->setCurrentText(etiqueta);
    // Locked, together with the record code below, so the insert goes to the module and record the
    // caller named.
    cbTabla->setEnabled(false);
    txtIdRegistro->setText(codigoTexto);
    txtIdRegistro->setEnabled(false);
    if (!ruta.isEmpty()) {
        // A dropped file: its name with its extension.
        txtDocumento->setText(ruta);
        txtNombre->setText(nombreFicheroDeRuta(ruta).left(150));
    }
    mostrarTamanoTabla();
    txtDocumento->setFocus();
}

void TformGestionDocumental::prepararListar(const QString &etiqueta, qint64 codigo,
                                            bool permitirBorrar)
{
    uso_ = Uso::Listar;
    etiqueta_ = etiqueta;
    codigo_ = codigo;
    pestanas_->setTabEnabled(0, false);
    pestanas_->setCurrentIndex(1);
    // Without the right to delete, only the delete button is disabled; the other actions stay
    // available.
    boton(u"bEliminar"_s)->setEnabled(permitirBorrar);
    cargarDocumentos();
    rejilla_->setFocus();
}

void TformGestionDocumental::cargarDocumentos()
{
    const VentanaOcupada ocupada(this);
    // The current row is kept so a reload after a delete or a vanished row lands where the user
    // was; -1, for no row, becomes 0 below.
    const int fila = rejilla_->filaActual();
    TablaResultado nuevos;
    // Never the content: a list of large documents reads only what it shows.
    const bool ok = md().bd.consultar(
            u"select codigo, nombre, version, fechaalta, ruta, guardarbd, caracteristicas "
            "from documento where ventana = :pVentana and codigoregistro = :pCodigo"_s,
            {{u"pVentana"_s, etiqueta_}, {u"pCodigo"_s, codigo_}}, nuevos);
    // The grid was handed the address of documentos_, so it lets go of the old rows before the
    // move replaces them.
    rejilla_->soltarDatos();
    // No columns means nothing was loaded before. The saved layout is applied only on that first
    // successful load, so later reloads keep the grid's current layout.
    const bool primera = documentos_.columnas() == 0;
    documentos_ = std::move(nuevos);
    if (!ok) {
        // On failure the list is emptied and the error shown, so the grid shows no rows rather
        // than an earlier result.
        documentos_.limpiar();
        mensajes().error(md().bd.ultimoError().texto);
    }
    const esquema::Tabla *tabla = esquema::buscarTabla("documento");
    // If the schema has no "documento" table, the grid gets an empty column list.
    rejilla_->establecerDatos(&documentos_,
                              tabla ? columnasRejilla(documentos_, *tabla, columnasDocumentos())
                                    : std::vector<ModeloLista::Columna> {});
    if (primera && ok)
        (void)rejilla_->cargarDiseno();
    rejilla_->irAFila(std::max(fila, 0));
}

void TformGestionDocumental::mostrarTamanoTabla()
{
    TablaResultado estado;
    double bytes = 0;
    // Data_length of the documento table, read from the server's table status; bytes stays 0 when
    // the query fails, returns no row or holds NULL.
    if (md().bd.consultar(u"SHOW TABLE STATUS LIKE 'documento'"_s, {}, estado)
        && estado.filas() > 0) {
        const int i = estado.indice(u"Data_length");
        if (i >= 0 && !estado.columna(i).esNulo(0))
            bytes = estado.columna(i).comoReal(0);
    }
    lblTamano->setText(u"Tamaño tabla \"documento\": "_s + megas(bytes));
}

void TformGestionDocumental::bExaminarClick()
{
    // The dialog opens in the folder of the path already typed; cancelling returns an empty text
    // and nothing changes.
    const QString ruta = QFileDialog::getOpenFileName(
            this, {}, QFileInfo(txtDocumento->text()).absolutePath(),
            u"Acrobat PDF (*.pdf);;Microsoft Word (*.doc);;Microsoft Excel (*.xls);;"
            "Microsoft Access (*.mdb);;Imagen JPEG (*.jpg);;Todos los archivos (*)"_s);
    if (!ruta.isEmpty())
        tomarFichero(ruta);
}

void TformGestionDocumental::tomarFichero(const QString &ruta)
{
    const QFileInfo fichero(ruta);
    txtDocumento->setText(ruta);
    // Name and info are filled only when empty, so text the user typed is kept. The name is the
    // file name without its last extension, e.g. "informe.v2" for "informe.v2.pdf".
    if (txtNombre->text().isEmpty())
        txtNombre->setText(fichero.completeBaseName().left(150));
    if (txtInfo->toPlainText().isEmpty()) {
        // The info records the name, the original file name, the folder with a trailing slash, and
        // the size in MB at the time of choosing.
        txtInfo->setPlainText(u"Nombre: "_s + txtNombre->text() + u"\nNombre original: "_s
                              + fichero.fileName() + u"\nUbicación original: "_s
                              + fichero.absolutePath() + u'/' + u"\nTamaño: "_s
                              + megas(static_cast<double>(fichero.size())));
    }
}

bool TformGestionDocumental::bInsertarClick()
{
    const VentanaOcupada ocupada(this);
    const QString ruta = txtDocumento->text();
    const auto alDocumento = [this] {
        pestanas_->setCurrentIndex(0);
        txtDocumento->setFocus();
    };
    // Checks run in this order: path length, record code, then, for bytes stored in the database,
    // configured size, readability and the server's packet limit. Each refusal returns false with
    // nothing inserted.
    if (ruta.size() > maximoRuta) {
        mensajes().aviso(u"La ruta del fichero no puede tener más de 255 caracteres."_s);
        alDocumento();
        return false;
    }
    bool esNumero = false;
    // Surrounding spaces are allowed: " 42 " gives 42, while "42a" or an empty field is refused.
    const qint64 codigoRegistro = txtIdRegistro->text().trimmed().toLongLong(&esNumero);
    if (!esNumero) {
        mensajes().error(u"El valor de \"ID registro\" no es un número entero: "_s
                         + txtIdRegistro->text());
        return false;
    }
    const bool enBD = chkGuardarBD->isChecked();
    QByteArray contenido;
    if (enBD) {
        // Read once: the checks and the row are about the same bytes.
        const QFileInfo info(ruta);
        QFile fichero(ruta);
        const bool leido = info.isFile() && fichero.open(QIODevice::ReadOnly);
        if (leido)
            contenido = fichero.readAll();
        // An unreadable file gets -1, which passes a non-negative maximum, so the "does not exist"
        // message below is the one shown.
        const qint64 tamano = leido ? contenido.size() : -1;
        const qint64 maximo = datosConfiguracion().ficheroAdjuntoTamanoMaximo;
        if (tamano > maximo) {
            mensajes().informacion(
                    u"El tamaño del fichero seleccionado excede el máximo permido para adjuntar: "
                    "\n\n  Tamaño fichero: "_s
                    + megas(static_cast<double>(tamano)) + u"\n  Tamaño máximo: "_s
                    + megas(static_cast<double>(maximo)));
            return false;
        }
        if (!leido) {
            mensajes().aviso(u"El fichero seleccionado no existe."_s);
            alDocumento();
            return false;
        }
        // What the server would refuse by dropping the connection.
        TablaResultado limite;
        // 64 KiB are left for the rest of the statement: with max_allowed_packet 16777216, at most
        // 16711680 bytes of content are accepted. If the query fails, the check is skipped.
        if (md().bd.consultar(u"SELECT @@max_allowed_packet"_s, {}, limite) && limite.filas() > 0
            && contenido.size() > limite.columna(0).entero(0) - 65536) {
            mensajes().aviso(u"El fichero excede el tamaño máximo admitido por el servidor de "
                             "base de datos."_s);
            return false;
        }
    }
    // One moment serves as both the document date and the audit date of the insert.
    const QDateTime ahora = QDateTime::currentDateTime();
    // With the box unticked, the content is NULL and guardarbd is "N", so later actions use the
    // stored path instead; the path is stored in both cases.
    if (!md().bd.ejecutar(
                u"INSERT INTO documento (documento, fechaalta, version, ruta, caracteristicas, "
                "codusuarioa, fechaa, codigoregistro, ventana, nombre, guardarbd) VALUES "
                "(:pDocumento, :pFechaalta, :pVersion, :pRuta, :pCaracteristicas, :pCodUsuA, "
                ":pFechaA, :pCodReg, :pVentana, :pNombre, :pGuardarBD)"_s,
                {{u"pDocumento"_s, enBD ? QVariant(contenido) : QVariant()},
                 {u"pFechaalta"_s, ahora},
                 {u"pVersion"_s, txtVersion->text()},
                 {u"pRuta"_s, ruta},
                 {u"pCaracteristicas"_s, txtInfo->toPlainText()},
                 {u"pCodUsuA"_s, datosSesion().codigoUsuario},
                 {u"pFechaA"_s, ahora},
                 {u"pCodReg"_s, codigoRegistro},
                 {u"pVentana"_s, cbTabla->currentText()},
                 {u"pNombre"_s, txtNombre->text()},
                 {u"pGuardarBD"_s, enBD ? u"S"_s : u"N"_s}})) {
        mensajes().error(md().bd.ultimoError().texto);
        return false;
    }
    // Yes clears the file, name, version and info but keeps the module, record code and box for
    // the next document, and refreshes the table size; No closes the dialog as accepted.
    if (mensajes().preguntaSiNo(
                u"Documento añadido correctamente ¿Desea añadir otro documento?"_s)) {
        txtDocumento->clear();
        txtInfo->clear();
        txtVersion->clear();
        txtNombre->clear();
        mostrarTamanoTabla();
        alDocumento();
    } else {
        accept();
    }
    return true;
}

std::optional<TformGestionDocumental::Documento> TformGestionDocumental::leerSeleccionado()
{
    const int fila = rejilla_->filaActual();
    // No rows, or no current row (-1), returns nothing without a message, and the callers stop.
    if (documentos_.filas() == 0 || fila < 0)
        return std::nullopt;
    const qint64 codigo = documentos_.entero(fila, u"codigo");
    TablaResultado d;
    // The content is read here by code, one document at a time, since the list never loads it; the
    // flag and path are read again in case the row changed after the list was loaded.
    if (!md().bd.consultar(u"select documento, guardarbd, ruta from documento "
                           "where codigo = :pCodigo"_s,
                           {{u"pCodigo"_s, codigo}}, d)) {
        mensajes().error(md().bd.ultimoError().texto);
        return std::nullopt;
    }
    if (d.filas() == 0) {
        mensajes().aviso(u"El registro seleccionado ya no existe."_s);
        // The row was deleted elsewhere after the list was loaded, so the list is reloaded and no
        // longer shows it.
        cargarDocumentos();
        return std::nullopt;
    }
    Documento documento;
    // The name comes from the list row, and the rest from the fresh read.
    documento.nombre = documentos_.texto(fila, u"nombre");
    documento.enBD = d.texto(0, u"guardarbd") == u"S"_s;
    documento.ruta = d.texto(0, u"ruta");
    // A document flagged as stored with NULL content has nothing to open or send. A document kept
    // as a path has NULL content anyway and goes on.
    if (documento.enBD && d.columna(0).esNulo(0)) {
        mensajes().informacion(u"El documento seleccionado no tiene datos."_s);
        return std::nullopt;
    }
    if (!d.columna(0).esNulo(0))
        documento.contenido = d.columna(0).valor(0).toByteArray();
    return documento;
}

QString TformGestionDocumental::copiaTemporal(const QByteArray &contenido, const QString &ruta)
{
    // Returns the copy's full path, or an empty text after telling the user; callers treat empty
    // as failure.
    QTemporaryDir &sesion = carpetaSesion();
    if (!sesion.isValid()) {
        mensajes().aviso(u"No se ha podido crear la carpeta temporal."_s);
        return {};
    }
    // Each copy in a folder of its own, under its own name.
    QTemporaryDir sub(sesion.path() + u"/d-XXXXXX"_s);
    // Kept after `sub` goes out of scope, since otherwise the folder and the copy would be removed
    // on return; it is removed later by the caller or with the session folder.
    sub.setAutoRemove(false);
    if (!sub.isValid()) {
        mensajes().aviso(u"No se ha podido crear la carpeta temporal."_s);
        return {};
    }
    const QString destino = sub.path() + u'/' + nombreFicheroDeRuta(ruta);
    QFile f(destino);
    // NewOnly refuses to open a file that already exists, and the copy is made readable and
    // writable by its owner alone; a short write or a failed flush counts as failure.
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        && f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && f.write(contenido) == contenido.size() && f.flush()) {
        f.close();
        return destino;
    }
    mensajes().aviso(f.errorString());
    f.close();
    QFile::remove(destino);
    QDir().rmdir(sub.path());
    return {};
}

bool TformGestionDocumental::abrirConPrograma(const QString &ruta)
{
    // Checked first, so a missing stored path gets its own message rather than the no-program one.
    if (!QFileInfo(ruta).isFile()) {
        mensajes().aviso(u"No se encuentra el fichero: "_s + ruta);
        return false;
    }
    const AbridorFichero &abridor = abridorFicheros();
    const bool abierto
            = abridor ? abridor(ruta) : QDesktopServices::openUrl(QUrl::fromLocalFile(ruta));
    if (!abierto)
        mensajes().aviso(u"No hay ningún programa asociado para abrir el fichero: "_s + ruta);
    return abierto;
}

void TformGestionDocumental::bDescargarClick()
{
    const VentanaOcupada ocupada(this);
    const std::optional<Documento> d = leerSeleccionado();
    if (!d)
        return;
    // A document kept as a path has nothing to download, so the file at that path is opened
    // instead.
    if (!d->enBD) {
        (void)abrirConPrograma(d->ruta);
        return;
    }
    // The save dialog proposes the original file name taken from the stored path.
    const QString propuesta = nombreFicheroDeRuta(d->ruta);
    const EleccionFicheroDescarga &eleccion = elegirFicheroDescarga();
    const QString destino = eleccion ? eleccion(this, propuesta)
                                     : QFileDialog::getSaveFileName(this, {}, propuesta);
    if (destino.isEmpty())
        return;
    QFile f(destino);
    // Truncate overwrites an existing file the user chose; a failed open or a short write is told
    // with the file's error text.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || f.write(d->contenido) != d->contenido.size())
        mensajes().aviso(f.errorString());
}

void TformGestionDocumental::bVisualizarClick()
{
    const VentanaOcupada ocupada(this);
    const std::optional<Documento> d = leerSeleccionado();
    if (!d)
        return;
    if (!d->enBD) {
        (void)abrirConPrograma(d->ruta);
        return;
    }
    const QString copia = copiaTemporal(d->contenido, d->ruta);
    if (copia.isEmpty())
        return;
    // If no program opens the copy, the copy and its folder are removed at once.
    if (!abrirConPrograma(copia)) {
        QFile::remove(copia);
        QDir().rmdir(QFileInfo(copia).absolutePath());
        return;
    }
    // The program runs on its own, so the copy cannot be removed on return: Yes removes it and its
    // folder, and No leaves it until the session folder goes at program end.
    if (mensajes().preguntaSiNo(u"Cuando finalice la visualización del documento, pulse \"Sí\" "
                                "para eliminarlo de: "_s
                                + copia)) {
        QFile::remove(copia);
        QDir().rmdir(QFileInfo(copia).absolutePath());
    }
}

void TformGestionDocumental::bEliminarClick()
{
    const VentanaOcupada ocupada(this);
    const int fila = rejilla_->filaActual();
    // Unlike the actions that read the selected document, this one tells the user when there is
    // nothing to act on.
    if (documentos_.filas() == 0 || fila < 0) {
        mensajes().informacion(u"No hay documentos a eliminar."_s);
        return;
    }
    if (!mensajes().preguntaSiNo(u"¿Desea eliminar el documento actual?"_s))
        return;
    // Deletes by the code of the current list row without reading it again; the list is reloaded
    // whether or not the delete worked.
    if (!md().bd.ejecutar(u"delete from documento where codigo = :pCodigo"_s,
                          {{u"pCodigo"_s, documentos_.entero(fila, u"codigo")}}))
        mensajes().error(md().bd.ultimoError().texto);
    cargarDocumentos();
}

void TformGestionDocumental::bEmailClick()
{
    const VentanaOcupada ocupada(this);
    const std::optional<Documento> d = leerSeleccionado();
    if (!d)
        return;
    QString adjunto = d->ruta;
    if (d->enBD) {
        adjunto = copiaTemporal(d->contenido, d->ruta);
        if (adjunto.isEmpty())
            return;
    } else if (!QFileInfo(d->ruta).isFile()) {
        mensajes().aviso(u"El fichero seleccionado no existe."_s);
        return;
    }
    // Removes the temporary copy on each early exit; a file kept as a path is never touched.
    const auto descartar = [&] {
        if (d->enBD) {
            QFile::remove(adjunto);
            QDir().rmdir(QFileInfo(adjunto).absolutePath());
        }
    };
    // With no selection hook installed, or a result of 0 or less, nothing is sent.
    const qint64 contacto
            = abrirSeleccionCodigo ? abrirSeleccionCodigo(EntidadSeleccion::Contacto, this) : 0;
    if (contacto <= 0) {
        descartar();
        return;
    }
    TablaResultado c;
    if (!md().bd.consultar(u"SELECT emailparticular1, emailempresa1, emailparticular2, "
                           "emailempresa2, nombre FROM contacto WHERE codigo = :pCodigo"_s,
                           {{u"pCodigo"_s, contacto}}, c)) {
        mensajes().error(md().bd.ultimoError().texto);
        descartar();
        return;
    }
    TformSeleccionMultipleEmail eleccion(this);
    if (c.filas() > 0) {
        // Company addresses are offered before private ones, and blank ones are skipped; a missing
        // contact row leaves the list empty.
        for (const char16_t *columna :
             {u"emailempresa1", u"emailempresa2", u"emailparticular1", u"emailparticular2"}) {
            const QString direccion = c.texto(0, QString::fromUtf16(columna)).trimmed();
            if (!direccion.isEmpty())
                eleccion.anadirDireccion(direccion);
        }
    }
    // Cleared before the dialog, so an earlier selection is not taken for this one; its text
    // afterwards holds the recipients, and blank stops the mail.
    navegacion().nombreSeleccionado.clear();
    (void)eleccion.exec();
    const QString destinos = navegacion().nombreSeleccionado;
    if (destinos.trimmed().isEmpty()) {
        descartar();
        return;
    }
    // The copy stays until the program ends: the mail program reads it after the hand-off.
    (void)enviarEmailMAPI(
            d->nombre, u"Hola, adjunto documento "_s + d->nombre + u".\r\n\r\nSaludos."_s, adjunto,
            destinos, false, datosConfiguracion().emailUsuario, datosConfiguracion().emailCuenta);
}

void abrirGestionDocumental(const QString &etiqueta, const QString &codigoTexto,
                            const QString &ruta, QWidget *padre)
{
    // Modal: the call returns once the user closes the dialog, and the dialog is destroyed on
    // return.
    TformGestionDocumental ventana(padre);
    ventana.prepararAdjuntar(etiqueta, codigoTexto, ruta);
    (void)ventana.exec();
}

void verDocumentos(const QString &etiqueta, qint64 codigo, bool permitirBorrar, QWidget *padre)
{
    TformGestionDocumental ventana(padre);
    ventana.prepararListar(etiqueta, codigo, permitirBorrar);
    (void)ventana.exec();
}

void instalarGestionDocumental()
{
    // Wires the two hooks other windows call. The record code is turned into text for the insert
    // tab, where bInsertarClick parses it back.
    adjuntarDocumentoRegistro
            = [](const QString &modulo, qint64 codigo, const QString &fichero, QWidget *padre) {
                  abrirGestionDocumental(modulo, QString::number(codigo), fichero, padre);
              };
    verDocumentosRegistro
            = [](const QString &modulo, qint64 codigo, bool permitirBorrar, QWidget *padre) {
                  verDocumentos(modulo, codigo, permitirBorrar, padre);
              };
}

/*
 * Tests the note and resource edit windows and the resource list against a test database.
 * initTestCase keeps settings inside a temporary folder, creates and connects the database and
 * registers the agenda windows. init empties the nota, recurso and incidencia tables, sets the
 * session user to 7 with rights to modify, and installs recording lambdas for the document hooks,
 * which cleanup clears again. Each test opens a window by class name and mode through
 * crearVistaEdicion, acts on its widgets, then checks the recorded messages and reads rows back
 * with SQL through insertar and filas.
 */
#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "DatosSesion.h"
#include "ListasAgenda.h"
#include "MensajesGrabados.h"
#include "Registro.h"
#include "RegistroEdicion.h"
#include "RegistroListas.h"
#include "TablaResultado.h"
#include "TformLista.h"
#include "UnidadModuloDatos.h"
#include "VistaEdicion.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Registros = QList<MensajesGrabados::Registro>;

// True when the time is valid and within a minute of now in either direction, which leaves room
// for a slow run.
bool cercaDeAhora(const QDateTime &momento)
{
    return momento.isValid() && qAbs(momento.secsTo(QDateTime::currentDateTime())) < 60;
}

} // namespace

// Notes and resources: what a new one is stored with, what refuses it, their document buttons
// per mode, and the resource list that keeps a resource its incidents use.
class TstNotaRecurso : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void notaRequerida_data();
    void notaRequerida();
    void notaGuardada();
    void documentos_data();
    void documentos();
    void recursoNuevo();
    void recursoAntiguoSinUbicacion();
    void faseRecortada();
    void eliminarRecurso_data();
    void eliminarRecurso();

private:
    // Returns null when the created dialog is not a TformGBase, in which case dialogo still owns
    // it and destroys it on return. Otherwise ownership is released from dialogo and rewrapped, so
    // exactly one pointer deletes it.
    std::unique_ptr<TformGBase> abrir(const QString &clase, ModoVista modo, qint64 codigo = 0);
    // Waits until the window is active, since the focus checks of notaRequerida and notaGuardada
    // depend on it.
    static void mostrar(QDialog &vista);
    // Returns r.nuevoCodigo, or 0 after a warning when the statement fails, so callers check the
    // result is greater than 0.
    qint64 insertar(const QString &sql);
    // On a failed query the warning is printed and the returned table is whatever consultar left
    // in it.
    TablaResultado filas(const QString &sql);

    BaseDatosPrueba bd_;
    QTemporaryDir carpeta_;
    std::unique_ptr<MensajesGrabados> mensajes_;
    // Each call to the attach hook adds "modulo|codigo|fichero".
    QStringList adjuntados_;
    // Each call to the list hook adds "modulo|codigo", plus "|borrar" when deleting is allowed.
    QStringList vistos_;
};

void TstNotaRecurso::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    registrarVentanasAgenda();
}

void TstNotaRecurso::init()
{
    // Emptied on every test so that the row counts and the single-row reads start from nothing.
    QVERIFY(bd_.vaciarTablas({u"nota"_s, u"recurso"_s, u"incidencia"_s}));
    mensajes_ = std::make_unique<MensajesGrabados>();
    // This user code is what new rows are expected to carry in codusuarioa.
    datosSesion().codigoUsuario = 7;
    datosSesion().puedeModificar = true;
    adjuntados_.clear();
    vistos_.clear();
    adjuntarDocumentoRegistro
            = [this](const QString &modulo, qint64 codigo, const QString &fichero, QWidget *) {
                  adjuntados_ << modulo + u'|' + QString::number(codigo) + u'|' + fichero;
              };
    verDocumentosRegistro = [this](const QString &modulo, qint64 codigo, bool borrar, QWidget *) {
        vistos_ << modulo + u'|' + QString::number(codigo) + (borrar ? u"|borrar"_s : u""_s);
    };
}

void TstNotaRecurso::cleanup()
{
    adjuntarDocumentoRegistro = nullptr;
    verDocumentosRegistro = nullptr;
    mensajes_.reset();
}

std::unique_ptr<TformGBase> TstNotaRecurso::abrir(const QString &clase, ModoVista modo,
                                                  qint64 codigo)
{
    auto dialogo = crearVistaEdicion(clase, {modo, codigo}, nullptr);
    auto *vista = qobject_cast<TformGBase *>(dialogo.get());
    if (!vista)
        return nullptr;
    (void)dialogo.release();
    return std::unique_ptr<TformGBase>(vista);
}

void TstNotaRecurso::mostrar(QDialog &vista)
{
    vista.show();
    QApplication::setActiveWindow(&vista);
    QVERIFY(QTest::qWaitForWindowActive(&vista));
}

qint64 TstNotaRecurso::insertar(const QString &sql)
{
    ResultadoEjecucion r;
    if (!md().bd.ejecutar(sql, {}, &r)) {
        qWarning("%s", qPrintable(md().bd.ultimoError().texto));
        return 0;
    }
    return static_cast<qint64>(r.nuevoCodigo);
}

TablaResultado TstNotaRecurso::filas(const QString &sql)
{
    TablaResultado t;
    if (!md().bd.consultar(sql, {}, t))
        qWarning("%s", qPrintable(md().bd.ultimoError().texto));
    return t;
}

// The subject is the window's own check; the text is the table's, refused as a failed store:
// named by its column's caption, with the focus back on the subject. Nothing is stored and
// the window stays open.
void TstNotaRecurso::notaRequerida_data()
{
    QTest::addColumn<QString>("asunto");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("sin contenido") << u"Llamar a Talleres Ruiz"_s << QString()
                                   << u"El campo 'Contenido' debe tener un valor."_s;
    QTest::newRow("sin asunto") << QString() << u"Presupuesto de la impresora."_s
                                << u"El campo Asunto debe tener un valor."_s;
    // With both fields empty only the subject's message is recorded, so the subject is checked
    // first and stops the accept.
    QTest::newRow("ninguno") << QString() << QString() << u"El campo Asunto debe tener un valor."_s;
}

void TstNotaRecurso::notaRequerida()
{
    QFETCH(QString, asunto);
    QFETCH(QString, texto);
    QFETCH(QString, mensaje);
    auto vista = abrir(u"TformGNota"_s, ModoVista::Nuevo);
    QVERIFY(vista);
    mostrar(*vista);
    vista->findChild<QLineEdit *>(u"asunto"_s)->setText(asunto);
    auto *nota = vista->findChild<QPlainTextEdit *>(u"nombre"_s);
    nota->setPlainText(texto);
    // The focus stays in the text, as when accepting with Alt+A from it.
    nota->setFocus();
    // The accept fails and then focus moves from the text back to the subject field.
    QVERIFY(!vista->BAceptarClick());
    QCOMPARE(mensajes_->registros(), (Registros {{Mensajes::Tipo::Aviso, mensaje}}));
    QVERIFY(vista->isVisible());
    QCOMPARE(QApplication::focusWidget(), vista->findChild<QLineEdit *>(u"asunto"_s));
    QCOMPARE(filas(u"SELECT COUNT(*) n FROM nota"_s).entero(0, u"n"), qint64(0));
}

// A new note is dated now, to the second; its text keeps its lines.
void TstNotaRecurso::notaGuardada()
{
    auto vista = abrir(u"TformGNota"_s, ModoVista::Nuevo);
    QVERIFY(vista);
    mostrar(*vista);
    QCOMPARE(vista->windowTitle(), u"Añadir Nota..."_s);
    // A new note opens with the focus on its entry date field.
    QCOMPARE(QApplication::focusWidget()->objectName(), u"fechaalta"_s);
    vista->findChild<QLineEdit *>(u"asunto"_s)->setText(u"Llamar a Talleres Ruiz"_s);
    vista->findChild<QPlainTextEdit *>(u"nombre"_s)
            ->setPlainText(u"Presupuesto de la impresora.\nPreguntar por Antonio."_s);
    QVERIFY(vista->BAceptarClick());
    QVERIFY(mensajes_->registros().isEmpty());
    const TablaResultado t = filas(u"SELECT * FROM nota"_s);
    QCOMPARE(t.filas(), qsizetype(1));
    QCOMPARE(t.texto(0, u"asunto"), u"Llamar a Talleres Ruiz"_s);
    QCOMPARE(t.texto(0, u"nombre"), u"Presupuesto de la impresora.\nPreguntar por Antonio."_s);
    const QDateTime alta = t.valor(0, u"fechaalta").toDateTime();
    QVERIFY2(cercaDeAhora(alta), qPrintable(alta.toString()));
    // The session user set in init is stored as the creator.
    QCOMPARE(t.entero(0, u"codusuarioa"), qint64(7));
}

// The document buttons: none in "nuevo" (no code yet), both in "modificar", only the list in
// "zoom" and without deleting. A dropped file is attached to a note being modified, never to
// a resource.
void TstNotaRecurso::documentos_data()
{
    QTest::addColumn<QString>("clase");
    QTest::addColumn<QString>("modulo");
    QTest::addColumn<ModoVista>("modo");
    QTest::addColumn<bool>("adjuntar");
    QTest::addColumn<bool>("ver");
    QTest::addColumn<bool>("soltar");
    // For each class three rows are added; dropping is expected only for a note in "modificar", as
    // "ficheros" is true only for TformGNota.
    for (const auto &[clase, modulo, ficheros] :
         {std::tuple {u"TformGNota"_s, u"Notas"_s, true},
          std::tuple {u"TformGRecurso"_s, u"Recursos"_s, false}}) {
        const QByteArray nombre = modulo.toUtf8();
        QTest::addRow("%s nuevo", nombre.constData())
                << clase << modulo << ModoVista::Nuevo << false << false << false;
        QTest::addRow("%s modificar", nombre.constData())
                << clase << modulo << ModoVista::Modificar << true << true << ficheros;
        QTest::addRow("%s zoom", nombre.constData())
                << clase << modulo << ModoVista::Zoom << false << true << false;
    }
}

void TstNotaRecurso::documentos()
{
    QFETCH(QString, clase);
    QFETCH(QString, modulo);
    QFETCH(ModoVista, modo);
    QFETCH(bool, adjuntar);
    QFETCH(bool, ver);
    QFETCH(bool, soltar);
    // A new window gets code 0, so its expected keys read "Notas|0" or "Recursos|0".
    qint64 codigo = 0;
    if (modo != ModoVista::Nuevo) {
        codigo = clase == u"TformGNota"_s
                ? insertar(u"INSERT INTO nota (asunto, nombre) VALUES ('Aviso', 'Texto')"_s)
                : insertar(u"INSERT INTO recurso (nombre, ubicacion) VALUES ('Web', 'Sala')"_s);
        QVERIFY(codigo > 0);
    }
    auto vista = abrir(clase, modo, codigo);
    QVERIFY(vista);
    QCOMPARE(vista->moduloDocumentos(), modulo);
    auto *bAdjuntar = vista->findChild<QPushButton *>(u"bAdjuntar"_s);
    auto *bDocumentos = vista->findChild<QPushButton *>(u"bVisualizarDocumentos"_s);
    QVERIFY(bAdjuntar && bDocumentos);
    // Both buttons are visible in every mode; only their enabled state changes.
    QVERIFY(bAdjuntar->isVisibleTo(vista.get()) && bDocumentos->isVisibleTo(vista.get()));
    QCOMPARE(bAdjuntar->isEnabled(), adjuntar);
    QCOMPARE(bDocumentos->isEnabled(), ver);
    QCOMPARE(vista->acceptDrops(), soltar);

    const QString fichero = u"/home/ana/presupuesto.pdf"_s;
    QCOMPARE(vista->SoltarFichero({fichero}), soltar);
    // A disabled button's click() does nothing, so these reach the hooks only in the modes where
    // the button is enabled.
    bAdjuntar->click();
    bDocumentos->click();
    const QString clave = modulo + u'|' + QString::number(codigo);
    QStringList adjuntados;
    if (soltar)
        adjuntados << clave + u'|' + fichero;
    // The button attaches with an empty file name, so its entry ends in a bare '|'.
    if (adjuntar)
        adjuntados << clave + u'|';
    QCOMPARE(adjuntados_, adjuntados);
    QCOMPARE(vistos_,
             ver ? QStringList {clave + (modo == ModoVista::Modificar ? u"|borrar"_s : u""_s)}
                 : QStringList {});
    QVERIFY(mensajes_->registros().isEmpty());
}

// A resource given only its name is entered and started now, at a location that says it has
// none (the window offers no field for one and the table requires it).
void TstNotaRecurso::recursoNuevo()
{
    auto vista = abrir(u"TformGRecurso"_s, ModoVista::Nuevo);
    QVERIFY(vista);
    QCOMPARE(vista->windowTitle(), u"Añadir Recurso..."_s);
    vista->findChild<QLineEdit *>(u"nombre"_s)->setText(u"Servidor de copias"_s);
    QVERIFY(vista->BAceptarClick());
    QVERIFY(mensajes_->registros().isEmpty());
    const TablaResultado t = filas(u"SELECT * FROM recurso"_s);
    QCOMPARE(t.filas(), qsizetype(1));
    QCOMPARE(t.texto(0, u"nombre"), u"Servidor de copias"_s);
    QCOMPARE(t.texto(0, u"ubicacion"), u"Sin ubicación"_s);
    const QDateTime alta = t.valor(0, u"fechaalta").toDateTime();
    QVERIFY2(cercaDeAhora(alta), qPrintable(alta.toString()));
    // The start date equals the entry date exactly, not just roughly.
    QCOMPARE(t.valor(0, u"fechainicio").toDateTime(), alta);
    QCOMPARE(t.entero(0, u"codusuarioa"), qint64(7));
}

// A resource stored before the location was asked for is given the default one when it is
// next accepted; one that has a location keeps it.
void TstNotaRecurso::recursoAntiguoSinUbicacion()
{
    const qint64 sinUbicacion
            = insertar(u"INSERT INTO recurso (nombre, ubicacion) VALUES ('Centralita', '')"_s);
    const qint64 conUbicacion
            = insertar(u"INSERT INTO recurso (nombre, ubicacion) VALUES ('Router', 'Sala')"_s);
    QVERIFY(sinUbicacion > 0 && conUbicacion > 0);
    // Each resource is opened in "modificar" and accepted without changes.
    for (const qint64 codigo : {sinUbicacion, conUbicacion}) {
        auto vista = abrir(u"TformGRecurso"_s, ModoVista::Modificar, codigo);
        QVERIFY(vista);
        QVERIFY(vista->BAceptarClick());
    }
    QVERIFY(mensajes_->registros().isEmpty());
    // GROUP_CONCAT with ORDER BY and SEPARATOR lists both locations in code order, so the resource
    // inserted first comes first.
    QCOMPARE(filas(u"SELECT GROUP_CONCAT(ubicacion ORDER BY codigo SEPARATOR '|') u FROM "
                   u"recurso"_s)
                     .texto(0, u"u"),
             u"Sin ubicación|Sala"_s);
}

// The list offers a phase longer than its column: chosen, it is stored cut to the column's
// 20 characters, with no error.
void TstNotaRecurso::faseRecortada()
{
    auto vista = abrir(u"TformGRecurso"_s, ModoVista::Nuevo);
    QVERIFY(vista);
    vista->findChild<QLineEdit *>(u"nombre"_s)->setText(u"Web del hotel"_s);
    auto *fase = vista->findChild<QComboBox *>(u"fase"_s);
    QVERIFY(fase);
    const QString larga = u"Entregado y en depuración"_s;
    // Guards that the option is longer than the 20-character column, so the cut is really tested.
    QCOMPARE(larga.size(), 25);
    const int indice = fase->findText(larga);
    QVERIFY(indice >= 0);
    fase->setCurrentIndex(indice);
    QVERIFY(vista->BAceptarClick());
    QVERIFY(mensajes_->registros().isEmpty());
    QCOMPARE(filas(u"SELECT fase FROM recurso"_s).texto(0, u"fase"), larga.left(20));
}

// Deleting from the list: a resource an incident uses is refused and kept; any other is
// deleted once the user confirms.
void TstNotaRecurso::eliminarRecurso_data()
{
    QTest::addColumn<bool>("enIncidencia");
    QTest::newRow("usado en una incidencia") << true;
    QTest::newRow("sin incidencias") << false;
}

void TstNotaRecurso::eliminarRecurso()
{
    QFETCH(bool, enIncidencia);
    const qint64 codigo = insertar(
            u"INSERT INTO recurso (nombre, ubicacion) VALUES ('Impresora de recepción', 'Sala')"_s);
    QVERIFY(codigo > 0);
    // An incident of another resource does not count.
    const qint64 otro
            = insertar(u"INSERT INTO recurso (nombre, ubicacion) VALUES ('Centralita', 'Sala')"_s);
    // The incident points either at the resource being deleted or at the other one.
    QVERIFY(insertar(u"INSERT INTO incidencia (asunto, codigorecurso) VALUES ('Atasco', "_s
                     + QString::number(enIncidencia ? codigo : otro) + u')')
            > 0);
    const DefinicionLista *definicion = buscarLista(u"TformRecurso"_s);
    QVERIFY(definicion);
    TformLista lista(*definicion);
    // Selects the inserted resource's row in the list, which is the row that ActEliminarExecute
    // acts on.
    QVERIFY(lista.localizar(codigo));
    if (!enIncidencia)
        mensajes_->responder(true);
    lista.ActEliminarExecute();
    QCOMPARE(mensajes_->registros(),
             enIncidencia
                     ? (Registros {{Mensajes::Tipo::Aviso,
                                    u"El Recurso [Impresora de recepción] no se puede eliminar "
                                    u"ya que existe en incidencias."_s}})
                     : (Registros {{Mensajes::Tipo::PreguntaSiNo,
                                    u"¿Está seguro que desea eliminar el Recurso: Impresora de "
                                    u"recepción?"_s}}));
    QCOMPARE(filas(u"SELECT COUNT(*) n FROM recurso WHERE codigo = "_s + QString::number(codigo))
                     .entero(0, u"n"),
             qint64(enIncidencia ? 1 : 0));
    // Two resources were inserted, so 2 remain when the delete is refused and 1 when it goes
    // ahead.
    QCOMPARE(filas(u"SELECT COUNT(*) n FROM recurso"_s).entero(0, u"n"),
             qint64(enIncidencia ? 2 : 1));
}

QTEST_MAIN(TstNotaRecurso)
#include "tst_notarecurso.moc"

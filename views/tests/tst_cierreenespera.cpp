#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "DatosSesion.h"
#include "EstadoNavegacion.h"
#include "ListaMarcasPrueba.h"
#include "MensajesGrabados.h"
#include "RegistroEdicion.h"
#include "TformGSimple.h"
#include "TformLista.h"
#include "UnidadModuloDatos.h"
#include "UnidadSeleccion.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

using Tipo = Mensajes::Tipo;

namespace {

const QString textoConexionPerdida
        = u"Se ha perdido la conexión con el servidor de base de datos."_s;

DefinicionLista marcas()
{
    DefinicionLista d = listaMarcasPrueba();
    d.vistaEdicion = u"TformGMarcaPrueba"_s;
    d.columnas = {{u"codigo"_s}, {u"nombre"_s}};
    d.entidadBuscar = EntidadSeleccion::Marca;
    return d;
}

const TformGSimple::Definicion &vistaMarca()
{
    static const TformGSimple::Definicion d {
            .titulos = {"Añadir Marca...", "Modificación de Marca...", "Visualización de Marca..."},
            .campos = {{.columna = "nombre"}, {.columna = "observacion"}},
    };
    return d;
}

// The brand's edit view, which runs `alMostrarse` from its own event loop once it is on screen:
// what the user does in it.
class VistaMarcaPrueba : public TformGSimple
{
public:
    VistaMarcaPrueba(QWidget *padre, std::function<void(TformGBase &)> alMostrarse)
        : TformGSimple(md().tMarca, vistaMarca(), padre)
        , alMostrarse_(std::move(alMostrarse))
    { }

protected:
    void showEvent(QShowEvent *evento) override
    {
        TformGSimple::showEvent(evento);
        if (alMostrarse_)
            QTimer::singleShot(0, this,
                               [this, accion = std::exchange(alMostrarse_, {})] { accion(*this); });
    }

private:
    std::function<void(TformGBase &)> alMostrarse_;
};

// Another workstation holding the table `marca` (LOCK TABLES ... WRITE), so that every statement
// of the program on it waits.
class BloqueoMarca
{
public:
    explicit BloqueoMarca(const ParametrosConexion &parametros)
    {
        if (conexion_.conectar(parametros))
            tomado_ = conexion_.ejecutar(u"LOCK TABLES marca WRITE"_s);
    }
    ~BloqueoMarca() { soltar(); }

    bool tomado() const { return tomado_; }
    const ErrorBD &error() const { return conexion_.ultimoError(); }
    void soltar()
    {
        if (tomado_)
            (void)conexion_.ejecutar(u"UNLOCK TABLES"_s);
        tomado_ = false;
    }

private:
    Conexion conexion_;
    bool tomado_ = false;
};

// An administrator at another workstation killing the program's connection (`id`) as soon as
// one of its statements is seen waiting for a lock. Works from a thread of its own, so it does
// not matter how the program waits.
class CorteConexion
{
public:
    CorteConexion(const ParametrosConexion &parametros, qint64 id)
        : hilo_([this, parametros, id] { cortar(parametros, id); })
    { }
    ~CorteConexion() { terminar(); }

    void terminar()
    {
        if (hilo_.joinable())
            hilo_.join();
    }
    // After terminar(): whether the connection was seen waiting and killed.
    bool cortada() const { return cortada_; }

private:
    void cortar(const ParametrosConexion &parametros, qint64 id)
    {
        Conexion c;
        if (!c.conectar(parametros))
            return;
        const QString numero = QString::number(id);
        for (int i = 0; i < 1000; ++i) {
            TablaResultado t;
            if (!c.consultar(u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = "_s
                                     + numero + u" AND STATE LIKE 'Waiting for%lock%'"_s,
                             t))
                return;
            if (t.columna(0).entero(0) > 0) {
                cortada_ = c.ejecutar(u"KILL CONNECTION "_s + numero);
                return;
            }
            QThread::msleep(10);
        }
    }

    std::atomic<bool> cortada_ = false;
    std::thread hilo_;
};

} // namespace

// Windows closed while a message about a failed statement is up, over a real server: a second
// connection locks the table, the program's statement waits, its connection is killed, and
// while the error is shown the user closes the window. The window must come through whole and
// close once its handler has finished.
class TstCierreEnEspera : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void listaCerradaDuranteElMensaje_data();
    void listaCerradaDuranteElMensaje();
    void vistaCerradaDuranteElMensajeDeGuardar_data();
    void vistaCerradaDuranteElMensajeDeGuardar();
    void seleccionCerradaDuranteElMensaje_data();
    void seleccionCerradaDuranteElMensaje();

private:
    qint64 marca(const QString &nombre);
    qint64 idConexionPrograma();
    QString nombreMarca(qint64 codigo);
    // A list of brands in `area`, in a child window deleted on close as the main window makes
    // them, or on its own (area null), deleted on close too.
    TformLista *abrirLista(QMdiArea *area);

    BaseDatosPrueba bd_;
    QTemporaryDir carpeta_;
    std::unique_ptr<MensajesGrabados> mensajes_;
    // What the user does in the brand's edit view once it is up, and the view last opened.
    std::function<void(TformGBase &)> enLaVista_;
    QPointer<TformGBase> vista_;
};

void TstCierreEnEspera::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    VERIFICAR_BD(md().bd.conectar(bd_.parametros()), md().bd);
    registrarVistaEdicion(u"TformGMarcaPrueba"_s, [this](QWidget *padre) {
        auto vista = std::make_unique<VistaMarcaPrueba>(padre, enLaVista_);
        vista_ = vista.get();
        return vista;
    });
}

void TstCierreEnEspera::init()
{
    QVERIFY(bd_.vaciar());
    VERIFICAR_BD(md().bd.ejecutar(u"DELETE FROM marca"_s), md().bd);
    mensajes_ = std::make_unique<MensajesGrabados>();
    datosSesion().puedeModificar = true;
    navegacion() = EstadoNavegacion();
}

void TstCierreEnEspera::cleanup()
{
    mensajes_.reset();
    enLaVista_ = nullptr;
    // Nothing of one test may be closed by the events of the next.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

qint64 TstCierreEnEspera::marca(const QString &nombre)
{
    ResultadoEjecucion r;
    if (!md().bd.ejecutar(u"INSERT INTO marca (nombre) VALUES (:pNombre)"_s,
                          {{u"pNombre"_s, nombre}}, &r))
        return 0;
    return static_cast<qint64>(r.nuevoCodigo);
}

qint64 TstCierreEnEspera::idConexionPrograma()
{
    TablaResultado t;
    if (!md().bd.consultar(u"SELECT CONNECTION_ID()"_s, t) || t.vacia())
        return 0;
    // Should the kill not come, the wait ends anyway and the test fails instead of hanging.
    if (!md().bd.ejecutar(u"SET SESSION lock_wait_timeout = 20"_s))
        return 0;
    return t.columna(0).entero(0);
}

QString TstCierreEnEspera::nombreMarca(qint64 codigo)
{
    TablaResultado t;
    if (!md().bd.consultar(u"SELECT nombre FROM marca WHERE codigo = :pCodigo"_s,
                           {{u"pCodigo"_s, codigo}}, t)
        || t.vacia())
        return {};
    return t.columna(0).texto(0);
}

TformLista *TstCierreEnEspera::abrirLista(QMdiArea *area)
{
    auto *lista = new TformLista(marcas());
    if (area) {
        QMdiSubWindow *hija = area->addSubWindow(lista);
        hija->setAttribute(Qt::WA_DeleteOnClose);
        area->show();
        hija->showMaximized();
    } else {
        lista->setAttribute(Qt::WA_DeleteOnClose);
        lista->show();
    }
    return lista;
}

void TstCierreEnEspera::listaCerradaDuranteElMensaje_data()
{
    QTest::addColumn<bool>("enArea");
    QTest::addColumn<bool>("cerrarTodas");

    // Escape, pressed while the list waited, reaches it inside the message's loop.
    QTest::newRow("suelta, Escape") << false << false;
    QTest::newRow("en el área, Escape") << true << false;
    // The main window ends meanwhile and closes its children.
    QTest::newRow("en el área, se cierran todas") << true << true;
}

void TstCierreEnEspera::listaCerradaDuranteElMensaje()
{
    QFETCH(bool, enArea);
    QFETCH(bool, cerrarTodas);

    marca(u"Acme"_s);
    marca(u"Bosch"_s);
    QMdiArea area;
    TformLista *lista = abrirLista(enArea ? &area : nullptr);
    QPointer<TformLista> vigilada(lista);
    QCOMPARE(lista->filas().filas(), qsizetype(2));
    const qint64 id = idConexionPrograma();
    QVERIFY(id > 0);

    BloqueoMarca bloqueo(bd_.parametros());
    QVERIFY2(bloqueo.tomado(), qPrintable(bloqueo.error().texto));
    bool cerradaEnElMensaje = false;
    mensajes_->alLlegar = [&](const MensajesGrabados::Registro &) {
        MensajesGrabados::dentroDeUnBucle([&] {
            if (cerrarTodas)
                area.closeAllSubWindows();
            else
                lista->accion(u"actEscape"_s)->trigger();
        });
        cerradaEnElMensaje = vigilada.isNull() || !vigilada->isVisible();
        bloqueo.soltar();
    };
    {
        CorteConexion corte(bd_.parametros(), id);
        lista->accion(u"ActRefrescar"_s)->trigger();
        corte.terminar();
        QVERIFY(corte.cortada());
    }

    QCOMPARE(mensajes_->registros().size(), 1);
    QVERIFY2(mensajes_->textos(Tipo::Error).value(0).startsWith(textoConexionPerdida),
             qPrintable(mensajes_->registros().constFirst().texto));
    // Whole until the refresh had finished, then closed.
    QVERIFY(!cerradaEnElMensaje);
    QTRY_VERIFY(vigilada.isNull());
    QVERIFY(area.subWindowList().isEmpty());
    QCOMPARE(mensajes_->registros().size(), 1);
}

void TstCierreEnEspera::vistaCerradaDuranteElMensajeDeGuardar_data()
{
    QTest::addColumn<bool>("cerrarLista");

    // Escape on the view while its save is told to have failed.
    QTest::newRow("la vista") << false;
    // The main window ends meanwhile: the list that opened the view closes too.
    QTest::newRow("la vista y su lista") << true;
}

void TstCierreEnEspera::vistaCerradaDuranteElMensajeDeGuardar()
{
    QFETCH(bool, cerrarLista);

    const qint64 acme = marca(u"Acme"_s);
    QMdiArea area;
    TformLista *lista = abrirLista(&area);
    QPointer<TformLista> vigilada(lista);
    const qint64 id = idConexionPrograma();
    QVERIFY(id > 0);

    std::optional<BloqueoMarca> bloqueo;
    bool corteHecho = false;
    bool vistaEnteraEnElMensaje = false;
    // Once the view is up the user changes the name and accepts, while another workstation
    // holds the table.
    enLaVista_ = [&](TformGBase &vista) {
        vista.findChild<QLineEdit *>(u"nombre"_s)->setText(u"Acme Ibérica"_s);
        bloqueo.emplace(bd_.parametros());
        if (!bloqueo->tomado())
            return;
        CorteConexion corte(bd_.parametros(), id);
        vista.botonAceptar()->click();
        corte.terminar();
        corteHecho = corte.cortada();
    };
    mensajes_->alLlegar = [&](const MensajesGrabados::Registro &) {
        QPointer<TformGBase> vista = vista_;
        MensajesGrabados::dentroDeUnBucle([&] {
            if (cerrarLista)
                area.closeAllSubWindows();
            if (vista)
                QTest::keyClick(vista, Qt::Key_Escape);
        });
        vistaEnteraEnElMensaje = vista && vista->isVisible() && vigilada;
        if (bloqueo)
            bloqueo->soltar();
    };
    lista->accion(u"ActModificar"_s)->trigger();

    QVERIFY(bloqueo);
    QVERIFY2(bloqueo->error().texto.isEmpty(), qPrintable(bloqueo->error().texto));
    QVERIFY(corteHecho);
    // The failed save, then the record read again on a new connection.
    QCOMPARE(mensajes_->registros().size(), 2);
    QVERIFY2(mensajes_->registros().constFirst().texto.contains(textoConexionPerdida),
             qPrintable(mensajes_->registros().constFirst().texto));
    QCOMPARE(mensajes_->registros().constLast().texto,
             u"Se ha vuelto a leer el registro: sus cambios no se han guardado. Pulse Aceptar "
             u"para guardarlos."_s);
    // The view stayed whole through its handler, then was cancelled: nothing was stored.
    QVERIFY(vistaEnteraEnElMensaje);
    QVERIFY(vista_.isNull());
    QCOMPARE(nombreMarca(acme), u"Acme"_s);
    if (cerrarLista) {
        QTRY_VERIFY(vigilada.isNull());
    } else {
        QTest::qWait(10);
        QVERIFY(vigilada);
        QVERIFY(vigilada->isVisible());
        QCOMPARE(vigilada->filas().filas(), qsizetype(1));
    }
}

void TstCierreEnEspera::seleccionCerradaDuranteElMensaje_data()
{
    QTest::addColumn<bool>("desdeLista");

    // Escape while the lookup's first load is told to have failed, as it opens.
    QTest::newRow("la selección") << false;
    // Opened by a list's "Buscar"; the main window ends meanwhile, closing the list too.
    QTest::newRow("la selección y su lista") << true;
}

void TstCierreEnEspera::seleccionCerradaDuranteElMensaje()
{
    QFETCH(bool, desdeLista);

    marca(u"Acme"_s);
    QMdiArea area;
    TformLista *lista = abrirLista(&area);
    QPointer<TformLista> vigilada(lista);
    const qint64 id = idConexionPrograma();
    QVERIFY(id > 0);

    BloqueoMarca bloqueo(bd_.parametros());
    QVERIFY2(bloqueo.tomado(), qPrintable(bloqueo.error().texto));
    bool colgada = false;
    bool enteraEnElMensaje = false;
    mensajes_->alLlegar = [&](const MensajesGrabados::Registro &) {
        QPointer<TformSeleccion> seleccion = lista->findChild<TformSeleccion *>();
        if (!seleccion)
            return;
        // Should the lookup never leave its loop, this brings it back to the test.
        QTimer::singleShot(5000, seleccion, [&colgada, seleccion] {
            colgada = true;
            seleccion->show();
            static_cast<QDialog *>(seleccion.data())->done(QDialog::Rejected);
        });
        MensajesGrabados::dentroDeUnBucle([&] {
            if (desdeLista)
                area.closeAllSubWindows();
            if (seleccion)
                QTest::keyClick(seleccion, Qt::Key_Escape);
        });
        enteraEnElMensaje = seleccion && seleccion->isVisible() && vigilada;
        bloqueo.soltar();
    };
    qint64 elegido = -1;
    {
        CorteConexion corte(bd_.parametros(), id);
        if (desdeLista) {
            lista->accion(u"actBuscar"_s)->trigger();
            elegido = navegacion().codigoSeleccionado;
        } else {
            elegido = abrirSeleccion(EntidadSeleccion::Marca, lista, false);
        }
        corte.terminar();
        QVERIFY(corte.cortada());
    }

    QVERIFY(!colgada);
    QCOMPARE(elegido, 0);
    QVERIFY(enteraEnElMensaje);
    QCOMPARE(mensajes_->textos(Tipo::Error).size(), 1);
    QVERIFY2(mensajes_->textos(Tipo::Error).constFirst().startsWith(textoConexionPerdida),
             qPrintable(mensajes_->textos(Tipo::Error).constFirst()));
    if (desdeLista) {
        QTRY_VERIFY(vigilada.isNull());
    } else {
        QTest::qWait(10);
        QVERIFY(vigilada);
    }
}

QTEST_MAIN(TstCierreEnEspera)
#include "tst_cierreenespera.moc"

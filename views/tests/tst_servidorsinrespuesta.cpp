#include "AjustesPrueba.h"
#include "BaseDatosPrueba.h"
#include "DatosSesion.h"
#include "EsperaConEventos.h"
#include "ListaMarcasPrueba.h"
#include "MensajesGrabados.h"
#include "RejillaDatos.h"
#include "TformLista.h"
#include "UnidadModuloDatos.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

DefinicionLista marcas()
{
    DefinicionLista d = listaMarcasPrueba();
    d.columnas = {{u"codigo"_s}, {u"nombre"_s}};
    return d;
}

// The test server's process, read from the pid file its script writes.
pid_t pidServidor()
{
    QFile f(qEnvironmentVariable("QUENVALIA_TEST_SERVIDOR_DIR") + u"/mysqld.pid"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return static_cast<pid_t>(QString::fromLatin1(f.readAll()).trimmed().toLongLong());
}

// Whether every thread of `pid` has stopped. A stop signal takes effect when each thread is
// next scheduled: on a busy machine a thread may still answer a statement just after kill().
bool detenido(pid_t pid)
{
    const QDir tareas(u"/proc/"_s + QString::number(pid) + u"/task"_s);
    const QStringList hilos = tareas.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (hilos.isEmpty())
        return false;
    for (const QString &h : hilos) {
        QFile stat(tareas.filePath(h + u"/stat"_s));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // a thread that ended meanwhile
        const QByteArray linea = stat.readAll();
        // "pid (name) S ...": the state follows the last ')'.
        const qsizetype fin = linea.lastIndexOf(')');
        if (fin < 0 || fin + 2 >= linea.size())
            return false;
        const char estado = linea.at(fin + 2);
        if (estado != 'T' && estado != 't')
            return false;
    }
    return true;
}

} // namespace

// A list refreshed while the server does not answer, or after its connection was killed, with
// the waiting of the windowed program installed. Runs alone: it stops the shared test server.
class TstServidorSinRespuesta : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void servidorParadoNoCongela();
    void conexionMatadaSeRecuperaSinAviso();

private:
    BaseDatosPrueba bd_;
    QTemporaryDir carpeta_;
    EsperaConEventos espera_;
};

void TstServidorSinRespuesta::initTestCase()
{
    QVERIFY(carpeta_.isValid());
    aislarAjustes(carpeta_);
    QUENVALIA_CREAR_BD(bd_);
    ParametrosConexion p = bd_.parametros();
    p.segundosEspera = 3;
    VERIFICAR_BD(md().bd.conectar(p), md().bd);
    establecerEsperaSentencia(&espera_);
    datosSesion().puedeModificar = true;
}

void TstServidorSinRespuesta::init()
{
    VERIFICAR_BD(md().bd.ejecutar(u"DELETE FROM marca"_s), md().bd);
    VERIFICAR_BD(md().bd.ejecutar(u"INSERT INTO marca (nombre) VALUES ('Acme'), ('Bosch')"_s),
                 md().bd);
}

void TstServidorSinRespuesta::cleanupTestCase()
{
    establecerEsperaSentencia(nullptr);
}

void TstServidorSinRespuesta::servidorParadoNoCongela()
{
    const pid_t pid = pidServidor();
    QVERIFY(pid > 0);
    MensajesGrabados mensajes;
    TformLista lista(marcas());
    lista.show();
    QCOMPARE(lista.rejilla()->modelo().rowCount(), 2);

    // The windows go on: a timer of theirs keeps firing while the statement waits.
    int latidos = 0;
    bool cursorOcupado = false;
    QTimer latido;
    connect(&latido, &QTimer::timeout, this, [&] {
        ++latidos;
        if (QApplication::overrideCursor()
            && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
            cursorOcupado = true;
    });
    latido.start(100);

    QVERIFY(::kill(pid, SIGSTOP) == 0);
    auto reanudar = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
    QElapsedTimer parada;
    parada.start();
    while (!detenido(pid) && parada.elapsed() < 5000)
        QThread::msleep(5);
    QVERIFY2(detenido(pid), "el servidor no se ha detenido");
    QElapsedTimer reloj;
    reloj.start();
    lista.accion(u"ActRefrescar"_s)->trigger();
    const qint64 ms = reloj.elapsed();
    ::kill(pid, SIGCONT);
    reanudar.dismiss();

    QVERIFY2(ms >= 2900 && ms < 6000, qPrintable(QString::number(ms)));
    QVERIFY2(latidos >= 20, qPrintable(QString::number(latidos)));
    QVERIFY(cursorOcupado);
    QVERIFY(!QApplication::overrideCursor());
    const QStringList errores = mensajes.textos(Mensajes::Tipo::Error);
    QCOMPARE(errores.size(), 1);
    QVERIFY2(errores[0].startsWith(u"La operación ha tardado demasiado y se ha cancelado: el "
                                   u"servidor de base de datos no ha respondido en 3 segundos."_s),
             qPrintable(errores[0]));

    // With the server back, the next refresh works on a new connection.
    mensajes.limpiar();
    lista.accion(u"ActRefrescar"_s)->trigger();
    QVERIFY2(mensajes.registros().isEmpty(),
             qPrintable(mensajes.textos(Mensajes::Tipo::Error).join(u'|')));
    QCOMPARE(lista.rejilla()->modelo().rowCount(), 2);
}

void TstServidorSinRespuesta::conexionMatadaSeRecuperaSinAviso()
{
    MensajesGrabados mensajes;
    TformLista lista(marcas());
    QCOMPARE(lista.rejilla()->modelo().rowCount(), 2);
    TablaResultado r;
    VERIFICAR_BD(md().bd.consultar(u"SELECT CONNECTION_ID()"_s, r), md().bd);
    Conexion otra;
    VERIFICAR_BD(otra.conectar(bd_.parametros()), otra);
    VERIFICAR_BD(otra.ejecutar(u"INSERT INTO marca (nombre) VALUES ('Casio')"_s), otra);
    VERIFICAR_BD(otra.ejecutar(u"KILL CONNECTION "_s + QString::number(r.columna(0).entero(0))),
                 otra);

    lista.accion(u"ActRefrescar"_s)->trigger();
    QVERIFY(mensajes.registros().isEmpty());
    QCOMPARE(lista.rejilla()->modelo().rowCount(), 3);
}

QTEST_MAIN(TstServidorSinRespuesta)
#include "tst_servidorsinrespuesta.moc"

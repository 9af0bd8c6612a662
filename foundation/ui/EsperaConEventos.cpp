#include "EsperaConEventos.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

bool EsperaConEventos::esperar(FinSentencia &fin, FinSentencia::Reloj::time_point limite)
{
    auto *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return EsperaSentencia::esperar(fin, limite);

    QEventLoop bucle;
    QEventLoop *destino = &bucle;
    fin.alTerminar([destino] {
        // Called on the connection's thread: the loop is told through its event queue. It is
        // withdrawn below before the loop goes, so the loop is still there.
        QMetaObject::invokeMethod(destino, "quit", Qt::QueuedConnection);
    });

    QTimer limiteEspera;
    limiteEspera.setSingleShot(true);
    // A coarse timer may fire 5 % early: the limit is the user's setting, kept to the letter.
    limiteEspera.setTimerType(Qt::PreciseTimer);
    if (limite != FinSentencia::Reloj::time_point::max()) {
        const auto restante = std::chrono::duration_cast<std::chrono::milliseconds>(
                limite - FinSentencia::Reloj::now());
        limiteEspera.start(std::max<qint64>(0, restante.count()));
        QObject::connect(&limiteEspera, &QTimer::timeout, &bucle, &QEventLoop::quit);
    }
    bool cursor = false;
    QTimer ocupado;
    ocupado.setSingleShot(true);
    QObject::connect(&ocupado, &QTimer::timeout, &bucle, [&cursor] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursor = true;
    });
    ocupado.start(msHastaCursor);

    if (!fin.hecha())
        bucle.exec(QEventLoop::ExcludeUserInputEvents);
    // Withdrawn before the loop goes: a statement ending later must not reach it.
    fin.alTerminar({});
    if (cursor)
        QApplication::restoreOverrideCursor();
    return fin.hecha();
}

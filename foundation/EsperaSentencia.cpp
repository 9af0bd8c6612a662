/*
 * One mutex guards the end flag and the callback of a statement, and a swappable process-wide way
 * of waiting defaults to blocking on the condition variable.
 */
#include "EsperaSentencia.h"

#include <atomic>

void FinSentencia::senalar()
{
    std::function<void()> aviso;
    {
        const std::lock_guard bloqueo(mutex_);
        hecha_ = true;
        hechaVista_.store(true, std::memory_order_release);
        aviso = std::move(aviso_);
        aviso_ = nullptr;
        // Told while still holding the lock: alTerminar() cannot withdraw it half way.
        if (aviso)
            aviso();
    }
    // Notified after the lock is released, so woken waiters do not at once block on it again.
    condicion_.notify_all();
}

bool FinSentencia::esperarHasta(Reloj::time_point limite)
{
    std::unique_lock bloqueo(mutex_);
    // The predicate covers an end signalled before the wait began, and spurious wake-ups.
    return condicion_.wait_until(bloqueo, limite, [this] { return hecha_; });
}

void FinSentencia::alTerminar(std::function<void()> aviso)
{
    std::unique_lock bloqueo(mutex_);
    if (hecha_) {
        // Already ended: the callback runs at once, without the lock held.
        bloqueo.unlock();
        if (aviso)
            aviso();
        return;
    }
    aviso_ = std::move(aviso);
}

EsperaSentencia::~EsperaSentencia() = default;

bool EsperaSentencia::esperar(FinSentencia &fin, FinSentencia::Reloj::time_point limite)
{
    return fin.esperarHasta(limite);
}

namespace {

EsperaSentencia esperaBloqueante;
// Atomic, so one thread can install a way of waiting while another reads it.
std::atomic<EsperaSentencia *> esperaEnUso {&esperaBloqueante};

} // namespace

EsperaSentencia &esperaSentencia()
{
    return *esperaEnUso.load();
}

void establecerEsperaSentencia(EsperaSentencia *espera)
{
    esperaEnUso.store(espera ? espera : &esperaBloqueante);
}

#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// The end of a statement that runs on a connection's own thread, as the issuing thread sees
// it: it can wait for it, with a limit, or ask to be told when it comes.
class FinSentencia
{
public:
    using Reloj = std::chrono::steady_clock;

    // Marks the statement as ended and wakes whoever waits (called on the connection's thread).
    void senalar();
    bool hecha() const { return hechaVista_.load(std::memory_order_acquire); }
    // Waits until the statement ends or `limite` passes; true when it ended.
    bool esperarHasta(Reloj::time_point limite);
    // `aviso` is called once when the statement ends, on the connection's thread, or at once
    // here when it has already ended. An empty function withdraws the earlier one; once this
    // returns, the withdrawn one is no longer called.
    void alTerminar(std::function<void()> aviso);

private:
    mutable std::mutex mutex_;
    std::condition_variable condicion_;
    std::function<void()> aviso_;
    bool hecha_ = false;
    std::atomic<bool> hechaVista_ {false}; // hecha_, readable without the lock
};

// How the thread that issued a statement spends the time the statement takes once it has gone
// on for a moment. The default blocks; a windowed program installs one that keeps its windows
// painted and shows that it is busy.
class EsperaSentencia
{
public:
    virtual ~EsperaSentencia();
    // Returns when `fin` has ended (true) or `limite` has passed (false).
    virtual bool esperar(FinSentencia &fin, FinSentencia::Reloj::time_point limite);
};

// The way of waiting in use; until one is installed, the blocking default.
EsperaSentencia &esperaSentencia();
// Installs the way of waiting in use (not owned; nullptr restores the default).
void establecerEsperaSentencia(EsperaSentencia *espera);

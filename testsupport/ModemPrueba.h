#pragma once

#include <QByteArray>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

// A modem on a pseudo-terminal: what the program writes to the port (the slave, given to it
// through QUENVALIA_PUERTO_SERIE) arrives at the master, where the test reads it.
class ModemPrueba
{
public:
    ModemPrueba()
        : maestro_(::posix_openpt(O_RDWR | O_NOCTTY))
    {
        if (maestro_ >= 0 && ::grantpt(maestro_) == 0 && ::unlockpt(maestro_) == 0) {
            if (const char *ruta = ::ptsname(maestro_))
                esclavo_ = ruta;
        }
    }
    ~ModemPrueba()
    {
        if (maestro_ >= 0)
            ::close(maestro_);
    }
    ModemPrueba(const ModemPrueba &) = delete;
    ModemPrueba &operator=(const ModemPrueba &) = delete;

    bool valido() const { return !esclavo_.isEmpty(); }
    const QByteArray &esclavo() const { return esclavo_; }
    int maestro() const { return maestro_; }

    // What reaches the master, waiting up to `milisegundos` for the first bytes and until the
    // line has been quiet for a moment after them.
    QByteArray leer(int milisegundos) const
    {
        QByteArray leido;
        pollfd p {maestro_, POLLIN, 0};
        while (::poll(&p, 1, milisegundos) > 0 && (p.revents & POLLIN)) {
            char buffer[4096];
            const ssize_t n = ::read(maestro_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            leido.append(buffer, n);
            milisegundos = 100;
        }
        return leido;
    }

    // Whether the slave side has been closed (the line hung up) within `milisegundos`.
    bool colgado(int milisegundos) const
    {
        pollfd p {maestro_, POLLIN, 0};
        return ::poll(&p, 1, milisegundos) == 1 && (p.revents & POLLHUP);
    }

private:
    int maestro_;
    QByteArray esclavo_;
};

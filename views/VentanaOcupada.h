#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Keeps a window whole while one of its handlers runs. A handler that shows a message, opens
// another window or waits for the server lets events through, and among them a key, a click or
// the main window ending may ask the window to close. A window that watches its closing (it owns
// a VentanaOcupada::Cierre) refuses to close while it is busy and closes once its outermost
// handler has returned, so no handler goes on over a window that is gone.
//
// A handler holds one from start to end:
//     const VentanaOcupada ocupada(this);
class VentanaOcupada
{
public:
    // A window's watch over its closing. A child object of the window, destroyed with it.
    class Cierre : public QObject
    {
    public:
        enum class Alcance {
            Ventana, // busy while a handler of the window, or of a widget inside it, runs
            Programa, // busy while a handler of any window runs: the main window
        };

        // `cerrar` closes the window the way the user would; it is called later, from the event
        // loop, for a close that had to wait.
        Cierre(QWidget *ventana, std::function<void()> cerrar, Alcance alcance = Alcance::Ventana);
        ~Cierre() override;

        bool ocupada() const;
        // For the window's close path. While the window is busy the close is remembered, to be
        // done once it is free, and true is returned: the caller refuses the close now. False:
        // the caller closes now.
        [[nodiscard]] bool aplazar();
        // The window has closed: a close that waited is due no more.
        void cerrada();

    private:
        friend class VentanaOcupada;

        // The watch of `widget` or of its nearest ancestor that has one; nullptr when none.
        static Cierre *de(const QWidget *widget);
        // After a handler ends: a waiting close of a window now free is queued.
        void revisar();

        const QWidget *ventana_;
        std::function<void()> cerrar_;
        Alcance alcance_;
        int ocupadas_ = 0;
        bool pendiente_ = false;
        bool programada_ = false;
    };

    // Marks busy the window of `widget` (the nearest of it and its ancestors that watches its
    // closing) and the program, until destroyed.
    explicit VentanaOcupada(QWidget *widget);
    ~VentanaOcupada();
    VentanaOcupada(const VentanaOcupada &) = delete;
    VentanaOcupada &operator=(const VentanaOcupada &) = delete;

    // Whether a handler of any window is running.
    static bool programaOcupado();

private:
    QPointer<Cierre> cierre_;
};

#include "VentanaOcupada.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// Handlers running now, in every window.
int ocupacionPrograma = 0;

std::vector<VentanaOcupada::Cierre *> &cierres()
{
    static std::vector<VentanaOcupada::Cierre *> todos;
    return todos;
}

} // namespace

VentanaOcupada::Cierre::Cierre(QWidget *ventana, std::function<void()> cerrar, Alcance alcance)
    : QObject(ventana)
    , ventana_(ventana)
    , cerrar_(std::move(cerrar))
    , alcance_(alcance)
{
    cierres().push_back(this);
}

VentanaOcupada::Cierre::~Cierre()
{
    auto &todos = cierres();
    todos.erase(std::remove(todos.begin(), todos.end(), this), todos.end());
}

bool VentanaOcupada::Cierre::ocupada() const
{
    return alcance_ == Alcance::Programa ? ocupacionPrograma > 0 : ocupadas_ > 0;
}

bool VentanaOcupada::Cierre::aplazar()
{
    if (!ocupada())
        return false;
    pendiente_ = true;
    return true;
}

void VentanaOcupada::Cierre::cerrada()
{
    pendiente_ = false;
}

VentanaOcupada::Cierre *VentanaOcupada::Cierre::de(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        for (Cierre *c : cierres()) {
            if (c->ventana_ == w)
                return c;
        }
    }
    return nullptr;
}

void VentanaOcupada::Cierre::revisar()
{
    if (!pendiente_ || programada_ || ocupada())
        return;
    programada_ = true;
    // Queued, so that the handler that has just ended, and whatever called it, has left the
    // window before it closes.
    QMetaObject::invokeMethod(
            this,
            [this] {
                programada_ = false;
                // Closed meanwhile, or busy again: that handler's end brings it back.
                if (!pendiente_ || ocupada())
                    return;
                pendiente_ = false;
                cerrar_();
            },
            Qt::QueuedConnection);
}

VentanaOcupada::VentanaOcupada(QWidget *widget)
    : cierre_(Cierre::de(widget))
{
    ++ocupacionPrograma;
    if (cierre_)
        ++cierre_->ocupadas_;
}

VentanaOcupada::~VentanaOcupada()
{
    --ocupacionPrograma;
    if (cierre_)
        --cierre_->ocupadas_;
    // Queuing never runs a close here, so the list does not change under the loop.
    for (Cierre *c : cierres())
        c->revisar();
}

bool VentanaOcupada::programaOcupado()
{
    return ocupacionPrograma > 0;
}

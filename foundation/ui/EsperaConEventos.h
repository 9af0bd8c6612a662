#pragma once

#include "EsperaSentencia.h"

// Waiting for a slow statement in a windowed program: the windows go on painting (the user's
// keys and clicks wait until the statement has ended) and after a second the busy cursor shows.
// Off the thread of the windows it waits like the default.
class EsperaConEventos : public EsperaSentencia
{
public:
    bool esperar(FinSentencia &fin, FinSentencia::Reloj::time_point limite) override;

    // How long a statement runs before the busy cursor shows.
    static constexpr int msHastaCursor = 1000;
};

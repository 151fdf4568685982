/*
 * Puts a channel's sub-paths behind a mode switch, followed by the master volume. The three
 * modules supply their own sub-paths and initial mode; they call build() from their constructor
 * bodies, when the sub-path members it points to already exist.
 */
#include "MesaTripleChannel.h"

#include <algorithm>
#include <cmath>

namespace GAMP_MESATRIPLE
{
Channel::Channel() : master ({ 0.0f, 5.0f, 10.0f, -18.0f, 0.0f, 9.0f }, 5.0f)
{
}

Channel::~Channel() = default;

void Channel::build (std::vector<Voicing*> modes, std::vector<Voicing*> updateOrder, int initialMode)
{
    nodes = std::move (modes);
    order = std::move (updateOrder);
    modeSwitch = std::make_unique<SwitchableNodes> (std::vector<AmpProcessor*> (nodes.begin(), nodes.end()));
    mode.store (initialMode, std::memory_order_relaxed);
    modeSwitch->selectNode (initialMode);
    addSubProcessor (modeSwitch.get());
    addSubProcessor (&master);
}

void Channel::selectMode (float value)
{
    // With an empty list size() - 1 would wrap. With three modes, 1.9 gives mode 1 and 7 gives
    // mode 2.
    if (std::isnan (value) || nodes.empty())
        return;
    // Held in floating point first: truncating NaN, infinities or huge values to int is undefined.
    const int m = (int) std::clamp (value, 0.0f, (float) (nodes.size() - 1));
    if (m == mode.load (std::memory_order_relaxed))
        return;
    mode.store (m, std::memory_order_relaxed);
    modeSwitch->selectNode (m);
}

void Channel::setKnob (Knob k, float value)
{
    // Sub-paths that are not selected get the value too, so a later mode change finds them up to
    // date.
    for (auto* v : order)
        v->setKnob (k, value);
}

//==============================================================================
Ch1Module::Ch1Module()
{
    build ({ &pushed, &clean }, { &clean, &pushed }, 1);
}

Ch2Module::Ch2Module()
{
    build ({ &mod, &vin, &raw }, { &raw, &vin, &mod }, 2);
}

Ch3Module::Ch3Module()
{
    build ({ &mod, &vin, &raw }, { &raw, &vin, &mod }, 0);
}
} // namespace GAMP_MESATRIPLE

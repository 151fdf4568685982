/*
 * Routes parameter values into a three-channel head. Index 0 stores the channel and moves the
 * switch; the other indices are split into a channel and a slot, and the value goes to that
 * channel's mode, master or knobs. Modes are kept by the channel modules and read back from them.
 */
#include "QNZuvazaAmpTriple.h"

#include <algorithm>
#include <cmath>

using namespace GAMP_MESATRIPLE;

QNZuvazaAmpTriple::QNZuvazaAmpTriple()
    : channelSwitch (std::make_unique<SwitchableNodes> (std::vector<AmpProcessor*> { &channel1, &channel2, &channel3 }))
{
    // Must agree with the initial 2 of the channel member: setParam() drops an unchanged channel,
    // so asking for 2 would not move a switch that started elsewhere.
    channelSwitch->selectNode (2);
    addSubProcessor (channelSwitch.get());
}

QNZuvazaAmpTriple::~QNZuvazaAmpTriple() = default;

Channel& QNZuvazaAmpTriple::channelModule (int c) noexcept
{
    if (c <= 0)
        return channel1;
    return c == 1 ? static_cast<Channel&> (channel2) : static_cast<Channel&> (channel3);
}

int QNZuvazaAmpTriple::getChannelMode (int c) const noexcept
{
    switch (c)
    {
        case 0: return channel1.getMode();
        case 1: return channel2.getMode();
        case 2: return channel3.getMode();
        default: return -1;
    }
}

void QNZuvazaAmpTriple::setParam (ParamIndex index, float value)
{
    if (std::isnan (value) || index < ChannelIndex || index >= numParams)
        return;

    if (index == ChannelIndex)
    {
        const int c = (int) std::clamp (value, 0.0f, 2.0f);
        if (c == channel.load (std::memory_order_relaxed))
            return;
        channel.store (c, std::memory_order_relaxed);
        channelSwitch->selectNode (c);
        return;
    }

    // Seven values per channel: mode, presence, master, gain, bass, mid, treble.
    const int c = (index - Ch1Mode) / 7;
    // Ch2Gain is index 11: (11 - 1) / 7 gives c = 1, the second channel, and (11 - 1) % 7 gives
    // slot 3, the gain.
    const int slot = (index - Ch1Mode) % 7;
    auto& ch = channelModule (c);
    // Modes are passed on before the finite check, so an infinite mode still reaches selectMode()
    // while an infinite knob value is dropped.
    if (slot == 0)
    {
        ch.selectMode (value);
        return;
    }
    if (! std::isfinite (value))
        return;
    value = std::clamp (value, 0.0f, 10.0f);
    switch (slot)
    {
        case 1: ch.setKnob (Knob::presence, value); break;
        case 2: ch.master.setValue (value); break;
        case 3: ch.setKnob (Knob::gain, value); break;
        case 4: ch.setKnob (Knob::bass, value); break;
        case 5: ch.setKnob (Knob::middle, value); break;
        case 6: ch.setKnob (Knob::treble, value); break;
        default: break;
    }
}

#pragma once

#include "MesaTripleChannel.h"

#include <atomic>
#include <memory>

/** "Metal Treble": a three-channel head. Channel 1 has the Pushed and Clean
    sub-paths, channels 2 and 3 the Mod, Vin and Raw voicings; each sub-path
    is a pre-equaliser, a four-band gain stage four times oversampled and a
    post-equaliser (none in Clean), and Mod and Vin add a bass boost on a
    copy of their input. A channel switch with a settled crossfade selects
    the channel; each channel ends in its master volume.

    Built on channel 3 (Mod), channel 1 on Clean, channel 2 on Raw, gain
    knobs 3, 0 and 10, every other knob at 5.

    Threading: setParam() from one parameter thread at a time while the
    audio thread processes: selections are handed over atomically, knob
    changes become posted filter designs and ramp targets. The read
    accessors are safe on any thread. process() and reset() on the audio
    thread; setSampleRate() at preparation time. */
class QNZuvazaAmpTriple : public AmpProcessor
{
public:
    /** The values setParam() takes, in the order of the model's parameters. */
    enum ParamIndex
    {
        ChannelIndex = 0,
        Ch1Mode,
        Ch1Presence,
        Ch1Master,
        Ch1Gain,
        Ch1Bass,
        Ch1Mid,
        Ch1Treble,
        Ch2Mode,
        Ch2Presence,
        Ch2Master,
        Ch2Gain,
        Ch2Bass,
        Ch2Mid,
        Ch2Treble,
        Ch3Mode,
        Ch3Presence,
        Ch3Master,
        Ch3Gain,
        Ch3Bass,
        Ch3Mid,
        Ch3Treble,
        numParams
    };

    QNZuvazaAmpTriple();
    ~QNZuvazaAmpTriple() override;

    /** Applies one value. NaN is ignored everywhere, and unknown indices.
        Channel and modes are held inside their ranges before truncation
        (channel 0..2, channel 1 modes 0..1, the others 0..2); the stored
        value again changes nothing. Knobs ignore infinities and are held
        inside 0..10; a knob reaches every sub-path of its channel. */
    void setParam (ParamIndex index, float value);

    /** The channel selected last (0 to 2). */
    int getChannel() const noexcept { return channel.load (std::memory_order_relaxed); }
    /** The stored mode of channel c (0 to 2); -1 for another c. */
    int getChannelMode (int c) const noexcept;

    /** The channel module of index c (0 to 2). */
    GAMP_MESATRIPLE::Channel& channelModule (int c) noexcept;

    GAMP_MESATRIPLE::Ch1Module channel1;
    GAMP_MESATRIPLE::Ch2Module channel2;
    GAMP_MESATRIPLE::Ch3Module channel3;
    /** Nodes channel 1, 2, 3. */
    std::unique_ptr<SwitchableNodes> channelSwitch;

private:
    std::atomic<int> channel { 2 };
};

#pragma once

class QNGParameterList;
class QNZuvazaAmpModule;

/** The rows of the "Mesa Double" model: its channel (259), the six knobs of
    each channel (260 to 277), the three modes (278 to 280), and its pedal
    slot switch and pedal (443, 444), which act on the stage's pedal slot only
    while this model is the stage's amplifier (206 = 5); while it is, the
    channel and mode rows also run its pedal rule
    (QNGAmpPedalHandlers::doubleChannelChanged). Each handler forwards
    the row's stored value to the model's operation, which clamps it and keeps
    it for a rebuild at another rate.

    Threading: registerHandlers() on the message thread before audio starts;
    the handlers run where the table runs engine work (the audio thread). */
struct QNGAmpDoubleHandlers
{
    static constexpr int rowChannelIndex = 259;
    static constexpr int rowCh1Mode = 280;
    static constexpr int rowPedalEnabled = 443;
    static constexpr int rowPedalType = 444;
    static constexpr int modelIndex = 5;

    /** The row of a channel's knob (channel 0..2, knob as QNZuvazaAmpDouble::Knob). */
    static int knobRow (int channel, int knob) noexcept;

    static void registerHandlers (QNGParameterList& params, QNZuvazaAmpModule& stage);
};

#pragma once

class QNGParameterList;
class QNZuvazaAmpModule;

/** The knob rows of the four heads ("57 Tweed" 207 to 209, "65 Twang" 211
    to 215 and 218, "Jazz 120" 220 to 229, "Lead 800" 230 to 235) and of the
    "Metal Treble" (channel 237, knobs 238 to 255, modes 256 to 258). Each
    forwards the row's stored value to its model, which holds it inside the
    knob's range; a channel's knob reaches every voicing of that channel, and
    a voicing outside its channel's voicings is held to the nearest one.
    While the "Metal Treble" is chosen, its channel and mode rows also run its
    pedal rule (QNGAmpPedalHandlers).

    Threading: registerHandlers() on the message thread before audio starts;
    the handlers run where the table runs engine work (the audio thread). */
struct QNGAmpModelHandlers
{
    static void registerHandlers (QNGParameterList& params, QNZuvazaAmpModule& stage);
};

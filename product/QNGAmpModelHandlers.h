#pragma once

class QNGParameterList;
class QNZuvazaAmpModule;

/** The knob rows of the four heads ("57 Tweed", "65 Twang", "Jazz 120",
    "Lead 800") and the channel, knob and mode rows of the "Metal Treble",
    as a table of named rows. Each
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

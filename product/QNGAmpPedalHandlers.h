#pragma once

#include "QNGAmpRows.h"

#include <span>

template <typename Owner>
struct QNGRowHandler;

/** The pedal slot in front of the six amplifier models: which pedal sounds,
    with which settings, and whether the slot is on. The model choice
    ("AMP-Type-Index"), the pre-overdrive switches of the heads
    ("AMP-57D-PreODEnabled", "AMP-65T-PreODEnabled",
    "AMP-Rock800-PreODEnabled") and the pre-overdrive switch and type rows of
    the two three-channel models, and the channels and modes of those models
    decide it together.

    Choosing a model runs its set-up: "57 Tweed" the Deluxe at 5 and 5 behind
    its own switch, "65 Twang" the Champ at its pre-overdrive knobs
    ("AMP-65T-PreOD-Drive", "-Level") behind its switch, "Jazz 120" no pedal,
    "Lead 800" the TS808 at 5, 10 and 7.5 behind its switch; the
    three-channel models follow their channel rule (tripleChannelChanged,
    doubleChannelChanged). A set-up mirrors the fixed knob values it gives a
    pedal into the "Pedal-" rows and the channel rules set the model's pedal
    switch and type rows.

    The pedal rows themselves are kept for the pages and documents only: no
    change of one reaches a pedal. The Boss HM2 rows ("Pedal-HM2-") take no
    change of their own at all; only the channel rules write them.

    Threading: registerHandlers() on the message thread before audio starts.
    The rows a set-up writes are written where the change is made, in the
    order of the changes (so a document's later value of such a row wins);
    the pedal work runs on the audio thread, from the stored values then
    current, and allocates nothing. */
struct QNGAmpPedalHandlers
{
    static constexpr int tweedModel = 0;
    static constexpr int twangModel = 1;
    static constexpr int jazzModel = 2;
    static constexpr int leadModel = 3;
    static constexpr int tripleModel = 4;
    static constexpr int doubleModel = 5;

    /** What a three-channel model's channel rule does to the pedal slot. */
    enum class SetUp
    {
        nothing,
        off,
        ts808,
        bossHm2
    };

    /** The rule for channel c (0..2) in mode m of the "Metal Treble"
        (mesaDouble false) or the "Mesa Double". */
    static SetUp channelRule (bool mesaDouble, int channel, int mode) noexcept;

    /** The Champ's knob value for a pre-overdrive knob of the "65 Twang" (1..10 onto 0..10). */
    static float champValue (float knob) noexcept;

    /** Installs the handlers of the pre-overdrive switches, knobs and types,
        and the row links of the model choice, the "65 Twang"'s pre-overdrive
        knobs and the channels and modes of both three-channel models; rows
        must outlive the table's use of them. */
    static void registerHandlers (QNGAmpRows& rows);

    /** The handlers registerHandlers() installs (a table of named rows). */
    static std::span<const QNGRowHandler<QNGAmpRows>> handlerTable();

    /** The pedal work of model t's set-up (nothing for t outside 0..5). Audio thread. */
    static void modelChosen (QNGParameterList& params, QNZuvazaAmpModule& stage, int model) noexcept;

    /** The pedal work of the "Metal Treble" rule for its stored channel and mode. Audio thread. */
    static void tripleChannelChanged (QNGParameterList& params, QNZuvazaAmpModule& stage) noexcept;
    /** The same for the "Mesa Double". Audio thread. */
    static void doubleChannelChanged (QNGParameterList& params, QNZuvazaAmpModule& stage) noexcept;
};

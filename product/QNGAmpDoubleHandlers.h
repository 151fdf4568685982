#pragma once

#include "QNGAmpRows.h"
#include "QNGParameterRowNames.h"

#include <span>

template <typename Owner>
struct QNGRowHandler;

/** The rows of the "Mesa Double" model, as a table of named rows: its
    channel, the six knobs of each channel, the three modes, and its pedal
    slot switch and pedal type, which act on the stage's pedal slot only
    while this model is the stage's amplifier ("AMP-Type-Index" = modelIndex);
    while it is, the channel and mode rows also run its pedal rule
    (QNGAmpPedalHandlers::doubleChannelChanged). Each handler forwards the
    row's stored value to the model's operation, which clamps it and keeps it
    for a rebuild at another rate.

    The handlers are a table of named rows (handlerTable()).

    Threading: registerHandlers() on the message thread before audio starts;
    the handlers run where the table runs engine work (the audio thread). */
struct QNGAmpDoubleHandlers
{
    static constexpr int modelIndex = 5;

    /** The row of a channel's knob (channel 0..2, knob as QNZuvazaAmpDouble::Knob); none for others. */
    static QNGRow knobRow (int channel, int knob) noexcept;

    /** Installs the handlers; rows must outlive the table's use of them. */
    static void registerHandlers (QNGAmpRows& rows);

    /** The handlers registerHandlers() installs. */
    static std::span<const QNGRowHandler<QNGAmpRows>> handlerTable();
};

#pragma once

#include "QNGAmpRows.h"
#include "QNGParameterRowNames.h"

#include <array>
#include <atomic>
#include <span>

template <typename Owner>
struct QNGRowHandler;

/** The parameter rows of the amplifier stage's switch, model choice and mixer:
    on/off, model, cabinet and microphones, pans, direct delay, levels, phase
    invert, and the channel solo and mute switches with the memory of the
    user's own mutes: a table of named rows. The mixer's channels are runs of
    rows in the order microphone 1, microphone 2, room, direct.

    Solo and mute: a channel plays when its solo is on, else when its mute is
    off. A solo on any channel mutes every channel that is not soloed; when the
    last solo goes, the mutes the user had set come back. The cabinet-wide solo
    plays all four channels, the cabinet-wide mute silences them all.

    Threading: built on the message thread, registerHandlers() before audio
    starts. Every handler runs on the audio thread (the table's hand-off), so
    the stage has a single writer. The solo and mute rows are the exception
    in where they start: on the thread that changes them, the mute memory is
    written and the gates are read (the rules act only once processing is
    prepared and while no state is being applied, judged when the change is
    made); the rules themselves then run on the audio thread.
    updateAmpChannelStatus() on the audio thread. */
class QNGAmpStageHandlers
{
public:
    static constexpr int numChannels = 4;

    QNGAmpStageHandlers (QNGParameterList& params, QNZuvazaAmpModule& stage);

    /** Installs the row handlers on the table: the stage's own, and those of
        the models (QNGAmpModelHandlers, QNGAmpDoubleHandlers) and of the
        pedal slot (QNGAmpPedalHandlers). */
    void registerHandlers();
    /** The stage's own row handlers registerHandlers() installs. */
    static std::span<const QNGRowHandler<QNGAmpStageHandlers>> handlerTable();

    /** Switches each mixer channel on or off from the stored solo and mute rows. */
    void updateAmpChannelStatus() noexcept;

    /** The user's own mute of each channel (microphone 1, microphone 2, room, direct). */
    std::array<std::atomic<bool>, numChannels> muteMemory {};

    /** Runs the solo and mute rules that changes on other threads left for the audio thread. */
    void runPendingRules();

private:
    bool flag (QNGRow row) const;
    void storeFlag (QNGRow row, bool on);
    void refresh (QNGRow row);
    void refreshAllSwitches();
    bool anySolo() const;
    bool gatesOpen() const;

    /** Every channel's solo and mute switch to solo and mute (the mute kept
        as the channel's own), the other master switch off. */
    void setEveryChannel (bool solo, bool mute, QNGRow otherMaster);
    void soloAll (bool on);
    void soloChannel();
    void muteAll (bool on);
    void muteChannel();
    void runRule (QNGRow row);
    void soloOrMuteChanged (QNGRow row);

    QNGParameterList& params;
    QNZuvazaAmpModule& stage;
    /** The owner of the models' and the pedal slot's handler tables. */
    QNGAmpRows ampRows { params, stage };
    /** Solo and mute rows (bit = place from "AMP-Cabinet Mic1 Solo") whose rules wait for the audio thread. */
    std::atomic<unsigned int> pendingRules { 0 };
};

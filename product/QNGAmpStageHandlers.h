#pragma once

#include <array>
#include <atomic>

class QNGParameterList;
class QNZuvazaAmpModule;

/** The parameter rows of the amplifier stage's switch, model choice and mixer:
    on/off (205), model (206), cabinet and microphones (281 to 283), pans
    (284 to 286, 288), direct delay (287), levels (289 to 293), phase invert
    (294 to 297), and the channel solo and mute switches (426 to 435) with the
    memory of the user's own mutes.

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
    /** Row numbers of the stage's parameters. */
    enum Row
    {
        rowAmpEnabled = 205,
        rowAmpType = 206,
        rowMic1Index = 281,
        rowMic2Index = 282,
        rowCabinetType = 283,
        rowMic1Pan = 284,
        rowMic2Pan = 285,
        rowRoomPan = 286,
        rowDirectDelay = 287,
        rowMasterPan = 288,
        rowMic1Gain = 289,
        rowDirectGain = 292,
        rowMasterGain = 293,
        rowMic1Inverted = 294,
        rowDirectInverted = 297,
        rowMic1Solo = 426,
        rowCabinetSolo = 430,
        rowMic1Mute = 431,
        rowCabinetMute = 435
    };

    static constexpr int numChannels = 4;

    QNGAmpStageHandlers (QNGParameterList& params, QNZuvazaAmpModule& stage);

    /** Installs the row handlers on the table: the stage's own, and those of
        the models (QNGAmpModelHandlers, QNGAmpDoubleHandlers) and of the
        pedal slot (QNGAmpPedalHandlers). */
    void registerHandlers();

    /** Switches each mixer channel on or off from the stored solo and mute rows. */
    void updateAmpChannelStatus() noexcept;

    /** The user's own mute of each channel (microphone 1, microphone 2, room, direct). */
    std::array<std::atomic<bool>, numChannels> muteMemory {};

    /** Runs the solo and mute rules that changes on other threads left for the audio thread. */
    void runPendingRules();

private:
    bool flag (int row) const;
    void storeFlag (int row, bool on);
    void refresh (int row);
    void refreshAllSwitches();
    bool anySolo() const;
    bool gatesOpen() const;

    void soloAll (bool on);
    void soloChannel();
    void muteAll (bool on);
    void muteChannel();
    void runRule (int row);
    void soloOrMuteChanged (int row);

    QNGParameterList& params;
    QNZuvazaAmpModule& stage;
    /** Solo and mute rows (bit = row - 426) whose rules wait for the audio thread. */
    std::atomic<unsigned int> pendingRules { 0 };
};

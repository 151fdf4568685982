#pragma once

#include <array>
#include <atomic>

/** The user's settings of the plug-in as the settings store holds them:
    window and tooltip behaviour, the keyboard's skin, the riff editor's
    export and display choices, and the MIDI guitar and MIDI output modes.
    read() takes them from the store; the settings page writes both.

    Threading: plain fields of the message thread, except midiZuvazaChannels,
    midiZuvazaEnabled and midiOutEnabled, which the audio thread reads (atomics). */
class QNGUserSettings
{
public:
    QNGUserSettings() = default;

    /** Reads every setting from the settings store; a missing or unreadable
        entry gives its default. Message thread. */
    void read();

    /** Windows and dialogs the pages open stay in front of the host. */
    bool dialogsOnTop = true;
    /** Page and panel changes happen at once, without sliding. */
    bool animationsOff = false;
    /** Tooltips are switched off. */
    bool tooltipsOff = false;
    /** Skin number of the on-screen keyboard, 1 to 3. */
    int keyboardSkin = 1;
    /** Riff MIDI export includes humanisation. */
    bool riffExportHumanise = true;
    /** Riff MIDI export includes string force. */
    bool riffExportStringForce = true;
    /** The riff editor scrolls along while playing. */
    bool riffAutoScrollEnabled = true;
    /** Label mode of the riff editor's notes, an index into riffNoteDispTypes. */
    int riffNoteDisplay = 1;
    /** The riff grid draws its guide strip. */
    bool riffGuideStrip = true;
    /** Zero-based MIDI channel of each string in MIDI guitar mode; entry i is string 6 - i. */
    std::array<std::atomic<int>, 6> midiZuvazaChannels;
    /** 0: MIDI export by channel, 1: the other mode. */
    int midiExportModeIndex = 1;
    /** True exactly when midiExportModeIndex is 0. */
    bool midiExportByChannel = false;
    /** MIDI guitar input mode (one channel per string). */
    std::atomic<bool> midiZuvazaEnabled { false };
    /** Played notes go to the plug-in's MIDI output; the audio thread reads it. */
    std::atomic<bool> midiOutEnabled { false };

private:
    QNGUserSettings (const QNGUserSettings&) = delete;
    QNGUserSettings& operator= (const QNGUserSettings&) = delete;
};

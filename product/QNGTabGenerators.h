#pragma once

#include "QNTabPlayer.h"

#include <span>

class QNGParameterList;
class QNInstrument;
class QNPluginController;
class QNPluginExtAPI;
template <typename Owner>
struct QNGRowHandler;

/** The tab player of one plug-in instance with the handlers of the rows that
    drive it: "T-Sync Toggle", "T-Play Toggle", "T-Playback Toggle" and
    "T-Track Index"; loading a tab with the played track's range; and the tab
    following of the audio callback.

    Threading: built and destroyed on the message thread; registerHandlers
    there before audio starts, loadTab there (or at start-up). Every handler
    runs on the audio thread (a change made elsewhere waits for the next
    callback), after the player has taken over a song loaded meanwhile.
    followHost on the audio thread. */
class QNGTabGenerators
{
public:
    QNGTabGenerators (QNGParameterList& params, QNInstrument& instrument, QNPluginExtAPI& api);

    /** Installs the row handlers and the song hand-off on the table. */
    void registerHandlers();
    /** The row handlers registerHandlers() installs. */
    static std::span<const QNGRowHandler<QNGTabGenerators>> handlerTable();

    /** Links the player to the instance (the strummer its strokes play on,
        the riffer, the controller its update flags go to), then installs the
        row handlers. Once, before audio starts. */
    void wire (QNStrummer& strummer, QNRiffer& riffer, QNPluginController& controller);

    /** Loads a tab: on success the played track's range becomes the song's
        tracks, its default the first playable track, and the row takes that
        track (the audio thread plays it from its next callback). False, with
        the reason in getLastError, leaves everything as it was. A resume
        chooses the track and the measure to start at instead (a reload). */
    bool loadTab (const juce::String& path, QNTabPlayer::Resume resume = {});

    /** loadTab for a song read elsewhere. */
    bool loadSong (std::unique_ptr<QNTabSong> song);

    /** Why the last load failed. */
    juce::String getLastError() const { return player.getLastError(); }

    /** The rows of the parameter table the player uses. */
    static QNTabPlayer::Rows playerRows();

    /** Places the stopped player at the host position (ppq quarter notes in
        a num/den signature) and starts it when the host plays and the
        position falls on a beat: the tab follows the host. Audio thread,
        while "T-Playback Toggle" is on and "T-Play Toggle" off. */
    void followHost (double ppq, int num, int den, bool hostPlaying);

    /** The player. */
    QNTabPlayer player;

private:
    void playTab (bool on);
    bool takeLoadedTrack();

    QNGParameterList& params;
    QNInstrument& instrument;
    QNPluginExtAPI& api;

    JUCE_DECLARE_NON_COPYABLE (QNGTabGenerators)
};

#pragma once

#include "QNGParameterRowNames.h"
#include "QNPluginController.h"
#include "QNTabTransport.h"

#include <array>
#include <functional>

class QNInstrument;
class QNParameterList;
class QNPluginExtAPI;

/** The guitar's audio/user-interface controller: plays what the pages queued
    and refreshes the editor.

    processProcUpdate (audio thread, end of every audio callback):
      1. every queued MIDI event, oldest first, goes through the instrument's
         control module (processMidi), the MIDI output and the voice allocator;
      2. every queued engine message, oldest first, by type:
         - 0, 1, 3, 4, 5: notes, through QNInstrument::deliver (the control
           module completes it unless its processed flag is set);
         - 6 / 7: strum-pattern play on / off ("S-SEQ Play Tog" to 1 / 0);
         - 11 / 12: riff play on / off ("R-Play Toggle" to 1 / 0);
         - 17: strum now: dropped while strumBusy says a strum still sounds;
           else a fast release of everything through the control module
           alone, then onStrumNow with the message (which carries the strum);
         - 18 to 26: tab transport through tabTransport (18 / 19 set "T-Play
           Toggle"), all dropped while there is no song;
         - anything else is dropped.
      The MIDI output of the queued messages goes out at the start of the next
      block.

    processGuiUpdate (message thread, every 100 ms):
      1. the sounding-note copies become the list of sounding notes, editor or not;
      2. without an editor it stops: raised flags stay raised;
      3. the flags are tested in a fixed order (updateOrder); a raised flag is
         cleared, then its action runs (registered by the editor with
         setUpdateAction; a flag without action is only cleared);
      4. every bound control marked dirty is refreshed (each parameter's
         registry in index order, then the list-wide registry).

    Threading: see QNPluginController. onStrumNow and tabTransport are set on
    the message thread before audio starts; the update actions are set and run
    on the message thread. */
class QGLocalPluginController : public QNPluginController
{
public:
    /** The controller of a processor: api sets parameters from the audio thread,
        the instrument plays the queued events, the parameter list holds the
        bound controls. All are kept, not owned, and must outlive the controller. */
    QGLocalPluginController (juce::AudioProcessor& processor, QNPluginExtAPI& api, QNInstrument& instrument,
                             QNParameterList& parameters);

    /** Stops the timer before anything it uses goes. */
    ~QGLocalPluginController() override;

    /** See the class comment. Audio thread. */
    void processProcUpdate() override;

    /** See the class comment. Message thread. */
    void processGuiUpdate() override;

    /** Sets the editor's action of a flag (an empty function removes it). The
        editor removes its actions before it goes. Message thread. */
    void setUpdateAction (int flag, std::function<void()> action);

    /** Removes every update action. Message thread. */
    void clearUpdateActions();

    /** The order in which processGuiUpdate tests the flags. */
    static const std::array<int, numUpdateFlags> updateOrder;

    /** Starts the strum a message 17 carries (QNRiffer::readStrumMessage): the
        strummer's init and turnOn. Empty while there is no strummer. Set before
        audio starts; called on the audio thread. */
    std::function<void (const QNCtrlMsg&)> onStrumNow;

    /** True while a strum still sounds, so that a message 17 is dropped. Set
        before audio starts; called on the audio thread. */
    std::function<bool()> strumBusy;

    /** Message-thread work of the processor that runs at every tick before the
        update flags (host reports, keyboard display). Set before audio starts. */
    std::function<void()> onGuiTick;

    /** The tab player's transport, or null while there is none (every tab
        transport message is then dropped). Set before audio starts. */
    QNTabTransport* tabTransport = nullptr;

    /** Parameter switched by the strum-pattern play messages (6, 7). */
    static constexpr QNGRow patternPlayIndex = QNGRow::sSeqPlayTog;
    /** Parameter switched by the riff play messages (11, 12). */
    static constexpr QNGRow riffPlayIndex = QNGRow::rPlayToggle;
    /** Parameter switched by the tab play messages (18, 19). */
    static constexpr QNGRow tabPlayIndex = QNGRow::tPlayToggle;

private:
    void processQueuedMessage (QNCtrlMsg& msg);
    void processTabTransport (const QNCtrlMsg& msg);
    void refreshDirtyControls();

    QNPluginExtAPI& api;
    QNInstrument& instrument;
    QNParameterList& parameters;
    std::array<std::function<void()>, numUpdateFlags> updateActions;

    JUCE_DECLARE_NON_COPYABLE (QGLocalPluginController)
};

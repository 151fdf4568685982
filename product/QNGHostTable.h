#pragma once

#include "QNGParameterRows.h"
#include "QNGRowBits.h"
#include "QNParamRow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <mutex>
#include <vector>

class QNParam;

/** The parameter rows as the host sees them: the parameter object of every
    row (built from QNGParameterRows into the list's index), the host
    parameters made from the rows the host may automate, the echo of a stored
    value to its host parameter, the host's change gestures, and the reports
    of values the audio thread changed, which wait for the message thread.

    Threading:
    - built and destroyed on the message thread; addHostParameters there,
      once, from the list's initParams;
    - echo on any thread: elsewhere than on the audio thread it notifies the
      host at once; on the audio thread it only stores the value in the host
      parameter and marks the row, leaving JUCE's listener lock and the host's
      callbacks to sendHostReports on the message thread;
    - the gestures on the message thread; hasPendingReports on any thread;
    - openReports and closeReports on the host's thread that prepares and
      releases the processor. A plug-in's message thread may be its own, not
      the host's: a host that releases the processor and then takes its
      listeners away (as a VST3 host does when it ends the controller) must not
      find sendHostReports walking those listeners, so closeReports waits for
      a send under way and the reports then wait until the next open. */
class QNGHostTable
{
public:
    /** Creates the parameter of every row in index order and enters it into
        index (sized to the row count here), with the row's host flag. index
        belongs to the list and outlives the table. */
    explicit QNGHostTable (std::vector<QNParam*>& index);
    ~QNGHostTable();

    /** Creates the host parameters of the automatable rows of the host range
        on processor, in index order. */
    void addHostParameters (juce::AudioProcessor& processor);

    /** Brings the row's host parameter to a new value (value for number rows,
        intValue for integer rows, flag for toggles): nothing when the row has
        no host parameter, when the change came from the host or when the host
        parameter already holds it. onAudioThread: the calling thread is the
        audio callback's. */
    void echo (QNParam& p, float value, int intValue, bool flag, bool onAudioThread);

    /** Opens the host's change gesture of a host parameter; nothing for a row
        outside the host range, a row without host parameter or an open gesture. */
    void beginGesture (QNParamRow row);
    /** Closes a gesture opened by beginGesture. */
    void endGesture (QNParamRow row);

    /** Tells the host's listeners about the values the audio thread reported
        since the last call. Message thread. */
    void sendHostReports();
    /** Lets sendHostReports reach the host's listeners (the processor is prepared). */
    void openReports();
    /** Holds the reports back from now on, after a send under way has ended
        (the processor is released). Reports that arrive meanwhile wait. */
    void closeReports();
    /** True when values reported on the audio thread wait for sendHostReports. */
    bool hasPendingHostReports() const noexcept { return pendingReports.any(); }

private:
    std::vector<QNParam*>& index;
    std::vector<std::unique_ptr<QNParam>> rows;
    QNGRowBits pendingReports;
    std::mutex reportGate;
    bool reportsOpen = false;

    QNGHostTable (const QNGHostTable&) = delete;
    QNGHostTable& operator= (const QNGHostTable&) = delete;
};

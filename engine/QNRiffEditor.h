#pragma once

#include "QNRiffEditContext.h"
#include "QNRiffNote.h"

#include <memory>
#include <vector>

class QNRiff;
class QNRiffer;

/** The riffer's editing of the riff being edited: notes added, removed,
    copied and trimmed on the lanes, chord strums written onto the strings,
    and the undo history; every change is handed to the audio thread.

    Threading: message thread, as every edit of the riff. */
class QNRiffEditor
{
public:
    explicit QNRiffEditor (QNRiffer& owner) noexcept : riffer (owner) {}

    /** See QNRiffer::riffInital. */
    void riffInital (bool notify);
    /** See QNRiffer::addNote. */
    QNRiffNote* addNote (int step, int lane, int fret, int velocity, bool applyChord);
    /** See QNRiffer::removeNote. */
    void removeNote (int step, int lane, bool withStrings);
    /** See QNRiffer::removeNoteById. */
    bool removeNoteById (int lane, QNRiffNote::Id id, bool withStrings);
    /** See QNRiffer::copyNoteOnString. */
    void copyNoteOnString (int step, int lane, int offset);
    /** See QNRiffer::cutInterMeasureNote. */
    void cutInterMeasureNote (int measure, int lane, bool keepOutside);
    /** See QNRiffer::riffModified. */
    void riffModified();
    /** See QNRiffer::undo. */
    bool undo();
    /** See QNRiffer::redo. */
    bool redo();
    /** See QNRiffer::setChord. */
    void setChord (QNRiffNote* chordNote, bool apply);

    /** Hands a snapshot equal to the edited riff to the audio thread, with the stops
        of the notes of the previous hand-off that sound and are gone from it. */
    bool handOver (std::shared_ptr<const QNRiff> snapshot);
    /** Makes the edited riff equal to a snapshot of the history and hands it over. */
    void applySnapshot (const std::shared_ptr<const QNRiff>& snapshot);

private:
    /** Removes note i of a list, queueing its stop while the riff plays. */
    void removeAt (int list, int i, bool withStrings, int step);
    /** Queues the stop of a note of a list for the audio thread. */
    void queueStop (int list, const QNRiffNote& note);
    /** The note list of a lane of the riff being edited, or -1 without a riff or for a lane that
        addresses nothing. */
    int editedList (int lane) const noexcept;

    /** The lane operations' view of the riff being edited (its grid from the riff's time
        signature); the default FX type is asked of the product only when forFx. */
    QNRiffEditContext editContext (bool forFx);

    QNRiffer& riffer;
    /** The riff handed over last. */
    std::shared_ptr<const QNRiff> lastHandedOver;
    /** Notes removeNote has stopped since the last hand-off. */
    std::vector<QNRiffNote::Id> stoppedSinceHandOver;
};

/*
 * Walks a measure's beats with a running start tick P and end tick E, and turns each beat that
 * qualifies into an inclusive range of grid steps. toRiff fills the riff's string, FX and chord
 * lists through append, while toStrumPattern pushes its notes straight into the pattern. Both
 * empty their target first and share hasTiedNote, velocityOf and validString. The object's only
 * state is the measure and its follower, which beatAfter reads so that a tie can cross the bar
 * line.
 */
#include "QNTabMeasureConversion.h"

#include "QNRiff.h"
#include "QNRiffNote.h"
#include "QNSEQPattern.h"
#include "QNStrumSEQMap.h"
#include "QNTabMeasure.h"

#include <algorithm>

namespace QNTabMeasureConversionParts
{
/** Riff lanes and lists. */
constexpr int fxLane = 6, chordLane = 7;
/** Legato and bend types of a riff note. */
constexpr int noLegato = 0, legatoSlide = 1, hammerOn = 2, slideOut = 3;
// The tab model numbers its bends its own way, so toRiff translates them: tremolo bar type 6
// becomes bendOnly and 7 becomes bendRelease.
constexpr int bendOnly = 1, bendRelease = 2, releaseOnly = 3;
/** The FX key of a slapped dead note, by string 1..6. */
constexpr int slapKeys[6] = { 90, 92, 89, 103, 101, 102 };
/** The FX key of a ghosted dead note, and of the k-th note of a plain one (+ k mod 4). */
constexpr int ghostKey = 91, strokeNoiseKey = 93;
/** Strum time of a converted chord strum, milliseconds. */
constexpr int strumTimeMs = 12;

/** Pattern rows (QNStrumSEQMap::strumSEQNotes_). */
constexpr int restRow = 3, mutedRow = 4, upRow = 5, downRow = 7, palmUpRow = 0, palmDownRow = 2, firstStringRow = 7;
// A rest has no notes to average, so its step gets this fixed velocity.
constexpr int restVelocity = 30;

// Keeps slapKeys[s - 1] and the string list 6 - s within their six entries.
bool validString (int s) noexcept { return s >= 1 && s <= 6; }

int velocityOf (int tabVelocity) noexcept { return juce::jlimit (1, 127, QNTabPlayer::remapVelocity (tabVelocity)); }

// One tied note marks the whole beat, so untied notes beside it make nothing either.
bool hasTiedNote (const QNTabBeat& b) noexcept
{
    return std::any_of (b.voices[0].notes.begin(), b.voices[0].notes.end(), [] (const QNTabNote& n) { return n.tie; });
}

QNRiffNote* append (QNRiff& riff, int list, const QNRiffNote& fields)
{
    auto* note = new QNRiffNote();
    note->takeFieldsOf (fields);
    riff.noteLists[(size_t) list].add (note);
    return note;
}
} // namespace QNTabMeasureConversionParts

// Holds a reference and a pointer, not copies, so both measures must outlive this object.
QNTabMeasureConversion::QNTabMeasureConversion (const QNTabMeasure& m, const QNTabMeasure* next) noexcept
    : measure (m), nextMeasure (next)
{
}

// Null at the end of the track, and also when the next measure has no beats.
const QNTabBeat* QNTabMeasureConversion::beatAfter (int beat) const noexcept
{
    if (beat + 1 < (int) measure.beats.size())
        return &measure.beats[(size_t) beat + 1];
    if (nextMeasure != nullptr && ! nextMeasure->beats.empty())
        return &nextMeasure->beats.front();
    return nullptr;
}

std::vector<QNRiffNote*> QNTabMeasureConversion::toRiff (QNRiff& riff, const RiffGrid& grid, QNTabPlayer::ChordNumbers chord) const
{
    using namespace QNTabMeasureConversionParts;
    // These point at notes in the riff's chord list and are usable only while the riff keeps them.
    std::vector<QNRiffNote*> unknownChords;
    riff.clear();

    // The test below stands before any division by S and after the clear, so an unusable grid or
    // an empty measure leaves an empty riff.
    const int S = grid.stepTicks;
    const int64_t N = (int64_t) grid.numSteps * S;
    if (S <= 0 || N <= 0 || measure.beats.empty())
        return unknownChords;
    const int lastStep = grid.numSteps - 1;

    int64_t P = 0;
    for (int i = 0; i < (int) measure.beats.size(); ++i)
    {
        const auto& beat = measure.beats[(size_t) i];
        const auto& notes = beat.voices[0].notes;
        const int64_t E = P + beat.getDuration().getTicks();
        const int64_t Ec = std::min (E, N);

        if (! hasTiedNote (beat) && beat.getDuration().getTicks() >= S && ! notes.empty())
        {
            // Both ends are inclusive: with S = 240, a beat from tick 960 to 1920 gets begin 4 and
            // end 1920 / 240 - 1 = 7. P is below N here, so begin never passes lastStep.
            const int begin = (int) (P / S);
            const int end = std::max (begin, (int) (Ec / S) - 1);

            // One articulation serves all string notes of the beat; the first match wins, so a
            // slide in hides a harmonic, which hides a palm mute.
            int articulation = sustain;
            if (beat.notesSlide && beat.notesSlideType == 4)
                articulation = slideIn;
            else if (beat.notesHarmonic)
                articulation = naturalHarmonic;
            else if (beat.notesPalmMute)
                articulation = palmMute;

            // A note followed by a tied beat lasts over that beat too.
            int tieSteps = 0;
            if (const auto* next = beatAfter (i); next != nullptr && hasTiedNote (*next))
                tieSteps = (int) (QNTabPlayer::beatTicks (*next) / S);
            // With end 7 and a tied beat of 960 ticks at S = 240, tieSteps is 4 and the notes end
            // on step 11, or on 7 in a riff of 8 steps. FX notes and strums keep the plain end.
            const int tiedEnd = std::max (begin, std::min (lastStep, end + tieSteps));

            QNRiffNote base;
            base.begin = begin;
            base.expPos = 50;
            base.vibrato = 0;
            base.duration = 100;

            bool madeFx = false;
            for (int k = 0; k < (int) notes.size(); ++k)
            {
                const auto& n = notes[(size_t) k];
                if (! validString (n.string))
                    continue;

                if (n.effect.deadNote)
                {
                    if (madeFx)
                        continue;
                    // k counts all notes of the beat, not just the dead ones: a dead note at k = 5
                    // gets 93 + 1 = 94.
                    int key = strokeNoiseKey + k % 4;
                    if (beat.effect.slapping)
                        key = slapKeys[n.string - 1];
                    else if (beat.notesGhost)
                        key = ghostKey;
                    // Stays 0 when no slot of the grid's table holds the key.
                    int fxType = 0;
                    for (int t = 0; t < (int) grid.fxNotes.size(); ++t)
                        if (grid.fxNotes[(size_t) t] == key)
                        {
                            fxType = t;
                            break;
                        }

                    auto fx = base;
                    fx.kind = 1;
                    fx.velocity = velocityOf (beat.notesDeadVelocity);
                    fx.end = end;
                    fx.articulation = fxType;
                    fx.string = fxLane;
                    fx.legato = noLegato;
                    append (riff, QNRiff::fxList, fx);
                    madeFx = true;
                    continue;
                }

                if (n.fret < 0 || n.fret > maxRiffFret)
                    continue;

                auto note = base;
                note.kind = 0;
                note.velocity = velocityOf (n.velocity);
                note.offVelocity = 64;
                note.end = tiedEnd;
                note.articulation = grid.articulations[(size_t) articulation];
                note.fret = n.fret;
                note.string = 6 - n.string;

                // Slide types 0 and 1 win over a hammer-on, which in turn wins over slide types 2
                // and 3.
                const auto& fx = n.effect;
                if (fx.slide && (fx.slideType == 0 || fx.slideType == 1))
                    note.legato = legatoSlide;
                else if (fx.hammer)
                    note.legato = hammerOn;
                else if (fx.slide && (fx.slideType == 2 || fx.slideType == 3))
                    note.legato = slideOut;
                else
                    note.legato = noLegato;

                // The riff keeps no vibrato rate of its own: a vibrato at 0 % is no vibrato.
                if (beat.effect.tremoloBar)
                    note.setBendType (beat.effect.tremoloBarType == 7 ? bendRelease
                                                                      : (beat.effect.tremoloBarType == 6 ? bendOnly : releaseOnly));
                if (fx.bend)
                    note.setBendType (fx.bendType == 2 ? bendRelease : (fx.bendType == 1 ? bendOnly : releaseOnly));

                append (riff, note.string, note);
            }

            // A single dead note on a valid string suppresses the strum, even if the beat's other
            // notes were added to their string lists.
            if (beat.effect.strokeDirection != 0 && ! madeFx)
            {
                auto strum = base;
                strum.kind = 2;
                strum.velocity = juce::jlimit (1, 127, notes.front().velocity);
                strum.end = end;
                strum.articulation = 0;
                strum.string = chordLane;
                strum.legato = noLegato;
                strum.direction = beat.effect.strokeDirection == 2;
                strum.strumTime = strumTimeMs;
                strum.chordRoot = chord.root;
                strum.chordType = chord.type;
                strum.chordPos = chord.position;
                auto* made = append (riff, QNRiff::chordList, strum);
                if (chord.type < 0)
                    unknownChords.push_back (made);
            }
        }

        if (E >= N)
            break;
        // Reached for skipped beats too, so the beats after them keep their place in time.
        P = E;
    }
    return unknownChords;
}

void QNTabMeasureConversion::toStrumPattern (QNSEQPattern& pattern) const
{
    using namespace QNTabMeasureConversionParts;
    const auto& rows = QNStrumSEQMap::strumSEQNotes_;
    pattern.notes.clear();

    int64_t P = 0;
    for (int i = 0; i < (int) measure.beats.size(); ++i)
    {
        const auto& beat = measure.beats[(size_t) i];
        const auto& notes = beat.voices[0].notes;
        const int64_t E = P + beat.getDuration().getTicks();
        const int64_t Ec = std::min<int64_t> (E, patternTicks);

        if (! hasTiedNote (beat) && beat.getDuration().getTicks() >= patternStepTicks)
        {
            const int begin = (int) (P / patternStepTicks);
            const int end = std::max (begin, (int) (Ec / patternStepTicks) - 1);
            // row indexes the table and is not itself a key. A picked string s uses row 7 + s, so
            // strings 1 to 6 take rows 8 to 13, just past downRow.
            const auto step = [&] (int row, int velocity) {
                pattern.notes.push_back ({ rows[(size_t) row], juce::jlimit (1, 127, velocity), begin, end });
            };

            // The empty test is needed because all_of is true for an empty list, which would turn
            // a rest into a muted stroke.
            const bool allDead = ! notes.empty()
                                 && std::all_of (notes.begin(), notes.end(), [] (const QNTabNote& n) { return n.effect.deadNote; });
            int sum = 0;
            for (const auto& n : notes)
                sum += velocityOf (n.velocity);
            // Whole-number mean over all notes, dead ones included: 90, 100 and 101 give 97. The
            // empty case avoids a division by zero.
            const int average = notes.empty() ? 0 : sum / (int) notes.size();

            if (notes.empty())
            {
                // A rest on the measure's first beat writes no step.
                if (i > 0)
                    step (restRow, restVelocity);
            }
            else if (allDead)
                step (mutedRow, average);
            else if (beat.effect.strokeDirection != 0)
            {
                const bool down = beat.effect.strokeDirection == 2;
                step (beat.notesPalmMute ? (down ? palmDownRow : palmUpRow) : (down ? downRow : upRow), average);
            }
            else
                for (const auto& n : notes)
                    if (! n.effect.deadNote && validString (n.string))
                        step (firstStringRow + n.string, velocityOf (n.velocity));
        }

        // Stops once the beat reaches tick 3840, so begin stays within steps 0 to 15. A beat from
        // 3600 to 4080 is cut to end on step 15.
        if (E > patternTicks - 1)
            break;
        P = E;
    }
    // Set even when no beat made a step, since the old notes are gone either way.
    pattern.saved = false;
}

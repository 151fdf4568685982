#include "QNRiffMidiImport.h"

#include "QNRiff.h"
#include "QNRiffEditContext.h"

#include "params/QNGuardedXml.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace
{
    /** Ticks per quarter note of the riff grid. */
    constexpr double riffImportGridTicks = 480.0;

    /** Event times beyond this many grid ticks are treated as this far. */
    constexpr double riffImportMaxTicks = 1.0e9;

    struct RiffImportGrid
    {
        int stepTicks;
        int firstStep; // first step of the start measure

        int beginStep (int d) const noexcept
        {
            return firstStep + d / stepTicks + (d % stepTicks > stepTicks / 2 ? 1 : 0);
        }

        int endStep (int d) const noexcept
        {
            return firstStep + d / stepTicks - (d % stepTicks <= stepTicks / 2 ? 1 : 0);
        }
    };

    /** Time of an event in grid ticks after the first event, truncated. */
    int riffImportTicksAfter (double eventTime, double firstTime, int ticksPerQuarter)
    {
        const double t = (eventTime - firstTime) * riffImportGridTicks / (double) ticksPerQuarter;
        return (int) juce::jlimit (-riffImportMaxTicks, riffImportMaxTicks, t);
    }

    /** For every event, the time of the first later note-off of the same key and
        channel (-1 when none follows): the note-off that ends a note-on there.
        One pass from the end, so long tracks cost no more than they hold. */
    std::vector<double> riffImportNoteOffTimes (const juce::MidiMessageSequence& track)
    {
        std::vector<double> offTimes ((size_t) track.getNumEvents(), -1.0);
        std::array<double, 16 * 128> nextOff;
        nextOff.fill (-1.0);

        for (int i = track.getNumEvents(); --i >= 0;)
        {
            const auto& m = track.getEventPointer (i)->message;
            const int channel = m.getChannel() - 1;
            const int key = m.getNoteNumber();

            // A key byte with its top bit set is no MIDI key (the import skips those notes).
            if (channel < 0 || channel >= 16 || key < 0 || key > 127 || (! m.isNoteOn() && ! m.isNoteOff()))
                continue;

            auto& slot = nextOff[(size_t) (channel * 128 + key)];

            if (m.isNoteOn())
                offTimes[(size_t) i] = slot;
            else
                slot = m.getTimeStamp();
        }

        return offTimes;
    }

    /** Cuts the note covering step on the lane so that a new note can start there.
        Returns false when a note already starts at step (the new one is dropped). */
    bool riffImportMakeRoom (QNRiffEditContext& context, int lane, int step)
    {
        if (auto* covering = context.findCovering (lane, step))
        {
            if (covering->begin == step)
                return false;

            covering->end = step - 1;
        }

        return true;
    }

    /** Lets a new note grow from its begin towards lastStep for as long as no
        other note of the lane is in the way. */
    void riffImportGrow (QNRiffEditContext& context, int lane, QNRiffNote& note, int lastStep)
    {
        int end = juce::jmax (note.begin, lastStep);

        if (auto* list = context.laneList (lane))
        {
            for (auto* other : *list)
            {
                if (other == &note)
                    continue;

                // The first step after note.begin that the other note covers.
                const int blocked = juce::jmax (other->begin, note.begin + 1);

                if (blocked <= other->end && blocked <= end)
                    end = blocked - 1;
            }
        }

        note.end = juce::jmax (note.begin, end);
    }

    QNRiffNote* riffImportPlace (QNRiffEditContext& context, int lane, int begin, int lastStep, int fret, int velocity)
    {
        if (! riffImportMakeRoom (context, lane, begin))
            return nullptr;

        auto* note = context.addNote (begin, lane, fret, velocity);

        if (note != nullptr)
            riffImportGrow (context, lane, *note, lastStep);

        return note;
    }
}

int QNRiffMidiImport::fxTypeOfNote (const QNRiffEditContext& context, int midiNote)
{
    for (int k = 0; k <= 8; ++k)
        if (context.fxNote (k) == midiNote)
            return k;

    return -1;
}

QNRiffMidiImport::Outcome QNRiffMidiImport::convertMidiToRiff (QNRiffEditContext& context, const juce::String& path,
                                                               int startMeasure, bool strumKeys, int fretLimit,
                                                               bool /*halfResolution*/)
{
    Outcome outcome;
    auto refuse = [&outcome] (const juce::String& why)
    {
        outcome.result = juce::Result::fail (why);
        return outcome;
    };

    if (! context.hasUsableGrid())
        return refuse ("There is no riff to import into.");

    // A regular file within the cap only: a FIFO, a device or a folder is refused at once.
    const juce::File file (path);
    juce::MemoryBlock bytes;
    juce::String reason;

    if (! QNGuardedXml::readRegularFile (file, (size_t) maxFileBytes, bytes, reason))
        return refuse ("The MIDI file could not be read (" + reason + ").");

    juce::MemoryInputStream in (bytes, false);
    juce::MidiFile midi;

    if (! midi.readFrom (in, false))
        return refuse ("The file " + file.getFileName() + " is not a standard MIDI file.");

    const int timeFormat = midi.getTimeFormat();

    if (timeFormat <= 0)
        return refuse ("The MIDI file " + file.getFileName()
                       + " is timed in SMPTE frames; only files timed in ticks per quarter note can be imported.");

    if (midi.getNumTracks() == 0)
        return refuse ("The MIDI file " + file.getFileName() + " has no track.");

    // The longest track; among equals the first.
    const juce::MidiMessageSequence* track = midi.getTrack (0);

    for (int i = 1; i < midi.getNumTracks(); ++i)
        if (midi.getTrack (i)->getNumEvents() > track->getNumEvents())
            track = midi.getTrack (i);

    auto& riff = *context.riff;
    const int oldMeasures = riff.measures;
    riff.clear();

    const int ms = context.measureSteps;
    const int numStrings = context.numStrings;
    const auto& open = context.openStringNotes;
    const int maxSteps = QNRiff::maxMeasures * ms;
    const RiffImportGrid grid { context.stepTicks, juce::jlimit (0, QNRiff::maxMeasures - 1, startMeasure) * ms };

    // A riff grows to hold the notes, up to the largest riff.
    auto holdStep = [&] (int step)
    {
        const int needed = juce::jlimit (1, QNRiff::maxMeasures, step / ms + 1);

        if (step >= 0 && needed > riff.measures)
            riff.measures = needed;
    };

    const int numEvents = track->getNumEvents();
    const double firstTime = numEvents > 0 ? track->getEventPointer (0)->message.getTimeStamp() : 0.0;

    // The lowest note inside the guitar's range fixes the fret offset of the whole file.
    const int lowLimit = numStrings >= 2 ? juce::jmin (open[0], open[1]) : open[0];
    int highestOpen = open[0];

    for (int s = 1; s < numStrings; ++s)
        highestOpen = juce::jmax (highestOpen, open[(size_t) s]);

    const int highLimit = highestOpen + 22;
    int lowest = 86;
    int channel = -1;

    for (int i = 0; i < numEvents; ++i)
    {
        const auto& m = track->getEventPointer (i)->message;

        if (! m.isNoteOn() || m.getNoteNumber() < lowLimit || m.getNoteNumber() > highLimit)
            continue;

        if (channel == -1)
            channel = m.getChannel();
        else if (m.getChannel() != channel)
            break;

        lowest = juce::jmin (lowest, m.getNoteNumber());
    }

    int fretOffset = juce::jmin (lowest - open[0], fretLimit);

    if (fretOffset > 18)
        fretOffset = 0;

    // Strings in order of their open notes; equal notes keep string order.
    std::vector<int> byPitch ((size_t) numStrings);
    std::iota (byPitch.begin(), byPitch.end(), 0);
    std::stable_sort (byPitch.begin(), byPitch.end(), [&open] (int a, int b) { return open[(size_t) a] < open[(size_t) b]; });

    const auto offTimes = riffImportNoteOffTimes (*track);
    QNRiffEditContext::Chord chord;
    const bool useStrumKeys = strumKeys && context.getStrummerChord && context.getStrummerChord (chord);

    for (int i = 0; i < numEvents; ++i)
    {
        const auto& m = track->getEventPointer (i)->message;
        const bool isNoteOn = m.isNoteOn();

        if (! isNoteOn && ! m.isNoteOff())
            continue;

        const int d = riffImportTicksAfter (m.getTimeStamp(), firstTime, timeFormat);

        if (! isNoteOn)
        {
            holdStep (grid.endStep (d));
            continue;
        }

        // A data byte with its top bit set is no MIDI value: such keys are skipped and
        // such velocities kept inside the MIDI range.
        const int key = m.getNoteNumber();
        const int velocity = juce::jlimit (1, 127, (int) m.getVelocity());

        if (key > 127)
            continue;

        const int begin = grid.beginStep (d);

        if (begin >= maxSteps)
            continue;

        const double offTime = offTimes[(size_t) i];
        const int dOff = offTime >= 0.0 ? riffImportTicksAfter (offTime, firstTime, timeFormat)
                                        : riffImportTicksAfter (0.0, firstTime, timeFormat);
        const int last = juce::jlimit (begin, maxSteps - 1, grid.endStep (dOff));

        holdStep (begin);

        if (useStrumKeys)
        {
            static constexpr int singleKeys[] = { 62, 64, 65, 67, 69, 71 };

            if (const auto* single = std::find (std::begin (singleKeys), std::end (singleKeys), key);
                single != std::end (singleKeys))
            {
                const int string = (int) (single - singleKeys);

                if (string < numStrings && chord.frets[(size_t) string] != -1)
                    riffImportPlace (context, string, begin, last, chord.frets[(size_t) string], velocity);

                continue;
            }

            int strumKey = key;
            bool palmMute = false;

            if (key == 79 || key == 81 || key == 83)
            {
                palmMute = true;
                strumKey = key - 7;
            }

            if (strumKey != 72 && strumKey != 74 && strumKey != 76 && strumKey != 77 && strumKey != 78)
                continue;

            auto& strums = riff.noteLists[(size_t) QNRiff::chordList];

            if (std::any_of (strums.begin(), strums.end(), [begin] (const QNRiffNote* n) { return n->begin == begin; }))
                continue;

            if (auto* covering = context.findCovering (7, begin))
                covering->end = begin - 1;

            auto* strum = strums.add (new QNRiffNote());
            strum->kind = 2;
            strum->velocity = velocity;
            strum->begin = begin;
            strum->end = begin;
            strum->string = 7;
            strum->articulation = palmMute ? 2 : 0;
            strum->legato = 0;
            strum->expPos = 50;
            strum->vibrato = 0;
            strum->duration = 100;
            strum->strumTime = 12;
            strum->direction = strumKey != 76;
            strum->chordRoot = chord.root;
            strum->chordType = chord.type;
            strum->chordPos = chord.position;
            riffImportGrow (context, 7, *strum, last);

            if (strumKey == 77 || strumKey == 78)
                continue;

            const int strumType = strumKey == 72 ? 0 : (strumKey == 74 ? 1 : 2);

            for (int string : context.strumStrings (chord.frets, strumType, velocity))
            {
                if (string < 0 || string >= numStrings || chord.frets[(size_t) string] < 0)
                    continue;

                if (! riffImportMakeRoom (context, string, begin))
                    continue;

                if (auto* note = context.addNote (begin, string, chord.frets[(size_t) string], velocity))
                    note->end = strum->end;
            }

            continue;
        }

        const int fxType = fxTypeOfNote (context, key);

        if (fxType < 0 && (key < lowest || key > highLimit))
            continue;

        if (fxType >= 0)
        {
            if (auto* note = riffImportPlace (context, 6, begin, last, 0, velocity))
                note->articulation = fxType;

            continue;
        }

        int string = 0;

        for (int s : byPitch)
            if (open[(size_t) s] + fretOffset <= key)
                string = s;

        riffImportPlace (context, string, begin, last, juce::jlimit (0, 22, key - open[(size_t) string]), velocity);
    }

    riff.measures = juce::jmax (1, riff.measures);
    outcome.measuresChanged = riff.measures != oldMeasures;
    return outcome;
}

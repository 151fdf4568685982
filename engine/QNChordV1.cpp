#include "QNChordV1.h"

#include "QNSharedTables.h"

#include <algorithm>
#include <vector>

namespace
{
    /** Standard tuning, lowest string first: the notes the preset voicings are made for. */
    constexpr int chordV1OpenStrings[QNChordV1::numStrings] = { 40, 45, 50, 55, 59, 64 };

    /** Highest fret the voicing search and the arpeggio fill may use. */
    constexpr int chordV1MaxFret = QNChordV1::highestPresetFret;

    /** Widest distance between the lowest and highest fretted note of a voicing (a five-fret span). */
    constexpr int chordV1MaxStretch = 4;

    /** Fingers of the fretting hand; a barre counts as one. */
    constexpr int chordV1MaxFingers = 4;

    int chordV1PitchClass (int note) noexcept
    {
        return ((note % 12) + 12) % 12;
    }

    /** A voicing that is part of the product's sound: kept exactly as it stands,
        whatever the search would choose. */
    struct ChordV1FixedRow
    {
        int type, root, position;
        QNChordV1::Voicing frets;
    };

    // Strummed voicings of C, G, A minor, G7 and E5.
    constexpr ChordV1FixedRow chordV1FixedStrummed[] = {
        { 0, 0, 0, { -1, 3, 2, 0, 1, 0 } },  { 0, 0, 1, { -1, 3, 5, 5, 5, 3 } },   { 0, 0, 2, { 8, 10, 10, 9, 8, 8 } },
        { 0, 7, 0, { 3, 2, 0, 0, 0, 3 } },    { 0, 7, 1, { 3, 2, 0, 0, 3, 3 } },    { 0, 7, 2, { 3, 5, 5, 4, 3, 3 } },
        { 1, 9, 0, { -1, 0, 2, 2, 1, 0 } },   { 1, 9, 1, { 5, 7, 7, 5, 5, 5 } },    { 1, 9, 2, { -1, 0, 10, 9, 10, 8 } },
        { 2, 7, 0, { 3, 2, 0, 0, 0, 1 } },    { 2, 7, 1, { 3, 5, 3, 4, 3, 3 } },    { 2, 7, 2, { -1, -1, 5, 7, 6, 7 } },
        { 8, 4, 0, { 0, 2, 2, -1, -1, -1 } }, { 8, 4, 1, { -1, 7, 9, 9, -1, -1 } }, { 8, 4, 2, { -1, -1, 2, 4, 5, -1 } }
    };

    // Arpeggio voicings of C, A minor and E5.
    constexpr ChordV1FixedRow chordV1FixedArpeggio[] = {
        { 0, 0, 0, { 3, 3, 2, 0, 1, 0 } }, { 0, 0, 1, { 3, 3, 5, 5, 5, 3 } },  { 0, 0, 2, { 8, 10, 10, 9, 8, 8 } },
        { 1, 9, 0, { 0, 0, 2, 2, 1, 0 } }, { 1, 9, 1, { 5, 7, 7, 5, 5, 5 } },  { 1, 9, 2, { 8, 0, 10, 9, 10, 8 } },
        { 8, 4, 0, { 2, 2, 4, 5, 7, 7 } }, { 8, 4, 1, { 7, 9, 9, 12, 12, 0 } }, { 8, 4, 2, { 2, 2, 4, 5, 7, 1 } }
    };

    /** The interval mask of a chord type name (stdChords), or -1 when it is no recognised type. */
    int chordV1MaskOf (const juce::String& typeName) noexcept
    {
        for (const auto& group : stdChords())
            for (const auto& entry : group)
                if (entry.name == typeName)
                    return entry.mask;
        return -1;
    }

    /** One playable voicing found by the search, with what the choice of positions needs. */
    struct ChordV1Candidate
    {
        QNChordV1::Voicing frets;
        int score = 0;
        int anchor = 0;  // lowest fretted fret, 0 when every sounding string is open
        int top = 0;     // highest fretted fret, 0 when every sounding string is open
        bool rootInBass = false;
    };

    /** Every playable voicing of one chord on a guitar in standard tuning:
        - only chord tones sound, and the sounding strings are adjacent (a strum
          mutes only outer strings);
        - at least four strings sound (three for a power chord);
        - every chord tone sounds, except that the fifth may be left out of a
          chord of four or more tones;
        - the fretted notes lie within a five-fret span at frets 1..13 and need
          at most four fingers, a barre at the lowest fret counting as one. */
    class ChordV1VoicingSearch
    {
    public:
        ChordV1VoicingSearch (int rootPitchClass, int intervalMask)
            : rootPc (rootPitchClass)
        {
            const int withRoot = intervalMask | 1;
            int tones = 0;
            for (int k = 0; k < 12; ++k)
                if ((withRoot >> k) & 1)
                {
                    toneMask |= 1 << ((rootPc + k) % 12);
                    ++tones;
                }
            requiredMask = toneMask;
            if (tones >= 4 && ((withRoot >> 7) & 1) != 0)
            {
                fifthMask = 1 << ((rootPc + 7) % 12);
                requiredMask &= ~fifthMask;
            }
            minStrings = tones <= 2 ? 3 : 4;

            for (int s = 0; s < QNChordV1::numStrings; ++s)
                for (int f = 0; f <= chordV1MaxFret; ++f)
                {
                    const int pc = chordV1PitchClass (chordV1OpenStrings[s] + f);
                    if (((toneMask >> pc) & 1) != 0)
                        toneFrets[(size_t) s].push_back ({ f, pc });
                }
        }

        std::vector<ChordV1Candidate> run()
        {
            QNChordV1::Voicing frets {};
            search (0, frets, false, false, 99, -1, 0, 0, -1);
            return std::move (found);
        }

        /** The score of a voicing: lower is better. More strings, the root in the
            bass, fewer fingers, a smaller stretch and (low on the neck) open
            strings make a voicing better. */
        int scoreOf (int lowest, int highest, int present, int bassPc, int sounding, int fingers, int opens) const
        {
            int score = -4 * sounding + 2 * fingers;
            if (bassPc != rootPc)
                score += 10;
            if ((present & fifthMask) == 0 && fifthMask != 0)
                score += 3;
            const int stretch = highest >= 0 ? highest - lowest : 0;
            score += stretch >= chordV1MaxStretch ? 6 : stretch;
            score += highest >= 5 && lowest >= 5 ? 2 * opens : -opens;
            return score;
        }

        /** Sounding strings, fingers needed and open strings of a voicing. */
        static void countHand (const QNChordV1::Voicing& frets, int lowest, int& sounding, int& fingers, int& opens)
        {
            sounding = fingers = opens = 0;
            int firstAtLowest = -1, lastAtLowest = -1, atLowest = 0;
            for (int s = 0; s < QNChordV1::numStrings; ++s)
            {
                const int f = frets[(size_t) s];
                if (f < 0)
                    continue;
                ++sounding;
                if (f == 0)
                    ++opens;
                else if (f == lowest)
                {
                    if (firstAtLowest < 0)
                        firstAtLowest = s;
                    lastAtLowest = s;
                    ++atLowest;
                }
                else
                    ++fingers;
            }
            bool barre = atLowest >= 2;
            for (int s = firstAtLowest; barre && s <= lastAtLowest; ++s)
                if (frets[(size_t) s] == 0)
                    barre = false;
            fingers += barre ? 1 : atLowest;
        }

    private:
        /** Walks the strings from the lowest. `present` holds the pitch classes
            sounding so far, `sounding` their strings and `bassPc` the lowest
            one's. A branch stops as soon as the strings left to it can no longer
            bring every required tone or enough strings: none of its voicings
            would be kept. */
        void search (int s, QNChordV1::Voicing& frets, bool started, bool ended, int lowest, int highest,
                     int present, int sounding, int bassPc)
        {
            const int stringsLeft = ended ? 0 : QNChordV1::numStrings - s;
            if (sounding + stringsLeft < minStrings || countBits (requiredMask & ~present) > stringsLeft)
                return;

            if (s == QNChordV1::numStrings)
            {
                consider (frets, lowest, highest, present, bassPc);
                return;
            }

            // Mute this string (before the first sounding string, or after the last).
            frets[(size_t) s] = -1;
            if (started)
                search (s + 1, frets, true, true, lowest, highest, present, sounding, bassPc);
            else if (QNChordV1::numStrings - (s + 1) >= minStrings)
                search (s + 1, frets, false, false, lowest, highest, present, sounding, bassPc);

            if (ended)
                return;

            for (const auto& [f, pc] : toneFrets[(size_t) s])
            {
                int newLowest = lowest, newHighest = highest;
                if (f > 0)
                {
                    newLowest = std::min (lowest, f);
                    newHighest = std::max (highest, f);
                    if (newHighest - newLowest > chordV1MaxStretch || fingersAtLeast (frets, s, f, newLowest) > chordV1MaxFingers)
                        continue;
                }
                frets[(size_t) s] = f;
                search (s + 1, frets, true, false, newLowest, newHighest, present | (1 << pc), sounding + 1,
                        started ? bassPc : pc);
            }
            frets[(size_t) s] = -1;
        }

        /** Fewest fingers any voicing that continues these strings (and fret f on string s) can need:
            a fret above the lowest so far stays above the lowest fret of the voicing, so each takes a
            finger of its own, and the frets at the lowest take one more at least. */
        static int fingersAtLeast (const QNChordV1::Voicing& frets, int s, int f, int lowest) noexcept
        {
            int n = f > lowest ? 2 : 1;
            for (int k = 0; k < s; ++k)
                n += frets[(size_t) k] > lowest ? 1 : 0;
            return n;
        }

        static int countBits (int mask) noexcept
        {
            int n = 0;
            for (; mask != 0; mask &= mask - 1)
                ++n;
            return n;
        }

        void consider (const QNChordV1::Voicing& frets, int lowest, int highest, int present, int bassPc)
        {
            int sounding = 0, fingers = 0, opens = 0;
            countHand (frets, lowest, sounding, fingers, opens);
            if (fingers > chordV1MaxFingers)
                return;

            ChordV1Candidate c;
            c.frets = frets;
            c.anchor = highest >= 0 ? lowest : 0;
            c.top = std::max (highest, 0);
            c.rootInBass = bassPc == rootPc;
            c.score = scoreOf (lowest, highest, present, bassPc, sounding, fingers, opens);
            found.push_back (c);
        }

        int rootPc = 0;
        int toneMask = 0;
        int requiredMask = 0;
        int fifthMask = 0;
        int minStrings = 4;
        /** The frets of each string that sound a chord tone, lowest first, with their pitch classes. */
        std::array<std::vector<std::pair<int, int>>, QNChordV1::numStrings> toneFrets;
        std::vector<ChordV1Candidate> found;
    };

    /** True when a is a better choice than b: lower score, then lower on the neck, then by frets. */
    bool chordV1Better (const ChordV1Candidate& a, const ChordV1Candidate& b) noexcept
    {
        if (a.score != b.score)
            return a.score < b.score;
        if (a.anchor != b.anchor)
            return a.anchor < b.anchor;
        return a.frets < b.frets;
    }

    /** The best candidate that passes the test and differs from the voicings already chosen, or null. */
    template <typename Test>
    const ChordV1Candidate* chordV1Pick (const std::vector<ChordV1Candidate>& all,
                                         const std::vector<const ChordV1Candidate*>& taken, Test&& test)
    {
        const ChordV1Candidate* best = nullptr;
        for (const auto& c : all)
        {
            if (! test (c) || (best != nullptr && ! chordV1Better (c, *best)))
                continue;
            bool used = false;
            for (auto* t : taken)
                used = used || t->frets == c.frets;
            if (! used)
                best = &c;
        }
        return best;
    }

    /** The three voicings of a chord: the first low on the neck with the root in
        the bass, the second and third further up the neck. */
    std::array<QNChordV1::Voicing, 3> chordV1ChooseVoicings (int rootPc, int intervalMask)
    {
        const auto all = ChordV1VoicingSearch (rootPc, intervalMask).run();
        std::vector<const ChordV1Candidate*> taken;

        // The lowest reach from fret 5 up that some voicing with the root in the bass keeps within.
        int limit = chordV1MaxFret + 1;
        for (const auto& c : all)
            if (c.rootInBass)
                limit = std::min (limit, c.top);
        limit = std::max (limit, 5);
        const ChordV1Candidate* first = nullptr;
        if (limit <= chordV1MaxFret)
            first = chordV1Pick (all, taken, [limit] (const ChordV1Candidate& c) { return c.rootInBass && c.top <= limit; });
        if (first == nullptr)
            first = chordV1Pick (all, taken, [] (const ChordV1Candidate&) { return true; });
        jassert (first != nullptr);
        taken.push_back (first);

        for (int p = 1; p < 3; ++p)
        {
            const int from = taken.back()->anchor;
            const ChordV1Candidate* next = chordV1Pick (all, taken, [from] (const ChordV1Candidate& c)
                                                        { return c.anchor >= from + 2 && c.anchor <= from + 7; });
            if (next == nullptr)
                next = chordV1Pick (all, taken, [from] (const ChordV1Candidate& c) { return c.anchor > from; });
            if (next == nullptr)
                next = chordV1Pick (all, taken, [] (const ChordV1Candidate&) { return true; });
            jassert (next != nullptr);
            taken.push_back (next);
        }

        return { taken[0]->frets, taken[1]->frets, taken[2]->frets };
    }

    /** Gives every muted string of a voicing the chord-tone fret closest to the
        frets of the shape (an open string only when no fretted note is as close). */
    QNChordV1::Voicing chordV1FillForArpeggio (const QNChordV1::Voicing& frets, int rootPc, int intervalMask)
    {
        int toneMask = 0;
        for (int k = 0; k < 12; ++k)
            if (((intervalMask | 1) >> k) & 1)
                toneMask |= 1 << ((rootPc + k) % 12);

        int lowest = 99, highest = -1;
        for (int f : frets)
            if (f > 0)
            {
                lowest = std::min (lowest, f);
                highest = std::max (highest, f);
            }
        if (highest < 0)
            lowest = highest = 0;

        auto result = frets;
        for (int s = 0; s < QNChordV1::numStrings; ++s)
        {
            if (result[(size_t) s] >= 0)
                continue;
            int best = -1, bestDistance = 1000;
            for (int f = 0; f <= chordV1MaxFret; ++f)
            {
                if (((toneMask >> chordV1PitchClass (chordV1OpenStrings[s] + f)) & 1) == 0)
                    continue;
                const int distance = f < lowest ? lowest - f : (f > highest ? f - highest : 0);
                const bool better = distance < bestDistance || (distance == bestDistance && best == 0 && f > 0);
                if (better)
                {
                    best = f;
                    bestDistance = distance;
                }
            }
            result[(size_t) s] = std::max (best, 0);
        }
        return result;
    }

    struct ChordV1Tables
    {
        QNChordV1::PresetTable strummed {};
        QNChordV1::PresetTable arpeggio {};
    };

    ChordV1Tables chordV1BuildTables()
    {
        ChordV1Tables tables;
        const auto& typeNames = CHORD_TYPE_NAMES();

        for (int t = 0; t < QNChordV1::numTypes; ++t)
        {
            const int mask = t < typeNames.size() ? chordV1MaskOf (typeNames[t]) : -1;
            for (int r = 0; r < QNChordV1::numRoots; ++r)
            {
                const int row = QNChordV1::getPresetIndex (t, r, 0);
                if (mask < 0)
                {
                    // The user's own chord: its rows are all 0.
                    for (int p = 0; p < QNChordV1::numPositions; ++p)
                    {
                        tables.strummed[(size_t) (row + p)].fill (0);
                        tables.arpeggio[(size_t) (row + p)].fill (0);
                    }
                    continue;
                }

                const auto voicings = chordV1ChooseVoicings (r, mask);
                for (int p = 0; p < QNChordV1::numPositions; ++p)
                    tables.strummed[(size_t) (row + p)] = voicings[(size_t) p];

                for (const auto& fixed : chordV1FixedStrummed)
                    if (fixed.type == t && fixed.root == r)
                        tables.strummed[(size_t) (row + fixed.position)] = fixed.frets;

                for (int p = 0; p < QNChordV1::numPositions; ++p)
                    tables.arpeggio[(size_t) (row + p)] = chordV1FillForArpeggio (tables.strummed[(size_t) (row + p)], r, mask);

                for (const auto& fixed : chordV1FixedArpeggio)
                    if (fixed.type == t && fixed.root == r)
                        tables.arpeggio[(size_t) (row + fixed.position)] = fixed.frets;
            }
        }
        return tables;
    }

    const ChordV1Tables& chordV1Tables()
    {
        static const ChordV1Tables tables = chordV1BuildTables();
        return tables;
    }
}

//==============================================================================
QNChordV1::QNChordV1()
    : root (NOTE_NAMES()[0]),
      type (CHORD_TYPE_NAMES()[0])
{
}

const QNChordV1::PresetTable& QNChordV1::chordPresets()
{
    return chordV1Tables().strummed;
}

const QNChordV1::PresetTable& QNChordV1::arpChordPresets()
{
    return chordV1Tables().arpeggio;
}

void QNChordV1::initialisePresetTables()
{
    chordV1Tables();
}

int QNChordV1::getPresetIndex (int typeIndex, int rootIndex, int pos) noexcept
{
    if (typeIndex < 0 || typeIndex >= numTypes || rootIndex < 0 || rootIndex >= numRoots || pos < 0 || pos >= numPositions)
        return -1;
    return typeIndex * numRoots * numPositions + rootIndex * numPositions + pos;
}

int QNChordV1::getRootIndex() const noexcept
{
    return NOTE_NAMES().indexOf (root);
}

int QNChordV1::getTypeIndex() const noexcept
{
    return CHORD_TYPE_NAMES().indexOf (type);
}

bool QNChordV1::isOwnVoicing() const noexcept
{
    if (position != userPosition)
        return false;
    const int t = getTypeIndex();
    return t >= 0 && t != userType;
}

bool QNChordV1::operator== (const QNChordV1& other) const noexcept
{
    return root == other.root && type == other.type && position == other.position
        && std::equal (std::begin (frets), std::end (frets), std::begin (other.frets));
}

//==============================================================================
void QNChordV1::updatePresetIndexAndFrets()
{
    // An unknown name (a damaged chord bank, an out-of-range selector) must not
    // index the tables: the chord keeps its frets and has no preset row.
    if (position < 0 || position > userPosition)
    {
        presetIndex = -1;
        return;
    }
    presetIndex = getPresetIndex (getTypeIndex(), getRootIndex(), position % numPositions);
    if (presetIndex < 0 || position == userPosition)
        return;

    const auto& row = chordPresets()[(size_t) presetIndex];
    std::copy (row.begin(), row.end(), std::begin (frets));
}

void QNChordV1::updateChordFromChordmap (const int* offsets)
{
    std::array<int, numStrings> notes {};
    size_t numNotes = 0;
    int candidates = 0;
    int seenPitchClasses = 0;
    for (int s = 0; s < numStrings; ++s)
    {
        if (frets[s] == -1)
            continue;
        const int note = frets[s] + offsets[s];
        const int bit = 1 << chordV1PitchClass (note);
        if ((seenPitchClasses & bit) != 0)
            continue;
        seenPitchClasses |= bit;
        notes[numNotes++] = note;
        if (s <= 3)
            ++candidates;
    }
    detectChord (candidates, std::span<const int> (notes.data(), numNotes), true);
}

void QNChordV1::detectChord (int candidates, std::span<const int> notes, bool fromChordMap)
{
    const auto& noteNames = NOTE_NAMES();
    const auto& typeNames = CHORD_TYPE_NAMES();

    if (notes.size() == 1)
    {
        root = noteNames[chordV1PitchClass (notes.front())];
        type = typeNames[userType];
        position = userPosition;
        return;
    }

    if (notes.size() >= 2)
    {
        const int numCandidates = std::min (candidates, (int) notes.size());
        for (const auto& group : stdChords())
        {
            for (int c = 0; c < numCandidates; ++c)
            {
                const int rootNote = notes[(size_t) c];
                int intervals = 0;
                for (int n : notes)
                    intervals |= 1 << chordV1PitchClass (n - rootNote);
                intervals &= ~1;

                for (const auto& entry : group)
                {
                    if ((intervals & ~entry.mask) != 0)
                        continue;
                    const int t = typeNames.indexOf (entry.name);
                    if (t < 0)
                        continue;

                    const int r = chordV1PitchClass (rootNote);
                    root = noteNames[r];
                    type = typeNames[t];

                    if (fromChordMap)
                    {
                        position = userPosition;
                        for (int p = 0; p < numPositions; ++p)
                        {
                            const auto& row = chordPresets()[(size_t) getPresetIndex (t, r, p)];
                            if (std::equal (row.begin(), row.end(), std::begin (frets)))
                            {
                                position = p;
                                break;
                            }
                        }
                    }
                    else
                    {
                        const int lowest = *std::min_element (notes.begin(), notes.end());
                        const int bassInterval = chordV1PitchClass (lowest - r);
                        int inversion = 0;
                        for (int k = 1; k <= bassInterval; ++k)
                            if ((entry.mask >> k) & 1)
                                ++inversion;
                        position = std::min (inversion, 2);
                    }

                    // With position 3 the frets stay; the preset index still follows root and type.
                    updatePresetIndexAndFrets();
                    return;
                }
            }
        }
    }

    root = noteNames[0];
    type = typeNames[userType];
    position = userPosition;
}

std::list<int> QNChordV1::getChordNotes() const
{
    int keys[12] {};
    const int count = getChordNotes (keys, 12);
    return std::list<int> (keys, keys + count);
}

int QNChordV1::getChordNotes (int* keys, int capacity) const noexcept
{
    const int r = getRootIndex();
    if (r < 0 || capacity <= 0)
        return 0;

    const int rootKey = 36 + r;
    int count = 0;
    keys[count++] = rootKey;
    const int mask = chordV1MaskOf (type);
    if (mask > 0)
        for (int k = 1; k < 12 && count < capacity; ++k)
            if ((mask >> k) & 1)
                keys[count++] = rootKey + k;
    return count;
}

/*
 * Turns the XML tree of a score into a song. The document keeps rhythms, notes, beats and voices
 * in separate lists that refer to one another by id, so the read functions first fill Tables with
 * records whose children are placeholders carrying just a sourceId. The join functions then
 * replace the placeholders from the bottom up: notes into beats, beats into voices, voices into
 * the measures that readBars made. The joins draw on one copy budget, and running out of it leaves
 * the song without tracks. Last, layOut sets start ticks, ties, string numbers and x positions.
 */
#include "QNGPXScore.h"

#include "QNGP3Reader.h"
#include "QNGPXReader.h"
#include "QNGPXXml.h"
#include "QNTabLayout.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

namespace
{
    using Element = juce::XmlElement;

    /** Inputs of a bend or tremolo-bar curve. */
    struct BendCurve
    {
        // The defaults describe a flat curve from offset 0 to 1200. Both middle points start at
        // 600, so appendTo leaves them out until a property moves one of them or changes the
        // middle value.
        int originOffset = 0, originValue = 0;
        int middleOffset1 = 600, middleOffset2 = 600, middleValue = 0;
        int destinationOffset = 1200, destinationValue = 0;

        // Scales a position in percent to the 0 to 1200 range: 50 gives 600 and 100 gives 1200.
        // The product is formed in 64 bits and clamped, so a huge number in the document cannot
        // overflow.
        static int offset (int n) { return (int) std::clamp<int64_t> ((int64_t) n * 12, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()); }

        /** Applies one property named prefix + suffix; false when the name is not a curve input. */
        bool apply (const juce::String& name, const char* prefix, const Element& property)
        {
            // The prefix lets one curve serve both callers: "Bend" for notes and "WhammyBar" for
            // beats. Both call this last, for names they do not handle themselves, and ignore the
            // result, so unknown properties are simply passed over.
            if (! name.startsWith (prefix))
                return false;

            const auto suffix = name.substring ((int) std::strlen (prefix));
            const auto* floatChild = QNGPXXml::findChild (&property, "Float");

            if (suffix == "OriginValue" || suffix == "OriginOffset" || suffix == "MiddleValue" || suffix == "MiddleOffset1"
                || suffix == "MiddleOffset2" || suffix == "DestinationValue" || suffix == "DestinationOffset")
            {
                if (floatChild == nullptr)
                    return true; // no value: passed over

                // Values are divided by 25 as integers, so 100 becomes 4 and 50 becomes 2, while
                // 30 is cut down to 1. Offsets go through offset() instead and keep their full
                // resolution.
                const int n = QNGPXXml::numberOf (QNGPXXml::textOf (floatChild));

                if (suffix == "OriginOffset")           originOffset = offset (n);
                else if (suffix == "OriginValue")       originValue = n / 25;
                else if (suffix == "MiddleOffset1")     middleOffset1 = offset (n);
                else if (suffix == "MiddleOffset2")     middleOffset2 = offset (n);
                else if (suffix == "MiddleValue")       { middleValue = n / 25; originValue = n / 25; }
                else if (suffix == "DestinationOffset") destinationOffset = offset (n);
                else if (suffix == "DestinationValue")  destinationValue = n / 25;

                return true;
            }

            return false;
        }

        // Writes two to four points, from the origin over the middle to the destination. With the
        // default offsets, an origin value of 0 and middle and destination values of 4 give (0,
        // 0), (600, 4) and (1200, 4).
        void appendTo (std::vector<QNTabBendPoint>& points) const
        {
            points.push_back ({ originOffset, originValue, false });

            // A first middle point that shares the origin's offset or value would add nothing to
            // the curve.
            if (middleOffset1 != originOffset && middleValue != originValue)
                points.push_back ({ middleOffset1, middleValue, false });

            // The two middle points have the same value; the second one is needed only where it
            // stands at another offset and so forms a plateau.
            if (middleOffset2 != middleOffset1)
                points.push_back ({ middleOffset2, middleValue, false });

            points.push_back ({ destinationOffset, destinationValue, false });
        }
    };

    struct Rhythm
    {
        QNTabDuration duration;
        int id = 0;
    };

    /** The working tables of one score, with first-entry indices by id. */
    struct Tables
    {
        std::vector<Rhythm> rhythms;
        std::vector<QNTabMeasure> voices;
        std::vector<QNTabBeat> beats;
        std::vector<QNTabNote> notes;

        // The maps hold positions rather than pointers, because the vectors move their records
        // while they grow.
        std::unordered_map<int, size_t> rhythmById, voiceById, beatById, noteById;

        /** Copies still allowed while joining; below 0 the score is abandoned. */
        int64_t budget = 0;

        // Spending down to exactly 0 is still allowed: with a budget of 3, a cost of 3 passes and
        // one more unit fails. After a failure the budget stays negative, so later calls with a
        // cost of 0 or more fail too.
        bool spend (int64_t units) { budget -= units; return budget >= 0; }

        // A beat with four notes costs 5. The 1 for the beat itself makes rests count, so long
        // lists of empty beats also use up the budget.
        static int64_t costOf (const QNTabBeat& beat) { return 1 + (int64_t) beat.voices[0].notes.size(); }

        /** Appends record to list and maps id to its position; an id seen before keeps its first position. */
        template <typename Map, typename List, typename Record>
        static void add (Map& map, int id, List& list, Record&& record)
        {
            // The size before the push is the position the record is about to get, so the map
            // entry has to be made first. A record with a repeated id is still appended, but no
            // look-up reaches it.
            map.emplace (id, list.size());
            list.push_back (std::forward<Record> (record));
        }

        template <typename Map>
        static int find (const Map& map, int id)
        {
            const auto it = map.find (id);
            // -1 stands for an unknown id; callers test for it before they use the result as an
            // index.
            return it == map.end() ? -1 : (int) it->second;
        }
    };

    //==========================================================================
    void readRhythms (const Element* rhythms, Tables& tables)
    {
        QNGPXXml::forEachChild (rhythms, [&] (const Element& r)
        {
            Rhythm rhythm;
            rhythm.id = QNGPXXml::numberOfAttribute (&r, "id");

            QNGPXXml::forEachChild (&r, [&] (const Element& c)
            {
                const auto& name = c.getTagName();

                if (name == "NoteValue")
                {
                    const auto t = QNGPXXml::textOf (&c);
                    // An unknown note value counts as a quarter.
                    rhythm.duration.value = t == "Whole" ? 1 : t == "Half" ? 2 : t == "Quarter" ? 4 : t == "Eighth" ? 8
                                          : t == "16th" ? 16 : t == "32nd" ? 32 : t == "64th" ? 64 : 4;
                }
                else if (name == "PrimaryTuplet")
                {
                    // A triplet has num 3 and den 2, three notes in the time of two, and is stored
                    // as 3 and 2.
                    rhythm.duration.tupletEnters = QNGPXXml::numberOfAttribute (&c, "num");
                    rhythm.duration.tupletTimes = QNGPXXml::numberOfAttribute (&c, "den");

                    // A tuplet without its numbers is damaged; count it as none.
                    if (rhythm.duration.tupletEnters < 1 || rhythm.duration.tupletTimes < 1)
                        rhythm.duration.tupletEnters = rhythm.duration.tupletTimes = 1;
                }
                else if (name == "AugmentationDot")
                {
                    rhythm.duration.dotted = true;
                }
            });

            Tables::add (tables.rhythmById, rhythm.id, tables.rhythms, rhythm);
        });
    }

    void readScoreInfo (const Element& score, QNTabSong& song)
    {
        // A field whose element is absent keeps the value it had, and a repeated element replaces
        // the earlier one.
        QNGPXXml::forEachChild (&score, [&] (const Element& c)
        {
            const auto& name = c.getTagName();
            const auto text = QNGPXXml::textOf (&c);

            if (name == "Title")          song.title = text.isEmpty() ? juce::String() : "t" + text;
            else if (name == "SubTitle")  song.subtitle = text;
            else if (name == "Artist")    song.artist = text;
            else if (name == "Album")     song.album = text;
            else if (name == "Words")     song.words = text;
            else if (name == "Music")     song.music = text;
            else if (name == "Copyright") song.copyright = text;
            else if (name == "Tabber")    song.tabAuthor = text.isEmpty() ? juce::String() : "t" + text;
        });
    }

    /** A tempo automation of the master track: from the given bar and fraction of it. */
    struct TempoChange
    {
        int bar = 0;
        double position = 0.0;
        int tempo = 0;
    };

    void readMasterTrack (const Element& masterTrack, std::vector<TempoChange>& changes)
    {
        QNGPXXml::forEachChild (QNGPXXml::findChild (&masterTrack, "Automations"), [&] (const Element& automation)
        {
            // Other kinds of automation share this list and are passed over.
            if (QNGPXXml::textOf (QNGPXXml::findChild (&automation, "Type")) != "Tempo")
                return;

            if (const auto* value = QNGPXXml::findChild (&automation, "Value"))
            {
                TempoChange change;
                change.bar = QNGPXXml::numberOf (QNGPXXml::textOf (QNGPXXml::findChild (&automation, "Bar")));
                change.position = QNGPXXml::textOf (QNGPXXml::findChild (&automation, "Position")).getDoubleValue();
                // The text can hold a second number behind a space; "120 2" gives a tempo of 120.
                change.tempo = QNGPXXml::numberOf (QNGPXXml::textOf (value).upToFirstOccurrenceOf (" ", false, false));
                // Only collected here: the measure headers may not have been read yet, so
                // applyTempoChanges uses the list once the whole document has been walked.
                changes.push_back (change);
            }
        });
    }

    /** The song's tempo is the one in force at its start; each measure
        header takes the tempo in force where the measure starts. */
    void applyTempoChanges (std::vector<TempoChange> changes, QNTabSong& song)
    {
        // Without any change, the tempo the song already has goes to the headers, so that none is
        // left with a tempo of its own.
        if (changes.empty())
        {
            for (auto& header : song.measureHeaders)
                header.tempo = song.tempo;

            return;
        }

        // In time order; changes at the same place keep their document order, the last one wins.
        std::stable_sort (changes.begin(), changes.end(), [] (const TempoChange& a, const TempoChange& b)
        {
            return a.bar != b.bar ? a.bar < b.bar : a.position < b.position;
        });

        // Depends on the sorted order: the walk stops at the first change behind the start of the
        // bar. A change inside the bar, with a position above 0, does not count for its start.
        auto inForceAt = [&] (int64_t bar)
        {
            int tempo = changes.front().tempo; // before the first change, the first one counts
            for (const auto& c : changes)
            {
                if (c.bar > bar || (c.bar == bar && c.position > 0.0))
                    break;
                tempo = c.tempo;
            }
            return tempo;
        };

        song.tempo = inForceAt (0);

        // One walk over headers and changes together.
        size_t next = 0;
        // Headers in front of the first change take the song's tempo, which is then the tempo of
        // that first change.
        int tempo = song.tempo;

        for (size_t m = 0; m < song.measureHeaders.size(); ++m)
        {
            // next only moves forward, so the walk stays linear in headers plus changes. With 120
            // at bar 0 and 90 at bar 2, position 0.5, measures 0 to 2 get 120 and measure 3 is the
            // first with 90, as the change lies behind the start of measure 2.
            while (next < changes.size() && ((int64_t) changes[next].bar < (int64_t) m
                                             || ((int64_t) changes[next].bar == (int64_t) m && changes[next].position <= 0.0)))
                tempo = changes[next++].tempo;

            song.measureHeaders[m].tempo = tempo;
        }
    }

    void readTracks (const Element& tracks, QNTabSong& song)
    {
        QNGPXXml::forEachChild (&tracks, [&] (const Element& t)
        {
            QNTabTrack track;
            track.number = QNGPXXml::numberOfAttribute (&t, "id");

            if (const auto* instrument = QNGPXXml::findChild (&t, "Instrument"))
                track.gsInstrument = instrument->getStringAttribute ("ref").toLowerCase().endsWith ("-gs");

            QNGPXXml::forEachChild (QNGPXXml::findChild (&t, "Properties"), [&] (const Element& property)
            {
                if (! property.hasAttribute ("name"))
                    return;

                const auto name = property.getStringAttribute ("name");

                if (name == "Tuning")
                {
                    const auto pitches = QNGPXXml::numbersOf (QNGPXXml::textOf (QNGPXXml::findChild (&property, "Pitches")));
                    const int n = (int) pitches.size();

                    // The document lists pitches from the lowest string, while the model numbers
                    // strings from the highest. For 40 45 50 55 59 64, string 1 becomes 64 and
                    // string 6 becomes 40. layOut turns the string numbers of the notes round in
                    // the same way, so the two must change together.
                    for (int j = 0; j < n; ++j)
                        track.strings.push_back ({ j + 1, pitches[(size_t) (n - 1 - j)] });
                }
                else if (name == "CapoFret")
                {
                    if (const auto* fret = QNGPXXml::findChild (&property, "Fret"))
                        track.capo = QNGPXXml::numberOf (QNGPXXml::textOf (fret));
                }
            });

            if (const auto* midi = QNGPXXml::findChild (&t, "GeneralMidi"))
                track.percussion = midi->getStringAttribute ("table") == "Percussion";

            song.tracks.push_back (std::move (track));
        });
    }

    void readMasterBars (const Element& masterBars, QNTabSong& song)
    {
        int k = 0;

        QNGPXXml::forEachChild (&masterBars, [&] (const Element& bar)
        {
            QNTabMeasureHeader header;
            // Numbers start at 1 and follow the document order. The same order pairs a header with
            // the measure at its index in layOut and with the zero-based bar of a tempo change.
            header.number = ++k;

            QNGPXXml::forEachChild (&bar, [&] (const Element& c)
            {
                const auto& name = c.getTagName();

                if (name == "Time")
                {
                    const auto text = QNGPXXml::textOf (&c);
                    // "6/8" gives the numerator 6 and the denominator 8.
                    header.timeSignature.numerator = QNGPXXml::numberOf (text.upToFirstOccurrenceOf ("/", false, false));
                    header.timeSignature.denominator.value = QNGPXXml::numberOf (text.fromLastOccurrenceOf ("/", false, false));
                }
                else if (name == "Repeat")
                {
                    if (c.getStringAttribute ("start").toLowerCase() == "true")
                        header.repeatOpen = true;

                    // The document counts the times the passage is played, the header the returns:
                    // a count of 2 is stored as 1. Subtracting in 64 bits keeps the smallest int
                    // from overflowing.
                    if (c.getStringAttribute ("end").toLowerCase() == "true")
                        header.repeatClose = (int) std::max<int64_t> ((int64_t) QNGPXXml::numberOfAttribute (&c, "count") - 1, std::numeric_limits<int>::min());
                }
                else if (name == "AlternateEndings")
                {
                    uint32_t mask = 0;

                    for (const int n : QNGPXXml::numbersOf (QNGPXXml::textOf (&c)))
                    {
                        // Ending n sets bit n - 1, so "1 3" gives 1 + 4 = 5. Numbers outside 1 to
                        // 32 are dropped, because shifting a 32-bit value by 32 or more, or by a
                        // negative amount, is undefined.
                        if (n >= 1 && n <= 32)
                            mask |= 1u << (n - 1);
                    }

                    header.alternateEndings = (int) mask;
                }
                else if (name == "Section")
                {
                    if (const auto* text = QNGPXXml::findChild (&c, "Text"))
                        header.marker = "t" + QNGPXXml::textOf (text);
                }
                else if (name == "TripletFeel")
                {
                    const auto text = QNGPXXml::textOf (&c);

                    // 2 stands for the sixteenth feel, 1 for any other named feel; without a feel
                    // the header keeps its default.
                    if (text != "NoTripletFeel")
                        header.tripletFeel = text == "Triplet16th" ? 2 : 1;
                }
            });

            song.measureHeaders.push_back (header);
        });
    }

    void readBars (const Element& bars, QNTabSong& song)
    {
        // Bars are dealt to tracks that already exist, so the Tracks section has to come before
        // the Bars section in the document.
        if (song.tracks.empty())
            return; // no track to receive the bars

        size_t t = 0;
        // True while the current track, if it has gsInstrument set, is still to get two bars for
        // this measure; false once it has the first of them.
        bool secondStaff = true;

        QNGPXXml::forEachChild (&bars, [&] (const Element& bar)
        {
            const auto voices = QNGPXXml::numbersOf (QNGPXXml::textOf (QNGPXXml::findChild (&bar, "Voices")));
            // Only the first voice listed for a bar is followed; further voices are not read.
            const int v = voices.empty() ? 0 : voices[0];

            // A bar without a first voice still takes its place, so that the
            // track's measures stay paired with the master bars.
            QNTabMeasure measure;
            // A negative id marks a bar without a voice. It is kept as -1, which
            // joinVoicesIntoMeasures skips, so the measure stays empty.
            measure.sourceId = v >= 0 ? v : -1;
            song.tracks[t].measures.push_back (std::move (measure));

            // The bars run measure by measure, and within a measure track by track. With a plain
            // track A and a gsInstrument track B they go to A, B, B, then again A, B, B.
            if (! song.tracks[t].gsInstrument)
            {
                ++t;
            }
            else if (secondStaff)
            {
                secondStaff = false;
            }
            else
            {
                ++t;
                secondStaff = true;
            }

            // Behind the last track the next measure begins, again with the first track.
            if (t >= song.tracks.size())
                t = 0;
        });
    }

    void readVoices (const Element& voices, Tables& tables)
    {
        QNGPXXml::forEachChild (&voices, [&] (const Element& v)
        {
            // A voice is stored as a QNTabMeasure, so that joinVoicesIntoMeasures can put the
            // record in a measure's place as a whole.
            QNTabMeasure record;
            record.sourceId = QNGPXXml::numberOfAttribute (&v, "id");

            if (const auto* beats = QNGPXXml::findChild (&v, "Beats"))
            {
                const auto ids = QNGPXXml::numbersOf (QNGPXXml::textOf (beats));
                // The beats are placeholders for now and carry only their id; joinBeatsIntoVoices
                // fills them.
                record.beats.resize (ids.size());

                for (size_t i = 0; i < ids.size(); ++i)
                    record.beats[i].sourceId = ids[i];
            }

            Tables::add (tables.voiceById, record.sourceId, tables.voices, std::move (record));
        });
    }

    void readBeatProperties (const Element& properties, QNTabBeat& beat)
    {
        // The points of the curve arrive as separate properties in any order, so they are gathered
        // here and written out only behind the loop.
        BendCurve curve;
        auto& effect = beat.effect;

        QNGPXXml::forEachChild (&properties, [&] (const Element& property)
        {
            const auto name = property.getStringAttribute ("name");

            // 1 is an up stroke, 2 a down stroke; a direction other than "Up" counts as down.
            if (name == "Brush")
                effect.strokeDirection = QNGPXXml::textOf (QNGPXXml::findChild (&property, "Direction")) == "Up" ? 1 : 2;
            else if (name == "Slapped")
                effect.slapping = true;
            else if (name == "Popped")
                effect.popping = true;
            else if (name == "VibratoWTremBar")
                effect.vibrato = true;
            else if (name == "WhammyBar")
            {
                effect.tremoloBar = true;
                effect.tremoloBarType = 6;
            }
            else
                curve.apply (name, "WhammyBar", property);
        });

        // Curve inputs without a WhammyBar property leave no points behind.
        if (effect.tremoloBar)
            curve.appendTo (effect.tremoloBarPoints);
    }

    void readBeats (const Element& beats, Tables& tables)
    {
        QNGPXXml::forEachChild (&beats, [&] (const Element& b)
        {
            QNTabBeat beat;
            beat.sourceId = QNGPXXml::numberOfAttribute (&b, "id");

            QNGPXXml::forEachChild (&b, [&] (const Element& c)
            {
                const auto& name = c.getTagName();

                if (name == "Notes")
                {
                    const auto ids = QNGPXXml::numbersOf (QNGPXXml::textOf (&c));
                    auto& notes = beat.voices[0].notes;
                    // Placeholders are added behind those already there, so a second Notes element
                    // extends the beat instead of replacing its notes.
                    const size_t first = notes.size();
                    notes.resize (first + ids.size());

                    for (size_t i = 0; i < ids.size(); ++i)
                        notes[first + i].sourceId = ids[i];
                }
                else if (name == "Rhythm")
                {
                    // This look-up is the reason why parse reads the rhythms ahead of everything
                    // else. An unknown reference leaves the default duration.
                    const int r = Tables::find (tables.rhythmById, QNGPXXml::numberOfAttribute (&c, "ref"));

                    if (r >= 0)
                        beat.voices[0].duration = tables.rhythms[(size_t) r].duration;
                }
                else if (name == "Tremolo")
                {
                    const auto text = QNGPXXml::textOf (&c);
                    beat.notesTremoloPicking = true;
                    // Half a beat becomes eighths, a quarter of a beat sixteenths and other texts
                    // thirty-seconds. joinNotesIntoBeats hands the setting on to the notes.
                    beat.notesTremoloPickingDuration.value = text == "1/2" ? 8 : text == "1/4" ? 16 : 32;
                }
                else if (name == "Fadding")
                {
                    if (QNGPXXml::textOf (&c) == "FadeIn")
                        beat.effect.fadeIn = true;
                }
                else if (name == "Arpeggio")
                {
                    beat.effect.strokeDirection = QNGPXXml::textOf (&c) == "Up" ? 1 : 2;
                }
                else if (name == "Properties")
                {
                    readBeatProperties (c, beat);
                }
                else if (name == "FreeText")
                {
                    beat.text = "t" + QNGPXXml::textOf (&c);
                }
                else if (name == "Dynamic")
                {
                    const auto t = QNGPXXml::textOf (&c);
                    // Neighbouring marks lie 16 apart, from PPP at 15 to FFF at 127; an unknown
                    // mark counts as MF with 79.
                    beat.dynamicVelocity = t == "PPP" ? 15 : t == "PP" ? 31 : t == "P" ? 47 : t == "MP" ? 63
                                         : t == "MF" ? 79 : t == "F" ? 95 : t == "FF" ? 111 : t == "FFF" ? 127 : 79;
                }
                else if (name == "GraceNotes")
                {
                    // Only marked here; joinBeatsIntoVoices later folds the beat into its
                    // successor and removes it.
                    beat.graceBeat = true;
                }
            });

            // Done behind the loop, because the stroke can come from either an Arpeggio element or
            // a Brush property.
            if (beat.effect.strokeDirection != 0)
            {
                const auto* xProperty = QNGPXXml::findChild (QNGPXXml::findChild (&b, "XProperties"), "XProperty");
                const auto* intChild = QNGPXXml::findChild (xProperty, "Int");

                // Without the speed the stroke takes the 64th-note spread;
                // a speed beyond 1920 still gives a note value, never 0.
                const int x = intChild != nullptr ? QNGPXXml::numberOf (QNGPXXml::textOf (intChild)) : 0;
                // A speed of 60 gives 1920 / 60 = 32, and 30 or less gives 64. The lower bound on
                // x also rules out a division by 0, and max turns 1920 / 3000 = 0 into 1.
                beat.effect.strokeValue = x < 31 ? 64 : std::max (1, 1920 / x);
            }

            Tables::add (tables.beatById, beat.sourceId, tables.beats, std::move (beat));
        });
    }

    void readNoteProperties (const Element& properties, QNTabNote& note)
    {
        // Collected over the whole loop, since the bend points come as properties of their own and
        // may stand before or after "Bended".
        BendCurve curve;
        auto& effect = note.effect;

        QNGPXXml::forEachChild (&properties, [&] (const Element& property)
        {
            const auto name = property.getStringAttribute ("name");

            if (name == "String")
            {
                // Still counted from 0 at the lowest string; layOut converts it once the number of
                // strings of the track is known.
                if (const auto* s = QNGPXXml::findChild (&property, "String"))
                    note.string = QNGPXXml::numberOf (QNGPXXml::textOf (s));
            }
            else if (name == "Fret")
            {
                if (const auto* f = QNGPXXml::findChild (&property, "Fret"))
                    note.fret = QNGPXXml::numberOf (QNGPXXml::textOf (f));
            }
            else if (name == "Tapped")
            {
                note.tapped = true;
            }
            else if (name == "HarmonicType")
            {
                if (const auto* h = QNGPXXml::findChild (&property, "HType"))
                {
                    effect.harmonic = true;
                    // 0 is a natural harmonic; the other types share 1.
                    effect.harmonicType = QNGPXXml::textOf (h) == "Natural" ? 0 : 1;
                }
            }
            else if (name == "HarmonicFret")
            {
                if (const auto* h = QNGPXXml::findChild (&property, "HFret"))
                    effect.harmonicData = QNGPXXml::numberOf (QNGPXXml::textOf (h));
            }
            else if (name == "PalmMuted")
            {
                // The property alone is not enough: it takes an Enable child to switch the effect
                // on.
                if (QNGPXXml::findChild (&property, "Enable") != nullptr)
                    effect.palmMute = true;
            }
            else if (name == "Muted")
            {
                if (QNGPXXml::findChild (&property, "Enable") != nullptr)
                    effect.deadNote = true;
            }
            else if (name == "Bended")
            {
                effect.bend = true;
            }
            else if (name == "HopoOrigin")
            {
                effect.hammer = true;
            }
            else if (name == "Slide")
            {
                effect.slide = true;

                if (const auto* flagsChild = QNGPXXml::findChild (&property, "Flags"))
                {
                    const int n = QNGPXXml::numberOf (QNGPXXml::textOf (flagsChild));

                    // Several bits can be set but only one type is kept, so the highest bit wins:
                    // 3 has the bits 2 and 1 and gives type 0, 36 has the bits 32 and 4 and gives
                    // type 5. With none of these bits the note stays a slide with its default
                    // type.
                    if (n & 32)      effect.slideType = 5;
                    else if (n & 16) effect.slideType = 4;
                    else if (n & 8)  effect.slideType = 3;
                    else if (n & 4)  effect.slideType = 2;
                    else if (n & 2)  effect.slideType = 0;
                    else if (n & 1)  effect.slideType = 1;
                }
            }
            else
            {
                curve.apply (name, "Bend", property);
            }
        });

        // Bend points without a "Bended" property are discarded.
        if (effect.bend)
            curve.appendTo (effect.bendPoints);
    }

    void readNotes (const Element& notes, Tables& tables)
    {
        QNGPXXml::forEachChild (&notes, [&] (const Element& n)
        {
            QNTabNote note;
            note.sourceId = QNGPXXml::numberOfAttribute (&n, "id");
            auto& effect = note.effect;

            QNGPXXml::forEachChild (&n, [&] (const Element& c)
            {
                const auto& name = c.getTagName();

                if (name == "Properties")
                {
                    readNoteProperties (c, note);
                }
                else if (name == "AntiAccent")
                {
                    if (QNGPXXml::textOf (&c).toLowerCase() == "normal")
                        effect.ghostNote = true;
                }
                else if (name == "LetRing")
                {
                    effect.letRing = true;
                }
                else if (name == "Trill")
                {
                    effect.trill = true;
                    // For now this is a MIDI note number; the step behind the loop turns it into a
                    // fret.
                    effect.trillFret = QNGPXXml::numberOf (QNGPXXml::textOf (&c));
                    effect.trillDuration.value = 32;
                }
                else if (name == "Accent")
                {
                    // The value is a set of bits, so accents combine: 9 gives staccato and
                    // accentuated.
                    const int accent = QNGPXXml::numberOf (QNGPXXml::textOf (&c));

                    if (accent & 1) effect.staccato = true;
                    if (accent & 4) effect.heavyAccentuated = true;
                    if (accent & 8) effect.accentuated = true;
                }
                else if (name == "Tie")
                {
                    // Origin and destination are independent; a note in the middle of a chain of
                    // ties has both.
                    if (c.getStringAttribute ("origin").toLowerCase() == "true")
                        note.tieOrigin = true;
                    if (c.getStringAttribute ("destination").toLowerCase() == "true")
                        note.tie = true;
                }
                else if (name == "Vibrato")
                {
                    effect.vibrato = true;
                }
            });

            // Has to wait for the end of the loop, because the string can be read after the trill.
            // At this point the note belongs to no track yet, so the open strings of a six-string
            // guitar serve as reference: a trill note of 67 on string 5, open at 64, gives fret 3.
            if (effect.trill)
            {
                // Strings beyond a six-string guitar count as its nearest string.
                const int s = std::clamp (note.string, 0, 5);
                effect.trillFret = (int) std::clamp<int64_t> ((int64_t) effect.trillFret - QNGPXReader::GB_OPEN_STRING_NOTES[s],
                                                              std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            }

            Tables::add (tables.noteById, note.sourceId, tables.notes, std::move (note));
        });
    }

    //==========================================================================
    /** Gives target the table entry at index: a copy while later look-ups
        still need the entry, the entry itself at its last use. */
    template <typename Record>
    void takeEntry (Record& target, std::vector<Record>& table, std::vector<int>& usesLeft, size_t index)
    {
        // The counts must come from the same look-ups that later take the entries. Were one use
        // missed, the entry would be moved away too early and a later look-up would receive an
        // emptied record; counting too many only costs a copy.
        if (--usesLeft[index] == 0)
            target = std::move (table[index]);
        else
            target = table[index];
    }

    bool joinNotesIntoBeats (Tables& tables)
    {
        // A note id can occur in several beats, so the uses are counted in a first pass before any
        // entry may be moved.
        std::vector<int> usesLeft (tables.notes.size(), 0);

        for (const auto& beat : tables.beats)
            for (const auto& placeholder : beat.voices[0].notes)
                if (const int index = Tables::find (tables.noteById, placeholder.sourceId); index >= 0)
                    ++usesLeft[(size_t) index];

        // This join has to come first: the beats are copied into voices afterwards, and notes
        // filled in later would miss those copies.
        for (auto& beat : tables.beats)
        {
            // Charged before the notes are copied, and by the number of ids listed, so unknown ids
            // count as well.
            if (! tables.spend (Tables::costOf (beat)))
                return false;

            for (auto& placeholder : beat.voices[0].notes)
            {
                const int index = Tables::find (tables.noteById, placeholder.sourceId);

                // An unknown id leaves the placeholder in the beat as a note with default values.
                if (index < 0)
                    continue;

                takeEntry (placeholder, tables.notes, usesLeft, (size_t) index);

                // A beat without a dynamic mark leaves the note's own velocity.
                if (beat.dynamicVelocity > 0)
                    placeholder.velocity = beat.dynamicVelocity;

                if (beat.notesTremoloPicking)
                {
                    placeholder.effect.tremoloPicking = true;
                    placeholder.effect.tremoloPickingDuration = beat.notesTremoloPickingDuration;
                }

                if (placeholder.tapped)
                    beat.effect.tapping = true;

                // Comes last, when the note already has the effects taken over from the beat.
                QNGP3Reader::sumBeatEffect (placeholder, beat);
            }
        }

        return true;
    }

    bool joinBeatsIntoVoices (Tables& tables)
    {
        std::vector<int> usesLeft (tables.beats.size(), 0);

        for (const auto& record : tables.voices)
            for (const auto& placeholder : record.beats)
                if (const int index = Tables::find (tables.beatById, placeholder.sourceId); index >= 0)
                    ++usesLeft[(size_t) index];

        for (auto& record : tables.voices)
        {
            for (auto& placeholder : record.beats)
            {
                const int index = Tables::find (tables.beatById, placeholder.sourceId);

                if (index < 0)
                    continue;

                // Charged once per reference and before the entry may be moved away. A beat with
                // three notes listed 1000 times costs 4000 units, which is how a short list of ids
                // is kept from growing into a huge song.
                if (! tables.spend (Tables::costOf (tables.beats[(size_t) index])))
                    return false;

                takeEntry (placeholder, tables.beats, usesLeft, (size_t) index);
            }

            // Fold each grace beat into the first note of the beat behind it,
            // then close the gaps in place.
            auto& beats = record.beats;
            // The number of beats kept so far and the place for the next one. It never passes i,
            // so the beat at i + 1 is still untouched when a grace beat looks ahead. For a grace
            // beat G in front of A and B, A moves to 0, B to 1, and the last slot is erased.
            size_t kept = 0;

            for (size_t i = 0; i < beats.size(); ++i)
            {
                auto& beat = beats[i];

                if (! beat.graceBeat)
                {
                    // Skipped while nothing has been removed, as it would move a beat onto itself.
                    if (kept != i)
                        beats[kept] = std::move (beat);

                    ++kept;
                    continue;
                }

                // Both beats need a note, as the first note of each is used. A grace beat at the
                // end of the voice or in front of a rest is dropped without a trace. Of several
                // grace beats in a row only the last reaches the main note, since each writes to
                // its direct successor.
                if (i + 1 < beats.size() && beat.hasNotes() && beats[i + 1].hasNotes())
                {
                    auto& effect = beats[i + 1].voices[0].notes[0].effect;
                    effect.grace = true;
                    effect.graceFret = beat.voices[0].notes[0].fret;

                    // Without a dynamic mark the grace note keeps its default velocity.
                    if (beat.dynamicVelocity > 0)
                        effect.graceVelocity = beat.dynamicVelocity;

                    effect.graceTransition = 1;
                }
            }

            beats.erase (beats.begin() + (std::ptrdiff_t) kept, beats.end());
        }

        return true;
    }

    bool joinVoicesIntoMeasures (Tables& tables, QNTabSong& song)
    {
        // Worked out once in advance, so that a voice used by many measures is not counted anew
        // each time. The starting 1 charges for empty voices too: two beats with three notes each
        // cost 1 + 4 + 4 = 9.
        std::vector<int64_t> voiceCost (tables.voices.size(), 1);

        for (size_t i = 0; i < tables.voices.size(); ++i)
            for (const auto& beat : tables.voices[i].beats)
                voiceCost[i] += Tables::costOf (beat);

        std::vector<int> usesLeft (tables.voices.size(), 0);

        for (const auto& track : song.tracks)
            for (const auto& measure : track.measures)
                if (const int index = measure.sourceId < 0 ? -1 : Tables::find (tables.voiceById, measure.sourceId); index >= 0)
                    ++usesLeft[(size_t) index];

        for (auto& track : song.tracks)
        {
            for (auto& measure : track.measures)
            {
                if (measure.sourceId < 0)
                    continue;

                const int index = Tables::find (tables.voiceById, measure.sourceId);

                if (index < 0)
                    continue;

                // Stopping here leaves some measures filled and others not; parse then clears the
                // tracks.
                if (! tables.spend (voiceCost[(size_t) index]))
                    return false;

                // Replaces the whole measure, its header included, which is why layOut assigns the
                // headers only afterwards.
                takeEntry (measure, tables.voices, usesLeft, (size_t) index);
            }
        }

        return true;
    }

    void layOut (QNTabSong& song)
    {
        // Start ticks as the Zuvaza Pro readers give them, so that beaming
        // aligns with the beats of the measure.
        int64_t tick = 960;

        for (auto& header : song.measureHeaders)
        {
            // The sum runs in 64 bits and is capped when stored, so a very long song cannot
            // overflow the int.
            header.start = (int) std::min<int64_t> (tick, std::numeric_limits<int>::max());
            tick += header.timeSignature.getMeasureTicks();
        }

        for (auto& track : song.tracks)
        {
            // These tracks got two measures per master bar, so their measure index does not match
            // the header index used below.
            if (track.gsInstrument)
                continue;

            // A track cannot have more measures than the song has headers.
            if (track.measures.size() > song.measureHeaders.size())
                track.measures.resize (song.measureHeaders.size());

            const int stringCount = (int) track.strings.size();
            // x runs through the whole track: each layout call takes the current position and
            // returns the next one, so their order must stay as it is.
            int x = QNTabLayout::firstX;
            // The place of the latest tie origin in this track, kept once for the track and not
            // per string. Until an origin appears, ties point to beat 0 of measure 0.
            int originMeasure = 0, originBeat = 0;
            bool originLetRing = false;

            for (size_t m = 0; m < track.measures.size(); ++m)
            {
                auto& measure = track.measures[m];
                measure.header = song.measureHeaders[m];

                int64_t start = measure.header.start;

                // The starts must be set before beamMeasure runs, which lines the beams up with
                // them.
                for (auto& beat : measure.beats)
                {
                    beat.start = (int) std::min<int64_t> (start, std::numeric_limits<int>::max());
                    start += beat.getDuration().getTicks();
                }

                QNGP3Reader::beamMeasure (measure);
                x = QNTabLayout::startMeasure (measure, m == 0 ? nullptr : &track.measures[m - 1], x);

                for (size_t b = 0; b < measure.beats.size(); ++b)
                {
                    auto& beat = measure.beats[b];
                    x = QNTabLayout::placeBeat (beat, x);
                    auto& notes = beat.voices[0].notes;

                    // A pass of its own before the origins are updated: a chord's ties must point
                    // to an earlier beat, and in a single pass the first note of the chord could
                    // already have made this beat the origin for the next one.
                    for (auto& note : notes)
                    {
                        if (note.tie)
                        {
                            note.tieMeasure = originMeasure;
                            note.tieBeat = originBeat;

                            if (originLetRing)
                                note.effect.letRing = true;
                        }
                    }

                    size_t kept = 0;

                    for (size_t n = 0; n < notes.size(); ++n)
                    {
                        auto& note = notes[n];

                        // Document strings count from the lowest; the model's from the highest.
                        const int64_t number = (int64_t) stringCount - note.string;

                        if (number < 1 || number > stringCount)
                            continue; // a string the track does not have

                        note.string = (int) number;

                        // Reached only by notes that are kept, so a dropped note never becomes an
                        // origin. The indices hold, as the grace beats were removed before this
                        // point.
                        if (note.tieOrigin)
                        {
                            originMeasure = (int) m;
                            originBeat = (int) b;
                            originLetRing = note.effect.letRing;
                        }

                        // Closes the gaps left by dropped notes in place; the rest is erased
                        // behind the loop.
                        if (kept != n)
                            notes[kept] = std::move (note);

                        ++kept;
                    }

                    notes.erase (notes.begin() + (std::ptrdiff_t) kept, notes.end());
                }

                x = QNTabLayout::endMeasure (measure, x);
            }

            QNTabLayout::finishTrack (track, x);
        }
    }
}

// Runs the whole conversion in a fixed order: rhythms, the other sections, tempo, joins, layout.
// The song is filled in place, so it should come in fresh: tracks and measure headers are appended
// to what it already holds.
void QNGPXScore::parse (const juce::XmlElement& root, QNTabSong& song, int64_t workBudget)
{
    Tables tables;
    tables.budget = workBudget;
    // Read ahead of the walk wherever it stands in the document, because readBeats copies the
    // durations out of this table.
    readRhythms (QNGPXXml::findChild (&root, "Rhythms"), tables);
    std::vector<TempoChange> tempoChanges;

    // The other sections are handled in document order. Most only fill tables and may come in any
    // order; Bars depends on Tracks.
    QNGPXXml::forEachChild (&root, [&] (const Element& section)
    {
        const auto& name = section.getTagName();

        if (name == "Score")            readScoreInfo (section, song);
        else if (name == "MasterTrack") readMasterTrack (section, tempoChanges);
        else if (name == "Tracks")      readTracks (section, song);
        else if (name == "MasterBars")  readMasterBars (section, song);
        else if (name == "Bars")        readBars (section, song);
        else if (name == "Voices")      readVoices (section, tables);
        else if (name == "Beats")       readBeats (section, tables);
        else if (name == "Notes")       readNotes (section, tables);
    });

    // Needs both the master track and the master bars, so it waits until the walk is over.
    applyTempoChanges (std::move (tempoChanges), song);

    // The order matters and a failure stops the chain: each join copies records that the one
    // before it has completed.
    if (! joinNotesIntoBeats (tables) || ! joinBeatsIntoVoices (tables) || ! joinVoicesIntoMeasures (tables, song))
    {
        // Half-joined tracks are thrown away, while the titles and measure headers read so far
        // stay in the song.
        song.tracks.clear();
        return;
    }

    layOut (song);
}

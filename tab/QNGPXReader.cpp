#include "QNGPXReader.h"

#include "QNGP3Reader.h"
#include "QNTabLayout.h"
#include "params/QNGuardedXml.h"

#include "params/QNLeadingInteger.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

QNGPXReader::QNGPXReader (const void* fileData, size_t fileSize) noexcept
    : data (static_cast<const uint8_t*> (fileData)), size (fileSize)
{
}

//==============================================================================
int QNGPXReader::readBit() noexcept
{
    if (bitPosition >= 8)
    {
        currentByte = position < size ? data[position] : 0;
        position = std::min (position + 1, size);
        bitPosition = 0;
    }

    const int bit = (currentByte >> (7 - bitPosition)) & 1;
    ++bitPosition;
    return bit;
}

int8_t QNGPXReader::readByte() noexcept
{
    if (bitPosition >= 8)
    {
        // At a byte boundary the next file byte comes through unchanged.
        currentByte = position < size ? data[position] : 0;
        position = std::min (position + 1, size);
        return (int8_t) currentByte;
    }

    // The rest of the current byte, then the top bits of the next one.
    const int used = bitPosition;
    const int high = (currentByte << used) & 0xff;
    currentByte = position < size ? data[position] : 0;
    position = std::min (position + 1, size);
    return (int8_t) (uint8_t) (high | (currentByte >> (8 - used)));
}

int QNGPXReader::readBits (int n) noexcept
{
    int value = 0;

    for (int i = 0; i < n; ++i)
        value = (value << 1) | readBit();

    return value;
}

int QNGPXReader::readBitsReversed (int n) noexcept
{
    int value = 0;

    for (int i = 0; i < n; ++i)
        value |= readBit() << i;

    return value;
}

//==============================================================================
void QNGPXReader::decompress (std::vector<uint8_t>& out)
{
    uint32_t expected = 0;

    for (int i = 0; i < 4; ++i)
        expected |= (uint32_t) (uint8_t) readByte() << (8 * i);

    // One command of at most 35 bits copies at most 32767 bytes, so the
    // input bounds what it can honestly decode; the size field cannot ask for more.
    const uint64_t remainingBits = (uint64_t) (size - std::min (size, position)) * 8;
    const uint64_t encodable = (remainingBits / 35 + 1) * 32767;
    const size_t limit = (size_t) std::min<uint64_t> ({ (uint64_t) expected, encodable, (uint64_t) maxDecodedSize });

    out.clear();
    out.reserve (std::min<size_t> (limit, 64u * 1024u * 1024u));

    while (out.size() < limit && ! isExhausted())
    {
        if (readBit() == 1)
        {
            const int wordSize = readBits (4);

            if (wordSize == 0)
                continue;

            const size_t offset = (size_t) readBitsReversed (wordSize);
            const size_t length = (size_t) readBitsReversed (wordSize);
            const size_t outputSize = out.size();

            if (offset > outputSize)
                break; // reaches before the start of the output: damaged

            const size_t count = std::min ({ offset, length, limit - outputSize });
            const size_t from = outputSize - offset;

            // count <= offset, so every byte copied existed before the command.
            out.resize (outputSize + count);
            std::memcpy (out.data() + outputSize, out.data() + from, count);
        }
        else
        {
            const int count = readBitsReversed (2);

            for (int i = 0; i < count && out.size() < limit; ++i)
                out.push_back ((uint8_t) readByte());
        }
    }

    const size_t innerTag = std::min<size_t> (4, out.size());
    out.erase (out.begin(), out.begin() + (std::ptrdiff_t) innerTag);
}

namespace
{
    constexpr size_t sectorSize = 4096;

    int32_t readInt32 (const uint8_t* p) noexcept
    {
        return (int32_t) ((uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24));
    }
}

bool QNGPXReader::readUncompressedBuffer (const uint8_t* sectors, size_t dataSize, juce::MemoryBlock& document)
{
    if (dataSize < sectorSize + 4)
        return false;

    bool found = false;
    size_t scoreList = 0;
    size_t scoreListEnd = 0;
    int64_t scoreSize = 0;
    size_t p = sectorSize;

    while (p + 3 < dataSize)
    {
        if (readInt32 (sectors + p) == 2)
        {
            const size_t entry = p;
            const size_t nameStart = p + 4;
            size_t nameLength = 0;

            while (nameLength < 127 && nameStart + nameLength < dataSize && sectors[nameStart + nameLength] != 0)
                ++nameLength;

            // The data-sector list, ended by 0; a list running off the data ends there.
            const size_t listStart = p + 148;
            size_t listEnd = listStart;
            int64_t lastSector = 0;

            while (listEnd + 3 < dataSize)
            {
                const int32_t s = readInt32 (sectors + listEnd);

                if (s == 0)
                    break;

                lastSector = s;
                listEnd += 4;
            }

            if (nameLength == 10 && std::memcmp (sectors + nameStart, "score.gpif", 10) == 0)
            {
                // A later entry of the same name replaces an earlier one, so
                // only the last one is copied once the walk is over.
                found = true;
                scoreList = listStart;
                scoreListEnd = listEnd;
                scoreSize = p + 143 < dataSize ? readInt32 (sectors + p + 140) : 0;
            }

            // Go on behind the entry's last data sector and behind its list,
            // but never back to a sector already seen.
            const int64_t behindData = lastSector * (int64_t) sectorSize;
            const size_t listSector = (listEnd / sectorSize) * sectorSize;
            p = std::max (entry, listSector);

            if (behindData > (int64_t) p)
                p = behindData >= (int64_t) dataSize ? dataSize : (size_t) behindData;
        }

        p += sectorSize;
    }

    if (! found)
        return false;

    document.reset();
    const size_t wanted = (size_t) std::clamp<int64_t> (scoreSize, 0, (int64_t) dataSize);
    document.ensureSize (wanted);
    size_t written = 0;

    for (size_t i = scoreList; i < scoreListEnd && written < wanted; i += 4)
    {
        const int64_t s = readInt32 (sectors + i);

        if (s <= 0 || s * (int64_t) sectorSize >= (int64_t) dataSize)
            break; // a sector outside the data: the file ends here

        const size_t from = (size_t) s * sectorSize;
        const size_t count = std::min ({ sectorSize, wanted - written, dataSize - from });
        document.copyFrom (sectors + from, written, count);
        written += count;
    }

    document.setSize (written);
    return true;
}

bool QNGPXReader::readScoreDocument (juce::MemoryBlock& document)
{
    char tag[4];

    for (auto& c : tag)
        c = (char) readByte();

    if (std::memcmp (tag, "BCFZ", 4) == 0)
    {
        std::vector<uint8_t> sectors;
        decompress (sectors);
        return readUncompressedBuffer (sectors.data(), sectors.size(), document);
    }

    if (std::memcmp (tag, "BCFS", 4) == 0 && size >= 4)
        return readUncompressedBuffer (data + 4, size - 4, document);

    return false;
}

bool QNGPXReader::readSong (QNTabSong& song)
{
    juce::MemoryBlock document;

    if (! readScoreDocument (document))
        return false;

    parseSong (song, document);
    return true;
}

void QNGPXReader::parseSong (QNTabSong& song, const juce::MemoryBlock& document)
{
    // The guard refuses what JUCE's parser cannot read safely; none of it is a score.
    if (auto parsed = QNGuardedXml::parse (document.getData(), document.getSize(), QNGuardedXml::Kind::score))
        parseScore (*parsed.root, song, getWorkBudget (document.getSize()));
}

//==============================================================================
namespace
{
    using Element = juce::XmlElement;

    /** The first child element whose name matches ignoring case. */
    const Element* findChild (const Element* e, const char* name)
    {
        if (e == nullptr)
            return nullptr;

        for (auto* c = e->getFirstChildElement(); c != nullptr; c = c->getNextElement())
            if (! c->isTextElement() && c->getTagName().equalsIgnoreCase (name))
                return c;

        return nullptr;
    }

    /** The text of the element's first child node; empty without one. */
    juce::String textOf (const Element* e)
    {
        if (e == nullptr)
            return {};

        auto* first = e->getFirstChildElement();
        return first != nullptr && first->isTextElement() ? first->getText() : juce::String();
    }

    /** The leading decimal integer of a text (blanks and one sign allowed), 0 without digits. */
    int numberOf (const juce::String& text) { return QNLeadingInteger::parseInt (text); }

    int numberOfAttribute (const Element* e, const char* name)
    {
        return numberOf (e->getStringAttribute (name));
    }

    /** The numbers of a list: the text split at spaces, tabs, carriage returns
        and line feeds, empty items dropped, each item read by the leading-integer
        rule of numberOf. */
    std::vector<int> numbersOf (const juce::String& text)
    {
        std::vector<int> numbers;
        const char* p = text.toRawUTF8();

        auto isSeparator = [] (char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };

        while (*p != 0)
        {
            while (isSeparator (*p))
                ++p;

            if (*p == 0)
                break;

            bool negative = false;

            if (*p == '-' || *p == '+')
                negative = *p++ == '-';

            int64_t value = 0;

            for (; *p >= '0' && *p <= '9'; ++p)
                value = std::min<int64_t> (value * 10 + (*p - '0'), (int64_t) std::numeric_limits<int>::max() + 1);

            value = negative ? -value : value;
            numbers.push_back ((int) std::clamp<int64_t> (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));

            while (*p != 0 && ! isSeparator (*p))
                ++p;
        }

        return numbers;
    }

    template <typename Fn>
    void forEachChild (const Element* e, Fn&& fn)
    {
        if (e == nullptr)
            return;

        for (auto* c = e->getFirstChildElement(); c != nullptr; c = c->getNextElement())
            if (! c->isTextElement())
                fn (*c);
    }

    /** Inputs of a bend or tremolo-bar curve. */
    struct BendCurve
    {
        int originOffset = 0, originValue = 0;
        int middleOffset1 = 600, middleOffset2 = 600, middleValue = 0;
        int destinationOffset = 1200, destinationValue = 0;

        static int offset (int n) { return (int) std::clamp<int64_t> ((int64_t) n * 12, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()); }

        /** Applies one property named prefix + suffix; false when the name is not a curve input. */
        bool apply (const juce::String& name, const char* prefix, const Element& property)
        {
            if (! name.startsWith (prefix))
                return false;

            const auto suffix = name.substring ((int) std::strlen (prefix));
            const auto* floatChild = findChild (&property, "Float");

            if (suffix == "OriginValue" || suffix == "OriginOffset" || suffix == "MiddleValue" || suffix == "MiddleOffset1"
                || suffix == "MiddleOffset2" || suffix == "DestinationValue" || suffix == "DestinationOffset")
            {
                if (floatChild == nullptr)
                    return true; // no value: passed over

                const int n = numberOf (textOf (floatChild));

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

        void appendTo (std::vector<QNTabBendPoint>& points) const
        {
            points.push_back ({ originOffset, originValue, false });

            if (middleOffset1 != originOffset && middleValue != originValue)
                points.push_back ({ middleOffset1, middleValue, false });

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

        std::unordered_map<int, size_t> rhythmById, voiceById, beatById, noteById;

        /** Copies still allowed while joining; below 0 the score is abandoned. */
        int64_t budget = 0;

        bool spend (int64_t units) { budget -= units; return budget >= 0; }

        static int64_t costOf (const QNTabBeat& beat) { return 1 + (int64_t) beat.voices[0].notes.size(); }

        template <typename Map>
        static void index (Map& map, int id, size_t position) { map.emplace (id, position); } // keeps the first

        template <typename Map>
        static int find (const Map& map, int id)
        {
            const auto it = map.find (id);
            return it == map.end() ? -1 : (int) it->second;
        }
    };

    //==========================================================================
    void readRhythms (const Element* rhythms, Tables& tables)
    {
        forEachChild (rhythms, [&] (const Element& r)
        {
            Rhythm rhythm;
            rhythm.id = numberOfAttribute (&r, "id");

            forEachChild (&r, [&] (const Element& c)
            {
                const auto& name = c.getTagName();

                if (name == "NoteValue")
                {
                    const auto t = textOf (&c);
                    rhythm.duration.value = t == "Whole" ? 1 : t == "Half" ? 2 : t == "Quarter" ? 4 : t == "Eighth" ? 8
                                          : t == "16th" ? 16 : t == "32nd" ? 32 : t == "64th" ? 64 : 4;
                }
                else if (name == "PrimaryTuplet")
                {
                    rhythm.duration.tupletEnters = numberOfAttribute (&c, "num");
                    rhythm.duration.tupletTimes = numberOfAttribute (&c, "den");

                    // A tuplet without its numbers is damaged; count it as none.
                    if (rhythm.duration.tupletEnters < 1 || rhythm.duration.tupletTimes < 1)
                        rhythm.duration.tupletEnters = rhythm.duration.tupletTimes = 1;
                }
                else if (name == "AugmentationDot")
                {
                    rhythm.duration.dotted = true;
                }
            });

            Tables::index (tables.rhythmById, rhythm.id, tables.rhythms.size());
            tables.rhythms.push_back (rhythm);
        });
    }

    void readScoreInfo (const Element& score, QNTabSong& song)
    {
        forEachChild (&score, [&] (const Element& c)
        {
            const auto& name = c.getTagName();
            const auto text = textOf (&c);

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
        forEachChild (findChild (&masterTrack, "Automations"), [&] (const Element& automation)
        {
            if (textOf (findChild (&automation, "Type")) != "Tempo")
                return;

            if (const auto* value = findChild (&automation, "Value"))
            {
                TempoChange change;
                change.bar = numberOf (textOf (findChild (&automation, "Bar")));
                change.position = textOf (findChild (&automation, "Position")).getDoubleValue();
                change.tempo = numberOf (textOf (value).upToFirstOccurrenceOf (" ", false, false));
                changes.push_back (change);
            }
        });
    }

    /** The song's tempo is the one in force at its start; each measure
        header takes the tempo in force where the measure starts. */
    void applyTempoChanges (std::vector<TempoChange> changes, QNTabSong& song)
    {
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
        int tempo = song.tempo;

        for (size_t m = 0; m < song.measureHeaders.size(); ++m)
        {
            while (next < changes.size() && ((int64_t) changes[next].bar < (int64_t) m
                                             || ((int64_t) changes[next].bar == (int64_t) m && changes[next].position <= 0.0)))
                tempo = changes[next++].tempo;

            song.measureHeaders[m].tempo = tempo;
        }
    }

    void readTracks (const Element& tracks, QNTabSong& song)
    {
        forEachChild (&tracks, [&] (const Element& t)
        {
            QNTabTrack track;
            track.number = numberOfAttribute (&t, "id");

            if (const auto* instrument = findChild (&t, "Instrument"))
                track.gsInstrument = instrument->getStringAttribute ("ref").toLowerCase().endsWith ("-gs");

            forEachChild (findChild (&t, "Properties"), [&] (const Element& property)
            {
                if (! property.hasAttribute ("name"))
                    return;

                const auto name = property.getStringAttribute ("name");

                if (name == "Tuning")
                {
                    const auto pitches = numbersOf (textOf (findChild (&property, "Pitches")));
                    const int n = (int) pitches.size();

                    for (int j = 0; j < n; ++j)
                        track.strings.push_back ({ j + 1, pitches[(size_t) (n - 1 - j)] });
                }
                else if (name == "CapoFret")
                {
                    if (const auto* fret = findChild (&property, "Fret"))
                        track.capo = numberOf (textOf (fret));
                }
            });

            if (const auto* midi = findChild (&t, "GeneralMidi"))
                track.percussion = midi->getStringAttribute ("table") == "Percussion";

            song.tracks.push_back (std::move (track));
        });
    }

    void readMasterBars (const Element& masterBars, QNTabSong& song)
    {
        int k = 0;

        forEachChild (&masterBars, [&] (const Element& bar)
        {
            QNTabMeasureHeader header;
            header.number = ++k;

            forEachChild (&bar, [&] (const Element& c)
            {
                const auto& name = c.getTagName();

                if (name == "Time")
                {
                    const auto text = textOf (&c);
                    header.timeSignature.numerator = numberOf (text.upToFirstOccurrenceOf ("/", false, false));
                    header.timeSignature.denominator.value = numberOf (text.fromLastOccurrenceOf ("/", false, false));
                }
                else if (name == "Repeat")
                {
                    if (c.getStringAttribute ("start").toLowerCase() == "true")
                        header.repeatOpen = true;

                    if (c.getStringAttribute ("end").toLowerCase() == "true")
                        header.repeatClose = (int) std::max<int64_t> ((int64_t) numberOfAttribute (&c, "count") - 1, std::numeric_limits<int>::min());
                }
                else if (name == "AlternateEndings")
                {
                    uint32_t mask = 0;

                    for (const int n : numbersOf (textOf (&c)))
                    {
                        if (n >= 1 && n <= 32)
                            mask |= 1u << (n - 1);
                    }

                    header.alternateEndings = (int) mask;
                }
                else if (name == "Section")
                {
                    if (const auto* text = findChild (&c, "Text"))
                        header.marker = "t" + textOf (text);
                }
                else if (name == "TripletFeel")
                {
                    const auto text = textOf (&c);

                    if (text != "NoTripletFeel")
                        header.tripletFeel = text == "Triplet16th" ? 2 : 1;
                }
            });

            song.measureHeaders.push_back (header);
        });
    }

    void readBars (const Element& bars, QNTabSong& song)
    {
        if (song.tracks.empty())
            return; // no track to receive the bars

        size_t t = 0;
        bool secondStaff = true;

        forEachChild (&bars, [&] (const Element& bar)
        {
            const auto voices = numbersOf (textOf (findChild (&bar, "Voices")));
            const int v = voices.empty() ? 0 : voices[0];

            // A bar without a first voice still takes its place, so that the
            // track's measures stay paired with the master bars.
            QNTabMeasure measure;
            measure.sourceId = v >= 0 ? v : -1;
            song.tracks[t].measures.push_back (std::move (measure));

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

            if (t >= song.tracks.size())
                t = 0;
        });
    }

    void readVoices (const Element& voices, Tables& tables)
    {
        forEachChild (&voices, [&] (const Element& v)
        {
            QNTabMeasure record;
            record.sourceId = numberOfAttribute (&v, "id");

            if (const auto* beats = findChild (&v, "Beats"))
            {
                const auto ids = numbersOf (textOf (beats));
                record.beats.resize (ids.size());

                for (size_t i = 0; i < ids.size(); ++i)
                    record.beats[i].sourceId = ids[i];
            }

            Tables::index (tables.voiceById, record.sourceId, tables.voices.size());
            tables.voices.push_back (std::move (record));
        });
    }

    void readBeatProperties (const Element& properties, QNTabBeat& beat)
    {
        BendCurve curve;
        auto& effect = beat.effect;

        forEachChild (&properties, [&] (const Element& property)
        {
            const auto name = property.getStringAttribute ("name");

            if (name == "Brush")
                effect.strokeDirection = textOf (findChild (&property, "Direction")) == "Up" ? 1 : 2;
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

        if (effect.tremoloBar)
            curve.appendTo (effect.tremoloBarPoints);
    }

    void readBeats (const Element& beats, Tables& tables)
    {
        forEachChild (&beats, [&] (const Element& b)
        {
            QNTabBeat beat;
            beat.sourceId = numberOfAttribute (&b, "id");

            forEachChild (&b, [&] (const Element& c)
            {
                const auto& name = c.getTagName();

                if (name == "Notes")
                {
                    const auto ids = numbersOf (textOf (&c));
                    auto& notes = beat.voices[0].notes;
                    const size_t first = notes.size();
                    notes.resize (first + ids.size());

                    for (size_t i = 0; i < ids.size(); ++i)
                        notes[first + i].sourceId = ids[i];
                }
                else if (name == "Rhythm")
                {
                    const int r = Tables::find (tables.rhythmById, numberOfAttribute (&c, "ref"));

                    if (r >= 0)
                        beat.voices[0].duration = tables.rhythms[(size_t) r].duration;
                }
                else if (name == "Tremolo")
                {
                    const auto text = textOf (&c);
                    beat.notesTremoloPicking = true;
                    beat.notesTremoloPickingDuration.value = text == "1/2" ? 8 : text == "1/4" ? 16 : 32;
                }
                else if (name == "Fadding")
                {
                    if (textOf (&c) == "FadeIn")
                        beat.effect.fadeIn = true;
                }
                else if (name == "Arpeggio")
                {
                    beat.effect.strokeDirection = textOf (&c) == "Up" ? 1 : 2;
                }
                else if (name == "Properties")
                {
                    readBeatProperties (c, beat);
                }
                else if (name == "FreeText")
                {
                    beat.text = "t" + textOf (&c);
                }
                else if (name == "Dynamic")
                {
                    const auto t = textOf (&c);
                    beat.dynamicVelocity = t == "PPP" ? 15 : t == "PP" ? 31 : t == "P" ? 47 : t == "MP" ? 63
                                         : t == "MF" ? 79 : t == "F" ? 95 : t == "FF" ? 111 : t == "FFF" ? 127 : 79;
                }
                else if (name == "GraceNotes")
                {
                    beat.graceBeat = true;
                }
            });

            if (beat.effect.strokeDirection != 0)
            {
                const auto* xProperty = findChild (findChild (&b, "XProperties"), "XProperty");
                const auto* intChild = findChild (xProperty, "Int");

                // Without the speed the stroke takes the 64th-note spread;
                // a speed beyond 1920 still gives a note value, never 0.
                const int x = intChild != nullptr ? numberOf (textOf (intChild)) : 0;
                beat.effect.strokeValue = x < 31 ? 64 : std::max (1, 1920 / x);
            }

            Tables::index (tables.beatById, beat.sourceId, tables.beats.size());
            tables.beats.push_back (std::move (beat));
        });
    }

    void readNoteProperties (const Element& properties, QNTabNote& note)
    {
        BendCurve curve;
        auto& effect = note.effect;

        forEachChild (&properties, [&] (const Element& property)
        {
            const auto name = property.getStringAttribute ("name");

            if (name == "String")
            {
                if (const auto* s = findChild (&property, "String"))
                    note.string = numberOf (textOf (s));
            }
            else if (name == "Fret")
            {
                if (const auto* f = findChild (&property, "Fret"))
                    note.fret = numberOf (textOf (f));
            }
            else if (name == "Tapped")
            {
                note.tapped = true;
            }
            else if (name == "HarmonicType")
            {
                if (const auto* h = findChild (&property, "HType"))
                {
                    effect.harmonic = true;
                    effect.harmonicType = textOf (h) == "Natural" ? 0 : 1;
                }
            }
            else if (name == "HarmonicFret")
            {
                if (const auto* h = findChild (&property, "HFret"))
                    effect.harmonicData = numberOf (textOf (h));
            }
            else if (name == "PalmMuted")
            {
                if (findChild (&property, "Enable") != nullptr)
                    effect.palmMute = true;
            }
            else if (name == "Muted")
            {
                if (findChild (&property, "Enable") != nullptr)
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

                if (const auto* flagsChild = findChild (&property, "Flags"))
                {
                    const int n = numberOf (textOf (flagsChild));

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

        if (effect.bend)
            curve.appendTo (effect.bendPoints);
    }

    void readNotes (const Element& notes, Tables& tables)
    {
        forEachChild (&notes, [&] (const Element& n)
        {
            QNTabNote note;
            note.sourceId = numberOfAttribute (&n, "id");
            auto& effect = note.effect;

            forEachChild (&n, [&] (const Element& c)
            {
                const auto& name = c.getTagName();

                if (name == "Properties")
                {
                    readNoteProperties (c, note);
                }
                else if (name == "AntiAccent")
                {
                    if (textOf (&c).toLowerCase() == "normal")
                        effect.ghostNote = true;
                }
                else if (name == "LetRing")
                {
                    effect.letRing = true;
                }
                else if (name == "Trill")
                {
                    effect.trill = true;
                    effect.trillFret = numberOf (textOf (&c));
                    effect.trillDuration.value = 32;
                }
                else if (name == "Accent")
                {
                    const int accent = numberOf (textOf (&c));

                    if (accent & 1) effect.staccato = true;
                    if (accent & 4) effect.heavyAccentuated = true;
                    if (accent & 8) effect.accentuated = true;
                }
                else if (name == "Tie")
                {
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

            if (effect.trill)
            {
                // Strings beyond a six-string guitar count as its nearest string.
                const int s = std::clamp (note.string, 0, 5);
                effect.trillFret = (int) std::clamp<int64_t> ((int64_t) effect.trillFret - QNGPXReader::GB_OPEN_STRING_NOTES[s],
                                                              std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            }

            Tables::index (tables.noteById, note.sourceId, tables.notes.size());
            tables.notes.push_back (std::move (note));
        });
    }

    //==========================================================================
    /** Gives target the table entry at index: a copy while later look-ups
        still need the entry, the entry itself at its last use. */
    template <typename Record>
    void takeEntry (Record& target, std::vector<Record>& table, std::vector<int>& usesLeft, size_t index)
    {
        if (--usesLeft[index] == 0)
            target = std::move (table[index]);
        else
            target = table[index];
    }

    bool joinNotesIntoBeats (Tables& tables)
    {
        std::vector<int> usesLeft (tables.notes.size(), 0);

        for (const auto& beat : tables.beats)
            for (const auto& placeholder : beat.voices[0].notes)
                if (const int index = Tables::find (tables.noteById, placeholder.sourceId); index >= 0)
                    ++usesLeft[(size_t) index];

        for (auto& beat : tables.beats)
        {
            if (! tables.spend (Tables::costOf (beat)))
                return false;

            for (auto& placeholder : beat.voices[0].notes)
            {
                const int index = Tables::find (tables.noteById, placeholder.sourceId);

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

                if (! tables.spend (Tables::costOf (tables.beats[(size_t) index])))
                    return false;

                takeEntry (placeholder, tables.beats, usesLeft, (size_t) index);
            }

            // Fold each grace beat into the first note of the beat behind it,
            // then close the gaps in place.
            auto& beats = record.beats;
            size_t kept = 0;

            for (size_t i = 0; i < beats.size(); ++i)
            {
                auto& beat = beats[i];

                if (! beat.graceBeat)
                {
                    if (kept != i)
                        beats[kept] = std::move (beat);

                    ++kept;
                    continue;
                }

                if (i + 1 < beats.size() && beat.hasNotes() && beats[i + 1].hasNotes())
                {
                    auto& effect = beats[i + 1].voices[0].notes[0].effect;
                    effect.grace = true;
                    effect.graceFret = beat.voices[0].notes[0].fret;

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

                if (! tables.spend (voiceCost[(size_t) index]))
                    return false;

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
            header.start = (int) std::min<int64_t> (tick, std::numeric_limits<int>::max());
            tick += header.timeSignature.getMeasureTicks();
        }

        for (auto& track : song.tracks)
        {
            if (track.gsInstrument)
                continue;

            // A track cannot have more measures than the song has headers.
            if (track.measures.size() > song.measureHeaders.size())
                track.measures.resize (song.measureHeaders.size());

            const int stringCount = (int) track.strings.size();
            int x = QNTabLayout::firstX;
            int originMeasure = 0, originBeat = 0;
            bool originLetRing = false;

            for (size_t m = 0; m < track.measures.size(); ++m)
            {
                auto& measure = track.measures[m];
                measure.header = song.measureHeaders[m];

                int64_t start = measure.header.start;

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

                        if (note.tieOrigin)
                        {
                            originMeasure = (int) m;
                            originBeat = (int) b;
                            originLetRing = note.effect.letRing;
                        }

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

void QNGPXReader::parseScore (const juce::XmlElement& root, QNTabSong& song, int64_t workBudget)
{
    Tables tables;
    tables.budget = workBudget;
    readRhythms (findChild (&root, "Rhythms"), tables);
    std::vector<TempoChange> tempoChanges;

    forEachChild (&root, [&] (const Element& section)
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

    applyTempoChanges (std::move (tempoChanges), song);

    if (! joinNotesIntoBeats (tables) || ! joinBeatsIntoVoices (tables) || ! joinVoicesIntoMeasures (tables, song))
    {
        song.tracks.clear();
        return;
    }

    layOut (song);
}

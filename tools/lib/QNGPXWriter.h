/*
 * Turns a score assembled from small text tables into the bytes of a GPX container. ScoreBuilder
 * appends each element to the table of its kind, and document() joins the tables into one XML
 * text. SectorImage lays file contents out in 4096-byte sectors, and its output is either the
 * plain image or that image passed through compress(), which emits its codes through BitWriter.
 * Sizes and sector numbers are stored with the lowest byte first.
 */
#pragma once

// Writers of the GPX tab format: the sector container (plain "BCFS" and
// compressed "BCFZ", with literal runs and back-references) and a builder of
// small score documents. The set-up tool writes the product's own welcome tab
// with them; the tests write their fixtures.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace gpxwriter
{
    //==========================================================================
    /** Writes bits most significant first into bytes. */
    struct BitWriter
    {
        std::vector<uint8_t> bytes;
        // Bits taken in the last byte. Starting at 8 means no byte is open, so the first bit opens
        // one and an unused writer stays empty. Unused bits of the last byte remain 0.
        int used = 8;

        void bit (int b)
        {
            if (used == 8)
            {
                bytes.push_back (0);
                used = 0;
            }
            if (b)
                bytes.back() |= (uint8_t) (0x80 >> used);
            ++used;
        }
        void bitsMsbFirst (int value, int n) { for (int i = n - 1; i >= 0; --i) bit ((value >> i) & 1); }
        void bitsLsbFirst (int value, int n) { for (int i = 0; i < n; ++i) bit ((value >> i) & 1); }

        /** A literal run of 1 to 3 bytes. */
        void literal (const std::vector<uint8_t>& run)
        {
            // A 0 bit, the count in two bits with the low bit first, then the bytes with the high
            // bit first. The single byte 0x41 gives 0, 10, 01000001, which is stored as 0x48 0x20.
            // Two bits can't hold a count above 3.
            bit (0);
            bitsLsbFirst ((int) run.size(), 2);
            for (auto b : run)
                bitsMsbFirst (b, 8);
        }
        /** A back-reference with the given word size. */
        void backReference (int wordSize, int offset, int length)
        {
            // The word size takes four bits, so it can be 15 at most, and offset and length must
            // both fit in that many bits. With size 12 the whole reference takes 1 + 4 + 12 + 12 =
            // 29 bits.
            bit (1);
            bitsMsbFirst (wordSize, 4);
            if (wordSize > 0)
            {
                bitsLsbFirst (offset, wordSize);
                bitsLsbFirst (length, wordSize);
            }
        }
    };

    /** Compresses plain bytes into a BCFZ body with literal runs and
        back-references (offsets and lengths below 4096, found through a hash
        of the next four bytes). */
    inline std::vector<uint8_t> compress (const std::vector<uint8_t>& plain)
    {
        BitWriter w;
        // Hash chains: lastAt holds the newest position for each 16-bit hash, and previous links
        // each position to the next older one with the same hash. -1 ends a chain.
        std::vector<int64_t> lastAt (1 << 16, -1);
        std::vector<int64_t> previous (plain.size(), -1);
        size_t i = 0;
        size_t hashed = 0;

        auto hashAt = [&] (size_t at)
        {
            // Reads four bytes, so callers must make sure that at + 4 doesn't pass the end.
            uint32_t v = (uint32_t) plain[at] | ((uint32_t) plain[at + 1] << 8) | ((uint32_t) plain[at + 2] << 16) | ((uint32_t) plain[at + 3] << 24);
            return (v * 2654435761u) >> 16;
        };

        while (i < plain.size())
        {
            int bestLength = 0, bestOffset = 0;

            // Every position before i is in the hash chains.
            for (; hashed < i && hashed + 4 <= plain.size(); ++hashed)
            {
                const auto h = hashAt (hashed);
                previous[hashed] = lastAt[h];
                lastAt[h] = (int64_t) hashed;
            }

            if (i + 4 <= plain.size())
            {
                int64_t candidate = lastAt[hashAt (i)];

                // The walk goes from the nearest candidate to the farthest, so it can stop at the
                // first one beyond 4095, the largest offset 12 bits can hold. The limit of 32
                // tries bounds the time spent on repetitive data.
                for (int tries = 0; tries < 32 && candidate >= 0 && i - (size_t) candidate <= 4095; ++tries)
                {
                    const size_t offset = i - (size_t) candidate;
                    int length = 0;
                    // The length stays within the offset, so a reference copies only bytes before
                    // i and never its own output. Comparing the bytes also weeds out positions
                    // that merely share the hash. In a long run of zeros, i = 0 and i = 3 become
                    // literals, and at i = 6 the candidate 0 gives offset 6 and length 6.
                    while (length < (int) offset && length < 4095 && i + (size_t) length < plain.size()
                           && plain[(size_t) candidate + (size_t) length] == plain[i + (size_t) length])
                        ++length;
                    // Of equally long matches the first one found, the nearest, is kept.
                    if (length > bestLength)
                    {
                        bestLength = length;
                        bestOffset = (int) offset;
                    }
                    candidate = previous[(size_t) candidate];
                }
            }

            // Three bytes cost 29 bits as a reference but 3 + 24 = 27 as a literal run. From four
            // bytes on the reference is shorter.
            if (bestLength >= 4)
            {
                w.backReference (12, bestOffset, bestLength);
                i += (size_t) bestLength;
            }
            else
            {
                const size_t n = std::min<size_t> (3, plain.size() - i);
                w.literal (std::vector<uint8_t> (plain.begin() + (std::ptrdiff_t) i, plain.begin() + (std::ptrdiff_t) (i + n)));
                i += n;
            }
        }

        return w.bytes;
    }

    /** Builds the sector data of a container: sector 0 empty, then entries and their data. */
    struct SectorImage
    {
        std::vector<uint8_t> data = std::vector<uint8_t> (4096, 0);

        size_t sectorCount() const { return data.size() / 4096; }
        // Growing may move the buffer, so addFile keeps byte offsets into data rather than
        // pointers.
        size_t addSector() { data.resize (data.size() + 4096, 0); return sectorCount() - 1; }

        static void put32 (std::vector<uint8_t>& d, size_t at, int v)
        {
            for (int i = 0; i < 4; ++i)
                d[at + (size_t) i] = (uint8_t) ((uint32_t) v >> (8 * i));
        }

        /** An entry sector followed by its data sectors; returns the entry's sector. */
        size_t addFile (const std::string& name, const std::vector<uint8_t>& content)
        {
            const size_t entry = addSector();
            const size_t at = entry * 4096;
            put32 (data, at, 2);
            // The name has the 136 bytes from 4 up to the size field at 140. The unused rest keeps
            // the zeros of the new sector.
            std::copy (name.begin(), name.end(), data.begin() + (std::ptrdiff_t) (at + 4));
            // The last data sector is padded with zeros, so only this size tells where the content
            // ends.
            put32 (data, at + 140, (int) content.size());

            // From byte 148 the entry sector has room for (4096 - 148) / 4 = 987 sector numbers,
            // which limits the content to 987 * 4096 bytes.
            size_t list = at + 148;
            // In a new image, 5000 bytes of content give entry sector 1 and data sectors 2 and 3,
            // holding 4096 and 904 bytes. Empty content gets an entry with no data sectors.
            for (size_t done = 0; done < content.size(); done += 4096)
            {
                const size_t s = addSector();
                const size_t n = std::min<size_t> (4096, content.size() - done);
                std::copy (content.begin() + (std::ptrdiff_t) done, content.begin() + (std::ptrdiff_t) (done + n),
                           data.begin() + (std::ptrdiff_t) (s * 4096));
                put32 (data, list, (int) s);
                list += 4;
            }
            return entry;
        }

        /** A plain "BCFS" file. */
        std::vector<uint8_t> plainFile() const
        {
            // Sector numbers count from behind the tag, so sector s starts at byte 4 + s * 4096 of
            // the file.
            std::vector<uint8_t> f (4 + data.size());
            std::copy_n ("BCFS", 4, f.begin());
            std::copy (data.begin(), data.end(), f.begin() + 4);
            return f;
        }

        /** A compressed "BCFZ" file. */
        std::vector<uint8_t> compressedFile() const
        {
            const auto inner = plainFile();
            std::vector<uint8_t> f { 'B', 'C', 'F', 'Z' };
            // This is the length before compression, with the four bytes of the inner BCFS tag
            // included.
            for (int i = 0; i < 4; ++i)
                f.push_back ((uint8_t) ((uint32_t) inner.size() >> (8 * i)));
            const auto body = compress (inner);
            f.insert (f.end(), body.begin(), body.end());
            return f;
        }
    };

    //==========================================================================
    /** Builds a score document table by table; every add returns the new element's id. */
    /** A text that grows at the back in amortised constant time. */
    struct Text
    {
        // UTF-8 text: juce::String's toStdString() delivers that encoding, and document() decodes
        // it again.
        std::string s;

        Text& operator<< (const char* t) { s += t; return *this; }
        Text& operator<< (const std::string& t) { s += t; return *this; }
        Text& operator<< (const juce::String& t) { s += t.toStdString(); return *this; }
        Text& operator<< (int v) { s += std::to_string (v); return *this; }
        // Assigning replaces the whole table, while the shift operators add to it.
        Text& operator= (const juce::String& t) { s = t.toStdString(); return *this; }
    };

    // Ids are counted per table from 0, and an element can only refer to ids already returned:
    // rhythms and notes first, then beats, voices and bars. Text arguments go into the XML
    // unescaped, so free text should pass through cdata().
    struct ScoreBuilder
    {
        Text score, masterTrack, tracks, masterBars, bars, voices, beats, notes, rhythms, extraSections;
        int noteCount = 0, beatCount = 0, voiceCount = 0, rhythmCount = 0;

        // The text must not contain the closing sequence of a CDATA section, which would end it
        // early.
        static juce::String cdata (const juce::String& t) { return "<![CDATA[" + t + "]]>"; }

        int rhythm (const juce::String& value, int tupletNum = 0, int tupletDen = 0, int dots = 0)
        {
            // Each call adds a new entry, even for a value used before, so callers keep the id and
            // reuse it. A tuplet of 3 in the time of 2 is passed as 3 and 2, and the second number
            // is ignored when the first is 0.
            juce::String r = "<Rhythm id=\"" + juce::String (rhythmCount) + "\"><NoteValue>" + value + "</NoteValue>";
            if (tupletNum > 0)
                r << "<PrimaryTuplet num=\"" << tupletNum << "\" den=\"" << tupletDen << "\" />";
            if (dots > 0)
                r << "<AugmentationDot count=\"" << dots << "\" />";
            rhythms << r << "</Rhythm>\n";
            return rhythmCount++;
        }

        /** A note on document string s (0 = lowest) at fret f, with more child elements. */
        int note (int s, int f, const juce::String& more = {}, const juce::String& moreProperties = {})
        {
            // The two extra texts land in different places: more goes ahead of the properties,
            // moreProperties inside them.
            notes << "<Note id=\"" << noteCount << "\">" << more << "<Properties>"
                  << "<Property name=\"String\"><String>" << s << "</String></Property>"
                  << "<Property name=\"Fret\"><Fret>" << f << "</Fret></Property>" << moreProperties
                  << "</Properties></Note>\n";
            return noteCount++;
        }

        int beat (int rhythmId, const std::vector<int>& noteIds, const juce::String& more = {})
        {
            beats << "<Beat id=\"" << beatCount << "\"><Rhythm ref=\"" << rhythmId << "\" />" << more;
            // Without notes the Notes element is left out entirely instead of being written empty.
            // Ids 4, 5 and 6 are written as "4 5 6".
            if (! noteIds.empty())
            {
                beats << "<Notes>";
                for (size_t i = 0; i < noteIds.size(); ++i)
                    beats << (i > 0 ? " " : "") << noteIds[i];
                beats << "</Notes>";
            }
            beats << "</Beat>\n";
            return beatCount++;
        }

        int voice (const std::vector<int>& beatIds)
        {
            voices << "<Voice id=\"" << voiceCount << "\"><Beats>";
            for (size_t i = 0; i < beatIds.size(); ++i)
                voices << (i > 0 ? " " : "") << beatIds[i];
            voices << "</Beats></Voice>\n";
            return voiceCount++;
        }

        // The voice takes the first of four places, and -1 fills the others.
        void bar (int voiceId) { bars << "<Bar><Clef>G2</Clef><Voices>" << voiceId << " -1 -1 -1</Voices></Bar>\n"; }

        void masterBar (const juce::String& time, const juce::String& more = {})
        {
            masterBars << "<MasterBar><Key><AccidentalCount>0</AccidentalCount></Key><Time>" << time << "</Time>" << more
                       << "<Bars>0</Bars></MasterBar>\n";
        }

        // Pitches run from the lowest string up, in the same order as the string numbers in
        // note(): with the default tuning, string 1 at fret 3 sounds 45 + 3 = 48. The track list
        // in document() is fixed at 0, which matches a single track with id 0.
        void track (int id, const juce::String& pitches = "40 45 50 55 59 64", const juce::String& instrument = "e-gtr6",
                    const juce::String& more = {})
        {
            tracks << "<Track id=\"" << id << "\"><Name>" << cdata ("Guitar") << "</Name><Instrument ref=\"" << instrument << "\" />"
                   << "<GeneralMidi table=\"Instrument\"><Program>29</Program></GeneralMidi>"
                   << "<Properties><Property name=\"Tuning\"><Pitches>" << pitches << "</Pitches></Property></Properties>"
                   << more << "</Track>\n";
        }

        /** A tempo change at the start of bar 0, or at a bar and a fraction of it. */
        void tempo (const juce::String& value, int bar = 0, const juce::String& position = "0")
        {
            // Calls add up, so a score can hold several tempo changes. Position is text, with
            // "0.5" meaning halfway through the bar.
            masterTrack << "<Automation><Type>Tempo</Type><Linear>false</Linear><Bar>" << bar << "</Bar><Position>" << position
                        << "</Position><Visible>true</Visible><Value>" << value << "</Value></Automation>";
        }

        juce::String document() const
        {
            // Only reads the tables, so it can be called again after more elements were added. The
            // extra sections go in last, just before the root element closes.
            const std::string d = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GPIF version=\"6\">\n<GPRevision>1</GPRevision>\n"
                   "<Score>" + score.s + "</Score>\n"
                   "<MasterTrack><Tracks>0</Tracks><Automations>" + masterTrack.s + "</Automations></MasterTrack>\n"
                   "<Tracks>" + tracks.s + "</Tracks>\n<MasterBars>" + masterBars.s + "</MasterBars>\n<Bars>" + bars.s + "</Bars>\n"
                   "<Voices>" + voices.s + "</Voices>\n<Beats>" + beats.s + "</Beats>\n<Notes>" + notes.s + "</Notes>\n"
                   "<Rhythms>" + rhythms.s + "</Rhythms>\n" + extraSections.s + "</GPIF>\n";
            return juce::String::fromUTF8 (d.data(), (int) d.size());
        }
    };

    inline std::vector<uint8_t> toBytes (const juce::String& s)
    {
        const auto utf8 = s.toStdString();
        // The terminating zero isn't included, so the vector's size is the exact content size that
        // addFile() records.
        return std::vector<uint8_t> (utf8.begin(), utf8.end());
    }
}

#pragma once

// Test-side writers of tab files: the Zuvaza Pro 3, 4, 5.00 and 5.10 byte
// layouts, the GPX sector container (plain and compressed, with literal and
// back-reference commands) and small score documents. Header-only so that the
// reader tests, the fuzz seeds and the benchmark can share them.

#include <juce_core/juce_core.h>

#include "QNGPXWriter.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tabtest
{
    /** A growing little-endian byte buffer. */
    struct Bytes
    {
        std::vector<uint8_t> data;

        Bytes& u8 (int v) { data.push_back ((uint8_t) v); return *this; }
        Bytes& i32 (int v)
        {
            for (int i = 0; i < 4; ++i)
                data.push_back ((uint8_t) ((uint32_t) v >> (8 * i)));
            return *this;
        }
        Bytes& f64 (double v)
        {
            uint64_t bits;
            std::memcpy (&bits, &v, sizeof bits);
            for (int i = 0; i < 8; ++i)
                data.push_back ((uint8_t) (bits >> (8 * i)));
            return *this;
        }
        Bytes& zeros (size_t n) { data.insert (data.end(), n, 0); return *this; }
        Bytes& raw (const std::vector<uint8_t>& bytes) { data.insert (data.end(), bytes.begin(), bytes.end()); return *this; }
        Bytes& chars (const std::string& s) { data.insert (data.end(), s.begin(), s.end()); return *this; }

        /** int N = length + 1, a length byte, the characters. */
        Bytes& text (const std::string& s) { i32 ((int) s.size() + 1); u8 ((int) s.size()); return chars (s); }
        /** int N, N characters (lyrics, no length byte). */
        Bytes& plainText (const std::string& s) { i32 ((int) s.size()); return chars (s); }
        /** A length byte and the characters, padded with zeros to k bytes. */
        Bytes& fixed (const std::string& s, size_t k)
        {
            u8 ((int) s.size());
            chars (s);
            return zeros (k - 1 - s.size());
        }
        /** A length byte and s written over an earlier, longer text, whose rest stays behind. */
        Bytes& fixedOver (const std::string& s, const std::string& earlier, size_t k)
        {
            const size_t at = data.size();
            fixed (earlier, k);
            data[at] = (uint8_t) s.size();
            std::copy (s.begin(), s.end(), data.begin() + (std::ptrdiff_t) at + 1);
            return *this;
        }
        Bytes& color (int r, int g, int b) { return u8 (r).u8 (g).u8 (b).u8 (0); }

        size_t size() const { return data.size(); }
    };

    enum class Version { v3, v4, v500, v510 };

    inline const char* versionText (Version v)
    {
        switch (v)
        {
            case Version::v3:   return "FICHIER ZUVAZA PRO v3.00";
            case Version::v4:   return "FICHIER ZUVAZA PRO v4.06";
            case Version::v500: return "FICHIER ZUVAZA PRO v5.00";
            case Version::v510: return "FICHIER ZUVAZA PRO v5.10";
        }
        return "";
    }

    /** Song-level content common to every version. */
    struct SongPlan
    {
        std::string title = "Test", artist = "Band", words = "W", music = "M";
        int tempo = 120;
        int key = 0;
        int tripletFeel = 0;
    };

    /** One measure header. */
    struct HeaderPlan
    {
        int numerator = 0;      // 0: unchanged
        int denominator = 0;    // 0: unchanged
        bool repeatOpen = false;
        int repeatClose = -1;   // raw byte; -1 none
        int alternate = -1;     // raw byte; -1 none
        std::string marker {};  // empty: none
        bool doubleBar = false;
    };

    /** One track. */
    struct TrackPlan
    {
        std::string name = "Guitar";
        int flags = 0;
        std::vector<int> tuning { 64, 59, 55, 50, 45, 40 };
        int channel = 1;
        int fretCount = 24;
        std::string staleName; // when set: the name field first held this longer name
    };

    /** One note. */
    struct NotePlan
    {
        int stringIndex = 0;  // 0 = string 1 (highest)
        int fret = 0;
        int type = 1;         // 1 normal, 2 tie, 3 dead
        int dynamic = 0;      // 0: none
        int extraFlags = 0;   // more note flag bits (accent, ghost ...); bit 0 writes the note's own duration
        std::vector<uint8_t> effects; // raw note-effect bytes; sets flag bit 3 when not empty
    };

    /** A plain note on a string (0 = string 1) at a fret. */
    inline NotePlan fretOn (int stringIndex, int fret) { NotePlan n; n.stringIndex = stringIndex; n.fret = fret; return n; }

    /** One beat. */
    struct BeatPlan
    {
        int duration = 0;     // 0 quarter, 1 eighth, -1 half ...
        bool dotted = false;
        int tuplet = 0;       // 0: none
        int status = -1;      // raw status byte; -1 none
        std::string text;
        std::vector<uint8_t> chord, beatEffects, mixTable; // raw sections; each sets its flag when not empty
        std::vector<NotePlan> notes;
    };

    /** Writes a Zuvaza Pro file section by section in the layout of one version,
        as other programs write them. */
    struct FileWriter : Bytes
    {
        Version version;
        /** The six-letter word of the version header; programs differ in it. */
        std::string word = "ZUVAZA";
        /** Set while the song's very last measure is written: version 5 files end
            right behind its beats, without the byte other measures have. */
        bool lastMeasure = false;

        explicit FileWriter (Version v) : version (v) {}

        bool isV5() const { return version == Version::v500 || version == Version::v510; }
        bool is510() const { return version == Version::v510; }

        void versionHeader()
        {
            std::string t = versionText (version);
            t.replace (8, 6, word.substr (0, 6));
            u8 ((int) t.size()).chars (t).zeros (30 - t.size());
        }

        /** Everything up to and including the measure and track counts. */
        void songHead (const SongPlan& s, int measureCount, int trackCount)
        {
            versionHeader();
            text (s.title).text ("").text (s.artist).text ("Album").text (s.words);
            if (isV5())
                text (s.music);
            text ("(c)").text ("Tabber").text ("").i32 (0);

            if (! isV5())
                u8 (s.tripletFeel);

            if (version != Version::v3)
            {
                i32 (1);
                for (int i = 0; i < 5; ++i)
                    i32 (i + 1).plainText (i == 0 ? "la la" : "");
            }

            if (isV5())
            {
                if (is510())
                    zeros (19);
                i32 (216).i32 (279).i32 (11).i32 (12).i32 (13).i32 (14).i32 (90).u8 (0xff).u8 (1);
                for (auto* t : { "%TITLE%", "%SUBTITLE%", "%ARTIST%", "%ALBUM%", "Words by %WORDS%", "Music by %MUSIC%",
                                 "Words & Music by %WORDSMUSIC%", "Copyright %COPYRIGHT%", "All Rights Reserved", "Page %N%/%P%" })
                    text (t);
                text ("Moderate").i32 (s.tempo);
                if (is510())
                    u8 (0);
                u8 (s.key).i32 (0);
            }
            else
            {
                i32 (s.tempo).i32 (s.key);
                if (version == Version::v4)
                    u8 (0);
            }

            for (int i = 0; i < 64; ++i)
                i32 (25).u8 (100).u8 (64).u8 (0).u8 (0).u8 (0).u8 (0).zeros (2);

            if (isV5())
                zeros (42);

            i32 (measureCount).i32 (trackCount);
        }

        void measureHeader (int index, const HeaderPlan& h)
        {
            if (isV5() && index > 0)
                u8 (0);

            int flags = 0;
            if (h.numerator > 0) flags |= 0x01;
            if (h.denominator > 0) flags |= 0x02;
            if (h.repeatOpen) flags |= 0x04;
            if (h.repeatClose >= 0) flags |= 0x08;
            if (h.alternate >= 0) flags |= 0x10;
            if (! h.marker.empty()) flags |= 0x20;
            if (h.doubleBar) flags |= 0x80;
            u8 (flags);

            if (h.numerator > 0) u8 (h.numerator);
            if (h.denominator > 0) u8 (h.denominator);

            if (isV5())
            {
                if (h.repeatClose >= 0) u8 (h.repeatClose);
                if (! h.marker.empty()) text (h.marker).color (10, 20, 30);
                if (h.alternate >= 0) u8 (h.alternate);
                if (h.numerator > 0 || h.denominator > 0) zeros (4); // beaming of the time signature
                if (h.alternate < 0) u8 (0);
                u8 (0); // triplet feel
            }
            else
            {
                if (h.repeatClose >= 0) u8 (h.repeatClose);
                if (h.alternate >= 0) u8 (h.alternate);
                if (! h.marker.empty()) text (h.marker).color (10, 20, 30);
            }
        }

        void track (int index, const TrackPlan& t)
        {
            if (isV5() && (index == 0 || ! is510()))
                u8 (0);
            u8 (t.flags);
            if (t.staleName.empty())
                fixed (t.name, 41);
            else
                fixedOver (t.name, t.staleName, 41);
            i32 ((int) t.tuning.size());
            for (size_t k = 0; k < 7; ++k)
                i32 (k < t.tuning.size() ? t.tuning[k] : 0);
            i32 (1).i32 (t.channel).i32 (t.channel + 1).i32 (t.fretCount).i32 (0).color (255, 0, 0);
            if (isV5())
            {
                zeros (is510() ? 49 : 44);
                if (is510())
                    text ("").text ("");
            }
        }

        void tracksEnd()
        {
            if (isV5())
                zeros (is510() ? 1 : 2);
        }

        void beat (const BeatPlan& b)
        {
            int flags = 0;
            if (b.dotted) flags |= 0x01;
            if (! b.chord.empty()) flags |= 0x02;
            if (! b.text.empty()) flags |= 0x04;
            if (! b.beatEffects.empty()) flags |= 0x08;
            if (! b.mixTable.empty()) flags |= 0x10;
            if (b.tuplet > 0) flags |= 0x20;
            if (b.status >= 0) flags |= 0x40;
            u8 (flags);
            if (b.status >= 0) u8 (b.status);
            u8 (b.duration);
            if (b.tuplet > 0) i32 (b.tuplet);
            raw (b.chord);
            if (! b.text.empty()) text (b.text);
            raw (b.beatEffects);
            raw (b.mixTable);

            int strings = 0;
            for (const auto& n : b.notes)
                strings |= 1 << (6 - n.stringIndex);
            u8 (strings);

            // Notes are written from the highest string down, as the bits are read.
            for (int bit = 6; bit >= 0; --bit)
                for (const auto& n : b.notes)
                    if (6 - n.stringIndex == bit)
                        note (n);

            if (isV5())
                u8 (0).u8 (0);
        }

        void note (const NotePlan& n)
        {
            int flags = 0x20 | n.extraFlags;
            if (n.dynamic > 0) flags |= 0x10;
            if (! n.effects.empty()) flags |= 0x08;
            u8 (flags);
            u8 (n.type);
            if ((flags & 0x01) && ! isV5())
                u8 (1).u8 (0);     // own duration and tuplet
            if (n.dynamic > 0) u8 (n.dynamic);
            u8 (n.fret);
            if (isV5())
            {
                if (flags & 0x01)
                    f64 (1.0);     // duration proportion
                u8 (0);
            }
            raw (n.effects);
        }

        /** A whole measure of one track: voice 0 beats, and for version 5 voice 1 beats and the tail byte. */
        void measure (const std::vector<BeatPlan>& beats, const std::vector<BeatPlan>& secondVoice = {})
        {
            i32 ((int) beats.size());
            for (const auto& b : beats)
                beat (b);

            if (isV5())
            {
                i32 ((int) secondVoice.size());
                for (const auto& b : secondVoice)
                    beat (b);
                if (! lastMeasure)
                    u8 (0);
            }
        }

        /** One plain track, then a measure per fret, each a whole note on the
            top string; the last of them ends the song. */
        void wholeNotesOnTopString (std::initializer_list<int> frets)
        {
            track (0, TrackPlan {});
            tracksEnd();
            size_t m = 0;
            for (int fret : frets)
            {
                lastMeasure = ++m == frets.size();
                BeatPlan whole;
                whole.duration = -2;
                whole.notes = { fretOn (0, fret) };
                measure ({ whole });
            }
        }
    };

    /** A song as other programs write it: a header with another word, several
        tracks (a stale name behind a short one, a twelve-string, a bass), time
        signatures given by half, tempo changes, and in every measure a mix of
        bends, beat effects, tremolo bars, harmonics, slides, ties, notes with
        their own duration and a fret above the track's fret count; version 5
        adds a second voice and ends right behind the last measure. */
    inline std::vector<uint8_t> mixedSong (Version version, int measures, int tracks, const std::string& word = "QWERTY",
                                           int firstKind = 0)
    {
        FileWriter w (version);
        w.word = word;
        SongPlan plan;
        w.songHead (plan, measures, tracks);

        for (int i = 0; i < measures; ++i)
        {
            HeaderPlan h;
            if (i == 0) { h.numerator = 4; h.denominator = 4; }
            if (i % 8 == 1) h.denominator = 4;
            if (i % 8 == 0) h.repeatOpen = true;
            if (i % 8 == 7) h.repeatClose = 2;
            if (i % 16 == 0) h.marker = "Part";
            w.measureHeader (i, h);
        }

        for (int t = 0; t < tracks; ++t)
        {
            TrackPlan track;
            const int kind = (t + firstKind) % 3;
            if (kind == 0) { track.name = "Red"; track.staleName = "Guitar 1"; }
            if (kind == 1) { track.name = "Twelve"; track.flags = 0x02; }
            if (kind == 2) { track.name = "Bass"; track.tuning = { 43, 38, 33, 28 }; }
            w.track (t, track);
        }
        w.tracksEnd();

        const bool v3 = version == Version::v3;
        const bool v5 = w.isV5();
        const bool v510 = w.is510();

        std::vector<uint8_t> bend = v3 ? std::vector<uint8_t> { 0x01 } : std::vector<uint8_t> { 0x01, 0x00 };
        Bytes bendBody;
        bendBody.u8 (1).i32 (100).i32 (2).i32 (0).i32 (0).u8 (0).i32 (60).i32 (100).u8 (0);
        bend.insert (bend.end(), bendBody.data.begin(), bendBody.data.end());

        Bytes bar;
        if (v3)
            bar.u8 (0x20).u8 (0).i32 (-100);                            // effect byte 0, then the amount alone
        else
            bar.u8 (0x00).u8 (0x04).u8 (1).i32 (-100).i32 (1).i32 (30).i32 (-100).u8 (0);

        const std::vector<uint8_t> tapped = v3 ? std::vector<uint8_t> { 0x02 }                  // hammer
                                          : v5 ? std::vector<uint8_t> { 0x00, 0x10, 3, 12 }     // tapped at fret 12
                                               : std::vector<uint8_t> { 0x00, 0x10, 3 };        // no fret byte in version 4
        const std::vector<uint8_t> slide = v3 ? std::vector<uint8_t> { 0x04 } : std::vector<uint8_t> { 0x00, 0x08, 2 };

        auto mixTable = [&] (int tempo)
        {
            Bytes m;
            m.u8 (-1);
            if (v5) m.zeros (16);
            for (int k = 0; k < 6; ++k) m.u8 (-1);
            if (v5) m.text ("Tempo");
            m.i32 (tempo).u8 (0);
            if (v510) m.u8 (0);
            if (! v3) m.u8 (0);
            if (v5) m.u8 (0);
            if (v510) m.text ("").text ("");
            return m.data;
        };

        for (int m = 0; m < measures; ++m)
        {
            for (int t = 0; t < tracks; ++t)
            {
                w.lastMeasure = m + 1 == measures && t + 1 == tracks;
                const int top = (t + firstKind) % 3 == 2 ? 3 : 5; // lowest string index the track has
                std::vector<BeatPlan> beats (8);

                for (auto& b : beats)
                    b.duration = 1;

                beats[0].notes = { fretOn (0, m % 12), fretOn (1, 3), fretOn (2, 2) };
                beats[0].notes[1].dynamic = 6;
                if (m % 16 == 0)
                    beats[0].mixTable = mixTable (100 + m % 50);
                beats[1].notes = { fretOn (1, 5) };
                beats[1].notes[0].effects = bend;
                beats[2].notes = { fretOn (top, 3) };
                beats[2].notes[0].extraFlags = 0x01;
                beats[3].beatEffects = bar.data;
                beats[3].notes = { fretOn (2, 7) };
                beats[4].notes = { fretOn (0, 12) };
                beats[4].notes[0].effects = tapped;
                beats[5].notes = { fretOn (0, 27) };
                beats[6].notes = { fretOn (0, 0) };
                beats[6].notes[0].type = 2;
                beats[7].notes = { fretOn (1, 7), fretOn (top, 0) };
                beats[7].notes[0].effects = slide;

                if (v5)
                {
                    BeatPlan low;
                    low.duration = -1;
                    low.notes = { fretOn (top, 0) };
                    BeatPlan rest;
                    rest.duration = -1;
                    rest.status = 2;
                    w.measure (beats, { low, rest });
                }
                else
                {
                    w.measure (beats);
                }
            }
        }

        return w.data;
    }

    //==========================================================================
    // The GPX container and score writers live with the tools, which build the
    // product's own tab files with them.
    using gpxwriter::BitWriter;
    using gpxwriter::compress;
    using gpxwriter::SectorImage;
    using gpxwriter::Text;
    using gpxwriter::ScoreBuilder;
    using gpxwriter::toBytes;
}

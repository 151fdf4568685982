// Throughput of the tab readers.
//
// - Zuvaza Pro 3, 4 and 5 files: MB/s of QNGP3Reader / QNGP4Reader /
//   QNGP5Reader::readSong on one core (target: at least 50 MB/s).
// - GPX: the whole read (container, decompression, sector walk, score) against
//   juce::XmlDocument alone parsing the same uncompressed score, side by side
//   (target: at most 2x).
//
// The files are written in memory by the test-side writers; nothing is read
// from disk. Not part of the build: see the build notes of the tab layer.

#include "unit/TabTestWriters.h"

#include "tab/QNGP5Reader.h"
#include "tab/QNGPXReader.h"
#include "tab/QNTabLoader.h"

#include <chrono>
#include <memory>
#include <cstdio>

using namespace tabtest;

namespace
{
    double secondsOf (const std::function<void()>& fn, int repeats)
    {
        double best = 1e30;

        for (int r = 0; r < repeats; ++r)
        {
            const auto start = std::chrono::steady_clock::now();
            fn();
            best = std::min (best, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        }

        return best;
    }

    /** A song of the given number of measures and tracks with a realistic mix of beats. */
    std::vector<uint8_t> bigFile (Version version, int measures, int tracks)
    {
        FileWriter w (version);
        w.songHead ({}, measures, tracks);

        for (int i = 0; i < measures; ++i)
        {
            HeaderPlan h;
            if (i == 0) { h.numerator = 4; h.denominator = 4; }
            if (i % 8 == 0) h.repeatOpen = true;
            if (i % 8 == 7) h.repeatClose = 2;
            if (i % 16 == 0) h.marker = "Part";
            w.measureHeader (i, h);
        }

        for (int t = 0; t < tracks; ++t)
            w.track (t, {});
        w.tracksEnd();

        const bool v5 = version == Version::v500 || version == Version::v510;
        const std::vector<uint8_t> bend = v5 || version == Version::v4
            ? std::vector<uint8_t> { 0x01, 0x00, 1, 100, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60, 0, 0, 0, 100, 0, 0, 0, 0 }
            : std::vector<uint8_t> { 0x01, 1, 100, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60, 0, 0, 0, 100, 0, 0, 0, 0 };

        for (int m = 0; m < measures; ++m)
        {
            for (int t = 0; t < tracks; ++t)
            {
                std::vector<BeatPlan> beats;

                for (int b = 0; b < 4; ++b)
                {
                    BeatPlan e1, e2;
                    e1.duration = e2.duration = 1;
                    e1.notes = { fretOn (0, (m + b) % 12), fretOn (1, 3), fretOn (2, 2) };
                    e2.notes = { fretOn (3, 5) };
                    e2.notes[0].dynamic = 6;
                    if (b == 2)
                        e2.notes[0].effects = bend;
                    if (b == 3)
                    {
                        NotePlan tie = fretOn (0, 0);
                        tie.type = 2;
                        e2.notes.push_back (tie);
                    }
                    beats.push_back (e1);
                    beats.push_back (e2);
                }

                w.measure (beats);
            }
        }

        return w.data;
    }

    juce::String bigScore (int measures)
    {
        ScoreBuilder b;
        b.score = "<Title>" + ScoreBuilder::cdata ("Bench") + "</Title>";
        b.tempo ("120");
        b.track (0);
        b.track (1);
        const int e = b.rhythm ("Eighth");

        for (int m = 0; m < measures; ++m)
            b.masterBar ("4/4", m % 8 == 0 ? "<Repeat start=\"true\" end=\"false\" />" : "");

        for (int m = 0; m < measures; ++m)
        {
            for (int t = 0; t < 2; ++t)
            {
                std::vector<int> beats;

                for (int i = 0; i < 8; ++i)
                {
                    std::vector<int> notes { b.note (5, (m + i) % 12), b.note (4, 3) };

                    if (i % 4 == 1)
                        notes.push_back (b.note (3, 7, "<Tie origin=\"true\" />",
                                                 "<Property name=\"Bended\"><Enable /></Property>"
                                                 "<Property name=\"BendDestinationValue\"><Float>100</Float></Property>"));

                    beats.push_back (b.beat (e, notes, "<Dynamic>MF</Dynamic>"));
                }

                b.bar (b.voice (beats));
            }
        }

        return b.document();
    }
}

int main()
{
    std::printf ("Zuvaza Pro readers (target >= 50 MB/s)\n");

    for (auto version : { Version::v3, Version::v4, Version::v500, Version::v510 })
    {
        const auto file = bigFile (version, 4000, 4);
        const auto header = juce::String::createStringFromData (file.data(), 31);

        // The read alone; the song is freed outside the timed part (it lives
        // until the next load replaces it).
        double seconds = 1e30;

        for (int r = 0; r < 5; ++r)
        {
            auto song = std::make_unique<QNTabSong>();
            const auto start = std::chrono::steady_clock::now();
            auto reader = QNTabLoader::createReader (header);
            QNTabByteReader in (file.data() + 31, file.size() - 31);
            reader->readSong (in, *song);
            seconds = std::min (seconds, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        }

        std::printf ("  %-26s %6.1f MB in %7.1f ms: %7.1f MB/s\n", versionText (version), (double) file.size() / 1e6,
                     seconds * 1e3, (double) file.size() / 1e6 / seconds);
    }

    std::printf ("GPX read against XmlDocument alone (target <= 2x)\n");
    const auto document = bigScore (450); // the data-sector list of one entry fits its sector
    SectorImage image;
    image.addFile ("score.gpif", toBytes (document));
    const auto container = image.compressedFile();

    // Side by side: the two runs alternate, so that both meet the same heap.
    double xmlSeconds = 1e30, gpxSeconds = 1e30;
    size_t measures = 0;

    for (int r = 0; r < 7; ++r)
    {
        xmlSeconds = std::min (xmlSeconds, secondsOf ([&]
        {
            juce::XmlDocument parser (document);
            auto root = parser.getDocumentElement (false);
            if (root == nullptr)
                std::abort();
        }, 1));

        gpxSeconds = std::min (gpxSeconds, secondsOf ([&]
        {
            QNGPXReader reader (container.data(), container.size());
            QNTabSong song;
            reader.readSong (song);
            measures = song.tracks.empty() ? 0 : song.tracks[0].measures.size();
        }, 1));
    }

    std::printf ("  score %.1f MB, container %.1f MB, %zu measures per track\n", (double) document.getNumBytesAsUTF8() / 1e6,
                 (double) container.size() / 1e6, measures);
    std::printf ("  XmlDocument alone %7.1f ms, whole GPX read %7.1f ms: %.2fx\n", xmlSeconds * 1e3, gpxSeconds * 1e3,
                 gpxSeconds / xmlSeconds);
    return 0;
}

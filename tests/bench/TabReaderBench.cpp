// Throughput of the tab readers on files in the layouts other programs write
// (tests/unit/TabTestWriters.h): four tracks, a few hundred measures, mixed
// effects in every measure.
//
// - Zuvaza Pro 3, 4, 5.00 and 5.10: bytes/s of createReader + readSong
//   (targets: versions 3 and 4 at least 50 MB/s, version 5 at least 80 MB/s).
// - GPX: the whole read (container, decompression, sector walk, score), with
//   bytes/s of the file and, as the counter ScoreRate, of the score inside
//   (target: at least 35 MB/s), next to juce::XmlDocument alone parsing the
//   same score (target: the whole read at most 2x that).
//
// Run on one core with the medians of five runs:
//   taskset -c 2 build/tests/bench_TabReaderBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The files are written in memory; nothing is read from disk. On a shared
// machine compare each reader with the baselines of the same run (a plain
// copy of the version 3 file, and juce::XmlDocument below) and read the CPU
// time beside the wall time.

#include <benchmark/benchmark.h>

#include "unit/TabTestWriters.h"

#include "tab/QNGPXReader.h"
#include "tab/QNTabLoader.h"

#include <cstring>
#include <memory>

using namespace tabtest;

namespace
{
    constexpr int measures = 300;
    constexpr int tracks = 4;

    // The score of a container entry stays within the data sectors one entry sector lists (about 4 MB).
    constexpr int scoreMeasures = 250;
    constexpr int scoreTracks = 3;

    const std::vector<uint8_t>& fileOf (Version version)
    {
        static const std::vector<uint8_t> files[] = { mixedSong (Version::v3, measures, tracks), mixedSong (Version::v4, measures, tracks),
                                                      mixedSong (Version::v500, measures, tracks), mixedSong (Version::v510, measures, tracks) };
        return files[(int) version];
    }

    void zuvazaRead (benchmark::State& state, Version version)
    {
        const auto& file = fileOf (version);
        const auto header = juce::String::createStringFromData (file.data(), (int) QNTabLoader::headerSize);

        std::unique_ptr<QNTabSong> current;

        for (auto _ : state)
        {
            auto song = std::make_unique<QNTabSong>();
            auto reader = QNTabLoader::createReader (header);
            QNTabByteReader in (file.data() + QNTabLoader::headerSize, file.size() - QNTabLoader::headerSize);
            reader->readSong (in, *song);
            benchmark::DoNotOptimize (song->tracks.data());

            // As in the plug-in, the new song replaces the one loaded before,
            // which is freed then; freeing it is not part of the read.
            state.PauseTiming();
            current = std::move (song);
            state.ResumeTiming();
        }

        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) file.size());
    }

    /** Baseline: one copy of the version 3 file into a buffer of its size. */
    void copyFile (benchmark::State& state)
    {
        const auto& file = fileOf (Version::v3);
        std::vector<uint8_t> copy (file.size());

        for (auto _ : state)
        {
            std::memcpy (copy.data(), file.data(), file.size());
            benchmark::DoNotOptimize (copy.data());
            benchmark::ClobberMemory();
        }

        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) file.size());
    }

    /** A score of the same shape: three tracks of eighth notes with ties, bends, slides, dynamics and harmonics. */
    const juce::String& score()
    {
        static const juce::String document = []
        {
            ScoreBuilder b;
            b.score = "<Title>" + ScoreBuilder::cdata ("Bench") + "</Title>";
            b.tempo ("120 2");
            b.tempo ("132 2", scoreMeasures / 2);

            for (int t = 0; t < scoreTracks; ++t)
                b.track (t);

            const int e = b.rhythm ("Eighth");
            const int q = b.rhythm ("Quarter", 3, 2);

            for (int m = 0; m < scoreMeasures; ++m)
                b.masterBar ("4/4", m % 8 == 0 ? "<Repeat start=\"true\" end=\"false\" />" : "");

            for (int m = 0; m < scoreMeasures; ++m)
            {
                for (int t = 0; t < scoreTracks; ++t)
                {
                    std::vector<int> beats;

                    for (int i = 0; i < 8; ++i)
                    {
                        std::vector<int> notes { b.note (5, (m + i) % 12), b.note (4, 3) };

                        if (i % 4 == 1)
                            notes.push_back (b.note (3, 7, "<Tie origin=\"true\" />",
                                                     "<Property name=\"Bended\"><Enable /></Property>"
                                                     "<Property name=\"BendDestinationValue\"><Float>100</Float></Property>"));
                        if (i % 4 == 2)
                            notes.push_back (b.note (3, 7, "<Tie destination=\"true\" />",
                                                     "<Property name=\"Slide\"><Flags>2</Flags></Property>"));
                        if (i % 4 == 3)
                            notes.push_back (b.note (2, 12, {}, "<Property name=\"HarmonicType\"><HType>Natural</HType></Property>"
                                                                "<Property name=\"HarmonicFret\"><HFret>12</HFret></Property>"));

                        beats.push_back (b.beat (i == 7 ? q : e, notes, "<Dynamic>MF</Dynamic>"));
                    }

                    b.bar (b.voice (beats));
                }
            }

            return b.document();
        }();

        return document;
    }

    const std::vector<uint8_t>& container()
    {
        static const std::vector<uint8_t> file = []
        {
            SectorImage image;
            image.addFile ("misc.xml", toBytes ("<Other />"));
            image.addFile ("score.gpif", toBytes (score()));
            return image.compressedFile();
        }();

        return file;
    }

    void gpxWholeRead (benchmark::State& state)
    {
        const auto& file = container();
        size_t measuresRead = 0;

        std::unique_ptr<QNTabSong> current;

        for (auto _ : state)
        {
            QNGPXReader reader (file.data(), file.size());
            auto song = std::make_unique<QNTabSong>();
            reader.readSong (*song);
            measuresRead = song->tracks.empty() ? 0 : song->tracks[0].measures.size();

            state.PauseTiming();
            current = std::move (song);
            state.ResumeTiming();
        }

        if (measuresRead != (size_t) scoreMeasures)
            state.SkipWithError ("the score did not read whole");

        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) file.size());
        state.counters["ScoreRate"] = benchmark::Counter ((double) state.iterations() * (double) score().getNumBytesAsUTF8(),
                                                          benchmark::Counter::kIsRate);
    }

    void xmlDocumentAlone (benchmark::State& state)
    {
        const auto& document = score();

        for (auto _ : state)
        {
            juce::XmlDocument parser (document);
            auto root = parser.getDocumentElement (false);

            if (root == nullptr)
                state.SkipWithError ("the score does not parse");

            benchmark::DoNotOptimize (root.get());
        }

        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) document.getNumBytesAsUTF8());
    }
}

BENCHMARK (copyFile)->Unit (benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE (zuvazaRead, v3, Version::v3)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE (zuvazaRead, v4, Version::v4)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE (zuvazaRead, v500, Version::v500)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE (zuvazaRead, v510, Version::v510)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (gpxWholeRead)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (xmlDocumentAlone)->Unit (benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

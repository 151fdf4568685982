// Reading and converting packed sample frames: the pure 16- and 24-bit
// conversion, and readFrames from a page-cached packed file (mono 16-bit).

#include <benchmark/benchmark.h>

#include "QNDBWriter.h"
#include "QNPackedWavFile.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace
{
// 8,388,608 frames, which at mono 16-bit make 16 MiB of packed audio.
constexpr int64_t fileFrames = 8 * 1024 * 1024;

// Members are initialised in declaration order before the constructor body runs, so the temporary
// folder's path exists by the time the writer needs it.
struct PackedFixture
{
    PackedFixture()
    {
        QNDBWriter writer ("bench", folder.getFile());
        writer.addPackedFile ("bench.pack");
        std::vector<float> audio ((size_t) fileFrames);
        for (size_t i = 0; i < audio.size(); ++i)
            audio[i] = (float) std::sin ((double) i * 0.01) * 0.5f;
        // One channel, two bytes per sample. The returned offset tells the reader where this audio
        // lies in the pack, and the writer is finished before the file is opened for reading.
        offset = writer.appendAudio ("bench.pack", audio.data(), fileFrames, 1, 2);
        writer.finish();
        file = std::make_shared<QNDBFile> ("bench", "bench.pack",
                                           folder.getFile().getChildFile ("bench.pack").getFullPathName().toStdString());
        reader.checkHeader (file, offset, 0);
        file->openCounted();
    }

    juce::TemporaryFile folder { "orvo-bench" };
    std::shared_ptr<QNDBFile> file;
    QNPackedWavFile reader;
    int64_t offset = 0;
};

PackedFixture& fixture()
{
    // Built on the first call, outside the timed loop, then shared by both read lengths; a run
    // filtered to the conversions never writes the file.
    static PackedFixture f;
    return f;
}

/** Samples per second through one conversion of 65,536 packed samples of the given width. */
template <typename Convert>
void timeConversion (benchmark::State& state, size_t bytesPerSample, Convert convert)
{
    const int n = 65536;
    // Every byte is equal, so a 16-bit sample is 0x3535 in either byte order.
    std::vector<uint8_t> in ((size_t) n * bytesPerSample, 0x35);
    std::vector<float> out ((size_t) n);
    for (auto _ : state)
    {
        convert (in.data(), out.data(), n);
        benchmark::DoNotOptimize (out.data());
    }
    state.SetItemsProcessed (state.iterations() * n);
}

void BM_Convert16 (benchmark::State& state)
{
    timeConversion (state, 2, QNPackedWavFile::convert16);
}
BENCHMARK (BM_Convert16);

void BM_Convert24 (benchmark::State& state)
{
    timeConversion (state, 3, QNPackedWavFile::convert24);
}
BENCHMARK (BM_Convert24);

/** Frames per second through readFrames (pread + conversion), in reads of the given length. */
void BM_ReadFrames16Mono (benchmark::State& state)
{
    auto& f = fixture();
    const auto count = (uint64_t) state.range (0);
    std::vector<float> out ((size_t) count);
    uint64_t pos = 0;
    for (auto _ : state)
    {
        // Wraps before a read would pass the end; one ending exactly there is allowed, so with
        // 16,384 frames the last possible start is 8,372,224.
        if (pos + count > (uint64_t) fileFrames)
            pos = 0;
        // The return value becomes the next read's start.
        pos = f.reader.readFrames (out.data(), pos, count, 0, 0, 0, false);
        benchmark::DoNotOptimize (out.data());
    }
    state.SetItemsProcessed (state.iterations() * (int64_t) count);
}
BENCHMARK (BM_ReadFrames16Mono)->Arg (16384)->Arg (262144);
} // namespace

BENCHMARK_MAIN();

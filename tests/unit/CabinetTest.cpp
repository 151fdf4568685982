// The cabinet simulation: choosing a response by cabinet and microphone, and
// the convolution block it runs through.

#include "AmpCabinet.h"
#include "ConvolutionProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// Each case starts from a new cabinet, so an untouched setting keeps its default, 0 for the
// cabinet and 1 for the microphone. The table row is cab x 8 + mic, with each part clamped first:
// cabinet 9 becomes 6 and gives 6 x 8 + 1 = 49.
TEST (AmpCabinet, SelectionClampsAndIndexesTheTable)
{
    // Declared ahead of the cabinets so that it outlives them.
    ConvolutionQueue queue;

    struct Case
    {
        const char* what;
        std::function<void (AmpCabinet&)> select;
        int cab, mic, index;
    };
    const std::vector<Case> cases {
        { "new cabinet", [] (AmpCabinet&) {}, 0, 1, 1 },
        { "both at once", [] (AmpCabinet& c) { c.setCabMicType (3, 5); }, 3, 5, 29 },
        { "one after the other", [] (AmpCabinet& c) { c.setCabType (3); c.setMicType (5); }, 3, 5, 29 },
        { "cabinet too high", [] (AmpCabinet& c) { c.setCabType (9); }, 6, 1, 49 },
        { "microphone negative", [] (AmpCabinet& c) { c.setMicType (-2); }, 0, 0, 0 },
        { "both too high", [] (AmpCabinet& c) { c.setCabMicType (100, 100); }, 6, 7, 55 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        AmpCabinet cabinet (queue);
        c.select (cabinet);
        EXPECT_EQ (cabinet.cabType, c.cab);
        EXPECT_EQ (cabinet.micType, c.mic);
        EXPECT_EQ (cabinet.currentIndex, c.index);
        // Compares addresses, not samples: the processor has to point at the table's own data.
        EXPECT_EQ (cabinet.processor->responseData, cabinet.responses[(size_t) c.index].data);
    }
}

TEST (AmpCabinet, TableHoldsEveryResponseWithItsMakeUpGain)
{
    const auto& table = CabinetBody::responseTable();
    for (size_t i = 0; i < table.size(); ++i)
    {
        // Stops at a missing entry, since the next check reads its header.
        ASSERT_NE (table[i].data, nullptr) << i;
        EXPECT_EQ ((int) juce::ByteOrder::littleEndianInt (table[i].data + 4) + 8, table[i].size) << i;
    }

    // The rows that are not uniform, and two that are.
    const std::vector<std::pair<int, float>> gains { { 0 * 8 + 3, 9.0f }, { 1 * 8 + 6, 6.0f }, { 2 * 8 + 0, 10.0f },
                                                     { 2 * 8 + 1, 9.0f }, { 2 * 8 + 5, 10.0f }, { 2 * 8 + 7, 10.0f },
                                                     { 5 * 8 + 0, 6.0f }, { 5 * 8 + 1, 9.0f }, { 6 * 8 + 7, 9.0f } };
    for (auto [index, db] : gains)
        EXPECT_EQ (table[(size_t) index].gainDb, db) << index;

    EXPECT_EQ (AmpCabinet::cabTypeStrings_.size(), 7);
    EXPECT_EQ (AmpCabinet::micTypeStrings_.size(), 8);
    EXPECT_EQ (AmpCabinet::cabTypeStrings_[0], "1x12-57D");
    EXPECT_EQ (AmpCabinet::micTypeStrings_[1], "Dyn421");
}

// Setting two different rates in a row makes the second a real change whatever the cabinet began
// with; the row, 38, and the processor's data must come through it unchanged.
TEST (AmpCabinet, RateChangeKeepsTheSelection)
{
    ConvolutionQueue queue;
    AmpCabinet cabinet (queue);
    cabinet.setCabMicType (4, 6);

    cabinet.setSampleRate (44100.0f);
    EXPECT_EQ (cabinet.spec.sampleRate, 44100.0);

    cabinet.setSampleRate (48000.0f);
    EXPECT_EQ (cabinet.spec.sampleRate, 48000.0);
    EXPECT_EQ (cabinet.currentIndex, 4 * 8 + 6);
    EXPECT_EQ (cabinet.processor->responseData, cabinet.responses[4 * 8 + 6].data);
    EXPECT_EQ (cabinet.processor->blockSize, 512);
}

TEST (ConvolutionProcessor, ZeroLatencyAndTheSameResultInAnyChunking)
{
    ConvolutionQueue queue;
    const auto& entry = CabinetBody::responseTable()[1];

    auto makeProcessor = [&]
    {
        auto p = std::make_unique<ConvolutionProcessor> (queue);
        // The response goes in before prepare, so each processor is prepared with the same data
        // and format. A separate processor per run keeps the tail of one run out of the other.
        p->responseData = entry.data;
        p->responseSize = entry.size;
        p->prepare ({ 44100.0, 512, 2 });
        return p;
    };

    // An impulse through a long call (cut into 512 + 512 + 176) and through
    // short calls of 100 samples gives the same response.
    const int n = 1200;
    std::vector<float> whole[2], pieces[2];
    for (auto* v : { &whole[0], &whole[1], &pieces[0], &pieces[1] })
        v->assign ((size_t) n, 0.0f);
    // The buffers serve as input and output: the impulse at sample 0 is overwritten with the
    // response to it, one buffer per channel.
    whole[0][0] = whole[1][0] = pieces[0][0] = pieces[1][0] = 1.0f;

    auto a = makeProcessor();
    float* w[2] = { whole[0].data(), whole[1].data() };
    a->process (n, w);

    auto b = makeProcessor();
    // Twelve calls of 100 fill the 1200 samples exactly; a length that is no multiple of 100 would
    // let the last call run past the end.
    for (int done = 0; done < n; done += 100)
    {
        float* p[2] = { pieces[0].data() + done, pieces[1].data() + done };
        b->process (100, p);
    }

    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (whole[0][(size_t) i], pieces[0][(size_t) i], 1.0e-5f) << i;

    // No latency: the loudest output sample sits where the response peaks.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (entry.data, (size_t) entry.size, false), true));
    juce::AudioBuffer<float> ir (1, (int) reader->lengthInSamples);
    reader->read (&ir, 0, ir.getNumSamples(), 0, true, false);

    // The peak is taken by magnitude, so a negative one counts, and the earliest wins a tie.
    auto peakIndex = [] (const float* x, int len)
    {
        int best = 0;
        for (int i = 1; i < len; ++i)
            if (std::abs (x[i]) > std::abs (x[best]))
                best = i;
        return best;
    };
    // Positions are compared rather than values, so a gain applied on the way does not matter, and
    // only the first 1200 samples of the response are searched.
    EXPECT_EQ (peakIndex (whole[0].data(), n), peakIndex (ir.getReadPointer (0), juce::jmin (n, ir.getNumSamples())));
    EXPECT_EQ (whole[0], whole[1]) << "a mono response feeds both channels";
}

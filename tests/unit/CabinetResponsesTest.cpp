// The embedded cabinet and room impulse responses: their file format, and what
// they sound like, measured in third-octave bands.

#include "BinaryDataCab.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <map>

namespace
{
struct Resource
{
    const char* data = nullptr;
    int size = 0;
};

// Dots become underscores before the lookup, so "cab07.wav" is asked for as "cab07_wav". The size
// comes back through the second argument, and the bytes stay with the embedded data.
Resource resource (const juce::String& fileName)
{
    Resource r;
    r.data = BinaryDataCab::getNamedResource (fileName.replaceCharacter ('.', '_').toRawUTF8(), r.size);
    return r;
}

juce::String cabFileName (int index) { return "cab" + juce::String (index).paddedLeft ('0', 2) + ".wav"; }

/** The chunk ids of a RIFF/WAVE file, in order, and the ids of its LIST/INFO entries. */
struct Chunks
{
    juce::StringArray ids, infoIds;
};

// Steps from chunk header to chunk header without decoding samples. Ids are read as text, sizes as
// little-endian numbers. Data that does not begin with RIFF gives empty lists.
Chunks walkChunks (const Resource& r)
{
    Chunks c;
    juce::MemoryInputStream in (r.data, (size_t) r.size, false);
    if (in.readIntBigEndian() != 0x52494646 /* RIFF */)
        return c;
    in.readInt();
    in.readInt(); // WAVE
    while (in.getNumBytesRemaining() >= 8)
    {
        char id[5] {};
        in.read (id, 4);
        const auto size = (juce::uint32) in.readInt();
        // A chunk body of odd length is followed by one pad byte that its size does not count: a
        // size of 5 moves on by 6. Without this the next id would be read one byte off.
        const auto next = in.getPosition() + size + (size & 1);
        c.ids.add (id);
        if (juce::String (id) == "LIST")
        {
            char kind[5] {};
            in.read (kind, 4);
            if (juce::String (kind) == "INFO")
                while (in.getPosition() + 8 <= next)
                {
                    char sub[5] {};
                    in.read (sub, 4);
                    const auto subSize = (juce::uint32) in.readInt();
                    c.infoIds.add (sub);
                    in.setPosition (in.getPosition() + subSize + (subSize & 1));
                }
        }
        // Jumping to the computed end, wherever the LIST branch stopped reading, keeps the walk in
        // step with the chunk headers.
        in.setPosition (next);
    }
    return c;
}

// If no reader can be made, the buffer is empty and rate and bits keep the caller's values, which
// is why the format test starts them at 0.
juce::AudioBuffer<float> decode (const Resource& r, double* rate = nullptr, int* bits = nullptr)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (r.data, (size_t) r.size, false), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&b, 0, b.getNumSamples(), 0, true, true);
    if (rate != nullptr)
        *rate = reader->sampleRate;
    if (bits != nullptr)
        *bits = (int) reader->bitsPerSample;
    return b;
}

/** Third-octave band levels (dB of mean bin power) of one channel, bands 20 Hz .. 20 kHz. */
struct Bands
{
    std::vector<double> centre, level;

    /** Energy mean, in dB, of the bands whose centres lie in lo..hi. */
    double mean (double lo, double hi) const
    {
        // Levels go back to power before averaging, so 0 dB and -10 dB average to 10 log10 (0.55),
        // about -2.6 dB, not -5 dB.
        double e = 0.0;
        int n = 0;
        // The 1 % slack lets nominal limits catch exact centres: a limit of 3150 Hz reaches 3181.5
        // Hz and so takes in the band at 3174.8 Hz.
        for (size_t i = 0; i < centre.size(); ++i)
            if (centre[i] >= lo * 0.99 && centre[i] <= hi * 1.01)
            {
                e += std::pow (10.0, level[i] / 10.0);
                ++n;
            }
        return 10.0 * std::log10 (e / juce::jmax (1, n));
    }

    // Distances are compared as frequency ratios, so nearest means nearest in octaves: 10000 Hz
    // picks the band centred on 10079 Hz. There must be at least one band.
    double at (double f) const
    {
        size_t best = 0;
        for (size_t i = 0; i < centre.size(); ++i)
            if (std::abs (std::log (centre[i] / f)) < std::abs (std::log (centre[best] / f)))
                best = i;
        return level[best];
    }
};

// Zero-pads or cuts the response to 8192 samples. Bins are 44100 / 8192, about 5.4 Hz, apart, so
// the figures hold only for responses at 44.1 kHz. Averaging the bin powers rather than summing
// them keeps a flat spectrum flat, although high bands hold many more bins.
Bands measureBands (const float* h, int n)
{
    constexpr int order = 13, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> work (2 * size, 0.0f);
    std::copy (h, h + juce::jmin (n, size), work.begin());
    fft.performFrequencyOnlyForwardTransform (work.data());

    Bands b;
    for (int k = -17; k <= 13; ++k)
    {
        // k = 0 is 1000 Hz and three steps make an octave; -17 gives 19.7 Hz and 13 gives 20159
        // Hz.
        const double fc = 1000.0 * std::pow (2.0, k / 3.0);
        const double lo = fc * std::pow (2.0, -1.0 / 6.0), hi = fc * std::pow (2.0, 1.0 / 6.0);
        double e = 0.0;
        int count = 0;
        for (int bin = 1; bin < size / 2; ++bin)
        {
            const double f = bin * 44100.0 / size;
            if (f >= lo && f < hi)
            {
                e += (double) work[(size_t) bin] * work[(size_t) bin];
                ++count;
            }
        }
        if (count == 0) // narrower than a bin: the nearest bin
        {
            const auto bin = (size_t) std::lround (fc * size / 44100.0);
            e = (double) work[bin] * work[bin];
            count = 1;
        }
        b.centre.push_back (fc);
        // The small constant turns a silent band into -300 dB instead of minus infinity, so
        // differences between two bands stay finite.
        b.level.push_back (10.0 * std::log10 (e / count + 1.0e-30));
    }
    return b;
}

/** Every cabinet response decoded and measured once for the whole suite. */
struct CabinetSet
{
    std::vector<juce::AudioBuffer<float>> responses;
    std::vector<Bands> bands;

    static const CabinetSet& get()
    {
        // Entry i belongs to cabinet i / 8 and microphone i % 8, so 20 is cabinet 2 with
        // microphone 4; both vectors keep this order.
        static const CabinetSet set = []
        {
            CabinetSet s;
            for (int i = 0; i < 56; ++i)
            {
                s.responses.push_back (decode (resource (cabFileName (i))));
                const auto& r = s.responses.back();
                s.bands.push_back (measureBands (r.getReadPointer (0), r.getNumSamples()));
            }
            return s;
        }();
        return set;
    }
};

// Their product must stay equal to the 56 files loaded above, since the tests index the set up to
// that product less one.
constexpr int numCabs = 7, numMics = 8;
} // namespace

// Looks at each file twice: decoded, and as raw bytes. The size in a RIFF header leaves out the
// first 8 bytes, hence the + 8 in the last check.
TEST (CabinetResponses, EveryEmbeddedFileHasTheSpecifiedFormat)
{
    struct Expected
    {
        juce::String file;
        int channels, frames;
    };
    std::vector<Expected> table;
    for (int i = 0; i < numCabs * numMics; ++i)
        table.push_back ({ cabFileName (i), 1, i == 20 ? 2866 : 2205 });
    table.push_back ({ "room.wav", 2, 22050 });

    for (const auto& e : table)
    {
        SCOPED_TRACE (e.file);
        const auto r = resource (e.file);
        ASSERT_NE (r.data, nullptr);

        double rate = 0.0;
        int bits = 0;
        const auto b = decode (r, &rate, &bits);
        EXPECT_EQ (rate, 44100.0);
        EXPECT_EQ (bits, 24);
        EXPECT_EQ (b.getNumChannels(), e.channels);
        EXPECT_EQ (b.getNumSamples(), e.frames);

        const auto chunks = walkChunks (r);
        EXPECT_TRUE (chunks.ids.contains ("fmt ") && chunks.ids.contains ("data") && chunks.ids.contains ("LIST"))
            << chunks.ids.joinIntoString (",").toStdString();
        EXPECT_TRUE (chunks.infoIds.contains ("INAM"));
        // The whole file, as the convolution loads it, is what is embedded.
        EXPECT_EQ ((int) juce::ByteOrder::littleEndianInt (r.data + 4) + 8, r.size);
    }
}

TEST (CabinetResponses, EachResponseStartsSilentAndEndsDecayed)
{
    const auto& set = CabinetSet::get();
    for (int i = 0; i < numCabs * numMics; ++i)
    {
        SCOPED_TRACE (i);
        const auto& r = set.responses[(size_t) i];
        const float* h = r.getReadPointer (0);
        const int n = r.getNumSamples();
        const float peak = r.getMagnitude (0, 0, n);
        int first = 0;
        while (first < n && std::abs (h[first]) < peak * 0.01f) // -40 dB: the direct sound
            ++first;
        // An all-zero response fails here: its peak is 0, no magnitude is below 0, and the scan
        // stops at index 0.
        EXPECT_GT (first, 0);
        // Nothing above -60 dB before the first arrival (earlier than 5 samples before it).
        EXPECT_LE (r.getMagnitude (0, 0, juce::jmax (0, first - 5)), peak * 0.001f);
        const int tail = (int) (0.005 * 44100.0);
        EXPECT_LE (r.getMagnitude (0, n - tail, tail), peak * std::pow (10.0f, -50.0f / 20.0f));
    }
}

TEST (CabinetResponses, SpeakerResonanceAndTrebleFall)
{
    const auto& set = CabinetSet::get();
    for (int i = 0; i < numCabs * numMics; ++i)
    {
        SCOPED_TRACE (i);
        const auto& b = set.bands[(size_t) i];

        // The low resonance: the loudest band between 45 and 250 Hz lies at 70..140 Hz ...
        size_t best = 0;
        // Index 0 can stand for none found yet because band 0, at 19.7 Hz, lies outside the search
        // range. The first band above 45 Hz therefore replaces it whatever its level.
        for (size_t k = 0; k < b.centre.size(); ++k)
            if (b.centre[k] >= 45.0 && b.centre[k] <= 250.0 && (best == 0 || b.level[k] > b.level[best]))
                best = k;
        EXPECT_GE (b.centre[best], 70.0 * 0.99);
        EXPECT_LE (b.centre[best], 140.0 * 1.01);
        // ... with the bands below 60 Hz at least 6 dB under it.
        EXPECT_LE (b.mean (20.0, 60.0), b.level[best] - 6.0);

        // A steep fall above about 5 kHz: 10 kHz at least 18 dB under the 1..3 kHz mean.
        EXPECT_LE (b.at (10000.0), b.mean (1000.0, 3150.0) - 18.0);
    }
}

TEST (CabinetResponses, CabinetsAndMicrophonesSoundDifferent)
{
    const auto& set = CabinetSet::get();
    auto bandsOf = [&] (int cab, int mic) -> const Bands& { return set.bands[(size_t) (cab * numMics + mic)]; };

    for (int mic = 0; mic < numMics; ++mic)
    {
        SCOPED_TRACE (mic);

        // Any two cabinets differ in shape by at least 2 dB RMS over 100 Hz .. 6 kHz
        // (the level offset between them removed: the convolution normalises it away).
        for (int a = 0; a < numCabs; ++a)
            for (int c = a + 1; c < numCabs; ++c)
            {
                double sum = 0.0, sumSq = 0.0;
                int n = 0;
                const auto& ba = bandsOf (a, mic);
                const auto& bc = bandsOf (c, mic);
                for (size_t k = 0; k < ba.centre.size(); ++k)
                    if (ba.centre[k] >= 99.0 && ba.centre[k] <= 6400.0)
                    {
                        const double d = ba.level[k] - bc.level[k];
                        sum += d;
                        sumSq += d * d;
                        ++n;
                    }
                const double mean = sum / n;
                // This is the standard deviation of the differences, which a constant offset
                // leaves unchanged. Differences that alternate between 3 and 7 dB have mean 5 and
                // mean square 29, so the result is the root of 29 - 25, which is 2.
                EXPECT_GE (std::sqrt (sumSq / n - mean * mean), 2.0) << "cabinets " << a << " and " << c;
            }

        // The closed 4x12s carry more bass than the open 1x12.
        auto bass = [&] (int cab) { return bandsOf (cab, mic).mean (80.0, 200.0) - bandsOf (cab, mic).mean (500.0, 2000.0); };
        for (int cab = 3; cab <= 6; ++cab)
            EXPECT_GE (bass (cab), bass (0) + 3.0) << "cabinet " << cab;
    }

    // On every cabinet, above 6 kHz the ribbons are darkest and the condensers brightest.
    for (int cab = 0; cab < numCabs; ++cab)
    {
        SCOPED_TRACE (cab);
        // Three bands count as treble here, 6350, 8000 and 10079 Hz; the one at 12699 Hz lies just
        // past the upper limit with its slack.
        auto air = [&] (int mic) { return bandsOf (cab, mic).mean (6300.0, 12500.0) - bandsOf (cab, mic).mean (500.0, 2000.0); };
        for (int ribbon : { 6, 7 })
            for (int other : { 0, 1, 2, 3, 4, 5 })
                EXPECT_LT (air (ribbon), air (other)) << "ribbon " << ribbon << " vs " << other;
        // Together the two loops order the microphones in three groups: 6 and 7 below 0, 1 and 5,
        // and those below 2, 3 and 4.
        for (int condenser : { 2, 3, 4 })
            for (int other : { 0, 1, 5, 6, 7 })
                EXPECT_GT (air (condenser), air (other)) << "condenser " << condenser << " vs " << other;
    }
}

TEST (CabinetResponses, RoomHasADecorrelatedTailThatDiesAway)
{
    const auto room = decode (resource ("room.wav"));
    ASSERT_EQ (room.getNumChannels(), 2);

    const int from = (int) (0.030 * 44100.0);
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (int i = from; i < room.getNumSamples(); ++i)
    {
        const double l = room.getSample (0, i), r = room.getSample (1, i);
        lr += l * r;
        ll += l * l;
        rr += r * r;
    }
    // Normalised correlation: 1 for equal channels, -1 when one is the inverse of the other, near
    // 0 for unrelated ones. The absolute value rejects both extremes, and a silent channel gives 0
    // / 0, which fails the comparison too.
    EXPECT_LT (std::abs (lr / std::sqrt (ll * rr)), 0.3);

    for (int ch = 0; ch < 2; ++ch)
    {
        const float peak = room.getMagnitude (ch, 0, room.getNumSamples());
        const int at = (int) (0.45 * 44100.0);
        EXPECT_LE (room.getMagnitude (ch, at, room.getNumSamples() - at), peak * std::pow (10.0f, -50.0f / 20.0f));
    }
}

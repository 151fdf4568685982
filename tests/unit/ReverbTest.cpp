// The reverb: the embedded responses (format, decay by band, floor, channel
// correlation), the input gain, room sizing and pre-delay, and the user's
// response file with good and hostile fixtures.

#include <gtest/gtest.h>

#include "BinaryDataReverb.h"
#include "QNReverbV1.h"
#include "TempRoot.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace
{
// Ties the bytes of one built-in WAV to the frame count it must hold. data points into the
// program's static data, so copies of the struct own nothing and need no cleanup.
struct EmbeddedResponse
{
    const char* data;
    int size;
    int frames;
};

// The order carries meaning twice. A position here is also the index given to setResponseIndex,
// and the mid-band decay must grow from one entry to the next. At 44.1 kHz the lengths are 0.95,
// 1.6, about 2.0 and 4.2 seconds.
const EmbeddedResponse embeddedResponses[] = {
    { BinaryDataReverb::reverb_room_wav, BinaryDataReverb::reverb_room_wavSize, 41895 },
    { BinaryDataReverb::reverb_smallhall_wav, BinaryDataReverb::reverb_smallhall_wavSize, 70560 },
    { BinaryDataReverb::reverb_hall_wav, BinaryDataReverb::reverb_hall_wavSize, 88201 },
    { BinaryDataReverb::reverb_largehall_wav, BinaryDataReverb::reverb_largehall_wavSize, 185220 },
};

// The stream reads the static bytes in place (the false means no copy), and the reader owns the
// stream. If the bytes are not a WAV, the stream is deleted and the result is null.
std::unique_ptr<juce::AudioFormatReader> readerOf (const EmbeddedResponse& r)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (
        wav.createReaderFor (new juce::MemoryInputStream (r.data, (size_t) r.size, false), true));
}

// Decodes the whole response to floats. It dereferences the reader unchecked, so the bytes must
// open as a WAV; the format test asserts that before calling it.
juce::AudioBuffer<float> samplesOf (const EmbeddedResponse& r)
{
    auto reader = readerOf (r);
    juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&b, 0, b.getNumSamples(), 0, true, true);
    return b;
}

/** Reverberation time from the -5 to -35 dB span of the band's energy decay curve, both channels. */
double t30 (const juce::AudioBuffer<float>& ir, double low, double high)
{
    // The geometric mean and the width of the band give the filter's centre and Q. For 500 to 1000
    // Hz that is 707 Hz and 1.41; 4000 to 8000 Hz has the same Q.
    const double centre = std::sqrt (low * high), q = centre / (high - low);
    std::vector<double> energy ((size_t) ir.getNumSamples(), 0.0);
    for (int c = 0; c < ir.getNumChannels(); ++c)
    {
        auto coefficients = juce::dsp::IIR::Coefficients<double>::makeBandPass (44100.0, centre, q);
        // Two identical band-passes in series steepen the band's edges. They are built anew for
        // each channel, so no filter history leaks from one channel into the next.
        juce::dsp::IIR::Filter<double> f1 (coefficients), f2 (coefficients);
        for (int i = 0; i < ir.getNumSamples(); ++i)
        {
            const double y = f2.processSample (f1.processSample ((double) ir.getSample (c, i)));
            energy[(size_t) i] += y * y;
        }
    }
    // Summing backwards turns each entry into the energy from that sample to the end. The result
    // never rises, so each level has one clear first crossing, which the raw squared signal would
    // not give.
    for (size_t i = energy.size() - 1; i-- > 0;)
        energy[i] += energy[i + 1];
    int t5 = -1, t35 = -1;
    for (size_t i = 0; i < energy.size(); ++i)
    {
        // Levels are relative to the total energy, so the curve starts at 0 dB. An all-zero band
        // gives NaN, which passes neither comparison and leaves both marks at -1.
        const double db = 10.0 * std::log10 (energy[i] / energy[0]);
        if (t5 < 0 && db <= -5.0)
            t5 = (int) i;
        if (db <= -35.0)
        {
            t35 = (int) i;
            break;
        }
    }
    // The 30 dB span is doubled to stand for a 60 dB decay: crossings at samples 4410 and 26460
    // give 2 * 22050 / 44100 = 1.0 s. A curve that never reaches -35 dB returns a huge time, so a
    // caller's upper limit fails instead of passing by accident.
    return t35 < 0 || t5 < 0 ? 1.0e9 : 2.0 * (t35 - t5) / 44100.0;
}

// Writes a spike every 100 frames, fading by a factor of e every 2000 frames. Zero frames gives a
// file with a header and no samples. With 32 bits the samples are stored as floats, so a NaN value
// survives into the file, which an integer format could not hold.
juce::File writeWav (const juce::String& name, int channels, double rate, int frames, int bits = 24,
                     const juce::StringPairArray& metadata = {}, float value = 0.25f)
{
    auto file = TempRoot::get().getChildFile ("responses").getChildFile (name);
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so a leftover from an earlier run has to go
    // first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer owns the stream. Its destruction on return completes the header, so the file is
    // whole by the time the caller opens it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int) channels, bits, metadata, 0));
    juce::AudioBuffer<float> b (channels, frames);
    b.clear();
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; i += 100)
            b.setSample (c, i, value * std::exp (-(float) i / 2000.0f));
    writer->writeFromAudioSampleBuffer (b, 0, frames);
    return file;
}

// A user response of 2,000 frames at 44.1 kHz: an impulse in both channels.
std::unique_ptr<QNIRData> stereoImpulseResponse()
{
    auto made = std::make_unique<QNIRData> (QNReverbV1::leadInLength);
    juce::AudioBuffer<float> impulse (2, 2000);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    impulse.setSample (1, 0, 1.0f);
    made->init (impulse, 44100.0);
    return made;
}
} // namespace

TEST (ReverbResponses, FormatsFramesDecayFloorAndDecorrelation)
{
    // Zero lets the first response pass with any positive decay; after that each must ring
    // strictly longer than the one before it.
    double previousMid = 0.0;
    for (const auto& r : embeddedResponses)
    {
        auto reader = readerOf (r);
        // Stops here on a null reader, because the lines below and samplesOf would dereference it.
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->lengthInSamples, r.frames);

        const auto ir = samplesOf (r);
        const double seconds = r.frames / 44100.0;
        // The limits scale with the file's length. For the 0.95 s response the mid-band decay must
        // lie between 0.57 and about 0.81 s, and the top octave must die away in at most three
        // quarters of the measured mid time.
        const double mid = t30 (ir, 500.0, 1000.0), top = t30 (ir, 4000.0, 8000.0);
        EXPECT_GE (mid, 0.6 * seconds) << r.frames;
        EXPECT_LE (mid, 0.85 * seconds) << r.frames;
        EXPECT_GT (mid, previousMid);
        EXPECT_LE (top, 0.75 * mid) << r.frames;
        previousMid = mid;

        // No pre-echo: the response starts at its first sample.
        EXPECT_GT (std::abs (ir.getSample (0, 0)) + std::abs (ir.getSample (1, 0)), 0.0f);
        // The last 50 ms lie 60 dB or more under the peak.
        const float peak = std::max (ir.getMagnitude (0, 0, r.frames), ir.getMagnitude (1, 0, r.frames));
        const int tail = 2205;
        const float last = std::max (ir.getMagnitude (0, r.frames - tail, tail), ir.getMagnitude (1, r.frames - tail, tail));
        // A completely silent tail gives minus infinity here and passes; the peak cannot be zero,
        // because the first sample was just checked.
        EXPECT_LE (20.0 * std::log10 (last / peak), -60.0) << r.frames;
        // The channels are decorrelated after 50 ms.
        double lr = 0.0, ll = 0.0, rr = 0.0;
        // Computes the normalised correlation of left and right: 1 for identical channels, near 0
        // for unrelated ones. The absolute value below also rejects a right channel that is an
        // inverted left.
        for (int i = 2205; i < r.frames; ++i)
        {
            const double a = ir.getSample (0, i), b = ir.getSample (1, i);
            lr += a * b;
            ll += a * a;
            rr += b * b;
        }
        EXPECT_LT (std::abs (lr / std::sqrt (ll * rr)), 0.2);
    }
}

TEST (Reverb, InputGainRoomSizeAndPreDelay)
{
    QNReverbV1 reverb;
    EXPECT_EQ (reverb.getResponseIndex(), 2);
    reverb.setSendDb (-12.0f);
    reverb.setVolumeDb (0.0f);
    // -12 dB send plus 0 dB volume plus 11 dB of make-up is -1 dB, a factor of 0.891251. Without
    // the make-up, -12 dB alone is the 0.251189 expected further down.
    EXPECT_NEAR (reverb.getInputGainTarget(), 0.891251f, 1e-5f);
    // Index 4 without a user response: the gain loses the make-up, nothing is loaded.
    const int loads = reverb.getNumLoads();
    reverb.setResponseIndex (4);
    EXPECT_NEAR (reverb.getInputGainTarget(), 0.251189f, 1e-5f);
    EXPECT_EQ (reverb.getNumLoads(), loads);
    // The send lock holds the level.
    reverb.sendLocked = true;
    // Unlocked, 0 dB would raise the target to 1.0 at this index; the unchanged value shows that
    // the call had no effect.
    reverb.setSendDb (0.0f);
    EXPECT_NEAR (reverb.getInputGainTarget(), 0.251189f, 1e-5f);
    reverb.sendLocked = false;

    // Room size 50 on 100000 samples: the envelope drops to -24 dB at sample 68333.
    QNIRData data (16);
    // With every sample at 1, the shaped response reads directly as the envelope.
    juce::AudioBuffer<float> ones (2, 100000);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (ones.getWritePointer (c), 1.0f, 100000);
    data.init (ones, 44100.0);
    data.setRoomSize (50);
    // The last sample before the drop is 1 plus the floor of 10^(-24/20) = 0.0631; at the next
    // sample the floor alone is left.
    EXPECT_NEAR (data.current().getSample (0, 68332), 1.06309573f, 1e-4f);
    EXPECT_FLOAT_EQ (data.current().getSample (0, 68333), 0.06309573f);
    data.setRoomSize (99);
    // At size 99 the drop is not reached even by the last of the 100000 samples, which still lies
    // just above 1.
    EXPECT_NEAR (data.current().getSample (1, 99999), 1.0025238f, 1e-5f);
    data.setRoomSize (100);
    // Compares addresses, not samples: full size must hand out the unshaped buffer itself rather
    // than a processed copy.
    EXPECT_EQ (&data.current(), &data.base);

    // Pre-delay counts the response's own samples, at every processing rate.
    EXPECT_EQ (QNReverbV1::preDelaySamplesFor (10, 44100.0f), 440);
    EXPECT_EQ (QNReverbV1::preDelaySamplesFor (100, 44100.0f), 4410);
    reverb.setResponseIndex (2);
    // Prepared at 48 kHz, where 10 ms would be 480 samples, so the 440 below can only come from
    // the response's 44.1 kHz.
    reverb.prepareToPlay (48000.0, 512);
    reverb.setPreDelayMs (10);
    EXPECT_EQ (reverb.getLastPreDelaySamples(), 440);
}

TEST (Reverb, ShelvesRunTheFewestPasses)
{
    QNIRData data (8);
    juce::AudioBuffer<float> noise (2, 4096);
    // The fixed seed gives the same noise on every run.
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4096; ++i)
            noise.setSample (c, i, random.nextFloat() - 0.5f);
    data.init (noise, 44100.0);
    BiquadFilter low (2), high (2);
    low.prepare (LowShelf, 44100.0f, 160.0f, 0.5f, 6.0f);
    high.prepare (HighShelf, 44100.0f, 5000.0f, 0.5f, -6.0f);

    // Turning the bass on first and the treble second lets the high shelf run over the finished
    // low-shelf output. That is order 3, with the result in highShelfOutput.
    data.setFilterStatus (low, true, high, false);
    data.setFilterStatus (low, true, high, true);
    EXPECT_EQ (data.shelfOrder, 3);
    EXPECT_EQ (&data.current(), &data.highShelfOutput);
    // Afterwards the low shelf is the last in the chain: order 2, with the result in
    // lowShelfOutput, made from the high shelf's output. That buffer therefore contains the treble
    // too, which is why switching the treble off next cannot simply reuse it.
    data.setFilterCoeff (low, high, true);
    EXPECT_EQ (data.shelfOrder, 2);
    EXPECT_EQ (&data.current(), &data.lowShelfOutput);
    // Treble off with order 2: the low shelf is run again on the unshelved response.
    data.setFilterStatus (low, true, high, false);
    juce::AudioBuffer<float> expected (noise);
    // Clears any history left in the filter by the calls above, so the reference pass starts from
    // silence.
    low.reset();
    for (int c = 0; c < 2; ++c)
        low.process (c, noise.getReadPointer (c), expected.getWritePointer (c), 4096);
    for (int i = 0; i < 4096; i += 97)
        ASSERT_FLOAT_EQ (data.current().getSample (1, i), expected.getSample (1, i));
}

TEST (Reverb, ALoaderRebuildsOnlyWhatItsSettingsChanged)
{
    // Each change is applied as a loader applies it (not ready), then the
    // rebuild after it hands one response to the engine; the same settings
    // again hand none.
    QNReverbV1 reverb;
    reverb.prepareToPlay (44100.0, 256);
    // Applies one change while the reverb is marked not ready, then returns whether the rebuild
    // handed a response to the engine.
    auto load = [&reverb] (const std::function<void()>& change)
    {
        reverb.setReady (false);
        change();
        reverb.setReady (true);
        return reverb.rebuildCurrentIfChanged();
    };
    // rebuilds is both the expected return value of load and the expected rise, by one or none, in
    // the number of loads.
    struct Case
    {
        const char* what;
        std::function<void()> change;
        bool rebuilds;
    };
    // The cases share one reverb and build on each other, so their order matters. "The same values
    // again" repeats the 50 and 6 dB set earlier, and "another user file" causes a rebuild because
    // the case before it selected the user response.
    const Case cases[] = {
        { "nothing", [] {}, false },
        { "room size", [&] { reverb.setRoomSize (50); }, true },
        { "pre-delay", [&] { reverb.setPreDelayMs (20); }, true },
        { "response", [&] { reverb.setResponseIndex (0); }, true },
        { "treble gain, shelf off", [&] { reverb.setTrebleGain (-6.0f); }, false },
        { "bass shelf on", [&] { reverb.setBassOn (true); }, true },
        { "bass gain, shelf on", [&] { reverb.setBassGain (6.0f); }, true },
        { "the same values again", [&] { reverb.setRoomSize (50); reverb.setBassGain (6.0f); }, false },
        { "user file while another response plays", [&] { reverb.installUserResponse (stereoImpulseResponse()); }, false },
        { "the user response", [&] { reverb.setResponseIndex (QNReverbV1::userIndex); }, true },
        { "another user file", [&] { reverb.installUserResponse (stereoImpulseResponse()); }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int loads = reverb.getNumLoads();
        EXPECT_EQ (load (c.change), c.rebuilds);
        EXPECT_EQ (reverb.getNumLoads(), loads + (c.rebuilds ? 1 : 0));
        // A second pass with no change must hand over nothing, which shows that the first one
        // recorded the settings it built from.
        EXPECT_FALSE (load ([] {}));
    }
    const std::lock_guard<std::mutex> guard (reverb.getResponseLock());
    // The room size was set before this user response was installed, so a newly installed file
    // must take on the current setting.
    EXPECT_EQ (reverb.getResponse (QNReverbV1::userIndex)->roomSize, 50);
}

TEST (Reverb, UserResponseFilesGoodAndHostile)
{
    QNReverbV1 reverb;

    juce::StringPairArray bwf = juce::WavAudioFormat::createBWAVMetadata ("room", "orvo", "ref", juce::Time::getCurrentTime(), 0, "");
    // The order matters at the end: the last file loaded, bwf.wav with 20000 frames at 44.1 kHz,
    // is the one whose rate and length are checked below.
    for (const auto& good : { writeWav ("mono.wav", 1, 44100.0, 20000), writeWav ("four.wav", 4, 44100.0, 20000),
                              writeWav ("rate48.wav", 2, 48000.0, 30000), writeWav ("bwf.wav", 2, 44100.0, 20000, 24, bwf) })
    {
        const auto result = reverb.loadUserResponse (good);
        EXPECT_TRUE (result.wasOk()) << good.getFileName() << ": " << result.getErrorMessage();
    }
    EXPECT_EQ (reverb.getNumResponses(), 5);
    // Remembers the address of the accepted response. After each refused file the same object must
    // still be installed, not an equal replacement.
    QNIRData* kept = nullptr;
    {
        const std::lock_guard<std::mutex> guard (reverb.getResponseLock());
        kept = reverb.getResponse (4);
        EXPECT_EQ (kept->sampleRate, 44100.0f);
        EXPECT_EQ (kept->getLength(), 20000);
    }

    auto folder = TempRoot::get().getChildFile ("responses");
    // Not-a-number samples in a float file.
    auto nanFile = writeWav ("nan.wav", 2, 44100.0, 1000, 32, {}, std::numeric_limits<float>::quiet_NaN());
    // A data chunk that claims more frames than the file holds.
    auto truncated = folder.getChildFile ("truncated.wav");
    {
        juce::MemoryBlock m;
        writeWav ("whole.wav", 2, 44100.0, 20000).loadFileAsData (m);
        // Half the bytes keep the header intact, so it still announces 20000 frames of 6 bytes
        // each, about twice what is there.
        truncated.replaceWithData (m.getData(), m.getSize() / 2);
    }
    // A format chunk whose size runs past the end of the file.
    auto oversized = folder.getChildFile ("oversized.wav");
    {
        juce::MemoryBlock m;
        writeWav ("whole2.wav", 2, 44100.0, 2000).loadFileAsData (m);
        auto* bytes = static_cast<unsigned char*> (m.getData());
        // Bytes 16 to 19 hold the size of the first chunk after the 12-byte RIFF header, lowest
        // byte first. The four values make it 0x7fffffff, just under 2 GiB, in a file of a few
        // kilobytes.
        bytes[16] = 0xff;
        bytes[17] = 0xff;
        bytes[18] = 0xff;
        bytes[19] = 0x7f;
        oversized.replaceWithData (m.getData(), m.getSize());
    }
    auto text = folder.getChildFile ("notes.wav");
    text.replaceWithText ("this is not a sound file\n");
    auto directory = folder.getChildFile ("folder.wav");
    directory.createDirectory();
    auto fifo = folder.getChildFile ("fifo.wav");
    // mkfifo fails if the path already exists, so a pipe left by an aborted run is removed first.
    fifo.deleteFile();
    // Opening a pipe for reading normally blocks until something writes to it. A loader that
    // opened this one like a plain file would hang the run instead of failing an expectation.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // 8000 * 21 is 168000 frames, 21 seconds; the low rate and 16 bits keep so long a file small.
    auto tooLong = writeWav ("long.wav", 1, 8000.0, 8000 * 21, 16);
    auto lowRate = writeWav ("rate4k.wav", 1, 4000.0, 4000, 16);
    auto empty = writeWav ("empty.wav", 2, 44100.0, 0);

    for (const auto& hostile : { nanFile, truncated, oversized, text, directory, fifo, tooLong, lowRate, empty,
                                 folder.getChildFile ("missing.wav") })
    {
        const auto result = reverb.loadUserResponse (hostile);
        EXPECT_FALSE (result.wasOk()) << hostile.getFileName();
        EXPECT_TRUE (result.getErrorMessage().contains (hostile.getFileName())) << result.getErrorMessage();
        const std::lock_guard<std::mutex> guard (reverb.getResponseLock());
        EXPECT_EQ (reverb.getResponse (4), kept) << hostile.getFileName();
    }
    fifo.deleteFile();
}

TEST (Reverb, AResponseDecodedWhenFirstChosenIsShapedAsOneDecodedUpFront)
{
    // The reverb decodes an embedded response when it is first chosen; chosen
    // after the room size was set, it is shaped as a response decoded up front.
    QNReverbV1 reverb;
    reverb.prepareToPlay (48000.0, 256);
    reverb.setRoomSize (60);
    // Neither index is the starting one, 2, so each is chosen here for the first time.
    for (int index : { 0, 3 })
    {
        const int loads = reverb.getNumLoads();
        reverb.setResponseIndex (index);
        EXPECT_EQ (reverb.getNumLoads(), loads + 1) << index;

        const auto& e = embeddedResponses[index];
        QNIRData upFront (e.data, (size_t) e.size, QNReverbV1::leadInLength);
        upFront.setRoomSize (60);
        // Held until the comparison is done, because chosen refers to a buffer inside the reverb's
        // own response.
        const std::lock_guard<std::mutex> guard (reverb.getResponseLock());
        const auto& chosen = reverb.getResponse (index)->current();
        // The lengths must match before memcmp, which would otherwise read past the shorter
        // buffer. The comparison is bit for bit, with no tolerance.
        ASSERT_EQ (chosen.getNumSamples(), upFront.current().getNumSamples()) << index;
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (0, std::memcmp (chosen.getReadPointer (c), upFront.current().getReadPointer (c),
                                       sizeof (float) * (size_t) chosen.getNumSamples()))
                << index;
    }
}

TEST (Reverb, APreDelayIsSilenceInFrontOfTheStoredResponse)
{
    // The response keeps its own samples only; the engine gets the pre-delay's
    // silence in front of them, at most the lead-in long.
    QNReverbV1 reverb;
    reverb.prepareToPlay (44100.0, 256);
    auto made = stereoImpulseResponse();
    EXPECT_EQ (made->base.getNumSamples(), 2000);
    reverb.installUserResponse (std::move (made));
    reverb.setResponseIndex (QNReverbV1::userIndex);

    juce::AudioBuffer<float> in (2, 256), out (2, 256);
    in.clear();
    struct Case
    {
        int ms, silence;
    };
    // The expected engine sizes are 2440, 2000 and leadInLength + 2000 samples. The last case asks
    // for 2.5 seconds and is cut to the lead-in.
    for (const auto& c : { Case { 10, 440 }, Case { 0, 0 }, Case { 2500, QNReverbV1::leadInLength } })
    {
        reverb.setPreDelayMs (c.ms);
        // The engine is built on the queue's thread and taken over at a block start.
        for (int i = 0; i < 20000 && reverb.getCurrentResponseSize() != c.silence + 2000; ++i)
        {
            juce::dsp::AudioBlock<const float> input (in);
            juce::dsp::AudioBlock<float> output (out);
            reverb.process (input, output);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        EXPECT_EQ (reverb.getCurrentResponseSize(), c.silence + 2000) << c.ms << " ms";
    }
}

TEST (Reverb, AReverbPreparedOnlyByItsOwnerSoundsAsOnePreparedWhenBuilt)
{
    // Left unprepared when built, the reverb builds its engine in its first
    // preparation (no block needed to take it over) and then sounds as a
    // reverb prepared at construction and then at the owner's rate.
    QNReverbV1 upFront, atRate (nullptr, false);
    EXPECT_FALSE (atRate.isReady());
    EXPECT_EQ (atRate.getNumLoads(), 0) << "nothing is handed to the engine before a rate";

    std::vector<float> outputs[2];
    int which = 0;
    for (auto* reverb : { &upFront, &atRate })
    {
        reverb->prepareToPlay (48000.0, 256);
        EXPECT_TRUE (reverb->isReady());
        // No block has been processed yet, so the engine must already be in place when
        // prepareToPlay returns.
        EXPECT_GT (reverb->getCurrentResponseSize(), 1);
        reverb->setOn (true);
        juce::AudioBuffer<float> in (2, 256), out (2, 256);
        // 30 blocks of 256 frames make 7680 frames per channel. The sine's phase runs on across
        // blocks, and the right channel is shifted by one radian so that swapped channels would
        // show.
        for (int b = 0; b < 30; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    in.setSample (c, i, 0.3f * std::sin (0.05f * (float) (b * 256 + i) + (float) c));
            juce::dsp::AudioBlock<const float> input (in);
            juce::dsp::AudioBlock<float> output (out);
            reverb->process (input, output);
            for (int c = 0; c < 2; ++c)
                outputs[which].insert (outputs[which].end(), out.getReadPointer (c), out.getReadPointer (c) + 256);
        }
        ++which;
    }
    EXPECT_EQ (upFront.getCurrentResponseSize(), atRate.getCurrentResponseSize());
    // Rules out a hollow match in which both reverbs return silence. The comparison after it is
    // exact, sample by sample.
    EXPECT_NE (outputs[1], std::vector<float> (outputs[1].size(), 0.0f));
    ASSERT_EQ (outputs[0], outputs[1]);
}

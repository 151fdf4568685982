// Loading an amplifier preset (every amplifier, cabinet and pedal row) and a
// reverb preset whose user response is a 4 s stereo WAV file, on the message
// thread of a prepared instance. The baseline is the guarded parse of the
// same amplifier preset alone.

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "LocalAppInfo.h"
#include "PluginProcessor.h"
#include "QNFxModuleV1.h"
#include "QNGPresetReader.h"
#include "QNGuardedXml.h"
#include "QNProperty.h"
#include "support/BenchHelpers.h"
#include "support/BenchRoot.h"
#include "SettingsInstall.h"
#include "TempRoot.h"

#include <cstdlib>

namespace
{
juce::File root;

juce::File ampPresetFile (QNGParameterList& list)
{
    juce::XmlElement amp ("amp");
    amp.setAttribute ("Ver", "1.0");
    for (auto i : QNGRows::all())
        if (QNGPresetReader::isAmpPresetRow (i))
        {
            auto* e = amp.createNewChildElement ("Parameter");
            e->setAttribute ("Name", list.getParam (i)->name);
            e->setAttribute ("Value", list.convertParameterToString (i, list.getParameter (i)));
            e->setAttribute ("Index", QNGRows::indexOf (i));
        }
    auto file = root.getChildFile ("bench.gamp");
    amp.writeTo (file);
    return file;
}

void BM_LoadAmpPreset (benchmark::State& state)
{
    OrvoAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    auto& list = p.getParameterList();
    const auto path = ampPresetFile (list).getFullPathName();
    for (auto _ : state)
        if (list.loadAmpPreset (path).failed())
            state.SkipWithError ("the preset was refused");
}
BENCHMARK (BM_LoadAmpPreset)->Unit (benchmark::kMillisecond);

/** The baseline: only the guarded read and parse of the same file. */
void BM_ParseAmpPreset (benchmark::State& state)
{
    OrvoAudioProcessor p;
    const auto file = ampPresetFile (p.getParameterList());
    for (auto _ : state)
    {
        auto parsed = QNGuardedXml::parseFile (file, QNGuardedXml::Kind::state);
        benchmark::DoNotOptimize (parsed.root.get());
    }
}
BENCHMARK (BM_ParseAmpPreset)->Unit (benchmark::kMillisecond);

/** A reverb preset playing a 4 s user response: the file is read, shaped and
    handed to the convolution every time (two files alternate, so neither is
    taken as already loaded). */
void BM_LoadReverbPresetWithUserResponse (benchmark::State& state)
{
    OrvoAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    auto& list = p.getParameterList();
    juce::String presets[2];
    for (int k = 0; k < 2; ++k)
    {
        auto wavFile = root.getChildFile ("response" + juce::String (k) + ".wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (wavFile), 48000.0, 2, 24, {}, 0));
        juce::AudioBuffer<float> b (2, 4 * 48000);
        juce::Random random (k + 1);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (c, i, (random.nextFloat() - 0.5f) * std::exp (-(float) i / 24000.0f));
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
        writer.reset();
        auto preset = list.createXmlForReverb();
        preset->getChildByName ("third_IR")->setAttribute ("path", wavFile.getFullPathName());
        for (auto* e : preset->getChildWithTagNameIterator ("Parameter"))
            if (e->getStringAttribute ("Name") == "FX-Reverb-IRType")
                e->setAttribute ("Value", 4.0);
        auto file = root.getChildFile ("bench" + juce::String (k) + ".fxreverbstate");
        preset->writeTo (file);
        presets[k] = file.getFullPathName();
    }
    int k = 0;
    for (auto _ : state)
        if (list.loadFXPreset (presets[k++ & 1], presetReverb).failed())
            state.SkipWithError ("the preset was refused");
}
BENCHMARK (BM_LoadReverbPresetWithUserResponse)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    return runBenchmarksInTemporaryRoot (argc, argv, [] {
        writeEmptyAppSettings();
        root = TempRoot::get();
    });
}

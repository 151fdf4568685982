// "Metal Treble" through the real bundle: a state document selects the model
// (its selector has no host parameter), and a note played through it comes
// out finite, bounded, audible and without an opening burst, and unlike the
// default model's sound.

#include <gtest/gtest.h>

#include "QNStateChunk.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace metal_treble_host {
/** One note from 0.25 s to 0.75 s at 48 kHz, loading and saving the given
    states (either may be empty); the left channel. */
std::vector<float> renderNote(const juce::File &stateIn,
                              const juce::File &stateOut) {
  HostInstall::sines();
  const auto midi = HostInstall::midiFile(
      "metal-treble.mid", {{480, 0x90, 45, 120}, {1440, 0x80, 45, 0}});
  const auto out = TempRoot::get().getChildFile("metal-treble.wav");
  out.deleteFile();
  juce::StringArray args{"render",
                         "--bundle",
                         HostRunner::bundle(),
                         "--midi",
                         midi.getFullPathName(),
                         "--out",
                         out.getFullPathName(),
                         "--rate",
                         "48000",
                         "--block",
                         "256",
                         "--tempo",
                         "120",
                         "--seconds",
                         "1.2",
                         "--wait",
                         "20"};
  if (stateIn != juce::File())
    args.addArray({"--state-in", stateIn.getFullPathName()});
  if (stateOut != juce::File())
    args.addArray({"--state-out", stateOut.getFullPathName()});
  const auto r = HostRunner::run(args);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  auto reader = HostRunner::openWav(out);
  if (reader == nullptr) {
    ADD_FAILURE() << r.output;
    return {};
  }
  juce::AudioBuffer<float> b((int)reader->numChannels,
                             (int)reader->lengthInSamples);
  reader->read(&b, 0, b.getNumSamples(), 0, true, true);
  return {b.getReadPointer(0), b.getReadPointer(0) + b.getNumSamples()};
}

/** A saved state with the amplifier model replaced. */
juce::File withModel(const juce::File &base, const juce::String &model) {
  juce::MemoryBlock saved, chunk;
  base.loadFileAsData(saved);
  auto hostDoc = juce::AudioProcessor::getXmlFromBinary(saved.getData(),
                                                        (int)saved.getSize());
  auto *component =
      hostDoc != nullptr ? hostDoc->getChildByName("IComponent") : nullptr;
  if (component == nullptr ||
      !chunk.fromBase64Encoding(component->getAllSubText().trim()))
    return {};
  auto doc = QNStateChunk::unwrap(chunk.getData(), (int)chunk.getSize());
  if (doc == nullptr)
    return {};
  bool found = false;
  for (auto *e : doc->getChildWithTagNameIterator("Parameter"))
    if (e->getStringAttribute("Name") == "AMP-Type-Index") {
      EXPECT_NE(e->getStringAttribute("Value"), model)
          << "the default state already holds it";
      e->setAttribute("Value", model);
      found = true;
    }
  EXPECT_TRUE(found);
  QNStateChunk::wrap(*doc, chunk);
  component->deleteAllTextElements();
  component->addTextElement(chunk.toBase64Encoding());
  juce::MemoryBlock out;
  juce::AudioProcessor::copyXmlToBinary(*hostDoc, out);
  auto f = TempRoot::get().getChildFile("metal-treble.state");
  f.replaceWithData(out.getData(), out.getSize());
  return f;
}

double peakOf(const std::vector<float> &x, size_t from, size_t to) {
  double p = 0.0;
  for (size_t i = from; i < std::min(to, x.size()); ++i)
    p = std::max(p, (double)std::abs(x[i]));
  return p;
}
} // namespace metal_treble_host

using namespace metal_treble_host;

TEST(MetalTrebleHost, AStateSelectsTheModelAndANotePlaysThroughIt) {
  const auto base = TempRoot::get().getChildFile("metal-treble-base.state");
  const auto other = renderNote({}, base); // the default model
  const auto treble = renderNote(withModel(base, "Metal Treble"), {});
  ASSERT_FALSE(treble.empty());
  ASSERT_EQ(treble.size(), other.size());
  for (float v : treble)
    ASSERT_TRUE(std::isfinite(v));

  const double opening = metal_treble_host::peakOf(treble, 12000, 14400),
               held = metal_treble_host::peakOf(treble, 14400, 36000);
  EXPECT_GT(held, 1e-3) << "the note is heard";
  EXPECT_LE(opening, held * 1.5) << "no opening burst";
  EXPECT_LT(metal_treble_host::peakOf(treble, 0, 12000), 1e-4)
      << "silence before the note";
  EXPECT_LT(metal_treble_host::peakOf(treble, 0, treble.size()), 4.0);

  double difference = 0.0, energy = 0.0;
  for (size_t i = 12000; i < 36000; ++i) {
    difference += std::pow((double)treble[i] - other[i], 2.0);
    energy += std::pow((double)other[i], 2.0);
  }
  EXPECT_GT(10.0 * std::log10(difference / std::max(energy, 1e-30)), -20.0)
      << "the model is heard";
}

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
  return HostRunner::renderLeft(args, out);
}

/** A saved state with the amplifier model replaced. */
juce::File withModel(const juce::File &base, const juce::String &model) {
  auto f = TempRoot::get().getChildFile("metal-treble.state");
  bool found = false;
  const bool written = HostedBundle::editSavedState(
      base, f, [&](juce::XmlElement &doc) {
        for (auto *e : doc.getChildWithTagNameIterator("Parameter"))
          if (e->getStringAttribute("Name") == "AMP-Type-Index")
          {
            EXPECT_NE(e->getStringAttribute("Value"), model)
                << "the default state already holds it";
          }
        found = HostedBundle::setRow(doc, "AMP-Type-Index", model);
      });
  EXPECT_TRUE(found);
  return written ? f : juce::File();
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

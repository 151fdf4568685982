/*
 * Checks that a plug-in state survives the trip through a host: it is restored before playing,
 * heard in the sound and saved again unchanged. Both tests take the same path. A first render
 * writes a state file, its XML document is edited, the edited document is wrapped as a new state
 * file, and a second render loads that file with "--state-in". The document edited in memory then
 * serves as the expected value for the one the second render saves.
 */
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "QNStateChunk.h"
#include "host/EditorSession.h"
#include "host/HostInstall.h"
#include "host/HostRunner.h"
#include "support/SineFrequency.h"
#include "HostParamArg.h"

#include <cmath>

namespace statehost
{
/** A host state file carrying a plug-in document. */
juce::File hostStateWith (const juce::String& name, const juce::XmlElement& document)
{
    const auto saved = HostedBundle::hostState (document);
    auto file = TempRoot::get().getChildFile (name);
    file.replaceWithData (saved.getData(), saved.getSize());
    return file;
}

struct Render
{
    juce::String output;
    // Samples of channel 0 only. Stays empty when the output file can't be opened, so a test that
    // measures sound checks for that first.
    std::vector<float> left;
    juce::File stateOut;
};

// The expectation on the exit code is non-fatal, since gtest's fatal assertions need a function
// returning void. A failed run therefore still returns a result, and the caller has to check what
// it uses.
Render render (const juce::String& name, const juce::File& midi, const juce::StringArray& extra)
{
    Render result;
    const auto wav = TempRoot::get().getChildFile (name + ".wav");
    result.stateOut = TempRoot::get().getChildFile (name + ".state");
    juce::StringArray args { "render", "--bundle", HostRunner::bundle(), "--midi", midi.getFullPathName(),
                             "--out", wav.getFullPathName(), "--rate", "48000", "--block", "512", "--tempo", "120",
                             "--seconds", "1.5", "--wait", "90", "--param", paramArg (QNGRow::ampEnabled, 0.0f),
                             "--state-out", result.stateOut.getFullPathName() };
    args.addArray (extra);
    auto r = HostRunner::run (args);
    EXPECT_EQ (r.exitCode, 0) << r.output;
    result.output = r.output;
    if (auto reader = HostRunner::openWav (wav))
    {
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
        result.left.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
    }
    return result;
}

float peak (const std::vector<float>& x)
{
    float p = 0.0f;
    for (auto v : x)
        p = std::max (p, std::abs (v));
    return p;
}

// Changes the value as text in each top-level Parameter whose Name matches. A name without a match
// leaves the document as it was and reports nothing.
void setParameter (juce::XmlElement& doc, const juce::String& name, const juce::String& value)
{
    for (auto* e : doc.getChildWithTagNameIterator ("Parameter"))
        if (e->getStringAttribute ("Name") == name)
            e->setAttribute ("Value", value);
}
} // namespace statehost

// A saved state sets rows that only the engine acts on; the host restores it
// before it prepares processing, and the engine plays with them.
TEST (StateHost, RestoredEngineRowsPlay)
{
    HostInstall::sines();
    // A soft note 69 at beat 0.5 (0.25 s), released at beat 2.5.
    auto midi = HostInstall::midiFile ("state-a4.mid", { { 480, 0x90, 69, 30 }, { 2400, 0x80, 69, 0 } });
    auto plain = statehost::render ("state-plain", midi, {});
    ASSERT_FALSE (plain.left.empty());
    auto document = editorsession::stateDocument (plain.stateOut);
    ASSERT_NE (document, nullptr);

    statehost::setParameter (*document, "Master Tune", "450");
    statehost::setParameter (*document, "Vel Sensitivity", "25");
    const auto state = statehost::hostStateWith ("tuned.state", *document);
    auto tuned = statehost::render ("state-tuned", midi, { "--state-in", state.getFullPathName() });
    ASSERT_FALSE (tuned.left.empty());

    const double rate = 48000.0;
    // The note starts at 0.25 s, frame 12000. The window skips its first 0.1 s and ends at frame
    // 60000, which is 1.25 s, where the key is released.
    const double f = sineFrequency (tuned.left, rate, 12000 + 4800, 12000 + 48000);
    // The deviation is in cents: 2 cents at 450 Hz is about 0.5 Hz, while a tone at 440 Hz would
    // give about -39 and fail.
    EXPECT_NEAR (1200.0 * std::log2 (f / 450.0), 0.0, 2.0) << f;
    // With a quarter of the sensitivity a soft note plays much louder.
    EXPECT_GT (statehost::peak (tuned.left), 1.5f * statehost::peak (plain.left));

    // The host reads back what it restored.
    auto back = editorsession::stateDocument (tuned.stateOut);
    ASSERT_NE (back, nullptr);
    // Comparing the serialized text makes the order of elements and attributes count, as well as
    // the exact spelling of each value.
    EXPECT_EQ (back->toString(), document->toString());
}

// Everything a state carries survives the host's restore and save.
TEST (StateHost, AStateComesBackWhole)
{
    HostInstall::sines();
    auto midi = HostInstall::midiFile ("state-none.mid", { { 0, 0x90, 69, 100 }, { 480, 0x80, 69, 0 } });
    auto first = statehost::render ("state-first", midi, {});
    auto document = editorsession::stateDocument (first.stateOut);
    ASSERT_NE (document, nullptr);

    statehost::setParameter (*document, "M-Pan", "-12.345678");
    statehost::setParameter (*document, "AMP-Cabinet Type Index", "4x12-60B");
    statehost::setParameter (*document, "S-Pattern Index", "5");
    if (auto* layer = document->getChildByName ("Layer"))
        layer->setAttribute ("Value", 101);
    // A new child is appended at the end, so it has to be taken out and put back at its sorted
    // place. Removing it with false keeps the element alive, and inserting it hands ownership back
    // to the document.
    auto* control = document->createNewChildElement ("Control");
    control->setAttribute ("ID", 30);
    control->setAttribute ("Parameter", "M-Pan");
    // Controls come in row order before the parameters in a saved document.
    document->removeChildElement (control, false);
    // Finds the index of the first Control with an ID above 30, or else of the first Parameter.
    // With Controls 7 and 64, next ends at 1 and the new one goes between them. The walk relies on
    // such an element being there to stop it.
    int next = 0;
    for (auto* e = document->getChildElement (0); ! e->hasTagName ("Parameter")
                                                   && ! (e->hasTagName ("Control") && e->getIntAttribute ("ID") > 30);
         e = document->getChildElement (++next))
    {
    }
    document->insertChildElement (control, next);
    if (auto* chords = document->getChildByName ("Chords"))
        chords->setAttribute ("Author", "Someone");
    if (auto* riff = document->getChildByName ("Riff"))
        riff->setAttribute ("Tempo", 97);
    const auto state = statehost::hostStateWith ("whole.state", *document);

    auto second = statehost::render ("state-second", midi, { "--state-in", state.getFullPathName() });
    auto back = editorsession::stateDocument (second.stateOut);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->toString(), document->toString());
}

/*
 * Makes a state file per amplifier model by cutting a state saved by the host down to the row that
 * names the model, and reuses files already in the temporary root, so the host need not render
 * again.
 */
#include "AmpModelStates.h"

#include "SavedHostState.h"
#include "TempRoot.h"

const juce::StringArray& AmpModelStates::models()
{
    static const juce::StringArray names { "57 Tweed", "65 Twang", "Jazz 120", "Lead 800", "Metal Treble", "Mesa Double" };
    return names;
}

juce::File AmpModelStates::state (const HostProgram& host, int model)
{
    const auto file = TempRoot::get().getChildFile ("amp-model-" + juce::String (model) + ".state");
    if (file.existsAsFile())
        return file;
    const bool written = SavedHostState::editSavedState (base (host), file, [model] (juce::XmlElement& doc) {
        SavedHostState::keepOnlyRows (doc, { { "AMP-Type-Index", models()[model] } });
    });
    return written ? file : juce::File();
}

juce::File AmpModelStates::base (const HostProgram& host)
{
    const auto file = TempRoot::get().getChildFile ("amp-model-base.state");
    // A 0.1 s render is enough, because only the state saved beside it is used.
    if (! file.existsAsFile())
        host.run ({ "render", "--bundle", host.bundle().getFullPathName(), "--out",
                    TempRoot::get().getChildFile ("amp-model-base.wav").getFullPathName(), "--seconds", "0.1",
                    "--state-out", file.getFullPathName() });
    return file;
}

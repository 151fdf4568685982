#pragma once

#include "QNStateChunk.h"
#include "host/HostRunner.h"
#include "host/HostedBundle.h"
#include "support/TempRoot.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Host states that select one amplifier model ("AMP-Type-Index", a row without
    a host parameter) and change nothing else, for renders through the bundle
    (--state-in, --state-at). */
struct AmpModelStates
{
    /** The six models, in the order of the row's values. */
    static const juce::StringArray& models()
    {
        static const juce::StringArray names { "57 Tweed", "65 Twang", "Jazz 120", "Lead 800", "Metal Treble", "Mesa Double" };
        return names;
    }

    /** The state file that switches to model (0..5); an empty File when the plug-in's state cannot be read. */
    static juce::File state (int model)
    {
        const auto file = TempRoot::get().getChildFile ("amp-model-" + juce::String (model) + ".state");
        if (file.existsAsFile())
            return file;
        const bool written = HostedBundle::editSavedState (base(), file, [model] (juce::XmlElement& doc) {
            HostedBundle::keepOnlyRows (doc, { { "AMP-Type-Index", models()[model] } });
        });
        return written ? file : juce::File();
    }

private:
    /** A state the plug-in saved after a short render: the frame the model states are cut from. */
    static juce::File base()
    {
        const auto file = TempRoot::get().getChildFile ("amp-model-base.state");
        if (! file.existsAsFile())
            HostRunner::run ({ "render", "--bundle", HostRunner::bundle(), "--out",
                               TempRoot::get().getChildFile ("amp-model-base.wav").getFullPathName(), "--seconds", "0.1",
                               "--state-out", file.getFullPathName() });
        return file;
    }
};

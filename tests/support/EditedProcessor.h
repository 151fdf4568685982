#pragma once

#include "PluginProcessor.h"

/** The instrument's processor with a plain editor of its own, so that the
    controller's tick and the audio thread's marks of bound controls see an
    open editor (createEditorIfNeeded) without the product's editor. */
class EditedProcessor : public OrvoAudioProcessor
{
public:
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return new Editor (*this); }

private:
    struct Editor : juce::AudioProcessorEditor
    {
        explicit Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (100, 100); }
    };
};

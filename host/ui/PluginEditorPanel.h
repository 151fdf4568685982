#pragma once

#include "MouseTransparentComponent.h"
#include "NativeEditorWatch.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quadrel
{
/** The plug-in page: a framed dark area holding the loaded plug-in's editor
    centred. A ring lights while a browser item is dragged over it. While the
    page is being resized the editor is out of the component tree; it comes
    back 250 ms after the last layout that moved it. While it is shown its
    native window is kept under it.
    Threading: message thread. */
class PluginEditorPanel : public MouseTransparentComponent,
                          private juce::Timer
{
public:
    PluginEditorPanel();
    ~PluginEditorPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void childrenChanged() override;

    /** Takes the new editor (it joins the panel at the next layout); deletes the previous one. */
    void setEditor (std::unique_ptr<juce::AudioProcessorEditor> newEditor);
    /** Gives the editor back, out of the panel; the caller deletes it. */
    std::unique_ptr<juce::AudioProcessorEditor> releaseEditor();
    /** The editor, or nullptr. */
    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    /** Lights or clears the drop ring, repainting when it changes. */
    void setDropHighlight (bool on);
    /** True while the drop ring is lit. */
    bool isDropHighlighted() const noexcept { return dropHighlight; }

private:
    void timerCallback() override;

    bool dropHighlight = false;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Rectangle<int> lastBounds;
    NativeEditorWatch nativeWatch;
};
} // namespace quadrel

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quadrel
{
/** Keeps a plug-in editor's own native window where its component is.
    A plug-in whose editor runs on a thread of its own may set its window's
    position after the host has placed it (typically back to the parent's
    corner); the host is not told, so the editor would stay drawn over the
    wrong part of the window. While watching, the native child window of the
    editor's size is put back under the component whenever it has drifted.
    Threading: message thread. */
class NativeEditorWatch : private juce::Timer
{
public:
    NativeEditorWatch() = default;
    ~NativeEditorWatch() override;

    /** Starts watching the editor (nullptr stops). */
    void watch (juce::Component* editor);
    /** Puts the editor's native window back now if it has drifted; true when it moved it. */
    bool placeNow();

private:
    void timerCallback() override;

    juce::Component::SafePointer<juce::Component> watched;
    void* display = nullptr;
};
} // namespace quadrel

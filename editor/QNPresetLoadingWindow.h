#pragma once

#include "QNPresetManager.h"
#include "QNWindowWhite.h"

#include <memory>

class PresetContent;
class QNGParameterList;

/** The preset browser window of the whole-instrument (kind 0), effect
    (1 to 4) and amplifier (10) kinds: a white window titled "presetWindow",
    always on top, at least 1000 x 400 and at most its monitor, holding the
    kind's browser list (GlobalPresetContent 1320 x 420, FXPresetContent
    820 x 420; other kinds get none). Its change message, sent by the list
    after a double-click load, goes to the listener given. Closing hides it.
    Threading: message thread. */
class QNPresetLoadingWindow : public QNWindowWhite,
                              public juce::ChangeBroadcaster
{
public:
    QNPresetLoadingWindow (juce::ChangeListener* listener, QNGParameterList* list, PresetType kind);
    ~QNPresetLoadingWindow() override;

    /** The browser list; null for a kind without one. */
    std::unique_ptr<PresetContent> content;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNPresetLoadingWindow)
};

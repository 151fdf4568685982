#pragma once

#include "QNWindowWhite.h"
#include "RiffPresetContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QNGParameterList;

/** The riff browser window: a white window titled "presetWindow", always on
    top, from 800 x 400 up to its monitor, holding the riff browser
    (RiffPresetContent, 1220 x 420). After a double-click load its change
    message goes to the listener given (the riff page). Closing hides it;
    the browser keeps its folder, filters, search and sorting meanwhile.

    Threading: message thread. */
class QNRiffLoadWindowV1 : public QNWindowWhite,
                           public juce::ChangeBroadcaster
{
public:
    QNRiffLoadWindowV1 (juce::ChangeListener* listener, QNGParameterList* list);
    ~QNRiffLoadWindowV1() override;

    /** The browser; null when the plug-in has no riff preset manager. */
    std::unique_ptr<RiffPresetContent> content;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNRiffLoadWindowV1)
};

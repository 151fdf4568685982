#pragma once

#include "PresetBrowserWindow.h"
#include "RiffPresetContent.h"

class QNGParameterList;

/** The riff browser window (800 x 400 at the least), holding the riff
    browser (RiffPresetContent, 1220 x 420). After a double-click load its
    change message goes to the listener given (the riff page). The browser
    keeps its folder, filters, search and sorting while the window is hidden.

    Threading: message thread. */
class QNRiffLoadWindowV1 : public PresetBrowserWindow<RiffPresetContent>
{
public:
    QNRiffLoadWindowV1 (juce::ChangeListener* listener, QNGParameterList* list);
};

#pragma once

#include "PresetBrowserWindow.h"
#include "PresetContent.h"

class QNGParameterList;

/** The preset browser window of the whole-instrument (kind 0), effect
    (1 to 4) and amplifier (10) kinds, 1000 x 400 at the least, holding the
    kind's browser list (GlobalPresetContent 1320 x 420, FXPresetContent
    820 x 420; other kinds get none).
    Threading: message thread. */
class QNPresetLoadingWindow : public PresetBrowserWindow<PresetContent>
{
public:
    QNPresetLoadingWindow (juce::ChangeListener* listener, QNGParameterList* list, PresetType kind);
};

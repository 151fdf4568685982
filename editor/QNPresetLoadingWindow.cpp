/*
 * Opens a preset browser window and picks its content from the preset kind, using the list's
 * preset manager for that kind.
 */
#include "QNPresetLoadingWindow.h"

#include "FXPresetContent.h"
#include "GlobalPresetContent.h"
#include "LocalParameters.h"

QNPresetLoadingWindow::QNPresetLoadingWindow (juce::ChangeListener* listener, QNGParameterList* list, PresetType kind)
    : PresetBrowserWindow (listener)
{
    // Without a list or a manager no content is made, yet holdContent still runs below.
    auto* manager = list != nullptr ? list->files().getPresetManager (kind) : nullptr;
    if (manager != nullptr)
    {
        if (kind == presetGlobal)
            content = std::make_unique<GlobalPresetContent> (this, list, kind, *manager);
        else if (kind == presetCompressor || kind == presetEcho || kind == presetEQ || kind == presetReverb || kind == presetAmp)
            content = std::make_unique<FXPresetContent> (this, list, kind, *manager);
    }
    holdContent (1000);
}

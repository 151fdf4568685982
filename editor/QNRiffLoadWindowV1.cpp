/*
 * Builds the riff browser window, creating its content only if a list is given and supplies a riff
 * preset manager.
 */
#include "QNRiffLoadWindowV1.h"

#include "LocalParameters.h"

QNRiffLoadWindowV1::QNRiffLoadWindowV1 (juce::ChangeListener* listener, QNGParameterList* list)
    : PresetBrowserWindow (listener)
{
    if (auto* manager = list != nullptr ? list->files().getPresetManager (presetRiff) : nullptr)
        content = std::make_unique<RiffPresetContent> (this, list, *manager);
    holdContent (800);
}

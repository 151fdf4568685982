#include "QNPresetLoadingWindow.h"

#include "FXPresetContent.h"
#include "GlobalPresetContent.h"
#include "LocalParameters.h"
#include "QNLookAndFeelWhite.h"

QNPresetLoadingWindow::QNPresetLoadingWindow (juce::ChangeListener* listener, QNGParameterList* list, PresetType kind)
    : QNWindowWhite ("presetWindow", true, true)
{
    if (listener != nullptr)
        addChangeListener (listener);
    auto* manager = list != nullptr ? list->files().getPresetManager (kind) : nullptr;
    if (manager != nullptr)
    {
        if (kind == presetGlobal)
            content = std::make_unique<GlobalPresetContent> (this, list, kind, *manager);
        else if (kind == presetCompressor || kind == presetEcho || kind == presetEQ || kind == presetReverb || kind == presetAmp)
            content = std::make_unique<FXPresetContent> (this, list, kind, *manager);
    }
    if (content != nullptr)
        setContentNonOwned (content.get(), true);
    setAlwaysOnTop (true);
    const auto area = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    const auto monitor = area != nullptr ? area->totalArea : juce::Rectangle<int> (0, 0, 4096, 4096);
    setResizeLimits (1000, 400, monitor.getWidth(), monitor.getHeight());
    setLookAndFeel (&QNLookAndFeelWhite::getDefault());
}

QNPresetLoadingWindow::~QNPresetLoadingWindow()
{
    clearContentComponent();
    content.reset();
}

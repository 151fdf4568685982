#include "QNRiffLoadWindowV1.h"

#include "LocalParameters.h"
#include "QNLookAndFeelWhite.h"

QNRiffLoadWindowV1::QNRiffLoadWindowV1 (juce::ChangeListener* listener, QNGParameterList* list)
    : QNWindowWhite ("presetWindow", true, true)
{
    if (listener != nullptr)
        addChangeListener (listener);
    if (auto* manager = list != nullptr ? list->files().getPresetManager (presetRiff) : nullptr)
    {
        content = std::make_unique<RiffPresetContent> (this, list, *manager);
        setContentNonOwned (content.get(), true);
    }
    setAlwaysOnTop (true);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    const auto monitor = display != nullptr ? display->totalArea : juce::Rectangle<int> (0, 0, 4096, 4096);
    setResizeLimits (800, 400, monitor.getWidth(), monitor.getHeight());
    setLookAndFeel (&QNLookAndFeelWhite::getDefault());
}

QNRiffLoadWindowV1::~QNRiffLoadWindowV1()
{
    clearContentComponent();
    content.reset();
    setLookAndFeel (nullptr);
}

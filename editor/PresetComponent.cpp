#include "PresetComponent.h"

#include "FXPresetSaveDialog.h"
#include "GlobalPresetSaveDialog.h"
#include "LocalParameters.h"
#include "PresetContent.h"
#include "QNPrompt.h"
#include "WindowPlacement.h"

using windowplacement::centreOnMainDisplay;

PresetComponent::PresetComponent (QNGParameterList* list, PresetType kind, QNInstrument* inst)
    : PresetComponentBase (list, kind, nullptr, false), instrument (inst)
{
    jassert (presetManager != nullptr);
    loadingWindow = std::make_unique<QNPresetLoadingWindow> (this, list, kind);
    loadingWindow->setVisible (false);
    if (presetManager != nullptr)
        presetManager->addActionListener (this);
    showCurrentName();
}

PresetComponent::~PresetComponent()
{
    if (presetManager != nullptr)
        presetManager->removeActionListener (this);
    if (loadingWindow != nullptr)
        loadingWindow->removeFromDesktop();
    loadingWindow.reset();
    if (saveDialog != nullptr)
        saveDialog->removeFromDesktop();
    saveDialog.reset();
}

bool PresetComponent::dialogsOnTop() const
{
    return parameterList == nullptr || parameterList->userSettings().dialogsOnTop;
}

void PresetComponent::showCurrentName()
{
    if (presetManager != nullptr)
        setDisplayedName (presetManager->current.name);
}

void PresetComponent::buttonClicked (juce::Button* button)
{
    buttonClickedWithManager (button);
}

void PresetComponent::buttonClickedWithManager (juce::Button* button)
{
    if (presetManager == nullptr)
        return;
    if (button == nextButton.get() || button == prevButton.get())
        step (button == nextButton.get());
    else if (button == saveButton.get())
        openSaveDialog();
    else if (button == loadButton.get())
        openBrowser();
}

void PresetComponent::step (bool forwards)
{
    const auto next = forwards ? presetManager->getNextPreset() : presetManager->getPrevPreset();
    if (next.second.isNotEmpty())
        if (const auto result = presetManager->loadPreset (next.second); result.failed())
            QNPrompt::getCurrent().showMessage ("Warning", juce::File (next.second).getFileNameWithoutExtension() + ": " + result.getErrorMessage(), {});
    showCurrentName();
}

void PresetComponent::openSaveDialog()
{
    if (saveDialog != nullptr)
        saveDialog->removeFromDesktop();
    if (presetType == presetGlobal)
        saveDialog = std::make_unique<GlobalPresetSaveDialog> (this, parameterList, instrument);
    else
        saveDialog = std::make_unique<FXPresetSaveDialog> (this, parameterList, presetType);
    saveDialog->setAlwaysOnTop (dialogsOnTop());
    saveDialog->setOpaque (false);
    saveDialog->addToDesktop (juce::ComponentPeer::windowHasCloseButton);
    centreOnMainDisplay (*saveDialog);
    saveDialog->setVisible (true);
    saveDialog->toFront (true);
    saveDialog->beginNameEdit();
}

void PresetComponent::openBrowser()
{
    auto* content = loadingWindow->content.get();
    if (content == nullptr)
        return;
    content->rescan();
    loadingWindow->setAlwaysOnTop (dialogsOnTop());
    centreOnMainDisplay (*loadingWindow);
    loadingWindow->showInFront();
    // The scan that made the notices may be an earlier one (the manager's
    // first, when the instrument started): what was never told is told now.
    content->showScanNotices();
}

void PresetComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == loadingWindow.get() || (saveDialog != nullptr && source == saveDialog.get()))
        showCurrentName();
}

void PresetComponent::actionListenerCallback (const juce::String& message)
{
    if (message == "0")
        showCurrentName();
    else if (message.startsWith ("6:"))
        QNPrompt::getCurrent().showMessage ("Warning", message.substring (2), {});
}

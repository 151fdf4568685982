/*
 * Builds a resizable window around a sample editor it owns and decides when a close press may go
 * ahead. The constructor lends the editor to the window as content, so the destructor detaches it
 * before deleting it. A close press ends in a change message, sent at once or from the prompt's
 * callback, and the asking flag spans the time between.
 */
#include "QNSampleEditorWindowV1.h"

#include "LocalParameters.h"
#include "QNLookAndFeelWhite.h"
#include "QNPrompt.h"
#include "QNSampleEditor.h"

QNSampleEditorWindowV1::QNSampleEditorWindowV1 (QNGParameterList* list, QNInstrument* instrument)
    : QNWindowWhite ("Edit", true, true), parameterList (list)
{
    setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    editor = std::make_unique<QNSampleEditor> (this, list, instrument);
    setContentNonOwned (editor.get(), true);

    const auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // Without a display, the limits and the centre come from a 1600 x 1200 area, centred on 800,
    // 600.
    const auto area = main != nullptr ? main->userArea : juce::Rectangle<int> (0, 0, 1600, 1200);
    setResizable (true, false);
    setResizeLimits (550, 300, area.getWidth(), area.getHeight());
    setCentrePosition (area.getCentre());
    setAlwaysOnTop (list != nullptr && list->userSettings().dialogsOnTop);
}

QNSampleEditorWindowV1::~QNSampleEditorWindowV1()
{
    clearContentComponent();
    editor.reset();
    setLookAndFeel (nullptr);
}

void QNSampleEditorWindowV1::closeButtonPressed()
{
    if (asking)
        return;
    if (parameterList == nullptr || parameterList->files().tuneSaved)
    {
        sendChangeMessage();
        return;
    }
    // "Yes" closes and leaves the edits unsaved: nothing was written, so the
    // bar keeps its "*" and a later load still asks before replacing them.
    asking = true;
    // The window may be gone when the answer comes; the pointer then reads null and the answer is
    // dropped.
    juce::Component::SafePointer<QNSampleEditorWindowV1> self (this);
    QNPrompt::getCurrent().askYesNo ({}, juce::translate ("EditUnsavedWarning"),
                                        [self] (int answer)
                                        {
                                            if (self == nullptr)
                                                return;
                                            // Cleared for either answer, so after a "No" the next
                                            // close press asks again.
                                            self->asking = false;
                                            if (answer != 0)
                                                self->sendChangeMessage();
                                        });
}

/*
 * Keeps the open assignment windows in one process-wide array that owns them, next to a count of
 * open editors. The first editor installs the opener that bound controls use to reach open(), and
 * the last one to close removes it. A window closed by the user is hidden at once and deleted from
 * a later message, while closeFor() deletes directly.
 */
#include "QNAutomationWindowV1.h"

#include "QNAutomationControl.h"
#include "QNLookAndFeelWhite.h"

namespace
{
juce::OwnedArray<QNAutomationWindowV1>& windows()
{
    static juce::OwnedArray<QNAutomationWindowV1> open;
    return open;
}

int& openEditors()
{
    static int count = 0;
    return count;
}
} // namespace

QNAutomationWindowV1::QNAutomationWindowV1 (QNParameterList* list, QNParamRow parameter)
    : QNWindowWhite ("CPC", true, true)
{
    setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    content = std::make_unique<QNAutomationContentV1> (list, parameter);
    content->onDone = [this] { closeLater(); };
    // The window keeps only a plain pointer and takes its size from the content, which the member
    // continues to own.
    setContentNonOwned (content.get(), true);

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* main = displays.getPrimaryDisplay();
    const auto area = main != nullptr ? main->userArea : juce::Rectangle<int> (0, 0, 1600, 1200);
    setResizable (true, false);
    setResizeLimits (380, 400, area.getWidth(), area.getHeight());
    setCentrePosition (area.getCentre());
    setAlwaysOnTop (true);
}

QNAutomationWindowV1::~QNAutomationWindowV1()
{
    if (isCurrentlyModal (false))
        exitModalState (0);
    // The window must let go of its pointer before the content is deleted.
    clearContentComponent();
    content.reset();
    setLookAndFeel (nullptr);
}

void QNAutomationWindowV1::closeButtonPressed()
{
    closeLater();
}

void QNAutomationWindowV1::closeLater()
{
    // A button of the content is still in its click when it asks to close.
    if (isCurrentlyModal (false))
        exitModalState (0);
    setVisible (false);
    juce::Component::SafePointer<QNAutomationWindowV1> self (this);
    // closeFor() may delete the window before this message arrives; the safe pointer is then null
    // and nothing is removed twice.
    juce::MessageManager::callAsync ([self] {
        if (self != nullptr)
            windows().removeObject (self.getComponent());
    });
}

QNAutomationWindowV1* QNAutomationWindowV1::open (QNAutomationControl& control)
{
    if (control.paramList == nullptr || control.boundParam == nullptr)
        return nullptr;
    auto* window = windows().add (new QNAutomationWindowV1 (control.paramList, control.paramIndex));
    window->setVisible (true);
    // The last argument leaves deletion to the array; deleting on dismissal as well would free the
    // window twice.
    window->enterModalState (true, nullptr, false);
    return window;
}

void QNAutomationWindowV1::closeFor (QNParameterList* list)
{
    auto& open = windows();
    // Runs backwards, because a removal moves the later entries down.
    for (int i = open.size(); --i >= 0;)
        if (list == nullptr || open[i]->content->getParameterList() == list)
            open.remove (i);
}

juce::Array<QNAutomationWindowV1*> QNAutomationWindowV1::openWindows()
{
    juce::Array<QNAutomationWindowV1*> result;
    // Skips windows that are already hidden but still wait for their deletion.
    for (auto* w : windows())
        if (w->isVisible())
            result.add (w);
    return result;
}

void QNAutomationWindowV1::editorOpened()
{
    if (openEditors()++ == 0)
        QNAutomationControl::setAutomationWindowOpener ([] (QNAutomationControl& control) { open (control); });
}

void QNAutomationWindowV1::editorClosed (QNParameterList* list)
{
    closeFor (list);
    if (--openEditors() <= 0)
    {
        // Keeps an extra close from leaving the count at -1, where the next editorOpened() would
        // not see 0 and would install no opener.
        openEditors() = 0;
        QNAutomationControl::setAutomationWindowOpener ({});
        closeFor (nullptr);
    }
}

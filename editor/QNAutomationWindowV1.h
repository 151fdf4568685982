#pragma once

#include "QNAutomationContentV1.h"
#include "QNWindowWhite.h"

#include <memory>

class QNAutomationControl;

/** The MIDI controller assignment window: a white window titled "CPC",
    always on top and modal, holding its content (460 x 600, resizable from
    380 x 400 up to its display).

    The windows of the process are kept here: open() makes one for a bound
    control, and they close on a button, on their close button, or with the
    editor of their table (closeFor). The opener of the bound controls is
    installed while any editor of the process is open (editorOpened and
    editorClosed count them).
    Threading: message thread. */
class QNAutomationWindowV1 : public QNWindowWhite
{
public:
    QNAutomationWindowV1 (QNParameterList* list, QNParamRow parameter);
    ~QNAutomationWindowV1() override;

    void closeButtonPressed() override;

    QNAutomationContentV1& getContent() { return *content; }

    /** Opens a window for the control's parameter and table. */
    static QNAutomationWindowV1* open (QNAutomationControl& control);
    /** Closes the windows that edit this table (null: all of them). */
    static void closeFor (QNParameterList* list);
    /** The windows open now. */
    static juce::Array<QNAutomationWindowV1*> openWindows();

    static void editorOpened();
    static void editorClosed (QNParameterList* list);

private:
    void closeLater();

    std::unique_ptr<QNAutomationContentV1> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNAutomationWindowV1)
};

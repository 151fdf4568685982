#pragma once

#include "QNClickButton.h"

class QNFileExporter;

/** A button that is dragged out of the plug-in window: the first drag event of
    a gesture asks the exporter for its file once and, when it gives a path,
    starts an external drag of that one file. Releasing ends the gesture and
    sends no click.
    Threading: message thread. */
class QNExportClickButton : public QNClickButton,
                            public juce::DragAndDropContainer
{
public:
    QNExportClickButton (QNFileExporter* exporter, const char* data, int size, juce::String text);
    ~QNExportClickButton() override;

    QNFileExporter* exporter = nullptr;
    bool dragStarted = false;

    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    /** Hands the file to the desktop's drag and drop; tests replace it. */
    virtual void startExternalDrag (const juce::String& path);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNExportClickButton)
};

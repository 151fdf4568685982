#pragma once

#include "QNWindowWhite.h"

#include <memory>

class QNGParameterList;
class QNInstrument;
class QNSampleEditor;

/** The desktop window of the sample editor, titled "Edit". Its close button
    asks before unsaved tuning edits are left behind ("EditUnsavedWarning",
    Yes or No) and then sends a change message: its owner, the plug-in
    window, removes and deletes it. Closing changes no sample and no saved
    mark: the edits stay in effect, still unsaved, until the tuning-file bar
    saves or loads.

    The window owns its sample editor and shows it as content without
    handing it over. Threading: message thread. */
class QNSampleEditorWindowV1 : public QNWindowWhite, public juce::ChangeBroadcaster
{
public:
    /** Builds the window over a new sample editor for the instrument, sized
      to it, resizable from 550 x 300 up to the screen area, centred, on top
      of other windows when the parameter list says so. Not yet on the
      desktop. */
    QNSampleEditorWindowV1 (QNGParameterList* list, QNInstrument* instrument);
    ~QNSampleEditorWindowV1() override;

    /** Asks first while edits are unsaved; on "Yes" (or with nothing
      unsaved) sends the change message. */
    void closeButtonPressed() override;

    QNSampleEditor& getEditor() noexcept { return *editor; }
    /** True while the question is on screen. */
    bool isAsking() const noexcept { return asking; }

private:
    QNGParameterList* parameterList = nullptr;
    std::unique_ptr<QNSampleEditor> editor;
    bool asking = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNSampleEditorWindowV1)
};

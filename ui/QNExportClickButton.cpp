/*
 * Turns the first drag event of a gesture into one file export, with dragStarted as the latch that
 * mouseUp clears.
 */
#include "QNExportClickButton.h"

#include "engine/QNFileExporter.h"

QNExportClickButton::QNExportClickButton (QNFileExporter* fileExporter, const char* data, int size, juce::String text)
    : QNClickButton (nullptr, data, size, text), exporter (fileExporter)
{
}

QNExportClickButton::~QNExportClickButton() = default;

void QNExportClickButton::mouseDrag (const juce::MouseEvent&)
{
    if (dragStarted)
        return;
    // Set before the exporter is asked, so a null exporter or an empty path is not tried again
    // until release.
    dragStarted = true;
    if (exporter == nullptr)
        return;
    const auto path = exporter->generateFile();
    if (path.isNotEmpty())
        startExternalDrag (path);
}

void QNExportClickButton::mouseUp (const juce::MouseEvent&)
{
    dragStarted = false;
}

void QNExportClickButton::startExternalDrag (const juce::String& path)
{
    juce::DragAndDropContainer::performExternalDragDropOfFiles ({ path }, false, nullptr, nullptr);
}

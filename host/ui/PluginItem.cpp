/*
 * Turns mouse input on one browser entry into selection, drag and open requests. Presses, drags
 * and double clicks select through the shared group, while the open action goes to the callback
 * set on the entry. The selected, hover and current states kept here are what a subclass reads
 * when it paints.
 */
#include "PluginItem.h"

#include "QNHostMainComponent.h"

namespace quadrel
{
PluginItem::PluginItem (const juce::String& text, const juce::String& path, bool isInstalled,
                        RadioComponentManager<PluginItem>& group, const QNHostMainComponent* owner)
    : installed (isInstalled), displayText (text), filePath (path), radio (group), host (owner)
{
    radio.add (this, filePath);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

bool PluginItem::isCurrent() const
{
    // Without the installed test, a product name held in filePath could be compared with the
    // host's path.
    return installed && host != nullptr && filePath == host->currentDescription.fileOrIdentifier;
}

void PluginItem::setSelected (bool on)
{
    selected = on;
    repaint();
}

void PluginItem::mouseEnter (const juce::MouseEvent&)
{
    if (! selected)
    {
        hover = true;
        repaint();
    }
}

void PluginItem::mouseExit (const juce::MouseEvent&)
{
    if (hover)
    {
        hover = false;
        repaint();
    }
}

void PluginItem::mouseDown (const juce::MouseEvent&)
{
    if (selected)
        return;
    // Hover starts only on an unselected entry, so it is dropped before this entry becomes the
    // selected one; mouseExit then has nothing to undo.
    hover = false;
    radio.select (this);
}

void PluginItem::mouseDrag (const juce::MouseEvent&)
{
    // Products that are not installed cannot be loaded, so they are not dragged.
    if (! installed)
        return;
    radio.select (this);

    // Drag events keep arriving while the button is held, so an active drag must stop a second one
    // from starting.
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr || container->isDragAndDropActive())
        return;

    // The drag shows the entry itself, unfaded.
    const auto snapshot = createComponentSnapshot (getLocalBounds(), true, 1.0f);
    container->startDragging (juce::var (filePath), this, juce::ScaledImage (snapshot), false);
}

void PluginItem::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick != nullptr)
        onDoubleClick (this);
    if (installed)
        radio.select (this);
}
} // namespace quadrel

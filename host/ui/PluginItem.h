#pragma once

#include "RadioComponentManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quadrel
{
class QNHostMainComponent;

/** One browser entry: a plug-in (installed), or a catalogue product that is
    not installed or found only as a broken bundle. A press selects it, a drag carries its file path to the
    host's page, a double click calls the owning group. At most one entry of
    a view is selected. Threading: message thread. */
class PluginItem : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    /** Registers the entry in the view's selection group. */
    PluginItem (const juce::String& displayText, const juce::String& filePath, bool installed,
                RadioComponentManager<PluginItem>& radio, const QNHostMainComponent* host);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** Called by the selection group. */
    void setSelected (bool on);
    /** True while selected. */
    bool isSelected() const noexcept { return selected; }
    /** True while the pointer hovers over an unselected entry. */
    bool isHovered() const noexcept { return hover; }
    /** True when this entry is the host's current plug-in. */
    bool isCurrent() const;

    /** The double-click action (the owning group's onItemClicked). */
    std::function<void (const PluginItem*)> onDoubleClick;
    /** False for a catalogue product that is not installed. */
    const bool installed;
    /** True for a product whose bundle was found but cannot be used (its
        tooltip says why); such an entry is drawn dimmed. */
    bool unusable = false;
    /** The text shown. */
    const juce::String displayText;
    /** The plug-in's bundle path (installed), or the product name. */
    const juce::String filePath;

private:
    RadioComponentManager<PluginItem>& radio;
    const QNHostMainComponent* host;
    bool selected = false, hover = false;
};
} // namespace quadrel

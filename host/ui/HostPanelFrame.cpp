/*
 * Paints a dark panel with a one-pixel lighter border by filling everything, then the inset area.
 */
#include "HostPanelFrame.h"

namespace quadrel
{
HostPanelFrame::HostPanelFrame (const juce::String& componentID)
{
    setComponentID (componentID);
}

void HostPanelFrame::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff4b4b4b));
    g.setColour (juce::Colour (0xff1e1e1e));
    g.fillRect (getLocalBounds().reduced (1));
}
} // namespace quadrel

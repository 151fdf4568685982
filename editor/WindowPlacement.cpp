/*
 * Moves a window by its top-left corner so that its middle meets the middle of a display's user
 * area.
 */
#include "WindowPlacement.h"

namespace windowplacement
{
void centreOnMainDisplay (juce::Component& window)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* main = displays.getPrimaryDisplay();
    if (main == nullptr && ! displays.displays.isEmpty())
        main = &displays.displays.getReference (0);
    const auto area = main != nullptr ? main->userArea : juce::Rectangle<int> (0, 0, 1600, 1200);
    // The window needs its final size first: 800 x 600 in the fallback area lands at (400, 300).
    window.setTopLeftPosition (area.getCentreX() - window.getWidth() / 2, area.getCentreY() - window.getHeight() / 2);
}
} // namespace windowplacement

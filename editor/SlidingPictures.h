#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A row of pictures of which one is shown and the others slide in and out
    beside it (the amplifier heads, the cabinets), moved by the desktop's
    animator. Items is an array of component pointers (OwnedArray, Array).
    Threading: message thread. */
namespace slidingpictures
{
inline juce::ComponentAnimator& animator() { return juce::Desktop::getInstance().getAnimator(); }

/** A slide draws the leaving picture through a snapshot made for a display;
    without any display the pictures change at once. */
inline bool canSlide() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

/** Ends every slide among the pictures where it stands. */
template <typename Items>
void cancelAll (const Items& items)
{
    for (auto* picture : items)
        animator().cancelAnimation (picture, false);
}

/** A picture that slid out ends visible off its place: hides every picture
    but current that no longer moves. */
template <typename Items>
void hideSlidOut (const Items& items, int current)
{
    for (int i = 0; i < items.size(); ++i)
        if (i != current && items[i]->isVisible() && ! animator().isAnimating (items[i]))
            items[i]->setVisible (false);
}

/** Ends every slide, hides every picture and shows picture shown at home. */
template <typename Items>
void showOnly (const Items& items, int shown, juce::Rectangle<int> home)
{
    for (auto* picture : items)
    {
        animator().cancelAnimation (picture, false);
        picture->setVisible (false);
    }
    items[shown]->setBounds (home);
    items[shown]->setVisible (true);
}
} // namespace slidingpictures

/*
 * Polls the desktop's windows and repaints what another window no longer covers. Each look
 * compares the areas kept in covers with the present ones, collects the old areas that have no
 * exact match, stores the new state and passes the collected areas down the component tree. The
 * first look has nothing to compare and just fills covers.
 */
#include "UncoveredAreaWatch.h"

#include <algorithm>
#include <functional>

UncoveredAreaWatch::UncoveredAreaWatch (juce::Component& w) : window (w)
{
    startTimer (lookMs);
}

UncoveredAreaWatch::~UncoveredAreaWatch()
{
    stopTimer();
}

void UncoveredAreaWatch::timerCallback()
{
    look();
}

void UncoveredAreaWatch::look()
{
    auto& desktop = juce::Desktop::getInstance();
    const auto* own = window.getTopLevelComponent();
    std::vector<Cover> now;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c != own && c->isVisible())
            now.push_back ({ c, c->getScreenBounds() });

    juce::RectangleList<int> uncovered;
    for (auto& before : covers)
    {
        const bool stays = std::any_of (now.begin(), now.end(), [&before] (const Cover& c) {
            // A deleted window's pointer reads null and matches none of the present ones; a moved
            // window fails on its area, so its old place is repainted.
            return c.component.getComponent() == before.component.getComponent() && c.screenArea == before.screenArea;
        });
        if (! stays)
            uncovered.add (before.screenArea);
    }
    covers = std::move (now);
    if (! uncovered.isEmpty() && window.isShowing())
        repaintUncovered (uncovered);
}

void UncoveredAreaWatch::repaintUncovered (const juce::RectangleList<int>& screenAreas)
{
    // Component::repaint reaches the parents' pictures, not the children's:
    // those with pictures of their own are told as well.
    std::function<void (juce::Component&)> repaintIn = [&] (juce::Component& c) {
        // Screen areas are converted to the component's own coordinates and cut to its bounds, so
        // one that was not covered gets no repaint.
        if (&c == &window || c.getCachedComponentImage() != nullptr)
            for (auto& area : screenAreas)
                if (const auto local = c.getLocalArea (nullptr, area).getIntersection (c.getLocalBounds()); ! local.isEmpty())
                    c.repaint (local);
        for (auto* child : c.getChildren())
            if (child->isVisible())
                repaintIn (*child);
    };
    repaintIn (window);
}

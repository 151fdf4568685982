#pragma once

#include "DraggableComponent.h"

/** The white dialog card: a soft shadow, a white rounded card 10 px inside the
    edges, a grey gradient band across its top and, when asked for, one across
    its bottom. Subclasses call paint and resized first in their own.
    Threading: message thread. */
class WhiteComponent : public DraggableComponent
{
public:
    explicit WhiteComponent (juce::Component* dragTarget = nullptr, bool hasBottomBand = false);
    ~WhiteComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The top band's outline for a width (shared with the alert window). */
    static juce::Path makeTopBand (int width);

protected:
    juce::DropShadow shadow { juce::Colour (0xff000000), 10, { 0, 0 } };
    bool hasBottomBand = false;
    juce::Path topBand;
    juce::Path bottomBand;
    juce::Colour cardColour { 0xffffffff };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WhiteComponent)
};

/*
 * Supplies the plug-in window's main page as a painted panel of 1250 by 290 and gives no fretboard
 * at all. Neither function reads the processor it is handed.
 */
#include "QNGEditorPages.h"

#include "PluginProcessor.h"

namespace
{
/** The lower half shown until the main page's controls are built: the page's
    panel without controls. */
class MainPageStandIn : public juce::Component
{
public:
    MainPageStandIn()
    {
        setSize (1250, 290);
        // An opaque component must cover its whole area itself; the full-bounds fill in paint
        // keeps that promise.
        setOpaque (true);
    }

    void paint (juce::Graphics& g) override
    {
        const auto r = getLocalBounds().toFloat();
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2b30), 0.0f, 0.0f, juce::Colour (0xff121215), 0.0f,
                                                 r.getHeight(), false));
        g.fillRect (r);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.drawRoundedRectangle (r.reduced (8.0f), 8.0f, 1.0f);
    }
};
} // namespace

QNGEditorPages::MainPage QNGEditorPages::makeMainPage (OrvoAudioProcessor&)
{
    MainPage page;
    page.component = std::make_unique<MainPageStandIn>();
    return page;
}

std::unique_ptr<juce::Component> QNGEditorPages::makeFretboard (OrvoAudioProcessor&)
{
    // Null is the normal result here, so the caller has to test it before use.
    return {};
}

#include "PluginInfo.h"

#include "QNHostLookAndFeel.h"
#include "QNUrlOpener.h"
#include "QuadrelRes.h"

namespace quadrel
{
PluginInfo::PluginInfo()
    : QNHostImageControl (nullptr, 0), pageButton (nullptr, nullptr, 0, "Product Page>>")
{
    int size = 0;
    if (const char* icon = QuadrelRes::getNamedResource ("info_icon_png", size))
        image = juce::ImageCache::getFromMemory (icon, size);

    setComponentID ("infoRow");
    pageButton.setComponentID ("productPageButton");
    addAndMakeVisible (pageButton);
    pageButton.font = QNHostLookAndFeel::defaultFont (16.0f);
    pageButton.textJustification = juce::Justification::centred;
    pageButton.repaint();
    pageButton.textColour = juce::Colour (0xff787878);
    pageButton.onClick = [this] { QNUrlOpener::open (pageUrl); };
}

void PluginInfo::showProduct (const juce::String& name, const juce::String& text, const juce::String& pageAddress)
{
    productName = name;
    description = text;
    pageUrl = pageAddress;
    resized();
    repaint();
}

void PluginInfo::resized()
{
    if (productName.isEmpty())
    {
        // No product, no link to follow.
        pageButton.setBounds ({});
        return;
    }
    const int w = (int) std::ceil (QNHostLookAndFeel::defaultFont (16.0f).getStringWidthFloat (description));
    // The link follows the description, but a long description does not push
    // it out of the row.
    // At least 100 pixels, and as wide as its text in the face it is drawn in.
    const int linkWidth = juce::jmax (100, (int) std::ceil (pageButton.font.getStringWidthFloat (pageButton.getButtonText())) + 4);
    const int x = juce::jmin (w + 64, juce::jmax (64, getWidth() - linkWidth - 4));
    pageButton.setBounds (x, 48, linkWidth, 16);
}

void PluginInfo::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (0xff4b4b4b));
    g.drawRect (0, 0, w, h, 1);
    g.setColour (juce::Colour (0xff3c3c3c));
    g.fillRect (1, 1, juce::jmax (0, w - 2), juce::jmax (0, h - 2));

    if (image.isValid())
        g.drawImage (image, juce::Rectangle<float> (20.0f, 35.0f, 16.0f, 16.0f));

    g.setColour (juce::Colour (0xff787878));
    g.setFont (QNHostLookAndFeel::defaultFont (18.0f));
    g.drawText (productName, 56, 24, w - 56, 18, juce::Justification::centredLeft, true);
    g.setFont (QNHostLookAndFeel::defaultFont (16.0f));
    // The description leaves room for the link when it would run into it.
    const int textWidth = juce::jmax (0, juce::jmin (w - 56, pageButton.getX() - 8 - 56));
    g.drawText (description, 56, 48, productName.isEmpty() ? w - 56 : textWidth, 16, juce::Justification::centredLeft,
                true);
}
} // namespace quadrel

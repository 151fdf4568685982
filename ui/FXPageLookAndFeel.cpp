/*
 * Sets a dark popup menu palette in the constructor and sizes combo box text by its widest item.
 * getDefault() hands out one shared instance.
 */
#include "FXPageLookAndFeel.h"

#include "QNSharedInstance.h"

FXPageLookAndFeel::FXPageLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (menuBackground_));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (menuHighlight_));
    setColour (juce::PopupMenu::textColourId, juce::Colour (menuText_));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
}

FXPageLookAndFeel::~FXPageLookAndFeel() = default;

FXPageLookAndFeel& FXPageLookAndFeel::getDefault()
{
    return QNSharedInstance<FXPageLookAndFeel>::get();
}

void FXPageLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (0, 0, width, height);
    g.setColour (juce::Colour (menuOutline_));
    g.drawRect (0, 0, width, height, 1);
}

void FXPageLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (box.getLocalBounds().reduced (2, 0));
    auto font = getComboBoxFont (box);
    // Measures every item rather than the selected one, so the text size does not jump when the
    // selection changes.
    float widest = 0.0f;
    for (int i = 0; i < box.getNumItems(); ++i)
        widest = juce::jmax (widest, font.getStringWidthFloat (box.getItemText (i)));
    const float room = (float) label.getWidth() - 4.0f;
    // Shrinks in proportion, but not below 11: a font of height 16 whose widest item takes 125
    // pixels in a room of 100 becomes 12.8.
    if (widest > room && widest > 0.0f)
        font.setHeight (juce::jmax (11.0f, font.getHeight() * room / widest));
    label.setFont (font);
    // Lets text that is still too wide be squeezed to 80 % of its width before it is cut short.
    label.setMinimumHorizontalScale (0.8f);
}

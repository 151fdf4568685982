/*
 * Draws a button as one frame of a picture strip with its translated text on top. The frame count,
 * worked out from the strip and the button height, decides how hover and press look, and the text
 * shares the opacity chosen for the frame.
 */
#include "FXClickTextButton.h"

#include "QNImageControl.h"
#include "QNLookAndFeelWhite.h"

FXClickTextButton::FXClickTextButton (juce::Button::Listener* listener, const char* data, int size)
    : juce::TextButton (juce::String()), backgroundImage (QNImageControl::loadImage (data, size))
{
    if (listener != nullptr)
        addListener (listener);
    setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

FXClickTextButton::~FXClickTextButton()
{
    // Detaches the shared skin before the base destructors run, since a JUCE component refers to
    // its look-and-feel without owning it.
    setLookAndFeel (nullptr);
}

void FXClickTextButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const int w = getWidth(), h = getHeight();
    const int frames = QNImageControl::frameCount (backgroundImage, h);
    float opacity = 1.0f;
    if (frames == 3)
    {
        const int fh = backgroundImage.getHeight() / 3;
        // Pressed wins over hover: in a 90-pixel strip the frames start at rows 0, 30 and 60, and
        // a held button shows the one at 60.
        QNImageControl::drawFrame (g, backgroundImage, (down ? 2 : (over ? 1 : 0)) * fh, backgroundImage.getWidth(), fh);
    }
    else if (frames == 2)
    {
        const int fh = backgroundImage.getHeight() / 2;
        if (! down && over)
            opacity = 0.75f;
        g.setOpacity (opacity);
        QNImageControl::drawFrame (g, backgroundImage, down ? fh : 0, backgroundImage.getWidth(), fh);
    }
    else if (frames == 1 && (over || down))
    {
        g.drawImageAt (backgroundImage, 0, 0);
    }

    const auto text = getButtonText();
    if (text.isEmpty())
        return;
    auto& lf = getLookAndFeel();
    g.setFont (lf.getTextButtonFont (*this, h));
    juce::Colour colour;
    // The typeid test demands the exact class, so a skin derived from QNLookAndFeelWhite does not
    // get the white pressed text.
    if (dynamic_cast<QNLookAndFeelWhite*> (&lf) != nullptr && typeid (lf) == typeid (QNLookAndFeelWhite) && down)
        colour = juce::Colours::white;
    else if (hasTextColourOverride)
        colour = textColourOverride;
    else
        colour = lf.findColour (juce::TextButton::textColourOnId);
    g.setColour (colour.withMultipliedAlpha (opacity));
    if (getName().equalsIgnoreCase ("url"))
        g.drawText (juce::translate (text), 6, 0, w, h, juce::Justification::left, false);
    else
        g.drawText (juce::translate (text), 0, 0, w, h, juce::Justification::centred, false);
}

/*
 * Steps through a parameter's values by click and paints the matching frame and caption. Values
 * that come from the parameter or its default pass through showValue, which clamps them, while a
 * click wraps round within valueCount. Both end in index, which paintButton reads.
 */
#include "QNIndexButton.h"

#include "QNControlGestures.h"
#include "QNParam.h"
#include "QNParameterList.h"

QNIndexButton::QNIndexButton (juce::Button::Listener* listener, const char* data, int size, QNParameterList* list, QNParamRow pIndex,
                              const juce::String* names, bool clickable, int nameCount)
    : juce::Button (juce::String()),
      QNImageControl (data, size),
      QNAutomationControl (list, pIndex, QNControlGestures::changeListenerOf (listener)),
      stateNames (names),
      stateNameCount (names != nullptr ? nameCount : 0)
{
    if (listener != nullptr)
        addListener (listener);
    if (paramList != nullptr && boundParam != nullptr)
    {
        // The button has no height yet, but boundParam is set here, so valueCount works from the
        // parameter's range and not from the frames.
        showValue (paramList->getParameter (pIndex));
        setTooltip (boundParam->tooltip);
    }
    if (clickable)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else
        setEnabled (false);
}

QNIndexButton::~QNIndexButton() = default;

int QNIndexButton::valueCount() const
{
    // Both ends count: a range of 0 to 3 gives 4 values. The floor of 1 keeps the modulo in
    // clicked from dividing by zero.
    if (boundParam != nullptr)
        return juce::jmax (1, QNControlGestures::truncate (boundParam->max) - QNControlGestures::truncate (boundParam->min) + 1);
    return juce::jmax (1, frameCount (image, getHeight()));
}

void QNIndexButton::showValue (float v)
{
    // The shorter of range and caption table wins: with 4 values and 3 names the limit is 2, so a
    // value of 3 shows index 2.
    int limit = valueCount() - 1;
    if (stateNameCount > 0)
        limit = juce::jmin (limit, stateNameCount - 1);
    index = juce::jlimit (0, juce::jmax (0, limit), QNControlGestures::truncate (v));
}

void QNIndexButton::mouseUp (const juce::MouseEvent& e)
{
    if (QNControlGestures::canAssign (*this, e.mods))
    {
        // The base mouseUp is skipped on this path, so the pressed look must be cleared by hand;
        // skipping it also keeps the gesture from counting as a click.
        setState (buttonNormal);
        popUpAutomationWindow();
        return;
    }
    if (QNControlGestures::canReset (*this, e.mods))
    {
        setState (buttonNormal);
        showValue (boundParam->defaultValue);
        repaint();
        sendChangeMessage();
        return;
    }
    juce::Button::mouseUp (e);
}

void QNIndexButton::clicked()
{
    // With 4 values, index 2 goes to 3 and then back to 0. JUCE calls this before the button
    // listeners, so they read the new index.
    index = (index + 1) % valueCount();
    repaint();
}

void QNIndexButton::update()
{
    if (paramList == nullptr)
        return;
    showValue (paramList->getParameter (paramIndex));
    repaint();
    sendChangeMessage();
}

void QNIndexButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    g.setOpacity (highlighted ? 0.75f : 1.0f);
    if (highlighted && hoverImage.isValid())
        g.drawImageAt (hoverImage, 0, 0);
    const int frames = frameCount (image, getHeight());
    // A strip with fewer frames than values shows its last frame for the rest.
    if (frames > 0)
        drawFrame (g, image, juce::jmin (index, frames - 1) * getHeight(), getWidth(), getHeight());
    if (stateNames != nullptr && index >= 0 && index < stateNameCount)
    {
        g.setFont (textFont);
        // Setting the colour replaces the hover opacity, so the caption does not fade with the
        // picture.
        g.setColour (textColour);
        g.drawText (stateNames[index], textOffsetX, textOffsetY, getWidth(), getHeight(), juce::Justification::centred, true);
    }
}

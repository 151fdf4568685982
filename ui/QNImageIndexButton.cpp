/*
 * Builds one child toggle per picture and keeps index in step with either a click or the bound
 * parameter. A click stores the choice and tells the change listeners; it does not write the
 * parameter here. With a parameter list, the first index is read from it in the constructor.
 */
#include "QNImageIndexButton.h"

#include "QNControlGestures.h"
#include "QNImageControl.h"
#include "QNParameterList.h"

QNImageIndexButton::QNImageIndexButton (const std::vector<std::pair<const char*, int>>& list, QNParameterList* params, QNParamRow paramIndex)
    : juce::Button (juce::String()),
      QNAutomationControl (params, paramIndex, nullptr)
{
    for (auto [data, size] : list)
    {
        choiceImages.push_back (QNImageControl::loadImage (data, size));
        auto* child = choices.add (new QNSimpleStateButton (this, data, size));
        addAndMakeVisible (child);
    }
    choiceCount = (int) list.size();
    if (paramList != nullptr)
        index = QNControlGestures::truncate (paramList->getParameter (paramIndex));
}

QNImageIndexButton::~QNImageIndexButton() = default;

void QNImageIndexButton::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);
}

void QNImageIndexButton::resized()
{
    if (choiceImages.empty() || ! choiceImages.front().isValid())
        return;
    const int w = choiceImages.front().getWidth(), h = choiceImages.front().getHeight() / 2;
    // With a first picture 20 wide, the children start at x 0, 21 and 42.
    for (int i = 0; i < choices.size(); ++i)
        choices[i]->setBounds (i * (w + 1), 0, w, h);
}

void QNImageIndexButton::update()
{
    if (paramList == nullptr)
        return;
    // The change message goes out on each refresh, even when index stays the same.
    index = QNControlGestures::truncate (paramList->getParameter (paramIndex));
    sendChangeMessage();
    if (isVisible())
        repaint();
}

void QNImageIndexButton::buttonClicked (juce::Button* child)
{
    if (choiceImages.empty())
        return;
    // A button that is not one of the choices gives -1 and leaves index alone, but the strip still
    // hides.
    const int i = choices.indexOf (dynamic_cast<QNSimpleStateButton*> (child));
    if (i >= 0 && i != index)
    {
        index = i;
        sendChangeMessage();
    }
    setVisible (false);
}

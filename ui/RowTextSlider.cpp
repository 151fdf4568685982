/*
 * Sets up a slider with no parameter behind it in the shared white skin and font; the destructor
 * detaches that skin from label and slider before the base classes go.
 */
#include "RowTextSlider.h"

#include "QNLookAndFeelWhite.h"

RowTextSlider::RowTextSlider (juce::Slider::Listener* listener, double step)
    : QNTextSlider (listener, step, nullptr, 0, nullptr, QNParamRow(), {}, false)
{
    valueLabel.setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    setTextFont (QNLookAndFeelWhite::textSliderFontInfo_.getFont());
}

RowTextSlider::~RowTextSlider()
{
    valueLabel.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

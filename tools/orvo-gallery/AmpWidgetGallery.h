#pragma once

#include "WidgetGallery.h"

/** The widgets of the amplifier page with the page's own pictures, laid out
    on one 1250 x 580 page: each head's knob strip, switches and lamps, the
    three-channel heads' buttons, the model buttons and arrows, the mixer's
    knob, fader, buttons, meters and boxes, and the control bar's meter and
    value label. The gallery tool photographs each in each state.
    Threading: message thread. */
class AmpWidgetGallery : public juce::Component
{
public:
    AmpWidgetGallery();
    ~AmpWidgetGallery() override;

    void paint (juce::Graphics&) override;

    const std::vector<WidgetGallery::Shot>& getShots() const noexcept { return shots; }

private:
    struct Holder;
    std::unique_ptr<Holder> holder;
    std::vector<WidgetGallery::Shot> shots;
};

#pragma once

#include "MouseTransparentComponent.h"

namespace quadrel
{
/** A framed dark panel of the host window: the place of a part of the page
    that holds no controls of its own yet. Threading: message thread. */
class HostPanelFrame : public MouseTransparentComponent
{
public:
    /** A panel with this component ID. */
    explicit HostPanelFrame (const juce::String& componentID);

    void paint (juce::Graphics&) override;
};
} // namespace quadrel

#pragma once

#include "MouseTransparentComponent.h"
#include "QNClickButton.h"

namespace quadrel
{
/** The info row at the bottom of the window: the product whose load started
    last, its description and a "Product Page>>" link placed after the
    description (kept inside the row). Threading: message thread. */
class PluginInfo : public MouseTransparentComponent,
                   public QNImageControl
{
public:
    PluginInfo();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows a product: its name, description and page address. */
    void showProduct (const juce::String& name, const juce::String& text, const juce::String& pageAddress);

    /** The link to the product page. */
    QNClickButton pageButton;
    /** The texts shown. */
    juce::String productName, description, pageUrl;
};
} // namespace quadrel

#pragma once

#include "MouseTransparentComponent.h"
#include "QNHostClickButton.h"

namespace quadrel
{
/** The info row at the bottom of the window: the product whose load started
    last, its description and a "Product Page>>" link placed after the
    description (kept inside the row). Threading: message thread. */
class PluginInfo : public MouseTransparentComponent,
                   public QNHostImageControl
{
public:
    PluginInfo();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows a product: its name, description and page address; empty
        texts show none, without a link. */
    void showProduct (const juce::String& name, const juce::String& text, const juce::String& pageAddress);

    /** The link to the product page. */
    QNHostClickButton pageButton;
    /** The texts shown. */
    juce::String productName, description, pageUrl;
};
} // namespace quadrel

/*
 * Holds one group's products for the browser and decides what opening an entry does: installed
 * plug-ins go to the host, unusable ones show their reason, and those not installed open their
 * product page. The constructor chosen fixes the kind of group for good; in the second one, a null
 * reasons pointer means merely not installed.
 */
#include "PluginGroupComponent.h"

#include "QNHostLookAndFeel.h"
#include "QNHostMainComponent.h"
#include "QNHostPrompts.h"
#include "QNUrlOpener.h"

namespace quadrel
{
PluginGroupComponent::PluginGroupComponent (QNHostMainComponent* owner, const PluginClassifier& group)
    : installed (true), unusable (false), host (owner), pluginClassifier (group)
{
}

PluginGroupComponent::PluginGroupComponent (QNHostMainComponent* owner, const NotInstalledPluginClassifier& group,
                                            const std::map<juce::String, juce::String>* unusableReasons)
    : installed (false), unusable (unusableReasons != nullptr), host (owner), notInstalledClassifier (group)
{
    // The map is copied, so the caller's need not outlive this component.
    if (unusableReasons != nullptr)
        reasons = *unusableReasons;
}

juce::String PluginGroupComponent::reasonFor (const juce::String& productName) const
{
    const auto found = reasons.find (productName);
    return found != reasons.end() ? found->second : juce::String();
}

void PluginGroupComponent::markUnusable (PluginItem& entry) const
{
    entry.unusable = true;
    // In an unusable group filePath holds the product name, the key that reasonFor looks up; a
    // name without a reason gets an empty tooltip.
    entry.setTooltip (reasonFor (entry.filePath));
}

PluginGroupComponent::~PluginGroupComponent() = default;

void PluginGroupComponent::openEntry (int index, const juce::String& filePath)
{
    if (index < 0)
        return;
    if (installed)
    {
        if (host != nullptr)
            host->insertPlugin (filePath);
    }
    else if (unusable)
    {
        QNHostPrompts::getCurrent().showMessage ("Couldn't use " + filePath, reasonFor (filePath));
    }
    else if ((size_t) index < notInstalledClassifier.plugins.size())
    {
        // The page comes from the entry's position in the list, so filePath plays no part here.
        QNUrlOpener::open (notInstalledClassifier.plugins[(size_t) index].second.pageUrl);
    }
}

void PluginGroupComponent::paintHeading (juce::Graphics& g, const juce::String& text, int y) const
{
    g.setColour (juce::Colour (0xffb4b4b4));
    g.setFont (QNHostLookAndFeel::defaultFont (16.0f));
    g.drawText (text, 0, y, getWidth(), 16, juce::Justification::centredLeft, true);
}
} // namespace quadrel

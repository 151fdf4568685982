#pragma once

#include "PluginItem.h"

namespace quadrel
{
/** A text row of the list view (250 x 20). Threading: message thread. */
class PluginListItem : public PluginItem
{
public:
    using PluginItem::PluginItem;

    void paint (juce::Graphics&) override;
};
} // namespace quadrel

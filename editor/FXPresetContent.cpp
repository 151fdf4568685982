/*
 * Sets up the columns and picture of the effect and amplifier preset list and supplies its search
 * test.
 */
#include "FXPresetContent.h"

FXPresetContent::FXPresetContent (juce::Component* parent, QNGParameterList* list, PresetType type, QNPresetManager& manager)
    : PresetContent (parent, list, type, manager)
{
    // Only presetAmp selects the amplifier picture; each other type passed in gets the effect
    // picture.
    setUpKind (type == presetAmp ? presetimages::kindAmp() : presetimages::kindEffect(),
               { { "Name", 130, 130, 0.25f, Field::name },
                 { "LMTime", 120, 120, 0.2f, Field::modified },
                 { "Author", 120, 40, 0.18f, Field::author },
                 { "Rat", 85, 85, 0.15f, Field::rating },
                 { "Cat", 100, 40, 0.13f, Field::category } },
               820, 420);
}

FXPresetContent::~FXPresetContent() = default;

void FXPresetContent::filterList (const std::vector<PresetInfo>& list)
{
    // Passes pointers into p itself, so they hold no longer than p.
    runFilter (list, [this] (const PresetInfo& p) { return searchMatches (p, { &p.author, &p.name }); });
}

#include "FXPresetContent.h"

FXPresetContent::FXPresetContent (juce::Component* parent, QNGParameterList* list, PresetType type, QNPresetManager& manager)
    : PresetContent (parent, list, type, manager)
{
    setUpKind (type == presetAmp ? presetimages::kindAmp() : presetimages::kindEffect(),
               { { "Name", 130, 130, 0.25f }, { "LMTime", 120, 120, 0.2f }, { "Author", 120, 40, 0.18f },
                 { "Rat", 85, 85, 0.15f }, { "Cat", 100, 40, 0.13f } },
               820, 420);
}

FXPresetContent::~FXPresetContent() = default;

bool FXPresetContent::sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const
{
    auto text = [this] (const juce::String& x, const juce::String& y) {
        const int c = x.compare (y);
        return sortForwards ? c < 0 : c > 0;
    };
    switch (sortColumnId)
    {
        case 1: return text (a.name, b.name);
        case 2: return sortForwards ? a.modified < b.modified : a.modified > b.modified;
        case 3: return text (a.author, b.author);
        case 4: return sortForwards ? a.rating < b.rating : a.rating > b.rating;
        case 5: return text (a.category, b.category);
        default: return false;
    }
}

void FXPresetContent::doSort()
{
    if (sortColumnId <= 0)
        return;
    std::stable_sort (shownPresets.begin(), shownPresets.end(),
                      [this] (const PresetInfo& a, const PresetInfo& b) { return sortPresetFiles (a, b); });
}

juce::Result FXPresetContent::loadPreset (const PresetInfo& info)
{
    return presetManager.loadPreset (info.path);
}

juce::String FXPresetContent::getColumnString (int row, int columnId)
{
    if (row < 0 || row >= getNumRows())
        return {};
    const auto& p = shownPresets[(size_t) row];
    switch (columnId)
    {
        case 1: return p.name;
        case 2: return p.modifiedText;
        case 3: return p.author;
        case 5: return p.category;
        default: return {};
    }
}

void FXPresetContent::filterList (const std::vector<PresetInfo>& list)
{
    runFilter (list, [this] (const PresetInfo& p) { return searchMatches (p, { &p.author, &p.name }); });
}

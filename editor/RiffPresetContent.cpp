#include "RiffPresetContent.h"

#include "QNRiff.h"
#include "QNRiffPageArt.h"
#include "QNSharedTables.h"

#include <algorithm>

RiffPresetContent::RiffPresetContent (juce::Component* parent, QNGParameterList* list, QNPresetManager& manager)
    : PresetContent (parent, list, presetRiff, manager)
{
    const auto icon = QNRiffPageArt::resource (QNRiffPageArt::riffKindIcon);
    setUpKind ({ icon.data, icon.size },
               { { "Name", 130, 130, 0.2f },
                 { "LMTime", 120, 120, 0.17f },
                 { "Author", 120, 120, 0.12f },
                 { "Rat", 85, 85, 0.1f },
                 { "Key", 50, 50, 0.05f },
                 { "Quantize", 60, 60, 0.05f },
                 { "Signature", 60, 60, 0.08f },
                 { "BPM", 50, 50, 0.05f },
                 { "Type", 50, 50, 0.05f },
                 { "Cat", 80, 80, 0.09f } },
               1220, 420);
    juce::StringArray signatures;
    for (const auto& t : TIME_SIGNATURES())
        signatures.add (t);
    signatureBox = makeFilterBox (signatures);
    juce::StringArray types;
    for (const auto& t : QNRiff::typeNames_)
        types.add (t);
    typeBox = makeFilterBox (types);
    resized();
}

RiffPresetContent::~RiffPresetContent()
{
    typeBox.reset();
    signatureBox.reset();
}

void RiffPresetContent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == categoryBox.get() || box == signatureBox.get() || box == typeBox.get())
        doFiltering();
}

bool RiffPresetContent::sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const
{
    auto text = [this] (const juce::String& x, const juce::String& y) {
        const int c = x.compare (y);
        return sortForwards ? c < 0 : c > 0;
    };
    auto number = [this] (auto x, auto y) { return sortForwards ? x < y : y < x; };
    switch (sortColumnId)
    {
        case 1: return text (a.name, b.name);
        case 2: return number (a.modified, b.modified);
        case 3: return text (a.author, b.author);
        case 4: return number (a.rating, b.rating);
        case 5: return text (a.key, b.key);
        case 6: return text (a.quantize, b.quantize);
        case 7: return text (a.timeSignature, b.timeSignature);
        case 8: return number (a.tempo, b.tempo);
        case 9: return text (a.type, b.type);
        case 10: return text (a.category, b.category);
        default: return false;
    }
}

void RiffPresetContent::doSort()
{
    if (sortColumnId <= 0)
        return;
    std::stable_sort (shownPresets.begin(), shownPresets.end(),
                      [this] (const PresetInfo& a, const PresetInfo& b) { return sortPresetFiles (a, b); });
}

juce::Result RiffPresetContent::loadPreset (const PresetInfo& info)
{
    // The file is read first; the riff takes its name and folder only from a
    // file that was read.
    if (! loadRiffFile)
        return juce::Result::fail ("There is no riff to load into.");
    return loadRiffFile (juce::File (info.path));
}

juce::String RiffPresetContent::getColumnString (int row, int columnId)
{
    if (row < 0 || row >= getNumRows())
        return {};
    const auto& p = shownPresets[(size_t) row];
    switch (columnId)
    {
        case 1: return p.name;
        case 2: return p.modifiedText;
        case 3: return p.author;
        case 5: return p.key;
        case 6: return p.quantize;
        case 7: return p.timeSignature;
        case 8: return juce::String (p.tempo);
        case 9: return p.type;
        case 10: return p.category;
        default: return {};
    }
}

void RiffPresetContent::filterList (const std::vector<PresetInfo>& list)
{
    runFilter (list, [this] (const PresetInfo& p) {
        if (! passesBox (*typeBox, p.type) || ! passesBox (*signatureBox, p.timeSignature))
            return false;
        const auto tempo = juce::String (p.tempo);
        return searchMatches (p, { &p.author, &p.name, &p.quantize, &p.category, &p.timeSignature, &tempo, &p.key, &p.type });
    });
}

void RiffPresetContent::resized()
{
    PresetContent::resized();
    if (signatureBox == nullptr || typeBox == nullptr)
        return;
    // One centred row: three captioned boxes, the search button and field.
    const int c = captionWidth ("Cat"), s = captionWidth ("Signature"), t = captionWidth ("Type");
    const int l = (getWidth() - c - s - t - 646) / 2;
    const int y = getHeight() - 47;
    categoryBox->setBounds (c + l + 20, y, 100, 26);
    signatureBox->setBounds (categoryBox->getX() + s + 130, y, 100, 26);
    typeBox->setBounds (signatureBox->getX() + t + 130, y, 100, 26);
    searchButton->setBounds (typeBox->getX() + 120, y, 26, 26);
    searchLabel->setBounds (typeBox->getX() + 156, y, 200, 26);
}

void RiffPresetContent::paint (juce::Graphics& g)
{
    PresetContent::paint (g);
    if (signatureBox != nullptr && typeBox != nullptr)
    {
        paintCaption (g, "Signature", *signatureBox);
        paintCaption (g, "Type", *typeBox);
    }
}

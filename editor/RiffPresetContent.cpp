/*
 * Adapts the general preset list to riffs: the constructor hands the base class its icon and
 * columns and adds two filter boxes beside the inherited category box. A change in one of the
 * three boxes starts doFiltering(), and filterList() supplies the test that decides which rows
 * remain. Loading is passed on to a callback, so this class does not touch the riff itself.
 */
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
               { { "Name", 130, 130, 0.2f, Field::name },
                 { "LMTime", 120, 120, 0.17f, Field::modified },
                 { "Author", 120, 120, 0.12f, Field::author },
                 { "Rat", 85, 85, 0.1f, Field::rating },
                 { "Key", 50, 50, 0.05f, Field::key },
                 { "Quantize", 60, 60, 0.05f, Field::quantize },
                 { "Signature", 60, 60, 0.08f, Field::timeSignature },
                 { "BPM", 50, 50, 0.05f, Field::tempo },
                 { "Type", 50, 50, 0.05f, Field::type },
                 { "Cat", 80, 80, 0.09f, Field::category } },
               1220, 420);
    juce::StringArray signatures;
    for (const auto& t : TIME_SIGNATURES())
        signatures.add (t);
    signatureBox = makeFilterBox (signatures);
    juce::StringArray types;
    for (const auto& t : QNRiff::typeNames_)
        types.add (t);
    typeBox = makeFilterBox (types);
    // Lays the filter row out now that both boxes exist. A resize that arrives earlier in
    // construction is cut short by the null test in resized().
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

// The callback is tested first because calling an empty std::function throws; the caller gets a
// failed Result with a message instead.
juce::Result RiffPresetContent::loadPreset (const PresetInfo& info)
{
    // The file is read first; the riff takes its name and folder only from a
    // file that was read.
    if (! loadRiffFile)
        return juce::Result::fail ("There is no riff to load into.");
    return loadRiffFile (juce::File (info.path));
}

void RiffPresetContent::filterList (const std::vector<PresetInfo>& list)
{
    runFilter (list, [this] (const PresetInfo& p) {
        if (! passesBox (*typeBox, p.type) || ! passesBox (*signatureBox, p.timeSignature))
            return false;
        // The number is turned into text in a named local because the search takes pointers to
        // strings, and this one must live until the call returns. Rows turned away by a box do not
        // get this far.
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
    // The left margin is half of what the captions and the fixed 646 pixels leave over. At a width
    // of 1220 with captions totalling 174 it is (1220 - 174 - 646) / 2 = 200.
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

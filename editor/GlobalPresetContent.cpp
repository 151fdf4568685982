/*
 * Extends the shared preset browser with filter boxes for type, library and distortion. The
 * constructor builds the boxes, lays them out and then runs the first filtering; a later change in
 * a box leads back to filtering through comboBoxChanged. Layout and painting can be called before
 * the boxes exist, so both check typeBox first.
 */
#include "GlobalPresetContent.h"

#include "GlobalPresetSaveDialog.h"
#include "LocalAppInfo.h"
#include "QNLookAndFeelWhite.h"

GlobalPresetContent::GlobalPresetContent (juce::Component* parent, QNGParameterList* list, PresetType type,
                                          QNPresetManager& manager)
    : PresetContent (parent, list, type, manager)
{
    setUpKind (presetimages::kindGlobal(),
               { { "Name", 130, 130, 0.18f, Field::name },
                 { "LMTime", 120, 120, 0.15f, Field::modified },
                 { "Type", 80, 80, 0.15f, Field::type },
                 { "Dist", 100, 85, 0.11f, Field::dist },
                 { "Lib", 80, 80, 0.11f, Field::lib },
                 { "Cat", 100, 40, 0.10f, Field::category },
                 { "Author", 120, 40, 0.10f, Field::author },
                 { "Rat", 85, 85, 0.10f, Field::rating } },
               1320, 420);

    typeBox = makeFilterBox (GlobalPresetSaveDialog::typeStrings_);
    distBox = makeFilterBox (GlobalPresetSaveDialog::distStrings_);
    // The libraries of the product's databases, each with its database's index + 2.
    libBox = makeFilterBox ({});
    auto* info = LocalAppInfo::getInstance();
    // Unknown databases are skipped but still use up their index: if databases 0 and 2 have a
    // library and 1 has none, the ids are 2 and 4.
    for (int i = 0; i < info->getNumSupportedDB(); ++i)
        if (const auto lib = GlobalPresetSaveDialog::libraryOf (info->getSupportedDBName (i)); lib.isNotEmpty())
            libBox->addItem (lib, i + 2);
    // An earlier layout stopped at the null typeBox, so the row is laid out again now that the
    // boxes exist.
    resized();

    // Must follow the creation of all three boxes, since the filter dereferences them.
    filterList (presetManager.getPresets (tree.currentFolder));
}

GlobalPresetContent::~GlobalPresetContent()
{
    libBox.reset();
    distBox.reset();
    typeBox.reset();
}

void GlobalPresetContent::filterList (const std::vector<PresetInfo>& list)
{
    runFilter (list, [this] (const PresetInfo& p) {
        return passesBox (*typeBox, p.type) && passesBox (*libBox, p.lib) && passesBox (*distBox, p.dist)
            && searchMatches (p, { &p.author, &p.name, &p.type, &p.dist, &p.lib });
    });
}

void GlobalPresetContent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == categoryBox.get() || box == typeBox.get() || box == distBox.get() || box == libBox.get())
        doFiltering();
}

void GlobalPresetContent::resized()
{
    layOutCard();
    if (typeBox == nullptr)
        return;
    const int w = getWidth(), h = getHeight();
    const int c = captionWidth ("Cat"), t = captionWidth ("Type"), b = captionWidth ("Lib"), d = captionWidth ("Dist");
    // Roughly centres the row. At width 1320 with c = 30 and captions totalling 120, the spare
    // half is (1320 - 120 - 776) / 2 = 212 and x0 is 262; the search field then ends at 262 + 90 +
    // 746 = 1098.
    const int x0 = c + (w - c - t - b - d - 776) / 2 + 20;
    const int y = h - 47;
    categoryBox->setBounds (x0, y, 100, 26);
    typeBox->setBounds (x0 + t + 130, y, 100, 26);
    libBox->setBounds (typeBox->getX() + b + 130, y, 100, 26);
    distBox->setBounds (libBox->getX() + d + 130, y, 100, 26);
    searchButton->setBounds (distBox->getX() + 120, y, 26, 26);
    searchLabel->setBounds (distBox->getX() + 156, y, 200, 26);
}

void GlobalPresetContent::paint (juce::Graphics& g)
{
    paintCard (g);
    paintCaption (g, "Cat", *categoryBox);
    if (typeBox == nullptr)
        return;
    paintCaption (g, "Type", *typeBox);
    paintCaption (g, "Lib", *libBox);
    paintCaption (g, "Dist", *distBox);
}

#include "PresetContent.h"
#include "QNErrorLine.h"

#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "PresetTreeItem.h"
#include "QNLocalisedStrings.h"
#include "QNLookAndFeelWhite.h"
#include "QNPresetWriter.h"
#include "QNProperty.h"
#include "QNPrompt.h"
#include "QNSharedTables.h"
#include "QNStarsV1.h"
#include "TreeItemComponent.h"

#include <algorithm>
#include <iostream>

namespace presetcontent
{
const juce::Colour pathColour (0xff3c3c3c);
const juce::Colour damagedColour (0xffa0a0a0);

bool chineseTexts() { return QNLocalisedStrings::langType_.load() == 1; }

juce::Font textFont()
{
    return (chineseTexts() ? QNLookAndFeelWhite::textCNFontInfo_ : QNLookAndFeelWhite::textENFontInfo_).getFont();
}

juce::Font titleFont()
{
    return (chineseTexts() ? QNLookAndFeelWhite::titleCNFontInfo_ : QNLookAndFeelWhite::titleENFontInfo_).getFont();
}

juce::String folderOf (const juce::String& path) { return path.upToLastOccurrenceOf ("/", false, false); }

QNGuardedXml::Kind documentKindOf (PresetType kind)
{
    switch (kind)
    {
        case presetTune:      return QNGuardedXml::Kind::tuning;
        case presetChordBank: return QNGuardedXml::Kind::chordBank;
        case presetPattern:   return QNGuardedXml::Kind::strumPattern;
        case presetRiff:      return QNGuardedXml::Kind::riff;
        default:              return QNGuardedXml::Kind::state;
    }
}
} // namespace presetcontent
using namespace presetcontent;

PresetContent::PresetContent (juce::Component* parent, QNGParameterList* list, PresetType type, QNPresetManager& manager)
    : WhiteComponent (parent, true),
      presetManager (manager),
      tree (manager),
      parameterList (list),
      presetType (type),
      parentWindow (parent)
{
    presetManager.addActionListener (this);

    const auto path = type == presetChordBank ? presetimages::pathFieldNarrow() : presetimages::pathField();
    folderButton = std::make_unique<FXClickTextButton> (this, path.data, path.size);
    folderButton->setButtonText (presetManager.root.path);
    folderButton->hasTextColourOverride = true;
    folderButton->textColourOverride = pathColour;
    folderButton->setName ("url");
    addAndMakeVisible (*folderButton);

    const auto hover = presetimages::hoverOverlay().image();
    searchButton = std::make_unique<FXClickButton> (this, presetimages::magnifier().data, presetimages::magnifier().size, true);
    searchButton->hoverImage = hover;
    addAndMakeVisible (*searchButton);
    refreshButton = std::make_unique<FXClickButton> (this, presetimages::refresh().data, presetimages::refresh().size, true);
    refreshButton->hoverImage = hover;
    addAndMakeVisible (*refreshButton);

    searchLabel = std::make_unique<FXLabelWhite> (this, presetimages::searchField().data, presetimages::searchField().size);
    searchLabel->setEditable (true, false, false);
    addAndMakeVisible (*searchLabel);

    categoryBox = std::make_unique<QNSimpleComboBox> (this, presetimages::combo().data, presetimages::combo().size);
    categoryBox->addItem ("All", 1);
    int id = 2;
    for (auto& c : CATEGORIES())
        categoryBox->addItem (c, id++);
    categoryBox->setSelectedId (1, juce::dontSendNotification);
    categoryBox->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    addAndMakeVisible (*categoryBox);

    tooltips = std::make_unique<QNTooltipOnDemand> (*this, [] {
        auto window = std::make_unique<juce::TooltipWindow> (nullptr, 700);
        window->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
        return window;
    });
}

PresetContent::~PresetContent()
{
    presetManager.removeActionListener (this);
    if (tooltips != nullptr)
        if (auto* w = tooltips->getWindow())
            w->setLookAndFeel (nullptr);
    tooltips.reset();
    tree.removeChangeListener (this);
    if (table != nullptr)
        table->setModel (nullptr);
}

void PresetContent::setUpKind (presetimages::Data icon, std::vector<Column> kindColumns, int width, int height)
{
    columns = std::move (kindColumns);
    kindIcon = std::make_unique<FXImageButton> (nullptr, icon.data, icon.size);
    addAndMakeVisible (*kindIcon);

    table = std::make_unique<QNTableListBoxV1> ("Presets", this);
    table->getHeader().setName ("CenterLeft");
    int columnId = 1;
    for (auto& c : columns)
        table->getHeader().addColumn (c.title, columnId++, c.width, c.minimumWidth, -1,
                                      juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                                          | juce::TableHeaderComponent::sortable);
    addAndMakeVisible (*table);

    addAndMakeVisible (tree);
    tree.addChangeListener (this);
    treeConstrainer.setMinimumWidth (60);
    treeResizer = std::make_unique<juce::ResizableEdgeComponent> (&tree, &treeConstrainer, juce::ResizableEdgeComponent::rightEdge);
    addAndMakeVisible (*treeResizer);

    title = presetManager.label;
    setSize (width, height);
}

std::unique_ptr<QNSimpleComboBox> PresetContent::makeFilterBox (const juce::StringArray& items)
{
    auto box = std::make_unique<QNSimpleComboBox> (this, presetimages::combo().data, presetimages::combo().size);
    box->addItem ("All", 1);
    int id = 2;
    for (auto& item : items)
        box->addItem (item, id++);
    box->setSelectedId (1, juce::dontSendNotification);
    box->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    addAndMakeVisible (*box);
    return box;
}

//==============================================================================
juce::String PresetContent::getSearchText() const { return searchLabel->getText(); }

bool PresetContent::isSearchActive() const
{
    const auto text = getSearchText();
    return text.isNotEmpty() && ! text.equalsIgnoreCase ("*");
}

bool PresetContent::passesBox (const QNSimpleComboBox& box, const juce::String& field)
{
    return box.getSelectedId() == 1 || field.equalsIgnoreCase (box.getText());
}

bool PresetContent::searchMatches (const PresetInfo& info, std::initializer_list<const juce::String*> texts) const
{
    if (! isSearchActive())
        return true;
    const auto search = getSearchText();
    if (info.category.equalsIgnoreCase (search))
        return true;
    for (auto* t : texts)
        if (t->containsIgnoreCase (search))
            return true;
    return info.modifiedText.containsIgnoreCase (search);
}

void PresetContent::runFilter (const std::vector<PresetInfo>& list, const std::function<bool (const PresetInfo&)>& passes)
{
    QNErrorLine::write ("start to filtering preset files");
    shownPresets.clear();
    for (auto& info : list)
        if (passesBox (*categoryBox, info.category) && passes (info))
            shownPresets.push_back (info);
    doSort();
    table->deselectAllRows();
    table->updateContent();
    selectItem();
    table->repaint();
    QNErrorLine::write ("finishing filtering preset files:", shownPresets.size());
}

juce::Result PresetContent::loadPreset (const PresetInfo& info)
{
    return presetManager.loadPreset (info.path);
}

void PresetContent::rescan()
{
    presetManager.refreshContent();
    folderButton->setButtonText (presetManager.root.path);
    doFiltering();
    tree.update (false);
}

void PresetContent::showScanNotices()
{
    const auto& notices = presetManager.scanNotices;
    if (notices.isEmpty() || notices == noticesShown)
        return;
    noticesShown = notices;
    QNPrompt::getCurrent().showMessage ("Warning", notices.joinIntoString ("\n"), {});
}

void PresetContent::doFiltering()
{
    if (getSearchText().isNotEmpty())
        filterList (presetManager.presets);
    else
        filterList (presetManager.getPresets (tree.currentFolder));
}

void PresetContent::selectRowsNamed (const juce::String& name, bool firstOnly)
{
    for (int row = 0; row < (int) shownPresets.size(); ++row)
        if (shownPresets[(size_t) row].name.equalsIgnoreCase (name))
        {
            table->selectRow (row, false, true);
            if (firstOnly)
                return;
        }
}

void PresetContent::selectItem()
{
    const auto cur = presetManager.getCurrentPresetInfo();
    if (cur.path.isEmpty() || ! folderOf (cur.path).equalsIgnoreCase (tree.currentFolder))
        return;
    selectRowsNamed (cur.name, false);
}

//==============================================================================
int PresetContent::captionWidth (const juce::String& key)
{
    return (int) std::ceil (textFont().getStringWidthFloat (juce::translate (key)));
}

void PresetContent::layOutCard()
{
    WhiteComponent::resized();
    const int w = getWidth(), h = getHeight();
    if (tree.getWidth() < 1 || tree.getHeight() != h - 122)
        tree.setBounds (11, 61, treeWidth, h - 122);
    placeBesideTree();
    if (kindIcon != nullptr)
        kindIcon->setBounds (22, 21, 27, 27);
    if (table != nullptr)
    {
        auto& header = table->getHeader();
        const int tableWidth = table->getWidth();
        for (size_t i = 0; i < columns.size(); ++i)
            header.setColumnWidth ((int) i + 1, (int) (columns[i].fraction * (float) tableWidth));
    }
    juce::ignoreUnused (w);
}

void PresetContent::placeBesideTree()
{
    const int w = getWidth(), treeHeight = tree.getHeight();
    const int right = tree.getX() + treeWidth;
    if (treeResizer != nullptr)
        treeResizer->setBounds (right, tree.getY(), 1, treeHeight);
    if (table != nullptr)
        table->setBounds (right + 1, tree.getY(), w - treeWidth - 23, treeHeight);
    const int folderWidth = presetType == presetChordBank ? 400 : 660;
    folderButton->setBounds (right + 1, 21, folderWidth, 26);
    refreshButton->setBounds (folderButton->getRight() + 10, folderButton->getY(), 26, 26);
}

void PresetContent::resized()
{
    layOutCard();
    const int w = getWidth(), h = getHeight();
    const int c = captionWidth ("Cat");
    const int l = (w - c - 386) / 2;
    const int y = h - 47;
    categoryBox->setBounds (c + l + 20, y, 100, 26);
    searchButton->setBounds (c + l + 140, y, 26, 26);
    searchLabel->setBounds (c + l + 176, y, 200, 26);
}

void PresetContent::childBoundsChanged (juce::Component* child)
{
    if (child != &tree)
        return;
    treeWidth = tree.getWidth();
    const int half = (getWidth() - 20) / 2;
    if (treeWidth > half)
    {
        treeWidth = std::max (half, minTreeWidth);
        tree.setSize (treeWidth, tree.getHeight());
    }
    else if (treeWidth < minTreeWidth)
    {
        treeWidth = minTreeWidth;
        tree.setSize (treeWidth, tree.getHeight());
    }
    placeBesideTree();
}

void PresetContent::paintCard (juce::Graphics& g)
{
    WhiteComponent::paint (g);
    const auto font = titleFont();
    g.setFont (font);
    g.setColour (QNLookAndFeelWhite::titleColour_);
    g.drawText (title, 65, 25, (int) std::ceil (font.getStringWidthFloat (title)), 18, juce::Justification::centred, true);
}

void PresetContent::paintCaption (juce::Graphics& g, const juce::String& key, const juce::Component& box)
{
    g.setFont (textFont());
    g.setColour (QNLookAndFeelWhite::textColour_);
    const int w = captionWidth (key);
    g.drawText (juce::translate (key), box.getX() - w - 10, box.getY(), w, 26, juce::Justification::centred, true);
}

void PresetContent::paint (juce::Graphics& g)
{
    paintCard (g);
    paintCaption (g, "Cat", *categoryBox);
}

//==============================================================================
namespace presetcontent
{
/** The text a field holds; null for the fields held as numbers. */
const juce::String* textOf (const PresetInfo& p, PresetContent::Field field)
{
    using Field = PresetContent::Field;
    switch (field)
    {
        case Field::name:          return &p.name;
        case Field::author:        return &p.author;
        case Field::key:           return &p.key;
        case Field::quantize:      return &p.quantize;
        case Field::timeSignature: return &p.timeSignature;
        case Field::type:          return &p.type;
        case Field::dist:          return &p.dist;
        case Field::lib:           return &p.lib;
        case Field::category:      return &p.category;
        case Field::modified:
        case Field::rating:
        case Field::tempo:         return nullptr;
    }
    return nullptr;
}
} // namespace presetcontent

const PresetContent::Column* PresetContent::columnWithId (int columnId) const
{
    return columnId >= 1 && columnId <= (int) columns.size() ? &columns[(size_t) columnId - 1] : nullptr;
}

int PresetContent::getRatingColumnID() const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].field == Field::rating)
            return (int) i + 1;
    return 0;
}

bool PresetContent::sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const
{
    const auto* column = columnWithId (sortColumnId);
    if (column == nullptr)
        return false;
    const auto ordered = [this] (auto x, auto y) { return sortForwards ? x < y : y < x; };
    switch (column->field)
    {
        case Field::modified: return ordered (a.modified, b.modified);
        case Field::rating:   return ordered (a.rating, b.rating);
        case Field::tempo:    return ordered (a.tempo, b.tempo);
        default:
        {
            const auto& x = *textOf (a, column->field);
            const auto& y = *textOf (b, column->field);
            return ordered (column->ignoreCase ? x.compareIgnoreCase (y) : x.compare (y), 0);
        }
    }
}

void PresetContent::doSort()
{
    if (sortColumnId <= 0)
        return;
    std::stable_sort (shownPresets.begin(), shownPresets.end(),
                      [this] (const PresetInfo& a, const PresetInfo& b) { return sortPresetFiles (a, b); });
}

juce::String PresetContent::getColumnString (int row, int columnId)
{
    const auto* column = columnWithId (columnId);
    if (column == nullptr || row < 0 || row >= getNumRows())
        return {};
    const auto& p = shownPresets[(size_t) row];
    switch (column->field)
    {
        case Field::modified: return p.modifiedText;
        case Field::rating:   return {};
        case Field::tempo:    return juce::String (p.tempo);
        default:              return *textOf (p, column->field);
    }
}

int PresetContent::getNumRows() { return (int) shownPresets.size(); }

void PresetContent::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    const auto text = getColumnString (row, columnId);
    if (text.isEmpty())
        return;
    const bool damaged = row >= 0 && row < (int) shownPresets.size() && shownPresets[(size_t) row].isDamaged();
    g.setFont (QNLookAndFeelWhite::textENFontInfo_.getFont());
    g.setColour (damaged ? damagedColour : QNLookAndFeelWhite::textColour_);
    g.drawText (text, 6, 0, width, height, juce::Justification::centredLeft, false);
}

juce::String PresetContent::getCellTooltip (int row, int)
{
    if (row >= 0 && row < (int) shownPresets.size() && shownPresets[(size_t) row].isDamaged())
        return shownPresets[(size_t) row].damage;
    return {};
}

juce::Component* PresetContent::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    if (columnId != getRatingColumnID() || row < 0 || row >= (int) shownPresets.size())
        return nullptr;
    auto* stars = dynamic_cast<QNStarsV1*> (existing);
    if (stars == nullptr)
        stars = new QNStarsV1 (this);
    const int rating = juce::jlimit (0, 5, (int) shownPresets[(size_t) row].rating);
    if (stars->rating != rating)
    {
        stars->rating = rating;
        stars->repaint();
    }
    stars->row = row;
    stars->setEnabled (! shownPresets[(size_t) row].isDamaged());
    return stars;
}

void PresetContent::returnKeyPressed (int row)
{
    onRowDoubleClicked (row);
}

void PresetContent::onRowDoubleClicked (int row)
{
    if (row < 0 || row >= (int) shownPresets.size())
        return;
    const auto info = shownPresets[(size_t) row];
    const auto result = info.isDamaged() ? juce::Result::fail (info.damage) : loadPreset (info);
    if (result.failed())
    {
        // Marked now, the row greys with the reason.
        if (auto* record = &shownPresets[(size_t) row]; ! record->isDamaged())
        {
            record->usable = false;
            record->damage = result.getErrorMessage();
        }
        table->repaintRow (row);
        QNPrompt::getCurrent().showMessage ("Warning", info.name + ": " + result.getErrorMessage(), {});
    }
    else if (presetType == presetChordBank || presetType == presetPattern || presetType == presetRiff)
        presetManager.usePreset (info.path, true);
    if (auto* broadcaster = dynamic_cast<juce::ChangeBroadcaster*> (parentWindow))
        broadcaster->sendChangeMessage();
}

void PresetContent::sortOrderChanged (int columnId, bool forwards)
{
    sortColumnId = columnId;
    sortForwards = forwards;
    doSort();
    table->deselectAllRows();
    table->updateContent();
    selectRowsNamed (presetManager.getCurrentPresetInfo().name, false);
    table->repaint();
}

//==============================================================================
void PresetContent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == categoryBox.get())
        doFiltering();
}

void PresetContent::labelTextChanged (juce::Label*)
{
    doFiltering();
}

void PresetContent::buttonClicked (juce::Button* button)
{
    if (button == searchButton.get())
        doFiltering();
    else if (button == refreshButton.get())
    {
        presetManager.refreshContent();
        doFiltering();
        tree.update (true);
        showScanNotices();
    }
    else if (button == folderButton.get())
        chooseRootFolder();
}

void PresetContent::chooseRootFolder()
{
    QNPrompt::FileRequest request;
    request.mode = QNPrompt::FileRequest::Mode::folder;
    request.title = "Select a folder where the presets are stored";
    request.start = juce::File (presetManager.root.path);
    juce::Component::SafePointer<PresetContent> self (this);
    QNPrompt::getCurrent().chooseFile (request, *this, [self] (const juce::File& chosen) {
        if (self == nullptr || chosen == juce::File())
            return;
        const auto path = chosen.getFullPathName();
        QNProperty::setKey ("info", LocalAppInfo::getAppCode(), QNPresetManager::getPathKey (self->presetType), path);
        if (path.isNotEmpty())
        {
            self->presetManager.fillTreeNode (self->presetManager.root, path, false);
            self->presetManager.refreshPresetList();
        }
        self->folderButton->setButtonText (path);
        self->tree.update (false);
        self->filterList (self->presetManager.getPresets (self->tree.currentFolder));
        // A folder the user chose tells what its scan passed over, every time.
        self->noticesShown.clear();
        self->showScanNotices();
    });
}

void PresetContent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &tree)
    {
        filterList (presetManager.getPresets (tree.currentFolder));
        return;
    }
    auto* stars = dynamic_cast<QNStarsV1*> (source);
    if (stars == nullptr || stars->row < 0 || stars->row >= (int) shownPresets.size())
        return;
    auto& record = shownPresets[(size_t) stars->row];
    record.rating = (float) stars->rating;
    QNErrorLine::write ("row:", stars->row, ", change rating:", stars->rating);
    const auto result = QNPresetWriter::writeRating (juce::File (record.path), stars->rating, documentKindOf (presetType));
    if (result.failed())
        QNPrompt::getCurrent().showMessage ("Warning", record.name + ": the rating was not saved (" + result.getErrorMessage() + ")", {});
}

void PresetContent::actionListenerCallback (const juce::String& message)
{
    const int code = message.upToFirstOccurrenceOf (":", false, false).getIntValue();
    const auto argument = message.fromFirstOccurrenceOf (":", false, false);
    const bool searching = getSearchText().isNotEmpty();
    switch (code)
    {
        case 0:
        {
            // A restored state may have chosen another folder: the button, the
            // tree and the table all show the manager's.
            if (auto* rootRow = tree.getRootPresetItem(); rootRow == nullptr || rootRow->folderPath != presetManager.root.path)
            {
                folderButton->setButtonText (presetManager.root.path);
                tree.update (false);
                doFiltering();
                return;
            }
            const auto cur = presetManager.getCurrentPresetInfo();
            if (cur.path.isEmpty())
                return;
            if (! folderOf (cur.path).equalsIgnoreCase (tree.currentFolder))
                tree.selectFolder (folderOf (cur.path));
            else
            {
                table->deselectAllRows();
                selectRowsNamed (cur.name, true);
            }
            return;
        }
        case 1:
            if (searching)
                filterList (presetManager.presets);
            else if (folderOf (argument).equalsIgnoreCase (tree.currentFolder))
                filterList (presetManager.getPresets (tree.currentFolder));
            return;
        case 3:
            if (folderOf (argument).equalsIgnoreCase (tree.currentFolder))
                filterList (presetManager.getPresets (tree.currentFolder));
            else if (searching)
                filterList (presetManager.presets);
            return;
        case 4:
            if (! searching && argument.equalsIgnoreCase (tree.currentFolder))
                filterList (presetManager.getPresets (tree.currentFolder));
            return;
        case 5:
        {
            const auto found = presetManager.findTreeNode (argument);
            if (found.second == nullptr)
                return;
            const auto parentPath = folderOf (argument);
            const auto& rootPath = presetManager.root.path;
            PresetTreeItem* parentItem = nullptr;
            if (parentPath.equalsIgnoreCase (rootPath))
                parentItem = tree.getRootPresetItem();
            else if (isDirectoryInDirectory (parentPath, rootPath))
                parentItem = tree.findTreeItem (tree.getRootPresetItem(), parentPath.substring (rootPath.length() + 1));
            if (parentItem == nullptr)
                return;
            if (parentItem->isOpen())
                parentItem->addSubItem (new PresetTreeItem (tree, *found.second, presetManager), found.first);
            if (auto* parentNode = presetManager.findTreeNode (parentPath).second)
                parentItem->hasSubFolders = ! parentNode->children.empty();
            if (parentItem->itemComponent != nullptr)
                parentItem->itemComponent->openButton->setVisible (parentItem->hasSubFolders);
            return;
        }
        default:
            return;
    }
}

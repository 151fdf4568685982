#pragma once

#include "FXClickButton.h"
#include "FXClickTextButton.h"
#include "FXImageButton.h"
#include "FXLabelWhite.h"
#include "PresetImages.h"
#include "PresetTreeComponent.h"
#include "QNPresetManager.h"
#include "QNSimpleComboBox.h"
#include "QNTableListBoxModel.h"
#include "QNTableListBoxV1.h"
#include "QNTooltipOnDemand.h"
#include "WhiteComponent.h"

#include <functional>
#include <memory>
#include <vector>

class QNGParameterList;

/** The preset browser panel of one preset kind: a white card with the kind's
    picture and title, the root folder (a button that chooses another one), a
    refresh button, the folder tree on the left, the table of the shown
    folder's presets with a column of rating stars, and a filter row: the
    category box, a search button and a search field.

    It is a view of the kind's QNPresetManager and follows its change
    messages. It takes the records of the folder the tree shows (of every
    folder while a search text is set), filters and sorts them into
    shownPresets, loads a preset on a double click or Return (posting its
    window's change message), writes a changed rating into the preset file,
    and moves its tree's edge within bounds.

    Damaged records (PresetInfo::isDamaged) are listed greyed with the
    reason as the row's tooltip; loading one, or a load the kind's loader
    refuses, tells the reason through QNPrompt and changes nothing.

    How a kind derives from it (the global and effect lists, and the riff,
    chord-bank and strum-pattern browsers of later pages):
    - construct the base with the window that will hold the panel (it must be
      a juce::ChangeBroadcaster: the panel posts its change message after a
      load; null posts nothing and the card drags itself), the parameter list,
      the kind and the kind's manager;
    - then call setUpKind() with the kind's picture, its columns (each with
      its width fraction and the record field it shows and sorts by) and the
      panel's size; build any extra filter combo boxes (makeFilterBox) and,
      when the list should be full at once, call
      filterList (presetManager.getPresets (tree.currentFolder));
    - implement filterList (usually: runFilter with the kind's test of one
      record, which passesBox and searchMatches help with) and, when the
      manager's loadPreset is not how the kind loads a record, loadPreset
      (load the record's file; the result's message is shown when it fails);
    - override comboBoxChanged when it has more filter boxes (each runs
      doFiltering), and resized/paint when its filter row differs
      (layOutCard and paintCard do the shared part).
    Kinds 7, 8 and 9 (chord banks, strum patterns, riffs) are also made the
    manager's current preset after a load (by path, with notification); the
    other kinds' managers do that inside their load.

    Threading: message thread. */
class PresetContent : public WhiteComponent,
                      public QNTableListBoxModel,
                      public juce::ComboBox::Listener,
                      public juce::ChangeListener,
                      public juce::Button::Listener,
                      public juce::Label::Listener,
                      public juce::ActionListener,
                      public juce::DragAndDropContainer
{
public:
    /** parent: the window that will hold the panel as its direct child (it
        drags with the card and gets the change message); may be null. */
    PresetContent (juce::Component* parent, QNGParameterList* parameterList, PresetType type, QNPresetManager& manager);
    ~PresetContent() override;

    /** Reads the kind's folders again and refills the tree and the table. */
    void rescan();

    /** Tells what the last scan passed over (a cap reached, folders too deep
        or listed already), unless those very notices were told already. */
    void showScanNotices();

    /** Refills the table: from every preset of the kind while the search
        text is set, else from the tree's current folder. */
    void doFiltering();

    /** Selects the rows of the current preset when it lies in the shown folder. */
    void selectItem();

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    int getNumRows() override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    juce::String getCellTooltip (int row, int columnId) override;
    void onRowDoubleClicked (int row) override;
    void returnKeyPressed (int row) override;
    void sortOrderChanged (int columnId, bool forwards) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>&) override { return {}; }

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void labelTextChanged (juce::Label*) override;
    void actionListenerCallback (const juce::String& message) override;

    //==============================================================================
    /** The kind's operations. Loading goes through the manager's loadPreset
        unless the kind loads its records itself. */
    virtual juce::Result loadPreset (const PresetInfo& info);
    virtual void filterList (const std::vector<PresetInfo>& list) = 0;

    /** The record field a column shows and sorts by. */
    enum class Field
    {
        name, modified, author, rating, key, quantize, timeSignature, tempo, type, dist, lib, category
    };

    /** One column of a kind's table. */
    struct Column
    {
        const char* title;
        int width, minimumWidth;
        float fraction;
        Field field;
        /** Texts sort ignoring case. */
        bool ignoreCase = false;
    };

    /** Sorts shownPresets stably by the sort column and direction; nothing
        while sortColumnId is 0 or less. */
    void doSort();
    /** True when a comes before b under the sort column and direction. */
    bool sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const;
    /** The id of the column of rating stars; 0 when there is none. */
    int getRatingColumnID() const;
    /** A cell's text: empty for a row past the end, the stars column and
        unknown ids; the time as formatted when read. */
    juce::String getColumnString (int row, int columnId);

    /** The search text and whether it narrows the list (neither empty nor "*"). */
    juce::String getSearchText() const;
    bool isSearchActive() const;

    QNPresetManager& presetManager;
    PresetTreeComponent tree;
    QNGParameterList* parameterList;
    juce::ComponentBoundsConstrainer treeConstrainer;
    juce::String title;
    std::unique_ptr<QNTableListBoxV1> table;
    std::unique_ptr<juce::ResizableEdgeComponent> treeResizer;
    std::unique_ptr<QNSimpleComboBox> categoryBox;
    std::unique_ptr<FXImageButton> kindIcon;
    std::unique_ptr<FXClickButton> searchButton;
    std::unique_ptr<FXLabelWhite> searchLabel;
    std::unique_ptr<FXClickButton> refreshButton;
    std::unique_ptr<FXClickTextButton> folderButton;
    PresetType presetType;
    int sortColumnId = -1;
    bool sortForwards = true;
    int treeWidth = 190;
    int minTreeWidth = 190;
    std::vector<Column> columns;
    std::vector<PresetInfo> shownPresets;
    /** The scan notices last told. */
    juce::StringArray noticesShown;

protected:
    /** The shared steps of a kind's constructor: the picture, the table
        ("Presets", header "CenterLeft") with the columns in id order from 1,
        the tree with its edge, the title and the column fractions, then the
        size. */
    void setUpKind (presetimages::Data icon, std::vector<Column> kindColumns, int width, int height);

    /** A filter combo box: "All" (id 1) selected, then the items with ids
        from 2, the white skin, the panel as listener, visible. */
    std::unique_ptr<QNSimpleComboBox> makeFilterBox (const juce::StringArray& items);

    /** The frame of every kind's filterList: the diagnostic lines, the rows
        that pass, the sort, the selection of the current preset. */
    void runFilter (const std::vector<PresetInfo>& list, const std::function<bool (const PresetInfo&)>& passes);

    /** True when box is on "All" or its text equals field ignoring case. */
    static bool passesBox (const QNSimpleComboBox& box, const juce::String& field);

    /** True when the search is inactive, the category equals it, or one of
        texts (or the formatted time) contains it, ignoring case. */
    bool searchMatches (const PresetInfo& info, std::initializer_list<const juce::String*> texts) const;

    /** The card, tree, edge, table, icon, folder and refresh buttons and the
        column widths (the layout every kind shares). */
    void layOutCard();
    /** The card and the title. */
    void paintCard (juce::Graphics&);
    /** Draws a caption right before a filter box. */
    void paintCaption (juce::Graphics&, const juce::String& key, const juce::Component& box);
    /** The rounded-up width of a translated caption in the text font. */
    static int captionWidth (const juce::String& key);

private:
    void chooseRootFolder();
    void selectRowsNamed (const juce::String& name, bool firstOnly);
    void placeBesideTree();
    const Column* columnWithId (int columnId) const;

    juce::Component* parentWindow;
    std::unique_ptr<QNTooltipOnDemand> tooltips;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetContent)
};

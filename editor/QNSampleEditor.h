#pragma once

#include "QNTableListBoxModel.h"
#include "QNTableListBoxV1.h"
#include "WhiteComponent.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class FXImageButton;
class QNDStateButton;
class QNGParameterList;
class QNInstrument;
class QNSample;
class QNSimpleComboBox;
class RowTextSlider;
class SamplesComponent;

/** The per-sample tuning editor: a white card with the tuning-file bar on
    top, a table of the tuning-enabled samples of the loaded database (and of
    the common database when the product has one), and string, articulation
    and pitch filters below. Only sustained, harmonic and palm-muted samples
    are listed.

    Each row's Tune (cents) and Gain (linear) is a row slider. Dragging or
    typing into the slider of a selected row moves every selected row by the
    same step, each clamped to its range on its own; the slider of a row that
    is not selected changes that row only. A value goes into the pool's
    sample at once (and into the matching samples of the complement
    databases), so the next note plays it; the first edit marks the tuning
    unsaved. Only the bar reads and writes tuning files.

    While another instance of the process loads, switches or unloads a
    database, the pool's samples cannot be touched: an edit made meanwhile
    is kept in order and written, on the message thread, as soon as the load
    lets go of them (and before the bar writes or applies a tuning file), and
    the cells show the values they showed before with the waiting edits.

    The samples belong to the pool: every access to them checks that no
    database was taken out since they were listed (QNSamplePool generation).
    When one was, the editor lists nothing more and touches nothing; its
    window is closed by the plug-in window.

    Threading: message thread. */
class QNSampleEditor : public WhiteComponent,
                       public juce::Button::Listener,
                       public QNTableListBoxModel,
                       public juce::ComboBox::Listener,
                       public juce::Slider::Listener,
                       public juce::ChangeListener,
                       private juce::Timer
{
public:
    /** Column ids. */
    enum Column
    {
        articulationColumn = 1,
        pitchColumn,
        stringColumn,
        fretColumn,
        layerColumn,
        cycleColumn,
        tuneColumn,
        gainColumn
    };
    /** One table row: the position in the bar's sample list, and the sample. */
    using Row = std::pair<int, QNSample*>;

    /** Builds the editor over the instrument's loaded database; dragging the
      card moves window. */
    QNSampleEditor (juce::Component* window, QNGParameterList* list, QNInstrument* instrument);
    ~QNSampleEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    int getNumRows() override;
    void buttonClicked (juce::Button*) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void sortOrderChanged (int columnId, bool forwards) override;
    void onRowDoubleClicked (int) override {}

    /** Rebuilds the articulation filter's items from the listed samples. */
    void initArticulationBox();
    /** Rebuilds the rows from the bar's list and the filters; deselects all. */
    void filterList();
    /** Orders the rows by the sort column (stable). */
    void doSort();
    /** True when row a goes before row b in the current sort. */
    bool sortSamples (const Row& a, const Row& b) const;
    /** Remembers the other selected rows' values as a gesture begins. */
    void recordMouseDownValues (int row, int columnId);
    /** The other selected rows (not row) with their values in a column. */
    std::vector<std::pair<int, double>> otherSelectedValues (int row, int columnId);
    /** Writes one value into one row's sample and its complement samples. */
    void setSampleInfo (double value, int row, int columnId);

    /** Articulation kind of a group id: 0 sustain, 1 harmonic, 2 palm mute, -1
   * none. */
    static int articulationKind (int groupId) noexcept;
    /** String number of a group id (1 highest to 6 lowest), -1 outside the three
   * ranges. */
    static int stringNumber (int groupId) noexcept;
    /** The fret a sample's root note stands for on its group's string; -1 when
   * none. */
    static int fretOf (int groupId, int rootNote) noexcept;
    /** The text of column 1 to 6 for a sample. */
    static juce::String cellText (const QNSample&, int columnId);

    /** @name Parts, for the window and tests */
    ///@{
    QNTableListBoxV1& getTable() noexcept { return *table; }
    SamplesComponent& getBar() noexcept { return *bar; }
    QNSimpleComboBox& getStringFilter() noexcept { return *stringBox; }
    QNSimpleComboBox& getArticulationFilter() noexcept { return *articulationBox; }
    QNSimpleComboBox& getPitchFilter() noexcept { return *pitchBox; }
    juce::Button& getSelectAllButton() noexcept;
    juce::Button& getDeselectAllButton() noexcept;
    const std::vector<Row>& getRows() const noexcept { return rows; }
    /** The slider shown in a cell, or null when the row is not on screen. */
    RowTextSlider* sliderAt (int row, int columnId) const;
    /** The complement samples of the bar's sample at a position (null where a
   * database has none). */
    std::vector<QNSample*> complementsOf (int position) const;
    /** False once a database was taken out since the samples were listed. */
    bool samplesValid() const;
    /** True while edits (or a filter) wait for a load elsewhere to let go of the samples. */
    bool hasWaitingEdits() const noexcept { return ! waiting.empty() || refilterWaiting; }
    /** Writes the waiting edits when the samples can be touched; true when
        none is left waiting. */
    bool writeWaitingEdits();
    ///@}

private:
    /** Runs f while the listed samples are safe to touch; false (and the
      editor lists nothing more) when they are not. */
    template <typename F>
    bool withSamples (F&& f);
    /** Matches the bar's samples with those of the complement databases. */
    void matchComplements();
    void becomeStale();
    void timerCallback() override;
    /** Writes a value into the sample at a position of the bar's list and its
        complements; false when the samples could not be touched. */
    bool writeSample (int position, int columnId, double value);
    /** Remembers what a listed sample shows (the caller holds the samples). */
    void remember (int position);
    /** The value a row shows: the sample's, or while the samples cannot be
        touched the waiting edit or the value shown last. */
    double shownValue (int row, int columnId);
    double rangeMin (int columnId) const noexcept;
    double rangeMax (int columnId) const noexcept;
    double valueOf (const QNSample&, int columnId) const;
    void labelPositions (int& w0, int& w1, int& w2, int& x0, int& x1, int& x2) const;
    juce::Font labelFont() const;

    QNGParameterList* parameterList = nullptr;
    QNInstrument* instrument = nullptr;

    std::unique_ptr<QNTableListBoxV1> table;
    std::unique_ptr<SamplesComponent> bar;
    std::unique_ptr<QNSimpleComboBox> stringBox, articulationBox, pitchBox;
    std::unique_ptr<QNDStateButton> selectAllButton, deselectAllButton;
    std::unique_ptr<FXImageButton> icon;

    /** The complement samples by [database k - 1][position in the bar's list]. */
    std::vector<std::vector<QNSample*>> complements;
    /** The samples of each complement database, as listed at construction. */
    std::vector<std::vector<QNSample*>> complementLists;
    int numComplements = 0;
    /** The pool generation the listed samples belong to. */
    std::uint64_t generation = 0;
    bool stale = false;

    double tuneMin = -100.0, tuneMax = 100.0;
    double gainMin = 0.0, gainMax = 2.0;

    std::vector<Row> rows;
    /** What each listed sample showed last, by position in the bar's list. */
    struct Shown
    {
        juce::String texts[6];
        double tune = 0.0, gain = 1.0;
        bool known = false;
    };
    std::vector<Shown> shown;
    /** An edit that waits for the samples, by (position in the bar's list,
        column): the sample it was made on and the value. */
    struct WaitingEdit
    {
        QNSample* sample = nullptr;
        double value = 0.0;
    };
    std::map<std::pair<int, int>, WaitingEdit> waiting;
    /** How often (ms) waiting edits try the samples again. */
    static constexpr int waitingEditsInterval = 50;
    /** A filter changed while the samples could not be touched: the rows follow once they can. */
    bool refilterWaiting = false;
    juce::String stringFilterText, articulationFilterText, pitchFilterText;
    std::vector<std::pair<int, double>> mouseDownValues;
    int sortColumnId = 0;
    bool sortForwards = true;
    float widthRatios[7] = { 0.1814f, 0.12442f, 0.107f, 0.10116f, 0.1174f, 0.1058f, 0.115f };
    const char* labelTexts[3] = { "String", "Articulation", "Pitch" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNSampleEditor)
};

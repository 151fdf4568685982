/*
 * Shows the tunable guitar samples of an instrument as a sortable, filterable table and writes
 * tune and gain edits to them and their counterparts in complement databases. The samples belong
 * to a shared pool, so withSamples runs a piece of work only while the pool still has the
 * generation that was listed. If the pool is busy, edits and filtering wait for a timer and cells
 * show remembered values; if the generation has changed, the editor drops its pointers and goes
 * stale. Rows keep the sample's position in the bar's list, which also indexes the remembered
 * values, the complements and the waiting edits.
 */
#include "QNSampleEditor.h"

#include "FXImageButton.h"
#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "QNDStateButton.h"
#include "QNInstrument.h"
#include "QNLocalGroupUtility.h"
#include "QNLocalisedStrings.h"
#include "QNLookAndFeelWhite.h"
#include "QNProperty.h"
#include "QNSample.h"
#include "QNSamplePool.h"
#include "QNSimpleComboBox.h"
#include "QNUtility.h"
#include "RowTextSlider.h"
#include "SamplesComponent.h"

#include <BinaryDataCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace
{
// MIDI notes of the open strings in standard guitar tuning, lowest first. fretOf indexes them
// backwards, because string 1 is the highest.
constexpr int openStringNotes[6] = { 40, 45, 50, 55, 59, 64 };
constexpr int columnFlags =
    juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable | juce::TableHeaderComponent::sortable;

// An empty text and "All" both mean that the filter is off.
bool isActive (const juce::String& filter) { return filter.isNotEmpty() && ! filter.equalsIgnoreCase ("All"); }

/** Key of a sample in its database: articulation, root, layer and cycle. */
using SampleKey = std::tuple<std::string, std::string, int, int, int>;
// The database name is a separate argument so that matchComplements can build the key a sample
// would have in another database.
SampleKey keyOf (const QNSample& s, const std::string& dbName)
{
    return { dbName, s.info.groupName.str(), s.info.rootNote, s.info.velLayer, s.info.cycle };
}
} // namespace

//==============================================================================
int QNSampleEditor::articulationKind (int id) noexcept
{
    // Three runs of six group ids, one id per string. The result also indexes
    // articulationGroupNames_; ids outside the runs give -1, and filterList leaves their samples
    // out.
    if (id >= 77 && id <= 82)
        return 0;
    if (id >= 7 && id <= 12)
        return 1;
    if (id >= 19 && id <= 24)
        return 2;
    return -1;
}

int QNSampleEditor::stringNumber (int id) noexcept
{
    // Subtracting one less than the run's first id gives 1 to 6: id 77 is string 1, id 82 is
    // string 6.
    switch (articulationKind (id))
    {
        case 0: return id - 76;
        case 1: return id - 6;
        case 2: return id - 18;
        default: return -1;
    }
}

int QNSampleEditor::fretOf (int id, int root) noexcept
{
    switch (articulationKind (id))
    {
        // Id 82 is string 6 and takes index 0, note 40, so a root of 43 lies on fret 3. Id 77
        // takes index 5, note 64.
        case 0: return root - openStringNotes[82 - id];
        case 2: return root - openStringNotes[24 - id];
        case 1:
            // Harmonics are looked up by interval, since their pitch does not rise with the fret.
            // The intervals fit roots written an octave below the sound: touching fret 7 sounds 19
            // semitones above the open string and is listed under 7. Intervals not listed give -1.
            switch (root - openStringNotes[12 - id])
            {
                case 0: return 12;
                case 7: return 7;
                case 12: return 5;
                case 16: return 9;
                case 19: return 3;
                default: return -1;
            }
        default: return -1;
    }
}

juce::String QNSampleEditor::cellText (const QNSample& s, int columnId)
{
    const auto& info = s.info;
    // Layers and cycles are stored from 0 and shown from 1. Tune and gain fall to the default and
    // give no text, as sliders show them.
    switch (columnId)
    {
        case articulationColumn:
        {
            const int kind = articulationKind (info.groupID);
            return kind >= 0 ? juce::String (QNLocalGroupUtility::articulationGroupNames_[kind]) : juce::String();
        }
        case pitchColumn: return QNUtility::getNoteName (info.rootNote);
        case stringColumn: return juce::String (stringNumber (info.groupID));
        case fretColumn: return juce::String (fretOf (info.groupID, info.rootNote));
        case layerColumn: return juce::String (info.velLayer + 1);
        case cycleColumn: return juce::String (info.cycle + 1);
        default: return {};
    }
}

//==============================================================================
QNSampleEditor::QNSampleEditor (juce::Component* window, QNGParameterList* list, QNInstrument* inst)
    : WhiteComponent (window, false), parameterList (list), instrument (inst)
{
    icon = std::make_unique<FXImageButton> (nullptr, BinaryDataCommon::temp_binary_data_1920,
                                            BinaryDataCommon::temp_binary_data_1920Size);
    addAndMakeVisible (*icon);

    selectAllButton = std::make_unique<QNDStateButton> (this, BinaryDataCommon::temp_binary_data_1921,
                                                        BinaryDataCommon::temp_binary_data_1921Size);
    addAndMakeVisible (*selectAllButton);
    selectAllButton->setTooltip (juce::translate ("SelAll"));
    deselectAllButton = std::make_unique<QNDStateButton> (this, BinaryDataCommon::temp_binary_data_1922,
                                                          BinaryDataCommon::temp_binary_data_1922Size);
    addAndMakeVisible (*deselectAllButton);
    deselectAllButton->setTooltip (juce::translate ("DeselAll"));

    auto* pool = QNSamplePool::getInstance();
    // Taken before any list: a database that goes after this shows as a new
    // generation.
    const std::uint64_t listedGeneration = pool != nullptr ? pool->getGeneration() : 0;

    // Complement databases: "NumComs" of the product's settings.
    const auto numComs = QNProperty::readKey ("info", LocalAppInfo::getAppCode(), "NumComs").toString();
    if (! numComs.equalsIgnoreCase ("KeyNotFound"))
    {
        // Takes the leading digits, and at most three of them: "2x" gives 2, while "1234" or a
        // text without digits gives 0. This keeps the number of lists made below under a thousand.
        const auto digits = numComs.trimStart().initialSectionContainingOnly ("0123456789");
        numComplements = digits.isNotEmpty() && digits.length() <= 3 ? digits.getIntValue() : 0;
    }
    if (numComplements > 0 && pool != nullptr && instrument != nullptr && list != nullptr)
    {
        const auto loaded = list->loadedDatabaseName (instrument).toStdString();
        // The complement databases are named after the loaded one with a running number from 1, so
        // a database "Abc" has "AbcCom1", "AbcCom2" and so on.
        for (int k = 1; k <= numComplements; ++k)
            complementLists.push_back (pool->getTuneEnabledSamples ({ loaded + "Com" + std::to_string (k) }));
    }

    bar = std::make_unique<SamplesComponent> (list, instrument);
    bar->addChangeListener (this);
    // Lets the bar have waiting edits written before it deals with a tuning file, so that the
    // samples hold the latest values if the pool is free.
    bar->beforeTuningFile = [this] { writeWaitingEdits(); };
    addAndMakeVisible (*bar);
    // The older of the two generations is kept. If the pool changed between the complement lists
    // and the bar's list, this no longer equals the pool's generation, and the next withSamples
    // call marks the editor stale.
    generation = std::min (listedGeneration, bar->samplesGeneration);
    matchComplements();

    table = std::make_unique<QNTableListBoxV1> ("samples list", this);
    addAndMakeVisible (*table);
    auto& header = table->getHeader();
    header.addColumn ("Articulation", articulationColumn, 100, 40, -1, columnFlags);
    header.addColumn ("Pitch", pitchColumn, 100, 40, -1, columnFlags);
    header.addColumn ("String", stringColumn, 80, 40, -1, columnFlags);
    header.addColumn ("Fret", fretColumn, 80, 40, -1, columnFlags);
    header.addColumn ("VelLayer", layerColumn, 100, 40, -1, columnFlags);
    header.addColumn ("Cycle", cycleColumn, 92, 40, -1, columnFlags);
    header.addColumn ("Tune", tuneColumn, 102, 40, -1, columnFlags);
    header.addColumn ("Gain", gainColumn, 102, 40, -1, columnFlags);
    table->setMultipleSelectionEnabled (true);

    const auto makeBox = [this]
    {
        auto box = std::make_unique<QNSimpleComboBox> (this, BinaryDataCommon::temp_binary_data_1923,
                                                       BinaryDataCommon::temp_binary_data_1923Size);
        addAndMakeVisible (*box);
        return box;
    };
    stringBox = makeBox();
    stringBox->addItem ("All", 1);
    for (int s = 1; s <= 6; ++s)
        stringBox->addItem (juce::String (s), s + 1);
    stringBox->setSelectedId (1, juce::dontSendNotification);

    articulationBox = makeBox();
    initArticulationBox();

    pitchBox = makeBox();
    pitchBox->addItem ("All", 1);
    static const char* const names[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Builds texts such as "E1(40)": 40 % 12 = 4 picks E and 40 / 12 - 2 gives 1. filterList reads
    // the note back from the brackets, so this format and that parsing belong together.
    for (int m = 40; m <= 86; ++m)
        pitchBox->addItem (juce::String (names[m % 12]) + juce::String (m / 12 - 2) + "(" + juce::String (m) + ")",
                           pitchBox->getNumItems() + 1);
    pitchBox->setSelectedId (1, juce::dontSendNotification);

    for (auto* box : { stringBox.get(), articulationBox.get(), pitchBox.get() })
        box->setLookAndFeel (&QNLookAndFeelWhite::getDefault());
    setLookAndFeel (&QNLookAndFeelWhite::getDefault());

    stringFilterText = articulationFilterText = pitchFilterText = {};
    filterList();
    // Comes last because resized() places the boxes, the bar and the table without null tests.
    setSize (916, 792);
}

QNSampleEditor::~QNSampleEditor()
{
    bar->removeChangeListener (this);
    // The table's cell sliders go before the model they call.
    table.reset();
    for (auto* box : { stringBox.get(), articulationBox.get(), pitchBox.get() })
        box->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

juce::Button& QNSampleEditor::getSelectAllButton() noexcept { return *selectAllButton; }
juce::Button& QNSampleEditor::getDeselectAllButton() noexcept { return *deselectAllButton; }

//==============================================================================
template <typename F>
bool QNSampleEditor::withSamples (F&& f)
{
    // Returns true only if f has run. False has two meanings that callers tell apart through
    // stale: the pool is busy and a later try can succeed, or the samples are gone. No method here
    // clears stale again.
    if (stale)
        return false;
    auto* pool = QNSamplePool::getInstance();
    if (pool == nullptr)
        return false;
    if (pool->whileGeneration (generation, std::forward<F> (f)))
        return true;
    // Busy (a load elsewhere in the process) is not lasting; a database gone is.
    if (pool->getGeneration() != generation)
        becomeStale();
    return false;
}

bool QNSampleEditor::samplesValid() const
{
    auto* pool = QNSamplePool::getInstance();
    // Answers for this moment only and holds nothing, so a true result does not replace
    // withSamples around a read.
    return ! stale && pool != nullptr && pool->getGeneration() == generation;
}

void QNSampleEditor::becomeStale()
{
    // Set first, so that calls coming back from the table below find withSamples closed.
    // Everything that holds a sample pointer or a position is then emptied, and waiting edits are
    // dropped with it.
    stale = true;
    stopTimer();
    waiting.clear();
    refilterWaiting = false;
    shown.clear();
    rows.clear();
    mouseDownValues.clear();
    complements.clear();
    complementLists.clear();
    if (bar != nullptr)
        bar->samples.clear();
    // The table can still be null here, since the constructor matches the complements before it
    // creates the table.
    if (table != nullptr)
    {
        table->updateContent();
        table->deselectAllRows();
        table->repaint();
    }
}

void QNSampleEditor::matchComplements()
{
    complements.clear();
    if (complementLists.empty())
        return;
    // A complement is the sample of the same articulation, root, layer and
    // cycle in the database named after the edited sample's one.
    std::map<SampleKey, QNSample*> byKey;
    // Indexes the complements by their full key, so each lookup below is a map search instead of a
    // pass over the lists. Of two samples with the same key emplace keeps the first.
    for (auto& list : complementLists)
        for (auto* s : list)
            byKey.emplace (keyOf (*s, s->info.dbName), s);
    withSamples (
        [&]
        {
            // Makes one list per complement database, each parallel to bar->samples. A sample
            // without a counterpart still gets a nullptr entry; otherwise the later positions
            // would shift and edits would reach the wrong samples.
            for (int k = 1; k <= (int) complementLists.size(); ++k)
            {
                std::vector<QNSample*> matched;
                matched.reserve (bar->samples.size());
                for (auto* s : bar->samples)
                {
                    const auto it = byKey.find (keyOf (*s, s->info.dbName.str() + "Com" + std::to_string (k)));
                    matched.push_back (it != byKey.end() ? it->second : nullptr);
                }
                complements.push_back (std::move (matched));
            }
        });
}

std::vector<QNSample*> QNSampleEditor::complementsOf (int position) const
{
    std::vector<QNSample*> result;
    // Gives one entry per matched list, nullptr where there is no counterpart or the position is
    // out of range, so callers have to test each pointer.
    for (auto& list : complements)
        result.push_back (position >= 0 && position < (int) list.size() ? list[(size_t) position] : nullptr);
    return result;
}

//==============================================================================
void QNSampleEditor::initArticulationBox()
{
    articulationBox->clear (juce::dontSendNotification);
    articulationBox->addItem ("All", 1);
    std::vector<int> kinds;
    withSamples (
        [&]
        {
            for (auto* s : bar->samples)
            {
                // Kinds are listed in the order in which tunable samples first show them. An
                // item's id therefore does not tell its kind, and filterList goes by the text.
                const int kind = articulationKind (s->info.groupID);
                if (s->info.isTunable && kind >= 0 && std::find (kinds.begin(), kinds.end(), kind) == kinds.end())
                    kinds.push_back (kind);
            }
        });
    for (int kind : kinds)
        articulationBox->addItem (QNLocalGroupUtility::articulationGroupNames_[kind],
                                  articulationBox->getNumItems() + 1);
    // No notification is sent, so the filter text is reset by hand on the next line to match the
    // box.
    articulationBox->setSelectedId (1, juce::dontSendNotification);
    articulationFilterText = "All";
}

void QNSampleEditor::filterList()
{
    int wantedString = 0, wantedKind = -2, wantedRoot = -1;
    const bool byString = isActive (stringFilterText), byKind = isActive (articulationFilterText),
               byPitch = isActive (pitchFilterText);
    if (byString)
        wantedString = stringFilterText.getIntValue();
    // An unknown name gives -1. Listed rows have a kind of 0 or more, so such a filter matches
    // nothing instead of letting everything through.
    if (byKind)
        wantedKind = articulationFilterText.equalsIgnoreCase ("sustain")     ? 0
                     : articulationFilterText.equalsIgnoreCase ("harmonic")  ? 1
                     : articulationFilterText.equalsIgnoreCase ("palm mute") ? 2
                                                                             : -1;
    // Takes the number between the brackets: "E1(40)" gives 40.
    if (byPitch)
        wantedRoot = pitchFilterText.fromFirstOccurrenceOf ("(", false, false)
                         .upToLastOccurrenceOf (")", false, false)
                         .getIntValue();

    std::vector<Row> listed;
    const bool touched = withSamples (
        [&]
        {
            for (size_t p = 0; p < bar->samples.size(); ++p)
            {
                auto* s = bar->samples[p];
                const int id = s->info.groupID, kind = articulationKind (id);
                if (kind < 0 || (byString && stringNumber (id) != wantedString) || (byKind && kind != wantedKind)
                    || (byPitch && s->info.rootNote != wantedRoot))
                    continue;
                // The position p is stored beside the pointer because it stays the same however
                // the rows are sorted or filtered. The values are remembered in the same hold,
                // ready for painting while the pool is busy.
                listed.emplace_back ((int) p, s);
                remember ((int) p);
            }
        });
    if (! touched && ! stale)
    {
        // A load elsewhere holds the samples: the rows stay until it ends.
        refilterWaiting = true;
        startTimer (waitingEditsInterval);
        return;
    }
    refilterWaiting = false;
    // Reached with the new rows, or with none if the editor has just gone stale. The selection is
    // dropped afterwards because the same row numbers may now stand for other samples, and a group
    // edit would change those.
    rows = std::move (listed);
    doSort();
    table->updateContent();
    table->deselectAllRows();
    table->repaint();
}

void QNSampleEditor::doSort()
{
    // No column has been chosen yet, so the rows keep the bar's order.
    if (sortColumnId <= 0)
        return;
    withSamples (
        [this] {
            // A stable sort keeps the former order among equals: sorting by string and then by
            // fret leaves the strings in order within each fret. If the pool is busy, the rows
            // stay as they are.
            std::stable_sort (rows.begin(), rows.end(),
                              [this] (const Row& a, const Row& b) { return sortSamples (a, b); });
        });
}

bool QNSampleEditor::sortSamples (const Row& a, const Row& b) const
{
    const auto& x = a.second->info;
    const auto& y = b.second->info;
    // Backwards swaps the operands rather than negating the result. A negated test would call
    // equal values less than each other, which std::stable_sort does not allow.
    const auto less = [this] (auto p, auto q) { return sortForwards ? p < q : q < p; };
    switch (sortColumnId)
    {
        case articulationColumn:
        {
            // Byte by byte as unsigned values; on a common prefix the shorter first.
            const auto before = [] (const std::string& p, const std::string& q)
            {
                return std::lexicographical_compare (p.begin(), p.end(), q.begin(), q.end(),
                                                     [] (char u, char v)
                                                     { return (unsigned char) u < (unsigned char) v; });
            };
            return sortForwards ? before (x.groupName, y.groupName) : before (y.groupName, x.groupName);
        }
        case pitchColumn: return less (x.rootNote, y.rootNote);
        case stringColumn: return less (stringNumber (x.groupID), stringNumber (y.groupID));
        case fretColumn: return less (fretOf (x.groupID, x.rootNote), fretOf (y.groupID, y.rootNote));
        case layerColumn: return less (x.velLayer, y.velLayer);
        case cycleColumn: return less (x.cycle, y.cycle);
        case tuneColumn: return less (x.tune.load(), y.tune.load());
        case gainColumn: return less (x.gain.load(), y.gain.load());
        default: return false;
    }
}

void QNSampleEditor::sortOrderChanged (int columnId, bool forwards)
{
    sortColumnId = columnId;
    sortForwards = forwards;
    doSort();
    table->updateContent();
    table->repaint();
}

//==============================================================================
int QNSampleEditor::getNumRows() { return (int) rows.size(); }

void QNSampleEditor::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    // Tune and gain cells are drawn by their sliders, so only the columns from articulation to
    // cycle are painted here.
    if (row < 0 || row >= (int) rows.size() || columnId < articulationColumn || columnId > cycleColumn)
        return;
    juce::String text;
    // Copied rather than referenced, because withSamples may end in becomeStale(), which empties
    // rows. For the same reason the size of shown is tested after that call.
    const auto [position, sample] = rows[(size_t) row];
    if (! withSamples ([&] { text = cellText (*sample, columnId); }) && position >= 0 && position < (int) shown.size())
        text = shown[(size_t) position].texts[columnId - articulationColumn];
    if (text.isEmpty())
        return;
    g.setFont (QNLookAndFeelWhite::textENFontInfo_.getFont());
    g.setColour (QNLookAndFeelWhite::textColour_);
    g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
}

juce::Component* QNSampleEditor::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    if ((columnId != tuneColumn && columnId != gainColumn) || row < 0 || row >= (int) rows.size())
        return nullptr;
    // The table passes back the component it has for the cell. It is reused and given its new row
    // and column below, since the table recycles rows as it scrolls.
    auto* slider = dynamic_cast<RowTextSlider*> (existing);
    if (slider == nullptr)
    {
        const bool tune = columnId == tuneColumn;
        slider = new RowTextSlider (this, tune ? 1.0 : 0.1);
        slider->setRange (tune ? tuneMin : gainMin, tune ? tuneMax : gainMax, tune ? 1.0 : 0.1);
    }
    slider->row = row;
    slider->columnId = columnId;
    // Sent without notification; otherwise refreshing a cell would arrive in sliderValueChanged as
    // an edit by the user.
    slider->setValue (shownValue (row, columnId), juce::dontSendNotification);
    return slider;
}

RowTextSlider* QNSampleEditor::sliderAt (int row, int columnId) const
{
    // A row scrolled out of view has no component, so a null result is normal and callers just
    // skip the display update.
    auto* rowComponent = table->getComponentForRowNumber (row);
    if (rowComponent == nullptr)
        return nullptr;
    for (auto* child : rowComponent->getChildren())
        if (auto* slider = dynamic_cast<RowTextSlider*> (child))
            if (slider->row == row && slider->columnId == columnId)
                return slider;
    return nullptr;
}

//==============================================================================
double QNSampleEditor::rangeMin (int columnId) const noexcept { return columnId == tuneColumn ? tuneMin : gainMin; }
double QNSampleEditor::rangeMax (int columnId) const noexcept { return columnId == tuneColumn ? tuneMax : gainMax; }

double QNSampleEditor::valueOf (const QNSample& s, int columnId) const
{
    return columnId == tuneColumn ? (double) s.info.tune.load() : (double) s.info.gain.load();
}

void QNSampleEditor::sliderDragStarted (juce::Slider* s)
{
    // Keeps the values of the other selected rows at the press, so a drag moves them from there
    // and not from values it has already changed.
    if (auto* slider = dynamic_cast<RowTextSlider*> (s))
        recordMouseDownValues (slider->row, slider->columnId);
}

// An empty list tells sliderValueChanged that no press values exist, and a change made without a
// drag then starts from the current values.
void QNSampleEditor::sliderDragEnded (juce::Slider*) { mouseDownValues.clear(); }

std::vector<std::pair<int, double>> QNSampleEditor::otherSelectedValues (int row, int columnId)
{
    std::vector<std::pair<int, double>> values;
    const auto selected = table->getSelectedRows();
    for (int i = 0; i < selected.size(); ++i)
    {
        const int r = selected[i];
        // The row being moved is left out, since its value comes from its own slider.
        if (r != row && r >= 0 && r < (int) rows.size())
            values.emplace_back (r, shownValue (r, columnId));
    }
    return values;
}

void QNSampleEditor::recordMouseDownValues (int row, int columnId)
{
    mouseDownValues = otherSelectedValues (row, columnId);
}

void QNSampleEditor::sliderValueChanged (juce::Slider* s)
{
    auto* slider = dynamic_cast<RowTextSlider*> (s);
    if (slider == nullptr)
        return;
    const int r = slider->row, c = slider->columnId;
    // A row outside the selection changes alone and leaves the selected rows as they are.
    if (! table->isRowSelected (r))
    {
        setSampleInfo (slider->getValue(), r, c);
    }
    else
    {
        double delta = slider->valueDelta;
        const double interval = slider->getInterval();
        // Rounds the step to the slider's grid: with an interval of 0.1 a delta of 0.26 becomes
        // 0.3. A zero interval is skipped, as it would divide by zero.
        if (interval >= 1e-14)
            delta = interval * std::round (delta / interval);
        const double lo = rangeMin (c), hi = rangeMax (c);
        const auto clamp = [lo, hi] (double x) { return x < lo ? lo : (x > hi ? hi : x); };
        // The other selected rows move by the same step: from their values at the
        // press when those were kept, else from their values now.
        const auto others = mouseDownValues.empty() ? otherSelectedValues (r, c) : mouseDownValues;
        // With a delta of 4, rows at 3 and 10 go to 7 and 14, each held within the column's range.
        // The base values were collected before the first write, so no row builds on another's
        // change.
        for (const auto& [other, value] : others)
            setSampleInfo (clamp (value + delta), other, c);
        setSampleInfo (slider->getValue(), r, c);
    }

    if (parameterList != nullptr && parameterList->files().tuneSaved)
    {
        // Done once per saved state: the flag is now false, so further changes do not refresh the
        // bar's name until something sets it again.
        parameterList->files().tuneSaved = false;
        bar->updateDisplayedPresetName();
    }
}

void QNSampleEditor::setSampleInfo (double value, int row, int columnId)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    const int p = rows[(size_t) row].first;
    if (p < 0 || p >= (int) bar->samples.size() || (columnId != tuneColumn && columnId != gainColumn))
        return;
    // Infinities and NaN stop here, because a tune is cast to int later and that cast is undefined
    // for them.
    if (! std::isfinite (value))
        return;
    // Keyed by sample position and column, so a waiting edit still finds its sample after sorting,
    // and a second edit of the same cell replaces the first.
    const std::pair<int, int> key (p, columnId);
    // A successful write removes an older edit of this cell, which the timer would otherwise write
    // over the new value.
    if (writeSample (p, columnId, value))
        waiting.erase (key);
    else if (stale)
        return;
    else
    {
        // A load elsewhere holds the samples: the edit is written once it ends.
        waiting[key] = { bar->samples[(size_t) p], value };
        startTimer (waitingEditsInterval);
    }
    // The remembered value follows the edit even while it waits. Tune is cut to a whole number
    // exactly as the sample stores it: 3.7 is kept as 3.
    if (p < (int) shown.size())
        (columnId == tuneColumn ? shown[(size_t) p].tune : shown[(size_t) p].gain) = columnId == tuneColumn ? (double) (int) value : value;
    if (auto* slider = sliderAt (row, columnId))
        slider->setValue (value, juce::dontSendNotification);
}

bool QNSampleEditor::writeSample (int p, int columnId, double value)
{
    return withSamples (
        [&]
        {
            // The sample and its complements are written in one hold, so no load can come between
            // them. Gain is narrowed to float, and tune is cut towards zero: -2.6 becomes -2.
            auto targets = complementsOf (p);
            targets.push_back (bar->samples[(size_t) p]);
            for (auto* s : targets)
            {
                if (s == nullptr)
                    continue;
                if (columnId == gainColumn)
                    s->info.gain = (float) value;
                else
                    s->info.tune = (int) value;
            }
        });
}

bool QNSampleEditor::writeWaitingEdits()
{
    if (! waiting.empty())
    {
        // All waiting edits go in one hold. If the pool is busy nothing is written and the list
        // stays for the next try; if the samples are gone, becomeStale() has already emptied it.
        const bool written = withSamples (
            [this]
            {
                for (const auto& [key, edit] : waiting)
                {
                    const auto [p, columnId] = key;
                    // The bar lists the same samples while the generation holds.
                    if (p < 0 || p >= (int) bar->samples.size() || bar->samples[(size_t) p] != edit.sample)
                        continue;
                    auto targets = complementsOf (p);
                    targets.push_back (edit.sample);
                    for (auto* s : targets)
                        if (s != nullptr)
                        {
                            if (columnId == gainColumn)
                                s->info.gain = (float) edit.value;
                            else
                                s->info.tune = (int) edit.value;
                        }
                }
            });
        if (written)
            waiting.clear();
    }
    // The postponed filtering comes after the edits, so a sort by tune or gain sees the new
    // values. filterList can find the pool busy again and set the flag once more, which is why it
    // is tested anew below.
    if (refilterWaiting && waiting.empty() && ! stale)
        filterList();
    if (waiting.empty() && ! refilterWaiting)
        stopTimer();
    // True means that nothing is left to do; false means that edits or a filtering still wait and
    // the timer goes on.
    return waiting.empty() && ! refilterWaiting;
}

void QNSampleEditor::timerCallback()
{
    writeWaitingEdits();
}

void QNSampleEditor::remember (int p)
{
    // Reads the sample directly, so it has to be called from within withSamples, as filterList
    // does.
    if (p < 0 || p >= (int) bar->samples.size())
        return;
    // Sized to the bar's whole list, since entries are found by sample position and not by row.
    if (shown.size() < bar->samples.size())
        shown.resize (bar->samples.size());
    auto& entry = shown[(size_t) p];
    const auto& sample = *bar->samples[(size_t) p];
    for (int c = articulationColumn; c <= cycleColumn; ++c)
        entry.texts[c - articulationColumn] = cellText (sample, c);
    entry.tune = valueOf (sample, tuneColumn);
    entry.gain = valueOf (sample, gainColumn);
    // Marks the entry as filled, so shownValue does not take the values of a sample that was never
    // listed for real ones.
    entry.known = true;
}

double QNSampleEditor::shownValue (int row, int columnId)
{
    if (row < 0 || row >= (int) rows.size())
        return 0.0;
    const auto [p, sample] = rows[(size_t) row];
    // A waiting edit comes first, because the sample still holds the old value. After it come the
    // live value, then the remembered one, and 0 if nothing is known.
    if (const auto it = waiting.find ({ p, columnId }); it != waiting.end())
        return it->second.value;
    double value = 0.0;
    if (withSamples ([&] { value = valueOf (*sample, columnId); }))
        return value;
    if (p >= 0 && p < (int) shown.size() && shown[(size_t) p].known)
        return columnId == tuneColumn ? shown[(size_t) p].tune : shown[(size_t) p].gain;
    return value;
}

//==============================================================================
void QNSampleEditor::buttonClicked (juce::Button* button)
{
    if (button == selectAllButton.get())
    {
        // The view stays where the user is.
        if (! rows.empty())
            table->selectRangeOfRows (0, (int) rows.size() - 1, true);
    }
    else if (button == deselectAllButton.get())
    {
        table->deselectAllRows();
    }
}

void QNSampleEditor::comboBoxChanged (juce::ComboBox* box)
{
    // The text is kept instead of the id, because the articulation box's ids depend on which kinds
    // the samples contain.
    if (box == stringBox.get())
        stringFilterText = box->getText();
    else if (box == articulationBox.get())
        articulationFilterText = box->getText();
    else if (box == pitchBox.get())
        pitchFilterText = box->getText();
    else
        return;
    filterList();
}

void QNSampleEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != bar.get())
        return;
    // The bar listed its samples anew: the rows and complements follow.
    auto* pool = QNSamplePool::getInstance();
    // The bar's new list is accepted only if its generation is the one the pool has now. If the
    // pool has already moved on, the list is out of date on arrival and the editor goes stale.
    if (stale || pool == nullptr || bar->samplesGeneration != generation)
    {
        if (! stale && pool != nullptr && pool->getGeneration() == bar->samplesGeneration)
            generation = bar->samplesGeneration;
        else
        {
            becomeStale();
            return;
        }
    }
    // Remembered values go by position in the old list and have to go first; filterList fills them
    // again for the samples it lists.
    shown.clear();
    matchComplements();
    initArticulationBox();
    filterList();
    table->updateContent();
}

//==============================================================================
juce::Font QNSampleEditor::labelFont() const
{
    // The Latin font unless the Chinese texts are in use (also before any language was chosen).
    return QNLocalisedStrings::langType_.load() == 1 ? QNLookAndFeelWhite::textCNFontInfo_.getFont()
                                                     : QNLookAndFeelWhite::textENFontInfo_.getFont();
}

void QNSampleEditor::labelPositions (int& w0, int& w1, int& w2, int& x0, int& x1, int& x2) const
{
    const auto font = labelFont();
    int w[3];
    for (int k = 0; k < 3; ++k)
        w[k] = (int) std::ceil (font.getStringWidthFloat (juce::translate (labelTexts[k])));
    w0 = w[0];
    w1 = w[1];
    w2 = w[2];
    // Each box adds 130 pixels to its label: a gap of 10, the box of 100 and 20 of space, 390 for
    // three. With a width of 916 and labels of 40, 70 and 35, x0 = (381 >> 1) + 10 = 200, x1 = 370
    // and x2 = 570.
    x0 = ((getWidth() - w0 - w1 - w2 - 390) >> 1) + 10;
    x1 = x0 + w0 + 130;
    x2 = x1 + w1 + 130;
}

void QNSampleEditor::paint (juce::Graphics& g)
{
    WhiteComponent::paint (g);
    g.setFont (labelFont());
    g.setColour (QNLookAndFeelWhite::textColour_);
    int w[3], x[3];
    // Uses the same positions as resized(), so the labels stay beside their boxes whatever the
    // language's text widths.
    labelPositions (w[0], w[1], w[2], x[0], x[1], x[2]);
    for (int k = 0; k < 3; ++k)
        g.drawText (juce::translate (labelTexts[k]), x[k], getHeight() - 46, w[k], 26, juce::Justification::centred,
                    true);
}

void QNSampleEditor::resized()
{
    WhiteComponent::resized();
    const int W = getWidth(), H = getHeight();
    int w0, w1, w2, x0, x1, x2;
    labelPositions (w0, w1, w2, x0, x1, x2);
    icon->setBounds (22, 21, 27, 27);
    stringBox->setBounds (x0 + w0 + 10, H - 49, 100, 26);
    articulationBox->setBounds (x1 + w1 + 10, H - 49, 100, 26);
    pitchBox->setBounds (x2 + w2 + 10, H - 49, 100, 26);
    bar->setBounds (((W - 310) >> 1) + 10, 22, 290, 27);
    // At 916 x 792 the table covers y 60 to 732, between the bar above and the boxes that start at
    // 743.
    table->setBounds (11, 60, W - 22, H - 120);
    selectAllButton->setBounds (77, 22, 26, 26);
    deselectAllButton->setBounds (107, 22, 26, 26);

    auto& header = table->getHeader();
    const int T = table->getWidth();
    int sum = 0;
    // The first seven columns take their share of the table's width, cut to whole pixels; c + 1
    // relies on their ids running from 1 to 7 in this order.
    for (int c = 0; c < 7; ++c)
    {
        const int width = (int) (widthRatios[c] * (float) T);
        header.setColumnWidth (c + 1, width);
        sum += width;
    }
    // The last column takes what is left, including the pixels lost to rounding, less 20. At a
    // table width of 894 the columns together span 874.
    header.setColumnWidth (gainColumn, T - sum - 20);
}

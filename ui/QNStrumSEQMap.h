#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

class QNSequencer;
struct QNSEQNote;
class QNSEQPattern;

/** The strum pattern grid: one column per step, one row per strum action.
    A click on an empty cell writes a one-step note there and clears the step;
    dragging a note stretches or shortens it and changes its velocity (up =
    louder); a double click removes it. Every edit goes to the audio thread at
    once (QNSequencer::notifyPatternChanged) and to the page as a change message.
    While the sequencer runs, the notes under the sounding step light up.

    The grid never keeps a pointer into the pattern: the note held by a press is
    remembered as (slot, index, value) and let go when any of them no longer
    matches, or when the page calls patternReplaced().

    Threading: message thread only. The sounding step is an atomic the audio
    thread writes; a stale value only delays the highlight by one repaint. */
class QNStrumSEQMap : public juce::Component, public juce::ChangeBroadcaster
{
public:
    /** Rows, top to bottom: the MIDI note of each row's action. Rows 0..7 strum, 8..13 pick one string. */
    static const std::vector<int> strumSEQNotes_;
    /** The label of each row note. */
    static const std::map<int, juce::String> artNames_;

    static constexpr int stepWidth = 18;
    static constexpr int rowHeight = 16;
    static constexpr int numRows = 14;
    static constexpr int firstSingleRow = 8;

    /** sequencer: whose edited pattern the grid shows and edits. defaultVelocity:
        velocity of a new note, shared with the page's slider. readout: the label
        that names the hovered cell (may be null). None owned. */
    QNStrumSEQMap (QNSequencer& sequencer, const int* defaultVelocity, juce::Label* readout, juce::Image beatLine);
    ~QNStrumSEQMap() override;

    /** Lets go of the held note (the pattern was loaded, cleared, copied or the slot changed). */
    void patternReplaced() noexcept;
    /** Shows and edits slot (0..7) from now on, whatever slot the audio thread
        has taken yet; -1 follows the sequencer's edited slot. Repaints when
        the slot changes. */
    void showSlot (int slot);
    /** The slot shown. */
    int getShownSlot() const noexcept;

    /** Repaints unless the grid's last whole paint drew what it would draw now
        (the same pattern, notes, grid, width and sounding step). A refresh that
        finds nothing new (a load's change message and then its update flag)
        costs no paint. */
    void repaintIfChanged();

    /** The x positions of the beat lines for a time-signature index. */
    static std::vector<int> beatLines (int timeSignatureIndex);
    /** The fill colour of a note of velocity v (0..127) that is not sounding. */
    static juce::Colour velocityColour (int velocity) noexcept;
    /** The row of a note value, or -1. */
    static int rowOf (int note) noexcept;

    int getHoveredStep() const noexcept { return hoveredStep; }
    int getHoveredRow() const noexcept { return hoveredRow; }
    /** The index of the held note in the pattern, or -1. */
    int getSelectedIndex() const noexcept;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    QNSEQPattern* pattern() const noexcept;
    QNSEQNote* selectedNote() noexcept;
    int stepsPerPattern() const noexcept;
    void edited();
    void updateHover (juce::Point<int> p);

    QNSequencer& sequencer;
    /** The slot set by showSlot, or -1. */
    int slotShown = -1;
    int hoveredStep = -1;
    int hoveredRow = -1;
    const int* defaultVelocity = nullptr;
    struct Selection
    {
        int slot = -1;
        int index = -1;
        int note = 0;
        int begin = 0;
    } selection;
    int pressY = -1;
    /** Where the last press or drag was. */
    juce::Point<int> lastPointer;
    int velocityAtPress = -1;
    juce::Image beatLine;
    juce::Label* readout = nullptr;

    /** What the last paint that covered the whole grid drew; invalid after a
        partial paint (which may have shown a newer pattern in part only). */
    struct Drawn
    {
        bool valid = false;
        const QNSEQPattern* pattern = nullptr;
        int signature = -1;
        int steps = -1;
        int width = -1;
        int playing = -1;
        std::vector<QNSEQNote> notes;
    } drawn;
    bool drawsAsLastTime() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNStrumSEQMap)
};

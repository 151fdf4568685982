#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

class QNChordV1;

/** The chord shown as dots on a small neck of up to six strings and 24 frets.
    Clicking a string at a fret puts the finger there; clicking the same cell
    again mutes the string. After every edit the chord re-detects its root and
    type from the new frets, onChordEdited runs and a change message goes out.
    Hovering a cell shows the note it would sound in the tooltip. The frets'
    numbers stand in the strip above the neck.

    The map never holds on to a chord: it asks chordSource for the chord to show
    at each paint and edit, so a page can point it at the chord bank the message
    thread owns (the copy the audio thread plays is published from there). A null
    chord shows no dots and takes no edits.

    Threading: message thread only. */
class QNChordMap : public juce::Component, public juce::ChangeBroadcaster, public juce::SettableTooltipClient
{
public:
    /** Frets a string may be held at (0 = open). */
    static constexpr int numFrets = 24;
    /** Width of a fret cell in pixels. */
    static constexpr int fretPitch = 20;
    /** Left edge of the dots. */
    static constexpr int dotXOffset = 12;
    /** Height of the map. */
    static constexpr int mapHeight = 78;

    /** A map of stringCount strings (4..6) over the given neck picture.
        openNotes: the MIDI note of each open string, lowest first (not owned,
        at least stringCount ints, alive as long as the map). */
    QNChordMap (std::function<QNChordV1*()> chordSource, const int* openNotes, int stringCount, juce::Image background);
    ~QNChordMap() override;

    /** Runs after each edit, before the change message. */
    std::function<void()> onChordEdited;

    /** Places the dots from the chord's frets (call after the chord changed elsewhere). */
    void refreshMarks();

    /** The string (0 = lowest) and fret under a point, each -1 when none. */
    std::pair<int, int> cellAt (juce::Point<int> p) const noexcept;

    int getHoveredString() const noexcept { return hoveredString; }
    int getHoveredFret() const noexcept { return hoveredFret; }
    /** A string's dot: visible, and its top-left corner. */
    struct Mark
    {
        int x = 0;
        int y = 0;
        bool visible = false;
    };
    const Mark& getStringMark (int s) const noexcept { return stringMarks[(size_t) s]; }
    const Mark& getHoverMark() const noexcept { return hoverMark; }
    int getStringCount() const noexcept { return stringCount; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void placeMark (int s, int fret);
    void paintFretNumbers (juce::Graphics& g) const;

    Mark hoverMark;
    std::array<Mark, 6> stringMarks {};
    juce::Image background;
    std::function<QNChordV1*()> chordSource;
    int hoveredString = -1;
    int hoveredFret = -1;
    const int* openNotes = nullptr;
    int stringCount = 6;
    float stringSpacing = 12.0f;
    int yOrigin = 13;
    std::vector<int> fretBoundaries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNChordMap)
};

// The strummer page's chord map and strum pattern grid, in process: hit tests,
// edits and what they hand on, the readout and the painting rules.

#include <gtest/gtest.h>

#include "support/MouseEvents.h"
#include "UiTestSupport.h"

#include "QNChordMap.h"
#include "QNStrumSEQMap.h"
#include "engine/QNChordV1.h"
#include "engine/QNSequencer.h"
#include "engine/QNUtility.h"

#include <array>

namespace
{
// Counts change messages that arrive. JUCE sends them through the message loop and merges those
// still pending, so a test must drain the loop before reading the count, and several edits may
// count as one.
struct ChangeCounter : juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
};

//==============================================================================
struct ChordMapRig
{
    // A chord map on a chord of its own, with both ways it reports an edit counted: the direct
    // callback in edits, the broadcast in changes.
    ChordMapRig()
    {
        QNChordV1::initialisePresetTables();
        map.onChordEdited = [this] { ++edits; };
        map.addChangeListener (&changes);
        map.setBounds (0, 0, 503, 78);
    }
    // Members are destroyed in reverse order, so the counter goes before the map; without this the
    // map would briefly hold a dangling listener.
    ~ChordMapRig() { map.removeChangeListener (&changes); }

    // The move has to come first: a press acts on the hovered cell, and without a hover it does
    // nothing.
    void click (juce::Point<int> p)
    {
        map.mouseMove (mouseEventAt (map, p, {}));
        map.mouseDown (mouseEventAt (map, p));
    }
    /** Where a string's cell at a fret is on the map. */
    static juce::Point<int> cell (int string, int fret)
    {
        // Fret 0 takes x 0 to 19, fret 1 takes 20 to 41, and each later fret 20 pixels from 42 on,
        // so fret 3 is at 42 + 20 + 10 = 72. Rows are 12 pixels high with string 5 on top: string
        // 5 is at y 13, string 0 at 73.
        return { fret == 0 ? 10 : fret == 1 ? 30 : 42 + (fret - 2) * 20 + 10, 13 + 12 * (5 - string) };
    }

    QNChordV1 chord;
    // The map asks for its chord through this pointer, so a test can set it to null to show a map
    // without a chord.
    QNChordV1* current = &chord;
    // MIDI notes of the open strings from the lowest, index 0, to the highest. The map is given a
    // pointer into this array, so it is declared before the map and outlives it.
    std::array<int, 6> open { 40, 45, 50, 55, 59, 64 };
    QNChordMap map { [this] { return current; }, open.data(), 6, juce::Image (juce::Image::ARGB, 503, 61, true) };
    ChangeCounter changes;
    int edits = 0;
};

// Writes the frets straight into the chord, with -1 for a muted string and 0 for an open one. The
// map hears nothing of this, so its marks stay as they were until refreshMarks() is called.
void setFrets (QNChordV1& c, std::array<int, 6> f)
{
    for (int s = 0; s < 6; ++s)
        c.frets[s] = f[(size_t) s];
}
} // namespace

TEST (ChordMap, HitTestFindsStringAndFret)
{
    ChordMapRig r;
    struct Case { juce::Point<int> p; int string, fret; };
    // Pairs on either side of each border: x 19 and 20, 41 and 42, 481 and 482. Far right is held
    // at fret 24, and left of the map gives fret -1. The strings span y 7 to 78; outside that the
    // string is -1 but the fret is still worked out, so callers have to check both.
    const Case cases[] = {
        { { 0, 7 }, 5, 0 },     { { 19, 18 }, 5, 0 },   { { 20, 19 }, 4, 1 },  { { 41, 70 }, 0, 1 },
        { { 42, 70 }, 0, 2 },   { { 481, 30 }, 4, 23 }, { { 482, 30 }, 4, 24 }, { { 900, 30 }, 4, 24 },
        { { 10, 6 }, -1, 0 },   { { 10, 79 }, -1, 0 },  { { -1, 30 }, 4, -1 },
    };
    for (const auto& c : cases)
    {
        const auto [s, f] = r.map.cellAt (c.p);
        EXPECT_EQ (s, c.string) << c.p.toString();
        EXPECT_EQ (f, c.fret) << c.p.toString();
    }
}

TEST (ChordMap, ClickPlacesOrMutesAndRedetects)
{
    ChordMapRig r;
    setFrets (r.chord, { -1, 0, 2, 2, 1, 0 }); // open A minor
    r.map.refreshMarks();

    // The open-string cell of an open string mutes it, a second click opens it again.
    r.click (ChordMapRig::cell (5, 0));
    EXPECT_EQ (r.chord.frets[5], -1);
    EXPECT_FALSE (r.map.getStringMark (5).visible);
    r.click (ChordMapRig::cell (5, 0));
    EXPECT_EQ (r.chord.frets[5], 0);
    EXPECT_TRUE (r.map.getStringMark (5).visible);
    EXPECT_EQ (r.map.getStringMark (5).x, 12);
    EXPECT_EQ (r.map.getStringMark (5).y, 10);

    // The top string at fret 3 adds G: the chord is found again from its notes.
    r.click (ChordMapRig::cell (5, 3));
    EXPECT_EQ (r.chord.frets[5], 3);
    // Fret 3 gives 12 + 60 + 2 = 74; the extra 2 is absent for an open string, whose mark stays at
    // 12.
    EXPECT_EQ (r.map.getStringMark (5).x, 12 + 3 * 20 + 2);
    // The sounding notes are 45, 52, 57, 60 and 67, that is A, E, A, C and G, which makes A minor
    // with a seventh.
    EXPECT_EQ (r.chord.root, "A");
    EXPECT_EQ (r.chord.type, "m7");
    // The callback runs within each click, so the three clicks are counted exactly, without
    // draining.
    EXPECT_EQ (r.edits, 3);
    uitest::drain();
    EXPECT_GE (r.changes.count, 1);
}

TEST (ChordMap, NoEditWithoutHoverChordOrEnabledParent)
{
    ChordMapRig r;
    // A full copy, so that a change to any compared part of the chord would show, not just to its
    // frets.
    const QNChordV1 before = r.chord;

    r.map.mouseDown (mouseEventAt (r.map, ChordMapRig::cell (5, 3))); // never hovered
    EXPECT_EQ (r.chord, before);

    juce::Component parent;
    parent.addAndMakeVisible (r.map);
    // The map itself stays enabled; JUCE reports a component as disabled when a parent is, and the
    // map has to respect that.
    parent.setEnabled (false);
    r.click (ChordMapRig::cell (5, 3));
    EXPECT_EQ (r.chord, before);
    parent.setEnabled (true);

    r.current = nullptr; // a slot the tables do not hold
    r.click (ChordMapRig::cell (4, 5));
    EXPECT_EQ (r.chord, before);
    EXPECT_EQ (r.edits, 0);
    parent.removeChildComponent (&r.map);
}

TEST (ChordMap, TooltipHoverAndMarks)
{
    ChordMapRig r;
    r.map.mouseMove (mouseEventAt (r.map, ChordMapRig::cell (5, 3), {}));
    // The top string's open note 64 plus 3 frets gives 67. The tooltip numbers strings from the
    // top starting at 1, so index 5 reads as string 1.
    EXPECT_EQ (r.map.getTooltip(), QNUtility::getNoteName (67) + " String: 1 Fret: 3");
    EXPECT_TRUE (r.map.getHoverMark().visible);
    EXPECT_EQ (r.map.getHoverMark().x, 4 + 60);
    EXPECT_EQ (r.map.getHoverMark().y, 13 - 5);

    r.map.mouseMove (mouseEventAt (r.map, { 5, 2 }, {})); // above the strings
    EXPECT_FALSE (r.map.getHoverMark().visible);
    // Leaving the strings hides the mark, but the tooltip keeps the text of the last cell that was
    // hit.
    EXPECT_EQ (r.map.getTooltip(), QNUtility::getNoteName (67) + " String: 1 Fret: 3");

    r.map.mouseExit (mouseEventAt (r.map, { 5, 2 }, {}));
    EXPECT_EQ (r.map.getHoveredString(), -1);
    EXPECT_EQ (r.map.getHoveredFret(), -1);

    // Fret 25 is past the last column and -1 is muted, so neither gets a mark; 24 is the highest
    // fret that does.
    setFrets (r.chord, { 25, -1, 24, 0, 1, 2 });
    r.map.refreshMarks();
    EXPECT_FALSE (r.map.getStringMark (0).visible);
    EXPECT_FALSE (r.map.getStringMark (1).visible);
    EXPECT_EQ (r.map.getStringMark (2).x, 12 + 24 * 20 + 2);
    EXPECT_EQ (r.map.getStringMark (0 + 3).x, 12);
}

//==============================================================================
namespace
{
// A strum grid on a real sequencer with eight pattern slots. The grid is handed the addresses of
// the sequencer, velocity and readout, so these are declared before it.
struct GridRig
{
    GridRig()
    {
        seq.setPatternSlots (slots.data());
        seq.stepsPerCycle = 16;
        // 16 steps of 18 pixels by 14 rows of 16 pixels, the cell size that cell() relies on.
        grid.setBounds (0, 0, 18 * 16, 224);
        grid.addChangeListener (&changes);
    }
    ~GridRig() { grid.removeChangeListener (&changes); }

    // The notes of slot 0 whatever slot is being edited, which lets a test see what became of them
    // after switching slots.
    std::vector<QNSEQNote>& notes() { return slots[0].notes; }
    static juce::Point<int> cell (int step, int row) { return { step * 18 + 9, row * 16 + 8 }; }
    // Moves to the point before pressing, as a real pointer would.
    void press (juce::Point<int> p, juce::ModifierKeys m = juce::ModifierKeys::leftButtonModifier)
    {
        grid.mouseMove (mouseEventAt (grid, p, {}));
        grid.mouseDown (mouseEventAt (grid, p, m));
    }
    void drag (juce::Point<int> p, juce::ModifierKeys m = juce::ModifierKeys::leftButtonModifier)
    {
        grid.mouseDrag (mouseEventAt (grid, p, m, true));
    }
    void release (juce::Point<int> p) { grid.mouseUp (mouseEventAt (grid, p, {})); }
    /** The pattern the audio thread would play after its next chunk start. */
    std::vector<QNSEQNote> handedOver()
    {
        // Plays the audio thread's part: the pattern is picked up here, so the playing pattern
        // must be read only after this call. If none was ever handed over, the result is empty.
        seq.checkAndUpdatePattern();
        return seq.getPlayingPattern() != nullptr ? seq.getPlayingPattern()->notes : std::vector<QNSEQNote> {};
    }

    std::array<QNSEQPattern, 8> slots;
    QNSequencer seq;
    // The grid reads new notes' velocity through a pointer to this, hence the 90 in the expected
    // notes.
    int velocity = 90;
    juce::Label readout;
    QNStrumSEQMap grid { seq, &velocity, &readout, juce::Image (juce::Image::ARGB, 1, 223, true) };
    ChangeCounter changes;
};

using Notes = std::vector<QNSEQNote>;
} // namespace

TEST (StrumGrid, RowTablesAgree)
{
    // Rows and names live in two tables; equal sizes and a name for each row's note keep them in
    // step when a row is added.
    ASSERT_EQ (QNStrumSEQMap::strumSEQNotes_.size(), 14u);
    ASSERT_EQ (QNStrumSEQMap::artNames_.size(), 14u);
    for (int n : QNStrumSEQMap::strumSEQNotes_)
        EXPECT_EQ (QNStrumSEQMap::artNames_.count (n), 1u) << n;
    EXPECT_EQ (QNStrumSEQMap::artNames_.at (78), "Mute");
    EXPECT_EQ (QNStrumSEQMap::rowOf (62), 13);
    // A note without a row gives -1, so a caller has to check before using the result as an index.
    EXPECT_EQ (QNStrumSEQMap::rowOf (60), -1);
}

TEST (StrumGrid, PressClearsTheStepByRowKind)
{
    // Notes are written as note number, velocity, first step and last step, both steps included: {
    // 74, 60, 2, 6 } sounds on steps 2 to 6.
    struct Case
    {
        const char* name;
        Notes before;
        int step, row;
        Notes after;
        int selected;
    };
    // In the first case the press at step 4 removes the note that starts there and cuts the one on
    // steps 2 to 6 back to end at 3, then adds its own at the end of the list. In the second, the
    // strum note 81 gives way to the single-string note 69, but 64 stays because it is on another
    // string.
    const Case cases[] = {
        { "a strum row clears every note at the step",
          { { 74, 60, 2, 6 }, { 64, 50, 4, 4 } }, 4, 0,
          { { 74, 60, 2, 3 }, { 83, 90, 4, 4 } }, 1 },
        { "a single-string row keeps other single-string notes",
          { { 64, 50, 4, 4 }, { 81, 70, 4, 5 } }, 4, 9,
          { { 64, 50, 4, 4 }, { 69, 90, 4, 4 } }, 1 },
        { "a covered cell changes nothing and selects its note",
          { { 78, 100, 1, 5 } }, 3, 3,
          { { 78, 100, 1, 5 } }, 0 },
    };
    for (const auto& c : cases)
    {
        GridRig r;
        r.notes() = c.before;
        r.press (GridRig::cell (c.step, c.row));
        EXPECT_EQ (r.notes(), c.after) << c.name;
        EXPECT_EQ (r.grid.getSelectedIndex(), c.selected) << c.name;
        // The hand-over is checked only where the press edited something.
        if (c.before != c.after)
        {
            EXPECT_EQ (r.handedOver(), c.after) << c.name;
        }
    }
}

TEST (StrumGrid, DragStretchesUntilBlockedAndSetsVelocity)
{
    GridRig r;
    r.notes() = { { 74, 60, 8, 8 } };
    r.press (GridRig::cell (2, 6)); // new note 74 at 2, 90
    // The blocked drag is ignored as a whole: the end stays at 2 and does not creep up to step 7.
    r.drag (GridRig::cell (12, 6)); // the note at step 8 stops it
    EXPECT_EQ (r.notes()[1].end, 2);
    r.drag (GridRig::cell (5, 6));
    EXPECT_EQ (r.notes()[1].end, 5);
    r.drag (GridRig::cell (1, 6)); // left of its begin: the end stays
    EXPECT_EQ (r.notes()[1].end, 5);

    r.drag (GridRig::cell (5, 6) - juce::Point<int> (0, 40));
    // One pixel up is one step of velocity, counted from the value at the press: 90 + 40 is held
    // at 127. With shift five pixels make one step, so the same distance gives 90 + 8 = 98. The
    // lowest value is 1.
    EXPECT_EQ (r.notes()[1].velocity, 127);
    r.drag (GridRig::cell (5, 6) - juce::Point<int> (0, 40), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (r.notes()[1].velocity, 98);
    r.drag (GridRig::cell (5, 6) + juce::Point<int> (0, 400));
    EXPECT_EQ (r.notes()[1].velocity, 1);
    // The drags alone have handed the pattern over; the button is still down here.
    EXPECT_EQ (r.handedOver(), r.notes());
    r.release (GridRig::cell (5, 6));
    EXPECT_EQ (r.grid.getSelectedIndex(), -1);

    // A single-string note is not stopped by another string's note.
    r.notes() = { { 64, 60, 6, 6 } };
    r.press (GridRig::cell (2, 9));
    r.drag (GridRig::cell (9, 9));
    // Note 64 at step 6 lies in the way, but it belongs to another string, so the end runs past it
    // to 9.
    EXPECT_EQ (r.notes()[1].end, 9);
}

TEST (StrumGrid, ReleaseAwayFromTheLastDragLandsTheNoteThere)
{
    // The pointer's last move can reach the window only with the release:
    // the note's end and velocity are then the release point's.
    GridRig r;
    r.press (GridRig::cell (2, 6)); // new note 74 at 2, 90
    r.drag (GridRig::cell (4, 6));
    ASSERT_EQ (r.notes(), (Notes { { 74, 90, 2, 4 } }));
    // Ten pixels above the row's middle raises the velocity from 90 to 100, and the column moves
    // the end from 4 to 7.
    r.release (GridRig::cell (7, 6) - juce::Point<int> (0, 10));
    EXPECT_EQ (r.notes(), (Notes { { 74, 100, 2, 7 } }));
    EXPECT_EQ (r.handedOver(), r.notes());

    // A click inside the note is no drag: it stays whole.
    r.press (GridRig::cell (4, 6));
    // If a plain release counted as a drag to step 4, the note would end there instead of at 7.
    r.release (GridRig::cell (4, 6));
    EXPECT_EQ (r.notes(), (Notes { { 74, 100, 2, 7 } }));
}

TEST (StrumGrid, HeldNoteIsLetGoWhenThePatternChanges)
{
    GridRig r;
    r.press (GridRig::cell (3, 1));
    ASSERT_EQ (r.grid.getSelectedIndex(), 0);

    r.notes() = { { 79, 40, 0, 0 } }; // a load replaced the notes
    // Index 0 still exists but is now a different note, so a check of the index alone would
    // stretch the wrong one.
    r.drag (GridRig::cell (7, 1));
    EXPECT_EQ (r.notes(), (Notes { { 79, 40, 0, 0 } }));

    r.press (GridRig::cell (3, 1));
    r.seq.editedSlot = 2; // another slot is shown
    // Neither slot may change: slot 2 gets no note, and the one pressed in slot 0 keeps its end at
    // step 3.
    r.drag (GridRig::cell (7, 1));
    EXPECT_TRUE (r.slots[2].notes.empty());
    EXPECT_EQ (r.notes().back().end, 3);

    r.seq.editedSlot = 0;
    // The note left on step 3 covers this cell, so the press takes hold of it again instead of
    // adding another.
    r.press (GridRig::cell (3, 1));
    // Lets go of the held note even though the notes and the slot are the same as at the press.
    r.grid.patternReplaced();
    r.drag (GridRig::cell (7, 1));
    EXPECT_EQ (r.notes().back().end, 3);
}

TEST (StrumGrid, DoubleClickRemovesAndReadoutNamesTheCell)
{
    GridRig r;
    r.notes() = { { 78, 100, 2, 4 } };
    // The readout is written while the grid paints, so each move is followed by a snapshot before
    // the text is read.
    r.grid.mouseMove (mouseEventAt (r.grid, GridRig::cell (6, 3), {}));
    (void) uitest::snapshot (r.grid);
    EXPECT_EQ (r.readout.getText(), "Mute");
    r.grid.mouseMove (mouseEventAt (r.grid, GridRig::cell (3, 3), {}));
    (void) uitest::snapshot (r.grid);
    // Step 3 lies within the note on steps 2 to 4, so its velocity is added; step 6 shows the
    // row's name alone.
    EXPECT_EQ (r.readout.getText(), "Mute | Vel: 100");

    r.grid.mouseDoubleClick (mouseEventAt (r.grid, GridRig::cell (3, 3)));
    EXPECT_TRUE (r.notes().empty());
    EXPECT_TRUE (r.handedOver().empty());
    r.grid.mouseDoubleClick (mouseEventAt (r.grid, GridRig::cell (3, 3))); // nothing left: no change
    uitest::drain();
    EXPECT_EQ (r.changes.count, 1);
}

TEST (StrumGrid, PaintRules)
{
    // A time signature index and the x positions of its beat lines. A line is the last pixel
    // column of a beat: four steps end at 4 * 18 - 1 = 71, three at 3 * 18 - 1 = 53. An index
    // outside the table gives no lines.
    struct Lines { int ts; std::vector<int> xs; };
    const Lines lines[] = { { 0, { 71, 143 } }, { 2, { 71, 143, 215 } }, { 4, { 53, 107, 161, 215 } },
                            { 5, { 53, 107, 161 } }, { 6, {} }, { -1, {} } };
    for (const auto& l : lines)
        EXPECT_EQ (QNStrumSEQMap::beatLines (l.ts), l.xs) << l.ts;

    // Velocity runs from blue at 0 to red at 127, with the alpha staying at 0xd4.
    EXPECT_EQ (QNStrumSEQMap::velocityColour (0).getARGB(), 0xd40000ffu);
    EXPECT_EQ (QNStrumSEQMap::velocityColour (127).getARGB(), 0xd4fe0001u);

    // A note past the last step is drawn up to it; the sounding step lights it.
    GridRig r;
    // The note claims to end at step 40 while the grid stops at 15, so the last column is where
    // its drawing is checked.
    r.notes() = { { 83, 127, 14, 40 } };
    auto shot = uitest::snapshot (r.grid);
    EXPECT_NEAR (shot.getPixelAt (18 * 15 + 10, 7).getRed(), 0xfe, 2);
    EXPECT_NEAR (shot.getPixelAt (18 * 15 + 10, 7).getBlue(), 1, 2);
    r.seq.playingStep = 15;
    shot = uitest::snapshot (r.grid);
    EXPECT_NEAR (shot.getPixelAt (18 * 15 + 10, 7).getGreen(), 0xff, 2);
    // The playhead marks the sounding step's empty cells too, and no other column.
    EXPECT_GT (shot.getPixelAt (18 * 15 + 9, 16 * 10 + 8).getAlpha(), 0);
    EXPECT_EQ (shot.getPixelAt (18 * 3 + 9, 16 * 10 + 8).getAlpha(), 0);
}

TEST (StrumGrid, RefreshRepaintsOnlyWhatTheLastWholePaintDidNotShow)
{
    // Counts the grid's repaint requests.
    struct Requests : juce::CachedComponentImage
    {
        // Goes up on each repaint() that JUCE passes on; the overrides return true, which lets the
        // request carry on as usual.
        int count = 0;
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return ++count > 0; }
        bool invalidate (const juce::Rectangle<int>&) override { return ++count > 0; }
        void releaseResources() override {}
    };
    GridRig r;
    auto* requests = new Requests();
    // The grid takes ownership of the object, so the raw pointer stays usable for as long as the
    // grid keeps it and must not be deleted here.
    r.grid.setCachedComponentImage (requests);
    // JUCE drops repaint requests of an invisible component before they reach the counter.
    r.grid.setVisible (true);
    r.notes() = { { 83, 100, 2, 2 } };
    // Setting up may already have asked for repaints, so counting starts here.
    requests->count = 0;
    // Calls paint() directly with a clip, so the test decides exactly which part of the grid
    // counts as shown.
    const auto paint = [&r] (juce::Rectangle<int> clip) {
        juce::Image image (juce::Image::ARGB, r.grid.getWidth(), r.grid.getHeight(), true);
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        r.grid.paint (g);
    };

    r.grid.repaintIfChanged();
    EXPECT_EQ (requests->count, 1) << "never painted";
    paint (r.grid.getLocalBounds());
    r.grid.repaintIfChanged();
    EXPECT_EQ (requests->count, 1) << "nothing new";

    // Each case changes one thing the painting depends on and then undoes it, so that the next
    // case starts from the same state.
    const struct { const char* what; std::function<void()> change, undo; } cases[] = {
        { "velocity", [&r] { r.notes()[0].velocity = 50; }, [&r] { r.notes()[0].velocity = 100; } },
        { "slot", [&r] { r.seq.editedSlot = 1; }, [&r] { r.seq.editedSlot = 0; } },
        { "signature", [&r] { r.seq.timeSignatureIndex = 1; }, [&r] { r.seq.timeSignatureIndex = 2; } },
        { "sounding step", [&r] { r.seq.playingStep = 2; }, [&r] { r.seq.playingStep = -1; } },
        // Two columns painted alone may show a newer pattern in part only.
        { "partial paint", [&paint] { paint ({ 0, 0, 36, 224 }); }, [] {} },
    };
    for (const auto& c : cases)
    {
        // A whole paint first brings the grid's record up to date, so only the change that follows
        // can cause a request.
        paint (r.grid.getLocalBounds());
        const int before = requests->count;
        c.change();
        r.grid.repaintIfChanged();
        // Exactly one more: none would leave an outdated picture, and more would be needless
        // painting.
        EXPECT_EQ (requests->count, before + 1) << c.what;
        c.undo();
    }
}

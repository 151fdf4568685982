#pragma once

#include "FXClickButton.h"
#include "engine/QNRiff.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The bend-curve editor: a small floating window that shows one riff string
    note's bend points as a curve over five bend levels and lets the user drag
    them sideways (where in the note the bend happens) and, for the points the
    note's bend type lets change, up and down (how far it bends). The bend type
    itself is chosen elsewhere (the riff page's bend type box).

    Geometry (window pixels, 390 x 192): a position p (0 at the note's start, 1
    at its end) lies at x = 34 + 340 p; a level L (0 unbent .. 4 a whole tone)
    on the row y = 151 - 26 L. The bottom strip (y 152 and below, away from the
    points) moves the window; the close button sits at (349, 154).

    The note is held by a stable handle (Target: the riff and the note's id),
    never by address: every event looks the note up again, so an undo, redo or
    replaced riff can never leave the editor writing into a note that is gone.
    With no note (none given, or its id no longer in the riff) the editor draws
    only its background and ignores presses on the curve.

    Edits change the note in place. During a drag every change of a point is
    announced by a change message (asynchronous, coalesced); when the drag
    that changed something ends, onEditFinished runs once. The close button
    runs onClose: the owner hides and deletes the window (never inside the
    click itself).

    Threading: message thread. */
class QNBendMap : public juce::Component,
                  public juce::Button::Listener,
                  public juce::ChangeBroadcaster
{
public:
    static constexpr int windowWidth = 390;
    static constexpr int windowHeight = 192;
    /** x of position 0 and the width of positions 0..1. */
    static constexpr int curveLeft = 34;
    static constexpr int curveWidth = 340;
    /** y of level 0 and the distance between level rows. */
    static constexpr int levelZeroY = 151;
    static constexpr int levelSpacing = 26;
    /** Presses at y from here down, away from the points, move the window. */
    static constexpr int moveStripTop = 152;
    /** Nearest a point may come to its neighbours, as a fraction of the note. */
    static constexpr double minimumGap = 0.02;

    /** The edited note: its riff and its id; nothing when riff is null. */
    struct Target
    {
        QNRiff* riff = nullptr;
        QNRiffNote::Id id = 0;
    };

    /** The editor over its pictures: the backdrop (drawn at the window's size)
        and the close button's two frames (normal, pressed). */
    QNBendMap (const char* backgroundData, int backgroundSize, const char* closeData, int closeSize, Target target);
    ~QNBendMap() override;

    /** Points the editor at another note (or none) and repaints. */
    void setTarget (Target target);
    Target getTarget() const noexcept { return target; }

    /** The edited note, or null when there is none or it left its riff. Only
        string notes are looked up. */
    QNRiffNote* getNote() const;

    /** The point being dragged, -1 while none. */
    int getSelectedPoint() const noexcept { return selectedPoint; }
    /** True while the window itself is being dragged. */
    bool isMovingWindow() const noexcept { return movingWindow; }

    /** Runs once at the end of a drag that changed a point. */
    std::function<void()> onEditFinished;
    /** Runs when the close button was clicked. */
    std::function<void()> onClose;

    //==============================================================================
    /** The candidate level of a drag to window y: 4 for y 41..78, 3 for 79..104,
        2 for 105..130, 1 for 131..156; -1 (level unchanged) elsewhere. */
    static int levelForY (int y) noexcept;

    /** Whether point index of a note of bendType may change its level: "Bend" (1)
        point 1, "Bend/Release" (2) points 1 and 2, "Release" (3) point 0. */
    static bool levelEditable (int bendType, int index) noexcept;

    /** Window pixels of a bend point. */
    static juce::Point<float> pixelOf (const QNBendPoint& point) noexcept;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** The press, drag and release of the mouse in window pixels (the events
        call them; tests may too). */
    void press (juce::Point<int> p);
    /** True when the drag changed a point. */
    bool dragTo (juce::Point<int> p);
    void release();

    FXClickButton& getCloseButton() noexcept { return *closeButton; }

private:
    juce::Image backgroundImage;
    std::unique_ptr<FXClickButton> closeButton;
    Target target;
    int selectedPoint = -1;
    bool movingWindow = false;
    bool changedInDrag = false;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer onScreen;
    /** Where the last press or drag was, on the screen. */
    juce::Point<int> lastPointer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNBendMap)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QNCanvas;
class QNPluginController;
class QNTabPlayer;
struct QNTabBeat;
struct QNTabSong;
struct QNTabTrack;

/** The tablature of one track as a single long line of measures, inside the
    tab viewer's horizontally scrolling viewport.

    Every horizontal place comes from the tab model (the readers lay out each
    measure's and beat's x and the track's width); the view draws at those
    places with fixed heights: six staff lines at y 43 ... 93, string s on
    y = 33 + 10 s, bar lines 50 high from y 43, stems and beams down to 120.

    The view draws the song the message thread loaded (the player's
    getLoadedSong) and never a pointer the audio thread moves: the shown track
    and beat are indices into that song, checked at every use, and nothing is
    drawn while the loaded song is not the one the indices were taken from.

    A click within 7 pixels of a beat's x queues a jump there.

    Threading: message thread only. */
class QNTab : public juce::Component
{
public:
    /** The shown position in the shown track. */
    struct Place
    {
        int measure = -1;
        int beat = -1;
        bool operator== (const Place& o) const noexcept { return measure == o.measure && beat == o.beat; }
        bool operator!= (const Place& o) const noexcept { return ! operator== (o); }
    };

    QNTab (QNTabPlayer& player, QNPluginController* controller, juce::Viewport* viewport);
    ~QNTab() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Draws the shown track onto a canvas, measures meeting its clip only. */
    void paintTrack (QNCanvas& canvas) const;

    /** Shows track k of the loaded song with the playing mark at place. */
    void showTrack (int trackIndex, Place place);
    /** Moves the playing mark; repaints the 15-pixel strips around the old and
        the new beat. False when the place did not change or is outside the track. */
    bool showPlace (Place place);

    /** The track drawn, or null when there is none (or the song was replaced). */
    const QNTabTrack* getShownTrack() const noexcept;
    int getShownTrackIndex() const noexcept { return trackIndex; }
    Place getShownPlace() const noexcept { return shown; }
    /** The x of the shown beat, or -1. */
    int shownBeatX() const noexcept;

    /** The beat within 7 pixels of x (first in measure and beat order), or a
        place of -1s. */
    Place beatAt (int x) const noexcept;

    /** The scroll rule of the follow: the new view x for a beat at x, the
        viewport width w, the view's x now and the track's width. */
    static int followScroll (int beatX, int viewWidth, int viewX, int trackWidth) noexcept;

    /** The first measure whose span reaches x (binary search on the measures' x). */
    static int firstMeasureAt (const QNTabTrack& track, int x) noexcept;

    /** The colour of a fret number: the nearest of the eight dynamic levels. */
    static juce::Colour velocityColour (int velocity) noexcept;

    /** A model text as shown: without its leading character, empty when the
        rest holds a non-ASCII byte within its first 500 bytes. */
    static juce::String shownText (const juce::String& modelText);

    static constexpr int staffTop = 43;
    static constexpr int hitDistance = 7;

private:
    void drawMeasure (QNCanvas&, const QNTabTrack&, int index, int width, const QNTabBeat*& previous) const;
    void drawBeat (QNCanvas&, const QNTabTrack&, int measure, int beat, const QNTabBeat* previous) const;
    void drawRuns (QNCanvas&, const QNTabTrack&, int measure) const;
    void drawBeams (QNCanvas&, const QNTabTrack&, int measure) const;
    void repaintStrip (int x);

    QNTabPlayer& player;
    QNPluginController* controller = nullptr;
    juce::Viewport* viewport = nullptr;
    juce::Image tripletEighth, tripletSixteenth;

    const QNTabSong* song = nullptr;
    int trackIndex = -1;
    Place shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QNTab)
};

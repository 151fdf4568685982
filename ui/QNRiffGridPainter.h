#pragma once

#include "QNCanvas.h"
#include "QNRiffGridImages.h"
#include "QNRiffGridModel.h"
#include "QNRiffGridState.h"

/** Draws the riff note grid onto a canvas: lane lines and strips, the step
    ruler with measure and beat labels, the notes with their labels (white while
    they sound), the articulation, legato, bend and vibrato marks, the hover
    cell, the MIDI drop target, the split guide and the rubber band.

    Only what touches the canvas's clip is drawn; the per-step mark tables live
    on the stack of one paint (largest riff: 64 measures of 32 steps).

    Threading: message thread. */
class QNRiffGridPainter
{
public:
    /** Steps the mark tables hold. */
    static constexpr int maxSteps = 2048;

    /** What a paint shows besides the riff and the grid's state. */
    struct Look
    {
        /** Index into riffNoteDispTypes. */
        int labelMode = 0;
        /** Draw the separator strip under the strings. */
        bool laneSeparator = true;
        /** The step that sounds (the riffer's published step), -1 while stopped. */
        int soundingStep = -1;
    };

    QNRiffGridPainter (const QNRiffGridModel& model, const QNRiffGridState& state,
                       const QNRiffGridImages& images = QNRiffGridImages::get()) noexcept
        : model (model), state (state), images (images) {}

    void paint (QNCanvas& canvas, const Look& look) const;

    /** The body colour of a note of a velocity that does not sound: red = 2 v mod 256,
        green 0x17, blue = 255 - red. */
    static juce::Colour bodyColour (int velocity) noexcept;

    /** The label of a chord strum's chord: root name and type name, "Maj" left out,
        "min" as "m", "add9", "add11", "add13" as "(9)", "(11)", "(13)". */
    static juce::String chordLabel (int root, int type);

    static constexpr juce::uint32 lineColour = 0xff606060;
    static constexpr juce::uint32 labelColour = 0xffd2d2d2;
    static constexpr juce::uint32 soundingLabelColour = 0xff1e140a;

private:
    struct Marks;

    void paintLanes (QNCanvas&, const Look&) const;
    void paintRuler (QNCanvas&) const;
    void paintNotes (QNCanvas&, const Look&, Marks&) const;
    void paintMarks (QNCanvas&, const Marks&) const;
    void paintOverlays (QNCanvas&) const;
    void drawNote (QNCanvas&, const QNRiffNote&, int x, int y, int width, int lane, int labelOffset, const Look&,
                   bool selected) const;

    const QNRiffGridModel& model;
    const QNRiffGridState& state;
    const QNRiffGridImages& images;
};

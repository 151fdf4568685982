/*
 * Draws the riff grid on a canvas from the model, the interaction state and the shared pictures.
 * One paint goes from the lane lines through the ruler, notes and marks to the overlays, each
 * layer covering the ones before it. The note pass also fills per-step tables, which the mark pass
 * reads, so the notes have to come first. The tables live for one paint only, and much of the
 * drawing outside the clip area is skipped.
 */
#include "QNRiffGridPainter.h"

#include "QNFontAlias.h"
#include "engine/QNSharedTables.h"
#include "engine/QNUtility.h"

#include <algorithm>

namespace
{
const juce::Font& gridRulerFont()
{
    static const auto font = QNFontAlias::font ("Helvetica", "Regular", 8.0f);
    return font;
}

const juce::Font& gridLabelFont()
{
    static const auto font = QNFontAlias::font ("Helvetica", "Regular", 8.5f);
    return font;
}

// Built from whole numbers, so edges fall on whole canvas units before the conversion to float.
juce::Rectangle<float> gridArea (int x, int y, int w, int h)
{
    return juce::Rectangle<int> (x, y, w, h).toFloat();
}
} // namespace

/** The per-step tables of one paint, filled by the notes and read by the marks. */
struct QNRiffGridPainter::Marks
{
    // Indexed by the step a note begins at; 0 means no mark. Notes drawn later overwrite the value
    // of earlier ones at the same step.
    std::array<int, maxSteps> articulation {};
    std::array<int, maxSteps> legato {};
    std::array<int, maxSteps> bend {};
    std::array<bool, maxSteps> vibrato {};
    // Set by string notes only. It lets the articulation runs tell a step where no string note
    // begins from one whose note has no articulation.
    std::array<bool, maxSteps> stringStarts {};
    // Running label offset in pixels for the string notes that begin at a step; it changes by one
    // per string under a chord strum.
    std::array<int, maxSteps> strumIndex {};
};

juce::Colour QNRiffGridPainter::bodyColour (int velocity) noexcept
{
    // Twice the velocity, wrapped into 0 .. 255 even for negative input, with blue as the
    // complement: velocity 0 is blue (red 0, blue 255), 100 gives red 200 and blue 55, 127 gives
    // red 254 and blue 1.
    const int red = ((2 * velocity) % 256 + 256) % 256;
    return juce::Colour ((juce::uint8) red, (juce::uint8) 0x17, (juce::uint8) (255 - red), (juce::uint8) 0xff);
}

// An index outside its table contributes an empty text. The replacements work on the joined name,
// so a root "A" with a type "min" reads "Am".
juce::String QNRiffGridPainter::chordLabel (int root, int type)
{
    const auto& roots = NOTE_NAMES();
    const auto& types = CHORD_TYPE_NAMES();
    const juce::String rootName = juce::isPositiveAndBelow (root, roots.size()) ? roots[root] : juce::String();
    const juce::String typeName = juce::isPositiveAndBelow (type, types.size()) ? types[type] : juce::String();
    return (rootName + typeName)
        .replace ("Maj", "")
        .replace ("min", "m")
        .replace ("add9", "(9)")
        .replace ("add11", "(11)")
        .replace ("add13", "(13)");
}

void QNRiffGridPainter::paint (QNCanvas& canvas, const Look& look) const
{
    // The passes below rely on this test: they use the riff's measures and the string lists
    // without checking for null.
    if (model.riff() == nullptr)
        return;

    // About 40 KB: on the stack, nothing allocated per paint.
    Marks marks;
    paintLanes (canvas, look);
    paintRuler (canvas);
    paintNotes (canvas, look, marks);
    paintMarks (canvas, marks);
    paintOverlays (canvas);
}

void QNRiffGridPainter::paintLanes (QNCanvas& canvas, const Look& look) const
{
    const int strip = QNRiffGridModel::stripWidth;
    const int rowHeight = model.rowHeight();

    for (int m = 0; m < model.riff()->measures; ++m)
    {
        const int x = strip * m;
        // The height of 200 covers every line drawn here: with a single string, rowHeight is 72
        // and the chord strip lies at 194.
        if (! canvas.isVisible (juce::Rectangle<int> (x, 0, strip, 200)))
            continue;

        if (look.laneSeparator)
            canvas.drawImage (images.separatorStrip, gridArea (x, 122, strip, 1));
        // 5 pixels below the top of the chord-strum lane, so the strip runs through the middle of
        // its 11 pixel bodies.
        canvas.drawImage (images.chordStrip, gridArea (x, rowHeight + 122, strip, 1));

        canvas.setColour (juce::Colour (lineColour));
        for (int lane = 0; lane < model.stringCount(); ++lane)
            canvas.fillRect (gridArea (x, model.stringLineY (lane), strip, 1));
    }
}

void QNRiffGridPainter::paintRuler (QNCanvas& canvas) const
{
    const int steps = model.stepCount();
    const int perMeasure = model.stepsPerMeasure();
    const int w = QNRiffGridModel::stepWidth;
    const int ts = model.riffer.timeSignature.load();
    // The index is tested before the table is read; a time signature outside it counts as not
    // triplet. A beat is then 3 steps for triplets and 4 otherwise.
    const bool triplets = juce::isPositiveAndBelow (ts, (int) TIME_SIGNATURES().size()) && TIME_SIGNATURES()[(size_t) ts].contains ("Tri");
    const int beat = triplets ? 3 : 4;
    // At least 1, since the labels divide by it and a measure may hold fewer steps than a beat, or
    // none.
    const int beatsPerMeasure = std::max (1, perMeasure / beat);
    const int top = model.stringLineY (model.topString());
    const int bottom = model.stringLineY (0);

    const auto clip = canvas.getClipBounds();
    // One step is added on either side so that items partly inside the clip area are drawn too.
    // The upper end includes steps itself, for the closing tick.
    const int first = std::max (0, clip.getX() / w - 1);
    const int last = std::min (steps, clip.getRight() / w + 1);

    canvas.setFont (gridRulerFont());

    for (int i = first; i <= last; ++i)
    {
        // The position after the last step gets a short tick instead of a label, one pixel to the
        // left so that it stays inside the grid.
        if (i == steps)
        {
            canvas.setColour (juce::Colour (lineColour));
            canvas.fillRect (gridArea (w * i - 1, 38, 1, 3));
        }
        else if (i % beat == 0)
        {
            // With 16 steps per measure and 4 per beat, step 20 is beat 5, which gives 5 / 4 + 1
            // and 5 % 4 + 1, the label "2-2".
            const int beats = i / beat;
            canvas.setColour (juce::Colour (labelColour));
            canvas.drawText (juce::String (beats / beatsPerMeasure + 1) + "-" + juce::String (beats % beatsPerMeasure + 1),
                             gridArea (w * i, 30, 20, 12), juce::Justification::topLeft, true);
        }
        else
        {
            canvas.setColour (juce::Colour (lineColour));
            canvas.fillRect (gridArea (w * i, 34, 1, 4));
        }

        // Drawn in addition to the tick or label, from the top string's line to the lowest
        // string's. Step 0 gets none, and the test of perMeasure guards the remainder.
        if (i > 0 && perMeasure > 0 && i % perMeasure == 0)
        {
            canvas.setColour (juce::Colour (lineColour));
            canvas.fillRect (gridArea (w * i - 1, top, 1, bottom - top));
        }
    }
}

void QNRiffGridPainter::paintNotes (QNCanvas& canvas, const Look& look, Marks& marks) const
{
    const int steps = model.stepCount();
    const int w = QNRiffGridModel::stepWidth;
    const int strings = model.stringCount();
    const int rowHeight = model.rowHeight();

    // One sorted copy of the selection answers "selected?" for every note.
    std::vector<QNRiffNote::Id> selected (state.selection.getIds());
    std::sort (selected.begin(), selected.end());
    auto isSelected = [&selected] (const QNRiffNote& n) { return std::binary_search (selected.begin(), selected.end(), n.id); };

    // The end is inclusive and cut at the last step: begin 2 and end 5 give 4 steps, 136 pixels,
    // or 102 in a riff of 5 steps.
    auto widthOf = [steps, w] (const QNRiffNote& n) { return w * (std::min (n.end, steps - 1) - n.begin + 1); };
    // Notes beginning beyond the tables are still drawn, but leave no marks.
    auto inTables = [] (int step) { return step >= 0 && step < maxSteps; };

    canvas.setFont (gridLabelFont());

    // Strums go before the strings: they set the starting label offsets the string notes use, and
    // a string note's own articulation or legato must be able to replace the strum's.
    if (auto* strums = model.list (QNRiffer::chordLane))
    {
        for (const auto* n : *strums)
        {
            if (n->begin >= steps || n->begin < 0)
                continue;
            drawNote (canvas, *n, w * n->begin, rowHeight + QNRiffGridModel::fxTop, widthOf (*n), -1, 0, look, isSelected (*n));

            if (! inTables (n->begin))
                continue;
            if (n->articulation != 0)
                marks.articulation[(size_t) n->begin] = n->articulation;
            if (n->legato != 0)
                marks.legato[(size_t) n->begin] = n->legato;
            // Without direction the offsets count down from the number of strings with a note at
            // this step. Three such notes beginning here on strings 0, 1 and 2 get offsets 3, 2
            // and 1; with direction set they get 0, 1 and 2.
            if (! n->direction)
            {
                int sounding = 0;
                for (int r = 0; r < strings; ++r)
                    if (model.noteAt (r, n->begin) != nullptr)
                        ++sounding;
                marks.strumIndex[(size_t) n->begin] = sounding;
            }
        }
    }

    for (int lane = 0; lane < strings; ++lane)
    {
        const int y = model.bodyTop (lane);

        // list() cannot be null here, as the riff was tested in paint() and lane is below the
        // string count.
        for (const auto* n : *model.list (lane))
        {
            if (n->begin >= steps || n->begin < 0)
                continue;
            const int b = n->begin;
            const int offset = inTables (b) ? marks.strumIndex[(size_t) b] : 0;
            drawNote (canvas, *n, w * b, y, widthOf (*n), lane, offset, look, isSelected (*n));

            if (! inTables (b))
                continue;
            marks.stringStarts[(size_t) b] = true;
            // Only values other than 0 are stored, so a plain note does not wipe out the mark of a
            // strum or a lower string.
            if (n->articulation != 0)
                marks.articulation[(size_t) b] = n->articulation;
            if (n->legato != 0)
                marks.legato[(size_t) b] = n->legato;
            if (n->bendType != 0)
                marks.bend[(size_t) b] = n->bendType;
            if (n->vibrato > 0)
                marks.vibrato[(size_t) b] = true;
            // Moves the offset on after the note is drawn, so it applies to the next higher string
            // with a note beginning at this step. A strum counts when it covers the step, even if
            // it began earlier.
            if (const auto* strum = model.noteAt (QNRiffer::chordLane, b))
                marks.strumIndex[(size_t) b] += strum->direction ? 1 : -1;
        }
    }

    if (auto* fx = model.list (QNRiffer::fxLane))
        for (const auto* n : *fx)
            if (n->begin < steps && n->begin >= 0)
                drawNote (canvas, *n, w * n->begin, QNRiffGridModel::fxTop, widthOf (*n), -1, 0, look, isSelected (*n));
}

// lane is -1 for FX and chord-strum notes; only string notes use it, for their pitch. labelOffset
// likewise shifts string labels alone, as the other two kinds set their own text area.
void QNRiffGridPainter::drawNote (QNCanvas& canvas, const QNRiffNote& n, int x, int y, int width, int lane,
                                  int labelOffset, const Look& look, bool selected) const
{
    // One pixel narrower than its steps, which leaves a gap between adjoining notes. The
    // visibility test adds a margin of 2 for the outline and soft edges.
    const auto body = gridArea (x, y, width - 1, QNRiffGridModel::noteHeight);
    if (! canvas.isVisible (body.expanded (2.0f)))
        return;

    const int p = look.soundingStep;
    // A negative sounding step means that none is lit.
    const bool sounding = p >= 0 && n.begin <= p && p <= n.end;

    canvas.setColour (sounding ? juce::Colours::white : bodyColour (n.velocity));
    canvas.fillRoundedRectangle (body, 7.0f);

    if (selected)
    {
        canvas.setColour (juce::Colours::white);
        canvas.drawRoundedRectangle (body, 7.0f, 1.0f);
    }

    juce::String text;
    juce::Rectangle<float> where = gridArea (x + labelOffset + 4, y, 34, 12);

    if (n.kind == 1)
    {
        text = model.riffer.getFxAcronym (n.articulation);
        where = gridArea (x + 4, y, 34, 12);
    }
    else if (n.kind == 2)
    {
        bool strings = false;
        // The chord name appears only if some string has a note covering the strum's first step;
        // otherwise the label is "X".
        for (int r = 0; r < model.stringCount() && ! strings; ++r)
            strings = model.noteAt (r, n.begin) != nullptr;
        text = strings ? chordLabel (n.chordRoot, n.chordType) : juce::String ("X");
        where = gridArea (x + 4, y, width, 12);
    }
    else
    {
        auto pitch = [&]
        {
            const int open = model.riffer.openStringNotes[juce::jlimit (0, QNRiffer::maxStrings - 1, lane)];
            // Cuts the name before the first "("; a name without one is kept whole.
            return QNUtility::getNoteName (open + n.fret).upToFirstOccurrenceOf ("(", false, false);
        };

        switch (look.labelMode)
        {
            case 0: text = juce::String (n.fret); break;
            case 1: text = pitch(); break;
            // The fret is added only to notes longer than one step, which have more room for it.
            case 2: text = n.end > n.begin ? pitch() + "," + juce::String (n.fret) : pitch(); break;
            case 3: text = juce::String (n.velocity); break;
            case 4: text = juce::String (n.duration) + "%"; break;
            case 5: text = juce::String (n.offVelocity); break;
            default: break;
        }
    }

    if (text.isNotEmpty())
    {
        canvas.setColour (sounding ? juce::Colour (soundingLabelColour) : juce::Colours::white);
        canvas.drawText (text, where, juce::Justification::centredLeft, true);
    }
}

void QNRiffGridPainter::paintMarks (QNCanvas& canvas, const Marks& marks) const
{
    const int steps = std::min (model.stepCount(), maxSteps);
    const int w = QNRiffGridModel::stepWidth;
    const auto clip = canvas.getClipBounds();

    // Starts at step 0 and not at the clip edge, since a run that begins far to the left can reach
    // into the visible part.
    for (int s = 0; s < steps; ++s)
    {
        const int a = marks.articulation[(size_t) s];
        if (a == 0)
            continue;

        // r becomes the last string start of the run. With starts at 0, 4 and 8 of one
        // articulation and a different one at 12, r is 8: one icon at step 0 and a dashed line to
        // step 8. A string start without articulation ends the run as well.
        int r = s;
        for (int t = s + 1; t < steps; ++t)
        {
            if (! marks.stringStarts[(size_t) t])
                continue;
            if (marks.articulation[(size_t) t] != a)
                break;
            r = t;
        }

        // The 40 pixels take in the end of the dashed line at + 28 and the closing bar at + 30.
        if (w * s <= clip.getRight() && w * r + 40 >= clip.getX())
        {
            const auto& icon = images.markFor (model.riffer.getArticulationAcronym (a));
            if (icon.isValid())
                canvas.drawImage (icon, gridArea (w * s, 21, icon.getWidth(), icon.getHeight()));

            if (r > s)
            {
                static constexpr float dashes[] = { 5.0f, 3.0f };
                canvas.setColour (juce::Colour (labelColour));
                canvas.drawDashedLine ({ (float) (w * s + 20), 27.0f, (float) (w * r + 28), 27.0f }, dashes, 2, 1.5f);
                canvas.fillRect (gridArea (w * r + 30, 23, 1, 8));
            }
        }

        // The loop's increment then goes on behind the run, so its later notes get no icon of
        // their own.
        s = r;
    }

    // These marks belong to single steps, so visible steps are enough. One extra step on the left
    // is needed because a vibrato mark ends 17 + 33 = 50 pixels after its step's start, 16 into
    // the next step.
    const int first = std::max (0, clip.getX() / w - 1);
    const int last = std::min (steps, clip.getRight() / w + 1);

    // Kinds 1 and 2 take pictures 0 and 1; any other kind takes picture 2, so the index stays in
    // range.
    auto pick = [] (int kind) { return kind == 1 ? 0 : kind == 2 ? 1 : 2; };

    for (int s = first; s < last; ++s)
    {
        if (const int kind = marks.legato[(size_t) s]; kind != 0)
            canvas.drawImage (images.legatoMarks[(size_t) pick (kind)], gridArea (w * s + 17, 21, 16, 11));
        if (const int kind = marks.bend[(size_t) s]; kind != 0)
            canvas.drawImage (images.bendMarks[(size_t) pick (kind)], gridArea (w * s, 7, 10, 10));
        if (marks.vibrato[(size_t) s])
            canvas.drawImage (images.vibratoMark, gridArea (w * s + 17, 7, 33, 11));
    }
}

void QNRiffGridPainter::paintOverlays (QNCanvas& canvas) const
{
    const int w = QNRiffGridModel::stepWidth;
    const int rowHeight = model.rowHeight();

    // The preview of a note appears only over an empty cell within the riff and not while a note
    // gesture runs.
    if (state.hoverStep >= 0 && state.hoverStep < model.stepCount() && state.hoverRow >= 0
        && model.noteAt (state.hoverRow, state.hoverStep) == nullptr && ! state.noteGesture)
    {
        // The FX lane is the fallback for a row that is neither the chord-strum lane nor a string.
        int y = QNRiffGridModel::fxTop;
        if (state.hoverRow == QNRiffer::chordLane)
            y = rowHeight + QNRiffGridModel::fxTop;
        else if (model.isString (state.hoverRow))
            y = (rowHeight - 12) / 2 + rowHeight * (model.topString() - state.hoverRow) + (model.stringCount() > 5 ? 44 : 42);

        canvas.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x7f));
        canvas.fillRoundedRectangle (gridArea (w * state.hoverStep, y, 33, 11), 7.0f);
    }

    // Shades the whole target measure: just the chord-strum lane when that is the target,
    // otherwise the string area from y 43 to 114.
    if (state.dropMeasure >= 0 && state.dropLane >= 0)
    {
        const int measureWidth = w * model.stepsPerMeasure();
        const bool strums = state.dropLane == QNRiffer::chordLane;
        canvas.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
        canvas.fillRoundedRectangle (gridArea (measureWidth * state.dropMeasure, strums ? rowHeight + QNRiffGridModel::fxTop : 43,
                                           measureWidth - 1, strums ? 11 : 71), 7.0f);
    }

    // The line stands at the left edge of the hovered step. With 6 strings it runs from y 45 to
    // 139, across the strings and both lanes below.
    if (state.effectiveTool == 6 && state.hoverStep >= 0)
    {
        canvas.setColour (juce::Colours::white);
        const float x = (float) (w * state.hoverStep);
        canvas.drawLine ({ x, 45.0f, x, (float) (2 * rowHeight + 115) }, 1.0f);
    }

    // Drawn last so that the rubber band lies over everything else; an empty rectangle means there
    // is none.
    if (! state.bandRect.isEmpty())
    {
        canvas.setColour (juce::Colour (0x17ffffff));
        canvas.fillRect (state.bandRect.toFloat());
        canvas.setColour (juce::Colour (0xccffffff));
        canvas.drawRect (state.bandRect.toFloat(), 1.0f);
    }
}

/*
 * Draws one slot's strum pattern as a grid and turns mouse gestures into edits of it. Moves set
 * the hovered cell, and a press acts on that cell, not on the event's own position. The press
 * writes or finds a note and holds it in selection, drags change the held note through
 * selectedNote(), and the release lets it go. Press and drag edits end in edited(), which repaints
 * and tells the listeners and the sequencer. paint() records what it drew, so that
 * repaintIfChanged() can skip a refresh that would draw the same.
 */
#include "QNStrumSEQMap.h"

#include "engine/QNSEQPattern.h"
#include "engine/QNSequencer.h"

#include <algorithm>

// The index is the row, so this order is the order on screen. rowOf() reads numRows entries
// without a size check, and the single-string notes must start at firstSingleRow.
const std::vector<int> QNStrumSEQMap::strumSEQNotes_ { 83, 81, 79, 78, 77, 76, 74, 72, 71, 69, 67, 65, 64, 62 };

// Every note in strumSEQNotes_ needs an entry here: paint() looks the label up with at(), which
// throws for a missing key.
const std::map<int, juce::String> QNStrumSEQMap::artNames_ {
    { 83, "U.Stroke" }, { 81, "D.Stroke" }, { 79, "D.Stroke" }, { 78, "Mute" },   { 77, "Mute" },
    { 76, "U.Stroke" }, { 74, "D.Stroke" }, { 72, "D.Stroke" }, { 71, "Single" }, { 69, "Single" },
    { 67, "Single" },   { 65, "Single" },   { 64, "Single" },   { 62, "Single" },
};

namespace
{
bool isSingleStringNote (int note) noexcept
{
    return QNStrumSEQMap::rowOf (note) >= QNStrumSEQMap::firstSingleRow;
}

// Both ends are inclusive, so a one-step note has begin equal to end.
bool covers (const QNSEQNote& n, int value, int step) noexcept
{
    return n.note == value && n.begin <= step && step <= n.end;
}
} // namespace

QNStrumSEQMap::QNStrumSEQMap (QNSequencer& seq, const int* velocity, juce::Label* label, juce::Image line)
    : sequencer (seq), defaultVelocity (velocity), beatLine (std::move (line)), readout (label)
{
}

QNStrumSEQMap::~QNStrumSEQMap() = default;

int QNStrumSEQMap::rowOf (int note) noexcept
{
    for (int r = 0; r < numRows; ++r)
        if (strumSEQNotes_[(size_t) r] == note)
            return r;
    return -1;
}

std::vector<int> QNStrumSEQMap::beatLines (int ts)
{
    // Beats are whole numbers of 18-pixel steps: 72 pixels are four steps, 54 are three. Index 0
    // has three beats and so two inner lines, at 71 and 143, each on the last pixel column of the
    // beat before it.
    static constexpr int widths[] = { 72, 72, 72, 72, 54, 54 };
    static constexpr int counts[] = { 3, 4, 4, 4, 5, 4 };
    std::vector<int> xs;
    if (ts < 0 || ts > 5)
        return xs;
    for (int k = 1; k < counts[ts]; ++k)
        xs.push_back (k * widths[ts] - 1);
    return xs;
}

juce::Colour QNStrumSEQMap::velocityColour (int v) noexcept
{
    // Red rises and blue falls by two per velocity step: 100 gives red 200 and blue 55. Up to 127
    // the doubled value fits a byte, so the masks change nothing.
    return juce::Colour ((juce::uint8) ((2 * v) & 0xff), 0, (juce::uint8) ((255 - 2 * v) & 0xff), (juce::uint8) 0xd4);
}

QNSEQPattern* QNStrumSEQMap::pattern() const noexcept
{
    return sequencer.getPattern (getShownSlot());
}

int QNStrumSEQMap::getShownSlot() const noexcept
{
    return slotShown >= 0 ? slotShown : sequencer.editedSlot.load();
}

void QNStrumSEQMap::showSlot (int slot)
{
    // The effective slots are compared, not the raw values: going from -1 to the slot the
    // sequencer already edits changes nothing on screen, so a held note survives.
    const int shown = getShownSlot();
    slotShown = slot;
    if (getShownSlot() != shown)
    {
        selection = {};
        repaint();
    }
}

int QNStrumSEQMap::stepsPerPattern() const noexcept
{
    // At least 1, because paint() takes the playing step modulo this value.
    return juce::jmax (1, sequencer.stepsPerCycle.load (std::memory_order_relaxed));
}

void QNStrumSEQMap::patternReplaced() noexcept
{
    selection = {};
}

QNSEQNote* QNStrumSEQMap::selectedNote() noexcept
{
    auto* p = pattern();
    if (selection.index < 0 || p == nullptr)
        return nullptr;
    // The index may be stale after an outside change, so it is checked against the size before
    // use, and the note there must still match. A drag changes only end and velocity, which is why
    // those two are not compared.
    if (selection.slot != getShownSlot() || selection.index >= (int) p->notes.size())
    {
        selection = {};
        return nullptr;
    }
    auto& n = p->notes[(size_t) selection.index];
    if (n.note != selection.note || n.begin != selection.begin)
    {
        selection = {};
        return nullptr;
    }
    return &n;
}

int QNStrumSEQMap::getSelectedIndex() const noexcept
{
    return const_cast<QNStrumSEQMap*> (this)->selectedNote() != nullptr ? selection.index : -1;
}

void QNStrumSEQMap::edited()
{
    repaint();
    sendChangeMessage();
    sequencer.notifyPatternChanged (getShownSlot());
}

void QNStrumSEQMap::updateHover (juce::Point<int> p)
{
    const int step = p.x / stepWidth;
    const int row = p.y / rowHeight;
    if (step != hoveredStep || row != hoveredRow)
    {
        hoveredStep = step;
        hoveredRow = row;
        repaint();
    }
}

void QNStrumSEQMap::mouseMove (const juce::MouseEvent& e)
{
    if (selectedNote() == nullptr)
        updateHover (e.getPosition());
}

void QNStrumSEQMap::mouseExit (const juce::MouseEvent&)
{
    if (selectedNote() != nullptr)
        return;
    hoveredStep = -1;
    hoveredRow = -1;
    repaint();
}

void QNStrumSEQMap::mouseDown (const juce::MouseEvent& e)
{
    lastPointer = e.getPosition();
    auto* p = pattern();
    if (p == nullptr || hoveredStep < 0 || hoveredRow < 0 || hoveredRow >= numRows || ! isEnabled())
        return;

    const int n = hoveredStep;
    const int a = strumSEQNotes_[(size_t) hoveredRow];
    auto& notes = p->notes;

    const bool covered = std::any_of (notes.begin(), notes.end(), [&] (const QNSEQNote& x) { return covers (x, a, n); });
    if (! covered)
    {
        // Tested before any clearing, so a refused press leaves the pattern as it was.
        if ((int) notes.size() >= QNSEQPattern::maxNotes)
            return;
        // A strum action clears the whole step; a single-string action leaves
        // the other strings' notes alone.
        const bool single = hoveredRow >= firstSingleRow;
        for (auto it = notes.begin(); it != notes.end();)
        {
            if (single && isSingleStringNote (it->note))
            {
                ++it;
                continue;
            }
            // A note starting on this step goes; one that began earlier ends just before it and
            // loses its tail. A strum placed on step 5 turns a note over steps 3 to 7 into 3 to 4.
            if (it->begin == n)
            {
                it = notes.erase (it);
                continue;
            }
            if (it->begin < n && it->end >= n)
                it->end = n - 1;
            ++it;
        }
        const int v = defaultVelocity != nullptr ? juce::jlimit (1, 127, *defaultVelocity) : 90;
        notes.push_back ({ a, v, n, n });
        edited();
    }

    // Searched after the insert, as erasing may have moved the indices. A press on an existing
    // note comes here directly and holds it without an edit.
    for (size_t i = 0; i < notes.size(); ++i)
        if (covers (notes[i], a, n))
        {
            selection = { getShownSlot(), (int) i, notes[i].note, notes[i].begin };
            pressY = e.getPosition().y;
            velocityAtPress = notes[i].velocity;
            break;
        }
}

void QNStrumSEQMap::mouseDrag (const juce::MouseEvent& e)
{
    lastPointer = e.getPosition();
    auto* sel = selectedNote();
    const int x = e.getPosition().x;
    if (sel == nullptr || x < 0 || ! isEnabled())
        return;
    const int a = x / stepWidth;
    if (a >= stepsPerPattern())
        return;

    const auto& notes = pattern()->notes;
    // Lengthening is refused as a whole if a blocking note starts after this one's begin and no
    // later than the pointer's step. With a strum at 2 and another at 5, a jump to step 6 leaves
    // the end alone, while a move to 4 is taken. A single-string note is blocked by strums and by
    // its own string, not by the other strings.
    if (a > sel->end)
    {
        const bool single = isSingleStringNote (sel->note);
        bool blocked = false;
        for (const auto& other : notes)
        {
            if (&other == sel || other.begin <= sel->begin || other.begin > a)
                continue;
            if (single && isSingleStringNote (other.note) && other.note != sel->note)
                continue;
            blocked = true;
            break;
        }
        if (! blocked)
            sel->end = a;
    }
    else if (a >= sel->begin)
    {
        sel->end = a;
    }

    // Measured from the press, so drag events do not add up. From velocity 90, 20 pixels up give
    // 110, or 94 with shift held.
    const int d = e.mods.isShiftDown() ? 5 : 1;
    sel->velocity = juce::jlimit (1, 127, velocityAtPress + (pressY - e.getPosition().y) / d);

    hoveredStep = a;
    edited();
}

void QNStrumSEQMap::mouseUp (const juce::MouseEvent& e)
{
    // The note lands where the button is let go, also when the pointer's
    // last move reached the window only with the release. A release where the
    // last event was (a click) changes nothing.
    if (e.getPosition() != lastPointer)
        mouseDrag (e);
    selection = {};
    updateHover (e.getPosition());
}

void QNStrumSEQMap::mouseDoubleClick (const juce::MouseEvent&)
{
    auto* p = pattern();
    if (p == nullptr || hoveredStep < 0 || hoveredRow < 0 || hoveredRow >= numRows || ! isEnabled())
        return;
    const int a = strumSEQNotes_[(size_t) hoveredRow];
    auto& notes = p->notes;
    const auto it = std::find_if (notes.begin(), notes.end(), [&] (const QNSEQNote& x) { return covers (x, a, hoveredStep); });
    if (it == notes.end())
        return;
    notes.erase (it);
    selection = {};
    sequencer.notifyPatternChanged (getShownSlot());
    repaint();
    sendChangeMessage();
}

bool QNStrumSEQMap::drawsAsLastTime() const
{
    const auto* p = pattern();
    // The hovered cell is not compared, since the code that changes it repaints by itself. The
    // notes are compared as well as the address, because edits change them in place.
    return drawn.valid && drawn.pattern == p && drawn.width == getWidth() && drawn.steps == stepsPerPattern()
           && drawn.signature == sequencer.timeSignatureIndex.load (std::memory_order_relaxed)
           && drawn.playing == sequencer.playingStep.load (std::memory_order_relaxed)
           && (p == nullptr ? drawn.notes.empty() : drawn.notes == p->notes);
}

void QNStrumSEQMap::repaintIfChanged()
{
    if (! drawsAsLastTime())
        repaint();
}

void QNStrumSEQMap::paint (juce::Graphics& g)
{
    drawn.valid = g.getClipBounds().contains (getLocalBounds());
    if (drawn.valid)
    {
        const auto* shown = pattern();
        drawn.pattern = shown;
        drawn.width = getWidth();
        drawn.steps = stepsPerPattern();
        drawn.signature = sequencer.timeSignatureIndex.load (std::memory_order_relaxed);
        drawn.playing = sequencer.playingStep.load (std::memory_order_relaxed);
        if (shown != nullptr)
            drawn.notes = shown->notes;
        else
            drawn.notes.clear();
    }

    if (beatLine.isValid())
        for (int x : beatLines (sequencer.timeSignatureIndex.load (std::memory_order_relaxed)))
            g.drawImageAt (beatLine, x, 0);

    const auto* p = pattern();
    if (p == nullptr)
        return;

    const int steps = stepsPerPattern();
    const int playing = sequencer.playingStep.load (std::memory_order_relaxed);
    // The playhead: the sounding step's column, under the notes.
    if (playing >= 0)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x26));
        g.fillRect (stepWidth * (playing % steps), 0, stepWidth, getHeight());
    }
    for (const auto& n : p->notes)
    {
        const int r = rowOf (n.note);
        if (r < 0 || n.begin >= steps || n.begin < 0)
            continue;
        const int b = n.begin;
        // The length counts steps after the first, cut at the last visible step. A note over steps
        // 2 to 4 has len 2 and a fill 43 pixels wide from x 41.
        const int len = juce::jmax (0, juce::jmin (n.end, steps - 1) - b);
        g.setColour (juce::Colours::black);
        g.drawRect (stepWidth * b + 4, rowHeight * r + 3, stepWidth * len + 9, 9, 1);
        g.drawRect (stepWidth * b + 5, rowHeight * r + 4, stepWidth * len + 9, 9, 1);
        const bool lit = playing >= 0 && playing % steps >= n.begin && playing % steps <= n.end;
        g.setColour (lit ? juce::Colours::white.withAlpha ((juce::uint8) 0xb3) : velocityColour (n.velocity));
        g.fillRect (stepWidth * b + 5, rowHeight * r + 4, stepWidth * len + 7, 7);
    }

    if (readout != nullptr && hoveredStep >= 0 && hoveredRow >= 0 && hoveredRow < numRows)
    {
        const int a = strumSEQNotes_[(size_t) hoveredRow];
        auto text = artNames_.at (a);
        for (const auto& n : p->notes)
            if (covers (n, a, hoveredStep))
            {
                text << " | Vel: " << n.velocity;
                break;
            }
        readout->setText (text, juce::dontSendNotification);
    }
}

/*
 * Renders the chord map and step grid of the strum page, plus its image strips, into pictures and
 * hands each one to the caller's add function. The two widgets are built once and reused for both
 * backdrops: a state is set by writing to the chord, the pattern slot or the sequencer that they
 * point at, and the widget is then painted into a fresh image. As that data carries over from one
 * backdrop to the next, states are restored or set anew before the next pass relies on them.
 */
#include "StrumGallery.h"

#include "QNChordMap.h"
#include "QNImageControl.h"
#include "QNStrumSEQMap.h"
#include "engine/QNChordV1.h"
#include "engine/QNSequencer.h"

#include <BinaryDataCommon.h>

#include <array>

namespace
{
// Makes up a pointer event at p, in c's own coordinates, so hover handlers can be called directly
// without moving the real pointer. No button or modifier is held and the drag flag is false.
juce::MouseEvent moveAt (juce::Component& c, juce::Point<int> p)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, p.toFloat(), {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             now, p.toFloat(), now, 1, false);
}

/** The component painted over a backdrop, as it shows on a page of that skin. */
juce::Image onBackdrop (juce::Component& c, juce::Colour backdrop)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (backdrop);
    // The true ignores the component's own alpha, so the widget is painted at full strength over
    // the backdrop.
    c.paintEntireComponent (g, true);
    return image;
}
} // namespace

void shootStrumMaps (const std::function<void (const juce::String&, const juce::String&, const juce::Image&)>& add)
{
    const juce::String family ("strum");
    const std::pair<const char*, juce::Colour> skins[] = { { "dark", juce::Colour (0xff1f2226) }, { "white", juce::Colour (0xfff4f5f7) } };

    QNChordV1::initialisePresetTables();
    QNChordV1 chord;
    std::array<int, 6> open { 40, 45, 50, 55, 59, 64 };
    const int frets[6] = { -1, 0, 2, 2, 1, 0 };
    for (int s = 0; s < 6; ++s)
        chord.frets[s] = frets[s];
    // The map asks this lambda for the chord's address, so later edits to chord.frets take just a
    // refreshMarks() call to show. The chord is declared first and so outlives the map.
    QNChordMap map ([&chord] { return &chord; }, open.data(), 6,
                    QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_570, BinaryDataCommon::temp_binary_data_570Size));
    map.setBounds (0, 0, map.getWidth(), map.getHeight());
    map.refreshMarks();

    std::array<QNSEQPattern, 8> slots;
    QNSequencer sequencer;
    // The sequencer works on this array, so the notes written straight into slots[0] below are
    // what the grid draws.
    sequencer.setPatternSlots (slots.data());
    int velocity = 90;
    juce::Label readout;
    QNStrumSEQMap grid (sequencer, &velocity, &readout,
                        QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_574, BinaryDataCommon::temp_binary_data_574Size));
    grid.setSize (18 * 16, 224);

    for (const auto& [skin, backdrop] : skins)
    {
        const juce::String tag (skin);
        map.mouseExit (moveAt (map, {}));
        add (family, "QNChordMap-dots-" + tag, onBackdrop (map, backdrop));
        map.mouseMove (moveAt (map, { 72, 13 }));
        add (family, "QNChordMap-hover-" + tag, onBackdrop (map, backdrop));
        // Hover marks must go before the muted picture. The two strings muted here return to 0
        // afterwards, their starting value, so the second backdrop sees the same chord.
        map.mouseExit (moveAt (map, {}));
        chord.frets[5] = -1;
        chord.frets[1] = -1;
        map.refreshMarks();
        add (family, "QNChordMap-muted-" + tag, onBackdrop (map, backdrop));
        chord.frets[5] = 0;
        chord.frets[1] = 0;
        map.refreshMarks();

        // Matters on the second backdrop, where the slot still holds the four signature notes and
        // the signature index was left at 5.
        slots[0].notes.clear();
        sequencer.stepsPerCycle = 16;
        sequencer.timeSignatureIndex = 2;
        sequencer.playingStep = -1;
        add (family, "QNStrumSEQMap-empty-" + tag, onBackdrop (grid, backdrop));
        // Cells are numbered 0 to 223, so the velocity climbs from 1 in the first to 1 + 223 * 126
        // / 223 = 127 in the last; row 7, step 0 gets 1 + 14112 / 223 = 64.
        for (int row = 0; row < 14; ++row)
            for (int step = 0; step < 16; ++step)
                slots[0].notes.push_back ({ QNStrumSEQMap::strumSEQNotes_[(size_t) row], 1 + (row * 16 + step) * 126 / 223, step, step });
        add (family, "QNStrumSEQMap-full-" + tag, onBackdrop (grid, backdrop));
        sequencer.playingStep = 5;
        add (family, "QNStrumSEQMap-playing-" + tag, onBackdrop (grid, backdrop));
        sequencer.playingStep = -1;
        // The section's pictures: every frame of each strip side by side.
        const struct { const char* name; const char* data; int size; int frames; } strips[] = {
#define STRUM_STRIP(name, n, frames) { name, BinaryDataCommon::temp_binary_data_##n, BinaryDataCommon::temp_binary_data_##n##Size, frames }
            STRUM_STRIP ("chord-slot", 565, 2), STRUM_STRIP ("picker", 573, 2), STRUM_STRIP ("map-page", 572, 2),
            STRUM_STRIP ("detect-panel", 567, 1), STRUM_STRIP ("chord-mode", 101, 2), STRUM_STRIP ("box", 41, 2),
            STRUM_STRIP ("load", 89, 2), STRUM_STRIP ("save", 96, 2), STRUM_STRIP ("prev", 95, 2), STRUM_STRIP ("play", 94, 2),
            STRUM_STRIP ("next", 93, 2), STRUM_STRIP ("copy", 104, 2), STRUM_STRIP ("clear", 92, 2), STRUM_STRIP ("to-riff", 115, 2),
            STRUM_STRIP ("sync", 98, 2), STRUM_STRIP ("pattern-slot-1", 576, 2), STRUM_STRIP ("pattern-slot-8", 583, 2),
            STRUM_STRIP ("row-key-1", 594, 2), STRUM_STRIP ("row-key-7", 589, 2), STRUM_STRIP ("row-key-14", 600, 2),
            STRUM_STRIP ("kind", 477, 1), STRUM_STRIP ("dialog-box", 541, 3), STRUM_STRIP ("tempo-field", 544, 3),
#undef STRUM_STRIP
        };
        for (const auto& strip : strips)
        {
            const auto picture = QNImageControl::loadImage (strip.data, strip.size);
            // Frames are stacked from top to bottom in the strip. A 26 by 52 picture with two
            // frames gives h = 26 and a sheet of 60 by 26; frame 1 is copied from y = 26 to x =
            // 30.
            const int w = picture.getWidth(), h = picture.getHeight() / strip.frames;
            juce::Image sheet (juce::Image::ARGB, (w + 4) * strip.frames, h, true);
            juce::Graphics g (sheet);
            g.fillAll (backdrop);
            for (int f = 0; f < strip.frames; ++f)
                g.drawImage (picture, f * (w + 4), 0, w, h, 0, f * h, w, h);
            add (family, "strum-" + juce::String (strip.name) + "-" + tag, sheet);
        }

        slots[0].notes = { { 81, 110, 0, 1 }, { 74, 70, 2, 3 }, { 78, 40, 4, 4 }, { 64, 90, 6, 9 } };
        for (int ts = 0; ts < 6; ++ts)
        {
            sequencer.timeSignatureIndex = ts;
            add (family, "QNStrumSEQMap-signature-" + juce::String (ts) + "-" + tag, onBackdrop (grid, backdrop));
        }
    }
}

/*
 * Draws one track of the loaded song as tablature and turns a click on a beat into a jump message.
 * getShownTrack() is the gate for drawing and hit testing: it gives a track only while the
 * player's song is the one showTrack() took. paintTrack() walks the measures near the clip, and
 * drawMeasure() draws bars, then beats, then the marks and beams that span beats. A pointer to the
 * previous beat travels along so that joins can cross bar lines. Measures and beats carry their x
 * already; heights are fixed numbers, with string s at 33 + 10 * s.
 */
#include "QNTab.h"

#include "QNCtrlMsg.h"
#include "QNFontAlias.h"
#include "QNGraphicsCanvas.h"
#include "QNImageControl.h"
#include "QNLookAndFeelV1.h"
#include "QNPluginController.h"
#include "QNTabPlayer.h"
#include "QNTabSong.h"

#include <BinaryDataCommon.h>

#include <algorithm>
#include <array>
#include <functional>

namespace QNTabDrawing
{
const juce::Colour staffGrey (0xff787878);
const juce::Colour numberBox (0xe6deded0);
const juce::Colour playBox (0xccfae6ba);
// velocityColour() reads levels and levelColours by one index, so they must stay the same length
// and order.
constexpr std::array<int, 8> levels { 15, 31, 47, 63, 79, 95, 111, 127 };
constexpr std::array<juce::uint32, 8> levelColours { 0xffc4c4c4, 0xffa8a8a8, 0xff8c8c8c, 0xff707070,
                                                     0xff545454, 0xff383838, 0xff1c1c1c, 0xff000000 };

juce::Font arial (float h) { return QNFontAlias::font ("Arial", h, juce::Font::plain); }
juce::Font helvetica (float h) { return QNFontAlias::font ("Helvetica", h, juce::Font::plain); }
// In this font letters are drawn signs: the code below asks for F to J as rests and for e to i as
// bends.
juce::Font tabFont (float h) { return QNLookAndFeelV1::tabFontInfo_.getFont().withHeight (h); }

juce::Rectangle<float> box (int x, int y, int w, int h) { return juce::Rectangle<int> (x, y, w, h).toFloat(); }

int beamLines (int value) noexcept
{
    switch (value)
    {
        case 16: return 2;
        case 32: return 3;
        case 64: return 4;
        default: return 1;
    }
}

// Notes and durations are read from voice 0 alone, so a beat needs at least one voice.
const QNTabVoice& firstVoice (const QNTabBeat& b) { return b.voices[0]; }

// Takes a plain function pointer, so a lambda passed in cannot capture anything.
bool hasNote (const QNTabBeat& b, bool (*pred) (const QNTabNote&))
{
    for (const auto& n : firstVoice (b).notes)
        if (pred (n))
            return true;
    return false;
}
} // namespace QNTabDrawing

using namespace QNTabDrawing;

QNTab::QNTab (QNTabPlayer& p, QNPluginController* c, juce::Viewport* v)
    : player (p), controller (c), viewport (v)
{
    tripletEighth = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_1971, BinaryDataCommon::temp_binary_data_1971Size);
    tripletSixteenth = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_1972, BinaryDataCommon::temp_binary_data_1972Size);
    setOpaque (false);
}

QNTab::~QNTab() = default;

// Drops the first character, and gives nothing if a non-ASCII byte is among the first 500 bytes of
// the rest. "xIntro" becomes "Intro"; an empty or one-character text gives an empty string.
juce::String QNTab::shownText (const juce::String& text)
{
    if (text.isEmpty())
        return {};
    const auto rest = text.substring (1);
    const char* bytes = rest.toRawUTF8();
    for (int i = 0; i < 500 && bytes[i] != 0; ++i)
        if ((unsigned char) bytes[i] > 127)
            return {};
    return rest;
}

const QNTabTrack* QNTab::getShownTrack() const noexcept
{
    // The song pointer is compared, not followed: once another song is loaded it no longer
    // matches, and drawing and clicks find no track until showTrack() runs again.
    const auto* loaded = player.getLoadedSong();
    if (loaded == nullptr || loaded != song || trackIndex < 0 || trackIndex >= (int) loaded->tracks.size())
        return nullptr;
    return &loaded->tracks[(size_t) trackIndex];
}

// Takes the current song first, since getShownTrack() tests against it. A place outside the track
// is dropped, and the track is shown with the default Place.
void QNTab::showTrack (int k, Place place)
{
    song = player.getLoadedSong();
    trackIndex = k;
    shown = {};
    if (const auto* t = getShownTrack(); t != nullptr && place.measure >= 0 && place.measure < (int) t->measures.size()
                                         && place.beat >= 0 && place.beat < (int) t->measures[(size_t) place.measure].beats.size())
        shown = place;
    repaint();
}

int QNTab::shownBeatX() const noexcept
{
    const auto* t = getShownTrack();
    if (t == nullptr || shown.measure < 0 || shown.measure >= (int) t->measures.size())
        return -1;
    const auto& beats = t->measures[(size_t) shown.measure].beats;
    return shown.beat >= 0 && shown.beat < (int) beats.size() ? beats[(size_t) shown.beat].x : -1;
}

// The strip covers x - 7 to x + 7, exactly the width of the play box in drawBeat(). If that box
// grows, this must grow with it, or remains of the old box stay on screen.
void QNTab::repaintStrip (int x)
{
    if (x < 0)
        return;
    const int left = std::max (0, x - 7), right = std::min (getWidth(), x + 8);
    if (right > left)
        repaint (left, 0, right - left, getHeight());
}

// The old strip is marked while shown still holds the old place, then the new one. Returns false,
// with no repaint, for the place already shown or one outside the track.
bool QNTab::showPlace (Place place)
{
    const auto* t = getShownTrack();
    if (t == nullptr || place == shown || place.measure < 0 || place.measure >= (int) t->measures.size()
        || place.beat < 0 || place.beat >= (int) t->measures[(size_t) place.measure].beats.size())
        return false;
    repaintStrip (shownBeatX());
    shown = place;
    repaintStrip (shownBeatX());
    return true;
}

QNTab::Place QNTab::beatAt (int x) const noexcept
{
    const auto* t = getShownTrack();
    if (t == nullptr)
        return {};
    // Beats lie left of the next measure's bar line: start one measure before
    // the first that can hold x - 7.
    const int first = std::max (0, firstMeasureAt (*t, x - hitDistance) - 1);
    for (int m = first; m < (int) t->measures.size(); ++m)
    {
        const auto& measure = t->measures[(size_t) m];
        // The first two measures are searched whatever their position. Where two beats are within
        // reach, the earlier one is taken.
        if (measure.x > x + hitDistance + 1 && m > first + 1)
            break;
        for (int b = 0; b < (int) measure.beats.size(); ++b)
            if (std::abs (x - measure.beats[(size_t) b].x) <= hitDistance)
                return { m, b };
    }
    return {};
}

int QNTab::firstMeasureAt (const QNTabTrack& track, int x) noexcept
{
    // The last measure whose bar line is at or left of x.
    const auto& ms = track.measures;
    // Needs the measures in ascending x. With bar lines at 10, 110 and 210, x 150 finds the third
    // as the first one beyond and returns 1; x 5 or an empty track returns 0.
    auto it = std::upper_bound (ms.begin(), ms.end(), x, [] (int value, const QNTabMeasure& m) { return value < m.x; });
    return it == ms.begin() ? 0 : (int) (it - ms.begin()) - 1;
}

// Gives the view position that keeps a beat at x in sight, for a view of width w scrolled to v.
// More than 39 pixels from both edges, v stays. Near or past the right edge the beat moves to the
// centre: w 400, v 0, x 370 and total 2000 give 170. Close to the track's end it goes 40 pixels
// from the left instead, so total 500 gives 330. Near or past the left edge it is centred too, or
// the view returns to 0 when x is under half + 40.
int QNTab::followScroll (int x, int w, int v, int total) noexcept
{
    const int half = w / 2;
    if (w + v - x <= 39)
        return total - x >= half + 40 ? x - half : x - 40;
    if (x - v > 39)
        return v;
    return x < half + 40 ? 0 : x - half;
}

// Picks the nearest level, louder being darker. 90 is 5 from 95 and 11 from 79, so it gets
// 0xff383838. A tie keeps the lower level: 23 is drawn like 15.
juce::Colour QNTab::velocityColour (int velocity) noexcept
{
    size_t best = 0;
    for (size_t i = 1; i < levels.size(); ++i)
        if (std::abs (velocity - levels[i]) < std::abs (velocity - levels[best]))
            best = i;
    return juce::Colour (levelColours[best]);
}

void QNTab::mouseDown (const juce::MouseEvent& e)
{
    const auto hit = beatAt (e.x);
    if (hit.measure < 0 || controller == nullptr)
        return;
    QNCtrlMsg msg;
    msg.type = QNCtrlMsg::tabJump;
    msg.ext.tabMeasure = hit.measure;
    msg.ext.tabBeat = hit.beat;
    // A measure and beat have meaning only in the song they were hit in, so the generation travels
    // with them.
    msg.ext.tabGeneration = player.getLoadedGeneration();
    controller->pushCtrlMsg (msg);
}

void QNTab::paint (juce::Graphics& g)
{
    QNGraphicsCanvas canvas (g);
    paintTrack (canvas);
}

void QNTab::paintTrack (QNCanvas& c) const
{
    const auto* t = getShownTrack();
    if (t == nullptr || t->measures.empty())
        return;
    const int W = t->width;

    // The staff goes first, because the boxes behind the fret numbers later blank its lines. Six
    // lines are drawn, at y 43 to 93, whatever the number of strings.
    c.setColour (staffGrey);
    const int staffStart = t->measures.front().x;
    if (W - 8 > staffStart)
        for (int s = 1; s <= 6; ++s)
            c.fillRect (box (staffStart, 33 + 10 * s, W - 8 - staffStart, 1));

    const auto clip = c.getClipBounds();
    // Marks reach about 30 px left of a measure's bar line (bend amounts,
    // tremolo bars) and run labels 24 px: start a measure early.
    const int first = std::max (0, firstMeasureAt (*t, clip.getX() - 40) - 1);
    // The last beat before the first drawn measure, skipping measures without beats. Without it a
    // hammer-on or slide into that measure would lose its arc or line whenever painting starts
    // midway.
    const QNTabBeat* previous = nullptr;
    if (first > 0)
        for (int m = first - 1; m >= 0 && previous == nullptr; --m)
            if (! t->measures[(size_t) m].beats.empty())
                previous = &t->measures[(size_t) m].beats.back();
    for (int m = first; m < (int) t->measures.size(); ++m)
    {
        if (t->measures[(size_t) m].x > clip.getRight() + 40)
            break;
        drawMeasure (c, *t, m, W, previous);
    }

    c.setColour (staffGrey);
    // The closing bar: a thin line, a gap of one pixel, then two lines side by side that read as
    // one thick line.
    for (int dx : { 12, 10, 9 })
        c.fillRect (box (W - dx, staffTop, 1, 50));

    // Triplet-feel marks, once per run of equal values.
    for (size_t m = 0; m < t->measures.size();)
    {
        const int feel = t->measures[m].header.tripletFeel;
        size_t end = m + 1;
        if (feel != 0)
        {
            while (end < t->measures.size() && t->measures[end].header.tripletFeel == feel)
                ++end;
            const auto& img = feel == 1 ? tripletEighth : tripletSixteenth;
            if (img.isValid())
                c.drawImage (img, box (t->measures[m].x, 17, 51, 17));
        }
        m = end;
    }
}

// previous enters as the last beat before this measure and leaves as this measure's last beat, or
// unchanged if it has none.
void QNTab::drawMeasure (QNCanvas& c, const QNTabTrack& t, int i, int W, const QNTabBeat*& previous) const
{
    const auto& measure = t.measures[(size_t) i];
    const auto& h = measure.header;
    const int x = measure.x;
    const bool last = i + 1 == (int) t.measures.size();
    const int nextX = last ? -1 : t.measures[(size_t) i + 1].x;

    // The flag is drawn even when shownText() gives no name.
    if (h.marker.isNotEmpty())
    {
        c.setColour (juce::Colours::red);
        juce::Path flag;
        flag.addTriangle ((float) x, 4.0f, (float) x + 4.0f, 7.0f, (float) x, 10.0f);
        c.fillPath (flag);
        if (const auto name = QNTab::shownText (h.marker); name.isNotEmpty())
        {
            c.setFont (helvetica (8.5f));
            c.drawText (name, box (x + 6, 0, 200, 12), juce::Justification::topLeft, false);
        }
        if (i > 0)
        {
            c.setColour (staffGrey);
            c.fillRect (box (x - 2, staffTop, 1, 50));
        }
    }

    c.setFont (arial (9.0f));
    if (h.alternateEndings != 0)
    {
        c.setColour (juce::Colours::black);
        c.fillRect (box (x, 11, 1, 9));
        const int end = last ? W - 13 : nextX - 3;
        if (end > x)
            c.fillRect (box (x, 11, end - x, 1));
        int n = 0;
        // Each set bit is one ending: 5 has bits 0 and 2 set and prints "1." and "3.", 8 pixels
        // apart.
        for (int k = 0; k < 8; ++k)
            if ((h.alternateEndings >> k) & 1)
            {
                c.drawText (juce::String (k + 1) + ".", box (x - 2 + n, 9, 14, 14), juce::Justification::centred, false);
                n += 8;
            }
    }

    c.setColour (juce::Colours::red);
    c.drawText (juce::String (h.number), box (x - 12, 32, 24, 12), juce::Justification::centred, false);

    c.setColour (staffGrey);
    c.fillRect (box (x, staffTop, 1, 50));
    // How far the signs after the bar line must move right: 3 past the thick bar of the first
    // measure or an opening repeat, and 5 more when the repeat glyphs are there too.
    int o = 0;
    if (i == 0 || h.repeatOpen)
    {
        c.fillRect (box (x + 1, staffTop, 1, 50));
        c.fillRect (box (x + 3, staffTop, 1, 50));
        o = 3;
    }
    c.setColour (juce::Colours::black);
    if (h.repeatOpen)
    {
        c.setFont (tabFont (50.0f));
        c.drawText ("s", box (x + o + 2, 31, 50, 50), juce::Justification::centredLeft, false);
        c.drawText ("s", box (x + o + 2, 41, 50, 50), juce::Justification::centredLeft, false);
        o += 5;
    }
    if (h.repeatClose > 0)
    {
        // The last measure has no next bar line, so its sign is set against the closing bar, which
        // paintTrack() draws itself.
        const int E = last ? W - 9 : nextX;
        if (! last)
        {
            c.setColour (staffGrey);
            c.fillRect (box (E - 1, staffTop, 1, 50));
            c.fillRect (box (E - 3, staffTop, 1, 50));
            c.setColour (juce::Colours::black);
        }
        c.setFont (tabFont (50.0f));
        c.drawText ("s", box (E - 11, 31, 50, 50), juce::Justification::centredLeft, false);
        c.drawText ("s", box (E - 11, 41, 50, 50), juce::Justification::centredLeft, false);
        c.setFont (arial (12.0f));
        if (h.repeatClose >= 2)
            c.drawText (juce::String (h.repeatClose) + "x", box (E - 12, 18, 24, 12), juce::Justification::centred, false);
    }

    const auto& sig = h.timeSignature;
    const bool newSignature = i == 0 || sig.numerator != t.measures[(size_t) i - 1].header.timeSignature.numerator
                              || sig.denominator.value != t.measures[(size_t) i - 1].header.timeSignature.denominator.value;
    if (newSignature)
    {
        c.setFont (tabFont (30.0f));
        c.drawText (juce::String (sig.numerator), box (x + o, 51, 30, 15), juce::Justification::centredBottom, false);
        c.drawText (juce::String (sig.denominator.value), box (x + o, 70, 30, 15), juce::Justification::centredBottom, false);
    }

    for (int b = 0; b < (int) measure.beats.size(); ++b)
    {
        // previous moves on only after the beat is drawn, or a beat would be joined to itself.
        drawBeat (c, t, i, b, previous);
        previous = &measure.beats[(size_t) b];
    }
    // drawRuns() sets no colour of its own and relies on this one.
    c.setColour (juce::Colours::black);
    drawRuns (c, t, i);
    drawBeams (c, t, i);
}

void QNTab::drawRuns (QNCanvas& c, const QNTabTrack& t, int i) const
{
    const auto& beats = t.measures[(size_t) i].beats;
    const auto tied = [] (const QNTabBeat& b) { return hasNote (b, [] (const QNTabNote& n) { return n.tie; }); };

    struct Run
    {
        const char* label;
        bool (*starts) (const QNTabBeat&);
    };
    static const Run textRuns[] = {
        { "PM", [] (const QNTabBeat& b) { return hasNote (b, [] (const QNTabNote& n) { return n.effect.palmMute; }); } },
        { "NH", [] (const QNTabBeat& b) { return hasNote (b, [] (const QNTabNote& n) { return n.effect.harmonic && n.effect.harmonicType == 0; }); } },
        { "AH", [] (const QNTabBeat& b) { return hasNote (b, [] (const QNTabNote& n) { return n.effect.harmonic && n.effect.harmonicType != 0; }); } },
    };

    c.setFont (helvetica (8.5f));
    for (const auto& run : textRuns)
        for (size_t b = 0; b < beats.size();)
        {
            if (! run.starts (beats[b]))
            {
                ++b;
                continue;
            }
            // e stops at the last beat of the run: each following beat needs the mark or a tied
            // note. Muted, tied, plain makes a run of two beats, while a tied beat alone starts
            // none. Runs stop at the bar line, so a mark in the next measure gets a label of its
            // own.
            size_t e = b;
            while (e + 1 < beats.size() && (run.starts (beats[e + 1]) || tied (beats[e + 1])))
                ++e;
            const int x1 = beats[b].x, x2 = beats[e].x;
            c.drawText (run.label, box (x1 - 24, 22, 48, 12), juce::Justification::centred, false);
            // A run of one beat has the label alone. A longer one gets a dashed line from 13
            // pixels right of the first beat, clear of the label, and a tick at the last beat.
            if (e > b)
            {
                const float dashes[] = { 5.0f, 3.0f };
                const juce::Line<float> line ((float) x1 + 13.0f, 28.0f, (float) x2, 28.0f);
                if (line.getLength() >= 0.1f && x2 > x1 + 13)
                    c.drawDashedLine (line, dashes, 2, 0.25f);
                c.fillRect (box (x2, 25, 1, 7));
            }
            b = e + 1;
        }

    c.setFont (tabFont (20.0f));
    static bool (*const waveStarts[2]) (const QNTabBeat&) = {
        [] (const QNTabBeat& b) { return hasNote (b, [] (const QNTabNote& n) { return n.effect.vibrato; }); },
        [] (const QNTabBeat& b) { return b.effect.vibrato; },
    };
    for (int kind = 0; kind < 2; ++kind)
    {
        const juce::String glyph (kind == 0 ? "m" : "n");
        for (size_t b = 0; b < beats.size();)
        {
            if (! waveStarts[kind](beats[b]))
            {
                ++b;
                continue;
            }
            size_t e = b;
            while (e + 1 < beats.size() && (waveStarts[kind](beats[e + 1]) || tied (beats[e + 1])))
                ++e;
            const int x1 = beats[b].x, x2 = beats[e].x;
            for (int dx : { -24, -19, -14 })
                c.drawText (glyph, box (x1 + dx, 9, 48, 12), juce::Justification::centred, false);
            if (e > b && x2 - x1 >= 10)
            {
                // Carries on the 5-pixel step of the three glyphs above, which are centred at x1,
                // x1 + 5 and x1 + 10. With beats 40 pixels apart k is 7, and the centres run from
                // x1 + 15 to x1 + 45.
                const int k = std::max ((x2 - x1) / 5, 2) - 1;
                for (int j = 0; j < k; ++j)
                    c.drawText (glyph, box (x1 - 9 + 5 * j, 9, 48, 12), juce::Justification::centred, false);
            }
            b = e + 1;
        }
    }
}

void QNTab::drawBeams (QNCanvas& c, const QNTabTrack& t, int i) const
{
    const auto& measure = t.measures[(size_t) i];
    const auto& beats = measure.beats;
    const int S = (int) t.strings.size();
    const auto valid = [&beats] (int a, int b) { return a >= 0 && b >= a && b < (int) beats.size(); };

    c.setColour (juce::Colours::black);
    for (size_t p = 0; p < measure.beams.size(); ++p)
    {
        const auto& beam = measure.beams[p];
        if (! valid (beam.firstBeat, beam.lastBeat))
            continue;
        const auto& A = beats[(size_t) beam.firstBeat];
        const auto& B = beats[(size_t) beam.lastBeat];
        const int xa = A.x, xb = B.x;
        const int va = firstVoice (A).duration.value, vb = firstVoice (B).duration.value;
        // A beam across three or more beats gets one line all through, whatever its end values,
        // and the loops below add further levels as stubs at its ends. A pair takes the line count
        // of the higher value.
        const int value = beam.lastBeat - beam.firstBeat > 1 ? 8 : std::max (va, vb);
        const int N = beamLines (value);
        if (xb + 1 > xa)
            for (int k = 1; k <= N; ++k)
            {
                c.fillRect (box (xa, 119 - 3 * (k - 1), xb + 1 - xa, 1));
                c.fillRect (box (xa, 120 - 3 * (k - 1), xb + 1 - xa, 1));
            }
        // Stubs are drawn only for the beam the beat names in beamIndex, so a beat where two beams
        // meet does not get them twice. With N at 1, a sixteenth has two levels and gets one stub,
        // 6 pixels long.
        if (A.beamIndex == (int) p)
            for (int level = N + 1; level <= beamLines (va) && va >= 16; ++level)
            {
                c.fillRect (box (xa, 62 + 10 * S - 3 * level, 6, 1));
                c.fillRect (box (xa, 63 + 10 * S - 3 * level, 6, 1));
            }
        if (B.beamIndex == (int) p)
            for (int level = N + 1; level <= beamLines (vb) && vb >= 16; ++level)
            {
                c.fillRect (box (xb - 5, 122 - 3 * level, 6, 1));
                c.fillRect (box (xb - 5, 123 - 3 * level, 6, 1));
            }
    }

    for (const auto& group : measure.tupletGroups)
    {
        if (! valid (group.firstBeat, group.lastBeat))
            continue;
        const int xa = beats[(size_t) group.firstBeat].x, xb = beats[(size_t) group.lastBeat].x;
        const int n = firstVoice (beats[(size_t) group.firstBeat]).duration.tupletEnters;
        c.setColour (juce::Colours::black);
        // With six strings the legs cover y 123 to 127 and meet the bracket line at 128. With five
        // or fewer their height would not be positive, and they are left out.
        if (68 + 10 * S > 123)
        {
            const int top = 123, h = 68 + 10 * S - 123;
            c.fillRect (box (xa, top, 1, h));
            c.fillRect (box (xb, top, 1, h));
        }
        if (xb + 1 - xa > 0)
            c.fillRect (box (xa, 128, xb + 1 - xa, 1));
        const int m = (xa + xb) / 2, w = n > 9 ? 16 : 8;
        c.setColour (numberBox);
        c.fillRect (box (m - w / 2, 62 + 10 * S, w, 12));
        c.setColour (juce::Colours::black);
        c.setFont (arial (12.0f));
        c.drawText (juce::String (n), box (m - 12, 122, 24, 12), juce::Justification::centred, false);
    }
}

void QNTab::drawBeat (QNCanvas& c, const QNTabTrack& t, int mi, int bi, const QNTabBeat* previous) const
{
    const auto& beat = t.measures[(size_t) mi].beats[(size_t) bi];
    const int x = beat.x;
    const auto& voice = firstVoice (beat);
    // Notes on strings beyond the sixth have no staff line, and onStaff keeps them out.
    const int strings = std::min (6, (int) t.strings.size());
    const auto onStaff = [strings] (const QNTabNote& n) { return n.string >= 1 && n.string <= strings; };
    const auto text = [&c] (const juce::String& s, int bx, int by, int bw, int bh,
                            juce::Justification j = juce::Justification::centred) { c.drawText (s, box (bx, by, bw, bh), j, false); };
    const auto line = [&c] (int x1, int y1, int x2, int y2) {
        c.drawLine ({ (float) x1, (float) y1, (float) x2, (float) y2 }, 1.0f);
    };

    if (shown.measure == mi && shown.beat == bi)
    {
        c.setColour (playBox);
        c.fillRect (box (x - 7, 37, 15, 62));
        c.setColour (juce::Colours::black);
        c.drawRect (box (x - 7, 37, 15, 62), 1.0f);
    }

    // Stroke arrow right of the beat: the head at the top for a down stroke.
    c.setColour (juce::Colours::black);
    if (const int stroke = beat.effect.strokeDirection; stroke != 0)
    {
        c.fillRect (box (x + 8, 45, 1, 47));
        if (stroke == 2)
        {
            line (x + 9, 45, x + 6, 48);
            line (x + 8, 45, x + 11, 48);
        }
        else
        {
            line (x + 9, 92, x + 6, 89);
            line (x + 8, 92, x + 11, 89);
        }
    }

    const int value = voice.duration.value;
    const bool dotted = voice.duration.dotted;
    if (voice.notes.empty())
    {
        // A rest: its sign and dot, nothing else.
        struct RestSign
        {
            int value;
            const char* glyph;
            int y, dotX, dotY;
        };
        static constexpr RestSign signs[] = { { 1, "", 0, 5, 56 },     { 2, "", 0, 5, 62 },     { 4, "F", 35, 3, 68 },
                                              { 8, "G", 32, 2, 63 },   { 16, "H", 32, 3, 69 },  { 32, "I", 32, 4, 75 },
                                              { 64, "J", 32, 5, 81 } };
        // A value not in the table draws no sign. A dotted quarter takes glyph F at y 35 and its
        // dot at x + 3, y 68.
        for (const auto& r : signs)
            if (r.value == value)
            {
                if (value == 1)
                    c.fillRect (box (x - 5, 53, 9, 5));
                else if (value == 2)
                    c.fillRect (box (x - 5, 59, 9, 5));
                else
                {
                    c.setFont (tabFont (26.0f));
                    text (r.glyph, x - 13, r.y, 26, 26);
                }
                if (dotted)
                    c.fillRect (box (x + r.dotX, r.dotY, 2, 2));
            }
        // drawMeasure() still makes this rest the previous beat; having no notes, it keeps the
        // next beat from being joined to the one before the rest.
        return;
    }

    // Rhythm: stem and flags below the staff.
    int S = 1;
    // S becomes the highest string number used, the lowest line on the staff, where the stem
    // begins. With notes on strings 2 and 4 it is 4, and the stem runs from y 73 to 119.
    for (const auto& n : voice.notes)
        if (onStaff (n))
            S = std::max (S, n.string);
    // Quarters get 1 here too, which only sets the height of their dot; the flags themselves need
    // a value of 5 or more.
    const int flags = value == 16 ? 2 : value == 32 ? 3 : value == 64 ? 4 : 1;
    if (value > 3)
    {
        const int top = 33 + 10 * S;
        if (120 - top > 0)
            c.fillRect (box (x, top, 1, 120 - top));
        // Beamed beats get their lines from drawBeams(), so flags are for beats that stand alone.
        if (beat.beamIndex < 0 && ! beat.beamedFromPrevious && ! beat.beamedToNext && value >= 5)
            for (int k = 0; k < flags; ++k)
            {
                c.fillRect (box (x, 119 - 3 * k, 6, 1));
                c.fillRect (box (x, 120 - 3 * k, 6, 1));
            }
    }
    else if (value == 2)
    {
        // A half note has a short stem only, 8 pixels from y 112 with six strings. A whole note
        // has none.
        const int T = (int) t.strings.size();
        if (60 + 10 * T - 112 > 0)
            c.fillRect (box (x, 112, 1, 60 + 10 * T - 112));
    }
    if (dotted)
        c.fillRect (box (x + 4, 119 - 3 * flags, 2, 2));

    static const char* const bendShapes[] = { "e", "f", "g", "h", "i" };
    for (const auto& n : voice.notes)
    {
        if (! onStaff (n))
            continue;
        const int L = 33 + 10 * n.string;
        const auto& fx = n.effect;

        // Fret number over a box that blanks the staff line; a tied note shows none.
        if (! n.tie)
        {
            c.setFont (arial (12.0f));
            const bool dead = fx.deadNote, ghost = fx.ghostNote;
            // Sized to the text: 8 for one digit, 13 for two and 6 more for the brackets, so a
            // ghost note on fret 12 gets 19. A dead note prints one x whatever its fret.
            const int w = (n.fret > 9 && ! dead ? 13 : 8) + (ghost ? 6 : 0);
            c.setColour (numberBox);
            c.fillRect (box (x - w / 2, L - 5, w, 10));
            const auto colour = velocityColour (n.velocity);
            c.setColour (colour);
            juce::String number = dead ? juce::String ("x") : juce::String (n.fret);
            if (ghost)
                number = "(" + number + ")";
            text (number, x - 12, L - 6, 24, 12);

            // Trill and grace frets stand right and left of the number and, like it, are left out
            // for a tied note.
            if (fx.trill)
            {
                const int tw = fx.trillFret > 9 ? 19 : 14;
                c.setColour (numberBox);
                c.fillRect (box (x - tw / 2 + 15, L - 5, tw, 10));
                c.setColour (colour);
                text ("(" + juce::String (fx.trillFret) + ")", x + 3, L - 6, 24, 12);
            }
            if (fx.grace)
            {
                const int gw = fx.graceFret > 9 && ! fx.graceDead ? 9 : 6;
                c.setColour (numberBox);
                c.fillRect (box (x - gw / 2 - 9, L - 6, gw, 10));
                c.setColour (colour);
                c.setFont (arial (9.0f));
                text (fx.graceDead ? juce::String ("x") : juce::String (fx.graceFret), x - 21, L - 6, 24, 12);
            }
        }
        c.setColour (juce::Colours::black);

        if (fx.bend)
        {
            c.setFont (tabFont (12.0f));
            const int type = fx.bendType;
            text (type >= 1 && type <= 5 ? bendShapes[type - 1] : "e", x + 5, L - 12, 12, 12);
            // 100 prints as "Full". Otherwise the hundreds are a digit, and a remainder of 25, 50
            // or 75 is a fraction sign beside it: 150 puts 1 in a box at x - 12 and the sign in
            // one at x - 5, while 200 gives 2 alone, moved 5 pixels right. Below 100 there is no
            // digit.
            const int v = fx.bendValue, o = v > 99 ? 3 : 0, r = v % 100;
            if (r == 25 || r == 50 || r == 75)
                text (r == 25 ? ":" : r == 50 ? ";" : "<", x + o - 8, L - 21, 40, 10);
            c.setFont (arial (9.0f));
            if (v == 100)
                text ("Full", x - 8, L - 21, 40, 10);
            else if (v >= 100)
                text (juce::String (v / 100), x - 12 + (r <= 0 ? 5 : 0), L - 21, 40, 10);
        }

        // Types 2 to 5 need one note only: 2 and 3 leave it on the right, falling or rising, while
        // 4 and 5 reach it on the left, from below or from above. Types 0 and 1 need the next beat
        // and are drawn as joins further down.
        if (fx.slide)
            switch (fx.slideType)
            {
                case 2: line (x + 4, L - 3, x + 12, L + 4); break;
                case 3: line (x + 4, L + 4, x + 12, L - 3); break;
                case 4: line (x - 12, L + 4, x - 4, L - 3); break;
                case 5: line (x - 12, L - 3, x - 4, L + 4); break;
                default: break;
            }

        if (fx.letRing)
        {
            c.setColour (staffGrey);
            c.fillRect (box (x + 4, L + 2, 2, 2));
            c.fillRect (box (x + 7, L + 2, 2, 2));
            c.setColour (juce::Colours::black);
        }

        // Tie arc from the beat the tie starts at, when that beat is in the track.
        if (n.tie && n.tieMeasure != -1 && n.tieMeasure >= 0 && n.tieMeasure < (int) t.measures.size())
        {
            // tieBeat counts within the starting measure, not this one. A start that is not left
            // of this beat makes rx zero or negative, and no arc is drawn.
            const auto& from = t.measures[(size_t) n.tieMeasure].beats;
            if (n.tieBeat >= 0 && n.tieBeat < (int) from.size())
            {
                const int ox = from[(size_t) n.tieBeat].x;
                const float rx = (float) (x - ox) / 2.0f, cx = (float) (ox + x) / 2.0f;
                if (rx > 0.0f)
                    c.drawArc ({ cx - rx, (float) L + 1.0f, 2.0f * rx, 8.0f }, juce::MathConstants<float>::halfPi,
                               juce::MathConstants<float>::pi * 1.5f, 1.0f);
            }
        }
    }

    if (beat.notesTremoloPicking)
    {
        const int tv = beat.notesTremoloPickingDuration.value;
        if (tv == 8 || tv == 16 || tv == 32)
        {
            // On the stem, below the lowest note's number (which covers the
            // stem down to 5 pixels below its string): the glyph's bars lie
            // 2 to 19 pixels below the top of its box.
            c.setFont (tabFont (30.0f));
            text (tv == 8 ? "p" : tv == 16 ? "q" : "r", x - 15, 38 + 10 * S, 30, 30, juce::Justification::centredTop);
        }
    }

    c.setFont (arial (12.0f));
    // These marks share one spot above the beat, so only the first that applies is drawn.
    if (beat.notesStaccato)
        c.fillRect (box (x - 1, 36, 2, 2));
    else if (beat.notesAccent)
        text (">", x - 12, 30, 24, 12);
    else if (beat.effect.fadeIn)
        text ("<", x - 12, 30, 24, 12);

    if (const auto& fx = beat.effect; fx.tremoloBar)
    {
        static const char* const barShapes[] = { "t", "u", "v", "w", "x", "y" };
        // Types 6 to 11 pick a shape by type - 6; others show the amount alone. The amount is
        // split as for bends, but 100 prints as 1.
        if (fx.tremoloBarType >= 6 && fx.tremoloBarType <= 11)
        {
            c.setFont (tabFont (10.0f));
            text (barShapes[fx.tremoloBarType - 6], fx.tremoloBarType == 9 ? x - 28 : x - 27, 27, 48, 12);
        }
        c.setFont (tabFont (12.0f));
        const int v = fx.tremoloBarValue, o = v > 99 ? 3 : 0, r = v % 100;
        if (r == 25 || r == 50 || r == 75)
            text (r == 25 ? ":" : r == 50 ? ";" : "<", x + o - 20, 19, 40, 10);
        if (v >= 100)
        {
            c.setFont (arial (9.0f));
            text (juce::String (v / 100), x - 25 + (r <= 0 ? 5 : 0), 19, 40, 10);
        }
    }

    c.setFont (helvetica (8.5f));
    // The first character is dropped as in shownText(), but without the ASCII test.
    if (const auto& chord = beat.effect.chord.name; chord.length() > 1)
        text (chord.substring (1), x - 24, 7, 48, 12);
    if (const auto words = shownText (beat.text); words.isNotEmpty())
        text (words, x, 0, 200, 12, juce::Justification::left);

    // One technique label above the staff.
    if (beat.notesSlide)
    {
        // A slide takes the label's place even for types 0 and 1, which print nothing here: their
        // label comes with the join to the next beat.
        if (beat.notesSlideType == 4 || beat.notesSlideType == 5)
            text ("SI", x - 24, 22, 48, 12);
        else if (beat.notesSlideType == 2 || beat.notesSlideType == 3)
            text ("SO", x - 24, 22, 48, 12);
    }
    else if (beat.effect.slapping)
        text ("FX", x - 24, 22, 48, 12);
    else if (beat.effect.popping)
        text ("Pop", x - 24, 22, 48, 12);
    else if (beat.effect.tapping)
        text ("T", x - 24, 22, 48, 12);
    else if (beat.notesTrill)
    {
        c.setFont (tabFont (20.0f));
        text ("o", x - 24, 19, 48, 12);
    }

    // Hammer-ons, pull-offs and shift or legato slides joining this beat to the previous one.
    if (previous != nullptr)
    {
        const int px = previous->x;
        bool hammerOn = false, pullOff = false, slid = false;
        // The mark sits on the earlier note, and the later one must be on the same string at
        // another fret. From fret 5 to 7 is a hammer-on, from 7 to 5 a pull-off.
        for (const auto& a : firstVoice (*previous).notes)
            for (const auto& b : voice.notes)
            {
                if (a.string != b.string || a.fret == b.fret || ! onStaff (a))
                    continue;
                const int L = 33 + 10 * a.string;
                if (a.effect.hammer)
                {
                    // The arc spans the two beats, above the numbers on strings 1 to 3 and below
                    // them on 4 to 6.
                    const float rx = (float) (x - px) / 2.0f, cx = (float) (px + x) / 2.0f;
                    const bool upper = a.string <= 3;
                    const float cy = (float) (upper ? L - 5 : L + 5);
                    if (rx > 0.0f)
                    {
                        const juce::Rectangle<float> area (cx - rx, cy - 4.0f, 2.0f * rx, 8.0f);
                        if (upper)
                            c.drawArc (area, juce::MathConstants<float>::pi * 1.5f, juce::MathConstants<float>::pi * 2.5f, 1.0f);
                        else
                            c.drawArc (area, juce::MathConstants<float>::halfPi, juce::MathConstants<float>::pi * 1.5f, 1.0f);
                    }
                    (a.fret < b.fret ? hammerOn : pullOff) = true;
                }
                // Both frets must be above 0, so an open string gets no slide line. The line falls
                // when the fret goes down and rises when it goes up.
                if (a.effect.slide && (a.effect.slideType == 0 || a.effect.slideType == 1) && a.fret > 0 && b.fret > 0)
                {
                    if (a.fret > b.fret)
                        line (px + 4, L - 3, x - 4, L + 3);
                    else
                        line (px + 4, L + 3, x - 4, L - 3);
                    slid = true;
                }
            }
        // One label serves the pair of beats, midway between them: where chords mix the kinds, H
        // goes before P and P before LS.
        if (hammerOn || pullOff || slid)
        {
            c.setFont (helvetica (8.5f));
            text (hammerOn ? "H" : pullOff ? "P" : "LS", (px + x) / 2 - 24, 22, 48, 12);
        }
    }
    c.setColour (juce::Colours::black);
}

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
constexpr std::array<int, 8> levels { 15, 31, 47, 63, 79, 95, 111, 127 };
constexpr std::array<juce::uint32, 8> levelColours { 0xffc4c4c4, 0xffa8a8a8, 0xff8c8c8c, 0xff707070,
                                                     0xff545454, 0xff383838, 0xff1c1c1c, 0xff000000 };

juce::Font arial (float h) { return QNFontAlias::font ("Arial", h, juce::Font::plain); }
juce::Font helvetica (float h) { return QNFontAlias::font ("Helvetica", h, juce::Font::plain); }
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

const QNTabVoice& firstVoice (const QNTabBeat& b) { return b.voices[0]; }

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
    const auto* loaded = player.getLoadedSong();
    if (loaded == nullptr || loaded != song || trackIndex < 0 || trackIndex >= (int) loaded->tracks.size())
        return nullptr;
    return &loaded->tracks[(size_t) trackIndex];
}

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

void QNTab::repaintStrip (int x)
{
    if (x < 0)
        return;
    const int left = std::max (0, x - 7), right = std::min (getWidth(), x + 8);
    if (right > left)
        repaint (left, 0, right - left, getHeight());
}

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
    auto it = std::upper_bound (ms.begin(), ms.end(), x, [] (int value, const QNTabMeasure& m) { return value < m.x; });
    return it == ms.begin() ? 0 : (int) (it - ms.begin()) - 1;
}

int QNTab::followScroll (int x, int w, int v, int total) noexcept
{
    const int half = w / 2;
    if (w + v - x <= 39)
        return total - x >= half + 40 ? x - half : x - 40;
    if (x - v > 39)
        return v;
    return x < half + 40 ? 0 : x - half;
}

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

    c.setColour (staffGrey);
    const int staffStart = t->measures.front().x;
    if (W - 8 > staffStart)
        for (int s = 1; s <= 6; ++s)
            c.fillRect (box (staffStart, 33 + 10 * s, W - 8 - staffStart, 1));

    const auto clip = c.getClipBounds();
    // Marks reach about 30 px left of a measure's bar line (bend amounts,
    // tremolo bars) and run labels 24 px: start a measure early.
    const int first = std::max (0, firstMeasureAt (*t, clip.getX() - 40) - 1);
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

void QNTab::drawMeasure (QNCanvas& c, const QNTabTrack& t, int i, int W, const QNTabBeat*& previous) const
{
    const auto& measure = t.measures[(size_t) i];
    const auto& h = measure.header;
    const int x = measure.x;
    const bool last = i + 1 == (int) t.measures.size();
    const int nextX = last ? -1 : t.measures[(size_t) i + 1].x;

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
        drawBeat (c, t, i, b, previous);
        previous = &measure.beats[(size_t) b];
    }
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
            size_t e = b;
            while (e + 1 < beats.size() && (run.starts (beats[e + 1]) || tied (beats[e + 1])))
                ++e;
            const int x1 = beats[b].x, x2 = beats[e].x;
            c.drawText (run.label, box (x1 - 24, 22, 48, 12), juce::Justification::centred, false);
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
        const int value = beam.lastBeat - beam.firstBeat > 1 ? 8 : std::max (va, vb);
        const int N = beamLines (value);
        if (xb + 1 > xa)
            for (int k = 1; k <= N; ++k)
            {
                c.fillRect (box (xa, 119 - 3 * (k - 1), xb + 1 - xa, 1));
                c.fillRect (box (xa, 120 - 3 * (k - 1), xb + 1 - xa, 1));
            }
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

    if (shown.measure == mi && shown.beat == bi)
    {
        c.setColour (playBox);
        c.fillRect (box (x - 7, 37, 15, 62));
        c.setColour (juce::Colours::black);
        c.drawRect (box (x - 7, 37, 15, 62), 1.0f);
    }

    // Rhythm: stem and flags below the staff.
    c.setColour (juce::Colours::black);
    const int value = voice.duration.value;
    if (! voice.notes.empty())
    {
        int S = 1;
        for (const auto& n : voice.notes)
            if (n.string >= 1 && n.string <= 6)
                S = std::max (S, n.string);
        if (value > 3)
        {
            const int top = 33 + 10 * S;
            if (120 - top > 0)
                c.fillRect (box (x, top, 1, 120 - top));
            if (beat.beamIndex < 0 && value >= 5)
            {
                const int flags = value == 16 ? 2 : value == 32 ? 3 : value == 64 ? 4 : 1;
                for (int k = 0; k < flags; ++k)
                {
                    c.fillRect (box (x, 119 - 3 * k, 6, 1));
                    c.fillRect (box (x, 120 - 3 * k, 6, 1));
                }
            }
        }
        else if (value == 2)
        {
            const int T = (int) t.strings.size();
            if (60 + 10 * T - 112 > 0)
                c.fillRect (box (x, 112, 1, 60 + 10 * T - 112));
        }
    }

    // Fret numbers, over a box that blanks the staff line.
    c.setFont (arial (12.0f));
    for (const auto& n : voice.notes)
    {
        if (n.string < 1 || n.string > 6 || n.tie)
            continue;
        const int L = 33 + 10 * n.string;
        const bool dead = n.effect.deadNote, ghost = n.effect.ghostNote;
        const int w = (n.fret > 9 && ! dead ? 13 : 8) + (ghost ? 6 : 0);
        c.setColour (numberBox);
        c.fillRect (box (x - w / 2, L - 5, w, 10));
        c.setColour (velocityColour (n.velocity));
        juce::String text = dead ? juce::String ("x") : juce::String (n.fret);
        if (ghost)
            text = "(" + text + ")";
        c.drawText (text, box (x - 12, L - 6, 24, 12), juce::Justification::centred, false);
    }

    // Hammer-on and pull-off arcs joining this beat to the previous one.
    if (previous != nullptr)
    {
        const int px = previous->x;
        c.setColour (juce::Colours::black);
        for (const auto& a : firstVoice (*previous).notes)
            for (const auto& b : voice.notes)
            {
                if (a.string != b.string || a.fret == b.fret || a.string < 1 || a.string > 6 || ! a.effect.hammer || x <= px)
                    continue;
                const int L = 33 + 10 * a.string;
                const float rx = (float) (x - px) / 2.0f, cx = (float) (px + x) / 2.0f;
                const bool upper = a.string <= 3;
                const float cy = (float) (upper ? L - 5 : L + 5);
                const auto area = juce::Rectangle<float> (cx - rx, cy - 4.0f, 2.0f * rx, 8.0f);
                if (upper)
                    c.drawArc (area, juce::MathConstants<float>::pi * 1.5f, juce::MathConstants<float>::pi * 2.5f, 1.0f);
                else
                    c.drawArc (area, juce::MathConstants<float>::pi * 0.5f, juce::MathConstants<float>::pi * 1.5f, 1.0f);
                c.setFont (helvetica (8.5f));
                c.drawText (a.fret < b.fret ? "H" : "P", box ((int) cx - 12, upper ? L - 21 : L + 9, 24, 12),
                            juce::Justification::centred, false);
                c.setFont (arial (12.0f));
            }
    }
    c.setColour (juce::Colours::black);
}

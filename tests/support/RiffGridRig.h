#pragma once

#include "support/RiffGridDoubles.h"
#include "unit/RiffTestRig.h"

#include "QNRiffMapV2.h"

#include <memory>
#include <sstream>
#include <string>

/** A riff note grid over a real product riffer (RiffRig) with recorded
    auditions and a scripted host, driven with abstract modifiers the way the
    component drives it. Grid pixels: step s is x 34 s .. 34 s + 33; the top
    string's notes sit at y 50, the lowest string's at y 110, the FX lane at
    120, the chord-strum lane at 133. */
struct RiffGridRig
{
    RiffRig rig;
    RecordingAuditionOut audio;
    ScriptedGridHost host;
    std::unique_ptr<QNRiffMapV2> grid;

    explicit RiffGridRig (int measures = 2, int timeSignature = 2, juce::Viewport* viewport = nullptr)
    {
        rig.riff.measures = measures;
        rig.riff.timeSignature = timeSignature;
        rig.riffer.setTimeSignature (timeSignature);
        rig.riffer.setQuantize (2);
        rig.riffer.insertVelocity = 80;
        rig.riffer.riffInital (true);
        grid = std::make_unique<QNRiffMapV2> (nullptr, rig.riffer, audio, host, viewport);
        grid->setSize (34 * steps(), 165);
    }

    QNRiff& riff() { return rig.riff; }
    QNRiffer& riffer() { return rig.riffer; }
    QNRiffGridGestures& gestures() { return grid->getGestures(); }
    QNRiffGridState& state() { return grid->getState(); }
    int steps() const { return rig.riffer.totalSteps.load(); }

    /** A note on a lane (strings 0..5, 6 FX, 7 chord strum); the history is not touched. */
    QNRiffNote* note (int lane, int begin, int end, int fret = 0, int velocity = 80)
    {
        auto* n = rig.riffer.addNote (begin, lane, fret, velocity, false);
        n->end = end;
        return n;
    }

    /** Starts the undo history with the riff as it stands. */
    void startHistory() { rig.riffer.riffInital (true); }

    /** Grid pixels of a lane's note row at a step (the middle of the cell). */
    static juce::Point<int> cell (int step, int lane, int dx = 17)
    {
        const int y = lane == 6 ? 120 : lane == 7 ? 133 : 50 + 12 * (5 - lane);
        return { 34 * step + dx, y };
    }

    void move (juce::Point<int> p, EditModifiers m = {}) { gestures().mouseMove (p, m); take(); }
    void press (juce::Point<int> p, EditModifiers m = {}, int clicks = 1, bool right = false)
    {
        gestures().mouseDown (p, m, clicks, right);
        take();
    }
    void drag (juce::Point<int> p, EditModifiers m = {}) { gestures().mouseDrag (p, m, true); take(); }
    void release (juce::Point<int> p, EditModifiers m = {}) { gestures().mouseUp (p, m); take(); }
    void click (juce::Point<int> p, EditModifiers m = {}) { press (p, m); release (p, m); }
    void doubleClick (juce::Point<int> p, EditModifiers m = {})
    {
        click (p, m);
        press (p, m, 2);
        release (p, m);
    }
    /** Press, drag through the points, release at the last. */
    void gesture (juce::Point<int> from, std::initializer_list<juce::Point<int>> through, EditModifiers m = {})
    {
        move (from, m);
        press (from, m);
        juce::Point<int> last = from;
        for (auto p : through)
            drag (last = p, m);
        release (last, m);
    }
    void key (int code, EditModifiers m = {})
    {
        gestures().keyPressed (juce::KeyPress (code), m);
        take();
    }
    void take() { grid->takeRequests(); }

    static EditModifiers mods (bool alt, bool shift, bool command, bool fine)
    {
        EditModifiers m;
        m.alt = alt;
        m.shift = shift;
        m.command = command;
        m.fine = fine;
        return m;
    }
    static EditModifiers command() { return mods (false, false, true, false); }
    static EditModifiers alt() { return mods (true, false, false, false); }
    static EditModifiers shift() { return mods (false, true, false, false); }
    static EditModifiers fine() { return mods (false, false, false, true); }

    /** The riff's notes as text, lane by lane: "s2 0-1 f3 v80" for string notes,
        "fx 4-4 a6 v80" for FX notes, "st 8-11 down v80" for chord strums. */
    static std::string describe (const QNRiff& riff)
    {
        std::ostringstream out;
        auto sep = [&out] { if (out.tellp() > 0) out << ", "; };
        for (int list = 0; list < QNRiff::numNoteLists; ++list)
            for (const auto* n : riff.noteLists[(size_t) list])
            {
                sep();
                if (list < 6)
                    out << "s" << list << " " << n->begin << "-" << n->end << " f" << n->fret;
                else if (list == QNRiff::fxList)
                    out << "fx " << n->begin << "-" << n->end << " a" << n->articulation;
                else
                    out << "st " << n->begin << "-" << n->end << (n->direction ? " down" : " up");
                out << " v" << n->velocity;
            }
        return out.str();
    }

    std::string doc() const { return describe (rig.riff); }

    /** The selection in selection order: "s2@0", "fx@4", "st@8". */
    std::string selection() const
    {
        std::ostringstream out;
        for (auto* n : grid->getSelectedNotes())
        {
            if (out.tellp() > 0)
                out << " ";
            const int lane = grid->getModel().laneOf (*n);
            out << (lane == 6 ? std::string ("fx") : lane == 7 ? std::string ("st") : "s" + std::to_string (lane)) << "@" << n->begin;
        }
        return out.str();
    }
};

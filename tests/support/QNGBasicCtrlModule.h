#pragma once

#include "QNControlModule.h"

#include <array>

class QNGEngineParameterHandlers;

/** A minimal control module that stands in until the articulation control
    exists: a key becomes a sustain note on the highest string that reaches it
    (at most fret 22), a note-off ends it, controller 64 drives the hold pedal,
    the pitch bend the bend wheel (both at their frame, when the module has the
    engine's handlers) and controllers 120 and 123 release everything.
    Threading: audio thread only (inside the instrument's loop and the host-stop reset). */
class QNGBasicCtrlModule : public QNControlModule
{
public:
    /** Open-string notes, lowest string first. */
    static constexpr int openStrings[6] = { 40, 45, 50, 55, 59, 64 };
    /** Group id of the sustain family on string 0; string s uses sustainBase - s. */
    static constexpr int sustainBase = 82;
    /** Highest fret. */
    static constexpr int maxFret = 22;

    explicit QNGBasicCtrlModule (QNGEngineParameterHandlers* handlers = nullptr);

    void processMidi (QNMidiEvent& event, QNCtrlMsg& msg) override;
    void processCtrlMsg (QNCtrlMsg& msg) override;
    void reset() override;

    /** The string a key is played on, or -1 when no string reaches it. */
    static int stringForNote (int note) noexcept;

private:
    struct Sounding
    {
        int group = -1, note = -1, string = -1;
    };
    std::array<Sounding, 128> sounding {};
    QNGEngineParameterHandlers* handlers = nullptr;
};

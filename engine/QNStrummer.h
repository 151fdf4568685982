#pragma once

#include "QNClock.h"
#include "QNCtrlExt.h"
#include "QNCtrlMsg.h"

#include <atomic>
#include <vector>

class QNChordV1;
class QNInstrument;

/** Turns the current chord into a strum: one note-on per sounding string,
    spread over the strum duration, lowest string first for a downward stroke
    and highest first for an upward one, with humanised gaps and velocities, an
    optional stroke-noise sample and an optional palm mute. Every note is
    started from the audio thread when the clock position reaches it.

    Starting a strum: init, then turnOn with unit = the duration in milliseconds and multiplier = beats per
    millisecond, and append the strummer to the clock list unless it is there;
    start() does all of this.

    Threading: init, start, onHit and the clock run on the audio thread (start
    from another thread has the instrument arm and append the clock on the audio
    thread, QNInstrument::startClock). setStrumNotes may also run
    on any thread on a strummer of its own. The humanisation ranges are atomics
    written by the parameter dispatch from any thread. currentChord is written
    by whoever owns the chord bank on the audio thread; its frets are read when
    a strum starts. */
class QNStrummer : public QNClock
{
public:
    /** The kinds of stroke. */
    enum Strum_Type
    {
        /** Downward stroke, lowest string first. */
        strumDown = 0,
        /** Downward stroke that favours the upper strings in the velocity window. */
        strumDownUpper = 1,
        /** Upward stroke, highest string first. */
        strumUp = 2
    };

    /** Capacity kept for the per-strum lists, so that a strum never allocates. */
    static constexpr int maxStrings = 6;

    explicit QNStrummer (QNInstrument* instrument = nullptr);

    /** Plays the next note; true when the strum is finished. */
    bool onHit() override;
    /** The strum acts only at its hits: the voices render in runs up to the next note. */
    int quietFrames (int limit) const override { return quietFramesOfPlainTick (limit); }

    /** Appends one default note description per string that currentChord plays
        (string and fret filled in): strings 0 to 5 for types 0 and 1, 5 to 0 for
        type 2; any other type appends nothing. first and last span the notes to
        play, narrowed by the velocity window when reduce is set. The group of
        noise becomes the stroke-noise group of the type. notes is not cleared. */
    void setStrumNotes (Strum_Type type, std::vector<QNCtrlExt>& notes, int velocity, int& first, int& last,
                        QNCtrlExt& noise, bool reduce) const;

    /** Prepares a strum and sends its preliminary messages (the fast release of
        a muted or empty strum, the stroke noise); does not arm the clock. */
    void init (Strum_Type type, bool muted, int velocity, bool strokeNoise, bool reduce);

    /** init, then arms the clock so that the strum lasts durationMs (at least 1 ms)
        at tempo bpm and appends it to the instrument's clock list unless it is
        there already. increment is the transport's beats-per-frame value and
        startBeat its current beat position. */
    void start (Strum_Type type, bool muted, int velocity, bool strokeNoise, bool reduce, double durationMs,
                double bpm, const double* increment, double startBeat);

    /** The gaps for n notes: n - 1 distances in units of the whole duration that add
        up to (n - 1) / n, each step 1/n moved by up to gapRange percent; one draw of
        the shared generator per gap but the last. Appends to gaps. */
    static void computeGaps (int n, int gapRange, std::vector<double>& gaps);

    //==============================================================================
    /** ± range added to every note's velocity ("S-Hum Strum Vel", 0..50). */
    std::atomic<int> velocityHumanise { 0 };
    /** ± percentage by which every gap may vary ("S-Hum ST Each", 0..100). */
    std::atomic<int> gapHumanise { 0 };
    /** One note description per sounding string, in play order. */
    std::vector<QNCtrlExt> strumNotes;
    /** Index of the first note to play. */
    int first = 0;
    /** Index one past the last note to play. */
    int last = 0;
    /** Index of the next note to play. */
    int current = 0;
    /** Distances between consecutive notes, in clock units (one unit = the whole strum). */
    std::vector<double> strumGaps;
    /** The velocity given to init. */
    int strumVelocity = 0;
    /** The strum is palm-muted. */
    bool muted = false;
    /** The chord to strum; only its six frets are read. */
    QNChordV1* currentChord = nullptr;
    /** Where the messages go. */
    QNInstrument* instrument = nullptr;
};

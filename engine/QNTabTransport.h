#pragma once

#include <cstdint>

/** What the audio/user-interface controller needs of the tab player to carry
    out the tab transport messages (types 18 to 26) that the tab page queues.

    Threading: every call comes from the audio thread, from the controller's
    drain at the end of an audio callback. */
class QNTabTransport
{
public:
    virtual ~QNTabTransport() = default;

    /** True while a song is loaded; without one every transport message is dropped. */
    virtual bool hasSong() = 0;

    /** The measure the transport moves from: the target of a jump that has not
        been played yet, otherwise the measure of the beat played last. */
    virtual int getReferenceMeasure() = 0;

    /** Measures of the current track. */
    virtual int getNumMeasures() = 0;

    /** True when the measure's header carries a marker title. */
    virtual bool measureHasMarker (int measure) = 0;

    /** Moves playback to a beat of a measure; positions out of range change
        nothing and answer false. */
    virtual bool jumpToBeat (int measure, int beat) = 0;
    /** The load generation of the song being played (0 without one). */
    virtual uint32_t getSongGeneration() = 0;
};

#pragma once

/** A beat clock: something in the engine that happens later than the event
    that caused it. Counts in beats through a per-frame increment owned by the
    producer (the parameter table's beatsPerFrame), so it follows the tempo and,
    when asked, the host position.
    Threading: tick, onHit and turnOff run on the audio thread, which owns the
    instrument's clock list; other threads arm and append a clock through
    QNInstrument::startClock, addClock and removeClock, which the audio thread
    carries out. */
class QNClock
{
public:
    virtual ~QNClock() = default;

    /** One frame; true when the clock is finished. */
    virtual bool tick();
    /** Moves the clock with the host position (only when it follows the host). */
    virtual void setPpqStart (double hostBeats);
    /** Arms the clock. */
    virtual void turnOn (double unit, double multiplier, const double* increment, double start, bool immediate,
                         bool autoDelete, bool followsHost);
    /** Stops the clock. */
    virtual void turnOff();
    /** A hit is due; true when the clock is finished. */
    virtual bool onHit() = 0;

    /** How many of the following frames' ticks are sure to do nothing but move the position (at
        most limit); the instrument renders its voices in runs that long. 0, the default, when the
        clock cannot tell: then the voices render frame by frame while it runs. A clock that keeps
        the plain tick() and acts only in onHit answers with quietFramesOfPlainTick. */
    virtual int quietFrames (int limit) const;

    /** The frames before the plain tick() would hit, at most limit (the tick's own arithmetic). */
    int quietFramesOfPlainTick (int limit) const noexcept;

    double position = 0.0;
    double unit = -1.0;
    double multiplier = -1.0;
    const double* increment = nullptr;
    double start = 0.0;
    double hitOffset = 0.0;
    double hits = 0.0;
    bool active = false;
    bool autoDelete = false;
    bool followsHost = true;
};

#pragma once

#include "Butterworth.h"
#include "QNPivotPoint.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

class SingleValueControl;

//==============================================================================
/** A knob-to-value curve through three breakpoints (x0, y0), (x1, y1), (x2, y2).

    The y values are dB for gain curves, hertz or Q for filter curves and drive
    amounts for drive curves. The eight derived fields are computed from the
    six defining numbers by the constructor.

    Threading: a plain value type. */
struct GainHelperV2
{
    /** A flat curve at 0 (all breakpoints at 0). */
    GainHelperV2() noexcept : GainHelperV2 (0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f) {}
    /** Builds the curve from its breakpoints (x0 <= x1 <= x2) and derives the rest. */
    GainHelperV2 (float x0, float x1, float x2, float y0, float y1, float y2) noexcept;

    /** The relative copy: the curve rebuilt with y1 subtracted from every value (its middle value is 0). */
    GainHelperV2 relative() const noexcept;
    /** This curve with e added to all three values (derived fields recomputed). */
    GainHelperV2 shifted (float e) const noexcept;

    /** Linear reading at knob value v (gain curves). */
    float linear (float v) const noexcept;
    /** Logarithmic reading at knob value v: the level is interpolated, so the value moves geometrically between breakpoints. */
    float logarithmic (float v) const noexcept;

    /** Level of a value in dB: 20*log10(y) bounded below at -100, and -100 for y <= 0. */
    static float levelOf (float y) noexcept;

    float x0, x1, x2, y0, y1, y2;
    float dx01, dx12, dy01, dy12;
    float y0Db, y1Db, dy01Db, dy12Db;
};

/** A knob attached to a block, with the curve it drives. */
struct ControlCurve
{
    /** The knob (not owned). */
    SingleValueControl* control = nullptr;
    /** Its curve (for gains the relative copy). */
    GainHelperV2 curve;
};

//==============================================================================
/** A linear ramp with the semantics of juce::SmoothedValue (linear), whose
    target may be set from any thread.

    setTargetValue() only publishes the wanted target through an atomic; the
    audio thread takes it over with syncTarget() at the top of a block, so a
    change made on another thread takes effect through the ramp at the next
    block and the ramp's fields are only ever touched by one thread.

    Threading: setTargetValue() / getTargetValue() on any thread; syncTarget(),
    getNextValue() and the other inherited readers on the audio thread;
    setRampLength() and setCurrentAndTargetValue() at preparation time. */
class QNRampedValue : public juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>
{
public:
    /** The underlying JUCE ramp. */
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    /** A ramp at `initial` with the given length in samples. */
    explicit QNRampedValue (float initial = 0.0f, int rampLengthSamples = 0) noexcept;

    /** Asks for a new target; any thread. Equal targets do nothing. */
    void setTargetValue (float newTarget) noexcept { requested.store (newTarget, std::memory_order_relaxed); }
    /** The most recently requested target. */
    float getTargetValue() const noexcept { return requested.load (std::memory_order_relaxed); }
    /** Jumps to a value at once (current and target). Preparation time. */
    void setCurrentAndTargetValue (float value) noexcept;
    /** Sets the ramp length in samples; the value jumps to its (requested) target. */
    void setRampLength (int samples) noexcept;
    /** Ramp length in samples. */
    int getRampLength() const noexcept { return rampLength; }
    /** floor(rate x seconds) as a ramp length: 0 for rates or times that are not positive, at most ten minutes at 192 kHz. */
    static int rampSamplesFor (float rate, float seconds) noexcept;
    /** The target that the ramp is running to on the audio side. */
    float getAppliedTarget() const noexcept { return Ramp::getTargetValue(); }
    /** Takes over the requested target: starts a ramp (or jumps when the length is 0). Audio thread. */
    void syncTarget() noexcept { Ramp::setTargetValue (requested.load (std::memory_order_relaxed)); }

private:
    std::atomic<float> requested;
    int rampLength = 0;
};

//==============================================================================
/** Volume knob of a mixer channel: a 0..10 knob mapped to dB and ramped.

    Threading: updateGain()/adjustVolume() on any thread (they only request a
    target); applyGain() on the audio thread; setRampLengthForRate() at
    preparation time. */
class VolCtrl
{
public:
    VolCtrl() noexcept;
    virtual ~VolCtrl() = default;

    /** Changes the channel volume; by default the knob is mapped through updateGain(). */
    virtual void adjustVolume (float knob);
    /** Maps a 0..10 knob to dB (lowerBound at 0, -33 dB at 0.1, 0 dB at 5, upperBound at 10) and ramps the gain there. */
    virtual void updateGain (float knob);

    /** Two channels: out = in * gain * extraFactor, ramped per sample while a ramp runs. */
    void applyGain (int n, const float* const* in, float* const* out) noexcept;

    /** Sets the ramp length to floor(rate x rampSeconds); the gain jumps to its target. */
    void setRampLengthForRate (float rate) noexcept;

    /** dB at knob 0. */
    float lowerBound = 0.0f;
    /** dB at knob 10. */
    float upperBound = 2.0f;
    /** Last knob value. */
    float knobValue = 5.0f;
    /** The smoothed linear gain. */
    QNRampedValue gain { 1.0f, 4410 };
    /** Extra multiplier applied with the gain. */
    float extraFactor = 1.0f;
    /** Ramp time in seconds. */
    float rampSeconds = 0.1f;
};

//==============================================================================
/** Pan law of the mixer channels and the amplifier stage: the near side stays
    at unity and the far side falls linearly to 0 at full pan.

    Threading: setPan() on any thread (targets only); the gains are read with
    their ramps on the audio thread; setRampLengthForRate() at preparation. */
class Panning
{
public:
    Panning() noexcept = default;
    virtual ~Panning() = default;

    /** Clamps p to -100..100, stores it and ramps the two side gains. */
    void setPan (float p) noexcept;
    /** Sets both ramp lengths to floor(rate x rampSeconds); the gains jump to their targets. */
    void setRampLengthForRate (float rate) noexcept;

    /** Left gain. */
    QNRampedValue leftGain { 1.0f, 2205 };
    /** Right gain. */
    QNRampedValue rightGain { 1.0f, 2205 };
    /** Pan position, -100 (left) .. 100 (right). */
    std::atomic<float> pan { 0.0f };
    /** Ramp time in seconds. */
    float rampSeconds = 0.05f;
};

//==============================================================================
namespace AmpUtilities
{
    /** Amplifier curves: every interior point rounded off, overlapping knees
        joined half-way, and the end of a knee beyond the range clipped.
        Threading: as QNCurvePathBuilder. */
    class PathGenerator : public QNCurvePathBuilder
    {
    protected:
        size_t applyKneeRule() override;
    };

    /** Amplifier transfer curve: points kept sorted by x, gain and value tables.
        Threading: as PathGenerator; tables are built off the audio thread. */
    class PivotPointCollection : public PivotPointCurve<PathGenerator>
    {
    public:
        using PivotPointCurve::PivotPointCurve;

        /** Appends a point, re-sorts (stable) and rebuilds. */
        void addPoint (std::pair<float, float> point);
        /** Moves a point, re-sorts (stable) and rebuilds when asked. An index outside the points does nothing. */
        void movePoint (int index, std::pair<float, float> point, bool rebuild);
        /** Sort order: a before b when a.x < b.x. */
        static bool sortPoints (const PivotPoint& a, const PivotPoint& b) noexcept { return a.x < b.x; }

        /** A new gain table. */
        std::unique_ptr<QNLookupTable> genLKTable();
        /** A new value table. */
        std::unique_ptr<QNLookupTable> genLKTableV1();

        /** Curve level at input level x on a cubic element that starts at `current`.
            The Bezier parameter is the first real root in [0, 1] of the cubic in
            x; where rounding leaves none (or the root finder fails) the
            parameter is taken proportionally to x along the element. */
        static float solveYFromXOnCubicCurve (const CurvePath& cubic, PivotPoint current, float x);

        float scale = 1.0f;
    };
} // namespace AmpUtilities

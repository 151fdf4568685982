#pragma once

// The peak level detector of the compressor is PeakAttRelEnvelope (its own file).

/** One-pole smoothers of the effects: for a time t in milliseconds at rate fs
    the coefficient is 1 - exp(-2200 / (t fs)), so a smoother covers about 90 %
    of a step in t.

    Threading: settings and reading on one thread at a time (the thread that
    runs the effect, or a preparation step while no audio runs). */
class EnvelopeDetectorV1
{
public:
    EnvelopeDetectorV1 (double ms = 1.0, double rate = 44100.0) noexcept;
    virtual ~EnvelopeDetectorV1() = default;

    /** Stores the time and recomputes the coefficient. */
    virtual void setTc (double ms) noexcept;
    virtual double getTc() const noexcept { return tc; }
    virtual double getCoeff() const noexcept { return coeff; }
    /** The time of n samples: coefficient 1 - exp(-2.2 / n). */
    virtual void setTcSamples (int n) noexcept;
    /** New rate; the coefficient follows from the stored time. */
    virtual void setSampleRate (double fs) noexcept;
    virtual double getSampleRate() const noexcept { return sampleRate; }

    /** The coefficient of a time at a rate (1 for a time or rate of 0 or less). */
    static double coefficientFor (double ms, double rate) noexcept;

protected:
    double sampleRate;
    double tc;
    double coeff = 1.0;
};

/** The release stage of the peak detector. */
class PeakRelEnvelope : public EnvelopeDetectorV1
{
public:
    using EnvelopeDetectorV1::EnvelopeDetectorV1;
};

/** The automatic-gain follower. */
class AutoGainEnvelope : public EnvelopeDetectorV1
{
public:
    using EnvelopeDetectorV1::EnvelopeDetectorV1;
};

/** An attack stage followed by a release stage. */
class AttRelEnvelopeV1
{
public:
    virtual ~AttRelEnvelopeV1() = default;
    virtual void setAttack (double ms) noexcept { attackStage.setTc (ms); }
    virtual void setRelease (double ms) noexcept { releaseStage.setTc (ms); }
    virtual void setSampleRate (double fs) noexcept
    {
        attackStage.setSampleRate (fs);
        releaseStage.setSampleRate (fs);
    }

    EnvelopeDetectorV1 attackStage, releaseStage;
};

/** The gain smoother of the compressor: attack 4 x and release 2.5 x the given times. */
class CfAttRelEnvelope : public AttRelEnvelopeV1
{
public:
    void setAttack (double ms) noexcept override { attackStage.setTc (4.0 * ms); }
    void setRelease (double ms) noexcept override { releaseStage.setTc (2.5 * ms); }
};

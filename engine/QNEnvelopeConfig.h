#pragma once

/** The amplitude envelope of one voice: times and levels as configured, and the
    one-pole coefficients that the voice computes from them when it starts.

    A sample group holds one as its default; every voice that plays a sample of
    the group starts from a copy, which the product hooks may adjust. Plain data,
    copied by value; no thread rules of its own. */
struct QNEnvelopeConfig
{
    /** Envelope stages as seen by live envelope changes. */
    enum EnvType
    {
        attack = 0,
        decay,
        sustain,
        release
    };

    /** Computed by the voice from attackTime. */
    float attackCoef = 0.0f;
    /** Computed by the voice from decayTime. */
    float decayCoef = 0.0f;
    /** Computed by the voice from sustainDb. */
    float sustainGain = 0.0f;
    /** Computed by the voice from releaseTime; a fast release may raise it. */
    float releaseCoef = 0.0f;
    /** Computed by the voice from fastReleaseTime. */
    float fastReleaseCoef = 0.0f;
    /** Attack time in seconds. */
    float attackTime = 0.0f;
    /** Decay time in seconds. */
    float decayTime = 0.0f;
    /** Sustain level in dB. */
    float sustainDb = 0.0f;
    /** Release time in seconds. */
    float releaseTime = 0.0f;
    /** Fast-release time in seconds. */
    float fastReleaseTime = 0.0f;
    /** The release lasts 90 s (hold pedal). */
    bool longRelease = false;
    /** Curve parameter of the envelope segments. */
    float curve = 0.0f;
};

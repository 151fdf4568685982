#pragma once

#include "QNEnvelopeConfig.h"
#include "QNVoiceRamp.h"

/** The amplitude envelope of one voice, as one-pole stages: the attack rises from 0 toward
    1.5873016 by the attack coefficient until the level passes 1, where it becomes 1; the decay
    moves toward the sustain gain by the decay coefficient; the release falls toward -0.5873016 by
    the release coefficient (the voice ends in the frame in which the level reaches 0). Each stage is
    a QNVoiceRamp, so a run of frames costs no chain of dependent steps and the levels do not depend on
    how the frames are split into runs.
    Threading: the audio thread (the voice's owner). */
class QNVoiceEnvelope
{
public:
    /** Starts the attack from level 0 with the coefficients of config. */
    void start (const QNEnvelopeConfig& config) noexcept;
    /** Catches up with the voice before a frame or a run: enters the release once the voice releases,
        and follows a release coefficient that changed (a choke or the hold pedal) from the level
        reached. */
    void follow (bool releasing, const QNEnvelopeConfig& config) noexcept;
    /** Writes the levels of the next frames, up to n, and returns how many it wrote; stops after a
        frame whose level is 0 or less (sets ended: the voice ends in that frame). */
    int levels (float* out, int n, bool& ended) noexcept;

    /** The level after the last frame. */
    float level() const noexcept { return ramp.value(); }
    /** In the attack. */
    bool attacking() const noexcept { return stage == Stage::attack; }
    /** Every further level equals level() until the release. */
    bool holds() const noexcept { return stage == Stage::decay && ramp.holds(); }

    /** Where the attack aims and where it ends. */
    static constexpr float attackGoal = 1.5873016f, attackEnd = 1.0f;
    /** Where the release aims. */
    static constexpr float releaseGoal = -0.5873016f;

private:
    enum class Stage { attack, decay, release };
    Stage stage = Stage::release;
    QNVoiceRamp ramp;
    float decayCoef = 0.0f, sustainGain = 0.0f;
    /** The shares of the stage being played. */
    QNVoiceRamp::Shares shares;
};

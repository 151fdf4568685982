/*
 * Each voice plays a single ramp that is restarted at every stage change from the level reached,
 * so levels stay continuous. start must run first, then follow before each levels call, since only
 * follow enters the release. The stages share one table of shares, which is rewritten just before
 * the ramp restarts.
 */
#include "QNVoiceEnvelope.h"

void QNVoiceEnvelope::start (const QNEnvelopeConfig& config) noexcept
{
    stage = Stage::attack;
    // Decay and sustain are copied here, so later config changes leave a sounding note's decay
    // alone.
    decayCoef = config.decayCoef;
    sustainGain = config.sustainGain;
    shares.set (config.attackCoef);
    ramp.start (0.0f, attackGoal, shares);
}

void QNVoiceEnvelope::follow (bool releasing, const QNEnvelopeConfig& config) noexcept
{
    if (! releasing)
        return;
    if (stage == Stage::release && shares.coefficient == config.releaseCoef)
        return;
    stage = Stage::release;
    const float from = ramp.value();
    shares.set (config.releaseCoef);
    ramp.start (from, releaseGoal, shares);
}

int QNVoiceEnvelope::levels (float* out, int n, bool& ended) noexcept
{
    ended = false;
    int done = 0;
    while (done < n)
    {
        float* part = out + done;
        const int count = n - done;
        ramp.next (part, count);
        int j = count;
        if (stage == Stage::attack)
        {
            // The attack rises: only the last level can tell whether it passed its end.
            if (part[count - 1] > attackEnd)
            {
                j = 0;
                while (part[j] <= attackEnd)
                    ++j;
                // If part[9] crosses 1 in a run of 64, it becomes 1, done becomes 10, and the next
                // pass overwrites the remaining 54 attack levels with decay.
                part[j] = attackEnd;
                stage = Stage::decay;
                shares.set (decayCoef);
                ramp.start (attackEnd, sustainGain, shares);
                done += j + 1;
                continue;
            }
        }
        else if (part[count - 1] <= 0.0f)
        {
            // The release falls and the decay never rises past 0: the first level at 0 ends the voice.
            j = 0;
            while (part[j] > 0.0f)
                ++j;
            ended = true;
            return done + j + 1;
        }
        done += count;
    }
    return done;
}

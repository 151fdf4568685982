/*
 * Runs audio through an stk chorus set to wet only and adds half of its output to the dry signal.
 * The modulation setters clamp and store atomics, then raise a dirty flag; the next process() call
 * takes the flag and passes both values to the engine before its first sample.
 */
#include "QNChorus.h"

#include <stk/Chorus.h>
#include <stk/SineWave.h>

#include <algorithm>
#include <cmath>

/** The toolkit's chorus with access to its modulators. */
struct QNChorus::Engine : public stk::Chorus
{
    Engine() : stk::Chorus (6000.0)
    {
        setEffectMix (1.0);
        stk::Chorus::setModDepth (0.05);
        // Otherwise a change of the toolkit's global rate would rescale the step sizes that tune()
        // has set.
        for (auto& m : mods_)
            m.ignoreSampleRateChange (true);
    }

    void tune (double hz, double rate) noexcept
    {
        // Table steps per sample from this block's own rate.
        mods_[0].setRate ((double) ::TABLE_SIZE * hz / rate);
        mods_[1].setRate ((double) ::TABLE_SIZE * hz * 1.1111 / rate);
    }

    void setDepth (double d) noexcept { modDepth_ = d; }
    double firstDelay() const noexcept { return delayLine_[0].getDelay(); }
};

std::mutex& QNChorus::stkLock()
{
    static std::mutex lock;
    return lock;
}

QNChorus::QNChorus()
{
    const std::lock_guard<std::mutex> guard (stkLock());
    engine = std::make_unique<Engine>();
    engine->tune (0.1, sampleRate);
}

QNChorus::~QNChorus()
{
    const std::lock_guard<std::mutex> guard (stkLock());
    engine.reset();
}

void QNChorus::setSampleRate (float rate)
{
    if (! (rate > 0.0f))
        return;
    const std::lock_guard<std::mutex> guard (stkLock());
    sampleRate = rate;
    engine->tune (frequency.load(), rate);
}

void QNChorus::setModFrequency (float hz)
{
    // std::clamp would let NaN through, because its comparisons with NaN are false.
    if (std::isnan (hz))
        return;
    frequency.store (std::clamp (hz, 0.0f, 20.0f));
    dirty.store (true);
}

void QNChorus::setModDepth (float d)
{
    if (std::isnan (d))
        return;
    depth.store (std::clamp (d, 0.0f, 0.3f));
    dirty.store (true);
}

void QNChorus::applySettings() noexcept
{
    // The flag is cleared before the values are read, so a setter running meanwhile raises it
    // again and its value is taken over at the next block at the latest.
    if (! dirty.exchange (false))
        return;
    engine->tune (frequency.load(), sampleRate);
    engine->setDepth (depth.load());
}

double QNChorus::getFirstDelay() const noexcept
{
    return engine->firstDelay();
}

void QNChorus::reset()
{
    engine->clear();
}

void QNChorus::process (int n, float* x)
{
    applySettings();
    for (int i = 0; i < n; ++i)
        x[i] = (float) ((double) x[i] + 0.5 * engine->tick ((double) x[i]));
}

void QNChorus::process (int n, float* const* channels)
{
    applySettings();
    float* l = channels[0];
    float* r = channels[1];
    for (int i = 0; i < n; ++i)
    {
        const double left = l[i];
        // This tick feeds the left sample to both lines and returns the first line's output;
        // lastOut (1) then reads the second line's output of the same tick, so it has to come
        // after.
        const double wet0 = engine->tick (left, 0);
        l[i] = (float) (left + 0.5 * wet0);
        r[i] = (float) ((double) r[i] + 0.5 * engine->lastOut (1));
    }
}

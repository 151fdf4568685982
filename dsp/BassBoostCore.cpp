/*
 * Runs a block in place through a short delay, the model's input gain, the oversampled model and
 * its output gain. Mono and stereo calls have delay lines of their own but share the model and the
 * oversampler, and setSampleRate() re-times both lines.
 */
#include "BassBoostCore.h"
#include "QNVectorOps.h"

// wrap is declared before oversampler and model, so the model exists when both take its pointer.
BassBoostCore::BassBoostCore (float outputDb, float, float)
    : wrap (std::make_unique<TarelModel>()),
      oversampler (wrap.model.get()),
      model (static_cast<TarelModel*> (wrap.model.get()))
{
    // Room for the delay up to 384 kHz, so a later rate never allocates.
    stereoDelay.reserveSamples (256);
    // 0.5 ms at 384 kHz is 192 samples, which fits in 256.
    monoDelay.reserveSamples (256);
    stereoDelay.resize();
    monoDelay.resize();
    model->distBase = 1.0f;
    model->setDrive (1.0f, 182.35945f);
    model->outputBaseDb = outputDb;
    model->outputGain.setTargetValue (QNVectorOps::dbToGain (outputDb));
    addSubProcessor (&oversampler);
}

void BassBoostCore::process (int n, float* x)
{
    // An empty block leaves the delay and the gain ramps where they were.
    if (n <= 0)
        return;
    if (monoDelay.needsResize())
        monoDelay.resize();
    for (int i = 0; i < n; ++i)
        x[i] = monoDelay.processSample (x[i]);
    model->inputGain.process (n, x);
    oversampler.process (n, x);
    model->outputGain.process (n, x);
}

void BassBoostCore::process (int n, float* const* channels)
{
    if (n <= 0)
        return;
    if (stereoDelay.needsResize())
        stereoDelay.resize();
    for (int i = 0; i < n; ++i)
        stereoDelay.processSample (channels[0][i], channels[1][i]);
    model->inputGain.process (n, channels);
    oversampler.process (n, channels);
    model->outputGain.process (n, channels);
}

void BassBoostCore::setSampleRate (float rate)
{
    sampleRate = rate;
    for (CircularBuffer* line : { (CircularBuffer*) &stereoDelay, (CircularBuffer*) &monoDelay })
    {
        line->changeSampleRate (rate);
        line->changeDelayTime (0.0005f);
        line->resize();
    }
    oversampler.setSampleRate (rate);
}

void BassBoostCore::reset()
{
    stereoDelay.reset();
    monoDelay.reset();
    oversampler.reset();
}

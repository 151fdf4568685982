/*
 * Connects the effects to one worker thread and mixes their outputs. Setters store a pending value
 * or queue entry and then post a job bit; runJobs does the slow part, and processBlock takes up a
 * finished compressor table before its sample loop. Compressor and equaliser work in place, while
 * delay and reverb write to scratch buffers that are added to the block at the end. reInit sets
 * every rate again and must not overlap processBlock.
 */
#include "QNFxModuleV1.h"

#include "QNDspSettings.h"

#include <algorithm>

QNFxModuleV1::QNFxModuleV1 (const QNDspSettings* storedSettings, ConvolutionQueue* convolutionQueue, bool reverbNow)
    : reverb (convolutionQueue, reverbNow), settings (storedSettings)
{
    delay.setSampleRate (44100.0);
    delay.setOutputLevel (-9.0f);
    delay.setSendLevel (-9.0f);
    reverb.setSendDb (-9.0f);
    // Asks for 2401 samples, 50 ms at 48 kHz plus one; the next line asks for 385, 2 ms at 192 kHz
    // plus one.
    doublingLine.reserveSamples ((int) (0.05 * 48000.0) + 1);
    soundModeLine.reserveSamples ((int) (0.002 * 192000.0) + 1);

    init();

    soundModeLine.reset();
    soundModeLine.changeDelayTime (0.002f);
    soundModeLine.resize();
    prepareSoundModeBlocks();

    // Both callbacks are set before the worker exists, hence the null test. The jobLog request at
    // the end of the constructor covers lines queued before then.
    eq.log.onLine = [this] { if (worker != nullptr) worker->request (jobLog); };
    eq.onAnalysisWanted = [this] { if (worker != nullptr) worker->request (jobSpectrum); };
    worker = std::make_unique<QNFxWorker> ([this] (std::uint32_t jobs) { runJobs (jobs); });
    worker->request (jobLog);
}

QNFxModuleV1::~QNFxModuleV1()
{
    // The thread is joined first because drain allows one caller at a time; the drain after it
    // writes lines whose job was dropped.
    worker.reset();
    eq.log.drain();
}

void QNFxModuleV1::init()
{
    blockSize = 512;
    if (delayBuffer.getNumSamples() != blockSize)
    {
        delayBuffer.setSize (2, blockSize);
        reverbBuffer.setSize (2, blockSize);
        reverbInput.setSize (2, blockSize);
    }
}

bool QNFxModuleV1::needsProcessing() const noexcept
{
    return (settings != nullptr && settings->effectsOn()) || eq.fadingOut.load() || reverb.isFading();
}

void QNFxModuleV1::runJobs (std::uint32_t jobs)
{
    // One bit covers all three settings, so changing one applies the latest value of each.
    if ((jobs & jobCompressorCurve) != 0)
    {
        compressor.setSoftKnee (pendingSoftKnee.load());
        compressor.setThreshold (pendingThreshold.load());
        compressor.setRatio (pendingRatio.load());
    }
    if ((jobs & (jobCompressorFree | jobCompressorCurve)) != 0)
        compressor.freeRetiredTables();
    if ((jobs & jobDelayStorage) != 0)
        delay.growStorage();
    if ((jobs & jobSpectrum) != 0)
        eq.analysePending();
    if ((jobs & jobLog) != 0)
        eq.log.drain();
    if ((jobs & jobUserResponse) != 0)
    {
        std::vector<ResponseRead> reads;
        {
            const std::lock_guard<std::mutex> guard (responseReadLock);
            // Taking the whole list keeps the lock short. Files are read and callbacks run without
            // it, so a callback can queue another read without deadlock.
            reads.swap (responseReads);
        }
        for (auto& read : reads)
        {
            std::unique_ptr<QNIRData> response;
            auto result = QNReverbV1::readUserResponse (read.file, response);
            read.done (std::move (response), std::move (result));
        }
    }
}

void QNFxModuleV1::readUserResponseOnWorker (const juce::File& file, ResponseReadDone done, const void* requester)
{
    if (done == nullptr)
        return;
    {
        const std::lock_guard<std::mutex> guard (responseReadLock);
        // Requests with a null requester match each other and so replace each other too. A read
        // that runJobs has already taken is no longer in the list, so its done still runs as well
        // as the newer one's.
        auto waiting = std::find_if (responseReads.begin(), responseReads.end(),
                                     [requester] (const ResponseRead& r) { return r.requester == requester; });
        if (waiting == responseReads.end())
            responseReads.push_back ({ requester, file, std::move (done) });
        else
        {
            waiting->file = file;
            waiting->done = std::move (done);
        }
    }
    // Posted once the entry is in the list, so the job finds it.
    worker->request (jobUserResponse);
}

void QNFxModuleV1::runPendingWork()
{
    if (worker != nullptr)
        worker->runPending();
}

void QNFxModuleV1::requestThreshold (float db) noexcept
{
    // Stored before the request, so the job it triggers reads this value or a newer one.
    pendingThreshold.store (db);
    worker->request (jobCompressorCurve);
}

void QNFxModuleV1::requestRatio (float r) noexcept
{
    pendingRatio.store (r);
    worker->request (jobCompressorCurve);
}

void QNFxModuleV1::requestSoftKnee (bool on) noexcept
{
    pendingSoftKnee.store (on);
    worker->request (jobCompressorCurve);
}

void QNFxModuleV1::setDoublingWidthMs (float ms) noexcept
{
    doublingLine.changeDelayTime (ms / 1000.0f);
}

void QNFxModuleV1::prepareSoundModeBlocks()
{
    soundModeHighPass.reset();
    soundModeHighPass.prepare (soundModeRate, 300.0f, 2, 1.0f);
    soundModeShelf.reset();
    soundModeShelf.prepare (HighShelf, soundModeRate, soundModeShelfFrequency, 1.0f, soundModeShelfGain);
}

void QNFxModuleV1::processSoundModeRight (float* right, int n) noexcept
{
    soundModeHighPass.processMono (n, right);
    soundModeShelf.processMono (n, right);
}

void QNFxModuleV1::reInit (double fs)
{
    reset();
    // Must be set before prepareSoundModeBlocks at the end, which prepares both filters from it.
    soundModeRate = (float) fs;
    compressor.setSampleRate (fs);
    delay.setSampleRate (fs);
    eq.setSampleRate ((float) fs);
    reverb.prepareToPlay (fs, blockSize);

    // The floor of 48 kHz keeps the request at 2401 samples for lower rates; 96 kHz asks for 4801.
    doublingLine.reserveSamples ((int) (0.05 * std::max (fs, 48000.0)) + 1);
    doublingLine.changeSampleRate ((float) fs);
    doublingLine.resize();

    soundModeLine.reserveSamples ((int) (0.002 * std::max (fs, 192000.0)) + 1);
    soundModeLine.reset();
    soundModeLine.changeSampleRate ((float) fs);
    soundModeLine.changeDelayTime (0.002f);
    soundModeLine.resize();
    prepareSoundModeBlocks();
}

void QNFxModuleV1::updateBPM (double bpm, int denominator) noexcept
{
    if (delay.setBPM (bpm, denominator))
        worker->request (jobDelayStorage);
}

void QNFxModuleV1::processBlock (juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    // The scratch buffers hold blockSize samples, so no more than that is processed; the rest of a
    // longer block stays as it came.
    const int n = std::min ((int) block.getNumSamples(), blockSize);
    if (n <= 0 || block.getNumChannels() < 2)
        return;
    float* L = block.getChannelPointer (0);
    float* R = block.getChannelPointer (1);

    if (settings != nullptr && settings->compressorOn())
    {
        // Done before the sample loop, so that a table is not swapped partway through a block.
        if (compressor.installPendingTable())
            worker->request (jobCompressorFree);
        auto& h = compressor.history;
        const bool rms = compressor.rmsDetection.load();
        const bool automatic = compressor.autoReleaseOn.load();
        for (int i = 0; i < n; ++i)
        {
            const double l = L[i], r = R[i];
            const double al = std::abs (l), ar = std::abs (r);
            double d;
            // Both channels share one gain, driven by the louder: for 0.5 and -0.8, d is 0.64 with
            // rms detection and 0.8 without.
            if (rms)
                d = al > ar ? l * l : r * r;
            else
                d = std::max (al, ar);
            double g;
            if (automatic)
                g = rms ? compressor.processAutoRelRms (d) : compressor.processAutoRelPeak (d);
            else
                g = rms ? compressor.processManualRelRms (d) : compressor.processManualRelPeak (d);
            // g is a float value: the product of two floats is exact in
            // double, so the float multiplication of applyGains rounds it
            // as (float) (l * g) would.
            h.applied[(size_t) i] = (float) g;
            h.gains[(size_t) i] = (float) compressor.g;
        }
        h.applyGains (L, R, n);
    }

    // A view of the samples behind L and R, so the delay below reads the equalised signal through
    // those pointers.
    auto eqBlock = block.getSubBlock (0, (size_t) n);
    eq.process (eqBlock);

    const bool delayActive = settings != nullptr && settings->delayOn() && delay.getActiveCount() > 0;
    // Read once, so that the reverb's run and the final add go by the same answer.
    const bool reverbActive = reverb.isActive();
    if (! delayActive && ! reverbActive)
        return;

    juce::dsp::AudioBlock<float> reverbOut = juce::dsp::AudioBlock<float> (reverbBuffer).getSubBlock (0, (size_t) n);
    if (! delayActive)
    {
        // Without the delay the equalised block is the reverb's whole input; the output goes to
        // its own buffer so the dry signal is still there to add to.
        reverb.process (juce::dsp::AudioBlock<const float> (eqBlock), reverbOut);
        eqBlock.add (reverbOut);
        return;
    }

    float* dL = delayBuffer.getWritePointer (0);
    float* dR = delayBuffer.getWritePointer (1);
    float* sL = reverbBuffer.getWritePointer (0);
    float* sR = reverbBuffer.getWritePointer (1);
    delay.processBlock (L, R, dL, dR, sL, sR, n);
    // Storage the delay let go or waits for is made and freed by the worker.
    if (delay.takeStorageRequest())
        worker->request (jobDelayStorage);
    if (delay.history.historyEnabled.load())
        delay.history.updateHistoryStereo (L, R, dL, dR, sL, sR, delay.gO, n);

    if (reverbActive)
    {
        auto input = juce::dsp::AudioBlock<float> (reverbInput).getSubBlock (0, (size_t) n);
        // reverbOut is a view of reverbBuffer, which now holds what the delay wrote through sL and
        // sR. The sum needs a third buffer because the reverb then writes its output over that
        // one.
        input.replaceWithSumOf (eqBlock, reverbOut);
        reverb.process (juce::dsp::AudioBlock<const float> (input), reverbOut);
    }
    // Added only now because eqBlock shares its samples with L and R: earlier, the echoes would
    // enter the history's input and the reverb's input in full.
    eqBlock.add (juce::dsp::AudioBlock<float> (delayBuffer).getSubBlock (0, (size_t) n));
    // With the reverb inactive, reverbBuffer still holds the delay's send, which must not reach
    // the output.
    if (reverbActive)
        eqBlock.add (reverbOut);
}

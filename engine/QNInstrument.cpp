/*
 * Renders the sampled voices into the output in chunks of at most 512 frames, applying MIDI events
 * and clock actions at their exact frame. processAudio cuts the block into chunks; in each,
 * processBlock walks from one frame where something may act to the next, and the voices add their
 * runs into layerBuffers[0], which then passes through the configurator hooks to the output.
 * Voices may render behind the events, so whatever changes or reads one must first call
 * catchUpVoice or catchUpAllVoices. The clock list is edited directly by the thread recorded in
 * clockOwner, while other threads normally queue requests.
 */
#include "QNInstrument.h"

#include <algorithm>

#include "QNClock.h"
#include "QNConfigurator.h"
#include "QNControlModule.h"
#include "QNDSHelper.h"
#include "QNModControl.h"
#include "QNVoiceStats.h"

#include <cmath>
#include <iostream>

QNInstrument::QNInstrument (int channels, int bufferFrames, bool streaming)
    : numChannels (channels),
      useDiskStreaming (streaming),
      streamBufferFrames (bufferFrames > 0 ? bufferFrames : 16384),
      audioModule (this)
{
    // Linear gain table: velocity 0 gives 0, 64 gives about 0.504 and 127 gives 1.
    for (int v = 0; v < 128; ++v)
        velocityGain[(size_t) v] = (float) v / 127.0f;
    // Capacity set aside here lets the event list and MIDI buffer fill during playback without
    // allocating until they outgrow it.
    events.reserve (1000);
    midiOut.ensureSize (2048);
    // Both channels exist even for mono output, because the voice loop clears and may write the
    // right sum regardless of the output's channel count.
    layerBuffers.assign (1, std::vector<std::vector<float>> (2, std::vector<float> (chunkFrames, 0.0f)));
    voiceLeft.assign (chunkFrames, 0.0f);
    voiceRight.assign (chunkFrames, 0.0f);
    voicePositions.assign (chunkFrames, 0.0);
    setSamplerate (44100.0f);
    audioModule.initVoices (useDiskStreaming);
}

QNInstrument::~QNInstrument()
{
    std::cout << "~QNInstrument out" << std::endl;
}

void QNInstrument::setSamplerate (float rate)
{
    sampleRate = rate;
    // One-pole coefficients for a 10 ms attack and a 300 ms release. The factor 2.2 closes about
    // 89 % of the gap in that time, as exp(-2.2) is 0.11. At 44100 Hz the attack is 1 - exp(-2.2 /
    // 441), about 0.005 per frame.
    for (auto& f : outputLevel)
    {
        f.attack = (float) (1.0 - std::exp (-2.2 / (0.01 * rate)));
        f.release = (float) (1.0 - std::exp (-2.2 / (0.3 * rate)));
    }
}

void QNInstrument::processAudio (float** outputs, int channels, int numFrames)
{
    if (channels != 1 && channels != 2)
        return;
    // Claims the clock list before any chunk runs, so that edits made by events and clocks on this
    // thread apply at once instead of being queued.
    clockOwner.store (std::this_thread::get_id());
    deferDiskWakes.store (true, std::memory_order_relaxed);
    float* chunk[2] = { nullptr, nullptr };
    // A block of 1200 frames becomes chunks of 512, 512 and 176.
    for (int start = 0; start < numFrames; start += chunkFrames)
    {
        const int n = std::min (chunkFrames, numFrames - start);
        for (int c = 0; c < channels; ++c)
            chunk[c] = outputs[c] + start;
        chunkStartInBlock = start;
        processBlock (chunk, channels, n);
        // Offsets are kept relative to the next chunk's start. An event at frame 700 becomes 188
        // after the first chunk, acts in the second, and then stands at -324, where later chunks
        // skip it. Nothing here removes events from the list.
        for (auto& e : events)
            e.frameOffset -= n;
    }
    deferDiskWakes.store (false, std::memory_order_relaxed);
    // The exchange reads and clears the flag in one step, so however many requests were noted
    // during the block, they cost one wake-up here.
    if (diskWakePending.exchange (false, std::memory_order_relaxed))
        QNDSHelper::wake();
}

void QNInstrument::deliver (QNCtrlMsg& msg)
{
    if (! msg.processed && controlModule != nullptr)
        controlModule->processCtrlMsg (msg);
    convertMessageToMidi (msg);
    audioModule.configVoices (msg);
}

void QNInstrument::processBlock (float** outputs, int channels, int n)
{
    const juce::ScopedNoDenormals noDenormals;

    if (controlModule != nullptr)
    {
        // Tests for overflow by subtraction, so the test itself cannot overflow. With n = 512 the
        // clock is rebased once frameCount reaches 2147483135; the old count is handed over before
        // it is set to 0.
        if (n >= 2147483647 - controlModule->frameCount)
        {
            controlModule->rebaseFrameClock (controlModule->frameCount);
            controlModule->frameCount = 0;
        }
        controlModule->checkAndUpdateRiff();
        controlModule->checkAndUpdatePattern();
    }

    for (int c = 0; c < channels; ++c)
        std::fill (outputs[c], outputs[c] + n, 0.0f);

    if (modControl != nullptr)
        modControl->applyPendingChanges();

    // Another thread setting clocks up before the first block holds the list for a moment: the clocks
    // wait for the next chunk rather than the audio thread for the other one.
    const bool clocksHere = ! earlyClockEdit.load();
    if (clocksHere)
        drainClockRequests();

    // Events and clocks act at their exact frame. Voices do not touch each other within a frame,
    // so each voice renders its frames in runs as long as nothing acts on it (see the class
    // comment); the sums come out as frame-by-frame rendering gives them, within rounding.
    // Events come in frame order (a stable insertion sort keeps the order of
    // events at one frame and costs one pass when they already are); one
    // cursor walks them, so a block costs time linear in its events.
    for (size_t i = 1; i < events.size(); ++i)
        for (size_t j = i; j > 0 && events[j - 1].frameOffset > events[j].frameOffset; --j)
            std::swap (events[j - 1], events[j]);
    // Skips events with negative offsets, which acted in earlier chunks. The binary search relies
    // on the sort above.
    size_t cursor = (size_t) (std::lower_bound (events.begin(), events.end(), 0,
                                                [] (const QNMidiEvent& e, int frame) { return e.frameOffset < frame; })
                              - events.begin());

    beginVoiceLoop (n);
    // Each pass handles frame f completely, then jumps to runEnd, the next frame that needs a
    // look. Events at or beyond n stay for a later chunk.
    for (int f = 0; f < n;)
    {
        advanceIdleFrameCounter();
        frameInChunk = f;
        loopFrame = f;
        // The allocator's choices at this frame depend on which voices still sound.
        catchUpVoicesThatMayEnd (f);

        for (; cursor < events.size() && events[cursor].frameOffset == f; ++cursor)
        {
            QNCtrlMsg msg;
            if (controlModule != nullptr)
                controlModule->processMidi (events[cursor], msg);
            convertMessageToMidi (msg);
            audioModule.configVoices (msg);
        }

        // The next frame at which something may act: the next event, and while clocks run, the
        // first frame in which one of them may act.
        int runEnd = n;
        if (cursor < events.size() && events[cursor].frameOffset < runEnd)
            runEnd = events[cursor].frameOffset;
        if (clocksHere)
        {
            // A clock's action may change any voice, so all of them are brought up to this frame
            // before the tick, not after it.
            if (clockMayActNow())
                catchUpAllVoices();
            tickClocks();
            // Counts the frames after f in which no clock acts, asked after the tick so that
            // clocks it added or removed are accounted for. With f = 100, the next event at 300
            // and a clock answering 50, quiet drops from 199 to 50 and runEnd is 151; frames 101
            // to 150 are then only ticked.
            int quiet = runEnd - f - 1;
            for (auto* clock : clockList)
                quiet = std::min (quiet, std::max (0, clock->quietFrames (quiet)));
            runEnd = f + 1 + quiet;
            // Those frames' ticks only move the clocks on.
            for (int frame = f + 1; frame < runEnd; ++frame)
                tickClocks();
        }
        // The pass counted frame f at its top; this counts the skipped ones, so the counter still
        // advances once per frame.
        for (int g = f + 1; g < runEnd; ++g)
            advanceIdleFrameCounter();
        frameInChunk = runEnd - 1;
        f = runEnd;
    }
    endVoiceLoop();

    if (configurator != nullptr)
    {
        // These two hooks work on the voice sums and must run before the copy below; the amp and
        // effect hooks after it work on the output itself.
        configurator->configComplementInstFX1 (layerBuffers[0], channels, n, 0);
        configurator->configSoundMode (layerBuffers, n, 0);
    }

    for (int c = 0; c < channels; ++c)
        std::copy (layerBuffers[0][(size_t) c].begin(), layerBuffers[0][(size_t) c].begin() + n, outputs[c]);

    if (configurator != nullptr)
    {
        configurator->configInstAmp (outputs, channels, n);
        configurator->configInstFX1 (outputs, channels, n);
    }

    // The per-sample hook and the level followers run for stereo only; with mono output the levels
    // keep their last value.
    if (channels == 2)
    {
        for (int f = 0; f < n; ++f)
        {
            if (configurator != nullptr)
                configurator->configInstSamples1 (outputs[0][f], outputs[1][f]);
            for (int c = 0; c < 2; ++c)
            {
                auto& follower = outputLevel[c];
                const float x = std::abs (outputs[c][f]);
                float level = follower.level.load (std::memory_order_relaxed);
                // Rising input pulls the level towards x, while falling input lets it decay
                // towards zero rather than towards x. From 0 with x = 1 and an attack of 0.005,
                // the first frame gives 0.005.
                level = x >= level ? x * follower.attack + level * (1.0f - follower.attack)
                                   : level * (1.0f - follower.release);
                follower.level.store (level, std::memory_order_relaxed);
            }
        }
    }

    activeVoiceCount = (int) audioModule.activeVoices.size();
    QNVoiceStats::addBlock ((int) audioModule.activeVoices.size(), n);
    // Advanced only at the end, so during a chunk frameCount is the position of its first frame.
    if (controlModule != nullptr)
        controlModule->frameCount += n;
}

bool QNInstrument::catchesUpHere() const noexcept
{
    // Ownership is tested first, so another thread returns before it reads the two plain flags.
    // renderingVoice keeps a voice from starting a catch-up from inside its own rendering.
    return ownsClockList() && inVoiceLoop && ! renderingVoice;
}

bool QNInstrument::clockMayActNow() const noexcept
{
    // A clock that cannot promise even one quiet frame counts as possibly acting now.
    for (auto* clock : clockList)
        if (clock->quietFrames (1) < 1)
            return true;
    return false;
}

void QNInstrument::beginVoiceLoop (int n) noexcept
{
    loopFrames = n;
    loopFrame = 0;
    lastCatchUp = 0;
    for (auto& sum : layerBuffers[0])
        std::fill (sum.begin(), sum.begin() + n, 0.0f);
    sumsClosedTo = 0;
    sumLayoutStale = true;
    // With the count at 0 and lastCatchUp at 0, trackNewVoices enters every active voice, up to
    // the array size, as not rendered from frame 0.
    loopVoices = 0;
    trackNewVoices();
    // Voices lag only behind a loop whose thread catches them up when something touches them.
    lagging = voicesLagBehindEvents && ownsClockList();
    inVoiceLoop = true;
}

void QNInstrument::trackNewVoices() noexcept
{
    const size_t count = std::min (audioModule.activeVoices.size(), voiceRenderedTo.size());
    for (; loopVoices < count; ++loopVoices)
    {
        voiceRenderedTo[loopVoices] = lastCatchUp;
        // A new voice may not lag until catchUpVoicesThatMayEnd has rendered it and asked how soon
        // it may end.
        voiceMayLag[loopVoices] = false;
    }
}

void QNInstrument::voiceJoined() noexcept
{
    // Outside the loop nothing is needed: beginVoiceLoop picks up the whole active list.
    if (! catchesUpHere())
        return;
    // The allocator's new voice starts at this frame.
    lastCatchUp = loopFrame;
    trackNewVoices();
}

void QNInstrument::catchUpVoice (QNVoice* voice) noexcept
{
    if (voice == nullptr || ! catchesUpHere())
        return;
    const auto& active = audioModule.activeVoices;
    for (size_t i = 0; i < loopVoices; ++i)
        if (active[i] == voice)
        {
            renderVoiceTo (i, loopFrame);
            // The caller is about to touch the voice, which may bring its end closer, so the
            // earlier permission to lag no longer holds and is decided again at the next stop.
            voiceMayLag[i] = false;
            return;
        }
}

void QNInstrument::catchUpAllVoices() noexcept
{
    if (! catchesUpHere())
        return;
    for (size_t i = 0; i < loopVoices; ++i)
    {
        renderVoiceTo (i, loopFrame);
        voiceMayLag[i] = false;
    }
    // Closing the sums here lets a change of doubling or mono mode take effect from this frame on
    // without altering frames already summed.
    closeSums (loopFrame);
}

void QNInstrument::catchUpVoicesThatMayEnd (int to) noexcept
{
    // Voices another thread added meanwhile (the allocator on this one tells at once) start here.
    trackNewVoices();
    auto& active = audioModule.activeVoices;
    const int horizon = loopFrames - to;
    // Compacts the list in place while keeping its order. If the second of three voices has
    // stopped, the third moves to slot 1 together with its rendered position and lag flag, since
    // the arrays are matched by index.
    size_t kept = 0;
    for (size_t i = 0; i < loopVoices; ++i)
    {
        auto* v = active[i];
        if (! voiceMayLag[i])
        {
            // The next voice that renders here is asked for while this one renders.
            for (size_t j = i + 1; j < loopVoices; ++j)
                if (! voiceMayLag[j])
                {
                    __builtin_prefetch (active[j]);
                    active[j]->prefetchRun();
                    break;
                }
            renderVoiceTo (i, to);
            if (! v->active)
                continue;
            // The horizon is the rest of the chunk: a voice that cannot end within it may be left
            // alone until the chunk ends or something touches it.
            voiceMayLag[i] = lagging && ! v->mayEndWithin (horizon);
        }
        active[kept] = v;
        voiceRenderedTo[kept] = voiceRenderedTo[i];
        voiceMayLag[kept] = voiceMayLag[i];
        ++kept;
    }
    if (kept < loopVoices)
    {
        // Anything beyond the tracked voices keeps its place after them.
        active.erase (active.begin() + (long) kept, active.begin() + (long) loopVoices);
        loopVoices = kept;
    }
    // Voices found later by trackNewVoices start from this frame.
    lastCatchUp = to;
}

void QNInstrument::endVoiceLoop() noexcept
{
    trackNewVoices();
    auto& active = audioModule.activeVoices;
    loopFrame = loopFrames;
    for (size_t i = 0; i < loopVoices; ++i)
    {
        if (i + 2 < loopVoices)
            __builtin_prefetch (active[i + 2]);
        if (i + 1 < loopVoices)
            active[i + 1]->prefetchRun();
        renderVoiceTo (i, loopFrames);
    }
    // Must follow the loop above, as closing copies the left sum and would miss any voice still
    // behind.
    closeSums (loopFrames);
    inVoiceLoop = false;
    // Stopped voices go only now, because removing them during the loop would shift the indices
    // that voiceRenderedTo depends on.
    active.erase (std::remove_if (active.begin(), active.end(), [] (QNVoice* v) { return ! v->active; }),
                  active.end());
    loopVoices = 0;
}

void QNInstrument::closeSums (int to) noexcept
{
    // Every tracked voice must have reached `to`, or what it adds to the left sum later would be
    // missing on the right. Closing at 200 and then at 512 copies frames 0 to 199 and then 200 to
    // 511, each once.
    if (sumsOnce && to > sumsClosedTo)
        std::copy (layerBuffers[0][0].begin() + sumsClosedTo, layerBuffers[0][0].begin() + to,
                   layerBuffers[0][1].begin() + sumsClosedTo);
    sumsClosedTo = std::max (sumsClosedTo, to);
    sumLayoutStale = true;
}

void QNInstrument::renderVoiceTo (size_t i, int to) noexcept
{
    const int start = voiceRenderedTo[i];
    // Makes repeated catch-ups at the same frame harmless: no frame of a voice is added twice.
    if (start >= to)
        return;
    voiceRenderedTo[i] = to;
    auto* v = audioModule.activeVoices[i];
    if (! v->active)
        return;
    // The layout is read once per stretch between closings. doubling can change from another
    // thread at any moment, and voices of one stretch adding in different ways would make the two
    // sums disagree.
    if (sumLayoutStale)
    {
        sumLayoutStale = false;
        sumsDoubled = doubling.load (std::memory_order_relaxed);
        sumsMono = configurator != nullptr && configurator->rendersMonoVoices();
        // Mono voices without doubling sound alike on both sides: they sum once, into the left
        // sum, which closeSums copies into the right one.
        sumsOnce = sumsMono && ! sumsDoubled;
    }
    ++voiceRuns;
    const int numFrames = to - start;
    auto* sumL = layerBuffers[0][0].data() + start;
    auto* sumR = layerBuffers[0][1].data() + start;
    const bool doubled = sumsDoubled;
    renderingVoice = true;
    if (numFrames == 1)
    {
        // A single frame costs least through the per-frame path.
        float fl = 0.0f, fr = 0.0f;
        if (v->processFrame (&fl, &fr))
        {
            if (sumsOnce)
                *sumL += fl;
            else if (! doubled)
            {
                *sumL += fl;
                *sumR += fr;
            }
            else
                (v->layerKind == 0 ? *sumL : *sumR) += fl;
        }
        renderingVoice = false;
        return;
    }

    auto* l = voiceLeft.data();
    auto* r = voiceRight.data();
    // A null right buffer asks for the left signal alone when the voices are mono.
    v->renderRun (l, sumsMono ? nullptr : r, voicePositions.data(), numFrames);
    renderingVoice = false;
    if (sumsOnce)
        juce::FloatVectorOperations::add (sumL, l, numFrames);
    else if (! doubled)
    {
        juce::FloatVectorOperations::add (sumL, l, numFrames);
        juce::FloatVectorOperations::add (sumR, sumsMono ? l : r, numFrames);
    }
    else
    {
        // With doubling only the left sample counts: main voices feed the left sum, doubled ones the right.
        juce::FloatVectorOperations::add (v->layerKind == 0 ? sumL : sumR, l, numFrames);
    }
}

void QNInstrument::tickClocks()
{
    for (auto it = clockList.begin(); it != clockList.end();)
    {
        auto* clock = *it;
        // Turning a clock off may remove other clocks; list iterators survive that, so `it` still
        // points to this one. Deletion comes last, after the node has gone. A clock appended
        // during the pass is ticked in the same pass.
        if (clock->tick() || ! clock->active)
        {
            clock->turnOff();
            it = clockList.erase (it);
            if (clock->autoDelete)
                delete clock;
        }
        else
            ++it;
    }
}

void QNInstrument::advanceIdleFrameCounter() noexcept
{
    // Runs from 0 to 1000000 and then starts again at 0.
    idleFrameCounter = idleFrameCounter > 999999 ? 0 : idleFrameCounter + 1;
}

void QNInstrument::convertMessageToMidi (QNCtrlMsg& msg)
{
    // Comes before the filters, so the observer also sees messages that produce no MIDI.
    if (messageObserver != nullptr)
        messageObserver->messageReachedEngine (msg);
    const auto& e = msg.ext;
    if (! e.showOnFretboard && ! e.naturalHarmonic)
        return;
    if (msg.type != QNCtrlMsg::noteOn && msg.type != QNCtrlMsg::noteOff && msg.type != QNCtrlMsg::fastNoteOff)
        return;
    int ch = 1;
    // The map holds zero-based channels: an entry of 2 gives channel 3 and a note-on status of
    // 0x92. Without a map or a string from 0 to 5, channel 1 is used.
    if (midiChannelMap != nullptr && e.displayString >= 0 && e.displayString < 6)
        ch = midiChannelMap[e.displayString] + 1;
    ch = juce::jlimit (1, 16, ch);
    const auto status = (uint8_t) ((msg.type == QNCtrlMsg::noteOn ? 0x90 : 0x80) + ch - 1);
    const auto data1 = (uint8_t) ((e.note + e.capoOffset) & 0x7f);
    // A negative midiVelocity means that the playing velocity is sent instead. The value is cut to
    // 8 bits and then capped, so 200 becomes 127 but 300 wraps to 44.
    const int v = (e.midiVelocity < 0 ? e.velocity : e.midiVelocity) & 0xff;
    const auto data2 = (uint8_t) std::min (127, v);
    const uint8_t bytes[3] = { status, data1, data2 };
    // The position counts from the start of the block: frame 188 of the second chunk is written at
    // 700.
    midiOut.addEvent (bytes, 3, chunkStartInBlock + frameInChunk);
}

bool QNInstrument::ownsClockList() const noexcept
{
    return clockOwner.load() == std::this_thread::get_id();
}

void QNInstrument::editClocks (const ClockRequest& request)
{
    if (ownsClockList())
    {
        apply (request);
        return;
    }

    // Recursive: a clock turned off here may remove others (the riffer its vibrato and strummer).
    const std::lock_guard<std::recursive_mutex> g (clockRequestLock);
    if (clockOwner.load() == std::thread::id())
    {
        // Nothing has processed yet: edit at once unless the first block began meanwhile.
        const bool outer = ! earlyClockEdit.exchange (true);
        // The flag is set before the owner is read again, while the audio thread stores the owner
        // before it reads the flag. So either this thread sees an owner and queues, or the audio
        // thread sees the flag and postpones draining and ticking.
        if (clockOwner.load() == std::thread::id())
        {
            apply (request);
            if (outer)
                earlyClockEdit.store (false);
            return;
        }
        if (outer)
            earlyClockEdit.store (false);
    }
    const bool queued = clockRequests.push (request);
    jassert (queued); // more requests between two chunks than anybody makes
    juce::ignoreUnused (queued);
}

void QNInstrument::drainClockRequests() noexcept
{
    ClockRequest request;
    while (clockRequests.pop (request))
        apply (request);
}

void QNInstrument::apply (const ClockRequest& r)
{
    auto* clock = r.clock;
    switch (r.kind)
    {
        case ClockRequest::add:
            clockList.push_back (clock);
            return;

        case ClockRequest::start:
            // The increment travels as a pointer, so its target must still exist when a queued
            // request is carried out.
            clock->turnOn (r.how.unit, r.how.multiplier, r.how.increment, r.how.start, r.how.immediate,
                           r.how.autoDelete, r.how.followsHost);
            // Re-arming a listed clock must not list it twice, or it would tick twice per frame.
            if (! r.how.unlessListed || std::find (clockList.begin(), clockList.end(), clock) == clockList.end())
                clockList.push_back (clock);
            return;

        case ClockRequest::remove:
            // Unlinks the first match only. A clock that is not in the list is neither turned off
            // nor deleted.
            for (auto it = clockList.begin(); it != clockList.end(); ++it)
            {
                if (*it != clock)
                    continue;
                clock->turnOff();
                clockList.erase (it);
                if (clock->autoDelete)
                    delete clock;
                return;
            }
            return;
    }
}

void QNInstrument::addClock (QNClock* clock)
{
    editClocks ({ ClockRequest::add, clock, {} });
}

void QNInstrument::removeClock (QNClock* clock)
{
    // When the request is queued, this returns before the clock has left the list, so the caller
    // must keep the clock alive until the audio thread has carried it out.
    editClocks ({ ClockRequest::remove, clock, {} });
}

void QNInstrument::startClock (QNClock* clock, const ClockStart& how)
{
    editClocks ({ ClockRequest::start, clock, how });
}

void QNInstrument::reset()
{
    clockOwner.store (std::this_thread::get_id());
    if (! earlyClockEdit.load())
    {
        // Queued requests are carried out first, so a clock whose start was still waiting is
        // cleared with the rest instead of starting after the reset.
        drainClockRequests();
        for (auto* clock : clockList)
        {
            clock->turnOff();
            if (clock->autoDelete)
                delete clock;
        }
        clockList.clear();
    }
    // Sent even when the clocks had to be left alone. It is not a note message, so it reaches the
    // voices without writing MIDI.
    QNCtrlMsg msg;
    msg.type = QNCtrlMsg::releaseAll;
    deliver (msg);
}

void QNInstrument::setPpqStart (double hostBeats)
{
    clockOwner.store (std::this_thread::get_id());
    // The position is skipped rather than waited for. Requests still in the queue are not drained
    // here, so clocks they would add do not receive it.
    if (earlyClockEdit.load())
        return;
    for (auto* clock : clockList)
        clock->setPpqStart (hostBeats);
}

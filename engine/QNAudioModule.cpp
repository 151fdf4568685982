/*
 * Turns note messages into voices that start, fade or stop. configVoices passes a note on to
 * noteOnHelper, which finds a sample and either prepares a free voice at once or parks the note in
 * the pending fields of the oldest voice while that voice fades. Note offs and chokes search
 * activeVoices, and also drop notes still parked there. A sounding voice is caught up to the
 * current frame before it is released, choked or stolen. Slots below voiceCount hold a voice, so
 * the loops dereference them unchecked.
 */
#include "QNAudioModule.h"

#include "QNConfigurator.h"
#include "QNCtrlMsg.h"
#include "QNDSHelper.h"
#include "QNDSVoice.h"
#include "QNGroupIds.h"
#include "QNInstrument.h"
#include "QNMemoryVoice.h"
#include "QNSample.h"
#include "QNSamplePool.h"
#include "QNVoiceStats.h"

#include <cmath>

QNAudioModule::QNAudioModule (QNInstrument* inst) : instrument (inst), samplePool (QNSamplePool::getInstance()) {}

QNAudioModule::~QNAudioModule()
{
    // Stopping first empties activeVoices, whose raw pointers would dangle once the voices are
    // deleted.
    stopAllVoices();
    deleteVoices();
}

void QNAudioModule::deleteVoices()
{
    // The disk thread may be serving these voices: delete them under its lock.
    const std::lock_guard<std::recursive_mutex> g (QNDSHelper::getLock());
    for (auto& v : voices)
        v.reset();
    // Loops run up to voiceCount without a null test, so it must drop to 0 with the slots.
    voiceCount = 0;
}

void QNAudioModule::initVoices (bool useDiskStreaming)
{
    // Must run while voiceCount still has its old value, or voices above a lowered limit would not
    // be stopped.
    stopAllVoices();
    const int wanted = juce::jlimit (0, maxVoices, instrument->polyphony);
    {
        // Stopped voices of the right kind serve again as new ones: a start that sets the voice
        // limit more than once builds each voice once. The disk thread may be serving the voices
        // that go: they are deleted under its lock.
        const std::lock_guard<std::recursive_mutex> g (QNDSHelper::getLock());
        for (int i = 0; i < maxVoices; ++i)
        {
            auto& v = voices[(size_t) i];
            // An empty slot counts as the wrong kind and so gets a new voice.
            const bool sameKind = v != nullptr && (dynamic_cast<QNDSVoice*> (v.get()) != nullptr) == useDiskStreaming;
            if (i >= wanted)
                v.reset();
            else if (sameKind)
            {
                v->modState = QNVoice::VoiceModState {};
                v->modState.instrument = instrument;
                v->modState.setEngineRate ((double) instrument->sampleRate);
            }
            else if (useDiskStreaming)
                v = std::make_unique<QNDSVoice> (instrument, this);
            else
                v = std::make_unique<QNMemoryVoice> (instrument, this);
        }
        // Set under the lock because serviceStreams, which runs under the same lock, loops up to
        // it.
        voiceCount = wanted;
    }
    activeVoices.clear();
    // Reserved here so that push_back in noteOnHelper need not allocate on the audio thread; the
    // list takes a new entry only while it is shorter than voiceCount.
    activeVoices.reserve ((size_t) voiceCount);
}

void QNAudioModule::stopAllVoices()
{
    for (int i = 0; i < voiceCount; ++i)
    {
        auto& v = *voices[(size_t) i];
        if (v.active)
        {
            // v is the voice itself, not its unique_ptr: this reset silences it and leaves it in
            // its slot. The flag goes first so that no parked note outlives the stop.
            v.pendingRestart = false;
            v.reset();
        }
    }
    activeVoices.clear();
}

void QNAudioModule::reInitVoices()
{
    // The order counts: voices stop, the disk side lets go of them, the configurator resets, and
    // only then may initVoices delete or rebuild them.
    stopAllVoices();
    QNDSHelper::drainInstrument (*instrument);
    if (instrument->configurator != nullptr)
        instrument->configurator->configuratorInitOrReset();
    initVoices (instrument->useDiskStreaming);
}

void QNAudioModule::serviceStreams()
{
    for (int i = 0; i < voiceCount; ++i)
        if (auto* ds = dynamic_cast<QNDSVoice*> (voices[(size_t) i].get()))
            ds->serviceStream();
}

void QNAudioModule::onVoiceReset (QNVoice* voice)
{
    if (instrument->configurator != nullptr)
        instrument->configurator->onVoiceReset (voice);
}

void QNAudioModule::releaseVoice (QNVoice* voice)
{
    // Frames up to now must still sound with the envelope as it was before the release.
    instrument->catchUpVoice (voice);
    voice->startRelease();
    if (instrument->configurator != nullptr)
        instrument->configurator->onVoiceStartRelease (voice);
}

void QNAudioModule::chokeVoice (QNVoice* voice)
{
    instrument->catchUpVoice (voice);
    // Tested after the catch-up, so that it sees the voice's state at this frame.
    if (! voice->active || ! voice->config.chokable)
        return;
    // The larger coefficient wins, so a voice already fading faster is not slowed down.
    voice->envelope.releaseCoef = std::max (voice->envelope.releaseCoef, voice->envelope.fastReleaseCoef);
    // A voice already in its release only gets the faster coefficient; the configurator is not
    // told of a second release.
    if (! voice->releasing)
        releaseVoice (voice);
    voice->choked = true;
}

// Layer kind and complement index are part of a note's identity, so a main voice and its
// complement are released separately. Releasing voices match too; callers that mind must test for
// that.
bool QNAudioModule::matches (const QNVoice& v, const QNCtrlExt& e, int kind, int k) const noexcept
{
    return v.active && v.sample != nullptr && v.sample->info.groupID == e.group && v.config.note == e.note
        && v.config.capoOffset == e.capoOffset && v.layerKind == kind && v.complementIndex == k;
}

bool QNAudioModule::pendingMatches (const QNVoice& v, const QNCtrlExt& e, int kind, int k) noexcept
{
    return v.active && v.pendingRestart && v.pendingSample != nullptr && v.pendingSample->info.groupID == e.group
        && v.pendingConfig.note == e.note && v.pendingConfig.capoOffset == e.capoOffset && v.pendingLayerKind == kind
        && v.pendingComplementIndex == k;
}

void QNAudioModule::cancelPendingRestarts (int group, int kind, int k, bool chokableOnly) noexcept
{
    // A negative group skips the comparison of group, kind and k altogether. Chokability is read
    // from the parked note, not from the voice still sounding, and clearing the flag leaves that
    // voice's fade alone.
    for (auto* v : activeVoices)
        if (v->pendingRestart && v->pendingSample != nullptr && (group < 0 || (v->pendingSample->info.groupID == group
            && v->pendingLayerKind == kind && v->pendingComplementIndex == k))
            && (v->pendingConfig.chokable || ! chokableOnly))
            v->pendingRestart = false;
}

void QNAudioModule::configVoices (QNCtrlMsg& msg)
{
    const bool doubling = instrument->doubling.load (std::memory_order_relaxed);
    const int kd = instrument->configurator != nullptr ? instrument->configurator->getDoublingComplementIndex() : 0;
    // With doubling on, both layers carry kd; otherwise the single layer carries 0. Note on stores
    // the value in the voice, and the note offs compare against it.
    const int k0 = doubling ? kd : 0;
    const int passes = doubling ? 2 : 1;
    // The note's layers: the main one (kind 0) and, when doubling, its complement (kind 1).
    const auto forEachLayer = [passes, k0, kd] (auto&& act)
    {
        for (int kind = 0; kind < passes; ++kind)
            act (kind, kind == 0 ? k0 : kd);
    };

    switch (msg.type)
    {
        case QNCtrlMsg::noteOn:
        {
            // The complement is looked up with the main layer's sample at hand, and is skipped
            // when the main layer found none.
            auto* s = noteOnHelper (msg.ext, 0, k0, nullptr);
            if (s != nullptr && doubling)
                noteOnHelper (msg.ext, 1, kd, s);
            break;
        }
        case QNCtrlMsg::noteOff:
            forEachLayer ([this, &msg] (int kind, int k)
            {
                bool released = false;
                for (auto* v : activeVoices)
                    if (! v->releasing && matches (*v, msg.ext, kind, k))
                    {
                        // Only the first match is released, so a note sounding twice needs two
                        // note offs.
                        releaseVoice (v);
                        released = true;
                        break;
                    }
                // A note still waiting in a stolen voice ends before it starts: started and
                // released at once it would fall silent on its first frame. Left waiting, it
                // would sound on with nothing left to end it.
                if (! released)
                    for (auto* v : activeVoices)
                        if (pendingMatches (*v, msg.ext, kind, k))
                        {
                            v->pendingRestart = false;
                            break;
                        }
            });
            break;
        case QNCtrlMsg::fastNoteOff:
            forEachLayer ([this, &msg] (int kind, int k)
            {
                // The named note must sound or wait, or this layer is left alone. If it does, its
                // whole group is cut: a fast off for note 52 also chokes note 55 of the same
                // group.
                bool sounding = false;
                for (auto* v : activeVoices)
                    sounding = sounding || matches (*v, msg.ext, kind, k) || pendingMatches (*v, msg.ext, kind, k);
                if (! sounding)
                    return;
                // The voices of the note's string and articulation (no temporary list), and
                // the notes of that string still waiting in stolen voices.
                for (auto* v : activeVoices)
                    if (v->active && v->sample != nullptr && v->sample->info.groupID == msg.ext.group
                        && v->layerKind == kind && v->complementIndex == k)
                        chokeVoice (v);
                cancelPendingRestarts (msg.ext.group, kind, k, true);
            });
            break;
        case QNCtrlMsg::releaseAll:
            for (auto* v : activeVoices)
                if (v->active && ! v->releasing)
                    releaseVoice (v);
            // Drops unchokable parked notes as well, whereas the fast release below spares them,
            // just as chokeVoice spares unchokable voices.
            cancelPendingRestarts (-1, -1, -1, false);
            break;
        case QNCtrlMsg::fastReleaseAll:
            for (auto* v : activeVoices)
                chokeVoice (v);
            cancelPendingRestarts (-1, -1, -1, true);
            break;
        default:
            break;
    }
}

QNSample* QNAudioModule::noteOnHelper (QNCtrlExt& note, int layerKind, int k, QNSample* mainSample)
{
    QNGroup* group = nullptr;
    auto* s = samplePool->findSample (databaseRef, instrument->dbName, note.group, note.note, note.velocity,
                                      instrument->velocityThresholds, group, instrument->cycleMode.load(),
                                      cycleCounter, layerKind == 1, mainSample, -1);
    if (s == nullptr || group == nullptr || voiceCount == 0)
        return nullptr;

    QNVoice* voice = nullptr;
    bool steal = false;
    // The smaller limit counts because polyphony may differ from the number of voices built: with
    // polyphony 300 and 256 voices, the limit is 256.
    if ((int) activeVoices.size() < std::min (instrument->polyphony, voiceCount))
    {
        for (int i = 0; i < voiceCount && voice == nullptr; ++i)
            if (! voices[(size_t) i]->active)
                voice = voices[(size_t) i].get();
    }
    if (voice == nullptr)
    {
        // The lowest stamp is the oldest voice: of stamps 5, 9 and 7, the voice with 5 is taken.
        for (auto* v : activeVoices)
            if (voice == nullptr || v->stealStamp < voice->stealStamp)
                voice = v;
        steal = voice != nullptr;
        if (steal)
            QNVoiceStats::steals.fetch_add (1, std::memory_order_relaxed);
        // The stolen voice sounds up to this frame before anything about it changes.
        instrument->catchUpVoice (voice);
    }
    if (voice == nullptr)
        return nullptr;

    QNVoice::VoiceConfig config;
    config.note = note.note;
    config.velocity = (float) note.velocity;
    config.capoOffset = note.capoOffset;
    config.startOffset = 0.0;
    config.followsBend = note.followsBend;
    config.followsMod = note.followsMod;
    config.chokable = note.chokable;
    config.pickAttackRatio = 1.0f;
    QNEnvelopeConfig envelope = group->envelope;

    // Runs ahead of both branches, so a parked note gets the same preparation as one that starts
    // at once.
    if (instrument->configurator != nullptr)
        instrument->configurator->configVoicePreparation (config, s, envelope, note, voice, k);

    if (steal)
    {
        voice->pendingRestart = true;
        // A fresh stamp makes this voice the newest, so the next steal takes another one. If it is
        // stolen again anyway, the new note replaces the parked one.
        voice->stealStamp = QNVoice::nextStamp();
        // Coefficient for a time constant of 1 ms: at 48000 Hz it is 1 - exp(-1/48), about 0.0206
        // per frame.
        const float c = (float) (1.0 - std::exp (-1.0 / ((double) instrument->sampleRate * 0.001)));
        voice->envelope.releaseCoef = c;
        voice->envelope.fastReleaseCoef = c;
        chokeVoice (voice);
        voice->pendingSample = s;
        voice->pendingConfig = config;
        voice->pendingEnvelope = envelope;
        voice->pendingLayerKind = layerKind;
        voice->pendingComplementIndex = k;
    }
    else if (voice->prepare (s, config, envelope, layerKind, k))
    {
        if (instrument->configurator != nullptr)
            instrument->configurator->configVoiceStarted (voice);
        // Only a voice taken from the free ones is added; a stolen voice is already in the list.
        activeVoices.push_back (voice);
        instrument->voiceJoined();
    }

    const int g = s->info.groupID;
    using G = QNGroupIds;
    // Other groups, and complement indices other than 0, leave lastPlayedSample as it was.
    if (k == 0 && (G::harmonic.contains (g) || G::palmMute.contains (g) || G::sustain.contains (g)))
        instrument->lastPlayedSample = s;
    return s;
}

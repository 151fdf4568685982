/*
 * Turns changes of the amplifier's parameter rows into calls on the stage and its four mixer
 * channels, and keeps the solo and mute switches consistent with one another. A solo or mute
 * change enters soloOrMuteChanged(), which runs its rule at once inside the audio callback or else
 * leaves a bit in pendingRules for runPendingRules(). The rules rewrite the stored switches,
 * refresh them and end in updateAmpChannelStatus(), which works out each channel's on state from
 * those stored values. registerHandlers() has to come first, since it connects the table and the
 * callbacks to the parameter list.
 */
#include "QNGAmpStageHandlers.h"

#include "QNGAmpDoubleHandlers.h"
#include "QNGAmpModelHandlers.h"
#include "QNGAmpPedalHandlers.h"

#include "QNGRowHandler.h"
#include "QNDI.h"
#include "QNMicCab.h"
#include "QNParamBool.h"
#include "QNRoomEffect.h"
#include "QNZuvazaAmpModule.h"

QNGAmpStageHandlers::QNGAmpStageHandlers (QNGParameterList& p, QNZuvazaAmpModule& s) : params (p), stage (s) {}

namespace
{
using R = QNGRow;
} // namespace

bool QNGAmpStageHandlers::flag (QNGRow row) const
{
    return params.getParameter (row) > 0.5f;
}

void QNGAmpStageHandlers::storeFlag (QNGRow row, bool on)
{
    // The store without the row's own handler: these rows have no host parameter to tell.
    auto* p = params.getParam (row);
    // The kind is checked before the cast, so a missing row or one that is not a bool is left as
    // it is. As the row's handler is bypassed, a mute forced by a rule does not overwrite the
    // user's entry in muteMemory, and one rule does not set off another.
    if (p != nullptr && p->kind == QNParam::kindBool)
        static_cast<QNParamBool*> (p)->value = on;
}

void QNGAmpStageHandlers::refresh (QNGRow row)
{
    params.triggerControlUpdates (row, nullptr);
}

void QNGAmpStageHandlers::refreshAllSwitches()
{
    for (int k = 0; k < numChannels; ++k)
    {
        refresh (R::ampCabinetMic1Mute + k);
        refresh (R::ampCabinetMic1Solo + k);
    }
    refresh (R::ampCabinetMute);
    refresh (R::ampCabinetSolo);
}

bool QNGAmpStageHandlers::anySolo() const
{
    for (int k = 0; k < numChannels; ++k)
        if (flag (R::ampCabinetMic1Solo + k))
            return true;
    return false;
}

bool QNGAmpStageHandlers::gatesOpen() const
{
    // Asked only when a switch changes: runPendingRules() does not ask again, so a rule already
    // waiting still runs if loading starts in between.
    return params.prepared.load() == 1 && ! params.loadingState.load();
}

void QNGAmpStageHandlers::updateAmpChannelStatus() noexcept
{
    // k indexes both this array and the row runs, so the two orders must match. The pointers are
    // used unchecked: all four channels must exist before this is called.
    MixableChannel* channels[numChannels] = { stage.micChannel1.get(), stage.micChannel2.get(), stage.roomChannel.get(),
                                              stage.directChannel.get() };
    for (int k = 0; k < numChannels; ++k)
    {
        const bool active = flag (R::ampCabinetMic1Solo + k) || ! flag (R::ampCabinetMic1Mute + k);
        channels[k]->setChannelOn (active);
    }
}

//==============================================================================
void QNGAmpStageHandlers::setEveryChannel (bool solo, bool mute, QNGRow otherMaster)
{
    for (int k = 0; k < numChannels; ++k)
    {
        storeFlag (R::ampCabinetMic1Solo + k, solo);
        storeFlag (R::ampCabinetMic1Mute + k, mute);
        // A master switch replaces the remembered mutes too. If the direct channel was muted,
        // cabinet solo on and then off leaves all four channels unmuted.
        muteMemory[(size_t) k] = mute;
    }
    // Keeps the two masters from being on together. The master that was changed already holds its
    // new value and is not written here.
    storeFlag (otherMaster, false);
    refreshAllSwitches();
    updateAmpChannelStatus();
}

void QNGAmpStageHandlers::soloAll (bool on)
{
    setEveryChannel (on, false, R::ampCabinetMute);
}

void QNGAmpStageHandlers::soloChannel()
{
    const bool solo = anySolo();
    for (int k = 0; k < numChannels; ++k)
    {
        // With a solo on, mutes become the opposite of the solos; without one they return from
        // muteMemory. Example: the user muted microphone 2 and solos the room, so the mutes become
        // on, on, off, on; when that solo goes they return to off, on, off, off.
        storeFlag (R::ampCabinetMic1Mute + k, solo ? ! flag (R::ampCabinetMic1Solo + k) : muteMemory[(size_t) k].load());
        refresh (R::ampCabinetMic1Mute + k);
    }
    updateAmpChannelStatus();
}

void QNGAmpStageHandlers::muteAll (bool on)
{
    setEveryChannel (false, on, R::ampCabinetSolo);
}

void QNGAmpStageHandlers::muteChannel()
{
    // While a solo is on, the solos follow the mutes. Example: only the room is soloed and the
    // user unmutes microphone 1; the mutes are then off, on, off, on and the solos become on, off,
    // on, off. Muting the last soloed channel clears its solo, and the other forced mutes stay on.
    if (anySolo())
        for (int k = 0; k < numChannels; ++k)
        {
            storeFlag (R::ampCabinetMic1Solo + k, ! flag (R::ampCabinetMic1Mute + k));
            refresh (R::ampCabinetMic1Solo + k);
        }
    updateAmpChannelStatus();
}

void QNGAmpStageHandlers::soloOrMuteChanged (QNGRow row)
{
    // Remembered before the gates are tested, so mutes set while a state is being applied are kept
    // for the next time the last solo goes.
    if (row >= R::ampCabinetMic1Mute && row <= R::ampCabinetDiMute)
        muteMemory[(size_t) (row - R::ampCabinetMic1Mute)] = flag (row);

    if (! gatesOpen())
        return;

    // Off the audio callback only the row's bit is kept. Several changes of one row before the
    // next run merge into one rule, which reads the value stored by then.
    if (params.isInsideAudioCallback())
        runRule (row);
    else
        pendingRules.fetch_or (1u << (row - R::ampCabinetMic1Solo));
}

void QNGAmpStageHandlers::runPendingRules()
{
    // The exchange takes and clears all bits in one step, so a change that arrives during the loop
    // keeps its bit for the next run. Rules run in row order, not in the order the switches were
    // moved.
    auto bits = pendingRules.exchange (0);
    for (int bit = 0; bits != 0; ++bit, bits >>= 1)
        if ((bits & 1u) != 0)
            runRule (R::ampCabinetMic1Solo + bit);
}

void QNGAmpStageHandlers::runRule (QNGRow row)
{
    // The masters are compared first because the test below them relies on row order: the channel
    // solos lie below ampCabinetSolo, and what is left are the channel mutes.
    if (row == R::ampCabinetSolo)
        soloAll (flag (row));
    else if (row == R::ampCabinetMute)
        muteAll (flag (row));
    else if (row < R::ampCabinetSolo)
        soloChannel();
    else
        muteChannel();
}

//==============================================================================
std::span<const QNGRowHandler<QNGAmpStageHandlers>> QNGAmpStageHandlers::handlerTable()
{
    using Self = QNGAmpStageHandlers;
    using H = QNGRowHandler<Self>;
    using U = QNGRowUse;

    // The entries hold lambdas without captures in static storage, so the returned span stays
    // valid. In a run, the lambda's last argument is the place within the run and selects the
    // channel.
    static constexpr H table[] = {
        { R::ampEnabled, U::onOff(), [] (Self& s, QNGRow r, int) { s.stage.setEnabled (s.flag (r)); } },
        { R::ampTypeIndex, U::choice (QNAmpModule::numAmpTypes),
          [] (Self& s, QNGRow r, int)
          {
              const int model = (int) s.params.getParameter (r);
              s.stage.setAmpType (model);
              QNGAmpPedalHandlers::modelChosen (s.params, s.stage, model);
          } },
        H::run (R::ampCabinetMic1Index, 2, U::choice (CabinetBody::numMicrophones),
                [] (Self& s, QNGRow r, int m)
                {
                    auto* mic = m == 0 ? s.stage.micChannel1.get() : s.stage.micChannel2.get();
                    mic->cabinet->setMicType ((int) s.params.getParameter (r));
                    mic->updateResponseGain();
                }),
        { R::ampCabinetTypeIndex, U::choice (CabinetBody::numCabinets),
          [] (Self& s, QNGRow r, int)
          {
              for (auto* mic : { s.stage.micChannel1.get(), s.stage.micChannel2.get() })
              {
                  mic->cabinet->setCabType ((int) s.params.getParameter (r));
                  mic->updateResponseGain();
              }
          } },
        // Microphone 1, microphone 2, room.
        H::run (R::ampCabinetMic1Pan, 3, U::numberIn (-100, 100),
                [] (Self& s, QNGRow r, int k)
                {
                    Panning* pans[3] = { s.stage.micChannel1.get(), s.stage.micChannel2.get(), s.stage.roomChannel.get() };
                    pans[k]->setPan (s.params.getParameter (r));
                }),
        { R::ampCabinetPan, U::numberIn (-100, 100),
          [] (Self& s, QNGRow r, int) { static_cast<Panning&> (s.stage).setPan (s.params.getParameter (r)); } },
        { R::ampCabinetDiDelay, U::numberIn (0, 5),
          [] (Self& s, QNGRow r, int)
          {
              const float seconds = s.params.getParameter (r) * 0.001f;
              auto& line = s.stage.directChannel->delayLine;
              // Skips the change when the delay would have the same whole number of samples. At
              // 48000 Hz, 2.5 ms comes to about 120 samples, and a move of 0.01 ms is less than
              // half a sample, so it often changes nothing.
              if (juce::jmax (0, (int) (seconds * line.getSampleRate())) == line.getLength())
                  return;
              line.changeDelayTime (seconds);
          } },
        // Microphone 1, microphone 2, room, direct, then the stage's master.
        H::run (R::ampCabinetMic1Gain, numChannels + 1, U::numberIn (0, 2),
                [] (Self& s, QNGRow r, int k)
                {
                    // The stage is itself a MixableChannelGain, so place 4, the row after the
                    // direct channel's, sets the master level.
                    MixableChannelGain* gains[numChannels + 1] = { s.stage.micChannel1.get(), s.stage.micChannel2.get(),
                                                                   s.stage.roomChannel.get(), s.stage.directChannel.get(),
                                                                   &s.stage };
                    gains[k]->adjustVolume (s.params.getParameter (r));
                }),
        H::run (R::ampCabinetMic1Inverted, numChannels, U::onOff(),
                [] (Self& s, QNGRow r, int k)
                {
                    MixableChannelInversion* inverts[numChannels] = { s.stage.micChannel1.get(), s.stage.micChannel2.get(),
                                                                      s.stage.roomChannel.get(), s.stage.directChannel.get() };
                    inverts[k]->setInverted (s.flag (r));
                }),
        // Solo and mute: the mute memory and the gates are taken where the change
        // is made; the rules run on the audio thread.
        H::run (R::ampCabinetMic1Solo, 2 * (numChannels + 1), U::onOff(),
                [] (Self& s, QNGRow r, int) { s.soloOrMuteChanged (r); }, QNGParameterList::gateAudioThreadSafe, true),
    };
    return table;
}

void QNGAmpStageHandlers::registerHandlers()
{
    // This callback and the one set last capture this, so the object must outlive any call the
    // parameter list makes to them.
    params.ampChannelStatusHandler = [this] { updateAmpChannelStatus(); };
    registerRowHandlers (params, *this, handlerTable());
    QNGAmpDoubleHandlers::registerHandlers (ampRows);
    QNGAmpModelHandlers::registerHandlers (params, stage);
    QNGAmpPedalHandlers::registerHandlers (ampRows);
    params.afterPendingChanges = [this] { runPendingRules(); };
}

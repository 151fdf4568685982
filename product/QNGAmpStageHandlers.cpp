#include "QNGAmpStageHandlers.h"

#include "QNGAmpDoubleHandlers.h"
#include "QNGAmpModelHandlers.h"
#include "QNGAmpPedalHandlers.h"

#include "LocalParameters.h"
#include "QNDI.h"
#include "QNMicCab.h"
#include "QNParamBool.h"
#include "QNRoomEffect.h"
#include "QNZuvazaAmpModule.h"

QNGAmpStageHandlers::QNGAmpStageHandlers (QNGParameterList& p, QNZuvazaAmpModule& s) : params (p), stage (s) {}

bool QNGAmpStageHandlers::flag (int row) const
{
    return params.getParameter (row) > 0.5f;
}

void QNGAmpStageHandlers::storeFlag (int row, bool on)
{
    // The store without the row's own handler: these rows have no host parameter to tell.
    auto* p = params.getParam (row);
    if (p != nullptr && p->kind == QNParam::kindBool)
        static_cast<QNParamBool*> (p)->value = on;
}

void QNGAmpStageHandlers::refresh (int row)
{
    params.triggerControlUpdates (row, nullptr);
}

void QNGAmpStageHandlers::refreshAllSwitches()
{
    for (int k = 0; k < numChannels; ++k)
    {
        refresh (rowMic1Mute + k);
        refresh (rowMic1Solo + k);
    }
    refresh (rowCabinetMute);
    refresh (rowCabinetSolo);
}

bool QNGAmpStageHandlers::anySolo() const
{
    for (int k = 0; k < numChannels; ++k)
        if (flag (rowMic1Solo + k))
            return true;
    return false;
}

bool QNGAmpStageHandlers::gatesOpen() const
{
    return params.prepared.load() == 1 && ! params.loadingState.load();
}

void QNGAmpStageHandlers::updateAmpChannelStatus() noexcept
{
    MixableChannel* channels[numChannels] = { stage.micChannel1.get(), stage.micChannel2.get(), stage.roomChannel.get(),
                                              stage.directChannel.get() };
    for (int k = 0; k < numChannels; ++k)
    {
        const bool active = flag (rowMic1Solo + k) || ! flag (rowMic1Mute + k);
        channels[k]->setChannelOn (active);
    }
}

//==============================================================================
void QNGAmpStageHandlers::soloAll (bool on)
{
    for (int k = 0; k < numChannels; ++k)
    {
        storeFlag (rowMic1Solo + k, on);
        storeFlag (rowMic1Mute + k, false);
        muteMemory[(size_t) k] = false;
    }
    storeFlag (rowCabinetMute, false);
    refreshAllSwitches();
    updateAmpChannelStatus();
}

void QNGAmpStageHandlers::soloChannel()
{
    const bool solo = anySolo();
    for (int k = 0; k < numChannels; ++k)
    {
        storeFlag (rowMic1Mute + k, solo ? ! flag (rowMic1Solo + k) : muteMemory[(size_t) k].load());
        refresh (rowMic1Mute + k);
    }
    updateAmpChannelStatus();
}

void QNGAmpStageHandlers::muteAll (bool on)
{
    for (int k = 0; k < numChannels; ++k)
    {
        storeFlag (rowMic1Solo + k, false);
        storeFlag (rowMic1Mute + k, on);
        muteMemory[(size_t) k] = on;
    }
    storeFlag (rowCabinetSolo, false);
    refreshAllSwitches();
    updateAmpChannelStatus();
}

void QNGAmpStageHandlers::muteChannel()
{
    if (anySolo())
        for (int k = 0; k < numChannels; ++k)
        {
            storeFlag (rowMic1Solo + k, ! flag (rowMic1Mute + k));
            refresh (rowMic1Solo + k);
        }
    updateAmpChannelStatus();
}

void QNGAmpStageHandlers::soloOrMuteChanged (int row)
{
    if (row >= rowMic1Mute && row < rowMic1Mute + numChannels)
        muteMemory[(size_t) (row - rowMic1Mute)] = flag (row);

    if (! gatesOpen())
        return;

    if (params.isInsideAudioCallback())
        runRule (row);
    else
        pendingRules.fetch_or (1u << (row - rowMic1Solo));
}

void QNGAmpStageHandlers::runPendingRules()
{
    auto bits = pendingRules.exchange (0);
    for (int bit = 0; bits != 0; ++bit, bits >>= 1)
        if ((bits & 1u) != 0)
            runRule (rowMic1Solo + bit);
}

void QNGAmpStageHandlers::runRule (int row)
{
    if (row == rowCabinetSolo)
        soloAll (flag (row));
    else if (row == rowCabinetMute)
        muteAll (flag (row));
    else if (row < rowCabinetSolo)
        soloChannel();
    else
        muteChannel();
}

//==============================================================================
void QNGAmpStageHandlers::registerHandlers()
{
    using List = QNGParameterList;
    params.ampChannelStatusHandler = [this] { updateAmpChannelStatus(); };
    auto on = [this] (int row) { return flag (row); };
    auto integer = [this] (int row) { return (int) params.getParameter (row); };
    auto value = [this] (int row) { return params.getParameter (row); };

    params.setEngineHandler (rowAmpEnabled, [this, on] (int r) { stage.setEnabled (on (r)); }, List::gateNone);
    params.setEngineHandler (
        rowAmpType,
        [this, integer] (int r)
        {
            stage.setAmpType (integer (r));
            QNGAmpPedalHandlers::modelChosen (params, stage, integer (r));
        },
        List::gateNone);
    QNGAmpDoubleHandlers::registerHandlers (params, stage);
    QNGAmpModelHandlers::registerHandlers (params, stage);
    QNGAmpPedalHandlers::registerHandlers (params, stage);

    QNMicCab* mics[2] = { stage.micChannel1.get(), stage.micChannel2.get() };
    for (int m = 0; m < 2; ++m)
        params.setEngineHandler (
            rowMic1Index + m,
            [mic = mics[m], integer] (int r)
            {
                mic->cabinet->setMicType (integer (r));
                mic->updateResponseGain();
            },
            List::gateNone);

    params.setEngineHandler (
        rowCabinetType,
        [mics, integer] (int r)
        {
            for (auto* mic : mics)
            {
                mic->cabinet->setCabType (integer (r));
                mic->updateResponseGain();
            }
        },
        List::gateNone);

    Panning* pans[3] = { stage.micChannel1.get(), stage.micChannel2.get(), stage.roomChannel.get() };
    for (int k = 0; k < 3; ++k)
        params.setEngineHandler (rowMic1Pan + k, [pan = pans[k], value] (int r) { pan->setPan (value (r)); }, List::gateNone);
    params.setEngineHandler (rowMasterPan, [this, value] (int r) { static_cast<Panning&> (stage).setPan (value (r)); },
                             List::gateNone);

    params.setEngineHandler (
        rowDirectDelay,
        [this, value] (int r)
        {
            const float seconds = value (r) * 0.001f;
            auto& line = stage.directChannel->delayLine;
            if (juce::jmax (0, (int) (seconds * line.getSampleRate())) == line.getLength())
                return;
            line.changeDelayTime (seconds);
        },
        List::gateNone);

    MixableChannelGain* gains[5] = { stage.micChannel1.get(), stage.micChannel2.get(), stage.roomChannel.get(),
                                     stage.directChannel.get(), &stage };
    for (int k = 0; k < 5; ++k)
        params.setEngineHandler (rowMic1Gain + k, [g = gains[k], value] (int r) { g->adjustVolume (value (r)); },
                                 List::gateNone);

    MixableChannelInversion* inverts[4] = { stage.micChannel1.get(), stage.micChannel2.get(), stage.roomChannel.get(),
                                            stage.directChannel.get() };
    for (int k = 0; k < 4; ++k)
        params.setEngineHandler (rowMic1Inverted + k, [inv = inverts[k], on] (int r) { inv->setInverted (on (r)); },
                                 List::gateNone);

    // Solo and mute: the mute memory and the gates are taken where the change
    // is made; the rules run on the audio thread.
    for (int row = rowMic1Solo; row <= rowCabinetMute; ++row)
        params.setEngineHandler (row, [this] (int r) { soloOrMuteChanged (r); }, List::gateNone, true);
    params.afterPendingChanges = [this] { runPendingRules(); };
}

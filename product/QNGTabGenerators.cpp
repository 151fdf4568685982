/*
 * Connects the tab player to the parameter table, the instrument and the host's transport. A load
 * puts the song into the player, then publishes its track range and first track through the track
 * row. Pending row changes are preceded by the song's adoption, so the track handler meets the new
 * song. Playback runs through the play row: its handler starts or stops the player, and followHost
 * sets that row once it has placed the player on a beat. Wiring has to come before audio starts.
 */
#include "QNGTabGenerators.h"

#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "QNGRowHandler.h"
#include "QNInstrument.h"
#include "QNParamBool.h"
#include "QNPluginController.h"
#include "QNPluginExtAPI.h"

#include <cmath>

QNTabPlayer::Rows QNGTabGenerators::playerRows()
{
    QNTabPlayer::Rows r;
    r.pitchBend = QNGRow::mPitchBend;
    r.vibratoWheel = QNGRow::mVibrato;
    r.strumToggle = QNGRow::sStrumToggle;
    r.strumTime = QNGRow::sStrumTime;
    r.chordMode = QNGRow::sChordMode;
    r.sync = QNGRow::tSyncToggle;
    r.loop = QNGRow::tLoopToggle;
    r.velocityProportion = QNGRow::tVelProp;
    r.velocityHumanise = QNGRow::tVelHum;
    r.swing = QNGRow::tSwing;
    r.strumTimeProportion = QNGRow::tStrumTProp;
    r.strumTimeFixed = QNGRow::tFixedByStrum;
    // The first row of a run: the tuners are taken as consecutive rows starting at string 6.
    r.stringTuners = QNGRows::runOf (QNGRow::str6Tuner);
    r.playMode = QNGRow::playMode;
    r.autoLegato = QNGRow::autoLegato;
    r.bendRange = QNGRow::bendRange;
    r.autoModulation = QNGRow::sAutoModTog;
    r.detectedChordType = QNGRow::sDtChordT;
    r.patternPlay = QNGRow::sSeqPlayTog;
    r.riffPlay = QNGRow::rPlayToggle;
    r.tabPlay = QNGRow::tPlayToggle;
    r.trackIndex = QNGRow::tTrackIndex;
    return r;
}

// The player is declared before the references, so it is built from the constructor's arguments,
// not from the members.
QNGTabGenerators::QNGTabGenerators (QNGParameterList& p, QNInstrument& inst, QNPluginExtAPI& a)
    : player (&inst, &a, &p, playerRows()), params (p), instrument (inst), api (a)
{
    player.exportFolder = juce::File (LocalAppInfo::getInstance()->getQNPath()).getChildFile ("Temp Mid Tab");
    // The settings are read when the player calls this, so later changes to the user settings
    // still count. String 1 fills channels[0] from table entry 5, string 6 fills channels[5] from
    // entry 0.
    player.readExportSettings = [this] (QNTabPlayer::ExportSettings& s)
    {
        s.byChannel = params.userSettings().midiExportByChannel;
        // The table keeps string 6 first.
        for (int string = 1; string <= 6; ++string)
            s.channels[(size_t) string - 1] = params.userSettings().midiZuvazaChannels[(size_t) (6 - string)].load();
    };
}

void QNGTabGenerators::wire (QNStrummer& strummer, QNRiffer& riffer, QNPluginController& controller)
{
    player.strummer = &strummer;
    player.riffer = &riffer;
    // The controller is captured by reference and must outlive the player's use of this callback.
    player.raiseUpdateFlag = [&controller] (int flag) { controller.raiseUpdateFlag (flag); };
    registerHandlers();
}

std::span<const QNGRowHandler<QNGTabGenerators>> QNGTabGenerators::handlerTable()
{
    using Self = QNGTabGenerators;
    using List = QNGParameterList;
    using R = QNGRow;
    using U = QNGRowUse;

    // Static because the returned span refers to it. The two gated rows start or prepare playback;
    // sync and track choice carry no gate.
    static constexpr QNGRowHandler<Self> table[] = {
        { R::tSyncToggle, U::onOff(), [] (Self& s, QNGRow r, int) { s.player.setSync (s.params.getParameter (r) > 0.5f); } },
        { R::tPlayToggle, U::onOff(), [] (Self& s, QNGRow r, int) { s.playTab (s.params.getParameter (r) > 0.5f); },
          List::gatePrepared | List::gateNotLoading },
        { R::tPlaybackToggle, U::onOff(),
          [] (Self& s, QNGRow r, int)
          {
              // Turning playback on brings sync with it unless sync is already on; turning it off
              // leaves sync alone.
              if (s.params.getParameter (r) > 0.5f && s.params.getParameter (R::tSyncToggle) <= 0.5f)
                  s.api.setParameterFromAudio (R::tSyncToggle, 1.0f);
          },
          List::gatePrepared | List::gateNotLoading },
        { R::tTrackIndex, U::wholeIn (0, 15),
          [] (Self& s, QNGRow r, int)
          {
              s.player.selectTrack ((int) s.params.getParameter (r));
              // A rejected choice snaps back to the track being played.
              const int playing = s.player.getTrackIndex();
              // A negative index means no track is playing, and the row then keeps its value.
              if (playing >= 0 && (int) s.params.getParameter (r) != playing)
                  s.api.setParameterFromAudio (r, (float) playing);
          } },
    };
    return table;
}

void QNGTabGenerators::registerHandlers()
{
    // Without this step, a track index set by a load could be applied to the song played before
    // it.
    params.beforePendingChanges = [this] { player.adoptPendingSong(); };
    registerRowHandlers (params, *this, handlerTable());
}

void QNGTabGenerators::playTab (bool on)
{
    // Starting takes the host position last stored in the table. The toggle is rewritten
    // afterwards, so a start that leaves the player inactive shows as off.
    if (on)
        player.startPlaying (params.ppqPosition.load());
    else
        player.stopPlaying();

    // The toggle tells whether the player really plays.
    if (auto* toggle = dynamic_cast<QNParamBool*> (params.getParam (QNGRow::tPlayToggle)))
        toggle->value = player.active;
}

bool QNGTabGenerators::loadTab (const juce::String& path, QNTabPlayer::Resume resume)
{
    // The track row is touched only after a successful load; a failed one stops at the && and
    // leaves range and value alone.
    return player.load (path, resume) && takeLoadedTrack();
}

bool QNGTabGenerators::loadSong (std::unique_ptr<QNTabSong> song)
{
    return player.loadSong (std::move (song)) && takeLoadedTrack();
}

bool QNGTabGenerators::takeLoadedTrack()
{

    const auto* song = player.getLoadedSong();
    const int first = player.getLoadedTrackIndex();
    // Three tracks give a maximum of 2; a song without tracks gives 0 instead of -1. The range is
    // set before the row takes its value, so the new index is already within it.
    const int maximum = juce::jmax (0, (int) song->tracks.size() - 1);
    params.tabTrackMaximum.store (maximum);
    if (auto* p = params.getParam (QNGRow::tTrackIndex))
    {
        p->max = (float) maximum;
        p->defaultValue = (float) first;
    }
    params.setParameter (QNGRow::tTrackIndex, (float) first);
    return true;
}

void QNGTabGenerators::followHost (double ppq, int num, int den, bool hostPlaying)
{
    const auto* track = player.getTrack();
    if (track == nullptr || num <= 0 || den <= 0)
        return;

    // A bar lasts num * 4 / den quarters: 6/8 gives 3, so ppq 4.5 is bar 1.5, measure 1 and frac
    // 0.5. Just before the song, at -0.002 bars, measure is -1 and frac 0.998, which leads to
    // measure 0.
    const double bars = ppq / (num * 4.0 / den);
    const int measure = bars >= 0.0 ? (int) bars : -1;
    const double frac = bars - measure;

    bool jumped = false;
    if (frac >= 0.995)
        jumped = player.jumpToBeat (measure + 1, 0);
    else if (frac <= 0.005)
        jumped = player.jumpToBeat (measure, 0);
    else if (measure >= 0 && measure < (int) track->measures.size())
    {
        const auto& m = track->measures[(size_t) measure];
        const double measureQuarters = m.header.timeSignature.numerator * 4.0 / juce::jmax (1, m.header.timeSignature.denominator.value);
        double s = 0.0;
        for (size_t i = 0; i < m.beats.size(); ++i)
        {
            // After adding beat i, s is where beat i + 1 starts, as a fraction of the bar by the
            // tab's own time signature. With four quarter beats in 4/4, s is 0.25 after beat 0, so
            // frac 0.25 jumps to beat 1. The end of the last beat is the bar line, already handled
            // above.
            s += QNTabPlayer::beatTicks (m.beats[i]) / QNTabPlayer::ticksPerQuarter / measureQuarters;
            if (i + 1 < m.beats.size() && std::abs (frac - s) <= 0.005)
            {
                jumped = player.jumpToBeat (measure, (int) i + 1);
                break;
            }
        }
    }

    // With the host stopped the player is just moved; it starts when a jump succeeds while the
    // host plays.
    if (jumped && hostPlaying)
        api.setParameterFromAudio (QNGRow::tPlayToggle, 1.0f);
}

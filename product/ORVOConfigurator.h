#pragma once

#include "QNConfigurator.h"
#include "QNGParameterRowNames.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

class QNFxModuleV1;
class QNModControl;
class SwitchableAmpProcessor;
class QNGEngineParameterHandlers;

/** The guitar's engine hooks: envelope and start offset by articulation group,
    group and master gains, the pick-attack accent, the microphone mix and the
    limit of about 50 full-length release tails. The effects rack and the
    amplifier stage pass the signal through until the processor wires them in
    (setStages, while no audio runs).
    Threading: as QNConfigurator; releasingVoices is used on the audio thread only. */
class ORVOConfigurator : public QNConfigurator
{
public:
    ORVOConfigurator (QNInstrument* instrument, QNParameterList* params, QNModControl* modControl);

    void configuratorInitOrReset() override;
    void configVoiceSamples1 (float& left, float& right, QNSample* sample, QNVoice* voice) const override;
    void configVoiceSamplesBlock (float* left, float* right, const double* positions, int numFrames,
                                  QNSample* sample, QNVoice* voice) const override;
    bool rendersMonoVoices() const override { return true; }
    void configInstSamples1 (float& left, float& right) const override;
    /** The amplifier stage and the effects rack the chunks run through (either may be null: the
        signal then passes); set while no audio runs. */
    void setStages (SwitchableAmpProcessor* amp, QNFxModuleV1* rack) noexcept
    {
        ampStage = amp;
        fxRack = rack;
    }
    void configInstAmp (float** channels, int numChannels, int numFrames) override { configInstAmp (channels, numChannels, numFrames, ampStage); }
    void configInstFX1 (float** channels, int numChannels, int numFrames) const override { configInstFX1 (channels, numChannels, numFrames, fxRack); }
    /** The hooks above through a given stage or rack (null passes the signal). */
    void configInstAmp (float** channels, int numChannels, int numFrames, SwitchableAmpProcessor* amp);
    void configInstFX1 (float** channels, int numChannels, int numFrames, QNFxModuleV1* fx) const;
    void configVoicePreparation (QNVoice::VoiceConfig& config, QNSample* sample, QNEnvelopeConfig& envelope,
                                 QNCtrlExt& note, QNVoice* voice, int complementIndex) const override;
    /** A note that continues the string's ringing note (hammer-on, pull-off, slide, slide-out)
        takes over at that note's level: its gain is set so that what it plays first sounds as loud
        as the note it replaces does now, and a replaced note already fading hands over within the
        new note's attack. */
    void configVoiceStarted (QNVoice* voice) override;
    void configLiveVoiceEnvelope (QNVoice* voice, QNEnvelopeConfig::EnvType type, float value, int a, int b) override;
    void configSoundMode (std::vector<std::vector<std::vector<float>>>& layers, int numFrames, int complementLayers) override
    {
        configSoundMode (layers, numFrames, fxRack, complementLayers);
    }
    /** The microphone mix with a given rack's second-microphone filter and line (null: one microphone). */
    void configSoundMode (std::vector<std::vector<std::vector<float>>>& layers, int numFrames, QNFxModuleV1* fx,
                          int complementLayers);
    void onVoiceReset (QNVoice* voice) override;
    void onVoiceStartRelease (QNVoice* voice) override;
    void processBend (float&, float&, int) override {}
    void loadSampleHelper1 (std::string dbName) override;

    /** A parameter's value, or the value the row starts at while the table has no row for it. */
    float param (QNGRow row) const;

    /** How a group's per-voice gain is formed. */
    enum class GainKind
    {
        unity, plus3dB, fretRelease, releaseSound, effect, effectPlus6dB, effectMainDb, mainDbPlus3dB, stroke
    };
    /** The gain kind of a group id. */
    static GainKind gainKindOf (int group) noexcept;
    /** The per-voice gain of a sample's group (before the pick-attack divisor). */
    float groupGain (const QNSample& sample) const;

    /** The gain a voice applies to its sample frames apart from its envelope level: velocity,
        sample and group gains, the pick-attack divisor and the modulation gain. */
    float voiceGain (const QNVoice& voice) const;
    /** The RMS level of a voice's sample frames in [from, to), read through the voice and weighted
        by loudnessPole (frames it cannot reach from memory are left out). */
    static float frameLevel (QNVoice& voice, int64_t from, int64_t to);
    /** The weighting of those levels: each frame less this share of the one before (a first-order
        pre-emphasis whose zero lies near 700 Hz at 44.1 kHz). */
    static constexpr float loudnessPole = 0.9f;
    /** Half the span of sample frames, in seconds, over which the levels of a continued note and
        its successor are compared. */
    static constexpr double continuationWindowSeconds = 0.02;
    /** The successor's span starts this long after its start point. */
    static constexpr double continuationSkipSeconds = 0.01;
    /** Limits in dB of the gain that matches a continuing note to the note it replaces. */
    static constexpr float continuationMinDb = -30.0f, continuationMaxDb = 12.0f;
    /** A hammer-on's first frames hold the tap of the finger driving the string onto the fret:
        a sound of its own whose level follows the hammer-on's velocity, not the level of the note
        it continues. Its frames (this long from the start point) play at the voice's own gain,
        which glides to the matched gain over continuationTapFadeSeconds after them. */
    static constexpr double continuationTapSeconds = 0.002, continuationTapFadeSeconds = 0.001;
    /** The note a continuing note replaces fades out over about this long while the new one rises. */
    static constexpr double continuationCrossfadeSeconds = 0.005;
    /** Envelope attack of a hammer-on: short, so that the tap sounds in full; the string's own
        rise is in the sample. */
    static constexpr float hammerOnAttackSeconds = 0.0002f;

    /** Release tails that sound at full length before older ones are cut. */
    static constexpr int maxReleasingVoices = 50;

    std::vector<QNVoice*> releasingVoices;
    /** The database whose effect noises get the extra gain. */
    const std::string mainDbName;
    /** One-pole coefficient of the pick-attack settling, cached per engine rate (audio thread). */
    mutable float settleRate = 0.0f, settleCoef = 0.0f;
    /** The settling coefficient for the current engine rate (audio thread). */
    float attackSettleCoef() const;
    /** The steps of the pick-attack glides (audio thread). */
    mutable QNVoiceRamp::Shares settleShares;
    /** Folder of the attack-offset files (the sample folder), set by the loader. */
    juce::String sampleFolder;
    QNModControl* modControl = nullptr;
    /** Left and right pan gains (set by the pan handler). */
    std::atomic<float> panLeft { 1.0f }, panRight { 1.0f };
    /** Values of rows the parameter table does not hold yet. */
    const QNGEngineParameterHandlers* handlers = nullptr;

    /** Ramp of the microphone gains, in seconds. */
    static constexpr double micGainRampSeconds = 0.1;
    /** The smoothed "M-Mic 1 Vol" and "M-Mic 2 Vol" of the sound mode; they
        follow their rows over micGainRampSeconds (audio thread). */
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mic1Gain, mic2Gain;

private:
    SwitchableAmpProcessor* ampStage = nullptr;
    QNFxModuleV1* fxRack = nullptr;
    /** Scales the frames a voice reads before its lead end (see VoiceConfig::leadGain); clears
        the lead gain once the positions have passed it. */
    static void applyLeadGain (float* x, const double* positions, int n, QNVoice::VoiceConfig& config) noexcept;
    /** x[i] = x[i] * gain / max (0.001, ratios[i]). */
    static void scaleByRatios (float* x, float gain, const float* ratios, int n) noexcept;
    /** Sets the microphone ramps to the engine rate (jumping to the rows'
        values when the rate changed) and gives them the rows' values as targets. */
    void updateMicGains();
    float micGainRate = 0.0f;
};

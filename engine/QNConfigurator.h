#pragma once

#include "QNEnvelopeConfig.h"
#include "QNVoice.h"

#include <string>
#include <vector>

struct QNCtrlExt;
class QNInstrument;
class QNParameterList;
class QNSample;

/** The product's hooks into the generic engine: envelope and start offset of a
    note, per-voice and master gains, the signal chain after the voice sum, the
    handling of releasing voices, and what happens after a database loads.
    Threading: every hook runs on the audio thread except configLiveVoiceEnvelope
    (where the parameter change is dispatched) and loadSampleHelper1 (the
    sample-loading thread while audio processing is suspended). */
class QNConfigurator
{
public:
    QNConfigurator (QNInstrument* inst, QNParameterList* params) : instrument (inst), paramList (params) {}
    virtual ~QNConfigurator() = default;

    /** The voices were rebuilt. */
    virtual void configuratorInitOrReset() = 0;
    /** Per voice and frame: gain of the voice's sample. */
    virtual void configVoiceSamples1 (float& left, float& right, QNSample* sample, QNVoice* voice) const = 0;
    /** Per voice, a stretch of frames: configVoiceSamples1 on each frame, where positions holds the voice's
        play position of each frame. The default calls configVoiceSamples1 frame by frame with the voice's
        position set to the frame's; an override must give the same results. right is null when
        rendersMonoVoices() holds: the left channel then stands for both. */
    virtual void configVoiceSamplesBlock (float* left, float* right, const double* positions, int numFrames,
                                          QNSample* sample, QNVoice* voice) const
    {
        const double kept = voice->position;
        for (int i = 0; i < numFrames; ++i)
        {
            voice->position = positions[i];
            configVoiceSamples1 (left[i], right[i], sample, voice);
        }
        voice->position = kept;
    }
    /** True when configVoiceSamples1 always leaves right equal to left: the voices then render one
        channel, which the instrument mixes into both sums. */
    virtual bool rendersMonoVoices() const { return false; }
    /** Per frame of stereo output: pan and master volume. */
    virtual void configInstSamples1 (float& left, float& right) const = 0;
    /** Per chunk: the amplifier stage (the product wires its own stage in). */
    virtual void configInstAmp (float** channels, int numChannels, int numFrames) = 0;
    /** Per chunk: the effects rack (the product wires its own rack in). */
    virtual void configInstFX1 (float** channels, int numChannels, int numFrames) const = 0;
    /** Further sample layers (none in this system). */
    virtual void configComplementInstSamples1 (float&, float&, int) {}
    /** Per chunk for layer 0 (nothing by default). */
    virtual void configComplementInstFX1 (std::vector<std::vector<float>>&, int, int, int) {}
    /** Adjusts the start data and envelope of a voice about to start. */
    virtual void configVoicePreparation (QNVoice::VoiceConfig& config, QNSample* sample, QNEnvelopeConfig& envelope,
                                         QNCtrlExt& note, QNVoice* voice, int complementIndex) const = 0;
    /** A voice has just started (prepared, not yet rendered): the product may adjust it against the
        voices already sounding. Nothing by default. Audio thread. */
    virtual void configVoiceStarted (QNVoice* /*voice*/) {}
    /** Applies a live envelope change (hold pedal) to a sounding voice. */
    virtual void configLiveVoiceEnvelope (QNVoice* voice, QNEnvelopeConfig::EnvType type, float value, int a, int b) = 0;
    /** Per chunk: microphone mix of layer 0. */
    virtual void configSoundMode (std::vector<std::vector<std::vector<float>>>& layers, int numFrames,
                                  int complementLayers) = 0;
    /** Complement index of doubled voices. */
    virtual int getDoublingComplementIndex() { return 0; }
    /** A voice stopped. */
    virtual void onVoiceReset (QNVoice* voice) = 0;
    /** A voice entered its release. */
    virtual void onVoiceStartRelease (QNVoice* voice) = 0;
    /** Pitch-bend hook (no effect in this system). */
    virtual void processBend (float&, float&, int) = 0;
    /** A database was read (sample-loading thread). */
    virtual void loadSampleHelper1 (std::string dbName) = 0;
    /** Doubling hook (nothing in this system). */
    virtual void processDouble (float&, float&, int, int) {}

    QNInstrument* instrument = nullptr;
    QNParameterList* paramList = nullptr;
};

#pragma once

#include "BassBoostCore.h"
#include "MesaTripleTables.h"
#include "VolumeControl.h"

#include <array>
#include <optional>
#include <vector>

namespace GAMP_MESATRIPLE
{
    /** The parallel bass path of the Mod and Vin voicings: the saturating core
        (base output gain -18 dB), a 100 Hz Butterworth high-pass of order 3
        and a 270 Hz Butterworth low-pass of order 4, in that order. Its owner
        attaches the knobs to the core's output gain. */
    class BassBoost : public AmpProcessor
    {
    public:
        BassBoost();
        BassBoostCore core { -18.0f };
        QNAmpFilter highPass, lowPass;
    };

    /** A fixed chain of up to six tone filters (a pre- or post-equaliser), built from rows. */
    class FilterChain : public AmpProcessor
    {
    public:
        static constexpr int maxFilters = 6;
        explicit FilterChain (const std::vector<FilterRow>& rows);

        std::array<QNAmpFilter, maxFilters> filters;
        int numFilters = 0;

    protected:
        /** Consecutive shelf and peak filters share one pass over the samples. */
        void processChannels (int numSamples, float* const* channels, int numChannels) noexcept override;
    };

    /** The gain stage of a sub-path: pre-gain, four clipper bands, post-gain,
        all on the gain knob (this control). The band wraps own the band models. */
    class VoicingGain : public VolumeControl
    {
    public:
        explicit VoicingGain (const VoicingTable& table);
        ~VoicingGain() override;

        /** The wrap of band i (0 to 3), through which knobs reach the model's gains. */
        QNAmpCompressorWrap& band (int i) noexcept { return *bands[(size_t) i]; }
        /** The smoothing low-pass of band i's clipper, or null where it has none. */
        QNAmpFilter* clipperLowPass (int i) noexcept;

        QNAmpGainWrap pre, post;

    private:
        std::array<std::unique_ptr<QNAmpCompressorWrap>, 4> bands;
    };

    /** One sub-path of a channel: its tone knobs, pre-equaliser, the gain
        stage four times oversampled, post-equaliser and, for Mod and Vin, the
        bass boost on a copy of the input added after the post-equaliser.

        Every element comes from the sub-path's table through one builder.

        Threading: knobs (setValue of the controls) from one parameter thread
        at a time: filters post their designs and gains ramp from requested
        targets, so the audio thread picks changes up at its next block.
        process() and reset() on the audio thread; setSampleRate() at
        preparation. */
    class Voicing : public AmpProcessor
    {
    public:
        explicit Voicing (VoicingId id);
        ~Voicing() override;

        /** Any length: worked through in frames of at most 512 samples. */
        void process (int numSamples, float* samples) override;
        void process (int numSamples, float* const* channels) override;

        /** The sub-path's control for a knob (the gain knob is the gain stage). */
        SingleValueControl& control (Knob k) noexcept;
        /** Sets a knob: the gain stage's three-step update for the gain knob, else the tone control. */
        void setKnob (Knob k, float value);

        const VoicingTable& table;
        SingleValueControl bass { 5.0f }, middle { 5.0f }, treble { 5.0f }, presence { 5.0f };
        FilterChain preEQ;
        VoicingGain gain;
        FilterChain postEQ;
        QNOverSamplingProcessor oversampler { &gain };
        /** Present in the Mod and Vin voicings. */
        std::optional<BassBoost> bassBoost;

    private:
        void attach (const CurveRow& row);
        void processFrame (int n, float* samples);
        void processFrame (int n, float* const* channels);

        std::vector<float> dryLeft, dryRight;
    };
} // namespace GAMP_MESATRIPLE

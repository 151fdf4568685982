#include "QNAmpStateGenerator.h"

#include "Ch1V1a.h"
#include "Ch1V2a.h"
#include "Ch3V2a.h"

namespace
{
    using MesaDouble3CH::StageStart;

    /** Runs zero input until no wave moves by more than a few units in the last place. */
    template <typename Stage>
    void runUntilStill (Stage& stage, int maxSamples)
    {
        auto previous = stage.captureState();
        int stillFor = 0;
        for (int n = 0; n < maxSamples && stillFor < 32; ++n)
        {
            stage.setInput (0.0);
            stage.cycle();
            auto now = stage.captureState();
            // Rounding keeps the waves that should be 0 jittering at the last
            // places of the large ones, so the tolerance scales with the largest.
            double scale = 1.0;
            for (double v : now)
                scale = std::max (scale, std::abs (v));
            bool still = true;
            for (size_t k = 0; k < now.size() && still; ++k)
                still = std::abs (now[k] - previous[k]) <= 1e-13 * scale;
            stillFor = still ? stillFor + 1 : 0;
            previous = std::move (now);
        }
    }

    template <typename Stage>
    juce::String settle (int rate, bool crlf)
    {
        Stage low (1000.0f, StageStart::bare);
        runUntilStill (low, 400000);
        Stage stage ((float) rate, StageStart::bare);
        stage.applySnapshot (low.writeSnapshot (crlf));
        runUntilStill (stage, rate * 20);
        return stage.writeSnapshot (crlf);
    }

    struct Ch3V1aBare : MesaDouble3CH::Ch3V1a
    {
        Ch3V1aBare (float rate, StageStart start) : Ch3V1a (rate, false, start) {}
    };

    /** settle() of a stage whose documents end their lines with CR LF (crlf) or LF. */
    template <typename Stage, bool crlf>
    juce::String settleVariantAt (int rate)
    {
        return settle<Stage> (rate, crlf);
    }

    /** A variant's name and its document maker. */
    struct AmpStateVariant
    {
        const char* name;
        juce::String (*settled) (int rate);
    };

    /** The variants, in the order variants() lists them. */
    const AmpStateVariant ampStateVariants[] {
        { "Ch1V1a_cln", settleVariantAt<MesaDouble3CH::Ch1V1aCln, true> },
        { "Ch1V1a_psh", settleVariantAt<MesaDouble3CH::Ch1V1aPsh, true> },
        { "Ch1V2a_cln", settleVariantAt<MesaDouble3CH::Ch1V2aCln, true> },
        { "Ch1V2a_psh", settleVariantAt<MesaDouble3CH::Ch1V2aPsh, true> },
        { "Ch3V1a", settleVariantAt<Ch3V1aBare, false> },
        { "Ch3V2a", settleVariantAt<MesaDouble3CH::Ch3V2a, false> },
    };
} // namespace

const juce::StringArray& QNAmpStateGenerator::variants()
{
    static const juce::StringArray v = []
    {
        juce::StringArray names;
        for (const auto& variant : ampStateVariants)
            names.add (variant.name);
        return names;
    }();
    return v;
}

const std::array<int, 8>& QNAmpStateGenerator::rates()
{
    // The model runs its tubes at four times the host's rate: 176400 and 192000 Hz for hosts at
    // 44100 and 48000 Hz, 352800 and 384000 Hz for hosts at twice those.
    static const std::array<int, 8> r { 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };
    return r;
}

juce::String QNAmpStateGenerator::fileName (const juce::String& variant, int rate)
{
    return variant + "_" + juce::String (rate) + ".xml";
}

juce::String QNAmpStateGenerator::generate (const juce::String& variant, int rate)
{
    for (const auto& v : ampStateVariants)
        if (variant == v.name)
            return v.settled (rate);
    return {};
}

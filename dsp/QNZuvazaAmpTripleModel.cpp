#include "QNZuvazaAmpTripleModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    constexpr float notSet = std::numeric_limits<float>::quiet_NaN();

    bool isKnob (int index) noexcept
    {
        using P = QNZuvazaAmpTriple::ParamIndex;
        return index != P::ChannelIndex && index != P::Ch1Mode && index != P::Ch2Mode && index != P::Ch3Mode;
    }
} // namespace

QNZuvazaAmpTripleModel::QNZuvazaAmpTripleModel (Build when) : buildWhen (when)
{
    // The head joins the children on the audio thread when it arrives from the builder.
    children.reserve (1);
    for (int i = 0; i < numParams; ++i)
    {
        beforeRate[(size_t) i].store (notSet);
        sinceRate[(size_t) i].store (notSet);
        builtWith[(size_t) i] = notSet;
    }
    if (when == Build::now)
        build();
}

QNZuvazaAmpTripleModel::~QNZuvazaAmpTripleModel()
{
    partBuild.stop();
    children.clear();
    builtHead.reset();
}

void QNZuvazaAmpTripleModel::setParam (ParamIndex index, float value)
{
    // Kept as the head keeps it: a value the head ignores leaves the one before in place.
    if (std::isnan (value) || index < 0 || index >= numParams || (isKnob (index) && ! std::isfinite (value)))
        return;
    sinceRate[(size_t) index].store (value);
    if (isBuilt())
        builtHead->setParam (index, value);
}

int QNZuvazaAmpTripleModel::getChannel() const noexcept
{
    if (isBuilt())
        return builtHead->getChannel();
    float v = sinceRate[ParamIndex::ChannelIndex].load();
    if (std::isnan (v))
        v = beforeRate[ParamIndex::ChannelIndex].load();
    return std::isnan (v) ? 2 : (int) std::clamp (v, 0.0f, 2.0f);
}

int QNZuvazaAmpTripleModel::getChannelMode (int c) const noexcept
{
    if (c < 0 || c > 2)
        return -1;
    if (isBuilt())
        return builtHead->getChannelMode (c);
    // Channel 1 starts on Clean (1 of 0..1), channel 2 on Raw (2 of 0..2), channel 3 on Mod (0).
    constexpr int initial[] = { 1, 2, 0 };
    constexpr float highest[] = { 1.0f, 2.0f, 2.0f };
    const auto index = (size_t) (ParamIndex::Ch1Mode + 7 * c);
    float v = sinceRate[index].load();
    if (std::isnan (v))
        v = beforeRate[index].load();
    return std::isnan (v) ? initial[c] : (int) std::clamp (v, 0.0f, highest[c]);
}

std::unique_ptr<QNZuvazaAmpTriple> QNZuvazaAmpTripleModel::makeHead()
{
    auto h = std::make_unique<QNZuvazaAmpTriple>();
    for (int i = 0; i < numParams; ++i)
        if (const float v = beforeRate[(size_t) i].load(); ! std::isnan (v))
            h->setParam ((ParamIndex) i, v);
    if (rateChanged)
    {
        // The last change of rate as a head built up front saw it.
        if (rateBefore != h->sampleRate)
            h->setSampleRate (rateBefore);
        h->setSampleRate (headRate);
    }
    for (int i = 0; i < numParams; ++i)
    {
        const float v = sinceRate[(size_t) i].load();
        builtWith[(size_t) i] = v;
        if (! std::isnan (v))
            h->setParam ((ParamIndex) i, v);
    }
    return h;
}

void QNZuvazaAmpTripleModel::build()
{
    buildHere ([this] { builtHead = makeHead(); });
}

void QNZuvazaAmpTripleModel::catchUp() noexcept
{
    for (int i = 0; i < numParams; ++i)
    {
        const float v = sinceRate[(size_t) i].load();
        if (! std::isnan (v) && ! (v == builtWith[(size_t) i]))
            builtHead->setParam ((ParamIndex) i, v);
    }
}

void QNZuvazaAmpTripleModel::reset()
{
    if (playing)
        builtHead->reset();
}

void QNZuvazaAmpTripleModel::setSampleRate (float rate)
{
    if (! (rate > 0.0f))
        return;
    // A build under way finishes before the rate moves (no audio plays here).
    partBuild.waitWhileBuilding();
    sampleRate = rate;
    if (isBuilt())
    {
        // A head the builder finished takes the values set meanwhile before it hears of the rate.
        takeBuilt();
        builtHead->setSampleRate (rate);
        return;
    }
    if (rate != headRate)
    {
        for (int i = 0; i < numParams; ++i)
            if (const float v = sinceRate[(size_t) i].exchange (notSet); ! std::isnan (v))
                beforeRate[(size_t) i].store (v);
        rateBefore = headRate;
        headRate = rate;
        rateChanged = true;
    }
    if (buildWhen != Build::whenSelected || selected)
        build();
    else
        partBuild.start ([this] { builtHead = makeHead(); });
}

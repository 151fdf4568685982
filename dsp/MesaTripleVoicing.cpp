/*
 * Turns one table into a running sub-path: filters around a four-band clipping stage, plus a
 * parallel bass path where the table asks for it. The Voicing constructor creates these elements
 * first and then attaches the knob curves, since each curve drives an element that must already
 * exist. At run time every block is cut into frames. A frame passes in place through the
 * pre-equaliser, the oversampler holding the gain stage and the post-equaliser, and the bass path,
 * fed from a copy taken beforehand, is added last.
 */
#include "MesaTripleVoicing.h"

#include "CMHKModel.h"
#include "CMHKModelARSmooth.h"
#include "CMModelARSmooth.h"
#include "QNAmpFilterSetup.h"
#include "QNBlockFrames.h"
#include "QNVectorOps.h"

#include <algorithm>

namespace GAMP_MESATRIPLE
{
namespace
{
    GainHelperV2 curveOf (const PointsRow& p) { return { p.x0, p.x1, p.x2, p.y0, p.y1, p.y2 }; }
    GainHelperV2 curveOf (const CurveRow& c) { return { c.x0, c.x1, c.x2, c.y0, c.y1, c.y2 }; }

    // The hard clipper takes the threshold alone, so a row's attack, release and low-pass values
    // have no effect on it. The curve clipper takes the low-pass frequency but not lowPassOn.
    std::unique_ptr<QNAmpCompressorBasic> makeModel (const BandRow& b)
    {
        std::unique_ptr<QNAmpCompressorBasic> model;
        switch (b.clipper)
        {
            case Clipper::hard: model = std::make_unique<CMHKModel> (b.thresholdDb); break;
            case Clipper::hardSmooth:
                model = std::make_unique<CMHKModelARSmooth> (b.thresholdDb, b.attackMs, b.releaseMs, b.lowPassOn, b.lowPassHz);
                break;
            case Clipper::curveSmooth:
                model = std::make_unique<CMModelARSmooth> (b.thresholdDb, b.attackMs, b.releaseMs, b.lowPassHz);
                break;
        }
        model->inputBaseDb = b.inputDb;
        model->outputBaseDb = b.outputDb;
        return model;
    }
} // namespace

//==============================================================================
BassBoost::BassBoost()
{
    // The core is driven far into saturation: its curve read from the shared
    // table is closer to the exact curve than the series and far cheaper.
    core.getModel().useCurveTable();
    highPass.createHPF (44100.0f, 100.0f, 1.0f, 3);
    lowPass.createLPF (44100.0f, 270.0f, 1.0f, 4);
    addSubProcessor (&core);
    addSubProcessor (&highPass);
    addSubProcessor (&lowPass);
}

//==============================================================================
FilterChain::FilterChain (const std::vector<FilterRow>& rows)
{
    // Rows past the sixth are dropped without notice: eight rows give numFilters 6. attach()
    // checks against this count, so a curve for a dropped row is skipped too.
    numFilters = (int) std::min (rows.size(), (size_t) maxFilters);
    for (int i = 0; i < numFilters; ++i)
    {
        const auto& row = rows[(size_t) i];
        auto& f = filters[(size_t) i];
        if (row.kind == QNAmpFilter::butterworthLowPass)
            f.createLPF (44100.0f, row.hz, 1.0f, 2);
        else
            QNAmpFilterSetup::biquad (f, row.kind, row.hz, row.q, row.gainDb);
        addSubProcessor (&f);
    }
}

void FilterChain::processChannels (int n, float* const* channels, int numChannels) noexcept
{
    runFiltersInOrder (numFilters, [this] (int k) -> QNAmpFilter& { return filters[(size_t) k]; }, n, channels, numChannels);
}

//==============================================================================
VoicingGain::VoicingGain (const VoicingTable& t)
    : VolumeControl (t.initialGain),
      pre (this, curveOf (t.preGain)),
      post (this, curveOf (t.postGain))
{
    for (size_t i = 0; i < bands.size(); ++i)
    {
        bands[i] = std::make_unique<QNAmpCompressorWrap> (makeModel (t.bands[i]));
        bands[i]->updateFromControls(); // the base gains, before any knob is attached
    }
    // The multi-band stage gets plain pointers; the wraps in bands keep ownership. The order here
    // is also the band order, so index i means the same band in the table, in band() and in
    // clipperLowPass().
    for (size_t i = 0; i < bands.size(); ++i)
        multiBand.addBandCompressor (bands[i]->model.get(), t.bands[i].lowHz, t.bands[i].highHz);
    // Fused arithmetic needs AVX2 and FMA; on other processors this call leaves the unfused band
    // code in use.
    multiBand.useFusedBands();
    addGainStages (&pre, &post);
}

VoicingGain::~VoicingGain() = default;

// Finds the model's real type by casting: a curve clipper gives its low-pass, a smoothed hard
// clipper only when lowPassOn is set, a plain hard clipper null. The index is not checked here, so
// callers must keep it within 0 to 3.
QNAmpFilter* VoicingGain::clipperLowPass (int i) noexcept
{
    auto* model = bands[(size_t) i]->model.get();
    if (auto* m = dynamic_cast<CMModelARSmooth*> (model))
        return &m->lowPass;
    if (auto* m = dynamic_cast<CMHKModelARSmooth*> (model); m != nullptr && m->lowPassOn)
        return &m->lowPass;
    return nullptr;
}

//==============================================================================
Voicing::Voicing (VoicingId id)
    : table (voicingTable (id)),
      preEQ (table.preEQ),
      gain (table),
      postEQ (table.postEQ),
      dryLeft ((size_t) SwitchableAmpProcessor::frameSize, 0.0f),
      dryRight ((size_t) SwitchableAmpProcessor::frameSize, 0.0f)
{
    // Must precede the curve loop: attach() ignores boostOutput rows while bassBoost is empty.
    if (table.bassBoost)
        bassBoost.emplace();
    for (const auto& row : table.curves)
        attach (row);

    // This list does not define the signal path, because process() is overridden and calls the
    // elements itself. The gain stage is absent because the oversampler already holds it.
    addSubProcessor (&preEQ);
    addSubProcessor (&oversampler);
    addSubProcessor (&postEQ);
    if (bassBoost)
        addSubProcessor (&*bassBoost);
}

Voicing::~Voicing() = default;

SingleValueControl& Voicing::control (Knob k) noexcept
{
    switch (k)
    {
        case Knob::gain: return gain;
        case Knob::bass: return bass;
        case Knob::middle: return middle;
        case Knob::treble: return treble;
        case Knob::presence: break;
    }
    // Reached for presence, and it gives the function a return value on every path.
    return presence;
}

void Voicing::setKnob (Knob k, float value)
{
    control (k).setValue (value);
}

// A row that does not fit this sub-path is skipped silently: an index out of range, a band without
// a smoothing low-pass, or a boost curve where there is no bass boost.
void Voicing::attach (const CurveRow& row)
{
    SingleValueControl* knob = &control (row.knob);
    const auto curve = curveOf (row);
    // Equaliser targets reach the pre-equaliser only; no curve can drive a post-equaliser filter.
    const bool eqIndexOk = row.index >= 0 && row.index < preEQ.numFilters;
    const bool bandIndexOk = row.index >= 0 && row.index < 4;
    using FilterSetting = void (QNAmpFilter::*) (SingleValueControl*, GainHelperV2);
    using BandSetting = void (QNAmpCompressorWrap::*) (SingleValueControl*, GainHelperV2);
    switch (row.target)
    {
        case Target::eqFrequency:
        case Target::eqGain:
        case Target::eqQ:
            if (eqIndexOk)
            {
                const FilterSetting setting = row.target == Target::eqFrequency ? &QNAmpFilter::addFreqControl
                                              : row.target == Target::eqGain    ? &QNAmpFilter::addGainControl
                                                                                : &QNAmpFilter::addQControl;
                (preEQ.filters[(size_t) row.index].*setting) (knob, curve);
            }
            break;
        case Target::bandInput:
        case Target::bandOutput:
            if (bandIndexOk)
            {
                const BandSetting setting = row.target == Target::bandInput ? &QNAmpCompressorWrap::addInputGainControl
                                                                            : &QNAmpCompressorWrap::addOutputGainControl;
                (gain.band (row.index).*setting) (knob, curve);
            }
            break;
        case Target::bandLowPass:
            if (auto* lp = bandIndexOk ? gain.clipperLowPass (row.index) : nullptr)
                lp->addFreqControl (knob, curve);
            break;
        case Target::boostOutput:
            if (bassBoost)
                bassBoost->core.wrap.addOutputGainControl (knob, curve);
            break;
    }
}

void Voicing::processFrame (int n, float* x)
{
    // The copy must be taken before preEQ overwrites x. dryLeft holds frameSize samples, so n must
    // not exceed that; process() ensures it by splitting the block.
    if (bassBoost)
        QNVectorOps::copy (dryLeft.data(), x, n);
    preEQ.process (n, x);
    oversampler.process (n, x);
    postEQ.process (n, x);
    if (bassBoost)
    {
        // The bass path works in place, so from here dryLeft holds its output. Adding it now keeps
        // it clear of both equalisers and the oversampled gain stage.
        bassBoost->process (n, dryLeft.data());
        QNVectorOps::add (x, dryLeft.data(), n);
    }
}

void Voicing::processFrame (int n, float* const* channels)
{
    float* dry[2] = { dryLeft.data(), dryRight.data() };
    if (bassBoost)
    {
        QNVectorOps::copy (dry[0], channels[0], n);
        QNVectorOps::copy (dry[1], channels[1], n);
    }
    preEQ.process (n, channels);
    oversampler.process (n, channels);
    postEQ.process (n, channels);
    if (bassBoost)
    {
        bassBoost->process (n, dry);
        QNVectorOps::add (channels[0], dry[0], n);
        QNVectorOps::add (channels[1], dry[1], n);
    }
}

void Voicing::process (int n, float* x)
{
    // The split bounds each frame by the size of the dry buffers: 1200 samples need at least three
    // frames of up to 512.
    forEachFrame (n, x, SwitchableAmpProcessor::frameSize, [this] (int k, float* frame) { processFrame (k, frame); });
}

void Voicing::process (int n, float* const* channels)
{
    forEachFrame (n, channels, 2, SwitchableAmpProcessor::frameSize, [this] (int k, float* const* frame) { processFrame (k, frame); });
}
} // namespace GAMP_MESATRIPLE

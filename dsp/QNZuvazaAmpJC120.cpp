/*
 * Builds the Jazz 120 signal chain and turns parameter values into filter, gain and chorus
 * settings. The constructors join knobs to the stages they move through curves of three knob
 * positions followed by the three values there. Audio runs through the distortion switch, chorus
 * switch, tone network, oversampled volume stage, treble shelf and master. Within the volume stage
 * the two upper bands use a clipper that reads its gain table four samples at a time with AVX and
 * falls back on CMModel otherwise. Control changes enter through setParam(), which filters and
 * limits a value before it reaches a knob.
 */
#include "QNZuvazaAmpJC120.h"
#include "QNAmpFilterSetup.h"

#include "QNFastMath.h"
#include "QNCpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>

namespace GAMP_JC120
{
    // More distortion is paid for with less level, from 0 dB at knob 0 down to -9 dB at 10. The
    // first two positions of the curve coincide, so it has a single sloping part.
    DistortionControl::DistortionControl()
        : SingleValueControl (0.0f),
          level (this, { 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, -9.0f })
    {
        tarel.setDrive (0.0f, 0.988592f);
        QNAmpFilterSetup::biquad (shelf, QNAmpFilter::highShelf, 20000.0f, 1.0f, -9.0f);
        shelf.order = 2;
        // The cut stays at -9 dB while its corner moves from 20000 Hz down to 5000 Hz, so a higher
        // knob darkens more of the top end.
        shelf.addFreqControl (this, { 0.0f, 0.0f, 10.0f, 20000.0f, 20000.0f, 5000.0f });
        addSubProcessor (&oversampler);
        addSubProcessor (&level);
        addSubProcessor (&shelf);
    }

    void DistortionControl::setValue (float v)
    {
        // NaN fails both comparisons below and would end up in the drive, so it is stopped before
        // anything is stored.
        if (std::isnan (v))
            return;
        // Stored before the two updates at the end, because level and shelf take their settings
        // from this control's value. The value is stored as given; just the drive is limited.
        storeValue (v);
        // A knob at 5 gives a drive of 0.4; 12 is held at 0.8 and -1 at 0.
        const float d = v < 0.0f ? 0.0f : v > 10.0f ? 0.8f : 0.08f * v;
        tarel.setDist (d);
        level.updateGainFromControls();
        shelf.updateFreqFromControls();
    }

    FundamentalEQ::FundamentalEQ()
    {
        // These frequencies and gains are also the normal columns of the table in setBright(), so
        // change both together.
        QNAmpFilterSetup::biquad (lowShelf, QNAmpFilter::lowShelf, 125.0f, 0.5f, -12.0f);
        QNAmpFilterSetup::biquad (lowPeak, QNAmpFilter::peak, 200.0f, 0.5f, 5.0f);
        QNAmpFilterSetup::biquad (midPeak, QNAmpFilter::peak, 600.0f, 0.5f, -6.0f);
        QNAmpFilterSetup::biquad (highPeak, QNAmpFilter::peak, 4400.0f, 0.4f, 5.0f);
        lowPass.createLPF (44100.0f, 20000.0f, 1.0f, 2);
        // 0.707946 is 10^(-3/20), that is -3 dB; current and target are set together so that no
        // ramp runs at the start.
        trim.setCurrentAndTargetValue (0.707946f);
        for (AmpProcessor* f : std::initializer_list<AmpProcessor*> { &lowShelf, &lowPeak, &midPeak, &highPeak, &lowPass, &trim })
            addSubProcessor (f);
    }

    TrebleControl::TrebleControl() : SingleValueControl (5.0f)
    {
        QNAmpFilterSetup::biquad (shelf, QNAmpFilter::highShelf, 3000.0f, 0.5f, 0.0f);
        // The shelf can cut but not boost: -15 dB at 0, then flat from 5 upwards. Above 5 the knob
        // acts through the tone network's high peak instead.
        shelf.addGainControl (this, { 0.0f, 5.0f, 10.0f, -15.0f, 0.0f, 0.0f });
        addSubProcessor (&shelf);
    }

    namespace
    {
        /** CMModel's curve over a block, four samples a step: each sample's
            level, gain and product with the operations of CMModel's own loop
            in the same order, so every output is bit for bit the same. The
            table has at least two entries. */
        __attribute__ ((target ("avx"))) void clipJazzBand (float* x, int n, const QNLookupTable& table, float clip) noexcept
        {
            namespace fm = QNFastMath;
            const double* values = table.values.data();
            const int size = (int) table.values.size();
            // lastPair is the highest slot that still has a neighbour above it: with 4 entries it
            // is 2, and entries 2 and 3 are read. This is why the table needs at least two
            // entries.
            const __m256d firstX = _mm256_set1_pd (table.firstX), step = _mm256_set1_pd (table.step),
                          inverseStep = _mm256_set1_pd (table.inverseStep), zero = _mm256_setzero_pd(),
                          sizeAsDouble = _mm256_set1_pd ((double) size),
                          lastIndex = _mm256_set1_pd ((double) (size - 1)), lastPair = _mm256_set1_pd ((double) (size - 2)),
                          lastValue = _mm256_set1_pd (values[size - 1]);
            // In chunks: first every level and table slot, then the reads, so
            // that the long chain from a sample to its entries does not hold up
            // the next samples.
            constexpr int chunk = 64;
            alignas (16) float padded[chunk], levels[chunk];
            // The aligned store into this array faults on an address that is not a multiple of 16.
            alignas (16) int slots[chunk];
            for (int start = 0; start < n; start += chunk)
            {
                // A block of 70 gives chunks of 64 and 6; the 6 are worked as two groups of four
                // in the padded copy, so nothing past the caller's buffer is touched. The zeros
                // added get level -100 and stay zeros.
                const int m = std::min (chunk, n - start);
                const int quads = (m + 3) / 4;
                float* y = x + start;
                if (m % 4 != 0)
                {
                    std::fill (padded, padded + quads * 4, 0.0f);
                    std::copy (y, y + m, padded);
                    y = padded;
                }
                // Collects whether some sample of the chunk is above -60 dB. If none is, the
                // output equals the input and the second pass can be left out.
                int inKneeAnywhere = 0;
                for (int q = 0; q < quads * 4; q += 4)
                {
                    const fm::Float4 a = fm::abs (fm::load4 (y + q));
                    // 6.0206 log2(a) is 20 log10(a), the level in dB. Zero and NaN fail the
                    // comparison and get -100, which lets them pass unchanged later.
                    fm::Float4 level = fm::select (a > fm::splat (0.0f), 6.02059991f * fm::log2 (a), fm::splat (-100.0f));
                    level = fm::select (level < fm::splat (-100.0f), fm::splat (-100.0f), level);
                    inKneeAnywhere |= _mm_movemask_ps ((__m128) (level > fm::splat (-60.0f)));
                    fm::store4 (levels + q, level);
                    const __m256d position = _mm256_mul_pd (_mm256_sub_pd (_mm256_cvtps_pd ((__m128) level), firstX), inverseStep);
                    const __m256d index = _mm256_min_pd (_mm256_max_pd (_mm256_floor_pd (position), zero), lastPair);
                    // The slot is held within 0 and lastPair before the conversion, so the paired
                    // loads below stay inside the table for levels off either end.
                    _mm_store_si128 ((__m128i*) (slots + q), _mm256_cvttpd_epi32 (index));
                }
                // The samples were not modified in place, and a padded copy can simply be dropped.
                if (inKneeAnywhere == 0)
                    continue;
                for (int q = 0; q < quads * 4; q += 4)
                {
                    const fm::Float4 s = fm::load4 (y + q), level = fm::load4 (levels + q);
                    const int* slot = slots + q;
                    const __m256d l = _mm256_cvtps_pd ((__m128) level);
                    const __m256d position = _mm256_mul_pd (_mm256_sub_pd (l, firstX), inverseStep);
                    // With a NaN position this maximum yields 0; the unordered comparison that
                    // follows still marks the lane as past the end.
                    const __m256d below = _mm256_max_pd (_mm256_floor_pd (position), zero);
                    // Past the last entry: the last value, as the scalar read gives.
                    const __m256d past = _mm256_or_pd (_mm256_cmp_pd (position, sizeAsDouble, _CMP_NLT_UQ),
                                                       _mm256_cmp_pd (below, lastIndex, _CMP_GE_OQ));
                    const __m256d index = _mm256_min_pd (below, lastPair);
                    // Each lane's two neighbouring entries in one load (gathers are slow on
                    // many processors), then the lower and upper entries regrouped.
                    const __m256d pairs02 = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (values + slot[0])),
                                                                  _mm_loadu_pd (values + slot[2]), 1);
                    const __m256d pairs13 = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (values + slot[1])),
                                                                  _mm_loadu_pd (values + slot[3]), 1);
                    // Unpacking works within each 128-bit half, which is why slots 0 and 2 were
                    // loaded together and 1 and 3 together: v0 and v1 come out in sample order 0,
                    // 1, 2, 3.
                    const __m256d v0 = _mm256_unpacklo_pd (pairs02, pairs13);
                    const __m256d v1 = _mm256_unpackhi_pd (pairs02, pairs13);
                    const __m256d xi = _mm256_add_pd (firstX, _mm256_mul_pd (index, step));
                    // Linear interpolation, each entry weighted by the distance to the other. With
                    // entries 1.0 at -10 dB and 0.5 at -8 dB, a level of -9.5 gives (1.5 * 1.0 +
                    // 0.5 * 0.5) / 2 = 0.875. Below firstX the first segment is extended.
                    // Regrouping the terms could change the last bit of the result.
                    const __m256d weighted = _mm256_add_pd (_mm256_mul_pd (_mm256_sub_pd (_mm256_add_pd (xi, step), l), v0),
                                                            _mm256_mul_pd (_mm256_sub_pd (l, xi), v1));
                    const __m256d gain = _mm256_blendv_pd (_mm256_mul_pd (inverseStep, weighted), lastValue, past);
                    // The product is formed in double and rounded to float once.
                    const fm::Float4 scaled = (fm::Float4) _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_cvtps_pd ((__m128) s), gain));
                    const fm::Float4 ceiling = fm::select (s > fm::splat (0.0f), fm::splat (clip), fm::splat (-clip));
                    // Three ranges: up to -60 dB the sample passes as it is, between -60 and 0 dB
                    // it is scaled by the table's gain, and from 0 dB it becomes the clip level
                    // with its own sign. So 0.0005 (about -66 dB) is unchanged, 0.5 (about -6 dB)
                    // is scaled and -1.2 becomes -clip.
                    fm::store4 (y + q, fm::select (level >= fm::splat (0.0f), ceiling,
                                                   fm::select (level > fm::splat (-60.0f), scaled, s)));
                }
                if (y == padded)
                    std::copy (padded, padded + m, x + start);
            }
        }
    } // namespace

    bool BandClipper::readsFourAtOnce() const noexcept
    {
        // The AVX test must hold before clipJazzBand() is called, since its instructions do not
        // exist on other processors.
        return QNCpuFeatures::hasAvx() && current != nullptr && current->values.size() >= 2;
    }

    void BandClipper::process (int n, float* samples)
    {
        // Taken before the check, which looks at the current table: a first table that has just
        // arrived is used in this same block.
        takePendingTable();
        if (! readsFourAtOnce())
            CMModel::process (n, samples);
        else if (isActive() && n > 0)
            clipJazzBand (samples, n, *current, getClipLevel());
    }

    void BandClipper::process (int n, float* const* channels)
    {
        // Taken once ahead of the loop, so both channels of a block are shaped by the same table.
        takePendingTable();
        if (! readsFourAtOnce())
            CMModel::process (n, channels);
        else if (isActive() && n > 0)
            for (int c = 0; c < 2; ++c)
                clipJazzBand (channels[c], n, *current, getClipLevel());
    }

    VolumeControlJC120::VolumeControlJC120()
        : VolumeControl (5.0f),
          pre (this, { 0.0f, 5.0f, 10.0f, -12.0f, 0.0f, 12.0f }),
          post (this, { 0.0f, 5.0f, 10.0f, -6.0f, 0.0f, -9.0f }),
          band1 (std::make_unique<CMHKModel> (-3.0f)),
          band2 (std::make_unique<BandClipper> (-3.0f)),
          band3 (std::make_unique<BandClipper> (-3.0f))
    {
        band1.addOutputGainControl (this, { 0.0f, 5.0f, 10.0f, 0.0f, 0.0f, -3.0f });
        band2.addInputGainControl (this, { 0.0f, 5.0f, 10.0f, 0.0f, 0.0f, 3.0f });
        // Neighbouring bands share their edges at 200 and 3000 Hz. The bands get plain pointers;
        // the wraps keep ownership of the models.
        multiBand.addBandCompressor (band1.model.get(), 20.0f, 200.0f);
        multiBand.addBandCompressor (band2.model.get(), 200.0f, 3000.0f);
        multiBand.addBandCompressor (band3.model.get(), 3000.0f, 20000.0f);
        multiBand.useFusedBands();
        addGainStages (&pre, &post);
    }

    VolumeControlJC120::~VolumeControlJC120() = default;
} // namespace GAMP_JC120

// Bass and middle carry no audio and are not added as children; they act through the curves on the
// tone filters. The volume stage is reached through the oversampler that wraps it.
QNZuvazaAmpJC120::QNZuvazaAmpJC120() : master ({ 0.0f, 5.0f, 10.0f, -18.0f, 0.0f, 9.0f }, 5.0f)
{
    driveSwitch.addSubProcessor (&distortion);
    auto& eq = toneNetwork;
    // The middle entry of each curve equals the gain the filter was designed with in
    // FundamentalEQ: -12, 5, -6 and 5 dB at knob 5.
    eq.lowShelf.addGainControl (&bass, { 0.0f, 5.0f, 10.0f, -18.0f, -12.0f, -6.0f });
    eq.lowPeak.addGainControl (&bass, { 0.0f, 5.0f, 10.0f, 0.0f, 5.0f, 11.0f });
    eq.midPeak.addGainControl (&middle, { 0.0f, 5.0f, 10.0f, -15.0f, -6.0f, 0.0f });
    eq.highPeak.addGainControl (&treble, { 0.0f, 5.0f, 10.0f, 0.0f, 5.0f, 14.0f });
    chorusSwitch.addSubProcessor (&chorus);
    for (AmpProcessor* child : std::initializer_list<AmpProcessor*> { &driveSwitch, &chorusSwitch, &toneNetwork,
                                                                      &oversampler, &treble, &master })
        addSubProcessor (child);
}

QNZuvazaAmpJC120::~QNZuvazaAmpJC120() = default;

float QNZuvazaAmpJC120::speedToFrequency (float v) noexcept
{
    // Speed 5 gives 0.1505 Hz and 10 gives 0.3 Hz; a negative speed is held at 0.001 Hz, so the
    // modulation does not stop.
    return std::clamp (v * 0.1f * 0.299f + 0.001f, 0.001f, 0.3f);
}

float QNZuvazaAmpJC120::depthFor (float v) noexcept
{
    return std::clamp (0.03f * v, 0.0f, 0.3f);
}

void QNZuvazaAmpJC120::setBright (bool bright)
{
    // An unchanged setting posts no new designs. As brightOn starts false, a first call with false
    // leaves the constructor's tuning in place.
    if (brightOn.exchange (bright) == bright)
        return;
    auto& eq = toneNetwork;
    struct Tuning
    {
        QNAmpFilter* filter;
        float normalHz, normalDb, brightHz, brightDb;
    };
    const Tuning tunings[] = { { &eq.lowShelf, 125.0f, -12.0f, 50.0f, -1.0f },
                               { &eq.lowPeak, 200.0f, 5.0f, 80.0f, 1.0f },
                               { &eq.midPeak, 600.0f, -6.0f, 550.0f, -7.0f },
                               { &eq.highPeak, 4400.0f, 5.0f, 6500.0f, 10.0f } };
    for (const auto& t : tunings)
    {
        t.filter->setInitFreq (bright ? t.brightHz : t.normalHz);
        // The base gain has to be in place before the update, which works out the gain again with
        // the knobs attached to the filter.
        t.filter->baseGainDb = bright ? t.brightDb : t.normalDb;
        t.filter->updateGainFromControls();
    }
    eq.lowPass.setInitFreq (bright ? 14000.0f : 20000.0f);
}

void QNZuvazaAmpJC120::setParam (ParamIndex index, float value)
{
    if (std::isnan (value))
        return;
    switch (index)
    {
        case Bright: setBright (value > 0.5f); return;
        // The fraction is cut off first, so 0.9 leaves the chorus off and 1.0 turns it on, unlike
        // Bright, which switches above 0.5.
        case Chorus: chorusSwitch.setEnabled (std::isfinite (value) ? (std::trunc (value) > 0.0f) : value > 0.0f); return;
        default: break;
    }
    value = std::clamp (value, 0.0f, 10.0f);
    switch (index)
    {
        case Volume: volume.setValue (value); break;
        case Treble: treble.setValue (value); break;
        case Mid: middle.setValue (value); break;
        case Bass: bass.setValue (value); break;
        case Master: master.setValue (value); break;
        case Distortion:
            distortion.setValue (value);
            // Below 0.1 the stage is switched out, though the knob value has still been stored and
            // applied.
            driveSwitch.setEnabled (value >= 0.1f);
            break;
        case Speed: chorus.setModFrequency (speedToFrequency (value)); break;
        case Depth: chorus.setModDepth (depthFor (value)); break;
        default: break;
    }
}

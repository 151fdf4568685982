/*
 * Runs the equaliser's bands, the solo filter and the cross-fades between them. A setter stores
 * its value in atomics; type, order, switch, solo and setBandShape changes then travel as a Change
 * record through post, with any new filters built on the calling thread. process takes the queue
 * first, and apply installs the filters and starts a transition, whose number in transitionState
 * picks the step that plays the block. Replaced filters stay in the retired list until no
 * transition runs, then go through the released queue to be deleted under postLock. Q, gain and
 * frequency in setParam instead alter the installed filter directly.
 */
#include "QNEQV1.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <utility>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <tuple>

using EqLowPassDesign = Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::LowPass<6>, 2, Dsp::DirectFormII>;
using EqHighPassDesign = Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::HighPass<6>, 2, Dsp::DirectFormII>;
using EqBandPassDesign = Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::BandPass<6>, 2, Dsp::DirectFormII>;

//==============================================================================
void MITFilter::calculateMagnitudeResponse (const std::vector<float>& angularFrequencies, std::vector<float>& magnitudesDb)
{
    // Each result keeps the index of its frequency, and whatever the vector held before is
    // overwritten.
    magnitudesDb.resize (angularFrequencies.size());
    for (size_t i = 0; i < angularFrequencies.size(); ++i)
        magnitudesDb[i] = magnitudeResponse (angularFrequencies[i]);
}

float MITFilter::magnitudeResponse (float angularFrequency)
{
    // The design wants cycles per sample, so radians per sample are multiplied by 1 / (2 pi): pi /
    // 2 becomes 0.25, a quarter of the sample rate.
    const double m = std::abs (design->response ((double) angularFrequency * 0.15915494));
    // Written as a negated comparison so that NaN as well as zero ends at the -100 dB floor
    // instead of reaching the logarithm.
    if (! (m > 0.0))
        return -100.0f;
    const double db = 20.0 * std::log10 (m);
    return db <= -100.0 ? -100.0f : (float) db;
}

// Changes one parameter and leaves the others as they are. An id the design does not have is
// ignored.
void MITFilter::setDesignParameter (int id, double value)
{
    const int index = design->findParamId (id);
    if (index >= 0)
        design->setParam (index, value);
}

void MITFilter::setDesignParameters (std::initializer_list<std::pair<int, double>> values)
{
    // Starting from the defaults means that a parameter not listed returns to its default,
    // whatever was set before. All values go in with one setParams call, so no design is computed
    // from a half-updated set.
    auto params = design->getDefaultParams();
    for (const auto& [id, v] : values)
    {
        const int index = design->findParamId (id);
        if (index >= 0)
            params[index] = v;
    }
    design->setParams (params);
}

// 2048 is the number of samples over which the smoothed design glides to new parameters, which is
// what lets a playing filter be changed in place.
LowPassFilter::LowPassFilter() : LHPassFilter (std::make_unique<EqLowPassDesign> (2048)) {}

void LowPassFilter::prepare (float rate, float frequency, int order, float q)
{
    // The frequency is held at 50 Hz or above, and the order within the 6 the design type was
    // instantiated for.
    setDesignParameters ({ { Dsp::idSampleRate, rate }, { Dsp::idFrequency, std::max (50.0f, frequency) },
                           { Dsp::idQ, convertQ (q) }, { Dsp::idOrder, std::clamp (order, 1, 6) } });
}

HighPassFilter::HighPassFilter() : LHPassFilter (std::make_unique<EqHighPassDesign> (2048)) {}

void HighPassFilter::prepare (float rate, float frequency, int order, float q)
{
    // The cutoff stays 100 Hz below half the sample rate: at 44100 Hz a request for 22050 Hz
    // becomes 21950 Hz.
    setDesignParameters ({ { Dsp::idSampleRate, rate }, { Dsp::idFrequency, std::min (frequency, rate * 0.5f - 100.0f) },
                           { Dsp::idQ, convertQ (q) }, { Dsp::idOrder, std::clamp (order, 1, 6) } });
}

BandPassFilter::BandPassFilter() : MITFilter (std::make_unique<EqBandPassDesign> (2048)) {}

void BandPassFilter::prepareBand (float rate, float centre, float width, int order)
{
    setDesignParameters ({ { Dsp::idSampleRate, rate }, { Dsp::idFrequency, centre }, { Dsp::idBandwidth, width },
                           { Dsp::idOrder, std::clamp (order, 1, 6) } });
}

// The filters run in series, each in place on the output of the one before. A null list leaves the
// samples as they came, which is how a fade to or from the unfiltered signal works.
void SwitchableFilters::process (int numSamples, float* const* channels)
{
    if (list != nullptr)
        for (auto* f : *list)
            f->process (numSamples, channels);
}

void SwitchableFilters::processMono (int numSamples, float* samples)
{
    if (list != nullptr)
        for (auto* f : *list)
            f->processMono (numSamples, samples);
}

//==============================================================================
void QNEQV1::WorkBuffers::ensure (int n)
{
    // Buffers only grow. The constructor sizes them for maxBlock, so a block up to that length
    // allocates nothing here on the audio thread.
    for (auto& c : channels)
        if ((int) c.size() < n)
            c.resize ((size_t) n, 0.0f);
}

std::array<float*, 2> QNEQV1::WorkBuffers::copyFrom (float* const* source, int numChannels, int n)
{
    ensure (n);
    for (int c = 0; c < numChannels; ++c)
        std::copy (source[c], source[c] + n, get (c));
    // Both pointers are returned even for mono, but then the second channel has not been filled
    // from the source.
    return { get (0), get (1) };
}

QNEQV1::QNEQV1()
{
    // Only band 0 starts activated and enabled, at 1000 Hz; the others wait at 20 Hz with both
    // switches off.
    for (int b = 0; b < numBands; ++b)
    {
        bandTypes[(size_t) b] = 2;
        bandFrequencies[(size_t) b] = b == 0 ? 1000.0f : 20.0f;
        bandQs[(size_t) b] = 1.0f;
        bandGains[(size_t) b] = 0.0f;
        bandOrders[(size_t) b] = 2;
        bandActivated[(size_t) b] = b == 0;
        bandEnabled[(size_t) b] = b == 0;
    }
    // Capacity for the largest possible lists is taken now, because the lists are refilled by
    // push_back and assign while changes are applied on the audio thread.
    workingFilters.reserve (numBands);
    workingIndices.reserve (numBands);
    emptyList.reserve (numBands);
    retiredWorkingList.reserve (numBands + 1);
    fadeOutRecord.list.reserve (numBands);
    retired.reserve ((size_t) retiredCapacity);
    switchRecord.work.ensure (maxBlock);
    fadeOutRecord.work.ensure (maxBlock);
    fadeInRecord.work.ensure (maxBlock);
    // The live flags are the applying side's own copy of the switches. After this they follow the
    // Change records and not the atomics, so they stay in step with the filters that are
    // installed.
    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        liveActivated[b] = bandActivated[b].load();
        liveEnabled[b] = bandEnabled[b].load();
    }
    // This posts a reinit with a filter for each band, and the next call applies it on this
    // thread, so the bands exist before the first block. Until initialised is set, setParam only
    // stores values and posts bare switch changes.
    setSampleRate (44100.0f);
    applyPendingChanges();
    initialised = true;
}

QNEQV1::~QNEQV1()
{
    // Changes never applied still own their filters through raw pointers, as do entries of the
    // released queue, so both are emptied by hand. The retired list frees its own.
    Change change;
    while (changes.pop (change))
        freeChange (change);
    freeReleased();
}

void QNEQV1::logLine (const char* format, ...) noexcept
{
    // The text is built on the stack and cut off at the buffer's length, so formatting a long line
    // cannot overrun it.
    char text[QNFxLog::lineLength];
    va_list args;
    va_start (args, format);
    std::vsnprintf (text, sizeof (text), format, args);
    va_end (args);
    log.push (text);
}

void QNEQV1::logParam (const char* what, float value, int band)
{
    logLine ("set filter %s:%g for instance:%d %s", what, (double) value, band,
             initialised.load() ? "initialized" : "not initialized");
}

void QNEQV1::setSampleRate (float rate)
{
    if (rate == sampleRate)
        return;
    // Stored before init is called, because createFilter reads sampleRate when it designs the new
    // filters.
    sampleRate = rate;
    logLine ("set EQ sample rate:%g", (double) rate);
    setHistorySampleRate (rate);
    crossFade.setSampleRate (rate);
    init();
    sendChangeMessage();
}

void QNEQV1::setMakeupDb (float db) noexcept
{
    makeupDb = db;
    // Converts dB to a linear factor: -20 dB gives 0.1 and 0 dB gives 1. At -100 dB or below the
    // output is muted, and NaN also fails the comparison and gives 0.
    outputGain.store (db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f);
}

void QNEQV1::calculateAngularFreqsInLog10 (int count, std::vector<float>& angularFrequencies, float rate)
{
    angularFrequencies.clear();
    if (count <= 0)
        return;
    angularFrequencies.resize ((size_t) count);
    // Points are evenly spaced in log10 of frequency, so count points have count - 1 steps and the
    // last lands on the upper limit. A single point sits at the lower limit, with the division by
    // zero avoided.
    const float step = count > 1 ? (maxFreqInLog10 - minFreqInLog10) / (float) (count - 1) : 0.0f;
    // The result is in radians per sample, as magnitudeResponse expects: 1000 Hz at a rate of
    // 48000 gives about 0.131.
    for (int i = 0; i < count; ++i)
        angularFrequencies[(size_t) i] = 2.0f * juce::MathConstants<float>::pi
                                         * std::pow (10.0f, minFreqInLog10 + (float) i * step) / rate;
}

//==============================================================================
std::unique_ptr<RBJFilter> QNEQV1::createFilter (int b) const
{
    // Builds from the settings as they are stored at this moment. Types 0 and 4 become a high pass
    // and a low pass that use the order and have no gain; the rest become a biquad that uses the
    // gain and ignores the order.
    const int type = bandTypes[(size_t) b].load();
    const float f = bandFrequencies[(size_t) b].load(), q = bandQs[(size_t) b].load();
    if (type == 4 || type == 0)
    {
        std::unique_ptr<LHPassFilter> made;
        if (type == 4)
            made = std::make_unique<LowPassFilter>();
        else
            made = std::make_unique<HighPassFilter>();
        made->prepare (sampleRate, f, bandOrders[(size_t) b].load(), q);
        return made;
    }
    auto made = std::make_unique<BiquadFilter> (2);
    made->prepare ((RBJFilterType) std::clamp (type, 1, 3), sampleRate, f, q, bandGains[(size_t) b].load());
    return made;
}

std::unique_ptr<RBJFilter> QNEQV1::createSoloFilter (int b) const
{
    // The solo filter isolates the region the band works on: a low pass for types 0 and 1, a high
    // pass for 3 and 4, a band pass for 2. For a high-pass band (type 0) that is the part it
    // removes.
    const int type = bandTypes[(size_t) b].load();
    const float f = bandFrequencies[(size_t) b].load();
    if (type == 0 || type == 1)
    {
        auto made = std::make_unique<LowPassFilter>();
        made->prepare (sampleRate, f, 4, 1.0f);
        return made;
    }
    if (type == 3 || type == 4)
    {
        auto made = std::make_unique<HighPassFilter>();
        made->prepare (sampleRate, f, 4, 1.0f);
        return made;
    }
    if (type == 2)
    {
        // The edges lie f / q apart with f as their geometric mean. For f = 1000 and q = 1, lo is
        // 618 and hi 1618, so the band pass gets centre 1118 and width 1000. hi is capped at
        // 20000: f = 20000 with q = 1 gives 12361 to 20000.
        const float q = bandQs[(size_t) b].load();
        const float fq = f / q;
        const float lo = (std::sqrt (fq * fq + 4.0f * f * f) - fq) / 2.0f;
        const float hi = std::min (f * f / lo, 20000.0f);
        auto made = std::make_unique<BandPassFilter>();
        made->prepareBand (sampleRate, (lo + hi) / 2.0f, hi - lo, 4);
        return made;
    }
    // A null result means the type has no solo filter; setSoloInstanceIndex then leaves the solo
    // as it was.
    return nullptr;
}

void QNEQV1::doUpdateWorkingFiltersList_() noexcept
{
    // The two lists run in parallel: workingIndices[k] is the band that owns workingFilters[k], in
    // band order. The pointers do not own anything, so the list must be rebuilt after a band's
    // filter is replaced or its switches change.
    workingFilters.clear();
    workingIndices.clear();
    for (int b = 0; b < numBands; ++b)
        if (liveActivated[(size_t) b] && liveEnabled[(size_t) b] && bandFilters[(size_t) b] != nullptr)
        {
            workingFilters.push_back (bandFilters[(size_t) b].get());
            workingIndices.push_back (b);
        }
}

// Takes ownership but does not delete, since a running transition may still play the filter
// through a raw pointer. Null is ignored.
void QNEQV1::retire (std::unique_ptr<RBJFilter> filter)
{
    // The list has room for far more than a transition collects; should it
    // ever fill, growing it here is the lesser harm than freeing a filter a
    // transition still plays.
    if (filter != nullptr)
        retired.push_back (std::move (filter));
}

void QNEQV1::releaseRetired() noexcept
{
    // While a transition runs, its source may be one of these filters, so nothing is let go until
    // the state is back at 0.
    if (transitionState.load() != 0)
        return;
    while (! retired.empty())
    {
        // Ownership is given up only after the push has succeeded. On a full queue the filter
        // stays in the list and is tried again later.
        if (! released.push (retired.back().get()))
            return; // the rest waits for the next block
        (void) retired.back().release();
        retired.pop_back();
    }
}

void QNEQV1::freeRetiredFilters()
{
    // post takes filters out of the released queue too, so the lock keeps it to one reader at a
    // time.
    const std::lock_guard<std::mutex> guard (postLock);
    freeReleased();
}

// Callers hold postLock, except the destructor, where no other thread may use the object any more.
void QNEQV1::freeReleased()
{
    RBJFilter* filter = nullptr;
    while (released.pop (filter))
        delete filter;
}

void QNEQV1::freeChange (Change& change)
{
    for (auto* f : change.made)
        delete f;
    delete change.soloMade;
    // Resetting the record clears the deleted pointers, so it can be destroyed or freed again
    // without a second delete.
    change = Change();
}

// Takes over the filters in the change: they go into the queue or are deleted here. The lock lets
// several threads post, as the queue then sees one writer at a time.
void QNEQV1::post (Change& change)
{
    const std::lock_guard<std::mutex> guard (postLock);
    freeReleased();
    // Asks for more than one free slot, so that the rebuild and the change that follows it can
    // both fit.
    if (overflowed && changes.getNumReady() < changes.getCapacity() - 1)
    {
        // Changes were dropped while the queue was full: every band is built
        // again from its settings before this change.
        Change rebuild;
        rebuild.kind = Change::reinit;
        // Dropped changes may have included switch changes, so the live flags are out of step and
        // must be read again from the settings.
        rebuild.switchesFromSettings = true;
        for (int b = 0; b < numBands; ++b)
            rebuild.made[(size_t) b] = createFilter (b).release();
        // Applying a reinit ends any solo, so the requested index is cleared to match.
        soloIndex = -1;
        if (changes.push (rebuild))
            overflowed = false;
        else
            freeChange (rebuild);
    }
    // Once one change has been dropped, the following ones are dropped as well until a rebuild has
    // been queued. Otherwise a later change would be applied to bands that missed an earlier one.
    if (overflowed || ! changes.push (change))
    {
        // Only when no block has run for a thousand changes: the settings
        // (atomics) still hold this one, and the bands are built again from
        // them once the queue has room.
        logLine ("EQ change queue full, change %d of band %d waits for a rebuild", (int) change.kind, change.band);
        overflowed = true;
        freeChange (change);
    }
}

void QNEQV1::applyPendingChanges() noexcept
{
    Change change;
    // Changes take effect in the order they were posted. Several may start a transition in one
    // call; the last one started is the one that plays.
    while (changes.pop (change))
        apply (change);
    releaseRetired();
}

void QNEQV1::apply (Change& c) noexcept
{
    // Switching solo off carries band -1, which is held at 0 so that the index stays within the
    // arrays.
    const auto ub = (size_t) std::max (0, c.band);
    // Moves a filter out of the record and leaves null behind, so the sweep at the end retires
    // only what no case has installed.
    auto own = [] (RBJFilter*& f) { return std::unique_ptr<RBJFilter> (std::exchange (f, nullptr)); };
    switch (c.kind)
    {
        case Change::type:
            installBandFilter (c.band, own (c.made[ub]));
            // soloMade is null unless the band was soloed when the change was posted, and a null
            // leaves the current solo filter in place.
            installSoloFilter (own (c.soloMade));
            doUpdateWorkingFiltersList_();
            break;
        case Change::order:
            installBandFilter (c.band, own (c.made[ub]));
            doUpdateWorkingFiltersList_();
            break;
        case Change::activate:
            liveActivated[ub] = c.activated;
            liveEnabled[ub] = c.enabled;
            if (c.activated)
            {
                // An activated band starts with the new filter straight away; no cross-fade is
                // started for it.
                retire (std::move (bandFilters[ub]));
                bandFilters[ub] = own (c.made[ub]);
                installSoloFilter (own (c.soloMade));
                doUpdateWorkingFiltersList_();
            }
            else
            {
                // The live flags are already off here, which the fade relies on: it copies the old
                // working list and then rebuilds it without this band.
                fadeOutWorkingInstance (c.band);
            }
            break;
        case Change::enable:
            liveActivated[ub] = c.activated;
            liveEnabled[ub] = c.enabled;
            if (! c.enabled)
            {
                fadeOutWorkingInstance (c.band);
                break;
            }
            // The filter is there but the band is not activated, so the working list would come
            // out the same.
            if (bandFilters[ub] != nullptr && ! c.activated)
                break;
            if (bandFilters[ub] != nullptr)
                bandFilters[ub]->reset();
            doUpdateWorkingFiltersList_();
            break;
        case Change::bandLeft:
            liveActivated[ub] = c.activated;
            liveEnabled[ub] = c.enabled;
            // The band leaves without a fade because it was soloed, and the working filters were
            // not being heard. The solo change posted right after it fades back to this shortened
            // list.
            doUpdateWorkingFiltersList_();
            break;
        case Change::switches:
            liveActivated[ub] = c.activated;
            liveEnabled[ub] = c.enabled;
            break;
        case Change::solo:
            applySolo (c.band, own (c.soloMade));
            break;
        case Change::shape:
            reshapeBand (c.band);
            break;
        case Change::reinit:
        {
            // Only the rebuild after a full queue sets this. An ordinary init leaves the live
            // flags to the switch changes queued around it.
            if (c.switchesFromSettings)
                for (size_t b = 0; b < (size_t) numBands; ++b)
                {
                    liveActivated[b] = bandActivated[b].load();
                    liveEnabled[b] = bandEnabled[b].load();
                }
            std::array<std::unique_ptr<RBJFilter>, numBands> made;
            for (size_t b = 0; b < (size_t) numBands; ++b)
                made[b] = own (c.made[b]);
            applyInit (made);
            break;
        }
        case Change::none:
        default:
            break;
    }
    // Whatever was not installed (a filter for a change that no longer applies).
    for (auto*& f : c.made)
        retire (own (f));
    retire (own (c.soloMade));
}

// Replaces whatever switch was running. Band -1 means that the whole chain is switched and not one
// band. The record is filled before the state is set, and source must stay owned elsewhere, by the
// retired list or a member, until the switch ends.
void QNEQV1::startSwitch (int band, SwitchableFilter* source, SwitchableFilter* target, int state) noexcept
{
    switchRecord.band = band;
    switchRecord.source = source;
    switchRecord.target = target;
    switchRecord.holdPosition = 0;
    crossFade.start();
    transitionState.exchange (state);
}

void QNEQV1::installBandFilter (int b, std::unique_ptr<RBJFilter> filter)
{
    auto& slot = bandFilters[(size_t) b];
    const bool working = std::find (workingIndices.begin(), workingIndices.end(), b) != workingIndices.end();
    // No cross-fade is needed when the band cannot be heard, because a solo is live or it is not
    // in the working list, or when it has no old filter to fade from.
    if (liveSolo >= 0 || ! working || slot == nullptr)
    {
        retire (std::move (slot));
        slot = std::move (filter);
        return;
    }
    // The raw pointer stays valid after the retire: the filter only moves to the retired list,
    // which releases nothing while the state started below is not 0.
    RBJFilter* old = slot.get();
    retire (std::move (slot));
    slot = std::move (filter);
    // The working list still points at the old filter until the caller rebuilds it; the
    // switch plays the old one as the source.
    for (auto& f : workingFilters)
        if (f == old)
            f = slot.get();
    startSwitch (b, old, slot.get(), 1);
    logLine ("updateFilter, fst:%d", 1);
}

void QNEQV1::installSoloFilter (std::unique_ptr<RBJFilter> filter)
{
    if (filter == nullptr)
        return;
    // With no earlier solo filter there is nothing to fade from, so the new one is simply stored.
    if (soloFilter == nullptr)
    {
        soloFilter = std::move (filter);
        return;
    }
    RBJFilter* old = soloFilter.get();
    retire (std::move (soloFilter));
    soloFilter = std::move (filter);
    startSwitch (-1, old, soloFilter.get(), 4);
    logLine ("updateSolo, fst:%d", 4);
}

void QNEQV1::updateSoloFilterParameters (int b) noexcept
{
    // Only the soloed band shapes the solo filter, which is redesigned in place here without
    // starting a transition.
    if (b != liveSolo || soloFilter == nullptr)
        return;
    const int type = bandTypes[(size_t) b].load();
    const float f = bandFrequencies[(size_t) b].load();
    if (type == 0 || type == 1 || type == 3 || type == 4)
    {
        if (auto* lh = dynamic_cast<LHPassFilter*> (soloFilter.get()))
            lh->prepare (sampleRate, f, 6, 1.0f);
    }
    else if (type == 2)
    {
        if (auto* bp = dynamic_cast<BandPassFilter*> (soloFilter.get()))
        {
            // Same edges as in createSoloFilter, so the width follows Q: f = 1000 with q = 2 gives
            // 781 to 1281, a width of 500.
            const float q = bandQs[(size_t) b].load();
            const float fq = f / q;
            const float lo = (std::sqrt (fq * fq + 4.0f * f * f) - fq) / 2.0f;
            const float hi = std::min (f * f / lo, 20000.0f);
            bp->prepareBand (sampleRate, (lo + hi) / 2.0f, hi - lo, 6);
        }
    }
}

void QNEQV1::fadeOutWorkingInstance (int b) noexcept
{
    if (workingFilters.empty())
    {
        // With no working filters there is nothing to fade, and any transition still marked as
        // running is ended.
        transitionState.exchange (0);
        return;
    }
    const auto it = std::find (workingIndices.begin(), workingIndices.end(), b);
    if (it == workingIndices.end())
        return;
    // The copy still contains the leaving band. If bands 0, 2 and 5 work and 2 leaves, the copy
    // holds three filters, position is 1 and the working list becomes 0 and 5. The position must
    // be taken before the rebuild, which clears workingIndices.
    fadeOutRecord.list.assign (workingFilters.begin(), workingFilters.end());
    fadeOutRecord.position = (int) (it - workingIndices.begin());
    doUpdateWorkingFiltersList_();
    crossFade.start();
    transitionState.exchange (6);
    logLine ("fadeout, fst:%d", 6);
}

//==============================================================================
namespace
{
    /** Stores value, truncated and held within lo..hi; false when that is already stored. */
    bool storeBandChoice (std::atomic<int>& stored, float value, int lo, int hi) noexcept
    {
        // Truncation comes before the clamp: for 0..4, 2.9 is stored as 2 and 7.9 as 4. The
        // comparison uses the held value, so 7.9 counts as unchanged when 4 is stored.
        const int v = std::clamp ((int) value, lo, hi);
        if (v == stored.load())
            return false;
        stored = v;
        return true;
    }
} // namespace

void QNEQV1::setParam (int b, int type, float value)
{
    if (b < 0 || b >= numBands)
        return;
    const auto ub = (size_t) b;
    switch (type)
    {
        case eqType:
        {
            if (! storeBandChoice (bandTypes[ub], value, 0, 4))
                return;
            logParam ("type", value, b);
            if (! initialised.load())
                return;
            Change change;
            change.kind = Change::type;
            change.band = b;
            change.made[ub] = createFilter (b).release();
            // The solo filter's kind depends on the band's type, so a soloed band needs a new one
            // along with its band filter.
            change.soloMade = b == soloIndex.load() ? createSoloFilter (b).release() : nullptr;
            post (change);
            break;
        }
        case eqQ:
        case eqGain:
        {
            auto& stored = type == eqQ ? bandQs[ub] : bandGains[ub];
            // Infinite and NaN values are refused, and so is a move of 0.01 or less, which spares
            // a redesign for changes that small.
            if (! std::isfinite (value) || ! (std::abs (value - stored.load()) > 0.01f))
                return;
            stored = value;
            logParam (type == eqQ ? "Q" : "gain", value, b);
            if (! initialised.load())
                return;
            // A filter still in the queue was built with the older value and would later replace
            // the one altered here, so the queue is applied first. This makes the caller the
            // queue's reader, the part process plays for a block, so the two must not run at the
            // same time.
            applyPendingChanges();
            auto* filter = bandFilters[ub].get();
            const int bandType = bandTypes[ub].load();
            if (auto* lh = dynamic_cast<LHPassFilter*> (filter))
            {
                if (type == eqQ)
                    lh->setDesignParameter (Dsp::idQ, value);
            }
            else if (auto* biquad = dynamic_cast<BiquadFilter*> (filter))
            {
                biquad->prepare ((RBJFilterType) std::clamp (bandType, 1, 3), sampleRate, bandFrequencies[ub].load(),
                                 bandQs[ub].load(), bandGains[ub].load());
                // Of the solo filters only type 2's band pass depends on Q.
                if (type == eqQ && bandType == 2)
                    updateSoloFilterParameters (b);
            }
            break;
        }
        case eqOrder:
        {
            if (! storeBandChoice (bandOrders[ub], value, 1, 6))
                return;
            logParam ("order", value, b);
            const int bandType = bandTypes[ub].load();
            // The other types have no order. The value is stored all the same, and createFilter
            // uses it if the band later becomes type 0 or 4.
            if (! initialised.load() || (bandType != 0 && bandType != 4))
                return;
            Change change;
            change.kind = Change::order;
            change.band = b;
            change.made[ub] = createFilter (b).release();
            post (change);
            break;
        }
        case eqFrequency:
        {
            if (! std::isfinite (value))
                return;
            // Clamped before the comparison, so 25000 changes nothing when 20000 is already
            // stored.
            const float v = std::clamp (value, 20.0f, 20000.0f);
            if (! (std::abs (v - bandFrequencies[ub].load()) > 0.1f))
                return;
            bandFrequencies[ub] = v;
            logParam ("frequency", v, b);
            if (! initialised.load())
                return;
            applyPendingChanges();
            auto* filter = bandFilters[ub].get();
            if (auto* lh = dynamic_cast<LHPassFilter*> (filter))
                lh->setDesignParameter (Dsp::idFrequency, v);
            else if (auto* biquad = dynamic_cast<BiquadFilter*> (filter))
                biquad->prepare ((RBJFilterType) std::clamp (bandTypes[ub].load(), 1, 3), sampleRate, v,
                                 bandQs[ub].load(), bandGains[ub].load());
            updateSoloFilterParameters (b);
            break;
        }
        case eqActivated:
        case eqEnabled:
        {
            const bool on = value > 0.5f;
            auto& bit = type == eqActivated ? bandActivated[ub] : bandEnabled[ub];
            if (on == bit.load())
                return;
            bit = on;
            logParam (type == eqActivated ? "activated" : "enabled", value, b);
            Change change;
            change.band = b;
            change.activated = bandActivated[ub].load();
            change.enabled = bandEnabled[ub].load();
            if (! initialised.load())
            {
                // Nothing plays yet: the switches alone reach the audio thread.
                change.kind = Change::switches;
                post (change);
                return;
            }
            // A band works only with both switches on, so the state of the other one decides
            // whether this change can be heard.
            const bool other = type == eqActivated ? change.enabled : change.activated;
            if (! on)
            {
                // The order matters: bandLeft takes the band out of the working list first, and
                // the solo change then fades from the solo filter to that list.
                if (b == soloIndex.load())
                {
                    change.kind = Change::bandLeft;
                    post (change);
                    setSoloInstanceIndex (-1);
                    return;
                }
                // A band that was not working has nothing to fade: only the switches.
                change.kind = ! other ? Change::switches : type == eqActivated ? Change::activate : Change::enable;
                post (change);
            }
            else if (type == eqActivated)
            {
                if (! other)
                {
                    change.kind = Change::switches;
                    post (change);
                    return;
                }
                change.kind = Change::activate;
                // Activating builds a fresh filter from the current settings, while enabling
                // further down carries none and reuses the one in the band's slot.
                change.made[ub] = createFilter (b).release();
                change.soloMade = b == soloIndex.load() ? createSoloFilter (b).release() : nullptr;
                post (change);
            }
            else
            {
                change.kind = Change::enable;
                post (change);
            }
            break;
        }
        default:
            break;
    }
}

// Stores up to three values and posts a single change without a filter; reshapeBand reads the
// atomics when it is applied, so several calls before one block all end at the latest values. A
// NaN or infinite argument leaves that setting alone.
void QNEQV1::setBandShape (int b, float frequency, float q, float gain)
{
    if (b < 0 || b >= numBands)
        return;
    const auto ub = (size_t) b;
    bool changed = false;
    if (std::isfinite (frequency))
    {
        const float v = std::clamp (frequency, 20.0f, 20000.0f);
        if (std::abs (v - bandFrequencies[ub].load()) > 0.1f)
        {
            bandFrequencies[ub] = v;
            logParam ("frequency", v, b);
            changed = true;
        }
    }
    for (auto [value, stored, name] : { std::tuple { q, &bandQs[ub], "Q" }, std::tuple { gain, &bandGains[ub], "gain" } })
        if (std::isfinite (value) && std::abs (value - stored->load()) > 0.01f)
        {
            *stored = value;
            logParam (name, value, b);
            changed = true;
        }
    if (! changed || ! initialised.load())
        return;
    Change change;
    change.kind = Change::shape;
    change.band = b;
    post (change);
}

void QNEQV1::reshapeBand (int b) noexcept
{
    const auto ub = (size_t) b;
    auto* filter = bandFilters[ub].get();
    // The filter is redesigned in place, without a cross-fade. An empty slot fails both casts and
    // nothing happens to it.
    if (auto* lh = dynamic_cast<LHPassFilter*> (filter))
    {
        lh->setDesignParameter (Dsp::idFrequency, bandFrequencies[ub].load());
        lh->setDesignParameter (Dsp::idQ, bandQs[ub].load());
    }
    else if (auto* biquad = dynamic_cast<BiquadFilter*> (filter))
        biquad->prepare ((RBJFilterType) std::clamp (bandTypes[ub].load(), 1, 3), sampleRate, bandFrequencies[ub].load(),
                         bandQs[ub].load(), bandGains[ub].load());
    updateSoloFilterParameters (b);
}

void QNEQV1::setSoloInstanceIndex (int i)
{
    if (i == soloIndex.load())
        return;
    Change change;
    change.kind = Change::solo;
    change.band = i;
    // A negative index switches solo off and one past the last band is ignored. The new index is
    // stored only once a solo filter exists for it.
    if (i >= 0 && i < numBands)
    {
        change.soloMade = createSoloFilter (i).release();
        if (change.soloMade == nullptr)
            return;
    }
    else if (i >= numBands)
        return;
    soloIndex = i < 0 ? -1 : i;
    post (change);
}

void QNEQV1::applySolo (int i, std::unique_ptr<RBJFilter> made) noexcept
{
    if (i < 0)
    {
        if (liveSolo < 0)
            return;
        // The solo filter is not retired: it stays in its member as the source of the fade and is
        // retired when the next solo replaces it.
        liveSolo = -1;
        if (soloFilter != nullptr)
        {
            startSwitch (-1, soloFilter.get(), &workingWrapper, 3);
            logLine ("set solo index:%dfst:%d, switching from solo filter to working filters", i, 3);
        }
        return;
    }
    // Without a filter the solo stays as it was, and liveSolo is not touched.
    if (made == nullptr)
        return;
    if (liveSolo < 0)
    {
        // This is the filter left over from the previous solo, which may still be the source of a
        // fade back; retiring it keeps it alive until then.
        retire (std::move (soloFilter));
        soloFilter = std::move (made);
        startSwitch (-1, &workingWrapper, soloFilter.get(), 2);
        logLine ("set solo index:%dfst:%d, switching from working filters to solo filter", i, 2);
    }
    else
    {
        RBJFilter* old = soloFilter.get();
        retire (std::move (soloFilter));
        soloFilter = std::move (made);
        if (old != nullptr)
            startSwitch (-1, old, soloFilter.get(), 4);
        logLine ("set solo index:%dfst:%d, switching from solo filter to solo filter", i, 4);
    }
    liveSolo = i;
}

void QNEQV1::init()
{
    Change change;
    change.kind = Change::reinit;
    for (int b = 0; b < numBands; ++b)
        change.made[(size_t) b] = createFilter (b).release();
    // Cleared on the requesting side here; applyInit clears liveSolo when the change is applied.
    soloIndex = -1;
    post (change);
}

void QNEQV1::applyInit (std::array<std::unique_ptr<RBJFilter>, numBands>& made) noexcept
{
    int state = 5;
    if (liveSolo < 0)
    {
        // The old pointers are copied before their filters are retired below, so the old chain can
        // go on playing as the source while the new one takes over.
        retiredWorkingList.assign (workingFilters.begin(), workingFilters.end());
    }
    else
    {
        liveSolo = -1;
        retiredWorkingList.clear();
        // With a solo live, the solo filter was the only one heard, so it alone forms the old
        // chain and the state becomes 3 instead of 5.
        if (soloFilter != nullptr)
            retiredWorkingList.push_back (soloFilter.get());
        retire (std::move (soloFilter));
        state = 3;
    }
    for (int b = 0; b < numBands; ++b)
    {
        retire (std::move (bandFilters[(size_t) b]));
        bandFilters[(size_t) b] = std::move (made[(size_t) b]);
    }
    doUpdateWorkingFiltersList_();
    startSwitch (-1, &retiredWrapper, &workingWrapper, state);
    logLine ("init, fst:%d", state);
}

void QNEQV1::fadeInWorkingInstances() noexcept
{
    // Applied first so that the filters prepared here are the newest. A transition these changes
    // start is replaced by the fade-in below.
    applyPendingChanges();
    for (auto* f : workingFilters)
        f->reset();
    if (liveSolo < 0 || soloFilter == nullptr)
    {
        fadeInRecord.list = &workingFilters;
        fadeInRecord.single = nullptr;
    }
    else
    {
        soloFilter->reset();
        fadeInRecord.list = nullptr;
        fadeInRecord.single = soloFilter.get();
    }
    crossFade.start();
    transitionState.exchange (7);
}

void QNEQV1::startFadeOut() noexcept
{
    applyPendingChanges();
    if (liveSolo < 0 || soloFilter == nullptr)
    {
        startSwitch (-1, &workingWrapper, &emptyWrapper, 5);
        logLine ("fadeout, fst:%d, from working filters to none", 5);
    }
    else
    {
        startSwitch (-1, soloFilter.get(), &emptyWrapper, 3);
        logLine ("fadeout, fst:%d, from solo filter to none", 3);
    }
    // Keeps process running after isOn goes false; without it the sound would jump to unfiltered
    // in the middle of the fade. switchStep clears it when the fade has ended.
    fadingOut = true;
}

//==============================================================================
void QNEQV1::runFilter (SwitchableFilter& f, float* const* channels, int numChannels, int n) noexcept
{
    // In mono the second pointer may be null, so only the first channel is touched.
    if (numChannels >= 2)
        f.process (n, channels);
    else
        f.processMono (n, channels[0]);
}

int QNEQV1::crossfadeInto (float* const* channels, WorkBuffers& copy, int numChannels, int start, int m) noexcept
{
    // channels holds the sound being left and copy the one being faded to. Both channels mix from
    // the same position, which therefore moves on only once, after the loop. A negative position
    // means the fade is over, and nothing is then counted.
    const int p = crossFade.position.load();
    int k = 0;
    for (int c = 0; c < numChannels; ++c)
        k = crossFade.mixChannel (copy.get (c) + start, channels[c] + start, m, std::max (0, p));
    if (p < 0)
        k = 0;
    crossFade.advance (k);
    return k;
}

void QNEQV1::switchStep (float* const* channels, int numChannels, int n) noexcept
{
    auto& r = switchRecord;
    // Source and target need the same input, so it is copied before the source works on channels
    // in place. A null target leaves the copy unfiltered.
    const auto copies = r.work.copyFrom (channels, numChannels, n);
    if (r.target != nullptr)
        runFilter (*r.target, copies.data(), numChannels, n);
    if (r.source != nullptr)
        runFilter (*r.source, channels, numChannels, n);

    int start = 0;
    // During the hold both filters run but only the source is heard, which gives the new filter
    // time to settle. Were holdLength 1000 with blocks of 300, three blocks would bring the
    // position to 900, and the fourth would start mixing at sample 100.
    if (r.holdPosition >= 0)
    {
        crossFade.position.store (0);
        if (r.holdPosition + n < holdLength)
        {
            r.holdPosition += n;
            return;
        }
        start = holdLength - r.holdPosition;
        r.holdPosition = -1;
    }
    crossfadeInto (channels, r.work, numChannels, start, n - start);
    if (crossFade.position.load() < 0)
    {
        // The pointers are dropped before the state returns to 0, since from then on
        // releaseRetired may hand the old filter over for deletion.
        r.source = r.target = nullptr;
        transitionState.exchange (0);
        fadingOut = false;
        logLine ("switching finished, fst:%d in %s mode", 0, numChannels >= 2 ? "Stereo" : "Mono");
    }
}

void QNEQV1::fadeOutStep (float* const* channels, int numChannels, int n) noexcept
{
    auto& f = fadeOutRecord;
    f.work.ensure (n);
    // The other bands run first, their result is copied as the sound without the leaving band, and
    // that band then runs last on channels. With bands 0, 2 and 5 and 2 leaving, the order is 0,
    // 5, copy, 2.
    for (int k = 0; k < (int) f.list.size(); ++k)
        if (k != f.position)
            runFilter (*f.list[(size_t) k], channels, numChannels, n);
    for (int c = 0; c < numChannels; ++c)
        std::copy (channels[c], channels[c] + n, f.work.get (c));
    if (f.position >= 0 && f.position < (int) f.list.size())
        runFilter (*f.list[(size_t) f.position], channels, numChannels, n);
    crossfadeInto (channels, f.work, numChannels, 0, n);
    if (crossFade.position.load() < 0)
    {
        transitionState.exchange (0);
        fadingOut = false;
    }
}

void QNEQV1::fadeInStep (float* const* channels, int numChannels, int n) noexcept
{
    // channels stays unfiltered and the filters run on the copy, so the fade goes from the plain
    // input to the filtered sound.
    auto& f = fadeInRecord;
    const auto copies = f.work.copyFrom (channels, numChannels, n);
    if (f.single != nullptr)
        runFilter (*f.single, copies.data(), numChannels, n);
    else if (f.list != nullptr)
        for (auto* filter : *f.list)
            runFilter (*filter, copies.data(), numChannels, n);
    crossfadeInto (channels, f.work, numChannels, 0, n);
    if (crossFade.position.load() < 0)
        transitionState.exchange (0);
}

void QNEQV1::process (juce::dsp::AudioBlock<float>& block) noexcept
{
    // Done even when the equaliser is off, so the queue keeps emptying and the filters are up to
    // date when it is switched on.
    applyPendingChanges();
    if (! isOn.load() && ! fadingOut.load())
        return;
    const int n = (int) block.getNumSamples();
    // Channels beyond the second do not pass through the filters.
    const int numChannels = std::min (2, (int) block.getNumChannels());
    if (n <= 0 || numChannels <= 0)
        return;
    const bool history = historyEnabled.load();
    if (history)
        updateHistory (block, true);
    {
        float* channels[2] = { block.getChannelPointer (0), numChannels > 1 ? block.getChannelPointer (1) : nullptr };
        switch (transitionState.load())
        {
            case 0:
                // A live solo replaces the whole working chain; the bands are not heard behind it.
                if (liveSolo >= 0 && soloFilter != nullptr)
                    runFilter (*soloFilter, channels, numChannels, n);
                else
                    for (auto* f : workingFilters)
                        runFilter (*f, channels, numChannels, n);
                break;
            case 1:
                // The working list already holds the band's new filter, so that band is skipped
                // here and switchStep plays its old and new filters after the others.
                for (size_t k = 0; k < workingFilters.size(); ++k)
                    if (workingIndices[k] != switchRecord.band)
                        runFilter (*workingFilters[k], channels, numChannels, n);
                switchStep (channels, numChannels, n);
                break;
            case 2:
            case 3:
            case 4:
            case 5:
                switchStep (channels, numChannels, n);
                break;
            case 6:
                fadeOutStep (channels, numChannels, n);
                break;
            case 7:
                fadeInStep (channels, numChannels, n);
                break;
            default:
                break;
        }
        // The output levels are taken as the gain is applied.
        scaleOutput (block, outputGain.load(), history);
    }
    // Called again after the transition step, so filters whose fade ended in this block are let go
    // now and not at the next one.
    releaseRetired();
    if (history)
        collectSpectrum (block, false);
}

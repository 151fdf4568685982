/*
 * Keeps a three-channel amp model whose channels may be built long after its settings arrive.
 * Knobs, modes and the channel index live in atomics that act as a mirror: setters write the
 * mirror first and then the channel, if it is built. makeChannels() reads the mirror, so earlier
 * settings are not lost. Triode tables come from a cache shared between models and are demanded on
 * selection, on waiting or on playing.
 */
#include "QNZuvazaAmpDouble.h"

#include "circuit/DualRectifierCh1.h"
#include "circuit/DualRectifierCh2.h"
#include "circuit/DualRectifierCh3.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{
    /** The one table cache of the process, alive while any model holds it. */
    std::shared_ptr<QNTriodeTableCache> sharedTableCache()
    {
        // The weak pointer does not keep the cache alive by itself, and the mutex makes lookup and
        // creation one step, so two models constructed at once still share one cache.
        static std::mutex lock;
        static std::weak_ptr<QNTriodeTableCache> current;
        const std::lock_guard<std::mutex> guard (lock);
        auto cache = current.lock();
        if (cache == nullptr)
        {
            cache = std::make_shared<QNTriodeTableCache>();
            // Most instances never play this model: its tables are read (or solved) once one does.
            cache->setOnDemand (true);
            current = cache;
        }
        return cache;
    }
} // namespace

QNZuvazaAmpDouble::QNZuvazaAmpDouble (Build when) : QNZuvazaAmpDouble (sharedTableCache(), when) {}

QNZuvazaAmpDouble::QNZuvazaAmpDouble (std::shared_ptr<QNTriodeTableCache> tableCache, Build when)
    : cache (std::move (tableCache)), buildWhen (when)
{
    // The switcher joins the children on the audio thread when it arrives from the builder.
    children.reserve (1);
    // The defaults must be in the mirror before the build below reads it.
    for (auto& channelKnobs : knobs)
        for (int k = 0; k < (int) channelKnobs.size(); ++k)
            channelKnobs[(size_t) k].store (k == Knob::gainKnob ? 10.0f : 5.0f);
    for (auto& m : modes)
        m.store (0);
    if (when == Build::now)
        build (sampleRate);
}

std::atomic<int> QNZuvazaAmpDouble::selectedModels { 0 };

void QNZuvazaAmpDouble::setSelected (bool isSelected)
{
    // Repeated calls change nothing, so each model adds at most one to the count, and the
    // destructor can deselect without checking.
    if (isSelected == selected)
        return;
    selected = isSelected;
    selectedModels.fetch_add (isSelected ? 1 : -1);
    // Chosen before the first block: the tables come now, not at the first note.
    if (isSelected && cache != nullptr)
        cache->demand();
}

bool QNZuvazaAmpDouble::waitForTables (int timeoutMs)
{
    if (cache == nullptr)
        return true;
    // The tables are loaded on demand, so they are requested before the wait.
    cache->demand();
    return cache->waitUntilIdle (timeoutMs);
}

// Replays the mirror into channels that already exist. A knob moved after makeChannels() read the
// mirror, but before isBuilt() turned true, is held only there. The channels and the switcher must
// exist, as they are dereferenced unchecked.
void QNZuvazaAmpDouble::catchUp() noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto& ch = *channels[(size_t) c];
        for (int k = 0; k < MesaDouble3CH::DualRectifierChannel::numKnobs; ++k)
            ch.knob ((Knob) k).setValue (knobs[(size_t) c][(size_t) k].load());
        ch.setMode (modes[(size_t) c].load());
    }
    switcher->selectNode (channelIndex.load());
}

// Here channels and numChannels are the audio buffers and their count, hiding the amp channels of
// the same name.
void QNZuvazaAmpDouble::playBuilt (int numSamples, float* const* channels, int numChannels)
{
    if (cache != nullptr)
        cache->demandFromAudioThread();
    processChildren (numSamples, channels, numChannels);
}

QNZuvazaAmpDouble::~QNZuvazaAmpDouble()
{
    // The builder stops first because its job works on this object. Then users go before what they
    // point to: the child list, the switcher, and last the channels.
    partBuild.stop();
    setSelected (false);
    children.clear();
    switcher.reset();
    for (auto& c : channels)
        c.reset();
}

void QNZuvazaAmpDouble::build (float rate)
{
    buildHere ([this, rate] { makeChannels (rate); });
}

void QNZuvazaAmpDouble::makeChannels (float rate)
{
    using namespace MesaDouble3CH;
    // The old switcher holds raw pointers to the channels replaced below, so it goes first.
    switcher.reset();
    channels[2] = std::make_unique<DualRectifierCh3> (rate, cache.get());
    channels[1] = std::make_unique<DualRectifierCh2> (rate, cache.get());
    channels[0] = std::make_unique<DualRectifierCh1> (rate, cache.get());
    for (int c = 0; c < numChannels; ++c)
        applyMirror (c);

    // The order of the nodes makes a node's index equal to the channel index, 0 to 2.
    std::vector<AmpProcessor*> nodes;
    for (auto& c : channels)
        nodes.push_back (c.get());
    switcher = std::make_unique<SwitchableNodes> (nodes);
    switcher->setSampleRate (rate);
    switcher->selectNode (channelIndex.load());
    switcher->applyPendingSelection();
}

void QNZuvazaAmpDouble::applyMirror (int c)
{
    auto& ch = *channels[(size_t) c];
    for (int k = 0; k < MesaDouble3CH::DualRectifierChannel::numKnobs; ++k)
        ch.knob ((Knob) k).setValue (knobs[(size_t) c][(size_t) k].load());
    ch.setMode (modes[(size_t) c].load());
    // Comes last so that it acts on the knobs and mode just set; catchUp() leaves this step out.
    ch.settleGains();
}

void QNZuvazaAmpDouble::setSampleRate (float rate)
{
    if (! (rate > 0.0f))
        return;
    // A build under way finishes before the rate moves (no audio plays here).
    partBuild.waitWhileBuilding();
    // At audio rates this tolerance amounts to equality, as neighbouring floats near 44100 are
    // about 0.004 apart. An unchanged rate keeps the built channels.
    if (isBuilt() && std::abs (rate - sampleRate) <= 1.1920929e-7f)
        return;
    // Set before the deferred job is handed over, since that job reads the member, not the
    // argument.
    sampleRate = rate;
    if (isBuilt() || buildWhen != Build::whenSelected || selected)
        build (rate);
    else
        partBuild.start ([this] { makeChannels (sampleRate); });
}

void QNZuvazaAmpDouble::setChannelIndex (float value)
{
    if (std::isnan (value))
        return;
    // Limited first, then truncated: 1.9 selects channel 1 and 7 selects channel 2. NaN has to be
    // rejected earlier, as casting it to int is undefined.
    const int index = (int) juce::jlimit (0.0f, 2.0f, value);
    channelIndex.store (index);
    if (isBuilt())
        switcher->selectNode (index);
}

void QNZuvazaAmpDouble::setKnob (int c, Knob k, float value)
{
    if (std::isnan (value) || c < 0 || c >= numChannels || k < 0 || k >= MesaDouble3CH::DualRectifierChannel::numKnobs)
        return;
    value = juce::jlimit (0.0f, 10.0f, value);
    knobs[(size_t) c][(size_t) k].store (value);
    if (auto* ch = isBuilt() ? channels[(size_t) c].get() : nullptr)
        ch->knob (k).setValue (value);
}

void QNZuvazaAmpDouble::setMode (int c, float value)
{
    if (std::isnan (value) || c < 0 || c >= numChannels)
        return;
    // The first channel has modes 0 and 1, the others 0 to 2, so a request for 2 on the first
    // gives 1.
    const int mode = (int) juce::jlimit (0.0f, c == 0 ? 1.0f : 2.0f, value);
    modes[(size_t) c].store (mode);
    if (auto* ch = isBuilt() ? channels[(size_t) c].get() : nullptr)
        ch->setMode (mode);
}

int QNZuvazaAmpDouble::getMode (int c) const noexcept
{
    // Answers from the mirror, so it works before the build; an unknown channel gives 0, which is
    // also a valid mode.
    return c >= 0 && c < numChannels ? modes[(size_t) c].load() : 0;
}

float QNZuvazaAmpDouble::getKnob (int c, Knob k) const noexcept
{
    if (c < 0 || c >= numChannels || k < 0 || k >= MesaDouble3CH::DualRectifierChannel::numKnobs)
        return 0.0f;
    return knobs[(size_t) c][(size_t) k].load();
}

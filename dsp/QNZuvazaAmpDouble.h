#pragma once

#include "QNLateBuiltAmp.h"
#include "circuit/DualRectifierChannel.h"
#include "circuit/QNTriodeTableCache.h"

#include <array>
#include <atomic>
#include <memory>

/** "Mesa Double": the three circuit-level channels behind a channel switch
    (settled change: 0.1 s warm-up, 0.1 s crossfade, at the running rate).

    The model keeps a mirror of every knob, mode and the channel index
    (starting at the parameter defaults: gain 10, other knobs 5, modes 0,
    channel 3) so that a change of rate can build new channels at the new rate
    and give them the same settings; the new channels start settled (gains at
    their levels, stages warmed up), and their triode tables are requested
    from the process-wide cache at the new rate (built in the background when
    missing; the stages solve directly until then). The process-wide cache
    reads or builds nothing until a model is selected or plays.

    A model built when selected leaves its channels unbuilt until the stage
    selects it: at the rate, when the stored model is it; while playing, a
    block that finds the channels missing renders silence and asks the
    model's builder thread for them, and the first block after they are in
    plays them (with the mirror as it is then). Rendering offline waits for
    them with waitForBuild().

    Threading: built and setSampleRate() on the preparing thread (allocates,
    never while processing); process() and reset() on the audio thread; the
    operations (channel, knob, mode) from any one control thread: the mirror
    is atomic and the channels take the values through atomics and ramps. The
    builder thread builds the channels alone and hands them over through an
    atomic flag; the audio thread never waits for it. */
class QNZuvazaAmpDouble : public QNLateBuiltAmp
{
public:
    using Knob = MesaDouble3CH::DualRectifierChannel::Knob;
    static constexpr int numChannels = 3;

    /** The model on the process-wide table cache. */
    explicit QNZuvazaAmpDouble (Build when = Build::now);
    /** The model on a given cache, or none (every triode sample solved directly). */
    explicit QNZuvazaAmpDouble (std::shared_ptr<QNTriodeTableCache> cache, Build when = Build::now);
    ~QNZuvazaAmpDouble() override;

    /** Rebuilds the channels at a changed rate with the mirror re-applied
        (builds them at any rate when they are not built yet). */
    void setSampleRate (float rate) override;
    /** Selects the channel by index 0..2 (truncated, clamped; NaN ignored). */
    void setChannelIndex (float value);
    /** Sets one knob of one channel (channel index 0..2); NaN is ignored, values are held in 0..10. */
    void setKnob (int channel, Knob knob, float value);
    /** Sets a channel's mode (truncated; clamped to 0..1 for channel 1, 0..2 for the others). */
    void setMode (int channel, float value);

    int getChannelIndex() const noexcept { return channelIndex.load(); }
    int getMode (int channel) const noexcept;
    float getKnob (int channel, Knob knob) const noexcept;

    /** Marks the model as the stage's selected amplifier, or not (preparing
        thread); selected, it asks the cache for its tables. Tools that wait
        for background work wait for the tables while any model in the
        process is selected. */
    void setSelected (bool isSelected);
    /** Rendering offline: asks for this model's tables and waits at most
        timeoutMs until the cache has them in place, so that no block of a
        render is solved directly while another render's is read from the
        tables. True when they are in. Not the audio thread of a real-time
        host. */
    bool waitForTables (int timeoutMs);
    /** How many models of the process are marked selected. */
    static int modelsSelected() noexcept { return selectedModels.load(); }

    /** The channel objects (index 0..2), for tests and benchmarks; built ones only. */
    MesaDouble3CH::DualRectifierChannel& channel (int index) noexcept { return *channels[(size_t) index]; }
    SwitchableNodes& channelSwitch() noexcept { return *switcher; }

protected:
    /** The selected channel; the first block asks the table cache for the tables. */
    void playBuilt (int numSamples, float* const* channels, int numChannels) override;
    /** The channel switch. */
    AmpProcessor* builtPart() noexcept override { return switcher.get(); }
    /** The mirror's knobs, modes and channel reach the channels. */
    void catchUp() noexcept override;

private:
    void build (float rate);
    void makeChannels (float rate);
    void applyMirror (int channel);

    std::shared_ptr<QNTriodeTableCache> cache;
    std::array<std::unique_ptr<MesaDouble3CH::DualRectifierChannel>, numChannels> channels;
    std::unique_ptr<SwitchableNodes> switcher;
    std::array<std::array<std::atomic<float>, MesaDouble3CH::DualRectifierChannel::numKnobs>, numChannels> knobs;
    std::array<std::atomic<int>, numChannels> modes;
    std::atomic<int> channelIndex { 2 };
    bool selected = false;
    const Build buildWhen;
    static std::atomic<int> selectedModels;
};

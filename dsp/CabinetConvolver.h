#pragma once

#include "CabinetResponseBank.h"
#include "ConvolutionQueue.h"
#include "QNAmpModule.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

/** The cabinet's convolution block: zero latency, processed in place, one of
    a table's responses at a time.

    Preparing for a rate takes the table's bank at that rate (shared with the
    other cabinets) and prepares the chosen response in it. A choice is taken
    over at the start of the first process() call once its response is
    prepared, which then crossfades from the old response (with its history) to
    the new one (starting from silence) over 50 ms. A response the bank does
    not hold yet is prepared on the queue's thread (a millisecond or two, the
    old response playing on meanwhile); an offline render finishes that work
    between blocks (QNConvolutionLoads). A choice made during a crossfade waits
    for its end; of several, the last one counts.

    Threading: construction, destruction and prepare() allocate (preparation
    time, no process() running). load() on the thread that owns the cabinet's
    settings, the audio thread included: lock-free, no allocation. process()
    and reset() on the audio thread: no allocation, no lock. */
class CabinetConvolver : public AmpProcessor,
                         private ConvolutionQueue::Client
{
public:
    /** table: count responses that outlive this block; queue: the thread that prepares
        responses chosen after prepare() (it outlives this block). Entry 0 stands chosen. */
    CabinetConvolver (const CabinetResponse* table, int count, ConvolutionQueue& queue);
    ~CabinetConvolver() override;

    /** Chooses entry index (clamped to the table). */
    void load (int index);
    /** Takes the bank for the processing's sample rate and starts from silence with the
        entry chosen last in place. Preparation time. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the history and ends a crossfade; a choice still waiting stays. */
    void reset() override;

    /** The chosen entry's file bytes (not owned: embedded data). */
    const void* responseData = nullptr;
    /** Its size in bytes. */
    int responseSize = 0;
    /** Largest chunk one crossfade step handles. */
    int blockSize = 512;

protected:
    /** In place, in chunks of at most blockSize; n < 1 does nothing. */
    void processChannels (int numSamples, float* const* channels, int numChannels) noexcept override;

private:
    void startCrossfade (int index) noexcept;
    /** Prepares the response last asked for in the bank (the queue's thread). */
    void serveRequests() override;

    const CabinetResponse* table;
    const int count;
    ConvolutionQueue& queue;
    std::shared_ptr<const CabinetResponseBank> bank;
    /** Guards bank between prepare() and the queue's thread (never taken on the audio thread). */
    std::mutex bankLock;
    /** The entry to prepare on the queue's thread, or -1. */
    std::atomic<int> wanted { -1 };
    CabinetPartitionedConvolver engines[2];
    /** Which engine plays the current response; the other fades the previous one out. */
    int current = 0;
    int currentIndex = 0;
    int previousIndex = 0;
    int chosen = 0;
    std::atomic<int> pending { -1 };
    juce::SmoothedValue<float> fade { 1.0f };
    std::vector<float> ramp;
    std::vector<float> fadeOut[2];
};

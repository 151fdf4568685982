// Two plug-in instances playing on two audio threads at once while a third
// thread loads reverb responses into both: each instance's convolutions post
// to that instance's own message queue, so no queue ever takes commands from
// two threads at a time (run under ThreadSanitizer).

#include <gtest/gtest.h>

#include "QNFxModuleV1.h"
#include "QNGDspSettings.h"
#include "QNGParameterRowNames.h"
#include "QNMicCab.h"
#include "QNParameterList.h"
#include "QNZuvazaAmpModule.h"
#include "support/StoredParameterRows.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
/** What one plug-in instance owns of the convolution path, in the processor's
    order: the queue first, so that it outlives the rack and the stage. */
struct QueueTestInstance
{
    ConvolutionQueue queue;
    StoredParameterRows rows;
    QNGDspSettings settings { rows };
    QNFxModuleV1 rack { &settings, &queue };
    QNZuvazaAmpModule stage { nullptr, QNZuvazaAmpDouble::Build::now, &queue };

    QueueTestInstance()
    {
        rows.setParameter (QNGRow::fxBypassed, 1.0f);
        rack.reInit (44100.0);
        rack.reverb.setOn (true);
        stage.setEnabled (true);
    }

    /** One 512-sample block through the stage and the rack; true when the output is finite. */
    bool play (std::vector<float>& left, std::vector<float>& right)
    {
        float* channels[2] = { left.data(), right.data() };
        stage.process ((int) left.size(), channels);
        juce::dsp::AudioBlock<float> block (channels, 2, left.size());
        juce::dsp::ProcessContextReplacing<float> context (block);
        rack.processBlock (context);
        for (size_t i = 0; i < left.size(); ++i)
            if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
                return false;
        return true;
    }
};
} // namespace

TEST (ConvolutionQueueThreads, TwoInstancesPlayWhileAThirdThreadLoadsResponsesIntoBoth)
{
    std::array<std::unique_ptr<QueueTestInstance>, 2> instances;
    for (auto& instance : instances)
        instance = std::make_unique<QueueTestInstance>();

    std::atomic<bool> done { false };
    std::atomic<int> rounds { 0 };
    // Response changes come from a thread of their own (a preset or editor
    // thread); the reverb hands each new response to its audio thread.
    std::thread loader ([&]
    {
        for (int round = 0; ! done.load(); ++round)
        {
            for (auto& instance : instances)
                instance->rack.reverb.setResponseIndex (round % 4);
            rounds = round + 1;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    // Each audio thread also switches its instance's cabinet, as the stage's
    // row handlers do on the audio thread: new engines are installed and the
    // previous ones handed to the queue to be freed.
    std::array<std::atomic<bool>, 2> finite { true, true };
    auto audio = [&] (QueueTestInstance& instance, std::atomic<bool>& allFinite)
    {
        std::vector<float> left (512), right (512);
        juce::Random random (7);
        for (int block = 0; block < 400 || rounds.load() < 8; ++block)
        {
            for (size_t i = 0; i < left.size(); ++i)
                left[i] = right[i] = 0.2f * (random.nextFloat() - 0.5f);
            if (block % 2 == 0)
                instance.stage.micChannel1->cabinet->setCabType ((block / 2) % 7);
            if (! instance.play (left, right))
                allFinite = false;
        }
    };
    std::thread first (audio, std::ref (*instances[0]), std::ref (finite[0]));
    std::thread second (audio, std::ref (*instances[1]), std::ref (finite[1]));
    first.join();
    second.join();
    done = true;
    loader.join();

    EXPECT_GE (rounds.load(), 8);
    for (size_t n = 0; n < instances.size(); ++n)
    {
        EXPECT_TRUE (finite[n].load()) << "instance " << n;
        EXPECT_GE (instances[n]->rack.reverb.getNumLoads(), 8) << "instance " << n;
    }
}

// The lock-free hand-off of whole values to the audio thread (chord banks,
// riffs, tab songs): the newest value wins and carries what it replaced, the
// value let go of stays alive while the consumer still uses it, and every
// value is freed once, never on the consumer's thread.

#include <gtest/gtest.h>

#include "QNHandOff.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
/** A value that counts its lives and knows whether the consumer freed it. */
struct HandOffValue
{
    static inline std::atomic<int> alive { 0 };
    static inline std::atomic<bool> freedByConsumer { false };
    static inline std::atomic<std::thread::id> consumer {};

    explicit HandOffValue (int n, unsigned m = 0) : id (n), mask (m), payload ((size_t) 64, n) { ++alive; }
    HandOffValue (HandOffValue&& other) noexcept : id (other.id), mask (other.mask), payload (std::move (other.payload)) { ++alive; }
    HandOffValue (const HandOffValue&) = delete;
    ~HandOffValue()
    {
        --alive;
        if (std::this_thread::get_id() == consumer.load())
            freedByConsumer = true;
    }

    int id;
    unsigned mask;
    std::vector<int> payload;
};

void addHandOffMasks (HandOffValue& next, const HandOffValue& waiting) { next.mask |= waiting.mask; }
} // namespace

TEST (HandOff, TheNewestPostWinsCarryingWhatItReplaced)
{
    {
        QNHandOff<HandOffValue> handOff;
        EXPECT_FALSE (handOff.take());
        EXPECT_EQ (handOff.latest(), nullptr);

        handOff.post (HandOffValue (1, 0b001), addHandOffMasks);
        handOff.post (HandOffValue (2, 0b010), addHandOffMasks);
        EXPECT_TRUE (handOff.isPending());
        EXPECT_EQ (handOff.latest()->id, 2);
        EXPECT_EQ (HandOffValue::alive.load(), 1) << "the replaced value was freed at the post";

        int seen = 0;
        const HandOffValue* before = nullptr;
        EXPECT_TRUE (handOff.take ([&] (HandOffValue& v, HandOffValue* previous) { seen = v.id; before = previous; }));
        EXPECT_EQ (seen, 2);
        EXPECT_EQ (before, nullptr);
        EXPECT_EQ (handOff.current()->mask, 0b011u);
        EXPECT_FALSE (handOff.isPending());
        EXPECT_FALSE (handOff.take()) << "nothing waits after a take";

        // Installed at once (no consumer running): it becomes the current value.
        handOff.post (HandOffValue (3, 0b100), addHandOffMasks);
        auto& installed = handOff.install (HandOffValue (4, 0b1000), addHandOffMasks);
        EXPECT_EQ (&installed, handOff.current());
        EXPECT_EQ (installed.mask, 0b1100u);
        EXPECT_EQ (handOff.latest(), &installed);
        EXPECT_FALSE (handOff.isPending());
    }
    EXPECT_EQ (HandOffValue::alive.load(), 0);
}

TEST (HandOff, TheConsumerNeitherFreesNorLosesAValue)
{
    HandOffValue::freedByConsumer = false;
    {
        QNHandOff<HandOffValue> handOff;
        std::atomic<bool> stop { false };
        std::atomic<int> takes { 0 };
        int lastSeen = 0;
        bool ordered = true, previousIntact = true;

        std::thread consumer ([&]
        {
            HandOffValue::consumer = std::this_thread::get_id();
            while (! stop.load())
                if (handOff.take ([&] (HandOffValue& v, HandOffValue* previous)
                                  {
                                      // The value let go of is still whole while the new one is set up.
                                      if (previous != nullptr)
                                          previousIntact = previousIntact && previous->payload.size() == 64
                                                           && previous->payload.back() == previous->id;
                                      ordered = ordered && v.id > lastSeen;
                                      lastSeen = v.id;
                                  }))
                    ++takes;
        });

        // Posts until the consumer took some, however the threads were scheduled.
        for (int i = 1; i <= 20000 || takes.load() < 2; ++i)
        {
            handOff.post (HandOffValue (i));
            if (i > 20000)
                std::this_thread::yield();
        }
        stop = true;
        consumer.join();
        HandOffValue::consumer = std::thread::id();

        EXPECT_TRUE (ordered) << "a take never goes back to an older value";
        EXPECT_TRUE (previousIntact);
        // The newest value always reaches the consumer.
        handOff.collect();
        handOff.take();
        EXPECT_EQ (handOff.current()->id, handOff.latest()->id);
        handOff.collect();
        EXPECT_EQ (HandOffValue::alive.load(), 1) << "only the current value is left";
    }
    EXPECT_EQ (HandOffValue::alive.load(), 0);
    EXPECT_FALSE (HandOffValue::freedByConsumer.load());
}

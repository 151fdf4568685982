/*
 * Checks the note names, the shared random generator and the pitch-ratio table of QNUtility. The
 * random tests run in a fixture that puts the generator into a known state, then step a separately
 * written generator beside it and compare the results, so a draw too many or too few on either
 * side upsets the comparisons after it. The pitch test reads ratios before and after two threads
 * fill the table, then checks single entries by index and the values computed beyond the table's
 * ends.
 */
#include <gtest/gtest.h>

#include "QNUtility.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace
{
    // The generator written out independently: xorshift over three 64-bit words.
    struct ReferenceGenerator
    {
        // The same three words that UtilityRandom::SetUp puts into the shared generator, so a
        // fresh reference starts in step with it.
        uint64_t x = 123456789, y = 362436069, z = 521288629;

        uint64_t next()
        {
            uint64_t t = x ^ (x << 16);
            t = t ^ (t >> 5);
            t = t ^ (t << 1);
            // Both old words are kept before x and y are overwritten, since z mixes t with the
            // values from before the shift.
            const uint64_t oldY = y, oldZ = z;
            x = oldY;
            y = oldZ;
            z = t ^ oldY ^ oldZ;
            return z;
        }
    };

    // Puts the shared generator at its start-up state for one test and puts
    // back whatever state the rest of the process had left it in.
    class UtilityRandom : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Read before the overwrite, as TearDown can only put back what was saved here.
            saved = QNUtility::getRandomState();
            QNUtility::setRandomState ({ 123456789u, 362436069u, 521288629u });
        }

        void TearDown() override    { QNUtility::setRandomState (saved); }

        QNUtility::RandomState saved {};
    };

TEST (Utility, NoteNames)
{
    // The octave is note / 12 - 2 and the remainder picks the name: 61 / 12 is 5 remainder 1, so
    // C#3, and 127 / 12 is 10 remainder 7, so G8.
    const std::pair<int, const char*> cases[] = {
        { 24, "C0(24)" }, { 12, "C-1(12)" }, { 23, "B-1(23)" }, { 0, "C-2(0)" }, { 11, "B-2(11)" },
        { 60, "C3(60)" }, { 61, "C#3(61)" }, { 40, "E1(40)" }, { 96, "C6(96)" }, { 127, "G8(127)" },
    };

    for (const auto& [note, name] : cases)
        EXPECT_EQ (QNUtility::getNoteName (note), name) << note;
}

TEST_F (UtilityRandom, DrawsFollowTheXorshiftSequence)
{
    ReferenceGenerator reference;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (QNUtility::nextRandom(), reference.next()) << "draw " << i;

    // The draw is the new third word of the state.
    const auto state = QNUtility::getRandomState();
    EXPECT_EQ (state.x, reference.x);
    EXPECT_EQ (state.y, reference.y);
    EXPECT_EQ (state.z, reference.z);
}

TEST_F (UtilityRandom, OffsetsUseOneDrawAndStayInRange)
{
    // One reference runs through all the ranges, so range 0, whose offset can only be 0, must
    // still use up its draws or the next range falls out of step.
    ReferenceGenerator reference;

    for (int range : { 0, 1, 5, 50, 127 })
    {
        std::vector<bool> seen ((size_t) (2 * range + 1), false);

        for (int i = 0; i < 2000; ++i)
        {
            const int offset = QNUtility::randomOffset (range);
            const auto draw = reference.next();

            // The remainder runs from 0 to 2 * range and is shifted down by range: for range 5,
            // remainder 10 gives 5 and remainder 0 gives -5.
            ASSERT_EQ (offset, (int) (draw % (uint64_t) (2 * range + 1)) - range);
            ASSERT_GE (offset, -range);
            ASSERT_LE (offset, range);
            seen[(size_t) (offset + range)] = true;
        }

        // Coverage is asked only of the narrow ranges, with at most 11 values; the wider ones
        // spread 2000 draws over 101 or 255.
        if (range <= 5)
        {
            EXPECT_TRUE (std::all_of (seen.begin(), seen.end(), [] (bool b) { return b; })) << range;
        }
    }
}

TEST_F (UtilityRandom, NegativeRangeGivesZeroAndKeepsTheSequence)
{
    ReferenceGenerator reference;
    EXPECT_EQ (QNUtility::randomOffset (-3), 0);
    // A negative range uses up a draw too, so the reference has to step before the next
    // comparison.
    reference.next();
    // The span 2 * 2147483647 + 1 = 4294967295 does not fit an int, so the expected value is
    // worked out in 64 bits and narrowed only after the subtraction.
    EXPECT_EQ (QNUtility::randomOffset (std::numeric_limits<int>::max()),
               (int) ((int64_t) (reference.next() % (2 * (uint64_t) std::numeric_limits<int>::max() + 1))
                        - std::numeric_limits<int>::max()));
}

TEST_F (UtilityRandom, ConcurrentDrawsEachTakeOneStepOfTheSequence)
{
    constexpr int drawsPerThread = 50000;
    std::vector<uint64_t> first, second;
    first.reserve (drawsPerThread);
    second.reserve (drawsPerThread);

    auto drawInto = [] (std::vector<uint64_t>& out)
    {
        for (int i = 0; i < drawsPerThread; ++i)
            out.push_back (QNUtility::nextRandom());
    };

    std::thread a (drawInto, std::ref (first));
    std::thread b (drawInto, std::ref (second));
    a.join();
    b.join();

    ReferenceGenerator reference;
    std::vector<uint64_t> expected;
    for (int i = 0; i < 2 * drawsPerThread; ++i)
        expected.push_back (reference.next());

    // Together the two threads got exactly the first 2N steps: none lost, none repeated.
    std::vector<uint64_t> all (first);
    all.insert (all.end(), second.begin(), second.end());
    // How the draws fall to the two threads differs from run to run, so both sides are sorted
    // before they are compared.
    std::sort (all.begin(), all.end());
    std::sort (expected.begin(), expected.end());
    EXPECT_TRUE (all == expected);

    EXPECT_EQ (QNUtility::getRandomState().z, reference.z);
}

TEST (Utility, PitchRatioTable)
{
    // Ratios read before the table exists equal the ones read from it afterwards.
    const float probes[] = { -24.0f, -12.0f, -0.555f, 0.0f, 0.555f, 1.0f, 7.0f, 24.0f };
    std::vector<float> before;
    for (auto s : probes)
        before.push_back (QNUtility::getPitchRatio (s));

    // Both threads ask for the fill at once; the size check below would show entries appended
    // twice.
    std::thread other ([] { QNUtility::fillPowerOf2Table(); });
    QNUtility::fillPowerOf2Table();
    other.join();

    ASSERT_TRUE (QNUtility::hasInited.load());
    // An entry stands for one cent and index 2400 for 0, so -2400 to 2400 cents take 4801 entries;
    // 3600 is an octave up, 2500 a semitone up.
    ASSERT_EQ (QNUtility::PowerOf2_.size(), 4801u);
    EXPECT_EQ (QNUtility::PowerOf2_[2400], 1.0f);
    EXPECT_EQ (QNUtility::PowerOf2_[3600], 2.0f);
    EXPECT_EQ (QNUtility::PowerOf2_[1200], 0.5f);
    EXPECT_EQ (QNUtility::PowerOf2_[0], 0.25f);
    EXPECT_EQ (QNUtility::PowerOf2_[4800], 4.0f);
    EXPECT_FLOAT_EQ (QNUtility::PowerOf2_[2500], std::pow (2.0f, 1.0f / 12.0f));
    EXPECT_FLOAT_EQ (QNUtility::PowerOf2_[4799], std::pow (2.0f, 2399.0f / 1200.0f));

    for (size_t i = 0; i < std::size (probes); ++i)
        EXPECT_EQ (QNUtility::getPitchRatio (probes[i]), before[i]) << probes[i];

    // Inside +-24 semitones: whole cents, truncated toward zero.
    EXPECT_EQ (QNUtility::getPitchRatio (0.0f), 1.0f);
    EXPECT_EQ (QNUtility::getPitchRatio (12.0f), 2.0f);
    EXPECT_EQ (QNUtility::getPitchRatio (-12.0f), 0.5f);
    EXPECT_EQ (QNUtility::getPitchRatio (24.0f), 4.0f);
    // 0.559 semitones are 55.9 cents, cut to 55, so index 2455. The negative one lands on 2400 -
    // 55 = 2345, where rounding down would give 2344.
    EXPECT_EQ (QNUtility::getPitchRatio (0.559f), QNUtility::PowerOf2_[2455]);
    EXPECT_EQ (QNUtility::getPitchRatio (-0.559f), QNUtility::PowerOf2_[2345]);

    // Outside: computed.
    EXPECT_FLOAT_EQ (QNUtility::getPitchRatio (36.0f), 8.0f);
    EXPECT_FLOAT_EQ (QNUtility::getPitchRatio (-25.0f), (float) std::pow (2.0, -25.0 / 12.0));
    EXPECT_FLOAT_EQ (QNUtility::getPitchRatio (24.5f), (float) std::pow (2.0, 24.5 / 12.0));
}
} // namespace

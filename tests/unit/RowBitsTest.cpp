#include <gtest/gtest.h>

#include "QNGRowBits.h"

#include <functional>
#include <vector>

namespace
{
std::vector<int> walk (QNGRowBits& bits, const std::function<void (QNGRow)>& alsoDo = {})
{
    std::vector<int> seen;
    bits.takeEach ([&] (QNGRow row)
    {
        seen.push_back (QNGRows::indexOf (row));
        if (alsoDo)
            alsoDo (row);
    });
    return seen;
}
} // namespace

// The dispatch's audio-thread work may mark its own row again (a handler that
// cannot finish in this block): the walk must neither lose that mark nor run
// the row twice in one block, whichever word the row lies in.
TEST (RowBits, AWalkTakesEachRowOnceInRowOrderAndLeavesRowsMarkedDuringItForTheNext)
{
    QNGRowBits bits;
    const int last = QNGRows::count - 1;
    for (int index : { 40, 3, 33, last })
        bits.mark (QNGRows::fromIndex (index));
    bits.mark (QNGRow::none);

    const auto first = walk (bits, [&] (QNGRow row)
    {
        if (QNGRows::indexOf (row) == 33)
        {
            bits.mark (QNGRows::fromIndex (3));  // in a word already taken
            bits.mark (QNGRows::fromIndex (40)); // in the word being walked
        }
    });
    EXPECT_EQ (first, (std::vector<int> { 3, 33, 40, last }));
    ASSERT_TRUE (bits.any());
    EXPECT_EQ (walk (bits), (std::vector<int> { 3, 40 }));
    EXPECT_FALSE (bits.any());
}

TEST (RowBits, TakeUnmarkAndClearTouchOnlyWhatTheyName)
{
    QNGRowBits bits;
    const auto a = QNGRows::fromIndex (31), b = QNGRows::fromIndex (32);
    bits.mark (a);
    bits.mark (b);
    EXPECT_TRUE (bits.take (a));
    EXPECT_FALSE (bits.take (a));
    EXPECT_FALSE (bits.take (QNGRow::none));
    EXPECT_TRUE (bits.any());
    bits.unmark (b);
    EXPECT_FALSE (bits.any());

    bits.mark (a);
    bits.mark (b);
    bits.clear();
    EXPECT_TRUE (walk (bits).empty());
}

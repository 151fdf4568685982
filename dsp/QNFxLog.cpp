/*
 * A ring of slots in which each slot's sequence number says whose turn it is: equal to a position,
 * it is free for the push that claims that position; one more, it holds a line for drain. push
 * claims positions by advancing head, and drain follows with tail.
 */
#include "QNFxLog.h"

#include <cstdio>
#include <iostream>

QNFxLog::QNFxLog()
{
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i].sequence.store (i);
}

bool QNFxLog::push (const char* text) noexcept
{
    size_t position = head.load (std::memory_order_relaxed);
    Slot* slot = nullptr;
    for (;;)
    {
        slot = &slots[position % numSlots];
        const size_t sequence = slot->sequence.load (std::memory_order_acquire);
        const auto difference = (long long) sequence - (long long) position;
        if (difference == 0)
        {
            if (head.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                break;
        }
        else if (difference < 0)
        {
            // The slot still holds the line from one lap earlier: position 128 finds slot 0 at
            // sequence 1 until drain sets it to 128.
            return false;
        }
        else
        {
            position = head.load (std::memory_order_relaxed);
        }
    }
    std::snprintf (slot->text, lineLength, "%s", text);
    // The release store comes after the text, so a drain that sees this number also sees the whole
    // line.
    slot->sequence.store (position + 1, std::memory_order_release);
    if (onLine)
        onLine();
    return true;
}

void QNFxLog::drain (const std::function<void (const char*)>& write)
{
    for (;;)
    {
        Slot& slot = slots[tail % numSlots];
        if (slot.sequence.load (std::memory_order_acquire) != tail + 1)
            return;
        if (write)
            write (slot.text);
        else
            std::cerr << (std::string (slot.text) + "\n") << std::flush; // one write: a line other threads cannot split
        slot.sequence.store (tail + numSlots, std::memory_order_release);
        ++tail;
    }
}

std::vector<std::string> QNFxLog::takeLines()
{
    std::vector<std::string> lines;
    drain ([&lines] (const char* text) { lines.emplace_back (text); });
    return lines;
}

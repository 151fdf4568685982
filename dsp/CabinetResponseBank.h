#pragma once

#include "CabinetPartitionedConvolver.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

/** One entry of the cabinet impulse-response table: a whole embedded
    RIFF/WAVE file and the make-up gain that goes with it. */
struct CabinetResponse
{
    const char* data = nullptr;
    int size = 0;
    float gainDb = 0.0f;
};

/** The responses of a table, prepared for the partitioned convolution at one
    sample rate: read as stereo (a mono file stays mono), resampled from the
    file's rate when it differs, and normalised to a common energy, as the
    engine the cabinet used before did, so that a cabinet sounds the same
    whichever engine runs it. An entry that does not decode plays as a unit
    impulse.

    An entry is prepared when it is first asked for (prepareEntry()) and kept
    while the bank lives: an instance holds only the cabinets it plays. The
    bank knows every entry's length from the files' headers, so that engines
    are sized for any entry before one is prepared.

    Banks are shared: every cabinet at one rate with one table uses one bank,
    and a bank lives while a cabinet holds it.

    Threading: forRate() and prepareEntry() allocate and may wait for another
    thread preparing (preparation or loading threads, never the audio thread).
    find() on any thread, lock-free: an entry once prepared never changes. */
class CabinetResponseBank
{
public:
    /** The bank of table (count entries, which outlive it) at rate; no entry prepared yet. */
    static std::shared_ptr<const CabinetResponseBank> forRate (const CabinetResponse* table, int count, double rate);

    /** A file's response prepared for rate (the same steps as every entry of a bank). */
    static CabinetPartitionedConvolver::Response prepare (const void* data, int size, double rate);

    /** Entry index (clamped), prepared now unless it was. */
    const CabinetPartitionedConvolver::Response& prepareEntry (int index) const;
    /** Entry index once prepared, else null. */
    const CabinetPartitionedConvolver::Response* find (int index) const noexcept
    {
        return slots[(size_t) index].load (std::memory_order_acquire);
    }
    /** Entry index, prepared now unless it was (as prepareEntry()). */
    const CabinetPartitionedConvolver::Response& operator[] (int index) const { return prepareEntry (index); }
    int size() const noexcept { return (int) slots.size(); }
    /** The most partitions of any entry, prepared or not. */
    int maxPartitions() const noexcept { return longest; }

    CabinetResponseBank (const CabinetResponse* table, int count, double rate);

private:
    const CabinetResponse* table;
    const double rate;
    mutable std::mutex preparing;
    mutable std::vector<std::unique_ptr<CabinetPartitionedConvolver::Response>> made;
    mutable std::vector<std::atomic<const CabinetPartitionedConvolver::Response*>> slots;
    int longest = 1;
};

#pragma once

#include "CabinetPartitionedConvolver.h"

#include <memory>
#include <vector>

/** One entry of the cabinet impulse-response table: a whole embedded
    RIFF/WAVE file and the make-up gain that goes with it. */
struct CabinetResponse
{
    const char* data = nullptr;
    int size = 0;
    float gainDb = 0.0f;
};

/** Every response of a table, decoded and prepared for the partitioned
    convolution at one sample rate: read as stereo (a mono file stays mono),
    resampled from the file's rate when it differs, and normalised to a common
    energy, as the engine the cabinet used before did, so that a cabinet sounds
    the same whichever engine runs it. An entry that does not decode plays as a
    unit impulse.

    Banks are shared: every cabinet at one rate with one table uses one bank,
    and a bank lives while a cabinet holds it.

    Threading: forRate() allocates and may wait for another thread preparing a
    bank (preparation time, any thread). A bank is immutable: any thread reads it. */
class CabinetResponseBank
{
public:
    /** The bank of table (count entries, which outlive it) at rate. */
    static std::shared_ptr<const CabinetResponseBank> forRate (const CabinetResponse* table, int count, double rate);

    /** A file's response prepared for rate (the same steps as every entry of a bank). */
    static CabinetPartitionedConvolver::Response prepare (const void* data, int size, double rate);

    const CabinetPartitionedConvolver::Response& operator[] (int index) const noexcept { return responses[(size_t) index]; }
    int size() const noexcept { return (int) responses.size(); }
    /** The most partitions of any entry. */
    int maxPartitions() const noexcept { return longest; }

private:
    std::vector<CabinetPartitionedConvolver::Response> responses;
    int longest = 1;
};

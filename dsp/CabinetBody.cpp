/*
 * Plays one entry of an embedded response table through a convolver. The table is built on first
 * use and shared by every body, whose convolver keeps a pointer into it. Subclasses choose by
 * index through selectEntry() or prepareWithEntry(), while setSampleRate() prepares the convolver
 * when the rate changes or nothing is prepared yet.
 */
#include "CabinetBody.h"

#include "BinaryDataCab.h"

namespace
{
// Make-up gains in dB, rows by cabinet, columns by microphone.
constexpr float makeUpDb[CabinetBody::numCabinets][CabinetBody::numMicrophones] = {
    { 9, 9, 9, 9, 9, 9, 9, 9 },    { 6, 6, 6, 6, 6, 6, 6, 6 }, { 10, 9, 9, 9, 9, 10, 9, 10 },
    { 9, 9, 9, 9, 9, 9, 9, 9 },    { 9, 9, 9, 9, 9, 9, 9, 9 }, { 6, 9, 9, 9, 9, 9, 9, 9 },
    { 9, 9, 9, 9, 9, 9, 9, 9 },
};
} // namespace

const std::array<CabinetResponse, CabinetBody::numResponses>& CabinetBody::responseTable()
{
    static const auto table = []
    {
        std::array<CabinetResponse, numResponses> t {};
        for (int i = 0; i < numResponses; ++i)
        {
            // Entry 21 reads cab21_wav and takes row 21 / 8 = 2, column 21 % 8 = 5, hence 10 dB;
            // entry 3 is padded to cab03_wav.
            const auto name = "cab" + juce::String (i).paddedLeft ('0', 2) + "_wav";
            auto& e = t[(size_t) i];
            e.data = BinaryDataCab::getNamedResource (name.toRawUTF8(), e.size);
            e.gainDb = makeUpDb[i / numMicrophones][i % numMicrophones];
        }
        return t;
    }();
    return table;
}

CabinetBody::CabinetBody (ConvolutionQueue& queue)
    : processor (std::make_unique<CabinetConvolver> (responseTable().data(), numResponses, queue)),
      responses (responseTable())
{
}

CabinetBody::~CabinetBody() = default;

void CabinetBody::setSampleRate (float rate)
{
    sampleRate = rate;
    // The spec starts at 44100, so comparing rates alone would skip the preparation on a first
    // call at 44100.
    if (prepared && (double) rate == spec.sampleRate)
        return;
    spec.sampleRate = rate;
    processor->prepare (spec);
    prepared = true;
}

void CabinetBody::selectEntry (int index)
{
    index = juce::jlimit (0, numResponses - 1, index);
    if (index == currentIndex)
        return;
    currentIndex = index;
    processor->load (index);
}

void CabinetBody::prepareWithEntry (int index, bool prepareNow)
{
    currentIndex = juce::jlimit (0, numResponses - 1, index);
    // Loading comes first because prepare() puts the entry loaded last in place.
    processor->load (currentIndex);
    if (! prepareNow)
        return;
    processor->prepare (spec);
    prepared = true;
}

#pragma once

#include "QNVoice.h"

/** A voice that reads its sample whole from memory (the sample's data holds
    every frame, interleaved by channel). Audio thread only. */
class QNMemoryVoice : public QNVoice
{
public:
    using QNVoice::QNVoice;

    void getAudioSamples (uint64_t frame, float* left, float* right) override;
    void resample (uint64_t frame, float fraction, float* left, float* right) override;

protected:
    int fetchSpan (float* left, float* right, double* positions, int maxFrames) override;

private:
    /** Frames held in data. */
    uint64_t framesInData() const noexcept;
    /** Frame i (zero outside the data). */
    void frameAt (uint64_t i, float& l, float& r) const noexcept;
};

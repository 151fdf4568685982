#pragma once

#include "CabinetBody.h"

/** The cabinet of a microphone channel, chosen by cabinet (0..6) and
    microphone (0..7); out-of-range choices are clamped.

    Threading: as CabinetBody; the selection only posts a load request to the
    convolution engine and never waits. */
class AmpCabinet : public CabinetBody
{
public:
    /** Cabinet 0 with microphone 1 ("1x12-57D", "Dyn421"), prepared at 44100 Hz; or, with
        prepareNow false (an owner that always sets the rate before the cabinet plays), by
        the first setSampleRate(), so that no bank is made for a rate that never plays.
        Unprepared, the cabinet passes its input unchanged. */
    explicit AmpCabinet (ConvolutionQueue& queue, bool prepareNow = true);

    void setCabType (int cab) override;
    void setMicType (int mic) override;
    void setCabMicType (int cab, int mic) override;

    int cabType = 0;
    int micType = 1;

    static const juce::StringArray cabTypeStrings_;
    static const juce::StringArray micTypeStrings_;

private:
    void select() { selectEntry (cabType * numMicrophones + micType); }
};

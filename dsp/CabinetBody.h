#pragma once

#include "CabinetConvolver.h"
#include "ConvolutionQueue.h"

#include <array>
#include <memory>

/** A loudspeaker cabinet heard through a microphone: a convolution with one
    entry of the 56-entry response table (7 cabinets x 8 microphones, index =
    cabinet x 8 + microphone). Subclasses choose the entry.

    Threading: construction and setSampleRate() at preparation time; the
    selection (in subclasses) on the thread that owns the cabinet's settings;
    process() and reset() on the audio thread. */
class CabinetBody : public AmpProcessor
{
public:
    static constexpr int numCabinets = 7;
    static constexpr int numMicrophones = 8;
    static constexpr int numResponses = numCabinets * numMicrophones;

    ~CabinetBody() override;

    void process (int numSamples, float* samples) override { processor->process (numSamples, samples); }
    void process (int numSamples, float* const* channels) override { processor->process (numSamples, channels); }
    /** A new rate prepares the convolution again with the current entry; the same rate does nothing
        once the convolution is prepared. */
    void setSampleRate (float rate) override;
    void reset() override { processor->reset(); }

    virtual void setCabType (int cab) = 0;
    virtual void setMicType (int mic) = 0;
    virtual void setCabMicType (int cab, int mic) = 0;

    /** The table of every embedded response with its make-up gain. */
    static const std::array<CabinetResponse, numResponses>& responseTable();

    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    std::unique_ptr<CabinetConvolver> processor;
    /** The entry now loaded. */
    int currentIndex = 0;
    /** True once the convolution holds the bank of a rate. */
    bool prepared = false;
    const std::array<CabinetResponse, numResponses>& responses;

protected:
    /** Entry 0 stands ready; the subclass prepares the convolution with its first choice.
        The chosen response is prepared with the rate; one chosen later, on queue's thread. */
    explicit CabinetBody (ConvolutionQueue& queue);
    /** Chooses entry index (clamped) unless it is the one chosen; the next block crossfades to it. */
    void selectEntry (int index);
    /** Chooses entry index (clamped) and, when prepareNow, prepares the engine at the
        spec's rate with it in place; else the first setSampleRate() does (construction time). */
    void prepareWithEntry (int index, bool prepareNow);
};

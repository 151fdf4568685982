#pragma once

#include "QNCrossFade.h"

/** A fade in one direction: a single table, from silence to unity when Rising
    (QNFadeIn), from unity to silence otherwise (QNFadeOut). Threading: see QNFade. */
template <bool Rising>
class QNOneWayFade : public QNFade
{
public:
    /** Builds the table for 4410 samples; the time argument is not used. */
    QNOneWayFade (float, FadeType fadeType) : QNFade (fadeType) { table = FadeTable::make (Rising, length, type); }

    void setSampleRate (float rate) override
    {
        updateLengthForRate (rate);
        table = FadeTable::make (Rising, length, type);
    }

    /** Multiplies both channels of the block by the table from the position. After the
        end a fade-in leaves the samples unchanged and a fade-out sets them to 0. */
    void processStereo (juce::dsp::AudioBlock<float>& block, int n) noexcept { applyTable (table, block, n, ! Rising); }

    /** The table. */
    FadeTable table;
};

using QNFadeIn = QNOneWayFade<true>;
using QNFadeOut = QNOneWayFade<false>;

#pragma once

#include "QNGParameterRowNames.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

/** Host gestures per parameter row, as a host sees them (add it to the
    processor's listeners). Rows hidden from the host have none. */
struct GestureLog : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int i) override { ++begins[rowOf (p, i)]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int i) override { ++ends[rowOf (p, i)]; }
    static QNGRow rowOf (juce::AudioProcessor* p, int i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p->getParameters()[i]);
        return withId != nullptr ? QNGRows::fromIndex (withId->paramID.getIntValue()) : QNGRow::none;
    }
    std::map<QNGRow, int> begins, ends;
};

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "MultiParametersAutomationControl.h"
#include "QNAutomationControl.h"
#include "QNParamBool.h"
#include "QNParamFloat.h"
#include "QNParamFloatLog.h"
#include "QNParamInt.h"
#include "QNParameterList.h"
#include "support/TestProcessor.h"

#include <atomic>

/** The row at a position of a generic table (the tests of the table itself). */
inline QNParamRow rowAt (int index)
{
    return QNParamRow::fromIndex (index);
}

/** The rows of TestParameterTable. */
enum class TestParameterRow : int
{
    volumeIndex = 0,     // float 0..2, default 0.6
    frequencyIndex,      // frequency 20..20000, default 1000
    capoIndex,           // int 0..11, default 0
    fretSoundIndex,      // toggle, default on
    hiddenIndex,         // float 0..23, not seen by the host
    metronomeSoundIndex, // int 0..0, default 0
};

template <>
struct QNParamRowNames<TestParameterRow> : std::true_type
{
};

/** A small concrete parameter table for the tests: one parameter of each kind, a float
    the host does not see and an integer without range. Its dispatch stores the value and
    reports it to the host parameter the way the product table does. */
class TestParameterTable : public QNParameterList
{
public:
    using enum TestParameterRow;
    static constexpr int numParams = 6;

    TestParameterTable()
        : QNParameterList (nullptr, nullptr)
    {
        params.assign (numParams, nullptr);
        auto* table = params.data();

        volume.assignParam ("M-Mic 1 Vol", volumeIndex, 0.0f, 2.0f, 0.6f, "Mic 1 Volume", table, true);
        frequency.assignParam ("FX-EQ-Freq", frequencyIndex, 1000.0f, 0.0f, 0.0f, "Frequency", table);
        capo.assignParam ("M-Capo", capoIndex, 0.0f, 11.0f, 0.0f, "Capo", table, true);
        fretSound.assignParam ("M-Fret Sound", fretSoundIndex, -1.0f, -1.0f, 1.0f, "Fret Sound", table, true);
        hidden.assignParam ("S-Chord Index", hiddenIndex, 0.0f, 23.0f, 0.0f, "Chord Index", table, false);
        metronomeSound.assignParam ("R-Metronome Snd", metronomeSoundIndex, 0.0f, 0.0f, 0.0f, "Metronome Sound", table, true);

        for (auto* p : params)
        {
            p->owner = this;
            p->automatable = p->row != hiddenIndex;
            p->changeFunction = [this] (QNParamRow row, float value) { doSetParameter (row, value); };
        }
    }

    /** Stores a value and reports it to the host parameter unless it came from there. */
    void doSetParameter (QNParamRow row, float value)
    {
        auto* p = getParam (row);

        if (p == nullptr)
            return;

        ++dispatchCount;
        lastDispatchedValue = value;
        p->reportValueToHost (value);
        p->storeValue (value);
    }

    void setParameter (QNParamRow row, float value) override       { doSetParameter (row, value); }
    float getParameter (QNParamRow row) override                   { auto* p = getParam (row); return p != nullptr ? p->getValueAsFloat() : 0.0f; }
    void initParamsThatNeedSR() override                           {}

    void initParams (juce::AudioProcessor& processor) override
    {
        for (auto* p : params)
            setParameter (p->row, p->defaultValue);

        for (auto* p : params)
            if (p->automatable)
                processor.addParameter (makeHostParameter (*p).release());
    }

    void beginParameterChangeGesture (QNParamRow row) override     { if (auto* p = getParam (row)) p->beginGesture(); }
    void endParameterChangeGesture (QNParamRow row) override       { if (auto* p = getParam (row)) p->endGesture(); }

    QNParamFloat volume;
    QNParamFloatLog frequency;
    QNParamInt capo;
    QNParamBool fretSound;
    QNParamFloat hidden;
    QNParamInt metronomeSound;

    std::atomic<int> dispatchCount { 0 };
    std::atomic<float> lastDispatchedValue { 0.0f };
};

/** A table whose host parameters live in a processor. The table is destroyed before the
    processor, as in the plug-in. */
struct HostedTable
{
    HostedTable()   { table.initParams (processor); }

    juce::RangedAudioParameter& host (QNParamRow row)   { return *table.getParam (row)->hostParameter; }

    TestProcessor processor;
    TestParameterTable table;
};

/** A bound control that counts its refreshes. */
class CountingControl : public QNAutomationControl
{
public:
    using QNAutomationControl::QNAutomationControl;
    void update() override   { ++updates; }
    int updates = 0;
};

/** A range-bound control that counts its refreshes. */
class CountingRangeControl : public MultiParametersAutomationControl
{
public:
    using MultiParametersAutomationControl::MultiParametersAutomationControl;
    void update() override   { ++updates; }
    int updates = 0;
};

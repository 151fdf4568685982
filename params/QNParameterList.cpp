/*
 * Looks up parameter rows, builds their host parameters, passes change marks on to bound controls
 * and keeps the timing factors. Each row's kind code picks the host class, and the row keeps plain
 * pointers to an object that the caller receives and owns. Sample rate and tempo arrive
 * separately, and both setters recompute beatsPerFrame, so they may be called in either order.
 */
#include "QNParameterList.h"

#include "MultiParamControl.h"
#include "ParamControls.h"
#include "QNParamBool.h"
#include "QNParamFloatLog.h"
#include "QNParamInt.h"
#include "juceParameterBool.h"
#include "juceParameterFloat.h"
#include "juceParameterFloatLog.h"
#include "juceParameterInt.h"

QNParameterList::QNParameterList (QNPluginExtAPI* apiToUse, QNInstrument* instrumentToUse)
    : multiParamControl (std::make_unique<MultiParamControl>()),
      api (apiToUse),
      instrument (instrumentToUse)
{
    resetControllerMap();
}

QNParameterList::~QNParameterList() = default;

// Gives null for the row none and for an index past the end, so callers test the result before
// using it.
QNParam* QNParameterList::getParam (QNParamRow row) const noexcept
{
    if (row.isNone() || (size_t) row.index() >= params.size())
        return nullptr;

    return params[(size_t) row.index()];
}

namespace
{
    /** Builds the host parameter of a ranged row and links both ways: the row keeps
        the typed pointer (slot) and the generic one. */
    template <typename Host, typename Param, typename Slot>
    std::unique_ptr<juce::RangedAudioParameter> qnMakeRangedHostParameter (Param& p, const juce::String& id, Slot slot)
    {
        // The host object is given the row's address as well, so the row must stay where it is
        // while that object uses it.
        auto host = std::make_unique<Host> (&p, id, p.name, p.min, p.max, p.defaultValue);
        p.*slot = host.get();
        p.hostParameter = host.get();
        return host;
    }
} // namespace

std::unique_ptr<juce::RangedAudioParameter> QNParameterList::makeHostParameter (QNParam& param)
{
    // The id is the row number as text, such as "12" for row 12, so moving a row in the table
    // changes its id.
    const auto id = juce::String (param.row.index());

    // The static casts trust kind, which must therefore match the class the row was really built
    // as.
    switch (param.kind)
    {
        case QNParam::kindFloat:
            return qnMakeRangedHostParameter<juceParameterFloat> (static_cast<QNParamFloat&> (param), id,
                                                                  &QNParamFloat::hostFloat);
        case QNParam::kindFloatLog:
            return qnMakeRangedHostParameter<juceParameterFloatLog> (static_cast<QNParamFloatLog&> (param), id,
                                                                     &QNParamFloatLog::hostFloatLog);
        case QNParam::kindInt:
            return qnMakeRangedHostParameter<juceParameterInt> (static_cast<QNParamInt&> (param), id,
                                                                &QNParamInt::hostInt);
        // Toggles are built apart from the ranged kinds because their host class takes no min and
        // max.
        case QNParam::kindBool:
        {
            auto& p = static_cast<QNParamBool&> (param);
            auto host = std::make_unique<juceParameterBool> (&p, id, p.name, p.defaultValue);
            p.hostBool = host.get();
            p.hostParameter = host.get();
            return host;
        }

        default:
            break;
    }

    // An unknown kind stops a debug build here; otherwise the caller gets null and the row's host
    // pointers stay unchanged.
    jassertfalse;
    return {};
}

void QNParameterList::triggerControlUpdates (QNParamRow row, const QNAutomationControl* source)
{
    if (auto* p = getParam (row))
        if (p->controls != nullptr)
            p->controls->triggerUpdate (source, {});

    // The range-bound controls are asked even when getParam finds no parameter for the row.
    if (multiParamControl != nullptr)
        multiParamControl->triggerUpdate (source, row);
}

void QNParameterList::resetControllerMap() noexcept
{
    // An entry of -1 converts to the row none through QNParamRow::fromIndex, whereas 0 would name
    // the first row.
    for (auto& row : controllerMap)
        row = -1;
}

// The rate must be above 0 because it is divided by. At 48000 Hz and 2 beats per second, a frame
// lasts about 0.0000417 beats.
void QNParameterList::setEngineSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    secondsPerFrame = 1.0 / newSampleRate;
    beatsPerFrame = beatsPerSecond * secondsPerFrame;
}

bool QNParameterList::setTempo (double newBpm, int newTimeSigDenominator) noexcept
{
    // False tells the caller that neither tempo nor denominator differs, and the derived factors
    // are left as they are.
    if (newBpm == bpm.load() && newTimeSigDenominator == timeSigDenominator.load())
        return false;

    bpm = newBpm;
    timeSigDenominator = newTimeSigDenominator;
    // At 120 BPM this gives 2 beats per second and 0.002 beats per millisecond.
    beatsPerSecond = newBpm / 60.0;
    beatsPerMillisecond = newBpm / 60.0 / 1000.0;
    beatsPerFrame = beatsPerSecond * secondsPerFrame;
    return true;
}

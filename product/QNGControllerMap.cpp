#include "QNGControllerMap.h"

#include "LocalParameters.h"
#include "QNPluginExtAPI.h"

int QNGControllerMap::rowOf (const juce::MidiMessage& m) noexcept
{
    if (m.isNoteOn() || m.isNoteOff())
    {
        // Only the playing keys and the noise keys carry their velocity to the map.
        const int key = m.getNoteNumber();
        if (! ((key >= 38 && key <= 84) || (key >= 89 && key <= 96) || (key >= 101 && key <= 103)))
            return -1;
        return m.isNoteOn() ? QNGParameterList::rowNoteOnVelocity : QNGParameterList::rowNoteOffVelocity;
    }
    if (m.isChannelPressure())
        return QNGParameterList::rowChannelPressure;
    if (m.isPitchWheel())
        return QNGParameterList::rowPitchBend;
    if (m.isController())
    {
        // Data entry and the parameter-number controllers stay with the host.
        const int n = m.getControllerNumber();
        if (n == 6 || (n >= 98 && n <= 101))
            return -1;
        return QNGParameterList::rowFirstController + n;
    }
    return -1;
}

bool QNGControllerMap::handle (QNGParameterList& list, const juce::MidiMessage& m)
{
    const int row = rowOf (m);
    if (row < 0 || row >= QNGParameterList::numControllerRows)
        return false;
    // In strum mode the keys are chord, pattern and strum keys, not velocities.
    if ((m.isNoteOn() || m.isNoteOff()) && list.getParameter (QNGRow::sStrumToggle) > 0.5f)
        return false;

    if (list.learnIndex.load() >= 0)
    {
        const int learnt = list.learnIndex.exchange (-1);
        if (learnt >= 0)
        {
            list.controllerMap[(size_t) row] = learnt;
            return true;
        }
    }

    // The map holds row numbers (state documents store them): a number outside the table is none.
    const auto target = QNGRows::fromIndex (list.controllerMap[(size_t) row].load());
    auto* p = list.getParam (target);
    if (p == nullptr)
        return false;

    float normalised = 0.0f;
    switch (row)
    {
        case QNGParameterList::rowNoteOnVelocity:
        case QNGParameterList::rowNoteOffVelocity: normalised = (float) m.getVelocity() / 127.0f; break;
        case QNGParameterList::rowChannelPressure: normalised = (float) m.getChannelPressureValue() / 127.0f; break;
        case QNGParameterList::rowPitchBend:       normalised = (float) m.getPitchWheelValue() / 16383.0f; break;
        default:                                   normalised = (float) m.getControllerValue() / 127.0f; break;
    }

    const float value = p->convertFromNormValue (normalised);

    if (list.api != nullptr)
        list.api->setParameterFromAudio (target, value);
    else
        list.setParameter (target, value);

    return false;
}

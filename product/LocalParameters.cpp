#include "LocalParameters.h"

#include "QNParamBool.h"
#include "QNParamFloat.h"
#include "QNParamFloatLog.h"
#include "QNParamInt.h"

namespace
{
// The rows of the main page that the core needs first.
const QNGParameterRow parameterRows[] = {
    { 0, "M-Mic 1 Vol", QNParam::kindFloat, 0.0f, 2.0f, 0.6f, true, "Mic 1 Volume" },
    { 1, "M-Mic 2 Vol", QNParam::kindFloat, 0.0f, 2.0f, 0.3f, true, "Mic 2 Volume" },
    { 2, "M-Master Vol", QNParam::kindFloat, 0.0f, 2.0f, 0.9f, true, "Master Volume" },
    { 3, "M-Pan", QNParam::kindFloat, -100.0f, 100.0f, 0.0f, true, "Pan" },
    { 4, "M-Acc Mode", QNParam::kindInt, 0.0f, 1.0f, 1.0f, true,
      "Accentuate Mode Switch\n*When articulation is Sustain and mode is AH, notes of velocity 127 will be Artificial Harmonic. When mode is POP, notes of velocity 127 will be Pop." },
    { 5, "M-Pick A Ratio", QNParam::kindFloat, 1.0f, 3.0f, 1.0f, true, "Grainy" },
    { 6, "M-Pick A Hum", QNParam::kindFloat, 0.0f, 2.0f, 0.0f, true, "Random Grainy" },
    { 7, "M-PT Gain", QNParam::kindFloat, 0.0f, 2.0f, 0.0f, false, "Pick Touch Noise Gain" },
    { 8, "M-Doubling Wid", QNParam::kindFloat, 10.0f, 50.0f, 15.0f, true, "Doubling Width" },
    { 9, "M-Doubling Tog", QNParam::kindBool, -1.0f, -1.0f, 0.0f, true, "Doubling Toggle" },
    { 10, "M-Rel Gain", QNParam::kindFloat, 0.0f, 2.0f, 0.3f, true, "Release Sound Gain" },
    { 11, "M-Fx Gain", QNParam::kindFloat, 0.0f, 2.0f, 1.0f, true, "Fx Sound Gain" },
    { 12, "M-FR Gain", QNParam::kindFloat, 0.0f, 2.0f, 0.3f, true, "Fret Sound(Release) Gain" },
    { 13, "M-Fret Sound", QNParam::kindBool, -1.0f, -1.0f, 1.0f, false, "Fret Sound Toggle" },
    { 14, "M-Fade In", QNParam::kindFloat, 0.0f, 10.0f, 0.0f, false, "Extra Fade In/Attack Time" },
    { 15, "M-Capo", QNParam::kindInt, 0.0f, 11.0f, 0.0f, true,
      "Capo\n*Shifts all incoming notes without need to change original." },
    { 16, "M-Pitch Bend", QNParam::kindFloat, -1.0f, 1.0f, 0.0f, true,
      "Pitch Bender\n*If you want to bend open string or multiple notes, open Settings Panel to toggle on Poly Bender." },
    { 17, "M-Vibrato", QNParam::kindFloat, 0.0f, 1.0f, 0.0f, true,
      "Manual Vibrato Wheel\n*If you want to vibrate automatically, open Settings Panel to toggle on Auto Mod." },
};

std::unique_ptr<QNParam> makeParam (int kind)
{
    switch (kind)
    {
        case QNParam::kindFloatLog: return std::make_unique<QNParamFloatLog>();
        case QNParam::kindInt:      return std::make_unique<QNParamInt>();
        case QNParam::kindBool:     return std::make_unique<QNParamBool>();
        default:                    return std::make_unique<QNParamFloat>();
    }
}
} // namespace

QNGParameterList::QNGParameterList (QNPluginExtAPI* apiToUse, QNInstrument* instrumentToUse,
                                    QGLocalPluginController* controllerToUse)
    : QNParameterList (apiToUse, instrumentToUse), controller (controllerToUse)
{
    params.assign (numParameters, nullptr);

    for (const auto& row : parameterRows)
    {
        auto p = makeParam (row.kind);
        p->assignParam (row.name, row.index, row.min, row.max, row.defaultValue, juce::String::fromUTF8 (row.tooltip),
                        params.data(), true);
        p->owner = this;
        p->automatable = row.host && row.index < numHostRange;
        p->changeFunction = [this] (int index, float value) { doSetParameter (index, value); };
        nameIndex.set (juce::String (row.name).toLowerCase(), row.index);
        rows.push_back (std::move (p));
    }
}

QNGParameterList::~QNGParameterList() = default;

float QNGParameterList::clampToRow (const QNParam& p, float value) const noexcept
{
    if (! std::isfinite (value))
        return p.defaultValue;
    if (p.kind == QNParam::kindBool)
        return value;
    return juce::jlimit (p.min, p.max, value);
}

void QNGParameterList::doSetParameter (int index, float value)
{
    auto* p = getParam (index);
    if (p == nullptr)
        return;

    value = clampToRow (*p, value);
    p->reportValueToHost (value);
    p->storeValue (value);
}

void QNGParameterList::setParameter (int index, float value) { doSetParameter (index, value); }

float QNGParameterList::getParameter (int index)
{
    auto* p = getParam (index);
    return p != nullptr ? p->getValueAsFloat() : 0.0f;
}

void QNGParameterList::initParams (juce::AudioProcessor& processor)
{
    for (int i = 0; i < numParameters; ++i)
        if (auto* p = getParam (i))
            setParameter (i, p->defaultValue);

    for (int i = 0; i < numHostRange; ++i)
        if (auto* p = getParam (i); p != nullptr && p->automatable)
            processor.addParameter (makeHostParameter (*p).release());
}

void QNGParameterList::beginParameterChangeGesture (int index)
{
    if (auto* p = getParam (index); p != nullptr && index < numHostRange && p->hostParameter != nullptr)
        p->beginGesture();
}

void QNGParameterList::endParameterChangeGesture (int index)
{
    if (auto* p = getParam (index); p != nullptr && index < numHostRange && p->hostParameter != nullptr)
        p->endGesture();
}

int QNGParameterList::getIndexOfName (const juce::String& shortName) const
{
    const auto key = shortName.toLowerCase();
    return nameIndex.contains (key) ? nameIndex[key] : -1;
}

juce::String QNGParameterList::convertParameterToString (int, float value) const
{
    return juce::String (value);
}

std::unique_ptr<juce::XmlElement> QNGParameterList::saveState()
{
    auto root = std::make_unique<juce::XmlElement> ("QNE_STATE");
    root->setAttribute ("Name", currentPresetName);
    root->setAttribute ("Ver", "3.5.0");

    for (int row = 0; row < numControllerRows; ++row)
        if (auto* p = getParam (controllerMap[(size_t) row].load()))
        {
            auto* control = root->createNewChildElement ("Control");
            control->setAttribute ("ID", row + 1);
            control->setAttribute ("Parameter", p->name);
        }

    for (int i = 0; i < numParameters; ++i)
        if (auto* p = getParam (i))
        {
            auto* e = root->createNewChildElement ("Parameter");
            e->setAttribute ("Name", p->name);
            e->setAttribute ("Value", convertParameterToString (i, getParameter (i)));
            e->setAttribute ("Index", i);
        }
    return root;
}

void QNGParameterList::loadState (const juce::XmlElement& state)
{
    loadingState = true;

    currentPresetName = state.getStringAttribute ("Name");
    resetControllerMap();

    for (auto* child : state.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("Control"))
        {
            const int row = child->getIntAttribute ("ID") - 1;
            const int index = getIndexOfName (child->getStringAttribute ("Parameter"));
            auto* p = getParam (index);
            if (row >= 0 && row < numControllerRows && p != nullptr && index < numHostRange
                && p->name == child->getStringAttribute ("Parameter"))
                controllerMap[(size_t) row] = index;
        }
        else if (child->getTagName().equalsIgnoreCase ("Parameter"))
        {
            const int index = getIndexOfName (child->getStringAttribute ("Name"));
            if (index >= 0 && child->hasAttribute ("Value"))
                setParameter (index, (float) child->getDoubleAttribute ("Value"));
        }
    }

    loadingState = false;
}

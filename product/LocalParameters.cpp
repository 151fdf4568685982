#include "LocalParameters.h"

#include "QNInstrument.h"

#include "LocalAppInfo.h"
#include "QNParamBool.h"
#include "QNParamFloat.h"
#include "QNParamFloatLog.h"
#include "QNParamInt.h"
#include "QNPluginExtAPI.h"
#include "QNGAudioThreadBlocks.h"
#include "QNProperty.h"
#include "QGLocalPluginController.h"
#include "QNSequencer.h"
#include "QNSharedTables.h"
#include "QNGStrumFiles.h"
#include "QNGControllerMap.h"
#include "QNGPresetReader.h"
#include "QNGStateDocument.h"
#include "QNGValueText.h"

#include <cmath>

namespace
{
/** Rows whose change stores nothing: the theme keeps the 1 it gets at
    construction, the end marker of the host range holds nothing. */
bool holdsNothing (QNGRow row) noexcept { return row == QNGRow::rTheme || row == QNGRow::numHostParams; }

/** The Boss HM2 values: written only by the amplifier's pedal set-ups, never by a change of their own. */
bool takesNoChanges (QNGRow row) noexcept { return row >= QNGRow::pedalHm2Dist && row <= QNGRow::pedalHm2Treble; }

/** The play toggles store whether their generator runs: no held work for them. */
bool storesGeneratorState (QNGRow row) noexcept
{
    return row == QNGRow::sSeqPlayTog || row == QNGRow::rPlayToggle || row == QNGRow::tPlayToggle;
}

/** The mute depth is kept in seconds, the velocity sensitivity as a fraction. */
constexpr QNGRow muteDepthRow = QNGRow::sMuteDepth;
constexpr QNGRow velocitySensitivityRow = QNGRow::velSensitivity;
/** The host sees 0..3, presets may also select the user's response, 4. */
constexpr QNGRow reverbResponseRow = QNGRow::fxReverbIRType;
constexpr int numReverbResponses = 5;

} // namespace

const char* const QNGParameterList::welcomeTabFileName = "Welcome.gpx";

//==============================================================================
QNGParameterList::QNGParameterList (QNPluginExtAPI* apiToUse, QNInstrument* instrumentToUse,
                                    QGLocalPluginController* controllerToUse)
    : QNParameterList (apiToUse, instrumentToUse),
      soundModeNames ({ "Stereo", "DI" }),
      controller (controllerToUse),
      livePart (*this),
      hostPart (params),
      stateDocument (std::make_unique<QNGStateDocument> (*this))
{
    for (int i = 0; i < 6; ++i)
        settingsPart.midiZuvazaChannels[(size_t) i] = 5 - i;

    settingsPart.read();

    // The rows themselves were built into params by the host table.
    handlers.resize ((size_t) numParameters);

    // "R-Theme" holds 1 for the life of the instance; its change function stores nothing.
    storeIntegerValue (QNGRow::rTheme, 1);

    filesPart.createPresetManagers (this, presetAuthor);

    // Play state kept with the settings rows.
    livePart.savedPlayMode = getParameter (QNGRow::playMode);
    livePart.savedAutoLegato = getParameter (QNGRow::autoLegato);

    auto* info = LocalAppInfo::getInstance();
    filesPart.tuneSaved = true;
    filesPart.chordPath = info->getChordPath();
    filesPart.patternPath = info->getPatternPath();
    filesPart.riffPath = info->getRiffPath();
    filesPart.tabFilePath = info->getTabPath() + "/" + welcomeTabFileName;
    viewPart.currentPage = "main";
    viewPart.strumNoteVelocity = 90;
    viewPart.ampPageView = 0;

    // Default controller assignments of a new instance.
    controllerMap[(size_t) rowPitchBend] = QNGRows::indexOf (QNGRow::mPitchBend);
    controllerMap[(size_t) (rowFirstController + 1)] = QNGRows::indexOf (QNGRow::mVibrato);   // modulation wheel
    controllerMap[(size_t) (rowFirstController + 7)] = QNGRows::indexOf (QNGRow::mMasterVol); // volume
    controllerMap[(size_t) (rowFirstController + 10)] = QNGRows::indexOf (QNGRow::mPan);     // pan
    controllerMap[(size_t) (rowFirstController + 64)] = QNGRows::indexOf (QNGRow::holdPedalTog); // hold pedal

    paramIndexByName.remapTable (numParameters * 2);

    for (auto row : QNGRows::all())
    {
        auto* p = getParam (row);
        paramIndexByName.set (p->name.toLowerCase(), row);
        p->owner = this;
        p->changeFunction = [this] (QNParamRow r, float value) { doSetParameter (QNGRows::of (r), value); };
    }
}

QNGParameterList::~QNGParameterList() = default;

//==============================================================================
juce::String QNGParameterList::loadedDatabaseName (const QNInstrument* fallback) const
{
    if (stateLinks.getLoadedDatabase)
        return stateLinks.getLoadedDatabase();
    const auto* from = fallback != nullptr ? fallback : instrument;
    return from != nullptr ? juce::String (from->dbName) : juce::String();
}

//==============================================================================
const QNGParameterRow* QNGParameterList::getRow (QNGRow row) noexcept
{
    if (! QNGRows::isRow (row))
        return nullptr;

    return &QNGParameterRows::get()[(size_t) QNGRows::indexOf (row)];
}

QNGRow QNGParameterList::getIndexOfName (const juce::String& shortName) const
{
    const auto key = shortName.toLowerCase();
    return paramIndexByName.contains (key) ? paramIndexByName[key] : QNGRow::none;
}

//==============================================================================
void QNGParameterList::setParameter (QNParamRow row, float value)
{
    // VST3 and the stand-alone build take no lock here.
    doSetParameter (QNGRows::of (row), value);
}

float QNGParameterList::getParameter (QNParamRow tableRow)
{
    const auto row = QNGRows::of (tableRow);
    if (! QNGRows::isRow (row) || row == QNGRow::numHostParams)
        return 0.0f;

    auto* p = getParam (row);

    switch (p->kind)
    {
        case QNParam::kindBool:
            return static_cast<QNParamBool*> (p)->value.load() ? 1.0f : getRow (row)->offValue;

        case QNParam::kindInt:
            return (float) static_cast<QNParamInt*> (p)->value.load();

        default:
        {
            const float v = static_cast<QNParamFloat*> (p)->value.load();
            if (row == muteDepthRow)
                return v * 1000.0f;
            if (row == velocitySensitivityRow)
                return v * 100.0f;
            return v;
        }
    }
}

void QNGParameterList::doSetParameter (QNGRow row, float value)
{
    if (! QNGRows::isRow (row) || holdsNothing (row) || takesNoChanges (row))
        return;
    // The engine reads some values as its voices render: a change in the middle of a chunk lets
    // the voices that render behind the events sound up to this frame first.
    if (instrument != nullptr)
        instrument->catchUpAllVoices();

    auto& p = *getParam (row);
    const bool flag = value > 0.5f;
    int intValue = 0;

    if (p.kind != QNParam::kindBool)
    {
        // A value that is not a number changes nothing; any other is clamped
        // to the row's range before it is stored or used as an index.
        if (std::isnan (value))
            return;

        // The played track's range follows the loaded song; the loader changes
        // it on its own thread, so that row's maximum is read from the atomic copy.
        const float top = row == reverbResponseRow ? (float) (numReverbResponses - 1)
                          : row == QNGRow::tTrackIndex ? (float) tabTrackMaximum.load (std::memory_order_relaxed)
                                                         : p.max;
        value = juce::jlimit (p.min, juce::jmax (p.min, top), value);
        intValue = (int) value; // truncated toward zero
    }

    p.busy = true;
    bool changed = false;

    switch (p.kind)
    {
        case QNParam::kindBool:
        {
            echoToHost (p, value, intValue, flag);
            p.busy = false;
            const bool was = static_cast<QNParamBool&> (p).value.exchange (flag);
            changed = was != flag;
            // A play toggle holds whether its generator runs: while its gates
            // are shut the generator cannot start or stop.
            if (changed && storesGeneratorState (row) && (! handlerOf (row).run || ! gatesOpen (row)))
            {
                static_cast<QNParamBool&> (p).value = was;
                return;
            }
            break;
        }

        case QNParam::kindInt:
            echoToHost (p, value, intValue, flag);
            p.busy = false;
            changed = static_cast<QNParamInt&> (p).value.exchange (intValue) != intValue;
            break;

        default:
        {
            float stored = value;
            if (row == muteDepthRow)
                stored = value / 1000.0f;       // echoed in milliseconds, kept in seconds
            else if (row == velocitySensitivityRow)
                value = stored = value / 100.0f;

            echoToHost (p, value, intValue, flag);
            p.busy = false;
            changed = static_cast<QNParamFloat&> (p).value.exchange (stored) != stored;
            break;
        }
    }

    runOrDefer (row, changed);
}

void QNGParameterList::storeIntegerValue (QNGRow row, int value)
{
    auto* p = getParam (row);
    if (p == nullptr || p->kind != QNParam::kindInt)
        return;

    p->busy = true;
    echoToHost (*p, (float) value, value, value > 0);
    p->busy = false;
    static_cast<QNParamInt*> (p)->value = value;
}

const std::atomic<int>* QNGParameterList::integerValue (QNGRow row) const noexcept
{
    auto* p = getParam (row);
    return p != nullptr && p->kind == QNParam::kindInt ? &static_cast<const QNParamInt*> (p)->value : nullptr;
}

void QNGParameterList::echoToHost (QNParam& p, float value, int intValue, bool flag)
{
    hostPart.echo (p, value, intValue, flag, isInsideAudioCallback());
}

void QNGParameterList::runMessageThreadChanges()
{
    messageThreadChanges.takeEach ([this] (QNGRow row)
    {
        const auto& h = handlerOf (row);
        if (! h.run)
            return;
        if (gatesOpen (row))
            h.run (row);
        else if ((h.gates & gateReplay) != 0)
            heldChanges.mark (row);
    });
}

bool QNGParameterList::isRealtimeAudioThread() const noexcept
{
    return QNGAudioThreadBlocks::isAudioThread() && ! isMessageThread() && ! (api != nullptr && api->isHostNonRealtime());
}

//==============================================================================
void QNGParameterList::setEngineHandler (QNGRow row, QNGRowUse use, EngineHandler handler, int gates,
                                         bool runsOnCallingThread)
{
    if (! QNGRows::isRow (row))
        return;

    auto& h = handlers[(size_t) QNGRows::indexOf (row)];
    h.use = use;
    h.run = std::move (handler);
    h.gates = gates;
    h.onCallingThread = runsOnCallingThread;
}

void QNGParameterList::setRowLinks (QNGRow row, EngineHandler links)
{
    if (QNGRows::isRow (row))
        handlers[(size_t) QNGRows::indexOf (row)].links = std::move (links);
}

const QNGParameterList::Handler& QNGParameterList::handlerOf (QNGRow row) const noexcept
{
    return handlers[(size_t) QNGRows::indexOf (row)];
}

bool QNGParameterList::hasEngineHandler (QNGRow row) const noexcept
{
    return QNGRows::isRow (row) && handlerOf (row).run != nullptr;
}

QNGRowUse QNGParameterList::engineHandlerUse (QNGRow row) const noexcept
{
    return QNGRows::isRow (row) ? handlerOf (row).use : QNGRowUse {};
}

bool QNGParameterList::isInsideAudioCallback() const noexcept
{
    return audioCallbackThread.load (std::memory_order_acquire) == juce::Thread::getCurrentThreadId();
}

bool QNGParameterList::gatesOpen (QNGRow row) const noexcept
{
    const auto& h = handlerOf (row);
    return ! (((h.gates & gatePrepared) != 0 && prepared.load() != 1)
              || ((h.gates & gateNotLoading) != 0 && loadingState.load()));
}

void QNGParameterList::runOrDefer (QNGRow row, bool changed, bool quiet)
{
    const auto& h = handlerOf (row);

    if (! h.run)
        return;

    if (! gatesOpen (row))
    {
        // The engine takes the new value once the gate opens.
        if (changed && (h.gates & gateReplay) != 0 && ! storesGeneratorState (row))
            heldChanges.mark (row);
        return;
    }

    // Other rows follow this change here, in the order of the changes, so a
    // later change of one of them wins even if the engine work waits.
    if (h.links)
        h.links (row);

    if (quiet)
        quietChanges.mark (row);
    else
        quietChanges.unmark (row);

    if ((h.gates & gateMessageThread) != 0 && ! isMessageThread())
    {
        messageThreadChanges.mark (row);
        return;
    }

    if (h.onCallingThread)
    {
        // Work that must not run on the audio thread: a change made there
        // while processing is real-time (host automation, which the wrapper
        // applies before our callback, or a controller inside it) runs at the
        // message thread's next tick. Offline it runs at once, so that
        // renders do not depend on the message thread's timing.
        if ((h.gates & gateAudioThreadSafe) == 0 && isRealtimeAudioThread())
            messageThreadChanges.mark (row);
        else
            h.run (row);
        return;
    }

    if (isInsideAudioCallback())
    {
        h.run (row);
        return;
    }

    pendingChanges.mark (row);
}

void QNGParameterList::runAgainNextCallback (QNGRow row) noexcept
{
    pendingChanges.mark (row);
}

void QNGParameterList::processPendingChanges()
{
    // The chord bank first: the rows' handlers may point the strummer into it.
    livePart.takePublishedChords();

    if (beforePendingChanges)
        beforePendingChanges();

    pendingChanges.takeEach ([this] (QNGRow row)
    {
        if (const auto& h = handlerOf (row); h.run)
            h.run (row);
    });

    if (afterPendingChanges)
        afterPendingChanges();

    // A state's articulation, hand position and layers, after its capo and tuners.
    stateDocument->applyPendingParts();

    // After the rows, so that a state's solo and mute rows are all stored.
    if (ampChannelStatusDue.exchange (false) && ampChannelStatusHandler)
        ampChannelStatusHandler();
}

void QNGParameterList::releaseHeldChanges()
{
    heldChanges.takeEach ([this] (QNGRow row) { runOrDefer (row, true, true); });
}

bool QNGParameterList::takeQuietChange (QNGRow row) noexcept
{
    return quietChanges.take (row);
}

void QNGParameterList::forgetHeldChange (QNGRow row) noexcept
{
    heldChanges.unmark (row);
}

void QNGParameterList::forgetHeldChanges() noexcept
{
    heldChanges.clear();
}

bool QNGParameterList::hasPendingChanges() const noexcept
{
    return livePart.hasPendingChords() || pendingChanges.any();
}

QNGParameterList::ScopedAudioCallback::ScopedAudioCallback (QNGParameterList& l)
    : list (l)
{
    list.audioCallbackThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_release);
    list.processPendingChanges();
}

QNGParameterList::ScopedAudioCallback::~ScopedAudioCallback()
{
    list.audioCallbackThread.store (nullptr, std::memory_order_release);
}

//==============================================================================
int QNGParameterList::controllerRowOf (const juce::MidiMessage& message) noexcept
{
    return QNGControllerMap::rowOf (message);
}

bool QNGParameterList::handleControllerMessage (const juce::MidiMessage& message)
{
    return QNGControllerMap::handle (*this, message);
}

//==============================================================================
void QNGParameterList::initParams (juce::AudioProcessor& processor)
{
    // Every default, before any host parameter exists and before processing is
    // prepared: the dispatch only stores.
    for (auto row : QNGRows::all())
        setParameter (row, getParam (row)->defaultValue);
    for (auto row : QNGRows::all())
        if (takesNoChanges (row))
            getParam (row)->storeValue (getParam (row)->defaultValue);
    // The engine is built from these values.
    forgetHeldChanges();

    // The generators' timing and the signal chain at 44100 Hz are brought into
    // line with these defaults here once those objects exist.

    hostPart.addHostParameters (processor);
}

void QNGParameterList::initParamsThatNeedSR()
{
    // The effects rack and the amplifier stage are re-rated here once they exist.
}

void QNGParameterList::beginParameterChangeGesture (QNParamRow row) { hostPart.beginGesture (row); }

void QNGParameterList::endParameterChangeGesture (QNParamRow row) { hostPart.endGesture (row); }

//==============================================================================
std::unique_ptr<juce::XmlElement> QNGParameterList::saveState() { return stateDocument->save(); }

bool QNGParameterList::loadState (const juce::XmlElement& state, bool asPresetFile)
{
    return stateDocument->load (state, asPresetFile);
}

void QNGParameterList::saveState (QNXmlWriter& w, const std::function<void (QNXmlWriter&)>& moreChildren)
{
    stateDocument->write (w, moreChildren);
}

bool QNGParameterList::loadState (const QNXmlView::Node& state, bool asPresetFile)
{
    return stateDocument->load (state, asPresetFile);
}

juce::String QNGParameterList::getUnreadStateValues() const { return stateDocument->getUnreadValues(); }

bool QNGParameterList::setLayerThreshold (int layer, int value) { return stateDocument->setLayerThreshold (layer, value); }

std::vector<int> QNGParameterList::getLayerThresholds() const { return stateDocument->getLayerThresholds(); }

void QNGParameterList::getParametersXml (juce::XmlElement& parent, QNGRow first, QNGRow last)
{
    QNGPresetReader::getParametersXml (*this, parent, first, last);
}

std::unique_ptr<juce::XmlElement> QNGParameterList::createXmlForReverb() { return QNGPresetReader::createXmlForReverb (*this); }

void QNGParameterList::loadParameters (const juce::XmlElement& element, QNGRow first, QNGRow last)
{
    QNGPresetReader::loadParameters (*this, element, first, last);
}

juce::Result QNGParameterList::loadXmlForReverb (const juce::XmlElement* firstChild, juce::String* notice)
{
    return QNGPresetReader::loadXmlForReverb (*this, firstChild, notice);
}

juce::Result QNGParameterList::loadFXPreset (const juce::String& path, int kind, juce::String* notice)
{
    return QNGPresetReader::loadFXPreset (*this, path, kind, notice);
}

juce::Result QNGParameterList::loadAmpPreset (const juce::String& path) { return QNGPresetReader::loadAmpPreset (*this, path); }

const juce::StringArray& QNGParameterList::articulationNames()
{
    static const juce::StringArray names { "Sus", "NH", "PM", "Sus&PM", "SIO", "LS", "HP" };
    return names;
}

juce::String QNGParameterList::convertParameterToString (QNGRow row, float value) const
{
    return QNGValueText::toText (row, value, soundModeNames);
}

float QNGParameterList::convertStringToParameter (const juce::String&, const juce::XmlElement* element, QNGRow row) const
{
    return QNGValueText::fromText (element != nullptr ? element->getStringAttribute ("Value") : juce::String(),
                                   row, soundModeNames);
}

void QNGParameterList::raiseGuiFlag (int flag)
{
    if (controller != nullptr && stateLinks.hasEditor && stateLinks.hasEditor())
        controller->raiseUpdateFlag (flag);
}

void QNGParameterList::updateAmpChannelStatus()
{
    if (! isInsideAudioCallback())
    {
        ampChannelStatusDue = true;
        return;
    }
    ampChannelStatusDue = false;
    if (ampChannelStatusHandler)
        ampChannelStatusHandler();
}

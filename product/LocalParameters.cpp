#include "LocalParameters.h"

#include "QNInstrument.h"

#include "LocalAppInfo.h"
#include "QNParamBool.h"
#include "QNParamFloat.h"
#include "QNParamFloatLog.h"
#include "QNParamInt.h"
#include "QNPluginExtAPI.h"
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

/** The word and the bit of a row in the table's bit sets. */
constexpr size_t wordOf (QNGRow row) noexcept { return (size_t) (QNGRows::indexOf (row) >> 5); }
constexpr juce::uint32 bitOf (QNGRow row) noexcept { return 1u << (QNGRows::indexOf (row) & 31); }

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

const char* const QNGParameterList::welcomeTabFileName = "Welcome.gpx";

//==============================================================================
QNGParameterList::QNGParameterList (QNPluginExtAPI* apiToUse, QNInstrument* instrumentToUse,
                                    QGLocalPluginController* controllerToUse)
    : QNParameterList (apiToUse, instrumentToUse),
      soundModeNames ({ "Stereo", "DI" }),
      controller (controllerToUse),
      stateDocument (std::make_unique<QNGStateDocument> (*this))
{
    for (int i = 0; i < 6; ++i)
        midiZuvazaChannels[(size_t) i] = 5 - i;

    QNGUserSettings::read();

    // The rows, in index order, each entered into the table by assignParam.
    params.assign ((size_t) numParameters, nullptr);
    rows.reserve ((size_t) numParameters);
    handlers.resize ((size_t) numParameters);

    for (const auto& row : QNGParameterRows::get())
    {
        auto p = makeParam (row.kind);

        if (row.kind == QNParam::kindFloatLog)
            static_cast<QNParamFloatLog&> (*p).assignParam (row.name, row.row, row.defaultValue, 0.0f, 0.0f,
                                                            row.tooltip, params.data());
        else
            p->assignParam (row.name, row.row, row.min, row.max, row.defaultValue, row.tooltip,
                            params.data(), row.resetAllowed);

        p->automatable = row.host;
        rows.push_back (std::move (p));
    }

    // "R-Theme" holds 1 for the life of the instance; its change function stores nothing.
    storeIntegerValue (QNGRow::rTheme, 1);

    createPresetManagers (this, presetAuthor);

    // Play state kept with the settings rows.
    savedPlayMode = getParameter (QNGRow::playMode);
    savedAutoLegato = getParameter (QNGRow::autoLegato);
    capoLogicCopy = 1;

    auto* info = LocalAppInfo::getInstance();
    tuneSaved = true;
    currentPage = "main";
    chordPath = info->getChordPath();
    patternPath = info->getPatternPath();
    strumNoteVelocity = 90;
    riffPath = info->getRiffPath();
    tabFilePath = info->getTabPath() + "/" + welcomeTabFileName;
    ampPageView = 0;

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

void QNGParameterList::echoToHost (QNParam& p, float value, int intValue, bool flag)
{
    auto* host = p.hostParameter;

    if (host == nullptr || p.isInHostCallback())
        return;

    float normalised = 0.0f;

    switch (p.kind)
    {
        case QNParam::kindBool:
            if ((host->getValue() >= 0.5f) == flag)
                return;
            normalised = flag ? 1.0f : 0.0f;
            break;

        case QNParam::kindInt:
            if (std::nearbyint (host->convertFrom0to1 (host->getValue())) == (float) intValue)
                return;
            normalised = host->convertTo0to1 ((float) intValue);
            break;

        default:
            if (host->convertFrom0to1 (host->getValue()) == value)
                return;
            normalised = host->convertTo0to1 (value);
            break;
    }

    // The adapter sees busy and does not bring the echo back into the dispatch.
    if (! isInsideAudioCallback())
    {
        host->setValueNotifyingHost (normalised);
        return;
    }

    // The audio thread stores the value and leaves the listeners to the message thread.
    host->setValue (normalised);
    if (const auto row = QNGRows::of (p.row); QNGRows::isRow (row))
        pendingHostReports[wordOf (row)].fetch_or (bitOf (row), std::memory_order_acq_rel);
}

void QNGParameterList::sendHostReports()
{
    for (int w = 0; w < numPendingWords; ++w)
    {
        auto bits = pendingHostReports[(size_t) w].exchange (0, std::memory_order_acq_rel);

        while (bits != 0)
        {
            const int bit = juce::countNumberOfBits ((bits & (~bits + 1)) - 1);
            bits &= bits - 1;

            if (auto* p = getParam (QNGRows::fromIndex (w * 32 + bit)); p != nullptr && p->hostParameter != nullptr)
                p->hostParameter->sendValueChangedMessageToListeners (p->hostParameter->getValue());
        }
    }
}

void QNGParameterList::runMessageThreadChanges()
{
    for (int w = 0; w < numPendingWords; ++w)
    {
        auto bits = messageThreadChanges[(size_t) w].exchange (0, std::memory_order_acq_rel);

        while (bits != 0)
        {
            const int bit = juce::countNumberOfBits ((bits & (~bits + 1)) - 1);
            bits &= bits - 1;
            if (const auto row = QNGRows::fromIndex (w * 32 + bit); QNGRows::isRow (row) && handlerOf (row).run && gatesOpen (row))
                handlerOf (row).run (row);
        }
    }
}

bool QNGParameterList::hasPendingHostReports() const noexcept
{
    for (auto& word : pendingHostReports)
        if (word.load (std::memory_order_acquire) != 0)
            return true;

    return false;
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
            heldChanges[wordOf (row)].fetch_or (bitOf (row), std::memory_order_acq_rel);
        return;
    }

    // Other rows follow this change here, in the order of the changes, so a
    // later change of one of them wins even if the engine work waits.
    if (h.links)
        h.links (row);

    if (quiet)
        quietChanges[wordOf (row)].fetch_or (bitOf (row), std::memory_order_acq_rel);
    else
        quietChanges[wordOf (row)].fetch_and (~bitOf (row), std::memory_order_acq_rel);

    if ((h.gates & gateMessageThread) != 0 && ! isMessageThread())
    {
        messageThreadChanges[wordOf (row)].fetch_or (bitOf (row), std::memory_order_acq_rel);
        return;
    }

    if (h.onCallingThread || isInsideAudioCallback())
    {
        h.run (row);
        return;
    }

    pendingChanges[wordOf (row)].fetch_or (bitOf (row), std::memory_order_acq_rel);
}

void QNGParameterList::runAgainNextCallback (QNGRow row) noexcept
{
    if (QNGRows::isRow (row))
        pendingChanges[wordOf (row)].fetch_or (bitOf (row), std::memory_order_acq_rel);
}

void QNGParameterList::processPendingChanges()
{
    // The chord bank first: the rows' handlers may point the strummer into it.
    chordHandOff.take (chordBank);

    if (beforePendingChanges)
        beforePendingChanges();

    for (int w = 0; w < numPendingWords; ++w)
    {
        auto bits = pendingChanges[(size_t) w].exchange (0, std::memory_order_acq_rel);

        while (bits != 0)
        {
            const int bit = juce::countNumberOfBits ((bits & (~bits + 1)) - 1);
            bits &= bits - 1;

            if (const auto row = QNGRows::fromIndex (w * 32 + bit); QNGRows::isRow (row))
                if (const auto& h = handlerOf (row); h.run)
                    h.run (row);
        }
    }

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
    for (int w = 0; w < numPendingWords; ++w)
    {
        auto bits = heldChanges[(size_t) w].exchange (0, std::memory_order_acq_rel);

        while (bits != 0)
        {
            const int bit = juce::countNumberOfBits ((bits & (~bits + 1)) - 1);
            bits &= bits - 1;
            if (const auto row = QNGRows::fromIndex (w * 32 + bit); QNGRows::isRow (row))
                runOrDefer (row, true, true);
        }
    }
}

bool QNGParameterList::takeQuietChange (QNGRow row) noexcept
{
    if (! QNGRows::isRow (row))
        return false;
    const auto bit = bitOf (row);
    return (quietChanges[wordOf (row)].fetch_and (~bit, std::memory_order_acq_rel) & bit) != 0;
}

void QNGParameterList::forgetHeldChange (QNGRow row) noexcept
{
    if (QNGRows::isRow (row))
        heldChanges[wordOf (row)].fetch_and (~bitOf (row), std::memory_order_acq_rel);
}

void QNGParameterList::forgetHeldChanges() noexcept
{
    for (auto& word : heldChanges)
        word.store (0, std::memory_order_release);
}

bool QNGParameterList::hasPendingChanges() const noexcept
{
    if (chordHandOff.isPending())
        return true;
    for (auto& word : pendingChanges)
        if (word.load (std::memory_order_acquire) != 0)
            return true;

    return false;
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

    for (auto row : QNGRows::hostRange())
        if (auto* p = getParam (row); p->automatable)
            processor.addParameter (makeHostParameter (*p).release());
}

void QNGParameterList::initParamsThatNeedSR()
{
    // The effects rack and the amplifier stage are re-rated here once they exist.
}

void QNGParameterList::beginParameterChangeGesture (QNParamRow row)
{
    if (row.isNone() || row.index() >= numHostRange)
        return;

    auto* p = getParam (row);
    if (p->gesture.load() || p->hostParameter == nullptr)
        return;

    p->beginGesture();
}

void QNGParameterList::endParameterChangeGesture (QNParamRow row)
{
    if (row.isNone() || row.index() >= numHostRange)
        return;

    auto* p = getParam (row);
    if (! p->gesture.load() || p->hostParameter == nullptr)
        return;

    p->endGesture();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> QNGParameterList::saveState() { return stateDocument->save(); }

bool QNGParameterList::loadState (const juce::XmlElement& state) { return stateDocument->load (state); }

void QNGParameterList::saveState (QNXmlWriter& w, const std::function<void (QNXmlWriter&)>& moreChildren)
{
    stateDocument->write (w, moreChildren);
}

bool QNGParameterList::loadState (const QNXmlView::Node& state) { return stateDocument->load (state); }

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

//==============================================================================
void QNGParameterList::setChord (int slot)
{
    if (slot < 0 || slot >= numChordSlots)
        return;
    auto& chord = editedChordBank[(size_t) slot];
    const int root = (int) getParameter (QNGRow::sChordRoot1 + slot);
    const int type = (int) getParameter (QNGRow::sChordType1 + slot);
    const auto& roots = NOTE_NAMES();
    const auto& types = CHORD_TYPE_NAMES();
    chord.root = root >= 0 && root < roots.size() ? roots[root] : juce::String();
    chord.type = type >= 0 && type < types.size() ? types[type] : juce::String();
    chord.position = (int) getParameter (QNGRow::sChordPos1 + slot);
    if (chord.position != QNChordV1::userPosition && chord.type != "User")
        chord.updatePresetIndexAndFrets();
    if (prepared.load() != 0 && ! loadingState.load())
        chordFile.saved = false;
    publishChords (1u << slot);
}

void QNGParameterList::publishChords (juce::uint32 mask)
{
    static_assert (QNChordBankHandOff::numSlots == numChordSlots);
    if (prepared.load() == 0)
        chordHandOff.publishDirect (editedChordBank, mask, chordBank);
    else
        chordHandOff.publish (editedChordBank, mask);
}

//==============================================================================
// Strum pattern files

std::unique_ptr<juce::XmlElement> QNGParameterList::createPatternXml (QNSEQPattern& pattern)
{
    return QNGStrumFiles::createPatternXml (pattern);
}

juce::String QNGParameterList::loadPatternFromXml (juce::XmlElement* root)
{
    if (root == nullptr)
        return "no pattern";
    return usePattern ([root] (QNSEQPattern& pattern) { return QNGStrumFiles::readPattern (*root, pattern); });
}

juce::String QNGParameterList::loadPatternFromXml (const QNXmlView::Node& root)
{
    return usePattern ([&root] (QNSEQPattern& pattern) { return QNGStrumFiles::readPattern (root, pattern); });
}

juce::String QNGParameterList::usePattern (const std::function<juce::String (QNSEQPattern&)>& read)
{
    const int slot = juce::jlimit (0, (int) patterns.size() - 1, (int) getParameter (QNGRow::sPatternIndex));
    auto& pattern = patterns[(size_t) slot];
    if (const auto problem = read (pattern); problem.isNotEmpty())
        return problem;

    // The sequencer's grid follows the pattern's own time signature and
    // quantize while it does not follow the host.
    setParameter (QNGRow::sSeqSyncTog, getParameter (QNGRow::sSeqSyncTog));
    pattern.saved = true;
    pattern.loaded = true;
    if (sequencer != nullptr)
        sequencer->notifyPatternChanged (slot);
    return {};
}

juce::String QNGParameterList::loadPattern (QNSEQPattern record)
{
    const int slot = juce::jlimit (0, (int) patterns.size() - 1, (int) getParameter (QNGRow::sPatternIndex));
    if (! juce::File::isAbsolutePath (record.path))
        return "the pattern has no folder";
    juce::String error;
    const auto document = QNGStrumFiles::readDocument (juce::File (record.path + "/" + record.name + ".strumseq"),
                                                       "Pattern", error);
    if (document == nullptr)
        return error;

    auto candidate = record;
    if (const auto problem = QNGStrumFiles::readPattern (*document, candidate); problem.isNotEmpty())
        return problem;

    auto& pattern = patterns[(size_t) slot];
    const auto previous = pattern;
    pattern = record;
    if (const auto problem = loadPatternFromXml (document.get()); problem.isNotEmpty())
    {
        pattern = previous;
        return problem;
    }

    // A running sequencer restarts with the new pattern at once.
    if (getParameter (QNGRow::sSeqPlayTog) > 0.5f)
        setParameter (QNGRow::sSeqPlayTog, 1.0f);
    if (controller != nullptr)
        controller->raiseUpdateFlag (QNPluginController::flagPatternChanged);
    return {};
}

juce::String QNGParameterList::savePattern (int slot)
{
    if (slot < 0 || slot >= (int) patterns.size())
        return "no pattern slot " + juce::String (slot);

    auto& pattern = patterns[(size_t) slot];
    if (! juce::File::isAbsolutePath (pattern.path))
        return "the pattern has no folder";
    const auto target = QNFileExporter::exportTarget (juce::File (pattern.path), pattern.name, ".strumseq", "Pattern");
    juce::String error;
    if (! QNGStrumFiles::writeDocument (*QNGStrumFiles::createPatternXml (pattern), target, error))
        return error;
    pattern.saved = true;
    return {};
}

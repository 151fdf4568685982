#include "QNGStateDocument.h"

#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "QGLocalPluginController.h"
#include "QNERiffer.h"
#include "QNFxModuleV1.h"
#include "QNInstrument.h"
#include "QNLeadingInteger.h"
#include "QNParamBool.h"
#include "QNReverbV1.h"
#include "QNRiffFile.h"
#include "QNGPresetReader.h"
#include "QNGStrumFiles.h"
#include "QNGValueText.h"
#include "QNXmlTreeWriter.h"

#include <juce_events/juce_events.h>

#include <cmath>

namespace
{
/** A path from a document that names an existing file or folder. */
bool namesExistingPath (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).exists();
}

/** An ID attribute: a decimal integer that never wraps (0 when absent). */
template <typename Element>
juce::int64 integerAttribute (const Element& e, const char* name, juce::int64 absent = 0)
{
    if (! e.hasAttribute (name))
        return absent;
    return QNLeadingInteger::parse (e.getStringAttribute (name), (juce::int64) 1 << 40);
}

/** The element under its canonical tag, for readers that compare tags
    exactly: the element itself when it has that tag (the readers only read
    it), else a copy kept in holder. */
juce::XmlElement& withTag (const juce::XmlElement& e, const char* tag, std::unique_ptr<juce::XmlElement>& holder)
{
    if (e.getTagName() == tag)
        return const_cast<juce::XmlElement&> (e);
    holder = std::make_unique<juce::XmlElement> (e);
    holder->setTagName (tag);
    return *holder;
}

/** Applies a Pattern element of a document under its canonical tag. */
juce::String loadPatternElement (QNGParameterList& list, const juce::XmlElement& e)
{
    std::unique_ptr<juce::XmlElement> copy;
    return list.live().loadPatternFromXml (&withTag (e, "Pattern", copy));
}

juce::String loadPatternElement (QNGParameterList& list, const QNXmlView::Node& e)
{
    // The reader compares the tag without case.
    return list.live().loadPatternFromXml (e);
}

/** Reads a Chords element of a document and applies the bank it holds;
    the reason when it was refused. */
juce::String loadChordsElement (QNGParameterList& list, const juce::XmlElement& e)
{
    std::unique_ptr<juce::XmlElement> copy;
    QNGStrumFiles::ChordBank bank;
    if (auto problem = QNGStrumFiles::readChords (withTag (e, "Chords", copy), bank); problem.isNotEmpty())
        return problem;
    return list.stateLinks.applyChords (bank);
}

juce::String loadChordsElement (QNGParameterList& list, const QNXmlView::Node& e)
{
    // The reader compares the tag without case.
    QNGStrumFiles::ChordBank bank;
    if (auto problem = QNGStrumFiles::readChords (e, bank); problem.isNotEmpty())
        return problem;
    return list.stateLinks.applyChords (bank);
}
} // namespace

static_assert (QNGStateDocument::maxLayers == QNGParameterList::maxLayers);

namespace
{
std::atomic<int> waitingResponseReads { 0 };

/** Counts one user response read from the request until its answer has been
    taken or dropped (whichever copy of the callbacks holds it last). */
struct WaitingResponseRead
{
    WaitingResponseRead() { ++waitingResponseReads; }
    ~WaitingResponseRead() { --waitingResponseReads; }
    JUCE_DECLARE_NON_COPYABLE (WaitingResponseRead)
};
} // namespace

QNGStateDocument::QNGStateDocument (QNGParameterList& listToUse)
    : list (listToUse), alive (std::make_shared<Alive>())
{
    alive->document = this;
}

QNGStateDocument::~QNGStateDocument()
{
    alive->document = nullptr;
}

int QNGStateDocument::responseReadsWaiting() noexcept
{
    return waitingResponseReads.load();
}

//==============================================================================
bool QNGStateDocument::setLayerThreshold (int layer, int value)
{
    if (list.instrument == nullptr || layer < 0 || layer >= (int) list.instrument->velocityThresholds.size() || layer >= QNGParameterList::maxLayers)
        return false;
    const auto bit = 1u << layer;
    pendingLayers[(size_t) layer].store (juce::jlimit (0, 127, value));
    // Marked as handed over before the audio thread may take it: from then on
    // the value here is the layer's, and the instrument's copy is the audio
    // thread's alone.
    handedLayerMask.fetch_or (bit);
    pendingLayerMask.fetch_or (bit);
    return true;
}

std::vector<int> QNGStateDocument::getLayerThresholds() const
{
    if (list.instrument == nullptr)
        return {};
    // The list's length is set before the audio thread starts and never
    // changes; the audio thread writes only the layers handed over, whose
    // latest values are kept here.
    const auto& applied = list.instrument->velocityThresholds;
    std::vector<int> thresholds (applied.size());
    const auto handed = handedLayerMask.load();
    for (size_t i = 0; i < thresholds.size(); ++i)
        thresholds[i] = i < (size_t) QNGParameterList::maxLayers && (handed & (1u << i)) != 0 ? pendingLayers[i].load()
                                                                                               : applied[i];
    return thresholds;
}

void QNGStateDocument::applyPendingParts()
{
    if (auto mask = pendingLayerMask.exchange (0); mask != 0 && list.instrument != nullptr)
        for (int i = 0; i < (int) list.instrument->velocityThresholds.size() && i < QNGParameterList::maxLayers; ++i)
            if ((mask & (1u << i)) != 0)
                list.instrument->velocityThresholds[(size_t) i] = pendingLayers[(size_t) i].load();

    const int a = list.pendingArticulation.exchange (-1);
    const int p = list.pendingPosition.exchange (QNGParameterList::noPosition);
    if ((a >= 0 || p != QNGParameterList::noPosition) && list.applyArticulationAndPosition)
        list.applyArticulationAndPosition (a, p);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> QNGStateDocument::save()
{
    QNXmlTreeWriter w;
    write (w, {});
    return w.release();
}

void QNGStateDocument::write (QNXmlWriter& w, const std::function<void (QNXmlWriter&)>& moreChildren)
{
    w.startElement (QNGParameterList::stateTag);
    w.attribute ("Name", list.files().globalPresetManager != nullptr ? list.files().globalPresetManager->getNameForState() : list.currentPresetName);
    w.attribute ("Ver", QNGParameterList::stateVersion);

    auto addValue = [&w] (const char* tag, const juce::String& value)
    {
        w.startElement (tag);
        w.attribute ("Value", value);
        w.endElement();
    };

    const int pendingA = list.pendingArticulation.load();
    const int art = pendingA >= 0 ? pendingA : list.live().articulation.load();
    addValue ("Articulation", QNGParameterList::articulationNames()[juce::jlimit (0, 6, art - 86)]);
    const int pendingP = list.pendingPosition.load();
    w.startElement ("Position");
    w.attribute ("Value", pendingP != QNGParameterList::noPosition ? pendingP : list.live().position.load());
    w.endElement();

    addValue ("Chord-Path", list.files().chordPath);
    if (list.stateLinks.writeChords)
    {
        w.startElement ("Chords");
        QNGStrumFiles::writeChordsAttributes (w, list.live().chordFile);
        w.attribute ("Path", list.live().chordFile.path);
        w.attribute ("Name", list.live().chordFile.name);
        list.stateLinks.writeChords (w);
        w.endElement();
    }

    addValue ("Pattern-Path", list.files().patternPath);
    for (int k = 0; k < (int) list.live().patterns.size(); ++k)
    {
        auto& slot = list.live().patterns[(size_t) k];
        w.startElement ("Pattern");
        QNGStrumFiles::writePatternAttributes (w, slot);
        w.attribute ("ID", k + 1);
        w.attribute ("Path", slot.path);
        w.attribute ("Name", slot.name);
        QNGStrumFiles::writePatternNotes (w, slot);
        w.endElement();
    }

    addValue ("Riff-Path", list.files().riffPath);
    w.startElement ("Riff");
    QNRiffFile::writeRiffAttributes (w, list.live().riff);
    w.attribute ("Path", list.live().riff.path);
    w.attribute ("Name", list.live().riff.name);
    QNRiffFile::writeRiffNotes (w, list.live().riff);
    w.endElement();

    addValue ("Tab-Path", list.stateLinks.getTabPath ? list.stateLinks.getTabPath() : list.files().tabFilePath);

    const auto thresholds = getLayerThresholds();
    for (size_t i = 0; i < thresholds.size(); ++i)
    {
        w.startElement ("Layer");
        w.attribute ("ID", (int) i + 1);
        w.attribute ("Value", thresholds[i]);
        w.endElement();
    }

    for (int row = 0; row < QNGParameterList::numControllerRows; ++row)
        if (auto* p = list.getParam (QNGRows::fromIndex (list.controllerMap[(size_t) row].load())))
        {
            w.startElement ("Control");
            w.attribute ("ID", row + 1);
            w.attribute ("Parameter", p->name);
            w.endElement();
        }

    for (auto row : QNGRows::all())
    {
        w.startElement ("Parameter");
        w.attribute ("Name", list.getParam (row)->name);
        w.attribute ("Value", list.convertParameterToString (row, list.getParameter (row)));
        w.attribute ("Index", QNGRows::indexOf (row));
        w.endElement();
    }

    addValue ("DBName", list.stateLinks.getDatabaseName ? list.stateLinks.getDatabaseName()
                                                   : (list.instrument != nullptr ? juce::String (list.instrument->dbName) : juce::String()));
    addValue ("Tune-Path", list.files().tunePath);
    w.startElement ("PresetDirectory");
    w.attribute ("PresetDir", list.files().globalPresetManager != nullptr ? list.files().globalPresetManager->getFolderForState() : juce::String());
    w.endElement();
    // The reverb's user response by its path, as reverb presets name it (readers
    // that do not know the element skip it).
    if (list.fxModule != nullptr && list.fxModule->reverb.userResponsePath.isNotEmpty())
    {
        w.startElement (QNGPresetReader::userResponseTag);
        w.attribute (QNGPresetReader::userResponseAttribute, list.fxModule->reverb.userResponsePath);
        w.endElement();
    }
    if (moreChildren)
        moreChildren (w);
    w.endElement();
}

bool QNGStateDocument::load (const juce::XmlElement& state, bool asPresetFile)
{
    return loadDocument (state, asPresetFile);
}

bool QNGStateDocument::load (const QNXmlView::Node& state, bool asPresetFile)
{
    return loadDocument (state, asPresetFile);
}

template <typename Element>
bool QNGStateDocument::loadDocument (const Element& state, bool asPresetFile)
{
    if (! state.getTagName().equalsIgnoreCase (QNGParameterList::stateTag))
        return false;

    list.loadingState = true;

    // A playing riff stops: the riff may be replaced below. (Removing a clock
    // that does not run changes nothing; its flag belongs to the audio thread.)
    if (list.live().riffer != nullptr && list.instrument != nullptr)
        list.instrument->removeClock (list.live().riffer);

    const auto presetName = state.getStringAttribute ("Name");
    list.currentPresetName = presetName;

    // The equaliser and the reverb only store their settings while the
    // document is applied; each is rebuilt once at the end
    // (the reverb only when the document changed what its response is made from).
    const bool equaliserWasReady = list.fxModule != nullptr && list.fxModule->eq.initialised.exchange (false);
    const bool reverbWasReady = list.fxModule != nullptr && list.fxModule->reverb.isReady();
    if (list.fxModule != nullptr)
        list.fxModule->reverb.setReady (false);

    savedDatabaseName.clear();
    savedTunePath.clear();
    savedPresetFolder.clear();
    savedUserResponse.clear();
    namesUserResponse = false;
    list.resetControllerMap();

    int newPosition = 0;
    bool hasPosition = false;
    nextRow = 0;
    unreadValues.clearQuick();
    for (auto* child : state.getChildIterator())
        applyElement (*child, newPosition, hasPosition);

    // The riff was stopped; the other play toggles kept their generators' state.
    if (auto* toggle = dynamic_cast<QNParamBool*> (list.getParam (QNGRow::rPlayToggle)))
        toggle->value = false;

    // The hand position last, clamped on the audio thread with the capo and
    // capo logic the document set.
    if (hasPosition)
        list.pendingPosition = newPosition;

    list.updateAmpChannelStatus();

    // The user response the document names, before the reverb is rebuilt; a
    // file that cannot be read keeps the response there is.
    if (namesUserResponse && list.fxModule != nullptr)
        loadUserResponse (list.fxModule->reverb);

    // Flags that were clear (a reverb not yet prepared) stay clear: preparation builds those.
    if (list.fxModule != nullptr)
    {
        if (equaliserWasReady)
        {
            list.fxModule->eq.initialised = true;
            list.fxModule->eq.init();
        }
        list.fxModule->reverb.setReady (reverbWasReady);
        if (reverbWasReady)
            list.fxModule->reverb.rebuildCurrentIfChanged();
    }

    const bool tuneFileRestored = namesExistingPath (savedTunePath) && juce::File (savedTunePath).existsAsFile();
    if (tuneFileRestored)
        list.files().tunePath = savedTunePath;

    // Only another supported database is loaded; a name becomes part of a path.
    // The database that stays takes the document's tuning file now; another
    // one takes it when it is switched in.
    const bool sameDatabase = savedDatabaseName.isEmpty()
                              || (list.stateLinks.getDatabaseName && list.stateLinks.getDatabaseName() == savedDatabaseName);
    if (sameDatabase && tuneFileRestored && list.stateLinks.applyTuning)
        list.stateLinks.applyTuning (list.files().tunePath);
    if (list.stateLinks.changeDatabase && ! sameDatabase)
    {
        auto* info = LocalAppInfo::getInstance();
        for (int i = 0; i < info->getNumSupportedDB(); ++i)
            if (savedDatabaseName == juce::String (info->getSupportedDBName (i)))
            {
                list.stateLinks.changeDatabase (savedDatabaseName, list.prepared.load() == 1);
                list.raiseGuiFlag (QNPluginController::flagDatabaseChanged);
                break;
            }
    }

    // The preset managers belong to the message thread: the whole-instrument
    // preset's name and folder, and the authors (the riff's from the
    // document, the other kinds' back to their default), are handed to them.
    // A preset file names the preset it was saved from; it becomes the
    // current preset itself, by its path (QNPresetManager::loadPreset).
    if (list.files().globalPresetManager != nullptr && ! asPresetFile)
        list.files().globalPresetManager->restoreFromState (presetName, savedPresetFolder);
    if (list.files().riffPresetManager != nullptr)
    {
        const auto author = state.hasAttribute ("Author") ? state.getStringAttribute ("Author") : list.presetAuthor;
        list.files().riffPresetManager->onMessageThread ([author] (QNPresetManager& m) { m.current.author = author; });
    }
    auto defaultAuthor = [] (QNPresetManager& m) { m.current.author = m.defaultAuthor; };
    for (auto& m : list.files().fxPresetManagers)
        m->onMessageThread (defaultAuthor);
    for (auto* m : { list.files().ampPresetManager.get(), list.files().chordPresetManager.get(), list.files().patternPresetManager.get() })
        if (m != nullptr)
            m->onMessageThread (defaultAuthor);

    list.loadingState = false;
    list.releaseHeldChanges();
    return true;
}

void QNGStateDocument::loadUserResponse (QNReverbV1& reverb)
{
    const auto path = savedUserResponse;
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return;
    // This document's file wins over one an earlier document is still reading.
    const int request = ++responseRequests;
    if (reverb.getUserResponseName().equalsIgnoreCase (path))
    {
        reverb.userResponsePath = path;
        return;
    }
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || list.fxModule == nullptr || ! list.fxModule->hasWorker())
    {
        // No message loop will answer (a tool without one): read here.
        std::unique_ptr<QNIRData> response;
        const auto read = QNReverbV1::readUserResponse (juce::File (path), response);
        finishUserResponse (path, std::move (response), read, request);
        return;
    }
    // The file is read on the rack's worker and installed on the message
    // thread; a host's offline render waits for it (responseReadsWaiting).
    auto waiting = std::make_shared<WaitingResponseRead>();
    list.fxModule->readUserResponseOnWorker (
        juce::File (path),
        [token = alive, waiting, path, request] (std::unique_ptr<QNIRData> response, juce::Result read)
        {
            auto made = std::make_shared<std::unique_ptr<QNIRData>> (std::move (response));
            juce::MessageManager::callAsync (
                [token, waiting, path, request, made, read]
                {
                    if (token->document != nullptr)
                        token->document->finishUserResponse (path, std::move (*made), read, request);
                });
        },
        this);
}

void QNGStateDocument::finishUserResponse (const juce::String& path, std::unique_ptr<QNIRData> response,
                                           const juce::Result& read, int request)
{
    if (request != responseRequests || list.fxModule == nullptr)
        return; // a later document named another file
    if (read.failed() || response == nullptr)
    {
        const auto reason = "The reverb keeps its response: the user response the state names was refused. "
                            + (read.failed() ? read.getErrorMessage() : juce::String ("It was not read: ") + path);
        if (list.stateLinks.reportProblem)
            list.stateLinks.reportProblem (reason);
        return;
    }
    auto& reverb = list.fxModule->reverb;
    reverb.installUserResponse (std::move (response));
    reverb.userResponsePath = path;
}

template <typename Element>
void QNGStateDocument::applyParameter (const Element& child)
{
    // Saved documents list the rows in order: the next row's name is tried
    // before the name index (short names differ in more than case).
    const auto& name = child.getStringAttribute ("Name");
    auto row = QNGRows::fromIndex (nextRow);
    if (! QNGRows::isRow (row) || ! list.getParam (row)->name.equalsIgnoreCase (name))
        row = list.getIndexOfName (name);
    if (! QNGRows::isRow (row) || ! child.hasAttribute ("Value"))
        return;
    nextRow = QNGRows::indexOf (row) + 1;
    const auto& text = child.getStringAttribute ("Value");
    const float v = QNGValueText::fromText (text, row, list.soundModeNames);
    if (std::isnan (v))
    {
        unreadValues.add (list.getParam (row)->name + " (\"" + juce::String (text).substring (0, 40) + "\")");
        return;
    }
    list.setParameter (row, v);
    list.triggerControlUpdates (row, nullptr);
}

template <typename Element>
void QNGStateDocument::applyElement (const Element& child, int& newPosition, bool& hasPosition)
{
    const auto tag = child.getTagName();
    auto is = [&tag] (const char* name) { return tag.equalsIgnoreCase (name); };

    // The tags differ from each other, so the most frequent is tried first.
    if (is ("Parameter"))
    {
        applyParameter (child);
        return;
    }

    const auto& value = child.getStringAttribute ("Value");

    if (is ("Articulation"))
    {
        if (const int k = QNGParameterList::articulationNames().indexOf (value); k >= 0)
            list.pendingArticulation = 86 + k;
    }
    else if (is ("Position"))
    {
        newPosition = (int) juce::jlimit<juce::int64> (-1000, 1000, integerAttribute (child, "Value"));
        hasPosition = true;
    }
    else if (is ("Chord-Path") || is ("Pattern-Path") || is ("Riff-Path"))
    {
        if (namesExistingPath (value))
            (is ("Chord-Path") ? list.files().chordPath : is ("Pattern-Path") ? list.files().patternPath : list.files().riffPath) = value;
    }
    else if (is ("Chords"))
    {
        if (! list.stateLinks.applyChords)
            return;
        const auto previous = list.live().chordFile;
        if (const auto path = child.getStringAttribute ("Path"); namesExistingPath (path))
            list.live().chordFile.path = path;
        list.live().chordFile.name = child.getStringAttribute ("Name");
        if (loadChordsElement (list, child).isNotEmpty())
            list.live().chordFile = previous;
    }
    else if (is ("Pattern"))
    {
        const auto id = integerAttribute (child, "ID", 1);
        if (id < 1 || id > (juce::int64) list.live().patterns.size())
            return;
        const int slot = (int) id - 1;
        list.storeIntegerValue (QNGRow::sPatternIndex, slot);
        auto& pattern = list.live().patterns[(size_t) slot];
        const auto previous = pattern;
        if (const auto path = child.getStringAttribute ("Path"); namesExistingPath (path))
            pattern.path = path;
        pattern.name = child.getStringAttribute ("Name");
        if (loadPatternElement (list, child).isNotEmpty())
            pattern = previous;
    }
    else if (is ("Riff"))
    {
        // The reader leaves the riff alone when it refuses the element: only
        // the folder and name set here go back.
        const auto previousPath = list.live().riff.path, previousName = list.live().riff.name;
        if (const auto path = child.getStringAttribute ("Path"); namesExistingPath (path))
            list.live().riff.path = path;
        list.live().riff.name = child.getStringAttribute ("Name");
        if (QNRiffFile::loadRiffFromXml (child, list.live().riff).failed())
        {
            list.live().riff.path = previousPath;
            list.live().riff.name = previousName;
            return;
        }
        list.live().riff.setSaveState (true);
        if (list.live().riffer != nullptr)
            list.live().riffer->riffInital (true);
        // The riff's grid reaches the riffer through the sync row's handler.
        list.setParameter (QNGRow::rSyncToggle, list.getParameter (QNGRow::rSyncToggle));
        list.raiseGuiFlag (QNPluginController::flagRiffChanged);
    }
    else if (is ("Tab-Path"))
    {
        if (list.stateLinks.loadTabPath && value.isNotEmpty() && list.stateLinks.loadTabPath (value))
            list.raiseGuiFlag (QNPluginController::flagSongLoaded);
    }
    else if (is ("Layer"))
    {
        const auto id = integerAttribute (child, "ID");
        const auto threshold = juce::jlimit<juce::int64> (0, 127, integerAttribute (child, "Value"));
        if (id >= 1 && id <= QNGParameterList::maxLayers)
            setLayerThreshold ((int) id - 1, (int) threshold);
    }
    else if (is ("Control"))
    {
        const auto id = integerAttribute (child, "ID");
        if (id < 1 || id > QNGParameterList::numControllerRows)
            return;
        const auto name = child.getStringAttribute ("Parameter");
        for (int i = 0; i < QNGParameterList::numHostRange; ++i)
            if (list.params[(size_t) i]->name == name)
            {
                list.controllerMap[(size_t) (id - 1)] = i;
                break;
            }
    }
    else if (is ("DBName"))
    {
        savedDatabaseName = value;
    }
    else if (is ("Tune-Path"))
    {
        savedTunePath = value;
    }
    else if (tag.equalsIgnoreCase (QNGPresetReader::userResponseTag))
    {
        namesUserResponse = true;
        savedUserResponse = child.getStringAttribute (QNGPresetReader::userResponseAttribute);
    }
    else if (is ("PresetDirectory"))
    {
        // Taken as the folder of the whole-instrument presets (handed to
        // their manager once the document is read).
        if (const auto dir = child.getStringAttribute ("PresetDir"); namesExistingPath (dir))
            savedPresetFolder = dir;
    }
}

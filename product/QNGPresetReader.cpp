/*
 * Converts between preset files in XML and rows of the parameter list, for the amplifier and four
 * effects. Loading has two phases: the document is parsed, checked and turned into a list of
 * changes, and only then are the changes applied, so a rejected document leaves the parameters as
 * they were. An effect preset covers one span of rows, an amplifier preset the rows isAmpPresetRow
 * accepts. A reverb document can also name a response file, which is obtained while planning.
 * During the apply phase the reverb, the equaliser or the list is held back, then released once at
 * the end.
 */
#include "QNGPresetReader.h"

#include "LocalParameters.h"
#include "QNFxModuleV1.h"
#include "QNGuardedXml.h"

#include <cmath>
#include <vector>

namespace
{
/** One value a preset sets, found before anything is applied. */
struct PresetChange
{
    QNGRow row = QNGRow::none;
    float value = 0.0f;
};

/** The rows of an effect kind. */
struct RowRange
{
    QNGRow first = QNGRow::none, last = QNGRow::none;
};

// The same spans serve createPresetXml and loadFXPreset, so moving an end changes both what is
// written and which names are accepted.
RowRange rowsOfEffect (int kind)
{
    switch (kind)
    {
        case presetCompressor: return { QNGRow::fxCompToggle, QNGRow::fxCompCFReleaseTime };
        case presetEcho:       return { QNGRow::fxDelayToggle, QNGRow::fxDelayLowcutFreq6 };
        case presetEQ:         return { QNGRow::fxEqToggle, QNGRow::fxEqEnabled8 };
        // The reverb functions spell out these two rows themselves; a change to this span has to
        // be made there too.
        case presetReverb:     return { QNGRow::fxReverbToggle, QNGRow::fxReverbSend };
        default:               return {};
    }
}

/** The change a "Parameter" element makes to the row of first..last whose name
    equals its Name exactly; false when it names none or its value is no number. */
bool findEffectChange (QNGParameterList& list, const juce::XmlElement& element, QNGRow first, QNGRow last,
                       PresetChange& change)
{
    const auto name = element.getStringAttribute ("Name");
    for (auto i : QNGRows::Range (first, last))
    {
        // Names must match in case, unlike the element tags, and the search stops at the first row
        // that matches.
        if (list.getParam (i)->name != name)
            continue;
        const float value = list.convertStringToParameter ({}, &element, i);
        // NaN marks text that gave no number. The element is then dropped, and callers carry on
        // with the rest of the document.
        if (std::isnan (value))
            return false;
        change = { i, value };
        return true;
    }
    return false;
}

void applyChanges (QNGParameterList& list, const std::vector<PresetChange>& changes)
{
    for (const auto& c : changes)
    {
        list.setParameter (c.row, c.value);
        list.triggerControlUpdates (c.row, nullptr);
    }
}

bool isParameterElement (const juce::XmlElement& e) { return e.getTagName().equalsIgnoreCase ("Parameter"); }

/** A preset file read through the guarded reader, with the reason when it cannot be. */
QNGuardedXml::Result readPresetFile (const juce::String& path)
{
    // juce::File expects a full path, so a relative one becomes an error message before a File is
    // made from it.
    if (! juce::File::isAbsolutePath (path))
        return { nullptr, "The preset path is not a full path: \"" + path + "\"" };
    return QNGuardedXml::parseFile (juce::File (path), QNGuardedXml::Kind::state);
}

/** What a reverb document does, found before anything is applied. */
struct ReverbPlan
{
    std::vector<PresetChange> changes;
    bool namesFile = false;                 ///< a "third_IR" element was found
    juce::String path;                      ///< its path
    std::unique_ptr<QNIRData> response;     ///< the response read from it, when it had to be read
    // Empty also when there was nothing to read, so an empty text means the path may be stored.
    juce::String problem;                   ///< why the file cannot be used
};

/** The "third_IR" element a reverb document's children name last, or null. */
const juce::XmlElement* lastUserResponseElement (const juce::XmlElement* firstChild)
{
    const juce::XmlElement* found = nullptr;
    for (auto* e = firstChild; e != nullptr; e = e->getNextElement())
        if (e->getTagName().equalsIgnoreCase (QNGPresetReader::userResponseTag))
            found = e;
    return found;
}

// Leaves the parameters and the reverb untouched, so the caller can still refuse the document. The
// one thing it may alter is readAhead, whose response it takes over.
ReverbPlan planReverb (QNGParameterList& list, const juce::XmlElement* firstChild,
                       QNGPresetReader::ResponseRead* readAhead)
{
    ReverbPlan plan;
    for (auto* e = firstChild; e != nullptr; e = e->getNextElement())
        if (PresetChange c; isParameterElement (*e) && findEffectChange (list, *e, QNGRow::fxReverbToggle, QNGRow::fxReverbSend, c))
            plan.changes.push_back (c);
    const auto* userElement = lastUserResponseElement (firstChild); // the last one counts

    if (userElement == nullptr)
        return plan;
    plan.namesFile = true;
    plan.path = userElement->getStringAttribute (QNGPresetReader::userResponseAttribute);
    // An empty path is not a problem: namesFile stays true, so loadXmlForReverb stores the empty
    // path and installs no response. Without a rack there is no reverb to read a file for.
    if (plan.path.isEmpty() || list.fxModule == nullptr)
        return plan;

    // The file that is already response 4 is not read again.
    auto& reverb = list.fxModule->reverb;
    // The plan leaves here with no response and no problem, which makes the caller keep the loaded
    // response and just store the path.
    if (reverb.getUserResponseName().equalsIgnoreCase (plan.path))
        return plan;

    if (! juce::File::isAbsolutePath (plan.path))
    {
        plan.problem = "The response path is not a full path: \"" + plan.path + "\"";
        return plan;
    }
    // The paths must be identical, including case. A result read for another path is ignored and
    // the file is read below.
    if (readAhead != nullptr && readAhead->path == plan.path)
    {
        plan.response = std::move (readAhead->response);
        plan.problem = readAhead->problem;
        // A read-ahead with neither a response nor a reason is turned into a problem, so that an
        // empty problem can be relied on to mean the file is usable.
        if (plan.response == nullptr && plan.problem.isEmpty())
            plan.problem = "The response file was not read: \"" + plan.path + "\"";
        return plan;
    }
    if (const auto result = QNReverbV1::readUserResponse (juce::File (plan.path), plan.response); result.failed())
        plan.problem = result.getErrorMessage();
    return plan;
}

/** The response index the reverb rows hold once the changes are applied. */
int responseIndexAfter (QNGParameterList& list, const std::vector<PresetChange>& changes)
{
    float value = list.getParameter (QNGRow::fxReverbIRType);
    // No early exit: the last change to the row counts, matching the order in which applyChanges
    // sets them.
    for (const auto& c : changes)
        if (c.row == QNGRow::fxReverbIRType)
            value = c.value;
    const auto* p = list.getParam (QNGRow::fxReverbIRType);
    // Limits first, then drops the fraction. With userIndex at 4, a stored 9 gives 4 and counts as
    // playing the user response, while 3.6 gives 3.
    return (int) juce::jlimit (p->min, (float) QNReverbV1::userIndex, value);
}
} // namespace

//==============================================================================
void QNGPresetReader::getParametersXml (QNGParameterList& list, juce::XmlElement& parent, QNGRow first, QNGRow last)
{
    for (auto i : QNGRows::Range (first, last))
    {
        auto* e = parent.createNewChildElement ("Parameter");
        e->setAttribute ("Name", list.getParam (i)->name);
        // JUCE writes doubles as the shortest text that reads back, whole numbers as "1.0".
        e->setAttribute ("Value", (double) list.getParameter (i));
    }
}

std::unique_ptr<juce::XmlElement> QNGPresetReader::createXmlForReverb (QNGParameterList& list)
{
    auto root = std::make_unique<juce::XmlElement> (rootTagOf (presetReverb));
    getParametersXml (list, *root, QNGRow::fxReverbToggle, QNGRow::fxReverbSend);
    // Written even when there is no rack or no path; planReverb then finds an empty path and reads
    // no file.
    root->createNewChildElement (userResponseTag)
        ->setAttribute (userResponseAttribute, list.fxModule != nullptr ? list.fxModule->reverb.userResponsePath : juce::String());
    return root;
}

std::unique_ptr<juce::XmlElement> QNGPresetReader::createPresetXml (QNGParameterList& list, int kind)
{
    if (kind == presetReverb)
        return createXmlForReverb (list);
    if (kind == presetAmp)
    {
        auto root = std::make_unique<juce::XmlElement> (ampTag);
        root->setAttribute ("Ver", QNGParameterList::stateVersion);
        for (auto row : QNGRows::all())
            if (isAmpPresetRow (row))
            {
                auto* e = root->createNewChildElement ("Parameter");
                e->setAttribute ("Name", list.getParam (row)->name);
                // Amplifier values are stored as the list's own text for the row, whereas effect
                // presets store the plain number.
                e->setAttribute ("Value", list.convertParameterToString (row, list.getParameter (row)));
                // loadAmpPreset finds the row by Name, not by this number.
                e->setAttribute ("Index", QNGRows::indexOf (row));
            }
        return root;
    }
    const auto rows = rowsOfEffect (kind);
    if (rows.last < rows.first)
        return nullptr;
    auto root = std::make_unique<juce::XmlElement> (rootTagOf (kind));
    getParametersXml (list, *root, rows.first, rows.last);
    return root;
}

// Handles a single element and does not check its tag. An unknown name or a value that is no
// number changes nothing.
void QNGPresetReader::loadParameters (QNGParameterList& list, const juce::XmlElement& element, QNGRow first, QNGRow last)
{
    if (PresetChange c; findEffectChange (list, element, first, last, c))
        applyChanges (list, { c });
}

// Destroying a unique_ptr to QNIRData needs the complete type, which this source has through its
// includes.
QNGPresetReader::ResponseRead::ResponseRead() = default;
QNGPresetReader::ResponseRead::~ResponseRead() = default;

// Both notice and readAhead may be null. A file that cannot be used is an error only if the reverb
// would play it; otherwise the rest of the preset loads, the result is ok and notice carries the
// reason.
juce::Result QNGPresetReader::loadXmlForReverb (QNGParameterList& list, const juce::XmlElement* firstChild,
                                                juce::String* notice, ResponseRead* readAhead)
{
    auto plan = planReverb (list, firstChild, readAhead);
    if (plan.problem.isNotEmpty())
    {
        // A document that plays the user response needs its file.
        if (responseIndexAfter (list, plan.changes) == QNReverbV1::userIndex)
            return juce::Result::fail ("The preset plays the user response, which cannot be used. " + plan.problem);
        if (notice != nullptr)
            *notice = "The user response was skipped. " + plan.problem;
    }

    // The reverb stores its settings while they are applied and is rebuilt once at the end,
    // when the preset changed what its response is made from.
    auto* rack = list.fxModule;
    // Remembered so that a reverb that was not ready before the load is not made ready, or
    // rebuilt, by it.
    const bool wasReady = rack != nullptr && rack->reverb.isReady();
    if (rack != nullptr)
        rack->reverb.setReady (false);

    applyChanges (list, plan.changes);

    if (rack != nullptr)
    {
        // Ownership passes to the reverb while it is still marked not ready, so the new response
        // is in place before the rebuild.
        if (plan.response != nullptr)
            rack->reverb.installUserResponse (std::move (plan.response));
        // An unusable file keeps the previous response and its path.
        if (plan.namesFile && plan.problem.isEmpty())
            rack->reverb.userResponsePath = plan.path;
        rack->reverb.setReady (wasReady);
        if (wasReady)
            rack->reverb.rebuildCurrentIfChanged();
    }
    return juce::Result::ok();
}

juce::Result QNGPresetReader::loadFXPreset (QNGParameterList& list, const juce::String& path, int kind,
                                            juce::String* notice)
{
    const auto tag = rootTagOf (kind);
    // rootTagOf gives an empty tag for the amplifier and for unknown kinds, so both are turned
    // away before a file is opened.
    if (tag.isEmpty())
        return juce::Result::fail ("Not an effect preset kind: " + juce::String (kind));

    if (kind == presetReverb)
    {
        juce::String error;
        const auto reverbDocument = readReverbPreset (path, error);
        if (reverbDocument == nullptr)
            return juce::Result::fail (error);
        // No read-ahead is passed, so a response file that is needed is read inside this call.
        return loadXmlForReverb (list, reverbDocument->getFirstChildElement(), notice);
    }

    const auto document = readPresetFile (path);
    if (document.root == nullptr)
        return juce::Result::fail (document.error);
    const auto& root = *document.root;
    if (! root.getTagName().equalsIgnoreCase (tag))
        return juce::Result::fail ("The file is not a " + tag + " preset (its root is \"" + root.getTagName()
                                   + "\"): " + path);

    const auto rows = rowsOfEffect (kind);
    std::vector<PresetChange> changes;
    // Elements that are no parameters, name a row outside the span or hold no number are skipped
    // without failing the load.
    for (auto* e : root.getChildIterator())
        if (PresetChange c; isParameterElement (*e) && findEffectChange (list, *e, rows.first, rows.last, c))
            changes.push_back (c);

    // The equaliser stores its bands while they are applied and rebuilds its filters once.
    auto* rack = list.fxModule;
    // The exchange reads and clears the flag in one step. The tests before it keep the flag
    // untouched for other kinds and when there is no rack.
    const bool equaliserWasReady = kind == presetEQ && rack != nullptr && rack->eq.initialised.exchange (false);
    applyChanges (list, changes);
    if (equaliserWasReady)
    {
        rack->eq.initialised = true;
        rack->eq.init();
    }
    return juce::Result::ok();
}

// Needs no parameter list, so the document can be read apart from applying it. The error text is
// set only when null is returned.
std::unique_ptr<juce::XmlElement> QNGPresetReader::readReverbPreset (const juce::String& path, juce::String& error)
{
    auto document = readPresetFile (path);
    if (document.root == nullptr)
    {
        error = document.error;
        return nullptr;
    }
    const auto tag = rootTagOf (presetReverb);
    if (! document.root->getTagName().equalsIgnoreCase (tag))
    {
        error = "The file is not a " + tag + " preset (its root is \"" + document.root->getTagName() + "\"): " + path;
        return nullptr;
    }
    // The root is a member of a local object, so it would not be moved out without std::move.
    return std::move (document.root);
}

// Repeats the tests of planReverb to tell which file is worth reading ahead. Empty means none; a
// relative path also gives empty and is reported later by planReverb. Keep the returned text
// unchanged, since planReverb compares it exactly.
juce::String QNGPresetReader::responseFileToRead (QNGParameterList& list, const juce::XmlElement& document)
{
    const auto* element = lastUserResponseElement (document.getFirstChildElement());
    if (element == nullptr || list.fxModule == nullptr)
        return {};
    const auto path = element->getStringAttribute (userResponseAttribute);
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path)
        || list.fxModule->reverb.getUserResponseName().equalsIgnoreCase (path))
        return {};
    return path;
}

juce::Result QNGPresetReader::loadAmpPreset (QNGParameterList& list, const juce::String& path)
{
    const auto document = readPresetFile (path);
    if (document.root == nullptr)
        return juce::Result::fail (document.error);
    const auto& root = *document.root;
    if (! root.getTagName().equalsIgnoreCase (ampTag))
        return juce::Result::fail ("The file is not an amplifier preset (its root is \"" + root.getTagName()
                                   + "\"): " + path);

    std::vector<PresetChange> changes;
    for (auto* e : root.getChildIterator())
    {
        if (! isParameterElement (*e))
            continue;
        const auto row = list.getIndexOfName (e->getStringAttribute ("Name"));
        // Drops rows outside the amplifier's spans, so a document that names others cannot change
        // them through this function.
        if (! isAmpPresetRow (row))
            continue;
        const float value = list.convertStringToParameter ({}, e, row);
        if (! std::isnan (value))
            changes.push_back ({ row, value });
    }

    // Stays set until all rows are in and the channel status is updated from the final values. The
    // held changes are released only after the flag is cleared.
    list.loadingState = true;
    applyChanges (list, changes);
    list.updateAmpChannelStatus();
    list.loadingState = false;
    list.releaseHeldChanges();
    return juce::Result::ok();
}

juce::String QNGPresetReader::rootTagOf (int kind)
{
    switch (kind)
    {
        case presetCompressor: return "Compressor";
        case presetEcho:       return "Delay";
        case presetEQ:         return "EQ";
        case presetReverb:     return "Reverb";
        default:               return {};
    }
}

// Decides both what is saved and what is loaded. Both spans include their ends; rows lying between
// them stay out of amplifier presets.
bool QNGPresetReader::isAmpPresetRow (QNGRow row) noexcept
{
    return (row >= QNGRow::ampEnabled && row <= QNGRow::ampCabinetDiInverted)
        || (row >= QNGRow::ampCabinetMic1Solo && row <= QNGRow::pedalMt2Treble);
}

/*
 * Runs the tuning bar: it saves, loads and steps through tuning files and keeps the list of
 * samples they act on. A click goes from buttonClicked straight to save, or through askUnsaved to
 * load or step, which both apply their file with loadPreset. The samples and samplesGeneration are
 * set as a pair, because save relies on the number to tell whether the pointers may still be read.
 * The parameter list's tunePath and tuneSaved are the state behind the displayed name, so
 * updateDisplayedPresetName has to follow a change of either.
 */
#include "SamplesComponent.h"

#include "LocalAppInfo.h"
#include "LocalParameters.h"
#include "QNInstrument.h"
#include "QNPresetRootTag.h"
#include "QNProperty.h"
#include "QNPrompt.h"
#include "QNSamplePool.h"

#include <sys/stat.h>

namespace tuningbar
{
// Accepts only an absolute path to a regular file; an empty path or a folder gives false. stat
// follows symbolic links, so a link to a regular file counts as one.
bool isExistingFile (const juce::String& path)
{
    struct stat status {};
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && ::stat (path.toRawUTF8(), &status) == 0
        && S_ISREG (status.st_mode);
}
} // namespace tuningbar
using namespace tuningbar;

SamplesComponent::SamplesComponent (QNGParameterList* list, QNInstrument* inst)
    : PresetComponentBase (list, presetTune, inst, true), instrument (inst)
{
    if (auto* pool = QNSamplePool::getInstance())
    {
        // The generation is read before the list. If the database changes between the two calls,
        // the stored number is already out of date and save refuses; read the other way round, old
        // pointers could be paired with the new number.
        samplesGeneration = pool->getGeneration();
        samples = pool->getTuneEnabledSamples (databasesInUse());
    }
    if (presetManager != nullptr && parameterList != nullptr)
        presetManager->usePreset (parameterList->files().tunePath, true);
    updateDisplayedPresetName();
}

SamplesComponent::~SamplesComponent() = default;

// Gives the loaded database's name and, when the "HasCmInst" setting reads "1", the common
// database's name as well. Without an instrument or a parameter list the first is left out, so the
// result can be empty.
std::vector<std::string> SamplesComponent::databasesInUse() const
{
    std::vector<std::string> names;
    if (instrument != nullptr && parameterList != nullptr)
        names.push_back (parameterList->loadedDatabaseName (instrument).toStdString());
    if (QNProperty::readKey ("info", LocalAppInfo::getAppCode(), "HasCmInst").toString().equalsIgnoreCase ("1"))
        names.push_back (LocalAppInfo::getInstance()->getCommonDBName());
    return names;
}

// For example, an unsaved "/tunes/Lead.v2.abc" shows as "*Lead.v2", since only the last extension
// is cut. A path whose file has gone shows as "Default", and still carries the "*" while edits are
// unsaved.
void SamplesComponent::updateDisplayedPresetName()
{
    const bool saved = parameterList == nullptr || parameterList->files().tuneSaved;
    const juce::String prefix = saved ? "" : "*";
    const auto path = parameterList != nullptr ? parameterList->files().tunePath : juce::String();
    if (isExistingFile (path))
    {
        const auto fileName = path.fromLastOccurrenceOf ("/", false, false);
        setDisplayedName (prefix + (fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName));
    }
    else
        setDisplayedName (prefix + "Default");
}

juce::String SamplesComponent::refusalText (const juce::File& file) const
{
    auto text = file.getFileName() + " could not be loaded as a tuning file";
    if (loadFailure.isNotEmpty())
        text << ": " << loadFailure;
    return text + ". No sample was changed.";
}

bool SamplesComponent::loadPreset (const juce::String& path)
{
    if (! isExistingFile (path))
        return false;
    auto* pool = QNSamplePool::getInstance();
    if (pool == nullptr)
        return false;
    // Waiting edits have to reach the samples before the file is applied; arriving afterwards they
    // would overwrite the values just loaded.
    if (beforeTuningFile)
        beforeTuningFile();
    const auto names = databasesInUse();
    loadFailure.clear();
    if (! pool->loadTuning (path, &loadFailure))
        return false;
    // Listed anew after the load, with the generation first, as in the constructor.
    samplesGeneration = pool->getGeneration();
    samples = pool->getTuneEnabledSamples (names);
    return ! samples.empty();
}

// Calls then at once when nothing is unsaved; otherwise it runs later, from the answer's callback,
// and not at all if the answer is 0. Callers must not count on it having run when this returns.
void SamplesComponent::askUnsaved (std::function<void()> then)
{
    if (parameterList == nullptr || parameterList->files().tuneSaved)
    {
        then();
        return;
    }
    // The actions passed in capture a bare this, so this check also protects them when the bar is
    // deleted while the question is open.
    juce::Component::SafePointer<SamplesComponent> self (this);
    QNPrompt::getCurrent().askYesNo ({}, juce::translate ("EditUnsavedWarning"), [self, then] (int answer) {
        if (self != nullptr && answer != 0)
            then();
    });
}

void SamplesComponent::buttonClicked (juce::Button* button)
{
    // save, load, step and tuningFileRequest use these three pointers without checking them and
    // depend on this test.
    if (presetManager == nullptr || parameterList == nullptr || instrument == nullptr)
        return;
    if (button == saveButton.get())
        save();
    else if (button == loadButton.get())
        askUnsaved ([this] { load(); });
    else if (button == prevButton.get() || button == nextButton.get())
    {
        const bool forwards = button == nextButton.get();
        askUnsaved ([this, forwards] { step (forwards); });
    }
}

QNPrompt::FileRequest SamplesComponent::tuningFileRequest (QNPrompt::FileRequest::Mode mode, const juce::String& title) const
{
    QNPrompt::FileRequest request;
    request.mode = mode;
    request.title = title;
    request.start = juce::File (presetManager->root.path);
    // A loaded database called "Lead" gives the pattern "*.Lead".
    request.patterns = "*." + parameterList->loadedDatabaseName (instrument);
    return request;
}

void SamplesComponent::save()
{
    auto request = tuningFileRequest (QNPrompt::FileRequest::Mode::saveFile, "Save to");
    request.warnAboutOverwriting = true;
    juce::Component::SafePointer<SamplesComponent> self (this);
    QNPrompt::getCurrent().chooseFile (request, *this, [self] (const juce::File& chosen) {
        if (self == nullptr || chosen == juce::File())
            return;
        // The file always takes the database's extension; what is there is
        // replaced only when it is a tuning file.
        const auto extension = "." + self->parameterList->loadedDatabaseName (self->instrument);
        // With the extension ".Lead", "My" and "My.abc" both become "My.Lead", while "My.lead"
        // stays as typed because case is ignored.
        const auto target = chosen.getFileExtension().equalsIgnoreCase (extension) ? chosen : chosen.withFileExtension (extension);
        if (target.exists())
        {
            // An existing target passes only as a regular file whose root tag can be read and is
            // "Infos"; a folder fails here too.
            const auto tag = QNPresetRootTag::readFile (target, QNGuardedXml::getSizeLimit (QNGuardedXml::Kind::tuning));
            if (! isExistingFile (target.getFullPathName()) || ! tag || ! tag.root->hasTagName ("Infos"))
            {
                QNPrompt::getCurrent().showMessage ("Warning", target.getFileName() + " is not a tuning file; it is not replaced.", {});
                return;
            }
        }
        auto* pool = QNSamplePool::getInstance();
        if (self->beforeTuningFile)
            self->beforeTuningFile();
        // This text stands only when there is no pool. A changed generation replaces it below, and
        // saveTuning can put its own reason in through the pointer.
        juce::String reason = "no sample database is loaded";
        bool saved = false;
        // The listed samples are read only while their database is still loaded.
        if (pool != nullptr
            && ! pool->whileGeneration (self->samplesGeneration, [&] {
                   saved = pool->saveTuning (self->samples, target.getFullPathName(), "Norvik", &reason);
               }))
            reason = "the sample database is being changed";
        // Returning here leaves tuneSaved and tunePath as they were, so unsaved edits keep their
        // "*".
        if (! saved)
        {
            QNPrompt::getCurrent().showMessage ("Warning", "The tuning could not be saved to " + target.getFullPathName() + ": " + reason, {});
            return;
        }
        // Both fields are set before the name is refreshed, because updateDisplayedPresetName
        // reads them.
        self->parameterList->files().tuneSaved = true;
        self->parameterList->files().tunePath = target.getFullPathName();
        self->updateDisplayedPresetName();
        self->presetManager->usePreset (target.getFullPathName(), true);
    });
}

void SamplesComponent::load()
{
    const auto request = tuningFileRequest (QNPrompt::FileRequest::Mode::openFile, "Load Preset");
    juce::Component::SafePointer<SamplesComponent> self (this);
    QNPrompt::getCurrent().chooseFile (request, *this, [self] (const juce::File& chosen) {
        if (self == nullptr || chosen == juce::File())
            return;
        // On refusal the tune path and the saved mark stay untouched, so the bar goes on showing
        // the previous file.
        if (! self->loadPreset (chosen.getFullPathName()))
        {
            QNPrompt::getCurrent().showMessage ("Warning", self->refusalText (chosen), {});
            self->updateDisplayedPresetName();
            return;
        }
        self->parameterList->files().tuneSaved = true;
        self->parameterList->files().tunePath = chosen.getFullPathName();
        self->updateDisplayedPresetName();
        self->sendChangeMessage();
    });
}

// The manager returns a pair: second is the path to load, first is what usePreset gets once the
// load has succeeded. An empty path means there is nothing to step to, and only the name is
// refreshed.
void SamplesComponent::step (bool forwards)
{
    const auto next = forwards ? presetManager->getNextPreset() : presetManager->getPrevPreset();
    if (next.second.isEmpty())
    {
        updateDisplayedPresetName();
        return;
    }
    if (! loadPreset (next.second))
    {
        // The refused file is marked in the manager before the user is told; the current tune path
        // does not move to it.
        presetManager->markDamaged (next.second, "not a tuning file of the loaded samples");
        QNPrompt::getCurrent().showMessage ("Warning", refusalText (juce::File (next.second)), {});
        updateDisplayedPresetName();
        return;
    }
    parameterList->files().tuneSaved = true;
    parameterList->files().tunePath = next.second;
    presetManager->usePreset (next.first, false);
    updateDisplayedPresetName();
    sendChangeMessage();
}

#pragma once

#include "PresetComponentBase.h"
#include "QNPrompt.h"

#include <cstdint>
#include <functional>
#include <vector>

class QNInstrument;
class QNSample;

/** The tuning bar of the sample editor: a white preset bar (kind 6) over the
    tuning files of the loaded sample database. Save writes the tune and gain
    of the edited samples to a tuning file chosen in a chooser (its
    extension is the database name, whatever was typed; only a tuning file
    is replaced); Load applies a chosen file; previous and next step through
    the tuning manager's files. Before anything replaces unsaved edits, the
    bar asks. The Load button shows the current tuning file's name (without
    its last extension), "*" in front while edits are unsaved, or "Default".

    A change message goes out after a file was loaded by Load, previous or
    next: the sample editor refreshes its table then. The tune path and the
    saved mark (QNGParameterList::tunePath, tuneSaved) change only when a
    save or load succeeded; a failure is told.

    Threading: message thread. */
class SamplesComponent : public PresetComponentBase,
                         public juce::ChangeBroadcaster
{
public:
    SamplesComponent (QNGParameterList* list, QNInstrument* instrument);
    ~SamplesComponent() override;

    void buttonClicked (juce::Button*) override;

    /** Applies a tuning file; true when tune-enabled samples remain. */
    bool loadPreset (const juce::String& path);
    /** The warning for a tuning file loadPreset refused, with the reason. */
    juce::String refusalText (const juce::File& file) const;

    /** Shows the current tuning file's name (with "*" while unsaved). */
    void updateDisplayedPresetName();

    /** Runs before a tuning file is written or applied: edits still waiting
        for the samples go in first. Set by the editor (may be empty). */
    std::function<void()> beforeTuningFile;

    /** The instrument whose loaded database the tunings belong to; not owned. */
    QNInstrument* instrument;
    /** The tune-enabled samples of the databases in use; the set Save writes. */
    std::vector<QNSample*> samples;
    /** The sample pool's generation when samples was listed: the pointers are
        valid while the pool still has it (QNSamplePool::getGeneration). */
    std::uint64_t samplesGeneration = 0;

private:
    std::vector<std::string> databasesInUse() const;
    void askUnsaved (std::function<void()> then);
    /** A chooser of tuning files: the preset root, the loaded database's extension. */
    QNPrompt::FileRequest tuningFileRequest (QNPrompt::FileRequest::Mode mode, const juce::String& title) const;
    void save();
    void load();
    void step (bool forwards);

    /** Why the last tuning file was refused. */
    juce::String loadFailure;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplesComponent)
};

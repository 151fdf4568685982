#pragma once

#include "QNAmpModule.h"

class QNParameterList;

/** The product's amplifier stage: the pedal slot, the six amplifier models in
    switch order ("57 Tweed", "65 Twang", "Jazz 120", "Lead 800", "Metal
    Treble", "Mesa Double"), the four mixer channels and the table cache
    folder.

    The pedal slot and the six models are pass-through blocks for now; each
    model's circuit fills its block. The effects rack is not part of the
    stage: it runs on the stage's output.

    Threading: as QNAmpModule. */
class QNZuvazaAmpModule : public QNAmpModule
{
public:
    /** Builds the stage at 44100 Hz and registers it with the instrument and the list. */
    QNZuvazaAmpModule (QNInstrument* instrument, QNParameterList* parameterList);
    ~QNZuvazaAmpModule() override;

    void updateDB() override {}

    /** Makes the lookup-table cache folder when it is missing. A file in its
        way is left alone and reported once on standard error, and the stage
        goes on without the cache; so is a folder that cannot be made.
        Returns true when the folder is there. */
    static bool prepareCacheFolder (const juce::File& folder);

    /** The pedal slot (its pedals come with the pedal models). */
    SwitchableAmpProcessor pedalModule;
    AmpProcessor amp57D, ampTwinReverb, ampJC120, ampJCM800, ampTriple, ampDouble;
    /** True when the table cache folder exists. */
    bool cacheFolderReady = false;
};

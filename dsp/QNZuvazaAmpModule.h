#pragma once

#include "QNAmpModule.h"
#include "QNZuvazaAmp57D.h"
#include "QNZuvazaAmpDouble.h"
#include "QNZuvazaAmpJC120.h"
#include "QNZuvazaAmpJCM800.h"
#include "QNZuvazaAmpTripleModel.h"
#include "QNZuvazaAmpTwinReverb.h"
#include "QNZuvazaPedalModule.h"

class QNDspSettings;

/** The product's amplifier stage: the pedal slot, the six amplifier models in
    switch order ("57 Tweed", "65 Twang", "Jazz 120", "Lead 800", "Metal
    Treble", "Mesa Double"), the four mixer channels and the table cache
    folder.

    All models and pedals are built up front ("Mesa Double" and "Metal Treble"
    may wait for the first rate or their selection, see the constructor). Nodes 0 to 3 are the four
    behavioural heads, node 4 the three-channel "Metal Treble" and node 5
    the circuit-level "Mesa Double". The effects rack is not part of the
    stage: it runs on the stage's output.

    Threading: as QNAmpModule. */
class QNZuvazaAmpModule : public QNAmpModule
{
public:
    /** Builds the stage at 44100 Hz. It reads the stored model from settings
        (which must outlive the stage; null reads model 0). modelBuild says
        when the "Mesa Double" channels and the "Metal Treble" head are built:
        at once, by the first setSampleRate() (for an owner that always sets
        the rate before the stage plays), or only once the model is selected. The convolutions
        post to convolutionQueue (the instance's queue, which must outlive the
        stage), or to a queue of the stage's own when it is null. The cabinets
        are prepared now (at 44100 Hz); with cabinetsNow false (an owner that
        always sets the rate before the stage plays) the first setSampleRate()
        prepares them, at its rate only, whichever it is. */
    explicit QNZuvazaAmpModule (const QNDspSettings* settings = nullptr,
                                QNZuvazaAmpDouble::Build modelBuild = QNZuvazaAmpDouble::Build::now,
                                ConvolutionQueue* convolutionQueue = nullptr, bool cabinetsNow = true);
    ~QNZuvazaAmpModule() override;

    void updateDB() override {}

    /** Marks "Mesa Double" or "Metal Treble" selected when the stored model is
        it, then as the base (a model not built yet is built first, at this
        rate, when its build allows). */
    void setSampleRate (float rate) override;

    /** Makes the lookup-table cache folder when it is missing. A file in its
        way is left alone and reported once on standard error, and the stage
        goes on without the cache; so is a folder that cannot be made.
        Returns true when the folder is there. */
    static bool prepareCacheFolder (const juce::File& folder);

    /** The pedal slot, run before the amplifier switch. */
    QNZuvazaPedalModule pedalModule;
    QNZuvazaAmp57D amp57D;
    QNZuvazaAmpTwinReverb ampTwinReverb;
    QNZuvazaAmpJC120 ampJC120;
    QNZuvazaAmpJCM800 ampJCM800;
    QNZuvazaAmpTripleModel ampTriple;
    QNZuvazaAmpDouble ampDouble;
    /** True when the table cache folder exists. */
    bool cacheFolderReady = false;
    /** Where the stage reads its stored model (may be null). */
    const QNDspSettings* settings = nullptr;
};

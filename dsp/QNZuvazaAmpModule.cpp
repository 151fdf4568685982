/*
 * Assembles the amplifier stage and gives it its sample rate. The constructor builds the channels
 * and the amplifier switch, then registers them as children; the six models are registered only
 * through the switch. Setting the rate first settles the two models that may be built late, then
 * hands the rate to the base class.
 */
#include "QNZuvazaAmpModule.h"
#include "QNErrorLine.h"

#include "QNDI.h"
#include "QNDspSettings.h"
#include "QNMicCab.h"
#include "QNRoomEffect.h"
#include "QNSystemFolders.h"

#include <iostream>

QNZuvazaAmpModule::QNZuvazaAmpModule (const QNDspSettings* storedSettings, QNZuvazaAmpDouble::Build modelBuild,
                                      ConvolutionQueue* queue, bool cabinetsNow)
    : QNAmpModule (queue),
      ampTriple (modelBuild),
      ampDouble (modelBuild),
      settings (storedSettings)
{
    directChannel = std::make_unique<QNDI>();

    cacheFolderReady = prepareCacheFolder (juce::File (cacheDirPath()));

    // Takes the base's convolutionQueue, not the queue parameter: the parameter may be null, and
    // the stage then uses a queue of its own.
    roomChannel = std::make_unique<QNRoomEffect> (convolutionQueue);
    // The position in this list is the node number, and setSampleRate() relies on ampTriple being
    // node 4 and ampDouble node 5.
    ampSwitch = std::make_unique<SwitchableNodes> (
        std::vector<AmpProcessor*> { &amp57D, &ampTwinReverb, &ampJC120, &ampJCM800, &ampTriple, &ampDouble });
    micChannel1 = std::make_unique<QNMicCab> (convolutionQueue, cabinetsNow);
    micChannel2 = std::make_unique<QNMicCab> (convolutionQueue, cabinetsNow);

    for (AmpProcessor* child : std::initializer_list<AmpProcessor*> { &pedalModule, ampSwitch.get(), directChannel.get(),
                                                                      micChannel1.get(), micChannel2.get(), roomChannel.get() })
        addSubProcessor (child);

    ampSwitch->selectNode (0);
    workLeft.assign ((size_t) frameSize, 0.0f);
    workRight.assign ((size_t) frameSize, 0.0f);
    micChannel1->setChannelOn (true);
    crossFade.setTime (0.4f);
    pedalSlot = &pedalModule;
}

QNZuvazaAmpModule::~QNZuvazaAmpModule() = default;

void QNZuvazaAmpModule::setSampleRate (float rate)
{
    // Selected first, so that a model built when selected is built at this rate;
    // built before the stage resets its nodes, as a model built up front is.
    constexpr int metalTreble = 4, mesaDouble = 5;
    // Without settings the model reads as 0, so neither late-built model counts as selected. A
    // stored 4 selects ampTriple and deselects ampDouble.
    const int stored = settings != nullptr ? settings->ampModel() : 0;
    ampTriple.setSelected (stored == metalTreble);
    if (! ampTriple.isBuilt())
        ampTriple.setSampleRate (rate);
    ampDouble.setSelected (stored == mesaDouble);
    if (! ampDouble.isBuilt())
        ampDouble.setSampleRate (rate);
    QNAmpModule::setSampleRate (rate);
}

bool QNZuvazaAmpModule::prepareCacheFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    if (folder.exists())
    {
        QNErrorLine::write ("Amplifier table cache: ", folder.getFullPathName(),
                            " is a file, not a folder; it is left alone and the tables are not cached");
        return false;
    }

    // The folder is looked for again even after a reported success, so true is returned only when
    // it is really there.
    const auto result = folder.createDirectory();
    if (result.failed() || ! folder.isDirectory())
    {
        QNErrorLine::write ("Amplifier table cache: cannot create ", folder.getFullPathName(), ": ",
                            result.getErrorMessage(), "; the tables are not cached");
        return false;
    }
    return true;
}

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "QNDSHelper.h"
#include "QNZuvazaAmpDouble.h"

// The factory function JUCE's VST3 wrapper calls to create an instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    OrvoAudioProcessor::setEditorMaker (&OrvoAudioProcessorEditor::make);
    return new OrvoAudioProcessor();
}

// For tools that load the bundle into their own process (render and test
// hosts): how many database loads are running, so they can wait for the
// samples instead of guessing how long a load takes. While an instance was
// prepared with the circuit-level amplifier selected, the building of its
// lookup tables counts too.
extern "C" __attribute__ ((visibility ("default"))) int NorvikOrvoLoadsRunning()
{
    const int tables = QNZuvazaAmpDouble::modelsSelected() > 0 ? QNTriodeTableCache::cachesBusy() : 0;
    return OrvoAudioProcessor::loadsRunning() + tables;
}

// For the same tools: how many times a voice of an offline render stopped
// waiting for its streamed sample data (the disk thread had ended, hung or was
// held by a load) and played on without it. A render during which this rose is
// missing audio.
extern "C" __attribute__ ((visibility ("default"))) int NorvikOrvoOfflineDataTimeouts()
{
    return QNDSHelper::offlineTimeouts_.load();
}

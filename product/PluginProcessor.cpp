#include "PluginProcessor.h"

#include "LocalAppInfo.h"
#include "QNLocalisedStrings.h"
#include "QNParam.h"
#include "QNProperty.h"
#include "QNSharedTables.h"
#include "QNStateChunk.h"
#include "QNUtility.h"

#include <iostream>

namespace
{
const char* const appVersion = "3.5.0";

juce::String appCode() { return juce::String (LocalAppInfo::getInstance()->getAppName()); }
} // namespace

juce::String OrvoAudioProcessor::loadingThreadName()
{
    return appCode() + " Loading Thread " + juce::String (QNUtility::instanceCount.load() + 1);
}

int OrvoAudioProcessor::readStartUpSettings()
{
    auto* info = LocalAppInfo::getInstance();
    QNLocalisedStrings::initialiseLanguage (appCode(), info->getLocalisationPath());

    // The installer writes "BufSize"; a missing or unusable value means the default.
    const int stored = QNProperty::readInt ("info", appCode(), "BufSize", 0);

    QNProperty::setKey ("info", appCode(), "Version", appVersion);
    return stored > 0 ? stored : defaultBufSize;
}

OrvoAudioProcessor::OrvoAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      juce::Thread (loadingThreadName()),
      bufSize (readStartUpSettings()),
      parameterList (this, nullptr, nullptr)
{
    // The product's own defaults of two gains, before any default is applied.
    parameterList.params[10]->defaultValue = 0.6f;
    parameterList.params[12]->defaultValue = 0.5f;

    parameterList.articulation = 86;
    parameterList.storeIntegerValue (15, 0);
    parameterList.position = juce::jmax (0, (int) parameterList.getParameter (15));
    parameterList.ctrlModuleKey = -1;
    parameterList.ctrlModuleFlag = false;

    std::cout << "processor const" << std::endl;

    initialiseSharedTables();
    QNUtility::fillPowerOf2Table();

    parameterList.initParams (*this);

    ++QNUtility::instanceCount;

    if (wrapperType == wrapperType_Standalone)
        prepareToPlay (44100.0, 512);
}

OrvoAudioProcessor::~OrvoAudioProcessor()
{
    std::cout << "processor dest" << std::endl;

    // A load in progress runs to its end before anything is torn down.
    signalThreadShouldExit();
    while (isThreadRunning())
        juce::Thread::sleep (2);

    --QNUtility::instanceCount;
}

//==============================================================================
void OrvoAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // No audio callback runs meanwhile, so this thread may act as the audio
    // thread and run the changes that are still waiting.
    QNGParameterList::ScopedAudioCallback asAudioThread (parameterList);

    keyboardState.reset();
    parameterList.setEngineSampleRate (sampleRate);
    parameterList.initParamsThatNeedSR();
    parameterList.prepared = 1;
}

void OrvoAudioProcessor::releaseResources() {}

void OrvoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    QNGParameterList::ScopedAudioCallback audioCallback (parameterList);

    // Controller assignments: pitch bend, controllers, pressure and velocities
    // reach the rows that the controller map names.
    for (const auto event : midi)
        parameterList.handleControllerMessage (event.getMessage());

    buffer.clear();
}

void OrvoAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    QNGParameterList::ScopedAudioCallback audioCallback (parameterList);
    buffer.clear();
}

void OrvoAudioProcessor::run() {}

//==============================================================================
const juce::String OrvoAudioProcessor::getProgramName (int) { return "Default"; }
const juce::String OrvoAudioProcessor::getInputChannelName (int i) const { return juce::String (i + 1); }
const juce::String OrvoAudioProcessor::getOutputChannelName (int i) const { return juce::String (i + 1); }

bool OrvoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
        && (layouts.getMainInputChannelSet().isDisabled()
            || layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo());
}

//==============================================================================
void OrvoAudioProcessor::getStateInformation (juce::MemoryBlock& block)
{
    QNStateChunk::wrap (*parameterList.saveState(), block);
}

void OrvoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto document = QNStateChunk::unwrap (data, sizeInBytes);

    // A database load started earlier finishes before the new state applies.
    while (isThreadRunning())
        juce::Thread::sleep (2);

    if (document != nullptr)
        parameterList.loadState (*document);
}

//==============================================================================
bool OrvoAudioProcessor::hasActiveEditor()
{
    return getActiveEditor() != nullptr;
}

void OrvoAudioProcessor::setParameterFromGUI (int index, float value, QNAutomationControl* source)
{
    if ((unsigned int) index >= (unsigned int) QNGParameterList::numParameters)
        return;
    parameterList.setParameter (index, value);
    parameterList.triggerControlUpdates (index, source);
}

void OrvoAudioProcessor::setParameterFromAudio (int index, float value)
{
    if ((unsigned int) index >= (unsigned int) QNGParameterList::numParameters)
        return;
    parameterList.setParameter (index, value);
    if (hasActiveEditor())
        parameterList.triggerControlUpdates (index, nullptr);
}

bool OrvoAudioProcessor::setInstDir (const juce::String&)
{
    return false;
}

void OrvoAudioProcessor::saveStateToFile (const juce::String& path)
{
    auto document = parameterList.saveState();
    const juce::File target (path);
    // JUCE writes through a temporary file and replaces the target.
    if (! document->writeTo (target, juce::XmlElement::TextFormat()))
        std::cerr << "cannot write the state file " << target.getFullPathName() << std::endl;
}

bool OrvoAudioProcessor::loadStateFromFile (const juce::String& path)
{
    const juce::File file (path);
    if (! juce::File::isAbsolutePath (path) || ! file.existsAsFile())
        return false;
    auto document = juce::parseXML (file);
    if (document == nullptr)
        return false;
    parameterList.loadState (*document);
    return true;
}

void OrvoAudioProcessor::suspendAudioIO (bool suspend)
{
    suspendProcessing (suspend);
}

void OrvoAudioProcessor::updateBpm (double bpm, int timeSigDenominator)
{
    parameterList.setTempo (bpm, timeSigDenominator);
}

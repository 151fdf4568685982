/*
 * Opens the host's audio output, falling back to a null device whose type is registered after
 * JUCE's own. The first attempt uses the saved state if its tag fits; its error goes to the log
 * only, and after a fallback the returned text is the result of opening the null device.
 */
#include "QNHostDeviceManager.h"

#include "QNNullAudioDevice.h"
#include "QNNullAudioDeviceType.h"

namespace quadrel
{
void QNHostDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    juce::AudioDeviceManager::createAudioDeviceTypes (types);
    types.add (new QNNullAudioDeviceType());
}

juce::String QNHostDeviceManager::initialiseForHost (const juce::XmlElement* savedState)
{
    const juce::XmlElement* state = (savedState != nullptr && savedState->getTagName().equalsIgnoreCase ("DEVICESETUP"))
                                        ? savedState : nullptr;

    auto error = initialise (0, 2, state, true, {}, nullptr);

    // An empty error without an open device still counts as a failure.
    if (error.isEmpty() && getCurrentAudioDevice() != nullptr)
        return {};

    juce::Logger::writeToLog ("Quadrel: no audio device could be opened (" + error + "); using the null device");

    // The type is switched first because the setup calls below work on the current type.
    setCurrentAudioDeviceType (QNNullAudioDeviceType::typeName, true);
    auto setup = getAudioDeviceSetup();
    setup.outputDeviceName = QNNullAudioDevice::deviceName;
    setup.inputDeviceName = {};
    setup.useDefaultOutputChannels = true;
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    return setAudioDeviceSetup (setup, true);
}
} // namespace quadrel

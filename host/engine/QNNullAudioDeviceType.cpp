/*
 * Presents the null device to JUCE as a type with a single output at index 0 and no inputs, and
 * creates a new device on request.
 */
#include "QNNullAudioDeviceType.h"

#include "QNNullAudioDevice.h"

namespace quadrel
{
QNNullAudioDeviceType::QNNullAudioDeviceType() : juce::AudioIODeviceType (typeName) {}

juce::StringArray QNNullAudioDeviceType::getDeviceNames (bool wantInputNames) const
{
    if (wantInputNames)
        return {};
    return { QNNullAudioDevice::deviceName };
}

int QNNullAudioDeviceType::getDefaultDeviceIndex (bool forInput) const
{
    // The index refers to getDeviceNames(); -1 says there is no input to choose.
    return forInput ? -1 : 0;
}

int QNNullAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    return (! asInput && dynamic_cast<QNNullAudioDevice*> (device) != nullptr) ? 0 : -1;
}

juce::AudioIODevice* QNNullAudioDeviceType::createDevice (const juce::String& outputDeviceName,
                                                          const juce::String& inputDeviceName)
{
    // A request that names an input is refused as a whole, not opened as output only.
    if (inputDeviceName.isNotEmpty())
        return nullptr;

    if (outputDeviceName.isEmpty() || outputDeviceName == QNNullAudioDevice::deviceName)
        return new QNNullAudioDevice();

    return nullptr;
}

} // namespace quadrel

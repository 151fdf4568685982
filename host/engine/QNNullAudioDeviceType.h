#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace quadrel
{
/** The device type "Null": one output device, QNNullAudioDevice, that needs
    no sound card. Threading: message thread. */
class QNNullAudioDeviceType : public juce::AudioIODeviceType
{
public:
    /** The type's name. */
    static constexpr const char* typeName = "Null";

    /** Creates the type. */
    QNNullAudioDeviceType();

    /** Nothing to scan. */
    void scanForDevices() override {}
    /** The one output device; no inputs. */
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    /** 0. */
    int getDefaultDeviceIndex (bool forInput) const override;
    /** 0 for the null device, else -1. */
    int getIndexOfDevice (juce::AudioIODevice*, bool asInput) const override;
    /** True. */
    bool hasSeparateInputsAndOutputs() const override { return true; }
    /** The null device when the output name is its name or empty. */
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;
};
} // namespace quadrel

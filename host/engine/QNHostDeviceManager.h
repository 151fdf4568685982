#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace quadrel
{
/** The host's audio device manager: JUCE's device types of this platform
    (ALSA, JACK) followed by the "Null" type, which needs no sound card.
    Threading: as juce::AudioDeviceManager (message thread). */
class QNHostDeviceManager : public juce::AudioDeviceManager
{
public:
    /** Opens 2 outputs from a saved setup ("DEVICESETUP") or the default
        device; when no device of the platform can be opened, falls back to the
        null device. Returns an error only when even that fails. */
    juce::String initialiseForHost (const juce::XmlElement* savedState);

    /** Adds the null device type after the platform's types. */
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;
};
} // namespace quadrel

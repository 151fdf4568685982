#pragma once

#include "QNHostMainComponent.h"
#include "QNNullAudioDevice.h"

#include "support/MessagePump.h"
#include "TempRoot.h"
#include "support/TestClock.h"
#include "params/QNProperty.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace quadrel::test
{
/** Runs the message loop until the condition holds or the time is up; true when it held. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    return messagepump::pumpUntil (condition, timeoutMs);
}

/** Runs the message loop for a while. */
inline void pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

/** A property list with the three keys discovery reads. */
inline juce::String makePlist (const juce::String& name, const juce::String& identifier = "com.norvik.test",
                               const juce::String& version = "1.0.0")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>\n"
           "<key>CFBundleIdentifier</key><string>" + identifier + "</string>\n"
           "<key>CFBundleName</key><string>" + name + "</string>\n"
           "<key>CFBundleVersion</key><string>" + version + "</string>\n"
           "</dict></plist>\n";
}

/** Lays out a bundle folder/<fileName> with Contents/Info.plist and, unless
    binary is empty, Contents/x86_64-linux/<stem>.so copied from binary (or
    holding the text "not a library" when binary names no file). */
inline juce::File makeBundle (const juce::File& folder, const juce::String& fileName, const juce::String& plistText,
                              const juce::File& binary = juce::File ("/nonexistent"), bool withBinary = true)
{
    const auto bundle = folder.getChildFile (fileName);
    bundle.getChildFile ("Contents").createDirectory();
    if (plistText.isNotEmpty())
        bundle.getChildFile ("Contents/Info.plist").replaceWithText (plistText);

    if (withBinary)
    {
        const auto so = bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
        so.getParentDirectory().createDirectory();
        if (binary.existsAsFile())
            binary.copyFileTo (so);
        else
            so.replaceWithText ("not a library");
    }

    return bundle;
}

/** Points the product setting "PluginsPath" at a folder by writing the
    host's product settings file. */
inline void writePluginsPath (const juce::String& path)
{
    const auto file = ::QNProperty::getSettingsFile ("info", "Quadrel");
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>PluginsPath</key><string>"
                          + path + "</string></dict></plist>");
}
/** Host settings that play through the null device at 44.1 kHz in blocks of 256; true when written. */
inline bool useNullAudioDevice()
{
    QNHostMainComponent::getSettingsFolder().createDirectory();
    juce::PropertiesFile audio (QNHostMainComponent::getAudioSettingsOptions());
    auto setup = juce::parseXML ("<DEVICESETUP deviceType=\"Null\" audioOutputDeviceName=\"Null Output\" "
                                 "audioDeviceRate=\"44100\" audioDeviceBufferSize=\"256\"/>");
    audio.setValue ("audioSetup", setup.get());
    return audio.saveIfNeeded();
}
} // namespace quadrel::test

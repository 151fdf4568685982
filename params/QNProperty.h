#pragma once

#include <juce_core/juce_core.h>

/** The settings store: small XML property-list files, one per app code and
    settings group, in the "Configs" folder of the product folder:

        <applications folder>/Norvik/<app folder>/Configs/com.norvik.<app code>.<group>.plist

    The app folder is the app code, except for app codes that contain "_ext"
    (ignoring case), whose folder is the part of the app code before its first
    "_". The file name always uses the whole app code.

    A file holds one dict of pairs: a key element with the setting's name
    followed by a value element (normally a string) with its text. Every value
    is text. Reads of a missing file give the marker "FileNotFound"; the first
    write creates it as a property list holding that one pair. The host application writes
    files of the same format for its own app code.

    Nothing is cached: every call opens and parses the file, and setKey rewrites
    it through a temporary file beside it that is renamed over the target.

    Threading: any thread except the audio thread (every call touches the disk).
    Writers inside one process are serialised, so two threads setting different
    keys of the same group do not lose each other's change; writers in different
    processes still race, and the later rename wins. */
class QNProperty
{
public:
    /** The value readKey gives when the settings file is missing, the path is
        empty or it names a folder. */
    static const char* const fileNotFound;
    /** The value readKey gives when the file does not parse or holds no such key. */
    static const char* const keyNotFound;

    /** Reads one setting.

        Returns the value's text, or one of the markers "FileNotFound" and
        "KeyNotFound". Callers that want a value and never a marker use
        readString or readInt. */
    static juce::var readKey (const juce::String& group, const juce::String& appCode, const juce::String& key);

    /** Sets one setting, or adds it at the end of the dict; a missing file
        (and its folder) is created first. True when the value is stored.
        False, with the file left byte for byte as it was, when the path names
        a folder, the file does not parse as a property list, the key holds a
        nested value that a text cannot replace, or the write fails. */
    static bool setKey (const juce::String& group, const juce::String& appCode,
                        const juce::String& key, const juce::String& value);
    /** The same, but a missing file stays missing (false): for what the
        plug-in records on its own at start-up, not on a user's choice. */
    static bool updateKey (const juce::String& group, const juce::String& appCode,
                           const juce::String& key, const juce::String& value);

    /** Reads a text setting; gives defaultValue when the file or the key is missing. */
    static juce::String readString (const juce::String& group, const juce::String& appCode,
                                    const juce::String& key, const juce::String& defaultValue);

    /** Reads an integer setting; gives defaultValue when the file or the key is
        missing or the stored text is not a whole decimal number that fits an int
        (surrounding white space is allowed). */
    static int readInt (const juce::String& group, const juce::String& appCode,
                        const juce::String& key, int defaultValue);

    /** True when a value returned by readKey is one of the two markers. */
    static bool isMarker (const juce::var& value);

    /** The settings file of a group and app code; a default File (empty path)
        when the group or app code is empty or would leave the Configs folder. */
    static juce::File getSettingsFile (const juce::String& group, const juce::String& appCode);

private:
    QNProperty() = delete;

    static bool store (const juce::String& group, const juce::String& appCode,
                       const juce::String& key, const juce::String& value, bool createMissing);
};

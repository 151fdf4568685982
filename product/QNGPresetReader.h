#pragma once

#include "QNGParameterRowNames.h"

#include <juce_core/juce_core.h>

#include <memory>

class QNGParameterList;
class QNIRData;

/** Effect and amplifier presets of a parameter table: the elements the save
    dialogs write and the readers of both kinds.

    An effect preset holds "Parameter" elements (Name, Value) of one effect
    under the effect's root ("Compressor", "Delay", "EQ", "Reverb"); a reverb
    preset also names the user response file in a "third_IR" element. Names
    must match exactly and lie in the effect's rows. An amplifier preset holds
    "Parameter" elements of the amplifier, cabinet and pedal rows under a root
    "amp"; its names match without case and its values may be names
    (amplifier, cabinet, microphone, pedal).

    Every reader checks the whole document first (root, the changes it names,
    the user response file read into a new response) and changes nothing when
    it refuses it; the reason is returned. Values pass through the table's
    dispatch, which clamps them to their rows.

    Threading: message thread. */
class QNGPresetReader
{
public:
    /** Appends a "Parameter" element (Name, Value as double text) per row first..last. */
    static void getParametersXml (QNGParameterList& list, juce::XmlElement& parent, QNGRow first, QNGRow last);
    /** A new "Reverb" element: the reverb rows and a "third_IR" element naming the user response file. */
    static std::unique_ptr<juce::XmlElement> createXmlForReverb (QNGParameterList& list);
    /** The document of an effect preset of kind 1 to 4 ("Compressor", "Delay" and
        "EQ" with their rows, "Reverb" as createXmlForReverb makes it) or of an
        amplifier preset (kind 10: root "amp", "Ver" 3.5.0, a "Parameter" per
        amplifier, cabinet and pedal row with Name, Value as a preset names it
        and Index), from the table's current values; null for any other kind. */
    static std::unique_ptr<juce::XmlElement> createPresetXml (QNGParameterList& list, int kind);
    /** Applies one "Parameter" element to the row of first..last whose name it names exactly. */
    static void loadParameters (QNGParameterList& list, const juce::XmlElement& element, QNGRow first, QNGRow last);
    /** A user response file read before its document is applied (off the
        message thread): the file's full path, the response read from it (null
        when refused) and why it was refused. */
    struct ResponseRead
    {
        juce::String path;
        std::unique_ptr<QNIRData> response;
        juce::String problem;

        ResponseRead();
        ~ResponseRead();
    };

    /** Applies the reverb elements from firstChild on (null: none), reads the user
        response a "third_IR" element names and rebuilds the response once. A file
        that cannot be used refuses the whole document when the document leaves
        the user response selected; otherwise the rest applies and notice (when
        given) names the skipped file. When readAhead holds the file the document
        names, what it holds is used instead of reading the file again. */
    static juce::Result loadXmlForReverb (QNGParameterList& list, const juce::XmlElement* firstChild,
                                          juce::String* notice = nullptr, ResponseRead* readAhead = nullptr);
    /** Reads a reverb preset file and checks its root, without applying it:
        the document, or null with the reason. */
    static std::unique_ptr<juce::XmlElement> readReverbPreset (const juce::String& path, juce::String& error);
    /** The user response file applying a reverb document would have to read:
        its full path, or empty when the document names none, names the one
        that is response 4 already, or names one that is refused without being
        read (a path that is not a full path). */
    static juce::String responseFileToRead (QNGParameterList& list, const juce::XmlElement& document);
    /** Reads and applies an effect preset of kind 1 (compressor), 2 (delay),
        3 (equaliser) or 4 (reverb). */
    static juce::Result loadFXPreset (QNGParameterList& list, const juce::String& path, int kind,
                                      juce::String* notice = nullptr);
    /** Reads and applies an amplifier preset with the state-loading flag set. */
    static juce::Result loadAmpPreset (QNGParameterList& list, const juce::String& path);

    /** The root tag of an effect kind 1..4 ("Compressor", "Delay", "EQ", "Reverb"), empty for others. */
    static juce::String rootTagOf (int kind);
    /** The root tag of amplifier presets. */
    static constexpr const char* ampTag = "amp";
    /** The element naming the user response file of a reverb preset, and its attribute. */
    static constexpr const char* userResponseTag = "third_IR";
    static constexpr const char* userResponseAttribute = "path";
    /** True for the rows an amplifier preset may set. */
    static bool isAmpPresetRow (QNGRow row) noexcept;
};

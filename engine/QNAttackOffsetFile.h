#pragma once

#include <juce_core/juce_core.h>

#include <string>

class QNSamplePool;

/** Reader of a database's attack-offset file: "attack-" + database name + ".dat"
    in the sample folder. Each line names one take and the frame at which its pick
    attack ends:

        <group name>-<root note>-<velocity layer>-<cycle>|<offset in frames>

    Layer and cycle count from 1. The first line that does not split that way or
    names no loaded take ends the reading; earlier lines keep their effect.

    Threading: the sample-loading thread, while the database it reads for is being
    loaded (audio processing suspended). */
class QNAttackOffsetFile
{
public:
    /** The file's location for a database in a sample folder. */
    static juce::File getFile (const juce::String& sampleFolder, const std::string& dbName);

    /** Reads the database's file (a missing file or a folder of that name is
        ignored) and sets the attack offsets of the takes it names. Returns the
        number of lines applied. */
    static int apply (QNSamplePool& pool, const std::string& dbName, const juce::String& sampleFolder);

    /** Applies the text of an attack-offset file; returns the number of lines applied. */
    static int applyText (QNSamplePool& pool, const std::string& dbName, const juce::String& text);

private:
    QNAttackOffsetFile() = delete;
};

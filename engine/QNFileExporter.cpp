/*
 * Turns a display name into a file name and writes exports to disk. A MIDI file is first encoded
 * in memory and then handed to the replacing write, so an encoding failure never touches the disk.
 */
#include "QNFileExporter.h"

#include "QNSafeFileWriter.h"

juce::String QNFileExporter::safeFileName (const juce::String& name, const juce::String& fallback)
{
    juce::String cleaned;
    for (auto c : name)
    {
        if (c < 0x20 || c == 0x7f)
            continue;
        // Separators of every platform and the characters that shells and
        // file managers choke on.
        if (juce::String ("/\\:*?\"<>|").containsChar (c))
            cleaned << '_';
        else
            cleaned << c;
    }

    cleaned = cleaned.trim();
    // Trimming inside the loop also catches dots separated by spaces. For example "../a:b" has
    // become ".._a_b" by now and ends as "_a_b".
    while (cleaned.startsWithChar ('.'))
        cleaned = cleaned.substring (1).trimStart();
    // The cut can leave a space at the end, so the name is trimmed again.
    cleaned = cleaned.substring (0, 100).trimEnd();

    // A name such as "..." ends up empty here. The fallback is returned as given, without
    // cleaning.
    if (cleaned.isEmpty())
        return fallback;
    return cleaned;
}

juce::File QNFileExporter::exportTarget (const juce::File& folder, const juce::String& name,
                                         const juce::String& extension, const juce::String& fallback)
{
    return folder.getChildFile (safeFileName (name, fallback) + extension);
}

bool QNFileExporter::writeReplacing (const juce::File& target, const juce::MemoryBlock& bytes, juce::String& error)
{
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
    {
        const auto made = folder.createDirectory();
        if (made.failed())
        {
            error = "cannot create the folder " + folder.getFullPathName() + ": " + made.getErrorMessage();
            return false;
        }
    }
    return QNSafeFileWriter::replace (target, bytes.getData(), bytes.getSize(), error);
}

bool QNFileExporter::writeMidiFile (const juce::MidiFile& file, const juce::File& target, juce::String& error)
{
    juce::MemoryOutputStream stream;
    if (! file.writeTo (stream, 1))
    {
        error = "cannot encode the MIDI file";
        return false;
    }
    return writeReplacing (target, stream.getMemoryBlock(), error);
}

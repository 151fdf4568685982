#include "QNAttackOffsetFile.h"

#include "params/QNGuardedXml.h"
#include "params/QNLeadingInteger.h"
#include "QNSamplePool.h"

#include <algorithm>
#include <iostream>

namespace
{
/** Leading decimal integer of a field; 0 without digits. Saturates instead of overflowing. */
int64_t leadingInteger (const juce::String& field)
{
    return QNLeadingInteger::parse (field, (int64_t) 1 << 40);
}

int toInt (int64_t v)
{
    return (int) std::clamp<int64_t> (v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}
} // namespace

juce::File QNAttackOffsetFile::getFile (const juce::String& sampleFolder, const std::string& dbName)
{
    if (! juce::File::isAbsolutePath (sampleFolder))
        return {};
    return juce::File (sampleFolder).getChildFile ("attack-" + juce::String (dbName) + ".dat");
}

int QNAttackOffsetFile::apply (QNSamplePool& pool, const std::string& dbName, const juce::String& sampleFolder)
{
    const auto file = getFile (sampleFolder, dbName);
    if (file == juce::File() || ! file.existsAsFile())
        return 0;
    // A regular file of UTF-8 text only: the line splitter reads past the end of broken text.
    juce::String text, error;
    if (! QNGuardedXml::readTextFile (file, 64 * 1024 * 1024, text, error))
    {
        std::cerr << "attack offsets not read: " << error << std::endl;
        return 0;
    }
    return applyText (pool, dbName, text);
}

int QNAttackOffsetFile::applyText (QNSamplePool& pool, const std::string& dbName, const juce::String& text)
{
    juce::StringArray lines;
    lines.addTokens (text, "\n", "");
    if (lines.size() > 0 && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);

    int applied = 0;
    for (auto line : lines)
    {
        if (line.endsWithChar ('\r'))
            line = line.dropLastCharacters (1);

        juce::StringArray halves;
        halves.addTokens (line, "|", "");
        if (halves.size() != 2)
            break;
        juce::StringArray fields;
        fields.addTokens (halves[0], "-", "");
        if (fields.size() != 4)
            break;

        int note = toInt (leadingInteger (fields[1]));
        int layer = toInt (leadingInteger (fields[2]) - 1);
        const int take = toInt (leadingInteger (fields[3]) - 1);
        auto* sample = pool.getSample (dbName, fields[0].toStdString(), note, layer, take);
        if (sample == nullptr)
            break;

        // The offset is a frame of the sample: kept inside it.
        const auto frames = (int64_t) sample->file.frames;
        sample->info.attackOffset = toInt (std::clamp<int64_t> (leadingInteger (halves[1]), 0, frames));
        ++applied;
    }
    return applied;
}

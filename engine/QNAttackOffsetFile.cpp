#include "QNAttackOffsetFile.h"
#include "QNErrorLine.h"

#include "params/QNGuardedXml.h"
#include "params/QNLeadingInteger.h"
#include "QNSamplePool.h"

#include <algorithm>
#include <iostream>
#include <string_view>

namespace
{
constexpr int64_t integerLimit = (int64_t) 1 << 40;

/** Leading decimal integer of a field; 0 without digits. Saturates instead of overflowing. */
int64_t leadingInteger (std::string_view field)
{
    // A field that starts with a digit or a sign is read here; anything else (blanks first, or no
    // number) goes through the general reader, whose idea of a blank covers more than ASCII.
    const bool plain = ! field.empty() && ((field[0] >= '0' && field[0] <= '9') || field[0] == '-' || field[0] == '+');
    if (! plain)
        return QNLeadingInteger::parse (juce::String::fromUTF8 (field.data(), (int) field.size()), integerLimit);
    size_t i = 0;
    const bool negative = field[0] == '-';
    if (field[0] == '-' || field[0] == '+')
        ++i;
    int64_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = std::min<int64_t> (value * 10 + (field[i] - '0'), integerLimit);
    return negative ? -value : value;
}

/** Splits text at every separator into exactly N parts; false for any other count. */
template <size_t N>
bool split (std::string_view text, char separator, std::string_view (&parts)[N])
{
    // An empty text has no parts at all.
    if (text.empty())
        return false;
    size_t from = 0;
    for (size_t k = 0; k < N; ++k)
    {
        const auto end = k + 1 < N ? text.find (separator, from) : std::string_view::npos;
        if (k + 1 < N && end == std::string_view::npos)
            return false;
        parts[k] = text.substr (from, end == std::string_view::npos ? std::string_view::npos : end - from);
        from = end + 1;
    }
    return parts[N - 1].find (separator) == std::string_view::npos;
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
        QNErrorLine::write ("attack offsets not read: ", error);
        return 0;
    }
    return applyText (pool, dbName, text);
}

int QNAttackOffsetFile::applyText (QNSamplePool& pool, const std::string& dbName, const juce::String& text)
{
    // Split in place: lines at every line feed (a last empty one left out), a line into two
    // halves at '|' and its first half into four fields at '-', each of those exactly.
    const std::string_view all (text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (all.empty())
        return 0;

    int applied = 0;
    std::string lastName;
    QNGroup* group = nullptr;
    for (size_t from = 0; from <= all.size();)
    {
        const auto end = std::min (all.find ('\n', from), all.size());
        auto line = all.substr (from, end - from);
        if (end == all.size() && line.empty())
            break;
        from = end + 1;
        if (! line.empty() && line.back() == '\r')
            line.remove_suffix (1);

        std::string_view halves[2], fields[4];
        if (! split (line, '|', halves) || ! split (halves[0], '-', fields))
            break;

        // Neighbouring lines mostly name the same group: it is looked up once for them.
        if (group == nullptr || lastName != fields[0])
        {
            lastName.assign (fields[0]);
            group = pool.getGroup (dbName, lastName);
        }
        auto* sample = group != nullptr ? pool.getSample (*group, toInt (leadingInteger (fields[1])),
                                                          toInt (leadingInteger (fields[2]) - 1),
                                                          toInt (leadingInteger (fields[3]) - 1))
                                        : nullptr;
        if (sample == nullptr)
            break;

        // The offset is a frame of the sample: kept inside it.
        const auto frames = (int64_t) sample->file.frames;
        sample->info.attackOffset = toInt (std::clamp<int64_t> (leadingInteger (halves[1]), 0, frames));
        ++applied;
    }
    return applied;
}

#include "QNLocalisedStrings.h"
#include "QNErrorLine.h"

#include "QNGuardedXml.h"
#include "QNProperty.h"

#include <iostream>

#include <mutex>

std::atomic<int> QNLocalisedStrings::langType_ { -1 };
const juce::String QNLocalisedStrings::langStrings[2] = { "English", "Chinese" };
const char* const QNLocalisedStrings::englishTranslationFileName = "Translation_EN.txt";

namespace
{
std::mutex& setupLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

namespace
{
/** The text without entry lines that lack one of their four quotes: JUCE's
    reader looks for the next quote past the end of such a line. Quotes
    count as JUCE counts them (not after a backslash). */
juce::String withCompleteEntries (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    juce::StringArray kept;
    for (const auto& l : lines)
    {
        const auto line = l.trim();
        if (line.startsWithChar ('"'))
        {
            int quotes = 0;
            juce::juce_wchar last = 0;
            for (auto p = line.getCharPointer(); ! p.isEmpty(); ++p)
            {
                if (*p == '"' && last != '\\')
                    ++quotes;
                last = *p;
            }
            if (quotes < 4)
                continue;
        }
        kept.add (line);
    }
    return kept.joinIntoString ("\n");
}
} // namespace

bool QNLocalisedStrings::initialiseLanguage (const juce::String& appCode, const juce::String& localisationPath)
{
    const std::lock_guard<std::mutex> guard (setupLock());

    constexpr int selected = 0; // English
    if (langType_.load() == selected)
        return false;

    langType_.store (selected);
    QNProperty::updateKey ("info", appCode, "Language", langStrings[selected]);

    // Read here, not by JUCE: its reader walks past the end of text that is not
    // UTF-8, and would block on a FIFO. A refused file leaves the English keys.
    const auto path = localisationPath + "/" + englishTranslationFileName;
    juce::String text, error;
    if (juce::File::isAbsolutePath (path) && juce::File (path).exists()
        && ! QNGuardedXml::readTextFile (juce::File (path), 4 * 1024 * 1024, text, error))
        QNErrorLine::write ("translation file not read: ", error);
    auto mappings = std::make_unique<juce::LocalisedStrings> (withCompleteEntries (text), false);

    // JUCE takes ownership and deletes the previous mappings under its own lock.
    juce::LocalisedStrings::setCurrentMappings (mappings.release());
    return true;
}

void QNLocalisedStrings::resetForTesting()
{
    const std::lock_guard<std::mutex> guard (setupLock());
    langType_.store (-1);
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}

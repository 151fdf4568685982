#include "QNLocalisedStrings.h"

#include "QNProperty.h"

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

bool QNLocalisedStrings::initialiseLanguage (const juce::String& appCode, const juce::String& localisationPath)
{
    const std::lock_guard<std::mutex> guard (setupLock());

    constexpr int selected = 0; // English
    if (langType_.load() == selected)
        return false;

    langType_.store (selected);
    QNProperty::setKey ("info", appCode, "Language", langStrings[selected]);

    const auto path = localisationPath + "/" + englishTranslationFileName;
    auto mappings = juce::File::isAbsolutePath (path)
                        ? std::make_unique<juce::LocalisedStrings> (juce::File (path), false)
                        : std::make_unique<juce::LocalisedStrings> (juce::String(), false);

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

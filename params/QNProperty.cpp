#include "QNProperty.h"
#include "QNErrorLine.h"

#include "QNGuardedXml.h"
#include "QNPlistDict.h"
#include "QNSafeFileWriter.h"
#include "QNSystemFolders.h"

#include <iostream>
#include <limits>
#include <mutex>
#include <set>

const char* const QNProperty::fileNotFound = "FileNotFound";
const char* const QNProperty::keyNotFound = "KeyNotFound";

namespace
{
/** Serialises the read-modify-write of setKey inside this process. */
std::mutex& writerLock()
{
    static std::mutex lock;
    return lock;
}

bool isUsableName (const juce::String& name)
{
    return name.isNotEmpty() && ! name.containsAnyOf ("/\\") && name != "." && name != "..";
}

bool hasElementChild (const juce::XmlElement& e)
{
    for (auto* child : e.getChildIterator())
        if (! child->isTextElement())
            return true;
    return false;
}

/** Tells standard error once per process about a settings file that cannot
    serve (repeated reads of the same file say it once). */
void reportOnce (const juce::String& message)
{
    static std::mutex lock;
    static std::set<juce::String> said;
    const std::lock_guard<std::mutex> g (lock);
    if (said.insert (message).second)
        QNErrorLine::write (message);
}

/** The settings document of a file, or null when it is refused or does not
    parse; the reason goes to standard error and the file is left alone. */
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    auto result = QNGuardedXml::parseFile (file, QNGuardedXml::Kind::settings);
    if (result.root == nullptr)
        QNErrorLine::write ("settings file not read: ", result.error);
    return std::move (result.root);
}

/** Writes the document in the store's layout to a temporary file beside the
    target and renames it over the target. Returns false with the reason,
    leaving the target untouched and no temporary file behind, when any step
    fails. */
bool writeDocument (const juce::XmlElement& root, const juce::File& target, juce::String& error)
{
    juce::MemoryOutputStream text;
    root.writeTo (text, juce::XmlElement::TextFormat()); // header + empty line, CR LF, two-space indent

    return QNSafeFileWriter::replace (target, text.getData(), text.getDataSize(), error,
                                      QNSafeFileWriter::TemporaryName::visible);
}
} // namespace

juce::File QNProperty::getSettingsFile (const juce::String& group, const juce::String& appCode)
{
    if (! isUsableName (group) || ! isUsableName (appCode))
        return {};

    const auto appFolder = appCode.containsIgnoreCase ("_ext") ? appCode.upToFirstOccurrenceOf ("_", false, false)
                                                               : appCode;
    if (! isUsableName (appFolder))
        return {};

    return QNSystemFolders::getApplicationsFolder()
        .getChildFile ("Norvik")
        .getChildFile (appFolder)
        .getChildFile ("Configs")
        .getChildFile ("com.norvik." + appCode + "." + group + ".plist");
}

juce::var QNProperty::readKey (const juce::String& group, const juce::String& appCode, const juce::String& key)
{
    const auto file = getSettingsFile (group, appCode);
    if (file == juce::File())
        return juce::String (fileNotFound);
    if (! file.existsAsFile())
    {
        // Missing settings mean the defaults; a folder or a broken link in their place is said.
        if (const auto why = QNGuardedXml::whyNotARegularFile (file); why.isNotEmpty())
            reportOnce ("settings file not read: " + why);
        return juce::String (fileNotFound);
    }

    auto root = parseFile (file);
    if (root == nullptr)
        return juce::String (keyNotFound);

    auto* dict = QNPlistDict::findDict (*root);
    if (dict == nullptr)
        return juce::String (keyNotFound);

    const auto pair = QNPlistDict::findPair (*dict, key);
    if (pair.valueElement == nullptr)
        return juce::String (keyNotFound);

    return pair.valueElement->getAllSubText();
}

bool QNProperty::updateKey (const juce::String& group, const juce::String& appCode,
                            const juce::String& key, const juce::String& value)
{
    return store (group, appCode, key, value, false);
}

bool QNProperty::setKey (const juce::String& group, const juce::String& appCode,
                         const juce::String& key, const juce::String& value)
{
    return store (group, appCode, key, value, true);
}

bool QNProperty::store (const juce::String& group, const juce::String& appCode,
                        const juce::String& key, const juce::String& value, bool createMissing)
{
    const auto file = getSettingsFile (group, appCode);
    if (file == juce::File())
        return false;

    // The existence check is made under the lock, so a file another writer of
    // this process is creating is not taken for missing.
    const std::lock_guard<std::mutex> guard (writerLock());

    // A folder, a device or a link that loops in the file's place: said once,
    // left alone.
    if (const auto why = QNGuardedXml::whyNotARegularFile (file); why.isNotEmpty())
    {
        reportOnce ("settings not saved (" + key + "): " + why);
        return false;
    }

    std::unique_ptr<juce::XmlElement> root;
    if (file.existsAsFile())
    {
        root = parseFile (file);
        if (root == nullptr)
            return false; // not ours to rewrite: the user may still repair it
    }
    else
    {
        if (! createMissing || ! file.getParentDirectory().createDirectory())
            return false;
        root = std::make_unique<juce::XmlElement> ("plist");
        root->setAttribute ("version", "1.0");
    }

    auto* dict = QNPlistDict::findDict (*root);
    if (dict == nullptr)
    {
        // A property list without its dict gets one; any other document is
        // not ours to change.
        if (! root->getTagName().equalsIgnoreCase ("plist"))
            return false;
        dict = root->createNewChildElement ("dict");
    }

    const auto pair = QNPlistDict::findPair (*dict, key);
    if (pair.valueElement == nullptr)
    {
        dict->createNewChildElement ("key")->addTextElement (key);
        dict->createNewChildElement ("string")->addTextElement (value);
    }
    else if (! hasElementChild (*pair.valueElement))
    {
        // The value it holds already: nothing to write (settings are stored
        // again at every start, and each write waits for the disk).
        if (pair.valueElement->getAllSubText() == value)
            return true;
        // Text or nothing (an empty value element): the value is replaced in
        // place, so the next read sees it.
        pair.valueElement->deleteAllChildElements();
        pair.valueElement->addTextElement (value);
    }
    else
    {
        // A value holding a nested structure is left as it is.
        return false;
    }

    // A read-only folder or a full disk leaves the file as it was: said, not hidden.
    if (juce::String error; ! writeDocument (*root, file, error))
    {
        QNErrorLine::write ("settings not saved (", key, "): ", error);
        return false;
    }
    return true;
}

juce::String QNProperty::readString (const juce::String& group, const juce::String& appCode,
                                     const juce::String& key, const juce::String& defaultValue)
{
    const auto value = readKey (group, appCode, key);
    return isMarker (value) ? defaultValue : value.toString();
}

int QNProperty::readInt (const juce::String& group, const juce::String& appCode,
                         const juce::String& key, int defaultValue)
{
    const auto value = readKey (group, appCode, key);
    if (isMarker (value))
        return defaultValue;

    const auto text = value.toString().trim();
    const auto digits = (text.startsWithChar ('-') || text.startsWithChar ('+')) ? text.substring (1) : text;
    if (digits.isEmpty() || digits.length() > 18 || ! digits.containsOnly ("0123456789"))
        return defaultValue;

    const auto number = text.startsWithChar ('-') ? -digits.getLargeIntValue() : digits.getLargeIntValue();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return defaultValue;

    return (int) number;
}

bool QNProperty::isMarker (const juce::var& value)
{
    const auto text = value.toString();
    return text == fileNotFound || text == keyNotFound;
}

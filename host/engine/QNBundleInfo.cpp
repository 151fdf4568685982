#include "QNBundleInfo.h"

#include <sys/stat.h>

namespace quadrel
{
namespace
{
bool isRegularFile (const juce::File& f, juce::int64& size)
{
    struct stat info {};
    if (::stat (f.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return false;
    size = (juce::int64) info.st_size;
    return true;
}

/** A rough upper bound of the element nesting of a document: counts opening
    tags that are not self-closing against closing tags. Comments,
    declarations and processing instructions are skipped. */
int estimateNesting (const juce::String& text)
{
    int depth = 0, deepest = 0;
    auto p = text.getCharPointer();

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        ++p;
        const auto c = *p;

        if (c == '/')
            --depth;
        else if (c != '!' && c != '?')
            ++depth;

        // Find the end of the tag, to see whether it closes itself.
        juce::juce_wchar previous = 0;
        while (! p.isEmpty() && *p != '>')
            previous = p.getAndAdvance();

        if (previous == '/' && c != '/' && c != '!' && c != '?')
            --depth;

        deepest = juce::jmax (deepest, depth);
    }

    return deepest;
}

juce::XmlElement* findDict (juce::XmlElement& root)
{
    if (root.getTagName().equalsIgnoreCase ("dict"))
        return &root;

    for (auto* child : root.getChildIterator())
        if (! child->isTextElement() && child->getTagName().equalsIgnoreCase ("dict"))
            return child;

    return nullptr;
}
} // namespace

bool QNBundleInfo::identifierNamesMaker (const juce::String& identifier)
{
    const int firstDot = identifier.indexOfChar ('.');
    if (firstDot < 0)
        return false;

    const int secondDot = identifier.indexOfChar (firstDot + 1, '.');
    if (secondDot < 0)
        return false;

    return identifier.substring (firstDot + 1, secondDot).equalsIgnoreCase ("norvik");
}

juce::File QNBundleInfo::getBinary (const juce::File& bundle)
{
    return bundle.getChildFile ("Contents").getChildFile ("x86_64-linux")
                 .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

QNBundleInfo QNBundleInfo::read (const juce::File& bundle)
{
    QNBundleInfo info;
    const auto plist = bundle.getChildFile ("Contents").getChildFile ("Info.plist");

    juce::int64 size = 0;
    if (! isRegularFile (plist, size))
    {
        info.error = "no readable Contents/Info.plist";
        return info;
    }

    if (size > maximumFileSize)
    {
        info.error = "Info.plist is too large (" + juce::String (size) + " bytes)";
        return info;
    }

    const auto text = plist.loadFileAsString();

    // Property lists never define entities; refusing them keeps entity
    // expansion from blowing up memory.
    if (text.containsIgnoreCase ("<!ENTITY"))
    {
        info.error = "Info.plist defines XML entities";
        return info;
    }

    if (estimateNesting (text) > maximumNesting)
    {
        info.error = "Info.plist is nested too deeply";
        return info;
    }

    juce::XmlDocument document (text);
    auto root = document.getDocumentElement();
    if (root == nullptr)
    {
        info.error = "Info.plist is not valid XML (" + document.getLastParseError() + ")";
        return info;
    }

    auto* dict = findDict (*root);
    if (dict == nullptr)
    {
        info.error = "Info.plist has no dict";
        return info;
    }

    for (auto* child = dict->getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (child->isTextElement() || ! child->getTagName().equalsIgnoreCase ("key"))
            continue;

        auto* value = child->getNextElement();
        while (value != nullptr && value->isTextElement())
            value = value->getNextElement();

        // A key at the end of the dict has no value and is ignored.
        if (value == nullptr)
            continue;

        const auto keyText = child->getAllSubText();
        const auto valueText = value->getAllSubText();

        if (keyText.equalsIgnoreCase ("CFBundleName"))
            info.name = valueText;
        else if (keyText.equalsIgnoreCase ("CFBundleVersion"))
            info.version = valueText;
        else if (keyText.equalsIgnoreCase ("CFBundleIdentifier") && identifierNamesMaker (valueText))
            info.namesMaker = true;
    }

    return info;
}
} // namespace quadrel

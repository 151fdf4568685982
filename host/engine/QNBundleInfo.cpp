/*
 * Reads a bundle's property list into a value object and derives the path of its binary. The read
 * passes the file through the guarded parser, finds the dict and walks its pairs, stopping at the
 * first failure with an error text; ok() depends on that text alone.
 */
#include "QNBundleInfo.h"

#include "params/QNGuardedXml.h"
#include "params/QNPlistDict.h"

namespace quadrel
{

bool QNBundleInfo::identifierNamesMaker (const juce::String& identifier)
{
    const int firstDot = identifier.indexOfChar ('.');
    if (firstDot < 0)
        return false;

    const int secondDot = identifier.indexOfChar (firstDot + 1, '.');
    if (secondDot < 0)
        return false;

    // For "com.norvik.cedar" the dots are at 3 and 10, so characters 4 to 9 are compared;
    // "com.norvik" has no second dot and was refused above.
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

    if (! plist.existsAsFile())
    {
        info.error = "no readable Contents/Info.plist";
        return info;
    }

    auto parsed = QNGuardedXml::parseFile (plist, QNGuardedXml::Kind::propertyList);
    if (parsed.root == nullptr)
    {
        info.error = "Info.plist not read: " + parsed.error;
        return info;
    }

    auto* dict = QNPlistDict::findDict (*parsed.root);
    if (dict == nullptr)
    {
        info.error = "Info.plist has no dict";
        return info;
    }

    // namesMaker is only ever set, so a later identifier that does not match leaves an earlier
    // match standing.
    QNPlistDict::forEachPair (*dict, [&info] (const QNPlistDict::Pair& pair)
    {
        const auto keyText = pair.keyElement->getAllSubText();
        const auto valueText = pair.valueElement->getAllSubText();

        if (keyText.equalsIgnoreCase ("CFBundleName"))
            info.name = valueText;
        else if (keyText.equalsIgnoreCase ("CFBundleVersion"))
            info.version = valueText;
        else if (keyText.equalsIgnoreCase ("CFBundleIdentifier") && identifierNamesMaker (valueText))
            info.namesMaker = true;
    });

    return info;
}
} // namespace quadrel

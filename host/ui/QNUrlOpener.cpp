/*
 * Checks a web address and hands it to the system's browser, or to a replacement held in one
 * function-local object. The check comes first on both ways, so a replacement gets only openable
 * addresses.
 */
#include "QNUrlOpener.h"

namespace quadrel
{
namespace
{
std::function<bool (const juce::String&)>& opener()
{
    static std::function<bool (const juce::String&)> f;
    return f;
}
} // namespace

bool QNUrlOpener::isOpenable (const juce::String& address)
{
    const auto text = address.trim();
    if (text != address || text.containsAnyOf (" \t\r\n\"'`\\"))
        return false;
    const juce::URL url (text);
    const auto scheme = url.getScheme().toLowerCase();
    // The last test refuses a scheme followed by a colon without the two slashes.
    return (scheme == "http" || scheme == "https") && url.getDomain().isNotEmpty()
           && text.startsWithIgnoreCase (scheme + "://");
}

bool QNUrlOpener::open (const juce::String& address)
{
    if (! isOpenable (address))
        return false;
    if (opener() != nullptr)
        return opener() (address);
    return juce::URL (address).launchInDefaultBrowser();
}

void QNUrlOpener::setOpener (std::function<bool (const juce::String&)> f)
{
    opener() = std::move (f);
}
} // namespace quadrel

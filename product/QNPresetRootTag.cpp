#include "QNPresetRootTag.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool isSpace (unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool startsWith (const unsigned char* text, size_t at, size_t end, const char* what)
{
    const auto length = std::strlen (what);
    return end - at >= length && std::memcmp (text + at, what, length) == 0;
}

/** The offset just past the first `what` at or after `from`, or 0 when none
    lies before end. */
size_t after (const unsigned char* text, size_t from, size_t end, const char* what)
{
    const auto length = std::strlen (what);
    for (size_t i = from; i + length <= end; ++i)
        if (std::memcmp (text + i, what, length) == 0)
            return i + length;
    return 0;
}

/** The offset just past the ">" that ends the markup starting at `from`
    ("<!DOCTYPE ...>" with a bracketed part, or a start tag), skipping quoted
    values; 0 when it does not end before end. */
size_t endOfMarkup (const unsigned char* text, size_t from, size_t end, bool brackets)
{
    unsigned char quote = 0;
    int depth = 0;
    for (size_t i = from; i < end; ++i)
    {
        const auto c = text[i];
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (brackets && c == '[')
            ++depth;
        else if (brackets && c == ']' && depth > 0)
            --depth;
        else if (c == '>' && depth == 0)
            return i + 1;
    }
    return 0;
}

QNPresetRootTag::Result failure (const juce::String& error)
{
    QNPresetRootTag::Result r;
    r.error = error;
    return r;
}
} // namespace

QNPresetRootTag::Result QNPresetRootTag::read (const void* data, size_t size)
{
    const auto* text = static_cast<const unsigned char*> (data);
    const size_t end = std::min (size, prefixBytes);
    const bool cut = size > prefixBytes;
    const juce::String beyond = cut ? " within the first " + juce::String ((int) prefixBytes) + " bytes" : juce::String();

    if (text == nullptr || end == 0)
        return failure ("the file is empty");

    size_t i = 0;
    if (startsWith (text, 0, end, "\xef\xbb\xbf"))
        i = 3;

    for (;;)
    {
        while (i < end && isSpace (text[i]))
            ++i;
        if (i >= end)
            return failure ("no root element" + beyond);

        size_t next = 0;
        if (startsWith (text, i, end, "<?"))
            next = after (text, i + 2, end, "?>");
        else if (startsWith (text, i, end, "<!--"))
            next = after (text, i + 4, end, "-->");
        else if (startsWith (text, i, end, "<!"))
            next = endOfMarkup (text, i + 2, end, true);
        else if (text[i] == '<' && i + 1 < end && ! isSpace (text[i + 1]) && text[i + 1] != '/' && text[i + 1] != '>')
        {
            const size_t tagEnd = endOfMarkup (text, i + 1, end, false);
            if (tagEnd == 0)
                return failure ("the root tag does not end" + beyond);

            // The prologue and the start tag, closed as an empty element.
            juce::MemoryBlock document (text, tagEnd);
            if (text[tagEnd - 2] != '/')
            {
                document.setSize (tagEnd + 1);
                auto* bytes = static_cast<char*> (document.getData());
                bytes[tagEnd - 1] = '/';
                bytes[tagEnd] = '>';
            }
            auto parsed = QNGuardedXml::parse (document.getData(), document.getSize(), QNGuardedXml::Kind::state);
            Result r;
            r.root = std::move (parsed.root);
            r.error = r.root != nullptr ? juce::String() : "the root tag does not parse: " + parsed.error;
            return r;
        }
        else
            return failure (text[i] == '<' ? juce::String ("no root element") : juce::String ("text before the root element"));

        if (next == 0)
            return failure ("the document's prologue does not end" + beyond);
        i = next;
    }
}

QNPresetRootTag::Result QNPresetRootTag::readFile (const juce::File& file, size_t sizeLimit)
{
    const auto path = file.getFullPathName();
    struct stat info {};
    if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0)
        return failure ("the file cannot be examined");
    if (! S_ISREG (info.st_mode))
        return failure ("not a regular file");
    if ((juce::uint64) info.st_size > sizeLimit)
        return failure ("the file is too large (" + juce::String ((juce::int64) info.st_size) + " bytes, at most "
                        + juce::String ((juce::int64) sizeLimit) + ")");

    // Non-blocking, so that a file swapped for a FIFO after the check cannot
    // stall the open; the descriptor is checked again.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failure ("the file cannot be opened (" + juce::String (std::strerror (errno)) + ")");
    struct stat opened {};
    if (::fstat (fd, &opened) != 0 || ! S_ISREG (opened.st_mode))
    {
        ::close (fd);
        return failure ("not a regular file");
    }
    char buffer[prefixBytes];
    size_t got = 0;
    while (got < sizeof (buffer))
    {
        const auto n = ::read (fd, buffer + got, sizeof (buffer) - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += (size_t) n;
    }
    ::close (fd);
    // Whatever the file's size says, only what was read counts as its text,
    // and a tag cut by the prefix's end stays cut.
    return read (buffer, got == sizeof (buffer) && (juce::uint64) opened.st_size > got ? got + 1 : got);
}

/*
 * Checks an XML document before juce::XmlDocument sees it, and reads files under a size cap. parse
 * calls check first, which tests the size limit of the kind, then the UTF-8, then the markup in a
 * single pass; JUCE's parser runs only when check has no complaint. The file readers all end in
 * readRegular, which gets its memory from a callback, so the same reading loop fills a MemoryBlock
 * or a QNResidentBlock. An empty error string means success throughout.
 */
#include "QNGuardedXml.h"
#include "QNResidentBlock.h"
#include "QNXmlBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace guardedxml
{
constexpr size_t megabyte = 1024 * 1024;

// Any other byte where a name should be makes JUCE's parser skip ahead on
// its own terms, so such a tag is refused instead.

/** The offset of the first "&" in [from, to) that does not start a
    reference the parser reads safely ("&name;", or "&#digits;" / "&#xhex;"
    naming a character other than NUL, a surrogate or one beyond U+10FFFF),
    or to. */
size_t findBadReference (const uint8_t* text, size_t from, size_t to)
{
    // Each pass jumps to the next "&" with memchr, so text without references costs one search.
    for (size_t i = from; i < to; ++i)
    {
        const auto* amp = static_cast<const uint8_t*> (std::memchr (text + i, '&', to - i));
        if (amp == nullptr)
            return to;
        i = (size_t) (amp - text);

        size_t p = i + 1;

        if (p < to && text[p] == '#')
        {
            ++p;
            const bool hex = p < to && (text[p] == 'x' || text[p] == 'X');
            if (hex)
                ++p;

            uint32_t value = 0;
            size_t digits = 0;

            // Eight digits fit in 32 bits: the largest values are FFFFFFFF in hex and 99999999 in
            // decimal. A ninth digit is left unread, so the test for ";" below fails and the
            // reference is refused, even when the extra digits are leading zeros.
            for (; p < to && digits < 8; ++p, ++digits)
            {
                const int d = QNGuardedXml::referenceDigit ((char) text[p], hex);
                if (d < 0)
                    break;
                value = value * (hex ? 16u : 10u) + (uint32_t) d;
            }

            // For example, "&#x41;" gives 4 * 16 + 1 = 65 after two digits and passes, "&#;" fails
            // with no digits, and "&#xD800;" fails as a surrogate.
            if (digits == 0 || p >= to || text[p] != ';' || value == 0 || value > 0x10ffff
                || (value >= 0xd800 && value <= 0xdfff))
                return i;
        }
        else
        {
            while (p < to && QNXmlBytes::isNameByte (text[p]))
                ++p;

            // p still at i + 1 means that no name byte followed the "&". A name is judged by its
            // form alone; whether such an entity is defined is not looked at.
            if (p == i + 1 || p >= to || text[p] != ';')
                return i;
        }

        // p is on the ";", and the loop's own increment steps past it.
        i = p;
    }

    return to;
}

/** Offset of the first byte of a byte-order mark's end, 0 when there is none. */
size_t skipByteOrderMark (const uint8_t* text, size_t size)
{
    return size >= 3 && text[0] == 0xef && text[1] == 0xbb && text[2] == 0xbf ? 3 : 0;
}

/** The offset of the first byte that is not valid UTF-8 (or is NUL), or size. */
size_t findInvalidUtf8 (const uint8_t* text, size_t size)
{
    size_t i = 0;

    while (i < size)
    {
        // Eight bytes of ASCII without NUL at a time.
        while (size - i >= 8)
        {
            uint64_t word;
            // Copying into a local word avoids an unaligned read through a uint64_t pointer.
            std::memcpy (&word, text + i, 8);
            const uint64_t high = 0x8080808080808080ull, low = 0x0101010101010101ull;
            // The first test finds a byte outside ASCII, the second a NUL. In the second, a byte
            // 00 gives FF & FF & 80 = 80, while 41 gives 40 & BE & 80 = 0. After the break the
            // code below looks at single bytes, so the exact offset is found there.
            if ((word & high) != 0 || ((word - low) & ~word & high) != 0)
                break;
            i += 8;
        }

        if (i >= size)
            break;

        const uint8_t c = text[i];

        if (c >= 0x01 && c < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        // lowest is the smallest character that needs a sequence of this length; a smaller decoded
        // value is an overlong form.
        uint32_t lowest = 0, value = 0;

        // The range starts at C2 because C0 and C1 could only begin overlong forms of ASCII
        // characters.
        if (c >= 0xc2 && c <= 0xdf)
        {
            extra = 1;
            lowest = 0x80;
            value = c & 0x1fu;
        }
        else if (c >= 0xe0 && c <= 0xef)
        {
            extra = 2;
            lowest = 0x800;
            value = c & 0x0fu;
        }
        else if (c >= 0xf0 && c <= 0xf4)
        {
            extra = 3;
            lowest = 0x10000;
            value = c & 0x07u;
        }
        else
        {
            return i; // NUL, a continuation byte or an impossible lead byte
        }

        // The lead byte and all its continuation bytes must lie inside the text. This refuses a
        // sequence cut off by the end and keeps the reads of the next loop within the buffer.
        if (size - i <= (size_t) extra)
            return i;

        for (int k = 1; k <= extra; ++k)
        {
            const uint8_t next = text[i + (size_t) k];

            if ((next & 0xc0u) != 0x80u)
                return i;

            // Each continuation byte adds six bits. E2 82 AC starts with 2, becomes 82 hex and
            // then 20AC hex, the euro sign, which is above its lowest value of 800.
            value = (value << 6) | (next & 0x3fu);
        }

        // E0 80 AF has well-formed continuation bytes but decodes to 2F, below 800, so it is
        // refused here. Surrogates and values beyond the Unicode range also pass the byte tests
        // and are caught only at this point.
        if (value < lowest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return i;

        i += (size_t) extra + 1;
    }

    return size;
}

/** The offset where token starts at or after from, or size. */
size_t find (const uint8_t* text, size_t size, size_t from, const char* token)
{
    const size_t n = std::strlen (token);

    for (size_t i = from; i + n <= size; ++i)
    {
        // size - n + 1 - i is the number of start positions left where the whole token still fits,
        // so the memcmp below cannot read past the end.
        const auto* hit = static_cast<const uint8_t*> (std::memchr (text + i, token[0], size - n + 1 - i));

        if (hit == nullptr)
            return size;

        i = (size_t) (hit - text);

        if (std::memcmp (text + i, token, n) == 0)
            return i;
    }

    return size;
}

// The length is tested first, so a token that would run past the end counts as absent instead of
// being compared.
bool startsWith (const uint8_t* text, size_t size, size_t at, const char* token)
{
    const size_t n = std::strlen (token);
    return at + n <= size && std::memcmp (text + at, token, n) == 0;
}

juce::String at (size_t offset)
{
    return " at byte " + juce::String ((juce::int64) offset);
}

/** Checks the markup of a document in one pass; an empty string when sound. */
juce::String checkMarkup (const uint8_t* text, size_t size)
{
    // inProlog holds until the first start tag. depth counts the elements still open, and i is the
    // first byte not yet checked.
    bool inProlog = true;
    bool seenDoctype = false;
    int depth = 0;
    size_t i = 0;

    while (i < size)
    {
        const auto* next = static_cast<const uint8_t*> (std::memchr (text + i, '<', size - i));

        if (next == nullptr)
        {
            // With no "<" left, the rest is text and only its references matter. The search is
            // repeated for the message alone, so a sound document pays for it once.
            if (findBadReference (text, i, size) < size)
                return "a malformed character or entity reference" + at (findBadReference (text, i, size));
            break;
        }

        const size_t start = (size_t) (next - text);

        // The search is bounded by start, so a reference that is not finished before the tag
        // counts as malformed.
        if (const size_t bad = findBadReference (text, i, start); bad < start)
            return "a malformed character or entity reference" + at (bad);

        if (startsWith (text, size, start, "<?"))
        {
            // Processing instructions, the XML declaration among them, are accepted only before
            // the first element.
            if (! inProlog)
                return "a processing instruction inside the document" + at (start);

            const size_t end = find (text, size, start + 2, "?>");

            if (end >= size)
                return "an unterminated processing instruction" + at (start);

            i = end + 2;

            // Only white space may stand between "?>" and the next "<" or the end of the text.
            while (i < size && QNXmlBytes::isSpace (text[i]))
                ++i;

            if (i < size && text[i] != '<')
                return "text after a processing instruction" + at (i);
        }
        else if (startsWith (text, size, start, "<!--"))
        {
            // Starting at start + 4 keeps the opening dashes out of the match, so "<!-->" does not
            // count as a closed comment. The content is skipped unread, since "<" and "&" have no
            // meaning in it.
            const size_t end = find (text, size, start + 4, "-->");

            if (end >= size)
                return "an unterminated comment" + at (start);

            i = end + 3;
        }
        else if (startsWith (text, size, start, "<![CDATA["))
        {
            // Inside CDATA "<" and "&" are plain characters, so nothing before "]]>" is checked. A
            // section before the first element is refused even when it is terminated.
            const size_t end = find (text, size, start + 9, "]]>");

            if (inProlog || end >= size)
                return "a misplaced or unterminated CDATA section" + at (start);

            i = end + 3;
        }
        else if (inProlog && ! seenDoctype && startsWith (text, size, start, "<!DOCTYPE"))
        {
            // A document type that only names its definition (property
            // lists do) is passed over: parsed from memory, nothing is
            // fetched. An internal subset, where entities are declared, is
            // refused.
            size_t p = start + 9;
            uint8_t quote = 0;

            for (; p < size; ++p)
            {
                const uint8_t c = text[p];

                // The declaration ends at its first ">", quoted or not (the
                // parser does not look at quotes there); one that would only
                // end later for a reader that does is refused.
                if (c == '[' || c == '<')
                    return "a document type with declarations of its own" + at (start);

                // quote holds the character that opened the quotation, or 0 outside one. Only the
                // same character closes it, so an apostrophe between double quotes changes
                // nothing.
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;

                if (c == '>')
                    break;
            }

            // A ">" inside quotes ends the loop with quote still set: <!DOCTYPE a "x>y"> stops
            // after the x and is refused. Text that runs out inside a quotation ends here too.
            if (quote != 0)
                return "a document type with an unterminated quote" + at (start);

            if (p >= size)
                return "an unterminated document type" + at (start);

            seenDoctype = true;
            i = p + 1;
        }
        else if (startsWith (text, size, start, "<!"))
        {
            // The comment, CDATA and document type branches must come before this one, because
            // they also start with "<!". A second document type, or one after the first element,
            // falls through to here and is refused.
            return "an entity or other markup declaration" + at (start);
        }
        else if (startsWith (text, size, start, "</"))
        {
            const auto* close = static_cast<const uint8_t*> (std::memchr (text + start, '>', size - start));

            if (close == nullptr)
                return "an unterminated end tag" + at (start);

            // Only the number of open elements is kept, not their names. In "<a></a></a>" depth
            // goes 1, 0, -1, and the last tag is refused.
            if (--depth < 0)
                return "an end tag without a start tag" + at (start);

            i = (size_t) (close - text) + 1;
        }
        else
        {
            // Start tag: name, then attributes of the form name="value" or
            // name='value', then ">" or "/>". Quoted values may hold any of
            // "<", ">" and "/".
            inProlog = false;
            size_t p = start + 1;

            if (p >= size || ! QNXmlBytes::isNameByte (text[p]))
                return "a malformed tag" + at (start);

            p = (size_t) (QNXmlBytes::skipNameBytes (text + p, text + size) - text);

            bool closesItself = false;

            // Each pass takes one attribute or the end of the tag. The loop is left with p on the
            // closing ">" in both forms, so the scan can go on at p + 1.
            for (;;)
            {
                p = (size_t) (QNXmlBytes::skipSpaces (text + p, text + size) - text);

                if (p >= size)
                    return "an unterminated tag" + at (start);

                if (text[p] == '>')
                    break;

                // A "/" is accepted only directly before ">"; the increment moves p from the slash
                // to that ">".
                if (text[p] == '/')
                {
                    if (p + 1 < size && text[p + 1] == '>')
                    {
                        closesItself = true;
                        ++p;
                        break;
                    }

                    return "a malformed tag" + at (start);
                }

                if (! QNXmlBytes::isNameByte (text[p]))
                    return "a malformed attribute" + at (p);

                p = (size_t) (QNXmlBytes::skipNameBytes (text + p, text + size) - text);

                p = (size_t) (QNXmlBytes::skipSpaces (text + p, text + size) - text);

                // The bounds test comes first in these conditions, so text[p] is not read when the
                // text ends inside the tag.
                if (p >= size || text[p] != '=')
                    return "a malformed attribute" + at (p);

                ++p;

                p = (size_t) (QNXmlBytes::skipSpaces (text + p, text + size) - text);

                if (p >= size || (text[p] != '"' && text[p] != '\''))
                    return "an attribute value without quotes" + at (p);

                bool plain = true;
                const auto* quote = QNXmlBytes::findValueEnd (text + p + 1, text + size, text[p], plain);

                if (quote == nullptr)
                    return "an unterminated attribute value" + at (p);

                const auto close = (size_t) (quote - text);

                // When plain is still true, the scan for references is skipped and bad equals
                // close. Otherwise the scan is bounded by the closing quote, so a reference cannot
                // borrow its ";" from the text behind the value.
                if (const size_t bad = plain ? close : findBadReference (text, p + 1, close); bad < close)
                    return "a malformed character or entity reference" + at (bad);

                p = close + 1;
            }

            // The increment has to stay to the right of &&: for a tag that closes itself it is not
            // evaluated, because no end tag will follow to lower depth again.
            if (! closesItself && ++depth > QNGuardedXml::maxDepth)
                return "elements nested deeper than " + juce::String (QNGuardedXml::maxDepth) + " levels" + at (start);

            i = p + 1;
        }
    }

    // No start tag was met, so the text held at most a prolog.
    if (inProlog)
        return "no document element";

    return {};
}
} // namespace guardedxml


// The limit, in bytes, serves twice: the file readers apply it before reading, and check applies
// it to documents already in memory.
size_t QNGuardedXml::getSizeLimit (Kind kind)
{
    switch (kind)
    {
        case Kind::settings:       return 1 * guardedxml::megabyte;
        case Kind::propertyList:   return 256 * 1024;
        case Kind::state:          return 64 * guardedxml::megabyte;
        case Kind::chordBank:      return 1 * guardedxml::megabyte;
        case Kind::strumPattern:   return 1 * guardedxml::megabyte;
        case Kind::riff:           return 32 * guardedxml::megabyte;
        case Kind::tuning:         return 16 * guardedxml::megabyte;
        case Kind::databaseConfig: return 256 * guardedxml::megabyte;
        case Kind::score:          return 64 * guardedxml::megabyte;
    }

    // Reached only by a value that none of the cases names; it gets one megabyte.
    return 1 * guardedxml::megabyte;
}

// Returns the first complaint, or an empty string. The size is tested before anything else, so
// that the scans below run over a text of bounded length.
juce::String QNGuardedXml::check (const void* data, size_t size, Kind kind)
{
    if (data == nullptr || size == 0)
        return "the document is empty";

    if (size > getSizeLimit (kind))
        return "the document is too large (" + juce::String ((juce::int64) size) + " bytes, at most "
             + juce::String ((juce::int64) getSizeLimit (kind)) + ")";

    const auto* text = static_cast<const uint8_t*> (data);
    const size_t bom = guardedxml::skipByteOrderMark (text, size);
    const size_t bad = guardedxml::findInvalidUtf8 (text + bom, size - bom);

    // bad counts from the end of the byte-order mark, so bom is added for the message: with a mark
    // of 3 bytes and bad at 10, it names byte 13.
    if (bad < size - bom)
        return "the text is not valid UTF-8" + guardedxml::at (bom + bad);

    return guardedxml::checkMarkup (text + bom, size - bom);
}

QNGuardedXml::Result QNGuardedXml::parse (const void* data, size_t size, Kind kind)
{
    Result result;
    result.error = check (data, size, kind);

    if (result.error.isNotEmpty())
        return result;

    const auto* text = static_cast<const char*> (data);
    // The mark is skipped once more because the parser's string is made from the original data,
    // not from what check looked at.
    const size_t bom = guardedxml::skipByteOrderMark (static_cast<const uint8_t*> (data), size);

    // Parsed from memory without an input source: nothing can name another file.
    juce::XmlDocument document (juce::String (juce::CharPointer_UTF8 (text + bom), juce::CharPointer_UTF8 (text + size)));
    result.root = document.getDocumentElement();

    // A null root is given an error text in either case, so an empty error after parse means that
    // root is set.
    if (result.root == nullptr)
    {
        result.error = document.getLastParseError();

        if (result.error.isEmpty())
            result.error = "the document does not parse";
    }

    return result;
}

namespace
{
/** The guarded read of a regular file of at most limit bytes (QNGuardedXml::readRegularFile):
    reserve (n) gives room for n bytes, or null when there is none; got is set to the bytes read. */
bool readRegular (const juce::File& file, size_t limit, juce::String& error, const std::function<char* (size_t)>& reserve,
                  size_t& got)
{
    got = 0;
    const auto path = file.getFullPathName();

    if (path.isEmpty())
    {
        error = "no file named";
        return false;
    }

    struct stat info {};

    // stat follows links, so a link to a regular file is accepted and its target's size is the one
    // compared with the limit.
    if (::stat (path.toRawUTF8(), &info) != 0)
    {
        error = path + ": the file does not exist";
        return false;
    }

    // This refuses folders, and also devices and FIFOs, whose reads could block or go on without
    // an end.
    if (! S_ISREG (info.st_mode))
    {
        error = path + ": not a regular file";
        return false;
    }

    if ((uint64_t) info.st_size > limit)
    {
        error = path + ": the file is too large (" + juce::String ((juce::int64) info.st_size) + " bytes, at most "
              + juce::String ((juce::int64) limit) + ")";
        return false;
    }

    // Non-blocking, so that a file swapped for a FIFO after the check above
    // cannot stall the open; the descriptor is checked again.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
    {
        error = path + ": cannot open the file (" + juce::String (std::strerror (errno)) + ")";
        return false;
    }

    // info is filled again from the descriptor, so the size used below is that of the file really
    // open. From here on a failure clears ok instead of returning, so that control still passes
    // the close at the end.
    bool ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode);

    if (! ok)
        error = path + ": not a regular file";

    if (ok)
    {
        // Read up to one byte past the cap to notice a file that grew.
        const size_t room = std::min ((size_t) info.st_size, limit) + 1;
        // With a limit of 1000, a file of 200 bytes gets room for 201. One that has grown to 5000
        // since the first check gets 1001, and reading the last of these brings the refusal below.
        char* data = reserve (room);

        if (data == nullptr)
        {
            error = path + ": no memory to read the file into";
            ok = false;
        }

        while (ok && got < room)
        {
            // read may deliver less than was asked, so the loop goes on until it returns 0 at the
            // end of the file or the room is full. A call interrupted by a signal is simply
            // repeated.
            const auto n = ::read (fd, data + got, room - got);

            if (n < 0 && errno == EINTR)
                continue;

            if (n < 0)
            {
                error = path + ": cannot read the file (" + juce::String (std::strerror (errno)) + ")";
                ok = false;
                break;
            }

            if (n == 0)
                break;

            got += (size_t) n;
        }

        if (ok && got > limit)
        {
            error = path + ": the file is too large";
            ok = false;
        }

        // Bytes read before the failure may already be in the caller's memory; a count of 0 tells
        // it to use none of them.
        if (! ok)
            got = 0;
    }

    ::close (fd);
    return ok;
}
} // namespace

bool QNGuardedXml::readFile (const juce::File& file, Kind kind, juce::MemoryBlock& bytes, juce::String& error)
{
    return readRegularFile (file, getSizeLimit (kind), bytes, error);
}

std::shared_ptr<QNResidentBlock> QNGuardedXml::readFileResident (const juce::File& file, Kind kind, size_t& size,
                                                                 juce::String& error)
{
    std::shared_ptr<QNResidentBlock> block;
    const bool ok = readRegular (file, getSizeLimit (kind), error, [&] (size_t bytes) -> char*
                                 {
                                     // The block is created only once the file has passed its
                                     // checks. It is asked for one byte more than the file's size,
                                     // so size, not the block's extent, tells how much of it is
                                     // text.
                                     block = QNResidentBlock::allocate (bytes);
                                     return block != nullptr ? static_cast<char*> (block->getData()) : nullptr;
                                 },
                                 size);
    // The read can fail after the block was allocated. Dropping it here means that a non-null
    // result stands for a complete read.
    if (! ok)
        block.reset();
    return block;
}

bool QNGuardedXml::readTextFile (const juce::File& file, size_t limit, juce::String& text, juce::String& error)
{
    // Emptied first, so that a failure leaves no earlier text in the caller's string.
    text = {};
    juce::MemoryBlock bytes;
    if (! readRegularFile (file, limit, bytes, error))
        return false;
    // Strict UTF-8: JUCE sizes a copy by the characters it decodes, so an
    // overlong form (more bytes than its character needs) overruns the copy.
    const auto* data = static_cast<const char*> (bytes.getData());
    // A NUL byte is refused as well, since findInvalidUtf8 stops at one. An empty file passes,
    // with offset and size both 0.
    if (guardedxml::findInvalidUtf8 (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize()) != bytes.getSize())
    {
        error = file.getFullPathName() + ": not UTF-8 text";
        return false;
    }
    text = juce::String::fromUTF8 (data, (int) bytes.getSize());
    return true;
}

bool QNGuardedXml::readRegularFile (const juce::File& file, size_t limit, juce::MemoryBlock& bytes, juce::String& error)
{
    bytes.reset();
    size_t got = 0;
    const bool ok = readRegular (file, limit, error, [&] (size_t n)
                                 {
                                     // The pointer is fetched after setSize, which may move the
                                     // block's memory.
                                     bytes.setSize (n, false);
                                     return static_cast<char*> (bytes.getData());
                                 },
                                 got);
    // Cuts off the spare byte that readRegular asked for; after a failure the block is left empty.
    bytes.setSize (ok ? got : 0);
    return ok;
}

// Gives the reason why a path cannot be read as a regular file. The result is empty when it is
// one, and also when the path is empty or nothing exists there.
juce::String QNGuardedXml::whyNotARegularFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return {};
    struct stat info {};
    if (::stat (path.toRawUTF8(), &info) == 0)
        return S_ISREG (info.st_mode) ? juce::String() : path + ": not a regular file";
    // errno is saved at once because lstat below may overwrite it, and the message needs the
    // reason stat gave. lstat looks at the link itself, so it succeeds for a link whose target is
    // missing.
    const int error = errno;
    // Nothing at all is there: no complaint. A link that loops or leads nowhere is one.
    if (::lstat (path.toRawUTF8(), &info) != 0)
        return {};
    return path + ": " + juce::String (std::strerror (error));
}

QNGuardedXml::Result QNGuardedXml::parseFile (const juce::File& file, Kind kind)
{
    Result result;
    juce::MemoryBlock bytes;

    if (! readFile (file, kind, bytes, result.error))
        return result;

    result = parse (bytes.getData(), bytes.getSize(), kind);

    // parse replaces the whole result and knows no file name, so the path is put in front here.
    // Errors from readFile were returned above, as readRegular already adds the path to its own
    // messages.
    if (result.error.isNotEmpty())
        result.error = file.getFullPathName() + ": " + result.error;

    return result;
}

/*
 * Turns the bytes of a tab file into a song or an error text. Loading from disk reads the whole
 * file and then joins the in-memory path, where the extension gpx selects the container reader and
 * any other name leaves the choice to the first 31 bytes, with the rest going to the binary reader
 * they select. Exceptions of the readers end here as messages. The song is moved into the result
 * as the last step, once a playable track is found, so a failure on the way leaves it null.
 */
#include "QNTabLoader.h"

#include "QNGP4Reader.h"
#include "QNGP5Reader.h"
#include "QNGPXReader.h"

#include "params/QNGuardedXml.h"

std::unique_ptr<QNGP3Reader> QNTabLoader::createReader (const juce::String& header)
{
    // Whatever stands before the first F, in either case, is dropped; the word must then begin
    // right there, in capitals.
    const int f = header.indexOfIgnoreCase ("F");
    const auto found = f >= 0 ? header.substring (f) : juce::String();

    // "FICHIER ", a word of six letters, " PRO ", the version. Programs
    // write different words; only the layout and the version count. The
    // version texts are compared in the spelling of our own files.
    constexpr int wordStart = 8, wordEnd = 14, versionStart = 19;

    if (! found.startsWith ("FICHIER ") || found.length() <= versionStart
        || found.substring (wordEnd, versionStart) != " PRO ")
        return nullptr;

    for (int i = wordStart; i < wordEnd; ++i)
    {
        const auto c = found[i];

        if (! ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return nullptr;
    }

    const auto h = "FICHIER ZUVAZA PRO " + found.substring (versionStart);

    // Each cut drops what trails the version, and a text without the digit comes back whole.
    // Cutting after the last 0 or 6 keeps a full version (v5.10 stays v5.10), while cutting after
    // the first 3, 4 or 5 can leave the major number alone (v5.24 becomes v5).
    const auto c0 = h.upToLastOccurrenceOf ("0", true, true);
    const auto c6 = h.upToLastOccurrenceOf ("6", true, true);
    const auto c4 = h.upToFirstOccurrenceOf ("4", true, true);
    const auto c3 = h.upToFirstOccurrenceOf ("3", true, true);
    const auto c5 = h.upToFirstOccurrenceOf ("5", true, true);

    // The v3.00 test must come before the plain v3 one, because the reader is given the text that
    // matched and v3 would also accept this file.
    if (c0 == "FICHIER ZUVAZA PRO v3.00")
        return std::make_unique<QNGP3Reader> (c0);
    if (c3 == "FICHIER ZUVAZA PRO v3")
        return std::make_unique<QNGP3Reader> (c3);
    if (c0 == "FICHIER ZUVAZA PRO v4.00" || c0 == "FICHIER ZUVAZA PRO v4.0" || c0 == "FICHIER ZUVAZA PRO v4.00A")
        return std::make_unique<QNGP4Reader> (c0);
    // L4.06 gets this far because its cut after the last 0 is L4.0, which no earlier test accepts.
    if (c6 == "FICHIER ZUVAZA PRO v4.06" || c6 == "FICHIER ZUVAZA PRO L4.06" || c6 == "FICHIER ZUVAZA PRO v4.0")
        return std::make_unique<QNGP4Reader> (c6);
    if (c4 == "FICHIER ZUVAZA PRO v4")
        return std::make_unique<QNGP4Reader> (c4);
    if (c0 == "FICHIER ZUVAZA PRO v5.00" || c0 == "FICHIER ZUVAZA PRO v5.10")
        return std::make_unique<QNGP5Reader> (c0);
    if (c5 == "FICHIER ZUVAZA PRO v5")
        return std::make_unique<QNGP5Reader> (c5);

    return nullptr;
}

int QNTabLoader::findPlayableTrack (const QNTabSong& song)
{
    for (size_t i = 0; i < song.tracks.size(); ++i)
        if (song.tracks[i].isPlayable())
            return (int) i;

    return -1;
}

size_t QNTabLoader::maxFileSizeFor (const juce::String& path)
{
    // A container holds a compressed score; the other layouts are the song's own bytes.
    return path.endsWith (".gpx") ? maxFileSize : maxBinaryFileSize;
}

QNTabLoader::Result QNTabLoader::loadFile (const juce::File& file)
{
    // A regular file within the format's cap only: a FIFO, a device or a folder in its
    // place is refused at once instead of blocking or reading without end.
    juce::MemoryBlock contents;
    juce::String reason;
    const auto path = file.getFullPathName();
    if (! QNGuardedXml::readRegularFile (file, maxFileSizeFor (path), contents, reason))
    {
        Result result;
        result.error = "The tab file could not be read (" + reason + ").";
        return result;
    }

    return loadFromMemory (contents.getData(), contents.getSize(), path);
}

QNTabLoader::Result QNTabLoader::loadFromMemory (const void* data, size_t size, const juce::String& path)
{
    Result result;

    if (size > maxFileSizeFor (path))
    {
        result.error = "The tab file is too large.";
        return result;
    }

    auto song = std::make_unique<QNTabSong>();
    const auto extension = path.containsChar ('.') ? path.fromLastOccurrenceOf (".", false, false) : path;

    // The handlers for QNTabLoadError and std::bad_alloc must stay ahead of the one for
    // std::exception, the base of both, or they would not be reached.
    try
    {
        if (extension == "gpx")
        {
            QNGPXReader reader (data, size);

            if (! reader.readSong (*song))
            {
                result.error = "The GPX file cannot be read: " + reader.getError() + ".";
                return result;
            }
        }
        else
        {
            // Input shorter than the header is read only up to its end. The size test below then
            // rejects it, which also keeps size - headerSize from wrapping around.
            const size_t headerBytes = std::min (size, headerSize);
            auto reader = createReader (QNTabByteReader::makeText (static_cast<const uint8_t*> (data), headerBytes));

            if (reader == nullptr || size < headerSize)
            {
                result.error = "The file is not a tab file of a known version.";
                return result;
            }

            QNTabByteReader in (static_cast<const uint8_t*> (data) + headerSize, size - headerSize);
            reader->readSong (in, *song);
        }
    }
    catch (const QNTabLoadError& e)
    {
        // The binary readers count from the byte after the header, so their position 100 is
        // reported as byte 131 of the file.
        result.error = "The tab file is damaged (" + juce::String (e.what()) + " at byte "
                     + juce::String ((juce::int64) (e.position + headerSize)) + ").";
        result.errorPosition = (int64_t) (e.position + headerSize);
        return result;
    }
    catch (const std::bad_alloc&)
    {
        result.error = "The tab file is too large to load.";
        return result;
    }
    catch (const std::exception& e)
    {
        result.error = "The tab file could not be read (" + juce::String (e.what()) + ").";
        return result;
    }

    const int trackIndex = findPlayableTrack (*song);

    if (trackIndex < 0)
    {
        result.error = "The tab file has no track that can be played: a six-string guitar track is needed.";
        return result;
    }

    // The default title is a t followed by the file name without folder and last extension:
    // /tabs/song.gp4 gives tsong.
    if (song->title.isEmpty())
        song->title = "t" + path.fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (".", false, false);

    result.song = std::move (song);
    result.trackIndex = trackIndex;
    return result;
}

#pragma once

#include "QNPresetManager.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <vector>

namespace juce
{
// JUCE's own message dispatch of this platform; modal loops are switched off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);

/** Lists in test failures read as their texts. */
inline void PrintTo (const StringArray& a, std::ostream* os) { *os << "{ " << a.joinIntoString (" | ") << " }"; }
}

/** Preset folders made on disk for the tests, and the managers over them. */
namespace presettrees
{
/** Sets a file's modification time (seconds since 1970, UTC). */
inline void setModified (const juce::File& file, juce::int64 seconds)
{
    const struct timespec times[2] = { { (time_t) seconds, 0 }, { (time_t) seconds, 0 } };
    ::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0);
}

/** Writes root/relativePath (its folders made) holding an XML declaration,
    the root element rootTag with the attributes (text as written inside the
    tag) and the body; with seconds > 0 the file gets that modification time. */
inline juce::File write (const juce::File& root, const juce::String& relativePath, const juce::String& rootTag,
                         const juce::String& attributes = {}, const juce::String& body = {}, juce::int64 seconds = 0)
{
    auto file = root.getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" + rootTag
                              + (attributes.isEmpty() ? juce::String() : " " + attributes) + ">" + body + "</" + rootTag + ">\r\n",
                          false, false, "\r\n");
    if (seconds > 0)
        setModified (file, seconds);
    return file;
}

/** The root element of a kind's files. */
inline juce::String rootTagOf (PresetType kind)
{
    return QNPresetManager::getRootTag (kind);
}

/** A tree of `folders` folders (nested three to a level below the root's
    first ones) holding `files` preset files of a kind in all, spread evenly,
    with varied names, authors, categories and ratings and fixed
    modification times. Returns the files. */
inline std::vector<juce::File> generate (const juce::File& root, PresetType kind, int files, int folders)
{
    static const char* categories[] = { "Rock", "Pop", "Metal", "Jazz", "Blues", "Funk", "Other" };
    static const char* types[] = { "Lead", "Rhythm", "Strum", "Ambience", "Other" };
    static const char* dists[] = { "Clean", "Overdrive", "Distortion", "Metal" };
    const auto extension = QNPresetManager::getWildcard (kind, "ORVOBg").fromFirstOccurrenceOf (".", false, false);
    std::vector<juce::String> paths { "" };
    for (int f = 1; f < folders; ++f)
    {
        const auto parent = paths[(size_t) (f <= 8 ? 0 : (f - 1) / 3)];
        paths.push_back ((parent.isEmpty() ? juce::String() : parent + "/") + "Folder " + juce::String (f));
    }
    std::vector<juce::File> written;
    for (int i = 0; i < files; ++i)
    {
        const auto folder = paths[(size_t) (i % (int) paths.size())];
        const auto name = juce::String (i % 3 == 0 ? "lead " : i % 3 == 1 ? "Crunch " : "_pad ") + juce::String (i);
        const juce::String attributes = "Author=\"Player " + juce::String (i % 11) + "\" Category=\""
                                      + categories[i % 7] + "\" Rating=\"" + juce::String (i % 6) + "\" Type=\""
                                      + types[i % 5] + "\" Dist=\"" + dists[i % 4] + "\" Lib=\""
                                      + (i % 2 == 0 ? "Bridge" : "Neck") + "\"";
        written.push_back (write (root, (folder.isEmpty() ? juce::String() : folder + "/") + name + "." + extension,
                                  rootTagOf (kind), attributes, "<Parameter Name=\"x\" Value=\"1\"/>",
                                  1700000000 + (juce::int64) i * 3600));
    }
    return written;
}

/** A manager of a kind that scanned folder (as after the browser's choice
    of a new root folder). */
inline std::unique_ptr<QNPresetManager> managerOn (const juce::File& folder, PresetType kind, QNParameterList* list = nullptr)
{
    auto m = std::make_unique<QNPresetManager> (list, "", QNPresetManager::getLabel (kind),
                                                QNPresetManager::getWildcard (kind, "ORVOBg"), kind);
    m->fillTreeNode (m->root, folder.getFullPathName(), false);
    m->refreshPresetList();
    return m;
}

/** The messages a manager sent, in order, once the message queue is run. */
struct MessageLog : juce::ActionListener
{
    explicit MessageLog (QNPresetManager& m) : manager (m) { manager.addActionListener (this); }
    ~MessageLog() override { manager.removeActionListener (this); }

    void actionListenerCallback (const juce::String& message) override { messages.add (message); }

    /** Delivers what is queued and returns the messages since the last take. */
    juce::StringArray take()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        auto result = messages;
        messages.clear();
        return result;
    }

    QNPresetManager& manager;
    juce::StringArray messages;
};

/** The paths of a manager's flat list relative to its root. */
inline juce::StringArray flatList (const QNPresetManager& m)
{
    juce::StringArray names;
    for (auto& p : m.presets)
        names.add (p.path.substring (m.root.path.length() + 1));
    return names;
}
} // namespace presettrees

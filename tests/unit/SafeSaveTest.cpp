#include <gtest/gtest.h>

#include "support/FakePluginApi.h"
#include "support/PresetTrees.h"
#include "support/RiffNotes.h"
#include "LocalParameters.h"
#include "PluginProcessor.h"
#include "QNFileExporter.h"
#include "QNGStrumGenerators.h"
#include "QNInstrument.h"
#include "QNPresetWriter.h"
#include "QNRiff.h"
#include "QNRiffFile.h"
#include "QNSafeFileWriter.h"
#include "QNSamplePool.h"
#include "TempRoot.h"

#include <csignal>
#include <cstring>
#include <functional>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Every writer of a file the user keeps, on a disk that takes only part of
// the new file: the save fails with the reason, the old file keeps its bytes
// and no temporary file is left beside it. A file size limit in a child
// process (SIGXFSZ ignored) cuts the writes short as a nearly full disk does,
// for any user, root included.

namespace
{
/** What a save in the child gave: whether it said it saved, its reason, and
    what it wrote to standard error. */
struct Outcome
{
    bool exited = false, saved = false;
    std::string reason, said;
};

std::string readAll (int fd)
{
    std::string text;
    char buffer[4096];
    for (;;)
    {
        const auto n = ::read (fd, buffer, sizeof (buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append (buffer, (size_t) n);
    }
    ::close (fd);
    return text;
}

/** Runs save in a child process whose files may not grow past limit bytes
    (no limit when limit is 0). save returns an empty text when it saved,
    otherwise the reason it gives. */
Outcome inChild (rlim_t limit, const std::function<juce::String()>& save)
{
    int result[2], errors[2];
    if (::pipe (result) != 0 || ::pipe (errors) != 0)
        return {};
    std::cout.flush();
    std::cerr.flush();
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::close (result[0]);
        ::close (errors[0]);
        ::dup2 (errors[1], 2);
        // The child shares the descriptors of the parent's message queue: what
        // it posted (a manager's change messages) would reach the parent as
        // wake-ups for messages it does not have. Every other inherited
        // descriptor is pointed at /dev/null.
        const int null = ::open ("/dev/null", O_RDWR | O_CLOEXEC);
        for (int fd = 3; fd < 4096; ++fd)
            if (fd != result[1] && fd != null && ::fcntl (fd, F_GETFD) != -1)
                ::dup2 (null, fd);
        // A child stuck on a lock some thread of the parent held at the fork
        // ends instead of hanging the test (which then fails).
        ::alarm (60);
        if (limit > 0)
        {
            std::signal (SIGXFSZ, SIG_IGN);
            rlimit small {};
            ::getrlimit (RLIMIT_FSIZE, &small);
            small.rlim_cur = limit;
            ::setrlimit (RLIMIT_FSIZE, &small);
        }
        const auto reason = save();
        const std::string text = (reason.isEmpty() ? "saved\n" : "failed\n") + reason.toStdString();
        [[maybe_unused]] auto written = ::write (result[1], text.data(), text.size());
        std::cerr.flush();
        ::_exit (0);
    }
    ::close (result[1]);
    ::close (errors[1]);
    Outcome o;
    const auto text = readAll (result[0]);
    o.said = readAll (errors[0]);
    int status = 0;
    ::waitpid (pid, &status, 0);
    o.exited = WIFEXITED (status) && WEXITSTATUS (status) == 0 && ! text.empty();
    o.saved = text.rfind ("saved\n", 0) == 0;
    o.reason = text.substr (std::min (text.size(), text.find ('\n') + 1));
    return o;
}

juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData (b);
    return b;
}

/** The file names in folder, hidden ones included, sorted. */
juce::StringArray everyName (const juce::File& folder)
{
    juce::StringArray names;
    for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

QNRiff riffIn (const juce::File& folder)
{
    QNRiff riff;
    riff.path = folder.getFullPathName();
    riff.name = "Lick";
    riff.author = "Someone";
    for (int i = 0; i < 40; ++i)
        addRiffNote (riff, i % 6, 2 * i, 2 * i + 1, 90)->fret = i % 12;
    return riff;
}

juce::MidiFile midiFile()
{
    juce::MidiMessageSequence track;
    for (int i = 0; i < 40; ++i)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8) 100), i * 120.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 40 + i), i * 120.0 + 100.0);
    }
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    return midi;
}

juce::String resultText (const juce::Result& r) { return r.wasOk() ? juce::String() : r.getErrorMessage(); }

struct Writer
{
    const char* name;
    /** The file the writer replaces, in folder (made with old contents by prepare). */
    std::function<juce::File (const juce::File& folder)> prepare;
    /** The save, run in the child: empty when saved, else the reason. */
    std::function<juce::String (const juce::File& target)> save;
    /** Another file the failed save must leave as it was (none when empty). */
    std::function<juce::File (const juce::File& folder)> alsoKept = {};
    /** Whether the case can run here. */
    std::function<bool()> runsHere = [] { return true; };
};

/** A folder for a source file on another file system than the test's
    temporary root (shared memory), so that a move has to copy. */
juce::File otherFileSystem()
{
    // Named once, by the test process: its children find the same folder.
    static const auto folder = juce::File ("/dev/shm").getChildFile ("orvo-safe-save-" + juce::String (::getpid()));
    return folder;
}

bool onOtherFileSystem()
{
    struct stat here {}, there {};
    return ::stat (TempRoot::get().getFullPathName().toRawUTF8(), &here) == 0 && ::stat ("/dev/shm", &there) == 0
           && here.st_dev != there.st_dev && ::access ("/dev/shm", W_OK) == 0;
}

juce::File oldFile (const juce::File& folder, const juce::String& name)
{
    const auto f = folder.getChildFile (name);
    f.replaceWithText (juce::String::repeatedString ("the user's old file\n", 8));
    return f;
}

const std::vector<Writer>& writers()
{
    static const std::vector<Writer> all {
        { "whole-instrument preset", [] (const juce::File& d) { return oldFile (d, "Mine.orvostate"); },
          [] (const juce::File& target) {
              QNGParameterList list (nullptr, nullptr, nullptr);
              auto document = QNPresetWriter::createGlobalDocument (list, "Ann", "", "Metal", "Lead", "Bridge");
              return resultText (QNPresetWriter::write (*document, target));
          } },
        { "effect preset", [] (const juce::File& d) { return oldFile (d, "Mine.fxcompstate"); },
          [] (const juce::File& target) {
              QNGParameterList list (nullptr, nullptr, nullptr);
              auto document = QNPresetWriter::createEffectDocument (list, presetCompressor, "Ann", "Pop");
              return resultText (QNPresetWriter::write (*document, target));
          } },
        { "amp preset", [] (const juce::File& d) { return oldFile (d, "Mine.ampstate"); },
          [] (const juce::File& target) {
              QNGParameterList list (nullptr, nullptr, nullptr);
              auto document = QNPresetWriter::createEffectDocument (list, presetAmp, "Ann", "Pop");
              return resultText (QNPresetWriter::write (*document, target));
          } },
        { "rating",
          [] (const juce::File& d) {
              return presettrees::write (d, "Rated.fxcompstate", "Compressor", "Rating=\"3\" Author=\"Someone\"",
                                         juce::String::repeatedString ("<Parameter Name=\"FX-Comp-Toggle\" Value=\"1\"/>", 4));
          },
          [] (const juce::File& target) {
              return resultText (QNPresetWriter::writeRating (target, 5, QNGuardedXml::Kind::state));
          } },
        { "riff", [] (const juce::File& d) { return oldFile (d, "Lick.griff"); },
          [] (const juce::File& target) {
              auto riff = riffIn (target.getParentDirectory());
              return resultText (QNRiffFile::saveRiff (riff));
          } },
        { "chord bank", [] (const juce::File& d) { return oldFile (d, "Mine.chords"); },
          [] (const juce::File& target) {
              FakePluginApi api;
              QNInstrument inst { 1, 1024, false };
              QNGParameterList list { &api, &inst, nullptr };
              QNGStrumGenerators gen { list, inst, api };
              api.table = &list;
              QNChordV1::initialisePresetTables();
              list.live().chordFile.path = target.getParentDirectory().getFullPathName();
              list.live().chordFile.name = "Mine";
              return gen.saveChords();
          } },
        { "strum pattern", [] (const juce::File& d) { return oldFile (d, "Mine.strumseq"); },
          [] (const juce::File& target) {
              QNGParameterList list (nullptr, nullptr, nullptr);
              auto& pattern = list.live().patterns[0];
              pattern.path = target.getParentDirectory().getFullPathName();
              pattern.name = "Mine";
              pattern.notes = { { 72, 100, 0, 3 }, { 76, 64, 4, 4 }, { 83, 127, 8, 15 } };
              return list.live().savePattern (0);
          } },
        { "tuning file", [] (const juce::File& d) { return oldFile (d, "Tune_Mine.ORVOBg"); },
          [] (const juce::File& target) {
              juce::String reason;
              if (QNSamplePool::getInstance()->saveTuning ({}, target.getFullPathName(), "Norvik", &reason))
                  return juce::String();
              return reason;
          } },
        { "MIDI export", [] (const juce::File& d) { return oldFile (d, "Riff.mid"); },
          [] (const juce::File& target) {
              juce::String error;
              return QNFileExporter::writeMidiFile (midiFile(), target, error) ? juce::String() : error;
          } },
        { "copy of an exported MIDI file",
          [] (const juce::File& d) {
              juce::String error;
              const auto exported = d.getSiblingFile (d.getFileName() + "-exported.mid");
              QNFileExporter::writeMidiFile (midiFile(), exported, error);
              return oldFile (d, "Chosen.mid");
          },
          [] (const juce::File& target) {
              const auto exported = target.getParentDirectory().getSiblingFile (
                  target.getParentDirectory().getFileName() + "-exported.mid");
              juce::String error;
              return QNSafeFileWriter::copyReplacing (exported, target, error, QNSafeFileWriter::TemporaryName::visible)
                         ? juce::String()
                         : error;
          } },
        // A preset dropped into the browser from another file system: copied
        // beside the target and renamed over it, then the source goes.
        { "preset moved in from another file system",
          [] (const juce::File& d) {
              presettrees::write (otherFileSystem(), "Moved.fxcompstate", "Compressor", "Rating=\"4\"",
                                  juce::String::repeatedString ("<Parameter Name=\"FX-Comp-Toggle\" Value=\"1\"/>", 4));
              return presettrees::write (d, "Moved.fxcompstate", "Compressor", "Rating=\"1\"");
          },
          [] (const juce::File& target) {
              auto m = presettrees::managerOn (target.getParentDirectory(), presetCompressor);
              const auto source = otherFileSystem().getChildFile ("Moved.fxcompstate").getFullPathName();
              return m->moveFiles ({ source }, target.getParentDirectory().getFullPathName(), true).joinIntoString ("\n");
          },
          [] (const juce::File&) { return otherFileSystem().getChildFile ("Moved.fxcompstate"); }, onOtherFileSystem },
        { "state file", [] (const juce::File& d) { return oldFile (d, "Default.orvostate"); },
          [] (const juce::File& target) {
              // Left to the child's exit: its threads' partners of the parent
              // process are not in the child to end them.
              auto* p = new OrvoAudioProcessor();
              // The processor tells why on standard error.
              return p->saveStateToFile (target.getFullPathName()) ? juce::String() : juce::String ("not saved");
          } },
    };
    return all;
}

constexpr rlim_t limit = 64;
} // namespace

TEST (SafeSave, EveryWriterKeepsTheOldFileWhenTheDiskTakesOnlyPartOfTheNewOne)
{
    TempRoot::clear();
    const auto tooLarge = juce::String (std::strerror (EFBIG));
    for (const auto& w : writers())
    {
        SCOPED_TRACE (w.name);
        if (! w.runsHere())
            continue;
        const auto folder = TempRoot::get().getChildFile ("safe-save").getChildFile (w.name);
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());

        // Without the limit the writer saves a file larger than the limit.
        auto target = w.prepare (folder);
        const auto free = inChild (0, [&] { return w.save (target); });
        ASSERT_TRUE (free.exited && free.saved) << free.reason << free.said;
        ASSERT_GT (target.getSize(), (juce::int64) limit);
        target = w.prepare (folder);
        ASSERT_GT (target.getSize(), 0);
        const auto names = everyName (folder);

        const auto before = bytesOf (target);
        const auto other = w.alsoKept ? w.alsoKept (folder) : juce::File();
        const auto otherBefore = bytesOf (other);
        const auto cut = inChild (limit, [&] { return w.save (target); });
        ASSERT_TRUE (cut.exited) << cut.said;
        EXPECT_FALSE (cut.saved);
        EXPECT_TRUE (bytesOf (target) == before) << "the old file changed: " << target.getSize() << " bytes";
        EXPECT_EQ (everyName (folder), names) << "a temporary file was left behind";
        if (other != juce::File())
            EXPECT_TRUE (other.existsAsFile() && bytesOf (other) == otherBefore) << other.getFullPathName();
        // Why, in the writer's answer or (the state file) on standard error.
        EXPECT_TRUE (juce::String (cut.reason + cut.said).contains (tooLarge)) << cut.reason << "\n" << cut.said;
    }
    otherFileSystem().deleteRecursively();
}

TEST (SafeSave, ACopyOfSomethingOtherThanAFileIsRefusedWithoutWaiting)
{
    TempRoot::clear();
    const auto folder = TempRoot::get().getChildFile ("safe-copy");
    ASSERT_TRUE (folder.createDirectory());
    const auto fifo = folder.getChildFile ("fifo.mid");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto target = folder.getChildFile ("target.mid");
    ASSERT_TRUE (target.replaceWithText ("old"));
    juce::String error;
    EXPECT_FALSE (QNSafeFileWriter::copyReplacing (fifo, target, error));
    EXPECT_TRUE (error.contains ("not a regular file")) << error;
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (everyName (folder), juce::StringArray ({ "fifo.mid", "target.mid" }));
}

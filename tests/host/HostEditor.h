#pragma once

#include "QNStateChunk.h"
#include "host/HostRunner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

/** The plug-in's window hosted by the command-line host's editor command,
    each run on a virtual X server of its own, and what the tests read of
    the states it writes. */
namespace hosteditor
{
/** A virtual X server of the test's own (Xvfb), for as long as it lives:
    editor tests that run side by side must not share the pointer, nor cover
    each other's window. */
class PrivateDisplay
{
public:
    static inline const juce::File server { "/usr/bin/Xvfb" };

    PrivateDisplay()
    {
        for (int attempt = 0; attempt < 8 && number < 0; ++attempt)
        {
            const int n = 300 + (int) ((getpid() * 7 + attempt * 151) % 600);
            if (juce::File ("/tmp/.X" + juce::String (n) + "-lock").exists())
                continue;
            const auto display = ":" + std::to_string (n);
            pid = fork();
            if (pid == 0)
            {
                prctl (PR_SET_PDEATHSIG, SIGKILL);
                const int null = open ("/dev/null", O_WRONLY);
                dup2 (null, 1);
                dup2 (null, 2);
                execl ("/usr/bin/Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
                       (char*) nullptr);
                _exit (127);
            }
            const juce::File socket ("/tmp/.X11-unix/X" + juce::String (n));
            for (int waited = 0; waited < 10000 && pid > 0; waited += 10)
            {
                if (socket.exists())
                {
                    number = n;
                    break;
                }
                int status = 0;
                if (waitpid (pid, &status, WNOHANG) == pid)
                    pid = -1; // taken meanwhile: the next number
                else
                    juce::Thread::sleep (10);
            }
            if (number < 0)
                stop();
        }
    }

    ~PrivateDisplay() { stop(); }

    /** The value for DISPLAY, or empty when no server started. */
    juce::String name() const { return number >= 0 ? ":" + juce::String (number) : juce::String(); }

private:
    void stop()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
            pid = -1;
        }
    }

    pid_t pid = -1;
    int number = -1;
};

/** Runs the host's editor command on an X server of its own. */
inline HostRunner::Result editor (juce::StringArray actions)
{
    PrivateDisplay display;
    if (display.name().isEmpty())
        return { -1, "no virtual X server started" };
    setenv ("DISPLAY", display.name().toRawUTF8(), 1);
    actions.insert (0, HostRunner::bundle());
    actions.insert (0, "--bundle");
    actions.insert (0, "editor");
    return HostRunner::run (actions, 180000);
}

/** The plug-in's state document inside a host state file the command-line
    host wrote, or null. */
inline std::unique_ptr<juce::XmlElement> stateDocument (const juce::File& hostState)
{
    juce::MemoryBlock saved;
    if (! hostState.loadFileAsData (saved))
        return nullptr;
    auto state = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    if (state == nullptr || state->getChildByName ("IComponent") == nullptr)
        return nullptr;
    juce::MemoryBlock chunk;
    chunk.fromBase64Encoding (state->getChildByName ("IComponent")->getAllSubText());
    return QNStateChunk::unwrap (chunk.getData(), (int) chunk.getSize());
}

/** Writes a host state file like `from` whose plug-in document is the one
    given; false when `from` cannot be read. */
inline bool writeStateDocument (const juce::File& from, const juce::XmlElement& document, const juce::File& to)
{
    juce::MemoryBlock saved;
    if (! from.loadFileAsData (saved))
        return false;
    auto state = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    if (state == nullptr || state->getChildByName ("IComponent") == nullptr)
        return false;
    juce::MemoryBlock chunk;
    QNStateChunk::wrap (document, chunk);
    auto* component = state->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (*state, out);
    return to.replaceWithData (out.getData(), out.getSize());
}

/** A row's stored value in a host state file the command-line host wrote. */
inline double storedRow (const juce::File& hostState, const juce::String& rowName)
{
    auto document = stateDocument (hostState);
    if (document == nullptr)
        return std::nan ("");
    for (auto* e : document->getChildWithTagNameIterator ("Parameter"))
        if (e->getStringAttribute ("Name") == rowName)
            return e->getDoubleAttribute ("Value");
    return std::nan ("");
}

} // namespace hosteditor

#pragma once

#include "host/HostInstall.h"
#include "host/HostRunner.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

#include "QNStateChunk.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// The plug-in's window hosted by the command-line host on a virtual X server
// of its own, and what the tests read back from a session: pictures, stored
// rows, the frames of gestures, the audio.

namespace editorsession
{
using Area = juce::Rectangle<int>;

/** A virtual X server of the test's own (Xvfb), for as long as it lives:
    editor tests that run side by side must not share the pointer, nor cover
    each other's window. */
class PrivateDisplay
{
public:
    static inline const juce::File server { "/usr/bin/Xvfb" };

    /** serverArguments: more arguments of the server (for example
        "-extension", "GLX" for a display without OpenGL). */
    explicit PrivateDisplay (const std::vector<std::string>& serverArguments = {})
    {
        for (int attempt = 0; attempt < 8 && number < 0; ++attempt)
        {
            const int n = 300 + (int) ((getpid() * 7 + attempt * 151) % 600);
            if (juce::File ("/tmp/.X" + juce::String (n) + "-lock").exists())
                continue;
            const auto display = ":" + std::to_string (n);
            // Built before the fork: the child only calls what is safe after one.
            std::vector<const char*> argv { "Xvfb", display.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp" };
            for (auto& a : serverArguments)
                argv.push_back (a.c_str());
            argv.push_back (nullptr);
            pid = fork();
            if (pid == 0)
            {
                prctl (PR_SET_PDEATHSIG, SIGKILL);
                const int null = open ("/dev/null", O_WRONLY);
                dup2 (null, 1);
                dup2 (null, 2);
                execv ("/usr/bin/Xvfb", const_cast<char* const*> (argv.data()));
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

/** The base of a test that opens the window in the host: skipped where no
    Xvfb is installed, and the update check aims at a closed local port. A
    fixture with more to set up calls this first and stops when IsSkipped(). */
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! PrivateDisplay::server.existsAsFile())
            GTEST_SKIP() << "no Xvfb for a display of the test's own";
        setenv ("NORVIK_UPDATE_SERVERS", "http://127.0.0.1:9", 1);
    }
};

/** A window test that plays the sine database (HostInstall::sines). */
class SineWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (! IsSkipped())
            HostInstall::sines();
    }
};

/** A window test that plays the small guitar database (HostInstall::strumGuitar). */
class GuitarWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (! IsSkipped())
            HostInstall::strumGuitar();
    }
};

/** Runs the host's editor command on an X server of its own (started with
    the extra serverArguments). */
inline HostRunner::Result editor (juce::StringArray actions, const std::vector<std::string>& serverArguments = {})
{
    PrivateDisplay display (serverArguments);
    if (display.name().isEmpty())
        return { -1, "no virtual X server started" };
    setenv ("DISPLAY", display.name().toRawUTF8(), 1);
    actions.insert (0, HostRunner::bundle());
    actions.insert (0, "--bundle");
    actions.insert (0, "editor");
    return HostRunner::run (actions, 180000);
}

inline int occurrences (const juce::String& text, const juce::String& what)
{
    int n = 0;
    for (int i = text.indexOf (what); i >= 0; i = text.indexOf (i + 1, what))
        ++n;
    return n;
}

/** How many whole lines of text are exactly line (a line that only begins
    with it does not count). */
inline int lines (const juce::String& text, const juce::String& line)
{
    int n = 0;
    for (auto& l : juce::StringArray::fromLines (text))
        n += l == line ? 1 : 0;
    return n;
}

inline juce::Image load (const juce::File& f) { return juce::ImageFileFormat::loadFrom (f); }

inline int colours (const juce::Image& image, Area area)
{
    std::set<juce::uint32> seen;
    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2)
            seen.insert (image.getPixelAt (x, y).getARGB());
    return (int) seen.size();
}

/** Pixels of area that differ; with a tolerance, those whose channels differ by more. */
inline int differingPixels (const juce::Image& a, const juce::Image& b, Area area, int tolerance = 0)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const auto far = [tolerance] (juce::uint8 u, juce::uint8 v) { return std::abs ((int) u - (int) v) > tolerance; };
            n += far (p.getRed(), q.getRed()) || far (p.getGreen(), q.getGreen()) || far (p.getBlue(), q.getBlue())
                         || far (p.getAlpha(), q.getAlpha())
                     ? 1
                     : 0;
        }
    return n;
}

/** Pixels that differ outside every allowed area, and where they are. */
struct Outside
{
    int pixels = 0;
    Area box;
};

inline Outside differingOutside (const juce::Image& a, const juce::Image& b, const std::vector<Area>& allowed)
{
    Outside o;
    const int w = std::min (a.getWidth(), b.getWidth()), h = std::min (a.getHeight(), b.getHeight());
    if (w <= 0 || h <= 0)
        return o;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (da.getPixelColour (x, y) == db.getPixelColour (x, y))
                continue;
            bool inside = false;
            for (auto& r : allowed)
                inside = inside || r.contains (x, y);
            if (! inside)
                o.box = o.pixels++ == 0 ? Area (x, y, 1, 1) : o.box.getUnion ({ x, y, 1, 1 });
        }
    return o;
}

/** Pixels inside the area whose colours differ by more than tolerance in a
    channel, and where they are (the software renderer's blending may round a
    level differently where a part of the window was painted again). */
inline Outside differingBeyond (const juce::Image& a, const juce::Image& b, Area area, int tolerance)
{
    Outside o;
    area = area.getIntersection ({ 0, 0, std::min (a.getWidth(), b.getWidth()), std::min (a.getHeight(), b.getHeight()) });
    if (area.isEmpty())
        return o;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = da.getPixelColour (x, y), q = db.getPixelColour (x, y);
            if (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
                || std::abs (p.getBlue() - q.getBlue()) > tolerance)
                o.box = o.pixels++ == 0 ? Area (x, y, 1, 1) : o.box.getUnion ({ x, y, 1, 1 });
        }
    return o;
}

inline Outside differingOutside (const juce::Image& a, const juce::Image& b, std::initializer_list<Area> allowed)
{
    return differingOutside (a, b, std::vector<Area> (allowed));
}

/** A host state file the command-line host wrote, as its document; null when
    it cannot be read or holds no plug-in component. */
inline std::unique_ptr<juce::XmlElement> hostStateXml (const juce::File& hostState)
{
    juce::MemoryBlock saved;
    if (! hostState.loadFileAsData (saved))
        return nullptr;
    auto state = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    if (state == nullptr || state->getChildByName ("IComponent") == nullptr)
        return nullptr;
    return state;
}

/** The plug-in's state document inside a host state file the command-line
    host wrote, or null. */
inline std::unique_ptr<juce::XmlElement> stateDocument (const juce::File& hostState)
{
    auto state = hostStateXml (hostState);
    if (state == nullptr)
        return nullptr;
    juce::MemoryBlock chunk;
    chunk.fromBase64Encoding (state->getChildByName ("IComponent")->getAllSubText());
    return QNStateChunk::unwrap (chunk.getData(), (int) chunk.getSize());
}

/** Writes a host state file like `from` whose plug-in document is the one
    given; false when `from` cannot be read. */
inline bool writeStateDocument (const juce::File& from, const juce::XmlElement& document, const juce::File& to)
{
    auto state = hostStateXml (from);
    if (state == nullptr)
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

/** A row's stored text in a host state file the command-line host wrote;
    empty when the file or the row is missing. */
inline juce::String storedText (const juce::File& hostState, const juce::String& rowName)
{
    if (auto document = stateDocument (hostState))
        for (auto* e : document->getChildWithTagNameIterator ("Parameter"))
            if (e->getStringAttribute ("Name") == rowName)
                return e->getStringAttribute ("Value");
    return {};
}

/** A row's stored value as a number (NaN when missing). */
inline double storedRow (const juce::File& hostState, const juce::String& rowName)
{
    const auto text = storedText (hostState, rowName);
    return text.isEmpty() ? std::nan ("") : text.getDoubleValue();
}

/** The press and release frames the host printed for the n-th input action of a kind. */
inline std::pair<juce::int64, juce::int64> framesOf (const juce::String& output, const juce::String& action, int n = 0)
{
    for (auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("at\t" + action + "\t") && n-- == 0)
        {
            auto fields = juce::StringArray::fromTokens (line, "\t", "");
            return { fields[2].getLargeIntValue(), fields[3].getLargeIntValue() };
        }
    return { -1, -1 };
}

inline std::vector<float> leftChannel (const juce::File& wav)
{
    return HostRunner::leftChannel (wav);
}

inline double rms (const std::vector<float>& x, juce::int64 from, juce::int64 to)
{
    double sum = 0.0;
    juce::int64 n = 0;
    for (auto i = std::max<juce::int64> (0, from); i < std::min<juce::int64> (to, (juce::int64) x.size()); ++i, ++n)
        sum += (double) x[(size_t) i] * x[(size_t) i];
    return n > 0 ? std::sqrt (sum / (double) n) : 0.0;
}
/** Magnitude of one frequency over frames [from, to) at rate (Goertzel, Hann window). */
inline double toneMagnitude (const std::vector<float>& x, juce::int64 from, juce::int64 to, double hz, double rate = 48000.0)
{
    from = std::max<juce::int64> (0, from);
    to = std::min<juce::int64> (to, (juce::int64) x.size());
    if (to <= from)
        return 0.0;
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / rate, c = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    const auto n = (double) (to - from);
    for (auto i = from; i < to; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) (i - from) / n);
        const double s = x[(size_t) i] * window + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt (std::max (0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / n;
}

/** The frequency within +-2 % of hz at which frames [from, to) are loudest,
    in steps of 0.05 %. */
inline double peakNear (const std::vector<float>& x, juce::int64 from, juce::int64 to, double hz, double rate = 48000.0)
{
    double best = hz, bestLevel = -1.0;
    for (int k = -40; k <= 40; ++k)
    {
        const double f = hz * (1.0 + 0.0005 * k);
        if (const double level = toneMagnitude (x, from, to, f, rate); level > bestLevel)
        {
            bestLevel = level;
            best = f;
        }
    }
    return best;
}

/** The first frame from `from` on whose level leaves silence. */
inline juce::int64 firstSound (const std::vector<float>& x, juce::int64 from, float threshold = 1.0e-3f)
{
    for (auto i = std::max<juce::int64> (0, from); i < (juce::int64) x.size(); ++i)
        if (std::abs (x[(size_t) i]) > threshold)
            return i;
    return -1;
}

/** How badly 0.5 ms of audio from `at` is foretold by a linear prediction
    fitted to the 10 ms before it: the plug-in's notes are sums of steady
    sines, which the prediction follows, so a note that starts (or stops)
    shows as a jump in the error. */
inline double predictionError (const std::vector<float>& x, juce::int64 at)
{
    constexpr int order = 24, history = 480, ahead = 24;
    if (at < history + order || at + ahead > (juce::int64) x.size())
        return 0.0;
    std::vector<double> w ((size_t) history);
    for (int i = 0; i < history; ++i)
        w[(size_t) i] = x[(size_t) (at - history + i)] * (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (i + 0.5) / history));
    std::vector<double> r (order + 1, 0.0), a (order + 1, 0.0), previous;
    for (int k = 0; k <= order; ++k)
        for (int i = k; i < history; ++i)
            r[(size_t) k] += w[(size_t) i] * w[(size_t) (i - k)];
    // Levinson-Durbin (after silence nothing is foretold).
    a[0] = 1.0;
    r[0] *= 1.0 + 1.0e-9;
    double e = r[0];
    for (int m = 1; m <= order && r[0] > 1.0e-12; ++m)
    {
        double acc = r[(size_t) m];
        for (int j = 1; j < m; ++j)
            acc += a[(size_t) j] * r[(size_t) (m - j)];
        const double k = -acc / e;
        previous = a;
        for (int j = 1; j < m; ++j)
            a[(size_t) j] = previous[(size_t) j] + k * previous[(size_t) (m - j)];
        a[(size_t) m] = k;
        e *= 1.0 - k * k;
    }
    double error = 0.0, level = 0.0;
    for (auto n = at; n < at + ahead; ++n)
    {
        double predicted = 0.0;
        for (int j = 1; j <= order; ++j)
            predicted -= a[(size_t) j] * x[(size_t) (n - j)];
        error += (x[(size_t) n] - predicted) * (x[(size_t) n] - predicted);
    }
    for (auto n = at - history; n < at; ++n)
        level += (double) x[(size_t) n] * x[(size_t) n];
    return error / ahead / (level / history + 1.0e-12);
}

/** Where within `radius` frames of `expected` a note starts: the first
    half-millisecond whose prediction error reaches half the largest there. */
inline juce::int64 onsetNear (const std::vector<float>& x, juce::int64 expected, juce::int64 radius)
{
    std::vector<std::pair<juce::int64, double>> errors;
    double largest = 0.0;
    for (auto at = expected - radius; at <= expected + radius; at += 24)
    {
        errors.emplace_back (at, predictionError (x, at));
        largest = std::max (largest, errors.back().second);
    }
    for (auto& [at, error] : errors)
        if (error >= 0.5 * largest)
            return at;
    return -1;
}

/** The first frame at which two renders differ; their common length when none does. */
inline size_t firstDifferingFrame (const std::vector<float>& a, const std::vector<float>& b)
{
    const auto n = std::min (a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return n;
}

/** Renders the MIDI file without any window, for as long as the session's
    left channel `session` lasted (extra: more arguments of the render), and
    expects it to sound exactly as the session did. */
inline void expectSameAsPlainRender (const std::vector<float>& session, const juce::String& midi, const juce::File& plain,
                                     const juce::StringArray& extra = {})
{
    juce::StringArray args { "render", "--bundle", HostRunner::bundle(), "--midi", midi, "--out", plain.getFullPathName(),
                             "--seconds", juce::String ((double) session.size() / 48000.0, 6), "--playing", "0", "--wait", "120" };
    args.addArray (extra);
    const auto rendered = HostRunner::run (args);
    ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
    const auto a = leftChannel (plain);
    ASSERT_EQ (a.size(), session.size());
    EXPECT_GT (rms (a, 0, (juce::int64) a.size()), 0.01);
    EXPECT_EQ (firstDifferingFrame (a, session), a.size()) << "first differing frame";
}

/** Where notes start in frames [from, to): the half-milliseconds whose
    prediction error reaches `threshold` (a steady chord of the sine
    database stays below 1e-5, a new strum passes 1e-4) where the 10 ms
    that follow are audible, those within `gap` frames of the one before
    joined into one start: the strings of one strum and the choke of the
    chord before it (some 35 ms ahead of a strum that follows another). */
inline std::vector<juce::int64> noteStarts (const std::vector<float>& x, juce::int64 from, juce::int64 to, double threshold = 1.0e-4,
                                            juce::int64 gap = 7200, double audible = 1.0e-3)
{
    std::vector<juce::int64> starts;
    juce::int64 last = -1;
    for (auto at = std::max<juce::int64> (0, from); at < std::min<juce::int64> (to, (juce::int64) x.size()); at += 24)
        if (predictionError (x, at) >= threshold && rms (x, at, at + 480) >= audible)
        {
            if (last < 0 || at - last > gap)
                starts.push_back (at);
            last = at;
        }
    return starts;
}

/** The fret of each string (lowest first, -1 muted) of a chord slot (1 to 24)
    in a host state file the command-line host wrote; empty when missing. */
inline std::vector<int> storedChordFrets (const juce::File& hostState, int slot)
{
    auto document = stateDocument (hostState);
    if (document == nullptr)
        return {};
    if (auto* chords = document->getChildByName ("Chords"))
        for (auto* chord : chords->getChildWithTagNameIterator ("Chord"))
            if (chord->getIntAttribute ("ID") == slot)
            {
                std::vector<int> frets (6, -1);
                for (auto* string : chord->getChildWithTagNameIterator ("String"))
                    if (const int id = string->getIntAttribute ("ID"); id >= 1 && id <= 6)
                        frets[(size_t) (6 - id)] = string->getIntAttribute ("Fret", -1);
                return frets;
            }
    return {};
}
} // namespace editorsession

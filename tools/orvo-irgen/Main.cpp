// Synthesises the impulse responses the product embeds, from physical models
// of our own: the 56 cabinet-and-microphone responses (cab00.wav .. cab55.wav,
// index = cabinet x 8 + microphone) and the stereo room response (room.wav).
//
//   orvo-irgen <output folder> [name ...]
//
// Without names every response is written. Each response is one entry of the
// table below; further response sets are added there.

#include "IRSynthesis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace irgen;

namespace
{
constexpr int rate = 44100;
constexpr int fftSize = 16384;
constexpr double speedOfSound = 343.0;

//==============================================================================
/** One loudspeaker model: its low resonance, cone break-up and high roll-off. */
struct Speaker
{
    double resonance;       // Hz, in the box
    double resonanceQ;
    double resonanceBoostDb;
    double rollOff;         // Hz, start of the steep fall
    std::vector<double> breakUpHz, breakUpDb, breakUpQ;
    double midDb;           // broad voicing around midHz
    double midHz;
};

/** One cabinet: speakers, driver layout, back. */
struct Cabinet
{
    const char* name;
    int drivers;
    bool closedBack;
    double spacing; // m between driver centres
    Speaker speaker;
};

/** One microphone: capsule class and placement. */
enum class Capsule { dynamic, condenser, ribbon };

struct Microphone
{
    const char* name;
    Capsule capsule;
    double distance;   // m from the grille of the nearest driver
    double presenceHz; // dynamic presence rise / condenser air / ribbon corner
    double presenceDb;
};

Speaker makeSpeaker (std::uint64_t seed, double resonance, double rollOff, double midHz, double midDb, bool closed)
{
    Random r (seed);
    Speaker s;
    // A closed box stiffens the cone's suspension: higher, sharper resonance.
    s.resonance = resonance;
    s.resonanceQ = closed ? 1.4 : 1.1;
    s.resonanceBoostDb = closed ? 5.0 : 7.0;
    s.rollOff = rollOff;
    s.midHz = midHz;
    s.midDb = midDb;
    // Cone break-up: alternating peaks and dips from about 1 kHz up to the roll-off.
    const int peaks = 5;
    double f = r.range (900.0, 1400.0);
    for (int i = 0; i < peaks; ++i)
    {
        s.breakUpHz.push_back (f);
        s.breakUpDb.push_back ((i % 2 == 0 ? 1.0 : -0.7) * r.range (4.0, 8.0));
        s.breakUpQ.push_back (r.range (2.5, 5.0));
        f *= r.range (1.25, 1.45);
    }
    return s;
}

std::vector<Cabinet> cabinets()
{
    return {
        { "1x12-57D", 1, false, 0.0, makeSpeaker (101, 92.0, 4600.0, 900.0, 3.0, false) },
        { "2x12-65T", 2, false, 0.32, makeSpeaker (202, 82.0, 5400.0, 550.0, -5.0, false) },
        { "2x12-120", 2, false, 0.32, makeSpeaker (303, 88.0, 6000.0, 2000.0, 5.0, false) },
        { "4x12-60A", 4, true, 0.34, makeSpeaker (404, 112.0, 4800.0, 1500.0, 4.0, true) },
        { "4x12-60B", 4, true, 0.34, makeSpeaker (505, 104.0, 5200.0, 700.0, -5.0, true) },
        { "4x12-Ro", 4, true, 0.34, makeSpeaker (606, 122.0, 4300.0, 2800.0, -3.0, true) },
        { "4x12-Ri", 4, true, 0.34, makeSpeaker (707, 98.0, 5000.0, 380.0, 4.0, true) },
    };
}

std::vector<Microphone> microphones()
{
    return {
        { "Dyn57", Capsule::dynamic, 0.02, 3800.0, 4.0 },
        { "Dyn421", Capsule::dynamic, 0.04, 3200.0, 3.0 },
        { "Con87", Capsule::condenser, 0.30, 6000.0, 5.0 },
        { "Con414", Capsule::condenser, 0.15, 5500.0, 6.0 },
        { "Con414s", Capsule::condenser, 0.20, 6500.0, 7.0 },
        { "Dyn609", Capsule::dynamic, 0.01, 2800.0, 4.0 },
        { "Rib121", Capsule::ribbon, 0.10, 2500.0, 0.0 },
        { "Rib160", Capsule::ribbon, 0.08, 3200.0, 0.0 },
    };
}

/** One driver's magnitude, as heard on axis from far enough away. */
void addSpeaker (Spectrum& s, const Speaker& sp, bool closedBack, double offAxis)
{
    s.highPass2 (sp.resonance, sp.resonanceQ);
    s.highPass2 (sp.resonance * 0.62, 0.7); // the suspension's limit below the resonance
    s.bell (sp.resonance, sp.resonanceBoostDb, 2.0);
    if (! closedBack)
        s.shelf (180.0, -9.0, true); // the open back lets the rear wave cancel the bass
    s.bell (sp.midHz, sp.midDb, 0.9);
    for (size_t i = 0; i < sp.breakUpHz.size(); ++i)
        s.bell (sp.breakUpHz[i], sp.breakUpDb[i], sp.breakUpQ[i]);
    // Cone mass and voice-coil inductance: a steep fall above the roll-off.
    s.lowPass2 (sp.rollOff, 0.9);
    s.lowPass2 (sp.rollOff * 1.25, 0.6);
    s.lowPass2 (sp.rollOff * 1.6, 0.6);
    // Off-axis drivers beam less treble towards the microphone.
    if (offAxis > 0.0)
        s.lowPass1 (std::max (1500.0, 9000.0 * std::cos (std::min (1.4, offAxis))));
}

void addCapsule (Spectrum& s, const Microphone& m)
{
    switch (m.capsule)
    {
        case Capsule::dynamic:
            s.bell (m.presenceHz, m.presenceDb, 1.4);
            s.lowPass2 (8500.0, 0.7);
            break;
        case Capsule::condenser:
            s.shelf (m.presenceHz, m.presenceDb, false);
            break;
        case Capsule::ribbon:
            s.lowPass1 (m.presenceHz);
            s.lowPass2 (9000.0, 0.6);
            break;
    }
    // Proximity effect of a directional capsule: more bass the closer it sits.
    const double strength = m.capsule == Capsule::ribbon ? 7.0 : (m.capsule == Capsule::dynamic ? 5.0 : 3.0);
    s.shelf (180.0, strength * 0.05 / (0.05 + m.distance), true);
}

std::vector<double> cabinetResponse (const Cabinet& cab, const Microphone& mic, int frames)
{
    // Drivers in a row (two) or a square (four); the microphone faces driver 0.
    std::vector<std::pair<double, double>> positions { { 0.0, 0.0 } };
    if (cab.drivers >= 2)
        positions.push_back ({ cab.spacing, 0.0 });
    if (cab.drivers >= 4)
    {
        positions.push_back ({ 0.0, cab.spacing });
        positions.push_back ({ cab.spacing, cab.spacing });
    }

    const double nearestPath = mic.distance + 0.005;
    const int firstArrival = 24 + (int) std::lround (nearestPath / speedOfSound * rate);
    std::vector<double> sum ((size_t) frames, 0.0);
    Random jitter ((std::uint64_t) (cab.drivers * 977 + (int) (mic.distance * 1000.0)));

    for (size_t d = 0; d < positions.size(); ++d)
    {
        const double radial = std::hypot (positions[d].first, positions[d].second);
        const double path = std::hypot (nearestPath, radial);
        const double angle = std::atan2 (radial, nearestPath);

        // No two drivers of a cabinet are quite alike.
        Speaker sp = cab.speaker;
        for (auto& f : sp.breakUpHz)
            f *= d == 0 ? 1.0 : jitter.range (0.96, 1.04);

        Spectrum s (fftSize, rate);
        addSpeaker (s, sp, cab.closedBack, angle);
        addCapsule (s, mic);
        auto h = minimumPhase (s, frames);

        const int delay = firstArrival + (int) std::lround ((path - nearestPath) / speedOfSound * rate);
        const double level = nearestPath / path;
        for (int i = 0; i + delay < frames; ++i)
            sum[(size_t) (i + delay)] += level * h[(size_t) i];
    }

    fadeEnd (sum, (int) (0.018 * rate));
    return sum;
}

//==============================================================================
std::vector<std::vector<double>> roomResponse()
{
    const int frames = 22050;
    Random r (0x524f4f4du);

    // The amplifier's own loudspeaker, a closed 4x12, heard from across the room.
    Spectrum speaker (fftSize, rate);
    addSpeaker (speaker, makeSpeaker (808, 105.0, 5000.0, 1200.0, 1.0, true), true, 0.0);
    speaker.lowPass1 (7000.0); // air absorption over the distance
    const auto speakerIR = minimumPhase (speaker, 1024);

    std::vector<std::vector<double>> out;
    const double rt60 = 0.32;
    const double decayPerSample = std::log (1000.0) / (rt60 * rate);

    for (int ch = 0; ch < 2; ++ch)
    {
        std::vector<double> room ((size_t) frames, 0.0);

        // A spaced pair 3 m away: the two direct paths differ slightly.
        const double distance = 3.0 + 0.25 * ch;
        const int direct = 16 + (int) std::lround (distance / speedOfSound * rate);
        room[(size_t) direct] = 1.0;

        // Early reflections from floor, walls and ceiling.
        for (int k = 0; k < 9; ++k)
        {
            const double extra = r.range (0.6, 7.0); // metres of extra path
            const int at = direct + (int) std::lround (extra / speedOfSound * rate);
            const double gain = r.range (0.35, 0.7) * distance / (distance + extra) * (r.uniform() < 0.3 ? -1.0 : 1.0);
            if (at < frames)
                room[(size_t) at] += gain;
        }

        // Diffuse tail: independent noise per channel, growing in over 15 ms and
        // losing treble as it decays.
        const int tailStart = direct + (int) (0.006 * rate);
        double lp = 0.0;
        for (int i = tailStart; i < frames; ++i)
        {
            const double t = (double) (i - tailStart);
            const double onset = std::min (1.0, t / (0.015 * rate));
            const double envelope = 0.22 * onset * std::exp (-decayPerSample * t);
            const double coefficient = std::min (0.85, 0.15 + t / (0.5 * rate));
            lp = (1.0 - coefficient) * r.gaussian() + coefficient * lp;
            room[(size_t) i] += envelope * lp;
        }

        auto h = convolveTruncated (room, speakerIR);
        fadeEnd (h, (int) (0.03 * rate));
        out.push_back (std::move (h));
    }
    return out;
}

//==============================================================================
struct Job
{
    std::string fileName;
    std::function<bool (const std::string& path)> write;
};

std::vector<Job> jobs()
{
    std::vector<Job> list;
    const auto cabs = cabinets();
    const auto mics = microphones();

    for (size_t c = 0; c < cabs.size(); ++c)
        for (size_t m = 0; m < mics.size(); ++m)
        {
            const int index = (int) (c * mics.size() + m);
            char name[32];
            std::snprintf (name, sizeof (name), "cab%02d.wav", index);
            // One response is longer: its condenser sits farther back.
            const int frames = index == 20 ? 2866 : 2205;
            list.push_back ({ name, [cab = cabs[c], mic = mics[m], frames] (const std::string& path)
                              {
                                  return writeWav24 (path, { cabinetResponse (cab, mic, frames) }, rate,
                                                     { { "INAM", std::string (cab.name) + " " + mic.name },
                                                       { "ISFT", "orvo-irgen" } },
                                                     -1.0);
                              } });
        }

    list.push_back ({ "room.wav", [] (const std::string& path)
                      {
                          return writeWav24 (path, roomResponse(), rate, { { "INAM", "Room" }, { "ISFT", "orvo-irgen" } },
                                             -1.0);
                      } });
    return list;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: orvo-irgen <output folder> [name ...]\n");
        return 2;
    }

    const std::string folder = argv[1];
    ::mkdir (folder.c_str(), 0755);

    int failures = 0;
    for (auto& job : jobs())
    {
        if (argc > 2 && std::find (argv + 2, argv + argc, job.fileName) == argv + argc)
            continue;
        if (! job.write (folder + "/" + job.fileName))
        {
            std::fprintf (stderr, "orvo-irgen: cannot write %s/%s\n", folder.c_str(), job.fileName.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

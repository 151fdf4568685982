#include "ORVODatabaseGenerator.h"

#include "QNDBWriter.h"
#include "QNPluckedString.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <thread>

const int ORVODatabaseGenerator::openStrings[6] = { 40, 45, 50, 55, 59, 64 };

namespace
{
constexpr double rate = 44100.0;

/** Peak of the loudest sustain layer; every other level is set against it in dB. */
constexpr double fullPeak = 0.8;

/** How long the pick rests on the string before it lets go. The engine skips
    the start time of these families, so their strokes need the lead to keep it. */
constexpr double pickContact = 0.05;
/** Lead of hammer-ons and pull-offs: the engine starts them 40 ms in. */
constexpr double legatoLead = 0.04;
/** A note that continues another (hammer-on, pull-off, legato slide, slide-out) starts
    as the string of a note picked this long before: at its level and spectrum. */
constexpr double legatoAge = 0.4;
/** The finger of a pull-off plucks the string as it leaves with a soft pulse: it restores the low
    partials, while the highs go on fading. Its string is the one of a note picked this long
    before, brought up to the level of one picked legatoAge before. */
constexpr double pullOffAge = 0.7;
/** A hammer-on drives the string onto the fret: a short tap this long after the engine's start
    point (past the voice's very short attack), peaking at this level in dB against the stroke of
    the note it continues. The engine plays the tap at the hammer-on's own velocity, whatever the level of
    the ringing string (which it matches after the tap), so the tap sits at a fixed distance under
    a pick stroke of the same velocity. It is a click of a few frames: loud at its peak, with
    little energy, so that it does not lift the level of a quiet ringing note. */
constexpr double tapDelay = 0.0005;
constexpr double tapDb = -4.0;
/** The tap's length and the pitch of its ring: short, and low enough that an amplifier, which
    passes little above 5 kHz, keeps its peak (a 0.3 ms click at 4 kHz spreads most of its energy
    above that, and came out about 5 dB weaker against the pick). */
constexpr double tapSeconds = 0.0006, tapHz = 2500.0;
/** The ringing string of a hammer-on rises over this long after the tap (the engine adds no attack of its own). */
constexpr double hammerRise = 0.005;
/** Stroke strength of the note a legato note continues (a loud layer). */
constexpr double legatoStrength = 0.8;

/** A note that would ring longer than its family's ring time goes on in a loop of whole
    periods, at least loopSeconds long (shortened with the rest of the sample for test sets),
    that the voice keeps decaying at the note's own rate. */
constexpr double loopSeconds = 0.12;
/** Frames the packed reader crossfades into the loop end. */
constexpr int loopCrossfade = 441;
/** A note that ends rings until it lies this far under its level at the release (the 50 ms level
    under the peak is a few dB less), then fades over endFadeSeconds. */
constexpr double endDb = -66.0, endFadeSeconds = 0.04;
/** Where the pick meets the string and the pickups sit, as fractions of the open string's length
    from the bridge (the pick about 57 mm on a 648 mm scale; the bridge pickup 42 mm, the neck
    pickup 162 mm): fixed distances, so on a fretted string each lies further along the vibrating
    length and the notches of its comb move down through the partials (the pick's first one from
    the 11th partial open to the 8th or 9th at fret 5). The bridge pickup stays clear of the pick's
    place: on it, the two combs would notch the same partials. */
constexpr double pickDistance = 0.088;
/** How far the partials' start phases scatter between takes; the pick's release noise and the
    string's longitudinal ring against the peak of the note. */
constexpr double takePhaseScatter = 3.14159265358979323846, releaseNoiseDb = -6.0, longitudinalDb = -7.5;

double dbToGain (double db)
{
    return std::pow (10.0, db / 20.0);
}

/** How a family's takes are played. */
enum class Kind
{
    sustain,
    accent,
    harmonicAccent,
    harmonic,
    palmMute,
    hammerOn,
    pullOff,
    slideUp,
    slideDown,
    slideIn,
    slideOut
};

struct Family
{
    int base; // group id = base - string
    const char* name;
    Kind kind;
    bool pickAttack; // listed in the attack-offset file
};

const Family families[] = {
    { 6, "HammerOn", Kind::hammerOn, false },     { 12, "Harmonic", Kind::harmonic, true },
    { 18, "HarmonicAccent", Kind::harmonicAccent, true }, { 24, "PalmMute", Kind::palmMute, true },
    { 30, "PullOff", Kind::pullOff, false },      { 36, "SustainAccent", Kind::accent, true },
    { 52, "SlideDown", Kind::slideDown, false },  { 58, "SlideIn", Kind::slideIn, false },
    { 65, "SlideOut", Kind::slideOut, false },    { 76, "SlideUp", Kind::slideUp, false },
    { 82, "Sustain", Kind::sustain, true },
};

struct Noise
{
    int groupID;
    const char* name;
    int takes;
};

const Noise fixedNoises[] = {
    { 0, "ReleaseNoise", 4 }, { 37, "PickScrape", 4 },  { 44, "ShiftNoiseB", 4 },  { 45, "HoldNoise", 4 },
    { 46, "ShiftNoiseA", 4 }, { 59, "StringHit", 4 },   { 66, "StrokeNoise1", 4 }, { 67, "StrokeNoise2", 4 },
    { 68, "MutedStrum", 4 },  { 69, "StrokeNoise3", 4 }, { 70, "StrokeNoise4", 4 },
};

/** A rendered take and its sustain loop (none when the loop's end is 0). */
struct Rendered
{
    std::vector<float> audio;
    QNPluckedString::Loop loop;
};

/** One sample to render and list. */
struct Job
{
    int groupID = 0;
    std::string groupName;
    int cycleGroupID = 0;
    int note = 0, layer = 0, layers = 1, take = 1;
    int string = 0;
    std::function<Rendered()> render;
    int attackOffset = 0;
};

/** Velocity range of a layer when a note has `layers` layers (layer 0 loudest). */
std::pair<int, int> velocityRange (int layer, int layers)
{
    const int top = 127 - (128 * layer) / layers;
    const int bottom = std::max (1, 128 - (128 * (layer + 1)) / layers);
    return { bottom, top };
}

/** Strength of the stroke of a layer, 0 (softest velocity) .. 1 (hardest), at the layer's middle velocity. */
double layerStrength (int layer, int layers)
{
    const auto [bottom, top] = velocityRange (layer, layers);
    return std::clamp ((0.5 * (bottom + top) - 1.0) / 126.0, 0.0, 1.0);
}

/** Peak of a stroke of the given strength. The engine scales by velocity as well,
    so the samples only add the little a harder stroke gains over the layer below
    (about a decibel of the string's energy: a harder stroke is brighter, so its
    peak stands further above its energy). */
double strokePeak (double strength)
{
    return fullPeak * dbToGain (-6.0 * (1.0 - strength));
}

/** The take-to-take variations of a performance: uniform in -1 .. 1, from the take's seed. */
struct Performance
{
    uint32_t state;
    explicit Performance (uint32_t seed) : state (seed * 747796405u + 2891336453u) {}
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return (double) (state >> 8) / 8388608.0 - 1.0;
    }
};

/** Pickup character: the bridge pickup sits near the bridge and resonates higher
    (brighter); the neck pickup further up the string, lower and softer. */
struct Pickup
{
    double position, resonance, q;
};
const Pickup bridgePickup { 0.065, 4200.0, 1.9 };
const Pickup neckPickup { 0.25, 2600.0, 1.4 };

/** The six strings of a light set (10-46): the wound E, A and D, the plain G, B and E. Each has
    its own stiffness (the inharmonicity B of the open string) and its own loss: the windings of
    the wound strings rub and lose the highs faster, the more the heavier the string; a plain
    string keeps them longer, the thinner the longer (it bends with less internal friction). At
    2.6 kHz the six lose about 30, 25, 20, 16.5, 14 and 12 dB per second, low to high; the
    bridge and the neck draw on each string at places of their own. */
struct GuitarString
{
    double stiffness;
    QNPluckedString::Loss loss;
    /** How much a palm holds the open string back (dB per second of its fundamental): the
        lighter the string, the more. */
    double palm;
};
const GuitarString guitarStrings[6] = {
    { 8.0e-5, { 2.0, 4.8, 1.9, 6.0, 11 }, 4.0 },   { 7.0e-5, { 2.0, 5.6, 0.8, 6.0, 23 }, 6.0 },
    { 6.0e-5, { 2.4, 5.0, 0.5, 6.0, 37 }, 4.0 },   { 9.0e-5, { 2.2, 3.6, 0.2, 5.0, 41 }, 40.0 },
    { 4.5e-5, { 2.0, 3.0, 0.1, 5.0, 53 }, 80.0 },  { 1.6e-5, { 2.0, 3.7, 0.0, 5.0, 67 }, 120.0 },
};
/** Where the palm rests, as a fraction of the open string's length from the bridge. */
constexpr double palmDistance = 0.03;

/** Stiffness of a string at a fret: it rises as the fretted length shortens. */
double inharmonicity (int string, int fret)
{
    return guitarStrings[std::clamp (string, 0, 5)].stiffness * std::pow (2.0, std::clamp (fret, 0, 30) / 8.0);
}

/** A distance from the bridge (a fraction of the open length) as a fraction of the length that
    vibrates at a fret. */
double alongFretted (double distance, int fret)
{
    return distance * std::pow (2.0, std::clamp (fret, 0, 30) / 12.0);
}

/** Seconds after the release at which the note lies endDb under its level at the release (at
    most `longest`). */
double ringTime (const QNPluckedString::Params& p, double longest)
{
    double lo = 0.0, hi = longest;
    if (QNPluckedString::levelAt (p, hi) > endDb)
        return longest;
    for (int i = 0; i < 30; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (QNPluckedString::levelAt (p, mid) > endDb ? lo : hi) = mid;
    }
    return hi;
}

/** Sets the length of a note: it rings until it lies endDb under its level at the release and
    fades out, or, when that takes longer than `longest` seconds, rings that long and goes on in
    a decaying loop. Returns whether it loops. */
bool setLength (QNPluckedString::Params& p, double longest, double minLoop)
{
    const double ring = ringTime (p, longest);
    if (ring < longest)
    {
        p.fadeOutSeconds = endFadeSeconds;
        p.seconds = p.contactSeconds + ring + endFadeSeconds;
        return false;
    }
    p.fadeOutSeconds = 0.0;
    p.seconds = p.contactSeconds + longest + (double) QNPluckedString::loopFrames (rate, loopCrossfade, minLoop) / rate;
    return true;
}

/** Whether a family continues a note that is already ringing. */
bool continuesNote (Kind kind)
{
    return kind == Kind::hammerOn || kind == Kind::pullOff || kind == Kind::slideUp || kind == Kind::slideDown
           || kind == Kind::slideOut;
}

/** One stroke: the string, the pickup and the performance of one take. */
QNPluckedString::Params stringParams (Kind kind, int note, int string, double strength, int take,
                                      const Pickup& pickup, uint32_t seed)
{
    QNPluckedString::Params p;
    p.sampleRate = rate;
    const double hz = ORVODatabaseGenerator::noteFrequency (note);
    p.frequency = hz;
    p.pickupPosition = pickup.position;
    p.pickupResonance = pickup.resonance;
    p.pickupQ = pickup.q;
    const int fret = note - ORVODatabaseGenerator::openStrings[string];
    p.pickupPosition = alongFretted (pickup.position, fret);
    p.inharmonicity = inharmonicity (string, fret);
    p.loss = guitarStrings[std::clamp (string, 0, 5)].loss;
    // The same player on every take, a different performance each time: the pick lands within
    // a few millimetres, the stroke's force and angle vary by a few per cent, the string starts
    // from its own phases and the pick leaves it with its own noise.
    Performance v (seed);
    // A fretted string's pitch moves with the pressure of the finger; an open one hardly.
    p.frequency *= std::pow (2.0, (fret > 0 ? 2.5 : 1.0) * v.next() / 1200.0);
    p.pickPosition = alongFretted (pickDistance * (1.0 + 0.012 * v.next()), fret);
    p.pickWidthSeconds = (0.5e-3 - 0.3e-3 * strength) * (1.0 + 0.04 * v.next());
    // The plane across the top takes a fifth of the stroke, starts out of step with the other
    // (the angle of the stroke) and dies well before it: the partials beat a few dB, not deep
    // enough to carry a level that a legato note must meet.
    p.crossShare = 0.22 + 0.02 * v.next();
    p.crossDecayRatio = 2.4;
    p.crossPhase = 0.9;
    // A hard stroke stretches the string: its pitch starts sharp and settles.
    p.attackCents = (4.0 + 14.0 * strength) * (1.0 + 0.1 * v.next());
    p.attackGlideSeconds = 0.05;
    p.contactSeconds = pickContact + 0.002 * v.next();
    p.contactLevel = 0.012;
    p.peak = strokePeak (strength) * dbToGain (0.3 * v.next());
    p.phaseScatter = takePhaseScatter;
    p.phaseCycle = (double) ((take - 1) % 5) / 5.0;
    p.phaseSeed = (uint32_t) (note * 131 + string * 17) + 1u;
    p.palmPosition = alongFretted (palmDistance, fret);
    p.palmStrength = guitarStrings[std::clamp (string, 0, 5)].palm;
    p.releaseNoiseLevel = dbToGain (releaseNoiseDb + 2.0 * v.next()) * (0.2 + 0.8 * strength);
    // Longitudinal waves travel about 5200 m/s along a plain steel string, slower along a wound one.
    p.longitudinalHz = (string < 3 ? 3000.0 : 5200.0) / (2.0 * 0.648) * std::pow (2.0, fret / 12.0);
    p.longitudinalLevel = dbToGain (longitudinalDb + 1.5 * v.next()) * (0.3 + 0.7 * strength);
    p.seed = seed;

    switch (kind)
    {
        case Kind::sustain:
            break;
        case Kind::accent:
            p.pickWidthSeconds = 0.18e-3;
            p.attackCents = 6.5;
            p.peak = fullPeak * dbToGain (1.0);
            break;
        case Kind::harmonicAccent:
            // Pinched: the thumb touches a node of the third partial as the pick lets go.
            p.harmonic = 3;
            p.pickWidthSeconds = 0.2e-3;
            p.peak = fullPeak * dbToGain (-3.0);
            break;
        case Kind::harmonic:
            p.pickWidthSeconds = 0.25e-3;
            p.peak = fullPeak * dbToGain (-4.0);
            break; // node and pitch set by the caller
        case Kind::palmMute:
            p.palmDamping = 1.0;
            p.pickWidthSeconds *= 1.3; // the palm softens the stroke
            p.releaseNoiseLevel *= 0.5;
            p.longitudinalLevel *= 0.3;
            p.attackCents = 1.0;
            p.peak *= dbToGain (-1.0);
            break;
        case Kind::hammerOn:
        case Kind::pullOff:
            // The string keeps ringing: a finger shortens it (hammer) or plucks it as it leaves (pull).
            // The engine starts these 40 ms in, where the finger lands.
            p.contactSeconds = legatoLead;
            p.contactLevel = 0.0;
            p.age = kind == Kind::pullOff ? pullOffAge : legatoAge;
            p.attackSeconds = kind == Kind::hammerOn ? hammerRise : 0.002;
            p.attackCents = 1.5;
            break;
        case Kind::slideUp:
        case Kind::slideDown:
            // Legato: the ringing string glides from the fret before into the note (a long
            // slide plays one of these per fret).
            p.frequency = ORVODatabaseGenerator::noteFrequency (kind == Kind::slideUp ? note - 1 : note + 1);
            p.glideTo = hz;
            p.glideTime = 0.045;
            p.contactSeconds = 0.0;
            p.contactLevel = 0.0;
            p.age = legatoAge;
            p.attackCents = 0.0;
            p.attackSeconds = 0.003;
            break;
        case Kind::slideIn:
            p.frequency = ORVODatabaseGenerator::noteFrequency (note - 3);
            p.glideTo = hz;
            p.glideStart = 0.01;
            p.glideTime = 0.09;
            p.attackCents = 2.0;
            p.peak = fullPeak * dbToGain (-3.0);
            break;
        case Kind::slideOut:
            // The held note slides down the neck and fades as the hand lifts.
            p.glideTo = ORVODatabaseGenerator::noteFrequency (note - 7);
            p.glideStart = 0.12;
            p.glideTime = 0.45;
            p.contactSeconds = 0.0;
            p.contactLevel = 0.0;
            p.age = legatoAge;
            p.attackCents = 0.0;
            p.attackSeconds = 0.003;
            break;
    }
    if (continuesNote (kind))
        p.releaseNoiseLevel = p.longitudinalLevel = 0.0; // no new stroke
    return p;
}

/** How long a family's takes ring before a decaying loop takes over (when they ring that long). */
double longestRing (Kind kind, double hz)
{
    switch (kind)
    {
        case Kind::sustain: return std::clamp (3.2 * std::pow (110.0 / hz, 0.35), 1.4, 3.6);
        case Kind::accent: return 1.0;
        case Kind::harmonicAccent:
        case Kind::harmonic: return 0.8;
        case Kind::palmMute: return 0.7;
        default: return 0.5;
    }
}

/** The shortest loop of a set: shortened with its samples for test sets. */
double loopSecondsOf (const ORVODatabaseGenerator::Options& o)
{
    return loopSeconds * std::clamp (o.lengthScale, 0.25, 1.0);
}

/** Sets the length of a take: a slide-out slides away and fades; every other take rings until
    it has died away, or for its family's ring (fitted to the options) and then in a decaying
    loop. Returns whether it loops. */
bool shapeLength (QNPluckedString::Params& p, Kind kind, const ORVODatabaseGenerator::Options& o)
{
    if (kind == Kind::slideOut)
    {
        const double ring = std::max (0.05, std::min (0.8, o.maxSeconds) * o.lengthScale);
        p.seconds = ring;
        p.fadeOutSeconds = std::min (0.35, 0.5 * ring);
        return false;
    }
    const double longest = std::max (0.05, std::min (longestRing (kind, p.frequency), o.maxSeconds) * o.lengthScale);
    return setLength (p, longest, loopSecondsOf (o));
}

/** Turns the end of a looping take into its loop, which starts where the take's ring ends and
    keeps falling at the rate the note falls there. */
Rendered withLoop (std::vector<float> audio, const QNPluckedString::Params& p, double minLoop)
{
    const double tail = (double) QNPluckedString::loopFrames (rate, loopCrossfade, minLoop) / rate;
    const double ring = p.seconds - tail - p.contactSeconds;
    const auto from = (int64_t) std::llround ((p.contactSeconds + ring) * rate);
    const double hz = p.glideTo > 0.0 ? p.glideTo : p.frequency;
    Rendered r;
    r.loop = QNPluckedString::makeDecayingLoop (audio, rate, hz, from, QNPluckedString::levelDecayAt (p, ring),
                                                loopCrossfade, minLoop);
    r.audio = std::move (audio);
    return r;
}

/** Adds the tap of a string driven onto a fret at `at` seconds: a click of half a millisecond
    (metal on metal) whose peak is `peak`; the seed varies its pitch a little. */
void addFretTap (std::vector<float>& x, double at, double peak, uint32_t seed)
{
    const double hz = tapHz * (1.0 + 0.04 * ((double) (seed % 5) - 2.0) / 2.0);
    const auto n = (int) std::lround (tapSeconds * rate);
    std::vector<float> tap ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const double t = ((double) i - 0.5 * (n - 1)) / rate;
        const double window = 0.5 + 0.5 * std::cos (2.0 * 3.14159265358979323846 * t / tapSeconds);
        tap[(size_t) i] = (float) (window * std::cos (2.0 * 3.14159265358979323846 * hz * t));
    }
    QNPluckedString::mix (x, tap, (int64_t) (at * rate), (float) peak);
}


/** The gain that brings a stroke's render to its peak. */
double strokeGain (const QNPluckedString::Params& stroke)
{
    return QNPluckedString::peakGain (stroke);
}

/** Fret and string noises; pickup-independent, kept in the common database. */
std::vector<float> renderNoise (int groupID, int note, int take, uint32_t seed)
{
    using QNP = QNPluckedString;
    std::vector<float> out;
    QNP::NoiseParams n;
    n.seed = seed;
    // Strokes and hand noises start at the engine's start time: they get the same lead as a picked note.
    const bool lead = groupID == 0 || groupID == 44 || groupID == 45 || groupID == 46 || groupID == 59
                      || (groupID >= 66 && groupID <= 70);
    auto mutedThump = [&] (int pitch, int64_t at, float gain) {
        QNP::Params p;
        p.frequency = ORVODatabaseGenerator::noteFrequency (pitch);
        p.seconds = 0.25;
        p.palmDamping = 1.0;
        p.pickWidthSeconds = 0.4e-3;
        p.inharmonicity = inharmonicity (0, pitch - ORVODatabaseGenerator::openStrings[0]);
        p.attackCents = 1.0;
        p.fadeOutSeconds = 0.05;
        p.seed = seed + (uint32_t) pitch;
        p.peak = 1.0;
        QNP::mix (out, QNP::render (p), at, gain);
    };

    switch (groupID)
    {
        case 0: // finger leaving the strings
            n = { rate, 0.25, 3200.0, 1800.0, 2.0, 0.004, 0.05, 0.25, seed };
            QNP::addNoise (out, n);
            break;
        case 37: // pick scraped along a wound string
            n = { rate, 0.9, 5000.0, 900.0, 6.0, 0.02, 0.35, 0.5, seed };
            QNP::addNoise (out, n);
            break;
        case 44:
        case 46: // hand shifting along the neck
            n = { rate, 0.4, groupID == 46 ? 2400.0 : 1800.0, groupID == 46 ? 3600.0 : 1200.0, 4.0, 0.03, 0.12, 0.3, seed };
            QNP::addNoise (out, n);
            break;
        case 45: // strings held against the frets
            n = { rate, 1.2, 700.0, 500.0, 1.5, 0.05, 0.6, 0.2, seed };
            QNP::addNoise (out, n);
            break;
        case 59: // open strings slapped
            for (int s = 0; s < 3; ++s)
                mutedThump (ORVODatabaseGenerator::openStrings[s], s * 200, 0.8f);
            QNP::addNoise (out, { rate, 0.1, 1500.0, 0.0, 1.0, 0.001, 0.02, 0.3, seed });
            break;
        default:
            if (groupID >= 66 && groupID <= 70)
            {
                // A muted strum: each string thumps in turn, with pick noise.
                const int spacing = 300 + 80 * (groupID - 66) + 40 * take;
                for (int s = 0; s < 6; ++s)
                {
                    const int string = groupID == 68 ? 5 - s : s;
                    mutedThump (ORVODatabaseGenerator::openStrings[string] + 2 * (groupID - 66), s * spacing, 0.5f);
                }
                QNP::addNoise (out, { rate, 0.15, 4000.0, 2500.0, 1.2, 0.002, 0.04, 0.2, seed });
            }
            else if (groupID >= 38 && groupID <= 43)
            {
                // Fret release: a damped thump of the note and a short squeak.
                mutedThump (note, 0, 0.7f);
                QNP::addNoise (out, { rate, 0.12, 2800.0, 2000.0, 3.0, 0.002, 0.025, 0.25, seed });
            }
            break;
    }
    // Under a note of the same velocity (whichever layer it plays): strokes about 20 dB, hand noises more.
    double db = -25.0;
    if (groupID == 59 || (groupID >= 66 && groupID <= 70))
        db = -21.0;
    else if (groupID == 37)
        db = -22.0;
    else if (groupID == 44 || groupID == 46)
        db = -23.0;
    else if (groupID == 0 || groupID == 45)
        db = -27.0;
    QNP::normalise (out, fullPeak * dbToGain (db));
    if (lead)
        out.insert (out.begin(), (size_t) (pickContact * rate), 0.0f);
    return out;
}

/** Renders jobs on worker threads in batches and writes them in order. */
bool renderAndWrite (std::vector<Job>& jobs, QNDBWriter& writer, const std::string& packName, int threads,
                     std::vector<QNDBWriter::Sample>& listed, std::map<std::string, juce::String>* attackLines,
                     int& nextSampleID)
{
    const size_t batch = 256;
    for (size_t first = 0; first < jobs.size(); first += batch)
    {
        const size_t last = std::min (jobs.size(), first + batch);
        std::vector<Rendered> audio (last - first);
        std::atomic<size_t> next { first };
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back ([&] {
                for (size_t i = next++; i < last; i = next++)
                    audio[i - first] = jobs[i].render();
            });
        for (auto& w : workers)
            w.join();

        for (size_t i = first; i < last; ++i)
        {
            const auto& job = jobs[i];
            const auto& a = audio[i - first].audio;
            const auto& loop = audio[i - first].loop;
            const auto offset = writer.appendAudio (packName, a.data(), (int64_t) a.size(), 1, 2);
            if (offset < 0)
                return false;
            QNDBWriter::Sample s;
            s.sampleID = nextSampleID++;
            s.groupName = job.groupName;
            s.rootNote = s.noteRangeLeft = s.noteRangeRight = job.note;
            const auto [bottom, top] = velocityRange (job.layer, job.layers);
            s.velBottom = bottom;
            s.velTop = top;
            s.velLayer = job.layer;
            s.cycleGroupID = job.cycleGroupID;
            s.cycle = job.take;
            if (loop.end > loop.start)
            {
                s.useLoop = 2;
                s.loopStartPos = loop.start;
                s.loopEndPos = loop.end;
                s.loopDecay = loop.decayDb;
            }
            s.isTuningEnabled = 1;
            s.compactFileName = packName;
            s.offset = offset;
            listed.push_back (s);
            if (attackLines != nullptr && job.attackOffset > 0)
                (*attackLines)[job.groupName] << job.groupName << "-" << job.note << "-" << (job.layer + 1) << "-"
                                              << job.take << "|" << job.attackOffset << "\n";
        }
    }
    return true;
}

int threadCount (const ORVODatabaseGenerator::Options& o)
{
    return o.threads > 0 ? o.threads : (int) std::max (1u, std::thread::hardware_concurrency());
}

std::vector<int> stringNotes (int string, const ORVODatabaseGenerator::Options& o)
{
    std::vector<int> notes;
    for (int f = std::max (0, o.firstFret); f <= std::min (22, o.lastFret); ++f)
        notes.push_back (ORVODatabaseGenerator::openStrings[string] + f);
    return notes;
}

/** The natural-harmonic nodes of the open string, plus every fretted note of the
    string: a harmonic key above the harmonic range plays the harmonic an octave
    above the fretted note. */
std::vector<int> harmonicNotes (int string, const ORVODatabaseGenerator::Options& o)
{
    auto notes = stringNotes (string, o);
    for (int step : { 0, 7, 12, 16, 19 })
        notes.push_back (ORVODatabaseGenerator::openStrings[string] + step);
    std::sort (notes.begin(), notes.end());
    notes.erase (std::unique (notes.begin(), notes.end()), notes.end());
    return notes;
}

/** Whether a step above the open string is one of the touched nodes. */
bool isHarmonicNodeStep (int step)
{
    return step == 0 || step == 7 || step == 12 || step == 16 || step == 19;
}

/** Touched node of the harmonic whose root note lies `step` above the open string. */
int harmonicNode (int step)
{
    switch (step)
    {
        case 0: return 2;   // fret 12
        case 7: return 3;   // fret 7
        case 12: return 4;  // fret 5
        case 16: return 5;  // fret 9
        default: return 6;  // fret 3
    }
}

/** The common noise recordings: listed in the common database, and pointed at by the pickup databases. */
struct NoiseSet
{
    std::vector<QNDBWriter::Group> groups;
    std::vector<QNDBWriter::Cycle> cycles;
    std::vector<QNDBWriter::Sample> samples;
};

juce::String writeCommon (const juce::File& folder, const ORVODatabaseGenerator::Options& o, NoiseSet& set)
{
    const std::string name = "ORVOCm";
    const std::string pack = name + "_1.pack";
    QNDBWriter writer (name, folder);
    if (! writer.addPackedFile (pack))
        return "cannot create " + juce::String (pack);

    std::vector<Job> jobs;
    uint32_t seed = 7000;
    for (const auto& noise : fixedNoises)
    {
        set.groups.push_back ({ noise.groupID, noise.name, 0.001, 0.02, 0.0, 0.3 });
        set.cycles.push_back ({ 1, noise.groupID, 0, 0, 1, 127, 0 });
        for (int take = 1; take <= noise.takes; ++take)
        {
            Job j;
            j.groupID = noise.groupID;
            j.groupName = noise.name;
            j.cycleGroupID = 1;
            j.take = take;
            const int id = noise.groupID;
            const uint32_t s = seed++;
            j.render = [id, take, s] { return Rendered { renderNoise (id, 0, take, s), {} }; };
            jobs.push_back (std::move (j));
        }
    }
    for (int string : o.strings)
    {
        const int id = 43 - string;
        const std::string groupName = "FretRelease" + std::to_string (string);
        set.groups.push_back ({ id, groupName, 0.001, 0.02, 0.0, 0.1 });
        int cycleID = 1;
        for (int note : stringNotes (string, o))
        {
            set.cycles.push_back ({ cycleID, id, note, note, 1, 127, 0 });
            for (int take = 1; take <= o.shortTakes; ++take)
            {
                Job j;
                j.groupID = id;
                j.groupName = groupName;
                j.cycleGroupID = cycleID;
                j.note = note;
                j.take = take;
                const uint32_t s = seed++;
                j.render = [id, note, take, s] { return Rendered { renderNoise (id, note, take, s), {} }; };
                jobs.push_back (std::move (j));
            }
            ++cycleID;
        }
    }

    for (auto& g : set.groups)
        writer.addGroup (g);
    for (auto& c : set.cycles)
        writer.addCycle (c);
    int sampleID = 1;
    if (! renderAndWrite (jobs, writer, pack, threadCount (o), set.samples, nullptr, sampleID))
        return "cannot write " + juce::String (pack);
    for (auto& s : set.samples)
        writer.addSample (s);
    return writer.finish() ? juce::String() : "cannot write the configuration of " + juce::String (name);
}

juce::String writePickup (const juce::File& folder, const std::string& name, const Pickup& pickup,
                          const ORVODatabaseGenerator::Options& o, const NoiseSet& noises, uint32_t seedBase)
{
    const std::string pack = name + "_1.pack";
    QNDBWriter writer (name, folder);
    if (! writer.addPackedFile (pack))
        return "cannot create " + juce::String (pack);
    writer.addPackedFile ("ORVOCm_1.pack", false); // the shared noise recordings

    std::vector<QNDBWriter::Cycle> cycles;
    std::vector<Job> jobs;
    uint32_t seed = seedBase;
    for (const auto& family : families)
        for (int string : o.strings)
        {
            const int id = family.base - string;
            const std::string groupName = std::string (family.name) + std::to_string (string);
            const bool release = family.kind == Kind::palmMute;
            writer.addGroup ({ id, groupName, 0.001, 0.02, 0.0, release ? 0.08 : 0.3 });

            int layers = 1, takes = o.loopTakes;
            if (family.kind == Kind::sustain)
                layers = o.sustainLayers, takes = o.sustainTakes;
            else if (family.kind == Kind::palmMute)
                layers = o.muteLayers, takes = o.muteTakes;
            else if (family.kind == Kind::slideOut)
                takes = o.shortTakes;
            else if (family.kind == Kind::accent || family.kind == Kind::harmonicAccent || family.kind == Kind::harmonic)
                takes = o.accentTakes;

            const auto notes = family.kind == Kind::harmonic ? harmonicNotes (string, o) : stringNotes (string, o);
            int cycleID = 1;
            for (int note : notes)
                for (int layer = 0; layer < layers; ++layer)
                {
                    const auto [bottom, top] = velocityRange (layer, layers);
                    cycles.push_back ({ cycleID, id, note, note, bottom, top, layer });
                    for (int take = 1; take <= takes; ++take)
                    {
                        Job j;
                        j.groupID = id;
                        j.groupName = groupName;
                        j.cycleGroupID = cycleID;
                        j.note = note;
                        j.layer = layer;
                        j.layers = layers;
                        j.take = take;
                        j.string = string;
                        const uint32_t takeSeed = seed++;
                        // A note that continues a ringing string is that string, picked at legatoStrength.
                        const double strength = continuesNote (family.kind) ? legatoStrength : layerStrength (layer, layers);
                        auto p = stringParams (family.kind, note, string, strength, take, pickup, takeSeed);
                        if (family.kind == Kind::harmonic)
                        {
                            // The harmonic sounds an octave above its root note; at the nodes the string is
                            // the open one touched there, other notes are the fretted string touched twelve
                            // frets higher.
                            const int step = note - ORVODatabaseGenerator::openStrings[string];
                            const bool node = isHarmonicNodeStep (step);
                            const int fretted = node ? ORVODatabaseGenerator::openStrings[string] : note;
                            const int fret = fretted - ORVODatabaseGenerator::openStrings[string];
                            p.frequency = ORVODatabaseGenerator::noteFrequency (fretted);
                            p.harmonic = node ? harmonicNode (step) : 2;
                            p.inharmonicity = inharmonicity (string, fret);
                            p.pickPosition = alongFretted (p.pickPosition / std::pow (2.0, step / 12.0), fret);
                            p.pickupPosition = alongFretted (pickup.position, fret);
                        }
                        const bool loops = shapeLength (p, family.kind, o);
                        if (family.pickAttack)
                            j.attackOffset = (int) ((p.contactSeconds + 0.004) * rate + rate / p.frequency);
                        if (continuesNote (family.kind))
                        {
                            // At the scale of the stroke it continues; the engine lifts these by 3 dB (pull-offs excepted).
                            const auto stroke = stringParams (Kind::sustain, note, string, legatoStrength, take, pickup, takeSeed);
                            const double trim = family.kind == Kind::pullOff ? 1.0 : dbToGain (-3.0);
                            // The finger of a hammer-on or pull-off also strikes (or plucks) the string
                            // anew: a soft stroke well under the pick's, on top of the ringing string.
                            const bool fingered = family.kind == Kind::hammerOn || family.kind == Kind::pullOff;
                            auto finger = stroke;
                            finger.contactSeconds = p.contactSeconds;
                            finger.contactLevel = 0.0;
                            // Flesh, not a pick: a soft pulse, without the pick's click.
                            finger.pickWidthSeconds = family.kind == Kind::hammerOn ? 1.0e-3 : 0.8e-3;
                            finger.releaseNoiseLevel = finger.longitudinalLevel = 0.0;
                            finger.pickPosition = family.kind == Kind::hammerOn ? 0.2 : 0.15;
                            finger.attackSeconds = p.attackSeconds;
                            finger.attackCents = 1.0;
                            finger.seconds = p.seconds;
                            finger.fadeOutSeconds = p.fadeOutSeconds;
                            const double fingerDb = family.kind == Kind::hammerOn ? -20.0 : -17.0;
                            const bool tapped = family.kind == Kind::hammerOn;
                            j.render = [p, stroke, finger, trim, fingered, fingerDb, tapped, loops, minLoop = loopSecondsOf (o)]() mutable
                            {
                                double g = strokeGain (stroke) * trim;
                                if (p.age > legatoAge)
                                {
                                    auto fresh = p;
                                    fresh.age = 0.0;
                                    g *= dbToGain (QNPluckedString::levelAt (fresh, legatoAge) - QNPluckedString::levelAt (fresh, p.age));
                                }
                                p.gain = g;
                                auto x = QNPluckedString::render (p);
                                if (fingered)
                                {
                                    finger.peak = stroke.peak * trim * dbToGain (fingerDb);
                                    QNPluckedString::mix (x, QNPluckedString::render (finger), 0, 1.0f);
                                }
                                if (tapped)
                                    addFretTap (x, p.contactSeconds + tapDelay, stroke.peak * trim * dbToGain (tapDb), p.seed);
                                return loops ? withLoop (std::move (x), p, minLoop) : Rendered { std::move (x), {} };
                            };
                        }
                        else if (loops)
                            j.render = [p, minLoop = loopSecondsOf (o)] { return withLoop (QNPluckedString::render (p), p, minLoop); };
                        else
                            j.render = [p] { return Rendered { QNPluckedString::render (p), {} }; };
                        jobs.push_back (std::move (j));
                    }
                    ++cycleID;
                }
        }

    // The noise groups point into the common database's packed file.
    for (auto& g : noises.groups)
        writer.addGroup (g);
    for (auto& c : noises.cycles)
        cycles.push_back (c);
    for (auto& c : cycles)
        writer.addCycle (c);

    std::vector<QNDBWriter::Sample> listed;
    std::map<std::string, juce::String> attackLines;
    int sampleID = 1;
    if (! renderAndWrite (jobs, writer, pack, threadCount (o), listed, &attackLines, sampleID))
        return "cannot write " + juce::String (pack);
    for (auto s : noises.samples)
    {
        s.sampleID = sampleID++;
        listed.push_back (s);
    }
    for (auto& s : listed)
        writer.addSample (s);

    juce::String attack;
    for (auto& [group, lines] : attackLines)
        attack << lines;
    if (! folder.getChildFile ("attack-" + juce::String (name) + ".dat").replaceWithText (attack, false, false, "\n"))
        return "cannot write the attack-offset file of " + juce::String (name);

    return writer.finish() ? juce::String() : "cannot write the configuration of " + juce::String (name);
}
} // namespace

//==============================================================================
double ORVODatabaseGenerator::noteFrequency (double note)
{
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}

ORVODatabaseGenerator::Options ORVODatabaseGenerator::defaultSet()
{
    return {};
}

ORVODatabaseGenerator::Options ORVODatabaseGenerator::tinySet()
{
    Options o;
    o.strings = { 0, 5 };
    o.firstFret = 0;
    o.lastFret = 1;
    o.sustainLayers = 4;
    o.sustainTakes = 5;
    o.muteTakes = 4;
    o.accentTakes = 2;
    o.loopTakes = 2;
    o.maxSeconds = 1.6;
    o.lengthScale = 0.5;
    return o;
}

juce::String ORVODatabaseGenerator::generate (const juce::File& folder, const Options& options)
{
    if (! folder.createDirectory())
        return "cannot create " + folder.getFullPathName();

    NoiseSet noises;
    auto error = writeCommon (folder, options, noises);
    if (error.isEmpty())
        error = writePickup (folder, "ORVOBg", bridgePickup, options, noises, 1000);
    if (error.isEmpty())
        error = writePickup (folder, "ORVONk", neckPickup, options, noises, 1000);
    return error;
}

juce::String ORVODatabaseGenerator::generateSines (const juce::File& folder, const std::string& dbName,
                                                   const std::vector<int>& notes, double seconds)
{
    QNDBWriter writer (dbName, folder);
    const std::string pack = dbName + "_1.pack";
    if (! writer.addPackedFile (pack))
        return "cannot create " + juce::String (pack);
    // The sustain family of every string (82 on the lowest .. 77 on the highest)
    // plays the same sines, so a note sounds whichever string the control picks.
    writer.addGroup ({ 82, "Sine", 0.001, 0.02, 0.0, 0.1 });
    for (int g = 81; g >= 77; --g)
        writer.addGroup ({ g, "Sine" + std::to_string (82 - g), 0.001, 0.02, 0.0, 0.1 });

    int id = 1;
    std::vector<float> audio ((size_t) (seconds * rate));
    for (int note : notes)
    {
        const double w = 2.0 * 3.14159265358979323846 * noteFrequency (note) / rate;
        for (size_t i = 0; i < audio.size(); ++i)
            audio[i] = (float) (0.5 * std::sin (w * (double) i));
        const auto offset = writer.appendAudio (pack, audio.data(), (int64_t) audio.size(), 1, 3);
        if (offset < 0)
            return "cannot write " + juce::String (pack);
        for (int g = 82; g >= 77; --g)
        {
            writer.addCycle ({ id, g, note, note, 1, 127, 0 });
            QNDBWriter::Sample s;
            s.sampleID = id;
            s.groupName = g == 82 ? std::string ("Sine") : "Sine" + std::to_string (82 - g);
            s.rootNote = s.noteRangeLeft = s.noteRangeRight = note;
            s.cycleGroupID = id;
            s.compactFileName = pack;
            s.offset = offset;
            writer.addSample (s);
            ++id;
        }
    }
    return writer.finish() ? juce::String() : "cannot write the configuration of " + juce::String (dbName);
}

// Measures a generated sample database the way a player hears it: spectrum,
// decay, stiffness and beating of the sustained notes, the spread of the takes,
// brightness and level across the velocity layers, the palm mutes, the legato
// families and the noises; or ("figures") the generated guitar as a player
// meets it through the bundle (BundleFigures). Prints one line per figure, so
// a change of the generator can be compared with the last run.
//
//   orvo-measure FOLDER [DBNAME]        (DBNAME defaults to ORVOBg)
//   orvo-measure FOLDER DBNAME --partials STRING FRET   (the partial levels of every take of one note)
//   orvo-measure figures [--host PATH] [--bundle PATH] [held] [legato] [noises] [partials]
//       (no part: all four; the host and the bundle default to the build's:
//       orvo-host beside this program, the bundle among the build's artefacts;
//       the databases come from the orvo-dbgen beside the host)

#include "BundleFigures.h"
#include "ORVODatabaseGenerator.h"
#include "ORVOSoundFigures.h"
#include "QNDBWriter.h"
#include "QNSamplePool.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdio>
#include <iostream>

namespace
{
constexpr double fs = 44100.0;
constexpr double pi = 3.14159265358979323846;
/** The lead the picked families hold before the string lets go. */
constexpr int lead = 2205;

using Audio = QNSampleFrames;

const Audio* takeOf (const std::string& db, const std::string& group, int note, int layer, int take)
{
    auto* g = QNSamplePool::getInstance()->getGroupByName (db, group);
    if (g == nullptr)
        return nullptr;
    for (auto& c : g->cycleGroups)
        if (c->noteRangeL == note && c->velLayer == layer && take < (int) c->samples.size())
            return &c->samples[(size_t) take]->data;
    return nullptr;
}

double db (double x) { return 20.0 * std::log10 (std::max (x, 1.0e-12)); }

/** A take's frames as floats, for the sound figures. */
std::vector<float> floatsOf (const Audio& x)
{
    std::vector<float> out (x.size());
    x.copyTo (0, x.size(), out.data());
    return out;
}

/** Amplitude of frequency hz over [from, from + length) frames (Hann-windowed Goertzel). */
double toneLevel (const Audio& x, double hz, size_t from, size_t length)
{
    double re = 0.0, im = 0.0, wsum = 0.0;
    for (size_t i = 0; i < length && from + i < x.size(); ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) length);
        const double ph = 2.0 * pi * hz * (double) i / fs;
        re += w * x[from + i] * std::cos (ph);
        im += w * x[from + i] * std::sin (ph);
        wsum += w;
    }
    return 2.0 * std::sqrt (re * re + im * im) / wsum;
}

/** Magnitude spectrum (2^order bins) of a Hann-windowed stretch. */
std::vector<float> spectrum (const Audio& x, size_t from, int order)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> buffer (2 * (size_t) size, 0.0f);
    for (int i = 0; i < size && from + (size_t) i < x.size(); ++i)
        buffer[(size_t) i] = x[from + (size_t) i] * (float) (0.5 - 0.5 * std::cos (2.0 * pi * i / size));
    fft.performFrequencyOnlyForwardTransform (buffer.data());
    buffer.resize ((size_t) size / 2);
    return buffer;
}

/** Frequency of the strongest bin near hz, refined by a parabola through the log magnitudes. */
double peakNear (const std::vector<float>& s, double hz, int order, double width)
{
    const double bin = fs / (double) (1 << order);
    const int lo = std::max (1, (int) ((hz - width) / bin)), hi = std::min ((int) s.size() - 2, (int) ((hz + width) / bin));
    int best = lo;
    for (int k = lo; k <= hi; ++k)
        if (s[(size_t) k] > s[(size_t) best])
            best = k;
    const double a = std::log (s[(size_t) best - 1] + 1e-20), b = std::log (s[(size_t) best] + 1e-20),
                 c = std::log (s[(size_t) best + 1] + 1e-20);
    return ((double) best + 0.5 * (a - c) / (a - 2.0 * b + c)) * bin;
}

/** Least-squares slope (per second) of the dB levels of a partial in 50 ms steps, and the ripple around the fit. */
std::pair<double, double> decayOf (const Audio& x, double hz, double from, double to)
{
    std::vector<double> t, l;
    const auto window = (size_t) (std::max (0.05, 4.0 / hz) * fs);
    for (double s = from; s + (double) window / fs < to; s += 0.05)
    {
        t.push_back (s);
        l.push_back (db (toneLevel (x, hz, (size_t) (s * fs), window)));
    }
    if (t.size() < 3)
        return { 0.0, 0.0 };
    double mt = 0, ml = 0;
    for (size_t i = 0; i < t.size(); ++i)
        mt += t[i], ml += l[i];
    mt /= (double) t.size(), ml /= (double) t.size();
    double num = 0, den = 0;
    for (size_t i = 0; i < t.size(); ++i)
        num += (t[i] - mt) * (l[i] - ml), den += (t[i] - mt) * (t[i] - mt);
    const double slope = num / den;
    double lo = 1e9, hi = -1e9;
    for (size_t i = 0; i < t.size(); ++i)
    {
        const double r = l[i] - (ml + slope * (t[i] - mt));
        lo = std::min (lo, r), hi = std::max (hi, r);
    }
    return { -slope, hi - lo };
}

double peakOf (const Audio& x, size_t from = 0, size_t to = SIZE_MAX)
{
    double p = 0.0;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        p = std::max (p, (double) std::abs (x[i]));
    return p;
}

/** Share in dB of the energy above 2 kHz in the 8192 frames after the lead. */
double highShare (const Audio& x)
{
    const auto s = spectrum (x, lead, 13);
    double hi = 0.0, all = 0.0;
    for (size_t k = 1; k < s.size(); ++k)
    {
        const double e = (double) s[k] * s[k];
        all += e;
        if ((double) k * fs / 8192.0 > 2000.0)
            hi += e;
    }
    return 10.0 * std::log10 (hi / all);
}

double centroid (const Audio& x)
{
    const auto s = spectrum (x, lead, 13);
    double w = 0.0, all = 0.0;
    for (size_t k = 1; k < s.size(); ++k)
        w += (double) k * fs / 8192.0 * s[k], all += s[k];
    return w / all;
}

/** Time after the lead until the 10 ms RMS falls the given dB under its loudest. */
double fallTime (const Audio& x, double fall)
{
    const size_t w = 441;
    std::vector<double> rms;
    for (size_t i = lead; i + w <= x.size(); i += w)
    {
        double e = 0.0;
        for (size_t k = 0; k < w; ++k)
            e += (double) x[i + k] * x[i + k];
        rms.push_back (std::sqrt (e / (double) w));
    }
    const double top = *std::max_element (rms.begin(), rms.end());
    for (size_t i = 0; i < rms.size(); ++i)
        if (db (rms[i] / top) < -fall)
            return (double) i * (double) w / fs;
    return (double) x.size() / fs;
}

/** The bundle the build made, among its artefacts (NorvikOrvo_artefacts/CONFIG/VST3)
    beside the tools' folder this program lies in; none when there is none. */
juce::File builtBundle (const juce::File& self)
{
    const auto artefacts = self.getParentDirectory().getSiblingFile ("NorvikOrvo_artefacts");
    for (const auto& config : artefacts.findChildFiles (juce::File::findDirectories, false))
        if (const auto bundle = config.getChildFile ("VST3/Norvik Orvo.vst3"); bundle.isDirectory())
            return bundle;
    return {};
}

/** orvo-measure figures [--host PATH] [--bundle PATH] [PART...] */
int figures (int argc, char** argv)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    auto host = self.getSiblingFile ("orvo-host");
    auto bundle = builtBundle (self);
    juce::StringArray parts;
    for (int i = 2; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if ((arg == "--host" || arg == "--bundle") && i + 1 < argc)
            (arg == "--host" ? host : bundle) = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else
            parts.add (arg);
    }
    if (! host.existsAsFile())
    {
        std::cerr << "orvo-measure figures: no orvo-host at " << host.getFullPathName() << " (--host PATH)" << std::endl;
        return 2;
    }
    if (! bundle.isDirectory())
    {
        std::cerr << "orvo-measure figures: no bundle "
                  << (bundle == juce::File() ? juce::String ("among the build's artefacts") : "at " + bundle.getFullPathName())
                  << " (--bundle PATH)" << std::endl;
        return 2;
    }
    return BundleFigures::run ({ host, bundle }, parts);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc >= 2 && juce::String (argv[1]) == "figures")
        return figures (argc, argv);
    if (argc < 2)
    {
        std::cerr << "usage: orvo-measure FOLDER [DBNAME]\n       " << BundleFigures::usage << std::endl;
        return 2;
    }
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const std::string name = argc > 2 ? argv[2] : "ORVOBg";
    QNSamplePool::LoadContext memory;
    memory.streaming = false;
    memory.instDir = folder.getFullPathName();
    auto* pool = QNSamplePool::getInstance();
    if (pool->addDB (QNDBWriter::configFile (folder, name).getFullPathName(), name, 16384, memory) != 0)
    {
        std::cerr << "cannot load " << name << " from " << folder.getFullPathName() << std::endl;
        return 1;
    }

    const auto& open = ORVODatabaseGenerator::openStrings;
    // orvo-measure FOLDER DBNAME --partials STRING FRET: the partial levels of every take of one note.
    if (argc > 5 && juce::String (argv[3]) == "--partials")
    {
        const int s = juce::jlimit (0, 5, juce::String (argv[4]).getIntValue()), fret = juce::String (argv[5]).getIntValue();
        for (int take = 0; take < 8; ++take)
            if (auto* x = takeOf (name, "Sustain" + std::to_string (s), open[s] + fret, 0, take))
            {
                const auto f = floatsOf (*x);
                std::printf ("take %d:", take + 1);
                for (auto& p : ORVOSoundFigures::partials ({ f, fs }, ORVODatabaseGenerator::noteFrequency (open[s] + fret),
                                                           (double) lead / fs + 0.02, 8000.0))
                    if (p.number <= 30)
                        std::printf (" %d:%.0f", p.number, ORVOSoundFigures::db (p.level));
                std::printf ("\n");
            }
        return 0;
    }
    std::printf ("# sustained notes, loudest layer, first take\n");
    std::printf ("note  H1-vs-max(dB)  H1-decay(dB/s)  ripple(dB)  2.6k-decay(dB/s)  B  cents@100ms  lead-peak(dB)  len(s)\n");
    for (int s = 0; s < 6; ++s)
        for (int fret : { 0, 5, 12, 22 })
        {
            const int note = open[s] + fret;
            const auto* x = takeOf (name, "Sustain" + std::to_string (s), note, 0, 0);
            if (x == nullptr)
                continue;
            const double f0 = ORVODatabaseGenerator::noteFrequency (note);
            constexpr int order = 15;
            const auto sp = spectrum (*x, lead + 4410, order);
            double strongest = 0.0, h1 = 0.0;
            std::vector<double> partials, levels;
            for (int n = 1; n * f0 < 8000.0; ++n)
            {
                const double f = peakNear (sp, n * f0, order, 0.3 * f0);
                const double level = toneLevel (*x, f, lead + 4410, 1 << order);
                if (n == 1)
                    h1 = level;
                strongest = std::max (strongest, level);
                if (n <= 12)
                    partials.push_back (f), levels.push_back (level);
            }
            // B from f_n = n f1' sqrt (1 + B n^2): fit (f_n / n)^2 = a + a B n^2. A partial more than
            // 40 dB under the strongest (in a comb notch of the pick or pickup, or decayed into the
            // noise of the 16-bit frames) has no peak of its own: the search would return a
            // neighbour's leakage, so it stays out of the fit.
            double sx = 0, sy = 0, sxx = 0, sxy = 0, m = 0;
            for (size_t i = 0; i < partials.size(); ++i)
            {
                if (db (levels[i] / strongest) < -40.0)
                    continue;
                const double n = (double) i + 1, y = (partials[i] / n) * (partials[i] / n), xx = n * n;
                sx += xx, sy += y, sxx += xx * xx, sxy += xx * y, m += 1.0;
            }
            const double slope = (m * sxy - sx * sy) / (m * sxx - sx * sx), icpt = (sy - slope * sx) / m;
            const double len = (double) x->size() / fs;
            const double end = std::min (len - 0.5, 4.0);
            const auto [d1, ripple] = decayOf (*x, partials.empty() ? f0 : partials[0], 0.3, end);
            const int nHigh = std::max (1, (int) std::lround (2600.0 / f0));
            const auto [dHigh, unused] = decayOf (*x, peakNear (sp, nHigh * f0, order, 0.3 * f0), 0.1, std::min (end, 1.5));
            const double pitch = 1200.0 * std::log2 (peakNear (spectrum (*x, lead + 4410, 14), f0, 14, 0.2 * f0) / f0);
            std::printf ("%3d   %6.1f  %6.1f  %5.1f  %6.1f  %.2e  %+5.1f  %6.1f  %5.2f\n", note, db (h1 / strongest), d1,
                         ripple, dHigh, slope / icpt, pitch, db (peakOf (*x, 0, 1544) / peakOf (*x)), len);
        }

    // The attack of keys 40..64 on the strings the instrument plays them on by default (the highest
    // open string at or under the key): how periodic their first 40 ms are and how peaked 200-300 ms.
    {
        std::vector<double> correlations, crests;
        for (int key = 40; key <= 64; ++key)
        {
            int s = 5;
            while (s > 0 && open[s] > key)
                --s;
            if (auto* x = takeOf (name, "Sustain" + std::to_string (s), key, 0, 0))
            {
                const auto f = floatsOf (*x);
                const ORVOSoundFigures::Audio a (f, fs);
                const auto start = ORVOSoundFigures::onset (a);
                correlations.push_back (ORVOSoundFigures::periodCorrelation (a, ORVODatabaseGenerator::noteFrequency (key), start));
                crests.push_back (ORVOSoundFigures::crestFactorDb (a, (double) start / fs + 0.2, (double) start / fs + 0.3));
            }
        }
        std::printf ("# attack of keys 40..64 (loudest layer, first take): median correlation of consecutive periods over the "
                     "first 40 ms %.3f (%.3f..%.3f), median crest factor over 200-300 ms %.1f dB\n",
                     ORVOSoundFigures::median (correlations),
                     correlations.empty() ? 0.0 : *std::min_element (correlations.begin(), correlations.end()),
                     correlations.empty() ? 0.0 : *std::max_element (correlations.begin(), correlations.end()),
                     ORVOSoundFigures::median (crests));
    }

    std::printf ("# takes of one note and layer: spread of partials 1..10 (dB, partials in a notch left out), centroid spread, identical pairs\n");
    for (int note : { 40, 52, 64, 76 })
    {
        const int s = note < 64 ? 0 : 5;
        std::vector<const Audio*> takes;
        for (int t = 0; t < 8; ++t)
            if (auto* x = takeOf (name, "Sustain" + std::to_string (s), note, 1, t))
                takes.push_back (x);
        if (takes.empty())
            continue;
        double cmin = 1e9, cmax = 0.0;
        std::vector<std::vector<float>> frames;
        for (auto* x : takes)
            frames.push_back (floatsOf (*x));
        std::vector<ORVOSoundFigures::Audio> audio;
        for (auto& f : frames)
            audio.push_back ({ f, fs });
        const double spread = ORVOSoundFigures::takeSpreadDb (audio, ORVODatabaseGenerator::noteFrequency (note), (double) lead / fs + 0.05);
        int identical = 0;
        double correlated = -1.0;
        for (size_t a = 0; a < takes.size(); ++a)
        {
            const double c = centroid (*takes[a]);
            cmin = std::min (cmin, c), cmax = std::max (cmax, c);
            const auto fa = floatsOf (*takes[a]);
            for (size_t b = a + 1; b < takes.size(); ++b)
            {
                identical += *takes[a] == *takes[b] ? 1 : 0;
                const auto fb = floatsOf (*takes[b]);
                correlated = std::max (correlated, ORVOSoundFigures::correlation ({ fa, fs }, { fb, fs }, (double) lead / fs, 0.2, 0.001));
            }
        }
        std::printf ("note %d: %zu takes, partial spread %.1f dB, centroid %.0f..%.0f Hz (+-%.1f %%), identical %d, "
                     "largest correlation over 200 ms %.3f\n", note, takes.size(), spread, cmin, cmax,
                     50.0 * (cmax - cmin) / (0.5 * (cmax + cmin)), identical, correlated);
    }

    // The pick's comb: a pluck at a distance from the bridge puts its notch at a partial that moves with the fret.
    // The pickup's comb moves too; the pick's is the one the other pickup's takes share.
    const std::string otherPickup = name == "ORVONk" ? "ORVOBg" : "ORVONk";
    const bool withOther = QNDBWriter::configFile (folder, otherPickup).existsAsFile()
                           && pool->addDB (QNDBWriter::configFile (folder, otherPickup).getFullPathName(), otherPickup, 16384, memory) == 0;
    std::printf ("# first notch (the lowest partial 3..25 deep under its neighbours), the pick's notch (the comb that fits "
                 "this take and the %s take best, as a partial number) and the partials' distance from a smooth envelope "
                 "(median dB, partials 2..20), loudest layer, first take\n", otherPickup.c_str());
    for (int s = 0; s < 6; ++s)
    {
        std::printf ("string %d:", s);
        for (int fret : { 0, 3, 5, 7, 12 })
            if (auto* x = takeOf (name, "Sustain" + std::to_string (s), open[s] + fret, 0, 0))
            {
                const double f0 = ORVODatabaseGenerator::noteFrequency (open[s] + fret);
                const auto found = ORVOSoundFigures::partials ({ floatsOf (*x), fs }, f0, (double) lead / fs + 0.02, 12000.0);
                std::vector<std::vector<ORVOSoundFigures::Partial>> takes { found };
                if (auto* y = withOther ? takeOf (otherPickup, "Sustain" + std::to_string (s), open[s] + fret, 0, 0) : nullptr)
                    takes.push_back (ORVOSoundFigures::partials ({ floatsOf (*y), fs }, f0, (double) lead / fs + 0.02, 12000.0));
                std::printf ("  fret %d: notch %d, pick %.1f, %.1f dB", fret, ORVOSoundFigures::notchPartial (found, 25),
                             ORVOSoundFigures::pickNotch (takes, 25), ORVOSoundFigures::roughnessDb (found, 20));
            }
        std::printf ("\n");
    }

    // Each string its own loss: the partials' decay against their frequency on the open strings.
    std::printf ("# partial decay (dB/s) of the open strings at 0.5, 1, 2, 2.6, 4 kHz (a line through the decays of the "
                 "partials within 20 %% of each), loudest layer\n");
    for (int s = 0; s < 6; ++s)
        if (auto* x = takeOf (name, "Sustain" + std::to_string (s), open[s], 0, 0))
        {
            const auto f = floatsOf (*x);
            const double f0 = ORVODatabaseGenerator::noteFrequency (open[s]);
            const double from = (double) lead / fs + 0.1, to = std::min ((double) f.size() / fs, from + 2.0);
            std::printf ("string %d:", s);
            for (double hz : { 500.0, 1000.0, 2000.0, 2600.0, 4000.0 })
            {
                const auto d = ORVOSoundFigures::partialDecays ({ f, fs }, f0, from, to, std::min (0.8 * hz, hz - 0.6 * f0),
                                                                std::max (1.2 * hz, hz + 0.6 * f0));
                std::vector<double> at, rate;
                for (auto [h, r] : d)
                    at.push_back (h), rate.push_back (r);
                std::printf (" %6.1f", ORVOSoundFigures::lineAt (at, rate, hz));
            }
            std::printf ("\n");
        }

    std::printf ("# velocity layers of note 52 (sustain, string 0): peak x mid-velocity gain (dB), energy above 2 kHz (dB)\n");
    for (int layer = 3; layer >= 0; --layer)
        if (auto* x = takeOf (name, "Sustain0", 52, layer, 0))
        {
            const int layers = 4;
            const int top = 127 - (128 * layer) / layers, bottom = std::max (1, 128 - (128 * (layer + 1)) / layers);
            std::printf ("layer %d (vel %d..%d): peak at bottom %.1f dB, at top %.1f dB, high share %.1f dB\n", layer, bottom,
                         top, db (peakOf (*x) * bottom / 127.0), db (peakOf (*x) * top / 127.0), highShare (*x));
        }

    std::printf ("# palm mute against the sustained note (loud layers)\n");
    for (int note : { 40, 52, 64, 76 })
    {
        const int s = note < 64 ? 0 : 5;
        auto* held = takeOf (name, "Sustain" + std::to_string (s), note, 0, 0);
        auto* muted = takeOf (name, "PalmMute" + std::to_string (s), note, 0, 0);
        if (held == nullptr || muted == nullptr)
            continue;
        std::printf ("note %d: peak %+.1f dB, -20 dB after %.2f s, high share %.1f dB vs %.1f dB\n", note,
                     db (peakOf (*muted) / peakOf (*held)), fallTime (*muted, 20.0), highShare (*muted), highShare (*held));
    }

    std::printf ("# other families against the sustained note's loudest layer (peak dB, first 35 ms peak dB)\n");
    const char* others[] = { "HammerOn", "PullOff", "SlideUp", "SlideDown", "SlideIn", "SlideOut", "SustainAccent", "Harmonic", "HarmonicAccent" };
    for (auto* family : others)
        if (auto* x = takeOf (name, std::string (family) + "0", 45, 0, 0))
            if (auto* held = takeOf (name, "Sustain0", 45, 0, 0))
                std::printf ("%-15s %+6.1f  %+6.1f\n", family, db (peakOf (*x) / peakOf (*held)), db (peakOf (*x, 0, 1544) / peakOf (*x)));
    // The engine starts a continuing note at the level of the note it continues, judged over the
    // 40 ms from 10 ms after its start point (past a hammer-on's tap); what follows keeps the
    // sample's own shape against those 40 ms.
    std::printf ("# continuing families, loudest layer: RMS over four periods from the engine's start point against the "
                 "40 ms the engine matches (from 10 ms in), every 10 ms to 150 ms; peak against their RMS\n");
    for (auto* family : { "HammerOn", "PullOff", "SlideUp", "SlideDown", "SlideOut" })
        for (auto [s, note] : { std::pair { 0, 45 }, std::pair { 3, 59 }, std::pair { 5, 66 } })
            if (auto* x = takeOf (name, std::string (family) + std::to_string (s), note, 0, 0))
            {
                const bool late = std::string (family) == "HammerOn" || std::string (family) == "PullOff";
                const auto from = late ? (size_t) (0.04 * fs) : (size_t) 0;
                auto rms = [x] (size_t a, size_t n)
                {
                    double e = 0.0;
                    for (size_t i = a; i < std::min (x->size(), a + n); ++i)
                        e += (double) (*x)[i] * (*x)[i];
                    return std::sqrt (e / (double) n);
                };
                const double first = rms (from + 441, 1764);
                const auto periods = (size_t) std::lround (4.0 * fs / ORVODatabaseGenerator::noteFrequency (note));
                std::printf ("%-10s %d:", family, note);
                for (size_t k = 0; k < 15; ++k)
                    std::printf (" %+5.1f", db (rms (from + k * 441, periods) / first));
                std::printf ("  peak %+5.1f\n", db (peakOf (*x, from, from + 1764) / first));
            }

    const std::pair<int, const char*> noises[] = { { 0, "ReleaseNoise" }, { 37, "PickScrape" }, { 44, "ShiftNoiseB" }, { 45, "HoldNoise" },
                                                   { 46, "ShiftNoiseA" }, { 59, "StringHit" }, { 66, "StrokeNoise1" }, { 68, "MutedStrum" } };
    if (auto* held = takeOf (name, "Sustain0", 45, 1, 0))
        for (auto [id, noise] : noises)
            if (auto* x = takeOf (name, noise, 0, 0, 0))
                std::printf ("%-15s %+6.1f (against the second layer)\n", noise, db (peakOf (*x) / peakOf (*held)));
    return 0;
}

#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** Synthesises the product's sample databases from the plucked-string model:
    the bridge and neck pickup databases "ORVOBg" and "ORVONk" and the common
    database "ORVOCm", in the formats the sample pool reads, laid out the way the
    articulation rules look samples up:

    - every per-string articulation family (group id = family base - string) has
      one cycle group starting at every note of the string (open string to fret
      22), so a note is found through the cycle group that starts at it; natural
      harmonics (7..12) have the notes the harmonic tables use (open string, +7,
      +12, +16, +19) and every fretted note of the string; each take sounds an
      octave above its root note;
    - sustain (77..82) has four velocity layers of five takes, palm mute
      (19..24) two layers of five takes, accents and harmonics one layer of
      five takes, every other family one layer of four takes; the takes of a
      note are different performances of it (where the pick lands, the force
      and angle of the stroke, the string's start phases, the pick's noise);
    - each string has its own stiffness and losses, the pick and the pickups
      lie at fixed distances from the bridge (so their combs move with the fret);
    - a note rings until it has died away (66 dB under its level at the
      release) and fades out, or, when that takes longer than its family's ring
      (a few seconds for sustained notes, less for the others), goes on in a
      loop that the voice keeps decaying at the note's own rate ("LoopDecay");
    - the notes that continue a ringing note (hammer-ons, pull-offs, legato slides,
      slide-outs) start as the string of a note picked 0.4 s before, at its level;
    - picked families start with the 50 ms the pick rests on the string, hammer-ons
      and pull-offs with 40 ms of lead, legato slides with the ringing string
      gliding in from the fret before;
    - the noises (fixed groups 0, 37, 44, 45, 46, 59, 66..70 at note 0, and the
      fret-release noises 38..43 at every note of their string) are recorded once
      into the common database's packed file; both pickup databases list that
      file as well and point their noise groups into it, so they load with or
      without the common database;
    - an attack-offset file for each pickup database names where the pick attack
      of every picked take ends.

    Everything is mono 16-bit at 44100 Hz. A second kind of database holds pure
    sines at each root note for exact pitch checks.

    Threading: generate uses worker threads of its own; call it from one thread. */
class ORVODatabaseGenerator
{
public:
    /** Which part of the full set to make. */
    struct Options
    {
        /** Strings to include (0 = low E .. 5 = high E). */
        std::vector<int> strings { 0, 1, 2, 3, 4, 5 };
        /** Fret range of the per-note families. */
        int firstFret = 0, lastFret = 22;
        /** Velocity layers and takes of the sustain family: five takes, so that the round
            robin (which starts every pass one take later) repeats none within four strikes. */
        int sustainLayers = 4, sustainTakes = 5;
        /** Velocity layers and takes of the palm-mute family. */
        int muteLayers = 2, muteTakes = 5;
        /** Takes of the other picked families: accents and harmonics. */
        int accentTakes = 5;
        /** Takes of the slide-outs and of every noise. */
        int shortTakes = 4;
        /** Takes of the notes that continue a ringing string or slide into one: hammer-ons,
            pull-offs and slides. */
        int loopTakes = 4;
        /** Longest ringing part of a note in seconds (its lead and the closing fade included). */
        double maxSeconds = 12.0;
        /** Factor on every sample length after that limit (the tests use short samples). */
        double lengthScale = 1.0;
        /** Worker threads; 0 uses every core. */
        int threads = 0;
    };

    /** The full default set. */
    static Options defaultSet();
    /** A handful of notes with short samples, for tests. */
    static Options tinySet();

    /** Writes the three databases and the attack-offset files into folder.
        Returns an empty string on success, else what went wrong. */
    static juce::String generate (const juce::File& folder, const Options& options);

    /** Writes a database of pure sines named dbName into folder: the sustain
        groups of the six strings (82 "Sine", 81 "Sine1" .. 77 "Sine5") each with
        one cycle group per root note and one take, all playing the same sine. */
    static juce::String generateSines (const juce::File& folder, const std::string& dbName,
                                       const std::vector<int>& notes, double seconds);

    /** Open-string notes of the six strings, lowest first. */
    static const int openStrings[6];
    /** Frequency of a MIDI note (A4 = note 69 = 440 Hz). */
    static double noteFrequency (double note);
};

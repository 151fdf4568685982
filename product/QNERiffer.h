#pragma once

#include "QNRiffer.h"

#include <array>

/** The guitar's riffer: maps the riff's articulations and FX types onto this
    instrument's key switches and noise keys, and natural harmonics onto the keys
    that play them. Holds the name tables of articulations, FX types and the
    metronome sound that the riff page, the riff file and the export use.

    Threading: as QNRiffer. The hooks are called on the audio thread during
    playback and on the message thread by the export. */
class QNERiffer : public QNRiffer
{
public:
    /** Builds the riffer; the arguments are those of QNRiffer. The maker folder
        for the export comes from the product's application info. */
    QNERiffer (QNInstrument* instrument, QNPluginExtAPI* api, QNRiff* riff,
               const int* openStringNotes = nullptr, const int* channelMap = nullptr);

    /** 0 -> 24, 1 -> 25, 2 -> 26; 3 ("Slide In") -> 27, and for the first note of a
        hit without force first a release of every note; anything else -> -1. */
    int getArticulationKeyswitch (int articulation, bool firstOfHit, bool force) override;

    /** The four articulations of articulationNames_. */
    int getNumArticulations() const override { return (int) articulationNames_.size(); }

    /** The nine FX types of fxNames_. */
    int getNumFxTypes() const override { return (int) fxNames_.size(); }

    /** True for "Slide In" (3): its key switch first releases every voice. */
    bool keySwitchReleasesVoices (int articulation) const override { return articulation == 3; }

    /** type + 89 for types below 8, 101 for every other type. */
    int getFxNote (int type) override;

    /** The key that replays a natural harmonic on this instrument: at velocity 127
        the open-string note + fret (the harmonic accent plays the normal path);
        otherwise the open-string note + the harmonic's interval - 12, which is the
        key the natural-harmonic key map turns back into the same harmonic. -1 for
        a fret without a natural harmonic (such a note does not sound in playback
        either). */
    int getHarmonicNote (int string, int fret, int velocity) override;

    /** 6, "Downstroke Noise 2". */
    int getDefaultFxArticulation() override { return 6; }

    /** The articulation acronym, or an empty string. */
    juce::String getArticulationAcronym (int articulation) const override;

    /** The FX acronym of fxAcronyms_, or an empty string. */
    juce::String getFxAcronym (int type) const override;

    /** Articulation names; index = a riff note's articulation. */
    static const std::array<juce::String, 4> articulationNames_;
    /** Articulation acronyms: "PM" marks a palm mute, "NH" a natural harmonic. */
    static const std::array<juce::String, 4> articulationAcronyms_;
    /** FX type names; index = an FX note's articulation. */
    static const std::array<juce::String, 9> fxNames_;
    /** FX type acronyms. */
    static const std::array<juce::String, 9> fxAcronyms_;
    /** Metronome sounds: the metronome plays FX type 1. */
    static const std::array<juce::String, 1> metronomeSoundNames_;
};

/*
 * Turns a riff's articulation, FX and harmonic numbers into the key numbers this instrument
 * answers to, and into the short labels shown for them. An articulation or FX number serves as the
 * index into the tables and as the input of the key mapping, so both must keep the same order.
 * Articulation 3 is the one case that also acts on the instrument. A missing articulation or
 * harmonic key is reported as -1, a missing label as an empty string.
 */
#include "QNERiffer.h"

#include "LocalAppInfo.h"
#include "QNGParameterRows.h"
#include "QNInstrument.h"

const std::array<juce::String, 4> QNERiffer::articulationNames_ { "Sustain", "Natural Harmonic", "Palm Mute", "Slide In" };
const std::array<juce::String, 4> QNERiffer::articulationAcronyms_ { "Sus", "NH", "PM", "SI" };
const std::array<juce::String, 9> QNERiffer::fxNames_ { "Scratch", "Slap", "Silent Press", "Silent Stroke",
                                                        "Downstroke Noise 1", "Upstroke Noise 1",
                                                        "Downstroke Noise 2", "Upstroke Noise 2", "Pick Scrape" };
const std::array<juce::String, 9> QNERiffer::fxAcronyms_ { "Scr", "Sla", "SP", "SS", "DN1", "UN1", "DN2", "UN2", "ScrP" };
const std::array<juce::String, 1> QNERiffer::metronomeSoundNames_ { "Slap" };

QNERiffer::QNERiffer (QNInstrument* inst, QNPluginExtAPI* pluginApi, QNRiff* editedRiff,
                      const int* openStrings, const int* channels)
    : QNRiffer (inst, pluginApi, editedRiff, QNGParameterRows::engineRows(), openStrings, channels)
{
    // Assigned in the body because the field is inherited, so this class's initialiser list cannot
    // set it.
    appInfo = LocalAppInfo::getInstance();
}

int QNERiffer::getArticulationKeyswitch (int articulation, bool firstOfHit, bool force)
{
    switch (articulation)
    {
        case 0: return 24;
        case 1: return 25;
        case 2: return 26;
        case 3:
            if (force)
                return 27;

            // Later notes of the same hit leave here, before the release, so they neither send one
            // nor repeat the key switch.
            if (! firstOfHit)
                return -1;

            if (instrument != nullptr)
            {
                QNCtrlMsg release;
                release.type = QNCtrlMsg::releaseAll;
                instrument->deliver (release);
            }

            return 27;

        default:
            return -1;
    }
}

int QNERiffer::getFxNote (int type)
{
    // Types 0 to 7 give 89 to 96; type 8, the last name in the table, jumps to 101.
    return type < 8 ? type + 89 : 101;
}

int QNERiffer::getHarmonicNote (int string, int fret, int velocity)
{
    const int open = openStringNotes[juce::jlimit (0, maxStrings - 1, string)];

    // Velocity 127 skips the fret table: with an open string of 40, fret 5 gives 45 here but 40 +
    // 24 - 12 = 52 below.
    if (velocity == 127)
        return open + fret;

    switch (fret)
    {
        case 3:  return open + 31 - 12;
        case 5:  return open + 24 - 12;
        case 7:  return open + 19 - 12;
        case 9:  return open + 28 - 12;
        case 12: return open + 12 - 12;
        default: return -1;
    }
}

juce::String QNERiffer::getArticulationAcronym (int articulation) const
{
    // The sign is tested before the cast, as a negative number would turn into a huge index.
    if (articulation >= 0 && articulation < (int) articulationAcronyms_.size())
        return articulationAcronyms_[(size_t) articulation];

    return {};
}

juce::String QNERiffer::getFxAcronym (int type) const
{
    if (type >= 0 && type < (int) fxAcronyms_.size())
        return fxAcronyms_[(size_t) type];

    return {};
}

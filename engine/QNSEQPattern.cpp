/*
 * Checks a pattern's grid settings first, then its notes in order, and returns the text of the
 * first violation, so later ones stay unreported.
 */
#include "QNSEQPattern.h"

juce::String QNSEQPattern::validate() const
{
    if (timeSignature < 0 || timeSignature > 10)
        return "time signature " + juce::String (timeSignature) + " is outside 0..10";
    if (quantize < 0 || quantize > 6)
        return "quantize " + juce::String (quantize) + " is outside 0..6";
    if (bpm < minBpm || bpm > maxBpm)
        return "tempo " + juce::String (bpm) + " is outside " + juce::String (minBpm) + ".." + juce::String (maxBpm);
    // Runs before the loop, so an oversized list is refused without scanning it; exactly 1024
    // notes still pass.
    if ((int) notes.size() > maxNotes)
        return "more than " + juce::String (maxNotes) + " notes";

    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& n = notes[i];
        // Counts from 1 for the reader: a bad notes[0] is reported as "note 1".
        const auto where = "note " + juce::String ((int) i + 1) + ": ";
        if (n.note < 0 || n.note > 127)
            return where + "key " + juce::String (n.note) + " is outside 0..127";
        if (n.velocity < 0 || n.velocity > 127)
            return where + "velocity " + juce::String (n.velocity) + " is outside 0..127";
        // Begin and end are tested separately, so begin 8 with end 3 passes.
        if (n.begin < -1 || n.begin > maxStep || n.end < -1 || n.end > maxStep)
            return where + "steps " + juce::String (n.begin) + ".." + juce::String (n.end) + " are out of range";
    }
    return {};
}

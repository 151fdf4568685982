#pragma once

#include "QNControllerAuditionOut.h"
#include "QNRiffGridHost.h"

#include <functional>

class OrvoAudioProcessor;
class QNGParameterList;

/** What the riff note grid (QNRiffMapV2) needs of this plug-in: auditions
    into the controller's queues, the audition switch ("R-Feedback"), the note
    label mode and the separator strip of the settings, MIDI file drops through
    the riff commands with the hand position, and the riffer's grid brought in
    line after the grid replaced the riff (only when the riff's measures, time
    signature or quantize differ from it: that rewinds a playing riff). The riff
    page builds one next to its grid and sets onStrum and onRiffReplaced.

    Threading: message thread. */
class QNGRiffGridLink : public QNRiffGridHost
{
public:
    /** A link to processor (kept, not owned), which outlives it. */
    explicit QNGRiffGridLink (OrvoAudioProcessor& processor);

    /** The grid's audition queue: the controller's. */
    QNRiffAuditionOut& getAuditionOut() noexcept { return auditionOut; }

    /** Plays a chord strum the user touched (the page's strum). */
    std::function<void (const QNRiffNote&)> onStrum;

    /** The grid replaced the riff (after the riffer's grid was brought in line). */
    std::function<void()> onRiffReplaced;

    bool isAuditionOn() const override;
    int getNoteLabelMode() const override;
    bool drawsLaneSeparator() const override;
    void strumChord (const QNRiffNote& strum) override;
    juce::Result importMidiFile (const juce::File& file, int startMeasure, bool asChordStrums) override;
    void riffReplaced() override;
    void playAlertSound() override;

    /** Brings the riffer's grid (time signature, quantize, steps) and tempo rule in
        line with the riff through the sync row, when the grid differs (that
        rewinds a playing riff); true when it did. */
    static bool alignRiffer (QNGParameterList& params);

private:
    OrvoAudioProcessor& processor;
    QNControllerAuditionOut auditionOut;
};

/*
 * Connects the riff note grid to the processor. Queries from the grid are answered from the
 * parameter list and its user settings, while strums, file drops and riff replacement are passed
 * on to callbacks or to the riff commands. After a replacement the riffer is aligned first and the
 * page's callback runs second. The link holds no riff state of its own.
 */
#include "QNGRiffGridLink.h"

#include "LocalParameters.h"
#include "PluginProcessor.h"
#include "QNERiffer.h"
#include "QNGParameterRowNames.h"

QNGRiffGridLink::QNGRiffGridLink (OrvoAudioProcessor& p) : processor (p), auditionOut (p.getController())
{
}

bool QNGRiffGridLink::isAuditionOn() const
{
    // The switch is a float row: 1 reads as on, and exactly 0.5 still reads as off.
    return processor.getParameterList().getParameter (QNGRow::rFeedback) > 0.5f;
}

int QNGRiffGridLink::getNoteLabelMode() const
{
    return processor.getParameterList().userSettings().riffNoteDisplay;
}

bool QNGRiffGridLink::drawsLaneSeparator() const
{
    return processor.getParameterList().userSettings().riffGuideStrip;
}

void QNGRiffGridLink::strumChord (const QNRiffNote& strum)
{
    if (onStrum)
        onStrum (strum);
}

juce::Result QNGRiffGridLink::importMidiFile (const juce::File& file, int startMeasure, bool asChordStrums)
{
    auto& params = processor.getParameterList();
    return processor.getRiffCommands().convertMidi (file.getFullPathName(), startMeasure, asChordStrums,
                                                    params.live().position.load());
}

bool QNGRiffGridLink::alignRiffer (QNGParameterList& params)
{
    // The riff's grid and tempo reach the riffer through the sync row's handler, which
    // also rewinds a playing riff: only when the riff's grid differs from the riffer's.
    const auto* riffer = params.live().riffer;
    // A missing riffer counts as a difference, and the null test comes first so that the later
    // comparisons never dereference it.
    const auto& riff = params.live().riff;
    const bool gridDiffers = riffer == nullptr || riffer->timeSignature.load() != riff.timeSignature
                             || riffer->quantize.load() != riff.quantize
                             || riffer->totalSteps.load() != riff.measures * QNRiff::stepsPerMeasure (riff.timeSignature);
    // The row gets its own value back, so the setting stays the same and only the handler's work
    // is wanted.
    if (gridDiffers)
        params.setParameter (QNGRow::rSyncToggle, params.getParameter (QNGRow::rSyncToggle));
    return gridDiffers;
}

void QNGRiffGridLink::riffReplaced()
{
    alignRiffer (processor.getParameterList());
    if (onRiffReplaced)
        onRiffReplaced();
}

void QNGRiffGridLink::playAlertSound()
{
    juce::LookAndFeel::getDefaultLookAndFeel().playAlertSound();
}

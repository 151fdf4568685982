/*
 * Renders up to eight sine voices and records what the host's play head reports. Each block is cut
 * at its MIDI events: the samples before an event are rendered with the old voices, then the event
 * changes them. The counters are atomics because the editor reads some of them while audio runs;
 * the destructor writes them out as the report.
 */
#include "QNTestToneProcessor.h"

#include "QNTestToneEditor.h"

#include <cmath>
#include <cstdlib>

QNTestToneProcessor::QNTestToneProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

QNTestToneProcessor::~QNTestToneProcessor()
{
    const char* reportPath = std::getenv ("QUADREL_TONE_REPORT");
    // Without an absolute path no report is written.
    if (reportPath == nullptr || ! juce::File::isAbsolutePath (reportPath))
        return;

    juce::String report;
    report << "blocks=" << blocks.load() << "\n"
           << "blocksWithTempo=" << blocksWithTempo.load() << "\n"
           << "bpm=" << lastBpm.load() << "\n"
           << "numerator=" << lastNumerator.load() << "\n"
           << "denominator=" << lastDenominator.load() << "\n"
           << "notes=" << notesStarted.load() << "\n";
    juce::File (reportPath).replaceWithText (report);
}

void QNTestToneProcessor::prepareToPlay (double sampleRate, int)
{
    // The rate divides the pitch in processBlock, so a zero or negative one is replaced.
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    for (auto& v : voices)
        v = {};
}

void QNTestToneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    ++blocks;

    if (auto* head = getPlayHead())
    {
        // The position, the tempo and the signature are each optional; a missing one leaves the
        // last recorded value standing.
        if (const auto position = head->getPosition())
        {
            if (const auto bpm = position->getBpm())
            {
                ++blocksWithTempo;
                lastBpm = *bpm;
            }
            if (const auto signature = position->getTimeSignature())
            {
                lastNumerator = signature->numerator;
                lastDenominator = signature->denominator;
            }
        }
    }

    buffer.clear();
    const int numSamples = buffer.getNumSamples();
    int start = 0;

    // Adds the sounding voices from start up to end, then moves start on. With a note-on at sample
    // 100 of 512, the first call covers 0 to 99 and the last 100 to 511.
    auto render = [&] (int end)
    {
        for (auto& v : voices)
        {
            if (v.note < 0)
                continue;
            for (int i = start; i < end; ++i)
            {
                const auto s = (float) (0.25 * std::sin (v.phase));
                v.phase += v.increment;
                if (v.phase >= juce::MathConstants<double>::twoPi)
                    v.phase -= juce::MathConstants<double>::twoPi;
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    buffer.addSample (c, i, s);
            }
        }
        start = end;
    };

    for (const auto metadata : midi)
    {
        // The clamp keeps start from moving backwards or past the block.
        render (juce::jlimit (start, numSamples, metadata.samplePosition));
        const auto m = metadata.getMessage();

        // JUCE by default treats a note-on with velocity 0 as a note-off, so it takes the next
        // branch.
        if (m.isNoteOn())
        {
            for (auto& v : voices)
            {
                // The first free voice takes the note; with all eight busy the note is dropped and
                // not counted.
                if (v.note < 0)
                {
                    v.note = m.getNoteNumber();
                    v.phase = 0.0;
                    // Radians per sample: A4 at 44100 Hz gives 2 pi x 440 / 44100, about 0.063.
                    v.increment = juce::MathConstants<double>::twoPi
                                  * juce::MidiMessage::getMidiNoteInHertz (v.note) / rate;
                    ++notesStarted;
                    break;
                }
            }
        }
        else if (m.isNoteOff())
        {
            // Stops every voice on this pitch, so a note struck twice ends with one note-off.
            for (auto& v : voices)
                if (v.note == m.getNoteNumber())
                    v.note = -1;
        }
        else if (m.isAllNotesOff() || m.isAllSoundOff())
        {
            for (auto& v : voices)
                v.note = -1;
        }
    }

    // Renders the rest after the last event, or the whole block when there was none.
    render (numSamples);
    midi.clear();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QNTestToneProcessor();
}

juce::AudioProcessorEditor* QNTestToneProcessor::createEditor()
{
    return hasEditor() ? new QNTestToneEditor (*this) : nullptr;
}

bool QNTestToneProcessor::hasEditor() const
{
    return QNTestToneEditor::requestedSize().x > 0;
}

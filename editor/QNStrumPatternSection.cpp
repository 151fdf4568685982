#include "QNStrumPatternSection.h"

#include "LocalParameters.h"
#include "QNImageControl.h"
#include "QNStrumSEQMap.h"
#include "engine/QNSequencer.h"

#include <BinaryDataCommon.h>

QNStrumPatternSection::QNStrumPatternSection (juce::Component& page, QNGParameterList& l, QNSequencer& seq)
    : list (l), sequencer (seq)
{
    readout.setJustificationType (juce::Justification::centredLeft);
    readout.setFont (juce::Font (13.0f));
    readout.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.85f));
    page.addAndMakeVisible (readout);

    auto line = QNImageControl::loadImage (BinaryDataCommon::temp_binary_data_574, BinaryDataCommon::temp_binary_data_574Size);
    grid = std::make_unique<QNStrumSEQMap> (sequencer, &list.strumNoteVelocity, &readout, line);
    grid->addChangeListener (this);
    page.addAndMakeVisible (*grid);
    patternChanged();
}

QNStrumPatternSection::~QNStrumPatternSection()
{
    grid->removeChangeListener (this);
}

void QNStrumPatternSection::layOut()
{
    readout.setBounds (964, 50, 130, 26);
    grid->setTopLeftPosition (652, 26);
}

void QNStrumPatternSection::patternChanged()
{
    grid->patternReplaced();
    grid->setSize (QNStrumSEQMap::stepWidth * juce::jmax (1, sequencer.stepsPerCycle.load()), 224);
    grid->repaint();
}

void QNStrumPatternSection::playingStepChanged()
{
    grid->repaint();
}

void QNStrumPatternSection::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto* p = sequencer.getEditedPattern())
        p->saved = false;
}

/*
 * Draws a fixed ring of petals and lets a grey one step round it. paint() computes the petal's
 * shape and place from the component's size; step() reuses them on each timer tick, so it has no
 * petal to show before the first paint.
 */
#include "QNSpinner.h"

namespace
{
constexpr float spinnerTwoPi = 6.2831855f;
}

QNSpinner::QNSpinner()
{
    // Gives 13 entries from 0 to about 0.9996; the last is nearly a full turn, so paint() leaves
    // it out.
    for (float a = 0.0f; a <= 1.0f; a += 0.0833f)
        angles.add (a);
}

QNSpinner::~QNSpinner()
{
    stopTimer();
}

juce::AffineTransform QNSpinner::rotationFor (float turns) const
{
    // For a height of 380 the petal is 100 long from row 280, which puts the pivot at about 189,
    // near the centre.
    return juce::AffineTransform::rotation (turns * spinnerTwoPi, petalWidth * 0.5f + petalX, petalY - petalLength / 1.1f);
}

void QNSpinner::visibilityChanged()
{
    if (isVisible())
        startTimer (75);
    else
        stopTimer();
}

void QNSpinner::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    petalWidth = w / 11.0f;
    petalLength = h / 3.8f;
    petalX = w * 0.5f - petalWidth * 0.5f;
    petalY = h - petalLength;
    petalPath.clear();
    petalPath.addRoundedRectangle (petalX, petalY, petalWidth, petalLength, h / 40.0f, h / 40.0f, true, true, true, true);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xd4));
    if (angles.size() < 2)
        return;
    for (int i = 0; i < angles.size() - 1; ++i)
        g.fillPath (petalPath, rotationFor (angles[i]));
}

void QNSpinner::step()
{
    // Runs from 1 to 12 and back to 1; entry 12 takes the place of entry 0.
    currentIndex = currentIndex < angles.size() - 1 ? currentIndex + 1 : 1;
    auto petal = std::make_unique<ProgressPetal> (rotationFor (angles[currentIndex]), petalPath);
    petal->setVisible (true);
    addAndMakeVisible (*petal);
    petal->setBounds (getLocalBounds());
}

void QNSpinner::timerCallback()
{
    step();
}

QNSpinner::ProgressPetal::ProgressPetal (juce::AffineTransform r, juce::Path p)
    : rotation (r), petal (std::move (p))
{
}

QNSpinner::ProgressPetal::~ProgressPetal()
{
    // step() destroys its petal as it returns; the animator fades a snapshot taken here, while the
    // petal can still paint itself, and these snapshots form the trail.
    if (isShowing())
        juce::Desktop::getInstance().getAnimator().fadeOut (this, 500);
    setVisible (false);
}

void QNSpinner::ProgressPetal::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour ((juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 0xcc));
    g.fillPath (petal, rotation);
}

/*
 * Animates a picture strip: while sounding, tick() runs frame through 0, 1, 2 and round again;
 * once silent it returns to 0 and stops the timer.
 */
#include "QNString.h"

QNString::QNString (const char* data, int size) : QNImageControl (data, size)
{
    startTimer (31);
}

QNString::~QNString()
{
    stopTimer();
}

void QNString::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (! image.isValid() || h <= 0)
        return;
    g.drawImage (image, 0, 0, w, h, 0, h * frame, w, h);
}

void QNString::tick()
{
    const int next = sounding ? (frame + 1) % 3 : 0;
    if (next != frame)
    {
        frame = next;
        repaint();
    }
    if (! sounding && frame == 0)
        stopTimer();
}

void QNString::setSounding (bool shouldSound)
{
    sounding = shouldSound;
    // Silence also needs the timer while frame is not 0, so that tick() can bring it back.
    if ((sounding || frame != 0) && ! isTimerRunning())
        startTimer (31);
}

/*
 * Each hit moves the pitch by one increment and writes the resulting ratio to the instrument: up
 * by step, down by a fixed 0.01, so falling from 12 semitones takes about 1200 hits. onHit returns
 * true only when a fall reaches 0.
 */
#include "QNOctaver.h"

#include "QNInstrument.h"
#include "QNUtility.h"

bool QNOctaver::onHit()
{
    bool finished = false;
    if (rising)
    {
        if (semitones < 12.0)
        {
            semitones += step;
            instrument->octaveRatio = QNUtility::getPitchRatio ((float) semitones);
        }
    }
    else if (semitones > 0.0)
    {
        semitones -= 0.01;
        if (semitones <= 0.0)
        {
            semitones = 0.0;
            finished = true;
        }
        instrument->octaveRatio = QNUtility::getPitchRatio ((float) semitones);
    }
    hits += 1.0;
    return finished;
}

void QNOctaver::turnOff()
{
    QNClock::turnOff();
    rising = false;
    semitones = 0.0;
    instrument->octaveRatio = 1.0f;
}

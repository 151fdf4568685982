#pragma once

#include "QNInstrument.h"
#include "QNParameterList.h"

/** Starts the clock of a step generator (the riffer, the strum sequencer) at
    the host's position and steps it with the host's beats: unit is the
    length of a beat in the generator's time, and one step of its grid is
    stepTicks of its ticksPerBeat. Any thread, as QNInstrument::startClock. */
template <class Generator>
void startOnHostBeats (QNInstrument& instrument, Generator& generator, double unit, QNParameterList& params)
{
    QNInstrument::ClockStart how;
    how.unit = unit;
    how.multiplier = (double) generator.stepTicks.load() / Generator::ticksPerBeat;
    how.increment = &params.beatsPerFrame;
    how.start = params.ppqPosition.load();
    instrument.startClock (&generator, how);
}

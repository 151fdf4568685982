/*
 * Gives the second voice index 1; the first keeps its default.
 */
#include "QNTabBeat.h"

QNTabBeat::QNTabBeat()
{
    voices[1].index = 1;
}

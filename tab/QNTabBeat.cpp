#include "QNTabBeat.h"

QNTabBeat::QNTabBeat()
    : voices (2)
{
    voices[1].index = 1;
}

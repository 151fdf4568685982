#pragma once

class QNGParameterList;
class QNZuvazaAmpModule;

/** What the handler tables of the amplifier models and of the pedal slot act
    on: the parameter table whose rows they read and the amplifier stage.

    Threading: the references are fixed when it is built; the handlers run
    where their tables say. */
struct QNGAmpRows
{
    QNGParameterList& params;
    QNZuvazaAmpModule& stage;
};

#pragma once

#include "QNTabModule.h"

/** A trill: alternates the note and its trill fret every step, as hammer-on
    and pull-off samples. Runs until the next beat or the player stops it.
    Threading: audio thread only. */
class QNTabTrillModule : public QNTabModule
{
public:
    bool onHit() override;

    /** The trill fret sounds now. */
    bool upperSounding = false;
    /** The trill fret lies above the note's fret. */
    bool upward = true;
};
